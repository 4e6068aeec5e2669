#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Keys for the rows of a file that numbers none of its own: made of what the row holds, and
// numbered where the file repeats a row, so that the same file read again gives the same keys
// while two equal rows of one file stay two.
class ContentKeys {
public:
    explicit ContentKeys(QString prefix) : prefix_(std::move(prefix)) {}
    QString next(const QStringList& fields);

private:
    QString prefix_;
    QHash<QByteArray, int> seen_;
};
