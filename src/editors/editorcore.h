#pragma once

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QtGlobal>
#include <initializer_list>

#include "common/hostedview.h"

class QComboBox;
class QKeyEvent;
class QPushButton;
class QRadioButton;
class TDataSource;
class TEntrySuggestions;
class TDBComboBox;
class TDBGrid;
class TPanel;
class TQuery;
class TSpinEdit;
class TTable;

enum TNowDataStatusMember : quint8 { ndsNormal, ndsAppend, ndsModify };

// The editing state of a ledger editor: a set over the three members in one byte (bit 0
// normal, bit 1 append, bit 2 modify). Only one-member values are ever stored, and values
// are compared as a whole; the empty set is the state of an editor not yet prepared.
class TNowDataStatus {
public:
    constexpr TNowDataStatus() = default;
    constexpr TNowDataStatus(std::initializer_list<TNowDataStatusMember> members) {
        for (TNowDataStatusMember m : members) bits_ |= quint8(1u << m);
    }
    static constexpr TNowDataStatus fromBits(quint8 bits) {
        TNowDataStatus s;
        s.bits_ = bits;
        return s;
    }
    constexpr quint8 bits() const { return bits_; }
    constexpr bool isEmpty() const { return bits_ == 0; }
    friend constexpr bool operator==(TNowDataStatus, TNowDataStatus) = default;

private:
    quint8 bits_ = 0;
};
static_assert(sizeof(TNowDataStatus) == 1);

// Which of the month filter's three handlers order the filtered list by date; the others
// list the month's records in the order the database returns them.
struct TMonthOrdering {
    bool monthClick = false;
    bool yearChange = false;
    bool monthChange = false;
};

// The controls and datasets a ledger editor hands to the shared core. Inputs are listed
// in the order the completeness check reads them; the memo is never one of them.
struct TLedgerControls {
    TPanel* inputPanel = nullptr;   // Pnl_Left_Middle
    QPushButton* btnNew = nullptr;  // Btn_New
    QPushButton* btnEdit = nullptr; // Btn_Edit
    QPushButton* btnDel = nullptr;  // Btn_Del
    // Buttons draw the pictures of ImgLst at the indices SetDataStatus gives them; false
    // for buttons with fixed pictures of their own (the indices are still recorded).
    bool buttonsUseImgLst = true;
    QList<QWidget*> requiredInputs;
    TDBComboBox* personCombo = nullptr; // CmbBx_Renyuan

    TTable* table = nullptr;
    TDataSource* tableSource = nullptr;
    TQuery* filterQuery = nullptr;
    TDataSource* filterSource = nullptr;
    TDBGrid* listGrid = nullptr;
    // What the list is called in the name of its CSV file (收入列表 …).
    QString listTitle;

    QRadioButton* radioAll = nullptr; // Radio_Btn_all
    // Enabled while the list is filtered, disabled while it shows the whole table.
    QList<QWidget*> filterInputs;

    // The month filter, for editors that have one.
    QRadioButton* radioMonth = nullptr; // Radio_Btn_Month
    TSpinEdit* yearSpin = nullptr;      // SpEdit_Year
    QComboBox* monthCombo = nullptr;    // CmbBx_Month
    TMonthOrdering monthOrdering;
};

// The ten 16 x 16 button pictures, enabled and disabled in pairs: 0/1 new, 2/3 modify,
// 4/5 save, 6/7 delete, 8/9 cancel.
QList<QPixmap> LedgerButtonImages();
// A 32 x 32 round badge with a short text, for the picture in an editor's top corner.
QPixmap LedgerBadge(const QColor& color, const QString& text, int size = 32);

// The design shared by the record editors: a panel of data-aware inputs on one table,
// three buttons that act as new / modify / delete while browsing and as save / cancel
// while a record is added or modified, and a list grid switched between the whole table
// and a filter query. An editor calls setupLedger() once its design is built and puts its
// own preparation into FirstRunSteps().
class TLedgerEditor : public THostedView {
    Q_OBJECT
public:
    explicit TLedgerEditor(QWidget* parent = nullptr);

    // Shared steps 10 (normal state), 20 (family names), 30 (person text), then the
    // editor's own steps, then 100 and Timer1. A record left pending by an earlier view of
    // the editor is taken up: the view opens in append or modify with that record.
    void FirstRun() override;
    // Binds an editor built before the data module to its data, so that its list is there
    // for the editor's next instance to take over (an editor already bound is left alone).
    void prepareList();
    // Hands the view back; a pending record keeps what the inputs hold and stays pending.
    void cmdCloseClick() override;
    // The list's title, and while it is filtered the filter's texts: 支出列表-2026-12.
    QString exportName(const QWidget* grid) const override;

    TNowDataStatus nowDataStatus() const { return NowDataStatus; }

    void Btn_NewClick();
    void Btn_EditClick();
    void Btn_DelClick();
    void Radio_Btn_allClick();
    // Lists the whole table with the record of this Id as the current record, for a record
    // found elsewhere (the find view). False, and the editor as it was, when the table no
    // longer holds it or a record being added or modified keeps the editor where it is.
    bool showRecord(qint64 id);
    void Radio_Btn_MonthClick();
    void SpEdit_YearChange();
    void CmbBx_MonthChange();

    QList<QPixmap> ImgLst;

    // Reads the table and the shown list again (F5); a pending record stays as it is.
    void readListAgain();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Wires the buttons, the radio buttons and the month filter to the handlers.
    void setupLedger(const TLedgerControls& controls);
    const TLedgerControls& ledger() const { return c_; }
    // The datasets come from the data module, which may not exist yet when the view is
    // built; bindData() (called by FirstRun when nothing is bound) binds them then.
    void setLedgerData(TTable* table, TDataSource* tableSource, TQuery* filterQuery,
                       TDataSource* filterSource);
    virtual void bindData() {}

    // The editor's own FirstRun steps, reporting from 40 up to 90.
    virtual void FirstRunSteps() {}
    // A record of the editor's table has just been stored by 保存 and is the current one.
    virtual void recordSaved() {}
    // showRecord made a record found elsewhere the current one.
    virtual void recordShown() {}

    void SetDataStatus(TNowDataStatus status);
    // True when every required input shows some text; otherwise tells the user once.
    bool dataComplete() const;
    // Runs the filter query: all columns of the table's records meeting the condition,
    // its values bound as parameters. The grid's source is left to the caller.
    void runFilterQuery(const QString& condition, const QVariantMap& parameters, bool orderByDate);
    // The records whose date text contains the year spin's and month combo's year-month.
    void runMonthQuery(bool orderByDate);
    // Shows the filter query's list in the grid. From then on the record in the inputs, and
    // the one 修改 and 删除 act on, is the row chosen in that list.
    void showFilteredList();
    // Reads a shown filtered list again after a write, so that it lists what is stored; the
    // chosen row stays on its record where that is still listed.
    void rereadList();

    // The list of an editor with a month filter: date (centred), person, item, amount, note.
    static void addMonthListColumns(TDBGrid* grid);
    // Fills an item combo with the items the option table marks for display, through the
    // given query, which is left closed and empty; the combo's text is cleared.
    static void fillDisplayedItems(TQuery* query, const QString& optionTable, TDBComboBox* combo);

private:
    void save();
    void cancel();
    // After 新建 and 修改: the first input of the record (requiredInputs' first) takes the focus.
    void focusFirstInput();
    // The state that the table's pending record calls for: append, modify or normal.
    TNowDataStatus tableStatus() const;
    // The view follows its table when the pending record ends or changes kind by other
    // means than its buttons (a save that found the record deleted, tables closed).
    void followTable();
    void writeInputsToRecord();

    bool listFiltered() const;
    // The Id of a listed record; 0 when the list has no such row.
    qint64 listedRowid(int row) const;
    int listRowOf(qint64 rowid) const;
    // The list's chosen row and the table's current record made the same: the table's
    // record where it is listed, otherwise the record at preferredRow of the list.
    void alignListAndTable(int preferredRow);
    // The table moves to the record chosen in the list.
    void takeListedRecord(bool listReadAgain = false);
    // A row of the shown filtered list was chosen (or the list moved).
    void listRowChosen();
    // With nothing listed, 修改 and 删除 have no record to act on.
    void updateActingButtons();
    // 删除's question, naming the record it deletes and saying that it goes to the trash.
    QString deleteQuestion() const;

    // Fast entry from the keyboard.
    void setUpFastEntry();
    // The person, item and note suggestions.
    void setUpSuggestions();
    // The inputs of the panel from top to bottom, as the Enter chain walks them.
    QList<QWidget*> inputsTopToBottom() const;
    QWidget* inputForField(const QString& fieldName) const;
    // The input a key event reached, or null when it reached none of the panel's inputs.
    QWidget* inputOf(QObject* watched) const;
    bool handleInputKey(QWidget* input, const QKeyEvent* key);
    // 保存 from the keyboard; a new record saved so starts the next one at once, with its
    // date and person kept and the focus on the item.
    void saveFromKeyboard();
    // 撤销 from the keyboard, asking first when something was typed.
    void cancelFromKeyboard();
    bool somethingTyped() const;
    // What the inputs show when a record is started, against which somethingTyped tells.
    void noteStartingTexts();
    QPushButton* saveButton() const;
    // 新建, 修改 or 删除 (whatever each says at the moment).
    bool isLedgerButton(const QObject* object) const;
    void pressIfOffered(QPushButton* button, const QString& caption);

    TLedgerControls c_;
    TNowDataStatus NowDataStatus;
    // The list's row of the record being added or changed, where the list holds still.
    int heldListRow_ = -1;
    bool aligning_ = false;
    QHash<QWidget*, QString> startingTexts_;
    TEntrySuggestions* suggestions_ = nullptr;
};
