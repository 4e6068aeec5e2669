/*
 * Settles which folder holds the database and which ini file holds the settings, and keeps one
 * answer for the whole process. ResolveDataLocation returns the first match: the KESTRAVA_HOME
 * folder, a Data folder beside the executable, then the per-user folders. RememberOlderLedger and
 * PrepareDataFolder act on the location passed to them, while SetCurrentDataLocation overwrites
 * the one shared copy that CurrentDataLocation returns by reference.
 */
#include "data/files/datalocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "data/ledger/schema.h"

namespace {

const QString kDatabaseName = QStringLiteral("Kestrava.db");
const QString kChoiceKey = QStringLiteral("Data/Folder");

// An XDG base folder: the variable when it holds an absolute path (the XDG rule for
// relative ones is to ignore them), else the default below HOME.
QString xdgFolder(const QProcessEnvironment& environment, const QString& variable, const QString& fallback) {
    // With HOME=/home/u and XDG_DATA_HOME=data, the relative value is skipped and the fallback
    // .local/share gives /home/u/.local/share.
    const QString value = environment.value(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    const QString home = environment.value(QStringLiteral("HOME"), QDir::homePath());
    return QDir::cleanPath(home + QLatin1Char('/') + fallback);
}

TDataLocation perUserLocation(const QProcessEnvironment& environment) {
    TDataLocation location;
    location.kind = TDataLocation::Kind::PerUser;
    location.settingsFile = xdgFolder(environment, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral(".config")) +
                            QStringLiteral("/kestrava.ini");
    const QString remembered = QSettings(location.settingsFile, QSettings::IniFormat).value(kChoiceKey).toString();
    // A remembered folder returns with firstStart still false, so PrepareDataFolder creates
    // nothing there, even if that folder has since gone.
    if (!remembered.isEmpty()) {
        location.dataFolder = remembered;
        return location;
    }
    location.dataFolder =
        xdgFolder(environment, QStringLiteral("XDG_DATA_HOME"), QStringLiteral(".local/share")) + QStringLiteral("/Kestrava");
    location.firstStart = !QFileInfo(location.dataFolder).isDir();
    if (location.firstStart) {
        const QString home = environment.value(QStringLiteral("HOME"), QDir::homePath());
        const QString older = QDir::cleanPath(home + QStringLiteral("/Kestrava/Data"));
        // The older folder counts only when the database file is in it; an empty Data folder is
        // not offered.
        if (QFileInfo::exists(older + QLatin1Char('/') + kDatabaseName)) location.olderLedgerFolder = older;
    }
    return location;
}

// The portable default is built once, on the first call, even when that call is about to overwrite
// it. Qt needs the QCoreApplication to exist by then to know the executable's path.
TDataLocation& current() {
    static TDataLocation location = [] {
        const QString folder = QCoreApplication::applicationDirPath();
        TDataLocation portable;
        portable.dataFolder = QDir(folder).filePath(QStringLiteral("Data"));
        portable.settingsFile = QCoreApplication::applicationFilePath() + QStringLiteral(".ini");
        return portable;
    }();
    return location;
}

}  // namespace

QString TDataLocation::databasePath() const { return QDir(dataFolder).filePath(kDatabaseName); }

TDataLocation ResolveDataLocation(const QProcessEnvironment& environment, const QString& executablePath) {
    const QString home = environment.value(QStringLiteral("KESTRAVA_HOME"));
    if (!home.isEmpty()) {
        TDataLocation location;
        location.kind = TDataLocation::Kind::Home;
        // A relative KESTRAVA_HOME is made absolute here, so a later change of working directory
        // does not move the ledger.
        location.dataFolder = QDir(home).absoluteFilePath(QStringLiteral("Data"));
        location.settingsFile = QDir(home).absoluteFilePath(QStringLiteral("kestrava.ini"));
        return location;
    }
    const QFileInfo executable(executablePath);
    const QString portableData = executable.absoluteDir().filePath(QStringLiteral("Data"));
    // For /opt/k/kestrava, an existing /opt/k/Data selects this branch and the settings file
    // /opt/k/kestrava.ini.
    if (QFileInfo(portableData).isDir()) {
        TDataLocation location;
        location.kind = TDataLocation::Kind::Portable;
        location.dataFolder = portableData;
        location.settingsFile = executable.absoluteFilePath() + QStringLiteral(".ini");
        return location;
    }
    return perUserLocation(environment);
}

void RememberOlderLedger(const TDataLocation& location) {
    QSettings settings(location.settingsFile, QSettings::IniFormat);
    // perUserLocation reads this same key, so the choice takes effect at the next resolve; the
    // location passed in stays as it was.
    settings.setValue(kChoiceKey, location.olderLedgerFolder);
    settings.sync();
}

void PrepareDataFolder(const TDataLocation& location) {
    if (location.kind != TDataLocation::Kind::PerUser || !location.firstStart) return;
    QDir().mkpath(location.dataFolder);
    QDir().mkpath(QFileInfo(location.settingsFile).absolutePath());
    // firstStart was worked out earlier, so a database that has appeared since is kept.
    if (!QFileInfo::exists(location.databasePath())) CreateDatabaseFile(location.databasePath());
}

const TDataLocation& CurrentDataLocation() { return current(); }

void SetCurrentDataLocation(const TDataLocation& location) { current() = location; }
