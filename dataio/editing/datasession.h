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

  // The series in directory order.
  std::vector<DataFileSeriesInfo> Entries();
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
  // Returns the record. Errors 1808 (a write, flush or
  // sync failed), 1835 (the rename), 1871, 1885 (the file changed since it
  // was opened or last saved): the file is then as it was. The session stays
  // open on the file either way.
  int32_t ReplaceSeries(int32_t record, const std::string& name, const CalendarScheme& calendar,
                        const std::vector<double>& values, int32_t first = 1);

 private:
  // Opens path_ and checks its identity and structure.
  void OpenPath();
  std::FILE* stream_ = nullptr;
  DataFileHandle handle_;
  std::string path_;
  FileIdentity identity_;
};
