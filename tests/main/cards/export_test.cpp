// The text altimetry export of the climb and route cards: the exact bytes of
// a file, what the text import reads back from it, the dialog and its folder,
// the guard, and that a failed export leaves the user's old file as it was.
#include "card_fixture.h"

#include "main/cards/AltimetryTxtFile.h"
#include "platform/profile/profile.h"
#include "platform/vb/Files.h"
#include "support/DamagedDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

using namespace bikeroutine;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString read1252(const QString &file, const QString &section, const QString &key)
{
    return profile::GetPrivateProfileString(section, key, QStringLiteral("<missing>"), file,
                                            profile::Encoding::Windows1252);
}

} // namespace

class Export : public CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        out = folder.file(QStringLiteral("out"));
        QDir().mkpath(out);
    }
    frmDatiSal *openClimbs(testenv::SampleDb::Content content = testenv::SampleDb::Filled)
    {
        useDatabase(content);
        return open<frmDatiSal>(QStringLiteral("frmDatiSal"));
    }
    // The menu item, as the user chooses it, saving to `path`.
    void exportTo(const QString &path)
    {
        dialogs->save(path);
        w->mnuExportTxt->trigger();
    }
    QString out;
};

TEST_F(Export, ClimbFileHoldsSamplesThenSectionsInWindows1252WithCrLf)
{
    useDatabase();
    // A sample between the others, a note with quotes and one with a line
    // break, a phone with a line break, a place with a letter of the code page.
    auto &d = db->db();
    d.Execute("INSERT INTO [CampioniSalite] ([IDPercorso],[DistParz],[Altezza],[Note]) "
              "VALUES (\"Salita Test\", 0.5, 215, \"a\r\nb\")");
    d.Execute("UPDATE [CampioniSalite] SET [Note] = 'Tornante \"stretto\"' WHERE [DistParz] = 5");
    d.Execute("UPDATE [Dati Salite] SET [Telefono] = \"02\r\n555\", [Località] = \"Cà Rossa\" "
              "WHERE [IDPercorso] = \"Salita Test\"");
    auto *card = open<frmDatiSal>(QStringLiteral("frmDatiSal"));
    ASSERT_TRUE(text(card, "Text1(0)").contains(QLatin1Char('\n')));
    // An unsaved edit is exported as shown.
    box(card, "Text2(1)")->setText("BG");

    const QString file = out + "/Salita Test.txt";
    exportTo(file);

    const QByteArray expected =
        "0,200,\"\"\r\n"
        "0.5,215,\"a b\"\r\n"
        "5,450,\"Tornante stretto\"\r\n"
        "10,800,\"\"\r\n"
        "\r\n[Author]\r\nName=Veloxia\r\nUrl=https://www.veloxia.it/\r\nE-mail=info@veloxia.it\r\n"
        "\r\n[Prog]\r\nName=Veloxia\r\n"
        "\r\n[Tab]\r\nName=Dati Salite\r\n"
        "\r\n[Data]\r\nIDPercorso=Salita Test\r\nLunghezza=10000\r\nQuotainiziale=200\r\nQuotafinale=800\r\n"
        "Telefono=02 555\r\nFax=\r\nRegione=Lombardia\r\nProvincia=BG\r\nLocalit\xe0=C\xe0 Rossa\r\n"
        "E-mail=\r\nUrl=\r\n"
        "\r\n[SampleData]\r\nNumber=4\r\n";
    EXPECT_EQ(readAll(file), expected);

    // The text import reads the header with the settings-file reader.
    EXPECT_EQ(read1252(file, "Prog", "Name"), "Veloxia");
    EXPECT_EQ(read1252(file, "Data", QString::fromUtf8("Località")), QString::fromUtf8("Cà Rossa"));
    EXPECT_EQ(read1252(file, "SampleData", "Number"), "4");

    // The dialog as set up, and the folder remembered for the next time.
    const auto &save = dialogs->shown().last();
    EXPECT_EQ(save.kind, forms::ScriptedDialogs::Kind::Save);
    EXPECT_EQ(save.title, "Salva file con nome...");
    EXPECT_EQ(save.filter, "File Altimetrici (*.txt)|*.txt");
    EXPECT_EQ(save.defaultExt, "txt");
    EXPECT_EQ(save.style, 6);
    EXPECT_EQ(save.fileName, "Salita Test.txt");
    EXPECT_EQ(save.initDir, folder.path());
    EXPECT_EQ(GetIniString(IniFile, "frmDatiSal", "ExportDir", ""), QFileInfo(out).absoluteFilePath());
}

TEST_F(Export, NamesLengthsAndKinds)
{
    auto *card = openClimbs();
    // An upper-case extension is no extension; a decimal length in metres.
    box(card, "txtFields(1)")->setText("12,5");
    exportTo(out + "/salita.TXT");
    const QString climb = out + "/salita.TXT.txt";
    ASSERT_TRUE(QFileInfo::exists(climb));
    EXPECT_FALSE(QFileInfo::exists(out + "/salita.TXT"));
    EXPECT_EQ(read1252(climb, "Data", "Lunghezza"), "12500");

    // A climb without samples: the sections alone, Number 0.
    card->Navigator()->MoveLast();
    ASSERT_EQ(text(card, "txtFields(0)"), "Stelvio");
    db->db().Execute("DELETE FROM [CampioniSalite] WHERE [IDPercorso] = \"Stelvio\"");
    exportTo(out + "/stelvio");
    EXPECT_EQ(dialogs->shown().last().initDir, QFileInfo(out).absoluteFilePath());
    const QByteArray bare = readAll(out + "/stelvio.txt");
    EXPECT_TRUE(bare.startsWith("[Author]\r\n")) << bare.left(40).toStdString();
    EXPECT_TRUE(bare.endsWith("\r\n[SampleData]\r\nNumber=0\r\n"));
    EXPECT_TRUE(bare.contains("Lunghezza=24300\r\n"));

    // Exporting again over it leaves the second export's content only.
    box(card, "txtFields(1)")->setText("1,5");
    dialogs->save(out + "/stelvio.txt");
    w->mnuExportTxt->trigger();
    EXPECT_EQ(read1252(out + "/stelvio.txt", "Data", "Lunghezza"), "1500");
    EXPECT_EQ(readAll(out + "/stelvio.txt").count("[Data]"), 1);
}

TEST_F(Export, RouteFileHasNoHeights)
{
    useDatabase();
    auto *route = open<frmDatiPerc>(QStringLiteral("frmDatiPerc"));
    exportTo(out + "/giro.txt");
    const QString file = out + "/giro.txt";
    const QByteArray bytes = readAll(file);
    EXPECT_TRUE(bytes.startsWith("0,100,\"\"\r\n15,150,\"\"\r\n30,100,\"\"\r\n"));
    EXPECT_EQ(read1252(file, "Tab", "Name"), "Dati Percorsi");
    EXPECT_EQ(read1252(file, "Data", "IDPercorso"), "Giro del lago");
    EXPECT_EQ(read1252(file, "Data", "Lunghezza"), "30000");
    EXPECT_EQ(read1252(file, "Data", "Quotainiziale"), "<missing>");
    EXPECT_EQ(read1252(file, "Data", "Quotafinale"), "<missing>");
    EXPECT_EQ(GetIniString(IniFile, "frmDatiPerc", "ExportDir", ""), QFileInfo(out).absoluteFilePath());
    Q_UNUSED(route);
}

TEST_F(Export, RefusedCancelledAndFailedExportsLeaveTheOldFile)
{
    auto *card = openClimbs();
    const QString file = out + "/old.txt";
    writeAll(file, "the user's own file\r\n");

    // Cancel: nothing written, nothing said.
    dialogs->cancel(forms::ScriptedDialogs::Kind::Save);
    w->mnuExportTxt->trigger();

    // A length that is no number: the export says so and the old file stays.
    box(card, "txtFields(1)")->setText("abc");
    dialogs->save(file).msgBox(forms::vbOK);
    w->mnuExportTxt->trigger();
    EXPECT_EQ(dialogs->shown().last().style & 0x70, forms::vbExclamation);
    EXPECT_EQ(readAll(file), "the user's own file\r\n");
    box(card, "txtFields(1)")->setText("10");

    // A folder that cannot be written: the message, and no file appears.
    const QString blocked = out + "/missing/deeper/x.txt";
    dialogs->save(blocked).msgBox(forms::vbOK, "Errore di accesso al percorso/file");
    w->mnuExportTxt->trigger();
    EXPECT_FALSE(QFileInfo::exists(blocked));

    // The target is a folder: it stays a folder.
    QDir().mkpath(out + "/dir.txt");
    dialogs->save(out + "/dir.txt").msgBox(forms::vbOK, "Errore di accesso al percorso/file");
    w->mnuExportTxt->trigger();
    EXPECT_TRUE(QFileInfo(out + "/dir.txt").isDir());
    // Nothing is left beside the targets, not even a hidden half-written file.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});

    // While adding a record, and on an empty table, there is nothing to export.
    click(card, "cmdAdd");
    dialogs->msgBox(forms::vbOK, "Impossibile esportare i dati.");
    w->mnuExportTxt->trigger();
    EXPECT_EQ(dialogs->shown().last().style, forms::vbCritical);
    click(card, "cmdRefresh");
    click(card, "cmdClose");
    db.reset();
    DbBike.reset();
    auto *empty = openClimbs(testenv::SampleDb::Empty);
    dialogs->msgBox(forms::vbOK, "Impossibile esportare i dati.");
    empty->Export();
}

TEST_F(Export, NeverWritesOverADatabase)
{
    openClimbs();
    // The open database reached by a text file's name, and a closed database named as one.
    const QString open = out + "/aperta.txt", closed = out + "/chiusa.txt";
    ASSERT_TRUE(QFile::link(db->path(), open));
    ASSERT_TRUE(QFile::copy(testenv::SampleDb::templatePath(), closed));
    // The open database is looked at without a descriptor of ours: closing one would drop its lock.
    const auto stamp = [](const QString &p) {
        const QFileInfo fi(p);
        return QString::number(fi.size()) + fi.lastModified().toString(Qt::ISODateWithMs);
    };
    const QString openBefore = stamp(db->path());
    const QByteArray closedBefore = readAll(closed);
    for (const QString &target : {open, closed}) {
        dialogs->save(target).msgBox(forms::vbOK, vb::DatabaseTargetRefusal(target));
        w->mnuExportTxt->trigger();
        EXPECT_EQ(dialogs->shown().last().style & 0x70, forms::vbExclamation);
    }
    EXPECT_EQ(stamp(db->path()), openBefore);
    EXPECT_EQ(readAll(closed), closedBefore);
    EXPECT_TRUE(QFileInfo(open).isSymLink());
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System), (QStringList{"aperta.txt", "chiusa.txt"}));
}

// A file that is not text (a database whose header was damaged, a picture)
// is replaced only on a Yes to the question that names it; No leaves it
// byte for byte, with nothing beside it.
TEST_F(Export, AFileThatIsNoTextIsReplacedOnlyWhenTheUserSaysSo)
{
    openClimbs();
    const QString damaged = out + "/Bici.txt", picture = out + "/foto.txt";
    testenv::HeaderDamagedDb(damaged);
    writeAll(picture, QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10));
    for (const QString &target : {damaged, picture}) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray before = readAll(target);
        dialogs->save(target).msgBox(forms::vbNo, vb::ReplaceQuestion(target, vb::FileKind::Text));
        w->mnuExportTxt->trigger();
        EXPECT_EQ(dialogs->shown().last().style, forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2);
        EXPECT_EQ(readAll(target), before);
    }
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System), (QStringList{"Bici.txt", "foto.txt"}));
    dialogs->save(damaged).msgBox(forms::vbYes, vb::ReplaceQuestion(damaged, vb::FileKind::Text));
    w->mnuExportTxt->trigger();
    EXPECT_EQ(read1252(damaged, "Prog", "Name"), "Veloxia");
    // Text now: the next export replaces it unasked.
    exportTo(damaged);
    EXPECT_EQ(dialogs->remaining(), 0);
}

TEST_F(Export, AnExportKeepsTheLinkAndThePermissionsOfTheFileItReplaces)
{
    openClimbs();
    const QString real = out + "/vero.txt", link = out + "/collegamento.txt";
    writeAll(real, "old\r\n");
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(real, own));
    ASSERT_TRUE(QFile::link(real, link));
    exportTo(link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(readAll(real).contains("[SampleData]"));
    EXPECT_EQ(QFileInfo(real).permissions(), own);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System), (QStringList{"collegamento.txt", "vero.txt"}));
}

TEST(AltimetryTxtFile, SampleLinesKeepTheSingleAndThePoint)
{
    vb::LocaleScope italian{vb::Locale::italian()};
    const struct { float dist; int16_t height; QVariant note; const char *line; } cases[] = {
        {2.5f, 820, QVariant(), "2.5,820,\"\""},
        {0.1f, -3, QString(), "0.1,-3,\"\""},
        {24.3f, 2758, QStringLiteral("\"Cima\" Coppi"), "24.3,2758,\"Cima Coppi\""},
        {1234.567f, 0, QStringLiteral("x\ry\nz"), "1234.567,0,\"x y z\""},
        {0.0001f, 1, QStringLiteral("a,b"), "0.0001,1,\"a,b\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cards::AltimetrySampleLine(c.dist, c.height, c.note), QString::fromLatin1(c.line)) << c.line;
}

// A name or place typed with quotes around it comes back from the file with
// its quotes, whatever quotes it holds; every other value is written as it
// always was, so files already read the same stay byte for byte the same.
TEST_F(Export, AwkwardNamesAndPlacesComeBackFromTheFileAsTyped)
{
    auto *card = openClimbs();
    const struct { const char *typed; const char *line; const char *read; } cases[] = {
        {"\"Quotata\"", "\"\"Quotata\"\"", "\"Quotata\""},
        {"'Apici'", "\"'Apici'\"", "'Apici'"},
        {"\"\"", "\"\"\"\"", "\"\""},
        {"\"a\" e \"b\"", "\"\"a\" e \"b\"\"", "\"a\" e \"b\""},
        {"  \"Tra blank\"  ", "\"  \"Tra blank\"  \"", "  \"Tra blank\"  "},
        {"\"Solo inizio", "\"Solo inizio", "\"Solo inizio"},
        {"Solo fine\"", "Solo fine\"", "Solo fine\""},
        {"\"", "\"", "\""},
        {"'Misti\"", "'Misti\"", "'Misti\""},
        {"Cima \"Coppi\" alta", "Cima \"Coppi\" alta", "Cima \"Coppi\" alta"},
        {"Con  blank  dentro", "Con  blank  dentro", "Con  blank  dentro"},
        // The reader trims a value: blanks around it are not kept, as ever.
        {" Bormio ", " Bormio ", "Bormio"},
        {"", "", ""},
    };
    const QString file = out + "/strana.txt";
    const QString place = QString::fromUtf8("Località");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        box(card, "txtFields(0)")->setText(typed.isEmpty() ? QStringLiteral("Nome") : typed);
        box(card, "Text2(2)")->setText(typed);
        exportTo(file);
        const QString bytes = vb::FromWindows1252(readAll(file));
        EXPECT_TRUE(bytes.contains(place + "=" + QString::fromUtf8(c.line) + "\r\n")) << bytes.toStdString();
        EXPECT_EQ(read1252(file, "Data", place), QString::fromUtf8(c.read));
        if (!typed.isEmpty())
            EXPECT_EQ(read1252(file, "Data", "IDPercorso"), QString::fromUtf8(c.read));
    }
}
