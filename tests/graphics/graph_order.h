// One GRAPH of one line-style series, recorded in GRAPH's record order (a
// header, the key NON, the value axis on the left with its zero line, dates
// with ticks): the order the golden recording and the engine's workload use.
#pragma once
#include <string>

#include "graphics/compose/compose.h"
#include "graphics/record/pages.h"
#include "graphics/record/recorder.h"

// Returns the format of the value labels.
inline std::string RecordOneSeriesGraph(GraphSetup& setup, const CalendarScheme& scheme, const char* header,
                                        const std::string& key_label) {
  StartGraphOrNextCell("");
  PlaceGraphCell(0, 0);
  VgrWriteDefaultFrame();
  VgrWriteTitles(header, nullptr, nullptr);
  VgrWriteKey({key_label}, setup, 1, 1, 0, KeyKindForGraphStyle(setup.style), 0, 0.0, 0.0, true);
  VgrWriteAxisLabels(nullptr, nullptr, nullptr, 1);
  double lo = 0, hi = 0;
  GraphComputeDataRange(setup, &lo, &hi);
  AxisScale scale;
  GraphScaleValueAxis(&lo, &hi, &scale, 3, 9, false, 1, 1, IsPageSameScale(), nullptr);
  GraphAxisMapInit(&setup.value_map, 0, 65535, lo, hi, scale.log_base > 1);
  VgrWriteDateAxis(scheme, true, setup.first, setup.last);
  VgrWriteShading({}, {}, setup.first, setup.last);
  VgrWriteValueAxis(scale, 1, 0, 1, 1, &setup.value_map, nullptr);
  VgrWriteEnterPlotArea();
  VgrWriteFrame(1);
  VgrWriteSeriesData(setup);
  FinishGraphIfNoPage();
  return GraphAxisLabelFormat(scale, nullptr);
}
