// A temporary level for code that runs outside any instruction (whose end
// would otherwise release what it takes): opened here, released with every
// level above it when the scope ends.
#pragma once
#include "core/base/mem.h"

struct TempPoolLevel {
  int previous = MemPushTemp();
  TempPoolLevel() = default;
  TempPoolLevel(const TempPoolLevel&) = delete;
  TempPoolLevel& operator=(const TempPoolLevel&) = delete;
  ~TempPoolLevel() {
    while (MemCurrentLevel() > previous) MemPopTemp();
  }
};
