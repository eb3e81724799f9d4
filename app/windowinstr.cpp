/*
 * Turns DBOX and MEDIT instructions into dialog and sheet models and passes them to two
 * replaceable hooks, which by default run from prepared answers instead of windows. A dialog grows
 * over several DBOX instructions: one begins it, later ones add a control each, and a last one
 * runs it and takes its result; the half-built dialog lives in a file-level pointer between them.
 * MEDIT needs no such state and hands over one sheet per parameter. Both read their options by
 * enum position from lists built here, so RegisterWindowInstructions has to run before either
 * instruction can be used.
 */
#include "app/windowinstr.h"

#include <cstring>
#include <vector>

#include "app/model/dialogrun.h"
#include "app/model/matrixsheet.h"
#include "app/model/userdialog.h"
#include "core/base/errors.h"
#include "core/base/output.h"
#include "core/base/resethooks.h"
#include "core/base/typecodes.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"
#include "dataio/instructions/choicelist.h"
#include "dataio/instructions/datashared.h"

using namespace udlg;

namespace {
// Set from the defining DBOX until the run takes it or ForgetUserDialog drops it; null means that
// no dialog is open for additions.
std::unique_ptr<UserDialog> g_pending;

int HeadlessUserDialog(UserDialog& dialog) { return RunUserDialogFromAnswers(dialog); }
// The request comes by value, so this call owns the sheet and frees it on return.
void HeadlessMatrixWindow(MatrixWindowRequest request) {
  RunMatrixWindowFromAnswers(*request.sheet, request.title, request.selection);
}
WindowInstructionHooks g_hooks{HeadlessUserDialog, HeadlessMatrixWindow};

// A variable named by a parameter (taken by address): none when omitted.
BoundVariable SlotVariable(int n) {
  // Type 0 marks an omitted parameter. The empty result reports present() as false, which callers
  // test before they use the data.
  if (n > ParameterCount() || Slot(n).type == 0) return {};
  return BoundVariable{Slot(n).value.p, static_cast<uint16_t>(Slot(n).type & kTypeMask)};
}

// The name a variable's storage is known by: an array's own, else the global
// that holds it.
std::string VariableName(const BoundVariable& v) {
  // Tries the array's own name first. If that is blank after trimming, or the variable is a
  // scalar, the globals are searched for one whose data address is the same; with no match a
  // neutral phrase keeps the error message readable.
  if (v.IsArray()) {
    char name[33] = {};
    ObjectGetName(v.data, name);
    std::string s(name);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (!s.empty()) return s;
  }
  SymIterBegin();
  char name[33];
  int16_t kind = 0;
  uint16_t type = 0;
  void* data = nullptr;
  while (SymIterNext(name, &kind, &type, &data))
    if (data == v.data) {
      std::string s(name);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    }
  return "The variable";
}

bool IsRealArray(const BoundVariable& v) { return v.IsArray() && TypeBase(v.type) == kTypeReal; }

const ArrayDescriptor* ArrayOption(int option) {
  return OptionGiven(option) ? static_cast<const ArrayDescriptor*>(OptionPointer(option)) : nullptr;
}

// Sets given apart from the texts, because an omitted option and an empty vector both yield no
// strings.
std::vector<std::string> StringOption(int option, bool* given) {
  const ArrayDescriptor* a = ArrayOption(option);
  *given = a != nullptr;
  return MatrixSheet::StringVectorTexts(a);
}

// Copies the elements, numbered from 1 to rows, into a plain vector. A null descriptor or an array
// without data gives an empty vector, so callers can pass an omitted SEL straight in.
std::vector<int32_t> IntegerVector(const ArrayDescriptor* a) {
  std::vector<int32_t> v;
  if (a == nullptr || a->data == nullptr) return v;
  for (int32_t i = 1; i <= a->rows; ++i) v.push_back(*static_cast<const int32_t*>(GetVectorElement(a, i)));
  return v;
}

// Column and row labels of a matrix table from HLA and VLA.
void SetSheetLabels(MatrixSheet* sheet, int hla, int vla, int row_header_extra) {
  // A null pointer tells SetLabels that the option was omitted. The boolean argument picks the
  // side: false for the column labels from HLA, true for the row labels from VLA.
  bool given = false;
  std::vector<std::string> columns = StringOption(hla, &given);
  sheet->SetLabels(given ? &columns : nullptr, false, row_header_extra);
  std::vector<std::string> rows = StringOption(vla, &given);
  sheet->SetLabels(given ? &rows : nullptr, true, row_header_extra);
}

// The numbers are positions in the ROW, ONE, BYR, BYC choice lists of MSE and STY, counted from 1.
// Reordering those lists means changing these cases too.
SheetSelection SelectionOfChoice(int choice) {
  switch (choice) {
    case 1: return SheetSelection::kRows;
    case 2: return SheetSelection::kOneCell;
    case 3: return SheetSelection::kByRow;
    case 4: return SheetSelection::kByColumn;
    default: return SheetSelection::kNone;
  }
}

// ---- DBOX ----------------------------------------------------------------------
enum DbOpt {
  // Each value is the index of its entry in g_dbox_options, so both lists must keep the same order
  // and length; an entry inserted in only one shifts every option after it.
  kAct, kTit, kDef, kVer, kDis, kSte, kChe, kRad, kSpe, kScr, kPop, kCom, kEdi, kSer, kStr, kLis, kReg,
  kIni, kWid, kHei, kOpt, kSta, kDyn, kSpi, kLow, kUpp, kDat, kMat, kMse, kHla, kVla, kPic, kSel, kFoc
};
OptionList g_dbox_options;
// Shared by DBOX and MEDIT. Parameters arrive by reference, which is why SlotVariable can treat
// the slot's pointer as the variable's own storage.
constexpr ParamTemplateWord kVariableTemplate[] = {TemplateWord(kParamRepeat, 0),
                                                   TemplateWord(kParamByReference, 15), 0};

// An omitted switch counts as off here even if its option entry has a default of on. MEDIT's EDI
// has such a default and is therefore read with OptionInt instead.
bool Switch(int option) { return OptionGiven(option) && OptionInt(option) != 0; }

std::vector<ChoiceEntry> Entries(int32_t* longest) {
  ChoiceSources sources;
  sources.series = Switch(kSer);
  sources.strings = ArrayOption(kStr);
  sources.integers = ArrayOption(kLis);
  sources.regressors = Switch(kReg);
  std::vector<ChoiceEntry> entries;
  *longest = BuildChoiceList(sources, &entries);
  return entries;
}

// An omitted variable passes. The type must be exactly INTEGER, so an INTEGER vector is refused as
// well.
void RequireInteger(const BoundVariable& v) {
  if (v.present() && v.type != kTypeInteger) RaiseError(1220, VariableName(v));
}

// WID and HEI override the computed size only when positive; zero or a negative value leaves the
// computed one.
int32_t Width(int32_t computed) { return OptionInt(kWid) > 0 ? OptionInt(kWid) : computed; }
int32_t Height(int32_t computed) { return OptionInt(kHei) > 0 ? OptionInt(kHei) : computed; }

void AddMatrix(UserControl& c) {
  if (!IsRealArray(c.variable)) RaiseError(1216, c.variable.present() ? VariableName(c.variable) : "DBOX(MAT)");
  auto sheet = std::make_unique<MatrixSheet>();
  sheet->SetKeepsUndo(false);
  sheet->SetNumberHeaderAlign(kAlignCentre);
  sheet->LoadArray(c.variable.Array(), false);
  // MSE has a default choice, so OptionGiven decides whether this is a selection at all; otherwise
  // a plain matrix would turn into a row selection.
  const SheetSelection mode = OptionGiven(kMse) ? SelectionOfChoice(OptionInt(kMse)) : SheetSelection::kNone;
  sheet->SetSelectionMode(mode);
  SetSheetLabels(sheet.get(), kHla, kVla, 0);
  const std::optional<std::string> picture = datainstr::OptionText(kPic);
  sheet->SetCellFormat(MatrixSheet::FormatOfPicture(picture ? &*picture : nullptr));
  if (mode != SheetSelection::kNone) {
    // In a selection mode the control is tied to the SEL vector; without one it is tied to the
    // matrix itself. SEL may be missing, and then INI preselects from an empty vector.
    c.selection = OptionGiven(kSel) ? static_cast<ArrayDescriptor*>(OptionPointer(kSel)) : nullptr;
    c.preselect = Switch(kIni);
    if (c.preselect) sheet->Preselect(IntegerVector(c.selection));
  } else {
    c.array = c.variable.Array();
  }
  c.kind = kMatrix;
  c.sized = true;
  // Rows plus 2, capped at 20: 10 rows give 12, 17 give 19, and 18 or more give 20. The width is
  // 15 per column up to 60, so 3 columns give 45 and 4 or more give 60.
  c.height = Height(sheet->Rows() < 18 ? sheet->Rows() + 2 : 20);
  c.width = Width(sheet->Columns() < 5 ? 15 * sheet->Columns() : 60);
  c.sheet = std::move(sheet);
}

// Reads the options common to all controls first, then lets the first matching kind in the chain
// win: STE before CHE, CHE before RAD, and so on. A DBOX naming no kind returns before Add and
// leaves the dialog unchanged.
void AddUserControl(UserDialog& dialog) {
  UserControl c;
  if (OptionGiven(kSpe)) c.flags = OptionInt(kSpe) == 1 ? kSameLine : OptionInt(kSpe) == 2 ? kGap : 0;
  if (Switch(kFoc)) c.flags |= kFocus;
  c.variable = SlotVariable(1);
  c.def = OptionInt(kDef);
  if (OptionGiven(kDis)) c.disable = KeptCode(static_cast<const int64_t*>(OptionPointer(kDis)));
  c.show_current = Switch(kIni);
  c.optional = Switch(kOpt);
  const auto entries = [&](UserControl& control) { control.entries = Entries(&control.longest); };
  if (OptionGiven(kSte)) {
    c.kind = kStatic;
    c.text = datainstr::OptionText(kSte).value_or("");
    c.width = Width(0);
    // Static text takes no part in input, so the variable and disable code read above are cleared
    // again.
    c.variable = {};
    c.disable = KeptCode();
  } else if (OptionGiven(kChe) || OptionGiven(kRad)) {
    RequireInteger(c.variable);
    c.kind = OptionGiven(kChe) ? kCheckBox : kRadio;
    c.text = datainstr::OptionText(OptionGiven(kChe) ? kChe : kRad).value_or("");
    c.width = Width(0);
  } else if (Switch(kEdi)) {
    c.kind = kText;
    c.sized = true;
    c.width = Width(30);
    c.height = 1;
    c.date = Switch(kDat);
    if (OptionGiven(kVer)) c.verify = KeptCode(static_cast<const int64_t*>(OptionPointer(kVer)));
  } else if (Switch(kPop) || Switch(kCom)) {
    // POP wins over COM. A drop-down stores into an INTEGER and takes no VER code, while a combo
    // box accepts other variable types and can be verified.
    const bool drop = Switch(kPop);
    if (drop) RequireInteger(c.variable);
    entries(c);
    c.kind = drop ? kDropDown : kCombo;
    c.sized = true;
    c.width = Width(c.longest + 4);
    // One line more than the entries, at most 20: 6 entries give 7, 30 give 20. HEI is not
    // consulted here, unlike for the scrolling list.
    c.height = std::min<int32_t>(static_cast<int32_t>(c.entries.size()) + 1, 20);
    if (!drop && OptionGiven(kVer)) c.verify = KeptCode(static_cast<const int64_t*>(OptionPointer(kVer)));
  } else if (Switch(kScr) || Switch(kMat) || Switch(kDyn)) {
    if (Switch(kScr) || !Switch(kMat)) {
      entries(c);
      c.kind = kList;
      // DYN without SCR always allows several choices. With SCR the variable decides: an INTEGER
      // vector allows several, anything else one.
      c.multiple = !Switch(kScr) || c.variable.type == TypeCompose(kTypeInteger, kAggVector);
      c.sized = true;
      c.width = Width(c.longest + 4);
      c.height = Height(std::min<int32_t>(static_cast<int32_t>(c.entries.size()), 20));
    } else {
      AddMatrix(c);
      c.disable = KeptCode();
    }
  } else if (Switch(kSpi)) {
    // The spin control attaches to the text box added just before it, so the last control is
    // checked. A mismatch only prints the message; the control is still added.
    if (dialog.Count() < 3 || dialog.Control(dialog.Count()).kind != kText)
      OutputPrintf("SPINBUTTON must follow TEXTBOX item\n");
    c.kind = kSpin;
    c.flags |= kAttach;
    c.sized = true;
    c.width = 2;
    c.height = 1;
    c.low = OptionInt(kLow);
    c.high = OptionInt(kUpp);
    c.variable = {};
    c.disable = KeptCode();
  } else {
    return;
  }
  dialog.Add(std::move(c));
}

void RunPendingDialog() {
  // The definition serves this one run, whatever happens in it.
  std::unique_ptr<UserDialog> dialog = std::move(g_pending);
  // Saved before the run so that Cancel, result 0, can put back whatever the controls changed in
  // the program's variables.
  dialog->SaveVariables();
  const int result = g_hooks.run_user_dialog(*dialog);
  if (result == 0) dialog->RestoreVariables();
  // Written after the restore, so the result survives even if the STA variable is also one of the
  // dialog's variables.
  if (OptionGiven(kSta) && OptionPointer(kSta)) *static_cast<int32_t*>(OptionPointer(kSta)) = result;
}

// ACT counts its choices from 1: DEF starts a dialog, replacing any unfinished one, RUN runs it,
// and anything else adds a control. Adding or running without a definition raises error 1222, as
// does a second RUN, because the first has consumed the dialog.
void BuildUserDialog() {
  const int action = OptionInt(kAct);
  if (action == 1) {
    g_pending = std::make_unique<UserDialog>();
    g_pending->SetCaption(datainstr::OptionText(kTit).value_or(UserDialog::kDefaultCaption));
    return;
  }
  if (!g_pending) RaiseError(1222);
  if (action == 3)
    RunPendingDialog();
  else
    AddUserControl(*g_pending);
}

// ---- MEDIT ---------------------------------------------------------------------
enum MeOpt { kMeMod, kMeEdi, kMeWin, kMeHla, kMeVla, kMeSel, kMePic, kMePro, kMeSty, kMeIni };
// Indexed by MeOpt, under the same matching-order rule as the DBOX list.
OptionList g_medit_options;

void OpenMatrixWindows() {
  const std::optional<std::string> picture = datainstr::OptionText(kMePic);
  const std::string format = MatrixSheet::FormatOfPicture(picture ? &*picture : nullptr);
  const std::optional<std::string> prompt = datainstr::OptionText(kMePro);
  auto* selection = OptionGiven(kMeSel) ? static_cast<ArrayDescriptor*>(OptionPointer(kMeSel)) : nullptr;
  // STY matters only along with SEL; when SEL is given alone, the default choice ROW applies.
  const SheetSelection mode = selection ? SelectionOfChoice(OptionInt(kMeSty)) : SheetSelection::kNone;
  // Each parameter is checked just before its own window is requested, so an error at the third
  // comes after the first two have been handed to the hook.
  for (int k = 1; k <= ParameterCount(); ++k) {
    const BoundVariable v = SlotVariable(k);
    // A name that is no variable is no array of REAL either.
    if (!v.present()) RaiseError(1216, FormatToString("Parameter %ld", static_cast<long>(k)));
    if (!IsRealArray(v)) RaiseError(1216, VariableName(v));
    MatrixWindowRequest request;
    request.sheet = std::make_unique<MatrixSheet>();
    MatrixSheet& sheet = *request.sheet;
    sheet.SetPrompt(prompt ? &*prompt : nullptr);
    sheet.SetCellFormat(format);
    sheet.LoadArray(v.Array(), true);
    sheet.SetSelectionMode(mode);
    // EDI is on unless NOEDI is given.
    sheet.SetEditable(OptionInt(kMeEdi) != 0 && mode == SheetSelection::kNone);
    request.title = datainstr::OptionText(kMeWin).value_or(sheet.ArrayName());
    SetSheetLabels(&sheet, kMeHla, kMeVla, 1);
    if (Switch(kMeIni)) sheet.Preselect(IntegerVector(selection));
    // A selection window is modal even without MOD, so the program does not read the SEL vector
    // before the choice is made.
    request.modal = Switch(kMeMod) || mode != SheetSelection::kNone;
    request.last = k == ParameterCount();
    request.selection = selection;
    // Wraps the bare descriptor with its INTEGER vector type so that VariableName takes its array
    // branch and finds the name.
    if (selection) request.selection_name = VariableName(BoundVariable{selection, TypeCompose(kTypeInteger, kAggVector)});
    g_hooks.open_matrix_window(std::move(request));
  }
}
}  // namespace

WindowInstructionHooks& WindowHooks() { return g_hooks; }

bool MatrixViewerRequest(const std::string& name, MatrixWindowRequest* request) {
  SymbolEntry e;
  // All tests come before the request is touched, so a false return leaves it as it was. An array
  // without data is refused too, since there is nothing to show.
  if (!SymLookup(name.c_str(), &e, kLookupGlobal) || e.kind != kSymVariable) return false;
  const BoundVariable v{e.data, static_cast<uint16_t>(e.type & kTypeMask)};
  if (!IsRealArray(v) || v.Array()->data == nullptr) return false;
  request->sheet = std::make_unique<MatrixSheet>();
  request->sheet->LoadArray(v.Array(), true);
  request->title = name;
  request->modal = false;
  return true;
}
void ResetWindowHooks() { g_hooks = WindowInstructionHooks{HeadlessUserDialog, HeadlessMatrixWindow}; }

UserDialog* PendingUserDialog() { return g_pending.get(); }
void ForgetUserDialog() { g_pending.reset(); }

// Fills both option lists in one go and is registered with both instructions, so a call for either
// also rebuilds the other's list.
static void BuildWindowOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  const int32_t text = TemplateWord(kParamValue, kTypeString);
  // VER and DIS arrive as code to evaluate later, not as a value; AddUserControl keeps it with
  // KeptCode.
  const int32_t expression = TemplateWord(kParamPerEntry, kTypeReal);
  const int32_t strings = TemplateWord(kParamValue, TypeCompose(kTypeString, kAggVector));
  const int32_t integers = TemplateWord(kParamValue, TypeCompose(kTypeInteger, kAggVector));
  // SEL and STA name variables that are written to, hence the set-variable template instead of a
  // value.
  const int32_t selection = TemplateWord(kParamSetVariable, TypeCompose(kTypeInteger, kAggVector));
  g_dbox_options = {OptChoice("ACT", {"DEF", "MOD", "RUN"}, 2),
                    OptTyped("TIT", text),
                    OptTyped("DEF", integer),
                    OptTyped("VER", expression),
                    OptTyped("DIS", expression),
                    OptTyped("STE", text),
                    OptTyped("CHE", text),
                    OptTyped("RAD", text),
                    OptChoice("SPE", {"SAM", "GAP", "NEW"}, 3),
                    OptSwitch("SCR"),
                    OptSwitch("POP"),
                    OptSwitch("COM"),
                    OptSwitch("EDI"),
                    OptSwitch("SER"),
                    OptTyped("STR", strings),
                    OptTyped("LIS", integers),
                    OptSwitch("REG"),
                    OptSwitch("INI"),
                    OptTyped("WID", integer),
                    OptTyped("HEI", integer),
                    OptSwitch("OPT"),
                    OptTyped("STA", TemplateWord(kParamSetVariable, kTypeInteger)),
                    OptSwitch("DYN"),
                    OptSwitch("SPI"),
                    OptTyped("LOW", integer),
                    OptTyped("UPP", integer),
                    OptSwitch("DAT"),
                    OptSwitch("MAT"),
                    OptChoice("MSE", {"ROW", "ONE", "BYR", "BYC"}, 1),
                    OptTyped("HLA", strings),
                    OptTyped("VLA", strings),
                    OptTyped("PIC", text),
                    OptTyped("SEL", selection),
                    OptSwitch("FOC")};
  g_medit_options = {OptSwitch("MOD"),
                     OptSwitch("EDI", 1),
                     OptTyped("WIN", text),
                     OptTyped("HLA", strings),
                     OptTyped("VLA", strings),
                     OptTyped("SEL", selection),
                     OptTyped("PIC", text),
                     OptTyped("PRO", text),
                     OptChoice("STY", {"ROW", "ONE", "BYR", "BYC"}, 1),
                     OptSwitch("INI")};
}

void RegisterWindowInstructions() {
  RegisterInstruction(ins::DBO, kVariableTemplate, &g_dbox_options, BuildUserDialog, BuildWindowOptions);
  RegisterInstruction(ins::MED, kVariableTemplate, &g_medit_options, OpenMatrixWindows, BuildWindowOptions);
  // Without this hook a dialog left half defined by one program could still receive controls after
  // a reset.
  AddInterpreterResetHook(ForgetUserDialog);
}
