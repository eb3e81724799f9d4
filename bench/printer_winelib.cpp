// 5,000 lines printed through ApplPrinter (pagination, the printer font held
// per line, TabbedTextOut) against a plain TextOut loop of the same lines on
// the same printer's device context; target: at most 1.5. Runs under the gui
// session (tests/gui/session.sh run DIR bin/molv_printer_bench.exe), printing
// to the session's test printer; both jobs are given up (AbortDoc) so that
// nothing is spooled. Prints the two times and their ratio, best of 5.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/win32/printer.h"

namespace {
constexpr int kLines = 5000;

// The text printer without the print dialog and the abort box.
class BenchPrinter : public ApplPrinter {
 public:
  bool StartDocument(const char*, int orientation) override {
    if (!ReopenDevice(orientation)) return false;
    SetFont("Courier New", 9);
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "bench";
    return StartDocA(DeviceContext(), &doc) > 0;
  }
  bool EndDocument() override {
    AbortDoc(DeviceContext());
    return CloseDevice();
  }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
}  // namespace

int main() {
  std::vector<std::string> lines;
  for (int i = 1; i <= kLines; ++i) lines.push_back("LINE " + std::to_string(i) + " of the printed text, 50 characters\n");
  double best_printer = 1e9, best_plain = 1e9;
  for (int round = 0; round < 5; ++round) {
    BenchPrinter printer;
    auto t0 = std::chrono::steady_clock::now();
    if (!printer.BeginJob("bench", 0, 0)) {
      std::fprintf(stderr, "no printer\n");
      return 1;
    }
    for (const std::string& line : lines) printer.PrintText(line.data(), static_cast<int64_t>(line.size()));
    printer.EndJob();
    best_printer = std::min(best_printer, Seconds(t0));

    // The plain loop: the same font, lines and pages on the same printer.
    BenchPrinter plain;
    plain.ReopenDevice(0);
    HDC dc = plain.DeviceContext();
    t0 = std::chrono::steady_clock::now();
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "plain";
    StartDocA(dc, &doc);
    HFONT font = CreateFontA(9 * GetDeviceCaps(dc, LOGPIXELSY) / 72, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             "Courier New");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, "X", 1, &extent);
    const int per_page = GetDeviceCaps(dc, VERTRES) / extent.cy;
    for (int i = 0; i < kLines; ++i) {
      if (i % per_page == 0) StartPage(dc);
      TextOutA(dc, 0, (i % per_page) * extent.cy, lines[i].data(), static_cast<int>(lines[i].size() - 1));
      if (i % per_page == per_page - 1 || i == kLines - 1) EndPage(dc);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    AbortDoc(dc);
    best_plain = std::min(best_plain, Seconds(t0));
    plain.CloseDevice();
  }
  std::printf("ApplPrinter %.1f ms, plain TextOut %.1f ms, ratio %.2f\n", best_printer * 1e3, best_plain * 1e3,
              best_printer / best_plain);
  return 0;
}
