// The rows of the list of global variables and the "Selection" dialog's
// layout and result.
#include "app/model/globalslist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/selectdialog.h"
#include "core/base/hooks.h"
#include "framework/model/elist.h"
#include "tests/program_fixture.h"

namespace {

// Runs program statements to fill the global symbol table, then reads it through the rows object,
// which turns an item value of the list into the text of a column.
class GlobalsRowsTest : public ProgramRunTest {
 protected:
  GlobalsRowsTest() : ProgramRunTest("globalslist") {}
  // The rows as "name|kind|value", in list order, of the given names only.
  static std::vector<std::string> RowsOf(const GlobalsRows& rows, EList& list, const std::vector<std::string>& names) {
    // The output follows the list and not the order of the names asked for, so a comparison also
    // tests the sorting. Picking names out keeps the many built-in entries from the expected
    // values.
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      const std::string name = rows.CellText(list.GetItem(i), 0);
      for (const std::string& n : names)
        if (n == name) out.push_back(name + "|" + rows.CellText(list.GetItem(i), 1) + "|" + rows.CellText(list.GetItem(i), 2));
    }
    return out;
  }
};

TEST_F(GlobalsRowsTest, RowsShowKindAndValueSortedByName) {
  int status = 0;
  // One global of each sort that the value column treats differently: real, integer, array,
  // series, a very large number and a missing value.
  Run("COMPUTE ZR = 0.1\nCOMPUTE IN = -7\nDECLARE RECTANGULAR M(3,4)\nCALENDAR(Q) 1990 1\nALLOCATE 8\n"
      "SET AS = T\nCOMPUTE BIG = 1.5E300\nCOMPUTE NR = %NA\n",
      &status);
  ASSERT_EQ(status, 0);
  GlobalsRows rows;
  EList list;
  // The list is empty until Refill puts one item in it for each row.
  rows.Refill(list);
  ASSERT_EQ(list.GetCount(), rows.Count());
  // An array shows its dimensions instead of its elements, a series shows no value, and a missing
  // real shows NA.
  EXPECT_EQ(RowsOf(rows, list, {"ZR", "IN", "M", "AS", "BIG", "NR"}),
            (std::vector<std::string>{"AS|SERIES|", "BIG|REAL|1.5e+300", "IN|INTEGER|-7",
                                      "M|RECTANGULAR|3 x 4", "NR|REAL|NA", "ZR|REAL|0.1"}));
  // Every name of the table, built-in functions and reserved variables too, in name order.
  for (int32_t i = 1; i < list.GetCount(); ++i)
    EXPECT_LT(rows.CellText(list.GetItem(i - 1), 0), rows.CellText(list.GetItem(i), 0));
  // Built-in functions share the table with the user's variables, so they have rows too.
  EXPECT_NE(RowsOf(rows, list, {"SQRT"}), std::vector<std::string>{});
}

TEST_F(GlobalsRowsTest, DeletePassesOverReservedNames) {
  // A2 is not passed to Delete and shows that its neighbours go without it.
  Run("COMPUTE A1 = 1\nCOMPUTE A2 = 2\nCOMPUTE A3 = 3\n");
  GlobalsRows rows;
  EList list;
  rows.Refill(list);
  // Delete takes the item values from GetItem, not positions in the list.
  std::vector<intptr_t> entries;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const std::string name = rows.CellText(list.GetItem(i), 0);
    if (name == "A1" || name == "A3" || name == "SQRT" || name == "%NOBS") entries.push_back(list.GetItem(i));
  }
  // Checked first, since the counts of two deleted and two reserved rest on all four names being
  // found.
  ASSERT_EQ(entries.size(), 4u);
  // A reserved name is counted and passed over without stopping the deletion, so A1 and A3 go
  // while SQRT and %NOBS stay.
  const GlobalsRows::DeleteOutcome out = rows.Delete(entries);
  EXPECT_EQ(out.deleted, 2);
  EXPECT_EQ(out.reserved, 2);
  EXPECT_EQ(SymFind("A1", nullptr, GlobalSymbolTable()), nullptr);
  EXPECT_NE(SymFind("A2", nullptr, GlobalSymbolTable()), nullptr);
  EXPECT_NE(SymFind("SQRT", nullptr, GlobalSymbolTable()), nullptr);
  // A row whose name has gone shows no kind and no value until the refill.
  EXPECT_EQ(RowsOf(rows, list, {"A1"}), std::vector<std::string>{"A1||"});
  // Delete leaves the list as it was; the rows of A1 and A3 disappear with this call.
  rows.Refill(list);
  EXPECT_EQ(RowsOf(rows, list, {"A1", "A2", "A3"}), std::vector<std::string>{"A2|INTEGER|2"});
}

// A fixed 8 pixels for every character makes a text's width in columns equal to its length, so the
// expected widths can be counted by hand.
DialogFontMetrics EightPixelFont() {
  DialogFontMetrics m;
  m.text_pixels = [](const std::string& s) { return static_cast<int>(s.size()) * 8; };
  m.average_char_pixels = 8;
  return m;
}

TEST(SelectionDialog, ListIsAtMostTwentyRowsAndAsWideAsTheLongestLabel) {
  struct Case {
    size_t items;
    int rows;
  } cases[] = {{1, 1}, {20, 20}, {30, 20}};
  for (const Case& c : cases) {
    std::vector<std::string> labels(c.items, "ab");
    // The long label comes last, so with 30 items it lies below the 20 visible rows and must still
    // set the width.
    labels.back() = "longest label";
    SelectionDialogBuilder b(EightPixelFont(), "Pick", labels);
    b.Build();
    EXPECT_EQ(b.ListRows(), c.rows) << c.items;
    // The longest label has 13 characters, and the list adds 4 columns to it.
    EXPECT_EQ(b.ListColumns(), 13 + 4);
    const DialogControl& list = b.Builder().Control(SelectionDialogBuilder::kListControl);
    EXPECT_EQ(list.kind, dlg::kItemList);
    // The height follows the capped row count, so 30 items take the space of 20.
    EXPECT_EQ(list.height, c.rows * DialogTemplateBuilder::KindHeight(dlg::kItemList));
    // The prompt on its own line above the list.
    EXPECT_EQ(b.Builder().Control(3).text, "Pick");
    EXPECT_LT(b.Builder().Control(3).layout.bottom, list.layout.top);
  }
}

TEST(SelectionDialog, PickedItemsAreTheSelectedPositionsInListOrder) {
  EList list(30);
  // Starts with a stale pick, to show that the result is cleared even when nothing is selected.
  std::vector<int32_t> chosen{7};
  EXPECT_FALSE(PickedItems(list, &chosen));
  EXPECT_TRUE(chosen.empty());
  // Position 4 is selected before 1, yet the result rises by position. Positions count from 0.
  list.SetRange(4, 4, true);
  list.SetRange(1, 1, true);
  ASSERT_TRUE(PickedItems(list, &chosen));
  EXPECT_EQ(chosen, (std::vector<int32_t>{1, 4}));
}

// SELECT through the windowed program's hook: what the list showed, and
// what the picks store.
struct SelectCall {
  std::string prompt;
  std::vector<std::string> labels;
  bool multiple = false;
};
// The hook below captures nothing, so what it records and what it answers are kept in namespace
// variables: g_call is the last request, g_ok and g_picks the reply set by the test.
SelectCall g_call;
bool g_ok = true;
std::vector<int32_t> g_picks;

class SelectHookTest : public ProgramRunTest {
 protected:
  SelectHookTest() : ProgramRunTest("selecthook") {}
  void SetUp() override {
    ProgramRunTest::SetUp();
    // Installed after the base class is set up. The picks are stored even when the answer is a
    // Cancel, so a test can tell whether SELECT goes by the returned value.
    GuiHooks().select_items = [](const char* prompt, const std::vector<std::string>& labels, bool multiple,
                                 std::vector<int32_t>* chosen) {
      g_call = {prompt, labels, multiple};
      *chosen = g_picks;
      return g_ok && !g_picks.empty();
    };
  }
  void TearDown() override {
    // Takes the test's hook out again before the program goes down, so later tests do not reach
    // it.
    ResetHooksToHeadless();
    ProgramRunTest::TearDown();
  }
};

TEST_F(SelectHookTest, PicksStoreTheItemsValues) {
  // Run again for each case, which puts C back to 99; finding 99 afterwards means that SELECT
  // stored nothing.
  const std::string prologue =
      "DECLARE VECTOR[STRING] V(3)\nCOMPUTE V(1) = \"one\"\nCOMPUTE V(2) = \"two\"\nCOMPUTE V(3) = \"three\"\n"
      "DECLARE VECTOR[INTEGER] L(3)\nCOMPUTE L(1) = 40\nCOMPUTE L(2) = 50\nCOMPUTE L(3) = 60\nCOMPUTE C = 99\n";
  // The shown text is what DISPLAY prints for C and the status S. Picks count from 0 but a stored
  // position counts from 1, so pick 1 of the strings gives "2 1", while pick 2 of the integers
  // gives the value 60.
  struct Case {
    const char* statement;
    bool ok;
    std::vector<int32_t> picks;
    const char* shown;
  } cases[] = {
      {"SELECT(STR=V,PRO=\"Pick\",STA=S) C", true, {1}, "2 1"},
      // The integers' own values, not their positions.
      {"SELECT(LIS=L,STA=S) C", true, {2}, "60 1"},
      {"SELECT(STR=V,STA=S) C", false, {1}, "99 0"},
      // OK with nothing picked is a Cancel.
      {"SELECT(STR=V,STA=S) C", true, {}, "99 0"},
  };
  for (const Case& c : cases) {
    g_ok = c.ok;
    g_picks = c.picks;
    const std::string out = Run(prologue + c.statement + "\nDISPLAY C S\n");
    EXPECT_NE(out.find(c.shown), std::string::npos) << c.statement << "\n" << out;
    EXPECT_FALSE(g_call.multiple);
  }
  // The last case listed the strings of V, so the labels are their texts in element order.
  EXPECT_EQ(g_call.labels, (std::vector<std::string>{"one", "two", "three"}));

  g_ok = true;
  g_picks = {0, 2};
  // With a second variable SELECT allows several picks: W receives the positions 1 and 3, N their
  // count 2, and S the status 1.
  const std::string out = Run(prologue + "SELECT(STR=V,PRO=\"Several\",STA=S) W N\nDISPLAY W(1) W(2) N S\n");
  EXPECT_TRUE(g_call.multiple);
  EXPECT_EQ(g_call.prompt, "Several");
  EXPECT_NE(out.find("1 3 2 1"), std::string::npos) << out;
}

}  // namespace
