// The data side of opening a database file: names, the password setting,
// the template, the probe and the message each failure is reported with.
#include "main/shell/DbFile.h"
#include "main/shell/bikeroutine_files.h"
#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/dao/password.h"
#include "support/SampleDb.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bikeroutine;
using testenv::SampleDb;

namespace {

// Leaves an empty file behind, or empties an existing one. The file is closed when f goes out of
// scope.
void touch(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

using testenv::errorOf;

// Points the program folder at the built one (where the template is) and the
// settings file at a scratch file, for one test.
struct ProgramScope
{
    QTemporaryDir dir;
    // By default the program folder is the one that holds the template; a test passes another
    // folder to run without it.
    explicit ProgramScope(const QString &folder = QFileInfo(SampleDb::templatePath()).absolutePath())
    {
        setProgramFolder(folder);
        IniFile = QDir(dir.path()).filePath("veloxia.ini");
    }
    // Both settings are global and would leak into the next test. The scratch directory is a
    // member, so it is removed only after this body has cleared the path that points into it.
    ~ProgramScope()
    {
        setProgramFolder(QString());
        IniFile.clear();
    }
};

} // namespace

TEST(DbFile, FileTitleAndNewNames)
{
    // The extension is cut whatever its case, and a relative path works as well. A one-letter
    // extension, as in a.b, gives an empty title and not "a".
    EXPECT_EQ(GetFileTitle("/dati/Prova.MDB"), "Prova");
    EXPECT_EQ(GetFileTitle("/dati/Veloxdb1.mdb"), "Veloxdb1");
    EXPECT_EQ(GetFileTitle("relativo/giro.txt"), "giro");
    EXPECT_EQ(GetFileTitle("/dati/a.b"), "");

    QTemporaryDir dir;
    EXPECT_EQ(GetNewDbName(dir.path()), "Veloxdb1");
    touch(dir.filePath("Veloxdb1.mdb"));
    touch(dir.filePath("Veloxdb2.mdb"));
    touch(dir.filePath("altro.txt"));
    // Two databases are present and altro.txt does not count, so the next number is 3.
    EXPECT_EQ(GetNewDbName(dir.path()), "Veloxdb3");
    // With a gap the count alone would name a file that exists.
    QFile::remove(dir.filePath("Veloxdb1.mdb"));
    // Only Veloxdb2 is left: a count of one suggests 2, which is taken, so the search moves on to
    // 3.
    EXPECT_EQ(GetNewDbName(dir.path()), "Veloxdb3");
    touch(dir.filePath("Veloxdb3.mdb"));
    touch(dir.filePath("VELOXDB4.MDB"));
    // Files 2, 3 and 4 exist, so the count suggests 4. That one is on disk in capitals, and the
    // comparison must ignore case to arrive at 5.
    EXPECT_EQ(GetNewDbName(dir.path()), "Veloxdb5");
}

TEST(DbFile, PasswordComesFromTheSettingsWithTheFilesDefault)
{
    ProgramScope scope;
    // The scratch settings file has not been written yet, so the default applies. After the write
    // below the new value must show at once, which rules out keeping the first answer.
    EXPECT_EQ(DatabasePassword(), dao::DefaultDatabasePassword());
    EXPECT_EQ(DatabaseConnect(), ";PWD=" + dao::DefaultDatabasePassword());
    WriteIniString(IniFile, "Settings", "DatabasePassword", "altra");
    EXPECT_EQ(DatabasePassword(), "altra");
}

TEST(DbFile, OpensProbesAndCreatesFromTheTemplate)
{
    ProgramScope scope;
    SampleDb s;
    // The sample's own connection is closed first, because a file that is already open is refused,
    // as the second open below shows.
    s.close();
    auto db = OpenDbFileData(s.path());
    ASSERT_TRUE(db && db->IsOpen());
    EXPECT_EQ(errorOf([&] { OpenDbFileData(s.path()); }), dao::errFileInUse);
    db->Close();

    // The file does not exist yet, so opening it has to create it. The table proves that the
    // content came from the template.
    const QString fresh = s.file("Nuova.mdb");
    db = OpenDbFileData(fresh);
    EXPECT_TRUE(db->HasTable("Riepilogo per Atleta"));
    // A plain file copy takes over its source's permissions, so a read-only template could
    // otherwise produce a database that cannot be written.
    EXPECT_TRUE(QFileInfo(fresh).isWritable());
    db->Close();

    // The previous layout fails the probe and is left closed.
    const QString old = s.file("Vecchio.mdb");
    // The old file gets the usual password, so that the open fails on the missing table or column
    // and not on the password.
    dao::DBEngine::Workspaces(0).CreateDatabase(old, SampleDb::connect())->Execute("CREATE TABLE [Dati Salite] ([Percorso] TEXT(50))");
    EXPECT_EQ(errorOf([&] { OpenDbFileData(old); }), dao::errTableNotFound);
    // This exclusive open succeeds only if the failed attempt released the file; errorOf gives 0
    // when nothing is thrown.
    EXPECT_EQ(errorOf([&] { dao::OpenDatabase(old, true, false, SampleDb::connect())->Close(); }), 0);

    // Another password in the settings: the file refuses it.
    WriteIniString(IniFile, "Settings", "DatabasePassword", "altra");
    EXPECT_EQ(errorOf([&] { OpenDbFileData(s.path()); }), dao::errWrongPassword);
}

TEST(DbFile, EachNewFileHasASaltOfItsOwn)
{
    ProgramScope scope;
    SampleDb s(SampleDb::Empty);
    s.close();
    // Reads the salt through a read-only connection, so the template itself stays unchanged. A
    // missing row gives an empty string.
    auto saltOf = [](const QString &path) {
        auto db = dao::OpenDatabase(path, true, true, SampleDb::connect());
        auto rs = db->OpenRecordset("SELECT Valore FROM vx_meta WHERE Chiave = 'pwd_salt'", dao::dbOpenSnapshot);
        const QString salt = rs->EOF() ? QString() : rs->Fields("Valore").Value().toString();
        db->Close();
        return salt;
    };
    const QString a = s.file("Prima.mdb"), b = s.file("Seconda.mdb");
    OpenDbFileData(a)->Close();
    OpenDbFileData(b)->Close();
    const QString tpl = saltOf(SampleDb::templatePath());
    // With an empty template salt the comparisons below would hold for any salt at all.
    ASSERT_FALSE(tpl.isEmpty());
    EXPECT_NE(saltOf(a), tpl);
    EXPECT_NE(saltOf(b), tpl);
    EXPECT_NE(saltOf(a), saltOf(b));
    // Both still open with the password the settings give.
    EXPECT_EQ(errorOf([&] { OpenDbFileData(a)->Close(); }), 0);
    EXPECT_EQ(errorOf([&] { OpenDbFileData(b)->Close(); }), 0);
}

TEST(DbFile, MissingTemplateCreatesNothing)
{
    // An empty program folder means there is no template to copy from.
    QTemporaryDir empty;
    ProgramScope scope(empty.path());
    const QString target = QDir(scope.dir.path()).filePath("Nuova.mdb");
    try {
        OpenDbFileData(target);
        // Reached only if the open did not throw; FAIL records the failure and returns, so the
        // handler below is not involved.
        FAIL();
    } catch (const dao::Error &e) {
        EXPECT_EQ(e.Number(), dao::errFileNotFound);
        // The message has to name the missing template, not the database the user asked for.
        EXPECT_TRUE(e.Description().contains("DataBike.dat"));
    }
    // Hidden files are listed too, so a half-made or temporary copy would also be noticed.
    EXPECT_EQ(QDir(scope.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(DbFile, EachFormatErrorHasItsMessage)
{
    // A row with box set expects empty text and title, because that error is left to the general
    // error box. The other rows carry their own wording, and a damaged file and one that is no
    // database share the same message.
    const struct { int error; bool box; const char *text; const char *title; } cases[] = {
        {dao::errWrongPassword, false, "Database non supportato !!!", "Password Error."},
        {dao::errTableNotFound, false,
         "Si è tentato di aprire un database non supportato dal programma!!!\n"
         "Se il database è stato creato con la precedente versione di Veloxia\n"
         "utilizzare l'utility nel menu strumenti per la conversione.", ""},
        {dao::errNotADatabase, false, "Formato file non valido!", "Open File Error..."},
        {dao::errCorrupt, false, "Formato file non valido!", "Open File Error..."},
        {dao::errFileInUse, true, "", ""},
        {dao::errFileNotFound, true, "", ""},
    };
    for (const auto &c : cases) {
        const DbOpenMessage m = DbOpenMessageFor(c.error);
        EXPECT_EQ(m.useErrorBox, c.box) << c.error;
        // The expected texts contain accented letters, so they are decoded as UTF-8 before
        // comparing.
        EXPECT_EQ(m.text, QString::fromUtf8(c.text)) << c.error;
        EXPECT_EQ(m.title, QString::fromUtf8(c.title)) << c.error;
    }
}
