// Two copies of the program on one database, each a process of its own: the test drives this
// process's data module and a second copy (this executable, started with --second-copy) that
// answers commands on its standard input. Writes in turns lose nothing, a copy sees the other's
// records after it refreshes, and a write that meets the other copy's open write waits for it,
// then reports.
#include <QtTest>

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <iostream>
#include <string>

#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "support/testdatabase.h"

namespace {

const char* const kSecondCopy = "--second-copy";

// The records of the income table as the dataset holds them: "person amount" in cursor order.
QStringList incomes(TTable* table) {
    QStringList list;
    const int person = table->FieldByName("renyuan")->Index();
    const int amount = table->FieldByName("jine")->Index();
    for (int row = 0; row < table->bufferCount(); ++row)
        list << table->bufferValue(row, person).toString() + ' ' +
                    table->FieldByName("jine")->TextOf(table->bufferValue(row, amount));
    return list;
}

void postIncome(TTable* table, const QString& person, const QString& amount) {
    table->Append();
    table->FieldByName("riqi")->setAsString("2026-12-14");
    table->FieldByName("renyuan")->setAsString(person);
    table->FieldByName("xiangmu")->setAsString("工资");
    table->FieldByName("jine")->setAsString(amount);
    table->Post();
}

void changeAmount(TTable* table, int recNo, const QString& amount) {
    table->setRecNo(recNo);
    table->Edit();
    table->FieldByName("jine")->setAsString(amount);
    table->Post();
}

// The second copy: one command a line, one answer a line ("ok [detail]" or "error <text>").
//   post <person> <amount>     a new income, posted as the editor posts it
//   change <recNo> <amount>    a new amount for the record at that position
//   refresh                    reads the table again
//   list                       the records held, as incomes() gives them, separated by '|'
//   hold [ms]                  opens a write transaction and adds a record in it; with ms,
//                              commits it that long after answering
//   release                    commits the held transaction
int runSecondCopy(const QString& databasePath) {
    TdataFm dm(databasePath, [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    dm.DataModuleCreate();
    TTable* table = dm.Tbl_Income;
    QSqlDatabase db = dm.Connect_Data->database();
    const auto answer = [](const QString& text) { std::cout << text.toStdString() << std::endl; };
    const auto sql = [&db](const QString& statement) {
        QSqlQuery query(db);
        if (!query.exec(statement)) throw EDatabaseError(query.lastError().text());
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(' ', Qt::SkipEmptyParts);
        const QString command = words.value(0);
        try {
            if (command == "post") {
                postIncome(table, words.value(1), words.value(2));
                answer("ok");
            } else if (command == "change") {
                changeAmount(table, words.value(1).toInt(), words.value(2));
                answer("ok");
            } else if (command == "refresh") {
                table->Refresh();
                answer("ok");
            } else if (command == "list") {
                answer("ok " + incomes(table).join('|'));
            } else if (command == "hold") {
                sql("BEGIN IMMEDIATE");
                QSqlQuery insert(db);
                insert.prepare("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES (?, ?, ?, ?)");
                for (const QVariant& value : QVariantList{"2026-12-14", "占用", "工资", 7}) insert.addBindValue(value);
                if (!insert.exec()) throw EDatabaseError(insert.lastError().text());
                answer("ok");
                if (words.size() > 1) {
                    QThread::msleep(words.value(1).toULong());
                    sql("COMMIT");
                }
            } else if (command == "release") {
                sql("COMMIT");
                answer("ok");
            } else {
                answer("error unknown command " + command);
            }
        } catch (const std::exception& e) {
            if (table->Editing()) table->Cancel();
            answer(QStringLiteral("error ") + QString::fromUtf8(e.what()));
        }
    }
    return 0;
}

// The test's side of the second copy.
class SecondCopy {
public:
    explicit SecondCopy(const QString& databasePath) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(), {kSecondCopy, databasePath});
    }
    ~SecondCopy() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
    }
    bool started() { return process_.waitForStarted(10000); }

    // The answer to one command, "ok …" or "error …"; "no answer" when none comes in time.
    QString ask(const QString& command) {
        process_.write(command.toUtf8() + '\n');
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(20000)) return QStringLiteral("no answer");
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    QStringList list() {
        const QString answer = ask("list");
        return answer == "ok" ? QStringList() : answer.mid(3).split('|');
    }

private:
    QProcess process_;
};

}  // namespace

class TestSecondCopy : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;
    TdataFm* dm = nullptr;

    QStringList stored() const {
        QStringList list;
        const int count = db->scalar("select count(*) from income").toInt();
        for (int n = 0; n < count; ++n)
            list << db->scalar("select renyuan from income order by rowid limit 1 offset ?", {n}).toString() + ' ' +
                        FloatToStr(db->scalar("select jine from income order by rowid limit 1 offset ?", {n}).toDouble());
        return list;
    }

    // Restarts this copy's connection with a shorter wait for the other copy.
    void setBusyTimeout(int ms) {
        dm->closeconnect();
        dm->Connect_Data->setBusyTimeoutMs(ms);
        dm->openconnect();
    }

private slots:
    void init() {
        db = std::make_unique<TestDatabase>();
        db->addIncome("2026-12-01", "老", "工资", 1);
        dm = db->openDataModule();
    }
    void cleanup() { db.reset(); }

    // New records and changes made in turns by both copies all reach the file, and each copy
    // lists the other's after it refreshes, in the same order.
    void writesInTurnsLoseNothing() {
        SecondCopy other(db->path());
        QVERIFY(other.started());
        TTable* table = dm->Tbl_Income;
        QStringList expected{"老 1"};
        for (int turn = 1; turn <= 10; ++turn) {
            postIncome(table, "甲", QString::number(turn));
            QCOMPARE(other.ask(QStringLiteral("post 乙 %1").arg(100 + turn)), QStringLiteral("ok"));
            expected << QStringLiteral("甲 %1").arg(turn) << QStringLiteral("乙 %1").arg(100 + turn);
        }
        QCOMPARE(table->RecordCount(), 11);  // its own only, until it reads again
        table->Refresh();
        QCOMPARE(incomes(table), expected);
        QCOMPARE(other.ask("refresh"), QStringLiteral("ok"));
        QCOMPARE(other.list(), expected);

        // Each changes a record the other wrote, having read it after the other's write.
        changeAmount(table, 3, "102.5");  // the other's first record
        expected[2] = "乙 102.5";
        QCOMPARE(other.ask("refresh"), QStringLiteral("ok"));
        QCOMPARE(other.list(), expected);
        QCOMPARE(other.ask("change 2 1.5"), QStringLiteral("ok"));  // this copy's first record
        expected[1] = "甲 1.5";
        table->Refresh();
        QCOMPARE(incomes(table), expected);
        QCOMPARE(stored(), expected);
    }

    // The other copy holds its write open past this copy's wait: the post waits that long, then
    // fails with the engine's word for it, the record stays pending with what was entered, and
    // once the other copy is done the same post goes through; neither write is lost.
    void busyDatabaseWaitsThenReports() {
        setBusyTimeout(400);
        SecondCopy other(db->path());
        QVERIFY(other.started());
        QCOMPARE(other.ask("hold"), QStringLiteral("ok"));
        TTable* table = dm->Tbl_Income;
        QElapsedTimer clock;
        clock.start();
        try {
            postIncome(table, "甲", "25.5");
            QFAIL("the post went through a database held by another copy");
        } catch (const EDatabaseError& e) {
            QVERIFY2(clock.elapsed() >= 350, qPrintable(QString::number(clock.elapsed())));
            QVERIFY2(e.message().contains("locked"), qPrintable(e.message()));
        }
        QCOMPARE(table->State(), TDataSetState::dsInsert);
        QCOMPARE(table->FieldByName("renyuan")->AsString(), QStringLiteral("甲"));
        QCOMPARE(table->FieldByName("jine")->AsString(), QStringLiteral("25.5"));

        QCOMPARE(other.ask("release"), QStringLiteral("ok"));
        table->Post();
        QCOMPARE(table->State(), TDataSetState::dsBrowse);
        table->Refresh();
        const QStringList expected{"老 1", "占用 7", "甲 25.5"};
        QCOMPARE(incomes(table), expected);
        QCOMPARE(stored(), expected);
    }

    // A write held by the other copy for less than the wait: the post waits and goes through.
    void busyDatabaseWaitsForTheOtherCopy() {
        setBusyTimeout(5000);
        SecondCopy other(db->path());
        QVERIFY(other.started());
        QCOMPARE(other.ask("hold 300"), QStringLiteral("ok"));
        QElapsedTimer clock;
        clock.start();
        postIncome(dm->Tbl_Income, "甲", "3");
        QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(stored(), (QStringList{"老 1", "占用 7", "甲 3"}));
        QCOMPARE(other.ask("refresh"), QStringLiteral("ok"));
        QCOMPARE(other.list(), (QStringList{"老 1", "占用 7", "甲 3"}));
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], kSecondCopy) == 0) {
        QCoreApplication app(argc, argv);
        return runSecondCopy(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestSecondCopy test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secondcopy.moc"
