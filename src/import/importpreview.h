#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStyledItemDelegate>
#include <optional>

#include "data/bills/billimport.h"

// Every row of a planned import as the preview table shows it; the decision and the item
// are edited in place. The plan itself lives with the window. The user's edits outlive a new
// plan of the same rows (another item for the rest, new rules, an import just stored). In a file
// of another program, an item set by hand goes for the other rows of its category too.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Line, Decision, Ledger, Date, Amount, Person, Item, Basis, Category, Note, Reason, ColumnCount };
    // The choices an editable cell offers, for the delegate's combo box.
    static constexpr int ChoicesRole = Qt::UserRole + 1;

    explicit ImportPreviewModel(QObject* parent = nullptr);

    // Shows a plan. With keepEdits, the plan holds the rows shown before, decided anew: what
    // the user set by hand is set again wherever the row still takes it.
    void setPlan(ImportPlan* plan, const ItemChooser* chooser, bool keepEdits = false);
    // The member a row without a person of its own goes under.
    void setDefaultPerson(const QString& renyuan);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void planEdited();

private:
    // What the user set on one row.
    struct Edit {
        std::optional<bool> included;  // 导入, or left out
        std::optional<QString> item;
    };

    QString text(const PlannedRow& row, int column) const;
    QStringList decisionChoices(int row) const;
    void include(int row, bool included);
    bool spreadByCategory(int origin);
    void applyEdits();
    void collectNewItems();
    QStringList itemChoices(ImportLedger ledger) const;
    bool offersItem(ImportLedger ledger, const QString& item) const;

    ImportPlan* plan_ = nullptr;
    const ItemChooser* chooser_ = nullptr;
    QList<ImportDecision> planned_;  // what the rules decided, before the user's edits
    QHash<int, Edit> edits_;         // by row
    QHash<int, int> followers_;      // a row of a category -> the row whose hand choice it took
    // The items the plan's rows would create, per ledger, in the order of their first row.
    QHash<ImportLedger, QStringList> newItems_;
    QString defaultPerson_;
};

// A combo box over the choices the model offers for a cell.
class ChoiceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
