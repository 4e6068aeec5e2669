// One running program per ledger, with two processes: the first start is a child process
// (this executable started with --hold), which holds the ledger as the program does; the test
// process is the second start. It hands over to the first, whichever way the path is
// written; a first that does not answer is told of in Chinese; a crash frees the ledger;
// another ledger is not held. Start-up also clears what a crash left of any command.
#include <QApplication>
#include <QProcess>
#include <QWidget>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/application.h"
#include "app/singleinstance.h"
#include "data/files/databasefiles.h"
#include "data/files/instancelock.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

namespace {

const char* const kHold = "--hold";

// The first start: claims the ledger and, answering, shows a window when asked ("shown" on
// standard output); silent, it never returns to its event loop after saying "ready".
int runFirstStart(const QString& databasePath, const QString& mode) {
    TSingleInstance instance(databasePath);
    if (!instance.claim()) {
        std::cout << "not claimed" << std::endl;
        return 1;
    }
    QWidget window;
    instance.serve([&window] {
        BringWindowToFront(&window);
        std::cout << "shown" << std::endl;
    });
    std::cout << "ready" << std::endl;
    if (mode == "silent") {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    return QApplication::exec();
}

class FirstStart {
public:
    FirstStart(const QString& databasePath, const QString& mode) {
        process_.start(QCoreApplication::applicationFilePath(), {kHold, databasePath, mode});
    }
    ~FirstStart() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Waits for a line on its standard output; empty when none came in time.
    QString nextLine(int ms = 10000) {
        QDeadlineTimer deadline(ms);
        while (!process_.canReadLine())
            if (deadline.hasExpired() || !process_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                return {};
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    void crash() {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};

}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    // The same file however its path is written: as is, through "..", through a link.
    void secondStartHandsOverToTheFirst_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("the same path") << "same";
        QTest::newRow("through ..") << "dots";
        QTest::newRow("through a symbolic link to its folder") << "link";
    }
    void secondStartHandsOverToTheFirst() {
        QFETCH(QString, way);
        TestDatabase db;
        FirstStart first(db.path(), "answering");
        QCOMPARE(first.nextLine(), QString("ready"));
        QString path = db.path();
        if (way == "dots") path = db.folder() + "/Data/../Data/Kestrava.db";
        if (way == "link") {
            QVERIFY(QFile::link(db.folder() + "/Data", db.folder() + "/Other"));
            path = db.folder() + "/Other/Kestrava.db";
        }
        ScriptedDialogs dialogs;
        TSingleInstance second(path);
        QVERIFY(!second.claim());
        QCOMPARE(second.handOver(), 0);
        QCOMPARE(first.nextLine(), QString("shown"));
        QCOMPARE(dialogs.count(), 0);
    }

    void firstThatDoesNotAnswerIsToldOf() {
        TestDatabase db;
        FirstStart first(db.path(), "silent");
        QCOMPARE(first.nextLine(), QString("ready"));
        ScriptedDialogs dialogs;
        TSingleInstance second(db.path());
        second.setAnswerWaitMs(400);
        QVERIFY(!second.claim());
        QCOMPARE(second.handOver(), 1);
        QCOMPARE(dialogs.texts(), QStringList{TSingleInstance::noAnswerMessage(db.path())});
        QVERIFY(dialogs.last().text.startsWith("Kestrava 已经在运行，正在使用数据库“"));
    }

    // The lock goes with the process, and is the ledger's alone.
    void crashFreesTheLedger() {
        TestDatabase db;
        FirstStart first(db.path(), "answering");
        QCOMPARE(first.nextLine(), QString("ready"));
        TestDatabase otherLedger;
        QVERIFY(TSingleInstance(otherLedger.path()).claim());
        const QString address = QFile::decodeName(TInstanceLock(db.path()).publishedAddress());
        QVERIFY2(QFileInfo(address).exists(), qPrintable(address));
        first.crash();
        TSingleInstance second(db.path());
        QVERIFY(second.claim());
        // The crashed program's address does not stay behind.
        second.serve([] {});
        QVERIFY2(!QFileInfo(address).exists(), qPrintable(address));
        QVERIFY(QFileInfo(QFile::decodeName(TInstanceLock(db.path()).publishedAddress())).exists());
    }

    // Closing any handle on the database in the holder leaves the ledger held: the lock is
    // not one of the engine's POSIX locks.
    void closingAHandleKeepsTheLedgerHeld() {
        TestDatabase db;
        TInstanceLock lock(db.path());
        QCOMPARE(lock.acquire(), TInstanceLock::Outcome::Acquired);
        {
            QFile handle(db.path());
            QVERIFY(handle.open(QIODevice::ReadOnly));
            QFile lockFile(lock.lockPath());
            QVERIFY(lockFile.open(QIODevice::ReadOnly));
        }
        QProcess probe;
        probe.start("flock", {"--nonblock", "--exclusive", lock.lockPath(), "true"});
        QVERIFY(probe.waitForFinished(5000));
        QCOMPARE(probe.exitCode(), 1);  // flock(1): the lock is held
    }

    // Whatever command a crash interrupted, its work files go at the next start; everything
    // else in the folder stays.
    void startRemovesWhatACrashLeft() {
        TestDatabase db;
        const QString data = db.folder() + "/Data/";
        const QStringList leftovers{"Kestrava.db.tmp", "Kestrava.db.0a1b2c3d.tmp", "Kestrava.db.0a1b2c3d.tmp-journal",
                                    "Kestrava.db.before-restore.12345678.tmp", "Kestrava.bak.deadbeef.tmp",
                                    "Kestrava.bak.tmp"};
        const QStringList kept{"Kestrava.bak", "Kestrava.db.before-restore", "Kestrava.db.lock", "chosen.bak",
                               "Other.db.0a1b2c3d.tmp", "Kestrava.db.notes.tmp"};
        for (const QString& name : leftovers + kept) {
            QFile file(data + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left");
        }
        PrepareLedgerFolder(db.path());
        for (const QString& name : leftovers) QVERIFY2(!QFile::exists(data + name), qPrintable(name));
        for (const QString& name : kept) QVERIFY2(QFile::exists(data + name), qPrintable(name));
        QVERIFY(QFile::exists(db.path()));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], kHold) == 0)
        return runFirstStart(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
