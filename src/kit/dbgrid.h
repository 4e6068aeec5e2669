#pragma once

#include <QColor>
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>

class TDataSet;
#include "data/engine/datasource.h"
class TField;

// One configured grid column, bound by field name so that it shows the field of that name
// in whatever dataset the grid's source holds.
struct TDBGridColumn {
    QString fieldName;
    QString title;                 // empty: the field name
    int width = -1;                // -1: the grid's default
    QStringList pickList;          // non-empty: the cell is edited by picking one of these
    Qt::Alignment alignment = {};  // empty: the field's own alignment
    QColor foreground;             // invalid: the grid's text colour

    bool operator==(const TDBGridColumn&) const = default;
};

// The records of a data source's dataset as table rows: one row per buffered record (a
// pending new record included), one column per configured column or, with none
// configured, per field. Every call reads one cell, so large datasets cost nothing more.
class TDataSetModel : public QAbstractTableModel, public TDataLink {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);
    ~TDataSetModel() override;

    TDataSource* dataSource() const { return source_; }
    void setDataSource(TDataSource* source);
    TDataSet* dataSet() const;

    void setColumns(const QList<TDBGridColumn>& columns);
    const QList<TDBGridColumn>& configuredColumns() const { return configured_; }
    // The columns shown now: the configured ones, or one per field of the open dataset.
    const QList<TDBGridColumn>& columns() const { return shown_; }
    TField* columnField(int column) const;

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Puts the dataset into edit and writes the text into the field. A text the field
    // refuses is reported and kept as the cell's pending text, shown in the cell and
    // written again by the dataset's next UpdateRecord.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    bool hasPendingText() const { return !pending_.isEmpty(); }
    // Between the dataset's announcement of an added or removed row and its completion.
    bool isMovingRows() const { return movingRows_; }
    // Counts the refused writes, so the grid can tell that a commit has just failed.
    int failureCount() const { return failures_; }

    // Runs at the start of UpdateRecord; the grid commits an open cell editor there.
    std::function<void()> beforeUpdateRecord;
    // The dataset's UpdateRecord: writes the cells' pending texts into the record.
    void UpdateData() override { updateRecord(); }

private:
    void resetAll();
    // The records changed: rebuilt, unless the change was one row already moved.
    void recordsChanged();
    void rowsMoved();
    void rebind();
    void currentMoved();
    void fieldChanged(TField* field);
    void stateChanged();
    void updateRecord();
    QString fieldText(int row, int column) const;

    QPointer<TDataSource> source_;
    QList<TDBGridColumn> configured_;
    QList<TDBGridColumn> shown_;
    QVector<int> fieldIndex_;
    QMap<int, QString> pending_;  // column -> text, of the dataset's current row
    int indicatorRow_ = -1;
    int failures_ = 0;
    bool readOnly_ = false;
    bool collecting_ = false;
    bool rowsMoved_ = false;  // a row was inserted or removed; its dataChanged needs no reset
    bool movingRows_ = false;
};

// A grid over a data source. Its current row is the dataset's current record both ways;
// an editable grid edits the records in place, a read-only one only lists them.
// Keys: in a read-only grid Tab and Shift+Tab move on to the next and previous control; in
// an editable one Enter starts and ends a cell's editing, as in a spreadsheet, and goes no
// further (a dialog's default button is not pressed).
// No text in view is shown cut: a column is shown at its configured width, or wider while
// a text in its shown rows needs more; columns() keeps the configured width either way.
// A grid bound to a data source that a hidden grid already lists with the same columns
// takes that grid's rows over instead of listing them again (see takeOverHiddenList).
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSource* dataSource() const { return model_->dataSource(); }
    void setDataSource(TDataSource* source);

    // Returns the column's number.
    int addColumn(const QString& fieldName, const QString& title = {}, int width = -1,
                  const QStringList& pickList = {});
    void clearColumns();
    void setColumnAlignment(int column, Qt::Alignment alignment);
    void setColumnForeground(int column, const QColor& colour);
    const QList<TDBGridColumn>& columns() const { return model_->columns(); }

    bool isReadOnly() const { return model_->isReadOnly(); }
    void setReadOnly(bool readOnly);

    TDataSetModel* dataModel() const { return model_; }
    // The text a cell shows; empty outside the grid.
    QString cellText(int row, int column) const;
    // Hands what a cell editor still holds to the record, as leaving the cell would.
    void commitOpenEditor();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void configureRowHeader(QHeaderView* header);
    void connectModel();
    bool takeOverHiddenList(TDataSource* source);
    bool canHandOverListTo(const TDBGrid* other, TDataSource* source) const;
    // Leaves this grid with an empty list of its own; its model and row header go to another.
    void releaseList();
    void followDataSet();
    void applyLayout();
    // Widens the columns whose texts in the rows in view (the first rows before the grid
    // is laid out) need more than their width.
    void fitColumnsToText();
    // The same for the rows from first to last that are in view: a change to one record
    // measures that record alone.
    void fitRowsToText(int first, int last);
    void widenForRows(int first, int last);
    std::pair<int, int> rowsInView() const;
    int cellTextWidth(int row, int column) const;
    int textWidth(const QString& text) const;
    void closeOpenEditor();
    void stateChanged();

    TDataSetModel* model_;
    QPointer<TDataSource> source_;
    QHash<QString, int> userWidths_;  // field name -> width the user dragged it to
    // Shaping a text is what measuring costs; dates, names and items repeat from row to row.
    mutable QHash<QString, int> textWidths_;
    bool syncing_ = false;
    bool layingOut_ = false;
};
