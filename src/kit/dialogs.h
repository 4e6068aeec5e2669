#pragma once

#include <QIcon>
#include <QString>
#include <functional>

class QPrinter;

// Every message box and file dialog of the program goes through this facade, so tests can
// install a provider that records what was asked and answers without blocking.
namespace Dialogs {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

struct Request {
    enum class Kind { Message, About, OpenFile, SaveFile, PrintPreview, Password, Notice, Folder };
    Kind kind = Kind::Message;
    QString caption;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;
    QString fileName; // initial file name of an open or save dialog
    QString filter;
    QIcon appIcon;    // the application's icon for the About box
};

class Provider {
public:
    virtual ~Provider() = default;
    virtual Answer message(const Request& request) = 0;
    virtual void about(const Request& request) = 0;
    // Empty when the user cancels.
    virtual QString openFile(const Request& request) = 0;
    // Empty when the user cancels; confirming the replacement of a file is the dialog's part.
    virtual QString saveFile(const Request& request) = 0;
    // Shows the pages that paint draws on the printer; the user prints from there or not.
    virtual void printPreview(const Request& request, const std::function<void(QPrinter*)>& paint) = 0;
    // A password typed without showing it; empty when the user cancels.
    virtual QString password(const Request& request) = 0;
    // A message that does not wait for the user: the program goes on at once, the box stays
    // until the user closes it.
    virtual void notice(const Request& request) = 0;
    // A folder; empty when the user cancels.
    virtual QString chooseFolder(const Request& request) = 0;
};

// nullptr restores the Qt dialogs.
void setProvider(Provider* provider);
Provider& provider();

QString applicationTitle();

// A filter written as pairs "description|patterns|…" (patterns joined by ';'), as the windows
// keep it, in the form Qt's file dialog reads: "description (patterns);;…". Without a
// conversion the dialog would look for files named like the whole text and list none.
QString qtFileFilter(const QString& filter);

Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons,
               Answer defaultAnswer);

// Application-titled box with one OK button and no icon.
void showMessage(const QString& text);

// The standard error report.
void reportError(const QString& text);
QString errorReportText(const QString& text);

Answer question(const QString& caption, const QString& text, Answer defaultAnswer);
void information(const QString& caption, const QString& text);
void about(const QString& applicationName, const QIcon& icon);
QString openFile(const QString& caption, const QString& initialFileName, const QString& filter);
QString saveFile(const QString& caption, const QString& initialFileName, const QString& filter);
void printPreview(const QString& caption, const std::function<void(QPrinter*)>& paint);
QString password(const QString& caption, const QString& text);
// The standard error report, shown without waiting for the user: for what happened
// in the background, while the user works.
void reportErrorWithoutWaiting(const QString& text);
QString chooseFolder(const QString& caption, const QString& initialFolder);

} // namespace Dialogs
