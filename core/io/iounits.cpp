#include "core/io/iounits.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/io/charinput.h"
#include "core/base/errors.h"
#include "core/io/fieldtokens.h"
#include "core/base/hooks.h"
#include "core/io/inputstack.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "core/base/paths.h"

int32_t ReadingDeviceFlag = 0;

namespace {
IOUnit* g_units = nullptr;
bool g_batch = false;
std::string g_data_dir;
std::string g_proc_dir;
FILE* g_std_in = stdin;
FILE* g_std_out = stdout;
// The level pushed by BeginReadingIOUnit, so the end step pops only its own.
int g_reading_level = -1;

// Names compare as 16-character names, trailing blanks equal, case ignored.
bool SameUnitName(const char* a, const char* b) { return NameEqual(a, b); }

// A name with a directory part of its own is used as it is; a bare name is
// placed in the default data directory.
std::string JoinDefault(const std::string& name) {
  if (g_data_dir.empty()) return name;
  return JoinDirectoryAndName(name, g_data_dir, true);
}

}  // namespace

std::string DataDirectoryPath(const std::string& name) { return JoinDefault(name); }

namespace {
std::string DirectoryOf(const std::string& path) {
  std::string dir;
  SplitDirectoryFromPath(path, &dir);
  return dir;
}

// Output must never go to a unit that is gone: the sink falls back to
// standard output.
void ForgetSinkOf(IOUnit* unit) {
  const OutputSink sink = CurrentOutputSink();
  if (sink.callback == IOUnitSinkWriter && (unit == nullptr || sink.data == unit)) {
    FlushOutputLine();
    SetOutputSink(nullptr, nullptr);
  }
}

IOUnit* NewUnit(const char* name) {
  IOUnit* u = new IOUnit;
  InitIOUnit(u);
  SetIOUnitName(u, name);
  SetIOUnitCallbacks(u, FileTextWriter, FileCharReader, nullptr);
  u->next = g_units;
  g_units = u;
  return u;
}

// Streams of the session's output (standard output, and the file behind
// OUTPUT) whose failed write has been raised: what is still written to them
// is dropped, so one failure is reported once.
std::vector<FILE*> g_failed_streams;
bool Listed(const std::vector<FILE*>& list, FILE* f) { return std::find(list.begin(), list.end(), f) != list.end(); }

bool WritesStandardOutput(const IOUnit* u);

bool IsSessionStream(FILE* f) {
  if (f == g_std_out) return true;
  IOUnit* out = FindIOUnit("OUTPUT", kFindIfHasFile);
  const IOUnit* u = out ? ResolvedIOUnit(out) : nullptr;
  return u && !WritesStandardOutput(u) && u->stream == f;
}

// Text (message 5 a line, 0 bytes) that did not reach its stream: run-time
// error 1808. A failed session output also ends the session, since all that
// follows would be lost. While an error message is printed the failed output
// cannot carry it and raising again would loop: it goes to standard error.
void WriteFailed(FILE* f, int message, const char* text, size_t length) {
  if (ErrorOutputActive()) {
    if (message == 5)
      std::fputs(text, stderr);
    else if (message == 0)
      std::fwrite(text, 1, length, stderr);
    return;
  }
  if (std::find(g_failed_streams.begin(), g_failed_streams.end(), f) != g_failed_streams.end()) return;
  if (IsSessionStream(f)) {
    g_failed_streams.push_back(f);
    RequestExit();
  } else {
    // Found while UnitPrintf wrote the unit's line: the message goes where
    // the output went before, not to the unit that failed.
    const OutputSink sink = CurrentOutputSink();
    const IOUnit* u = sink.callback == IOUnitSinkWriter ? ResolvedIOUnit(static_cast<IOUnit*>(sink.data)) : nullptr;
    if (u && u->stream == f) LeaveUnitLine();
  }
  RaiseError(1808);
}

void ForgetFailedStream(FILE* f) {
  g_failed_streams.erase(std::remove(g_failed_streams.begin(), g_failed_streams.end(), f), g_failed_streams.end());
}

const char* AccessText(int32_t mode, std::string& buffer) {
  buffer = FormatToString("%s In %s Mode", (mode & kUnitWrite) ? "Writing" : "Reading",
                          (mode & kUnitBinary) ? "Binary" : "Text");
  return buffer.c_str();
}
}  // namespace

// ---- One record ----------------------------------------------------------

void InitIOUnit(IOUnit* unit) {
  unit->stream = nullptr;
  unit->alias = nullptr;
  unit->resolved = nullptr;
  unit->line_offset = 0;
  unit->read_offset = 0;
  unit->line = 1;
  unit->at_line_start = true;
  unit->at_end = false;
  unit->file.clear();
  unit->status = 0;
  unit->mode = 0;
  unit->held_open = false;
}

void SetIOUnitName(IOUnit* unit, const char* name) {
  std::memset(unit->name, 0, sizeof unit->name);
  for (size_t i = 0; i < kUnitNameLength && name[i]; ++i)
    unit->name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
}

void SetIOUnitCallbacks(IOUnit* unit, IOUnitWriter writer, IOUnitReader reader, void* data) {
  unit->writer = writer;
  unit->reader = reader;
  unit->data = data;
}

IOUnit* ResolvedIOUnit(IOUnit* unit) {
  if (!unit) return nullptr;
  // Walks the chain itself: the resolved pointer may be stale between an
  // alias change and the next resolve. A loop cannot be made (error 1806),
  // but a bound keeps a damaged chain from hanging.
  IOUnit* u = unit;
  for (int steps = 0; u->alias && steps < 1000; ++steps) u = u->alias;
  return u;
}

void RewindIOUnit(IOUnit* unit) {
  IOUnit* u = ResolvedIOUnit(unit);
  if (u->stream) {
    std::clearerr(u->stream);
    std::fseek(u->stream, 0, SEEK_SET);
  }
  u->line_offset = 0;
  u->read_offset = 0;
  u->line = 1;
  u->at_end = false;
  u->at_line_start = false;
}

int OpenIOUnitStream(IOUnit* unit, int32_t mode, int file_kind) {
  // The data format chooses the file types of a windowed prompt.
  const int32_t format = file_kind > 0 ? file_kind : 1;
  bool prompting = unit->file.empty();
  std::string path = prompting ? std::string() : JoinDefault(unit->file);
  bool proc_retried = false;
  bool failed_before = false;
  int status = 0;
  std::FILE* stream = nullptr;
  while (!stream) {
    unit->status = 0;
    status = (mode & kUnitCreate) ? 3 : 2;
    if (prompting) {
      char chosen[4096] = {};
      std::strncpy(chosen, unit->file.c_str(), sizeof chosen - 1);
      if (!Hooks().prompt_unit_file(unit->name, chosen, sizeof chosen, mode & (kUnitWrite | kUnitCreate | kUnitBinary | kUnitAppend), format)) {
        // Without a window the prompt cannot be answered: say why. A batch
        // run has said so for a file that failed; a unit without one is
        // named instead.
        if (failed_before && !g_batch) ReportWarning(1803, path);
        if (!failed_before && g_batch) ReportWarning(1803, FormatToString("of unit %s: none named", unit->name));
        return 0;
      }
      status = -1;
      path = JoinDefault(chosen);
    }
    stream = OpenFileShared(path.c_str(), mode);
    if (stream && (mode & kUnitAppend) && (mode & kUnitExclusive) && !StreamHasData(stream)) {
      std::fclose(stream);
      RaiseError(1845, unit->name);
    }
    if (!stream) {
      if ((mode & kUnitWrite) && (mode & kUnitAppend)) {
        stream = OpenFileShared(path.c_str(), mode & ~kUnitAppend);
        if (stream && status > 0) status = 3;
      } else if ((mode & kUnitWrite) && !(mode & kUnitCreate)) {
        stream = OpenFileShared(path.c_str(), mode & ~kUnitWrite);
        if (stream && status > 0) status = 1;
      } else if (!(mode & kUnitWrite) && (mode & kUnitProcRetry) && !proc_retried && !g_proc_dir.empty()) {
        proc_retried = true;
        path = JoinDirectoryAndName(path, g_proc_dir, false);
        continue;
      }
    }
    if (!stream) {
      failed_before = true;
      if (g_batch) ReportWarning(1803, path);
      if (mode & kUnitQuietFail) return 0;
      prompting = true;
    }
  }
  unit->stream = stream;
  unit->data = stream;
  unit->file = path;
  unit->read_offset = 0;
  if (mode & kUnitAppend) std::fseek(stream, 0, SEEK_END);
  if ((mode & kUnitWrite) && !(mode & kUnitBinary)) FlushOutputLine();
  unit->status = static_cast<int8_t>(status);
  return unit->status;
}

IOUnit* CloseIOUnit(IOUnit* unit) {
  if (unit->mode & kUnitFixed) RaiseError(1805, unit->name, "CLOSE");
  // What the buffer still holds is written now: text that does not reach the
  // file is an error, once (a stream whose write failed before has had that
  // failure reported when it was found).
  std::FILE* f = unit->stream;
  bool written = true, reported = false;
  if (f && f != stdin && f != stdout && f != stderr && (unit->mode & kUnitWrite)) {
    reported = Listed(g_failed_streams, f) || std::ferror(f);
    written = std::fflush(f) == 0 && !std::ferror(f);
    ForgetFailedStream(f);
    if (unit->data == f) unit->data = nullptr;
    written = std::fclose(f) == 0 && written;
    unit->stream = nullptr;
  }
  CloseIOUnitStream(unit);
  unit->file.clear();
  unit->held_open = false;
  if (!written && !reported && !ErrorOutputActive()) RaiseError(1808);
  return unit;
}

void CloseIOUnitStream(IOUnit* unit) {
  if (!unit->stream) return;
  ForgetFailedStream(unit->stream);
  if (unit->data == unit->stream) unit->data = nullptr;
  if (unit->stream != stdin && unit->stream != stdout && unit->stream != stderr) std::fclose(unit->stream);
  unit->stream = nullptr;
}

bool StreamHasData(FILE* stream) {
  const long pos = std::ftell(stream);
  std::fseek(stream, 0, SEEK_SET);
  const bool has = std::fgetc(stream) != EOF;
  std::clearerr(stream);
  std::fseek(stream, pos < 0 ? 0 : pos, SEEK_SET);
  return has;
}

int64_t StreamSize(FILE* stream) {
  const long pos = std::ftell(stream);
  std::fseek(stream, 0, SEEK_END);
  const long size = std::ftell(stream);
  std::fseek(stream, pos < 0 ? 0 : pos, SEEK_SET);
  return size;
}

// ---- The unit table -------------------------------------------------------

IOUnit* FirstIOUnit() { return g_units; }

IOUnit* FindIOUnit(const char* name, int how) {
  for (IOUnit* u = g_units; u; u = u->next)
    if (SameUnitName(u->name, name)) return (how == kFindIfHasFile && u->file.empty()) ? nullptr : u;
  if (how == kFindCreate) return NewUnit(name);
  if (how == kFindMustExist) RaiseError(1804, name);
  return nullptr;
}

IOUnit* AssignIOUnitFile(const char* name, const char* file, int32_t mode) {
  IOUnit* u = FindIOUnit(name, kFindCreate);
  // The reset forgets the stream: close it rather than leak it.
  if (!(u->mode & kUnitFixed)) CloseIOUnitStream(u);
  InitIOUnit(u);
  u->mode = mode;
  u->no_echo = mode & kUnitNoEcho;
  u->file = file ? file : "";
  return u;
}

void DeleteIOUnit(IOUnit* unit) {
  for (IOUnit** p = &g_units; *p; p = &(*p)->next) {
    if (*p == unit) {
      *p = unit->next;
      break;
    }
  }
  ForgetSinkOf(unit);
  for (IOUnit* u = g_units; u; u = u->next) {
    if (u->alias == unit) u->alias = nullptr;
    if (u->resolved == unit) u->resolved = nullptr;
  }
  // A device unit's stream is borrowed (standard input, a window).
  if (!(unit->mode & kUnitFixed)) CloseIOUnitStream(unit);
  delete unit;
}

void DeleteAllIOUnits() {
  ForgetSinkOf(nullptr);
  while (g_units) {
    IOUnit* u = g_units;
    g_units = u->next;
    if (!(u->mode & kUnitFixed)) CloseIOUnitStream(u);
    delete u;
  }
}

IOUnit* OpenIOUnit(const char* name, int32_t mode, int prompt) {
  IOUnit* u = ResolvedIOUnit(FindIOUnit(name, kFindCreate));
  if ((u->mode & kUnitFixed) || u->stream) {
    const int32_t want = mode & kUnitAccessBits;
    const int32_t have = u->mode & kUnitAccessBits;
    // A unit open for update may also be read.
    const bool update_read = ((want ^ have) == kUnitWrite) && (have & 0x3) == kUnitWrite;
    if (want != have && !update_read) ReportModeConflict(name, u->mode);
    if (u->stream && (mode & kUnitExclusive)) RaiseError(1845, name);
    if (u->status == 0) u->status = 2;
    return u;
  }
  u->mode = (mode & kUnitAccessBits) | (u->mode & ~kUnitAccessBits);
  u->status = static_cast<int8_t>(OpenIOUnitStream(u, u->mode | (mode & ~kUnitAccessBits & ~kUnitPermanent & ~kUnitFixed), prompt));
  return u;
}

IOUnit* ReopenIOUnit(const char* name, int32_t mode) {
  IOUnit* u = ResolvedIOUnit(FindIOUnit(name, kFindCreate));
  if (u->mode & kUnitFixed) {
    if ((mode & kUnitAccessBits) != (u->mode & kUnitAccessBits)) ReportModeConflict(name, u->mode);
    return u;
  }
  CloseIOUnitStream(u);
  return OpenIOUnit(name, mode, 0);
}

IOUnit* OpenIOUnitFile(const char* name, const char* file, int32_t mode) {
  IOUnit* u = FindIOUnit(name, kFindCreate);
  if (u->mode & kUnitFixed) RaiseError(1805, u->name, "OPEN");
  if (!u->alias && u->stream) CloseIOUnit(u);
  AssignIOUnitFile(name, file, mode);
  SetIOUnitCallbacks(u, FileTextWriter, FileCharReader, nullptr);
  return u;
}

void AliasIOUnit(const char* name, const char* target_name, bool close_first) {
  IOUnit* target = FindIOUnit(target_name, kFindMustExist);
  IOUnit* u = FindIOUnit(name, kFindCreate);
  if (u == target) return;
  if (u->mode & kUnitFixed) RaiseError(1805, u->name, "CHANGE");
  int steps = 0;
  for (IOUnit* t = target; t; t = t->alias) {
    if (t == u || ++steps > 1000) RaiseError(1806, target->name, u->name);
  }
  if (!u->alias && close_first) CloseIOUnitStream(u);
  if (u->mode & kUnitPermanent) {
    const int32_t access = u->mode & kUnitAccessBits;
    if (!(target->mode & kUnitPermanent) && !target->stream)
      target->mode = (target->mode & ~kUnitAccessBits) | access;
    else if ((target->mode & kUnitAccessBits) != access)
      ReportModeConflict(target->name, target->mode);
  }
  u->alias = target;
}

void ResolveIOUnitAliases(bool reopen_standard) {
  for (IOUnit* u = g_units; u; u = u->next) u->resolved = ResolvedIOUnit(u);
  if (!reopen_standard) return;
  IOUnit* input = OpenIOUnit("INPUT", 0, 1);
  (void)input;
  SetCurrentInputUnit(FindIOUnit("INPUT", kFindCreate));
  OpenIOUnit("OUTPUT", 3, 1);
  SetOutputUnit(FindIOUnit("OUTPUT", kFindCreate));
}

void ReportModeConflict(const char* name, int32_t mode) {
  std::string text;
  RaiseError(1802, name, AccessText(mode, text));
}

void WriteToIOUnit(IOUnit* unit, const void* bytes, size_t length) {
  IOUnit* u = ResolvedIOUnit(unit);
  if (u->writer) u->writer(0, u->data, static_cast<const char*>(bytes), length);
}

void RenameUnitFile(IOUnit* unit, const char* new_name) {
  const std::string old_name = unit->file;
  const int32_t mode = unit->mode;
  CloseIOUnit(unit);
  if (!WriteAllowed(old_name) || !WriteAllowed(new_name) || std::rename(old_name.c_str(), new_name) != 0)
    RaiseError(1835, old_name, new_name);
  unit->file = new_name;
  unit->mode = mode | kUnitAppend;
  OpenIOUnitStream(unit, unit->mode, 0);
}

std::string GetUnitFileName(const IOUnit* unit) { return unit->file; }

IOUnit* OpenSourceIOUnit(const char* unit_name, const char* file_name, const char* directory) {
  const std::string joined = JoinDirectoryAndName(file_name, directory ? directory : "", true);
  AssignIOUnitFile(unit_name, joined.c_str(), 0x500);
  IOUnit* u = OpenIOUnit(unit_name, 0x500, 0);
  // The bare name is a second try only when the directory changed the name.
  if ((!u || (u->status <= 0 && u->status != -1)) && joined != file_name) {
    AssignIOUnitFile(unit_name, file_name, 0x500);
    u = OpenIOUnit(unit_name, 0x500, 0);
  }
  return u;
}

std::string GetCurrentSourceDirectory() {
  for (int i = GetInputDepth() - 1; i >= 0; --i) {
    const InputSourceEntry* level = InputLevel(i);
    if (level->kind != 1) continue;
    IOUnit* u = ResolvedIOUnit(level->unit);
    return u && u->stream ? DirectoryOf(u->file) : std::string();
  }
  return std::string();
}

bool BeginReadingIOUnit() {
  IOUnit* unit = DataReader().unit;
  if (!unit) return false;
  BindReadUnitStream();
  IOUnit* u = ResolvedIOUnit(unit);
  g_reading_level = -1;
  if (!(u->mode & kUnitBinary)) {
    PushInputUnit(unit, SameUnitName(unit->name, "INPUT") ? kInputEcho : 0);
    g_reading_level = GetInputDepth();
  }
  ReadingDeviceFlag = u->mode & kUnitFixed;
  return ReadingDeviceFlag != 0;
}

void EndReadingIOUnit() {
  if (g_reading_level > 0 && GetInputDepth() == g_reading_level) PopInputSource();
  g_reading_level = -1;
  ReadingDeviceFlag = 0;
}

void AppendPlotRecording(FILE* recording) {
  IOUnit* plot = FindIOUnit("PLOT", kFindIfHasFile);
  if (!plot) return;
  IOUnit* u = OpenIOUnit("PLOT", 7, 2);
  if (u->stream && u->status > 0) CopyFileContents(u->stream, recording, true);
}

void AppendPlotRecording(const void* bytes, size_t length) {
  if (!FindIOUnit("PLOT", kFindIfHasFile)) return;
  IOUnit* u = OpenIOUnit("PLOT", 7, 2);
  if (!u->stream || u->status <= 0) return;
  if (std::fseek(u->stream, 0, SEEK_END) != 0 || std::fwrite(bytes, 1, length, u->stream) != length ||
      std::fflush(u->stream) != 0)
    RaiseError(1808);
}

void CopyFileContents(FILE* destination, FILE* source, bool append) {
  std::fseek(destination, 0, append ? SEEK_END : SEEK_SET);
  std::fflush(source);
  std::rewind(source);
  char block[256];
  for (;;) {
    const size_t n = std::fread(block, 1, sizeof block, source);
    if (n > 0 && std::fwrite(block, 1, n, destination) != n) RaiseError(1808);
    if (n < sizeof block) {
      if (std::ferror(source)) RaiseError(1811, "READ", errno);
      break;
    }
  }
  if (append)
    std::fflush(destination);
  else
    std::fclose(destination);
  std::rewind(source);
}

// ---- Callbacks --------------------------------------------------------------

bool FileTextWriter(int message, void* data, const char* text, size_t length) {
  FILE* f = static_cast<FILE*>(data);
  if (!f) return true;
  if (message == 5)
    std::fputs(text, f);
  else if (message == 4)
    std::fputc('\f', f);
  else if (message == 0)
    std::fwrite(text, 1, length, f);
  if (std::ferror(f)) WriteFailed(f, message, text, length);
  return true;
}

int FileCharReader(void* data, int) {
  FILE* f = static_cast<FILE*>(data);
  if (!f) return kEndOfInput;
  for (;;) {
    const int c = std::fgetc(f);
    if (c == EOF) return kEndOfInput;
    if (c != '\r') return c;
  }
}

bool MemoryTextWriter(int message, void* data, const char* text, size_t) {
  auto* out = static_cast<std::string*>(data);
  if (message != 5 || !out) return true;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') *out += '\r';
    *out += *p;
  }
  return true;
}

bool FileRawWriter(int message, void* data, const char* text, size_t length) {
  FILE* f = static_cast<FILE*>(data);
  if (message == 5) length = std::strlen(text);
  if (!f || std::fwrite(text, 1, length, f) != length) RaiseError(1808);
  return true;
}

bool MemoryRawWriter(int message, void* data, const char* text, size_t length) {
  auto* out = static_cast<std::string*>(data);
  if (message == 5) length = std::strlen(text);
  if (out) out->append(text, length);
  return true;
}

bool IOUnitSinkWriter(int message, void* data, const char* text) {
  IOUnit* u = ResolvedIOUnit(static_cast<IOUnit*>(data));
  if (!u || !u->writer) return true;
  return u->writer(message, u->data, text, std::strlen(text));
}

// ---- Standard units -----------------------------------------------------------

void SetStandardStreams(FILE* in, FILE* out) {
  ForgetFailedStream(g_std_out);
  g_std_in = in;
  g_std_out = out;
  if (IOUnit* k = FindIOUnit("KEYBOARD", kFindIfHasFile)) {
    k->stream = in;
    k->data = in;
  }
}

bool ScreenWrite(int message, void*, const char* text, size_t length) {
  if (message != 5) return true;
  std::fputs(text, g_std_out);
  if (std::ferror(g_std_out)) WriteFailed(g_std_out, message, text, length);
  return true;
}

namespace {
bool PrinterWrite(int message, void* data, const char* text, size_t length) {
  if (message == 4) return true;
  return ScreenWrite(message, data, text, length);
}

bool WritesStandardOutput(const IOUnit* u) { return u->writer == ScreenWrite || u->writer == PrinterWrite; }
}  // namespace

bool FlushIOUnitStream(IOUnit* unit) {
  const IOUnit* u = ResolvedIOUnit(unit);
  FILE* f = !u ? nullptr : WritesStandardOutput(u) ? g_std_out : u->stream;
  if (!f) return true;
  if (std::fflush(f) == 0 && !std::ferror(f)) return true;
  WriteFailed(f, -1, nullptr, 0);
  return false;
}

bool SessionOutputFailed() { return !g_failed_streams.empty(); }

void FlushWrittenUnits() {
  for (IOUnit* u = g_units; u; u = u->next) {
    // A stream whose write failed before has had that failure reported.
    if ((u->mode & kUnitFixed) || !u->stream || !(u->mode & kUnitWrite) || u->alias || IsSessionStream(u->stream) ||
        std::ferror(u->stream))
      continue;
    if (std::fflush(u->stream) != 0 || std::ferror(u->stream)) WriteFailed(u->stream, -1, nullptr, 0);
  }
}

int KeyboardRead(void* data, int) {
  FILE* in = static_cast<FILE*>(data);
  if (!in) return kEndOfInput;
  // An error since the last character: nothing is queued beyond the line being read,
  // and the loop itself drops the rest of the failed statement (up to a ';'), so the
  // statements after it on the line still run.
  ClearResetPending();
  for (;;) {
    const int c = std::fgetc(in);
    if (c == EOF) return kEndOfInput;
    if (c != '\r') return c;
  }
}

namespace {
// Bound while the program starts, before any unit exists.
const bool g_sink_bound = (SetUnitSinkBinding({IOUnitSinkWriter, ResolvedIOUnit}), true);
OutputSink UnitAsSink(IOUnit* unit) { return OutputSink{IOUnitSinkWriter, unit}; }
bool ReadingDevice() { return ReadingDeviceFlag != 0; }
}  // namespace

void RegisterStandardUnits() {
  // From here on SetOutputUnit and UnitPrintf write through units, and the
  // progress counters stand still while an instruction reads a device.
  SetUnitSinkResolver(UnitAsSink);
  SetReadingDeviceQuery(ReadingDevice);
  IOUnit* printer = AssignIOUnitFile("PRINTER", "PRINTER", 0xC3);
  SetIOUnitCallbacks(printer, PrinterWrite, nullptr, nullptr);
  IOUnit* screen = AssignIOUnitFile("SCREEN", "SCREEN", 0xC3);
  SetIOUnitCallbacks(screen, ScreenWrite, nullptr, nullptr);
  IOUnit* keyboard = AssignIOUnitFile("KEYBOARD", "KEYBOARD", 0x1C0);
  SetIOUnitCallbacks(keyboard, nullptr, KeyboardRead, g_std_in);
  // The stream makes it count as open; it is never closed.
  keyboard->stream = g_std_in;
  AssignIOUnitFile("OUTPUT", "OUTPUT", 0x43);
  AssignIOUnitFile("INPUT", "INPUT", 0x40);
  AssignIOUnitFile("PLOT", nullptr, 0x47);
}

// ---- Settings and path helpers -------------------------------------------------

void SetIOBatchMode(bool batch) { g_batch = batch; }
bool IOBatchMode() { return g_batch; }
void SetDefaultDataDirectory(const std::string& dir) { g_data_dir = dir; }
const std::string& DefaultDataDirectory() { return g_data_dir; }
void SetProcedureDirectory(const std::string& dir) { g_proc_dir = dir; }
