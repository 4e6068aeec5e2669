#include "data/ledger/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include "data/engine/errors.h"
#include "data/engine/numbers.h"

namespace {

// The statements of one bundled .sql file, comments left out. A trigger's body holds
// statements of its own, so a trigger ends at its END, not at its first semicolon.
QStringList statementsOf(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) throw EDatabaseError(QStringLiteral("The schema is missing"));
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QRegularExpression(QStringLiteral("--[^\\n]*")));
    static const QRegularExpression triggerEnd(QStringLiteral("\\bEND\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString pending;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        pending += part;
        if (pending.trimmed().isEmpty()) {
            pending.clear();
            continue;
        }
        const bool inTrigger = pending.trimmed().startsWith(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive);
        if (inTrigger && !triggerEnd.match(pending.trimmed()).hasMatch()) {
            pending += QLatin1Char(';');
            continue;
        }
        statements << pending.trimmed();
        pending.clear();
    }
    return statements;
}

}  // namespace

QStringList SearchIndexStatements() {
    Q_INIT_RESOURCE(data);
    return statementsOf(QStringLiteral(":/data/search.sql"));
}

QStringList TrashStatements() {
    Q_INIT_RESOURCE(data);
    return statementsOf(QStringLiteral(":/data/trash.sql"));
}

QStringList SuggestionStatements() {
    Q_INIT_RESOURCE(data);
    return statementsOf(QStringLiteral(":/data/suggestions.sql"));
}

QStringList DayIndexStatements() {
    Q_INIT_RESOURCE(data);
    return statementsOf(QStringLiteral(":/data/dayindex.sql"));
}

QStringList FindTotalsStatements() {
    Q_INIT_RESOURCE(data);
    return statementsOf(QStringLiteral(":/data/findtotals.sql"));
}

QStringList ReplaceGuardStatements() {
    Q_INIT_RESOURCE(data);
    return statementsOf(QStringLiteral(":/data/replaceguard.sql"));
}

QStringList BudgetStatements() {
    Q_INIT_RESOURCE(data);
    return statementsOf(QStringLiteral(":/data/budget.sql"));
}

QStringList PhoneStatements() {
    Q_INIT_RESOURCE(data);
    return statementsOf(QStringLiteral(":/data/phone.sql"));
}

QStringList RemovalStatements(const QStringList& creating) {
    static const QRegularExpression created(QStringLiteral("^CREATE (?:VIRTUAL )?(TABLE|VIEW|TRIGGER) (\\w+)"));
    QStringList statements;
    for (const QString& statement : creating) {
        const auto match = created.match(statement);
        if (match.hasMatch()) statements << QStringLiteral("DROP %1 IF EXISTS %2").arg(match.captured(1), match.captured(2));
    }
    return statements;
}

QStringList SearchIndexRemovalStatements() {
    return RemovalStatements(SearchIndexStatements()) << QStringLiteral("PRAGMA user_version = 2");
}

QStringList ScheduleStatements() {
    Q_INIT_RESOURCE(data);
    return statementsOf(QStringLiteral(":/data/schedules.sql"));
}

QStringList SchemaStatements() {
    Q_INIT_RESOURCE(data);
    return statementsOf(QStringLiteral(":/data/schema.sql"));
}

QStringList SchemaPartStatements() {
    Q_INIT_RESOURCE(data);
    return statementsOf(QStringLiteral(":/data/tables.sql")) + SearchIndexStatements() + ScheduleStatements() +
           TrashStatements() + SuggestionStatements() + DayIndexStatements() + FindTotalsStatements() +
           ReplaceGuardStatements() + PhoneStatements() + BudgetStatements();
}

void CreateDatabaseFile(const QString& path) {
    if (QFileInfo::exists(path))
        throw EDatabaseError(QStringLiteral("'%1' exists already").arg(path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString work = path + QStringLiteral(".new");
    QFile::remove(work);
    const QString name = QStringLiteral("kestrava-create-") + QUuid::createUuid().toString();
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(work);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // One transaction: one wait for the disk, not one per statement.
            for (const QString& statement : QStringList{QStringLiteral("BEGIN")} + SchemaStatements() +
                                                QStringList{QStringLiteral("COMMIT")})
                if (!query.exec(statement)) {
                    error = query.lastError().text();
                    break;
                }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // The file appears under its name only once it is complete.
    if (error.isEmpty() && !QFile::rename(work, path)) error = QStringLiteral("cannot write '%1'").arg(path);
    if (!error.isEmpty()) {
        QFile::remove(work);
        throw EDatabaseError(error);
    }
}

namespace {

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query(db);
    if (!query.prepare(sql)) throw EDatabaseError(query.lastError().text());
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw EDatabaseError(query.lastError().text());
    return query;
}

QVariant pragmaValue(const QSqlDatabase& db, const char* name) {
    QSqlQuery query = run(db, QStringLiteral("PRAGMA ") + QLatin1String(name));
    if (!query.next()) throw EDatabaseError(QStringLiteral("PRAGMA %1 failed").arg(QLatin1String(name)));
    return query.value(0);
}

QString quoted(const QString& identifier) {
    QString text = identifier;
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QStringList columnsOf(const QSqlDatabase& db, const QString& table) {
    QSqlQuery query = run(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    QStringList names;
    while (query.next()) names << query.value(0).toString();
    return names;
}

struct TableShape {
    QString name;
    QStringList columns;
};

// The tables and columns that the bundled schema creates, read from a database built from it
// in memory, so that the check can never disagree with the schema.
const QList<TableShape>& schemaShape() {
    static const QList<TableShape> shape = [] {
        QList<TableShape> tables;
        const QString name = QStringLiteral("kestrava-shape-") + QUuid::createUuid().toString();
        const auto removeConnection = qScopeGuard([&name] { QSqlDatabase::removeDatabase(name); });
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        const auto closeConnection = qScopeGuard([&db] { db.close(); });
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open()) throw EDatabaseError(db.lastError().text());
        for (const QString& statement : SchemaStatements()) run(db, statement);
        {
            QSqlQuery query = run(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY rowid"));
            while (query.next()) tables.append({query.value(0).toString(), {}});
        }
        for (TableShape& table : tables) table.columns = columnsOf(db, table.name);
        return tables;
    }();
    return shape;
}

// The CREATE TABLE statement of the schema for a table, under another name.
QString createStatementAs(const QString& table, const QString& newName) {
    static const QRegularExpression head(QStringLiteral("^CREATE TABLE\\s+(\\w+)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : SchemaStatements()) {
        const auto match = head.match(statement);
        if (match.hasMatch() && match.captured(1).compare(table, Qt::CaseInsensitive) == 0)
            return QStringLiteral("CREATE TABLE %1 (").arg(quoted(newName)) + statement.mid(match.capturedEnd());
    }
    throw EDatabaseError(QStringLiteral("The schema has no table '%1'").arg(table));
}

// Rolls back unless committed. BEGIN IMMEDIATE takes the write lock at once (waiting for
// another copy up to the busy timeout), so what is read inside stays true until COMMIT.
class WriteTransaction {
public:
    explicit WriteTransaction(const QSqlDatabase& db) : db_(db) { run(db_, QStringLiteral("BEGIN IMMEDIATE")); }
    ~WriteTransaction() {
        if (open_) QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    }
    void commit() {
        run(db_, QStringLiteral("COMMIT"));
        open_ = false;
    }

private:
    QSqlDatabase db_;
    bool open_ = true;
};

// Version 2 adds the amount limit to the three ledgers and keeps their Ids from being given
// again. SQLite cannot change either in place, so each ledger is built anew under the
// current schema and its records copied, Ids included; amounts out of range are emptied
// first and named in their note.
void upgradeTo2(const QSqlDatabase& db) {
    for (const QString& table : {QStringLiteral("income"), QStringLiteral("payout"), QStringLiteral("bank")}) {
        QList<QVariantList> outOfRange;
        {
            QSqlQuery query = run(db, QStringLiteral("SELECT rowid, jine, beizhu FROM %1 WHERE jine IS NOT NULL "
                                                     "AND NOT (abs(jine) < 1e15)").arg(quoted(table)));
            while (query.next()) {
                QString note = QStringLiteral("原金额 %1 超出范围").arg(FloatToStr(query.value(1).toDouble()));
                if (!query.value(2).isNull() && !query.value(2).toString().isEmpty())
                    note += QStringLiteral("；") + query.value(2).toString();
                outOfRange.append({note.left(200), query.value(0)});
            }
        }
        for (const QVariantList& values : outOfRange)
            run(db, QStringLiteral("UPDATE %1 SET jine = NULL, beizhu = ? WHERE rowid = ?").arg(quoted(table)), values);

        const QString work = table + QStringLiteral("_upgrade");
        run(db, createStatementAs(table, work));
        QStringList columns;
        for (const QString& column : columnsOf(db, work)) columns << quoted(column);
        const QString list = columns.join(QLatin1String(", "));
        run(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                    .arg(quoted(work), list, quoted(table)));
        run(db, QStringLiteral("DROP TABLE %1").arg(quoted(table)));
        run(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(work), quoted(table)));
    }
}

// Version 3 adds the bill import's tables; the ledgers stay as they are.
const QStringList& importTables() {
    static const QStringList tables = {QStringLiteral("import_log"), QStringLiteral("import_row"),
                                       QStringLiteral("import_rule"), QStringLiteral("import_choice"),
                                       QStringLiteral("import_profile")};
    return tables;
}

void upgradeTo3(const QSqlDatabase& db) {
    static const QRegularExpression head(QStringLiteral("^CREATE TABLE\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : SchemaStatements()) {
        const auto match = head.match(statement);
        if (match.hasMatch() && importTables().contains(match.captured(1))) run(db, statement);
    }
}

// Version 4 adds the search index and fills it from the ledgers as they are.
void upgradeTo4(const QSqlDatabase& db) {
    for (const QString& statement : SearchIndexStatements()) run(db, statement);
    RebuildSearchIndex(db);
}

// Version 5 adds the recurring entries' tables, empty.
void upgradeTo5(const QSqlDatabase& db) {
    for (const QString& statement : ScheduleStatements()) run(db, statement);
}

// Version 6 adds the trash, empty: what was deleted before it is gone. A file that a tool
// took back to an earlier version may hold it already.
void upgradeTo6(const QSqlDatabase& db) {
    static const QRegularExpression create(QStringLiteral("^CREATE (TABLE|INDEX) "));
    for (QString statement : TrashStatements()) run(db, statement.replace(create, QStringLiteral("CREATE \\1 IF NOT EXISTS ")));
}

// Version 7 adds the note suggestions, counted from the records as they are. A file that a
// tool took back to an earlier version may hold them already, counted when it was taken back:
// they are made anew.
void upgradeTo7(const QSqlDatabase& db) {
    for (const QString& statement : RemovalStatements(SuggestionStatements()) + SuggestionStatements()) run(db, statement);
    RebuildSuggestions(db);
}

// Version 8 puts the payout date index that holds items and amounts in the place of the one
// on the date alone.
void addDayIndex(const QSqlDatabase& db) {
    run(db, QStringLiteral("DROP INDEX IF EXISTS payout_riqi"));
    for (QString statement : DayIndexStatements())
        run(db, statement.replace(QLatin1String("CREATE INDEX "), QLatin1String("CREATE INDEX IF NOT EXISTS ")));
}

// Version 8 also adds the find view's totals, counted from the records as they are. A file that
// a tool took back to an earlier version may hold them already: they are made anew.
void addFindTotals(const QSqlDatabase& db) {
    static const QRegularExpression createIndex(QStringLiteral("^CREATE INDEX "));
    for (QString statement : RemovalStatements(FindTotalsStatements()) + FindTotalsStatements())
        run(db, statement.replace(createIndex, QStringLiteral("CREATE INDEX IF NOT EXISTS ")));
    RebuildFindTotals(db);
}

void upgradeTo8(const QSqlDatabase& db) {
    addDayIndex(db);
    addFindTotals(db);
}

// Version 9 guards the kept tables: a replace of a ledger's record is refused (it would skip the
// record's delete triggers), and the find totals' units turn NULL rather than pass the engine's
// integers. The totals are counted anew, since units that passed them may hold a wrong integer.
// A file that a tool took back to an earlier version may hold the guards already.
void guardKeptTables(const QSqlDatabase& db) {
    for (const QString& statement : RemovalStatements(ReplaceGuardStatements()) + ReplaceGuardStatements()) run(db, statement);
    addFindTotals(db);
}

// Version 10 keeps each imported bill row's time, counterpart and kind of order number, so a
// re-saved bill whose order numbers a spreadsheet destroyed is still recognised. Rows imported
// before keep none of them (the import tells their kind by the key's shape).
void addImportRowTimes(const QSqlDatabase& db) {
    const QStringList present = columnsOf(db, QStringLiteral("import_row"));
    for (const char* column : {"shijian TEXT", "counterpart TEXT", "order_known INTEGER NOT NULL DEFAULT 1"}) {
        const QString definition = QString::fromLatin1(column);
        if (!present.contains(definition.section(QLatin1Char(' '), 0, 0), Qt::CaseInsensitive))
            run(db, QStringLiteral("ALTER TABLE import_row ADD COLUMN ") + definition);
    }
}

// The columns a later version added to a table of an earlier one, with that version: a file
// of an earlier version is checked without them, since its upgrade adds them.
int versionThatAddedColumn(const QString& table, const QString& column) {
    static const QStringList importRowTimes = {QStringLiteral("shijian"), QStringLiteral("counterpart"),
                                               QStringLiteral("order_known")};
    if (table == QLatin1String("import_row") && importRowTimes.contains(column, Qt::CaseInsensitive)) return 10;
    return 1;
}

// Version 11 adds the paired phones and their entries, empty. A file that a tool took back to an
// earlier version may hold them already, with what the phones stored: they are kept.
void addPhoneEntries(const QSqlDatabase& db) {
    static const QRegularExpression create(QStringLiteral("^CREATE (TABLE|INDEX) "));
    for (QString statement : PhoneStatements()) run(db, statement.replace(create, QStringLiteral("CREATE \\1 IF NOT EXISTS ")));
}

// Version 12 adds the file's mark, empty until the file next takes the write-ahead log.
void addFileMark(const QSqlDatabase& db) {
    const QString table = QStringLiteral("file_mark");
    run(db, createStatementAs(table, table).replace(QLatin1String("CREATE TABLE "), QLatin1String("CREATE TABLE IF NOT EXISTS ")));
}

// Version 13 adds the budgets' table, empty. A file that a tool took back to an earlier version
// may hold it already, with the budgets set then: they stay.
void addBudgets(const QSqlDatabase& db) {
    for (QString statement : BudgetStatements())
        run(db, statement.replace(QLatin1String("CREATE TABLE "), QLatin1String("CREATE TABLE IF NOT EXISTS ")));
}

// Version 14 adds the items remembered for other programs' categories, empty. A file that a tool
// took back to an earlier version may hold them already, with the choices made then: they stay.
void addCategoryChoices(const QSqlDatabase& db) {
    const QString table = QStringLiteral("import_category_choice");
    run(db, createStatementAs(table, table).replace(QLatin1String("CREATE TABLE "), QLatin1String("CREATE TABLE IF NOT EXISTS ")));
}

// The schema version that brought a table in: a file of an earlier version is checked
// without it, since its upgrade creates it.
int versionThatAdded(const QString& table) {
    if (importTables().contains(table)) return 3;
    if (table.startsWith(QLatin1String("search_"), Qt::CaseInsensitive)) return 4;
    if (table.startsWith(QLatin1String("schedule"), Qt::CaseInsensitive)) return 5;
    if (table.compare(QLatin1String("trash"), Qt::CaseInsensitive) == 0) return 6;
    if (table.compare(QLatin1String("note_use"), Qt::CaseInsensitive) == 0) return 7;
    if (table.compare(QLatin1String("find_totals"), Qt::CaseInsensitive) == 0) return 8;
    if (table.startsWith(QLatin1String("phone_"), Qt::CaseInsensitive)) return 11;
    if (table.compare(QLatin1String("file_mark"), Qt::CaseInsensitive) == 0) return 12;
    if (table.compare(QLatin1String("budget"), Qt::CaseInsensitive) == 0) return 13;
    if (table.compare(QLatin1String("import_category_choice"), Qt::CaseInsensitive) == 0) return 14;
    return 1;
}

}  // namespace

void RebuildSearchIndex(const QSqlDatabase& db) {
    // Names get their codes first: the index's rows are made from them.
    for (const char* statement : {"DELETE FROM search_names", "DELETE FROM search_notes",
                                  "INSERT INTO search_names (word) SELECT word FROM search_source_names",
                                  "INSERT INTO search_notes (word) SELECT word FROM search_source_notes",
                                  "INSERT INTO search_index (search_index) VALUES ('delete-all')",
                                  "INSERT INTO search_index (rowid, note, person, item, card, every) "
                                  "SELECT key, note, person, item, card, every FROM search_source ORDER BY key",
                                  "INSERT INTO search_index (search_index) VALUES ('optimize')"})
        run(db, QString::fromLatin1(statement));
}

void RebuildSuggestions(const QSqlDatabase& db) {
    run(db, QStringLiteral("DELETE FROM note_use"));
    for (const char* ledger : {"income", "payout", "bank"})
        run(db, QStringLiteral("INSERT INTO note_use (ledger, item, note, uses, last_used) "
                               "SELECT '%1', ifnull(xiangmu, ''), beizhu, count(*), max(riqi) FROM %1 "
                               "WHERE beizhu <> '' GROUP BY ifnull(xiangmu, ''), beizhu")
                    .arg(QLatin1String(ledger)));
}

void RebuildFindTotals(const QSqlDatabase& db) {
    // Added as doubles, integers stay exact while every partial sum stays below 2^53, which the
    // sum of their magnitudes bounds; a group past it gets no units and is read record by record.
    run(db, QStringLiteral("DELETE FROM find_totals"));
    run(db, QStringLiteral("INSERT INTO find_totals (ledger, month, person, item, card, records, units, others) "
                           "SELECT ledger, month, person, item, card, count(*), "
                           "CASE WHEN total(abs(units)) < 9007199254740992 THEN CAST(total(units) AS INTEGER) END, "
                           "sum(others) FROM find_totals_source GROUP BY ledger, month, person, item, card"));
}

int CheckDatabase(const QSqlDatabase& db, const QString& name, bool checkIntegrity) {
    const QString shown = QDir::toNativeSeparators(name);
    if (pragmaValue(db, "application_id").toInt() != KestravaApplicationId)
        throw EDatabaseError(QStringLiteral("'%1' is not a Kestrava database").arg(shown));
    const int version = pragmaValue(db, "user_version").toInt();
    if (version > KestravaSchemaVersion)
        throw EDatabaseError(QStringLiteral("'%1' was written by a newer version of Kestrava").arg(shown));
    if (version < OldestUpgradableSchemaVersion)
        throw EDatabaseError(QStringLiteral("'%1' has an unknown schema version %2").arg(shown).arg(version));
    if (checkIntegrity) CheckIntegrity(db);
    for (const TableShape& table : schemaShape()) {
        if (version < versionThatAdded(table.name)) continue;  // the upgrade adds it
        const QStringList present = columnsOf(db, table.name);
        if (present.isEmpty())
            throw EDatabaseError(QCoreApplication::translate(
                                     "Schema", "数据库文件“%1”缺少表 %2，不是完整的 Kestrava 数据库（Table '%2' not found in the database）。")
                                     .arg(shown, table.name));
        for (const QString& column : table.columns)
            if (version >= versionThatAddedColumn(table.name, column) && !present.contains(column, Qt::CaseInsensitive))
                throw EDatabaseError(
                    QStringLiteral("column '%1' not found in table '%2'").arg(column, table.name));
    }
    return version;
}

void CheckIntegrity(const QSqlDatabase& db) {
    const QString integrity = pragmaValue(db, "quick_check").toString();
    if (integrity != QLatin1String("ok"))
        throw EDatabaseError(QStringLiteral("The database file is damaged: %1").arg(integrity));
}

int CheckDatabaseFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) throw EDatabaseError(QStringLiteral("Could not find file '%1'").arg(path));
    const QString name = QStringLiteral("kestrava-check-") + QUuid::createUuid().toString();
    // Declared in this order, the handle is closed and gone before its name is removed.
    const auto removeConnection = qScopeGuard([&name] { QSqlDatabase::removeDatabase(name); });
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    const auto closeConnection = qScopeGuard([&db] { db.close(); });
    db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?mode=ro"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    if (!db.open()) throw EDatabaseError(db.lastError().text());
    return CheckDatabase(db, path);
}

void UpgradeDatabase(const QSqlDatabase& db) {
    WriteTransaction transaction(db);
    const int version = pragmaValue(db, "user_version").toInt();
    if (version >= KestravaSchemaVersion) return;  // another copy was first
    if (version < 2) upgradeTo2(db);
    if (version < 3) upgradeTo3(db);
    if (version < 4) upgradeTo4(db);
    if (version < 5) upgradeTo5(db);
    if (version < 6) upgradeTo6(db);
    if (version < 7) upgradeTo7(db);
    if (version < 8) upgradeTo8(db);
    if (version < 9) guardKeptTables(db);
    if (version < 10) addImportRowTimes(db);
    if (version < 11) addPhoneEntries(db);
    if (version < 12) addFileMark(db);
    if (version < 13) addBudgets(db);
    if (version < 14) addCategoryChoices(db);
    // Indexes only speed reads up: every one the schema names is made where it is missing,
    // also on a table an earlier step has rebuilt.
    for (QString statement : SchemaStatements()) {
        if (!statement.startsWith(QLatin1String("CREATE INDEX"))) continue;
        statement.insert(int(qstrlen("CREATE INDEX")), QLatin1String(" IF NOT EXISTS"));
        run(db, statement);
    }
    run(db, QStringLiteral("PRAGMA user_version = %1").arg(KestravaSchemaVersion));
    transaction.commit();
}
