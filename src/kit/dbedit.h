#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "kit/dateedit.h"
#include "kit/dbfieldlink.h"

class TDataSource;
class TField;

// Data-aware inputs: each shows one field of its data source's current record and writes
// into it while the dataset is inserting or editing (see TFieldLink).

// The binding every data-aware input offers; the input creates its link.
class TDataAwareInput {
public:
    TDataSource* dataSource() const { return link_->dataSource(); }
    void setDataSource(TDataSource* source) { link_->setDataSource(source); }
    QString dataField() const { return link_->dataField(); }
    void setDataField(const QString& fieldName) { link_->setDataField(fieldName); }
    TField* field() const { return link_->field(); }
    TFieldLink* link() const { return link_; }

protected:
    TFieldLink* link_ = nullptr;
};

class TDBEdit : public QLineEdit, public TDataAwareInput {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
};

// Enter starts a new line here, so only leaving the memo and UpdateRecord write it.
// Set the text with setText: a change through setPlainText counts as the user's.
class TDBMemo : public QPlainTextEdit, public TDataAwareInput {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);

private:
    bool settingText_ = false;
};

// An editable combo: a list of items to pick from, and any text may be typed. Filling the
// items leaves the displayed text alone (a plain combo would show the first item).
class TDBComboBox : public QComboBox, public TDataAwareInput {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr);

    QString text() const { return currentText(); }
    void setText(const QString& text);

private:
    QString textBeforeInsert_;
};

// A date edit (yyyy-MM-dd, may be blank) bound to a date field.
class TDBDateEdit : public TDateEdit, public TDataAwareInput {
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget* parent = nullptr);
};
