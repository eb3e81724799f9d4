// Arrays: VECTOR, RECTANGULAR and SYMMETRIC variables of any element type.
//
// Storage orders: a VECTOR holds elements 1..n in order (an n-element vector
// is n x 1); a RECTANGULAR array is column-major, element (i, j) of an r-row
// array at index (i-1) + (j-1)*r; a SYMMETRIC n x n array keeps the packed
// lower triangle row by row, (i, j) with j <= i at i(i-1)/2 + (j-1), and
// (i, j) with j > i is read as (j, i).
//
// Elements that are objects (series, arrays, formulas, equations, models,
// parameter sets) are named after their array: X(3) or X(2,3).
//
// Outside data: DimensionArray with an outside data address, and
// SetReservedArrayAlias, make an array show storage it does not own. The
// owner of that storage must keep it alive, unmoved, for as long as the array
// shows it, i.e. until the array is dimensioned again or freed (or, for a
// permanent array, until the interpreter reset). In debug builds the owners
// in this module (series storage, array storage) assert on free that no
// permanent array still shows their block.
#pragma once
#include <cstdint>


struct SeriesRecord;

enum ArrayShape : uint16_t { kShapeVector = 1, kShapeRectangular = 2, kShapeSymmetric = 3 };

struct ArrayDescriptor {
  char name[33];             // 32 characters and a terminator
  void* data;                // element 1 of the storage in use (may lie outside)
  void* ownedBlock;          // storage the array allocated itself, or null
  uint16_t elementType;      // type code of one element
  uint16_t shape;            // ArrayShape
  int32_t elementSize;       // bytes per element
  int32_t rows, columns;     // a VECTOR of n elements is n x 1
  uint8_t pool;              // PoolCode for element storage
  uint8_t transposed;        // element (i, j) of a RECTANGULAR array read at (j, i)
  uint8_t outsideData;       // data belongs to somebody else
  uint8_t local;             // declared LOC: series elements are local series
  // A view made by SeriesAsVector: the series and its storage generation at
  // the time (checked in debug builds whenever the data is fetched).
  const SeriesRecord* viewOf;
  uint32_t viewGeneration;
};

int64_t CountArrayElements(int32_t rows, int32_t columns, int shape);

void InitArrayDescriptor(ArrayDescriptor* array, uint16_t elementType, int shape, uint8_t pool);
// Dimensions the array (see the header comment for outside data) and
// returns its data. Error 615 for a null array or a negative dimension.
void* DimensionArray(ArrayDescriptor* array, int32_t rows, int32_t columns, void* outside);
// Frees the storage of a permanent array that owns it, with its elements'
// own storage (arrays freed, series deleted, strings' text freed). Arrays
// showing it are detached and equations sharing coefficients in it keep a
// copy.
void FreeArrayStorage(ArrayDescriptor* array);
// Frees what FreeArrayStorage frees and leaves the array undimensioned (no
// data, 0 x 0); an array showing storage it does not own only lets go of it.
void UndimensionArray(ArrayDescriptor* array);
// Initialises `count` elements of the array's storage by element type.
void InitArrayElements(ArrayDescriptor* array, int64_t count);
// The name of element k (from 0): "%s(%d)" or "%s(%d,%d)"; out holds 33 bytes.
void FormatArrayElementName(const ArrayDescriptor* array, const char* name, char* out, int64_t k);

// Error 615 for null, 601 (name) for an array without data.
void CheckArrayDimensioned(const ArrayDescriptor* array);
void* ArrayGetData(const ArrayDescriptor* array, int32_t* rows, int32_t* columns);
// Error 605 (r, c, rows, columns) when the shape differs; c = 0 means 1 and
// only a non-zero column count is compared.
void* ArrayGetDataOfSize(const ArrayDescriptor* array, int32_t r, int32_t c);
void* ArrayGetDataAtLeast(const ArrayDescriptor* array, int32_t n);

// Element addresses; null outside the bounds (never an error). Error 615
// for a null array.
void* GetVectorElement(const ArrayDescriptor* array, int32_t i);
void* GetMatrixElement(const ArrayDescriptor* array, int32_t i, int32_t j);
void* GetSymmetricElement(const ArrayDescriptor* array, int32_t i, int32_t j);
// Any shape: the element address for (i, j) (j ignored for a VECTOR).
void* GetArrayElement(const ArrayDescriptor* array, int32_t i, int32_t j);
// An array taken as a list (an option that wants a VECTOR may be given a
// literal ||a,b,c||, which is one row): its element count, and element k
// (from 1) in storage order, null past the end or for null.
int32_t ListLength(const ArrayDescriptor* array);
void* GetListElement(const ArrayDescriptor* array, int32_t k);
// Bytes of the array's storage from the element at `element` to its end
// (what an array overlaid there may borrow); -1 when the address is not the
// start of one of its elements.
int64_t ArrayBytesFrom(const ArrayDescriptor* array, const void* element);

// A new temporary RECTANGULAR[REAL] descriptor copying the source's; its
// data a fresh temporary copy unless shareData (then the source must outlive
// the clone). From null: an empty 0 x 0 array.
ArrayDescriptor* CloneArray(const ArrayDescriptor* source, bool shareData);
// The array store: dimensions the target to the source's effective shape (its
// transposed mark applied) and copies the elements, changing the form where
// the two differ (a SYMMETRIC source is expanded, a RECTANGULAR one gives its
// lower triangle) and widening INTEGER to REAL or COMPLEX and REAL to COMPLEX.
// STRING elements are copied as text, arrays of arrays array by array. Errors:
// 601 for an undimensioned source, 606 for a matrix into a VECTOR, 603 for a
// non-square matrix into a SYMMETRIC array, 122 for element types that do not
// convert, 631 for elements that cannot be copied (series, equations ...).
void CopyArrayValues(ArrayDescriptor* target, const ArrayDescriptor* source);
// Whether the element storage of the two arrays shares any byte.
bool ArrayStorageOverlaps(const ArrayDescriptor* a, const ArrayDescriptor* b);
bool AllArrayValuesValid(const ArrayDescriptor* array);
ArrayDescriptor* ScalarAsArray(double value);
ArrayDescriptor* NewWorkArray(uint16_t type);
// How many work arrays NewWorkArray has made since the program started.
int64_t WorkArraysMade();
// Dimensions the array and copies rows x columns values (the packed count
// for a symmetric array) of the element size.
void SetArrayValues(ArrayDescriptor* array, const void* values, int32_t rows, int32_t columns);

// The name at the start of an array, series or formula object.
void ObjectGetName(const void* object, char* out);  // out holds 33 bytes
void ObjectSetName(void* object, const char* name);

// Permanent arrays that show outside data are remembered: when that storage
// is freed or moved they are detached (left undimensioned), never left
// pointing into freed memory. The interpreter reset forgets them all.
void DetachArraysShowing(const void* begin, const void* end);
void ForgetShownBlocks();

// Reads the elements of an array of INTEGER or REAL elements from the unit
// INPUT in free format: RECTANGULAR (aggregate 2, stored by columns) row by
// row, VECTOR (1) and SYMMETRIC (3, packed lower triangle) in storage order.
// data holds int32_t for INTEGER elements, double for REAL. False when the
// input ends before the array is full.
bool ReadArrayFromInput(uint16_t type_code, int32_t rows, int32_t columns, void* data);
// The same for an array variable of type type_code; an array of arrays reads
// each element array in turn, in the storage order of the outer array.
bool ReadArrayFromInput(ArrayDescriptor* array, uint16_t type_code);
