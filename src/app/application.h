#pragma once

#include <QString>
#include <functional>

class QObject;

#include "common/language.h"

// Works out where the ledger and the settings live (beside the program, in KESTRAVA_HOME,
// or per user in the XDG folders) and makes it the current location. A per-user first
// start that finds an older ~/Kestrava asks whether to go on with that ledger; nothing is
// moved. A per-user first start makes its folder and an empty ledger.
void ChooseDataLocation();

// The same location for a command-line run: nothing is asked and nothing is made, so a
// ledger that is not there yet is reported by the command.
void UseDataLocationQuietly();

// The ledger of the current location: <data folder>/Kestrava.db.
QString DefaultDatabasePath();

// Loads Qt's own Chinese translations (Debian's qt6-translations-l10n) once; false when
// they are not installed, and Qt's texts stay English.
bool InstallQtTranslations();

// Loads the translation of our texts into language (none for Chinese, their own language)
// once; false when it is missing. Start-up calls it before any window exists, and a later
// StartKestrava leaves Qt's own texts in that language too.
bool InstallLanguage(UiLanguage language);

// The language this start speaks: the choice in the settings of the location, else the system's.
UiLanguage StartLanguage();

// What start-up does once this process holds the ledger (TSingleInstance::claim) and
// before it opens it: removes the work files that a crash left, whatever command made them,
// and warns once per ledger when it lives on a network file system.
void PrepareLedgerFolder(const QString& databasePath);
void WarnOnceOfNetworkFileSystem(const QString& databasePath);

// Start-up up to the event loop: title, then while the splash runs its second the windows,
// the data module (which opens databasePath and reports a failure) and the home page with
// its figures, then the main window is shown. withSplash is off in tests, where the
// second-long animation only costs time.
void StartKestrava(const QString& databasePath, bool withSplash = true);

// With KESTRAVA_REPORT_START set in the environment, start-up tells a program that watches it
// from outside (bench/bench_firstscreen) when it has reached each state, one line each on
// standard output: "kestrava-start shown" once the main window has painted its data, and
// "kestrava-start quiet" once, after that, the window has settled (FormShow done) and no
// progress is reported any more.
void ReportStartWhenAsked();
// Calls then once the open ledger's file check has come to its verdict, at once where none is
// pending. Reading the whole file meanwhile (a backup) would hold up the connection's move into
// the write-ahead log, and with it the first screen, while the file is in the rollback journal.
void WhenLedgerChecked(QObject* context, const std::function<void()>& then);

// After the event loop: destroys the windows and the data module, closing the database.
void EndKestrava();

// Destroys the main window, the options window and every view instance, the data module
// excepted.
void DestroyWindows();
