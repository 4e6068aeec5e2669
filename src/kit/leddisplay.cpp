/*
 * Paints a caption as lit characters over a row of unlit eights and moves it one cell per timer
 * tick. All geometry comes from the font: the width of an "8" is one cell, and the widget's width
 * gives the number of cells. offset_ holds the scroll position: step() advances it, a changed
 * caption or scroll switch sets it back to 0, and paintEvent() turns it into the cell where the
 * caption starts.
 */
#include "kit/leddisplay.h"

#include <QFontDatabase>
#include <QPainter>

#include <algorithm>

namespace {
const QColor litColour(0x00, 0xFF, 0x00);
const QColor unlitColour(0x00, 0x33, 0x00);
} // namespace

TLEDDisplay::TLEDDisplay(QWidget* parent) : QWidget(parent) {
    QFont led = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    led.setBold(true);
    led.setPointSize(std::max(led.pointSize(), 12));
    setFont(led);
    // Qt no longer clears the background, so paintEvent() has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setInterval(ScrollInterval);
    connect(&timer_, &QTimer::timeout, this, &TLEDDisplay::step);
}

void TLEDDisplay::setCaption(const QString& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    offset_ = 0;
    update();
}

void TLEDDisplay::setScrolling(bool on) {
    if (on == scrolling_)
        return;
    scrolling_ = on;
    offset_ = 0;
    if (on)
        timer_.start();
    else
        timer_.stop();
    update();
}

QSize TLEDDisplay::sizeHint() const {
    return {cellWidth() * 20 + 8, fontMetrics().height() + 8};
}

int TLEDDisplay::cellWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('8')));
}

int TLEDDisplay::cellCount() const { return std::max(1, (width() - 8) / cellWidth()); }

void TLEDDisplay::step() {
    // One full pass: in from the right edge, out past the left one.
    const int period = cellCount() + captionCells();
    // With 20 cells and a 5-cell caption the period is 25: offset 0 puts the caption just past the
    // right edge, offset 24 leaves its last cell at the left edge.
    offset_ = period > 0 ? (offset_ + 1) % period : 0;
    update();
}

void TLEDDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setFont(font());
    const int cw = cellWidth();
    const int cells = cellCount();
    const QRect area = rect().adjusted(4, 4, -4, -4);

    // Unlit segments behind every cell, so the display reads as a row of digits.
    painter.setPen(unlitColour);
    for (int i = 0; i < cells; ++i)
        painter.drawText(QRect(area.left() + i * cw, area.top(), cw, area.height()),
                         Qt::AlignCenter, QStringLiteral("8"));

    painter.setPen(litColour);
    painter.setClipRect(area);
    int cell = scrolling_ ? cells - offset_ : 0;
    for (const QChar c : caption_) {
        const int width = cellsOf(c);
        // A two-cell character at cell -1 still counts as visible; the clip cuts off its left
        // half.
        if (cell + width > 0 && cell < cells)
            painter.drawText(QRect(area.left() + cell * cw, area.top(), width * cw, area.height()), Qt::AlignCenter,
                             QString(c));
        cell += width;
    }
}

int TLEDDisplay::cellsOf(QChar c) const {
    // A Chinese character is about two digits wide: it takes two cells, as on a real display.
    return fontMetrics().horizontalAdvance(c) > cellWidth() * 3 / 2 ? 2 : 1;
}

int TLEDDisplay::captionCells() const {
    int cells = 0;
    for (const QChar c : caption_) cells += cellsOf(c);
    return cells;
}
