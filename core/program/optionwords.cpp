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
    {1101, "DEF", "DEFINE"},  // AR1
    {1101, "INS", "INST"},  // AR1
    {1101, "MET", "METHOD"},  // AR1
    {1101, "PRI", "PRINT"},  // AR1
    {1101, "SMP", "SMPL"},  // AR1
    {1101, "SPR", "SPREAD"},  // AR1
    {1304, "APP", "APPLYDIFFS"},  // BOX
    {1304, "CON", "CONST"},  // BOX
    {1304, "DEF", "DEFINE"},  // BOX
    {1304, "DEM", "DEMEAN"},  // BOX
    {1304, "DIF", "DIFFS"},  // BOX
    {1304, "INP", "INPUTS"},  // BOX
    {1304, "MAX", "MAXL"},  // BOX
    {1304, "PRI", "PRINT"},  // BOX
    {1304, "REG", "REGRESSORS"},  // BOX
    {1304, "SDI", "SDIFFS"},  // BOX
    {1304, "SMP", "SMPL"},  // BOX
    {1304, "SPA", "SPAN"},  // BOX
    {1304, "TIT", "TITLE"},  // BOX
    {502, "FOR", "FORMAT"},  // COP
    {801, "MET", "METHOD"},  // COR
    {801, "NUM", "NUMBER"},  // COR
    {801, "PAR", "PARTIALS"},  // COR
    {802, "CEN", "CENTER"},  // CRO
    {802, "COV", "COVARIANCES"},  // CRO
    {802, "FRO", "FROM"},  // CRO
    {802, "RES", "RESULTS"},  // CRO
    {401, "FOR", "FORMAT"},  // DAT
    {401, "SKI", "SKIPS"},  // DAT
    {1505, "DIS", "DIST"},  // DDV
    {1505, "GRE", "GRESIDS"},  // DDV
    {1505, "IND", "INDIV"},  // DDV
    {1505, "LAG", "LAGS"},  // DDV
    {1505, "LWI", "LWINDOW"},  // DDV
    {1505, "MOD", "MODES"},  // DDV
    {1505, "PRI", "PRINT"},  // DDV
    {1505, "ROB", "ROBUST"},  // DDV
    {1505, "SMP", "SMPL"},  // DDV
    {1505, "TIT", "TITLE"},  // DDV
    {1505, "TYP", "TYPE"},  // DDV
    {803, "PAD", "PADDING"},  // DIF
    {803, "SDI", "SDIFFS"},  // DIF
    {803, "SPA", "SPAN"},  // DIF
    {901, "IDE", "IDENTITY"},  // EQU
    {901, "REG", "REGRESSORS"},  // EQU
    {901, "VAR", "VARIANCE"},  // EQU
    {1905, "FAC", "FACTOR"},  // ERR
    {1905, "MOD", "MODEL"},  // ERR
    {1905, "PRI", "PRINT"},  // ERR
    {1905, "RES", "RESULT"},  // ERR
    {1905, "STD", "STDERRS"},  // ERR
    {1905, "STE", "STEPS"},  // ERR
    {1905, "WIN", "WINDOW"},  // ERR
    {1303, "ALP", "ALPHA"},  // ESM
    {1303, "CON", "CONSTRAIN"},  // ESM
    {1303, "DEL", "DELTA"},  // ESM
    {1303, "EST", "ESTIMATE"},  // ESM
    {1303, "FAC", "FACTORS"},  // ESM
    {1303, "FIT", "FITTED"},  // ESM
    {1303, "FOR", "FORECAST"},  // ESM
    {1303, "GAM", "GAMMA"},  // ESM
    {1303, "INI", "INITIAL"},  // ESM
    {1303, "PRI", "PRINT"},  // ESM
    {1303, "RES", "RESIDS"},  // ESM
    {1303, "SEA", "SEASONAL"},  // ESM
    {1303, "SMO", "SMOOTHED"},  // ESM
    {1303, "SPA", "SPAN"},  // ESM
    {1303, "STE", "STEPS"},  // ESM
    {1303, "TRE", "TREND"},  // ESM
    {1303, "WIN", "WINDOW"},  // ESM
    {1609, "SMP", "SMPL"},  // EST
    {1609, "SPR", "SPREAD"},  // EST
    {713, "SMP", "SMPL"},  // EXT
    {804, "EXT", "EXTEND"},  // FIL
    {804, "REM", "REMOVE"},  // FIL
    {804, "TUN", "TUNING"},  // FIL
    {804, "TYP", "TYPE"},  // FIL
    {804, "UNI", "UNITSUM"},  // FIL
    {804, "WEI", "WEIGHTS"},  // FIL
    {804, "WID", "WIDTH"},  // FIL
    {1901, "ERR", "ERRORS"},  // FOR
    {1901, "FRO", "FROM"},  // FOR
    {1901, "MOD", "MODEL"},  // FOR
    {1901, "PRI", "PRINT"},  // FOR
    {1901, "RES", "RESULT"},  // FOR
    {1901, "STA", "STATIC"},  // FOR
    {1901, "STD", "STDERRS"},  // FOR
    {1901, "STE", "STEPS"},  // FOR
    {1901, "WIN", "WINDOW"},  // FOR
    {113, "IDE", "IDENTITY"},  // FRM
    {113, "REG", "REGRESSORS"},  // FRM
    {113, "VAR", "VARIANCE"},  // FRM
    {113, "VEC", "VECTOR"},  // FRM
    {1205, "ASY", "ASYMMETRIC"},  // GAR
    {1205, "DIS", "DIST"},  // GAR
    {1205, "EQU", "EQUATION"},  // GAR
    {1205, "HMA", "HMATRICES"},  // GAR
    {1205, "HSE", "HSERIES"},  // GAR
    {1205, "LAG", "LAGS"},  // GAR
    {1205, "LWI", "LWINDOW"},  // GAR
    {1205, "MOD", "MODEL"},  // GAR
    {1205, "PRI", "PRINT"},  // GAR
    {1205, "REG", "REGRESSORS"},  // GAR
    {1205, "RES", "RESIDS"},  // GAR
    {1205, "ROB", "ROBUST"},  // GAR
    {1205, "RVE", "RVECTORS"},  // GAR
    {1205, "SHA", "SHAPE"},  // GAR
    {1205, "TIT", "TITLE"},  // GAR
    {1205, "VAR", "VARIANCES"},  // GAR
    {2006, "FOO", "FOOTER"},  // GCO
    {2006, "HEA", "HEADER"},  // GCO
    {2006, "HLA", "HLABEL"},  // GCO
    {2006, "HSH", "HSHADE"},  // GCO
    {2006, "LIN", "LINES"},  // GCO
    {2006, "SUB", "SUBHEADER"},  // GCO
    {2006, "VLA", "VLABEL"},  // GCO
    {2006, "VSH", "VSHADE"},  // GCO
    {2006, "WIN", "WINDOW"},  // GCO
    {2003, "DAT", "DATES"},  // GRA
    {2003, "EXT", "EXTEND"},  // GRA
    {2003, "FOO", "FOOTER"},  // GRA
    {2003, "GRI", "GRID"},  // GRA
    {2003, "HEA", "HEADER"},  // GRA
    {2003, "HLA", "HLABEL"},  // GRA
    {2003, "KBO", "KBOX"},  // GRA
    {2003, "NUM", "NUMBER"},  // GRA
    {2003, "OVC", "OVCOUNT"},  // GRA
    {2003, "OVE", "OVERLAY"},  // GRA
    {2003, "OVS", "OVSAME"},  // GRA
    {2003, "SCA", "SCALE"},  // GRA
    {2003, "SHA", "SHADE"},  // GRA
    {2003, "SMP", "SMPL"},  // GRA
    {2003, "STY", "STYLE"},  // GRA
    {2003, "SUB", "SUBHEADER"},  // GRA
    {2003, "TIC", "TICKS"},  // GRA
    {2003, "VLA", "VLABEL"},  // GRA
    {2003, "WIN", "WINDOW"},  // GRA
    {1907, "FAC", "FACTOR"},  // HIS
    {1907, "FRO", "FROM"},  // HIS
    {1907, "MOD", "MODEL"},  // HIS
    {1907, "PRI", "PRINT"},  // HIS
    {1907, "RES", "RESULT"},  // HIS
    {1907, "STE", "STEPS"},  // HIS
    {1907, "WIN", "WINDOW"},  // HIS
    {1904, "FAC", "FACTOR"},  // IMP
    {1904, "MOD", "MODEL"},  // IMP
    {1904, "PRI", "PRINT"},  // IMP
    {1904, "RES", "RESULT"},  // IMP
    {1904, "STE", "STEPS"},  // IMP
    {1904, "WIN", "WINDOW"},  // IMP
    {905, "DRO", "DROP"},  // INS
    {1504, "CEN", "CENSOR"},  // LDV
    {1504, "GRE", "GRESIDS"},  // LDV
    {1504, "LAG", "LAGS"},  // LDV
    {1504, "LOW", "LOWER"},  // LDV
    {1504, "LWI", "LWINDOW"},  // LDV
    {1504, "PRI", "PRINT"},  // LDV
    {1504, "ROB", "ROBUST"},  // LDV
    {1504, "SMP", "SMPL"},  // LDV
    {1504, "TIT", "TITLE"},  // LDV
    {1504, "TRU", "TRUNCATE"},  // LDV
    {1504, "UPP", "UPPER"},  // LDV
    {1502, "LAG", "LAGS"},  // LGT
    {1502, "LWI", "LWINDOW"},  // LGT
    {1502, "ROB", "ROBUST"},  // LGT
    {1502, "SMP", "SMPL"},  // LGT
    {1003, "DEF", "DEFINE"},  // LIN
    {1003, "INS", "INST"},  // LIN
    {1003, "LAG", "LAGS"},  // LIN
    {1003, "LWI", "LWINDOW"},  // LIN
    {1003, "OPT", "OPTIMALWEIGHTS"},  // LIN
    {1003, "PRI", "PRINT"},  // LIN
    {1003, "ROB", "ROBUST"},  // LIN
    {1003, "SMP", "SMPL"},  // LIN
    {1003, "SPR", "SPREAD"},  // LIN
    {2301, "EQU", "EQUALITIES"},  // LQP
    {714, "CEN", "CENTERED"},  // MVS
    {714, "EXT", "EXTEND"},  // MVS
    {714, "IQR", "IQRANGES"},  // MVS
    {714, "MAX", "MAXIMUMS"},  // MVS
    {714, "MEA", "MEANS"},  // MVS
    {714, "MED", "MEDIANS"},  // MVS
    {714, "MIN", "MINIMUMS"},  // MVS
    {714, "VAR", "VARIANCES"},  // MVS
    {116, "ALP", "ALPHA"},  // NLP
    {116, "CVC", "CVCRIT"},  // NLP
    {116, "EXA", "EXACTLINE"},  // NLP
    {116, "SUB", "SUBITERATIONS"},  // NLP
    {1102, "BLO", "BLOCK"},  // PAN
    {1105, "BLO", "BLOCK"},  // PFO
    {1501, "LAG", "LAGS"},  // PRB
    {1501, "LWI", "LWINDOW"},  // PRB
    {1501, "ROB", "ROBUST"},  // PRB
    {1501, "SMP", "SMPL"},  // PRB
    {1104, "BLO", "BLOCK"},  // PRE
    {1104, "DEF", "DEFINE"},  // PRE
    {1104, "EFF", "EFFECTS"},  // PRE
    {1104, "MET", "METHOD"},  // PRE
    {1104, "PRI", "PRINT"},  // PRE
    {1104, "SMP", "SMPL"},  // PRE
    {1104, "TIT", "TITLE"},  // PRE
    {1104, "VIN", "VINDIV"},  // PRE
    {1104, "VRA", "VRANDOM"},  // PRE
    {1104, "VTI", "VTIME"},  // PRE
    {1104, "WIN", "WINDOW"},  // PRE
    {412, "FOR", "FORMAT"},  // PRT
    {1103, "BLO", "BLOCK"},  // PST
    {1203, "DEG", "DEGREES"},  // RAT
    {1203, "MCO", "MCORR"},  // RAT
    {309, "FOR", "FORMAT"},  // REA
    {222, "FOR", "FORMAT"},  // REP
    {1704, "TIT", "TITLE"},  // RES
    {1006, "DEF", "DEFINE"},  // RRE
    {1006, "MET", "METHOD"},  // RRE
    {1006, "PRI", "PRINT"},  // RRE
    {1006, "QUA", "QUANTILE"},  // RRE
    {1006, "SMP", "SMPL"},  // RRE
    {1006, "SPR", "SPREAD"},  // RRE
    {2004, "FOO", "FOOTER"},  // SCA
    {2004, "HEA", "HEADER"},  // SCA
    {2004, "HLA", "HLABEL"},  // SCA
    {2004, "HSH", "HSHADE"},  // SCA
    {2004, "KBO", "KBOX"},  // SCA
    {2004, "LIN", "LINES"},  // SCA
    {2004, "OVC", "OVCOUNT"},  // SCA
    {2004, "SUB", "SUBHEADER"},  // SCA
    {2004, "VLA", "VLABEL"},  // SCA
    {2004, "VSH", "VSHADE"},  // SCA
    {2004, "WIN", "WINDOW"},  // SCA
    {1906, "FAC", "FACTOR"},  // SIM
    {1906, "FRO", "FROM"},  // SIM
    {1906, "MOD", "MODEL"},  // SIM
    {1906, "PRI", "PRINT"},  // SIM
    {1906, "RES", "RESULT"},  // SIM
    {1906, "STE", "STEPS"},  // SIM
    {1906, "WIN", "WINDOW"},  // SIM
    {1605, "DEC", "DECAY"},  // SPE
    {1605, "LAG", "LAGTYPE"},  // SPE
    {1605, "MEA", "MEAN"},  // SPE
    {1605, "TIG", "TIGHT"},  // SPE
    {712, "SMP", "SMPL"},  // STA
    {1902, "MOD", "MODEL"},  // STE
    {1004, "DEF", "DEFINE"},  // STW
    {1004, "MET", "METHOD"},  // STW
    {1004, "PRI", "PRINT"},  // STW
    {1004, "SLE", "SLENTER"},  // STW
    {1004, "SLS", "SLSTAY"},  // STW
    {1004, "SMP", "SMPL"},  // STW
    {1004, "SPR", "SPREAD"},  // STW
    {1601, "MOD", "MODEL"},  // SYS
    {1703, "TIT", "TITLE"},  // TES
    {1703, "ZER", "ZEROS"},  // TES
    {1903, "MOD", "MODEL"},  // THE
    {1908, "BOO", "BOOTSTRAP"},  // UFO
    {1908, "EQU", "EQUATION"},  // UFO
    {1908, "ERR", "ERRORS"},  // UFO
    {1908, "FRO", "FROM"},  // UFO
    {1908, "PRI", "PRINT"},  // UFO
    {1908, "SIM", "SIMULATE"},  // UFO
    {1908, "STA", "STATIC"},  // UFO
    {1908, "STD", "STDERRS"},  // UFO
    {1908, "STE", "STEPS"},  // UFO
    {1908, "WIN", "WINDOW"},  // UFO
    {1202, "CEN", "CENTER"},  // VCV
    {1202, "PRI", "PRINT"},  // VCV
    {1202, "SMP", "SMPL"},  // VCV
    {1202, "SPR", "SPREAD"},  // VCV
    {310, "FOR", "FORMAT"},  // WRI
    {2201, "ADJ", "ADJUSTED"},  // X11
    {2201, "EAS", "EASTER"},  // X11
    {2201, "FAC", "FACTORS"},  // X11
    {2201, "GRA", "GRADUATE"},  // X11
    {2201, "LAB", "LABORDAY"},  // X11
    {2201, "MUL", "MULTIPLICATIVE"},  // X11
    {2201, "THA", "THANKSGIVING"},  // X11
    {2201, "TRA", "TRADEDAY"},  // X11
};
constexpr ChoiceWordRow kChoiceWords[] = {
    {804, "TYP", "CEN", "CENTERED"},  // FIL
    {804, "TYP", "FLA", "FLAT"},  // FIL
    {804, "TYP", "HP", "HP"},  // FIL
    {804, "TYP", "HEN", "HENDERSON"},  // FIL
    {804, "TYP", "SPE", "SPENCER"},  // FIL
    {804, "TYP", "LAG", "LAGGING"},  // FIL
    {804, "REM", "BOT", "BOTH"},  // FIL
    {804, "REM", "TRE", "TREND"},  // FIL
    {804, "REM", "SEA", "SEASONAL"},  // FIL
    {804, "EXT", "ZER", "ZEROS"},  // FIL
    {804, "EXT", "REP", "REPEAT"},  // FIL
    {804, "EXT", "RES", "RESCALE"},  // FIL
    {804, "EXT", "MSE", "MSEREWEIGHT"},  // FIL
    {714, "EXT", "ZER", "ZEROS"},  // MVS
    {714, "EXT", "REP", "REPEAT"},  // MVS
    {714, "EXT", "SHO", "SHORTEN"},  // MVS
    {801, "MET", "YUL", "YULE"},  // COR
    {1003, "LWI", "PAN", "PANEL"},  // LIN
    {1003, "LWI", "NEW", "NEWEY"},  // LIN
    {1003, "LWI", "PAR", "PARZEN"},  // LIN
    {1003, "LWI", "QUA", "QUADRATIC"},  // LIN
    {1101, "MET", "HIL", "HILU"},  // AR1
    {1101, "MET", "COR", "CORC"},  // AR1
    {1101, "MET", "MAX", "MAXL"},  // AR1
    {1101, "MET", "SEA", "SEARCH"},  // AR1
    {1101, "MET", "PW", "PW"},  // AR1
    {1006, "MET", "QUA", "QUANTILE"},  // RRE
    {1004, "MET", "STE", "STEPWISE"},  // STW
    {1004, "MET", "FOR", "FORWARD"},  // STW
    {1004, "MET", "BAC", "BACKWARD"},  // STW
    {1505, "DIS", "PRO", "PROBIT"},  // DDV
    {1505, "DIS", "LOG", "LOGIT"},  // DDV
    {1505, "DIS", "EXT", "EXTREME"},  // DDV
    {1505, "TYP", "ORD", "ORDERED"},  // DDV
    {1505, "TYP", "MUL", "MULTINOMIAL"},  // DDV
    {1505, "TYP", "CON", "CONDITIONAL"},  // DDV
    {1505, "TYP", "COU", "COUNT"},  // DDV
    {1505, "LWI", "PAN", "PANEL"},  // DDV
    {1505, "LWI", "NEW", "NEWEY"},  // DDV
    {1505, "LWI", "PAR", "PARZEN"},  // DDV
    {1505, "LWI", "QUA", "QUADRATIC"},  // DDV
    {1504, "CEN", "BOT", "BOTH"},  // LDV
    {1504, "CEN", "LOW", "LOWER"},  // LDV
    {1504, "CEN", "UPP", "UPPER"},  // LDV
    {1504, "CEN", "NEI", "NEITHER"},  // LDV
    {1504, "TRU", "BOT", "BOTH"},  // LDV
    {1504, "TRU", "LOW", "LOWER"},  // LDV
    {1504, "TRU", "UPP", "UPPER"},  // LDV
    {1504, "TRU", "NEI", "NEITHER"},  // LDV
    {1504, "LWI", "PAN", "PANEL"},  // LDV
    {1504, "LWI", "NEW", "NEWEY"},  // LDV
    {1504, "LWI", "PAR", "PARZEN"},  // LDV
    {1504, "LWI", "QUA", "QUADRATIC"},  // LDV
    {1104, "MET", "FIX", "FIXED"},  // PRE
    {1104, "MET", "RAN", "RANDOM"},  // PRE
    {1104, "MET", "FD", "FD"},  // PRE
    {1104, "MET", "SUR", "SUR"},  // PRE
    {1104, "MET", "BET", "BETWEEN"},  // PRE
    {1104, "EFF", "IND", "INDIV"},  // PRE
    {1104, "EFF", "TIM", "TIME"},  // PRE
    {1104, "EFF", "BOT", "BOTH"},  // PRE
    {1205, "I", "DRI", "DRIFT"},  // GAR
    {1205, "I", "NOD", "NODRIFT"},  // GAR
    {1205, "MV", "BEK", "BEKK"},  // GAR
    {1205, "MV", "VEC", "VECH"},  // GAR
    {1205, "MV", "DIA", "DIAGONAL"},  // GAR
    {1205, "MV", "CC", "CC"},  // GAR
    {1205, "MV", "DCC", "DCC"},  // GAR
    {1205, "MV", "EWM", "EWMA"},  // GAR
    {1205, "VAR", "VAR", "VARMA"},  // GAR
    {1205, "VAR", "EXP", "EXPONENTIAL"},  // GAR
    {1205, "DIS", "T", "T"},  // GAR
    {1205, "DIS", "GED", "GED"},  // GAR
    {1205, "LWI", "NEW", "NEWEY"},  // GAR
    {1205, "LWI", "PAR", "PARZEN"},  // GAR
    {1205, "LWI", "QUA", "QUADRATIC"},  // GAR
    {1303, "TRE", "LIN", "LINEAR"},  // ESM
    {1303, "TRE", "EXP", "EXPONENTIAL"},  // ESM
    {1303, "TRE", "SEL", "SELECT"},  // ESM
    {1303, "SEA", "ADD", "ADDITIVE"},  // ESM
    {1303, "SEA", "MUL", "MULTIPLICATIVE"},  // ESM
    {1303, "SEA", "SEL", "SELECT"},  // ESM
    {1303, "INI", "STA", "START"},  // ESM
    {1605, "LAG", "HAR", "HARMONIC"},  // SPE
    {1605, "LAG", "GEO", "GEOMETRIC"},  // SPE
    {2201, "TRA", "APP", "APPLY"},  // X11
    {2003, "STY", "LIN", "LINE"},  // GRA
    {2003, "STY", "POL", "POLYGON"},  // GRA
    {2003, "STY", "BAR", "BAR"},  // GRA
    {2003, "STY", "STA", "STACKED"},  // GRA
    {2003, "STY", "OVE", "OVERLAP"},  // GRA
    {2003, "STY", "VER", "VERTICAL"},  // GRA
    {2003, "STY", "STE", "STEP"},  // GRA
    {2003, "STY", "SYM", "SYMBOLS"},  // GRA
    {2003, "STY", "FAN", "FAN"},  // GRA
    {2003, "STY", "DOT", "DOTS"},  // GRA
    {2003, "STY", "SPI", "SPIKE"},  // GRA
    {2003, "OVE", "LIN", "LINE"},  // GRA
    {2003, "OVE", "POL", "POLYGON"},  // GRA
    {2003, "OVE", "BAR", "BAR"},  // GRA
    {2003, "OVE", "STA", "STACKED"},  // GRA
    {2003, "OVE", "OVE", "OVERLAP"},  // GRA
    {2003, "OVE", "VER", "VERTICAL"},  // GRA
    {2003, "OVE", "STE", "STEP"},  // GRA
    {2003, "OVE", "SYM", "SYMBOLS"},  // GRA
    {2003, "OVE", "FAN", "FAN"},  // GRA
    {2003, "OVE", "DOT", "DOTS"},  // GRA
    {2003, "OVE", "SPI", "SPIKE"},  // GRA
    {2003, "KEY", "NON", "NONE"},  // GRA
    {2003, "KEY", "UPL", "UPLEFT"},  // GRA
    {2003, "KEY", "UPR", "UPRIGHT"},  // GRA
    {2003, "KEY", "LOL", "LOLEFT"},  // GRA
    {2003, "KEY", "LOR", "LORIGHT"},  // GRA
    {2003, "KEY", "ATT", "ATTACHED"},  // GRA
    {2003, "KEY", "ABO", "ABOVE"},  // GRA
    {2003, "KEY", "BEL", "BELOW"},  // GRA
    {2003, "KEY", "LEF", "LEFT"},  // GRA
    {2003, "KEY", "RIG", "RIGHT"},  // GRA
    {2003, "SCA", "RIG", "RIGHT"},  // GRA
    {2003, "SCA", "BOT", "BOTH"},  // GRA
    {2003, "SCA", "NON", "NONE"},  // GRA
    {401, "ORG", "ROW", "ROWS"},  // DAT
    {401, "ORG", "COL", "COLUMNS"},  // DAT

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
