#include "instructions/programming/setseries.h"

#include "instructions/functions/builtins.h"
#include "instructions/shared/regressors.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/io/charinput.h"
#include "core/base/complex.h"
#include "core/lang/exprcompile.h"
#include "core/io/inputstack.h"
#include "core/program/progcompile.h"
#include "core/base/dynarray.h"
#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/lang/formulas.h"
#include "core/lang/models.h"
#include "core/lang/blockeval.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/base/missing.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"
#include "core/base/names.h"
#include "core/lang/parmsets.h"

namespace {
constexpr TypeCode kRealSeries = 0x42;
constexpr TypeCode kComplexSeries = 0x43;

// Per-entry loops raise the panel check for their duration, and leave T as they found it,
// also when an evaluation unwinds.
struct EntryLoopScope {
  int32_t saved_entry = CurrentEntry;
  EntryLoopScope() { PanelLagCheck = 1; }
  ~EntryLoopScope() {
    PanelLagCheck = 0;
    CurrentEntry = saved_entry;
  }
};

// A per-entry parameter or option holds a copy of its code block; the slot's type keeps
// only the low 12 bits of the code-value type, so the pointer alone tells.
int64_t* SlotCode(int n) { return static_cast<int64_t*>(Slot(n).value.p); }
int64_t* OptionCode(int index) { return OptionGiven(index) ? static_cast<int64_t*>(OptionPointer(index)) : nullptr; }

// One evaluation at CurrentEntry as a REAL; no value reads as the missing value.
inline double EvaluateReal(int64_t* code) {
  const int type = RunExpression(code);
  const EvalCell* cell = EvalResultCell();
  switch (type & 0xFFF) {
    case kTypeReal: return cell->d;
    case kTypeInteger: return static_cast<double>(cell->i);
    default: return MissingValue;
  }
}

Complex EvaluateComplex(int64_t* code) {
  const int type = RunExpression(code);
  const EvalCell* cell = EvalResultCell();
  switch (type & 0xFFF) {
    case kTypeComplex: return cell->c;
    case kTypeReal: return Complex{cell->d, 0.0};
    case kTypeInteger: return Complex{static_cast<double>(cell->i), 0.0};
    default: return Complex{MissingValue, MissingValue};
  }
}

bool ExpressionRunnerReady(const int64_t* code) { return PrepareCodeBlock(const_cast<int64_t*>(code)); }
bool ExpressionRunnerValue(const int64_t* code, double* value) {
  const int type = RunExpression(const_cast<int64_t*>(code));
  if ((type & 0xFFF) == kTypeReal) {
    *value = EvalResultCell()->d;
    return true;
  }
  if ((type & 0xFFF) == kTypeInteger) {
    *value = EvalResultCell()->i;
    return true;
  }
  return false;
}
const ExpressionRunner kRunner = {ExpressionRunnerReady, ExpressionRunnerValue};

// The range of slots first and first+1, with the defaults and the SMP mask applied.
EntryRange InstructionRange(int first_slot, int smp_option, bool complex_default) {
  EntryRange range;
  RangeInitUnset(&range);
  const ParameterSlot& a = Slot(first_slot);
  const ParameterSlot& b = Slot(first_slot + 1);
  range.first = EntryParamOrUnset(a.value.i, a.type != 0);
  range.last = EntryParamOrUnset(b.value.i, b.type != 0);
  if (complex_default) {
    ApplyComplexDefaultRange(&range);
    if (range.last == kRangeUnset || range.last < 1) RaiseError(513);
  } else {
    ApplyDefaultRange(&range);
  }
  // Without an SMP expression the SMPL's excluded entries are skipped. The
  // frequency-domain range of complex series never takes the SMPL's ends, nor
  // its mask.
  int64_t* mask_code = OptionCode(smp_option);
  if (mask_code || !complex_default) BuildMaskFromExpression(&range, mask_code);
  return range;
}

SeriesRecord* SlotSeries(int n, const char* verb, const char* what) {
  const ParameterSlot& s = Slot(n);
  if (s.type == 0 || s.value.p == nullptr) RaiseError(403, verb, what);
  return static_cast<SeriesRecord*>(s.value.p);
}

// ---- SET / CSET ---------------------------------------------------------------
OptionList g_set_options;
OptionList g_cset_options;
enum { kSetScr = 0, kSetFir = 1, kSetSmp = 2 };

// Entries of the range that the SMPL or SMP= leaves out.
inline bool Skipped(const EntryRange& range, int64_t t) {
  const uint8_t* m = range.mask.At(t);
  return m && *m == 0;
}

// A new series' range left unset for SET (from .. last) gets the initial value
// wherever SET did not write it, also when an entry's evaluation raises.
struct UnsetEntries {
  SeriesRecord* series;
  int64_t from, last;  // wide: the last entry may be the largest INTEGER
  ~UnsetEntries() { Settle(); }
  void Settle() {
    if (from <= last) SeriesInitEntries(series, static_cast<int32_t>(from), static_cast<int32_t>(last));
    from = last + 1;
  }
};

// Entries start .. last of a SET, a run of entries at a time, into the storage that
// holds entry start at dest (the series or its scratch array). Entries still unset
// that the mask leaves out take the missing value. Returns the entry at which the
// caller goes on entry by entry: last + 1 when all are done, else the first entry of
// the run that needs the machine.
int64_t SetByBlocks(BlockExpression& block, const EntryRange& range, int64_t start, int64_t last, double* dest,
                    UnsetEntries& unset_entries) {
  double values[kBlockEntries];
  // Straight into the storage when every entry is written and none is read.
  const bool direct = !range.mask && !block.ReadsWritten();
  for (int64_t from = start; from <= last; from += kBlockEntries) {
    const int count = static_cast<int>(std::min<int64_t>(kBlockEntries, last - from + 1));
    double* out = dest + (from - start);
    if (!block.Run(static_cast<int32_t>(from), count, direct ? out : values)) return from;
    const bool unset = unset_entries.from <= unset_entries.last;
    if (range.mask) {
      for (int k = 0; k < count; ++k) {
        if (!Skipped(range, from + k)) out[k] = values[k];
        else if (unset) out[k] = MissingValue;
      }
    } else if (!direct) {
      std::memcpy(out, values, sizeof(double) * static_cast<size_t>(count));
    }
    if (unset) unset_entries.from = from + count;
  }
  return last + 1;
}

// Writes entries of a series of doubles or complex numbers. The storage address is
// looked up again whenever the series' storage moved during an evaluation.
template <class V, V (*Evaluate)(int64_t*)>
void SetEntries(SeriesRecord* series, EntryRange& range, bool scratch, int64_t* first_code, int64_t* code,
                const char* usage) {
  constexpr bool kReal = std::is_same_v<V, double>;
  BlockExpression block;
  bool by_blocks = false;
  SeriesSpan span;
  UnsetEntries unset{series, 1, 0};
  // A new series written whole a run at a time: its entries are set as they are
  // computed, not filled with the missing value first.
  if (kReal && code && !scratch && !first_code && series->base == nullptr && WorthRuns(range.first, range.last) &&
      block.Prepare(code, BlockExpression::Form::kValue, series) && !block.ReadsWritten()) {
    bool left_unset = false;
    span = SeriesPrepareWriteUnset(series, &range, &left_unset);
    if (left_unset) unset.from = range.first, unset.last = std::max(range.first, range.last);
    by_blocks = true;
  } else {
    span = SeriesPrepareWrite(series, &range);
  }
  uint32_t generation = series->generation;
  const int32_t first = range.first, last = range.last;
  EntryVector<V> work;
  if (scratch) {
    auto* data = static_cast<V*>(HostTempAlloc(sizeof(V) * static_cast<size_t>(last - first + 1)));
    for (int32_t k = 0; k <= last - first; ++k) data[k] = V{};
    work = EntryVector<V>{data, first, last};
  }
  auto target = [&](int64_t t) -> V* {
    if (scratch) return &work[t];
    if (series->generation != generation) {
      span = SeriesGetData(series);
      generation = series->generation;
    }
    return static_cast<V*>(span.At(t));
  };
  int64_t start = first;
  {
    EntryLoopScope scope;
    if (first_code) {
      PrepareCodeBlock(first_code);
      CurrentEntry = first;
      const V v = Evaluate(first_code);
      if (V* p = target(first)) *p = v;
      ++start;
    }
    if (start <= last) {
      if (!code) RaiseError(303, usage);
      PrepareCodeBlock(code);
      int64_t t = start;
      if constexpr (kReal) {
        if (!by_blocks && WorthRuns(start, last))
          by_blocks = block.Prepare(code, BlockExpression::Form::kValue, scratch ? nullptr : series);
        if (V* dest = by_blocks ? target(start) : nullptr) {
          t = SetByBlocks(block, range, start, last, dest, unset);
          // The rest goes entry by entry, and may read any entry.
          unset.Settle();
        }
      }
      const bool masked = static_cast<bool>(range.mask);
      for (; t <= last; ++t) {
        if (masked && Skipped(range, t)) continue;
        CurrentEntry = static_cast<int32_t>(t);
        const V v = Evaluate(code);
        if (V* p = target(t)) *p = v;
      }
    }
  }
  if (scratch) {
    span = SeriesGetData(series);
    for (int64_t t = first; t <= last; ++t)
      if (V* p = static_cast<V*>(span.At(t))) *p = work[t];
  }
}

void SetSeriesInstruction() {
  SeriesRecord* series = SlotSeries(1, "SET", "series");
  EntryRange range = InstructionRange(2, kSetSmp, false);
  SetRealSeriesOverRange(series, range, OptionGiven(kSetScr) && OptionInt(kSetScr), OptionCode(kSetFir),
                         SlotCode(4));
}

void SetComplexSeriesInstruction() {
  SeriesRecord* series = SlotSeries(1, "CSET", "series");
  EntryRange range = InstructionRange(2, kSetSmp, true);
  SetEntries<Complex, EvaluateComplex>(series, range, OptionGiven(kSetScr) && OptionInt(kSetScr),
                                       OptionCode(kSetFir), SlotCode(4), "CSET series start end = expression(T)");
}

// ---- SST ------------------------------------------------------------------------
OptionList g_sst_options;
enum { kSstSmp = 0, kSstPro = 1, kSstMax = 2, kSstMin = 3, kSstMea = 4 };
enum class SumOp { kSum, kProduct, kMaximum, kMinimum };

void SumStatisticsInstruction() {
  auto on = [](int i) { return OptionGiven(i) && OptionInt(i) != 0; };
  const bool mean = on(kSstMea);
  SumOp op = SumOp::kSum;
  if (mean || !(on(kSstPro) || on(kSstMax) || on(kSstMin))) op = SumOp::kSum;
  else if (on(kSstPro)) op = SumOp::kProduct;
  else if (on(kSstMax)) op = SumOp::kMaximum;
  else op = SumOp::kMinimum;

  EntryRange range = InstructionRange(1, kSstSmp, false);
  int32_t count = 0, extreme_entry = 0;
  {
    EntryLoopScope scope;
    const int32_t slots = ParameterCount();
    for (int n = 3; n <= slots; n += 2) {
      int64_t* code = SlotCode(n);
      if (!code) break;
      PrepareCodeBlock(code);
      double acc = op == SumOp::kProduct ? 1.0 : 0.0;
      bool have = false;
      count = 0;
      extreme_entry = 0;
      // Entries are taken in order, whether their values come a run at a time or one by one.
      auto take = [&](int64_t t, double v) {
        ++count;
        switch (op) {
          case SumOp::kSum: acc = (IsValidValue(acc) && IsValidValue(v)) ? acc + v : MissingValue; break;
          case SumOp::kProduct: acc = (IsValidValue(acc) && IsValidValue(v)) ? acc * v : MissingValue; break;
          // A missing value is not data: it never becomes the maximum or minimum.
          case SumOp::kMaximum:
            if (IsValidValue(v) && (!have || v > acc)) acc = v, extreme_entry = static_cast<int32_t>(t), have = true;
            break;
          case SumOp::kMinimum:
            if (IsValidValue(v) && (!have || v < acc)) acc = v, extreme_entry = static_cast<int32_t>(t), have = true;
            break;
        }
      };
      int64_t t = range.first;  // wide: the range may end at the largest INTEGER
      BlockExpression block;
      if (WorthRuns(range.first, range.last) && block.Prepare(code, BlockExpression::Form::kValue, nullptr)) {
        double values[kBlockEntries];
        for (; t <= range.last; t += kBlockEntries) {
          const int n = static_cast<int>(std::min<int64_t>(kBlockEntries, int64_t(range.last) - t + 1));
          if (!block.Run(static_cast<int32_t>(t), n, values)) break;
          for (int k = 0; k < n; ++k)
            if (!Skipped(range, t + k)) take(t + k, values[k]);
        }
      }
      for (; t <= range.last; ++t) {
        if (!RangeUsesEntry(&range, t)) continue;
        CurrentEntry = static_cast<int32_t>(t);
        take(t, EvaluateReal(code));
      }
      double result = acc;
      if ((op == SumOp::kMaximum || op == SumOp::kMinimum) && !have) result = MissingValue;
      if (count == 0) result = (op == SumOp::kSum) ? 0.0 : MissingValue;
      if (mean && count > 0 && IsValidValue(result)) result /= count;
      const ParameterSlot& out = Slot(n + 1);
      if (out.type != 0 && out.value.p) *static_cast<double*>(out.value.p) = result;
    }
  }
  SetReservedValue("%NOBS", count);
  if (op == SumOp::kMaximum) SetReservedValue("%MAXENT", extreme_entry);
  if (op == SumOp::kMinimum) SetReservedValue("%MINENT", extreme_entry);
}


// ---- FRML -----------------------------------------------------------------------
OptionList g_frml_options;
enum { kFrmEqu = 0, kFrmLas, kFrmIde, kFrmAdd, kFrmPar, kFrmNam, kFrmVec, kFrmVar, kFrmRes, kFrmFix, kFrmReg };

bool Switch(int i) { return OptionGiven(i) && OptionInt(i) != 0; }

std::string OptionLabel(int i) {
  if (!OptionGiven(i) || !OptionPointer(i)) return {};
  std::string s(static_cast<const char*>(OptionPointer(i)), 16);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The coefficients of a linear formula become free parameters of PAR's set
// (emptied first unless ADD) or, with ADD alone, of the default set: the
// vector's elements labelled by their terms, or the variables NAM1, NAM2 ...
void AddFormulaCoefficients(int32_t count, const EquationTerm* terms, ArrayDescriptor* vector,
                            const std::string& prefix) {
  auto* given = OptionGiven(kFrmPar) ? static_cast<Parmset*>(OptionPointer(kFrmPar)) : nullptr;
  Parmset* target = given != nullptr ? given : DefaultParmset();
  if (given != nullptr && !Switch(kFrmAdd))
    ClearParmset(target);
  else
    EnsureParmsetArrays(target);
  for (int32_t k = 0; k < count; ++k) {
    if (vector != nullptr) {
      const SeriesRecord* series = terms[k].series;
      const char* label = FormatRegressorLabel(series ? SeriesGetNumber(series) : 0, terms[k].lag);
      AppendParmsetVectorElement(target, label, vector, k + 1);
      continue;
    }
    char name[17];
    NameWithNumber(name, prefix.c_str(), k + 1);
    for (char* p = name; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    AppendParmsetVariable(target, name, static_cast<double*>(FindOrCreateVariable(name, kTypeReal)));
  }
}

std::vector<EquationTerm> TermsOfPairs(const SeriesLagPair* pairs, int32_t count) {
  std::vector<EquationTerm> terms(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) terms[size_t(i)] = {SeriesByNumber(pairs[i].series), pairs[i].lag};
  return terms;
}

bool StatementEnded() {
  const int ch = InputSkipBlanks();
  return ch == '\n' || ch == kEndOfInput;
}

bool RegressorListForm() { return Switch(kFrmReg) && !OptionGiven(kFrmEqu) && !Switch(kFrmLas); }

// FRML(REGRESSORS) formula [dependent]: the dependent series may follow the
// formula. Compiled code keeps its block, or a 0 word, ahead of the card.
void CompileRegressorListDependent() {
  if (StatementEnded()) {
    IntArrayAppend(CurrentCompileCode(), 0);
    return;
  }
  if (!CompileExpression(TemplateWord(kParamValue, kRealSeries), kCtxParameter)) RaiseSyntaxError(105);
  AppendExpressionToCode();
}

SeriesRecord* RegressorListDependent() {
  auto take = [](int type) {
    return (type & 0xFFF) == kRealSeries ? static_cast<SeriesRecord*>(EvalResultCell()->p) : nullptr;
  };
  if (GetInterpreterMode() == kModeRunning) {
    CurrentCodeBlock& cc = CurrentCode();
    if (*cc.position == 0) {
      ++cc.position;
      return nullptr;
    }
    return take(RunCodeExpression());
  }
  if (StatementEnded()) return nullptr;
  if (!CompileExpression(TemplateWord(kParamValue, kRealSeries), kCtxParameter)) RaiseSyntaxError(105);
  return take(RunExpression(CurrentExpressionCode().data()));
}

// The linear formula of an equation (EQU), of the last regression (LAS) or
// of a regressor list on the card (REG, all coefficients 0).
void FormulaFromEquation(FormulaRecord* formula) {
  const std::string prefix = OptionLabel(kFrmNam);
  auto* vector = OptionGiven(kFrmVec) ? static_cast<ArrayDescriptor*>(OptionPointer(kFrmVec)) : nullptr;
  const bool into_set = Switch(kFrmAdd) || OptionGiven(kFrmPar);
  if (into_set && !vector && prefix.empty()) RaiseError(210, "FRML with ADDPARMS or PARMSET", "VECTOR or NAMES");
  const char* names = prefix.empty() ? nullptr : prefix.c_str();
  const double variance = OptionGiven(kFrmVar) ? OptionReal(kFrmVar, 0.0) : 0.0;
  std::vector<EquationTerm> terms;
  if (Switch(kFrmLas)) {
    const LastRegressionView last = ReadLastRegression();
    if (!(last.kind & kRegKindSingleEquation) || !(last.kind & kRegKindRegressors)) RaiseError(1401);
    terms = TermsOfPairs(last.regressors, last.count);
    // The coefficients are read before anything below can replace the store.
    const std::vector<double> coefficients(last.coefficients, last.coefficients + last.count);
    FormulaBuildLinear(formula, last.count, terms.data(), coefficients.data(), names, vector);
    formula->dependent = last.dependent;
    formula->identity = 0;
    formula->variance = variance;
  } else if (RegressorListForm()) {
    SeriesRecord* dependent = RegressorListDependent();
    const std::vector<SeriesLagPair> pairs = CardRegressorPairs();
    terms = TermsOfPairs(pairs.data(), static_cast<int32_t>(pairs.size()));
    FormulaBuildLinear(formula, static_cast<int32_t>(terms.size()), terms.data(), nullptr, names, vector);
    formula->dependent = dependent;
    formula->identity = 0;
    formula->variance = variance;
  } else {
    auto* eq = static_cast<EquationRecord*>(OptionPointer(kFrmEqu));
    if (!eq) RaiseError(403, "FRML", "equation");
    EquationCheckDefined(eq, false);
    terms.assign(eq->terms, eq->terms + eq->count);
    FormulaBuildLinear(formula, eq->count, eq->terms, EquationCoefficients(eq), names, vector);
    formula->dependent = eq->dependent;
    formula->identity = eq->identity;
    formula->residuals = eq->residuals;
    formula->residuals.ownsStorage = 0;  // the equation keeps its residual storage
    formula->variance = EquationGetVariance(eq);
  }
  formula->fixed = 0;
  if (into_set) AddFormulaCoefficients(static_cast<int32_t>(terms.size()), terms.data(), vector, prefix);
}

// Compiled code keeps the dependent's block (or a 0 word) and the formula's block.
void FormulaFromExpression(FormulaRecord* formula, TypeCode base) {
  const uint8_t mode = GetInterpreterMode();
  SeriesRecord* dependent = nullptr;
  auto take_dependent = [&](int type) {
    if ((type & 0xFFF) == kRealSeries) dependent = static_cast<SeriesRecord*>(EvalResultCell()->p);
  };
  if (mode == kModeRunning) {
    CurrentCodeBlock& cc = CurrentCode();
    if (*cc.position == 0) {
      ++cc.position;
    } else {
      take_dependent(RunCodeExpression());
    }
    int64_t* block = cc.position;
    cc.position += block[kCodeLength];
    std::vector<int64_t> code(block, block + block[kCodeLength]);
    // The '&' operands: [count] then per operand [position][its block].
    const int64_t count = *cc.position++;
    for (int64_t k = 0; k < count; ++k) {
      const auto position = static_cast<int32_t>(*cc.position++);
      int64_t* operand = cc.position;
      cc.position += operand[kCodeLength];
      FixAmpersandOperand(code.data(), position, operand);
    }
    FormulaSetCode(formula, static_cast<int32_t>(code.size()), code.data());
  } else {
    int ch = InputSkipBlanks();
    bool have_dependent = false;
    if (ch != '=') {
      if (!CompileExpression(TemplateWord(kParamValue, kRealSeries), kCtxBeforeEqual)) RaiseSyntaxError(105);
      have_dependent = true;
      if (mode == kModeCompiling)
        AppendExpressionToCode();
      else
        take_dependent(RunExpression(CurrentExpressionCode().data()));
      ch = InputSkipBlanks();
    }
    if (ch != '=') RaiseSyntaxError(105);
    InputGetChar();
    if (mode == kModeCompiling && !have_dependent) IntArrayAppend(CurrentCompileCode(), 0);
    if (!CompileExpression(TemplateWord(kParamPerEntry, base), kCtxAmpersandList))
      RaiseError(303, "FRML formula [dependent] = expression");
    // Operands written after '&' keep the value they have when FRML runs.
    const std::vector<AmpersandOperand> operands = CompiledAmpersandOperands();
    if (mode == kModeCompiling) {
      AppendExpressionToCode();
      DynArray* out = CurrentCompileCode();
      IntArrayAppend(out, static_cast<int64_t>(operands.size()));
      for (const AmpersandOperand& a : operands) {
        IntArrayAppend(out, a.position);
        IntArrayAppendFrom(out, static_cast<int32_t>(a.block.size()), a.block.data());
      }
      return;
    }
    std::vector<int64_t> code = CurrentExpressionCode();
    for (AmpersandOperand a : operands) FixAmpersandOperand(code.data(), a.position, a.block.data());
    FormulaSetCode(formula, static_cast<int32_t>(code.size()), code.data());
  }
  formula->dependent = dependent;
  formula->identity = Switch(kFrmIde) ? 1 : 0;
  formula->fixed = Switch(kFrmFix) ? 1 : 0;
  formula->variance = OptionGiven(kFrmVar) ? OptionReal(kFrmVar, 0.0) : 0.0;
}

void FormulaInstruction() {
  const bool compiling = GetInterpreterMode() == kModeCompiling;
  const bool linear = OptionGiven(kFrmEqu) || Switch(kFrmLas) || Switch(kFrmReg);
  const ParameterSlot& slot = Slot(1);
  if (compiling) {
    // The linear forms read everything from their options when they run,
    // the regressor list's dependent series aside.
    if (!linear) FormulaFromExpression(nullptr, TypeBase(static_cast<TypeCode>(slot.type)));
    else if (RegressorListForm()) CompileRegressorListDependent();
    return;
  }
  if (slot.type == 0 || !slot.value.p) RaiseError(403, "FRML", "frml");
  auto* formula = static_cast<FormulaRecord*>(slot.value.p);
  const TypeCode base = TypeBase(static_cast<TypeCode>(slot.type));
  if (linear) {
    if (base != kTypeReal) RaiseError(122, "FRML[REAL]", "Other FRML");
    FormulaFromEquation(formula);
  } else {
    FormulaFromExpression(formula, base);
  }
}

// ---- GSET -----------------------------------------------------------------------
OptionList g_gset_options;
enum { kGsetSmp = 0 };

// The expression is compiled per entry as an assignment to the element whose address
// the code block carries (right after the per-entry prologue); each entry puts its
// own address there before the code runs. Compiled code keeps the block after the
// instruction's parameters.
// A name GSET met for the first time was made a series of no particular type: it
// becomes the SERIES[REAL] a user expects from a new name.
SeriesRecord* MakeRealSeries(SeriesRecord* series) {
  char name[33];
  std::memcpy(name, series->name, sizeof name);
  SeriesInitRecord(series, kTypeReal);
  SeriesSetName(series, name);
  SeriesRegister(series, kTypeReal);
  SymDefine(name, kSymVariable, kRealSeries, series, kDefineGlobal);
  return series;
}

void SetGeneralSeriesInstruction() {
  const uint8_t mode = GetInterpreterMode();
  const ParameterSlot& slot = Slot(1);
  if (mode != kModeCompiling && (slot.type == 0 || !slot.value.p)) RaiseError(403, "GSET", "series");
  // Compiled code makes a new name the REAL series as it compiles, so that the
  // later statements of its block compile against what the name will be.
  auto* series = static_cast<SeriesRecord*>(mode == kModeCompiling ? slot.compiled_global : slot.value.p);
  if (series && series->elementType == kTypeAny) series = MakeRealSeries(series);
  // The element type is known only when the series is: compiled code takes the
  // declared type of the series parameter (a new name is a REAL series).
  TypeCode element = series ? series->elementType : TypeBase(static_cast<TypeCode>(slot.type));
  if (element == kTypeAny) element = kTypeReal;
  int64_t* block = nullptr;
  std::vector<int64_t> code;
  if (mode == kModeRunning) {
    CurrentCodeBlock& cc = CurrentCode();
    block = cc.position;
    cc.position += block[kCodeLength];
  } else {
    if (!CompileExpression(TemplateWord(kParamPerEntry, element), kCtxAssignTo))
      RaiseError(303, "GSET series start end = expression(T)");
    if (mode == kModeCompiling) {
      AppendExpressionToCode();
      return;
    }
    code = CurrentExpressionCode();
    block = code.data();
  }
  const bool prologue = block[kCodeStart] == op::CopyBlock || block[kCodeStart] == op::NoPrologue;
  if (!prologue || block[kCodeStart + 1] != op::PushGlobal) MOLV_PROGRAM_BUG();
  int64_t* address = &block[kCodeStart + 2];
  EntryRange range = InstructionRange(2, kGsetSmp, false);
  SeriesSpan span = SeriesPrepareWrite(series, &range);
  uint32_t generation = series->generation;
  PrepareCodeBlock(block);
  EntryLoopScope scope;
  int64_t t = range.first;  // wide: the range may end at the largest INTEGER
  // A REAL series a run of entries at a time.
  BlockExpression runs;
  if (series->elementType == kTypeReal && WorthRuns(range.first, range.last) &&
      runs.Prepare(block, BlockExpression::Form::kStoreReal, series)) {
    double values[kBlockEntries];
    for (; t <= range.last; t += kBlockEntries) {
      const int n = static_cast<int>(std::min<int64_t>(kBlockEntries, int64_t(range.last) - t + 1));
      if (!runs.Run(static_cast<int32_t>(t), n, values)) break;
      for (int k = 0; k < n; ++k)
        if (!Skipped(range, t + k))
          if (void* element = span.At(t + k)) std::memcpy(element, &values[k], sizeof(double));
    }
  }
  for (; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    CurrentEntry = static_cast<int32_t>(t);
    if (series->generation != generation) {
      span = SeriesGetData(series);
      generation = series->generation;
    }
    void* element_address = span.At(t);
    if (!element_address) continue;
    *address = static_cast<int64_t>(reinterpret_cast<intptr_t>(element_address));
    RunExpression(block);
  }
}

constexpr ParamTemplateWord kGsetTemplate[] = {TemplateWord(kParamSeries, 0x4B), TemplateWord(kParamRange, 0),
                                               TemplateWord(kParamEquals, 0), TemplateWord(kParamFree, 0), 0};
constexpr ParamTemplateWord kFrmlTemplate[] = {TemplateWord(kParamSetVariable, 0x52),
                                               TemplateWord(kParamFree, 0), 0};
constexpr ParamTemplateWord kSetTemplate[] = {TemplateWord(kParamSeries, kRealSeries), TemplateWord(kParamRange, 0),
                                              TemplateWord(kParamEquals, 0), TemplateWord(kParamPerEntry, kTypeReal), 0};
constexpr ParamTemplateWord kCsetTemplate[] = {TemplateWord(kParamSeries, kComplexSeries),
                                               TemplateWord(kParamRange, 0), TemplateWord(kParamEquals, 0),
                                               TemplateWord(kParamPerEntry, kTypeComplex), 0};
constexpr ParamTemplateWord kSstTemplate[] = {TemplateWord(kParamRange, 0), TemplateWord(kParamItems, 0),
                                              TemplateWord(kParamPerEntry, kTypeReal),
                                              TemplateWord(kParamSetVariable, kTypeReal), 0};
}  // namespace

void SetRealSeriesOverRange(SeriesRecord* series, EntryRange& range, bool scratch, int64_t* first_code,
                            int64_t* code) {
  SetEntries<double, EvaluateReal>(series, range, scratch, first_code, code, "SET series start end = expression(T)");
}

static void BuildSeriesSettingOptions() {
  const int32_t per_entry_real = TemplateWord(kParamPerEntry, kTypeReal);
  g_set_options = {OptSwitch("SCR"), OptTyped("FIR", per_entry_real), OptTyped("SMP", per_entry_real)};
  g_cset_options = {OptSwitch("SCR"), OptTyped("FIR", TemplateWord(kParamPerEntry, kTypeComplex)),
                    OptTyped("SMP", per_entry_real)};
  g_sst_options = {OptTyped("SMP", per_entry_real), OptSwitch("PRO"), OptSwitch("MAX"), OptSwitch("MIN"),
                   OptSwitch("MEA")};
  g_frml_options = {OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
                    OptSwitch("LAS"),
                    OptSwitch("IDE"),
                    OptSwitch("ADD"),
                    OptTyped("PAR", TemplateWord(kParamSetVariable, kTypeParmset)),
                    OptTyped("NAM", TemplateWord(kParamValue, kTypeLabel)),
                    OptTyped("VEC", TemplateWord(kParamSetVariable, TypeCompose(kTypeReal, kAggVector))),
                    OptTyped("VAR", TemplateWord(kParamValue, kTypeReal)),
                    OptTyped("RES", TemplateWord(kParamSeries, kRealSeries)),
                    OptSwitch("FIX"),
                    OptSwitch("REG")};
  g_gset_options = {OptTyped("SMP", per_entry_real)};
}

void RegisterSeriesSettingInstructions() {
  SetExpressionRunner(&kRunner);
  InstallEquationObjects();
  InstallFormulaObjects();
  InstallModelObjects();
  RegisterInstruction(ins::GSE, kGsetTemplate, &g_gset_options, SetGeneralSeriesInstruction, BuildSeriesSettingOptions);
  RegisterInstruction(ins::FRM, kFrmlTemplate, &g_frml_options, FormulaInstruction, BuildSeriesSettingOptions);
  RegisterInstruction(ins::SET, kSetTemplate, &g_set_options, SetSeriesInstruction, BuildSeriesSettingOptions);
  RegisterInstruction(ins::CSE, kCsetTemplate, &g_cset_options, SetComplexSeriesInstruction, BuildSeriesSettingOptions);
  RegisterInstruction(ins::SST, kSstTemplate, &g_sst_options, SumStatisticsInstruction, BuildSeriesSettingOptions);
}
