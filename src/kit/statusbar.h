#pragma once

#include <QLabel>
#include <QTimer>
#include <functional>

// Status texts and percentages paint at once, because start-up and view preparation do not
// return to the event loop until they are done.

class TStatusPane : public QLabel {
    Q_OBJECT
public:
    explicit TStatusPane(QWidget* parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
};

// A row of segments in the highlight colour; no percentage text.
class TProgressStatus : public QWidget {
    Q_OBJECT
public:
    static constexpr int Segments = 15;

    explicit TProgressStatus(QWidget* parent = nullptr);
    int Percent() const { return percent_; }
    void setPercent(int percent);
    int litSegments() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int percent_ = 0;
};

// Shows the name of a lock key while that key is on and nothing while it is off.
class TKeyStatus : public QLabel {
    Q_OBJECT
public:
    enum class Key { NumLock, ScrollLock, CapsLock };
    using StateReader = std::function<bool()>;

    explicit TKeyStatus(Key key, QWidget* parent = nullptr);

    Key key() const { return key_; }
    static QString keyName(Key key);
    // Replaces the keyboard query, for tests and for platforms with their own.
    void setStateReader(StateReader reader);
    void refresh();

    // The keyboard's indicator where the platform tells it (X11); false elsewhere.
    static bool lockKeyOn(Key key);

private:
    Key key_;
    StateReader reader_;
    QTimer poll_;
};
