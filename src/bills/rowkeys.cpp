/*
 * Builds each key from a digest of the row's fields and a running count, so equal rows end in -1,
 * -2 and so on.
 */
#include "bills/rowkeys.h"

#include <QCryptographicHash>
#include <QtEndian>

QString ContentKeys::next(const QStringList& fields) {
    // The separator keeps the fields "ab", "c" apart from "a", "bc".
    const QByteArray digest = QCryptographicHash::hash(fields.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha1).left(10);
    const std::pair<quint64, quint16> seenAs{qFromBigEndian<quint64>(digest.constData()),
                                             qFromBigEndian<quint16>(digest.constData() + 8)};
    return QStringLiteral("%1-%2-%3").arg(prefix_, QString::fromLatin1(digest.toHex())).arg(++seen_[seenAs]);
}
