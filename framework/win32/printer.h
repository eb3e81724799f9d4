// The line printer on a Windows printer: the print and page set-up dialogs,
// the chosen printer's device mode and names kept between jobs (one set for
// the whole program), the abort box "PrinterBox", and the printer's device
// context under the page and line bookkeeping of BasePrinter.
//
// Printing a text:
//   ApplPrinter* p = ApplicationPrinter();
//   if (p && p->BeginJob("Title", 0, 0)) {   // the Print dialog; false: cancelled
//     p->PrintText(text);                     // lines, page breaks, form feeds
//     p->EndJob();
//     p->PrintAbortMessage();                 // "Printing Interrupted by User"
//   }
// Tables: ClearStops/AddStop, FitTabStopsToPage, SetPageMargins(0, 3),
// SetFooterCallback(PageFooterText, nullptr), then PrintTableCell per cell
// and EndLine per row.
#pragma once
#include <string>

#include "framework/model/printer.h"
#include "framework/win32/winapi.h"

class ApplPrinter : public BasePrinter {
 public:
  ApplPrinter();
  ~ApplPrinter() override;

  // Option non-zero runs the Page Setup dialog (its result); 0 is true.
  bool Open(int option) override;
  bool ReopenDevice(int orientation) override;
  bool CloseDevice() override;
  bool StartDocument(const char* title, int orientation) override;
  bool EndDocument() override;
  bool StartDevicePage() override;
  bool EndDevicePage() override;
  void BeginDeviceLine() override;
  bool EndDeviceLine() override;
  bool AskPageRanges() override { return true; }
  void PrintLine(const char* text, size_t length) override;
  void EndDevicePageOf() override { EndDevicePage(); }
  void DrawRule(char cell, int ends, char kind) override;
  void DrawLine(int32_t x1, int32_t x2) override;
  int32_t CellMiddleX(const std::string& text) override;
  void TextOutAt(int32_t x, int32_t y, const std::string& text) override;
  int32_t PageHeight() override;
  int32_t LineHeight() override;
  int32_t PageWidth() override;
  int32_t StringWidth(const std::string& text) override;
  DeviceFont SelectFont() override;
  void RestoreFont(DeviceFont previous) override;

  // After a job: when the user cancelled it in the abort box, aborts the
  // document, says "Printing Interrupted by User" and returns true.
  bool PrintAbortMessage();
  HDC DeviceContext() const { return dc_; }

 private:
  HFONT BuildFont(const std::string& face);
  HDC CreatePrinterDC(int orientation);
  void DeletePrinterDC();

  HDC dc_ = nullptr;
  HFONT built_font_ = nullptr;     // what the outermost SelectFont made
  HGDIOBJ replaced_font_ = nullptr;  // what it replaced
  DeviceFont line_font_ = nullptr;   // held from BeginDeviceLine to EndDeviceLine
};

// The program's text printer (hook slot 35): created by InstallApplicationPrinter.
ApplPrinter* ApplicationPrinter();
// The program's graph printer (the graph windows print through it); it
// shares the chosen printer with the text printer.
ApplPrinter* GraphPrinter();
// Whether the user cancelled the running job in the abort box.
bool PrintJobCancelled();
// Creates the text and graph printers, writes the unit PRINTER to the text
// printer and makes Page Setup reach it. Destroyed by
// DestroyApplicationPrinter (program end), which first ends a PRINTER job
// still open.
void InstallApplicationPrinter();
void DestroyApplicationPrinter();

// The writer of the unit PRINTER: message 1 BeginJob(text, 0, 0), 2 EndJob,
// 3 StartPage, 4 EndPage, 5 PrintText(text). Text that arrives with no job
// open starts one titled "PRINTER"; when that is cancelled (or no printer
// exists) the unit's text is dropped until the job would have ended. Other
// messages return true.
bool PrinterUnitHandler(int message, void* data, const char* text, size_t length);
// Ends the PRINTER unit's job (the output of a run went idle, or the
// program ends) and forgets a cancelled one.
void EndPrinterUnitJob();
