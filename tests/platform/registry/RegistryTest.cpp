// Per-user settings by program, section and key, kept in the test's private
// configuration folder.
#include "platform/registry/registry.h"

#include "platform/vb/vb.h"

#include <QDir>
#include <functional>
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
