#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct zip;

// A zip container held in memory, read through libzip: a wallet's password-protected bill
// (AES or the classic zip cipher), or the parts of an xlsx workbook.
class ZipArchive {
public:
    enum class Status { Ok, NeedsPassword, WrongPassword, Unsupported, Damaged };

    explicit ZipArchive(const QByteArray& bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    static bool looksLikeZip(const QByteArray& bytes);

    bool isOpen() const { return archive_ != nullptr; }
    QStringList names() const;
    bool contains(const QString& name) const;
    bool isEncrypted(const QString& name) const;
    // The entry's bytes into out; a password is used only for an encrypted entry.
    Status read(const QString& name, QByteArray& out, const QString& password = {}) const;

private:
    QByteArray bytes_;
    zip* archive_ = nullptr;
};
