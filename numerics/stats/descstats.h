// Descriptive statistics of one series: moments with their tests, and
// fractiles.
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"

struct EntryRange;

// From n valid values with mean and central moments m2, m3, m4 (averages).
struct MomentStatistics {
  int32_t n = 0;
  double mean = 0.0;
  double variance = 0.0;   // m2 n / (n - 1); 0 when n < 2
  double sd = 0.0;
  double seMean = 0.0;     // sd / sqrt(n); missing when n < 1
  double t = 0.0;          // sqrt(n) mean / sd and its two-tailed significance;
  double tSignif = 0.0;    // both missing when sd is 0
  bool haveSkewness = false;  // n > 2 and sd > 0
  double skewness = 0.0, skewnessSignif = 0.0;
  bool haveKurtosis = false;  // n > 3 and sd > 0; Jarque-Bera with it
  double kurtosis = 0.0, kurtosisSignif = 0.0;
  double jarqueBera = 0.0, jarqueBeraSignif = 0.0;
};
MomentStatistics StatisticsFromMoments(int32_t n, double mean, double m2, double m3, double m4);

// The p[i]-fractiles of the valid values of the entries the range uses; out
// gets the missing value when there is none. Returns the count of values.
int32_t SeriesFractiles(const EntryValues& x, const EntryRange* range, const double* p, int32_t count, double* out);
