// The common Open and Save dialogs over the file-type table, and the file
// prompt of the interpreter's units (hook slot 31).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Asks for a file and opens it into *slot (null slot: only checked, the
// caller opens the path itself; see OpenOutputFileAsk). list: file-type
// codes ending at the first that is not positive; preferred: the type the
// dialog starts on. Mode bits as OpenFileShared's; bit 1 (write) makes it a
// Save dialog. The dialog starts in the folder of the setting PATH with the
// default name (or empty). Returns -1 when cancelled, else the result of
// OpenOutputFileAsk; the chosen path is CurrentFileName() and its type
// GetLastFileDialogType().
int BrowseFileAndOpen(std::FILE** slot, const char* default_name, const char* title, const int32_t* list,
                      int32_t preferred, int mode);

// The unit file prompt: "File for <what>" with the file types of the data
// format; true with the chosen path in name when a file was chosen.
bool PromptForFileName(const char* what, char* name, size_t size, int32_t mode, int32_t format);

// The folder the dialogs start in (the setting PATH); set by the application.
void SetFileDialogFolder(const std::string* folder);
