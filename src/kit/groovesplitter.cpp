/*
 * Replaces the splitter's handles with ones that paint a two-line groove and a raised grip over
 * it. QSplitter calls createHandle() when it needs a bar, and the handle then draws itself from
 * its palette and orientation.
 */
#include "kit/groovesplitter.h"

#include <QPainter>
#include <QSplitterHandle>

namespace {

class GrooveHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.window());
        const bool across = orientation() == Qt::Vertical;  // panes one above the other
        const QRect r = rect();
        // The groove: a dark line beside a light one, along the bar's middle.
        if (across) {
            // In a bar 6 pixels high center().y() is 2, so the dark line lies at 1 and the light
            // one at 2.
            const int y = r.center().y();
            p.setPen(pal.color(QPalette::Dark));
            p.drawLine(r.left(), y - 1, r.right(), y - 1);
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(r.left(), y, r.right(), y);
        } else {
            const int x = r.center().x();
            p.setPen(pal.color(QPalette::Dark));
            p.drawLine(x - 1, r.top(), x - 1, r.bottom());
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(x, r.top(), x, r.bottom());
        }
        // The hot spot: a short raised grip in the middle of the bar.
        const int length = 40;
        // Across a bar 200 wide the centre is 99 and the grip covers 79 to 118, one pixel short of
        // the bar's long edges.
        const QRect grip = across ? QRect(r.center().x() - length / 2, r.top() + 1, length, r.height() - 2)
                                  : QRect(r.left() + 1, r.center().y() - length / 2, r.width() - 2, length);
        p.fillRect(grip, pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Light));
        // Light on the top and left and dark on the bottom and right make the grip look raised.
        p.drawLine(grip.topLeft(), grip.topRight());
        p.drawLine(grip.topLeft(), grip.bottomLeft());
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(grip.bottomLeft(), grip.bottomRight());
        p.drawLine(grip.topRight(), grip.bottomRight());
    }
};

}  // namespace

TGrooveSplitter::TGrooveSplitter(QWidget* parent) : QSplitter(parent) {}

TGrooveSplitter::TGrooveSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {}

// The splitter is passed as parent and so owns the handle.
QSplitterHandle* TGrooveSplitter::createHandle() { return new GrooveHandle(orientation(), this); }
