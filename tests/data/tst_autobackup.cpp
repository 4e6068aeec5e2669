// Automatic backups: when one is due, which are kept as they age, that a backup counts only
// once read back with the database's records, that a damaged database or a folder that
// fails or fills gives no backup and harms none, that a backup killed partway leaves the
// database and every earlier backup whole, its work file removed before the next one, and
// that the settings read back as written.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

#include "data/files/autobackup.h"
#include "data/files/databasefiles.h"
#include "data/engine/errors.h"
#include "data/engine/steppoints.h"
#include "support/crashharness.h"
#include "support/testdatabase.h"

using AutoBackup::Occasion;
using AutoBackup::Outcome;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(21, 30));

void addRecords(const TestDatabase& db, int n) {
    for (const char* table : {"income", "payout"})
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO %1 (riqi, renyuan, xiangmu, jine) "
                               "SELECT date('2020-01-01', '+' || (i % 900) || ' days'), '张三', '项目', i / 8.0 FROM n")
                    .arg(QLatin1String(table)),
                {n});
}

// Backups with made-up ages in folder: one file per time, copies of the database.
void fakeBackups(const QString& database, const QString& folder, const QList<QDateTime>& times) {
    QDir().mkpath(folder);
    for (const QDateTime& taken : times) QFile::copy(database, QDir(folder).filePath(AutoBackup::FileNameFor(database, taken)));
}

// While it lives, this process may write no file beyond a size, as on a disk that is full:
// a write past it fails (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous_;
        limited.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// A save of another handle that does not wait for any lock: false where it met one.
bool saveWithoutWaiting(const QString& database) {
    bool saved = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saver"));
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        saved = db.open() && QSqlQuery(db).exec(QStringLiteral(
                                 "INSERT INTO payout (riqi, renyuan, xiangmu, jine) VALUES ('2026-12-14', '李四', '餐饮', 1)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("saver"));
    return saved;
}

// The journal a database file names in its header: 1 the rollback journal, 2 the write-ahead log.
int journalInHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray header = file.read(19);
    return header.size() == 19 ? header.at(18) : 0;
}

QStringList namesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

}  // namespace

class TestAutoBackup : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setStepObserver(nullptr); }

    void whenABackupIsDue_data() {
        QTest::addColumn<int>("occasion");
        QTest::addColumn<qint64>("lastSecondsAgo");  // -1: none yet
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("due");
        QTest::newRow("exit after changes") << int(Occasion::Exit) << qint64(3600) << true << true;
        QTest::newRow("exit without changes") << int(Occasion::Exit) << qint64(3600) << false << false;
        QTest::newRow("exit after changes, a backup 30 s ago") << int(Occasion::Exit) << qint64(30) << true << false;
        QTest::newRow("exit after changes, none yet") << int(Occasion::Exit) << qint64(-1) << true << true;
        QTest::newRow("start, none yet") << int(Occasion::Start) << qint64(-1) << false << true;
        QTest::newRow("start, the last a day and a minute old") << int(Occasion::Start) << qint64(86460) << false << true;
        QTest::newRow("start, the last from this morning") << int(Occasion::Start) << qint64(8 * 3600) << false << false;
    }
    void whenABackupIsDue() {
        QFETCH(int, occasion);
        QFETCH(qint64, lastSecondsAgo);
        QFETCH(bool, changed);
        QFETCH(bool, due);
        const QDateTime last = lastSecondsAgo < 0 ? QDateTime() : kNow.addSecs(-lastSecondsAgo);
        QCOMPARE(AutoBackup::Due(Occasion(occasion), kNow, last, changed), due);
    }

    void namesSortByTime() {
        const QString ledger = "/home/someone/Kestrava/Data/Kestrava.db";
        const QDateTime earlier(QDate(2026, 9, 3), QTime(7, 5));
        const QString mark = AutoBackup::LedgerMark(ledger);
        QCOMPARE(AutoBackup::FileNameFor(ledger, kNow), QString("Kestrava-%1-2026-12-14-2130.db").arg(mark));
        QVERIFY(mark != AutoBackup::LedgerMark("/media/stick/Data/Kestrava.db"));
        QVERIFY(AutoBackup::FileNameFor(ledger, earlier) < AutoBackup::FileNameFor(ledger, kNow));
        QCOMPARE(AutoBackup::TakenFromName(AutoBackup::FileNameFor(ledger, earlier)), earlier);
        // The names of earlier versions, without a ledger's mark.
        QCOMPARE(AutoBackup::TakenFromName("Kestrava-2026-12-14-2130.db"), kNow);
        QVERIFY(!AutoBackup::TakenFromName("Kestrava.bak").isValid());
        QVERIFY(!AutoBackup::TakenFromName("Kestrava-2026-12-14-2130.db.0a1b2c3d.tmp").isValid());
    }

    // Two ledgers back up into one folder (a stick): each thins out and clears up its own
    // backups only. Backups named by earlier versions count for both and are never thinned.
    void ledgersSharingAFolderKeepTheirBackupsApart() {
        TestDatabase first, second;
        addRecords(first, 5);
        addRecords(second, 7);
        const QString folder = first.folder() + "/stick";
        const QList<QDateTime> days{kNow.addDays(-30), kNow.addDays(-20), kNow.addDays(-10)};
        fakeBackups(second.path(), folder, days);
        QFile::copy(first.path(), folder + "/Kestrava-2026-01-01-0800.db");
        const QString othersWork = QDir(folder).filePath(AutoBackup::FileNameFor(second.path(), kNow) + ".0a1b2c3d.tmp");
        QVERIFY(QFile::copy(second.path(), othersWork));
        const QStringList before = namesIn(folder);
        AutoBackup::Retention keepOne;
        keepOne.daily = keepOne.weekly = keepOne.monthly = 1;

        const Outcome made = AutoBackup::Take(first.path(), folder, kNow, keepOne);
        QCOMPARE(int(made.kind), int(Outcome::Kind::Made));
        // Nothing of the other ledger's went, its backup under way included.
        QStringList expected = before;
        expected << QFileInfo(made.path).fileName();
        expected.sort();
        QCOMPARE(namesIn(folder), expected);
        QCOMPARE(AutoBackup::LastBackup(folder, second.path()), kNow.addDays(-10));
        QCOMPARE(AutoBackup::LastBackup(folder, first.path()), kNow);

        // The second ledger's own thinning leaves the first's backup and the unmarked one.
        const Outcome secondMade = AutoBackup::Take(second.path(), folder, kNow.addSecs(120), keepOne);
        QCOMPARE(int(secondMade.kind), int(Outcome::Kind::Made));
        const QStringList after = namesIn(folder);
        QVERIFY(after.contains(QFileInfo(made.path).fileName()));
        QVERIFY(after.contains("Kestrava-2026-01-01-0800.db"));
        for (const QDateTime& day : days) QVERIFY(!after.contains(AutoBackup::FileNameFor(second.path(), day)));
        QVERIFY(!after.contains(QFileInfo(othersWork).fileName()));
    }

    // A backup at 21:30 on each of 500 days: which are kept.
    void keptAsTheyAge_data() {
        QTest::addColumn<int>("daily");
        QTest::addColumn<int>("weekly");
        QTest::addColumn<int>("monthly");
        QTest::addColumn<bool>("keepAll");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QDate>("oldestKept");
        // 7 days, 4 Sundays (two of them among the 7 days), 12 month ends (one among them).
        QTest::newRow("7 daily, 4 weekly, 12 monthly") << 7 << 4 << 12 << false << 7 + 2 + 11 << QDate(2026, 1, 31);
        QTest::newRow("days only") << 3 << 0 << 0 << false << 3 << QDate(2026, 12, 12);
        QTest::newRow("keep all") << 7 << 4 << 12 << true << 500 << QDate(2025, 8, 2);
    }
    void keptAsTheyAge() {
        QFETCH(int, daily);
        QFETCH(int, weekly);
        QFETCH(int, monthly);
        QFETCH(bool, keepAll);
        QFETCH(int, kept);
        QFETCH(QDate, oldestKept);
        QList<QDateTime> taken;
        for (int day = 0; day < 500; ++day) taken << kNow.addDays(-day);
        const QList<int> keep = AutoBackup::Kept(taken, {daily, weekly, monthly, keepAll});
        QCOMPARE(keep.size(), kept);
        QCOMPARE(keep.first(), 0);  // the newest, always
        QCOMPARE(taken[keep.last()].date(), oldestKept);
    }

    // Thinning happens after a new backup is verified, never before: a failed one leaves every
    // older backup, also those that a good one would have thinned out.
    void olderOnesGoOnlyAfterANewerOneIsVerified() {
        TestDatabase db;
        addRecords(db, 200);
        const QString folder = AutoBackup::DefaultFolder(db.path());
        QList<QDateTime> times;
        for (int day = 1; day <= 20; ++day) times << kNow.addDays(-day);
        fakeBackups(db.path(), folder, times);
        const QStringList before = namesIn(folder);

        setStepObserver([](const char* step) {
            if (qstrcmp(step, "work file checked") == 0) throw EDatabaseError("injected failure");
        });
        const Outcome failed = AutoBackup::Take(db.path(), folder, kNow, {});
        QCOMPARE(int(failed.kind), int(Outcome::Kind::Failed));
        QCOMPARE(failed.message, QStringLiteral("自动备份失败，因为复制数据库时出错（injected failure）；原有的备份均未改变。"));
        QCOMPARE(namesIn(folder), before);

        setStepObserver(nullptr);
        const auto named = [&](const char* time) {
            return AutoBackup::FileNameFor(db.path(), QDateTime::fromString(time, "yyyy-MM-dd-HHmm"));
        };
        const Outcome made = AutoBackup::Take(db.path(), folder, kNow, {});
        QCOMPARE(int(made.kind), int(Outcome::Kind::Made));
        QCOMPARE(made.path, QDir(folder).filePath(named("2026-12-14-2130")));
        // The new one, the six days before it, and the newest of each older week and month.
        const QStringList after = namesIn(folder);
        QVERIFY(after.contains(named("2026-12-14-2130")));
        QVERIFY(after.contains(named("2026-12-08-2130")));
        QVERIFY(!after.contains(named("2026-12-07-2130")));  // a Monday
        QVERIFY(after.contains(named("2026-11-30-2130")));   // the end of November
        QVERIFY(after.size() < before.size());
    }

    // What the list shows of each backup is read from that file.
    void listReadsEachBackup() {
        TestDatabase db;
        addRecords(db, 50);
        const QString folder = AutoBackup::DefaultFolder(db.path());
        QCOMPARE(int(AutoBackup::Take(db.path(), folder, kNow.addDays(-1), {}).kind), int(Outcome::Kind::Made));
        addRecords(db, 10);
        db.addBank("2026-12-01", "张三", "银行-1", "存款", 9);
        DatabaseFiles::BackupDatabase(db.path(), DatabaseFiles::ManualBackup(db.path()));
        QCOMPARE(int(AutoBackup::Take(db.path(), folder, kNow, {}).kind), int(Outcome::Kind::Made));

        const QList<AutoBackup::Entry> list = AutoBackup::List(folder, DatabaseFiles::ManualBackup(db.path()));
        QCOMPARE(list.size(), 3);
        const AutoBackup::Entry& oldest = list.last();
        QCOMPARE(oldest.taken, kNow.addDays(-1));
        QVERIFY(oldest.verified && oldest.readable && !oldest.manual);
        QCOMPARE(oldest.records, (DatabaseFiles::LedgerCounts{50, 50, 0}));
        QCOMPARE(oldest.size, QFileInfo(oldest.path).size());
        QVERIFY(std::any_of(list.begin(), list.end(), [](const AutoBackup::Entry& e) {
            return e.manual && e.records == DatabaseFiles::LedgerCounts{60, 60, 1};
        }));
        QCOMPARE(AutoBackup::LastBackup(folder, db.path()), kNow);
    }

    // A damaged database is never backed up, and the backups there are stay.
    void damagedDatabaseGivesNoBackup() {
        TestDatabase db;
        addRecords(db, 300);
        const QString folder = AutoBackup::DefaultFolder(db.path());
        fakeBackups(db.path(), folder, {kNow.addDays(-1)});
        db.damageFreePages();
        const Outcome outcome = AutoBackup::Take(db.path(), folder, kNow, {});
        QCOMPARE(int(outcome.kind), int(Outcome::Kind::SourceDamaged));
        QVERIFY2(outcome.message.startsWith(AutoBackup::DamagedSourceMessage()), qPrintable(outcome.message));
        QCOMPARE(namesIn(folder), QStringList{AutoBackup::FileNameFor(db.path(), kNow.addDays(-1))});
    }

    // A folder that cannot be made or written fails the backup with a message; the next
    // occasion, with the folder back, succeeds.
    void folderThatFailsIsReportedAndTriedAgain() {
        TestDatabase db;
        addRecords(db, 20);
        const QString folder = db.folder() + "/usb/Backups";
        QFile blocker(db.folder() + "/usb");  // a file where the folder should be: gone USB disk
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Outcome failed = AutoBackup::Take(db.path(), folder, kNow, {});
        QCOMPARE(int(failed.kind), int(Outcome::Kind::Failed));
        QCOMPARE(failed.message, QStringLiteral("自动备份失败，因为无法建立备份文件夹“%1”；原有的备份均未改变。")
                                     .arg(QDir::toNativeSeparators(folder)));
        QVERIFY(QFile::remove(db.folder() + "/usb"));
        QCOMPARE(int(AutoBackup::Take(db.path(), folder, kNow.addSecs(120), {}).kind), int(Outcome::Kind::Made));
    }

    // A destination that takes no more partway (a limit on file size, as a FAT32 stick has):
    // no backup and no work file, the earlier backup
    // as it was; the next occasion, with room again, makes one.
    void folderThatFillsIsReportedAndTriedAgain() {
        TestDatabase db;
        addRecords(db, 3000);
        const QString folder = AutoBackup::DefaultFolder(db.path());
        fakeBackups(db.path(), folder, {kNow.addDays(-1)});
        const QString earlier = QDir(folder).filePath(AutoBackup::FileNameFor(db.path(), kNow.addDays(-1)));
        const QByteArray earlierBytes = CrashHarness::fileDigest(earlier);
        Outcome failed;
        {
            const FileSizeLimit full(QFileInfo(db.path()).size() / 2);
            failed = AutoBackup::Take(db.path(), folder, kNow, {});
        }
        QCOMPARE(int(failed.kind), int(Outcome::Kind::Failed));
        QCOMPARE(failed.message,
                 QStringLiteral("自动备份失败，因为备份文件超出了备份所在磁盘允许的文件大小；原有的备份均未改变。"));
        QCOMPARE(namesIn(folder), QStringList{AutoBackup::FileNameFor(db.path(), kNow.addDays(-1))});
        QCOMPARE(CrashHarness::fileDigest(earlier), earlierBytes);
        QCOMPARE(int(AutoBackup::Take(db.path(), folder, kNow.addSecs(120), {}).kind), int(Outcome::Kind::Made));
    }

    // The settings as the options window writes them and the program reads them; counts
    // written by hand that no backup could keep by keep at least the newest.
    void settingsReadBackAsWritten() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("kestrava.ini");
        const AutoBackup::Settings none = AutoBackup::ReadSettings(ini);
        QVERIFY(none.folder.isEmpty());
        QCOMPARE(none.folderFor(dir.filePath("Data/Kestrava.db")), dir.filePath("Data/Backups"));
        QCOMPARE(QList<int>({none.retention.daily, none.retention.weekly, none.retention.monthly}), QList<int>({7, 4, 12}));
        QVERIFY(!none.retention.keepAll);

        AutoBackup::WriteSettings(ini, {"/media/usb/备份", {.daily = 3, .weekly = 2, .monthly = 24, .keepAll = true}});
        const AutoBackup::Settings read = AutoBackup::ReadSettings(ini);
        QCOMPARE(read.folderFor(dir.filePath("Data/Kestrava.db")), QString("/media/usb/备份"));
        QCOMPARE(QList<int>({read.retention.daily, read.retention.weekly, read.retention.monthly}), QList<int>({3, 2, 24}));
        QVERIFY(read.retention.keepAll);

        QSettings byHand(ini, QSettings::IniFormat);
        byHand.setValue("AutoBackup/Daily", "七");
        byHand.setValue("AutoBackup/Weekly", -2);
        byHand.sync();
        QCOMPARE(AutoBackup::ReadSettings(ini).retention.daily, 1);
        QCOMPARE(AutoBackup::ReadSettings(ini).retention.weekly, 1);
    }

    // Killed at each step: the database and the earlier backup stay whole, and the work
    // file is gone before the next backup.
    void killedBackupHarmsNothing_data() {
        QTest::addColumn<QByteArray>("step");
        for (const char* step : {"work file written", "work file synced", "work file checked", "work file renamed"})
            QTest::newRow(step) << QByteArray(step);
    }
    void killedBackupHarmsNothing() {
        QFETCH(QByteArray, step);
        TestDatabase db;
        addRecords(db, 500);
        const QString folder = AutoBackup::DefaultFolder(db.path());
        QCOMPARE(int(AutoBackup::Take(db.path(), folder, kNow.addDays(-1), {}).kind), int(Outcome::Kind::Made));
        const QString earlier = QDir(folder).filePath(AutoBackup::FileNameFor(db.path(), kNow.addDays(-1)));
        const QByteArray earlierBytes = CrashHarness::fileDigest(earlier);
        const QByteArray content = CrashHarness::contentDigest(db.path());

        const auto ending = CrashHarness::runKilled([] {}, [&] { AutoBackup::Take(db.path(), folder, kNow, {}); },
                                                    CrashHarness::KillPoint::atStep(step));
        QCOMPARE(int(ending), int(CrashHarness::Ending::Killed));
        QCOMPARE(CrashHarness::contentDigest(db.path()), content);
        QCOMPARE(CrashHarness::fileDigest(earlier), earlierBytes);
        AutoBackup::RemoveLeftovers(folder, db.path());
        for (const QString& name : namesIn(folder))
            QVERIFY2(AutoBackup::TakenFromName(name).isValid(), qPrintable(name));
        const QString latest = QDir(folder).filePath(AutoBackup::FileNameFor(db.path(), kNow));
        if (QFile::exists(latest)) QCOMPARE(CrashHarness::contentDigest(latest), content);
    }

    // The program keeps its file in the write-ahead log: saves during a backup neither wait
    // for it nor change what it holds. The backup is the file as it was when the copy began,
    // with the rollback journal like every file the program makes.
    void savesDuringABackupOfTheLogNeitherWaitNorLand() {
        TestDatabase db;
        addRecords(db, 20000);
        db.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        QCOMPARE(journalInHeader(db.path()), 2);
        const QString folder = AutoBackup::DefaultFolder(db.path());
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(AutoBackup::FileNameFor(db.path(), kNow));
        int saves = 0;
        const DatabaseFiles::LedgerCounts counts =
            DatabaseFiles::BackupWhileInUse(db.path(), target, [&](int percent) {
                if (percent <= 0 || percent >= 60) return;
                ++saves;
                QVERIFY(saveWithoutWaiting(db.path()));
            });
        QVERIFY(saves > 0);
        QCOMPARE(counts, (DatabaseFiles::LedgerCounts{20000, 20000, 0}));
        QCOMPARE(DatabaseFiles::CountLedgerRecords(target), counts);
        QCOMPARE(TestDatabase::scalarOn(db.path(), "SELECT count(*) FROM payout").toInt(), 20000 + saves);
        QCOMPARE(journalInHeader(target), 1);
        QVERIFY(!QFile::exists(target + "-wal"));
    }

    // The runner works off the calling thread and tells its end there.
    void runnerTellsItsEnd() {
        TestDatabase db;
        addRecords(db, 100);
        AutoBackup::TBackupRunner runner;
        QSignalSpy finished(&runner, &AutoBackup::TBackupRunner::finished);
        QVERIFY(runner.start(db.path(), AutoBackup::DefaultFolder(db.path()), {}));
        QVERIFY(finished.wait(30000));
        const auto outcome = finished.first().first().value<Outcome>();
        QCOMPARE(int(outcome.kind), int(Outcome::Kind::Made));
        QCOMPARE(runner.progress(), 100);
        QVERIFY(!runner.running());
    }
};

QTEST_GUILESS_MAIN(TestAutoBackup)
#include "tst_autobackup.moc"
