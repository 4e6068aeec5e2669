/*
 * Checks how QIF text becomes transactions, and how transactions become the bill rows an import
 * works with. The table tests hand bytes and a date order to readQif() and compare either the
 * flattened transactions or part of the refusal message. Two further tests cover what a table does
 * not show: a file whose dates fit both orders has to be read again with an order chosen by the
 * caller, and qifBillRows() must give keys that are stable between readings and unique within one
 * file.
 */
#include "bills/qif.h"

#include <QLocale>
#include <QSet>
#include <QStringEncoder>
#include <QTest>

namespace {

// One line per transaction: "account|date|amount|payee|category|transfer|memo", then one
// "  split|category|transfer|memo|amount" line per split.
QStringList describe(const QList<QifTransaction>& transactions) {
    QStringList lines;
    for (const QifTransaction& t : transactions) {
        lines << QStringList{t.account, t.date.toString(Qt::ISODate), QString::number(t.amount, 'g', QLocale::FloatingPointShortest), t.payee,
                             t.category, t.transferAccount, t.memo}
                     .join(QLatin1Char('|'));
        for (const QifSplit& s : t.splits)
            lines << QStringLiteral("  split|") +
                         QStringList{s.category, s.transferAccount, s.memo, QString::number(s.amount, 'g', QLocale::FloatingPointShortest)}.join(QLatin1Char('|'));
    }
    return lines;
}

// GB18030 is not among the encodings built into QStringConverter, so this needs a Qt that supplies
// it by name, for instance through ICU. encode() returns a light object that refers to the
// encoder; the conversion to QByteArray happens in the return, while the encoder still exists.
QByteArray gb18030(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

}  // namespace

class TstQif : public QObject {
    Q_OBJECT
private slots:
    void readsTransactions_data();
    void readsTransactions();
    void refuses_data();
    void refuses();
    void ambiguousDatesAskForAnOrder();
    void billRowsOnePerSplitLine();
};

void TstQif::readsTransactions_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");

    // 12/31/2023 can only be month first, and that settles 01/05/2024 as 5 January. The comma in
    // -1,234.56 groups thousands. A name in square brackets fills the transfer field and leaves
    // the category empty. In the split transaction the parts -10.5 and -50 add up to -60.5, and
    // the transaction's own category is empty.
    QTest::newRow("month first, split, transfer, thousands")
        << QByteArray("!Account\nN现金\nTCash\n^\n!Type:Cash\nD12/31/2023\nT-1,234.56\nP华联超市\nL餐饮:午饭\nM年货\n^\n"
                      "D01/05/2024\nT-100\nP张三\nL[工行-6222]\n^\n"
                      "D01/06/2024\nT-60.5\nS餐饮\nE早饭\n$-10.5\nS日用\n$-50\n^\n")
        << int(QifDateOrder::Automatic)
        << QStringList{"现金|2023-12-31|-1234.56|华联超市|餐饮:午饭||年货", "现金|2024-01-05|-100|张三||工行-6222|",
                       "现金|2024-01-06|-60.5||||", "  split|餐饮||早饭|-10.5", "  split|日用|||-50"};
    // 25.03.2024 fixes day first, so 03.04.2024 is 3 April. Here the point groups thousands and
    // the comma is decimal: -1.234,50 gives -1234.5. With no !Account block the account takes the
    // name in the !Type header.
    QTest::newRow("day first, decimal comma, CRLF")
        << QByteArray("!Type:Bank\r\nD25.03.2024\r\nT-1.234,50\r\nPBäckerei\r\n^\r\nD03.04.2024\r\nT2.000,00\r\nLGehalt\r\n^\r\n")
        << int(QifDateOrder::Automatic)
        << QStringList{"Bank|2024-03-25|-1234.5|Bäckerei|||", "Bank|2024-04-03|2000||Gehalt||"};
    QTest::newRow("year first, class dropped, card account")
        << QByteArray("!Account\nN招行信用卡\nTCCard\n^\n!Type:CCard\nD2024-02-29\nT-88\nL交通/出差\n^\n")
        << int(QifDateOrder::Automatic) << QStringList{"招行信用卡|2024-02-29|-88||交通||"};
    // The slash normally starts a class, which is dropped, so 交通/出差 becomes 交通. 水/电 stays whole
    // because the category list at the top of the file names it; the rule holds for L lines and S
    // lines alike.
    QTest::newRow("a listed category with a slash in its name")
        << QByteArray("!Type:Cat\nN水/电\nE\n^\n!Type:Cash\nD2024-03-01\nT-120\nL水/电\n^\n"
                      "D2024-03-02\nT-30\nS水/电\n$-20\nS交通/出差\n$-10\n^\n")
        << int(QifDateOrder::Automatic)
        << QStringList{"Cash|2024-03-01|-120||水/电||", "Cash|2024-03-02|-30||||", "  split|水/电|||-20", "  split|交通|||-10"};
    // The year after an apostrophe may be padded with a space: ' 4 is 2004 and '24 is 2024. The 15
    // in the first date settles month first for the second.
    QTest::newRow("apostrophe years, spaces")
        << QByteArray("!Type:Cash\nD 1/15' 4\nT-5\n^\nD12/ 1'24\nT-6\n^\n") << int(QifDateOrder::Automatic)
        << QStringList{"Cash|2004-01-15|-5||||", "Cash|2024-12-01|-6||||"};
    QTest::newRow("GB18030") << gb18030(QStringLiteral("!Type:Cash\nD2024-05-01\nT-35.5\nP食堂\nL餐饮\nM加班餐\n^\n"))
                             << int(QifDateOrder::Automatic) << QStringList{"Cash|2024-05-01|-35.5|食堂|餐饮||加班餐"};
    // The byte E9 before a space or a line end is valid neither as UTF-8 nor as GB18030, so the
    // text has to be read as Latin-1.
    QTest::newRow("Latin-1") << QByteArray("!Type:Cash\nD2024-05-02\nT-3.2\nPCaf\xe9 de la Gare\nMcaf\xe9\n^\n")
                             << int(QifDateOrder::Automatic) << QStringList{"Cash|2024-05-02|-3.2|Café de la Gare|||café"};
    // The investment record has a date of its own but yields no transaction. U and T carry the
    // same amount in the bank record, and it counts once.
    QTest::newRow("lists, options and investments passed over")
        << QByteArray("!Option:AutoSwitch\n!Type:Cat\nN餐饮\nE\n^\n!Clear:AutoSwitch\n!Type:Invst\nD2024-01-01\nNBuy\nYFund\n^\n"
                      "!Type:Bank\nD2024-01-02\nU1,000.00\nT1,000.00\nL工资\n^\n")
        << int(QifDateOrder::Automatic) << QStringList{"Bank|2024-01-02|1000||工资||"};
    QTest::newRow("ambiguous, day first chosen") << QByteArray("!Type:Cash\nD03/04/2024\nT-1\n^\n") << int(QifDateOrder::DayFirst)
                                                 << QStringList{"Cash|2024-04-03|-1||||"};
}

void TstQif::readsTransactions() {
    QFETCH(QByteArray, file);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    const QifReadResult result = readQif(file, QifDateOrder(order));
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(describe(result.transactions), expected);
}

void TstQif::refuses_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("cut before its last ^") << QByteArray("!Type:Cash\nD2024-05-01\nT-35.5\n^\nD2024-05-02\nT-3") << "文件可能不完整";
    // The new header is the fourth line of the file and arrives while the first transaction still
    // lacks its ^.
    QTest::newRow("cut before a header") << QByteArray("!Type:Cash\nD2024-05-01\nT-35.5\n!Type:Bank\n") << "第 4 行之前";
    QTest::newRow("a CSV") << QByteArray("日期,金额\n2024-05-01,3\n") << "不是 QIF";
    QTest::newRow("no date") << QByteArray("!Type:Cash\nT-35.5\n^\n") << "没有日期";
    QTest::newRow("a date that does not exist") << QByteArray("!Type:Cash\nD2023-02-29\nT-1\n^\n") << "日期不存在";
    // 13/01 fits day first alone and 01/13 month first alone, so no single order reads the whole
    // file.
    QTest::newRow("both date orders") << QByteArray("!Type:Cash\nD13/01/2024\nT-1\n^\nD01/13/2024\nT-1\n^\n") << "既有";
    QTest::newRow("a bad amount") << QByteArray("!Type:Cash\nD2024-01-01\nT12abc\n^\n") << "金额";
    QTest::newRow("the chosen order cannot read a date") << QByteArray("!Type:Cash\nD01/13/2024\nT-1\n^\n") << "换一种写法";
}

void TstQif::refuses() {
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    // The row's tag picks the order, so the text here must match the tag in refuses_data(). If it
    // did not, 01/13/2024 would be read with the automatic order, which can take it as month
    // first. The QByteArray makes this a comparison of text, not of pointers.
    const QifReadResult result =
        readQif(file, QTest::currentDataTag() == QByteArray("the chosen order cannot read a date") ? QifDateOrder::DayFirst
                                                                                                    : QifDateOrder::Automatic);
    QCOMPARE(result.status, QifReadResult::Status::Refused);
    QVERIFY2(result.message.contains(message), qPrintable(result.message));
    QVERIFY(result.transactions.isEmpty());
}

void TstQif::ambiguousDatesAskForAnOrder() {
    // All four leading numbers are 12 or less, so neither date can decide the order. The second
    // date, 05/06/2024, then reads as 6 May or 5 June.
    const QByteArray file("!Type:Cash\nD03/04/2024\nT-1\n^\nD05/06/2024\nT-2\n^\n");
    const QifReadResult asked = readQif(file);
    QCOMPARE(asked.status, QifReadResult::Status::NeedsDateOrder);
    QVERIFY(asked.transactions.isEmpty());
    QCOMPARE(readQif(file, QifDateOrder::MonthFirst).transactions.at(1).date, QDate(2024, 5, 6));
    QCOMPARE(readQif(file, QifDateOrder::DayFirst).transactions.at(1).date, QDate(2024, 6, 5));
}

// What the import sees: one row per split line, transfers neutral, and keys that are the
// same when the same file is read again but differ between rows the file repeats.
void TstQif::billRowsOnePerSplitLine() {
    // Five transactions give six rows, because the first has two splits. The two of 7 January are
    // identical on purpose.
    const QByteArray file("!Type:Cash\nD2024-01-06\nT-60.5\nP超市\nMm\nS餐饮\nE早饭\n$-10.5\nS日用\n$-50\n^\n"
                          "D2024-01-07\nT-3\nL餐饮\n^\nD2024-01-07\nT-3\nL餐饮\n^\n"
                          "D2024-01-08\nT200\nL[工行]\n^\nD2024-01-09\nT8.8\nL退款\n^\n");
    const QList<BillRow> rows = qifBillRows(readQif(file));
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(0).amount, 10.5);
    QCOMPARE(rows.at(0).category, QStringLiteral("餐饮"));
    // A split's own memo wins. The second split has none, so its row falls back to the
    // transaction's memo, m.
    QCOMPARE(rows.at(0).note, QStringLiteral("早饭"));
    QCOMPARE(rows.at(1).note, QStringLiteral("m"));
    QCOMPARE(rows.at(1).counterpart, QStringLiteral("超市"));
    QCOMPARE(rows.at(0).nature, BillRow::Nature::Payout);
    // Rows 2 and 3 come from the repeated transaction; equal keys would make them look like one.
    QVERIFY(rows.at(2).orderNo != rows.at(3).orderNo);
    QCOMPARE(rows.at(4).nature, BillRow::Nature::Neutral);
    QCOMPARE(rows.at(5).nature, BillRow::Nature::Income);
    QCOMPARE(rows.at(5).amount, 8.8);
    QStringList keys, again;
    for (const BillRow& row : rows) keys << row.orderNo;
    for (const BillRow& row : qifBillRows(readQif(file))) again << row.orderNo;
    QCOMPARE(again, keys);
    // A set drops duplicates, so equal sizes mean that no two of the six keys are the same.
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size());
}

QTEST_MAIN(TstQif)
#include "tst_qif.moc"
