// INPUT, READ, WRITE, ENTER and QUERY: values between units (or the user)
// and workspace variables, scalars and arrays.
#include "dataio/instructions/readwrite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/base/complex.h"
#include "core/base/dynarray.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/io/charinput.h"
#include "core/io/dataformats.h"
#include "core/io/fieldtokens.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "core/program/lagcards.h"
#include "core/program/options.h"
#include "core/program/progcodes.h"
#include "core/program/progcompile.h"
#include "core/report/cellwriters.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "core/workspace/symbols.h"
#include "dataio/formats/fixedformat.h"
#include "dataio/instructions/datashared.h"

using namespace datainstr;

namespace {

// The five instructions share this parameter template: a list of variable names of any length.
constexpr ParamTemplateWord kNames[] = {TemplateWord(kParamRepeat, 0), kParamVariableName, 0};

// The text is copied into the returned string before the local buffer goes out of scope.
std::string TypeText(uint16_t type) {
  char buffer[64];
  return TypeNameText(type, buffer);
}

// A workspace variable named by a parameter.
struct Variable {
  // The storage is borrowed, not owned: data points to the value itself for a scalar and to the
  // ArrayDescriptor for an array. Array() may therefore be used only after IsArray() has said
  // true.
  std::string name;
  uint16_t type = 0;
  void* data = nullptr;
  bool IsArray() const { return TypeAggregate(type) >= 1 && TypeAggregate(type) <= 3; }
  ArrayDescriptor* Array() const { return static_cast<ArrayDescriptor*>(data); }
};

// Values move between units and scalars or arrays only: a series (or a
// formula) has no such values, and its storage must not be read or written
// as if it were a scalar.
void CheckVariableType(const Variable& v, const char* verb) {
  if (TypeAggregate(v.type) > 3) RaiseError(1847, verb, TypeText(v.type));
}

// A global looked up as the instruction runs.
Variable FindVariable(const std::string& name) {
  // The address is found anew on each call. A name that is no variable, global or local, ends in
  // an error rather than in a Variable without data.
  SymbolEntry e;
  if (!SymLookup(name.c_str(), &e, kLookupAll)) RaiseError(111, name);
  Variable v;
  v.name = name;
  v.type = e.type & kTypeMask;
  if (e.kind == kSymVariable) {
    v.data = e.data;
  } else if (e.kind == kSymLocalVariable) {
    // A local's symbol holds a number that indexes the current local area, not an address, so the
    // pointer belongs to the area that is current now.
    v.data = &IntArrayAt(CurrentLocalArea(), SymDataNumber(e));
  } else {
    RaiseSymbolTypeClash(e.kind, e.type, name.c_str());
  }
  return v;
}

// The parameters' variables: a procedure's own ones were bound when it was
// compiled, any other name is looked up now.
std::vector<Variable> Parameters(const char* verb) {
  // The result holds one checked variable for each parameter that is not blank, so its positions
  // can differ from the parameter numbers. The index reported with error 1839 counts in this list.
  std::vector<Variable> vars;
  for (int k = 1; k <= ParameterCount(); ++k) {
    const ParameterSlot& slot = Slot(k);
    if (slot.bound_name) {
      // A parameter the call left without a value.
      if (slot.type == 0 || !slot.value.p) RaiseError(111, slot.bound_name);
      Variable v;
      v.name = slot.bound_name;
      v.type = static_cast<uint16_t>(slot.type) & kTypeMask;
      v.data = slot.value.p;
      vars.push_back(v);
    } else {
      const std::string name = SlotText(k);
      // A blank parameter is passed over before the check below, which therefore has a variable
      // just added to look at.
      if (name.empty()) continue;
      vars.push_back(FindVariable(name));
    }
    CheckVariableType(vars.back(), verb);
  }
  return vars;
}

// An option that was not given makes this do nothing, so callers set STA or ENT without testing
// for it first.
void SetStatus(int option, int32_t value) {
  if (OptionGiven(option) && OptionPointer(option)) *static_cast<int32_t*>(OptionPointer(option)) = value;
}

// ---- Element readers --------------------------------------------------------------
// A source of fields: false when the input gives no more.
using FieldSource = std::function<bool()>;

// Reads one element of the base type into the storage; false when the input
// gave no field. Text formats.
bool ReadTextElement(uint16_t base, void* p, const FieldSource& next, bool free_format, const char* verb) {
  // A call to next() leaves the field in FieldToken, and the classifying, trimming and parsing
  // calls work on that shared token. Each field must therefore be used up before next() is called
  // again.
  switch (base) {
    case kTypeInteger: {
      if (!next()) return false;
      // Only a whole-number token passes: NA is refused here, as an integer variable is given no
      // missing value, while a real one is.
      if (ClassifyFieldToken() != kTokenInteger) RaiseError(1840, "integer", FieldToken);
      *static_cast<int32_t*>(p) = static_cast<int32_t>(std::strtol(TrimFieldToken(), nullptr, 10));
      return true;
    }
    case kTypeReal: {
      if (!next()) return false;
      const int cls = ClassifyFieldToken();
      // The token classes are ordered, with those up to kTokenNA being the ones a real number
      // accepts; anything above is an error.
      if (cls > kTokenNA) RaiseError(1840, "real number", FieldToken);
      *static_cast<double*>(p) = cls == kTokenNA ? MissingValue : ParseFieldNumber();
      return true;
    }
    case kTypeComplex: {
      // Both parts are collected in a local value, so input that ends after the real part leaves
      // the variable untouched. The fields "1.5 NA" give a real part of 1.5 and a missing
      // imaginary part.
      Complex c;
      if (!ReadTextElement(kTypeReal, &c.re, next, free_format, verb)) return false;
      if (!next()) return false;
      const int cls = ClassifyFieldToken();
      if (cls > kTokenNA) RaiseError(1840, "imag part", FieldToken);
      c.im = cls == kTokenNA ? MissingValue : ParseFieldNumber();
      *static_cast<Complex*>(p) = c;
      return true;
    }
    case kTypeLabel: {
      if (!next()) return false;
      char* label = static_cast<char*>(p);
      // A label is 16 bytes, padded with zeros when shorter and cut when longer. One of exactly 16
      // characters has no closing zero, so code that prints it must copy it into 17 bytes first.
      std::memset(label, 0, 16);
      std::strncpy(label, TrimFieldToken(), 16);
      return true;
    }
    case kTypeString: {
      // A free-format string bypasses next() and takes characters directly, because its text may
      // contain blanks. From "  abc def" the leading blanks are dropped and "abc def" is stored.
      if (free_format) {
        // The rest of the line; a line break still pending is passed first.
        int ch = InputGetChar();
        while (ch == ' ' || ch == '\t') ch = InputGetChar();
        if (ch == kEndOfInput) return false;
        // Any character but a line break is already the first of the text and goes back to the
        // input. A line break is dropped, and the line after it is read.
        if (ch != '\n') InputUnreadChar(ch);
        ReadLineField();
        EndSupplementaryLines();
      } else if (!next()) {
        return false;
      } else {
        TrimFieldToken();
      }
      SetStringValue(static_cast<StringRecord*>(p), FieldToken);
      return true;
    }
    default: RaiseError(1847, verb, TypeText(base));
  }
}

// Binary: integer 4 bytes, real 8, complex and label 16, a string its 4-byte
// length and then its bytes.
bool ReadBinaryElement(uint16_t base, void* p, std::FILE* f) {
  // A value cut short by the end of the file counts as no value, the same as a clean end, though
  // some of its bytes may have been stored by then.
  auto read = [&](void* out, size_t n) { return std::fread(out, 1, n, f) == n; };
  switch (base) {
    case kTypeInteger: return read(p, 4);
    case kTypeReal: return read(p, 8);
    case kTypeComplex: return read(p, 16);
    case kTypeLabel: return read(p, 16);
    case kTypeString: {
      uint32_t length = 0;
      // An end of file here means that no further string follows; once a length has been read,
      // missing text is an error instead.
      if (!read(&length, 4)) return false;
      // A length longer than what is left of the file cannot be right.
      const long at = std::ftell(f);
      // The check comes before the buffer is made, so a wrong length cannot ask for a huge block
      // of memory. A length of 100 with 40 bytes left in the file raises 1842.
      const int64_t size = StreamSize(f);
      if (at < 0 || int64_t{length} > size - at) RaiseError(1842, static_cast<long>(length));
      std::string text(length, '\0');
      if (length > 0 && !read(text.data(), length)) RaiseError(1842, static_cast<long>(length));
      SetStringValue(static_cast<StringRecord*>(p), text.c_str(), text.size());
      return true;
    }
    default: RaiseError(1847, "READ", TypeText(base));
  }
}

// A field through the format's next data descriptor: numbers with the
// implied decimal point, a blank field 0; labels and strings as they stand.
bool ReadFixedElement(uint16_t base, void* p) {
  // The type is tested before a field is taken, so an unsupported one, complex included, does not
  // use up input.
  if (base != kTypeInteger && base != kTypeReal && base != kTypeLabel && base != kTypeString)
    RaiseError(1847, "READ", TypeText(base));
  if (!ReadFixedFormatField()) return false;
  switch (base) {
    case kTypeInteger:
    case kTypeReal: {
      double v = 0;
      const bool number = FixedFormatFieldNumber(&v);
      // NA is looked for only after the field has failed to be a number, and only for a real
      // variable; an integer variable refuses it below.
      if (base == kTypeReal && !number && ClassifyFieldToken() == kTokenNA) {
        *static_cast<double*>(p) = MissingValue;
        return true;
      }
      if (base == kTypeInteger) {
        // A field worth 3.0 is stored as 3, while 2.5 is refused. The limit is the same on both
        // sides, so -2147483648 is refused too, and the cast below stays within range.
        if (!number || v != std::trunc(v) || std::fabs(v) > 2147483647.0) RaiseError(1840, "integer", FieldToken);
        *static_cast<int32_t*>(p) = static_cast<int32_t>(v);
      } else {
        if (!number) RaiseError(1840, "real number", FieldToken);
        *static_cast<double*>(p) = v;
      }
      return true;
    }
    case kTypeLabel: {
      char* label = static_cast<char*>(p);
      // A label is trimmed before it is stored, whereas a string, handled below, keeps the field
      // as it was read.
      std::memset(label, 0, 16);
      std::strncpy(label, TrimFieldToken(), 16);
      return true;
    }
    default: SetStringValue(static_cast<StringRecord*>(p), FieldToken); return true;
  }
}

// The elements of a dimensioned array in reading order: rectangular arrays
// row by row, others in storage order.
std::vector<void*> ElementsInOrder(ArrayDescriptor* a, bool text) {
  // The pointers lead straight into the array's storage, so they hold only until the array is
  // dimensioned again. An array without dimensions is caught here, before its sizes are used.
  CheckArrayDimensioned(a);
  std::vector<void*> out;
  // Shape 2 is the rectangular one. A 2 by 3 array is listed as (1,1), (1,2), (1,3), (2,1) and so
  // on, which is how a person types or reads it. Binary callers pass false and get storage order.
  if (text && a->shape == 2) {
    for (int32_t i = 1; i <= a->rows; ++i)
      for (int32_t j = 1; j <= a->columns; ++j) out.push_back(GetMatrixElement(a, i, j));
    return out;
  }
  const int64_t n = CountArrayElements(a->rows, a->columns, a->shape);
  for (int64_t k = 0; k < n; ++k) out.push_back(static_cast<char*>(a->data) + k * a->elementSize);
  return out;
}

// ---- INPUT and READ ---------------------------------------------------------------
enum InputOpt { kInUni, kInVar, kInSta, kInSin };
// The values of these enums index the option lists, so their order must match the order in which
// BuildReadWriteOptions fills the lists.
enum ReadOpt { kReUni, kReVar, kReFor, kReSta, kReSin };
OptionList g_input_options, g_read_options;

// INPUT and READ share this body. It settles the format and the unit, picks a field source to suit
// them, then either collects a vector of unknown length or fills the variables one after another.
void ReadVariables(bool is_input) {
  // The same option sits at different places in the two lists: STA is number 2 for INPUT but
  // number 3 for READ.
  const int opt_uni = is_input ? int(kInUni) : int(kReUni);
  const int opt_var = is_input ? int(kInVar) : int(kReVar);
  const int opt_sta = is_input ? int(kInSta) : int(kReSta);
  const int opt_sin = is_input ? int(kInSin) : int(kReSin);
  // The status starts as 0 and becomes 1 only on the last line, so every early return, and every
  // error on the way, leaves it at 0.
  SetStatus(opt_sta, 0);
  int code = 1;
  if (!is_input) {
    const std::optional<std::string> f = OptionText(kReFor);
    code = LookupDataFormat(f ? f->c_str() : nullptr, 1);
    if (code != 1 && code != 2 && code != 9 && code != 14) RaiseError(1843, f.value_or(""), DataFormatNames({1, 2, 9, 14}));
    // The format is compiled before the unit is opened, so that an error in it is raised without
    // touching the unit.
    if (code == 9) CompileFormat(*f, nullptr);
  }
  const bool binary = code == 2;
  const std::vector<Variable> vars = Parameters("INPUT/READ");
  const bool by_vector = OptionInt(opt_var) != 0;
  // VAR sets the length of its variable from the input, which makes sense for exactly one vector.
  if (by_vector && (vars.size() != 1 || TypeAggregate(vars[0].type) != 1)) RaiseError(1205);
  const std::string unit_name = OptionText(opt_uni).value_or(is_input ? "INPUT" : "DATA");
  if (binary) {
    IOUnit* found = FindIOUnit(unit_name.c_str(), kFindIfHasFile);
    // Binary values are read from the stream of a file, so the input unit and devices are turned
    // away before anything is opened.
    if ((found && IsInputOrDevice(found)) || NameEqual(unit_name.c_str(), "INPUT")) RaiseError(1837);
  }
  IOUnit* unit = OpenUnit(unit_name, binary ? kUnitBinary : 0, code);
  if (!unit) return;
  // SIN has an effect only together with VAR or STA, where running out of fields is an expected
  // outcome. It is registered with 1 for INPUT, so INPUT with VAR ends at the end of a line unless
  // told otherwise.
  const bool one_line = (by_vector || OptionGiven(opt_sta)) && OptionInt(opt_sin) != 0;
  const char* verb = "INPUT/READ";

  ReadingUnitScope reading(unit, binary);
  std::FILE* stream = ResolvedIOUnit(unit)->stream;
  FieldSource next;
  const bool fixed = code == 9;
  if (fixed) {
    ResetFormat();
    next = [] { return ReadFixedFormatField(); };
  } else if (one_line) {
    next = [] { return NextFieldInLine(); };
  } else {
    // Reading starts as if at the end of a line. The free-format string reader passes this
    // pushed-back line break before it takes its own line.
    InputUnreadChar('\n');
    if (code == 14)
      next = [] { return NextInputField(); };
    else
      next = [] { return NextFieldContinued(); };
  }
  // The reader's settings are shared by all field reading, so both are set here and not left as an
  // earlier instruction had them.
  DataReader().tab_separates = code == 14;
  DataReader().delimited_fields = false;
  const bool free_format = code == 1;
  auto read_element = [&](uint16_t base, void* p) {
    // All three readers share one contract: false means that the input gave no more, while a value
    // of the wrong kind raises an error.
    if (fixed) return ReadFixedElement(base, p);
    return binary ? ReadBinaryElement(base, p, stream) : ReadTextElement(base, p, next, free_format, verb);
  };

  if (by_vector) {
    // The number of values is known only when the input ends, so they are gathered first, and the
    // vector is dimensioned and filled afterwards. An error while reading leaves the old vector as
    // it was.
    ArrayDescriptor* a = vars[0].Array();
    const uint16_t base = TypeBase(a->elementType);
    std::vector<std::vector<unsigned char>> values;
    for (;;) {
      std::vector<unsigned char> cell(static_cast<size_t>(a->elementSize), 0);
      // A string element owns text outside its record, so copying the raw record would not do. The
      // characters are kept instead, closing zero included, and SetStringValue builds the element
      // from them later.
      if (base == kTypeString) {
        StringRecord record;
        InitStringRecord(&record);
        if (!read_element(base, &record)) break;
        values.emplace_back(reinterpret_cast<const unsigned char*>(record.text),
                            reinterpret_cast<const unsigned char*>(record.text) + std::strlen(record.text) + 1);
        FreeStringRecord(&record);
        continue;
      }
      if (!read_element(base, cell.data())) break;
      values.push_back(std::move(cell));
    }
    // The old contents and length give way to the values read: three fields make a vector of 3,
    // and no fields a length of 0.
    DimensionArray(a, static_cast<int32_t>(values.size()), 1, nullptr);
    for (size_t k = 0; k < values.size(); ++k) {
      void* p = static_cast<char*>(a->data) + static_cast<int64_t>(k) * a->elementSize;
      if (base == kTypeString)
        SetStringValue(static_cast<StringRecord*>(p), reinterpret_cast<const char*>(values[k].data()));
      else
        std::memcpy(p, values[k].data(), values[k].size());
    }
  } else {
    for (size_t index = 0; index < vars.size(); ++index) {
      const Variable& v = vars[index];
      bool ok = true;
      if (v.IsArray() && fixed && v.Array()->shape >= 2) {
        // Each row of a matrix (of a symmetric one, its lower triangle) is a record.
        ArrayDescriptor* a = v.Array();
        CheckArrayDimensioned(a);
        const uint16_t base = TypeBase(a->elementType);
        for (int32_t i = 1; i <= a->rows && ok; ++i) {
          // Row 3 of a symmetric matrix takes three fields, (3,1) to (3,3); a rectangular one
          // takes a field for each column.
          const int32_t last = a->shape == 2 ? a->columns : i;
          for (int32_t j = 1; j <= last && ok; ++j)
            ok = read_element(base, a->shape == 2 ? GetMatrixElement(a, i, j) : GetSymmetricElement(a, i, j));
          // The record is finished only after a whole row, so the next row begins on a new one. A
          // row broken off by the end of input goes to the error handling below.
          if (ok) FinishRecord();
        }
      } else if (v.IsArray()) {
        const uint16_t base = TypeBase(v.Array()->elementType);
        // Text fills a rectangular array row by row, while binary input follows storage order, the
        // same order in which WRITE puts it out.
        for (void* p : ElementsInOrder(v.Array(), !binary))
          if (!(ok = read_element(base, p))) break;
      } else {
        ok = read_element(TypeBase(v.type), v.data);
      }
      if (!ok) {
        // With STA the instruction ends quietly and the status stays 0; values read up to this
        // point remain in their variables. Without STA the error carries the index from 0, which
        // is the number of variables filled completely.
        if (OptionGiven(opt_sta)) return;
        RaiseError(1839, static_cast<long>(index));
      }
    }
  }
  SetStatus(opt_sta, 1);
}

void InputInstruction() { ReadVariables(true); }
void ReadInstruction() { ReadVariables(false); }

// ---- WRITE --------------------------------------------------------------------------
enum WriteOpt { kWrUni, kWrFor, kWrSki };
// Filled by BuildReadWriteOptions in the order of WriteOpt.
OptionList g_write_options;

// Each value ends in three blanks, so neighbours never touch even when one is wider than its
// field. The integer 7 becomes 11 blanks, the digit and 3 blanks: 15 characters.
std::string ElementText(uint16_t base, const void* p, const char* verb) {
  switch (base) {
    case kTypeInteger: return FormatToString("%12ld   ", static_cast<long>(*static_cast<const int32_t*>(p)));
    case kTypeReal: return FormatToString("%12.4lg   ", *static_cast<const double*>(p));
    case kTypeComplex: return FormatToString("%12.4Zg   ", *static_cast<const Complex*>(p));
    case kTypeLabel: {
      // The extra byte closes a label that uses all 16 of its characters.
      char label[17] = {};
      std::memcpy(label, p, 16);
      return FormatToString("%16.16s   ", label);
    }
    case kTypeString: {
      const auto* r = static_cast<const StringRecord*>(p);
      return std::string(r->text ? r->text : "") + "   ";
    }
    default: RaiseError(1847, verb, TypeText(base));
  }
}

// Values a line within a row of free-format output.
int PerLine(uint16_t base) {
  // The counts keep lines below 80 characters at the normal widths: five numbers of 15 characters
  // make 75, and four labels of 19 make 76. A string has no fixed width and gets a line to itself.
  switch (base) {
    case kTypeComplex: return 2;
    case kTypeLabel: return 4;
    case kTypeString: return 1;
    default: return 5;
  }
}

void WriteBinaryElement(uint16_t base, const void* p, std::string* out) {
  // These layouts must stay in step with ReadBinaryElement, which reads them back with the same
  // sizes.
  switch (base) {
    case kTypeInteger: out->append(static_cast<const char*>(p), 4); break;
    case kTypeReal: out->append(static_cast<const char*>(p), 8); break;
    case kTypeComplex:
    case kTypeLabel: out->append(static_cast<const char*>(p), 16); break;
    case kTypeString: {
      const auto* r = static_cast<const StringRecord*>(p);
      // The length leaves out the closing zero: "abc" takes 7 bytes, 4 for the length and 3 for
      // the letters. A record without text is written as length 0.
      const uint32_t n = r->text ? static_cast<uint32_t>(std::strlen(r->text)) : 0;
      out->append(reinterpret_cast<const char*>(&n), 4);
      if (n) out->append(r->text, n);
      break;
    }
    default: RaiseError(1847, "WRITE", TypeText(base));
  }
}

// The unit stays open until CLOSE, as DISPLAY leaves it: the next WRITE
// goes after this one. What was written reaches the file now, so that another
// unit reading the file meanwhile finds it.
void WriteAndKeepOpen(IOUnit* unit, bool binary, const std::string& bytes) {
  UnitOutputTarget target(unit, binary, true);
  target.Write(bytes);
  // Data can be held in a buffer after a write that seemed to work, so the flush is tested as
  // well; either failure raises 1808.
  if (target.failed() || !FlushIOUnitStream(unit)) RaiseError(1808);
}

// One element through the format's next data descriptor.
void WriteFixedElement(uint16_t base, const void* p) {
  switch (base) {
    case kTypeInteger: WriteFixedNumber(*static_cast<const int32_t*>(p), "INTEGER"); break;
    case kTypeReal: {
      const double v = *static_cast<const double*>(p);
      // Missing values and NaN have no digits to lay out, so both go to the format's own form for
      // a missing value.
      if (IsValidValue(v) && !std::isnan(v))
        WriteFixedNumber(v, "REAL");
      else
        WriteFixedMissing();
      break;
    }
    case kTypeLabel: {
      char label[17] = {};
      std::memcpy(label, p, 16);
      WriteFixedText(label, "LABEL", true);
      break;
    }
    case kTypeString: {
      const auto* r = static_cast<const StringRecord*>(p);
      WriteFixedText(r->text ? r->text : "", "STRING", true);
      break;
    }
    default: RaiseError(1847, "WRITE", TypeText(base));
  }
}

// Every variable column by column, each column a record that starts the
// format afresh.
void WriteFixedVariables(const std::vector<Variable>& vars, const std::string& format, IOUnit* unit) {
  // All records are built in memory and handed to the unit in one go, so an error in the middle of
  // formatting writes none of them.
  StringOutputTarget text;
  BeginFixedFormatWrite(format, &text);
  // The destructor ends the format writing on every way out, also when an element raises an error.
  struct End {
    ~End() { EndFixedFormatWrite(); }
  } end;
  for (const Variable& v : vars) {
    std::vector<std::vector<const void*>> columns;
    uint16_t base = TypeBase(v.type);
    if (!v.IsArray()) {
      columns.push_back({v.data});
    } else {
      ArrayDescriptor* a = v.Array();
      CheckArrayDimensioned(a);
      base = TypeBase(a->elementType);
      // Each element of a vector becomes a column, and so a record, of its own: a vector of 3
      // gives three records.
      if (a->shape == 1) {
        for (int32_t i = 1; i <= a->rows; ++i) columns.push_back({GetVectorElement(a, i)});
      } else if (a->shape == 2) {
        for (int32_t j = 1; j <= a->columns; ++j) {
          columns.emplace_back();
          // For a 2 by 3 matrix this makes three records of two values each.
          for (int32_t i = 1; i <= a->rows; ++i) columns.back().push_back(GetMatrixElement(a, i, j));
        }
      } else {
        // The lower triangle is taken row by row, and every element is its own record.
        for (int32_t i = 1; i <= a->rows; ++i)
          for (int32_t j = 1; j <= i; ++j) columns.push_back({GetSymmetricElement(a, i, j)});
      }
    }
    for (const auto& column : columns) {
      // Without this a column would go on from the descriptor where the one before it stopped.
      ResetFormat();
      for (const void* p : column) WriteFixedElement(base, p);
      FinishFixedRecord();
    }
    if (v.IsArray() && OptionInt(kWrSki) != 0) text.Write("\n\n");
  }
  WriteAndKeepOpen(unit, false, text.text());
}

void WriteInstruction() {
  const std::vector<Variable> vars = Parameters("WRITE");
  // With no variables the unit is not even opened.
  if (vars.empty()) return;
  const std::optional<std::string> f = OptionText(kWrFor);
  const int code = LookupDataFormat(f ? f->c_str() : nullptr, 1);
  if (code != 1 && code != 2 && code != 9) RaiseError(1843, f.value_or(""), DataFormatNames({1, 2, 9}));
  if (code == 9) CompileFormat(*f, nullptr);
  const bool binary = code == 2;
  const std::string unit_name = OptionText(kWrUni).value_or("OUTPUT");
  UnitWriteScope scope(unit_name, binary ? kUnitBinary : 0, code);
  IOUnit* unit = scope.unit();
  if (!unit) return;
  if (code == 9) {
    WriteFixedVariables(vars, *f, unit);
    // Commit comes only after the writing has succeeded, here and at the end; an error leaves the
    // scope uncommitted.
    scope.Commit();
    return;
  }
  std::string out;
  for (const Variable& v : vars) {
    // Blocks of rows x columns; a scalar is 1 x 1.
    std::vector<std::vector<const void*>> rows;
    uint16_t base = TypeBase(v.type);
    if (v.IsArray()) {
      ArrayDescriptor* a = v.Array();
      CheckArrayDimensioned(a);
      base = TypeBase(a->elementType);
      if (binary) {
        // Binary output needs no line structure, so every element is a row of its own, in storage
        // order.
        for (void* p : ElementsInOrder(a, false)) rows.push_back({p});
      } else if (a->shape == 1) {
        // A vector is one row, broken into lines by the count from PerLine.
        rows.emplace_back();
        for (int32_t i = 1; i <= a->rows; ++i) rows.back().push_back(GetVectorElement(a, i));
      } else if (a->shape == 2) {
        for (int32_t i = 1; i <= a->rows; ++i) {
          rows.emplace_back();
          for (int32_t j = 1; j <= a->columns; ++j) rows.back().push_back(GetMatrixElement(a, i, j));
        }
      } else {
        for (int32_t i = 1; i <= a->rows; ++i) {
          rows.emplace_back();
          // Row i of a symmetric matrix shows only its first i values, the lower triangle.
          for (int32_t j = 1; j <= i; ++j) rows.back().push_back(GetSymmetricElement(a, i, j));
        }
      }
    } else {
      rows.push_back({v.data});
    }
    for (const auto& row : rows) {
      if (binary) {
        for (const void* p : row) WriteBinaryElement(base, p, &out);
        continue;
      }
      const int per_line = PerLine(base);
      for (size_t k = 0; k < row.size(); ++k) {
        // Lines that continue a row start with a blank. A row of 7 reals puts 5 on the first line
        // and 2 on the next; testing k > 0 keeps a break from coming before the first value.
        if (k > 0 && k % static_cast<size_t>(per_line) == 0) out += "\n ";
        out += ElementText(base, row[k], "WRITE");
      }
      out += "\n";
    }
    // SKI, registered with 1, sets arrays apart by two empty lines; scalars and binary data get
    // none.
    if (!binary && v.IsArray() && OptionInt(kWrSki) != 0) out += "\n\n";
  }
  WriteAndKeepOpen(unit, binary, out);
  scope.Commit();
}

// ---- ENTER --------------------------------------------------------------------------
enum EnterOpt { kEnVar, kEnEnt, kEnTem };
// Filled by BuildReadWriteOptions in the order of EnterOpt.
OptionList g_enter_options;

// ENTER's values from a card: numbers only (labels and strings are read
// from plain lines).
void EnterFromCard(const std::vector<Variable>& vars, bool by_vector) {
  auto numeric_base = [](uint16_t base) {
    if (base != kTypeInteger && base != kTypeReal && base != kTypeComplex) RaiseError(1847, "ENTER", TypeText(base));
    return base;
  };
  int32_t n = 0;
  // Looking at the first variable is enough: the caller has made sure that the list is not empty
  // and that an array stands alone in it.
  if (vars[0].IsArray()) {
    ArrayDescriptor* a = vars[0].Array();
    const uint16_t base = numeric_base(TypeBase(a->elementType));
    if (by_vector) {
      const char* values = static_cast<const char*>(ReadSupplementaryList(base | 0x8000, 0, &n, true));
      // n is the number of values the card held. Once dimensioned, the vector's storage is one
      // block, so a single copy fills it.
      DimensionArray(a, n, 1, nullptr);
      std::memcpy(a->data, values, static_cast<size_t>(n) * static_cast<size_t>(a->elementSize));
      SetStatus(kEnEnt, n);
      return;
    }
    // The card lists a rectangular array row by row, which need not be its storage order, so each
    // value is copied to its own cell. For a 2 by 3 array the third value goes to (1,3).
    const std::vector<void*> cells = ElementsInOrder(a, true);
    const auto count = static_cast<int32_t>(cells.size());
    const char* values = static_cast<const char*>(ReadSupplementaryList(base | 0x8000, count, &n, false));
    for (int32_t k = 0; k < count; ++k)
      std::memcpy(cells[static_cast<size_t>(k)], values + static_cast<int64_t>(k) * a->elementSize,
                  static_cast<size_t>(a->elementSize));
    return;
  }
  // Scalars: one card read in the widest of their types.
  uint16_t widest = kTypeInteger;
  // Taking the maximum relies on the type codes rising from integer through real to complex.
  for (const Variable& v : vars) widest = std::max(widest, numeric_base(TypeBase(v.type)));
  const auto count = static_cast<int32_t>(vars.size());
  const void* values = ReadSupplementaryList(widest, count, &n, false);
  for (int32_t k = 0; k < count; ++k) {
    const Variable& v = vars[static_cast<size_t>(k)];
    const uint16_t base = TypeBase(v.type);
    if (widest == kTypeInteger) {
      static_cast<int32_t*>(v.data)[0] = static_cast<const int32_t*>(values)[k];
      continue;
    }
    // Complex values lie as pairs of doubles: the value with k = 2 starts at double 4, with its
    // imaginary part at 5. For real values the index is k itself.
    const double* pair = static_cast<const double*>(values) + (widest == kTypeComplex ? 2 * k : k);
    if (base == kTypeInteger) {
      // A whole number only: an integer variable takes no fraction.
      if (widest == kTypeComplex && pair[1] != 0) RaiseError(1839, static_cast<long>(k));
      // 4.0 is accepted and 4.5 is not; the size test keeps the cast within the range of an
      // integer. Variables earlier in the list have their new values by then and keep them.
      if (IsMissing(pair[0]) || pair[0] != std::floor(pair[0]) || std::fabs(pair[0]) > 2147483647.0)
        RaiseError(1839, static_cast<long>(k));
      static_cast<int32_t*>(v.data)[0] = static_cast<int32_t>(pair[0]);
    } else if (base == kTypeReal) {
      // A real variable takes a complex value only when its imaginary part is zero, as nothing
      // else could be dropped unnoticed.
      if (widest == kTypeComplex && pair[1] != 0) RaiseError(1839, static_cast<long>(k));
      static_cast<double*>(v.data)[0] = pair[0];
    } else {
      static_cast<double*>(v.data)[0] = pair[0];
      // When the card was read as real, there is no second double to take, and the imaginary part
      // is 0.
      static_cast<double*>(v.data)[1] = widest == kTypeComplex ? pair[1] : 0;
    }
  }
}

void EnterInstruction() {
  const std::vector<Variable> vars = Parameters("ENTER");
  if (vars.empty()) return;
  const bool by_vector = OptionInt(kEnVar) != 0;
  if (by_vector && (vars.size() != 1 || TypeAggregate(vars[0].type) != 1)) RaiseError(1205);
  bool any_array = false;
  for (const Variable& v : vars) any_array = any_array || v.IsArray();
  // An array takes as many values as it has elements, so it may not share the instruction with
  // other variables.
  if (!by_vector && any_array && vars.size() != 1) RaiseError(1206);
  // A '#' card (typed, compiled, or in a procedure its caller's) gives the
  // values as expressions; otherwise they follow on plain lines.
  if (SupplementaryCardFollows()) {
    EnterFromCard(vars, by_vector);
    return;
  }
  StartSupplementaryLines();
  if (!by_vector) InputUnreadChar('\n');
  const FieldSource next = [] { return NextFieldContinued(); };
  // Labels and strings must keep their case as typed. The old setting goes into the guard below,
  // which puts it back and ends the supplementary lines on return and on error alike.
  const bool old_upcase = InputSetUpcase(false);
  struct Restore {
    bool upcase;
    ~Restore() {
      InputSetUpcase(upcase);
      EndSupplementaryLines();
    }
  } restore{old_upcase};
  // Flags left by an earlier reading would end this one before it began or give it an old field
  // again.
  DataReader().end_of_file = false;
  DataReader().redeliver = false;
  if (by_vector) {
    ArrayDescriptor* a = vars[0].Array();
    const uint16_t base = TypeBase(a->elementType);
    // The cells below have 16 bytes, enough for an integer, real, complex or label but not for a
    // string of any length.
    if (base == kTypeString || base > kTypeString) RaiseError(1847, "ENTER", TypeText(base));
    // The values of one supplementary line, continued with $.
    const FieldSource line = [] { return ReadField(true); };
    std::vector<std::array<unsigned char, 16>> values;
    for (;;) {
      std::array<unsigned char, 16> cell{};
      if (!ReadTextElement(base, cell.data(), line, false, "ENTER")) break;
      values.push_back(cell);
    }
    // As with READ, the vector is dimensioned after the last value is in, then filled; only
    // elementSize bytes of each 16-byte cell are used.
    DimensionArray(a, static_cast<int32_t>(values.size()), 1, nullptr);
    for (size_t k = 0; k < values.size(); ++k)
      std::memcpy(static_cast<char*>(a->data) + static_cast<int64_t>(k) * a->elementSize, values[k].data(),
                  static_cast<size_t>(a->elementSize));
    SetStatus(kEnEnt, static_cast<int32_t>(values.size()));
    return;
  }
  for (size_t index = 0; index < vars.size(); ++index) {
    const Variable& v = vars[index];
    if (v.IsArray()) {
      const uint16_t base = TypeBase(v.Array()->elementType);
      if (base > kTypeString) RaiseError(1847, "ENTER", TypeText(base));
      // ENTER has no status option for this case, so too few values are always an error, given
      // with the variable's index from 0.
      for (void* p : ElementsInOrder(v.Array(), true))
        if (!ReadTextElement(base, p, next, false, "ENTER")) RaiseError(1839, static_cast<long>(index));
    } else if (!ReadTextElement(TypeBase(v.type), v.data, next, false, "ENTER")) {
      RaiseError(1839, static_cast<long>(index));
    }
  }
}

// ---- QUERY --------------------------------------------------------------------------
enum QueryOpt { kQuPro, kQuSta, kQuVar, kQuVer, kQuErr, kQuIni };
// Filled by BuildReadWriteOptions in the order of QueryOpt.
OptionList g_query_options;

// The VERIFY condition, evaluated now: true when it holds.
bool Verified(int64_t* code) {
  EntryRange r;
  RangeInitUnset(&r);
  // The condition is treated as a mask over a range of the single entry 1. If the entry is still
  // in use after masking, the condition holds.
  r.first = r.last = 1;
  BuildMaskFromExpression(&r, code);
  return RangeUsesEntry(&r, 1);
}

// What checking a QUERY answer needs: the variables and their values before.
struct QueryState {
  // The three lists run in parallel. A string's old text is in saved_text and any other scalar's
  // bytes are in saved; arrays have no copy, as QUERY does not change them.
  std::vector<Variable> vars;
  std::vector<std::array<unsigned char, 16>> saved;
  std::vector<std::string> saved_text;
};

// Meant for scalars other than strings: 4 bytes for an integer, 8 for a real and 16 for a complex
// or label. The 16-byte cells of QueryState hold the largest of them.
size_t ScalarBytes(const Variable& v) {
  return TypeBase(v.type) == kTypeInteger ? 4 : (TypeBase(v.type) == kTypeReal ? 8 : 16);
}

void RestoreQueryVariables(const QueryState& q) {
  for (size_t k = 0; k < q.vars.size(); ++k) {
    const Variable& v = q.vars[k];
    if (v.IsArray()) continue;
    if (TypeBase(v.type) == kTypeString)
      SetStringValue(static_cast<StringRecord*>(v.data), q.saved_text[k].c_str());
    else
      std::memcpy(v.data, q.saved[k].data(), ScalarBytes(v));
  }
}

// Reads the answer as fields, one per variable, and checks VERIFY; a refused
// answer leaves the variables as they were.
bool CheckQueryAnswer(const std::string& answer, void* context) {
  // Passed to query_user as a callback, with the QueryState as context. It stores the fields
  // directly in the variables, so the answer text needs no further handling once this returns
  // true.
  const QueryState& q = *static_cast<const QueryState*>(context);
  IOUnit answer_unit;
  InitIOUnit(&answer_unit);
  SetIOUnitName(&answer_unit, "QUERY");
  // The line break ends the last field and also keeps the buffer from being empty when the answer
  // is. The stream reads from this string in place, so it must outlive the stream.
  std::string buffer = answer + "\n";
  std::FILE* f = fmemopen(buffer.data(), buffer.size(), "r");
  if (!f) RaiseError(1811, "READ", 0);
  answer_unit.stream = f;
  SetIOUnitCallbacks(&answer_unit, nullptr, FileCharReader, f);
  bool accepted = true;
  {
    // Declared before the reading scope and so destroyed after it: the unit is no longer being
    // read when its stream is closed.
    struct Close {
      std::FILE* f;
      ~Close() { std::fclose(f); }
    } close{f};
    ReadingUnitScope reading(&answer_unit, false);
    DataReader().tab_separates = true;
    DataReader().delimited_fields = false;
    const FieldSource next = [] { return NextFieldInLine(); };
    // A field that cannot be read is a refused answer: its message is
    // given, the instruction goes on (a dialog asks again).
    struct QuietErrors {
      // Remembers the mode that was set before, so the destructor can put it back after a good
      // answer and a refused one.
      ErrorMode old = SetErrorMode(kErrorQuiet);
      ~QuietErrors() { SetErrorMode(old); }
    } quiet;
    ErrorTrapScope trap;
    try {
      for (size_t index = 0; index < q.vars.size() && accepted; ++index) {
        const Variable& v = q.vars[index];
        if (v.IsArray()) {
          // An array gets a warning and uses up no field; the next scalar takes the field in its
          // place.
          ReportWarning(1214, v.name);
          continue;
        }
        if (!ReadTextElement(TypeBase(v.type), v.data, next, false, "QUERY")) accepted = false;
      }
    } catch (const InterpreterUnwind&) {
      accepted = false;
    }
  }
  // The check runs after the fields are stored, because the condition may refer to the new values,
  // and after the answer unit is closed, so the evaluation does not read from it.
  if (accepted && OptionGiven(kQuVer)) {
    if (int64_t* code = static_cast<int64_t*>(OptionPointer(kQuVer)); code && !Verified(code)) {
      Hooks().show_alert(OptionText(kQuErr).value_or("Illegal Value").c_str());
      accepted = false;
    }
  }
  // One bad field undoes all: if "5 x" is given for two integers, the first has already become 5
  // and is set back along with the second.
  if (!accepted) RestoreQueryVariables(q);
  return accepted;
}

// The old values are saved before the question is asked, since every refused answer falls back on
// them. The check stores an accepted answer, so only the status remains to be set here.
void QueryInstruction() {
  QueryState q;
  q.vars = Parameters("QUERY");
  q.saved.resize(q.vars.size());
  q.saved_text.resize(q.vars.size());
  for (size_t k = 0; k < q.vars.size(); ++k) {
    const Variable& v = q.vars[k];
    if (v.IsArray()) continue;
    if (TypeBase(v.type) == kTypeString) {
      const auto* r = static_cast<const StringRecord*>(v.data);
      // A string without text is saved as empty text and comes back that way.
      q.saved_text[k] = r->text ? r->text : "";
    } else {
      std::memcpy(q.saved[k].data(), v.data, ScalarBytes(v));
    }
  }
  const std::optional<std::string> prompt = OptionText(kQuPro);
  std::string answer;
  // The state is a local variable passed by address, so the check may use it only while this call
  // lasts.
  const bool taken = GuiHooks().query_user(prompt ? prompt->c_str() : nullptr, &answer, OptionInt(kQuIni) != 0,
                                           CheckQueryAnswer, &q);
  SetStatus(kQuSta, taken ? 1 : 0);
}

}  // namespace

// One function builds the lists of all five instructions and is registered with each of them.
// Every list is assigned whole, so a repeated call leaves the same contents.
static void BuildReadWriteOptions() {
  // The set-variable options are integers because SetStatus writes an int32_t through the option's
  // pointer.
  const int32_t status = TemplateWord(kParamSetVariable, kTypeInteger);
  const int32_t text = TemplateWord(kParamValue, kTypeString);
  // VER is kept as an expression and not reduced to a value beforehand, so that Verified can
  // evaluate it afresh for each answer.
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_input_options = {OptTyped("UNI", kWordOption), OptSwitch("VAR"), OptTyped("STA", status), OptSwitch("SIN", 1)};
  g_read_options = {OptTyped("UNI", kWordOption), OptSwitch("VAR"), OptTyped("FOR", kWordOption),
                    OptTyped("STA", status), OptSwitch("SIN")};
  // The order here, as in the other lists, is what the enum values above count on; a new option
  // needs its place in both.
  g_write_options = {OptTyped("UNI", kWordOption), OptTyped("FOR", kWordOption), OptSwitch("SKI", 1)};
  g_enter_options = {OptSwitch("VAR"), OptTyped("ENT", status),
                     OptTyped("TEM", TemplateWord(kParamValue, TypeCompose(kTypeInteger, kAggVector)))};
  g_query_options = {OptTyped("PRO", text), OptTyped("STA", status), OptSwitch("VAR"),
                     OptTyped("VER", per_entry), OptTyped("ERR", text), OptSwitch("INI")};
}

void RegisterReadWriteInstructions() {
  // The option lists are passed by address and filled by the builder, so they must be globals that
  // last as long as the registration.
  RegisterInstruction(ins::INP, kNames, &g_input_options, InputInstruction, BuildReadWriteOptions);
  RegisterInstruction(ins::REA, kNames, &g_read_options, ReadInstruction, BuildReadWriteOptions);
  RegisterInstruction(ins::WRI, kNames, &g_write_options, WriteInstruction, BuildReadWriteOptions);
  RegisterInstruction(ins::ENT, kNames, &g_enter_options, EnterInstruction, BuildReadWriteOptions);
  RegisterInstruction(ins::QUE, kNames, &g_query_options, QueryInstruction, BuildReadWriteOptions);
}
