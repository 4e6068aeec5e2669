#pragma once

#include <QTimer>

// A timer with an integer tag and an enabled flag. Enabling a running timer does not
// restart it. Created stopped, ticking every 1000 ms once enabled.
class TTimer : public QTimer {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);

    int Tag = 0;

    bool Enabled() const { return isActive(); }
    void setEnabled(bool enabled);
    int Interval() const { return interval(); }
};
