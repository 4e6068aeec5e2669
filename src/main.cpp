#include <QApplication>
#include <QTextStream>

#include "app/application.h"
#include "find/findcommand.h"

int main(int argc, char** argv) {
    if (IsFindCommand(QStringList(argv, argv + argc))) {
        // A command for scripts: no window, so no screen needed.
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), err(stderr);
        return RunFindCommand(QCoreApplication::arguments(), DefaultDatabasePath(), out, err);
    }
    QApplication app(argc, argv);
    StartKestrava(DefaultDatabasePath());
    const int result = QApplication::exec();
    EndKestrava();
    return result;
}
