// The series window ("List of Series"): the workspace's series with the
// first and last dates of their data, refilled at the idle point after the
// series changed while it is shown. Its toolbar "WorkingSeriesList" selects
// all, graphs, plots and describes the selected series; Enter or a double
// click edits one; the selection drags (kind 1026) onto data-file windows
// and %SELSERIES reads it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/serieslist.h"
#include "framework/win32/tabledoc.h"

namespace notice {
// Series were created or deleted: the series window goes stale.
constexpr int kSeriesListChanged = 516;
}  // namespace notice

// The series window's toolbar codes.
namespace serieslistbutton {
constexpr int kSelectAll = 1, kGraph = 2, kHistogram = 3, kBoxPlots = 4, kAutocorrelations = 5, kStatistics = 6,
              kCovariance = 7, kViewData = 8;
}

// The drag kind of workspace series.
constexpr int kSeriesDragKind = 1026;

class MOLVSeriesList : public EHybridDocument {
 public:
  static constexpr const char* kTitle = "List of Series";
  MOLVSeriesList();
  ~MOLVSeriesList() override;

  void DoToolbarButton(int code) override;
  void UpdateMenus() override;
  void ActivateItem(int32_t row, int32_t column) override;
  void GetDimensions(int32_t* rows, int32_t* columns) override;
  int GetCell(int32_t row, int32_t column, TableCellText* cell) override;
  int32_t GetColumnHeader(int32_t column, std::string* text, int* alignment) override;
  void GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) override;
  int32_t ColumnWidth(int32_t column) override;
  int OnNotify(int code, intptr_t argument) override;
  // "Export To": the selected series written to a file of the chosen type.
  int Export() override;
  int DragKind() override { return kSeriesDragKind; }
  bool GetDraggedItem(bool first, intptr_t* item) override;

  void Refill();
  bool IsStale() const { return stale_; }
  // The series numbers of the selected rows, in row order.
  std::vector<int32_t> SelectedNumbers();

 private:
  // The selected series with valid data, as the views take them.
  std::vector<ViewSeries> SelectedViews();
  // The report of the selected series in a window of the title; the message
  // when the report finds no data. Nothing without a selection.
  void ShowSelectionReport(bool (*make)(ReportTable&, const std::vector<int32_t>&), const char* title,
                           const char* empty);

  std::vector<int32_t> numbers_;
  int32_t widths_[3] = {0, 0, 0};
  bool stale_ = true;
  int32_t drag_cursor_ = 0;
  SeriesDragRecord drag_record_;
};

// The series window, made when there is none, activated.
MOLVSeriesList* ShowSeriesWindow();
// The open series window, or null.
MOLVSeriesList* SeriesWindow();
// The "Export To" dialog over the series export types, the type last
// chosen preselected and updated: the file's path, false on Cancel. The
// file is only chosen: the writer replaces it whole.
bool ChooseSeriesExportFile(int32_t* last_type, std::string* path);
// The series notices and %SELSERIES, for the windowed program.
void InstallSeriesWindow();
