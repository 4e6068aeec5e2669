// A table too large to read whole is read a page at a time; the cursor over it must behave
// exactly as over the same table read whole. Two copies of one ledger file get the same
// operations, one table read whole and one in pages of a few records (far more pages than
// are kept in memory), and everything the cursor shows is compared after every step.
#include <QFile>
#include <QtTest>
#include <random>

#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/engine/pagedrecords.h"
#include "data/engine/table.h"
#include "support/testdatabase.h"

namespace {

struct Cursor {
    Cursor(const QString& path, int pageRows) {
        table.setTableName(QStringLiteral("income"));
        table.setPageRows(pageRows);
        connection.setDatabasePath(path);
        connection.Open();
        table.Open();
    }
    TConnection connection;
    TTable table{&connection};
};

// The Ids the cursor holds, blanks left out, in cursor order.
QList<qint64> ids(TTable& table) {
    QList<qint64> list;
    for (int row = 0; row < table.bufferCount(); ++row)
        if (const QVariant id = table.bufferValue(row, 0); !id.isNull()) list << id.toLongLong();
    return list;
}

// The Ids that fill() leaves of records, less those from first to last.
QList<qint64> survivors(int records, qint64 first, qint64 last) {
    QList<qint64> list;
    for (qint64 id = 1; id <= records; ++id)
        if (id % 11 != 0 && (id < first || id > last)) list << id;
    return list;
}

QString shown(TDataSet* set) {
    QStringList parts{QString::number(set->RecordCount()), QString::number(set->RecNo()),
                      QString::number(int(set->State())), QString::number(set->Bof()),
                      QString::number(set->Eof())};
    for (int f = 0; f < set->FieldCount(); ++f) parts << set->Fields(f)->AsString();
    for (int row = 0; row < set->bufferCount(); ++row)
        for (int f = 0; f < set->FieldCount(); ++f) parts << set->bufferValue(row, f).toString();
    return parts.join(QLatin1Char('|'));
}

}  // namespace

class TestPagedTable : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;
    QString copy;

    // records, then every eleventh deleted, so that the rowids have gaps.
    void fill(int records) {
        db = std::make_unique<TestDatabase>();
        db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                "INSERT INTO income (riqi, renyuan, xiangmu, jine, beizhu) "
                                "SELECT printf('2026-01-%02d', i % 28 + 1), '成员' || (i % 5), '工资', i * 1.25, "
                                "CASE WHEN i % 3 = 0 THEN '备注' || i END FROM n"),
                 {records});
        db->exec(QStringLiteral("DELETE FROM income WHERE Id % 11 = 0"));
        copy = db->folder() + QStringLiteral("/copy.db");
        QFile::remove(copy);
        QVERIFY(QFile::copy(db->path(), copy));
    }

private slots:
    void cleanup() { db.reset(); }

    void behavesAsTheTableReadWhole_data() {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("pageRows");
        QTest::newRow("pages of 7") << 1 << 7;
        QTest::newRow("pages of 1") << 2 << 1;
        QTest::newRow("pages of 3") << 3 << 3;
        QTest::newRow("pages of 20") << 4 << 20;
    }
    void behavesAsTheTableReadWhole() {
        QFETCH(int, seed);
        QFETCH(int, pageRows);
        fill(330);
        Cursor whole(db->path(), 100000);
        Cursor paged(copy, pageRows);
        std::mt19937 random(seed);
        const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        int changes = 0;
        const auto fillIn = [&](TTable& t, int n) {
            t.FieldByName(QStringLiteral("jine"))->setAsFloat(n * 0.5);
            t.FieldByName(QStringLiteral("beizhu"))->setAsString(QStringLiteral("改%1").arg(n));
        };
        for (int step = 0; step < 300; ++step) {
            const int operation = pick(0, 11);
            const int a = pick(-40, 40);
            const int b = pick(1, 400);
            ++changes;
            QStringList errors;
            for (TTable* t : {&whole.table, &paged.table}) {
                errors << QString();
                try {
                    switch (operation) {
                        case 0: t->First(); break;
                        case 1: t->Last(); break;
                        case 2: t->MoveBy(a); break;
                        case 3: t->setRecNo(b); break;
                        case 4: t->Append(); fillIn(*t, changes); t->Post(); break;
                        case 5: t->Insert(); fillIn(*t, changes); t->Post(); break;
                        case 6: t->Edit(); fillIn(*t, changes); t->Post(); break;
                        case 7: t->Edit(); fillIn(*t, changes); t->Cancel(); break;
                        case 8: t->Delete(); break;
                        case 9: t->Refresh(); break;
                        case 10: t->Append(); fillIn(*t, changes); t->Cancel(); break;
                        case 11: t->Insert(); fillIn(*t, changes); break;  // left pending
                    }
                } catch (const Exception& error) {
                    errors.last() = error.message();
                }
            }
            QCOMPARE(errors.last(), errors.first());
            const QString expected = shown(&whole.table);
            const QString actual = shown(&paged.table);
            if (expected != actual)
                QFAIL(qPrintable(QStringLiteral("step %1 (operation %2) differs").arg(step).arg(operation)));
        }
        QVERIFY(whole.table.RecordCount() > 0);
    }

    // Another copy of the program deletes records the cursor has not read yet: none of the
    // others is lost or shown twice, and positions stay where they were.
    void recordsDeletedElsewhereLeaveNoGapAndNoTwin() {
        fill(120);
        Cursor paged(db->path(), 10);
        const int records = paged.table.RecordCount();
        db->exec(QStringLiteral("DELETE FROM income WHERE Id BETWEEN 50 AND 60"));
        QList<qint64> ids;
        for (int row = 0; row < paged.table.bufferCount(); ++row) {
            const QVariant id = paged.table.bufferValue(row, 0);
            if (!id.isNull()) ids << id.toLongLong();
        }
        QCOMPARE(paged.table.bufferCount(), records);
        QList<qint64> expected;
        for (qint64 id = 1; id <= 120; ++id)
            if (id % 11 != 0 && (id < 50 || id > 60)) expected << id;
        QCOMPARE(ids, expected);
    }

    // The same, looking first where no page has been read yet, in several orders: each
    // record the database still has shows exactly once, in rowid order.
    void everySurvivingRecordOnceWhereverTheCursorLooksFirst_data() {
        QTest::addColumn<QList<int>>("looks");
        QTest::newRow("rows 40 and 90") << QList<int>{40, 90};
        QTest::newRow("rows 90 and 40") << QList<int>{90, 40};
        QTest::newRow("rows 100, 5 and 60") << QList<int>{100, 5, 60};
        QTest::newRow("the last row first") << QList<int>{-1, 45};
    }
    void everySurvivingRecordOnceWhereverTheCursorLooksFirst() {
        QFETCH(QList<int>, looks);
        fill(120);
        Cursor paged(db->path(), 10);
        const int records = paged.table.RecordCount();
        db->exec(QStringLiteral("DELETE FROM income WHERE Id BETWEEN 50 AND 60"));
        for (int row : looks) paged.table.bufferValue(row < 0 ? records - 1 : row, 0);
        QCOMPARE(ids(paged.table), survivors(120, 50, 60));
        QCOMPARE(paged.table.bufferCount(), records);
    }

    // Another program deletes a record just before the current one, and the cursor looks at
    // far more pages than it keeps: 修改 and 删除 still act on the record shown.
    void recordActedOnIsTheOneShown_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("删除") << "delete";
        QTest::newRow("修改") << "edit";
    }
    void recordActedOnIsTheOneShown() {
        QFETCH(QString, action);
        fill(400);
        Cursor paged(db->path(), 3);
        TTable& table = paged.table;
        table.setRecNo(15);
        const qint64 shown = qint64(table.FieldByName("Id")->AsFloat());
        const QVariant neighbour = table.bufferValue(11, 0);
        db->exec(QStringLiteral("DELETE FROM income WHERE Id = ?"), {neighbour});
        for (int row = 60; row < 60 + 3 * (TPagedRecords::kCleanPagesKept + 8); row += 3) table.bufferValue(row, 0);
        QCOMPARE(qint64(table.FieldByName("Id")->AsFloat()), shown);
        const int before = db->scalar("SELECT count(*) FROM income").toInt();
        if (action == "delete") {
            table.Delete();
            QCOMPARE(db->scalar("SELECT count(*) FROM income WHERE Id = ?", {shown}).toInt(), 0);
            QCOMPARE(db->scalar("SELECT count(*) FROM income").toInt(), before - 1);
        } else {
            table.Edit();
            table.FieldByName("beizhu")->setAsString(QStringLiteral("改过"));
            table.Post();
            QCOMPARE(db->scalar("SELECT Id FROM income WHERE beizhu = '改过'").toLongLong(), shown);
        }
    }

    // A page dropped and read again after another program deleted some of its records:
    // every record left keeps its place, the deleted ones leave blanks.
    void pageReadAgainKeepsEveryRecordInPlace() {
        fill(400);
        Cursor paged(db->path(), 5);
        TTable& table = paged.table;
        QList<QVariant> before;
        for (int row = 20; row < 25; ++row) before << table.bufferValue(row, 0);
        db->exec(QStringLiteral("DELETE FROM income WHERE Id IN (?, ?)"), {before[1], before[3]});
        for (int row = 40; row < 40 + 5 * (TPagedRecords::kCleanPagesKept + 4); row += 5) table.bufferValue(row, 0);
        QVERIFY(paged.table.bufferCount() > 40 + 5 * (TPagedRecords::kCleanPagesKept + 4));
        QList<QVariant> after;
        for (int row = 20; row < 25; ++row) after << table.bufferValue(row, 0);
        QCOMPARE(after, (QList<QVariant>{before[0], QVariant(), before[2], QVariant(), before[4]}));
    }
};

QTEST_MAIN(TestPagedTable)
#include "tst_pagedtable.moc"
