// Fonts of the dialogs, the editor font dialog and graph font codes, made
// from the values of framework/model/fonts.h.
#pragma once
#include <cstdint>

#include "framework/model/fonts.h"
#include "framework/win32/winapi.h"

LOGFONTA ToLogFont(const LogFontValues& values);
LogFontValues FromLogFont(const LOGFONTA& font);
HFONT CreateFontOf(const LogFontValues& values);
// The vertical pixels per inch of a device context, of the screen for null.
int PixelsPerInch(HDC dc);

// MakeLogFont for a device context (the screen for null).
LOGFONTA MakeLogFont(HDC dc, const char* face, int size);
// The framework's dialog, list and in-place editor font; the caller deletes it.
HFONT CreateDialogFont();
// The font dialog for fixed-pitch screen fonts, started on the face and size
// (with a face given the record is built first, else it starts from *font):
// the chosen point size with the choice left in *font, or 0 when cancelled.
int ChooseFixedFont(const char* face, int size, LOGFONTA* font);
// The font dialog started from a graph font code: the code of the choice
// (its face added to the font-name table), or 0 when cancelled. A 17th face
// keeps the code's face, with the alert "At most 16 type faces in a graph".
uint16_t ChooseFontCode(uint16_t code);
