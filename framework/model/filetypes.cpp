/*
 * Holds the table of file types and derives from it what the Open and Save dialogs need, then
 * opens the chosen path. A caller's code list goes through BuildFileFilter, whose types vector
 * leads from a dialog index back to a code. OpenOutputFileAsk tests the path with stat, asks
 * before replacing, and reports through the hooks. The current path and last type are globals
 * shared by all callers.
 */
#include "framework/model/filetypes.h"

#include <sys/stat.h>

#include "core/base/hooks.h"
#include "core/base/paths.h"

namespace {
const FileTypeRow kFileTypes[] = {
    {1, "Any Files(*.*)", nullptr, nullptr},
    {2, "Text Files (*.*)", nullptr, "TXT"},
    {3, "Program Files(*.PRG)", "PRG", "PRG"},
    {4, "Source Files(*.SRC)", "SRC", "SRC"},
    {109, "Binary Files(*.*)", nullptr, nullptr},
    {101, "MOLV Data Files(*.MOL)", "MOL", "MOL"},
    {102, "Lotus Files(*.W?\?)", "W??", "WKS"},
    {103, "Comma Delimited(*.*)", nullptr, "TXT"},
    {104, "Tab Delimited(*.*)", nullptr, "TXT"},
    {105, "Excel Files(*.XLS)", "XLS", "XLS"},
    {106, "dBase Files(*.DBF)", "DBF", "DBF"},
    {107, "DIF Files(*.DIF)", "DIF", "DIF"},
    {108, "HTML Files(*.HTM)", "HTM", "HTM"},
    {110, "PRN Files(*.PRN)", "PRN", "PRN"},
    {111, "TEX Files(*.TEX)", "TEX", "TEX"},
    {201, "MOLV Graphics(*.KPX)", "KPX", "KPX"},
    {202, "PostScript(Landscape)(*.EPS)", "EPS", "EPS"},
    {203, "PostScript(Portrait)(*.EPS)", "EPS", "EPS"},
    {204, "HP-GL I(*.PLT)", "PLT", "PLT"},
    {205, "HP-GL II(*.PLT)", "PLT", "PLT"},
    {206, "Windows Metafile(*.WMF)", "WMF", "WMF"},
    {207, "Lotus PIC(*.PIC)", "PIC", "PIC"},
    {401, "X11 Batch(*.X11)", "X11", "X11"},
};

std::string g_current_file;
int32_t g_last_type = 0;

void Alert(const char* text) {
  // Without a hook the message is dropped, and the caller still gets its return code.
  if (Hooks().show_alert) Hooks().show_alert(text);
}

// Opens path into *slot (or opens and closes it when slot is null).
bool OpenInto(std::FILE** slot, const std::string& path, int mode) {
  std::FILE* f = OpenFileShared(path.c_str(), mode);
  if (!f) return false;
  // Without a slot the open is a probe: the stream is closed at once and just success is reported.
  if (slot)
    *slot = f;
  else
    std::fclose(f);
  return true;
}
}  // namespace

const FileTypeRow* FindFileType(int32_t code) {
  for (const FileTypeRow& row : kFileTypes)
    if (row.code == code) return &row;
  return nullptr;
}

std::vector<int32_t> FileTypeList(const int32_t* list) {
  std::vector<int32_t> out;
  // A null list gives an empty vector.
  for (; list && *list > 0; ++list) out.push_back(*list);
  return out;
}

std::string FileFilter::Joined() const {
  std::string s;
  for (const std::string& item : items) {
    s += item;
    // The zeros are part of the string, so use its size, not strlen. Items "A" and "*.*" become A,
    // 0, *.*, 0, 0.
    s += '\0';
  }
  s += '\0';
  return s;
}

FileFilter BuildFileFilter(const std::vector<int32_t>& list, int32_t preferred) {
  FileFilter f;
  for (int32_t code : list) {
    if (code <= 0) break;
    const FileTypeRow* row = FindFileType(code);
    // Unknown codes add no pair, so the index counts pairs kept, not list positions: {1, 999, 105}
    // with 105 preferred gives index 2.
    if (!row) continue;
    // Must run before the push into types, whose emptiness marks the first kept type. If that type
    // has no extension, later ones do not supply it.
    if (f.types.empty() && row->default_extension) f.default_extension = row->default_extension;
    f.items.push_back(row->description);
    f.items.push_back(std::string("*.") + (row->filter ? row->filter : "*"));
    f.types.push_back(code);
    if (code == preferred && f.index == 1) f.index = static_cast<int>(f.types.size());
  }
  return f;
}

std::vector<int32_t> FileTypesForFormat(int32_t format_code) {
  int32_t type = 1;
  switch (format_code) {
    case 1: case 7: case 9: type = 2; break;
    case 2: type = 109; break;
    case 3: type = 110; break;
    case 4: type = 107; break;
    case 5: type = 102; break;
    case 6: type = 106; break;
    case 8: type = 101; break;
    case 12: type = 105; break;
    case 14: type = 103; break;
    case 15: type = 108; break;
    case 18: type = 111; break;
    default: break;
  }
  return {type};
}

bool IsBinaryFileType(int32_t code) {
  switch (code) {
    case 2: case 3: case 4: case 103: case 104: case 107: case 108: case 110: case 111:
    case 202: case 203: case 204: case 205:
      return false;
    default:
      return true;
  }
}

std::string& CurrentFileName() { return g_current_file; }
int32_t GetLastFileDialogType() { return g_last_type; }
void SetLastFileDialogType(int32_t code) { g_last_type = code; }

int OpenOutputFileAsk(std::FILE** slot, const std::string& name, const std::string& directory, int mode, bool ask) {
  // Closed before any check, so a refused or failed call also leaves the slot null.
  if (slot && *slot) {
    std::fclose(*slot);
    *slot = nullptr;
  }
  const std::string path = directory.empty() ? name : JoinDirectoryAndName(name, directory, true);
  // Recorded before the file is tested, so it changes even when the open is refused.
  g_current_file = path;
  const bool writes = (mode & 0x2) != 0;
  struct stat st {};
  if (stat(NormalizePath(path).c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      Alert("File can't be opened");
      return writes ? 0 : -1;
    }
    // An existing file is replaced after a Yes, or without a question when ask is false. With a
    // null slot, mode 0x6 becomes 0x5: the update bit tests that the file can be written, and
    // dropping the write bit keeps its contents.
    if (writes) {
      // With ask set and no hook installed, the answer counts as No.
      if (ask && !(Hooks().ask_yes_no && Hooks().ask_yes_no("Replace Existing File?", false))) return -1;
      // Without a slot the caller writes the file: it is only checked here.
      if (OpenInto(slot, path, slot ? mode : (mode & ~0x12) | 0x1)) return 3;
      Alert(LastOpenFailureText());
      return 0;
    }
    // Bit 0 decides between 2 and 1. If an update open fails, the next attempt drops that bit and
    // reports 1.
    if (OpenInto(slot, path, mode)) return (mode & 0x1) ? 2 : 1;
    // A file that cannot be opened for update opens read-only.
    if ((mode & 0x1) && OpenInto(slot, path, mode & ~0x11)) return 1;
    Alert(LastOpenFailureText());
    return -1;
  }
  if (writes) {
    if (OpenInto(slot, path, mode)) return 3;
    Alert(LastOpenFailureText());
    return 0;
  }
  // Reached when stat failed and nothing is to be written. The open is still tried, without the
  // update and append bits, so that its failure supplies the alert's text.
  if (OpenInto(slot, path, mode & ~0x11)) return 1;
  Alert(LastOpenFailureText());
  return -1;
}

std::string EnsureTrailingBackslash(const std::string& path) {
  // A backslash or colon also counts as an ending, so "C:" stays as it is, while an empty path
  // becomes "/".
  if (!path.empty() && (path.back() == '/' || path.back() == '\\' || path.back() == ':')) return path;
  return path + '/';
}
