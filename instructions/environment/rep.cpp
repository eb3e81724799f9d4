/*
 * Builds, edits, formats, sorts and shows one report table that lasts for the whole run. A call
 * enters at RepInstruction, which turns the option block, the parameter slots and the last
 * regression into plain structs; RunRep then picks the action, and PublishRepReserved copies the
 * resulting positions into the %REPORT variables. The actions share the table's row and column
 * cursors, so where MOD writes can depend on the calls before it. Option positions count from 1
 * and table positions from 0, with FromOne converting on the way in and a +1 on the way out. For
 * SHO, output to a unit goes through a RepUnitBinder, so another subsystem can replace the way
 * units are opened.
 */
#include "instructions/environment/rep.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/workspace/arrays.h"
#include "core/io/dataformats.h"
#include "core/base/errors.h"
#include "core/lang/exprhost.h"
#include "core/io/iounits.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/report/reportrender.h"
#include "core/report/reportshow.h"
#include "core/workspace/reserved.h"
#include "instructions/shared/regressors.h"
#include "numerics/format/reportformat.h"

RepValue RepValue::Integer(int32_t v) {
  RepValue r;
  r.type = kTypeInteger;
  r.integer = v;
  return r;
}
RepValue RepValue::Real(double v) {
  RepValue r;
  r.type = kTypeReal;
  r.real = v;
  return r;
}
RepValue RepValue::MakeComplex(double re, double im) {
  RepValue r;
  r.type = kTypeComplex;
  r.complex = Complex{re, im};
  return r;
}
RepValue RepValue::Label(std::string s) {
  RepValue r;
  r.type = kTypeLabel;
  r.text = std::move(s);
  return r;
}
RepValue RepValue::String(std::string s) {
  RepValue r;
  r.type = kTypeString;
  r.text = std::move(s);
  return r;
}
// Builds a column of n reals. Each element becomes a full scalar RepValue, the form in which
// Modify takes array elements one by one.
RepValue RepValue::Vector(const std::vector<double>& v) {
  RepValue r;
  r.type = TypeCompose(kTypeReal, kAggVector);
  r.rows = static_cast<int32_t>(v.size());
  r.columns = 1;
  for (double x : v) r.elements.push_back(Real(x));
  return r;
}
// The values must already run down the columns: for 2 x 3, the order is (1,1), (2,1), (1,2),
// (2,2), (1,3), (2,3). The length is not compared with rows x columns; Modify leaves the cells of
// absent elements alone.
RepValue RepValue::Rectangular(int32_t rows, int32_t columns, const std::vector<double>& column_major) {
  RepValue r;
  r.type = TypeCompose(kTypeReal, kAggRectangular);
  r.rows = rows;
  r.columns = columns;
  for (double x : column_major) r.elements.push_back(Real(x));
  return r;
}
// Takes n(n+1)/2 values, the lower triangle row by row: for n = 3 the six values are (1,1), (2,1),
// (2,2), (3,1), (3,2), (3,3).
RepValue RepValue::Symmetric(int32_t n, const std::vector<double>& packed) {
  RepValue r;
  r.type = TypeCompose(kTypeReal, kAggSymmetric);
  r.rows = r.columns = n;
  for (double x : packed) r.elements.push_back(Real(x));
  return r;
}

namespace {

// Sets the table up on first use, so that MOD, FOR, SOR and SHO work without a DEF before them.
// Define marks the report initialised itself, and a later call here then keeps what DEF made.
void EnsureInitialised(RepReport& report) {
  if (!report.initialised) {
    ReportInit(report.table);
    report.initialised = true;
  }
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// A position option counts from 1; anything below is refused rather than lost.
int32_t FromOne(const std::optional<int32_t>& v, const char* name) {
  // The value is read without testing that it is there, so callers check the option first.
  // Position 3 comes back as index 2; 0 raises error 1505.
  if (*v < 1) RaiseError(1505, name, static_cast<double>(*v), ">=1");
  return *v - 1;
}

// Starts the table afresh, dropping whatever the report held. Header labels become columns as wide
// as their trimmed text, and row labels go down column 0, the column that Modify and
// ModifyRegression search for labels.
RepReserved Define(RepReport& report, const RepOptions& o) {
  ReportFree(report.table);
  ReportInit(report.table);
  report.initialised = true;
  ReportTable& t = report.table;
  if (o.header_labels)
    for (size_t i = 0; i < o.header_labels->size(); ++i) {
      const std::string label = TrimRight((*o.header_labels)[i]);
      ReportDefineColumn(t, static_cast<int32_t>(i), static_cast<int32_t>(label.size()), 'N', label);
    }
  if (o.row_labels)
    for (size_t i = 0; i < o.row_labels->size(); ++i)
      ReportSetText(t, static_cast<int32_t>(i), 0, ReportFlagLeft, kReportNoSpan, TrimRight((*o.row_labels)[i]));
  // Row labels occupy column 0, so the cursor starts at column 1 when they are given and at 0
  // otherwise. A following MOD with COL=CUR writes there.
  t.row_cursor = 0;
  t.column_cursor = o.row_labels ? 1 : 0;
  // The zeros are published too, so %REPORTROW and %REPORTCOL go back to 0 after DEF, while the
  // tag variables keep their values.
  return RepReserved{0, 0, std::nullopt, std::nullopt};
}

// Puts one scalar value (or, for type 0 here, only flags) at a position.
void PutValue(ReportTable& t, int32_t row, int32_t column, uint16_t flags, int32_t span, const RepValue* v,
              const RepOptions& o) {
  const TypeCode base = v ? TypeBase(v->type) : 0;
  const bool numeric = base == kTypeInteger || base == kTypeReal || base == kTypeComplex;
  // Without ALI, numbers line up on the right, and text or a flags-only call on the left. A given
  // ALI overrides this for every type.
  flags |= o.align ? *o.align : uint16_t(v && numeric ? ReportFlagRight : ReportFlagLeft);
  // An empty MOD list arrives here as a null value: the cell's flags change and its contents are
  // not set.
  if (!v) {
    ReportSetCellFlags(t, row, column, flags);
    return;
  }
  switch (base) {
    case kTypeInteger: ReportSetInteger(t, row, column, flags, v->integer); break;
    case kTypeReal: ReportSetReal(t, row, column, flags, v->real); break;
    case kTypeComplex:
      ReportSetReal(t, row, column, flags, v->complex.re);
      ReportSetReal(t, row, column + 1, flags, v->complex.im);
      break;
    // Labels come from fixed 16-byte storage and may carry padding, so trailing blanks are cut; a
    // string keeps its own. The span matters for text only, as the numeric setters do not take it.
    case kTypeLabel: ReportSetText(t, row, column, flags, span, TrimRight(v->text)); break;
    case kTypeString: ReportSetText(t, row, column, flags, span, v->text); break;
    default: break;
  }
}

// True for the types PutValue can write. The range test relies on the codes from kTypeInteger to
// kTypeString lying together, with the real, complex and label codes between them.
bool IsPlacedScalar(TypeCode type) {
  if (TypeAggregate(type) != kAggScalar) return false;
  const TypeCode base = TypeBase(type);
  return base >= kTypeInteger && base <= kTypeString;
}

// Adds one column holding a regression: each coefficient, with its standard error, t statistic or
// both in the rows below it. Rows are found by label or computed from the position, and appended
// when there are none yet. Several regressions can thus stand side by side, each call filling a
// new column against the same labels.
RepReserved ModifyRegression(ReportTable& t, const RepOptions& o, const RepRegression* last) {
  if (!last) RaiseError(1401);
  const int32_t j = ReportAdvanceColumn(t, 1);
  // Table rows for each coefficient: 3 with BOT, 1 with NEI, 2 with STD or TST. Both the position
  // arithmetic and the number of rows appended use it.
  const int32_t per = o.extra == RepExtra::Both ? 3 : (o.extra == RepExtra::Neither ? 1 : 2);
  const int32_t at_row = o.at_row ? FromOne(o.at_row, "ATROW") : 0;
  const uint16_t flags = ReportFlagDecimal;
  int32_t counter = t.row_cursor;
  for (size_t i = 0; i < last->coefficients.size(); ++i) {
    const std::string label = i < last->labels.size() ? TrimRight(last->labels[i]) : std::string();
    int32_t k = -1;
    if (o.arrange == RepArrange::Name) {
      // A label already in the table gives its existing row, and the rows after it are taken as
      // belonging to the same coefficient. Regressions arranged by name in one table therefore
      // need the same EXT.
      k = ReportFindText(t, 0, 0, label);
    } else {
      // With two rows per coefficient and ATR=3 (at_row 2), the third coefficient (i = 2) goes to
      // row index 2 * 2 + 2 = 6.
      k = static_cast<int32_t>(i) * per + at_row;
      // A computed row past the end is not used as it stands: the block is appended at the current
      // end of the table instead.
      if (k >= t.rows) k = -1;
    }
    if (k < 0) {
      // The row count must be taken before ReportAddRows, since the old count is the index of the
      // first new row.
      k = t.rows;
      ReportAddRows(t, per);
      ReportSetText(t, k, 0, ReportFlagLeft, kReportNoSpan, label);
    }
    ReportSetReal(t, k, j, flags, last->coefficients[i]);
    // Shorter lists are allowed: a missing statistic is written as 0 and a missing label as empty
    // text.
    const double se = i < last->std_errors.size() ? last->std_errors[i] : 0.0;
    const double ts = i < last->t_stats.size() ? last->t_stats[i] : 0.0;
    switch (o.extra) {
      case RepExtra::StdErr:
        ReportSetReal(t, k + 1, j, flags | ReportFlagParens, se);
        counter = k + 2;
        break;
      case RepExtra::TStat:
        ReportSetReal(t, k + 1, j, flags | ReportFlagParens, ts);
        counter = k + 1;
        break;
      case RepExtra::Both:
        ReportSetReal(t, k + 1, j, flags | ReportFlagParens, se);
        ReportSetReal(t, k + 2, j, flags | ReportFlagParens, ts);
        counter = k + 2;
        break;
      case RepExtra::Neither: counter = k + 1; break;
    }
  }
  return RepReserved{counter + 1, j + 1, std::nullopt, std::nullopt};
}

// Settles the starting cell, moves the cursors there, then lays the values out from it along the
// row or down the column. The result gives, counted from 1, the position that follows the last
// value in the fill direction.
RepReserved Modify(ReportTable& t, const RepOptions& o, const std::vector<RepValue>& values) {
  uint16_t flags = o.special;
  int32_t span = kReportNoSpan;
  // SPA without TOC sets the span flag but leaves the last column as kReportNoSpan.
  if (o.span) {
    flags |= ReportFlagSpan;
    if (o.to_column) span = FromOne(o.to_column, "TOCOL");
  }
  int32_t k;
  // ROW=INP needs ATR to take effect. Without it the last branch applies, so a plain MOD, for
  // which INP is the default, appends a new row.
  if (o.row == RepPlace::Input && o.at_row) {
    k = FromOne(o.at_row, "ATROW");
  } else if (o.row == RepPlace::Find) {
    const std::string label = TrimRight(o.find_label.value_or(""));
    k = ReportFindText(t, 0, 0, label);
    // A label that is not found gets a new row at the end with the label in column 0, so the next
    // FIN with the same STR comes back to that row.
    if (k < 0) {
      k = t.rows;
      ReportAddRows(t, 1);
      ReportSetText(t, k, 0, ReportFlagLeft, kReportNoSpan, label);
    }
  } else if (o.row == RepPlace::Current) {
    k = t.row_cursor;
  } else {
    k = t.rows;
    ReportAddRows(t, 1);
  }
  int32_t j;
  // COL=INP without ATC, NEW and FIN all end in the last branch and take the next column from
  // ReportAdvanceColumn.
  if (o.column == RepPlace::Input && o.at_column)
    j = FromOne(o.at_column, "ATCOL");
  else if (o.column == RepPlace::Current)
    j = t.column_cursor;
  else
    j = ReportAdvanceColumn(t, 1);
  // The cursors record where this MOD starts, not where it ends. A later ROW=CUR or COL=CUR
  // therefore returns to the first cell, while %REPORTROW and %REPORTCOL tell where to go on.
  t.row_cursor = k;
  t.column_cursor = j;

  if (values.empty()) PutValue(t, k, j, flags, span, nullptr, o);
  const bool by_column = o.fill == RepFill::Column;
  for (const RepValue& v : values) {
    // An omitted value ends the list. Values before it are already in the table, but the empty
    // result leaves %REPORTROW and %REPORTCOL as they were.
    if (v.type == 0) return RepReserved{};
    const uint16_t agg = TypeAggregate(v.type);
    if (agg == kAggVector || agg == kAggRectangular || agg == kAggSymmetric) {
      // Each array element fills its own cell, so the span applies to scalar values only.
      const uint16_t element_flags = flags & ~ReportFlagSpan;
      auto element = [&](size_t i) -> const RepValue* { return i < v.elements.size() ? &v.elements[i] : nullptr; };
      auto put = [&](int32_t r, int32_t c, const RepValue* e) {
        // An element that is absent or of a type the report cannot hold leaves its cell untouched,
        // and its neighbours keep their places.
        if (e && IsPlacedScalar(e->type)) PutValue(t, r, c, element_flags, kReportNoSpan, e, o);
      };
      int32_t rows_used = 0, columns_used = 0;
      if (agg == kAggVector) {
        // A vector follows the fill direction: down the column with FIL=COL, along the row
        // otherwise. Only one of the two extents set below is used, so both can be n.
        const int32_t n = v.rows * std::max(v.columns, 1);
        for (int32_t i = 0; i < n; ++i) put(by_column ? k + i : k, by_column ? j : j + i, element(i));
        rows_used = columns_used = n;
      } else if (agg == kAggRectangular) {
        // A matrix keeps its own shape whatever FIL says; FIL decides only where the next value
        // starts. Elements lie column by column: in a 2 x 3 array, r = 1 and c = 2 give index 2 *
        // 2 + 1 = 5.
        for (int32_t c = 0; c < v.columns; ++c)
          for (int32_t r = 0; r < v.rows; ++r) put(k + r, j + c, element(static_cast<size_t>(c) * v.rows + r));
        rows_used = v.rows;
        columns_used = v.columns;
      } else {
        // The running index follows the packed lower triangle, so the loops must go row by row: r
        // = 2, c = 1 is reached at i = 4. Cells above the diagonal are not written.
        size_t i = 0;
        for (int32_t r = 0; r < v.rows; ++r)
          for (int32_t c = 0; c <= r; ++c) put(k + r, j + c, element(i++));
        rows_used = columns_used = v.rows;
      }
      if (by_column)
        k += rows_used;
      else
        j += columns_used;
    } else if (IsPlacedScalar(v.type)) {
      PutValue(t, k, j, flags, span, &v, o);
      if (by_column)
        ++k;
      else
        ++j;
    }
  }
  // Three scalars along row index 2 from column index 1 fill columns 1 to 3 and leave j at 4, so
  // the result is row 3 and column 5: the same row and the next free column.
  return RepReserved{k + 1, j + 1, std::nullopt, std::nullopt};
}

// Changes how a block looks, not its values. With TAG, the SPE marks go to the single largest or
// smallest cell of the block; without it they go to the whole block.
RepReserved Format(ReportTable& t, const RepOptions& o) {
  const int32_t r1 = o.at_row ? FromOne(o.at_row, "ATROW") : -1;
  const int32_t r2 = o.to_row ? FromOne(o.to_row, "TOROW") : kReportLastIndex;
  const int32_t c1 = o.at_column ? FromOne(o.at_column, "ATCOL") : -1;
  const int32_t c2 = o.to_column ? FromOne(o.to_column, "TOCOL") : kReportLastIndex;
  RepReserved reserved;
  if (o.tag) {
    int32_t row = -1, column = -1;
    if (ReportFindExtreme(t, r1, r2, c1, c2, *o.tag == RepTag::Max, &row, &column)) {
      // The mark replaces nothing but the cell's flags. The position found is reported from 1, so
      // 0 can mean that the block had no cell to tag.
      ReportSetCellFlags(t, row, column, static_cast<uint16_t>(o.special | o.align.value_or(ReportFlagLeft)));
      reserved.tag_row = row + 1;
      reserved.tag_col = column + 1;
    } else {
      reserved.tag_row = 0;  // nothing to tag
      reserved.tag_col = 0;
    }
  }
  std::string picture = o.picture.value_or("");
  int width = 0, decimals = 0;
  // PictureToFormat serves as a test here, and the width and decimals it finds are not used. A
  // picture it refuses is passed over, and WID, if given, then chooses the format.
  if (o.picture && PictureToFormat(picture, &width, &decimals)) {
    ReportSetBlockFormat(t, r1, r2, c1, c2, picture);
    // Beside a usable picture, WID only widens the columns; alone, it lets ReportChooseBlockFormat
    // pick a format for that width.
    if (o.width) ReportWidenColumns(t, c1, c2, *o.width);
  } else if (o.width) {
    ReportChooseBlockFormat(t, r1, r2, c1, c2, *o.width);
  }
  if (o.align) ReportSetBlockAlignment(t, r1, r2, c1, c2, *o.align);
  if (o.special != 0 && !o.tag) ReportSetBlockDecoration(t, r1, r2, c1, c2, o.special);
  return reserved;
}

// Null until SetInstructionRepBinder is called; Show then falls back on IOUnitRepBinder.
std::unique_ptr<RepUnitBinder> (*g_make_binder)() = nullptr;

// Picks one destination in a fixed order: a window if WIN is given, else an export if FOR is
// given, else a listing on UNI, else the default display. WIN therefore makes FOR and UNI without
// effect.
void Show(ReportTable& t, const RepOptions& o, RepUnitBinder* binder) {
  // Widths are fitted first because every destination below draws from the same table.
  ReportFitColumnWidths(t, kReportAllColumns);
  if (o.window) {
    ShowReport(t, o.window->c_str());
    return;
  }
  // Keeps a binder made here alive to the end of the function. The default binder owns the output
  // target, so it must outlast ReportExport.
  std::unique_ptr<RepUnitBinder> own;
  if (!binder) {
    own = g_make_binder ? g_make_binder() : std::make_unique<IOUnitRepBinder>();
    binder = own.get();
  }
  if (o.format) {
    const int code = LookupDataFormat(o.format->c_str(), 0);
    const ReportWriterEntry entry = ReportWriterForFormat(code);
    if (!entry.writer) {
      // A known format whose report writer is not built here.
      std::string name = *o.format;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      RaiseError(9001, "REPORT(FORMAT=" + name + ")");
    }
    // An export without UNI goes to the COPY unit.
    const std::string name = o.unit.value_or("COPY");
    // A unit that cannot be opened has been reported by its opener (a
    // batch run's warning names the file); nothing is written, as by COPY.
    OutputTarget* out = binder->OpenForWriting(name, entry.binary);
    if (!out) return;
    ReportExport(t, code, *out);
    // Reached only when ReportExport has returned, so a binder that swaps in a finished file does
    // not do so early.
    binder->FinishWriting();
    return;
  }
  if (o.unit) {
    binder->PrintListing(*o.unit, t);
    return;
  }
  ShowReport(t, nullptr);
}

// A unit opened for writing: positive status, or -1 when opened through the prompt.
IOUnit* OpenUnitForWriting(const std::string& name, bool binary) {
  IOUnit* u = OpenIOUnit(name.c_str(), kUnitWrite | kUnitCreate | (binary ? kUnitBinary : 0), 0);
  return (u && (u->status > 0 || u->status == -1)) ? u : nullptr;
}

// Open now, or named by OPEN: the export leaves it open.
bool UnitStaysOpen(const std::string& name) {
  IOUnit* u = FindIOUnit(name.c_str(), kFindIfHasFile);
  return u && (ResolvedIOUnit(u)->stream || ResolvedIOUnit(u)->held_open);
}

}  // namespace

OutputTarget* IOUnitRepBinder::OpenForWriting(const std::string& unit, bool binary) {
  // Must be asked before the unit is opened: afterwards it would have a stream in any case, and
  // the export could not tell whether to leave it open.
  const bool keep_open = UnitStaysOpen(unit);
  IOUnit* u = OpenUnitForWriting(unit, binary);
  if (!u) return nullptr;
  // The binder owns the target. The pointer returned holds until the next OpenForWriting or until
  // the binder is destroyed.
  target_ = std::make_unique<UnitOutputTarget>(u, binary, keep_open);
  return target_.get();
}

bool IOUnitRepBinder::PrintListing(const std::string& unit, ReportTable& table) {
  IOUnit* u = OpenUnitForWriting(unit, false);
  if (!u) return false;
  ReportPrint(table, u);
  FlushOutputLine();
  return true;
}

void SetInstructionRepBinder(std::unique_ptr<RepUnitBinder> (*make)()) { g_make_binder = make; }

RepReport& InstructionReport() {
  // Created on the first call and kept between instructions, so a table can be built by many
  // calls.
  static RepReport report;
  return report;
}

void PublishRepReserved(const RepReserved& r) {
  if (r.report_row) SetReservedValue("%REPORTROW", *r.report_row);
  if (r.report_col) SetReservedValue("%REPORTCOL", *r.report_col);
  if (r.tag_row) SetReservedValue("%REPORTTAGROW", *r.tag_row);
  if (r.tag_col) SetReservedValue("%REPORTTAGCOL", *r.tag_col);
}

RepReserved RunRep(RepReport& report, const RepOptions& options, const std::vector<RepValue>& values,
                   const RepRegression* last, RepUnitBinder* binder) {
  // DEF comes before the lazy set-up because it frees and initialises the table itself.
  if (options.action == RepAction::Define) return Define(report, options);
  EnsureInitialised(report);
  ReportTable& t = report.table;
  switch (options.action) {
    case RepAction::Modify:
      // With REG the list of values is ignored and the stored regression is written instead.
      return options.regression ? ModifyRegression(t, options, last) : Modify(t, options, values);
    case RepAction::Format: return Format(t, options);
    // BYC counts from 0, unlike the other positions. Its default of 1 sorts on the second column,
    // the first one after the row labels.
    case RepAction::Sort: ReportSortRows(t, options.by_column); break;
    case RepAction::Show: Show(t, options, binder); break;
    default: break;
  }
  return RepReserved{};
}

// ---- The instruction -----------------------------------------------------------
namespace {

// These are indexes into g_rep_options, so the order must match the list in BuildRepOptions entry
// for entry.
enum RepOption {
  kRepAct, kRepHla, kRepVla, kRepPic, kRepWid, kRepRow, kRepCol, kRepStr, kRepAtr, kRepAtc, kRepTor, kRepToc,
  kRepWin, kRepUni, kRepReg, kRepExt, kRepArr, kRepSpe, kRepPar, kRepFil, kRepSpa, kRepAli, kRepTag, kRepFor,
  kRepByc,
};

OptionList g_rep_options;

// Any number of values of any type; arrays stay whole.
constexpr ParamTemplateWord kRepTemplate[] = {TemplateWord(kParamRepeat, 0), TemplateWord(kParamValue, kTypeAny), 0};

// A choice given by an expression may be out of range.
int32_t ChoiceNumber(int index, const char* name, int count) {
  const int32_t v = OptionInt(index);
  // ReadRepOptions uses the result minus 1 as an index into its tables, and this check keeps that
  // index within them.
  if (v < 1 || v > count) RaiseError(1505, name, static_cast<double>(v), FormatToString("from 1 to %d", count));
  return v;
}

std::optional<int32_t> IntOption(int index) {
  if (!OptionGiven(index)) return std::nullopt;
  return OptionInt(index);
}

std::optional<std::string> TextOption(int index) {
  // An option given without text counts as left out, so callers need not deal with a null pointer.
  if (!OptionGiven(index) || !OptionPointer(index)) return std::nullopt;
  return std::string(static_cast<const char*>(OptionPointer(index)));
}

std::optional<std::vector<std::string>> TextsOption(int index) {
  if (!OptionGiven(index)) return std::nullopt;
  std::vector<std::string> texts;
  const auto* array = static_cast<const ArrayDescriptor*>(OptionPointer(index));
  // A given but null array yields an empty list rather than no list. For VLA that still makes DEF
  // put the column cursor at 1.
  if (!array) return texts;
  ArrayGetData(array, nullptr, nullptr);
  for (int32_t i = 1; i <= ListLength(array); ++i) {
    const void* element = GetListElement(array, i);
    texts.emplace_back(element ? HostStringText(element) : "");
  }
  return texts;
}

// Turns choice numbers, which start at 1, into enum values and cell flags. Each table follows the
// order of the keywords in BuildRepOptions: SPE=TWO is choice 3, so kSpecial[2] gives
// ReportFlagTwoStars.
RepOptions ReadRepOptions() {
  RepOptions o;
  static constexpr RepAction kActions[] = {RepAction::Define, RepAction::Modify, RepAction::Format, RepAction::Show,
                                           RepAction::Sort};
  static constexpr RepPlace kPlaces[] = {RepPlace::Input, RepPlace::New, RepPlace::Current, RepPlace::Find};
  static constexpr RepExtra kExtras[] = {RepExtra::StdErr, RepExtra::TStat, RepExtra::Both, RepExtra::Neither};
  static constexpr uint16_t kSpecial[] = {0, ReportFlagStar, ReportFlagTwoStars, ReportFlagParens, ReportFlagBrackets};
  static constexpr uint16_t kAlign[] = {ReportFlagLeft, ReportFlagCentre, ReportFlagRight, ReportFlagDecimal};
  o.action = kActions[ChoiceNumber(kRepAct, "ACTION", 5) - 1];
  o.header_labels = TextsOption(kRepHla);
  o.row_labels = TextsOption(kRepVla);
  o.picture = TextOption(kRepPic);
  o.width = IntOption(kRepWid);
  o.row = kPlaces[ChoiceNumber(kRepRow, "ROW", 4) - 1];
  o.column = kPlaces[ChoiceNumber(kRepCol, "COLUMN", 4) - 1];
  o.find_label = TextOption(kRepStr);
  o.at_row = IntOption(kRepAtr);
  o.at_column = IntOption(kRepAtc);
  o.to_row = IntOption(kRepTor);
  o.to_column = IntOption(kRepToc);
  o.window = TextOption(kRepWin);
  o.unit = TextOption(kRepUni);
  o.regression = OptionInt(kRepReg) != 0;
  o.extra = kExtras[ChoiceNumber(kRepExt, "EXTRA", 4) - 1];
  o.arrange = ChoiceNumber(kRepArr, "ARRANGE", 2) == 1 ? RepArrange::Name : RepArrange::Position;
  o.special = kSpecial[ChoiceNumber(kRepSpe, "SPECIAL", 5) - 1];
  ChoiceNumber(kRepPar, "PART", 3);
  o.fill = ChoiceNumber(kRepFil, "FILL", 2) == 1 ? RepFill::Row : RepFill::Column;
  o.span = OptionInt(kRepSpa) != 0;
  // ALI and TAG are stored only when given. An unset ALI lets PutValue align by type, and an unset
  // TAG makes FOR treat the whole block.
  if (OptionGiven(kRepAli)) o.align = kAlign[ChoiceNumber(kRepAli, "ALIGN", 4) - 1];
  if (OptionGiven(kRepTag)) o.tag = ChoiceNumber(kRepTag, "TAG", 2) == 1 ? RepTag::Max : RepTag::Min;
  o.format = TextOption(kRepFor);
  o.by_column = OptionInt(kRepByc);
  return o;
}

std::string LabelText(const void* bytes) {
  // A label may fill its 16 bytes with no terminator, so the 17th byte stays zero to end the text.
  char label[17] = {};
  std::memcpy(label, bytes, 16);
  return label;
}

// One scalar from its storage; type 0 for a type the report does not hold.
RepValue ScalarFromStorage(TypeCode base, const void* p) {
  switch (base) {
    case kTypeInteger: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return RepValue::Integer(v);
    }
    case kTypeReal: {
      double v;
      std::memcpy(&v, p, 8);
      return RepValue::Real(v);
    }
    case kTypeComplex: {
      Complex c;
      std::memcpy(&c, p, 16);
      return RepValue::MakeComplex(c.re, c.im);
    }
    case kTypeLabel: return RepValue::Label(LabelText(p));
    case kTypeString: return RepValue::String(HostStringText(p));
    default: return RepValue{};
  }
}

RepValue ArrayValue(TypeCode type, const ArrayDescriptor* array) {
  RepValue v;
  v.type = type;
  // A null array keeps its type but has no rows or elements, so Modify places nothing and goes on
  // to the next value.
  if (!array) return v;
  int32_t rows = 0, columns = 0;
  ArrayGetData(array, &rows, &columns);
  if (array->transposed) std::swap(rows, columns);
  const TypeCode element_type = array->elementType & kTypeMask;
  const bool scalar = element_type < 256 && TypeAggregate(element_type) == kAggScalar;
  auto element = [&](int32_t i, int32_t j) {
    const void* p = GetArrayElement(array, i, j);
    if (p && scalar) return ScalarFromStorage(TypeBase(element_type), p);
    // An element that is missing or not a scalar still takes an entry, so that those after it keep
    // the index Modify computes.
    RepValue other;
    other.type = kTypeUnnamed15;
    return other;
  };
  // Elements are stored in the order Modify reads them back: a symmetric array as its lower
  // triangle by rows, other matrices by columns. Changing one side means changing the other.
  switch (array->shape) {
    case kShapeVector:
      v.rows = rows;
      v.columns = 1;
      for (int32_t i = 1; i <= rows; ++i) v.elements.push_back(element(i, 1));
      break;
    case kShapeSymmetric:
      v.rows = v.columns = rows;
      for (int32_t i = 1; i <= rows; ++i)
        for (int32_t j = 1; j <= i; ++j) v.elements.push_back(element(i, j));
      break;
    default:
      v.rows = rows;
      v.columns = columns;
      for (int32_t j = 1; j <= columns; ++j)
        for (int32_t i = 1; i <= rows; ++i) v.elements.push_back(element(i, j));
      break;
  }
  return v;
}

RepValue ValueFromSlot(const ParameterSlot& slot) {
  const TypeCode type = static_cast<TypeCode>(slot.type) & kTypeMask;
  if (type == 0) return RepValue::End();
  const uint16_t agg = TypeAggregate(type);
  if (type < 256 && agg == kAggScalar) {
    switch (TypeBase(type)) {
      case kTypeInteger: return RepValue::Integer(slot.value.i);
      case kTypeReal: return RepValue::Real(slot.value.d);
      case kTypeComplex: return RepValue::MakeComplex(slot.value.c.re, slot.value.c.im);
      case kTypeLabel: return RepValue::Label(LabelText(slot.value.label));
      case kTypeString: return RepValue::String(slot.value.p ? static_cast<const char*>(slot.value.p) : "");
      default: break;
    }
  }
  if (agg == kAggVector || agg == kAggRectangular || agg == kAggSymmetric)
    return ArrayValue(type, static_cast<const ArrayDescriptor*>(slot.value.p));
  // Series, formulas and other objects are not placed in a report.
  RepValue skipped;
  // The type stays nonzero, so Modify passes over this value; type 0 would end the list there.
  skipped.type = type;
  return skipped;
}

void RepInstruction() {
  const RepOptions options = ReadRepOptions();
  std::vector<RepValue> values;
  for (int32_t n = 1; n <= ParameterCount(); ++n) values.push_back(ValueFromSlot(Slot(n)));
  // The last regression, when it holds labels and a covariance.
  const LastRegressionView view = ReadLastRegression();
  RepRegression last;
  // Without the covariance bit no regression is handed on, and REG then raises error 1401.
  const bool have = (view.kind & kRegKindCovariance) != 0;
  if (have) {
    for (int32_t i = 0; i < view.count; ++i) {
      // Labels lie kRegressorLabelSize bytes apart, and each is read up to its zero byte. The
      // product is taken in 64 bits.
      last.labels.emplace_back(view.labels + static_cast<int64_t>(i) * kRegressorLabelSize);
      last.coefficients.push_back(view.coefficients[i]);
      last.std_errors.push_back(view.standardErrors[i]);
      last.t_stats.push_back(view.tStatistics[i]);
    }
  }
  const RepReserved reserved = RunRep(InstructionReport(), options, values, have ? &last : nullptr, nullptr);
  PublishRepReserved(reserved);
}

}  // namespace

// Fills the list in the order of RepOption. The keyword order within each choice matters as well,
// since ReadRepOptions turns choice numbers into table entries. The number after the keywords is
// the default, so a bare instruction is a MOD.
static void BuildRepOptions() {
  constexpr int32_t kString = kTypeString;
  const int32_t strings = TypeCompose(kTypeString, kAggVector);
  g_rep_options = {
      OptChoice("ACT", {"DEF", "MOD", "FOR", "SHO", "SOR"}, 2),
      OptTyped("HLA", strings),
      OptTyped("VLA", strings),
      OptTyped("PIC", kString),
      OptTyped("WID", kTypeInteger),
      OptChoice("ROW", {"INP", "NEW", "CUR", "FIN"}, 1),
      OptChoice("COL", {"INP", "NEW", "CUR", "FIN"}, 1),
      OptTyped("STR", kString),
      OptTyped("ATR", kTypeInteger),
      OptTyped("ATC", kTypeInteger),
      OptTyped("TOR", kTypeInteger),
      OptTyped("TOC", kTypeInteger),
      OptTyped("WIN", kString),
      OptTyped("UNI", (kParamWord << 12) | kString),
      OptSwitch("REG"),
      OptChoice("EXT", {"STD", "TST", "BOT", "NEI"}, 1),
      OptChoice("ARR", {"NAM", "POS"}, 1),
      OptChoice("SPE", {"NON", "ONE", "TWO", "PAR", "BRA"}, 1),
      OptChoice("PAR", {"HEA", "BOD", "FOO"}, 1),
      OptChoice("FIL", {"ROW", "COL"}, 1),
      OptSwitch("SPA"),
      OptChoice("ALI", {"LEF", "CEN", "RIG", "DEC"}, 1),
      OptChoice("TAG", {"MAX", "MIN"}, 1),
      OptTyped("FOR", (kParamWord << 12) | kString),
      OptTyped("BYC", kTypeInteger, 1),
  };
}

void RegisterRepInstruction() {
  RegisterInstruction(ins::REP, kRepTemplate, &g_rep_options, RepInstruction, BuildRepOptions);
}
