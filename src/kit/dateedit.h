#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

// A date edit that may be blank (a new record has no date yet). It shows and takes
// yyyy-MM-dd text; any text may be typed, since it is checked where the owner writes it to
// a field. The button drops down a calendar to pick from.
class TDateEdit : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* Format = "yyyy-MM-dd";

    explicit TDateEdit(QWidget* parent = nullptr);
    ~TDateEdit() override;

    // Invalid when the text is blank or not a date, shorthand included.
    QDate date() const;
    // The text with a shorthand written out as yyyy-MM-dd: "12" the 12th of this month,
    // "3-5", "3.5" or "3/5" the 5th of March this year, "今天" today, "昨天" yesterday. Any
    // other text, a full date included, is returned as it is.
    static QString expandShorthand(const QString& text, const QDate& today);
    // The text as a date field takes it: the shorthand written out.
    QString expandedText() const;
    void setDate(const QDate& date);

    QString text() const;
    void setText(const QString& text);

    void showCalendar();
    QLineEdit* lineEdit() const { return edit_; }
    QCalendarWidget* calendar() const { return calendar_; }

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // "+" and "-" step the shown date by a day; false for other keys or while the text is
    // no whole date, where the key is typed as usual.
    bool stepDay(const QString& key);

    QLineEdit* edit_;
    QToolButton* button_;
    QWidget* popup_;
    QCalendarWidget* calendar_;
};
