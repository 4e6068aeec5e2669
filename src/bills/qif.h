#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "bills/billrow.h"
#include "bills/billtext.h"

// Quicken Interchange Format, as household programs write it for each other: sections of
// one account type each (!Type:Bank, Cash, CCard, Oth A, Oth L), records of one-letter
// fields ended by "^", and !Account blocks that name the account the next section belongs to.
// Lists (!Type:Cat, Class, Memorized), options and investment sections carry no household
// money and are passed over.

// Which field of a date like 03/04/2024 is the month. Where no date of the file tells
// (every field 12 or less), the reader asks for a choice rather than guess.
enum class QifDateOrder { Automatic, MonthFirst, DayFirst };

struct QifSplit {
    QString category;         // "餐饮:午饭"; empty for a transfer
    QString transferAccount;  // the account of "[name]", empty for a category
    QString memo;
    double amount = 0;        // signed as the account sees it
};

struct QifTransaction {
    int line = 0;  // 1-based line its first field is on
    QString account;
    QString accountType;  // as the section names it: Bank, Cash, CCard, Oth A, Oth L
    QDate date;
    double amount = 0;  // signed: positive brings money into the account
    QString payee;
    QString memo;
    QString number;
    QString category;
    QString transferAccount;
    QList<QifSplit> splits;  // the lines of a split transaction, when it has them
};

struct QifReadResult {
    enum class Status { Ok, NeedsDateOrder, Refused };
    Status status = Status::Refused;
    QString message;  // why it was refused, in the user's words
    QStringList warnings;
    TextEncoding encoding = TextEncoding::Utf8;
    QList<QifTransaction> transactions;
    // The categories the file's category list (!Type:Cat) marks as income: they tell where a
    // transaction of amount 0 belongs.
    QSet<QString> incomeCategories;
    // And those it marks as expenses: money coming back in one of them is a refund.
    QSet<QString> expenseCategories;
    // The type (Bank, Cash, CCard, …) of every account the file names, by name.
    QHash<QString, QString> accountTypes;

    bool ok() const { return status == Status::Ok; }
};

// Whether the bytes begin like a QIF file (a "!Type:", "!Account" or "!Option:" header line).
bool looksLikeQif(const QByteArray& bytes);

// Reads every transaction. The text is UTF-8 where it is valid UTF-8, else GB18030 where it
// decodes cleanly, else Latin-1 (each byte a letter).
QifReadResult readQif(const QByteArray& bytes, QifDateOrder order = QifDateOrder::Automatic);

// The transactions as bill rows, for the import's preview and decisions: one row per split
// line; money in is income, money out a payout, and money back in a category the list marks
// as an expense a refund. A transfer with a bank or credit-card account on one side is a
// movement of that account (one per such side), read once however many of its accounts'
// sections show it: a later side's movement names the row that books it as its mirror. Any
// other transfer moves nothing in or out and is a neutral row. Each row's key is made of the
// account, date, amount, payee and memo, numbered where the file repeats them, so the
// same file read again is recognised.
// A transaction of amount 0 is an income where the category list marks its category so.
QList<BillRow> qifBillRows(const QifReadResult& read);
// The same, each row handed to the sink as it is made.
void qifBillRows(const QifReadResult& read, const BillRowSink& sink);
