// Per-user settings by program, section and key, kept in the test's private
// configuration folder.
#include "platform/registry/registry.h"

#include "platform/vb/vb.h"

#include "support/FailingSync.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

using namespace registry;

TEST(Registry, RoundTripAndIsolation)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    EXPECT_TRUE(SettingsFile("Veloxia").startsWith(config)) << SettingsFile("Veloxia").toStdString();
    // The program's settings file falls back to <config>/Veloxia/<exe>.ini when its
    // folder is read-only: the per-user settings must live in another file.
    for (const QString &exe : {QStringLiteral("veloxia"), QStringLiteral("Veloxia")})
        EXPECT_NE(QDir::cleanPath(SettingsFile(exe)).toLower(),
                  QDir::cleanPath(config + "/Veloxia/veloxia.ini").toLower());

    EXPECT_EQ(GetSetting("Veloxia", "Recent", "MRUList"), "");
    EXPECT_EQ(GetSetting("Veloxia", "Recent", "MRUList", "none"), "none");
    SaveSetting("Veloxia", "Recent", "MRUList", "21");
    SaveSetting("Veloxia", "Recent", "1", "/home/u/a, b.mdb");   // a comma stays text
    SaveSetting("Veloxia", "Recent", "2", QString::fromUtf8("/home/u/Località.mdb"));
    EXPECT_EQ(GetSetting("Veloxia", "recent", "mrulist"), "21");   // names without regard to case
    EXPECT_EQ(GetSetting("Veloxia", "Recent", "1"), "/home/u/a, b.mdb");
    // Another program keeps its own settings.
    EXPECT_EQ(GetSetting("Pulsefetch", "Recent", "MRUList", "x"), "x");
    SaveSetting("Pulsefetch", "Default", "HrmDir", "/home/u/hrm");
    EXPECT_EQ(GetSetting("Pulsefetch", "DEFAULT", "hrmdir"), "/home/u/hrm");

    // A second write under another spelling replaces the value, not adds a key.
    SaveSetting("Veloxia", "RECENT", "mrulist", "321");
    const auto all = GetAllSettings("Veloxia", "Recent");
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], qMakePair(QString("1"), QString("/home/u/a, b.mdb")));
    EXPECT_EQ(all[2], qMakePair(QString("MRUList"), QString("321")));
    EXPECT_TRUE(GetAllSettings("Veloxia", "Nothing").isEmpty());

    DeleteSetting("Veloxia", "Recent", "1");
    EXPECT_EQ(GetSetting("Veloxia", "Recent", "1", "gone"), "gone");
    EXPECT_EQ(GetSetting("Veloxia", "Recent", "2"), QString::fromUtf8("/home/u/Località.mdb"));
    DeleteSetting("Veloxia", "Recent");
    EXPECT_TRUE(GetAllSettings("Veloxia", "Recent").isEmpty());
    EXPECT_EQ(GetSetting("Pulsefetch", "Default", "HrmDir"), "/home/u/hrm");
}

TEST(Registry, ErrorsOfTheStore)
{
    auto errorOf = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const vb::Error &e) {
            return e.Number();
        }
        return 0;
    };
    EXPECT_EQ(errorOf([] { DeleteSetting("Veloxia", "NoSuchSection"); }), vb::errInvalidProcedureCall);
    SaveSetting("Veloxia", "S", "k", "v");
    EXPECT_EQ(errorOf([] { DeleteSetting("Veloxia", "S", "nokey"); }), vb::errInvalidProcedureCall);
    EXPECT_EQ(errorOf([] { SaveSetting("Veloxia", "S", "a/b", "v"); }), vb::errInvalidProcedureCall);
    EXPECT_EQ(errorOf([] { SaveSetting("", "S", "k", "v"); }), vb::errInvalidProcedureCall);
    // Nested sections are named with '\'.
    SaveSetting("Veloxia", "Classes\\Gridpress.tykTPrt", "Path", "/opt/x.so");
    EXPECT_EQ(GetSetting("Veloxia", "classes\\GRIDPRESS.TYKTPRT", "path"), "/opt/x.so");
}

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QStringList &hostileValues()
{
    static const QStringList values{
        QStringLiteral("/tmp/trail "), QStringLiteral(" /tmp/lead"), QStringLiteral("\"/tmp/quoted\""),
        QStringLiteral("/tmp/a\\b\\\\c"), QStringLiteral("/tmp/a,b;c=d"), QStringLiteral("/tmp/line\nbreak"),
        QStringLiteral("/tmp/cr\rx\ty"), QStringLiteral("@ByteArray(x)"), QStringLiteral("@@at"),
        QStringLiteral("#not a comment"), QStringLiteral(";nor this"), QStringLiteral("[Recent]"),
        QString::fromUtf8("/tmp/Località €.mdb"), QStringLiteral("%20%U0041"), QStringLiteral("\x01" "1"),
        QString::fromUtf8("/tmp/\xF0\x9F\x9A\xB2.mdb"), QStringLiteral("'single'"), QStringLiteral("  "),
    };
    return values;
}
} // namespace

// Files written before by QSettings read the same, and QSettings reads what we
// write, hostile values included.
TEST(Registry, SameSyntaxAsQSettings)
{
    const QString file = SettingsFile("CompatApp");
    QFile::remove(file);
    {
        QSettings qs(file, QSettings::IniFormat);
        for (int i = 0; i < hostileValues().size(); ++i)
            qs.setValue(QStringLiteral("Recent/k%1").arg(i), hostileValues()[i]);
        qs.setValue(QStringLiteral("Classes/Gridpress.tykTPrt/CLSID"), QStringLiteral("{ab-12}"));
    }
    for (int i = 0; i < hostileValues().size(); ++i)
        EXPECT_EQ(GetSetting("CompatApp", "Recent", QStringLiteral("k%1").arg(i)), hostileValues()[i]) << i;
    EXPECT_EQ(GetSetting("CompatApp", "Classes\\Gridpress.tykTPrt", "clsid"), "{ab-12}");

    QFile::remove(file);
    for (int i = 0; i < hostileValues().size(); ++i)
        SaveSetting("CompatApp", "Recent", QStringLiteral("k%1").arg(i), hostileValues()[i]);
    SaveSetting("CompatApp", "Classes\\{CL-SID}", "InprocServer32", "/opt/lib x.so");
    SaveSetting("CompatApp", "General", "k", "v");
    QSettings qs(file, QSettings::IniFormat);
    EXPECT_EQ(qs.status(), QSettings::NoError);
    for (int i = 0; i < hostileValues().size(); ++i)
        EXPECT_EQ(qs.value(QStringLiteral("Recent/k%1").arg(i)).toString(), hostileValues()[i]) << i;
    EXPECT_EQ(qs.value("Classes/{CL-SID}/InprocServer32").toString(), "/opt/lib x.so");
    EXPECT_EQ(qs.value("General/k").toString(), "v");
    for (int i = 0; i < hostileValues().size(); ++i)
        EXPECT_EQ(GetSetting("CompatApp", "Recent", QStringLiteral("k%1").arg(i)), hostileValues()[i]) << i;
}

// A file that does not read cleanly is never rewritten from what was understood
// of it: a write changes its own line and gives back every other byte.
TEST(Registry, WritesKeepLinesTheyDoNotUnderstand)
{
    const QString file = SettingsFile("Damaged");
    static const char headText[] = "[Recent]\n"
                            "MRUList=4321\n"
                            "1=\"/tmp/x.mdb\n"                         // a quote left open
                            "2=/tmp/caff\xE8.mdb\n"                    // Latin-1, not UTF-8
                            "\x00\x01\xFF\xFE garbage \x80\x81\n"      // bytes that are no text
                            "3=/tmp/three.mdb\n"
                            "4=/tmp/four.mdb\n";
    const QByteArray head(headText, sizeof headText - 1);
    const QByteArray tail = "\n[Other]\nkept=yes\n; a comment\nno equals sign here\n";
    writeAll(file, head + tail);
    EXPECT_EQ(GetSetting("Damaged", "Recent", "1", "?"), "?");   // not understood: not read
    EXPECT_EQ(GetSetting("Damaged", "Recent", "2"), QString::fromUtf8("/tmp/caff\xEF\xBF\xBD.mdb"));
    EXPECT_EQ(GetSetting("Damaged", "Recent", "4"), "/tmp/four.mdb");
    EXPECT_EQ(GetSetting("Damaged", "Other", "kept"), "yes");

    SaveSetting("Damaged", "Recent", "3", "/tmp/new.mdb");
    SaveSetting("Damaged", "Recent", "MRUList", "3421");
    SaveSetting("Damaged", "Third", "k", "v");
    QByteArray expected = head + tail;
    expected.replace("3=/tmp/three.mdb", "3=/tmp/new.mdb");
    expected.replace("MRUList=4321", "MRUList=3421");
    expected += "\n[Third]\nk=v\n";
    EXPECT_EQ(readAll(file), expected);

    // Deleting a key leaves the rest alone too.
    DeleteSetting("Damaged", "Recent", "4");
    expected.replace("4=/tmp/four.mdb\n", "");
    EXPECT_EQ(readAll(file), expected);
}

// Read-modify-write through an Update is one step: two writers at once never
// lose each other's change.
TEST(Registry, UpdatesAreOneStepAgainstOtherWriters)
{
    QFile::remove(SettingsFile("Counter"));
    SaveSetting("Counter", "S", "n", "0");
    auto bump = [] {
        for (int i = 0; i < 40; ++i) {
            Update u("Counter");
            const int n = u.GetSetting("S", "n").toInt();
            u.SaveSetting("S", "n", QString::number(n + 1));
            u.Commit();
        }
    };
    std::thread a(bump), b(bump);
    a.join();
    b.join();
    EXPECT_EQ(GetSetting("Counter", "S", "n"), "80");
}

TEST(Registry, AStoreThatCannotBeWrittenRaises75)
{
    const QString file = SettingsFile("Blocked");
    const QString dir = QFileInfo(file).absolutePath();
    // The folder's place is taken by a file: nothing can be created there.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString saved = config + "/saved-registry";
    QDir().rename(dir, saved);
    writeAll(dir, "not a folder");
    EXPECT_EQ(testenv::errorOf([] { SaveSetting("Blocked", "S", "k", "v"); }), vb::errPathFileAccess);
    EXPECT_EQ(GetSetting("Blocked", "S", "k", "none"), "none");
    QFile::remove(dir);
    QDir().rename(saved, dir);
}

TEST(Registry, ASaveWhoseSyncFailsRaises75AndKeepsTheStore)
{
    SaveSetting("Sincro", "S", "k", "prima");
    {
        testenv::FailingSync failing(1);
        EXPECT_EQ(testenv::errorOf([] { SaveSetting("Sincro", "S", "k", "dopo"); }), vb::errPathFileAccess);
    }
    EXPECT_EQ(GetSetting("Sincro", "S", "k"), "prima");
}

// A file copied from Windows keeps its CR LF line ends, and a stray CR LF line
// in a file of LF lines reads without the CR.
TEST(Registry, LineEndsOfTheFileAreKept)
{
    const QString file = SettingsFile("LineEnds");
    writeAll(file, "[Recent]\r\nMRUList=1\r\n1=/tmp/uno.mdb\r\n");
    SaveSetting("LineEnds", "Recent", "MRUList", "21");
    SaveSetting("LineEnds", "Recent", "2", "/tmp/due.mdb");
    EXPECT_EQ(readAll(file), "[Recent]\r\nMRUList=21\r\n1=/tmp/uno.mdb\r\n2=/tmp/due.mdb\r\n");

    writeAll(file, "[Recent]\nMRUList=1\n1=/tmp/uno.mdb\r\n");
    EXPECT_EQ(GetSetting("LineEnds", "Recent", "1"), "/tmp/uno.mdb");
}
