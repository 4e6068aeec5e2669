#include "bills/rowkeys.h"

#include <QCryptographicHash>

QString ContentKeys::next(const QStringList& fields) {
    const QByteArray digest =
        QCryptographicHash::hash(fields.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return QStringLiteral("%1-%2-%3").arg(prefix_, QString::fromLatin1(digest)).arg(++seen_[digest]);
}
