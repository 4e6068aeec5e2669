#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The mark of a Kestrava database ("KSTV") and the version of its schema. A file of an
// earlier version opens after UpgradeDatabase has brought it up to this one.
inline constexpr qint32 KestravaApplicationId = 0x4B535456;
inline constexpr int KestravaSchemaVersion = 14;
inline constexpr int OldestUpgradableSchemaVersion = 1;

// Writes a new, empty Kestrava database at path from the bundled schema. Used by the
// build (to supply the file beside the executable) and by tests; the program itself never
// creates its database. Raises EDatabaseError when a file is already there or on failure;
// nothing is left behind on failure.
void CreateDatabaseFile(const QString& path);

// The schema's statements, one per entry, the search index's included: the whole schema
// (schema.sql), which a new database is built from.
QStringList SchemaStatements();
// The statements of the schema's parts, which the upgrades add one by one; the whole schema
// is written from them (`cmake --build build --target update_schema`) and holds them all.
QStringList SchemaPartStatements();
// The statements that create the search index and the triggers that keep it current.
QStringList SearchIndexStatements();
// The statements that create the tables of recurring entries.
QStringList ScheduleStatements();
// The statements that create the trash.
QStringList TrashStatements();

// The statements that create the note suggestions' table and the triggers that keep it.
QStringList SuggestionStatements();

// The statement that creates the payout date index holding items and amounts.
QStringList DayIndexStatements();
// The statements that create the find view's totals and the triggers that keep them.
QStringList FindTotalsStatements();
// The statement that creates the budgets' table.
QStringList BudgetStatements();

// The statements that create the triggers refusing a replace of a ledger's record, which would
// leave the kept tables (find totals, search index, note suggestions) counting what it replaced.
QStringList ReplaceGuardStatements();

// The statements that create the paired phones' and their entries' tables.
QStringList PhoneStatements();

// Statements that drop, where they exist, the tables, views and triggers that the given
// statements create (their indexes go with their tables).
QStringList RemovalStatements(const QStringList& creating);

// The statements that take a database back to schema version 2, the search index and its
// triggers dropped: for building files of that version (tests, benchmarks).
QStringList SearchIndexRemovalStatements();

// Fills the search index anew from the ledgers as they are, inside the caller's transaction.
void RebuildSearchIndex(const QSqlDatabase& db);

// Counts the note suggestions anew from the ledgers as they are, inside the caller's transaction.
void RebuildSuggestions(const QSqlDatabase& db);

// Counts the find view's totals anew from the ledgers as they are, inside the caller's transaction.
void RebuildFindTotals(const QSqlDatabase& db);

// Checks an open database before anything reads or writes it: marked as ours, written by
// this schema or an upgradable earlier one, undamaged, and holding every table and column
// of the schema. Raises EDatabaseError with the reason, naming the file as `name`; changes
// nothing. Returns the file's schema version. checkIntegrity false leaves out the pass over
// every page, for a file its caller has just checked in full.
int CheckDatabase(const QSqlDatabase& db, const QString& name, bool checkIntegrity = true);

// The pass over every page alone (PRAGMA quick_check): raises EDatabaseError naming the
// damage it finds.
void CheckIntegrity(const QSqlDatabase& db);

// The same check for a file that no connection holds (a backup, say): opened read-only on
// a connection of its own and closed again.
int CheckDatabaseFile(const QString& path);

// Brings a checked database of an earlier schema version up to this one, in one
// transaction: all or nothing. The version is read again inside the transaction, so two
// copies of the program starting together upgrade the file once. A stored amount that the
// current schema refuses (not finite, or 1E15 or more in magnitude) is emptied, and the
// note of its record starts with "原金额 <amount> 超出范围", so the user can find and mend it.
void UpgradeDatabase(const QSqlDatabase& db);
