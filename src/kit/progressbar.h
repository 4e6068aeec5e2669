#pragma once

#include <QProgressBar>

// The splash window's bar: a red-to-black gradient over a shadow-to-white ground, with the
// percentage in the same red.
class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    int Percent() const { return value(); }
    // Paints at once: the splash runs without returning to the event loop.
    void setPercent(int percent);
};
