// A MENU block and QUERY through the interpreter's dialog hooks, as a window
// system answers them: the chosen CHOICE's body runs, %MENUSTATUS tells the
// choice, and a refused query answer is asked again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "core/base/hooks.h"
#include "tests/program_fixture.h"

namespace {
// Saves the global hook table before a test changes it and puts it back afterwards. The hook
// lambdas capture nothing, so they exchange titles, items and answers with the test through the
// static members.
class DialogHooksTest : public ProgramRunTest {
 protected:
  DialogHooksTest() : ProgramRunTest("dialoghooks") {}
  void SetUp() override {
    ProgramRunTest::SetUp();
    saved_ = GuiHooks();
    g_items.clear();
    g_title.clear();
  }
  void TearDown() override {
    GuiHooks() = saved_;
    ProgramRunTest::TearDown();
  }
  static inline std::string g_title;
  static inline std::vector<std::string> g_items;
  // SetUp leaves this and g_answers alone, so a test must set the one it uses before running a
  // program.
  static inline int32_t g_choice = 0;
  static inline std::vector<std::string> g_answers;

 private:
  InterpreterGuiHooks saved_{};
};

TEST_F(DialogHooksTest, MenuRunsTheChosenBody) {
  // Clearing the items here keeps the three runs apart; otherwise the second run would end with
  // six items instead of three.
  GuiHooks().begin_choice_menu = [](const char* title) { g_title = title, g_items.clear(); };
  GuiHooks().add_choice_item = [](const char* text) { g_items.push_back(text); };
  GuiHooks().run_choice_menu = [](int32_t) { return g_choice; };
  const std::string program =
      "DO I=1,1\nMENU \"Pick\"\n CHOICE \"one\"\n  DISPLAY \"body one\"\n CHOICE \"two\"\n  DISPLAY \"body two\"\n"
      " CHOICE \"three\"\n  DISPLAY \"body three\"\nEND MENU\nDISPLAY %MENUSTATUS\nEND DO\n";
  struct Row {
    int32_t choice;
    const char* body;
    const char* status;
  } rows[] = {{3, "body three", "3\n"}, {1, "body one", "1\n"}, {0, nullptr, "0\n"}};
  for (const Row& r : rows) {
    g_choice = r.choice;
    const std::string out = Run(program);
    EXPECT_EQ(g_title, "Pick");
    EXPECT_EQ(g_items, (std::vector<std::string>{"one", "two", "three"}));
    for (const char* body : {"body one", "body two", "body three"}) {
      const bool expected = r.body && std::string(r.body) == body;
      // The leading newline matches only a line that starts with the body's text; in the program's
      // own text a quote comes before it.
      EXPECT_EQ(out.find(std::string("\n") + body) != std::string::npos, expected) << r.choice << " " << body;
    }
    // Searching from the last END DO keeps a digit in earlier output from passing for the status.
    EXPECT_NE(out.find(r.status, out.rfind("END DO")), std::string::npos) << out;
  }
}

TEST_F(DialogHooksTest, RefusedQueryAnswerIsAskedAgain) {
  GuiHooks().query_user = [](const char* prompt, std::string* answer, bool, QueryCheck check, void* context) {
    EXPECT_STREQ(prompt, "Value?");
    // Each answer is stored before it is checked, so on true the accepted one is already in place;
    // running out of answers returns false, as a cancel does.
    for (const std::string& a : g_answers) {
      *answer = a;
      if (check(a, context)) return true;
    }
    return false;
  };
  // X is real: "abc" is refused, then "4.5" is accepted, giving X = 4.5 and S = 1.
  g_answers = {"abc", "4.5"};
  std::string out = Run("COMPUTE X = 1.0\nQUERY(PROMPT=\"Value?\",STATUS=S) X\nDISPLAY X S\n");
  EXPECT_NE(out.find("4.50000"), std::string::npos) << out;
  EXPECT_DOUBLE_EQ(*Variable<double>("X"), 4.5);
  EXPECT_EQ(*Variable<int32_t>("S"), 1);
  // Cancelled after a refusal: the value stays as it was.
  g_answers = {"abc"};
  Run("COMPUTE X = 1.0\nQUERY(PROMPT=\"Value?\",STATUS=S) X\n");
  EXPECT_DOUBLE_EQ(*Variable<double>("X"), 1.0);
  EXPECT_EQ(*Variable<int32_t>("S"), 0);
}
}  // namespace
