// The file dialog's filter as the windows write it and as Qt's dialog reads it.
#include <QtTest>

#include "kit/dialogs.h"

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void fileFilters_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("forQt");
        QTest::newRow("one pair") << "bak|*.bak" << "bak (*.bak)";
        QTest::newRow("two pairs, two patterns") << "备份|*.bak;*.db|全部|*" << "备份 (*.bak *.db);;全部 (*)";
        QTest::newRow("already Qt's form") << "Backups (*.bak)" << "Backups (*.bak)";
        QTest::newRow("none") << "" << "";
    }
    void fileFilters() {
        QFETCH(QString, written);
        QFETCH(QString, forQt);
        QCOMPARE(Dialogs::qtFileFilter(written), forQt);
    }
};

QTEST_GUILESS_MAIN(TestDialogs)
#include "tst_dialogs.moc"
