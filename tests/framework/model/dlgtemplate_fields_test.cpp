#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/base/missing.h"
#include "framework/model/dlgtemplate.h"
#include "framework/model/fields.h"
#include "tests/framework/model/value_dialog.h"

namespace {
// 4 dialog units a character: each character is one average width.
DialogFontMetrics EvenFont() { return {[](const std::string& s) { return static_cast<int>(s.size()) * 7; }, 7}; }

DialogTemplateBuilder ValueDialog() { return ValueDialogBuilder(EvenFont()); }

TEST(DialogTemplate, ValueDialogLayoutAndBytes) {
  const DialogTemplateBuilder b = ValueDialog();
  EXPECT_EQ(b.Control(1).control, (DialogRect{20, 32, 70, 46}));
  EXPECT_EQ(b.Control(2).control, (DialogRect{80, 32, 130, 46}));
  EXPECT_EQ(b.Control(3).control, (DialogRect{10, 10, 34, 18}));
  EXPECT_EQ(b.Control(4).control, (DialogRect{36, 10, 76, 22}));
  EXPECT_EQ(DialogTemplateBuilder::ControlId(2), 1003);
  EXPECT_EQ(DialogTemplateBuilder::ControlId(3), 1004);
  EXPECT_EQ(b.Box(), (DialogRect{0, 0, 140, 56}));
  std::ifstream in(MOLV_TEST_DATA_DIR "/value_dialog.tmpl", std::ios::binary);
  ASSERT_TRUE(in);
  const std::vector<uint8_t> golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(b.BuildTemplate("Value"), golden);
}

TEST(DialogTemplate, PlacementAndSizing) {
  DialogTemplateBuilder b(EvenFont());
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "OK");
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "A much longer button");  // 80 units and the edge
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "X");
  const int check = b.AddControl(dlg::kCheckBox, 0, 0, "");
  const int combo = b.AddSizedControl(dlg::kComboDropList, dlg::kWideGap, 5, 5);
  const int list = b.AddSizedControl(dlg::kItemList, dlg::kAdjoin, 3, 4);
  b.AddControl(dlg::kSpin, dlg::kBeside, 0, "");
  const int label = b.AddControl(dlg::kStatic, 0, 0, "ab");
  EXPECT_EQ(b.Control(check + 1).width, 8);  // an empty check box: the box alone
  EXPECT_EQ(b.Control(check + 1).layout, (DialogRect{10, 10, 18, 20}));
  // The drop-down list takes one line in the layout and its five rows in the template.
  EXPECT_EQ(b.Control(combo + 1).layout, (DialogRect{10, 30, 30, 42}));
  EXPECT_EQ(b.Control(combo + 1).control, (DialogRect{10, 30, 30, 90}));
  EXPECT_EQ(b.Control(list + 1).control, (DialogRect{30, 30, 42, 62}));
  EXPECT_EQ(b.Control(list + 2).control, (DialogRect{44, 30, 56, 42}));
  EXPECT_EQ(b.Control(label + 1).layout.top, 44);
  b.LayoutButtonRow();
  // Three row buttons of the widest width: 20 + 3 * 88 + 20.
  // The row goes 10 below the lowest control (the list, at 62).
  EXPECT_EQ(b.Box(), (DialogRect{0, 0, 314, 96}));
  EXPECT_EQ(b.Control(1).control, (DialogRect{20, 72, 108, 86}));
  EXPECT_EQ(b.Control(3).control, (DialogRect{216, 72, 304, 86}));
}

// A control sized from its text gets whole units that, mapped back to pixels
// as the dialog maps them (to the nearest), hold the text: a static one
// pixel short wraps its last word onto a line it has no room for.
TEST(DialogTemplate, TextsGetTheUnitsTheirPixelsNeed) {
  // One pixel a character, a base unit of 7 pixels.
  const DialogFontMetrics font{[](const std::string& s) { return static_cast<int>(s.size()); }, 7};
  const struct {
    int kind;
    int pixels;
    int32_t units;
  } cases[] = {
      {dlg::kStatic, 87, 50},       // 49.7 units: 49 would map to 86 pixels
      {dlg::kStatic, 84, 48},       // exactly 48
      {dlg::kPushButton, 55, 40},   // 31.4 units and the edge
      {dlg::kCheckBox, 1, 9},       // the box and a unit
  };
  for (const auto& c : cases) {
    DialogTemplateBuilder b(font);
    b.AddControl(c.kind, 0, 0, std::string(static_cast<size_t>(c.pixels), 'x'));
    EXPECT_EQ(b.Control(1).width, c.units) << c.kind << " " << c.pixels;
  }
  for (int pixels = 1; pixels <= 255; ++pixels) {  // texts keep 255 characters
    DialogTemplateBuilder b(font);
    b.AddControl(dlg::kStatic, 0, 0, std::string(static_cast<size_t>(pixels), 'x'));
    const int32_t mapped = (b.Control(1).width * 7 + 2) / 4;
    ASSERT_GE(mapped, pixels);
  }
}

TEST(DialogTemplate, EqualizedWidthsMoveTheirFollowers) {
  DialogTemplateBuilder b(EvenFont());
  b.AddControl(dlg::kStatic, 0, 0, "a");
  b.AddControl(dlg::kEdit, dlg::kBeside, 2, "");
  b.AddControl(dlg::kStatic, dlg::kBeside, 0, "z");
  b.AddControl(dlg::kStatic, 0, 0, "longer");
  b.EqualizeWidths({1, 4, 0, 2});
  EXPECT_EQ(b.Control(1).width, 24);
  EXPECT_EQ(b.Control(2).control.left, 36);
  EXPECT_EQ(b.Control(3).control.left, 46);
  EXPECT_EQ(b.Control(2).width, 8);  // listed after the end marker: untouched
  const std::vector<int32_t> link = {3, 7, 9};
  const int n = b.AddControl(dlg::kStatic, 0, 0, "q", &link);
  ASSERT_NE(b.ControlLink(n + 1), nullptr);
  EXPECT_EQ(b.ControlLink(n + 1)[2], 9);
  EXPECT_EQ(b.ControlLink(1), nullptr);
}

TEST(DialogTemplate, OnlyButtonsAndNamedClasses) {
  DialogTemplateBuilder b(EvenFont());
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "OK");
  b.AddSizedControl(dlg::kTable, 0, 2, 1);
  b.LayoutButtonRow();
  EXPECT_EQ(b.Box().right, 80);
  const std::vector<uint8_t> t = b.BuildTemplate("");
  // The table's item names its class in UTF-16 after the 18 bytes of its fixed part.
  const std::string bytes(t.begin(), t.end());
  const std::string name = std::string("D\0i\0a\0l\0o\0g\0T\0a\0b\0l\0e\0\0\0", 24);
  EXPECT_NE(bytes.find(name), std::string::npos);
  EXPECT_EQ(t.size() % 2, 0u);
}

TEST(DialogFields, Numbers) {
  struct Case {
    const char* text;
    double min, max;
    int result;
    double value;
  } cases[] = {
      {" -12.5 ", kNoFieldBound, kNoFieldBound, 0, -12.5},
      {"12.5", kNoFieldBound, kNoFieldBound, 0, 12.5},
      {".", kNoFieldBound, kNoFieldBound, 0, 0.0},
      {"- 1", kNoFieldBound, kNoFieldBound, -1, 0},
      {"1.2.3", kNoFieldBound, kNoFieldBound, -1, 0},
      {"1e5", kNoFieldBound, kNoFieldBound, -1, 0},
      {"1,000", kNoFieldBound, kNoFieldBound, -1, 0},
      {"1 2", kNoFieldBound, kNoFieldBound, -1, 0},
      {"+-1", kNoFieldBound, kNoFieldBound, -1, 0},
      {"5", 10, kNoFieldBound, -2, 0},
      {"50", 0, 10, -3, 0},
      {"10", 0, 10, 0, 10},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(ParseRealFieldText(c.text, &v, c.min, c.max, true), c.result) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  double v = 7;
  EXPECT_EQ(ParseRealFieldText("", &v, kNoFieldBound, kNoFieldBound, false), 1);
  EXPECT_EQ(v, 0.0);
  EXPECT_STREQ(RealFieldMessage(-1, true), "Ill-Formatted Number");
  EXPECT_STREQ(RealFieldMessage(1, true), "Value must be provided");
  EXPECT_EQ(RealFieldMessage(1, false), nullptr);
  EXPECT_TRUE(ParseMissingValueText(" NA ", &v));
  EXPECT_TRUE(IsMissing(v));
  EXPECT_FALSE(ParseMissingValueText("1.", &v));
  EXPECT_FALSE(ParseMissingValueText("", &v));
}

TEST(DialogFields, Names) {
  struct Case {
    const char* text;
    int result;
    const char* name;
  } cases[] = {
      {"x1", 0, "X1"}, {"  gdp_$ ", 0, "GDP_$"}, {"1x", -22, ""}, {"$x", -22, ""},
      {"a b", -21, ""}, {"a#b", -1, ""}, {"   ", 1, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(ParseNameText(c.text, &out), c.result) << c.text;
    EXPECT_EQ(out, c.name) << c.text;
  }
  EXPECT_STREQ(NameFieldMessage(-22, true), "Start Name with Letter");
}

TEST(DialogFields, FixedWidthAndDirectText) {
  // A fixed-width field is cut to its length and padded with zeros; the
  // direct form stops at the terminator and leaves the rest alone.
  char fixed[9];
  std::memset(fixed, '#', sizeof fixed);
  StoreFieldText("ABCDEFGHIJ", fixed, 8, false);
  EXPECT_EQ(std::string(fixed, 9), std::string("ABCDEFGH\0", 9));
  std::memset(fixed, '#', sizeof fixed);
  StoreFieldText("AB", fixed, 8, false);
  EXPECT_EQ(std::string(fixed, 9), std::string("AB\0\0\0\0\0\0\0", 9));
  std::memset(fixed, '#', sizeof fixed);
  StoreFieldText("AB", fixed, 8, true);
  EXPECT_EQ(std::string(fixed, 4), std::string("AB\0#", 4));
  StoreFieldText("ABCDEFGHIJ", fixed, 8, true);
  EXPECT_STREQ(fixed, "ABCDEFGH");
  // From 256 on, every length is read directly: a long text is kept whole.
  const std::string long_text(300, 'x');
  std::vector<char> big(401, '#');
  StoreFieldText(long_text, big.data(), 400, false);
  EXPECT_EQ(std::string(big.data()), long_text);
  EXPECT_EQ(big[301], '#');
}

TEST(DialogFields, SpinStepOfAnIntegerField) {
  struct Case {
    const char* text;
    long delta, min, max, fallback;
    int result;
    const char* out;
  } cases[] = {
      {"5", 1, kNoStepBound, kNoStepBound, 0, 0, "6"},
      {" 5 ", -10, 1, kNoStepBound, 0, 0, "1"},       // clamped below
      {"99", 5, kNoStepBound, 100, 0, 0, "100"},      // clamped above
      {"", 1, 1, kNoStepBound, 1, 1, "2"},            // empty: from the default
      {"-40000", -1, kNoStepBound, kNoStepBound, 0, 0, "-40001"},
      {"2.7", 1, kNoStepBound, kNoStepBound, 0, 0, "3"},
      {"abc", 1, kNoStepBound, kNoStepBound, 0, -1, "unchanged"},
      {"1e3", 1, kNoStepBound, kNoStepBound, 0, -1, "unchanged"},
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    EXPECT_EQ(StepIntegerFieldText(c.text, c.delta, c.min, c.max, c.fallback, &out), c.result) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
  }
}

TEST(DialogFields, ComboLinesAndLineEnds) {
  EXPECT_EQ(ComboLines("a\nbb\nc"), (std::vector<std::string>{"a", "bb", "c"}));
  EXPECT_EQ(ComboLines("a\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(ComboLines(""), (std::vector<std::string>{""}));
  // Only the first 255 characters are split.
  const std::vector<std::string> cut = ComboLines(std::string(255, 'x') + "\nyz");
  EXPECT_EQ(cut.size(), 1u);
  EXPECT_EQ(WithCrLf("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(WithCrLf("no breaks"), "no breaks");
}
}  // namespace
