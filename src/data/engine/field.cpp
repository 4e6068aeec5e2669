/*
 * Gives typed access to one column of a dataset's current record. A field holds no value itself:
 * reads fetch it from the dataset by column index, and writes hand it back the same way. The
 * setters all end in setValue, which refuses read-only fields, brings the value to the field's
 * type through fromStorage and checks amounts before the dataset sees anything. Null is kept as an
 * invalid QVariant throughout.
 */
#include "data/engine/field.h"

#include "data/engine/dataset.h"
#include "data/engine/datetext.h"
#include "data/engine/errors.h"
#include "data/engine/numbers.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Float fields hold amounts, which the statistics add up: a value they could not add or
// show is refused where it is entered, with the text the user gave.
void checkAmount(double value, const QString& text) {
    if (!IsStorableAmount(value))
        throw EConvertError(AmountOutOfRangeText(text));
}

}  // namespace

TField::TField(TDataSet* dataSet, int index, QString fieldName, TFieldType type, int size)
    : dataSet_(dataSet), index_(index), fieldName_(std::move(fieldName)), type_(type), size_(size) {}

Qt::Alignment TField::Alignment() const {
    // An alignment never set holds no flags and tests false, so the type decides.
    if (alignment_) return alignment_;
    switch (type_) {
        case TFieldType::ftFloat:
        case TFieldType::ftInteger:
        case TFieldType::ftAutoInc:
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant TField::Value() const { return dataSet_->currentValue(index_); }

bool TField::IsNull() const { return !Value().isValid() || Value().isNull(); }

QString TField::AsString() const { return TextOf(Value()); }

QString TField::TextOf(const QVariant& value) const {
    if (!value.isValid() || value.isNull()) return {};
    switch (type_) {
        case TFieldType::ftFloat:
            return FloatToStr(value.toDouble());
        case TFieldType::ftBoolean:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return value.toString();
    }
}

QString TField::ValueAsText() const {
    if (IsNull())
        throw EDatabaseError(
            QStringLiteral("Field '%1' holds no value (null) and cannot be read as text")
                .arg(fieldName_));
    return AsString();
}

double TField::AsFloat() const {
    const QVariant value = Value();
    if (!value.isValid() || value.isNull()) return 0;
    switch (type_) {
        case TFieldType::ftFloat:
        case TFieldType::ftInteger:
        case TFieldType::ftAutoInc:
            return value.toDouble();
        case TFieldType::ftBoolean:
            return value.toBool() ? 1 : 0;
        default:
            return StrToFloat(value.toString());
    }
}

bool TField::AsBoolean() const {
    const QVariant value = Value();
    return value.isValid() && !value.isNull() && value.toBool();
}

QDate TField::AsDate() const {
    if (IsNull()) return {};
    // Stored text that does not fit the format gives an invalid QDate, as a null does, and raises
    // nothing.
    return QDate::fromString(Value().toString(), kDateFormat);
}

QString TField::DisplayText() const { return AsString(); }

void TField::setAsString(const QString& text) {
    // Only a text of no characters clears the field. Blanks go on to the conversion: a string
    // field stores them, a boolean or integer field raises EConvertError.
    if (text.isEmpty()) {
        Clear();
        return;
    }
    switch (type_) {
        case TFieldType::ftString:
            setValue(text);
            return;
        case TFieldType::ftFloat: {
            const double value = StrToFloat(text);
            checkAmount(value, text);
            setValue(value);
            return;
        }
        case TFieldType::ftDate:
            // Dates are held as text in the one format AsDate parses, so " 2024-02-29 " is stored
            // as "2024-02-29".
            setValue(StrToDate(text).toString(kDateFormat));
            return;
        case TFieldType::ftBoolean: {
            const QString word = text.trimmed();
            if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                setValue(true);
            else if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                setValue(false);
            else
                throw ConvertErrors::notABoolean(text);
            return;
        }
        case TFieldType::ftInteger:
        // An ftAutoInc field is always read-only, so a valid number is still refused by setValue,
        // with EDatabaseError; a bad text raises EConvertError before that.
        case TFieldType::ftAutoInc: {
            bool ok = false;
            // Blanks around the number are dropped and the whole rest must be an integer: " 12 "
            // gives 12, "12.5" is refused.
            const qlonglong number = text.trimmed().toLongLong(&ok);
            if (!ok) throw ConvertErrors::notAnInteger(text);
            setValue(number);
            return;
        }
    }
}

void TField::setAsFloat(double value) {
    if (type_ == TFieldType::ftString)
        setValue(FloatToStr(value));
    else
        setValue(value);
}

void TField::setAsDate(const QDate& date) {
    if (!date.isValid())
        Clear();
    else
        setValue(date.toString(kDateFormat));
}

void TField::setAsBoolean(bool value) { setValue(value); }

void TField::setValue(const QVariant& value) {
    // Comes first, so that Clear is refused on a read-only field too.
    if (ReadOnly())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(fieldName_));
    const QVariant converted = fromStorage(value);
    // setAsString has already checked its amount, quoting the user's text. This check covers
    // setAsFloat and direct calls, where only the number is at hand to quote. A null is invalid
    // after conversion and skips it.
    if (type_ == TFieldType::ftFloat && converted.isValid())
        checkAmount(converted.toDouble(), FloatToStr(converted.toDouble()));
    dataSet_->setCurrentValue(index_, converted);
}

void TField::Clear() { setValue(QVariant()); }

QVariant TField::fromStorage(const QVariant& stored) const {
    if (!stored.isValid() || stored.isNull()) return {};
    switch (type_) {
        case TFieldType::ftString:
        case TFieldType::ftDate:
            return stored.toString();
        case TFieldType::ftFloat:
            return stored.toDouble();
        case TFieldType::ftBoolean:
            // Text counts as true only when it is "true" in any case or exactly "1"; "0", "yes"
            // and an empty text give false. Other stored types are true when their integer value
            // is not 0, which also carries a bool through unchanged.
            if (stored.typeId() == QMetaType::QString)
                return stored.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                       stored.toString() == QLatin1String("1");
            return stored.toLongLong() != 0;
        case TFieldType::ftInteger:
        case TFieldType::ftAutoInc:
            return stored.toLongLong();
    }
    return stored;
}
