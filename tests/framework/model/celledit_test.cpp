// Cell editing over a fake edit box: loading, Enter that commits and then
// moves, numeric owners refusing bad text (the focus stays), Escape, the
// in-place box following the view, and the numeric cell rule.
#include "framework/model/celledit.h"

#include <gtest/gtest.h>

#include <map>

#include "core/base/missing.h"
#include "tests/framework/model/grid_fakes.h"
#include "tests/framework/model/number_cells.h"
#include "tests/hook_recorder.h"

namespace {

class EditableWidths : public WidthsTable, public TableCellEdit {};

// A numeric table of 30 x 3 over a fake box; cell (0, 2) looks read-only.
class NumberTable : public NumberCells<EditableWidths> {
 public:
  explicit NumberTable(bool in_place) {
    SetInPlace(in_place);
    AttachTable();
    SetEnterDirection(kEnterDown);
  }
  int NumberKind(int32_t row, int32_t column) override {
    return row == 0 && column == 2 ? cellkind::kReadOnlyLook : cellkind::kNormal;
  }

  // The box.
  bool BoxExists() override { return exists; }
  void BoxCreate(const PixelBox&, const PixelBox*) override { exists = true, ++creates; }
  void BoxDestroy() override { exists = false; }
  void BoxSetText(const std::string& t) override { box = t; }
  std::string BoxText() override { return box; }
  bool BoxModified() override { return modified; }
  void BoxSetModified(bool on) override { modified = on; }
  void BoxShow(bool show) override { shown = show; }
  void BoxMove(const PixelBox& b) override { at = b; }
  void BoxTypeChar(int ch) override { Type(std::string(1, static_cast<char>(ch))); }
  void Type(const std::string& t) {
    box = t;
    modified = true;
  }

  std::string box;
  bool exists = false, modified = false, shown = false;
  int creates = 0;
  PixelBox at;
};

void Lay(TableGrid& t) { t.SetTableRect(0, 0, 300, 10 + 5 * 10); }

TEST(CellEdit, EnterCommitsAndReloadsThenMoves) {
  NumberTable t(false);
  Lay(t);
  EXPECT_EQ(t.creates, 1);  // made at the layout
  t.DrawEditBar();          // the first paint opens (0, 0)
  EXPECT_EQ(t.box, "0");
  EXPECT_TRUE(t.Placed());
  t.Type("12.5");
  EXPECT_EQ(t.BoxKeyDown(navkey::kReturn), TableCellEdit::kBoxConsumed);
  EXPECT_EQ(t.stored.at({0, 0}), 12.5);
  EXPECT_EQ(t.box, "12.5");  // reloaded from the store
  EXPECT_FALSE(t.modified);
  EXPECT_EQ(t.FocusRow(), 0);
  // The second Enter goes to the table, which moves down and opens the next cell.
  EXPECT_EQ(t.BoxKeyDown(navkey::kReturn), TableCellEdit::kBoxToTable);
  EXPECT_TRUE(t.NavigationKey(navkey::kReturn));
  EXPECT_EQ(t.FocusRow(), 1);
  EXPECT_EQ(t.box, "10");
  // Keys that always leave, and those that leave until the user clicks in.
  EXPECT_EQ(t.BoxKeyDown(navkey::kDown), TableCellEdit::kBoxToTable);
  EXPECT_EQ(t.BoxKeyDown(navkey::kLeft), TableCellEdit::kBoxToTable);
  t.BoxClicked();
  EXPECT_EQ(t.BoxKeyDown(navkey::kLeft), TableCellEdit::kBoxEdits);
  EXPECT_EQ(t.BoxKeyDown(navkey::kPageDown), TableCellEdit::kBoxToTable);
  // A read-only-looking cell loads nothing: the bar keeps the previous text.
  t.MoveFocusTo(0, 2, false);
  EXPECT_EQ(t.box, "10");
  EXPECT_EQ(t.EditRow(), 1);
}

TEST(CellEdit, NumericOwnersRefuseBadText) {
  struct Case {
    const char* text;
    bool accepted;
    double value;  // 0 with missing true for NA
    bool missing;
  };
  const Case cases[] = {
      {"-0.5", true, -0.5, false}, {"NA", true, 0, true},    {"na", true, 0, true},     {".", true, 0, true},
      {" 7 ", true, 7, false},     {"", false, 0, false},    {"ten", false, 0, false},  {"1e5", false, 0, false},
      {"none", false, 0, false},   {"1 2", false, 0, false}, {"--1", false, 0, false},
  };
  for (const Case& c : cases) {
    NumberTable t(false);
    Lay(t);
    t.DrawEditBar();
    HookRecorder hooks;
    t.Type(c.text);
    t.NavigationKey(navkey::kDown);
    if (c.accepted) {
      EXPECT_TRUE(hooks.events.empty()) << c.text;
      EXPECT_EQ(t.FocusRow(), 1) << c.text;
      const double v = t.stored.at({0, 0});
      if (c.missing)
        EXPECT_TRUE(IsMissing(v)) << c.text;
      else
        EXPECT_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(hooks.events, std::vector<std::string>{"alert Bad number"}) << c.text;
      EXPECT_EQ(t.FocusRow(), 0) << c.text;  // the move was vetoed
      EXPECT_EQ(t.box, c.text);
      EXPECT_TRUE(t.BoxHasFocus());
      EXPECT_TRUE(t.stored.empty());
      // Escape restores the stored text.
      EXPECT_TRUE(t.NavigationKey(navkey::kEscape));
      EXPECT_EQ(t.box, "0");
      EXPECT_FALSE(t.modified);
      EXPECT_TRUE(t.NavigationKey(navkey::kDown));
      EXPECT_EQ(t.FocusRow(), 1);
    }
  }
}

TEST(CellEdit, InPlaceBoxFollowsTheView) {
  NumberTable t(true);
  Lay(t);
  t.StartEditing();
  EXPECT_TRUE(t.shown);
  EXPECT_EQ(t.at.top, 10);
  EXPECT_EQ(t.at.left, 4);  // narrowed by half the margin
  // A character typed at the table replaces the text and focuses the box.
  EXPECT_TRUE(t.TableKey(false, 0, '5'));
  EXPECT_EQ(t.box, "5");
  EXPECT_TRUE(t.BoxHasFocus());
  EXPECT_EQ(t.BoxKeyDown(navkey::kEscape), TableCellEdit::kBoxConsumed);
  EXPECT_EQ(t.box, "0");
  // Scrolled away the box hides; scrolled back it shows at the cell again.
  t.OnScrollCode(false, scrollcode::kPageDown, 0);
  t.RepaintAll();
  EXPECT_FALSE(t.shown);
  EXPECT_FALSE(t.Placed());
  t.OnScrollCode(false, scrollcode::kTop, 0);
  t.RepaintAll();
  EXPECT_TRUE(t.shown);
  EXPECT_EQ(t.at.top, 10);
  // The focus mark surrounds the box.
  PixelBox box{10, 10, 20, 20};
  t.AdjustFocusRect(&box);
  EXPECT_EQ(box, (PixelBox{9, 9, 23, 21}));
  // Options: read-only takes the box away.
  t.SetEditOptions(0x1);
  EXPECT_TRUE(t.EditReadOnly());
  EXPECT_FALSE(t.InPlace());
  t.SetEditOptions(0x2 | 0x4);
  EXPECT_TRUE(t.InPlace() && t.HasDoneButton() && !t.EditReadOnly());
}

TEST(CellEdit, OwnerWithoutAcceptTextStoresNothing) {
  struct Silent : NumberTable {
    Silent() : NumberTable(false) {}
    bool AcceptText(const std::string& text) override { return TableCellEdit::AcceptText(text); }
  } t;
  Lay(t);
  t.DrawEditBar();
  HookRecorder hooks;
  t.Type("3");
  EXPECT_FALSE(t.CommitModifiedCell());
  EXPECT_TRUE(hooks.events.empty());  // refused silently
  EXPECT_TRUE(t.RevertIfModified());
  EXPECT_TRUE(t.CommitModifiedCell());
  EXPECT_TRUE(t.stored.empty());
}

}  // namespace
