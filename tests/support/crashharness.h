#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// Runs a write in a child process and kills it with SIGKILL partway, so that a test can see
// what a crash at that moment leaves on disk: the child dies as a power cut or a killed
// program would, with no destructor, no flush and no rollback of its own.
namespace CrashHarness {

// Where the child dies: on reaching a named step of the write (StepReached), or a number of
// microseconds after it began the write.
struct KillPoint {
    QByteArray step;
    int microseconds = -1;

    static KillPoint atStep(const QByteArray& step);
    static KillPoint after(int microseconds);
    QString describe() const;
};

enum class Ending { Killed, Finished, Failed };

// Forks; the child runs prepare() (not timed: opening what the write needs), then write(),
// and is killed at the given point. Finished: the write ended before the kill; Failed: it
// raised an exception or the child ended otherwise.
Ending runKilled(const std::function<void()>& prepare, const std::function<void()>& write, const KillPoint& kill);

// How long write() takes in a child left to finish, in microseconds; -1 when it fails.
int timeWrite(const std::function<void()>& prepare, const std::function<void()>& write);

// Every named step, then `count` moments spread evenly from the start of the write to a
// little past its usual end.
QList<KillPoint> killPoints(const QList<QByteArray>& steps, int writeMicroseconds, int count);

// Makes every change the engine makes to its files (each write, truncation, sync and
// deletion, journals included) a named step "file operation N", N counted from 1 after the
// last restartFileOperationCount(), so that a kill can land between any two of them. Call it
// before the database is opened; the engine's default file layer is then wrapped for good.
void watchFileOperations();
// Starts counting afresh (call at the end of prepare()) and returns the count so far.
int restartFileOperationCount();
// The named steps "file operation 1" to "file operation count".
QList<QByteArray> fileOperationSteps(int count);

// The whole content of an SQLite database (its marks and every row of every table) as one
// digest, read as the program opens a file: read-write, so a crash's journal is rolled back
// first. Empty when the file does not open or fails PRAGMA integrity_check; *why then says why.
QByteArray contentDigest(const QString& path, QString* why = nullptr);

// The digest of a file's bytes; "missing" when there is no such file.
QByteArray fileDigest(const QString& path);

}  // namespace CrashHarness
