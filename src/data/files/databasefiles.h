#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TdataFm;

// Backing up, restoring and compacting the database file. Each command writes its result
// to a work file, checks it as the program checks a file it opens, and only then puts it in
// place of its target with one rename, the folder synced: at every moment the target is
// either the old file or the new one, whole. A failure raises EDatabaseError naming the
// problem and leaves the target as it was, with no work file behind.
//
// Another writer of the live database (a copy of the program from another installation, a
// sync tool, the sqlite3 shell) must not slip a write in between a command's snapshot and
// the rename: every command holds the engine's write lock on the live database (a
// MaintenanceLock) from before its first work file until the new file is in place and its
// folder synced. The others may read meanwhile; their writes wait their busy time, then
// report the database locked, their record kept. Work files have names of their own for
// each command, so two commands never share one; what a crash left is removed before the
// next command, whichever command made it.
namespace DatabaseFiles {

// How far a file is checked. Structure reads every page and tree of the file: enough for a
// copy the program has just made of a database that passed its checks. Full also tests every
// row against the schema's rules: for a file that comes from outside.
enum class Depth { Structure, Full };

// Told 0..100 as a command goes on, often enough to keep a window painted.
using Progress = std::function<void(int percent)>;

// Where a command writes before the rename: the target's path, a mark of this command
// alone and ".tmp". Each call names a new file.
QString WorkFile(const QString& target);
// Whether path is a work file of a command on target (of this program, or one that died).
bool IsWorkFile(const QString& path, const QString& target);
// Removes every work file of a command on one of the targets, the safety copy's included,
// with what the engine may have left beside it. Called with the live database protected
// (the program's one-instance lock at start, a MaintenanceLock before a command), so no
// running command's file is among them.
void RemoveLeftoverWorkFiles(const QStringList& targets);

// The engine's write lock on the live database, held on a handle of its own for as long as
// the object lives. Taking it waits the busy time for another program's write, then raises
// EDatabaseError ("database is locked"); it also rolls back what a writer that died left in
// a journal. Where the file is missing or is no database at all, nobody can be writing it:
// with Lost::MayBe (a restore, which is how such a file is mended) nothing is held then.
//
// A command that puts a file in place of the database takes it out of the write-ahead log
// first (Log::Leave), since a log beside it would meet the new file; that waits until no
// other handle reads it. A backup replaces nothing of the database: it copies under the lock
// with the log as it is (Log::Keep), so a reader (an automatic backup copying) never holds it up.
class MaintenanceLock {
public:
    enum class Lost { No, MayBe };
    enum class Log { Leave, Keep };
    explicit MaintenanceLock(const QString& database, Lost lost = Lost::No, Log log = Log::Leave);
    ~MaintenanceLock();
    MaintenanceLock(const MaintenanceLock&) = delete;
    MaintenanceLock& operator=(const MaintenanceLock&) = delete;

    bool holding() const;
    // For tests: how long taking the lock waits for another writer (10 s by default).
    static void setBusyTimeoutMs(int ms);

private:
    struct Held;
    std::unique_ptr<Held> held_;
};
// The backup that the 备份 button writes: Kestrava.bak beside the database.
QString ManualBackup(const QString& database);
// Where a restore keeps the database it replaced.
QString SafetyCopy(const QString& database);

// Raises EDatabaseError unless path is a sound Kestrava database that this program can open:
// intact, marked as ours, of our schema version or an older one, with all eight tables and
// their fields.
void CheckDatabaseFile(const QString& path, Depth depth, const Progress& progress = {});

// Puts a checked snapshot of the database in place of backup. A failure raises one sentence
// with its reason (a folder that cannot be written, a full disk, a database in use …).
void BackupDatabase(const QString& database, const QString& backup, const Progress& progress = {});

// The records of the three ledgers in a database file, read on a read-only handle of its own.
struct LedgerCounts {
    qint64 income = 0;
    qint64 payout = 0;
    qint64 bank = 0;
    bool operator==(const LedgerCounts&) const = default;
};
LedgerCounts CountLedgerRecords(const QString& path);

// The backup that runs while the program works (automatic backups): as BackupDatabase, but
// without the write lock, so that the program's own saves never wait for it. The engine's
// backup API copies one moment of the file in small steps, each holding a read lock only
// briefly, and starts again where another handle's write lands in between. The copy counts
// only once its ledgers hold as many records as the database held at the moment the copy
// was completed (counted on the copying handle, and taken again, a few times, where a write
// slipped in before the counts). A copy found damaged raises EDatabaseDamaged: the database
// it was copied from may be. A failure raises with its reason alone ("备份所在的磁盘空间不足"),
// for the caller's own sentence. Returns the records of the copy.
LedgerCounts BackupWhileInUse(const QString& database, const QString& backup, const Progress& progress = {});

// Replaces the database by a compacted copy of itself.
void CompactDatabase(const QString& database, const Progress& progress = {});

// Replaces the database by a checked copy of source, keeping the replaced one as its safety
// copy: PrepareRestore and PutRestoreInPlace under one MaintenanceLock.
void RestoreDatabase(const QString& source, const QString& database, const Progress& progress = {});

// The two halves of a restore, each under a lock of its own unless the caller holds one.
// Copies source to a work file of the database and checks the copy (Full); returns the work
// file. Nothing else is touched, so a refused source leaves everything as it was.
QString PrepareRestore(const QString& source, const QString& database, const Progress& progress = {},
                       const MaintenanceLock* held = nullptr);
// Keeps the database as its safety copy, then puts the prepared work file in its place.
void PutRestoreInPlace(const QString& work, const QString& database, const MaintenanceLock* held = nullptr);

// What a command asks of the open database before the connection closes.
enum class OpenDatabase {
    // Its page-by-page check has passed: waited for, and a damaged file refused untouched
    // (backup and compact, which copy it).
    MustBeIntact,
    // Any: a check still running is interrupted (restore, which replaces the file).
    MayBeDamaged,
};

// Runs work with the data module's connection closed and opens it again afterwards, also
// when the work fails: the program goes on with whichever database is in place. The work's
// error is the one raised.
void WithConnectionClosed(TdataFm* dataModule, const std::function<void()>& work,
                          OpenDatabase openDatabase = OpenDatabase::MustBeIntact);

}  // namespace DatabaseFiles
