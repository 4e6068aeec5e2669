/*
 * Connects a dataset to one database table: it derives the fields, opens the list of records the
 * cursor moves over and writes single records back. Pages are read in rowid order through
 * TRowScan, while single rows and writes go through QSqlQuery on Qt's connection. openCursor sets
 * fieldNames_ and types_ together, and each later page read relies on their matching order.
 * Updates and deletes find a record by its rowid and all its field values as read, and return
 * false when no such record is left.
 */
#include "data/engine/table.h"

#include <QHash>
#include <limits>
#include <optional>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/engine/pagedrecords.h"
#include "data/engine/rowscan.h"
#include "data/engine/steppoints.h"
#include "data/trash/trash.h"

namespace {

// Identifiers cannot be bound as parameters, so they are quoted into the statement. An inner quote
// is doubled: a"b becomes "a""b".
QString quoted(const QString& identifier) {
    QString text = identifier;
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The first match wins, so the order of the tests matters: INTEGER is ftAutoInc on a primary key
// and otherwise falls through to ftInteger, and DATETIME is a date. VARCHAR(40) matches no test
// and gives ftString with size 40. The size pattern takes a single number in brackets, so
// DECIMAL(10,2) gives size 0.
TFieldType typeFromDeclaration(const QString& declared, bool primaryKey, int* size) {
    const QString type = declared.toUpper();
    static const QRegularExpression sizePattern(QStringLiteral("\\((\\d+)\\)"));
    const auto match = sizePattern.match(type);
    *size = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (type.startsWith(QLatin1String("INTEGER")) && primaryKey) return TFieldType::ftAutoInc;
    if (type.contains(QLatin1String("BOOL"))) return TFieldType::ftBoolean;
    if (type.contains(QLatin1String("DATE"))) return TFieldType::ftDate;
    if (type.contains(QLatin1String("INT"))) return TFieldType::ftInteger;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return TFieldType::ftFloat;
    return TFieldType::ftString;
}

void execOrThrow(QSqlQuery& query, const TConnection* connection) {
    if (!query.exec()) throw connection->engineError(query.lastError());
}

}  // namespace

TTable::TTable(TConnection* connection, QObject* parent)
    : TDataSet(connection, parent), pageRows_(TPagedRecords::kDefaultPageRows) {}

// Takes effect at the next openCursor. As soon as one field is added this way, the table's other
// columns get no field.
void TTable::addPersistentField(const QString& componentName, const QString& fieldName,
                                TFieldType type, int size) {
    persistent_.append({componentName, fieldName, type, size});
}

QString TTable::quotedName() const { return quoted(tableName_); }

QList<TTable::Column> TTable::tableColumns() const {
    QSqlQuery query(Connection()->database());
    query.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
    query.addBindValue(tableName_);
    execOrThrow(query, Connection());
    // The key mark travels at the end of the declared type: an INTEGER key column is listed as
    // "INTEGER PK", and openCursor looks for that ending.
    QList<Column> columns;
    while (query.next())
        columns.append({query.value(0).toString(),
                        query.value(1).toString() + (query.value(2).toInt() ? QStringLiteral(" PK")
                                                                            : QString())});
    if (columns.isEmpty())
        throw EDatabaseError(QStringLiteral("Table '%1' not found in the database").arg(tableName_));
    return columns;
}

void TTable::CheckSchema() const {
    const QList<Column> columns = tableColumns();
    for (const FieldDef& def : persistent_) {
        // SQLite compares column names without regard to case, so this does too. Columns of the
        // table that have no persistent field are no error.
        const bool found = std::any_of(columns.begin(), columns.end(), [&](const Column& c) {
            return c.name.compare(def.fieldName, Qt::CaseInsensitive) == 0;
        });
        if (!found)
            throw EDatabaseError(QStringLiteral("%1: column '%2' not found in table '%3'")
                                     .arg(objectName(), def.fieldName, tableName_));
    }
}

QString TTable::columnList() const {
    QStringList names;
    for (const QString& name : fieldNames_) names << quoted(name);
    return names.join(QLatin1String(", "));
}

std::unique_ptr<TRecordList> TTable::openCursor(std::vector<std::unique_ptr<TField>>& fields) {
    CheckSchema();
    fieldNames_.clear();
    if (!persistent_.isEmpty()) {
        for (const FieldDef& def : persistent_) {
            TField* field = addField(fields, def.fieldName, def.type, def.size);
            field->setName(def.componentName);
            fieldNames_ << def.fieldName;
        }
    } else {
        for (const Column& column : tableColumns()) {
            int size = 0;
            const bool pk = column.declaredType.endsWith(QLatin1String(" PK"));
            addField(fields, column.name, typeFromDeclaration(column.declaredType, pk, &size), size);
            fieldNames_ << column.name;
        }
    }
    // Kept in the order of fieldNames_, because AppendScannedRecord pairs types_[i] with the
    // select's column i + 1.
    types_.clear();
    for (const auto& field : fields) types_ << field->DataType();

    // The first page and the totals describe one moment of the table: another writer's
    // commit between them would leave positions that no page can fill.
    const TReadSnapshot snapshot(Connection());
    // One page more than a page tells a small table, read whole, from a large one.
    auto first = std::make_unique<TRecordStore>();
    TPageRequest head;
    head.limit = pageRows_ + 1;
    readRecords(head, *first);
    // With pageRows_ at 100, 101 records are asked for. Up to 100 coming back are the whole table,
    // and the plain store serves as the list; 101 mean there is more, so the extra one is dropped
    // and the first page is again exactly 100.
    if (first->count() <= pageRows_) return first;
    first->remove(first->count() - 1);

    const QByteArray extent =
        QStringLiteral("SELECT (SELECT max(rowid) FROM %1), (SELECT count(*) FROM %1)").arg(quotedName()).toUtf8();
    // Declared after the snapshot, so it is destroyed first: the statement is finalised before the
    // snapshot ends its transaction.
    TRowScan scan(Connection(), extent.constData());
    if (!scan.next()) throw EDatabaseError(QStringLiteral("Table '%1' cannot be counted").arg(tableName_));
    const qint64 highest = scan.integer(0);
    const qint64 records = scan.integer(1);
    // Counts the records that come before a rowid, leaving out any above the highest one given.
    // With rowids 2, 5 and 9 and a highest of 9, rowid 9 has 2 before it.
    const QByteArray countBefore =
        QStringLiteral("SELECT count(*) FROM %1 WHERE rowid < ? AND rowid <= ?").arg(quotedName()).toUtf8();
    // The three functions hold this table's pointer and use its current name, fields and types
    // when called, so the list must not outlive the table. Positions are ints, hence the cap on
    // the record count.
    return std::make_unique<TPagedRecords>(
        std::move(first), int(std::min<qint64>(records, std::numeric_limits<int>::max())), highest, pageRows_,
        [this](const TPageRequest& request, TRecordStore& into) { readRecords(request, into); },
        [this](const TPageRequest& request) { return readRowids(request); },
        [this, countBefore](qint64 rowid, qint64 highest) {
            TRowScan counting(Connection(), countBefore.constData(), {rowid, highest});
            return counting.next() ? counting.integer(0) : 0;
        });
}

namespace {

const char* orderOf(const TPageRequest& request) { return request.descending ? "DESC" : "ASC"; }

}  // namespace

// The range leaves out low and includes high: low 10 and high 14 can give rowids 11 to 14.
// Descending order with a limit takes the records nearest to high, and they are returned in that
// descending order.
std::vector<qint64> TTable::readRowids(const TPageRequest& request) const {
    const QByteArray select = QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? AND rowid <= ? ORDER BY rowid %2 LIMIT ?")
                                  .arg(quotedName(), QLatin1String(orderOf(request)))
                                  .toUtf8();
    TRowScan scan(Connection(), select.constData(), {request.low, request.high, request.limit});
    std::vector<qint64> rowids;
    // SQLite takes a negative limit as no limit, so only a positive one can size the vector.
    if (request.limit > 0) rowids.reserve(size_t(request.limit));
    while (scan.next()) rowids.push_back(scan.integer(0));
    return rowids;
}

void TTable::readRecords(const TPageRequest& request, TRecordStore& records) const {
    records.reset(types_);
    // The reservation stops at one page and one record, so a request with a very large limit does
    // not claim memory for rows that may not exist.
    if (request.limit > 0) records.reserve(int(std::min<qint64>(request.limit, pageRows_ + 1)));
    // The rowid comes first because AppendScannedRecord takes column 0 as the record's rowid. Rows
    // are stored in the order the request asks for, descending ones included.
    const QByteArray select = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? AND rowid <= ? "
                                             "ORDER BY rowid %3 LIMIT ?")
                                  .arg(columnList(), quotedName(), QLatin1String(orderOf(request)))
                                  .toUtf8();
    TRowScan scan(Connection(), select.constData(), {request.low, request.high, request.limit});
    while (scan.next()) AppendScannedRecord(scan, records, types_);
}

namespace {

// Gives the form that is bound in statements. Invalid and null values both become a null, and
// booleans become 1 or 0, since SQLite has no boolean type of its own. Writes and the as-read
// condition both use it, so a value is compared in the form in which it is written.
QVariant toStorage(const TField& field, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QVariant(QMetaType(QMetaType::QString));
    if (field.DataType() == TFieldType::ftBoolean) return value.toBool() ? 1 : 0;
    return value;
}

}  // namespace

// Reads through Qt's connection, so it also sees what an open transaction there has written but
// not committed. A rowid that is gone gives a row with its rowid set and no values at all.
TTable::Row TTable::readRow(qint64 rowid) const {
    QSqlQuery query(Connection()->database());
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columnList(), quotedName()));
    query.addBindValue(rowid);
    execOrThrow(query, Connection());
    Row row;
    row.rowid = rowid;
    if (!query.next()) return row;
    row.values.resize(FieldCount());
    for (int i = 0; i < FieldCount(); ++i) row.values[i] = Fields(i)->fromStorage(query.value(i));
    return row;
}

TTable::Row TTable::insertRow(const Row& row) {
    Connection()->requireIntactFile();
    // Only filled fields are named, so the table's defaults apply to the others.
    QStringList columns, marks;
    QVariantList values;
    for (int i = 0; i < FieldCount(); ++i) {
        const QVariant& value = row.values.value(i);
        if (Fields(i)->ReadOnly() || !value.isValid() || value.isNull()) continue;
        columns << quoted(Fields(i)->FieldName());
        marks << QStringLiteral("?");
        values << toStorage(*Fields(i), value);
    }
    QSqlQuery query(Connection()->database());
    // An insert with an empty column list is not valid SQL, so a record with nothing filled in
    // needs its own form.
    if (columns.isEmpty())
        query.prepare(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName()));
    else
        query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quotedName(), columns.join(QLatin1String(", ")),
                               marks.join(QLatin1String(", "))));
    for (const QVariant& value : values) query.addBindValue(value);
    execOrThrow(query, Connection());
    // Read back from the table, so the caller gets the values the database filled in, such as
    // defaults, along with the new rowid.
    return readRow(query.lastInsertId().toLongLong());
}

// IS is used instead of = because a comparison with null by = is never true, and a record with an
// empty field could then not be matched. For fields Day and Sum the text is: rowid = ? AND "Day"
// IS ? AND "Sum" IS ?. Read-only fields are compared as well.
QString TTable::asReadCondition() const {
    QStringList terms{QStringLiteral("rowid = ?")};
    for (int i = 0; i < FieldCount(); ++i) terms << quoted(Fields(i)->FieldName()) + QStringLiteral(" IS ?");
    return terms.join(QLatin1String(" AND "));
}

// The order must follow the marks of asReadCondition(): the rowid first, then one value per field.
// A value absent from the row is bound as null, so the number of values stays right.
QVariantList TTable::valuesAsRead(const Row& original) const {
    QVariantList values{original.rowid};
    for (int i = 0; i < FieldCount(); ++i) values << toStorage(*Fields(i), original.values.value(i));
    return values;
}

void TTable::bindAsRead(QSqlQuery& query, const Row& original) const {
    for (const QVariant& value : valuesAsRead(original)) query.addBindValue(value);
}

bool TTable::updateRow(const Row& original, const Row& changed) {
    Connection()->requireIntactFile();
    QStringList assignments;
    QVariantList values;
    for (int i = 0; i < FieldCount(); ++i) {
        if (Fields(i)->ReadOnly()) continue;
        assignments << quoted(Fields(i)->FieldName()) + QStringLiteral(" = ?");
        values << toStorage(*Fields(i), changed.values.value(i));
    }
    QSqlQuery query(Connection()->database());
    query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(quotedName(), assignments.join(QLatin1String(", ")), asReadCondition()));
    // Binding is by position: the new values come first, as SET precedes WHERE in the statement,
    // and the values as read follow.
    for (const QVariant& value : values) query.addBindValue(value);
    bindAsRead(query, original);
    execOrThrow(query, Connection());
    // SQLite counts the rows matched, even when the new values equal the old, so an unchanged
    // record still returns true. No match means that the record was changed or deleted since it
    // was read.
    return query.numRowsAffected() == 1;
}

bool TTable::deleteRow(const Row& row) {
    Connection()->requireIntactFile();
    if (deletesToTrash_) return moveRowToTrash(row);
    QSqlQuery query(Connection()->database());
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedName(), asReadCondition()));
    bindAsRead(query, row);
    execOrThrow(query, Connection());
    return query.numRowsAffected() == 1;
}

// The record goes only as it was read: one changed by another copy since stays where it is,
// with the change, and nothing is put in the trash.
bool TTable::moveRowToTrash(const Row& row) {
    const std::optional<TLedgerKind> ledger = LedgerFromName(tableName_.toLower());
    if (!ledger) throw EDatabaseError(QStringLiteral("'%1' is no ledger: it has no trash").arg(tableName_));
    std::optional<TTransaction> transaction;
    // Inside a transaction that is already open, the move becomes part of it, and whoever opened
    // it decides on the commit.
    if (!Connection()->InTransaction()) transaction.emplace(Connection());
    if (!Trash::moveRecord(Connection(), *ledger, row.rowid, asReadCondition(), valuesAsRead(row),
                           Trash::beginDeletion(Connection())))
        return false;
    if (transaction) transaction->commit();
    return true;
}

// Fields that values does not name stay invalid, which insertRow treats as not filled, so the
// table's defaults apply to them.
TTable::Row TTable::rowOf(const QVariantHash& values) const {
    Row row;
    row.values.resize(FieldCount());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const TField* field = FieldByName(it.key());
        row.values[field->Index()] = field->fromStorage(it.value());
    }
    return row;
}

void TTable::AppendRecords(const QList<QVariantHash>& records,
                           const std::function<void(const QList<qint64>& ids)>& alsoWrite) {
    checkActive("AppendRecords");
    checkWritable();
    // A pending record is left alone, and so is what its bound controls hold: the new
    // records are shown without reloading the current one.
    std::vector<Row> rows;
    rows.reserve(records.size());
    // All records are converted before the transaction opens, so a failure here comes before
    // anything is written.
    for (const QVariantHash& values : records) rows.push_back(rowOf(values));
    std::vector<Row> written;
    written.reserve(rows.size());
    // Done ahead of the transaction: a failure here still stops the call with nothing written.
    prepareToAddRecords();
    {
        // The inserts and whatever alsoWrite adds on this connection are committed together. An
        // exception from either one skips the commit and the update of the records in memory.
        TTransaction transaction(Connection());
        for (const Row& row : rows) written.push_back(insertRow(row));
        if (alsoWrite) {
            // The ids are in the order of the records passed in, so alsoWrite can pair them by
            // position.
            QList<qint64> ids;
            for (const Row& row : written) ids << row.rowid;
            alsoWrite(ids);
        }
        transaction.commit();
    }
    // Reached when the file has the records and the list in memory does not have them yet.
    StepReached("records committed");
    // Only a committed write reaches the records in memory.
    addWrittenRecords(written);
}

// Deletes directly, without the trash even when deletesToTrash_ is set, and without a check of the
// values as read. The records already held in memory are not changed here.
void TTable::EmptyTable() {
    Connection()->requireIntactFile();
    QSqlQuery query(Connection()->database());
    query.prepare(QStringLiteral("DELETE FROM %1").arg(quotedName()));
    execOrThrow(query, Connection());
}
