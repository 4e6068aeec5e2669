/*
 * Collects tables and drawings as parts and prints them in two passes. print() first sends the
 * parts, in the order added, through layTable() or layDrawing(), which measure against the device
 * and file paint closures, by way of Layout, under the page they belong to. With the number of
 * pages then known, print() goes through the pages and draws header, stored closures and footer on
 * each. Positions are in device units, so the margins must be set before anything is measured.
 */
#include "kit/printreport.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

#include "kit/gridtexts.h"
#include "kit/stringgrid.h"

namespace {

constexpr double kMarginMm = 15;
constexpr double kCellPaddingXMm = 1.5;
constexpr double kCellPaddingYMm = 0.8;
constexpr double kGapMm = 5;

const QColor kFixedCellColour(0xe8, 0xe8, 0xe8);
const QColor kLineColour(0x80, 0x80, 0x80);

QFont pointFont(double points, bool bold = false) {
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// What one page holds besides its header and footer, painted once the page count is known.
using PageOp = std::function<void(QPainter&)>;

// A cursor over a growing list of pages: y_ is where the next item goes on the last page, and
// paint() files closures for that page. Callers reserve room first, then paint at y(), then
// advance(); a closure filed before the page break would land on the page before.
class Layout {
public:
    // The horizontal resolution serves both directions; at 254 dpi one millimetre is 10 units. The
    // first page is opened here, so paint() has a list to append to from the start.
    Layout(QPagedPaintDevice* device, double headerHeight, double footerHeight)
        : device_(device), pxPerMm_(device->logicalDpiX() / 25.4) {
        body_ = QRectF(0, headerHeight, device->width(), device->height() - headerHeight - footerHeight);
        newPage();
    }

    double mm(double millimetres) const { return millimetres * pxPerMm_; }
    const QRectF& body() const { return body_; }
    QPagedPaintDevice* device() const { return device_; }

    void newPage() {
        pages_.append(QList<PageOp>{});
        y_ = body_.top();
    }
    bool atPageTop() const { return y_ == body_.top(); }
    double room() const { return body_.bottom() - y_; }
    // Starts a new page unless height fits below what the page holds already.
    void reserve(double height) {
        // On an untouched page an oversized item stays where it is, since a further page would
        // offer no more room and leave a blank one behind.
        if (height > room() && !atPageTop()) newPage();
    }
    double y() const { return y_; }
    void advance(double height) { y_ += height; }
    void paint(PageOp op) { pages_.last().append(std::move(op)); }

    const QList<QList<PageOp>>& pages() const { return pages_; }

private:
    QPagedPaintDevice* device_;
    double pxPerMm_;
    QRectF body_;
    double y_ = 0;
    QList<QList<PageOp>> pages_;
};

void layHeading(Layout& layout, const QString& text, double height) {
    const QFont font = pointFont(10, true);
    const QRectF rect(layout.body().left(), layout.y(), layout.body().width(), height);
    layout.paint([font, rect, text](QPainter& p) {
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    });
    layout.advance(height);
}

// Column bands: ranges of data columns that fit beside the label columns on one page.
QList<std::pair<int, int>> columnBands(const QList<double>& widths, int labelColumns, double room) {
    // With widths 30, 40, 50, 60, one label column and room 130, the first band takes 40 and 50
    // (30 + 40 + 50 = 120) and the 60 starts a second: {1, 3} and {3, 4}, the end not included.
    double labelWidth = 0;
    for (int c = 0; c < labelColumns && c < widths.size(); ++c) labelWidth += widths.at(c);
    QList<std::pair<int, int>> bands;
    int from = labelColumns;
    while (from < widths.size()) {
        // The first column of a band is taken whatever its width, so from moves on and the loop
        // ends.
        int to = from;
        double width = labelWidth;
        while (to < widths.size() && (to == from || width + widths.at(to) <= room)) width += widths.at(to++);
        bands.append({from, to});
        from = to;
    }
    // A table of label columns alone still needs one pass, so it gets an empty band.
    if (bands.isEmpty()) bands.append({labelColumns, labelColumns});
    return bands;
}

}  // namespace

TPrintReport::TPrintReport(QString title, QString period, QDate printedOn)
    : title_(std::move(title)), period_(std::move(period)), printedOn_(printedOn) {}

void TPrintReport::addTable(const QString& heading, const QList<QStringList>& rows, int headingRows,
                            int labelColumns) {
    // draw stays empty, which is how print() tells a table from a drawing. Counts larger than the
    // table are cut down in layTable().
    Part part;
    part.heading = heading;
    part.rows = rows;
    part.headingRows = std::max(0, headingRows);
    part.labelColumns = std::max(0, labelColumns);
    parts_.append(part);
}

void TPrintReport::addGrid(const QString& heading, const TStringGrid* grid) {
    // The part keeps texts, not the grid, so what happens to the grid afterwards does not reach
    // the report. grid must not be null.
    addTable(heading, GridTexts(grid), grid->FixedRows(), grid->FixedCols());
}

// draw is called during print(), so whatever it refers to must live until then. An empty draw
// makes the part a table without rows, which prints nothing, not even its heading.
void TPrintReport::addDrawing(const QString& heading, const QSizeF& proportions, Draw draw) {
    Part part;
    part.heading = heading;
    part.proportions = proportions;
    part.draw = std::move(draw);
    parts_.append(part);
}

QString TPrintReport::printedLine() const {
    return QCoreApplication::translate("PrintReport", "打印日期：%1")
        .arg(printedOn_.toString(QStringLiteral("yyyy-MM-dd")));
}

namespace {

void layTable(Layout& layout, const QString& heading, const QList<QStringList>& rows, int headingRows,
              int labelColumns, double headingHeight) {
    int columns = 0;
    for (const QStringList& row : rows) columns = std::max(columns, int(row.size()));
    if (columns == 0) return;
    labelColumns = std::min(labelColumns, columns);
    headingRows = std::min(headingRows, int(rows.size()));

    QFont font = pointFont(9);
    const double room = layout.body().width();
    QList<double> widths;
    // Reads font by reference, so a second call after the type has shrunk gives the new widths. No
    // column gets narrower than 8 mm.
    auto measure = [&] {
        const QFontMetricsF metrics(font, layout.device());
        widths = QList<double>(columns, layout.mm(8));
        for (const QStringList& row : rows)
            for (int c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], metrics.horizontalAdvance(row.at(c)) + 2 * layout.mm(kCellPaddingXMm));
    };
    measure();
    // A column that cannot fit beside the labels even on its own page: the whole table gets
    // a smaller type, never a cut number.
    double labelWidth = 0;
    for (int c = 0; c < labelColumns; ++c) labelWidth += widths.at(c);
    double widest = 0;
    for (int c = labelColumns; c < columns; ++c) widest = std::max(widest, widths.at(c));
    if (labelWidth + widest > room) {
        // With room 1800 and a need of 2400, 9 pt becomes 9 × 0.75 × 0.97, about 6.5 pt. The extra
        // 3 percent gives some slack, as the cell padding does not shrink with the type.
        font.setPointSizeF(font.pointSizeF() * room / (labelWidth + widest) * 0.97);
        measure();
    }

    const double rowHeight = QFontMetricsF(font, layout.device()).height() + 2 * layout.mm(kCellPaddingYMm);
    auto rowHeightOf = [&](const QStringList& row) {
        // A row of empty texts, or with no cells at all, acts as a spacer a third as high.
        const bool empty = std::all_of(row.begin(), row.end(), [](const QString& t) { return t.isEmpty(); });
        return empty ? rowHeight / 3 : rowHeight;
    };

    auto layRow = [&](const QStringList& row, int rowIndex, const std::pair<int, int>& band) {
        const double height = rowHeightOf(row);
        double x = layout.body().left();
        QList<int> shown;
        for (int c = 0; c < labelColumns; ++c) shown << c;
        for (int c = band.first; c < band.second; ++c) shown << c;
        for (int c : shown) {
            const QRectF cell(x, layout.y(), widths.at(c), height);
            const QString text = c < row.size() ? row.at(c) : QString();
            const bool fixed = rowIndex < headingRows || c < labelColumns;
            layout.paint([cell, text, fixed, font](QPainter& p) {
                p.fillRect(cell, fixed ? kFixedCellColour : QColor(Qt::white));
                p.setPen(QPen(kLineColour, 0));
                p.drawRect(cell);
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
            });
            x += widths.at(c);
        }
        layout.advance(height);
    };

    double headingRowsHeight = 0;
    for (int r = 0; r < headingRows; ++r) headingRowsHeight += rowHeightOf(rows.at(r));

    const QList<std::pair<int, int>> bands = columnBands(widths, labelColumns, room);
    for (int b = 0; b < bands.size(); ++b) {
        const QString title = bands.size() > 1
                                  ? QCoreApplication::translate("PrintReport", "%1（%2/%3）")
                                        .arg(heading)
                                        .arg(b + 1)
                                        .arg(bands.size())
                                  : heading;
        // A part that fits a page of its own is not split over two.
        double partHeight = headingHeight;
        for (const QStringList& row : rows) partHeight += rowHeightOf(row);
        // On a body of 1000 units a part of 700 moves to a new page if less is left. One of 1500
        // starts here as long as its heading, heading rows and one full row fit.
        layout.reserve(partHeight <= layout.body().height() ? partHeight
                                                             : headingHeight + headingRowsHeight + rowHeight);
        layHeading(layout, title, headingHeight);
        for (int r = 0; r < headingRows; ++r) layRow(rows.at(r), r, bands.at(b));
        for (int r = headingRows; r < rows.size(); ++r) {
            if (rowHeightOf(rows.at(r)) > layout.room()) {
                layout.newPage();
                layHeading(layout, title + QCoreApplication::translate("PrintReport", "（续）"),
                           headingHeight);
                for (int h = 0; h < headingRows; ++h) layRow(rows.at(h), h, bands.at(b));
            }
            layRow(rows.at(r), r, bands.at(b));
        }
        // The gap may carry the cursor past the bottom; room() is then negative and the next
        // reserve() opens a page.
        layout.advance(layout.mm(kGapMm));
    }
}

void layDrawing(Layout& layout, const QString& heading, const QSizeF& proportions,
                const TPrintReport::Draw& draw, double headingHeight) {
    const double width = layout.body().width();
    // Proportions of 400 × 200 on a body 1800 wide give a height of 900; without a positive width
    // the drawing is half as high as wide.
    double height = proportions.width() > 0 ? width * proportions.height() / proportions.width() : width / 2;
    // Capped so that heading and drawing together fit one page. The width stays full, so a capped
    // target is flatter than the proportions asked for.
    height = std::min(height, layout.body().height() - headingHeight);
    layout.reserve(headingHeight + height);
    height = std::min(height, layout.room() - headingHeight);
    layHeading(layout, heading, headingHeight);
    const QRectF target(layout.body().left(), layout.y(), width, height);
    layout.paint([draw, target](QPainter& p) {
        p.save();
        draw(&p, target);
        p.restore();
    });
    layout.advance(height + layout.mm(kGapMm));
}

}  // namespace

int TPrintReport::print(QPagedPaintDevice* device) const {
    // Margins come first, because the device's width() and height(), which the layout reads,
    // depend on them.
    device->setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(device)) return 0;

    const QFont titleFont = pointFont(14, true);
    const QFont smallFont = pointFont(9);
    const QFontMetricsF titleMetrics(titleFont, device);
    const QFontMetricsF smallMetrics(smallFont, device);
    const double pxPerMm = device->logicalDpiX() / 25.4;
    // The 4 mm split into 1 above the date line, 1 between it and the rule, and 2 between the rule
    // and the body.
    const double headerHeight = titleMetrics.height() + smallMetrics.height() + 4 * pxPerMm;
    const double footerHeight = smallMetrics.height() + 2 * pxPerMm;

    Layout layout(device, headerHeight, footerHeight);
    const double headingHeight = QFontMetricsF(pointFont(10, true), device).height() * 1.5;
    for (const Part& part : parts_) {
        if (part.draw)
            layDrawing(layout, part.heading, part.proportions, part.draw, headingHeight);
        else
            layTable(layout, part.heading, part.rows, part.headingRows, part.labelColumns, headingHeight);
    }

    // At least 1, so a report with no parts still prints its header and footer.
    const int pageCount = int(layout.pages().size());
    const double width = device->width();
    for (int i = 0; i < pageCount; ++i) {
        if (i > 0) device->newPage();
        // Pen and font are set afresh for each page, since the previous page leaves its own in the
        // painter.
        painter.setPen(Qt::black);
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, width, titleMetrics.height()), Qt::AlignHCenter | Qt::AlignTop, title_);
        painter.setFont(smallFont);
        const QRectF subLine(0, titleMetrics.height() + pxPerMm, width, smallMetrics.height());
        painter.drawText(subLine, Qt::AlignLeft | Qt::AlignVCenter, period_);
        painter.drawText(subLine, Qt::AlignRight | Qt::AlignVCenter, printedLine());
        const double ruleY = subLine.bottom() + pxPerMm;
        painter.setPen(QPen(kLineColour, 0));
        painter.drawLine(QPointF(0, ruleY), QPointF(width, ruleY));

        for (const PageOp& op : layout.pages().at(i)) op(painter);

        painter.setPen(Qt::black);
        painter.setFont(smallFont);
        painter.drawText(
            QRectF(0, device->height() - smallMetrics.height(), width, smallMetrics.height()),
            Qt::AlignHCenter | Qt::AlignBottom,
            QCoreApplication::translate("PrintReport", "第 %1 页，共 %2 页")
                .arg(i + 1)
                .arg(pageCount));
    }
    painter.end();
    return pageCount;
}
