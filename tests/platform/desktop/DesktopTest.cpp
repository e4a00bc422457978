// Shell open takes web and mail links only, through the opener seam (no browser
// starts in a test); process start and application fonts.
#include "platform/desktop/HelpWindow.h"
#include "platform/desktop/desktop.h"

#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QUrl>
#include <gtest/gtest.h>

using namespace desktop;

namespace {

// Checks which targets ShellExecute passes on, which result code it gives for the others, and how
// processes, fonts and the help folder are handled. Tests of links put a RecordingOpener in place,
// which keeps each URL it is handed and answers with a fixed result, so both the return code and
// the URL can be compared. The last test installs no recorder and puts a script named xdg-open
// first in PATH instead.
struct RecordingOpener
{
    // The opener holds a pointer to this object, so the recorder must stay where it was built for
    // as long as it is installed.
    RecordingOpener(bool result = true)
    {
        setOpener([this, result](const QUrl &url) {
            opened << url;
            return result;
        });
    }
    // An empty opener takes the recorder out, so no later call reaches a destroyed object and the
    // xdg-open test gets the default way.
    ~RecordingOpener() { setOpener({}); }
    QList<QUrl> opened;
};

} // namespace

TEST(Desktop, OpensWebAndMailLinks)
{
    RecordingOpener rec;
    // As in the Windows call, a result above 32 means success and the error codes lie at or below
    // it.
    EXPECT_GT(ShellExecute(nullptr, "Open", "https://www.example.org/veloxia", {}, "/tmp", 1), 32);
    EXPECT_GT(ShellExecute(nullptr, "open", "HTTP://example.org", {}, {}, 1), 32);
    // The about box writes a blank after "mailto:" and a subject with a blank in it.
    EXPECT_GT(ShellExecute(nullptr, "Open", "mailto: info@example.org?subject=Veloxia Info", {}, {}, 1), 32);
    ASSERT_EQ(rec.opened.size(), 3);
    EXPECT_EQ(rec.opened[0].toString(), "https://www.example.org/veloxia");
    EXPECT_EQ(rec.opened[2].scheme(), "mailto");
    // The blank after the colon is gone from the address, while the one inside the subject is
    // kept.
    EXPECT_EQ(rec.opened[2].path(), "info@example.org");
    EXPECT_EQ(rec.opened[2].query(QUrl::FullyDecoded), "subject=Veloxia Info");
}

TEST(Desktop, RefusesEverythingElseWithoutOpening)
{
    RecordingOpener rec;
    // Two kinds of refusal: a scheme or path that is not a web or mail link is denied, while an
    // empty target, or an allowed scheme with no host or address after it, counts as not found.
    const struct { const char *target; int code; } cases[] = {
        {"file:///etc/passwd", SE_ERR_ACCESSDENIED},
        {"/usr/bin/xterm", SE_ERR_ACCESSDENIED},
        {"javascript:alert(1)", SE_ERR_ACCESSDENIED},
        {"ftp://example.org", SE_ERR_ACCESSDENIED},
        {"smb://host/share", SE_ERR_ACCESSDENIED},
        {"C:\\Windows\\notepad.exe", SE_ERR_ACCESSDENIED},
        {"", SE_ERR_FNF},
        {"http://", SE_ERR_FNF},
        {"mailto:", SE_ERR_FNF},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShellExecute(nullptr, "Open", c.target), c.code) << c.target;
    // The link itself would pass; the verb is what gets refused.
    EXPECT_EQ(ShellExecute(nullptr, "print", "https://example.org"), SE_ERR_NOASSOC);
    // The codes alone would not show whether a URL had been handed over before the refusal.
    EXPECT_TRUE(rec.opened.isEmpty());
}

TEST(Desktop, MailLinksCannotAttachFiles)
{
    RecordingOpener rec;
    EXPECT_GT(ShellExecute(nullptr, "Open", "mailto:a@b.it?attach=/home/u/.ssh/id_rsa&subject=Ciao&Attachment=x"), 32);
    ASSERT_EQ(rec.opened.size(), 1);
    // Both attach and Attachment are dropped, whatever their case, and the subject between them
    // stays.
    EXPECT_EQ(rec.opened[0].query(QUrl::FullyDecoded), "subject=Ciao");
    EXPECT_GT(ShellExecute(nullptr, "Open", "mailto:a@b.it?attach=/etc/passwd"), 32);
    // QUrl tells an empty query from none, so the question mark has to go along with the last
    // parameter.
    EXPECT_FALSE(rec.opened[1].hasQuery());
}

TEST(Desktop, NothingToOpenTheLinkIsNoAssociation)
{
    RecordingOpener rec(false);
    EXPECT_EQ(ShellExecute(nullptr, "Open", "https://example.org"), SE_ERR_NOASSOC);
}

TEST(Desktop, StartsProgramsWithArgumentLists)
{
    testenv::Scratch dir;
    EXPECT_FALSE(StartProcess(dir.file("no-such-program")));
    EXPECT_FALSE(StartProcess(QString()));
    // This test program itself, told only to list its tests.
    EXPECT_TRUE(StartProcess(QCoreApplication::applicationFilePath(), {"--gtest_list_tests"},
                             QCoreApplication::applicationDirPath()));
}

TEST(Desktop, ApplicationFonts)
{
    testenv::Scratch dir;
    const QString notAFont = dir.file("Liqucry4.ttf");
    {
        // The block closes the file, so its bytes are written out before the font loader reads it.
        QFile f(notAFont);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a font");
    }
    EXPECT_EQ(AddFontResource(notAFont), "");
    EXPECT_FALSE(RemoveFontResource(notAFont));

    const QString font = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    if (!QFile::exists(font))
        GTEST_SKIP() << "fonts-liberation is not installed";
    const QString family = AddFontResource(font);
    EXPECT_EQ(family, "Liberation Sans");
    EXPECT_TRUE(RemoveFontResource(font));
    // The first removal already took the font out, so there is nothing left to remove.
    EXPECT_FALSE(RemoveFontResource(font));
}

// Help is found beside the program, also after a file dialog changed the
// current folder.
TEST(Desktop, HelpIsFoundFromTheProgramFolderNotTheCurrentOne)
{
    testenv::Scratch elsewhere;
    const QString before = QDir::currentPath();
    // The current folder is changed only for the call with the bare name and put back before the
    // scratch folder goes away.
    QDir::setCurrent(elsewhere.path());
    const QString bare = desktop::HelpFolder(QStringLiteral("Veloxia.hlp"));
    QDir::setCurrent(before);
    EXPECT_EQ(bare, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help")));
    // A name with a path is looked up beside that path, not beside the program.
    EXPECT_EQ(desktop::HelpFolder(elsewhere.file("Altro.hlp")), elsewhere.file("help"));
}

// With no browser or mail program, xdg-open fails at once: that is "no
// association", not a link opened.
TEST(Desktop, ALinkNobodyOpensIsNoAssociation)
{
    testenv::Scratch bin;
    // Writes a shell script that only exits with the given code. Truncating lets the second call
    // replace the first script, and it is closed before it is run. A failed ASSERT in here leaves
    // only the lambda, not the test.
    auto fakeOpener = [&](int exitCode) {
        QFile f(bin.file("xdg-open"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\nexit %1\n").arg(exitCode).toLatin1());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QByteArray path = qgetenv("PATH");
    // The scratch folder goes in front and the old PATH stays behind it, so other programs are
    // still found.
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
    fakeOpener(3);
    EXPECT_EQ(ShellExecute(nullptr, "Open", "https://example.org"), SE_ERR_NOASSOC);
    EXPECT_EQ(ShellExecute(nullptr, "Open", "mailto:a@b.it?subject=Veloxia Info"), SE_ERR_NOASSOC);
    fakeOpener(0);
    EXPECT_EQ(ShellExecute(nullptr, "Open", "https://example.org"), SE_OK);
    qputenv("PATH", path);
}
