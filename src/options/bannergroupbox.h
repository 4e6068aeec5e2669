#pragma once

#include <QFrame>
#include <QString>

// A framed box whose caption is drawn as a title bar across its whole top edge, so each
// page of the options window reads as one titled panel. Unlike QGroupBox it adds no
// margins of its own: children sit where the layout's margins put them, the top margin
// leaving room for the bar.
class TBannerGroupBox : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
public:
    explicit TBannerGroupBox(QWidget* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);

    // Height of the title bar in pixels.
    int bannerHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};
