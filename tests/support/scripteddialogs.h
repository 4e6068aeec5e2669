#pragma once

#include "kit/dialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Stands in for the Qt dialogs while it lives: records every request and answers from what
// the test queued, or with the request's default answer. It never blocks.
class ScriptedDialogs : public Dialogs::Provider {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void answerNext(Dialogs::Answer answer) { answers_.enqueue(answer); }
    // The file name the next open dialog returns; an empty one stands for Cancel.
    void openFileAnswer(const QString& fileName) { files_.enqueue(fileName); }
    // The file name the next save dialog returns; an empty one stands for Cancel.
    void saveFileAnswer(const QString& fileName) { saveFiles_.enqueue(fileName); }
    // The password the next password dialog returns; none queued stands for Cancel.
    void passwordAnswer(const QString& password) { passwords_.enqueue(password); }
    // The folder the next folder dialog returns; none queued stands for Cancel.
    void folderAnswer(const QString& folder) { folders_.enqueue(folder); }
    // Where the next print previews put their pages, as a PDF; empty: nowhere.
    void previewInto(const QString& pdfFileName) { previewFile_ = pdfFileName; }

    int count() const { return int(calls.size()); }
    const Dialogs::Request& last() const { return calls.last(); }
    QStringList texts() const;
    QStringList captions() const;
    void clear() { calls.clear(); }

    QList<Dialogs::Request> calls;
    // Dialogs shown while the hourglass was the cursor: none should be.
    int askedUnderHourglass = 0;

    Dialogs::Answer message(const Dialogs::Request& request) override;
    void about(const Dialogs::Request& request) override;
    QString openFile(const Dialogs::Request& request) override;
    QString saveFile(const Dialogs::Request& request) override;
    void printPreview(const Dialogs::Request& request,
                      const std::function<void(QPrinter*)>& paint) override;
    QString password(const Dialogs::Request& request) override;
    void notice(const Dialogs::Request& request) override;
    QString chooseFolder(const Dialogs::Request& request) override;

private:
    void record(const Dialogs::Request& request);

    QQueue<Dialogs::Answer> answers_;
    QQueue<QString> files_;
    QQueue<QString> saveFiles_;
    QQueue<QString> passwords_;
    QQueue<QString> folders_;
    QString previewFile_;
    Dialogs::Provider* previous_ = nullptr;
};
