/*
 * Checks the OFX reader against two small statements held as byte strings, one in SGML and one in
 * XML. Qt Test runs each test function once per row of the table built by the function of the same
 * name ending in _data. Rows read from an accepted file go through describe(), which turns each
 * into one line of text to compare with the expected list. Four of the six refused inputs are
 * damaged copies of the two statements, and each must give a telling message and no rows.
 */
#include "bills/ofx.h"

#include <QLocale>
#include <QTest>

namespace {

// A version 1 bank statement in SGML: leaf elements without end tags, Windows-1252 text.
const QByteArray kSgmlStatement =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
    "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
    "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240301</SONRS></SIGNONMSGSRSV1>"
    "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STMTRS><CURDEF>EUR<BANKACCTFROM><BANKID>12345<ACCTID>9876543<ACCTTYPE>CHECKING"
    "</BANKACCTFROM><BANKTRANLIST><DTSTART>20240201<DTEND>20240229\r\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240205120000.000[-5:EST]<TRNAMT>-12.50<FITID>T-1001<NAME>Caf\xe9 &amp; Bar<MEMO>Lunch</STMTTRN>\r\n"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240210<TRNAMT>2500.00<FITID>T-1002<NAME>ACME Payroll</STMTTRN>\r\n"
    "<STMTTRN><TRNTYPE>XFER<DTPOSTED>20240211<TRNAMT>-300<FITID>T-1003<NAME>To savings</STMTTRN>\r\n"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>100<DTASOF>20240229</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";

// A version 2 credit-card statement in XML, in UTF-8.
const QByteArray kXmlCardStatement =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\"?>\n"
    "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>2</TRNUID><CCSTMTRS><CURDEF>CNY</CURDEF>"
    "<CCACCTFROM><ACCTID>6225-0001</ACCTID></CCACCTFROM><BANKTRANLIST>\n"
    "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20240305193000</DTPOSTED><TRNAMT>-88.80</TRNAMT>"
    "<FITID>20240305-01</FITID><NAME>华联超市</NAME><MEMO>年货</MEMO></STMTTRN>\n"
    "<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20240306</DTPOSTED><TRNAMT>10</TRNAMT>"
    "<FITID>20240306-01</FITID><NAME>退款</NAME></STMTTRN>\n"
    "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";

// An empty field still leaves its bar, so a transaction without a time reads "2024-02-10||". The
// shortest exact number form prints 12.50 as 12.5 and 2500.00 as 2500, so the expected lines need
// not copy the digits of the file.
QStringList describe(const QList<BillRow>& rows) {
    QStringList lines;
    for (const BillRow& row : rows)
        lines << QStringList{row.date.toString(Qt::ISODate), row.time, QString::number(int(row.nature)),
                             QString::number(row.amount, 'g', QLocale::FloatingPointShortest), row.counterpart, row.note,
                             row.orderNo}
                     .join(QLatin1Char('|'));
    return lines;
}

}  // namespace

class TstOfx : public QObject {
    Q_OBJECT
private slots:
    void readsStatements_data();
    void readsStatements();
    void refuses_data();
    void refuses();
};

void TstOfx::readsStatements_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    // The numbers come from the enum itself, so the expected lines hold even if its values are
    // reordered.
    const QString payout = QString::number(int(BillRow::Nature::Payout));
    const QString income = QString::number(int(BillRow::Nature::Income));
    const QString neutral = QString::number(int(BillRow::Nature::Neutral));
    // The sign of TRNAMT moves into the nature and the amount stays positive: -12.50 becomes a
    // Payout of 12.5, while the XFER of -300 is Neutral. The posted time is kept as written, with
    // no shift for [-5:EST]. The last field is ACCTID, a slash and FITID.
    QTest::newRow("version 1, SGML, Windows-1252")
        << kSgmlStatement
        << QStringList{"2024-02-05|12:00:00|" + payout + "|12.5|Café & Bar|Lunch|9876543/T-1001",
                       "2024-02-10||" + income + "|2500|ACME Payroll||9876543/T-1002",
                       "2024-02-11||" + neutral + "|300|To savings||9876543/T-1003"};
    QTest::newRow("version 2, XML, card")
        << kXmlCardStatement
        << QStringList{"2024-03-05|19:30:00|" + payout + "|88.8|华联超市|年货|6225-0001/20240305-01",
                       "2024-03-06||" + income + "|10|退款||6225-0001/20240306-01"};
}

void TstOfx::readsStatements() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QVERIFY(looksLikeOfx(file));
    const RowsRead result = readOfx(file);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(describe(result.rows), expected);
}

void TstOfx::refuses_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    // The cut falls right after the second FITID tag, so the first transaction is still complete,
    // yet no row of it may come through.
    QTest::newRow("cut") << kSgmlStatement.left(kSgmlStatement.indexOf("T-1002")) << "不完整";
    QTest::newRow("not OFX") << QByteArray("<html><body>OFX</body></html>") << "不是 OFX";
    // replace() edits in place, so each damaged file starts from its own copy of the shared
    // constant.
    QTest::newRow("no FITID") << QByteArray(kXmlCardStatement).replace("<FITID>20240306-01</FITID>", "") << "FITID";
    QTest::newRow("bad amount") << QByteArray(kXmlCardStatement).replace("<TRNAMT>10<", "<TRNAMT>10x<") << "金额";
    // The end tag belongs to the search text: the FITID 20240306-01 starts with the same digits
    // and must stay intact.
    QTest::newRow("bad date") << QByteArray(kXmlCardStatement).replace("20240306</DTPOSTED>", "2024</DTPOSTED>") << "日期";
    QTest::newRow("no statement") << QByteArray("OFXHEADER:100\n\n<OFX><SIGNONMSGSRSV1></SIGNONMSGSRSV1></OFX>") << "STMTRS";
}

void TstOfx::refuses() {
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const RowsRead result = readOfx(file);
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(message), qPrintable(result.message));
    QVERIFY(result.rows.isEmpty());
}

QTEST_MAIN(TstOfx)
#include "tst_ofx.moc"
