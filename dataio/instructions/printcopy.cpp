// PRINT lists series on the output; COPY writes them to a data format; the
// window instructions EDIT and VIEW (DBOX and MEDIT are the program's own).
#include "dataio/instructions/printcopy.h"
#include "dataio/outside/fame.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/base/output.h"
#include "core/base/hooks.h"
#include "core/lang/exprhost.h"
#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"
#include "core/calendar/calendar.h"
#include "core/io/dataformats.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "core/program/envopts.h"
#include "core/program/options.h"
#include "core/program/progcodes.h"
#include "core/report/cellwriters.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/exportengine.h"
#include "dataio/formats/textwriters.h"
#include "dataio/instructions/choicelist.h"
#include "dataio/instructions/datashared.h"
#include "dataio/native/datafile.h"
#include "dataio/native/nativeio.h"
#include "instructions/series/seriessupport.h"
#include "instructions/shared/regressors.h"
#include "numerics/format/pictures.h"

using namespace datainstr;

namespace {

constexpr ParamTemplateWord kRange = TemplateWord(kParamRange, 0);
constexpr ParamTemplateWord kSeriesList = TemplateWord(kParamList, 0);
constexpr ParamTemplateWord kSeriesItem = TemplateWord(kParamValue, seriesinstr::kRealSeriesType);
// The range fills slots 1 and 2, which is why the series are taken from slot 3 on.
constexpr ParamTemplateWord kListTemplate[] = {kRange, kSeriesList, kSeriesItem, 0};

// An omitted entry comes back as kRangeUnset, which the callers fill in or pass on.
int32_t SlotEntry(int n) {
  if (n > ParameterCount() || Slot(n).type == 0) return kRangeUnset;
  return Slot(n).value.i;
}

// An odd blank goes to the right: "AB" in width 5 gets one blank before and two after. Text that
// is too wide is returned whole, so it pushes the rest of its line along.
std::string Centred(const std::string& text, int width) {
  const int n = static_cast<int>(text.size());
  if (n >= width) return text;
  const int left = (width - n) / 2;
  return std::string(static_cast<size_t>(left), ' ') + text + std::string(static_cast<size_t>(width - n - left), ' ');
}

// ---- PRINT --------------------------------------------------------------------
enum PrintOpt { kPrDat, kPrNum, kPrPic, kPrWid, kPrWin, kPrSmp };
// Filled by BuildPrintOptions in the order of the enum above; the options are fetched by position.
OptionList g_print_options;

// One listed series with the entries it has data for and the format and width chosen for it.
struct PrintColumn {
  SeriesRecord* series = nullptr;
  int32_t first = 0, last = 0;  // data range
  std::string format;
  int width = 15;
};

// Works in three passes: find the range covered by the data, choose a format for each series, then
// print the series in groups that fit the output width.
void PrintInstruction() {
  const CalendarScheme& calendar = CurrentCalendar;
  const bool dated = OptionInt(kPrDat) != 0 && (IsDatedScheme(calendar) || calendar.structure != kCalendarPlain);
  // With NUMBER the entries are numbered from it.
  const bool numbered = OptionGiven(kPrNum);
  // With NUM=1980 the base is 1979, so entry 1 is labelled 1980. The sum is made in 64 bits and
  // cannot overflow.
  const int64_t number_base = numbered ? int64_t{OptionInt(kPrNum)} - 1 : 0;
  auto label = [&](int32_t t) {
    return numbered ? std::to_string(number_base + t) : FormatDateLabel(t, calendar, dated);
  };

  // A width of zero or less is treated as not given.
  int width = OptionGiven(kPrWid) && OptionInt(kPrWid) > 0 ? OptionInt(kPrWid) : 15;
  const std::string picture = PictureFormat(OptionText(kPrPic));

  std::vector<SeriesRecord*> list = seriesinstr::ListedSeries(3);
  if (list.empty()) return;
  EntryRange range;
  RangeInitUnset(&range);
  range.first = SlotEntry(1);
  range.last = SlotEntry(2);
  std::vector<PrintColumn> columns;
  // These starting values remain if no listed series has data, and the defaults below test for
  // them.
  int32_t low = INT32_MAX, high = INT32_MIN;
  for (SeriesRecord* s : list) {
    PrintColumn c;
    c.series = s;
    SeriesGetDefinedRange(s, &c.first, &c.last);
    // A series without data keeps its column but has no say in the default range.
    if (c.first >= 1 && c.last >= c.first) {
      low = std::min(low, c.first);
      high = std::max(high, c.last);
    }
    columns.push_back(c);
  }
  if (range.first == kRangeUnset) range.first = low == INT32_MAX ? 1 : low;
  // With no data and no range given, the range becomes 1 to 0 and the next test ends the
  // instruction without output.
  if (range.last == kRangeUnset) range.last = high == INT32_MIN ? range.first - 1 : high;
  if (range.last < range.first) return;
  // Built only now, because the mask needs both ends of the range settled.
  if (int64_t* smp = seriesinstr::CodeOption(kPrSmp)) BuildMaskFromExpression(&range, smp);

  for (PrintColumn& c : columns) {
    std::vector<double> values;
    // The format is judged by the values inside both the range and the series' own data. The
    // counter has 64 bits so that it can pass the largest 32-bit entry and end the loop.
    for (int64_t t = std::max(range.first, c.first); t <= std::min(range.last, c.last); ++t)
      values.push_back(SeriesValueAt(c.series, t));
    std::string format;
    const int used = NumberFormatForValues(values.data(), static_cast<int>(values.size()), width, &format);
    // A picture replaces only the format; the width needed is still the one found from the values.
    if (!picture.empty()) format = picture;
    c.format = format;
    c.width = width;
    // This column keeps its width and only later ones grow: if a series needs 18 places in a width
    // of 15, its own column stays at 15 and the next series start from 19.
    if (used > width) width = used + 1;  // for the series that follow
  }

  // At least 6, so the heading ENTRY fits with a blank to spare.
  const int label_width =
      std::max(6, numbered ? static_cast<int>(label(range.last).size()) : GetDateLabelLength(calendar, dated));
  // With 80 output columns and labels of 8, 72 / 17 gives 4 series side by side. The lower limit
  // of 1 still prints a series on a very narrow output.
  const int per_group = std::clamp((OutputColumns - label_width) / 17, 1, 7);
  // Each group is a block of its own, with its heading and all the entries again.
  for (size_t g = 0; g < columns.size(); g += static_cast<size_t>(per_group)) {
    const size_t end = std::min(columns.size(), g + static_cast<size_t>(per_group));
    std::string head = "\n\n" + Centred("ENTRY", label_width) + " ";
    for (size_t k = g; k < end; ++k) head += " " + Centred(SeriesGetName(columns[k].series), columns[k].width);
    OutputPrintf("%s\n", head.c_str());
    for (int64_t t = range.first; t <= range.last; ++t) {
      // Entries left out by SMP get no line at all, unlike missing values, which print as NA.
      if (!RangeUsesEntry(&range, t)) continue;
      std::string line = FormatToString("%*s ", label_width, label(t).c_str());
      for (size_t k = g; k < end; ++k) {
        const PrintColumn& c = columns[k];
        // Entries outside the series' data are shown as missing and are not looked up.
        const double v = (t >= c.first && t <= c.last) ? SeriesValueAt(c.series, t) : MissingValue;
        line += " " + Centred(IsValidValue(v) ? FormatToString(c.format.c_str(), v) : std::string("NA"), c.width);
      }
      OutputPrintf("%s\n", line.c_str());
    }
  }
  OutputPrintf("\n\n");
}

// ---- COPY ---------------------------------------------------------------------
enum CopyOpt { kCoOrg, kCoUni, kCoFor, kCoDat, kCoAcr, kCoHea, kCoVer, kCoPic, kCoSmp };
// Filled by BuildPrintOptions in the order of the enum above.
OptionList g_copy_options;

// The comment lines COPY(HEADER) read for the series it writes.
std::vector<std::string> g_copy_comments;

// The hook is a plain function pointer and can carry no data, so the lines reach it through
// g_copy_comments. A series without a line keeps its header unchanged.
void CopyComment(int32_t index, SeriesHeader* out) {
  if (index < 0 || static_cast<size_t>(index) >= g_copy_comments.size()) return;
  out->SetSingleComment(g_copy_comments[static_cast<size_t>(index)]);
}

// The listed series over the instruction's range (and SMPL) feed the writer;
// `comment` (optional) gives each series its comment lines.
void InstallCopyWriteHooks(const std::vector<SeriesRecord*>& list,
                           void (*comment)(int32_t index, SeriesHeader* out) = nullptr) {
  // Ends that were omitted stay unset unless a SMPL in force changes them, and are handed on that
  // way.
  EntryRange range;
  RangeInitUnset(&range);
  range.first = SlotEntry(1);
  range.last = SlotEntry(2);
  if (IsSmplSet()) ApplySmplToRange(&range);
  InstallSeriesListWriteHooks(list.data(), static_cast<int32_t>(list.size()), range.first, range.last,
                              CurrentCalendar, comment);
}

// The format, the series list and the picture are settled before the unit is opened, so an error
// in any of them leaves the target file alone. After that the order is engine flags, header lines,
// write hooks and the writing itself.
void CopyInstruction() {
  const std::optional<std::string> format_text = OptionText(kCoFor);
  const int code = LookupDataFormat(format_text ? format_text->c_str() : nullptr, 1);
  // A FAME data base is written through FAME's calls: its path is never
  // opened as a file.
  if (code == 13) {
    std::vector<SeriesRecord*> series = seriesinstr::ListedSeries(3);
    InstallCopyWriteHooks(series);
    // The temporary string lives until the call returns, so the pointer to its text stays valid
    // throughout.
    WriteFameData(OptionText(kCoUni).value_or("COPY").c_str(), static_cast<int32_t>(series.size()));
    return;
  }
  // A format whose writer is not built here: nothing is opened.
  if (!CanWriteSeries(code)) RaiseError(9001, "COPY(FORMAT=" + FormatKeyName(code, format_text) + ")");
  std::vector<SeriesRecord*> list = seriesinstr::ListedSeries(3);
  const std::string picture = PictureFormat(OptionText(kCoPic));
  UnitWriteScope scope(OptionText(kCoUni).value_or("COPY"), SeriesFormatMode(code), code);
  // The file could not be opened; the scope has already dealt with any warning.
  if (!scope.unit()) return;

  DataEngineFlags& flags = DataEngine();
  // The flags are global, so all are reset before this instruction sets its own.
  flags = DataEngineFlags{};
  flags.dates = OptionInt(kCoDat) != 0 && (IsDatedScheme(CurrentCalendar) || CurrentCalendar.structure != kCalendarPlain);
  const int org = OptionInt(kCoOrg);
  // dBase records are observations, whatever ORG says.
  flags.by_variable = (org == 2 || org == 4) && code != 6;
  flags.verbose = OptionInt(kCoVer) != 0;

  // With HEADER the text tables write the line after the instruction first;
  // files of whole series take one line for each series as its comment.
  std::string header;
  const bool has_header = (code == 1 || code == 9) && OptionInt(kCoHea) != 0;
  const bool series_comments = (code == 7 || code == 8) && OptionInt(kCoHea) != 0;
  // Drops the lines of an earlier COPY, which would otherwise be attached to these series.
  g_copy_comments.clear();
  if (has_header || series_comments) {
    StartSupplementaryLines();
    // Three series written as whole series take three lines, one each in list order; a text table
    // takes one line however many series it has.
    for (size_t k = 0; k < (series_comments ? list.size() : 1); ++k) {
      ReadLineField();
      g_copy_comments.emplace_back(FieldToken);
    }
    EndSupplementaryLines();
    if (has_header) header = g_copy_comments.front();
  }
  // Follows the reading of the lines, since CopyComment looks them up by the series' place in the
  // list.
  InstallCopyWriteHooks(list, series_comments ? CopyComment : nullptr);
  SeriesTableChoices choices;
  choices.picture = picture;
  // Dated output gives each value more room and so puts fewer on a line: 4 of width 15 instead of
  // 5 of width 13.
  choices.free_width = flags.dates ? 15 : 13;
  choices.free_block = flags.dates ? 4 : 5;
  // Points at the local string above, which outlives the write.
  choices.header_line = has_header ? &header : nullptr;
  if (code == 9) {
    choices.format_text = *format_text;
    // ACR counts only for dated series written one after another; otherwise -1 turns blocks off.
    choices.format_block = flags.by_variable && flags.dates ? OptionInt(kCoAcr) : -1;
  }
  WriteSeriesToUnit(scope, code, static_cast<int32_t>(list.size()), choices);
}

// ---- SELECT -----------------------------------------------------------------------
enum SelectOpt { kSeSer, kSeStr, kSeLis, kSeSta, kSeLim, kSePro, kSeReg };
// Filled by BuildPrintOptions in the order of the enum above.
OptionList g_select_options;
constexpr ParamTemplateWord kSelectTemplate[] = {kWordText, kWordText, 0};

// Without STA there is no variable to set and the call does nothing.
void SetSelectStatus(int32_t value) {
  if (OptionGiven(kSeSta) && OptionPointer(kSeSta)) *static_cast<int32_t*>(OptionPointer(kSeSta)) = value;
}

// The picked items' values into the variables: the first value, or with a
// second variable a vector of them and their count.
void StoreSelection(const std::vector<int32_t>& chosen) {
  // The list must not be empty, as the single-variable case takes its first element; both callers
  // test this.
  const std::string first = SlotText(1), second = SlotText(2);
  if (first.empty()) RaiseError(303, "SELECT  choices  number");
  if (second.empty()) {
    *static_cast<int32_t*>(FindOrCreateVariable(first.c_str(), kTypeInteger)) = chosen.front();
  } else {
    auto* a = static_cast<ArrayDescriptor*>(FindOrCreateVariable(first.c_str(), TypeCompose(kTypeInteger, kAggVector)));
    // The vector is given the size of the selection before it is filled. Its elements count from
    // 1, hence k + 1.
    DimensionArray(a, static_cast<int32_t>(chosen.size()), 1, nullptr);
    for (size_t k = 0; k < chosen.size(); ++k) *static_cast<int32_t*>(GetVectorElement(a, static_cast<int32_t>(k + 1))) = chosen[k];
    *static_cast<int32_t*>(FindOrCreateVariable(second.c_str(), kTypeInteger)) = static_cast<int32_t>(chosen.size());
  }
  // Set last, so an error while storing leaves the status at 0.
  SetSelectStatus(1);
}

// The windowed program's list: the items' values. OK with nothing picked
// is a Cancel (the variables stay as they were).
void SelectInWindow(const std::vector<ChoiceEntry>& items) {
  std::vector<std::string> labels;
  labels.reserve(items.size());
  for (const ChoiceEntry& item : items) labels.push_back(item.text);
  const std::string prompt = OptionText(kSePro).value_or("");
  std::vector<int32_t> picked;
  // The third argument tells the window whether a second variable was named, which is when more
  // than one item can be stored. A false result is a cancel.
  if (!GuiHooks().select_items(prompt.c_str(), labels, !SlotText(2).empty(), &picked)) return;
  std::vector<int32_t> chosen;
  // The window returns positions counted from 0, which are turned into the items' values;
  // positions outside the list are dropped.
  for (int32_t k : picked)
    if (k >= 0 && k < static_cast<int32_t>(items.size())) chosen.push_back(items[static_cast<size_t>(k)].value);
  if (!chosen.empty()) StoreSelection(chosen);
}

// Headless: the list is written to the output and the next answer line gives
// the numbers of the items chosen (none: cancelled).
void SelectInstruction() {
  ChoiceSources sources;
  sources.series = OptionInt(kSeSer) != 0;
  // A source that was not asked for is passed as null, or as false for the switches.
  sources.strings = OptionGiven(kSeStr) ? static_cast<const ArrayDescriptor*>(OptionPointer(kSeStr)) : nullptr;
  sources.integers = OptionGiven(kSeLis) ? static_cast<const ArrayDescriptor*>(OptionPointer(kSeLis)) : nullptr;
  sources.regressors = OptionInt(kSeReg) != 0;
  sources.limit = OptionGiven(kSeLim) ? OptionInt(kSeLim) : 0;
  std::vector<ChoiceEntry> items;
  BuildChoiceList(sources, &items);
  // Cleared up front, so each return without a selection below reads as cancelled.
  SetSelectStatus(0);
  if (items.empty()) return;
  if (GuiHooks().select_items) {
    SelectInWindow(items);
    return;
  }
  std::string text = OptionText(kSePro).value_or("");
  // The prompt comes first, then each item on its own line counted from 1, such as "1. GDP".
  for (size_t k = 0; k < items.size(); ++k)
    text += FormatToString("\n%ld. %s", static_cast<long>(k + 1), items[k].text.c_str());
  LogDialogText("[SELECT]", text.c_str());
  std::string answer;
  // With no scripted answer to take, the selection counts as cancelled.
  if (!TakeScriptedText(&answer)) return;
  OutputPrintf("[ANSWER] %s\n", answer.c_str());
  std::vector<long> numbers;
  if (!ReadAnswerNumbers(answer, &numbers)) RaiseError(1849, answer, static_cast<long>(items.size()));
  std::vector<int32_t> chosen;
  for (long n : numbers) {
    // One number outside the list refuses the whole answer, and nothing has been stored yet.
    if (n < 1 || n > static_cast<long>(items.size())) RaiseError(1849, answer, static_cast<long>(items.size()));
    chosen.push_back(static_cast<int32_t>(n));
  }
  if (chosen.empty()) return;
  StoreSelection(chosen);
}

// ---- Window instructions ---------------------------------------------------------
constexpr ParamTemplateWord kEditTemplate[] = {TemplateWord(kParamRepeat, 0), TemplateWord(kParamWord, kTypeString),
                                               0};
OptionList g_edit_options;
// Null until SetEditSeriesHandler installs one; until then EDIT ends in error 9001.
EditSeriesHandler g_edit_handler = nullptr;

void EditInstruction() {
  if (!g_edit_handler) RaiseError(9001, "EDIT");
  std::vector<std::string> names;
  // An omitted parameter still adds an empty name, so positions in the list match the statement.
  for (int n = 1; n <= ParameterCount(); ++n) names.push_back(SlotText(n));
  // Option 0 is MOD, the only one EDIT has.
  g_edit_handler(names, OptionInt(0) != 0);
}

// VIEW: without a window to show it in, it does nothing.
void ViewInstruction() {}

}  // namespace

// Returns the handler it replaces, so a caller can put that one back later. Passing null makes
// EDIT unavailable again.
EditSeriesHandler SetEditSeriesHandler(EditSeriesHandler handler) {
  const EditSeriesHandler old = g_edit_handler;
  g_edit_handler = handler;
  return old;
}

// One builder fills the lists of four instructions, and running it again gives the same lists.
// Each entry's place is the number the enums use, so a new option must go into both at the same
// position.
static void BuildPrintOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  const int32_t text = TemplateWord(kParamValue, kTypeString);
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_print_options = {OptSwitch("DAT", 1),  OptTyped("NUM", integer), OptTyped("PIC", text),
                     OptTyped("WID", integer), OptTyped("WIN", text), OptTyped("SMP", per_entry)};
  g_copy_options = {OptChoice("ORG", {"OBS", "VAR", "COL", "ROW"}, 2),
                    OptTyped("UNI", kWordOption),
                    OptTyped("FOR", kWordOption),
                    OptSwitch("DAT"),
                    OptTyped("ACR", integer, 4),
                    OptSwitch("HEA"),
                    OptSwitch("VER"),
                    OptTyped("PIC", text),
                    OptTyped("SMP", per_entry)};
  g_edit_options = {OptSwitch("MOD")};
  g_select_options = {OptSwitch("SER"),
                      OptTyped("STR", TemplateWord(kParamValue, TypeCompose(kTypeString, kAggVector))),
                      OptTyped("LIS", TemplateWord(kParamValue, TypeCompose(kTypeInteger, kAggVector))),
                      OptTyped("STA", TemplateWord(kParamSetVariable, kTypeInteger)),
                      OptTyped("LIM", integer),
                      OptTyped("PRO", text),
                      OptSwitch("REG")};
}

void RegisterPrintInstructions() {
  RegisterInstruction(ins::PRI, kListTemplate, &g_print_options, PrintInstruction, BuildPrintOptions);
  RegisterInstruction(ins::COP, kListTemplate, &g_copy_options, CopyInstruction, BuildPrintOptions);
  RegisterInstruction(ins::EDI, kEditTemplate, &g_edit_options, EditInstruction, BuildPrintOptions);
  // VIE has neither a parameter template nor options, as its function does nothing.
  RegisterInstruction(ins::VIE, nullptr, nullptr, ViewInstruction);
  RegisterInstruction(ins::SEL, kSelectTemplate, &g_select_options, SelectInstruction, BuildPrintOptions);
}
