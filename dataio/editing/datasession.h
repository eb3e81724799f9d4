// One native data file opened by path for the windows that show and edit it:
// its directory entries, the values of a series, and series replaced or
// added. The file is never written in place: each change copies the file's
// bytes to a temporary in the same folder, changes the copy through the
// record layer (so every record number stays valid), syncs it and renames it
// over the file; the session then reads on from the new file. A failure at
// any point leaves the file as it was.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"
#include "dataio/native/datafile.h"
#include "dataio/native/fileops.h"

struct DataFileSeriesInfo {
  int32_t record = 0;  // the directory entry
  std::string name;    // without trailing blanks
  CalendarScheme calendar;
  int32_t offset = 0;  // entries of the calendar before the first value
  int32_t count = 0;
  int comment_count = 0;
  std::string comments[2];  // without trailing blanks
};

// A series to be written whole (drop, import): its values start at entry
// first of the calendar.
struct DataFileNewSeries {
  std::string name;
  CalendarScheme calendar;
  int32_t first = 1;
  std::vector<double> values;
  std::vector<std::string> comments;  // none: an existing entry keeps its own
};

class DataFileSession {
 public:
  DataFileSession() = default;
  ~DataFileSession() { Close(); }
  DataFileSession(const DataFileSession&) = delete;
  DataFileSession& operator=(const DataFileSession&) = delete;

  // Opens the file for reading and walks its whole structure: error 1803
  // when it cannot be opened, 1827 or 1828 when it is no whole data file.
  // A session already open is closed first.
  void Open(const std::string& path);
  void Close();
  bool IsOpen() const { return stream_ != nullptr; }
  const std::string& Path() const { return path_; }
  int Version() const { return handle_.version; }
  // Grows each time the session (re)opens its file, so after every change.
  uint64_t Generation() const { return generation_; }
  // A session opened read-only (the user asked so, or the file may not be
  // written) refuses every change with error 1897; the file is left alone.
  void SetReadOnly(bool on) { read_only_ = on; }
  bool ReadOnly() const { return read_only_; }

  // The series in directory order.
  std::vector<DataFileSeriesInfo> Entries();
  // How many there are, without reading them (the open held the header's
  // count to the directory).
  int32_t SeriesCount() const { return stream_ ? CountDataFileSeries(&handle_) : 0; }
  // The entry of the record (error 1828 for a record that is no entry).
  DataFileSeriesInfo Entry(int32_t record);
  // The first series of that name (case and trailing blanks ignored); 0
  // when there is none.
  int32_t FindSeries(const std::string& name);
  // All values of the series.
  std::vector<double> ReadSeries(int32_t record);

  // Writes the values as the series of the record (0: a new last entry,
  // error 1831 when the name is taken) under the name (error 113 when it is
  // no series name); the first value stands at entry first of the calendar.
  // With comments, the entry's comment lines are set in the same change (as
  // SetNameAndComments does). Returns the record. Errors 1808 (a write, flush or
  // sync failed), 1835 (the rename), 1871, 1885 (the file changed since it
  // was opened or last saved): the file is then as it was. The session stays
  // open on the file either way.
  int32_t ReplaceSeries(int32_t record, const std::string& name, const CalendarScheme& calendar,
                        const std::vector<double>& values, int32_t first = 1,
                        const std::vector<std::string>* comments = nullptr);

  // The changes below are each one replacement of the file, with the errors
  // of ReplaceSeries; a failure leaves the file as it was.
  // Removes the entries of the records.
  void DeleteSeries(const std::vector<int32_t>& records);
  // Names the entry (0: a new last entry without values) and sets its
  // comment lines (at most 2, 80 characters each; empty trailing lines are
  // not stored). Error 113 for no series name, 1831 when another entry has
  // the name. Returns the record.
  int32_t SetNameAndComments(int32_t record, const std::string& name, const std::vector<std::string>& comments);
  // Appends the series of the records of another data file (all of them
  // when records is empty), a name already here getting a second entry.
  void AppendSeriesFrom(const std::string& source, const std::vector<int32_t>& records);
  // Writes each series under its name: the first entry of that name is
  // replaced, other names are appended. Error 113 for a bad name, before
  // anything is written.
  void StoreSeries(const std::vector<DataFileNewSeries>& series);
  // A new version-4 data file at target (replaced whole when it exists)
  // holding the series of the records, in that order; a progress box of the
  // title counts the series meanwhile.
  void WriteSeriesTo(const std::string& target, const std::vector<int32_t>& records,
                     const char* progress_title = "Saving File");

 private:
  // Opens path_ and checks its identity and structure.
  void OpenPath();
  // Copies the file, lets change alter the copy, and puts the copy in the
  // file's place; the session then reads the new file.
  template <typename Change>
  void Replace(Change change);
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the stream's (it outlives the stream)
  DataFileHandle handle_;
  std::string path_;
  FileIdentity identity_;
  uint64_t generation_ = 0;
  bool read_only_ = false;
};

// Files that writable data-file windows hold: DEDIT and the writers refuse
// them (error 1802), as a window refuses write access to DEDIT's file.
// owner: the window, released when it closes.
void HoldDataFile(const void* owner, const std::string& path);
void ReleaseDataFile(const void* owner);
// True when a holder's file is the file at path (the same file, however named).
bool DataFileHeld(const std::string& path);
// Error 1802 for the unit when a window holds the file.
void RefuseHeldDataFile(const std::string& unit, const std::string& path);
