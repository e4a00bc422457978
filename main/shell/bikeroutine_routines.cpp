/*
 * Holds the helpers that the program's windows share: key filters and checks for text boxes,
 * literal and token handling, recordset searches, time conversion, messages, form placement and
 * the display font. A key filter gets the key code by reference and sets it to 0 to drop the key;
 * a field check runs on the finished text and returns false once it has emptied the box. The
 * searches by number and by text close the recordset they are given, while the counting routines
 * leave it open. Failures that the user should see go through ShowError, which turns an exception
 * into a message box.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/shell/bikeroutine_routines.h"

#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/desktop/desktop.h"
#include "platform/dao/dao.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStringList>
#include <QMdiSubWindow>
#include <QScreen>
#include <QMdiArea>
#include <QSaveFile>
#include <QToolBar>
#include <QWidget>

#include <cmath>

namespace bikeroutine {

namespace {
constexpr int16_t kBackspace = 8;
constexpr int16_t kEnter = 13;

bool isDigit(int16_t k) { return k >= '0' && k <= '9'; }

// Enter in a filtered box: the key is dropped and the focus moves on.
void enterToTab(int16_t &KeyAscii)
{
    // The focus moves before the key is cleared; the zero tells the caller that nothing is left to
    // insert.
    SendTab();
    KeyAscii = 0;
}

void refuse(int16_t &KeyAscii)
{
    Beep();
    KeyAscii = 0;
}

// The container whose controls Tab walks through: an MDI child or the top window.
QWidget *tabScope(QWidget *w)
{
    // Climbs from the widget itself, so a control inside an MDI child stops at that child and not
    // at the main window around it. Without this, Enter could carry the focus into another open
    // child.
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow *>(p) || p->isWindow())
            return p;
    }
    return w;
}
} // namespace

void Beep()
{
    forms::Beep();
}

// Does what the Tab key would do, by walking Qt's focus chain from the focused widget to the next
// one that accepts Tab, is enabled and is visible within the same scope. If the walk comes back to
// its start, the focus stays where it was.
void SendTab()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    QWidget *scope = tabScope(focus);
    for (QWidget *w = focus->nextInFocusChain(); w && w != focus; w = w->nextInFocusChain()) {
        // A widget with a focus proxy hands its focus to another widget, so it is passed over and
        // the proxy is left to be reached in its own place in the chain.
        if (!scope->isAncestorOf(w) || w->focusProxy())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled()
            && w->isVisibleTo(scope)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Translates a Qt key into the numeric key codes the windows compare against. The keypad's decimal
// key is tested first because Qt can report it as Period, Comma or Delete; without that order,
// Delete from the keypad would come out as 46 and not 110.
int16_t KeyDownCode(const QKeyEvent *e)
{
    const int key = e->key();
    if ((e->modifiers() & Qt::KeypadModifier)
        && (key == Qt::Key_Period || key == Qt::Key_Comma || key == Qt::Key_Delete))
        return 110;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    default: break;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The keypad digits have a range of their own: keypad 5 gives 96 + 5 = 101, while 5 on the
        // main row gives its character code, 53.
        if (e->modifiers() & Qt::KeypadModifier)
            return int16_t(96 + (key - Qt::Key_0));
        return int16_t(key);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return int16_t(key);
    // Qt's special keys have values far above 16 bits; the mask keeps the low 15 bits, so the
    // result fits and is not negative.
    return int16_t(key & 0x7fff);
}

void KeyPressInteger(int16_t &KeyAscii, const QString &text, int16_t maxLen)
{
    if (KeyAscii == kBackspace)
        return;
    // The length is that of the text before this key goes in: with maxLen 3, a digit is accepted
    // at "12" and refused at "123". Backspace was let through above, so a full box can still be
    // edited.
    if (isDigit(KeyAscii) && text.size() < maxLen)
        return;
    if (KeyAscii == kEnter)
        return enterToTab(KeyAscii);
    refuse(KeyAscii);
}

void KeyPressDecimal(int16_t &KeyAscii)
{
    if (isDigit(KeyAscii) || KeyAscii == kBackspace || KeyAscii == ',' || KeyAscii == '.')
        return;
    if (KeyAscii == kEnter)
        return enterToTab(KeyAscii);
    // 110 is what KeyDownCode returns for the keypad's decimal key. It is replaced in place by the
    // locale's separator, or by a dot when the locale has none.
    if (KeyAscii == 110) {
        KeyAscii = GetDecimalSeparator('.');
        return;
    }
    refuse(KeyAscii);
}

void KeyPressDate(int16_t &KeyAscii, const QString &text)
{
    if (KeyAscii == kBackspace || KeyAscii == ' ' || KeyAscii == '-' || KeyAscii == '/')
        return;
    // Ten characters are enough for a date such as 31/12/2000. The limit applies to digits only;
    // the separators were accepted above whatever the length.
    if (isDigit(KeyAscii) && text.size() < 10)
        return;
    if (KeyAscii == kEnter)
        return enterToTab(KeyAscii);
    refuse(KeyAscii);
}

void KeyPressTime(int16_t &KeyAscii, const QString &text)
{
    if (KeyAscii == kBackspace || KeyAscii == '.' || KeyAscii == ':')
        return;
    // Eight characters hold hh:mm:ss; as with dates, only digits are counted against the limit.
    if (isDigit(KeyAscii) && text.size() < 8)
        return;
    if (KeyAscii == kEnter)
        return enterToTab(KeyAscii);
    refuse(KeyAscii);
}

void KeyPressMaxLen(int16_t &KeyAscii, const QString &text, int16_t maxLen)
{
    // Enter and Backspace are handled before the length test, since neither adds a character and
    // both must work in a full box.
    if (KeyAscii == kEnter)
        return enterToTab(KeyAscii);
    if (KeyAscii == kBackspace)
        return;
    if (text.size() < maxLen)
        return;
    refuse(KeyAscii);
}

// Doubles apostrophes for a literal enclosed in single quotes: l'anno becomes l''anno. The
// enclosing quotes are left to the caller; TextLiteral is the counterpart that adds its own double
// quotes.
QString SqlQuote(const QString &text)
{
    QString s = text;
    return s.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString CommaToDot(const QString &text)
{
    QString s = text;
    return s.replace(QLatin1Char(','), QLatin1Char('.'));
}

QString RemoveQuotes(const QString &text)
{
    QString s = text;
    return s.remove(QLatin1Char('"'));
}

// Returns a complete double-quoted literal, with inner quotes doubled: 6" becomes "6""". Text with
// a NUL between a and b becomes ("a" & char(0) & "b"), where the parentheses keep the joined
// pieces a single operand.
QString TextLiteral(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    if (!s.contains(QChar(0)))
        return QLatin1Char('"') + s + QLatin1Char('"');
    // A NUL inside a literal would end the statement's text where it stands:
    // it goes in as char(0), joined to the pieces of text around it.
    QStringList pieces = s.split(QChar(0));
    for (QString &p : pieces)
        p = QLatin1Char('"') + p + QLatin1Char('"');
    return QLatin1Char('(') + pieces.join(QLatin1String(" & char(0) & ")) + QLatin1Char(')');
}

// Cuts the first piece off text and returns it, so repeated calls consume the string: "a;b;c"
// gives "a" and leaves "b;c". Only the first character of separator counts. When it is not found,
// or separator is empty, the whole text is returned and text becomes empty.
QString NextToken(QString &text, const QString &separator)
{
    const qsizetype p = separator.isEmpty() ? -1 : text.indexOf(separator.at(0));
    if (p < 0) {
        QString all = text;
        text.clear();
        return all;
    }
    QString piece = text.left(p);
    text = text.mid(p + 1);
    return piece;
}

// Unlike NextToken, it matches the whole separator and returns each break as a token of its own.
// With a line feed as the break, "a", break, "b" takes three calls, so the caller can rebuild the
// lines exactly, blank ones included.
QString NextLineToken(QString &text, const QString &lineBreak)
{
    const qsizetype p = lineBreak.isEmpty() ? -1 : text.indexOf(lineBreak);
    if (p < 0) {
        QString all = text;
        text.clear();
        return all;
    }
    if (p == 0) {
        QString brk = text.left(lineBreak.size());
        text = text.mid(lineBreak.size());
        return brk;
    }
    // The break stays at the start of the rest, to come out on the next call.
    QString piece = text.left(p);
    text = text.mid(p);
    return piece;
}

// ---- Field checks -----------------------------------------------------------------

namespace {
// A refused text: beep, empty the box, keep the focus there.
bool refuseText(QLineEdit *box)
{
    // The constant false lets a field check end with a single return of this call.
    Beep();
    box->clear();
    box->setFocus(Qt::OtherFocusReason);
    return false;
}
} // namespace

bool ValidateInteger(QLineEdit *box, int16_t maxLen)
{
    // An empty box passes, here and in the other checks: whether a field is required is for the
    // caller to decide. A valid integer text is left as typed, whereas the other checks rewrite
    // theirs.
    if (!box || box->text().isEmpty())
        return true;
    const QString t = box->text();
    if (vb::IsNumeric(t) && t.size() <= maxLen)
        return true;
    return refuseText(box);
}

bool ValidateSingle(QLineEdit *box)
{
    if (!box || box->text().isEmpty())
        return true;
    try {
        if (vb::IsNumeric(box->text())) {
            // The text goes through a single and back, so the box shows the value at the precision
            // it will have as a single.
            box->setText(vb::CStr(vb::CSng(QVariant(box->text()))));
            return true;
        }
    } catch (const vb::Error &) {
        // a number beyond the single range is refused like any other bad text
    }
    return refuseText(box);
}

bool ValidateDate(QLineEdit *box)
{
    if (!box || box->text().isEmpty())
        return true;
    try {
        if (vb::IsDate(box->text())) {
            // Rewriting the box from the converted date shows the user how the typed text was
            // understood, and leaves one uniform format for later reading.
            box->setText(vb::CStr(vb::CDate(QVariant(box->text()))));
            return true;
        }
    } catch (const vb::Error &) {
    }
    return refuseText(box);
}

bool ValidateTime(QLineEdit *box)
{
    if (!box || box->text().isEmpty())
        return true;
    try {
        if (vb::IsDate(box->text())) {
            // Formatting as a long time drops a date part that the typed text may have held.
            box->setText(vb::Format(vb::CDate(QVariant(box->text())), QStringLiteral("Long Time")));
            return true;
        }
    } catch (const vb::Error &) {
    }
    return refuseText(box);
}

// ---- Recordset routines ---------------------------------------------------------------

bool FieldValueExists(dao::Recordset &rs, const QString &field, const QString &value)
{
    // BOF and EOF both true means no records, and MoveFirst would fail there. The scan compares
    // the text form of each value, skips nulls, and on a match leaves rs open on the record found.
    if (rs.BOF() && rs.EOF())
        return false;
    rs.MoveFirst();
    while (!rs.EOF()) {
        const QVariant v = rs.Fields(field).Value();
        if (!v.isNull() && vb::CStr(v) == value)
            return true;
        rs.MoveNext();
    }
    return false;
}

namespace {
// Closes rs after the search, so the caller gets only the answer and cannot go on to read the
// matching record. An empty recordset is not searched and counts as not found.
bool findFirst(dao::Recordset &rs, const QString &criteria)
{
    bool found = false;
    if (!rs.EOF() || !rs.BOF()) {
        rs.FindFirst(criteria);
        found = !rs.NoMatch();
    }
    rs.Close();
    return found;
}
} // namespace

bool FindNumber(dao::Recordset &rs, const QString &field, const QString &value)
try {
    // Only a plain number may enter the criteria, so no typed text can change it.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
    // A decimal comma becomes a dot because SQL numbers use one: "1,5" yields the criteria
    // [field]= 1.5.
    const QString n = CommaToDot(value);
    if (!number.match(n).hasMatch()) {
        // Closed before raising, so that refused input leaves rs in the same state as a finished
        // search. The error is caught by this function's own handler, which shows it and returns
        // false.
        rs.Close();
        vb::Raise(vb::errTypeMismatch);
    }
    return findFirst(rs, QLatin1Char('[') + field + QLatin1String("]= ") + n.trimmed());
} catch (const std::exception &e) {
    ShowError(e);
    return false;
}

// Looks the value up with a separate query on the table and column behind the field, since the
// field's name in rs may be an alias. The search covers that whole table, including rows that rs
// itself leaves out. Failures reach the caller; FindText is the variant that shows them.
bool TextFound(dao::Recordset &rs, const QString &field, const QString &value)
{
    bool found = false;
    if (!rs.EOF() || !rs.BOF()) {
        // The value is bound, never written into the SQL: a name may hold any
        // character, a NUL included, which would cut a statement's text short.
        dao::Field &f = rs.Fields(field);
        const QString table = f.SourceTable(), column = f.SourceField();
        // A computed column has no source table or column to query, so it ends in an error and not
        // in a false "not found".
        dao::Database *db = rs.Parent();
        if (table.isEmpty() || column.isEmpty() || !db)
            throw dao::Error(dao::errInvalidOperation);
        auto hit = db->OpenRecordset(QStringLiteral("SELECT [%1] FROM [%2] WHERE [%1] = ?").arg(column, table),
                                     dao::dbOpenSnapshot, {value});
        found = !hit->EOF();
        hit->Close();
    }
    rs.Close();
    return found;
}

bool FindText(dao::Recordset &rs, const QString &field, const QString &value)
try {
    return TextFound(rs, field, value);
} catch (const std::exception &e) {
    ShowError(e);
    return false;
}

int32_t GetRecordCount(dao::Recordset &rs)
{
    // The work is done on a clone so that the current record of rs does not move. MoveLast is
    // needed because DAO's RecordCount covers only the records visited so far.
    auto clone = rs.Clone();
    int32_t count = 0;
    try {
        // An empty recordset has no last record to move to.
        clone->MoveLast();
        count = clone->RecordCount();
    } catch (const dao::Error &e) {
        // This error means an empty recordset and leaves the count at 0; other errors are passed
        // on.
        if (e.Number() != dao::errNoCurrentRecord)
            throw;
    }
    clone->Close();
    return count;
}

int32_t GetRecordNumber(dao::Recordset &rs, int32_t count)
{
    // With no records there is no position, so the result is 0. Otherwise the percentage is scaled
    // to the count and made 1-based: 50 percent of 10 records gives 0.5 * 10 + 1 = 6.
    if (count == 0)
        return 0;
    const double pos = double(rs.PercentPosition()) * 0.01 * count + 1;
    return vb::CLng(pos);
}

// ---- Text and time ---------------------------------------------------------------------

int16_t GetDecimalSeparator(int16_t def)
{
    const QChar c = vb::currentLocale().decimalSep;
    if (c.isNull())
        return def;
    return int16_t(c.unicode());
}

// Formats seconds as hh:mm:ss with the locale's separator: 3725.9 is floored to 3725 and gives
// 01:02:05, and 360000 gives 100:00:00. Exactly zero gives a single space, while 0.4 gives
// 00:00:00.
QString SecToTime(double seconds)
{
    if (seconds == 0)
        return QStringLiteral(" ");
    // 32-bit whole seconds: a mean time above nine hours no longer overflows, and
    // hours are not wrapped at a day.
    const int32_t whole = vb::ToLong(int64_t(std::floor(vb::Checked(seconds))));
    // The sign is taken off first so that the divisions and remainders work on a positive number,
    // and put back in front of the text. The 64-bit type also holds the negation of the lowest
    // 32-bit value.
    const int64_t a = whole < 0 ? -int64_t(whole) : int64_t(whole);
    const QString sep = vb::currentLocale().timeSep;
    auto two = [](int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString text = two(a / 3600) + sep + two((a / 60) % 60) + sep + two(a % 60);
    return whole < 0 ? QLatin1Char('-') + text : text;
}

// Counts only the time of day, so a date in the text is ignored: 01:02:05 gives 3600 + 120 + 5 =
// 3725. Text that is not a date or time gives 0, the same as midnight.
int32_t TimeToSec(const QString &text)
{
    try {
        if (!vb::IsDate(text))
            return 0;
        const vb::Date d = vb::CDate(QVariant(text));
        return 3600 * d.Hour() + 60 * d.Minute() + d.Second();
    } catch (const vb::Error &) {
        return 0;
    }
}

// ---- User feedback ---------------------------------------------------------------------

void ShowError(const std::exception &e)
{
    QString text;
    if (auto *ve = dynamic_cast<const vb::Error *>(&e))
        text = ve->Description();
    else
        text = QString::fromLocal8Bit(e.what());
    forms::MsgBox(text, forms::vbExclamation | forms::vbOKOnly);
}

// For use inside a catch block: it rethrows the current exception to recover its type and passes
// it to the other overload. With no exception in flight it shows nothing, and one not derived from
// std::exception gets a general text.
void ShowError()
{
    try {
        if (auto ep = std::current_exception())
            std::rethrow_exception(ep);
    } catch (const std::exception &e) {
        ShowError(e);
    } catch (...) {
        forms::MsgBox(vb::ErrorText(0), forms::vbExclamation | forms::vbOKOnly);
    }
}

bool IsUserCancel(const std::exception &e)
{
    const auto *v = dynamic_cast<const vb::Error *>(&e);
    return v && v->Number() == vb::errUserCancel;
}

// Runs one action and discards whatever it throws, so that a sequence of such steps continues
// after one of them fails. The caller gets no sign of the failure.
void step(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (...) {
    }
}

void SetStatus(const QString &text, bool busy)
{
    MDIfrmBike *w = MDIfrmBike::instance();
    if (!w)
        return;
    QLabel *panel = w->Panel(1);
    if (!panel)
        return;
    // An empty text means ready and takes precedence over busy, so SetStatus(QString()) ends a
    // wait message.
    if (text.isEmpty())
        panel->setText(QStringLiteral(" Pronto"));
    else if (busy)
        panel->setText(text + QStringLiteral(". Attendere..."));
    else
        panel->setText(text);
    // The text must be seen before the work it announces starts.
    panel->repaint();
}

void CenterForm(QWidget *form)
{
    if (!form)
        return;
    // A child of the main window is placed in the main window's client area,
    // which is its whole screen.
    if (forms::isMDIChild(form) && forms::Forms::mdiArea()) {
        const QSize a = forms::Forms::mdiArea()->viewport()->size();
        const QSize f = form->frameGeometry().size();
        // Using 0.85 of the height puts the form above the true middle: a 400-pixel form in a
        // 1000-pixel area goes to 225, not 300. The lower bound of 0 keeps the top left corner of
        // an oversized form in view.
        form->move(qMax(0, (a.width() - f.width()) / 2), qMax(0, int((0.85 * a.height() - f.height()) / 2)));
        return;
    }
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    const QSize f = form->frameGeometry().size();
    const int left = (s.width() - f.width()) / 2;
    const int top = int((0.85 * s.height() - f.height()) / 2);
    // The screen's own origin is added because, with several monitors, it need not be at 0,0.
    form->move(s.left() + left, s.top() + top);
}

QString GetLoginName()
{
    return vb::UserName();
}

QString GetPcName()
{
    return vb::ComputerName();
}

QString HomePageUrl()
{
    // The settings file can override this default; an empty entry there counts as missing.
    // ContactMailAddress works the same way.
    return GetIniString(IniFile, QStringLiteral("Settings"), QStringLiteral("HomePageUrl"),
                        QStringLiteral("https://www.veloxia.it/"));
}

QString ContactMailAddress()
{
    return GetIniString(IniFile, QStringLiteral("Settings"), QStringLiteral("ContactMailAddress"),
                        QStringLiteral("info@veloxia.it"));
}

bool OpenShellLink(QWidget *owner, const QString &target)
try {
    const int r = desktop::ShellExecute(owner, QStringLiteral("Open"), target, QString(),
                                        App::Path(), 1);
    // ShellExecute's convention: values above 32 mean success, lower ones are error codes. Of
    // these, 31 (no associated program) and 0 (out of memory) get their own text.
    if (r > 32)
        return true;
    QString text;
    if (r == 31)
        text = QStringLiteral("Non esiste alcuna associazione!");
    else if (r == 0)
        text = QStringLiteral("Out of memory!");
    else
        text = QStringLiteral("Errore. Impossibile eseguire l'applicazione!");
    forms::MsgBox(text, forms::vbCritical);
    return false;
} catch (const std::exception &e) {
    ShowError(e);
    return false;
}

// ---- Font resource -----------------------------------------------------------------------

namespace {
const char *const kLcdFace = "LiquidCrystal";

QString fontResource(int32_t id)
{
    return id == 2 ? QStringLiteral(":/shell/font/LiquidCrystal.ttf") : QString();
}
} // namespace

// Returns 1 when a file is present at path afterwards, whether or not this call made it, and 0
// otherwise. The separate flag written tells the caller whether the file is the program's own and
// so may be deleted at the end.
int32_t ExtractFontResource(int32_t id, const QString &path, bool *written)
{
    if (written)
        *written = false;
    if (path.isEmpty())
        return 0;
    QFile res(fontResource(id));
    // An id without a resource gives empty bytes. This is not yet a failure, because a file
    // already at path still counts as success below.
    const QByteArray bytes =
        !res.fileName().isEmpty() && res.open(QIODevice::ReadOnly) ? res.readAll() : QByteArray();
    if (QFileInfo::exists(path)) {
        // A copy of our own resource was left by a run that was killed: it is
        // ours, so this run removes it at the end. Any other file stays.
        QFile there(path);
        // The sizes are compared first, so a file of another length is ruled out without being
        // read.
        if (written && !bytes.isEmpty() && QFileInfo(path).size() == bytes.size()
            && there.open(QIODevice::ReadOnly) && there.readAll() == bytes)
            *written = true;
        return 1;
    }
    if (bytes.isEmpty())
        return 0;
    // NewOnly: a file that appeared meanwhile is never overwritten.
    QFile out(path);
    // If the open fails because another process has just created the file, the result is still 1,
    // but written stays false and the file is not taken for ours.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFileInfo::exists(path) ? 1 : 0;
    // Flushing brings out write errors still held in the buffer, such as a full disk. The partial
    // file is then removed, or the next run would find it and take it for a usable font.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        out.close();
        out.remove();
        return 0;
    }
    out.close();
    if (written)
        *written = true;
    return 1;
}

bool InstallFont(const QString &path)
{
    const QString family = desktop::AddFontResource(path);
    if (family.isEmpty())
        return false;
    // Windows use the face name of the role; the font in the file may carry its own.
    if (family != QLatin1String(kLcdFace))
        QFont::insertSubstitution(QLatin1String(kLcdFace), family);
    return true;
}

int32_t UninstallFont(const QString &path)
{
    // The substitution is dropped only once the font has been unloaded; if that fails, windows
    // asking for the face name can still resolve it.
    if (!desktop::RemoveFontResource(path))
        return 0;
    QFont::removeSubstitutions(QLatin1String(kLcdFace));
    return 1;
}

void SetFlatToolbar(QWidget *toolbar)
{
    // Flat buttons, no divider line: the look the toolbar keeps for the whole run.
    if (auto *tb = qobject_cast<QToolBar *>(toolbar)) {
        tb->setMovable(false);
        tb->setFloatable(false);
        tb->setStyleSheet(QStringLiteral("QToolBar { border: none; }"));
        // The hover attribute makes a widget repaint when the pointer enters or leaves, which flat
        // buttons need to show their highlight. It reaches only the widgets present now, so call
        // this after the toolbar has been filled.
        for (QWidget *w : tb->findChildren<QWidget *>())
            w->setAttribute(Qt::WA_Hover);
    }
}

} // namespace bikeroutine
