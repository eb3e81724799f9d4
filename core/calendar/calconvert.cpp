// Moving entries and ranges between calendar schemes.
#include "core/calendar/calconvert.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/errors.h"

namespace {

// C++ '/' truncates toward zero, so a remainder with differing signs takes one more step down: -1
// / 4 gives 0, then -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A structure without a positive `per` counts as plain, which keeps zero out of the divisions by
// `per`.
bool IsPanel(const CalendarScheme& s) { return s.structure == kCalendarPanel && s.per >= 1; }
bool IsIntraday(const CalendarScheme& s) { return s.structure == kCalendarIntraday && s.per >= 1; }
int StructureOf(const CalendarScheme& s) {
  if (IsPanel(s)) return kCalendarPanel;
  return IsIntraday(s) ? kCalendarIntraday : kCalendarPlain;
}
// Kinds 0 and 1 are the same undated kind.
int KindOf(const CalendarScheme& s) { return IsUndatedKind(s.kind) ? static_cast<int>(kFreqUndated) : s.kind; }
int32_t Param(const CalendarScheme& s) { return s.param >= 1 ? s.param : 1; }

// True when a period of the coarser scheme is a whole number of finer ones, as with 12 and 4; 52
// and 12 fail and go through day bounds.
bool PerYearPair(const CalendarScheme& s, const CalendarScheme& t) {
  return s.kind == kFreqPerYear && t.kind == kFreqPerYear &&
         (Param(s) % Param(t) == 0 || Param(t) % Param(s) == 0);
}

void BoundsOfPeriod(int32_t k, const CalendarScheme& s, double* start, double* end) {
  DateRecord date;
  PeriodToDate(k, s, &date);
  PeriodBounds(date, s, start, end);
}

// Bounds compared with a little slack: fractional periods are sums of doubles.
constexpr double kSlack = 1e-7;
// Moving a candidate to its neighbour never needs more than a few steps when
// DayToEntry is right; the cap only guards against a hang on odd schemes.
constexpr int kMaxSteps = 64;

// Bounds of period k; false for a k that is no INTEGER entry. Candidates are
// moved in 64 bits: a period near either end of the entries has no neighbour.
bool BoundsOfEntry(int64_t k, const CalendarScheme& s, double* start, double* end) {
  if (k < std::numeric_limits<int32_t>::min() || k > std::numeric_limits<int32_t>::max()) return false;
  BoundsOfPeriod(static_cast<int32_t>(k), s, start, end);
  return true;
}

// Starts from the period DayToEntry gives for the first whole day, then steps until the candidate
// starts on or after `start` and its predecessor does not. A span starting on 3 January moves a
// monthly candidate from January, which starts too early, to February.
int32_t FirstStartingOnOrAfter(double start, const CalendarScheme& to) {
  int64_t cand = DayToEntry(static_cast<int64_t>(std::ceil(start - kSlack)), to);
  for (int i = 0; i < kMaxSteps; ++i) {
    double cs, ce;
    // BoundsOfEntry is false outside the INTEGER range, so a candidate one past the end fails this
    // test, the loop ends and Clamp32 brings it back.
    if (BoundsOfEntry(cand, to, &cs, &ce) && cs < start - kSlack) {
      ++cand;
      continue;
    }
    if (BoundsOfEntry(cand - 1, to, &cs, &ce) && cs >= start - kSlack) {
      --cand;
      continue;
    }
    break;
  }
  return Clamp32(cand);
}

int32_t LastEndingOnOrBefore(double end, const CalendarScheme& to) {
  // `end` is exclusive, so the first guess holds the day after the source period. For a source
  // ending on 31 March that is April, which ends too late, and the loop steps back to March.
  int64_t cand = DayToEntry(static_cast<int64_t>(std::ceil(end - kSlack)), to);
  for (int i = 0; i < kMaxSteps; ++i) {
    double cs, ce;
    if (BoundsOfEntry(cand, to, &cs, &ce) && ce > end + kSlack) {
      --cand;
      continue;
    }
    if (BoundsOfEntry(cand + 1, to, &cs, &ce) && ce <= end + kSlack) {
      ++cand;
      continue;
    }
    break;
  }
  return Clamp32(cand);
}

double Compare(int64_t x, int64_t y) { return x < y ? 2.0 : x > y ? -2.0 : 1.0; }

}  // namespace

double PeriodShare(double as, double ae, double bs, double be) {
  // Spans are half open, so two that merely touch are disjoint.
  if (ae <= bs + kSlack) return 2.0;
  if (as >= be - kSlack) return -2.0;
  // Divided by B's length, so swapping A and B changes the result: [0, 3) against [1, 5) shares 2
  // of 4 days, 0.5.
  return std::fabs(std::min(ae, be) - std::max(as, bs)) / (be - bs);
}

int32_t DayToEntry(int64_t day_number, const CalendarScheme& s) {
  DateRecord date;
  DateFromDayNumber(day_number, &date);
  switch (s.kind) {
    case kFreqPerYear:
      date.day = date.day == 0 ? 1 : date.day;
      // Folds month and day into a period number; left as a month, May would count as period 5 of
      // a quarterly year.
      NormalizeDateToCalendar(&date, s);
      return DateToEntry(s, date);
    case kFreqDaysPerWeek:
    case kFreqEveryNDays:
    case kFreqEveryNYears:
      return DateToEntry(s, date);
    default:
      // Undated schemes have no days, so the number itself becomes the ordinal.
      date.ordinal = Clamp32(day_number);
      return DateToEntry(s, date);
  }
}

int32_t ConvertEntryBetweenCalendars(int32_t entry, const CalendarScheme& from, const CalendarScheme& to,
                                     bool first) {
  if ((!IsDatedScheme(from) && StructureOf(from) == kCalendarPlain) ||
      (!IsDatedScheme(to) && StructureOf(to) == kCalendarPlain))
    return entry;
  if (IsPanel(from) != IsPanel(to)) RaiseError(1838);

  DateRecord date;
  int32_t sub = 1;
  EntryToDate(entry, from, &date, &sub);
  if (IsIntraday(to)) {
    // Positions survive between intraday schemes of the same size; otherwise
    // the first or last position of the period is taken.
    if (!(IsIntraday(from) && from.per == to.per)) sub = first ? 1 : to.per;
  }

  int32_t k;
  if (IsDatedScheme(from) && IsDatedScheme(to) && PerYearPair(from, to)) {
    const int64_t ps = Param(from), pt = Param(to);
    int64_t t0;  // target period within the source year, from 0
    if (ps % pt == 0) {
      const int64_t q = ps / pt;
      // Adding q - 1 before the division rounds up for `first`: May to quarters gives (4 + 2) / 3
      // = 2, the third quarter.
      t0 = FloorDiv(date.period - 1 + (first ? q - 1 : 0), q);
    } else {
      const int64_t q = pt / ps;
      // Quarter 2 to months gives index 3 (April) with `first`, else 5 (June).
      t0 = (static_cast<int64_t>(date.period) - 1) * q + (first ? 0 : q - 1);
    }
    const int64_t dy = static_cast<int64_t>(FourDigitYear(date.year)) - FourDigitYear(to.start_year);
    // t0 counts from 0 while periods and entries count from 1: a monthly target starting in period
    // 4 turns April, t0 = 3, into entry 1.
    k = Clamp32(dy * pt + t0 + 1 - to.start_period + 1);
  } else if (IsDatedScheme(from) && IsDatedScheme(to)) {
    double start, end;
    PeriodBounds(date, from, &start, &end);
    k = first ? FirstStartingOnOrAfter(start, to) : LastEndingOnOrBefore(end, to);
  } else {
    // With an undated side there are no common days, so the source's own period number is carried
    // over.
    k = DateToEntry(from, date);
  }

  // Panels take the individual first, intraday schemes the period first.
  if (IsPanel(to)) return CombineEntryOrdered(to, sub, k);
  if (IsIntraday(to)) return CombineEntryOrdered(to, k, sub);
  return k;
}

bool ConvertRangeToCalendar(bool convert, CalendarScheme* target, const CalendarScheme& source, int32_t range[2]) {
  if (!convert) {
    *target = source;
    return true;
  }
  const bool one_dated = IsDatedScheme(source) || IsDatedScheme(*target);
  if (StructureOf(source) != StructureOf(*target) || (IsPanel(source) && source.per != target->per) ||
      (KindOf(source) != KindOf(*target) && one_dated))
    RaiseError(1838);
  auto is_sentinel = [](int32_t e) { return e == kEntryNotGiven || e == kEntryNone; };
  if (!is_sentinel(range[0])) {
    // The end moves by the start's shift, not by its own conversion: if 10 becomes 4, the range 10
    // to 20 becomes 4 to 14.
    const int32_t moved = ConvertEntryBetweenCalendars(range[0], source, *target, true);
    const int64_t shift = static_cast<int64_t>(moved) - range[0];
    range[0] = moved;
    if (!is_sentinel(range[1])) range[1] = Clamp32(range[1] + shift);
  } else if (!is_sentinel(range[1])) {
    range[1] = ConvertEntryBetweenCalendars(range[1], source, *target, false);
  }
  return true;
}

void CommonCalendar(const CalendarScheme& a, const CalendarScheme& b, CalendarScheme* out) {
  *out = a;
  const int ka = KindOf(a), kb = KindOf(b);
  if (ka == kb) {
    const int64_t pa = Param(a), pb = Param(b);
    if (pa == pb) return;
    const bool divides = pa % pb == 0 || pb % pa == 0;
    if (ka == kFreqPerYear || ka == kFreqDaysPerWeek) {
      // 12 and 4 give 4; 12 and 52 do not divide and fall to 1. A monthly start in period 5
      // becomes quarter floor(4 * 4 / 12) + 1 = 2.
      out->param = divides ? static_cast<int32_t>(std::min(pa, pb)) : 1;
      // The start period is counted in the new, coarser periods.
      if (ka == kFreqPerYear)
        out->start_period = static_cast<int32_t>(FloorDiv((static_cast<int64_t>(a.start_period) - 1) * out->param, pa) + 1);
    } else if (ka == kFreqEveryNDays || ka == kFreqEveryNYears) {
      out->param = Clamp32(divides ? std::max(pa, pb) : pa * pb);
    }
    return;
  }
  // Between differing kinds the multi-year scheme wins, then the per-year one.
  if (ka == kFreqEveryNYears) return;
  if (kb == kFreqEveryNYears) {
    *out = b;
    return;
  }
  if (ka == kFreqPerYear) return;
  if (kb == kFreqPerYear) {
    *out = b;
    return;
  }
  if (IsDayKind(ka) && IsDayKind(kb)) {
    out->kind = kFreqEveryNDays;
    out->param = 7;
  }
}

double PeriodOverlap(int32_t a, const DateRecord& A, const CalendarScheme& S, int32_t b, const DateRecord& B,
                     const CalendarScheme& T) {
  if (IsPanel(S) && IsPanel(T)) {
    // Individuals decide first; only equal ones go on to compare dates.
    if (a != b) return a < b ? 2.0 : -2.0;
  } else if ((IsPanel(S) && IsIntraday(T)) || (IsIntraday(S) && IsPanel(T))) {
    return 0.0;
  } else if (IsPanel(S)) {
    if (a > 1) return -2.0;  // later individuals follow the plain data
  } else if (IsPanel(T)) {
    if (b > 1) return 2.0;
  }

  const bool dated_s = IsDatedScheme(S), dated_t = IsDatedScheme(T);
  if (!dated_s && !dated_t) return Compare(A.ordinal, B.ordinal);
  // The dated side is reduced to its entry number, the only measure it shares with an ordinal.
  if (dated_s != dated_t) {
    if (dated_s) return Compare(DateToEntry(S, A), B.ordinal);
    return Compare(A.ordinal, DateToEntry(T, B));
  }

  double as, ae, bs, be;
  if (PerYearPair(S, T)) {
    // Counted in the finer of the two periods, so a month is exactly a third of a quarter.
    const int64_t ps = Param(S), pt = Param(T), fine = std::max(ps, pt);
    // Month 5 against quarter 2: fine is 12, ua 1 and ub 3, so A covers [4, 5) and B [3, 6) within
    // the year, a share of 1/3.
    const int64_t ua = fine / ps, ub = fine / pt;
    as = static_cast<double>((static_cast<int64_t>(FourDigitYear(A.year)) * ps + A.period - 1) * ua);
    ae = as + static_cast<double>(ua);
    bs = static_cast<double>((static_cast<int64_t>(FourDigitYear(B.year)) * pt + B.period - 1) * ub);
    be = bs + static_cast<double>(ub);
  } else {
    PeriodBounds(A, S, &as, &ae);
    PeriodBounds(B, T, &bs, &be);
  }
  // Once A's period covers B's, positions decide, as fractions of the period: position 1 of 4 is
  // [0, 0.25) and wholly covers position 2 of 8, [0.125, 0.25).
  if (IsIntraday(T) && as <= bs + kSlack && ae >= be - kSlack) {
    const double per_s = IsIntraday(S) ? S.per : 1.0;
    const double per_t = T.per;
    return PeriodShare((a - 1) / per_s, a / per_s, (b - 1) / per_t, b / per_t);
  }
  return PeriodShare(as, ae, bs, be);
}
