// The Data menu's wizards: the calendar line, reading series of a native data
// file or of another format, and the trend, seasonal, dummy and random series
// of "Data Creation".
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"
#include "wizards/model/builder.h"
#include "wizards/model/outcome.h"

// CALENDAR for the scheme: the structure option (PANELOBS=, PPD=), the
// frequency option (none for an undated scheme, I for irregular, A Q M or
// PPY= for periods a year, YPP=, 7 W B or DPP= for every N days, W D 7 or PPW=
// for days a week) and the start as the one parameter ("1990", "1991:3",
// "2001:1:3"); the line ends with "\n".
std::string BuildCalendarLine(const CalendarScheme& calendar);

// ---- Data (MOLV Format) ----
// A series picked in the data-file window: its name (trailing blanks
// removed), calendar and number of observations.
struct DataFileSeries {
  std::string name;
  CalendarScheme calendar;
  int32_t count = 0;
};
// The calendar the date dialog proposes: one that every picked series can be
// read into, starting at the earliest entry of them; *count entries from
// there cover them all. False (with the message) when two calendars cannot
// be brought together (a panel beside a plain one).
bool ProposeDataCalendar(const std::vector<DataFileSeries>& series, CalendarScheme* calendar, int32_t* count,
                         std::string* message);
// The lines once the user chose a calendar in the date dialog: OPEN DATA with
// the path quoted, the calendar line, ALL at the last entry (the proposed
// range converted into the chosen calendar) and DATA(FORMAT=MOLV) / names.
// Refused (field 0) for a path that cannot be quoted.
WizardOutcome MolvDataText(const std::string& path, const std::vector<DataFileSeries>& series,
                           const CalendarScheme& proposed, int32_t count, const CalendarScheme& chosen);

// ---- Data (Other Formats) ----
// The file types of the file prompt, in its order.
enum class OtherDataType : int { kText = 0, kExcel, kLotus, kPrn, kComma, kDbase, kDif };
// The file-prompt filter texts in that order.
const std::vector<std::string>& OtherDataTypeNames();
// What the import engine's preview read, and what the name and range hooks
// collected.
struct OtherDataPreview {
  CalendarScheme calendar;    // the calendar read from the file
  int32_t last_entry = 0;     // the last entry read
  bool by_rows = false;       // series in rows
  bool labels_found = false;  // names were in the file
  int32_t skips = 0;          // lines before the table
  std::vector<std::string> names;  // accepted names, in order
};
// The lines: OPEN DATA, the calendar line when the calendar read (the one
// confirmed in the date dialog) is dated or has a panel or intraday
// structure, ALL at the last entry, and
// DATA with FORMAT= (XLS; PRN with labels, FREE without, for the text types;
// WKS; DBF), ORG=ROWS or ORG=COLUMNS, SKIPS= when series were skipped, then
// the first and last entries and the names. A type the wizard cannot read
// (DIF) writes nothing: accepted with an empty text.
WizardOutcome OtherDataText(const std::string& path, OtherDataType type, const OtherDataPreview& preview);
// The name hook's check of a name for a series being read: empty when it can
// be used; otherwise the alert, ending "Please try again." for a name typed
// in the "Series Name" dialog, or "Name is being skipped..." for one from the
// file.
std::string ImportNameProblem(const std::string& name, bool typed);

// The name hook of the preview: a series named in the file takes that name
// unless it is in use as something other than a series (alert, the series
// skipped); a series without one takes the next name of the list given in
// "Series Name", or the name asked there (ask: false cancels the reading),
// and the file then counts as one without labels. A name asked that is in
// use, or that an earlier series of the file took, is asked again.
class ImportSeriesNamer {
 public:
  // The "Series Name" dialog for series number n: the name, and the list
  // when "Use List from Below" was set (its first name is the name).
  using Ask = std::function<bool(int32_t series, std::string* name, std::vector<std::string>* list)>;
  using Alert = std::function<void(const std::string& text)>;
  ImportSeriesNamer(Ask ask, Alert alert) : ask_(std::move(ask)), alert_(std::move(alert)) {}
  // False when the user cancelled.
  bool Name(const std::string& from_file, int32_t series);
  const std::vector<std::string>& Names() const { return names_; }
  bool LabelsFound() const { return labels_found_; }

 private:
  bool Taken(const std::string& name) const;
  Ask ask_;
  Alert alert_;
  std::vector<std::string> names_;
  std::vector<std::string> list_;
  size_t next_ = 0;
  bool labels_found_ = true;
};

// ---- Data Creation (Trend/Seasonals/Dummies) ----
namespace create_ids {
constexpr int kCreate = 4, kAs = 6, kStart = 9, kStartSpin = 10, kEnd = 11, kEndSpin = 12;
constexpr int kDummyLabel1 = 13, kDummyLabel2 = 14, kDummyStart = 15, kDummyStartSpin = 16, kDummyEnd = 17,
              kDummyEndSpin = 18;
constexpr int kControls = 18;
}  // namespace create_ids
enum CreateChoice : int { kCreateTrend = 0, kCreateSeasonal, kCreateDummy, kCreateRandom };
const std::vector<std::string>& CreateChoiceNames();
struct CreateMemory {
  int as = kCreateTrend;
};
CreateMemory& RememberedCreate();
struct CreateState {
  std::string create;
  int as = kCreateTrend;
  std::string start, end;              // the instruction's range
  std::string dummy_start, dummy_end;  // where the dummy is 1.0
};
CreateState CreateInitialState(const CreateMemory& memory);
// Controls 13 to 18 are shown only for a time-based dummy.
bool CreateShowsDummyRange(int as);
WizardOutcome AcceptCreate(const CreateState& state, CreateMemory* memory);
