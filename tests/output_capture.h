// Collects the lines the formatted-output engine writes while it lives.
#pragma once
#include <string>

#include "core/base/output.h"

struct OutputCapture {
  std::string text;
  // Declared after text, so the string already exists when the sink receives its address.
  OutputSink old = SetOutputSink(
      [](int message, void* data, const char* line) {
        if (message == kSinkWriteLine) *static_cast<std::string*>(data) += line;
        return true;
      },
      &text);
  OutputCapture() = default;
  // A copy's destructor would put the old sink back while the original still collects.
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;
  ~OutputCapture() { SetOutputSink(old); }
};
