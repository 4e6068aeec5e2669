/*
 * Reads a small HomeBank file held as a constant in the source and compares the rows, then checks
 * that cut, foreign and damaged variants are refused. Categories, payees and operations refer to
 * each other by key, so the expected rows show whether those references were resolved. The
 * variants are copies of the constant, which itself stays unchanged.
 */
#include "bills/homebankfile.h"
#include "support/billfiles.h"

#include <QLocale>
#include <QSet>
#include <QTest>

namespace {

// Written by hand after the format's description: a subcategory under its parent, a memo in
// the older "wording" attribute and in "memo", a split operation and a transfer.
const QByteArray kHousehold = R"(<?xml version="1.0"?>
<homebank v="1.4" d="050500">
<properties title="Familie" curr="1"/>
<account key="1" pos="1" type="2" curr="1" name="Bargeld" initial="0"/>
<account key="2" pos="2" type="1" curr="1" name="Girokonto" initial="0"/>
<pay key="1" name="Bäckerei Sonne"/>
<pay key="2" name="华联超市"/>
<cat key="1" flags="0" name="餐饮"/>
<cat key="2" parent="1" flags="1" name="午饭"/>
<cat key="3" flags="2" name="工资"/>
<cat key="4" flags="0" name="日用"/>
<ope date="738976" amount="-12.5" account="1" paymode="0" payee="1" category="2" wording="Brötchen &amp; Kaffee"/>
<ope date="738977" amount="3000" account="2" paymode="0" category="3" memo="三月工资"/>
<ope date="738978" amount="-60.5" account="1" paymode="0" flags="256" payee="2" scat="2||4" samt="-10.5||-50" smem="早饭||"/>
<ope date="738979" amount="-200" account="2" paymode="5" dst_account="1" kxfer="1"/>
<ope date="738979" amount="200" account="1" paymode="5" dst_account="2" kxfer="1"/>
</homebank>
)";

}  // namespace

class TstHomeBankFile : public QObject {
    Q_OBJECT
private slots:
    void readsOperationsSplitsAndTransfers();
    void refusesCutAndForeignFiles();
};

// Dates are stored as day numbers: 738976 is expected as 2024-03-31 and 738977 as the day after.
void TstHomeBankFile::readsOperationsSplitsAndTransfers() {
    QVERIFY(looksLikeHomeBankFile(kHousehold));
    const RowsRead result = readHomeBankFile(kHousehold);
    QVERIFY2(result.ok, qPrintable(result.message));
    const QString payout = QString::number(int(BillRow::Nature::Payout));
    const QString income = QString::number(int(BillRow::Nature::Income));
    const QString neutral = QString::number(int(BillRow::Nature::Neutral));
    // Amounts lose their sign and the nature carries the direction. The operation of -60.5 becomes
    // two rows, since its lists are cut at "||": category 2 with -10.5 and category 4 with -50. A
    // transfer is stored once for each account, so it appears as two neutral rows of 200.
    QCOMPARE(BillFiles::rowsText(result.rows), (QStringList{
        "2024-03-31|" + payout + "|12.5|Bäckerei Sonne|餐饮:午饭|Brötchen & Kaffee",
        "2024-04-01|" + income + "|3000||工资|三月工资",
        "2024-04-02|" + payout + "|10.5|华联超市|餐饮:午饭|早饭",
        "2024-04-02|" + payout + "|50|华联超市|日用|",
        "2024-04-03|" + neutral + "|200|||",
        "2024-04-03|" + neutral + "|200|||",
    }));
    // The two transfer rows look the same in the list above, yet each needs a key of its own.
    QSet<QString> keys;
    for (const BillRow& row : result.rows) keys.insert(row.orderNo);
    QCOMPARE(keys.size(), result.rows.size());
}

void TstHomeBankFile::refusesCutAndForeignFiles() {
    // Ends 30 bytes into the third operation. Two complete operations come before the cut, and
    // even those must not be returned.
    const RowsRead cut = readHomeBankFile(kHousehold.left(kHousehold.indexOf("<ope date=\"738978\"") + 30));
    QVERIFY(!cut.ok);
    QVERIFY2(cut.message.contains("不完整"), qPrintable(cut.message));
    QVERIFY(cut.rows.isEmpty());
    QVERIFY(!readHomeBankFile("<?xml version=\"1.0\"?><gnc-v2/>").ok);
    // replace() changes its object, so it works on a copy. A single unreadable date refuses the
    // whole file instead of dropping one operation.
    const RowsRead badDate = readHomeBankFile(QByteArray(kHousehold).replace("date=\"738977\"", "date=\"x\""));
    QVERIFY(!badDate.ok);
    QVERIFY(badDate.rows.isEmpty());
}

QTEST_MAIN(TstHomeBankFile)
#include "tst_homebankfile.moc"
