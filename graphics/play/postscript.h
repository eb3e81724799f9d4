// The PostScript player: every graph a page, drawn with the procedures of
// the prolog file ("prolog.pst" and "postlog.pst", found in the current
// folder or beside the program). Played twice: first to measure the extent
// reached, then to write.
#pragma once
#include <string>

#include "graphics/play/player.h"

// "%%CreationDate: ..." with a 12-hour clock; SOURCE_DATE_EPOCH (UTC) when set.
std::string PostScriptCreationDate();
// A PostScript string: "(", ")" and "\" escaped, other bytes outside 32-126 as \ooo.
std::string PostScriptText(const std::string& text);
// Name characters only; blanks become '-'.
std::string PostScriptFaceName(const std::string& face);

class PostScriptPlayer : public GraphPlayer {
 public:
  // Unturned: the portrait export (ROTATE, 0.192 points per unit); else
  // turned by the prolog (0.24).
  PostScriptPlayer(bool unturned, std::string* out);
  // False, with the message, when prolog.pst or postlog.pst is missing or unreadable.
  bool LoadSupportFiles(std::string* message);
  void Export();

  bool BeginDocument() override;
  bool EndDocument() override;
  bool BeginGraph() override;
  bool EndGraph() override;
  void MoveTo(PlayPoint p) override;
  void LineTo(PlayPoint p) override;
  void DrawPoint(PlayPoint p) override;
  void DrawRectangle(PlayPoint a, PlayPoint b, bool outlined) override;
  void FillQuad(const PlayPoint q[4]) override;
  void SetTextDirection(int code) override;
  void DrawText(const std::string& text, int horizontal, int vertical, PlayPoint p) override;
  void SetLineWeight(int weight) override;
  void DrawSymbol(PlayPoint p) override;
  void SetSymbolSize(int32_t size) override;
  void SetLineStyle(int style, int colour, int kind) override;
  void SetFillStyle(int style, int colour) override;
  void SetFillShade(int style, int colour, int index, int count) override;
  void SetSymbolStyle(int style, int colour, bool dot) override;
  void SelectPen(int pen) override;
  void StrokePath() override;
  void SetFontSize(int points) override;
  void SetFontStyle(bool bold, bool italic) override;
  void SetFontFace(const std::string& name) override;
  void DrawTextBox(PlayPoint low, PlayPoint high, bool flag) override;
  void UpdateLineScale() override;
  DevicePoint MapPoint(PlayPoint p) override;

 private:
  enum Mode { kDevice = 0, kMeasure = 1, kWrite = 2 };
  void Emit(const std::string& text);
  std::string Xy(PlayPoint p);
  void EndPath();

  bool unturned_;
  double scale_;
  std::string* out_;
  Mode mode_ = kWrite;
  std::string prolog_, postlog_;
  bool path_open_ = false;
  int segments_ = 0;
  std::string font_face_ = "Helvetica";
  double font_points_ = 0;
  int font_style_ = 0;
  bool font_changed_ = true;
  std::string fill_ = "0.0000 setgray fill";
  std::string line_text_;  // the last line style chosen
  bool line_stale_ = false;
  bool colour_set_ = false;
  double symbol_points_ = 0.5;
  bool reached_ = false;
  DevicePoint min_, max_;
};
