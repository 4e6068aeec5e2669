/*
 * Runs a select and hands its records to the dataset in one of two ways. Without a table
 * selection, openCursor runs the lines of sql_ and copies the whole result into a TRecordStore.
 * With one, openSelection reads just the rowids and gives TSelectedRecords a callback that fetches
 * values by rowid when a page is needed. The methods that change the SQL close the query and reset
 * selection_, so text and selection cannot disagree. setSQL and setTableSelection also forget the
 * parameters, so setParameter has to come after them.
 */
#include "data/engine/query.h"

#include <QSqlError>
#include <QSqlField>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/engine/rowscan.h"
#include "data/engine/selectedrecords.h"

TQuery::TQuery(TConnection* connection, QObject* parent)
    : TDataSet(connection, parent), pageRows_(TSelectedRecords::kDefaultPageRows) {}

void TQuery::SQL_Clear() {
    Close();
    sql_.clear();
    parameters_.clear();
    selection_.reset();
}

// Keeps the parameters already bound, unlike SQL_Clear.
void TQuery::SQL_Add(const QString& line) {
    Close();
    selection_.reset();
    sql_ << line;
}

void TQuery::setTableSelection(const QString& table, const QString& condition, const QString& order) {
    SQL_Clear();
    // What the list holds, in words of SQL.
    sql_ << QStringLiteral("select * from %1 where %2 order by %3").arg(table, condition, order);
    // Set last, because SQL_Clear resets it. A later SQL_Add resets it too, and the next Open then
    // runs sql_ as an ordinary statement.
    selection_ = TableSelection{table, condition, order};
}

void TQuery::setSQL(const QString& text) {
    SQL_Clear();
    sql_ << text;
}

// Does not close the query: records already listed stay, and the new value counts from the next
// Open.
void TQuery::setParameter(const QString& name, const QVariant& value) { parameters_[name] = value; }

namespace {

// An integer column is taken for the automatic key by its name alone, Id in any case. Types not
// listed here are handled as text.
TFieldType typeOf(const QSqlField& field) {
    switch (field.metaType().id()) {
        case QMetaType::Double:
            return TFieldType::ftFloat;
        case QMetaType::Bool:
            return TFieldType::ftBoolean;
        case QMetaType::Int:
        case QMetaType::LongLong:
            return field.name().compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0
                       ? TFieldType::ftAutoInc
                       : TFieldType::ftInteger;
        default:
            return TFieldType::ftString;
    }
}

// A statement's named parameters (:name) made positional, for a pass on the engine, with their
// values in the order they stand.
QString positional(const QString& sql, const QVariantMap& parameters, QVariantList* values) {
    // A name used twice yields two values: "a = :x and b > :y and c = :x" becomes "a = ? and b > ?
    // and c = ?" with the values of x, y, x. A name without a bound value gives an invalid
    // QVariant.
    static const QRegularExpression named(QStringLiteral(":(\\w+)"));
    QString text;
    qsizetype done = 0;
    for (auto it = named.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        text += QStringView(sql).mid(done, match.capturedStart() - done);
        text += QLatin1Char('?');
        *values << parameters.value(match.captured(1));
        done = match.capturedEnd();
    }
    text += QStringView(sql).mid(done);
    return text;
}

}  // namespace

std::unique_ptr<TRecordList> TQuery::openSelection(std::vector<std::unique_ptr<TField>>& fields) {
    const QString table = selection_->table;
    {
        // The fields as the whole statement gives them.
        QSqlQuery columns(Connection()->database());
        // limit 0 yields the columns without reading a record.
        if (!columns.exec(QStringLiteral("select * from %1 limit 0").arg(table))) throw Connection()->engineError(columns.lastError());
        const QSqlRecord record = columns.record();
        for (int i = 0; i < record.count(); ++i) addField(fields, record.fieldName(i), typeOf(record.field(i)));
    }
    QVector<TFieldType> types;
    for (const auto& field : fields) types << field->DataType();

    // Which records are listed and the first page of them describe one moment of the table.
    const TReadSnapshot snapshot(Connection());
    // positional fills values while it builds the text, so the scan below must come after it.
    // listed is a named variable because the scan is given a pointer into its bytes.
    QVariantList values;
    const QByteArray listed =
        positional(QStringLiteral("select rowid from %1 where %2 order by %3").arg(table, selection_->condition, selection_->order),
                   parameters_, &values)
            .toUtf8();
    std::vector<qint64> rowids;
    for (TRowScan scan(Connection(), listed.constData(), values); scan.next();) rowids.push_back(scan.integer(0));

    // The callback outlives this method, so it captures the connection pointer and copies of
    // select and types rather than this. The connection must therefore live as long as the
    // returned list.
    TConnection* connection = Connection();
    // The records of a page come in its order, read by their rowids; one that is gone is
    // missing from the result.
    const QByteArray select = QStringLiteral("select t.rowid, t.* from json_each(?) j cross join %1 t on t.rowid = j.value "
                                             "order by j.key")
                                  .arg(table)
                                  .toUtf8();
    // In SQLite, cross join keeps json_each as the outer loop, so each wanted rowid is looked up
    // directly in the table instead of the table being scanned.
    auto records = std::make_unique<TSelectedRecords>(
        rowids, pageRows_, [connection, select, types](const std::vector<qint64>& wanted, TRecordStore& into) {
            into.reset(types);
            into.reserve(int(wanted.size()));
            QByteArray ids;
            // Passes the rowids as one JSON array, such as [5,9,2], so a single bound value serves
            // any page size.
            for (const qint64 id : wanted) ids += (ids.isEmpty() ? "[" : ",") + QByteArray::number(id);
            ids += ids.isEmpty() ? "[]" : "]";
            size_t next = 0;
            // next runs along wanted beside the scan, so a record lands at its rowid's index. With
            // 5, 9, 2 wanted and 9 gone, 5 is appended, then 2 does not match 9, a blank takes
            // index 1 and 2 goes to index 2.
            for (TRowScan scan(connection, select.constData(), {QString::fromLatin1(ids)}); scan.next(); ++next) {
                for (; next < wanted.size() && wanted[next] != scan.integer(0); ++next) into.insertBlank(into.count());
                AppendScannedRecord(scan, into, types);
            }
            // Blanks for the records missing at the end, so that into has exactly wanted.size()
            // rows.
            for (; next < wanted.size(); ++next) into.insertBlank(into.count());
        });
    // The first page is read inside the snapshot too.
    if (!rowids.empty()) records->record(0);
    // The snapshot ends here. Later pages are read from the table as it is then, which is why the
    // callback has to allow for missing records.
    return records;
}

std::unique_ptr<TRecordList> TQuery::openCursor(std::vector<std::unique_ptr<TField>>& fields) {
    if (selection_) return openSelection(fields);
    QSqlQuery query(Connection()->database());
    // The rows are read once, front to back, so Qt need not cache them; it has to be set before
    // exec.
    query.setForwardOnly(true);
    if (!query.prepare(sql_.join(QLatin1Char('\n')))) throw Connection()->engineError(query.lastError());
    for (auto it = parameters_.constBegin(); it != parameters_.constEnd(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec()) throw Connection()->engineError(query.lastError());

    const QSqlRecord record = query.record();
    QVector<TFieldType> types;
    for (int i = 0; i < record.count(); ++i) {
        addField(fields, record.fieldName(i), typeOf(record.field(i)));
        types << fields.back()->DataType();
    }
    auto store = std::make_unique<TRecordStore>();
    TRecordStore& records = *store;
    records.reset(types);
    const int count = record.count();
    // A general result has no rowid of its own, so its rows are numbered from 1; 0 would mark a
    // blank record.
    qint64 ordinal = 0;
    while (query.next()) {
        const int row = records.append(++ordinal);
        for (int i = 0; i < count; ++i) records.setValue(row, i, fields[i]->fromStorage(query.value(i)));
    }
    // next() returns false at the end and on failure alike; this check keeps a result cut short
    // from passing as complete.
    if (query.lastError().isValid()) throw Connection()->engineError(query.lastError());
    return store;
}
