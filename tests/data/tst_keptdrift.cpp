// The kept tables (find totals, search index, note counts) against other programs' writes: a
// replace of a record is refused, random writes from another handle leave the find view's totals
// and the note suggestions as a pass over the ledgers gives them, and whatever a writer without
// the triggers leaves drifted is found by the comparison at start and built anew.
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <random>

#include "data/engine/connection.h"
#include "data/ledger/frmdata.h"
#include "data/ledger/keptcheck.h"
#include "data/ledger/schema.h"
#include "data/find/search.h"
#include "data/suggestions/suggestions.h"
#include "support/testdatabase.h"

Q_DECLARE_METATYPE(TKeptDrift)

namespace {

const QStringList kPersons = {"张三", "李四", "王五"};
const QStringList kItems = {"餐饮", "交通", "工资"};
const QStringList kNotes = {"", "午饭", "晚饭", "地铁", "午饭 外卖"};
const QStringList kCards = {"6222-1", "6222-2"};
const QStringList kLedgers = {"income", "payout", "bank"};

// Another program on the same file: a connection of its own, each statement committed alone.
class OtherWriter {
public:
    explicit OtherWriter(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
        db.setDatabaseName(path);
        db.open();
    }
    ~OtherWriter() {
        QSqlDatabase::database("other").close();
        QSqlDatabase::removeDatabase("other");
    }
    QSqlDatabase db() const { return QSqlDatabase::database("other"); }
    // The engine's error, or empty when the statement ran.
    QString run(const QString& sql, const QVariantList& values = {}) const {
        QSqlQuery query(db());
        if (!query.prepare(sql)) return query.lastError().databaseText();
        for (const QVariant& value : values) query.addBindValue(value);
        return query.exec() ? QString() : query.lastError().databaseText();
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const {
        QSqlQuery query(db());
        query.prepare(sql);
        for (const QVariant& value : values) query.addBindValue(value);
        return query.exec() && query.next() ? query.value(0) : QVariant();
    }
    void rebuild(const TKeptDrift& drift) const {
        run("BEGIN");
        RebuildKeptTables(db(), drift);
        run("COMMIT");
    }
};

QString totalsText(const TFindTotals& totals) {
    QStringList parts;
    for (TLedgerKind ledger : {TLedgerKind::Income, TLedgerKind::Payout, TLedgerKind::Bank})
        parts << QStringLiteral("%1:%2").arg(totals.count(ledger)).arg(totals.sum(ledger), 0, 'g', 17);
    return parts.join(' ');
}

// Searches whose totals come from the kept groups, the records at a range's edges and the notes.
QList<TFindCriteria> criteriaToCheck() {
    const auto day = [](const char* text) { return QDate::fromString(QString::fromLatin1(text), "yyyy-MM-dd"); };
    QList<TFindCriteria> list;
    for (const char* text : {"张三", "餐", "午饭", "6222", "李四 交通", "外卖"}) {
        TFindCriteria criteria;
        criteria.text = QString::fromUtf8(text);
        list << criteria;
        criteria.from = day("2024-01-10"), criteria.to = day("2024-02-29");
        list << criteria;
    }
    TFindCriteria person;
    person.person = QStringLiteral("王五");
    list << person;
    TFindCriteria month;
    month.from = day("2024-02-01"), month.to = day("2024-02-29");
    list << month;
    return list;
}

// The find view's totals and the note suggestions as a pass over the ledgers gives them.
void expectKeptAsPass(const QString& path, TConnection* connection) {
    {
        TReadHandle handle({QFile::encodeName(path), 1000});
        const TFinder finder(handle);
        for (const TFindCriteria& criteria : criteriaToCheck())
            QCOMPARE(totalsText(finder.totals(criteria)), totalsText(finder.totalsByPass(criteria)));
    }
    for (const QString& ledger : kLedgers) {
        const TLedgerKind kind = *LedgerFromName(ledger);
        for (const QString& item : kItems) {
            QStringList offered = Suggestions::notes(connection, kind, item, "", 100);
            offered.sort();
            QStringList held;
            QSqlQuery query(QStringLiteral("SELECT DISTINCT beizhu FROM %1 WHERE xiangmu = ? AND beizhu <> '' ORDER BY beizhu")
                                .arg(ledger),
                            connection->database());
            query.addBindValue(item);
            query.exec();
            while (query.next()) held << query.value(0).toString();
            QCOMPARE(offered, held);
        }
        for (const QString& note : kNotes.mid(1)) {
            QSqlQuery query(QStringLiteral("SELECT DISTINCT ifnull(xiangmu, '') FROM %1 WHERE beizhu = ?").arg(ledger),
                            connection->database());
            query.addBindValue(note);
            query.exec();
            QStringList items;
            while (query.next()) items << query.value(0).toString();
            const QString only = items.size() == 1 ? items.first() : QString();
            QCOMPARE(Suggestions::onlyItemOf(connection, kind, note), only);
        }
    }
}

TKeptDrift driftOf(const QString& path) {
    TReadHandle handle({QFile::encodeName(path), 1000});
    return CompareKeptTables(handle);
}

// One random write of another program: an insert, an update, a delete, or a replace.
class RandomWrites {
public:
    RandomWrites(const OtherWriter& writer, quint64 seed) : writer_(writer), random_(seed) {}

    // The replace it tried, or empty for a write that is no replace.
    QString step() {
        const QString ledger = pick(kLedgers);
        const bool bank = ledger == "bank";
        const qint64 highest = writer_.scalar(QStringLiteral("SELECT ifnull(max(Id), 0) FROM %1").arg(ledger)).toLongLong();
        const qint64 existing = highest > 0 ? qint64(random_() % quint64(highest)) + 1 : 1;
        const QString columns = bank ? "riqi, renyuan, kahao, xiangmu, jine, beizhu" : "riqi, renyuan, xiangmu, jine, beizhu";
        const QString marks = bank ? "?, ?, ?, ?, ?, ?" : "?, ?, ?, ?, ?";
        QVariantList values{date(), pick(kPersons)};
        if (bank) values << pick(kCards);
        values << pick(kItems) << amount() << pick(kNotes);
        switch (random_() % 8) {
        case 0:
        case 1:
        case 2:
            writer_.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(ledger, columns, marks), values);
            return {};
        case 3:
        case 4:
            writer_.run(QStringLiteral("UPDATE %1 SET riqi = ?, renyuan = ?, %2xiangmu = ?, jine = ?, beizhu = ? WHERE Id = ?")
                            .arg(ledger, bank ? "kahao = ?, " : ""),
                        values + QVariantList{existing});
            return {};
        case 5:
            writer_.run(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(ledger), {existing});
            return {};
        case 6: {
            const QString sql = QStringLiteral("%1 INTO %2 (Id, %3) VALUES (?, %4)")
                                    .arg(random_() % 2 ? "INSERT OR REPLACE" : "REPLACE", ledger, columns, marks);
            writer_.run(sql, QVariantList{existing} + values);
            return sql;
        }
        default: {
            const QString sql = QStringLiteral("UPDATE OR REPLACE %1 SET Id = ? WHERE Id = ?").arg(ledger);
            writer_.run(sql, {existing, highest > 1 ? qint64(random_() % quint64(highest)) + 1 : 2});
            return sql;
        }
        }
    }

private:
    QString pick(const QStringList& list) { return list.at(int(random_() % quint64(list.size()))); }
    QVariant date() {
        if (random_() % 10 == 0) return QVariant();
        return QDate(2024, int(random_() % 3) + 1, int(random_() % 28) + 1).toString("yyyy-MM-dd");
    }
    // Cents, amounts near the scaled form's limit and near the largest stored, and others.
    QVariant amount() {
        switch (random_() % 8) {
        case 0: return 450359962737.0001;
        case 1: return 991234567890123.4;
        case 2: return 123.456789;
        case 3: return QVariant();
        case 4: return -2.5;
        default: return double(random_() % 100000) / 100;
        }
    }

    const OtherWriter& writer_;
    std::mt19937_64 random_;
};

// The trigger's own statement, to put it back after a writer that ran without it.
QString triggerStatement(const OtherWriter& writer, const QString& name) {
    return writer.scalar("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {name}).toString();
}

}  // namespace

class TestKeptDrift : public QObject {
    Q_OBJECT
private slots:
    void replacesAreRefused_data();
    void replacesAreRefused();
    void randomWritesOfAnotherProgram_data();
    void randomWritesOfAnotherProgram();
    void driftIsFoundAndBuiltAnew_data();
    void driftIsFoundAndBuiltAnew();
    void checkAtStartTellsOnce();
    void upgradeGuardsAndCountsAnew();
};

// Each form of replace on a used Id, in each ledger, is refused and changes nothing; the writes
// that replace nothing still run.
void TestKeptDrift::replacesAreRefused_data() {
    QTest::addColumn<QString>("ledger");
    QTest::addColumn<QString>("statement");  // %1 the ledger
    QTest::addColumn<bool>("refused");
    for (const QString& ledger : kLedgers) {
        const auto row = [&](const char* name, const char* statement, bool refused) {
            QTest::newRow(qPrintable(ledger + ": " + name)) << ledger << QString::fromLatin1(statement) << refused;
        };
        row("INSERT OR REPLACE", "INSERT OR REPLACE INTO %1 (Id, riqi, xiangmu, jine, beizhu) VALUES (1, '2024-05-01', '交通', 9, '地铁')", true);
        row("REPLACE INTO", "REPLACE INTO %1 (Id, xiangmu, jine) VALUES (2, '交通', 9)", true);
        row("by rowid", "INSERT OR REPLACE INTO %1 (rowid, xiangmu, jine) VALUES (1, '交通', 9)", true);
        row("UPDATE OR REPLACE of an Id", "UPDATE OR REPLACE %1 SET Id = 1 WHERE Id = 2", true);
        row("an upsert", "INSERT INTO %1 (Id, jine) VALUES (1, 9) ON CONFLICT (Id) DO UPDATE SET jine = excluded.jine", true);
        row("a replace of an unused Id", "INSERT OR REPLACE INTO %1 (Id, xiangmu, jine, beizhu) VALUES (10, '交通', 9, '地铁')", false);
        row("a replace naming no Id", "INSERT OR REPLACE INTO %1 (xiangmu, jine, beizhu) VALUES ('交通', 9, '地铁')", false);
        row("an Id moved to an unused one", "UPDATE %1 SET Id = 20 WHERE Id = 2", false);
        row("an update of the fields", "UPDATE %1 SET xiangmu = '交通', beizhu = '地铁' WHERE Id = 1", false);
    }
}

void TestKeptDrift::replacesAreRefused() {
    QFETCH(QString, ledger);
    QFETCH(QString, statement);
    QFETCH(bool, refused);
    TestDatabase db;
    const bool bank = ledger == "bank";
    db.exec(QStringLiteral("INSERT INTO %1 (riqi, renyuan, %2xiangmu, jine, beizhu) VALUES "
                           "('2024-01-05', '张三', %3'餐饮', 35.5, '午饭'), ('2024-01-06', '李四', %3'餐饮', 12, '晚饭')")
                .arg(ledger, bank ? "kahao, " : "", bank ? "'6222-1', " : ""));
    const OtherWriter writer(db.path());
    const QString contents = QStringLiteral("SELECT group_concat(Id || riqi || renyuan || xiangmu || jine || beizhu) FROM %1").arg(ledger);
    const QString before = writer.scalar(contents).toString();
    const QString error = writer.run(statement.arg(ledger));
    if (refused) {
        QVERIFY2(error.contains("already holds a record with this Id: change it with UPDATE"), qPrintable(error));
        QCOMPARE(writer.scalar(contents).toString(), before);
    } else {
        QCOMPARE(error, QString());
    }
    QCOMPARE(driftOf(db.path()), TKeptDrift());
}

// Random writes of another program, a check after each: with the guards, the kept tables stay as
// the ledgers; without them (a file whose writer dropped them), every replace that puts them wrong
// is found by the comparison, and once built anew they are as the ledgers again.
void TestKeptDrift::randomWritesOfAnotherProgram_data() {
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<bool>("guarded");
    for (const quint64 seed : {11, 23, 57, 101}) {
        QTest::newRow(qPrintable(QStringLiteral("guarded, seed %1").arg(seed))) << seed << true;
        QTest::newRow(qPrintable(QStringLiteral("without the guards, seed %1").arg(seed))) << seed << false;
    }
}

void TestKeptDrift::randomWritesOfAnotherProgram() {
    QFETCH(quint64, seed);
    QFETCH(bool, guarded);
    TestDatabase db;
    TdataFm* dm = db.openDataModule();
    const OtherWriter writer(db.path());
    if (!guarded)
        for (const QString& statement : RemovalStatements(ReplaceGuardStatements())) QCOMPARE(writer.run(statement), QString());
    RandomWrites writes(writer, seed);
    int replaces = 0, driftsFound = 0;
    for (int step = 0; step < 60; ++step) {
        const QString replace = writes.step();
        if (!replace.isEmpty()) ++replaces;
        const TKeptDrift drift = driftOf(db.path());
        if (guarded) {
            QCOMPARE(drift, TKeptDrift());
        } else if (drift.any()) {
            ++driftsFound;
            writer.rebuild(drift);
            QCOMPARE(driftOf(db.path()), TKeptDrift());
        }
        expectKeptAsPass(db.path(), dm->Connect_Data);
        if (QTest::currentTestFailed()) {
            qWarning("after step %d", step);
            return;
        }
    }
    QVERIFY(replaces > 3);
    if (!guarded) QVERIFY(driftsFound > 0);
}

// What each kind of writer that passes the triggers by leaves drifted, found as such and mended.
void TestKeptDrift::driftIsFoundAndBuiltAnew_data() {
    QTest::addColumn<QString>("dropped");     // a trigger the writer ran without, or empty
    QTest::addColumn<QStringList>("writes");  // the writer's statements
    QTest::addColumn<TKeptDrift>("expected");
    const auto drift = [](bool totals, bool index, bool notes) {
        TKeptDrift d;
        d.findTotals = totals, d.searchIndex = index, d.suggestions = notes;
        return d;
    };
    const QString insert = "INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES ('2024-02-02', '王五', '交通', 3, '地铁')";
    QTest::newRow("nothing passed by") << "" << QStringList{insert} << drift(false, false, false);
    QTest::newRow("an insert without the totals' trigger") << "payout_totals_insert" << QStringList{insert} << drift(true, false, false);
    QTest::newRow("an insert without the index's trigger") << "payout_search_insert" << QStringList{insert} << drift(false, true, false);
    QTest::newRow("an insert without the notes' trigger") << "payout_note_use_insert" << QStringList{insert} << drift(false, false, true);
    QTest::newRow("a replace without the guard, same date")
        << "payout_replace_guard" << QStringList{"INSERT OR REPLACE INTO payout (Id, riqi, renyuan, xiangmu, jine, beizhu) "
                                                 "VALUES (1, '2024-01-05', '李四', '交通', 35.5, '地铁')"}
        << drift(true, true, true);
    QTest::newRow("a group's count by hand") << "" << QStringList{"UPDATE find_totals SET records = records + 1 WHERE ledger = 2"}
                                             << drift(true, false, false);
    QTest::newRow("a group's sum off by 10^-4") << "" << QStringList{"UPDATE find_totals SET units = units + 1 WHERE ledger = 2"}
                                                << drift(true, false, false);
    QTest::newRow("a sum left a real") << "" << QStringList{"UPDATE find_totals SET units = units + 0.5 WHERE ledger = 2"}
                                       << drift(true, false, false);
    QTest::newRow("a group gone") << "" << QStringList{"DELETE FROM find_totals WHERE ledger = 1"} << drift(true, false, false);
    QTest::newRow("a group's sum given up") << "" << QStringList{"UPDATE find_totals SET units = NULL"} << drift(false, false, false);
    QTest::newRow("a note's uses by hand") << "" << QStringList{"UPDATE note_use SET uses = uses + 1"} << drift(false, false, true);
    QTest::newRow("the notes emptied") << "" << QStringList{"DELETE FROM note_use"} << drift(false, false, true);
    QTest::newRow("the index emptied") << "" << QStringList{"INSERT INTO search_index (search_index) VALUES ('delete-all')"}
                                       << drift(false, true, false);
    QTest::newRow("a name's list emptied") << "" << QStringList{"DELETE FROM search_names"} << drift(false, true, false);
}

void TestKeptDrift::driftIsFoundAndBuiltAnew() {
    QFETCH(QString, dropped);
    QFETCH(QStringList, writes);
    QFETCH(TKeptDrift, expected);
    TestDatabase db;
    db.addIncome("2024-01-05", "张三", "工资", 8000.5, "一月");
    db.addPayout("2024-01-05", "张三", "餐饮", 35.5, "午饭");
    db.addPayout("2024-02-07", "李四", "餐饮", 0.07, "晚饭");
    db.addBank("2024-01-08", "张三", "6222-1", "存入", 100);
    TdataFm* dm = db.openDataModule();
    {
        const OtherWriter writer(db.path());
        const QString trigger = dropped.isEmpty() ? QString() : triggerStatement(writer, dropped);
        if (!dropped.isEmpty()) QCOMPARE(writer.run("DROP TRIGGER " + dropped), QString());
        for (const QString& statement : writes) QCOMPARE(writer.run(statement), QString());
        if (!dropped.isEmpty()) QCOMPARE(writer.run(trigger), QString());
        const TKeptDrift drift = driftOf(db.path());
        QCOMPARE(drift, expected);
        // Through the program's connection too, as through a handle of its own.
        QCOMPARE(CompareKeptTables(dm->Connect_Data), expected);
        writer.rebuild(drift);
    }
    QCOMPARE(driftOf(db.path()), TKeptDrift());
    expectKeptAsPass(db.path(), dm->Connect_Data);
}

// The check the program starts with the file open: a drifted file is built anew and the user told
// once, in Chinese; a sound one is left as it is, nothing told.
void TestKeptDrift::checkAtStartTellsOnce() {
    TestDatabase db;
    db.addPayout("2024-01-05", "张三", "餐饮", 35.5, "午饭");
    TdataFm* dm = db.openDataModule();
    TKeptCheck check(dm->Connect_Data);
    QSignalSpy rebuilt(&check, &TKeptCheck::rebuilt);
    QSignalSpy finished(&check, &TKeptCheck::finished);
    check.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(rebuilt.count(), 0);

    db.exec("UPDATE find_totals SET records = 5");
    db.exec("DELETE FROM note_use");
    check.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(rebuilt.count(), 1);
    QCOMPARE(rebuilt.at(0).at(0).toString(), "查找的合计、备注的提示与账本不符，已按账本重建。");
    QCOMPARE(driftOf(db.path()), TKeptDrift());
    expectKeptAsPass(db.path(), dm->Connect_Data);
}

// A file of the version before the guards: opened, it refuses replaces, and totals whose units
// an overflow left a wrong integer are counted anew.
void TestKeptDrift::upgradeGuardsAndCountsAnew() {
    TestDatabase db;
    db.addPayout("2024-01-05", "张三", "餐饮", 35.5, "午饭");
    for (const QString& statement : RemovalStatements(ReplaceGuardStatements())) db.exec(statement);
    db.exec("UPDATE find_totals SET units = units + 1");
    db.exec("PRAGMA user_version = 8");  // the last version without the guards
    db.openDataModule();
    QCOMPARE(db.scalar("PRAGMA user_version").toInt(), KestravaSchemaVersion);
    QCOMPARE(driftOf(db.path()), TKeptDrift());
    const OtherWriter writer(db.path());
    QVERIFY(writer.run("INSERT OR REPLACE INTO payout (Id, jine) VALUES (1, 2)").contains("already holds a record"));
}

QTEST_GUILESS_MAIN(TestKeptDrift)
#include "tst_keptdrift.moc"
