#pragma once

#include <QString>
#include <functional>

class TdataFm;

// Backing up, restoring and compacting the database file. Each command writes its result
// to a work file, checks it as the program checks a file it opens, and only then puts it in
// place of its target with one rename, the folder synced: at every moment the target is
// either the old file or the new one, whole. A failure raises EDatabaseError naming the
// problem and leaves the target as it was, with no work file behind.
namespace DatabaseFiles {

// How far a file is checked. Structure reads every page and tree of the file: enough for a
// copy the program has just made of a database that passed its checks. Full also tests every
// row against the schema's rules: for a file that comes from outside.
enum class Depth { Structure, Full };

// Told 0..100 as a command goes on, often enough to keep a window painted.
using Progress = std::function<void(int percent)>;

// Where a command writes before the rename: the target's path with ".tmp" appended.
QString WorkFile(const QString& target);
// Where a restore keeps the database it replaced.
QString SafetyCopy(const QString& database);

// Raises EDatabaseError unless path is a sound Kestrava database that this program can open:
// intact, marked as ours, of our schema version or an older one, with all eight tables and
// their fields.
void CheckDatabaseFile(const QString& path, Depth depth, const Progress& progress = {});

// Puts a checked snapshot of the database in place of backup.
void BackupDatabase(const QString& database, const QString& backup, const Progress& progress = {});

// Replaces the database by a compacted copy of itself.
void CompactDatabase(const QString& database, const Progress& progress = {});

// Copies source to the database's work file and checks the copy (Full); returns the work
// file. Nothing else is touched, so a refused source leaves everything as it was.
QString PrepareRestore(const QString& source, const QString& database, const Progress& progress = {});
// Keeps the database as its safety copy, then puts the prepared work file in its place.
void PutRestoreInPlace(const QString& work, const QString& database);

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
