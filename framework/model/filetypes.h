// The file types of the Open and Save dialogs, their filters, and opening
// the chosen file with the right mode (with the question "Replace Existing
// File?"). The dialogs themselves are in framework/win32/filedialogs.h.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct FileTypeRow {
  int32_t code;
  const char* description;        // shown in the dialog's type list
  const char* filter;             // extension of the filter; null: every file
  const char* default_extension;  // null: none
};

// The row of a type code; null for a code the table does not hold.
const FileTypeRow* FindFileType(int32_t code);

// A file-type list as callers pass it: codes up to the first that is not
// positive.
std::vector<int32_t> FileTypeList(const int32_t* list);

// The dialog's filter for a list: for each listed type the table holds, its
// description and "*.<filter>" (or "*.*"); the default extension is the first
// listed type's; the starting index (from 1) is the preferred type's
// position, 1 when it is not listed.
struct FileFilter {
  std::vector<std::string> items;  // description, pattern, description, ...
  std::vector<int32_t> types;      // the type of each pair
  int index = 1;
  std::string default_extension;
  // The items joined by zero bytes and ended by two, as OPENFILENAME takes them.
  std::string Joined() const;
};
FileFilter BuildFileFilter(const std::vector<int32_t>& list, int32_t preferred);

// A one-type list for a data format code (FORMAT=): 1, 7 and 9 text files,
// 2 binary, 3 PRN, 4 DIF, 5 Lotus, 6 dBase, 8 the system's data files, 12
// Excel, 14 comma delimited, 15 HTML, 18 TeX; any other code any file.
std::vector<int32_t> FileTypesForFormat(int32_t format_code);
// False for the types read as text (2, 3, 4, 103, 104, 107, 108, 110, 111,
// 202 to 205), true for every other.
bool IsBinaryFileType(int32_t code);

// What the file dialogs remember between prompts: the chosen path and the
// type chosen last.
std::string& CurrentFileName();
int32_t GetLastFileDialogType();
void SetLastFileDialogType(int32_t code);

// Opens name (joined to directory when given) with the mode of
// OpenFileShared (bit 0 update, bit 1 write: create or replace, bit 2
// binary, bit 4 append) into *slot, closing what the slot held. The path
// becomes CurrentFileName. Returns
//   3  the file created or replaced (mode bit 1),
//   2  an existing file opened for update,
//   1  an existing file opened for reading (also when it cannot be opened
//      for update),
//   0  creating failed (the reason shown as an alert),
//  -1  refused: No to "Replace Existing File?" (asked when ask is true), or
//      a file to read that cannot be opened (the reason shown).
// Existence is tested with stat: a folder, FIFO or device is "File can't be
// opened". With a null slot nothing stays open and an existing file is not
// truncated: its caller opens the path itself.
int OpenOutputFileAsk(std::FILE** slot, const std::string& name, const std::string& directory, int mode, bool ask);

// Paths here are Linux paths: a folder path ends with '/'.
std::string EnsureTrailingBackslash(const std::string& path);
// The dialogs take the extended structure sizes.
inline bool IsWindowsAbove4() { return true; }
