// The record layer of the native data file: one open file through a
// caller-owned handle that holds the decoded header and one decoded directory
// entry (the current entry). Callers never see the file's version.
//
// Everything read from a file is checked before it is used: links must name
// records 2..records in use, records in use must lie within the file, counts
// must be possible, and a walk longer than the records in use is a cycle.
// Faults of the header are error 1827; of an entry, a data block or a chain,
// error 1828. Nothing is handed to the date arithmetic that it cannot work
// with: an entry whose calendar is unknown reads as undated (warning 1852).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <unordered_set>
#include <vector>

#include "core/calendar/calendar.h"
#include "dataio/native/records.h"

// A decoded data block and the position of a stream of values in its chain.
struct DataBlockBuffer {
  DataBlock block;
  int32_t record = 0;          // the block held (0 = none)
  int32_t first_block = 0;     // of the series being written
  int32_t values_written = 0;  // since the series was started
  int32_t index = 0;           // of the next value within the block
  // Blocks read since the chain was started: a block met twice is a cycle.
  std::unordered_set<int32_t> visited;
  void Clear();
};

struct DataFileHandle {
  DataFileHeader header;
  DataFileEntry entry;
  int32_t entry_record = 0;  // 0 = no entry loaded
  bool header_changed = false;
  bool entry_changed = false;
  std::FILE* stream = nullptr;
  DataBlockBuffer* buffer = nullptr;  // null = the shared one, not in use
  int version = 4;
  // Steps of the directory walk since its start.
  int32_t walk_steps = 0;
  // The last entry record for which warning 1834 was given (an entry
  // rewritten in place does not repeat it).
  int32_t warned_record = 0;
  // Entries whose unknown calendar has been reported (warning 1852); with
  // quiet_calendars none is (a file being rebuilt from one already read).
  std::unordered_set<int32_t> unknown_calendars_told;
  bool quiet_calendars = false;
  // Records written wait here and reach the stream in runs of consecutive
  // records, at FlushDataFile or once many wait: a file written series by
  // series costs a few large writes, not a seek and a write for each record.
  // Reads see them first.
  std::map<int32_t, RawRecord> pending;
  // Consecutive records read in one go, so that walking a directory and its
  // data reads the file in large pieces rather than a seek for each record.
  std::vector<uint8_t> window;
  int32_t window_first = 0;
  int32_t window_records = 0;
};

// How many records a handle keeps waiting before it writes them (1: each
// at once, as they are made); returns the limit it replaces.
size_t SetPendingRecordLimit(size_t records);

// ---- File level ------------------------------------------------------------
// An empty file's header (records in use 1); nothing is written until
// FlushDataFile. The stream may be null (a file that will be created later).
void CreateDataFile(std::FILE* stream, DataFileHandle* handle, int version);
// False when the stream holds no data file (no magic, an unknown version, or
// no whole header record); error 1827 when the header is damaged: records in
// use 0, past the end of the file or beyond the version's limit, a first,
// last or free link outside 2..records in use, counts that disagree; error
// 1828 when the free chain is damaged or loops.
bool OpenDataFile(std::FILE* stream, DataFileHandle* handle);
// OpenDataFile with error 1827 (naming the file) for a stream that holds no
// data file.
void OpenDataFileOrRaise(std::FILE* stream, DataFileHandle* handle, const char* file_name);
// Writes back a changed entry (and unloads it), a changed header and every
// record still waiting, then flushes; false when the flush fails (a failed
// write of a record is error 1808, a failed seek 1811).
bool FlushDataFile(DataFileHandle* handle);
int GetDataFileVersion(const DataFileHandle* handle);
int32_t CountDataFileSeries(const DataFileHandle* handle);
int32_t GetDataFileEntryRecord(const DataFileHandle* handle);

// Walks the whole file: every directory entry, block chain and the free chain.
// Each record may lie on one chain only and a chain's back links must agree
// (else error 1828); the directory's ends and length must match the header
// (else error 1827). An entry's calendar must be one a series can have (1827).
// Faults met on the way are those of the walk (1827, 1828). Used before a
// file is edited, so that no record in use is ever handed out again.
// With visit, each entry in directory order is made the current one and
// visited as it passes (a reader of the directory need not walk it again);
// warning 1852 is then given for each unknown calendar, as the walk of the
// directory would, once the whole file has passed. No entry is current
// afterwards.
void CheckDataFileStructure(DataFileHandle* handle, const std::function<void(DataFileHandle*)>& visit = nullptr);

// ---- Records ------------------------------------------------------------------
// The head of the free chain, or a new record past the records in use (error
// 1850 past the version's limit).
int32_t AllocateFileRecord(DataFileHandle* handle);
// Puts the chain that starts at the record in front of the free chain.
void FreeRecordChain(DataFileHandle* handle, int32_t first_record);

// ---- Directory walk and entries -------------------------------------------------
void RewindDataFileDirectory(DataFileHandle* handle);
bool NextDataFileEntry(DataFileHandle* handle);
// With a record, loads that entry; with 0, appends a new last entry (its
// calendar is left as it was: the caller sets it).
void SelectDataFileEntry(DataFileHandle* handle, int32_t record);
void LoadDataFileEntry(DataFileHandle* handle, int32_t record);
void WriteDataFileEntry(DataFileHandle* handle);
// Removes the current series; the current entry is afterwards its successor,
// or none.
void DeleteDataFileEntry(DataFileHandle* handle);

// Field access on the current entry; setters mark it changed.
void GetDataFileEntryName(const DataFileHandle* handle, char* out16);
void SetDataFileEntryName(DataFileHandle* handle, const char* name);
void GetDataFileEntryCalendar(const DataFileHandle* handle, CalendarScheme* out);
// Error 1853 when a field of the calendar does not fit the file.
void SetDataFileEntryCalendar(DataFileHandle* handle, const CalendarScheme& calendar);
// The comment count; both 80-byte lines are copied when out is not null.
int GetDataFileEntryComments(const DataFileHandle* handle, char (*out)[kCommentLength]);
// The line (byte 79 a NUL) when the index is below the count, else "".
void GetDataFileEntryComment(const DataFileHandle* handle, int line, char* out80);
// count 0..2 (others are brought into that range); lines may be null.
void SetDataFileEntryComments(DataFileHandle* handle, int count, const char (*lines)[kCommentLength]);
// Line 0 or 1 (others ignored): at most 79 characters are kept.
void SetDataFileEntryComment(DataFileHandle* handle, int line, const char* text);
int32_t GetDataFileEntryObsCount(const DataFileHandle* handle);
// Entries of the entry's calendar before its first value (0 in older files).
int32_t GetDataFileEntryOffset(const DataFileHandle* handle);
void SetDataFileEntryOffset(DataFileHandle* handle, int32_t before);

// ---- Values of the current series --------------------------------------------------
void SetDataFileBlockBuffer(DataFileHandle* handle, DataBlockBuffer* buffer);
// Reads the first count values (count at most the observations stored).
void ReadDataFileValues(DataFileHandle* handle, int32_t count, double* out);
double ReadNextDataFileValue(DataFileHandle* handle);
void LoadNextDataFileBlock(DataFileHandle* handle);
// Replaces the series' values; the old chain is freed first.
void WriteDataFileValues(DataFileHandle* handle, int32_t count, const double* values);
void AppendDataFileValue(DataFileHandle* handle, double value);
void FinishDataFileValues(DataFileHandle* handle);

// ---- Copy ---------------------------------------------------------------------------
// The source's current series becomes the target's new last entry.
void CopyDataFileSeries(DataFileHandle* source, DataFileHandle* target);
// Every series of the source, in order; then the target is flushed. Copying
// between handles of different versions converts the file.
void CopyDataFileSeriesAll(DataFileHandle* source, DataFileHandle* target);
