#pragma once

#include <QFrame>
#include <QList>
#include <QPair>
#include <QPointer>

// A panel obeying the panel rule: disabling it notes the enabled flag of each widget
// directly inside it and disables them all; enabling it enables each one that was enabled
// when noted, or was never noted (added while the panel was disabled).
//
// The rule holds whichever way the panel is switched: setPanelEnabled(), setEnabled() on a
// TPanel, or QWidget::setEnabled()/setDisabled() through a base pointer.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

    void setPanelEnabled(bool enabled);
    void setEnabled(bool enabled) { setPanelEnabled(enabled); }
    bool Enabled() const { return panelEnabled_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyRule();

    bool panelEnabled_ = true;
    bool applying_ = false;
    QList<QPair<QPointer<QWidget>, bool>> noted_;
};
