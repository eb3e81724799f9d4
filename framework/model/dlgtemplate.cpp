/*
 * Lays out dialog controls in dialog units and writes them as an in-memory dialog template. Each
 * added control is placed from the insertion rectangle, the layout box of the last control that
 * moved it. LayoutButtonRow then places the row buttons and turns that rectangle into the dialog's
 * box. BuildTemplate takes the dialog's size from it, so it belongs after LayoutButtonRow, and
 * adding controls belongs before.
 */
#include "framework/model/dlgtemplate.h"

#include <algorithm>

namespace {
constexpr int kMargin = 10;
constexpr int kLineGap = 2;
constexpr int kWideLineGap = 10;
constexpr int kBesideGap = 2;
constexpr int kRowButtonGap = 10;
constexpr int kMinRowButtonWidth = 50;
constexpr int kRowButtonHeight = 14;
// Room a push button keeps around its text for its edge and focus mark.
constexpr int kPushButtonPadding = 8;

struct KindInfo {
  int kind;
  int height;
  uint32_t style;
  uint16_t atom;  // predefined class, 0 when named
  const char* class_name;
};

constexpr KindInfo kKinds[] = {
    {dlg::kPushButton, 14, 0x50010000u, 0x0080, nullptr},
    {dlg::kCheckBox, 10, 0x50010002u, 0x0080, nullptr},
    {dlg::kRadioButton, 10, 0x50000004u, 0x0080, nullptr},
    {dlg::kStatic, 8, 0x50000000u, 0x0082, nullptr},
    {dlg::kEdit, 12, 0x50810000u, 0x0081, nullptr},
    {dlg::kComboDropDown, 12, 0x10210202u, 0x0085, nullptr},
    {dlg::kComboDropList, 12, 0x10210203u, 0x0085, nullptr},
    {dlg::kItemList, 8, 0x50210000u, 0, "DialogList"},
    {dlg::kItemList2, 8, 0x50210000u, 0, "DialogList"},
    {dlg::kTable, 8, 0x50310000u, 0, "DialogTable"},
    {dlg::kSpin, 12, 0x10000030u, 0, "msctls_updown32"},
};

// Null for a kind the table lacks; KindHeight then gives 0 and BuildTemplate falls back to a
// static.
const KindInfo* FindKind(int kind) {
  for (const KindInfo& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

bool IsListKind(int kind) { return kind == dlg::kItemList || kind == dlg::kItemList2 || kind == dlg::kTable; }

// Writes the low byte first whatever the host's byte order. Align4 counts from the start of the
// buffer, so the template header has to be written first.
class TemplateWriter {
 public:
  void U16(uint32_t v) {
    bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // One 16-bit unit per byte (Latin-1), then a zero.
  void Text(const std::string& s) {
    // The cast stops sign extension where char is signed: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (char c : s) U16(static_cast<unsigned char>(c));
    U16(0);
  }
  void Align4() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};
}  // namespace

DialogTemplateBuilder::DialogTemplateBuilder(DialogFontMetrics metrics) : metrics_(std::move(metrics)) {
  if (metrics_.average_char_pixels <= 0) metrics_.average_char_pixels = 1;
}

int DialogTemplateBuilder::KindHeight(int kind) {
  const KindInfo* k = FindKind(kind);
  return k ? k->height : 0;
}

// Rounded up: the dialog maps the units back to pixels to the nearest, and
// a text one pixel wider than its static wraps.
int32_t DialogTemplateBuilder::UnitsOf(const std::string& text) const {
  const int64_t pixels = metrics_.text_pixels ? metrics_.text_pixels(text) : 0;
  // For 50 pixels and an average width of 6 this is (200 + 5) / 6 = 34, where plain division would
  // give 33.
  return static_cast<int32_t>((pixels * 4 + metrics_.average_char_pixels - 1) / metrics_.average_char_pixels);
}

void DialogTemplateBuilder::Place(DialogControl* c) const {
  int32_t left, top;
  // A row button gets only a provisional position here. Until a control has moved the insertion
  // rectangle, placement starts at its initial 10, 10 whatever the flags.
  if ((c->flags & dlg::kRowButton) || !has_previous_) {
    left = insertion_.left;
    top = insertion_.top;
  } else if (c->flags & dlg::kBeside) {
    left = insertion_.right + kBesideGap;
    top = insertion_.top;
  } else if (c->flags & dlg::kAdjoin) {
    left = insertion_.right;
    top = insertion_.top;
  } else {
    left = kMargin;
    top = insertion_.bottom + ((c->flags & dlg::kWideGap) ? kWideLineGap : kLineGap);
  }
  // A drop-down control takes one line of the layout but its full extent in the template. With a
  // drop_extent of 60 the layout is 12 high, so a following new line starts 14 units below its
  // top.
  const int32_t layout_height = c->drop_extent > 0 ? KindHeight(c->kind) : c->height;
  c->layout = {left, top, left + c->width, top + layout_height};
  c->control = {left, top, left + c->width, top + (c->drop_extent > 0 ? c->drop_extent : c->height)};
}

int DialogTemplateBuilder::Append(DialogControl c, bool moves_insertion) {
  Place(&c);
  if (moves_insertion) {
    insertion_ = c.layout;
    has_previous_ = true;
  }
  controls_.push_back(std::move(c));
  return static_cast<int>(controls_.size()) - 1;
}

int DialogTemplateBuilder::AddControl(int kind, int flags, int width_in_digits, const std::string& text,
                                      const std::vector<int32_t>* link_data) {
  DialogControl c;
  c.kind = kind;
  c.flags = flags;
  // Cut before measuring, so that a width taken from the text fits what the template will hold.
  c.text = text.substr(0, 255);
  c.height = KindHeight(kind);
  if (width_in_digits > 0) {
    c.width = UnitsOf(std::string(static_cast<size_t>(width_in_digits), '0'));
  } else {
    c.width = UnitsOf(c.text);
    if (kind == dlg::kCheckBox || kind == dlg::kRadioButton) c.width += 8;
    if (kind == dlg::kSpin) c.width += 12;
    if (kind == dlg::kPushButton) c.width += kPushButtonPadding;
  }
  c.link = AddLink(link_data);
  return Append(std::move(c), !(flags & dlg::kRowButton));
}

int DialogTemplateBuilder::AddSizedControl(int kind, int flags, int columns, int rows,
                                           const std::vector<int32_t>* link_data) {
  DialogControl c;
  c.kind = kind;
  c.flags = flags;
  c.width = UnitsOf(std::string(static_cast<size_t>(std::max(columns, 0)), '0'));
  const int32_t tall = std::max(rows, 0) * KindHeight(kind);
  // With 5 rows an item list becomes 5 * 8 = 40 high, while a combo box stays 12 high and gets 60
  // as its drop_extent.
  if (IsListKind(kind))
    c.height = tall;
  else {
    c.height = KindHeight(kind);
    c.drop_extent = tall;
  }
  c.link = AddLink(link_data);
  return Append(std::move(c), true);
}

int32_t DialogTemplateBuilder::AddLink(const std::vector<int32_t>* data) {
  if (!data || data->empty()) return -1;
  const int32_t at = static_cast<int32_t>(links_.size());
  // The record's own length word is held between 1 and the size of the data: {5, 7, 9} copies
  // three words, and a first word of 0 or less copies one.
  const size_t words = std::clamp<size_t>(static_cast<size_t>(std::max((*data)[0], 1)), 1, data->size());
  links_.insert(links_.end(), data->begin(), data->begin() + static_cast<std::ptrdiff_t>(words));
  return at;
}

// The pointer leads into links_, so a later AddLink that grows the vector can invalidate it.
// Control throws std::out_of_range when n is outside 1 to Count().
const int32_t* DialogTemplateBuilder::ControlLink(int n) const {
  const DialogControl& c = Control(n);
  return c.link < 0 ? nullptr : links_.data() + c.link;
}

// Here entry is 0-based. Each follower is placed from its already moved predecessor, so a shift
// runs along the line until the first control without kBeside; a control with only kAdjoin ends it
// too.
void DialogTemplateBuilder::ReflowFollowers(int entry) {
  for (size_t i = static_cast<size_t>(entry) + 1; i < controls_.size(); ++i) {
    DialogControl& f = controls_[i];
    if (!(f.flags & dlg::kBeside)) return;
    const DialogControl& prev = controls_[i - 1];
    const int32_t left = prev.layout.right + kBesideGap;
    const int32_t top = prev.layout.top;
    f.layout = {left, top, left + f.width, top + f.layout.Height()};
    f.control = {left, top, left + f.width, top + f.control.Height()};
  }
}

// The first number that is zero or negative ends the list, and numbers above Count() are skipped.
// The widest width is found in a first pass, before any control changes.
void DialogTemplateBuilder::EqualizeWidths(const std::vector<int>& numbers) {
  int32_t widest = 0;
  for (int n : numbers) {
    if (n <= 0) break;
    if (n <= Count()) widest = std::max(widest, Control(n).width);
  }
  for (int n : numbers) {
    if (n <= 0) break;
    if (n > Count()) continue;
    DialogControl& c = controls_[static_cast<size_t>(n - 1)];
    c.width = widest;
    c.layout.right = c.layout.left + widest;
    c.control.right = c.control.left + widest;
    ReflowFollowers(n - 1);
  }
}

int DialogTemplateBuilder::LayoutButtonRow() {
  int32_t button_width = kMinRowButtonWidth;
  int buttons = 0;
  int32_t right = 0, bottom = 0;
  for (const DialogControl& c : controls_) {
    if (c.flags & dlg::kRowButton) {
      button_width = std::max(button_width, c.width);
      ++buttons;
    } else {
      right = std::max(right, c.layout.right);
      bottom = std::max(bottom, c.layout.bottom);
    }
  }
  // Two buttons 50 wide need 20 + 100 + 10 = 130. If the other controls are narrower, the buttons
  // span 20 to 70 and 80 to 130, and the box is 140 wide.
  const int32_t row_needs = 2 * kMargin + buttons * button_width + std::max(buttons - 1, 0) * kRowButtonGap;
  const int32_t width = std::max(row_needs, right);
  const int32_t row_top = bottom + kMargin;
  int32_t edge = width;
  // Filled from the right edge backwards, so the buttons read left to right in the order they were
  // added.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if (!(it->flags & dlg::kRowButton)) continue;
    it->width = button_width;
    it->height = kRowButtonHeight;
    it->layout = it->control = {edge - button_width, row_top, edge, row_top + kRowButtonHeight};
    edge -= button_width + kRowButtonGap;
  }
  insertion_ = {0, 0, width + kMargin, row_top + kRowButtonHeight + kMargin};
  return Count();
}

std::vector<uint8_t> DialogTemplateBuilder::BuildTemplate(const std::string& caption) const {
  TemplateWriter w;
  w.U32(0x90C80080u);  // WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
  w.U32(0);
  w.U16(static_cast<uint32_t>(controls_.size()));
  w.U16(0);
  w.U16(0);
  w.U16(static_cast<uint32_t>(insertion_.right) & 0xFFFF);
  w.U16(static_cast<uint32_t>(insertion_.bottom) & 0xFFFF);
  w.U16(0);  // no menu
  w.U16(0);  // default class
  // The style lacks DS_SETFONT, so no font fields may follow the caption.
  w.Text(caption);
  for (size_t e = 0; e < controls_.size(); ++e) {
    const DialogControl& c = controls_[e];
    const KindInfo* k = FindKind(c.kind);
    w.Align4();
    w.U32(k ? k->style : 0x50000000u);
    w.U32(0);
    w.U16(static_cast<uint32_t>(c.control.left) & 0xFFFF);
    w.U16(static_cast<uint32_t>(c.control.top) & 0xFFFF);
    w.U16(static_cast<uint32_t>(c.control.Width()) & 0xFFFF);
    w.U16(static_cast<uint32_t>(c.control.Height()) & 0xFFFF);
    // The first two entries get the values of IDOK and IDCANCEL, so the order of adding decides
    // which controls answer Enter and Escape.
    w.U16(static_cast<uint32_t>(ControlId(static_cast<int>(e))));
    if (k && k->atom) {
      w.U16(0xFFFF);
      w.U16(k->atom);
    } else {
      w.Text(k ? k->class_name : "static");
    }
    w.Text(c.text);
    w.U16(0);  // no creation data
  }
  return w.Take();
}
