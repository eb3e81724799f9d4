/*
 * Builds the global table of built-in variables and gives instructions a way to write their
 * results into them by name. DefineReservedNames walks kReservedVariables, gives each name its
 * starting storage, then binds a few names to live program variables. The setters depend on that
 * table: each looks its name up through the global symbols, checks the entry's type and data, and
 * then writes. Replaceable hooks supply the built-in functions, the error number's address, the
 * error message sink and a notice of names being set.
 */
#include "core/workspace/reserved.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/workspace/arrays.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"

namespace {

// SetReservedValue compares an entry's whole type code with kInt and kReal to choose how many
// bytes to write, so these two must agree with the storage allocated for the same code.
constexpr uint16_t kVec = 0x12;
constexpr uint16_t kReal = 0x02;
constexpr uint16_t kInt = 0x01;
constexpr uint16_t kSym = 0x32;
constexpr uint16_t kRect = 0x22;
constexpr uint16_t kMarker = 0x00;
constexpr uint16_t kSeries = 0x42;
constexpr uint16_t kVecOfRect = 0x122;
constexpr uint16_t kComplexRect = 0x23;

// Null is a working state for each hook: no built-ins are defined, LastErrorNumberAddress supplies
// the address, and messages go to the alert hook.
BuiltinNamesHook g_builtinHook = nullptr;
ErrCodeAddressFn g_errCodeHook = nullptr;
ReservedMessageHook g_messageHook = nullptr;

void ReportMissingName(const char* name) {
  // The text is local to this call, so a hook that needs it later must copy it.
  const std::string text = FormatToString("Program Error - %s not Defined", name);
  if (g_messageHook != nullptr)
    g_messageHook(text.c_str());
  else
    Hooks().show_alert(text.c_str());
}

// The global entry of a reserved name, or null after reporting it.
SymbolEntry* FindReserved(const char* name) {
  SymbolEntry* e = SymFind(name, nullptr, GlobalSymbolTable());
  if (e == nullptr) ReportMissingName(name);
  return e;
}

// Gives null in three cases: an undefined name, an entry without data, and a type that is not an
// array. Only the first is reported; callers drop the other two silently.
ArrayDescriptor* ReservedArray(const char* name) {
  SymbolEntry* e = FindReserved(name);
  if (e == nullptr || e->data == nullptr) return nullptr;
  if (!(AggregateAttributes(TypeAggregate(e->type & kTypeMask)) & kAggIsArray)) return nullptr;
  return static_cast<ArrayDescriptor*>(e->data);
}

// The storage a reserved variable starts with: the markers and %RESIDS
// (the only series) have none of their own.
void* ReservedStorage(const ReservedVariable& r) {
  // Markers carry a series number in their data, or null for CONSTANT, rather than storage.
  // SetReservedValue leaves them alone because their type is neither INTEGER nor REAL.
  if (r.type == kMarker) {
    if (std::strcmp(r.name, "CONSTANT") == 0) return nullptr;
    if (std::strcmp(r.name, "%MVGAVGE") == 0) return SymDataFromNumber(kSeriesNumberMvgAvge);
    if (std::strcmp(r.name, "%GARCHV") == 0) return SymDataFromNumber(kSeriesNumberGarchV);
    if (std::strcmp(r.name, "TO") == 0) return SymDataFromNumber(kSeriesNumberTo);
  } else if (r.type == kSeries && std::strcmp(r.name, "%RESIDS") == 0) {
    return ResidsSeries();
  }
  // A marker added to the table without its own name test above would also fall through to this
  // allocation.
  return VarAllocStorageSub(r.type);
}

// Truncates toward zero: 2.9 gives 2 and -2.9 gives -2. The strict bound keeps the cast defined,
// and it also turns exactly -2147483648 into 0. Writing the test negated makes a NaN fail it too.
int32_t ToInteger(double v) {
  if (!IsValidValue(v) || !(std::fabs(v) < 2147483648.0)) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace

const ReservedVariable kReservedVariables[] = {
    {"%BETA", kVec},         {"%BETASYS", kVec},      {"%CDSTAT", kReal},      {"%CONVCRIT", kReal},
    {"%CONVERGED", kInt},    {"%CMOM", kSym},         {"%COEFF", kRect},       {"CONSTANT", kMarker},
    {"%CVCRIT", kReal},      {"%DURBIN", kReal},      {"%EBW", kReal},         {"%EDF", kReal},
    {"%ERRCODE", kInt},      {"%ESALPHA", kReal},     {"%ESDELTA", kReal},     {"%ESGAMMA", kReal},
    {"%FUNCVAL", kReal},     {"%FRACT01", kReal},     {"%FRACT05", kReal},     {"%FRACT10", kReal},
    {"%FRACT25", kReal},     {"%FRACT50", kReal},     {"%FRACT75", kReal},     {"%FRACT90", kReal},
    {"%FRACT95", kReal},     {"%FRACT99", kReal},     {"%FSTAT", kReal},       {"%FSIGNIF", kReal},
    {"%GARCHV", kMarker},    {"I", kInt},             {"%INTERACTIVE", kInt},  {"%ITERS", kInt},
    {"J", kInt},             {"%JBSTAT", kReal},      {"%JBSIGNIF", kReal},    {"%JSTAT", kReal},
    {"%JSIGNIF", kReal},     {"%LOGDET", kReal},      {"%KAPPA", kReal},       {"%KURTOSIS", kReal},
    {"%LAGRANGE", kVec},     {"%LOGL", kReal},        {"%MAXENT", kInt},       {"%MAXIMUM", kReal},
    {"%MEAN", kReal},        {"%MEANV", kVec},        {"%MEDIAN", kReal},      {"%MENUCHOICE", kInt},
    {"%MENUSTATUS", kInt},   {"%MINENT", kInt},       {"%MINIMUM", kReal},     {"%MVGAVGE", kMarker},
    {"%NA", kReal},          {"%NARMA", kInt},        {"%NCMOM", kInt},        {"%NCORRECT", kInt},
    {"%NDF", kInt},          {"%NDFQ", kInt},         {"%NDFTEST", kInt},      {"%NDFJ", kInt},
    {"%NMISS", kInt},        {"%NOBS", kInt},         {"%NREG", kInt},         {"%NREGMEAN", kInt},
    {"%NREGSYSTEM", kInt},   {"%NVAR", kInt},         {"%NFREE", kInt},        {"%PI", kReal},
    {"%PRIOR", kRect},       {"%PRJCDF", kReal},      {"%PRJDENSITY", kReal},  {"%PRJFIT", kReal},
    {"%QSTAT", kReal},       {"%QSIGNIF", kReal},     {"%RBARSQ", kReal},      {"%REPORTCOL", kInt},
    {"%REPORTROW", kInt},    {"%REPORTTAGROW", kInt}, {"%REPORTTAGCOL", kInt}, {"%RESIDS", kSeries},
    {"%RSQUARED", kReal},    {"%RHO", kReal},         {"%RSS", kReal},         {"%SCALETAP", kReal},
    {"%SEESQ", kReal},       {"%SIGMASQ", kReal},     {"%SIGMA", kSym},        {"%SIGNIF", kReal},
    {"%SKEWNESS", kReal},    {"%STDERRS", kVec},      {"%SUMLC", kReal},       {"T", kInt},
    {"%THEIL", kVecOfRect},  {"TO", kMarker},         {"%TRSQ", kReal},        {"%TRSQUARED", kReal},
    {"%TSTATS", kVec},       {"%UZWZU", kReal},       {"%VARIANCE", kReal},    {"%VARLAGSUMS", kRect},
    {"%VARLC", kReal},       {"%VINDIV", kReal},      {"%VRANDOM", kReal},     {"%VTIME", kReal},
    {"%WMATRIX", kSym},      {"%X", kRect},           {"%XX", kSym},           {"%XXSYS", kSym},
    {"%Z", kComplexRect},
};
// Derived from the table, so adding a row needs no second edit.
const int32_t kReservedVariableCount = sizeof kReservedVariables / sizeof kReservedVariables[0];

namespace {
// The headless user menus' choice lands here while the program starts.
const bool g_menu_choice_bound =
    (SetMenuChoiceReceiver([](int32_t choice) { SetReservedValue("%MENUCHOICE", choice); }), true);
}  // namespace

// After the swap the parameter holds the previous hook, which is returned so a caller can restore
// it later. The other hook setters work the same way.
BuiltinNamesHook SetBuiltinNamesHook(BuiltinNamesHook hook) {
  std::swap(hook, g_builtinHook);
  return hook;
}
ErrCodeAddressFn SetErrCodeAddressHook(ErrCodeAddressFn fn) {
  std::swap(fn, g_errCodeHook);
  return fn;
}
ReservedMessageHook SetReservedMessageHook(ReservedMessageHook hook) {
  std::swap(hook, g_messageHook);
  return hook;
}

void DefineReservedNames() {
  // Must come first, since everything defined below goes into the new table.
  NewGlobalTable();
  if (g_builtinHook != nullptr) g_builtinHook();
  for (int32_t i = 0; i < kReservedVariableCount; ++i) {
    const ReservedVariable& r = kReservedVariables[i];
    SymDefine(r.name, kSymVariable, r.type, ReservedStorage(r), kDefineReserved);
  }
  // Needs the loop above: the value is stored by name into storage allocated there.
  SetReservedValue("%PI", 3.141592653589793);
  SetReservedValue("%NA", MissingValue);
  // Replaces the storage the loop gave T with the address of CurrentEntry, so T follows the
  // evaluator without copying, and setting T moves the current entry itself.
  SymDefine("T", kSymVariable, kInt, &CurrentEntry, kDefineReserved);
  int32_t* errCode = g_errCodeHook != nullptr ? g_errCodeHook() : LastErrorNumberAddress();
  SymDefine("%ERRCODE", kSymVariable, kInt, errCode, kDefineReserved);
}

namespace {
ReservedSetNotice g_setNotice = nullptr;
}  // namespace

ReservedSetNotice SetReservedSetNotice(ReservedSetNotice notice) {
  std::swap(notice, g_setNotice);
  return notice;
}

// Called by the setters before or after their lookup, so a notice alone does not prove that a
// value was stored.
void NoteReservedSet(const char* name) {
  if (g_setNotice != nullptr) g_setNotice(name);
}

void SetReservedScalar(const char* name, const int32_t* value) { SetReservedValue(name, *value); }
void SetReservedScalar(const char* name, const double* value) { SetReservedValue(name, *value); }

void SetReservedValue(const char* name, int32_t value) {
  NoteReservedSet(name);
  SymbolEntry* e = FindReserved(name);
  if (e == nullptr || e->data == nullptr) return;
  if (e->type == kInt)
    *static_cast<int32_t*>(e->data) = value;
  else if (e->type == kReal)
    *static_cast<double*>(e->data) = value;
}

void SetReservedValue(const char* name, double value) {
  NoteReservedSet(name);
  SymbolEntry* e = FindReserved(name);
  if (e == nullptr || e->data == nullptr) return;
  // The same REAL result can go to either kind of entry: 7.8 is stored as 7 in an INTEGER and
  // unchanged in a REAL.
  if (e->type == kInt)
    *static_cast<int32_t*>(e->data) = ToInteger(value);
  else if (e->type == kReal)
    std::memcpy(e->data, &value, sizeof value);
}

void SetReservedArrayAlias(const char* name, int32_t rows, int32_t columns, void* data) {
  ArrayDescriptor* a = ReservedArray(name);
  if (a == nullptr) return;
  // Passing 0 rows with null data gives no notice, so emptying the variable does not count as
  // publishing a result. Passing 3 rows with null data does.
  if (rows > 0 || data != nullptr) NoteReservedSet(name);
  if (data == nullptr) {
    DimensionArray(a, rows, columns, nullptr);
    return;
  }
  DimensionArray(a, rows, columns, data);
}

void SetReservedMatrix(const char* name, int32_t rows, int32_t columns, const void* values) {
  // Unlike the alias call, this gives notice before the lookup, even for a name that turns out to
  // be undefined or not an array.
  NoteReservedSet(name);
  ArrayDescriptor* a = ReservedArray(name);
  if (a == nullptr) return;
  SetArrayValues(a, values, rows, columns);
  // The values are now the array's own copy, so a mark left by an earlier alias is cleared. The
  // caller may release its values after this call.
  a->outsideData = 0;
}
