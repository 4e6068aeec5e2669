#pragma once

#include <QPoint>
#include <optional>

class TChartView;

// A click of the mouse where the chart draws a point (a bar's or a slice's middle); whether it
// opened the find view on the records behind it. The test fails hard where nothing is drawn.
bool clickOpensRecords(const TChartView* chart, std::optional<QPoint> at);
