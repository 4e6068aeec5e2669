/*
 * Runs the export dialog from the choice of format to the message about what was written. The
 * radio buttons hold the choice: chosenFormat reads them afresh for each description and again
 * when the export starts. The click handler derives suffix and filter from the format, asks for a
 * file name and leaves the writing to ExportLedger, whose counts and file names make up the
 * closing message.
 */
#include "export/frmexport.h"

#include <QDate>
#include <QDir>

#include "kit/busycursor.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "ui_frmexport.h"

namespace {

struct FormatChoice {
    const char* extension;
    const char* filter;
};

// The filters are only marked for translation here; tr in Btn_ExportClick looks them up, so the
// context must stay TExportFm.
FormatChoice choiceOf(ExportFormat format) {
    switch (format) {
        case ExportFormat::Qif: return {"qif", QT_TRANSLATE_NOOP("TExportFm", "QIF 文件 (*.qif)")};
        case ExportFormat::Csv: return {"csv", QT_TRANSLATE_NOOP("TExportFm", "CSV 文件 (*.csv)")};
        case ExportFormat::HomeBankXml: return {"xhb", QT_TRANSLATE_NOOP("TExportFm", "HomeBank 文件 (*.xhb)")};
    }
    return {};
}

}  // namespace

TExportFm::TExportFm(TConnection* connection, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TExportFm>()), connection_(connection) {
    ui->setupUi(this);
    for (QRadioButton* button : {ui->Radio_Btn_Qif, ui->Radio_Btn_Csv, ui->Radio_Btn_Xhb})
        connect(button, &QRadioButton::toggled, this, [this] { showDescription(); });
    connect(ui->Btn_Export, &QPushButton::clicked, this, guarded([this] { Btn_ExportClick(); }));
    connect(ui->Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    // Checks set by setupUi come before the connections above, so the first description has to be
    // asked for here.
    showDescription();
}

// Defined here because the unique_ptr needs the complete Ui::TExportFm to delete it.
TExportFm::~TExportFm() = default;

ExportFormat TExportFm::chosenFormat() const {
    if (ui->Radio_Btn_Csv->isChecked()) return ExportFormat::Csv;
    if (ui->Radio_Btn_Xhb->isChecked()) return ExportFormat::HomeBankXml;
    return ExportFormat::Qif;
}

void TExportFm::showDescription() {
    switch (chosenFormat()) {
        case ExportFormat::Qif:
            ui->lbl_Description->setText(tr("一个文件，多数记账软件都能读入：收入和支出记在“现金”账户，项目成为分类（分收入、支出），"
                                            "人员成为收款人，备注成为说明；每个银行卡号一个账户，存入和取出记为与“现金”之间的转账。"
                                            "没有日期的记录不能写入。"));
            break;
        case ExportFormat::Csv:
            ui->lbl_Description->setText(tr("每个账本一个文件（名称-收入.csv、名称-支出.csv、名称-银行.csv），"
                                            "每条记录的每一项都在，电子表格可以直接打开。"));
            break;
        case ExportFormat::HomeBankXml:
            ui->lbl_Description->setText(tr("HomeBank 的账本文件：账户、收款人（人员）、分类（项目）和每条记录；"
                                            "银行的存入和取出记为转账。没有日期的记录不能写入。"));
            break;
    }
}

void TExportFm::Btn_ExportClick() {
    const ExportFormat format = chosenFormat();
    const FormatChoice choice = choiceOf(format);
    const QString proposed = QDir::home().filePath(QStringLiteral("Kestrava-%1.%2")
                                                       .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")),
                                                            QLatin1String(choice.extension)));
    QString file = Dialogs::saveFile(tr("导出"), proposed, tr(choice.filter));
    if (file.isEmpty()) return;
    // The suffix is added, not swapped: for CSV, "book.txt" becomes "book.txt.csv", while
    // "BOOK.CSV" stays as typed.
    if (!file.endsWith(QLatin1Char('.') + QLatin1String(choice.extension), Qt::CaseInsensitive))
        file += QLatin1Char('.') + QLatin1String(choice.extension);
    ExportResult result;
    {
        // The inner block ends the busy cursor before the message opens, and also when
        // ExportLedger throws.
        BusyCursor busy;
        result = ExportLedger(connection_, format, file);
    }
    QString text = tr("已导出 %1 条记录到：\n%2").arg(result.records).arg(QDir::toNativeSeparators(result.files.join(QLatin1Char('\n'))));
    if (result.undated > 0) text += QLatin1Char('\n') + tr("%1 条没有日期的记录未能写入（CSV 导出保留它们）。").arg(result.undated);
    Dialogs::information(tr("提示"), text);
}
