// What several gui test files share.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/win32/dialog.h"
#include "tests/framework/model/value_dialog.h"

// The tests' template dialog in the system font.
inline std::vector<uint8_t> ValueDialogTemplate() { return ValueDialogBuilder(SystemFontMetrics()).BuildTemplate("Value"); }
