#include "kit/panel.h"

#include <QEvent>

TPanel::TPanel(QWidget* parent) : QFrame(parent) {}

void TPanel::setPanelEnabled(bool enabled) {
    QFrame::setEnabled(enabled);
    // Enabling inside a disabled ancestor changes no state Qt reports by an event, so the
    // rule is applied here as well as in changeEvent().
    applyRule();
}

void TPanel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyRule();
}

void TPanel::applyRule() {
    // The panel's own flag, not the effective state: an ancestor being disabled is no
    // reason to note anything.
    const bool ownFlag = !testAttribute(Qt::WA_ForceDisabled);
    if (ownFlag == panelEnabled_ || applying_)
        return;
    applying_ = true;
    panelEnabled_ = ownFlag;

    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (!ownFlag) {
        noted_.clear();
        for (QWidget* child : children) {
            if (child->isWindow())
                continue;
            // Qt keeps a child's own flag apart from the state it inherits; WA_ForceDisabled
            // is set only by an explicit setEnabled(false) on that child.
            noted_.append({child, !child->testAttribute(Qt::WA_ForceDisabled)});
            child->setEnabled(false);
        }
    } else {
        for (QWidget* child : children) {
            if (child->isWindow())
                continue;
            bool enable = true;
            for (const auto& [widget, wasEnabled] : noted_) {
                if (widget == child) {
                    enable = wasEnabled;
                    break;
                }
            }
            if (enable)
                child->setEnabled(true);
        }
        noted_.clear();
    }
    applying_ = false;
}
