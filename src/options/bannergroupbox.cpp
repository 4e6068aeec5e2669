/*
 * Paints a thin frame, a shaded bar along its top and the title in bold on that bar, in the
 * palette's colours.
 */
#include "options/bannergroupbox.h"

#include <QLinearGradient>
#include <QPainter>

TBannerGroupBox::TBannerGroupBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
}

void TBannerGroupBox::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    update();
}

int TBannerGroupBox::bannerHeight() const { return fontMetrics().height() + 6; }

void TBannerGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    // An enabled box takes the Active colours even while its window is inactive, so the bar keeps
    // its look when the focus moves elsewhere.
    const auto group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    p.setPen(pal.color(group, QPalette::Dark));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's size, hence the -1 that keeps
    // its right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect bar(1, 1, width() - 2, bannerHeight());
    QLinearGradient shade(bar.topLeft(), bar.bottomLeft());
    const QColor base = pal.color(group, QPalette::Highlight);
    shade.setColorAt(0, base.lighter(125));
    shade.setColorAt(1, base);
    p.fillRect(bar, shade);

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(pal.color(group, QPalette::HighlightedText));
    p.drawText(bar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, title_);
}
