/*
 * Shows the Windows Open or Save dialog and turns the answer into a path, a file type and an
 * opened or checked file. The path goes into CurrentFileName() before OpenOutputFileAsk runs, so
 * it is set even when the opening then fails. The unit prompt uses the same dialog with a null
 * slot and copies the path out afterwards.
 */
#include <cstring>

#include "framework/model/filetypes.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/state.h"
#include "framework/win32/winpaths.h"

namespace {
const std::string* g_folder = nullptr;
}  // namespace

// Keeps the pointer, not a copy: the string must outlive its use by the dialogs, and a change to
// it shows at the next one.
void SetFileDialogFolder(const std::string* folder) { g_folder = folder; }

int BrowseFileAndOpen(std::FILE** slot, const char* default_name, const char* title, const int32_t* list,
                      int32_t preferred, int mode) {
  const FileFilter filter = BuildFileFilter(FileTypeList(list), preferred);
  const std::string filter_text = filter.Joined();
  char file[MAX_PATH] = "";
  // At most 255 characters go into the zero-filled buffer, so the name stays terminated.
  if (default_name) std::strncpy(file, DosPathOf(default_name).c_str(), 255);
  const std::string folder = g_folder && !g_folder->empty() ? DosPathOf(*g_folder) : std::string();
  OPENFILENAMEA ofn{};
  ofn.lStructSize = IsWindowsAbove4() ? sizeof(OPENFILENAMEA) : OPENFILENAME_SIZE_VERSION_400A;
  ofn.hwndOwner = Framework().owner;
  ofn.lpstrFilter = filter_text.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(filter.index);
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = filter.default_extension.empty() ? nullptr : filter.default_extension.c_str();
  const bool save = (mode & 0x2) != 0;
  ofn.Flags = save ? OFN_ENABLESIZING | OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_EXTENSIONDIFFERENT | OFN_HIDEREADONLY |
                         OFN_OVERWRITEPROMPT
                   : OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  const bool was = SuspendWaitCursor();
  const bool chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  ResumeWaitCursor(was);
  if (!chosen) return -1;
  // The dialog counts filters from 1, so nFilterIndex 2 means types[1].
  const size_t index = ofn.nFilterIndex >= 1 ? ofn.nFilterIndex - 1 : 0;
  if (index < filter.types.size()) SetLastFileDialogType(filter.types[index]);
  const std::string path = UnixPathOf(file);
  CurrentFileName() = path;
  // With the read-only box ticked both low mode bits are dropped: mode 1 becomes 0.
  if (ofn.Flags & OFN_READONLY) mode &= ~0x3;
  return OpenOutputFileAsk(slot, path, "", mode, false);
}

bool PromptForFileName(const char* what, char* name, size_t size, int32_t mode, int32_t format) {
  const std::string title = std::string("File for ") + (what ? what : "");
  int32_t types[2] = {FileTypesForFormat(format).front(), 0};
  // The unit opens the file itself: nothing is truncated here.
  const int result = BrowseFileAndOpen(nullptr, name && name[0] ? name : nullptr, title.c_str(), types, 0, mode);
  // Zero counts as failure too, and name is then left untouched.
  if (result <= 0) return false;
  if (name && size) {
    std::strncpy(name, CurrentFileName().c_str(), size - 1);
    name[size - 1] = '\0';
  }
  return true;
}
