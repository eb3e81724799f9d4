#include "core/program/instable.h"

#include <cstring>

#include "core/base/output.h"

int32_t CurrentInstructionCode = 0;
int32_t CurrentInstructionIndex = 0;
char CurrentInstructionName[4] = {0, 0, 0, 0};

namespace {
// Two rows share DSG: the closing one has neither template nor options and is
// never found by name.
InstructionRecord g_rows[] = {
    {"PRO", 1, nullptr, nullptr, nullptr},
    {"FUN", 2, nullptr, nullptr, nullptr},
    {"BEG", 3, nullptr, nullptr, nullptr},
    {"MEN", 4, nullptr, nullptr, nullptr},
    {"DO", 5, nullptr, nullptr, nullptr},
    {"DOF", 6, nullptr, nullptr, nullptr},
    {"LOO", 7, nullptr, nullptr, nullptr},
    {"WHI", 8, nullptr, nullptr, nullptr},
    {"UNT", 9, nullptr, nullptr, nullptr},
    {"IF", 10, nullptr, nullptr, nullptr},
    {"ELS", 11, nullptr, nullptr, nullptr},
    {"CHO", 12, nullptr, nullptr, nullptr},
    {"BRA", 13, nullptr, nullptr, nullptr},
    {"NEX", 14, nullptr, nullptr, nullptr},
    {"BRE", 15, nullptr, nullptr, nullptr},
    {"RET", 16, nullptr, nullptr, nullptr},
    {"EXI", 17, nullptr, nullptr, nullptr},
    {"END", 18, nullptr, nullptr, nullptr},
    {"CAR", 19, nullptr, nullptr, nullptr},
    {"OPT", 20, nullptr, nullptr, nullptr},
    {"NOT", 21, nullptr, nullptr, nullptr},
    {"DEC", 101, nullptr, nullptr, nullptr},
    {"LOC", 102, nullptr, nullptr, nullptr},
    {"TYP", 103, nullptr, nullptr, nullptr},
    {"DIM", 104, nullptr, nullptr, nullptr},
    {"FIX", 105, nullptr, nullptr, nullptr},
    {"OVE", 106, nullptr, nullptr, nullptr},
    {"COM", 107, nullptr, nullptr, nullptr},
    {"DIS", 108, nullptr, nullptr, nullptr},
    {"EWI", 109, nullptr, nullptr, nullptr},
    {"SET", 110, nullptr, nullptr, nullptr},
    {"CSE", 111, nullptr, nullptr, nullptr},
    {"GSE", 112, nullptr, nullptr, nullptr},
    {"FRM", 113, nullptr, nullptr, nullptr},
    {"NON", 114, nullptr, nullptr, nullptr},
    {"GRO", 115, nullptr, nullptr, nullptr},
    {"NLP", 116, nullptr, nullptr, nullptr},
    {"LIS", 117, nullptr, nullptr, nullptr},
    {"EXE", 118, nullptr, nullptr, nullptr},
    {"END", 119, nullptr, nullptr, nullptr},
    {"HAL", 120, nullptr, nullptr, nullptr},
    {"FIN", 121, nullptr, nullptr, nullptr},
    {"SST", 122, nullptr, nullptr, nullptr},
    {"DDD", 123, nullptr, nullptr, nullptr},
    {"CAL", 201, nullptr, nullptr, nullptr},
    {"ALL", 202, nullptr, nullptr, nullptr},
    {"SCR", 203, nullptr, nullptr, nullptr},
    {"FRE", 204, nullptr, nullptr, nullptr},
    {"SMP", 205, nullptr, nullptr, nullptr},
    {"INQ", 206, nullptr, nullptr, nullptr},
    {"LAB", 207, nullptr, nullptr, nullptr},
    {"CLA", 208, nullptr, nullptr, nullptr},
    {"EQV", 209, nullptr, nullptr, nullptr},
    {"CEQ", 210, nullptr, nullptr, nullptr},
    {"DEF", 212, nullptr, nullptr, nullptr},
    {"SHO", 213, nullptr, nullptr, nullptr},
    {"ENV", 214, nullptr, nullptr, nullptr},
    {"CNT", 215, nullptr, nullptr, nullptr},
    {"REL", 216, nullptr, nullptr, nullptr},
    {"DEB", 217, nullptr, nullptr, nullptr},
    {"MES", 218, nullptr, nullptr, nullptr},
    {"USE", 219, nullptr, nullptr, nullptr},
    {"INF", 220, nullptr, nullptr, nullptr},
    {"DOS", 221, nullptr, nullptr, nullptr},
    {"REP", 222, nullptr, nullptr, nullptr},
    {"OPE", 301, nullptr, nullptr, nullptr},
    {"CLO", 302, nullptr, nullptr, nullptr},
    {"CHA", 303, nullptr, nullptr, nullptr},
    {"SOU", 304, nullptr, nullptr, nullptr},
    {"CAP", 305, nullptr, nullptr, nullptr},
    {"REW", 306, nullptr, nullptr, nullptr},
    {"RET", 307, nullptr, nullptr, nullptr},
    {"INP", 308, nullptr, nullptr, nullptr},
    {"REA", 309, nullptr, nullptr, nullptr},
    {"WRI", 310, nullptr, nullptr, nullptr},
    {"ENT", 311, nullptr, nullptr, nullptr},
    {"QUE", 312, nullptr, nullptr, nullptr},
    {"DAT", 401, nullptr, nullptr, nullptr},
    {"DED", 402, nullptr, nullptr, nullptr},
    {"SAV", 403, nullptr, nullptr, nullptr},
    {"QUI", 404, nullptr, nullptr, nullptr},
    {"DRE", 405, nullptr, nullptr, nullptr},
    {"INC", 406, nullptr, nullptr, nullptr},
    {"REN", 407, nullptr, nullptr, nullptr},
    {"UPD", 408, nullptr, nullptr, nullptr},
    {"DEL", 409, nullptr, nullptr, nullptr},
    {"STO", 410, nullptr, nullptr, nullptr},
    {"CAT", 411, nullptr, nullptr, nullptr},
    {"PRT", 412, nullptr, nullptr, nullptr},
    {"PRI", 501, nullptr, nullptr, nullptr},
    {"COP", 502, nullptr, nullptr, nullptr},
    {"EDI", 601, nullptr, nullptr, nullptr},
    {"VIE", 602, nullptr, nullptr, nullptr},
    {"DBO", 603, nullptr, nullptr, nullptr},
    {"SEL", 604, nullptr, nullptr, nullptr},
    {"MED", 605, nullptr, nullptr, nullptr},
    {"UNI", 701, nullptr, nullptr, nullptr},
    {"ZER", 702, nullptr, nullptr, nullptr},
    {"SEA", 703, nullptr, nullptr, nullptr},
    {"ACC", 704, nullptr, nullptr, nullptr},
    {"LOG", 705, nullptr, nullptr, nullptr},
    {"EXP", 706, nullptr, nullptr, nullptr},
    {"SQR", 707, nullptr, nullptr, nullptr},
    {"MOV", 708, nullptr, nullptr, nullptr},
    {"SAM", 709, nullptr, nullptr, nullptr},
    {"ORD", 710, nullptr, nullptr, nullptr},
    {"TAB", 711, nullptr, nullptr, nullptr},
    {"STA", 712, nullptr, nullptr, nullptr},
    {"EXT", 713, nullptr, nullptr, nullptr},
    {"MVS", 714, nullptr, nullptr, nullptr},
    {"ADD", 716, nullptr, nullptr, nullptr},
    {"SUB", 717, nullptr, nullptr, nullptr},
    {"MUL", 718, nullptr, nullptr, nullptr},
    {"DIV", 719, nullptr, nullptr, nullptr},
    {"CLE", 720, nullptr, nullptr, nullptr},
    {"COR", 801, nullptr, nullptr, nullptr},
    {"CRO", 802, nullptr, nullptr, nullptr},
    {"DIF", 803, nullptr, nullptr, nullptr},
    {"FIL", 804, nullptr, nullptr, nullptr},
    {"FMA", 805, nullptr, nullptr, nullptr},
    {"BOO", 806, nullptr, nullptr, nullptr},
    {"SEE", 807, nullptr, nullptr, nullptr},
    {"DEN", 808, nullptr, nullptr, nullptr},
    {"NPR", 809, nullptr, nullptr, nullptr},
    {"EQU", 901, nullptr, nullptr, nullptr},
    {"ASS", 902, nullptr, nullptr, nullptr},
    {"MAK", 903, nullptr, nullptr, nullptr},
    {"ENC", 904, nullptr, nullptr, nullptr},
    {"INS", 905, nullptr, nullptr, nullptr},
    {"INI", 906, nullptr, nullptr, nullptr},
    {"MOD", 907, nullptr, nullptr, nullptr},
    {"VRE", 908, nullptr, nullptr, nullptr},
    {"VAD", 909, nullptr, nullptr, nullptr},
    {"SMO", 910, nullptr, nullptr, nullptr},
    {"CMO", 1001, nullptr, nullptr, nullptr},
    {"MCO", 1002, nullptr, nullptr, nullptr},
    {"LIN", 1003, nullptr, nullptr, nullptr},
    {"STW", 1004, nullptr, nullptr, nullptr},
    {"RLS", 1005, nullptr, nullptr, nullptr},
    {"RRE", 1006, nullptr, nullptr, nullptr},
    {"SWE", 1007, nullptr, nullptr, nullptr},
    {"AR1", 1101, nullptr, nullptr, nullptr},
    {"PAN", 1102, nullptr, nullptr, nullptr},
    {"PST", 1103, nullptr, nullptr, nullptr},
    {"PRE", 1104, nullptr, nullptr, nullptr},
    {"PFO", 1105, nullptr, nullptr, nullptr},
    {"SUR", 1201, nullptr, nullptr, nullptr},
    {"VCV", 1202, nullptr, nullptr, nullptr},
    {"RAT", 1203, nullptr, nullptr, nullptr},
    {"CVM", 1204, nullptr, nullptr, nullptr},
    {"GAR", 1205, nullptr, nullptr, nullptr},
    {"NLL", 1301, nullptr, nullptr, nullptr},
    {"ITE", 1302, nullptr, nullptr, nullptr},
    {"ESM", 1303, nullptr, nullptr, nullptr},
    {"BOX", 1304, nullptr, nullptr, nullptr},
    {"MAX", 1401, nullptr, nullptr, nullptr},
    {"NLS", 1402, nullptr, nullptr, nullptr},
    {"PRB", 1501, nullptr, nullptr, nullptr},
    {"LGT", 1502, nullptr, nullptr, nullptr},
    {"PRJ", 1503, nullptr, nullptr, nullptr},
    {"LDV", 1504, nullptr, nullptr, nullptr},
    {"DDV", 1505, nullptr, nullptr, nullptr},
    {"SYS", 1601, nullptr, nullptr, nullptr},
    {"VAR", 1602, nullptr, nullptr, nullptr},
    {"LAG", 1603, nullptr, nullptr, nullptr},
    {"DET", 1604, nullptr, nullptr, nullptr},
    {"SPE", 1605, nullptr, nullptr, nullptr},
    {"KFS", 1606, nullptr, nullptr, nullptr},
    {"TVA", 1607, nullptr, nullptr, nullptr},
    {"END", 1608, nullptr, nullptr, nullptr},
    {"EST", 1609, nullptr, nullptr, nullptr},
    {"KAL", 1610, nullptr, nullptr, nullptr},
    {"ECT", 1611, nullptr, nullptr, nullptr},
    {"SUM", 1701, nullptr, nullptr, nullptr},
    {"EXC", 1702, nullptr, nullptr, nullptr},
    {"TES", 1703, nullptr, nullptr, nullptr},
    {"RES", 1704, nullptr, nullptr, nullptr},
    {"MRE", 1705, nullptr, nullptr, nullptr},
    {"CDF", 1706, nullptr, nullptr, nullptr},
    {"FFT", 1801, nullptr, nullptr, nullptr},
    {"IFT", 1802, nullptr, nullptr, nullptr},
    {"CAC", 1803, nullptr, nullptr, nullptr},
    {"CEX", 1804, nullptr, nullptr, nullptr},
    {"CLN", 1805, nullptr, nullptr, nullptr},
    {"CMV", 1806, nullptr, nullptr, nullptr},
    {"CSQ", 1807, nullptr, nullptr, nullptr},
    {"CON", 1808, nullptr, nullptr, nullptr},
    {"CSC", 1809, nullptr, nullptr, nullptr},
    {"CSA", 1810, nullptr, nullptr, nullptr},
    {"FOL", 1811, nullptr, nullptr, nullptr},
    {"WIN", 1812, nullptr, nullptr, nullptr},
    {"TAP", 1813, nullptr, nullptr, nullptr},
    {"POL", 1814, nullptr, nullptr, nullptr},
    {"CXT", 1815, nullptr, nullptr, nullptr},
    {"CUN", 1816, nullptr, nullptr, nullptr},
    {"CZE", 1817, nullptr, nullptr, nullptr},
    {"CMA", 1818, nullptr, nullptr, nullptr},
    {"TRF", 1819, nullptr, nullptr, nullptr},
    {"CAD", 1820, nullptr, nullptr, nullptr},
    {"CSU", 1821, nullptr, nullptr, nullptr},
    {"CMU", 1822, nullptr, nullptr, nullptr},
    {"CDI", 1823, nullptr, nullptr, nullptr},
    {"RTO", 1824, nullptr, nullptr, nullptr},
    {"CTO", 1825, nullptr, nullptr, nullptr},
    {"CCL", 1826, nullptr, nullptr, nullptr},
    {"CPR", 1827, nullptr, nullptr, nullptr},
    {"FOR", 1901, nullptr, nullptr, nullptr},
    {"STE", 1902, nullptr, nullptr, nullptr},
    {"THE", 1903, nullptr, nullptr, nullptr},
    {"IMP", 1904, nullptr, nullptr, nullptr},
    {"ERR", 1905, nullptr, nullptr, nullptr},
    {"SIM", 1906, nullptr, nullptr, nullptr},
    {"HIS", 1907, nullptr, nullptr, nullptr},
    {"UFO", 1908, nullptr, nullptr, nullptr},
    {"SPG", 2001, nullptr, nullptr, nullptr},
    {"GRP", 2002, nullptr, nullptr, nullptr},
    {"GRA", 2003, nullptr, nullptr, nullptr},
    {"SCA", 2004, nullptr, nullptr, nullptr},
    {"GRT", 2005, nullptr, nullptr, nullptr},
    {"GCO", 2006, nullptr, nullptr, nullptr},
    {"EIG", 2101, nullptr, nullptr, nullptr},
    {"QZ", 2102, nullptr, nullptr, nullptr},
    {"X11", 2201, nullptr, nullptr, nullptr},
    {"LQP", 2301, nullptr, nullptr, nullptr},
    {"DLM", 2302, nullptr, nullptr, nullptr},
    {"NNL", 2401, nullptr, nullptr, nullptr},
    {"NNT", 2402, nullptr, nullptr, nullptr},
    {"DSG", 2501, nullptr, nullptr, nullptr},
    {"DSG", 2501, nullptr, nullptr, nullptr},
};
constexpr int kRowCount = sizeof g_rows / sizeof g_rows[0];
static_assert(kRowCount == 229);
int64_t g_usage[kRowCount] = {};

const InstructionAlias g_aliases[] = {
    {"EVA", "COM", " [REA]"}, {"IEV", "COM", " [INT]"}, {"CEV", "COM", " [COM]"}, {"MAT", "COM", nullptr},
    {"MEV", "COM", " [REA]"}, {"@ ", "EXE", " "},        {"{ ", "BEG", nullptr},     {"} ", "END", nullptr},
    {"GOT", "BRA", nullptr},  {"MVF", "MVS", nullptr},
};

const CompilerStatementRow g_compiler_statements[] = {
    {1, true, false},  {2, true, false},  {3, true, false},   {4, true, false},   {5, true, false},   {6, true, false},
    {7, true, false},  {8, true, true},   {9, true, true},    {10, true, true},   {121, true, false}, {11, false, false},
    {12, false, false}, {13, false, false}, {14, false, false}, {15, false, false}, {16, false, false},
};

const OptionAliasRow g_option_aliases[] = {
    {704, "SCA", "STA"},  {1101, "DIF", "HET"}, {1803, "SCA", "STA"}, {201, "WEE", "W"},    {201, "DAI", "D"},
    {201, "SEV", "7"},    {201, "BIW", "B"},    {201, "IRR", "I"},    {201, "DAY", "DPP"},  {201, "ENT", "PPW"},
    {201, "PER", "PPD"},  {201, "YEA", "YPP"},  {801, "COR", "RES"},  {802, "COR", "RES"},  {803, "DIF", "D"},
    {803, "FRA", "D"},    {901, "MOR", "REG"},  {1905, "DEC", "FAC"}, {1609, "OUT", "CVO"}, {1702, "WHO", "ALL"},
    {115, "VCV", "CV"},   {1907, "DEC", "FAC"}, {1904, "DEC", "FAC"}, {1904, "STA", "FRO"}, {1606, "VEC", "V"},
    {714, "WID", "SPA"},  {1402, "ISI", "CV"},  {1402, "OUT", "CVO"}, {1402, "SWM", "SW"},  {910, "OUT", "CVO"},
    {1201, "EPS", "CVC"}, {1201, "OUT", "CVO"}, {1201, "ISI", "CV"},  {1007, "OUT", "CVO"}, {1906, "DEC", "FAC"},
    {1703, "WHO", "ALL"},
};

// Three-character comparison; a shorter name is NUL-padded on both sides.
bool SameKey(const char* a, const char* b) {
  for (int i = 0; i < 3; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}
}  // namespace

InstructionRecord* InstructionTable() { return g_rows; }
int InstructionTableSize() { return kRowCount; }

const InstructionAlias* FindInstructionAlias(const char* key) {
  for (const auto& a : g_aliases)
    if (SameKey(a.key, key)) return &a;
  return nullptr;
}

const CompilerStatementRow* FindCompilerStatement(int32_t code) {
  for (const auto& r : g_compiler_statements)
    if (r.code == code) return &r;
  return nullptr;
}

const OptionAliasRow* FindOptionAlias(int32_t code, const char* old_name, int after_row) {
  const int n = static_cast<int>(sizeof g_option_aliases / sizeof g_option_aliases[0]);
  for (int i = after_row + 1; i < n; ++i)
    if (g_option_aliases[i].code == code && SameKey(g_option_aliases[i].old_name, old_name)) return &g_option_aliases[i];
  return nullptr;
}

int FindInstructionRowByName(const char* key) {
  // The last row repeats DSG and is never found by name: the first DSG row comes first.
  for (int i = 0; i < kRowCount; ++i)
    if (SameKey(g_rows[i].name, key)) return i;
  return -1;
}

int FindInstructionRowByCode(int32_t code) {
  for (int i = 0; i < kRowCount; ++i)
    if (g_rows[i].code == code) return i;
  return -1;
}

void RegisterInstruction(int32_t code, const ParamTemplateWord* param_template, OptionList* options,
                         InstructionHandler handler) {
  // Every row with the code: END(SYS)/END(RES) and the repeated DSG share codes.
  for (auto& r : g_rows) {
    if (r.code != code) continue;
    r.param_template = param_template;
    r.options = options;
    r.handler = handler;
  }
}

void CountInstructionUse(int row) {
  if (row >= 0 && row < kRowCount) ++g_usage[row];
}

void PrintInstructionUsage() {
  for (int i = 0; i < kRowCount; ++i) {
    char name[4];
    std::memcpy(name, g_rows[i].name, 4);
    name[3] = 0;
    OutputPrintf("%s,%ld\n", name, g_usage[i]);
  }
}
