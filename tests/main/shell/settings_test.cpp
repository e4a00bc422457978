// Settings that must survive what the machine and the user's files throw at
// them: a store that cannot be written, a read-only program folder, paths with
// blanks or bytes that are not UTF-8, two instances writing at once.
#include "tests/main/shell/shell_fixture.h"

#include "platform/profile/profile.h"

#include <QFileInfo>
#include <atomic>
#include <thread>

using namespace bikeroutine;

namespace {

const QString kNoDb = QStringLiteral("Veloxia ");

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

// Takes the place of a folder with a plain file for as long as it lives, so
// that nothing can be created in it (root ignores permission bits, not this).
struct BlockedFolder
{
    QString dir, aside;
    explicit BlockedFolder(const QString &d) : dir(d), aside(d + ".aside")
    {
        QDir().mkpath(QFileInfo(dir).absolutePath());
        if (QFileInfo::exists(dir))
            QDir().rename(dir, aside);
        writeAll(dir, "in the way");
    }
    ~BlockedFolder()
    {
        QFile::remove(dir);
        if (QFileInfo::exists(aside))
            QDir().rename(aside, dir);
    }
};

QStringList recentInStore()
{
    return RecentFiles();
}

} // namespace

// The per-user folder cannot be written: the database opens all the same, and
// the user hears once that settings cannot be saved there, and where.
TEST_F(ShellTest, AStoreThatCannotBeWrittenNeverFailsTheOpen)
{
    const QString first = makeDatabase("primo.mdb");
    const QString second = makeDatabase("secondo.mdb");
    loadWindow();
    const QString store = registry::SettingsFile(App::EXEName());
    BlockedFolder blocked(QFileInfo(store).absolutePath());

    dialogs->open(first).msgBox(forms::vbOK, QDir::toNativeSeparators(store));
    fire(action("mnuFileItem(1)"));
    EXPECT_EQ(w->Caption(), "Veloxia primo");
    EXPECT_TRUE(DbBike && DbBike->IsOpen());
    ASSERT_EQ(dialogs->prompts().size(), 1);
    EXPECT_TRUE(dialogs->prompts()[0].startsWith("Impossibile salvare le impostazioni")) << dialogs->prompts()[0].toStdString();

    // Once: the next open says nothing more.
    dialogs->open(second);
    fire(action("mnuFileItem(1)"));
    EXPECT_EQ(w->Caption(), "Veloxia secondo");
    EXPECT_EQ(dialogs->prompts().size(), 1);

    // The settings file the same way: told once, with its name.
    const QString ini = folder.file("blocked/veloxia.ini");
    BlockedFolder iniBlocked(folder.file("blocked"));
    dialogs->msgBox(forms::vbOK, QDir::toNativeSeparators(ini));
    WriteIniString(ini, "Settings", "k", "1");
    WriteIniString(ini, "Settings", "k", "2");
    EXPECT_EQ(dialogs->prompts().size(), 2);
}

// With the program folder read-only the settings are written per user, but the
// program folder's file is still read for what the user's file does not hold.
TEST_F(ShellTest, TheProgramFoldersSettingsAreReadWhenWritesGoElsewhere)
{
    const QString own = folder.file(App::EXEName().toLower() + ".ini");
    writeAll(own, "[Settings]\nHomePageUrl=https://esempio.it/club\nDatabasePassword=segreta\n");
    const QString saved = IniFile;
    QDir().mkpath(folder.file("per-utente"));
    IniFile = folder.file("per-utente/veloxia.ini");   // where a read-only program folder sends writes
    EXPECT_EQ(GetIniString(IniFile, "Settings", "HomePageUrl", "def"), "https://esempio.it/club");
    EXPECT_EQ(GetIniString(IniFile, "Settings", "Missing", "def"), "def");
    WriteIniString(IniFile, "Settings", "HomePageUrl", "https://esempio.it/mio");
    EXPECT_EQ(GetIniString(IniFile, "Settings", "HomePageUrl", "def"), "https://esempio.it/mio");
    EXPECT_EQ(GetIniString(IniFile, "Settings", "DatabasePassword", "def"), "segreta");
    EXPECT_EQ(readAll(own), "[Settings]\nHomePageUrl=https://esempio.it/club\nDatabasePassword=segreta\n");
    // Another profile file is read on its own.
    EXPECT_EQ(GetIniString(folder.file("altro.ini"), "Settings", "HomePageUrl", "def"), "def");
    IniFile = saved;
}

// A folder comes back as it was stored, blanks and quotes included; what the
// file cannot hold is refused, and the user is told.
TEST_F(ShellTest, PathsComeBackAsTheyWereStored)
{
    const QString ini = folder.file("veloxia.ini");
    const QStringList paths{"/tmp/trail ", " /tmp/lead", "\"/tmp/quoted\"", "'/tmp/single'", "/tmp/tab\t",
                            "/tmp/plain", "\"/tmp/half", "", "  "};
    for (const QString &p : paths) {
        WriteIniString(ini, "frmDatiSal", "ExportDir", p);
        EXPECT_EQ(GetIniString(ini, "frmDatiSal", "ExportDir", "<def>"), p.isEmpty() ? "<def>" : p)
            << p.toStdString();
    }
    // Values written by hand keep the rules of the format: trimmed, one pair of quotes off.
    profile::WritePrivateProfileString("frmDatiSal", "RGB_Gap", "  255  ", ini);
    EXPECT_EQ(GetIniString(ini, "frmDatiSal", "RGB_Gap", ""), "255");

    WriteIniString(ini, "frmDatiSal", "ExportDir", "/tmp/kept");
    dialogs->msgBox(forms::vbOK, "ExportDir");
    WriteIniString(ini, "frmDatiSal", "ExportDir", "/tmp/new\nline");
    ASSERT_EQ(dialogs->prompts().size(), 1);
    EXPECT_TRUE(dialogs->prompts()[0].contains("a capo"));
    EXPECT_EQ(GetIniString(ini, "frmDatiSal", "ExportDir", ""), "/tmp/kept");
}

// Two instances opening databases at the same moment both keep their entry.
TEST_F(ShellTest, TwoInstancesAddingAtOnceKeepBothEntries)
{
    for (int round = 0; round < 25; ++round) {
        try {
            registry::DeleteSetting(App::EXEName(), "Recent");
        } catch (...) {
        }
        const QString a = QStringLiteral("/tmp/a%1.mdb").arg(round);
        const QString b = QStringLiteral("/tmp/b%1.mdb").arg(round);
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        auto add = [&](const QString &p) {
            ++ready;
            while (ready < 2) {
            }
            try {
                AddRecentFile(p);
            } catch (...) {
                ++failures;
            }
        };
        std::thread ta(add, a), tb(add, b);
        ta.join();
        tb.join();
        ASSERT_EQ(failures, 0);
        const QStringList held = recentInStore();
        ASSERT_EQ(held.size(), 2) << "round " << round;
        EXPECT_TRUE(held.contains(a) && held.contains(b)) << "round " << round;
    }
}

// A stored path with a byte that is not UTF-8 is kept as it is in the store,
// and a path the program cannot name is refused with the reason.
TEST_F(ShellTest, PathsThatAreNotUtf8StayStoredAndAreExplained)
{
    const QString store = registry::SettingsFile(App::EXEName());
    const QByteArray latin = QFile::encodeName(folder.path()) + "/caff\xE8.mdb";
    writeAll(store, "[Recent]\nMRUList=1\n1=" + latin + "\n");
    loadWindow();
    ASSERT_TRUE(w->mnuRecent[1]->isVisible());

    dialogs->msgBox(forms::vbOK, "UTF-8");
    fire(action("mnuRecent(1)"));
    EXPECT_EQ(forms::MsgBoxIcon(dialogs->shown().last().style), forms::vbCritical);
    EXPECT_EQ(w->Caption(), kNoDb);

    // Opening another database rewrites its own entry only.
    const QString db = makeDatabase("altro.mdb");
    dialogs->open(db);
    fire(action("mnuFileItem(1)"));
    EXPECT_EQ(w->Caption(), "Veloxia altro");
    EXPECT_TRUE(readAll(store).contains("1=" + latin + "\n"));

    // The same name chosen in the open dialog or given on the command line
    // opens nothing, creates nothing, and says why.
    const QString decoded = QString::fromUtf8(latin);
    dialogs->open(decoded).msgBox(forms::vbOK, "UTF-8");
    fire(action("mnuFileItem(1)"));
    EXPECT_EQ(w->Caption(), kNoDb);
    EXPECT_FALSE(QFileInfo::exists(decoded));
    unloadWindow();
    dialogs->msgBox(forms::vbOK, "UTF-8");
    loadWindow(decoded);
    EXPECT_EQ(w->Caption(), kNoDb);
}

// File names that the settings syntax could mistake for its own come back from
// the recent-file list as they were, and the item opens that very file.
TEST_F(ShellTest, HostileFileNamesComeBackFromTheRecentList)
{
    const QStringList names{"trail .mdb", " lead.mdb", "\"q\".mdb", "a\\b.mdb", "a,b;c=d.mdb", "line\nbreak.mdb",
                            "tab\t.mdb", "@at.mdb", "#hash.mdb", ";semi.mdb", "[Recent].mdb",
                            QString::fromUtf8("Località €.mdb"), "%20%U0041.mdb", "&amp.mdb",
                            QString::fromUtf8("\xF0\x9F\x9A\xB2.mdb"), "'single'.mdb", "x\\n.mdb", "$(touch x).mdb"};
    for (const QString &name : names) {
        const QString path = makeDatabase(name);
        loadWindow();
        dialogs->open(path);
        fire(action("mnuFileItem(1)"));
        ASSERT_FALSE(RecentFiles().isEmpty());
        EXPECT_EQ(RecentFiles().first(), path) << name.toStdString();
        unloadWindow();
        loadWindow();
        fire(action("mnuRecent(1)"));
        EXPECT_EQ(w->Caption(), "Veloxia " + GetFileTitle(path)) << name.toStdString();
        ASSERT_TRUE(DbBike);
        unloadWindow();
    }
}
