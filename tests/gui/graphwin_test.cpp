// Graph windows as a user meets them: graphs recorded by programs run from
// the frame, graph files opened from the recent list, the toolbar's toggles,
// Save As, Copy, Print and Close All Graphs; and the GDI player's picture
// against the PostScript export of the same graph, rendered by Ghostscript.
#include "tests/gui/gtest_winelib.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "app/model/graphwindow.h"
#include "app/win32/graphdoc.h"
#include "app/win32/molvappl.h"
#include "app/win32/wmfplayer.h"
#include "core/base/hooks.h"
#include "core/program/envopts.h"
#include "framework/win32/state.h"
#include "framework/win32/winpaths.h"
#include "graphics/instructions/graphsave.h"
#include "graphics/play/export.h"
#include "graphics/play/picture.h"
#include "graphics/style/styles.h"
#include "tests/gui/capture.h"
#include "tests/gui/dialog_answers.h"
#include "tests/gui/print_spool.h"
#include "tests/gui/screenshot.h"
#include "framework/model/titles.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/test_files.h"

namespace {
// The cast is unchecked, so these tests must run in a process whose EApplication is a MOLVAppl.
MOLVAppl* App() { return static_cast<MOLVAppl*>(EApplication::Get()); }
const std::string kData = std::string(MOLV_SOURCE_DIR) + "/tests/graphics/data";

// 3000 x 2400 units of 0.192 points are 576 x 460.8 points, or 8 x 6.4 inches, which at 125 dots
// per inch gives 1000 x 800 pixels. Changing the size means changing the resolution passed to
// Ghostscript as well.
constexpr int kWidth = 1000, kHeight = 800;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The recording played by the GDI player into a white bitmap (target 0).
RgbImage PlayIntoBitmap(const std::vector<uint8_t>& data, int width, int height, int colour = 1) {
  DibCanvas canvas(width, height);
  RECT all{0, 0, width, height};
  // Ink() counts whatever is dark, so the background has to be white before the player draws.
  FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  PictureMem picture(data.data(), data.size());
  picture.set_colour(colour);
  WMFScreen player;
  // A picture the player refuses leaves the bitmap white, which ComparePictures() then reports as
  // having no frame.
  if (player.SetPicture(&picture)) {
    player.AttachDC(canvas.dc(), 0, 0, width, height, kGdiDevice);
    player.Play();
    player.DetachDC();
  }
  return canvas.Image();
}

// The portrait PostScript export drawn by Ghostscript onto kWidth x kHeight
// pixels of the graph's area: the export's device (3000 x 2400 units of
// 0.192 points) unshifted, at 125 dots per inch.
RgbImage RenderPostScript(const std::vector<uint8_t>& data, const std::string& dir, const std::string& name) {
  std::string ps;
  EXPECT_EQ(ExportGraph(kGraphTypePortrait, data.data(), data.size(), &ps).status, GraphExportStatus::kDone);
  // The span from /KPXHORZ up to, but not including, /ROTATE is replaced by zero offsets, which
  // puts the graph's area at the page origin where the cropped page begins. If either name is
  // missing the text stays as exported.
  const size_t at = ps.find("/KPXHORZ ");
  const size_t end = ps.find("/ROTATE", at);
  if (at != std::string::npos && end != std::string::npos) ps.replace(at, end - at, "/KPXHORZ 0 def/KPXVERT 0 def");
  const std::string ps_path = dir + "/" + name + ".ps", png = dir + "/" + name + ".gs.png";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // Ghostscript reads it.
  std::ofstream(ps_path, std::ios::binary) << ps;
  // Without this, a picture left by an earlier run would be read as the result when Ghostscript
  // fails.
  unlink(png.c_str());
  Command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r125 -g" + std::to_string(kWidth) + "x" +
          std::to_string(kHeight) + " -sOutputFile='" + png + "' '" + ps_path + "' 2>&1");
  RgbImage image;
  std::string error;
  EXPECT_TRUE(ReadPng(png, &image, &error)) << error;
  return image;
}

// The three channels of white add up to 765. Pure blue (255) and black (0) count as ink, while a
// light grey of 200 in each channel (600) does not, so faint edge pixels are ignored.
bool Ink(const RgbImage& image, int x, int y) {
  const uint8_t* p = image.At(x, y);
  return p[0] + p[1] + p[2] < 600;
}

// Rows (or columns) crossed by an ink run of more than half the picture.
std::vector<int> LongLines(const RgbImage& image, bool rows) {
  // A line two pixels thick yields two neighbouring indices. The list is in ascending order, which
  // lets callers take front() and back() as the outermost lines.
  std::vector<int> found;
  const int n = rows ? image.height : image.width, m = rows ? image.width : image.height;
  for (int i = 0; i < n; ++i) {
    int run = 0, best = 0;
    for (int j = 0; j < m; ++j) {
      // One blank pixel restarts the run, so dashed lines and rows of text do not add up to a long
      // line. In a row of 1000 pixels the unbroken run must reach 501.
      run = Ink(image, rows ? j : i, rows ? i : j) ? run + 1 : 0;
      best = std::max(best, run);
    }
    if (best > m / 2) found.push_back(i);
  }
  return found;
}

// Each of the lines of one picture has one of the other within the distance.
std::string UnmatchedLines(const std::vector<int>& a, const std::vector<int>& b, int distance, const char* what) {
  std::string out;
  for (int v : a) {
    const bool close_by = std::any_of(b.begin(), b.end(), [&](int w) { return std::abs(v - w) <= distance; });
    if (!close_by) out += std::string(what) + " " + std::to_string(v) + " has no partner; ";
  }
  return out;
}

struct Box {
  int left, top, right, bottom;  // inclusive
};

// The ink inside the area split into boxes by gaps of at least gap pixels
// across (along x when across_x, else along y).
std::vector<Box> TextBoxes(const RgbImage& image, Box area, bool across_x, int gap = 12) {
  std::vector<Box> boxes;
  const int from = across_x ? area.left : area.top, to = across_x ? area.right : area.bottom;
  // Counting starts as if a full gap had just passed, so the first ink opens a box wherever it
  // lies.
  int blank = gap;
  for (int i = from; i <= to; ++i) {
    bool any = false;
    // The limits start inverted so that the first ink pixel sets all four. A slice is used only if
    // it has ink.
    Box slice{INT32_MAX, INT32_MAX, -1, -1};
    const int lo = across_x ? area.top : area.left, hi = across_x ? area.bottom : area.right;
    for (int j = lo; j <= hi; ++j) {
      const int x = across_x ? i : j, y = across_x ? j : i;
      // Ink() gets these coordinates without a range check here, so the area must lie within the
      // image. An area whose far edge comes before its near edge runs no loop and gives no boxes.
      if (!Ink(image, x, y)) continue;
      any = true;
      slice.left = std::min(slice.left, x);
      slice.right = std::max(slice.right, x);
      slice.top = std::min(slice.top, y);
      slice.bottom = std::max(slice.bottom, y);
    }
    if (!any) {
      ++blank;
      continue;
    }
    // With a gap of 12, ink at 10 and next at 22 has 11 blank lines between and stays in one box;
    // next at 23 has 12 and starts a new one. Letters of one text thus join while separate texts
    // split.
    if (blank >= gap || boxes.empty()) boxes.push_back(slice);
    Box& b = boxes.back();
    b.left = std::min(b.left, slice.left);
    b.right = std::max(b.right, slice.right);
    b.top = std::min(b.top, slice.top);
    b.bottom = std::max(b.bottom, slice.bottom);
    blank = 0;
  }
  return boxes;
}

std::string BoxText(const Box& b) {
  return "(" + std::to_string(b.left) + "," + std::to_string(b.top) + ")-(" + std::to_string(b.right) + "," +
         std::to_string(b.bottom) + ")";
}

std::string CompareBoxes(const std::vector<Box>& a, const std::vector<Box>& b, int distance, const std::string& what) {
  // Boxes are paired by position in the list, which means nothing once the counts differ, so every
  // box of both pictures is listed instead.
  if (a.size() != b.size()) {
    std::string out = what + ": " + std::to_string(a.size()) + " boxes against " + std::to_string(b.size()) + ":";
    for (const Box& x : a) out += " " + BoxText(x);
    out += " /";
    for (const Box& x : b) out += " " + BoxText(x);
    return out + "; ";
  }
  std::string out;
  for (size_t i = 0; i < a.size(); ++i) {
    const Box &p = a[i], &q = b[i];
    // Each edge is compared by itself, so a text that is shifted and one that is wider or taller
    // both show up.
    if (std::abs(p.left - q.left) > distance || std::abs(p.right - q.right) > distance ||
        std::abs(p.top - q.top) > distance || std::abs(p.bottom - q.bottom) > distance)
      out += what + " " + BoxText(p) + " against " + BoxText(q) + "; ";
  }
  return out;
}

// The share of one picture's ink with no ink of the other within distance.
double LonelyInk(const RgbImage& a, const RgbImage& b, int distance) {
  // Looks from a to b only, so callers measure both directions to catch strokes missing from
  // either picture.
  long ink = 0, lonely = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!Ink(a, x, y)) continue;
      ++ink;
      bool close_by = false;
      // Searches a square around the pixel, 5 x 5 for a distance of 2, and stops at the first ink
      // found. Neighbours outside b are skipped, so pixels at the edge are handled.
      for (int dy = -distance; dy <= distance && !close_by; ++dy)
        for (int dx = -distance; dx <= distance && !close_by; ++dx) {
          const int u = x + dx, v = y + dy;
          close_by = u >= 0 && v >= 0 && u < b.width && v < b.height && Ink(b, u, v);
        }
      if (!close_by) ++lonely;
    }
  // A picture without ink gives 0 rather than a division by zero; the call in the other direction
  // is the one that reports the missing strokes.
  return ink ? static_cast<double>(lonely) / ink : 0.0;
}

long PixelsOf(const RgbImage& image, uint8_t r, uint8_t g, uint8_t b, int from_row = 0, int to_row = INT32_MAX) {
  long n = 0;
  // Both row limits are inclusive and are clipped to the image, so callers may pass a row minus 2
  // that falls below 0.
  for (int y = std::max(0, from_row); y < image.height && y <= to_row; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      if (p[0] == r && p[1] == g && p[2] == b) ++n;
    }
  return n;
}

// The rows where the picture has the most pixels of exactly this colour.
int RowOf(const RgbImage& image, uint8_t r, uint8_t g, uint8_t b) {
  int best = -1;
  long most = 0;
  for (int y = 0; y < image.height; ++y) {
    const long n = PixelsOf(image, r, g, b, y, y);
    // The strict comparison keeps the topmost of equal rows, and the result stays -1 if the colour
    // does not occur.
    if (n > most) most = n, best = y;
  }
  return best;
}

// Frame, lines and texts of the two pictures: the failures found, empty when
// they agree.
std::string ComparePictures(const RgbImage& gdi, const RgbImage& ps) {
  std::string out;
  const std::vector<int> rows_g = LongLines(gdi, true), rows_p = LongLines(ps, true);
  const std::vector<int> cols_g = LongLines(gdi, false), cols_p = LongLines(ps, false);
  // The areas for the texts are measured from the GDI frame, so nothing further can be compared
  // without one. A frame missing from the PostScript picture shows up as lines without partners.
  if (rows_g.empty() || cols_g.empty()) return "no frame in the GDI picture; ";
  out += UnmatchedLines(rows_g, rows_p, 2, "GDI row") + UnmatchedLines(rows_p, rows_g, 2, "PostScript row");
  out += UnmatchedLines(cols_g, cols_p, 2, "GDI column") + UnmatchedLines(cols_p, cols_g, 2, "PostScript column");
  // Texts: above the frame, below it, left of it.
  const int top = rows_g.front(), bottom = rows_g.back(), left = cols_g.front(), right = cols_g.back();
  // The margin of 3 pixels keeps the frame's own line out of the text boxes. The areas use kWidth
  // and kHeight, so both pictures must have that size.
  const Box above{0, 0, kWidth - 1, top - 3}, below{0, bottom + 3, kWidth - 1, kHeight - 1},
      beside{0, top + 3, left - 3, bottom - 3};
  out += CompareBoxes(TextBoxes(gdi, above, true), TextBoxes(ps, above, true), 3, "above the frame");
  out += CompareBoxes(TextBoxes(gdi, below, true), TextBoxes(ps, below, true), 3, "below the frame");
  // Labels beside the frame stand one above another, so they are split down the page; the texts
  // above and below are split across it.
  out += CompareBoxes(TextBoxes(gdi, beside, false), TextBoxes(ps, beside, false), 3, "left of the frame");
  (void)right;
  const double lonely_g = LonelyInk(gdi, ps, 2), lonely_p = LonelyInk(ps, gdi, 2);
  // Up to one percent of stray ink is tolerated, which leaves room for small differences in how
  // the two renderers shape letters and line ends.
  if (lonely_g > 0.01) out += "GDI ink without PostScript ink close_by: " + std::to_string(lonely_g * 100) + "%; ";
  if (lonely_p > 0.01) out += "PostScript ink without GDI ink close_by: " + std::to_string(lonely_p * 100) + "%; ";
  return out;
}

// Gives each test reset titles, options, saves and styles, and collects alerts in a list instead
// of showing them, so a test can compare the messages with what it expects.
class GraphWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_alert_ = Hooks().show_alert;
    // The hook is a plain function pointer, so the lambda can capture nothing and reaches the list
    // through the static alerts(). A null text is recorded as an empty string.
    Hooks().show_alert = [](const char* text) { alerts().push_back(text ? text : ""); };
    alerts().clear();
    GraphTitles().Reset();
    ResetEnvironmentOptions();
    ResetGraphSaves();
    ResetGraphStyles();
  }
  void TearDown() override {
    App()->CloseDocument(nullptr);
    DispatchWaitingMessages();
    ResetEnvironmentOptions();
    // The hook goes back last, so an alert raised while documents close still lands in the list
    // and not in the previous handler.
    Hooks().show_alert = saved_alert_;
  }
  static std::vector<std::string>& alerts() {
    static std::vector<std::string> a;
    return a;
  }
  void (*saved_alert_)(const char*) = nullptr;
};

// Graph G of tests/programs/graph_g.prg, recorded by a run from the frame.
std::vector<uint8_t> GraphG(const std::string& dir) {
  // Y and W are constants, so each plots as a horizontal line. That is what lets the tests look
  // for a curve on a single pixel row.
  const std::string prg = WriteProgram(dir, "g",
                                       "CALENDAR(Q) 1990 1\nALLOCATE 20\nSET Y = 7.5\nSET W = 4.3\n"
                                       "DECLARE VECTOR VG\nCOMPUTE VG = ||2.5||\nOPEN PLOT g.kpx\n"
                                       "GRAPH(NOTICKS,SCALE=NON,MIN=0,MAX=10,VGR=VG) 2\n# Y\n# W * * 2\n");
  // Removing the old recording first means a run that fails to write cannot pass off an earlier
  // file as its own.
  unlink((dir + "/g.kpx").c_str());
  App()->RunProgramFileBatch(prg);
  return Bytes(ReadFile(dir + "/g.kpx"));
}

TEST_F(GraphWindows, GdiPictureMatchesThePostScriptExport) {
  const std::string dir = GuiRunFolder("graph-render");
  const struct {
    std::string name;
    std::vector<uint8_t> data;
  } kGraphs[] = {{"g", GraphG(dir)}, {"sales", Bytes(ReadFile(kData + "/sales.kpx"))}};
  for (const auto& graph : kGraphs) {
    ASSERT_GT(graph.data.size(), 12u) << graph.name;
    const RgbImage gdi = PlayIntoBitmap(graph.data, kWidth, kHeight);
    const RgbImage ps = RenderPostScript(graph.data, dir, graph.name);
    // ComparePictures() reads the full kWidth x kHeight area, so a failed rendering must stop the
    // test here.
    ASSERT_EQ(ps.width, kWidth) << graph.name;
    WritePng(dir + "/" + graph.name + ".gdi.png", gdi);
    EXPECT_EQ(ComparePictures(gdi, ps), "") << graph.name << ": the pictures are " << dir << "/" << graph.name
                                            << ".gdi.png and .gs.png";
  }
  // Graph G: W pure blue, Y black, on the same rows in both.
  const RgbImage gdi = PlayIntoBitmap(kGraphs[0].data, kWidth, kHeight);
  const RgbImage ps = RenderPostScript(kGraphs[0].data, dir, "g");
  for (const RgbImage* image : {&gdi, &ps}) EXPECT_GT(PixelsOf(*image, 0, 0, 255), 500);
  // The blue row is located separately in each picture, so this checks the height of the line as
  // well as its colour.
  EXPECT_NEAR(RowOf(gdi, 0, 0, 255), RowOf(ps, 0, 0, 255), 2);
  const int y_row = RowOf(ps, 0, 0, 0);
  // The row with the most black is taken from the PostScript picture, and the GDI picture must
  // have its black within two rows of it.
  EXPECT_GT(PixelsOf(gdi, 0, 0, 0, y_row - 2, y_row + 2), 500);
}

// ---- Windows --------------------------------------------------------------------------

std::vector<EGraphDoc*> GraphDocs() {
  std::vector<EGraphDoc*> docs;
  // Documents of other kinds fail the dynamic_cast and are skipped. OpenGraphFile() relies on the
  // newest document coming last in this walk.
  for (DocumentNode* d = App()->First(); d; d = d->NextCreated())
    if (auto* g = dynamic_cast<EGraphDoc*>(d)) docs.push_back(g);
  return docs;
}

// SendMessage returns only after the command has been handled. Messages the handler posts are
// still waiting, so callers that depend on them call DispatchWaitingMessages() next.
void MenuCommand(int id) { SendMessageA(App()->Frame(), WM_COMMAND, static_cast<WPARAM>(id), 0); }

// Clicks the active document's toolbar button with the command.
void ClickToolbarButton(int command) {
  EToolBar* bar = TheToolBar();
  // A failed ASSERT leaves this helper but not the test that called it; the test goes on with the
  // button unclicked.
  ASSERT_NE(bar->Bound(), nullptr);
  const int index = bar->Bound()->FindCommand(command);
  ASSERT_GT(index, 0);
  const EToolButton& b = bar->Bound()->At(index);
  // Five pixels in from the top left corner lies within the button and clear of its border.
  const LPARAM at = MAKELPARAM(b.left + 5, b.top + 5);
  HWND toolbar = App()->ToolbarWindow();
  // Press and release are posted in that order and then dispatched, so they pass through the
  // message queue as a user's click does.
  PostMessageA(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(toolbar, WM_LBUTTONUP, 0, at);
  DispatchWaitingMessages();
}

bool ButtonPressed(int command) {
  EToolButtonList* list = TheToolBar()->Bound();
  // With no button list bound to the toolbar the answer is false, the same as for a button that is
  // up.
  return list && list->IsPressed(list->FindCommand(command));
}

EGraphDoc* OpenGraphFile(const std::string& path) {
  const size_t before = GraphDocs().size();
  App()->OpenRecentFile(path, kind::kGraphFile);
  DispatchWaitingMessages();
  const std::vector<EGraphDoc*> docs = GraphDocs();
  // Success is judged by the number of graph documents growing by exactly one. A refused file
  // gives null, which the tests for bad files rely on.
  return docs.size() == before + 1 ? docs.back() : nullptr;
}

// Working on a copy keeps the files in the source tree out of reach of the test, and gives it a
// path in its own folder.
std::string CopyOf(const std::string& from, const std::string& dir, const std::string& name) {
  const std::string to = dir + "/" + name;
  std::ofstream(to, std::ios::binary) << ReadFile(from);
  return to;
}

TEST_F(GraphWindows, BatchRunFromTheRecentListKeepsOneWindowAndSavesMetafiles) {
  const std::string dir = GuiRunFolder("graph-batch");
  for (const char* stale : {"/w1.emf", "/w2.emf", "/w3.emf"}) unlink((dir + stale).c_str());
  // The star in the file name gives way to the graph's number, so the two graphs are expected as
  // w1.emf and w2.emf.
  const std::string prg = WriteProgram(dir, "two",
                                       "ALLOCATE 6\nSET X = T*T\nENV GFO=WMF GSA=\"w*.emf\"\n"
                                       "GRAPH(HEADER=\"First\") 1\n# X\nGRAPH(HEADER=\"Second\") 1\n# X\n");
  App()->AddRecentFile(prg, kind::kProgramText);
  // The program was just added to the recent list, so the first recent entry is the one that runs
  // it.
  MenuCommand(cmd::kFirstRecent);
  DispatchWaitingMessages();
  std::vector<EGraphDoc*> docs = GraphDocs();
  ASSERT_EQ(docs.size(), 1u);
  // Both graphs went to a single window, whose title now carries the number of the second. The
  // count starts afresh because SetUp() resets the titles.
  EXPECT_EQ(docs[0]->Title(), "Graph.02");
  EXPECT_EQ(App()->GetActiveDocument(), docs[0]);
  EXPECT_TRUE(IsWindowVisible(docs[0]->Window()));

  // Each graph's metafile: an enhanced metafile whose frame is the view in
  // hundredths of a millimetre.
  ASSERT_TRUE(Exists(dir + "/w1.emf"));
  EXPECT_TRUE(Exists(dir + "/w2.emf"));
  const std::string emf = ReadFile(dir + "/w1.emf");
  // 88 bytes is the basic enhanced metafile header. The frame rectangle lies at offset 24 as four
  // 32-bit numbers (left, top, right, bottom), and the signature at offset 40.
  ASSERT_GT(emf.size(), 88u);
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  int32_t frame[4];
  std::memcpy(frame, emf.data() + 24, sizeof frame);
  const RECT view = docs[0]->View();
  HDC screen = GetDC(nullptr);
  const GraphSize want = GraphMetafileFrame(view.right, view.bottom, GetDeviceCaps(screen, LOGPIXELSX),
                                            GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(frame[0], 0);
  EXPECT_EQ(frame[1], 0);
  EXPECT_NEAR(frame[2], want.width, 1);
  EXPECT_NEAR(frame[3], want.height, 1);
  EXPECT_EQ(ReadFile(dir + "/two.OUT").find("cannot be saved"), std::string::npos);

  // Each run starts from ENV's defaults: a run without ENV saves nothing,
  // and the same program again numbers its files from 1.
  for (const char* stale : {"/w1.emf", "/w2.emf"}) unlink((dir + stale).c_str());
  App()->RunProgramFileBatch(WriteProgram(dir, "plain", "ALLOCATE 6\nSET X = T\nGRAPH 1\n# X\n"));
  App()->RunProgramFileBatch(prg);
  DispatchWaitingMessages();
  EXPECT_TRUE(Exists(dir + "/w1.emf"));
  EXPECT_TRUE(Exists(dir + "/w2.emf"));
  // Had the numbering carried on from the earlier run, the first graph here would have been
  // written as w3.emf.
  EXPECT_FALSE(Exists(dir + "/w3.emf"));

  // A metafile that cannot be created: the numbered warning, and the graph
  // stays in its window.
  const std::string lost = WriteProgram(dir, "lost",
                                        "ALLOCATE 6\nSET X = T\nENV GFO=WMF GSA=\"no/such/folder/w*.emf\"\n"
                                        "GRAPH(HEADER=\"Kept\") 1\n# X\n");
  App()->RunProgramFileBatch(lost);
  DispatchWaitingMessages();
  EXPECT_NE(ReadFile(dir + "/lost.OUT").find("cannot be created: the graph is not saved"), std::string::npos)
      << ReadFile(dir + "/lost.OUT");
  // The list is fetched again because the runs since then may have replaced the window, and the
  // old pointer must not be used.
  docs = GraphDocs();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_TRUE(docs[0]->Finished());
  EXPECT_TRUE(IsWindowVisible(docs[0]->Window()));

  // A graph instruction that fails leaves no window.
  MenuCommand(cmd::kCloseAllGraphs);
  const std::string bad = WriteProgram(dir, "bad", "ALLOCATE 5\nSET X = T\nGRAPH 21\n# X\n");
  App()->RunProgramFileBatch(bad);
  DispatchWaitingMessages();
  EXPECT_NE(ReadFile(dir + "/bad.OUT").find("out of range"), std::string::npos);
  EXPECT_TRUE(GraphDocs().empty());
  EXPECT_EQ(CurrentGraphWindow(), nullptr);
}

TEST_F(GraphWindows, GraphFilesFromTheRecentListAndSaveAs) {
  const std::string dir = GuiRunFolder("graph-files");
  const std::string kpx = CopyOf(kData + "/sales.kpx", dir, "g.kpx");
  EGraphDoc* doc = OpenGraphFile(kpx);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Title(), ShortenPath(kpx, 45));
  EXPECT_EQ(App()->GetActiveDocument(), doc);
  EXPECT_TRUE(alerts().empty());

  // Not a graph file: the message and no window.
  std::ofstream(dir + "/notes.txt") << "just some text\n";
  EXPECT_EQ(OpenGraphFile(dir + "/notes.txt"), nullptr);
  EXPECT_EQ(alerts(), std::vector<std::string>{"File is not KPX format"});
  EXPECT_EQ(GraphDocs().size(), 1u);
  // Later checks compare the whole list, so each expected message is cleared once it has been
  // seen.
  alerts().clear();

  // Save As: the graph file as the picture saves itself, PostScript as the
  // graph-file tool exports it.
  setenv("SOURCE_DATE_EPOCH", "0", 1);
  for (const char* stale : {"/saved.kpx", "/saved.eps", "/tool.eps"}) unlink((dir + stale).c_str());
  // The command opens a modal dialog and does not return until it closes, so the answer has to be
  // ready beforehand. The last argument is 0 for the graph file and 1 for PostScript.
  WithDialogs({ChooseFile("Save Graph As", DosPathOf(dir + "/saved.kpx"), 0)}, [] { MenuCommand(10007); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Save Graph As"});
  // The expected bytes come from the open picture itself, not from the file it was read from.
  std::string expected;
  doc->Picture()->SaveAs(&expected);
  EXPECT_EQ(ReadFile(dir + "/saved.kpx"), expected);
  WithDialogs({ChooseFile("Save Graph As", DosPathOf(dir + "/saved.eps"), 1)}, [] { MenuCommand(10007); });
  ASSERT_TRUE(Exists(dir + "/saved.eps"));
#ifdef MOLV_KPXTOOL
  ::Command(std::string("SOURCE_DATE_EPOCH=0 " MOLV_KPXTOOL " export POR '") + kpx + "' '" + dir + "/tool.eps'");
  EXPECT_EQ(ReadFile(dir + "/saved.eps"), ReadFile(dir + "/tool.eps"));
#endif
  EXPECT_NE(ReadFile(dir + "/saved.eps").find("%!PS-Adobe"), std::string::npos);
  EXPECT_TRUE(alerts().empty());

  // Over 256 MiB (a sparse file): refused as too large, not read.
  const std::string big = dir + "/big.kpx";
  std::ofstream(big).close();
  // The limit is 268435456 bytes, and the file is one byte longer. Extending it with truncate
  // writes no data, so it takes almost no disk space.
  ASSERT_EQ(truncate(big.c_str(), (off_t{256} << 20) + 1), 0);
  EXPECT_EQ(OpenGraphFile(big), nullptr);
  EXPECT_EQ(alerts(), std::vector<std::string>{"Graph file " + big + " is too large to open: over 256 MiB"});
  unlink(big.c_str());
  alerts().clear();

  // Open Graph: a window, and the file first in the recent list.
  const std::string opened = CopyOf(kData + "/sales.kpx", dir, "opened.kpx");
  const size_t before = GraphDocs().size();
  WithDialogs({ChooseFile("Open Graph", DosPathOf(opened), 0)}, [] { MenuCommand(cmd::kOpenGraph); });
  EXPECT_EQ(GraphDocs().size(), before + 1);
  RecentFile first;
  ASSERT_TRUE(App()->Recent().Get(0, &first));
  // The dialog was given a DOS path, but the recent list must hold the Unix path.
  EXPECT_EQ(first, (RecentFile{opened, kind::kGraphFile}));
  EXPECT_TRUE(alerts().empty());
}

TEST_F(GraphWindows, ColourAndProportionToggles) {
  const std::string dir = GuiRunFolder("graph-toggles");
  const std::vector<uint8_t> g = GraphG(dir);
  // The run was needed to write g.kpx. Its own window is closed so that the file opened next is
  // the only graph.
  MenuCommand(cmd::kCloseAllGraphs);
  EGraphDoc* doc = OpenGraphFile(dir + "/g.kpx");
  ASSERT_NE(doc, nullptr);
  HWND window = doc->Window();
  // The pixel counts below depend on the size of the window, so it is fixed first.
  MoveWindow(window, 0, 0, 640, 480, TRUE);
  DispatchWaitingMessages();
  EXPECT_TRUE(ButtonPressed(graphbutton::kColour));
  EXPECT_FALSE(ButtonPressed(graphbutton::kProportions));
  const RgbImage colour = CaptureClient(window);
  EXPECT_GT(PixelsOf(colour, 0, 0, 255), 200);

  // Black and white: no blue; W drawn dashed in black on its row.
  ClickToolbarButton(graphbutton::kColour);
  EXPECT_FALSE(ButtonPressed(graphbutton::kColour));
  const RgbImage bw = CaptureClient(window);
  EXPECT_EQ(PixelsOf(bw, 0, 0, 255), 0);
  // The row is found in the colour picture, since the black and white one has no blue left to
  // search for.
  const int w_row = RowOf(colour, 0, 0, 255);
  const long black = PixelsOf(bw, 0, 0, 0, w_row - 1, w_row + 1);
  EXPECT_GT(black, 100);
  EXPECT_LT(black, PixelsOf(colour, 0, 0, 255, w_row - 1, w_row + 1));  // gaps between the dashes
  ClickToolbarButton(graphbutton::kColour);
  EXPECT_TRUE(ButtonPressed(graphbutton::kColour));
  EXPECT_GT(PixelsOf(CaptureClient(window), 0, 0, 255), 200);

  // Fixed proportions: a wider window keeps the frame's ratio, centred.
  const auto frame_of = [](const RgbImage& image) {
    const std::vector<int> rows = LongLines(image, true), cols = LongLines(image, false);
    // Without a frame the box is all zeros, the ratio becomes 0/0, and EXPECT_NEAR fails on the
    // resulting NaN.
    return rows.empty() || cols.empty() ? Box{0, 0, 0, 0} : Box{cols.front(), rows.front(), cols.back(), rows.back()};
  };
  const Box before = frame_of(CaptureClient(window));
  ClickToolbarButton(graphbutton::kProportions);
  EXPECT_TRUE(ButtonPressed(graphbutton::kProportions));
  // Only the width grows, so a frame that simply followed the window would change its ratio.
  MoveWindow(window, 0, 0, 900, 480, TRUE);
  DispatchWaitingMessages();
  const RgbImage wide = CaptureClient(window);
  const Box after = frame_of(wide);
  const double ratio_before = double(before.right - before.left) / (before.bottom - before.top);
  const double ratio_after = double(after.right - after.left) / (after.bottom - after.top);
  EXPECT_NEAR(ratio_after / ratio_before, 1.0, 0.01) << BoxText(before) << " then " << BoxText(after);
  // The right edge is inclusive, hence the minus 1 in the right margin. The two margins may differ
  // by 2 percent of the width, or 18 pixels in 900.
  EXPECT_NEAR(after.left, wide.width - 1 - after.right, 0.02 * wide.width) << BoxText(after);
  // Free again: the frame takes the whole width.
  ClickToolbarButton(graphbutton::kProportions);
  EXPECT_GT(frame_of(CaptureClient(window)).right - frame_of(CaptureClient(window)).left, after.right - after.left);
}

TEST_F(GraphWindows, CopyCloseAllGraphsAndRepaint) {
  const std::string dir = GuiRunFolder("graph-copy");
  EGraphDoc* doc = OpenGraphFile(CopyOf(kData + "/sales.kpx", dir, "sales.kpx"));
  ASSERT_NE(doc, nullptr);
  HWND window = doc->Window();
  MoveWindow(window, 0, 0, 600, 450, TRUE);
  DispatchWaitingMessages();

  // Painting twice gives the same pixels: the picture plays from its start.
  const RgbImage first = CaptureClient(window);
  // Marks the whole client area for erasing and repainting, so the second capture shows a new
  // painting.
  InvalidateRect(window, nullptr, TRUE);
  const RgbImage second = CaptureClient(window);
  ASSERT_GT(first.width, 0);
  EXPECT_EQ(first.rgb, second.rgb);

  MenuCommand(10024);
  ASSERT_TRUE(OpenClipboard(App()->Frame()));
  HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  HENHMETAFILE meta = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  BITMAP b{};
  ENHMETAHEADER header{};
  // The clipboard owns both handles, so they are read while it is open and are not deleted here.
  // The ASSERTs wait until after CloseClipboard(), because leaving the test earlier would keep the
  // clipboard locked.
  if (bitmap) GetObjectA(bitmap, sizeof b, &b);
  if (meta) GetEnhMetaFileHeader(meta, sizeof header, &header);
  CloseClipboard();
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(meta, nullptr);
  // The bitmap is two pixels smaller than the client area each way, while the metafile's frame is
  // worked out from the full size.
  EXPECT_EQ(b.bmWidth, first.width - 2);
  EXPECT_EQ(b.bmHeight, first.height - 2);
  HDC screen = GetDC(nullptr);
  const GraphSize want = GraphMetafileFrame(first.width, first.height, GetDeviceCaps(screen, LOGPIXELSX),
                                            GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  EXPECT_NEAR(header.rclFrame.right - header.rclFrame.left, want.width, 1);
  EXPECT_NEAR(header.rclFrame.bottom - header.rclFrame.top, want.height, 1);

  // Close All Graphs closes graph windows only.
  class Other : public EDocument {};
  Other* other = CreateDocument<Other>();
  ASSERT_NE(other, nullptr);
  ASSERT_NE(OpenGraphFile(kData + "/two.kpx"), nullptr);
  EXPECT_EQ(GraphDocs().size(), 2u);
  MenuCommand(cmd::kCloseAllGraphs);
  EXPECT_TRUE(GraphDocs().empty());
  EXPECT_TRUE(App()->Contains(other));
}

TEST_F(GraphWindows, DamagedGraphFilesPaintWithoutACrash) {
  const std::string dir = std::string(MOLV_SOURCE_DIR) + "/fuzz/regressions/graphfile";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  int opened = 0;
  while (dirent* e = readdir(d)) {
    // Skips the entries for the folder itself and its parent, along with hidden files.
    if (e->d_name[0] == '.') continue;
    // A file may be refused, which gives null and is no failure; those that do open must also
    // paint.
    if (EGraphDoc* doc = OpenGraphFile(dir + "/" + e->d_name)) {
      ++opened;
      EXPECT_GT(CaptureClient(doc->Window()).width, 0) << e->d_name;
    }
  }
  closedir(d);
  // Guards against passing with nothing tested, as would happen if the folder were empty or each
  // file were refused.
  EXPECT_GT(opened, 5);
}

TEST_F(GraphWindows, PrintOnTheGraphPrinter) {
  const std::string dir = GuiRunFolder("graph-print");
  const std::string ps = SpoolTo(dir);
  EGraphDoc* doc = OpenGraphFile(CopyOf(kData + "/two.kpx", dir, "two.kpx"));
  ASSERT_NE(doc, nullptr);
  // The Print dialog is modal, so its answer is set up around the command that opens it.
  WithDialogs({PressIn("Print", IDOK)}, [] { MenuCommand(10010); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Print"});
  ASSERT_TRUE(Exists(ps));
  // Two graphs, a page each.
  EXPECT_EQ(BoundingBoxPages(ps), 2);
  EXPECT_TRUE(alerts().empty());
}

TEST_F(GraphWindows, PrintedGraphsNotKeptLeaveNoWindow) {
  const std::string dir = GuiRunFolder("graph-print-gone");
  const std::string ps = SpoolTo(dir);
  const std::string prg = WriteProgram(dir, "gone", "ALLOCATE 6\nSET X = T\nENV SHO PRI\nGRAPH 1\n# X\n");
  // The dialog appears while the program is running, so the whole run goes inside WithDialogs().
  WithDialogs({PressIn("Print", IDOK)}, [&] { App()->RunProgramFileBatch(prg); });
  EXPECT_EQ(DialogsSeen(), std::vector<std::string>{"Print"});
  ASSERT_TRUE(Exists(ps));
  EXPECT_EQ(BoundingBoxPages(ps), 1);
  // Lets messages still waiting from the run be handled before the windows are counted.
  DispatchWaitingMessages();
  EXPECT_TRUE(GraphDocs().empty());
  EXPECT_EQ(CurrentGraphWindow(), nullptr);
}
}  // namespace
