#include <QApplication>

#include "app/application.h"
#include "app/autobackups.h"
#include "app/frmmain.h"
#include "app/singleinstance.h"
#include "options/frmSystemSet.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString database = DefaultDatabasePath();
    // One program per ledger: a second start shows the running one and ends.
    TSingleInstance instance(database);
    if (!instance.claim()) return instance.handOver();
    PrepareLedgerFolder(database);
    StartKestrava(database);
    instance.serve([] { BringWindowToFront(MainFm); });
    TAutoBackups backups(database, TMainFm::placementFile());
    TSystemSetFm::setBackupFolder(backups.folder());
    backups.atStart();
    const int result = QApplication::exec();
    backups.atExit();
    EndKestrava();
    return result;
}
