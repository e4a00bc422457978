// Test entry point shared by every test program: a headless QApplication, an
// Italian-style locale unless a test sets another, and per-user settings kept in
// a private folder so no test reads or writes the real user's files.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/vb/vb.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath("data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", QDir(home.path()).filePath("cache").toLocal8Bit());
    qputenv("VX_TEST_HOME", home.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("veloxia-tests");
    // Whatever the machine's regional settings, tests start from the Italian ones.
    vb::setCurrentLocale(vb::Locale::italian());
    return RUN_ALL_TESTS();
}
