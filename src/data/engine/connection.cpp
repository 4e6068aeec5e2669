#include "data/engine/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <sqlite3.h>
#include <mutex>
#include <sys/stat.h>

#include "data/engine/dataset.h"
#include "data/engine/errors.h"
#include "data/files/instancelock.h"
#include "data/files/logowner.h"
#include "data/engine/rowscan.h"
#include "data/ledger/schema.h"
#include "data/engine/table.h"

namespace {

// The log is copied into the file once it holds this much: as often as the engine would by itself.
constexpr qint64 kLogBytesBeforeCopy = 4 * 1024 * 1024;

// The connections of this process open on each file (by its canonical path): the engine's
// locks do not tell one handle of a process from another.
std::mutex openFilesMutex;
QHash<QString, int>& openFiles() {
    static QHash<QString, int> files;
    return files;
}
int openHere(const QString& path, int change = 0) {
    const std::lock_guard<std::mutex> lock(openFilesMutex);
    int& count = openFiles()[TInstanceLock::canonicalDatabasePath(path)];
    count += change;
    return count;
}

quint64 inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

}  // namespace

TConnection::TConnection(QObject* parent)
    : QObject(parent),
      connectionName_(QStringLiteral("kestrava-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
}

TConnection::~TConnection() {
    stopIntegrityCheck();
    closeReadHandle();
    {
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
        const QString notice = closeFile();
        if (!notice.isEmpty()) emit logSetAside(notice);
    }
    emit connectedChanged(connected);
}

void TConnection::connectToFile() {
    const QFileInfo info(databasePath_);
    if (databasePath_.isEmpty() || !info.exists() || !info.isFile())
        throw EDatabaseError(QStringLiteral("Could not find file '%1'").arg(databasePath_));

    const QString path = info.absoluteFilePath();
    readParameters_ = LogOwner::ReadOnlyMediaParameters(path);
    QString notice;
    ownsLog_ = false;
    inLog_ = false;
    logInode_ = 0;
    fileMark_.clear();
    nextMark_.clear();
    if (readParameters_.isEmpty()) {
        // Before the engine sees the file: a log left beside it is played in at the first read.
        const bool usedHere = openHere(path) > 0;
        try {
            notice = LogOwner::SetAsideForeignLog(path, usedHere);
        } catch (const Exception& e) {
            throw EDatabaseError(e.message());
        }
        // A record left by a program that ended while another still used the log.
        if (!usedHere && !QFileInfo::exists(LogOwner::LogFile(path)) && !LogOwner::InUseElsewhere(path))
            LogOwner::Forget(path);
    }

    // mode=rw: an existing file is opened for writing and a missing one is never created.
    QSqlDatabase db = database();
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                       (readParameters_.isEmpty() ? QStringLiteral("?mode=rw")
                                                  : QStringLiteral("?mode=ro&") + QString::fromLatin1(readParameters_)));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs_) +
                         (readParameters_.isEmpty() ? QString() : QStringLiteral(";QSQLITE_OPEN_READONLY")));
    if (!db.open()) throw engineError(db.lastError());
    openHere(path, +1);
    try {
        // Qt's connection first: it has checked the file (and rolled back any interrupted
        // write) before the read-only one looks at it.
        checkDatabase();
        openReadHandle();
        rememberOpenedFile();
    } catch (...) {
        fileCheck_ = FileCheck::NotChecked;
        closeReadHandle();
        db.close();
        openHere(path, -1);
        throw;
    }
    if (!notice.isEmpty()) emit logSetAside(notice);
}

QString TConnection::closeFile() {
    stopIntegrityCheck();
    const QString path = QFileInfo(databasePath_).absoluteFilePath();
    QString notice;
    if (fileReplacedUnderneath() || overwrittenInPlace()) {
        notice = setAsideOwnLog();
        // The engine copies the log into the file on the close of the file's last handle only:
        // the read handle, which never does, holds a read of the file while Qt's closes.
        sqlite3* guard = readHandle();
        if (guard) sqlite3_exec(guard, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        database().close();
        if (guard) sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
        closeReadHandle();
    } else {
        closeReadHandle();
        leaveWriteAheadLog();
        database().close();
    }
    openHere(path, -1);
    inLog_ = false;
    return notice;
}

void TConnection::leaveWriteAheadLog() {
    // Back in the rollback journal, the file needs nothing beside it. Another handle still
    // open on the file keeps the log (the engine refuses at once); the last one to close
    // leaves it.
    if (!readParameters_.isEmpty()) return;
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA journal_mode")) || !query.next() ||
        query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return;
    query.finish();
    if (query.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) && query.next() &&
        query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        LogOwner::Forget(databasePath_);
}

bool TConnection::overwrittenInPlace() const {
    // Only the keeper of the log knows the marks; a file it finds without either was written
    // over by another file (a backup copied onto it).
    if (!Connected() || !ownsLog_ || !inLog_) return false;
    const QString mark = LogOwner::FileMark(databasePath_);
    return mark.isEmpty() || (mark != fileMark_ && mark != nextMark_);
}

QString TConnection::setAsideOwnLog() {
    // The log under the name is this connection's only while it is the same file: a program
    // that opened the new file since may have one of its own there.
    if (logInode_ == 0 || inodeOf(LogOwner::LogFile(databasePath_)) != logInode_) return {};
    const std::optional<LogOwner::Identity> recorded = LogOwner::Recorded(databasePath_);
    try {
        return LogOwner::Notice(LogOwner::MoveAside(
            databasePath_, LogOwner::ReplacedReason(recorded, LogOwner::Current(databasePath_))));
    } catch (const Exception& e) {
        qWarning("%s", qUtf8Printable(e.message()));
        return {};
    }
}

void TConnection::useWriteAheadLog() {
    // With the log, readers never hold up a save: a backup reads one moment of the file
    // while the program goes on writing. Taking it writes the file's header, so only a file
    // found intact takes it. The log needs memory shared between the processes that use the
    // file, which a network file system does not give; there the rollback journal stays.
    if (!TInstanceLock::networkFileSystem(databasePath_).isEmpty()) return;
    // A rollback journal beside the file belongs to another program's write, which the engine
    // would delete on taking the log.
    if (QFileInfo::exists(databasePath_ + QStringLiteral("-journal"))) return;
    if (!readParameters_.isEmpty()) return;
    QSqlQuery query(database());
    // A file in the log that another handle has open: that handle keeps the log. A file left in
    // the log with nobody else on it (after a crash) is this connection's to keep.
    // A handle's journal mode is what its last read found in the file's header: read first.
    if (query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) query.finish();
    const bool inLogAlready = query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next() &&
                              query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    query.finish();
    const bool alone = openHere(databasePath_) == 1 && !LogOwner::InUseElsewhere(databasePath_);
    if (inLogAlready && !alone) return;
    ownsLog_ = true;
    // Still in the rollback journal, the mark goes straight into the file.
    if (!inLogAlready && !writeFileMark(fileMark_ = LogOwner::NewMark())) return;
    // Another handle reading at this moment keeps the journal as it is; the log is taken
    // at the next opening, and the journal serves meanwhile.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !query.next() ||
        query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        qWarning("The write-ahead log could not be used: %s", qUtf8Printable(query.lastError().text()));
        return;
    }
    // The log is copied into the file by this connection alone, each time with a new mark.
    query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    inLog_ = true;
    // The engine opens the log, making the file, at the first read in it.
    if (query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) query.finish();
    logInode_ = inodeOf(LogOwner::LogFile(databasePath_));
    if (inLogAlready) {
        fileMark_ = LogOwner::FileMark(databasePath_);
        renewFileMark();
    } else if (const std::optional<LogOwner::Identity> file = LogOwner::Current(databasePath_)) {
        LogOwner::Record(databasePath_, *file);
    }
}

bool TConnection::writeFileMark(const QString& mark) {
    QSqlQuery query(database());
    query.prepare(QStringLiteral(
        "INSERT INTO file_mark (id, mark) VALUES (1, ?) ON CONFLICT (id) DO UPDATE SET mark = excluded.mark"));
    query.addBindValue(mark);
    if (query.exec()) return true;
    qWarning("The file's mark could not be written: %s", qUtf8Printable(query.lastError().text()));
    return false;
}

void TConnection::renewFileMark() {
    // Recorded first: a crash from here on finds the file with one of the two marks.
    nextMark_ = LogOwner::NewMark();
    const std::optional<LogOwner::Identity> file = LogOwner::Current(databasePath_);
    if (!file) return;
    LogOwner::Identity record = *file;
    record.mark = fileMark_;
    record.nextMark = nextMark_;
    LogOwner::Record(databasePath_, record);
    if (writeFileMark(nextMark_)) copyLogIntoFile();
}

void TConnection::copyLogIntoFile() {
    // Passive: a reader's snapshot (a backup running) is never waited for; what it still
    // needs is copied at a later write.
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) || !query.next()) return;
    const bool whole = query.value(0).toInt() == 0 && query.value(1).toInt() == query.value(2).toInt();
    query.finish();
    if (!whole) return;
    fileMark_ = nextMark_;
    nextMark_.clear();
    if (const std::optional<LogOwner::Identity> file = LogOwner::Current(databasePath_)) {
        LogOwner::Identity record = *file;
        record.mark = fileMark_;
        LogOwner::Record(databasePath_, record);
    }
}

void TConnection::copyLogIfDue() {
    if (!inLog_ || InTransaction()) return;
    if (!nextMark_.isEmpty())
        copyLogIntoFile();
    else if (QFileInfo(LogOwner::LogFile(databasePath_)).size() >= kLogBytesBeforeCopy)
        renewFileMark();
}

void TConnection::rememberOpenedFile() {
    struct stat info {};
    if (::stat(QFile::encodeName(databasePath_).constData(), &info) != 0) return;
    openedDevice_ = quint64(info.st_dev);
    openedInode_ = quint64(info.st_ino);
    replacementTold_ = false;
    rolledBackForCheck_ = false;
}

bool TConnection::fileReplacedUnderneath() const {
    struct stat info {};
    // A file gone from its name is not replaced: the write's own error names that cause.
    if (!Connected() || ::stat(QFile::encodeName(databasePath_).constData(), &info) != 0) return false;
    return quint64(info.st_dev) != openedDevice_ || quint64(info.st_ino) != openedInode_;
}

QString TConnection::replacedMessage() {
    return tr("数据库文件已被恢复或压缩（另一个程序替换了它），刚才的修改没有保存。程序已打开新的数据库文件"
                          "并重新读取了列表；您正在输入的记录仍在，请检查后再次保存。");
}

void TConnection::requireSameFile() {
    if (!fileReplacedUnderneath() && !overwrittenInPlace()) return;
    const bool told = replacementTold_;
    const QString notice = reopenReplacedFile();
    if (!told) throw EFileReplaced(replacedMessage() + (notice.isEmpty() ? QString() : QStringLiteral("\n\n") + notice));
}

QString TConnection::reopenReplacedFile() {
    const QString notice = closeFile();
    try {
        connectToFile();
    } catch (const Exception& e) {
        // The new file cannot be used: nothing of the old one may be written either.
        setConnected(false);
        throw EDatabaseError(replacedMessage() + QStringLiteral("\n\n") +
                             (notice.isEmpty() ? QString() : notice + QStringLiteral("\n\n")) + e.message());
    }
    startIntegrityCheck();
    emit fileReplaced();
    // What the lists show comes from the new file; a pending record waits for its save.
    for (TDataSet* dataSet : QList<TDataSet*>(dataSets_)) {
        if (!dataSet->Active() || dataSet->Editing()) continue;
        try {
            dataSet->Refresh();
        } catch (const Exception& e) {
            qWarning("Reading %s again failed: %s", qPrintable(dataSet->objectName()), qUtf8Printable(e.message()));
            dataSet->Close();
        }
    }
    return notice;
}

void TConnection::rollBackHotJournal() {
    // Qt's handle may write: taking its read lock rolls the journal back.
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
        throw engineError(query.lastError());
}

void TConnection::openReadHandle() {
    try {
        readHandle_ = std::make_unique<TReadHandle>(
            TReadHandle::Target{QFileInfo(databasePath_).absoluteFilePath().toUtf8(), busyTimeoutMs_, readParameters_});
    } catch (const EEngineFault& fault) {
        throw fault.wordedBy(this);
    }
}

void TConnection::closeReadHandle() {
    // Every statement on it is finalised by its scan, so the handle closes at once.
    readHandle_.reset();
}

EDatabaseError TConnection::engineError(const QSqlError& error) const {
    // Qt's text adds the driver's words ("Unable to fetch row") to the engine's.
    const QString engineText = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    return engineError(engineText, known ? code : -1);
}

namespace {

// The engine's primary result code, or one read off its words where Qt's driver gave none.
int primaryCode(const QString& engineText, int engineCode) {
    if (engineCode >= 0) return engineCode & 0xff;
    const struct {
        const char* words;
        int code;
    } known[] = {{"database is locked", SQLITE_BUSY},     {"readonly", SQLITE_READONLY},
                 {"disk is full", SQLITE_FULL},           {"not a database", SQLITE_NOTADB},
                 {"malformed", SQLITE_CORRUPT},           {"unable to open", SQLITE_CANTOPEN},
                 {"disk I/O error", SQLITE_IOERR},        {"constraint failed", SQLITE_CONSTRAINT}};
    for (const auto& entry : known)
        if (engineText.contains(QLatin1String(entry.words))) return entry.code;
    return SQLITE_ERROR;
}

// What happened and what the user can do about it.
QString userSentence(int primary, const QString& cause) {
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QCoreApplication::translate("TConnection",
                                           "数据库正被另一个程序使用，这次操作没有完成。请稍候再试"
                                           "；若一直如此，请关闭正在使用这个数据库的其他程序。");
    case SQLITE_READONLY:
        return QCoreApplication::translate("TConnection",
                                           "数据库文件不能写入，这次操作没有保存。%"
                                           "1请检查数据库文件及其所在文件夹的写入权限。")
            .arg(cause);
    case SQLITE_FULL:
        return QCoreApplication::translate("TConnection",
                                           "磁盘已满，这次操作没有保存。请腾出磁盘空间后再试。");
    case SQLITE_NOTADB:
        return QCoreApplication::translate(
                   "TConnection",
                   "这个文件不是 Kestrava "
                   "的数据库，或者已经损坏。%1请检查数据库文件，或在“选项”中从备份恢复。")
            .arg(cause);
    case SQLITE_CORRUPT:
        return QCoreApplication::translate("TConnection", "数据库文件已损坏。请在“选项”中从备份恢复数据库。");
    case SQLITE_CANTOPEN:
        return QCoreApplication::translate(
                   "TConnection",
                   "无法打开数据库文件。%1请检查文件是否还在，以及是否有权限读写它。")
            .arg(cause);
    case SQLITE_IOERR:
        return QCoreApplication::translate(
                   "TConnection",
                   "读写数据库文件时出错，这次操作没有完成。%1请检查磁盘和数据库文件，然后再试。")
            .arg(cause);
    case SQLITE_CONSTRAINT:
        return QCoreApplication::translate(
            "TConnection", "数据库拒绝了这些数据，没有保存。请检查输入的内容，例如长度和必填项。");
    default:
        return QCoreApplication::translate(
            "TConnection",
            "数据库操作失败，这次操作没有完成。请再试一次；若问题仍在，请检查数据库文件。");
    }
}

}  // namespace

EDatabaseError TConnection::engineError(const QString& engineText, int engineCode) const {
    const int primary = primaryCode(engineText, engineCode);
    // A write refused because the file was replaced (SQLITE_READONLY_DBMOVED; Qt's driver
    // gives the primary code only) before requireSameFile could see it.
    if (primary == SQLITE_READONLY && fileReplacedUnderneath()) {
        replacementTold_ = true;
        return EFileReplaced(replacedMessage());
    }
    const bool fileFault = primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN ||
                           primary == SQLITE_IOERR || primary == SQLITE_NOTADB;
    const QString cause = fileFault ? fileCause() : QString();
    return EDatabaseError(userSentence(primary, cause) + tr("（") + engineText + tr("）"));
}

QString TConnection::fileCause() const {
    if (databasePath_.isEmpty()) return {};
    const QFileInfo file(databasePath_);
    const QString name = QDir::toNativeSeparators(file.absoluteFilePath());
    if (!file.exists())
        return tr("数据库文件“%1”在程序运行时被删除或移走了。").arg(name);
    if (!file.isWritable())
        return tr("数据库文件“%1”是只读的。").arg(name);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isWritable())
        return tr("存放数据库的文件夹“%1”是只读的。")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    return {};
}

void TConnection::checkDatabase() {
    const QSqlDatabase db = database();
    // Ours, of a version we read, with every table and column: all read from the file's
    // first pages. The pass over every page is left to the background check, except before
    // an upgrade, which writes.
    const int version = CheckDatabase(db, databasePath_, false);
    if (version < kSchemaVersion) {
        if (verifyOnOpen_) CheckIntegrity(db);
        UpgradeDatabase(db);
    }
    for (TDataSet* dataSet : dataSets_)
        if (auto* table = qobject_cast<TTable*>(dataSet)) table->CheckSchema();
    if (!verifyOnOpen_)
        fileCheck_ = FileCheck::NotChecked;
    else if (version < kSchemaVersion)
        passCheck();
    else
        fileCheck_ = FileCheck::Pending;
}

void TConnection::passCheck() {
    fileCheck_ = FileCheck::Passed;
    useWriteAheadLog();
}

QString TConnection::damageMessage(const QString& findings) {
    return tr("数据库文件已损坏，为保护您的数据，程序不会再写入它。请用“恢复”从备份恢复数据库。\n"
              "\n") +
           findings;
}

IntegrityCheck& TConnection::integrityCheck() {
    if (!integrityCheck_) {
        const int generation = ++checkGeneration_;
        // The check's thread only posts its end; it is taken in on the connection's thread.
        integrityCheck_ = std::make_unique<IntegrityCheck>(
            databasePath_, busyTimeoutMs_,
            [this, generation] {
                QMetaObject::invokeMethod(this, [this, generation] { collectIntegrityCheck(generation); },
                                          Qt::QueuedConnection);
            },
            readParameters_);
    }
    return *integrityCheck_;
}

void TConnection::startIntegrityCheck() {
    if (fileCheck_ == FileCheck::Pending) integrityCheck().start();
}

void TConnection::whenFileChecked(QObject* context, const std::function<void()>& then) {
    if (fileCheck_ != FileCheck::Pending) {
        then();
        return;
    }
    connect(this, &TConnection::fileCheckSettled, context, then, Qt::SingleShotConnection);
}

IntegrityCheck::Verdict TConnection::takeCheckVerdict() {
    const IntegrityCheck::Verdict verdict = integrityCheck().wait();
    integrityCheck_.reset();
    if (verdict.outcome == IntegrityCheck::Outcome::Passed) passCheck();
    if (verdict.outcome == IntegrityCheck::Outcome::Damaged) {
        fileCheck_ = FileCheck::Damaged;
        damage_ = damageMessage(verdict.text);
    }
    // A check that could not be made leaves the file Pending: the next write checks again.
    emit fileCheckSettled();
    return verdict;
}

void TConnection::collectIntegrityCheck(int generation) {
    // A write may have waited for this check already, or the file been closed since.
    if (generation != checkGeneration_ || !integrityCheck_ || fileCheck_ != FileCheck::Pending) return;
    const IntegrityCheck::Verdict verdict = takeCheckVerdict();
    if (verdict.outcome == IntegrityCheck::Outcome::Damaged) emit damageFound(damage_);
    // The check met what a dead writer left: rolled back, it runs once more. A check that
    // meets it again is left to the next write.
    if (verdict.engineCode == SQLITE_READONLY_ROLLBACK && !rolledBackForCheck_) {
        rolledBackForCheck_ = true;
        try {
            rollBackHotJournal();
        } catch (const Exception&) {
            return;
        }
        startIntegrityCheck();
    }
}

void TConnection::requireIntactFile() {
    requireSameFile();
    if (fileCheck_ == FileCheck::Pending) {
        IntegrityCheck::Verdict verdict = takeCheckVerdict();
        if (verdict.engineCode == SQLITE_READONLY_ROLLBACK) {
            rollBackHotJournal();
            verdict = takeCheckVerdict();
        }
        if (verdict.outcome == IntegrityCheck::Outcome::Failed || verdict.outcome == IntegrityCheck::Outcome::Interrupted)
            throw engineError(verdict.text, verdict.engineCode);
    }
    if (fileCheck_ == FileCheck::Damaged) throw EDatabaseError(damage_);
    copyLogIfDue();
}

void TConnection::stopIntegrityCheck() {
    // Interrupts a running check and waits for its thread.
    integrityCheck_.reset();
    fileCheck_ = FileCheck::NotChecked;
    damage_.clear();
}

QSqlQuery ExecuteStatement(TConnection* connection, const QString& sql, const QVariantList& values) {
    QSqlQuery query(connection->database());
    if (!query.prepare(sql)) throw connection->engineError(query.lastError());
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw connection->engineError(query.lastError());
    return query;
}

TTransaction::TTransaction(TConnection* connection) : connection_(connection) {
    connection_->requireIntactFile();
    QSqlDatabase db = connection_->database();
    if (!db.transaction()) throw connection_->engineError(db.lastError());
    open_ = true;
    ++connection_->transactionDepth_;
}

TTransaction::~TTransaction() {
    if (!open_) return;
    connection_->database().rollback();
    --connection_->transactionDepth_;
}

void TTransaction::commit() {
    QSqlDatabase db = connection_->database();
    if (!db.commit()) throw connection_->engineError(db.lastError());
    open_ = false;
    --connection_->transactionDepth_;
}

TReadTransaction::TReadTransaction(TConnection* connection) : connection_(connection) {
    if (connection_->InTransaction()) return;
    QSqlDatabase db = connection_->database();
    if (!db.transaction()) throw connection_->engineError(db.lastError());
    open_ = true;
    ++connection_->transactionDepth_;
}

TReadTransaction::~TReadTransaction() {
    if (!open_) return;
    --connection_->transactionDepth_;
    // Nothing was written: ending it only lets go of the read lock.
    QSqlDatabase db = connection_->database();
    if (!db.commit()) db.rollback();
}
