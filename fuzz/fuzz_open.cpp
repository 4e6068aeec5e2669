// Opening a database file as the program does at start, and checking its every page as the
// first write does, on mutated files: never a crash, and a file that is refused is left byte
// for byte as it was.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"

namespace {

QTemporaryDir* workDir = nullptr;

QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    workDir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = workDir->filePath(QStringLiteral("Kestrava.db"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QByteArray before = fileHash(path);
    bool refused = false;
    {
        TdataFm module(path, [](const QString&) {});
        try {
            module.Connect_Data->setDatabasePath(path);
            module.Connect_Data->Open();
            // The pass over every page runs after opening; a write waits for it.
            module.Connect_Data->requireIntactFile();
            module.closeconnect();
        } catch (const EDatabaseError&) {
            refused = true;
        }
    }
    if (refused && fileHash(path) != before) std::abort();
    return 0;
}
