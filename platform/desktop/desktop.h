#pragma once
// Shell services: opening web and mail links, starting a program, and fonts
// registered with the application.
#include <QString>
#include <QStringList>
#include <functional>

class QUrl;
class QWidget;

namespace desktop {

// Results of ShellExecute as the program tests them: above 32 is success.
enum ShellResult : int {
    SE_ERR_OOM = 0,             // out of memory or resources
    SE_ERR_FNF = 2,             // no target given or the target is not a valid link
    SE_ERR_ACCESSDENIED = 5,    // a target of a kind that is never opened
    SE_ERR_NOASSOC = 31,        // nothing on the system opens this kind of link
    SE_OK = 42,                 // opened
};

// Opens an http:, https: or mailto: target with the user's program for it
// (verb "open" or empty). Any other target is refused and never opened. The
// link is handed over as an argument, never through a shell. "mailto: addr"
// (blanks after the colon) is opened as "mailto:addr"; a mail link keeps only
// its subject, body, to, cc and bcc fields (no attachments).
int ShellExecute(QWidget *owner, const QString &verb, const QString &file,
                 const QString &parameters = QString(), const QString &directory = QString(),
                 int showCmd = 1);

// The opener that ShellExecute calls with an accepted link: by default the
// desktop's (QDesktopServices::openUrl). Tests set their own; an empty function
// restores the default. Returns whether something opened the link.
using Opener = std::function<bool(const QUrl &)>;
void setOpener(Opener opener);

// Starts a program with an argument list and does not wait for it. False when
// it could not be started.
bool StartProcess(const QString &program, const QStringList &arguments = QStringList(),
                  const QString &workingDirectory = QString());

// Registers the font in a file with this application (not the system) and
// returns its family name; empty when the file is not a usable font.
QString AddFontResource(const QString &fontFile);
// Removes a font registered from the file; false when none was.
bool RemoveFontResource(const QString &fontFile);

} // namespace desktop
