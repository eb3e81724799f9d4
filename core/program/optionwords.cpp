#include "core/program/optionwords.h"

#include <cstring>

#include "core/base/typecodes.h"

namespace {
// An option's word as its own instruction names it. An option missing here
// is shown by its three letters: the same three letters stand for different
// words in different instructions (GRA is GRADUATE in X11, TRA TRADEDAY), so
// no word is ever borrowed from another instruction.
struct OptionWordRow {
  int32_t code;
  const char* option;
  const char* word;
};
// A choice keyword's word, as its own instruction names it for the option;
// other keywords are shown as the list holds them.
struct ChoiceWordRow {
  int32_t code;
  const char* option;
  const char* keyword;
  const char* word;
};

// clang-format off
constexpr OptionWordRow kOptionWords[] = {
    {108, "STO", "STORE"},  // DISPLAY
    {108, "UNI", "UNIT"},  // DISPLAY
    {108, "HOL", "HOLD"},  // DISPLAY
    {110, "FIR", "FIRST"},  // SET
    {110, "SMP", "SMPL"},  // SET
    {112, "SMP", "SMPL"},  // GSET
    {113, "EQU", "EQUATION"},  // FRML
    {113, "LAS", "LASTREG"},  // FRML
    {113, "IDE", "IDENTITY"},  // FRML
    {113, "ADD", "ADDPARMS"},  // FRML
    {113, "PAR", "PARMSET"},  // FRML
    {113, "NAM", "NAMES"},  // FRML
    {113, "VEC", "VECTOR"},  // FRML
    {113, "VAR", "VARIANCE"},  // FRML
    {113, "REG", "REGRESSORS"},  // FRML
    {114, "DRO", "DROP"},  // NONLIN
    {114, "PAR", "PARMSET"},  // NONLIN
    {116, "CVC", "CVCRIT"},  // NLPAR
    {116, "SUB", "SUBITERATIONS"},  // NLPAR
    {116, "ALP", "ALPHA"},  // NLPAR
    {116, "DEL", "DELTA"},  // NLPAR
    {116, "CRO", "CROSS"},  // NLPAR
    {116, "SCA", "SCALE"},  // NLPAR
    {116, "EXA", "EXACTLINE"},  // NLPAR
    {116, "MAR", "MARQUARDT"},  // NLPAR
    {121, "PRI", "PRINT"},  // FIND
    {121, "ITE", "ITERATIONS"},  // FIND
    {121, "MET", "METHOD"},  // FIND
    {121, "CVC", "CVCRIT"},  // FIND
    {121, "PAR", "PARMSET"},  // FIND
    {121, "TIT", "TITLE"},  // FIND
    {122, "SMP", "SMPL"},  // SSTATS
    {122, "PRO", "PRODUCT"},  // SSTATS
    {122, "MEA", "MEAN"},  // SSTATS
    {201, "PAN", "PANELOBS"},  // CALENDAR
    {201, "REC", "RECALL"},  // CALENDAR
    {203, "MAT", "MATRIX"},  // SCRATCH
    {205, "SER", "SERIES"},  // SMPL
    {205, "REG", "REGRESSORS"},  // SMPL
    {206, "SER", "SERIES"},  // INQUIRE
    {206, "MAT", "MATRIX"},  // INQUIRE
    {206, "SMP", "SMPL"},  // INQUIRE
    {206, "SEA", "SEASONAL"},  // INQUIRE
    {206, "REG", "REGRESSORS"},  // INQUIRE
    {206, "LAS", "LASTREG"},  // INQUIRE
    {206, "DSE", "DSERIES"},  // INQUIRE
    {206, "VAL", "VALID"},  // INQUIRE
    {206, "EQU", "EQUATION"},  // INQUIRE
    {215, "CLE", "CLEAR"},  // CNT
    {215, "PAG", "PAGE"},  // CNT
    {215, "PAU", "PAUSE"},  // CNT
    {215, "TRA", "TRACE"},  // CNT
    {216, "CMO", "CMOM"},  // RELEASE
    {216, "REG", "REGRESSION"},  // RELEASE
    {216, "FRE", "FREQUENCY"},  // RELEASE
    {217, "INS", "INSTRUCTIONS"},  // DEBUG
    {217, "TAB", "TABLE"},  // DEBUG
    {218, "STY", "STYLE"},  // MES
    {218, "STA", "STATUS"},  // MES
    {219, "ACT", "ACTION"},  // USERMENU
    {219, "TIT", "TITLE"},  // USERMENU
    {219, "ENA", "ENABLE"},  // USERMENU
    {220, "ACT", "ACTION"},  // INF
    {220, "PRO", "PROGRESS"},  // INF
    {220, "UPP", "UPPER"},  // INF
    {220, "CUR", "CURRENT"},  // INF
    {222, "ACT", "ACTION"},  // REPORT
    {222, "HLA", "HLABELS"},  // REPORT
    {222, "VLA", "VLABELS"},  // REPORT
    {222, "PIC", "PICTURE"},  // REPORT
    {222, "WID", "WIDTH"},  // REPORT
    {222, "COL", "COLUMN"},  // REPORT
    {222, "STR", "STRING"},  // REPORT
    {222, "ATR", "ATROW"},  // REPORT
    {222, "ATC", "ATCOL"},  // REPORT
    {222, "TOR", "TOROW"},  // REPORT
    {222, "TOC", "TOCOL"},  // REPORT
    {222, "UNI", "UNIT"},  // REPORT
    {222, "REG", "REGRESSION"},  // REPORT
    {222, "EXT", "EXTRA"},  // REPORT
    {222, "SPE", "SPECIAL"},  // REPORT
    {222, "FIL", "FILL"},  // REPORT
    {222, "SPA", "SPAN"},  // REPORT
    {222, "ALI", "ALIGN"},  // REPORT
    {222, "FOR", "FORMAT"},  // REPORT
    {222, "BYC", "BYCOLUMN"},  // REPORT
    {301, "APP", "APPEND"},  // OPEN
    {301, "BIN", "BINARY"},  // OPEN
    {301, "WIN", "WINDOW"},  // OPEN
    {301, "IMM", "IMMEDIATE"},  // OPEN
    {301, "STA", "STATUS"},  // OPEN
    {301, "WRI", "WRITE"},  // OPEN
    {301, "FOR", "FORMAT"},  // OPEN
    {304, "STA", "STATUS"},  // SOURCE
    {308, "VAR", "VARYING"},  // INPUT
    {308, "STA", "STATUS"},  // INPUT
    {308, "SIN", "SINGLE"},  // INPUT
    {309, "UNI", "UNIT"},  // READ
    {309, "VAR", "VARYING"},  // READ
    {309, "FOR", "FORMAT"},  // READ
    {309, "STA", "STATUS"},  // READ
    {310, "UNI", "UNIT"},  // WRITE
    {310, "FOR", "FORMAT"},  // WRITE
    {310, "SKI", "SKIP"},  // WRITE
    {311, "VAR", "VARYING"},  // ENTER
    {311, "ENT", "ENTRIES"},  // ENTER
    {312, "PRO", "PROMPT"},  // QUERY
    {312, "STA", "STATUS"},  // QUERY
    {312, "VER", "VERIFY"},  // QUERY
    {312, "ERR", "ERROR"},  // QUERY
    {401, "UNI", "UNIT"},  // DATA
    {401, "FOR", "FORMAT"},  // DATA
    {401, "COM", "COMPACT"},  // DATA
    {401, "SEL", "SELECT"},  // DATA
    {401, "MIS", "MISSING"},  // DATA
    {401, "VER", "VERBOSE"},  // DATA
    {401, "SKI", "SKIPS"},  // DATA
    {401, "CAL", "CALENDAR"},  // DATA
    {401, "SHE", "SHEET"},  // DATA
    {405, "COM", "COMMENT"},  // DREPLACE
    {406, "COM", "COMMENT"},  // INCLUDE
    {410, "CON", "CONVERT"},  // STORE
    {410, "UNI", "UNIT"},  // STORE
    {410, "LIK", "LIKE"},  // STORE
    {410, "SHE", "SHEET"},  // STORE
    {411, "FUL", "FULL"},  // CATALOG
    {411, "LIK", "LIKE"},  // CATALOG
    {412, "UNI", "UNIT"},  // PRTDATA
    {412, "FOR", "FORMAT"},  // PRTDATA
    {412, "ACR", "ACROSS"},  // PRTDATA
    {412, "LIK", "LIKE"},  // PRTDATA
    {501, "DAT", "DATES"},  // PRINT
    {501, "NUM", "NUMBER"},  // PRINT
    {501, "PIC", "PICTURE"},  // PRINT
    {501, "SMP", "SMPL"},  // PRINT
    {502, "UNI", "UNIT"},  // COPY
    {502, "FOR", "FORMAT"},  // COPY
    {502, "DAT", "DATES"},  // COPY
    {502, "HEA", "HEADER"},  // COPY
    {502, "PIC", "PICTURE"},  // COPY
    {502, "SMP", "SMPL"},  // COPY
    {603, "ACT", "ACTION"},  // DBOX
    {603, "TIT", "TITLE"},  // DBOX
    {603, "STE", "STEXT"},  // DBOX
    {603, "CHE", "CHECK"},  // DBOX
    {603, "EDI", "EDIT"},  // DBOX
    {603, "SER", "SERIES"},  // DBOX
    {603, "STR", "STRINGS"},  // DBOX
    {603, "LIS", "LIST"},  // DBOX
    {603, "REG", "REGRESSORS"},  // DBOX
    {603, "STA", "STATUS"},  // DBOX
    {603, "SPI", "SPINBUTTON"},  // DBOX
    {603, "MAT", "MATRIX"},  // DBOX
    {603, "MSE", "MSELECT"},  // DBOX
    {603, "SEL", "SELECT"},  // DBOX
    {604, "SER", "SERIES"},  // SELECT
    {604, "STR", "STRINGS"},  // SELECT
    {604, "LIS", "LIST"},  // SELECT
    {604, "STA", "STATUS"},  // SELECT
    {604, "PRO", "PROMPT"},  // SELECT
    {604, "REG", "REGRESSORS"},  // SELECT
    {605, "EDI", "EDIT"},  // MEDIT
    {605, "SEL", "SELECT"},  // MEDIT
    {703, "CEN", "CENTER"},  // SEASONAL
    {703, "SPA", "SPAN"},  // SEASONAL
    {703, "PER", "PERIOD"},  // SEASONAL
    {704, "STA", "STANDARDIZE"},  // ACCUMULATE
    {709, "INT", "INTERVAL"},  // SAMPLE
    {709, "SMP", "SMPL"},  // SAMPLE
    {710, "DEC", "DECREASING"},  // ORDER
    {710, "RAN", "RANKS"},  // ORDER
    {710, "SMP", "SMPL"},  // ORDER
    {710, "IND", "INDEX"},  // ORDER
    {711, "PRI", "PRINT"},  // TABLE
    {711, "SMP", "SMPL"},  // TABLE
    {711, "MAT", "MATRIX"},  // TABLE
    {711, "TIT", "TITLE"},  // TABLE
    {711, "PIC", "PICTURE"},  // TABLE
    {712, "PRI", "PRINT"},  // STATISTICS
    {712, "SMP", "SMPL"},  // STATISTICS
    {712, "MOM", "MOMENTS"},  // STATISTICS
    {712, "FRA", "FRACTILES"},  // STATISTICS
    {712, "WIN", "WINDOW"},  // STATISTICS
    {713, "PRI", "PRINT"},  // EXTREMUM
    {713, "SMP", "SMPL"},  // EXTREMUM
    {714, "SPA", "SPAN"},  // MVSTATS
    {714, "CEN", "CENTERED"},  // MVSTATS
    {714, "EXT", "EXTEND"},  // MVSTATS
    {714, "MEA", "MEANS"},  // MVSTATS
    {714, "VAR", "VARIANCES"},  // MVSTATS
    {714, "MIN", "MINIMUMS"},  // MVSTATS
    {714, "MAX", "MAXIMUMS"},  // MVSTATS
    {714, "MED", "MEDIANS"},  // MVSTATS
    {714, "IQR", "IQRANGES"},  // MVSTATS
    {714, "FRA", "FRACTILES"},  // MVSTATS
    {714, "RES", "RESULTS"},  // MVSTATS
    {801, "PRI", "PRINT"},  // CORRELATE
    {801, "RES", "RESULTS"},  // CORRELATE
    {801, "COV", "COVARIANCES"},  // CORRELATE
    {801, "CEN", "CENTER"},  // CORRELATE
    {801, "QST", "QSTATS"},  // CORRELATE
    {801, "SPA", "SPAN"},  // CORRELATE
    {801, "ORG", "ORGANIZATION"},  // CORRELATE
    {801, "NUM", "NUMBER"},  // CORRELATE
    {801, "PAR", "PARTIALS"},  // CORRELATE
    {801, "INV", "INVERSE"},  // CORRELATE
    {801, "STD", "STDERRS"},  // CORRELATE
    {801, "MET", "METHOD"},  // CORRELATE
    {802, "PRI", "PRINT"},  // CROSS
    {802, "RES", "RESULTS"},  // CROSS
    {802, "COV", "COVARIANCES"},  // CROSS
    {802, "CEN", "CENTER"},  // CROSS
    {802, "QST", "QSTATS"},  // CROSS
    {802, "SPA", "SPAN"},  // CROSS
    {802, "FRO", "FROM"},  // CROSS
    {803, "SDI", "SDIFFS"},  // DIFFERENCE
    {803, "SPA", "SPAN"},  // DIFFERENCE
    {803, "CEN", "CENTER"},  // DIFFERENCE
    {803, "STA", "STANDARDIZE"},  // DIFFERENCE
    {803, "PAD", "PADDING"},  // DIFFERENCE
    {804, "EQU", "EQUATION"},  // FILTER
    {804, "TRU", "TRUNCATE"},  // FILTER
    {804, "EXT", "EXTEND"},  // FILTER
    {804, "TUN", "TUNING"},  // FILTER
    {804, "TYP", "TYPE"},  // FILTER
    {804, "SPA", "SPAN"},  // FILTER
    {804, "WID", "WIDTH"},  // FILTER
    {804, "UNI", "UNITSUM"},  // FILTER
    {804, "WEI", "WEIGHTS"},  // FILTER
    {804, "REM", "REMOVE"},  // FILTER
    {805, "ZER", "ZEROS"},  // FMA
    {805, "EQU", "EQUATION"},  // FMA
    {805, "DIF", "DIFFERENCES"},  // FMA
    {805, "SCA", "SCALE"},  // FMA
    {806, "REP", "REPLACE"},  // BOOT
    {806, "BLO", "BLOCK"},  // BOOT
    {806, "MET", "METHOD"},  // BOOT
    {808, "TYP", "TYPE"},  // DENSITY
    {808, "GRI", "GRID"},  // DENSITY
    {808, "BAN", "BANDWIDTH"},  // DENSITY
    {808, "MAX", "MAXGRID"},  // DENSITY
    {808, "WEI", "WEIGHT"},  // DENSITY
    {808, "SMP", "SMPL"},  // DENSITY
    {808, "DER", "DERIVATIVE"},  // DENSITY
    {808, "PRI", "PRINT"},  // DENSITY
    {808, "COU", "COUNTS"},  // DENSITY
    {809, "GRI", "GRID"},  // NPREG
    {809, "BAN", "BANDWIDTH"},  // NPREG
    {809, "FRA", "FRACTION"},  // NPREG
    {809, "MAX", "MAXGRID"},  // NPREG
    {809, "MET", "METHOD"},  // NPREG
    {809, "SMP", "SMPL"},  // NPREG
    {901, "CON", "CONSTANT"},  // EQUATION
    {901, "IDE", "IDENTITY"},  // EQUATION
    {901, "REG", "REGRESSORS"},  // EQUATION
    {901, "FRM", "FRML"},  // EQUATION
    {901, "COE", "COEFFS"},  // EQUATION
    {901, "VAR", "VARIANCE"},  // EQUATION
    {902, "PER", "PERM"},  // ASSOCIATE
    {902, "FRE", "FREE"},  // ASSOCIATE
    {902, "BIN", "BINARY"},  // ASSOCIATE
    {902, "COE", "COEFFS"},  // ASSOCIATE
    {902, "FRM", "FRML"},  // ASSOCIATE
    {902, "VAR", "VARIANCE"},  // ASSOCIATE
    {902, "RES", "RESIDUALS"},  // ASSOCIATE
    {902, "UNI", "UNIT"},  // ASSOCIATE
    {903, "SMP", "SMPL"},  // MAKE
    {903, "EQU", "EQUATION"},  // MAKE
    {903, "SCA", "SCALE"},  // MAKE
    {903, "LAS", "LASTREG"},  // MAKE
    {903, "DEP", "DEPVAR"},  // MAKE
    {904, "CLE", "CLEAR"},  // ENC
    {904, "SCR", "SCRATCH"},  // ENC
    {905, "DRO", "DROP"},  // INSTRUMENTS
    {905, "PRI", "PRINT"},  // INSTRUMENTS
    {906, "PRI", "PRINT"},  // INI
    {907, "PRI", "PRINT"},  // MODIFY
    {910, "BLO", "BLOCK"},  // SMODIFY
    {1001, "EQU", "EQUATION"},  // CMOM
    {1001, "LAS", "LASTREG"},  // CMOM
    {1001, "MAT", "MATRIX"},  // CMOM
    {1001, "PRI", "PRINT"},  // CMOM
    {1001, "INS", "INSTRUMENTS"},  // CMOM
    {1001, "CEN", "CENTER"},  // CMOM
    {1001, "MOD", "MODEL"},  // CMOM
    {1001, "COR", "CORRELATION"},  // CMOM
    {1001, "ZXM", "ZXMATRIX"},  // CMOM
    {1002, "EQU", "EQUATION"},  // MCOV
    {1002, "LAS", "LASTREG"},  // MCOV
    {1002, "PRI", "PRINT"},  // MCOV
    {1002, "INS", "INSTRUMENTS"},  // MCOV
    {1002, "CEN", "CENTER"},  // MCOV
    {1002, "MOD", "MODEL"},  // MCOV
    {1002, "LAG", "LAGS"},  // MCOV
    {1002, "LWI", "LWINDOW"},  // MCOV
    {1002, "DAM", "DAMP"},  // MCOV
    {1002, "SQU", "SQUARE"},  // MCOV
    {1002, "ZUD", "ZUDEP"},  // MCOV
    {1002, "MEA", "MEAN"},  // MCOV
    {1002, "CLU", "CLUSTER"},  // MCOV
    {1002, "ZUM", "ZUMEAN"},  // MCOV
    {1003, "EQU", "EQUATION"},  // LINREG
    {1003, "LAS", "LASTREG"},  // LINREG
    {1003, "PRI", "PRINT"},  // LINREG
    {1003, "SMP", "SMPL"},  // LINREG
    {1003, "SPR", "SPREAD"},  // LINREG
    {1003, "DEF", "DEFINE"},  // LINREG
    {1003, "FRM", "FRML"},  // LINREG
    {1003, "INS", "INST"},  // LINREG
    {1003, "WMA", "WMATRIX"},  // LINREG
    {1003, "ROB", "ROBUST"},  // LINREG
    {1003, "LAG", "LAGS"},  // LINREG
    {1003, "LWI", "LWINDOW"},  // LINREG
    {1003, "DAM", "DAMP"},  // LINREG
    {1003, "CMO", "CMOM"},  // LINREG
    {1003, "CRE", "CREATE"},  // LINREG
    {1003, "SCA", "SCALE"},  // LINREG
    {1003, "COE", "COEFFS"},  // LINREG
    {1003, "COV", "COVMAT"},  // LINREG
    {1003, "RES", "RESIDUALS"},  // LINREG
    {1003, "OPT", "OPTIMALWEIGHTS"},  // LINREG
    {1003, "CLU", "CLUSTER"},  // LINREG
    {1003, "FOR", "FORM"},  // LINREG
    {1003, "ZUM", "ZUMEAN"},  // LINREG
    {1003, "CEN", "CENTER"},  // LINREG
    {1003, "ZUD", "ZUDEP"},  // LINREG
    {1003, "UPD", "UPDATE"},  // LINREG
    {1003, "JRO", "JROBUST"},  // LINREG
    {1003, "ITE", "ITERATIONS"},  // LINREG
    {1003, "TRA", "TRACE"},  // LINREG
    {1003, "CVC", "CVCRIT"},  // LINREG
    {1004, "PRI", "PRINT"},  // STWISE
    {1004, "SMP", "SMPL"},  // STWISE
    {1004, "SPR", "SPREAD"},  // STWISE
    {1004, "DEF", "DEFINE"},  // STWISE
    {1004, "FRM", "FRML"},  // STWISE
    {1004, "FOR", "FORCE"},  // STWISE
    {1004, "SLE", "SLENTER"},  // STWISE
    {1004, "SLS", "SLSTAY"},  // STWISE
    {1004, "MET", "METHOD"},  // STWISE
    {1004, "TIT", "TITLE"},  // STWISE
    {1004, "ROB", "ROBUST"},  // STWISE
    {1004, "LAG", "LAGS"},  // STWISE
    {1004, "LWI", "LWINDOW"},  // STWISE
    {1004, "DAM", "DAMP"},  // STWISE
    {1004, "CLU", "CLUSTER"},  // STWISE
    {1005, "EQU", "EQUATION"},  // RLS
    {1005, "LAS", "LASTREG"},  // RLS
    {1005, "PRI", "PRINT"},  // RLS
    {1005, "SPR", "SPREAD"},  // RLS
    {1005, "ORD", "ORDER"},  // RLS
    {1005, "IND", "INDEX"},  // RLS
    {1005, "COH", "COHISTORY"},  // RLS
    {1005, "SEH", "SEHISTORY"},  // RLS
    {1005, "SIG", "SIGHISTORY"},  // RLS
    {1005, "CSU", "CSUMS"},  // RLS
    {1005, "CSQ", "CSQUARES"},  // RLS
    {1005, "DFH", "DFHISTORY"},  // RLS
    {1005, "CON", "CONSTANT"},  // RLS
    {1006, "EQU", "EQUATION"},  // RREG
    {1006, "LAS", "LASTREG"},  // RREG
    {1006, "PRI", "PRINT"},  // RREG
    {1006, "SMP", "SMPL"},  // RREG
    {1006, "SPR", "SPREAD"},  // RREG
    {1006, "DEF", "DEFINE"},  // RREG
    {1006, "FRM", "FRML"},  // RREG
    {1006, "MET", "METHOD"},  // RREG
    {1006, "QUA", "QUANTILE"},  // RREG
    {1006, "BAN", "BANDWIDTH"},  // RREG
    {1006, "XXS", "XXSCALE"},  // RREG
    {1007, "EQU", "EQUATION"},  // SWEEP
    {1007, "LAS", "LASTREG"},  // SWEEP
    {1007, "MOD", "MODEL"},  // SWEEP
    {1007, "INS", "INSTRUMENTS"},  // SWEEP
    {1007, "GRO", "GROUP"},  // SWEEP
    {1007, "COE", "COEFFS"},  // SWEEP
    {1007, "CVO", "CVOUT"},  // SWEEP
    {1007, "SER", "SERIES"},  // SWEEP
    {1007, "VAR", "VARIANCE"},  // SWEEP
    {1007, "AVE", "AVERAGE"},  // SWEEP
    {1101, "DEF", "DEFINE"},  // AR1
    {1101, "MET", "METHOD"},  // AR1
    {1101, "PRI", "PRINT"},  // AR1
    {1101, "SMP", "SMPL"},  // AR1
    {1101, "EQU", "EQUATION"},  // AR1
    {1101, "FRM", "FRML"},  // AR1
    {1101, "SPR", "SPREAD"},  // AR1
    {1101, "INS", "INST"},  // AR1
    {1101, "CVC", "CVCRIT"},  // AR1
    {1101, "HET", "HETERO"},  // AR1
    {1101, "PRH", "PRHO"},  // AR1
    {1102, "BLO", "BLOCK"},  // PANEL
    {1102, "COM", "COMPRESS"},  // PANEL
    {1102, "SPR", "SPREAD"},  // PANEL
    {1102, "ENT", "ENTRY"},  // PANEL
    {1102, "IND", "INDIV"},  // PANEL
    {1102, "TIM", "TIME"},  // PANEL
    {1102, "ISU", "ISUM"},  // PANEL
    {1102, "TSU", "TSUM"},  // PANEL
    {1102, "ICO", "ICOUNT"},  // PANEL
    {1102, "TCO", "TCOUNT"},  // PANEL
    {1103, "BLO", "BLOCK"},  // PSTATS
    {1103, "TES", "TEST"},  // PSTATS
    {1103, "SPR", "SPREAD"},  // PSTATS
    {1103, "EFF", "EFFECTS"},  // PSTATS
    {1104, "EQU", "EQUATION"},  // PREGRESS
    {1104, "PRI", "PRINT"},  // PREGRESS
    {1104, "SMP", "SMPL"},  // PREGRESS
    {1104, "DEF", "DEFINE"},  // PREGRESS
    {1104, "VRA", "VRANDOM"},  // PREGRESS
    {1104, "VIN", "VINDIV"},  // PREGRESS
    {1104, "VTI", "VTIME"},  // PREGRESS
    {1104, "BLO", "BLOCK"},  // PREGRESS
    {1104, "EFF", "EFFECTS"},  // PREGRESS
    {1104, "MET", "METHOD"},  // PREGRESS
    {1104, "TIT", "TITLE"},  // PREGRESS
    {1104, "WIN", "WINDOW"},  // PREGRESS
    {1104, "IND", "INDIV"},  // PREGRESS
    {1104, "TIM", "TIME"},  // PREGRESS
    {1104, "CVC", "CVCRIT"},  // PREGRESS
    {1105, "TRA", "TRANSPOSE"},  // PFO
    {1105, "BLO", "BLOCK"},  // PFO
    {1105, "IND", "INDIV"},  // PFO
    {1105, "TIM", "TIME"},  // PFO
    {1201, "MOD", "MODEL"},  // SUR
    {1201, "SMP", "SMPL"},  // SUR
    {1201, "ITE", "ITERATIONS"},  // SUR
    {1201, "CVC", "CVCRIT"},  // SUR
    {1201, "INS", "INSTRUMENTS"},  // SUR
    {1201, "MAS", "MASK"},  // SUR
    {1201, "ROB", "ROBUST"},  // SUR
    {1201, "LAG", "LAGS"},  // SUR
    {1201, "LWI", "LWINDOW"},  // SUR
    {1201, "DAM", "DAMP"},  // SUR
    {1201, "CLU", "CLUSTER"},  // SUR
    {1201, "ZUD", "ZUDEP"},  // SUR
    {1201, "CEN", "CENTER"},  // SUR
    {1201, "SWO", "SWOUT"},  // SUR
    {1201, "ZUM", "ZUMEAN"},  // SUR
    {1201, "PRI", "PRINT"},  // SUR
    {1201, "TIT", "TITLE"},  // SUR
    {1201, "SIG", "SIGMA"},  // SUR
    {1201, "CVO", "CVOUT"},  // SUR
    {1201, "RES", "RESIDS"},  // SUR
    {1201, "COE", "COEFFS"},  // SUR
    {1201, "CMO", "CMOM"},  // SUR
    {1201, "CRE", "CREATE"},  // SUR
    {1201, "UPD", "UPDATE"},  // SUR
    {1201, "JRO", "JROBUST"},  // SUR
    {1202, "SMP", "SMPL"},  // VCV
    {1202, "SPR", "SPREAD"},  // VCV
    {1202, "PRI", "PRINT"},  // VCV
    {1202, "CEN", "CENTER"},  // VCV
    {1202, "MAT", "MATRIX"},  // VCV
    {1202, "WIN", "WINDOW"},  // VCV
    {1203, "PRI", "PRINT"},  // RATIO
    {1203, "MCO", "MCORR"},  // RATIO
    {1203, "DEG", "DEGREES"},  // RATIO
    {1203, "TIT", "TITLE"},  // RATIO
    {1204, "PRI", "PRINT"},  // CVMODEL
    {1204, "ITE", "ITERATIONS"},  // CVMODEL
    {1204, "PME", "PMETHOD"},  // CVMODEL
    {1204, "PAR", "PARMSET"},  // CVMODEL
    {1204, "CVC", "CVCRIT"},  // CVMODEL
    {1204, "SUB", "SUBITERATIONS"},  // CVMODEL
    {1204, "FAC", "FACTOR"},  // CVMODEL
    {1204, "DMA", "DMATRIX"},  // CVMODEL
    {1205, "PRI", "PRINT"},  // GARCH
    {1205, "ITE", "ITERATIONS"},  // GARCH
    {1205, "MET", "METHOD"},  // GARCH
    {1205, "PME", "PMETHOD"},  // GARCH
    {1205, "CVC", "CVCRIT"},  // GARCH
    {1205, "SUB", "SUBITERATIONS"},  // GARCH
    {1205, "ROB", "ROBUST"},  // GARCH
    {1205, "LAG", "LAGS"},  // GARCH
    {1205, "LWI", "LWINDOW"},  // GARCH
    {1205, "DAM", "DAMP"},  // GARCH
    {1205, "INI", "INITIAL"},  // GARCH
    {1205, "HMA", "HMATRICES"},  // GARCH
    {1205, "DIS", "DIST"},  // GARCH
    {1205, "ASY", "ASYMMETRIC"},  // GARCH
    {1205, "SHA", "SHAPE"},  // GARCH
    {1205, "EXP", "EXPONENTIAL"},  // GARCH
    {1205, "MEA", "MEAN"},  // GARCH
    {1205, "HSE", "HSERIES"},  // GARCH
    {1205, "RES", "RESIDS"},  // GARCH
    {1205, "RVE", "RVECTORS"},  // GARCH
    {1205, "MOD", "MODEL"},  // GARCH
    {1205, "REG", "REGRESSORS"},  // GARCH
    {1205, "XRE", "XREGRESSORS"},  // GARCH
    {1205, "EQU", "EQUATION"},  // GARCH
    {1205, "VAR", "VARIANCES"},  // GARCH
    {1205, "TIT", "TITLE"},  // GARCH
    {1205, "ANA", "ANALYTIC"},  // GARCH
    {1205, "CLU", "CLUSTER"},  // GARCH
    {1301, "FRM", "FRML"},  // NLLS
    {1301, "REJ", "REJECT"},  // NLLS
    {1301, "SMP", "SMPL"},  // NLLS
    {1301, "ITE", "ITERATIONS"},  // NLLS
    {1301, "PIT", "PITERS"},  // NLLS
    {1301, "SUB", "SUBITERATIONS"},  // NLLS
    {1301, "CVC", "CVCRIT"},  // NLLS
    {1301, "PAR", "PARMSET"},  // NLLS
    {1301, "INS", "INSTRUMENTS"},  // NLLS
    {1301, "WMA", "WMATRIX"},  // NLLS
    {1301, "ROB", "ROBUST"},  // NLLS
    {1301, "LAG", "LAGS"},  // NLLS
    {1301, "LWI", "LWINDOW"},  // NLLS
    {1301, "DAM", "DAMPED"},  // NLLS
    {1301, "CLU", "CLUSTER"},  // NLLS
    {1301, "OPT", "OPTIMALWEIGHTS"},  // NLLS
    {1301, "ZUM", "ZUMEAN"},  // NLLS
    {1301, "PRI", "PRINT"},  // NLLS
    {1301, "JRO", "JROBUST"},  // NLLS
    {1302, "ITE", "ITERATIONS"},  // ITERATE
    {1302, "CVC", "CVCRIT"},  // ITERATE
    {1302, "SUB", "SUBITERATIONS"},  // ITERATE
    {1303, "TRE", "TREND"},  // ESMOOTH
    {1303, "SEA", "SEASONAL"},  // ESMOOTH
    {1303, "ALP", "ALPHA"},  // ESMOOTH
    {1303, "GAM", "GAMMA"},  // ESMOOTH
    {1303, "DEL", "DELTA"},  // ESMOOTH
    {1303, "EST", "ESTIMATE"},  // ESMOOTH
    {1303, "SPA", "SPAN"},  // ESMOOTH
    {1303, "SMO", "SMOOTHED"},  // ESMOOTH
    {1303, "FAC", "FACTORS"},  // ESMOOTH
    {1303, "RES", "RESIDS"},  // ESMOOTH
    {1303, "FIT", "FITTED"},  // ESMOOTH
    {1303, "FOR", "FORECAST"},  // ESMOOTH
    {1303, "PRI", "PRINT"},  // ESMOOTH
    {1303, "CON", "CONSTRAIN"},  // ESMOOTH
    {1303, "INI", "INITIAL"},  // ESMOOTH
    {1303, "STE", "STEPS"},  // ESMOOTH
    {1303, "WIN", "WINDOW"},  // ESMOOTH
    {1304, "PRI", "PRINT"},  // BOXJENK
    {1304, "ITE", "ITERATIONS"},  // BOXJENK
    {1304, "DEF", "DEFINE"},  // BOXJENK
    {1304, "INP", "INPUTS"},  // BOXJENK
    {1304, "CON", "CONST"},  // BOXJENK
    {1304, "SPA", "SPAN"},  // BOXJENK
    {1304, "DIF", "DIFFS"},  // BOXJENK
    {1304, "SDI", "SDIFFS"},  // BOXJENK
    {1304, "APP", "APPLYDIFFS"},  // BOXJENK
    {1304, "CVC", "CVCRIT"},  // BOXJENK
    {1304, "SUB", "SUBITERATIONS"},  // BOXJENK
    {1304, "REG", "REGRESSORS"},  // BOXJENK
    {1304, "MET", "METHOD"},  // BOXJENK
    {1304, "PIT", "PITERS"},  // BOXJENK
    {1304, "MAX", "MAXL"},  // BOXJENK
    {1304, "DEM", "DEMEAN"},  // BOXJENK
    {1304, "SMP", "SMPL"},  // BOXJENK
    {1304, "TIT", "TITLE"},  // BOXJENK
    {1401, "PRI", "PRINT"},  // MAXIMIZE
    {1401, "ITE", "ITERATIONS"},  // MAXIMIZE
    {1401, "ROB", "ROBUST"},  // MAXIMIZE
    {1401, "LAG", "LAGS"},  // MAXIMIZE
    {1401, "LWI", "LWINDOW"},  // MAXIMIZE
    {1401, "DAM", "DAMPED"},  // MAXIMIZE
    {1401, "CLU", "CLUSTER"},  // MAXIMIZE
    {1401, "MET", "METHOD"},  // MAXIMIZE
    {1401, "PME", "PMETHOD"},  // MAXIMIZE
    {1401, "PIT", "PITERS"},  // MAXIMIZE
    {1401, "PAR", "PARMSET"},  // MAXIMIZE
    {1401, "CVC", "CVCRIT"},  // MAXIMIZE
    {1401, "SUB", "SUBITERATIONS"},  // MAXIMIZE
    {1401, "REJ", "REJECT"},  // MAXIMIZE
    {1402, "MOD", "MODEL"},  // NLSYSTEM
    {1402, "FRM", "FRML"},  // NLSYSTEM
    {1402, "ITE", "ITERATIONS"},  // NLSYSTEM
    {1402, "CVC", "CVCRIT"},  // NLSYSTEM
    {1402, "SUB", "SUBITERATIONS"},  // NLSYSTEM
    {1402, "PAR", "PARMSET"},  // NLSYSTEM
    {1402, "INS", "INSTRUMENTS"},  // NLSYSTEM
    {1402, "MAS", "MASK"},  // NLSYSTEM
    {1402, "ROB", "ROBUST"},  // NLSYSTEM
    {1402, "LAG", "LAGS"},  // NLSYSTEM
    {1402, "LWI", "LWINDOW"},  // NLSYSTEM
    {1402, "DAM", "DAMPED"},  // NLSYSTEM
    {1402, "CLU", "CLUSTER"},  // NLSYSTEM
    {1402, "CEN", "CENTER"},  // NLSYSTEM
    {1402, "SEC", "SECOND"},  // NLSYSTEM
    {1402, "SWO", "SWOUT"},  // NLSYSTEM
    {1402, "PRI", "PRINT"},  // NLSYSTEM
    {1402, "SIG", "SIGMA"},  // NLSYSTEM
    {1402, "CVO", "CVOUT"},  // NLSYSTEM
    {1402, "RES", "RESIDS"},  // NLSYSTEM
    {1402, "ZUM", "ZUMEAN"},  // NLSYSTEM
    {1402, "UPD", "UPDATE"},  // NLSYSTEM
    {1402, "JRO", "JROBUST"},  // NLSYSTEM
    {1501, "PRI", "PRINT"},  // PRB
    {1501, "SMP", "SMPL"},  // PRB
    {1501, "INI", "INITIAL"},  // PRB
    {1501, "CVC", "CVCRIT"},  // PRB
    {1501, "ROB", "ROBUST"},  // PRB
    {1501, "LAG", "LAGS"},  // PRB
    {1501, "LWI", "LWINDOW"},  // PRB
    {1501, "DAM", "DAMPED"},  // PRB
    {1501, "CLU", "CLUSTER"},  // PRB
    {1502, "PRI", "PRINT"},  // LGT
    {1502, "SMP", "SMPL"},  // LGT
    {1502, "CVC", "CVCRIT"},  // LGT
    {1502, "ROB", "ROBUST"},  // LGT
    {1502, "LAG", "LAGS"},  // LGT
    {1502, "LWI", "LWINDOW"},  // LGT
    {1502, "DAM", "DAMPED"},  // LGT
    {1502, "CLU", "CLUSTER"},  // LGT
    {1503, "SMP", "SMPL"},  // PRJ
    {1503, "DIS", "DIST"},  // PRJ
    {1503, "XVE", "XVECTOR"},  // PRJ
    {1503, "ATM", "ATMEAN"},  // PRJ
    {1504, "PRI", "PRINT"},  // LDV
    {1504, "SMP", "SMPL"},  // LDV
    {1504, "CVC", "CVCRIT"},  // LDV
    {1504, "ROB", "ROBUST"},  // LDV
    {1504, "LAG", "LAGS"},  // LDV
    {1504, "LWI", "LWINDOW"},  // LDV
    {1504, "DAM", "DAMPED"},  // LDV
    {1504, "UPP", "UPPER"},  // LDV
    {1504, "LOW", "LOWER"},  // LDV
    {1504, "TRU", "TRUNCATE"},  // LDV
    {1504, "CEN", "CENSOR"},  // LDV
    {1504, "INT", "INTERVAL"},  // LDV
    {1504, "SIG", "SIGMA"},  // LDV
    {1504, "GRE", "GRESIDS"},  // LDV
    {1504, "TIT", "TITLE"},  // LDV
    {1504, "EQU", "EQUATION"},  // LDV
    {1504, "CLU", "CLUSTER"},  // LDV
    {1505, "ITE", "ITERATIONS"},  // DDV
    {1505, "PRI", "PRINT"},  // DDV
    {1505, "SMP", "SMPL"},  // DDV
    {1505, "INI", "INITIAL"},  // DDV
    {1505, "CVC", "CVCRIT"},  // DDV
    {1505, "ROB", "ROBUST"},  // DDV
    {1505, "LAG", "LAGS"},  // DDV
    {1505, "LWI", "LWINDOW"},  // DDV
    {1505, "DAM", "DAMPED"},  // DDV
    {1505, "DIS", "DIST"},  // DDV
    {1505, "TYP", "TYPE"},  // DDV
    {1505, "GRE", "GRESIDS"},  // DDV
    {1505, "CUT", "CUTS"},  // DDV
    {1505, "IND", "INDIV"},  // DDV
    {1505, "MOD", "MODES"},  // DDV
    {1505, "TIT", "TITLE"},  // DDV
    {1505, "COE", "COEFFS"},  // DDV
    {1505, "EQU", "EQUATION"},  // DDV
    {1505, "CLU", "CLUSTER"},  // DDV
    {1601, "CMO", "CMOMENT"},  // SYSTEM
    {1601, "MOD", "MODEL"},  // SYSTEM
    {1605, "TYP", "TYPE"},  // SPECIFY
    {1605, "MEA", "MEAN"},  // SPECIFY
    {1605, "DEC", "DECAY"},  // SPECIFY
    {1605, "TIG", "TIGHT"},  // SPECIFY
    {1605, "FUL", "FULL"},  // SPECIFY
    {1605, "MAT", "MATRIX"},  // SPECIFY
    {1605, "LAG", "LAGTYPE"},  // SPECIFY
    {1605, "SCA", "SCALE"},  // SPECIFY
    {1605, "MVE", "MVECTOR"},  // SPECIFY
    {1605, "PRI", "PRINT"},  // SPECIFY
    {1606, "NAM", "NAME"},  // KFSET
    {1606, "SCA", "SCALE"},  // KFSET
    {1606, "CON", "CONSTANT"},  // KFSET
    {1606, "LIK", "LIKELIHOOD"},  // KFSET
    {1606, "VAR", "VARIANCE"},  // KFSET
    {1607, "NAM", "NAME"},  // TVARYING
    {1609, "PRI", "PRINT"},  // ESTIMATE
    {1609, "FTE", "FTESTS"},  // ESTIMATE
    {1609, "SMP", "SMPL"},  // ESTIMATE
    {1609, "SPR", "SPREAD"},  // ESTIMATE
    {1609, "CMO", "CMOM"},  // ESTIMATE
    {1609, "CVO", "CVOUT"},  // ESTIMATE
    {1609, "SIG", "SIGMA"},  // ESTIMATE
    {1609, "RES", "RESIDS"},  // ESTIMATE
    {1609, "COE", "COEFFS"},  // ESTIMATE
    {1609, "COH", "COHISTORY"},  // ESTIMATE
    {1609, "MOD", "MODEL"},  // ESTIMATE
    {1610, "PRI", "PRINT"},  // KALMAN
    {1610, "FTE", "FTESTS"},  // KALMAN
    {1610, "BAC", "BACK"},  // KALMAN
    {1610, "RTY", "RTYPE"},  // KALMAN
    {1610, "STA", "STARTUP"},  // KALMAN
    {1610, "DRO", "DROP"},  // KALMAN
    {1610, "CHA", "CHANGE"},  // KALMAN
    {1610, "TEM", "TEMPORARY"},  // KALMAN
    {1610, "COH", "COHISTORY"},  // KALMAN
    {1701, "PRI", "PRINT"},  // SUMMARIZE
    {1701, "TIT", "TITLE"},  // SUMMARIZE
    {1701, "SCA", "SCALE"},  // SUMMARIZE
    {1701, "FOR", "FORM"},  // SUMMARIZE
    {1701, "VEC", "VECTOR"},  // SUMMARIZE
    {1701, "VAL", "VALUE"},  // SUMMARIZE
    {1702, "PRI", "PRINT"},  // EXCLUDE
    {1702, "TIT", "TITLE"},  // EXCLUDE
    {1702, "SCA", "SCALE"},  // EXCLUDE
    {1702, "FOR", "FORM"},  // EXCLUDE
    {1703, "PRI", "PRINT"},  // TEST
    {1703, "TIT", "TITLE"},  // TEST
    {1703, "SCA", "SCALE"},  // TEST
    {1703, "FOR", "FORM"},  // TEST
    {1703, "COE", "COEFFS"},  // TEST
    {1703, "COV", "COVMAT"},  // TEST
    {1703, "VEC", "VECTOR"},  // TEST
    {1703, "ZER", "ZEROS"},  // TEST
    {1704, "PRI", "PRINT"},  // RESTRICT
    {1704, "TIT", "TITLE"},  // RESTRICT
    {1704, "SCA", "SCALE"},  // RESTRICT
    {1704, "FOR", "FORM"},  // RESTRICT
    {1704, "COE", "COEFFS"},  // RESTRICT
    {1704, "COV", "COVMAT"},  // RESTRICT
    {1704, "REP", "REPLACE"},  // RESTRICT
    {1704, "CRE", "CREATE"},  // RESTRICT
    {1704, "DEF", "DEFINE"},  // RESTRICT
    {1704, "FRM", "FRML"},  // RESTRICT
    {1704, "VEC", "VECTOR"},  // RESTRICT
    {1705, "PRI", "PRINT"},  // MRESTRICT
    {1705, "TIT", "TITLE"},  // MRESTRICT
    {1705, "SCA", "SCALE"},  // MRESTRICT
    {1705, "FOR", "FORM"},  // MRESTRICT
    {1705, "CRE", "CREATE"},  // MRESTRICT
    {1705, "VEC", "VECTOR"},  // MRESTRICT
    {1706, "PRI", "PRINT"},  // CDF
    {1706, "TIT", "TITLE"},  // CDF
    {1801, "WID", "WIDTH"},  // FFT
    {1802, "WID", "WIDTH"},  // IFT
    {1809, "SCA", "SCALE"},  // CSC
    {1812, "WID", "WIDTH"},  // WIN
    {1812, "TYP", "TYPE"},  // WIN
    {1812, "FOR", "FORM"},  // WIN
    {1813, "FRA", "FRACTION"},  // TAPER
    {1813, "AFF", "AFFECT"},  // TAPER
    {1815, "PRI", "PRINT"},  // CXT
    {1819, "EQU", "EQUATION"},  // TRFUNC
    {1822, "SCA", "SCALE"},  // CMU
    {1824, "LAB", "LABEL"},  // RTO
    {1827, "PIC", "PICTURE"},  // CPR
    {1901, "PRI", "PRINT"},  // FORECAST
    {1901, "WIN", "WINDOW"},  // FORECAST
    {1901, "MOD", "MODEL"},  // FORECAST
    {1901, "RES", "RESULT"},  // FORECAST
    {1901, "STE", "STEPS"},  // FORECAST
    {1901, "FRO", "FROM"},  // FORECAST
    {1901, "STD", "STDERRS"},  // FORECAST
    {1901, "ERR", "ERRORS"},  // FORECAST
    {1901, "STA", "STATIC"},  // FORECAST
    {1901, "ITE", "ITERS"},  // FORECAST
    {1901, "DAM", "DAMP"},  // FORECAST
    {1901, "CVC", "CVCRIT"},  // FORECAST
    {1901, "PAT", "PATHS"},  // FORECAST
    {1901, "INP", "INPUT"},  // FORECAST
    {1901, "SHO", "SHOCKS"},  // FORECAST
    {1901, "MAT", "MATRIX"},  // FORECAST
    {1901, "SKI", "SKIP"},  // FORECAST
    {1902, "PRI", "PRINT"},  // STEPS
    {1902, "WIN", "WINDOW"},  // STEPS
    {1902, "MOD", "MODEL"},  // STEPS
    {1902, "RES", "RESULTS"},  // STEPS
    {1902, "STE", "STEPS"},  // STEPS
    {1902, "FRO", "FROM"},  // STEPS
    {1903, "PRI", "PRINT"},  // THEIL
    {1903, "WIN", "WINDOW"},  // THEIL
    {1903, "MOD", "MODEL"},  // THEIL
    {1903, "STE", "STEPS"},  // THEIL
    {1903, "FRO", "FROM"},  // THEIL
    {1903, "SET", "SETUP"},  // THEIL
    {1903, "DUM", "DUMP"},  // THEIL
    {1904, "PRI", "PRINT"},  // IMPULSE
    {1904, "WIN", "WINDOW"},  // IMPULSE
    {1904, "FAC", "FACTOR"},  // IMPULSE
    {1904, "MOD", "MODEL"},  // IMPULSE
    {1904, "STE", "STEPS"},  // IMPULSE
    {1904, "PAT", "PATHS"},  // IMPULSE
    {1904, "FRO", "FROM"},  // IMPULSE
    {1904, "RES", "RESULT"},  // IMPULSE
    {1904, "LAB", "LABELS"},  // IMPULSE
    {1905, "PRI", "PRINT"},  // ERRORS
    {1905, "WIN", "WINDOW"},  // ERRORS
    {1905, "FAC", "FACTOR"},  // ERRORS
    {1905, "MOD", "MODEL"},  // ERRORS
    {1905, "STE", "STEPS"},  // ERRORS
    {1905, "IMP", "IMPULSES"},  // ERRORS
    {1905, "SAV", "SAVE"},  // ERRORS
    {1905, "RES", "RESULT"},  // ERRORS
    {1905, "LAB", "LABELS"},  // ERRORS
    {1905, "STD", "STDERRS"},  // ERRORS
    {1906, "PRI", "PRINT"},  // SIMULATE
    {1906, "WIN", "WINDOW"},  // SIMULATE
    {1906, "FAC", "FACTOR"},  // SIMULATE
    {1906, "MOD", "MODEL"},  // SIMULATE
    {1906, "STE", "STEPS"},  // SIMULATE
    {1906, "FRO", "FROM"},  // SIMULATE
    {1906, "RES", "RESULT"},  // SIMULATE
    {1907, "PRI", "PRINT"},  // HISTORY
    {1907, "WIN", "WINDOW"},  // HISTORY
    {1907, "FAC", "FACTOR"},  // HISTORY
    {1907, "MOD", "MODEL"},  // HISTORY
    {1907, "STE", "STEPS"},  // HISTORY
    {1907, "FRO", "FROM"},  // HISTORY
    {1907, "RES", "RESULT"},  // HISTORY
    {1908, "PRI", "PRINT"},  // UFORECAST
    {1908, "WIN", "WINDOW"},  // UFORECAST
    {1908, "EQU", "EQUATION"},  // UFORECAST
    {1908, "STE", "STEPS"},  // UFORECAST
    {1908, "FRO", "FROM"},  // UFORECAST
    {1908, "STA", "STATIC"},  // UFORECAST
    {1908, "STD", "STDERRS"},  // UFORECAST
    {1908, "ERR", "ERRORS"},  // UFORECAST
    {1908, "SIM", "SIMULATE"},  // UFORECAST
    {1908, "BOO", "BOOTSTRAP"},  // UFORECAST
    {2001, "VFI", "VFIELDS"},  // SPGRAPH
    {2001, "HFI", "HFIELDS"},  // SPGRAPH
    {2001, "HEA", "HEADER"},  // SPGRAPH
    {2001, "SUB", "SUBHEADER"},  // SPGRAPH
    {2001, "FOO", "FOOTER"},  // SPGRAPH
    {2001, "VLA", "VLABEL"},  // SPGRAPH
    {2001, "HLA", "HLABEL"},  // SPGRAPH
    {2001, "WIN", "WINDOW"},  // SPGRAPH
    {2001, "DON", "DONE"},  // SPGRAPH
    {2002, "ITA", "ITALIC"},  // GRPARM
    {2002, "BOL", "BOLD"},  // GRPARM
    {2002, "FON", "FONT"},  // GRPARM
    {2003, "WIN", "WINDOW"},  // GRAPH
    {2003, "HEA", "HEADER"},  // GRAPH
    {2003, "SUB", "SUBHEADER"},  // GRAPH
    {2003, "FOO", "FOOTER"},  // GRAPH
    {2003, "HLA", "HLABEL"},  // GRAPH
    {2003, "VLA", "VLABEL"},  // GRAPH
    {2003, "STY", "STYLE"},  // GRAPH
    {2003, "KLA", "KLABELS"},  // GRAPH
    {2003, "KBO", "KBOX"},  // GRAPH
    {2003, "SCA", "SCALE"},  // GRAPH
    {2003, "EXT", "EXTEND"},  // GRAPH
    {2003, "SHA", "SHADE"},  // GRAPH
    {2003, "GRI", "GRID"},  // GRAPH
    {2003, "NUM", "NUMBER"},  // GRAPH
    {2003, "TIC", "TICKS"},  // GRAPH
    {2003, "DAT", "DATES"},  // GRAPH
    {2003, "OVE", "OVERLAY"},  // GRAPH
    {2003, "OVC", "OVCOUNT"},  // GRAPH
    {2003, "OVS", "OVSAME"},  // GRAPH
    {2003, "SMP", "SMPL"},  // GRAPH
    {2004, "WIN", "WINDOW"},  // SCATTER
    {2004, "HEA", "HEADER"},  // SCATTER
    {2004, "SUB", "SUBHEADER"},  // SCATTER
    {2004, "FOO", "FOOTER"},  // SCATTER
    {2004, "HLA", "HLABEL"},  // SCATTER
    {2004, "VLA", "VLABEL"},  // SCATTER
    {2004, "STY", "STYLE"},  // SCATTER
    {2004, "KBO", "KBOX"},  // SCATTER
    {2004, "EXT", "EXTEND"},  // SCATTER
    {2004, "OVE", "OVERLAY"},  // SCATTER
    {2004, "OVC", "OVCOUNT"},  // SCATTER
    {2004, "OVS", "OVSAME"},  // SCATTER
    {2004, "HSH", "HSHADE"},  // SCATTER
    {2004, "VSH", "VSHADE"},  // SCATTER
    {2004, "LIN", "LINES"},  // SCATTER
    {2004, "SMP", "SMPL"},  // SCATTER
    {2005, "ALI", "ALIGN"},  // GRTEXT
    {2005, "SIZ", "SIZE"},  // GRTEXT
    {2005, "FON", "FONT"},  // GRTEXT
    {2005, "ENT", "ENTRY"},  // GRTEXT
    {2005, "BOL", "BOLD"},  // GRTEXT
    {2005, "ITA", "ITALIC"},  // GRTEXT
    {2006, "WIN", "WINDOW"},  // GCONTOUR
    {2006, "HEA", "HEADER"},  // GCONTOUR
    {2006, "SUB", "SUBHEADER"},  // GCONTOUR
    {2006, "FOO", "FOOTER"},  // GCONTOUR
    {2006, "HLA", "HLABEL"},  // GCONTOUR
    {2006, "VLA", "VLABEL"},  // GCONTOUR
    {2006, "NUM", "NUMBER"},  // GCONTOUR
    {2006, "EXT", "EXTEND"},  // GCONTOUR
    {2006, "HLO", "HLOG"},  // GCONTOUR
    {2006, "HSH", "HSHADE"},  // GCONTOUR
    {2006, "VSH", "VSHADE"},  // GCONTOUR
    {2006, "LIN", "LINES"},  // GCONTOUR
    {2101, "SCA", "SCALE"},  // EIGEN
    {2101, "EXP", "EXPLAIN"},  // EIGEN
    {2101, "CVA", "CVALUES"},  // EIGEN
    {2101, "CVE", "CVECTORS"},  // EIGEN
    {2101, "SOR", "SORT"},  // EIGEN
    {2101, "GEN", "GENERALIZED"},  // EIGEN
    {2101, "DMA", "DMATRIX"},  // EIGEN
    {2102, "CVA", "CVALUES"},  // QZ
    {2102, "EVA", "EVALUES"},  // QZ
    {2102, "LAM", "LAMBDA"},  // QZ
    {2102, "OME", "OMEGA"},  // QZ
    {2102, "BLO", "BLOCK"},  // QZ
    {2102, "CUT", "CUTOFF"},  // QZ
    {2102, "SIZ", "SIZE"},  // QZ
    {2201, "MUL", "MULTIPLICATIVE"},  // X11
    {2201, "EAS", "EASTER"},  // X11
    {2201, "LAB", "LABORDAY"},  // X11
    {2201, "THA", "THANKSGIVING"},  // X11
    {2201, "TRA", "TRADEDAY"},  // X11
    {2201, "GRA", "GRADUATE"},  // X11
    {2201, "LOW", "LOWER"},  // X11
    {2201, "UPP", "UPPER"},  // X11
    {2201, "PRI", "PRINT"},  // X11
    {2201, "FAC", "FACTORS"},  // X11
    {2201, "ADJ", "ADJUSTED"},  // X11
    {2301, "PRI", "PRINT"},  // LQPROG
    {2301, "EQU", "EQUALITIES"},  // LQPROG
    {2302, "PRI", "PRINT"},  // DLM
    {2302, "TYP", "TYPE"},  // DLM
    {2302, "EXA", "EXACT"},  // DLM
    {2302, "SMP", "SMPL"},  // DLM
    {2302, "VAR", "VARIANCE"},  // DLM
    {2302, "PAR", "PARMSET"},  // DLM
    {2302, "CVC", "CVCRIT"},  // DLM
    {2302, "SUB", "SUBITERATIONS"},  // DLM
    {2302, "MET", "METHOD"},  // DLM
    {2302, "PME", "PMETHOD"},  // DLM
    {2302, "PIT", "PITERS"},  // DLM
    {2401, "TRA", "TRACE"},  // NNL
    {2401, "HID", "HIDDEN"},  // NNL
    {2401, "CVC", "CVCRIT"},  // NNL
    {2401, "RSQ", "RSQUARED"},  // NNL
    {2401, "SAV", "SAVE"},  // NNL
    {2401, "PRI", "PRINT"},  // NNL
    {2401, "ITE", "ITERS"},  // NNL
    {2401, "RES", "RESTART"},  // NNL
    {2402, "VAL", "VALIDATE"},  // NNTEST
    {2501, "MOD", "MODEL"},  // DSG
    {2501, "INI", "INIT"},  // DSG
    {2501, "ITE", "ITERATIONS"},  // DSG
    {2501, "CVC", "CVCRIT"},  // DSG
    {2501, "EXP", "EXPAND"},  // DSG
    {2501, "STE", "STEADY"},  // DSG
};
constexpr ChoiceWordRow kChoiceWords[] = {
    {121, "MET", "SIM", "SIMPLEX"},  // FIND
    {121, "MET", "GEN", "GENETIC"},  // FIND
    {121, "MET", "BFG", "BFGS"},  // FIND
    {121, "PME", "BFG", "BFGS"},  // FIND
    {222, "ACT", "DEF", "DEFINE"},  // REPORT
    {222, "ACT", "MOD", "MODIFY"},  // REPORT
    {222, "ACT", "FOR", "FORMAT"},  // REPORT
    {222, "ACT", "SHO", "SHOW"},  // REPORT
    {222, "ACT", "SOR", "SORT"},  // REPORT
    {222, "ROW", "INP", "INPUT"},  // REPORT
    {222, "ROW", "CUR", "CURRENT"},  // REPORT
    {222, "ROW", "FIN", "FIND"},  // REPORT
    {222, "COL", "INP", "INPUT"},  // REPORT
    {222, "COL", "CUR", "CURRENT"},  // REPORT
    {222, "COL", "FIN", "FIND"},  // REPORT
    {222, "EXT", "STD", "STDERR"},  // REPORT
    {222, "EXT", "TST", "TSTATS"},  // REPORT
    {222, "EXT", "BOT", "BOTH"},  // REPORT
    {222, "EXT", "NEI", "NEITHER"},  // REPORT
    {222, "ARR", "NAM", "NAMES"},  // REPORT
    {222, "ARR", "POS", "POSITION"},  // REPORT
    {222, "SPE", "NON", "NONE"},  // REPORT
    {222, "SPE", "ONE", "ONESTAR"},  // REPORT
    {222, "SPE", "TWO", "TWOSTARS"},  // REPORT
    {222, "SPE", "PAR", "PARENS"},  // REPORT
    {222, "SPE", "BRA", "BRACKETS"},  // REPORT
    {222, "FIL", "COL", "COLUMN"},  // REPORT
    {222, "ALI", "LEF", "LEFT"},  // REPORT
    {222, "ALI", "CEN", "CENTER"},  // REPORT
    {222, "ALI", "RIG", "RIGHT"},  // REPORT
    {222, "ALI", "DEC", "DECIMAL"},  // REPORT
    {401, "ORG", "COL", "COLUMNS"},  // DATA
    {401, "ORG", "ROW", "ROWS"},  // DATA
    {401, "COM", "AVE", "AVERAGE"},  // DATA
    {401, "COM", "GEO", "GEOMETRIC"},  // DATA
    {401, "COM", "MAX", "MAXIMUM"},  // DATA
    {401, "COM", "MIN", "MINIMUM"},  // DATA
    {401, "COM", "FIR", "FIRST"},  // DATA
    {401, "COM", "LAS", "LAST"},  // DATA
    {401, "BLA", "ZER", "ZEROS"},  // DATA
    {401, "BLA", "MIS", "MISSING"},  // DATA
    {410, "ORG", "COL", "COLUMNS"},  // STORE
    {410, "ORG", "ROW", "ROWS"},  // STORE
    {412, "ORG", "COL", "COLUMNS"},  // PRTDATA
    {412, "ORG", "ROW", "ROWS"},  // PRTDATA
    {502, "ORG", "COL", "COLUMNS"},  // COPY
    {502, "ORG", "ROW", "ROWS"},  // COPY
    {603, "ACT", "DEF", "DEFINE"},  // DBOX
    {603, "ACT", "MOD", "MODIFY"},  // DBOX
    {603, "SPE", "SAM", "SAME"},  // DBOX
    {603, "SPE", "NEW", "NEWLINE"},  // DBOX
    {603, "MSE", "BYR", "BYROW"},  // DBOX
    {603, "MSE", "BYC", "BYCOL"},  // DBOX
    {605, "STY", "BYR", "BYROW"},  // MEDIT
    {605, "STY", "BYC", "BYCOL"},  // MEDIT
    {714, "EXT", "ZER", "ZEROS"},  // MVSTATS
    {714, "EXT", "REP", "REPEAT"},  // MVSTATS
    {714, "EXT", "SHO", "SHORTEN"},  // MVSTATS
    {801, "ORG", "ROW", "ROWS"},  // CORRELATE
    {801, "ORG", "COL", "COLUMNS"},  // CORRELATE
    {801, "MET", "YUL", "YULE"},  // CORRELATE
    {801, "MET", "BUR", "BURG"},  // CORRELATE
    {802, "ORG", "ROW", "ROWS"},  // CROSS
    {802, "ORG", "COL", "COLUMNS"},  // CROSS
    {804, "EXT", "ZER", "ZEROS"},  // FILTER
    {804, "EXT", "REP", "REPEAT"},  // FILTER
    {804, "EXT", "RES", "RESCALE"},  // FILTER
    {804, "EXT", "MSE", "MSEREWEIGHT"},  // FILTER
    {804, "TYP", "GEN", "GENERAL"},  // FILTER
    {804, "TYP", "FLA", "FLAT"},  // FILTER
    {804, "TYP", "HEN", "HENDERSON"},  // FILTER
    {804, "TYP", "SPE", "SPENCER"},  // FILTER
    {804, "TYP", "LAG", "LAGGING"},  // FILTER
    {804, "TYP", "CEN", "CENTERED"},  // FILTER
    {804, "REM", "MEA", "MEAN"},  // FILTER
    {804, "REM", "TRE", "TREND"},  // FILTER
    {804, "REM", "SEA", "SEASONAL"},  // FILTER
    {804, "REM", "BOT", "BOTH"},  // FILTER
    {806, "MET", "OVE", "OVERLAPPING"},  // BOOT
    {806, "MET", "NOO", "NOOVERLAP"},  // BOOT
    {806, "MET", "STA", "STATIONARY"},  // BOOT
    {808, "TYP", "EPA", "EPANECHNIKOV"},  // DENSITY
    {808, "TYP", "TRI", "TRIANGULAR"},  // DENSITY
    {808, "TYP", "GAU", "GAUSSIAN"},  // DENSITY
    {808, "TYP", "LOG", "LOGISTIC"},  // DENSITY
    {808, "TYP", "FLA", "FLAT"},  // DENSITY
    {808, "TYP", "PAR", "PARZEN"},  // DENSITY
    {808, "TYP", "HIS", "HISTOGRAM"},  // DENSITY
    {808, "GRI", "AUT", "AUTOMATIC"},  // DENSITY
    {808, "GRI", "INP", "INPUT"},  // DENSITY
    {809, "TYP", "EPA", "EPANECHNIKOV"},  // NPREG
    {809, "TYP", "TRI", "TRIANGULAR"},  // NPREG
    {809, "TYP", "GAU", "GAUSSIAN"},  // NPREG
    {809, "TYP", "LOG", "LOGISTIC"},  // NPREG
    {809, "TYP", "FLA", "FLAT"},  // NPREG
    {809, "TYP", "PAR", "PARZEN"},  // NPREG
    {809, "GRI", "AUT", "AUTOMATIC"},  // NPREG
    {809, "GRI", "INP", "INPUT"},  // NPREG
    {809, "MET", "LOW", "LOWESS"},  // NPREG
    {1002, "LWI", "NEW", "NEWEY"},  // MCOV
    {1002, "LWI", "BAR", "BARTLETT"},  // MCOV
    {1002, "LWI", "DAM", "DAMP"},  // MCOV
    {1002, "LWI", "PAR", "PARZEN"},  // MCOV
    {1002, "LWI", "QUA", "QUADRATIC"},  // MCOV
    {1002, "LWI", "FLA", "FLAT"},  // MCOV
    {1002, "LWI", "PAN", "PANEL"},  // MCOV
    {1002, "LWI", "WHI", "WHITE"},  // MCOV
    {1003, "LWI", "NEW", "NEWEY"},  // LINREG
    {1003, "LWI", "BAR", "BARTLETT"},  // LINREG
    {1003, "LWI", "DAM", "DAMP"},  // LINREG
    {1003, "LWI", "PAR", "PARZEN"},  // LINREG
    {1003, "LWI", "QUA", "QUADRATIC"},  // LINREG
    {1003, "LWI", "FLA", "FLAT"},  // LINREG
    {1003, "LWI", "PAN", "PANEL"},  // LINREG
    {1003, "LWI", "WHI", "WHITE"},  // LINREG
    {1003, "UPD", "NON", "NONE"},  // LINREG
    {1003, "UPD", "ONC", "ONCE"},  // LINREG
    {1003, "UPD", "CON", "CONVERGE"},  // LINREG
    {1003, "JRO", "STA", "STATISTIC"},  // LINREG
    {1003, "JRO", "DIS", "DISTRIBUTION"},  // LINREG
    {1004, "MET", "STE", "STEPWISE"},  // STWISE
    {1004, "MET", "FOR", "FORWARD"},  // STWISE
    {1004, "MET", "BAC", "BACKWARD"},  // STWISE
    {1004, "LWI", "NEW", "NEWEY"},  // STWISE
    {1004, "LWI", "BAR", "BARTLETT"},  // STWISE
    {1004, "LWI", "DAM", "DAMP"},  // STWISE
    {1004, "LWI", "PAR", "PARZEN"},  // STWISE
    {1004, "LWI", "QUA", "QUADRATIC"},  // STWISE
    {1004, "LWI", "FLA", "FLAT"},  // STWISE
    {1004, "LWI", "PAN", "PANEL"},  // STWISE
    {1004, "LWI", "WHI", "WHITE"},  // STWISE
    {1006, "MET", "QUA", "QUANTILE"},  // RREG
    {1007, "PRJ", "RES", "RESIDUALS"},  // SWEEP
    {1007, "PRJ", "FIT", "FITTED"},  // SWEEP
    {1007, "VAR", "HOM", "HOMOGENEOUS"},  // SWEEP
    {1007, "VAR", "HET", "HETEROGENEOUS"},  // SWEEP
    {1007, "AVE", "COU", "COUNT"},  // SWEEP
    {1007, "AVE", "SIM", "SIMPLE"},  // SWEEP
    {1007, "AVE", "PRE", "PRECISION"},  // SWEEP
    {1101, "MET", "COR", "CORC"},  // AR1
    {1101, "MET", "HIL", "HILU"},  // AR1
    {1101, "MET", "MAX", "MAXL"},  // AR1
    {1101, "MET", "SEA", "SEARCH"},  // AR1
    {1102, "ORG", "IND", "INDIV"},  // PANEL
    {1102, "ORG", "TIM", "TIME"},  // PANEL
    {1103, "ORG", "IND", "INDIV"},  // PSTATS
    {1103, "ORG", "TIM", "TIME"},  // PSTATS
    {1103, "EFF", "IND", "INDIV"},  // PSTATS
    {1103, "EFF", "TIM", "TIME"},  // PSTATS
    {1103, "EFF", "BOT", "BOTH"},  // PSTATS
    {1104, "EFF", "IND", "INDIV"},  // PREGRESS
    {1104, "EFF", "TIM", "TIME"},  // PREGRESS
    {1104, "EFF", "BOT", "BOTH"},  // PREGRESS
    {1104, "ORG", "IND", "INDIV"},  // PREGRESS
    {1104, "ORG", "TIM", "TIME"},  // PREGRESS
    {1104, "MET", "FIX", "FIXED"},  // PREGRESS
    {1104, "MET", "RAN", "RANDOM"},  // PREGRESS
    {1104, "MET", "BET", "BETWEEN"},  // PREGRESS
    {1201, "LWI", "NEW", "NEWEY"},  // SUR
    {1201, "LWI", "BAR", "BARTLETT"},  // SUR
    {1201, "LWI", "DAM", "DAMP"},  // SUR
    {1201, "LWI", "PAR", "PARZEN"},  // SUR
    {1201, "LWI", "QUA", "QUADRATIC"},  // SUR
    {1201, "LWI", "FLA", "FLAT"},  // SUR
    {1201, "LWI", "PAN", "PANEL"},  // SUR
    {1201, "LWI", "WHI", "WHITE"},  // SUR
    {1201, "UPD", "NON", "NONE"},  // SUR
    {1201, "UPD", "ONC", "ONCE"},  // SUR
    {1201, "UPD", "CON", "CONVERGE"},  // SUR
    {1201, "JRO", "STA", "STATISTIC"},  // SUR
    {1201, "JRO", "DIS", "DISTRIBUTION"},  // SUR
    {1204, "MET", "BFG", "BFGS"},  // CVMODEL
    {1204, "MET", "SIM", "SIMPLEX"},  // CVMODEL
    {1204, "MET", "GEN", "GENETIC"},  // CVMODEL
    {1204, "MET", "EVA", "EVALUATE"},  // CVMODEL
    {1204, "PME", "BFG", "BFGS"},  // CVMODEL
    {1204, "PME", "SIM", "SIMPLEX"},  // CVMODEL
    {1204, "PME", "GEN", "GENETIC"},  // CVMODEL
    {1204, "DMA", "CON", "CONCENTRATE"},  // CVMODEL
    {1204, "DMA", "IDE", "IDENTITY"},  // CVMODEL
    {1204, "DMA", "MAR", "MARGINAL"},  // CVMODEL
    {1205, "MET", "BHH", "BHHH"},  // GARCH
    {1205, "MET", "BFG", "BFGS"},  // GARCH
    {1205, "MET", "SIM", "SIMPLEX"},  // GARCH
    {1205, "MET", "GEN", "GENETIC"},  // GARCH
    {1205, "MET", "EVA", "EVALUATE"},  // GARCH
    {1205, "PME", "BHH", "BHHH"},  // GARCH
    {1205, "PME", "BFG", "BFGS"},  // GARCH
    {1205, "PME", "SIM", "SIMPLEX"},  // GARCH
    {1205, "PME", "GEN", "GENETIC"},  // GARCH
    {1205, "LWI", "NEW", "NEWEY"},  // GARCH
    {1205, "LWI", "BAR", "BARTLETT"},  // GARCH
    {1205, "LWI", "DAM", "DAMP"},  // GARCH
    {1205, "LWI", "PAR", "PARZEN"},  // GARCH
    {1205, "LWI", "QUA", "QUADRATIC"},  // GARCH
    {1205, "LWI", "FLA", "FLAT"},  // GARCH
    {1205, "LWI", "PAN", "PANEL"},  // GARCH
    {1205, "LWI", "WHI", "WHITE"},  // GARCH
    {1205, "DIS", "NOR", "NORMAL"},  // GARCH
    {1205, "MV", "STA", "STANDARD"},  // GARCH
    {1205, "MV", "BEK", "BEKK"},  // GARCH
    {1205, "MV", "DIA", "DIAGONAL"},  // GARCH
    {1205, "MV", "VEC", "VECH"},  // GARCH
    {1205, "MV", "EWM", "EWMA"},  // GARCH
    {1205, "VAR", "SIM", "SIMPLE"},  // GARCH
    {1205, "VAR", "VAR", "VARMA"},  // GARCH
    {1205, "VAR", "EXP", "EXPONENTIAL"},  // GARCH
    {1205, "I", "NOD", "NODRIFT"},  // GARCH
    {1205, "I", "DRI", "DRIFT"},  // GARCH
    {1301, "MET", "SIM", "SIMPLEX"},  // NLLS
    {1301, "MET", "GEN", "GENETIC"},  // NLLS
    {1301, "LWI", "NEW", "NEWEY"},  // NLLS
    {1301, "LWI", "BAR", "BARTLETT"},  // NLLS
    {1301, "LWI", "DAM", "DAMPED"},  // NLLS
    {1301, "LWI", "PAR", "PARZEN"},  // NLLS
    {1301, "LWI", "QUA", "QUADRATIC"},  // NLLS
    {1301, "LWI", "FLA", "FLAT"},  // NLLS
    {1301, "LWI", "PAN", "PANEL"},  // NLLS
    {1301, "LWI", "WHI", "WHITE"},  // NLLS
    {1301, "JRO", "STA", "STATISTIC"},  // NLLS
    {1301, "JRO", "DIS", "DISTRIBUTION"},  // NLLS
    {1303, "TRE", "NON", "NONE"},  // ESMOOTH
    {1303, "TRE", "LIN", "LINEAR"},  // ESMOOTH
    {1303, "TRE", "EXP", "EXPONENTIAL"},  // ESMOOTH
    {1303, "TRE", "SEL", "SELECT"},  // ESMOOTH
    {1303, "SEA", "NON", "NONE"},  // ESMOOTH
    {1303, "SEA", "ADD", "ADDITIVE"},  // ESMOOTH
    {1303, "SEA", "MUL", "MULTIPLICATIVE"},  // ESMOOTH
    {1303, "SEA", "SEL", "SELECT"},  // ESMOOTH
    {1303, "INI", "FUL", "FULL"},  // ESMOOTH
    {1303, "INI", "STA", "START"},  // ESMOOTH
    {1304, "MET", "BFG", "BFGS"},  // BOXJENK
    {1304, "MET", "SIM", "SIMPLEX"},  // BOXJENK
    {1304, "MET", "GEN", "GENETIC"},  // BOXJENK
    {1304, "MET", "EVA", "EVALUATE"},  // BOXJENK
    {1304, "PME", "BFG", "BFGS"},  // BOXJENK
    {1401, "LWI", "NEW", "NEWEY"},  // MAXIMIZE
    {1401, "LWI", "BAR", "BARTLETT"},  // MAXIMIZE
    {1401, "LWI", "DAM", "DAMPED"},  // MAXIMIZE
    {1401, "LWI", "PAR", "PARZEN"},  // MAXIMIZE
    {1401, "LWI", "QUA", "QUADRATIC"},  // MAXIMIZE
    {1401, "LWI", "FLA", "FLAT"},  // MAXIMIZE
    {1401, "LWI", "PAN", "PANEL"},  // MAXIMIZE
    {1401, "LWI", "WHI", "WHITE"},  // MAXIMIZE
    {1401, "MET", "BHH", "BHHH"},  // MAXIMIZE
    {1401, "MET", "BFG", "BFGS"},  // MAXIMIZE
    {1401, "MET", "SIM", "SIMPLEX"},  // MAXIMIZE
    {1401, "MET", "GEN", "GENETIC"},  // MAXIMIZE
    {1401, "MET", "EVA", "EVALUATE"},  // MAXIMIZE
    {1401, "PME", "BHH", "BHHH"},  // MAXIMIZE
    {1401, "PME", "BFG", "BFGS"},  // MAXIMIZE
    {1401, "PME", "SIM", "SIMPLEX"},  // MAXIMIZE
    {1402, "LWI", "NEW", "NEWEY"},  // NLSYSTEM
    {1402, "LWI", "BAR", "BARTLETT"},  // NLSYSTEM
    {1402, "LWI", "DAM", "DAMPED"},  // NLSYSTEM
    {1402, "LWI", "PAR", "PARZEN"},  // NLSYSTEM
    {1402, "LWI", "QUA", "QUADRATIC"},  // NLSYSTEM
    {1402, "LWI", "FLA", "FLAT"},  // NLSYSTEM
    {1402, "LWI", "PAN", "PANEL"},  // NLSYSTEM
    {1402, "LWI", "WHI", "WHITE"},  // NLSYSTEM
    {1402, "UPD", "NON", "NONE"},  // NLSYSTEM
    {1402, "UPD", "ONC", "ONCE"},  // NLSYSTEM
    {1402, "UPD", "CON", "CONVERGE"},  // NLSYSTEM
    {1402, "JRO", "STA", "STATISTIC"},  // NLSYSTEM
    {1402, "JRO", "DIS", "DISTRIBUTION"},  // NLSYSTEM
    {1501, "LWI", "NEW", "NEWEY"},  // PRB
    {1501, "LWI", "BAR", "BARTLETT"},  // PRB
    {1501, "LWI", "DAM", "DAMPED"},  // PRB
    {1501, "LWI", "PAR", "PARZEN"},  // PRB
    {1501, "LWI", "QUA", "QUADRATIC"},  // PRB
    {1501, "LWI", "FLA", "FLAT"},  // PRB
    {1501, "LWI", "PAN", "PANEL"},  // PRB
    {1501, "LWI", "WHI", "WHITE"},  // PRB
    {1502, "LWI", "NEW", "NEWEY"},  // LGT
    {1502, "LWI", "BAR", "BARTLETT"},  // LGT
    {1502, "LWI", "DAM", "DAMPED"},  // LGT
    {1502, "LWI", "PAR", "PARZEN"},  // LGT
    {1502, "LWI", "QUA", "QUADRATIC"},  // LGT
    {1502, "LWI", "FLA", "FLAT"},  // LGT
    {1502, "LWI", "PAN", "PANEL"},  // LGT
    {1502, "LWI", "WHI", "WHITE"},  // LGT
    {1503, "DIS", "LOG", "LOGIT"},  // PRJ
    {1503, "DIS", "EXT", "EXTREME"},  // PRJ
    {1504, "LWI", "NEW", "NEWEY"},  // LDV
    {1504, "LWI", "BAR", "BARTLETT"},  // LDV
    {1504, "LWI", "DAM", "DAMPED"},  // LDV
    {1504, "LWI", "PAR", "PARZEN"},  // LDV
    {1504, "LWI", "QUA", "QUADRATIC"},  // LDV
    {1504, "LWI", "FLA", "FLAT"},  // LDV
    {1504, "LWI", "PAN", "PANEL"},  // LDV
    {1504, "LWI", "WHI", "WHITE"},  // LDV
    {1504, "TRU", "NEI", "NEITHER"},  // LDV
    {1504, "TRU", "LOW", "LOWER"},  // LDV
    {1504, "TRU", "UPP", "UPPER"},  // LDV
    {1504, "TRU", "BOT", "BOTH"},  // LDV
    {1504, "CEN", "NEI", "NEITHER"},  // LDV
    {1504, "CEN", "LOW", "LOWER"},  // LDV
    {1504, "CEN", "UPP", "UPPER"},  // LDV
    {1504, "CEN", "BOT", "BOTH"},  // LDV
    {1505, "LWI", "NEW", "NEWEY"},  // DDV
    {1505, "LWI", "BAR", "BARTLETT"},  // DDV
    {1505, "LWI", "DAM", "DAMPED"},  // DDV
    {1505, "LWI", "PAR", "PARZEN"},  // DDV
    {1505, "LWI", "QUA", "QUADRATIC"},  // DDV
    {1505, "LWI", "FLA", "FLAT"},  // DDV
    {1505, "LWI", "PAN", "PANEL"},  // DDV
    {1505, "LWI", "WHI", "WHITE"},  // DDV
    {1505, "DIS", "PRO", "PROBIT"},  // DDV
    {1505, "DIS", "LOG", "LOGIT"},  // DDV
    {1505, "DIS", "EXT", "EXTREME"},  // DDV
    {1505, "TYP", "BIN", "BINARY"},  // DDV
    {1505, "TYP", "ORD", "ORDERED"},  // DDV
    {1505, "TYP", "MUL", "MULTINOMIAL"},  // DDV
    {1505, "TYP", "CON", "CONDITIONAL"},  // DDV
    {1505, "TYP", "COU", "COUNT"},  // DDV
    {1605, "TYP", "SYM", "SYMMETRIC"},  // SPECIFY
    {1605, "TYP", "GEN", "GENERAL"},  // SPECIFY
    {1605, "TYP", "CIR", "CIRCULAR"},  // SPECIFY
    {1605, "LAG", "HAR", "HARMONIC"},  // SPECIFY
    {1605, "LAG", "GEO", "GEOMETRIC"},  // SPECIFY
    {1606, "VAR", "KNO", "KNOWN"},  // KFSET
    {1610, "RTY", "REC", "RECURSIVE"},  // KALMAN
    {1812, "TYP", "TEN", "TENT"},  // WIN
    {1815, "PAR", "REA", "REAL"},  // CXT
    {1815, "PAR", "IMA", "IMAGINARY"},  // CXT
    {1825, "PAR", "REA", "REAL"},  // CTO
    {1825, "PAR", "IMA", "IMAGINARY"},  // CTO
    {2001, "XPO", "BOT", "BOTH"},  // SPGRAPH
    {2001, "XPO", "NON", "NONE"},  // SPGRAPH
    {2001, "YPO", "LEF", "LEFT"},  // SPGRAPH
    {2001, "YPO", "RIG", "RIGHT"},  // SPGRAPH
    {2001, "YPO", "BOT", "BOTH"},  // SPGRAPH
    {2001, "YPO", "NON", "NONE"},  // SPGRAPH
    {2003, "STY", "LIN", "LINE"},  // GRAPH
    {2003, "STY", "POL", "POLYGON"},  // GRAPH
    {2003, "STY", "STA", "STACKED"},  // GRAPH
    {2003, "STY", "OVE", "OVERLAP"},  // GRAPH
    {2003, "STY", "VER", "VERTICAL"},  // GRAPH
    {2003, "STY", "STE", "STEP"},  // GRAPH
    {2003, "STY", "SYM", "SYMBOLS"},  // GRAPH
    {2003, "STY", "DOT", "DOTS"},  // GRAPH
    {2003, "STY", "SPI", "SPIKE"},  // GRAPH
    {2003, "KEY", "NON", "NONE"},  // GRAPH
    {2003, "KEY", "UPL", "UPLEFT"},  // GRAPH
    {2003, "KEY", "UPR", "UPRIGHT"},  // GRAPH
    {2003, "KEY", "LOL", "LOLEFT"},  // GRAPH
    {2003, "KEY", "LOR", "LORIGHT"},  // GRAPH
    {2003, "KEY", "ABO", "ABOVE"},  // GRAPH
    {2003, "KEY", "BEL", "BELOW"},  // GRAPH
    {2003, "KEY", "LEF", "LEFT"},  // GRAPH
    {2003, "KEY", "RIG", "RIGHT"},  // GRAPH
    {2003, "KEY", "ATT", "ATTACHED"},  // GRAPH
    {2003, "SCA", "LEF", "LEFT"},  // GRAPH
    {2003, "SCA", "RIG", "RIGHT"},  // GRAPH
    {2003, "SCA", "BOT", "BOTH"},  // GRAPH
    {2003, "SCA", "NON", "NONE"},  // GRAPH
    {2003, "OVE", "LIN", "LINE"},  // GRAPH
    {2003, "OVE", "POL", "POLYGON"},  // GRAPH
    {2003, "OVE", "STA", "STACKED"},  // GRAPH
    {2003, "OVE", "OVE", "OVERLAP"},  // GRAPH
    {2003, "OVE", "VER", "VERTICAL"},  // GRAPH
    {2003, "OVE", "STE", "STEP"},  // GRAPH
    {2003, "OVE", "SYM", "SYMBOLS"},  // GRAPH
    {2003, "OVE", "DOT", "DOTS"},  // GRAPH
    {2003, "OVE", "SPI", "SPIKE"},  // GRAPH
    {2004, "STY", "SYM", "SYMBOLS"},  // SCATTER
    {2004, "STY", "LIN", "LINE"},  // SCATTER
    {2004, "AXI", "BOT", "BOTH"},  // SCATTER
    {2004, "EXT", "BOT", "BOTH"},  // SCATTER
    {2004, "OVE", "SYM", "SYMBOLS"},  // SCATTER
    {2004, "OVE", "LIN", "LINE"},  // SCATTER
    {2005, "ALI", "RIG", "RIGHT"},  // GRTEXT
    {2005, "POS", "RIG", "RIGHT"},  // GRTEXT
    {2006, "EXT", "BOT", "BOTH"},  // GCONTOUR
    {2101, "SOR", "REA", "REAL"},  // EIGEN
    {2101, "SOR", "IMA", "IMAGINARY"},  // EIGEN
    {2101, "DMA", "IDE", "IDENTITY"},  // EIGEN
    {2102, "BLO", "BEL", "BELOW"},  // QZ
    {2102, "BLO", "ABO", "ABOVE"},  // QZ
    {2102, "BLO", "REA", "REAL"},  // QZ
    {2201, "TRA", "NON", "NONE"},  // X11
    {2201, "TRA", "APP", "APPLY"},  // X11
    {2201, "TRA", "PRI", "PRIOR"},  // X11
    {2201, "PRI", "NON", "NONE"},  // X11
    {2201, "PRI", "SHO", "SHORT"},  // X11
    {2201, "PRI", "STA", "STANDARD"},  // X11
    {2201, "PRI", "LON", "LONG"},  // X11
    {2302, "TYP", "SMO", "SMOOTH"},  // DLM
    {2302, "TYP", "CON", "CONTROL"},  // DLM
    {2302, "VAR", "CON", "CONCENTRATED"},  // DLM
    {2302, "MET", "BFG", "BFGS"},  // DLM
    {2302, "MET", "SIM", "SIMPLEX"},  // DLM
    {2302, "MET", "GEN", "GENETIC"},  // DLM
    {2302, "MET", "GAU", "GAUSS"},  // DLM
    {2302, "MET", "SOL", "SOLVE"},  // DLM
    {2302, "PME", "BFG", "BFGS"},  // DLM
    {2302, "PME", "SIM", "SIMPLEX"},  // DLM
    {2401, "SQU", "LOG", "LOGISTIC"},  // NNL
    {2501, "EXP", "NON", "NONE"},  // DSG
    {2501, "EXP", "LIN", "LINEAR"},  // DSG
};
// clang-format on

bool SameKey(const char* a, const char* b) {
  for (int i = 0; i < 3; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

const char* FindOptionWord(int32_t code, const char* name) {
  for (const OptionWordRow& r : kOptionWords)
    if (r.code == code && SameKey(r.option, name)) return r.word;
  return nullptr;
}

const char* FindChoiceWord(int32_t code, const char* option, const char* keyword) {
  for (const ChoiceWordRow& r : kChoiceWords)
    if (r.code == code && SameKey(r.option, option) && SameKey(r.keyword, keyword)) return r.word;
  return nullptr;
}
}  // namespace

const char* OptionWord(int32_t code, const OptionEntry& option) {
  const char* word = FindOptionWord(code, option.name);
  return word ? word : option.name;
}

const char* ChoiceWord(int32_t code, const OptionEntry& option, size_t keyword) {
  const char* key = option.keywords.at(keyword);
  // A keyword the list spells out is its own word.
  if (std::strlen(key) > 3) return key;
  const char* word = FindChoiceWord(code, option.name, key);
  return word ? word : key;
}

std::string TypeChoicesText(int32_t kind_word) {
  char name[64] = {};
  TypeNameText(static_cast<TypeCode>(kind_word & kTypeMask), name);
  return std::string("any ") + (name[0] ? name : "value");
}

const char* CurrentInstructionWord() {
  if (CurrentInstructionIndex < 0 || CurrentInstructionIndex >= InstructionTableSize()) return CurrentInstructionName;
  const InstructionRecord& r = InstructionTable()[CurrentInstructionIndex];
  return r.word ? r.word : r.name;
}

std::string OptionChoicesText(int32_t code, const OptionEntry& option) {
  if (option.kind == 0) return "0, 1";
  if (option.kind > 0 || option.kind < -127) return TypeChoicesText(option.kind);
  std::string text;
  for (size_t k = 0; k < option.keywords.size(); ++k) {
    if (k) text += ", ";
    text += ChoiceWord(code, option, k);
  }
  return text;
}
