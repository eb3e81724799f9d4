// The one place that includes the Win32 headers. windows.h defines CONST,
// which breaks names such as fn::CONST, and min/max; code that includes it
// puts this header after its own.
#pragma once
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <commdlg.h>
#include <cderr.h>
#include <winspool.h>
#undef CONST
#undef DELETE
#undef ERROR
#undef IN
#undef OUT
#undef OPTIONAL
// The graph players' DrawText (call DrawTextA for the Win32 function).
#undef DrawText
