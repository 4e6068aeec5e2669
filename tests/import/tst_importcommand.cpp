/*
 * Drives the command-line import from its arguments to the stored records and checks exit code,
 * listing, messages and database together. A test usually writes a bill to a temporary directory,
 * passes arguments through run(), which captures both output streams and answers password
 * questions, and then queries the ledger with SQL. init() builds a new ledger for each test
 * function and each data row, and many expectations depend on exactly the names it puts there. The
 * directory is shared by all tests, so a file outlives the test that wrote it. The last test
 * bypasses run() and calls the command directly, to hold its memory to a budget.
 */
#include <QtTest>

#include "data/files/instancelock.h"
#include "import/importcommand.h"
#include "support/billfiles.h"
#include "support/memorybudget.h"
#include "support/testdatabase.h"

using BillFiles::fixture;

namespace {

struct Run {
    // Starts at -1, so a result that was never filled in cannot pass for the success code 0.
    int code = -1;
    QString out;
    QString err;
};

// A made-up wallet bill of short rows, each a payment with an order number of its own; from
// the row badAmountAt on, the amounts are no numbers.
QByteArray shortBill(int rows, int badAmountAt = -1) {
    QByteArray text = QStringLiteral("交易时间,交易分类,交易对方,商品说明,收/支,金额,交易状态,交易订单号,商家订单号,备注\n").toUtf8();
    // Even with a six-digit order number and a readable amount a row takes at most 78 bytes in
    // UTF-8, so for the 200,000-row bill the buffer is allocated once instead of growing step by
    // step.
    text.reserve(rows * 80);
    // The day stops at 28, so every month and day pair is a real date. Apart from the order number
    // the rows repeat every 6300: row 6300 has the date, minute, shop and amount of row 0. The
    // number T%6 is therefore what tells the rows of a large bill apart, and the expectation of no
    // duplicates needs it.
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("2024-%1-%2 12:%3:00,餐饮美食,店%4,饭,支出,%5,交易成功,T%6,,\n")
                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 50)
                    .arg(badAmountAt >= 0 && i >= badAmountAt ? QStringLiteral("十二") : QString::number(1 + i % 90) + QStringLiteral(".5"))
                    .arg(i)
                    .toUtf8();
    return text;
}

}  // namespace

class TestImportCommand : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this by its name before every test function, and again before each row of a
    // data-driven one, so records stored by one row are not there for the next.
    void init();
    void printsOneLinePerDataRowAndStores();
    void dryRunStoresNothing();
    void limitsTheListingAndTotalsTheBill();
    void secondRunFindsDuplicates();
    void namesTheSuspectsItLeavesOut();
    void restGoesUnderTheItemsNamed();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void asksForTheZipPassword();
    void leavesALedgerHeldByARunningProgram();
    void readsOtherProgramsFiles_data();
    void readsOtherProgramsFiles();
    void needsTheDateOrderOfAnAmbiguousQif();
    void rowsGoUnderThePersonTheirPayeeNames_data();
    void rowsGoUnderThePersonTheirPayeeNames();
    void createsTheNamesAMoveNeedsOnlyWhenAsked();
    void onlyPayeesBecomePersons_data();
    void onlyPayeesBecomePersons();
    void importsALargeBillWithinItsMemory();

private:
    // The passwords are handed out one for each question; a run that asks more often gets a null
    // string.
    Run run(const QStringList& arguments, const QStringList& passwords = {});
    QString write(const QString& name, const QByteArray& bytes) { return BillFiles::writeFile(files.path(), name, bytes); }

    // Replaced in init(), which also closes off the previous test's records; a path or query
    // result taken from it belongs to the current test only.
    std::unique_ptr<TestDatabase> db;
    // Lives as long as the test object. Several tests reuse names such as wechat.csv and a.csv,
    // and none.csv must never be written here, since it stands for the missing file.
    QTemporaryDir files;
    // The password questions of all runs since init(), not of the latest run alone: a count taken
    // after a second run would include those of the first.
    QStringList asked;
};

void TestImportCommand::init() {
    db = std::make_unique<TestDatabase>();
    // Two members, not one: the tests that leave out --person and expect a usage error need a
    // family in which the person is not settled by there being only one.
    db->addFamily(QStringLiteral("李小满"));
    db->addFamily(QStringLiteral("李小禾"));
    // Other tests need names to be absent here. Adding 杂项 would let the unknown-item check
    // succeed, and adding 宠物 or 书报 would change the list of missing names and the counts after
    // creating them.
    for (const char* item : {"餐饮", "服装", "交通", "其他"}) db->addPayoutItem(QString::fromUtf8(item));
    db->addIncomeItem(QStringLiteral("工资"));
    asked.clear();
}

Run TestImportCommand::run(const QStringList& arguments, const QStringList& passwords) {
    Run result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    QStringList answers = passwords;
    // The command gets a full argument list, so the program name goes first and the options follow
    // from index 1.
    result.code = ImportCommand::run(QStringList{QStringLiteral("kestrava")} + arguments, db->path(), out, err,
                                     [&](const QString& message) {
                                         // The question is noted before an answer is looked for,
                                         // so questions beyond the supplied passwords are counted
                                         // too.
                                         asked << message;
                                         return answers.isEmpty() ? QString() : answers.takeFirst();
                                     });
    out.flush();
    err.flush();
    return result;
}

void TestImportCommand::printsOneLinePerDataRowAndStores() {
    const QString file = write("alipay.csv", fixture("alipay-2024.csv", TextEncoding::Gb18030));
    const Run result = run({"--import", file, "--person", "李小满"});
    QCOMPARE(result.code, 0);
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Without --limit or --total-only no line of totals is printed, so ten lines mean ten data
    // rows.
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines.at(0), QStringLiteral("25\timport\tpayout\t2024-03-02\t36\t2024030222001100000000000001"));
    QCOMPARE(lines.at(2), QStringLiteral("27\tskip\tpayout\t2024-03-06\t59.9\t2024030522001100000000000002_R1"));
    // A negative amount stays in the payout ledger as -50; it is not turned into an income.
    QCOMPARE(lines.at(4), QStringLiteral("29\timport\tpayout\t2024-03-10\t-50\t2024030822001100000000000004_R1"));
    QCOMPARE(lines.at(5), QStringLiteral("30\tskip\t-\t2024-03-12\t1000\t2024031220001100000000000006"));
    QCOMPARE(lines.at(8), QStringLiteral("33\timport\tincome\t2024-03-20\t8500\t2024032020001100000000000009"));
    // Four payouts here and the one income of 8500 below make up the five records of the closing
    // message.
    QCOMPARE(db->scalar("SELECT count(*) FROM payout WHERE renyuan = '李小满'").toInt(), 4);
    QCOMPARE(db->scalar("SELECT total(jine) FROM income").toDouble(), 8500.0);
    QVERIFY(result.err.contains(QStringLiteral("已导入 5 条记录")));
}

// A running program holds its ledger's lock: the command stores nothing then and says how to
// import instead; looking (--dry-run) still works.
void TestImportCommand::leavesALedgerHeldByARunningProgram() {
    const QString file = write("wechat.csv", fixture("wechat-2024.csv"));
    // The lock stays held until the end of the function, so the dry run at the bottom succeeds
    // while the ledger is still taken, not because it was released.
    TInstanceLock program(db->path());
    QCOMPARE(program.acquire(), TInstanceLock::Outcome::Acquired);
    const Run held = run({"--import", file, "--person", "李小禾"});
    QCOMPARE(held.code, 3);
    QVERIFY(held.err.contains(QStringLiteral("导入账单")));
    QCOMPARE(db->scalar("SELECT count(*) FROM payout").toInt(), 0);
    QCOMPARE(run({"--import", file, "--dry-run"}).code, 0);
}

void TestImportCommand::dryRunStoresNothing() {
    const QString file = write("wechat.csv", fixture("wechat-2024.csv"));
    const Run result = run({"--import", file, "--dry-run"});  // no person needed to look
    QCOMPARE(result.code, 0);
    QCOMPARE(result.out.count(QLatin1Char('\n')), 8);
    QCOMPARE(db->scalar("SELECT count(*) FROM payout").toInt(), 0);
    // The log is checked apart from the payouts, because an entry there would also be a change to
    // the ledger.
    QCOMPARE(db->scalar("SELECT count(*) FROM import_log").toInt(), 0);
}

// --limit and --total-only shorten what is printed, never what is stored; the line of totals
// speaks for the whole bill.
void TestImportCommand::limitsTheListingAndTotalsTheBill() {
    const QString file = write("alipay.csv", fixture("alipay-2024.csv", TextEncoding::Gb18030));
    // The counts add up to the total: 5 to import and 5 skipped make 10. The text stops before the
    // payout amount, so the same prefix serves the dry run and the storing run.
    const QString total = QStringLiteral("total\t10\timport\t5\tduplicate\t0\tsuspect\t0\tskip\t5\tpayout\t");
    const Run limited = run({"--import", file, "--dry-run", "--limit", "2"});
    QCOMPARE(limited.code, 0);
    const QStringList lines = limited.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two listed rows and the line of totals, which still counts all ten rows and not just the two
    // shown.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("25\timport\t")));
    QVERIFY2(lines.at(2).startsWith(total), qPrintable(lines.at(2)));
    QVERIFY(lines.at(2).endsWith(QStringLiteral("\tincome\t8500")));

    // This run expects the same zero duplicates as the dry run before it, so it also shows that
    // the dry run left nothing behind to be matched.
    const Run totalOnly = run({"--import", file, "--person", "李小满", "--total-only"});
    QCOMPARE(totalOnly.code, 0);
    QCOMPARE(totalOnly.out.count(QLatin1Char('\n')), 1);
    QVERIFY(totalOnly.out.startsWith(total));
    QCOMPARE(db->scalar("SELECT count(*) FROM payout WHERE renyuan = '李小满'").toInt(), 4);

    QCOMPARE(run({"--import", file, "--dry-run", "--limit", "-1"}).code, int(ImportCommand::UsageError));
}

void TestImportCommand::secondRunFindsDuplicates() {
    const QString file = write("wechat.csv", fixture("wechat-2024.csv"));
    QCOMPARE(run({"--import", file, "--person", "李小禾"}).code, 0);
    const Run again = run({"--import", file, "--person", "李小禾"});
    QCOMPARE(again.code, 0);
    // The bill has eight rows, of which the first run stored four; those four come back as
    // duplicates. Counting the word between tabs works because this run prints no line of totals,
    // whose own duplicate field would be counted as one more.
    QCOMPARE(again.out.count(QStringLiteral("\tduplicate\t")), 4);
    QCOMPARE(again.out.count(QStringLiteral("\timport\t")), 0);
    // Payouts and incomes are added up since the four records are spread over both ledgers; still
    // four after two runs means nothing was stored twice.
    QCOMPARE(db->scalar("SELECT count(*) FROM payout").toInt() + db->scalar("SELECT count(*) FROM income").toInt(), 4);
}

void TestImportCommand::namesTheSuspectsItLeavesOut() {
    // The hand-made record has an amount of 88.66, which one row of the bill also has. It must be
    // there before the first run, as a suspect is a likeness to what the ledger already holds.
    db->addPayout("2024-03-12", QStringLiteral("李小禾"), QStringLiteral("其他"), 88.66, QStringLiteral("手记的绘本"));
    const QString file = write("wechat.csv", fixture("wechat-2024.csv"));
    // A dry run, so that the run with --with-suspects below meets the same ledger.
    const Run left = run({"--import", file, "--person", "李小禾", "--dry-run"});
    QCOMPARE(left.out.count(QStringLiteral("\tsuspect\t")), 1);
    QVERIFY2(left.err.contains(QStringLiteral("1 行与手工记录相似（疑似重复），不会导入：第 21 行。")), qPrintable(left.err));
    QVERIFY(left.err.contains(QStringLiteral("--with-suspects")));
    const Run taken = run({"--import", file, "--person", "李小禾", "--with-suspects"});
    QCOMPARE(taken.code, 0);
    QVERIFY(!taken.err.contains(QStringLiteral("疑似重复")));
    // The hand-made record and the imported row are both kept: taking a suspect adds to the
    // earlier record and does not replace it.
    QCOMPARE(db->scalar("SELECT count(*) FROM payout WHERE jine = 88.66").toInt(), 2);
}

void TestImportCommand::restGoesUnderTheItemsNamed() {
    const QString file = write("wechat.csv", fixture("wechat-2024.csv"));
    // An item missing from the list is a usage error here, as --create-missing is not given; the
    // next run can use the same file because nothing was stored.
    const Run unknown = run({"--import", file, "--person", "李小禾", "--payout-rest", "杂项"});
    QCOMPARE(unknown.code, int(ImportCommand::UsageError));
    QVERIFY2(unknown.err.contains(QStringLiteral("支出项目中没有“杂项”")), qPrintable(unknown.err));
    QCOMPARE(run({"--import", file, "--person", "李小禾", "--payout-rest", "交通", "--income-rest", "工资"}).code, 0);
    QCOMPARE(db->scalar("SELECT xiangmu FROM payout WHERE jine = 12.5").toString(), QStringLiteral("交通"));
    QCOMPARE(db->scalar("SELECT xiangmu FROM income WHERE jine = 66").toString(), QStringLiteral("工资"));
    // Remembered for the ledger, as the window's choice is.
    QCOMPARE(db->scalar("SELECT xiangmu FROM import_choice WHERE ledger = 'payout' AND counterpart = ''").toString(),
             QStringLiteral("交通"));
}

// An empty name means that no file is written and the bytes are ignored. The last column is a
// piece of text the error output must contain, not the whole message.
void TestImportCommand::refusesWhatItCannotRead_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::newRow("foreign file") << "book.csv" << fixture("alipay-ledgerbook.csv") << QStringList{"--person", "李小满"}
                                  << int(ImportCommand::UnreadableFile) << "记账本";
    QTest::newRow("missing file") << "" << QByteArray() << QStringList{} << int(ImportCommand::UnreadableFile) << "无法打开文件";
    QTest::newRow("no person among two") << "a.csv" << fixture("alipay-2026.csv") << QStringList{}
                                         << int(ImportCommand::UsageError) << "--person";
    QTest::newRow("a stranger") << "a.csv" << fixture("alipay-2026.csv") << QStringList{"--person", "王五"}
                                << int(ImportCommand::UsageError) << "家庭成员中没有“王五”";
    // Twenty good rows come before the unreadable one, so this row shows that a bill is refused as
    // a whole and not stored up to the fault.
    QTest::newRow("a bad row part way") << "a.csv" << shortBill(30, 20) << QStringList{"--person", "李小满"}
                                        << int(ImportCommand::UnreadableFile) << "第 22 行的金额“十二”无法读取";
    QTest::newRow("unknown option") << "a.csv" << fixture("alipay-2026.csv") << QStringList{"--fast"}
                                    << int(ImportCommand::UsageError) << "用法";
}

void TestImportCommand::refusesWhatItCannotRead() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, extra);
    QFETCH(int, code);
    QFETCH(QString, says);
    const QString file = name.isEmpty() ? files.filePath("none.csv") : write(name, bytes);
    const Run result = run(QStringList{"--import", file} + extra);
    QCOMPARE(result.code, code);
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
    // Nothing is listed either, even when rows before the faulty one could be read; the reason
    // goes to the error stream alone.
    QVERIFY(result.out.isEmpty());
    QCOMPARE(db->scalar("SELECT count(*) FROM payout").toInt(), 0);
}

void TestImportCommand::asksForTheZipPassword() {
    QFile zip(BillFiles::fixturePath("wechat-classic-password-135790.zip"));
    QVERIFY(zip.open(QIODevice::ReadOnly));
    const QString file = write("bill.zip", zip.readAll());
    const Run wrong = run({"--import", file, "--dry-run"}, {"111111", "222222", "333333"});
    QCOMPARE(wrong.code, int(ImportCommand::UnreadableFile));
    // Exactly three questions: a fourth would be noted even though no password is left, so this
    // pins the number of attempts.
    QCOMPARE(asked.size(), 3);
    QVERIFY(wrong.err.contains(QStringLiteral("密码不对")));
    // A wrong password followed by the right one shows that a failed attempt does not spoil the
    // next.
    const Run right = run({"--import", file, "--dry-run"}, {"111111", "135790"});
    QCOMPARE(right.code, 0);
    QCOMPARE(right.out.count(QLatin1Char('\n')), 8);
}

// Other programs' files, told by their content whatever their names: every dated row read
// with its decision, stored once, and found again as duplicates when the file comes back.
void TestImportCommand::readsOtherProgramsFiles_data() {
    // The rows column counts the lines printed and the stored column the records kept. Where they
    // differ, the rest was read but not stored: transfers.qif prints 7 lines and keeps 3 records.
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("stored");
    QTest::newRow("QIF, split and transfer") << "household.qif" << 6 << 5;
    QTest::newRow("QIF, transfers seen from both sides") << "transfers.qif" << 7 << 3;
    QTest::newRow("QIF, refund and new names") << "newnames.qif" << 7 << 7;
    QTest::newRow("OFX statement") << "household.ofx" << 3 << 2;
    QTest::newRow("HomeBank file") << "household.xhb" << 6 << 4;
    QTest::newRow("GnuCash book") << "household.gnucash" << 4 << 3;
}

void TestImportCommand::readsOtherProgramsFiles() {
    QFETCH(QString, fixtureName);
    QFETCH(int, rows);
    QFETCH(int, stored);
    const QString file = write("moved.data", fixture(fixtureName, TextEncoding::Utf8));
    const Run first = run({"--import", file, "--person", "李小满", "--create-missing"});
    QVERIFY2(first.code == 0, qPrintable(first.err));
    QCOMPARE(first.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), rows);
    const QString allRecords = "SELECT (SELECT count(*) FROM payout) + (SELECT count(*) FROM income) + (SELECT count(*) FROM bank)";
    // All three ledgers are summed because one file may fill several of them. The sum can be
    // compared with the stored column directly, since the ledger held no records before the first
    // run.
    const int records = db->scalar(allRecords).toInt();
    QCOMPARE(records, stored);
    // Without --create-missing this time: the names the rows need are in the lists since the first
    // run.
    const Run again = run({"--import", file, "--person", "李小满"});
    QCOMPARE(again.code, 0);
    QCOMPARE(again.out.count(QStringLiteral("\tduplicate\t")), stored);
    QCOMPARE(db->scalar(allRecords).toInt(), records);
}

void TestImportCommand::needsTheDateOrderOfAnAmbiguousQif() {
    // 03/04/2024 reads as 4 March or as 3 April, and no other row settles the order. With dmy the
    // day comes first, which gives the 2024-04-03 expected below.
    const QString file = write("ambiguous.qif", "!Type:Cash\nD03/04/2024\nT-35.5\nL餐饮\n^\n");
    const Run asked = run({"--import", file, "--person", "李小满", "--dry-run"});
    QCOMPARE(asked.code, 1);
    QVERIFY2(asked.err.contains("--date-order"), qPrintable(asked.err));
    const Run dayFirst = run({"--import", file, "--person", "李小满", "--date-order", "dmy"});
    QVERIFY2(dayFirst.code == 0, qPrintable(dayFirst.err));
    QVERIFY2(dayFirst.out.contains("\t2024-04-03\t"), qPrintable(dayFirst.out));
    QCOMPARE(run({"--import", file, "--date-order", "ymd"}).code, 1);
}

// A payee who is a family member takes the row; --person-from-payee takes every payee that
// fits the person column; the rest go under --person, and without one nothing is stored.
void TestImportCommand::rowsGoUnderThePersonTheirPayeeNames_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    // One name for each of the file's four rows: the first payee is a family member, the second is
    // too long for the person column, the third is a short name outside the family, and the fourth
    // row has no payee. With --person-from-payee and --person only the second and fourth fall back
    // to the person given.
    QTest::addColumn<QString>("persons");  // of the payouts stored, in date order
    QTest::newRow("family member as payee") << QStringList{"--person", "李小满"} << 0 << "李小禾 李小满 李小满 李小满";
    QTest::newRow("every payee") << QStringList{"--person", "李小满", "--person-from-payee", "--create-missing"} << 0
                                 << "李小禾 李小满 食堂 李小满";
    QTest::newRow("a new member for the rest, created") << QStringList{"--person", "小红", "--create-missing"} << 0
                                                        << "李小禾 小红 小红 小红";
    QTest::newRow("a new member for the rest, not asked to create") << QStringList{"--person", "小红"} << 1 << "";
    // The first row has its person through its payee, yet it is not stored either: one row without
    // a person stops the whole import.
    QTest::newRow("no one for the rest") << QStringList{} << 1 << "";
    // Fails in spite of the option, because the second payee does not fit and the fourth row has
    // none, which leaves two rows without a person.
    QTest::newRow("every row has its payee") << QStringList{"--person-from-payee", "--create-missing"} << 1 << "";
}

void TestImportCommand::rowsGoUnderThePersonTheirPayeeNames() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, persons);
    const QString file = write("payees.qif",
                               "!Type:Cash\nD2024-03-02\nT-10\nP李小禾\nL餐饮\nM午饭\n^\n"
                               "D2024-03-03\nT-20\nP北京华联超市连锁有限公司\nL餐饮\n^\n"
                               "D2024-03-04\nT-30\nP食堂\nL餐饮\n^\n"
                               "D2024-03-05\nT-40\nL餐饮\n^\n");
    const Run result = run(QStringList{"--import", file} + arguments);
    QVERIFY2(result.code == code, qPrintable(result.err));
    // The inner query sorts by date before the names are joined. Over no rows group_concat gives
    // NULL, which ifnull turns into the empty text expected of refused runs.
    QCOMPARE(db->scalar("SELECT ifnull(group_concat(renyuan, ' '), '') FROM (SELECT renyuan FROM payout ORDER BY riqi)").toString(),
             persons);
    // Every person a stored row names is a family member by then.
    QCOMPARE(db->scalar("SELECT count(*) FROM payout WHERE renyuan NOT IN (SELECT xm FROM family_Option)").toInt(), 0);
    // Refused runs store no rows, so there are no notes to look at.
    if (code == 0) {
        // A payee who is the row's person is not repeated in its note; another payee is.
        QCOMPARE(db->scalar("SELECT beizhu FROM payout WHERE riqi = '2024-03-02'").toString(), QStringLiteral("午饭"));
        // This row has no memo of its own, so the payee is its whole note.
        QCOMPARE(db->scalar("SELECT beizhu FROM payout WHERE riqi = '2024-03-03'").toString(),
                 QStringLiteral("北京华联超市连锁有限公司"));
    }
}

// The names the rows need and the lists lack stop the import, listed with their counts, until
// --create-missing is given; a dry run names them and stores nothing.
void TestImportCommand::createsTheNamesAMoveNeedsOnlyWhenAsked() {
    const QString file = write("moved.qif", fixture("newnames.qif"));
    // Each count is the number of rows that need the name, so one row can count under an item and
    // under a person: the two new persons cover 4 + 1 of the 7 rows, and the other two need no new
    // person.
    const QString missing = QStringLiteral("支出项目“宠物”（3 笔）、支出项目“书报”（1 笔）、收入项目“奖金”（1 笔）、"
                                           "家庭成员“小明”（4 笔）、家庭成员“小红”（1 笔）、银行账户“工行-工行”（1 笔）");
    // Counts records and names together, so that one comparison shows a refused or dry run to have
    // changed neither. New income items are not part of the sum.
    const auto stored = [this] {
        return db->scalar("SELECT (SELECT count(*) FROM payout) + (SELECT count(*) FROM income) + (SELECT count(*) FROM bank) + "
                          "(SELECT count(*) FROM family_Option) + (SELECT count(*) FROM Bank_Option) + "
                          "(SELECT count(*) FROM Payout_Option)")
            .toInt();
    };
    const int before = stored();
    const Run refused = run({"--import", file, "--person", "李小满", "--person-from-payee"});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains(missing), qPrintable(refused.err));
    QVERIFY(refused.err.contains("--create-missing"));
    QCOMPARE(stored(), before);
    // Run without --person: a dry run reports the missing names even while some rows have no
    // person yet.
    const Run dry = run({"--import", file, "--person-from-payee", "--dry-run"});
    QCOMPARE(dry.code, 0);
    QVERIFY2(dry.err.contains(QStringLiteral("将新建：") + missing), qPrintable(dry.err));
    QCOMPARE(stored(), before);

    const Run created = run({"--import", file, "--person", "李小满", "--person-from-payee", "--create-missing", "--total-only"});
    QVERIFY2(created.code == 0, qPrintable(created.err));
    QCOMPARE(created.out, QStringLiteral("total\t7\timport\t7\tduplicate\t0\tsuspect\t0\tskip\t0\tpayout\t54\tincome\t2000\t存入\t500\t取出\t0\n"));
    QVERIFY2(created.err.contains(QStringLiteral("已导入 7 条记录：支出 54，收入 2000，银行存入 500，取出 0。")), qPrintable(created.err));
    // Seven records, two persons, one bank account and two payout items: 12 more than before. The
    // new income item is not among them, as stored() does not count it.
    QCOMPARE(stored(), before + 7 + 2 + 1 + 2);
    QCOMPARE(db->scalar("SELECT display FROM Payout_Option WHERE xiangmu = '宠物'").toInt(), 1);
}

// --person-from-payee takes the payees of the files that have them; an OFX statement names the
// other party and a GnuCash book only describes its transactions, so their rows keep --person.
void TestImportCommand::onlyPayeesBecomePersons_data() {
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<QString>("persons");
    // The names are expected in the order of the query, which puts Latin letters before Chinese
    // ones. The person given by --person is not among those of household.qif, so none of its
    // payouts and incomes had to fall back to it.
    QTest::newRow("QIF") << "household.qif" << "ACME 华联超市 地铁 食堂";
    QTest::newRow("HomeBank, a payee too long for the column") << "household.xhb" << "华联超市 李小满";
    QTest::newRow("OFX") << "household.ofx" << "李小满";
    QTest::newRow("GnuCash") << "household.gnucash" << "李小满";
}

void TestImportCommand::onlyPayeesBecomePersons() {
    QFETCH(QString, fixtureName);
    QFETCH(QString, persons);
    const QString file = write("moved.data", fixture(fixtureName, TextEncoding::Utf8));
    const Run result = run({"--import", file, "--person", "李小满", "--person-from-payee", "--create-missing"});
    QVERIFY2(result.code == 0, qPrintable(result.err));
    // UNION drops repeated names across both ledgers, so a person appears once however many rows
    // there are; this shows who was used, not how often. Bank records are left out.
    QCOMPARE(db->scalar("SELECT group_concat(renyuan, ' ') FROM (SELECT DISTINCT renyuan FROM payout UNION SELECT renyuan FROM income "
                        "ORDER BY 1)")
                 .toString(),
             persons);
}

// A large bill is held once, as the rows of its plan, not a second time as read: 200,000 rows
// held twice need more than 210 MB, held once about 80 to 110.
void TestImportCommand::importsALargeBillWithinItsMemory() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator reserves memory of its own: measured in the plain build");
#endif
    constexpr int rows = 200000;
    const QString small = write("small.csv", shortBill(10));
    const QString large = write("large.csv", shortBill(rows));
    const QString output = files.filePath("listing.txt");
    // The first lambda imports ten rows through the same options, the second the large bill. The
    // latter calls the command itself and not run(), so that its output goes to a file and not
    // into a string of the test.
    const int status = runWithinMemory([&] { run({"--import", small, "--dry-run", "--total-only"}); },
                                       [&] {
                                           QFile file(output);
                                           // 90 tells a listing that could not be opened from the
                                           // command's own exit codes; the comparison with 0 below
                                           // then shows which of them failed.
                                           if (!file.open(QIODevice::WriteOnly)) return 90;
                                           QTextStream out(&file);
                                           QString errText;
                                           QTextStream err(&errText);
                                           // The last argument is an empty callback: a plain CSV
                                           // bill has no password to ask for.
                                           const int code = ImportCommand::run(
                                               {"kestrava", "--import", large, "--dry-run", "--total-only"}, db->path(), out, err, {});
                                           out.flush();
                                           return code;
                                       },
                                       qint64(160) << 20);
    QCOMPARE(status, 0);
    QFile listing(output);
    QVERIFY(listing.open(QIODevice::ReadOnly));
    const QByteArray total = listing.readAll();
    // All 200,000 rows must be read and marked for import; otherwise a run that gave up early
    // would stay within the memory and pass.
    QVERIFY2(total.startsWith("total\t200000\timport\t200000\tduplicate\t0\tsuspect\t0\tskip\t0\tpayout\t"), total.constData());
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
