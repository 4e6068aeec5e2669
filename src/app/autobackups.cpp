#include "app/autobackups.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include "kit/dialogs.h"

namespace {

// How often the exit's progress window looks at the running backup.
constexpr int kProgressLookMs = 50;

}  // namespace

TAutoBackups::TAutoBackups(const QString& database, const QString& settingsFile, QObject* parent)
    : QObject(parent), database_(database), settingsFile_(settingsFile), sessionStart_(QDateTime::currentDateTime()) {
    connect(&runner_, &AutoBackup::TBackupRunner::finished, this, &TAutoBackups::tell);
}

void TAutoBackups::atStart() {
    // What a backup that died with the last run left behind; no backup runs yet.
    AutoBackup::RemoveLeftovers(settings().folderFor(database_), database_);
    startIfDue(AutoBackup::Occasion::Start);
}

void TAutoBackups::atExit() {
    exiting_ = true;
    waitShowingProgress();
    startIfDue(AutoBackup::Occasion::Exit);
    waitShowingProgress();
}

bool TAutoBackups::ledgerChangedThisSession() const {
    // Every write the program commits (and any other program's) touches the file, or the
    // write-ahead log beside it until the log is copied into the file.
    for (const QString& file : {database_, database_ + QStringLiteral("-wal")})
        if (QFileInfo(file).lastModified() >= sessionStart_) return true;
    return false;
}

namespace {

// Whether a file can be made in folder, or in the folder it would be made in.
bool canWriteInto(QString folder) {
    while (!QFileInfo::exists(folder) && QFileInfo(folder).dir().path() != folder) folder = QFileInfo(folder).dir().path();
    return QFileInfo(folder).isWritable();
}

}  // namespace

void TAutoBackups::startIfDue(AutoBackup::Occasion occasion) {
    if (!QFileInfo(database_).isFile()) return;
    const QDateTime now = QDateTime::currentDateTime();
    const AutoBackup::Settings current = settings();
    const QString folder = current.folderFor(database_);
    // A ledger opened from read-only media (a stick, a copy on a CD) keeps its backups beside
    // it only where they can be written: the backup a user chose elsewhere still runs.
    if (folder == AutoBackup::DefaultFolder(database_) && !canWriteInto(folder)) return;
    if (AutoBackup::Due(occasion, now, AutoBackup::LastBackup(folder, database_), ledgerChangedThisSession()))
        runner_.start(database_, folder, current.retention);
}

void TAutoBackups::tell(const AutoBackup::Outcome& outcome) {
    if (outcome.kind == AutoBackup::Outcome::Kind::Made) {
        lastTold_.clear();
        return;
    }
    // Told once: the same failure at the next occasion is not told again.
    if (outcome.message == lastTold_) return;
    lastTold_ = outcome.message;
    if (exiting_)
        Dialogs::reportError(outcome.message);
    else
        Dialogs::reportErrorWithoutWaiting(outcome.message);
}

void TAutoBackups::waitShowingProgress() {
    if (!runner_.running()) {
        runner_.wait();
        return;
    }
    QProgressDialog progress(tr("正在自动备份数据库，请稍候..."), QString(), 0, 100);
    progress.setWindowTitle(Dialogs::applicationTitle());
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QTimer look;
    connect(&look, &QTimer::timeout, &loop, [&] {
        progress.setValue(runner_.progress());
        if (!runner_.running()) loop.quit();
    });
    look.start(kProgressLookMs);
    loop.exec();
    runner_.wait();
    // Its outcome, queued for this thread, is told before the program ends.
    QCoreApplication::sendPostedEvents(&runner_);
}
