// The 341 built-in functions in code order (code = 25 + row) with their signatures,
// written result(arguments left to right); "?" marks a signature its handler has not fixed yet,
// "R?" a REAL result of arguments that the handler checks itself.
#include "core/lang/functable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/lang/exprtokens.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "core/workspace/reserved.h"
#include "core/workspace/symbols.h"

namespace {
// A function row as written in the source. Tables copies the name and turns the signature text
// into a list of type codes.
struct FunctionSpec {
  int32_t code;
  const char* name;
  const char* signature;
};
// PLAIN and PERCENT spell a row whose code is named after the function, so the
// name cannot part from its code; the rows of '%' and of the elementwise %LOG,
// %EXP, %ABS and %SQRT are written out.
#define PLAIN(id, sig) {fn::id, #id, sig}
// PERCENT(SIGN, "R(R)") becomes {fn::SIGN, "%SIGN", "R(R)"}: the quoted percent sign and the
// stringized name are adjacent literals, which the compiler joins.
#define PERCENT(id, sig) {fn::id, "%" #id, sig}
// clang-format off
constexpr FunctionSpec kFunctionSpecs[] = {
    PLAIN(FLOAT, "R(I)"),
    PLAIN(FIX, "I(R)"),
    PLAIN(SIN, "R(R)"),
    PLAIN(COS, "R(R)"),
    PLAIN(TAN, "R(R)"),
    PLAIN(LOG, "R(R)"),
    PLAIN(EXP, "R(R)"),
    PLAIN(ABS, "R(R)"),
    PLAIN(SQRT, "R(R)"),
    PERCENT(SIGN, "R(R)"),
    PERCENT(TSIGN, "R(R,R)"),
    PERCENT(COT, "R(R)"),
    PERCENT(SEC, "R(R)"),
    PERCENT(CSC, "R(R)"),
    PERCENT(ACOS, "R(R)"),
    PERCENT(ASIN, "R(R)"),
    PERCENT(ATAN, "R(R)"),
    PERCENT(COSH, "R(R)"),
    PERCENT(SINH, "R(R)"),
    PERCENT(TANH, "R(R)"),
    PERCENT(CLOCK, "I(I,I)"),
    PERCENT(MOD, "I(I,I)"),
    PERCENT(IDIV, "I(I,I)"),
    PERCENT(CPUTIME, "I()"),
    PERCENT(MOLVVERSION, "R()"),
    PERCENT(CAL, "I(I,I)"),
    PERCENT(YEAR, "I(I)"),
    PERCENT(MONTH, "I(I)"),
    PERCENT(DAY, "I(I)"),
    PERCENT(TODAY, "I()"),
    PERCENT(WEEKDAY, "I(I)"),
    PERCENT(INDIV, "I(I)"),
    PERCENT(PERIOD, "I(I)"),
    PERCENT(JULIAN, "I(I)"),
    PERCENT(DATELABEL, "L(I)"),
    PERCENT(CALENDAR, "v()"),
    PERCENT(PANELOBS, "I()"),
    PERCENT(DATEANDTIME, "S()"),
    PERCENT(TRADEDAY, "I(I,I)"),
    PERCENT(DAYCOUNT, "I(I)"),
    PERCENT(EASTER, "I(I)"),
    PERCENT(FLOATINGDATE, "I(I,I,I,I)"),
    PERCENT(CLOSESTDATE, "I(I,I,I,I)"),
    PERCENT(CLOSESTWEEKDAY, "I(I,I,I)"),
    PERCENT(DOW, "I(I,I,I)"),
    PERCENT(ALLOCEND, "I()"),
    PERCENT(GRPARM, "v()"),
    PERCENT(IMAX, "I(I,I)"),
    PERCENT(IMIN, "I(I,I)"),
    PERCENT(IABS, "I(I)"),
    PERCENT(MAX, "R(R,R)"),
    PERCENT(MIN, "R(R,R)"),
    PERCENT(ROUND, "R(R,I)"),
    PERCENT(FRAC, "R(R)"),
    PERCENT(NOPREC, "R(R)"),
    PERCENT(VALID, "R(K)"),
    PERCENT(IF, "R(R,@R,@R)"),
    PERCENT(DO, "A(&I,I,I,@A)"),
    {fn::PCT, "%", "A(*A)"},
    PERCENT(OVCHECK, "R(R)"),
    PERCENT(ANNUITY, "R(R,R,R)"),
    PERCENT(PAYMENT, "R(R,R,R)"),
    PERCENT(BOXCOX, "R(R,R)"),
    PERCENT(DENSITY, "R(R)"),
    PERCENT(LOGDENSITY, "R?"),
    PERCENT(LOGGEDDENSITY, "?"),
    PERCENT(LOGDENSITYCV, "?"),
    PERCENT(LOGCONCDENSITY, "?"),
    PERCENT(CDF, "R(R)"),
    PERCENT(LOGCDF, "R(R,R)"),
    PERCENT(ZTEST, "R(R)"),
    PERCENT(FTEST, "R(R,R,R)"),
    PERCENT(TDENSITY, "R(R,R)"),
    PERCENT(LOGTDENSITY, "R?"),
    PERCENT(TTEST, "R(R,R)"),
    PERCENT(INVTTEST, "R(R,R)"),
    PERCENT(INVTCDF, "R(R,R)"),
    PERCENT(TDENSITYNC, "R(R,R,R)"),
    PERCENT(TCDFNC, "R(R,R,R)"),
    PERCENT(CHISQR, "R(R,R)"),
    PERCENT(CHISQRNC, "R(R,I,R)"),
    PERCENT(CHISQRDENSITY, "R(R,R)"),
    PERCENT(CHISQRNCDENSITY, "R(R,I,R)"),
    PERCENT(INVCHISQR, "R(R,R)"),
    PERCENT(INVCHISQRNC, "R(R,I,R)"),
    PERCENT(POISSON, "R(R,I)"),
    PERCENT(GEDCDF, "R(R,R)"),
    PERCENT(INVNORMAL, "R(R)"),
    PERCENT(INVFTEST, "R(R,R,R)"),
    PERCENT(INVGED, "R(R,R)"),
    PERCENT(MILLS, "R(R)"),
    PERCENT(DMILLS, "R(R)"),
    PERCENT(GAMMA, "R(R)"),
    PERCENT(LNGAMMA, "R(R)"),
    PERCENT(DIGAMMA, "R(R)"),
    PERCENT(TRIGAMMA, "R(R)"),
    PERCENT(LNBETA, "R(R,R)"),
    PERCENT(BETAINC, "R(R,R,R)"),
    PERCENT(LOGBETADENSITY, "R(R,R,R)"),
    PERCENT(GAMMAINC, "R(R,R)"),
    PERCENT(BESSELJ, "R(I,R)"),
    PERCENT(NEGBIN, "R(R,R,R)"),
    PERCENT(LOGNEGBIN, "R(R,R,R)"),
    PERCENT(LNLOGISTIC, "R(R)"),
    PERCENT(LOGISTIC, "R(R,R)"),
    PERCENT(GPCDF, "R(R,R,R,R)"),
    PERCENT(LOGGPDENSITY, "R(R,R,R,R)"),
    PERCENT(INVGP, "R(R,R,R,R)"),
    PERCENT(GEVCDF, "R(R,R,R,R)"),
    PERCENT(LOGGEVDENSITY, "R(R,R,R,R)"),
    PERCENT(INVGEV, "R(R,R,R,R)"),
    PERCENT(QFORMPDF, "R(Y,R)"),
    PERCENT(QFORMDPDF, "R(V,R)"),
    PERCENT(NYBLOMTEST, "R(R,I)"),
    PERCENT(CMPLX, "C(R,R)"),
    PERCENT(REAL, "R(C)"),
    PERCENT(IMAG, "R(C)"),
    PERCENT(CEXP, "C(C)"),
    PERCENT(CLOG, "C(C)"),
    PERCENT(CABS, "R(C)"),
    PERCENT(CSQRT, "C(C)"),
    PERCENT(CONJG, "C(C)"),
    PERCENT(ARG, "R(C)"),
    PERCENT(UNIT, "C(R)"),
    PERCENT(UNIT2, "C(I,I)"),
    PERCENT(ZLAG, "C(I,R)"),
    PERCENT(FREQSIZE, "I(I)"),
    PERCENT(FREQEND, "I()"),
    PLAIN(INV, "K(K)"),
    PLAIN(TR, "K(K)"),
    PERCENT(CONST, "K(R)"),
    PERCENT(FACTORIAL, "R(R)"),
    PERCENT(BINOMIAL, "R(R,R)"),
    PERCENT(MSCALAR, "K(R)"),
    PERCENT(IDENTITY, "K(I)"),
    PERCENT(DECOMP, "Q(K)"),
    PERCENT(PSDFACTOR, "Q(K,v)"),
    PERCENT(PSDDIAG, "Q(K,K)"),
    PERCENT(PSDINIT, "Y(K,K)"),
    PERCENT(BQFACTOR, "Q(K,K)"),
    PERCENT(QRDECOMP, "x122(Q)"),
    PERCENT(EIGDECOMP, "x122(K)"),
    PERCENT(SVDECOMP, "x122(K)"),
    PERCENT(SOLVE, "K(K,K)"),
    PERCENT(DIAG, "K(K)"),
    PERCENT(CVTOCORR, "Y(Y)"),
    PERCENT(CORRTOCV, "Y(Y,K)"),
    PERCENT(STEREO, "K(K)"),
    PERCENT(KRONEKER, "K(K,K)"),
    PERCENT(KRONID, "K(K,K)"),
    PERCENT(KRONMULT, "K(K,K,K)"),
    PERCENT(MQFORM, "K(K,K)"),
    PERCENT(MQFORMDIAG, "V(K,K)"),
    PERCENT(INNERXX, "K(K)"),
    PERCENT(OUTERXX, "K(K)"),
    PERCENT(NORMSQR, "R(K)"),
    PERCENT(COMPRESS, "K(K,K)"),
    PERCENT(SWEEP, "K(K,I)"),
    PERCENT(SWEEPTOP, "K(K,I)"),
    PERCENT(SWEEPLIST, "K(K,v)"),
    PERCENT(GSORTHO, "K(K)"),
    PERCENT(ZEROS, "K(I,I)"),
    PERCENT(FILL, "K(I,I,R)"),
    PERCENT(UNITV, "K(I,I)"),
    PERCENT(NULLSPACE, "K(K)"),
    PERCENT(PERP, "K(K)"),
    PERCENT(GINV, "K(K)"),
    PERCENT(MATPEEK, "K(K,x21)"),
    PERCENT(MATPOKE, "K(K,x21,K)"),
    PERCENT(PARMSPEEK, "V(P)"),
    PERCENT(PARMSPOKE, "V(P,V)"),
    {fn::PCT_LOG, "%LOG", "K(K)"},
    {fn::PCT_EXP, "%EXP", "K(K)"},
    {fn::PCT_ABS, "%ABS", "K(K)"},
    {fn::PCT_SQRT, "%SQRT", "K(K)"},
    PERCENT(XDIAG, "K(K)"),
    PERCENT(XROW, "K(K,I)"),
    PERCENT(XCOL, "K(K,I)"),
    PERCENT(XSUBMAT, "K(K,I,I,I,I)"),
    PERCENT(XSUBVEC, "K(K,I,I)"),
    PERCENT(PSUBMAT, "K(K,I,I,K)"),
    PERCENT(PSUBVEC, "K(K,I,K)"),
    PERCENT(XT, "K(x642,I)"),
    PERCENT(PT, "K(x642,I,K)"),
    PERCENT(BLOCKGLUE, "Q(x622)"),
    PERCENT(BLOCKDIAG, "Q(x622)"),
    PERCENT(BLOCKSPLIT, "x222(K,v)"),
    PERCENT(VEC, "K(K)"),
    PERCENT(VECTOSYMM, "Y(K,I)"),
    PERCENT(VECTORECT, "Q(K,I)"),
    PERCENT(SYMMROW, "I(I)"),
    PERCENT(SYMMCOL, "I(I)"),
    PERCENT(SYMMPOS, "I(I,I)"),
    PERCENT(PATCHMAT, "K(K,K)"),
    PERCENT(PATCHZERO, "K(K)"),
    PERCENT(LTOUTERXX, "Y(K)"),
    PERCENT(LTINV, "Q(K)"),
    PERCENT(QFORM, "R(K,K)"),
    PERCENT(QFORMD, "R(K,K)"),
    PERCENT(QFORMINV, "R(K,K)"),
    PERCENT(DOT, "R(K,K)"),
    PERCENT(COV, "R(K,K)"),
    PERCENT(CORR, "R(K,K)"),
    PERCENT(AVG, "R(K)"),
    PERCENT(SUM, "R(K)"),
    PERCENT(TRACE, "R(K)"),
    PERCENT(DET, "R(K)"),
    PERCENT(LOGDETXX, "R(K)"),
    PERCENT(MAXVALUE, "R(K)"),
    PERCENT(MAXINDEX, "I(K)"),
    PERCENT(MINVALUE, "R(K)"),
    PERCENT(MININDEX, "I(K)"),
    PERCENT(FRACTILES, "K(K,K)"),
    PERCENT(WFRACTILES, "K(K,K,K)"),
    PERCENT(SORT, "K(K)"),
    PERCENT(RANKS, "K(K)"),
    PERCENT(INDEX, "v(K)"),
    PERCENT(SORTC, "Q(K,I)"),
    PERCENT(SORTCL, "Q(K,v)"),
    PERCENT(BIN, "I(R,K)"),
    PERCENT(TESTDIFF, "R(K,K)"),
    PERCENT(SCALAR, "R(K)"),
    PERCENT(ROWS, "I(W)"),
    PERCENT(COLS, "I(W)"),
    PERCENT(CXINV, "Z(k)"),
    PERCENT(CXADJ, "Z(k)"),
    PERCENT(CXEIGDECOMP, "x123(x33)"),
    PERCENT(CXSVD, "x123(k)"),
    PERCENT(CONCAT, "L(L,L)"),
    PERCENT(STRING, "L(I)"),
    PERCENT(LEFT, "S(S,I)"),
    PERCENT(RIGHT, "S(S,I)"),
    PERCENT(MID, "S(S,I,I)"),
    PERCENT(STRLEN, "I(S)"),
    PERCENT(STRREP, "S(S,I)"),
    PERCENT(STRUPPER, "S(S)"),
    PERCENT(STRLOWER, "S(S)"),
    PERCENT(STRCMP, "I(S,S)"),
    PERCENT(STRCMPNC, "I(S,S)"),
    PERCENT(VALUE, "R(S)"),
    PERCENT(BESTREP, "L(K,I)"),
    PERCENT(MINIMALREP, "L(K,I)"),
    PERCENT(STRVAL, "S(R,S)"),
    PERCENT(LABEL, "L(A)"),
    PERCENT(DEFINED, "I(X)"),
    PERCENT(EQNDEPVAR, "I(E)"),
    PERCENT(EQNTABLE, "x21(E)"),
    PERCENT(EQNCOEFFS, "V(E)"),
    PERCENT(EQNSIZE, "I(E)"),
    PERCENT(EQNVARIANCE, "R(E)"),
    PERCENT(EQNREGLABELS, "x15(E)"),
    PERCENT(EQNXVECTOR, "V(E,I)"),
    PERCENT(EQNPRJ, "R(E,I)"),
    PERCENT(EQNLAGPOLY, "V(E,I)"),
    PERCENT(EQNHANDLE, "I(E)"),
    PERCENT(EQNLAG, "E(E,I)"),
    PERCENT(EQNSERIESLAG, "E(I,I)"),
    PERCENT(EQNSETCOEFFS, "E(E,V)"),
    PERCENT(EQNSETVARIANCE, "E(E,R)"),
    PERCENT(EQNSETRESIDS, "E(E,T)"),
    PERCENT(EQNSETIDENTITY, "E(E,I)"),
    PERCENT(EQNGETIDENTITY, "I(E)"),
    PERCENT(INSTXVECTOR, "V(I)"),
    PERCENT(INSTTABLE, "x21()"),
    PERCENT(INSTLIST, "v()"),
    PERCENT(TABLEMERGE, "x21(x21,x21)"),
    PERCENT(TABLEFIND, "I(x21,I,I)"),
    PERCENT(TABLEFINDALL, "v(x21,x21)"),
    PERCENT(TABLEFINDMISS, "v(x21,x21)"),
    PERCENT(TABLEFINDLAGS, "v(x21,I)"),
    PERCENT(TABLEFROMRL, "x21(v)"),
    PERCENT(TABLEEXTRACT, "x21(x21,v)"),
    PERCENT(SEQ, "v(I,I)"),
    PERCENT(SEQA, "V(R,R,I)"),
    PERCENT(POLYADD, "V(V,V)"),
    PERCENT(POLYSUB, "V(V,V)"),
    PERCENT(POLYMULT, "V(V,V)"),
    PERCENT(POLYDIV, "V(V,V,I)"),
    PERCENT(POLYVALUE, "R(V,R)"),
    PERCENT(POLYCXROOTS, "x13(V)"),
    PERCENT(POLYROOTS, "V(V)"),
    PERCENT(RLEMPTY, "v()"),
    PERCENT(RLCONCAT, "v(v,v)"),
    PERCENT(RLADDONE, "v(v,I)"),
    PERCENT(RLADDLAG, "v(v,I,I)"),
    PERCENT(RLADDLAGLIST, "v(v,I,v)"),
    PERCENT(RLFROMTABLE, "v(x21)"),
    PERCENT(RLCOUNT, "I(v)"),
    PERCENT(RLVERIFY, "I(v)"),
    PERCENT(REGLIST, "v()"),
    PERCENT(REGSAVE, "V()"),
    PERCENT(REGLOAD, "V(V)"),
    PERCENT(S, "T(L)"),
    PERCENT(L, "L(I)"),
    PERCENT(SERIESENTRY, "R(I,I)"),
    PERCENT(SELSERIES, "v()"),
    PERCENT(MODELSIZE, "I(M)"),
    PERCENT(MODELDEPVARS, "v(M)"),
    PERCENT(MODELGETCOEFFS, "Q(M)"),
    PERCENT(MODELGETVCV, "Y(M)"),
    PERCENT(MODELSETCOEFFS, "A(M,Q)"),
    PERCENT(MODELSETVCV, "M(M,Y)"),
    PERCENT(MODELSUBSTECT, "M(M)"),
    PERCENT(MODELEQN, "E(M,I)"),
    PERCENT(MODELLAGSUMS, "Q(M)"),
    PERCENT(MODELCOMPANION, "Q(M)"),
    PERCENT(MODELPOKE, "M(M,I,E)"),
    PERCENT(MODELFIND, "I(M,I)"),
    PERCENT(MODELLABEL, "L(M,I)"),
    PERCENT(REGSTART, "I()"),
    PERCENT(REGEND, "I()"),
    PERCENT(UNITFN, "S(L)"),
    PERCENT(UNITFNPATH, "S(L)"),
    PERCENT(UNITFNROOT, "S(L)"),
    PERCENT(UNITFNEXT, "S(L)"),
    PERCENT(ITRAPEZOID, "R(K,K)"),
    PERCENT(ISIMPSON, "R(K,K)"),
    PERCENT(RAN, "R(R)"),
    PERCENT(UNIFORM, "R(R,R)"),
    PERCENT(RANGAMMA, "R(R)"),
    PERCENT(RANCHISQR, "R(R)"),
    PERCENT(RANBETA, "R(R,R)"),
    PERCENT(RANT, "R(R)"),
    PERCENT(RANMVNORMAL, "V(K)"),
    PERCENT(RANLOGKERNEL, "R()"),
    PERCENT(RANWISHART, "Y(I,R)"),
    PERCENT(RANWISHARTF, "Y(K,R)"),
    PERCENT(RANWISHARTI, "Y(K,R)"),
    PERCENT(RANMAT, "Q(I,I)"),
    PERCENT(RANSPHERE, "V(I)"),
    PERCENT(RANPERMUTE, "v(I)"),
    PERCENT(RANCOMBO, "v(I,I)"),
    PERCENT(RANINTEGER, "I(I,I)"),
    PERCENT(RANBRANCH, "I(K)"),
    PERCENT(RANGRID, "R(K,K)"),
    PERCENT(RANMVPOST, "V(K,K,K,K)"),
    PERCENT(RANMVPOSTCMOM, "V(K,R,K,K)"),
    PERCENT(RANMVKRON, "Q(K,K)"),
    PERCENT(RANMVKRONCMOM, "Q(K,K,K,K)"),
    PERCENT(RSSCMOM, "R(K,K)"),
    PERCENT(SIGMACMOM, "Y(K,K)"),
};
// clang-format on
#undef PLAIN
#undef PERCENT
// The array takes its size from its rows, so adding or removing one without changing
// kFunctionCount stops the build here.
static_assert(std::size(kFunctionSpecs) == kFunctionCount);

// Row k must carry code 25 + k: the table is the one place where a name meets its code.
constexpr bool CodesFollowRows() {
  // FLOAT in row 0 must have the first code, FIX in row 1 the next, and so on without gaps.
  for (int k = 0; k < kFunctionCount; ++k)
    if (kFunctionSpecs[k].code != kFirstFunctionCode + k) return false;
  return true;
}
// BuiltinFunctionByCode finds a row by subtracting the first code, so a row out of place would
// hand back another function's name and signature.
static_assert(CodesFollowRows(), "a function code does not match its row of the function table");

// An operator row in the source: a lexer token, the opcode for one combination of operand types,
// and a signature in the functions' notation. Tokens repeat, as T_ADD does in twelve rows, and
// only the signature tells those rows apart. The array has a fixed size, so a missing row would be
// left with a null signature, which cannot be read at compile time, and the build would fail.
struct OperatorSpec {
  int32_t token;
  int32_t opcode;
  const char* signature;
};
// The typed operators, tried in this order by the compiler.
// clang-format off
constexpr OperatorSpec kOperatorSpecs[kOperatorRowCount] = {
    {tok::T_ADD, op::AddInteger, "I(I,I)"},
    {tok::T_ADD, op::AddReal, "R(R,R)"},
    {tok::T_ADD, op::AddComplex, "C(C,C)"},
    {tok::T_ADD, op::AppendInteger, "S(S,I)"},
    {tok::T_ADD, op::AppendString, "S(S,S)"},
    {tok::T_ADD, op::AddMatrix, "K(K,K)"},
    {tok::T_ADD, op::AddComplexMatrix, "k(k,k)"},
    {tok::T_ADD, op::AddParmset, "P(P,P)"},
    {tok::T_ADD, op::AddModel, "M(M,M)"},
    {tok::T_ADD, op::AddEquation, "E(E,E)"},
    {tok::T_ADD, op::AddMatrixReal, "K(K,R)"},
    {tok::T_ADD, op::AddRealMatrix, "K(R,K)"},
    {tok::T_SUB, op::SubInteger, "I(I,I)"},
    {tok::T_SUB, op::SubReal, "R(R,R)"},
    {tok::T_SUB, op::SubComplex, "C(C,C)"},
    {tok::T_SUB, op::SubMatrix, "K(K,K)"},
    {tok::T_SUB, op::SubComplexMatrix, "k(k,k)"},
    {tok::T_SUB, op::SubEquation, "E(E,E)"},
    {tok::T_SUB, op::SubMatrixReal, "K(K,R)"},
    {tok::T_SUB, op::SubRealMatrix, "K(R,K)"},
    {tok::T_MUL, op::MulInteger, "I(I,I)"},
    {tok::T_MUL, op::MulReal, "R(R,R)"},
    {tok::T_MUL, op::MulRealComplex, "C(R,C)"},
    {tok::T_MUL, op::MulComplexReal, "C(C,R)"},
    {tok::T_MUL, op::MulComplex, "C(C,C)"},
    {tok::T_MUL, op::MulRealMatrix, "K(R,K)"},
    {tok::T_MUL, op::MulMatrixReal, "K(K,R)"},
    {tok::T_MUL, op::MulMatrix, "K(K,K)"},
    {tok::T_MUL, op::MulComplexComplexMatrix, "k(C,k)"},
    {tok::T_MUL, op::MulComplexMatrixComplex, "k(k,C)"},
    {tok::T_MUL, op::MulComplexMatrix, "k(k,k)"},
    {tok::T_MUL, op::MulRealEquation, "E(R,E)"},
    {tok::T_MUL, op::MulEquationReal, "E(E,R)"},
    {tok::T_DIV, op::DivInteger, "I(I,I)"},
    {tok::T_DIV, op::DivReal, "R(R,R)"},
    {tok::T_DIV, op::DivComplex, "C(C,C)"},
    {tok::T_DIV, op::DivMatrixReal, "K(K,R)"},
    {tok::T_DIV, op::DivComplexMatrixComplex, "k(k,C)"},
    {tok::T_JOIN, op::JoinColumns, "K(K,K)"},
    {tok::T_JOIN, op::GroupEquations, "M(E,E)"},
    {tok::T_JOIN, op::GroupModelEquation, "M(M,E)"},
    {tok::T_JOIN2, op::JoinRows, "K(K,K)"},
    {tok::T_JOIN3, op::JoinDiagonal, "K(K,K)"},
    {tok::T_ASSIGN, op::AssignInteger, "I(I)"},
    {tok::T_ASSIGN, op::AssignReal, "R(R)"},
    {tok::T_ASSIGN, op::AssignComplex, "C(C)"},
    {tok::T_ASSIGN, op::AssignLabel, "L(L)"},
    {tok::T_ASSIGN, op::AssignString, "S(S)"},
    {tok::T_ASSIGN, op::AssignArray, "W(W)"},
    {tok::T_ASSIGN, op::AssignEquation, "E(E)"},
    {tok::T_ASSIGN, op::AssignModel, "M(M)"},
    {tok::T_ASSIGN, op::AssignParmset, "P(P)"},
    {tok::T_ADDEQ, op::AddAssignInteger, "I(I)"},
    {tok::T_ADDEQ, op::AddAssignReal, "R(R)"},
    {tok::T_ADDEQ, op::AddAssignComplex, "C(C)"},
    {tok::T_SUBEQ, op::SubAssignInteger, "I(I)"},
    {tok::T_SUBEQ, op::SubAssignReal, "R(R)"},
    {tok::T_SUBEQ, op::SubAssignComplex, "C(C)"},
    {tok::T_MULEQ, op::MulAssignInteger, "I(I)"},
    {tok::T_MULEQ, op::MulAssignReal, "R(R)"},
    {tok::T_MULEQ, op::MulAssignComplex, "C(C)"},
    {tok::T_DIVEQ, op::DivAssignInteger, "I(I)"},
    {tok::T_DIVEQ, op::DivAssignReal, "R(R)"},
    {tok::T_DIVEQ, op::DivAssignComplex, "C(C)"},
    {tok::T_NEG, op::NegInteger, "I(I)"},
    {tok::T_NEG, op::NegReal, "R(R)"},
    {tok::T_NEG, op::NegComplex, "C(C)"},
    {tok::T_LAG, op::LagToEntry, "I(I)"},
    {tok::T_EQ, op::EqInteger, "I(I,I)"},
    {tok::T_EQ, op::EqReal, "R(R,R)"},
    {tok::T_EQ, op::EqComplex, "I(C,C)"},
    {tok::T_EQ, op::EqString, "I(S,S)"},
    {tok::T_EQ, op::EqMatrixReal, "R(W,R)"},
    {tok::T_POW, op::PowInteger, "I(I,I)"},
    {tok::T_POW, op::PowReal, "R(R,R)"},
    {tok::T_POW, op::PowComplex, "C(C,C)"},
    {tok::T_POW, op::PowMatrixInteger, "K(K,I)"},
    {tok::T_GE, op::GeInteger, "I(I,I)"},
    {tok::T_GE, op::GeReal, "R(R,R)"},
    {tok::T_GE, op::GeString, "I(S,S)"},
    {tok::T_GE, op::GeMatrixReal, "R(W,R)"},
    {tok::T_GT, op::GtInteger, "I(I,I)"},
    {tok::T_GT, op::GtReal, "R(R,R)"},
    {tok::T_GT, op::GtString, "I(S,S)"},
    {tok::T_NE, op::NeInteger, "I(I,I)"},
    {tok::T_NE, op::NeReal, "R(R,R)"},
    {tok::T_NE, op::NeComplex, "I(C,C)"},
    {tok::T_NE, op::NeString, "I(S,S)"},
    {tok::T_LE, op::LeInteger, "I(I,I)"},
    {tok::T_LE, op::LeReal, "R(R,R)"},
    {tok::T_LE, op::LeString, "I(S,S)"},
    {tok::T_LE, op::LeMatrixReal, "R(W,R)"},
    {tok::T_LT, op::LtInteger, "I(I,I)"},
    {tok::T_LT, op::LtReal, "R(R,R)"},
    {tok::T_LT, op::LtString, "I(S,S)"},
    {tok::T_AND, op::AndInteger, "I(I,I)"},
    {tok::T_AND, op::AndReal, "R(R,R)"},
    {tok::T_NOT, op::NotInteger, "I(I)"},
    {tok::T_NOT, op::NotReal, "R(R)"},
    {tok::T_OR, op::OrInteger, "I(I,I)"},
    {tok::T_OR, op::OrReal, "R(R,R)"},
    {tok::T_XOR, op::XorInteger, "I(I,I)"},
    {tok::T_XOR, op::XorReal, "R(R,R)"},
    {tok::T_EMUL, op::ElementMul, "K(K,K)"},
    {tok::T_EDIV, op::ElementDiv, "K(K,K)"},
    {tok::T_EPOW, op::ElementPow, "K(K,R)"},
    {tok::T_COLON2, op::DateYmdToEntry, "I(I,I,I)"},
    {tok::T_COLON, op::DateToEntry, "I(I,I)"},
    {tok::T_PANEL, op::PanelDateToEntry, "I(I,I)"},
};
// clang-format on

constexpr int LetterType(char c) {
  // Case matters: V is a real vector and v an integer one, K a real matrix and k a complex one.
  // Types without a letter are written as x and hexadecimal digits.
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
    // Marks a character outside the notation. Its bits are all set, so adding passing flags in
    // ReadTypeWord still leaves -1.
    default: return -1;
  }
}

// The -1 for any other character is what ends the digit run in ReadTypeWord, normally at a comma
// or bracket.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one type word of the notation: an optional passing-kind prefix ('@' inline,
// '&' set by the function, '*' counted), then a letter or xHHH.
constexpr int ReadTypeWord(const char*& p) {
  // Advances the caller's pointer past the word, so successive calls walk through a signature. The
  // flags lie above the low 12 bits that hold the type, and et::Low12 recovers it: "&I" gives
  // 0x3001, "@R" 0x8002 and "*A" 0xA00B.
  int flags = 0;
  if (*p == '@') flags = 0x8000, ++p;
  else if (*p == '&') flags = 0x3000, ++p;
  else if (*p == '*') flags = 0xA000, ++p;
  int t = 0;
  if (*p == 'x') {
    ++p;
    // The digits of x122 build 1, 18, 290, which is 0x122. Being above 255, it splits into
    // aggregate 1 and base 0x22, a vector of real rectangular matrices.
    for (int d; (d = HexDigit(*p)) >= 0; ++p) t = t * 16 + d;
  } else {
    t = LetterType(*p++);
  }
  return t | flags;
}

// Counted by hand because std::strlen is not usable in constant expressions in standard C++.
constexpr size_t TextLength(const char* s) {
  size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

// A signature's list: at most its characters and three words.
constexpr size_t AreaBound() {
  // Every type word uses at least one character, so the text length covers the types and the extra
  // three leave room for the markers. "I(I,I)" has 6 characters, reserves 9 words and needs 4; "?"
  // reserves 4 and needs 3. Shared lists are counted each time, so the area comes out larger than
  // what is used.
  size_t n = 0;
  for (const auto& f : kFunctionSpecs) n += TextLength(f.signature) + 3;
  for (const auto& o : kOperatorSpecs) n += TextLength(o.signature) + 3;
  return n;
}

// Returns -1, 0 or 1. The terminator is lower than any other character, so a name sorts before its
// extensions, as %LOG before %LOGCDF. Both the sort in Tables and the search in
// FindBuiltinFunction use this order; if they differed, the binary search would miss names that
// exist.
constexpr int NameOrder(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
    if (*a == '\0') return 0;
  }
}

// The tables are built when the program is compiled: every start used to
// build them, a third of an empty run's instructions.
struct Tables {
  // All signature lists end to end, each closed by kSigEnd. A signature elsewhere is the index of
  // its first word here, neither a row number nor a count of lists.
  int32_t area[AreaBound()] = {};
  int area_size = 0;
  // Where each distinct list begins, in order of creation. It is sized for the case that no two
  // rows share a list.
  int list_starts[kFunctionCount + kOperatorRowCount] = {};
  int list_count = 0;
  // Kept in code order, which BuiltinFunctionByCode relies on; searching by name goes through
  // by_name instead of moving these rows.
  BuiltinFunction functions[kFunctionCount] = {};
  OperatorRow operators[kOperatorRowCount] = {};
  // Rows by name (then row: the first row of a name wins, as a scan of the
  // table finds it).
  int16_t by_name[kFunctionCount] = {};

  // The start of the text's list in the area; a list already there is shared.
  constexpr int Intern(const char* text) {
    // The list is built here first and copied to the area only if no equal one is found. Writing
    // past the 64 words would be an error during constant evaluation, so an overlong signature
    // stops the build instead of damaging memory.
    int32_t list[64] = {};
    int n = 0;
    const char* p = text;
    // A bare "?" becomes the result type kAny with kSigOpen in place of the arguments.
    if (*p == '?') {
      list[n++] = et::kAny;
      list[n++] = kSigOpen;
      list[n++] = kSigEnd;
    } else if (p[0] != '\0' && p[1] == '?') {
      // For "R?" the result type is kept and only the arguments are left open.
      list[n++] = ReadTypeWord(p);
      list[n++] = kSigOpen;
      list[n++] = kSigEnd;
    } else {
      // The result type comes first, then the arguments from last to first. "R(R,I)" is stored as
      // 2, 1, 2, kSigEnd: the real result, the integer second argument, the real first one. Code
      // that reads the list must count on this reversed order.
      list[n++] = ReadTypeWord(p);
      int32_t args[64] = {};
      int m = 0;
      if (*p == '(') {
        ++p;
        // With "I()" the loop ends at once, and the list is just the result type and kSigEnd.
        while (*p && *p != ')') {
          args[m++] = ReadTypeWord(p);
          if (*p == ',') ++p;
        }
      }
      while (m > 0) list[n++] = args[--m];
      list[n++] = kSigEnd;
    }
    // FLOAT's "R(I)" takes words 0 to 2, FIX's "I(R)" 3 to 5 and SIN's "R(R)" 6 to 8. COS then
    // finds SIN's list and also gets 6, leaving the area at 9 words.
    for (int k = 0; k < list_count; ++k) {
      const int start = list_starts[k];
      // Keeps the comparison within the words already written. Since kSigEnd is compared too, a
      // short list does not match the beginning of a longer one.
      bool same = start + n <= area_size;
      for (int i = 0; same && i < n; ++i) same = area[start + i] == list[i];
      if (same) return start;
    }
    // Reached only for a new list; its start is taken before the copy moves area_size on.
    const int start = area_size;
    for (int i = 0; i < n; ++i) area[area_size++] = list[i];
    list_starts[list_count++] = start;
    return start;
  }

  // Functions are interned before operators, so an operator with a signature already seen, such as
  // "R(R,R)", points at the list a function created. The name index comes last because sorting
  // needs the copied names.
  constexpr Tables() {
    for (int k = 0; k < kFunctionCount; ++k) {
      BuiltinFunction& f = functions[k];
      const char* name = kFunctionSpecs[k].name;
      // At most 16 characters are copied, and %CHISQRNCDENSITY uses all of them. Shorter names end
      // at the zeros the record starts with.
      for (int i = 0; i < 16 && name[i] != '\0'; ++i) f.name[i] = name[i];
      f.code = kFunctionSpecs[k].code;
      // The index is narrowed to 16 bits here, while operator rows keep the full int.
      f.signature = static_cast<int16_t>(Intern(kFunctionSpecs[k].signature));
    }
    for (int k = 0; k < kOperatorRowCount; ++k)
      operators[k] = {kOperatorSpecs[k].token, kOperatorSpecs[k].opcode, Intern(kOperatorSpecs[k].signature)};
    // Sorting moves row numbers, not records, so the function table stays in code order.
    for (int k = 0; k < kFunctionCount; ++k) by_name[k] = static_cast<int16_t>(k);
    // std::sort does not preserve the order of equal elements. The row number breaks ties, so that
    // lower_bound lands on the lowest row of a repeated name.
    std::sort(std::begin(by_name), std::end(by_name), [this](int16_t a, int16_t b) {
      const int c = NameOrder(functions[a].name, functions[b].name);
      return c != 0 ? c < 0 : a < b;
    });
  }
};

// Being constexpr, the object is fully built by the compiler, and an out-of-range index or write
// in the constructor is a build error. At run time nothing has to be initialized before the first
// lookup, even from another file's static initializers.
constexpr Tables kTables;
static_assert(kTables.area_size <= static_cast<int>(std::size(kTables.area)));

const Tables& GetTables() { return kTables; }
}  // namespace

// Rows come in code order, not by name. The span refers to static storage and stays valid for the
// whole run.
std::span<const BuiltinFunction> FunctionTable() { return GetTables().functions; }

// Binary search over the name index, at most nine probes for 341 rows. The match is exact and
// case-sensitive, so a name must be given in capitals as in the table.
const BuiltinFunction* FindBuiltinFunction(const char* name) {
  const Tables& t = GetTables();
  const int16_t* const end = std::end(t.by_name);
  const int16_t* at = std::lower_bound(std::begin(t.by_name), end, name, [&t](int16_t row, const char* key) {
    return NameOrder(t.functions[row].name, key) < 0;
  });
  // lower_bound yields the first name not below the key, which may be a different name or the end,
  // so both are ruled out before the row is returned.
  return at != end && NameOrder(t.functions[*at].name, name) == 0 ? &t.functions[*at] : nullptr;
}

// Codes outside the table give null. Inside it the row is the distance from the first code: 25
// gives row 0 (FLOAT) and 26 row 1 (FIX).
const BuiltinFunction* BuiltinFunctionByCode(int32_t code) {
  if (code < kFirstFunctionCode || code > kLastFunctionCode) return nullptr;
  return &GetTables().functions[code - kFirstFunctionCode];
}

// The index must come from the signature field of a function or operator row; it is not checked.
// Word 0 of the list is the result type, and from word 1 follow the arguments, last one first, or
// kSigOpen.
const int32_t* SignatureList(int index) { return GetTables().area + index; }

// Steps over the result type and counts up to kSigEnd. "R(R,I)" gives 2 and "I()" gives 0, while
// open signatures such as "?" and "R?" give -1, so callers must tell no arguments from unchecked
// ones.
int SignatureArgumentCount(int index) {
  const int32_t* p = SignatureList(index) + 1;
  if (*p == kSigOpen) return -1;
  int n = 0;
  while (p[n] != kSigEnd) ++n;
  return n;
}

// Counts distinct lists, so it is well below the number of rows: SIN, COS and TAN together add
// one.
int SignatureListCount() { return GetTables().list_count; }

// The row order is part of the meaning, since the typed rows of a token are tried from first to
// last.
std::span<const OperatorRow> OperatorTable() { return GetTables().operators; }

// Where an operator has two spellings, both are in the text. Negation and subtraction print alike
// although their tokens differ.
const char* OperatorDisplayName(int32_t token) {
  switch (token) {
    case tok::T_ADD: return "+";
    case tok::T_SUB: return "-";
    case tok::T_MUL: return "*";
    case tok::T_DIV: return "/";
    case tok::T_ASSIGN: return "=";
    case tok::T_NEG: return "-";
    case tok::T_EQ: return "== or .EQ.";
    case tok::T_POW: return "** or ^";
    case tok::T_GE: return ">= or .GE.";
    case tok::T_GT: return "> or .GT.";
    case tok::T_NE: return "<> or .NE.";
    case tok::T_LE: return "<= or .LE.";
    case tok::T_LT: return "< or .LT.";
    case tok::T_AND: return ".AND.";
    case tok::T_NOT: return ".NOT.";
    case tok::T_OR: return ".OR.";
    case tok::T_XOR: return ".XOR.";
    case tok::T_EMUL: return ".*";
    case tok::T_EDIV: return "./";
    case tok::T_EPOW: return ".^";
    case tok::T_ADDEQ: return "+=";
    case tok::T_SUBEQ: return "-=";
    case tok::T_MULEQ: return "*=";
    case tok::T_DIVEQ: return "/=";
    // Callers must expect null: table tokens such as T_LAG, T_COLON, T_PANEL and the T_JOIN family
    // have no printed name here.
    default: return nullptr;
  }
}

// The signature cannot decide this: assignment rows such as T_ASSIGN and T_ADDEQ also list a
// single type, "I(I)", yet are not unary operators.
bool OperatorIsUnary(int32_t token) { return token == tok::T_NEG || token == tok::T_NOT || token == tok::T_LAG; }

// Gives each built-in name a symbol that carries the function's code and, as its data, the index
// of its signature list. Codes run from 25 to 365, so the 16-bit cast loses nothing. The
// initializer below only registers this function as a hook while the program starts; the names
// exist once the hook has been called.
void DefineBuiltinFunctionNames() {
  for (const BuiltinFunction& f : GetTables().functions)
    SymDefine(f.name, kSymBuiltinFunction, static_cast<uint16_t>(f.code), SymDataFromNumber(f.signature), 3);
}

namespace {
// The interpreter reset defines the built-in names through this hook.
const bool g_names_hook_installed = (SetBuiltinNamesHook(&DefineBuiltinFunctionNames), true);
}  // namespace
