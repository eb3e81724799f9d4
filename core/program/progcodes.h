// The codes of programs: the instruction codes of the instruction table, the
// block codes of the program compiler, and the words of compiled program code
// that the run loop executes. The numbers are what compiled code and the
// tables hold; never renumber.
#pragma once
#include <cstdint>

// Instruction codes, named by the instruction table's three letters (the
// instruction is known by them). code / 100 is the dispatcher's group; codes up
// to 100 are the compiler statements. Three letters that name two rows get a
// suffix on the later row.
namespace ins {
enum Code : int32_t {
  // Compiler statements: compiled into program code, never dispatched.
  PRO = 1,        // PROCEDURE name parameters
  FUN = 2,        // FUNCTION name parameters
  BEG = 3,        // {: an explicit block
  MEN = 4,        // MENU title
  DO = 5,         // DO index=start,end[,step]
  DOF = 6,        // DOFOR index = list of values
  LOO = 7,        // a loop left by BREAK
  WHI = 8,        // WHILE condition
  UNT = 9,        // UNTIL condition
  IF = 10,        // IF condition
  ELS = 11,       // ELSE
  CHO = 12,       // CHOICE of a MENU
  BRA = 13,       // BRANCH label (also GOTO)
  NEX = 14,       // next pass of the loop
  BRE = 15,       // leave the loop
  RET = 16,       // return from a procedure (RET_IO outside compilation)
  EXI = 17,       // ends a block, as END
  END = 18,       // END or }: ends a block (END_RES, END_SYS with a parenthesis)
  CAR = 19,       // in-line data lines
  OPT = 20,       // OPTION of a procedure
  NOT = 21,       // compiles to nothing

  // Group 1: programming instructions.
  DEC = 101,      // declarations
  LOC = 102,      // local declarations
  TYP = 103,      // type declarations
  DIM = 104,      // dimensioning
  FIX = 105,      // fixed arrays
  OVE = 106,      // OVERLAY
  COM = 107,      // compute (also EVA, IEV, CEV, MAT, MEV)
  DIS = 108,      // DISPLAY
  EWI = 109,      // elementwise compute
  SET = 110,      // series entry by entry
  CSE = 111,      // complex series entry by entry
  GSE = 112,      // series of any type entry by entry
  FRM = 113,      // formula definition
  NON = 114,      // NONLIN parameters
  GRO = 115,      // GROUP a model
  NLP = 116,
  LIS = 117,      // LIST
  EXE = 118,      // execute a procedure (also @)
  END_RES = 119,  // END(RESET): reset the interpreter
  HAL = 120,      // HALT
  FIN = 121,      // FIND: a block run by an optimiser
  SST = 122,      // sums over a range
  DDD = 123,

  // Group 2: environment, reporting and system instructions.
  CAL = 201,      // CALENDAR
  ALL = 202,      // ALLOCATE
  SCR = 203,      // SCRATCH
  FRE = 204,      // frequency-domain length
  SMP = 205,      // sample mask
  INQ = 206,      // INQUIRE
  LAB = 207,      // LABELS
  CLA = 208,      // complex LABELS
  EQV = 209,      // EQV
  CEQ = 210,      // complex EQV
  DEF = 212,      // option defaults
  SHO = 213,      // SHOW
  ENV = 214,      // ENV settings
  CNT = 215,      // control
  REL = 216,      // RELEASE
  DEB = 217,      // DEBUG switches
  MES = 218,      // MESSAGE
  USE = 219,      // USERMENU
  INF = 220,      // INFO progress
  DOS = 221,      // a shell command
  REP = 222,      // report building

  // Group 3: I/O units.
  OPE = 301,
  CLO = 302,
  CHA = 303,
  SOU = 304,
  CAP = 305,
  REW = 306,
  RET_IO = 307,   // RET outside compilation
  INP = 308,
  REA = 309,
  WRI = 310,
  ENT = 311,
  QUE = 312,

  // Group 4: data files.
  DAT = 401,
  DED = 402,
  SAV = 403,
  QUI = 404,
  DRE = 405,
  INC = 406,
  REN = 407,
  UPD = 408,
  DEL = 409,
  STO = 410,
  CAT = 411,
  PRT = 412,

  // Group 5: printing and copying data.
  PRI = 501,
  COP = 502,

  // Group 6: data windows.
  EDI = 601,
  VIE = 602,
  DBO = 603,
  SEL = 604,
  MED = 605,

  // Group 7: series transformations.
  UNI = 701,
  ZER = 702,
  SEA = 703,
  ACC = 704,
  LOG = 705,
  EXP = 706,
  SQR = 707,
  MOV = 708,
  SAM = 709,
  ORD = 710,
  TAB = 711,
  STA = 712,
  EXT = 713,
  MVS = 714,
  ADD = 716,
  SUB = 717,
  MUL = 718,
  DIV = 719,
  CLE = 720,

  // Group 8: series statistics.
  COR = 801,
  CRO = 802,
  DIF = 803,
  FIL = 804,
  FMA = 805,
  BOO = 806,
  SEE = 807,
  DEN = 808,
  NPR = 809,

  // Group 9: equations and models.
  EQU = 901,
  ASS = 902,
  MAK = 903,
  ENC = 904,
  INS = 905,
  INI = 906,
  MOD = 907,
  VRE = 908,
  VAD = 909,
  SMO = 910,

  // Group 10: regressions.
  CMO = 1001,
  MCO = 1002,
  LIN = 1003,
  STW = 1004,
  RLS = 1005,
  RRE = 1006,
  SWE = 1007,

  // Group 11: AR(1) and panel estimation.
  AR1 = 1101,
  PAN = 1102,
  PST = 1103,
  PRE = 1104,
  PFO = 1105,

  // Group 12: systems and variance models.
  SUR = 1201,
  VCV = 1202,
  RAT = 1203,
  CVM = 1204,
  GAR = 1205,

  // Group 13: nonlinear and ARMA estimation.
  NLL = 1301,
  ITE = 1302,
  ESM = 1303,
  BOX = 1304,

  // Group 14: maximum likelihood and nonlinear systems.
  MAX = 1401,
  NLS = 1402,

  // Group 15: limited dependent variables.
  PRB = 1501,
  LGT = 1502,
  PRJ = 1503,
  LDV = 1504,
  DDV = 1505,

  // Group 16: systems of equations.
  SYS = 1601,
  VAR = 1602,
  LAG = 1603,
  DET = 1604,
  SPE = 1605,
  KFS = 1606,
  TVA = 1607,
  END_SYS = 1608, // END(SYSTEM): close a system definition
  EST = 1609,
  KAL = 1610,
  ECT = 1611,

  // Group 17: tests and restrictions.
  SUM = 1701,
  EXC = 1702,
  TES = 1703,
  RES = 1704,
  MRE = 1705,
  CDF = 1706,

  // Group 18: complex series and the frequency domain.
  FFT = 1801,
  IFT = 1802,
  CAC = 1803,
  CEX = 1804,
  CLN = 1805,
  CMV = 1806,
  CSQ = 1807,
  CON = 1808,
  CSC = 1809,
  CSA = 1810,
  FOL = 1811,
  WIN = 1812,
  TAP = 1813,
  POL = 1814,
  CXT = 1815,
  CUN = 1816,
  CZE = 1817,
  CMA = 1818,
  TRF = 1819,
  CAD = 1820,
  CSU = 1821,
  CMU = 1822,
  CDI = 1823,
  RTO = 1824,
  CTO = 1825,
  CCL = 1826,
  CPR = 1827,

  // Group 19: forecasting and simulation.
  FOR = 1901,
  STE = 1902,
  THE = 1903,
  IMP = 1904,
  ERR = 1905,
  SIM = 1906,
  HIS = 1907,
  UFO = 1908,

  // Group 20: graphs.
  SPG = 2001,
  GRP = 2002,
  GRA = 2003,
  SCA = 2004,
  GRT = 2005,
  GCO = 2006,

  // Groups 21 to 25: eigen systems, seasonal adjustment, control, neural nets, design.
  EIG = 2101,
  QZ = 2102,
  X11 = 2201,
  LQP = 2301,
  DLM = 2302,
  NNL = 2401,
  NNT = 2402,
  DSG = 2501,
};
// Codes up to this one are compiler statements.
constexpr int32_t kLastCompilerStatement = 100;
}  // namespace ins

// Block codes of the program compiler's block stack: the code of the compiler
// statement that opened the block, and one of its own for FIND.
namespace blk {
enum Code : int32_t {
  Procedure = ins::PRO,  // explicit, the outermost block of a PROCEDURE
  Function = ins::FUN,   // explicit, the outermost block of a FUNCTION
  Begin = ins::BEG,      // explicit: { ... }
  Menu = ins::MEN,       // explicit; holds the CHOICE blocks
  Do = ins::DO,          // explicit loop
  DoFor = ins::DOF,      // explicit loop
  Loop = ins::LOO,       // explicit loop without a test
  While = ins::WHI,      // implicit loop: the next statement is its body
  Until = ins::UNT,      // implicit loop
  If = ins::IF,          // implicit
  Else = ins::ELS,       // implicit, follows an If
  Choice = ins::CHO,     // implicit, inside a Menu
  Find = 99,             // explicit loop: the block of a FIND instruction
};
}  // namespace blk

// The words of compiled program code (a flat array of words; positions are
// word indexes from the start of the code). Operands follow the word and are
// shown as <...>. A word from kFirstInstructionIndex below the instruction
// table's row count is an instruction: its row, then its compiled options and
// parameters.
namespace prog {
enum Word : int32_t {
  CardsData = -4,       // <length, count, items>: CAR data; warning 1015 when reached
  HashData = -3,        // <length, count, items>: a "#" data line; warning 1015 when reached
  NumericData = -2,     // <length, count, doubles>: a numeric data line; warning 1015 when reached
  OtherData = -1,       // <length, ...>: any other data line; warning 1015 when reached
  Evaluate = 1,         // <expression block>: evaluate it; the jumps test its value
  Jump = 2,             // <position>: continue there
  JumpIfFalse = 3,      // <position>: jump when the last value is a valid 0 (missing counts as true)
  JumpIfTrue = 4,       // <position>: jump when the last value is not a valid 0
  Return = 5,           // pop the code's input source; a nested run returns
  DoSetup = 6,          // <index, start, end, 0 or 1 and step>: set up a DO, then DoStep's words
  DoStep = 7,           // <count, step, index address, exit>: next DO pass or the exit
  DoForSetup = 8,       // <type, element size, count, index, values>: collect the values, then DoForStep
  DoForStep = 9,        // <body, DoForExit's words, state>: next value into the index, or the exit
  DoForExit = 10,       // <exit, state>: restore the index and leave the DOFOR
  Menu = 11,            // <title, first choice>: offer the choices; the exit jump follows
  ReturnToCaller = 13,  // return to the caller without popping the code
  JumpAlso = 14,        // <position>: continue there (as Jump)
  RunDimension = 15,    // run-time DIM
};
constexpr int32_t kFirstInstructionIndex = 16;
}  // namespace prog
