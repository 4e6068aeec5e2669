#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Which file a write-ahead log belongs to. The engine plays whatever "<database>-wal" it
// finds into whatever file has the database's name, and a file put there by hand (a backup
// copied over the ledger, renamed over it, or written into it in place) would be mixed with
// another file's pages. So while a ledger is in the log, the identity of the file that the
// log belongs to is kept beside it, in "<database>-wal-owner": the file's inode, its size
// when the log was last copied into it, and the mark the program wrote into the file
// (table file_mark). A log whose file no longer carries that identity is moved aside under
// a name that says so, never played in and never deleted.
namespace LogOwner {

QString LogFile(const QString& database);
QString IndexFile(const QString& database);
QString OwnerFile(const QString& database);

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    QString mark;
    // Recorded only: the mark written since, which the file carries once the log is in it.
    QString nextMark;
    bool operator==(const Identity&) const = default;
};

// The file under the database's name as it stands on disk, the log left out: its inode and
// size, and the mark read from the file's own pages (empty when it holds none).
std::optional<Identity> Current(const QString& database);
// The mark in the file's own pages, the log left out; empty when there is none.
QString FileMark(const QString& database);
// A new mark: random, never the same twice.
QString NewMark();

// What was kept beside the database; nothing when no file is there or it is not ours.
std::optional<Identity> Recorded(const QString& database);
// Keeps identity beside the database, synced: replaced whole, never half written.
void Record(const QString& database, const Identity& identity);
void Forget(const QString& database);

// Whether the log belongs to the file: the same inode and mark (either recorded one). The size only tells the
// user what changed: the engine itself grows the file as it copies the log in.
bool Belongs(const Identity& recorded, const Identity& current);

// Whether another process has the log open now (it holds the lock every user of the log
// holds on its index).
bool InUseElsewhere(const QString& database);

// A log and its index moved aside, and why.
struct SetAside {
    QStringList files;
    QString reason;
};
// Moves the log, its index and the owner's record aside, each under its own name with
// ".set-aside-<time>" appended. Files that are not there are skipped.
SetAside MoveAside(const QString& database, const QString& reason);
// The reason when the file under the name is no longer the one the log belongs to.
QString ReplacedReason(const std::optional<Identity>& recorded, const std::optional<Identity>& current);
// What the user is told of logs moved aside (in Chinese).
QString Notice(const SetAside& setAside);

// The engine's read-only support for a file in a folder that cannot be written here (a
// read-only stick, another user's folder), as URI parameters: "readonly_shm=1" where a log
// and its index are there to be read, "immutable=1" otherwise (the file read as it stands).
// Empty where the folder can be written.
QByteArray ReadOnlyMediaParameters(const QString& database);

// Where a log was left by a writer that ended without closing the file (a crash), checks it
// against the file and moves it aside when it does not belong; the returned notice is empty
// when nothing was moved. A log another process uses is left alone while its file is the
// one it belongs to. A log with no record beside it (left by the sqlite3 shell, say) cannot
// be told apart: it is moved aside too.
QString SetAsideForeignLog(const QString& database, bool usedInThisProcess);

}  // namespace LogOwner
