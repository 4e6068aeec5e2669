#include <QtTest>

#include "data/files/instancelock.h"
#include "import/importcommand.h"
#include "support/billfiles.h"
#include "support/testdatabase.h"

using BillFiles::fixture;

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

}  // namespace

class TestImportCommand : public QObject {
    Q_OBJECT
private slots:
    void init();
    void printsOneLinePerDataRowAndStores();
    void dryRunStoresNothing();
    void limitsTheListingAndTotalsTheBill();
    void secondRunFindsDuplicates();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void asksForTheZipPassword();
    void leavesALedgerHeldByARunningProgram();

private:
    Run run(const QStringList& arguments, const QStringList& passwords = {});
    QString write(const QString& name, const QByteArray& bytes) { return BillFiles::writeFile(files.path(), name, bytes); }

    std::unique_ptr<TestDatabase> db;
    QTemporaryDir files;
    QStringList asked;
};

void TestImportCommand::init() {
    db = std::make_unique<TestDatabase>();
    db->addFamily(QStringLiteral("李小满"));
    db->addFamily(QStringLiteral("李小禾"));
    for (const char* item : {"餐饮", "服装", "交通", "其他"}) db->addPayoutItem(QString::fromUtf8(item));
    db->addIncomeItem(QStringLiteral("工资"));
    asked.clear();
}

Run TestImportCommand::run(const QStringList& arguments, const QStringList& passwords) {
    Run result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    QStringList answers = passwords;
    result.code = ImportCommand::run(QStringList{QStringLiteral("kestrava")} + arguments, db->path(), out, err,
                                     [&](const QString& message) {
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
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines.at(0), QStringLiteral("25\timport\tpayout\t2024-03-02\t36\t2024030222001100000000000001"));
    QCOMPARE(lines.at(2), QStringLiteral("27\tskip\tpayout\t2024-03-06\t59.9\t2024030522001100000000000002_R1"));
    QCOMPARE(lines.at(4), QStringLiteral("29\timport\tpayout\t2024-03-10\t-50\t2024030822001100000000000004_R1"));
    QCOMPARE(lines.at(5), QStringLiteral("30\tskip\t-\t2024-03-12\t1000\t2024031220001100000000000006"));
    QCOMPARE(lines.at(8), QStringLiteral("33\timport\tincome\t2024-03-20\t8500\t2024032020001100000000000009"));
    QCOMPARE(db->scalar("SELECT count(*) FROM payout WHERE renyuan = '李小满'").toInt(), 4);
    QCOMPARE(db->scalar("SELECT total(jine) FROM income").toDouble(), 8500.0);
    QVERIFY(result.err.contains(QStringLiteral("已导入 5 条记录")));
}

// A running program holds its ledger's lock: the command stores nothing then and says how to
// import instead; looking (--dry-run) still works.
void TestImportCommand::leavesALedgerHeldByARunningProgram() {
    const QString file = write("wechat.csv", fixture("wechat-2024.csv"));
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
    QCOMPARE(db->scalar("SELECT count(*) FROM import_log").toInt(), 0);
}

// --limit and --total-only shorten what is printed, never what is stored; the line of totals
// speaks for the whole bill.
void TestImportCommand::limitsTheListingAndTotalsTheBill() {
    const QString file = write("alipay.csv", fixture("alipay-2024.csv", TextEncoding::Gb18030));
    const QString total = QStringLiteral("total\t10\timport\t5\tduplicate\t0\tsuspect\t0\tskip\t5\tpayout\t");
    const Run limited = run({"--import", file, "--dry-run", "--limit", "2"});
    QCOMPARE(limited.code, 0);
    const QStringList lines = limited.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("25\timport\t")));
    QVERIFY2(lines.at(2).startsWith(total), qPrintable(lines.at(2)));
    QVERIFY(lines.at(2).endsWith(QStringLiteral("\tincome\t8500")));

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
    QCOMPARE(again.out.count(QStringLiteral("\tduplicate\t")), 4);
    QCOMPARE(again.out.count(QStringLiteral("\timport\t")), 0);
    QCOMPARE(db->scalar("SELECT count(*) FROM payout").toInt() + db->scalar("SELECT count(*) FROM income").toInt(), 4);
}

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
    QVERIFY(result.out.isEmpty());
    QCOMPARE(db->scalar("SELECT count(*) FROM payout").toInt(), 0);
}

void TestImportCommand::asksForTheZipPassword() {
    QFile zip(BillFiles::fixturePath("wechat-classic-password-135790.zip"));
    QVERIFY(zip.open(QIODevice::ReadOnly));
    const QString file = write("bill.zip", zip.readAll());
    const Run wrong = run({"--import", file, "--dry-run"}, {"111111", "222222", "333333"});
    QCOMPARE(wrong.code, int(ImportCommand::UnreadableFile));
    QCOMPARE(asked.size(), 3);
    QVERIFY(wrong.err.contains(QStringLiteral("密码不对")));
    const Run right = run({"--import", file, "--dry-run"}, {"111111", "135790"});
    QCOMPARE(right.code, 0);
    QCOMPARE(right.out.count(QLatin1Char('\n')), 8);
}

QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
