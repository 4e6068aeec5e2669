/*
 * Packs each dialog call into a Request and hands it to the current provider: the installed one
 * or, without one, a built-in provider made of Qt's dialogs. showMessage, reportError, question
 * and information all end in message(), so their boxes are set up in one place. Error texts first
 * pass through errorReportText, which completes the closing punctuation. The installed provider is
 * a single pointer shared by all calls and looked up on each of them, so a change takes effect
 * with the next dialog.
 */
#include "kit/dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace Dialogs {
namespace {

// The switch has no default, so a compiler can warn when an Answer is added. NoButton matches no
// button of a box, which leaves the default unset in message().
QMessageBox::StandardButton toStandard(Answer answer) {
    switch (answer) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// Each dialog gets the window active at the time of the call as its parent, so it opens over the
// window the user is working in; with none active the parent is null and the dialog stands alone.
class QtProvider final : public Provider {
public:
    Answer message(const Request& request) override {
        QMessageBox box(toQt(request.icon), request.caption, request.text, toQt(request.buttons),
                        QApplication::activeWindow());
        const auto defaultButton = toStandard(request.defaultAnswer);
        // Only a button the box really has can become the default. Answer::Ok with Buttons::YesNo
        // gives 0 here, and Qt chooses the default itself.
        if (box.standardButtons() & defaultButton)
            box.setDefaultButton(defaultButton);
        switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Cancel: return Answer::Cancel;
        default:
            // Escape or the close box: the answer that does nothing.
            return request.buttons == Buttons::YesNo ? Answer::No
                   : request.buttons == Buttons::OkCancel ? Answer::Cancel
                                                          : Answer::Ok;
        }
    }

    void about(const Request& request) override {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(request.caption);
        box.setText(request.text);
        if (!request.appIcon.isNull())
            box.setIconPixmap(request.appIcon.pixmap(64, 64));
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }

    QString openFile(const Request& request) override {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), request.caption,
                                            request.fileName, qtFileFilter(request.filter));
    }

    QString saveFile(const Request& request) override {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), request.caption,
                                            request.fileName, request.filter);
    }

    // The call blocks until the preview closes, so the printer can live on the stack and paint can
    // be captured by reference. The preview asks for its pages again when its settings change, so
    // paint must be able to run more than once.
    void printPreview(const Request& request, const std::function<void(QPrinter*)>& paint) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(request.caption);
        QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(request.caption);
        dialog.resize(900, 700);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter* target) { paint(target); });
        dialog.exec();
    }

    // Cancelling and confirming an empty input both give an empty string; a caller cannot tell
    // them apart.
    QString password(const Request& request) override {
        return QInputDialog::getText(QApplication::activeWindow(), request.caption, request.text, QLineEdit::Password);
    }

    void notice(const Request& request) override {
        // Allocated on the heap because the box outlives this call; WA_DeleteOnClose frees it when
        // the user closes it.
        auto* box = new QMessageBox(toQt(request.icon), request.caption, request.text, QMessageBox::Ok,
                                    QApplication::activeWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    }

    QString chooseFolder(const Request& request) override {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), request.caption, request.fileName);
    }
};

// Created at the first call that needs it, not at program start.
QtProvider& qtProvider() {
    static QtProvider instance;
    return instance;
}

Provider* installed = nullptr;

// A dialog shown under the hourglass looks as if the program were still busy and not
// waiting for the user: the normal cursor shows while any dialog is up, and the one the
// command set comes back after it.
class NormalCursorWhileAsking {
public:
    // Qt keeps override cursors on a stack. With an hourglass set, the arrow is pushed on top and
    // later popped, which uncovers the hourglass again; with none set, nothing is pushed.
    NormalCursorWhileAsking() : busy_(QApplication::overrideCursor() != nullptr) {
        if (busy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursorWhileAsking() {
        if (busy_) QApplication::restoreOverrideCursor();
    }
    // A copy would pop the stack a second time and take away the command's own cursor.
    NormalCursorWhileAsking(const NormalCursorWhileAsking&) = delete;
    NormalCursorWhileAsking& operator=(const NormalCursorWhileAsking&) = delete;

private:
    // Remembered from the constructor, so that the destructor pops only what was pushed.
    bool busy_;
};

} // namespace

// The pointer is stored without taking ownership: the provider must stay alive until another one
// or nullptr is set.
void setProvider(Provider* p) { installed = p; }

Provider& provider() { return installed ? *installed : qtProvider(); }

// A text without '|' counts as being in Qt's form already and is returned unchanged. Example:
// "Texts|*.txt;*.log|All|*.*" splits into four parts and becomes "Texts (*.txt *.log);;All (*.*)".
QString qtFileFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps by pairs; a last part without a partner is dropped. The two-argument arg() fills both
    // places in one pass, so a "%2" inside a description is left alone.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return filters.join(QLatin1String(";;"));
}

QString applicationTitle() { return QStringLiteral("Kestrava"); }

Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons,
               Answer defaultAnswer) {
    Request request;
    // QtProvider does not read kind; it lets a provider that records requests tell them apart.
    request.kind = Request::Kind::Message;
    request.caption = caption;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultAnswer = defaultAnswer;
    // Must be a named object: it lives until the provider has answered, while a temporary would
    // restore the cursor before the box appears.
    const NormalCursorWhileAsking cursor;
    return provider().message(request);
}

void showMessage(const QString& text) {
    message(applicationTitle(), text, Icon::None, Buttons::Ok, Answer::Ok);
}

namespace {

// Ideographs, kana, hangul and the full-width forms: text that ends a Chinese (or other
// East Asian) sentence, which takes the full-width full stop.
bool isWideCharacter(QChar c) {
    // Looks at single UTF-16 units, so an ideograph stored as a surrogate pair does not count as
    // wide.
    const char16_t u = c.unicode();
    return (u >= 0x2e80 && u <= 0x9fff) || (u >= 0xac00 && u <= 0xd7af) || (u >= 0xf900 && u <= 0xfaff) ||
           (u >= 0xfe30 && u <= 0xfe4f) || (u >= 0xff00 && u <= 0xffef);
}

bool isWideSentenceEnd(QChar c) {
    // 。！？…）」』” as code points: punctuation, not a text of the program.
    static constexpr char16_t ends[] = u"\u3002\uFF01\uFF1F\u2026\uFF09\u300D\u300F\u201D";
    return QStringView(ends).contains(c);
}

}  // namespace

// Returns the text with a full stop added where its ending needs one, Chinese or Latin according
// to the sentence. "Field 名称 is missing" has 2 wide characters against 14 Latin letters and ends
// in Latin, so it gets '.'.
QString errorReportText(const QString& text) {
    if (text.isEmpty()) return text;
    const QChar last = text.back();
    if (isWideSentenceEnd(last)) return text;
    // A Chinese sentence ends with Chinese punctuation: it is one where it ends in Chinese, or
    // where Chinese outweighs Latin letters (a Chinese sentence that ends with a file name);
    // an English one that quotes Chinese text is not.
    const auto wide = std::count_if(text.begin(), text.end(), isWideCharacter);
    // Digits, spaces and punctuation count for neither side, and a tie goes to Chinese: "无法打开
    // a.txt" has 4 wide characters and 4 Latin letters, so it ends with the Chinese stop.
    const auto latin = std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x250; });
    if (isWideCharacter(last) || (wide > 0 && wide >= latin)) {
        // '.', '!', '?' and ')' endings (an engine's text in brackets) stay as they are.
        if (last <= QLatin1Char('.') || last == QLatin1Char('?')) return text;
        // Reached by digits and letters too: "错误 5" becomes "错误 5。".
        return text + QChar(0x3002);
    }
    // Only characters after '.' get a full stop: this keeps '.', '!' and '?' endings as they are.
    if (last > QLatin1Char('.')) return text + QLatin1Char('.');
    return text;
}

void reportError(const QString& text) {
    message(applicationTitle(), errorReportText(text), Icon::Error, Buttons::Ok, Answer::Ok);
}

Answer question(const QString& caption, const QString& text, Answer defaultAnswer) {
    return message(caption, text, Icon::Question, Buttons::YesNo, defaultAnswer);
}

void information(const QString& caption, const QString& text) {
    message(caption, text, Icon::Information, Buttons::Ok, Answer::Ok);
}

void about(const QString& applicationName, const QIcon& icon) {
    Request request;
    request.kind = Request::Kind::About;
    // The name is filled in after translation, so a translated text must keep its %1.
    request.caption = QCoreApplication::translate("Dialogs", "关于 %1").arg(applicationName);
    request.text = applicationName;
    request.appIcon = icon;
    const NormalCursorWhileAsking cursor;
    provider().about(request);
}

QString openFile(const QString& caption, const QString& initialFileName, const QString& filter) {
    Request request;
    request.kind = Request::Kind::OpenFile;
    request.caption = caption;
    request.fileName = initialFileName;
    request.filter = filter;
    // QtProvider reads the default answer only for message boxes; here it is information for other
    // providers.
    request.defaultAnswer = Answer::Cancel;
    const NormalCursorWhileAsking cursor;
    return provider().openFile(request);
}

QString saveFile(const QString& caption, const QString& initialFileName, const QString& filter) {
    Request request;
    request.kind = Request::Kind::SaveFile;
    request.caption = caption;
    request.fileName = initialFileName;
    request.filter = filter;
    request.defaultAnswer = Answer::Cancel;
    const NormalCursorWhileAsking cursor;
    return provider().saveFile(request);
}

void printPreview(const QString& caption, const std::function<void(QPrinter*)>& paint) {
    Request request;
    request.kind = Request::Kind::PrintPreview;
    request.caption = caption;
    const NormalCursorWhileAsking cursor;
    provider().printPreview(request, paint);
}

QString password(const QString& caption, const QString& text) {
    Request request;
    request.kind = Request::Kind::Password;
    request.caption = caption;
    request.text = text;
    return provider().password(request);
}

// Holds no cursor guard: it would end with this call, while the box is still on the screen.
void reportErrorWithoutWaiting(const QString& text) {
    Request request;
    request.kind = Request::Kind::Notice;
    request.caption = applicationTitle();
    request.text = errorReportText(text);
    request.icon = Icon::Error;
    provider().notice(request);
}

QString chooseFolder(const QString& caption, const QString& initialFolder) {
    Request request;
    request.kind = Request::Kind::Folder;
    request.caption = caption;
    // The starting folder travels in fileName; Request has no field of its own for it.
    request.fileName = initialFolder;
    request.defaultAnswer = Answer::Cancel;
    const NormalCursorWhileAsking cursor;
    return provider().chooseFolder(request);
}

} // namespace Dialogs
