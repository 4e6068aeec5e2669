/*
 * Shows a grid of texts in a QTableView. The texts live in cells_, column first, and
 * TStringGridModel reads them from there: body cells as table items, fixed ones as header data,
 * while a fixed cell (0, 0) is painted on the corner button. Changes of the grid's shape run
 * inside the model's reset() and end in applyLayout(). colWidths_ holds the widths that were set
 * or dragged, and shownWidth() widens them to the texts; layingOut_ marks resizes made by the grid
 * itself, so that they are not taken for drags.
 */
#include "kit/stringgrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QtMath>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>

// Presents the body of the grid: the cells right of the fixed column and below the fixed
// row. The fixed cells reach the view as header data.
class TStringGridModel : public QAbstractTableModel {
public:
    explicit TStringGridModel(TStringGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_->RowCount() - grid_->fixedRows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_->ColCount() - grid_->fixedCols_;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        // With one fixed row and one fixed column, item (0, 0) is cell (1, 1).
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return grid_->Cells(index.column() + grid_->fixedCols_, index.row() + grid_->fixedRows_);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        // setCells() sends the change signal itself through cellChanged(), so none is sent here.
        grid_->setCells(index.column() + grid_->fixedCols_, index.row() + grid_->fixedRows_,
                        value.toString());
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        // A shortened row label shows whole as its tooltip.
        if (role == Qt::ToolTipRole && orientation == Qt::Vertical && grid_->fixedColElided_ && grid_->fixedCols_)
            return grid_->Cells(0, section + grid_->fixedRows_);
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return grid_->fixedRows_ ? grid_->Cells(section + grid_->fixedCols_, 0) : QString();
        if (!grid_->fixedCols_) return QString();
        const QString label = grid_->Cells(0, section + grid_->fixedRows_);
        if (!grid_->fixedColElided_) return label;
        // The 10 pixels are the same allowance fixedLabelWidth() adds; a column narrower than that
        // leaves room 0, not a negative width.
        const int room = grid_->shownWidth(0) - 10;
        return grid_->verticalHeader()->fontMetrics().elidedText(label, Qt::ElideRight, std::max(room, 0));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (grid_->editing_)
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Whatever alters the number of rows, columns or fixed cells must run as change, between the
    // begin and end signals, or the view would go on with counts that no longer match.
    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }

    // Takes grid coordinates and signals either an item or a header section. Cell (0, 0) with both
    // row and column fixed gets no signal; setCells() repaints the corner for it.
    void cellChanged(int col, int row) {
        const int c = col - grid_->fixedCols_;
        const int r = row - grid_->fixedRows_;
        if (c >= 0 && r >= 0) {
            const QModelIndex i = index(r, c);
            emit dataChanged(i, i, {Qt::DisplayRole});
        } else if (r < 0 && c >= 0) {
            emit headerDataChanged(Qt::Horizontal, c, c);
        } else if (c < 0 && r >= 0) {
            emit headerDataChanged(Qt::Vertical, r, r);
        }
    }

private:
    TStringGrid* grid_;
};

namespace {

// Every cell on one line, centred both ways and clipped at the cell's edges.
class CentredDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        painter->save();
        painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        painter->setClipRect(option.rect);
        painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        painter->setFont(option.font);
        QString text = index.data(Qt::DisplayRole).toString();
        // A line break has no place on the single line drawn, so the parts are joined by a space.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine,
                          text);
        painter->restore();
    }
};

} // namespace

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), model_(new TStringGridModel(this)) {
    // The cells must exist before setModel(), because the view takes its row and column counts
    // from the model, which reads them from cells_.
    resizeCells(5, 5);
    setModel(model_);
    setItemDelegate(new CentredDelegate(this));
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setEditing(false);
    setSelectionBehavior(SelectItems);
    setSelectionMode(ContiguousSelection);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);

    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setTextElideMode(Qt::ElideNone);
        header->setDefaultAlignment(Qt::AlignCenter);
        header->setMinimumSectionSize(1);
        header->setHighlightSections(false);
        header->setSectionsClickable(false);
    }
    horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    setColSizing(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // Keep our widths in step with sizes the user drags; a drag may widen a column but not
    // cut its texts.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        const int col = section + fixedCols_;
        // Resizes made by the grid are skipped here; storing them would turn a width stretched by
        // a text into the set width.
        if (layingOut_ || col >= colWidths_.size())
            return;
        colWidths_[col] = size;
        // Dragging to 40 a column whose texts need 65 stores 40 but shows 65; the guard keeps the
        // second resize from overwriting the 40.
        if (const int shown = shownWidth(col); shown > size) {
            const QScopedValueRollback guard(layingOut_, true);
            setColumnWidth(section, shown);
        }
    });

    // The corner above the row labels holds cell (0, 0); Qt leaves it blank.
    corner_ = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (corner_)
        corner_->installEventFilter(this);
    applyLayout();
}

TStringGrid::~TStringGrid() = default;

int TStringGrid::ColCount() const { return int(cells_.size()); }
int TStringGrid::RowCount() const { return cells_.isEmpty() ? 0 : int(cells_.first().size()); }

void TStringGrid::setColCount(int count) {
    count = std::max(1, count);
    model_->reset([&] {
        // A lone column cannot be the fixed one, as nothing would be left for the body. Growing
        // the grid again does not bring the fixed column back.
        if (count == 1)
            fixedCols_ = 0;
        resizeCells(count, RowCount());
    });
    applyLayout();
}

void TStringGrid::setRowCount(int count) {
    count = std::max(1, count);
    model_->reset([&] {
        if (count == 1)
            fixedRows_ = 0;
        resizeCells(ColCount(), count);
    });
    applyLayout();
}

void TStringGrid::setFixedCols(int count) {
    count = std::clamp(count, 0, 1);
    // A fixed column is refused when no other column would remain, so the column count has to be
    // set first.
    if (count >= ColCount() || count == fixedCols_)
        return;
    model_->reset([&] { fixedCols_ = count; });
    applyLayout();
}

void TStringGrid::setFixedRows(int count) {
    count = std::clamp(count, 0, 1);
    if (count >= RowCount() || count == fixedRows_)
        return;
    model_->reset([&] { fixedRows_ = count; });
    applyLayout();
}

void TStringGrid::resizeCells(int cols, int rows) {
    // Texts, widths and heights inside the new size are kept; added cells are empty, and added
    // columns and rows take the default sizes.
    cells_.resize(cols);
    for (auto& column : cells_)
        column.resize(rows);
    colWidths_.resize(cols, defaultColWidth_);
    rowHeights_.resize(rows, defaultRowHeight_);
}

QString TStringGrid::Cells(int col, int row) const {
    // Reading outside the grid gives an empty text and setCells() does nothing there, so callers
    // need not check the range.
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return {};
    return cells_[col][row];
}

void TStringGrid::setCells(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return;
    QString& cell = cells_[col][row];
    if (cell == text)
        return;
    cell = text;
    // A column widens to show a longer text whole; its set width stays as it was. A shorter
    // text leaves it as wide as it is until the grid is laid out again.
    if (col < fixedCols_) {
        // The width last set, not width(): the header takes a new width only when laid out.
        if (!fixedColElided_ && fixedLabelWidth(text) > verticalHeader()->minimumWidth())
            verticalHeader()->setFixedWidth(fixedLabelWidth(text));
    } else if (const int needed = textWidth(col, row); needed > columnWidth(col - fixedCols_)) {
        // With the guard the resize is not stored in colWidths_, so a later applyLayout() can
        // narrow the column again.
        const QScopedValueRollback guard(layingOut_, true);
        setColumnWidth(col - fixedCols_, needed);
    }
    // The corner is no part of the model, so it is repainted directly.
    if (col < fixedCols_ && row < fixedRows_) {
        if (corner_)
            corner_->update();
    } else {
        model_->cellChanged(col, row);
    }
}

int TStringGrid::ColWidths(int col) const {
    return col >= 0 && col < colWidths_.size() ? colWidths_[col] : defaultColWidth_;
}

void TStringGrid::setColWidths(int col, int width) {
    if (col < 0 || col >= colWidths_.size())
        return;
    // This is a lower bound, since applyLayout() still widens the column to its longest text.
    colWidths_[col] = std::max(0, width);
    applyLayout();
}

int TStringGrid::RowHeights(int row) const {
    return row >= 0 && row < rowHeights_.size() ? rowHeights_[row] : defaultRowHeight_;
}

void TStringGrid::setRowHeights(int row, int height) {
    if (row < 0 || row >= rowHeights_.size())
        return;
    rowHeights_[row] = std::max(0, height);
    applyLayout();
}

void TStringGrid::setDefaultColWidth(int width) {
    defaultColWidth_ = std::max(0, width);
    // Replaces widths set or dragged before, so individual widths must be set after the default.
    colWidths_.fill(defaultColWidth_);
    horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    applyLayout();
}

void TStringGrid::setDefaultRowHeight(int height) {
    defaultRowHeight_ = std::max(0, height);
    rowHeights_.fill(defaultRowHeight_);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    applyLayout();
}

int TStringGrid::Col() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + fixedCols_ : -1;
}

int TStringGrid::Row() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + fixedRows_ : -1;
}

void TStringGrid::setCurrentCell(int col, int row) {
    // A fixed cell has no item: its offset is negative and index() returns an invalid index.
    setCurrentIndex(model_->index(row - fixedRows_, col - fixedCols_));
}

void TStringGrid::setColSizing(bool on) {
    colSizing_ = on;
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TStringGrid::setEditing(bool on) {
    // Editing takes both this flag, which the model's flags() reads, and the triggers below.
    editing_ = on;
    setEditTriggers(on ? (DoubleClicked | EditKeyPressed | AnyKeyPressed) : NoEditTriggers);
    // Tab moves between the cells of a grid being filled in, and past a read-only one.
    setTabKeyNavigation(on);
}

int TStringGrid::wholeWidth() const {
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (fixedCols_ > 0) width += shownWidth(0);
    // A column may stand wider than its texts need, after a longer text was replaced, so the
    // larger width counts.
    for (int c = fixedCols_; c < ColCount(); ++c) width += std::max(columnWidth(c - fixedCols_), shownWidth(c));
    return width;
}

int TStringGrid::wholeHeight() const {
    int height = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Starts at row 0, so a heading row is counted with the rest; rows do not grow with their
    // texts as columns do.
    for (int r = 0; r < RowCount(); ++r) height += RowHeights(r);
    return height;
}

void TStringGrid::setFixedColElided(bool on) {
    fixedColElided_ = on;
    applyLayout();
}

int TStringGrid::fixedLabelWidth(const QString& text) const {
    return text.isEmpty() ? 0 : verticalHeader()->fontMetrics().horizontalAdvance(text) + 10;
}

int TStringGrid::textWidth(int col, int row) const {
    // Expects coordinates inside the grid, as it reads cells_ without a check. An empty text needs
    // no width, not even the allowance.
    const QString& text = cells_[col][row];
    if (text.isEmpty())
        return 0;
    // Headings are drawn in the header's font, the other cells in the grid's.
    if (row < fixedRows_)
        return horizontalHeader()->fontMetrics().horizontalAdvance(text) + 10;
    return bodyTextAdvance(text) + 10;
}

int TStringGrid::bodyTextAdvance(const QString& text) const {
    // A number text is measured a character at a time, from advances looked up once per
    // font: a grid of amounts is filled many times faster than when every text is laid
    // out. Digits, signs and points are not kerned, so the sum is the text's width.
    static const QString numberChars = QStringLiteral("0123456789.-+E");
    // The cache belongs to one font and is refilled for the first text measured after the font
    // changes. numberAdvances_ needs an entry for each of the 14 characters in numberChars.
    if (!advancesFont_ || *advancesFont_ != font()) {
        advancesFont_ = font();
        const QFontMetricsF metrics(font());
        for (int i = 0; i < numberChars.size(); ++i) numberAdvances_[i] = metrics.horizontalAdvance(numberChars[i]);
    }
    qreal width = 0;
    for (const QChar c : text) {
        const qsizetype i = numberChars.indexOf(c);
        // One other character, such as a letter, sends the whole text to the font metrics, as
        // kerning may then count.
        if (i < 0)
            return fontMetrics().horizontalAdvance(text);
        width += numberAdvances_[i];
    }
    // With digits 7.2 wide and a point 3.6, "12.50" gives 4 × 7.2 + 3.6 = 32.4, rounded up to 33
    // so that no fraction of the text is cut.
    return qCeil(width);
}

int TStringGrid::widestText(int col) const {
    // Goes through all rows, so each applyLayout() measures the texts of the whole grid, apart
    // from an elided label column.
    int widest = 0;
    for (int r = 0; r < RowCount(); ++r)
        widest = std::max(widest, col < fixedCols_ ? fixedLabelWidth(cells_[col][r]) : textWidth(col, r));
    return widest;
}

int TStringGrid::shownWidth(int col) const {
    if (col < fixedCols_ && fixedColElided_) return colWidths_.value(col, defaultColWidth_);
    // A set width of 60 with a longest text of 82 shows 82; with a longest text of 40 it stays 60.
    return std::max(colWidths_.value(col, defaultColWidth_), widestText(col));
}

void TStringGrid::applyLayout() {
    // Held through the section resizes below, which would otherwise reach the sectionResized
    // handler as if dragged.
    layingOut_ = true;
    horizontalHeader()->setVisible(fixedRows_ > 0);
    verticalHeader()->setVisible(fixedCols_ > 0);
    if (fixedCols_ > 0)
        verticalHeader()->setFixedWidth(shownWidth(0));
    if (fixedRows_ > 0)
        horizontalHeader()->setFixedHeight(rowHeights_.value(0, defaultRowHeight_));
    for (int c = fixedCols_; c < colWidths_.size(); ++c)
        setColumnWidth(c - fixedCols_, shownWidth(c));
    for (int r = fixedRows_; r < rowHeights_.size(); ++r)
        setRowHeight(r - fixedRows_, rowHeights_[r]);
    layingOut_ = false;
    if (corner_)
        corner_->update();
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps the button from doing its own painting over the text.
    if (watched == corner_ && event->type() == QEvent::Paint) {
        paintCorner(corner_);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void TStringGrid::paintCorner(QWidget* corner) {
    QPainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.textAlignment = Qt::AlignCenter;
    // setCornerButtonEnabled(false) disables the button, so initFrom() alone would give a greyed
    // header; this state and the Active palette group make the corner look like an enabled
    // heading.
    option.state |= QStyle::State_Enabled;
    corner->style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, corner);
    painter.setClipRect(option.rect);
    painter.setPen(option.palette.color(QPalette::Active, QPalette::ButtonText));
    painter.drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     Cells(0, 0));
}
