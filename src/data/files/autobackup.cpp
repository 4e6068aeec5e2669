/*
 * Makes dated backups of a ledger's database in a folder that several ledgers may share, and thins
 * out old ones by day, week and month. Take does a whole run in a fixed order: make the folder,
 * clear leftovers, copy, then thin out, so old backups go only once the new one is there.
 * TBackupRunner runs Take on its own thread and reports the outcome through a queued signal. A
 * backup's time and owner are read from its file name alone, so FileNameFor, LedgerMark and the
 * name patterns must agree.
 */
#include "data/files/autobackup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <algorithm>

#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/files/instancelock.h"
#include "data/files/integritycheck.h"

namespace AutoBackup {
namespace {

// Must match the digits that both patterns below expect; with another format, existing backups
// would no longer be recognised.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd-HHmm");
constexpr qint64 kOneMinute = 60;
constexpr qint64 kOneDay = 24 * 60 * 60;
constexpr int kBusyTimeoutMs = 10000;

// "Kestrava-[<ledger>-]2026-12-14-2130.db": the ledger's mark, absent from the names that
// earlier versions wrote, is captured first.
const QRegularExpression& backupName() {
    // The anchors keep work files out: a name that goes on after .db, such as one ending in
    // .db.tmp, is no backup. The second capture is the time.
    static const QRegularExpression pattern(
        QStringLiteral("^Kestrava-(?:([0-9a-f]{8})-)?(\\d{4}-\\d{2}-\\d{2}-\\d{4})\\.db$"));
    return pattern;
}

const QRegularExpression& leftoverName() {
    // Matches a backup's name followed by an optional eight-digit hex part, .tmp and the suffix of
    // an SQLite side file. A finished backup ends in .db and so cannot match, which matters
    // because RemoveLeftovers deletes what does.
    static const QRegularExpression pattern(QStringLiteral(
        "^Kestrava-(?:([0-9a-f]{8})-)?\\d{4}-\\d{2}-\\d{2}-\\d{4}\\.db(\\.[0-9a-f]{8})?\\.tmp(-journal|-wal|-shm)?$"));
    return pattern;
}

// No backup takes this long: a work file of an unmarked name this old is what a crash left.
constexpr qint64 kUnmarkedLeftoverSecs = 60 * 60;

// Whose a backup's name says it is: the ledger's mark, empty for a name without one.
QString markIn(const QString& fileName) { return backupName().match(fileName).captured(1); }

// The newest of each distinct period, newest first, up to count periods.
void keepNewestPerPeriod(const QList<QDateTime>& taken, const QList<int>& newestFirst, int count,
                         const std::function<qint64(const QDateTime&)>& period, QSet<int>& kept) {
    // Only periods that have a backup are counted: with a count of 3, backups of the 14th, the
    // 10th and the 2nd all stay as daily ones. An index that an earlier pass has kept still uses
    // up its period here, so one file can serve as daily, weekly and monthly backup at once.
    QSet<qint64> seen;
    for (int index : newestFirst) {
        if (int(seen.size()) >= count) return;
        const qint64 key = period(taken[index]);
        if (seen.contains(key)) continue;
        seen.insert(key);
        kept.insert(index);
    }
}

Entry entryOf(const QFileInfo& file, const QDateTime& taken, bool manual) {
    Entry entry;
    entry.path = file.absoluteFilePath();
    entry.taken = taken;
    entry.size = file.size();
    entry.manual = manual;
    // Both kinds take their name only after they were read back whole.
    entry.verified = true;
    // A file whose records cannot be counted stays in the list with its path, time and size, but
    // is not shown as verified.
    try {
        entry.records = DatabaseFiles::CountLedgerRecords(entry.path);
        entry.readable = true;
    } catch (const Exception&) {
        entry.verified = false;
    }
    return entry;
}

QList<QFileInfo> backupsIn(const QString& folder) {
    QList<QFileInfo> files;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        if (backupName().match(file.fileName()).hasMatch()) files << file;
    return files;
}

// The backups that the ledger's own mark names. Those of names without a mark may be another
// ledger's that shares the folder: they are never thinned out.
QList<QFileInfo> ownBackupsIn(const QString& folder, const QString& database) {
    const QString mark = LedgerMark(database);
    QList<QFileInfo> files;
    for (const QFileInfo& file : backupsIn(folder))
        if (markIn(file.fileName()) == mark) files << file;
    return files;
}

// Runs only after a copy has succeeded. The new backup is spared by its path as well as by Kept,
// since after the clock was set back older files can bear later times and push it out of the kept
// periods.
void thinOut(const QString& folder, const QString& database, const QString& newest, const Retention& retention) {
    if (retention.keepAll) return;
    QList<QFileInfo> files = ownBackupsIn(folder, database);
    QList<QDateTime> taken;
    for (const QFileInfo& file : files) taken << TakenFromName(file.fileName());
    // Kept answers with indexes into taken, so taken and files must stay in the same order.
    const QList<int> kept = Kept(taken, retention);
    for (int i = 0; i < files.size(); ++i)
        if (!kept.contains(i) && files[i].absoluteFilePath() != QFileInfo(newest).absoluteFilePath())
            QFile::remove(files[i].absoluteFilePath());
}

Outcome failed(const QString& reason) {
    return {Outcome::Kind::Failed,
            {},
            QCoreApplication::translate("AutoBackup", "自动备份失败，因为%1；原有的备份均未改变。")
                .arg(reason)};
}

// The copy is the database page for page, so damage found in it is the database's, unless
// the copy was hurt on its way to the disk: the database's own check, made only then (it
// holds a read lock on the database for its whole pass), tells which.
Outcome damagedCopy(const QString& database, const QString& reason) {
    IntegrityCheck check(database, kBusyTimeoutMs, {});
    const IntegrityCheck::Verdict verdict = check.wait();
    // Any other verdict counts as an ordinary failure, so the database is called damaged only when
    // its own check says so.
    if (verdict.outcome == IntegrityCheck::Outcome::Damaged)
        return {Outcome::Kind::SourceDamaged, {}, DamagedSourceMessage() + QStringLiteral("\n\n") + verdict.text};
    return failed(reason);
}


}  // namespace

QString DefaultFolder(const QString& database) { return QFileInfo(database).absoluteDir().filePath(QStringLiteral("Backups")); }

QString Settings::folderFor(const QString& database) const {
    return folder.isEmpty() ? DefaultFolder(database) : folder;
}

Settings ReadSettings(const QString& settingsFile) {
    QSettings ini(settingsFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("AutoBackup"));
    Settings settings;
    settings.folder = ini.value(QStringLiteral("Folder")).toString();
    // A count written by hand that is no number, or none, keeps at least the newest backup.
    const auto count = [&](const QString& key, int fallback) {
        // Text such as "abc" reads as 0 and is raised to 1, and a number above kMostKeptPerPeriod
        // is lowered to it.
        return std::clamp(ini.value(key, fallback).toInt(), 1, kMostKeptPerPeriod);
    };
    settings.retention.daily = count(QStringLiteral("Daily"), settings.retention.daily);
    settings.retention.weekly = count(QStringLiteral("Weekly"), settings.retention.weekly);
    settings.retention.monthly = count(QStringLiteral("Monthly"), settings.retention.monthly);
    settings.retention.keepAll = ini.value(QStringLiteral("KeepAll"), false).toBool();
    return settings;
}

void WriteSettings(const QString& settingsFile, const Settings& settings) {
    QSettings ini(settingsFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("AutoBackup"));
    // The default folder is stored as no key at all, so that it goes on following the database:
    // folderFor derives it anew from the path whenever the setting is empty.
    if (settings.folder.isEmpty())
        ini.remove(QStringLiteral("Folder"));
    else
        ini.setValue(QStringLiteral("Folder"), settings.folder);
    ini.setValue(QStringLiteral("Daily"), settings.retention.daily);
    ini.setValue(QStringLiteral("Weekly"), settings.retention.weekly);
    ini.setValue(QStringLiteral("Monthly"), settings.retention.monthly);
    ini.setValue(QStringLiteral("KeepAll"), settings.retention.keepAll);
    // QSettings may put off writing, so the status tells of a failed write only after sync.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw EDatabaseError(QStringLiteral("Cannot write the settings to '%1'").arg(QDir::toNativeSeparators(settingsFile)));
}

// The first eight hex digits of a hash of the database's path, in the lower case that the patterns
// expect. The mark follows the path, not the contents: under another canonical path the ledger
// gets another mark, and its earlier marked backups are no longer thinned out or counted as its
// own.
QString LedgerMark(const QString& database) {
    const QByteArray path = QFile::encodeName(TInstanceLock::canonicalDatabasePath(database));
    return QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(8));
}

QString FileNameFor(const QString& database, const QDateTime& taken) {
    return QStringLiteral("Kestrava-%1-").arg(LedgerMark(database)) + taken.toString(kTimeFormat) + QStringLiteral(".db");
}

// The time is null for a name that is no backup's, and invalid for one whose digits fit the
// pattern but form no date, such as month 13. Seconds are not in the name, so a backup of 21:30:45
// reads as 21:30.
QDateTime TakenFromName(const QString& fileName) {
    const QRegularExpressionMatch match = backupName().match(fileName);
    if (!match.hasMatch()) return {};
    return QDateTime::fromString(match.captured(2), kTimeFormat);
}

// Returns the indexes to keep, newest first. With daily 2, weekly 3 and monthly 1, and backups of
// 14 December 2026 at 21:30 and at 09:00, of the 13th and of the 5th, it gives 0, 2 and 3: the
// first two days keep the 14th at 21:30 and the 13th, the third week adds the 5th, and the 09:00
// one falls out.
QList<int> Kept(const QList<QDateTime>& taken, const Retention& retention) {
    QList<int> newestFirst;
    for (int i = 0; i < taken.size(); ++i) newestFirst << i;
    std::sort(newestFirst.begin(), newestFirst.end(), [&](int a, int b) { return taken[a] > taken[b]; });
    if (retention.keepAll) return newestFirst;
    QSet<int> kept;
    // The newest stays whatever the counts are, even if all were zero.
    if (!newestFirst.isEmpty()) kept.insert(newestFirst.first());
    keepNewestPerPeriod(taken, newestFirst, retention.daily, [](const QDateTime& t) { return t.date().toJulianDay(); },
                        kept);
    keepNewestPerPeriod(taken, newestFirst, retention.weekly,
                        [](const QDateTime& t) {
                            // The year has to be the one the ISO week belongs to: 1 January 2027
                            // lies in week 53 of 2026, so it shares the key 202653 with 31
                            // December. The calendar year would split that week in two.
                            int year = 0;
                            const int week = t.date().weekNumber(&year);
                            return qint64(year) * 100 + week;
                        },
                        kept);
    keepNewestPerPeriod(taken, newestFirst, retention.monthly,
                        [](const QDateTime& t) { return qint64(t.date().year()) * 100 + t.date().month(); }, kept);
    // A QSet has no order, so the sorted list is walked again to give the result its order.
    QList<int> result;
    for (int index : newestFirst)
        if (kept.contains(index)) result << index;
    return result;
}

bool Due(Occasion occasion, const QDateTime& now, const QDateTime& lastBackup, bool changedThisSession) {
    // Holds on exit too. Names go down to the minute, so a second backup within the same minute
    // would get the name of the first. A last backup dated later than now gives a negative
    // difference and is refused here as well.
    if (lastBackup.isValid() && lastBackup.secsTo(now) < kOneMinute) return false;
    if (occasion == Occasion::Exit) return changedThisSession;
    // A full day must have passed, not just midnight: after a backup at 21:30, opening the ledger
    // at 20:00 the next day is 81000 seconds later and not yet due.
    return !lastBackup.isValid() || lastBackup.secsTo(now) >= kOneDay;
}

QList<Entry> List(const QString& folder, const QString& manualBackup) {
    QList<Entry> entries;
    for (const QFileInfo& file : backupsIn(folder)) entries << entryOf(file, TakenFromName(file.fileName()), false);
    // The manual backup's name need not carry a time, so the file's modification time stands for
    // it. An empty path or a missing file adds no entry.
    const QFileInfo manual(manualBackup);
    if (manual.isFile()) entries << entryOf(manual, manual.lastModified(), true);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.taken > b.taken; });
    return entries;
}

QDateTime LastBackup(const QString& folder, const QString& database) {
    const QString mark = LedgerMark(database);
    // Stays invalid when nothing matches, which Due takes as never backed up. Backups without a
    // mark count here, although thinOut leaves them alone, so a folder of old names does not look
    // empty.
    QDateTime last;
    for (const QFileInfo& file : backupsIn(folder))
        if (const QString owner = markIn(file.fileName()); owner.isEmpty() || owner == mark)
            last = std::max(last, TakenFromName(file.fileName()));
    return last;
}

// The ledger's own work files go whatever their age, so this has to run before its next copy
// begins and not while another copy of the same ledger is being written to the folder. Those with
// another ledger's mark are left, however old.
void RemoveLeftovers(const QString& folder, const QString& database) {
    const QString mark = LedgerMark(database);
    const QDateTime now = QDateTime::currentDateTime();
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = leftoverName().match(file.fileName());
        if (!match.hasMatch()) continue;
        // Another ledger's backup in the same folder may be under way.
        const bool own = match.captured(1) == mark;
        if (own || (match.captured(1).isEmpty() && file.lastModified().secsTo(now) > kUnmarkedLeftoverSecs))
            QFile::remove(file.absoluteFilePath());
    }
}

QString DamagedSourceMessage() {
    return QCoreApplication::translate(
        "AutoBackup", "数据库文件已损坏，这次没有做自动备份，原有的备份都保留着。");
}

Outcome Take(const QString& database, const QString& folder, const QDateTime& now, const Retention& retention,
             const DatabaseFiles::Progress& progress) {
    try {
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder))
            return failed(QCoreApplication::translate("AutoBackup", "无法建立备份文件夹“%1”")
                              .arg(QDir::toNativeSeparators(folder)));
        RemoveLeftovers(folder, database);
        const QString target = QDir(folder).filePath(FileNameFor(database, now));
        // A copy that fails throws, so thinOut is not reached and no old backup is given up for
        // one that was not made.
        DatabaseFiles::BackupWhileInUse(database, target, progress);
        thinOut(folder, database, target, retention);
        return {Outcome::Kind::Made, target, {}};
    } catch (const EDatabaseDamaged& e) {
        return damagedCopy(database, e.message());
    } catch (const Exception& e) {
        return failed(e.message());
    }
}

// Registered so that Outcome can be passed through queued connections to finished.
TBackupRunner::TBackupRunner(QObject* parent) : QObject(parent) { qRegisterMetaType<Outcome>(); }

// The thread uses this object, and destroying a std::thread that was not joined ends the program.
// A finished signal still queued at this point is dropped with the object.
TBackupRunner::~TBackupRunner() { wait(); }

// Returns false and changes nothing while a backup is running. The test and the setting of
// running_ are separate steps, so calls must come from one thread.
bool TBackupRunner::start(const QString& database, const QString& folder, const Retention& retention) {
    if (running_) return false;
    // The last run is over but its thread may not have been joined yet, and assigning to a
    // joinable std::thread would end the program.
    if (thread_.joinable()) thread_.join();
    running_ = true;
    progress_ = 0;
    // Taken before the thread starts, so the name bears the time at which the backup was asked
    // for.
    const QDateTime now = QDateTime::currentDateTime();
    thread_ = std::thread([this, database, folder, retention, now] {
        const Outcome outcome = Take(database, folder, now, retention, [this](int percent) { progress_ = percent; });
        // Cleared before the signal is queued, so that a slot connected to finished can call start
        // again at once.
        running_ = false;
        // The signal is emitted in the thread this object lives in, which therefore needs a
        // running event loop.
        QMetaObject::invokeMethod(this, [this, outcome] { emit finished(outcome); }, Qt::QueuedConnection);
    });
    return true;
}

// Returns once the copy is over and the signal is queued, not once it is delivered. Without a
// thread to join it does nothing, so it may be called repeatedly.
void TBackupRunner::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace AutoBackup
