// GoogleTest inside a winelib program: its headers must not see _WIN32
// (wineg++ defines it), or they take the Windows port.
#pragma once
#pragma push_macro("_WIN32")
#undef _WIN32
#include <gtest/gtest.h>
#pragma pop_macro("_WIN32")
