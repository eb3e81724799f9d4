// The actions of the report-building instruction over plain arguments: the
// instruction's options, its list of values and the last regression. The
// instruction keeps one report for the whole run; positions given by options
// count from 1.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/report/cellwriters.h"
#include "core/base/complex.h"
#include "core/report/report.h"
#include "core/base/typecodes.h"

enum class RepAction { Define, Modify, Format, Show, Sort };
enum class RepPlace { Input, New, Current, Find };
enum class RepExtra { StdErr, TStat, Both, Neither };
enum class RepArrange { Name, Position };
enum class RepFill { Row, Column };
enum class RepTag { Max, Min };

struct RepOptions {
  RepAction action = RepAction::Modify;
  std::optional<std::vector<std::string>> header_labels;  // HLA
  std::optional<std::vector<std::string>> row_labels;     // VLA
  std::optional<std::string> picture;                     // PIC
  std::optional<int32_t> width;                           // WID
  RepPlace row = RepPlace::Input;
  RepPlace column = RepPlace::Input;
  std::optional<std::string> find_label;                  // STR
  std::optional<int32_t> at_row, at_column, to_row, to_column;  // ATR ATC TOR TOC, from 1
  std::optional<std::string> window;                      // WIN
  std::optional<std::string> unit;                        // UNI
  bool regression = false;                                // REG
  RepExtra extra = RepExtra::StdErr;
  RepArrange arrange = RepArrange::Name;
  uint16_t special = 0;  // SPE as cell flags: 0, ReportFlagStar, TwoStars, Parens or Brackets
  RepFill fill = RepFill::Row;
  bool span = false;                                      // SPA
  std::optional<uint16_t> align;                          // ALI as a cell flag
  std::optional<RepTag> tag;
  std::optional<std::string> format;                      // FOR (SHO)
  int32_t by_column = 1;                                  // BYC, counted from 0
};

// One value of the MOD list. Arrays hold their elements as scalar values:
// a VECTOR n of them, a RECTANGULAR array rows x columns column by column, a
// SYMMETRIC array its lower triangle row by row. Type 0 ends the list.
struct RepValue {
  TypeCode type = 0;
  int32_t integer = 0;
  double real = 0.0;
  Complex complex{};
  std::string text;
  int32_t rows = 0, columns = 0;
  std::vector<RepValue> elements;

  static RepValue End() { return RepValue{}; }
  static RepValue Integer(int32_t v);
  static RepValue Real(double v);
  static RepValue MakeComplex(double re, double im);
  static RepValue Label(std::string s);
  static RepValue String(std::string s);
  static RepValue Vector(const std::vector<double>& v);
  static RepValue Rectangular(int32_t rows, int32_t columns, const std::vector<double>& column_major);
  static RepValue Symmetric(int32_t n, const std::vector<double>& packed);
};

// The last regression as the report needs it.
struct RepRegression {
  std::vector<std::string> labels;
  std::vector<double> coefficients;
  std::vector<double> std_errors;
  std::vector<double> t_stats;
};

// Values for %REPORTROW, %REPORTCOL, %REPORTTAGROW and %REPORTTAGCOL; unset
// ones are left as they were.
struct RepReserved {
  std::optional<int32_t> report_row, report_col, tag_row, tag_col;
};

// Opens units for the SHOW action.
class RepUnitBinder {
 public:
  virtual ~RepUnitBinder() = default;
  // The named unit opened for writing in a format (binary or text), or null
  // when it cannot be opened. The target is closed by the export.
  virtual OutputTarget* OpenForWriting(const std::string& unit, bool binary) = 0;
  // Lists the table on the named unit opened for text output; false when the
  // unit cannot be opened.
  virtual bool PrintListing(const std::string& unit, ReportTable& table) = 0;
  // After the export to the target of OpenForWriting has succeeded (a file
  // written to a temporary takes its place now).
  virtual void FinishWriting() {}
};

// The binder over the interpreter's I/O units (OpenIOUnit).
class IOUnitRepBinder : public RepUnitBinder {
 public:
  OutputTarget* OpenForWriting(const std::string& unit, bool binary) override;
  bool PrintListing(const std::string& unit, ReportTable& table) override;

 private:
  std::unique_ptr<OutputTarget> target_;
};

// The binder of the instruction itself: by default the I/O units as they
// open; the data subsystem installs one that replaces an exported file whole.
void SetInstructionRepBinder(std::unique_ptr<RepUnitBinder> (*make)());

struct RepReport {
  ReportTable table;
  bool initialised = false;
};

// The report that the instruction keeps for the whole run.
RepReport& InstructionReport();

// Runs one action. last may be null (no stored regression); a null binder
// means the I/O units.
RepReserved RunRep(RepReport& report, const RepOptions& options, const std::vector<RepValue>& values,
                   const RepRegression* last, RepUnitBinder* binder);

// Stores the set values in %REPORTROW, %REPORTCOL, %REPORTTAGROW and %REPORTTAGCOL.
void PublishRepReserved(const RepReserved& reserved);

// Attaches the instruction's options, template and handler to its row.
void RegisterRepInstruction();
