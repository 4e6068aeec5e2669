#include "import/importcommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <termios.h>
#include <unistd.h>

#include "data/bills/billimport.h"
#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/files/instancelock.h"
#include "data/engine/numbers.h"

namespace ImportCommand {

namespace {

struct Options {
    QString file;
    QString person;
    bool personGiven = false;
    bool dryRun = false;
    // The most rows listed; none: every row.
    std::optional<qint64> limit;
    // No rows listed, only the line of totals.
    bool totalOnly = false;
};

bool parse(const QStringList& arguments, Options& options) {
    bool hasFile = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--import") && i + 1 < arguments.size() && !hasFile) {
            options.file = arguments.at(++i);
            hasFile = true;
        } else if (argument == QLatin1String("--person") && i + 1 < arguments.size() && !options.personGiven) {
            options.person = arguments.at(++i);
            options.personGiven = true;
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
    return hasFile;
}

// Who the bill belongs to: the member named, or the family's only member.
bool choosePerson(const Options& options, const QStringList& family, QString& person, QString& problem) {
    if (options.personGiven) {
        if (family.contains(options.person)) {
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

int importInto(TConnection& connection, const Options& options, const BillReadResult& read, QTextStream& out, QTextStream& err) {
    BillImporter importer(&connection);
    QString person;
    QString problem;
    if (!options.dryRun && !choosePerson(options, importer.familyMembers(), person, problem)) {
        err << problem << '\n';
        return UsageError;
    }
    const ImportPlan plan = importer.plan(QFileInfo(options.file).absoluteFilePath(), read, importer.chooser());
    printRows(out, plan, options);
    out.flush();
    if (options.dryRun) return Success;
    importer.store(plan, person);
    err << QCoreApplication::translate("ImportCommand", "已导入 %1 条记录：支出 %2，收入 %3。")
               .arg(plan.willImportCount())
               .arg(FloatToStr(plan.total(ImportLedger::Payout)), FloatToStr(plan.total(ImportLedger::Income)))
        << '\n';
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
                   "ImportCommand", "用法：kestrava --import 文件 [--person 家庭成员] [--dry-run] [--limit N] [--total-only]")
            << '\n';
        return UsageError;
    }
    const BillReadResult read = readBillFile(options.file, BillReadOptions(), askPassword);
    if (!read.ok()) {
        err << QCoreApplication::translate("ImportCommand", "无法导入“%1”：%2")
                   .arg(options.file, read.message)
            << '\n';
        return UnreadableFile;
    }
    for (const QString& warning : read.warnings)
        err << QCoreApplication::translate("ImportCommand", "注意：") << warning << '\n';
    // A storing run holds the ledger as a running program does, so neither starts while the
    // other writes; a dry run only reads.
    TInstanceLock ledgerLock(databasePath);
    if (!options.dryRun && ledgerLock.acquire() == TInstanceLock::Outcome::HeldElsewhere) {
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
        return importInto(connection, options, read, out, err);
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
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << '\n';
    }
    return password.trimmed();
}

}  // namespace ImportCommand
