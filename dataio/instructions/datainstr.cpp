// DATA: reads series from a data unit in a format through the import engine.
#include "dataio/instructions/datainstr.h"

#include <cstdint>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/io/dataformats.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "core/program/options.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"
#include "dataio/formats/difdbf.h"
#include "dataio/formats/excel.h"
#include "dataio/formats/fixedformat.h"
#include "dataio/formats/lotus.h"
#include "dataio/formats/seriesfiles.h"
#include "dataio/formats/textreaders.h"
#include "dataio/instructions/datashared.h"
#include "dataio/native/nativeio.h"
#include "dataio/outside/citibase.h"
#include "dataio/outside/crsp.h"
#include "dataio/outside/fame.h"
#include "dataio/outside/haver.h"
#include "dataio/outside/odbc.h"
#include "instructions/series/seriessupport.h"

using namespace datainstr;

namespace {

// Indexes into g_data_options: the order must match the list made in BuildDataReadingOptions, or
// an option would be read as its neighbour.
enum DataOpt { kOrg, kUni, kFor, kCom, kSel, kLab, kMis, kVer, kBla, kSki, kCal, kSql, kShe };
OptionList g_data_options;

constexpr ParamTemplateWord kRange = TemplateWord(kParamRange, 0);
constexpr ParamTemplateWord kSeriesList = TemplateWord(kParamList, 0);
// Listed series are created when new.
constexpr ParamTemplateWord kSeriesItem = TemplateWord(kParamSetVariable, seriesinstr::kRealSeriesType);
// The range takes slots 1 and 2 and the series start at slot 3; the calls of SlotEntry and
// ListedSeries below count on this.
constexpr ParamTemplateWord kDataTemplate[] = {kRange, kSeriesList, kSeriesItem, 0};

// A range end that was left out, either past the last parameter or as an empty slot, becomes
// kRangeUnset rather than a number.
int32_t SlotEntry(int n) {
  if (n > ParameterCount() || Slot(n).type == 0) return kRangeUnset;
  return Slot(n).value.i;
}

// The format code steers the whole instruction. It decides whether a unit is opened and how; then
// the options go into Import() and DataEngine(), the series and range into the data hooks, and the
// switch runs one reader. The readers get little or nothing as arguments, so all of this must be
// in place before the switch.
void DataInstruction() {
  const std::optional<std::string> format_text = OptionText(kFor);
  int code = LookupDataFormat(format_text ? format_text->c_str() : nullptr, 1);
  // Code 14 shares the reader of 3, so from here on the tests and the switch name only 3.
  if (code == 14) code = 3;
  // HTML, TSD and TeX tables are written, never read: DATA opens the unit
  // and reads nothing from it.
  const bool reads_nothing = code == 15 || code == 17 || code == 18;
  // Formats whose readers are built here.
  // Outside data bases: no unit is read as a file.
  const bool outside = code == 11 || code == 13 || code == 16 || code == 19 || code == 20;
  if (code != 1 && code != 2 && code != 3 && code != 4 && code != 5 && code != 6 && code != 7 && code != 8 &&
      code != 9 && code != 12 && !reads_nothing && !outside)
    RaiseError(9001, "DATA(FORMAT=" + FormatKeyName(code, format_text) + ")");
  // Here the option's text is itself the format; it is compiled before the unit is opened or any
  // import state is reset.
  if (code == 9) CompileFormat(*format_text, nullptr);
  const bool binary = IsBinaryDataFormat(code);
  const std::string unit_name = OptionText(kUni).value_or("DATA");
  IOUnit* unit = outside ? nullptr : OpenUnit(unit_name, binary ? kUnitBinary : 0, code);
  // A null unit is expected for the outside data bases and ends the instruction for the others.
  // Returning here leaves the import state of an earlier read as it was.
  if ((!unit && !outside) || reads_nothing) return;
  // Tables of text and bare bytes need a file of their own.
  if ((code == 2 || code == 3 || code == 7) && IsInputOrDevice(unit)) RaiseError(1837);

  // The reset comes before the options are stored, since they go into the same state; options not
  // given then keep no value from an earlier DATA.
  ResetImportState();
  DataEngineFlags& flags = DataEngine();
  flags = DataEngineFlags{};
  const int org = OptionInt(kOrg);
  // Choices count from 1, so 2 and 4 are VAR and ROW: a series a line.
  flags.by_variable = org == 2 || org == 4;
  flags.verbose = OptionInt(kVer) != 0;
  ImportState& s = Import();
  s.blanks_missing = OptionInt(kBla) == 2;
  s.skip_lines = OptionGiven(kSki) ? OptionInt(kSki) : 0;
  s.compaction = OptionInt(kCom);
  // SEL wins over COM: SEL=3 replaces the compaction just stored by kConvertSelect with entry 3.
  // SEL=0 counts as not given, while -1 or 128 is error 1848.
  if (OptionGiven(kSel) && OptionInt(kSel) != 0) {
    const int32_t entry = OptionInt(kSel);
    if (entry < 1 || entry > 127) RaiseError(1848, static_cast<long>(entry));
    s.compaction = kConvertSelect;
    s.select_entry = entry;
  }
  s.target = CurrentCalendar;
  std::vector<SeriesRecord*> listed = seriesinstr::ListedSeries(3);

  EntryRange range;
  RangeInitUnset(&range);
  range.first = SlotEntry(1);
  range.last = SlotEntry(2);
  // The sample range is applied to the ends as given, unset ones included, before the hooks
  // receive them.
  if (IsSmplSet()) ApplySmplToRange(&range);
  double na_code = 0;
  const bool has_na_code = OptionGiven(kMis) && OptionPointer(kMis);
  if (has_na_code) na_code = OptionReal(kMis, MissingValue);

  InstallDataHooks(listed.data(), static_cast<int32_t>(listed.size()), range);
  // PORTABLE is read from the file's bytes.
  ReadingUnitScope reading(unit, binary || code == 7);
  // The reader holds the address of the local na_code, not its value, so the variable must stay in
  // scope until the format's reader has returned; null stands for no code.
  DataReader().na_code = has_na_code ? &na_code : nullptr;
  switch (code) {
    case 1:
    case 2:
    case 9: {
      // Free and fixed formats need both ends: the defaults complete them.
      EntryRange r = range;
      // These readers take the number of observations from the two ends: 5 to 104 makes 100 a
      // series in ReadFreeFormatTable.
      ApplyDefaultRange(&r);
      s.range = r;
      // The hooks were first given the range with its ends possibly unset; they are installed
      // again so that hooks, Import() and reader all work with the same completed range.
      InstallDataHooks(listed.data(), static_cast<int32_t>(listed.size()), r);
      if (code == 1)
        ReadFreeFormatTable(r.first, r.last);
      else if (code == 2)
        ReadBinaryTable(r.first, r.last);
      else
        ReadFixedFormatTable(r.first, r.last);
      break;
    }
    case 3: ReadPrnTable(); break;
    case 4: ReadDifTable(); break;
    case 5: ReadLotusTable(); break;
    case 6: ReadDbfTable(); break;
    case 7: ReadPortableFile(); break;
    case 12:
      // The sheet is handed over before the read, and also when SHE is absent, as an empty
      // optional.
      ExcelSheetOption(OptionText(kShe));
      ReadExcelTable();
      break;
    case 8: ReadNativeDataFile(); break;
    case 11: ReadCitibaseData(); break;
    case 13: ReadFameData(unit_name.c_str()); break;
    case 16: ReadHaverData(); break;
    case 19: ReadCrspData(); break;
    case 20: {
      const std::optional<std::string> sql = OptionText(kSql);
      if (!sql) RaiseError(1840, "SQL=\"statement\" for DATA(FORMAT=ODBC)", "no SQL option");
      ReadOdbcData(*sql);
      break;
    }
    // A new format needs both a case here and a place in the test of codes above, which raises
    // error 9001 for a code it does not name.
    default: break;
  }
}

}  // namespace

static void BuildDataReadingOptions() {
  const int32_t integer = TemplateWord(kParamValue, kTypeInteger);
  const int32_t real = TemplateWord(kParamValue, kTypeReal);
  const int32_t text = TemplateWord(kParamValue, kTypeString);
  // The position of a COM choice is stored unchanged as the compaction, so reordering its names
  // would change which conversion each one selects.
  g_data_options = {OptChoice("ORG", {"OBS", "VAR", "COL", "ROW"}, 2),
                    OptTyped("UNI", kWordOption),
                    OptTyped("FOR", kWordOption),
                    OptChoice("COM", {"AVE", "GEO", "SUM", "MAX", "MIN", "FIR", "LAS"}, 1),
                    OptTyped("SEL", integer),
                    OptSwitch("LAB"),
                    OptTyped("MIS", real),
                    OptSwitch("VER"),
                    OptChoice("BLA", {"ZER", "MIS"}, 1),
                    OptTyped("SKI", integer),
                    OptTyped("CAL", TemplateWord(kParamValue, TypeCompose(kTypeInteger, kAggVector))),
                    OptTyped("SQL", text),
                    OptTyped("SHE", text)};
}

// The option list is handed over by address together with the function that fills it, so it need
// not be filled yet at this point.
void RegisterDataReadingInstructions() {
  RegisterInstruction(ins::DAT, kDataTemplate, &g_data_options, DataInstruction, BuildDataReadingOptions);
}
