#include <gtest/gtest.h>

#include <vector>

#include "framework/model/toolbuttons.h"

namespace {
constexpr EToolButton kEnd{0, 0, -1, 0, 0, 0, 0, 0, 0};
EToolButton Button(uint16_t bitmap, int32_t command) { return {bitmap, 0, command, 0, 0, 0, 0, 0, 0}; }

// Open, Save, gap, gap, Print, Select All: the layout of a 30 x 24 bar.
std::vector<EToolButton> LaidOut() {
  std::vector<EToolButton> t = {Button(111, 1), Button(121, 2), Button(0, 0), Button(0, 0), Button(131, 3),
                                Button(151, 4), kEnd};
  LayoutToolButtons(t.data(), 6, 30, 24);
  return t;
}

TEST(ToolButtons, LayoutPlacesButtonsAndSeparators) {
  const std::vector<EToolButton> t = LaidOut();
  // Two separators in a row take two thirds of a button.
  const int lefts[] = {1, 31, 61, 71, 81, 111};
  const int rights[] = {31, 61, 71, 81, 111, 141};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(t[i].left, lefts[i]) << i;
    EXPECT_EQ(t[i].right, rights[i]) << i;
    EXPECT_EQ(t[i].top, 2);
    EXPECT_EQ(t[i].bottom, 24);
    EXPECT_EQ(t[i].drawn, 0);
    EXPECT_EQ(t[i].flags, t[i].command > 0 ? toolbutton::kEnabled : 0) << i;
  }
  // The small screen's buttons: 28 wide, separators 9.
  std::vector<EToolButton> s = {Button(111, 1), Button(0, 0), Button(121, 2), kEnd};
  LayoutToolButtons(s.data(), 3, 28, 22);
  EXPECT_EQ(s[2].left, 38);
  EXPECT_EQ(s[2].bottom, 22);
}

TEST(ToolButtons, ListFlagsMarkChangedButtonsNotDrawn) {
  std::vector<EToolButton> t = LaidOut();
  EToolButtonList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.FindCommand(1), 0);
  list.SetEnabled(1, false);  // no table: nothing happens
  list.SetButtons(t.data());
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.FindCommand(3), 5);
  EXPECT_EQ(list.FindCommand(9), 0);
  EXPECT_EQ(list.FindCommand(0), 0);  // separators are not commands
  EXPECT_EQ(list.CommandAt(6), 4);
  for (EToolButton& b : t) b.drawn = 1;

  list.SetEnabled(2, true);  // already enabled: stays drawn
  EXPECT_EQ(t[1].drawn, 1);
  list.SetEnabled(2, false);
  EXPECT_FALSE(list.IsEnabled(2));
  EXPECT_EQ(t[1].drawn, 0);
  list.SetPressed(4, true);
  EXPECT_TRUE(list.IsPressed(6));
  EXPECT_TRUE(list.IsEnabled(6));
  EXPECT_EQ(t[5].drawn, 0);
  // Id 0 and unknown ids change nothing.
  list.SetEnabled(0, true);
  list.SetPressed(77, true);
  EXPECT_EQ(t[2].flags, 0);
  EXPECT_EQ(t[2].drawn, 1);
  EXPECT_EQ(t[0].drawn, 1);
}

TEST(ToolButtons, TerminatorFirstIsAnEmptyBar) {
  EToolButton t[] = {kEnd};
  EToolButtonList list;
  list.SetButtons(t);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(HitTestToolButtons(t, 0, 5, 5, 100, 26), 0);
}

TEST(ToolButtons, HitTestFindsEnabledButtonsOnly) {
  std::vector<EToolButton> t = LaidOut();
  t[4].flags = 0;  // Print disabled
  struct Case {
    int x, y, want;
  } cases[] = {
      {1, 2, 1},     {30, 23, 1},  {31, 10, 2},  // edges belong to the button they start
      {0, 10, 0},    {65, 10, 0},               // left margin, separator
      {90, 10, 0},                              // disabled button
      {115, 10, 6},  {10, 1, 0},   {10, 24, 0},  // above and below the buttons
      {200, 10, 0},                             // the bar right of the buttons
      {-1, 10, -1},  {10, -1, -1}, {300, 10, -1}, {10, 26, -1},  // outside the client area
  };
  for (const Case& c : cases) EXPECT_EQ(HitTestToolButtons(t.data(), 6, c.x, c.y, 300, 26), c.want) << c.x << "," << c.y;
}

TEST(ToolPress, ReleaseOverThePressedButtonSendsIt) {
  ToolPress p;
  // Press, move off, release off: nothing goes out.
  EXPECT_EQ(p.Down(2), ToolPress::kDrawDown);
  EXPECT_EQ(p.Move(2), ToolPress::kNothing);
  EXPECT_EQ(p.Move(0), ToolPress::kDrawUp);
  EXPECT_EQ(p.Move(3), ToolPress::kNothing);  // over another button: still up
  EXPECT_EQ(p.Up(3), ToolPress::kNothing);
  EXPECT_EQ(p.Released(), 0);
  EXPECT_FALSE(p.ShownDown());

  // Press, move off, move back, release: it goes out.
  EXPECT_EQ(p.Down(2), ToolPress::kDrawDown);
  EXPECT_EQ(p.Move(-1), ToolPress::kDrawUp);
  EXPECT_EQ(p.Move(2), ToolPress::kDrawDown);
  EXPECT_EQ(p.Up(2), ToolPress::kDrawUp);
  EXPECT_EQ(p.Released(), 2);
  EXPECT_TRUE(p.ShownDown());
  EXPECT_EQ(p.Pressed(), 0);
  // Moves after the release draw nothing.
  EXPECT_EQ(p.Move(2), ToolPress::kNothing);

  // A release that arrives off the button without a move before it.
  p.Down(1);
  EXPECT_EQ(p.Up(0), ToolPress::kDrawUp);
  EXPECT_EQ(p.Released(), 0);
}

TEST(ToolPress, PressOffEnabledButtonsDoesNothing) {
  ToolPress p;
  // A disabled button hit-tests as 0: the press and release are ignored.
  EXPECT_EQ(p.Down(0), ToolPress::kNothing);
  EXPECT_EQ(p.Move(1), ToolPress::kNothing);
  EXPECT_EQ(p.Up(1), ToolPress::kNothing);
  EXPECT_EQ(p.Released(), 0);
  EXPECT_EQ(p.Down(-1), ToolPress::kNothing);
  EXPECT_EQ(p.Up(-1), ToolPress::kNothing);
}

using T = TooltipTracker;

struct TipStep {
  uint32_t time;
  int hit;
  T::Action want;
  int tip;
};

void RunSteps(const std::vector<TipStep>& steps) {
  TooltipTracker tracker;
  for (size_t i = 0; i < steps.size(); ++i) {
    const TipStep& s = steps[i];
    EXPECT_EQ(tracker.Step(s.time, s.hit), s.want) << "step " << i;
    EXPECT_EQ(tracker.TipButton(), s.tip) << "step " << i;
  }
}

TEST(Tooltip, ShowsAfterASecondsRestAndMovesAtOnce) {
  RunSteps({
      {100, 0, T::kNone, 0},         // on the bar, not on a button
      {200, 1, T::kStartTimer, 1},   // tracking starts on a button
      {700, 1, T::kNone, 1},
      {1200, 1, T::kNone, 1},        // exactly a second: not yet
      {1201, 1, T::kShow, 1},
      {1300, 1, T::kNone, 1},        // stays shown, not shown again
      {1310, 2, T::kShow, 2},        // the next button: at once
      {1400, 0, T::kHide, 0},        // between buttons the tip hides
      {1500, 3, T::kShow, 3},        // and comes back at once on a button
      {1600, 0, T::kHide, 0},
      {2600, 0, T::kNone, 0},
      {2601, 0, T::kEnd, 0},         // a second's rest between buttons ends it
      {2700, 2, T::kStartTimer, 2},  // a new rest is needed afterwards
      {3000, 2, T::kNone, 2},
  });
}

TEST(Tooltip, MovingBeforeTheRestRestartsIt) {
  RunSteps({
      {0, 1, T::kStartTimer, 1},
      {900, 2, T::kNone, 2},   // the other button: the rest starts again
      {1500, 2, T::kNone, 2},
      {1901, 2, T::kShow, 2},
  });
  RunSteps({
      {0, 1, T::kStartTimer, 1},
      {600, 0, T::kNone, 0},   // off the buttons before the tip showed
      {900, 1, T::kNone, 1},
      {1800, 1, T::kNone, 1},  // the rest counts from the return
      {1901, 1, T::kShow, 1},
  });
  RunSteps({
      {0, 1, T::kStartTimer, 1},
      {500, 0, T::kNone, 0},
      {1501, 0, T::kEnd, 0},   // resting between buttons ends the tracking
  });
}

TEST(Tooltip, LeavingTheBarEndsTracking) {
  RunSteps({
      {0, -1, T::kNone, 0},  // outside before anything started
      {10, 1, T::kStartTimer, 1},
      {20, -1, T::kEnd, 0},
      {30, 1, T::kStartTimer, 1},
      {1100, 1, T::kShow, 1},
      {1110, -1, T::kEnd, 0},
  });
  // The clock wraps around without a spurious show.
  TooltipTracker t;
  EXPECT_EQ(t.Step(0xFFFFFF00u, 1), T::kStartTimer);
  EXPECT_EQ(t.Step(0x00000010u, 1), T::kNone);
  EXPECT_EQ(t.Step(0x00000400u, 1), T::kShow);
  // A time a little before the last change is no rest.
  TooltipTracker u;
  EXPECT_EQ(u.Step(5000, 1), T::kStartTimer);
  EXPECT_EQ(u.Step(4990, 1), T::kNone);
  EXPECT_EQ(u.Step(6001, 1), T::kShow);
}

TEST(KeyState, CharactersAndMouseFlags) {
  EXPECT_TRUE(IsPrintableChar(32, false));
  EXPECT_TRUE(IsPrintableChar(159, false));
  EXPECT_FALSE(IsPrintableChar(31, false));
  EXPECT_FALSE(IsPrintableChar(160, false));
  EXPECT_FALSE(IsPrintableChar(65, true));  // a key-down is no character
  EXPECT_TRUE(IsTypeAheadKey(65, false));
  EXPECT_TRUE(IsTypeAheadKey(8, true));     // Backspace key-down
  EXPECT_FALSE(IsTypeAheadKey(8, false));
  EXPECT_FALSE(IsTypeAheadKey(46, true));
  EXPECT_TRUE(ControlUpInMouseFlags(0x0001));
  EXPECT_FALSE(ControlUpInMouseFlags(0x0009));
  EXPECT_TRUE(ShiftInMouseFlags(0x0005));
  EXPECT_FALSE(ShiftInMouseFlags(0x0008));
}
}  // namespace
