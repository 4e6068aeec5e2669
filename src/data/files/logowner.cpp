/*
 * Ties a SQLite write-ahead log to the one file it was written for, and gets it out of the way
 * once that file has been replaced. SetAsideForeignLog drives the check: it compares the text
 * record beside the database with the file as it stands, through Recorded, Current and Belongs,
 * and on a mismatch passes both to ReplacedReason, MoveAside and Notice. What these functions
 * share lies on disk, in the log, its index and the record, so nothing is remembered between
 * calls. The check has to come before the engine opens the database, because opening would already
 * play the log in.
 */
#include "data/files/logowner.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <limits>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "data/engine/errors.h"

namespace LogOwner {
namespace {

// A log no longer than its header holds no page.
constexpr qint64 kLogHeaderBytes = 32;
// The byte of the index that every user of the log holds a shared lock on while it has the
// log open (the engine's "dead man switch").
constexpr off_t kIndexUsersByte = 128;

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// False on any failure of stat, not just for a missing file. Links are followed, so the device and
// inode are those of the target.
bool statOf(const QString& path, struct stat& info) {
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

// Best effort: a folder that cannot be opened or synced is passed over silently. The side files
// lie in the database's folder, so passing the database's path covers their renames too.
void syncFolderOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool logHoldsPages(const QString& database) {
    const QFileInfo log(LogFile(database));
    return log.isFile() && log.size() > kLogHeaderBytes;
}

}  // namespace

QString LogFile(const QString& database) { return database + QStringLiteral("-wal"); }
QString IndexFile(const QString& database) { return database + QStringLiteral("-shm"); }
QString OwnerFile(const QString& database) { return database + QStringLiteral("-wal-owner"); }

// A file that cannot be opened, has no file_mark table or has no row 1 gives an empty mark, which
// Belongs refuses. The path is percent-encoded, so a question mark in a file name cannot start the
// query part early.
QString FileMark(const QString& database) {
    // immutable: the engine reads the file's own pages and leaves any log beside it unread.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(database).absoluteFilePath()).toEncoded() + "?immutable=1";
    sqlite3* db = nullptr;
    QString mark;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT mark FROM file_mark WHERE id = 1", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            mark = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        // The text belongs to the statement, so it is copied into mark before this. When the
        // prepare failed the statement is null, and finalizing null does nothing.
        sqlite3_finalize(statement);
    }
    // Outside the branch because a failed open usually still hands back a handle that must be
    // closed.
    sqlite3_close_v2(db);
    return mark;
}

QString NewMark() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::optional<Identity> Current(const QString& database) {
    struct stat info {};
    if (!statOf(database, info)) return std::nullopt;
    // nextMark stays empty here, since only a record has one.
    return Identity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), FileMark(database)};
}

std::optional<Identity> Recorded(const QString& database) {
    QFile file(OwnerFile(database));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    Identity identity;
    bool complete = false;
    for (const QByteArray& line : file.read(4096).split('\n')) {
        const int equals = line.indexOf('=');
        if (equals < 0) continue;
        const QByteArray key = line.left(equals), value = line.mid(equals + 1).trimmed();
        if (key == "device") identity.device = value.toULongLong();
        if (key == "inode") identity.inode = value.toULongLong();
        if (key == "size") identity.size = value.toLongLong();
        if (key == "next") identity.nextMark = QString::fromUtf8(value);
        // Record writes this line last, so a record cut short before it counts as no record at
        // all.
        if (key == "mark") {
            identity.mark = QString::fromUtf8(value);
            complete = true;
        }
    }
    if (!complete) return std::nullopt;
    return identity;
}

void Record(const QString& database, const Identity& identity) {
    QSaveFile file(OwnerFile(database));
    if (!file.open(QIODevice::WriteOnly)) return;
    // The last arg call fills the lowest placeholders left: mark goes to %5 and nextMark to %6,
    // although next= stands first in the text.
    file.write(QStringLiteral("# The file that %1 belongs to; written by Kestrava.\n"
                              "device=%2\ninode=%3\nsize=%4\nnext=%6\nmark=%5\n")
                   .arg(QFileInfo(LogFile(database)).fileName())
                   .arg(identity.device)
                   .arg(identity.inode)
                   .arg(identity.size)
                   .arg(identity.mark, identity.nextMark)
                   .toUtf8());
    // QSaveFile syncs the file before its rename; the folder makes the rename last.
    if (file.commit()) syncFolderOf(database);
}

// A log that still holds pages has no owner after this, and SetAsideForeignLog moves it aside
// unless another process has it open.
void Forget(const QString& database) { QFile::remove(OwnerFile(database)); }

bool Belongs(const Identity& recorded, const Identity& current) {
    // Without the test for an empty mark, a file holding none would match a record whose nextMark
    // is empty.
    if (recorded.device != current.device || recorded.inode != current.inode || current.mark.isEmpty()) return false;
    // With mark A and nextMark B recorded, the file belongs while it reads A (B is still only in
    // the log) and once it reads B; a file reading C does not.
    return current.mark == recorded.mark || current.mark == recorded.nextMark;
}

bool InUseElsewhere(const QString& database) {
    // Read from the kernel's list of locks: a descriptor of our own on the index, closed
    // again, would drop every lock this process holds on it, the engine's included.
    struct stat index {};
    if (!statOf(IndexFile(database), index)) return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    // The kernel names a file by device in two-digit hex and inode in decimal: major 8, minor 1,
    // inode 1234567 becomes 08:01:1234567.
    const QByteArray file = QByteArray::number(major(index.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor(index.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(quint64(index.st_ino));
    const QByteArray self = QByteArray::number(::getpid());
    // "1: POSIX  ADVISORY  READ 4321 08:01:1234567 128 128"
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The size test also drops the empty piece after the last newline. A process waiting for a
        // lock has an arrow in field 1, so only locks really held count.
        if (fields.size() < 8 || fields[1] != "POSIX" || fields[5] != file || fields[4] == self) continue;
        const qint64 start = fields[6].toLongLong();
        const qint64 end = fields[7] == "EOF" ? std::numeric_limits<qint64>::max() : fields[7].toLongLong();
        if (start <= kIndexUsersByte && kIndexUsersByte <= end) return true;
    }
    return false;
}

SetAside MoveAside(const QString& database, const QString& reason) {
    SetAside moved{{}, reason};
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The log goes first and the record last: if a rename fails and throws, the files already
    // moved stay moved, and the record is still beside the database.
    for (const QString& file : {LogFile(database), IndexFile(database), OwnerFile(database)}) {
        if (!QFileInfo::exists(file)) continue;
        QString aside = file + QStringLiteral(".set-aside-") + stamp;
        // rename replaces an existing target without asking, so a second move within the same
        // second takes the ending -2, then -3.
        for (int n = 2; QFileInfo::exists(aside); ++n) aside = file + QStringLiteral(".set-aside-%1-%2").arg(stamp).arg(n);
        if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) != 0)
            throw EDatabaseError(QStringLiteral("Cannot move '%1' aside: %2").arg(native(file), QString::fromLocal8Bit(strerror(errno))));
        if (file != OwnerFile(database)) moved.files << aside;
    }
    syncFolderOf(database);
    return moved;
}

QString ReplacedReason(const std::optional<Identity>& recorded, const std::optional<Identity>& current) {
    if (!recorded)
        return QCoreApplication::translate("LogOwner", "没有记录说明它属于哪个数据库文件");
    if (!current) return QCoreApplication::translate("LogOwner", "它所属的数据库文件已不在");
    if (recorded->inode != current->inode || recorded->device != current->device)
        return QCoreApplication::translate("LogOwner", "数据库文件已被另一个文件替换（例如从备份改名或移入）");
    // Device and inode are equal here, which leaves only the mark to differ.
    return QCoreApplication::translate("LogOwner", "数据库文件的内容已被整个覆盖（例如把备份复制到了它上面）");
}

QString Notice(const SetAside& setAside) {
    QStringList names;
    for (const QString& file : setAside.files) names << native(file);
    return QCoreApplication::translate(
               "LogOwner",
               "数据库旁边的预写日志不属于现在的数据库文件：%1。为保护数据，程序没有把它写入数据库，"
               "而是把它移到了一边，没有删除：\n%2\n"
               "数据库文件保持现在的内容。若您需要日志里的修改，请参阅说明中的“数据库旁边的文件”。")
        .arg(setAside.reason, names.join(QLatin1Char('\n')));
}

QByteArray ReadOnlyMediaParameters(const QString& database) {
    const QFileInfo file(database);
    if (QFileInfo(file.absolutePath()).isWritable()) return {};
    // Without the index the engine cannot read the log, and nobody can make one here.
    if (QFileInfo(LogFile(database)).size() > 0 && QFileInfo(IndexFile(database)).isReadable())
        return QByteArrayLiteral("readonly_shm=1");
    // A missing log has size 0 and ends here too. Changes in a log without a readable index are
    // not seen.
    return QByteArrayLiteral("immutable=1");
}

QString SetAsideForeignLog(const QString& database, bool usedInThisProcess) {
    if (usedInThisProcess || !logHoldsPages(database)) return {};
    const std::optional<Identity> recorded = Recorded(database);
    const bool inUse = InUseElsewhere(database);
    // With no record nothing shows the log to be foreign, and a running program still depends on
    // it.
    if (inUse && !recorded) return {};
    std::optional<Identity> current = Current(database);
    if (recorded && current && Belongs(*recorded, *current)) return {};
    // Waiting can only help when the inode is unchanged: a new mark settles, a replaced file does
    // not.
    if (inUse && recorded && current && recorded->inode == current->inode && recorded->device == current->device) {
        // The program using the log writes a new mark into the file, then the record: read
        // once more after the moment that takes.
        QThread::msleep(50);
        const std::optional<Identity> again = Recorded(database);
        current = Current(database);
        if (again && current && Belongs(*again, *current)) return {};
    }
    // Uses the file as last read, after any wait. An EDatabaseError from MoveAside passes through
    // to the caller.
    return Notice(MoveAside(database, ReplacedReason(recorded, current)));
}

}  // namespace LogOwner
