// The 341 built-in functions in code order (code = 25 + row) with their signatures,
// written result(arguments left to right); "?" marks a signature its handler has not fixed yet.
#include "core/lang/functable.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/lang/exprtypes.h"
#include "core/workspace/reserved.h"
#include "core/workspace/symbols.h"

namespace {
struct FunctionSpec {
  const char* name;
  const char* signature;
};
// clang-format off
const FunctionSpec kFunctionSpecs[kFunctionCount] = {
    {"FLOAT", "R(I)"}, {"FIX", "I(R)"}, {"SIN", "R(R)"}, {"COS", "R(R)"}, {"TAN", "R(R)"}, {"LOG", "R(R)"},
    {"EXP", "R(R)"}, {"ABS", "R(R)"}, {"SQRT", "R(R)"}, {"%SIGN", "R(R)"}, {"%TSIGN", "R(R,R)"},
    {"%COT", "R(R)"}, {"%SEC", "R(R)"}, {"%CSC", "R(R)"}, {"%ACOS", "R(R)"}, {"%ASIN", "R(R)"},
    {"%ATAN", "R(R)"}, {"%COSH", "R(R)"}, {"%SINH", "R(R)"}, {"%TANH", "R(R)"}, {"%CLOCK", "I(I,I)"},
    {"%MOD", "I(I,I)"}, {"%IDIV", "I(I,I)"}, {"%CPUTIME", "I()"}, {"%MOLVVERSION", "R()"}, {"%CAL", "I(I,I)"},
    {"%YEAR", "I(I)"}, {"%MONTH", "I(I)"}, {"%DAY", "I(I)"}, {"%TODAY", "I()"}, {"%WEEKDAY", "I(I)"},
    {"%INDIV", "I(I)"}, {"%PERIOD", "I(I)"}, {"%JULIAN", "I(I)"}, {"%DATELABEL", "L(I)"},
    {"%CALENDAR", "v()"}, {"%PANELOBS", "I()"}, {"%DATEANDTIME", "S()"}, {"%TRADEDAY", "I(I,I)"},
    {"%DAYCOUNT", "I(I)"}, {"%EASTER", "I(I)"}, {"%FLOATINGDATE", "I(I,I,I,I)"},
    {"%CLOSESTDATE", "I(I,I,I,I)"}, {"%CLOSESTWEEKDAY", "I(I,I,I)"}, {"%DOW", "I(I,I,I)"},
    {"%ALLOCEND", "I()"}, {"%GRPARM", "v()"}, {"%IMAX", "I(I,I)"}, {"%IMIN", "I(I,I)"}, {"%IABS", "I(I)"},
    {"%MAX", "R(R,R)"}, {"%MIN", "R(R,R)"}, {"%ROUND", "R(R,I)"}, {"%FRAC", "R(R)"}, {"%NOPREC", "R(R)"},
    {"%VALID", "R(K)"}, {"%IF", "R(R,@R,@R)"}, {"%DO", "A(&I,I,I,@A)"}, {"%", "A(*A)"}, {"%OVCHECK", "R(R)"},
    {"%ANNUITY", "R(R,R,R)"}, {"%PAYMENT", "R(R,R,R)"}, {"%BOXCOX", "R(R,R)"}, {"%DENSITY", "R(R)"},
    {"%LOGDENSITY", "?"}, {"%LOGGEDDENSITY", "?"}, {"%LOGDENSITYCV", "?"}, {"%LOGCONCDENSITY", "?"},
    {"%CDF", "R(R)"}, {"%LOGCDF", "R(R,R)"}, {"%ZTEST", "R(R)"}, {"%FTEST", "R(R,R,R)"},
    {"%TDENSITY", "R(R,R)"}, {"%LOGTDENSITY", "?"}, {"%TTEST", "R(R,R)"}, {"%INVTTEST", "R(R,R)"},
    {"%INVTCDF", "R(R,R)"}, {"%TDENSITYNC", "R(R,R,R)"}, {"%TCDFNC", "R(R,R,R)"}, {"%CHISQR", "R(R,R)"},
    {"%CHISQRNC", "R(R,I,R)"}, {"%CHISQRDENSITY", "R(R,R)"}, {"%CHISQRNCDENSITY", "R(R,I,R)"},
    {"%INVCHISQR", "R(R,R)"}, {"%INVCHISQRNC", "R(R,I,R)"}, {"%POISSON", "R(R,I)"}, {"%GEDCDF", "R(R,R)"},
    {"%INVNORMAL", "R(R)"}, {"%INVFTEST", "R(R,R,R)"}, {"%INVGED", "R(R,R)"}, {"%MILLS", "R(R)"},
    {"%DMILLS", "R(R)"}, {"%GAMMA", "R(R)"}, {"%LNGAMMA", "R(R)"}, {"%DIGAMMA", "R(R)"},
    {"%TRIGAMMA", "R(R)"}, {"%LNBETA", "R(R,R)"}, {"%BETAINC", "R(R,R,R)"}, {"%LOGBETADENSITY", "R(R,R,R)"},
    {"%GAMMAINC", "R(R,R)"}, {"%BESSELJ", "R(I,R)"}, {"%NEGBIN", "R(R,R,R)"}, {"%LOGNEGBIN", "R(R,R,R)"},
    {"%LNLOGISTIC", "R(R)"}, {"%LOGISTIC", "R(R,R)"}, {"%GPCDF", "R(R,R,R,R)"},
    {"%LOGGPDENSITY", "R(R,R,R,R)"}, {"%INVGP", "R(R,R,R,R)"}, {"%GEVCDF", "R(R,R,R,R)"},
    {"%LOGGEVDENSITY", "R(R,R,R,R)"}, {"%INVGEV", "R(R,R,R,R)"}, {"%QFORMPDF", "R(Y,R)"},
    {"%QFORMDPDF", "R(V,R)"}, {"%NYBLOMTEST", "R(R,I)"}, {"%CMPLX", "C(R,R)"}, {"%REAL", "R(C)"},
    {"%IMAG", "R(C)"}, {"%CEXP", "C(C)"}, {"%CLOG", "C(C)"}, {"%CABS", "R(C)"}, {"%CSQRT", "C(C)"},
    {"%CONJG", "C(C)"}, {"%ARG", "R(C)"}, {"%UNIT", "C(R)"}, {"%UNIT2", "C(I,I)"}, {"%ZLAG", "C(I,R)"},
    {"%FREQSIZE", "I(I)"}, {"%FREQEND", "I()"}, {"INV", "K(K)"}, {"TR", "K(K)"}, {"%CONST", "?"},
    {"%FACTORIAL", "R(R)"}, {"%BINOMIAL", "R(R,R)"}, {"%MSCALAR", "?"}, {"%IDENTITY", "?"}, {"%DECOMP", "?"},
    {"%PSDFACTOR", "?"}, {"%PSDDIAG", "?"}, {"%PSDINIT", "?"}, {"%BQFACTOR", "?"}, {"%QRDECOMP", "x122(Q)"},
    {"%EIGDECOMP", "?"}, {"%SVDECOMP", "?"}, {"%SOLVE", "?"}, {"%DIAG", "?"}, {"%CVTOCORR", "?"},
    {"%CORRTOCV", "?"}, {"%STEREO", "?"}, {"%KRONEKER", "?"}, {"%KRONID", "?"}, {"%KRONMULT", "?"},
    {"%MQFORM", "?"}, {"%MQFORMDIAG", "?"}, {"%INNERXX", "K(K)"}, {"%OUTERXX", "K(K)"}, {"%NORMSQR", "R(K)"},
    {"%COMPRESS", "?"}, {"%SWEEP", "?"}, {"%SWEEPTOP", "?"}, {"%SWEEPLIST", "?"}, {"%GSORTHO", "?"},
    {"%ZEROS", "?"}, {"%FILL", "?"}, {"%UNITV", "?"}, {"%NULLSPACE", "?"}, {"%PERP", "?"}, {"%GINV", "?"},
    {"%MATPEEK", "?"}, {"%MATPOKE", "?"}, {"%PARMSPEEK", "V(P)"}, {"%PARMSPOKE", "V(P,V)"}, {"%LOG", "K(K)"},
    {"%EXP", "K(K)"}, {"%ABS", "K(K)"}, {"%SQRT", "K(K)"}, {"%XDIAG", "?"}, {"%XROW", "?"}, {"%XCOL", "?"},
    {"%XSUBMAT", "?"}, {"%XSUBVEC", "?"}, {"%PSUBMAT", "?"}, {"%PSUBVEC", "?"}, {"%XT", "K(x642,I)"},
    {"%PT", "?"}, {"%BLOCKGLUE", "?"}, {"%BLOCKDIAG", "?"}, {"%BLOCKSPLIT", "?"}, {"%VEC", "?"},
    {"%VECTOSYMM", "?"}, {"%VECTORECT", "?"}, {"%SYMMROW", "I(I)"}, {"%SYMMCOL", "I(I)"},
    {"%SYMMPOS", "I(I,I)"}, {"%PATCHMAT", "?"}, {"%PATCHZERO", "?"}, {"%LTOUTERXX", "?"}, {"%LTINV", "?"},
    {"%QFORM", "R(K,K)"}, {"%QFORMD", "R(K,K)"}, {"%QFORMINV", "R(K,K)"}, {"%DOT", "R(K,K)"}, {"%COV", "?"},
    {"%CORR", "?"}, {"%AVG", "?"}, {"%SUM", "?"}, {"%TRACE", "?"}, {"%DET", "?"}, {"%LOGDETXX", "?"},
    {"%MAXVALUE", "?"}, {"%MAXINDEX", "?"}, {"%MINVALUE", "?"}, {"%MININDEX", "?"}, {"%FRACTILES", "?"},
    {"%WFRACTILES", "?"}, {"%SORT", "?"}, {"%RANKS", "?"}, {"%INDEX", "?"}, {"%SORTC", "?"}, {"%SORTCL", "?"},
    {"%BIN", "?"}, {"%TESTDIFF", "R(K,K)"}, {"%SCALAR", "R(K)"}, {"%ROWS", "I(W)"}, {"%COLS", "I(W)"},
    {"%CXINV", "Z(k)"}, {"%CXADJ", "Z(k)"}, {"%CXEIGDECOMP", "x123(x33)"}, {"%CXSVD", "?"},
    {"%CONCAT", "L(L,L)"}, {"%STRING", "L(I)"}, {"%LEFT", "S(S,I)"}, {"%RIGHT", "S(S,I)"},
    {"%MID", "S(S,I,I)"}, {"%STRLEN", "I(S)"}, {"%STRREP", "S(S,I)"}, {"%STRUPPER", "S(S)"},
    {"%STRLOWER", "S(S)"}, {"%STRCMP", "I(S,S)"}, {"%STRCMPNC", "I(S,S)"}, {"%VALUE", "R(S)"},
    {"%BESTREP", "L(K,I)"}, {"%MINIMALREP", "L(K,I)"}, {"%STRVAL", "S(R,S)"}, {"%LABEL", "L(A)"},
    {"%DEFINED", "I(X)"}, {"%EQNDEPVAR", "?"}, {"%EQNTABLE", "?"}, {"%EQNCOEFFS", "?"}, {"%EQNSIZE", "?"},
    {"%EQNVARIANCE", "?"}, {"%EQNREGLABELS", "x15(E)"}, {"%EQNXVECTOR", "?"}, {"%EQNPRJ", "?"},
    {"%EQNLAGPOLY", "?"}, {"%EQNHANDLE", "?"}, {"%EQNLAG", "?"}, {"%EQNSERIESLAG", "?"},
    {"%EQNSETCOEFFS", "?"}, {"%EQNSETVARIANCE", "?"}, {"%EQNSETRESIDS", "?"}, {"%EQNSETIDENTITY", "?"},
    {"%EQNGETIDENTITY", "?"}, {"%INSTXVECTOR", "?"}, {"%INSTTABLE", "?"}, {"%INSTLIST", "?"},
    {"%TABLEMERGE", "?"}, {"%TABLEFIND", "?"}, {"%TABLEFINDALL", "?"}, {"%TABLEFINDMISS", "?"},
    {"%TABLEFINDLAGS", "?"}, {"%TABLEFROMRL", "?"}, {"%TABLEEXTRACT", "?"}, {"%SEQ", "v(I,I)"},
    {"%SEQA", "?"}, {"%POLYADD", "?"}, {"%POLYSUB", "?"}, {"%POLYMULT", "?"}, {"%POLYDIV", "?"},
    {"%POLYVALUE", "?"}, {"%POLYCXROOTS", "?"}, {"%POLYROOTS", "?"}, {"%RLEMPTY", "?"}, {"%RLCONCAT", "?"},
    {"%RLADDONE", "?"}, {"%RLADDLAG", "?"}, {"%RLADDLAGLIST", "?"}, {"%RLFROMTABLE", "?"}, {"%RLCOUNT", "?"},
    {"%RLVERIFY", "?"}, {"%REGLIST", "?"}, {"%REGSAVE", "V()"}, {"%REGLOAD", "V(V)"}, {"%S", "T(L)"},
    {"%L", "L(I)"}, {"%SERIESENTRY", "R(I,I)"}, {"%SELSERIES", "v()"}, {"%MODELSIZE", "?"},
    {"%MODELDEPVARS", "?"}, {"%MODELGETCOEFFS", "?"}, {"%MODELGETVCV", "?"}, {"%MODELSETCOEFFS", "A(M,Q)"},
    {"%MODELSETVCV", "?"}, {"%MODELSUBSTECT", "?"}, {"%MODELEQN", "?"}, {"%MODELLAGSUMS", "?"},
    {"%MODELCOMPANION", "?"}, {"%MODELPOKE", "?"}, {"%MODELFIND", "?"}, {"%MODELLABEL", "?"},
    {"%REGSTART", "I()"}, {"%REGEND", "I()"}, {"%UNITFN", "?"}, {"%UNITFNPATH", "?"}, {"%UNITFNROOT", "?"},
    {"%UNITFNEXT", "?"}, {"%ITRAPEZOID", "?"}, {"%ISIMPSON", "?"}, {"%RAN", "?"}, {"%UNIFORM", "?"},
    {"%RANGAMMA", "?"}, {"%RANCHISQR", "?"}, {"%RANBETA", "?"}, {"%RANT", "?"}, {"%RANMVNORMAL", "?"},
    {"%RANLOGKERNEL", "R()"}, {"%RANWISHART", "?"}, {"%RANWISHARTF", "?"}, {"%RANWISHARTI", "?"},
    {"%RANMAT", "?"}, {"%RANSPHERE", "?"}, {"%RANPERMUTE", "v(I)"}, {"%RANCOMBO", "v(I,I)"},
    {"%RANINTEGER", "I(I,I)"}, {"%RANBRANCH", "I(K)"}, {"%RANGRID", "?"}, {"%RANMVPOST", "?"},
    {"%RANMVPOSTCMOM", "?"}, {"%RANMVKRON", "?"}, {"%RANMVKRONCMOM", "?"}, {"%RSSCMOM", "?"},
    {"%SIGMACMOM", "?"},
};
// clang-format on

struct OperatorSpec {
  int32_t token;
  int32_t opcode;
  const char* signature;
};
// The typed operators, tried in this order by the compiler.
// clang-format off
const OperatorSpec kOperatorSpecs[kOperatorRowCount] = {
    {533, 366, "I(I,I)"}, {533, 367, "R(R,R)"}, {533, 368, "C(C,C)"}, {533, 369, "S(S,I)"}, {533, 370, "S(S,S)"},
    {533, 371, "K(K,K)"}, {533, 372, "k(k,k)"}, {533, 373, "P(P,P)"}, {533, 374, "M(M,M)"}, {533, 375, "E(E,E)"},
    {533, 376, "K(K,R)"}, {533, 377, "K(R,K)"},
    {534, 378, "I(I,I)"}, {534, 379, "R(R,R)"}, {534, 380, "C(C,C)"}, {534, 381, "K(K,K)"}, {534, 382, "k(k,k)"},
    {534, 383, "E(E,E)"}, {534, 384, "K(K,R)"}, {534, 385, "K(R,K)"},
    {531, 386, "I(I,I)"}, {531, 387, "R(R,R)"}, {531, 388, "C(R,C)"}, {531, 389, "C(C,R)"}, {531, 390, "C(C,C)"},
    {531, 391, "K(R,K)"}, {531, 392, "K(K,R)"}, {531, 393, "K(K,K)"}, {531, 394, "k(C,k)"}, {531, 395, "k(k,C)"},
    {531, 396, "k(k,k)"}, {531, 397, "E(R,E)"}, {531, 398, "E(E,R)"},
    {532, 399, "I(I,I)"}, {532, 400, "R(R,R)"}, {532, 401, "C(C,C)"}, {532, 402, "K(K,R)"}, {532, 403, "k(k,C)"},
    {558, 404, "K(K,K)"}, {558, 407, "M(E,E)"}, {558, 408, "M(M,E)"},
    {559, 405, "K(K,K)"},
    {560, 406, "K(K,K)"},
    {547, 409, "I(I)"}, {547, 410, "R(R)"}, {547, 411, "C(C)"}, {547, 412, "L(L)"}, {547, 413, "S(S)"},
    {547, 414, "W(W)"}, {547, 415, "E(E)"}, {547, 416, "M(M)"}, {547, 417, "P(P)"},
    {554, 418, "I(I)"}, {554, 419, "R(R)"}, {554, 420, "C(C)"},
    {555, 421, "I(I)"}, {555, 422, "R(R)"}, {555, 423, "C(C)"},
    {556, 424, "I(I)"}, {556, 425, "R(R)"}, {556, 426, "C(C)"},
    {557, 427, "I(I)"}, {557, 428, "R(R)"}, {557, 429, "C(C)"},
    {535, 430, "I(I)"}, {535, 431, "R(R)"}, {535, 432, "C(C)"},
    {577, 433, "I(I)"},
    {541, 434, "I(I,I)"}, {541, 435, "R(R,R)"}, {541, 436, "I(C,C)"}, {541, 437, "I(S,S)"}, {541, 438, "R(W,R)"},
    {530, 439, "I(I,I)"}, {530, 440, "R(R,R)"}, {530, 441, "C(C,C)"}, {530, 442, "K(K,I)"},
    {545, 443, "I(I,I)"}, {545, 444, "R(R,R)"}, {545, 445, "I(S,S)"}, {545, 446, "R(W,R)"},
    {543, 447, "I(I,I)"}, {543, 448, "R(R,R)"}, {543, 449, "I(S,S)"},
    {542, 450, "I(I,I)"}, {542, 451, "R(R,R)"}, {542, 452, "I(C,C)"}, {542, 453, "I(S,S)"},
    {546, 454, "I(I,I)"}, {546, 455, "R(R,R)"}, {546, 456, "I(S,S)"}, {546, 457, "R(W,R)"},
    {544, 458, "I(I,I)"}, {544, 459, "R(R,R)"}, {544, 460, "I(S,S)"},
    {537, 461, "I(I,I)"}, {537, 462, "R(R,R)"},
    {540, 463, "I(I)"}, {540, 464, "R(R)"},
    {538, 465, "I(I,I)"}, {538, 466, "R(R,R)"},
    {539, 467, "I(I,I)"}, {539, 468, "R(R,R)"},
    {551, 469, "K(K,K)"}, {552, 470, "K(K,K)"},
    {553, 471, "K(K,R)"},
    {575, 472, "I(I,I,I)"},
    {574, 473, "I(I,I)"},
    {576, 474, "I(I,I)"},
};
// clang-format on

int LetterType(char c) {
  switch (c) {
    case 'I': return et::kInteger;
    case 'R': return et::kReal;
    case 'C': return et::kComplex;
    case 'L': return et::kLabel;
    case 'S': return et::kString;
    case 'E': return et::kEquation;
    case 'M': return et::kModel;
    case 'P': return et::kParmset;
    case 'A': return et::kAny;
    case 'X': return et::kVariableItself;
    case 'V': return et::kVector;
    case 'v': return et::kIntVector;
    case 'Q': return et::kRect;
    case 'Z': return et::kComplexRect;
    case 'Y': return et::kSymmetric;
    case 'T': return et::kSeries;
    case 'K': return et::kRealMatrix;
    case 'k': return et::kComplexMatrix;
    case 'W': return et::kAnyMatrix;
    default: return -1;
  }
}

// Reads one type word of the notation: an optional passing-kind prefix ('@' inline,
// '&' set by the function, '*' counted), then a letter or xHHH.
int ReadTypeWord(const char*& p) {
  int flags = 0;
  if (*p == '@') flags = 0x8000, ++p;
  else if (*p == '&') flags = 0x3000, ++p;
  else if (*p == '*') flags = 0xA000, ++p;
  int t;
  if (*p == 'x') {
    char* end = nullptr;
    t = static_cast<int>(std::strtol(p + 1, &end, 16));
    p = end;
  } else {
    t = LetterType(*p++);
  }
  return t | flags;
}

struct Tables {
  std::vector<int32_t> area;
  std::vector<int> list_starts;
  BuiltinFunction functions[kFunctionCount];
  OperatorRow operators[kOperatorRowCount];

  int Intern(const char* text) {
    std::vector<int32_t> list;
    const char* p = text;
    if (*p == '?') {
      list = {et::kAny, kSigOpen, kSigEnd};
    } else {
      list.push_back(ReadTypeWord(p));
      std::vector<int32_t> args;
      if (*p == '(') {
        ++p;
        while (*p && *p != ')') {
          args.push_back(ReadTypeWord(p));
          if (*p == ',') ++p;
        }
      }
      for (auto it = args.rbegin(); it != args.rend(); ++it) list.push_back(*it);
      list.push_back(kSigEnd);
    }
    for (int start : list_starts) {
      size_t k = 0;
      while (k < list.size() && area[start + k] == list[k]) ++k;
      if (k == list.size()) return start;
    }
    const int start = static_cast<int>(area.size());
    area.insert(area.end(), list.begin(), list.end());
    list_starts.push_back(start);
    return start;
  }

  Tables() {
    for (int k = 0; k < kFunctionCount; ++k) {
      BuiltinFunction& f = functions[k];
      std::memset(f.name, 0, sizeof f.name);
      std::strncpy(f.name, kFunctionSpecs[k].name, 16);
      f.code = kFirstFunctionCode + k;
      f.signature = static_cast<int16_t>(Intern(kFunctionSpecs[k].signature));
    }
    for (int k = 0; k < kOperatorRowCount; ++k)
      operators[k] = {kOperatorSpecs[k].token, kOperatorSpecs[k].opcode, Intern(kOperatorSpecs[k].signature)};
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}
}  // namespace

std::span<const BuiltinFunction> FunctionTable() { return GetTables().functions; }

const BuiltinFunction* FindBuiltinFunction(const char* name) {
  for (const BuiltinFunction& f : GetTables().functions)
    if (std::strcmp(f.name, name) == 0) return &f;
  return nullptr;
}

const BuiltinFunction* BuiltinFunctionByCode(int32_t code) {
  if (code < kFirstFunctionCode || code > kLastFunctionCode) return nullptr;
  return &GetTables().functions[code - kFirstFunctionCode];
}

const int32_t* SignatureList(int index) { return GetTables().area.data() + index; }

int SignatureArgumentCount(int index) {
  const int32_t* p = SignatureList(index) + 1;
  if (*p == kSigOpen) return -1;
  int n = 0;
  while (p[n] != kSigEnd) ++n;
  return n;
}

int SignatureListCount() { return static_cast<int>(GetTables().list_starts.size()); }

std::span<const OperatorRow> OperatorTable() { return GetTables().operators; }

const char* OperatorDisplayName(int32_t token) {
  switch (token) {
    case 533: return "+";
    case 534: return "-";
    case 531: return "*";
    case 532: return "/";
    case 547: return "=";
    case 535: return "-";
    case 541: return "== or .EQ.";
    case 530: return "** or ^";
    case 545: return ">= or .GE.";
    case 543: return "> or .GT.";
    case 542: return "<> or .NE.";
    case 546: return "<= or .LE.";
    case 544: return "< or .LT.";
    case 537: return ".AND.";
    case 540: return ".NOT.";
    case 538: return ".OR.";
    case 539: return ".XOR.";
    case 551: return ".*";
    case 552: return "./";
    case 553: return ".^";
    case 554: return "+=";
    case 555: return "-=";
    case 556: return "*=";
    case 557: return "/=";
    default: return nullptr;
  }
}

bool OperatorIsUnary(int32_t token) { return token == 535 || token == 540 || token == 577; }

void DefineBuiltinFunctionNames() {
  for (const BuiltinFunction& f : GetTables().functions)
    SymDefine(f.name, kSymBuiltinFunction, static_cast<uint16_t>(f.code), SymDataFromNumber(f.signature), 3);
}

namespace {
// The interpreter reset defines the built-in names through this hook.
const bool g_names_hook_installed = (SetBuiltinNamesHook(&DefineBuiltinFunctionNames), true);
}  // namespace
