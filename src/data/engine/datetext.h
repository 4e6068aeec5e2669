#pragma once

#include <QDate>
#include <QString>

// Reads a date typed or stored as yyyy-MM-dd (blanks around it ignored); any other text
// raises EConvertError "'%s' is not a valid date".
QDate StrToDate(const QString& text);
