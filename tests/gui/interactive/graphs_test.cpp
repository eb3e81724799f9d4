// Graphs from lines run in the program window: a window for each graph, or
// one reused under ONEGRAPH; a graph under way dropped by an error or by
// Clear Program while finished ones stay; the menus beside the program
// windows. Runs in the interactive tests' program.
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/win32/graphdoc.h"
#include "tests/gui/interactive/driver.h"

namespace {
using namespace idrive;

// In the order made.
std::vector<EGraphDoc*> GraphWindows() {
  std::vector<EGraphDoc*> out;
  for (DocumentNode* d = App()->First(); d; d = d->NextCreated())
    if (auto* g = dynamic_cast<EGraphDoc*>(d)) out.push_back(g);
  return out;
}

std::vector<std::string> GraphCaptions() {
  std::vector<std::string> out;
  for (EGraphDoc* g : GraphWindows()) out.push_back(Caption(g->Window()));
  return out;
}

std::string TitleNumber(int n) {
  char title[32];
  std::snprintf(title, sizeof title, "Graph.%02d", n);
  return title;
}

// Runs the text as a marked block of the input window.
void RunBlock(MOLVTextDocument* in, const std::string& text) {
  const int32_t first = in->Editor().CaretLine();
  in->InsertTextEdit("Typing", text);
  const auto last = first + static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
  in->SelectRange(textpos::Make(first, 0), textpos::Make(last, 1));
  Type(in, "\r");
  ASSERT_TRUE(Idle()) << text;
}

void EnterSeries(MOLVTextDocument* in) {
  for (const char* line : {"CALENDAR(Q) 1990 1", "ALLOCATE 20", "SET Y = 7.5"}) Enter(in, line);
}

// Dark pixels in the window's client area as painted.
int InkIn(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  HDC dc = GetDC(w);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, r.right, r.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
  int ink = 0;
  for (int y = 0; y < r.bottom; y += 2)
    for (int x = 0; x < r.right; x += 2) {
      const COLORREF c = GetPixel(memory, x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++ink;
    }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(w, dc);
  return ink;
}

void ActivateWindow(HWND w) { SendMessageA(App()->MdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0); }

TEST(InteractiveGraphs, EachGraphOfTheLinesGetsAWindow) {
  MOLVTextDocument* in = FreshWindow();
  ASSERT_NE(in, nullptr);
  App()->Prefs().one_graph = 0;
  const std::string dir = GuiRunFolder("interactive-graphs");
  for (const char* f : {"/ig1.kpx", "/ig2.kpx", "/ig3.kpx"}) unlink((dir + f).c_str());
  const int n = GraphTitles().Counter();
  EnterSeries(in);
  Enter(in, "ENV GFO=KPX GSA=\"" + dir + "/ig*.kpx\"");
  // A graph typed line by line, its card on the next line.
  Enter(in, "GRAPH 1");
  EXPECT_TRUE(GraphWindows().empty());
  Enter(in, "# Y");
  EXPECT_EQ(GraphCaptions(), std::vector<std::string>{TitleNumber(n)});
  // Two graphs of a marked block: one window each.
  RunBlock(in, "GRAPH 1\n# Y\nGRAPH(HEADER=\"Two\") 1\n# Y");
  EXPECT_EQ(GraphCaptions(), (std::vector<std::string>{TitleNumber(n), TitleNumber(n + 1), TitleNumber(n + 2)}));
  for (EGraphDoc* g : GraphWindows()) {
    EXPECT_TRUE(g->Finished());
    EXPECT_NE(g->Picture(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return InkIn(g->Window()) > 100; })) << Caption(g->Window());
  }
  // ENV's automatic save works from typed lines too.
  for (const char* f : {"/ig1.kpx", "/ig2.kpx", "/ig3.kpx"}) EXPECT_GT(ReadFile(dir + f).size(), 12u) << f;
  Enter(in, "ENV GFO=NONE");

  // The last graph's window is active: its commands, not the program windows'.
  ASSERT_EQ(App()->GetActiveDocument(), GraphWindows().back());
  EXPECT_EQ(Active(), nullptr);
  for (int id : {cmd::kSave, cmd::kSaveAs, cmd::kExport, cmd::kPrint, cmd::kCopy, cmd::kOpen, cmd::kClose})
    EXPECT_FALSE(OpenedMenuState(id) & MF_GRAYED) << id;
  for (int id : {cmd::kNew, cmd::kCut, cmd::kPaste, cmd::kSelectAll, cmd::kFind, cmd::kShowLastError,
                 cmd::kLowerCase, cmd::kFormatComments, cmd::kCommentLines, cmd::kUnindentLines, cmd::kUseForInput,
                 cmd::kUseForOutput, cmd::kClearProgram})
    EXPECT_TRUE(OpenedMenuState(id) & MF_GRAYED) << id;
  // Back in the input window: its commands return and Enter runs the next line.
  ActivateWindow(in->Window());
  ASSERT_TRUE(WaitFor([&] { return Active() == in; }));
  for (int id : {cmd::kNew, cmd::kFind, cmd::kLowerCase, cmd::kUseForInput, cmd::kClearProgram})
    EXPECT_FALSE(OpenedMenuState(id) & MF_GRAYED) << id;
  Enter(in, "DISPLAY 12345");
  EXPECT_TRUE(HasLine(in, "12345"));
  EXPECT_EQ(GraphWindows().size(), 3u);
}

TEST(InteractiveGraphs, OneGraphWindowIsReused) {
  MOLVTextDocument* in = FreshWindow();
  ASSERT_NE(in, nullptr);
  App()->Prefs().one_graph = 1;
  std::shared_ptr<void> restore(nullptr, [](void*) { App()->Prefs().one_graph = 0; });
  const int n = GraphTitles().Counter();
  EnterSeries(in);
  RunBlock(in, "GRAPH 1\n# Y\nGRAPH(HEADER=\"Two\") 1\n# Y");
  ASSERT_EQ(GraphCaptions(), std::vector<std::string>{TitleNumber(n + 1)});
  const HWND kept = GraphWindows()[0]->Window();
  Enter(in, "GRAPH 1");
  Enter(in, "# Y");
  ASSERT_EQ(GraphWindows().size(), 1u);
  EXPECT_EQ(GraphWindows()[0]->Window(), kept);
  EXPECT_EQ(Caption(kept), TitleNumber(n + 2));
  EXPECT_TRUE(GraphWindows()[0]->Finished());
  // Closed by the user: the next graph makes a new one.
  SendMessageA(kept, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([] { return GraphWindows().empty(); }));
  Enter(in, "GRAPH 1");
  Enter(in, "# Y");
  EXPECT_EQ(GraphCaptions(), std::vector<std::string>{TitleNumber(n + 3)});
}

TEST(InteractiveGraphs, AnErrorOrClearProgramDropsOnlyTheGraphUnderWay) {
  MOLVTextDocument* in = FreshWindow();
  ASSERT_NE(in, nullptr);
  EnterSeries(in);
  Enter(in, "GRAPH 1");
  Enter(in, "# Y");
  ASSERT_EQ(GraphWindows().size(), 1u);
  EGraphDoc* done = GraphWindows()[0];
  // A page of two graphs under way: its window waits for the page's end.
  Enter(in, "SPGRAPH(VFI=2,WIN=\"Page\")");
  ASSERT_EQ(GraphCaptions().size(), 2u);
  EXPECT_EQ(GraphCaptions()[1], "Page");
  EXPECT_FALSE(GraphWindows()[1]->Finished());
  Enter(in, "GRAPH 1");
  Enter(in, "# Y");
  ASSERT_EQ(GraphWindows().size(), 2u);
  EXPECT_FALSE(GraphWindows()[1]->Finished());
  Enter(in, "DISPLAY NOSUCH");
  EXPECT_TRUE(HasLine(in, "## NOSUCH is not defined"));
  ASSERT_EQ(GraphWindows(), std::vector<EGraphDoc*>{done});
  EXPECT_TRUE(done->Finished());
  EXPECT_EQ(CurrentGraphWindow(), nullptr);

  Enter(in, "SPGRAPH(VFI=2,WIN=\"Page\")");
  ASSERT_EQ(GraphWindows().size(), 2u);
  Command(cmd::kClearProgram);
  // The reset comes once the window's command has returned.
  EXPECT_TRUE(WaitFor([&] { return GraphWindows() == std::vector<EGraphDoc*>{done}; }));
  ASSERT_TRUE(Idle());
  // The page ended with the workspace: a finished page graphs again.
  EnterSeries(in);
  RunBlock(in, "SPGRAPH(VFI=2,WIN=\"Page\")\nGRAPH 1\n# Y\nGRAPH 1\n# Y\nSPGRAPH(DONE)");
  ASSERT_EQ(GraphWindows().size(), 2u);
  EXPECT_EQ(Caption(GraphWindows()[1]->Window()), "Page");
  EXPECT_TRUE(GraphWindows()[1]->Finished());
  // The program windows' tests after these find no graph window.
  ASSERT_NE(FreshWindow(), nullptr);
}
}  // namespace
