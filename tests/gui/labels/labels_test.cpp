// Every label of every dialog of the interactive program can be read: each
// dialog is opened as a user opens it (menu commands, buttons of other
// dialogs, instructions typed into the program window), so that its own font
// and whatever it does to its controls when it starts apply, and its static
// texts, buttons, check boxes, radio buttons and group boxes are measured
// (tests/gui/common/labelfit.h). The dialogs to open are the program's dialog
// resources and the in-memory dialogs its code builds: a new one that no
// test here opens fails the last test. The program runs its own start-up on
// the main thread; the tests drive it from a second one, in order.
#include "tests/gui/gtest_winelib.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/win32/browsers.h"
#include "app/win32/datafiledoc.h"
#include "app/win32/molvappl.h"
#include "core/base/hooks.h"
#include "framework/model/printer.h"
#include "tests/gui/common/labelfit.h"
#include "tests/gui/dialog_answers.h"
#include "tests/gui/interactive/driver.h"
#include "tests/gui/wizards/wizard_driver.h"

namespace {
using namespace idrive;
// dialog_answers.h has a Press of its own.
void Push(HWND dialog, int id) { idrive::Press(dialog, id); }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// ---- What there is to open -------------------------------------------------------------

// The dialog resources of the program (linked into this test as into the
// program), by upper-case name.
BOOL CALLBACK AddDialogName(HMODULE, LPCSTR, LPSTR name, LONG_PTR p) {
  if (!IS_INTRESOURCE(name)) reinterpret_cast<std::set<std::string>*>(p)->insert(Upper(name));
  return TRUE;
}
std::set<std::string> ResourceDialogs() {
  std::set<std::string> names;
  EnumResourceNamesA(nullptr, RT_DIALOG, AddDialogName, reinterpret_cast<LONG_PTR>(&names));
  return names;
}

// The caption a dialog resource gives its window.
std::string ResourceCaption(const std::string& name) {
  HRSRC found = FindResourceA(nullptr, name.c_str(), RT_DIALOG);
  if (!found) return "";
  const auto* w = static_cast<const uint16_t*>(LockResource(LoadResource(nullptr, found)));
  // DLGTEMPLATEEX (version 1, signature 0xFFFF) or DLGTEMPLATE: the menu,
  // the class and the caption follow the fixed part.
  const uint16_t* p = w + (w[1] == 0xFFFF ? 13 : 9);
  for (int field = 0; field < 2; ++field) {
    if (*p == 0xFFFF)
      p += 2;
    else {
      while (*p) ++p;
      ++p;
    }
  }
  std::string caption;
  for (; *p; ++p) caption += static_cast<char>(*p);
  return caption;
}

// The source files under the folder (a Linux path), recursively.
void SourceFiles(const std::string& dir, std::vector<std::string>* out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      SourceFiles(path, out);
    else if (name.size() > 4 && (name.rfind(".cpp") == name.size() - 4 || name.rfind(".h") == name.size() - 2))
      out->push_back(path);
  }
  closedir(d);
}

// The captions of the in-memory dialogs the program's code builds
// (DialogTemplateBuilder::BuildTemplate with the caption written out).
std::set<std::string> InMemoryDialogs() {
  std::vector<std::string> files;
  for (const char* dir : {"app", "framework", "wizards"}) SourceFiles(std::string(MOLV_SOURCE_DIR) + "/" + dir, &files);
  std::set<std::string> captions;
  const std::regex built("BuildTemplate\\(\"([^\"]+)\"\\)");
  for (const std::string& file : files) {
    const std::string s = ReadTextFile(file);
    for (std::sregex_iterator m(s.begin(), s.end(), built), end; m != end; ++m) captions.insert((*m)[1].str());
  }
  return captions;
}

// ---- Checking ------------------------------------------------------------------------------

std::set<std::string> g_checked;  // resource names, in-memory captions, "DBOX"

void CheckLabels(HWND dialog, const std::string& name) {
  ASSERT_NE(dialog, nullptr) << name << " did not open";
  for (const std::string& cut : labelfit::CutLabels(dialog)) ADD_FAILURE() << name << ": " << cut;
  g_checked.insert(name);
}

// The dialog of the resource, once it shows.
HWND Shown(const std::string& resource) { return WaitDialog(ResourceCaption(resource)); }

void CheckResource(const std::string& resource) { CheckLabels(Shown(resource), Upper(resource)); }

// Cancels the dialog and waits until it has gone (or only hides: a dialog
// opened from another's button goes with the program's next wait).
void CancelAndWait(HWND d) {
  if (!d) return;
  Push(d, IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(d) || !IsWindowVisible(d); })) << Caption(d);
}

// Checks the dialog of the resource that the command opens, then cancels it.
void CheckCommand(int id, const std::string& resource) {
  PostMessageA(Frame(), WM_COMMAND, static_cast<WPARAM>(id), 0);
  HWND d = Shown(resource);
  CheckLabels(d, Upper(resource));
  CancelAndWait(d);
}

// Checks the dialog that pressing the button of the open dialog brings, then
// cancels it.
void CheckButton(HWND owner, int index, const std::string& resource) {
  Push(owner, 1000 + index);
  HWND d = Shown(resource);
  CheckLabels(d, Upper(resource));
  CancelAndWait(d);
}

const std::string& RunFolder() {
  static const std::string dir = GuiRunFolder("labels");
  return dir;
}

// A workspace for the wizards: quarterly series and a last regression.
TEST(Labels, Workspace) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  SetPasteAndExecute(false);
  for (const char* line : {"CALENDAR(Q) 1990:1", "ALLOCATE 1999:4", "SET X = SIN(T)+0.01*T", "SET Y = COS(T)+X",
                           "SET Z = T", "LINREG(NOPRINT) Y", "# CONSTANT X"})
    Enter(in, line);
}

TEST(Labels, MenuDialogs) {
  CheckCommand(10000, "OskaneAbout");
  CheckCommand(10031, "SearchDialog");
  CheckCommand(10033, "ReplaceDialog");
  CheckCommand(10403, "StartDateDialog");
  CheckCommand(cmd::kPreferences, "PreferDialog");
  CheckCommand(cmd::kIdentifierLookup, "IdentifierPickDialog");
  // The function wizard: OK on a function of the lookup.
  PostMessageA(Frame(), WM_COMMAND, cmd::kFunctionLookup, 0);
  HWND lookup = Shown("FunctionPickDialog");
  CheckLabels(lookup, "FUNCTIONPICKDIALOG");
  ASSERT_NE(lookup, nullptr);
  for (unsigned char c : std::string("TSI")) SendMessageA(GetDlgItem(lookup, 1006), WM_CHAR, c, 0);
  ASSERT_TRUE(WaitFor([&] { return Caption(GetDlgItem(lookup, 1007)) == "%TSIGN(X,Y)"; }));
  Push(lookup, IDOK);
  HWND wizard = WaitDialog("Function Wizard");
  CheckLabels(wizard, "Function Wizard");
  CancelAndWait(wizard);
  CancelAndWait(IsWindow(lookup) ? lookup : nullptr);
}

TEST(Labels, Wizards) {
  const struct {
    int id;
    const char* resource;
  } wizards[] = {{10406, "TRANSFORMDIALOG"}, {10407, "CREATEDIALOG"},     {10408, "DIFFERDIALOG"},
                 {10409, "FILTERDIALOG"},    {10410, "MVSTATSDIALOG"},    {10411, "STATSDIALOG"},
                 {10426, "CROSSDIALOG"},     {10427, "VCVDIALOG"},        {10412, "REGRESSIONDIALOG"},
                 {10413, "DDVDIALOG"},       {10414, "PREGDIALOG"},       {10429, "EQUATIONDIALOG"},
                 {10416, "GARCHDIALOG"},     {10417, "BOXJENKDIALOG"},    {10418, "ESMOOTHDIALOG"},
                 {10420, "MSAPDIALOG"},      {10419, "VARDIALOG"},        {10421, "UFORECASTDIALOG"},
                 {10428, "VARFORECASTDIALOG"}, {10422, "GRAPHDIALOG"},    {10430, "GRPARMDIALOG"},
                 {10431, "DREVDIALOG"}};
  for (const auto& w : wizards) CheckCommand(w.id, w.resource);
}

// The dialogs that buttons of the wizards open.
TEST(Labels, WizardsInnerDialogs) {
  PostMessageA(Frame(), WM_COMMAND, 10416, 0);
  HWND garch = Shown("GARCHDIALOG");
  ASSERT_NE(garch, nullptr);
  CheckButton(garch, 5, "DEPVARDIALOG");
  CancelAndWait(garch);

  PostMessageA(Frame(), WM_COMMAND, 10417, 0);
  HWND boxjenk = Shown("BOXJENKDIALOG");
  ASSERT_NE(boxjenk, nullptr);
  CheckButton(boxjenk, 45, "BJTRANSFERDIALOG");
  CancelAndWait(boxjenk);

  // "Set Lags" of a series picked in "Select Regressors".
  PostMessageA(Frame(), WM_COMMAND, 10412, 0);
  HWND regression = Shown("REGRESSIONDIALOG");
  ASSERT_NE(regression, nullptr);
  Push(regression, 1020);
  HWND regressors = Shown("REGRESSORSDIALOG");
  CheckLabels(regressors, "REGRESSORSDIALOG");
  ASSERT_NE(regressors, nullptr);
  HWND available = GetDlgItem(regressors, 1006);
  const LRESULT x = SendMessageA(available, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("X"));
  SendMessageA(available, LB_SETSEL, TRUE, x);
  CheckButton(regressors, 8, "PICKLAGSDIALOG");
  CancelAndWait(regressors);
  CancelAndWait(regression);

  // The regression tests: the kind of restriction, then its dialog.
  const struct {
    int radio;
    const char* resource;
  } kinds[] = {{4, "EXCLUSIONDIALOG"}, {5, "CONSTANTDIALOG"}};
  for (const auto& k : kinds) {
    PostMessageA(Frame(), WM_COMMAND, 10415, 0);
    HWND choice = WaitDialog("Regression Restrictions");
    CheckLabels(choice, "Regression Restrictions");
    ASSERT_NE(choice, nullptr);
    SendMessageA(GetDlgItem(choice, 1000 + k.radio), BM_CLICK, 0, 0);
    Push(choice, IDOK);
    HWND d = Shown(k.resource);
    CheckLabels(d, k.resource);
    CancelAndWait(d);
  }
}

TEST(Labels, InstructionDialogs) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  for (const char* line : {"DO I=1,1", "MENU \"What next\"", "CHOICE \"Estimate the model again\"", "DISPLAY 1",
                           "CHOICE \"Stop\"", "DISPLAY 2", "END MENU"})
    Enter(in, line);
  Type(in, "END DO\r");
  HWND menu = WaitDialog("Choose Action");
  CheckLabels(menu, "Choose Action");
  CancelAndWait(menu);
  ASSERT_TRUE(Idle());

  Enter(in, "DECLARE VECTOR[STRING] PICKS(3)");
  Enter(in, "COMPUTE PICKS(1) = \"Consumption\", PICKS(2) = \"Investment\", PICKS(3) = \"Government\"");
  Enter(in, "COMPUTE C = 0");
  Type(in, "SELECT(STR=PICKS,PRO=\"Which series to forecast\") C\r");
  HWND selection = WaitDialog("Selection");
  CheckLabels(selection, "Selection");
  CancelAndWait(selection);
  ASSERT_TRUE(Idle());

}

// A program's own dialog with long texts of every kind of label.
TEST(Labels, UserDialog) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  for (const char* line :
       {"DECLARE INTEGER LAGS CONST METHOD", "COMPUTE LAGS = 4", "DBOX(ACT=DEF,TIT=\"Lag Length\")",
        "DBOX(STE=\"Number of lags\")", "DBOX(EDI,SPE=SAM,WID=6) LAGS",
        "DBOX(STE=\"Choose the estimator used for the long-run variance of the residuals\")",
        "DBOX(CHE=\"Include a constant and a linear trend in the regression\") CONST",
        "DBOX(RAD=\"Weighted least squares with the Newey-West window\") METHOD", "DBOX(RAD=\"Maximum Likelihood\")"})
    Enter(in, line);
  Type(in, "DBOX(ACT=RUN)\r");
  HWND d = WaitDialog("Lag Length");
  CheckLabels(d, "DBOX");
  CancelAndWait(d);
  ASSERT_TRUE(Idle());
}

// The abort box of a print job stays while the run that prints goes on: here
// a QUERY waits for its answer.
TEST(Labels, PrintJobAndQuery) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  // A scalar of its own: QUERY refuses a series (an earlier test's Z is one).
  for (const char* line : {"DECLARE REAL HOLDBACK", "DO J=1,1", "DISPLAY(UNIT=PRINTER) \"Report\"",
                           "QUERY(PROMPT=\"Number of observations to hold back\") HOLDBACK"})
    Enter(in, line);
  Type(in, "END DO\r");
  HWND print = WaitDialog("Print");  // the choice of printer
  ASSERT_NE(print, nullptr);
  Push(print, IDOK);
  HWND query = Shown("QueryDialog");
  CheckLabels(query, "QUERYDIALOG");
  HWND abort_box = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    abort_box = FindDialog("Print");
    return abort_box && GetDlgItem(abort_box, 601);
  }));
  CheckLabels(abort_box, "PRINTERBOX");
  CancelAndWait(query);
  ASSERT_TRUE(Idle());
}

// "Break Processing" of the toolbar's Stop during a long run.
TEST(Labels, Stop) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  Enter(in, "DO I=1,1000000000");
  Type(in, "END DO\r");
  ASSERT_TRUE(WaitFor([] { return Framework().busy; }));
  PostMessageA(Frame(), WM_USER, 5, 0);
  HWND stop = Shown("PoisonDialog");
  CheckLabels(stop, "POISONDIALOG");
  ASSERT_NE(stop, nullptr);
  Push(stop, 1);  // Skip Instruction
  ASSERT_TRUE(Idle());
}

// The progress box, as the instructions' progress hooks open it.
TEST(Labels, ProgressBox) {
  OnProgramThread([] {
    Hooks().progress_begin("Estimating the seasonal factors");
    Hooks().progress_set_range(1, 10);
    Hooks().progress_set_position(5);
    Hooks().set_progress_message("Reading the series");
  });
  CheckResource("ProgressBox");
  OnProgramThread([] { Hooks().progress_reset(); });
}

// The page ranges a printer job may ask for, asked on the program's thread
// while this one answers.
DWORD WINAPI AskPageRanges(void*) {
  OnProgramThread([] {
    struct Job : BasePrinter {} job;
    job.AskPageRanges();
  });
  return 0;
}

TEST(Labels, PageRanges) {
  HANDLE asking = CreateThread(nullptr, 0, AskPageRanges, nullptr, 0, nullptr);
  HWND d = WaitDialog("Print Pages");
  CheckLabels(d, "Print Pages");
  CancelAndWait(d);
  WaitForSingleObject(asking, INFINITE);
  CloseHandle(asking);
}

// A data file written and edited by the program: EDIT without a name asks
// which series; the data-file window's dialogs.
TEST(Labels, DataFileDialogs) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  const std::string path = RunFolder() + "/labels.mol";
  std::remove(path.c_str());
  Enter(in, "DEDIT(NEW) \"" + path + "\"");
  Enter(in, "STORE X Y");
  Enter(in, "SAV");
  Type(in, "EDIT(MOD)\r");
  HWND edit = Shown("EditSeriesDialog");
  CheckLabels(edit, "EDITSERIESDIALOG");
  CancelAndWait(edit);
  ASSERT_TRUE(Idle());
  Enter(in, "QUI");
  // A copy for the window, so that it opens writable.
  const std::string copy = RunFolder() + "/labels-window.mol";
  std::ofstream(copy, std::ios::binary | std::ios::trunc) << ReadTextFile(path);

  std::vector<RecentFile> recent;
  OnProgramThread([&] { recent = App()->Recent().Entries(); });
  PostMessageA(Frame(), WM_COMMAND, cmd::kOpenDataFile, 0);
  HWND open = WaitDialog("Open MOLV File");
  ASSERT_NE(open, nullptr);
  ChooseFile("Open MOLV File", DosPathOf(copy)).act(open);
  HWND which = Shown("MOLVDataContents");
  CheckLabels(which, "MOLVDATACONTENTS");
  ASSERT_NE(which, nullptr);
  Push(which, IDOK);
  // The toolbar's Rename goes to the active window: wait until the new one is
  // it (a busy machine activates it after the program is idle).
  MOLVDataDocument* w = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    bool active = false;
    OnProgramThread([&] {
      for (MOLVDataDocument* d : DocumentsOf<MOLVDataDocument>())
        if (d->Path() == copy) w = d;
      active = w != nullptr && App()->GetActiveDocument() == w;
    });
    return active && Idle();
  }));
  OnProgramThread([&] { w->SetRange(0, 0, true); });
  PostMessageA(Frame(), WM_USER, datafile::kRename, 0);
  HWND rename = Shown("RenameDialog");
  CheckLabels(rename, "RENAMEDIALOG");
  CancelAndWait(rename);
  ASSERT_TRUE(Idle());

  // A file left by an earlier run would bring the question whether to replace it.
  const std::string csv = RunFolder() + "/labels.csv";
  std::remove(csv.c_str());
  PostMessageA(Frame(), WM_COMMAND, cmd::kExport, 0);
  HWND to = WaitDialog("Export To");
  ASSERT_NE(to, nullptr);
  ChooseFile("Export To", DosPathOf(csv), 3).act(to);
  WaitFor([&] { return !IsWindow(to); });
  HWND organization = Shown("ExportDialog");
  CheckLabels(organization, "EXPORTDIALOG");
  CancelAndWait(organization);
  ASSERT_TRUE(Idle());

  PostMessageA(Frame(), WM_COMMAND, cmd::kMerge, 0);
  HWND from = WaitDialog("Import Data");
  ASSERT_NE(from, nullptr);
  ChooseFile("Import Data", DosPathOf(std::string(MOLV_SOURCE_DIR) + "/tests/programs/datafile_hl.files/nile.csv"), 3)
      .act(from);
  HWND format = Shown("ImportDialog");
  CheckLabels(format, "IMPORTDIALOG");
  CancelAndWait(format);
  ASSERT_TRUE(Idle());
  SendMessageA(w->Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(Idle());
  OnProgramThread([&] {
    App()->Recent().Clear();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) App()->Recent().Add(it->path, it->kind);
    App()->BuildRecentFilesMenu();
  });
}

// "Series Name" of Data (Other Formats): an unlabelled text file's first
// series.
TEST(Labels, SeriesNameOfOtherFormats) {
  const std::string txt = RunFolder() + "/plain.txt";
  std::ofstream(txt, std::ios::trunc) << "1 10\n2 20\n3 30\n";
  PostMessageA(Frame(), WM_COMMAND, 10405, 0);
  HWND f = nullptr;
  for (int i = 0; i < 4 && !f; ++i) f = WaitDialog("Select Data File");
  ASSERT_NE(f, nullptr);
  ChooseFile("Select Data File", DosPathOf(txt), 0).act(f);
  HWND format = Shown("ImportDialog");
  ASSERT_NE(format, nullptr);
  Push(format, IDOK);
  HWND date = Shown("StartDateDialog");
  ASSERT_NE(date, nullptr);
  SendMessageA(GetDlgItem(date, 1008), BM_CLICK, 0, 0);  // annual
  SetDlgItemTextA(date, 1013, "1990");
  Push(date, IDOK);
  HWND name = Shown("GETNAMEDIALOG");
  CheckLabels(name, "GETNAMEDIALOG");
  CancelAndWait(name);
  ASSERT_TRUE(Idle());
}

TEST(Labels, EveryDialogWasOpened) {
  std::set<std::string> missing;
  for (const std::string& name : ResourceDialogs())
    if (!g_checked.count(name)) missing.insert(name);
  for (const std::string& caption : InMemoryDialogs())
    if (!g_checked.count(caption)) missing.insert(caption);
  if (!g_checked.count("DBOX")) missing.insert("DBOX");
  for (const std::string& name : missing) ADD_FAILURE() << "no test here opens the dialog " << name;
}
}  // namespace

int main(int argc, char** argv) { return idrive::RunWizardTests(argc, argv); }
