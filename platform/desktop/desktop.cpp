/*
 * Opens web and mail links, starts programs and registers fonts for this process. ShellExecute
 * checks its target step by step (verb, scheme, parsed link, mail fields, address) and gives back
 * an error code at the first step that fails. A link that passes goes to the function set with
 * setOpener, or to openWithDesktop when none is set. The font functions share one table from
 * absolute file path to Qt's font id, which is how a font is found again for removal.
 */
#include "platform/desktop/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace desktop {

namespace {

// Built on first use, so setOpener may be called at any point of the start-up.
Opener &opener()
{
    static Opener o;
    return o;
}

bool openWithDesktop(const QUrl &url)
{
    // xdg-open answers at once when nothing on the system opens the link;
    // QDesktopServices would only report that it started it.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(url);
    // Owned by the application object, because the process may outlive this call.
    auto *p = new QProcess(QCoreApplication::instance());
    p->setProgram(xdgOpen);
    p->setArguments({url.toString(QUrl::FullyEncoded)});
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start();
    // The caller is blocked during both waits: up to 3 seconds for the start, then up to 2 for the
    // end. An end within that time tells by its exit code whether the link was opened.
    if (!p->waitForStarted(3000)) {
        delete p;
        return false;
    }
    if (p->waitForFinished(2000)) {
        const bool ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        p->deleteLater();
        return ok;
    }
    // Still busy: the browser or mail program is on its way.
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    return true;
}

QHash<QString, int> &fontIds()
{
    static QHash<QString, int> ids;
    return ids;
}

// Qt's font database needs a QGuiApplication; the cast gives null for a console application or
// when there is no application object.
bool haveGui()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void setOpener(Opener o)
{
    opener() = std::move(o);
}

int ShellExecute(QWidget *owner, const QString &verb, const QString &file, const QString &parameters,
                 const QString &directory, int showCmd)
{
    if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return SE_ERR_NOASSOC;
    QString target = file.trimmed();
    if (target.isEmpty())
        return SE_ERR_FNF;
    static const QLatin1String mailto("mailto:");
    if (target.startsWith(mailto, Qt::CaseInsensitive))
        target = mailto + target.mid(mailto.size()).trimmed();

    // Only web pages and mail: a file, a program or any other scheme is never started from here.
    const int colon = target.indexOf(QLatin1Char(':'));
    // A target with no colon, or with one in front, gets an empty scheme and is refused.
    // "C:\a.exe" gives the scheme "c" and is refused as well.
    const QString scheme = colon > 0 ? target.left(colon).toLower() : QString();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return SE_ERR_ACCESSDENIED;
    QUrl url(target, QUrl::TolerantMode);
    // The parsed scheme must equal the one checked above, so that the link opened is of the kind
    // that was accepted.
    if (!url.isValid() || url.scheme().toLower() != scheme)
        return SE_ERR_FNF;
    if (scheme == QLatin1String("mailto") && url.hasQuery()) {
        // Addresses come from databases too: a mail link may fill in the mail,
        // never attach files or set anything else in the mail program.
        const QUrlQuery query(url);
        QUrlQuery kept;
        // Names and values stay percent-encoded on the way out and back in. A "%26" inside a body
        // thus remains part of the body and does not become an "&" that starts another field.
        for (const auto &item : query.queryItems(QUrl::FullyEncoded)) {
            const QString key = item.first.toLower();
            if (key == QLatin1String("subject") || key == QLatin1String("body") || key == QLatin1String("cc")
                || key == QLatin1String("bcc") || key == QLatin1String("to"))
                kept.addQueryItem(item.first, item.second);
        }
        // A null query also removes the question mark.
        url.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    // A mail link needs something before its query and a web link needs a host:
    // "mailto:?subject=x" ends here.
    if (scheme == QLatin1String("mailto") ? url.path().isEmpty() : url.host().isEmpty())
        return SE_ERR_FNF;

    // An opener that was set works without a GUI; the desktop's does not.
    if (!opener() && !haveGui())
        return SE_ERR_OOM;
    const bool opened = opener() ? opener()(url) : openWithDesktop(url);
    return opened ? SE_OK : SE_ERR_NOASSOC;
}

bool StartProcess(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    if (program.isEmpty())
        return false;
    // The program runs on its own and is not ended with this one.
    return QProcess::startDetached(program, arguments, workingDirectory);
}

QString AddFontResource(const QString &fontFile)
{
    if (!haveGui() || fontFile.isEmpty())
        return QString();
    const QString key = QFileInfo(fontFile).absoluteFilePath();
    // A file already registered is not added twice, so a single RemoveFontResource undoes any
    // number of calls.
    if (fontIds().contains(key)) {
        const QStringList families = QFontDatabase::applicationFontFamilies(fontIds().value(key));
        return families.isEmpty() ? QString() : families.first();
    }
    const int id = QFontDatabase::addApplicationFont(key);
    if (id < 0)
        return QString();
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // A font without a family name is of no use to the caller, so it is taken out again and never
    // enters the table.
    if (families.isEmpty()) {
        QFontDatabase::removeApplicationFont(id);
        return QString();
    }
    fontIds().insert(key, id);
    return families.first();
}

bool RemoveFontResource(const QString &fontFile)
{
    if (!haveGui())
        return false;
    const QString key = QFileInfo(fontFile).absoluteFilePath();
    const auto it = fontIds().find(key);
    if (it == fontIds().end())
        return false;
    // The id is copied first, because erasing the entry invalidates the iterator.
    const int id = it.value();
    fontIds().erase(it);
    return QFontDatabase::removeApplicationFont(id);
}

} // namespace desktop
