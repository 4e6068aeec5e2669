#include "data/files/databasefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

#include "data/engine/errors.h"
#include "data/files/logowner.h"
#include "data/ledger/frmdata.h"
#include "data/engine/steppoints.h"

namespace DatabaseFiles {
namespace {

// Pages copied per backup step (of 4 KiB each): small enough to report progress often.
constexpr int kPagesPerStep = 512;
// Pages per step of a backup taken while the program works. Each step holds the engine's
// read lock on the database, and a save that commits meanwhile waits for the step's end:
// 1 MiB takes a millisecond or two. Smaller steps would make the whole copy slower, and
// with it more likely to be started again by a save.
constexpr int kPagesPerStepWhileInUse = 256;
// Pages of a backup taken while the program works that may wait in memory for the disk.
constexpr int kPagesPerSyncWhileInUse = 2048;
// Engine instructions between two progress calls during a long statement.
constexpr int kInstructionsPerCall = 20000;
constexpr int kBusyTimeoutMs = 10000;
std::atomic<int> lockBusyTimeoutMs{kBusyTimeoutMs};

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A fault of the engine with its primary result code, or of the system with its errno: a
// backup's message tells the user its reason from them. Every other reader takes them as the
// EDatabaseError they are.
class EEngineFault : public EDatabaseError {
public:
    // systemError: the errno behind the engine's fault, where the system had one.
    EEngineFault(const QString& message, int code, int systemError)
        : EDatabaseError(message), code(code & 0xff), systemError(systemError) {}
    int code;
    int systemError;
};
class ESystemFault : public EDatabaseError {
public:
    ESystemFault(const QString& message, int error) : EDatabaseError(message), error(error) {}
    int error;
};
// A fault whose message is already the reason told to the user.
class EToldReason : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

[[noreturn]] void failWithErrno(const QString& what, const QString& path) {
    const int error = errno;
    throw ESystemFault(QStringLiteral("%1 '%2': %3").arg(what, native(path), QString::fromLocal8Bit(std::strerror(error))),
                       error);
}

// A handle of our own on one file, closed on every exit.
class EngineHandle {
public:
    EngineHandle(const QString& path, int flags, int busyTimeoutMs = kBusyTimeoutMs) {
        // A file only read may lie on read-only media: opened with the engine's support for it.
        const QByteArray readOnly = (flags & SQLITE_OPEN_READONLY) ? LogOwner::ReadOnlyMediaParameters(path) : QByteArray();
        const QByteArray name = readOnly.isEmpty()
            ? QFile::encodeName(path)
            : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + '?' + readOnly;
        const int rc = sqlite3_open_v2(name.constData(), &db_, flags | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) {
            const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
            const int systemError = db_ ? sqlite3_system_errno(db_) : 0;
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw EEngineFault(QStringLiteral("%1: '%2'").arg(message, native(path)), rc, systemError);
        }
        sqlite3_extended_result_codes(db_, 0);
        sqlite3_busy_timeout(db_, busyTimeoutMs);
    }
    ~EngineHandle() { sqlite3_close_v2(db_); }
    EngineHandle(const EngineHandle&) = delete;
    EngineHandle& operator=(const EngineHandle&) = delete;

    operator sqlite3*() const { return db_; }

    [[noreturn]] void fail() const {
        throw EEngineFault(QString::fromUtf8(sqlite3_errmsg(db_)), sqlite3_errcode(db_), sqlite3_system_errno(db_));
    }
    int errorCode() const { return sqlite3_errcode(db_); }

    void exec(const char* sql) const {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }

    // Calls progress with the value that percent() gives, every so many engine instructions,
    // until the handle is closed or the next call.
    void reportDuring(const Progress& progress, std::function<int()> percent) {
        reporter_ = {progress, std::move(percent)};
        if (!progress) return;
        sqlite3_progress_handler(db_, kInstructionsPerCall, [](void* self) -> int {
            const auto& r = static_cast<EngineHandle*>(self)->reporter_;
            r.progress(r.percent());
            return 0;
        }, this);
    }

private:
    struct Reporter {
        Progress progress;
        std::function<int()> percent;
    };
    sqlite3* db_ = nullptr;
    Reporter reporter_;
};

void report(const Progress& progress, int percent) {
    if (progress) progress(percent);
}

void syncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) failWithErrno(QStringLiteral("Cannot open"), path);
    const int rc = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    if (rc != 0) failWithErrno(QStringLiteral("Cannot write"), path);
}

void syncFile(const QString& path) { syncPath(path, O_RDONLY); }

void syncFolderOf(const QString& path) { syncPath(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY); }

void removeFile(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        failWithErrno(QStringLiteral("Cannot remove"), path);
}

// A database file with a journal beside it is in the middle of a write (of another copy
// of the program, or of one that crashed): the journal belongs to that file, and the engine
// would play it back into whatever file takes the name.
void requireNoJournal(const QString& database, std::initializer_list<const char*> suffixes = {"-journal", "-wal"}) {
    for (const char* suffix : suffixes)
        if (QFileInfo::exists(database + QLatin1String(suffix)))
            throw EDatabaseError(QStringLiteral("'%1' is being written by another program (its journal '%2' exists)")
                                     .arg(native(database), native(database + QLatin1String(suffix))));
}

// The one moment a target changes: the rename swaps the old file for the new one whole,
// and syncing the folder makes the swap itself survive a power cut.
void putInPlace(const QString& work, const QString& target) {
    if (::rename(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()) != 0)
        failWithErrno(QStringLiteral("Cannot rename '%1' to").arg(native(work)), target);
    StepReached("work file renamed");
    syncFolderOf(target);
    StepReached("folder synced");
}

// Runs a journal_mode pragma: its step's result code, and whether the journal it then names
// is the write-ahead log.
struct JournalMode {
    int rc = SQLITE_ERROR;
    bool writeAheadLog = false;
};
JournalMode journalMode(const EngineHandle& handle, const char* pragma) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, pragma, -1, &statement, nullptr) != SQLITE_OK) return {};
    JournalMode mode;
    mode.rc = sqlite3_step(statement);
    mode.writeAheadLog = mode.rc == SQLITE_ROW &&
                         qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal") == 0;
    sqlite3_finalize(statement);
    return mode;
}

// Whether the file uses the write-ahead log, as its header says. The engine reads the header
// at the first read only.
bool usesWriteAheadLog(const EngineHandle& handle) {
    handle.exec("SELECT count(*) FROM sqlite_master");
    const JournalMode mode = journalMode(handle, "PRAGMA journal_mode");
    if (mode.rc != SQLITE_ROW) handle.fail();
    return mode.writeAheadLog;
}

// A copy is a file of its own. A copy of a file that uses the write-ahead log says so in its
// header; it takes the rollback journal, so that it can be read without the log's shared
// memory (a backup opened read-only) and needs no second file beside it. It carries no mark
// of the file it was copied from: a log of that file is never played into the copy put in
// its place.
void makeFileOfItsOwn(const QString& work) {
    const EngineHandle file(work, SQLITE_OPEN_READWRITE);
    if (usesWriteAheadLog(file)) file.exec("PRAGMA journal_mode = DELETE");
    sqlite3_exec(file, "DELETE FROM file_mark", nullptr, nullptr, nullptr);
}

// Raises the fault of a failed backup step, from the handle it was left on, the source or the
// work file. The step gives the extended code (SQLITE_IOERR_WRITE), the handle the primary one.
[[noreturn]] void failBackupStep(sqlite3* in, sqlite3* out, int rc) {
    const auto leftOn = [rc](sqlite3* handle) { return (sqlite3_errcode(handle) & 0xff) == (rc & 0xff); };
    sqlite3* failing = leftOn(out) ? out : in;
    const QString message = QString::fromUtf8(leftOn(failing) ? sqlite3_errmsg(failing) : sqlite3_errstr(rc));
    if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) throw EDatabaseDamaged(message);
    throw EEngineFault(message, rc, sqlite3_system_errno(failing));
}

// A page-for-page copy of the source as one consistent snapshot, synced to disk.
void copyPages(const QString& source, const QString& work, const Progress& progress, int from, int to) {
    {
        const EngineHandle in(source, SQLITE_OPEN_READONLY);
        const EngineHandle out(work, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // The work file is not the database until it is renamed: it needs no rollback journal.
        out.exec("PRAGMA journal_mode = OFF");
        sqlite3_backup* backup = sqlite3_backup_init(out, "main", in, "main");
        if (!backup) out.fail();
        int rc = SQLITE_OK;
        while ((rc = sqlite3_backup_step(backup, kPagesPerStep)) == SQLITE_OK) {
            const int total = sqlite3_backup_pagecount(backup);
            const int done = total - sqlite3_backup_remaining(backup);
            report(progress, from + (total > 0 ? (to - from) * qint64(done) / total : 0));
        }
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) failBackupStep(in, out, rc);
    }
    makeFileOfItsOwn(work);
    StepReached("work file written");
    syncFile(work);
    StepReached("work file synced");
}

// The engine's mark of what another handle committed, as this handle last saw the file: it
// changes with every commit of another handle, and only then.
qint64 dataVersion(const EngineHandle& handle) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA data_version", -1, &statement, nullptr) != SQLITE_OK) handle.fail();
    const int rc = sqlite3_step(statement);
    const qint64 version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW) handle.fail();
    return version;
}

// The records of a table, counted a slice at a time: each statement holds the engine's read
// lock on the database only while it reads its slice, so that a save meanwhile waits little
// (a million records counted at once hold it for about a tenth of a second).
qint64 countInSlices(const EngineHandle& handle, const char* table) {
    constexpr int kRecordsPerSlice = 50000;
    const QByteArray sql = QByteArray("SELECT count(*), max(rowid) FROM (SELECT rowid FROM ") + table +
                           " WHERE rowid > ? ORDER BY rowid LIMIT ?)";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) handle.fail();
    qint64 total = 0, after = std::numeric_limits<qint64>::min(), slice = 0;
    do {
        sqlite3_bind_int64(statement, 1, after);
        sqlite3_bind_int(statement, 2, kRecordsPerSlice);
        if (sqlite3_step(statement) != SQLITE_ROW) {
            sqlite3_finalize(statement);
            handle.fail();
        }
        slice = sqlite3_column_int64(statement, 0);
        after = sqlite3_column_int64(statement, 1);
        total += slice;
        sqlite3_reset(statement);
    } while (slice == kRecordsPerSlice);
    sqlite3_finalize(statement);
    return total;
}

LedgerCounts countLedgers(const EngineHandle& file) {
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT (SELECT count(*) FROM income), (SELECT count(*) FROM payout), (SELECT count(*) FROM bank)";
    if (sqlite3_prepare_v2(file, sql, -1, &statement, nullptr) != SQLITE_OK) file.fail();
    const int rc = sqlite3_step(statement);
    const LedgerCounts counts{sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1),
                              sqlite3_column_int64(statement, 2)};
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW) file.fail();
    return counts;
}

// The copy that a backup takes while the program goes on saving. Gives the records of the
// database at the moment the copy holds, counted on the same handle; nothing where that
// moment cannot be told, so that the counts might differ from the copy's for no fault of it.
//
// With the write-ahead log, one read transaction spans every step: the copy and the counts
// are one moment of the file, and saves meanwhile go to the log without waiting.
// With the rollback journal (a file on a network file system), each step holds the engine's
// read lock only briefly, so that no save waits long; a write of another handle between two
// steps makes the engine start the copy again, which it does by itself.
std::optional<LedgerCounts> copyPagesWhileInUse(const QString& source, const QString& work, const Progress& progress,
                                                int from, int to) {
    std::optional<LedgerCounts> counted;
    {
        const EngineHandle in(source, SQLITE_OPEN_READONLY);
        const EngineHandle out(work, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        out.exec("PRAGMA journal_mode = OFF");
        // The engine ends its read of the source only after the copy's last step is committed;
        // a sync there would keep every save waiting for the whole copy to reach the disk. The
        // work file is synced below, before anything relies on it.
        out.exec("PRAGMA synchronous = OFF");
        const bool oneMoment = usesWriteAheadLog(in);
        if (oneMoment) {
            // BEGIN takes no moment of the file yet: its first read does.
            in.exec("BEGIN");
            in.exec("SELECT count(*) FROM sqlite_master");
        }
        sqlite3_backup* backup = sqlite3_backup_init(out, "main", in, "main");
        if (!backup) out.fail();
        qint64 beforeStep = 0;
        int rc = SQLITE_OK, syncedPages = 0;
        do {
            if (!oneMoment) beforeStep = dataVersion(in);
            rc = sqlite3_backup_step(backup, oneMoment ? kPagesPerStep : kPagesPerStepWhileInUse);
            const int total = sqlite3_backup_pagecount(backup);
            const int done = total - sqlite3_backup_remaining(backup);
            // Unsynced, the whole copy would wait in memory for the disk, and every save's own
            // sync would wait behind it. Nothing starts a copy in the log again, so syncing as
            // it goes only costs its own time.
            if (oneMoment && rc == SQLITE_OK && done - syncedPages >= kPagesPerSyncWhileInUse) {
                syncFile(work);
                syncedPages = done;
            }
            report(progress, from + (total > 0 ? (to - from) * qint64(done) / total : 0));
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) failBackupStep(in, out, rc);
        if (oneMoment) {
            counted = countLedgers(in);
            in.exec("COMMIT");
        } else {
            // The version read before the last step is the moment the copy holds: were it still
            // the version after the counts, every slice was read at that same moment.
            const LedgerCounts counts{countInSlices(in, "income"), countInSlices(in, "payout"),
                                      countInSlices(in, "bank")};
            if (dataVersion(in) == beforeStep) counted = counts;
        }
    }
    makeFileOfItsOwn(work);
    StepReached("work file written");
    syncFile(work);
    StepReached("work file synced");
    return counted;
}

// A compacted copy: the engine writes every table afresh, without free pages.
void vacuumInto(const QString& source, const QString& work, const Progress& progress, int from, int to) {
    {
        // Opened for writing though only read: on a read-only handle the engine copies row by
        // row instead of record by record, several times slower.
        EngineHandle in(source, SQLITE_OPEN_READWRITE);
        const qint64 sourceSize = std::max<qint64>(1, QFileInfo(source).size());
        // The work file grows towards the size of the data; its size is the best measure there is.
        in.reportDuring(progress, [&] {
            const qint64 written = QFileInfo(work).size();
            return from + int((to - from) * std::min<qint64>(written, sourceSize) / sourceSize);
        });
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(in, "VACUUM INTO ?", -1, &statement, nullptr) != SQLITE_OK) in.fail();
        const QByteArray target = QFile::encodeName(work);
        sqlite3_bind_text(statement, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) in.fail();
    }
    StepReached("work file written");
    syncFile(work);
    StepReached("work file synced");
}

// The same text with the work file's name replaced by the file the user knows.
QString naming(QString reason, const QString& work, const QString& known) {
    return reason.replace(native(work), native(known));
}

}  // namespace

namespace {

// The mark that makes a work file the command's own: eight hexadecimal digits.
QString commandMark() { return QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')); }

// A work file of target, of any command: "<target>[.before-restore][.<mark>].tmp", and what
// the engine leaves beside one. The unmarked form is what earlier versions wrote.
QRegularExpression workFilePattern(const QString& target) {
    return QRegularExpression(QStringLiteral("^%1(\\.before-restore)?(\\.[0-9a-f]{8})?\\.tmp(-journal|-wal|-shm)?$")
                                  .arg(QRegularExpression::escape(QFileInfo(target).fileName())));
}

}  // namespace

QString WorkFile(const QString& target) { return target + QLatin1Char('.') + commandMark() + QStringLiteral(".tmp"); }

bool IsWorkFile(const QString& path, const QString& target) {
    const QFileInfo file(path), known(target);
    return file.absolutePath() == known.absolutePath() && workFilePattern(target).match(file.fileName()).hasMatch();
}

void RemoveLeftoverWorkFiles(const QStringList& targets) {
    for (const QString& target : targets) {
        const QDir folder = QFileInfo(target).absoluteDir();
        const QRegularExpression pattern = workFilePattern(target);
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (pattern.match(name).hasMatch()) removeFile(folder.filePath(name));
    }
}

namespace {

// A file that uses the write-ahead log is read and written through the log and its shared
// memory beside it, under the file's name: a file put in its place would meet them. So the
// file goes back to the rollback journal first, which the engine does only for the one
// handle that has the file open: the program's own handles are closed by then, and another
// program that has the file open keeps it as it is until the lock's time is up.
// False, with the engine's error on the handle, where the file cannot be read.
bool leaveWriteAheadLog(const EngineHandle& handle, const QString& database) {
    try {
        if (!usesWriteAheadLog(handle)) return true;
    } catch (const EDatabaseError&) {
        return false;
    }
    // A rollback journal beside a file in the log is another program's write in progress, or
    // what one left: the file back in the rollback journal would have it played back.
    requireNoJournal(database, {"-journal"});
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const JournalMode mode = journalMode(handle, "PRAGMA journal_mode = DELETE");
        if (mode.rc == SQLITE_ROW && !mode.writeAheadLog) return true;
        const int primary = mode.rc & 0xff;
        if (mode.rc != SQLITE_ROW && primary != SQLITE_BUSY && primary != SQLITE_LOCKED) return false;
        // The same words the engine gives for a lock it waited for in vain.
        if (waited.elapsed() >= lockBusyTimeoutMs) throw EDatabaseError(QStringLiteral("database is locked"));
        QThread::msleep(10);
    }
}

}  // namespace

struct MaintenanceLock::Held {
    explicit Held(const QString& database) : handle(database, SQLITE_OPEN_READWRITE, lockBusyTimeoutMs) {}
    EngineHandle handle;
};

MaintenanceLock::MaintenanceLock(const QString& database, Lost lost, Log log) {
    if (lost == Lost::MayBe && !QFileInfo(database).isFile()) return;
    auto held = std::make_unique<Held>(database);
    // Immediate: the write lock now, not at the first write; others go on reading.
    if ((log == Log::Leave && !leaveWriteAheadLog(held->handle, database)) ||
        sqlite3_exec(held->handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int primary = held->handle.errorCode() & 0xff;
        if (lost == Lost::MayBe && (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)) return;
        held->handle.fail();
    }
    held_ = std::move(held);
}

MaintenanceLock::~MaintenanceLock() {
    // Nothing was written through the handle: ending its transaction only lets go of the lock.
    if (held_) sqlite3_exec(held_->handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool MaintenanceLock::holding() const { return bool(held_); }

void MaintenanceLock::setBusyTimeoutMs(int ms) { lockBusyTimeoutMs = ms; }

QString ManualBackup(const QString& database) {
    return QFileInfo(database).absoluteDir().filePath(QStringLiteral("Kestrava.bak"));
}

QString SafetyCopy(const QString& database) { return database + QStringLiteral(".before-restore"); }

void CheckDatabaseFile(const QString& path, Depth depth, const Progress& progress) {
    if (!QFileInfo(path).isFile())
        throw EDatabaseError(QStringLiteral("Could not find file '%1'").arg(native(path)));
    {
        // Every page and tree, on a handle of our own so that the long read can report. The
        // engine tests the rows' rules only on a handle that may write.
        EngineHandle file(path, SQLITE_OPEN_READWRITE);
        if (depth == Depth::Structure) file.exec("PRAGMA ignore_check_constraints = ON");
        file.reportDuring(progress, [] { return 0; });
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(file, "PRAGMA integrity_check(1)", -1, &statement, nullptr) != SQLITE_OK) file.fail();
        const int rc = sqlite3_step(statement);
        const QString verdict = rc == SQLITE_ROW
            ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
            : QString();
        sqlite3_finalize(statement);
        if (rc != SQLITE_ROW) file.fail();
        if (verdict != QLatin1String("ok"))
            throw EDatabaseDamaged(QStringLiteral("The database file is damaged: %1").arg(verdict));
    }
    // What the program checks of every file it opens: ours, not of a newer version, and all
    // eight tables with the fields the program reads. Its page-by-page check was done above.
    TdataFm probe(path, {});
    probe.Connect_Data->setVerifyOnOpen(false);
    probe.Connect_Data->setDatabasePath(path);
    probe.Connect_Data->Open();
    probe.Connect_Data->Close();
}

namespace {

// Why a backup of database into backup failed, as a clause for the message's sentence: what
// the user can see and mend, from the fault and from the files as they are now. The engine's
// or the system's own words follow in brackets only where no such reason is known.
QString backupFailureReason(const Exception& e, const QString& database, const QString& backup) {
    const auto* engine = dynamic_cast<const EEngineFault*>(&e);
    const auto* system = dynamic_cast<const ESystemFault*>(&e);
    const int code = engine ? engine->code : -1;
    const int error = system ? system->error : engine ? engine->systemError : 0;
    const QFileInfo folder(QFileInfo(backup).absolutePath());
    if (dynamic_cast<const EToldReason*>(&e)) return e.message();
    if (dynamic_cast<const EDatabaseDamaged*>(&e) || code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        return QCoreApplication::translate("DatabaseFiles", "数据库文件已损坏");
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return QCoreApplication::translate("DatabaseFiles", "数据库正被另一个程序使用");
    if (code == SQLITE_FULL || error == ENOSPC || error == EDQUOT)
        return QCoreApplication::translate("DatabaseFiles", "备份所在的磁盘空间不足");
    // A file system with a size limit (FAT32 on a USB stick holds no file of 4 GiB or more).
    if (error == EFBIG)
        return QCoreApplication::translate("DatabaseFiles", "备份文件超出了备份所在磁盘允许的文件大小");
    if (!QFileInfo(database).isFile())
        return QCoreApplication::translate("DatabaseFiles", "数据库文件“%1”已不在").arg(native(database));
    if (!folder.isDir())
        return QCoreApplication::translate("DatabaseFiles", "文件夹“%1”不存在").arg(native(folder.filePath()));
    if (!folder.isWritable())
        return QCoreApplication::translate("DatabaseFiles", "文件夹“%1”不能写入").arg(native(folder.filePath()));
    return QCoreApplication::translate("DatabaseFiles", "复制数据库时出错（%1）").arg(e.message());
}

}  // namespace

void BackupDatabase(const QString& database, const QString& backup, const Progress& progress) {
    const QString work = WorkFile(backup);
    try {
        const MaintenanceLock lock(database, MaintenanceLock::Lost::No, MaintenanceLock::Log::Keep);
        RemoveLeftoverWorkFiles({database, backup});
        report(progress, 0);
        copyPages(database, work, progress, 0, 60);
        CheckDatabaseFile(work, Depth::Structure, [&](int) { report(progress, 60); });
        StepReached("work file checked");
        report(progress, 95);
        putInPlace(work, backup);
        report(progress, 100);
    } catch (const Exception& e) {
        QFile::remove(work);
        throw EDatabaseError(
            QCoreApplication::translate("DatabaseFiles", "数据库备份失败，因为%1；数据库和原有的备份均未改变。")
                .arg(backupFailureReason(e, database, backup)));
    }
}

LedgerCounts CountLedgerRecords(const QString& path) {
    const EngineHandle file(path, SQLITE_OPEN_READONLY);
    return countLedgers(file);
}

LedgerCounts BackupWhileInUse(const QString& database, const QString& backup, const Progress& progress) {
    // A write that lands while the records are counted: the next copy has it too.
    constexpr int kTries = 3;
    const QString work = WorkFile(backup);
    try {
        for (int attempt = 1;; ++attempt) {
            report(progress, 0);
            const std::optional<LedgerCounts> source = copyPagesWhileInUse(database, work, progress, 0, 60);
            if (source) {
                CheckDatabaseFile(work, Depth::Structure, [&](int) { report(progress, 60); });
                const LedgerCounts copy = CountLedgerRecords(work);
                StepReached("work file checked");
                if (copy == *source) {
                    report(progress, 95);
                    putInPlace(work, backup);
                    report(progress, 100);
                    return copy;
                }
            }
            removeFile(work);
            if (attempt == kTries)
                throw EToldReason(source ? QCoreApplication::translate("DatabaseFiles", "复制出的记录与数据库中的不一致")
                                         : QCoreApplication::translate("DatabaseFiles", "复制期间数据库一直在被修改"));
        }
    } catch (const Exception& e) {
        QFile::remove(work);
        const QString reason = backupFailureReason(e, database, backup);
        if (dynamic_cast<const EDatabaseDamaged*>(&e)) throw EDatabaseDamaged(reason);
        throw EDatabaseError(reason);
    }
}

void CompactDatabase(const QString& database, const Progress& progress) {
    const QString work = WorkFile(database);
    try {
        const MaintenanceLock lock(database);
        RemoveLeftoverWorkFiles({database});
        report(progress, 0);
        vacuumInto(database, work, progress, 0, 60);
        CheckDatabaseFile(work, Depth::Structure, [&](int) { report(progress, 60); });
        StepReached("work file checked");
        report(progress, 95);
        requireNoJournal(database);
        putInPlace(work, database);
        report(progress, 100);
    } catch (const Exception& e) {
        QFile::remove(work);
        throw EDatabaseError(
            QCoreApplication::translate("DatabaseFiles", "数据库压缩失败，数据库未改变：%1")
                .arg(e.message()));
    }
}

void RestoreDatabase(const QString& source, const QString& database, const Progress& progress) {
    std::optional<MaintenanceLock> lock;
    try {
        lock.emplace(database, MaintenanceLock::Lost::MayBe);
    } catch (const Exception& e) {
        throw EDatabaseError(
            QCoreApplication::translate("DatabaseFiles", "数据库恢复失败，数据库未改变：%1")
                .arg(e.message()));
    }
    PutRestoreInPlace(PrepareRestore(source, database, progress, &*lock), database, &*lock);
}

QString PrepareRestore(const QString& source, const QString& database, const Progress& progress,
                       const MaintenanceLock* held) {
    if (IsWorkFile(source, database))
        throw EDatabaseError(
            QCoreApplication::translate("DatabaseFiles", "不能从 '%1' 恢复：这是程序自己的工作文件")
                .arg(native(source)));
    const QString work = WorkFile(database);
    try {
        std::optional<MaintenanceLock> lock;
        if (!held) lock.emplace(database, MaintenanceLock::Lost::MayBe);
        RemoveLeftoverWorkFiles({database});
        report(progress, 0);
        copyPages(source, work, progress, 0, 40);
        try {
            CheckDatabaseFile(work, Depth::Full, [&](int) { report(progress, 40); });
        } catch (const Exception& e) {
            // What the check found in the copy it found in the chosen file.
            throw EDatabaseError(naming(e.message(), work, source));
        }
        StepReached("work file checked");
        report(progress, 90);
        return work;
    } catch (const Exception& e) {
        QFile::remove(work);
        throw EDatabaseError(
            QCoreApplication::translate("DatabaseFiles", "不能从 '%1' 恢复，数据库未改变：%2")
                .arg(native(source), e.message()));
    }
}

void PutRestoreInPlace(const QString& work, const QString& database, const MaintenanceLock* held) {
    try {
        std::optional<MaintenanceLock> lock;
        if (!held) lock.emplace(database, MaintenanceLock::Lost::MayBe);
        requireNoJournal(database);
        if (QFileInfo::exists(database)) {
            // The database about to be replaced stays under the safety copy's name: a second
            // name for the same file where the file system allows one, a synced copy otherwise.
            const QString safety = SafetyCopy(database);
            const QString safetyWork = WorkFile(safety);
            if (::link(QFile::encodeName(database).constData(), QFile::encodeName(safetyWork).constData()) != 0) {
                if (!QFile::copy(database, safetyWork)) {
                    QFile::remove(safetyWork);
                    throw EDatabaseError(QStringLiteral("Cannot copy '%1' to '%2'").arg(native(database), native(safetyWork)));
                }
                syncFile(safetyWork);
            }
            if (::rename(QFile::encodeName(safetyWork).constData(), QFile::encodeName(safety).constData()) != 0)
                failWithErrno(QStringLiteral("Cannot rename '%1' to").arg(native(safetyWork)), safety);
            syncFolderOf(safety);
            StepReached("safety copy in place");
        }
        putInPlace(work, database);
    } catch (const Exception& e) {
        QFile::remove(work);
        throw EDatabaseError(
            QCoreApplication::translate("DatabaseFiles", "数据库恢复失败，数据库未改变：%1")
                .arg(e.message()));
    }
}

void WithConnectionClosed(TdataFm* dataModule, const std::function<void()>& work, OpenDatabase openDatabase) {
    // A damaged file is never copied: a compacted copy is built afresh and passes its own
    // check even where records were lost on the way, so only the check of the source tells.
    if (openDatabase == OpenDatabase::MustBeIntact) dataModule->Connect_Data->requireIntactFile();
    dataModule->closeconnect();
    try {
        work();
    } catch (...) {
        // The work's error is the one the user must read; a reopening that fails as well
        // leaves the tables closed, which the windows show.
        try {
            dataModule->openconnect();
        } catch (...) {
        }
        throw;
    }
    dataModule->openconnect();
}

}  // namespace DatabaseFiles
