// What the text editor engine needs from the platform: a drawing surface that
// measures the 256 character widths of a font, draws an opaque run of text
// and shows a caret, with the window's scroll bars, message boxes, the
// clipboard and the keyboard state beside it. The Win32 text window gives a
// GDI surface; FixedWidthSurface is a surface without a window (every
// character equally wide), for tests and for engines that are never shown.
//
// Coordinates: ClientRect and the caret are in client pixels. Drawing is in
// text coordinates: x from the start of the line (the surface subtracts the
// horizontal origin), y from the top of the text area; SetOrigin tells the
// surface where the text area starts and how far the text is scrolled.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct SurfaceRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SurfaceRect&) const = default;
};

struct EditorFontRequest {
  std::string face;
  int32_t pixel_height = 0;  // a character height
  bool bold = false, italic = false, underline = false, strikeout = false;
  uint8_t family = 0;  // pitch and family remembered for the face, 0 when unknown
};

struct EditorFontMetrics {
  int32_t height = 0, ascent = 0, external_leading = 0, average_width = 0;
  uint8_t family = 0;     // pitch and family of the font made
  int32_t widths[256]{};  // of each character, overhang removed
};

enum class SurfaceColour { kWindow, kHighlight, kHighlightText };
enum class BoxButtons { kOk, kYesNoCancel };
enum class BoxAnswer { kOk, kYes, kNo, kCancel };
enum class ClipboardStatus { kOk, kInUse, kNoText, kNoMemory };

class TextSurface {
 public:
  virtual ~TextSurface() = default;

  // The device: held between the outermost Acquire and its Release.
  virtual void Acquire() {}
  virtual void Release() {}
  virtual int32_t PixelsPerInch() = 0;
  // Makes the font of a font-table entry; false when it cannot be made.
  virtual bool MakeFont(int entry, const EditorFontRequest& request, EditorFontMetrics* metrics) = 0;
  virtual void DeleteFont(int entry) = 0;
  // -1 selects the surface's own font (before fonts are deleted).
  virtual void SelectFont(int entry) = 0;
  virtual SurfaceRect ClientRect() = 0;
  virtual uint32_t SystemColour(SurfaceColour which) = 0;

  // Drawing.
  virtual void SetOrigin(int32_t text_left, int32_t text_top, int32_t horizontal_origin) = 0;
  virtual void SetClip(const SurfaceRect& client_rect) = 0;
  virtual void ClearClip() = 0;
  virtual void SetColours(uint32_t text, uint32_t background) = 0;
  // Fills left..right, top..bottom with the background colour and draws the
  // text with its left edge at x and its top at y.
  virtual void DrawRun(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y,
                       const char* text, int32_t count) = 0;
  // Asks for the whole window to be painted again later.
  virtual void Invalidate() = 0;

  // The caret.
  virtual void CreateCaret(int32_t width, int32_t height) = 0;
  virtual void DestroyCaret() = 0;
  virtual void ShowCaret() = 0;
  virtual void HideCaret() = 0;
  virtual void SetCaretPosition(int32_t x, int32_t y) = 0;

  // Scroll bars: positions 0 to 100.
  virtual void SetUpScrollBars(bool horizontal, bool vertical) = 0;
  virtual void SetScrollPosition(bool vertical, int32_t position) = 0;

  // The user.
  virtual bool ShiftDown() = 0;
  virtual bool HasFocus() = 0;
  // A mouse message waits in the queue (a drag beyond an edge stops scrolling).
  virtual bool MouseMessageWaiting() = 0;
  virtual BoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, BoxButtons buttons) = 0;
  virtual void Beep() = 0;
  virtual void BeginWait() = 0;
  virtual void EndWait() = 0;

  // The clipboard's text.
  virtual ClipboardStatus PutClipboardText(const std::string& text) = 0;
  virtual ClipboardStatus GetClipboardText(std::string* text) = 0;
  virtual bool ClipboardHasText() = 0;
};

// A surface without a window: every character is char_width pixels wide and
// every line line_height high (ascent 4/5 of it); what would be drawn and
// shown is recorded instead. Message boxes take their answers from a queue
// (the default button when it is empty).
class FixedWidthSurface : public TextSurface {
 public:
  struct Run {
    int32_t left, top, right, bottom, x, y;
    std::string text;
    uint32_t text_colour, background;
  };
  struct Box {
    std::string text, caption;
    BoxButtons buttons;
  };

  explicit FixedWidthSurface(int32_t char_width = 8, int32_t line_height = 16, int32_t client_width = 640,
                             int32_t client_height = 480);

  int32_t PixelsPerInch() override { return 96; }
  bool MakeFont(int entry, const EditorFontRequest& request, EditorFontMetrics* metrics) override;
  void DeleteFont(int) override {}
  void SelectFont(int entry) override { selected_font = entry; }
  SurfaceRect ClientRect() override { return client; }
  uint32_t SystemColour(SurfaceColour which) override;
  void SetOrigin(int32_t left, int32_t top, int32_t horizontal) override;
  void SetClip(const SurfaceRect&) override {}
  void ClearClip() override {}
  void SetColours(uint32_t text, uint32_t background) override;
  void DrawRun(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y, const char* text,
               int32_t count) override;
  void Invalidate() override { ++invalidations; }
  void CreateCaret(int32_t width, int32_t height) override;
  void DestroyCaret() override { caret_exists = false; }
  void ShowCaret() override { caret_shown = true; }
  void HideCaret() override { caret_shown = false; }
  void SetCaretPosition(int32_t x, int32_t y) override { caret_x = x, caret_y = y; }
  void SetUpScrollBars(bool, bool) override {}
  void SetScrollPosition(bool vertical, int32_t position) override;
  bool ShiftDown() override { return shift; }
  bool HasFocus() override { return focus; }
  bool MouseMessageWaiting() override { return mouse_waiting; }
  BoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, BoxButtons buttons) override;
  void Beep() override { ++beeps; }
  void BeginWait() override { ++waits; }
  void EndWait() override { --waits; }
  ClipboardStatus PutClipboardText(const std::string& text) override;
  ClipboardStatus GetClipboardText(std::string* text) override;
  bool ClipboardHasText() override { return clipboard_has_text; }

  int32_t char_width, line_height;
  SurfaceRect client;
  int selected_font = -1;
  int32_t origin_left = 0, origin_top = 0, horizontal_origin = 0;
  uint32_t text_colour = 0, background = 0;
  bool record_runs = false;  // DrawRun keeps its runs in runs
  std::vector<Run> runs;
  // With keep_screen, DrawRun also keeps what the text area shows: a string
  // a row (line_height pixels), a character a cell (char_width pixels), and
  // 'h' in screen_highlight for each cell painted in the highlight colour.
  bool keep_screen = false;
  std::vector<std::string> screen, screen_highlight;
  // The first `columns` cells of a row of the screen (cells count from the
  // window's left edge, the horizontal origin taken off) without trailing blanks.
  std::string ScreenRow(int32_t row, int32_t columns) const;
  bool RowHighlighted(int32_t row) const;
  int invalidations = 0;
  bool caret_exists = false, caret_shown = false;
  int32_t caret_width = 0, caret_height = 0, caret_x = 0, caret_y = 0;
  int32_t vertical_position = -1, horizontal_position = -1;
  bool shift = false, focus = true, mouse_waiting = false;
  std::deque<BoxAnswer> answers;
  std::vector<Box> boxes;
  int beeps = 0, waits = 0;
  std::string clipboard;
  bool clipboard_has_text = false;
  ClipboardStatus clipboard_status = ClipboardStatus::kOk;  // what the next clipboard call answers when not kOk
};
