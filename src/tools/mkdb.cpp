// Build tool: supplies an empty database at the given path when no file is there.
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include "data/engine/errors.h"
#include "data/ledger/schema.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: kestrava_mkdb DATABASE\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (QFileInfo::exists(path)) return 0;  // an existing database is never touched
    try {
        CreateDatabaseFile(path);
    } catch (const Exception& e) {
        QTextStream(stderr) << "kestrava_mkdb: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
