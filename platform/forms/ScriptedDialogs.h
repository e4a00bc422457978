#pragma once
// A dialog handler that answers from a script, for tests: each modal question
// takes the next answer in the queue, and every dialog shown is recorded
// (prompt, title, buttons, or the common dialog's set-up). A dialog with no
// answer left, or of another kind than the next answer, is a failure: it is
// reported through the failure hook (by default the program stops with the
// dialog's description) and never waits for a user.
//
//   forms::ScriptedDialogs dialogs;            // installed until it goes out of scope
//   dialogs.setOnUnexpected([](const QString &w) { ADD_FAILURE() << qPrintable(w); });
//   dialogs.msgBox(forms::vbYes).open("/tmp/a.mdb");
//   ...
//   EXPECT_EQ(dialogs.shown().at(0).prompt, "Eliminare il record?");
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace forms {

class ScriptedDialogs : public DialogHandler
{
public:
    enum class Kind { MsgBox, InputBox, Open, Save, Color, Font, Printer, Help };

    // One dialog as it was shown.
    struct Shown
    {
        Kind kind = Kind::MsgBox;
        QString prompt;        // message and input box
        QString title;         // the box's title, or the common dialog's DialogTitle
        int style = 0;         // message box buttons+icon+default; common dialog Flags
        QString defaultText;   // input box
        // Common dialog set-up at the time it was shown.
        QString filter;
        int filterIndex = 0;
        QString fileName;
        QString initDir;
        QString defaultExt;
        std::int32_t color = 0;
        QString fontName;
        double fontSize = 0;
        int helpCommand = 0;
        QString helpFile;
    };

    // Installs itself as the dialog handler; the destructor puts back the previous one.
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // ---- The script: answers in the order the dialogs will come ------------------
    // `expectPrompt`, when given, must be contained in the prompt shown.
    ScriptedDialogs &msgBox(int result, const QString &expectPrompt = QString());
    // An answer computed when the box is shown (to look at the program's state then).
    ScriptedDialogs &msgBox(std::function<int(const Shown &)> answer);
    ScriptedDialogs &inputBox(const QString &text, const QString &expectPrompt = QString());
    ScriptedDialogs &inputBoxCancel();
    // The open dialog chooses `path` (several paths for a multiple choice);
    // filterIndex 0 keeps the set-up's index.
    ScriptedDialogs &open(const QString &path, int filterIndex = 0);
    ScriptedDialogs &open(const QStringList &paths, int filterIndex = 0);
    ScriptedDialogs &save(const QString &path, int filterIndex = 0);
    ScriptedDialogs &color(std::int32_t color);
    ScriptedDialogs &font(const QString &name, double size, bool bold = false, bool italic = false,
                          bool underline = false, bool strikethru = false, std::int32_t color = 0);
    ScriptedDialogs &printer(int copies = 1, int fromPage = 0, int toPage = 0);
    ScriptedDialogs &help();
    // The next dialog, which must be of this kind, is cancelled.
    ScriptedDialogs &cancel(Kind kind);

    // ---- What happened ------------------------------------------------------------------
    const QList<Shown> &shown() const { return shown_; }
    // Prompts of the message boxes shown, in order.
    QStringList prompts() const;
    int remaining() const { return int(script_.size()); }
    int beeps() const { return beeps_; }
    // Descriptions of dialogs that had no matching answer.
    const QStringList &unexpected() const { return unexpected_; }
    // Replaces the default failure (which stops the program) with a hook, e.g. a
    // test's ADD_FAILURE. The dialog is then answered as cancelled.
    void setOnUnexpected(std::function<void(const QString &)> hook) { onUnexpected_ = std::move(hook); }

    // DialogHandler
    int msgBox(const QString &prompt, int style, const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override;
    bool commonDialog(CommonDialog &dlg, CommonDialogAction action) override;
    void beep() override { ++beeps_; }

    static QString kindName(Kind kind);

private:
    struct Answer
    {
        explicit Answer(Kind k = Kind::MsgBox) : kind(k) {}
        Kind kind;
        bool cancel = false;
        int result = 0;
        std::function<int(const Shown &)> compute;
        QString expectPrompt;
        QString text;
        QStringList paths;
        int filterIndex = 0;
        std::int32_t color = 0;
        QString fontName;
        double fontSize = 0;
        bool bold = false, italic = false, underline = false, strikethru = false;
        int copies = 1, fromPage = 0, toPage = 0;
    };
    // The next answer when it fits the dialog shown; otherwise reports and returns nullptr.
    const Answer *take(const Shown &shown);
    void fail(const QString &what);

    QList<Answer> script_;
    Answer current_;
    QList<Shown> shown_;
    QStringList unexpected_;
    std::function<void(const QString &)> onUnexpected_;
    DialogHandler *previous_ = nullptr;
    int beeps_ = 0;
};

} // namespace forms
