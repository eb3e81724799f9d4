/*
 * Holds the instruction table and the lookups over it, by three-letter name or by numeric code.
 * Rows start with little more than names and codes; modules attach template, option list and
 * handler through RegisterInstruction, and a list with a builder is filled when InstructionOptions
 * first asks for it. Name lookup scans the rows in order, while code lookup uses an index built
 * once from them. Smaller tables hold instruction aliases, alternative option names and the
 * statements the compiler treats specially. A row's position also selects its usage counter.
 */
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
// ROWW adds the word the instruction is usually written as (messages and the
// reference name it so); without one the three letters are its name.
#define ROW(key) {#key, ins::key, nullptr, nullptr, nullptr, nullptr, #key}
// The four nulls are template, option list, handler and builder, in the order of
// InstructionRecord; they stay null until RegisterInstruction fills them.
#define ROWW(key, word) {#key, ins::key, nullptr, nullptr, nullptr, nullptr, word}
// Order matters where a name repeats. END stands here three times and RET twice; a search by name
// stops at the first of each, so the later ones can be reached only by code or by index. Moving a
// later row ahead of the first would change what the plain name means.
InstructionRecord g_rows[] = {
    ROWW(PRO, "PROCEDURE"),
    ROWW(FUN, "FUNCTION"),
    ROWW(BEG, "BEGIN"),
    ROWW(MEN, "MENU"),
    ROW(DO),
    ROWW(DOF, "DOFOR"),
    ROWW(LOO, "LOOP"),
    ROWW(WHI, "WHILE"),
    ROWW(UNT, "UNTIL"),
    ROW(IF),
    ROWW(ELS, "ELSE"),
    ROWW(CHO, "CHOICE"),
    ROWW(BRA, "BRANCH"),
    ROWW(NEX, "NEXT"),
    ROWW(BRE, "BREAK"),
    ROWW(RET, "RETURN"),
    ROWW(EXI, "EXIT"),
    ROW(END),
    ROWW(CAR, "CARDS"),
    ROWW(OPT, "OPTION"),
    ROW(NOT),
    ROWW(DEC, "DECLARE"),
    ROWW(LOC, "LOCAL"),
    ROWW(TYP, "TYPE"),
    ROWW(DIM, "DIMENSION"),
    ROW(FIX),
    ROWW(OVE, "OVERLAY"),
    ROWW(COM, "COMPUTE"),
    ROWW(DIS, "DISPLAY"),
    ROWW(EWI, "EWISE"),
    ROW(SET),
    ROWW(CSE, "CSET"),
    ROWW(GSE, "GSET"),
    ROWW(FRM, "FRML"),
    ROWW(NON, "NONLIN"),
    ROWW(GRO, "GROUP"),
    ROWW(NLP, "NLPAR"),
    ROWW(LIS, "LIST"),
    ROWW(EXE, "EXECUTE"),
    {"END", ins::END_RES, nullptr, nullptr, nullptr, nullptr, "END(RESET)"},
    ROWW(HAL, "HALT"),
    ROWW(FIN, "FIND"),
    ROWW(SST, "SSTATS"),
    ROW(DDD),
    ROWW(CAL, "CALENDAR"),
    ROWW(ALL, "ALLOCATE"),
    ROWW(SCR, "SCRATCH"),
    ROWW(FRE, "FREQUENCY"),
    ROWW(SMP, "SMPL"),
    ROWW(INQ, "INQUIRE"),
    ROWW(LAB, "LABELS"),
    ROWW(CLA, "CLABELS"),
    ROW(EQV),
    ROWW(CEQ, "CEQV"),
    ROW(DEF),
    ROWW(SHO, "SHOW"),
    ROWW(ENV, "ENVIRONMENT"),
    ROW(CNT),
    ROWW(REL, "RELEASE"),
    ROWW(DEB, "DEBUG"),
    ROW(MES),
    ROWW(USE, "USERMENU"),
    ROW(INF),
    ROW(DOS),
    ROWW(REP, "REPORT"),
    ROWW(OPE, "OPEN"),
    ROWW(CLO, "CLOSE"),
    ROWW(CHA, "CHANGE"),
    ROWW(SOU, "SOURCE"),
    ROW(CAP),
    ROWW(REW, "REWIND"),
    {"RET", ins::RET_IO, nullptr, nullptr, nullptr, nullptr, "RETURN"},
    ROWW(INP, "INPUT"),
    ROWW(REA, "READ"),
    ROWW(WRI, "WRITE"),
    ROWW(ENT, "ENTER"),
    ROWW(QUE, "QUERY"),
    ROWW(DAT, "DATA"),
    ROWW(DED, "DEDIT"),
    ROWW(SAV, "SAVE"),
    ROWW(QUI, "QUIT"),
    ROWW(DRE, "DREPLACE"),
    ROWW(INC, "INCLUDE"),
    ROWW(REN, "RENAME"),
    ROWW(UPD, "UPDATE"),
    ROWW(DEL, "DELETE"),
    ROWW(STO, "STORE"),
    ROWW(CAT, "CATALOG"),
    ROWW(PRT, "PRTDATA"),
    ROWW(PRI, "PRINT"),
    ROWW(COP, "COPY"),
    ROWW(EDI, "EDIT"),
    ROW(VIE),
    ROWW(DBO, "DBOX"),
    ROWW(SEL, "SELECT"),
    ROWW(MED, "MEDIT"),
    ROWW(UNI, "UNITS"),
    ROWW(ZER, "ZEROS"),
    ROWW(SEA, "SEASONAL"),
    ROWW(ACC, "ACCUMULATE"),
    ROW(LOG),
    ROW(EXP),
    ROWW(SQR, "SQRT"),
    ROWW(MOV, "MOVE"),
    ROWW(SAM, "SAMPLE"),
    ROWW(ORD, "ORDER"),
    ROWW(TAB, "TABLE"),
    ROWW(STA, "STATISTICS"),
    ROWW(EXT, "EXTREMUM"),
    ROWW(MVS, "MVSTATS"),
    ROW(ADD),
    ROWW(SUB, "SUBTRACT"),
    ROWW(MUL, "MULTIPLY"),
    ROWW(DIV, "DIVIDE"),
    ROWW(CLE, "CLEAR"),
    ROWW(COR, "CORRELATE"),
    ROWW(CRO, "CROSS"),
    ROWW(DIF, "DIFFERENCE"),
    ROWW(FIL, "FILTER"),
    ROW(FMA),
    ROWW(BOO, "BOOT"),
    ROWW(SEE, "SEED"),
    ROWW(DEN, "DENSITY"),
    ROWW(NPR, "NPREG"),
    ROWW(EQU, "EQUATION"),
    ROWW(ASS, "ASSOCIATE"),
    ROWW(MAK, "MAKE"),
    ROW(ENC),
    ROWW(INS, "INSTRUMENTS"),
    ROW(INI),
    ROWW(MOD, "MODIFY"),
    ROWW(VRE, "VREPLACE"),
    ROW(VAD),
    ROWW(SMO, "SMODIFY"),
    ROWW(CMO, "CMOM"),
    ROWW(MCO, "MCOV"),
    ROWW(LIN, "LINREG"),
    ROWW(STW, "STWISE"),
    ROW(RLS),
    ROWW(RRE, "RREG"),
    ROWW(SWE, "SWEEP"),
    ROW(AR1),
    ROWW(PAN, "PANEL"),
    ROWW(PST, "PSTATS"),
    ROWW(PRE, "PREGRESS"),
    ROW(PFO),
    ROW(SUR),
    ROW(VCV),
    ROWW(RAT, "RATIO"),
    ROWW(CVM, "CVMODEL"),
    ROWW(GAR, "GARCH"),
    ROWW(NLL, "NLLS"),
    ROWW(ITE, "ITERATE"),
    ROWW(ESM, "ESMOOTH"),
    ROWW(BOX, "BOXJENK"),
    ROWW(MAX, "MAXIMIZE"),
    ROWW(NLS, "NLSYSTEM"),
    ROW(PRB),
    ROW(LGT),
    ROW(PRJ),
    ROW(LDV),
    ROW(DDV),
    ROWW(SYS, "SYSTEM"),
    ROWW(VAR, "VARIABLES"),
    ROWW(LAG, "LAGS"),
    ROWW(DET, "DETERMINISTIC"),
    ROWW(SPE, "SPECIFY"),
    ROWW(KFS, "KFSET"),
    ROWW(TVA, "TVARYING"),
    {"END", ins::END_SYS, nullptr, nullptr, nullptr, nullptr, "END(SYSTEM)"},
    ROWW(EST, "ESTIMATE"),
    ROWW(KAL, "KALMAN"),
    ROW(ECT),
    ROWW(SUM, "SUMMARIZE"),
    ROWW(EXC, "EXCLUDE"),
    ROWW(TES, "TEST"),
    ROWW(RES, "RESTRICT"),
    ROWW(MRE, "MRESTRICT"),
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
    ROWW(TAP, "TAPER"),
    ROW(POL),
    ROW(CXT),
    ROW(CUN),
    ROW(CZE),
    ROW(CMA),
    ROWW(TRF, "TRFUNC"),
    ROW(CAD),
    ROW(CSU),
    ROW(CMU),
    ROW(CDI),
    ROW(RTO),
    ROW(CTO),
    ROW(CCL),
    ROW(CPR),
    ROWW(FOR, "FORECAST"),
    ROWW(STE, "STEPS"),
    ROWW(THE, "THEIL"),
    ROWW(IMP, "IMPULSE"),
    ROWW(ERR, "ERRORS"),
    ROWW(SIM, "SIMULATE"),
    ROWW(HIS, "HISTORY"),
    ROWW(UFO, "UFORECAST"),
    ROWW(SPG, "SPGRAPH"),
    ROWW(GRP, "GRPARM"),
    ROWW(GRA, "GRAPH"),
    ROWW(SCA, "SCATTER"),
    ROWW(GRT, "GRTEXT"),
    ROWW(GCO, "GCONTOUR"),
    ROWW(EIG, "EIGEN"),
    ROW(QZ),
    ROW(X11),
    ROWW(LQP, "LQPROG"),
    ROW(DLM),
    ROW(NNL),
    ROWW(NNT, "NNTEST"),
    ROW(DSG),
    ROW(DSG),
};
#undef ROW
#undef ROWW
constexpr int kRowCount = sizeof g_rows / sizeof g_rows[0];
// Adding or removing a row must be matched here. The usage counters and the index by code take
// their size from kRowCount and follow by themselves.
static_assert(kRowCount == 229);
// Runs parallel to g_rows: element i counts the uses of row i, so rows that share a name are
// counted apart.
int64_t g_usage[kRowCount] = {};

// Keys made of one sign are padded with a blank: "@ " matches only when the caller passes the
// sign, a blank and then a NUL. For EVA the replacement is COM and the text " [REA]" is to be read
// before the rest of the line.
const InstructionAlias g_aliases[] = {
    {"EVA", "COM", " [REA]"}, {"IEV", "COM", " [INT]"}, {"CEV", "COM", " [COM]"}, {"MAT", "COM", nullptr},
    {"MEV", "COM", " [REA]"}, {"@ ", "EXE", " "},        {"{ ", "BEG", nullptr},     {"} ", "END", nullptr},
    {"GOT", "BRA", nullptr},  {"MVF", "MVS", nullptr},
};

// FindCompilerStatement returns null for a code that is not listed, so being listed is itself
// information, even for rows such as ELS where both flags are false.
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

// The code is part of the key because the same old name can mean different things: STA stands for
// FRO under IMP, while OUT stands for CVO under EST. Several old names may lead to one new name,
// as DIF and FRA both do to D under DIF.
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
  // Only three characters count, so LINREG matches LIN, but DO does not match DOF because its NUL
  // differs from the F. Case matters. The loop stops at the first difference or at a shared NUL,
  // so it does not read past the end of a shorter name.
  for (int i = 0; i < 3; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}
}  // namespace

// The rows are handed out writable. Their codes must stay as they are, since the index by code is
// not rebuilt.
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

// Passing the index of an earlier match continues the search behind it; the default of -1 starts
// at row 0, and smaller values are not allowed. For CAL and WEE the match is row 3, which gives W.
const OptionAliasRow* FindOptionAlias(int32_t code, const char* old_name, int after_row) {
  const int n = static_cast<int>(sizeof g_option_aliases / sizeof g_option_aliases[0]);
  for (int i = after_row + 1; i < n; ++i)
    if (g_option_aliases[i].code == code && SameKey(g_option_aliases[i].old_name, old_name)) return &g_option_aliases[i];
  return nullptr;
}

// The pointers lead into the constant table and stay valid for the whole run; an instruction
// without aliases gives an empty vector.
std::vector<const OptionAliasRow*> OptionAliasesOf(int32_t code) {
  std::vector<const OptionAliasRow*> rows;
  for (const auto& a : g_option_aliases)
    if (a.code == code) rows.push_back(&a);
  return rows;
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
  // Indexed directly by code, so its length is the highest code plus one and codes must not be
  // negative.
  std::vector<int16_t> first;  // by code, -1: none
  int16_t next[kRowCount];     // the next row of the same code, -1: none
  RowsByCode() {
    int32_t top = 0;
    for (const auto& r : g_rows) top = std::max(top, r.code);
    first.assign(static_cast<size_t>(top) + 1, -1);
    // Each row is put at the head of its code's chain, so going backwards leaves the chains in
    // table order. For DSG, row 228 goes in first with next -1; row 227 then becomes the head with
    // next 228.
    for (int i = kRowCount - 1; i >= 0; --i) {
      int16_t& head = first[static_cast<size_t>(g_rows[i].code)];
      next[i] = head;
      head = static_cast<int16_t>(i);
    }
  }
  int First(int32_t code) const {
    // A negative code or one above the highest in the table gives -1 instead of reading outside
    // the vector.
    return code >= 0 && static_cast<size_t>(code) < first.size() ? first[static_cast<size_t>(code)] : -1;
  }
};

const RowsByCode& Rows() {
  // Built at the first lookup by code and kept for the rest of the run.
  static const RowsByCode rows;
  return rows;
}
}  // namespace

int FindInstructionRowByCode(int32_t code) { return Rows().First(code); }

void RegisterInstruction(int32_t code, const ParamTemplateWord* param_template, OptionList* options,
                         InstructionHandler handler, OptionListBuilder build_options) {
  // Every row with the code: END(SYS)/END(RES) and the repeated DSG share codes.
  const RowsByCode& rows = Rows();
  // A code that no row has ends the loop at once, and the registration is dropped without a
  // message.
  for (int i = rows.First(code); i >= 0; i = rows.next[i]) {
    InstructionRecord& r = g_rows[i];
    r.param_template = param_template;
    r.option_list = options;
    r.handler = handler;
    // Without a list there is nothing to build, so the builder is kept only together with one.
    // Registering again sets it again, and the next InstructionOptions call then runs it once
    // more.
    r.build_options = options ? build_options : nullptr;
  }
}

OptionList* InstructionOptions(InstructionRecord& r) {
  // The pointer is copied first because the loop below clears it in r as well. Since it is cleared
  // before the builder runs, a builder that asks for one of its own lists does not start itself
  // again. r must be a row of the table itself: in a copy the pointer would stay set.
  if (OptionListBuilder build = r.build_options) {
    // One builder fills the lists of several rows: it runs once, or a second run would
    // undo what DEF has set in a sibling's list since.
    for (auto& row : g_rows)
      if (row.build_options == build) row.build_options = nullptr;
    build();
  }
  // The builder fills the vector that this pointer already names, so the pointer is the same
  // before and after the build.
  return r.option_list;
}

void CountInstructionUse(int row) {
  // The range check lets a caller pass the -1 of a failed lookup without harm.
  if (row >= 0 && row < kRowCount) ++g_usage[row];
}

void PrintInstructionUsage() {
  // Rows never used are printed too, with a count of 0, and a repeated name such as END gets one
  // line for each of its rows.
  for (int i = 0; i < kRowCount; ++i) {
    char name[4];
    std::memcpy(name, g_rows[i].name, 4);
    // Names of three letters or fewer already end in a NUL; setting the last byte keeps the string
    // terminated whatever the row holds.
    name[3] = 0;
    OutputPrintf("%s,%ld\n", name, g_usage[i]);
  }
}
