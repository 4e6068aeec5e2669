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

    // Invalid when the text is blank or not a yyyy-MM-dd date.
    QDate date() const;
    void setDate(const QDate& date);

    QString text() const;
    void setText(const QString& text);

    void showCalendar();
    QLineEdit* lineEdit() const { return edit_; }
    QCalendarWidget* calendar() const { return calendar_; }

signals:
    void changed();

private:
    QLineEdit* edit_;
    QToolButton* button_;
    QWidget* popup_;
    QCalendarWidget* calendar_;
};
