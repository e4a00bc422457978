#pragma once
// The small routines every window of the program calls: key filters run on
// each typed character, checks run when a box loses the focus, recordset
// lookups, text and time conversions, the status text, the error box and the
// placement of dialogs. They keep no state of their own.
#include "platform/profile/profile.h"

#include <QString>
#include <cstdint>
#include <exception>
#include <functional>

class QWidget;
class QLineEdit;
class QKeyEvent;
namespace dao { class Recordset; }

namespace bikeroutine {

// ---- Settings file (profile format) -----------------------------------------
// GetIniString(file, section, key, def): the stored value, or def when the key is
// missing or stored empty; the whole value comes back. For the program's
// settings file kept in the per-user folder because the program folder cannot be
// written, a key it lacks is read from the program folder's file when that exists.
QString GetIniString(const QString &file, const QString &section, const QString &key, const QString &def);
// WriteIniString(file, section, key, value): creates what is missing; the value
// reads back as it was written. A write that fails never stops the caller's work:
// the user is told once per file that the settings cannot be saved there, and a
// value the file cannot hold (a line break) is refused with a message.
void WriteIniString(const QString &file, const QString &section, const QString &key, const QString &value);
// Tells the user, once per file in a run, that settings cannot be saved in file.
void SettingsNotSaved(const QString &file);

// ---- Key filters --------------------------------------------------------------
// KeyAscii is the character code of the key press; a refused key beeps and is
// set to 0. Enter (13) is dropped and moves the focus to the next control.
// Backspace (8) always passes. `text` is the box's text before the key.
void KeyPressInteger(int16_t &KeyAscii, const QString &text, int16_t maxLen);
// Digits, ',' '.' and Backspace pass; 110 (the keypad decimal key, which callers
// pass when LastKeyCode is 110) becomes the locale's decimal separator.
void KeyPressDecimal(int16_t &KeyAscii);
void KeyPressDate(int16_t &KeyAscii, const QString &text);   // digits up to 10 chars, ' ' '-' '/'
void KeyPressTime(int16_t &KeyAscii, const QString &text);   // digits up to 8 chars, '.' ':'
void KeyPressMaxLen(int16_t &KeyAscii, const QString &text, int16_t maxLen);

// Key codes of the key-down event as the filters expect them: the keypad
// decimal key gives 110, Enter 13, Backspace 8, otherwise the Windows virtual
// key code of the key (letters upper case, digits '0'..'9').
int16_t KeyDownCode(const QKeyEvent *e);

// Moves the focus to the next control in tab order of the focused control's
// window (what Enter does in the filtered boxes).
void SendTab();
// The system beep of a refused key or text.
void Beep();

// ---- Field checks on losing the focus -----------------------------------------
// Each does nothing on an empty box. A refused text beeps, empties the box and
// gives the focus back to it. The result tells whether the text was accepted.
bool ValidateInteger(QLineEdit *box, int16_t maxLen);
bool ValidateSingle(QLineEdit *box);   // rewritten as the single in the locale's number text
bool ValidateDate(QLineEdit *box);     // rewritten in the locale's short date (with time when typed)
bool ValidateTime(QLineEdit *box);     // rewritten as the time of day in the locale's time format

// ---- Recordset routines -------------------------------------------------------
// Walks from the first record to the first whose field equals value exactly
// (case and accents count); stays on it. False on an empty recordset.
bool FieldValueExists(dao::Recordset &rs, const QString &field, const QString &value);
// FindFirst "[field]= value" with ',' turned into '.'; the recordset is closed
// afterwards, so pass a fresh clone. Errors end in ShowError and give false.
bool FindNumber(dao::Recordset &rs, const QString &field, const QString &value);
// Whether the table that rs's field comes from has a row whose field equals
// value, compared as the column compares text; the value is bound, so any
// character may be in it. False on an empty recordset; rs is closed afterwards,
// so pass a fresh clone. Errors end in ShowError and give false.
bool FindText(dao::Recordset &rs, const QString &field, const QString &value);
// As FindText, but an error reaches the caller: a job must fail rather than
// take a search that failed for a name that is not there.
bool TextFound(dao::Recordset &rs, const QString &field, const QString &value);
// Record count measured on a clone moved to its last record; rs keeps its place.
int32_t GetRecordCount(dao::Recordset &rs);
// 1-based position of the current record from its percent position.
int32_t GetRecordNumber(dao::Recordset &rs, int32_t count);

// ---- Text and time routines ---------------------------------------------------
QString SqlQuote(const QString &text);       // ' -> ''
QString CommaToDot(const QString &text);     // , -> .
QString RemoveQuotes(const QString &text);   // drops every "
// A text as a Jet text literal: between double quotes, inner quotes doubled;
// a text holding a NUL becomes its pieces joined by char(0).
QString TextLiteral(const QString &text);
// Cuts the text up to the first `separator` (one character) off `text` and
// returns it; the separator itself is dropped. With none, the whole text comes
// back and `text` is left empty.
QString NextToken(QString &text, const QString &separator);

// As NextToken for a two-character line break, which is not dropped but comes
// back as a piece of its own: "ab\r\ncd" gives "ab", then "\r\n", then "cd".
QString NextLineToken(QString &text, const QString &lineBreak);
// Character code of the first character of the user's decimal separator, or def.
int16_t GetDecimalSeparator(int16_t def);
// " " for 0; otherwise the whole seconds as hh:mm:ss with the locale's time
// separator. Hours are not wrapped at 24 (durations of a day or more stay right).
QString SecToTime(double seconds);
// 3600*h + 60*m + s of a valid date/time text, 0 otherwise.
int32_t TimeToSec(const QString &text);

// ---- User feedback ------------------------------------------------------------
// The error box: the error's own text, exclamation icon, OK, the program's title.
void ShowError(const std::exception &e);
// The same for the exception being handled (call inside a catch block).
void ShowError();
// Whether a failure is the user's cancel of a common dialog (CancelError).
bool IsUserCancel(const std::exception &e);
// One step of a sequence whose steps stand alone (a load, an unload, a move):
// a failing step is skipped and the next one runs.
void step(const std::function<void()> &fn);
// Panel 1 of the main window's status bar: " Pronto" for an empty text, the text
// followed by ". Attendere..." when busy; repainted at once.
void SetStatus(const QString &text, bool busy = false);
// Middle of the screen horizontally, middle of the top 85 % vertically.
void CenterForm(QWidget *form);

// The configured links of section "Settings": HomePageUrl and ContactMailAddress.
QString HomePageUrl();
QString ContactMailAddress();
// Opens a web or mail link with the user's program for it; a failure shows
// "Non esiste alcuna associazione!", "Out of memory!" or "Errore. Impossibile
// eseguire l'applicazione!" with the critical icon. True when the link opened.
bool OpenShellLink(QWidget *owner, const QString &target);

// ---- Start and end of the program ----------------------------------------------
// Writes the program's font resource `id` to path unless a file is there: 1 when
// the file exists afterwards, 0 on failure. `written` tells whether the file is
// the program's own: made by this call, or a copy of the resource that a killed
// run left behind.
int32_t ExtractFontResource(int32_t id, const QString &path, bool *written = nullptr);
bool InstallFont(const QString &path);     // registers the font file with the application
int32_t UninstallFont(const QString &path);  // 1 when removed
void SetFlatToolbar(QWidget *toolbar);

// ---- User and computer ----------------------------------------------------------
QString GetLoginName();
QString GetPcName();

} // namespace bikeroutine
