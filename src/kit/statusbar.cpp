/*
 * Widgets for a status bar: a text pane, a segmented progress bar and lock key displays. The first
 * two repaint inside their setters, so a change shows without the event loop; a lock key display
 * polls instead and needs the loop running. Its timer calls refresh(), which asks reader_, by
 * default lockKeyOn() and behind it the X11 indicator query.
 */
#include "kit/statusbar.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <dlfcn.h>

TStatusPane::TStatusPane(QWidget* parent) : QLabel(parent) {}

void TStatusPane::setCaption(const QString& caption) {
    setText(caption);
    repaint();
}

TProgressStatus::TProgressStatus(QWidget* parent) : QWidget(parent) {}

void TProgressStatus::setPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_)
        return;
    percent_ = percent;
    repaint();
}

// Rounds to the nearest segment: 3 percent lights 0, 4 percent 1, 50 percent 8 and 97 percent all
// 15.
int TProgressStatus::litSegments() const { return (percent_ * Segments + 50) / 100; }

QSize TProgressStatus::sizeHint() const { return {Segments * 7 + 4, 16}; }

void TProgressStatus::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect().adjusted(2, 3, -2, -3);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const double step = double(area.width()) / Segments;
    const QColor lit = palette().color(QPalette::Highlight);
    const int count = litSegments();
    for (int i = 0; i < count; ++i) {
        // Edges come from i * step, so rounding does not add up along the bar. With a step of 7
        // the first segment covers pixels 0 to 5 and leaves one free; max() keeps a very narrow
        // one a pixel wide.
        const int left = area.left() + int(i * step);
        const int right = area.left() + int((i + 1) * step) - 2;
        painter.fillRect(QRect(QPoint(left, area.top()), QPoint(std::max(left, right), area.bottom())),
                         lit);
    }
}

namespace {

// libX11 is looked up at run time so the program needs no X11 development files to build and
// still runs on platforms without it.
struct X11Indicators {
    using OpenDisplay = void* (*)(const char*);
    using GetIndicatorState = int (*)(void*, unsigned int, unsigned int*);

    void* display = nullptr;
    GetIndicatorState getState = nullptr;

    X11Indicators() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!lib)
            return;
        auto open = reinterpret_cast<OpenDisplay>(dlsym(lib, "XOpenDisplay"));
        getState = reinterpret_cast<GetIndicatorState>(dlsym(lib, "XkbGetIndicatorState"));
        // Set last, so display stays null if a step before it fails, and on() then answers false.
        if (open && getState)
            display = open(nullptr);
    }

    bool on(unsigned int mask) const {
        constexpr unsigned int useCoreKeyboard = 0x0100;
        unsigned int state = 0;
        if (!display || !getState || getState(display, useCoreKeyboard, &state) != 0)
            return false;
        return state & mask;
    }
};

} // namespace

bool TKeyStatus::lockKeyOn(Key key) {
    // Built on the first call and kept, so the library and the display connection are opened once.
    // The application object must exist by then, as its platform name is asked.
    static const X11Indicators indicators;
    // The core keyboard's usual indicator order: Caps, Num, Scroll.
    switch (key) {
    case Key::CapsLock: return indicators.on(0x1);
    case Key::NumLock: return indicators.on(0x2);
    case Key::ScrollLock: return indicators.on(0x4);
    }
    return false;
}

QString TKeyStatus::keyName(Key key) {
    switch (key) {
    case Key::NumLock: return QStringLiteral("NUM");
    case Key::ScrollLock: return QStringLiteral("SCR");
    case Key::CapsLock: return QStringLiteral("CAPS");
    }
    return {};
}

TKeyStatus::TKeyStatus(Key key, QWidget* parent) : QLabel(parent), key_(key) {
    setAlignment(Qt::AlignCenter);
    // Reserves the longest name's width, so neighbours need not shift when a key goes on or off.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("CAPS")) + 8);
    reader_ = [key] { return lockKeyOn(key); };
    poll_.setInterval(250);
    connect(&poll_, &QTimer::timeout, this, &TKeyStatus::refresh);
    poll_.start();
    refresh();
}

void TKeyStatus::setStateReader(StateReader reader) {
    reader_ = std::move(reader);
    refresh();
}

void TKeyStatus::refresh() {
    // An empty reader counts as a key that is off.
    const QString shown = reader_ && reader_() ? keyName(key_) : QString();
    if (shown != text())
        setText(shown);
}
