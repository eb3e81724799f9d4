/*
 * Connects the native data file to the import and export engines through callbacks. For reading,
 * Open checks the file and installs the value callbacks, NextSeries steps to an entry and passes
 * its name on as the field token, and ReadSeries takes that token and the entry's calendar, count
 * and comments. For writing, Begin creates the file, BeginSeries, WriteValue and EndSeries handle
 * one series, and Finish flushes. The reader's handle, the last value and the block buffer are
 * held between calls, so the reader and the writer each serve one file at a time.
 */
#include "dataio/native/nativeio.h"

#include "core/base/errors.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/importengine.h"
#include "dataio/native/datafile.h"

namespace {

// ---- Reader -------------------------------------------------------------------

DataFileHandle g_reader;
double g_value = 0;

// Keeps the value for Classify and Value, which take no argument; it never signals an end itself.
bool NextValue() {
  g_value = ReadNextDataFileValue(&g_reader);
  return true;
}

// Nothing to skip: the unit's line number follows the readers' counter.
void KeepLine() {
  if (IOUnit* u = ResolvedIOUnit(DataReader().unit)) u->line = DataReader().line;
}

int Classify() { return IsValidValue(g_value) ? kTokenReal : kTokenNA; }

double Value() {
  const double* code = DataReader().na_code;
  // With a code of -99 a stored -99 becomes missing here, while Classify, which ignores the code,
  // calls it a real number.
  return code && IsValidValue(g_value) && g_value == *code ? MissingValue : g_value;
}

bool Open() {
  g_reader = DataFileHandle{};
  if (!OpenDataFile(DataReader().stream, &g_reader)) return false;
  // Cross-linked chains would read another series' values: refused first.
  CheckDataFileStructure(&g_reader);
  SetReaderCallbacks(NextValue, KeepLine, Classify, Value, nullptr, nullptr);
  Import().series_count = CountDataFileSeries(&g_reader) - 1;
  Import().progress_position = -1;
  return true;
}

bool NextSeries(SeriesHeader*) {
  if (!NextDataFileEntry(&g_reader)) return false;
  char name[kNameFieldLength];
  GetDataFileEntryName(&g_reader, name);
  SetFieldToken(name, kNameFieldLength);
  return true;
}

bool ReadSeries(SeriesHeader* header) {
  GetDataFileEntryCalendar(&g_reader, &Import().source);
  Import().source_offset = GetDataFileEntryOffset(&g_reader);
  // The token still holds the name NextSeries set, so nothing may replace it between the two
  // calls.
  StrCopyTrimRight(header->name, FieldToken, kImportNameLength);
  Import().observations = GetDataFileEntryObsCount(&g_reader);
  header->comment_count = static_cast<int16_t>(GetDataFileEntryComments(&g_reader, header->comments));
  return true;
}

// ---- Writer -------------------------------------------------------------------

// One write at a time: the buffer lives with the writer, so an error between
// begin and finish leaves nothing behind.
DataBlockBuffer g_buffer;

DataFileHandle* Handle(void* handle) { return static_cast<DataFileHandle*>(handle); }

void Begin(void* handle) {
  DataFileHandle* h = Handle(handle);
  CreateDataFile(h->stream, h, h->version);
  g_buffer.Clear();
}

void BeginSeries(void* handle, WriteItem* item, const SeriesHeader* header) {
  DataFileHandle* h = Handle(handle);
  SelectDataFileEntry(h, 0);
  g_buffer.Clear();
  SetDataFileBlockBuffer(h, &g_buffer);
  SetDataFileEntryName(h, item->name);
  CalendarScheme calendar;
  int32_t before = 0;
  StoredCalendarAt(item->first, item->calendar, &calendar, &before);
  SetDataFileEntryCalendar(h, calendar);
  SetDataFileEntryOffset(h, before);
  SetDataFileEntryComments(h, header ? header->comment_count : 0, header ? header->comments : nullptr);
}

void WriteValue(void* handle, WriteItem* item) { AppendDataFileValue(Handle(handle), item->value); }

void EndSeries(void* handle, WriteItem*) {
  DataFileHandle* h = Handle(handle);
  FinishDataFileValues(h);
  WriteDataFileEntry(h);
}

void Finish(void* handle) {
  DataFileHandle* h = Handle(handle);
  const bool flushed = FlushDataFile(h);
  // The buffer is detached and emptied before the error is raised, so a failed flush leaves no
  // handle pointing to it.
  h->buffer = nullptr;
  g_buffer.Clear();
  if (!flushed) RaiseError(1808);
}

const SeriesWriter kWriter{Begin, BeginSeries, WriteValue, EndSeries, Finish};

}  // namespace

void ReadNativeDataFile() { ReadSeriesBySeries(Open, NextSeries, nullptr, ReadSeries, ReportUnreadSeries, nullptr); }

const SeriesWriter& NativeSeriesWriter() { return kWriter; }
