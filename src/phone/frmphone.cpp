/*
 * Runs the dialog that switches the phone service on and off, shows a QR code for pairing, and
 * lists the paired devices and the entries made from phones. The service holds the running state
 * and the book holds the records; the dialog keeps only copies, which it reads again when a signal
 * reports a change. Each list is filled in the same order as its copy, so a selected row number is
 * also the index of the record a button acts on. A one-second timer replaces a pairing code that
 * has run out while the service is running.
 */
#include "phone/frmphone.h"

#include <QTreeWidget>
#include <QPixmap>

#include "data/engine/numbers.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "phone/phoneservice.h"
#include "phone/qrimage.h"
#include "ui_frmphone.h"

namespace {

// An invalid time gives an empty cell. Seconds are cut, not rounded: 14:07:59 shows as 14:07.
QString timeText(const QDateTime& time) { return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(); }

// Every text shown whole: the columns as wide as what they hold.
void fitColumns(QTreeWidget* list) {
    for (int column = 0; column < list->columnCount(); ++column) list->resizeColumnToContents(column);
}

}  // namespace

TPhoneFm::TPhoneFm(TPhoneService* service, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TPhoneFm>()), service_(service), book_(service->data()) {
    ui->setupUi(this);
    // Set before the signals are connected, so that filling in the stored port does not call
    // Spn_PortChange and write it back.
    ui->Spn_Port->setValue(service_->port());
    ui->Chk_StartWithProgram->setChecked(service_->startsWithProgram());
    // clicked is emitted for the user's clicks but not for setChecked, so showState can correct
    // the box without starting or stopping the service again.
    connect(ui->Chk_On, &QCheckBox::clicked, this, guarded([this](bool on) { Chk_OnClick(on); }));
    connect(ui->Chk_StartWithProgram, &QCheckBox::clicked, this, guarded([this](bool on) { Chk_StartWithProgramClick(on); }));
    connect(ui->Spn_Port, &QSpinBox::valueChanged, this, guarded([this](int port) { Spn_PortChange(port); }));
    connect(ui->Btn_NewCode, &QPushButton::clicked, this, guarded([this] { Btn_NewCodeClick(); }));
    connect(ui->Btn_Remove, &QPushButton::clicked, this, guarded([this] { Btn_RemoveClick(); }));
    connect(ui->Btn_Undo, &QPushButton::clicked, this, guarded([this] { Btn_UndoClick(); }));
    connect(ui->Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    connect(service_, &TPhoneService::runningChanged, this, guarded([this] { showState(); }));
    connect(&service_->api(), &TPhoneApi::devicesChanged, this, guarded([this] { showDevices(); }));
    connect(service_, &TPhoneService::recordArrived, this, guarded([this] {
                showEntries();
                showDevices();
            }));
    connect(service_, &TPhoneService::recordRemoved, this, guarded([this] { showEntries(); }));
    connect(&codeTimer_, &QTimer::timeout, this, guarded([this] { renewSpentCode(); }));
    codeTimer_.start(1000);
    showState();
    showDevices();
    showEntries();
}

// Defaulted here because ui_frmphone.h makes Ui::TPhoneFm a complete type, which deleting ui
// requires.
TPhoneFm::~TPhoneFm() = default;

void TPhoneFm::showState() {
    const bool on = service_->isRunning();
    ui->Chk_On->setChecked(on);
    // The port can be edited only while the service is stopped.
    ui->Spn_Port->setEnabled(!on);
    ui->Btn_NewCode->setEnabled(on);
    if (!on) {
        ui->Lbl_Address->setText(tr("手机记账没有开启。开启后，同一个网络里的手机扫描二维码即可配对。"));
        ui->Lbl_QrCode->clear();
        ui->Lbl_CodeHint->clear();
        return;
    }
    showNewCode();
}

void TPhoneFm::showNewCode() {
    const QString address = service_->pairingAddress();
    // A computer on several networks (a cable and Wi-Fi, say) is reached at each of its addresses.
    const QStringList others = service_->pageAddresses().mid(1);
    ui->Lbl_Address->setText(tr("手机打开：%1").arg(service_->pageAddress()) +
                             (others.isEmpty() ? QString() : QLatin1Char('\n') + tr("其他网络上：%1").arg(others.join(QLatin1Char(' ')))));
    ui->Lbl_QrCode->setPixmap(QPixmap::fromImage(QrCodeImage(address, 5)));
    ui->Lbl_CodeHint->setText(tr("用手机扫描二维码配对。二维码只能配对一台手机，%1 分钟内有效。")
                                  .arg(Phone::kPairingCodeSeconds / 60));
}

// Called by the timer every second. A missing expiry time counts as spent, just like one that has
// been reached, so either leads to a new code on screen.
void TPhoneFm::renewSpentCode() {
    if (!service_->isRunning()) return;
    const QDateTime expires = service_->api().pairingCodeExpires();
    if (!expires.isValid() || Phone::now() >= expires) showNewCode();
}

void TPhoneFm::showDevices() {
    // devices_ and the rows must be refilled together and stay in the same order, since
    // Btn_RemoveClick looks the device up by row; sorting the widget alone would make it remove
    // the wrong one.
    devices_ = book_.devices();
    ui->Lst_Devices->clear();
    for (const Phone::Device& device : devices_)
        ui->Lst_Devices->addTopLevelItem(
            new QTreeWidgetItem(QStringList{device.name, timeText(device.pairedAt), timeText(device.lastUsed)}));
    fitColumns(ui->Lst_Devices);
    // Depends on there being devices, not on a selection, so the click handler must cope with no
    // current row.
    ui->Btn_Remove->setEnabled(!devices_.isEmpty());
}

void TPhoneFm::showEntries() {
    // Undone entries stay in the list, marked in the last column, and keep their row so that the
    // indexes still match entries_.
    entries_ = book_.allEntries();
    ui->Lst_Entries->clear();
    for (const Phone::Entry& entry : entries_)
        ui->Lst_Entries->addTopLevelItem(new QTreeWidgetItem(QStringList{
            entry.deviceName, timeText(entry.createdAt), entry.ledger == TLedgerKind::Income ? tr("收入") : tr("支出"), entry.date,
            entry.person, entry.item, FloatToStr(entry.amount), entry.note, entry.undone ? tr("已撤销") : QString()}));
    fitColumns(ui->Lst_Entries);
    ui->Btn_Undo->setEnabled(!entries_.isEmpty());
}

void TPhoneFm::Chk_OnClick(bool on) {
    if (on && !service_->start()) Dialogs::showMessage(service_->lastError());
    if (!on) service_->stop();
    // Runs after success and failure alike: when start fails, the box the user has just ticked
    // goes back to the service's real state.
    showState();
}

void TPhoneFm::Chk_StartWithProgramClick(bool on) { service_->setStartsWithProgram(on); }

// The cast keeps 16 bits, so it relies on the spin box staying within 65535; 65536 would become 0.
void TPhoneFm::Spn_PortChange(int port) { service_->setPort(quint16(port)); }

void TPhoneFm::Btn_NewCodeClick() { showNewCode(); }

void TPhoneFm::Btn_RemoveClick() {
    const int row = ui->Lst_Devices->indexOfTopLevelItem(ui->Lst_Devices->currentItem());
    // With no current item indexOfTopLevelItem gives -1, and the click does nothing.
    if (row < 0 || row >= devices_.size()) return;
    // A copy, not a reference: showDevices may replace devices_ if a signal arrives while the
    // question is open.
    const Phone::Device device = devices_.at(row);
    if (Dialogs::question(tr("手机记账"), tr("移除“%1”吗？它将不能再记账，已记的账保留。").arg(device.name), Dialogs::Answer::No) !=
        Dialogs::Answer::Yes)
        return;
    book_.remove(device.id);
    showDevices();
}

void TPhoneFm::Btn_UndoClick() {
    const int row = ui->Lst_Entries->indexOfTopLevelItem(ui->Lst_Entries->currentItem());
    if (row < 0 || row >= entries_.size()) return;
    const Phone::Entry entry = entries_.at(row);
    // An entry already undone is passed over without a question.
    if (entry.undone) return;
    if (Dialogs::question(tr("手机记账"), tr("撤销“%1”记的这笔 %2 %3 吗？它会移到回收站。")
                                            .arg(entry.deviceName, entry.item, FloatToStr(entry.amount)),
                          Dialogs::Answer::No) != Dialogs::Answer::Yes)
        return;
    // Only the Changed result is reported to the user. The list is not refilled here; that happens
    // in showEntries when the service emits recordRemoved.
    if (service_->undo(entry) == Phone::Removal::Changed)
        Dialogs::showMessage(tr("这笔记录在电脑上改过，没有撤销：需要时请在%1列表里删除它。")
                                 .arg(entry.ledger == TLedgerKind::Income ? tr("收入") : tr("支出")));
}
