/*
 * Feeds a small household book, plain and gzipped, to readGnuCashBook and compares the rows with
 * what a household would write down. Damaged and foreign files must be refused with a message and
 * without rows. The book comes from a fixture file, and the variants are made from it in memory,
 * compressed, cut or with an account tree that loops.
 */
#include "bills/gnucashbook.h"
#include "support/billfiles.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QTest>

namespace {

// household.gnucash, written by hand after the format's description: an account tree with
// a subaccount under an expense account, a salary paid into the bank, a split purchase paid
// in cash and a withdrawal from the bank to cash.
QByteArray book() {
    QFile file(QStringLiteral(KESTRAVA_BILL_FIXTURES "/household.gnucash"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("the GnuCash fixture is missing");
    return file.readAll();
}

// Compresses through the gzip program, which therefore has to be on the path of the test machine.
QByteArray gzipped(const QByteArray& bytes) {
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
    gzip.write(bytes);
    // Tells gzip that the input has ended. Without it gzip would wait for more, and
    // waitForFinished() would run into its time limit.
    gzip.closeWriteChannel();
    gzip.waitForFinished();
    return gzip.readAllStandardOutput();
}

}  // namespace

class TstGnuCashBook : public QObject {
    Q_OBJECT
private slots:
    void readsTheHouseholdsPointOfView_data();
    void readsTheHouseholdsPointOfView();
    void refusesCutAndForeignBooks();
};

void TstGnuCashBook::readsTheHouseholdsPointOfView_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("plain XML") << book();
    QTest::newRow("gzip") << gzipped(book());
}

void TstGnuCashBook::readsTheHouseholdsPointOfView() {
    QFETCH(QByteArray, file);
    QVERIFY(looksLikeGnuCashBook(file));
    const RowsRead result = readGnuCashBook(file);
    QVERIFY2(result.ok, qPrintable(result.message));
    const QString payout = QString::number(int(BillRow::Nature::Payout));
    const QString income = QString::number(int(BillRow::Nature::Income));
    const QString neutral = QString::number(int(BillRow::Nature::Neutral));
    // The list stands in parentheses because the macro would otherwise split it at its commas. The
    // split purchase yields two rows, 10.5 and 50, with the same date and counterpart; the
    // withdrawal is neutral, neither spent nor earned.
    QCOMPARE(BillFiles::rowsText(result.rows), (QStringList{
        "2024-03-31|" + income + "|8000|三月工资|工资|",
        "2024-04-01|" + payout + "|10.5|华联超市 & 食堂|餐饮:午饭|早饭",
        "2024-04-01|" + payout + "|50|华联超市 & 食堂|日用|",
        "2024-04-02|" + neutral + "|200|取现||",
    }));
    // A set drops duplicates, so equal sizes mean that no two rows share a key, not even the two
    // halves of the split purchase.
    QSet<QString> keys;
    for (const BillRow& row : result.rows) keys.insert(row.orderNo);
    QCOMPARE(keys.size(), result.rows.size());
}

void TstGnuCashBook::refusesCutAndForeignBooks() {
    const QByteArray whole = book();
    const QByteArray zipped = gzipped(whole);
    // A tree that loops back on itself still reads, each item named once.
    QByteArray looped = whole;
    // Makes the parent account a child of its own subaccount. A reader that climbs the parents
    // without remembering them would never finish.
    looped.replace("<act:parent type=\"guid\">e</act:parent></gnc:account>\n<gnc:account version=\"2.0.0\"><act:name>午饭</act:name>",
                   "<act:parent type=\"guid\">e2</act:parent></gnc:account>\n<gnc:account version=\"2.0.0\"><act:name>午饭</act:name>");
    // Makes sure the replacement found its text; otherwise the unchanged book would pass the loop
    // test.
    QVERIFY(looped != whole);
    const RowsRead loop = readGnuCashBook(looped);
    QVERIFY(loop.ok);
    QCOMPARE(loop.rows.at(1).category, QStringLiteral("餐饮:午饭"));
    // Three kinds of damage: XML ending inside the first transaction, half a gzip stream, and
    // well-formed XML of another program.
    for (const QByteArray& broken : {whole.left(whole.indexOf("<gnc:transaction") + 200), zipped.left(zipped.size() / 2),
                                     QByteArray("<?xml version=\"1.0\"?><homebank v=\"1.4\"/>")}) {
        const RowsRead result = readGnuCashBook(broken);
        QVERIFY(!result.ok);
        QVERIFY(!result.message.isEmpty());
        QVERIFY(result.rows.isEmpty());
    }
}

QTEST_MAIN(TstGnuCashBook)
#include "tst_gnucashbook.moc"
