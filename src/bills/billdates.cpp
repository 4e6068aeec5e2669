/*
 * Reads the date and time texts of a bill and votes on which layout a whole column of them uses.
 * DateLayoutVote tries each text with readDateText and drops a layout at its first failure; once
 * the last text is in, layoutsReadingAll tells what is left. Except for serial numbers, the part
 * after the date goes through readTimeText.
 */
#include "bills/billdates.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

const QList<DateLayout> allLayouts = {DateLayout::Dashed, DateLayout::Slashed, DateLayout::Compact,
                                      DateLayout::Chinese, DateLayout::Serial};

const QRegularExpression& patternOf(DateLayout layout) {
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T]+(.*))?$"));
    static const QRegularExpression slashed(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})(?: +(.*))?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?: +(.*))?$"));
    static const QRegularExpression chinese(QStringLiteral("^(\\d{4})年(\\d{1,2})月(\\d{1,2})日(?: *(.*))?$"));
    switch (layout) {
    case DateLayout::Slashed: return slashed;
    case DateLayout::Compact: return compact;
    case DateLayout::Chinese: return chinese;
    default: return dashed;
    }
}

// An xlsx date: days since 1899-12-30, the fraction being the time of day.
bool readSerial(const QString& text, DateTimeText& result) {
    bool ok = false;
    const double serial = text.toDouble(&ok);
    // A compact date such as 20230105 lies above the upper bound, so it does not pass for a serial
    // number as well.
    if (!ok || serial < 1 || serial > 2958465) return false;
    const qint64 days = qint64(serial);
    result.date = QDate(1899, 12, 30).addDays(days);
    // 45000.5 gives 45000 days, which is 2023-03-15, and 43200 seconds, which is 12:00:00. Adding
    // 0.5 rounds to the nearest second, as the binary fraction is seldom exact.
    const int seconds = int((serial - double(days)) * 86400.0 + 0.5);
    result.time = seconds ? QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss")) : QString();
    return result.date.isValid();
}

}  // namespace

QString dateLayoutName(DateLayout layout) {
    switch (layout) {
    case DateLayout::Dashed: return QStringLiteral("yyyy-MM-dd");
    case DateLayout::Slashed: return QStringLiteral("yyyy/M/d");
    case DateLayout::Compact: return QStringLiteral("yyyyMMdd");
    case DateLayout::Chinese: return QStringLiteral("yyyy年M月d日");
    case DateLayout::Serial: return QCoreApplication::translate("BillDates", "表格日期");
    }
    return {};
}

QString readTimeText(const QString& text) {
    static const QRegularExpression colons(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch match = colons.match(text);
    if (!match.hasMatch()) match = digits.match(text);
    if (!match.hasMatch()) return {};
    // Without seconds the third capture is empty and becomes 0, so 9:30 reads as 09:30:00. 25:00
    // makes an invalid time and gives an empty text.
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

bool readDateText(const QString& text, DateLayout layout, DateTimeText& result) {
    if (layout == DateLayout::Serial) return readSerial(text, result);
    const QRegularExpressionMatch match = patternOf(layout).match(text);
    if (!match.hasMatch()) return false;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid()) return false;
    QString time;
    if (!match.captured(4).isEmpty()) {
        time = readTimeText(match.captured(4).trimmed());
        // A rest that is no time fails the whole text, and result keeps what it held.
        if (time.isEmpty()) return false;
    }
    result.date = date;
    result.time = time;
    return true;
}

void DateLayoutVote::add(const QString& text) {
    if (text.isEmpty()) return;
    DateTimeText ignored;
    for (DateLayout layout : allLayouts) {
        const int at = int(layout);
        // A layout that failed once stays out, whatever later texts look like.
        if (!readsAll_[at]) continue;
        if (readDateText(text, layout, ignored)) readsAny_[at] = true;
        else readsAll_[at] = false;
    }
}

// readsAny_ matters when only empty texts came: readsAll_ is then still true for each layout, and
// without the second test all of them would be returned.
QList<DateLayout> DateLayoutVote::layoutsReadingAll() const {
    QList<DateLayout> layouts;
    for (DateLayout layout : allLayouts)
        if (readsAll_[int(layout)] && readsAny_[int(layout)]) layouts << layout;
    return layouts;
}
