// Other programs' SQLite books, mutated: never a crash; what is read has a date, a finite
// amount not below zero and a key; the file read is left byte for byte as it was.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "data/bills/otherledgers.h"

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
    const OtherLedgerReadResult result = readOtherLedger(path);
    if (!result.ok && (result.message.isEmpty() || !result.rows.isEmpty())) std::abort();
    for (const BillRow& row : result.rows)
        if (!row.date.isValid() || !std::isfinite(row.amount) || row.amount < 0 || row.orderNo.isEmpty()) std::abort();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes) std::abort();
    return 0;
}
