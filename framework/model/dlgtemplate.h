// Dialogs whose controls are known only at run time: controls placed one
// after another in dialog units, push buttons lined up in a bottom row, and
// the standard in-memory dialog template (header and items, little-endian,
// UTF-16 texts) written as bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dlg {
// Control kinds, as the callers number them.
constexpr int kPushButton = 4;
constexpr int kCheckBox = 5;
constexpr int kRadioButton = 6;
constexpr int kStatic = 8;
constexpr int kEdit = 16;
constexpr int kComboDropDown = 4096;
constexpr int kComboDropList = 4352;
constexpr int kItemList = 5120;
constexpr int kTable = 5376;
constexpr int kSpin = 5632;
constexpr int kItemList2 = 5888;

// Placement flags.
constexpr int kRowButton = 1;  // stays in place; laid out in the button row
constexpr int kWideGap = 2;    // new line 10 units down instead of 2
constexpr int kBeside = 4;     // same line, 2 units right of the previous control
constexpr int kAdjoin = 8;     // same line, at the previous control's right edge
}  // namespace dlg

struct DialogRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const DialogRect&) const = default;
};

struct DialogControl {
  DialogRect layout;   // one line high for drop-down controls
  DialogRect control;  // what the template holds
  int32_t width = 0, height = 0, drop_extent = 0;
  int kind = 0;
  int flags = 0;
  int32_t link = -1;
  std::string text;
};

// Text widths in the dialog's font: pixels of a text, and the dialog's
// horizontal base unit, the font's average character width in pixels (a
// dialog unit is a quarter of it).
struct DialogFontMetrics {
  std::function<int(const std::string&)> text_pixels;
  int average_char_pixels = 1;
};

class DialogTemplateBuilder {
 public:
  explicit DialogTemplateBuilder(DialogFontMetrics metrics);

  // Returns the control's 0-based entry number. width_in_digits > 0 sizes the
  // control as that many "0"; otherwise its text sets the width (rounded up
  // to whole units), with room for the box of a check box or radio button,
  // the arrows of a spin button and the edge of a push button.
  int AddControl(int kind, int flags, int width_in_digits, const std::string& text,
                 const std::vector<int32_t>* link_data = nullptr);
  // Lists and tables: rows * the kind's height; combo boxes keep one line in
  // the layout and get the rows as their drop-down extent.
  int AddSizedControl(int kind, int flags, int columns, int rows, const std::vector<int32_t>* link_data = nullptr);
  // Appends a link record (its first word is its length in words); -1 for none.
  int32_t AddLink(const std::vector<int32_t>* data);
  // n is 1-based.
  const DialogControl& Control(int n) const { return controls_.at(static_cast<size_t>(n - 1)); }
  // The link record of control n, null when it has none.
  const int32_t* ControlLink(int n) const;
  int Count() const { return static_cast<int>(controls_.size()); }
  // Every listed control (1-based numbers) as wide as the widest; the
  // controls beside each follow it.
  void EqualizeWidths(const std::vector<int>& numbers);
  void ReflowFollowers(int entry);
  // Lines up the row buttons; the insertion rectangle becomes the dialog's box.
  int LayoutButtonRow();
  const DialogRect& Box() const { return insertion_; }
  // The template: header (no menu, default class, the caption) and one item
  // per control, each on a 4-byte boundary.
  std::vector<uint8_t> BuildTemplate(const std::string& caption) const;

  static int KindHeight(int kind);
  // Control ids: 1 and 2 for the first two entries, 1001 + entry after them.
  static int ControlId(int entry) { return entry < 2 ? entry + 1 : entry + 1001; }

 private:
  int32_t UnitsOf(const std::string& text) const;
  void Place(DialogControl* c) const;
  int Append(DialogControl c, bool moves_insertion);

  DialogFontMetrics metrics_;
  DialogRect insertion_{10, 10, 0, 0};
  bool has_previous_ = false;
  std::vector<DialogControl> controls_;
  std::vector<int32_t> links_;
};
