/*
 * Maps an enabled flag onto starting and stopping QTimer, ignoring unchanged values.
 */
#include "kit/tagtimer.h"

TTimer::TTimer(QObject* parent) : QTimer(parent) { QTimer::setInterval(1000); }

void TTimer::setEnabled(bool enabled) {
    if (enabled == isActive())
        return;
    if (enabled)
        start();
    else
        stop();
}
