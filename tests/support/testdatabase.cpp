/*
 * Creates a database file in a temporary folder and fills or reads it through short-lived
 * connections, one for each statement. The add helpers go through exec() to execOn(), and scalar()
 * goes to scalarOn(); SQL that fails ends the whole test program. The data module is separate from
 * these connections: openDataModule() creates it and publishes it as the global dataFm, and the
 * destructor withdraws it.
 */
#include "testdatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include "data/ledger/frmdata.h"
#include "data/ledger/schema.h"

TestDatabase::TestDatabase() { CreateDatabaseFile(path()); }

TestDatabase::~TestDatabase() {
    // The global is cleared only while it still points at this fixture's module. The members go
    // afterwards in reverse order: the module first, then the folder that holds its file.
    if (dataFm == dataModule_.get()) dataFm = nullptr;
}

QString TestDatabase::path() const { return dir_.filePath(QStringLiteral("Data/Kestrava.db")); }

namespace {

template <class F>
void withConnection(const QString& path, F&& work) {
    // Qt replaces a connection when a second one is added under its name, so a random name keeps
    // this one apart from others that are open.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Waits up to 5000 ms for a lock held by another connection before a statement fails as
        // busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) qFatal("cannot open test database: %s", qPrintable(db.lastError().text()));
        // A fixture's own writes need no flush to the disk: a killed process loses nothing the
        // system has been handed, and no test cuts the power. The program's connections keep
        // their own setting.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        work(db);
        db.close();
    }
    // The inner block has ended the QSqlDatabase handle by now; Qt warns that a connection is
    // still in use if it is removed while a handle lives.
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

void TestDatabase::exec(const QString& sql, const QVariantList& values) const { execOn(path(), sql, values); }

void TestDatabase::execOn(const QString& path, const QString& sql, const QVariantList& values) {
    withConnection(path, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(sql);
        for (const QVariant& value : values) query.addBindValue(value);
        if (!query.exec()) qFatal("test SQL failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    });
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& values) const {
    return scalarOn(path(), sql, values);
}

QVariant TestDatabase::scalarOn(const QString& path, const QString& sql, const QVariantList& values) {
    QVariant result;
    withConnection(path, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(sql);
        for (const QVariant& value : values) query.addBindValue(value);
        if (!query.exec()) qFatal("test SQL failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        // With no row the result stays an invalid QVariant, which reads as an empty string or 0.
        if (query.next()) result = query.value(0);
    });
    return result;
}

void TestDatabase::addIncome(const QString& riqi, const QString& renyuan, const QString& xiangmu,
                             double jine, const QString& beizhu) const {
    exec(QStringLiteral("INSERT INTO income (riqi, renyuan, xiangmu, jine, beizhu) VALUES (?,?,?,?,?)"),
         {riqi, renyuan, xiangmu, jine, beizhu});
}

void TestDatabase::addPayout(const QString& riqi, const QString& renyuan, const QString& xiangmu,
                             double jine, const QString& beizhu) const {
    exec(QStringLiteral("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES (?,?,?,?,?)"),
         {riqi, renyuan, xiangmu, jine, beizhu});
}

void TestDatabase::addBank(const QString& riqi, const QString& renyuan, const QString& kahao,
                           const QString& xiangmu, double jine) const {
    exec(QStringLiteral("INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine) VALUES (?,?,?,?,?)"),
         {riqi, renyuan, kahao, xiangmu, jine});
}

void TestDatabase::addFamily(const QString& xm) const {
    exec(QStringLiteral("INSERT INTO family_Option (xm) VALUES (?)"), {xm});
}

void TestDatabase::addIncomeItem(const QString& xiangmu, bool display) const {
    exec(QStringLiteral("INSERT INTO Income_Option (xiangmu, display) VALUES (?,?)"), {xiangmu, display ? 1 : 0});
}

void TestDatabase::addPayoutItem(const QString& xiangmu, bool display) const {
    exec(QStringLiteral("INSERT INTO Payout_Option (xiangmu, display) VALUES (?,?)"), {xiangmu, display ? 1 : 0});
}

void TestDatabase::addBankAccount(const QString& yhmc, const QString& zh) const {
    exec(QStringLiteral("INSERT INTO Bank_Option (yhmc, zh) VALUES (?,?)"), {yhmc, zh});
}

void TestDatabase::damageFreePages() const {
    // A table dropped leaves its pages on the free list.
    exec(QStringLiteral("CREATE TABLE scratch (text TEXT)"));
    // 200 rows of 200 characters make 40000 bytes, about ten pages of 4096, so the drop frees
    // several pages.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                        "INSERT INTO scratch SELECT printf('%0200d', i) FROM n"));
    exec(QStringLiteral("DROP TABLE scratch"));
    QFile file(path());
    if (!file.open(QIODevice::ReadWrite)) qFatal("cannot open the test database");
    // An SQLite file begins with a 100-byte header whose numbers are stored high byte first: the
    // bytes 0x10 0x00 give 4096.
    const QByteArray header = file.read(100);
    const auto bigEndian = [&](int offset, int size) {
        quint32 value = 0;
        for (int i = 0; i < size; ++i) value = value << 8 | quint8(header[offset + i]);
        return value;
    };
    // The two-byte field cannot hold 65536, so the format writes that page size as 1.
    const quint32 pageSize = bigEndian(16, 2) == 1 ? 65536 : bigEndian(16, 2);
    const quint32 firstTrunk = bigEndian(32, 4);
    if (firstTrunk == 0) qFatal("the test database has no free pages");
    // The trunk page's count of the free pages it lists, beyond what a page can hold.
    const char tooMany[4] = {0, 0, char(0x13), char(0x88)};
    // Pages count from 1, and a trunk page opens with the four-byte number of the next trunk, then
    // its count. For trunk page 5 of 4096 bytes the count stands at 4 * 4096 + 4 = 16388. The 5000
    // written there exceeds the 1022 entries such a page has room for.
    file.seek(qint64(firstTrunk - 1) * pageSize + 4);
    file.write(tooMany, 4);
    file.close();
    // Proves the damage took hold, so a test built on it cannot pass on a sound file.
    if (scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok"))
        qFatal("the damage was not found by the check");
}

TdataFm* TestDatabase::openDataModule() {
    // QFAIL returns from this lambda alone: the test is marked as failed, but the code that sent
    // the message runs on.
    dataModule_ = std::make_unique<TdataFm>(path(), [](const QString& text) {
        QFAIL(qPrintable(QStringLiteral("unexpected message: ") + text));
    });
    // Set before DataModuleCreate(), so that code it calls can already reach the module through
    // dataFm.
    dataFm = dataModule_.get();
    dataModule_->DataModuleCreate();
    return dataModule_.get();
}

// Needs a database of the present schema: a table or index that is not there makes its DROP fail
// and ends the test. SQLite removes a table's own indexes and triggers with it.
void TestDatabase::makeVersionTwo(const QString& path) {
    for (const char* table : {"schedule_mark", "schedule"})
        execOn(path, QStringLiteral("DROP TABLE ") + QLatin1String(table));
    for (const char* table : {"import_log", "import_row", "import_rule", "import_choice", "import_profile", "trash"})
        execOn(path, QStringLiteral("DROP TABLE ") + QLatin1String(table));
    execOn(path, QStringLiteral("DROP INDEX income_riqi"));
    execOn(path, QStringLiteral("DROP INDEX payout_day"));
    execOn(path, QStringLiteral("CREATE INDEX payout_riqi ON payout (riqi)"));
    execOn(path, QStringLiteral("DROP INDEX bank_riqi"));
    // What to remove is derived from the schema's own statement lists, so no names have to be
    // repeated here.
    for (const QString& statement : RemovalStatements(FindTotalsStatements())) execOn(path, statement);
    for (const QString& statement : RemovalStatements(SuggestionStatements())) execOn(path, statement);
    for (const QString& statement : SearchIndexRemovalStatements()) execOn(path, statement);
}
