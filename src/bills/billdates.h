#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The ways a bill writes its dates. The wallets write yyyy-MM-dd HH:mm:ss; a spreadsheet
// that re-saved the file writes yyyy/M/d H:mm; a bank writes yyyyMMdd; an xlsx date cell
// holds a serial day number.
enum class DateLayout { Dashed, Slashed, Compact, Chinese, Serial };

QString dateLayoutName(DateLayout layout);

struct DateTimeText {
    QDate date;
    QString time;  // hh:mm:ss, or empty where the text has none
};

// Reads text in one layout, with or without a time after the date; false when it does not fit.
bool readDateText(const QString& text, DateLayout layout, DateTimeText& result);

// The layouts that read every one of the texts (empty texts aside), told one text at a time
// so that the texts of a large file need not be held; a file is accepted only when exactly one
// layout reads them all.
class DateLayoutVote {
public:
    void add(const QString& text);
    QList<DateLayout> layoutsReadingAll() const;

private:
    // Per layout, in the order of DateLayout: no text it failed to read, and some text it read.
    bool readsAll_[5] = {true, true, true, true, true};
    bool readsAny_[5] = {};
};

// A separate time cell as banks write it: "093015", "9:30", "09:30:15".
QString readTimeText(const QString& text);
