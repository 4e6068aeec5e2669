/*
 * Ties one named Qt SQLite connection to the data sets that use it and gives scoped transactions
 * on it. The path is set while closed; setConnected(true) then opens the file, checks and if need
 * be upgrades its schema, and has the registered tables check theirs. Closing shuts the data sets
 * before the handle. Failures are raised as EDatabaseError, and TTransaction rolls back unless
 * commit succeeded.
 */
#include "data/connection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include "data/dataset.h"
#include "data/errors.h"
#include "data/schema.h"
#include "data/table.h"

TConnection::TConnection(QObject* parent)
    : QObject(parent),
      connectionName_(QStringLiteral("kestrava-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
}

TConnection::~TConnection() {
    {
        // The inner block ends the life of this handle before removeDatabase, which Qt requires.
        // Passing false keeps Qt from opening the database just because it was looked up.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

void TConnection::setDatabasePath(const QString& path) {
    if (Connected())
        throw EDatabaseError(QStringLiteral("Cannot change the database of an open connection"));
    databasePath_ = path;
}

QSqlDatabase TConnection::database() const { return QSqlDatabase::database(connectionName_, false); }

bool TConnection::Connected() const { return database().isOpen(); }

void TConnection::registerDataSet(TDataSet* dataSet) { dataSets_.append(dataSet); }

void TConnection::unregisterDataSet(TDataSet* dataSet) { dataSets_.removeAll(dataSet); }

void TConnection::setConnected(bool connected) {
    if (connected == Connected()) return;
    if (connected) {
        connectToFile();
    } else {
        for (TDataSet* dataSet : dataSets_) dataSet->Close();
        QSqlDatabase db = database();
        db.close();
    }
    // Reached only when the state really changed: a failed opening raises before it.
    emit connectedChanged(connected);
}

void TConnection::connectToFile() {
    const QFileInfo info(databasePath_);
    if (databasePath_.isEmpty() || !info.exists() || !info.isFile())
        throw EDatabaseError(QStringLiteral("Could not find file '%1'").arg(databasePath_));

    // mode=rw: an existing file is opened for writing and a missing one is never created.
    QSqlDatabase db = database();
    db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?mode=rw"));
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs_));
    if (!db.open()) throw EDatabaseError(db.lastError().text());
    try {
        checkDatabase();
    } catch (...) {
        // A file that fails its checks is closed again, so Connected() does not stay true for a
        // database that was refused.
        db.close();
        throw;
    }
}

void TConnection::checkDatabase() {
    const QSqlDatabase db = database();
    // The upgrade has to come before the tables' checks, which would otherwise meet the older
    // schema.
    if (CheckDatabase(db, databasePath_, verifyOnOpen_) < kSchemaVersion) UpgradeDatabase(db);
    for (TDataSet* dataSet : dataSets_)
        if (auto* table = qobject_cast<TTable*>(dataSet)) table->CheckSchema();
}

TTransaction::TTransaction(TConnection* connection) : connection_(connection) {
    QSqlDatabase db = connection_->database();
    // SQLite does not nest BEGIN, so a second TTransaction on the same connection raises here
    // while the first is open.
    if (!db.transaction()) throw EDatabaseError(db.lastError().text());
    open_ = true;
}

TTransaction::~TTransaction() {
    if (open_) connection_->database().rollback();
}

void TTransaction::commit() {
    QSqlDatabase db = connection_->database();
    // When the commit fails, open_ stays true and the destructor rolls back.
    if (!db.commit()) throw EDatabaseError(db.lastError().text());
    open_ = false;
}
