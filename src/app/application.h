#pragma once

#include <QString>

// The database beside the executable: <folder>/Data/Kestrava.db.
QString DefaultDatabasePath();

// What start-up does once this process holds the ledger (TSingleInstance::claim) and
// before it opens it: removes the work files that a crash left, whatever command made them,
// and warns once per ledger when it lives on a network file system.
void PrepareLedgerFolder(const QString& databasePath);
void WarnOnceOfNetworkFileSystem(const QString& databasePath);

// Start-up up to the event loop: title, splash, the windows and the data module in their
// order (the data module opens databasePath and reports a failure), then the main window
// is shown. withSplash is off in tests, where the second-long animation only costs time.
void StartKestrava(const QString& databasePath, bool withSplash = true);

// After the event loop: destroys the windows and the data module, closing the database.
void EndKestrava();

// Destroys the main window, the options window and every view instance, the data module
// excepted.
void DestroyWindows();
