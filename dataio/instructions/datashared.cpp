#include "dataio/instructions/datashared.h"

#include <cctype>

#include "core/base/names.h"
#include "core/io/charinput.h"
#include "core/io/dataformats.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "core/program/options.h"

namespace datainstr {

std::optional<std::string> OptionText(int index) {
  if (!OptionGiven(index) || !OptionPointer(index)) return std::nullopt;
  return std::string(static_cast<const char*>(OptionPointer(index)));
}

std::string SlotText(int n) {
  if (n > ParameterCount() || Slot(n).type == 0 || !Slot(n).value.p) return {};
  return static_cast<const char*>(Slot(n).value.p);
}

IOUnit* OpenUnit(const std::string& name, int32_t mode) {
  IOUnit* u = OpenIOUnit(name.c_str(), mode, 0);
  return (u && (u->status > 0 || u->status == -1)) ? u : nullptr;
}

bool IsInputOrDevice(IOUnit* unit) {
  IOUnit* u = ResolvedIOUnit(unit);
  return (u->mode & kUnitFixed) || NameEqual(unit->name, "INPUT") || NameEqual(u->name, "INPUT");
}

std::string FormatKeyName(int code, const std::optional<std::string>& text) {
  if (text && !text->empty() && (*text)[0] != '(') {
    std::string key = text->substr(0, 3);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
  }
  for (const DataFormatRow& row : DataFormatTable)
    if (row.code == code) return row.key;
  return "FOR";
}

void StartSupplementaryLines() {
  // A newline pushed onto a pending one is dropped, so exactly one is skipped.
  InputUnreadChar('\n');
  InputSkipLine(false);
}

void EndSupplementaryLines() { InputUnreadChar('\n'); }

ReadingUnitScope::ReadingUnitScope(IOUnit* unit, bool binary) : unit_(unit) {
  DataReader().unit = unit;
  if (binary)
    BindReadUnitStream();
  else
    BeginReadingIOUnit();
  upcase_ = InputSetUpcase(false);
}

ReadingUnitScope::~ReadingUnitScope() {
  InputSetUpcase(upcase_);
  EndReadingIOUnit();

  DataReader().na_code = nullptr;
  DataReader().tab_separates = false;
  DataReader().redeliver = false;
  DataReader().end_of_file = false;
  DataReader().end_of_line = false;
}

}  // namespace datainstr
