#include "dataio/editing/dedit.h"
#include "dataio/editing/datasession.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/calendar/calconvert.h"
#include "core/program/envopts.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/io/iounits.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/base/paths.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"
#include "dataio/native/fileops.h"

// The entries of the working list in order, with an index of their names:
// storing or finding a series by name costs the same however many the list
// holds. The index holds the first entry of each name; entries of the same
// name follow it in the list's order through their own links. Entries are
// only appended, so the order of appending is the list's.
class WorkingList {
 public:
  using Entries = std::vector<std::unique_ptr<DeditSeriesEntry>>;
  const Entries& entries() const { return entries_; }
  void Reserve(size_t n) {
    entries_.reserve(n);
    first_.reserve(n);
  }

  DeditSeriesEntry* Append(const char* name) {
    DeditSeriesEntry* e = entries_.emplace_back(std::make_unique<DeditSeriesEntry>()).get();
    e->order_ = ++appended_;
    CopyName(e, name);
    Link(e);
    return e;
  }

  // False when the entry is not in the list.
  bool Erase(DeditSeriesEntry* e) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [e](const auto& p) { return p.get() == e; });
    if (it == entries_.end() || !Unlink(e)) return false;
    entries_.erase(it);
    return true;
  }

  // Every entry marked deleted, in one pass.
  void EraseDeleted() {
    for (const auto& p : entries_)
      if (p->deleted) Unlink(p.get());
    std::erase_if(entries_, [](const auto& p) { return p->deleted; });
  }

  // The first entry not deleted under the name's key.
  DeditSeriesEntry* Find(const char* name) const {
    const auto found = first_.find(Key(name));
    if (found == first_.end()) return nullptr;
    for (DeditSeriesEntry* e = found->second; e; e = e->same_name_next_)
      if (!e->deleted) return e;
    return nullptr;
  }

  void Rename(DeditSeriesEntry* e, const char* name) {
    if (Key(name) == Key(e->name_)) {
      CopyName(e, name);
      return;
    }
    if (!Unlink(e)) ProgramBug("Dedit", __LINE__);
    CopyName(e, name);
    Link(e);
  }

  void Clear() {
    first_.clear();
    entries_.clear();
  }

 private:
  // A name as NameEqual sees it: upper case, blank-padded to 16.
  using NameKey = std::array<char, kNameLength>;
  struct KeyHash {
    size_t operator()(const NameKey& k) const { return std::hash<std::string_view>{}({k.data(), k.size()}); }
  };
  static NameKey Key(const char* name) {
    NameKey k;
    NamePadUpper(k.data(), name);
    return k;
  }
  static void CopyName(DeditSeriesEntry* e, const char* name) {
    char padded[kNameLength];
    NamePad(padded, name);
    NameUnpad(e->name_, padded);
  }
  // Puts the entry among those of its name, in the list's order.
  void Link(DeditSeriesEntry* e) {
    const auto [found, made] = first_.try_emplace(Key(e->name_), e);
    e->same_name_next_ = nullptr;
    if (made) return;
    DeditSeriesEntry*& head = found->second;
    if (e->order_ < head->order_) {
      e->same_name_next_ = head;
      head = e;
      return;
    }
    DeditSeriesEntry* p = head;
    while (p->same_name_next_ && p->same_name_next_->order_ < e->order_) p = p->same_name_next_;
    e->same_name_next_ = p->same_name_next_;
    p->same_name_next_ = e;
  }
  // Takes the entry out of the index; false when it is not there.
  bool Unlink(DeditSeriesEntry* e) {
    const auto found = first_.find(Key(e->name_));
    if (found == first_.end()) return false;
    DeditSeriesEntry** link = &found->second;
    while (*link && *link != e) link = &(*link)->same_name_next_;
    if (!*link) return false;
    *link = e->same_name_next_;
    e->same_name_next_ = nullptr;
    if (!found->second) first_.erase(found);
    return true;
  }

  Entries entries_;
  std::unordered_map<NameKey, DeditSeriesEntry*, KeyHash> first_;
  uint64_t appended_ = 0;
};

namespace {
constexpr int32_t kDeditMode = kUnitWrite | kUnitBinary | kUnitQuietFail;
// The file-kind argument of the open: native data files, no second prompt.
constexpr int kDataFileKind = 8;

struct DeditState {
  IOUnit* unit = nullptr;  // null: no file being edited
  WorkingList list;
  bool list_changed = false;
  bool save_failed = false;  // the last SAV failed and nothing changed since
  bool new_file = false;  // not on disk yet
  std::string path;       // the file's path
  DataFileHandle handle;  // on the unit's stream (read only: SAV never writes in place)
  FileIdentity identity;  // of the file as opened: SAV refuses a file changed since
};
DeditState g;
WorkingListClosingHook g_closing_hook = nullptr;

// The windows on the list close (and may save into it) before it goes.
void CloseListWindows() {
  if (g.unit && g_closing_hook) g_closing_hook();
}

bool Ask(const char* question, bool yes_is_default) { return Hooks().ask_yes_no(question, yes_is_default) == 1; }

std::string UpperName(const char* name) {
  char padded[kNameLength + 1] = {};
  NamePadUpper(padded, name);
  return padded;
}

// An entry of the working list from the current directory entry of a file.
void AddEntryFromFile(DataFileHandle* h) {
  char name[kNameFieldLength + 1] = {};
  GetDataFileEntryName(h, name);
  DeditSeriesEntry* e = NewWorkingEntry(name);
  GetDataFileEntryCalendar(h, &e->calendar);
  e->offset = GetDataFileEntryOffset(h);
  e->record = GetDataFileEntryRecord(h);
  e->comment_count = GetDataFileEntryComments(h, nullptr);
  e->count = GetDataFileEntryObsCount(h);
}

void ForgetFile() {
  g.list.Clear();
  g.list_changed = false;
  g.save_failed = false;
  g.new_file = false;
  g.path.clear();
  g.identity = FileIdentity{};
  g.handle = DataFileHandle{};
  if (g.unit) DeleteIOUnit(g.unit);
  g.unit = nullptr;
}

void FlushOrRaise(DataFileHandle* h) {
  if (!FlushDataFile(h)) RaiseError(1808);
}

// Opens the unit's file without prompting or a warning of the unit layer:
// DEDIT reports the failure itself.
bool OpenQuietly(IOUnit* u) {
  const bool batch = IOBatchMode();
  SetIOBatchMode(false);
  const int status = OpenIOUnitStream(u, kDeditMode, kDataFileKind);
  SetIOBatchMode(batch);
  return status > 0 && u->stream;
}

// Opens the unit on the edited file and the handle on its stream.
void OpenEditedFile() {
  IOUnit* u = g.unit;
  CloseIOUnitStream(u);
  u->file = g.path;
  u->mode = kDeditMode;
  if (!OpenQuietly(u)) RaiseError(1803, g.path);
  g.identity = IdentifyFile(g.path);
  OpenDataFileOrRaise(u->stream, &g.handle, g.path.c_str());
}

// Temporaries that a save killed midway left beside the file.
void ReportStaleTemporaries(const std::string& path) {
  for (const std::string& stale : StaleReplacementFiles(path)) ReportWarning(1872, stale, path);
}

// The list of the file's series, read as the whole file is checked: a record
// on two chains would be handed out again by the first save.
void CheckFileIntoList() {
  g.list.Reserve(static_cast<size_t>(std::max(CountDataFileSeries(&g.handle), 0)));
  CheckDataFileStructure(&g.handle, AddEntryFromFile);
}

void EnvMol(const char* file) {
  DeditOpen(file, false, false);
  if (g.unit) AliasIOUnit("DATA", "DEDIT", false);
}

// ---- Instructions ------------------------------------------------------------------
constexpr ParamTemplateWord kDeditTemplate[] = {TemplateWord(kParamWord, kTypeString), 0};
OptionList g_dedit_options;

void DeditInstruction() {
  const char* name = "";
  if (ParameterCount() >= 1 && (Slot(1).type & 0xFFF) == kTypeString && Slot(1).value.p)
    name = static_cast<const char*>(Slot(1).value.p);
  DeditOpen(name, OptionInt(0) != 0, OptionInt(1) != 0);
}
void SaveInstruction() { DeditSave(); }
void QuitInstruction() { DeditClose(); }
}  // namespace

// ---- The file -------------------------------------------------------------------------

void DeditOpen(const char* file_name, bool new_file, bool version3) {
  if (g.unit) {
    CloseListWindows();
    if (g.list_changed && Ask("Save current file?", true)) DeditSave();
    DeditClose();
  }
  std::string name = file_name ? file_name : "";
  if (name.empty()) {
    // Only a window can ask for the name; without one nothing is edited.
    char chosen[4096] = {};
    const int32_t mode = (new_file ? kUnitWrite | kUnitCreate : kUnitWrite) | kUnitBinary;
    if (!Hooks().prompt_unit_file("DEDIT", chosen, sizeof chosen, mode, kDataFileKind) || !chosen[0]) return;
    name = chosen;
  }
  const std::string path = DataDirectoryPath(name);
  // A name the system cannot look up (too long, say) counts as missing: the
  // file cannot be opened or created either, and that is reported then.
  std::error_code status_error;
  const bool exists = std::filesystem::exists(path, status_error);
  // A file a writable data-file window shows is that window's to change.
  if (exists) RefuseHeldDataFile("DEDIT", path);
  // Asked before the unit is taken: an answer that raises leaves no file edited.
  if (!new_file && !exists && !Ask("File Does Not Exist. Create?", true)) return;
  g.unit = AssignIOUnitFile("DEDIT", name.c_str(), kDeditMode);
  g.path = path;
  const int version = version3 ? 3 : 4;
  if (!new_file && exists) {
    if (!OpenQuietly(g.unit)) {
      // Creating it anew would replace what it holds.
      ForgetFile();
      RaiseError(1803, name);
    }
    struct Undo {
      bool done = false;
      ~Undo() {
        if (!done) ForgetFile();
      }
    } undo;
    g.identity = IdentifyFile(path);
    OpenDataFileOrRaise(g.unit->stream, &g.handle, name.c_str());
    CheckFileIntoList();
    undo.done = true;
    OutputPrintf("Editing data file \"%s\", %ld series\n", name, CountDataFileSeries(&g.handle));
    ReportStaleTemporaries(path);
    return;
  }
  // A new file: nothing is written (and an existing file stays) until SAV.
  g.new_file = true;
  CreateDataFile(nullptr, &g.handle, version);
  OutputPrintf("Editing data file \"%s\"\n", name);
  ReportStaleTemporaries(path);
}

void DeditSave() {
  if (!g.unit) RaiseError(1829);
  // The windows' edits reach the list before it is written.
  CloseListWindows();
  // A new file is created by its first save, even with no series in it.
  if (!g.list_changed && !g.new_file) return;
  // Until the list is saved, a failure is remembered: the question at the
  // end of the run does not try the same save again.
  struct Failure {
    bool saved = false;
    ~Failure() { g.save_failed = !saved; }
  } failure;
  for (const auto& p : g.list.entries()) {
    const DeditSeriesEntry& e = *p;
    if (!e.changed || e.deleted) continue;
    char name[kNameLength + 1];
    std::strncpy(name, e.name(), sizeof name);
    if (!IsValidSeriesName(name)) RaiseError(113, e.name());
  }
  // The file must be the one opened: what another writer put there since
  // would otherwise be lost under the list's view of the old file.
  if (!g.new_file && (!(IdentifyFile(g.path) == g.identity) || StreamSize(g.unit->stream) != g.identity.size))
    RaiseError(1870, g.path);
  const bool convert = !g.new_file && g.handle.version == 3 && Ask("Convert to version 4?", false);
  const std::string kept = ReplaceExtension(g.path, "b30");
  std::error_code kept_error;
  if (convert && (std::filesystem::exists(kept, kept_error) || kept_error)) RaiseError(1835, g.path, kept);

  // The new file is built beside the old one and takes its place whole.
  FileReplacement replacement;
  BeginReplacementOrRaise(&replacement, g.path);
  std::FILE* t = replacement.stream();
  DataFileHandle th;
  th.quiet_calendars = true;  // told when the file was opened
  std::map<int32_t, int32_t> moved;  // record in the old file -> record in the new one
  if (g.new_file) {
    CreateDataFile(t, &th, g.handle.version);
  } else if (convert) {
    // Series about to be deleted are not carried over.
    std::map<int32_t, bool> dropped;
    for (const auto& e : g.list.entries())
      if (e->deleted && e->record != 0) dropped[e->record] = true;
    CreateDataFile(t, &th, 4);
    RewindDataFileDirectory(&g.handle);
    while (NextDataFileEntry(&g.handle)) {
      const int32_t from = GetDataFileEntryRecord(&g.handle);
      if (dropped.count(from)) continue;
      CopyDataFileSeries(&g.handle, &th);
      moved[from] = GetDataFileEntryRecord(&th);
    }
  } else {
    if (!DataFileCopyBytes(g.unit->stream, t)) RaiseError(1808);
    if (!DataFileFlush(t)) RaiseError(1808);
    OpenDataFileOrRaise(t, &th, g.path.c_str());
  }
  auto in_new_file = [&](int32_t record) {
    if (!convert || record == 0) return record;
    const auto it = moved.find(record);
    return it == moved.end() ? 0 : it->second;
  };

  for (const auto& e : g.list.entries()) {
    const int32_t record = in_new_file(e->record);
    if (!e->deleted || record == 0) continue;
    SelectDataFileEntry(&th, record);
    DeleteDataFileEntry(&th);
  }
  FlushOrRaise(&th);
  // The record of each entry in the new file, in the list's order.
  std::vector<int32_t> records(g.list.entries().size(), 0);
  for (size_t i = 0; i < records.size(); ++i) {
    const DeditSeriesEntry& e = *g.list.entries()[i];
    if (e.deleted) continue;
    const int32_t record = in_new_file(e.record);
    if (!e.changed) {
      records[i] = record;
      continue;
    }
    SelectDataFileEntry(&th, record);
    SetDataFileEntryName(&th, e.name());
    SetDataFileEntryCalendar(&th, e.calendar);
    SetDataFileEntryOffset(&th, e.offset);
    if (e.own_comments) SetDataFileEntryComments(&th, e.comment_count, e.comments ? e.comments->line : nullptr);
    if (e.loaded) WriteDataFileValues(&th, e.count, e.values.data());
    WriteDataFileEntry(&th);
    records[i] = GetDataFileEntryRecord(&th);
  }
  FlushOrRaise(&th);
  // The old bytes of a converted file are kept under ".b30" (gone again when
  // the new file cannot take the name); the name stays present throughout.
  struct KeptCopy {
    std::string path;
    ~KeptCopy() {
      if (!path.empty()) std::remove(path.c_str());
    }
  } kept_copy;
  if (convert) {
    FileReplacement backup;
    BeginReplacementOrRaise(&backup, kept);
    if (!DataFileCopyBytes(g.unit->stream, backup.stream())) RaiseError(1808);
    // The folder is synced once, after the new file's rename.
    (void)backup.Commit(nullptr, false);
    kept_copy.path = kept;
  }
  const bool durable = replacement.Commit(nullptr);
  kept_copy.path.clear();

  // Saved: the list now describes the file.
  for (size_t i = 0; i < records.size(); ++i) {
    DeditSeriesEntry& e = *g.list.entries()[i];
    if (e.deleted) continue;
    e.record = records[i];
    if (e.changed) {
      e.changed = false;
      e.loaded = false;
      e.values = {};
      e.own_comments = false;
      e.comments.reset();
    }
    e.read_position = 0;
    e.buffer.Clear();
  }
  g.list.EraseDeleted();
  g.list_changed = false;
  g.new_file = false;
  failure.saved = true;
  OpenEditedFile();
  // Saved, but the folder did not confirm the new name is on the disk.
  if (!durable) RaiseError(1808);
}

void DeditClose() {
  if (!g.unit) RaiseError(1829);
  CloseListWindows();
  ForgetFile();
}

bool DeditFileOpen() { return g.unit != nullptr; }

bool DeditIsEditing(const std::string& path) {
  if (!g.unit || g.new_file) return false;
  const FileIdentity a = IdentifyFile(path), b = IdentifyFile(g.path);
  if (a.size < 0 || b.size < 0) return false;
  if (a.inode != 0 || b.inode != 0) return a.device == b.device && a.inode == b.inode;
  std::error_code ec;
  return std::filesystem::equivalent(path, g.path, ec);
}
bool DeditListChanged() { return g.unit != nullptr && g.list_changed; }
void MarkWorkingListChanged() {
  g.list_changed = true;
  g.save_failed = false;
}

bool OfferDeditSave() {
  if (!DeditListChanged()) return true;
  // Its message has been given once; the list stays unsaved.
  if (g.save_failed) return false;
  // The question itself can raise (a scripted answer that fits no button).
  ErrorTrapScope trap;
  try {
    if (!Ask("Save Changes to DEDIT file?", true)) return true;
    DeditSave();
  } catch (const InterpreterUnwind&) {
    // The message has been given; the file is as it was.
    return false;
  }
  return true;
}

// ---- The working list ---------------------------------------------------------------------

std::vector<DeditSeriesEntry*> WorkingEntries() {
  std::vector<DeditSeriesEntry*> out;
  out.reserve(g.list.entries().size());
  for (const auto& e : g.list.entries()) out.push_back(e.get());
  return out;
}

DeditSeriesEntry* NewWorkingEntry(const char* name) { return g.list.Append(name); }

void DeleteWorkingEntry(DeditSeriesEntry* entry) {
  if (!g.list.Erase(entry)) ProgramBug("Dedit", __LINE__);
}

DeditSeriesEntry* FindWorkingEntry(const char* name) { return g.list.Find(name); }

void SetWorkingEntryName(DeditSeriesEntry* entry, const char* name) { g.list.Rename(entry, name); }

namespace {
DeditSeriesEntry* FoundOrNew(const char* name) {
  const std::string upper = UpperName(name);
  DeditSeriesEntry* e = FindWorkingEntry(upper.c_str());
  if (!e) e = NewWorkingEntry(upper.c_str());
  e->values.clear();
  e->offset = 0;
  e->loaded = true;
  e->changed = true;
  e->read_position = 0;
  e->buffer.Clear();
  MarkWorkingListChanged();
  SetWorkingEntryName(e, upper.c_str());
  return e;
}
}  // namespace

DeditSeriesEntry* StoreSeriesInWorkingList(const char* name, SeriesRecord* series, int32_t start, int32_t end) {
  if (!series) return nullptr;
  const char* own = SeriesGetName(series);
  const std::string chosen = name && name[0] ? name : (own ? own : "");
  EntryRange range;
  RangeInitUnset(&range);
  range.first = start;
  range.last = end;
  TrimRangeToDefinedRange(&range, series);
  if (range.first == kRangeEmpty || range.last == kRangeEmpty || range.last < range.first) return nullptr;
  EntryRange smpl;
  RangeInitUnset(&smpl);
  if (const int32_t* excluded = GetSmplRange(&smpl)) ApplyIntervalsToMask(&range, excluded);
  if (RangeCountEntries(&range) == 0) return nullptr;

  DeditSeriesEntry* e = FoundOrNew(chosen.c_str());
  for (int64_t t = range.first; t <= range.last; ++t)
    if (RangeUsesEntry(&range, t)) e->values.push_back(SeriesValueAt(series, t));
  e->count = static_cast<int32_t>(e->values.size());
  if (range.mask) {
    // Entries left out by a sample series: the values keep no dates.
    e->calendar = UndatedCalendar();
    e->offset = 0;
  } else {
    StoredCalendarAt(range.first, CurrentCalendar, &e->calendar, &e->offset);
  }
  return e;
}

DeditSeriesEntry* NewWorkingSeries(const char* name, int32_t count) {
  DeditSeriesEntry* e = FoundOrNew(name);
  e->count = count < 0 ? 0 : count;
  e->values.assign(static_cast<size_t>(e->count), 0.0);
  return e;
}

void WorkingSeriesRange(const char* name, int32_t* start, int32_t* end) {
  if (!g.unit) RaiseError(1829);
  DeditSeriesEntry* e = FindWorkingEntry(name);
  if (!e) RaiseError(1830, name);
  *start = ConvertEntryBetweenCalendars(e->offset + 1, e->calendar, CurrentCalendar, true);
  *end = ConvertEntryBetweenCalendars(e->offset + e->count, e->calendar, CurrentCalendar, false);
}

double NextWorkingValue(DeditSeriesEntry* e) {
  if (e->read_position >= e->count) return MissingValue;
  if (e->loaded) return e->values[static_cast<size_t>(e->read_position++)];
  if (e->record == 0) return MissingValue;
  if (e->read_position == 0) e->buffer.Clear();
  SelectDataFileEntry(&g.handle, e->record);
  SetDataFileBlockBuffer(&g.handle, e->buffer.get());
  ++e->read_position;
  return ReadNextDataFileValue(&g.handle);
}

void ReadWorkingValues(DeditSeriesEntry* e, int32_t count, double* out) {
  const int32_t held = std::min(count, e->count);
  if (e->loaded) {
    std::copy(e->values.begin(), e->values.begin() + held, out);
  } else if (e->record != 0 && held > 0) {
    SelectDataFileEntry(&g.handle, e->record);
    ReadDataFileValues(&g.handle, held, out);
  } else {
    std::fill(out, out + std::max(held, 0), MissingValue);
  }
  std::fill(out + std::max(held, 0), out + count, MissingValue);
}

WorkingListClosingHook SetWorkingListClosingHook(WorkingListClosingHook hook) {
  const WorkingListClosingHook old = g_closing_hook;
  g_closing_hook = hook;
  return old;
}

void GetWorkingComments(DeditSeriesEntry* e, char* out160) {
  std::memset(out160, 0, 2 * kCommentLength);
  if (e->own_comments) {
    if (e->comments) std::memcpy(out160, e->comments->line, 2 * kCommentLength);
    return;
  }
  if (e->record == 0 || !g.unit || g.new_file) return;
  SelectDataFileEntry(&g.handle, e->record);
  for (int line = 0; line < 2; ++line) GetDataFileEntryComment(&g.handle, line, out160 + line * kCommentLength);
}

static void BuildDeditOptions() {
  g_dedit_options = {OptSwitch("NEW"), OptSwitch("V3")};
}

void RegisterDeditInstructions() {
  RegisterInstruction(ins::DED, kDeditTemplate, &g_dedit_options, DeditInstruction, BuildDeditOptions);
  RegisterInstruction(ins::SAV, nullptr, nullptr, SaveInstruction);
  RegisterInstruction(ins::QUI, nullptr, nullptr, QuitInstruction);
  SetEnvMolHandler(EnvMol);
}
