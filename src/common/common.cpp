/*
 * Helpers shared by the views for reading dataset columns, totalling grids and swapping hosted
 * panels. The column readers and SumQueryField() go through scanColumn(), which walks the
 * dataset's own cursor and then restores it. Amounts are added with TExactSum and written back as
 * text. The grid routines work on the cells in place, and HostView() first has the earlier view
 * close itself through its own button.
 */
#include "common/common.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QWidget>

#include "data/ledger/exactsum.h"
#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "kit/stringgrid.h"

namespace {

// Reads one text per record, then puts the cursor back on the record it was on.
template <class ReadText>
QStringList scanColumn(TDataSet* dataSet, ReadText readText) {
    QStringList texts;
    // The scan moves the dataset's real cursor, so the record number is kept. Zero or less means
    // there is no record to go back to, as in an empty dataset.
    const int keep = dataSet->RecNo();
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) texts << readText();
    if (keep > 0) dataSet->setRecNo(keep);
    return texts;
}

}  // namespace

QStringList TableColumnToList(TTable* table, const QString& fieldName) {
    TField* field = table->FieldByName(fieldName);
    return scanColumn(table, [field] { return field->ValueAsText(); });
}

QStringList QueryColumnToList(TQuery* query, const QString& fieldName) {
    TField* field = query->FieldByName(fieldName);
    return scanColumn(query, [field] { return field->ValueAsText(); });
}

QStringList TablePairToList(TTable* table, const QString& firstField, const QString& secondField) {
    TField* first = table->FieldByName(firstField);
    TField* second = table->FieldByName(secondField);
    return scanColumn(table, [first, second] {
        // Joined as values: a null on either side makes the whole text null.
        return first->ValueAsText() + QLatin1Char('-') + second->ValueAsText();
    });
}

void FillFamilyCombo(QComboBox* combo) {
    // Clearing the list would also lose what the user typed, so the text is saved first and
    // restored where the combo has an editable text.
    const QString shown = combo->currentText();
    combo->clear();
    combo->addItems(TableColumnToList(dataFm->Tbl_family_option, QStringLiteral("xm")));
    if (combo->isEditable()) combo->setEditText(shown);
}

QString CopyText(const QString& text, int position, int count) {
    // A start below 1 moves to 1 without shortening the count: "abcde" from -1 for 3 gives "abc".
    // Past the end the result is empty, and from 4 for 10 it is "de".
    if (position < 1) position = 1;
    if (count < 1 || position > text.size()) return {};
    return text.mid(position - 1, count);
}

QString TwoDigits(int number) {
    return number >= 10 ? QString::number(number) : QLatin1Char('0') + QString::number(number);
}

QString SumQueryField(TDataSet* query, const QString& fieldName) {
    if (!query->Active()) return {};
    TField* field = query->FieldByName(fieldName);
    TExactSum sum;
    // Used here for its walk and cursor restore; the empty texts it collects are dropped.
    scanColumn(query, [&] {
        sum.add(field->AsFloat());
        return QString();
    });
    return FloatToStr(sum.value());
}

void FillGridTotals(TStringGrid* grid) {
    const int cols = grid->ColCount();
    const int rows = grid->RowCount();
    // Row 0 and column 0 are headings and the last ones hold totals, so at least three of each are
    // needed for one amount cell.
    if (cols <= 2 || rows <= 2) return;
    // Amounts 1, 2 over 3, 4 in a 4 x 4 grid give column totals 4 and 6, row totals 3 and 7, and
    // 10 in the corner.
    for (int c = 1; c <= cols - 2; ++c) {
        TExactSum sum;
        for (int r = 1; r <= rows - 2; ++r) sum.add(StrToFloat(grid->Cells(c, r)));
        grid->setCells(c, rows - 1, FloatToStr(sum.value()));
    }
    for (int r = 1; r <= rows - 2; ++r) {
        TExactSum sum;
        for (int c = 1; c <= cols - 2; ++c) sum.add(StrToFloat(grid->Cells(c, r)));
        grid->setCells(cols - 1, r, FloatToStr(sum.value()));
    }
    TExactSum total;
    // Reads the column totals written by the first loop, so it has to run after it.
    for (int c = 1; c <= cols - 2; ++c) total.add(StrToFloat(grid->Cells(c, rows - 1)));
    grid->setCells(cols - 1, rows - 1, FloatToStr(total.value()));
}

int DaysInMonth(int year, unsigned short month) {
    // Keeps the table index within 0 to 11. A negative month wraps to a large unsigned value and
    // so also gives 0.
    if (month == 0 || month > 12) return 0;
    const auto y = static_cast<unsigned short>(year);
    // Century years are leap years only when divisible by 400: February has 29 days in 2000 but 28
    // in 1900.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap ? 29 : days[month - 1];
}

double TextToFloat(const QString& text) { return text.isEmpty() ? 0 : StrToFloat(text); }

bool GridHasAmounts(TStringGrid* grid) {
    const int rows = grid->RowCount();
    if (rows <= 1) return false;
    TExactSum sum;
    // Tests the sum, not the cells one by one, so 5 and -5 count as no amounts. Empty cells add 0.
    for (int r = 1; r <= rows - 1; ++r) sum.add(TextToFloat(grid->Cells(1, r)));
    return sum.value() != 0;
}

void ResetGrid(TStringGrid* grid) {
    // Blanking comes before shrinking, while the loops can still reach the cells outside the final
    // 2 x 2.
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c) grid->setCells(c, r, QString());
    grid->setColCount(2);
    grid->setRowCount(2);
}

void ShowNoData(TStringGrid* grid, int cols, int rows) {
    ResetGrid(grid);
    grid->setRowCount(rows);
    grid->setColCount(cols);
    grid->setCells(0, 0, QCoreApplication::translate("Common", "无统计数据"));
}

void HandBackHostedView(QWidget* host) {
    // Copy the list first: handing a view back removes its panel from host.
    const QList<QWidget*> children = host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->objectName() != QLatin1String("panChild")) continue;
        // Direct children only, so a cmdClose inside a nested panel is not clicked.
        const QList<QAbstractButton*> buttons =
            child->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
        for (QAbstractButton* button : buttons)
            if (button->objectName() == QLatin1String("cmdClose")) button->click();
    }
}

void HostView(QWidget* panel, QWidget* host) {
    // Must come before setParent(): a new panel that is itself named panChild would otherwise be
    // found in host and closed.
    HandBackHostedView(host);
    panel->setParent(host);
    if (host->layout()) host->layout()->addWidget(panel);
    panel->move(0, 0);
    // setParent() hides a widget, so it has to be shown again. The move places it at the top left
    // when host has no layout.
    panel->show();
}
