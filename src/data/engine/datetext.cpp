#include "data/engine/datetext.h"

#include "data/engine/errors.h"

#include <algorithm>

QDate StrToDate(const QString& text) {
    // Exactly four, two and two digits: the date parser alone would also take a signed year.
    const QString trimmed = text.trimmed();
    const bool shaped = trimmed.size() == 10 && trimmed[4] == u'-' && trimmed[7] == u'-' &&
                        std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
                            return c == u'-' || (c >= u'0' && c <= u'9');
                        });
    const QDate date = shaped ? QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!date.isValid()) throw ConvertErrors::notADate(text);
    return date;
}
