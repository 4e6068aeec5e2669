#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <QString>
#include <functional>
#include <memory>

#include "data/engine/errors.h"
#include "data/files/integritycheck.h"
#include "data/engine/rowscan.h"
#include "data/ledger/schema.h"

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
//
// The cheap checks run while connecting; the pass over every page, which reads the whole
// file, runs afterwards on a thread of its own (startIntegrityCheck), and nothing is written
// to the file until it has passed: every write first calls requireIntactFile, which waits
// for the check and refuses to write to a damaged file. A file that must be upgraded is
// checked in full before the upgrade writes to it.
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

    // Whether the file's every page is checked (PRAGMA quick_check) after connecting. Off
    // only for a file whose every page its opener has just verified.
    void setVerifyOnOpen(bool verify) { verifyOnOpen_ = verify; }

    // Where the open file stands with its page-by-page check. NotChecked: disconnected, or
    // not to be checked (setVerifyOnOpen(false)); Pending: to run, running, or to run again
    // after a check that could not be made.
    enum class FileCheck { NotChecked, Pending, Passed, Damaged };
    FileCheck fileCheck() const { return fileCheck_; }
    // Starts the page-by-page check of the open file in the background, where it is still
    // to run; damage it finds is told by damageFound. Without this call the first write
    // starts it and waits for it.
    void startIntegrityCheck();
    // Calls then (in context) once the file check has come to its verdict, at once where none is
    // pending. A long read of another handle holds up every write of a file still in the
    // rollback journal, the first of them this connection's move into the write-ahead log,
    // which follows the check: such reads wait for it.
    void whenFileChecked(QObject* context, const std::function<void()>& then);
    // Called by every write before it writes: waits for the page-by-page check of the open
    // file and raises EDatabaseError (the user's explanation and the engine's findings) when
    // the file is damaged, or the engine's error when the check could not be made; the next
    // write then checks again.
    void requireIntactFile();
    // What the user is told of a damaged file, followed by the engine's findings.
    static QString damageMessage(const QString& findings);

    // The database file was replaced underneath the open connection (a restore or a
    // compaction by another program put a new file under the name): the connection still
    // reads and would write the old one, which the engine refuses (SQLITE_READONLY_DBMOVED).
    // Every write calls this first (requireIntactFile does): it compares the file under the
    // name with the one opened (device and inode) and, when they differ, opens the new file,
    // reads again every dataset that has no pending record, and raises EFileReplaced; a
    // pending record stays as it was, to be saved again into the new file.
    void requireSameFile();
    static QString replacedMessage();

    // Where the file lives in a folder that cannot be written (a read-only stick, a folder of
    // another user): the engine's read-only support for a file in the write-ahead log, as URI
    // parameters of every handle on the file ("readonly_shm=1" where the log's index is there to
    // be read, "immutable=1" otherwise). Empty for a file that may be written.
    const QByteArray& readParameters() const { return readParameters_; }

    // A read on one of the read-only handles met a journal that a writer left when it died
    // (SQLITE_READONLY_ROLLBACK), which only a handle that may write can roll back: Qt's
    // connection rolls it back here, so that the read can be made again. Raises the
    // engine's error when it cannot.
    void rollBackHotJournal();
    // Runs read, a pass on read-only handles of its own; where it meets such a journal, has
    // it rolled back and runs it once more. Other faults are worded for the user.
    template <class Read>
    auto readRecoveringJournal(Read&& read) -> decltype(read()) {
        try {
            return read();
        } catch (const EEngineFault& fault) {
            if (!fault.leftByDeadWriter()) throw fault.wordedBy(this);
        }
        rollBackHotJournal();
        try {
            return read();
        } catch (const EEngineFault& fault) {
            throw fault.wordedBy(this);
        }
    }

    int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
    TDataSet* DataSets(int index) const { return dataSets_.at(index); }

    QSqlDatabase database() const;
    // The read-only connection of our own; null while disconnected.
    sqlite3* readHandle() const { return readHandle_ ? readHandle_->get() : nullptr; }
    // A transaction is open on Qt's connection (a write's, or a run of reads'): what it
    // writes is not yet visible to others.
    bool InTransaction() const { return transactionDepth_ > 0; }

    // An engine error as the user is shown it: a sentence in Chinese saying what happened
    // and what to do, naming the database file itself where it is the cause (deleted or
    // moved while open, not writable, in a folder that is not writable), then the engine's
    // own text, without the driver's words, in brackets.
    EDatabaseError engineError(const QSqlError& error) const;
    EDatabaseError engineError(const QString& engineText, int engineCode) const;

    void registerDataSet(TDataSet* dataSet);
    void unregisterDataSet(TDataSet* dataSet);

signals:
    void connectedChanged(bool connected);
    // The file under the name was found replaced and the connection now has the new one.
    void fileReplaced();
    // The background check found the open file damaged (message as damageMessage gives it).
    // Emitted once per check, on the connection's thread; damage that a waiting write finds
    // is told by that write's error instead.
    void damageFound(const QString& message);
    // A write-ahead log beside the file belonged to another file and was moved aside (the
    // message tells the user what and why). Emitted when the file is opened or closed; a write
    // that finds it tells it in its EFileReplaced instead.
    void logSetAside(const QString& message);
    // The check of the open file came to its verdict: passed (the file then in the write-ahead
    // log where it can be), damaged, or not to be had now.
    void fileCheckSettled();

private:
    friend class TTransaction;
    friend class TReadTransaction;
    void connectToFile();
    QString closeFile();
    void leaveWriteAheadLog();
    bool overwrittenInPlace() const;
    QString setAsideOwnLog();
    bool writeFileMark(const QString& mark);
    void renewFileMark();
    void copyLogIntoFile();
    void copyLogIfDue();
    void checkDatabase();
    void passCheck();
    void useWriteAheadLog();
    IntegrityCheck& integrityCheck();
    IntegrityCheck::Verdict takeCheckVerdict();
    void collectIntegrityCheck(int generation);
    void stopIntegrityCheck();
    void openReadHandle();
    void closeReadHandle();
    QString fileCause() const;
    void rememberOpenedFile();
    bool fileReplacedUnderneath() const;
    QString reopenReplacedFile();

    QString connectionName_;
    QString databasePath_;
    int busyTimeoutMs_ = 10000;
    bool verifyOnOpen_ = true;
    QList<TDataSet*> dataSets_;
    std::unique_ptr<TReadHandle> readHandle_;
    int transactionDepth_ = 0;
    FileCheck fileCheck_ = FileCheck::NotChecked;
    std::unique_ptr<IntegrityCheck> integrityCheck_;
    // Tells a check's end, delivered later, from the end of a check since replaced.
    int checkGeneration_ = 0;
    QString damage_;
    // The file the connection opened, told from one put under its name since.
    quint64 openedDevice_ = 0;
    quint64 openedInode_ = 0;
    // A write failed on a replaced file before requireSameFile saw it: the user has been
    // told, so the next write reopens without telling again.
    mutable bool replacementTold_ = false;
    QByteArray readParameters_;
    // This connection keeps the file's write-ahead log: the first in any process to open the
    // file takes the log, writes the file's mark and keeps the record beside it.
    bool ownsLog_ = false;
    bool inLog_ = false;
    // The mark the file carries since the log was last copied into it whole, and the one
    // written since, which the file carries once the log is copied in.
    QString fileMark_;
    QString nextMark_;
    quint64 logInode_ = 0;
    bool rolledBackForCheck_ = false;
};

// The database file was replaced while open; the connection has opened the new one.
class EFileReplaced : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Runs one statement on the connection with its values bound in order; raises the engine's
// error worded for the user.
QSqlQuery ExecuteStatement(TConnection* connection, const QString& sql, const QVariantList& values = {});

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

// Runs the reads made on Qt's connection while it lives in one read transaction. Outside a
// transaction every statement takes the file's read lock and lets it go again, with the look
// at the file (and, in the rollback journal, for a journal beside it) that comes with taking
// it; a run of many small reads, one per row of a bill, pays that once here instead. The lock
// is taken by the first read and let go on destruction, so it holds up the writes of other
// handles no longer than the reads themselves: keep it around reads made back to back, never
// around a wait for the user. Where a transaction is open already it begins nothing: the reads
// are that transaction's and see what it has written.
class TReadTransaction {
public:
    explicit TReadTransaction(TConnection* connection);
    ~TReadTransaction();
    TReadTransaction(const TReadTransaction&) = delete;
    TReadTransaction& operator=(const TReadTransaction&) = delete;

private:
    TConnection* connection_;
    bool open_ = false;
};
