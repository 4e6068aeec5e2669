#include "data/files/instancelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// The address is short; a lock file larger than this was not written by us.
constexpr qsizetype kMostAddressBytes = 4096;

}  // namespace

TInstanceLock::TInstanceLock(const QString& databasePath)
    : lockPath_(canonicalDatabasePath(databasePath) + QStringLiteral(".lock")) {}

TInstanceLock::~TInstanceLock() {
    // The file stays: removing a locked file would let a start that opened it just before
    // lock a file that no longer has the name.
    if (fd_ >= 0) ::close(fd_);
}

QString TInstanceLock::canonicalDatabasePath(const QString& databasePath) {
    const QFileInfo file(databasePath);
    const QString canonical = file.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return QDir(folder.isEmpty() ? file.absolutePath() : folder).filePath(file.fileName());
}

TInstanceLock::Outcome TInstanceLock::acquire() {
    if (fd_ >= 0) return Outcome::Acquired;
    const QByteArray name = QFile::encodeName(lockPath_);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure_ = QString::fromLocal8Bit(std::strerror(errno));
        return Outcome::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Outcome::HeldElsewhere;
        failure_ = QString::fromLocal8Bit(std::strerror(error));
        return Outcome::Unavailable;
    }
    fd_ = fd;
    return Outcome::Acquired;
}

void TInstanceLock::publishAddress(const QByteArray& address) {
    if (fd_ < 0) return;
    // A reader sees the old address, an empty file or the new one: each is handled there.
    if (::ftruncate(fd_, 0) != 0) return;
    qsizetype written = 0;
    while (written < address.size()) {
        const ssize_t n = ::pwrite(fd_, address.constData() + written, size_t(address.size() - written), written);
        if (n <= 0) return;
        written += n;
    }
}

QByteArray TInstanceLock::publishedAddress() const {
    QFile file(lockPath_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(kMostAddressBytes).trimmed();
}

QString TInstanceLock::networkFileSystem(const QString& path) {
    struct statfs info {};
    const QFileInfo file(path);
    const QString probe = file.exists() ? file.absoluteFilePath() : file.absolutePath();
    if (::statfs(QFile::encodeName(probe).constData(), &info) != 0) return {};
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0x6969UL: return QStringLiteral("nfs");
        case 0x517BUL: return QStringLiteral("smb");
        case 0xFF534D42UL: return QStringLiteral("cifs");
        case 0xFE534D42UL: return QStringLiteral("smb2");
        case 0x01021997UL: return QStringLiteral("9p");
        case 0x00C36400UL: return QStringLiteral("ceph");
        case 0x5346414FUL: return QStringLiteral("afs");
        case 0x73757245UL: return QStringLiteral("coda");
        default: return {};
    }
}
