// The texts of the function and identifier lookups: category bits, argument
// names and a one-line description for each built-in function (by code, in
// the function table's order) and each reserved variable (in
// kReservedVariables' order). The names themselves come from those tables.
#include "app/model/lookup.h"

#include <iterator>

#include "core/lang/opcodes.h"

namespace lookup {
namespace {
namespace functions {
using namespace fcat;
// Both bits together, 0x1 | 0x2 = 0x3, put a row under two categories at once: category value 1
// gives the mask 0x1 and value 2 gives 0x2, and a filter keeps a row that shares a bit with the
// mask, so SIN is listed under either. A row with plain kMath, such as LOG, shares no bit with 0x2
// and stays out of the trigonometric list. The constant sits inside its own nested namespace
// because fcat and icat both define kUtility, as 0x1000 and 0x40; with both using directives in
// one scope, the unqualified name in the rows would be ambiguous.
constexpr uint32_t kMathTrig = kMath | kTrig;

// clang-format off
constexpr FunctionDescription kFunctions[] = {
    {fn::FLOAT, kMath, "N", "Real from Integer"},
    {fn::FIX, kMath, "X", "Integer from Real (truncated toward zero)"},
    {fn::SIN, kMathTrig, "X", "Sine"},
    {fn::COS, kMathTrig, "X", "Cosine"},
    {fn::TAN, kMathTrig, "X", "Tangent"},
    {fn::LOG, kMath, "X", "Natural logarithm"},
    {fn::EXP, kMath, "X", "Exponential (e to the power X)"},
    {fn::ABS, kMath, "X", "Absolute value"},
    {fn::SQRT, kMath, "X", "Square root"},
    {fn::SIGN, kMath, "X", "Sign (1 if X>0, 0 if X=0, -1 if X<0)"},
    {fn::TSIGN, kMath, "X,Y", "Sign transfer (|X| if Y>0, -|X| if Y<0)"},
    {fn::COT, kMathTrig, "X", "Cotangent"},
    {fn::SEC, kMathTrig, "X", "Secant"},
    {fn::CSC, kMathTrig, "X", "Cosecant"},
    {fn::ACOS, kMathTrig, "X", "Arc cosine"},
    {fn::ASIN, kMathTrig, "X", "Arc sine"},
    {fn::ATAN, kMathTrig, "X", "Arc tangent"},
    {fn::COSH, kMathTrig, "X", "Hyperbolic cosine"},
    {fn::SINH, kMathTrig, "X", "Hyperbolic sine"},
    {fn::TANH, kMathTrig, "X", "Hyperbolic tangent"},
    {fn::CLOCK, kUtility, "value,base", "Modulus Mapping into 1,...,N"},
    {fn::MOD, kMath, "N,M", "Remainder of N divided by M"},
    {fn::IDIV, kMath, "N,M", "Integer quotient of N divided by M"},
    {fn::CPUTIME, kUtility, "", "CPU Clock Time in seconds"},
    {fn::MOLVVERSION, kUtility, "", "MOLV Version Number"},
    {fn::CAL, kDate, "year,period", "Date from integers"},
    {fn::YEAR, kDate, "entry", "Year of an entry"},
    {fn::MONTH, kDate, "entry", "Month of an entry"},
    {fn::DAY, kDate, "entry", "Day of the month of an entry"},
    {fn::TODAY, kDate, "", "Entry of today's date"},
    {fn::WEEKDAY, kDate, "entry", "Day of the week of an entry (1 = Monday)"},
    {fn::INDIV, kDate, "entry", "Individual of a panel data entry"},
    {fn::PERIOD, kDate, "entry", "Period within the year (or individual) of an entry"},
    {fn::JULIAN, kDate, "entry", "Day number (1 January 0001 is day 1) of the last day of the entry's period"},
    {fn::DATELABEL, kDate, "entry", "Date label of an entry"},
    {fn::CALENDAR, kDate, "", "The current calendar setting"},
    {fn::PANELOBS, kDate, "", "Entries per individual of the panel calendar"},
    {fn::DATEANDTIME, kDate, "", "Current date and time as a string"},
    {fn::TRADEDAY, kDate, "entry,weekday", "Number of trading days of a weekday in the entry's period"},
    {fn::DAYCOUNT, kDate, "entry", "Number of days in the entry's period"},
    {fn::EASTER, kDate, "year", "Days from 22 March to Easter Sunday of a year"},
    {fn::FLOATINGDATE, kDate, "year,month,weekday,count", "Day of the month of the count-th weekday"},
    {fn::CLOSESTDATE, kDate, "year,month,day,weekday", "Day of the month of the given weekday closest to a date"},
    {fn::CLOSESTWEEKDAY, kDate, "year,month,day", "Day of the month of the weekday (Monday-Friday) closest to a date"},
    {fn::DOW, kDate, "year,month,day", "Day of the week of a date (1 = Monday)"},
    {fn::ALLOCEND, kUtility, "", "Default series length (ALLOCATE)"},
    {fn::GRPARM, kUtility, "", "Current graph parameter settings"},
    {fn::IMAX, kMath, "N,M", "Larger of two integers"},
    {fn::IMIN, kMath, "N,M", "Smaller of two integers"},
    {fn::IABS, kMath, "N", "Absolute value of an integer"},
    {fn::MAX, kMath, "X,Y", "Larger of two reals"},
    {fn::MIN, kMath, "X,Y", "Smaller of two reals"},
    {fn::ROUND, kMath, "X,digits", "X rounded to a number of decimal digits"},
    {fn::FRAC, kMath, "X", "Fractional part"},
    {fn::NOPREC, kUtility, "X", "1 if X is negligible (|X| <= 1e-12), else 0"},
    {fn::VALID, kUtility, "X", "1 if no element of X is missing, else 0"},
    {fn::IF, kUtility, "test,X,Y", "X if test is non-zero, else Y"},
    {fn::DO, kUtility, "index,start,end,expression", "Loop evaluating an expression for index = start,...,end; its value is the last index"},
    {fn::PCT, kUtility, "expression", "Value of an expression (for use inside formulas)"},
    {fn::OVCHECK, kUtility, "X", "Missing value if |X| > 1e50, else X"},
    {fn::ANNUITY, kFinancial, "payments,rate,periods", "Present value of an annuity"},
    {fn::PAYMENT, kFinancial, "principal,rate,periods", "Payment on a loan"},
    {fn::BOXCOX, kMath, "X,lambda", "Box-Cox transformation"},
    {fn::DENSITY, kProbability, "X", "Standard Normal density"},
    {fn::LOGDENSITY, kProbability, "covariance,U", "Log Normal density (scalar or multivariate)"},
    {fn::LOGGEDDENSITY, kProbability, "X,c,variance", "Log density of the generalized error distribution"},
    {fn::LOGDENSITYCV, kProbability, "covariance,W,T", "Normal log likelihood of T observations with mean cross-product W"},
    {fn::LOGCONCDENSITY, kProbability, "covariance,T", "Concentrated Normal log likelihood of T observations"},
    {fn::CDF, kProbability, "X", "Standard Normal cumulative distribution"},
    {fn::LOGCDF, kProbability, "variance,U", "Log of the Normal cumulative distribution"},
    {fn::ZTEST, kProbability, "X", "Two-tailed significance level of a Normal statistic"},
    {fn::FTEST, kProbability, "F,df1,df2", "Significance level of an F statistic"},
    {fn::TDENSITY, kProbability, "X,df", "t density"},
    {fn::LOGTDENSITY, kProbability, "covariance,U,df", "Log t density (scalar or multivariate)"},
    {fn::TTEST, kProbability, "t,df", "Two-tailed significance level of a t statistic"},
    {fn::INVTTEST, kProbability, "alpha,df", "Inverse two-tailed t test"},
    {fn::INVTCDF, kProbability, "p,df", "Inverse t cumulative distribution"},
    {fn::TDENSITYNC, kProbability, "X,df,mu", "Non-central t density"},
    {fn::TCDFNC, kProbability, "X,df,mu", "Non-central t cumulative distribution"},
    {fn::CHISQR, kProbability, "X,df", "Significance level of a chi-squared statistic"},
    {fn::CHISQRNC, kProbability, "X,df,nc", "Non-central chi-squared distribution function P(x <= X)"},
    {fn::CHISQRDENSITY, kProbability, "X,df", "Chi-squared density"},
    {fn::CHISQRNCDENSITY, kProbability, "X,df,nc", "Non-central chi-squared density"},
    {fn::INVCHISQR, kProbability, "alpha,df", "Inverse chi-squared significance level"},
    {fn::INVCHISQRNC, kProbability, "p,df,nc", "Inverse non-central chi-squared distribution function"},
    {fn::POISSON, kProbability, "mean,K", "Poisson distribution function P(x <= K)"},
    {fn::GEDCDF, kProbability, "X,c", "Generalized error cumulative distribution"},
    {fn::INVNORMAL, kProbability, "p", "Inverse standard Normal cumulative distribution"},
    {fn::INVFTEST, kProbability, "alpha,df1,df2", "Inverse F significance level"},
    {fn::INVGED, kProbability, "p,c", "Inverse generalized error cumulative distribution"},
    {fn::MILLS, kProbability, "X", "Inverse Mills ratio"},
    {fn::DMILLS, kProbability, "X", "Derivative of the inverse Mills ratio"},
    {fn::GAMMA, kMath | kProbability, "X", "Gamma function"},
    {fn::LNGAMMA, kMath | kProbability, "X", "Log of the gamma function"},
    {fn::DIGAMMA, kMath | kProbability, "X", "Digamma function"},
    {fn::TRIGAMMA, kMath | kProbability, "X", "Trigamma function"},
    {fn::LNBETA, kMath | kProbability, "a,b", "Log of the beta function"},
    {fn::BETAINC, kMath | kProbability, "X,a,b", "Regularized incomplete beta function I_X(a,b)"},
    {fn::LOGBETADENSITY, kProbability, "X,a,b", "Log beta density"},
    {fn::GAMMAINC, kMath | kProbability, "X,a", "Regularized lower incomplete gamma function P(a,X)"},
    {fn::BESSELJ, kMath | kProbability, "N,X", "Modified Bessel function of the first kind I_N(X)"},
    {fn::NEGBIN, kProbability, "K,r,p", "Negative binomial P(K failures before r-th success)"},
    {fn::LOGNEGBIN, kProbability, "K,r,p", "Log negative binomial P(K failures before r-th success)"},
    {fn::LNLOGISTIC, kProbability, "X", "Log of the logistic function"},
    {fn::LOGISTIC, kMath | kProbability, "X,c", "Logistic function 1/(1 + c exp(-X))"},
    {fn::GPCDF, kProbability, "X,k,location,scale", "Generalized Pareto distribution function (k = -xi)"},
    {fn::LOGGPDENSITY, kProbability, "X,k,location,scale", "Log generalized Pareto density (k = -xi)"},
    {fn::INVGP, kProbability, "p,k,location,scale", "Inverse generalized Pareto distribution (k = -xi)"},
    {fn::GEVCDF, kProbability, "X,k,location,scale", "Generalized extreme value distribution (k = -xi)"},
    {fn::LOGGEVDENSITY, kProbability, "X,k,location,scale", "Log generalized extreme value density (k = -xi)"},
    {fn::INVGEV, kProbability, "p,k,location,scale", "Inverse generalized extreme value distribution (k = -xi)"},
    {fn::QFORMPDF, kProbability, "A,X", "Distribution function P(z'Az <= X) of a quadratic form in standard Normals z"},
    {fn::QFORMDPDF, kProbability, "lambda,X", "Distribution function P(sum of lambda_i z_i^2 <= X) of standard Normals z"},
    {fn::NYBLOMTEST, kProbability, "X,parms", "Significance level of a Nyblom stability test"},
    {fn::CMPLX, kComplex, "real,imaginary", "Complex number from real and imaginary parts"},
    {fn::REAL, kComplex, "Z", "Real part of a complex number"},
    {fn::IMAG, kComplex, "Z", "Imaginary part of a complex number"},
    {fn::CEXP, kComplex, "Z", "Complex exponential"},
    {fn::CLOG, kComplex, "Z", "Complex logarithm"},
    {fn::CABS, kComplex, "Z", "Absolute value of a complex number"},
    {fn::CSQRT, kComplex, "Z", "Complex square root"},
    {fn::CONJG, kComplex, "Z", "Complex conjugate"},
    {fn::ARG, kComplex, "Z", "Argument (angle) of a complex number"},
    {fn::UNIT, kComplex, "X", "Complex number of modulus 1 and angle X"},
    {fn::UNIT2, kComplex, "N,M", "exp(2 pi i (N-1)/M)"},
    {fn::ZLAG, kComplex, "N,lag", "Frequency-domain lag operator at frequency N"},
    {fn::FREQSIZE, kUtility, "N", "Recommended frequency-domain series length for N entries"},
    {fn::FREQEND, kUtility, "", "Length of the frequency-domain series (FREQUENCY)"},
    {fn::INV, kMatrix, "A", "Inverse of a matrix"},
    {fn::TR, kMatrix, "A", "Transpose of a matrix"},
    {fn::CONST, kMatrix, "X", "Matrix with every element X"},
    {fn::FACTORIAL, kMath, "N", "Factorial"},
    {fn::BINOMIAL, kMath | kProbability, "N,K", "Binomial coefficient"},
    {fn::MSCALAR, kMatrix, "X", "Matrix with X on the diagonal and 0 elsewhere"},
    {fn::IDENTITY, kMatrix, "N", "N x N identity matrix"},
    {fn::DECOMP, kMatrix, "A", "Cholesky factor of a symmetric matrix"},
    {fn::PSDFACTOR, kMatrix, "A,list", "Factor of a positive semi-definite matrix in a given order"},
    {fn::PSDDIAG, kMatrix, "A,D", "Factor diagonalizing a matrix with given diagonal"},
    {fn::PSDINIT, kMatrix, "A,V", "Solution S of S = ASA' + V (a stationary covariance matrix)"},
    {fn::BQFACTOR, kMatrix, "S,Q", "Factor F of a covariance matrix S (FF' = S) with Q^-1 F lower triangular"},
    {fn::QRDECOMP, kMatrix, "A", "QR decomposition"},
    {fn::EIGDECOMP, kMatrix, "A", "Eigen decomposition: eigenvalues (descending) and eigenvectors"},
    {fn::SVDECOMP, kMatrix, "A", "Singular value decomposition"},
    {fn::SOLVE, kMatrix, "A,B", "Solution X of AX = B"},
    {fn::DIAG, kMatrix, "V", "Diagonal matrix from a vector"},
    {fn::CVTOCORR, kMatrix, "A", "Correlation matrix from a covariance matrix"},
    {fn::CORRTOCV, kMatrix, "C,V", "Covariance matrix from correlations and variances"},
    {fn::STEREO, kMatrix, "V", "Stereographic projection of a vector"},
    {fn::KRONEKER, kMatrix, "A,B", "Kronecker product"},
    {fn::KRONID, kMatrix, "A,B", "Product of (A x I) with B"},
    {fn::KRONMULT, kMatrix, "A,B,C", "Product of (A x B) with C"},
    {fn::MQFORM, kMatrix, "A,B", "Matrix quadratic form B'AB"},
    {fn::MQFORMDIAG, kMatrix, "A,B", "Diagonal of the quadratic form B'AB"},
    {fn::INNERXX, kMatrix, "A", "Inner product A'A"},
    {fn::OUTERXX, kMatrix, "A", "Outer product AA'"},
    {fn::NORMSQR, kMatrix, "A", "Sum of squared elements"},
    {fn::COMPRESS, kMatrix, "A,mask", "Rows of A whose mask is non-zero"},
    {fn::SWEEP, kMatrix, "A,K", "Sweep on pivot K"},
    {fn::SWEEPTOP, kMatrix, "A,K", "Sweep on the first K pivots"},
    {fn::SWEEPLIST, kMatrix, "A,list", "Sweep on a list of pivots"},
    {fn::GSORTHO, kMatrix, "A", "Gram-Schmidt orthonormalization"},
    {fn::ZEROS, kMatrix, "rows,columns", "Matrix of zeros"},
    {fn::FILL, kMatrix, "rows,columns,X", "Matrix filled with X"},
    {fn::UNITV, kMatrix, "N,K", "Unit vector of length N with 1 in position K"},
    {fn::NULLSPACE, kMatrix, "A", "Basis of the null space"},
    {fn::PERP, kMatrix, "A", "Orthogonal complement"},
    {fn::GINV, kMatrix, "A", "Generalized (Moore-Penrose) inverse"},
    {fn::MATPEEK, kMatrix | kUtility, "A,table", "Elements of A at the positions of a table"},
    {fn::MATPOKE, kMatrix | kUtility, "A,table,B", "Elements of B put into A at the positions of a table"},
    {fn::PARMSPEEK, kMatrix | kUtility, "parmset", "Values of a parameter set as a vector"},
    {fn::PARMSPOKE, kMatrix | kUtility, "parmset,V", "Sets a parameter set from a vector"},
    {fn::PCT_LOG, kMatrix, "A", "Elementwise natural logarithm"},
    {fn::PCT_EXP, kMatrix, "A", "Elementwise exponential"},
    {fn::PCT_ABS, kMatrix, "A", "Elementwise absolute value"},
    {fn::PCT_SQRT, kMatrix, "A", "Elementwise square root"},
    {fn::XDIAG, kMatrix, "A", "Diagonal of a matrix as a vector"},
    {fn::XROW, kMatrix, "A,row", "One row of a matrix"},
    {fn::XCOL, kMatrix, "A,column", "One column of a matrix"},
    {fn::XSUBMAT, kMatrix, "A,startrow,endrow,startcol,endcol", "Submatrix"},
    {fn::XSUBVEC, kMatrix, "V,start,end", "Subvector"},
    {fn::PSUBMAT, kMatrix, "A,row,column,B", "A with B put in at row and column"},
    {fn::PSUBVEC, kMatrix, "V,position,W", "V with W put in at position"},
    {fn::XT, kMatrix, "array,T", "Values at entry T of an array of series"},
    {fn::PT, kMatrix, "array,T,A", "Puts the elements of A into entry T of an array of series"},
    {fn::BLOCKGLUE, kMatrix, "blocks", "Matrix glued from blocks"},
    {fn::BLOCKDIAG, kMatrix, "blocks", "Block diagonal matrix"},
    {fn::BLOCKSPLIT, kMatrix, "A,sizes", "Matrix split into blocks"},
    {fn::VEC, kMatrix, "A", "Columns of a matrix stacked into a vector"},
    {fn::VECTOSYMM, kMatrix, "V,N", "Symmetric matrix from a vector"},
    {fn::VECTORECT, kMatrix, "V,rows", "Rectangular matrix from a vector"},
    {fn::SYMMROW, kMatrix, "K", "Row of position K of a packed symmetric matrix"},
    {fn::SYMMCOL, kMatrix, "K", "Column of position K of a packed symmetric matrix"},
    {fn::SYMMPOS, kMatrix, "row,column", "Position of an element in a packed symmetric matrix"},
    {fn::PATCHMAT, kMatrix, "A,B", "A with its missing elements replaced by B's"},
    {fn::PATCHZERO, kMatrix, "A", "A with its missing values replaced by zeros"},
    {fn::LTOUTERXX, kMatrix, "A", "Outer product of a lower triangular matrix"},
    {fn::LTINV, kMatrix, "A", "Inverse of a lower triangular matrix"},
    {fn::QFORM, kMatrix, "A,B", "Quadratic form B'AB"},
    {fn::QFORMD, kMatrix, "A,B", "Quadratic form with diagonal A"},
    {fn::QFORMINV, kMatrix, "A,B", "Quadratic form with the inverse of A"},
    {fn::DOT, kMatrix, "A,B", "Dot product"},
    {fn::COV, kMatrix, "A,B", "Covariance of two arrays (divided by the number of elements)"},
    {fn::CORR, kMatrix, "A,B", "Correlation of two arrays"},
    {fn::AVG, kMatrix, "A", "Average of the elements"},
    {fn::SUM, kMatrix, "A", "Sum of the elements"},
    {fn::TRACE, kMatrix, "A", "Trace of a matrix"},
    {fn::DET, kMatrix, "A", "Determinant of a matrix"},
    {fn::LOGDETXX, kMatrix, "A", "Log determinant of a symmetric positive definite matrix"},
    {fn::MAXVALUE, kMatrix, "A", "Largest element"},
    {fn::MAXINDEX, kMatrix, "V", "Position of the largest element"},
    {fn::MINVALUE, kMatrix, "A", "Smallest element"},
    {fn::MININDEX, kMatrix, "V", "Position of the smallest element"},
    {fn::FRACTILES, kMatrix, "A,fractiles", "Fractiles of the elements"},
    {fn::WFRACTILES, kMatrix, "A,weights,fractiles", "Weighted fractiles of the elements"},
    {fn::SORT, kMatrix, "A", "Elements sorted in ascending order"},
    {fn::RANKS, kMatrix, "A", "Ranks of the elements"},
    {fn::INDEX, kMatrix, "A", "Positions that sort the elements"},
    {fn::SORTC, kMatrix, "A,column", "Rows sorted by one column"},
    {fn::SORTCL, kMatrix, "A,columns", "Rows sorted by a list of columns"},
    {fn::BIN, kMatrix, "X,bounds", "Bin of X among sorted bounds"},
    {fn::TESTDIFF, kMatrix, "A,B", "Largest relative difference between two arrays"},
    {fn::SCALAR, kMatrix, "A", "First element of an array"},
    {fn::ROWS, kMatrix | kUtility, "A", "Number of rows"},
    {fn::COLS, kMatrix | kUtility, "A", "Number of columns"},
    {fn::CXINV, kComplex | kMatrix, "A", "Inverse of a complex matrix"},
    {fn::CXADJ, kComplex | kMatrix, "A", "Adjoint (conjugate transpose) of a complex matrix"},
    {fn::CXEIGDECOMP, kMatrix, "A", "Eigen decomposition of a Hermitian matrix: eigenvalues (ascending) and eigenvectors"},
    {fn::CXSVD, kMatrix, "A", "Singular value decomposition of a complex matrix"},
    {fn::CONCAT, kString, "label1,label2", "Concatenation of two labels"},
    {fn::STRING, kString, "N", "String from an integer"},
    {fn::LEFT, kString, "S,N", "Leftmost N characters"},
    {fn::RIGHT, kString, "S,N", "Rightmost N characters"},
    {fn::MID, kString, "S,start,N", "N characters from position start"},
    {fn::STRLEN, kString, "S", "Length of a string"},
    {fn::STRREP, kString, "S,N", "String repeated N times"},
    {fn::STRUPPER, kString, "S", "String in upper case"},
    {fn::STRLOWER, kString, "S", "String in lower case"},
    {fn::STRCMP, kString, "S1,S2", "Comparison of two strings (-1, 0 or 1)"},
    {fn::STRCMPNC, kString, "S1,S2", "Comparison of two strings ignoring case"},
    {fn::VALUE, kString, "S", "Number read from a string"},
    {fn::BESTREP, kString, "A,width", "Picture that shows the values of A in a field width"},
    {fn::MINIMALREP, kString, "A,width", "Shortest picture that shows the values of A exactly"},
    {fn::STRVAL, kString, "X,picture", "Number formatted with a picture code"},
    {fn::LABEL, kString, "variable", "Label (name) of a variable"},
    {fn::DEFINED, kUtility, "variable", "1 if the variable is defined, else 0"},
    {fn::EQNDEPVAR, kLists, "equation", "Dependent variable of an equation"},
    {fn::EQNTABLE, kLists, "equation", "Table of the equation's right-hand side variables and lags"},
    {fn::EQNCOEFFS, kLists, "equation", "Coefficients of an equation"},
    {fn::EQNSIZE, kLists, "equation", "Number of right-hand side variables"},
    {fn::EQNVARIANCE, kLists, "equation", "Residual variance of an equation"},
    {fn::EQNREGLABELS, kLists, "equation", "Labels of the regressors"},
    {fn::EQNXVECTOR, kLists, "equation,entry", "Regressors of an equation at an entry"},
    {fn::EQNPRJ, kLists, "equation,entry", "Fitted value of an equation at an entry"},
    {fn::EQNLAGPOLY, kLists | kPolynomial, "equation,series", "Lag polynomial of a series in an equation"},
    {fn::EQNHANDLE, kLists, "equation", "Handle of an equation"},
    {fn::EQNLAG, kLists, "equation,lag", "Equation with every variable lagged"},
    {fn::EQNSERIESLAG, kLists, "series,lag", "Equation of a series lagged"},
    {fn::EQNSETCOEFFS, kLists, "equation,V", "Sets the coefficients of an equation"},
    {fn::EQNSETVARIANCE, kLists, "equation,variance", "Sets the residual variance of an equation"},
    {fn::EQNSETRESIDS, kLists, "equation,series", "Sets the residuals series of an equation"},
    {fn::EQNSETIDENTITY, kLists, "equation,flag", "Marks an equation as an identity"},
    {fn::EQNGETIDENTITY, kLists, "equation", "1 if an equation is an identity"},
    {fn::INSTXVECTOR, kLists, "entry", "Instruments at an entry"},
    {fn::INSTTABLE, kLists, "", "Table of the instruments"},
    {fn::INSTLIST, kLists, "", "Regression list of the instruments"},
    {fn::TABLEMERGE, kLists, "table1,table2", "Union of two tables"},
    {fn::TABLEFIND, kLists, "table,series,lag", "Position of a series and lag in a table"},
    {fn::TABLEFINDALL, kLists, "table1,table2", "Positions in table1 of the items of table2"},
    {fn::TABLEFINDMISS, kLists, "table1,table2", "Positions in table1 of its items missing from table2"},
    {fn::TABLEFINDLAGS, kLists, "table,series", "Lags of a series in a table"},
    {fn::TABLEFROMRL, kLists, "list", "Table from a regression list"},
    {fn::TABLEEXTRACT, kLists, "table,positions", "Items of a table at given positions"},
    {fn::SEQ, kUtility, "start,end", "Integer sequence start,...,end"},
    {fn::SEQA, kMatrix, "start,step,N", "Additive sequence of N reals"},
    {fn::POLYADD, kPolynomial, "P1,P2", "Sum of two polynomials"},
    {fn::POLYSUB, kPolynomial, "P1,P2", "Difference of two polynomials"},
    {fn::POLYMULT, kPolynomial, "P1,P2", "Product of two polynomials"},
    {fn::POLYDIV, kPolynomial, "P1,P2,degree", "Quotient of two polynomials to a degree"},
    {fn::POLYVALUE, kPolynomial, "P,X", "Value of a polynomial at X"},
    {fn::POLYCXROOTS, kPolynomial, "P", "Complex roots of a polynomial"},
    {fn::POLYROOTS, kPolynomial, "P", "Real roots of a polynomial"},
    {fn::RLEMPTY, kLists, "", "Empty regression list"},
    {fn::RLCONCAT, kLists, "list1,list2", "Concatenation of two regression lists"},
    {fn::RLADDONE, kLists, "list,series", "Regression list with a series added"},
    {fn::RLADDLAG, kLists, "list,series,lag", "Regression list with a lagged series added"},
    {fn::RLADDLAGLIST, kLists, "list,series,lags", "Regression list with a series at several lags added"},
    {fn::RLFROMTABLE, kLists, "table", "Regression list from a table"},
    {fn::RLCOUNT, kLists, "list", "Number of items of a regression list"},
    {fn::RLVERIFY, kLists, "list", "1 if every series of a regression list is defined"},
    {fn::REGLIST, kLists, "", "Regression list of the last regression"},
    {fn::REGSAVE, kLists, "", "Saves the last regression's settings"},
    {fn::REGLOAD, kLists, "V", "Restores regression settings saved by %REGSAVE"},
    {fn::S, kUtility, "label", "Series named by a label"},
    {fn::L, kUtility, "series", "Label of a series"},
    {fn::SERIESENTRY, kUtility, "series,entry", "Value of a series (given by number) at an entry"},
    {fn::SELSERIES, kUtility, "", "Regression list of the series selected in the series window"},
    {fn::MODELSIZE, kModel, "model", "Number of equations of a model"},
    {fn::MODELDEPVARS, kModel, "model", "Dependent variables of a model"},
    {fn::MODELGETCOEFFS, kModel, "model", "Coefficients of a model"},
    {fn::MODELGETVCV, kModel, "model", "Covariance matrix of a model"},
    {fn::MODELSETCOEFFS, kModel, "model,coeffs", "Sets the coefficients of a model"},
    {fn::MODELSETVCV, kModel, "model,covariance", "Sets the covariance matrix of a model"},
    {fn::MODELSUBSTECT, kModel, "model", "Model with its identities substituted"},
    {fn::MODELEQN, kModel, "model,N", "Equation N of a model"},
    {fn::MODELLAGSUMS, kModel, "model", "I minus the sum of the lag coefficient matrices of a model"},
    {fn::MODELCOMPANION, kModel, "model", "Companion matrix of a model"},
    {fn::MODELPOKE, kModel, "model,N,equation", "Replaces equation N of a model"},
    {fn::MODELFIND, kModel, "model,series", "Position of a series among a model's dependent variables"},
    {fn::MODELLABEL, kModel, "model,N", "Label of equation N of a model"},
    {fn::REGSTART, kUtility, "", "First entry of the last regression"},
    {fn::REGEND, kUtility, "", "Last entry of the last regression"},
    {fn::UNITFN, kUtility, "unit", "File name of an I/O unit"},
    {fn::UNITFNPATH, kUtility, "unit", "Folder of an I/O unit's file"},
    {fn::UNITFNROOT, kUtility, "unit", "File name without folder and extension"},
    {fn::UNITFNEXT, kUtility, "unit", "Extension of an I/O unit's file"},
    {fn::ITRAPEZOID, kMath | kMatrix, "X,Y", "Integral by the trapezoidal rule"},
    {fn::ISIMPSON, kMath | kMatrix, "X,Y", "Integral by Simpson's rule"},
    {fn::RAN, kRandom, "sd", "Normal random number with a standard deviation"},
    {fn::UNIFORM, kRandom, "lower,upper", "Uniform random number"},
    {fn::RANGAMMA, kRandom, "shape", "Gamma random number"},
    {fn::RANCHISQR, kRandom, "df", "Chi-squared random number"},
    {fn::RANBETA, kRandom, "a,b", "Beta random number"},
    {fn::RANT, kRandom, "df", "t random number"},
    {fn::RANMVNORMAL, kRandom | kMatrix, "factor", "Multivariate Normal random vector"},
    {fn::RANLOGKERNEL, kRandom, "", "Log kernel of the last random draw"},
    {fn::RANWISHART, kRandom | kMatrix, "N,df", "Wishart random matrix with identity scale"},
    {fn::RANWISHARTF, kRandom | kMatrix, "factor,df", "Wishart random matrix from a factor"},
    {fn::RANWISHARTI, kRandom | kMatrix, "factor,df", "Inverse Wishart random matrix from a factor"},
    {fn::RANMAT, kRandom | kMatrix, "rows,columns", "Matrix of Normal random numbers"},
    {fn::RANSPHERE, kRandom | kMatrix, "N", "Random point on the unit sphere"},
    {fn::RANPERMUTE, kRandom, "N", "Random permutation of 1,...,N"},
    {fn::RANCOMBO, kRandom, "N,K", "Random combination of K of 1,...,N"},
    {fn::RANINTEGER, kRandom, "lower,upper", "Random integer"},
    {fn::RANBRANCH, kRandom, "probabilities", "Random branch given probabilities"},
    {fn::RANGRID, kRandom, "grid,density", "Random draw from a density on a grid"},
    {fn::RANMVPOST, kRandom, "H1,B1,H2,B2", "Random draw from a Normal posterior"},
    {fn::RANMVPOSTCMOM, kRandom, "cmom,variance,H,B", "Random draw from a Normal posterior given cross moments"},
    {fn::RANMVKRON, kRandom | kMatrix, "factor,B", "Random draw from a Kronecker Normal"},
    {fn::RANMVKRONCMOM, kRandom, "cmom,sigma,H,B", "Random draw from a Kronecker posterior given cross moments"},
    {fn::RSSCMOM, kMatrix, "cmom,B", "Residual sums of squares from cross moments"},
    {fn::SIGMACMOM, kMatrix, "cmom,B", "Residual covariance matrix from cross moments"},
};
// clang-format on
}  // namespace functions

namespace identifiers {
using namespace icat;
// clang-format off
constexpr IdentifierDescription kIdentifiers[] = {
    {kRegression | kNonlinear, "Coefficient Vector"},                                 // %BETA
    {kRegression, "Coefficient vector of a system estimate"},                          // %BETASYS
    {kTesting, "Test Statistic"},                                                      // %CDSTAT
    {kNonlinear, "Convergence criterion value at the end of estimation"},              // %CONVCRIT
    {kNonlinear, "1 if the estimation converged, else 0"},                             // %CONVERGED
    {kStatistical, "Cross moment matrix (CMOMENT)"},                                   // %CMOM
    {kRegression | kNonlinear, "Coefficients of the last system or model"},            // %COEFF
    {kStandard, "Series of Ones"},                                                     // CONSTANT
    {kNonlinear | kRegression, "Covariance matrix criterion"},                        // %CVCRIT
    {kRegression, "Durbin-Watson statistic"},                                          // %DURBIN
    {kSpectral, "Equivalent bandwidth of the last window"},                            // %EBW
    {kSpectral, "Equivalent degrees of freedom of the last window"},                   // %EDF
    {kUtility, "Number of the last error"},                                            // %ERRCODE
    {kSmoothing, "ESMOOTH Level Smoothing Parameter"},                                 // %ESALPHA
    {kSmoothing, "ESMOOTH Seasonal Smoothing Parameter"},                              // %ESDELTA
    {kSmoothing, "ESMOOTH Trend Smoothing Parameter"},                                 // %ESGAMMA
    {kNonlinear, "Function value at the end of optimization"},                         // %FUNCVAL
    {kStatistical, "1st percentile"},                                                  // %FRACT01
    {kStatistical, "5th percentile"},                                                  // %FRACT05
    {kStatistical, "10th percentile"},                                                 // %FRACT10
    {kStatistical, "25th percentile (lower quartile)"},                                // %FRACT25
    {kStatistical, "50th percentile (median)"},                                        // %FRACT50
    {kStatistical, "75th percentile (upper quartile)"},                                // %FRACT75
    {kStatistical, "90th percentile"},                                                 // %FRACT90
    {kStatistical, "95th percentile"},                                                 // %FRACT95
    {kStatistical, "99th percentile"},                                                 // %FRACT99
    {kTesting | kRegression, "F statistic of the regression"},                        // %FSTAT
    {kTesting | kRegression, "Significance level of the F statistic"},                // %FSIGNIF
    {kStandard | kNonlinear, "Conditional variance series of GARCH models"},           // %GARCHV
    {kUtility, "Integer variable for loops"},                                          // I
    {kUtility | kMenu, "1 when running interactively, 0 in batch mode"},               // %INTERACTIVE
    {kNonlinear, "Number of iterations taken"},                                        // %ITERS
    {kUtility, "Integer variable for loops"},                                          // J
    {kTesting | kStatistical, "Jarque-Bera normality statistic"},                      // %JBSTAT
    {kTesting | kStatistical, "Significance level of the Jarque-Bera statistic"},      // %JBSIGNIF
    {kTesting, "J statistic of overidentifying restrictions"},                         // %JSTAT
    {kTesting, "Significance level of the J statistic"},                               // %JSIGNIF
    {kRegression, "Log determinant of the residual covariance matrix"},                // %LOGDET
    {kStatistical, "Kappa statistic"},                                                 // %KAPPA
    {kStatistical, "Excess kurtosis"},                                                 // %KURTOSIS
    {kNonlinear, "Lagrange multipliers of constrained optimization"},                  // %LAGRANGE
    {kRegression | kNonlinear, "Log likelihood"},                                      // %LOGL
    {kStatistical, "Entry of the maximum"},                                            // %MAXENT
    {kStatistical, "Maximum value"},                                                   // %MAXIMUM
    {kStatistical, "Mean"},                                                            // %MEAN
    {kStatistical | kVar, "Vector of means"},                                          // %MEANV
    {kStatistical, "Median"},                                                          // %MEDIAN
    {kMenu, "Number of the item chosen from a menu"},                                  // %MENUCHOICE
    {kMenu, "Status of the last menu or dialog (1 OK, 0 Cancel)"},                     // %MENUSTATUS
    {kStatistical, "Entry of the minimum"},                                            // %MINENT
    {kStatistical, "Minimum value"},                                                   // %MINIMUM
    {kStandard, "Moving average part of ARMA residuals"},                              // %MVGAVGE
    {kStandard, "Missing value"},                                                      // %NA
    {kRegression, "Number of ARMA parameters"},                                        // %NARMA
    {kRegression, "Dimension of the cross moment matrix (its rows and columns)"},      // %NCMOM
    {kRegression, "Number of correct predictions (binary choice)"},                    // %NCORRECT
    {kRegression | kTesting, "Degrees of freedom"},                                    // %NDF
    {kTesting, "Degrees of freedom of the Q statistic"},                               // %NDFQ
    {kTesting, "Degrees of freedom of the last test"},                                 // %NDFTEST
    {kTesting, "Degrees of freedom of the J statistic"},                               // %NDFJ
    {kStatistical, "Number of missing entries"},                                       // %NMISS
    {kRegression | kStatistical, "Number of observations"},                            // %NOBS
    {kRegression, "Number of regressors"},                                             // %NREG
    {kRegression, "Number of regressors in the mean model"},                           // %NREGMEAN
    {kRegression, "Number of regressors of a system"},                                 // %NREGSYSTEM
    {kVar | kRegression, "Number of variables of a system"},                           // %NVAR
    {kNonlinear, "Number of free parameters"},                                         // %NFREE
    {kStandard, "Pi"},                                                                 // %PI
    {kVar, "Prior of a Bayesian VAR"},                                                 // %PRIOR
    {kFitted, "Cumulative distribution at the fitted index (PRJ)"},                    // %PRJCDF
    {kFitted, "Density at the fitted index (PRJ)"},                                    // %PRJDENSITY
    {kFitted, "Fitted value (PRJ)"},                                                   // %PRJFIT
    {kTesting, "Ljung-Box Q statistic"},                                               // %QSTAT
    {kTesting, "Significance level of the Q statistic"},                               // %QSIGNIF
    {kRegression, "Adjusted R-squared"},                                               // %RBARSQ
    {kUtility, "Last column of the report"},                                           // %REPORTCOL
    {kUtility, "Last row of the report"},                                              // %REPORTROW
    {kUtility, "Row of the tagged report cell"},                                       // %REPORTTAGROW
    {kUtility, "Column of the tagged report cell"},                                    // %REPORTTAGCOL
    {kRegression, "Residuals series"},                                                 // %RESIDS
    {kRegression, "R-squared"},                                                        // %RSQUARED
    {kRegression, "Serial correlation coefficient"},                                   // %RHO
    {kRegression, "Residual sum of squares"},                                          // %RSS
    {kSpectral, "Scale of the last taper"},                                            // %SCALETAP
    {kRegression, "Standard error of estimate squared"},                               // %SEESQ
    {kRegression, "Residual variance"},                                                // %SIGMASQ
    {kRegression | kVar, "Residual covariance matrix of a system"},                    // %SIGMA
    {kTesting, "Significance level of the last test"},                                 // %SIGNIF
    {kStatistical, "Skewness"},                                                        // %SKEWNESS
    {kRegression, "Standard errors of the coefficients"},                              // %STDERRS
    {kTesting, "Value of the linear combination tested"},                              // %SUMLC
    {kStandard, "Current entry of a series calculation"},                              // T
    {kForecast, "Theil U statistics of THEIL"},                                        // %THEIL
    {kStandard, "Range separator"},                                                    // TO
    {kTesting, "T times the uncentered R-squared"},                                    // %TRSQ
    {kTesting, "T times the centered R-squared"},                                      // %TRSQUARED
    {kRegression, "t statistics of the coefficients"},                                 // %TSTATS
    {kRegression, "Weighted sum of squares of the GMM criterion"},                     // %UZWZU
    {kStatistical, "Variance"},                                                        // %VARIANCE
    {kVar, "I minus the sum of the lag coefficient matrices of a VAR"},  // %VARLAGSUMS
    {kTesting, "Variance of the linear combination tested"},                           // %VARLC
    {kPanel, "Variance of the individual effects"},                                    // %VINDIV
    {kPanel, "Variance of the random component"},                                      // %VRANDOM
    {kPanel, "Variance of the time effects"},                                          // %VTIME
    {kRegression | kNonlinear, "Weighting matrix of GMM estimation"},                  // %WMATRIX
    {kStandard, "Result of a matrix instruction"},                                     // %X
    {kRegression | kNonlinear, "X'X inverse or covariance matrix of coefficients"},    // %XX
    {kRegression, "Covariance matrix of a system estimate"},                           // %XXSYS
    {kSpectral, "Complex matrix of frequency domain results"},                         // %Z
};
// clang-format on
}  // namespace identifiers
}  // namespace

// The span takes its length from the array bound, which the compiler counts from the initializer,
// so a new row needs no separate count to be updated. It only views the table: the array has
// static storage, so the span and the text pointers in its rows stay valid for the whole run and
// nobody frees them. A position in this span is the row number that a LookupIndex entry stores, so
// the rows must not be re-sorted for display; sorting belongs to the index. Each row also carries
// its fn code, which ties it to a function independently of its position.
std::span<const FunctionDescription> FunctionDescriptions() { return functions::kFunctions; }
// Position is the only link between a row and its variable, since a row holds no code and no name;
// the names at the ends of the rows are comments the compiler ignores. A row added, dropped or
// moved without the same change in kReservedVariables shifts every later description, and nothing
// in this table would stop the build. For example, %BETA, %BETASYS and %CDSTAT are rows 0, 1 and
// 2; with row 1 removed, "Test Statistic" would move to position 1 and be shown for %BETASYS. The
// span views static storage and takes its length from the array.
std::span<const IdentifierDescription> IdentifierDescriptions() { return identifiers::kIdentifiers; }

// The position of a string is its category value, so the order must follow the fcat bits: "Matrix"
// is at 3 and 1 << (3 - 1) = 0x4 is kMatrix, while "Utility" is at 13 and 1 << 12 = 0x1000 is
// kUtility. Swapping two strings would leave the filter working but put the wrong heading over its
// rows. "All" must stay first, because value 0 has no bit and selects every row. The explicit
// bound makes a surplus string a compile error, but a shortfall compiles and leaves null pointers
// at the end. The extern declaration in the header gives this const array external linkage.
const char* const kFunctionCategories[kCategoryCount] = {"All",
                                                         "Mathematical",
                                                         "Trigonometric",
                                                         "Matrix",
                                                         "Probability",
                                                         "Random Number Generation",
                                                         "String/Label",
                                                         "Date",
                                                         "Financial",
                                                         "Complex Numbers/Matrices",
                                                         "Equation/Regression Lists",
                                                         "Model",
                                                         "Polynomial",
                                                         "Utility"};
// The same position rule holds here against the icat bits, which differ from the fcat ones: value
// 7 is "Utility" in this list, 1 << 6 = 0x40, but "Date" in the function list. A mask therefore
// makes sense only for the index whose list it was chosen from. As an example, the %BETA row has
// kRegression | kNonlinear = 0x2 | 0x10 = 0x12, so it appears under value 2, "Regression", and
// value 5, "Nonlinear Estimation". Both lists share kCategoryCount, so a category added to one
// means raising the count and giving the other list an entry too, or its last pointer is null.
const char* const kIdentifierCategories[kCategoryCount] = {"All",
                                                           "Standard",
                                                           "Regression",
                                                           "Statistical",
                                                           "Hypothesis Testing",
                                                           "Nonlinear Estimation",
                                                           "Spectral/Frequency Domain",
                                                           "Utility",
                                                           "Exponential Smoothing",
                                                           "PRJ/Fitted Values",
                                                           "Menu",
                                                           "VAR",
                                                           "Forecast",
                                                           "Panel Data"};

}  // namespace lookup
