// Captures the numbered messages (errors and warnings) sent while a
// SinkCapture lives.
#pragma once
#include <string>
#include <vector>

#include "core/base/errors.h"

class SinkCapture {
 public:
  SinkCapture() : old_(SetMessageSink(Collect)) { Lines().clear(); }
  ~SinkCapture() { SetMessageSink(old_); }
  SinkCapture(const SinkCapture&) = delete;
  SinkCapture& operator=(const SinkCapture&) = delete;
  const std::vector<std::string>& messages() const { return Lines(); }

 private:
  // Collect is static and has no object to write to, so the lines live here and are shared by all
  // captures; a nested capture clears what the outer one has collected.
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Collect(const char* text) { Lines().emplace_back(text); }
  MessageSink old_;
};
