// The date dialog of an import proposes what the file says: R's
// write.csv(longley) (years as row names) annual from 1947, a table without
// dates Undated, whatever the dialog chose before. The files are R's own
// (tests/gui/data/make_r_exports.R writes them).
#include <gtest/gtest.h>

#include <string>

#include "app/model/datafileimport.h"
#include "app/model/datedialog.h"
#include "dataio/editing/datasession.h"
#include "dataio/engine/importfile.h"
#include "dataio/engine/importpreview.h"
#include "dataio/register.h"
#include "tests/dataio/engine/engine_fixture.h"
#include "tests/dataio/native/native_fixture.h"
#include "tests/framework/model/fake_dialog.h"

namespace {
using namespace datedlg;

const std::string kRData = std::string(MOLV_SOURCE_DIR) + "/tests/gui/data/";

// The dialog as it opened, then OK pressed on what it proposed.
FakeDialog g_opened;
std::string g_title;
int g_runs = 0;
bool AcceptProposal(const std::string& name, CalendarScheme* calendar, bool start_from_given) {
  ++g_runs;
  g_title = name;
  g_opened = FakeDialog{};
  DateDialogModel m(name, *calendar, start_from_given);
  m.OnInit(g_opened);
  FakeDialog ok = g_opened;
  if (!m.Validate(ok)) return false;
  m.OnAccept(calendar);
  return true;
}

class ImportDatesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterTableImportFormats();
    ResetRememberedDateCalendar();
    old_runner_ = SetDateDialogRunner(AcceptProposal);
    g_runs = 0;
  }
  void TearDown() override {
    SetDateDialogRunner(old_runner_);
    ResetRememberedDateCalendar();
    EngineTest::TearDown();
  }
  // Data (Other Formats) reading a comma-delimited file, as the wizard asks.
  int Preview(const std::string& file, ImportPreview* out) {
    ImportPreviewHooks hooks;
    // "Import Format" taken as the reader found the table (OK).
    hooks.organisation = [](const PreviewLayout& found, PreviewLayout* chosen) {
      *chosen = found;
      return true;
    };
    hooks.dates = RunImportDateDialog;
    hooks.name = [](const std::string&, int32_t) { return true; };
    return ImportPreviewRead(kImportCommaText, kRData + file, hooks, out);
  }
  // A choice made in the dialog before: quarterly from 1990:2.
  static void ChooseQuarterlyFirst() {
    FakeDialog d;
    DateDialogModel m("Workspace", CalendarScheme{}, false);
    m.OnInit(d);
    m.OnCommand(d, kMonthly + 1);
    d.text[kYear] = "1990";
    d.text[kPeriod] = "2";
    ASSERT_TRUE(m.Validate(d));
    CalendarScheme chosen;
    m.OnAccept(&chosen);
    ASSERT_EQ(RememberedDateCalendar().param, 4);
  }
  // The dialog proposed Undated (standard "Other") with no date field.
  static void ExpectUndatedProposed() {
    EXPECT_EQ(g_opened.CheckedOf(kMonthly, kOther), kOther);
    EXPECT_EQ(g_opened.CheckedOf(kUndated, kYearsPerPeriod), kUndated);
    for (int field : {kYear, kPeriod, kDay}) EXPECT_FALSE(g_opened.Shown(field)) << field;
  }

 private:
  DateDialogRunner old_runner_ = nullptr;
};

TEST_F(ImportDatesTest, OtherFormatsProposesTheFilesOwnCalendar) {
  ImportPreview p;
  // A quarterly choice before changes nothing for either file.
  ChooseQuarterlyFirst();
  ASSERT_EQ(Preview("longley.csv", &p), kPreviewRead);
  EXPECT_EQ(g_title, "Data File");
  EXPECT_FALSE(p.dates);  // the years are row labels, not dates
  EXPECT_EQ(g_opened.CheckedOf(kMonthly, kOther), kMonthly + stdfreq::kAnnual);
  EXPECT_EQ(g_opened.text[kYear], "1947");
  EXPECT_FALSE(g_opened.Shown(kPeriod));
  EXPECT_EQ(p.calendar.kind, kFreqPerYear);
  EXPECT_EQ(p.calendar.param, 1);
  EXPECT_EQ(p.calendar.start_year, 1947);
  EXPECT_EQ(p.last_entry, 16);
  EXPECT_EQ(FormatDateLabel(p.last_entry, p.calendar, true), "1962:01");

  ChooseQuarterlyFirst();
  ASSERT_EQ(Preview("cps1985_head.csv", &p), kPreviewRead);
  EXPECT_FALSE(p.dates);
  ExpectUndatedProposed();
  EXPECT_TRUE(IsUndatedKind(p.calendar.kind));
  EXPECT_EQ(p.last_entry, 12);
}

// The data-file window's Import (both programs) asks for the calendar of a
// table without dates: Undated for rows of people, annual from the first
// year for rows labelled by years.
TEST_F(ImportDatesTest, DataFileImportProposesTheFilesCalendar) {
  RegisterSeriesFileReaders();
  const std::string path = ::testing::TempDir() + "importdates.mol";
  std::remove(path.c_str());
  {
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    DataFileHandle h;
    CreateDataFile(f, &h, 4);
    ASSERT_TRUE(FlushDataFile(&h));
    std::fclose(f);
  }
  DataFileSession s;
  s.Open(path);
  ImportDialogs dialogs;
  // As the window's Import binds it.
  dialogs.dates = [](CalendarScheme* c) { return RunImportDateDialog(c, IsDatedScheme(*c)); };
  ChooseQuarterlyFirst();
  ASSERT_GT(ImportIntoDataFile(s, kRData + "cps1985_head.csv", SeriesImportFormat(103), dialogs), 0);
  EXPECT_EQ(g_runs, 1);
  ExpectUndatedProposed();
  const std::vector<DataFileSeriesInfo> e = s.Entries();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0].name, "WAGE");
  EXPECT_TRUE(IsUndatedKind(e[0].calendar.kind));

  // Years as row names: the dialog proposes annual from the first.
  g_runs = 0;
  ChooseQuarterlyFirst();
  ASSERT_GT(ImportIntoDataFile(s, kRData + "longley.csv", SeriesImportFormat(103), dialogs), 0);
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(g_opened.CheckedOf(kMonthly, kOther), kMonthly + stdfreq::kAnnual);
  EXPECT_EQ(g_opened.text[kYear], "1947");
  bool gnp = false;
  for (const DataFileSeriesInfo& entry : s.Entries()) {
    if (entry.name != "GNP") continue;
    gnp = true;
    EXPECT_EQ(FormatDateLabel(entry.offset + 1, entry.calendar, true), "1947:01");
    const std::vector<double> v = s.ReadSeries(entry.record);
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(v[0], 234.289);
    EXPECT_EQ(v[15], 554.894);
  }
  EXPECT_TRUE(gnp);
  std::remove(path.c_str());
}

}  // namespace
