// The program's automatic backups as the user meets them: exit waits for a running backup
// with its progress shown, and a failed backup is told once, in a box that does not stop the
// work, while the next occasion tries again.
#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "app/autobackups.h"
#include "data/files/autobackup.h"
#include "support/heldbackup.h"
#include "support/testdatabase.h"

namespace {

const QString kExitProgressText = QStringLiteral("正在自动备份数据库，请稍候...");

void addRecords(const TestDatabase& db, int n) {
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO payout (riqi, renyuan, xiangmu, jine) SELECT '2026-01-02', '张三', '伙食', i FROM n"),
            {n});
}

QList<QMessageBox*> visibleBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes << box;
    return boxes;
}

}  // namespace

class TestAutoBackups : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        HeldBackup::stop();
        for (QMessageBox* box : visibleBoxes()) box->close();
    }

    // Exit finds the first start's backup running: it waits for its end, a progress window
    // up meanwhile, and the backup is there, whole, afterwards.
    void exitWaitsForTheRunningBackupShowingProgress() {
        TestDatabase db;
        addRecords(db, 2000);
        const QString ini = db.folder() + "/kestrava.ini";
        TAutoBackups backups(db.path(), ini);
        // Held long enough that the backup still runs when exit comes, on a machine busy with
        // the sanitizers' suites too.
        HeldBackup::start(2500);
        backups.atStart();
        QVERIFY(backups.runner().running());
        QTRY_VERIFY(HeldBackup::reached());

        bool progressShown = false;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
                    progressShown = progressShown || dialog->labelText() == kExitProgressText;
        });
        look.start(10);
        backups.atExit();

        QVERIFY(progressShown);
        QVERIFY(!backups.runner().running());
        const QList<AutoBackup::Entry> made = AutoBackup::List(backups.settings().folderFor(db.path()), QString());
        QCOMPARE(made.size(), 1);
        QVERIFY(made.first().verified);
        QCOMPARE(made.first().records.payout, 2000);
    }

    // A folder that fails (a file where the folder should be: a USB disk gone) is told once,
    // in a box that leaves the program working; the same failure at the next occasion is not
    // told again, and once the folder is back the next occasion makes the backup.
    void failureIsToldOnceWithoutWaitingAndTriedAgain() {
        TestDatabase db;
        addRecords(db, 20);
        const QString ini = db.folder() + "/kestrava.ini";
        const QString folder = db.folder() + "/usb/Backups";
        AutoBackup::WriteSettings(ini, {folder, {}});
        QFile blocker(db.folder() + "/usb");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A box that waited for the user would stop here: it is closed and the fault noted.
        bool waitedForUser = false;
        QTimer rescue;
        connect(&rescue, &QTimer::timeout, this, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                waitedForUser = true;
                modal->close();
            }
        });
        rescue.start(2000);

        TAutoBackups backups(db.path(), ini);
        QSignalSpy finished(&backups.runner(), &AutoBackup::TBackupRunner::finished);
        backups.atStart();
        QVERIFY(finished.wait(30000));
        QVERIFY(!waitedForUser);
        QList<QMessageBox*> boxes = visibleBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(!boxes.first()->isModal());
        QVERIFY2(boxes.first()->text().startsWith("自动备份失败"), qPrintable(boxes.first()->text()));

        backups.atStart();
        QVERIFY(finished.wait(30000));
        QCOMPARE(visibleBoxes().size(), 1);

        QVERIFY(QFile::remove(db.folder() + "/usb"));
        backups.atStart();
        QVERIFY(finished.wait(30000));
        QCOMPARE(int(finished.last().first().value<AutoBackup::Outcome>().kind), int(AutoBackup::Outcome::Kind::Made));
        QVERIFY(AutoBackup::LastBackup(folder, db.path()).isValid());
        QCOMPARE(visibleBoxes().size(), 1);
    }
};

QTEST_MAIN(TestAutoBackups)
#include "tst_autobackups.moc"
