/*
 * Hands tests the sample bills as bytes: text fixtures re-encoded on request, and folders or
 * single files packed into zip archives. Both zip functions pass a callback to one builder, which
 * opens an archive in a temporary folder, lets the callback add entries, closes it and reads the
 * result back. A text fixture that cannot be opened, or an archive that cannot be created or
 * written, ends the program through qFatal, so callers have no error to handle there.
 */
#include "support/billfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <zip.h>

namespace BillFiles {

QString fixturePath(const QString& name) {
    return QStringLiteral(KESTRAVA_BILL_FIXTURES "/") + name;
}

QByteArray fixture(const QString& name, TextEncoding encoding, bool crlf, bool bom) {
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    QString text = QString::fromUtf8(file.readAll());
    // Done on the decoded text, before encoding, so that in UTF-16 the added CR becomes a full
    // two-byte unit. It expects LF alone: "a\r\n" would turn into "a\r\r\n".
    if (crlf) text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QByteArray bytes = encodeText(text, encoding);
    if (bom && encoding == TextEncoding::Utf8) bytes.prepend("\xEF\xBB\xBF");
    if (bom && encoding == TextEncoding::Utf16LE) bytes.prepend("\xFF\xFE");
    return bytes;
}

namespace {

// Builds a zip file in a temporary folder through add, then returns its bytes.
template <class Add>
QByteArray buildZip(Add add) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("out.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) qFatal("cannot create a zip");
    if (!add(archive)) {
        zip_discard(archive);
        return {};
    }
    if (zip_close(archive) != 0) qFatal("cannot write a zip");
    QFile file(dir.filePath(QStringLiteral("out.zip")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

zip_int64_t addBytes(zip_t* archive, const QString& name, const QByteArray& bytes) {
    // libzip reads the buffer at zip_close; it keeps its own copy so the caller's may go.
    void* copy = malloc(size_t(bytes.size()));
    memcpy(copy, bytes.constData(), size_t(bytes.size()));
    // The last argument hands the buffer to libzip, which releases it with free(); hence malloc
    // above and not new.
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
    return zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
}

}  // namespace

QByteArray workbook(const QString& folder) {
    const QDir root(fixturePath(folder));
    return buildZip([&](zip_t* archive) {
        // Hidden is needed for names that begin with a dot, such as _rels/.rels, which an xlsx
        // package must contain.
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            addBytes(archive, root.relativeFilePath(path), file.readAll());
        }
        return true;
    });
}

QByteArray aesZip(const QString& innerName, const QByteArray& content, const QString& password) {
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) return {};
    return buildZip([&](zip_t* archive) {
        const zip_int64_t index = addBytes(archive, innerName, content);
        // When the add failed, index is -1 and the cast makes it an entry number that does not
        // exist, so this call fails too and buildZip discards the archive.
        return zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, password.toUtf8().constData()) == 0;
    });
}

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    return path;
}

}  // namespace BillFiles
