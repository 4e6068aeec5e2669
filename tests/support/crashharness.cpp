/*
 * Runs a database write in a forked child and ends it by SIGKILL, either from inside when a named
 * step is reached or from the parent after a delay. A byte sent through a pipe marks the moment
 * the write begins, so preparation is neither timed nor interrupted. A wrapper around SQLite's
 * default file layer turns each change to a file into a numbered step that the child can die at.
 * Digests of the content or of the raw bytes then let a test compare what is left on disk with a
 * known state.
 */
#include "crashharness.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/engine/steppoints.h"

namespace CrashHarness {
namespace {

// The step the child dies at; set in the child only, before the write begins.
QByteArray killStep;

void killAtStep(const char* step) {
    // SIGKILL cannot be caught or blocked, so nothing after this line runs in the child.
    if (killStep == step) ::raise(SIGKILL);
}

// In the child: prepare, tell the parent the write begins, write, and leave without any of
// the process's own clean-up.
[[noreturn]] void runChild(int readyFd, const std::function<void()>& prepare, const std::function<void()>& write,
                           const QByteArray& step) {
    int code = 0;
    try {
        prepare();
        // Set only after prepare(), so a step of the same name passed while preparing does not
        // kill the child.
        killStep = step;
        if (!step.isEmpty()) setStepObserver(killAtStep);
        const char ready = 'r';
        // Must come right before write(), since the parent's delay and its timing both count from
        // this byte.
        if (::write(readyFd, &ready, 1) != 1) ::_exit(3);
        write();
    } catch (...) {
        // An exception in prepare() lands here as well. No byte was sent then, so the parent finds
        // the pipe closed and reports a failure.
        code = 1;
    }
    ::_exit(code);
}

// Only SIGKILL counts as the planned death. A child that aborts or crashes by another signal has
// failed, as has one with an exit code other than 0.
Ending ending(int status) {
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return Ending::Killed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Ending::Finished;
    return Ending::Failed;
}

// Waits for the child's word that the write begins; false when it died before.
bool waitForStart(int readyFd) {
    char ready = 0;
    pollfd poller{readyFd, POLLIN, 0};
    // If the child dies first, its end of the pipe closes: poll returns, but read gives 0 bytes
    // and the result is false. This works only because the parent has closed its own writing end.
    // A child that stays silent gives false after 60 seconds.
    return ::poll(&poller, 1, 60000) == 1 && ::read(readyFd, &ready, 1) == 1;
}

// The engine's default file layer, wrapped so that every change to a file first passes a
// numbered step. A wrapped file is our header followed by the real layer's file.
int fileOperations = 0;
sqlite3_vfs* realVfs = nullptr;
// Static because SQLite keeps the pointer it is given at registration, and open files point at the
// method table below.
sqlite3_vfs watchingVfs;
sqlite3_io_methods watchingMethods;

// SQLite allocates one block per file and sees only its start, so base must stay the first member.
// The real layer's file begins right behind this struct, at this + 1.
struct WatchedFile {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

// Called before the change is passed on, so a child killed at "file operation 3" has made changes
// 1 and 2 but not 3. One counter serves the database and its journals alike, which puts their
// changes in one order.
void fileOperation() {
    const QByteArray step = "file operation " + QByteArray::number(++fileOperations);
    StepReached(step.constData());
}

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<WatchedFile*>(file)->real(); }

int watchedWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    fileOperation();
    return realOf(file)->pMethods->xWrite(realOf(file), data, amount, offset);
}
int watchedTruncate(sqlite3_file* file, sqlite3_int64 size) {
    fileOperation();
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}
int watchedSync(sqlite3_file* file, int flags) {
    fileOperation();
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}
// A deletion names a path and has no open file, so it goes to the real layer itself and not
// through realOf.
int watchedDelete(sqlite3_vfs*, const char* name, int syncDir) {
    fileOperation();
    return realVfs->xDelete(realVfs, name, syncDir);
}

// The other methods pass straight through.
int passClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int passRead(sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), d, n, o); }
int passFileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int passLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int passUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int passCheckReserved(sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); }
int passFileControl(sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int passSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int passDevice(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
// The write-ahead log's index lives in shared memory, which no file operation changes.
int passShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, p);
}
int passShmLock(sqlite3_file* f, int offset, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags); }
void passShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int passShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }

// The real layer opens its file in the space behind the header. If it leaves its method table null
// after a failed open, ours is null too, which tells SQLite that there is nothing to close.
int watchedOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* watched = reinterpret_cast<WatchedFile*>(file);
    const int rc = realVfs->xOpen(realVfs, name, watched->real(), flags, outFlags);
    // Without memory mapping (version 2: shared memory for the write-ahead log's index, as
    // the program uses it), the engine keeps to plain reads and writes, each of which passes a
    // step.
    file->pMethods = watched->real()->pMethods ? &watchingMethods : nullptr;
    return rc;
}

}  // namespace

void watchFileOperations() {
    // Once registered, our layer is the default one. A second run would find it as the real layer,
    // and each call would then pass to itself without end.
    if (realVfs) return;
    realVfs = sqlite3_vfs_find(nullptr);
    // Copying the whole struct keeps the methods and data that are not replaced below working as
    // in the real layer.
    watchingVfs = *realVfs;
    watchingVfs.zName = "kestrava-watched";
    // Makes SQLite allocate room for the header and for the real layer's file behind it.
    watchingVfs.szOsFile = int(sizeof(WatchedFile)) + realVfs->szOsFile;
    watchingVfs.xOpen = watchedOpen;
    watchingVfs.xDelete = watchedDelete;
    // The leading 2 is the interface version. It ends with the shared memory methods, so SQLite
    // does not call the two null entries for memory mapping.
    watchingMethods = sqlite3_io_methods{2,           passClose,    passRead,     watchedWrite,      watchedTruncate,
                                         watchedSync, passFileSize, passLock,     passUnlock,        passCheckReserved,
                                         passFileControl, passSectorSize, passDevice, passShmMap, passShmLock,
                                         passShmBarrier, passShmUnmap, nullptr,      nullptr};
    // The 1 makes this layer the default, so a database opened without naming a layer gets it.
    sqlite3_vfs_register(&watchingVfs, 1);
}

// After a fork the child counts in its own copy of the counter, so its operations do not show up
// in the parent's count.
int restartFileOperationCount() {
    const int count = fileOperations;
    fileOperations = 0;
    return count;
}

QList<QByteArray> fileOperationSteps(int count) {
    QList<QByteArray> steps;
    // The text must match the names fileOperation builds exactly, or the kill would never come and
    // the write would finish.
    for (int n = 1; n <= count; ++n) steps << "file operation " + QByteArray::number(n);
    return steps;
}

KillPoint KillPoint::atStep(const QByteArray& step) { return {step, -1}; }

// The empty step is what tells runKilled to kill by time. With 0 the kill comes as soon as the
// write is announced.
KillPoint KillPoint::after(int microseconds) { return {QByteArray(), microseconds}; }

QString KillPoint::describe() const {
    return step.isEmpty() ? QStringLiteral("%1 µs into the write").arg(microseconds)
                          : QStringLiteral("at step '%1'").arg(QString::fromLatin1(step));
}

// For a kill at a step the parent only waits, as the child kills itself; a step that is never
// reached lets the write end as Finished.
Ending runKilled(const std::function<void()>& prepare, const std::function<void()>& write, const KillPoint& kill) {
    int fds[2];
    if (::pipe(fds) != 0) return Ending::Failed;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // Does not return, so the child can't run on into the parent's code below.
        runChild(fds[1], prepare, write, kill.step);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return Ending::Failed;
    }
    const bool started = waitForStart(fds[0]);
    // If the write ends before the signal is sent, the child stays unreaped until waitpid, so its
    // pid cannot belong to another process. The signal then changes nothing and the ending is
    // still Finished.
    if (started && kill.step.isEmpty()) {
        if (kill.microseconds > 0) ::usleep(useconds_t(kill.microseconds));
        ::kill(child, SIGKILL);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return started ? ending(status) : Ending::Failed;
}

int timeWrite(const std::function<void()>& prepare, const std::function<void()>& write) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], prepare, write, QByteArray());
    }
    ::close(fds[1]);
    QElapsedTimer clock;
    const bool started = child > 0 && waitForStart(fds[0]);
    // Started only once the child's byte has arrived, which leaves prepare() out. The time runs
    // until the child has exited.
    clock.start();
    ::close(fds[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    const qint64 elapsed = clock.nsecsElapsed() / 1000;
    return started && ending(status) == Ending::Finished ? int(elapsed) : -1;
}

QList<KillPoint> killPoints(const QList<QByteArray>& steps, int writeMicroseconds, int count) {
    QList<KillPoint> points;
    for (const QByteArray& step : steps) points << KillPoint::atStep(step);
    // A quarter past the usual end as well: a slow run must not escape every kill.
    const qint64 span = qint64(writeMicroseconds) * 5 / 4;
    // With a usual time of 800 and a count of 5 the span is 1000 and the moments are 0, 250, 500,
    // 750 and 1000. The max keeps a count of 1 from dividing by zero; its single moment is 0.
    for (int i = 0; i < count; ++i) points << KillPoint::after(int(span * i / std::max(1, count - 1)));
    return points;
}

QByteArray contentDigest(const QString& path, QString* why) {
    const auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return QByteArray();
    };
    if (!QFile::exists(path)) return refuse(QStringLiteral("no file"));
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Without the create flag a missing file is an error and not a new, empty database.
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
        // SQLite hands out a handle even when opening fails, so it is closed here too, after its
        // message has been copied.
        sqlite3_close_v2(db);
        return refuse(reason);
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QString failure;
    // Runs one statement and passes each row to the callback. An error does not stop the caller
    // but lands in failure, which has to be checked before the digest is used.
    const auto run = [&](const QByteArray& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            failure = QString::fromUtf8(sqlite3_errmsg(db));
            return;
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
        if (rc != SQLITE_DONE) failure = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    };
    // The type goes in with the bytes, so NULL and an empty text differ though both have no bytes.
    // The marks after each column and row keep "ab", "c" apart from "a", "bc".
    const auto addRow = [&](sqlite3_stmt* statement) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, c));
            hash.addData(QByteArray::number(sqlite3_column_type(statement, c)));
            hash.addData(QByteArrayView(bytes, sqlite3_column_bytes(statement, c)));
            hash.addData("\x1f");
        }
        hash.addData("\x1e");
    };
    QByteArray verdict;
    // Runs before anything is hashed. A sound database answers with the single row "ok"; otherwise
    // the rows describing the damage are joined into the reason.
    run("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
        verdict += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    });
    if (failure.isEmpty() && verdict != "ok") failure = QStringLiteral("integrity check: ") + QString::fromUtf8(verdict);
    QList<QByteArray> tables, withoutRowid;
    if (failure.isEmpty()) {
        run("PRAGMA application_id", addRow);
        run("PRAGMA user_version", addRow);
        // Sorted by name, so the order in which tables were created does not change the digest.
        // The SQL of each entry is hashed as well, so a changed schema shows even when the rows
        // are the same.
        run("SELECT name, sql FROM sqlite_master ORDER BY name", [&](sqlite3_stmt* s) {
            addRow(s);
            // Only entries whose SQL starts with CREATE TABLE have their rows read below. Indexes,
            // triggers and virtual tables count by their definition alone.
            if (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), "") != 0 &&
                QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))).startsWith("CREATE TABLE"))
                tables << reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))).contains("WITHOUT ROWID"))
                withoutRowid << reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        });
    }
    for (const QByteArray& table : tables) {
        if (!failure.isEmpty()) break;
        // The file's mark is written anew by every program that takes the file: no content.
        if (table == "file_mark") continue;
        // Doubled quotes let a table name that contains one stand as a quoted identifier.
        QByteArray quoted = table;
        quoted.replace('"', "\"\"");
        // A table without rowids (the search index's list of notes, the note counts) is ordered
        // by all its columns: whichever index the engine walks, the rows come in one order.
        QByteArray order = "rowid";
        if (withoutRowid.contains(table)) {
            int columns = 0;
            run("SELECT count(*) FROM pragma_table_info('" + QByteArray(table).replace('\'', "''") + "')",
                [&](sqlite3_stmt* s) { columns = sqlite3_column_int(s, 0); });
            // For three columns this gives "1, 2, 3", which ORDER BY reads as column positions, so
            // no column name needs quoting.
            QByteArrayList positions;
            for (int c = 1; c <= columns; ++c) positions << QByteArray::number(c);
            order = positions.join(", ");
        }
        run("SELECT * FROM \"" + quoted + "\" ORDER BY " + order, addRow);
    }
    sqlite3_close_v2(db);
    if (!failure.isEmpty()) return refuse(failure);
    return hash.result();
}

// Reads the file without SQLite, so no journal is rolled back and the file stays as the crash left
// it. The word "missing" cannot equal a real digest, which is 32 raw bytes.
QByteArray fileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "missing";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

}  // namespace CrashHarness
