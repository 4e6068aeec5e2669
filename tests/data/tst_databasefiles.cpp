// Backing up, restoring and compacting the database file: what each leaves on disk when it
// succeeds, and that a refused or failed command leaves every file as it was.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <sys/mount.h>

#include "data/files/databasefiles.h"
#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/ledger/schema.h"
#include "data/engine/steppoints.h"
#include "support/crashharness.h"
#include "support/testdatabase.h"
#include "support/unprivileged.h"

using CrashHarness::contentDigest;
using CrashHarness::fileDigest;

namespace {

// n incomes and n payouts in one statement each.
void addRecords(const TestDatabase& db, int n, const QString& person = QStringLiteral("张三")) {
    // The table name goes in through arg because SQL cannot bind an identifier; n and person are
    // bound in the order of the two question marks. For n = 50 the last row has i = 50: date
    // 2020-02-20, item 项目1 (50 % 7), amount 0.5 and note 备注50. Dates repeat after 900 rows.
    for (const char* table : {"income", "payout"})
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO %1 (riqi, renyuan, xiangmu, jine, beizhu) "
                               "SELECT date('2020-01-01', '+' || (i % 900) || ' days'), ?, '项目' || (i % 7), "
                               "i / 100.0, printf('备注%d', i) FROM n")
                    .arg(QLatin1String(table)),
                {n, person});
}

// Turns the expected exception into its text, so a test can check the wording. A command that
// finishes without throwing gives a null string, which then fails the caller's check for a
// message. Exceptions of other types pass through and fail the test by themselves.
QString expectFailure(const std::function<void()>& command) {
    try {
        command();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QString();
}

// Looks only in the folder itself, not below it. The "-journal" pattern catches SQLite's rollback
// journal, which would mean that a transaction on a file there was never finished.
bool workFilesLeft(const QString& folder) {
    return !QDir(folder).entryList({"*.tmp", "*-journal"}, QDir::Files).isEmpty();
}

// A small file system of its own, so that a write meets a full disk; unmounted on exit.
class SmallDisk {
public:
    // The mount point must exist before mount() is called. A refused mount does not throw: it
    // leaves mounted_ false, so that the test can skip itself and the destructor does not unmount
    // something it never mounted.
    explicit SmallDisk(const QString& where, int kilobytes) : path_(where) {
        QDir().mkpath(where);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        mounted_ = ::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount(QFile::encodeName(path_).constData());
    }
    bool mounted() const { return mounted_; }

private:
    QString path_;
    bool mounted_ = false;
};

}  // namespace

class TestDatabaseFiles : public QObject {
    Q_OBJECT

private slots:
    void backupTwiceReplacesTheFirst() {
        TestDatabase db;
        addRecords(db, 50);
        const QString backup = db.folder() + "/Data/Kestrava.bak";
        DatabaseFiles::BackupDatabase(db.path(), backup);
        QCOMPARE(contentDigest(backup), contentDigest(db.path()));

        // Makes the database differ from the first backup: 50 + 20 = 70 rows in each table. A
        // second backup that silently kept the old file would show 50 payouts at the end instead
        // of 70.
        addRecords(db, 20, "李四");
        const QByteArray second = contentDigest(db.path());
        DatabaseFiles::BackupDatabase(db.path(), backup);
        QCOMPARE(contentDigest(backup), second);
        QVERIFY(!workFilesLeft(db.folder() + "/Data"));
        // The copy is one the program opens as its database.
        TdataFm dm(backup, {});
        dm.DataModuleCreate();
        QCOMPARE(dm.Tbl_Payout->RecordCount(), 70);
    }

    void backupFailureKeepsThePreviousBackup() {
        TestDatabase db;
        addRecords(db, 30);
        const QString backup = db.folder() + "/Data/Kestrava.bak";
        DatabaseFiles::BackupDatabase(db.path(), backup);
        const QByteArray previous = fileDigest(backup);
        addRecords(db, 5);
        // The command fails with its work file complete and checked, just before the rename.
        setStepObserver([](const char* step) {
            if (qstrcmp(step, "work file checked") == 0) throw EDatabaseError("injected failure");
        });
        const auto stopWatching = qScopeGuard([] { setStepObserver(nullptr); });

        const QString message = expectFailure([&] { DatabaseFiles::BackupDatabase(db.path(), backup); });
        // A fault the program has no words of its own for: its text, in brackets.
        QCOMPARE(message, QStringLiteral("数据库备份失败，因为复制数据库时出错（injected failure）；数据库和原有的备份均未改变。"));
        QCOMPARE(fileDigest(backup), previous);
        QVERIFY(!workFilesLeft(db.folder() + "/Data"));
    }

    // The reason is told in one sentence, the engine's words left out where the program can
    // say what went wrong: a database no longer there, a folder that cannot be written.
    void backupFailureTellsWhy() {
        TestDatabase db;
        addRecords(db, 10);
        const QString gone = db.folder() + "/Data/gone.db";
        QCOMPARE(expectFailure([&] { DatabaseFiles::BackupDatabase(gone, db.folder() + "/Data/gone.bak"); }),
                 QStringLiteral("数据库备份失败，因为数据库文件“%1”已不在；数据库和原有的备份均未改变。")
                     .arg(QDir::toNativeSeparators(gone)));

        const QString locked = db.folder() + "/locked";
        QVERIFY(QDir().mkpath(locked));
        QVERIFY(Unprivileged::handOver({db.folder(), db.folder() + "/Data", db.path()}));
        const auto outcome = Unprivileged::run([&] {
            const QString message = expectFailure([&] { DatabaseFiles::BackupDatabase(db.path(), locked + "/Kestrava.bak"); });
            QCOMPARE(message, QStringLiteral("数据库备份失败，因为文件夹“%1”不能写入；数据库和原有的备份均未改变。")
                                  .arg(QDir::toNativeSeparators(locked)));
        });
        if (outcome == Unprivileged::Outcome::Impossible) QSKIP("cannot become an unprivileged user here");
        QVERIFY2(outcome == Unprivileged::Outcome::Passed, "the check failed as an unprivileged user (see above)");
        QVERIFY(QDir(locked).isEmpty());
    }

    void fullDiskDuringBackup() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("disk");
        // Room for the database (its search index and note counts included) and one backup.
        constexpr int diskKB = 2048;
        SmallDisk disk(folder, diskKB);
        if (!disk.mounted()) QSKIP("cannot mount a small file system here (needs root)");
        const QString database = folder + "/Kestrava.db";
        {
            TestDatabase source;
            addRecords(source, 900);
            QVERIFY(QFile::copy(source.path(), database));
        }
        const QString backup = folder + "/Kestrava.bak";
        DatabaseFiles::BackupDatabase(database, backup);
        const QByteArray previous = fileDigest(backup);
        // Room left for less than another copy of the database.
        QFile grow(folder + "/filler");
        QVERIFY(grow.open(QIODevice::WriteOnly));
        const qint64 databaseSize = QFileInfo(database).size();
        grow.write(QByteArray(int(diskKB * 1024 - 2 * databaseSize - 32 * 1024), 'x'));
        grow.close();
        const QByteArray databaseBefore = fileDigest(database);

        const QString message = expectFailure([&] { DatabaseFiles::BackupDatabase(database, backup); });
        QCOMPARE(message, QStringLiteral("数据库备份失败，因为备份所在的磁盘空间不足；数据库和原有的备份均未改变。"));
        QCOMPARE(fileDigest(backup), previous);
        QCOMPARE(fileDigest(database), databaseBefore);
        QVERIFY(!workFilesLeft(folder));
    }

    void restoreRefusesBadFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty file") << "empty" << "is not a Kestrava database";
        QTest::newRow("text file") << "text" << "not a database";
        QTest::newRow("truncated") << "truncated" << "";
        QTest::newRow("another program's database") << "foreign" << "is not a Kestrava database";
        QTest::newRow("a table missing") << "noTable" << "Table 'Debt_Option' not found";
        QTest::newRow("a column missing") << "noColumn" << "column 'jine' not found in table 'income'";
        QTest::newRow("a newer version") << "newer" << "newer version of Kestrava";
        QTest::newRow("a row against the rules") << "badRow" << "CHECK constraint failed";
    }
    // Starts from a good copy of another ledger and spoils it in the one way that kind names, so a
    // refusal can only come from that defect. Both digests are taken after the spoiling and just
    // before the call, which lets them show that neither the database nor the chosen file was
    // touched.
    void restoreRefusesBadFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestDatabase db;
        addRecords(db, 10);
        TestDatabase other;
        addRecords(other, 400, "李四");
        const QString source = other.folder() + "/chosen.bak";
        QVERIFY(QFile::copy(other.path(), source));
        const auto overwrite = [&](const QByteArray& bytes) {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        // Statements run on the chosen file by another tool, on one connection.
        const auto onSource = [&](const QStringList& statements) {
            {
                QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "source");
                c.setDatabaseName(source);
                QVERIFY(c.open());
                QSqlQuery query(c);
                for (const QString& sql : statements) QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
                query.finish();
                c.close();
            }
            QSqlDatabase::removeDatabase("source");
        };
        // SQLite opens a zero-length file as a valid, empty database whose application_id reads 0.
        // That is why this kind expects the same reason as "foreign" and not the one for a text
        // file.
        if (kind == "empty") overwrite({});
        if (kind == "text") overwrite("Household accounts\n2012-01-01;income;100\n");
        if (kind == "truncated") {
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            file.close();
            // The first half still holds the SQLite header and the application_id, so the file
            // looks like the right kind of database; what gives it away is the missing pages.
            overwrite(bytes.left(bytes.size() / 2));
        }
        // Only the identifier changes. All tables and rows stay valid, so the refusal has to rest
        // on application_id alone.
        if (kind == "foreign") onSource({"PRAGMA application_id = 0"});
        if (kind == "noTable") onSource({"DROP TABLE Debt_Option"});
        // The kept totals read every column: the engine refuses the drop while they are there.
        if (kind == "noColumn")
            onSource(RemovalStatements(FindTotalsStatements()) << QStringLiteral("ALTER TABLE income DROP COLUMN jine"));
        if (kind == "newer") onSource({QStringLiteral("PRAGMA user_version = %1").arg(TConnection::kSchemaVersion + 1)});
        // A date no entry path of the program lets in, written past the rules.
        if (kind == "badRow")
            onSource({"PRAGMA ignore_check_constraints = ON", "UPDATE income SET riqi = '2020-13-45' WHERE rowid = 3"});
        const QByteArray database = fileDigest(db.path());
        const QByteArray chosen = fileDigest(source);

        const QString message = expectFailure([&] { DatabaseFiles::PrepareRestore(source, db.path()); });
        QVERIFY2(message.startsWith(QStringLiteral("不能从 '%1' 恢复，数据库未改变：").arg(source)), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        // The message is to speak of the file the user chose; the name of a work file would mean
        // nothing to them.
        QVERIFY2(!message.contains(".tmp"), qPrintable(message));
        QCOMPARE(fileDigest(db.path()), database);
        QCOMPARE(fileDigest(source), chosen);
        QVERIFY(!workFilesLeft(db.folder() + "/Data"));
        // A refusal has to come before the current database is set aside, so no safety copy may
        // exist yet.
        QVERIFY(!QFile::exists(DatabaseFiles::SafetyCopy(db.path())));
    }

    void restoreReplacesAndKeepsTheReplacedDatabase() {
        TestDatabase db;
        addRecords(db, 10);
        const QByteArray replaced = contentDigest(db.path());
        TestDatabase other;
        addRecords(other, 40, "李四");
        const QByteArray restored = contentDigest(other.path());

        for (int round = 0; round < 2; ++round) {  // a second restore replaces the safety copy too
            // Restoring has two stages. PrepareRestore builds a work file and returns its path
            // while the database stays as it was; PutRestoreInPlace then swaps it in. In round 0
            // the safety copy receives the 10-record ledger. In round 1 the database already holds
            // the 40 records, so the safety copy must now hold those and no longer the first
            // ledger.
            const QString work = DatabaseFiles::PrepareRestore(other.path(), db.path());
            QCOMPARE(contentDigest(db.path()), round == 0 ? replaced : restored);
            DatabaseFiles::PutRestoreInPlace(work, db.path());
            QCOMPARE(contentDigest(db.path()), restored);
            QCOMPARE(contentDigest(DatabaseFiles::SafetyCopy(db.path())), round == 0 ? replaced : restored);
            QVERIFY(!workFilesLeft(db.folder() + "/Data"));
        }
    }

    // The restore that matters most: the database is gone or damaged and the program could
    // not open it at start.
    void restoreOverALostDatabase_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("missing") << false;
        QTest::newRow("damaged") << true;
    }
    void restoreOverALostDatabase() {
        QFETCH(bool, damaged);
        TestDatabase db;
        TestDatabase other;
        addRecords(other, 40);
        QFile::remove(db.path());
        if (damaged) {
            QFile file(db.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("what is left of a ledger");
        }
        // fileDigest answers "missing" for a file that is not there. The check below uses this to
        // require that no safety copy appears when there was no database to keep.
        const QByteArray lost = fileDigest(db.path());
        // The target is absent or unreadable here, so PrepareRestore must not depend on being able
        // to open it, and the swap must work with nothing to replace.
        DatabaseFiles::PutRestoreInPlace(DatabaseFiles::PrepareRestore(other.path(), db.path()), db.path());
        QCOMPARE(contentDigest(db.path()), contentDigest(other.path()));
        // A damaged file is kept too: it may still hold something worth rescuing.
        QCOMPARE(fileDigest(DatabaseFiles::SafetyCopy(db.path())), damaged ? lost : QByteArray("missing"));
        TdataFm dm(db.path(), {});
        dm.DataModuleCreate();
        QCOMPARE(dm.Tbl_Income->RecordCount(), 40);
    }

    // Another program is in the middle of a write and stays there past the busy time, or has
    // the file open in the write-ahead log (whose files beside it a replaced file would meet):
    // each command reports the database locked and leaves every file as it was.
    void commandsWaitForAnotherWriterThenReport_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("writing");
        for (const char* command : {"backup", "compact", "restore"}) {
            QTest::addRow("%s, another program writing", command) << command << true;
            QTest::addRow("%s, another program reading through the log", command) << command << false;  // backup: made
        }
    }
    void commandsWaitForAnotherWriterThenReport() {
        QFETCH(QString, command);
        QFETCH(bool, writing);
        TestDatabase db;
        addRecords(db, 20);
        TestDatabase other;
        addRecords(other, 5, "李四");
        const QString backup = db.folder() + "/Data/Kestrava.bak";
        DatabaseFiles::BackupDatabase(db.path(), backup);
        const QByteArray backupBefore = fileDigest(backup);
        DatabaseFiles::MaintenanceLock::setBusyTimeoutMs(300);
        const auto restoreTimeout = qScopeGuard([] { DatabaseFiles::MaintenanceLock::setBusyTimeoutMs(10000); });
        QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "writer");
        writer.setDatabaseName(db.path());
        QVERIFY(writer.open());
        QSqlQuery reading(writer);
        if (writing) {
            QSqlQuery(writer).exec("BEGIN IMMEDIATE");
            QSqlQuery(writer).exec("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES ('2026-12-14', '他', '工资', 1)");
        } else {
            QSqlQuery log(writer);
            QVERIFY(log.exec("PRAGMA journal_mode = WAL") && log.next());
            QCOMPARE(log.value(0).toString(), QStringLiteral("wal"));
            QVERIFY(reading.exec("SELECT Id FROM income") && reading.next());
        }
        const QByteArray databaseBefore = fileDigest(db.path());

        QElapsedTimer clock;
        clock.start();
        // A backup replaces nothing: a reader (an automatic backup copying) does not hold it up.
        const bool copiesBesideReader = command == "backup" && !writing;
        if (copiesBesideReader) {
            DatabaseFiles::BackupDatabase(db.path(), backup);
            QVERIFY2(clock.elapsed() < 250, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(DatabaseFiles::CountLedgerRecords(backup).income, 20);
        } else {
            const QString message = expectFailure([&] {
                if (command == "backup") DatabaseFiles::BackupDatabase(db.path(), backup);
                if (command == "compact") DatabaseFiles::CompactDatabase(db.path());
                if (command == "restore") DatabaseFiles::RestoreDatabase(other.path(), db.path());
            });
            QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
            if (command == "backup")
                QCOMPARE(message, QStringLiteral("数据库备份失败，因为数据库正被另一个程序使用；数据库和原有的备份均未改变。"));
            else
                QVERIFY2(message.contains("database is locked") && message.contains("未改变"), qPrintable(message));
        }
        if (writing) QSqlQuery(writer).exec("COMMIT");
        reading.finish();
        writer.close();
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase("writer");
        if (!copiesBesideReader) QCOMPARE(fileDigest(backup), backupBefore);
        QCOMPARE(TestDatabase::scalarOn(db.path(), "SELECT count(*) FROM income").toInt(), writing ? 21 : 20);
        if (writing)
            QVERIFY(fileDigest(db.path()) != databaseBefore);  // the writer's commit, nothing else
        else
            QCOMPARE(fileDigest(db.path()), databaseBefore);
        QVERIFY(!workFilesLeft(db.folder() + "/Data"));
        QVERIFY(!QFile::exists(DatabaseFiles::SafetyCopy(db.path())));
    }

    // Work files are the command's own, and what a crash left of any command goes first.
    void workFilesOfEachCommandAreItsOwn() {
        TestDatabase db;
        const QString first = DatabaseFiles::WorkFile(db.path());
        const QString second = DatabaseFiles::WorkFile(db.path());
        // Two calls for the same database must give different names, so that two commands never
        // write to the same work file. IsWorkFile therefore has to recognise a whole family of
        // names, including those made for the safety copy.
        QVERIFY(first != second);
        QVERIFY(DatabaseFiles::IsWorkFile(first, db.path()));
        QVERIFY(DatabaseFiles::IsWorkFile(DatabaseFiles::WorkFile(DatabaseFiles::SafetyCopy(db.path())), db.path()));
        QVERIFY(!DatabaseFiles::IsWorkFile(db.path(), db.path()));
        QVERIFY(!DatabaseFiles::IsWorkFile(db.folder() + "/Data/Kestrava.bak", db.path()));
        // A leftover chosen as the source of a restore is refused before the leftovers go.
        QFile leftover(first);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        // The leftover is an empty file, which would also be refused as not being a Kestrava
        // database. Checking for this particular message proves that it was turned away for its
        // name.
        const QString message = expectFailure([&] { DatabaseFiles::RestoreDatabase(first, db.path()); });
        QVERIFY2(message.contains("这是程序自己的工作文件"), qPrintable(message));
    }

    void compactKeepsTheDataAndDropsFreePages() {
        TestDatabase db;
        addRecords(db, 3000);
        // Leaves 100 of the 3000 incomes and all the payouts, so the file holds many free pages
        // beside data that must survive. The digest is taken after this, as it is the remaining
        // content that has to stay equal.
        db.exec("DELETE FROM income WHERE rowid > 100");
        const QByteArray content = contentDigest(db.path());
        const qint64 before = QFileInfo(db.path()).size();
        // A work file left by an earlier run that died.
        QFile stale(DatabaseFiles::WorkFile(db.path()));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("left over");
        stale.close();

        DatabaseFiles::CompactDatabase(db.path());
        QCOMPARE(contentDigest(db.path()), content);
        // The search index keeps its own record of deleted rows until it merges them, so the
        // file shrinks by its free pages, not by all the deleted records' bytes.
        QCOMPARE(TestDatabase::scalarOn(db.path(), "PRAGMA freelist_count").toInt(), 0);
        // At least a sixth of the file has to go: a file of 600000 bytes must end below 500000.
        QVERIFY2(QFileInfo(db.path()).size() < before * 5 / 6, "free pages were kept");
        QVERIFY(!workFilesLeft(db.folder() + "/Data"));
    }

    void commandsReportTheirProgress_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("back up") << "backup";
        QTest::newRow("compact") << "compact";
        QTest::newRow("restore") << "restore";
    }
    void commandsReportTheirProgress() {
        QFETCH(QString, command);
        TestDatabase db;
        // Enough rows for a command to pass through more than five progress reports; a small
        // ledger could be finished in fewer.
        addRecords(db, 20000);
        QList<int> reported;
        const auto progress = [&](int percent) { reported << percent; };
        if (command == "backup") DatabaseFiles::BackupDatabase(db.path(), db.folder() + "/Data/Kestrava.bak", progress);
        if (command == "compact") DatabaseFiles::CompactDatabase(db.path(), progress);
        // The ledger serves as the source here and the target does not exist. Only the preparing
        // stage is run, so the reports checked are those of building the work file.
        if (command == "restore") DatabaseFiles::PrepareRestore(db.path(), db.folder() + "/Data/Other.db", progress);
        QVERIFY2(reported.size() > 5, "too few reports to keep a window painted");
        // Equal neighbours are allowed, so 10, 10, 20 passes while 10, 20, 15 does not. Once the
        // order is known, checking the first and last values bounds all the others, and the size
        // check above ensures that both exist.
        QVERIFY(std::is_sorted(reported.begin(), reported.end()));
        QVERIFY(reported.first() >= 0 && reported.last() <= 100);
    }

    void connectionReopenedAfterAFailedCommand() {
        TestDatabase db;
        db.addIncome("2020-01-01", "张三", "工资", 1);
        TdataFm* dm = db.openDataModule();
        const QString message = expectFailure([&] {
            DatabaseFiles::WithConnectionClosed(dm, [&] {
                // The work must find the connection closed, as replacing the database file under
                // an open one would leave it on the old file.
                QVERIFY(!dm->Connect_Data->Connected());
                throw EDatabaseError("the work failed");
            });
        });
        // An exact comparison: WithConnectionClosed passes the exception on without adding words
        // of its own, and reopens the connection and its tables on the way out.
        QCOMPARE(message, QString("the work failed"));
        QVERIFY(dm->Tbl_Income->Active());
        QCOMPARE(dm->Tbl_Income->RecordCount(), 1);
    }
};

// Runs the tests with a QCoreApplication, so they need no display; Qt's SQL drivers do need an
// application object.
QTEST_GUILESS_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
