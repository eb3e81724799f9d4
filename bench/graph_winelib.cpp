// The GDI player against the PostScript export, and a graph window's repaint
// against its first paint. Runs under the gui session from DIR/bin (where
// the PostScript prologue is):
//   sh tests/gui/session.sh run DIR ./molv_graph_bench.exe BIG.kpx SALES.kpx
// BIG.kpx: a graph of many points (bench/graph_workload series 100000 BIG.kpx);
// SALES.kpx: tests/graphics/data/sales.kpx. Each is timed from the file:
//   - read and played by the GDI player into a 1000 x 800 bitmap (target 0),
//     against read and exported as portrait PostScript to a file (what
//     `kpxtool export POR` does); target: at most 1.5;
//   - the Sales graph's first paint (a new player on a new picture) against a
//     repaint (the same player plays it again from its start); target: at
//     most 1.1.
// Prints the medians of 5 and their ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/win32/wmfplayer.h"
#include "graphics/play/export.h"
#include "graphics/play/picture.h"

namespace {
constexpr int kWidth = 1000, kHeight = 800, kRounds = 5;

double Median(const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[kRounds / 2];
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

// A white 1000 x 800 bitmap on a memory device context.
struct Canvas {
  Canvas() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Clear() {
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

void Play(WMFScreen* player, Canvas* canvas) {
  canvas->Clear();
  player->AttachDC(canvas->dc, 0, 0, kWidth, kHeight, kGdiDevice);
  player->Play();
  player->DetachDC();
  GdiFlush();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: molv_graph_bench BIG.kpx SALES.kpx\n", stderr);
    return 2;
  }
  const std::string big = argv[1], sales = argv[2];
  if (ReadWhole(big).size() < 12 || ReadWhole(sales).size() < 12) {
    std::fputs("cannot read the graph files\n", stderr);
    return 1;
  }
  Canvas canvas;
  const double gdi = Median([&] {
    const std::vector<uint8_t> data = ReadWhole(big);
    PictureMem picture(data.data(), data.size());
    WMFScreen player;
    if (player.SetPicture(&picture)) Play(&player, &canvas);
  });
  const std::string out = big + ".eps";
  GraphExportResult result;
  const double postscript = Median([&] {
    const std::vector<uint8_t> data = ReadWhole(big);
    std::string ps;
    result = ExportGraph(kGraphTypePortrait, data.data(), data.size(), &ps);
    if (std::FILE* f = std::fopen(out.c_str(), "wb")) {
      std::fwrite(ps.data(), 1, ps.size(), f);
      std::fclose(f);
    }
  });
  std::remove(out.c_str());
  if (result.status != GraphExportStatus::kDone) {
    std::fprintf(stderr, "the PostScript export failed: %s\n", result.message.c_str());
    return 1;
  }
  std::printf("GDI player %.1f ms, PostScript export %.1f ms, ratio %.2f\n", gdi * 1e3, postscript * 1e3,
              gdi / postscript);

  const std::vector<uint8_t> data = ReadWhole(sales);
  const double first = Median([&] {
    PictureMem picture(data.data(), data.size());
    WMFScreen player;
    if (player.SetPicture(&picture)) Play(&player, &canvas);
  });
  PictureMem picture(data.data(), data.size());
  WMFScreen player;
  player.SetPicture(&picture);
  Play(&player, &canvas);
  const double again = Median([&] { Play(&player, &canvas); });
  std::printf("Sales first paint %.3f ms, repaint %.3f ms, ratio %.2f\n", first * 1e3, again * 1e3, again / first);
  return 0;
}
