#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "bills/billrow.h"

// A GnuCash book saved as XML (gzip-compressed, as GnuCash writes it, or plain). Its
// accounts form a tree; each transaction's splits move value between accounts. Read from the
// household's point of view: a split on an expense account is a payout of its value, a split
// on an income account an income of the value it takes away; a transaction that touches
// neither moves money between the household's own accounts and is one neutral row. The item
// is the account's path below the top-level expense or income account ("餐饮:午饭"), the
// counterpart the transaction's description, the note the split's memo.

// A book as read from either of GnuCash's files: accounts by id, and transactions with their splits.
struct GnuCashAccount {
    QString name;
    QString type;  // BANK, CASH, EXPENSE, INCOME, ASSET, CREDIT, ROOT, …
    QString parent;
};

struct GnuCashSplit {
    QString account;
    QString memo;
    double value = 0;  // positive debits the account
    bool valueOk = false;
};

struct GnuCashTransaction {
    QDate date;
    QString description;
    QList<GnuCashSplit> splits;
    qint64 line = 0;  // where it starts in an XML book, or its place in a database
};

struct GnuCashBook {
    QHash<QString, GnuCashAccount> accounts;
    QList<GnuCashTransaction> transactions;
};

bool looksLikeGnuCashBook(const QByteArray& bytes);
RowsRead readGnuCashBook(const QByteArray& bytes);
// The book's transactions as bill rows, the way readGnuCashBook gives them.
RowsRead gnuCashRows(const GnuCashBook& book);

// The bytes of a gzip stream unpacked, or empty when they are none or damaged; with atMost,
// only that many of the first bytes (a stream cut after them still gives them).
QByteArray gunzip(const QByteArray& bytes, qsizetype atMost = -1);
