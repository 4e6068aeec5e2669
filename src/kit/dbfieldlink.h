#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;
class TDataSet;
#include "data/engine/datasource.h"
class TField;

// The binding of one text control to one field of a data source, shared by every
// data-aware input. It shows the current record's field text, puts the dataset into edit
// when the user changes the text in browse state, and writes the text into the field on
// leaving the control, on Enter and whenever the dataset collects its controls' values
// (UpdateRecord, which Post runs first). Any difference between the control's text and the
// field's text while the dataset is inserting or editing counts as pending, so texts set by
// the program are written as well as typed ones.
class TFieldLink : public QObject, public TDataLink {
    Q_OBJECT
public:
    struct Access {
        std::function<QString()> text;
        std::function<void(const QString&)> setText;
        // A read-only or disabled control never starts an edit; a read-only one never writes.
        std::function<bool()> readOnly;
        std::function<bool()> enabled;
    };

    TFieldLink(QWidget* control, Access access);
    ~TFieldLink() override;

    TDataSource* dataSource() const { return source_; }
    void setDataSource(TDataSource* source);
    const QString& dataField() const { return fieldName_; }
    void setDataField(const QString& fieldName);

    TDataSet* dataSet() const;
    // Null while the dataset is closed or has no field of that name.
    TField* field() const;
    bool editing() const;

    // Focus leaving `widget` writes the text; so does Enter when enterWrites is set.
    void watch(QWidget* widget, bool enterWrites);

    // The control's text was changed by the user.
    void userChanged();
    // Shows the current record's field text in the control.
    void refresh();
    // Writes a pending text into the field; a text the field refuses raises EConvertError.
    void updateRecord();
    void UpdateData() override { updateRecord(); }
    // The same, with a refused text shown in the standard error report.
    void updateRecordReported();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fieldChanged(TField* field);
    void stateChanged();

    QWidget* control_;
    Access access_;
    QPointer<TDataSource> source_;
    QString fieldName_;
    QPointer<QWidget> enterWidget_;
    bool refreshing_ = false;
    bool writing_ = false;
    bool autoEditing_ = false;
};
