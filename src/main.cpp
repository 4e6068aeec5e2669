#include <QApplication>

#include "app/application.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ChooseDataLocation();
    StartKestrava(DefaultDatabasePath());
    const int result = QApplication::exec();
    EndKestrava();
    return result;
}
