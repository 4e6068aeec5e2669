// The dataset layer: cursor movement, editing states, posting and its failures, queries.
#include <QScopeGuard>
#include <QtTest>
#include <unistd.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/engine/rowscan.h"
#include "support/crashharness.h"
#include "support/testdatabase.h"
#include "support/unprivileged.h"

#include <sqlite3.h>

// Runs the dataset layer against a real SQLite file and checks both what a dataset shows and what
// the file holds. Before each test row, init builds a fresh database with three family members and
// opens a data module on it. The tests then drive that module's tables and queries, and use the
// database helper to read the file or to change it from outside. Where a second writer matters, a
// test opens another data module or a raw connection on the same file. Tests that close the
// connection or swap the file must reopen it before they touch the tables again.
class TestDataSet : public QObject {
    Q_OBJECT

private:
    // Holds the file for one test row. The dm pointer comes out of this object and is not deleted
    // here, so it must not be used once db has been reset.
    std::unique_ptr<TestDatabase> db;

    // Writes one amount past the dataset layer, so that only the rules in the schema can refuse
    // it. The connection is its own, under a fresh UUID name. The result is false when the insert
    // is refused, but also when the file cannot be opened; the rows that expect an amount to be
    // accepted show that the path itself works.
    bool storeAmount(const char* table, double value) {
        const QString name = QUuid::createUuid().toString();
        bool stored = false;
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", name);
            raw.setDatabaseName(db->path());
            if (raw.open()) {
                QSqlQuery query(raw);
                // A placeholder cannot stand for a table name, so the name goes into the text and
                // must be one of the fixed literals the tests pass. The value is bound, so an
                // infinity reaches the engine as a number and not as a word.
                query.prepare(QString("INSERT INTO %1 (jine) VALUES (?)").arg(QLatin1String(table)));
                query.addBindValue(value);
                stored = query.exec();
            }
            raw.close();
        }
        // The inner block has ended, so raw and query are destroyed by now. Qt complains about a
        // connection removed while such objects still refer to it, and the queries on it stop
        // working.
        QSqlDatabase::removeDatabase(name);
        return stored;
    }
    TdataFm* dm = nullptr;

    // Walks the whole set with its own cursor, then goes back to the record number it started
    // from. An empty set reports -1, hence the check for a number above 0. Eof turns true only
    // when Next finds nothing further, so the last record is still read. The moves would disturb a
    // pending edit; call this only while browsing.
    QStringList names(TDataSet* set) {
        QStringList result;
        const int keep = set->RecNo();
        for (set->First(); !set->Eof(); set->Next()) result << set->FieldByName("xm")->AsString();
        if (keep > 0) set->setRecNo(keep);
        return result;
    }

private slots:
    // Qt Test calls this before each data row, not just once for each test function. The members
    // go in before the module opens, so the family table starts on 张三 with 李四 and 王五 behind, while
    // the income table starts empty.
    void init() {
        db = std::make_unique<TestDatabase>();
        for (const char* name : {"张三", "李四", "王五"}) db->addFamily(QString::fromUtf8(name));
        dm = db->openDataModule();
    }
    // Also runs after a test that failed halfway, so no row inherits another's file. The old dm
    // value stays in place until init replaces it.
    void cleanup() { db.reset(); }

    // The moves column is a small script: a letter for each cursor call, or a sign and one digit
    // for MoveBy. Record numbers count from 1, and an empty table gives -1.
    void navigation_data() {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("recNo");
        QTest::addColumn<bool>("eof");
        QTest::addColumn<bool>("bof");
        QTest::newRow("opened") << "" << false << 1 << false << true;
        QTest::newRow("next") << "N" << false << 2 << false << false;
        // The first two calls go from record 1 to 3; the third finds nothing, stays on 3 and only
        // then sets eof.
        QTest::newRow("next past the end") << "NNN" << false << 3 << true << false;
        QTest::newRow("last") << "L" << false << 3 << true << false;
        QTest::newRow("prior at first") << "P" << false << 1 << false << true;
        QTest::newRow("last then prior") << "LP" << false << 2 << false << false;
        QTest::newRow("move by 5 stops at last") << "+5" << false << 3 << true << false;
        // Last stands on 3, and 3 - 5 would be -2, so the move stops at record 1 and sets bof.
        QTest::newRow("move by -5 stops at first") << "L-5" << false << 1 << false << true;
        // 1 + 2 lands on record 3 without trying to pass it, so eof stays false. Last, by
        // contrast, sets eof on the same record.
        QTest::newRow("move by 2 exactly onto last") << "+2" << false << 3 << false << false;
        QTest::newRow("empty table") << "" << true << -1 << true << true;
        QTest::newRow("empty table, next") << "N" << true << -1 << true << true;
        QTest::newRow("empty table, last") << "L" << true << -1 << true << true;
    }
    void navigation() {
        QFETCH(QString, moves);
        QFETCH(bool, empty);
        QFETCH(int, recNo);
        QFETCH(bool, eof);
        QFETCH(bool, bof);
        // No income has been added at this point, so the income table serves as the empty one.
        TTable* table = empty ? dm->Tbl_Income : dm->Tbl_family_option;
        for (int i = 0; i < moves.size(); ++i) {
            const QChar c = moves.at(i);
            if (c == 'N') table->Next();
            if (c == 'P') table->Prior();
            if (c == 'L') table->Last();
            if (c == 'F') table->First();
            if (c == '+' || c == '-') {
                // Takes exactly one digit after the sign, and the increment below steps over it.
                // In \"L-5\" index 0 calls Last, index 1 gives MoveBy(-5), and the digit at index
                // 2 is never read as a move.
                table->MoveBy((c == '+' ? 1 : -1) * moves.mid(i + 1, 1).toInt());
                ++i;
            }
        }
        QCOMPARE(table->RecNo(), recNo);
        QCOMPARE(table->Eof(), eof);
        QCOMPARE(table->Bof(), bof);
    }

    // Follows one table through insert, append, cancel and delete, comparing the buffer with the
    // file after the steps that write. The order of the steps matters: each expected count and
    // neighbour rests on what the steps before it left.
    void appendInsertCancelAndDelete() {
        TTable* t = dm->Tbl_family_option;
        t->Next();  // on 李四
        t->Insert();
        QCOMPARE(t->State(), TDataSetState::dsInsert);
        // The blank record takes the place of the current one, so the number stays 2 and 李四 moves
        // down to 3. Posting keeps it there, which is why the list shows 赵六 second although the
        // file received it last.
        QCOMPARE(t->RecNo(), 2);
        t->FieldByName("xm")->setAsString("赵六");
        t->Post();
        QCOMPARE(names(t), QStringList({"张三", "赵六", "李四", "王五"}));
        QCOMPARE(db->scalar("SELECT count(*) FROM family_Option").toInt(), 4);

        t->Append();
        t->Cancel();
        QCOMPARE(t->RecordCount(), 4);
        QCOMPARE(t->State(), TDataSetState::dsBrowse);

        t->Append();
        t->Delete();  // during an insert, Delete cancels
        QCOMPARE(t->RecordCount(), 4);
        QCOMPARE(db->scalar("SELECT count(*) FROM family_Option").toInt(), 4);

        // The buffer holds 张三, 赵六, 李四, 王五 here. Once the first is deleted, the record that moves
        // up into its place is 赵六.
        t->First();
        t->Delete();
        QCOMPARE(t->FieldByName("xm")->AsString(), QString("赵六"));  // the neighbour is current
        t->Refresh();
        QCOMPARE(names(t), QStringList({"李四", "王五", "赵六"}));  // re-read in table order
    }

    void editCancelRestoresAndEditOnEmptyInserts() {
        TTable* t = dm->Tbl_family_option;
        t->Edit();
        t->FieldByName("xm")->setAsString("改名");
        // Modified tells a record whose fields were set from one that was merely opened for
        // editing; Cancel must bring back the value as read.
        QVERIFY(t->Modified());
        t->Cancel();
        QCOMPARE(t->FieldByName("xm")->AsString(), QString("张三"));

        // With no record to edit, Edit starts a new one, so the caller ends up in the insert state
        // and Post adds a row.
        TTable* income = dm->Tbl_Income;
        income->Edit();
        QCOMPARE(income->State(), TDataSetState::dsInsert);
        income->FieldByName("jine")->setAsFloat(0);
        income->Post();
        QCOMPARE(db->scalar("SELECT jine FROM income").toDouble(), 0.0);
    }

    // With no current record, Delete raises an error and does not pass silently, so callers have
    // to check for an empty table first.
    void deleteOnEmptyRaises() {
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->Tbl_Income->Delete());
    }

    // Each row breaks one rule of its table by setting a single field: a required name left out,
    // or a text over its length. The long name has 12 characters, and the note has 201, one over
    // its limit.
    void failedPostKeepsTheRecord_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("member without a name") << "family" << "cw" << "父亲";
        QTest::newRow("name longer than its column") << "family" << "xm" << "一二三四五六七八九十十一";
        QTest::newRow("income item without a name") << "incomeItem" << "display" << "True";
        QTest::newRow("note longer than 200") << "income" << "beizhu" << QString(201, 'x');
    }
    // The field takes the bad text without complaint; the refusal comes at Post. Afterwards the
    // dataset must still be inserting with the text in place, so the user can correct it and not
    // type it again.
    void failedPostKeepsTheRecord() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, text);
        TTable* t = table == "family" ? dm->Tbl_family_option
                    : table == "incomeItem" ? dm->Tbl_Income_Option : dm->Tbl_Income;
        const int before = t->RecordCount();
        t->Append();
        t->FieldByName(field)->setAsString(text);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Post());
        QCOMPARE(t->State(), TDataSetState::dsInsert);
        QCOMPARE(t->FieldByName(field)->AsString(), text);
        t->Cancel();
        // Reading the file again makes the count below prove that no part of the refused record
        // was stored, not merely that Cancel dropped it from the buffer.
        t->Refresh();
        QCOMPARE(t->RecordCount(), before);
    }

    // The messages are compared whole, so any change to their wording has to be made here too. The
    // dates cover a day the calendar lacks, a sign before the year and a month of one digit.
    void conversions_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("amount") << "jine" << "abc" << "“abc”不是有效的数字。";
        QTest::newRow("date") << "riqi" << "2012-02-30" << "“2012-02-30”不是有效的日期：日期写作 yyyy-MM-dd，且须是日历上有的一天。";
        QTest::newRow("signed year") << "riqi" << "-2026-12-14" << "“-2026-12-14”不是有效的日期：日期写作 yyyy-MM-dd，且须是日历上有的一天。";
        QTest::newRow("short month") << "riqi" << "2006-1-05" << "“2006-1-05”不是有效的日期：日期写作 yyyy-MM-dd，且须是日历上有的一天。";
    }
    // Unlike a length rule, a text that is no number or date is refused as the field is set,
    // before any Post. The new record stays pending and can take another value.
    void conversions() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        dm->Tbl_Income->Append();
        try {
            dm->Tbl_Income->FieldByName(field)->setAsString(text);
            QFAIL("no conversion error");
        } catch (const EConvertError& e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(dm->Tbl_Income->State(), TDataSetState::dsInsert);
    }

    // A null amount reads as 0 and a null note as an empty text, so neither getter can tell a null
    // from such a value. ValueAsText raises an error on a null; callers have to rule nulls out
    // before using it.
    void nullsReadAsZeroButNotAsValueText() {
        TTable* t = dm->Tbl_Income;
        t->Append();
        t->FieldByName("renyuan")->setAsString("张三");
        t->Post();
        QCOMPARE(t->FieldByName("jine")->AsFloat(), 0.0);
        QCOMPARE(t->FieldByName("beizhu")->AsString(), QString());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->FieldByName("beizhu")->ValueAsText());
        QCOMPARE(t->FieldByName("renyuan")->ValueAsText(), QString("张三"));
    }

    // The family table is not owned by an editor, so Refresh saves the pending change before it
    // reads again. The income table behaves differently: editorOwnedRecordEndsOnlyByPostOrCancel
    // shows its pending record left alone by the same call.
    void refreshPostsAPendingChange() {
        TTable* t = dm->Tbl_family_option;
        t->Last();
        t->Edit();
        t->FieldByName("bz")->setAsString("备注");
        t->Refresh();
        QCOMPARE(t->State(), TDataSetState::dsBrowse);
        QCOMPARE(db->scalar("SELECT bz FROM family_Option WHERE xm = ?", {"王五"}).toString(), QString("备注"));
        QCOMPARE(t->FieldByName("xm")->AsString(), QString("王五"));  // still on the same record
    }

    // The quote in the name would end a literal if it were pasted into the SQL text; bound as a
    // parameter it is plain data. Both records carry that name, so the month pattern alone brings
    // the result down to one.
    void queriesBindTheirValues() {
        db->addIncome("2012-03-05", "O'Brien", "工资", 10);
        db->addIncome("2012-04-05", "O'Brien", "工资", 20);
        dm->Tbl_Income->Refresh();
        TQuery* q = dm->QryIncomeData;
        q->SQL_Clear();
        q->SQL_Add("select * from income where renyuan = :name and riqi like :month order by riqi");
        q->setParameter("name", "O'Brien");
        q->setParameter("month", "%2012-03%");
        q->Open();
        QCOMPARE(q->RecordCount(), 1);
        QCOMPARE(q->FieldByName("jine")->AsFloat(), 10.0);
        q->Open();  // opening an open dataset changes nothing
        QCOMPARE(q->RecordCount(), 1);
        // The rows of a query are for reading only, and asking to edit one raises an error.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->Edit());
        q->SQL_Clear();  // a new text closes the query
        QVERIFY(!q->Active());

        q->setSQL("select * from payout_option");  // table names ignore letter case
        q->Open();
        QCOMPARE(q->RecordCount(), 0);
    }

    // Two copies of the program on one file: an update or delete takes the record only as
    // it was read. Otherwise nothing is written, the copy re-reads its records and keeps
    // the user's input pending; saved again, the input is stored.
    // A table selection knows which records it lists from its opening and reads their values
    // a page at a time when looked at: another writer's deletion of a record on a page not
    // read yet leaves a blank of Id 0 at its place and moves no other record; a change shows.
    // A parameter that stands twice is bound at each place.
    void tableSelectionReadsPagesWhenLookedAt() {
        // Day and amount are both i, so in descending order of amount, index 0 holds 20 and index
        // n holds 20 - n. Index 10 therefore holds the amount 10. The April record is under 100 as
        // well, so only the month condition keeps it out.
        for (int i = 1; i <= 20; ++i) db->addIncome(QStringLiteral("2012-03-%1").arg(i, 2, 10, QLatin1Char('0')), "张三", "工资", i);
        db->addIncome("2012-04-01", "张三", "工资", 99);
        TQuery* q = dm->QryIncomeData;
        // Small pages keep the rows around index 10 out of the first read, so their values are not
        // fetched before the other writer has changed them.
        q->setPageRows(3);
        // The second :month is a check on binding: left unbound it would be null, the comparison
        // would not be true, and the list would come out empty.
        q->setTableSelection("income", "riqi like :month and jine < 100 and :month <> ''", "jine desc");
        q->setParameter("month", "%2012-03%");
        q->Open();
        QCOMPARE(q->RecordCount(), 20);
        QCOMPARE(q->FieldByName("jine")->AsFloat(), 20.0);
        // Noted before the deletion, so the Id can be looked up again afterwards, when it must be
        // found nowhere.
        const qint64 tenth = q->bufferRowid(10);
        QCOMPARE(q->bufferIndexOf(tenth), 10);

        db->exec("DELETE FROM income WHERE jine = 10");
        db->exec("UPDATE income SET beizhu = '改过' WHERE jine = 9");
        QCOMPARE(q->RecordCount(), 20);
        QCOMPARE(q->bufferValue(10, q->FieldByName("jine")->Index()), QVariant());
        QCOMPARE(q->bufferRowid(10), 0);
        QCOMPARE(q->bufferIndexOf(tenth), -1);
        QCOMPARE(q->bufferValue(11, q->FieldByName("beizhu")->Index()).toString(), QStringLiteral("改过"));
        QStringList amounts;
        for (int row = 0; row < q->bufferCount(); ++row) amounts << q->bufferValue(row, q->FieldByName("jine")->Index()).toString();
        // The two spaces between 11 and 9 are the blank at index 10, so there are still 20 entries
        // and each other amount keeps its place.
        QCOMPARE(amounts.join(' '), QStringLiteral("20 19 18 17 16 15 14 13 12 11  9 8 7 6 5 4 3 2 1"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->Edit());

        // Close has to come first, because Open on an open dataset changes nothing. The new list
        // is 20 - 1 = 19 records long.
        q->Close();
        q->Open();  // read again, the list holds what is stored
        QCOMPARE(q->RecordCount(), 19);
    }

    // The state column shows what can still be saved. After a conflicting save, a changed record
    // still exists and stays in edit, while a deleted one can only be added anew, so it turns into
    // an insert. A conflicting delete has no input to keep and returns to browsing. In the replace
    // rows a newcomer takes the place of the deleted record in the list and must not be mistaken
    // for it.
    void updateAndDeleteTakeTheRecordAsRead_data() {
        QTest::addColumn<QString>("other");    // what the other copy did to record 2 meanwhile
        QTest::addColumn<QString>("action");   // what this copy then does to record 2
        QTest::addColumn<QString>("told");     // the word of the message; empty: no conflict
        QTest::addColumn<int>("state");        // the dataset's state afterwards
        QTest::newRow("nothing, save with nulls in the record") << "none" << "save" << "" << int(TDataSetState::dsBrowse);
        QTest::newRow("nothing, delete with nulls in the record") << "none" << "delete" << "" << int(TDataSetState::dsBrowse);
        QTest::newRow("amount changed, save the note") << "change" << "save" << "修改" << int(TDataSetState::dsEdit);
        QTest::newRow("amount changed, delete") << "change" << "delete" << "修改" << int(TDataSetState::dsBrowse);
        QTest::newRow("deleted, save") << "delete" << "save" << "删除" << int(TDataSetState::dsInsert);
        QTest::newRow("deleted, delete") << "delete" << "delete" << "删除" << int(TDataSetState::dsBrowse);
        QTest::newRow("deleted and a new one added, save") << "replace" << "save" << "删除" << int(TDataSetState::dsInsert);
        QTest::newRow("deleted and a new one added, delete") << "replace" << "delete" << "删除" << int(TDataSetState::dsBrowse);
    }
    // This copy reads both records and stands on record 2; a second module then changes the file,
    // and only after that does this copy save or delete. That order makes the values held here out
    // of date. With nothing changed in between, the same calls must succeed without a message.
    void updateAndDeleteTakeTheRecordAsRead() {
        QFETCH(QString, other);
        QFETCH(QString, action);
        QFETCH(QString, told);
        QFETCH(int, state);
        db->addIncome("2026-12-01", "张三", "工资", 100, "一");
        // The note is left out and so is null. In SQL a null is not equal to a null under =, so a
        // plain comparison with the values as read would report a conflict where there is none.
        db->exec("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES ('2026-12-02', '李四', '奖金', 200)");
        TTable* mine = dm->Tbl_Income;
        mine->Refresh();
        mine->Last();
        // A whole second data module on the same file. It reads its records after this copy did,
        // and its writes do not reach the buffer of this one.
        TdataFm copy(db->path(), [](const QString&) {});
        copy.DataModuleCreate();
        TTable* theirs = copy.Tbl_Income;
        theirs->Last();
        if (other == "change") {
            theirs->Edit();
            theirs->FieldByName("jine")->setAsFloat(999);
            theirs->Post();
        } else if (other == "delete" || other == "replace") {
            theirs->Delete();
            if (other == "replace") {
                theirs->Append();
                theirs->FieldByName("renyuan")->setAsString("王五");
                theirs->FieldByName("jine")->setAsFloat(7);
                theirs->Post();
                // A used Id is never given again.
                QCOMPARE(db->scalar("SELECT Id FROM income WHERE renyuan = '王五'").toInt(), 3);
            }
        }
        // Sums up record 2 as one text. Joining a null with || would make the whole text null,
        // hence the ifnull on the note. Once the record is gone there is no row, and the result is
        // an empty string.
        const auto row2 = [&] {
            return db->scalar("SELECT renyuan || '/' || jine || '/' || ifnull(beizhu, '-') FROM income WHERE Id = 2")
                .toString();
        };
        // Taken after the other copy has written, so the later comparison shows that this copy
        // added nothing to that state.
        const QString before = row2();

        QString message;
        // Only the conflict error is caught here; another kind of error would escape and fail the
        // test.
        try {
            if (action == "save") {
                mine->Edit();
                mine->FieldByName("beizhu")->setAsString("我的");
                mine->Post();
            } else {
                mine->Delete();
            }
        } catch (const ERecordChanged& e) {
            message = e.message();
        }
        QCOMPARE(int(mine->State()), state);
        if (told.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(row2(), action == "save" ? QString("李四/200.0/我的") : QString());
            return;
        }
        QVERIFY2(message.contains(told) && message.contains("列表已重新读取"), qPrintable(message));
        QCOMPARE(row2(), before);  // nothing written
        // The list was re-read: the other copy's records are there.
        QCOMPARE(mine->RecordCount(), db->scalar("SELECT count(*) FROM income").toInt());
        if (action == "delete") {
            // Of the two records, a change leaves 2, a deletion leaves 1, and a deletion with one
            // added leaves 2 - 1 + 1 = 2. The refused delete must not lower any of these.
            QCOMPARE(db->scalar("SELECT count(*) FROM income").toInt(), other == "change" ? 2 : other == "replace" ? 2 : 1);
            if (other == "change") QCOMPARE(mine->FieldByName("jine")->AsFloat(), 999.0);
            return;
        }
        // The input is still pending, and saving again stores it.
        QCOMPARE(mine->FieldByName("beizhu")->AsString(), QString("我的"));
        // The first attempt re-read the list, so this one is checked against the current values
        // and goes through. If the record had been deleted, it is stored as a new one.
        mine->Post();
        QCOMPARE(db->scalar("SELECT count(*) FROM income WHERE beizhu = '我的' AND renyuan = '李四'").toInt(), 1);
        // For replace the count is 2 - 1 + 1 + 1 = 3, the last being the record saved again. A
        // plain deletion gives 2 - 1 + 1 = 2, and a change stays at 2.
        QCOMPARE(db->scalar("SELECT count(*) FROM income").toInt(), other == "replace" ? 3 : 2);
        // The other copy's change to a field the user left alone is kept.
        if (other == "change") QCOMPARE(row2(), QString("李四/999.0/我的"));
        if (other == "replace") QCOMPARE(db->scalar("SELECT jine FROM income WHERE renyuan = '王五'").toDouble(), 7.0);
    }

    // A ledger record pending in its editor is ended by nothing but Post or Cancel.
    void editorOwnedRecordEndsOnlyByPostOrCancel_data() {
        QTest::addColumn<QString>("start");
        QTest::newRow("new record") << "append";
        QTest::newRow("changed record") << "edit";
    }
    // Starts a change, then tries in turn the calls that could leave or save the record. After
    // each one the state, the record number and the amount must be the same, and nothing of it may
    // be in the file.
    void editorOwnedRecordEndsOnlyByPostOrCancel() {
        QFETCH(QString, start);
        // Two records give the moves somewhere to go; with a single one, a cursor that stands
        // still would prove nothing.
        db->addIncome("2026-12-01", "张三", "工资", 1);
        db->addIncome("2026-12-02", "李四", "工资", 2);
        TTable* t = dm->Tbl_Income;
        t->Refresh();
        QVERIFY(t->EditorOwned());
        if (start == "append") t->Append(); else t->Edit();
        const int recNo = t->RecNo();
        const TDataSetState state = t->State();
        // The amount 99 and the emptied date serve as marks: no stored record has either, so
        // finding one in the file means an operation has posted the pending record.
        t->FieldByName("jine")->setAsFloat(99);
        t->FieldByName("riqi")->Clear();

        // The moves and refreshes return quietly without acting. Append and Insert raise an error,
        // since they were asked for a new record and cannot give one while another is pending.
        const QList<std::pair<const char*, std::function<void()>>> operations{
            {"First", [&] { t->First(); }},
            {"Last", [&] { t->Last(); }},
            {"Prior", [&] { t->Prior(); }},
            {"MoveBy", [&] { t->MoveBy(1); }},
            {"RecNo", [&] { t->setRecNo(2); }},
            {"a grid's row", [&] { t->moveToBufferIndex(1); }},
            {"Refresh", [&] { t->Refresh(); }},
            {"RefreshTable", [&] { dm->RefreshTable(); }},
            {"CheckBrowseMode", [&] { t->CheckBrowseMode(); }},
            {"Append", [&] { QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Append()); }},
            {"Insert", [&] { QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Insert()); }},
        };
        for (const auto& [name, operation] : operations) {
            operation();
            QVERIFY2(t->State() == state, name);
            QVERIFY2(t->RecNo() == recNo, name);
            QVERIFY2(t->FieldByName("jine")->AsFloat() == 99.0, name);
            QVERIFY2(db->scalar("SELECT count(*) FROM income WHERE jine = 99 OR riqi IS NULL").toInt() == 0, name);
        }
        t->Cancel();
        QCOMPARE(t->State(), TDataSetState::dsBrowse);
        t->Last();  // moves again once the record has ended
        QCOMPARE(t->RecNo(), 2);
    }

    // Amounts the statistics could not add up are refused where they are entered, and the
    // schema refuses them from any other path.
    void amountsOutOfRangeAreRefused_data() {
        // The limit itself is excluded on both sides: 1E15 is refused and 999999999999999
        // accepted, as the schema's rule abs(jine) < 1e15 has it. 1e400 is too large for a double.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("1e308") << "1e308" << false;
        QTest::newRow("-1e308") << "-1e308" << false;
        QTest::newRow("1E15") << "1E15" << false;
        QTest::newRow("-1e15") << "-1e15" << false;
        QTest::newRow("overflow") << "1e400" << false;
        QTest::newRow("largest below 1E15") << "999999999999999" << true;
        QTest::newRow("negative below 1E15") << "-999999999999999.9" << true;
        QTest::newRow("small") << "0.01" << true;
    }
    void amountsOutOfRangeAreRefused() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        TTable* t = dm->Tbl_Income;
        t->Append();
        bool refused = false;
        try {
            t->FieldByName("jine")->setAsString(text);
        } catch (const EConvertError& e) {
            refused = true;
            QVERIFY2(e.message().contains(text), qPrintable(e.message()));
        }
        QCOMPARE(refused, !accepted);
        QCOMPARE(t->FieldByName("jine")->IsNull(), !accepted);
        t->Cancel();

        // Written past the fields, straight into the file.
        for (const char* table : {"income", "payout", "bank"}) QCOMPARE(storeAmount(table, text.toDouble()), accepted);
    }
    // Comparisons such as NaN >= 1e15 are false, so a check that only asks whether an amount is
    // too large would let NaN through; the field has to refuse it as well.
    void notFiniteAmountsAreRefused() {
        TTable* t = dm->Tbl_Payout;
        t->Append();
        for (double value : {qInf(), -qInf(), qQNaN()})
            QVERIFY_THROWS_EXCEPTION(EConvertError, t->FieldByName("jine")->setAsFloat(value));
        QVERIFY(t->FieldByName("jine")->IsNull());
        t->Cancel();
        // Only an infinity is tried in the file: SQLite turns a bound NaN into a null, so it would
        // not arrive as a number.
        QVERIFY(!storeAmount("bank", qInf()));
    }

    // The second module opens before the first one posts, so neither has seen the other's record
    // when it appends. Both inserts must be stored, and the first copy sees the other's record
    // after a refresh.
    void twoCopiesOnOneFileLoseNothing() {
        TestDatabase& shared = *db;
        TdataFm second(shared.path(), [](const QString&) {});
        second.DataModuleCreate();
        dm->Tbl_Income->Append();
        dm->Tbl_Income->FieldByName("jine")->setAsFloat(1);
        dm->Tbl_Income->Post();
        second.Tbl_Income->Append();
        second.Tbl_Income->FieldByName("jine")->setAsFloat(2);
        second.Tbl_Income->Post();
        dm->Tbl_Income->Refresh();
        QCOMPARE(dm->Tbl_Income->RecordCount(), 2);
    }

    // Null has to stay apart from the values that look like nothing: empty text, zero and false.
    // The large integer is 2 to the power of 40, which does not fit in 32 bits.
    void storedValuesKeepTheirKind_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null text") << int(TFieldType::ftString) << QVariant();
        QTest::newRow("empty text is not null") << int(TFieldType::ftString) << QVariant(QString(""));
        QTest::newRow("text") << int(TFieldType::ftString) << QVariant(QString("O'Brien 100%"));
        QTest::newRow("zero is not null") << int(TFieldType::ftFloat) << QVariant(0.0);
        QTest::newRow("negative amount") << int(TFieldType::ftFloat) << QVariant(-35.5);
        QTest::newRow("false is not null") << int(TFieldType::ftBoolean) << QVariant(false);
        QTest::newRow("large integer") << int(TFieldType::ftInteger) << QVariant(qlonglong(1) << 40);
    }
    // The value goes into column 1 of the record with Id 9, at index 1. The blank pushes that
    // record to index 2, and removing index 0 brings it back to 1. Value and Id must travel
    // together through both shifts, and 2 + 1 - 1 leaves two records.
    void storedValuesKeepTheirKind() {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        TRecordStore store;
        store.reset({TFieldType::ftString, TFieldType(type), TFieldType::ftFloat});
        store.append(7);
        store.append(9);
        store.setValue(1, 1, value);
        store.insertBlank(1);  // shifts the record, keeps its values
        QCOMPARE(store.value(2, 1).isNull(), value.isNull());
        if (!value.isNull()) QCOMPARE(store.value(2, 1), value);
        QCOMPARE(store.rowid(2), qint64(9));
        QVERIFY(store.value(1, 1).isNull());
        store.remove(0);
        QCOMPARE(store.record(1).values.value(1).isNull(), value.isNull());
        QCOMPARE(store.count(), 2);
    }

    // The passes over whole tables see every write the program made: posted records, and
    // the records of a transaction still open.
    void scanSeesWhatTheProgramWrote() {
        // The lambda hides the member function names on purpose of the test's subject: it reads
        // the file by a scan, not the dataset's buffer, so a record appears only if the scan can
        // see the write.
        TConnection* connection = dm->Connect_Data;
        const auto names = [&] {
            QStringList result;
            TRowScan scan(connection, "select xm from family_Option order by rowid");
            while (scan.next()) result << QString::fromUtf8(scan.text(0).data(), int(scan.text(0).size()));
            return result;
        };
        TTable* t = dm->Tbl_family_option;
        t->Append();
        t->FieldByName("xm")->setAsString("赵六");
        t->Post();
        QCOMPARE(names(), (QStringList{"张三", "李四", "王五", "赵六"}));
        {
            // SQLite hides uncommitted records from other connections, so a scan during a
            // transaction has to read by a way that sees the writer's own changes. The next check
            // would find 赵六 last otherwise.
            TTransaction transaction(connection);
            t->Append();
            t->FieldByName("xm")->setAsString("孙七");
            t->Post();
            QCOMPARE(names().last(), QString("孙七"));
            // Declared after the transaction, so it is destroyed before it: the scan's statement
            // is finished by the time the rollback runs.
            TRowScan bound(connection, "select count(*) from family_Option where xm = ?", {"孙七"});
            QVERIFY(bound.next());
            QCOMPARE(bound.integer(0), qint64(1));
        }  // rolled back
        // The transaction went out of scope without a commit, so 孙七 is gone from the file, while
        // 赵六, posted before it began, remains.
        QCOMPARE(names().last(), QString("赵六"));
    }

    // The read-only handle closes with the connection: a file put in place of the database
    // while closed is what the passes read after reopening.
    void scanFollowsAFileReplacedWhileClosed() {
        TConnection* connection = dm->Connect_Data;
        QVERIFY(connection->readHandle());
        // SQLite returns 1 here for a database opened for reading only, 0 for one that can be
        // written, and -1 for a name it does not know.
        QCOMPARE(sqlite3_db_readonly(connection->readHandle(), "main"), 1);
        TestDatabase other;
        other.addFamily("替换");
        dm->closeconnect();
        QVERIFY(!connection->readHandle());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TRowScan(connection, "select 1"));
        // QFile::copy does not overwrite an existing file, so the old one has to go first. A
        // handle still open at this point could go on reading the removed file, which is why the
        // connection is closed before the swap.
        QVERIFY(QFile::remove(db->path()));
        QVERIFY(QFile::copy(other.path(), db->path()));
        dm->openconnect();
        TRowScan scan(connection, "select xm from family_Option");
        QVERIFY(scan.next());
        QCOMPARE(QString::fromUtf8(scan.text(0).data(), int(scan.text(0).size())), QString("替换"));
        QVERIFY(!scan.next());
        // The tables follow the new file as well: one member in place of the three from init.
        QCOMPARE(dm->Tbl_family_option->RecordCount(), 1);
    }

    void scanLeavesNoStatement_data() {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("rowsRead");  // -1: the scan fails
        QTest::newRow("syntax error") << QByteArray("selec xm from family_Option") << QVariantList{} << -1;
        QTest::newRow("no such table") << QByteArray("select * from nowhere") << QVariantList{} << -1;
        QTest::newRow("more values than marks") << QByteArray("select xm from family_Option where xm = ?")
                                                << QVariantList{"张三", "李四"} << -1;
        // Three members need four calls: three that give a record and a fourth that reports the
        // end. The row below stops after one, with the statement still in the middle of its run.
        QTest::newRow("pass to the end") << QByteArray("select xm from family_Option") << QVariantList{} << 4;
        QTest::newRow("pass left midway") << QByteArray("select xm from family_Option") << QVariantList{} << 1;
    }
    // Covers both ways a scan can end. If the constructor throws, C++ does not run the destructor
    // of that object, so the constructor has to release its statement itself. Otherwise the
    // destructor does so at the end of the else block, before the check below.
    void scanLeavesNoStatement() {
        QFETCH(QByteArray, sql);
        QFETCH(QVariantList, values);
        QFETCH(int, rowsRead);
        sqlite3* handle = dm->Connect_Data->readHandle();
        if (rowsRead < 0) {
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, TRowScan(dm->Connect_Data, sql.constData(), values));
        } else {
            TRowScan scan(dm->Connect_Data, sql.constData(), values);
            for (int i = 0; i < rowsRead; ++i) scan.next();
        }
        // Asked with a null statement, SQLite returns the first one still prepared on the handle;
        // null therefore means that none is left.
        QCOMPARE(sqlite3_next_stmt(handle, nullptr), nullptr);
        // Nor does a pass keep the file locked: the program's own write goes through.
        TTable* t = dm->Tbl_family_option;
        t->Edit();
        t->FieldByName("bz")->setAsString("x");
        t->Post();
        QCOMPARE(db->scalar("select count(*) from family_Option where bz = 'x'").toInt(), 1);
    }

    // Four rows have a fault in the file or its folder, and the message must say which. In the
    // last row the file is in order and the value is refused, so the engine's own reason has to
    // come through.
    void engineErrorsNameTheCause_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("named");
        QTest::newRow("file deleted while open") << "deleted" << "在程序运行时被删除或移走了";
        QTest::newRow("file moved while open") << "moved" << "在程序运行时被删除或移走了";
        QTest::newRow("read-only file") << "read-only file" << "是只读的";
        QTest::newRow("read-only folder") << "read-only folder" << "存放数据库的文件夹";
        QTest::newRow("refused value") << "too long" << "CHECK constraint failed";
    }
    // A write that fails shows the engine's own text, without the driver's words, and names
    // what is wrong with the file when the file is the cause.
    void engineErrorsNameTheCause() {
        QFETCH(QString, fault);
        QFETCH(QString, named);
        const QString folder = QFileInfo(db->path()).absolutePath();
        // Runs on each way out, including the early return of a failed check or a skip. Without it
        // the folder could stay read-only, and its files could not be removed afterwards.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(db->path(), QFile::ReadOwner | QFile::WriteOwner);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        if (fault == "deleted") {
            QVERIFY(QFile::remove(db->path()));
        } else if (fault == "moved") {
            QVERIFY(QFile::rename(db->path(), db->path() + ".moved"));
        } else if (fault.startsWith("read-only")) {
            if (geteuid() == 0) QSKIP("file permissions do not bind the superuser");
            // File permissions are checked when a file is opened, so a connection opened earlier
            // could go on writing. Closing first and reopening after the change makes the
            // restriction take effect.
            dm->closeconnect();
            if (fault == "read-only file") QFile::setPermissions(db->path(), QFile::ReadOwner);
            else QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            dm->openconnect();
        }
        TTable* t = dm->Tbl_family_option;
        t->Append();
        // Eleven characters, one more than the schema's name limit lets through; the other faults
        // use a valid name, so that only the file can be at fault.
        t->FieldByName("xm")->setAsString(fault == "too long" ? QString(11, QChar(u'名')) : QString("赵六"));
        QString message;
        try {
            t->Post();
        } catch (const EDatabaseError& e) {
            message = e.message();
        }
        // If Post raised nothing, the message is empty and the test ends here, before the first
        // character is looked at further down.
        QVERIFY2(message.contains(named), qPrintable(message));
        QVERIFY2(!message.contains("Unable to"), qPrintable(message));
        // A sentence in Chinese first, the engine's words in brackets after it.
        QVERIFY2(message.at(0).script() == QChar::Script_Han && message.contains(u'（') && message.endsWith(u'）'),
                 qPrintable(message));
        // Even when the file itself is at fault, the record stays pending, so the input is not
        // lost with the failed write.
        QCOMPARE(t->State(), TDataSetState::dsInsert);
    }

    // Each engine error the user may meet reads as what happened and what to do, whether
    // the driver passed the engine's code or only its words.
    void engineErrorsInChinese_data() {
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<int>("engineCode");
        QTest::addColumn<QString>("said");
        // Pairs the engine's words and result code with the start of the expected message. An
        // error without advice of its own, such as a missing table, gets the general sentence.
        const struct {
            const char* text;
            int code;
            const char* said;
        } faults[] = {
            {"database is locked", 5, "数据库正被另一个程序使用，这次操作没有完成。请稍候再试"},
            {"attempt to write a readonly database", 8, "数据库文件不能写入，这次操作没有保存。"},
            {"database or disk is full", 13, "磁盘已满，这次操作没有保存。请腾出磁盘空间后再试。"},
            {"file is not a database", 26, "这个文件不是 Kestrava 的数据库，或者已经损坏。"},
            {"database disk image is malformed", 11, "数据库文件已损坏。请在“选项”中从备份恢复数据库。"},
            {"no such table: income", 1, "数据库操作失败，这次操作没有完成。"},
        };
        // Each fault makes two rows, so the 6 faults give 12. In the second row -1 stands for a
        // missing code, and the message has to be found from the words alone.
        for (const auto& fault : faults) {
            QTest::newRow(fault.text) << QString(fault.text) << fault.code << QString(fault.said);
            QTest::addRow("%s, no code", fault.text) << QString(fault.text) << -1 << QString(fault.said);
        }
    }
    // Builds the error directly, without provoking the fault. Only the beginning and the bracketed
    // engine text at the end are fixed, so a message may say more in between.
    void engineErrorsInChinese() {
        QFETCH(QString, engineText);
        QFETCH(int, engineCode);
        QFETCH(QString, said);
        const QString message = dm->Connect_Data->engineError(engineText, engineCode).message();
        QVERIFY2(message.startsWith(said), qPrintable(message));
        QVERIFY2(message.endsWith("（" + engineText + "）"), qPrintable(message));
    }

    // A file the user may read but not write opens; every write is refused with the engine's
    // error, the pending record is kept, and the file stays as it was. Under root, whom file
    // permissions do not bind, the check runs as an unprivileged user.
    void readOnlyFileOpensButRefusesWrites() {
        // The connection is closed so that the lambda opens the file anew, as the user and with
        // the permissions set up below.
        dm->closeconnect();
        const QByteArray before = CrashHarness::fileDigest(db->path());
        QVERIFY(Unprivileged::handOver({db->folder(), db->folder() + "/Data", db->path()}));
        QVERIFY(QFile::setPermissions(db->path(), QFile::ReadOwner));
        // A failed check inside the lambda returns from the lambda alone, so the outcome has to be
        // tested afterwards. The module opens and closes its connection in here.
        const auto outcome = Unprivileged::run([this] {
            dm->openconnect();
            QVERIFY(dm->Tbl_Income->Active());
            QCOMPARE(dm->Tbl_family_option->RecordCount(), 3);
            TTable* income = dm->Tbl_Income;
            income->Append();
            income->FieldByName("jine")->setAsFloat(1);
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, income->Post());
            QCOMPARE(income->State(), TDataSetState::dsInsert);
            QCOMPARE(income->FieldByName("jine")->AsFloat(), 1.0);
            income->Cancel();
            TTable* family = dm->Tbl_family_option;
            family->First();
            family->Edit();
            family->FieldByName("xm")->setAsString("赵六");
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, family->Post());
            // Ends the pending edit first, so that Delete meets the record while browsing and has
            // to try a real write.
            family->Cancel();
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, family->Delete());
            QCOMPARE(family->RecordCount(), 3);
            dm->closeconnect();
        });
        // Done before any check that could leave the function, so the file can be written again
        // whatever the outcome.
        QFile::setPermissions(db->path(), QFile::ReadOwner | QFile::WriteOwner);
        if (outcome == Unprivileged::Outcome::Impossible) QSKIP("cannot become an unprivileged user here");
        QVERIFY2(outcome == Unprivileged::Outcome::Passed, "the check failed as an unprivileged user (see above)");
        // The digest shows that the refused writes changed no byte. A leftover journal would
        // matter too, since SQLite may take it at the next opening for an interrupted write and
        // roll it back.
        QCOMPARE(CrashHarness::fileDigest(db->path()), before);
        QVERIFY(!QFile::exists(db->path() + "-journal"));
    }
};

// Supplies a main with a core application only, so the tests need no display. The moc output is
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
