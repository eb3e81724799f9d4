// Number pictures: one printf format under which a set of values prints
// aligned in a given field width.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

// Collects the integer digits, decimals and sign of values one by one.
struct NumberFormatAccumulator {
  double magnitude_bound = 1.0;  // a power of 10
  double decimal_multiplier = 1.0;
  int integer_digits = 0;
  int decimals = 0;  // at most 12
  int field_width = 0;
  int picture_width = 1;
  bool negative_seen = false;
  std::string picture;  // the last picture made
};

void NumberFormatInit(NumberFormatAccumulator& acc, int width);
// Missing values and zeros leave the accumulator unchanged; answers whether it changed.
bool NumberFormatAccumulate(double value, NumberFormatAccumulator& acc);
// Builds the picture into acc.picture (and *out when given); returns its width.
int NumberFormatMakePicture(NumberFormatAccumulator& acc, std::string* out);
int NumberFormatForValues(const double* values, int count, int width, std::string* out);
// At most 10 values; more is an internal failure.
int NumberFormatForValuesV(int width, std::string* out, std::initializer_list<double> values);

// One fixed or general format of the given width for all valid values;
// scales (or null) run alongside the values.
std::string PickCommonNumberFormat(const double* values, const double* scales, bool from_largest, int count,
                                   int width);
// At most 10 values, without scales, from the largest; more is an internal failure.
std::string PickCommonNumberFormatV(int width, std::initializer_list<double> values);
