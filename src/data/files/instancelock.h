#pragma once

#include <QByteArray>
#include <QString>

// One running program per ledger. The lock is an flock on a small file beside the database
// (its name with ".lock" appended, in the folder the database really lives in, symbolic
// links followed), so every path to the same file meets the same lock, whichever
// installation of the program opens it. The operating system drops it with the process,
// a crash included; and unlike the engine's own POSIX locks, closing some other handle on
// the database does not drop it.
//
// The holder writes into the lock file where it can be reached (an address of its own
// choosing, the app layer's socket); a second start reads it back to hand over.
class TInstanceLock {
public:
    enum class Outcome {
        Acquired,  // this process holds the lock until it ends or the object is destroyed
        HeldElsewhere,  // another running process holds it
        Unavailable,  // no lock could be made (the folder missing or not writable)
    };

    explicit TInstanceLock(const QString& databasePath);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Takes the lock without waiting.
    Outcome acquire();
    bool held() const { return fd_ >= 0; }

    // The holder: where a second start can reach it (replaces what the file said).
    void publishAddress(const QByteArray& address);
    // A second start: what the holder published; empty when nothing (yet).
    QByteArray publishedAddress() const;

    // The lock file: the database's canonical path with ".lock" appended.
    const QString& lockPath() const { return lockPath_; }
    // Why acquire() gave Unavailable.
    const QString& failure() const { return failure_; }

    // The canonical form of a database path: symbolic links and ".." resolved, also for a
    // file that does not exist yet (its folder resolved).
    static QString canonicalDatabasePath(const QString& databasePath);
    // Whether the file lives on a network file system, where locks between machines cannot
    // be trusted; names the kind ("nfs", "cifs", …), empty on a local one.
    static QString networkFileSystem(const QString& path);

private:
    QString lockPath_;
    QString failure_;
    int fd_ = -1;
};
