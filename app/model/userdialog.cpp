/*
 * Runs a dialog laid out by the user, whose controls are bound to interpreter variables and
 * reached through a UserDialogView. SaveVariables has to come before Start, because Start fills
 * the controls and then already writes their states into the variables. Command handles a click
 * and ends in Refresh, which collects the controls and then runs the disable expressions on the
 * collected values. Typed text takes another path: Validate stores it field by field, with errors
 * trapped, and RestoreVariables can put the saved values back. Control indexes count from 1, and 1
 * and 2 are the OK and Cancel buttons.
 */
#include "app/model/userdialog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/model/datefield.h"
#include "core/base/complex.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/io/fieldtokens.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprlex.h"
#include "core/program/params.h"
#include "core/workspace/arrays.h"
#include "framework/model/fields.h"

namespace udlg {
const char* KindWord(int kind) {
  switch (kind) {
    case kButton: return "BUTTON";
    case kCheckBox: return "CHECK";
    case kRadio: return "RADIO";
    case kStatic: return "STATIC";
    case kText: return "TEXT";
    case kCombo: return "COMBO";
    case kDropDown: return "DROPDOWN";
    case kList: return "LIST";
    case kMatrix: return "MATRIX";
    case kSpin: return "SPIN";
    default: return "CONTROL";
  }
}
}  // namespace udlg

namespace {
using namespace udlg;

bool IsNumericBase(uint16_t base) { return base == kTypeInteger || base == kTypeReal || base == kTypeComplex; }

// Bytes of a scalar that a field or control stores (0: not such a scalar).
size_t ScalarBytes(uint16_t type) {
  // A STRING gives 0 too: its text hangs off a StringRecord, so SnapshotOf and PutBack treat it in
  // a branch of their own.
  if (TypeAggregate(type) != kAggScalar) return 0;
  switch (TypeBase(type)) {
    case kTypeInteger: return 4;
    case kTypeReal: return 8;
    case kTypeComplex:
    case kTypeLabel: return 16;
    default: return 0;
  }
}

// Runs f with errors shown in the alert box (or not at all) and caught here:
// false when f raised one. The interpreter is not reset.
template <class F>
bool Trapped(bool show, F f) {
  const MessageSink old_sink = SetMessageSink(Hooks().show_alert);
  const ErrorMode old_mode = SetErrorMode(show ? kErrorQuiet : kErrorSilent);
  // The depth before f runs; an unwind out of the middle of an expression can leave cells above
  // it, and resetting the top drops them.
  const int top = EvalStackTop();
  bool ok = true;
  {
    // The inner block ends the trap before the old error mode and message sink come back.
    ErrorTrapScope trap;
    try {
      f();
    } catch (const InterpreterUnwind&) {
      ok = false;
      SetEvalStackTop(top);
      ClearResetPending();
    }
  }
  SetErrorMode(old_mode);
  SetMessageSink(old_sink);
  return ok;
}

// The value of a kept REAL expression; a result of no number counts as missing.
double RunValue(int64_t* code) {
  const int type = RunExpression(code) & 0xFFF;
  const EvalCell* r = EvalResultCell();
  if (type == kTypeReal) return r->d;
  if (type == kTypeInteger) return r->i;
  return MissingValue;
}

void Alert(const char* text) { Hooks().show_alert(text); }

// Shortest text that reads back as the same double.
std::string RealText(double v) {
  if (!IsValidValue(v)) return "NA";
  char buffer[64];
  // to_chars writes no terminating zero, so the string is built up to r.ptr. 0.1 gives "0.1", not
  // a row of 17 digits.
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\n");
  return s.substr(a, b - a + 1);
}

// The value of the field's text stored into the variable (numbered errors
// for a text that is no value of its type).
void StoreFieldValue(const BoundVariable& var, const std::string& text) {
  if (text.size() > UserDialog::kFieldLimit) RaiseError(1224, static_cast<long>(text.size()));
  // Without the unsigned cast a byte of 0x80 or more could count as negative and be refused as a
  // control character.
  for (char ch : text)
    if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') RaiseError(119);
  const uint16_t type = var.type & kTypeMask;
  const uint16_t base = TypeBase(type);
  const uint16_t agg = TypeAggregate(type);
  if (agg == kAggScalar && base == kTypeString) {
    // Taken as it stands, up to a ';' (and nothing may follow one).
    const size_t semi = text.find(';');
    // "ab;c" is refused with ";c" as the message's argument, and nothing is stored.
    if (semi != std::string::npos) RaiseError(1225, text.substr(semi));
    SetStringValue(static_cast<StringRecord*>(var.data), text.c_str());
    return;
  }
  const bool array = (AggregateAttributes(agg) & kAggIsArray) != 0 && agg <= kAggSymmetric;
  if (!(agg == kAggScalar && (IsNumericBase(base) || base == kTypeLabel)) && !(array && IsNumericBase(base)))
    RaiseError(127);
  // A LABEL is one word; anything else an expression of the variable's type
  // taking the whole field.
  const bool label = agg == kAggScalar && base == kTypeLabel;
  // CompileExpression is given no text: it reads from this input, which must therefore exist first
  // and outlive the call. What the expression did not use is then in Rest().
  ExprTextInput input(text + "\n");
  CompileExpression(label ? TemplateWord(kParamWord, kTypeLabel) : TemplateWord(kParamValue, type),
                    label ? kCtxBlankComma : kCtxLast);
  const std::string rest = Trim(input.Rest());
  // Checked before the expression runs, so a field with something left over has no effect at all.
  if (!rest.empty()) RaiseError(1225, rest);
  std::vector<int64_t> code = CurrentExpressionCode();
  const int result = RunExpression(code.data()) & 0xFFF;
  const EvalCell cell = *EvalResultCell();
  if (array) {
    // A scalar result does not fill an array variable; it raises 127, as does an array result
    // without a descriptor.
    if (!(AggregateAttributes(TypeAggregate(static_cast<uint16_t>(result))) & kAggIsArray) || cell.p == nullptr)
      RaiseError(127);
    CopyArrayValues(var.Array(), static_cast<const ArrayDescriptor*>(cell.p));
    return;
  }
  switch (base) {
    case kTypeInteger: *static_cast<int32_t*>(var.data) = cell.i; break;
    case kTypeReal:
      // An infinite result is refused before the assignment, so the old value stays.
      if (std::isinf(cell.d)) RaiseError(1226, text);
      *static_cast<double*>(var.data) = cell.d;
      break;
    case kTypeComplex:
      if (std::isinf(cell.c.re) || std::isinf(cell.c.im)) RaiseError(1226, text);
      std::memcpy(var.data, &cell.c, sizeof(Complex));
      break;
    case kTypeLabel: {
      // A label fills its 16 bytes with no terminator; the 17th byte, zero, ends the string handed
      // to NamePad.
      char label16[17] = {};
      std::memcpy(label16, cell.label, 16);
      NamePad(static_cast<char*>(var.data), label16);
      break;
    }
    default: RaiseError(127);
  }
}

// The empty value of a type: REAL missing, LABEL blank, STRING "", others 0.
void StoreEmptyValue(const BoundVariable& var) {
  const uint16_t type = var.type & kTypeMask;
  // Arrays keep their values and dimensions when an optional field is left blank.
  if (TypeAggregate(type) != kAggScalar) return;
  switch (TypeBase(type)) {
    case kTypeReal: *static_cast<double*>(var.data) = MissingValue; break;
    case kTypeLabel: NamePad(static_cast<char*>(var.data), ""); break;
    case kTypeString: SetStringValue(static_cast<StringRecord*>(var.data), ""); break;
    case kTypeInteger: *static_cast<int32_t*>(var.data) = 0; break;
    case kTypeComplex: std::memset(var.data, 0, sizeof(Complex)); break;
    default: break;
  }
}

// The whole masked type is compared, so a vector of INTEGER fails the test. Collect relies on this
// before it writes through an int32_t pointer.
bool IsInteger(const BoundVariable& v) { return v.present() && (v.type & kTypeMask) == kTypeInteger; }
}  // namespace

// ---- Kept code and variables ------------------------------------------------------

KeptCode::KeptCode(const int64_t* block) {
  if (block == nullptr || block[kCodeLength] <= kCodeStart) return;
  // The length stored in the block counts from its first word, header included.
  words_.assign(block, block + block[kCodeLength]);
  words_[kCodeRunState] = 0;
  if (!PrepareCodeBlock(words_.data())) words_.clear();
}

bool BoundVariable::IsArray() const {
  const uint16_t agg = TypeAggregate(type & kTypeMask);
  return present() && (AggregateAttributes(agg) & kAggIsArray) != 0 && agg <= kAggSymmetric;
}

// The text a field starts with. The switch is on the full type, so an array gives an empty text,
// and the date flag matters for INTEGER alone.
std::string VariableFieldText(const BoundVariable& variable, bool date) {
  if (!variable.present()) return {};
  const uint16_t type = variable.type & kTypeMask;
  switch (type) {
    case kTypeInteger: {
      const int32_t v = *static_cast<const int32_t*>(variable.data);
      return date ? FormatDateLabel(v, CurrentCalendar, true) : FormatToString("%ld", v);
    }
    case kTypeReal: return RealText(*static_cast<const double*>(variable.data));
    case kTypeString: {
      const auto* r = static_cast<const StringRecord*>(variable.data);
      return r->text ? r->text : "";
    }
    case kTypeLabel: {
      // The 16 bytes may hold no terminator, so the length is fixed first; the text is then cut at
      // a zero byte, if there is one, and at its trailing blanks.
      std::string s(static_cast<const char*>(variable.data), 16);
      s.resize(std::strlen(s.c_str()));
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    }
    default: return {};
  }
}

// One variable's value at a moment: variable still points at the live storage, the other members
// are copies. SaveVariables keeps a list of these for the dialog, ValidateField a single one for
// its field.
struct UserDialog::Saved {
  BoundVariable variable;
  std::vector<unsigned char> bytes;  // a scalar, or an array's elements
  std::string text;
  int32_t rows = 0, columns = 0;
  // Tells an array that had no storage from one with no elements, since bytes is empty for both.
  bool dimensioned = false;
};

namespace {
// What can be put back: scalars of a fixed size, STRING, numeric arrays.
bool SnapshotOf(const BoundVariable& v, UserDialog::Saved* out);
}  // namespace

// The two buttons take indexes 1 and 2, which is why the loops over the user's controls start at
// 3.
UserDialog::UserDialog() {
  for (const char* label : {"OK", "Cancel"}) {
    UserControl c;
    c.kind = kButton;
    c.flags = kRowButton;
    c.text = label;
    Add(std::move(c));
  }
}

UserDialog::~UserDialog() = default;

void UserDialog::SetCaption(const std::string& caption) { caption_ = caption.substr(0, 255); }

// Returns the new control's index, counted from 1. Controls are held by pointer, so a reference to
// one stays valid while the list grows.
int UserDialog::Add(UserControl control) {
  controls_.push_back(std::make_unique<UserControl>(std::move(control)));
  return Count();
}

// ---- Saving and restoring the variables ----------------------------------------

namespace {
// The variable must be present, as its data is read without a test. False means the type cannot be
// put back, and callers then go on without a snapshot.
bool SnapshotOf(const BoundVariable& v, UserDialog::Saved* out) {
  out->variable = v;
  const uint16_t type = v.type & kTypeMask;
  if (const size_t n = ScalarBytes(type)) {
    const auto* p = static_cast<const unsigned char*>(v.data);
    out->bytes.assign(p, p + n);
    return true;
  }
  if (type == kTypeString) {
    const auto* r = static_cast<const StringRecord*>(v.data);
    out->text = r->text ? r->text : "";
    return true;
  }
  if (v.IsArray() && IsNumericBase(TypeBase(type))) {
    const ArrayDescriptor* a = v.Array();
    out->dimensioned = a->data != nullptr;
    out->rows = a->rows;
    out->columns = a->columns;
    if (out->dimensioned) {
      // A rectangular 3 by 2 array with 8-byte elements gives 6 * 8 = 48 bytes.
      const int64_t n = CountArrayElements(a->rows, a->columns, a->shape) * a->elementSize;
      const auto* p = static_cast<const unsigned char*>(a->data);
      out->bytes.assign(p, p + n);
    }
    return true;
  }
  return false;
}

// Mirrors the branches of SnapshotOf; a type handled in one needs its match in the other.
void PutBack(const UserDialog::Saved& s) {
  const BoundVariable& v = s.variable;
  const uint16_t type = v.type & kTypeMask;
  if (ScalarBytes(type)) {
    std::memcpy(v.data, s.bytes.data(), s.bytes.size());
  } else if (type == kTypeString) {
    SetStringValue(static_cast<StringRecord*>(v.data), s.text.c_str());
  } else if (v.IsArray()) {
    ArrayDescriptor* a = v.Array();
    if (!s.dimensioned) {
      UndimensionArray(a);
      return;
    }
    // The array may have been redimensioned since the snapshot. Its size is made to match before
    // the copy, or the bytes could run past its storage.
    if (a->data == nullptr || a->rows != s.rows || a->columns != s.columns || a->transposed)
      DimensionArray(a, s.rows, s.columns, nullptr);
    if (!s.bytes.empty()) std::memcpy(a->data, s.bytes.data(), s.bytes.size());
  }
}
}  // namespace

void UserDialog::SaveVariables() {
  saved_.clear();
  auto keep = [&](const BoundVariable& v) {
    if (!v.present()) return;
    // Several controls may share a variable; one snapshot of it is enough.
    for (const Saved& s : saved_)
      if (s.variable.data == v.data) return;
    Saved s;
    if (SnapshotOf(v, &s)) saved_.push_back(std::move(s));
  };
  const uint16_t real_array = TypeCompose(kTypeReal, kAggRectangular);
  const uint16_t integer_vector = TypeCompose(kTypeInteger, kAggVector);
  for (const auto& c : controls_) {
    keep(c->variable);
    // The matrix arrays are bare descriptors, so they are given a type here for SnapshotOf to go
    // by.
    if (c->array) keep(BoundVariable{c->array, real_array});
    if (c->selection) keep(BoundVariable{c->selection, integer_vector});
  }
}

void UserDialog::RestoreVariables() {
  for (const Saved& s : saved_) PutBack(s);
}

// ---- The running dialog ---------------------------------------------------------

void UserDialog::StartRadioGroups(UserDialogView& view) {
  const int n = Count();
  for (int i = 3; i <= n;) {
    if (Control(i).kind != kRadio) {
      ++i;
      continue;
    }
    // A group is a radio button and those directly after it that have no variable; one with a
    // variable opens the next group. With variables on 3 and 6 among radios 3 to 6, the groups are
    // 3 to 5 and 6 alone.
    int end = i + 1;
    while (end <= n && Control(end).kind == kRadio && !Control(end).variable.present()) ++end;
    int32_t position = 1;
    for (int k = i; k < end; ++k)
      if (Control(k).def != 0) {
        // The first nonzero def in the group is the position of the checked button, counted from
        // 1. For a group at 3 with def 2, button 4 is checked and selected becomes 1.
        position = Control(k).def;
        break;
      }
    for (int k = i; k < end; ++k) {
      UserControl& c = Control(k);
      c.group_first = i;
      c.group_size = end - i;
      view.SetCheck(k, k - i + 1 == position);
    }
    Control(i).selected = position - 1;
    i = end;
  }
}

void UserDialog::Start(UserDialogView& view) {
  // Has to precede the Refresh below: Collect finds a group's first button by group_first.
  StartRadioGroups(view);
  for (int i = 3; i <= Count(); ++i) {
    UserControl& c = Control(i);
    switch (c.kind) {
      case kCheckBox: view.SetCheck(i, (c.def & 0xFF) != 0); break;
      case kText:
        if (c.show_current) view.SetText(i, VariableFieldText(c.variable, c.date));
        break;
      case kDropDown: {
        for (const ChoiceEntry& e : c.entries) view.AddItem(i, e.text);
        // def counts from 1 and the view's items from 0; below 1 means the first. With two
        // entries, def 2 picks item 1 and def 3 picks none (-1).
        const int32_t item = c.def < 1 ? 0 : c.def - 1;
        view.SetSelectedItem(i, item < static_cast<int32_t>(c.entries.size()) ? item : -1);
        break;
      }
      case kCombo:
        for (const ChoiceEntry& e : c.entries) view.AddItem(i, e.text);
        if (c.show_current) view.SetText(i, VariableFieldText(c.variable, false));
        break;
      case kList:
        view.SetListSelection(i, c.entries.empty() ? std::vector<int32_t>{} : std::vector<int32_t>{0});
        break;
      default: break;
    }
    if (c.flags & kFocus) view.SetFocus(i);
  }
  Refresh(view);
}

// Steps the text of the field just before the spin control. The variable is not touched; the new
// text reaches it when the field is validated.
void UserDialog::StepSpin(UserDialogView& view, int index, int32_t delta) {
  const int field = index - 1;
  // A spin at index 3 has the Cancel button before it, hence the lower bound.
  if (field < 3 || (Control(field).kind != kText && Control(field).kind != kCombo)) return;
  const UserControl& spin = Control(index);
  const std::string text = view.GetText(field);
  std::string out;
  if (Control(field).date) {
    if (!StepDateText(text, delta, CurrentCalendar, spin.low, spin.high, spin.low, &out)) {
      Alert("Bad Date Field");
      view.SetFocus(field);
      return;
    }
  } else {
    double v = 0.0;
    int r = ParseRealFieldText(text, &v, kNoFieldBound, kNoFieldBound, true);
    // Stepping stays in whole numbers of the INTEGER range.
    if (r == 0 && std::fabs(v) > 2147483647.0) r = v < 0 ? -2 : -3;
    if (r == 0 || r == 1) r = StepIntegerFieldText(text, delta, spin.low, spin.high, spin.low, &out);
    if (r < 0) {
      Alert(RealFieldMessage(r, true));
      view.SetFocus(field);
      return;
    }
  }
  view.SetText(field, out);
}

void UserDialog::Command(UserDialogView& view, int index, int32_t delta) {
  if (index >= 3 && index <= Count()) {
    UserControl& c = Control(index);
    if (c.kind == kCheckBox) {
      // The check is toggled here, so the view must not toggle it as well on the click.
      view.SetCheck(index, !view.GetCheck(index));
    } else if (c.kind == kRadio && c.group_first > 0) {
      // Kept as an offset from 0: button 5 of a group starting at 3 gives 2, which Collect stores
      // as 3.
      Control(c.group_first).selected = index - c.group_first;
      for (int k = c.group_first; k < c.group_first + c.group_size; ++k) view.SetCheck(k, k == index);
    } else if (c.kind == kSpin) {
      StepSpin(view, index, delta);
    }
  }
  Refresh(view);
}

void UserDialog::Refresh(UserDialogView& view) {
  // The disable expressions read variables, so those must hold the present control states first.
  // Text and combo fields are not collected, so an expression sees their last stored value.
  Collect(view);
  for (int i = 3; i <= Count(); ++i) {
    UserControl& c = Control(i);
    if (!c.disable.present()) continue;
    double value = 0.0;
    // An expression that failed once is still run at later refreshes, but its error is no longer
    // shown, or the alert would return with every click.
    const bool ran = Trapped(!c.disable_failed, [&] { value = RunValue(c.disable.code()); });
    if (!ran) c.disable_failed = true;
    // Zero enables the control, and so does an expression that failed.
    view.EnableControl(i, !ran || value == 0.0);
  }
}

// Writes the controls that cannot hold a malformed value. Text and combo fields are left to
// ValidateField, which can refuse them.
void UserDialog::Collect(UserDialogView& view) {
  for (int i = 3; i <= Count(); ++i) {
    UserControl& c = Control(i);
    switch (c.kind) {
      case kCheckBox:
        if (IsInteger(c.variable)) *static_cast<int32_t*>(c.variable.data) = view.GetCheck(i) ? 1 : 0;
        break;
      case kRadio:
        if (c.group_first == i && IsInteger(c.variable)) *static_cast<int32_t*>(c.variable.data) = c.selected + 1;
        break;
      case kDropDown: {
        const int item = view.GetSelectedItem(i);
        // With no item selected (-1) the variable keeps its value.
        if (IsInteger(c.variable) && item >= 0 && item < static_cast<int>(c.entries.size()))
          *static_cast<int32_t*>(c.variable.data) = c.entries[static_cast<size_t>(item)].value;
        break;
      }
      case kList: {
        if (!c.variable.present()) break;
        std::vector<int32_t> picked;
        for (int32_t k : view.GetListSelection(i))
          if (k >= 0 && k < static_cast<int32_t>(c.entries.size())) picked.push_back(c.entries[static_cast<size_t>(k)].value);
        // An INTEGER takes the first entry picked and keeps its value when there is none; a vector
        // takes all of them and is dimensioned to 0 rows for none.
        if (IsInteger(c.variable)) {
          if (!picked.empty()) *static_cast<int32_t*>(c.variable.data) = picked.front();
        } else if ((c.variable.type & kTypeMask) == TypeCompose(kTypeInteger, kAggVector)) {
          ArrayDescriptor* a = c.variable.Array();
          DimensionArray(a, static_cast<int32_t>(picked.size()), 1, nullptr);
          if (!picked.empty()) std::memcpy(a->data, picked.data(), picked.size() * sizeof(int32_t));
        }
        break;
      }
      case kMatrix:
        if (!c.sheet) break;
        // A sheet without selection is for editing, so its cells go to the array; in the other
        // modes the choice made goes to the selection vector.
        if (c.sheet->SelectionMode() == SheetSelection::kNone) {
          if (c.array) c.sheet->WriteInto(c.array);
        } else if (c.selection) {
          c.sheet->WriteSelection(c.selection);
        }
        break;
      default: break;
    }
  }
}

bool UserDialog::ValidateField(UserDialogView& view, int index) {
  UserControl& c = Control(index);
  if (!c.variable.present()) return true;
  const std::string text = view.GetText(index);
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) {
    if (!c.optional) {
      Alert(RealFieldMessage(1, true));
      return false;
    }
    // A blank optional field is accepted without running its verify expression.
    StoreEmptyValue(c.variable);
    return true;
  }
  Saved before;
  // The verify expression reads the variable itself, so the new value must be stored before it can
  // be tested. The snapshot allows taking it back.
  const bool restorable = SnapshotOf(c.variable, &before);
  bool ok = Trapped(true, [&] { StoreFieldValue(c.variable, text.substr(start)); });
  if (ok && c.verify.present()) {
    double value = 0.0;
    ok = Trapped(true, [&] { value = RunValue(c.verify.code()); });
    // Zero from the verify expression means the value is refused.
    if (ok && value == 0.0) {
      Alert("Illegal Value");
      ok = false;
    }
  }
  // Reached after a failed store, a failed verify expression and a refused value alike.
  if (!ok && restorable) PutBack(before);
  return ok;
}

// Returns 0 when the fields all pass, else the index of the first one refused, which gets the
// focus. Fields before that one have already been stored and stay so.
int UserDialog::Validate(UserDialogView& view) {
  for (int i = 3; i <= Count(); ++i) {
    const int kind = Control(i).kind;
    if ((kind == kText || kind == kCombo) && !ValidateField(view, i)) {
      view.SetFocus(i);
      return i;
    }
  }
  return 0;
}
