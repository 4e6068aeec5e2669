#pragma once

#include "kit/stringgrid.h"

// A cell grid for entering one value per row, as in a spreadsheet column: typing in a cell
// starts editing it; Enter and Tab write what was typed and go on to the entry column of
// the next row, Shift+Tab to that of the previous row; past the last (or before the first)
// row they leave the grid for the next (or previous) control. The arrow keys still reach
// every editable cell.
class TEntryGrid : public TStringGrid {
    Q_OBJECT
public:
    explicit TEntryGrid(QWidget* parent = nullptr);

    // Writes what an open cell editor holds into its cell and closes the editor.
    void commitEditor();

    int entryColumn() const { return entryColumn_; }
    void setEntryColumn(int col) { entryColumn_ = col; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves to the entry cell 'rows' rows away; false when that lies outside the grid.
    bool moveEntry(int rows);
    void leave(bool forward);
    bool isNavigationKey(const QKeyEvent* key) const;

    int entryColumn_ = 1;
};
