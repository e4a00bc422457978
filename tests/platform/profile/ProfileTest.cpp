// Profile files with the Windows rules: names without regard to case, trimmed
// and unquoted values, section reads, and writes that touch only their own line.
#include "platform/profile/profile.h"

#include "support/FailingSync.h"
#include "support/testenv.h"

#include <QDir>

#include <QFile>
#include <gtest/gtest.h>

using namespace profile;

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray kSample =
    "stray=outside any section\r\n"
    "[Settings]\r\n"
    "MDIfrmBikeToolbarvis=0\r\n"
    "  frmFindLeft  =   225   \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "broken line without equals\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "\r\n"
    "[ Altimetria ]\r\n"
    "; a note\r\n"
    "PercX=1,25\r\n"
    "Path=C:\\a=b\r\n";

} // namespace

TEST(Profile, ReadsWithTheWindowsRules)
{
    testenv::Scratch dir;
    const QString ini = dir.file("veloxia.ini");
    writeBytes(ini, kSample);
    const struct { const char *section, *key, *expected; } cases[] = {
        {"Settings", "MDIfrmBikeToolbarvis", "0"},
        {"SETTINGS", "mdifrmbiketoolbarvis", "0"},   // names without regard to case
        {"Settings", "frmFindLeft", "225"},            // trimmed around the key and the value
        {"Settings", "Quoted", "  spaced  "},          // one pair of quotes comes off
        {"Settings", "Single", "x"},
        {"Settings", "Half", "\"open"},                // an unmatched quote stays
        {"Settings", "Empty", ""},
        {"Settings", "Dup", "first"},                  // the first duplicate wins
        {"Altimetria", "PercX", "1,25"},               // blanks inside the brackets
        {"Altimetria", "Path", "C:\\a=b"},             // only the first '=' splits
        {"Settings", "stray", "def"},                  // lines before any section are nobody's
        {"Settings", "Missing", "def"},
        {"Nowhere", "PercX", "def"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "def", ini), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    EXPECT_EQ(GetPrivateProfileString("Settings", "x", "def", dir.file("missing.ini")), "def");

    EXPECT_EQ(GetIniString(ini, "Settings", "Empty", "1"), "1");   // empty reads as the default
    EXPECT_EQ(GetIniString(ini, "Settings", "MDIfrmBikeToolbarvis", "1"), "0");
    EXPECT_EQ(GetIniString(dir.file("missing.ini"), "Settings", "k", "225"), "225");

    EXPECT_EQ(GetPrivateProfileSectionNames(ini), QStringList({"Settings", "Altimetria"}));
    EXPECT_EQ(GetPrivateProfileSection("altimetria", ini),
              QStringList({"; a note", "PercX=1,25", "Path=C:\\a=b"}));
    EXPECT_TRUE(GetPrivateProfileSection("Nowhere", ini).isEmpty());
}

TEST(Profile, WholeLongValues)
{
    testenv::Scratch dir;
    const QString ini = dir.file("long.ini");
    const QString value(200, QLatin1Char('x'));
    WriteIniString(ini, "S", "Long", value);
    EXPECT_EQ(GetIniString(ini, "S", "Long", "d"), value);
}

TEST(Profile, IntegersFromValues)
{
    testenv::Scratch dir;
    const QString hrm = dir.file("ride.hrm");
    writeBytes(hrm, "[Params]\r\nInterval=5\r\nNeg=-12\r\nHex=0x1F\r\nLead=15s\r\nText=abc\r\nEmpty=\r\n");
    const struct { const char *key; int expected; } cases[] = {
        {"Interval", 5}, {"Neg", -12}, {"Hex", 31}, {"Lead", 15}, {"Text", 0}, {"Empty", 7}, {"Missing", 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetPrivateProfileInt("params", c.key, 7, hrm, Encoding::Windows1252), c.expected) << c.key;
}

TEST(Profile, WritesKeepEveryOtherLine)
{
    testenv::Scratch dir;
    const QString ini = dir.file("veloxia.ini");
    writeBytes(ini, kSample);

    ASSERT_TRUE(WritePrivateProfileString("settings", "FRMFINDLEFT", "300", ini));
    QByteArray expected = kSample;
    expected.replace("  frmFindLeft  =   225   \r\n", "frmFindLeft=300\r\n");
    EXPECT_EQ(readBytes(ini), expected);

    // A new key goes at the end of its section, before the blank line.
    ASSERT_TRUE(WritePrivateProfileString("Settings", "New", "v", ini));
    expected.replace("dup=second\r\n", "dup=second\r\nNew=v\r\n");
    EXPECT_EQ(readBytes(ini), expected);

    // A new section goes at the end after a blank line, with the file's line ends.
    ASSERT_TRUE(WritePrivateProfileString("frmPrint", "marg_l", "10", ini));
    expected += "\r\n[frmPrint]\r\nmarg_l=10\r\n";
    EXPECT_EQ(readBytes(ini), expected);

    // A null value deletes the key, a null key the section.
    ASSERT_TRUE(WritePrivateProfileString("Settings", "Dup", QString(), ini));
    EXPECT_EQ(GetPrivateProfileString("Settings", "Dup", "gone", ini), "gone");
    ASSERT_TRUE(WritePrivateProfileString("ALTIMETRIA", QString(), QString(), ini));
    EXPECT_EQ(GetPrivateProfileSectionNames(ini), QStringList({"Settings", "frmPrint"}));
    EXPECT_TRUE(readBytes(ini).startsWith("stray=outside any section\r\n[Settings]\r\nMDIfrmBikeToolbarvis=0\r\n"));

    // An empty text is kept as an empty value.
    WriteIniString(ini, "Settings", "MDIfrmBikeToolbarvis", "");
    EXPECT_TRUE(readBytes(ini).contains("\r\nMDIfrmBikeToolbarvis=\r\n"));
    EXPECT_EQ(GetIniString(ini, "Settings", "MDIfrmBikeToolbarvis", "1"), "1");
}

TEST(Profile, WritesRefuseWhatWouldAddLines)
{
    testenv::Scratch dir;
    const QString ini = dir.file("veloxia.ini");
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", ini));
    const QByteArray before = readBytes(ini);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v\n[Evil]\nx=1", ini));
    EXPECT_FALSE(WritePrivateProfileString("S", "a=b", "v", ini));
    EXPECT_FALSE(WritePrivateProfileString("S]x", "k", "v", ini));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", dir.file("no/such/folder/x.ini")));
    EXPECT_EQ(readBytes(ini), before);
}

TEST(Profile, NewFilesAndLineEnds)
{
    testenv::Scratch dir;
    const QString ini = dir.file("new.ini");
    WriteIniString(ini, "Settings", "Lastdb", "/home/u/Località.mdb");
    EXPECT_EQ(readBytes(ini), QString::fromUtf8("[Settings]\nLastdb=/home/u/Località.mdb\n").toUtf8());
    // A key written as LastDb is read back as Lastdb.
    EXPECT_EQ(GetIniString(ini, "settings", "LastDb", ""), QString::fromUtf8("/home/u/Località.mdb"));

    // A file with a BOM and LF keeps them; one without a final line end gets its new key on a line of its own.
    const QString bom = dir.file("bom.ini");
    writeBytes(bom, "\xEF\xBB\xBF[A]\nk=1");
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", bom), "1");
    ASSERT_TRUE(WritePrivateProfileString("A", "j", "2", bom));
    EXPECT_EQ(readBytes(bom), QByteArray("\xEF\xBB\xBF[A]\nk=1\nj=2"));
}

TEST(Profile, Windows1252Files)
{
    testenv::Scratch dir;
    const QString txt = dir.file("salita.txt");
    const QString name = QString::fromUtf8("Località");
    ASSERT_TRUE(WritePrivateProfileString(name, "Nome", QString::fromUtf8("Passo dell'Erbe – €"), txt,
                                          Encoding::Windows1252));
    EXPECT_EQ(readBytes(txt), QByteArray("[Localit\xE0]\r\nNome=Passo dell'Erbe \x96 \x80\r\n"));
    EXPECT_EQ(GetPrivateProfileString(name, "nome", "", txt, Encoding::Windows1252),
              QString::fromUtf8("Passo dell'Erbe – €"));

    // A settings file that a Windows-code-page editor wrote still reads, and keeps its code page.
    const QString ini = dir.file("ansi.ini");
    writeBytes(ini, "[frmImport]\r\nOrigDir=C:\\Citt\xE0\r\n");
    EXPECT_EQ(GetIniString(ini, "frmImport", "OrigDir", ""), QString::fromUtf8("C:\\Città"));
    WriteIniString(ini, "frmImport", "ImportDir", QString::fromUtf8("D:\\Perù"));
    EXPECT_EQ(readBytes(ini), QByteArray("[frmImport]\r\nOrigDir=C:\\Citt\xE0\r\nImportDir=D:\\Per\xF9\r\n"));
}

// A settings file with bytes that are no text (a damaged or foreign file) is
// never rewritten from what was understood of it: every other byte stays.
TEST(Profile, WritesKeepBytesThatAreNoText)
{
    testenv::Scratch dir;
    const QString ini = dir.file("veloxia.ini");
    static const char raw[] = "[Settings]\nA=1\n\x00\x01\x81\x8D\x8F\x90\x9D\xFF garbage\n"
                              "B=Localit\xC3\xA0\n1=\"/tmp/x.mdb\n[Other]\nC=3\n";
    const QByteArray bytes(raw, sizeof raw - 1);
    writeBytes(ini, bytes);
    EXPECT_TRUE(WriteIniString(ini, "Settings", "A", "2"));
    EXPECT_TRUE(WriteIniString(ini, "Other", "D", "4"));
    QByteArray expected = bytes;
    expected.replace("A=1\n", "A=2\n");
    expected += "D=4\n";
    EXPECT_EQ(readBytes(ini), expected);
    EXPECT_EQ(GetIniString(ini, "Other", "C", ""), "3");
}

TEST(Profile, AWriteWhoseSyncFailsIsAFailedWriteAndTheFileStays)
{
    testenv::Scratch dir;
    const QString ini = dir.file("veloxia.ini");
    writeBytes(ini, kSample);
    {
        testenv::FailingSync failing(1);
        EXPECT_FALSE(WritePrivateProfileString("Settings", "New", "v", ini));
    }
    EXPECT_EQ(readBytes(ini), kSample);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"veloxia.ini"}));
}

TEST(Profile, AWriteClearsWhatASaveKilledOnItsWayLeft)
{
    testenv::Scratch dir;
    const QString ini = dir.file("veloxia.ini");
    writeBytes(ini, kSample);
    // A process id that no process can have (above the kernel's largest).
    writeBytes(dir.file(".veloxia.ini.4194305.0123abcd.vxtmp"), "half a save");
    ASSERT_TRUE(WritePrivateProfileString("Settings", "New", "v", ini));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"veloxia.ini"}));
}
