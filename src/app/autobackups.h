#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include "data/autobackup.h"

// The program's automatic backups (AutoBackup): one at the first start of a day when the
// last is older than a day, one at exit after a session that changed the ledger. They run
// off the GUI thread; exit waits for a running one with its progress shown. A failure is
// told once, in Chinese, and the next occasion tries again.
//
// Settings, in the program's .ini, group AutoBackup: Folder (default Data/Backups), Daily,
// Weekly, Monthly (7, 4, 12) and KeepAll (false).
class TAutoBackups : public QObject {
    Q_OBJECT
public:
    TAutoBackups(const QString& database, const QString& settingsFile, QObject* parent = nullptr);

    void atStart();
    // Blocks until the backups are done, a progress window up meanwhile.
    void atExit();

    QString folder() const { return folder_; }
    const AutoBackup::Retention& retention() const { return retention_; }
    AutoBackup::TBackupRunner& runner() { return runner_; }

private:
    void startIfDue(AutoBackup::Occasion occasion);
    void tell(const AutoBackup::Outcome& outcome);
    void waitShowingProgress();
    bool ledgerChangedThisSession() const;

    QString database_;
    QString folder_;
    AutoBackup::Retention retention_;
    QDateTime sessionStart_;
    QString lastTold_;
    AutoBackup::TBackupRunner runner_;
};
