#include "kit/savedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

namespace {

[[noreturn]] void fail(const QString& fileName, const QString& reason) {
    throw EFileWriteError(QCoreApplication::translate("SavedFile", "无法写入文件“%1”：%2")
                              .arg(QDir::toNativeSeparators(fileName), reason));
}

}  // namespace

void SaveFileSafely(const QString& fileName, const std::function<void(QIODevice*)>& write) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) fail(fileName, file.errorString());
    write(&file);
    // A failed write leaves the device in error; commit then refuses and drops the work file.
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(fileName, reason);
    }
    if (!file.commit()) fail(fileName, file.errorString());
}
