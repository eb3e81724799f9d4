// The error number a call unwinds with, 0 when it returns.
#pragma once
#include <cstdint>

#include "core/base/errors.h"

template <class F>
int32_t ErrorOf(F&& f) {
  try {
    ErrorTrapScope trap;
    f();
  } catch (const InterpreterUnwind& u) {
    return u.code;
  }
  return 0;
}

// The same with the error's message kept out of the output.
template <class F>
int32_t QuietErrorOf(F&& f) {
  const MessageSink old = SetMessageSink([](const char*) {});
  const int32_t code = ErrorOf(f);
  SetMessageSink(old);
  return code;
}
