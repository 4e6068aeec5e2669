#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include "data/schema.h"

class TDataSet;

// The one link to the database file. Datasets register with it on creation, in order, so
// that the data module can visit them as a list. Connecting checks the file (CheckDatabase),
// upgrades one of an earlier schema version in one transaction, and checks that every table
// dataset finds its table and fields; a file that fails a check is left exactly as it was.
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

    void registerDataSet(TDataSet* dataSet);
    void unregisterDataSet(TDataSet* dataSet);

signals:
    void connectedChanged(bool connected);

private:
    void connectToFile();
    void checkDatabase();

    QString connectionName_;
    QString databasePath_;
    int busyTimeoutMs_ = 10000;
    bool verifyOnOpen_ = true;
    QList<TDataSet*> dataSets_;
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
