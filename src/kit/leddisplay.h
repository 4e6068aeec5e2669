#pragma once

#include <QTimer>
#include <QWidget>

// A green-on-black LED ticker. With scrolling on, the caption moves one character cell to
// the left every 100 ms and comes back in from the right once it has left.
class TLEDDisplay : public QWidget {
    Q_OBJECT
public:
    static constexpr int ScrollInterval = 100;

    explicit TLEDDisplay(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    bool Scrolling() const { return scrolling_; }
    void setScrolling(bool on);

    // Character cells the caption has moved so far; 0 while not scrolling.
    int scrollOffset() const { return offset_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();
    int cellWidth() const;
    int cellCount() const;
    int cellsOf(QChar c) const;
    int captionCells() const;

    QString caption_;
    bool scrolling_ = false;
    int offset_ = 0;
    QTimer timer_;
};
