#include "find/findcommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <optional>
#include <sqlite3.h>

#include "data/files/logowner.h"
#include "data/engine/datetext.h"
#include "data/engine/errors.h"
#include "data/engine/numbers.h"
#include "data/ledger/schema.h"
#include "data/find/search.h"

namespace {

QString usageText() {
    return QCoreApplication::translate("FindCommand",
                                       "用法: kestrava --find 文字 [--ledger income|payout|bank] "
                                       "[--from yyyy-MM-dd] [--to yyyy-MM-dd]");
}

struct BadArgument {
    QString message;
};

QDate dateArgument(const QString& option, const QString& text) {
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw BadArgument{
            QCoreApplication::translate("FindCommand", "%1 的日期 '%2' 无效，应为 yyyy-MM-dd")
                .arg(option, text)};
    return date;
}

TFindCriteria criteriaFrom(const QStringList& arguments) {
    TFindCriteria criteria;
    std::optional<QString> text;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (i + 1 >= arguments.size())
            throw BadArgument{
                QCoreApplication::translate("FindCommand", "%1 后缺少值").arg(option)};
        const QString& value = arguments.at(++i);
        if (option == QLatin1String("--find") && !text) {
            text = value;
        } else if (option == QLatin1String("--ledger") && !criteria.ledger) {
            criteria.ledger = LedgerFromName(value);
            if (!criteria.ledger)
                throw BadArgument{QCoreApplication::translate(
                                      "FindCommand", "账本 '%1' 无效，应为 income、payout 或 bank")
                                      .arg(value)};
        } else if (option == QLatin1String("--from") && !criteria.from.isValid()) {
            criteria.from = dateArgument(option, value);
        } else if (option == QLatin1String("--to") && !criteria.to.isValid()) {
            criteria.to = dateArgument(option, value);
        } else {
            throw BadArgument{QCoreApplication::translate("FindCommand", "参数 '%1' 无效或重复").arg(option)};
        }
    }
    if (!text || text->trimmed().isEmpty())
        throw BadArgument{QCoreApplication::translate("FindCommand", "缺少要查找的文字")};
    if (criteria.from.isValid() && criteria.to.isValid() && criteria.from > criteria.to)
        throw BadArgument{QCoreApplication::translate("FindCommand", "--from 晚于 --to")};
    criteria.text = *text;
    return criteria;
}

// One line per record: a tab or line break inside a text would split it.
QString field(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    return text;
}

QString amountText(const std::optional<double>& amount) { return amount ? FloatToStr(*amount) : QString(); }

// The file's schema version, after making sure it is a Kestrava database.
int schemaVersionOf(sqlite3* db, const QString& path) {
    sqlite3_stmt* statement = nullptr;
    int applicationId = 0, version = 0;
    for (const char* pragma : {"PRAGMA application_id", "PRAGMA user_version"}) {
        if (sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr) != SQLITE_OK || sqlite3_step(statement) != SQLITE_ROW) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(statement);
            throw EDatabaseError(message);
        }
        (pragma[7] == 'a' ? applicationId : version) = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    if (applicationId != KestravaApplicationId)
        throw EDatabaseError(QStringLiteral("'%1' is not a Kestrava database").arg(path));
    return version;
}

void execute(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace

bool IsFindCommand(const QStringList& arguments) { return arguments.contains(QStringLiteral("--find")); }

int RunFindCommand(const QStringList& arguments, const QString& databasePath, QTextStream& out, QTextStream& err) {
    TFindCriteria criteria;
    try {
        criteria = criteriaFrom(arguments);
    } catch (const BadArgument& bad) {
        err << "kestrava: " << bad.message << '\n' << usageText() << '\n';
        return 2;
    }
    try {
        if (!QFileInfo(databasePath).isFile())
            throw EDatabaseError(QStringLiteral("Could not find file '%1'").arg(databasePath));
        // Read-only media are read with the engine's support for them; elsewhere a log beside
        // the file that belongs to another file is moved aside, never read into this one.
        const QByteArray readOnly = LogOwner::ReadOnlyMediaParameters(databasePath);
        if (readOnly.isEmpty())
            if (const QString setAside = LogOwner::SetAsideForeignLog(databasePath, false); !setAside.isEmpty())
                err << setAside << '\n';
        TReadHandle handle({QFile::encodeName(databasePath), 10000, readOnly});
        handle.mapFile();
        // One read transaction: the list and its totals see the same records.
        execute(handle.get(), "BEGIN");
        const TFinder finder(handle);
        // A file the program has not yet brought to the index's version is read whole.
        const bool indexed = schemaVersionOf(handle.get(), databasePath) >= 4;
        const QList<TFindHit> hits = indexed ? finder.first(criteria, std::numeric_limits<int>::max())
                                             : finder.everyByPass(criteria);
        execute(handle.get(), "COMMIT");
        TFindTotals totals;
        for (const TFindHit& hit : hits) {
            const std::size_t slot = std::size_t(hit.ledger) - 1;
            ++totals.counts[slot];
            if (hit.amount) totals.sums[slot].add(*hit.amount);
            out << LedgerTableName(hit.ledger) << '\t' << hit.id << '\t' << hit.date << '\t' << field(hit.person) << '\t'
                << field(hit.item) << '\t' << amountText(hit.amount) << '\t' << field(hit.note) << '\n';
        }
        out << "total\t" << totals.count();
        for (TLedgerKind ledger : {TLedgerKind::Income, TLedgerKind::Payout, TLedgerKind::Bank})
            out << '\t' << LedgerTableName(ledger) << '\t' << totals.count(ledger) << '\t'
                << FloatToStr(totals.sum(ledger));
        out << '\n';
        out.flush();
        return 0;
    } catch (const EDatabaseError& error) {
        err << "kestrava: " << error.message() << '\n';
        return 1;
    }
}
