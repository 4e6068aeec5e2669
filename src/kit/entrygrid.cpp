/*
 * Steers Enter and Tab through one entry column, whether the key arrives at the grid or at an open
 * cell editor. eventFilter() catches it in the editor, commits the text and passes the key to
 * keyPressEvent(), which moves a row or leaves the grid. The commit has to come first, because
 * commitEditor() finds the editor through the current cell.
 */
#include "kit/entrygrid.h"

#include <QKeyEvent>

TEntryGrid::TEntryGrid(QWidget* parent) : TStringGrid(parent) {}

bool TEntryGrid::isNavigationKey(const QKeyEvent* key) const {
    // Ctrl and Alt combinations stay with the base grid. Shift is let through, as it reverses the
    // direction.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return false;
    }
}

void TEntryGrid::commitEditor() {
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// With no current row the count starts just above the first entry row: with one fixed row, +1
// gives row 1, while -1 falls outside and returns false.
bool TEntryGrid::moveEntry(int rows) {
    const int row = (Row() < 0 ? FixedRows() - 1 : Row()) + rows;
    if (row < FixedRows() || row >= RowCount()) return false;
    setCurrentCell(entryColumn_, row);
    return true;
}

void TEntryGrid::leave(bool forward) {
    // The scroll area's own focus chain, not the item view's, which would move between cells.
    QAbstractScrollArea::focusNextPrevChild(forward);
}

void TEntryGrid::keyPressEvent(QKeyEvent* event) {
    if (!isNavigationKey(event)) {
        TStringGrid::keyPressEvent(event);
        return;
    }
    const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    if (!moveEntry(back ? -1 : 1)) leave(!back);
    event->accept();
}

bool TEntryGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool editing = TStringGrid::edit(index, trigger, event);
    // The editor's keys reach this grid first, before the delegate closes it its own way.
    if (editing && trigger != QAbstractItemView::CurrentChanged) {
        if (QWidget* editor = indexWidget(index)) {
            // Qt asks the filter installed last first, so installing again puts the grid ahead of
            // the delegate.
            editor->removeEventFilter(this);
            editor->installEventFilter(this);
        }
    }
    return editing;
}

bool TEntryGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* editor = qobject_cast<QWidget*>(watched);
        if (editor && isNavigationKey(key) && indexWidget(currentIndex()) == editor) {
            commitEditor();
            keyPressEvent(key);
            // Stops the event here; otherwise the delegate would handle the same key again.
            return true;
        }
    }
    return TStringGrid::eventFilter(watched, event);
}
