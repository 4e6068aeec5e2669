#include "app/application.h"
#include "app/frmmain.h"
#include "data/frmdata.h"
#include "support/scripteddialogs.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An SQLite file that is not ours: application_id 0 and a table of its own.
void writeForeignDatabase(const QString& path) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE notes (text TEXT)")));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO notes VALUES (?)")));
        query.addBindValue(QStringLiteral("not a ledger"));
        QVERIFY(query.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
}

}  // namespace

class TstStartup : public QObject {
    Q_OBJECT

private slots:
    void unusableDatabaseStillOpensMainWindow_data();
    void unusableDatabaseStillOpensMainWindow();
};

void TstStartup::unusableDatabaseStillOpensMainWindow_data() {
    QTest::addColumn<QString>("kind");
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
    QTRY_VERIFY(MainFm->FormShowDone());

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
    QVERIFY(!dataFm->Connect_Data->Connected());
    for (TDataSet* dataSet : dataFm->findChildren<TDataSet*>()) QVERIFY2(!dataSet->Active(), qPrintable(dataSet->objectName()));

    EndKestrava();
    TMainFm::setPlacementFile(QString());
    QVERIFY(!MainFm);
    QVERIFY(!dataFm);
    if (kind == "missing") QVERIFY(!QFile::exists(path));
    else QCOMPARE(fileBytes(path), before);
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
