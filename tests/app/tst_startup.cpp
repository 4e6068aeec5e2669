#include "app/application.h"
#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "common/hostedview.h"
#include "data/ledger/frmdata.h"
#include "editors/frmIncome.h"
#include "kit/statusbar.h"
#include "kit/stringgrid.h"
#include "stats/frmhomepage.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"
#include "support/typing.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>

namespace {

// Gives an empty array for an empty file and also for one that cannot be opened, so the "missing"
// case has to ask QFile::exists instead of comparing bytes.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An SQLite file that is not ours: application_id 0 and a table of its own.
void writeForeignDatabase(const QString& path) {
    {
        // The connection has its own name, so it does not replace the default connection of the
        // process.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        // A failed QVERIFY returns from this helper only; the calling test runs on, already marked
        // as failed.
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE notes (text TEXT)")));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO notes VALUES (?)")));
        query.addBindValue(QStringLiteral("not a ledger"));
        QVERIFY(query.exec());
        db.close();
    }
    // Called outside the block because the QSqlDatabase and QSqlQuery objects must be gone first;
    // otherwise Qt warns that the connection is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
}

}  // namespace

class TstStartup : public QObject {
    Q_OBJECT

private slots:
    void unusableDatabaseStillOpensMainWindow_data();
    void unusableDatabaseStillOpensMainWindow();
    void damagedFileIsToldOnceAndNeverWritten();
    void windowAppearsWithItsData();
    void splashRunsItsSecondAroundTheWork();
};

void TstStartup::unusableDatabaseStillOpensMainWindow_data() {
    QTest::addColumn<QString>("kind");
    // Three ways to be unusable: no file at the path, a file that is not SQLite at all, and a
    // sound SQLite file with somebody else's table.
    QTest::newRow("missing") << "missing";
    QTest::newRow("text file") << "text";
    QTest::newRow("foreign SQLite file") << "foreign";
}

void TstStartup::unusableDatabaseStillOpensMainWindow() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kestrava.db"));
    if (kind == "text") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("收入 1200\npayout 35.5\n");
    } else if (kind == "foreign") {
        writeForeignDatabase(path);
    }
    const QByteArray before = fileBytes(path);

    ScriptedDialogs dialogs;
    TMainFm::setPlacementFile(dir.filePath(QStringLiteral("kestrava.ini")));
    StartKestrava(path, false);
    // Polls with the event loop running, since the window finishes showing only after
    // StartKestrava has returned.
    QTRY_VERIFY(MainFm->FormShowDone());

    // The plain message comes first and the error report second; further dialogs are allowed, as
    // long as none is a question.
    QVERIFY(dialogs.count() >= 2);
    const Dialogs::Request& plain = dialogs.calls.at(0);
    QCOMPARE(plain.kind, Dialogs::Request::Kind::Message);
    QCOMPARE(plain.caption, QStringLiteral("Kestrava"));
    QCOMPARE(plain.text, QStringLiteral("打开数据库失败！请检查数据库文件。"));
    QCOMPARE(plain.icon, Dialogs::Icon::None);
    QCOMPARE(plain.buttons, Dialogs::Buttons::Ok);
    const Dialogs::Request& report = dialogs.calls.at(1);
    QCOMPARE(report.caption, QStringLiteral("Kestrava"));
    QCOMPARE(report.icon, Dialogs::Icon::Error);
    // Nothing is asked over a database that could not be read.
    for (const Dialogs::Request& request : dialogs.calls) QVERIFY(request.icon != Dialogs::Icon::Question);

    QVERIFY(MainFm->isVisible());
    // The data module exists even though the connection failed, and its data sets must all have
    // stayed closed.
    QVERIFY(!dataFm->Connect_Data->Connected());
    for (TDataSet* dataSet : dataFm->findChildren<TDataSet*>()) QVERIFY2(!dataSet->Active(), qPrintable(dataSet->objectName()));

    EndKestrava();
    TMainFm::setPlacementFile(QString());
    // EndKestrava leaves both pointers null, so anything read through them has to be checked
    // before it.
    QVERIFY(!MainFm);
    QVERIFY(!dataFm);
    // SQLite by default creates a file when it opens a missing one; the start must not leave such
    // a file behind.
    if (kind == "missing") QVERIFY(!QFile::exists(path));
    else QCOMPARE(fileBytes(path), before);
}

// A file damaged in its pages, not in its header: the program starts on it and shows the
// ledger; once the home page is up, the check finds the damage and tells it once, and a
// save is refused with the same text while the file stays as it was.
void TstStartup::damagedFileIsToldOnceAndNeverWritten() {
    TestDatabase db;
    db.addFamily(QStringLiteral("张三"));
    db.addIncomeItem(QStringLiteral("工资"));
    db.addPayoutItem(QStringLiteral("餐饮"));
    // Month 3 gives the date 2026-03-05 and the amount 1003; the twelve records are counted again
    // once the program runs.
    for (int month = 1; month <= 12; ++month)
        db.addIncome(QStringLiteral("2026-%1-05").arg(month, 2, 10, QLatin1Char('0')), QStringLiteral("张三"),
                     QStringLiteral("工资"), 1000 + month);
    db.damageFreePages();
    // Taken after the damage, so the damaged state is what must survive.
    const QByteArray before = fileBytes(db.path());
    // Matches the opening sentences only, because the text goes on with details of the damage.
    const auto damageReports = [](const ScriptedDialogs& dialogs) {
        QList<Dialogs::Request> found;
        for (const Dialogs::Request& request : dialogs.calls)
            if (request.text.startsWith(QStringLiteral("数据库文件已损坏，为保护您的数据，程序不会再写入它。请用“恢复”从备份恢复数据库。")))
                found << request;
        return found;
    };

    ScriptedDialogs dialogs;
    TMainFm::setPlacementFile(db.folder() + QStringLiteral("/kestrava.ini"));
    StartKestrava(db.path(), false);
    QTRY_VERIFY(MainFm->FormShowDone());
    // The check reports some time after the window is ready, hence a second wait.
    QTRY_COMPARE(damageReports(dialogs).size(), 1);
    QCOMPARE(dialogs.count(), 1);  // the home page opened without a word
    const Dialogs::Request told = damageReports(dialogs).first();
    QCOMPARE(told.caption, QStringLiteral("Kestrava"));
    QCOMPARE(told.icon, Dialogs::Icon::Error);
    // These words are SQLite's own: the dialog must carry the engine's finding along with the
    // Chinese advice.
    QVERIFY2(told.text.contains(QStringLiteral("freelist leaf count too big")), qPrintable(told.text));
    QCOMPARE(dataFm->Tbl_Income->RecordCount(), 12);

    MainFm->Tl_Btn_IncomeClick();
    QWidget* editor = IncomeFm->panChild();
    auto* newOrSave = editor->findChild<QPushButton*>(QStringLiteral("Btn_New"));
    // The same button starts a new record on this click and saves it on the next one, after the
    // inputs are filled.
    newOrSave->click();
    replaceText(editor->findChild<QWidget*>(QStringLiteral("CmbBx_Riqi")), QStringLiteral("2026-12-14"));
    replaceText(editor->findChild<QWidget*>(QStringLiteral("CmbBx_Renyuan")), QStringLiteral("张三"));
    replaceText(editor->findChild<QWidget*>(QStringLiteral("CmbBx_Xiangmu")), QStringLiteral("工资"));
    replaceText(editor->findChild<QWidget*>(QStringLiteral("Edit_Jine")), QStringLiteral("100"));
    newOrSave->click();
    // Lets dialogs still waiting in the event queue appear before they are counted.
    QCoreApplication::processEvents();
    QCOMPARE(damageReports(dialogs).size(), 2);  // the refused save, and nothing more
    QCOMPARE(dialogs.last().text, told.text);
    QCOMPARE(dataFm->Tbl_Income->State(), TDataSetState::dsInsert);  // the record stays for later

    EndKestrava();
    TMainFm::setPlacementFile(QString());
    QCOMPARE(fileBytes(db.path()), before);
}

// The work of starting is done before the main window is shown: it appears with the home
// page in its work area, the figures filled and the progress pane at rest, and showing it
// asks nothing more of the ledger.
void TstStartup::windowAppearsWithItsData() {
    TestDatabase db;
    db.addFamily(QStringLiteral("张三"));
    db.addIncomeItem(QStringLiteral("工资"));
    db.addPayoutItem(QStringLiteral("餐饮"));
    const QString year = QString::number(QDate::currentDate().year());
    db.addIncome(year + QStringLiteral("-03-05"), QStringLiteral("张三"), QStringLiteral("工资"), 1234.5);
    ScriptedDialogs dialogs;
    TMainFm::setPlacementFile(db.folder() + QStringLiteral("/kestrava.ini"));
    StartKestrava(db.path(), false);
    QVERIFY(MainFm->isVisible());
    QVERIFY(!MainFm->FormShowDone());
    QCOMPARE(HomepageFm->panChild()->parentWidget(), MainFm->PanWorkArea);
    auto* income = MainFm->PanWorkArea->findChild<TStringGrid*>(QStringLiteral("Strgrd_Income"));
    QVERIFY(income);
    QCOMPARE(income->Cells(1, 3), QStringLiteral("1234.5"));
    QCOMPARE(MainFm->RzProgressStatus1->Percent(), 0);
    QVERIFY(!HomepageFm->Timer1->isActive());
    THomepageFm* shownPage = HomepageFm;
    QTRY_VERIFY(MainFm->FormShowDone());
    QCOMPARE(HomepageFm, shownPage);
    QCOMPARE(dialogs.count(), 0);
    EndKestrava();
    TMainFm::setPlacementFile(QString());
    // The program's end is a clean close: nothing of the write-ahead log stays beside the file.
    for (const char* beside : {"-wal", "-shm", "-wal-owner"})
        QVERIFY2(!QFileInfo::exists(db.path() + QLatin1String(beside)), beside);
}

// The splash does start-up's steps in their order while its bar runs, and stays for its
// second whatever the steps took; the bar has come to where the time has.
void TstStartup::splashRunsItsSecondAroundTheWork() {
    TSplashFm splash;
    QStringList done;
    QList<int> percents;
    QElapsedTimer clock;
    clock.start();
    splash.FormCreate({[&] { done << "windows"; },
                       [&] {
                           QTest::qSleep(300);
                           done << "data";
                       },
                       [&] {
                           percents << splash.percent();
                           done << "home page";
                       }});
    QVERIFY(clock.elapsed() >= TSplashFm::kRunMs);
    QCOMPARE(done, QStringList({"windows", "data", "home page"}));
    QVERIFY2(percents.first() >= 25, qPrintable(QString::number(percents.first())));
    QCOMPARE(splash.percent(), 100);
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
