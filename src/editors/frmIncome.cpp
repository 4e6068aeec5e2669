/*
 * Joins the income form's widgets to the shared ledger editor, which does the record and list
 * handling. The constructor names each input's column and passes the buttons, filter and list to
 * setupLedger in one TLedgerControls. The datasets come separately through bindData, since the
 * form may be built before the data module exists. FirstRunSteps reads the data module without
 * checking it, so it has to run after the binding.
 */
#include "editors/frmIncome.h"

#include "common/common.h"
#include "data/ledger/frmdata.h"
#include "kit/guard.h"
#include "schedules/frmschedule.h"
#include "ui_frmIncome.h"

#include <QLineEdit>

TIncomeFm* IncomeFm = nullptr;

TIncomeFm::TIncomeFm(QWidget* parent) : TLedgerEditor(parent), ui(std::make_unique<Ui::TIncomeFm>()) {
    ui->setupUi(this);
    setupView(ui->panChild, ui->cmdClose);

    ui->Img_Income->setPixmap(LedgerBadge(QColor(40, 150, 70), tr("收")));
    ui->Pnl_Left_Middle->setPanelEnabled(false);
    // The memo's Tab moves on to the buttons instead of writing a tab character.
    ui->Memo_Beizhu->setTabChangesFocus(true);
    // Top to bottom as the inputs stand, then the buttons, the filter and the list. The date
    // edit takes the focus in its text box, so that box is what the order names.
    const QList<QWidget*> tabOrder{ui->CmbBx_Riqi->lineEdit(), ui->CmbBx_Renyuan, ui->CmbBx_Xiangmu,
                                   ui->Edit_Jine,     ui->Memo_Beizhu,   ui->Btn_New,
                                   ui->Btn_Edit,      ui->Btn_Del,       ui->Radio_Btn_all,
                                   ui->Radio_Btn_Month, ui->SpEdit_Year, ui->CmbBx_Month,
                                   ui->DbGrd_Income};
    // setTabOrder links one pair per call, so the loop starts at 1 and the 13 widgets take 12
    // calls.
    for (qsizetype i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    ui->CmbBx_Month->setCurrentIndex(-1);
    ui->SpEdit_Year->setMin(1900);
    ui->SpEdit_Year->setMax(2100);
    ui->SpEdit_Year->setText(QStringLiteral("2006"));

    // Column names need no data module, so they are set here and the sources follow in bindData.
    ui->CmbBx_Riqi->setDataField(QStringLiteral("riqi"));
    ui->CmbBx_Renyuan->setDataField(QStringLiteral("renyuan"));
    ui->CmbBx_Xiangmu->setDataField(QStringLiteral("xiangmu"));
    ui->Edit_Jine->setDataField(QStringLiteral("jine"));
    ui->Memo_Beizhu->setDataField(QStringLiteral("beizhu"));

    TDBGrid* grid = ui->DbGrd_Income;
    addMonthListColumns(grid);

    TLedgerControls c;
    c.inputPanel = ui->Pnl_Left_Middle;
    c.btnNew = ui->Btn_New;
    c.btnEdit = ui->Btn_Edit;
    c.btnDel = ui->Btn_Del;
    // The memo is left out of this list, since a record can do without a note.
    c.requiredInputs = {ui->CmbBx_Riqi, ui->CmbBx_Renyuan, ui->CmbBx_Xiangmu, ui->Edit_Jine};
    c.personCombo = ui->CmbBx_Renyuan;
    c.listGrid = grid;
    c.listTitle = tr("收入列表");
    c.radioAll = ui->Radio_Btn_all;
    c.filterInputs = {ui->SpEdit_Year, ui->CmbBx_Month};
    c.radioMonth = ui->Radio_Btn_Month;
    c.yearSpin = ui->SpEdit_Year;
    c.monthCombo = ui->CmbBx_Month;
    c.monthOrdering.monthChange = true;
    setupLedger(c);
    // dataFm is read at the click, not when connecting, so this works although the form may
    // precede the data module.
    connect(ui->Btn_Recurring, &QPushButton::clicked, this, guarded([this] {
        MakeScheduleFromRecord(this, Schedules::Ledger::Income, dataFm->Tbl_Income);
    }));
    // At start-up the views come before the data module; they bind when first prepared.
    if (dataFm) bindData();
}

TIncomeFm::~TIncomeFm() = default;

void TIncomeFm::bindData() {
    setLedgerData(dataFm->Tbl_Income, dataFm->Ds_income, dataFm->QryIncomeData,
                  dataFm->DsIncomeData);
    ui->CmbBx_Riqi->setDataSource(dataFm->Ds_income);
    ui->CmbBx_Renyuan->setDataSource(dataFm->Ds_income);
    ui->CmbBx_Xiangmu->setDataSource(dataFm->Ds_income);
    ui->Edit_Jine->setDataSource(dataFm->Ds_income);
    ui->Memo_Beizhu->setDataSource(dataFm->Ds_income);
    ui->DbGrd_Income->setDataSource(dataFm->Ds_income);
}

void TIncomeFm::FirstRunSteps() {
    setProgress(40);
    fillDisplayedItems(dataFm->Qry_Income_Xiangmu, QStringLiteral("income_option"), ui->CmbBx_Xiangmu);

    setProgress(90);
    // Filling the item list can disturb the combo's text, so the current record's item is written
    // back afterwards.
    ui->CmbBx_Xiangmu->setText(dataFm->Tbl_Income->FieldByName(QStringLiteral("xiangmu"))->AsString());
}
