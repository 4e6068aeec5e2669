#pragma once

#include <QString>
#include <exception>

// Errors of the data layer. They are raised where a fault arises and caught only where an
// event handler is connected (kit/guard.h), which shows them in the standard error report.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A failing database operation, with the engine's text.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A database file whose pages or trees the engine found damaged.
class EDatabaseDamaged : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// An update or delete that found its record changed or deleted by another copy of the
// program since it was read: nothing was written, and the dataset has read its records again.
class ERecordChanged : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A text that is not a number (or date, or boolean) where one is required.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The conversion errors a user can meet, each a sentence in the language shown (Chinese as
// written here, English through the translation), quoting the text given.
namespace ConvertErrors {
EConvertError notANumber(const QString& text);
EConvertError notAnInteger(const QString& text);
EConvertError notADate(const QString& text);
EConvertError notABoolean(const QString& text);
}  // namespace ConvertErrors
