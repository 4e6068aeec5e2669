// Where the ledger and the settings live: beside the program, in KESTRAVA_HOME, or per user
// in the XDG folders, and what a per-user first start makes.
#include <QtTest>

#include "data/files/datalocation.h"
#include "data/ledger/schema.h"

namespace {

using Kind = TDataLocation::Kind;

// A scratch tree: a home folder and a program folder, with or without Data/ beside it.
struct Tree {
    QTemporaryDir dir;
    QString home() const { return dir.filePath("home"); }
    QString program() const { return dir.filePath("opt/kestrava/kestrava"); }
    Tree() {
        QDir().mkpath(home());
        QDir().mkpath(QFileInfo(program()).absolutePath());
    }
    void touch(const QString& path) const {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QProcessEnvironment environment(const QStringList& assignments) const {
        QProcessEnvironment env;
        env.insert("HOME", home());
        for (const QString& assignment : assignments) {
            const qsizetype equals = assignment.indexOf('=');
            QString value = assignment.mid(equals + 1);
            value.replace("<root>", dir.path());
            env.insert(assignment.left(equals), value);
        }
        return env;
    }
};

}  // namespace

class TestDataLocation : public QObject {
    Q_OBJECT

private slots:
    // Which installation the program is, and where each one keeps its files. Paths are
    // relative to the scratch tree; "<root>" in a variable stands for it.
    void resolved_data() {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<bool>("dataBesideProgram");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("dataFolder");
        QTest::addColumn<QString>("settingsFile");

        QTest::newRow("per user, XDG defaults")
            << QStringList{} << false << int(Kind::PerUser) << "home/.local/share/Kestrava" << "home/.config/kestrava.ini";
        QTest::newRow("per user, XDG folders set")
            << QStringList{"XDG_DATA_HOME=<root>/data", "XDG_CONFIG_HOME=<root>/config"} << false << int(Kind::PerUser)
            << "data/Kestrava" << "config/kestrava.ini";
        QTest::newRow("relative XDG folders are ignored")
            << QStringList{"XDG_DATA_HOME=data", "XDG_CONFIG_HOME=config"} << false << int(Kind::PerUser)
            << "home/.local/share/Kestrava" << "home/.config/kestrava.ini";
        QTest::newRow("portable: Data/ beside the program")
            << QStringList{"XDG_DATA_HOME=<root>/data"} << true << int(Kind::Portable) << "opt/kestrava/Data"
            << "opt/kestrava/kestrava.ini";
        QTest::newRow("KESTRAVA_HOME wins over both")
            << QStringList{"KESTRAVA_HOME=<root>/ledger", "XDG_DATA_HOME=<root>/data"} << true << int(Kind::Home)
            << "ledger/Data" << "ledger/kestrava.ini";
    }
    void resolved() {
        QFETCH(QStringList, variables);
        QFETCH(bool, dataBesideProgram);
        QFETCH(int, kind);
        QFETCH(QString, dataFolder);
        QFETCH(QString, settingsFile);
        Tree tree;
        if (dataBesideProgram) QDir().mkpath(QFileInfo(tree.program()).absolutePath() + "/Data");
        const TDataLocation location = ResolveDataLocation(tree.environment(variables), tree.program());
        QCOMPARE(int(location.kind), kind);
        QCOMPARE(location.dataFolder, tree.dir.filePath(dataFolder));
        QCOMPARE(location.settingsFile, tree.dir.filePath(settingsFile));
        QCOMPARE(location.databasePath(), tree.dir.filePath(dataFolder) + "/Kestrava.db");
        QVERIFY(!QFileInfo::exists(location.dataFolder) || dataBesideProgram);  // resolving writes nothing
    }

    // An older ~/Kestrava is offered only at the first per-user start, and a choice to keep
    // it is remembered, so the question comes once.
    void olderLedgerOfferedOnce() {
        Tree tree;
        const QProcessEnvironment env = tree.environment({});
        tree.touch(tree.home() + "/Kestrava/Data/Kestrava.db");

        TDataLocation first = ResolveDataLocation(env, tree.program());
        QVERIFY(first.firstStart);
        QCOMPARE(first.olderLedgerFolder, tree.home() + "/Kestrava/Data");

        first.dataFolder = first.olderLedgerFolder;
        RememberOlderLedger(first);
        const TDataLocation next = ResolveDataLocation(env, tree.program());
        QCOMPARE(next.dataFolder, tree.home() + "/Kestrava/Data");
        QVERIFY(!next.firstStart);
        QVERIFY(next.olderLedgerFolder.isEmpty());
        QVERIFY(!QFileInfo::exists(tree.home() + "/.local/share/Kestrava"));  // nothing made, nothing moved
    }

    void olderLedgerNotOfferedOnceTheDataFolderExists() {
        Tree tree;
        tree.touch(tree.home() + "/Kestrava/Data/Kestrava.db");
        QDir().mkpath(tree.home() + "/.local/share/Kestrava");
        const TDataLocation location = ResolveDataLocation(tree.environment({}), tree.program());
        QVERIFY(!location.firstStart);
        QVERIFY(location.olderLedgerFolder.isEmpty());
    }

    // The first per-user start makes the folder and an empty ledger; a ledger missing from
    // an existing folder is never replaced by an empty one (opening reports it instead).
    void firstStartMakesAnEmptyLedger() {
        Tree tree;
        const TDataLocation location = ResolveDataLocation(tree.environment({}), tree.program());
        PrepareDataFolder(location);
        QCOMPARE(CheckDatabaseFile(location.databasePath()), KestravaSchemaVersion);
        QVERIFY(QFileInfo(QFileInfo(location.settingsFile).absolutePath()).isDir());

        QVERIFY(QFile::remove(location.databasePath()));
        const TDataLocation later = ResolveDataLocation(tree.environment({}), tree.program());
        PrepareDataFolder(later);
        QVERIFY(!QFileInfo::exists(later.databasePath()));
    }

    void otherKindsMakeNothing() {
        Tree tree;
        const TDataLocation location =
            ResolveDataLocation(tree.environment({"KESTRAVA_HOME=<root>/ledger"}), tree.program());
        PrepareDataFolder(location);
        QVERIFY(!QFileInfo::exists(tree.dir.filePath("ledger")));
    }
};

QTEST_GUILESS_MAIN(TestDataLocation)
#include "tst_datalocation.moc"
