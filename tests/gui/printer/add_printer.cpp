// Adds the gui session's test printer: a PostScript printer (Wine's wineps
// driver with the session's PPD) on the port LPT1:, printed through the
// winprint processor, made the default. The session maps LPT1: to a file
// (HKCU\Software\Wine\Printing\Spooler), so each job lands in a file that the
// tests read back with Ghostscript. Argument: the PPD's DOS path. Exit
// status 0 when the printer is there (also when it was already).
#include <cstdio>

#include "framework/win32/winapi.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  char driver_name[] = "MOLV Test PostScript";
  char printer_name[] = "MOLV Test Printer";
  char driver_file[] = "wineps.drv";
  char port[] = "LPT1:";
  char processor[] = "winprint";  // wineps refuses the RAW job
  char datatype[] = "RAW";
  DRIVER_INFO_3A driver{};
  driver.cVersion = 3;
  driver.pName = driver_name;
  driver.pDriverPath = driver_file;
  driver.pDataFile = command_line;
  driver.pConfigFile = driver_file;
  if (!AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_ALL_FILES)) {
    std::fprintf(stderr, "AddPrinterDriverEx failed: %lu\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  PRINTER_INFO_2A info{};
  info.pPrinterName = printer_name;
  info.pPortName = port;
  info.pDriverName = driver_name;
  info.pPrintProcessor = processor;
  info.pDatatype = datatype;
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE printer = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (printer) {
    ClosePrinter(printer);
  } else if (GetLastError() != ERROR_PRINTER_ALREADY_EXISTS) {
    std::fprintf(stderr, "AddPrinter failed: %lu\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  if (!SetDefaultPrinterA(printer_name)) {
    std::fprintf(stderr, "SetDefaultPrinter failed: %lu\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  return 0;
}
