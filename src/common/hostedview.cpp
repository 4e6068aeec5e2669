#include "common/hostedview.h"

#include <QLayout>

#include "common/gridexport.h"
#include "kit/guard.h"
#include "kit/statusbar.h"

namespace {
QPointer<TStatusPane> statusPane;
QPointer<TProgressStatus> progressPane;
}  // namespace

THostedView::THostedView(QWidget* parent) : QWidget(parent) {
    Timer1 = new TTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, guarded([this] { Timer1Timer(); }));
}

namespace {
// The panel leaves its view's window while it is hosted, so it names its view itself.
const char* const kOwningView = "kestravaOwningView";
}  // namespace

THostedView* THostedView::owning(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* view = qobject_cast<THostedView*>(w->property(kOwningView).value<QObject*>())) return view;
    return nullptr;
}

QString THostedView::exportName(const QWidget*) const { return {}; }

void THostedView::setupView(QWidget* panChild, QPushButton* cmdClose) {
    panChild_ = panChild;
    cmdClose_ = cmdClose;
    panChild_->setProperty(kOwningView, QVariant::fromValue(static_cast<QObject*>(this)));
    // The button lies outside the panel's visible area: the user never sees it.
    cmdClose_->setGeometry(-200, -200, 75, 25);
    // Nor does the keyboard reach it: Tab passes it by, so Space cannot hand the view back.
    cmdClose_->setFocusPolicy(Qt::NoFocus);
    connect(cmdClose_, &QPushButton::clicked, this, guarded([this] { cmdCloseClick(); }));
    AttachCsvExport(panChild_);
}

void THostedView::cmdCloseClick() {
    // The panel goes back into this view's own window, never shown, so that a replaced
    // view can be released with everything it holds.
    panChild_->setParent(this);
    if (layout()) layout()->addWidget(panChild_);
    close();
}

void THostedView::Timer1Timer() {
    ++Timer1->Tag;
    if (Timer1->Tag > 0) {
        setProgress(0);
        Timer1->setEnabled(false);
        Timer1->Tag = 0;
    }
}

void THostedView::endProgress() {
    Timer1->setEnabled(false);
    Timer1->Tag = 0;
    setProgress(0);
}

void THostedView::setStatusPanes(TStatusPane* status, TProgressStatus* progress) {
    statusPane = status;
    progressPane = progress;
}

void THostedView::setProgress(int percent) {
    if (progressPane) progressPane->setPercent(percent);
}

void THostedView::setStatusText(const QString& text) {
    if (statusPane) statusPane->setCaption(text);
}
