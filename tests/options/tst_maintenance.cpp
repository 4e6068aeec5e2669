// The maintenance buttons of the options window as the user meets them: what each asks and
// reports, that the program works on the right data afterwards, and that a failure is
// reported as one, with the database as it was.
#include <QApplication>
#include <functional>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#include "common/hostedview.h"
#include "data/files/autobackup.h"
#include "data/files/databasefiles.h"
#include "data/ledger/frmdata.h"
#include "data/engine/steppoints.h"
#include "kit/busycursor.h"
#include "kit/statusbar.h"
#include "options/frmSystemSet.h"
#include "support/crashharness.h"
#include "support/scripteddialogs.h"
#include "support/heldbackup.h"
#include "support/testdatabase.h"

using CrashHarness::contentDigest;
using CrashHarness::fileDigest;
using Dialogs::Answer;
using Dialogs::Icon;

// Answer has to be a known metatype to travel in the QVariant cells behind QTest::addColumn and
// QFETCH, as restore and clear use it.
Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

// What a user sees of a command while it works, taken at its named steps.
struct Seen {
    bool hourglass = false;
    QString status;
};
// Both pointers lead into the Fixture of the running test. The destructor resets only seenAtSteps,
// and recordStep reads the pane only when seenAtSteps is set, so keep that test in front of any
// use of statusPane.
QList<Seen>* seenAtSteps = nullptr;
TStatusPane* statusPane = nullptr;

// Run at each named step besides the recording, when a test sets it.
std::function<void()> duringStep;

// The snapshot is taken before duringStep runs, so a step is on record even when the hook throws.
// The step's name is ignored: the tests ask what was visible at each step, not which step it was.
void recordStep(const char*) {
    if (seenAtSteps) seenAtSteps->append({BusyCursor::showing(), statusPane->Caption()});
    if (duringStep) duringStep();
}

// Member order matters, since C++ destroys them from last to first: the window goes before the
// panes, the scripted dialogs and the database it works with.
struct Fixture {
    TestDatabase db;
    TdataFm* dm = nullptr;
    ScriptedDialogs dialogs;
    TStatusPane status;
    TProgressStatus progress;
    TSystemSetFm fm;
    QList<Seen> seen;

    // The income row goes in before the data module opens, and it is the 1 that verifyReopened(1)
    // expects. The panes and the observer are in place before a button can be clicked, so a
    // command's first step is already seen.
    Fixture() {
        db.addIncome("2020-01-01", "张三", "工资", 100);
        db.addFamily("张三");
        dm = db.openDataModule();
        statusPane = &status;
        THostedView::setStatusPanes(&status, &progress);
        seenAtSteps = &seen;
        setStepObserver(recordStep);
        fm.show();
    }
    // This body runs while the members still exist, so the observer and the global pane pointers
    // are dropped before the objects behind them go.
    ~Fixture() {
        setStepObserver(nullptr);
        seenAtSteps = nullptr;
        THostedView::setStatusPanes(nullptr, nullptr);
    }
    // The 备份 button writes here without asking for a path: backUp sees a single dialog, and that
    // is the closing notice.
    QString backup() const { return db.folder() + "/Data/Kestrava.bak"; }
    // The tests look at the results as soon as this returns, so a command has to run to its end
    // inside the click. Answers to its dialogs must therefore be queued beforehand.
    void click(const char* button) { QTest::mouseClick(fm.findChild<QPushButton*>(button), Qt::LeftButton); }
    // A filtered list open, as an editor leaves it.
    void openQuery() {
        // The query is opened so that verifyReopened can tell whether the command closed it again.
        dm->QryIncomeData->setSQL("SELECT * FROM income");
        dm->QryIncomeData->Open();
    }
    // The tables are open and re-read, every query closed, nothing left busy.
    void verifyReopened(int incomes) {
        // The check goes by position: data sets 0 to 7 must be open and those from 8 on closed.
        // Adding a table or changing the order in which data sets join the connection means
        // changing the 8.
        for (int i = 0; i < dm->Connect_Data->DataSetCount(); ++i)
            QCOMPARE(dm->Connect_Data->DataSets(i)->Active(), i < 8);
        // The count comes through the open table, not from SQL, so it shows that the table was
        // read again: after a restore of three incomes a stale table would still say 1.
        QCOMPARE(dm->Tbl_Income->RecordCount(), incomes);
        // Qt keeps override cursors on a stack, so a single one set and not restored leaves a
        // cursor here.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(status.Caption(), QString("就绪"));
        QCOMPARE(progress.Percent(), 0);
        QVERIFY(fm.isVisible());
    }
    // The call number counts from 0 since the last dialogs.clear(). The size check comes first
    // because it leaves this helper before the index is used; a failed check returns from the
    // helper only, and the calling test runs on.
    void verifyNotice(int call, const QString& text) {
        QVERIFY(dialogs.count() > call);
        const Dialogs::Request& r = dialogs.calls[call];
        QCOMPARE(r.text, text);
        QCOMPARE(r.caption, QString("提示"));
        QCOMPARE(r.icon, Icon::Information);
        QCOMPARE(r.buttons, Dialogs::Buttons::Ok);
    }
    // Only the start of the text is compared, which lets a caller leave out the cause that follows
    // it. The count of 1 also rules out a success notice before or after the error.
    void verifyError(const QString& start) {
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().icon, Icon::Error);
        QVERIFY2(dialogs.last().text.startsWith(start), qPrintable(dialogs.last().text));
    }
    void verifyBusyThroughout(const QString& text) {
        // Without this check a command that passed no named step would succeed, because the loop
        // would have nothing to compare.
        QVERIFY(!seen.isEmpty());
        for (const Seen& s : seen) {
            QVERIFY(s.hourglass);
            QCOMPARE(s.status, text);
        }
    }
};

}  // namespace

// Each test builds its own Fixture and so its own database. What could pass from one test to the
// next is static: the automatic backup settings, the held backup and the duringStep hook.
class TestMaintenance : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and data row, also after a failed one. The
    // settings are static, so the path and the runner given by one test would otherwise still be
    // set in the next; stop() also runs after tests that held no backup.
    void cleanup() {
        TSystemSetFm::setAutomaticBackups({}, nullptr);
        HeldBackup::stop();
    }
    void backUp() {
        Fixture f;
        f.openQuery();
        f.click("RzBitBtn3");
        QCOMPARE(f.dialogs.count(), 1);
        f.verifyNotice(0, "数据库备份成功!");
        f.verifyBusyThroughout("正在备份数据库...");
        f.verifyReopened(1);
        // The copy is compared by content. The failure tests use fileDigest instead, where the
        // file itself must be untouched.
        QCOMPARE(contentDigest(f.backup()), contentDigest(f.db.path()));

        // A second backup replaces the first and says so again.
        f.db.addIncome("2020-02-01", "张三", "奖金", 50);
        // Clearing makes the second notice call 0 again.
        f.dialogs.clear();
        f.click("RzBitBtn3");
        f.verifyNotice(0, "数据库备份成功!");
        // The database holds two incomes by now and the first backup held one, so equal digests
        // mean that the file was really replaced.
        QCOMPARE(contentDigest(f.backup()), contentDigest(f.db.path()));
        f.verifyReopened(2);
    }

    void backUpFailureIsReportedAndKeepsThePreviousBackup() {
        Fixture f;
        f.click("RzBitBtn3");
        // The first, successful backup is there to be lost: its digest shows later whether the
        // failed run touched it.
        const QByteArray previous = fileDigest(f.backup());
        f.dialogs.clear();
        // The command fails at its first step, the copy written but not yet checked.
        duringStep = [] { throw EDatabaseError("injected failure"); };
        // A failing QCOMPARE returns from the test at once. The guard clears the hook on that path
        // too; otherwise the steps of later tests would throw as well.
        const auto stop = qScopeGuard([] { duringStep = nullptr; });
        f.click("RzBitBtn3");
        f.verifyError("数据库备份失败，因为复制数据库时出错（injected failure）；数据库和原有的备份均未改变。");
        QVERIFY(!f.dialogs.texts().contains("数据库备份成功!"));
        QCOMPARE(fileDigest(f.backup()), previous);
        f.verifyReopened(1);
    }

    void restore_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("chosen");  // "good", "bad", "missing" or "" (cancelled)
        // The expected dialog texts in order. The file dialog is recorded with an empty text, so
        // the \"\" after the question stands for it.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("incomes");  // after the command
        const QString ask = "确认要恢复数据么? ";
        QTest::newRow("answered No") << Answer::No << "" << QStringList{ask} << 1;
        QTest::newRow("dialog cancelled") << Answer::Yes << "" << QStringList{ask, "", "没有备份数据,不能还原"} << 1;
        QTest::newRow("no such file") << Answer::Yes << "missing" << QStringList{ask, "", "没有备份数据,不能还原"} << 1;
        QTest::newRow("a good backup") << Answer::Yes << "good" << QStringList{ask, "", "数据库恢复成功!"} << 3;
        // The error names the file's path, which is known only at run time, so this list ends at
        // the file dialog and the test checks the third text itself.
        QTest::newRow("a file that is no database") << Answer::Yes << "bad" << QStringList{ask, ""} << 1;
    }
    void restore() {
        QFETCH(Answer, answer);
        QFETCH(QString, chosen);
        QFETCH(QStringList, shown);
        QFETCH(int, incomes);
        Fixture f;
        f.openQuery();
        TestDatabase other;
        // Three incomes against the fixture's one: the record count alone tells which database is
        // open afterwards.
        for (int i = 0; i < 3; ++i) other.addIncome("2021-05-01", "李四", "工资", 10 + i);
        const QString source = f.db.folder() + "/Data/chosen.bak";
        // For \"missing\" neither branch creates the file, yet the dialog still returns its path.
        if (chosen == "good") QFile::copy(other.path(), source);
        if (chosen == "bad") {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a database at all\n");
        }
        // Both digests are taken before the click: the file digest proves an untouched database,
        // the content digest a restored one.
        const QByteArray before = fileDigest(f.db.path());
        const QByteArray restored = contentDigest(other.path());
        f.dialogs.answerNext(answer);
        // An empty path plays the cancelled dialog. When the question is answered No, this answer
        // is not used.
        f.dialogs.openFileAnswer(chosen.isEmpty() ? QString() : source);

        f.click("RzBitBtn1");
        QStringList texts = f.dialogs.texts();
        // The error is taken off the end, so the two texts left, the question and the file dialog,
        // can be compared with the row's list like those of the other rows.
        if (chosen == "bad") {
            QCOMPARE(texts.size(), 3);
            QVERIFY2(texts.takeLast().startsWith(QStringLiteral("不能从 '%1' 恢复，数据库未改变：").arg(source)),
                     qPrintable(f.dialogs.last().text));
            QCOMPARE(f.dialogs.last().icon, Icon::Error);
        }
        QCOMPARE(texts, shown);
        const Dialogs::Request& question = f.dialogs.calls.first();
        QCOMPARE(question.caption, QString("提示"));
        QCOMPARE(question.icon, Icon::Question);
        QCOMPARE(question.defaultAnswer, Answer::Yes);
        // After No there is no second dialog, so the test has to return before calls[1] is read.
        if (answer == Answer::No) {
            // Nothing happened at all: the filtered list is still open.
            QVERIFY(f.dm->QryIncomeData->Active());
            QVERIFY(f.seen.isEmpty());
            QVERIFY(!QApplication::overrideCursor());
            return;
        }
        QCOMPARE(f.dialogs.calls[1].kind, Dialogs::Request::Kind::OpenFile);
        QCOMPARE(f.dialogs.calls[1].filter, QString("bak|*.bak"));
        // Three entries mean that the last one is a notice, at call 2. The \"bad\" row has two,
        // and its error was checked above.
        if (shown.size() == 3) f.verifyNotice(2, shown.last());
        // This holds for a cancelled dialog and a bad file too: once the question is answered Yes,
        // the query ends up closed and the tables open, with the fixture's single income.
        f.verifyReopened(incomes);
        if (chosen == "good") {
            QCOMPARE(contentDigest(f.db.path()), restored);
            // A successful restore leaves a safety copy beside the database; the other branch
            // requires that a restore which changed nothing leaves none.
            QVERIFY(QFile::exists(DatabaseFiles::SafetyCopy(f.db.path())));
            QCOMPARE(f.fm.OpenDialog1.FileName, source);
            f.verifyBusyThroughout("正在恢复数据库...");
        } else {
            QCOMPARE(fileDigest(f.db.path()), before);
            QVERIFY(!QFile::exists(DatabaseFiles::SafetyCopy(f.db.path())));
        }
    }

    // The database page lists every backup, manual and automatic, with what each holds; the
    // selected one shows its home-page figures, read from the file, and restores from there.
    void backupListShowsEachBackupAndRestoresIt() {
        Fixture f;
        const QString folder = AutoBackup::DefaultFolder(f.db.path());
        // A day back makes this backup older than the manual one taken below, which is why the
        // manual one is expected in row 0 and this one in row 1.
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        // Taken before the other records are added, so it holds just the fixture's income of 100
        // and differs from the manual backup in each count.
        QCOMPARE(int(AutoBackup::Take(f.db.path(), folder, yesterday, {}).kind), int(AutoBackup::Outcome::Kind::Made));
        const QString automatic = QDir(folder).filePath(AutoBackup::FileNameFor(f.db.path(), yesterday));
        const QByteArray automaticContent = contentDigest(automatic);
        f.db.addIncome("2020-02-01", "张三", "奖金", 50.25);
        f.db.addPayout("2020-02-02", "张三", "餐饮", 7);
        f.db.addBankAccount("工行", "6222");
        f.db.addBank("2020-02-03", "张三", "工行-6222", "存入", 1000);
        // The window was shown before either backup existed and is not shown again, so the command
        // itself has to refresh the list.
        f.click("RzBitBtn3");
        f.dialogs.clear();

        auto* list = f.fm.findChild<QTreeWidget*>("Lst_Backups");
        QCOMPARE(list->topLevelItemCount(), 2);
        const QStringList columns{"时间", "种类", "大小", "收入记录", "支出记录", "银行记录", "校验"};
        for (int c = 0; c < columns.size(); ++c) QCOMPARE(list->headerItem()->text(c), columns[c]);
        const QTreeWidgetItem* manual = list->topLevelItem(0);
        QCOMPARE(manual->text(1), QString("手动"));
        // Two incomes (the fixture's and the bonus), one payout and one bank record; the bank
        // account added above is not counted among them.
        QCOMPARE((QStringList{manual->text(3), manual->text(4), manual->text(5), manual->text(6)}),
                 (QStringList{"2", "1", "1", "已校验"}));
        const QTreeWidgetItem* older = list->topLevelItem(1);
        QCOMPARE(older->text(0), yesterday.toString("yyyy-MM-dd HH:mm"));
        QCOMPARE(older->text(1), QString("自动"));
        QCOMPARE(f.fm.findChild<QLabel*>("Lbl_LastBackup")->text(),
                 "上次成功的自动备份：" + yesterday.toString("yyyy-MM-dd HH:mm"));

        list->setCurrentItem(list->topLevelItem(0));
        // The figures of the manual backup: 100 + 50.25 = 150.25 income, 7 paid out and 1000 in
        // the bank.
        QCOMPARE(f.fm.findChild<QLabel*>("Lbl_BackupFigures")->text(), QString("所选备份：总收入 150.25　总支出 7　银行合计 1000"));
        list->setCurrentItem(list->topLevelItem(1));
        // The live database still holds 150.25 here, so 100 can only come from the older file.
        QCOMPARE(f.fm.findChild<QLabel*>("Lbl_BackupFigures")->text(), QString("所选备份：总收入 100　总支出 0　银行合计 0"));

        f.dialogs.answerNext(Answer::Yes);
        f.click("Btn_RestoreBackup");
        // No empty text stands between the two, so the selected backup is restored without a file
        // dialog.
        QCOMPARE(f.dialogs.texts(), (QStringList{"确认要恢复数据么? ", "数据库恢复成功!"}));
        QCOMPARE(contentDigest(f.db.path()), automaticContent);
        f.verifyReopened(1);
    }

    // The automatic backups' settings on the database page: shown from the .ini, each change
    // written at once under the keys the program reads, shown again as the .ini holds them at
    // the next showing; the list and the last backup's time follow the folder chosen.
    void backupSettingsRoundTrip() {
        Fixture f;
        const QString ini = f.db.folder() + "/kestrava.ini";
        TSystemSetFm::setAutomaticBackups(ini, nullptr);
        // The fixture showed the window before the settings path was set. The window reads its
        // settings when shown, hence the hide and show.
        f.fm.hide();
        f.fm.show();
        auto* folder = f.fm.findChild<QLineEdit*>("Edt_BackupFolder");
        auto* daily = f.fm.findChild<QSpinBox*>("Spn_KeepDaily");
        auto* weekly = f.fm.findChild<QSpinBox*>("Spn_KeepWeekly");
        auto* monthly = f.fm.findChild<QSpinBox*>("Spn_KeepMonthly");
        auto* keepAll = f.fm.findChild<QCheckBox*>("Chk_KeepAll");
        QCOMPARE(folder->text(), QDir::toNativeSeparators(AutoBackup::DefaultFolder(f.db.path())));
        // With no counts set yet, the page shows the defaults: 7 daily, 4 weekly and 12 monthly.
        QCOMPARE((QList<int>{daily->value(), weekly->value(), monthly->value()}), (QList<int>{7, 4, 12}));
        QVERIFY(!keepAll->isChecked());

        const QString usb = f.db.folder() + "/usb";
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        // Placed in the new folder before it is chosen, so the list and the label have one backup
        // to find there.
        QCOMPARE(int(AutoBackup::Take(f.db.path(), usb, yesterday, {}).kind), int(AutoBackup::Outcome::Kind::Made));
        f.dialogs.folderAnswer(usb);
        f.click("Btn_ChooseBackupFolder");
        QCOMPARE(folder->text(), QDir::toNativeSeparators(usb));
        QCOMPARE(f.fm.findChild<QTreeWidget*>("Lst_Backups")->topLevelItemCount(), 1);
        QCOMPARE(f.fm.findChild<QLabel*>("Lbl_LastBackup")->text(),
                 "上次成功的自动备份：" + yesterday.toString("yyyy-MM-dd HH:mm"));
        daily->setValue(3);
        weekly->setValue(2);
        monthly->setValue(24);
        keepAll->setChecked(true);
        // Keeping everything makes the three counts meaningless, so they are disabled, yet their
        // values stay: the .ini below still holds 3, 2 and 24.
        QVERIFY(!daily->isEnabled() && !weekly->isEnabled() && !monthly->isEnabled());
        {
            QSettings written(ini, QSettings::IniFormat);
            // The .ini keeps the path as the dialog gave it; only the text field shows native
            // separators.
            QCOMPARE(written.value("AutoBackup/Folder").toString(), usb);
            QCOMPARE((QList<int>{written.value("AutoBackup/Daily").toInt(), written.value("AutoBackup/Weekly").toInt(),
                                 written.value("AutoBackup/Monthly").toInt()}),
                     (QList<int>{3, 2, 24}));
            QCOMPARE(written.value("AutoBackup/KeepAll").toBool(), true);
        }

        f.fm.hide();
        {
            // QSettings writes its changes out at the latest when it is destroyed, so this block
            // has to end before the window is shown and reads the file.
            QSettings byHand(ini, QSettings::IniFormat);
            byHand.setValue("AutoBackup/Weekly", 5);
            byHand.setValue("AutoBackup/KeepAll", false);
        }
        f.fm.show();
        // Only the weekly count was changed by hand: 3 and 24 are the values written from the
        // window, 5 is the new one.
        QCOMPARE((QList<int>{daily->value(), weekly->value(), monthly->value()}), (QList<int>{3, 5, 24}));
        QVERIFY(!keepAll->isChecked() && daily->isEnabled());

        f.click("Btn_DefaultBackupFolder");
        // Going back to the default removes the key instead of storing the default path.
        QVERIFY(!QSettings(ini, QSettings::IniFormat).contains("AutoBackup/Folder"));
        QCOMPARE(folder->text(), QDir::toNativeSeparators(AutoBackup::DefaultFolder(f.db.path())));
        QCOMPARE(f.fm.findChild<QTreeWidget*>("Lst_Backups")->topLevelItemCount(), 0);
        // The folder dialog is the only one in the whole test, so changing a setting raises no
        // notice.
        QCOMPARE(f.dialogs.count(), 1);
        QCOMPARE(int(f.dialogs.last().kind), int(Dialogs::Request::Kind::Folder));
    }

    // 恢复 and 压缩 replace the database: a running automatic backup ends first, made and
    // verified, and only then does the command work.
    void restoreAndCompactWaitForARunningBackup_data() {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("done");
        QTest::newRow("压缩") << QByteArray("RzBitBtn5") << "数据库压缩成功!";
        QTest::newRow("恢复") << QByteArray("RzBitBtn1") << "数据库恢复成功!";
    }
    void restoreAndCompactWaitForARunningBackup() {
        QFETCH(QByteArray, button);
        QFETCH(QString, done);
        Fixture f;
        // This gives 恢复 a file to choose. 压缩 does not need it.
        f.click("RzBitBtn3");
        f.dialogs.clear();
        // The hold must be set before the runner starts, or the backup could run past the point
        // where it should stop.
        HeldBackup::start();
        // Declared after the fixture, so the runner is destroyed while the database folder still
        // exists.
        AutoBackup::TBackupRunner runner;
        TSystemSetFm::setAutomaticBackups(f.db.folder() + "/kestrava.ini", &runner);
        const QString folder = AutoBackup::DefaultFolder(f.db.path());
        QVERIFY(runner.start(f.db.path(), folder, {}));
        // Waiting here makes sure that the backup is really under way at the click.
        QTRY_VERIFY(HeldBackup::reached());

        // Only 恢复 asks; for 压缩 the two queued answers stay unused.
        f.dialogs.answerNext(Answer::Yes);
        f.dialogs.openFileAnswer(f.backup());
        f.click(button.constData());
        // Checked directly after the click, so the command itself must have waited for the runner.
        QVERIFY(!runner.running());
        QCOMPARE(f.dialogs.texts().last(), done);
        const QList<AutoBackup::Entry> automatic = AutoBackup::List(folder, QString());
        QCOMPARE(automatic.size(), 1);
        QVERIFY(automatic.first().verified);
        f.verifyReopened(1);
    }

    void compact() {
        Fixture f;
        f.openQuery();
        // SQLite keeps the pages of deleted rows in the file. Filling and emptying a table leaves
        // room that compacting can give back, which the size check at the end needs.
        for (int i = 0; i < 200; ++i) f.db.addPayout("2020-03-01", "张三", "餐饮", i);
        f.db.exec("DELETE FROM payout");
        // Taken after the delete, so compacting must change the file's size but nothing of its
        // content.
        const QByteArray content = contentDigest(f.db.path());
        const qint64 before = QFileInfo(f.db.path()).size();
        f.click("RzBitBtn5");
        QCOMPARE(f.dialogs.count(), 1);
        f.verifyNotice(0, "数据库压缩成功!");
        f.verifyBusyThroughout("正在压缩数据库...");
        f.verifyReopened(1);
        QCOMPARE(contentDigest(f.db.path()), content);
        QVERIFY(QFileInfo(f.db.path()).size() < before);
        QVERIFY(!QFile::exists(f.db.path() + ".tmp"));
    }

    void compactFailureIsReported() {
        Fixture f;
        // A journal beside the database: another copy of the program is in the middle of a write.
        QFile journal(f.db.path() + "-journal");
        QVERIFY(journal.open(QIODevice::WriteOnly));
        // The journal stays empty: that it exists is enough for the command to refuse.
        journal.close();
        const QByteArray before = fileDigest(f.db.path());
        f.click("RzBitBtn5");
        f.verifyError("数据库压缩失败，数据库未改变：");
        QCOMPARE(fileDigest(f.db.path()), before);
        QVERIFY(!QFile::exists(f.db.path() + ".tmp"));
        QFile::remove(f.db.path() + "-journal");
    }

    void clear_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("filled");
        QTest::newRow("No keeps everything") << Answer::No << true;
        QTest::newRow("Yes empties every table") << Answer::Yes << true;
        QTest::newRow("Yes on an empty database") << Answer::Yes << false;
    }
    void clear() {
        QFETCH(Answer, answer);
        QFETCH(bool, filled);
        Fixture f;
        // The fixture brings an income and a family member, and this block adds a row to each of
        // the other ten tables. A new table needs a row here and its name in the loop below, or
        // clearing it goes unchecked.
        if (filled) {
            f.db.addPayout("2020-03-01", "张三", "餐饮", 5);
            f.db.addBank("2020-03-01", "张三", "工行-1", "存入", 5);
            f.db.addIncomeItem("工资");
            f.db.addPayoutItem("餐饮");
            f.db.addBankAccount("工行", "1");
            f.db.exec("INSERT INTO Debt_Option (rq, jh) VALUES ('2020-01-01', '借出')");
            f.db.exec("INSERT INTO schedule (ledger, renyuan, xiangmu, jine, every, day, start) "
                      "VALUES ('payout', '张三', '餐饮', 5, 'month', 1, '2020-01-01')");
            // Refers to the schedule inserted just above, which gets id 1 as the first row of its
            // table.
            f.db.exec("INSERT INTO schedule_mark (schedule_id, due, state) VALUES (1, '2020-01-01', 'skipped')");
            f.db.exec("INSERT INTO trash (deletion, ledger, record_id, riqi, jine, deleted_at) "
                      "VALUES (1, 'payout', 9, '2020-03-02', 7, datetime('now', 'localtime'))");
            f.db.exec("INSERT INTO budget (xiangmu, month, jine) VALUES ('餐饮', '2020-01', 2000)");
        } else {
            f.db.exec("DELETE FROM income");
            f.db.exec("DELETE FROM family_Option");
        }
        // The rows were written directly to the database, so the data module has to read them
        // before the command starts.
        f.dm->RefreshTable();
        f.dialogs.answerNext(answer);
        f.click("RzBitBtn2");
        // The question is the only dialog: a successful clearing reports nothing.
        QCOMPARE(f.dialogs.count(), 1);
        QCOMPARE(f.dialogs.last().text, QString("确认要清空全部数据么?\n\n这将删除全部收入、支出和银行记录，清空回收站（其中的记录"
                                                "不能再还原），并清空选项中的五个列表（收入项目、支出项目、家庭成员、银行账户和"
                                                "借贷记录）以及全部定期收支和预算。操作前请先备份。"));
        QCOMPARE(f.dialogs.last().caption, QString("提示"));
        QCOMPARE(f.dialogs.last().buttons, Dialogs::Buttons::YesNo);
        // The default is No, so pressing Enter at the question keeps the data; restoring has Yes
        // as its default.
        QCOMPARE(f.dialogs.last().defaultAnswer, Answer::No);
        const bool kept = answer == Answer::No;
        // Each table must hold rows exactly when the answer was No and the database was filled.
        // After Yes, or on the empty database, each count must be 0.
        for (const char* table : {"income", "payout", "bank", "Income_Option", "Payout_Option", "family_Option",
                                  "Bank_Option", "Debt_Option", "schedule", "schedule_mark", "trash", "budget"})
            QCOMPARE(f.db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt() > 0, kept && filled);
        QCOMPARE(f.dm->Tbl_Debt_Option->RecordCount(), kept && filled ? 1 : 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    void windowCannotBeClosedWhileACommandWorks() {
        Fixture f;
        QList<bool> closed;
        // close() returns false when the window refuses. The lambda refers to locals of this test,
        // so it is removed right after the click, before a failing check could end the test.
        duringStep = [&] { closed << f.fm.close(); };
        f.click("RzBitBtn5");
        duringStep = nullptr;
        // Without an attempt on record, the next check would pass on an empty list.
        QVERIFY(!closed.isEmpty());
        QVERIFY(!closed.contains(true));
        f.verifyNotice(0, "数据库压缩成功!");
        f.verifyReopened(1);
        QVERIFY(f.fm.close());  // and afterwards it closes as ever
    }

    void unsavedLedgerRecordStopsTheCommand_data() {
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("back up") << QByteArray("RzBitBtn3");
        QTest::newRow("restore") << QByteArray("RzBitBtn1");
        QTest::newRow("compact") << QByteArray("RzBitBtn5");
        QTest::newRow("clear") << QByteArray("RzBitBtn2");
    }
    void unsavedLedgerRecordStopsTheCommand() {
        QFETCH(QByteArray, button);
        Fixture f;
        // An editor in the middle of adding a payout, as when the options open from the menu.
        f.dm->Tbl_Payout->Append();
        f.dm->Tbl_Payout->FieldByName("renyuan")->setAsString("张三");
        const QByteArray before = fileDigest(f.db.path());
        f.dialogs.answerNext(Answer::Yes);  // restore and clear ask first
        f.click(button.constData());
        // The last dialog is looked at, not the only one, because restoring and clearing put their
        // question first.
        QCOMPARE(f.dialogs.last().icon, Icon::Error);
        QCOMPARE(f.dialogs.last().text, QString("支出中有一条记录尚未保存，请先保存或撤销它。"));
        // The half-entered payout must survive: still being added, with its text, so the user can
        // save or undo it.
        QCOMPARE(f.dm->Tbl_Payout->State(), TDataSetState::dsInsert);
        QCOMPARE(f.dm->Tbl_Payout->FieldByName("renyuan")->AsString(), QString("张三"));
        QCOMPARE(fileDigest(f.db.path()), before);
        QVERIFY(!QFile::exists(f.backup()));
        // An empty list shows that the command stopped before its first named step.
        QVERIFY(f.seen.isEmpty());
    }

    // An open edit in an options list is saved by the command itself, unlike the ledger record in
    // the test above, which stops it.
    void listEditTypedHereIsKept() {
        Fixture f;
        f.db.addIncomeItem("工资");
        f.dm->RefreshTable();
        f.dm->Tbl_Income_Option->Edit();
        f.dm->Tbl_Income_Option->FieldByName("xiangmu")->setAsString("奖金");
        f.click("RzBitBtn3");
        f.verifyNotice(0, "数据库备份成功!");
        QCOMPARE(f.db.scalar("SELECT xiangmu FROM Income_Option").toString(), QString("奖金"));
        // The backup holds the new text too, so the edit has to be posted before the database is
        // copied.
        QCOMPARE(TestDatabase::scalarOn(f.backup(), "SELECT xiangmu FROM Income_Option").toString(), QString("奖金"));
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
