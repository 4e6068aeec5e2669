#include "data/engine/errors.h"

#include <QCoreApplication>

namespace ConvertErrors {

namespace {

EConvertError sentence(const char* source, const QString& text) {
    return EConvertError(QCoreApplication::translate("ConvertErrors", source).arg(text));
}

}  // namespace

EConvertError notANumber(const QString& text) {
    return sentence(QT_TRANSLATE_NOOP("ConvertErrors", "“%1”不是有效的数字。"), text);
}

EConvertError notAnInteger(const QString& text) {
    return sentence(QT_TRANSLATE_NOOP("ConvertErrors", "“%1”不是有效的整数。"), text);
}

EConvertError notADate(const QString& text) {
    // Which dates are taken: the form, and a day the calendar has (no 2月29日 outside leap
    // years, no 4月31日).
    return sentence(
        QT_TRANSLATE_NOOP("ConvertErrors", "“%1”不是有效的日期：日期写作 yyyy-MM-dd，且须是日历上有的一天。"),
        text);
}

EConvertError notABoolean(const QString& text) {
    return sentence(QT_TRANSLATE_NOOP("ConvertErrors", "“%1”不是有效的是非值：应为 True 或 False。"), text);
}

}  // namespace ConvertErrors
