// Start, batch runs and standard-input runs of the headless program.
#pragma once
#include <cstdint>
#include <string>

// The interpreter without what reaches outside the process (the shell, file
// syncing, signals): pools, message file, standard units, every instruction.
void StartInterpreter();
// StartInterpreter, then the shell, file syncing and (unless a window system
// owns the process's signals) Ctrl+C as the user break.
void StartSession(const char* program_path, const std::string& procedure_directory, bool break_signal = true);
// Runs a program file into the file of the same name with the batch extension.
// The program's folder is the current folder while it runs (the folder of the
// call comes back afterwards), and the ENV options and graph-save count start
// afresh. Exit status: 0 on success, 1 when the run stopped on an error or
// could not start.
int RunProgramFile(const std::string& path);
// The path made absolute against the current folder, "." and ".." resolved;
// the path itself when that cannot be done.
std::string AbsoluteProgramPath(const std::string& path);
// The extension of batch output files (setting BATCH; "OUT" when empty).
void SetBatchExtension(const std::string& extension);
// The program path with its extension replaced by the batch extension.
std::string BatchOutputName(const std::string& path);
// Whether the program's batch output file is the program file itself (the
// same file, links followed): running it would empty the program.
bool OutputIsProgramFile(const std::string& path);
// Exit status 1 when the output could not be written.
int RunStandardInput();
// Flushes standard output; 1 when that fails.
int EndSession();

// fsync of files and folders, owners and file numbers for the data files;
// called by StartSession.
void InstallFilePlatformHooks();

// Large permanent blocks from mapped pages (2 MB aligned, huge-page advice
// from 4 MB, grown by remapping); called by StartSession.
void InstallLargeBlocks();

// The scripted answers of the headless dialogs: one line each, in file order.
// False when the file cannot be read.
bool LoadScriptedAnswers(const std::string& path);

// Runs the command line with /bin/sh -c and waits: output is flushed first,
// the command reads /dev/null and inherits no descriptor but standard output
// and error. The exit status, 128 + the signal that ended it, or -1 when the
// shell could not be started. Null: 0 when the shell exists, else -1.
int32_t RunShellCommand(const char* command);
// The ODBC query service of DATA(FORMAT=ODBC).
void InstallOdbcService();
// Binds FAME's interface library at the first FAME use (dynamic programs).
void InstallFameBinding();
