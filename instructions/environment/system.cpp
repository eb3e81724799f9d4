/*
 * Carries out the housekeeping instructions: changing option defaults, listing memory, series and
 * files, releasing storage, debug switches, messages, user menus, progress display and shell
 * commands. Most handlers read options by enumerator index and parameters from slots counted from
 * 1, then call the core library or the hook tables that stand for the user interface. DEF differs,
 * since it parses its own statement and has separate paths for compiling, running compiled code
 * and immediate execution. State kept between calls is the list of defaults DEF allocated and the
 * identifiers of the menus defined; a reset hook clears the menus.
 */
#include "instructions/environment/system.h"

#include <cctype>
#include <cstring>
#include <string>
#include <algorithm>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/io/charinput.h"
#include "core/base/debugflags.h"
#include "core/base/dynarray.h"
#include "core/program/envopts.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "core/base/mem.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/base/paths.h"
#include "core/program/progcompile.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "core/program/toplevel.h"
#include "core/base/typecodes.h"
#include "instructions/functions/builtins.h"
#include "instructions/environment/environment.h"
#include "instructions/shared/regressors.h"

namespace {
constexpr ParamTemplateWord kFreeTemplate[] = {TemplateWord(kParamFree, 0), 0};
constexpr ParamTemplateWord kTextTemplate[] = {TemplateWord(kParamValue, kTypeString), 0};

bool Compiling() { return GetInterpreterMode() == kModeCompiling; }
bool Running() { return GetInterpreterMode() == kModeRunning; }
bool Given(int slot) { return Slot(slot).type != 0; }
bool StatementEnded(int ch) { return ch == '\n' || ch == ';' || ch == kEndOfInput; }
// A switch turned off explicitly, as in PAG=0, counts the same as one left out.
bool SwitchOn(int option) { return OptionGiven(option) && OptionInt(option) != 0; }

// The text of a STRING parameter; null when it was left out.
const char* SlotText(int slot) {
  // Null means that the text was left out, while a given null string becomes empty text. INF
  // relies on this to tell an unchanged message from an empty one.
  if (!Given(slot) || (Slot(slot).type & kTypeMask) != kTypeString) return nullptr;
  const char* text = static_cast<const char*>(Slot(slot).value.p);
  return text ? text : "";
}

bool IsArrayType(TypeCode type) { return (AggregateAttributes(TypeAggregate(type)) & kAggIsArray) != 0; }

// ---- DEF ---------------------------------------------------------------------------
// Defaults DEF made, so that a later DEF of the same option frees the old one.
std::vector<int64_t> g_made_defaults;

// Frees a default only if DEF allocated it. Plain integers and the defaults an option was
// registered with are not in the list, so they are passed over. The return after the erase
// matters, as the iterator is no longer valid.
void ForgetMadeDefault(int64_t value) {
  for (auto it = g_made_defaults.begin(); it != g_made_defaults.end(); ++it) {
    if (*it != value) continue;
    g_made_defaults.erase(it);
    MemFreePerm(reinterpret_cast<void*>(value));
    return;
  }
}

// Copies a value and records the copy at once, so that ForgetMadeDefault can find it later. The
// address is returned as an integer because that is the form default_value holds.
int64_t LockedCopy(const void* bytes, size_t size) {
  void* copy = MemAllocByPool(1, static_cast<int64_t>(size), kPoolLocked);
  std::memcpy(copy, bytes, size);
  const auto value = reinterpret_cast<int64_t>(copy);
  g_made_defaults.push_back(value);
  return value;
}

// Why an option given in the block cannot become a default; null when it can.
const char* RefusalOfDefault(const OptionEntry& option, const OptionValue& value) {
  // Switches and choices fall outside these ranges; their value is a plain number, which can
  // always be a default.
  const bool typed = option.kind > 0 || option.kind < -127;
  if (!typed) return nullptr;
  // Bits 12 to 15 hold the way the parameter is passed, as TemplateWord or a shift by 12 puts them
  // there. Only plain values and words can be kept after the statement is over.
  const int passing = (option.kind >> 12) & 0xF;
  if (passing == kParamSetVariable) return "it names a variable the instruction sets";
  if (passing == kParamPerEntry) return "it is computed entry by entry";
  if (passing != kParamValue && passing != kParamWord) return "it names series or other objects";
  const int type = value.type & kTypeMask;
  // The scalar codes lie between kTypeInteger and kTypeString; anything outside is refused, a
  // value with no type included.
  if (type < kTypeInteger || type > kTypeString) return "its value is a series, array or other object";
  return nullptr;
}

// The options given in the current block become the list's defaults, by value
// in locked storage so that an interpreter reset keeps them. Nothing changes
// when one of them cannot be a default.
void StoreGivenOptionsAsDefaults(OptionList* list, const char* instruction) {
  // A null list gives n = 0 and nothing happens. The limit keeps the index within the option block
  // when a list is longer than the block.
  const size_t n = list ? std::min<size_t>(list->size(), kOptionBlockSize) : 0;
  // Every given option is checked before the loop below changes a default, so a refused option
  // cannot leave the others half applied.
  for (size_t i = 0; i < n; ++i) {
    const OptionValue& value = CurrentOptionBlock()->entries[i];
    if (!value.given) continue;
    if (const char* why = RefusalOfDefault((*list)[i], value)) RaiseError(211, (*list)[i].name, instruction, why);
  }
  for (size_t i = 0; i < n; ++i) {
    const OptionValue& value = CurrentOptionBlock()->entries[i];
    if (!value.given) continue;
    OptionEntry& option = (*list)[i];
    const bool typed = option.kind > 0 || option.kind < -127;
    int64_t stored = value.value;
    // For typed options other than integers, the value is a pointer to storage that may not
    // outlive the statement, so the bytes are copied. An integer sits in the value itself and is
    // kept as it is.
    if (typed) {
      const auto* p = reinterpret_cast<const char*>(value.value);
      switch (value.type & kTypeMask) {
        case kTypeReal: stored = LockedCopy(p, sizeof(double)); break;
        case kTypeComplex:
        case kTypeLabel: stored = LockedCopy(p, 16); break;
        case kTypeString: {
          const char* text = p ? p : "";
          // The extra byte copies the terminating zero; a null string is stored as empty text.
          stored = LockedCopy(text, std::strlen(text) + 1);
          break;
        }
        default: break;
      }
    }
    const int64_t old = option.default_value;
    option.default_value = stored;
    // The new default is already in place when the old copy is freed, so the option does not point
    // at released storage.
    if (old != stored) ForgetMadeDefault(old);
  }
}

// Runs with the options block pointed at a scratch block of its own.
struct ScratchOptionBlock {
  OptionBlock block;
  OptionBlock* old = SetCurrentOptionBlock(&block);
  ~ScratchOptionBlock() { SetCurrentOptionBlock(old); }
};

// Instruction recognition is left as DEF found it.
struct KeepRecognition {
  int32_t code = CurrentInstructionCode;
  int32_t index = CurrentInstructionIndex;
  char name[4];
  KeepRecognition() { std::memcpy(name, CurrentInstructionName, 4); }
  ~KeepRecognition() {
    CurrentInstructionCode = code;
    CurrentInstructionIndex = index;
    std::memcpy(CurrentInstructionName, name, 4);
  }
};

const char kDefUsage[] = "DEF instruction(option=value,...)";

// Compiled: [row of the instruction][its options in compiled form].
void DefaultsInstruction() {
  // Both the running path and RecognizeInstruction overwrite the current-instruction globals with
  // those of the instruction being changed; they are restored on leaving.
  KeepRecognition keep;
  if (Running()) {
    // A reference to the code position itself, so the increments here move the interpreter
    // forward.
    int64_t*& p = CurrentCode().position;
    const int row = static_cast<int>(*p++);
    InstructionRecord& r = InstructionTable()[row];
    CurrentInstructionCode = r.code;
    ScratchOptionBlock scratch;
    int64_t pos = 0;
    LoadCompiledOptions(InstructionOptions(r), p, &pos);
    // Steps over the compiled options, so that execution goes on with what follows them.
    p += pos;
    StoreGivenOptionsAsDefaults(InstructionOptions(r), r.name);
    return;
  }
  // A bare DEF changes nothing. When compiling, the words already written for it are taken out of
  // the code again.
  if (StatementEnded(InputSkipBlanks())) {
    if (Compiling()) DropInstructionWords(true);
    return;
  }
  OptionList* list = nullptr;
  const ParamTemplateWord* tmpl = nullptr;
  RecognizeInstruction(&list, &tmpl);
  const InstructionRecord& r = InstructionTable()[CurrentInstructionIndex];
  // Rows past the compiler statements without a handler cannot be run, so setting their options is
  // refused with error 9001.
  if (!r.handler && r.code > ins::kLastCompilerStatement) {
    if (Compiling()) RaiseSyntaxError(9001, CurrentInstructionName);
    RaiseError(9001, CurrentInstructionName);
  }
  if (Compiling()) {
    IntArrayAppend(CurrentCompileCode(), CurrentInstructionIndex);
    ParseOptions(list, kOptionsCompile);
  } else {
    ScratchOptionBlock scratch;
    ParseOptions(list, kOptionsRun);
    // The end of the statement is tested before anything is stored, so trailing text raises an
    // error with the defaults unchanged.
    if (!StatementEnded(InputSkipBlanks())) RaiseSyntaxError(303, kDefUsage);
    StoreGivenOptionsAsDefaults(list, CurrentInstructionName);
    return;
  }
  if (!StatementEnded(InputSkipBlanks())) RaiseSyntaxError(303, kDefUsage);
}

// ---- SHO -----------------------------------------------------------------------------
constexpr ParamTemplateWord kShowTemplate[] = {TemplateWord(kParamWord, kTypeString),
                                               TemplateWord(kParamValue, kTypeString), 0};

void ShowSeries() {
  // Each name takes 17 columns, 16 for the text and one blank: an 80-column line holds 80 / 17 = 4
  // names. A line narrower than 17 still gets one.
  const int per_line = OutputColumns / 17 > 0 ? OutputColumns / 17 : 1;
  int on_line = 0;
  for (SeriesRecord* rec = SeriesIterBegin(1); rec; rec = SeriesIterNext()) {
    if (rec->local) continue;
    OutputPrintf("%-16s ", SeriesGetName(rec));
    if (++on_line == per_line) {
      OutputPrintf("\n");
      on_line = 0;
    }
  }
  // Ends a line left part full; a full one was ended in the loop.
  if (on_line > 0) OutputPrintf("\n");
}

void ShowFiles(const char* pattern) {
  std::string directory;
  std::string name = SplitDirectoryFromPath(NormalizePath(pattern ? pattern : ""), &directory);
  // "*.*" is every file, with or without an extension.
  if (name.empty() || name == "*.*") name = "*";
  const std::string search = JoinDirectoryAndName(name, DefaultDataDirectory(), false);
  std::string found;
  std::vector<std::string> files;
  // The first call starts the search and later calls with null continue it until 0 is returned.
  // Matches of a kind other than 1 are passed over.
  for (int kind = FindMatchingFile(search.c_str(), &found); kind != 0; kind = FindMatchingFile(nullptr, &found))
    if (kind == 1) files.push_back(found);
  // In name order, whatever order the file system keeps.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) OutputPrintf("%s\n", file);
}

void ShowInstruction() {
  if (!Given(1)) return;
  std::string word = static_cast<const char*>(Slot(1).value.p) ? static_cast<const char*>(Slot(1).value.p) : "";
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char kKeys[][4] = {"MEM", "SER", "FIL"};
  // The position in kKeys is the case number, so the two must be kept in step. A word that matches
  // none raises error 404 with the accepted words.
  switch (FindThreeLetterKey(word.c_str(), kKeys, 3, sizeof kKeys[0])) {
    case 0: PrintMemoryUse(MemGetLimit(), MemGetUsed(), MemGetSystemUse()); break;
    case 1: ShowSeries(); break;
    case 2: ShowFiles(SlotText(2)); break;
    default: RaiseError(404, word, "MEMORY,SERIES,FILES");
  }
}

// ---- CNT ------------------------------------------------------------------------------
OptionList g_cnt_options;
// Indexes into g_cnt_options. As with the other option enums below, the order must be that of the
// list in BuildSystemOptions.
enum { kCntUse, kCntCle, kCntPag, kCntPau, kCntInt, kCntTra };

// Several switches may be given together; the pause comes first, then the new page, then the
// change of input.
void ControlInstruction() {
  if (SwitchOn(kCntPau)) {
    const char* text = SlotText(1);
    Hooks().show_alert(text ? text : "Pausing");
  }
  if (SwitchOn(kCntPag)) OutputNewPage();
  if (SwitchOn(kCntUse)) {
    // The keyboard is pushed on top of the current input, which stays beneath it and is read again
    // when the keyboard is popped.
    PushInputUnit(FindIOUnit("KEYBOARD", kFindMustExist), kInputInteractive | kInputCloseOnPop);
    // With the newline put back, the first thing read from the new input is a line end rather than
    // the start of typed text.
    InputUnreadChar('\n');
  }
}

// ---- REL ------------------------------------------------------------------------------
constexpr ParamTemplateWord kReleaseTemplate[] = {TemplateWord(kParamRepeat, 0),
                                                  TemplateWord(kParamValue, kTypeAny), 0};
OptionList g_rel_options;
enum { kRelCmo, kRelReg, kRelFre };

// A reserved array is emptied: its own storage freed, showing no data, 0 x 0;
// outside data it showed (a block of series, say) is left to its owner.
void EmptyReservedArray(const char* name) {
  // A name that is not defined, or that is not an array, is passed over without an error.
  SymbolEntry* e = SymFind(name, nullptr, GlobalSymbolTable());
  if (e && IsArrayType(e->type & kTypeMask)) UndimensionArray(static_cast<ArrayDescriptor*>(e->data));
}

// Deletes one series, with exceptions: a null record raises error 506, the residuals series is
// reset instead of deleted, and the constant, series marked neverMissing and range markers are
// refused with error 504.
void ReleaseSeries(SeriesRecord* rec) {
  if (!rec) RaiseError(506);
  if (rec == ResidsSeries()) {
    ResetResidsSeries();
    return;
  }
  if (rec == ConstantSeries() || rec->neverMissing || IsSeriesRangeMarker(rec)) RaiseError(504, SeriesGetNumber(rec));
  SeriesDelete(rec);
}

// Stored results named by switches go first, then the listed series and arrays one at a time. An
// error part way through the list leaves the earlier entries already released.
void ReleaseInstruction() {
  if (SwitchOn(kRelCmo)) {
    ReleaseCrossProductStore();
    EmptyReservedArray("%CMOM");
  }
  if (SwitchOn(kRelReg)) {
    ReleaseLastRegressionStore();
    for (const char* name : {"%BETA", "%XX", "%BETASYS", "%XXSYS"}) EmptyReservedArray(name);
  }
  // The block is released before %Z is emptied, and the notice that the series list has changed
  // comes last, when both are done.
  if (SwitchOn(kRelFre)) {
    ReleaseFrequencyBlock();
    EmptyReservedArray("%Z");
    NotifySeriesListChanged();
  }
  // An omitted parameter ends the list, even if others follow it.
  for (int k = 1; k <= ParameterCount() && Given(k); ++k) {
    const ParameterSlot& slot = Slot(k);
    const auto type = static_cast<TypeCode>(slot.type & kTypeMask);
    if (type == kTypeInteger) {
      // A series by its number.
      ReleaseSeries(SeriesByNumber(slot.value.i));
    } else if (TypeAggregate(type) == kAggSeries) {
      ReleaseSeries(static_cast<SeriesRecord*>(slot.value.p));
    } else if (IsArrayType(type)) {
      // An array parameter without a descriptor raises error 615 rather than being passed on.
      if (!slot.value.p) RaiseError(615);
      UndimensionArray(static_cast<ArrayDescriptor*>(slot.value.p));
    } else {
      RaiseError(210, "REL", "arrays or series");
    }
  }
}

// ---- DEB ------------------------------------------------------------------------------
OptionList g_deb_options;
enum { kDebMem, kDebCom, kDebSym, kDebAct, kDebIns, kDebTab, kDebExe };

// The settings change only when their option is given, so DEB(MEM=0) turns the memory trace off
// and leaves the others alone. INS and TAB set nothing; they print a report once.
void DebugInstruction() {
  if (OptionGiven(kDebMem)) MemSetTrace(OptionInt(kDebMem) != 0);
  if (OptionGiven(kDebCom)) CompileListingFlag = OptionInt(kDebCom) != 0;
  if (OptionGiven(kDebExe)) SetTimingTrace(OptionInt(kDebExe) != 0);
  if (OptionGiven(kDebSym)) SymbolReportFlag = OptionInt(kDebSym) != 0;
  if (OptionGiven(kDebAct)) AlternativeMethodFlag = OptionInt(kDebAct) != 0;
  if (SwitchOn(kDebIns)) PrintInstructionUsage();
  if (SwitchOn(kDebTab)) ListGlobalSymbols();
}

// ---- MES ------------------------------------------------------------------------------
OptionList g_mes_options;
enum { kMesSty, kMesSta, kMesDef, kMesBut };
enum { kStyleAlert = 1, kStyleOkCancel, kStyleYesNo, kStyleYesNoCancel };

// The blank nearest to the position, looking forward first; npos when none.
size_t NearestBlank(const std::string& text, size_t position) {
  for (size_t step = 0;; ++step) {
    const bool ahead = position + step < text.size();
    // Step 0 is left to the forward test, so the starting character is not looked at twice.
    const bool behind = step > 0 && step <= position;
    // The search ends once both sides have run off the text, which is what stops the otherwise
    // endless loop.
    if (!ahead && !behind) return std::string::npos;
    if (ahead && text[position + step] == ' ') return position + step;
    if (behind && text[position - step] == ' ') return position - step;
  }
}

void MessageInstruction() {
  const char* given = SlotText(1);
  const std::string text = BreakMessageText(given ? given : "");
  // A plain alert asks nothing, so the STA variable receives 0 after one.
  int32_t answer = 0;
  switch (OptionInt(kMesSty)) {
    case kStyleOkCancel: answer = Hooks().ask_ok_cancel(text.c_str()); break;
    case kStyleYesNo: answer = Hooks().ask_yes_no(text.c_str(), OptionInt(kMesDef) == 1); break;
    case kStyleYesNoCancel: answer = Hooks().ask_yes_no_cancel(text.c_str(), nullptr); break;
    default: Hooks().show_alert(text.c_str()); break;
  }
  // STA passes the address of the user's variable, and the answer is written straight into it.
  if (OptionGiven(kMesSta) && OptionPointer(kMesSta)) *static_cast<int32_t*>(OptionPointer(kMesSta)) = answer;
}

// ---- USE ------------------------------------------------------------------------------
constexpr ParamTemplateWord kUserMenuTemplate[] = {TemplateWord(kParamItems, 0),
                                                   TemplateWord(kParamValue, kTypeInteger),
                                                   TemplateWord(kParamValue, kTypeString), 0};
OptionList g_use_options;
enum { kUseAct, kUseTit, kUseEna, kUseChe, kUseId };
enum { kActDefine = 1, kActModify, kActRun, kActRemove };

// The identifiers of the menus defined, so that a definition past the menu
// bar's table is refused before anything changes.
constexpr size_t kMaxUserMenus = 8;
constexpr int32_t kMaxUserMenuItems = 30;
std::vector<int32_t> g_user_menu_ids;

void UserMenuInstruction() {
  InterpreterGuiHooks& gui = GuiHooks();
  // Items come as pairs of number and text: item k uses slots 2k + 1 and 2k + 2, so the third item
  // (k = 2) is in slots 5 and 6.
  const int32_t items = ParameterCount() / 2;
  switch (OptionInt(kUseAct)) {
    case kActDefine: {
      const int32_t id = OptionInt(kUseId);
      const bool known = std::find(g_user_menu_ids.begin(), g_user_menu_ids.end(), id) != g_user_menu_ids.end();
      // Defining a known identifier again does not count towards the limit of eight menus. This
      // test and the one on the items both come before the identifier is recorded, so a refused
      // definition leaves the list as it was.
      if (!known && g_user_menu_ids.size() >= kMaxUserMenus) RaiseError(1878, static_cast<int32_t>(kMaxUserMenus));
      if (items > kMaxUserMenuItems) RaiseError(1879, kMaxUserMenuItems);
      if (!known) g_user_menu_ids.push_back(id);
      const char* title = static_cast<const char*>(OptionPointer(kUseTit));
      gui.add_user_menu(title ? title : "", OptionInt(kUseId));
      for (int32_t k = 0; k < items; ++k) {
        const int number_slot = 2 * k + 1;
        if (!Given(number_slot)) {
          // A pair without a number is still passed on, as item 0 with no text, so the items keep
          // their order.
          gui.add_user_menu_item(0, nullptr);
          continue;
        }
        gui.add_user_menu_item(Slot(number_slot).value.i, SlotText(number_slot + 1));
      }
      break;
    }
    case kActModify:
      for (int32_t k = 0; k < items; ++k) {
        const int number_slot = 2 * k + 1;
        // Here the number is required, since it tells which item to change. Pairs before the
        // faulty one have already been changed when the error is raised.
        if (!Given(number_slot)) RaiseError(403, "USERMENU", "id");
        gui.set_user_menu_item(Slot(number_slot).value.i, SlotText(number_slot + 1),
                               OptionGiven(kUseEna) ? OptionInt(kUseEna) : 0,
                               OptionGiven(kUseChe) ? OptionInt(kUseChe) : 0);
      }
      break;
    case kActRun: gui.run_user_menus(); break;
    default: {
      const int32_t id = OptionInt(kUseId);
      // Identifier 0 stands for every menu. The list is kept in step with the menus removed, so
      // that their places can be used again.
      if (id == 0)
        g_user_menu_ids.clear();
      else
        g_user_menu_ids.erase(std::remove(g_user_menu_ids.begin(), g_user_menu_ids.end(), id), g_user_menu_ids.end());
      gui.remove_user_menus(id);
      break;
    }
  }
}

// ---- INF ------------------------------------------------------------------------------
OptionList g_inf_options;
enum { kInfAct, kInfPro, kInfLow, kInfUpp, kInfCur };
enum { kInfDefine = 1, kInfModify };
// The default of CUR, standing for a position that was not given, so that 0 and ordinary negative
// numbers remain usable positions.
constexpr int32_t kNoPosition = -32766;

// DEFINE opens a progress display, MODIFY updates it and REMOVE pops it. MODIFY changes only what
// is given: without text the message stays, and without CUR the position stays.
void ProgressInstruction() {
  HookTable& hooks = Hooks();
  const char* text = SlotText(1);
  switch (OptionInt(kInfAct)) {
    case kInfDefine:
      hooks.progress_begin(text ? text : "Working");
      // LOW and UPP are used only with the PRO switch; without it no range is set.
      if (SwitchOn(kInfPro)) hooks.progress_set_range(OptionInt(kInfLow), OptionInt(kInfUpp));
      break;
    case kInfModify:
      if (text) hooks.set_progress_message(text);
      if (OptionInt(kInfCur) != kNoPosition) hooks.progress_set_position(OptionInt(kInfCur));
      break;
    default: hooks.progress_pop(); break;
  }
}

// ---- DOS ------------------------------------------------------------------------------
void ShellInstruction() {
  const char* command = SlotText(1);
  const int32_t status = GuiHooks().run_shell_command(command);
  // The hook is called even without a command, but its status is then ignored. With one, 0 is
  // silent, a negative status gives warning 1861, and a positive one gives warning 1860 with the
  // number.
  if (!command || status == 0) return;
  if (status < 0) {
    ReportWarning(1861);
    return;
  }
  ReportWarning(1860, status);
}

// Empties the identifier list along with the menus themselves, so that the limit of eight starts
// from nothing after a reset.
void RemoveUserMenusAtReset() {
  g_user_menu_ids.clear();
  GuiHooks().remove_user_menus(0);
}
}  // namespace

// Breaks a message into lines in one of two ways. Marks in the text, two backslashes together,
// become line ends; a text with such a mark gets no other breaks. Otherwise blanks near positions
// 160 and 80 are turned into line ends.
std::string BreakMessageText(const std::string& text) {
  std::string out = text;
  const size_t pair = out.find("\\\\");
  if (pair != std::string::npos) {
    for (size_t at = pair; at != std::string::npos; at = out.find("\\\\", at + 2)) {
      // The two characters of a mark become a blank and a newline, so the length stays the same
      // and the search can go on two places further.
      out[at] = ' ';
      out[at + 1] = '\n';
    }
    return out;
  }
  // A text of 200 characters is broken near 160 and again near 80, one of 100 only near 80, and
  // one of 80 or fewer not at all. Without a blank the text stays as it is.
  for (size_t limit : {size_t{160}, size_t{80}}) {
    if (out.size() <= limit) continue;
    const size_t at = NearestBlank(out, limit);
    if (at != std::string::npos) out[at] = '\n';
  }
  return out;
}

// A limit of 0 means that there is none to report, so the available and remaining lines are left
// out. Otherwise the remainder is the limit less both uses: 1000, 300 and 100 leave 600.
void PrintMemoryUse(int64_t limit, int64_t used, int64_t system_use) {
  if (limit != 0) OutputPrintf("Available to MOLV%20t%9ld bytes\n", limit);
  OutputPrintf("In use by MOLV%20t%9ld bytes\n", used);
  if (system_use != 0) OutputPrintf("In use by system%20t%9ld bytes\n", system_use);
  if (limit != 0) OutputPrintf("Remaining%20t%9ld bytes\n", limit - used - system_use);
  OutputPrintf("\n");
}

// Fills all six option lists at once, each in the order of its enum. Several instructions register
// it, so it may run more than once; assigning whole lists makes a repeat give the same lists
// again.
static void BuildSystemOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  g_cnt_options = {OptSwitch("USE"), OptSwitch("CLE"), OptSwitch("PAG"),
                   OptSwitch("PAU"), OptSwitch("INT"), OptSwitch("TRA")};
  g_rel_options = {OptSwitch("CMO"), OptSwitch("REG"), OptSwitch("FRE")};
  g_deb_options = {OptSwitch("MEM"), OptSwitch("COM"), OptSwitch("SYM"), OptSwitch("ACT"),
                   OptSwitch("INS"), OptSwitch("TAB"), OptTyped("EXE", integer)};
  g_mes_options = {OptChoice("STY", {"ALERT", "OKCANCEL", "YESNO", "YNCANCEL"}, kStyleAlert),
                   OptTyped("STA", TemplateWord(kParamSetVariable, kTypeInteger)), OptTyped("DEF", integer, 1),
                   OptTyped("BUT", TemplateWord(kParamValue, kTypeAny))};
  g_use_options = {OptChoice("ACT", {"DEFINE", "MODIFY", "RUN", "REMOVE"}, kActRun),
                   OptTyped("TIT", TemplateWord(kParamValue, kTypeString)), OptChoice("ENA", {"NO", "YES"}, 0),
                   OptChoice("CHE", {"NO", "YES"}, 0), OptTyped("ID", integer)};
  g_inf_options = {OptChoice("ACT", {"DEFINE", "MODIFY", "REMOVE"}, kInfModify), OptSwitch("PRO"),
                   OptTyped("LOW", integer, 1), OptTyped("UPP", integer, 1), OptTyped("CUR", integer, kNoPosition)};
}

void RegisterSystemInstructions() {
  // A second call does nothing, which also keeps the reset hook from being added twice.
  static bool done = false;
  if (done) return;
  done = true;
  // DEF takes free text because its handler reads and parses the statement itself, and it has no
  // option list of its own.
  RegisterInstruction(ins::DEF, kFreeTemplate, nullptr, DefaultsInstruction);
  RegisterInstruction(ins::SHO, kShowTemplate, nullptr, ShowInstruction);
  RegisterInstruction(ins::CNT, kTextTemplate, &g_cnt_options, ControlInstruction, BuildSystemOptions);
  RegisterInstruction(ins::REL, kReleaseTemplate, &g_rel_options, ReleaseInstruction, BuildSystemOptions);
  RegisterInstruction(ins::DEB, nullptr, &g_deb_options, DebugInstruction, BuildSystemOptions);
  RegisterInstruction(ins::MES, kTextTemplate, &g_mes_options, MessageInstruction, BuildSystemOptions);
  RegisterInstruction(ins::USE, kUserMenuTemplate, &g_use_options, UserMenuInstruction, BuildSystemOptions);
  RegisterInstruction(ins::INF, kTextTemplate, &g_inf_options, ProgressInstruction, BuildSystemOptions);
  RegisterInstruction(ins::DOS, kTextTemplate, nullptr, ShellInstruction);
  AddInterpreterResetHook(RemoveUserMenusAtReset);
}
