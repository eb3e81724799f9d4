/*
 * Settles two inputs of a panel estimation: how many entries make up one block, and which entries
 * are usable. The two functions share no state and can be called in either order.
 */
#include "estimation/panel/panelargs.h"

#include "core/base/errors.h"
#include "core/calendar/calendar.h"
#include "core/program/options.h"
#include "core/workspace/series.h"
#include "instructions/series/seriessupport.h"

int32_t PanelBlockLength(const char* instruction, int bloOption, bool orgByTime, bool* byIndividual) {
  *byIndividual = !orgByTime;
  if (OptionGiven(bloOption)) {
    const int32_t L = OptionInt(bloOption);
    if (L < 1) RaiseError(1502, "BLOCK", L, ">0");
    return L;
  }
  if (CurrentCalendar.structure == kCalendarPanel && CurrentCalendar.per > 0) {
    *byIndividual = true;
    return CurrentCalendar.per;
  }
  RaiseError(210, instruction, "BLOCK");
}

EntryRange PanelSeriesRange(SeriesRecord* series, const int64_t* sample) {
  EntryRange range = seriesinstr::SlotRange(2, series);
  TrimRangeToSeries(&range, series, 0);
  // The masks follow the trim, and the check for usable entries runs last because masking may
  // leave none.
  BuildMaskFromExpression(&range, sample);
  MaskOutMissingEntries(&range, series, 0);
  RangeRequireEntries(&range);
  return range;
}
