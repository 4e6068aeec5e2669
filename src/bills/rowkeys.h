#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>

// Keys for the rows of a file that numbers none of its own: made of what the row holds, and
// numbered where the file repeats a row, so that the same file read again gives the same keys
// while two equal rows of one file stay two.
class ContentKeys {
public:
    explicit ContentKeys(QString prefix) : prefix_(std::move(prefix)) {}
    QString next(const QStringList& fields);

private:
    QString prefix_;
    // By the first 80 bits of each key's digest, those the key shows, held as numbers.
    QHash<std::pair<quint64, quint16>, int> seen_;
};
