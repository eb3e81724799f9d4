// Printing and the file and font dialogs as a user meets them: programs run
// from the frame print on the session's PostScript printer (its port LPT1:
// spools to a file of each test, read back with Ghostscript), and the system's
// dialogs are answered by a timer that finds them by caption.
#include "tests/gui/gtest_winelib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/win32/molvappl.h"
#include "framework/win32/textdoc.h"
#include "framework/win32/fonts.h"
#include "framework/win32/printer.h"
#include "framework/win32/state.h"
#include "framework/win32/tabledoc.h"
#include "framework/win32/winpaths.h"
#include "graphics/style/fonts.h"
#include "tests/gui/dialog_answers.h"
#include "tests/gui/print_spool.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/test_files.h"
#include "dataio/formats/lotus.h"
#include "tests/gui/tables_support.h"

namespace {
// The cast is unchecked, so every caller relies on the session's application object being a
// MOLVAppl.
MOLVAppl* App() { return static_cast<MOLVAppl*>(EApplication::Get()); }

// The text of each printed page, by Ghostscript's text extraction.
std::vector<std::vector<std::string>> PrintedPages(const std::string& ps, const std::string& dir) {
  // Old page files go first, because the loop below stops only at the first missing number. A job
  // of one page read after a job of two in the same folder would otherwise still find page2.txt
  // and count it.
  Command("rm -f '" + dir + "'/page*.txt; gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile='" + dir +
          "/page%d.txt' '" + ps + "' 2>&1");
  std::vector<std::vector<std::string>> pages;
  // Ghostscript puts the page number in place of %d, starting from 1, so the first number without
  // a file ends the job.
  for (int n = 1; Exists(dir + "/page" + std::to_string(n) + ".txt"); ++n) {
    std::istringstream in(ReadFile(dir + "/page" + std::to_string(n) + ".txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // The driver draws blanks that the extraction reads as no-break spaces.
      for (size_t at; (at = line.find("\xC2\xA0")) != std::string::npos;) line.replace(at, 2, " ");
      // Margins, column padding and carriage returns are cut and blank lines are left out, so the
      // tests compare text only and not its place on the page.
      const size_t first = line.find_first_not_of(" \t\r");
      if (first == std::string::npos) continue;
      lines.push_back(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
    }
    // A page without any text is kept as an empty list, so that pages[i] is page i + 1.
    pages.push_back(lines);
  }
  return pages;
}

// Program source that sends "LINE from" to "LINE to", both included, to the printer unit, one
// statement a line. Expected gives the same lines as PrintedPages should read them back.
std::string Lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "DISPLAY(UNIT=PRINTER) \"LINE " + std::to_string(i) + "\"\n";
  return s;
}

// The counterpart of Lines for the same range: Expected(91, 180) is the 90 lines of a full second
// page.
std::vector<std::string> Expected(int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back("LINE " + std::to_string(i));
  return v;
}

// Runs a program of 200 printer lines and follows them through the print dialog, the driver and
// the spool file. At 90 lines a page they split into 90, 90 and 20.
TEST(Printing, RunOutputForThePrinterUnit) {
  const std::string dir = GuiRunFolder("print-lines");
  const std::string ps = SpoolTo(dir);
  const std::string prg = WriteProgram(dir, "lines", Lines(1, 200) + "DISPLAY \"done\"\n");
  WithDialogs({PressIn("Print", IDOK)}, [&] { App()->RunProgramFileBatch(prg); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Print"});
  // Stops the test here when there is no file, as everything below reads it. SpoolTo removed any
  // older one, so a file found now comes from this run.
  ASSERT_TRUE(Exists(ps)) << "nothing spooled to " << ps;
  const std::string text = ReadFile(ps);
  EXPECT_NE(text.find("%%Creator: Wine PostScript Driver"), std::string::npos);
  EXPECT_EQ(BoundingBoxPages(ps), 3);
  // Courier New 9 at 300 dpi: 37 pixels a line, 3358 / 37 = 90 lines a page.
  const auto pages = PrintedPages(ps, dir);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], Expected(1, 90));
  EXPECT_EQ(pages[1], Expected(91, 180));
  EXPECT_EQ(pages[2], Expected(181, 200));
  // A DISPLAY without a unit goes to the run's .OUT file and not to the printer, which shows that
  // the program reached its end.
  EXPECT_NE(ReadFile(dir + "/lines.OUT").find("done"), std::string::npos);
  // The frame is disabled while a job runs, so it has to be usable again once the run is over.
  EXPECT_TRUE(IsWindowEnabled(App()->Frame()));
}

// Prints from the window and not from a program: the same 200 lines are put into a new text
// document and sent with the Print command.
TEST(Printing, TextWindowPrintsItsLines) {
  const std::string dir = GuiRunFolder("print-text");
  const std::string ps = SpoolTo(dir);
  SendMessageA(App()->Frame(), WM_COMMAND, cmd::kNew, 0);
  auto* doc = dynamic_cast<ETextDocument*>(App()->GetActiveDocument());
  ASSERT_NE(doc, nullptr);
  std::string text;
  // The three trailing blanks are cut again by PrintedPages, so the plain lines of Expected still
  // match. The last newline opens an empty 201st line, which leaves 38 lines with text on page
  // three: 81 + 81 + 38 = 200.
  for (int i = 1; i <= 200; ++i) text += "LINE " + std::to_string(i) + "   \n";
  doc->InsertTextAtCaret(text);
  WithDialogs({PressIn("Print", IDOK)}, [&] { SendMessageA(App()->Frame(), WM_COMMAND, cmd::kPrint, 0); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Print"});
  ASSERT_TRUE(Exists(ps)) << "nothing spooled to " << ps;
  EXPECT_EQ(BoundingBoxPages(ps), 3);
  // Courier New 10 (the editor font) at 300 dpi: 41 pixels a line, 3358 / 41
  // = 81 lines a page; the last line of the text is empty.
  const auto pages = PrintedPages(ps, dir);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], Expected(1, 81));
  EXPECT_EQ(pages[1], Expected(82, 162));
  EXPECT_EQ(pages[2], Expected(163, 200));
  // The inserted text counts as a change. The flag is cleared before closing because no dialog
  // step is set up here to answer a question about it.
  doc->SetModified(false);
  App()->CloseDocument(nullptr);
}

TEST(Printing, CancelledPrintDialogPrintsNothingAndTheRunGoesOn) {
  const std::string dir = GuiRunFolder("print-cancel");
  const std::string ps = SpoolTo(dir);
  // Printer lines stand on both sides of the DISPLAY, so the run meets the printer unit again
  // after the dialog was cancelled.
  const std::string prg = WriteProgram(dir, "cancel", Lines(1, 5) + "DISPLAY \"went on\"\n" + Lines(6, 8));
  WithDialogs({PressIn("Print", IDCANCEL)}, [&] { App()->RunProgramFileBatch(prg); });
  // One question for the run: the rest of its printer text is dropped.
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Print"});
  // This can only hold because SpoolTo deleted the file of any earlier run.
  EXPECT_FALSE(Exists(ps));
  EXPECT_NE(ReadFile(dir + "/cancel.OUT").find("went on"), std::string::npos);
}

TEST(Printing, AbortBoxShowsTheJobAndItsCancelDropsIt) {
  const std::string dir = GuiRunFolder("print-abort");
  const std::string ps = SpoolTo(dir);
  // The loop gives the abort box time to be answered while the job runs.
  const std::string prg = WriteProgram(
      dir, "abort", Lines(1, 5) + "DO I=1,3000\n  COMPUTE X = I\nEND DO\n" + Lines(6, 100) + "DISPLAY \"after\"\n");
  // Filled in while the box is open and checked after the run, when its controls can no longer be
  // read.
  std::string device, port, document;
  bool frame_disabled = false;
  // The abort box has the same caption as the print dialog before it, so this step also gives 601,
  // the control that shows the device name.
  WithDialogs({PressIn("Print", IDOK), {"Print", 601, [&](HWND box) {
                                          device = ControlText(box, 601);
                                          port = ControlText(box, 602);
                                          document = ControlText(box, 603);
                                          // Has to be read before Cancel is pressed, since the
                                          // frame is enabled again when the job ends.
                                          frame_disabled = !IsWindowEnabled(App()->Frame());
                                          Press(box, IDCANCEL);
                                        }}},
              [&] { App()->RunProgramFileBatch(prg); });
  EXPECT_EQ(DialogsSeen().size(), 2u);
  EXPECT_EQ(device, "MOLV Test Printer");
  EXPECT_EQ(port, "LPT1:");
  EXPECT_EQ(document, "PRINTER");
  EXPECT_TRUE(frame_disabled);
  // The first five lines were already sent when the job was cancelled, yet no part of them may
  // reach the port's file.
  EXPECT_FALSE(Exists(ps));
  EXPECT_TRUE(IsWindowEnabled(App()->Frame()));
  // Cancelling drops the job only: the program runs on through its loop and the remaining lines to
  // the last DISPLAY.
  EXPECT_NE(ReadFile(dir + "/abort.OUT").find("after"), std::string::npos);
}

// "Print to file" asks for the file's name and the job goes there: no file
// named after the port ("FILE:") appears in the current folder, and the next
// job goes to the printer again.
TEST(Printing, PrintToFileWritesTheFileNamed) {
  const std::string dir = GuiRunFolder("print-file");
  const std::string ps = SpoolTo(dir);
  // The target lies in a folder of its own, away from the program's folder, where a file named
  // after the port would turn up. An existing folder is fine, so the result is not looked at.
  mkdir((dir + "/out").c_str(), 0755);
  const std::string target = dir + "/out/lines.prn";
  // Files left by an earlier run would make the checks for presence and absence below meaningless.
  unlink(target.c_str());
  unlink((dir + "/FILE:").c_str());
  const std::string prg = WriteProgram(dir, "tofile", Lines(1, 5) + "DISPLAY \"done\"\n");
  constexpr int kPrintToFile = 0x410;  // chx1
  WithDialogs({{"Print", 0,
                [](HWND d) {
                  // Sets the check mark directly, without a click. The dialog's state is read when
                  // OK is pressed, and the file dialog that follows shows that the mark was seen.
                  CheckDlgButton(d, kPrintToFile, BST_CHECKED);
                  Press(d, IDOK);
                }},
               ChooseFile("Print to File", DosPathOf(target))},
              [&] { App()->RunProgramFileBatch(prg); });
  EXPECT_EQ(DialogsSeen(), (std::vector<std::string>{"Print", "Print to File"}));
  EXPECT_FALSE(Exists(dir + "/FILE:"));
  // The spool file stays absent as well: the job goes to the named file instead of the port, not
  // to both.
  EXPECT_FALSE(Exists(ps));
  ASSERT_TRUE(Exists(target));
  EXPECT_NE(ReadFile(target).find("%%Creator: Wine PostScript Driver"), std::string::npos);
  const auto pages = PrintedPages(target, dir);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], Expected(1, 5));
  EXPECT_NE(ReadFile(dir + "/tofile.OUT").find("done"), std::string::npos);

  // Cancelled, the file prompt prints nothing and the run goes on.
  unlink(target.c_str());
  WithDialogs({{"Print", 0,
                [](HWND d) {
                  CheckDlgButton(d, kPrintToFile, BST_CHECKED);
                  Press(d, IDOK);
                }},
               PressIn("Print to File", IDCANCEL)},
              [&] { App()->RunProgramFileBatch(prg); });
  EXPECT_EQ(DialogsSeen(), (std::vector<std::string>{"Print", "Print to File"}));
  EXPECT_FALSE(Exists(target));
  EXPECT_FALSE(Exists(dir + "/FILE:"));
  EXPECT_NE(ReadFile(dir + "/tofile.OUT").find("done"), std::string::npos);

  // The box left unchecked: the printer's port again.
  WithDialogs({PressIn("Print", IDOK)}, [&] { App()->RunProgramFileBatch(prg); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Print"});
  // SpoolTo cleared this file at the start and neither job above was meant for the port, so this
  // third run is the one that creates it.
  EXPECT_TRUE(Exists(ps));
  EXPECT_FALSE(Exists(target));
}

// A step that picks an orientation in the page setup dialog and confirms it. BM_CLICK acts like a
// user's click: the dialog is notified and the other button of the group is cleared, which setting
// the check state alone would not do.
DialogStep PageSetup(int orientation_button) {
  return {"Setup Page", 0, [orientation_button](HWND d) {
            SendDlgItemMessageA(d, orientation_button, BM_CLICK, 0, 0);
            Press(d, IDOK);
          }};
}

TEST(Printing, PageSetupLandscapeHoldsForTheNextJob) {
  const std::string dir = GuiRunFolder("print-landscape");
  const std::string ps = SpoolTo(dir);
  constexpr int kPortrait = 0x420, kLandscape = 0x421;  // rad1, rad2
  WithDialogs({PageSetup(kLandscape)}, [&] { SendMessageA(App()->Frame(), WM_COMMAND, cmd::kPageSetup, 0); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Setup Page"});
  // 70 lines are more than one landscape page and less than two: 2329 / 37 gives 62 whole lines,
  // which leaves 8 for the second page.
  const std::string prg = WriteProgram(dir, "wide", Lines(1, 70));
  WithDialogs({PressIn("Print", IDOK)}, [&] { App()->RunProgramFileBatch(prg); });
  // The orientation outlives the job, and other tests count on portrait pages of 90 lines. It is
  // put back before the first ASSERT, because a failing ASSERT leaves the test at once.
  WithDialogs({PageSetup(kPortrait)}, [&] { SendMessageA(App()->Frame(), WM_COMMAND, cmd::kPageSetup, 0); });
  ASSERT_TRUE(Exists(ps));
  EXPECT_NE(ReadFile(ps).find("%%Orientation: Landscape"), std::string::npos);
  // 2329 pixels of height in landscape: 62 lines a page. The extraction
  // reads the turned lines across, a character of each line a row: each
  // "LINE n" has one E.
  const auto pages = PrintedPages(ps, dir);
  ASSERT_EQ(pages.size(), 2u);
  // Adds up the letter E over all rows of a page, which gives the number of printed lines however
  // the extraction arranged their characters.
  auto lines_of = [](const std::vector<std::string>& page) {
    int n = 0;
    for (const std::string& row : page) n += static_cast<int>(std::count(row.begin(), row.end(), 'E'));
    return n;
  };
  EXPECT_EQ(lines_of(pages[0]), 62);
  EXPECT_EQ(lines_of(pages[1]), 8);
}

// COPY names a unit that has no file, so the run has to ask for one. The first program answers
// with a name and the second cancels.
TEST(FileDialogs, UnitWithoutAFileAsksForOne) {
  const std::string dir = GuiRunFolder("prompt-copy");
  unlink((dir + "/t1.prn").c_str());
  const std::string prg =
      WriteProgram(dir, "copy", "ALLOCATE 3\nSET X = T\nCOPY(UNIT=NEWU,FORMAT=PRN) / X\nDISPLAY \"copied\"\n");
  std::string types;
  WithDialogs({{"File for NEWU", 0,
                [&](HWND d) {
                  char item[128] = "";
                  // Reads the first entry of the file type list, to check that FORMAT=PRN of the
                  // command chose the filter.
                  SendDlgItemMessageA(d, kFileTypes, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
                  types = item;
                  // The file dialog has its name field either as a combo box or as a plain edit
                  // control, so the step takes the one that exists.
                  const int field = GetDlgItem(d, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
                  // Neither folder nor extension is typed. The file is expected as t1.prn in the
                  // program's folder, so the dialog has to supply both.
                  SetDlgItemTextA(d, field, "t1");
                  Press(d, IDOK);
                }}},
              [&] { App()->RunProgramFileBatch(prg); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"File for NEWU"});
  EXPECT_EQ(types, "PRN Files(*.PRN)");
  ASSERT_TRUE(Exists(dir + "/t1.prn"));
  EXPECT_NE(ReadFile(dir + "/t1.prn").find("X"), std::string::npos);
  EXPECT_NE(ReadFile(dir + "/copy.OUT").find("copied"), std::string::npos);

  // Cancel: nothing written, warning 1803, the run goes on.
  const std::string cancelled =
      WriteProgram(dir, "nocopy", "ALLOCATE 3\nSET X = T\nCOPY(UNIT=NEWV,FORMAT=PRN) / X\nDISPLAY \"went on\"\n");
  WithDialogs({PressIn("File for NEWV", IDCANCEL)}, [&] { App()->RunProgramFileBatch(cancelled); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"File for NEWV"});
  const std::string out = ReadFile(dir + "/nocopy.OUT");
  // The whole output is added to the failure message, as the warning may be there in other words.
  EXPECT_NE(out.find("Cannot open file of unit NEWV"), std::string::npos) << out;
  EXPECT_NE(out.find("went on"), std::string::npos);
}

// Takes a font code into the font dialog and back. The values show its layout: 0x010C opens as
// size 12 (0x0C), Bold (0x01). Liberation Serif, Italic, 14 comes back as 0x120E: size 14 in the
// low byte, 2 for italic, and 1 for the entry of the font table that now holds the face's name.
TEST(FontDialogs, GraphFontCodeThroughTheFontDialog) {
  // The new face is expected in entry 1, which needs a table without names left by other tests.
  ResetFontTable();
  constexpr int kFace = 0x470, kStyle = 0x471, kSize = 0x472;  // cmb1, cmb2, cmb3
  std::string size, style;
  auto select = [](HWND d, int id, const char* text) {
    // The start index -1 searches the whole list. The match is exact, so "Italic" does not stop at
    // "Bold Italic" and "14" takes no longer entry.
    const LRESULT at = SendDlgItemMessageA(d, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // CB_SETCURSEL does not notify the dialog, so the change message a user's choice would cause
    // is sent by hand. Without it the dialog would go on with its old font.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
  };
  uint16_t code = 0;
  WithDialogs({{"Font", 0,
                [&](HWND d) {
                  size = ControlText(d, kSize);
                  style = ControlText(d, kStyle);
                  // The face goes first, because the dialog fills its style and size lists for the
                  // chosen face.
                  select(d, kFace, "Liberation Serif");
                  select(d, kStyle, "Italic");
                  select(d, kSize, "14");
                  Press(d, IDOK);
                }}},
              [&] { code = ChooseFontCode(0x010C); });
  EXPECT_EQ(size, "12");
  EXPECT_EQ(style, "Bold");
  EXPECT_EQ(code, 0x120E);
  EXPECT_STREQ(FontTableGetName(1), "Liberation Serif");
  // code still holds 0x120E here, so the 0 below is really the answer to Cancel and not a
  // leftover.
  WithDialogs({PressIn("Font", IDCANCEL)}, [&] { code = ChooseFontCode(0x010C); });
  EXPECT_EQ(code, 0);
  // Takes the added face out again, so that later tests find the table as it was at the start.
  ResetFontTable();
}
// ---- Table windows: print, export and import ----------------------------------------
// The question boxes of the framework have no caption: the step records
// their text and answers Yes.
std::vector<std::string> g_questions;
// Called for each child window of a question box, with data pointing to the std::string that
// collects the texts. Children without text are passed over and each text ends in a bar, as in
// "&Yes|&No|Selection Only?|". Returning TRUE keeps the enumeration going.
BOOL CALLBACK AppendText(HWND child, LPARAM data) {
  char text[256] = "";
  GetWindowTextA(child, text, sizeof text);
  if (text[0]) *reinterpret_cast<std::string*>(data) += std::string(text) + "|";
  return TRUE;
}
// The empty caption matches the question boxes. The texts are stored before Yes is pressed, while
// the box still has its children. g_questions keeps growing, so a test clears it before it
// compares.
DialogStep AnswerYes() {
  return {"", 0, [](HWND box) {
            std::string texts;
            EnumChildWindows(box, AppendText, reinterpret_cast<LPARAM>(&texts));
            g_questions.push_back(texts);
            Press(box, IDYES);
          }};
}

// A path of the Unix file system as the file dialogs take it.
std::string DosPath(std::string path) {
  // Expects an absolute path: Wine maps drive Z: to the root of the Unix file system, so
  // /tmp/a.csv becomes Z:\tmp\a.csv.
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// Types the file name into the file dialog, picks the file type at index
// type (-1: the one offered) and presses OK.
DialogStep ChooseFile(const std::string& caption, const std::string& name, int type = -1) {
  return {caption, 0, [name, type](HWND d) {
            if (type >= 0) {
              // The index counts from 0, so 3 is the fourth type of the list. Selecting it sends
              // no notification, so the message after it tells the dialog about the new type.
              SendDlgItemMessageA(d, kFileTypes, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
              SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFileTypes, CBN_SELENDOK),
                           reinterpret_cast<LPARAM>(GetDlgItem(d, kFileTypes)));
            }
            // The path is converted here, so callers pass it in Unix form. One already converted
            // would get the drive twice.
            SetDlgItemTextA(d, GetDlgItem(d, kFileNameCombo) ? kFileNameCombo : kFileNameEdit, DosPath(name).c_str());
            Press(d, IDOK);
          }};
}

// A report window over rows 0..rows-1 of the sales table.
EReport* SalesReport(int32_t rows) {
  ReportTable sales;
  ReportInit(sales);
  // The bounds are inclusive: 70 rows are 0 to 69, with columns 0 to 3 for the region and the
  // three quarters.
  FillSales(sales, 0, rows - 1, 0, 3);
  EReport* report = CreateDocument<EReport>(sales, std::string("Sales"));
  ReportFree(sales);
  // Makes the report the active document, which the frame's Print and Export commands act on. A
  // failed creation returns null, and the tests check for that.
  if (report) report->Activate();
  return report;
}

// The words of a printed line.
std::vector<std::string> Words(const std::string& line) {
  // Splits at any run of white space, so the width of the printed columns does not matter to the
  // comparison.
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(Printing, ReportWindowPrintsTitleAndHeadersOnEveryPage) {
  const std::string dir = GuiRunFolder("print-table");
  const std::string ps = SpoolTo(dir);
  EReport* report = SalesReport(70);
  ASSERT_NE(report, nullptr);
  WithDialogs({PressIn("Print", IDOK)}, [&] { SendMessageA(App()->Frame(), WM_COMMAND, cmd::kPrint, 0); });
  // Nothing selected: no question.
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Print"});
  ASSERT_TRUE(Exists(ps)) << "nothing spooled to " << ps;
  const auto pages = PrintedPages(ps, dir);
  ASSERT_EQ(pages.size(), 2u);
  // Runs on across the pages and is not reset, so a row lost or repeated at the page break shows
  // up as a mismatch.
  size_t row = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    ASSERT_GE(pages[p].size(), 3u) << "page " << p + 1;
    EXPECT_EQ(Words(pages[p][0]), (std::vector<std::string>{"Sales", "Page", std::to_string(p + 1)}));
    EXPECT_EQ(Words(pages[p][1]), (std::vector<std::string>{"Region", "Q1", "Q2", "Q3"}));
    // The program's footer ends the page.
    EXPECT_NE(pages[p].back().find("Page " + std::to_string(p + 1)), std::string::npos) << pages[p].back();
    for (size_t l = 2; l + 1 < pages[p].size() && row < 70; ++l, ++row)
      EXPECT_EQ(Words(pages[p][l]), (std::vector<std::string>{SalesRegion(row), SalesText(row, 1), SalesText(row, 2),
                                                              SalesText(row, 3)}))
          << "page " << p + 1 << " line " << l;
  }
  EXPECT_EQ(row, 70u);

  // A selection, and Yes to "Selection Only?": its rows and columns only.
  const std::string ps2 = SpoolTo(dir);
  // Click sets one corner at row 4, column 1, and Extend stretches the selection to row 5, column
  // 2. Column 0, the region, stays outside, so the printed header starts with Q1.
  report->MoveFocusTo(4, 1, true);
  report->Click(true, false);
  report->MoveFocusTo(5, 2, true);
  report->Extend(true);
  g_questions.clear();
  WithDialogs({AnswerYes(), PressIn("Print", IDOK)},
              [&] { SendMessageA(App()->Frame(), WM_COMMAND, cmd::kPrint, 0); });
  EXPECT_EQ(g_questions, std::vector<std::string>{"&Yes|&No|Selection Only?|"});
  auto selected = PrintedPages(ps2, dir);
  ASSERT_EQ(selected.size(), 1u);
  // pop_back needs at least one line, so an empty page has to stop the test first.
  ASSERT_FALSE(selected[0].empty());
  selected[0].pop_back();  // the footer
  // Title, column headers and the two selected rows.
  ASSERT_EQ(selected[0].size(), 4u);
  EXPECT_EQ(Words(selected[0][0]), (std::vector<std::string>{"Sales", "Page", "1"}));
  EXPECT_EQ(Words(selected[0][1]), (std::vector<std::string>{"Q1", "Q2"}));
  EXPECT_EQ(Words(selected[0][2]), (std::vector<std::string>{SalesText(4, 1), SalesText(4, 2)}));
  EXPECT_EQ(Words(selected[0][3]), (std::vector<std::string>{SalesText(5, 1), SalesText(5, 2)}));
  App()->CloseDocument(nullptr);
}

TEST(FileDialogs, ReportWindowExportsItsSelectionAndEverything) {
  const std::string dir = GuiRunFolder("export-table");
  unlink((dir + "/sel.wk1").c_str());
  unlink((dir + "/all.csv").c_str());
  EReport* report = SalesReport(20);
  ASSERT_NE(report, nullptr);
  // Selects rows 2 to 7 of columns 0 and 1, the same range WriterBytes gets below for the expected
  // file.
  report->MoveFocusTo(2, 0, true);
  report->Click(true, false);
  report->MoveFocusTo(7, 1, true);
  report->Extend(true);
  // Lotus is the fourth type; the selection only.
  g_questions.clear();
  WithDialogs({ChooseFile("Export Report", dir + "/sel.wk1", 3), AnswerYes()},
              [&] { SendMessageA(App()->Frame(), WM_COMMAND, cmd::kExport, 0); });
  // The order matters: the file is asked for first, then the box without a caption asks about the
  // selection.
  EXPECT_EQ(DialogsSeen(), (std::vector<std::string>{"Export Report", ""}));
  EXPECT_EQ(ReadFile(dir + "/sel.wk1"), WriterBytes(LotusCellWriter, 2, 7, 0, 1));
  // Closing the report drops its selection with it. The new one starts with none, so the export
  // below takes all 20 rows and 4 columns without a question.
  App()->CloseDocument(nullptr);
  // Nothing selected: nothing asked, the whole table, as comma-delimited text.
  report = SalesReport(20);
  ASSERT_NE(report, nullptr);
  WithDialogs({ChooseFile("Export Report", dir + "/all.csv", 0)},
              [&] { SendMessageA(App()->Frame(), WM_COMMAND, cmd::kExport, 0); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Export Report"});
  EXPECT_EQ(ReadFile(dir + "/all.csv"), WriterBytes(CdfCellWriter, 0, 19, 0, 3));
  App()->CloseDocument(nullptr);
}

TEST(FileDialogs, MergeImportsAFileIntoASpreadsheetWindow) {
  const std::string dir = GuiRunFolder("import-table");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the dialog opens it.
  std::ofstream(dir + "/regions.csv") << "\"Region\",\"Sales\"\nNorth,12.5\nSouth,7\nWest,NA\n";
  ESpreadSheetDocument* sheet = CreateDocument<ESpreadSheetDocument>(0u, 0x01u);
  ASSERT_NE(sheet, nullptr);
  sheet->Activate();
  WithDialogs({ChooseFile("Import Data", dir + "/regions.csv")},
              [&] { SendMessageA(App()->Frame(), WM_COMMAND, cmd::kMerge, 0); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Import Data"});
  int32_t rows = 0, columns = 0;
  sheet->GetDimensions(&rows, &columns);
  // The file has four lines, but the first one gives the column names and does not count as a row.
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(columns, 2);
  std::string text;
  int32_t width = 0;
  char kind = 0;
  static_cast<EExportDocument*>(sheet)->GetColumnHeader(0, &text, &width, &kind);
  EXPECT_EQ(text, "Region");
  double value = 0;
  EXPECT_EQ(sheet->GetExportCell(1, 0, &text, &value), exportcell::kText);
  EXPECT_EQ(text, "South");
  // Cells are read by row and column from 0, and each has a kind of its own: in the Sales column
  // 12.5 comes back as real and 7 as integer.
  EXPECT_EQ(sheet->GetExportCell(0, 1, &text, &value), exportcell::kReal);
  EXPECT_EQ(value, 12.5);
  EXPECT_EQ(sheet->GetExportCell(1, 1, &text, &value), exportcell::kInteger);
  EXPECT_EQ(value, 7);
  // A Lotus worksheet, the third type: read as bytes.
  std::ofstream(dir + "/sales.wk1", std::ios::binary) << WriterBytes(LotusCellWriter, 0, 2, 0, 1);
  WithDialogs({ChooseFile("Import Data", dir + "/sales.wk1", 2)},
              [&] { SendMessageA(App()->Frame(), WM_COMMAND, cmd::kMerge, 0); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Import Data"});
  EXPECT_EQ(sheet->GetExportCell(1, 0, &text, &value), exportcell::kText);
  EXPECT_EQ(text, "R1");
  EXPECT_EQ(sheet->GetExportCell(2, 1, &text, &value), exportcell::kReal);
  EXPECT_EQ(value, SalesValue(2, 1));
  App()->CloseDocument(nullptr);
}
}  // namespace
