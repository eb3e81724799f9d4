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
