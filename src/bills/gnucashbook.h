#pragma once

#include <QByteArray>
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

struct GnuCashReadResult {
    bool ok = false;
    QString message;  // why it was refused, in the user's words
    QList<BillRow> rows;
};

bool looksLikeGnuCashBook(const QByteArray& bytes);
GnuCashReadResult readGnuCashBook(const QByteArray& bytes);

// The bytes of a gzip stream unpacked, or empty when they are none or damaged.
QByteArray gunzip(const QByteArray& bytes);
