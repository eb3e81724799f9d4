/*
 * Checks how printf-style number pictures are derived from data. One route picks a single picture
 * for a set of values, optional scales and a given width; the other gathers digits, sign and
 * decimals value by value and then builds the narrowest picture that holds them. An accumulator
 * has to be initialised with its maximum width before values go in, and the picture is made last.
 * The table rows pair inputs with the exact expected string, so a change in rounding or width
 * rules shows up as a text difference.
 */
#include "numerics/format/pictures.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/missing.h"

namespace {

TEST(PickCommonNumberFormat, PicturesForEachBranch) {
  struct Case {
    std::vector<double> values;
    std::vector<double> scales;  // empty: none
    // Matters when magnitudes differ widely: 1234567 with 0.001 at width 10 gives "%10lf" when
    // false and "%10.2lf" when true.
    bool from_largest;
    int width;
    const char* picture;
  };
  const double na = MissingValue;
  const Case cases[] = {
      {{0, 0}, {}, false, 10, "%10lf"},                        // no nonzero value
      {{na, na}, {}, true, 8, "%8lf"},
      {{123.456}, {}, true, 10, "%10.6lf"},                    // E = 2, L2 = 4
      {{na, 2.0}, {}, true, 8, "%8.6lf"},
      {{1234567.0, 0.001}, {}, false, 10, "%10lf"},            // L1 = 12 does not fit
      {{1234567.0, 0.001}, {}, true, 10, "%10.2lf"},           // from the largest: L1 = 3
      {{0.5, 0.25}, {}, false, 10, "%10.8lf"},                 // E < 0
      {{-0.5, 0.25}, {}, false, 10, "%10.7lf"},
      {{-1234567890.0}, {}, false, 10, "%10.2lg"},             // L2 = 12 too wide
      {{-0.000001}, {}, false, 6, "%8.0lg"},                   // width raised to neg + 7
      {{1.5}, {100.0}, false, 10, "%10.6lf"},                  // the scale gives E = 2
      {{0.00123}, {0.0}, false, 10, "%10.8lf"},                // zero scale: the value decides D
  };
  for (const Case& c : cases) {
    // Empty scales are passed as a null pointer, since data() of an empty vector need not be null.
    const std::string picture =
        PickCommonNumberFormat(c.values.data(), c.scales.empty() ? nullptr : c.scales.data(), c.from_largest,
                               static_cast<int>(c.values.size()), c.width);
    EXPECT_EQ(picture, c.picture) << c.values[0] << " width " << c.width;
  }
  EXPECT_EQ(PickCommonNumberFormatV(10, {123.456}), "%10.6lf");
}

TEST(NumberFormatAccumulator, PicturesFromDigitsAndDecimals) {
  struct Case {
    std::vector<double> values;
    int width;
    const char* picture;
    int picture_width;
  };
  // The width is integer digits, a sign column if a value is negative, the point, and the
  // decimals. For 1.5 and -20 that is 2 + 1 + 1 + 1 = 5; the point counts even with no decimals,
  // as in "%3.0lf" for -1.
  const Case cases[] = {
      {{1.5, -20}, 10, "%5.1lf", 5},       // three characters for -20, one decimal
      {{22.125}, 10, "%6.3lf", 6},
      {{1.5, 22.125}, 6, "%6.3lf", 6},
      {{123456.789}, 8, "%8.1lf", 8},      // decimals cut to fit the width
      {{1e9}, 8, "%8lg", 8},                // integer digits do not fit
      {{}, 10, "%2.0lf", 2},
      {{0.0, MissingValue}, 10, "%2.0lf", 2},
      {{0.1 + 0.2}, 10, "%3.1lf", 3},       // rounding noise is not a decimal
      {{1.0 / 3.0}, 20, "%14.12lf", 14},    // at most 12 decimals
      {{-1.0}, 10, "%3.0lf", 3},
      {{100.0, 0.5}, 10, "%5.1lf", 5},    // 100 has three digits
  };
  for (const Case& c : cases) {
    std::string picture;
    EXPECT_EQ(NumberFormatForValues(c.values.data(), static_cast<int>(c.values.size()), c.width, &picture),
              c.picture_width)
        << c.picture;
    EXPECT_EQ(picture, c.picture);
  }
  std::string picture;
  EXPECT_EQ(NumberFormatForValuesV(10, &picture, {1.5, -20}), 5);
  EXPECT_EQ(picture, "%5.1lf");
}

TEST(NumberFormatAccumulator, AccumulateAnswersWhetherAnythingChanged) {
  NumberFormatAccumulator acc;
  NumberFormatInit(acc, 12);
  EXPECT_FALSE(NumberFormatAccumulate(MissingValue, acc));
  EXPECT_FALSE(NumberFormatAccumulate(0.0, acc));
  EXPECT_TRUE(NumberFormatAccumulate(2.5, acc));
  EXPECT_FALSE(NumberFormatAccumulate(2.5, acc));
  // The digits and decimals are those of 2.5, but the first negative value adds a sign column, so
  // the state changes.
  EXPECT_TRUE(NumberFormatAccumulate(-2.5, acc));
  EXPECT_FALSE(NumberFormatAccumulate(-1.5, acc));
  EXPECT_TRUE(NumberFormatAccumulate(250.0, acc));
  EXPECT_EQ(acc.integer_digits, 3);
  EXPECT_EQ(acc.decimals, 1);
  // Three digits from 250, a sign column from -2.5, the point and one decimal make 6.
  EXPECT_EQ(NumberFormatMakePicture(acc, nullptr), 6);
  EXPECT_EQ(acc.picture, "%6.1lf");
}

TEST(NumberFormatDeathTest, MoreThanTenValuesIsAnInternalFailure) {
  // The statement runs in a child process, so its exit with code 2 does not end the test program.
  EXPECT_EXIT(PickCommonNumberFormatV(10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), ::testing::ExitedWithCode(2),
              "Category.*343");
  std::string picture;
  EXPECT_EXIT(NumberFormatForValuesV(10, &picture, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
              ::testing::ExitedWithCode(2), "Category.*417");
}

}  // namespace
