/*
 * Sends a mouse click to the widget under a chart point and tells from the global FindFm whether
 * the find view opened.
 */
#include "support/chartclicks.h"

#include <QTest>

#include "find/frmfind.h"
#include "kit/charts.h"

bool clickOpensRecords(const TChartView* chart, std::optional<QPoint> at) {
    if (!at) qFatal("nothing drawn there");
    QWidget* target = chart->childAt(*at);
    if (!target) qFatal("no widget under the point");
    // Cleared first, so that a view from an earlier click does not count for this one.
    FindFm = nullptr;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(chart, *at));
    return FindFm != nullptr;
}
