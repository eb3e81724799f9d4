/*
 * Exercises workspace arrays through their descriptors: how storage is sized and filled, how
 * one-based indices reach elements, and who owns the data. Each test takes a descriptor with no
 * storage, gives it a size through DimensionArray or SetArrayValues, then compares element
 * addresses, values or error codes. Vectors and rectangular arrays are laid out column by column,
 * while symmetric ones hold the lower triangle packed by rows. Later tests cover storage borrowed
 * from a caller or from another array, where a change on one side must either show on the other or
 * detach it.
 */
#include <cstring>

#include "core/workspace/arrays.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "tests/core/workspace_fixture.h"

namespace {

using ArraysTest = WorkspaceTest;

// The type code packs the shape above the base type, as in 0x22 for a rectangular REAL. The
// descriptor comes back without storage, so it has to be dimensioned before its elements are read.
ArrayDescriptor* NewArray(uint16_t type, const char* name) {
  auto* a = static_cast<ArrayDescriptor*>(VarAllocStorageSub(type));
  ObjectSetName(a, name);
  return a;
}

// Copying the bytes avoids any demand on the pointer's type or alignment. The pointer must not be
// null, so bounds failures are tested on the raw lookup result instead.
double Real(const void* p) {
  double d;
  std::memcpy(&d, p, sizeof d);
  return d;
}

TEST_F(ArraysTest, EveryShapeOfEveryBaseTypeStartsDefined) {
  // A STRING owner as the input module will install it.
  VarObjectOps stringOps{24, [](void* o, uint8_t) { std::memset(o, 0, 24); }, nullptr, nullptr, nullptr};
  SetVarObjectOps(kTypeString, stringOps);
  // The naming callback is a plain function pointer and can capture nothing, so its counter has to
  // be static.
  static int named = 0;
  VarObjectOps equationOps{48, [](void* o, uint8_t) { std::memset(o, 0, 48); }, nullptr,
                           [](void* o, const char* n) {
                             // The initialiser zeroes all 48 bytes, so a name cut off at 32
                             // characters still ends in a null, provided zeroing runs before
                             // naming.
                             std::strncpy(static_cast<char*>(o), n, 32);
                             ++named;
                           },
                           nullptr};
  SetVarObjectOps(kTypeEquation, equationOps);
  const uint16_t bases[] = {kTypeInteger, kTypeReal, kTypeComplex, kTypeLabel,
                            kTypeString,  kTypeEquation, kTypeModel, kTypeParmset};
  const int shapes[] = {kShapeVector, kShapeRectangular, kShapeSymmetric};
  for (uint16_t base : bases) {
    for (int shape : shapes) {
      const uint16_t type = TypeCompose(base, shape);
      ArrayDescriptor* a = NewArray(type, "A");
      EXPECT_EQ(a->shape, shape);
      EXPECT_EQ(a->elementType, base);
      EXPECT_EQ(a->elementSize, VarStorageSize(base));
      EXPECT_EQ(ErrorCode([&] { CheckArrayDimensioned(a); }), 601);
      // A vector becomes 3 x 1 and the other shapes 3 x 3. The symmetric one stores only its
      // triangle, 3 * 4 / 2 = 6 elements.
      DimensionArray(a, 3, shape == kShapeVector ? 1 : 3, nullptr);
      const int64_t n = CountArrayElements(a->rows, a->columns, shape);
      EXPECT_EQ(n, shape == kShapeVector ? 3 : shape == kShapeRectangular ? 9 : 6);
      for (int64_t k = 0; k < n; ++k) {
        // The step is in bytes because the element size differs by base type.
        const auto* p = static_cast<const unsigned char*>(a->data) + k * a->elementSize;
        if (base == kTypeReal) {
          EXPECT_TRUE(IsMissing(Real(p)));
        } else if (base != kTypeEquation) {  // equations carry their names
          // ASSERT leaves the test at the first wrong byte, so one bad fill does not print a
          // failure for each byte that follows.
          for (int b = 0; b < a->elementSize; ++b)
            ASSERT_EQ(p[b], base == kTypeLabel ? ' ' : 0) << "type " << type << " element " << k;
        }
      }
      if (base == kTypeEquation) {
        char expect[40];
        // Offset 1 is element (2,1) in all three layouts, so a single lookup serves each shape.
        FormatArrayElementName(a, "A", expect, 1);
        EXPECT_STREQ(static_cast<const char*>(GetArrayElement(a, 2, 1)), expect);
      }
      FreeArrayStorage(a);
      EXPECT_EQ(a->data, nullptr);
    }
  }
  // One naming call per element: 3 for the vector, 9 for the rectangle and 6 for the packed
  // triangle.
  EXPECT_EQ(named, 3 + 9 + 6);
  // The callbacks belong to this test, so both types are given empty owners again before it ends.
  SetVarObjectOps(kTypeString, VarObjectOps{});
  SetVarObjectOps(kTypeEquation, VarObjectOps{});
}

TEST_F(ArraysTest, StorageOrders) {
  ArrayDescriptor* v = NewArray(0x12, "V");
  DimensionArray(v, 1, 5, nullptr);  // a 1 x 5 vector is stored 5 x 1
  EXPECT_EQ(v->rows, 5);
  EXPECT_EQ(v->columns, 1);
  // Vector indices run from 1 to the length. An index on either side gives null and raises no
  // error.
  EXPECT_EQ(GetVectorElement(v, 0), nullptr);
  EXPECT_EQ(GetVectorElement(v, 6), nullptr);
  EXPECT_EQ(GetVectorElement(v, 5), static_cast<double*>(v->data) + 4);
  DimensionArray(v, 4, 0, nullptr);  // no elements: no element can be reached
  EXPECT_EQ(v->rows, 0);
  EXPECT_EQ(GetVectorElement(v, 1), nullptr);

  ArrayDescriptor* r = NewArray(0x22, "R");
  const double values[] = {11, 21, 31, 12, 22, 32};  // column by column
  SetArrayValues(r, values, 3, 2);
  // With 3 rows, (3,1) is at offset 2 and (1,2) at offset 3, which hold 31 and 12.
  EXPECT_EQ(Real(GetMatrixElement(r, 3, 1)), 31);
  EXPECT_EQ(Real(GetMatrixElement(r, 1, 2)), 12);
  EXPECT_EQ(GetMatrixElement(r, 4, 1), nullptr);
  EXPECT_EQ(GetMatrixElement(r, 1, 3), nullptr);
  // Setting the flag moves no data. Indices and bounds are swapped on lookup, so (2,1) reads
  // stored (1,2), and row 3 is now out of range.
  r->transposed = 1;
  EXPECT_EQ(Real(GetMatrixElement(r, 2, 1)), 12);  // read as the 2 x 3 transpose
  EXPECT_EQ(Real(GetMatrixElement(r, 1, 3)), 31);
  EXPECT_EQ(GetMatrixElement(r, 3, 1), nullptr);
  r->transposed = 0;

  ArrayDescriptor* s = NewArray(0x32, "S");
  const double packed[] = {1, 2, 3, 4, 5, 6};  // (1,1) (2,1) (2,2) (3,1) (3,2) (3,3)
  SetArrayValues(s, packed, 3, 3);
  // The larger index is taken as the row, so (1,3) and (3,1) share offset 3 * 2 / 2 + 0 = 3. In
  // the same way (2,3) lands on offset 4, which holds 5.
  EXPECT_EQ(GetSymmetricElement(s, 1, 3), GetSymmetricElement(s, 3, 1));
  EXPECT_EQ(GetSymmetricElement(s, 1, 3), static_cast<double*>(s->data) + 3);
  EXPECT_EQ(Real(GetSymmetricElement(s, 2, 3)), 5);
  EXPECT_EQ(GetSymmetricElement(s, 4, 1), nullptr);
  EXPECT_EQ(ErrorCode([] { GetVectorElement(nullptr, 1); }), 615);
}

TEST_F(ArraysTest, RedimensioningKeepsStorageOnlyForTheSameCount) {
  ArrayDescriptor* a = NewArray(0x22, "A");
  double* d = static_cast<double*>(DimensionArray(a, 3, 4, nullptr));
  for (int k = 0; k < 12; ++k) d[k] = k;
  // 3 x 4 and 2 x 6 both need 12 elements, so the block and its values stay and only the indexing
  // changes: (2,6) is offset 5 * 2 + 1 = 11.
  EXPECT_EQ(DimensionArray(a, 2, 6, nullptr), d);
  EXPECT_EQ(Real(GetMatrixElement(a, 2, 6)), 11);
  // Sixteen elements do not match the twelve held, so the old values are gone and the new ones
  // start missing.
  double* e = static_cast<double*>(DimensionArray(a, 4, 4, nullptr));
  for (int k = 0; k < 16; ++k) EXPECT_TRUE(IsMissing(e[k])) << k;
  EXPECT_EQ(ErrorCode([&] { DimensionArray(a, -1, 2, nullptr); }), 615);
  EXPECT_EQ(ErrorCode([] { DimensionArray(nullptr, 1, 2, nullptr); }), 615);

  // A temporary array never reuses: each DIM takes new storage of its level.
  ArrayDescriptor* w = NewWorkArray(0x22);
  void* w1 = DimensionArray(w, 2, 2, nullptr);
  EXPECT_NE(DimensionArray(w, 2, 2, nullptr), w1);
}

TEST_F(ArraysTest, ShapeChecks) {
  ArrayDescriptor* a = NewArray(0x22, "A");
  DimensionArray(a, 3, 2, nullptr);
  EXPECT_NE(ArrayGetDataOfSize(a, 3, 2), nullptr);
  EXPECT_EQ(ErrorCode([&] { ArrayGetDataOfSize(a, 2, 2); }), 605);
  EXPECT_EQ(ErrorCode([&] { ArrayGetDataOfSize(a, 3, 0); }), 605);  // 0 means 1 column
  // Asking for 4 fails although six elements are held, so the total is not what is compared. The
  // three rows agree with both this result and the next.
  EXPECT_EQ(ErrorCode([&] { ArrayGetDataAtLeast(a, 4); }), 605);
  EXPECT_NE(ArrayGetDataAtLeast(a, 3), nullptr);
  EXPECT_EQ(ErrorCode([] { CheckArrayDimensioned(nullptr); }), 615);
}

TEST_F(ArraysTest, ElementNames) {
  struct Case {
    uint16_t type;
    int32_t rows, columns;
    int64_t k;
    const char* name;
  };
  // Here k is a zero-based storage offset. For the 3 x 2 case, offset 4 is one column of 3 plus 1,
  // giving (2,2); in the packed triangle offset 4 is (3,2).
  const Case cases[] = {
      {0x142, 4, 1, 3, "X(4)"},       // VECTOR[SERIES]
      {0x242, 3, 2, 4, "X(2,2)"},     // RECTANGULAR[SERIES]
      {0x342, 3, 3, 4, "X(3,2)"},     // SYMMETRIC[SERIES]
      {0x342, 3, 3, 0, "X(1,1)"},
      {0x342, 3, 3, 5, "X(3,3)"},
      {0x122, 2, 1, 1, "X(2)"},       // VECTOR[RECTANGULAR]
  };
  for (const Case& c : cases) {
    ArrayDescriptor* a = NewArray(c.type, "X");
    DimensionArray(a, c.rows, c.columns, nullptr);
    // The name is read from the first bytes of the element, so this relies on series and array
    // records both beginning with their name.
    const char* got = static_cast<const char*>(static_cast<void*>(static_cast<char*>(a->data) + c.k * a->elementSize));
    EXPECT_STREQ(got, c.name) << c.type;
  }
  // Series elements are registered series.
  ArrayDescriptor* a = NewArray(0x142, "Y");
  const int notices = g_seriesNotices;
  DimensionArray(a, 2, 1, nullptr);
  auto* y2 = static_cast<SeriesRecord*>(GetVectorElement(a, 2));
  EXPECT_EQ(SeriesByNumber(SeriesGetNumber(y2)), y2);
  EXPECT_GT(g_seriesNotices, notices);
  // The number is saved first because y2 points into the block that is about to be freed.
  const int32_t n2 = SeriesGetNumber(y2);
  FreeArrayStorage(a);  // deletes the element series with the block holding them
  EXPECT_EQ(SeriesByNumber(n2), nullptr);
  // Large symmetric indices name the right element.
  ArrayDescriptor s{};
  // This descriptor is never dimensioned, since the name follows from the shape and offset alone.
  InitArrayDescriptor(&s, kTypeReal, kShapeSymmetric, kPoolPermanent);
  char name[40];
  // Rows 1 to 999 fill 999 * 1000 / 2 = 499500 places, and 998 more leads to column 999 of row
  // 1000.
  FormatArrayElementName(&s, "S", name, 1000 * 999 / 2 + 998);
  EXPECT_STREQ(name, "S(1000,999)");
}

TEST_F(ArraysTest, OutsideDataIsShownAndNeverWrittenByALaterDim) {
  ArrayDescriptor* a = NewArray(0x22, "A");
  double outside[4] = {1, 2, 3, 4};
  EXPECT_EQ(DimensionArray(a, 2, 2, outside), outside);
  EXPECT_TRUE(a->outsideData);
  EXPECT_EQ(Real(GetMatrixElement(a, 2, 2)), 4);
  // Same count again: the values survive as the array's own copy.
  double* own = static_cast<double*>(DimensionArray(a, 4, 1, nullptr));
  EXPECT_NE(own, outside);
  EXPECT_FALSE(a->outsideData);
  EXPECT_EQ(own[3], 4);
  // Writing to the copy must not reach the caller's buffer.
  own[0] = 99;
  EXPECT_EQ(outside[0], 1);
  DimensionArray(a, 2, 2, outside);
  FreeArrayStorage(a);  // shows, does not own: the outside data is untouched
  EXPECT_EQ(outside[3], 4);
}

TEST_F(ArraysTest, FreeingStorageThatAnArrayShowsDetachesIt) {
  ArrayDescriptor* owner = NewArray(0x22, "OWNER");
  void* d = DimensionArray(owner, 2, 2, nullptr);
  ArrayDescriptor* alias = NewArray(0x22, "ALIAS");
  DimensionArray(alias, 2, 2, d);
  // Going from 4 to 9 elements forces a new block. The alias would be left pointing at freed
  // memory, so it is emptied and later use raises an error.
  DimensionArray(owner, 3, 3, nullptr);  // the old block is freed
  EXPECT_EQ(alias->data, nullptr);
  EXPECT_EQ(alias->rows, 0);
  EXPECT_NE(ErrorCode([&] { ArrayGetData(alias, nullptr, nullptr); }), 0);
}

TEST_F(ArraysTest, HelpersCloneScalarAndValidity) {
  ArrayDescriptor* a = NewArray(0x22, "A");
  const double values[] = {1, 2, 3, 4};
  SetArrayValues(a, values, 2, 2);
  EXPECT_TRUE(AllArrayValuesValid(a));
  ArrayDescriptor* copy = CloneArray(a, false);
  EXPECT_NE(copy->data, a->data);
  EXPECT_EQ(Real(GetMatrixElement(copy, 2, 1)), 2);
  EXPECT_FALSE(PoolIsPermanent(copy->pool));
  // With true the clone shows the same storage, so a value written through the source appears in
  // it as well. The copy made with false keeps its own values, as the validity checks below
  // confirm.
  ArrayDescriptor* shared = CloneArray(a, true);
  EXPECT_EQ(shared->data, a->data);
  *static_cast<double*>(GetMatrixElement(a, 1, 1)) = MissingValue;
  EXPECT_FALSE(AllArrayValuesValid(a));
  EXPECT_TRUE(AllArrayValuesValid(copy));
  // A null source yields an empty array, not a null pointer or an error.
  ArrayDescriptor* empty = CloneArray(nullptr, false);
  EXPECT_EQ(empty->rows, 0);
  EXPECT_EQ(empty->data, nullptr);

  ArrayDescriptor* s = ScalarAsArray(2.5);
  EXPECT_STREQ(s->name, "Scalar");
  EXPECT_EQ(Real(ArrayGetDataOfSize(s, 1, 1)), 2.5);

  ArrayDescriptor* target = NewArray(0x22, "T");
  // The target has no size yet and takes its dimensions from the source.
  CopyArrayValues(target, copy);
  EXPECT_EQ(target->rows, 2);
  EXPECT_EQ(Real(GetMatrixElement(target, 2, 2)), 4);

  ArrayDescriptor* ints = NewArray(0x21, "I");
  DimensionArray(ints, 3, 3, nullptr);
  EXPECT_TRUE(AllArrayValuesValid(ints));  // integers are never missing
}

}  // namespace
