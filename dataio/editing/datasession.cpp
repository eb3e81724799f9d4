#include "dataio/editing/datasession.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/base/errors.h"
#include "core/base/names.h"
#include "core/io/iounits.h"
#include "dataio/engine/engineflags.h"

namespace {
constexpr size_t kReadBufferBytes = size_t{1} << 16;

// The same file however named (links, relative names); false when either is missing.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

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
  char lines[2][kCommentLength] = {};
  info.comment_count = GetDataFileEntryComments(h, lines);
  for (int i = 0; i < info.comment_count && i < 2; ++i) {
    std::string line(lines[i], strnlen(lines[i], kCommentLength));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    info.comments[i] = line;
  }
  return info;
}

// A plain series name checked and upper-cased (error 113).
std::string CheckedSeriesName(const std::string& name) {
  char checked[kNameLength + 1] = {};
  name.copy(checked, kNameLength);
  if (name.size() > kNameLength || !IsValidSeriesName(checked)) RaiseError(113, name);
  return checked;
}

// Stores the values at entry first of the calendar into the current entry.
void WriteEntrySeries(DataFileHandle* h, const CalendarScheme& calendar, int32_t first,
                      const std::vector<double>& values) {
  // Where the values start within the calendar: a panel or intraday
  // calendar keeps its own start, with the entries before the first value.
  CalendarScheme stored;
  int32_t before = 0;
  StoredCalendarAt(first, calendar, &stored, &before);
  SetDataFileEntryCalendar(h, stored);
  SetDataFileEntryOffset(h, before);
  WriteDataFileValues(h, static_cast<int32_t>(values.size()), values.data());
}

void SetEntryComments(DataFileHandle* h, const std::vector<std::string>& comments) {
  char lines[2][kCommentLength] = {};
  int count = 0;
  for (size_t i = 0; i < comments.size() && i < 2; ++i) {
    comments[i].copy(lines[i], kCommentLength - 1);
    if (!comments[i].empty()) count = static_cast<int>(i) + 1;
  }
  SetDataFileEntryComments(h, count, lines);
}

// The record of the first entry of that name in the handle's file; 0 when none.
int32_t FindInHandle(DataFileHandle* h, const std::string& name) {
  RewindDataFileDirectory(h);
  while (NextDataFileEntry(h)) {
    char padded[kNameFieldLength + 1] = {};
    GetDataFileEntryName(h, padded);
    if (NameEqual(padded, name.c_str())) return GetDataFileEntryRecord(h);
  }
  return 0;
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
  // The directory's entries lie a few records apart: a large buffer serves
  // many of them (a seek within it reads nothing) where the default one
  // read the file again for almost every entry.
  if (!buffer_) buffer_ = std::make_unique<char[]>(kReadBufferBytes);
  std::setvbuf(stream_, buffer_.get(), _IOFBF, kReadBufferBytes);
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
  ++generation_;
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
  out.reserve(static_cast<size_t>(std::max(CountDataFileSeries(&handle_), 0)));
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
  return FindInHandle(&handle_, name);
}

std::vector<double> DataFileSession::ReadSeries(int32_t record) {
  SelectDataFileEntry(&handle_, record);
  std::vector<double> values(static_cast<size_t>(GetDataFileEntryObsCount(&handle_)));
  ReadDataFileValues(&handle_, static_cast<int32_t>(values.size()), values.data());
  return values;
}

template <typename Change>
void DataFileSession::Replace(Change change) {
  if (!stream_) RaiseError(1803, path_);
  if (read_only_) RaiseError(1897, path_);
  // What another writer put there since would be lost under this view of
  // the old file.
  if (!(IdentifyFile(path_) == identity_) || StreamSize(stream_) != identity_.size) RaiseError(1885, path_);
  FileReplacement replacement;
  BeginReplacementOrRaise(&replacement, path_);
  std::FILE* t = replacement.stream();
  if (!DataFileCopyBytes(stream_, t) || !DataFileFlush(t)) RaiseError(1808);
  DataFileHandle th;
  th.quiet_calendars = true;  // told when the file was opened
  OpenDataFileOrRaise(t, &th, path_.c_str());
  change(&th);
  if (!FlushDataFile(&th)) RaiseError(1808);
  const bool durable = replacement.Commit(nullptr);

  // The file is the new one now: read on from it.
  const std::string path = path_;
  Close();
  path_ = path;
  OpenPath();
  // Saved, but the folder did not confirm the new name is on the disk.
  if (!durable) RaiseError(1808);
}

int32_t DataFileSession::ReplaceSeries(int32_t record, const std::string& name, const CalendarScheme& calendar,
                                       const std::vector<double>& values, int32_t first,
                                       const std::vector<std::string>* comments) {
  if (!stream_) RaiseError(1803, path_);
  const std::string checked = CheckedSeriesName(name);
  if (record == 0 && FindSeries(checked) != 0) RaiseError(1831, checked);
  int32_t written = 0;
  Replace([&](DataFileHandle* th) {
    SelectDataFileEntry(th, record);
    SetDataFileEntryName(th, checked.c_str());
    if (comments) SetEntryComments(th, *comments);
    WriteEntrySeries(th, calendar, first, values);
    WriteDataFileEntry(th);
    written = GetDataFileEntryRecord(th);
  });
  return written;
}

void DataFileSession::DeleteSeries(const std::vector<int32_t>& records) {
  if (records.empty()) return;
  Replace([&](DataFileHandle* th) {
    for (int32_t r : records) {
      SelectDataFileEntry(th, r);
      DeleteDataFileEntry(th);
    }
  });
}

int32_t DataFileSession::SetNameAndComments(int32_t record, const std::string& name,
                                            const std::vector<std::string>& comments) {
  if (!stream_) RaiseError(1803, path_);
  const std::string checked = CheckedSeriesName(name);
  for (const DataFileSeriesInfo& e : Entries())
    if (e.record != record && NameEqual(e.name.c_str(), checked.c_str())) RaiseError(1831, checked);
  int32_t written = 0;
  Replace([&](DataFileHandle* th) {
    SelectDataFileEntry(th, record);
    SetDataFileEntryName(th, checked.c_str());
    SetEntryComments(th, comments);
    WriteDataFileEntry(th);
    written = GetDataFileEntryRecord(th);
  });
  return written;
}

void DataFileSession::AppendSeriesFrom(const std::string& source, const std::vector<int32_t>& records) {
  if (!stream_) RaiseError(1803, path_);
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (!in) RaiseError(1803, source);
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{in};
  DataFileHandle sh;
  OpenDataFileOrRaise(in, &sh, source.c_str());
  Replace([&](DataFileHandle* th) {
    if (records.empty()) {
      RewindDataFileDirectory(&sh);
      while (NextDataFileEntry(&sh)) CopyDataFileSeries(&sh, th);
    } else {
      for (int32_t r : records) {
        SelectDataFileEntry(&sh, r);
        CopyDataFileSeries(&sh, th);
      }
    }
  });
}

void DataFileSession::StoreSeries(const std::vector<DataFileNewSeries>& series) {
  if (!stream_) RaiseError(1803, path_);
  std::vector<std::string> names;
  for (const DataFileNewSeries& s : series) names.push_back(CheckedSeriesName(s.name));
  Replace([&](DataFileHandle* th) {
    for (size_t i = 0; i < series.size(); ++i) {
      SelectDataFileEntry(th, FindInHandle(th, names[i]));
      SetDataFileEntryName(th, names[i].c_str());
      WriteEntrySeries(th, series[i].calendar, series[i].first, series[i].values);
      if (!series[i].comments.empty()) SetEntryComments(th, series[i].comments);
      WriteDataFileEntry(th);
    }
  });
}

void DataFileSession::WriteSeriesTo(const std::string& target, const std::vector<int32_t>& records,
                                    const char* progress_title) {
  if (!stream_) RaiseError(1803, path_);
  // Another window's file replaced under it would be written back over by
  // its next change; its own file is the user's to rewrite.
  if (!SameFile(target, path_)) RefuseHeldDataFile("MOLV", target);
  FileReplacement replacement;
  BeginReplacementOrRaise(&replacement, target);
  DataFileHandle th;
  CreateDataFile(replacement.stream(), &th, 4);
  {
    ProgressBoxScope box(progress_title);
    const int32_t count = static_cast<int32_t>(std::min<size_t>(records.size(), INT32_MAX));
    box.SetRange(1, count);
    for (int32_t i = 0; i < count; ++i) {
      SelectDataFileEntry(&handle_, records[static_cast<size_t>(i)]);
      CopyDataFileSeries(&handle_, &th);
      box.SetPosition(i + 1);
    }
  }
  if (!FlushDataFile(&th)) RaiseError(1808);
  if (!replacement.Commit(nullptr)) RaiseError(1808);
}

// ---- Files held by windows ----------------------------------------------------------

namespace {
std::vector<std::pair<const void*, std::string>>& Held() {
  static std::vector<std::pair<const void*, std::string>> held;
  return held;
}
}  // namespace

void HoldDataFile(const void* owner, const std::string& path) {
  ReleaseDataFile(owner);
  Held().emplace_back(owner, path);
}

void ReleaseDataFile(const void* owner) {
  std::erase_if(Held(), [owner](const auto& h) { return h.first == owner; });
}

bool DataFileHeld(const std::string& path) {
  for (const auto& h : Held())
    if (SameFile(path, h.second)) return true;
  return false;
}

void RefuseHeldDataFile(const std::string& unit, const std::string& path) {
  for (const auto& h : Held())
    if (SameFile(path, h.second)) RaiseError(1802, unit, "the data-file window of " + h.second);
}
