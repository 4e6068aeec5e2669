/*
 * Collects one column mapping from the input fields, checks it on OK and saves it through the
 * caller's importer, which is held by reference and must outlive the dialog. The encoding and date
 * layout entries carry their enum value as item data, so reading them back does not depend on
 * their order or wording.
 */
#include "import/frmimportprofile.h"

#include "kit/dialogs.h"
#include "kit/guard.h"
#include "ui_frmimportprofile.h"

TImportProfileFm::TImportProfileFm(BillImporter& importer, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TImportProfileFm>()), importer_(importer) {
    ui->setupUi(this);
    for (TextEncoding encoding : {TextEncoding::Automatic, TextEncoding::Utf8, TextEncoding::Gb18030,
                                  TextEncoding::Utf16LE, TextEncoding::Utf16BE})
        ui->Cmb_Encoding->addItem(textEncodingName(encoding), int(encoding));
    // Automatic takes the one layout that reads every date; where several do, the user picks.
    ui->Cmb_DateLayout->addItem(tr("自动"), -1);
    for (DateLayout layout : {DateLayout::Dashed, DateLayout::Slashed, DateLayout::Compact, DateLayout::Chinese})
        ui->Cmb_DateLayout->addItem(dateLayoutName(layout), int(layout));
    connect(ui->Btn_OK, &QPushButton::clicked, this, guarded([this] { Btn_OKClick(); }));
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TImportProfileFm::~TImportProfileFm() = default;

void TImportProfileFm::Btn_OKClick() {
    ColumnProfile profile;
    profile.name = ui->Edit_Name->text().trimmed();
    profile.skipLines = ui->Spin_Skip->value();
    profile.encoding = TextEncoding(ui->Cmb_Encoding->currentData().toInt());
    profile.dateColumn = ui->Edit_Date->text().trimmed();
    profile.timeColumn = ui->Edit_Time->text().trimmed();
    profile.amountColumn = ui->Edit_Amount->text().trimmed();
    profile.incomeColumn = ui->Edit_Income->text().trimmed();
    profile.payoutColumn = ui->Edit_Payout->text().trimmed();
    profile.counterpartColumn = ui->Edit_Counterpart->text().trimmed();
    profile.noteColumn = ui->Edit_Note->text().trimmed();
    profile.orderColumn = ui->Edit_Order->text().trimmed();
    const int layout = ui->Cmb_DateLayout->currentData().toInt();
    // The automatic entry carries -1, which leaves hasDateLayout false and dateLayout unset; a
    // value from 0 up is cast back to the layout it came from.
    profile.hasDateLayout = layout >= 0;
    if (profile.hasDateLayout) profile.dateLayout = DateLayout(layout);
    // The texts are trimmed above, so a name of blanks counts as empty. Returning here keeps the
    // dialog open with the input intact.
    if (profile.name.isEmpty() || !profile.isComplete()) {
        Dialogs::information(windowTitle(), tr("请填写方案名称、日期列，以及金额列或收入、支出两列。"));
        return;
    }
    importer_.saveProfile(profile);
    // Set only after saveProfile has returned, so savedName() stays empty if saving throws or the
    // dialog is cancelled.
    savedName_ = profile.name;
    accept();
}
