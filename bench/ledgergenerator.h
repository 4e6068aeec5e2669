#pragma once

// Builds benchmark ledgers: a fresh database with members, items, accounts and records
// spread over several years, written in one transaction.
#include <QCommandLineOption>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <random>
#include <vector>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include "data/ledger/schema.h"

struct LedgerShape {
    int incomes = 100000;
    int payouts = 100000;
    int bankMovements = 20000;
    int members = 5;
    int payoutItems = 30;
    int incomeItems = 8;
    int accounts = 10;
};

inline QString memberName(int i) { return QStringLiteral("成员%1").arg(i); }
inline QString payoutItemName(int i) { return QStringLiteral("支出项%1").arg(i); }
inline QString accountText(int i) { return QStringLiteral("银行%1-62220%2").arg(i).arg(i); }

// Writes the ledger into a new database at path (which must not exist yet).
inline void generateLedger(const QString& path, const LedgerShape& shape) {
    // Each trigger-driven insert into the search index frees a large block at the top of
    // the heap, and the C library hands it back to the system every time: generating a
    // million records took over an hour, mostly in the kernel. A high trim threshold while
    // generating keeps that memory; the default comes back afterwards for what is measured.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    const auto restoreTrim = qScopeGuard([] { mallopt(M_TRIM_THRESHOLD, 128 << 10); });
    QFile::remove(path);
    CreateDatabaseFile(path);
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery q(db);
        std::mt19937 random(42);
        const auto run = [&](const QString& sql, const QVariantList& values) {
            q.prepare(sql);
            for (const QVariant& v : values) q.addBindValue(v);
            if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        };
        for (int i = 0; i < shape.members; ++i) run("INSERT INTO family_Option (xm) VALUES (?)", {memberName(i)});
        for (int i = 0; i < shape.payoutItems; ++i)
            run("INSERT INTO Payout_Option (xiangmu, display) VALUES (?, 1)", {payoutItemName(i)});
        for (int i = 0; i < shape.incomeItems; ++i)
            run("INSERT INTO Income_Option (xiangmu, display) VALUES (?, 1)", {QStringLiteral("收入项%1").arg(i)});
        for (int i = 0; i < shape.accounts; ++i)
            run("INSERT INTO Bank_Option (yhmc, zh) VALUES (?, ?)",
                {QStringLiteral("银行%1").arg(i), QStringLiteral("62220%1").arg(i)});
        const QDate start(2020, 1, 1);
        const auto date = [&] { return start.addDays(random() % (365 * 7)).toString("yyyy-MM-dd"); };
        const auto amount = [&] { return double(random() % 100000) / 100.0; };
        const auto ledger = [&](const char* table, int count, int names, auto nameOf, bool byMember) {
            q.prepare(QStringLiteral("INSERT INTO %1 (riqi, renyuan, xiangmu, jine, beizhu) VALUES (?,?,?,?,?)")
                          .arg(QLatin1String(table)));
            for (int i = 0; i < count; ++i) {
                const int k = random() % (names + 1);  // now and then a name missing from the lists
                const QString listed = k == names ? QStringLiteral("未列出") : nameOf(k);
                q.addBindValue(date());
                q.addBindValue(byMember ? listed : memberName(random() % shape.members));
                q.addBindValue(byMember ? QStringLiteral("工资") : listed);
                q.addBindValue(amount());
                q.addBindValue(i % 10 == 0 ? QStringLiteral("备注") : QString());
                if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
            }
        };
        ledger("income", shape.incomes, shape.members, memberName, true);
        ledger("payout", shape.payouts, shape.payoutItems, payoutItemName, false);
        q.prepare("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES (?,?,?,?,?)");
        static const QStringList kinds = {QStringLiteral("存入"), QStringLiteral("取出"), QStringLiteral("贷款扣除")};
        for (int i = 0; i < shape.bankMovements; ++i) {
            q.addBindValue(date());
            q.addBindValue(memberName(random() % shape.members));
            q.addBindValue(accountText(random() % shape.accounts));
            q.addBindValue(kinds.at(random() % 3));
            q.addBindValue(amount());
            if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A generated ledger where the program keeps one, Data/Kestrava.db in a folder of its own
// (so that backups land in Data/Backups beside it), removed when the object goes. On a busy
// machine generating a million records (with their search index) takes many minutes:
// KESTRAVA_BENCH_LEDGER names a ledger generated before, which is copied instead, whatever
// its shape.
struct GeneratedLedger {
    QTemporaryDir dir;
    QString database;

    explicit GeneratedLedger(const LedgerShape& shape) : database(dir.filePath(QStringLiteral("Data/Kestrava.db"))) {
        QDir().mkpath(dir.filePath(QStringLiteral("Data")));
        const QString generatedBefore = qEnvironmentVariable("KESTRAVA_BENCH_LEDGER");
        if (generatedBefore.isEmpty())
            generateLedger(database, shape);
        else if (!QFile::copy(generatedBefore, database))
            qFatal("cannot copy %s", qPrintable(generatedBefore));
    }
    GeneratedLedger(const GeneratedLedger&) = delete;
    GeneratedLedger& operator=(const GeneratedLedger&) = delete;
};

// One ledger for the whole run, since generating a large one takes longer than what is
// measured on it: built at the first call, and the same one given at every later call.
inline GeneratedLedger& generatedOnce(const LedgerShape& shape) {
    static GeneratedLedger ledger(shape);
    return ledger;
}

// The start-up benchmarks' ledger of a size, in a folder that keeps it between runs: N incomes
// and N payouts with N = 1.003 × size, size / 5 bank movements. Built at the first call.
// The schema version a kept ledger was built with; 0 where it cannot be read.
inline int ledgerFileVersion(const QString& path) {
    const QString name = QUuid::createUuid().toString();
    int version = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("PRAGMA user_version"), db);
            if (query.next()) version = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return version;
}

// A ledger of the size, built once and kept in the folder; one kept from an earlier schema is
// built anew, so that a start is timed on a ledger of today's version rather than its upgrade.
inline QString startupLedgerFile(const QString& folder, int size) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("ledger-%1.db").arg(size));
    if (QFileInfo::exists(path) && ledgerFileVersion(path) != KestravaSchemaVersion) {
        std::fprintf(stderr, "the kept ledger of %d records is of an earlier schema: built anew\n", size);
        QFile::remove(path);
    }
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "building the ledger of %d records ...\n", size);
        LedgerShape shape;
        shape.incomes = shape.payouts = int(qint64(size) * 1003 / 1000);
        shape.bankMovements = size / 5;
        const QString work = path + QStringLiteral(".building");
        generateLedger(work, shape);
        QFile::rename(work, path);
    }
    return path;
}

// The options both start-up benchmarks take: the ledger sizes, the starts per size and the
// folder the ledgers are kept in.
struct StartupBenchOptions {
    explicit StartupBenchOptions(int defaultRuns)
        : sizes(QStringLiteral("sizes"), QStringLiteral("Ledger sizes."), QStringLiteral("list"),
                QStringLiteral("10000,100000,1000000")),
          runs(QStringLiteral("runs"), QStringLiteral("Starts per size."), QStringLiteral("n"),
               QString::number(defaultRuns)),
          ledgers(QStringLiteral("ledgers"), QStringLiteral("Folder of the ledgers."), QStringLiteral("dir"),
                  QDir::temp().filePath(QStringLiteral("kestrava-bench"))) {}
    QCommandLineOption sizes;
    QCommandLineOption runs;
    QCommandLineOption ledgers;
};

inline double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Peak resident memory of this process so far, in MB.
inline double peakMemoryMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Resident memory of this process right now, in MB.
inline double currentMemoryMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
}
