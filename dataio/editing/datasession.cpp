#include "dataio/editing/datasession.h"

#include "core/base/errors.h"
#include "core/base/names.h"
#include "core/io/iounits.h"

namespace {
DataFileSeriesInfo CurrentInfo(DataFileHandle* h) {
  DataFileSeriesInfo info;
  info.record = GetDataFileEntryRecord(h);
  char padded[kNameFieldLength];
  GetDataFileEntryName(h, padded);
  char name[kNameLength + 1];
  NameUnpad(name, padded);
  info.name = name;
  GetDataFileEntryCalendar(h, &info.calendar);
  info.offset = GetDataFileEntryOffset(h);
  info.count = GetDataFileEntryObsCount(h);
  info.comment_count = GetDataFileEntryComments(h, nullptr);
  return info;
}
}  // namespace

void DataFileSession::Open(const std::string& path) {
  Close();
  path_ = path;
  OpenPath();
}

void DataFileSession::OpenPath() {
  stream_ = std::fopen(path_.c_str(), "rb");
  if (!stream_) {
    const std::string path = path_;
    path_.clear();
    RaiseError(1803, path);
  }
  struct Undo {
    DataFileSession* session;
    bool done = false;
    ~Undo() {
      if (!done) session->Close();
    }
  } undo{this};
  identity_ = IdentifyFile(path_);
  handle_ = DataFileHandle{};
  OpenDataFileOrRaise(stream_, &handle_, path_.c_str());
  // A record on two chains would be handed out again by the next change.
  CheckDataFileStructure(&handle_);
  undo.done = true;
}

void DataFileSession::Close() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  handle_ = DataFileHandle{};
  identity_ = FileIdentity{};
  path_.clear();
}

std::vector<DataFileSeriesInfo> DataFileSession::Entries() {
  std::vector<DataFileSeriesInfo> out;
  if (!stream_) return out;
  RewindDataFileDirectory(&handle_);
  while (NextDataFileEntry(&handle_)) out.push_back(CurrentInfo(&handle_));
  return out;
}

DataFileSeriesInfo DataFileSession::Entry(int32_t record) {
  SelectDataFileEntry(&handle_, record);
  return CurrentInfo(&handle_);
}

int32_t DataFileSession::FindSeries(const std::string& name) {
  if (!stream_) return 0;
  RewindDataFileDirectory(&handle_);
  while (NextDataFileEntry(&handle_)) {
    char padded[kNameFieldLength + 1] = {};
    GetDataFileEntryName(&handle_, padded);
    if (NameEqual(padded, name.c_str())) return GetDataFileEntryRecord(&handle_);
  }
  return 0;
}

std::vector<double> DataFileSession::ReadSeries(int32_t record) {
  SelectDataFileEntry(&handle_, record);
  std::vector<double> values(static_cast<size_t>(GetDataFileEntryObsCount(&handle_)));
  ReadDataFileValues(&handle_, static_cast<int32_t>(values.size()), values.data());
  return values;
}

int32_t DataFileSession::ReplaceSeries(int32_t record, const std::string& name, const CalendarScheme& calendar,
                                       const std::vector<double>& values, int32_t first) {
  if (!stream_) RaiseError(1803, path_);
  char checked[kNameLength + 1] = {};
  name.copy(checked, kNameLength);
  if (name.size() > kNameLength || !IsValidSeriesName(checked)) RaiseError(113, name);
  // What another writer put there since would be lost under this view of
  // the old file.
  if (!(IdentifyFile(path_) == identity_) || StreamSize(stream_) != identity_.size) RaiseError(1885, path_);
  if (record == 0 && FindSeries(checked) != 0) RaiseError(1831, checked);

  FileReplacement replacement;
  BeginReplacementOrRaise(&replacement, path_);
  std::FILE* t = replacement.stream();
  if (!DataFileCopyBytes(stream_, t) || !DataFileFlush(t)) RaiseError(1808);
  DataFileHandle th;
  th.quiet_calendars = true;  // told when the file was opened
  OpenDataFileOrRaise(t, &th, path_.c_str());
  SelectDataFileEntry(&th, record);
  SetDataFileEntryName(&th, checked);
  // Where the values start within the calendar: a panel or intraday
  // calendar keeps its own start, with the entries before the first value.
  CalendarScheme stored;
  int32_t before = 0;
  StoredCalendarAt(first, calendar, &stored, &before);
  SetDataFileEntryCalendar(&th, stored);
  SetDataFileEntryOffset(&th, before);
  WriteDataFileValues(&th, static_cast<int32_t>(values.size()), values.data());
  WriteDataFileEntry(&th);
  const int32_t written = GetDataFileEntryRecord(&th);
  if (!FlushDataFile(&th)) RaiseError(1808);
  const bool durable = replacement.Commit(nullptr);

  // The file is the new one now: read on from it.
  const std::string path = path_;
  Close();
  path_ = path;
  OpenPath();
  // Saved, but the folder did not confirm the new name is on the disk.
  if (!durable) RaiseError(1808);
  return written;
}
