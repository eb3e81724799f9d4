// OPEN, CLOSE, CHANGE, SOURCE, REWIND and RET: units and input sources.
#include "dataio/instructions/iounitinstr.h"

#include <cstdio>
#include <string>

#include "core/base/errors.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/io/charinput.h"
#include "core/io/dataformats.h"
#include "core/io/inputstack.h"
#include "core/program/toplevel.h"
#include "core/io/iounits.h"
#include "core/program/options.h"
#include "core/program/progcodes.h"
#include "dataio/editing/dedit.h"
#include "dataio/instructions/datashared.h"

using namespace datainstr;

namespace {

constexpr ParamTemplateWord kTwoWords[] = {kWordText, kWordText, 0};
constexpr ParamTemplateWord kOneWord[] = {kWordText, 0};
constexpr ParamTemplateWord kRestText[] = {TemplateWord(kParamValue, kTypeString), 0};

// Writes straight into the variable the option points at; without the option it does nothing.
void SetStatus(int option, int32_t value) {
  if (OptionGiven(option) && OptionPointer(option)) *static_cast<int32_t*>(OptionPointer(option)) = value;
}

// The DEDIT unit carries the file being edited: it is not closed or
// redirected under it.
void RefuseEditedUnit(const std::string& name, const char* verb) {
  // Matters only while a file is open in DEDIT; otherwise the name is an ordinary unit. The verb
  // goes into the message.
  if (DeditFileOpen() && NameEqual(name.c_str(), "DEDIT")) RaiseError(1802, name, verb);
}

enum OpenOpt { kOpApp, kOpBin, kOpWin, kOpImm, kOpSta, kOpWri, kOpFor };
// Filled by BuildIoUnitOptions in the order of the enum above, since the options are fetched by
// position.
OptionList g_open_options;

// Binds a file name to a unit and, with IMM, opens it at once. Without IMM the file is opened by
// the first instruction that uses the unit.
void OpenInstruction() {
  const std::string name = SlotText(1);
  if (name.empty()) RaiseError(303, "OPEN  unit  file");
  RefuseEditedUnit(name, "OPEN");
  // Cleared first, so an error or early return below leaves 0 in the variable.
  SetStatus(kOpSta, 0);
  if (OptionInt(kOpWin) != 0) {
    // No windows here: the unit writes to the run's output.
    AliasIOUnit(name.c_str(), "OUTPUT", true);
    ResolveIOUnitAliases(true);
    return;
  }
  // These bits are used twice: recorded with the file name here, and added to the access bits when
  // IMM opens the file.
  const int32_t mode = (OptionInt(kOpBin) ? kUnitBinary : 0) | (OptionInt(kOpApp) ? kUnitAppend : 0);
  const std::string file = SlotText(2);
  OpenIOUnitFile(name.c_str(), file.c_str(), mode);
  // UnitWriteScope reads this mark: successive writes then go on in the same open file instead of
  // each replacing it.
  FindIOUnit(name.c_str(), kFindMustExist)->held_open = true;
  ResolveIOUnitAliases(true);
  if (OptionInt(kOpImm) == 0) return;
  const std::optional<std::string> format = OptionText(kOpFor);
  // Without FOR the lookup falls back on code 1, the free format.
  const int code = LookupDataFormat(format ? format->c_str() : nullptr, 1);
  const int32_t access = (OptionInt(kOpWri) ? (kUnitWrite | kUnitCreate) : 0) | (IsBinaryDataFormat(code) ? kUnitBinary : 0);
  IOUnit* u = OpenIOUnit(name.c_str(), access | mode, code);
  // Stricter than OpenUnit: a status of -1 is reported as 0 here.
  SetStatus(kOpSta, u && u->status > 0 ? 1 : 0);
}

// No name means nothing to do, but a name that is not a known unit is left to kFindMustExist.
void CloseInstruction() {
  const std::string name = SlotText(1);
  if (name.empty()) return;
  RefuseEditedUnit(name, "CLOSE");
  CloseIOUnit(FindIOUnit(name.c_str(), kFindMustExist));
  ResolveIOUnitAliases(true);
}

// The first name becomes an alias of the second, so CHANGE A B makes A stand for B. Only the first
// is checked against DEDIT, as it is the one being redirected.
void ChangeInstruction() {
  const std::string alias = SlotText(1), target = SlotText(2);
  if (alias.empty() || target.empty()) RaiseError(303, "CHANGE  new unit  old unit");
  RefuseEditedUnit(alias, "CHANGE");
  AliasIOUnit(alias.c_str(), target.c_str(), true);
  ResolveIOUnitAliases(true);
}

void RewindInstruction() {
  const std::string name = SlotText(1);
  if (name.empty()) return;
  IOUnit* u = FindIOUnit(name.c_str(), kFindMustExist);
  // A device has no file to go back to the start of.
  if (u->mode & kUnitFixed) RaiseError(1805, u->name, "REWIND");
  RewindIOUnit(u);
}

enum SourceOpt { kSoEch, kSoKey, kSoSta };
OptionList g_source_options;

void SourceInstruction() {
  // Stays 0 unless the file is opened below, so a program can test for a missing file.
  SetStatus(kSoSta, 0);
  if (OptionGiven(kSoKey)) {
    const std::optional<std::string> key = OptionText(kSoKey);
    if (!key || key->empty()) RaiseSyntaxError(116);
    // No reader of scrambled procedure files is built: every file is one it
    // does not accept, and is read as plain text.
  }
  const std::string file = SlotText(1);
  if (file.empty()) RaiseError(303, "SOURCE  file");
  // The input depth makes the name distinct for nested files: at depth 2 the unit is SOURCE(2),
  // and a file sourced from it gets another.
  const std::string unit_name = FormatToString("SOURCE(%ld)", static_cast<long>(GetInputDepth()));
  const std::string dir = GetCurrentSourceDirectory();
  IOUnit* u = OpenSourceIOUnit(unit_name.c_str(), file.c_str(), dir.empty() ? nullptr : dir.c_str());
  // A file that could not be opened ends the instruction without an error of its own; status -1 is
  // accepted, as in OpenUnit.
  if (!u || !u->stream || (u->status <= 0 && u->status != -1)) return;
  const bool echo = OptionInt(kSoEch) != 0;
  u->no_echo = !echo;
  // The mode bit is only cleared here; without ECH it stays as the unit had it.
  if (echo) u->mode &= ~kUnitNoEcho;
  SetStatus(kSoSta, 1);
  const bool from_code = GetInterpreterMode() == kModeRunning;
  PushInputUnit(u, echo ? (kInputInteractive | kInputEcho | kInputCloseOnPop) : (kInputInteractive | kInputCloseOnPop));
  // Stands in for the end of the statement, as in EndSupplementaryLines.
  InputUnreadChar('\n');
  // From a procedure or a loop the file runs now, and the code goes on after it.
  if (from_code) RunPushedInputLevel();
}

// ---- CAP -----------------------------------------------------------------------
enum CaptureOpt { kCaOff };
OptionList g_capture_options;

// Owns the stream of the capture file. The destructor only closes it and makes no call to the
// output code.
struct CaptureFile {
  std::FILE* stream = nullptr;
  ~CaptureFile() {
    if (stream) std::fclose(stream);
  }
  // False when text written to the file was lost.
  bool Close() {
    if (!stream) return true;
    // The output is detached first, so that nothing is written to a stream being closed.
    SetOutputCapture(nullptr);
    const bool ok = !std::ferror(stream) && std::fclose(stream) == 0;
    stream = nullptr;
    return ok;
  }
};
// Kept between instructions: this is what lets a later CAP without a name go on in the same file.
CaptureFile g_capture;

void CaptureInstruction() {
  if (OptionInt(kCaOff) != 0) {
    SetOutputCapture(nullptr);
    // OFF flushes but leaves the file open for resuming. If the flush fails the file is given up,
    // so that a later CAP does not resume it, and the error is raised.
    if (g_capture.stream && std::fflush(g_capture.stream) != 0) {
      g_capture.Close();
      RaiseError(1808);
    }
    return;
  }
  const std::string file = SlotText(1);
  if (!file.empty()) {
    // The previous file is finished first, so text lost in it is reported before a new file is
    // opened. Naming the same file again starts it afresh, because mode "w" truncates.
    if (!g_capture.Close()) RaiseError(1808);
    const std::string path = DataDirectoryPath(file);
    g_capture.stream = std::fopen(path.c_str(), "w");
    if (!g_capture.stream) RaiseError(1803, path);
    // Each line reaches the file as it is written, so a failed write is
    // found at the line that failed.
    std::setvbuf(g_capture.stream, nullptr, _IOLBF, 4096);
  }
  // Without a file name the previous file takes the output again.
  SetOutputCapture(g_capture.stream);
}

// The text is printed before the input source is popped, and the newline is pushed back after it,
// for the source being returned to.
void ReturnInstruction() {
  const std::string text = SlotText(1);
  if (!text.empty()) OutputPrintf("%s\n", text.c_str());
  PopInputSource();
  InputUnreadChar('\n');
}

}  // namespace

// One builder serves three instructions. It assigns whole lists, so running it again gives the
// same result. The entries must stay in the order of the option enums.
static void BuildIoUnitOptions() {
  const int32_t status = TemplateWord(kParamSetVariable, kTypeInteger);
  const int32_t text = TemplateWord(kParamValue, kTypeString);
  g_open_options = {OptSwitch("APP"), OptSwitch("BIN"), OptSwitch("WIN"), OptSwitch("IMM"),
                    OptTyped("STA", status), OptSwitch("WRI"), OptTyped("FOR", kWordOption)};
  g_source_options = {OptSwitch("ECH"), OptTyped("KEY", text), OptTyped("STA", status)};
  g_capture_options = {OptSwitch("OFF")};
}

// Instructions without options pass null for the list and need no builder.
void RegisterIoUnitInstructions() {
  RegisterInstruction(ins::OPE, kTwoWords, &g_open_options, OpenInstruction, BuildIoUnitOptions);
  RegisterInstruction(ins::CLO, kOneWord, nullptr, CloseInstruction);
  RegisterInstruction(ins::CHA, kTwoWords, nullptr, ChangeInstruction);
  RegisterInstruction(ins::SOU, kOneWord, &g_source_options, SourceInstruction, BuildIoUnitOptions);
  RegisterInstruction(ins::REW, kOneWord, nullptr, RewindInstruction);
  RegisterInstruction(ins::RET_IO, kRestText, nullptr, ReturnInstruction);
  RegisterInstruction(ins::CAP, kOneWord, &g_capture_options, CaptureInstruction, BuildIoUnitOptions);
}
