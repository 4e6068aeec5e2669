#pragma once

#include <QSizeF>
#include <QString>
#include <functional>

class QToolButton;
class TChartView;
class TPrintReport;
class TStringGrid;

// Where printed reports go: the print preview (from which the user prints) or a PDF file.

// Shows the report in the print preview.
void PreviewReport(const TPrintReport& report);
// Asks for a file name and saves the report there as PDF; cancelling writes nothing.
void SaveReportAsPdf(const TPrintReport& report);
// Raises EFileWriteError; an existing file is replaced only by a complete new one.
void WriteReportPdf(const TPrintReport& report, const QString& fileName);
// A report of one cell grid under its heading, for the period shown, in the print preview.
void PreviewGrid(const TStringGrid* grid, const QString& heading, const QString& period);

// A 打印 button's menu of 打印预览… and 保存为 PDF…, each of the report that makeReport gives at
// that moment; the actions are named Act_<name>Preview and Act_<name>Pdf.
void AttachPrintMenu(QToolButton* button, const QString& name, std::function<TPrintReport()> makeReport);
// A chart as a drawing of the report, laid out at size and scaled to the page, under its title.
void AddChart(TPrintReport& report, const TChartView* chart, QSizeF size = {720, 340});
