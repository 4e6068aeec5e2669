#include "import/importcommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <termios.h>
#include <unistd.h>

#include "common/budgetnotice.h"
#include "data/bills/billimport.h"
#include "data/bills/missingnames.h"
#include "data/bills/otherledgers.h"
#include "data/budget/budgets.h"
#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/files/instancelock.h"
#include "data/engine/numbers.h"

namespace ImportCommand {

namespace {

struct Options {
    QString file;
    QString person;      // null where not given
    QString payoutRest;  // 其余支出归入, null where not given
    QString incomeRest;  // 其余收入归入, null where not given
    QString dateOrder;   // mdy or dmy for a QIF file whose dates read either way, null where not given
    bool withSuspects = false;
    bool personFromPayee = false;
    bool createMissing = false;  // the items, persons and bank accounts the rows need
    bool dryRun = false;
    // The most rows listed; none: every row.
    std::optional<qint64> limit;
    // No rows listed, only the line of totals.
    bool totalOnly = false;
};

bool parse(const QStringList& arguments, Options& options) {
    // The options that take a value, each given once.
    const QList<std::pair<QLatin1String, QString*>> valued = {{QLatin1String("--import"), &options.file},
                                                              {QLatin1String("--person"), &options.person},
                                                              {QLatin1String("--payout-rest"), &options.payoutRest},
                                                              {QLatin1String("--income-rest"), &options.incomeRest},
                                                              {QLatin1String("--date-order"), &options.dateOrder}};
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const auto option = std::find_if(valued.cbegin(), valued.cend(), [&](const auto& pair) { return argument == pair.first; });
        if (option != valued.cend()) {
            if (i + 1 >= arguments.size() || !option->second->isNull()) return false;
            *option->second = arguments.at(++i);
        } else if (argument == QLatin1String("--with-suspects")) {
            options.withSuspects = true;
        } else if (argument == QLatin1String("--person-from-payee")) {
            options.personFromPayee = true;
        } else if (argument == QLatin1String("--create-missing")) {
            options.createMissing = true;
        } else if (argument == QLatin1String("--dry-run")) {
            options.dryRun = true;
        } else if (argument == QLatin1String("--limit") && i + 1 < arguments.size() && !options.limit) {
            bool ok = false;
            options.limit = arguments.at(++i).toLongLong(&ok);
            if (!ok || *options.limit < 0) return false;
        } else if (argument == QLatin1String("--total-only")) {
            options.totalOnly = true;
        } else {
            return false;
        }
    }
    return !options.file.isNull() &&
           (options.dateOrder.isNull() || options.dateOrder == QLatin1String("mdy") || options.dateOrder == QLatin1String("dmy"));
}

// The item named for the rest of a ledger's rows, where the list holds it.
bool chooseRest(ItemChooser& chooser, ImportLedger ledger, const QString& item, QString& problem) {
    if (item.isNull()) return true;
    if (chooser.hasItem(ledger, item)) {
        chooser.setFallback(ledger, item);
        return true;
    }
    problem = QCoreApplication::translate("ImportCommand", "%1项目中没有“%2”。%1项目：%3")
                  .arg(importLedgerText(ledger), item,
                       chooser.items(ledger).join(QCoreApplication::translate("ImportCommand", "、")));
    return false;
}

// Who the bill belongs to: the member named (one the import may create, where it creates the
// names its rows need), or the family's only member.
bool choosePerson(const Options& options, const QStringList& family, bool mayCreate, QString& person, QString& problem) {
    if (!options.person.isNull()) {
        if (family.contains(options.person) || mayCreate) {
            person = options.person;
            return true;
        }
        problem = QCoreApplication::translate("ImportCommand", "家庭成员中没有“%1”。家庭成员：%2")
                      .arg(options.person,
                           family.join(QCoreApplication::translate("ImportCommand", "、")));
        return false;
    }
    if (family.size() == 1) {
        person = family.first();
        return true;
    }
    problem = family.isEmpty()
                  ? QCoreApplication::translate(
                        "ImportCommand", "账本中还没有家庭成员，请先在“选项”中输入家庭成员。")
                  : QCoreApplication::translate("ImportCommand",
                                                "请用 --person 指出这份账单属于哪位家庭成员：%1")
                        .arg(family.join(QCoreApplication::translate("ImportCommand", "、")));
    return false;
}

// Prints the codes of decision and ledger, not the display texts that the preview grid uses. The
// order of the fields is what a reader of the output relies on.
void printRow(QTextStream& out, const PlannedRow& row) {
    out << row.bill.line << '\t' << importDecisionCode(row.decision) << '\t' << importLedgerCode(row.ledger) << '\t'
        << row.bill.date.toString(Qt::ISODate) << '\t' << FloatToStr(row.amount) << '\t' << row.bill.orderNo << '\n';
}

// A line `total` with the rows read, the count of each decision and the sums to be stored.
void printTotals(QTextStream& out, const ImportPlan& plan) {
    out << "total\t" << plan.rows.size();
    for (ImportDecision decision :
         {ImportDecision::Import, ImportDecision::Duplicate, ImportDecision::Suspect, ImportDecision::Skip})
        out << '\t' << importDecisionCode(decision) << '\t'
            << std::count_if(plan.rows.begin(), plan.rows.end(),
                             [&](const PlannedRow& row) { return row.decision == decision; });
    for (ImportLedger ledger : {ImportLedger::Payout, ImportLedger::Income})
        out << '\t' << importLedgerCode(ledger) << '\t' << FloatToStr(plan.total(ledger));
    if (plan.count(ImportLedger::Bank) > 0)
        out << '\t' << importDepositItem() << '\t' << FloatToStr(plan.total(ImportLedger::Bank, importDepositItem())) << '\t'
            << importWithdrawalItem() << '\t' << FloatToStr(plan.total(ImportLedger::Bank, importWithdrawalItem()));
    out << '\n';
}

// The rows as they are written out (the stream passes them on in blocks, holding no copy), up
// to the limit; a list cut short or left out ends with the totals of the whole bill.
void printRows(QTextStream& out, const ImportPlan& plan, const Options& options) {
    const qsizetype shown = options.totalOnly ? 0
                            : options.limit   ? qsizetype(std::min<qint64>(*options.limit, plan.rows.size()))
                                              : plan.rows.size();
    for (qsizetype i = 0; i < shown; ++i) printRow(out, plan.rows.at(i));
    if (options.totalOnly || options.limit) printTotals(out, plan);
}

int importInto(TConnection& connection, const Options& options, const BillReadResult& read, QList<PlannedRow>&& rows,
               QTextStream& out, QTextStream& err) {
    BillImporter importer(&connection);
    const QStringList family = importer.familyMembers();
    QString problem;
    ItemChooser chooser = importer.chooser(read.format);
    if (!chooseRest(chooser, ImportLedger::Payout, options.payoutRest, problem) ||
        !chooseRest(chooser, ImportLedger::Income, options.incomeRest, problem)) {
        err << problem << '\n';
        return UsageError;
    }
    // As in the window: a ledger that knows nobody yet takes the payees as its people.
    ImportPlan plan = importer.plan(QFileInfo(options.file).absoluteFilePath(), read.format, std::move(rows), chooser,
                                    options.personFromPayee || family.isEmpty());
    // Who the rows without a person of their own belong to.
    QString person;
    const bool mayCreatePerson = options.createMissing && bringsOwnCategories(read.format);
    if (!options.dryRun && (plan.needsPerson() || !options.person.isNull()) &&
        !choosePerson(options, family, mayCreatePerson, person, problem)) {
        err << problem << '\n';
        return UsageError;
    }
    // The member named goes with the other names the rows need, created with them.
    if (mayCreatePerson && !person.isEmpty() && !family.contains(person))
        for (PlannedRow& row : plan.rows)
            if (row.renyuan.isEmpty()) row.renyuan = person;
    // Nothing is created unasked: without --create-missing the import stops before it stores.
    const MissingNames missing = findMissingNames(&connection, plan);
    if (!missing.isEmpty() && (options.dryRun || options.createMissing)) {
        err << QCoreApplication::translate("ImportCommand", "将新建：%1。").arg(missingNamesText(missing)) << '\n';
    } else if (!missing.isEmpty()) {
        err << QCoreApplication::translate("ImportCommand",
                                           "这些名称还不在列表中：%1。什么也没有导入；加上 --create-missing 可以新建它们并导入。")
                   .arg(missingNamesText(missing))
            << '\n';
        return UsageError;
    }
    // A suspect is left out only where the user can see it was, and how to bring it in. The
    // first lines are named; the listing marks every one.
    constexpr qsizetype kNamedSuspects = 20;
    qsizetype suspectCount = 0;
    QStringList suspects;  // the lines named
    for (PlannedRow& row : plan.rows)
        if (row.decision == ImportDecision::Suspect) {
            if (options.withSuspects) row.decision = ImportDecision::Import;
            if (++suspectCount <= kNamedSuspects) suspects << QString::number(row.bill.line);
        }
    printRows(out, plan, options);
    out.flush();
    QString named = suspects.join(QCoreApplication::translate("ImportCommand", "、"));
    if (suspectCount > kNamedSuspects) named += QCoreApplication::translate("ImportCommand", "……");
    if (suspectCount > 0 && !options.withSuspects)
        err << QCoreApplication::translate("ImportCommand",
                                           "%1 行与手工记录相似（疑似重复），%2：第 %3 行。确认它们不是手工记过的，"
                                           "可以加上 --with-suspects 一并导入。")
                   .arg(suspectCount)
                   .arg(options.dryRun ? QCoreApplication::translate("ImportCommand", "不会导入")
                                       : QCoreApplication::translate("ImportCommand", "没有导入"),
                        named)
            << '\n';
    if (options.dryRun) return Success;
    importer.store(plan, person, options.createMissing);
    const QString payouts = FloatToStr(plan.total(ImportLedger::Payout));
    const QString incomes = FloatToStr(plan.total(ImportLedger::Income));
    err << (plan.count(ImportLedger::Bank) == 0
                ? QCoreApplication::translate("ImportCommand", "已导入 %1 条记录：支出 %2，收入 %3。")
                      .arg(plan.willImportCount())
                      .arg(payouts, incomes)
                : QCoreApplication::translate("ImportCommand", "已导入 %1 条记录：支出 %2，收入 %3，银行存入 %4，取出 %5。")
                      .arg(plan.willImportCount())
                      .arg(payouts, incomes, FloatToStr(plan.total(ImportLedger::Bank, importDepositItem())),
                           FloatToStr(plan.total(ImportLedger::Bank, importWithdrawalItem()))))
        << '\n';
    // As in the window: the budgets the stored payouts went over, told once per item.
    for (const QString& overrun :
         Budgets::TBudgetBook(&connection).overruns(BudgetNotice::ofImport(plan), QDate::currentDate()))
        err << overrun << '\n';
    return Success;
}

}  // namespace

bool isRequested(const QStringList& arguments) { return arguments.contains(QStringLiteral("--import")); }

// The single-instance lock is not yet part of the data layer: no program is known to hold
// the ledger, and every write still waits for SQLite's own lock.
int run(const QStringList& arguments, const QString& databasePath, QTextStream& out, QTextStream& err,
        const PasswordPrompt& askPassword) {
    Options options;
    if (!parse(arguments, options)) {
        err << QCoreApplication::translate(
                   "ImportCommand",
                   "用法：kestrava --import 文件 [--person 家庭成员] [--payout-rest 支出项目] "
                   "[--income-rest 收入项目] [--date-order mdy|dmy] [--person-from-payee] [--create-missing] "
                   "[--with-suspects] [--dry-run] [--limit N] [--total-only]")
            << '\n';
        return UsageError;
    }
    BillReadOptions readOptions;
    if (!options.dateOrder.isNull())
        readOptions.dateOrder = options.dateOrder == QLatin1String("mdy") ? QifDateOrder::MonthFirst : QifDateOrder::DayFirst;
    // The rows go straight into the rows of the plan, held once, until the ledger is open to decide them.
    QList<PlannedRow> rows;
    readOptions.rowSink = plannedRowSink(rows);
    const BillReadResult read = readImportFile(options.file, readOptions, askPassword);
    if (read.status == BillReadResult::Status::NeedsDateOrder) {
        err << QCoreApplication::translate("ImportCommand", "无法导入“%1”：%2").arg(options.file, read.message) << '\n'
            << QCoreApplication::translate("ImportCommand", "请用 --date-order mdy（月/日/年）或 --date-order dmy（日/月/年）指定。")
            << '\n';
        return UsageError;
    }
    if (!read.ok()) {
        err << QCoreApplication::translate("ImportCommand", "无法导入“%1”：%2")
                   .arg(options.file, read.message)
            << '\n';
        return UnreadableFile;
    }
    for (const QString& warning : read.warnings)
        err << QCoreApplication::translate("ImportCommand", "注意：") << warning << '\n';
    // A storing run holds the ledger as a running program does, so neither starts while the
    // other writes. A dry run only reads, but opening may upgrade a file of an older version:
    // it takes the lock where it is free, and where the program holds it, the program has
    // upgraded the file already.
    TInstanceLock ledgerLock(databasePath);
    if (ledgerLock.acquire() == TInstanceLock::Outcome::HeldElsewhere && !options.dryRun) {
        err << QCoreApplication::translate("ImportCommand",
                                           "Kestrava 正在使用这个账本，请在程序中用“工具 → "
                                           "导入账单…”导入，或关闭程序后再试。")
            << '\n';
        return LedgerHeld;
    }
    try {
        TConnection connection;
        connection.setDatabasePath(databasePath);
        connection.Open();
        return importInto(connection, options, read, std::move(rows), out, err);
    } catch (const EDatabaseError& error) {
        err << QCoreApplication::translate("ImportCommand", "账本“%1”出错，什么也没有导入：%2")
                   .arg(databasePath, error.message())
            << '\n';
        return DatabaseFailed;
    }
}

QString askOnTerminal(const QString& message) {
    QTextStream err(stderr);
    err << message << '\n' << QCoreApplication::translate("ImportCommand", "解压密码：");
    err.flush();
    termios saved{};
    // Both calls must succeed, because saved is what restores the terminal later. When stdin is a
    // pipe or a file, the line is read without changing any settings.
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios silent = saved;
        // Only echo is switched off; the terminal still edits the input as a line and hands it
        // over on Enter.
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (terminal) {
        // Restored right after the read, or the user's shell would stay without echo. The Enter
        // key was not echoed either, so the line break is written by hand.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << '\n';
    }
    // Blanks around the password are dropped, and end of input gives an empty string.
    return password.trimmed();
}

}  // namespace ImportCommand
