// One input is one message file: it is loaded as the program loads its own,
// and the texts it holds are then used as error messages use them, formatted
// with no argument and with arguments of each kind the code passes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/errors.h"
#include "core/base/fmtarg.h"
#include "fuzz/harness.h"

namespace {
void SendWith(int32_t number, const FmtArgList& args) { SendErrorMessage(number, args); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AllocationWatch watch(size);
  const std::string path = WriteFuzzFile("fuzz.msg", data, size);
  OpenMessageFile(path.c_str());
  SetMessageSink([](const char*) {});
  // The numbers at the starts of lines, as the loader reads them.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string word = "word";
  const FmtArg none[] = {FmtArg(0)};
  const FmtArg mixed[] = {FmtArg(12345), FmtArg(word), FmtArg(2.5), FmtArg(-7LL), FmtArg(word)};
  int sent = 0;
  for (size_t at = 0; at < text.size() && sent < 64;) {
    const long number = std::strtol(text.c_str() + at, nullptr, 10);
    SendWith(static_cast<int32_t>(number), FmtArgList(none, 0));
    SendWith(static_cast<int32_t>(number), FmtArgList(mixed, 5));
    ++sent;
    const size_t next = text.find('\n', at);
    if (next == std::string::npos) break;
    at = next + 1;
  }
  CloseMessageFile();
  return 0;
}
