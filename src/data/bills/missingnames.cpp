/*
 * Works out which item, person and bank account names an import plan would use that the database's
 * lists do not hold, words them for the user, and inserts them. findMissingNames compares the
 * plan's rows with the sets from listedNames and returns the gaps; the two text functions and
 * createMissingNames all work from that result. Nothing is kept between calls, so the result
 * describes the lists only as they were when it was computed.
 */
#include "data/bills/missingnames.h"

#include <QCoreApplication>
#include <algorithm>
#include <QSet>
#include <QSqlQuery>

#include "data/bills/billimport.h"
#include "data/engine/connection.h"

namespace {

// The order in which findMissingNames collects and missingKindsText lists the kinds.
constexpr MissingName::Kind kKinds[] = {MissingName::Kind::PayoutItem, MissingName::Kind::IncomeItem,
                                        MissingName::Kind::Person, MissingName::Kind::BankAccount};

}  // namespace

// A hidden item is still the household's: a second of the same name would only confuse its editors.
QSet<QString> listedNames(TConnection* connection, MissingName::Kind kind) {
    // Indexed by the numeric value of the kind, so the order of the statements must follow the
    // enumerators; a kind added without its statement here would read past the end.
    static const QString select[] = {QStringLiteral("SELECT xiangmu FROM Payout_Option"),
                                     QStringLiteral("SELECT xiangmu FROM Income_Option"),
                                     QStringLiteral("SELECT xm FROM family_Option"),
                                     // a card as the bank ledger and its editor name it
                                     QStringLiteral("SELECT yhmc || '-' || zh FROM Bank_Option")};
    QSqlQuery query = ExecuteStatement(connection, select[int(kind)]);
    QSet<QString> names;
    while (query.next()) names.insert(query.value(0).toString());
    return names;
}

namespace {

// The name of a kind that a row takes, empty where it takes none of that kind.
QString nameOf(const PlannedRow& row, MissingName::Kind kind) {
    // The ledger is tested because xiangmu means different things: on a bank movement it holds 存入
    // or 取出, which must not be taken for a payout or income item. A person counts whatever the
    // ledger, and an empty renyuan adds nothing here, as such a row falls back to the member
    // chosen for the whole import.
    switch (kind) {
    case MissingName::Kind::PayoutItem: return row.ledger == ImportLedger::Payout ? row.xiangmu : QString();
    case MissingName::Kind::IncomeItem: return row.ledger == ImportLedger::Income ? row.xiangmu : QString();
    case MissingName::Kind::Person: return row.renyuan;
    case MissingName::Kind::BankAccount: return row.ledger == ImportLedger::Bank ? row.kahao : QString();
    }
    return {};
}

QString kindText(MissingName::Kind kind) {
    switch (kind) {
    case MissingName::Kind::PayoutItem: return QCoreApplication::translate("MissingNames", "支出项目");
    case MissingName::Kind::IncomeItem: return QCoreApplication::translate("MissingNames", "收入项目");
    case MissingName::Kind::Person: return QCoreApplication::translate("MissingNames", "家庭成员");
    case MissingName::Kind::BankAccount: return QCoreApplication::translate("MissingNames", "银行账户");
    }
    return {};
}

}  // namespace

MissingNames findMissingNames(TConnection* connection, const ImportPlan& plan) {
    MissingNames missing;
    if (!bringsOwnCategories(plan.format)) return missing;  // a wallet's rows take only listed names
    for (MissingName::Kind kind : kKinds) {
        const QSet<QString> known = listedNames(connection, kind);
        // Maps a name to its index in missing. It starts afresh for each kind, so one name lacking
        // as both a payout and an income item gives two entries.
        QHash<QString, qsizetype> at;
        for (const PlannedRow& row : plan.rows) {
            // Duplicates, suspects and skipped rows store nothing, so a name only they use is not
            // reported.
            if (!row.willImport()) continue;
            const QString name = nameOf(row, kind);
            if (name.isEmpty() || known.contains(name)) continue;
            auto found = at.find(name);
            if (found == at.end()) {
                found = at.insert(name, missing.size());
                // Starts at 0 because the increment below also counts this first row: three rows
                // with the same unlisted item give one entry with rows 3.
                missing.append({kind, name, 0});
            }
            ++missing[found.value()].rows;
        }
    }
    return missing;
}

QString missingNamesText(const MissingNames& names) {
    QStringList parts;
    for (const MissingName& name : names)
        parts << QCoreApplication::translate("MissingNames", "%1“%2”（%3 笔）").arg(kindText(name.kind), name.name).arg(name.rows);
    return parts.join(QCoreApplication::translate("MissingNames", "、"));
}

QString missingKindsText(const MissingNames& names) {
    QStringList parts;
    for (MissingName::Kind kind : kKinds) {
        // Counts distinct names, not rows: two payout items and one person give "支出项目 2 个、家庭成员 1
        // 个", and kinds with no missing name are left out.
        const auto count = std::count_if(names.cbegin(), names.cend(), [kind](const MissingName& name) { return name.kind == kind; });
        if (count > 0) parts << QCoreApplication::translate("MissingNames", "%1 %2 个").arg(kindText(kind)).arg(count);
    }
    return parts.join(QCoreApplication::translate("MissingNames", "、"));
}

// Inserts without looking the names up again and opens no transaction itself, so the caller should
// pass a fresh result of findMissingNames and provide the transaction.
void createMissingNames(TConnection* connection, const MissingNames& names) {
    for (const MissingName& name : names) {
        switch (name.kind) {
        case MissingName::Kind::PayoutItem:
            ExecuteStatement(connection, QStringLiteral("INSERT INTO Payout_Option (xiangmu, display) VALUES (?, 1)"), {name.name});
            break;
        case MissingName::Kind::IncomeItem:
            ExecuteStatement(connection, QStringLiteral("INSERT INTO Income_Option (xiangmu, display) VALUES (?, 1)"), {name.name});
            break;
        case MissingName::Kind::Person:
            ExecuteStatement(connection, QStringLiteral("INSERT INTO family_Option (xm) VALUES (?)"), {name.name});
            break;
        case MissingName::Kind::BankAccount: {
            // The bank and the number whose card text ("<bank>-<number>") is the name.
            const qsizetype dash = name.name.indexOf(QLatin1Char('-'));
            // The split is at the first dash, so "A-B-1" is stored as bank "A" and number "B-1",
            // which listedNames joins to "A-B-1" again, the text the rows carry in kahao.
            ExecuteStatement(connection, QStringLiteral("INSERT INTO Bank_Option (yhmc, zh) VALUES (?, ?)"),
                             {name.name.left(dash), name.name.mid(dash + 1)});
            break;
        }
        }
    }
}
