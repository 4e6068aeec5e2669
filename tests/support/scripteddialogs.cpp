/*
 * Answers the program's dialogs without showing them: each request is recorded in calls, then
 * answered from a queue, first in, first out. With its queue empty, a message gets the request's
 * default answer, and files, folders and passwords get an empty string. The object installs itself
 * as the provider when built and puts the earlier one back when destroyed, so nested ones must be
 * destroyed in reverse order.
 */
#include "scripteddialogs.h"

#include <QPrinter>

#include "kit/busycursor.h"

ScriptedDialogs::ScriptedDialogs() {
    // Remember a provider installed before us so nested doubles unwind cleanly.
    Dialogs::Provider* current = &Dialogs::provider();
    // provider() returns a reference even when nothing is installed. Clearing first shows what
    // that default is: only a different object was really installed and is worth restoring.
    Dialogs::setProvider(nullptr);
    if (current != &Dialogs::provider())
        previous_ = current;
    Dialogs::setProvider(this);
}

ScriptedDialogs::~ScriptedDialogs() { Dialogs::setProvider(previous_); }

void ScriptedDialogs::record(const Dialogs::Request& request) {
    calls.append(request);
    if (BusyCursor::showing()) ++askedUnderHourglass;
}

QStringList ScriptedDialogs::texts() const {
    QStringList result;
    for (const auto& call : calls)
        result << call.text;
    return result;
}

QStringList ScriptedDialogs::captions() const {
    QStringList result;
    for (const auto& call : calls)
        result << call.caption;
    return result;
}

Dialogs::Answer ScriptedDialogs::message(const Dialogs::Request& request) {
    record(request);
    return answers_.isEmpty() ? request.defaultAnswer : answers_.dequeue();
}

void ScriptedDialogs::about(const Dialogs::Request& request) { record(request); }

QString ScriptedDialogs::openFile(const Dialogs::Request& request) {
    record(request);
    return files_.isEmpty() ? QString() : files_.dequeue();
}

QString ScriptedDialogs::saveFile(const Dialogs::Request& request) {
    record(request);
    return saveFiles_.isEmpty() ? QString() : saveFiles_.dequeue();
}

void ScriptedDialogs::printPreview(const Dialogs::Request& request,
                                   const std::function<void(QPrinter*)>& paint) {
    record(request);
    // Without a preview file the dialog is only recorded and paint is never called, so the drawing
    // code does not run.
    if (previewFile_.isEmpty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(previewFile_);
    paint(&printer);
}

QString ScriptedDialogs::password(const Dialogs::Request& request) {
    // Appended directly and not through record(), so a password asked for under the busy cursor is
    // not counted in askedUnderHourglass.
    calls.append(request);
    return passwords_.isEmpty() ? QString() : passwords_.dequeue();
}

void ScriptedDialogs::notice(const Dialogs::Request& request) { record(request); }

QString ScriptedDialogs::chooseFolder(const Dialogs::Request& request) {
    record(request);
    return folders_.isEmpty() ? QString() : folders_.dequeue();
}
