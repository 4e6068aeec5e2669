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
                                       "用法: kestrava --find 文字… [--ledger income|payout|bank] "
                                       "[--from yyyy-MM-dd] [--to yyyy-MM-dd] [--card 银行-账号] [--limit N] [--total-only]");
}

// Thrown while parsing and caught in RunFindCommand, so it ends in exit status 2, apart from the 1
// of an EDatabaseError.
struct BadArgument {
    QString message;
};

// What the command line asks for.
struct FindRequest {
    TFindCriteria criteria;
    // The most records listed; none: every match.
    std::optional<qint64> limit;
    // Only the line of totals.
    bool totalOnly = false;
};

bool isOption(const QString& argument) { return argument.startsWith(QLatin1String("--")); }

QDate dateArgument(const QString& option, const QString& text) {
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw BadArgument{
            QCoreApplication::translate("FindCommand", "%1 的日期“%2”无效，应为 yyyy-MM-dd。")
                .arg(option, text)};
    return date;
}

qint64 limitArgument(const QString& text) {
    bool ok = false;
    const qint64 limit = text.toLongLong(&ok);
    if (!ok || limit < 0)
        throw BadArgument{QCoreApplication::translate("FindCommand", "--limit 的值“%1”无效，应为不小于 0 的整数。")
                              .arg(text)};
    return limit;
}

BadArgument repeated(const QString& option) {
    return {QCoreApplication::translate("FindCommand", "选项 %1 只能给一次。").arg(option)};
}

// Every word after --find up to the next option is part of the text, as typed in the find
// view: a record matches when it holds each of them.
QString searchTextAt(const QStringList& arguments, qsizetype& i) {
    QStringList words;
    while (i + 1 < arguments.size() && !isOption(arguments.at(i + 1))) words << arguments.at(++i);
    const QString text = words.join(QLatin1Char(' '));
    if (text.trimmed().isEmpty())
        throw BadArgument{QCoreApplication::translate("FindCommand", "--find 后缺少要查找的文字。")};
    return text;
}

bool takesValue(const QString& option) {
    return option == QLatin1String("--ledger") || option == QLatin1String("--from") || option == QLatin1String("--to") ||
           option == QLatin1String("--card") || option == QLatin1String("--limit");
}

// What an option that takes a value asks for.
void applyValue(FindRequest& request, const QString& option, const QString& value) {
    TFindCriteria& criteria = request.criteria;
    if (option == QLatin1String("--ledger")) {
        if (criteria.ledger) throw repeated(option);
        criteria.ledger = LedgerFromName(value);
        if (!criteria.ledger)
            throw BadArgument{
                QCoreApplication::translate("FindCommand", "账本“%1”无效，应为 income、payout 或 bank。").arg(value)};
    } else if (option == QLatin1String("--from")) {
        if (criteria.from.isValid()) throw repeated(option);
        criteria.from = dateArgument(option, value);
    } else if (option == QLatin1String("--to")) {
        if (criteria.to.isValid()) throw repeated(option);
        criteria.to = dateArgument(option, value);
    } else if (option == QLatin1String("--card")) {
        // The account as the bank movements and the find view's 账户 name it, "<bank>-<account number>".
        if (!criteria.card.isEmpty()) throw repeated(option);
        criteria.card = value.trimmed();
        if (criteria.card.isEmpty())
            throw BadArgument{QCoreApplication::translate("FindCommand", "%1 后缺少值。").arg(option)};
    } else {
        if (request.limit) throw repeated(option);
        request.limit = limitArgument(value);
    }
}

FindRequest requestFrom(const QStringList& arguments) {
    FindRequest request;
    std::optional<QString> text;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == QLatin1String("--find")) {
            if (text) throw repeated(option);
            text = searchTextAt(arguments, i);
        } else if (option == QLatin1String("--total-only")) {
            if (request.totalOnly) throw repeated(option);
            request.totalOnly = true;
        } else if (takesValue(option)) {
            if (i + 1 >= arguments.size() || isOption(arguments.at(i + 1)))
                throw BadArgument{QCoreApplication::translate("FindCommand", "%1 后缺少值。").arg(option)};
            applyValue(request, option, arguments.at(++i));
        } else if (isOption(option)) {
            throw BadArgument{QCoreApplication::translate("FindCommand", "未知的选项 %1。").arg(option)};
        } else {
            throw BadArgument{QCoreApplication::translate(
                                  "FindCommand", "多余的词“%1”：要查找的几个词请都写在 --find 之后，或用引号括起来。")
                                  .arg(option)};
        }
    }
    const TFindCriteria& criteria = request.criteria;
    if (!text) throw BadArgument{QCoreApplication::translate("FindCommand", "缺少要查找的文字。")};
    if (criteria.from.isValid() && criteria.to.isValid() && criteria.from > criteria.to)
        throw BadArgument{QCoreApplication::translate("FindCommand", "--from 的日期晚于 --to 的日期。")};
    request.criteria.text = *text;
    return request;
}

// One line per record: a tab or line break inside a text would split it.
QString field(QString text) {
    // Each character is replaced by one space, so a CR LF pair leaves two. The parameter is a
    // copy; the hit keeps its text.
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    return text;
}

// No amount gives an empty field, which keeps it apart from an amount of 0.
QString amountText(const std::optional<double>& amount) { return amount ? FloatToStr(*amount) : QString(); }

// The file's schema version, after making sure it is a Kestrava database.
int schemaVersionOf(sqlite3* db, const QString& path) {
    sqlite3_stmt* statement = nullptr;
    int applicationId = 0, version = 0;
    for (const char* pragma : {"PRAGMA application_id", "PRAGMA user_version"}) {
        if (sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr) != SQLITE_OK || sqlite3_step(statement) != SQLITE_ROW) {
            // Copied before the statement is finalized, since a later SQLite call may overwrite
            // the message.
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

void printHit(QTextStream& out, const TFindHit& hit) {
    out << LedgerTableName(hit.ledger) << '\t' << hit.id << '\t' << hit.date << '\t' << field(hit.person) << '\t'
        << field(hit.item) << '\t' << amountText(hit.amount) << '\t' << field(hit.note) << '\n';
}

void printTotals(QTextStream& out, const TFindTotals& totals) {
    out << "total\t" << totals.count();
    for (TLedgerKind ledger : {TLedgerKind::Income, TLedgerKind::Payout, TLedgerKind::Bank})
        out << '\t' << LedgerTableName(ledger) << '\t' << totals.count(ledger) << '\t' << FloatToStr(totals.sum(ledger));
    out << '\n';
}

// Prints the matches, newest first, as they are read, up to the request's limit; returns the
// totals of what it printed, or nothing when the limit left matches out.
std::optional<TFindTotals> listMatches(const TFinder& finder, bool indexed, const FindRequest& request, QTextStream& out) {
    TFindTotals listed;
    bool cut = false;
    const auto print = [&](const TFindHit& hit) {
        if (request.limit && listed.count() == *request.limit) {
            cut = true;
            return false;
        }
        const std::size_t slot = std::size_t(hit.ledger) - 1;
        ++listed.counts[slot];
        if (hit.amount) listed.sums[slot].add(*hit.amount);
        printHit(out, hit);
        return true;
    };
    if (indexed) {
        finder.eachNewestFirst(request.criteria, print);
    } else {
        for (const TFindHit& hit : finder.everyByPass(request.criteria))
            if (!print(hit)) break;
    }
    if (cut) return std::nullopt;
    return listed;
}

}  // namespace

// Compares whole arguments: `--find=x` does not count, while --find in any position does.
bool IsFindCommand(const QStringList& arguments) { return arguments.contains(QStringLiteral("--find")); }

int RunFindCommand(const QStringList& arguments, const QString& databasePath, QTextStream& out, QTextStream& err) {
    FindRequest request;
    try {
        request = requestFrom(arguments);
    } catch (const BadArgument& bad) {
        err << "kestrava: " << bad.message << '\n' << usageText() << '\n';
        return 2;
    }
    try {
        if (!QFileInfo(databasePath).isFile())
            throw EDatabaseError(QStringLiteral("Could not find file '%1'").arg(databasePath));
        // Read-only media are read with the engine's support for them; elsewhere a log beside
        // the file that belongs to another file is moved aside, never read into this one. The
        // engine's small page cache, not a map of the file: a listing that passes over most of
        // a large ledger would otherwise hold every page it touched.
        const QByteArray readOnly = LogOwner::ReadOnlyMediaParameters(databasePath);
        if (readOnly.isEmpty())
            if (const QString setAside = LogOwner::SetAsideForeignLog(databasePath, false); !setAside.isEmpty())
                err << setAside << '\n';
        TReadHandle handle({QFile::encodeName(databasePath), 10000, readOnly});
        // One read transaction: the list and its totals see the same records.
        execute(handle.get(), "BEGIN");
        const TFinder finder(handle);
        // A file the program has not yet brought to the index's version is read whole.
        const bool indexed = schemaVersionOf(handle.get(), databasePath) >= 4;
        std::optional<TFindTotals> totals;
        if (!request.totalOnly) totals = listMatches(finder, indexed, request, out);
        // A list cut short (or not printed) still ends with the totals of every match.
        if (!totals) totals = indexed ? finder.totals(request.criteria) : finder.totalsByPass(request.criteria);
        execute(handle.get(), "COMMIT");
        printTotals(out, *totals);
        out.flush();
        return 0;
    } catch (const EDatabaseError& error) {
        err << "kestrava: " << error.message() << '\n';
        return 1;
    }
}
