#include "editors/frmBank.h"

#include "common/common.h"
#include "data/ledger/frmdata.h"
#include "kit/guard.h"
#include "schedules/frmschedule.h"
#include "ui_frmBank.h"

#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

TBankFm* BankFm = nullptr;

namespace {

QStringList accountTexts() {
    return TablePairToList(dataFm->Tbl_Bank_Option, QStringLiteral("yhmc"), QStringLiteral("zh"));
}

} // namespace

TBankFm::TBankFm(QWidget* parent) : TLedgerEditor(parent), ui(std::make_unique<Ui::TBankFm>()) {
    ui->setupUi(this);
    setupView(ui->panChild, ui->cmdClose);

    ui->Img_Bank->setPixmap(LedgerBadge(QColor(30, 100, 180), tr("银")));
    ui->Pnl_Left_Middle->setPanelEnabled(false);
    // The memo's Tab moves on to the buttons instead of writing a tab character.
    ui->Memo_Beizhu->setTabChangesFocus(true);
    // Top to bottom as the inputs stand, then the buttons, the filter and the list. The date
    // edit takes the focus in its text box, so that box is what the order names.
    const QList<QWidget*> tabOrder{ui->CmbBx_Riqi->lineEdit(), ui->CmbBx_Renyuan, ui->CmbBx_Kahao,
                                   ui->CmbBx_Xiangmu, ui->Edit_Jine,     ui->Memo_Beizhu,
                                   ui->Btn_New,       ui->Btn_Edit,      ui->Btn_Del,
                                   ui->Radio_Btn_all, ui->Radio_Btn_bank, ui->CmbBx_Banklst,
                                   ui->DbGrd_Bank};
    for (qsizetype i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The account list matches the whole text exactly, so completion must keep the case typed.
    if (QCompleter* completer = ui->CmbBx_Banklst->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);

    ui->CmbBx_Riqi->setDataField(QStringLiteral("riqi"));
    ui->CmbBx_Renyuan->setDataField(QStringLiteral("renyuan"));
    ui->CmbBx_Kahao->setDataField(QStringLiteral("kahao"));
    ui->CmbBx_Xiangmu->setDataField(QStringLiteral("xiangmu"));
    ui->Edit_Jine->setDataField(QStringLiteral("jine"));
    ui->Memo_Beizhu->setDataField(QStringLiteral("beizhu"));
    buildListColumns();

    TLedgerControls c;
    c.inputPanel = ui->Pnl_Left_Middle;
    c.btnNew = ui->Btn_New;
    c.btnEdit = ui->Btn_Edit;
    c.btnDel = ui->Btn_Del;
    c.requiredInputs = {ui->CmbBx_Riqi, ui->CmbBx_Renyuan, ui->CmbBx_Xiangmu, ui->CmbBx_Kahao,
                        ui->Edit_Jine};
    c.personCombo = ui->CmbBx_Renyuan;
    c.listGrid = ui->DbGrd_Bank;
    c.listTitle = tr("银行记录");
    c.radioAll = ui->Radio_Btn_all;
    c.filterInputs = {ui->CmbBx_Banklst};
    setupLedger(c);
    connect(ui->Btn_Recurring, &QPushButton::clicked, this, guarded([this] {
        MakeScheduleFromRecord(this, Schedules::Ledger::Bank, dataFm->Tbl_Bank);
    }));
    connect(ui->Radio_Btn_bank, &QRadioButton::clicked, this,
            guarded([this] { Radio_Btn_bankClick(); }));
    // Every change of the shown text, typed or picked; FirstRun fills the combo with its
    // signals blocked, so only the user's changes run the query.
    connect(ui->CmbBx_Banklst, &QComboBox::editTextChanged, this,
            guarded([this] { CmbBx_BanklstChange(); }));
    // At start-up the views come before the data module; they bind when first prepared.
    if (dataFm) bindData();
}

TBankFm::~TBankFm() = default;

void TBankFm::buildListColumns() {
    TDBGrid* grid = ui->DbGrd_Bank;
    grid->setReadOnly(true);
    // Every column takes its field's alignment: the amount reads left in the whole table
    // and right in the account list.
    const int dateWidth =
        qMax(80, grid->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 12);
    grid->addColumn(QStringLiteral("riqi"), tr("日期"), dateWidth);
    grid->addColumn(QStringLiteral("renyuan"), tr("人员"));
    grid->addColumn(QStringLiteral("kahao"), tr("卡号"), 200);
    grid->addColumn(QStringLiteral("xiangmu"), tr("项目"), 100);
    grid->addColumn(QStringLiteral("jine"), tr("金额"));
    grid->addColumn(QStringLiteral("beizhu"), tr("备注"), 200);
}

void TBankFm::bindData() {
    setLedgerData(dataFm->Tbl_Bank, dataFm->Ds_bank, dataFm->QryBankList, dataFm->DsBankList);
    for (TDataAwareInput* input :
         std::initializer_list<TDataAwareInput*>{ui->CmbBx_Riqi, ui->CmbBx_Renyuan, ui->CmbBx_Kahao,
                                                 ui->CmbBx_Xiangmu, ui->Edit_Jine, ui->Memo_Beizhu})
        input->setDataSource(dataFm->Ds_bank);
    ui->DbGrd_Bank->setDataSource(dataFm->Ds_bank);
}

void TBankFm::fitAccountBox() {
    // An account is its bank's name and its number (招商银行-6214…): the box shows the widest
    // whole, and the left panel grows by what the box needs beyond its designed width.
    QComboBox* box = ui->CmbBx_Kahao;
    int widest = 0;
    for (int i = 0; i < box->count(); ++i) widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QSize needed = box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, box->height()), box);
    // A number far longer than any bank gives is not worth half the window.
    constexpr int kWidestBox = 360;
    const int grow = std::min(needed.width(), kWidestBox) - box->width();
    if (grow <= 0) return;
    box->resize(box->width() + grow, box->height());
    ui->Pnl_Left->setFixedWidth(ui->Pnl_Left->minimumWidth() + grow);
}

void TBankFm::FirstRunSteps() {
    setProgress(40);
    ui->CmbBx_Kahao->clear();
    ui->CmbBx_Kahao->setText(QString());
    setProgress(50);
    ui->CmbBx_Kahao->addItems(accountTexts());
    fitAccountBox();
    setProgress(60);
    ui->CmbBx_Kahao->setText(dataFm->Tbl_Bank->FieldByName(QStringLiteral("kahao"))->AsString());

    const QSignalBlocker quiet(ui->CmbBx_Banklst);
    setProgress(70);
    ui->CmbBx_Banklst->clear();
    ui->CmbBx_Banklst->setEditText(QString());
    setProgress(80);
    ui->CmbBx_Banklst->addItems(accountTexts());
    setProgress(90);
    ui->CmbBx_Banklst->setCurrentIndex(ui->CmbBx_Banklst->count() > 0 ? 0 : -1);
}

void TBankFm::Radio_Btn_bankClick() {
    ui->CmbBx_Banklst->setEnabled(ui->Radio_Btn_bank->isChecked());
    runAccountQuery();
    showFilteredList();
}

// The grid already shows the account list: the combo is only enabled while it does.
void TBankFm::CmbBx_BanklstChange() {
    runAccountQuery();
    showFilteredList();
}

void TBankFm::runAccountQuery() {
    // An empty combo matches the empty text, never a record without a card text.
    const QString account = ui->CmbBx_Banklst->currentText();
    runFilterQuery(QStringLiteral("kahao = :account"),
                   {{QStringLiteral("account"), account.isNull() ? QStringLiteral("") : account}},
                   true);
}
