/*
 * Answers dialogs from a queue instead of a user. The scripting calls append to script_ and return
 * the object, so they can be chained. When the program raises a dialog, the handler methods
 * describe it as a Shown and pass it to take(), which records it and compares it with the head of
 * the queue. A fitting answer becomes the return value or is written into the CommonDialog; a
 * misfit goes to fail() and, if the hook returns, the dialog ends as if dismissed.
 */
#include "platform/forms/ScriptedDialogs.h"

#include <QtGlobal>

namespace forms {

// Installs the object at once and keeps the handler it replaces. Nested objects must be destroyed
// in reverse order, or a destructor would put back a handler that is already gone.
ScriptedDialogs::ScriptedDialogs()
{
    previous_ = setDialogHandler(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    setDialogHandler(previous_);
}

QString ScriptedDialogs::kindName(Kind kind)
{
    switch (kind) {
    case Kind::MsgBox: return QStringLiteral("MsgBox");
    case Kind::InputBox: return QStringLiteral("InputBox");
    case Kind::Open: return QStringLiteral("ShowOpen");
    case Kind::Save: return QStringLiteral("ShowSave");
    case Kind::Color: return QStringLiteral("ShowColor");
    case Kind::Font: return QStringLiteral("ShowFont");
    case Kind::Printer: return QStringLiteral("ShowPrinter");
    case Kind::Help: return QStringLiteral("ShowHelp");
    }
    return QString();
}

// An empty expectPrompt accepts any prompt. Whether result is one of the box's buttons can be
// checked only when the box is shown, as its style isn't known yet.
ScriptedDialogs &ScriptedDialogs::msgBox(int result, const QString &expectPrompt)
{
    Answer a{Kind::MsgBox};
    a.result = result;
    a.expectPrompt = expectPrompt;
    script_ << a;
    return *this;
}

// The function takes the place of a fixed result and runs after the box has been recorded, so
// shown() already includes it.
ScriptedDialogs &ScriptedDialogs::msgBox(std::function<int(const Shown &)> answer)
{
    Answer a{Kind::MsgBox};
    a.compute = std::move(answer);
    script_ << a;
    return *this;
}

ScriptedDialogs &ScriptedDialogs::inputBox(const QString &text, const QString &expectPrompt)
{
    Answer a{Kind::InputBox};
    a.text = text;
    a.expectPrompt = expectPrompt;
    script_ << a;
    return *this;
}

ScriptedDialogs &ScriptedDialogs::inputBoxCancel()
{
    return cancel(Kind::InputBox);
}

ScriptedDialogs &ScriptedDialogs::open(const QString &path, int filterIndex)
{
    return open(QStringList{path}, filterIndex);
}

ScriptedDialogs &ScriptedDialogs::open(const QStringList &paths, int filterIndex)
{
    Answer a{Kind::Open};
    a.paths = paths;
    a.filterIndex = filterIndex;
    script_ << a;
    return *this;
}

ScriptedDialogs &ScriptedDialogs::save(const QString &path, int filterIndex)
{
    Answer a{Kind::Save};
    a.paths = QStringList{path};
    a.filterIndex = filterIndex;
    script_ << a;
    return *this;
}

ScriptedDialogs &ScriptedDialogs::color(std::int32_t color)
{
    Answer a{Kind::Color};
    a.color = color;
    script_ << a;
    return *this;
}

// underline, strikethru and color reach the program only if its dialog has cdlCFEffects set.
ScriptedDialogs &ScriptedDialogs::font(const QString &name, double size, bool bold, bool italic,
                                       bool underline, bool strikethru, std::int32_t color)
{
    Answer a{Kind::Font};
    a.fontName = name;
    a.fontSize = size;
    a.bold = bold;
    a.italic = italic;
    a.underline = underline;
    a.strikethru = strikethru;
    a.color = color;
    script_ << a;
    return *this;
}

ScriptedDialogs &ScriptedDialogs::printer(int copies, int fromPage, int toPage)
{
    Answer a{Kind::Printer};
    a.copies = copies;
    a.fromPage = fromPage;
    a.toPage = toPage;
    script_ << a;
    return *this;
}

ScriptedDialogs &ScriptedDialogs::help()
{
    script_ << Answer{Kind::Help};
    return *this;
}

// inputBox() and commonDialog() test the flag before reading any other field, so the rest of the
// answer keeps its defaults.
ScriptedDialogs &ScriptedDialogs::cancel(Kind kind)
{
    Answer a{kind};
    a.cancel = true;
    script_ << a;
    return *this;
}

// Input box prompts are left out; they are found in shown().
QStringList ScriptedDialogs::prompts() const
{
    QStringList out;
    for (const Shown &s : shown_)
        if (s.kind == Kind::MsgBox)
            out << s.prompt;
    return out;
}

// The text is stored before the hook runs, so unexpected() already holds it there. qFatal()
// doesn't return, so callers go on to their fallback only when a hook is set.
void ScriptedDialogs::fail(const QString &what)
{
    unexpected_ << what;
    if (onUnexpected_)
        onUnexpected_(what);
    else
        qFatal("Unscripted dialog: %s", qPrintable(what));
}

// Records the dialog before any check, so shown() lists the unmatched ones too. The pointer
// returned refers to current_ and holds only until the next call overwrites it.
const ScriptedDialogs::Answer *ScriptedDialogs::take(const Shown &shown)
{
    shown_ << shown;
    const QString what = kindName(shown.kind) + QStringLiteral(" \"") + shown.title
                         + QStringLiteral("\": ") + shown.prompt;
    if (script_.isEmpty()) {
        fail(QStringLiteral("no answer left for ") + what);
        return nullptr;
    }
    // A mismatched answer is used up, so one mistake does not shift the rest of the script.
    if (script_.first().kind != shown.kind) {
        const Answer wrong = script_.takeFirst();
        fail(QStringLiteral("expected ") + kindName(wrong.kind) + QStringLiteral(", got ") + what);
        return nullptr;
    }
    // The expected text may stand anywhere in the prompt, but upper and lower case must match.
    if (!script_.first().expectPrompt.isEmpty()
        && !shown.prompt.contains(script_.first().expectPrompt)) {
        const Answer wrong = script_.takeFirst();
        fail(QStringLiteral("expected a prompt with \"") + wrong.expectPrompt
             + QStringLiteral("\", got ") + what);
        return nullptr;
    }
    // Copied out of the queue because takeFirst() removes the element that a pointer into script_
    // would refer to.
    current_ = script_.takeFirst();
    return &current_;
}

int ScriptedDialogs::msgBox(const QString &prompt, int style, const QString &title)
{
    Shown s;
    s.kind = Kind::MsgBox;
    s.prompt = prompt;
    s.title = title;
    s.style = style;
    const Answer *a = take(s);
    // Falls back on the escape result, or on the last button when there is none, the same choice
    // QtDialogs makes for a box closed without a button.
    if (!a)
        return MsgBoxEscapeResult(style) ? MsgBoxEscapeResult(style) : MsgBoxResults(style).last();
    const int result = a->compute ? a->compute(s) : a->result;
    // A result that the box doesn't offer, such as vbYes for a box with only OK, is reported but
    // still returned.
    if (!MsgBoxResults(style).contains(result))
        fail(QStringLiteral("scripted answer %1 is not a button of the box \"%2\"")
                 .arg(result).arg(prompt));
    return result;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString &prompt, const QString &title,
                                                 const QString &defaultText)
{
    Shown s;
    s.kind = Kind::InputBox;
    s.prompt = prompt;
    s.title = title;
    s.defaultText = defaultText;
    const Answer *a = take(s);
    // A missing answer and a scripted cancel look the same to the program.
    if (!a || a->cancel)
        return std::nullopt;
    return a->text;
}

bool ScriptedDialogs::commonDialog(CommonDialog &dlg, CommonDialogAction action)
{
    Shown s;
    switch (action) {
    case CommonDialogAction::Open: s.kind = Kind::Open; break;
    case CommonDialogAction::Save: s.kind = Kind::Save; break;
    case CommonDialogAction::Color: s.kind = Kind::Color; break;
    case CommonDialogAction::Font: s.kind = Kind::Font; break;
    case CommonDialogAction::Printer: s.kind = Kind::Printer; break;
    case CommonDialogAction::Help: s.kind = Kind::Help; break;
    }
    // The set-up is copied before any answer is applied, so shown() keeps what the program asked
    // for and not what it got back.
    s.title = dlg.DialogTitle;
    s.style = dlg.Flags;
    s.filter = dlg.Filter;
    s.filterIndex = dlg.FilterIndex;
    s.fileName = dlg.FileName;
    s.initDir = dlg.InitDir;
    s.defaultExt = dlg.DefaultExt;
    s.color = dlg.Color;
    s.fontName = dlg.FontName;
    s.fontSize = dlg.FontSize;
    s.helpCommand = dlg.HelpCommand;
    s.helpFile = dlg.HelpFile;
    const Answer *a = take(s);
    if (!a || a->cancel)
        return false;
    switch (action) {
    case CommonDialogAction::Open:
    case CommonDialogAction::Save:
        // Uses the same call as the real dialog, so the program finds the chosen paths in the same
        // place.
        dlg.setChosenFiles(a->paths);
        // Filter indexes count from 1, which leaves 0 free to mean that the program's index stays.
        if (a->filterIndex > 0)
            dlg.FilterIndex = a->filterIndex;
        break;
    case CommonDialogAction::Color:
        dlg.Color = a->color;
        break;
    case CommonDialogAction::Font:
        dlg.FontName = a->fontName;
        dlg.FontSize = a->fontSize;
        dlg.FontBold = a->bold;
        dlg.FontItalic = a->italic;
        // Without the flag these three fields keep the program's values, even if the script gave
        // others.
        if (dlg.Flags & cdlCFEffects) {
            dlg.FontUnderline = a->underline;
            dlg.FontStrikethru = a->strikethru;
            dlg.Color = a->color;
        }
        break;
    case CommonDialogAction::Printer:
        // All three are overwritten: printer() without arguments sets one copy and pages 0 to 0.
        dlg.Copies = a->copies;
        dlg.FromPage = a->fromPage;
        dlg.ToPage = a->toPage;
        break;
    // Help has nothing to hand back; the answer only confirms that the dialog was expected.
    case CommonDialogAction::Help:
        break;
    }
    return true;
}

} // namespace forms
