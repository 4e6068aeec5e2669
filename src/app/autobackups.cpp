#include "app/autobackups.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>

#include "kit/dialogs.h"

namespace {

// How often the exit's progress window looks at the running backup.
constexpr int kProgressLookMs = 50;

}  // namespace

TAutoBackups::TAutoBackups(const QString& database, const QString& settingsFile, QObject* parent)
    : QObject(parent), database_(database), sessionStart_(QDateTime::currentDateTime()) {
    QSettings ini(settingsFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("AutoBackup"));
    folder_ = ini.value(QStringLiteral("Folder"), AutoBackup::DefaultFolder(database)).toString();
    retention_.daily = ini.value(QStringLiteral("Daily"), retention_.daily).toInt();
    retention_.weekly = ini.value(QStringLiteral("Weekly"), retention_.weekly).toInt();
    retention_.monthly = ini.value(QStringLiteral("Monthly"), retention_.monthly).toInt();
    retention_.keepAll = ini.value(QStringLiteral("KeepAll"), false).toBool();
    connect(&runner_, &AutoBackup::TBackupRunner::finished, this, &TAutoBackups::tell);
}

void TAutoBackups::atStart() {
    // What a backup that died with the last run left behind; no backup runs yet.
    AutoBackup::RemoveLeftovers(folder_);
    startIfDue(AutoBackup::Occasion::Start);
}

void TAutoBackups::atExit() {
    waitShowingProgress();
    startIfDue(AutoBackup::Occasion::Exit);
    waitShowingProgress();
}

bool TAutoBackups::ledgerChangedThisSession() const {
    // Every write the program commits (and any other program's) touches the file.
    return QFileInfo(database_).lastModified() >= sessionStart_;
}

void TAutoBackups::startIfDue(AutoBackup::Occasion occasion) {
    if (!QFileInfo(database_).isFile()) return;
    const QDateTime now = QDateTime::currentDateTime();
    if (AutoBackup::Due(occasion, now, AutoBackup::LastBackup(folder_), ledgerChangedThisSession()))
        runner_.start(database_, folder_, retention_);
}

void TAutoBackups::tell(const AutoBackup::Outcome& outcome) {
    if (outcome.kind == AutoBackup::Outcome::Kind::Made) {
        lastTold_.clear();
        return;
    }
    // Told once: the same failure at the next occasion is not told again.
    if (outcome.message == lastTold_) return;
    lastTold_ = outcome.message;
    Dialogs::reportError(outcome.message);
}

void TAutoBackups::waitShowingProgress() {
    if (!runner_.running()) {
        runner_.wait();
        return;
    }
    QProgressDialog progress(QStringLiteral("正在自动备份数据库，请稍候..."), QString(), 0, 100);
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
