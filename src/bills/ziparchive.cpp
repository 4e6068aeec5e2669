/*
 * Opens a zip held in memory through libzip and hands out its entry names and their unpacked
 * bytes. The constructor reports no failure itself: archive_ stays null, and the other members
 * then answer as for an archive without entries, or with Damaged from read. read asks isEncrypted
 * first, then turns libzip's error codes into a Status the caller can act on, such as asking for a
 * password.
 */
#include "bills/ziparchive.h"

#include <zip.h>

ZipArchive::ZipArchive(const QByteArray& bytes) : bytes_(bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from bytes_, which must
    // therefore stay unchanged as long as archive_ is open.
    zip_source_t* source = zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &error);
    if (source) {
        archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        // The archive takes over the source only when opening succeeds; after a failure it is
        // still ours to free.
        if (!archive_) zip_source_free(source);
    }
    zip_error_fini(&error);
}

ZipArchive::~ZipArchive() {
    if (archive_) zip_discard(archive_);
}

bool ZipArchive::looksLikeZip(const QByteArray& bytes) {
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

QStringList ZipArchive::names() const {
    QStringList list;
    if (!archive_) return list;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(archive_, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            list << QString::fromUtf8(name);
    return list;
}

bool ZipArchive::contains(const QString& name) const {
    return archive_ && zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_ENC_GUESS) >= 0;
}

bool ZipArchive::isEncrypted(const QString& name) const {
    if (!archive_) return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A missing entry also answers false, so read goes on to open it, fails there and reports
    // Damaged.
    if (zip_stat(archive_, name.toUtf8().constData(), ZIP_FL_ENC_GUESS, &stat) != 0) return false;
    return (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
}

ZipArchive::Status ZipArchive::read(const QString& name, QByteArray& out, const QString& password) const {
    if (!archive_) return Status::Damaged;
    const bool encrypted = isEncrypted(name);
    if (encrypted && password.isEmpty()) return Status::NeedsPassword;
    const QByteArray entryName = name.toUtf8();
    // The wallets set the password on their site, where it is typed as ASCII digits; other
    // text is passed as UTF-8.
    const QByteArray secret = password.toUtf8();
    zip_file_t* file = encrypted ? zip_fopen_encrypted(archive_, entryName.constData(), ZIP_FL_ENC_GUESS, secret.constData())
                                 : zip_fopen(archive_, entryName.constData(), ZIP_FL_ENC_GUESS);
    if (!file) {
        switch (zip_error_code_zip(zip_get_error(archive_))) {
        case ZIP_ER_NOPASSWD: return Status::NeedsPassword;
        case ZIP_ER_WRONGPASSWD: return Status::WrongPassword;
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_COMPNOTSUPP: return Status::Unsupported;
        default: return encrypted ? Status::WrongPassword : Status::Damaged;
        }
    }
    // Cleared only once the entry is open: an earlier return leaves out as it was, while a failed
    // read leaves the bytes unpacked so far.
    out.clear();
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) out.append(buffer, qsizetype(got));
    zip_fclose(file);
    // The classic cipher checks a password by one byte only: a wrong one that passes shows
    // as data that does not inflate or fails its checksum.
    if (got < 0) return encrypted ? Status::WrongPassword : Status::Damaged;
    return Status::Ok;
}
