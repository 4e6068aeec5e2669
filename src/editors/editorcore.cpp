#include "editors/editorcore.h"

#include <algorithm>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QKeyEvent>
#include <QShortcut>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include "common/common.h"
#include "data/engine/datasource.h"
#include "data/engine/query.h"
#include "data/engine/table.h"
#include "editors/entrysuggestions.h"
#include "kit/dateedit.h"
#include "kit/dbedit.h"
#include "kit/dbgrid.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "kit/pictures.h"
#include "kit/panel.h"
#include "kit/spinedit.h"

// ---- pictures ----

namespace {

// A grey, lighter copy: how a button shows that it cannot be pressed.
QPixmap disabledCopy(const QPixmap& source) {
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int grey = 128 + qGray(p) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(p) * 3 / 4);
        }
    }
    return QPixmap::fromImage(image);
}

void drawSheet(QPainter& p) {
    QPainterPath sheet;
    sheet.moveTo(2.5, 1.5);
    sheet.lineTo(9.5, 1.5);
    sheet.lineTo(12.5, 4.5);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(2.5, 14.5);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 110), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
}

QPixmap newPicture() {
    QPixmap pixmap = BlankPicture(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawSheet(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 150, 50));
    p.drawRect(QRectF(9, 8, 6, 2));
    p.drawRect(QRectF(11, 6, 2, 6));
    return pixmap;
}

QPixmap modifyPicture() {
    QPixmap pixmap = BlankPicture(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawSheet(p);
    p.setPen(QPen(QColor(160, 160, 170), 1));
    for (int y = 6; y <= 12; y += 2) p.drawLine(QPointF(4, y + 0.5), QPointF(9, y + 0.5));
    // a pencil across the sheet
    p.setPen(QPen(QColor(230, 140, 20), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(14.5, 4.5), QPointF(7.5, 11.5));
    p.setPen(QPen(QColor(60, 60, 60), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.2, 11.8), QPointF(6, 13));
    return pixmap;
}

QPixmap savePicture() {
    QPixmap pixmap = BlankPicture(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 50, 120), 1));
    p.setBrush(QColor(50, 100, 200));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 2, 8, 5));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(4, 10, 8, 4));
    p.setBrush(QColor(20, 50, 120));
    p.drawRect(QRectF(9, 3, 2, 3));
    return pixmap;
}

QPixmap deletePicture() {
    QPixmap pixmap = BlankPicture(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    return pixmap;
}

QPixmap cancelPicture() {
    QPixmap pixmap = BlankPicture(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // a turning-back arrow
    p.setPen(QPen(QColor(30, 110, 190), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(4, 6);
    arc.lineTo(10, 6);
    arc.cubicTo(14.5, 6, 14.5, 13, 10, 13);
    arc.lineTo(6, 13);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 110, 190));
    QPolygonF head;
    head << QPointF(1, 6) << QPointF(6, 2) << QPointF(6, 10);
    p.drawPolygon(head);
    return pixmap;
}

} // namespace

QList<QPixmap> LedgerButtonImages() {
    QList<QPixmap> list;
    for (const QPixmap& picture :
         {newPicture(), modifyPicture(), savePicture(), deletePicture(), cancelPicture()}) {
        list << picture << disabledCopy(picture);
    }
    return list;
}

QPixmap LedgerBadge(const QColor& color, const QString& text, int size) {
    QPixmap pixmap = BlankPicture(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient fill(size * 0.35, size * 0.3, size * 0.75);
    fill.setColorAt(0, color.lighter(160));
    fill.setColorAt(1, color);
    p.setPen(QPen(color.darker(150), 1.5));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size * 9 / 16);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return pixmap;
}

// ---- the editor ----

namespace {

struct StatusLook {
    bool panelEnabled;
    struct Button {
        const char* caption;
        bool enabled;
        int picture;
    } buttons[3];
};

// What each caption's tooltip says about its keys.
QString shortcutHint(const QString& caption) {
    static const QHash<QString, QString> hints{
        {QCoreApplication::translate("TLedgerEditor", "新建"),
         QCoreApplication::translate("TLedgerEditor", "新建 (Ctrl+N)")},
        {QCoreApplication::translate("TLedgerEditor", "修改"),
         QCoreApplication::translate("TLedgerEditor", "修改 (Ctrl+E)")},
        {QCoreApplication::translate("TLedgerEditor", "删除"),
         QCoreApplication::translate("TLedgerEditor", "删除 (在列表中按 Delete)")},
        {QCoreApplication::translate("TLedgerEditor", "保存"),
         QCoreApplication::translate("TLedgerEditor",
                                     "保存 (Ctrl+S 或 Ctrl+Enter；在备注中按 Enter)")},
        {QCoreApplication::translate("TLedgerEditor", "撤销"),
         QCoreApplication::translate("TLedgerEditor", "撤销 (Esc)")},
    };
    return hints.value(caption, caption);
}

bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

QString displayedText(const QWidget* input) {
    if (auto* memo = qobject_cast<const TDBMemo*>(input)) return memo->text();
    if (auto* date = qobject_cast<const TDateEdit*>(input)) return date->text();
    if (auto* combo = qobject_cast<const QComboBox*>(input)) return combo->currentText();
    if (auto* edit = qobject_cast<const QLineEdit*>(input)) return edit->text();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(input)) return spin->text();
    return {};
}

} // namespace

TLedgerEditor::TLedgerEditor(QWidget* parent) : THostedView(parent), ImgLst(LedgerButtonImages()) {}

void TLedgerEditor::setupLedger(const TLedgerControls& controls) {
    const TLedgerControls bound = c_;
    c_ = controls;
    // Datasets bound before keep their place unless these controls name others.
    if (!c_.table) setLedgerData(bound.table, bound.tableSource, bound.filterQuery, bound.filterSource);
    for (QPushButton* button : {c_.btnNew, c_.btnEdit, c_.btnDel}) {
        // Tab reaches the buttons; Space or Enter presses the one that has the focus.
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoDefault(true);
        if (c_.buttonsUseImgLst) button->setIconSize(QSize(16, 16));
        button->installEventFilter(this);
    }
    setUpFastEntry();
    setUpSuggestions();
    connect(c_.btnNew, &QPushButton::clicked, this, guarded([this] { Btn_NewClick(); }));
    connect(c_.btnEdit, &QPushButton::clicked, this, guarded([this] { Btn_EditClick(); }));
    connect(c_.btnDel, &QPushButton::clicked, this, guarded([this] { Btn_DelClick(); }));
    connect(c_.radioAll, &QRadioButton::clicked, this, guarded([this] { Radio_Btn_allClick(); }));
    if (c_.radioMonth) {
        connect(c_.radioMonth, &QRadioButton::clicked, this,
                guarded([this] { Radio_Btn_MonthClick(); }));
        connect(c_.yearSpin, &TSpinEdit::changed, this, guarded([this] { SpEdit_YearChange(); }));
        // activated: a choice of the user (mouse, arrow keys, wheel), never the program's.
        connect(c_.monthCombo, &QComboBox::activated, this,
                guarded([this] { CmbBx_MonthChange(); }));
    }
}

void TLedgerEditor::setLedgerData(TTable* table, TDataSource* tableSource, TQuery* filterQuery,
                                  TDataSource* filterSource) {
    if (c_.table && c_.table != table) disconnect(c_.table, nullptr, this, nullptr);
    if (table && table != c_.table) {
        // Only this editor's save stores its record: no move of the list, no refresh and
        // no other view ends it.
        table->setEditorOwned(true);
        connect(table, &TDataSet::stateChanged, this, &TLedgerEditor::followTable, Qt::UniqueConnection);
    }
    if (c_.filterQuery && c_.filterQuery != filterQuery) disconnect(c_.filterQuery, nullptr, this, nullptr);
    if (filterQuery && filterQuery != c_.filterQuery)
        connect(filterQuery, &TDataSet::scrolled, this, guarded([this] { listRowChosen(); }));
    c_.table = table;
    c_.tableSource = tableSource;
    c_.filterQuery = filterQuery;
    c_.filterSource = filterSource;
}

void TLedgerEditor::prepareList() {
    if (!c_.table) bindData();
}

void TLedgerEditor::FirstRun() {
    if (!c_.table) bindData();
    setProgress(10);
    SetDataStatus(tableStatus());
    setProgress(20);
    FillFamilyCombo(c_.personCombo);
    setProgress(30);
    c_.personCombo->setText(c_.table->FieldByName(QStringLiteral("renyuan"))->AsString());
    FirstRunSteps();
    setProgress(100);
    Timer1->setEnabled(true);
}

void TLedgerEditor::SetDataStatus(TNowDataStatus status) {
    static const StatusLook normal{false,
                                   {{QT_TR_NOOP("新建"), true, 0},
                                    {QT_TR_NOOP("修改"), true, 2},
                                    {QT_TR_NOOP("删除"), true, 6}}};
    static const StatusLook append{true,
                                   {{QT_TR_NOOP("保存"), true, 4},
                                    {QT_TR_NOOP("修改"), false, 2},
                                    {QT_TR_NOOP("撤销"), true, 8}}};
    static const StatusLook modify{true,
                                   {{QT_TR_NOOP("新建"), false, 0},
                                    {QT_TR_NOOP("保存"), true, 4},
                                    {QT_TR_NOOP("撤销"), true, 8}}};

    const StatusLook* look = nullptr;
    if (status == TNowDataStatus{ndsNormal})
        look = &normal;
    else if (status == TNowDataStatus{ndsAppend})
        look = &append;
    else if (status == TNowDataStatus{ndsModify})
        look = &modify;
    else
        return;

    c_.inputPanel->setPanelEnabled(look->panelEnabled);
    QPushButton* buttons[3] = {c_.btnNew, c_.btnEdit, c_.btnDel};
    for (int i = 0; i < 3; ++i) {
        const StatusLook::Button& b = look->buttons[i];
        buttons[i]->setText(tr(b.caption));
        buttons[i]->setToolTip(shortcutHint(tr(b.caption)));
        buttons[i]->setEnabled(b.enabled);
        buttons[i]->setProperty("ImageIndex", b.picture);
        buttons[i]->setProperty("DisabledIndex", b.picture + 1);
        if (c_.buttonsUseImgLst) {
            QIcon icon;
            icon.addPixmap(ImgLst.value(b.picture), QIcon::Normal);
            icon.addPixmap(ImgLst.value(b.picture + 1), QIcon::Disabled);
            buttons[i]->setIcon(icon);
        }
    }
    NowDataStatus = status;
    updateActingButtons();
}

TNowDataStatus TLedgerEditor::tableStatus() const {
    switch (c_.table->State()) {
        case TDataSetState::dsInsert: return {ndsAppend};
        case TDataSetState::dsEdit: return {ndsModify};
        default: return {ndsNormal};
    }
}

void TLedgerEditor::followTable() {
    if (NowDataStatus.isEmpty()) return;  // not prepared yet
    const TNowDataStatus wanted = tableStatus();
    if (!(wanted == NowDataStatus)) SetDataStatus(wanted);
}

void TLedgerEditor::cmdCloseClick() {
    if (!(NowDataStatus == TNowDataStatus{ndsNormal}) && c_.table && c_.table->Editing()) writeInputsToRecord();
    THostedView::cmdCloseClick();
}

// Text typed into an input that still has the focus is not in the record yet; each input
// writes its own, and one that the field refuses is reported without stopping the others.
void TLedgerEditor::writeInputsToRecord() {
    for (QWidget* child : c_.inputPanel->findChildren<QWidget*>())
        if (auto* input = dynamic_cast<TDataAwareInput*>(child)) input->link()->updateRecordReported();
}

bool TLedgerEditor::dataComplete() const {
    for (const QWidget* input : c_.requiredInputs) {
        if (displayedText(input).isEmpty()) {
            Dialogs::showMessage(tr("数据信息不全"));
            return false;
        }
    }
    return true;
}

// Saving posts first: a refused record leaves the view in append or modify with what the
// user typed, to be corrected and saved again, or cancelled.
void TLedgerEditor::save() {
    if (!dataComplete()) return;
    c_.table->Post();
    recordSaved();
    SetDataStatus({ndsNormal});
    rereadList();
}

void TLedgerEditor::cancel() {
    SetDataStatus({ndsNormal});
    c_.table->Cancel();
    if (listFiltered()) alignListAndTable(c_.filterQuery->bufferIndex());
}

// The dataset is asked first in new and modify too: should it refuse, the view stays
// in the state the table is in.
void TLedgerEditor::Btn_NewClick() {
    if (NowDataStatus == TNowDataStatus{ndsNormal}) {
        c_.table->Append();
        SetDataStatus({ndsAppend});
        focusFirstInput();
        noteStartingTexts();
    } else {
        save();
    }
}

void TLedgerEditor::Btn_EditClick() {
    if (NowDataStatus == TNowDataStatus{ndsNormal}) {
        c_.table->Edit();
        SetDataStatus({ndsModify});
        focusFirstInput();
        noteStartingTexts();
    } else {
        save();
    }
}

QString TLedgerEditor::exportName(const QWidget* grid) const {
    if (grid != c_.listGrid) return {};
    QStringList parts{c_.listTitle};
    if (!c_.radioAll->isChecked()) {
        for (const QWidget* input : c_.filterInputs) parts << displayedText(input);
    }
    return parts.join(QLatin1Char('-'));
}

void TLedgerEditor::focusFirstInput() {
    // The record is typed from the top input down; the first one is listed first.
    if (!c_.requiredInputs.isEmpty()) c_.requiredInputs.first()->setFocus(Qt::OtherFocusReason);
}

void TLedgerEditor::Btn_DelClick() {
    if (NowDataStatus == TNowDataStatus{ndsNormal}) {
        const auto answer = Dialogs::message(tr("确认"), deleteQuestion(), Dialogs::Icon::Question,
                                             Dialogs::Buttons::YesNo, Dialogs::Answer::Yes);
        if (answer != Dialogs::Answer::Yes) return;
        // Also when another copy changed the record first: the table has been read again
        // then, and the list must show the same.
        const auto listAfter = qScopeGuard([this] { guardedCall([this] { rereadList(); }); });
        c_.table->Delete();
        setStatusText(tr("已移到回收站；编辑 → 撤销删除 (Ctrl+Z) 可以还原"));
    } else {
        cancel();
    }
}

QString TLedgerEditor::deleteQuestion() const {
    QString question = tr("真的删除吗?");
    if (c_.table->IsEmpty()) return question;
    question += tr("\n删除的记录移到回收站，可以从那里还原。\n");
    // What the list shows of the record, the note aside.
    for (const TDBGridColumn& column : c_.listGrid->dataModel()->configuredColumns()) {
        if (column.fieldName == QLatin1String("beizhu")) continue;
        question += tr("\n%1：%2").arg(column.title, c_.table->FieldByName(column.fieldName)->AsString());
    }
    return question;
}

void TLedgerEditor::Radio_Btn_allClick() {
    for (QWidget* input : c_.filterInputs) input->setEnabled(!c_.radioAll->isChecked());
    c_.listGrid->setDataSource(c_.tableSource);
    updateActingButtons();
}

bool TLedgerEditor::showRecord(qint64 id) {
    if (NowDataStatus != TNowDataStatus{ndsNormal}) return false;
    // A record written since the table was read is found once it is read again.
    if (!c_.table->LocateRowid(id)) {
        c_.table->Refresh();
        if (!c_.table->LocateRowid(id)) return false;
    }
    c_.radioAll->setChecked(true);
    Radio_Btn_allClick();
    recordShown();
    return true;
}

void TLedgerEditor::Radio_Btn_MonthClick() {
    for (QWidget* input : c_.filterInputs) input->setEnabled(c_.radioMonth->isChecked());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    c_.yearSpin->setText(CopyText(today, 1, 4));
    c_.monthCombo->setCurrentText(CopyText(today, 6, 2));
    runMonthQuery(c_.monthOrdering.monthClick);
    showFilteredList();
}

void TLedgerEditor::SpEdit_YearChange() {
    runMonthQuery(c_.monthOrdering.yearChange);
    showFilteredList();
}

void TLedgerEditor::CmbBx_MonthChange() {
    runMonthQuery(c_.monthOrdering.monthChange);
    showFilteredList();
}

void TLedgerEditor::showFilteredList() {
    c_.listGrid->setDataSource(c_.filterSource);
    alignListAndTable(0);
}

void TLedgerEditor::rereadList() {
    if (!listFiltered()) return;
    const int row = c_.filterQuery->bufferIndex();
    {
        const QScopedValueRollback quiet(aligning_, true);
        c_.filterQuery->Close();
        c_.filterQuery->Open();
    }
    alignListAndTable(row);
}

bool TLedgerEditor::listFiltered() const {
    return c_.filterSource && c_.filterQuery && c_.listGrid->dataSource() == c_.filterSource &&
           c_.filterQuery->Active();
}

// The list knows its records' Ids without reading their values, which it reads only for
// the rows in view.
qint64 TLedgerEditor::listedRowid(int row) const { return c_.filterQuery->bufferRowid(row); }

int TLedgerEditor::listRowOf(qint64 rowid) const {
    if (rowid <= 0) return -1;
    return c_.filterQuery->bufferIndexOf(rowid);
}

void TLedgerEditor::alignListAndTable(int preferredRow) {
    if (listFiltered()) {
        const QScopedValueRollback quiet(aligning_, true);
        TQuery* list = c_.filterQuery;
        const int tableRow = listRowOf(c_.table->CurrentRowid());
        if (tableRow >= 0) {
            list->moveToBufferIndex(tableRow);
        } else if (list->bufferCount() > 0) {
            list->moveToBufferIndex(std::clamp(preferredRow, 0, list->bufferCount() - 1));
            takeListedRecord();
        }
        heldListRow_ = list->bufferIndex();
    }
    updateActingButtons();
}

void TLedgerEditor::takeListedRecord(bool listReadAgain) {
    // A record being added or changed is ended by its own save or cancel alone.
    if (c_.table->Editing()) return;
    const qint64 rowid = listedRowid(c_.filterQuery->bufferIndex());
    if (rowid <= 0 || c_.table->CurrentRowid() == rowid || c_.table->LocateRowid(rowid)) return;
    // Written by another copy after the table was read: the table is read again.
    c_.table->Refresh();
    if (c_.table->LocateRowid(rowid) || listReadAgain) return;
    // Deleted by another copy meanwhile: the list is read again, to show what is stored.
    const int row = c_.filterQuery->bufferIndex();
    c_.filterQuery->Close();
    c_.filterQuery->Open();
    c_.filterQuery->moveToBufferIndex(std::clamp(row, 0, std::max(0, c_.filterQuery->bufferCount() - 1)));
    takeListedRecord(true);
}

void TLedgerEditor::listRowChosen() {
    if (aligning_ || !listFiltered()) return;
    const QScopedValueRollback quiet(aligning_, true);
    TQuery* list = c_.filterQuery;
    if (c_.table->Editing()) {
        // While a record is added or changed the list holds still, as the whole table's does.
        if (heldListRow_ >= 0 && heldListRow_ < list->bufferCount()) list->moveToBufferIndex(heldListRow_);
        return;
    }
    takeListedRecord();
    heldListRow_ = list->bufferIndex();
    updateActingButtons();
}

void TLedgerEditor::updateActingButtons() {
    if (!(NowDataStatus == TNowDataStatus{ndsNormal})) return;
    const bool nothingListed = listFiltered() && c_.filterQuery->bufferCount() == 0;
    c_.btnEdit->setEnabled(!nothingListed);
    c_.btnDel->setEnabled(!nothingListed);
}

namespace {

bool isDigits(const QString& text, int length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

void TLedgerEditor::runMonthQuery(bool orderByDate) {
    const QString yearText = c_.yearSpin->text();
    const QString monthText = c_.monthCombo->currentText();
    const QString yearMonth = yearText + QLatin1Char('-') + monthText;
    if (isDigits(yearText, 4) && isDigits(monthText, 2)) {
        // The schema keeps every stored date a whole yyyy-MM-dd text, in which such a
        // year-month can only stand at the start: the records whose date contains it are the
        // month's range, which the date index finds without reading the whole ledger.
        runFilterQuery(QStringLiteral("riqi between :first and :last"),
                       {{QStringLiteral("first"), yearMonth + QStringLiteral("-01")},
                        {QStringLiteral("last"), yearMonth + QStringLiteral("-31")}},
                       orderByDate);
        return;
    }
    runFilterQuery(QStringLiteral("riqi like :month"),
                   {{QStringLiteral("month"), QLatin1Char('%') + yearMonth + QLatin1Char('%')}},
                   orderByDate);
}

void TLedgerEditor::runFilterQuery(const QString& condition, const QVariantMap& parameters,
                                   bool orderByDate) {
    TQuery* query = c_.filterQuery;
    // The list is lined up with the table by the caller, once it is shown.
    const QScopedValueRollback quiet(aligning_, true);
    // Only the rows in view are read: a month of a large ledger lists at once. Records of
    // one date stand in the order they were added, as the date index on the date alone gave
    // them; without a date order the list is the table's, by rowid. The table's name is the
    // editor's own constant; every value is a bound parameter.
    query->setTableSelection(c_.table->TableName(), condition,
                             orderByDate ? QStringLiteral("riqi, rowid") : QStringLiteral("rowid"));
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        query->setParameter(it.key(), it.value());
    query->Open();
}

void TLedgerEditor::addMonthListColumns(TDBGrid* grid) {
    grid->setReadOnly(true);
    // The grid widens a column where its texts need more, so a date is never cut.
    const int date = grid->addColumn(QStringLiteral("riqi"), tr("日期"), 60);
    grid->setColumnAlignment(date, Qt::AlignCenter);
    grid->addColumn(QStringLiteral("renyuan"), tr("人员"));
    grid->addColumn(QStringLiteral("xiangmu"), tr("项目"), 100);
    grid->addColumn(QStringLiteral("jine"), tr("金额"));
    grid->addColumn(QStringLiteral("beizhu"), tr("备注"), 160);
}

void TLedgerEditor::fillDisplayedItems(TQuery* query, const QString& optionTable, TDBComboBox* combo) {
    query->Close();
    query->SQL_Clear();
    query->SQL_Add(QStringLiteral("select * from %1 where display=True").arg(optionTable));
    query->Open();
    combo->clear();
    combo->setText(QString());
    combo->addItems(QueryColumnToList(query, QStringLiteral("xiangmu")));
    query->Close();
    query->SQL_Clear();
}

// ---- fast entry ----

void TLedgerEditor::setUpFastEntry() {
    for (QWidget* input : inputsTopToBottom()) {
        input->installEventFilter(this);
        if (auto* date = qobject_cast<TDateEdit*>(input)) date->lineEdit()->installEventFilter(this);
    }
    QWidget* area = panChild() ? panChild() : this;
    const auto shortcut = [this, area](const QKeySequence& keys, auto handler, QWidget* on = nullptr) {
        auto* s = new QShortcut(keys, on ? on : area, nullptr, nullptr,
                                on ? Qt::WidgetShortcut : Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, guarded(handler));
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { pressIfOffered(c_.btnNew, tr("新建")); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { pressIfOffered(c_.btnEdit, tr("修改")); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveFromKeyboard(); });
    shortcut(QKeySequence(Qt::Key_F5), [this] { readListAgain(); });
    shortcut(QKeySequence(Qt::Key_Escape), [this] { cancelFromKeyboard(); });
    shortcut(QKeySequence(Qt::Key_Delete), [this] { pressIfOffered(c_.btnDel, tr("删除")); }, c_.listGrid);
    c_.listGrid->setToolTip(tr("按 F5 重新读取列表；按 Delete 删除选中的记录"));
}

void TLedgerEditor::setUpSuggestions() {
    auto* item = qobject_cast<TDBComboBox*>(inputForField(QStringLiteral("xiangmu")));
    auto* note = qobject_cast<TDBMemo*>(inputForField(QStringLiteral("beizhu")));
    if (!item || !note) return;
    // Installed after the Enter chain's filter, so that it sees each key first.
    suggestions_ = new TEntrySuggestions(
        c_.personCombo, item, note,
        [this] { return NowDataStatus == TNowDataStatus{ndsAppend} || NowDataStatus == TNowDataStatus{ndsModify}; },
        [this] { return c_.table; }, this);
}

QList<QWidget*> TLedgerEditor::inputsTopToBottom() const {
    QList<QWidget*> inputs;
    for (QWidget* child : c_.inputPanel->findChildren<QWidget*>())
        if (dynamic_cast<TDataAwareInput*>(child)) inputs << child;
    const auto top = [this](const QWidget* w) { return w->mapTo(c_.inputPanel, QPoint(0, 0)).y(); };
    std::stable_sort(inputs.begin(), inputs.end(), [&](QWidget* a, QWidget* b) { return top(a) < top(b); });
    return inputs;
}

QWidget* TLedgerEditor::inputForField(const QString& fieldName) const {
    for (QWidget* input : inputsTopToBottom())
        if (dynamic_cast<TDataAwareInput*>(input)->dataField() == fieldName) return input;
    return nullptr;
}

QWidget* TLedgerEditor::inputOf(QObject* watched) const {
    for (QWidget* input : inputsTopToBottom()) {
        if (watched == input) return input;
        if (auto* date = qobject_cast<TDateEdit*>(input); date && watched == date->lineEdit()) return input;
    }
    return nullptr;
}

bool TLedgerEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && isLedgerButton(watched)) {
        // A double click is one click: its second press would act on the caption that the
        // first click just put on the button (修改 after 保存, 新建 after 保存 of a new record).
        // The button lets go of that press, so the release that follows clicks nothing.
        static_cast<QPushButton*>(watched)->setDown(false);
        return true;
    }
    if (event->type() != QEvent::KeyPress || NowDataStatus == TNowDataStatus{ndsNormal} || NowDataStatus.isEmpty())
        return THostedView::eventFilter(watched, event);
    QWidget* input = inputOf(watched);
    if (!input) return THostedView::eventFilter(watched, event);
    bool handled = false;
    // Called by Qt: nothing may leave this frame, so errors are reported here.
    guardedCall([&] { handled = handleInputKey(input, static_cast<QKeyEvent*>(event)); });
    return handled || THostedView::eventFilter(watched, event);
}

bool TLedgerEditor::handleInputKey(QWidget* input, const QKeyEvent* key) {
    if (!isEnter(key)) return false;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier) {
        saveFromKeyboard();
        return true;
    }
    const QList<QWidget*> inputs = inputsTopToBottom();
    const bool last = input == inputs.last();
    if (auto* memo = qobject_cast<TDBMemo*>(input); memo && modifiers == Qt::ShiftModifier) {
        // A new line of the note, as a plain line break rather than the editor's own.
        memo->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    if (modifiers != Qt::NoModifier) return false;
    if (last) {
        saveFromKeyboard();
        return true;
    }
    // Leaving the input writes what it holds, as Tab would.
    inputs.at(inputs.indexOf(input) + 1)->setFocus(Qt::TabFocusReason);
    return true;
}

bool TLedgerEditor::isLedgerButton(const QObject* object) const {
    return object && (object == c_.btnNew || object == c_.btnEdit || object == c_.btnDel);
}

QPushButton* TLedgerEditor::saveButton() const {
    for (QPushButton* button : {c_.btnNew, c_.btnEdit})
        if (button->text() == tr("保存") && button->isEnabled()) return button;
    return nullptr;
}

// Keys reach a button only where the user could press it: enabled, with the caption that
// does what the key says, on the page that is shown.
void TLedgerEditor::pressIfOffered(QPushButton* button, const QString& caption) {
    if (button->isEnabled() && button->text() == caption && button->isVisibleTo(panChild()))
        button->click();
}

void TLedgerEditor::saveFromKeyboard() {
    QPushButton* button = saveButton();
    if (!button || !button->isVisibleTo(panChild())) return;
    const bool adding = NowDataStatus == TNowDataStatus{ndsAppend};
    QWidget* dateInput = inputForField(QStringLiteral("riqi"));
    const QString date = displayedText(dateInput);
    const QString person = c_.personCombo->text();
    // The input with the focus writes what it holds, as a click on 保存 would make it.
    writeInputsToRecord();
    save();
    if (!adding || !(NowDataStatus == TNowDataStatus{ndsNormal})) return;
    Btn_NewClick();
    if (auto* dateEdit = qobject_cast<TDateEdit*>(dateInput)) dateEdit->setText(date);
    c_.personCombo->setText(person);
    noteStartingTexts();
    if (QWidget* item = inputForField(QStringLiteral("xiangmu"))) item->setFocus(Qt::TabFocusReason);
}

void TLedgerEditor::noteStartingTexts() {
    startingTexts_.clear();
    for (QWidget* input : inputsTopToBottom()) startingTexts_.insert(input, displayedText(input));
}

bool TLedgerEditor::somethingTyped() const {
    for (QWidget* input : inputsTopToBottom())
        if (displayedText(input) != startingTexts_.value(input)) return true;
    return false;
}

void TLedgerEditor::cancelFromKeyboard() {
    if (c_.btnDel->text() != tr("撤销") || !c_.btnDel->isVisibleTo(panChild())) return;
    if (somethingTyped() && Dialogs::question(tr("确认"), tr("放弃正在输入的内容吗?"),
                                              Dialogs::Answer::No) != Dialogs::Answer::Yes)
        return;
    cancel();
}

void TLedgerEditor::readListAgain() {
    if (!c_.table->Editing()) c_.table->Refresh();
    rereadList();
}
