/*
 * Converts between the framework's font values and Windows LOGFONT records, makes fonts from them
 * and runs the font dialog. Both choosers hand RunFontDialog a starting record that the dialog
 * edits in place, and a size of zero points stands for a cancelled dialog.
 */
#include <algorithm>
#include <cstring>

#include "core/base/hooks.h"
#include "framework/win32/dialog.h"
#include "framework/win32/fonts.h"
#include "framework/win32/state.h"

LOGFONTA ToLogFont(const LogFontValues& v) {
  LOGFONTA f{};
  f.lfHeight = v.height;
  f.lfWidth = v.width;
  f.lfEscapement = v.escapement;
  f.lfOrientation = v.orientation;
  f.lfWeight = v.weight;
  f.lfItalic = v.italic;
  f.lfUnderline = v.underline;
  f.lfStrikeOut = v.strike_out;
  f.lfCharSet = v.charset;
  f.lfOutPrecision = v.out_precision;
  f.lfClipPrecision = v.clip_precision;
  f.lfQuality = v.quality;
  f.lfPitchAndFamily = v.pitch_and_family;
  // Copies at most 31 characters; the zeroed record supplies the terminator, so a longer face name
  // is cut.
  std::strncpy(f.lfFaceName, v.face.c_str(), LF_FACESIZE - 1);
  return f;
}

LogFontValues FromLogFont(const LOGFONTA& f) {
  LogFontValues v;
  v.height = f.lfHeight;
  v.width = f.lfWidth;
  v.escapement = f.lfEscapement;
  v.orientation = f.lfOrientation;
  v.weight = f.lfWeight;
  v.italic = f.lfItalic != 0;
  v.underline = f.lfUnderline != 0;
  v.strike_out = f.lfStrikeOut != 0;
  v.charset = f.lfCharSet;
  v.out_precision = f.lfOutPrecision;
  v.clip_precision = f.lfClipPrecision;
  v.quality = f.lfQuality;
  v.pitch_and_family = f.lfPitchAndFamily;
  // Bounded, because a name that fills the whole array has no terminator.
  v.face.assign(f.lfFaceName, strnlen(f.lfFaceName, LF_FACESIZE));
  return v;
}

HFONT CreateFontOf(const LogFontValues& values) {
  const LOGFONTA f = ToLogFont(values);
  return CreateFontIndirectA(&f);
}

// For a null dc the owner window's context is borrowed for the query and given back before
// returning.
int PixelsPerInch(HDC dc) {
  if (dc) return GetDeviceCaps(dc, LOGPIXELSY);
  HDC screen = GetDC(Framework().owner);
  const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(Framework().owner, screen);
  return ppi;
}

LOGFONTA MakeLogFont(HDC dc, const char* face, int size) { return ToLogFont(MakeLogFont(face, size, PixelsPerInch(dc))); }

HFONT CreateDialogFont() { return CreateFontOf(DialogFontValues(PixelsPerInch(nullptr))); }

namespace {
// The dialog's choice: its point size (whole points), 0 when cancelled.
int RunFontDialog(LOGFONTA* font, DWORD flags) {
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = nullptr;
  cf.lpLogFont = font;
  cf.Flags = flags | CF_INITTOLOGFONTSTRUCT | CF_ENABLEHOOK | CF_SCREENFONTS;
  cf.lpfnHook = CommonDialogHook;
  const bool was = SuspendWaitCursor();
  const bool chosen = ChooseFontA(&cf);
  ResumeWaitCursor(was);
  // The dialog reports tenths of a point: 120 gives 12, and 125 also gives 12.
  return chosen ? cf.iPointSize / 10 : 0;
}
}  // namespace

int ChooseFixedFont(const char* face, int size, LOGFONTA* font) {
  // Without a face the caller must have filled in *font, since the dialog starts from it.
  if (face) *font = MakeLogFont(nullptr, face, size);
  return RunFontDialog(font, CF_FIXEDPITCHONLY);
}

uint16_t ChooseFontCode(uint16_t code) {
  // The size as a character height: the dialog shows the code's points.
  LogFontValues start = FontCodeToLogFont(code, PixelsPerInch(nullptr));
  start.height = -start.height;
  start.pitch_and_family = 0;
  LOGFONTA font = ToLogFont(start);
  const int points = RunFontDialog(&font, 0);
  if (points == 0) return 0;
  bool refused = false;
  // Weight, slant and face are read back from the record the dialog changed; the size comes from
  // points.
  const uint16_t chosen = FontCodeOfChoice(code, points, font.lfWeight, font.lfItalic != 0,
                                           std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)),
                                           &refused);
  // A refused face still yields a code to return; without an alert hook the refusal passes
  // silently.
  if (refused && Hooks().show_alert) Hooks().show_alert("At most 16 type faces in a graph");
  return chosen;
}
