// The working-list instructions over the file being edited: DRE, INC, REN,
// UPD, DEL, STO, CAT and PRT.
#include "dataio/instructions/worklist.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/io/charinput.h"
#include "core/io/dataformats.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "core/program/options.h"
#include "core/program/progcodes.h"
#include "core/report/cellwriters.h"
#include "core/workspace/series.h"
#include "dataio/editing/dedit.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/exportengine.h"
#include "dataio/engine/importengine.h"
#include "dataio/engine/seriesimport.h"
#include "dataio/formats/difdbf.h"
#include "dataio/formats/excel.h"
#include "dataio/formats/lotus.h"
#include "dataio/formats/sheetgrid.h"
#include "dataio/formats/textreaders.h"
#include "dataio/formats/textwriters.h"
#include "dataio/formats/seriesfiles.h"
#include "dataio/instructions/datashared.h"
#include "dataio/outside/haver.h"
#include "dataio/outside/odbc.h"
#include "dataio/native/nativeio.h"
#include "instructions/series/seriessupport.h"

using namespace datainstr;

namespace {

// Carries out instructions on the list of series entries kept for the open data file. Registration
// at the end ties each instruction code to a parameter template, an option list and a handler.
// Each handler first calls RequireFile, then reads parameters by slot number and options by enum
// position, so templates, enums and handlers must agree. Handlers that alter an entry directly
// flag it and call MarkWorkingListChanged. STO with CONVERT and PRT hand callbacks to the import
// and export engines, and PRT's callbacks find their entries through the shared g_prt.
constexpr ParamTemplateWord kInteger = TemplateWord(kParamValue, kTypeInteger);
constexpr ParamTemplateWord kSeries = TemplateWord(kParamSeries, seriesinstr::kRealSeriesType);
constexpr ParamTemplateWord kRange = TemplateWord(kParamRange, 0);
// The range fills two slots, so the handler finds the name in 1, the series in 2, start and end in
// 3 and 4, and the comment count in 5.
constexpr ParamTemplateWord kDefineTemplate[] = {kWordText, kSeries, kRange, kInteger, 0};
constexpr ParamTemplateWord kRenameTemplate[] = {kWordText, kWordText, kInteger, 0};
// The repeated integers are the parts of one or two dates. How many slots a date takes depends on
// the entry's calendar, so UpdateInstruction sorts them out itself.
constexpr ParamTemplateWord kUpdateTemplate[] = {kWordText, TemplateWord(kParamRepeat, 0), kInteger, 0};
constexpr ParamTemplateWord kNamesTemplate[] = {TemplateWord(kParamRepeat, 0), kWordText, 0};
constexpr ParamTemplateWord kStoreTemplate[] = {TemplateWord(kParamList, 0),
                                                TemplateWord(kParamValue, seriesinstr::kRealSeriesType), 0};

// Callers go on without testing a result: they rely on RaiseError not returning.
void RequireFile() {
  if (!DeditFileOpen()) RaiseError(1829);
}

// The result is used without a null check, because an unknown name ends in error 1830.
// SelectEntries looks names up itself, as it only warns.
DeditSeriesEntry* RequireEntry(const std::string& name) {
  DeditSeriesEntry* e = FindWorkingEntry(name.c_str());
  if (!e) RaiseError(1830, name);
  return e;
}

// Omitted slots are skipped, so a name's place in the result can differ from its slot. Order and
// repeated names are kept.
std::vector<std::string> SlotNames(int first) {
  std::vector<std::string> names;
  for (int k = first; k <= ParameterCount(); ++k)
    if (Slot(k).type != 0 && Slot(k).value.p) names.emplace_back(static_cast<const char*>(Slot(k).value.p));
  return names;
}

// The slot count is tested first, so a trailing parameter that was not given yields the fallback
// just as an omitted one does.
int32_t SlotInt(int n, int32_t fallback) {
  return (n <= ParameterCount() && Slot(n).type != 0) ? Slot(n).value.i : fallback;
}

// ---- Comment lines ---------------------------------------------------------------
// With the COM option its text is the one line; otherwise `count` lines (at
// most 2) are read from the input as supplementary lines.
void SetComments(DeditSeriesEntry* e, int com_option, int32_t count) {
  std::vector<std::string> lines;
  // The option wins over the count: when COM has text, no supplementary line is read.
  if (const std::optional<std::string> text = OptionText(com_option)) {
    lines.push_back(*text);
  } else if (count > 0) {
    // A count of 3 gives the warning and then reads two lines.
    if (count > 2) {
      ReportWarning(1832, static_cast<long>(count));
      count = 2;
    }
    StartSupplementaryLines();
    for (int32_t i = 0; i < count; ++i) {
      ReadLineField();
      // FieldToken is shared and the next ReadLineField fills it again, so each line is copied at
      // once.
      lines.emplace_back(FieldToken);
    }
    EndSupplementaryLines();
  } else {
    // With neither text nor a positive count, the entry keeps its comments and is not marked as
    // changed.
    return;
  }
  e->comments = std::make_unique<CommentLines>();
  e->comment_count = static_cast<int>(lines.size());
  // Longer lines are cut so that the terminator still fits in the fixed-size line.
  for (size_t i = 0; i < lines.size(); ++i) StrCopyN(e->comments->line[i], lines[i].c_str(), kCommentLength - 1);
  e->own_comments = true;
  e->changed = true;
  MarkWorkingListChanged();
}

// ---- DRE / INC ---------------------------------------------------------------------
enum DefineOpt { kDeCom, kDeCla };
// The enum values are positions in this list. An option added to one must be added at the same
// place in the other, in BuildWorkingListOptions.
OptionList g_define_options;

// Serves both DRE and INC; the current instruction code tells them apart. The only differences are
// the usage text and that INC refuses a name already in the list.
void DefineInstruction() {
  RequireFile();
  const bool replace = CurrentInstructionCode == ins::DRE;
  const std::string name = SlotText(1);
  if (name.empty()) RaiseError(303, replace ? "DREPLACE  name  series  start  end  comments" : "INCLUDE  name  series  start  end  comments");
  if (!replace && FindWorkingEntry(name.c_str())) RaiseError(1831, name);
  SeriesRecord* series = (ParameterCount() >= 2 && Slot(2).type != 0) ? static_cast<SeriesRecord*>(Slot(2).value.p) : nullptr;
  // Without a series parameter, the workspace series of the same name is used. Its type is tested
  // here because the template's check for a real series covers just a series that was given.
  if (!series) {
    for (SeriesRecord* s = SeriesIterBegin(1); s; s = SeriesIterNext())
      if (NameEqual(SeriesGetName(s), name.c_str())) series = s;
    if (!series || series->elementType != kTypeReal) RaiseError(1841, name);
  }
  DeditSeriesEntry* e =
      StoreSeriesInWorkingList(name.c_str(), series, SlotInt(3, kRangeUnset), SlotInt(4, kRangeUnset));
  // Comments are attached last since they need the stored entry. With a null result the count is
  // ignored and no comment line is read.
  if (e) SetComments(e, kDeCom, SlotInt(5, 0));
}

// ---- REN ---------------------------------------------------------------------------
void RenameInstruction() {
  RequireFile();
  const std::string old_name = SlotText(1);
  DeditSeriesEntry* e = RequireEntry(old_name);
  std::string new_name = SlotText(2);
  // A word parameter keeps '*' as text; here it leaves the name out, so that
  // the comment count can follow: RENAME X * 1 keeps X and reads one line.
  if (new_name.empty() || new_name == "*") new_name = old_name;
  // Finding the entry itself is allowed. That lets RENAME keep the name and change just the
  // comments.
  DeditSeriesEntry* other = FindWorkingEntry(new_name.c_str());
  if (other && other != e) RaiseError(1831, new_name);
  char check[kFieldTokenMax + 1];
  StrCopyN(check, new_name.c_str(), kFieldTokenMax);
  // The length is tested on the full string, because the copy in check may already have been cut.
  if (new_name.size() > 16 || !IsValidSeriesName(check)) RaiseError(113, new_name);
  // The name checks come before this, so a refused name neither changes the entry nor reads
  // comment lines from the input.
  SetComments(e, kDeCom, SlotInt(3, 0));
  SetWorkingEntryName(e, check);
  // SetComments returns without marking anything when there are no comments, so the rename marks
  // the change itself.
  e->changed = true;
  MarkWorkingListChanged();
}

// ---- UPD ---------------------------------------------------------------------------
// The entry of the series' calendar named by `parts` date numbers from slot n;
// false when none are given.
bool DateEntry(const CalendarScheme& c, int n, int parts, int32_t* entry) {
  std::vector<int32_t> v;
  // Looks at no more than `parts` slots, so the start date does not run into the end date that
  // follows it.
  for (int k = n; k < n + parts && k <= ParameterCount(); ++k)
    if (Slot(k).type != 0) v.push_back(Slot(k).value.i);
  if (v.empty()) return false;
  // A date is given whole or not at all: year and period without the day, where three parts are
  // needed, raise 1846.
  if (static_cast<int>(v.size()) < parts) RaiseError(1846);
  DateRecord d;
  // With a single part the number is already the entry, and no calendar conversion is needed.
  if (parts == 1) {
    *entry = v[0];
    return true;
  }
  d.year = v[0];
  d.period = v[1];
  d.day = parts == 3 ? v[2] : 0;
  *entry = DateToEntry(c, d);
  return true;
}

// Merges values read from the input into an entry. With dates they overwrite or extend from the
// start date; without dates they are added after the last value.
void UpdateInstruction() {
  RequireFile();
  const std::string name = SlotText(1);
  DeditSeriesEntry* e = RequireEntry(name);
  // This is a reference into the entry, so it changes as soon as e->calendar is assigned. The code
  // below must finish using the old calendar before that.
  const CalendarScheme& c = e->calendar;
  const bool structured = c.structure != kCalendarPlain;
  // One number for an undated entry, two (year and period) for the per-year and every-N-years
  // kinds, three for the rest.
  const int parts = !IsDatedScheme(c) ? 1 : (c.kind == kFreqPerYear || c.kind == kFreqEveryNYears ? 2 : 3);
  int32_t start = 0, end = 0;
  // With two parts, slots 2 and 3 hold the start and slots 4 and 5 the end. A structured calendar
  // takes no dates, so its values are appended.
  const bool has_start = !structured && DateEntry(c, 2, parts, &start);
  const bool has_end = has_start && DateEntry(c, 2 + parts, parts, &end);
  if (has_end && end < start) RaiseError(511, start, end);

  // The new values, from the input.
  std::vector<double> values;
  IOUnit* input = OpenUnit("INPUT", 0);
  {
    ReadingUnitScope reading(input ? input : FindIOUnit("INPUT", kFindCreate), false);
    // Accepts token classes up to kTokenNA. The NA class itself becomes the missing value and
    // anything above it raises 1840.
    auto take = [&]() {
      const int cls = ClassifyFieldToken();
      if (cls > kTokenNA) RaiseError(1840, "REAL NUMBER", FieldToken);
      values.push_back(cls == kTokenNA ? MissingValue : ParseFieldNumber());
    };
    // Without an end date the line decides how many values there are; with one, reading may
    // continue over further lines until the range is full.
    if (!has_end) {
      while (NextFieldInLine()) take();
    } else {
      InputUnreadChar('\n');
      // Computed in 64 bits so that a wide range cannot overflow. Start 5 and end 8 want 4 values.
      const int64_t wanted = int64_t{end} - start + 1;
      while (static_cast<int64_t>(values.size()) < wanted && NextFieldContinued()) take();
      // Too few values shorten the range instead of failing. If 5 to 8 wants 4 and 3 arrive, the
      // warning reports 1 and the end becomes 7.
      if (static_cast<int64_t>(values.size()) < wanted) {
        ReportWarning(1215, static_cast<long>(wanted - static_cast<int64_t>(values.size())));
        end = start + static_cast<int32_t>(values.size()) - 1;
      }
    }
  }
  // Entries of the series' calendar: its values hold offset + 1 on.
  const int32_t own_first = e->offset + 1, own_last = e->offset + e->count;
  if (!has_start) start = own_last + 1;
  const int32_t count = static_cast<int32_t>(values.size());
  if (!has_end) end = start + count - 1;

  // Old values, from memory or the file.
  std::vector<double> old;
  // The old values must be collected before offset, count and calendar are replaced below.
  // NextWorkingValue moves read_position, so it is set to 0 before the pass and again after it.
  old.reserve(static_cast<size_t>(e->count));
  e->read_position = 0;
  for (int32_t i = 0; i < e->count; ++i) old.push_back(NextWorkingValue(e));
  e->read_position = 0;
  // The result spans both ranges. Old values at 5 to 14 and new ones at 17 to 18 give 14 values
  // from 5 to 18, with 15 and 16 left missing.
  const int32_t first = std::min(start, own_first);
  const int32_t last = std::max(own_last, end);
  std::vector<double> merged(static_cast<size_t>(int64_t{last} - first + 1), MissingValue);
  for (int32_t i = 0; i < e->count; ++i)
    merged[static_cast<size_t>(own_first + i - first)] = old[static_cast<size_t>(i)];
  // Written after the old values, so the new ones win where the ranges overlap.
  for (int32_t i = 0; i < count; ++i) merged[static_cast<size_t>(start + i - first)] = values[static_cast<size_t>(i)];
  // Filled separately because c refers to e->calendar: passing that as the output too would
  // overwrite the input of the same call.
  CalendarScheme moved;
  StoredCalendarAt(first, c, &moved, &e->offset);
  e->calendar = moved;
  e->values = std::move(merged);
  e->count = static_cast<int32_t>(e->values.size());
  // From here the values in memory count, as FetchWorkingValue shows by testing this flag.
  // Buffered values from the file no longer match the entry, so they are cleared.
  e->loaded = true;
  e->buffer.Clear();
  e->changed = true;
  MarkWorkingListChanged();
}

// ---- DEL ---------------------------------------------------------------------------
void DeleteInstruction() {
  RequireFile();
  // Names are handled one by one, so an unknown name raises its error after the names before it
  // have been deleted.
  for (const std::string& name : SlotNames(1)) {
    DeditSeriesEntry* e = RequireEntry(name);
    // An entry with a record number stays in the list and is marked deleted, which SelectEntries
    // honours when it goes through the whole list. One without a record is removed at once.
    if (e->record != 0) {
      e->deleted = true;
      e->changed = true;
      e->values.clear();
      e->loaded = false;
      MarkWorkingListChanged();
    } else {
      DeleteWorkingEntry(e);
    }
  }
}

// ---- STO ---------------------------------------------------------------------------
enum StoreOpt { kStCla, kStCon, kStNum, kStOrg, kStAdd, kStMis, kStUni, kStSki, kStLik, kStSql, kStShe, kStRef };
OptionList g_store_options;

// STO(CONVERT=format): every series of a file goes into the working list,
// observation for observation (no conversion between calendars).
void KeepFileSeries(ImportedSeries&& s) {
  // Called back by the series reader for a series that passed the wanted test. The values are
  // moved, not copied, so the reader's object is used up.
  DeditSeriesEntry* e = NewWorkingSeries(s.name.c_str(), 0);
  e->offset = s.offset;
  e->calendar = s.calendar;
  e->values = std::move(s.values);
  // Counted from the entry's own vector, since s.values has just been moved from.
  e->count = static_cast<int32_t>(e->values.size());
  if (!s.comments.empty()) {
    e->comments = std::make_unique<CommentLines>();
    e->comment_count = static_cast<int>(s.comments.size());
    for (int c = 0; c < e->comment_count; ++c)
      StrCopyN(e->comments->line[c], s.comments[c].c_str(), kCommentLength - 1);
    e->own_comments = true;
  }
}

void StoreFromFile(const std::string& format) {
  const int code = LookupDataFormat(format.c_str(), 7);
  // The formats STO converts: those whose readers are built here.
  if (code != 3 && code != 14 && code != 4 && code != 5 && code != 6 && code != 7 && code != 8 && code != 12 &&
      code != 16 && code != 20)
    RaiseError(1843, format, DataFormatNames({3, 14, 4, 5, 6, 7, 8, 12, 16, 20}));
  const bool binary = IsBinaryDataFormat(code);
  // An ODBC data source is named by the unit ODBC, not read as a file.
  std::string dsn;
  // The SQL text is required here, before any import state is touched, so the ODBC case below can
  // dereference the option without a test.
  if (code == 20) {
    if (!OptionText(kStSql)) RaiseError(1840, "SQL=\"statement\" for STORE(CONVERT=ODBC)", "no SQL option");
    dsn = GetUnitFileName(FindIOUnit("ODBC", kFindMustExist));
  }
  // A Haver data base is the unit HAVER's, reached through its library.
  const bool outside = code == 16 || code == 20;
  // Formats 16 and 20 leave unit null on purpose. For the others a null unit means there is
  // nothing to read, and the instruction ends quietly.
  IOUnit* unit = outside ? nullptr : OpenUnit(OptionText(kStUni).value_or("DATA"), binary ? kUnitBinary : 0);
  if (!unit && !outside) return;
  if (unit && !binary && IsInputOrDevice(unit)) RaiseError(1837);
  // Import state and flags are reset before this instruction's settings are made, so that choices
  // from an earlier instruction do not carry over.
  ResetImportState();
  DataEngineFlags& flags = DataEngine();
  flags = DataEngineFlags{};
  const int org = OptionInt(kStOrg);
  // The choices count from 1 in the order OBS, VAR, COL, ROW, so 2 and 4 are VAR and ROW.
  flags.by_variable = org == 2 || org == 4;
  SeriesFileRead how;
  how.undated = OptionInt(kStAdd) != 0 ? CurrentCalendar : UndatedCalendar();
  // The pattern is put in upper case before matching. The cast to unsigned char is needed because
  // toupper is undefined for negative char values.
  std::optional<std::string> like = OptionText(kStLik);
  if (like)
    for (char& ch : *like) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const bool refresh_only = OptionInt(kStRef) != 0;
  // Captures copies, so the stored callback does not depend on this function's locals. A name must
  // fit the pattern, if there is one, and with REF must also be in the working list already.
  how.wanted = [like, refresh_only](const char* name) {
    if (like && !NameMatchesPattern(name, like->c_str())) return false;
    return !refresh_only || FindWorkingEntry(name) != nullptr;
  };
  how.take = KeepFileSeries;
  InstallSeriesFileHooks(std::move(how));
  Import().skip_lines = OptionGiven(kStSki) ? OptionInt(kStSki) : 0;
  // The reader is given this variable's address, so it must stay alive until the read below is
  // over.
  double na_code = 0;
  const bool has_na_code = OptionGiven(kStMis) && OptionPointer(kStMis);
  if (has_na_code) na_code = OptionReal(kStMis, MissingValue);
  ReadingUnitScope reading(unit, binary || code == 7);
  DataReader().na_code = has_na_code ? &na_code : nullptr;
  switch (code) {
    case 12:
      // The sheet must be chosen before the reading starts.
      ExcelSheetOption(OptionText(kStShe));
      ReadSeriesFile(code);
      break;
    case 16: ReadAllHaverVariables(); break;
    case 20: ReadOdbcTable(dsn, *OptionText(kStSql), false); break;
    default: ReadSeriesFile(code == 14 ? 3 : code); break;
  }
}

void StoreInstruction() {
  RequireFile();
  // CONVERT takes over the whole instruction: any series listed as parameters are then ignored.
  if (const std::optional<std::string> con = OptionText(kStCon)) {
    StoreFromFile(*con);
    return;
  }
  for (SeriesRecord* s : seriesinstr::ListedSeries(1)) StoreSeriesInWorkingList(nullptr, s, kRangeUnset, kRangeUnset);
}

// ---- CAT and the entry selection of CAT and PRT -----------------------------------------
std::vector<DeditSeriesEntry*> SelectEntries(const std::vector<std::string>& names, const std::optional<std::string>& like) {
  std::vector<DeditSeriesEntry*> chosen;
  // The pattern applies just when no names are given; explicit names are taken as they are, in the
  // order given.
  if (names.empty()) {
    for (DeditSeriesEntry* e : WorkingEntries())
      if (!e->deleted && (!like || NameMatchesPattern(e->name(), like->c_str()))) chosen.push_back(e);
    return chosen;
  }
  // An unknown name is reported and skipped, so the others are still handled. A name given twice
  // is chosen twice.
  for (const std::string& name : names) {
    if (DeditSeriesEntry* e = FindWorkingEntry(name.c_str()))
      chosen.push_back(e);
    else
      ReportWarning(1830, name);
  }
  return chosen;
}

enum CatalogOpt { kCaUni, kCaFul, kCaLik };
OptionList g_catalog_options;

void CatalogInstruction() {
  RequireFile();
  const std::vector<std::string> names = SlotNames(1);
  std::optional<std::string> like = OptionText(kCaLik);
  if (like) {
    for (char& ch : *like) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  const std::vector<DeditSeriesEntry*> chosen = SelectEntries(names, like);
  // Naming series asks for the full form even without the FULL option.
  const bool full = !names.empty() || OptionInt(kCaFul) != 0;
  std::string text;
  int on_line = 0;
  for (DeditSeriesEntry* e : chosen) {
    // Each name takes 16 columns and two blanks, so a short-form row of four is 72 columns wide.
    text += FormatToString("%-16.16s  ", e->name());
    if (full) {
      text += FormatToString("%-16.16s", FormatDateLabel(e->offset + 1, e->calendar, true).c_str());
      text += FormatToString(" - %-16.16s", FormatDateLabel(e->offset + e->count, e->calendar, true).c_str());
      text += FormatToString("  %s\n", FormatFrequencyName(e->calendar, false).c_str());
      // Two fixed-width blocks, one per comment line. The length search is bounded by strnlen so
      // that it cannot run from one block into the next.
      char lines[2 * kCommentLength];
      GetWorkingComments(e, lines);
      for (int c = 0; c < 2; ++c) {
        std::string line(lines + c * kCommentLength, strnlen(lines + c * kCommentLength, kCommentLength));
        if (!line.empty()) text += line + "\n";
      }
      text += "\n";
    } else if (++on_line % 4 == 0) {
      text += "\n";
    }
  }
  // Ends a row that is not full: five names give a row of four, then the fifth and this line
  // break.
  text += "\n";
  const std::optional<std::string> unit_name = OptionText(kCaUni);
  if (!unit_name) {
    // Printed through "%s" because comment text may hold a percent sign, which must not be read as
    // a format.
    OutputPrintf("%s", text.c_str());
    return;
  }
  UnitWriteScope scope(*unit_name, 0);
  if (!scope.unit()) return;
  UnitOutputTarget out(scope.unit(), false, scope.keep_open());
  out.Write(text);
  // Closed before the test so that a failure while finishing the output is seen too. Commit comes
  // last and is not reached when 1808 is raised.
  out.Close();
  if (out.failed()) RaiseError(1808);
  scope.Commit();
}

// ---- PRT ---------------------------------------------------------------------------
enum PrtOpt { kPtUni, kPtFor, kPtOrg, kPtAcr, kPtVer, kPtPic, kPtLik };
OptionList g_prt_options;

// What PRT shares with its two callbacks, which have no parameter for it. The entries are pointers
// into the working list, not owned here, and `next` is the one the next header call will describe.
struct PrtState {
  std::vector<DeditSeriesEntry*> entries;
  size_t next = 0;
};
PrtState g_prt;

// Each call describes one entry and moves on to the next. After the last it reports the item as
// undefined.
void FetchWorkingSeries(WriteItem* item, SeriesHeader* header) {
  if (g_prt.next >= g_prt.entries.size()) {
    item->defined = false;
    return;
  }
  DeditSeriesEntry* e = g_prt.entries[g_prt.next++];
  item->calendar = e->calendar;
  item->first = item->data_first = e->offset + 1;
  item->last = item->data_last = e->offset + e->count;
  // An entry without values is reported as undefined, but it has still used up its turn.
  item->defined = e->count > 0;
  item->data = EntryValues{};
  item->value = 0;
  StrCopyN(item->name, e->name(), kImportNameLength);
  // Starts the entry from its first value again, since an earlier pass may have left it part way
  // through.
  e->read_position = 0;
  e->buffer.Clear();
  if (header) {
    char lines[2 * kCommentLength];
    GetWorkingComments(e, lines);
    header->comment_count = 0;
    for (int c = 0; c < 2; ++c) {
      // The header length must not exceed kCommentLength, or the copy of the second block would
      // read past the end of lines.
      std::memcpy(header->comments[c], lines + c * kCommentLength, kHeaderCommentLength);
      // Holds the position of the last line in use, not the number of filled lines: an empty first
      // line and a filled second give 2.
      if (lines[c * kCommentLength]) header->comment_count = static_cast<int16_t>(c + 1);
    }
  }
}

// The item carries no entry pointer, so the entry is found again by name on each call.
void FetchWorkingValue(int32_t entry, WriteItem* item) {
  DeditSeriesEntry* e = nullptr;
  for (DeditSeriesEntry* c : g_prt.entries)
    if (NameEqual(c->name(), item->name)) e = c;
  // Entries of the calendar count from before the first value.
  if (e) entry -= e->offset;
  // With offset 4 and count 10, calendar entry 7 is value 3, while 4 and 15 become 0 and 11 and
  // give the missing value.
  if (!e || entry < 1 || entry > e->count) {
    item->value = MissingValue;
    return;
  }
  if (e->loaded) {
    item->value = e->values[static_cast<size_t>(entry - 1)];
    return;
  }
  // Streamed from the file: restart when asked for an earlier entry.
  if (entry - 1 < e->read_position) {
    // Values come strictly forward. With 5 already read, value 6 needs one more read, but value 5
    // or an earlier one needs a new start from the first.
    e->read_position = 0;
    e->buffer.Clear();
  }
  double v = MissingValue;
  while (e->read_position < entry) v = NextWorkingValue(e);
  item->value = v;
}

void PrtInstruction() {
  RequireFile();
  const std::optional<std::string> format_text = OptionText(kPtFor);
  const int code = LookupDataFormat(format_text ? format_text->c_str() : nullptr, 7);
  if (!CanWriteSeries(code)) RaiseError(9001, "PRTDATA(FORMAT=" + FormatKeyName(code, format_text) + ")");
  std::optional<std::string> like = OptionText(kPtLik);
  if (like)
    for (char& ch : *like) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The callbacks read g_prt during the write, so it is filled and next set to 0 beforehand. With
  // no entries chosen, the return comes before any unit is opened.
  g_prt.entries = SelectEntries(SlotNames(1), like);
  g_prt.next = 0;
  if (g_prt.entries.empty()) return;
  const std::string picture = PictureFormat(OptionText(kPtPic));
  UnitWriteScope scope(OptionText(kPtUni).value_or(code == 7 ? "OUTPUT" : "COPY"), SeriesFormatMode(code));
  if (!scope.unit()) return;
  DataEngineFlags& flags = DataEngine();
  flags = DataEngineFlags{};
  flags.dates = true;
  const int org = OptionInt(kPtOrg);
  // dBase records are observations, whatever ORG says.
  flags.by_variable = (org == 2 || org == 4) && code != 6;
  flags.verbose = OptionInt(kPtVer) != 0;
  // The hooks are cleared first so that none from an earlier export stays beside the two set here.
  Export().hooks = ExportHooks{};
  Export().hooks.fetch_series = FetchWorkingSeries;
  Export().hooks.fetch_value = FetchWorkingValue;
  SeriesTableChoices choices;
  choices.picture = picture;
  choices.free_width = 15;
  choices.free_block = 4;
  if (code == 9) {
    choices.format_text = *format_text;
    // ACR matters just when the output goes by variable; otherwise the block is passed as -1.
    choices.format_block = flags.by_variable ? OptionInt(kPtAcr) : -1;
  }
  WriteSeriesToUnit(scope, code, static_cast<int32_t>(g_prt.entries.size()), choices);
}

}  // namespace

// Fills the four lists together and is registered with several instructions. It assigns rather
// than appends, so running it again leaves the same lists. The order of options must follow the
// enums.
static void BuildWorkingListOptions() {
  const int32_t text = TemplateWord(kParamValue, kTypeString);
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  const int32_t real = TemplateWord(kParamValue, kTypeReal);
  g_define_options = {OptTyped("COM", text), OptTyped("CLA", kWordOption)};
  g_store_options = {OptTyped("CLA", real),      OptTyped("CON", kWordOption), OptTyped("NUM", integer),
                     OptChoice("ORG", {"OBS", "VAR", "COL", "ROW"}, 2),
                     OptSwitch("ADD", 1),        OptTyped("MIS", real),        OptTyped("UNI", kWordOption),
                     OptTyped("SKI", integer),   OptTyped("LIK", text),        OptTyped("SQL", text),
                     OptTyped("SHE", text),      OptSwitch("REF")};
  g_catalog_options = {OptTyped("UNI", kWordOption), OptSwitch("FUL"), OptTyped("LIK", text)};
  g_prt_options = {OptTyped("UNI", kWordOption),
                   OptTyped("FOR", kWordOption),
                   OptChoice("ORG", {"OBS", "VAR", "COL", "ROW"}, 2),
                   OptTyped("ACR", integer, 4),
                   OptSwitch("VER"),
                   OptTyped("PIC", text),
                   OptTyped("LIK", text)};
}

// REN shares the option list of DRE and INC for its COM text. UPD and DEL take no options, so they
// pass a null list and no builder.
void RegisterWorkingListInstructions() {
  RegisterInstruction(ins::DRE, kDefineTemplate, &g_define_options, DefineInstruction, BuildWorkingListOptions);
  RegisterInstruction(ins::INC, kDefineTemplate, &g_define_options, DefineInstruction, BuildWorkingListOptions);
  RegisterInstruction(ins::REN, kRenameTemplate, &g_define_options, RenameInstruction, BuildWorkingListOptions);
  RegisterInstruction(ins::UPD, kUpdateTemplate, nullptr, UpdateInstruction);
  RegisterInstruction(ins::DEL, kNamesTemplate, nullptr, DeleteInstruction);
  RegisterInstruction(ins::STO, kStoreTemplate, &g_store_options, StoreInstruction, BuildWorkingListOptions);
  RegisterInstruction(ins::CAT, kNamesTemplate, &g_catalog_options, CatalogInstruction, BuildWorkingListOptions);
  RegisterInstruction(ins::PRT, kNamesTemplate, &g_prt_options, PrtInstruction, BuildWorkingListOptions);
}
