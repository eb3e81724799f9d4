// Start, batch runs and standard-input runs of the headless program.
#pragma once
#include <string>

void StartSession(const char* program_path, const std::string& procedure_directory);
// Runs a program file into the file of the same name with the batch extension.
// Exit status: 0 on success, 1 when the run stopped on an error or could not start.
int RunProgramFile(const std::string& path);
// Exit status 1 when the output could not be written.
int RunStandardInput();
// Flushes standard output; 1 when that fails.
int EndSession();
