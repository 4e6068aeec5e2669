#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

#include "data/phone/phonebook.h"

class TPhoneService;

namespace Ui {
class TPhoneFm;
}

// 工具 → 手机记账…: turns the page on the home network on and off, shows its address and
// the QR code a phone pairs with, the paired devices (移除 ends a device's access at once)
// and, under 手机记录, what the phones recorded (撤销 takes a record back out of its ledger).
class TPhoneFm : public QDialog {
    Q_OBJECT
public:
    explicit TPhoneFm(TPhoneService* service, QWidget* parent = nullptr);
    ~TPhoneFm() override;

    void Chk_OnClick(bool on);
    void Chk_StartWithProgramClick(bool on);
    void Spn_PortChange(int port);
    void Btn_NewCodeClick();
    void Btn_RemoveClick();
    void Btn_UndoClick();

private:
    void showState();
    void showNewCode();
    void showDevices();
    void showEntries();
    // A used or expired code is replaced, so the QR code shown always pairs.
    void renewSpentCode();

    std::unique_ptr<Ui::TPhoneFm> ui;
    TPhoneService* service_;
    Phone::TPhoneBook book_;
    QList<Phone::Device> devices_;
    QList<Phone::Entry> entries_;
    QTimer codeTimer_;
};
