/*
 * Carries the budget command from its argument list to an exit code. parse turns the arguments
 * into one Request, or into a problem text that run prints with the usage line before the ledger
 * is opened. A request that sets or ends a budget passes the ledger's lock and goes to write; one
 * that prints goes to print without taking the lock. The month's figures go to out and the
 * messages to err, so a script can read the tab-separated lines alone.
 */
#include "budget/budgetcommand.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextStream>
#include <optional>

#include "common/common.h"
#include "data/budget/budgets.h"
#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/engine/numbers.h"
#include "data/files/instancelock.h"

namespace BudgetCommand {

namespace {

// The name under which the month's own budget is set and printed.
const QString kTotal = QStringLiteral("total");

// item stays as the user typed it, so that messages can repeat it, and is empty for Print. amount
// counts only for Set. month is the one to print, or the first one that a Set or End applies to.
struct Request {
    enum class Kind { Print, Set, End } kind = Kind::Print;
    QString item;
    double amount = 0;
    QDate month;
};

// The shape is tested before the text is converted, so 2024-3 or 2024-03-01 gives an invalid date
// at once. Callers must test isValid().
QDate monthArgument(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}$"));
    return shape.match(text).hasMatch() ? Budgets::monthFromText(text) : QDate();
}

// The request the arguments make; a text for the user where they make none.
std::optional<Request> parse(const QStringList& arguments, QString& problem) {
    // The options may come in any order, since the values are only collected here and judged
    // together after the loop. The given flags are kept apart from the texts so that an empty
    // month still counts as given.
    QStringList values;
    QString from, end;
    bool fromGiven = false, endGiven = false, budgetGiven = false;
    // Starts at 1 to pass over the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--budget") && !budgetGiven) {
            budgetGiven = true;
            // Takes at most two values and stops at the next option. A third value falls through
            // to the last branch and is refused there. An amount of -5 starts with a single dash,
            // so it is taken as a value and refused later for being negative.
            while (i + 1 < arguments.size() &&
                   !arguments.at(i + 1).startsWith(QLatin1String("--")) && values.size() < 2)
                values << arguments.at(++i);
        } else if (argument == QLatin1String("--from") && i + 1 < arguments.size() && !fromGiven) {
            from = arguments.at(++i);
            fromGiven = true;
        } else if (argument == QLatin1String("--end") && i + 1 < arguments.size() && !endGiven) {
            end = arguments.at(++i);
            endGiven = true;
        } else {
            // An option that lacks its value also ends here: a closing --from fails the i + 1 test
            // above.
            problem =
                QCoreApplication::translate("BudgetCommand", "参数“%1”无效或重复。").arg(argument);
            return std::nullopt;
        }
    }
    // The number of values and the options beside them decide the kind: one value alone is a month
    // to print, two with --from set a budget, one with --end ends it.
    Request request;
    if (values.size() == 1 && !fromGiven && !endGiven) {
        request.month = monthArgument(values.first());
        if (!request.month.isValid())
            problem = QCoreApplication::translate("BudgetCommand", "月份“%1”无效，应为 yyyy-MM。")
                          .arg(values.first());
    } else if (values.size() == 2 && fromGiven && !endGiven) {
        request.kind = Request::Kind::Set;
        request.item = values.first();
        request.month = monthArgument(from);
        // An amount of 0 is accepted: it sets a budget of nothing, which is not the same as ending
        // the budget. The amount is judged before the month, so with both wrong only the amount is
        // reported.
        if (!TryStrToFloat(values.at(1), request.amount) || !IsStorableAmount(request.amount) ||
            request.amount < 0)
            problem = QCoreApplication::translate("BudgetCommand",
                                                  "预算金额“%1”无效：应为 0 或更大、小于 1E15 的数。")
                          .arg(values.at(1));
        else if (!request.month.isValid())
            problem = QCoreApplication::translate("BudgetCommand", "月份“%1”无效，应为 yyyy-MM。")
                          .arg(from);
    } else if (values.size() == 1 && endGiven && !fromGiven) {
        request.kind = Request::Kind::End;
        request.item = values.first();
        request.month = monthArgument(end);
        if (!request.month.isValid())
            problem =
                QCoreApplication::translate("BudgetCommand", "月份“%1”无效，应为 yyyy-MM。").arg(end);
    } else if (values.size() == 2 && !fromGiven && !endGiven) {
        problem = QCoreApplication::translate("BudgetCommand",
                                              "设定预算还要写 --from yyyy-MM；只查看一个月时，--budget 之后只写月份。");
    } else {
        problem = QCoreApplication::translate("BudgetCommand", "缺少参数。");
    }
    // problem doubles as the sign of failure, so the caller has to pass it in empty.
    if (!problem.isEmpty()) return std::nullopt;
    return request;
}

QString usage() {
    return QCoreApplication::translate(
        "BudgetCommand",
        "用法：kestrava --budget 项目 金额 --from yyyy-MM | kestrava --budget 项目 --end yyyy-MM | "
        "kestrava --budget yyyy-MM（项目 total 是整月的预算）");
}

// A tab inside the name would shift the columns for whoever splits the line, so it becomes a space
// and the line keeps its five fields.
void printLine(QTextStream& out, const QString& name, const Budgets::Line& line) {
    out << QString(name).replace(QLatin1Char('\t'), QLatin1Char(' ')) << '\t'
        << FloatToStr(line.budget) << '\t' << FloatToStr(line.spent) << '\t'
        << FloatToStr(line.remaining) << '\t' << FloatToStr(line.forecast) << '\n';
}

// The items come first and the total last. A month with neither prints nothing and still returns
// Success.
int print(TConnection& connection, QDate month, QTextStream& out) {
    const Budgets::MonthStatus status =
        Budgets::TBudgetBook(&connection).status(month, QDate::currentDate());
    for (const Budgets::Line& line : status.items) printLine(out, line.item, line);
    if (status.total) printLine(out, kTotal, *status.total);
    return Success;
}

// The item to set or end: one of the payout items, or the month's total.
bool knownItem(TConnection& connection, const QString& item, QString& stored, QString& problem) {
    // Tested before the item list, so the word total means the month's budget even if a payout
    // item bears that name. stored receives the name the budget book uses, which is why messages
    // print request.item instead.
    if (item == kTotal) {
        stored = Budgets::MonthTotal;
        return true;
    }
    QStringList items;
    // The whole list is read, not just the one name, because the refusal below shows the user what
    // can be chosen.
    QSqlQuery query = ExecuteStatement(
        &connection, QStringLiteral("SELECT xiangmu FROM Payout_Option ORDER BY Id"));
    while (query.next()) items << query.value(0).toString();
    if (items.contains(item)) {
        stored = item;
        return true;
    }
    problem = QCoreApplication::translate("BudgetCommand", "支出项目中没有“%1”。支出项目：%2。")
                  .arg(item, items.join(QCoreApplication::translate("BudgetCommand", "、")));
    return false;
}

// Reports on err even when it succeeds, leaving out to print. Ending a budget where none holds
// changes nothing and also returns Success, so a script need not check first.
int write(TConnection& connection, const Request& request, QTextStream& err) {
    QString item, problem;
    if (!knownItem(connection, request.item, item, problem)) {
        err << problem << '\n';
        return UsageError;
    }
    const Budgets::TBudgetBook book(&connection);
    if (request.kind == Request::Kind::Set) {
        book.set(item, request.month, request.amount);
        err << QCoreApplication::translate("BudgetCommand", "已设定 %1 从 %2 起的预算：%3。")
                   .arg(request.item, Budgets::monthText(request.month), FloatToStr(request.amount))
            << '\n';
    } else if (!book.budgetsIn(request.month).contains(item)) {
        // Nothing holds in that month that an end could end.
        err << QCoreApplication::translate("BudgetCommand", "%1 在 %2 没有预算，不用结束。")
                   .arg(request.item, Budgets::monthText(request.month))
            << '\n';
    } else {
        book.end(item, request.month);
        err << QCoreApplication::translate("BudgetCommand", "%1 的预算从 %2 起结束。")
                   .arg(request.item, Budgets::monthText(request.month))
            << '\n';
    }
    return Success;
}

}  // namespace

// Finds the option at any position; parse then refuses whatever does not belong to the command.
bool isRequested(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--budget"));
}

int run(const QStringList& arguments, const QString& databasePath, QTextStream& out,
        QTextStream& err) {
    QString problem;
    const std::optional<Request> request = parse(arguments, problem);
    if (!request) {
        err << problem << '\n' << usage() << '\n';
        return UsageError;
    }
    // The lock is declared outside the try block, ahead of the connection, so it stays in scope
    // until after the connection is destroyed.
    const bool writes = request->kind != Request::Kind::Print;
    // A write holds the ledger as a running program does, so neither starts while the other
    // writes; printing only reads.
    TInstanceLock ledgerLock(databasePath);
    // The order of the test matters: for a Print request acquire() is not called, so a month can
    // be printed while the program has the ledger open.
    if (writes && ledgerLock.acquire() == TInstanceLock::Outcome::HeldElsewhere) {
        err << QCoreApplication::translate("BudgetCommand",
                                           "Kestrava 正在使用这个账本，请在程序中用“工具 → 选项 → "
                                           "收支 → 预算”设定，或关闭程序后再试。")
            << '\n';
        return LedgerHeld;
    }
    // Opening, reading and writing share one handler, so an Exception from any of them becomes
    // DatabaseFailed. An unknown item is found only once the ledger is open, and write returns
    // UsageError for it without the usage line.
    try {
        TConnection connection;
        connection.setDatabasePath(databasePath);
        connection.Open();
        return writes ? write(connection, *request, err) : print(connection, request->month, out);
    } catch (const Exception& error) {
        err << QCoreApplication::translate("BudgetCommand", "账本“%1”出错：%2")
                   .arg(databasePath, error.message())
            << '\n';
        return DatabaseFailed;
    }
}

}  // namespace BudgetCommand
