#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "bills/billdates.h"
#include "bills/billrow.h"
#include "bills/billtext.h"
#include "bills/qif.h"

// A bank statement or any other table read through the user's column mapping: which column
// holds what, named by the header's text.
struct ColumnProfile {
    QString name;
    int skipLines = 0;  // lines before the header
    TextEncoding encoding = TextEncoding::Automatic;
    QString dateColumn;
    QString timeColumn;         // optional
    QString amountColumn;       // one signed column: positive is income, negative payout
    QString incomeColumn;       // or two columns of plain amounts
    QString payoutColumn;
    QString counterpartColumn;  // optional
    QString noteColumn;         // optional
    QString orderColumn;        // optional: without it, date, time and amount key a row
    bool hasDateLayout = false; // the user's choice where the file's dates fit several layouts
    DateLayout dateLayout = DateLayout::Dashed;

    bool isComplete() const;
    QString toJson() const;
    static ColumnProfile fromJson(const QString& name, const QString& json);
};

struct BillReadOptions {
    QString password;   // for a password-protected zip
    TextEncoding encoding = TextEncoding::Automatic;
    const ColumnProfile* profile = nullptr;  // read the table through it rather than detect
    QifDateOrder dateOrder = QifDateOrder::Automatic;  // for a QIF file whose dates read either way
    // Where set, each row goes there as it is read and the result holds none, so that a large
    // bill's rows are held once, where the caller keeps them. A file refused part way may have
    // sent rows before: they count only where the result is Ok.
    BillRowSink rowSink;
};

struct BillReadResult {
    enum class Status { Ok, NeedsPassword, WrongPassword, NeedsDateOrder, Refused };
    Status status = Status::Refused;
    QString message;        // why it was refused, in the user's words
    BillFormat format = BillFormat::Unknown;
    QStringList warnings;   // read, but the user should look closely
    QList<BillRow> rows;
    TextEncoding encoding = TextEncoding::Utf8;
    QString innerName;      // the file read inside a zip

    bool ok() const { return status == Status::Ok; }
};

BillReadResult readBill(const QByteArray& bytes, const BillReadOptions& options = {});
// Hands the rows of a result read whole to options.rowSink, where one is set, keeping none.
void passRowsOn(BillReadResult& result, const BillReadOptions& options);
BillReadResult readBillFile(const QString& path, const BillReadOptions& options = {});

// Asks for a password-protected bill's password; the text says why, empty gives up.
using PasswordPrompt = std::function<QString(const QString& message)>;
// Reads a bill file, asking for its password as often as a wrong one is given, up to tries.
BillReadResult readBillFile(const QString& path, BillReadOptions options, const PasswordPrompt& askPassword,
                            int tries = 3);
