// Where the series of a series edit window come from and go to: a
// workspace series, a series of the working list of the DEDIT file, or a
// series of a data file opened in a window.
#pragma once
#include <cstdint>
#include <string>

#include "app/model/tsedit.h"

class DataFileSession;

// A workspace series, laid out on the workspace calendar.
class SeriesEditModel : public TSEditModel {
 public:
  // Opens on the REAL series of that name: its defined range and values (one
  // missing entry when it has none). False when there is no such series.
  bool Open(const std::string& name);
  void LoadSeriesValues(double* values, int32_t count) override;
  // The entries first..last into the series of the name, widening its
  // defined range; refused with a message when the series is gone or an
  // entry lies before the workspace's first.
  bool Save() override;
  // The workspace entry of index 0.
  int32_t RangeStart() const { return range_start_; }

 private:
  int32_t range_start_ = 1;
};

// A series of the working list of the file opened by DEDIT. The window
// saves into the list; the file is written when the editing is saved.
class DeditEditModel : public TSEditModel {
 public:
  // The series of the working list, or, when it is not there, after the
  // question "Series <name>\nis not on File. Create?" and the date dialog,
  // a new entry. False when it was not opened.
  bool Open(const std::string& name);
  void LoadSeriesValues(double* values, int32_t count) override;
  // The entries first..last become the entry's values, its calendar starts
  // at the first of them; the list is marked changed.
  bool Save() override;
  // When the window closes: an entry made for it and never saved leaves the
  // list again.
  void OnClosing();
};

// A series of a data file opened in a window. A new series (record 0) gets
// its name when first saved; saves replace the series in the file whole.
class DataEditModel : public TSEditModel {
 public:
  explicit DataEditModel(DataFileSession* session) : session_(session) {}
  // The series of the record, or a new one (record 0) whose calendar the
  // date dialog gives. False when it was not opened.
  bool Open(int32_t record);
  void LoadSeriesValues(double* values, int32_t count) override;
  // Writes the entries first..last into the file; a new series first asks
  // for its name (AskNewSeriesName). False when cancelled or the file could
  // not be changed (the file is then as it was, the edits kept).
  bool Save() override;
  int32_t Record() const { return record_; }
  DataFileSession* Session() const { return session_; }

 protected:
  // The name (and comment lines) of a new series: the window's rename
  // dialog. False cancels the save.
  virtual bool AskNewSeriesName(std::string* /*name*/, std::vector<std::string>* /*comments*/) { return false; }
  // After a save: the window refreshes its list.
  virtual void AfterSave() {}

 private:
  DataFileSession* session_;
  int32_t record_ = 0;
};
