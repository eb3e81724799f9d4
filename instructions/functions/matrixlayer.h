// The layer every array operator and matrix function stands on: a descriptor
// of an array operand with its transposed mark applied, the rule that places
// an array result (straight into the array an assignment stores to, or into a
// work array of the evaluation that is free to take it), the conformability
// and shape checks with the names their errors carry, and element addressing
// in the three array forms.
//
// Storage: a VECTOR is contiguous; a RECTANGULAR array is stored by columns; a
// SYMMETRIC one keeps its lower triangle row by row. Indices here count from 0.
#pragma once
#include <cstdint>

#include "core/lang/evaluator.h"
#include "core/workspace/arrays.h"

struct MatrixOperand {
  ArrayDescriptor* array = nullptr;
  void* data = nullptr;
  // 1 VECTOR, 2 RECTANGULAR, 3 SYMMETRIC; in a result request 0 means
  // RECTANGULAR and -1 the store destination's own form and shape.
  int aggregate = 0;
  int base_type = 0;
  int32_t rows = 0, columns = 0;  // the effective shape
  bool transposed = false;
  uint8_t memory_mode = 0;  // the array's pool
  // On an operand: it is read after the result is first written, so the
  // result must not share its storage. On a request: never the destination.
  bool guard = false;
};

// Fills the descriptor; false (0 x 0) for an array without storage.
bool MakeMatrixOperand(ArrayDescriptor* array, MatrixOperand* out);
// A result request of the given aggregate and shape.
inline MatrixOperand MatrixRequest(int aggregate, int64_t rows, int64_t columns) {
  MatrixOperand r;
  r.aggregate = aggregate;
  r.rows = static_cast<int32_t>(rows);
  r.columns = static_cast<int32_t>(columns);
  return r;
}

// The operand in an evaluation cell: error 615 without an array, 601 (with
// its name) when it has no storage.
MatrixOperand OperandOfCell(const EvalCell& cell);

inline int64_t OperandElementIndex(const MatrixOperand& a, int64_t i, int64_t j) {
  switch (a.aggregate) {
    case 1: return i + j;
    case 3: return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i;
    default: return a.transposed ? j + i * a.columns : i + j * a.rows;
  }
}
// Elements of a REAL operand.
inline double* OperandElement(const MatrixOperand& a, int64_t i, int64_t j) {
  return static_cast<double*>(a.data) + OperandElementIndex(a, i, j);
}
inline double OperandValue(const MatrixOperand& a, int64_t i, int64_t j) { return *OperandElement(a, i, j); }
// Null outside the effective shape.
double* OperandElementChecked(const MatrixOperand& a, int64_t i, int64_t j);
// Stored elements of the operand's array.
int64_t OperandStoredCount(const MatrixOperand& a);

// Whether the array is a work array of the evaluation that owns its storage
// (a result may be written over it).
bool IsOwnWorkArray(const ArrayDescriptor* array);

// Chooses and dimensions the result array, puts it in the top evaluation cell
// (REAL of the result's form) and fills the request. next is the code word
// after the handler's opcode: when it is the array store and the destination
// may take the result, the store is consumed and the destination is the
// result. For a request of form -1 without such a destination: null, nothing
// changed.
ArrayDescriptor* ChooseMatrixResult(MatrixOperand* request, const MatrixOperand* first, const MatrixOperand* second,
                                    const int64_t* next);
// The destination of the array store that follows, when there is one.
ArrayDescriptor* StoreDestination(const int64_t* next);

// Error 602 with both shapes and the operator's name when the operands do not
// conform: mode 0 the same shape, or n x 1 against 1 x n (b then takes a's
// shape); 1 the same shape; 2 a's columns equal b's rows; 3 the same rows; 4
// the same columns.
void CheckConformable(const MatrixOperand& a, MatrixOperand* b, int mode, int32_t code);
// Mode 0 square, 1 a vector shape (error 603 with "NxN" or "Nx1 or 1xN"),
// 2 SYMMETRIC or 1 x 1 (error 607 with "SYMMETRIC").
void CheckOperandShape(const MatrixOperand& a, int mode, int32_t code);
// The name array errors give the operator or function of the code, from the
// fixed table; "Left out of table" for a code it does not hold.
const char* OperatorName(int32_t code);
// The name for a function's errors: the table's, or the function's own name
// where the table has none.
const char* MatrixErrorName(int32_t code);

// A RECTANGULAR operand marked transposed becomes a plain copy in temporary
// storage; others are left alone.
void UntransposeOperand(MatrixOperand* a);
// The array store with its changes of form (CopyArrayValues).
void CopyOperandToArray(ArrayDescriptor* target, const MatrixOperand& source);
// C = A B through element addressing (dense kernels where the forms allow);
// a SYMMETRIC result takes the packed cross product of A with itself.
void MatrixProductInto(const MatrixOperand& a, const MatrixOperand& b, MatrixOperand* result);
// A dense column-major copy of the effective matrix (in temporary storage),
// or the operand's own storage when that already is one.
const double* DenseView(const MatrixOperand& a);

// ---- Helpers of the matrix functions ----

// Elements of a vector-shaped operand in order (a column or a row).
inline int64_t VectorLength(const MatrixOperand& v) { return int64_t(v.rows) * v.columns; }
inline double VectorValue(const MatrixOperand& v, int64_t k) {
  return v.columns == 1 ? OperandValue(v, k, 0) : OperandValue(v, 0, k);
}
// Element k (from 0) of the effective matrix read column by column.
inline double ColumnMajorValue(const MatrixOperand& a, int64_t k) {
  return OperandValue(a, k % a.rows, k / a.rows);
}
// The lower triangle of the effective (square) matrix, packed, in temporary storage.
double* PackedLowerCopy(const MatrixOperand& a);
// A dense copy of the effective matrix in temporary storage (always a copy).
double* DenseCopy(const MatrixOperand& a);
// Temporary doubles.
double* TemporaryDoubles(int64_t count);
// Error 617 (label, first, last, the function's name) when first..last is not
// a range inside 1..size.
void CheckIndexRange(const char* label, int64_t first, int64_t last, int64_t size, int32_t code);
// Whether any stored element is missing.
bool OperandHasMissing(const MatrixOperand& a);
// The INTEGER or REAL array in a cell, element k in storage order, as an integer.
int32_t IntegerElement(const MatrixOperand& a, int64_t k);
// A result of several arrays (element type RECTANGULAR of base): the store's
// destination when it is a VECTOR of such arrays (the store is consumed), else
// a new VECTOR of them; it is put in the top cell, dimensioned count x 1.
ArrayDescriptor* ArraysResult(int count, uint16_t base, const int64_t* next);
// Array element k of an array of arrays.
ArrayDescriptor* ArrayElementAt(const ArrayDescriptor* array, int64_t k);
// Dimensions element k of an array of arrays and copies the column-major values in.
void SetArrayElementValues(ArrayDescriptor* array, int64_t k, const void* values, int32_t rows, int32_t columns);

// The array operators' handlers (+ - * / .* ./ .^ ~ ~~ ~\ ^, the store, the
// changes of form, TR and the complex array operators).
void RegisterArrayOperators();
