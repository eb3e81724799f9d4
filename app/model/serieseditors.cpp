/*
 * Three models connect the shared series editor to different stores: the workspace, the DEDIT
 * working list and a data file session. Open describes the series through SetSeriesInfo or
 * SetUpNewSeries and then loads the values, which LoadSeriesValues supplies from the store. Save
 * first commits the edit bar, then writes the entries from First() to Last(), and clears the
 * modified flag once the store has taken them. Store steps that can raise an error run inside
 * Trapped, which turns the raise into a false result.
 */
#include "app/model/serieseditors.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "dataio/editing/datasession.h"
#include "dataio/editing/dedit.h"

namespace {
// The workspace's REAL series of that name, null when there is none.
SeriesRecord* FindRealSeries(const std::string& name) {
  SymbolEntry e;
  if (!SymLookup(name.c_str(), &e, kLookupAll)) return nullptr;
  // A name may belong to something other than a series, or to a series of another type; both count
  // as not found, so the cast below is made on a REAL series alone.
  if (!SymIsVariableKind(e.kind) || e.type != TypeCompose(kTypeReal, kAggSeries)) return nullptr;
  auto* rec = static_cast<SeriesRecord*>(e.data);
  return rec && !rec->deleted ? rec : nullptr;
}

// A new entry of the working list under the name in upper case.
DeditSeriesEntry* NewEntryNamed(const std::string& name) {
  // One byte beyond kNameLength leaves room for the terminator; a longer name is cut to
  // kNameLength first.
  char padded[kNameLength + 1] = {};
  NamePadUpper(padded, name.substr(0, kNameLength).c_str());
  return NewWorkingEntry(padded);
}

// Runs a step that may raise a numbered error: the message is given by
// the raise; the window stays open with its edits.
template <class F>
bool Trapped(F&& f) {
  // The trap has to be in place before the step runs and lasts until the function returns.
  // Exceptions other than InterpreterUnwind pass through to the caller.
  ErrorTrapScope trap;
  try {
    return f();
  } catch (const InterpreterUnwind&) {
    return false;
  }
}
}  // namespace

// ---- A workspace series -------------------------------------------------------------

bool SeriesEditModel::Open(const std::string& name) {
  SeriesRecord* rec = FindRealSeries(name);
  if (!rec) return false;
  int32_t first = 0, last = 0;
  SeriesGetDefinedRange(rec, &first, &last);
  // A range of 0 to 0 means nothing is defined. The window then starts at entry 1 with a count of
  // 0.
  const bool empty = (first == 0 && last == 0) || last < first;
  range_start_ = empty ? 1 : first;
  // The calendar from the range's first entry on, with the entries of its
  // individual (or day) before it.
  CalendarScheme calendar;
  int32_t before = 0;
  StoredCalendarAt(range_start_, CurrentCalendar, &calendar, &before);
  SetSeriesInfo(SeriesGetName(rec), calendar, empty ? 0 : last - first + 1, before);
  LoadValues();
  return true;
}

void SeriesEditModel::LoadSeriesValues(double* values, int32_t count) {
  SeriesRecord* rec = FindRealSeries(Name());
  // The series is looked up by name again instead of keeping a pointer from Open, since it can be
  // deleted while the window is open. If it is gone, the values come out missing.
  for (int32_t i = 0; i < count; ++i) values[i] = rec ? SeriesValueAt(rec, range_start_ + i) : MissingValue;
}

bool SeriesEditModel::Save() {
  if (!CommitEditBar()) return false;
  SeriesRecord* rec = FindRealSeries(Name());
  if (!rec) {
    ShowAlert(FormatToString("Series %s no longer exists: the edits were not stored", Title()).c_str());
    return false;
  }
  // First() counts from range_start_ and can be negative when entries were added in front: a start
  // of 5 with First() at -2 writes from entry 3, while -5 gives 0 and is refused below. The sums
  // are 64-bit so that they cannot overflow before the checks.
  const int64_t from = int64_t{range_start_} + First(), to = int64_t{range_start_} + Last();
  if (from < 1) {
    ShowAlert(FormatToString("%s cannot start before the first entry of the workspace", Title()).c_str());
    return false;
  }
  if (to > INT32_MAX) return false;
  const bool stored = Trapped([&] {
    EntryRange range;
    range.first = static_cast<int32_t>(from);
    range.last = static_cast<int32_t>(to);
    // The range is prepared before any element address is taken, because the write can reach
    // beyond what the series held so far.
    SeriesPrepareWrite(rec, &range);
    const double* values = EditedValues();
    for (int64_t t = from; t <= to; ++t)
      *static_cast<double*>(SeriesElementAddr(rec, static_cast<int32_t>(t))) = values[t - from];
    return true;
  });
  if (stored) SetModified(false);
  return stored;
}

// ---- A series of the DEDIT working list -----------------------------------------------------

bool DeditEditModel::Open(const std::string& name) {
  DeditSeriesEntry* e = FindWorkingEntry(name.c_str());
  if (e) {
    SetSeriesInfo(e->name(), e->calendar, e->count, e->offset);
    return Trapped([&] {
      LoadValues();
      return true;
    });
  }
  const std::string question = FormatToString("Series %s\nis not on File. Create?", name);
  // With no question hook installed, the answer counts as no.
  if (!Hooks().ask_yes_no || Hooks().ask_yes_no(question.c_str(), true) != 1) return false;
  // The calendar is settled before the entry is created, so a cancelled date dialog leaves nothing
  // in the working list.
  if (!SetUpNewSeries(name.c_str())) return false;
  e = NewEntryNamed(name);
  e->calendar = Calendar();
  LoadValues();
  return true;
}

void DeditEditModel::LoadSeriesValues(double* values, int32_t count) {
  if (DeditSeriesEntry* e = FindWorkingEntry(Name().c_str())) ReadWorkingValues(e, count, values);
}

bool DeditEditModel::Save() {
  if (!CommitEditBar()) return false;
  if (!DeditFileOpen()) {
    ShowAlert(FormatToString("No data file is open for editing: %s was not stored", Title()).c_str());
    return false;
  }
  // An entry deleted meanwhile comes back: the window's values are kept.
  DeditSeriesEntry* e = FindWorkingEntry(Name().c_str());
  if (!e) {
    e = NewEntryNamed(Name());
  }
  MarkWorkingListChanged();
  e->changed = true;
  // The edited values replace the entry's own, and the lines below mark them as loaded and reset
  // the reading state, so that count, values and position agree with one another.
  e->values.assign(EditedValues(), EditedValues() + Count());
  e->count = Count();
  e->loaded = true;
  e->read_position = 0;
  e->buffer.Clear();
  // The calendar is moved to the first kept entry; without this, entries added or removed at the
  // front would shift the dates of the rest.
  StoredCalendarAt(EntryOf(First()), Calendar(), &e->calendar, &e->offset);
  SetModified(false);
  return true;
}

void DeditEditModel::OnClosing() {
  DeditSeriesEntry* e = FindWorkingEntry(Name().c_str());
  // Save sets loaded, so a saved entry stays. A nonzero record also keeps the entry, whether
  // loaded or not.
  if (e && !e->loaded && e->record == 0) DeleteWorkingEntry(e);
}

// ---- A series of a data file in a window ----------------------------------------------------------

bool DataEditModel::Open(int32_t record) {
  record_ = record;
  if (record == 0) {
    if (!SetUpNewSeries(nullptr)) return false;
    LoadValues();
    return true;
  }
  return Trapped([&] {
    const DataFileSeriesInfo info = session_->Entry(record);
    SetSeriesInfo(info.name, info.calendar, info.count, info.offset);
    LoadValues();
    return true;
  });
}

void DataEditModel::LoadSeriesValues(double* values, int32_t count) {
  const std::vector<double> read = session_->ReadSeries(record_);
  // The stored series may be shorter than asked for: with 3 values read and a count of 5, indexes
  // 3 and 4 are filled as missing.
  const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(read.size()));
  std::copy(read.begin(), read.begin() + n, values);
  std::fill(values + n, values + count, MissingValue);
}

bool DataEditModel::Save() {
  if (!CommitEditBar()) return false;
  std::string name = Title();
  std::vector<std::string> comments;
  // Taken before ReplaceSeries assigns record_, since the comments argument still depends on
  // whether the series was new.
  const bool is_new = record_ == 0;
  if (is_new && !AskNewSeriesName(&name, &comments)) return false;
  const std::vector<double> values(EditedValues(), EditedValues() + Count());
  const bool saved = Trapped([&] {
    // The returned record number is kept so that the next save replaces this series instead of
    // adding another. If the call raises, record_ is unchanged and a new series is still new.
    record_ = session_->ReplaceSeries(record_, name, Calendar(), values, EntryOf(First()),
                                      is_new ? &comments : nullptr);
    return true;
  });
  if (!saved) return false;
  SetSeriesInfo(name, Calendar(), Count(), Origin());
  SetModified(false);
  AfterSave();
  return true;
}
