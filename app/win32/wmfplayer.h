// The GDI player: plays a graph recording onto a device context with GDI
// pens, brushes and fonts (the arithmetic is graphics/play/gdiplay). A
// WMFScreen paints a window, a WMFPrinter prints through a printer's pages,
// and a plain WMFPlayer draws into an enhanced metafile.
//
//   WMFScreen player;
//   player.SetPicture(picture);                      // remembers its read position
//   player.AttachDC(dc, 0, 0, width, height, kGdiDevice);
//   player.Play();
//   player.DetachDC();                               // or the destructor
//
// The player measures text with the font it draws with. Attaching saves the
// drawing state that the recorder shares with the players and detaching
// restores it, so a window can paint while a graph is being recorded.
#pragma once
#include <string>
#include <vector>

#include "framework/win32/winapi.h"
#include "graphics/play/gdiplay.h"
#include "graphics/play/player.h"

class BasePrinter;

class WMFPlayer : public GraphPlayer {
 public:
  WMFPlayer();
  // Detaches a context still bound and seeks the picture back to where it
  // was bound.
  ~WMFPlayer() override;

  bool SetPicture(KPXPicture* picture) override;
  // Binds the context with the drawing rectangle and the target (GdiTarget).
  void AttachDC(HDC dc, int left, int top, int right, int bottom, int target);
  void DetachDC();
  // Slot 35: the page behind a graph (begin at BeginGraph, end at EndGraph).
  virtual void PageBackground(bool begin) { (void)begin; }
  bool DeviceHasColour() const { return device_colour_; }

  bool BeginGraph() override;
  bool EndGraph() override;
  void MoveTo(PlayPoint p) override;
  void LineTo(PlayPoint p) override;
  void DrawPoint(PlayPoint p) override;
  void DrawRectangle(PlayPoint a, PlayPoint b, bool outlined) override;
  void FillQuad(const PlayPoint q[4]) override;
  void SetTextDirection(int code) override;
  void DrawText(const std::string& text, int horizontal, int vertical, PlayPoint p) override;
  void SetOrientation(int orientation) override;
  void SetLineWeight(int weight) override;
  void DrawSymbol(PlayPoint p) override;
  void SetSymbolSize(int32_t size) override;
  void SetLineStyle(int style, int colour, int kind) override;
  void SetFillStyle(int style, int colour) override;
  void SetFillShade(int style, int colour, int index, int count) override;
  void SetSymbolStyle(int style, int colour, bool dot) override;
  void MeasureText(const std::string& text, int32_t* width, int32_t* height) override;
  void StrokePath() override;
  void SetFontSize(int points) override;
  void SetFontStyle(bool bold, bool italic) override;
  void SetFontFace(const std::string& name) override;
  void DrawTextBox(PlayPoint low, PlayPoint high, bool flag) override;
  void UpdateLineScale() override;

 protected:
  HDC dc() const { return dc_; }
  int left() const { return left_; }
  int top() const { return top_; }
  int target() const { return target_; }

 private:
  POINT Device(PlayPoint p);
  void ApplyMapping();
  void UsePen(const GdiPen& pen);
  void UseFill(const GdiBrush& brush);
  void SelectLinePen();
  void EndOpenPath();
  void RealiseFont();
  void DeleteObjects();
  void RebuildSymbolOutline();

  HDC dc_ = nullptr;
  int left_ = 0, top_ = 0;
  int target_ = kGdiDevice;
  GdiMapping mapping_;
  bool device_colour_ = true;
  int density_x_ = 1, density_y_ = 1;
  DrawingState saved_state_;
  bool attached_ = false;
  int saved_dc_state_ = 0;

  KPXPicture* bound_picture_ = nullptr;
  int64_t bound_position_ = 0;

  GdiPen line_pen_;
  HPEN line_pen_handle_ = nullptr;
  HPEN fill_pen_handle_ = nullptr;
  HBRUSH fill_brush_ = nullptr;
  GdiBrush fill_;
  bool path_open_ = false;
  int segments_ = 0;

  HFONT font_ = nullptr;
  bool font_stale_ = true;

  GdiSymbol symbol_;
  HBRUSH symbol_brush_ = nullptr;
  HPEN symbol_pen_ = nullptr;
  bool symbol_stale_ = true;
  // The outline of the current symbol: offsets from the centre with the
  // shape's command of each item.
  struct OutlineItem {
    int command;
    int dx, dy;
  };
  std::vector<OutlineItem> outline_;
  bool outline_is_dot_ = false;
};

// Paints a window: the drawing rectangle is whitened before each graph.
class WMFScreen : public WMFPlayer {
 public:
  void PageBackground(bool begin) override;
};

// Prints through a printer: each graph on a page of its own.
class WMFPrinter : public WMFPlayer {
 public:
  explicit WMFPrinter(BasePrinter* printer) : printer_(printer) {}
  void PageBackground(bool begin) override;

 private:
  BasePrinter* printer_;
};
