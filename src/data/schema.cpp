/*
 * Builds a new SQLite database by running the bundled schema, one statement at a time, into a work
 * file beside the target, which is renamed into place only if no statement failed.
 */
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "data/errors.h"

QStringList SchemaStatements() {
    Q_INIT_RESOURCE(data);
    QFile file(QStringLiteral(":/data/schema.sql"));
    if (!file.open(QIODevice::ReadOnly)) throw EDatabaseError(QStringLiteral("The schema is missing"));
    QString text = QString::fromUtf8(file.readAll());
    // Comments go before the split, so a semicolon inside one cannot cut a statement; the schema
    // must keep semicolons out of string literals and trigger bodies.
    text.remove(QRegularExpression(QStringLiteral("--[^\\n]*")));
    QStringList statements;
    for (const QString& part : text.split(QLatin1Char(';')))
        if (!part.trimmed().isEmpty()) statements << part.trimmed();
    return statements;
}

void CreateDatabaseFile(const QString& path) {
    if (QFileInfo::exists(path))
        throw EDatabaseError(QStringLiteral("'%1' exists already").arg(path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString work = path + QStringLiteral(".new");
    // A work file left by an interrupted run may already hold tables, which the schema would then
    // collide with.
    QFile::remove(work);
    const QString name = QStringLiteral("kestrava-create-") + QUuid::createUuid().toString();
    QString error;
    {
        // The handle and query live in this inner block because removeDatabase needs them
        // destroyed first; error stays outside to carry the failure past it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(work);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            for (const QString& statement : SchemaStatements())
                if (!query.exec(statement)) {
                    error = query.lastError().text();
                    break;
                }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // The file appears under its name only once it is complete.
    if (error.isEmpty() && !QFile::rename(work, path)) error = QStringLiteral("cannot write '%1'").arg(path);
    if (!error.isEmpty()) {
        QFile::remove(work);
        throw EDatabaseError(error);
    }
}
