// Maintenance against another writer of the same database, in a process of its own: a
// program that is not this one (plain SQL on its own connection; this executable started
// with --writer), or another copy of this program's maintenance. For each command and each
// of its steps, the other side's save is either in the result or told to the other side as
// refused, never lost in silence; a restore never mixes old rows into the restored file; a
// writer that died mid-write is rolled back first; two commands at once do not clash.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QProcess>
#include <QtTest>
#include <iostream>

#include "data/files/databasefiles.h"
#include "data/engine/errors.h"
#include "data/engine/steppoints.h"
#include "support/crashharness.h"
#include "support/deadwriter.h"
#include "support/testdatabase.h"

using CrashHarness::contentDigest;

namespace {

const char* const kWriter = "--writer";

void addRecords(const QString& database, int n, const QString& person) {
    TestDatabase::execOn(database,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                         "INSERT INTO income (riqi, renyuan, xiangmu, jine, beizhu) "
                         "SELECT date('2020-01-01', '+' || (i % 900) || ' days'), ?, '工资', i / 4.0, "
                         "printf('备注%d', i) FROM n",
                         {n, person});
}

QStringList people(const QString& database) {
    QStringList names;
    const int count = TestDatabase::scalarOn(database, "SELECT count(DISTINCT renyuan) FROM income").toInt();
    for (int i = 0; i < count; ++i)
        names << TestDatabase::scalarOn(database, "SELECT DISTINCT renyuan FROM income ORDER BY renyuan LIMIT 1 OFFSET ?", {i})
                     .toString();
    return names;
}

// The other writer: one command a line, one answer a line ("ok" or "error <text>").
//   insert <person>        one income, committed
//   hold <ms>              begins a write holding the lock, answers, commits ms later
//   die                    dies in the middle of a large write, leaving its journal
//   backup|compact         this program's command on the same database
//   restore <source>
int runWriter(const QString& database, int busyTimeoutMs) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "writer");
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) return 2;
    const auto answer = [](const QString& text) { std::cout << text.toStdString() << std::endl; };
    const auto run = [&db](const QString& sql, const QVariantList& values = {}) {
        QSqlQuery query(db);
        query.prepare(sql);
        for (const QVariant& value : values) query.addBindValue(value);
        if (!query.exec()) throw EDatabaseError(query.lastError().databaseText());
    };
    const QString insert = "INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES ('2026-12-14', ?, '工资', 7)";
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(' ', Qt::SkipEmptyParts);
        const QString command = words.value(0);
        try {
            if (command == "insert") {
                run(insert, {words.value(1)});
            } else if (command == "hold") {
                run("BEGIN IMMEDIATE");
                run(insert, {QStringLiteral("占用")});
                answer("ok");
                QThread::msleep(words.value(1).toULong());
                run("COMMIT");
                continue;
            } else if (command == "die") {
                db.close();
                return DeadWriter::dieMidWrite(database);
            } else if (command == "backup") {
                DatabaseFiles::BackupDatabase(database, DatabaseFiles::ManualBackup(database));
            } else if (command == "compact") {
                DatabaseFiles::CompactDatabase(database);
            } else if (command == "restore") {
                DatabaseFiles::RestoreDatabase(words.value(1), database);
            }
            answer("ok");
        } catch (const Exception& e) {
            answer("error " + e.message());
        }
    }
    return 0;
}

class OtherWriter {
public:
    OtherWriter(const QString& database, int busyTimeoutMs) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(), {kWriter, database, QString::number(busyTimeoutMs)});
        process_.waitForStarted(10000);
    }
    ~OtherWriter() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
    }
    void send(const QString& command) { process_.write(command.toUtf8() + '\n'); }
    QString answer() {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(30000)) return QStringLiteral("no answer");
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    QString ask(const QString& command) {
        send(command);
        return answer();
    }
    bool diedAsAsked() { return process_.waitForFinished(30000) && process_.exitCode() == DeadWriter::kDiedMidWrite; }

private:
    QProcess process_;
};

// Runs at one named step of the command under test, when the test sets it.
QByteArray stepToActAt;
std::function<void()> actAtStep;

void onStep(const char* step) {
    if (actAtStep && stepToActAt == step) {
        const auto act = std::exchange(actAtStep, nullptr);
        act();
    }
}

struct Ledger {
    TestDatabase db;
    QString source;  // what a restore restores

    Ledger() {
        addRecords(db.path(), 300, "本人");
        source = db.folder() + "/Data/chosen.bak";
        TestDatabase other;
        addRecords(other.path(), 120, "备份里的人");
        QFile::copy(other.path(), source);
    }
    QString backup() const { return DatabaseFiles::ManualBackup(db.path()); }
    void run(const QString& command) const {
        if (command == "backup") DatabaseFiles::BackupDatabase(db.path(), backup());
        if (command == "compact") DatabaseFiles::CompactDatabase(db.path());
        if (command == "restore") DatabaseFiles::RestoreDatabase(source, db.path());
    }
    // What a command leaves in the folder beside the files the user knows.
    QStringList workFiles() const {
        return QDir(db.folder() + "/Data").entryList({"*.tmp*", "*-journal", "*-wal"}, QDir::Files);
    }
};

}  // namespace

class TestOtherWriter : public QObject {
    Q_OBJECT

private slots:
    void init() { setStepObserver(onStep); }
    void cleanup() {
        setStepObserver(nullptr);
        actAtStep = nullptr;
    }

    // The other program saves at each step of each command, having opened the file before
    // the command began. While the command works its save waits, then is refused as
    // locked; after a compaction or a restore it still has the replaced file open, whose
    // writes the engine refuses. Every save it was told went through is in the database.
    void saveDuringACommandIsNeverLost_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("step");
        for (const char* command : {"backup", "compact", "restore"}) {
            QList<QByteArray> steps{"work file written", "work file checked", "work file renamed"};
            if (qstrcmp(command, "restore") == 0) steps.insert(2, "safety copy in place");
            for (const QByteArray& step : steps)
                QTest::addRow("%s, at %s", command, step.constData()) << QString(command) << step;
        }
    }
    void saveDuringACommandIsNeverLost() {
        QFETCH(QString, command);
        QFETCH(QByteArray, step);
        Ledger ledger;
        OtherWriter other(ledger.db.path(), 200);
        QCOMPARE(other.ask("insert 之前"), QString("ok"));
        const QStringList sourcePeople = people(ledger.source);

        QString during;
        stepToActAt = step;
        actAtStep = [&] { during = other.ask("insert 之中"); };
        ledger.run(command);
        QVERIFY2(during.startsWith("error") && during.contains("locked"), qPrintable(during));
        const QString after = other.ask("insert 之后");

        QStringList expected = command == "restore" ? sourcePeople : QStringList{"之前", "本人"};
        if (after == "ok") expected << "之后";
        expected.sort();
        QCOMPARE(people(ledger.db.path()), expected);
        // A compaction or a restore put a new file under the name: the other program learns
        // that its write went nowhere.
        if (command != "backup") QVERIFY2(after.startsWith("error") && after.contains("readonly"), qPrintable(after));
        if (command == "restore") {
            QCOMPARE(contentDigest(ledger.db.path()), contentDigest(ledger.source));
            QCOMPARE(people(DatabaseFiles::SafetyCopy(ledger.db.path())), (QStringList{"之前", "本人"}));
        }
        if (command == "backup") QCOMPARE(people(ledger.backup()), (QStringList{"之前", "本人"}));
        QCOMPARE(ledger.workFiles(), QStringList());
    }

    // What the other side does as the command starts: holds a write open a while, died in
    // the middle of one, or runs a command of its own at the same time.
    void otherSideAsTheCommandStarts_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("other");
        for (const char* command : {"backup", "compact", "restore"})
            for (const char* other : {"holds a write", "died mid-write", "runs the same command"})
                QTest::addRow("%s, the other side %s", command, other) << QString(command) << QString(other);
    }
    void otherSideAsTheCommandStarts() {
        QFETCH(QString, command);
        QFETCH(QString, other);
        Ledger ledger;
        const QByteArray sourceContent = contentDigest(ledger.source);
        OtherWriter writer(ledger.db.path(), 5000);
        QStringList ownPeople{"本人"};
        if (other == "holds a write") {
            // Committed a moment after the command has begun: the command waits for it.
            QCOMPARE(writer.ask("hold 300"), QString("ok"));
            ownPeople = QStringList{"占用", "本人"};
        } else if (other == "died mid-write") {
            writer.send("die");
            QVERIFY(writer.diedAsAsked());
            QVERIFY(QFile::exists(ledger.db.path() + "-journal"));
        } else {
            // Asked when this command has its lock: the other waits for it, then does its own.
            stepToActAt = "work file written";
            actAtStep = [&] { writer.send(command == "restore" ? "restore " + ledger.source : command); };
        }
        const QByteArray before = other == "runs the same command" ? contentDigest(ledger.db.path()) : QByteArray();
        ledger.run(command);
        if (other == "runs the same command") QCOMPARE(writer.answer(), QString("ok"));

        if (command == "restore") {
            QCOMPARE(contentDigest(ledger.db.path()), sourceContent);
            if (other != "runs the same command")
                QCOMPARE(people(DatabaseFiles::SafetyCopy(ledger.db.path())), ownPeople);
        } else {
            QCOMPARE(people(ledger.db.path()), ownPeople);
            if (!before.isEmpty()) QCOMPARE(contentDigest(ledger.db.path()), before);
        }
        if (command == "backup") QCOMPARE(contentDigest(ledger.backup()), contentDigest(ledger.db.path()));
        QCOMPARE(ledger.workFiles(), QStringList());
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], kWriter) == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    TestOtherWriter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_otherwriter.moc"
