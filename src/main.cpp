/*
 * Starts either one of three command-line tools or the windowed program. main() looks at the
 * arguments first, and a match goes to a runner whose result becomes the exit code. Otherwise it
 * claims the ledger for this process, opens the program and runs the event loop, with automatic
 * backups before and after it.
 */
#include <QApplication>
#include <QTextStream>

#include "app/application.h"
#include "app/autobackups.h"
#include "app/frmmain.h"
#include "app/singleinstance.h"
#include "budget/budgetcommand.h"
#include "find/findcommand.h"
#include "import/importcommand.h"
#include "options/frmSystemSet.h"

namespace {

// Read before any application object exists: the command line needs no screen.
QStringList argumentsOf(int argc, char** argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
}

int runImportCommand(int argc, char** argv) {
    // Qt allows one application object at a time, so each runner builds its own and main() returns
    // before making the QApplication.
    QCoreApplication app(argc, argv);
    InstallLanguage(StartLanguage());
    UseDataLocationQuietly();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ImportCommand::run(QCoreApplication::arguments(), DefaultDatabasePath(), out, err,
                              ImportCommand::askOnTerminal);
}

int runBudgetCommand(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InstallLanguage(StartLanguage());
    UseDataLocationQuietly();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return BudgetCommand::run(QCoreApplication::arguments(), DefaultDatabasePath(), out, err);
}

int runFindCommand(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InstallLanguage(StartLanguage());
    UseDataLocationQuietly();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunFindCommand(QCoreApplication::arguments(), DefaultDatabasePath(), out, err);
}

}  // namespace

int main(int argc, char** argv) {
    const QStringList arguments = argumentsOf(argc, argv);
    if (ImportCommand::isRequested(arguments)) return runImportCommand(argc, argv);
    if (IsFindCommand(arguments)) return runFindCommand(argc, argv);
    if (BudgetCommand::isRequested(arguments)) return runBudgetCommand(argc, argv);
    QApplication app(argc, argv);
    // Only the program itself translates: the tests read the texts as they are written.
    InstallLanguage(StartLanguage());
    ChooseDataLocation();
    const QString database = DefaultDatabasePath();
    // One program per ledger: a second start shows the running one and ends.
    TSingleInstance instance(database);
    // Claimed before the folder is prepared, so a second start never reaches PrepareLedgerFolder()
    // or opens the program.
    if (!instance.claim()) return instance.handOver();
    PrepareLedgerFolder(database);
    StartKestrava(database);
    ReportStartWhenAsked();
    instance.serve([] { BringWindowToFront(MainFm); });
    // Its runner is passed on as a bare pointer and the object itself is captured by reference
    // below; as a local of main() it outlives the event loop that uses both.
    TAutoBackups backups(database, TMainFm::placementFile());
    TSystemSetFm::setAutomaticBackups(TMainFm::placementFile(), &backups.runner());
    WhenLedgerChecked(&backups, [&backups] { backups.atStart(); });
    const int result = QApplication::exec();
    backups.atExit();
    EndKestrava();
    return result;
}
