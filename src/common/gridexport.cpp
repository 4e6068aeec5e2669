/*
 * Turns a grid's content into rows of text, the rows into CSV, and the CSV into a file the user
 * names. A context menu action on the grid starts the path: the grid's type picks how its rows are
 * read, and a caption found around the grid proposes the file name. Callers with rows of their own
 * join at ExportRowsAsCsv, which asks for the name and writes. The folder of the last export is
 * kept while the process runs and shared by all exports.
 */
#include "common/gridexport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>

#include "common/hostedview.h"
#include "data/engine/dataset.h"
#include "kit/dbgrid.h"
#include "kit/dialogs.h"
#include "kit/gridtexts.h"
#include "kit/guard.h"
#include "kit/savedfile.h"
#include "kit/stringgrid.h"

namespace {

QString exportCaption() { return QCoreApplication::translate("GridExport", "导出为 CSV"); }
QString exportMenuText() { return QCoreApplication::translate("GridExport", "导出为 CSV…"); }

// Amount texts as the grids write them: plain or scientific, '.' as the decimal point, an
// optional leading '-' and never a '+', which a spreadsheet would take as the start of a
// formula.
bool isPlainNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral(R"(^-?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?$)"));
    return number.match(text).hasMatch();
}

bool startsLikeFormula(const QString& text) {
    if (text.isEmpty()) return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
           first == u'\r';
}

QString recordText(const TField* field, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return field->TextOf(value);
}

// The folder the last export went to, offered again by the next one.
QString& lastFolder() {
    static QString folder = QDir::homePath();
    return folder;
}

// The text of the last label laid out before `before` in layout, nested layouts included.
QString labelBefore(const QLayout* layout, const QWidget* before, bool* reached) {
    QString found;
    for (int i = 0; i < layout->count() && !*reached; ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (const QWidget* w = item->widget()) {
            // The widget looked for may sit inside a container of this layout, so meeting its
            // ancestor ends the search too. The shared flag also stops the loops of the enclosing
            // layouts.
            if (w == before || w->isAncestorOf(before)) {
                *reached = true;
                break;
            }
            if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty())
                found = label->text();
        } else if (const QLayout* inner = item->layout()) {
            // An inner layout without a label text must not wipe out a label found earlier.
            const QString text = labelBefore(inner, before, reached);
            if (!text.isEmpty()) found = text;
        }
    }
    return found;
}

QString fileNameCharacters(QString name) {
    // A run of such characters becomes one underscore: "a: 2024/05" gives "a_2024_05".
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|\s]+)"));
    return name.replace(unsafe, QStringLiteral("_"));
}

}  // namespace

TextRows GridRows(const TStringGrid* grid) { return GridTexts(grid); }

TextRows GridRows(const TDBGrid* grid) {
    const TDataSetModel* model = grid->dataModel();
    QList<int> columns;
    QStringList headings;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        columns << c;
        headings << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    // The headings go in before the source is looked at, so a grid without an open source still
    // exports its heading row.
    TextRows rows{headings};
    const TDataSet* dataSet = model->dataSet();
    if (!dataSet || !dataSet->Active()) return rows;
    for (int r = 0; r < dataSet->bufferCount(); ++r) {
        if (dataSet->State() == TDataSetState::dsInsert && r == dataSet->bufferIndex()) continue;
        QStringList row;
        for (int c : columns) {
            const TField* field = model->columnField(c);
            // A column without a field still adds an empty cell, which keeps the later cells under
            // their headings.
            row << (field ? recordText(field, dataSet->bufferValue(r, field->Index())) : QString());
        }
        rows << row;
    }
    return rows;
}

QString CsvField(const QString& text) {
    QString field = text;
    // "-5" starts like a formula but is a plain number and stays as it is; "-a" becomes "'-a".
    if (!isPlainNumber(field) && startsLikeFormula(field)) field.prepend(u'\'');
    static const QRegularExpression needsQuotes(QStringLiteral("[\",\r\n]"));
    if (field.contains(needsQuotes)) {
        // Inner quotes are doubled before the outer ones are added, or the outer ones would be
        // doubled as well: a,"b" becomes "a,""b""".
        field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        field = u'"' + field + u'"';
    }
    return field;
}

QByteArray CsvText(const TextRows& rows) {
    QString text;
    for (const QStringList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& cell : row) fields << CsvField(cell);
        text += fields.join(u',');
        text += QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void WriteCsvFile(const QString& fileName, const TextRows& rows) {
    const QByteArray bytes = CsvText(rows);
    SaveFileSafely(fileName, [&bytes](QIODevice* device) { device->write(bytes); });
}

QString GridCaption(const QWidget* grid) {
    if (const THostedView* view = THostedView::owning(grid)) {
        const QString named = view->exportName(grid);
        if (!named.isEmpty()) return named;
    }
    // child is the branch of parent that holds the grid, so labelBefore finds it even where the
    // grid lies deeper. At each level a label laid out before that branch wins over the parent's
    // own title, and the nearest level with either one ends the search.
    const QWidget* child = grid;
    for (const QWidget* parent = grid->parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        if (const QLayout* layout = parent->layout()) {
            bool reached = false;
            const QString label = labelBefore(layout, child, &reached);
            // If the branch was not reached, the layout does not hold it, and the label found says
            // nothing about the grid.
            if (reached && !label.isEmpty()) return label;
        }
        const QString title = parent->property("title").toString();
        if (!title.isEmpty()) return title;
        // Tested after the label and title, so the view or window itself can still give the
        // caption, but nothing outside it can.
        if (qobject_cast<const THostedView*>(parent) || parent->isWindow()) break;
    }
    return QCoreApplication::translate("GridExport", "表格");
}

void ExportGridAsCsv(QAbstractItemView* grid) {
    if (const auto* cells = qobject_cast<const TStringGrid*>(grid))
        ExportRowsAsCsv(GridCaption(grid), GridRows(cells));
    else if (const auto* records = qobject_cast<const TDBGrid*>(grid))
        ExportRowsAsCsv(GridCaption(grid), GridRows(records));
}

void ExportRowsAsCsv(const QString& caption, const TextRows& rows) {
    const QString proposed = QDir(lastFolder()).filePath(fileNameCharacters(caption) + QStringLiteral(".csv"));
    QString fileName = Dialogs::saveFile(
        exportCaption(), proposed, QCoreApplication::translate("GridExport", "CSV 文件 (*.csv)"));
    if (fileName.isEmpty()) return;
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".csv");
    WriteCsvFile(fileName, rows);
    // Set after the write, which raises on failure, so a failed export leaves the proposed folder
    // as it was.
    lastFolder() = QFileInfo(fileName).absolutePath();
    THostedView::setStatusText(QCoreApplication::translate("GridExport", "已导出到 %1")
                                   .arg(QDir::toNativeSeparators(fileName)));
}

void AttachCsvExport(QWidget* root) {
    // Grids created under root later get no command, and a second call on the same root would add
    // a second action to each grid.
    QList<QAbstractItemView*> grids;
    for (TStringGrid* grid : root->findChildren<TStringGrid*>()) grids << grid;
    for (TDBGrid* grid : root->findChildren<TDBGrid*>()) grids << grid;
    for (QAbstractItemView* grid : grids) {
        auto* action = new QAction(exportMenuText(), grid);
        action->setObjectName(QStringLiteral("Act_ExportCsv"));
        // The grid owns the action and is the connection's context, so the captured pointer is not
        // used after the grid is gone.
        QObject::connect(action, &QAction::triggered, grid, guarded([grid] { ExportGridAsCsv(grid); }));
        grid->addAction(action);
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
}
