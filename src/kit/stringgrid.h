#pragma once

#include <QTableView>
#include <QFont>
#include <QVector>
#include <array>
#include <optional>

class TStringGridModel;

// A grid of text cells addressed (col, row) from 0. Row 0 and column 0 are fixed (headings
// and row labels) and stay in view while the body scrolls; they are drawn as the view's
// headers. A count of 1 drops the fixed row or column for good: growing the grid later
// shows those cells as ordinary ones.
// No text is ever shown cut: a column is shown at its set width (ColWidths), or wider while
// one of its texts needs more. ColWidths keeps the set width either way.
// A grid without cell editing is a read-only table: Tab moves on to the next control.
class TStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    int ColCount() const;
    void setColCount(int count);
    int RowCount() const;
    void setRowCount(int count);

    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int count);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int count);

    // Empty outside the grid; writes outside it are dropped.
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);

    int ColWidths(int col) const;
    void setColWidths(int col, int width);
    int RowHeights(int row) const;
    void setRowHeights(int row, int height);

    // The width at which every column shows whole, with room for a vertical scroll bar.
    int wholeWidth() const;
    // The height at which every row shows, with room for a horizontal scroll bar.
    int wholeHeight() const;

    int DefaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int height);

    // The current cell in grid coordinates; -1 when there is none.
    int Col() const;
    int Row() const;
    void setCurrentCell(int col, int row);

    bool colSizing() const { return colSizing_; }
    void setColSizing(bool on);
    bool editing() const { return editing_; }
    void setEditing(bool on);
    // The row labels (fixed column) keep their set width, a longer label shortened with "…"
    // and shown whole as its tooltip, so the columns beside them stay in view.
    bool fixedColElided() const { return fixedColElided_; }
    void setFixedColElided(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TStringGridModel;
    void resizeCells(int cols, int rows);
    int fixedLabelWidth(const QString& text) const;
    int textWidth(int col, int row) const;
    int bodyTextAdvance(const QString& text) const;
    int widestText(int col) const;
    // The width the column is shown at: its set width, or its widest text's (the row
    // labels' set width alone while they are elided).
    int shownWidth(int col) const;
    void applyLayout();
    void paintCorner(QWidget* corner);

    TStringGridModel* model_;
    QVector<QVector<QString>> cells_; // [col][row]
    QVector<int> colWidths_;
    QVector<int> rowHeights_;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 60;
    int defaultRowHeight_ = 18;
    bool colSizing_ = false;
    bool editing_ = false;
    bool fixedColElided_ = false;
    bool layingOut_ = false;
    QWidget* corner_ = nullptr;
    mutable std::optional<QFont> advancesFont_;  // the font numberAdvances_ were measured in
    mutable std::array<qreal, 14> numberAdvances_{};
};
