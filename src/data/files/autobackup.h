#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

#include "data/files/databasefiles.h"

// Backups that happen by themselves: after a session that changed data, at exit, and at the
// first start of a day when the last one is older than a day; never two within a minute.
// Each is a file of its own in the backup folder, named by its ledger and its time
// (Kestrava-3f2a91c0-2026-12-14-2130.db, so one ledger's names sort by time; a folder on a
// stick may hold the backups of several ledgers), written off the GUI thread and
// counted only once read back whole (DatabaseFiles::BackupWhileInUse). Older ones are
// thinned out to the last few days, weeks and months, and only after a newer one has been
// verified.
namespace AutoBackup {

// The backup folder's default: Backups beside the database.
QString DefaultFolder(const QString& database);

// The mark of a ledger in its backups' names: eight hexadecimal digits of its file's path.
QString LedgerMark(const QString& database);
// The file name of a backup of the database taken at this time, and back; invalid for a
// name not ours. Names without a ledger's mark (Kestrava-2026-12-14-2130.db), which earlier
// versions wrote, are read too.
QString FileNameFor(const QString& database, const QDateTime& taken);
QDateTime TakenFromName(const QString& fileName);

// How many backups are kept: the newest of each of the last `daily` days that have one, of
// the last `weekly` weeks and of the last `monthly` months (a backup may count for several).
struct Retention {
    int daily = 7;
    int weekly = 4;
    int monthly = 12;
    bool keepAll = false;
};
// The settings of automatic backups, kept in the program's .ini, group AutoBackup: Folder
// (absent: the default beside the database), Daily, Weekly, Monthly and KeepAll.
struct Settings {
    QString folder;  // empty: DefaultFolder
    Retention retention;

    QString folderFor(const QString& database) const;
};
// The most backups kept per period that the settings take.
constexpr int kMostKeptPerPeriod = 999;
Settings ReadSettings(const QString& settingsFile);
void WriteSettings(const QString& settingsFile, const Settings& settings);

// Of backups taken at these times, those that are kept (by index into taken).
QList<int> Kept(const QList<QDateTime>& taken, const Retention& retention);

// Whether a backup is due: at start, when the last is older than a day (or there is none);
// at exit, when the session changed data. Never within a minute of the last.
enum class Occasion { Start, Exit };
bool Due(Occasion occasion, const QDateTime& now, const QDateTime& lastBackup, bool changedThisSession);

// One backup in the folder (automatic) or the manual one.
struct Entry {
    QString path;
    QDateTime taken;
    qint64 size = 0;
    bool manual = false;
    // Written by the program and read back whole before it took its name.
    bool verified = false;
    // The records per ledger, read from the file; invalid when it cannot be read.
    bool readable = false;
    DatabaseFiles::LedgerCounts records;
};
// Every backup in folder, and the manual one, newest first.
QList<Entry> List(const QString& folder, const QString& manualBackup);
// The time of the newest automatic backup of the database in folder (names without a
// ledger's mark count for every ledger); invalid when none.
QDateTime LastBackup(const QString& folder, const QString& database);

// Removes the work files that a backup of the database left when the program died; those
// of another ledger's backup are left alone.
void RemoveLeftovers(const QString& folder, const QString& database);

struct Outcome {
    enum class Kind { Made, SourceDamaged, Failed };
    Kind kind = Kind::Failed;
    QString path;     // Made: the new backup
    QString message;  // SourceDamaged, Failed: what the user is told
};

// Takes one backup of database into folder now, then thins out the database's own backups
// there (those whose names carry its mark). Blocking: run
// it off the GUI thread (TBackupRunner).
Outcome Take(const QString& database, const QString& folder, const QDateTime& now, const Retention& retention,
             const DatabaseFiles::Progress& progress = {});

// What the user is told when the database is damaged and no backup is made.
QString DamagedSourceMessage();

// Runs Take on a thread of its own; finished is delivered on the runner's thread.
class TBackupRunner : public QObject {
    Q_OBJECT
public:
    explicit TBackupRunner(QObject* parent = nullptr);
    ~TBackupRunner() override;

    // False when a backup is running already.
    bool start(const QString& database, const QString& folder, const Retention& retention);
    bool running() const { return running_; }
    // 0..100 of the running backup.
    int progress() const { return progress_; }
    // Waits for a running backup's end; its outcome is delivered as usual afterwards.
    void wait();

signals:
    void finished(const AutoBackup::Outcome& outcome);

private:
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<int> progress_{0};
};

}  // namespace AutoBackup

Q_DECLARE_METATYPE(AutoBackup::Outcome)
