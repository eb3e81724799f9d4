// Editing one native data file: DEDIT opens (or names a new) file, whose
// series are held in a working list; the data instructions change the list;
// SAV writes it back and QUI drops it. Nothing is written before SAV, and SAV
// never writes the file in place: it builds the new file as a copy in the same
// folder, syncs it and renames it over the file, so a failure at any point
// leaves the file as it was (and the list still changed).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"
#include "dataio/native/datafile.h"

struct SeriesRecord;

class WorkingList;

// Two comment lines, each NUL-terminated within its 80 bytes.
struct CommentLines {
  char line[2][kCommentLength] = {};
};

// The block buffer through which an entry's values stream from the file,
// made when they are first read: most entries of a large file never are.
class EntryBlockBuffer {
 public:
  void Clear() {
    if (buffer_) buffer_->Clear();
  }
  DataBlockBuffer* get() {
    if (!buffer_) buffer_ = std::make_unique<DataBlockBuffer>();
    return buffer_.get();
  }

 private:
  std::unique_ptr<DataBlockBuffer> buffer_;
};

struct DeditSeriesEntry {
  // Upper case (a file's own names as the file holds them), at most 16
  // characters; changed only by SetWorkingEntryName, which keeps the list's
  // index of names.
  const char* name() const { return name_; }
  int32_t record = 0;   // its directory entry in the file (0 = not on the file yet)
  bool loaded = false;  // values held here; otherwise they are on the file
  std::vector<double> values;
  int32_t count = 0;
  int32_t read_position = 0;
  bool deleted = false;
  bool changed = false;
  int comment_count = 0;
  bool own_comments = false;  // otherwise the file's lines
  std::unique_ptr<CommentLines> comments;  // its own lines (most entries have none)
  CalendarScheme calendar;
  int32_t offset = 0;  // entries of the calendar before the first value
  bool selected = false;
  EntryBlockBuffer buffer;  // streams its values from the file

 private:
  friend class WorkingList;
  char name_[17] = {};
  uint64_t order_ = 0;  // of its appending: the list's order
  DeditSeriesEntry* same_name_next_ = nullptr;  // the next entry of its name
};

// ---- The file ------------------------------------------------------------------
// Opens the file for editing (saving and closing the one being edited first,
// on request); a missing file is created on request (at SAV). Error 1827 when
// the file is not a native data file or is not whole.
void DeditOpen(const char* file_name, bool new_file, bool version3);
// Error 1829 when no file is being edited; nothing when the list is unchanged
// (a new file is still created).
void DeditSave();
// Error 1829 when no file is being edited.
void DeditClose();
bool DeditFileOpen();
// Whether the path names the file being edited (through any link to it).
bool DeditIsEditing(const std::string& path);
bool DeditListChanged();
void MarkWorkingListChanged();
// At program end: when the list has unsaved changes, asks "Save Changes to
// DEDIT file?" (yes by default) and saves on yes. Errors are reported, not
// raised; false when one was, or when the last SAV failed and nothing
// changed since (not tried again: its message has been given).
bool OfferDeditSave();

// ---- The working list -----------------------------------------------------------
std::vector<DeditSeriesEntry*> WorkingEntries();
// Appends a cleared entry with the name (as SetWorkingEntryName stores it).
DeditSeriesEntry* NewWorkingEntry(const char* name);
void DeleteWorkingEntry(DeditSeriesEntry* entry);
// The first entry not deleted with the name (case and trailing blanks
// ignored, as NameEqual compares), found through the list's index of names.
DeditSeriesEntry* FindWorkingEntry(const char* name);
// Names the entry: its first 16 characters, without trailing blanks, as given.
void SetWorkingEntryName(DeditSeriesEntry* entry, const char* name);
// The series over start..end (unset ends: its defined range), thinned by the
// SMPL, becomes a working series under the name (empty: the series' own);
// null when no entry is usable.
DeditSeriesEntry* StoreSeriesInWorkingList(const char* name, SeriesRecord* series, int32_t start, int32_t end);
// An entry with fresh storage for count values (not filled).
DeditSeriesEntry* NewWorkingSeries(const char* name, int32_t count);
// The workspace entries covered by the series' first and last values.
void WorkingSeriesRange(const char* name, int32_t* start, int32_t* end);
// The next value from the entry's read position (the missing value past its end).
double NextWorkingValue(DeditSeriesEntry* entry);
// The entry's first count values (missing past its end) into out.
void ReadWorkingValues(DeditSeriesEntry* entry, int32_t count, double* out);
// Called before the working list of a file is dropped (QUI, or DEDIT of
// another file), so that the windows editing its series close first and can
// still save into it. Returns the hook it replaces.
using WorkingListClosingHook = void (*)();
WorkingListClosingHook SetWorkingListClosingHook(WorkingListClosingHook hook);
// Two 80-byte lines: the entry's own, else those of its directory entry.
void GetWorkingComments(DeditSeriesEntry* entry, char* out160);

// The DEDIT, SAV and QUI instructions, and ENV MOL.
void RegisterDeditInstructions();
