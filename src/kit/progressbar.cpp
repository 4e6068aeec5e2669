/*
 * Fixes the range at 0 to 100 and styles the bar in the constructor, where the palette's Dark
 * colour is read once and written into the style sheet.
 */
#include "kit/progressbar.h"

#include <algorithm>

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    const QColor shadow = palette().color(QPalette::Dark);
    setStyleSheet(QStringLiteral(
                      "QProgressBar { color: rgb(214,16,5); border: 1px solid %1;"
                      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 white); }"
                      "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                      " stop:0 rgb(214,16,5), stop:1 black); }")
                      .arg(shadow.name()));
}

void TProgressBar::setPercent(int percent) {
    // QProgressBar ignores a value outside its range, so without the clamp 120 would leave the bar
    // where it was.
    setValue(std::clamp(percent, 0, 100));
    repaint();
}
