// PRINT lists series on the output; COPY writes them to a data format; the
// window instructions go to the window code (headless: what can run here).
#include "dataio/instructions/printcopy.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/base/output.h"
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
#include "dataio/instructions/datashared.h"
#include "dataio/native/datafile.h"
#include "dataio/native/nativeio.h"
#include "instructions/series/seriessupport.h"
#include "numerics/format/pictures.h"

using namespace datainstr;

namespace {

constexpr ParamTemplateWord kRange = TemplateWord(kParamRange, 0);
constexpr ParamTemplateWord kSeriesList = TemplateWord(kParamList, 0);
constexpr ParamTemplateWord kSeriesItem = TemplateWord(kParamValue, seriesinstr::kRealSeriesType);
constexpr ParamTemplateWord kListTemplate[] = {kRange, kSeriesList, kSeriesItem, 0};

int32_t SlotEntry(int n) {
  if (n > ParameterCount() || Slot(n).type == 0) return kRangeUnset;
  return Slot(n).value.i;
}

std::string Centred(const std::string& text, int width) {
  const int n = static_cast<int>(text.size());
  if (n >= width) return text;
  const int left = (width - n) / 2;
  return std::string(static_cast<size_t>(left), ' ') + text + std::string(static_cast<size_t>(width - n - left), ' ');
}

// A number picture as a printf format; error 1204 for one that is not.
std::string PictureOption(int index) {
  const std::optional<std::string> pic = OptionText(index);
  if (!pic) return {};
  std::string format = *pic;
  int width = 0, decimals = 0;
  if (!PictureToFormat(format, &width, &decimals)) RaiseError(1204, *pic);
  return format;
}

// ---- PRINT --------------------------------------------------------------------
enum PrintOpt { kPrDat, kPrNum, kPrPic, kPrWid, kPrWin, kPrSmp };
OptionList g_print_options;

struct PrintColumn {
  SeriesRecord* series = nullptr;
  int32_t first = 0, last = 0;  // data range
  std::string format;
  int width = 15;
};

void PrintInstruction() {
  const CalendarScheme& calendar = CurrentCalendar;
  const bool dated = OptionInt(kPrDat) != 0 && (IsDatedScheme(calendar) || calendar.structure != kCalendarPlain);
  CalendarScheme label_calendar = calendar;
  bool label_dated = dated;
  if (OptionGiven(kPrNum)) {
    label_calendar = UndatedCalendar();
    label_calendar.base = OptionInt(kPrNum);
    label_dated = false;
  }
  const int label_width = std::max(6, GetDateLabelLength(label_calendar, label_dated));
  int width = OptionGiven(kPrWid) && OptionInt(kPrWid) > 0 ? OptionInt(kPrWid) : 15;
  const std::string picture = PictureOption(kPrPic);

  std::vector<SeriesRecord*> list = seriesinstr::ListedSeries(3);
  if (list.empty()) return;
  EntryRange range;
  RangeInitUnset(&range);
  range.first = SlotEntry(1);
  range.last = SlotEntry(2);
  std::vector<PrintColumn> columns;
  int32_t low = INT32_MAX, high = INT32_MIN;
  for (SeriesRecord* s : list) {
    PrintColumn c;
    c.series = s;
    SeriesGetDefinedRange(s, &c.first, &c.last);
    if (c.first >= 1 && c.last >= c.first) {
      low = std::min(low, c.first);
      high = std::max(high, c.last);
    }
    columns.push_back(c);
  }
  if (range.first == kRangeUnset) range.first = low == INT32_MAX ? 1 : low;
  if (range.last == kRangeUnset) range.last = high == INT32_MIN ? range.first - 1 : high;
  if (range.last < range.first) return;
  if (int64_t* smp = seriesinstr::CodeOption(kPrSmp)) BuildMaskFromExpression(&range, smp);

  for (PrintColumn& c : columns) {
    std::vector<double> values;
    for (int32_t t = std::max(range.first, c.first); t <= std::min(range.last, c.last); ++t)
      values.push_back(SeriesValueAt(c.series, t));
    std::string format;
    const int used = NumberFormatForValues(values.data(), static_cast<int>(values.size()), width, &format);
    if (!picture.empty()) format = MergeRealFormat(picture.c_str(), format.c_str());
    c.format = format;
    c.width = width;
    if (used > width) width = used + 1;  // for the series that follow
  }

  const int per_group = std::clamp((OutputColumns - label_width) / 17, 1, 7);
  for (size_t g = 0; g < columns.size(); g += static_cast<size_t>(per_group)) {
    const size_t end = std::min(columns.size(), g + static_cast<size_t>(per_group));
    std::string head = "\n\n" + Centred("ENTRY", label_width) + " ";
    for (size_t k = g; k < end; ++k) head += " " + Centred(SeriesGetName(columns[k].series), columns[k].width);
    OutputPrintf("%s\n", head.c_str());
    for (int32_t t = range.first; t <= range.last; ++t) {
      if (!RangeUsesEntry(&range, t)) continue;
      std::string line = FormatToString("%*s ", label_width, FormatDateLabel(t, label_calendar, label_dated).c_str());
      for (size_t k = g; k < end; ++k) {
        const PrintColumn& c = columns[k];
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
OptionList g_copy_options;

CellWriter TableWriter(int code) {
  switch (code) {
    case 1: return FreeCellWriter;
    case 3: return PrnCellWriter;
    case 14: return CdfCellWriter;
    case 15: return HtmlCellWriter;
    case 17: return TabCellWriter;
    case 18: return TexCellWriter;
    default: return nullptr;
  }
}

void CopyInstruction() {
  const std::optional<std::string> format_text = OptionText(kCoFor);
  const int code = LookupDataFormat(format_text ? format_text->c_str() : nullptr, 1);
  const CellWriter writer = TableWriter(code);
  // A format whose writer is not built here: nothing is opened.
  if (!writer && code != 8) RaiseError(9001, "COPY(FORMAT=" + FormatKeyName(code, format_text) + ")");
  const bool binary = code == 8;
  std::vector<SeriesRecord*> list = seriesinstr::ListedSeries(3);
  const std::string picture = PictureOption(kCoPic);
  const std::string unit_name = OptionText(kCoUni).value_or("COPY");
  IOUnit* before = FindIOUnit(unit_name.c_str(), kFindIfHasFile);
  const bool was_open = before && ResolvedIOUnit(before)->stream;
  IOUnit* unit = OpenUnit(unit_name,
                          binary ? (kUnitWrite | kUnitCreate | kUnitBinary | kUnitExclusive) : (kUnitWrite | kUnitCreate));
  if (!unit) return;

  DataEngineFlags& flags = DataEngine();
  flags = DataEngineFlags{};
  flags.dates = OptionInt(kCoDat) != 0 && (IsDatedScheme(CurrentCalendar) || CurrentCalendar.structure != kCalendarPlain);
  const int org = OptionInt(kCoOrg);
  flags.by_variable = org == 2 || org == 4;
  flags.verbose = OptionInt(kCoVer) != 0;

  EntryRange range;
  RangeInitUnset(&range);
  range.first = SlotEntry(1);
  range.last = SlotEntry(2);
  if (IsSmplSet()) ApplySmplToRange(&range);
  InstallSeriesListWriteHooks(list.data(), static_cast<int32_t>(list.size()), range.first, range.last,
                              CurrentCalendar);
  const int32_t count = static_cast<int32_t>(list.size());
  if (binary) {
    DataFileHandle handle;
    handle.stream = ResolvedIOUnit(unit)->stream;
    handle.version = 4;
    WriteSeriesBySeries(count, NativeSeriesWriter(), &handle);
    CloseIOUnit(ResolvedIOUnit(unit));
    return;
  }
  CellWriterOptions options;
  std::snprintf(options.format, sizeof options.format, "%s", picture.c_str());
  UnitOutputTarget out(unit, false, was_open);
  if (code == 1) {
    options.width = flags.dates ? 15 : 13;
    options.per_block = flags.dates ? 4 : 5;
    if (OptionInt(kCoHea) != 0) {
      StartSupplementaryLines();
      ReadLineField();
      EndSupplementaryLines();
      out.Write(std::string(FieldToken) + "\n");
    }
  }
  WriteSeriesTable(count, writer, out, &options);
  if (out.failed()) RaiseError(1808);
}

// ---- Window instructions ---------------------------------------------------------
void WindowInstruction() {
  switch (CurrentInstructionCode) {
    case ins::VIE: return;  // no handler: does nothing
    case ins::EDI: RaiseError(9001, "EDIT");
    case ins::DBO: RaiseError(9001, "DBOX");
    case ins::MED: RaiseError(9001, "MEDIT");
    default: return;
  }
}

}  // namespace

void RegisterPrintInstructions() {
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
  RegisterInstruction(ins::PRI, kListTemplate, &g_print_options, PrintInstruction);
  RegisterInstruction(ins::COP, kListTemplate, &g_copy_options, CopyInstruction);
  RegisterInstruction(ins::EDI, nullptr, nullptr, WindowInstruction);
  RegisterInstruction(ins::VIE, nullptr, nullptr, WindowInstruction);
  RegisterInstruction(ins::DBO, nullptr, nullptr, WindowInstruction);
  RegisterInstruction(ins::MED, nullptr, nullptr, WindowInstruction);
}
