// The HP-GL and Lotus PIC players: the first graph of a picture as plotter
// text or PIC bytes. Coordinates are clamped to the device.
#pragma once
#include <string>

#include "graphics/play/player.h"

// Both export the first graph only; a second one stops the export.
class FirstGraphPlayer : public GraphPlayer {
 public:
  using GraphPlayer::GraphPlayer;
  bool more_graphs() const { return more_graphs_; }

 protected:
  // False from the second graph on.
  bool StartFirstGraph();
  DevicePoint Clamped(PlayPoint p);
  // The outline of the current symbol around the point, with the pen up at
  // each move.
  template <class Emit>
  void Outline(PlayPoint p, Emit emit);
  int symbol_shape_ = -1;

 private:
  bool more_graphs_ = false;
};

class HpglPlayer : public FirstGraphPlayer {
 public:
  // label_origin: text placed by LO, else by CP offsets.
  HpglPlayer(bool label_origin, std::string* out);
  bool BeginGraph() override;
  bool EndGraph() override;
  void MoveTo(PlayPoint p) override;
  void LineTo(PlayPoint p) override;
  void DrawPoint(PlayPoint p) override;
  void SelectPen(int pen) override;
  void DrawRectangle(PlayPoint a, PlayPoint b, bool outlined) override;
  void FillQuad(const PlayPoint q[4]) override;
  void SetFontStyle(bool bold, bool italic) override;
  void DrawText(const std::string& text, int horizontal, int vertical, PlayPoint p) override;
  void DrawSymbol(PlayPoint p) override;
  void SetSymbolStyle(int style, int colour, bool dot) override;

 private:
  void Command(const char* word, PlayPoint p);
  bool label_origin_;
  std::string* out_;
};

class PicPlayer : public FirstGraphPlayer {
 public:
  explicit PicPlayer(std::string* out);
  bool BeginGraph() override;
  bool EndGraph() override;
  void MoveTo(PlayPoint p) override;
  void LineTo(PlayPoint p) override;
  void DrawPoint(PlayPoint p) override;
  void SelectPen(int pen) override;
  void DrawRectangle(PlayPoint a, PlayPoint b, bool outlined) override;
  void FillQuad(const PlayPoint q[4]) override;
  void SetFontSize(int points) override;
  void SetFontStyle(bool bold, bool italic) override;
  void DrawText(const std::string& text, int horizontal, int vertical, PlayPoint p) override;
  void DrawSymbol(PlayPoint p) override;
  void SetSymbolStyle(int style, int colour, bool dot) override;

 private:
  void Byte(int b) { out_->push_back(static_cast<char>(b & 0xFF)); }
  void Word(int64_t w) {
    Byte(static_cast<int>(w >> 8));
    Byte(static_cast<int>(w));
  }
  void Vertex(int op, PlayPoint p);
  std::string* out_;
};
