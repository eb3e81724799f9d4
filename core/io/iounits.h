// Named I/O units: the records through which all text and data pass, the unit
// table, opening and closing their streams, aliases, and the standard units.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The reader's end-of-input character.
constexpr int kEndOfInput = 0xFFFF;

// Writer: message 5 writes a line, 4 starts a new page, 0 writes length raw
// bytes. False means the user asked to interrupt.
using IOUnitWriter = bool (*)(int message, void* data, const char* text, size_t length);
// Reader: the next character, kEndOfInput at the end. prompt is the prompt
// kind at the start of a line (1 new statement, 2 continuation), else 0.
using IOUnitReader = int (*)(void* data, int prompt);

// Mode bits.
enum : int32_t {
  kUnitWrite = 0x1,
  kUnitCreate = 0x2,
  kUnitBinary = 0x4,
  kUnitShared = 0x8,
  kUnitAppend = 0x10,
  kUnitExclusive = 0x20,
  kUnitPermanent = 0x40,
  kUnitFixed = 0x80,
  kUnitNoEcho = 0x100,
  kUnitQuietFail = 0x200,
  kUnitProcRetry = 0x400,
  kUnitAccessBits = 0xF,
};

constexpr size_t kUnitNameLength = 16;

// Lives outside the workspace pool: a reset never frees a unit.
struct IOUnit {
  IOUnit* next = nullptr;
  IOUnit* alias = nullptr;
  IOUnit* resolved = nullptr;
  IOUnitWriter writer = nullptr;
  IOUnitReader reader = nullptr;
  void* data = nullptr;
  int32_t mode = 0;
  FILE* stream = nullptr;
  int8_t status = 0;
  char name[kUnitNameLength + 1] = {};
  std::string file;
  bool at_line_start = true;
  bool at_end = false;
  bool no_echo = false;
  int64_t line_offset = 0;
  // Bytes the character reader has taken from a file unit's stream: the stream
  // position, kept without asking the system at every line.
  int64_t read_offset = 0;
  int32_t line = 1;
  // Named by OPEN: everything written to it stays in its file, in order, until
  // CLOSE (a table writer leaves it open instead of closing it).
  bool held_open = false;
};

// ---- One record --------------------------------------------------------
void InitIOUnit(IOUnit* unit);
void SetIOUnitName(IOUnit* unit, const char* name);
void SetIOUnitCallbacks(IOUnit* unit, IOUnitWriter writer, IOUnitReader reader, void* data);
// The end of the unit's alias chain (the unit itself without an alias).
IOUnit* ResolvedIOUnit(IOUnit* unit);
void RewindIOUnit(IOUnit* unit);
// Opens the unit's file in the mode's access; returns the status byte
// (positive open, -1 opened through the prompt, 0 or below failed). A unit
// without a file prompts for one; file_kind is the data format code that
// chooses the prompt's file types (0 or below: 1, text files). OpenIOUnit
// passes its third argument as file_kind.
int OpenIOUnitStream(IOUnit* unit, int32_t mode, int file_kind);
// Closes the unit's stream and forgets its file; text the stream could not
// write is error 1808 (after the stream is closed).
IOUnit* CloseIOUnit(IOUnit* unit);
void CloseIOUnitStream(IOUnit* unit);
bool StreamHasData(FILE* stream);
int64_t StreamSize(FILE* stream);

// ---- The unit table -----------------------------------------------------
enum FindHow { kFindMustExist = 0, kFindCreate = 1, kFindIfHasFile = 2 };
IOUnit* FindIOUnit(const char* name, int how);
IOUnit* AssignIOUnitFile(const char* name, const char* file, int32_t mode);
void DeleteIOUnit(IOUnit* unit);
IOUnit* OpenIOUnit(const char* name, int32_t mode, int prompt);
IOUnit* ReopenIOUnit(const char* name, int32_t mode);
IOUnit* OpenIOUnitFile(const char* name, const char* file, int32_t mode);
void AliasIOUnit(const char* name, const char* target, bool close_first);
void ResolveIOUnitAliases(bool reopen_standard);
[[noreturn]] void ReportModeConflict(const char* name, int32_t mode);
void WriteToIOUnit(IOUnit* unit, const void* bytes, size_t length);
void RenameUnitFile(IOUnit* unit, const char* new_name);
std::string GetUnitFileName(const IOUnit* unit);
IOUnit* OpenSourceIOUnit(const char* unit_name, const char* file_name, const char* directory);
std::string GetCurrentSourceDirectory();
// Around an instruction that reads data from the current data unit.
bool BeginReadingIOUnit();
void EndReadingIOUnit();
void AppendPlotRecording(FILE* recording);
// Appends a recording held in memory to the PLOT unit's file, when it has
// one; a failed write or flush is error 1808.
void AppendPlotRecording(const void* bytes, size_t length);
// Copies source into destination; a read or write failure is an error.
void CopyFileContents(FILE* destination, FILE* source, bool append);
// Frees every unit (program end and tests).
void DeleteAllIOUnits();
// First unit of the table (newest first).
IOUnit* FirstIOUnit();

extern int32_t ReadingDeviceFlag;

// ---- Callbacks ----------------------------------------------------------
bool FileTextWriter(int message, void* data, const char* text, size_t length);
int FileCharReader(void* data, int prompt);
// Memory units: data is a std::string* that collects the bytes.
bool MemoryTextWriter(int message, void* data, const char* text, size_t length);
bool FileRawWriter(int message, void* data, const char* text, size_t length);
bool MemoryRawWriter(int message, void* data, const char* text, size_t length);
// An output sink (core/base/output.h) over a unit: data is the IOUnit*; writes
// through the writer at the end of its alias chain.
bool IOUnitSinkWriter(int message, void* data, const char* text);

// ---- Standard units (headless program) -----------------------------------
// SCREEN and PRINTER write standard output, KEYBOARD reads standard input
// line by line; OUTPUT, INPUT and PLOT are made with their modes. Also makes
// units the output engine's sinks (SetOutputUnit, UnitPrintf).
void RegisterStandardUnits();
bool ScreenWrite(int message, void* data, const char* text, size_t length);
// Failed writes. Text that does not reach a file or standard output (a full
// disk, the file-size limit) is run-time error 1808. When the stream is the
// session's output (standard output, or the file behind OUTPUT) the session
// ends too, the error's message goes to standard error, and what is still
// written to that stream is dropped.
// Pushes the unit's buffered text out (standard output for the screen units);
// false when its stream has failed (error 1808 is raised the first time).
bool FlushIOUnitStream(IOUnit* unit);
// True once the session's output has failed.
bool SessionOutputFailed();
// At the end of a run: every unit open for writing pushes its buffered text
// out; the first that fails is error 1808.
void FlushWrittenUnits();
int KeyboardRead(void* data, int prompt);
// Where KEYBOARD and SCREEN read and write (tests point them at files).
void SetStandardStreams(FILE* in, FILE* out);

// ---- Settings and hooks ---------------------------------------------------
// Batch mode: a file that cannot be opened is warning 1803 and no prompt.
void SetIOBatchMode(bool batch);
bool IOBatchMode();
// The default data directory (environment option PAT) and the procedure
// library directory searched with mode bit 0x400.
void SetDefaultDataDirectory(const std::string& dir);
// The path a unit opens for a file name: placed in the default data directory.
std::string DataDirectoryPath(const std::string& name);
const std::string& DefaultDataDirectory();
void SetProcedureDirectory(const std::string& dir);
