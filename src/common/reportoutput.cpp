/*
 * Sends a report to the print preview or to a PDF file, naming both after the report's title and
 * period. The menu has its report built afresh for each command and passes it to one of the two.
 * Saving asks for a file name, writes the file and then remembers its folder, which all PDF saves
 * of the process share. Grids and charts enter as parts of a report.
 */
#include "common/reportoutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QMenu>
#include <QPrinter>
#include <QToolButton>

#include "common/hostedview.h"
#include "kit/charts.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "kit/printreport.h"
#include "kit/savedfile.h"

namespace {

QString& lastFolder() {
    static QString folder = QDir::homePath();
    return folder;
}

// Title "A" and period "2024-05" give "A-2024-05"; without a period no hyphen is left at the end.
QString documentName(const TPrintReport& report) {
    return report.period().isEmpty() ? report.title() : report.title() + QLatin1Char('-') + report.period();
}

}  // namespace

void PreviewReport(const TPrintReport& report) {
    // The report is captured by reference, so it must outlive every call the preview makes to
    // print it.
    Dialogs::printPreview(documentName(report), [&report](QPrinter* printer) { report.print(printer); });
}

void WriteReportPdf(const TPrintReport& report, const QString& fileName) {
    SaveFileSafely(fileName, [&report, &fileName](QIODevice* device) {
        QPdfWriter writer(device);
        writer.setTitle(documentName(report));
        writer.setCreator(QStringLiteral("Kestrava"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        // A result of 0 counts as failure. Throwing inside the callback keeps SaveFileSafely from
        // taking what was written so far as a complete file.
        if (report.print(&writer) == 0)
            throw EFileWriteError(QCoreApplication::translate("ReportOutput", "无法写入文件“%1”")
                                      .arg(QDir::toNativeSeparators(fileName)));
    });
}

void SaveReportAsPdf(const TPrintReport& report) {
    const QString proposed = QDir(lastFolder()).filePath(documentName(report) + QStringLiteral(".pdf"));
    QString fileName =
        Dialogs::saveFile(QCoreApplication::translate("ReportOutput", "保存为 PDF"), proposed,
                          QCoreApplication::translate("ReportOutput", "PDF 文件 (*.pdf)"));
    if (fileName.isEmpty()) return;
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".pdf");
    WriteReportPdf(report, fileName);
    lastFolder() = QFileInfo(fileName).absolutePath();
    THostedView::setStatusText(QCoreApplication::translate("ReportOutput", "已保存到 %1")
                                   .arg(QDir::toNativeSeparators(fileName)));
}

void PreviewGrid(const TStringGrid* grid, const QString& heading, const QString& period) {
    TPrintReport report(heading, period);
    report.addGrid(heading, grid);
    PreviewReport(report);
}

void AttachPrintMenu(QToolButton* button, const QString& name, std::function<TPrintReport()> makeReport) {
    auto* menu = new QMenu(button);
    QAction* preview = menu->addAction(QCoreApplication::translate("ReportOutput", "打印预览…"));
    preview->setObjectName(QStringLiteral("Act_%1Preview").arg(name));
    QAction* pdf = menu->addAction(QCoreApplication::translate("ReportOutput", "保存为 PDF…"));
    pdf->setObjectName(QStringLiteral("Act_%1Pdf").arg(name));
    // makeReport runs at the click, and its result lives until PreviewReport returns, which the
    // reference captured there relies on.
    QObject::connect(preview, &QAction::triggered, button, guarded([makeReport] { PreviewReport(makeReport()); }));
    QObject::connect(pdf, &QAction::triggered, button, guarded([makeReport] { SaveReportAsPdf(makeReport()); }));
    button->setMenu(menu);
}

void AddChart(TPrintReport& report, const TChartView* chart, QSizeF size) {
    // The chart is painted when the report is printed, not here, so it must still exist then.
    report.addDrawing(chart->chartTitle(), size, [chart, size](QPainter* painter, const QRectF& target) {
        chart->paintChart(painter, target, size.toSize());
    });
}
