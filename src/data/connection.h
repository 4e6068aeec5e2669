#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include "data/errors.h"
#include "data/schema.h"

class QSqlError;
class TDataSet;
struct sqlite3;

// The one link to the database file. Datasets register with it on creation, in order, so
// that the data module can visit them as a list. Connecting checks the file (CheckDatabase),
// upgrades one of an earlier schema version in one transaction, and checks that every table
// dataset finds its table and fields; a file that fails a check is left exactly as it was.
// Besides Qt's connection, which does every write, it keeps a read-only connection of its
// own on the same file, opened by the SQLite library the program links, for passes over
// whole tables (TRowScan). Each library thus runs only on handles it opened itself, also
// where Qt's driver brings a copy of its own. Both open and close together.
class TConnection : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 kApplicationId = KestravaApplicationId;
    static constexpr int kSchemaVersion = KestravaSchemaVersion;

    explicit TConnection(QObject* parent = nullptr);
    ~TConnection() override;

    // Set while disconnected: the database file's path.
    const QString& DatabasePath() const { return databasePath_; }
    void setDatabasePath(const QString& path);

    bool Connected() const;
    void setConnected(bool connected);
    void Open() { setConnected(true); }
    void Close() { setConnected(false); }

    // How long a write waits for another copy of the program that holds the file.
    int BusyTimeoutMs() const { return busyTimeoutMs_; }
    void setBusyTimeoutMs(int ms) { busyTimeoutMs_ = ms; }

    // Whether connecting reads the whole file through (PRAGMA quick_check). Off only for a
    // file whose every page its opener has just verified.
    void setVerifyOnOpen(bool verify) { verifyOnOpen_ = verify; }

    int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
    TDataSet* DataSets(int index) const { return dataSets_.at(index); }

    QSqlDatabase database() const;
    // The read-only connection of our own; null while disconnected.
    sqlite3* readHandle() const { return readHandle_; }
    // A transaction is open on Qt's connection: its writes are not yet visible to others.
    bool InTransaction() const { return transactionDepth_ > 0; }

    // An engine error as the user is shown it: the engine's own text without the driver's
    // words and, where the database file itself is the cause (deleted or moved while open,
    // not writable, in a folder that is not writable), that cause named.
    EDatabaseError engineError(const QSqlError& error) const;
    EDatabaseError engineError(const QString& engineText, int engineCode) const;

    void registerDataSet(TDataSet* dataSet);
    void unregisterDataSet(TDataSet* dataSet);

signals:
    void connectedChanged(bool connected);

private:
    friend class TTransaction;
    void connectToFile();
    void checkDatabase();
    void openReadHandle();
    void closeReadHandle();
    QString fileCause() const;

    QString connectionName_;
    QString databasePath_;
    int busyTimeoutMs_ = 10000;
    bool verifyOnOpen_ = true;
    QList<TDataSet*> dataSets_;
    sqlite3* readHandle_ = nullptr;
    int transactionDepth_ = 0;
};

// Groups writes: rolled back on destruction unless committed.
class TTransaction {
public:
    explicit TTransaction(TConnection* connection);
    ~TTransaction();
    void commit();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

private:
    TConnection* connection_;
    bool open_ = false;
};
