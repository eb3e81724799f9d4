// A text window's model on a fixed-width surface (8 x 16 pixels a
// character, 640 x 480 client) with the text given as lines.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "framework/model/textdoc.h"

struct TextFixture {
  FixedWidthSurface surface;
  TextDocumentModel doc{&surface};
  TextEditor& e = doc.Editor();

  // The text as lines, the caret at (0, 0), nothing modified.
  void Load(const std::vector<std::string>& lines) {
    const int32_t last = e.LineCount() - 1;
    e.SetBlock(0, 0, last, e.LineLength(last), false);
    e.DeleteCharBlock(false);
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    e.InsertText(text);
    e.SetCaretAt(0, 0);
    e.SetModificationCount(0);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int32_t l = 0; l < e.LineCount(); ++l) out.push_back(e.LineText(l));
    return out;
  }
  std::pair<int32_t, int32_t> Caret() const { return {e.CaretLine(), e.CaretColumn()}; }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& b : surface.boxes) out.push_back(b.caption + ": " + b.text);
    return out;
  }
};
