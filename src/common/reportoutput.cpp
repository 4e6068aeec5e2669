/*
 * Shows a report in the print preview or saves it as a PDF. Both ways draw through
 * TPrintReport::print, with a printer or a PDF writer as the target, and both take their document
 * name from documentName. PreviewGrid wraps a single grid in a report first.
 */
#include "common/reportoutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>

#include "common/hostedview.h"
#include "kit/dialogs.h"
#include "kit/printreport.h"
#include "kit/savedfile.h"

namespace {

QString& lastFolder() {
    static QString folder = QDir::homePath();
    return folder;
}

// Title "Budget" with period "2024" gives "Budget-2024"; without a period there is no trailing
// dash.
QString documentName(const TPrintReport& report) {
    return report.period().isEmpty() ? report.title() : report.title() + QLatin1Char('-') + report.period();
}

}  // namespace

void PreviewReport(const TPrintReport& report) {
    // The report is captured by reference, and PreviewGrid passes a local one, so it must not be
    // used after this call returns.
    Dialogs::printPreview(documentName(report), [&report](QPrinter* printer) { report.print(printer); });
}

void WriteReportPdf(const TPrintReport& report, const QString& fileName) {
    SaveFileSafely(fileName, [&report, &fileName](QIODevice* device) {
        // Created inside the callback, so the writer is gone before SaveFileSafely carries on with
        // the device.
        QPdfWriter writer(device);
        writer.setTitle(documentName(report));
        writer.setCreator(QStringLiteral("Kestrava"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        // A result of 0 counts as failure; the exception also keeps SaveReportAsPdf from reporting
        // success.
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
