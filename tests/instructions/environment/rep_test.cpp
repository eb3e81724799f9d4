/*
 * Drives RunRep through its define, modify, format, sort and show actions and checks the cells,
 * flags, cursors and reserved positions that result. A RepTest keeps one report across its calls,
 * so each Run carries on from the cursors, flags and formats the one before it left, and the order
 * of the calls matters. Options and reserved positions count from 1, while Cell and the table
 * functions count from 0. Shown reports mostly go to a binder that keeps each unit as a string;
 * the later tests pass a null binder and write real I/O units on temporary files. Raised errors
 * are trapped and compared by number.
 */
#include "instructions/environment/rep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>

#include "core/base/errors.h"
#include "core/io/iounits.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/report/reportrender.h"
#include "core/report/reportshow.h"
#include "core/workspace/reserved.h"
#include "core/workspace/symbols.h"

namespace {

// Units as string targets, by name.
class TestBinder : public RepUnitBinder {
 public:
  // Opening a name again replaces its target, so Text sees only the last write and a pointer from
  // an earlier opening is dead. LOCKED stands for a unit that fails to open and gets no slot at
  // all.
  OutputTarget* OpenForWriting(const std::string& unit, bool binary) override {
    if (unit == "LOCKED") return nullptr;
    auto& slot = units[unit];
    slot = std::make_unique<StringOutputTarget>();
    return slot.get();
  }
  // Listings open their unit the same way as exports, so LOCKED fails here too.
  bool PrintListing(const std::string& unit, ReportTable& table) override {
    OutputTarget* out = OpenForWriting(unit, false);
    if (!out) return false;
    ReportPrint(table, *out);
    return true;
  }
  std::string Text(const std::string& unit) { return units.count(unit) ? units[unit]->text() : "<none>"; }
  std::map<std::string, std::unique_ptr<StringOutputTarget>> units;
};

// Gives the number of the error fn raises, or 0 when it returns normally, so a test that expects 0
// checks that nothing was raised. Only InterpreterUnwind is caught; other exceptions go on to the
// test framework.
int RaisedNumber(const std::function<void()>& fn) {
  ErrorTrapScope trap;
  try {
    fn();
  } catch (const InterpreterUnwind& e) {
    return e.code;
  }
  return 0;
}

class RepTest : public ::testing::Test {
 protected:
  // GoogleTest calls this also after a failed ASSERT or a skip, so the table is freed on those
  // paths as well.
  void TearDown() override { ReportFree(report.table); }
  // Reads `last` at the time of the call: a test that wants regression columns points it at its
  // own data first.
  RepReserved Run(const RepOptions& o, const std::vector<RepValue>& values = {}) {
    return RunRep(report, o, values, last, &binder);
  }
  // Rows passed as nullopt give a report with no label column. That moves the place where later
  // values land by one column, as ModifyPlacesValuesAfterTheColumnCursor shows.
  RepReserved Define(std::vector<std::string> header, std::optional<std::vector<std::string>> rows) {
    RepOptions o;
    o.action = RepAction::Define;
    o.header_labels = std::move(header);
    o.row_labels = std::move(rows);
    return Run(o);
  }
  // Takes 0-based positions: what at_row = 1 and at_column = 2 address is Cell(0, 1).
  ReportCell Cell(int32_t row, int32_t column) {
    ReportCell cell;
    ReportGetCell(report.table, row, column, &cell);
    return cell;
  }
  RepReport report;
  TestBinder binder;
  // Not owned. Null means that no regression has been run.
  const RepRegression* last = nullptr;
};

TEST_F(RepTest, DefineSetsLabelsCursorsAndReservedVariables) {
  const RepReserved r = Define({"Name   ", "Coef"}, std::vector<std::string>{"CONST  ", "X"});
  // The reserved values are optionals, and an empty one does not equal 0, so this also checks that
  // they were set.
  EXPECT_EQ(r.report_row, 0);
  EXPECT_EQ(r.report_col, 0);
  ReportDescriptor d;
  ASSERT_TRUE(ReportGetColumn(report.table, 0, &d));
  // Trailing blanks are cut from labels, and the width is that of the cut header: 4 for "Name",
  // even though the label "CONST" below it has 5 characters.
  EXPECT_EQ(d.label, "Name");
  EXPECT_EQ(d.width, 4);
  EXPECT_EQ(Cell(0, 0).text, "CONST");
  EXPECT_EQ(Cell(1, 0).flags, ReportFlagLeft);
  EXPECT_EQ(report.table.column_cursor, 1);
  EXPECT_EQ(report.table.row_cursor, 0);
}

TEST_F(RepTest, ModifyPlacesValuesAfterTheColumnCursor) {
  Define({}, std::vector<std::string>{"A", "B"});
  // No column is given, so filling starts one past the column cursor. Row labels leave that cursor
  // at 1, so the two values go to indexes 2 and 3, and the reserved column is the next one counted
  // from 1, which is 5.
  RepOptions o;
  o.at_row = 1;
  RepReserved r = Run(o, {RepValue::Real(1.5), RepValue::Real(2.5)});
  EXPECT_EQ(Cell(0, 2).real, 1.5);
  EXPECT_EQ(Cell(0, 3).real, 2.5);
  EXPECT_EQ(Cell(0, 2).flags, ReportFlagRight);
  EXPECT_EQ(r.report_col, 5);
  EXPECT_EQ(r.report_row, 1);

  // Defining again starts afresh. Without a label column the value lands at index 1 instead of 2,
  // and the next column counted from 1 is 3.
  Define({}, std::nullopt);
  r = Run(o, {RepValue::Real(1.5)});
  EXPECT_EQ(Cell(0, 1).real, 1.5);
  EXPECT_EQ(r.report_col, 3);
}

TEST_F(RepTest, ModifyValueKindsAlignmentAndStop) {
  Define({}, std::nullopt);
  RepOptions o;
  o.row = RepPlace::New;
  // Input takes the column from at_column, while New adds a row, which is row 0 in this empty
  // report.
  o.column = RepPlace::Input;
  o.at_column = 1;
  o.special = ReportFlagStar;
  RepReserved r = Run(o, {RepValue::Integer(3), RepValue::Label("lab   "), RepValue::MakeComplex(1, -2),
                          RepValue::String("s"), RepValue::End(), RepValue::Real(9)});
  EXPECT_EQ(Cell(0, 0).integer, 3);
  // With no alignment asked for, the kind of value decides: numbers go right and texts left. The
  // special flag is added to either.
  EXPECT_EQ(Cell(0, 0).flags, ReportFlagStar | ReportFlagRight);
  EXPECT_EQ(Cell(0, 1).text, "lab");
  EXPECT_EQ(Cell(0, 1).flags, ReportFlagStar | ReportFlagLeft);
  EXPECT_EQ(Cell(0, 2).real, 1.0);
  EXPECT_EQ(Cell(0, 3).text, "s");  // the imaginary part was overwritten: a complex value advances by one
  EXPECT_EQ(Cell(0, 5).kind, kReportCellEmpty);  // nothing after the end of the list
  EXPECT_FALSE(r.report_row.has_value());         // ended before the reserved variables

  // Current stays on the row that New made, so the reserved row is 1. With no values to place, the
  // column does not advance either and stays at 3.
  o.row = RepPlace::Current;
  o.at_column = 3;
  o.align = ReportFlagCentre;
  o.special = 0;
  r = Run(o);  // no values: only the flags change
  // The flags are replaced, not merged: the star from the first pass is gone.
  EXPECT_EQ(Cell(0, 2).flags, ReportFlagCentre);
  EXPECT_EQ(Cell(0, 2).real, 1.0);
  EXPECT_EQ(r.report_row, 1);
  EXPECT_EQ(r.report_col, 3);
}

TEST_F(RepTest, ModifyFindsOrAppendsLabelledRows) {
  Define({}, std::vector<std::string>{"CONST", "X"});
  RepOptions o;
  o.row = RepPlace::Find;
  o.find_label = "X";
  RepReserved r = Run(o, {RepValue::Integer(1)});
  EXPECT_EQ(Cell(1, 2).integer, 1);  // the label column is 0 and the cursor stood at 1
  EXPECT_EQ(r.report_row, 2);
  // No row is labelled "Y", so a third one is added with that label. Current keeps the column of
  // the value before, index 2, instead of moving one past it.
  o.find_label = "Y";
  o.column = RepPlace::Current;
  r = Run(o, {RepValue::Integer(2)});
  EXPECT_EQ(report.table.rows, 3);
  EXPECT_EQ(Cell(2, 0).text, "Y");
  EXPECT_EQ(Cell(2, 2).integer, 2);
  EXPECT_EQ(r.report_row, 3);
}

TEST_F(RepTest, ModifyLaysOutArrays) {
  Define({}, std::nullopt);
  RepOptions o;
  o.at_row = 1;
  o.at_column = 1;
  o.fill = RepFill::Column;
  RepReserved r = Run(o, {RepValue::Vector({1, 2, 3})});
  EXPECT_EQ(Cell(2, 0).real, 3.0);
  // Three values from row 1 downwards leave the next free row at 4, while the column stays where
  // it was.
  EXPECT_EQ(r.report_row, 4);
  EXPECT_EQ(r.report_col, 1);

  o.at_row = 5;
  o.fill = RepFill::Row;
  // Full matrices are read column by column: 1 and 2 go down the first column, 3 and 4 down the
  // second. The symmetric one holds its lower triangle row by row, 5 then 6 and 7, and its upper
  // cell stays empty. Each block starts to the right of the last, so two blocks of two columns
  // leave the next column at 5.
  r = Run(o, {RepValue::Rectangular(2, 2, {1, 2, 3, 4}), RepValue::Symmetric(2, {5, 6, 7})});
  EXPECT_EQ(Cell(4, 0).real, 1.0);
  EXPECT_EQ(Cell(5, 0).real, 2.0);
  EXPECT_EQ(Cell(4, 1).real, 3.0);
  EXPECT_EQ(Cell(4, 2).real, 5.0);
  EXPECT_EQ(Cell(5, 2).real, 6.0);
  EXPECT_EQ(Cell(5, 3).real, 7.0);
  EXPECT_EQ(Cell(4, 3).kind, kReportCellEmpty);
  EXPECT_EQ(r.report_col, 5);
}

TEST_F(RepTest, SpanningTextRunsToTheLastColumn) {
  Define({"A", "B", "C"}, std::nullopt);
  RepOptions o;
  o.at_row = 1;
  o.at_column = 1;
  o.span = true;
  o.to_column = 3;
  Run(o, {RepValue::String("title")});
  // For columns 1 to 3 the stored span is 2, not the count of columns.
  EXPECT_EQ(Cell(0, 0).span, 2);
  EXPECT_EQ(Cell(0, 0).flags, ReportFlagSpan | ReportFlagLeft);
}

TEST_F(RepTest, RegressionColumns) {
  // Names, coefficients, standard errors and t-statistics, in that order: 1.25 / 0.25 = 5 and -0.5
  // / 0.125 = -4. These fractions are exact in binary, so the cells can be compared with plain
  // equality.
  RepRegression reg{{"CONST", "X"}, {1.25, -0.5}, {0.25, 0.125}, {5, -4}};
  last = &reg;
  Define({}, std::nullopt);
  RepOptions o;
  o.regression = true;
  RepReserved r = Run(o);
  // Neither label is there yet: each gets two new rows at the bottom.
  EXPECT_EQ(Cell(0, 0).text, "CONST");
  EXPECT_EQ(Cell(0, 1).real, 1.25);
  EXPECT_EQ(Cell(0, 1).flags, ReportFlagDecimal);
  EXPECT_EQ(Cell(1, 1).real, 0.25);
  EXPECT_EQ(Cell(1, 1).flags, ReportFlagDecimal | ReportFlagParens);
  EXPECT_EQ(Cell(2, 0).text, "X");
  EXPECT_EQ(Cell(3, 1).real, 0.125);
  // Here the reserved column is the one just filled, index 1 counted from 1, not the next free one
  // as with placed values.
  EXPECT_EQ(r.report_col, 2);
  EXPECT_EQ(r.report_row, 5);  // after the standard error of the last regressor

  // The rows now exist, so they are matched by label and the table stays at four rows. The
  // t-statistic takes the standard error's place under each coefficient, and the reserved row is
  // the last one written.
  o.extra = RepExtra::TStat;
  r = Run(o);  // found by name in the next column
  EXPECT_EQ(Cell(2, 2).real, -0.5);
  EXPECT_EQ(Cell(3, 2).real, -4.0);
  EXPECT_EQ(report.table.rows, 4);
  EXPECT_EQ(r.report_row, 4);
  EXPECT_EQ(r.report_col, 3);

  o.extra = RepExtra::Both;
  // By position the labels are ignored: each regressor takes coefficient, standard error and
  // t-statistic, so the second starts at index 3 and not beside its label at index 2. Six rows are
  // filled, two more than the table had.
  o.arrange = RepArrange::Position;
  r = Run(o);  // three rows a regressor from the first row
  EXPECT_EQ(Cell(0, 3).real, 1.25);
  EXPECT_EQ(Cell(2, 3).real, 5.0);
  EXPECT_EQ(Cell(3, 3).real, -0.5);
  EXPECT_EQ(Cell(4, 3).real, 0.125);
  EXPECT_EQ(Cell(5, 3).real, -4.0);
  EXPECT_EQ(r.report_row, 6);
  EXPECT_EQ(r.report_col, 4);

  last = nullptr;
  EXPECT_EQ(RaisedNumber([&] { Run(o); }), 1401);
}

TEST_F(RepTest, FormatTagsDecoratesAndChoosesFormats) {
  Define({}, std::nullopt);
  RepOptions mod;
  mod.at_row = 1;
  mod.at_column = 1;
  mod.fill = RepFill::Column;
  // The largest value stands twice, at rows 2 and 3, to check how a tie is settled.
  Run(mod, {RepValue::Vector({4, 9, 9, 1.25})});

  RepOptions tag;
  tag.action = RepAction::Format;
  tag.tag = RepTag::Max;
  tag.special = ReportFlagTwoStars;
  RepReserved r = Run(tag);
  EXPECT_EQ(r.tag_row, 2);  // the first of the equal largest values
  EXPECT_EQ(r.tag_col, 1);
  // Only the tagged cell changes, and its alignment turns from right to left because the tag gives
  // none.
  EXPECT_EQ(Cell(1, 0).flags, ReportFlagTwoStars | ReportFlagLeft);
  EXPECT_EQ(Cell(2, 0).flags, ReportFlagRight);

  RepOptions decorate;
  decorate.action = RepAction::Format;
  decorate.special = ReportFlagParens;
  // Both bounds belong to the block: rows 2 to 3 are indexes 1 and 2, and the checks on indexes 0
  // and 3 show that the neighbours are left alone.
  decorate.at_row = 2;
  decorate.to_row = 3;
  decorate.width = 8;
  Run(decorate);
  EXPECT_EQ(Cell(0, 0).flags & ReportFlagParens, 0);
  EXPECT_NE(Cell(1, 0).flags & ReportFlagParens, 0);
  EXPECT_NE(Cell(2, 0).flags & ReportFlagParens, 0);
  EXPECT_EQ(Cell(3, 0).flags & ReportFlagParens, 0);
  // The format is chosen from the values inside the block, here 9 and 9, which need no decimals.
  // The row with 1.25 is outside it and keeps the default.
  EXPECT_EQ(ReportGetCellFormat(report.table, 1, 0), "%2.0lf");
  EXPECT_EQ(ReportGetCellFormat(report.table, 3, 0), "%lf");

  // With no rows or columns given the block is the whole table, so 1.25 now asks for two decimals.
  RepOptions choose;
  choose.action = RepAction::Format;
  choose.width = 10;
  choose.align = ReportFlagDecimal;
  Run(choose);
  EXPECT_EQ(ReportGetCellFormat(report.table, 3, 0), "%4.2lf");
  EXPECT_EQ(Cell(1, 0).flags, ReportFlagDecimal | ReportFlagParens);  // decoration replaced the stars

  RepOptions none;
  none.action = RepAction::Format;
  none.tag = RepTag::Min;
  // The report has one column, so no cell can be tagged. Positions count from 1, which leaves 0
  // free to mean none.
  none.at_column = 4;
  r = Run(none);
  EXPECT_EQ(r.tag_row, 0);
  EXPECT_EQ(r.tag_col, 0);
}

TEST_F(RepTest, PictureGivesTheBlockItsFormat) {
  std::string probe = "##.#";
  int w = 0, d = 0;
  // The test depends on the picture conversion, so it is skipped rather than failed where that
  // refuses a plain picture.
  if (!PictureToFormat(probe, &w, &d)) GTEST_SKIP() << "picture conversion not available";
  Define({}, std::nullopt);
  RepOptions mod;
  mod.at_row = 1;
  mod.at_column = 1;
  Run(mod, {RepValue::Real(3.14159), RepValue::Real(2)});
  RepOptions pic;
  pic.action = RepAction::Format;
  pic.picture = "##.#";
  pic.width = 9;
  Run(pic);
  // Four characters in all, the point included, with one after the point.
  EXPECT_EQ(ReportGetCellFormat(report.table, 0, 0), "%4.1lf");
  ReportDescriptor desc;
  ASSERT_TRUE(ReportGetColumn(report.table, 1, &desc));
  EXPECT_EQ(desc.width, 9);
}

TEST_F(RepTest, SortOrdersRowsByTheChosenColumn) {
  Define({}, std::vector<std::string>{"a", "b", "c"});
  RepOptions mod;
  mod.at_column = 2;
  mod.fill = RepFill::Column;
  mod.at_row = 1;
  Run(mod, {RepValue::Vector({3, 1, 2})});
  RepOptions sort;
  sort.action = RepAction::Sort;
  // The values 3, 1, 2 beside a, b, c come out ascending, and the labels move with their rows.
  Run(sort);
  EXPECT_EQ(Cell(0, 0).text, "b");
  EXPECT_EQ(Cell(1, 0).text, "c");
  EXPECT_EQ(Cell(2, 0).text, "a");
}

// The report a program would build: labels, two numbers and a decorated one.
void BuildSmallReport(RepTest& test, const std::function<RepReserved(const RepOptions&, std::vector<RepValue>)>& run) {
  // The caller hands Run over as a function because it is a protected member of the fixture, which
  // this free function cannot call itself.
  RepOptions def;
  def.action = RepAction::Define;
  def.header_labels = std::vector<std::string>{"Var", "Value"};
  def.row_labels = std::vector<std::string>{"A&B", "C"};
  run(def, {});
  RepOptions mod;
  mod.at_row = 1;
  mod.at_column = 2;
  mod.fill = RepFill::Column;
  // Fills column 2 downwards: 12 beside "A&B", whose ampersand HTML has to escape, and a missing
  // value beside "C".
  run(mod, {RepValue::Integer(12), RepValue::Real(MissingValue)});
}

TEST_F(RepTest, ShowExportsThroughAUnit) {
  auto run = [&](const RepOptions& o, std::vector<RepValue> v) { return Run(o, v); };
  BuildSmallReport(*this, run);
  RepOptions show;
  show.action = RepAction::Show;
  // Format names match in either case, and with no unit named the export goes to COPY.
  show.format = "tsd";
  Run(show);
  // The missing value is rendered by the same formatter as the export, so the test does not fix
  // its spelling.
  EXPECT_EQ(binder.Text("COPY"), "Var\tValue\nA&B\t12\nC\t" + FormatToString("%lf", MissingValue) + "\n");
  EXPECT_TRUE(binder.units["COPY"]->closed());

  show.format = "HTML";
  show.unit = "WEB";
  Run(show);
  EXPECT_EQ(binder.Text("WEB"), "<TABLE BORDER=1>\n<TR><TH align=left>Var<TH align=left>Value</TR>\n"
                                "<TR><TD>A&amp;B<TD align=right>12</TR>\n<TR><TD>C<TD align=right>" +
                                    FormatToString("%lf", MissingValue) + "</TR>\n</TABLE>\n");

  // Known formats whose writers are not built say so; an unknown one is 1843.
  for (const char* format : {"XLS", "dif", "WK1"}) {
    show.format = format;
    EXPECT_EQ(RaisedNumber([&] { Run(show); }), 9001) << format;
  }
  // Comma-delimited: texts quoted, numbers as rendered.
  show.format = "cdf";
  show.unit = "CSV";
  Run(show);
  EXPECT_EQ(binder.Text("CSV"), "\"Var\",\"Value\"\n\"A&B\",12\n\"C\"," + FormatToString("%lf", MissingValue) + "\n");
  show.format = "XY";
  EXPECT_EQ(RaisedNumber([&] { Run(show); }), 1843);
  // A unit that does not open has been reported by its opener: nothing is
  // written and the run goes on, as with COPY.
  show.format = "FREE";
  show.unit = "LOCKED";
  EXPECT_EQ(RaisedNumber([&] { Run(show); }), 0);
  // Without a format the same unit goes through PrintListing, and its false must be as quiet as
  // the null target before it.
  show.format.reset();
  EXPECT_EQ(RaisedNumber([&] { Run(show); }), 0);
  EXPECT_EQ(binder.Text("LOCKED"), "<none>");
}

TEST_F(RepTest, ShowListsOnAUnitOrTheOutput) {
  auto run = [&](const RepOptions& o, std::vector<RepValue> v) { return Run(o, v); };
  BuildSmallReport(*this, run);
  RepOptions show;
  show.action = RepAction::Show;
  show.unit = "LIST";
  Run(show);
  const std::string listing = binder.Text("LIST");
  EXPECT_EQ(listing.substr(0, listing.find('\n')), "Var Value ");
  // Cuts out the line between the first two line ends. Only its start and its last three
  // characters are checked, which leaves the padding between them open.
  const std::string second = listing.substr(listing.find('\n') + 1, listing.find('\n', listing.find('\n') + 1) - listing.find('\n') - 1);
  EXPECT_EQ(second.substr(0, 4), "A&B ");
  EXPECT_EQ(second.substr(second.size() - 3), "12 ");

  ClearRecentReports();
  // The sink swallows the listings, and the one it replaces is put back before the checks.
  // Clearing the recent reports first makes the count of two exact.
  const OutputSink quiet = SetOutputSink([](int, void*, const char*) { return true; }, nullptr);
  show.unit.reset();
  Run(show);
  show.window = "My report";
  Run(show);
  SetOutputSink(quiet);
  ASSERT_EQ(RecentReports().size(), 2u);
  EXPECT_EQ(RecentReports().back().title, "My report");
  ClearRecentReports();
}

TEST_F(RepTest, PositionsBelowOneAreErrors) {
  Define({}, std::nullopt);
  RepOptions o;
  o.at_row = 0;
  EXPECT_EQ(RaisedNumber([&] { Run(o, {RepValue::Integer(1)}); }), 1505);
  // The error comes before any row is added, so a refused call leaves the report as it was.
  EXPECT_EQ(report.table.rows, 0);
}

// Binary mode compares line ends exactly as written. A file that cannot be opened reads as an
// empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(RepTest, ExportThroughIOUnits) {
  auto run = [&](const RepOptions& o, std::vector<RepValue> v) { return Run(o, v); };
  BuildSmallReport(*this, run);
  const std::string na = FormatToString("%lf", MissingValue);
  const std::string copy = ::testing::TempDir() + "rep_copy.txt";
  const std::string web = ::testing::TempDir() + "rep_web.htm";
  AssignIOUnitFile("COPY", copy.c_str(), 0);
  AssignIOUnitFile("WEB", web.c_str(), 0);
  RepOptions show;
  show.action = RepAction::Show;
  show.format = "TSD";
  // With a null binder the export goes to the I/O units themselves, and so to the files assigned
  // above.
  RunRep(report, show, {}, nullptr, nullptr);
  EXPECT_EQ(ReadFile(copy), "Var\tValue\nA&B\t12\nC\t" + na + "\n");
  // The export closed its file; the unit keeps the name for the next write.
  ASSERT_NE(FindIOUnit("COPY", kFindIfHasFile), nullptr);
  EXPECT_EQ(ResolvedIOUnit(FindIOUnit("COPY", kFindIfHasFile))->stream, nullptr);

  show.format = "HTML";
  show.unit = "WEB";
  RunRep(report, show, {}, nullptr, nullptr);
  EXPECT_EQ(ReadFile(web), "<TABLE BORDER=1>\n<TR><TH align=left>Var<TH align=left>Value</TR>\n"
                           "<TR><TD>A&amp;B<TD align=right>12</TR>\n<TR><TD>C<TD align=right>" +
                               na + "</TR>\n</TABLE>\n");

  const std::string bad = ::testing::TempDir() + "no_such_dir/out.txt";
  AssignIOUnitFile("BAD", bad.c_str(), 0);
  show.unit = "BAD";
  // The directory does not exist, so the unit cannot open; as with LOCKED, that raises nothing.
  EXPECT_EQ(RaisedNumber([&] { RunRep(report, show, {}, nullptr, nullptr); }), 0);
  EXPECT_FALSE(std::ifstream(bad).good());
  std::remove(copy.c_str());
  std::remove(web.c_str());
  // Units are global, so their assignments would otherwise reach the tests that follow.
  DeleteAllIOUnits();
}

TEST_F(RepTest, ExportToAnOpenUnitLeavesItOpen) {
  auto run = [&](const RepOptions& o, std::vector<RepValue> v) { return Run(o, v); };
  BuildSmallReport(*this, run);
  const std::string path = ::testing::TempDir() + "rep_open.txt";
  AssignIOUnitFile("LOG", path.c_str(), 0);
  IOUnit* log = OpenIOUnit("LOG", kUnitWrite | kUnitCreate, 0);
  ASSERT_GT(log->status, 0);
  ASSERT_NE(log->writer, nullptr);
  // The last argument is the length in bytes: 7 for "before" and its line end.
  log->writer(5, log->data, "before\n", 7);
  RepOptions show;
  show.action = RepAction::Show;
  show.format = "TSD";
  show.unit = "LOG";
  // The export has to write into the stream that is already open. Opening the file again could
  // lose "before", and closing it would stop "after" from being written.
  RunRep(report, show, {}, nullptr, nullptr);
  ASSERT_NE(FindIOUnit("LOG", kFindIfHasFile), nullptr);  // still assigned and open
  EXPECT_NE(log->stream, nullptr);
  log->writer(5, log->data, "after\n", 6);
  CloseIOUnit(log);
  EXPECT_EQ(ReadFile(path), "before\nVar\tValue\nA&B\t12\nC\t" + FormatToString("%lf", MissingValue) + "\nafter\n");
  std::remove(path.c_str());
  DeleteAllIOUnits();
}

TEST_F(RepTest, ListingOnAnIOUnit) {
  std::string probe;
  IOUnit* probe_unit = FindIOUnit("PROBE", kFindCreate);
  // The unit holds the address of a local string, so it is deleted before that string can go out
  // of scope.
  SetIOUnitCallbacks(probe_unit, MemoryTextWriter, nullptr, &probe);
  UnitPrintf(probe_unit, "%s", "\n");
  DeleteIOUnit(probe_unit);
  if (probe.empty()) GTEST_SKIP() << "formatted output does not reach units yet";
  auto run = [&](const RepOptions& o, std::vector<RepValue> v) { return Run(o, v); };
  BuildSmallReport(*this, run);
  const std::string path = ::testing::TempDir() + "rep_list.txt";
  AssignIOUnitFile("LIST", path.c_str(), 0);
  RepOptions show;
  show.action = RepAction::Show;
  show.unit = "LIST";
  RunRep(report, show, {}, nullptr, nullptr);
  // Closed before reading, so that nothing is still waiting in the stream's buffer.
  CloseIOUnit(FindIOUnit("LIST", kFindMustExist));
  // On an I/O unit the lines end without the trailing blank that the string target shows in
  // ShowListsOnAUnitOrTheOutput.
  EXPECT_EQ(ReadFile(path), "Var Value\nA&B 12\nC   NA\n");
  std::remove(path.c_str());
  DeleteAllIOUnits();
}

TEST(RepReserved, PositionsArePublished) {
  // The reserved names must exist before values can be published to them or looked up.
  DefineReservedNames();
  PublishRepReserved(RepReserved{3, 4, std::nullopt, 7});
  auto value = [](const char* name) {
    SymbolEntry e;
    EXPECT_TRUE(SymLookup(name, &e, kLookupGlobal)) << name;
    return *static_cast<int32_t*>(e.data);
  };
  EXPECT_EQ(value("%REPORTROW"), 3);
  EXPECT_EQ(value("%REPORTCOL"), 4);
  // An empty position reads back as 0, which is no valid row.
  EXPECT_EQ(value("%REPORTTAGROW"), 0);
  EXPECT_EQ(value("%REPORTTAGCOL"), 7);
}

}  // namespace
