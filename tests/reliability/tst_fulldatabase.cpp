// A save that meets a full database (the file may grow no further): the user is told, the
// editor keeps what was typed and stays in its state, nothing is half-written, and once there
// is room again the same 保存 stores the record.
#include <QtTest>

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

#include "data/ledger/frmdata.h"
#include "editors/editorcore.h"
#include "support/crashharness.h"
#include "support/ledgersession.h"
#include "support/testdatabase.h"
#include "support/typing.h"

// Drives one ledger editor per row through a failed save and its retry. fillToTheLimit caps and
// fills the file on the editor's own connection, since SQLite keeps the page cap per connection;
// the counts and the digest are taken after that and before the new record is typed. The first
// press must fail with everything left in place, then the cap is lifted on the same connection and
// the same button pressed again. The declaration here lets the editor kind travel as a test
// column.
Q_DECLARE_METATYPE(LedgerSession::Editor)

namespace {

// Shared by the filler rows and the saved record, so that both carry a note of the same length.
const QString kNote = QStringLiteral("十二月的工资和奖金");

// Caps the file at the pages it has, then fills them with records the size of the one the
// test saves, so that such a record finds no room.
void fillToTheLimit(QSqlDatabase db, const QString& table, const QString& item) {
    QSqlQuery query(db);
    QVERIFY(query.exec("PRAGMA page_count") && query.next());
    // The argument is read from the first result before exec replaces it, so the cap equals the
    // present page count and the file cannot grow by a page.
    QVERIFY(query.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(query.value(0).toInt())));
    // bank has the extra column kahao, hence six placeholders against five; the values below are
    // appended in the same order.
    const QString insert = table == QLatin1String("bank")
        ? QStringLiteral("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine, beizhu) VALUES (?, ?, ?, ?, ?, ?)")
        : QStringLiteral("INSERT INTO %1 (riqi, renyuan, xiangmu, jine, beizhu) VALUES (?, ?, ?, ?, ?)").arg(table);
    // Inserts go on into the space left in existing pages until SQLite reports it full; the bound
    // merely stops a loop that never gets there.
    for (int n = 0; n < 100000; ++n) {
        query.prepare(insert);
        QVariantList values{"2026-12-14", "张三"};
        if (table == QLatin1String("bank")) values << "工行-6222";
        values << item << 100.0 << kNote;
        for (const QVariant& value : values) query.addBindValue(value);
        if (!query.exec()) {
            QVERIFY2(query.lastError().text().contains("full"), qPrintable(query.lastError().text()));
            return;
        }
    }
    QFAIL("the capped file never filled up");
}

}  // namespace

class TestFullDatabase : public QObject {
    Q_OBJECT

private slots:
    void saveMeetsAFullDatabase_data() {
        QTest::addColumn<LedgerSession::Editor>("editor");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("item");
        QTest::newRow("income") << LedgerSession::Editor::Income << "income" << "工资";
        QTest::newRow("payout") << LedgerSession::Editor::Payout << "payout" << "工资";
        QTest::newRow("bank") << LedgerSession::Editor::Bank << "bank" << "存入";
    }
    void saveMeetsAFullDatabase() {
        QFETCH(LedgerSession::Editor, editor);
        QFETCH(QString, table);
        QFETCH(QString, item);
        TestDatabase db;
        db.addFamily("张三");
        db.addIncomeItem("工资");
        db.addPayoutItem("工资");
        db.addBankAccount("工行", "6222");
        LedgerSession session(db, editor);
        QSqlDatabase connection = session.dm->Connect_Data->database();
        fillToTheLimit(connection, table, item);
        // A failed check in the helper returns from the helper alone, so the test has to ask
        // before going on.
        if (QTest::currentTestFailed()) return;
        // The filler rows were written by SQL behind the dataset's back; without reading again,
        // RecordCount would miss them.
        session.table()->Refresh();
        const int records = session.table()->RecordCount();
        const QByteArray before = CrashHarness::contentDigest(db.path());

        session.startNewRecord();
        replaceText(session.control("Edit_Jine"), "8000.5");
        replaceText(session.control("Memo_Beizhu"), kNote);
        QPushButton* save = session.button("Btn_New");
        save->click();

        QCOMPARE(session.dialogs.count(), 1);
        QCOMPARE(session.dialogs.last().icon, Dialogs::Icon::Error);
        QVERIFY2(session.dialogs.last().text.contains("full"), qPrintable(session.dialogs.last().text));
        auto* ledger = qobject_cast<TLedgerEditor*>(session.view());
        QCOMPARE(ledger->nowDataStatus(), TNowDataStatus{ndsAppend});
        QCOMPARE(save->text(), QStringLiteral("保存"));
        // The pending insert must survive the failure, because the second press posts this same
        // record.
        QCOMPARE(session.table()->State(), TDataSetState::dsInsert);
        QCOMPARE(session.shownText("Edit_Jine"), QStringLiteral("8000.5"));
        QCOMPARE(session.shownText("Memo_Beizhu"), kNote);
        // Not typed by the test: the date the new record began with has to survive too.
        QCOMPARE(session.shownText("CmbBx_Riqi"), QStringLiteral("2026-12-14"));
        QCOMPARE(CrashHarness::contentDigest(db.path()), before);

        QSqlQuery lift(connection);
        QVERIFY(lift.exec("PRAGMA max_page_count = 1073741823"));
        save->click();
        // The count runs over the whole session, so still 1 means the second press raised no
        // dialog.
        QCOMPARE(session.dialogs.count(), 1);
        QCOMPARE(ledger->nowDataStatus(), TNowDataStatus{ndsNormal});
        QCOMPARE(session.table()->RecordCount(), records + 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), records + 1);
        // The highest Id is the record just saved; the filler rows hold 100, so 8000.5 cannot come
        // from them.
        QCOMPARE(db.scalar(QStringLiteral("select jine from %1 order by Id desc limit 1").arg(table)).toDouble(),
                 8000.5);
        QCOMPARE(db.scalar(QStringLiteral("select beizhu from %1 order by Id desc limit 1").arg(table)).toString(),
                 kNote);
    }
};

QTEST_MAIN(TestFullDatabase)
#include "tst_fulldatabase.moc"
