// Path strings and file opening shared by the whole system.
//
// '/' is the separator written; '\' and a drive ':' are accepted in input as
// separators too, and '\' is turned into '/' before a path reaches the file
// system.
#pragma once
#include <cstdio>
#include <string>

// The directory of the program file (with its trailing separator); found from
// the running executable unless set.
void SetProgramDirectory(const std::string& directory);
std::string ProgramDirectory();

// Mode 1: split after the last separator ('/', '\', else a drive ':');
// mode 0: a drive ':' is the split point when present; mode 2: split off the
// extension after the last '.' of the file name (the dot itself dropped).
// A split at the first character (or none) gives first = "", second = all.
void SplitPath(const std::string& path, std::string* first, std::string* second, int mode);
// The directory part (with its trailing separator) goes to directory; the
// file name is returned.
std::string SplitDirectoryFromPath(const std::string& path, std::string* directory);
std::string BaseNameOfPath(const std::string& path);
// The path without its extension, then the extension ('.' added unless it has
// one); a null extension only removes the old one.
std::string ReplaceExtension(const std::string& path, const char* extension);
// The directory, then the name: with keep_own_path a name that has its own
// directory part is used whole, otherwise only the part after its last
// separator is placed in the directory. A '/' goes between unless the
// directory is empty or ends in '/', '\' or ':'.
std::string JoinDirectoryAndName(const std::string& name, const std::string& directory, bool keep_own_path);
std::string JoinPath(const char* directory, const char* name, const char* extension);
// '\' separators as '/'.
std::string NormalizePath(const std::string& path);

// The name itself when that file exists; else the program directory joined
// with it; else the first directory of PATH that holds it. False when none.
bool FindFileOnPath(const char* name, std::string* found);

// Mode bits: 0x10 append ("a+"), else 0x2 create anew ("w+"), else read ("r",
// "r+" with 0x1); 0x4 binary. Null on failure, with the reason kept for
// LastOpenFailureText.
std::FILE* OpenFileShared(const char* name, int mode);

// Whether a file may be created, written, renamed or removed at this path.
// Always true in the shipped program. The fuzzing build (MOLV_FUZZ) lets its
// harness install a guard, so that fuzzed programs write only inside a scratch
// folder; the guard exists in that build alone.
#ifdef MOLV_FUZZ
using WriteGuard = bool (*)(const std::string& normalized_path);
void SetWriteGuard(WriteGuard guard);
bool WriteAllowed(const std::string& path);
#else
inline bool WriteAllowed(const std::string&) { return true; }
#endif
const char* LastOpenFailureText();

// With a pattern ('*' and '?' in the file part, matched without regard to
// case) starts a search and gives the first match; with null the next one.
// Answers 1 for a file, 2 for a folder, 0 at the end (the search is closed).
// Names come in the folder's own order, as the file system keeps it (callers
// that list them sort). One search at a time.
int FindMatchingFile(const char* pattern, std::string* name);
