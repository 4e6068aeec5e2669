/*
 * Checks that readOtherLedger turns the SQLite books of two other bookkeeping programs into bill
 * rows, and refuses files it cannot read as such. Each book is a list of SQL statements, which
 * build() writes to a file in a temporary folder. The reader gets only the path, and its rows are
 * flattened to text and compared with the expected lines, order included. One of the books comes
 * in two table layouts that must give the same rows. A digest taken before and after reading shows
 * that the file was left as it was.
 */
#include "data/bills/otherledgers.h"
#include "support/billfiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a database from statements; the tables are written by hand after each format's
// public description, holding only the columns the reader uses and a few it passes over.
void build(const QString& path, const QStringList& statements) {
    {
        // The connection and the query live in this inner block so that both are gone before
        // removeDatabase, which warns about a connection still in use. The name "build" is used
        // again by the next call, so it has to be freed each time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
        db.setDatabaseName(path);
        if (!db.open()) qFatal("cannot create %s", qPrintable(path));
        QSqlQuery query(db);
        // A statement that fails ends the whole run through qFatal, so a mistake in a fixture
        // cannot pass for a fault of the reader.
        for (const QString& statement : statements)
            if (!query.exec(statement)) qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
}

// Amounts are fractions, value_num over value_denom, and the two splits of each transaction add up
// to zero. The two post_date values are written in different forms on purpose. Accounts form a
// tree through parent_guid: 午饭 lies under 餐饮, which lies under Expenses and the root.
const QStringList kGnuCashBook = {
    "CREATE TABLE versions (table_name TEXT, table_version INTEGER)",
    "CREATE TABLE accounts (guid TEXT, name TEXT, account_type TEXT, commodity_guid TEXT, parent_guid TEXT, hidden INTEGER)",
    "CREATE TABLE transactions (guid TEXT, currency_guid TEXT, num TEXT, post_date TEXT, enter_date TEXT, description TEXT)",
    "CREATE TABLE splits (guid TEXT, tx_guid TEXT, account_guid TEXT, memo TEXT, action TEXT, value_num INTEGER, value_denom INTEGER)",
    "INSERT INTO accounts VALUES ('r', 'Root Account', 'ROOT', NULL, NULL, 0), ('e', 'Expenses', 'EXPENSE', NULL, 'r', 0),"
    " ('e1', '餐饮', 'EXPENSE', NULL, 'e', 0), ('e2', '午饭', 'EXPENSE', NULL, 'e1', 0), ('i', 'Income', 'INCOME', NULL, 'r', 0),"
    " ('i1', '工资', 'INCOME', NULL, 'i', 0), ('b', '工行', 'BANK', NULL, 'r', 0)",
    "INSERT INTO transactions VALUES ('t1', 'c', '', '2024-03-31 10:59:00', '', '三月工资'), ('t2', 'c', '', '20240401105900', '', '食堂')",
    "INSERT INTO splits VALUES ('s1', 't1', 'b', '', '', 800000, 100), ('s2', 't1', 'i1', '', '', -800000, 100),"
    " ('s3', 't2', 'e2', '加班', '', 1250, 100), ('s4', 't2', 'b', '', '', -1250, 100)",
};

// Gives the same four transactions in either layout, and only the way categories are stored
// depends on parentColumn.
QStringList moneyManagerEx(bool parentColumn) {
    // An id of -1 points at no row, so the transfer has neither payee nor category. The last
    // transaction has no category of its own but three splits, 10.5 + 55 - 5 = 60.5, which is its
    // full amount.
    QStringList statements = {
        "CREATE TABLE ACCOUNTLIST_V1 (ACCOUNTID INTEGER PRIMARY KEY, ACCOUNTNAME TEXT, ACCOUNTTYPE TEXT)",
        "CREATE TABLE PAYEE_V1 (PAYEEID INTEGER PRIMARY KEY, PAYEENAME TEXT)",
        "CREATE TABLE CHECKINGACCOUNT_V1 (TRANSID INTEGER PRIMARY KEY, ACCOUNTID INTEGER, TOACCOUNTID INTEGER, PAYEEID INTEGER,"
        " TRANSCODE TEXT, TRANSAMOUNT NUMERIC, STATUS TEXT, TRANSACTIONNUMBER TEXT, NOTES TEXT, CATEGID INTEGER, SUBCATEGID INTEGER,"
        " TRANSDATE TEXT, FOLLOWUPID INTEGER, TOTRANSAMOUNT NUMERIC)",
        "CREATE TABLE SPLITTRANSACTIONS_V1 (SPLITTRANSID INTEGER PRIMARY KEY, TRANSID INTEGER, CATEGID INTEGER, SUBCATEGID INTEGER,"
        " SPLITTRANSAMOUNT NUMERIC)",
        "INSERT INTO ACCOUNTLIST_V1 VALUES (1, '现金', 'Cash'), (2, '工行', 'Checking')",
        "INSERT INTO PAYEE_V1 VALUES (1, '华联超市'), (2, 'ACME')",
        "INSERT INTO CHECKINGACCOUNT_V1 VALUES (1, 1, -1, 1, 'Withdrawal', 35.5, 'R', '', '午饭', 1, 2, '2024-03-02', -1, 35.5),"
        " (2, 2, -1, 2, 'Deposit', 8000, 'R', '', '', 3, -1, '2024-03-31T09:00:00', -1, 8000),"
        " (3, 2, 1, -1, 'Transfer', 200, 'R', '', '取现', -1, -1, '2024-04-01', -1, 200),"
        " (4, 1, -1, 1, 'Withdrawal', 60.5, 'R', '', '周末', -1, -1, '2024-04-02', -1, 60.5)",
        "INSERT INTO SPLITTRANSACTIONS_V1 VALUES (1, 4, 1, 2, 10.5), (2, 4, 4, -1, 55), (3, 4, 4, -1, -5)",
    };
    if (parentColumn) {
        // Here 午饭 is category 2 with parent 1, so a transaction names it by one id instead of the
        // pair 1, 2.
        statements << "CREATE TABLE CATEGORY_V1 (CATEGID INTEGER PRIMARY KEY, CATEGNAME TEXT, ACTIVE INTEGER, PARENTID INTEGER)"
                   << "INSERT INTO CATEGORY_V1 VALUES (1, '餐饮', 1, -1), (2, '午饭', 1, 1), (3, '工资', 1, -1), (4, '日用', 1, -1)";
        // A newer file names the subcategory as a category of its own.
        statements.replaceInStrings("'Withdrawal', 35.5, 'R', '', '午饭', 1, 2,", "'Withdrawal', 35.5, 'R', '', '午饭', 2, -1,");
        // The split needs the same change as the transaction. replaceInStrings does nothing when
        // the text is not found, so an edit to the inserts above must be repeated here or the old
        // ids stay in.
        statements.replaceInStrings("(1, 4, 1, 2, 10.5)", "(1, 4, 2, -1, 10.5)");
    } else {
        statements << "CREATE TABLE CATEGORY_V1 (CATEGID INTEGER PRIMARY KEY, CATEGNAME TEXT)"
                   << "CREATE TABLE SUBCATEGORY_V1 (SUBCATEGID INTEGER PRIMARY KEY, SUBCATEGNAME TEXT, CATEGID INTEGER)"
                   << "INSERT INTO CATEGORY_V1 VALUES (1, '餐饮'), (3, '工资'), (4, '日用')"
                   << "INSERT INTO SUBCATEGORY_V1 VALUES (2, '午饭', 1)";
    }
    return statements;
}

// Hashes the whole content, so a change to any byte of the file shows.
QByteArray digestOf(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

class TstOtherLedgers : public QObject {
    Q_OBJECT
private slots:
    void readsBooks_data();
    void readsBooks();
    void refusesOtherFiles();
};

void TstOtherLedgers::readsBooks_data() {
    QTest::addColumn<QStringList>("statements");
    // The kind goes through the table as an int, which needs no meta-type declaration for the
    // enum.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    const QString payout = QString::number(int(BillRow::Nature::Payout));
    const QString income = QString::number(int(BillRow::Nature::Income));
    const QString neutral = QString::number(int(BillRow::Nature::Neutral));
    // The income split of -800000/100 becomes 8000 and the expense split of 1250/100 becomes 12.5.
    // The bank side of each transaction gives no row. The category path leaves out the root and
    // the top account, and a split's memo becomes the last field.
    QTest::newRow("GnuCash book in SQLite") << kGnuCashBook << int(OtherLedgerKind::GnuCashSqlite)
                                            << QStringList{"2024-03-31|" + income + "|8000|三月工资|工资|",
                                                           "2024-04-01|" + payout + "|12.5|食堂|餐饮:午饭|加班"};
    // The transfer is neutral. The split transaction gives three rows that share its payee and
    // note, and its part of -5 turns from a payout into an income of 5. The time in the deposit's
    // date is dropped.
    const QStringList mmex{"2024-03-02|" + payout + "|35.5|华联超市|餐饮:午饭|午饭", "2024-03-31|" + income + "|8000|ACME|工资|",
                           "2024-04-01|" + neutral + "|200|||取现", "2024-04-02|" + payout + "|10.5|华联超市|餐饮:午饭|周末",
                           "2024-04-02|" + payout + "|55|华联超市|日用|周末", "2024-04-02|" + income + "|5|华联超市|日用|周末"};
    QTest::newRow("Money Manager Ex, subcategory table") << moneyManagerEx(false) << int(OtherLedgerKind::MoneyManagerEx) << mmex;
    QTest::newRow("Money Manager Ex, categories with parents") << moneyManagerEx(true) << int(OtherLedgerKind::MoneyManagerEx) << mmex;
}

void TstOtherLedgers::readsBooks() {
    QFETCH(QStringList, statements);
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("book.data");  // the name says nothing of the format
    build(path, statements);
    const QByteArray before = digestOf(path);
    const OtherLedgerReadResult result = readOtherLedger(path);
    // Compared before ok, so a book taken for the wrong format is reported as that.
    QCOMPARE(int(result.kind), kind);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(BillFiles::rowsText(result.rows), expected);
    QCOMPARE(digestOf(path), before);  // read, never written
}

void TstOtherLedgers::refusesOtherFiles() {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.mmb");
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a database");
    file.close();
    // A sound SQLite file, but with none of the tables of either book.
    const QString other = dir.filePath("other.mmb");
    build(other, {"CREATE TABLE notes (text TEXT)"});
    const QString cut = dir.filePath("cut.gnucash");
    build(cut, kGnuCashBook);
    QFile whole(cut);
    QVERIFY(whole.open(QIODevice::ReadWrite));
    // The SQLite signature is at the very start of the file and survives the cut, so looking at
    // the signature alone would not be enough to refuse it.
    whole.resize(1024);  // the first page only
    whole.close();
    // The last path was never created, so a file that is not there must be refused like the
    // others.
    for (const QString& path : {plain, other, cut, dir.filePath("missing.mmb")}) {
        const OtherLedgerReadResult result = readOtherLedger(path);
        QVERIFY2(!result.ok, qPrintable(path));
        QVERIFY(!result.message.isEmpty());
        // A refused file must give no rows at all, not even those read before the trouble was met.
        QVERIFY(result.rows.isEmpty());
    }
}

QTEST_MAIN(TstOtherLedgers)
#include "tst_otherledgers.moc"
