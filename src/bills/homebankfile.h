#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "bills/billrow.h"

// A HomeBank file (.xhb): its XML holds accounts, payees, categories (a subcategory names
// its parent) and operations, each with its account, payee, category and memo; a split
// operation lists its parts' categories, amounts and memos. Read as bill rows: one per
// operation or split part, money in as income and out as a payout, a transfer between two
// accounts as a neutral row, with the category as "parent:child".

bool looksLikeHomeBankFile(const QByteArray& bytes);
RowsRead readHomeBankFile(const QByteArray& bytes);
