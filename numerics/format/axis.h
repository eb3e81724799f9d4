// Axis scaling in simple steps, label formats and histogram counts on an axis.
#pragma once
#include <cstdint>
#include <string>

// The axis runs from step * first_tick to that plus step * steps_per_label *
// labels; a log base above 1 lays it out in exponents of that base.
struct AxisScale {
  double step = 0.0;
  int first_tick = 0;
  int steps_per_label = 1;
  int labels = 0;
  double log_base = 1.0;
};

inline constexpr int kAxisNoLayout = 16000;

// Chooses the layout with between nmin and nmax labels; the log base is an input.
void PickAxisScale(double lo, double hi, int nmin, int nmax, AxisScale& axis, bool integer_steps);
// Best layout with n labels; returns its penalty, kAxisNoLayout when none fits.
int PickAxisTickStep(double lo, double hi, int n, AxisScale& axis, bool integer_steps);
void GetAxisRange(const AxisScale& axis, double* lower, double* upper);
std::string MakeAxisLabelFormat(const AxisScale& axis);
// counts gets one slot per label; values outside the axis are not counted,
// except that a value at the very top goes into the last bin. Returns the largest count.
int CountHistogramBins(const AxisScale& axis, const double* values, int count, int* counts);
