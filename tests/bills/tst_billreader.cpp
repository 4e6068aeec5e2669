/*
 * Runs bills of several wallets and banks through readBill and compares format, rows, warnings and
 * refusals with known values. Most tests are data driven: a _data function builds the bytes from a
 * fixture, often re-encoded or cut short, and the test of the same name reads them. The same bytes
 * are also read through a row sink, and CSV text through CsvReader one character at a time, and
 * both ways must agree with the plain read. Encoding detection, password prompts and column
 * profiles are tested on their own.
 */
#include <QtTest>

#include "bills/billreader.h"
#include "bills/csvtable.h"
#include "support/billfiles.h"

using BillFiles::fixture;
using Nature = BillRow::Nature;

// Needed so that the enums can be stored as test data columns and fetched again.
Q_DECLARE_METATYPE(BillFormat)
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// One letter per row: P payout, I income, N neutral, X never paid, R refund.
QString natures(const QList<BillRow>& rows) {
    // Gives a whole bill as one short string, in row order, so that a mismatch shows at which row
    // it begins. The switch has no default: a nature not listed adds no letter and the string
    // comes out shorter.
    QString letters;
    for (const BillRow& row : rows) {
        switch (row.nature) {
        case Nature::Payout: letters += QLatin1Char('P'); break;
        case Nature::Income: letters += QLatin1Char('I'); break;
        case Nature::Neutral: letters += QLatin1Char('N'); break;
        case Nature::NeverPaid: letters += QLatin1Char('X'); break;
        case Nature::Refund: letters += QLatin1Char('R'); break;
        }
    }
    return letters;
}

}  // namespace

class TestBillReader : public QObject {
    Q_OBJECT
private slots:
    void readsEveryLayout_data();
    void readsEveryLayout();
    void tellsRefundsFromPayments();
    void refusesWhatIsNoBill_data();
    void refusesWhatIsNoBill();
    void opensPasswordZips_data();
    void opensPasswordZips();
    void passwordPromptsSayWhatWentWrong_data();
    void passwordPromptsSayWhatWentWrong();
    void resavedOrderNumbersStillKeyEveryRow();
    void readsThroughAColumnProfile();
    void detectsTheEncoding_data();
    void detectsTheEncoding();
    void readsCsvQuirks_data();
    void readsCsvQuirks();
};

void TestBillReader::readsEveryLayout_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BillFormat>("format");
    QTest::addColumn<QString>("natures");
    // Whether the reader should give at least one warning; the texts of the warnings are not
    // compared here.
    QTest::addColumn<bool>("warned");
    // The first data row, as the ledger will see it.
    QTest::addColumn<int>("line");
    // Date and time joined by a space, the way the test puts the two fields together again.
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("counterpart");
    QTest::addColumn<QString>("orderNo");

    const auto gbk = TextEncoding::Gb18030;
    QTest::newRow("alipay 2024, GBK, first marker")
        << fixture("alipay-2024.csv", gbk) << BillFormat::AlipayApp << "PPRPRNNXIP" << false << 25
        << "2024-03-02 12:31:05" << 36.0 << "张记面馆" << "2024030222001100000000000001";
    QTest::newRow("alipay 2026 preamble, second marker")
        << fixture("alipay-2026.csv", gbk) << BillFormat::AlipayApp << "PPP" << false << 24
        << "2026-01-03 07:45:10" << 8.5 << "早安包子铺" << "2026010322001100000000000001";
    QTest::newRow("alipay 2021-2023 layout")
        << fixture("alipay-2022.csv", gbk) << BillFormat::AlipayClassic << "PNI" << false << 3
        << "2022-06-14 12:05:00" << 18.0 << "张记面馆" << "2022061422001100000000000001";
    QTest::newRow("alipay web export")
        << fixture("alipay-web.csv", gbk) << BillFormat::AlipayWeb << "PPIN" << false << 6
        << "2022-05-01 10:00:00" << 60.0 << "小溪服饰店" << "2022050122001100000000000001";
    QTest::newRow("wechat csv, UTF-8 without BOM")
        << fixture("wechat-2024.csv") << BillFormat::WeChatCsv << "PPRPRNXI" << false << 18
        << "2024-03-03 08:12:44" << 12.5 << "早安包子铺" << "4200000001202403030000000001";
    // The same bill as above with a byte order mark and CRLF line ends; the line, the letters and
    // the order number must not move.
    QTest::newRow("wechat csv, UTF-8 with BOM, CRLF")
        << fixture("wechat-2024.csv", TextEncoding::Utf8, true, true) << BillFormat::WeChatCsv << "PPRPRNXI"
        << false << 18 << "2024-03-03 08:12:44" << 12.5 << "早安包子铺" << "4200000001202403030000000001";
    QTest::newRow("wechat xlsx, inline strings")
        << BillFiles::workbook("wechat-xlsx-old") << BillFormat::WeChatXlsx << "PPI" << false << 18
        << "2025-09-02 08:12:44" << 12.0 << "早安包子铺" << "4200000001202509020000000001";
    QTest::newRow("wechat xlsx 2026, shared strings, number cells, fourth note")
        << BillFiles::workbook("wechat-xlsx-new") << BillFormat::WeChatXlsx << "PPI" << false << 19
        << "2025-09-02 08:12:44" << 12.0 << "早安包子铺" << "4200000001202509020000000001";
    // This bill yields no order number of its own, so the key is put together from the row's
    // values. The key keeps the sign, -35.00, while the amount is 35 and the letter P tells the
    // direction.
    QTest::newRow("bank csv, GBK, CRLF, tab-led quoted values")
        << fixture("cmb-debit.csv", gbk, true) << BillFormat::MerchantsBank << "PIP" << false << 8
        << "2024-03-01 09:30:15" << 35.0 << "城西加油站" << "2024-03-01 09:30:15 -35.00 12,465.00";
    // Another encoding than the wallet's own is read in full, but it earns a warning. Apart from
    // that flag the expectations equal those of the GBK row.
    QTest::newRow("alipay re-encoded to UTF-8")
        << fixture("alipay-2024.csv") << BillFormat::AlipayApp << "PPRPRNNXIP" << true << 25
        << "2024-03-02 12:31:05" << 36.0 << "张记面馆" << "2024030222001100000000000001";
    QTest::newRow("wechat csv as UTF-16 with BOM")
        << fixture("wechat-2024.csv", TextEncoding::Utf16LE, false, true) << BillFormat::WeChatCsv << "PPRPRNXI"
        << true << 18 << "2024-03-03 08:12:44" << 12.5 << "早安包子铺" << "4200000001202403030000000001";
    QTest::newRow("re-saved by a spreadsheet")
        << fixture("alipay-resaved.csv") << BillFormat::AlipayApp << "PPP" << true << 2
        << "2023-02-12 21:32:00" << 18.0 << "张记面馆" << "2023-02-12 21:32:00 18.00 张记面馆";
}

void TestBillReader::readsEveryLayout() {
    QFETCH(QByteArray, bytes);
    QFETCH(BillFormat, format);
    QFETCH(QString, natures);
    QFETCH(bool, warned);
    QFETCH(int, line);
    QFETCH(QString, dateTime);
    QFETCH(double, amount);
    QFETCH(QString, counterpart);
    QFETCH(QString, orderNo);

    const BillReadResult result = readBill(bytes);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(result.format, format);
    // The fetched variable hides the function of the same name, hence the leading colons.
    QCOMPARE(::natures(result.rows), natures);
    QCOMPARE(!result.warnings.isEmpty(), warned);
    // Cannot hit an empty list: a failed QCOMPARE above has already left the function, and each
    // data row expects at least one letter.
    const BillRow& first = result.rows.first();
    QCOMPARE(first.line, line);
    QCOMPARE(first.date.toString(Qt::ISODate) + QLatin1Char(' ') + first.time, dateTime);
    QCOMPARE(first.amount, amount);
    QCOMPARE(first.counterpart, counterpart);
    QCOMPARE(first.orderNo, orderNo);

    // Read through a sink, as the command line reads a large bill: the same rows, told in
    // advance how many, and none left in the result.
    QList<BillRow> taken;
    // Starts at a value no bill can have, so a sink that is never told the number of rows fails
    // the comparison below.
    qsizetype expected = -1;
    BillReadOptions sinking;
    // The first callback gets the number of rows, the second takes over each row. Both capture
    // locals by reference, so the options must not outlive this function.
    sinking.rowSink = {[&](qsizetype rows) { expected = rows; }, [&](BillRow&& row) { taken << std::move(row); }};
    const BillReadResult sunk = readBill(bytes, sinking);
    QVERIFY(sunk.ok());
    QVERIFY(sunk.rows.isEmpty());
    QCOMPARE(sunk.warnings, result.warnings);
    QCOMPARE(expected, result.rows.size());
    QCOMPARE(BillFiles::rowsText(taken), BillFiles::rowsText(result.rows));
    // Compares line, time and order number as well, so that a sunk row cannot differ in its key
    // unnoticed.
    const auto keysOf = [](const QList<BillRow>& rows) {
        QStringList keys;
        // The two texts go in with one arg() call; in a chain of calls, a percent sign and digit
        // in the time would be taken for a placeholder by the next one.
        for (const BillRow& row : rows) keys << QStringLiteral("%1 %2 %3").arg(row.line).arg(row.time, row.orderNo);
        return keys;
    };
    QCOMPARE(keysOf(taken), keysOf(result.rows));
}

// The row indexes follow the letters in readsEveryLayout_data. In "PPRPRNNXIP" the rows 2 and 4
// are the refunds, counted from 0.
void TestBillReader::tellsRefundsFromPayments() {
    const BillReadResult alipay = readBill(fixture("alipay-2024.csv", TextEncoding::Gb18030));
    QVERIFY(alipay.ok());
    // The refund points at its payment through the order number's prefix.
    QCOMPARE(alipay.rows.at(2).refundOf, QStringLiteral("2024030522001100000000000002"));
    QCOMPARE(alipay.rows.at(4).refundOf, QStringLiteral("2024030822001100000000000004"));
    QCOMPARE(alipay.rows.at(4).amount, 50.0);
    QCOMPARE(alipay.rows.at(1).product, QStringLiteral("洗衣液"));  // padding trimmed

    const BillReadResult wechat = readBill(fixture("wechat-2024.csv"));
    QVERIFY(wechat.ok());
    // In this bill the payment itself also carries the refund: rows 1 and 3 are payments, one
    // refunded in full and one by 20, and the rows after them are the refunds.
    QCOMPARE(wechat.rows.at(1).refundState, BillRow::RefundState::Full);
    QCOMPARE(wechat.rows.at(3).refundState, BillRow::RefundState::Partial);
    QCOMPARE(wechat.rows.at(3).refundedAmount, 20.0);
    QCOMPARE(wechat.rows.at(4).merchantOrderNo, QStringLiteral("30003"));
    QCOMPARE(wechat.rows.at(0).orderNo, QStringLiteral("4200000001202403030000000001"));  // tab after the quote

    const BillReadResult web = readBill(fixture("alipay-web.csv", TextEncoding::Gb18030));
    QVERIFY(web.ok());
    // The web export has no refund rows in "PPIN"; the state and the refunded amount on the
    // payment are the only trace.
    QCOMPARE(web.rows.at(0).refundState, BillRow::RefundState::Partial);
    QCOMPARE(web.rows.at(0).refundedAmount, 10.0);
    QCOMPARE(web.rows.at(1).refundState, BillRow::RefundState::Full);
}

// Each row pairs the bytes with a piece of the message the user must see, so that a refusal gives
// the right reason and not just any.
void TestBillReader::refusesWhatIsNoBill_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");

    const QByteArray alipay = fixture("alipay-2024.csv", TextEncoding::Gb18030);
    const QByteArray wechat = fixture("wechat-2024.csv");
    QTest::newRow("the wallet's 记账本 export") << fixture("alipay-ledgerbook.csv") << "开具交易流水证明";
    QTest::newRow("a letter") << QByteArray("亲爱的小满：\n周末回家吃饭。\n") << "无法识别此文件";
    QTest::newRow("a PDF statement") << QByteArray("%PDF-1.7\n...") << "PDF";
    QTest::newRow("an empty file") << QByteArray() << "空的";
    // The cut falls where a record begins, so the rows left are whole. Only the total stated in
    // the bill, 10 against 8 read, gives the loss away.
    QTest::newRow("cut between rows") << alipay.left(alipay.lastIndexOf("2024-03-20")) << "共 10 笔记录，只读到 8 笔";
    // Each of these characters takes three bytes in UTF-8, so 6 bytes keep two whole characters
    // and the cell simply never closes. The 4 bytes used further down end inside the second
    // character.
    QTest::newRow("cut inside a quoted cell") << wechat.left(wechat.indexOf("书香书店") + 6) << "引号中途结束";
    QTest::newRow("cut inside a row") << alipay.left(alipay.lastIndexOf(",73.40")) << "第 34 行只有";
    // Cut in the middle of a character, the text is still the wallet's encoding: it is incomplete.
    QTest::newRow("wechat, cut inside a character") << wechat.left(wechat.indexOf("书香书店") + 4) << "最后一个字在中途断开";
    // The search text is encoded like the file, or it would not be found. One byte is kept of a
    // character that takes two in this encoding.
    QTest::newRow("alipay, cut inside a character")
        << alipay.left(alipay.lastIndexOf(encodeText(QStringLiteral("城市地铁"), TextEncoding::Gb18030)) + 1) << "最后一个字在中途断开";
    const QByteArray book = BillFiles::workbook("wechat-xlsx-new");
    QTest::newRow("a cut workbook") << book.left(book.size() / 2) << "损坏";
}

// Asks for the status Refused and not merely for a failure, since a missing password is a failure
// too. Rows read before the damage must not be handed out.
void TestBillReader::refusesWhatIsNoBill() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const BillReadResult result = readBill(bytes);
    QCOMPARE(result.status, BillReadResult::Status::Refused);
    QVERIFY2(result.message.contains(says), qPrintable(result.message));
    QVERIFY(result.rows.isEmpty());
}

void TestBillReader::opensPasswordZips_data() {
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<QString>("password");
    QFile classic(BillFiles::fixturePath("wechat-classic-password-135790.zip"));
    QVERIFY(classic.open(QIODevice::ReadOnly));
    QTest::newRow("classic zip cipher") << classic.readAll() << "135790";
    // The entry's name ends in .csv because the test checks the inner name for it.
    const QByteArray aes = BillFiles::aesZip("支付宝交易明细.csv", fixture("alipay-2024.csv", TextEncoding::Gb18030), "246800");
    // When no AES archive could be made, this row is left out and the classic cipher is still
    // tested.
    if (!aes.isEmpty()) QTest::newRow("AES") << aes << "246800";
}

// Walks through the three outcomes for one archive: no password, a wrong one, the right one. The
// first two are different statuses, so a caller can ask in different words.
void TestBillReader::opensPasswordZips() {
    QFETCH(QByteArray, zip);
    QFETCH(QString, password);
    QCOMPARE(readBill(zip).status, BillReadResult::Status::NeedsPassword);
    BillReadOptions options;
    options.password = QStringLiteral("000000");
    QCOMPARE(readBill(zip, options).status, BillReadResult::Status::WrongPassword);
    options.password = password;
    const BillReadResult result = readBill(zip, options);
    QVERIFY2(result.ok(), qPrintable(result.message));
    // A lower bound that both archives meet; the AES one holds the ten-row bill.
    QVERIFY(result.rows.size() >= 8);
    QVERIFY(result.innerName.endsWith(QLatin1String(".csv")));
}

// Answers and prompts have equal length, as each prompt uses up one answer. The first row also
// sets the limit: after the third wrong password the reader gives up without asking again.
void TestBillReader::passwordPromptsSayWhatWentWrong_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("prompts");  // a word of each prompt
    QTest::addColumn<QString>("refusal");
    QTest::newRow("three wrong passwords") << QStringList{"111111", "222222", "333333"}
                                           << QStringList{"请输入解压密码", "密码不对", "密码不对"} << "解压密码不对，账单没有打开。";
    QTest::newRow("one wrong, then given up") << QStringList{"111111", ""} << QStringList{"请输入解压密码", "密码不对"}
                                              << "解压密码不对，账单没有打开。";
    QTest::newRow("given up at once") << QStringList{""} << QStringList{"请输入解压密码"}
                                      << "账单压缩包有密码，没有输入密码，账单没有打开。";
}

void TestBillReader::passwordPromptsSayWhatWentWrong() {
    QFETCH(QStringList, answers);
    QFETCH(QStringList, prompts);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QFile zip(BillFiles::fixturePath("wechat-classic-password-135790.zip"));
    QVERIFY(zip.open(QIODevice::ReadOnly));
    // The reader under test takes a path, so the archive is copied into a temporary directory that
    // disappears with the dir variable.
    const QString path = BillFiles::writeFile(dir.path(), QStringLiteral("bill.zip"), zip.readAll());
    QStringList asked;
    const BillReadResult result = readBillFile(path, BillReadOptions(), [&](const QString& message) {
        asked << message;
        // Each call consumes one answer. A prompt too many would find the list empty, which
        // takeFirst() does not allow.
        return answers.takeFirst();
    });
    // Must come before the loop, which uses the indexes of prompts to reach into asked.
    QCOMPARE(asked.size(), prompts.size());
    for (int i = 0; i < prompts.size(); ++i) QVERIFY2(asked.at(i).contains(prompts.at(i)), qPrintable(asked.at(i)));
    QVERIFY(!result.ok());
    QCOMPARE(result.message, refusal);
}

// The order numbers of a re-saved bill are no longer usable, so the key is built from time, amount
// and counterpart. Keys must stay distinct, as rows are told apart by them.
void TestBillReader::resavedOrderNumbersStillKeyEveryRow() {
    const BillReadResult result = readBill(fixture("alipay-resaved.csv"));
    QVERIFY(result.ok());
    QCOMPARE(result.rows.size(), 3);
    // Two equal fares in one minute stay two rows with keys of their own.
    QCOMPARE(result.rows.at(1).orderNo, QStringLiteral("2023-02-13 08:05:00 4.00 城市地铁"));
    // The second row with the same time, fare and counterpart gets " #2"; the first keeps the
    // plain key.
    QCOMPARE(result.rows.at(2).orderNo, QStringLiteral("2023-02-13 08:05:00 4.00 城市地铁 #2"));
    QVERIFY(result.warnings.join(QString()).contains(QStringLiteral("另存")));
    QVERIFY(result.warnings.join(QString()).contains(QStringLiteral("科学计数法")));
}

void TestBillReader::readsThroughAColumnProfile() {
    ColumnProfile profile;
    profile.name = QStringLiteral("工行借记卡");
    profile.skipLines = 2;
    profile.dateColumn = QStringLiteral("记账日");
    profile.amountColumn = QStringLiteral("金额");
    profile.counterpartColumn = QStringLiteral("对方户名");
    profile.noteColumn = QStringLiteral("摘要");
    // Goes through JSON and back before use, so a field lost in storage would show in the read
    // below. The name is not taken from the JSON but handed in beside it.
    const ColumnProfile stored = ColumnProfile::fromJson(profile.name, profile.toJson());
    QCOMPARE(stored.toJson(), profile.toJson());

    BillReadOptions options;
    // The options hold only a pointer, so the profile has to live until readBill returns.
    options.profile = &stored;
    const BillReadResult result = readBill(fixture("bank-profile.csv", TextEncoding::Gb18030), options);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(result.format, BillFormat::ColumnProfile);
    // One amount column yields both directions: the second row is an income of 8000, with the
    // amount positive.
    QCOMPARE(natures(result.rows), QStringLiteral("PIP"));
    QCOMPARE(result.rows.at(1).amount, 8000.0);
    QCOMPARE(result.rows.at(1).date, QDate(2024, 3, 2));
    QCOMPARE(result.rows.at(0).note, QStringLiteral("消费"));
    // The profile names no order number column, yet the rows still need keys that differ.
    QVERIFY(result.rows.at(1).orderNo != result.rows.at(2).orderNo);

    // Names a column the file does not have. The message must quote that name, so the user can see
    // which setting of the profile is wrong.
    profile.amountColumn = QStringLiteral("交易金额");
    options.profile = &profile;
    const BillReadResult wrong = readBill(fixture("bank-profile.csv"), options);
    QVERIFY(wrong.message.contains(QStringLiteral("“交易金额”")));
}

void TestBillReader::detectsTheEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    // Has Chinese characters, a comma and a line end, so the byte sequences differ from one
    // encoding to the next.
    const QString text = QStringLiteral("交易时间,金额\n");
    QTest::newRow("UTF-8") << encodeText(text, TextEncoding::Utf8) << TextEncoding::Utf8;
    // encodeText is given the bare text, so the byte order mark is put in front by hand; the
    // decoded text must come back without it.
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF") + encodeText(text, TextEncoding::Utf8) << TextEncoding::Utf8;
    QTest::newRow("GBK") << encodeText(text, TextEncoding::Gb18030) << TextEncoding::Gb18030;
    QTest::newRow("UTF-16LE BOM") << QByteArray("\xFF\xFE") + encodeText(text, TextEncoding::Utf16LE) << TextEncoding::Utf16LE;
    QTest::newRow("UTF-16BE BOM") << QByteArray("\xFE\xFF") + encodeText(text, TextEncoding::Utf16BE) << TextEncoding::Utf16BE;
}

void TestBillReader::detectsTheEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    const DecodedText decoded = decodeText(bytes);
    QCOMPARE(decoded.encoding, encoding);
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, QStringLiteral("交易时间,金额\n"));
    // Named by the user, an encoding the bytes break is refused rather than guessed around.
    if (encoding == TextEncoding::Gb18030) QVERIFY(!decodeText(bytes, TextEncoding::Utf8).valid);
}

// The lines column lists the line on which each record starts, which need not be the record's
// number.
void TestBillReader::readsCsvQuirks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cells");  // records joined by '|', cells by ';'
    QTest::addColumn<QString>("lines");
    QTest::newRow("tab after a closing quote") << "\"a\"\t,\"b\"\t\n" << "a;b" << "1";
    QTest::newRow("tab before an opening quote") << "\t\"a,1\",b\r\n" << "a,1;b" << "1";
    // Blanks and tabs around a value are dropped, while the comma at the end opens a third, empty
    // cell: "a;b;".
    QTest::newRow("padding and a trailing comma") << " a  ,b\t,\n" << "a;b;" << "1";
    QTest::newRow("a line break inside quotes") << "\"x\ny\",1\n\nz,2\n" << "x\ny;1|z;2" << "1,4";
    QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",2" << "say \"hi\";2" << "1";
    QTest::newRow("CRLF between records") << "a,1\r\nb,2\r\n\r\nc,3" << "a;1|b;2|c;3" << "1,2,4";
    QTest::newRow("a closing quote ends the text") << "a,\"b\"" << "a;b" << "1";
}

void TestBillReader::readsCsvQuirks() {
    QFETCH(QString, text);
    QFETCH(QString, cells);
    QFETCH(QString, lines);
    const CsvTable table = readCsv(text);
    QStringList records;
    QStringList starts;
    for (const TableRecord& record : table.records) {
        records << record.cells.join(QLatin1Char(';'));
        starts << QString::number(record.line);
    }
    QCOMPARE(records.join(QLatin1Char('|')), cells);
    QCOMPARE(starts.join(QLatin1Char(',')), lines);

    // Fed a character at a time, as the blocks of a large file may cut it anywhere, it reads the same.
    QStringList pieces;
    QStringList pieceStarts;
    CsvReader reader([&](TableRecord&& record) {
        pieces << record.cells.join(QLatin1Char(';'));
        pieceStarts << QString::number(record.line);
        return true;
    });
    // Cuts the text at every possible place, between the CR and LF of a line end and between two
    // doubled quotes too.
    for (const QChar& c : text) reader.feed(QStringView(&c, 1));
    // Needed for texts without a final line end, such as a,"b", whose last record is still open
    // after the last character.
    reader.finish();
    QCOMPARE(pieces.join(QLatin1Char('|')), cells);
    QCOMPARE(pieceStarts.join(QLatin1Char(',')), lines);
    QCOMPARE(reader.unterminatedQuote(), table.unterminatedQuote);
}

// Creates no GUI application; the tests here use no widgets.
QTEST_GUILESS_MAIN(TestBillReader)
#include "tst_billreader.moc"
