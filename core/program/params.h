// Parameter templates and the parameter slots that instruction handlers read.
#pragma once
#include <cstdint>

#include "core/base/complex.h"
#include "core/program/instable.h"

// Template word kinds (bits 12-15).
enum ParamKind : int {
  kParamValue = 0,
  kParamSeries = 1,
  kParamByReference = 2,
  kParamSetVariable = 3,
  kParamPerEntry = 4,
  kParamReference = 5,
  kParamWord = 6,
  kParamCode = 8,
  kParamItems = 9,
  kParamList = 10,
  kParamFree = 11,
  kParamEquals = 12,
  kParamRange = 13,
  kParamPairs = 14,
  kParamRepeat = 15,
};
constexpr ParamTemplateWord TemplateWord(int kind, int n) {
  return static_cast<ParamTemplateWord>((kind << 12) | (n & 0xFFF));
}
// A variable named by a word. A procedure's own parameters and locals have no
// names once it is compiled, so inside one such a name is bound when the
// statement compiles, as an expression binds it (the slot's bound_name is
// set, value.p and type are the variable's); any other name stays text, for
// the handler to look up when it runs.
constexpr ParamTemplateWord kParamVariableName = TemplateWord(kParamWord, 15);

struct ParameterSlot {
  union Value {
    Value() : w(0) {}
    int32_t i;
    int64_t w;  // every type but REAL, COMPLEX and LABEL: integer, series number or pointer
    double d;
    Complex c;
    char label[16];
    void* p;
  } value;
  int16_t type = 0;  // 0 = omitted
  // kParamVariableName bound at compile time: the variable's name (in the
  // compiled code); null for every other slot.
  const char* bound_name = nullptr;
  // While a statement compiles: the global variable the parameter names when
  // it is a plain name (its storage is fixed from then on); null otherwise.
  void* compiled_global = nullptr;
};

void CreateParameterSlots();
// Slot n (from 1); slots 1 to 10 always exist.
ParameterSlot& Slot(int n);
int32_t ParameterCount();
void ClearParameterSlots();

// Reads all parameters of one instruction; reads_rest tells that the handler reads
// the rest of the statement itself.
void ParseInstructionParameters(const ParamTemplateWord* param_template, bool* reads_rest);
bool ParseOneParameter(int template_word, int context, bool list);
// Outside a per-entry expression a '{' ends an expression, so that a lag list
// on a card reads as codes. Right after a series parameter (X{0}) a lag in
// braces is consumed here: {0} is the series itself, any other lag is error
// 142. Nothing is read unless the next character is '{'.
void ReadLagAfterSeriesParameter();
void StoreParameterValue(int type, bool list);
// The run loop's side of compile mode: rebuilds the slots from compiled words.
void LoadCompiledParameters(const int64_t* code, int64_t* pos);

// Slot buffers are swapped around the instructions of compiled code.
struct ParameterSlotState;
ParameterSlotState* SaveParameterSlots();
void RestoreParameterSlots(ParameterSlotState* state);
