/*
 * Reads a HomeBank file into bill rows in two steps. One walk over the XML gathers accounts,
 * payees, categories and operations, all from attributes, with the keys that tie them together
 * left unresolved. Rows are made only after the walk has ended without an error, so an operation
 * may stand before the payee or category it names. An unreadable date or amount refuses the whole
 * file.
 */
#include "bills/homebankfile.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>

#include "bills/rowkeys.h"

namespace {

// Dates count days from 0001-01-01 (day 1).
QDate dateOfDay(qint64 day) { return QDate::fromJulianDay(QDate(1, 1, 1).toJulianDay() + day - 1); }

struct Category {
    QString name;
    QString parent;  // its key
    bool income = false;  // flagged as an income category: where an operation of 0 belongs
};

// account, payee and category hold keys, not names. The three split lists run side by side by
// index, and an empty splitAmounts means the operation is not split.
struct Operation {
    QDate date;
    double amount = 0;
    QString account, payee, category, memo;
    bool transfer = false;
    QStringList splitCategories, splitAmounts, splitMemos;
};

}  // namespace

bool looksLikeHomeBankFile(const QByteArray& bytes) {
    const QByteArray start = bytes.left(300);
    // An XML declaration alone is not enough: the homebank tag must also stand within the first
    // 300 bytes.
    return start.contains("<homebank") && (start.trimmed().startsWith("<?xml") || start.trimmed().startsWith("<homebank"));
}

RowsRead readHomeBankFile(const QByteArray& bytes) {
    RowsRead result;
    if (!looksLikeHomeBankFile(bytes))
        return RowsRead::refused(QCoreApplication::translate("HomeBankFile", "这不是 HomeBank 文件。"));

    QHash<QString, QString> accounts, payees;
    QHash<QString, Category> categories;
    QList<Operation> operations;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto attributes = xml.attributes();
        const QString key = attributes.value(QLatin1String("key")).toString();
        const auto name = xml.name();
        if (name == QLatin1String("account")) {
            accounts.insert(key, attributes.value(QLatin1String("name")).toString());
        } else if (name == QLatin1String("pay")) {
            payees.insert(key, attributes.value(QLatin1String("name")).toString());
        } else if (name == QLatin1String("cat")) {
            // A missing flags attribute reads as 0. Only the bit of value 2 counts, so flags of 3
            // mark an income category and flags of 1 do not.
            categories.insert(key, {attributes.value(QLatin1String("name")).toString(), attributes.value(QLatin1String("parent")).toString(),
                                    (attributes.value(QLatin1String("flags")).toInt() & 2) != 0});
        } else if (name == QLatin1String("ope")) {
            Operation operation;
            bool dateOk = false, amountOk = false;
            operation.date = dateOfDay(attributes.value(QLatin1String("date")).toLongLong(&dateOk));
            operation.amount = attributes.value(QLatin1String("amount")).toDouble(&amountOk);
            if (!dateOk || !operation.date.isValid() || !amountOk || !std::isfinite(operation.amount))
                return RowsRead::refused(QCoreApplication::translate("HomeBankFile", "第 %1 行的交易日期或金额无法读取。").arg(xml.lineNumber()));
            operation.account = attributes.value(QLatin1String("account")).toString();
            operation.payee = attributes.value(QLatin1String("payee")).toString();
            operation.category = attributes.value(QLatin1String("category")).toString();
            // wording is read only when memo is absent; a memo that is present but empty stays
            // empty.
            operation.memo = attributes.value(attributes.hasAttribute(QLatin1String("memo")) ? QLatin1String("memo") : QLatin1String("wording")).toString();
            operation.transfer = attributes.value(QLatin1String("paymode")) == QLatin1String("5") ||
                                 attributes.hasAttribute(QLatin1String("kxfer")) || attributes.hasAttribute(QLatin1String("dst_account"));
            const QString separator = QStringLiteral("||");
            // samt decides whether there are parts: "-20||-10" with scat "3||5" gives part 0 as
            // -20 in category 3 and part 1 as -10 in category 5.
            if (attributes.hasAttribute(QLatin1String("samt"))) {
                operation.splitCategories = attributes.value(QLatin1String("scat")).toString().split(separator);
                operation.splitAmounts = attributes.value(QLatin1String("samt")).toString().split(separator);
                operation.splitMemos = attributes.value(QLatin1String("smem")).toString().split(separator);
            }
            operations << operation;
        }
    }
    if (xml.hasError())
        return RowsRead::refused(QCoreApplication::translate("HomeBankFile", "文件不完整或已损坏（第 %1 行）：%2")
                          .arg(xml.lineNumber())
                          .arg(xml.errorString()));

    // Looks one level up only: a child 午饭 of 餐饮 gives "餐饮:午饭". A parent key not in the file leaves
    // the child's own name, and an unknown category gives an empty one.
    const auto categoryName = [&categories](const QString& key) {
        const Category category = categories.value(key);
        if (category.parent.isEmpty() || !categories.contains(category.parent)) return category.name;
        return categories.value(category.parent).name + QLatin1Char(':') + category.name;
    };
    ContentKeys keys(QStringLiteral("xhb"));
    for (const Operation& operation : operations) {
        const auto addRow = [&](double amount, const QString& category, const QString& memo) {
            BillRow row;
            row.date = operation.date;
            row.amount = std::abs(amount);
            // A transfer is neutral whatever its sign. An amount of 0 has no direction, so the
            // category's income flag decides.
            row.nature = operation.transfer ? BillRow::Nature::Neutral
                                            : (amount > 0 || (amount == 0 && categories.value(category).income)
                                                   ? BillRow::Nature::Income
                                                   : BillRow::Nature::Payout);
            row.counterpart = payees.value(operation.payee);
            row.category = categoryName(category);
            row.note = memo;
            // The account's name and the signed amount go in, so the two sides of a transfer hand
            // over different fields.
            row.orderNo = keys.next({accounts.value(operation.account), row.date.toString(Qt::ISODate),
                                     QString::number(amount, 'g', 17), row.counterpart, row.category, memo});
            result.rows << row;
        };
        if (operation.splitAmounts.isEmpty()) {
            addRow(operation.amount, operation.category, operation.memo);
            continue;
        }
        // The amounts set the number of parts; value(i) gives an empty text where the other lists
        // are shorter. The operation's own amount and category are not used here.
        for (qsizetype i = 0; i < operation.splitAmounts.size(); ++i) {
            bool ok = false;
            const double amount = operation.splitAmounts.at(i).toDouble(&ok);
            if (!ok || !std::isfinite(amount))
                return RowsRead::refused(QCoreApplication::translate("HomeBankFile", "%1 的一笔拆分交易的金额无法读取。").arg(operation.date.toString(Qt::ISODate)));
            const QString memo = operation.splitMemos.value(i);
            addRow(amount, operation.splitCategories.value(i), memo.isEmpty() ? operation.memo : memo);
        }
    }
    result.ok = true;
    return result;
}
