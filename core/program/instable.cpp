#include "core/program/instable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/output.h"
#include "core/program/progcodes.h"

int32_t CurrentInstructionCode = 0;
int32_t CurrentInstructionIndex = 0;
char CurrentInstructionName[4] = {0, 0, 0, 0};

namespace {
// Two rows share DSG: the closing one has neither template nor options and is
// never found by name. ROW spells a row whose code is named after its three
// letters, so the two cannot part; the later rows of END and RET are written out.
#define ROW(key) {#key, ins::key, nullptr, nullptr, nullptr}
InstructionRecord g_rows[] = {
    ROW(PRO),
    ROW(FUN),
    ROW(BEG),
    ROW(MEN),
    ROW(DO),
    ROW(DOF),
    ROW(LOO),
    ROW(WHI),
    ROW(UNT),
    ROW(IF),
    ROW(ELS),
    ROW(CHO),
    ROW(BRA),
    ROW(NEX),
    ROW(BRE),
    ROW(RET),
    ROW(EXI),
    ROW(END),
    ROW(CAR),
    ROW(OPT),
    ROW(NOT),
    ROW(DEC),
    ROW(LOC),
    ROW(TYP),
    ROW(DIM),
    ROW(FIX),
    ROW(OVE),
    ROW(COM),
    ROW(DIS),
    ROW(EWI),
    ROW(SET),
    ROW(CSE),
    ROW(GSE),
    ROW(FRM),
    ROW(NON),
    ROW(GRO),
    ROW(NLP),
    ROW(LIS),
    ROW(EXE),
    {"END", ins::END_RES, nullptr, nullptr, nullptr},
    ROW(HAL),
    ROW(FIN),
    ROW(SST),
    ROW(DDD),
    ROW(CAL),
    ROW(ALL),
    ROW(SCR),
    ROW(FRE),
    ROW(SMP),
    ROW(INQ),
    ROW(LAB),
    ROW(CLA),
    ROW(EQV),
    ROW(CEQ),
    ROW(DEF),
    ROW(SHO),
    ROW(ENV),
    ROW(CNT),
    ROW(REL),
    ROW(DEB),
    ROW(MES),
    ROW(USE),
    ROW(INF),
    ROW(DOS),
    ROW(REP),
    ROW(OPE),
    ROW(CLO),
    ROW(CHA),
    ROW(SOU),
    ROW(CAP),
    ROW(REW),
    {"RET", ins::RET_IO, nullptr, nullptr, nullptr},
    ROW(INP),
    ROW(REA),
    ROW(WRI),
    ROW(ENT),
    ROW(QUE),
    ROW(DAT),
    ROW(DED),
    ROW(SAV),
    ROW(QUI),
    ROW(DRE),
    ROW(INC),
    ROW(REN),
    ROW(UPD),
    ROW(DEL),
    ROW(STO),
    ROW(CAT),
    ROW(PRT),
    ROW(PRI),
    ROW(COP),
    ROW(EDI),
    ROW(VIE),
    ROW(DBO),
    ROW(SEL),
    ROW(MED),
    ROW(UNI),
    ROW(ZER),
    ROW(SEA),
    ROW(ACC),
    ROW(LOG),
    ROW(EXP),
    ROW(SQR),
    ROW(MOV),
    ROW(SAM),
    ROW(ORD),
    ROW(TAB),
    ROW(STA),
    ROW(EXT),
    ROW(MVS),
    ROW(ADD),
    ROW(SUB),
    ROW(MUL),
    ROW(DIV),
    ROW(CLE),
    ROW(COR),
    ROW(CRO),
    ROW(DIF),
    ROW(FIL),
    ROW(FMA),
    ROW(BOO),
    ROW(SEE),
    ROW(DEN),
    ROW(NPR),
    ROW(EQU),
    ROW(ASS),
    ROW(MAK),
    ROW(ENC),
    ROW(INS),
    ROW(INI),
    ROW(MOD),
    ROW(VRE),
    ROW(VAD),
    ROW(SMO),
    ROW(CMO),
    ROW(MCO),
    ROW(LIN),
    ROW(STW),
    ROW(RLS),
    ROW(RRE),
    ROW(SWE),
    ROW(AR1),
    ROW(PAN),
    ROW(PST),
    ROW(PRE),
    ROW(PFO),
    ROW(SUR),
    ROW(VCV),
    ROW(RAT),
    ROW(CVM),
    ROW(GAR),
    ROW(NLL),
    ROW(ITE),
    ROW(ESM),
    ROW(BOX),
    ROW(MAX),
    ROW(NLS),
    ROW(PRB),
    ROW(LGT),
    ROW(PRJ),
    ROW(LDV),
    ROW(DDV),
    ROW(SYS),
    ROW(VAR),
    ROW(LAG),
    ROW(DET),
    ROW(SPE),
    ROW(KFS),
    ROW(TVA),
    {"END", ins::END_SYS, nullptr, nullptr, nullptr},
    ROW(EST),
    ROW(KAL),
    ROW(ECT),
    ROW(SUM),
    ROW(EXC),
    ROW(TES),
    ROW(RES),
    ROW(MRE),
    ROW(CDF),
    ROW(FFT),
    ROW(IFT),
    ROW(CAC),
    ROW(CEX),
    ROW(CLN),
    ROW(CMV),
    ROW(CSQ),
    ROW(CON),
    ROW(CSC),
    ROW(CSA),
    ROW(FOL),
    ROW(WIN),
    ROW(TAP),
    ROW(POL),
    ROW(CXT),
    ROW(CUN),
    ROW(CZE),
    ROW(CMA),
    ROW(TRF),
    ROW(CAD),
    ROW(CSU),
    ROW(CMU),
    ROW(CDI),
    ROW(RTO),
    ROW(CTO),
    ROW(CCL),
    ROW(CPR),
    ROW(FOR),
    ROW(STE),
    ROW(THE),
    ROW(IMP),
    ROW(ERR),
    ROW(SIM),
    ROW(HIS),
    ROW(UFO),
    ROW(SPG),
    ROW(GRP),
    ROW(GRA),
    ROW(SCA),
    ROW(GRT),
    ROW(GCO),
    ROW(EIG),
    ROW(QZ),
    ROW(X11),
    ROW(LQP),
    ROW(DLM),
    ROW(NNL),
    ROW(NNT),
    ROW(DSG),
    ROW(DSG),
};
#undef ROW
constexpr int kRowCount = sizeof g_rows / sizeof g_rows[0];
static_assert(kRowCount == 229);
int64_t g_usage[kRowCount] = {};

const InstructionAlias g_aliases[] = {
    {"EVA", "COM", " [REA]"}, {"IEV", "COM", " [INT]"}, {"CEV", "COM", " [COM]"}, {"MAT", "COM", nullptr},
    {"MEV", "COM", " [REA]"}, {"@ ", "EXE", " "},        {"{ ", "BEG", nullptr},     {"} ", "END", nullptr},
    {"GOT", "BRA", nullptr},  {"MVF", "MVS", nullptr},
};

const CompilerStatementRow g_compiler_statements[] = {
    {ins::PRO, true, false},
    {ins::FUN, true, false},
    {ins::BEG, true, false},
    {ins::MEN, true, false},
    {ins::DO, true, false},
    {ins::DOF, true, false},
    {ins::LOO, true, false},
    {ins::WHI, true, true},
    {ins::UNT, true, true},
    {ins::IF, true, true},
    {ins::FIN, true, false},
    {ins::ELS, false, false},
    {ins::CHO, false, false},
    {ins::BRA, false, false},
    {ins::NEX, false, false},
    {ins::BRE, false, false},
    {ins::RET, false, false},
};

const OptionAliasRow g_option_aliases[] = {
    {ins::ACC, "SCA", "STA"}, {ins::AR1, "DIF", "HET"}, {ins::CAC, "SCA", "STA"}, {ins::CAL, "WEE", "W"},
    {ins::CAL, "DAI", "D"}, {ins::CAL, "SEV", "7"}, {ins::CAL, "BIW", "B"}, {ins::CAL, "IRR", "I"},
    {ins::CAL, "DAY", "DPP"}, {ins::CAL, "ENT", "PPW"}, {ins::CAL, "PER", "PPD"}, {ins::CAL, "YEA", "YPP"},
    {ins::COR, "COR", "RES"}, {ins::CRO, "COR", "RES"}, {ins::DIF, "DIF", "D"}, {ins::DIF, "FRA", "D"},
    {ins::EQU, "MOR", "REG"}, {ins::ERR, "DEC", "FAC"}, {ins::EST, "OUT", "CVO"}, {ins::EXC, "WHO", "ALL"},
    {ins::GRO, "VCV", "CV"}, {ins::HIS, "DEC", "FAC"}, {ins::IMP, "DEC", "FAC"}, {ins::IMP, "STA", "FRO"},
    {ins::KFS, "VEC", "V"}, {ins::MVS, "WID", "SPA"}, {ins::NLS, "ISI", "CV"}, {ins::NLS, "OUT", "CVO"},
    {ins::NLS, "SWM", "SW"}, {ins::SMO, "OUT", "CVO"}, {ins::SUR, "EPS", "CVC"}, {ins::SUR, "OUT", "CVO"},
    {ins::SUR, "ISI", "CV"}, {ins::SWE, "OUT", "CVO"}, {ins::SIM, "DEC", "FAC"}, {ins::TES, "WHO", "ALL"},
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

namespace {
// The rows of each code, first row first: every start-up registers each
// instruction, and a scan of the table for each would be most of its time.
struct RowsByCode {
  std::vector<int16_t> first;  // by code, -1: none
  int16_t next[kRowCount];     // the next row of the same code, -1: none
  RowsByCode() {
    int32_t top = 0;
    for (const auto& r : g_rows) top = std::max(top, r.code);
    first.assign(static_cast<size_t>(top) + 1, -1);
    for (int i = kRowCount - 1; i >= 0; --i) {
      int16_t& head = first[static_cast<size_t>(g_rows[i].code)];
      next[i] = head;
      head = static_cast<int16_t>(i);
    }
  }
  int First(int32_t code) const {
    return code >= 0 && static_cast<size_t>(code) < first.size() ? first[static_cast<size_t>(code)] : -1;
  }
};

const RowsByCode& Rows() {
  static const RowsByCode rows;
  return rows;
}
}  // namespace

int FindInstructionRowByCode(int32_t code) { return Rows().First(code); }

void RegisterInstruction(int32_t code, const ParamTemplateWord* param_template, OptionList* options,
                         InstructionHandler handler, OptionListBuilder build_options) {
  // Every row with the code: END(SYS)/END(RES) and the repeated DSG share codes.
  const RowsByCode& rows = Rows();
  for (int i = rows.First(code); i >= 0; i = rows.next[i]) {
    InstructionRecord& r = g_rows[i];
    r.param_template = param_template;
    r.option_list = options;
    r.handler = handler;
    r.build_options = options ? build_options : nullptr;
  }
}

OptionList* InstructionOptions(InstructionRecord& r) {
  if (OptionListBuilder build = r.build_options) {
    // One builder fills the lists of several rows: it runs once, or a second run would
    // undo what DEF has set in a sibling's list since.
    for (auto& row : g_rows)
      if (row.build_options == build) row.build_options = nullptr;
    build();
  }
  return r.option_list;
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
