#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include "data/files/autobackup.h"

// The program's automatic backups (AutoBackup): one at the first start of a day when the
// last is older than a day, one at exit after a session that changed the ledger. They run
// off the GUI thread; exit waits for a running one with its progress shown. A failure is
// told once, in Chinese, without waiting for the user, and the next occasion tries again.
//
// The settings (AutoBackup::ReadSettings: folder, how many are kept) are read afresh at each
// occasion, so what the options window changes holds from the next backup on.
class TAutoBackups : public QObject {
    Q_OBJECT
public:
    TAutoBackups(const QString& database, const QString& settingsFile, QObject* parent = nullptr);

    void atStart();
    // Blocks until the backups are done, a progress window up meanwhile.
    void atExit();

    AutoBackup::Settings settings() const { return AutoBackup::ReadSettings(settingsFile_); }
    AutoBackup::TBackupRunner& runner() { return runner_; }

private:
    void startIfDue(AutoBackup::Occasion occasion);
    void tell(const AutoBackup::Outcome& outcome);
    void waitShowingProgress();
    bool ledgerChangedThisSession() const;

    QString database_;
    QString settingsFile_;
    QDateTime sessionStart_;
    // At exit nobody works any more: a failure is told in a box that waits, so that it is seen.
    bool exiting_ = false;
    QString lastTold_;
    AutoBackup::TBackupRunner runner_;
};
