#pragma once

#include <QString>
#include <QStringList>

class TConnection;

// The whole ledger written in a form other household programs read, so that nobody is
// locked in:
// - Qif: one file; incomes and payouts in a cash account, each bank account's movements in
//   an account of its own as transfers from and to the cash account; items as categories,
//   marked income or expense; the person as payee, the note as memo.
// - Csv: one file per ledger beside the chosen name (name-收入.csv, name-支出.csv,
//   name-银行.csv), every column of every record, as the grids' CSV export writes them.
// - HomeBankXml: one .xhb file with the same accounts, payees and categories.
// Records are read and written one at a time, so memory stays flat at any size. Each file
// is written through a work file and appears only once complete.
enum class ExportFormat { Qif, Csv, HomeBankXml };

struct ExportResult {
    QStringList files;  // as written
    int records = 0;    // written
    int undated = 0;    // left out of QIF and .xhb, which need a date (CSV holds them)
};

// Raises EFileWriteError or EDatabaseError; nothing is left half-written.
ExportResult ExportLedger(TConnection* connection, ExportFormat format, const QString& fileName);

// The files a CSV export writes for fileName.
QStringList CsvExportFiles(const QString& fileName);
