#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where the ledger and the settings live. Three kinds of installation are told apart:
// - KESTRAVA_HOME set: that folder holds Data/ and kestrava.ini;
// - a program folder with a Data/ folder of its own ("portable", as the run script installs
//   it): Data/ and the executable's name with ".ini" beside the executable;
// - anything else (installed system-wide): the ledger in $XDG_DATA_HOME/Kestrava (default
//   ~/.local/share/Kestrava) and kestrava.ini in $XDG_CONFIG_HOME (default ~/.config).
struct TDataLocation {
    enum class Kind { Home, Portable, PerUser };
    Kind kind = Kind::Portable;
    QString dataFolder;    // the folder of Kestrava.db, its backups and work files
    QString settingsFile;  // kestrava.ini
    // Per-user only: the folder does not exist yet, so this is the first start.
    bool firstStart = false;
    // Per-user first start only: the Data/ folder of an older ~/Kestrava that holds a
    // ledger, offered to the user; empty when there is none.
    QString olderLedgerFolder;

    QString databasePath() const;
};

// Works out the location from the environment (KESTRAVA_HOME, XDG_DATA_HOME,
// XDG_CONFIG_HOME, HOME) and the executable's path. Reads the file system and the
// per-user settings file (a remembered choice of the older ledger); writes nothing.
TDataLocation ResolveDataLocation(const QProcessEnvironment& environment, const QString& executablePath);

// The per-user choice to keep using the older ledger, remembered in the settings file so
// the question is asked once.
void RememberOlderLedger(const TDataLocation& location);

// Prepares a per-user first start: makes the folder and an empty ledger in it. Does
// nothing for the other kinds, or when the folder exists: a ledger that went missing from
// an existing folder is reported at opening, never replaced by an empty one.
void PrepareDataFolder(const TDataLocation& location);

// The location the running program uses; until a start-up sets one, the portable one
// beside the executable.
const TDataLocation& CurrentDataLocation();
void SetCurrentDataLocation(const TDataLocation& location);
