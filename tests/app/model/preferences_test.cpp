/*
 * Checks the preferences dialog's logic on a fake dialog that keeps texts, check marks and the
 * last refusal in memory. A dialog case fills the fake from a Settings, overwrites some texts as a
 * user would, then calls ValidateFields or AcceptFields and compares what came out. The registry
 * is played by a vector of setting lines.
 */
#include "app/model/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/framework/model/fake_dialog.h"

using namespace prefdlg;

namespace {
// The dialog as OnInit leaves it over the default settings.
FakeDialog Filled(const Settings& s) {
  FakeDialog d;
  FillFields(s, d);
  return d;
}
}  // namespace

TEST(Preferences, FieldsShowTheSettingsAndPagesSplitTheControls) {
  Settings s;
  s.edit_face = "Courier New";
  s.edit_size = 10;
  s.proc = "/procs";
  FakeDialog d = Filled(s);
  EXPECT_EQ(d.text[kIndent], "3");
  EXPECT_EQ(d.text[kCommentWidth], "80");
  EXPECT_EQ(d.text[kBatch], "OUT");
  EXPECT_EQ(d.text[kProc], "/procs");
  EXPECT_EQ(d.text[kFontText], "Courier New,10");
  EXPECT_TRUE(d.Checked(kNewWindow));
  EXPECT_TRUE(d.Checked(kBufferOut));
  EXPECT_FALSE(d.Checked(kSeries));
  const std::vector<FolderPage> pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].label, "Directories");
  EXPECT_EQ(pages[1].first, 15);
  EXPECT_EQ(pages[1].last, 31);
  EXPECT_EQ(pages[2].last, kOneGraph);
}

TEST(Preferences, OkChecksIndentingAndCommentLength) {
  struct Case {
    const char* indent;
    const char* comment;
    int refused;  // 0: accepted
    const char* alert;
  };
  // The accepted ranges meet here: indent from 1, comment width from 20 to 200. An empty width is
  // missing, but a single blank counts as a number below 20. 2e2 would be 200, which is allowed,
  // so it is the notation that is refused.
  const Case cases[] = {
      {"3", "200", 0, ""},
      {"3", " 120 ", 0, ""},
      {"1", "20", 0, ""},
      {"0", "80", kIndent, "Value is too Small"},
      {"3", "19", kCommentWidth, "Value is too Small"},
      {"3", "201", kCommentWidth, "Value is too Large"},
      {"3", "2e2", kCommentWidth, "Ill-Formatted Number"},
      {"3", "", kCommentWidth, "Value must be provided"},
      {"3", " ", kCommentWidth, "Value is too Small"},
      {"x", "80", kIndent, "Ill-Formatted Number"},
      {"99999", "80", kIndent, "Value is too Large"},  // would not fit the setting
  };
  for (const Case& c : cases) {
    FakeDialog d = Filled(Settings{});
    d.text[kIndent] = c.indent;
    d.text[kCommentWidth] = c.comment;
    EXPECT_EQ(ValidateFields(d), c.refused == 0) << c.indent << " / " << c.comment;
    EXPECT_EQ(d.refused, c.refused) << c.indent << " / " << c.comment;
    EXPECT_EQ(d.alert, c.alert) << c.indent << " / " << c.comment;
  }
}

TEST(Preferences, BatchExtensionTexts) {
  struct Case {
    const char* field;
    const char* stored;
  };
  // The text is cut to four characters before a leading dot is dropped: .abcde becomes .abc and
  // then abc, while abcde keeps abcd. Blank texts and those with a path separator fall back to the
  // second argument.
  const Case cases[] = {
      {".lst", "lst"}, {"lst", "lst"}, {"abcde", "abcd"}, {".abcde", "abc"}, {"  txt ", "txt"},
      {"   ", "OUT"},  {"", "OUT"},     {".", "OUT"},      {"a/b", "OUT"},    {"..\\x", "OUT"},
  };
  for (const Case& c : cases) EXPECT_EQ(BatchExtension(c.field, "OUT"), c.stored) << '"' << c.field << '"';
}

TEST(Preferences, AcceptTakesTheFieldsWhole) {
  Settings s;
  FakeDialog d = Filled(s);
  // 6 characters plus 294 make 300, so a folder cut to a shorter length would show up.
  const std::string long_folder = "/data/" + std::string(294, 'd');
  d.text[kPath] = long_folder;
  d.text[kSearch] = "/search";
  // Passes validation with its fraction, which is then dropped: 4.9 is stored as 4, not rounded to
  // 5.
  d.text[kIndent] = "4.9";
  d.text[kCommentWidth] = " 120 ";
  d.text[kBatch] = ".lst";
  Checks checks = ChecksOf(s);
  checks.one_graph = true;
  checks.new_window = false;
  ASSERT_TRUE(ValidateFields(d));
  AcceptFields(d, checks, &s);
  EXPECT_EQ(s.path, long_folder);
  EXPECT_EQ(s.path.size(), 300u);
  EXPECT_EQ(s.search, "/search");
  EXPECT_EQ(s.indent, 4);
  EXPECT_EQ(s.comment_width, 120);
  EXPECT_EQ(s.batch, "lst");
  EXPECT_EQ(s.one_graph, 1);
  EXPECT_EQ(s.new_window, 0);
}

// A default folder typed relative is kept whole, as a folder the program
// opened from sets it: the current folder moves with each program opened.
TEST(Preferences, DefaultFolderIsKeptWhole) {
  const std::string here = std::filesystem::current_path().string();
  Settings s;
  for (const auto& [typed, kept] : {std::pair<std::string, std::string>{"data/", here + "/data/"},
                                    {"./a/../b", here + "/b"},
                                    {"/x/y/", "/x/y/"},
                                    {"", ""}}) {
    // s carries over between rows, so the last row starts with /x/y/ and shows that an empty text
    // clears the folder instead of turning into the current one.
    FakeDialog d = Filled(s);
    d.text[kPath] = typed;
    AcceptFields(d, ChecksOf(s), &s);
    EXPECT_EQ(s.path, kept) << typed;
  }
}

TEST(Preferences, NoToMakePermanentKeepsTheRegistry) {
  Settings s;
  std::vector<std::string> registry = SettingLines(s);
  const std::vector<std::string> before = registry;
  FakeDialog d = Filled(s);
  d.text[kBatch] = "lst";
  AcceptFields(d, ChecksOf(s), &s);
  std::vector<std::string> asked;
  // Captures s by reference, so the lines hold the settings as they are when save runs, not as
  // they were here.
  auto save = [&] { registry = SettingLines(s); };
  OfferPermanent(
      [&](const char* q) {
        asked.push_back(q);
        return false;
      },
      save);
  EXPECT_EQ(asked, std::vector<std::string>{"Make Permanent?"});
  EXPECT_EQ(registry, before);
  EXPECT_EQ(s.batch, "lst");  // the run keeps the new value
  OfferPermanent([](const char*) { return true; }, save);
  // Starts from the default OUT, so lst can only have come from the saved lines.
  Settings reread;
  ReadSettingLines(registry, &reread);
  EXPECT_EQ(reread.batch, "lst");
}
