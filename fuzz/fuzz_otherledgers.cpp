// Other programs' SQLite books, mutated: never a crash (rowsread.h), and the file read is left
// byte for byte as it was.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "data/bills/otherledgers.h"
#include "rowsread.h"

namespace {

QTemporaryDir* workDir = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    workDir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = workDir->filePath(QStringLiteral("book"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(bytes);
    }
    checkRowsRead(readOtherLedger(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes) std::abort();
    return 0;
}
