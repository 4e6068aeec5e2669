/*
 * Runs poppler's command-line tools as child processes and returns what they print; both have to
 * be found on the PATH.
 */
#include "support/pdftext.h"

#include <QProcess>
#include <QRegularExpression>

QString pdfText(const QString& fileName) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName, QStringLiteral("-")});
    // waitForFinished() is also false when the tool cannot start or takes longer than its default
    // 30 seconds.
    if (!process.waitForFinished() || process.exitCode() != 0) qFatal("pdftotext failed on %s", qPrintable(fileName));
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& fileName) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {fileName});
    process.waitForFinished();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(process.readAllStandardOutput()));
    // A line such as "Pages:          3" gives 3.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

