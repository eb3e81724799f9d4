/*
 * Stores series of numbers in a file of fixed-size records: record 1 is the header, and the others
 * hold directory entries, data blocks or free space, joined by record numbers with 0 as the end. A
 * handle keeps the decoded header and one current entry; loading another entry first writes a
 * changed one back. Encoded records go through a map of waiting writes, and reads look there
 * before they use a window of records read ahead. Values stream through a block buffer that
 * follows or builds the current entry's chain. Changes reach the stream for certain only at the
 * flush, which takes the entry first, then the header, then the waiting records.
 */
#include "dataio/native/datafile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/io/iounits.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "dataio/native/fileops.h"

namespace {
// Lent to a handle that has set no buffer of its own. It is one object for the whole process, so
// two streams of values that are interleaved need buffers set by their callers.
DataBlockBuffer g_shared_buffer;

// Records waiting to be written before they go out together (1 MB), and the
// records read at once.
size_t g_most_pending = 4096;
constexpr int32_t kWindowRecords = 256;

// Writes the waiting records, each run of consecutive ones with one seek and
// one write. They are dropped whether or not that succeeds: a failed write
// leaves the file's content unknown, and its replacement is given up.
void WritePendingRecords(DataFileHandle* h) {
  if (h->pending.empty()) return;
  // The window may hold older bytes of the records written now.
  h->window_records = 0;
  // The swap empties the handle's map before the first seek, so an error raised further down
  // leaves no waiting records behind to be tried again.
  std::map<int32_t, RawRecord> pending;
  pending.swap(h->pending);
  std::vector<uint8_t> run;
  run.reserve(std::min(pending.size(), g_most_pending) * kDataRecordSize);
  // The map is ordered by record number, which is what makes runs visible. Waiting records 4, 5, 6
  // and 9 give two writes: three records at 4, then one at 9.
  for (auto it = pending.begin(); it != pending.end();) {
    const int32_t first = it->first;
    run.clear();
    for (int32_t next = first; it != pending.end() && it->first == next; ++it, ++next)
      run.insert(run.end(), it->second.begin(), it->second.end());
    // Records count from 1 and file offsets from 0, hence first - 1. The seek is also what the C
    // library requires between a read and a write on the same stream.
    const int seek = std::fseek(h->stream, static_cast<long>(first - 1) * kDataRecordSize, SEEK_SET);
    if (seek != 0) RaiseError(1811, "Seek", seek);
    if (!DataFileWrite(h->stream, run.data(), run.size())) RaiseError(1808);
  }
}

// A record as the handle sees it: one waiting to be written, else from the
// window, which is refilled from the record on when it does not hold it.
// False when the record number is out of range or the record cannot be read.
bool ReadRecord(DataFileHandle* h, int32_t record, uint8_t* out) {
  if (!h->stream || record < 1 || record > kMaxRecordsVersion4) return false;
  // A waiting record is newer than both the file and the window, so it has to win. This is also
  // why storing a record need not touch the window.
  if (!h->pending.empty()) {
    const auto it = h->pending.find(record);
    if (it != h->pending.end()) {
      std::memcpy(out, it->second.data(), kDataRecordSize);
      return true;
    }
  }
  // With window_first 10 and window_records 256 the window serves records 10 to 265; record 266 or
  // record 9 causes a refill that starts at that record.
  if (record < h->window_first || record - h->window_first >= h->window_records) {
    // Marked empty before the buffer is overwritten, so that a failed seek or read cannot leave
    // old bounds over new or partial bytes.
    h->window_records = 0;
    h->window.resize(static_cast<size_t>(kWindowRecords) * kDataRecordSize);
    if (std::fseek(h->stream, static_cast<long>(record - 1) * kDataRecordSize, SEEK_SET) != 0) return false;
    // Counts whole records, so near the end of the file the window is simply shorter. A count of 0
    // means that not even the wanted record could be read.
    const size_t n = std::fread(h->window.data(), kDataRecordSize, kWindowRecords, h->stream);
    if (n == 0) return false;
    h->window_first = record;
    h->window_records = static_cast<int32_t>(n);
  }
  std::memcpy(out, h->window.data() + static_cast<size_t>(record - h->window_first) * kDataRecordSize,
              kDataRecordSize);
  return true;
}

// Keeps a record to be written: error 1811 ("Seek") for a record the stream
// cannot hold, as a write at once would give.
void WriteRecord(DataFileHandle* h, int32_t record, const uint8_t* raw) {
  if (!h->stream || record < 1 || record > kMaxRecordsVersion4) RaiseError(1811, "Seek", -1);
  // A record written again while it waits replaces its earlier bytes and still counts once towards
  // the limit.
  std::memcpy(h->pending[record].data(), raw, kDataRecordSize);
  if (h->pending.size() >= g_most_pending) WritePendingRecords(h);
}

// The read overloads fetch the raw bytes and decode them for the handle's version, so callers work
// with the same structures for versions 3 and 4. The output is left alone when the record cannot
// be read; links and counts are not checked here.
bool ReadDecoded(DataFileHandle* h, int32_t record, DataFileEntry* out, EntryCalendarStatus* status) {
  RawRecord raw;
  if (!ReadRecord(h, record, raw.data())) return false;
  *status = DecodeEntry(raw.data(), h->version, out);
  return true;
}

bool ReadDecoded(DataFileHandle* h, int32_t record, DataBlock* out) {
  RawRecord raw;
  if (!ReadRecord(h, record, raw.data())) return false;
  DecodeBlock(raw.data(), h->version, out);
  return true;
}

bool ReadDecoded(DataFileHandle* h, int32_t record, DataLinkView* out) {
  RawRecord raw;
  if (!ReadRecord(h, record, raw.data())) return false;
  DecodeLinkView(raw.data(), h->version, out);
  return true;
}

void WriteEncoded(DataFileHandle* h, int32_t record, const DataFileHeader& header) {
  RawRecord raw;
  EncodeHeader(header, h->version, raw.data());
  WriteRecord(h, record, raw.data());
}

// The status says whether the calendar was a known one; the record is queued in either case, and
// WriteDataFileEntry turns the status into a warning.
EntryCalendarStatus WriteEncoded(DataFileHandle* h, int32_t record, const DataFileEntry& entry) {
  RawRecord raw;
  const EntryCalendarStatus s = EncodeEntry(entry, h->version, raw.data());
  WriteRecord(h, record, raw.data());
  return s;
}

void WriteEncoded(DataFileHandle* h, int32_t record, const DataBlock& block) {
  RawRecord raw;
  EncodeBlock(block, h->version, raw.data());
  WriteRecord(h, record, raw.data());
}

void WriteEncoded(DataFileHandle* h, int32_t record, const DataLinkView& view) {
  RawRecord raw;
  EncodeLinkView(view, h->version, raw.data());
  WriteRecord(h, record, raw.data());
}

// Version 3 has the smaller bound, and CheckVersion3Count applies the same bound to a series'
// number of values.
int32_t RecordLimit(const DataFileHandle* h) { return h->version == 3 ? kMaxVersion3Number : kMaxRecordsVersion4; }

// Record 1 is the header, so no chain may lead to it. With 5 records in use the links 2 to 5 are
// good, and 0 passes only where an end of chain is allowed.
bool IsRecordLink(const DataFileHandle* h, int64_t link) { return link >= 2 && link <= h->header.records_in_use; }
bool IsLinkOrEnd(const DataFileHandle* h, int64_t link) { return link == 0 || IsRecordLink(h, link); }

std::string NameText(const char* field) {
  // One byte more than the field, for the terminating NUL.
  char plain[kNameFieldLength + 1];
  NameUnpad(plain, field);
  return plain;
}

template <class... A>
[[noreturn]] void HeaderFault(const char* format, const A&... args) {
  const std::string text = FormatToString(format, args...);
  RaiseError(1827, text);
}

template <class... A>
[[noreturn]] void ChainFault(const char* format, const A&... args) {
  const std::string text = FormatToString(format, args...);
  RaiseError(1828, text);
}

// Rounds up: 0 values need no block, one value needs one, and kValuesPerBlock + 1 values need two.
// The sum is made in 64 bits so that a count near the 32-bit limit does not overflow.
int32_t BlocksFor(int64_t values) { return static_cast<int32_t>((values + kValuesPerBlock - 1) / kValuesPerBlock); }

// The links and counts of an entry read from the file.
void CheckEntry(const DataFileHandle* h, int32_t record, const DataFileEntry& e) {
  const std::string name = NameText(e.name);
  if (!IsLinkOrEnd(h, e.prev) || !IsLinkOrEnd(h, e.next))
    ChainFault("entry %s at record %d links to records %d and %d of %d", name, record, e.prev, e.next,
               h->header.records_in_use);
  if (!IsLinkOrEnd(h, e.first_block))
    ChainFault("entry %s at record %d has its data at record %d of %d", name, record, e.first_block,
               h->header.records_in_use);
  if (e.comment_count < 0 || e.comment_count > 2)
    ChainFault("entry %s at record %d has %d comment lines", name, record, e.comment_count);
  // Every block is a record other than the header and the entry itself.
  const int64_t most = static_cast<int64_t>(kValuesPerBlock) * std::max(0, h->header.records_in_use - 2);
  // With 6 records in use, the header and this entry leave 4 that could be blocks, so more than 4
  // * kValuesPerBlock values cannot be real. Readers may therefore size their work by the count.
  if (e.obs_count < 0 || e.obs_count > most)
    ChainFault("entry %s at record %d has %d observations", name, record, e.obs_count);
  if (e.obs_count > 0 && e.first_block == 0)
    ChainFault("entry %s at record %d has %d observations and no data", name, record, e.obs_count);
  // The sum is taken in 64 bits, since two valid 32-bit numbers can exceed INT32_MAX together.
  // Passing it means that the position of the last value in the calendar fits an int32_t.
  if (e.first_offset < 0 || int64_t{e.first_offset} + e.obs_count > INT32_MAX)
    ChainFault("entry %s at record %d starts %d entries into its calendar", name, record, e.first_offset);
  if (!IsPlausibleCalendar(e.calendar))
    HeaderFault("entry %s at record %d has an impossible calendar (kind %d, %d, every %d, from day %d)", name, record,
                e.calendar.kind, e.calendar.count, e.calendar.per, e.calendar.base);
}

// Warning 1852 for an entry whose calendar is unknown: said once for each
// series of an open file, however often it is read.
void TellUnknownCalendar(DataFileHandle* h, int32_t record, const DataFileEntry& e) {
  // The insertion doubles as the test: it succeeds the first time a record is seen. With
  // quiet_calendars set, the record is not even noted.
  if (h->quiet_calendars || !h->unknown_calendars_told.insert(record).second) return;
  const std::string name = NameText(e.name);
  ReportWarning(1852, name);
}

// Reads and checks an entry record; with warn, warning 1852 when its calendar
// is unknown. Whether it is.
EntryCalendarStatus ReadEntry(DataFileHandle* h, int32_t record, DataFileEntry* e, bool warn) {
  // The link is checked before the read, because a number past the records in use may still lie
  // within the file and would decode as something stale.
  if (!IsRecordLink(h, record))
    ChainFault("directory entry at record %d of %d", record, h->header.records_in_use);
  EntryCalendarStatus status;
  if (!ReadDecoded(h, record, e, &status))
    ChainFault("directory entry at record %d cannot be read", record);
  CheckEntry(h, record, *e);
  if (warn && status == EntryCalendarStatus::kUnknown) TellUnknownCalendar(h, record, *e);
  return status;
}

// Reads the link view of a record on a chain being walked.
void ReadLinks(DataFileHandle* h, int32_t record, DataLinkView* v, const char* chain) {
  if (!IsRecordLink(h, record)) ChainFault("%s links to record %d of %d", chain, record, h->header.records_in_use);
  if (!ReadDecoded(h, record, v)) ChainFault("%s: record %d cannot be read", chain, record);
  // The next link is checked here, so a walker may follow v->next without a test of its own beyond
  // 0. Cycles are left to the walkers, which count their steps.
  if (!IsLinkOrEnd(h, v->next))
    ChainFault("%s: record %d links to record %d of %d", chain, record, v->next, h->header.records_in_use);
}

// Free records known to exist, up to want: room left below the limit, then
// the free chain (walked no further than needed).
int64_t RecordsAvailable(DataFileHandle* h, int64_t want) {
  // If the limit leaves room for 1 more record and 3 are wanted, at most two free records are
  // visited. The result can therefore be lower than the true total once want is reached.
  int64_t have = RecordLimit(h) - static_cast<int64_t>(h->header.records_in_use);
  int32_t r = h->header.free_head;
  int64_t steps = 0;
  while (have < want && r != 0) {
    DataLinkView v;
    ReadLinks(h, r, &v, "free chain");
    ++have;
    // A chain without repeats cannot have more members than there are records in use, so one step
    // beyond that proves a cycle.
    if (++steps > h->header.records_in_use) ChainFault("the free chain loops");
    r = v.next;
  }
  return have;
}

// Refuses, before anything is written, work that needs more records than the
// file can give (freed counts records about to be returned to the free chain).
void EnsureRecords(DataFileHandle* h, int64_t needed, int64_t freed = 0) {
  // Replacing 3 blocks by 5 passes needed 5 and freed 3, so only 2 further records have to be
  // found. When more are freed than needed, the free chain is not walked.
  if (RecordsAvailable(h, needed - freed) + freed < needed) RaiseError(1850, RecordLimit(h));
}

void CheckVersion3Count(const DataFileHandle* h, const char* name_field, int64_t count) {
  if (h->version == 3 && count > kMaxVersion3Number) {
    const std::string name = NameText(name_field);
    RaiseError(1851, name, count);
  }
}

DataBlockBuffer* TakeSharedBuffer(DataFileHandle* h) {
  // Cleared on being taken, so a position left by an earlier stream cannot be mistaken for the
  // start of this one.
  g_shared_buffer.Clear();
  h->buffer = &g_shared_buffer;
  return h->buffer;
}

void NewEntry(DataFileEntry* e, int32_t prev) {
  // Saved across the reset below, which would otherwise wipe it.
  const FileCalendar calendar = e->calendar;  // left for the caller to set
  *e = DataFileEntry{};
  e->calendar = calendar;
  e->prev = prev;
  std::memset(e->name, ' ', kNameFieldLength);
  std::memset(e->reserved_text, ' ', kNameFieldLength);
  std::memset(e->comments, ' ', sizeof e->comments);
}

// Follows one link of a chain of data blocks being read.
void ReadChainBlock(DataFileHandle* h, const DataFileEntry& e, int32_t record,
                    std::unordered_set<int32_t>* visited, DataBlock* out) {
  // Callers ask for a block only while values are still due, so an end of chain here means the
  // chain is shorter than the entry's count.
  if (record == 0)
    ChainFault("the data of %s end before its %d observations", NameText(e.name), e.obs_count);
  if (!IsRecordLink(h, record))
    ChainFault("the data of %s link to record %d of %d", NameText(e.name), record, h->header.records_in_use);
  // The set belongs to the caller and must be empty when a chain is begun, or a second reading of
  // the same blocks would look like a loop.
  if (!visited->insert(record).second) ChainFault("the data of %s loop at record %d", NameText(e.name), record);
  if (!ReadDecoded(h, record, out))
    ChainFault("the data of %s: record %d cannot be read", NameText(e.name), record);
}
}  // namespace

size_t SetPendingRecordLimit(size_t records) {
  const size_t old = g_most_pending;
  // At least 1, so that a record is held before the limit is compared. The setting is shared by
  // all handles and takes effect at the next record written; lowering it does not write anything
  // by itself.
  g_most_pending = std::max<size_t>(records, 1);
  return old;
}

void DataBlockBuffer::Clear() {
  block = DataBlock{};
  record = 0;
  first_block = 0;
  values_written = 0;
  index = 0;
  visited.clear();
}

// ---- File level -------------------------------------------------------------------

void CreateDataFile(std::FILE* stream, DataFileHandle* h, int version) {
  // Any version other than 3 becomes 4.
  h->version = version == 3 ? 3 : 4;
  h->header = DataFileHeader{};
  h->header.version = h->version == 3 ? '3' : '4';
  // The header itself is record 1, so the first record allocated will be 2.
  h->header.records_in_use = 1;
  h->stream = stream;
  if (stream) std::rewind(stream);
  h->entry = DataFileEntry{};
  h->entry_record = 0;
  h->entry_changed = false;
  h->header_changed = true;
  h->buffer = nullptr;
  h->walk_steps = 0;
  h->warned_record = 0;
  // Nothing of a file the handle held before (say, a write that failed).
  h->pending.clear();
  h->window_records = 0;
}

bool OpenDataFile(std::FILE* stream, DataFileHandle* h) {
  const int version = DetectFileVersion(stream);
  if (version == 0) return false;
  std::rewind(stream);
  // The file is examined through a local handle, and the caller's is replaced only after the
  // checks have passed. A failed opening leaves the caller's handle as it was.
  DataFileHandle opened;
  opened.version = version;
  opened.stream = stream;
  if (!DecodeFileRecord(stream, version, 1, &opened.header)) return false;
  const DataFileHeader& hd = opened.header;
  const int64_t size = StreamSize(stream);
  // Integer division drops a partial record at the end, so records in use must be covered by whole
  // ones.
  const int64_t records_in_file = size / kDataRecordSize;
  // This comes before the link checks because they measure links against records_in_use.
  if (hd.records_in_use < 1 || hd.records_in_use > RecordLimit(&opened))
    HeaderFault("records in use %d", hd.records_in_use);
  if (hd.records_in_use > records_in_file)
    HeaderFault("records in use %d past the end of the file (%d records)", hd.records_in_use, records_in_file);
  if (!IsLinkOrEnd(&opened, hd.first_entry) || !IsLinkOrEnd(&opened, hd.last_entry) ||
      !IsLinkOrEnd(&opened, hd.free_head))
    HeaderFault("first, last and free records %d, %d, %d of %d", hd.first_entry, hd.last_entry, hd.free_head,
                hd.records_in_use);
  // No series, no first entry and no last entry must go together. At most records_in_use - 1
  // records can be entries: with 5 in use, a count of 4 passes and 5 does not.
  if (hd.series_count < 0 || hd.series_count > hd.records_in_use - 1 || (hd.series_count == 0) != (hd.first_entry == 0) ||
      (hd.first_entry == 0) != (hd.last_entry == 0))
    HeaderFault("%d series from record %d to %d", hd.series_count, hd.first_entry, hd.last_entry);
  // A looping free chain would hand records out twice.
  int32_t r = hd.free_head;
  for (int64_t steps = 0; r != 0;) {
    DataLinkView v;
    ReadLinks(&opened, r, &v, "free chain");
    if (++steps > hd.records_in_use) ChainFault("the free chain loops");
    r = v.next;
  }
  // The one setting carried over from the caller's handle; the assignment that follows replaces
  // everything else, including records still waiting in it.
  opened.quiet_calendars = h->quiet_calendars;
  *h = opened;
  std::rewind(stream);
  return true;
}

void OpenDataFileOrRaise(std::FILE* stream, DataFileHandle* h, const char* file_name) {
  if (!OpenDataFile(stream, h)) HeaderFault("%s", file_name ? file_name : "");
}

bool FlushDataFile(DataFileHandle* h) {
  // Done before the waiting records are written, because it adds one to them. The header follows
  // for the same reason.
  if (h->entry_changed) WriteDataFileEntry(h);
  h->entry_record = 0;
  h->entry_changed = false;
  // A stream of values still open loses its buffer here, so FinishDataFileValues has to come
  // before a flush.
  h->buffer = nullptr;
  // With no stream there is nowhere to write; header_changed stays set, so the header is still due
  // once a stream exists.
  if (!h->stream) return true;
  if (h->header_changed) {
    WriteEncoded(h, 1, h->header);
    h->header_changed = false;
  }
  WritePendingRecords(h);
  return DataFileFlush(h->stream);
}

int GetDataFileVersion(const DataFileHandle* h) { return h->version; }
int32_t CountDataFileSeries(const DataFileHandle* h) { return h->header.series_count; }
int32_t GetDataFileEntryRecord(const DataFileHandle* h) { return h->entry_record; }

void CheckDataFileStructure(DataFileHandle* h, const std::function<void(DataFileHandle*)>& visit) {
  // Puts a changed current entry among the waiting records, so that it is part of what is checked.
  LoadDataFileEntry(h, 0);
  // The pass below reads the stream itself.
  WritePendingRecords(h);
  const int32_t in_use = h->header.records_in_use;
  std::vector<uint8_t> taken(static_cast<size_t>(in_use) + 1, 0);
  // One mark per record across the directory, data and free chains. It also ends cycles, since
  // coming back to a record finds its mark. The index is not tested here, so the link must have
  // been checked first.
  auto take = [&](int32_t record, const char* what) {
    // Cross-linked chains: one record would be read as two series' data.
    if (taken[static_cast<size_t>(record)]) ChainFault("record %d is used twice (%s)", record, what);
    taken[static_cast<size_t>(record)] = 1;
  };
  // The two links of every record, read in one pass over the file rather
  // than a seek for each record of the chains.
  std::vector<int32_t> links(2 * (static_cast<size_t>(in_use) + 1), 0);
  {
    constexpr int32_t kChunk = 256;
    std::vector<uint8_t> chunk(static_cast<size_t>(kChunk) * kDataRecordSize);
    if (std::fseek(h->stream, kDataRecordSize, SEEK_SET) != 0) ChainFault("record 2 cannot be read");
    for (int32_t r = 2; r <= in_use;) {
      // With 300 records in use, the first pass takes records 2 to 257 and the second the
      // remaining 43, up to 300.
      const int32_t n = std::min(kChunk, in_use - r + 1);
      if (std::fread(chunk.data(), kDataRecordSize, static_cast<size_t>(n), h->stream) != static_cast<size_t>(n))
        ChainFault("records %d to %d cannot be read", r, r + n - 1);
      for (int32_t i = 0; i < n; ++i, ++r)
        DecodeRecordLinks(chunk.data() + static_cast<size_t>(i) * kDataRecordSize, h->version,
                          &links[2 * static_cast<size_t>(r)], &links[2 * static_cast<size_t>(r) + 1]);
    }
  }
  // The links of a record on a chain being walked.
  auto read_links = [&](int32_t record, const char* chain, int32_t* back, int32_t* next) {
    // Links come from the table filled above, so walking a chain costs no file access. Slot 2r
    // holds the back link of record r and slot 2r + 1 its next link.
    if (!IsRecordLink(h, record)) ChainFault("%s links to record %d of %d", chain, record, in_use);
    *back = links[2 * static_cast<size_t>(record)];
    *next = links[2 * static_cast<size_t>(record) + 1];
    if (!IsLinkOrEnd(h, *next)) ChainFault("%s: record %d links to record %d of %d", chain, record, *next, in_use);
  };
  int32_t prev = 0, count = 0;
  // Entries whose calendar is unknown: told once the whole file has passed.
  std::vector<std::pair<int32_t, DataFileEntry>> unknown;
  for (int32_t r = h->header.first_entry; r != 0;) {
    if (!IsRecordLink(h, r)) ChainFault("the directory links to record %d of %d", r, in_use);
    take(r, "directory");
    DataFileEntry e;
    // The warning is held back through the false argument. Without a visitor the entry is not
    // collected, and the check gives no calendar warnings.
    if (ReadEntry(h, r, &e, false) == EntryCalendarStatus::kUnknown && visit) unknown.emplace_back(r, e);
    if (e.prev != prev) HeaderFault("entry at record %d links back to %d, not %d", r, e.prev, prev);
    int32_t blocks = 0, back = 0;
    for (int32_t b = e.first_block; b != 0;) {
      int32_t link_back = 0, next = 0;
      read_links(b, "a data chain", &link_back, &next);
      take(b, "data");
      if (link_back != back)
        ChainFault("the data of %s at record %d link back to %d, not %d", NameText(e.name), b, link_back, back);
      ++blocks;
      back = b;
      b = next;
    }
    // Spare blocks beyond the count are accepted; too few are not.
    if (static_cast<int64_t>(blocks) * kValuesPerBlock < e.obs_count)
      ChainFault("the data of %s end before its %d observations", NameText(e.name), e.obs_count);
    if (visit) {
      // The walk continues from its own copy e, so a visitor that loads another entry does not
      // disturb it. The entry is unloaded afterwards without being written back, so visitors
      // should read, not edit.
      h->entry = e;
      h->entry_record = r;
      visit(h);
      h->entry_record = 0;
    }
    ++count;
    prev = r;
    r = e.next;
  }
  // The walk ended at a 0 link, which proves neither that the header's last entry was reached nor
  // that its count is right, so both are compared.
  if (prev != h->header.last_entry || count != h->header.series_count)
    HeaderFault("the directory holds %d series ending at record %d; the header says %d ending at %d", count, prev,
                h->header.series_count, h->header.last_entry);
  for (int32_t r = h->header.free_head; r != 0;) {
    int32_t unused = 0, next = 0;
    read_links(r, "free chain", &unused, &next);
    take(r, "free");
    r = next;
  }
  for (const auto& [record, e] : unknown) TellUnknownCalendar(h, record, e);
}

// ---- Records ---------------------------------------------------------------------------

int32_t AllocateFileRecord(DataFileHandle* h) {
  int32_t record;
  // Free records are reused before the file grows, the most recently freed first. The record's old
  // bytes stay until the caller writes it, so the caller must fill it completely.
  if (h->header.free_head != 0) {
    record = h->header.free_head;
    DataLinkView v;
    if (!IsRecordLink(h, record) || !ReadDecoded(h, record, &v))
      RaiseError(1811, "Read Record", record);
    if (!IsLinkOrEnd(h, v.next))
      ChainFault("free chain: record %d links to record %d of %d", record, v.next, h->header.records_in_use);
    h->header.free_head = v.next;
  } else {
    if (h->header.records_in_use >= RecordLimit(h)) RaiseError(1850, RecordLimit(h));
    record = ++h->header.records_in_use;
  }
  h->header_changed = true;
  return record;
}

// The chain goes in front whole: freeing 7, 8 with a free head of 3 makes 7, 8, 3. That needs the
// last record's link rewritten, so the chain is walked to its end first, and a fault found on the
// walk is raised before anything changes. With an empty free chain the final 0 already serves as
// its end, and no record is written.
void FreeRecordChain(DataFileHandle* h, int32_t first) {
  if (first == 0) return;
  if (h->header.free_head != 0) {
    int32_t r = first;
    DataLinkView v;
    for (int64_t steps = 0;; r = v.next) {
      ReadLinks(h, r, &v, "a chain being freed");
      if (v.next == 0) break;
      if (++steps > h->header.records_in_use) ChainFault("a chain being freed loops");
    }
    v.next = h->header.free_head;
    WriteEncoded(h, r, v);
  }
  h->header.free_head = first;
  h->header_changed = true;
}

// ---- Directory walk and entries -------------------------------------------------------------

void RewindDataFileDirectory(DataFileHandle* h) {
  LoadDataFileEntry(h, 0);
  h->walk_steps = 0;
}

// With no current entry the walk starts at the first one. After the last entry it returns false
// and leaves that entry current. DeleteDataFileEntry makes the successor current, so calling this
// next would pass over that successor, and after deletion of the last entry it would start again
// from the front.
bool NextDataFileEntry(DataFileHandle* h) {
  if (h->entry_record == 0) h->walk_steps = 0;
  const int32_t next = h->entry_record != 0 ? h->entry.next : h->header.first_entry;
  if (next == 0) return false;
  if (++h->walk_steps > h->header.records_in_use) ChainFault("the directory loops at record %d", next);
  LoadDataFileEntry(h, next);
  return true;
}

void SelectDataFileEntry(DataFileHandle* h, int32_t record) {
  if (record != 0) {
    LoadDataFileEntry(h, record);
    return;
  }
  // Asked before the allocation, so a full file is refused with the directory untouched.
  EnsureRecords(h, 1);
  const int32_t b = AllocateFileRecord(h);
  const int32_t last = h->header.last_entry;
  if (last != 0) {
    // The old last entry is made current to receive its forward link; unloading it below queues
    // the change. The calendar that the new entry starts with is therefore the one of this entry.
    LoadDataFileEntry(h, last);
    h->entry.next = b;
    h->entry_changed = true;
  } else {
    h->header.first_entry = b;
  }
  LoadDataFileEntry(h, 0);
  h->header.last_entry = b;
  ++h->header.series_count;
  h->header_changed = true;
  NewEntry(&h->entry, last);
  h->entry_record = b;
  h->entry_changed = true;
  h->buffer = nullptr;
}

void LoadDataFileEntry(DataFileHandle* h, int32_t record) {
  // Loading the current entry again keeps its unsaved changes and its position in the values;
  // record 0 does not take this way out.
  if (record != 0 && record == h->entry_record) return;
  if (h->entry_record != 0 && h->entry_changed) WriteDataFileEntry(h);
  // Cleared before the read, so that an error raised while reading leaves no entry current rather
  // than a half-checked one. With record 0, the fields of h->entry keep their old contents.
  h->entry_record = 0;
  h->entry_changed = false;
  h->buffer = nullptr;
  if (record == 0) return;
  ReadEntry(h, record, &h->entry, true);
  h->entry_record = record;
}

void WriteDataFileEntry(DataFileHandle* h) {
  if (h->entry_record == 0) return;
  const EntryCalendarStatus s = WriteEncoded(h, h->entry_record, h->entry);
  h->entry_changed = false;
  // The record is remembered, not the calendar: writing entry 5 twice warns once, but writing
  // entry 8 with an unknown calendar in between makes 5 warn again.
  if (s == EntryCalendarStatus::kUnknown && h->warned_record != h->entry_record) {
    h->warned_record = h->entry_record;
    const std::string name = NameText(h->entry.name);
    ReportWarning(1834, name);
  }
}

// Deleting 5 from the directory 2, 5, 9 sets the next link of 2 to 9 and the back link of 9 to 2.
// The free chain then runs from record 5 through its data blocks to the records that were free
// before.
void DeleteDataFileEntry(DataFileHandle* h) {
  const int32_t record = h->entry_record;
  if (record == 0) return;
  const int32_t prev = h->entry.prev;
  const int32_t next = h->entry.next;
  // The data go first: a damaged chain stops the deletion before any link changes.
  FreeRecordChain(h, h->entry.first_block);
  h->entry.first_block = 0;
  if (h->header.first_entry == record) h->header.first_entry = next;
  if (h->header.last_entry == record) h->header.last_entry = prev;
  // The entry record joins the free chain.
  h->entry.next = h->header.free_head;
  h->header.free_head = record;
  WriteDataFileEntry(h);
  // Unloads the freed record before the neighbours are edited, since they pass through the same
  // h->entry.
  LoadDataFileEntry(h, 0);
  if (prev != 0) {
    LoadDataFileEntry(h, prev);
    h->entry.next = next;
    h->entry_changed = true;
  }
  if (next != 0) {
    LoadDataFileEntry(h, next);
    h->entry.prev = prev;
    h->entry_changed = true;
  } else {
    LoadDataFileEntry(h, 0);
  }
  h->buffer = nullptr;
  --h->header.series_count;
  h->header_changed = true;
}

// Copies the blank-padded field as it is, with no terminating NUL.
void GetDataFileEntryName(const DataFileHandle* h, char* out16) { std::memcpy(out16, h->entry.name, kNameFieldLength); }

void SetDataFileEntryName(DataFileHandle* h, const char* name) {
  NamePadUpper(h->entry.name, name);
  h->entry_changed = true;
}

void GetDataFileEntryCalendar(const DataFileHandle* h, CalendarScheme* out) { *out = ToCalendarScheme(h->entry.calendar); }

void SetDataFileEntryCalendar(DataFileHandle* h, const CalendarScheme& calendar) {
  // Converted into a local first, so a calendar that is refused leaves the entry unchanged.
  FileCalendar c;
  if (!ToFileCalendar(calendar, &c)) {
    const std::string name = NameText(h->entry.name);
    RaiseError(1853, name);
  }
  h->entry.calendar = c;
  h->entry_changed = true;
}

int GetDataFileEntryComments(const DataFileHandle* h, char (*out)[kCommentLength]) {
  if (out) std::memcpy(out, h->entry.comments, sizeof h->entry.comments);
  return h->entry.comment_count;
}

void GetDataFileEntryComment(const DataFileHandle* h, int line, char* out80) {
  // The test against 2 guards the array in its own right, whatever the count says.
  if (line >= 0 && line < 2 && line < h->entry.comment_count) {
    std::memcpy(out80, h->entry.comments[line], kCommentLength);
    out80[kCommentLength - 1] = '\0';
  } else {
    out80[0] = '\0';
  }
}

void SetDataFileEntryComments(DataFileHandle* h, int count, const char (*lines)[kCommentLength]) {
  // Lines beyond the new count keep their old text in the entry.
  h->entry.comment_count = static_cast<int16_t>(std::clamp(count, 0, 2));
  if (lines) {
    for (int i = 0; i < h->entry.comment_count; ++i) std::memcpy(h->entry.comments[i], lines[i], kCommentLength);
  }
  h->entry_changed = true;
}

// Leaves comment_count alone: a line set at index 1 is not returned by GetDataFileEntryComment
// until the count is 2.
void SetDataFileEntryComment(DataFileHandle* h, int line, const char* text) {
  if (line < 0 || line > 1) return;
  char* field = h->entry.comments[line];
  // Zeroing the whole field supplies the terminator and removes the tail of a longer earlier text.
  std::memset(field, 0, kCommentLength);
  for (int i = 0; text && i < kCommentLength - 1 && text[i]; ++i) field[i] = text[i];
  h->entry_changed = true;
}

int32_t GetDataFileEntryObsCount(const DataFileHandle* h) { return h->entry.obs_count; }

int32_t GetDataFileEntryOffset(const DataFileHandle* h) { return h->entry.first_offset; }

void SetDataFileEntryOffset(DataFileHandle* h, int32_t before) {
  h->entry.first_offset = before > 0 ? before : 0;
  h->entry_changed = true;
}

// ---- Values --------------------------------------------------------------------------------------

void SetDataFileBlockBuffer(DataFileHandle* h, DataBlockBuffer* buffer) { h->buffer = buffer; }

// Does nothing while the block held still has values. Otherwise it follows the block's next link
// or, with no block held, begins at the entry's first block. The position moves only after the
// read has succeeded.
void LoadNextDataFileBlock(DataFileHandle* h) {
  DataBlockBuffer* b = h->buffer ? h->buffer : TakeSharedBuffer(h);
  if (b->record != 0 && b->index < kValuesPerBlock) return;
  int32_t next;
  if (b->record != 0) {
    next = b->block.next;
  } else {
    b->visited.clear();
    next = h->entry.first_block;
  }
  ReadChainBlock(h, h->entry, next, &b->visited, &b->block);
  b->record = next;
  b->index = 0;
}

// Does not compare with the entry's count: the caller must stop at obs_count, since the last block
// may have unused places after it.
double ReadNextDataFileValue(DataFileHandle* h) {
  LoadNextDataFileBlock(h);
  DataBlockBuffer* b = h->buffer;
  return b->block.values[b->index++];
}

void ReadDataFileValues(DataFileHandle* h, int32_t count, double* out) {
  // Restarts from the first value and replaces a buffer the caller had set.
  TakeSharedBuffer(h);
  for (int32_t i = 0; i < count; ++i) out[i] = ReadNextDataFileValue(h);
}

// A full block is held back until the next value arrives, because its forward link is known only
// then. When block 7 is full and record 8 is allocated, 7 is queued with next 8 and an empty block
// with prev 7 takes its place. The block in hand and the entry's link to the chain are settled by
// FinishDataFileValues.
void AppendDataFileValue(DataFileHandle* h, double value) {
  DataBlockBuffer* b = h->buffer ? h->buffer : TakeSharedBuffer(h);
  if (b->record == 0 || b->index >= kValuesPerBlock) {
    if (b->record != 0) CheckVersion3Count(h, h->entry.name, static_cast<int64_t>(b->values_written) + 1);
    const int32_t record = AllocateFileRecord(h);
    int32_t prev = 0;
    if (b->record != 0) {
      b->block.next = record;
      WriteEncoded(h, b->record, b->block);
      prev = b->record;
    } else {
      b->first_block = record;
      b->values_written = 0;
    }
    b->block = DataBlock{};
    b->block.prev = prev;
    b->index = 0;
    b->record = record;
  }
  b->block.values[b->index++] = value;
  ++b->values_written;
}

// Ends a stream of appended values: queues the last block and enters the chain in the entry. With
// nothing appended the entry becomes empty. A chain the entry had before is not freed here;
// WriteDataFileValues does that beforehand.
void FinishDataFileValues(DataFileHandle* h) {
  DataBlockBuffer* b = h->buffer;
  if (b && b->record != 0) {
    b->block.next = 0;
    WriteEncoded(h, b->record, b->block);
    h->entry.first_block = b->first_block;
    h->entry.obs_count = b->values_written;
    b->Clear();
  } else {
    h->entry.first_block = 0;
    h->entry.obs_count = 0;
  }
  h->buffer = nullptr;
  h->entry_changed = true;
}

void WriteDataFileValues(DataFileHandle* h, int32_t count, const double* values) {
  count = std::max(count, 0);
  CheckVersion3Count(h, h->entry.name, count);
  // Counts the old blocks as available, since they are freed next. A refusal here leaves the old
  // values in place.
  EnsureRecords(h, BlocksFor(count), h->entry.first_block != 0 ? BlocksFor(h->entry.obs_count) : 0);
  FreeRecordChain(h, h->entry.first_block);
  // Cleared at once, so that an error while the new values are written does not leave the entry
  // pointing at freed records.
  h->entry.first_block = 0;
  h->entry.obs_count = 0;
  h->entry_changed = true;
  TakeSharedBuffer(h);
  for (int32_t i = 0; i < count; ++i) AppendDataFileValue(h, values[i]);
  FinishDataFileValues(h);
}

// ---- Copy ------------------------------------------------------------------------------------------

void CopyDataFileSeries(DataFileHandle* source, DataFileHandle* target) {
  // A copy, because the loop needs the source's count and first block whatever happens to the
  // current entry meanwhile.
  const DataFileEntry from = source->entry;
  const int32_t n = from.obs_count;
  const int32_t blocks = BlocksFor(n);
  CheckVersion3Count(target, from.name, n);
  EnsureRecords(target, 1 + static_cast<int64_t>(blocks));
  SelectDataFileEntry(target, 0);
  const int32_t prev = target->entry.prev;
  // Brings over name, calendar, comments, offset and count. The links are record numbers of the
  // source file, so they are replaced: prev by the one just set in the target, next and
  // first_block by 0.
  target->entry = from;
  target->entry.prev = prev;
  target->entry.next = 0;
  target->entry.first_block = 0;
  target->entry_changed = true;
  std::unordered_set<int32_t> visited;
  DataBlock work;
  int32_t source_next = from.first_block;
  int32_t previous_target = 0;
  for (int32_t i = 0; i < blocks; ++i) {
    const int32_t record = AllocateFileRecord(target);
    if (previous_target != 0) {
      // One block buffer serves both files: the previous block is queued with its forward link
      // before the next source block overwrites it. Source blocks 9, 4 may thus become target
      // blocks 3, 4, with their links rewritten.
      work.next = record;
      WriteEncoded(target, previous_target, work);
    } else {
      target->entry.first_block = record;
    }
    ReadChainBlock(source, from, source_next, &visited, &work);
    // Saved before work.next is replaced by a record number of the target.
    source_next = work.next;
    work.prev = previous_target;
    previous_target = record;
  }
  if (previous_target != 0) {
    work.next = 0;
    WriteEncoded(target, previous_target, work);
  }
  WriteDataFileEntry(target);
}

// Adds to whatever series the target already has. The walk relies on the source's current entry,
// which copying reads but does not change while the two handles are separate.
void CopyDataFileSeriesAll(DataFileHandle* source, DataFileHandle* target) {
  RewindDataFileDirectory(source);
  while (NextDataFileEntry(source)) CopyDataFileSeries(source, target);
  if (!FlushDataFile(target)) RaiseError(1808);
}
