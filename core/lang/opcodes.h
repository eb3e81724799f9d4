// The code words of the expression machine, by name: the stack, variable and
// control opcodes, the built-in function codes (one per row of the function
// table), the typed operators, the conversions, the fetches and the element
// references. The numbers are the words compiled code holds; never renumber.
//
// Operands stand inline after their opcode and are shown as <...>; "top" is the
// top cell of the evaluation stack and "below" the cell under it. A two-operand
// operator pops the right operand (top) and leaves its result in the left
// operand's cell; a unary operator or a conversion replaces its operand.
// Conversions take the cell index n relative to the top (0 the top, -1 below).
#pragma once
#include <cstdint>

namespace op {
enum Code : int32_t {
  // Stack, variable and control opcodes.
  End = 0,                    // end of the code; the result type is the top's type
  NoConversion = 1,           // (conversion table) the value needs no code; no action when run
  Discard = 2,                // the top returns to where it stood when this run began
  PushRealConstant = 3,       // <double in two words>: push it as REAL
  PushIntegerConstant = 4,    // <word>: push it as INTEGER
  PushStringConstant = 5,     // <length n, characters in (n+3)/4 words>: push a STRING copy
  PushGlobal = 6,             // <value word, type word>: push the value with the type (globals by address)
  PushLocalValue = 7,         // <slot k>: push the value and type of local slot k (parameters, function value)
  PushLocalAddress = 8,       // <slot k, type word>: push the address of local slot k with the type
  SetResultType = 9,          // <type word>: the cell above this run's start becomes the top, with the type
  BeginMatrix = 10,           // <array>: push the array as RECTANGULAR of its element type (in-line matrix)
  StoreMatrixElement = 11,    // <row i, column j from 0>: store top into element (i, j) of the array below; pop
  PushCurrentEntry = 12,      // push CurrentEntry as INTEGER
  StartElementIteration = 13, // <type>: iterate the elements of the array on top as that type (result -1)
  UpperCaseLabel = 14,        // upper-case the LABEL on top in place
  ConversionImpossible = 15,  // (conversion table) no conversion exists; no action when run
  CheckDefined = 16,          // error 615 when the top's value is null, unless %DEFINED or End follows
  Pop = 17,                   // pop one cell
  CopyUnderTop = 18,          // with A below B: leave A, A, B
  CopyBlock = 19,             // per-entry prologue: push a temporary copy of the block and end the run
  NoPrologue = 20,            // the prologue replaced before a run; no action
  InlineCode = 21,            // <count n>: push the address of the inline code that follows and skip it
  EndInlineCode = 22,         // end of inline code: back after %IF, or the next %DO pass
  NoAction = 23,              // no action
  CallUserFunction = 24,      // <function handle>: call a user FUNCTION with the arguments on the stack

  // Codes 25 to 365 are the built-in functions (fn:: below).

  // Typed operators: + for INTEGER, REAL, COMPLEX, STRING and the objects.
  AddInteger = 366,            // INTEGER + INTEGER, 32-bit
  AddReal = 367,               // REAL + REAL; NA when either is NA
  AddComplex = 368,            // COMPLEX + COMPLEX
  AppendInteger = 369,         // STRING + INTEGER: the digits appended to the text
  AppendString = 370,          // STRING + STRING: the texts joined
  AddMatrix = 371,             // REAL array + REAL array
  AddComplexMatrix = 372,      // COMPLEX array + COMPLEX array
  AddParmset = 373,            // PARMSET + PARMSET: a new set of both
  AddModel = 374,              // MODEL + MODEL
  AddEquation = 375,           // EQUATION + EQUATION
  AddMatrixReal = 376,         // REAL array + REAL
  AddRealMatrix = 377,         // REAL + REAL array
  // Infix -.
  SubInteger = 378,            // INTEGER - INTEGER
  SubReal = 379,               // REAL - REAL
  SubComplex = 380,            // COMPLEX - COMPLEX
  SubMatrix = 381,             // REAL array - REAL array
  SubComplexMatrix = 382,      // COMPLEX array - COMPLEX array
  SubEquation = 383,           // EQUATION - EQUATION
  SubMatrixReal = 384,         // REAL array - REAL
  SubRealMatrix = 385,         // REAL - REAL array
  // *.
  MulInteger = 386,            // INTEGER * INTEGER
  MulReal = 387,               // REAL * REAL
  MulRealComplex = 388,        // REAL * COMPLEX -> COMPLEX
  MulComplexReal = 389,        // COMPLEX * REAL -> COMPLEX
  MulComplex = 390,            // COMPLEX * COMPLEX
  MulRealMatrix = 391,         // REAL * REAL array
  MulMatrixReal = 392,         // REAL array * REAL
  MulMatrix = 393,             // matrix product of REAL arrays
  MulComplexComplexMatrix = 394,  // COMPLEX * COMPLEX array
  MulComplexMatrixComplex = 395,  // COMPLEX array * COMPLEX
  MulComplexMatrix = 396,      // matrix product of COMPLEX arrays
  MulRealEquation = 397,       // REAL * EQUATION
  MulEquationReal = 398,       // EQUATION * REAL
  // /.
  DivInteger = 399,            // INTEGER / INTEGER, truncating; 0 with warning 1511 for a zero divisor
  DivReal = 400,               // REAL / REAL; NA for NA or a zero divisor
  DivComplex = 401,            // COMPLEX / COMPLEX; 0+0i for a zero divisor
  DivMatrixReal = 402,         // REAL array / REAL
  DivComplexMatrixComplex = 403,  // COMPLEX array / COMPLEX
  // Joins ~ ~~ ~\.
  JoinColumns = 404,           // REAL array ~ REAL array: side by side
  JoinRows = 405,              // REAL array ~~ REAL array: one above the other
  JoinDiagonal = 406,          // REAL array ~\ REAL array: block diagonal
  GroupEquations = 407,        // EQUATION ~ EQUATION -> MODEL
  GroupModelEquation = 408,    // MODEL ~ EQUATION -> MODEL
  // = (left: reference or target object, right: the value; the value is left).
  AssignInteger = 409,
  AssignReal = 410,
  AssignComplex = 411,
  AssignLabel = 412,
  AssignString = 413,          // SetStringValue into the STRING variable
  AssignArray = 414,           // copy into the left array
  AssignEquation = 415,
  AssignModel = 416,
  AssignParmset = 417,
  // += -= *= /= on a reference: update the variable and leave the new value.
  AddAssignInteger = 418,
  AddAssignReal = 419,
  AddAssignComplex = 420,
  SubAssignInteger = 421,
  SubAssignReal = 422,
  SubAssignComplex = 423,
  MulAssignInteger = 424,
  MulAssignReal = 425,
  MulAssignComplex = 426,
  DivAssignInteger = 427,
  DivAssignReal = 428,
  DivAssignComplex = 429,
  // Prefix -.
  NegInteger = 430,
  NegReal = 431,
  NegComplex = 432,
  LagToEntry = 433,            // {lag}: CurrentEntry minus the INTEGER on top
  // Comparisons: INTEGER 1 or 0, except REAL ones which give 1.0, 0.0 or NA.
  EqInteger = 434,
  EqReal = 435,
  EqComplex = 436,
  EqString = 437,
  EqMatrixReal = 438,          // array == REAL in a constraint: no action, both stay
  PowInteger = 439,            // INTEGER ** INTEGER (kept REAL when IntegerToReal <0> follows)
  PowReal = 440,               // REAL ** REAL; NA when the base is NA
  PowComplex = 441,            // COMPLEX ** COMPLEX
  PowMatrixInteger = 442,      // REAL array ** INTEGER
  GeInteger = 443,
  GeReal = 444,
  GeString = 445,
  GeMatrixReal = 446,          // array >= REAL in a constraint: no action, both stay
  GtInteger = 447,
  GtReal = 448,
  GtString = 449,
  NeInteger = 450,
  NeReal = 451,
  NeComplex = 452,
  NeString = 453,
  LeInteger = 454,
  LeReal = 455,
  LeString = 456,
  LeMatrixReal = 457,          // array <= REAL in a constraint: no action, both stay
  LtInteger = 458,
  LtReal = 459,
  LtString = 460,
  // Logic: INTEGER 1 or 0; REAL 1.0, 0.0 or NA.
  AndInteger = 461,
  AndReal = 462,
  NotInteger = 463,
  NotReal = 464,
  OrInteger = 465,
  OrReal = 466,
  XorInteger = 467,
  XorReal = 468,
  // Elementwise array operators.
  ElementMul = 469,            // REAL array .* REAL array
  ElementDiv = 470,            // REAL array ./ REAL array
  ElementPow = 471,            // REAL array .^ REAL
  // Dates under the current calendar.
  DateYmdToEntry = 472,        // year::month::day to an entry
  DateToEntry = 473,           // year:period to an entry (as %CAL)
  PanelDateToEntry = 474,      // individual//period to an entry

  // Conversions <n: the cell, 0 the top>.
  IntegerToReal = 475,
  IntegerToComplex = 476,      // imaginary part 0
  IntegerToSeries = 477,       // series number to SERIES
  IntegerToCSeries = 478,      // number to a complex series
  IntegerToEquation = 479,     // number to EQUATION
  LabelToString = 480,         // LABEL without trailing blanks
  StringToLabel = 481,         // first 16 characters
  RetypeAsInteger = 482,       // <one word, skipped>: the top becomes INTEGER, value untouched
  SeriesToInteger = 483,       // SERIES to its number
  RealToComplex = 484,         // imaginary part 0
  SeriesToVector = 485,        // a VECTOR viewing the series over its defined range
  RealToMatrix = 486,          // a 1 x 1 RECTANGULAR holding the value
  ToSymmetric = 487,           // array form changed to SYMMETRIC
  ToRectangular = 488,         // array form changed to RECTANGULAR
  ToVector = 489,              // array form changed to VECTOR
  RealArrayToComplex = 490,    // a new RECTANGULAR[COMPLEX], imaginary parts 0
  IntegerArrayToReal = 491,    // a new RECTANGULAR of REAL
  EquationToModel = 492,       // a new one-equation MODEL

  // Fetches: a reference on top replaced by the value it points at (null: type 0).
  FetchInteger = 493,
  FetchReal = 494,             // null gives NA
  FetchComplex = 495,
  FetchLabel = 496,
  FetchString = 497,           // a temporary copy of the STRING variable's text

  // Element references: the array (or series) and its subscripts replaced by a
  // reference to the element; address 0, type 0 when there is no such element.
  VectorElement = 498,         // VECTOR, i
  RectElement = 499,           // RECTANGULAR, i, j
  SymmetricElement = 500,      // SYMMETRIC, i, j
  SeriesElement = 501,         // SERIES, t; an undefined series ends the run with type 0
  FormulaAtEntry = 502,        // FRML, t: the formula's value at entry t (nested run)

  // S = S + value for a STRING variable S, compiled in place of the fetch,
  // the join and the assignment: the reference and the value (STRING, or
  // INTEGER written with "%ld") replaced by the variable, grown in place.
  AppendToString = 503,
  AppendIntegerToString = 504,

  LastOpcode = 504,            // words above this are skipped without effect
};
}  // namespace op

// The built-in function codes: row k of the function table has code 25 + k, and
// the function table is written with these names (a static check keeps them
// together). Named after the function, without its '%'; the four elementwise
// twins of plain functions keep it as PCT_, and '%' itself is PCT. Arguments
// are pushed left to right; the value replaces the first (or is pushed).
namespace fn {
enum Code : int32_t {
  FLOAT = 25,  // FLOAT(i): i as REAL
  FIX = 26,  // FIX(x): x truncated toward zero as INTEGER; NA gives 0
  SIN = 27,  // SIN(x): sine of the radian argument
  COS = 28,  // COS(x): cosine
  TAN = 29,  // TAN(x): tangent
  LOG = 30,  // LOG(x): natural logarithm; NA when x <= 0
  EXP = 31,  // EXP(x): exponential
  ABS = 32,  // ABS(x): absolute value
  SQRT = 33,  // SQRT(x): square root; NA when x < 0
  SIGN = 34,  // %SIGN(x): 1.0, -1.0 or 0.0
  TSIGN = 35,  // %TSIGN(a, b): abs(a) with the sign of b; 0.0 when b is 0.0
  COT = 36,  // %COT(x): 1/tan x
  SEC = 37,  // %SEC(x): 1/cos x
  CSC = 38,  // %CSC(x): 1/sin x
  ACOS = 39,  // %ACOS(x): arc cosine; NA when abs(x) > 1
  ASIN = 40,  // %ASIN(x): arc sine; NA when abs(x) > 1
  ATAN = 41,  // %ATAN(x): arc tangent
  COSH = 42,  // %COSH(x): hyperbolic cosine
  SINH = 43,  // %SINH(x): hyperbolic sine
  TANH = 44,  // %TANH(x): hyperbolic tangent
  CLOCK = 45,  // %CLOCK(i, n): i wrapped into 1..n; 0 when n is 0
  MOD = 46,  // %MOD(i, n): remainder with the sign of i; 0 when n is 0
  IDIV = 47,  // %IDIV(i, n): truncating quotient; n = 0 gives warning 1511 and 0
  CPUTIME = 48,  // %CPUTIME: seconds since 1970 (INTEGER)
  MOLVVERSION = 49,  // %MOLVVERSION: the version number (REAL)
  CAL = 50,  // %CAL(year, period): entry of the date (as the : operator)
  YEAR = 51,  // %YEAR(t): year of entry t's date
  MONTH = 52,  // %MONTH(t): month of entry t's date
  DAY = 53,  // %DAY(t): day of entry t's date
  TODAY = 54,  // %TODAY: entry of today's date
  WEEKDAY = 55,  // %WEEKDAY(t): day of week of entry t, 1 Monday to 7 Sunday
  INDIV = 56,  // %INDIV(t): entry t's panel individual, or position within its day
  PERIOD = 57,  // %PERIOD(t): entry t's period within its year or individual
  JULIAN = 58,  // %JULIAN(t): day number of the last day of entry t's period
  DATELABEL = 59,  // %DATELABEL(t): LABEL of entry t in dated form
  CALENDAR = 60,  // %CALENDAR: VECTOR[INTEGER] of 9 holding the current calendar
  PANELOBS = 61,  // %PANELOBS: entries per individual of a panel calendar, else 0
  DATEANDTIME = 62,  // %DATEANDTIME: STRING "mm/dd/yyyy hh:mm" of now
  TRADEDAY = 63,  // %TRADEDAY(t, weekday): count of that weekday in entry t's period
  DAYCOUNT = 64,  // %DAYCOUNT(t): days in entry t's period
  EASTER = 65,  // %EASTER(year): date of Easter (years below 100 are 1900 + year)
  FLOATINGDATE = 66,  // %FLOATINGDATE(y, m, weekday, k): day of the month of the k-th such weekday
  CLOSESTDATE = 67,  // %CLOSESTDATE(y, m, d, weekday): day of the month of that weekday nearest to y:m:d
  CLOSESTWEEKDAY = 68,  // %CLOSESTWEEKDAY(y, m, d): the nearest Monday-to-Friday day of the month
  DOW = 69,  // %DOW(y, m, d): day of week, 1 Monday to 7 Sunday
  ALLOCEND = 70,  // %ALLOCEND: end entry set by ALL; -32766 while none
  GRPARM = 71,  // %GRPARM: VECTOR[INTEGER] of 13 graph settings
  IMAX = 72,  // %IMAX(i, j): the larger
  IMIN = 73,  // %IMIN(i, j): the smaller
  IABS = 74,  // %IABS(i): absolute value
  MAX = 75,  // %MAX(a, b): the larger
  MIN = 76,  // %MIN(a, b): the smaller
  ROUND = 77,  // %ROUND(x, n): x rounded to n decimals, halves away from zero
  FRAC = 78,  // %FRAC(x): x - floor(x)
  NOPREC = 79,  // %NOPREC(x): 1.0 when abs(x) <= 1e-12, else 0.0
  VALID = 80,  // %VALID(A): 1.0 when no element of A is missing, else 0.0
  IF = 81,  // %IF(cond, inline then, inline else): the branch taken by cond (missing: else)
  DO = 82,  // %DO(set i, start, end, inline body): runs body for i = start..end
  PCT = 83,  // %(a, ..., z) <count - 1>: the value of the last argument
  OVCHECK = 84,  // %OVCHECK(x): NA when abs(x) > 1e50, else x
  ANNUITY = 85,  // %ANNUITY(a, r, n): present value of an annuity
  PAYMENT = 86,  // %PAYMENT(a, r, n): payment of a loan
  BOXCOX = 87,  // %BOXCOX(x, l): (x^l - 1)/l, or log(x) when l is 0
  DENSITY = 88,  // %DENSITY(x): standard normal density
  LOGDENSITY = 89,  // %LOGDENSITY: utility function handler
  LOGGEDDENSITY = 90,  // %LOGGEDDENSITY: utility function handler
  LOGDENSITYCV = 91,  // %LOGDENSITYCV: utility function handler
  LOGCONCDENSITY = 92,  // %LOGCONCDENSITY: utility function handler
  CDF = 93,  // %CDF(x): standard normal distribution function
  LOGCDF = 94,  // %LOGCDF(v, x): log of the normal distribution function at x / sqrt(v)
  ZTEST = 95,  // %ZTEST(x): two-tailed normal significance
  FTEST = 96,  // %FTEST(x, d1, d2): FTestSignificance(x, d1, d2)
  TDENSITY = 97,  // %TDENSITY(x, df): StudentTDensity(x, df)
  LOGTDENSITY = 98,  // %LOGTDENSITY: utility function handler
  TTEST = 99,  // %TTEST(t, df): TTestSignificance(t, df)
  INVTTEST = 100,  // %INVTTEST(p, df): InverseStudentT(p, df)
  INVTCDF = 101,  // %INVTCDF(p, df): InverseTCdf(p, df)
  TDENSITYNC = 102,  // %TDENSITYNC(x, df, d): NoncentralTDensity(x, df, d)
  TCDFNC = 103,  // %TCDFNC(x, df, d): NoncentralTCdf(x, df, d)
  CHISQR = 104,  // %CHISQR(x, df): ChiSquaredSignificance(x, df)
  CHISQRNC = 105,  // %CHISQRNC(x, df INTEGER, d): NoncentralChiSquared(x, df, d)
  CHISQRDENSITY = 106,  // %CHISQRDENSITY(x, df): ChiSquaredDensity(x, df)
  CHISQRNCDENSITY = 107,  // %CHISQRNCDENSITY(x, df INTEGER, d): NoncentralChiSquaredDensity(x, df, d)
  INVCHISQR = 108,  // %INVCHISQR(p, df): InverseChiSquared(p, df)
  INVCHISQRNC = 109,  // %INVCHISQRNC(p, df INTEGER, d): InverseNoncentralChiSquared(p, df, d)
  POISSON = 110,  // %POISSON(mean, k INTEGER): PoissonCdf(mean, k)
  GEDCDF = 111,  // %GEDCDF(x, c): GedCdf(x, c)
  INVNORMAL = 112,  // %INVNORMAL(p): inverse standard normal distribution function
  INVFTEST = 113,  // %INVFTEST(p, d1, d2): InverseFTest(p, d1, d2)
  INVGED = 114,  // %INVGED(p, c): InverseGed(p, c)
  MILLS = 115,  // %MILLS(x): inverse Mills ratio
  DMILLS = 116,  // %DMILLS(x): derivative of the inverse Mills ratio
  GAMMA = 117,  // %GAMMA(x): gamma function
  LNGAMMA = 118,  // %LNGAMMA(x): log gamma function
  DIGAMMA = 119,  // %DIGAMMA(x): digamma function
  TRIGAMMA = 120,  // %TRIGAMMA(x): trigamma function
  LNBETA = 121,  // %LNBETA(a, b): LogBeta(a, b)
  BETAINC = 122,  // %BETAINC(x, a, b): IncompleteBeta(a, b, x): the first argument is passed last
  LOGBETADENSITY = 123,  // %LOGBETADENSITY(x, a, b): LogBetaDensity(x, a, b)
  GAMMAINC = 124,  // %GAMMAINC(first, second): IncompleteGammaP with the second argument passed first
  BESSELJ = 125,  // %BESSELJ(n INTEGER, x): BesselI(n, x)
  NEGBIN = 126,  // %NEGBIN(k, r, p): NegBinomialProbability(k, r, p)
  LOGNEGBIN = 127,  // %LOGNEGBIN(k, r, p): NegBinomialLogDensity(k, r, p)
  LNLOGISTIC = 128,  // %LNLOGISTIC(x): log of the logistic distribution function
  LOGISTIC = 129,  // %LOGISTIC(x, c): LogisticCdf(x, c)
  GPCDF = 130,  // %GPCDF(x, shape, location, scale): generalized Pareto distribution function
  LOGGPDENSITY = 131,  // %LOGGPDENSITY(x, shape, location, scale): generalized Pareto log density
  INVGP = 132,  // %INVGP(p, shape, location, scale): inverse generalized Pareto distribution
  GEVCDF = 133,  // %GEVCDF(x, shape, location, scale): generalized extreme value distribution function
  LOGGEVDENSITY = 134,  // %LOGGEVDENSITY(x, shape, location, scale): generalized extreme value log density
  INVGEV = 135,  // %INVGEV(p, shape, location, scale): inverse generalized extreme value distribution
  QFORMPDF = 136,  // %QFORMPDF(A, x): P(z'Az <= x), z standard normal
  QFORMDPDF = 137,  // %QFORMDPDF(d, x): P(sum d_i z_i^2 <= x)
  NYBLOMTEST = 138,  // %NYBLOMTEST(x, k INTEGER): NyblomTailProbability(x, k)
  CMPLX = 139,  // %CMPLX(re, im): the COMPLEX re + i im
  REAL = 140,  // %REAL(z): real part
  IMAG = 141,  // %IMAG(z): imaginary part
  CEXP = 142,  // %CEXP(z): complex exponential
  CLOG = 143,  // %CLOG(z): complex logarithm
  CABS = 144,  // %CABS(z): modulus
  CSQRT = 145,  // %CSQRT(z): complex square root
  CONJG = 146,  // %CONJG(z): conjugate
  ARG = 147,  // %ARG(z): argument
  UNIT = 148,  // %UNIT(x): cos x + i sin x
  UNIT2 = 149,  // %UNIT2(j, n): cos a + i sin a, a = 2 pi (j-1)/n
  ZLAG = 150,  // %ZLAG(j, lag): cos a - i sin a, a = lag 2 pi (j-1)/%FREQEND
  FREQSIZE = 151,  // %FREQSIZE(n): transform length for n entries
  FREQEND = 152,  // %FREQEND: the frequency-domain length set by FRE
  INV = 153,  // INV(A): inverse
  TR = 154,  // TR(A): transpose
  CONST = 155,  // %CONST: matrix function handler
  FACTORIAL = 156,  // %FACTORIAL(x): x!
  BINOMIAL = 157,  // %BINOMIAL(n, k): binomial coefficient
  MSCALAR = 158,  // %MSCALAR: matrix function handler
  IDENTITY = 159,  // %IDENTITY: matrix function handler
  DECOMP = 160,  // %DECOMP: matrix function handler
  PSDFACTOR = 161,  // %PSDFACTOR: matrix function handler
  PSDDIAG = 162,  // %PSDDIAG: matrix function handler
  PSDINIT = 163,  // %PSDINIT: matrix function handler
  BQFACTOR = 164,  // %BQFACTOR: matrix function handler
  QRDECOMP = 165,  // %QRDECOMP(RECTANGULAR): matrix function handler
  EIGDECOMP = 166,  // %EIGDECOMP: matrix function handler
  SVDECOMP = 167,  // %SVDECOMP: matrix function handler
  SOLVE = 168,  // %SOLVE: matrix function handler
  DIAG = 169,  // %DIAG: matrix function handler
  CVTOCORR = 170,  // %CVTOCORR: matrix function handler
  CORRTOCV = 171,  // %CORRTOCV: matrix function handler
  STEREO = 172,  // %STEREO: matrix function handler
  KRONEKER = 173,  // %KRONEKER: matrix function handler
  KRONID = 174,  // %KRONID: matrix function handler
  KRONMULT = 175,  // %KRONMULT: matrix function handler
  MQFORM = 176,  // %MQFORM: matrix function handler
  MQFORMDIAG = 177,  // %MQFORMDIAG: matrix function handler
  INNERXX = 178,  // %INNERXX(A): A'A
  OUTERXX = 179,  // %OUTERXX(A): AA'
  NORMSQR = 180,  // %NORMSQR(A): sum of squares of the elements
  COMPRESS = 181,  // %COMPRESS: matrix function handler
  SWEEP = 182,  // %SWEEP: matrix function handler
  SWEEPTOP = 183,  // %SWEEPTOP: matrix function handler
  SWEEPLIST = 184,  // %SWEEPLIST: matrix function handler
  GSORTHO = 185,  // %GSORTHO: matrix function handler
  ZEROS = 186,  // %ZEROS: matrix function handler
  FILL = 187,  // %FILL: matrix function handler
  UNITV = 188,  // %UNITV: matrix function handler
  NULLSPACE = 189,  // %NULLSPACE: matrix function handler
  PERP = 190,  // %PERP: matrix function handler
  GINV = 191,  // %GINV: matrix function handler
  MATPEEK = 192,  // %MATPEEK: matrix function handler
  MATPOKE = 193,  // %MATPOKE: matrix function handler
  PARMSPEEK = 194,  // %PARMSPEEK(p): VECTOR of the PARMSET's current values
  PARMSPOKE = 195,  // %PARMSPOKE(p, v): stores v into the PARMSET
  PCT_LOG = 196,  // %LOG(A): elementwise LOG
  PCT_EXP = 197,  // %EXP(A): elementwise EXP
  PCT_ABS = 198,  // %ABS(A): elementwise ABS
  PCT_SQRT = 199,  // %SQRT(A): elementwise SQRT
  XDIAG = 200,  // %XDIAG: matrix function handler
  XROW = 201,  // %XROW: matrix function handler
  XCOL = 202,  // %XCOL: matrix function handler
  XSUBMAT = 203,  // %XSUBMAT: matrix function handler
  XSUBVEC = 204,  // %XSUBVEC: matrix function handler
  PSUBMAT = 205,  // %PSUBMAT: matrix function handler
  PSUBVEC = 206,  // %PSUBVEC: matrix function handler
  XT = 207,  // %XT(array of SERIES, INTEGER): matrix function handler
  PT = 208,  // %PT: matrix function handler
  BLOCKGLUE = 209,  // %BLOCKGLUE: matrix function handler
  BLOCKDIAG = 210,  // %BLOCKDIAG: matrix function handler
  BLOCKSPLIT = 211,  // %BLOCKSPLIT: matrix function handler
  VEC = 212,  // %VEC: matrix function handler
  VECTOSYMM = 213,  // %VECTOSYMM: matrix function handler
  VECTORECT = 214,  // %VECTORECT: matrix function handler
  SYMMROW = 215,  // %SYMMROW(k): row of position k in a packed lower triangle
  SYMMCOL = 216,  // %SYMMCOL(k): column of position k in a packed lower triangle
  SYMMPOS = 217,  // %SYMMPOS(i, j): position of (i, j) in a packed lower triangle
  PATCHMAT = 218,  // %PATCHMAT: matrix function handler
  PATCHZERO = 219,  // %PATCHZERO: matrix function handler
  LTOUTERXX = 220,  // %LTOUTERXX: matrix function handler
  LTINV = 221,  // %LTINV: matrix function handler
  QFORM = 222,  // %QFORM(A, x): x'Ax
  QFORMD = 223,  // %QFORMD(d, x): sum of d_i x_i^2
  QFORMINV = 224,  // %QFORMINV(A, x): x'A^-1 x; sets %NDFTEST
  DOT = 225,  // %DOT(A, B): sum of products of matching elements
  COV = 226,  // %COV: matrix function handler
  CORR = 227,  // %CORR: matrix function handler
  AVG = 228,  // %AVG: matrix function handler
  SUM = 229,  // %SUM: matrix function handler
  TRACE = 230,  // %TRACE: matrix function handler
  DET = 231,  // %DET: matrix function handler
  LOGDETXX = 232,  // %LOGDETXX: matrix function handler
  MAXVALUE = 233,  // %MAXVALUE: matrix function handler
  MAXINDEX = 234,  // %MAXINDEX: matrix function handler
  MINVALUE = 235,  // %MINVALUE: matrix function handler
  MININDEX = 236,  // %MININDEX: matrix function handler
  FRACTILES = 237,  // %FRACTILES: utility function handler
  WFRACTILES = 238,  // %WFRACTILES: utility function handler
  SORT = 239,  // %SORT: utility function handler
  RANKS = 240,  // %RANKS: utility function handler
  INDEX = 241,  // %INDEX: utility function handler
  SORTC = 242,  // %SORTC: utility function handler
  SORTCL = 243,  // %SORTCL: utility function handler
  BIN = 244,  // %BIN: utility function handler
  TESTDIFF = 245,  // %TESTDIFF(A, B): largest relative difference
  SCALAR = 246,  // %SCALAR(A): the first stored element
  ROWS = 247,  // %ROWS(A): rows
  COLS = 248,  // %COLS(A): columns
  CXINV = 249,  // %CXINV(A): inverse of a complex matrix
  CXADJ = 250,  // %CXADJ(A): conjugate transpose
  CXEIGDECOMP = 251,  // %CXEIGDECOMP(A): no action (the argument stays as the value)
  CXSVD = 252,  // %CXSVD: matrix function handler
  CONCAT = 253,  // %CONCAT(a, b): LABEL b after the last non-blank of a
  STRING = 254,  // %STRING(i): LABEL of i
  LEFT = 255,  // %LEFT(s, n): first n characters
  RIGHT = 256,  // %RIGHT(s, n): last n characters
  MID = 257,  // %MID(s, start, n): n characters from start
  STRLEN = 258,  // %STRLEN(s): length
  STRREP = 259,  // %STRREP(s, n): s repeated n times
  STRUPPER = 260,  // %STRUPPER(s): upper case
  STRLOWER = 261,  // %STRLOWER(s): lower case
  STRCMP = 262,  // %STRCMP(a, b): -1, 0 or 1
  STRCMPNC = 263,  // %STRCMPNC(a, b): -1, 0 or 1, case ignored
  VALUE = 264,  // %VALUE(s): REAL read from the text
  BESTREP = 265,  // %BESTREP(A, width): LABEL picture fitting all A's values
  MINIMALREP = 266,  // %MINIMALREP(A, width): LABEL picture fitting all A's values
  STRVAL = 267,  // %STRVAL(x, picture): x formatted by the picture
  LABEL = 268,  // %LABEL(x): LABEL of the object's name
  DEFINED = 269,  // %DEFINED(x): 1 when x has a value, else 0 (x may be undefined)
  EQNDEPVAR = 270,  // %EQNDEPVAR: equation, model and lag-list handler
  EQNTABLE = 271,  // %EQNTABLE: equation, model and lag-list handler
  EQNCOEFFS = 272,  // %EQNCOEFFS: equation, model and lag-list handler
  EQNSIZE = 273,  // %EQNSIZE: equation, model and lag-list handler
  EQNVARIANCE = 274,  // %EQNVARIANCE: equation, model and lag-list handler
  EQNREGLABELS = 275,  // %EQNREGLABELS(EQUATION): equation, model and lag-list handler
  EQNXVECTOR = 276,  // %EQNXVECTOR: equation, model and lag-list handler
  EQNPRJ = 277,  // %EQNPRJ: equation, model and lag-list handler
  EQNLAGPOLY = 278,  // %EQNLAGPOLY: equation, model and lag-list handler
  EQNHANDLE = 279,  // %EQNHANDLE: equation, model and lag-list handler
  EQNLAG = 280,  // %EQNLAG: equation, model and lag-list handler
  EQNSERIESLAG = 281,  // %EQNSERIESLAG: equation, model and lag-list handler
  EQNSETCOEFFS = 282,  // %EQNSETCOEFFS: equation, model and lag-list handler
  EQNSETVARIANCE = 283,  // %EQNSETVARIANCE: equation, model and lag-list handler
  EQNSETRESIDS = 284,  // %EQNSETRESIDS: equation, model and lag-list handler
  EQNSETIDENTITY = 285,  // %EQNSETIDENTITY: equation, model and lag-list handler
  EQNGETIDENTITY = 286,  // %EQNGETIDENTITY: equation, model and lag-list handler
  INSTXVECTOR = 287,  // %INSTXVECTOR: equation, model and lag-list handler
  INSTTABLE = 288,  // %INSTTABLE: equation, model and lag-list handler
  INSTLIST = 289,  // %INSTLIST: equation, model and lag-list handler
  TABLEMERGE = 290,  // %TABLEMERGE: equation, model and lag-list handler
  TABLEFIND = 291,  // %TABLEFIND: equation, model and lag-list handler
  TABLEFINDALL = 292,  // %TABLEFINDALL: equation, model and lag-list handler
  TABLEFINDMISS = 293,  // %TABLEFINDMISS: equation, model and lag-list handler
  TABLEFINDLAGS = 294,  // %TABLEFINDLAGS: equation, model and lag-list handler
  TABLEFROMRL = 295,  // %TABLEFROMRL: equation, model and lag-list handler
  TABLEEXTRACT = 296,  // %TABLEEXTRACT: equation, model and lag-list handler
  SEQ = 297,  // %SEQ(a, b): VECTOR[INTEGER] a, a+1 ... b
  SEQA = 298,  // %SEQA: utility function handler
  POLYADD = 299,  // %POLYADD: equation, model and lag-list handler
  POLYSUB = 300,  // %POLYSUB: equation, model and lag-list handler
  POLYMULT = 301,  // %POLYMULT: equation, model and lag-list handler
  POLYDIV = 302,  // %POLYDIV: equation, model and lag-list handler
  POLYVALUE = 303,  // %POLYVALUE: equation, model and lag-list handler
  POLYCXROOTS = 304,  // %POLYCXROOTS: equation, model and lag-list handler
  POLYROOTS = 305,  // %POLYROOTS: equation, model and lag-list handler
  RLEMPTY = 306,  // %RLEMPTY: equation, model and lag-list handler
  RLCONCAT = 307,  // %RLCONCAT: equation, model and lag-list handler
  RLADDONE = 308,  // %RLADDONE: equation, model and lag-list handler
  RLADDLAG = 309,  // %RLADDLAG: equation, model and lag-list handler
  RLADDLAGLIST = 310,  // %RLADDLAGLIST: equation, model and lag-list handler
  RLFROMTABLE = 311,  // %RLFROMTABLE: equation, model and lag-list handler
  RLCOUNT = 312,  // %RLCOUNT: equation, model and lag-list handler
  RLVERIFY = 313,  // %RLVERIFY: equation, model and lag-list handler
  REGLIST = 314,  // %REGLIST: equation, model and lag-list handler
  REGSAVE = 315,  // %REGSAVE: VECTOR copy of the last-regression store
  REGLOAD = 316,  // %REGLOAD(v): replaces the last-regression store
  S = 317,  // %S(label): the SERIES of that name (made when new)
  L = 318,  // %L(n): LABEL name of series number n
  SERIESENTRY = 319,  // %SERIESENTRY(n, t): entry t of series number n
  SELSERIES = 320,  // %SELSERIES: VECTOR[INTEGER] of the selected series numbers
  MODELSIZE = 321,  // %MODELSIZE: equation, model and lag-list handler
  MODELDEPVARS = 322,  // %MODELDEPVARS: equation, model and lag-list handler
  MODELGETCOEFFS = 323,  // %MODELGETCOEFFS: equation, model and lag-list handler
  MODELGETVCV = 324,  // %MODELGETVCV: equation, model and lag-list handler
  MODELSETCOEFFS = 325,  // %MODELSETCOEFFS(MODEL, RECTANGULAR): equation, model and lag-list handler
  MODELSETVCV = 326,  // %MODELSETVCV: equation, model and lag-list handler
  MODELSUBSTECT = 327,  // %MODELSUBSTECT: equation, model and lag-list handler
  MODELEQN = 328,  // %MODELEQN: equation, model and lag-list handler
  MODELLAGSUMS = 329,  // %MODELLAGSUMS: equation, model and lag-list handler
  MODELCOMPANION = 330,  // %MODELCOMPANION: equation, model and lag-list handler
  MODELPOKE = 331,  // %MODELPOKE: equation, model and lag-list handler
  MODELFIND = 332,  // %MODELFIND: equation, model and lag-list handler
  MODELLABEL = 333,  // %MODELLABEL: equation, model and lag-list handler
  REGSTART = 334,  // %REGSTART: first entry of the last regression
  REGEND = 335,  // %REGEND: last entry of the last regression
  UNITFN = 336,  // %UNITFN: equation, model and lag-list handler
  UNITFNPATH = 337,  // %UNITFNPATH: equation, model and lag-list handler
  UNITFNROOT = 338,  // %UNITFNROOT: equation, model and lag-list handler
  UNITFNEXT = 339,  // %UNITFNEXT: equation, model and lag-list handler
  ITRAPEZOID = 340,  // %ITRAPEZOID: utility function handler
  ISIMPSON = 341,  // %ISIMPSON: utility function handler
  RAN = 342,  // %RAN: utility function handler
  UNIFORM = 343,  // %UNIFORM: utility function handler
  RANGAMMA = 344,  // %RANGAMMA: utility function handler
  RANCHISQR = 345,  // %RANCHISQR: utility function handler
  RANBETA = 346,  // %RANBETA: utility function handler
  RANT = 347,  // %RANT: utility function handler
  RANMVNORMAL = 348,  // %RANMVNORMAL: utility function handler
  RANLOGKERNEL = 349,  // %RANLOGKERNEL: log kernel of the last multivariate draw
  RANWISHART = 350,  // %RANWISHART: utility function handler
  RANWISHARTF = 351,  // %RANWISHARTF: utility function handler
  RANWISHARTI = 352,  // %RANWISHARTI: utility function handler
  RANMAT = 353,  // %RANMAT: utility function handler
  RANSPHERE = 354,  // %RANSPHERE: utility function handler
  RANPERMUTE = 355,  // %RANPERMUTE(n): random permutation of 1..n
  RANCOMBO = 356,  // %RANCOMBO(n, k): k draws without replacement from 1..n
  RANINTEGER = 357,  // %RANINTEGER(lo, hi): random integer in [lo, hi]
  RANBRANCH = 358,  // %RANBRANCH(p): random index with weights p
  RANGRID = 359,  // %RANGRID: utility function handler
  RANMVPOST = 360,  // %RANMVPOST: utility function handler
  RANMVPOSTCMOM = 361,  // %RANMVPOSTCMOM: utility function handler
  RANMVKRON = 362,  // %RANMVKRON: utility function handler
  RANMVKRONCMOM = 363,  // %RANMVKRONCMOM: utility function handler
  RSSCMOM = 364,  // %RSSCMOM: utility function handler
  SIGMACMOM = 365,  // %SIGMACMOM: utility function handler
};
}  // namespace fn
