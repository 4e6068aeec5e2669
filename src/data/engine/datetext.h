#pragma once

#include <QDate>
#include <QString>

// Reads a date typed or stored as yyyy-MM-dd (blanks around it ignored); any other text
// raises EConvertError (ConvertErrors::notADate).
QDate StrToDate(const QString& text);
