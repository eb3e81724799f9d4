// Paths cross into Win32 only here: the program and the registry keep Linux
// paths, Win32 calls take and give DOS paths.
#pragma once
#include <string>

std::string UnixPathOf(const std::string& dos_path);  // the path itself when it cannot be converted
std::string DosPathOf(const std::string& unix_path);
// The directory of the running program (with its trailing '/'): the module's
// path, since /proc/self/exe is the loader.
std::string ModuleDirectory();
