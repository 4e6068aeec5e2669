#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class TDataSet;

enum class TFieldType { ftString, ftFloat, ftDate, ftBoolean, ftInteger, ftAutoInc };

// One column of a dataset, read and written through the dataset's current record.
class TField {
public:
    TField(TDataSet* dataSet, int index, QString fieldName, TFieldType type, int size = 0);

    TDataSet* DataSet() const { return dataSet_; }
    int Index() const { return index_; }
    const QString& FieldName() const { return fieldName_; }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }

    // The component name (Tbl_Incomejine); empty for fields made from the table's columns.
    const QString& Name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    bool ReadOnly() const { return readOnly_ || type_ == TFieldType::ftAutoInc; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // How grids align the field's cells: numbers right, everything else left, unless set.
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }

    QVariant Value() const;
    bool IsNull() const;

    // The field's text; a null reads as the empty text.
    QString AsString() const;
    // The value converted to text as a variant would be; a null raises EDatabaseError.
    QString ValueAsText() const;
    // A null reads 0.
    double AsFloat() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    // What a grid cell shows: amounts as number text, booleans as True/False.
    QString DisplayText() const;
    // The same text for any stored value of this field, current record or not.
    QString TextOf(const QVariant& value) const;

    // Writing needs the dataset in insert or edit state. Text is converted to the field's
    // type; an empty text clears the field; a text of another type raises EConvertError.
    void setAsString(const QString& text);
    void setAsFloat(double value);
    void setAsDate(const QDate& date);
    void setAsBoolean(bool value);
    void setValue(const QVariant& value);
    void Clear();

    // Converts a stored value to this field's type (used when reading records).
    QVariant fromStorage(const QVariant& stored) const;

private:
    TDataSet* dataSet_;
    int index_;
    QString fieldName_;
    QString name_;
    TFieldType type_;
    int size_;
    bool readOnly_ = false;
    Qt::Alignment alignment_;
};
