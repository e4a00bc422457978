// The text altimetry import on fixture files written here as the cards write
// them (Windows-1252, CR LF): which files are taken and how, several files in
// one job, existing names, cancel and failures (nothing written).
#include "ToolsFixture.h"
#include "main/shell/MDIfrmBike.h"
#include "main/tools/frmImport.h"
#include "main/tools/frmTxtImport.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "support/DamagedDb.h"
#include "support/FailingSync.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProgressBar>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Gives the texts in row order from the top, so comparing against a list checks the order of the
// rows as well as their content.
QStringList items(QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// A text altimetry file: sample lines first, then the sections.
struct Txt
{
    QStringList samples;                         // e.g. "2.5,820,\"\""
    // Kept as a list of pairs, not a map, because bytes() writes the sections and their entries in
    // this order.
    QList<QPair<QString, QStringList>> sections; // section, "key=value" lines

    // Builds a file that passes the acceptance rules, for a test to spoil with set() and drop().
    // Sample i lies at i * 0.5 with height 800 + i * 20, so three samples give 0/800, 0.5/820 and
    // 1/840. The second one has a note with a comma inside its quotes, to catch a reader that
    // splits on commas alone. Number in [SampleData] agrees with the lines written, until a test
    // changes one of them.
    static Txt climb(const QString &name, int samples = 3)
    {
        Txt t;
        for (int i = 0; i < samples; ++i)
            t.samples << QString("%1,%2,\"%3\"").arg(i * 0.5).arg(800 + i * 20).arg(i == 1 ? "Tornante, stretto" : "");
        t.sections = {{"Author", {"Name=Autore", "Url=https://veloxia.example/", "E-mail=autore@example.com"}},
                      {"Prog", {"Name=Veloxia"}},
                      {"Tab", {"Name=Dati Salite"}},
                      {"Data", {"IDPercorso=" + name, "Lunghezza=12500", "Quotainiziale=820", "Quotafinale=1450",
                                "Telefono=0342 1234", "Fax=", "Regione=Lombardia", "Provincia=SO",
                                "Località=Bormio Città", "E-mail=info@example.com", "Url=https://example.com"}},
                      {"SampleData", {QString("Number=%1").arg(samples)}}};
        return t;
    }
    // Takes out the entry with this key, then adds the new value at the end of the section. A null
    // value leaves the entry out, while an empty one still writes "key=": set("Data", "Lunghezza",
    // QString()) makes a file without a length, set("Data", "IDPercorso", "") one with a blank
    // name. A section not yet there is appended with this one entry.
    Txt &set(const QString &section, const QString &key, const QString &value)
    {
        for (auto &s : sections)
            if (s.first == section) {
                // The "=" is part of the comparison, so a key that is merely the beginning of a
                // longer one does not remove it.
                s.second.erase(std::remove_if(s.second.begin(), s.second.end(),
                                              [&](const QString &l) { return l.startsWith(key + "="); }),
                               s.second.end());
                if (!value.isNull())
                    s.second << key + "=" + value;
                return *this;
            }
        sections.append({section, {key + "=" + value}});
        return *this;
    }
    Txt &drop(const QString &section)
    {
        sections.erase(std::remove_if(sections.begin(), sections.end(),
                                      [&](const auto &s) { return s.first == section; }),
                       sections.end());
        return *this;
    }
    QByteArray bytes() const
    {
        QStringList lines = samples;
        for (const auto &s : sections) {
            lines << "[" + s.first + "]";
            lines << s.second;
        }
        return vb::ToWindows1252(lines.join("\r\n") + "\r\n");
    }
};

// Gives each test a wizard already shown on its first page. A test scripts the answer to a dialog
// through `dialogs`, then clicks the button that raises it. write() makes the input files,
// destination() the database, ready() walks to the page that imports, and page() tells where the
// wizard stands.
class TxtImportTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        w = forms::Forms::get<frmTxtImport>();
        w->show();
    }

    void TearDown() override
    {
        // Several tests leave through one of the wizard's own Exit buttons, so the window may be
        // gone by now. One still open has to agree to unload, which also shows that no job is left
        // running in it.
        if (forms::Forms::isLoaded<frmTxtImport>())
            EXPECT_TRUE(forms::Forms::unload<frmTxtImport>());
        QApplication::processEvents();
        ToolsTest::TearDown();
    }

    // An existing file of the same name is replaced, which lets a test mend a bad file in place
    // and run the same job again.
    QString write(const QString &name, const Txt &t)
    {
        QFile f(folder.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(t.bytes());
        return f.fileName();
    }

    // The pages are four frames of which the wizard shows one at a time; the index of the first
    // visible one is the page, from 0 to 3. With the window hidden no frame counts as visible and
    // the result is -1.
    int page() const
    {
        for (int i = 0; i < 4; ++i)
            if (w->Picture1[i]->isVisible())
                return i;
        return -1;
    }

    // Files chosen in the dialog, the destination typed: the wizard is on page 2.
    void ready(const QStringList &files, const QString &dest)
    {
        // The answer is queued before the click because the dialog is raised and answered inside
        // it.
        dialogs.open(files);
        w->cmdOpenTxt->click();
        w->cmd1Ffw->click();
        // A failed ASSERT returns from this helper, not from the test that called it, so the test
        // goes on from whichever page was reached.
        ASSERT_EQ(page(), 1);
        w->txtDest->setText(dest);
        w->cmd2Fwd->click();
        ASSERT_EQ(page(), 2);
    }

    // One climb with two samples and one with none, both 7 long: the pair that the rules on
    // existing names tell apart. The file name is fixed, so a test that needs a second, untouched
    // database removes the first one beforehand.
    QString destination()
    {
        return makeDb("destinazione.mdb", [](dao::Database &db) {
            addClimb(db, "Esistente", 2, 7);
            addClimb(db, "Vuota", 0, 7);
        });
    }

    // Follows the window in use. Once a test has closed the window, this must be fetched again
    // before it is used.
    frmTxtImport *w = nullptr;
};

TEST_F(TxtImportTest, SeveralFilesInOneJobFollowTheAcceptanceRules)
{
    struct Case { const char *file; Txt txt; const char *outcome; };
    // Ten files, of which four become climbs, two become routes and four are skipped without
    // failing the job. The program's name is accepted in capitals, but the table's name is
    // compared exactly: "dati salite" in small letters is expected among the routes. The last file
    // lacks the length and both heights, and is taken with default values.
    const Case cases[] = {
        {"salita.txt", Txt::climb("Mortirolo"), "climb"},
        {"maiuscolo.txt", Txt::climb("Gavia").set("Prog", "Name", "VELOXIA"), "climb"},
        {"altroprog.txt", Txt::climb("Altro").set("Prog", "Name", "Ciclomania"), "skipped"},
        {"senzaprog.txt", Txt::climb("Senza prog").drop("Prog"), "skipped"},
        {"senzadati.txt", Txt::climb("x").drop("Data"), "skipped"},
        {"senzanome.txt", Txt::climb("").set("Data", "IDPercorso", ""), "skipped"},
        {"percorso.txt", Txt::climb("Giro lungo").set("Tab", "Name", "Dati Percorsi"), "route"},
        {"minuscolo.txt", Txt::climb("Tab minuscolo").set("Tab", "Name", "dati salite"), "route"},
        {"zerocampioni.txt", Txt::climb("Solo testata", 0), "climb"},
        {"predefiniti.txt", Txt::climb("Predefinita").set("Data", "Lunghezza", QString())
                                .set("Data", "Quotainiziale", QString()).set("Data", "Quotafinale", QString()),
         "climb"},
    };
    QStringList files;
    for (const Case &c : cases)
        files << write(c.file, c.txt);
    const QString to = destination();
    ready(files, to);
    // The chosen files are numbered from 1 and shown without folder or extension.
    EXPECT_EQ(items(w->List1).first(), "1 - salita");
    EXPECT_EQ(items(w->List1).last(), "10 - predefiniti");
    dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
    w->cmd3Import->click();
    ASSERT_EQ(page(), 3);
    // The imported names appear in the order of the files, split by kind, and a skipped file
    // leaves no trace in either list.
    EXPECT_EQ(items(w->List2[0]), QStringList({"Mortirolo", "Gavia", "Solo testata", "Predefinita"}));
    EXPECT_EQ(items(w->List2[1]), QStringList({"Giro lungo", "Tab minuscolo"}));
    EXPECT_EQ(w->Label2->text(), "Salite importate: 4");
    EXPECT_EQ(w->Label3->text(), "Percorsi importati: 2");
    // A screen reader hears the counts too.
    EXPECT_EQ(heard(w->Label2), "Salite importate: 4");
    EXPECT_EQ(heard(w->Label3), "Percorsi importati: 2");

    const QStringList rows = dump(to);
    const auto has = [&](const QString &row) {
        EXPECT_TRUE(rows.contains(row)) << row.toStdString() << "\n" << rows.join('\n').toStdString();
    };
    // Every header value as the file gives it, the place in its own code page.
    has("Dati Salite|Mortirolo|12.5|820|1450|Lombardia|Bormio Città|SO|0342 1234||info@example.com|"
        "https://example.com|");
    // The comma within the quotes stays in the note and does not start a fourth field.
    has("CampioniSalite|Mortirolo|0.5|820|Tornante, stretto");
    has("CampioniSalite|Mortirolo|1|840|");
    // The three missing values come out as length 10, start 0 and end 100, while the rest of the
    // row is still the file's own.
    has("Dati Salite|Predefinita|10|0|100|Lombardia|Bormio Città|SO|0342 1234||info@example.com|"
        "https://example.com|");
    has("Dati Percorsi|Giro lungo|12.5||Lombardia|Bormio Città|SO|0342 1234||info@example.com|https://example.com|");
    EXPECT_EQ(samplesOf(to, "CampioniPercorsi", "Giro lungo"), 3);
    // A file that announces no samples is still imported: its header counts among the four climbs.
    EXPECT_EQ(samplesOf(to, "CampioniSalite", "Solo testata"), 0);
    for (const char *skipped : {"Altro", "Senza prog"})
        EXPECT_FALSE(rows.join('\n').contains(skipped)) << skipped;
}

TEST_F(TxtImportTest, ExistingNamesKeepTheirHeaderAndGetSamplesOnlyWhenEmptyOrOverwriteIsTicked)
{
    // The unticked round has to come first, because the checks after the loop expect the box to be
    // remembered as ticked.
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        if (overwrite) {
            forms::Forms::unload<frmTxtImport>();
            QApplication::processEvents();
            w = forms::Forms::get<frmTxtImport>();
            w->show();
            // Without a new database "Vuota" would enter the second round with the three samples
            // of the first, and would no longer be the empty climb this test needs.
            QFile::remove(folder.file("destinazione.mdb"));
        }
        const QString to = destination();
        // "ESISTENTE" must match the stored "Esistente" despite the capitals. It brings four
        // samples against the two already there, so the count alone tells whether they were kept
        // or replaced.
        ready({write("esistente.txt", Txt::climb("ESISTENTE", 4)), write("vuota.txt", Txt::climb("Vuota", 3))}, to);
        w->Check1->setChecked(overwrite);
        dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
        w->cmd3Import->click();
        EXPECT_EQ(samplesOf(to, "CampioniSalite", "Vuota"), 3);
        // Overwriting replaces the samples: adding to them would give 6, not 4.
        EXPECT_EQ(samplesOf(to, "CampioniSalite", "Esistente"), overwrite ? 4 : 2);
        EXPECT_EQ(items(w->List2[0]), overwrite ? QStringList({"ESISTENTE", "Vuota"}) : QStringList({"Vuota"}));
        // The file says 12.5, 820 and 1450, but the stored header keeps 7, 100 and 900 in both
        // rounds: overwriting touches the samples, not the header.
        EXPECT_TRUE(dump(to).contains("Dati Salite|Esistente|7|100|900||||||||"));
        w->cmd4Exit->click();
        QApplication::processEvents();
    }
    // The box is remembered, and the last destination is proposed.
    w = forms::Forms::get<frmTxtImport>();
    w->show();
    EXPECT_TRUE(w->Check1->isChecked());
    dialogs.open(write("a.txt", Txt::climb("A")));
    w->cmdOpenTxt->click();
    EXPECT_EQ(items(w->List1), QStringList({"1 - a"}));
    w->cmd1Ffw->click();
    EXPECT_EQ(w->txtDest->text(), "");   // typed, not chosen in the dialog
    // A destination picked in the dialog is remembered even though the wizard is then left without
    // importing; the next window proposes it, in the form the platform writes paths.
    dialogs.open(folder.file("destinazione.mdb"));
    w->cmdDest->click();
    EXPECT_EQ(dialogs.shown().last().title, "Tabella di Destinazione...");
    w->cmd2Exit->click();
    QApplication::processEvents();
    w = forms::Forms::get<frmTxtImport>();
    w->show();
    dialogs.open(folder.file("a.txt"));
    w->cmdOpenTxt->click();
    w->cmd1Ffw->click();
    EXPECT_EQ(w->txtDest->text(), QDir::toNativeSeparators(folder.file("destinazione.mdb")));
}

// A file the job cannot read to its end fails the whole job: the files before
// it are rolled back too.
TEST_F(TxtImportTest, AFileThatCannotBeReadFailsTheJobNamingItsLineAndNothingIsWritten)
{
    struct Case
    {
        // The middle one of the three files in the job.
        Txt bad;
        int error;
        // What the message must end with, after the file's path: a line number for a sample, a
        // section and entry for a header value.
        QString where;
        QString text = {};   // the error's text, when not the runtime's own for its number
    };
    // Spoils one sample of an otherwise good file of three. The index counts from 0 and the
    // message from 1, so line(1, ...) is reported as "riga 2".
    auto line = [](int i, const QString &text) {
        Txt t = Txt::climb("Storta", 3);
        t.samples[i] = text;
        return t;
    };
    // Text where a number belongs is a type mismatch; 40000 is a number, but too large for a
    // height, and so an overflow. "nan" and "inf" have cases of their own because Qt's number
    // parsing accepts both as doubles, and they must be refused like any other text.
    const Case cases[] = {
        // Five samples announced, three there: the fourth read meets a section.
        {Txt::climb("Corta", 3).set("SampleData", "Number", "5"), vb::errTypeMismatch, "riga 4"},
        {line(1, "abc,820,\"\""), vb::errTypeMismatch, "riga 2"},
        {line(2, "1.5,40000,\"\""), vb::errOverflow, "riga 3"},
        {line(0, "nan,820,\"\""), vb::errTypeMismatch, "riga 1"},
        {line(1, "inf,820,\"\""), vb::errTypeMismatch, "riga 2"},
        {Txt::climb("Lunga").set("Data", "Lunghezza", "dodici"), vb::errTypeMismatch,
         "sezione [Data], voce \"Lunghezza\""},
        // Texts longer than their fields (250 characters) name their entry too.
        {Txt::climb(QString(251, 'N')), dao::errFieldTooSmall, "sezione [Data], voce \"IDPercorso\"",
         dao::ErrorText(dao::errFieldTooSmall, "IDPercorso")},
        {Txt::climb("Luogo").set("Data", "Località", QString(251, 'L')), dao::errFieldTooSmall,
         "sezione [Data], voce \"Località\"", dao::ErrorText(dao::errFieldTooSmall, "Località")},
    };
    for (const Case &c : cases) {
        // The previous case ended with a successful import into this file, so its climbs would no
        // longer be new.
        QFile::remove(folder.file("destinazione.mdb"));
        if (!forms::Forms::isLoaded<frmTxtImport>()) {
            QApplication::processEvents();
            w = forms::Forms::get<frmTxtImport>();
            w->show();
        }
        const QString to = destination();
        const QStringList before = dump(to);
        const QString bad = write("cattiva.txt", c.bad);
        // The bad file stands between two good ones: "Buona" has been handled before the failure,
        // so its absence afterwards proves the rollback.
        ready({write("buona.txt", Txt::climb("Buona")), bad, write("altra.txt", Txt::climb("Altra"))}, to);
        dialogs.msgBox(forms::vbOK);
        w->cmd3Import->click();
        const auto &told = dialogs.shown().last();
        // The mask keeps the icon bits of the message box style, so the choice of buttons does not
        // affect the comparison.
        EXPECT_EQ(told.style & 0x70, forms::vbExclamation);
        // The runtime's own message first, then the file and where in it.
        EXPECT_TRUE(told.prompt.startsWith(c.text.isEmpty() ? vb::ErrorText(c.error) : c.text))
            << told.prompt.toStdString();
        EXPECT_TRUE(told.prompt.endsWith("File: " + QDir::toNativeSeparators(bad) + ", " + c.where))
            << told.prompt.toStdString();
        EXPECT_EQ(w->Label1->text(), "Attenzione. Operazione fallita!!!");
        // The wizard stays on the import page with its files and destination, Import enabled and
        // Annulla disabled, so the job can be started again from the same window.
        EXPECT_EQ(page(), 2);
        EXPECT_EQ(w->List2[0]->count(), 0);
        EXPECT_TRUE(w->cmd3Import->isEnabled());
        EXPECT_FALSE(w->cmdAnnulla->isEnabled());

        // The file mended, the same job runs again and brings all three in:
        // nothing of the failed run was left ("Buona" is new again).
        write("cattiva.txt", Txt::climb("Mendata", 2));
        dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
        w->cmd3Import->click();
        EXPECT_EQ(items(w->List2[0]), QStringList({"Buona", "Mendata", "Altra"}));
        w->cmd4Exit->click();
        // Three header rows, then three samples for "Buona", two for "Mendata" and three for
        // "Altra": 11 rows more than before. Anything left over from the failed run would raise
        // the count.
        EXPECT_EQ(dump(to).size(), before.size() + 3 + 3 + 2 + 3);
        EXPECT_EQ(samplesOf(to, "CampioniSalite", "Mendata"), 2);
    }
}

TEST_F(TxtImportTest, AnnullaRollsBackAndTheWindowWillNotCloseMeanwhile)
{
    QStringList files;
    // Thirty files of 200 samples make the job long enough to be interrupted well before its end.
    for (int i = 0; i < 30; ++i)
        files << write(QString("f%1.txt").arg(i), Txt::climb(QString("Salita %1").arg(i), 200));
    const QString to = destination();
    const QStringList before = dump(to);
    ready(files, to);
    // Starts as true so that the test fails if the step below never runs.
    bool closed = true;
    // Acts from inside the running import, once three climbs are listed: by then there is work to
    // roll back. The close is tried first, while the job is still going, and must be refused; then
    // Annulla stops the job.
    whenever(w, [this] { return w->List2[0]->count() >= 3; },
             [&] {
                 closed = w->close();
                 w->cmdAnnulla->click();
             });
    dialogs.msgBox(forms::vbOK, "Operazione annullata dall'utente.");
    w->cmd3Import->click();
    EXPECT_FALSE(closed);
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(w->List2[0]->count(), 0);
    w->cmd3Exit->click();
    // The whole content is compared, so neither the three climbs already listed nor any of their
    // samples may remain.
    EXPECT_EQ(dump(to), before);
}

TEST_F(TxtImportTest, TheFileDialogTakesSeveralFilesAndACancelKeepsTheChoice)
{
    const QString a = write("Prima salita.txt", Txt::climb("A")), b = write("seconda.txt", Txt::climb("B"));
    dialogs.open(QStringList{a, b});
    w->cmdOpenTxt->click();
    const auto &shown = dialogs.shown().last();
    EXPECT_EQ(shown.title, "Apri file Altimetrico...");
    EXPECT_EQ(shown.filter, "File Altimetrici (*.txt)|*.txt");
    EXPECT_EQ(shown.style, 529924);
    EXPECT_EQ(shown.initDir, folder.path());
    EXPECT_EQ(items(w->List1), QStringList({"1 - Prima salita", "2 - seconda"}));
    EXPECT_EQ(w->TxtCount, 2);
    // The folder of the chosen files is saved as soon as the dialog is accepted, without waiting
    // for the wizard to end.
    EXPECT_EQ(bikeroutine::GetIniString(bikeroutine::IniFile, "frmTxtImport", "InitDir", ""), folder.path());
    dialogs.cancel(forms::ScriptedDialogs::Kind::Open);
    w->cmdOpenTxt->click();
    EXPECT_EQ(w->TxtCount, 2);
    EXPECT_EQ(w->List1->count(), 2);
    // The destination cannot be one of the files being read.
    w->cmd1Ffw->click();
    QFile::copy(testenv::SampleDb::templatePath(), folder.file("copia.mdb"));
    // QFile::copy carries the template's permissions over to the copy; the owner is given read and
    // write here so that the copy can serve as a destination.
    QFile::setPermissions(folder.file("copia.mdb"), QFile::ReadOwner | QFile::WriteOwner);
    // The link has another name and the extension of a database, yet leads to the first text file.
    // Comparing the paths as typed would miss it; the link has to be followed.
    QFile::link(a, folder.file("collegamento.mdb"));
    dialogs.msgBox(forms::vbOK, "coincide");
    w->txtDest->setText(folder.file("collegamento.mdb"));
    // Return in the destination box does the same as the button to the next page, including its
    // checks.
    QTest::keyClick(w->txtDest, Qt::Key_Return);
    EXPECT_EQ(page(), 1);
    w->txtDest->setText(folder.file("copia.mdb"));
    QTest::keyClick(w->txtDest, Qt::Key_Return);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(w->Label1->text(), "Pronto.");
}

TEST_F(TxtImportTest, TheStrumentiMenuShowsTheWizardModally)
{
    // SetUp already opened a wizard; it must go so that the one found below is the one the menu
    // made.
    forms::Forms::unload<frmTxtImport>();
    QApplication::processEvents();
    MDIfrmBike main;
    bool shown = false;
    // The menu shows the wizard modally, so trigger() does not return until it closes. The timer
    // is set beforehand and fires inside the wizard's own event loop, where it looks at the window
    // and then leaves it; without that click the test would hang.
    QTimer::singleShot(0, [&] {
        auto *f = forms::Forms::find<frmTxtImport>();
        shown = f && f->isVisible() && f->isModal() && f->windowTitle() == "Importa da TXT";
        if (f)
            f->cmd1Exit->click();
    });
    main.mnuTxtImport->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(forms::Forms::isLoaded<frmTxtImport>());
}

} // namespace

namespace {

// Every control of both wizards can be told apart by a screen reader.
TEST_F(TxtImportTest, EveryControlOfBothWizardsHasAnAccessibleName)
{
    auto *other = forms::Forms::get<frmImport>();
    // The casts give both elements the same type, which a braced list in a range-for needs.
    for (QWidget *form : {static_cast<QWidget *>(w), static_cast<QWidget *>(other)}) {
        const QStringList missing = unnamedControls(form);
        EXPECT_TRUE(missing.isEmpty()) << form->objectName().toStdString() << ": " << missing.join(", ").toStdString();
    }
    // TearDown unloads just the text wizard, so a test that opens the other one has to unload it
    // itself.
    forms::Forms::unload<frmImport>();
}

TEST_F(TxtImportTest, ADamagedDestinationOfEitherWizardIsRefusedWithTheRepairAdvice)
{
    const QString dest = destination();
    // The damage is done to the table that holds the climbs' headers, after the database has been
    // filled and closed by its helper.
    testenv::SwapFirstCells(dest, testenv::RootPage(dest, "Dati Salite"));
    const QString txt = write("nuova.txt", Txt::climb("Nuova", 2));
    const QString from = makeDb("origine.mdb", [](dao::Database &db) { addClimb(db, "Nuova", 2); });
    // The file's bytes (the settings file may come beside it meanwhile).
    const auto bytesOf = [this](const QString &p) { return fingerprint(p).section(' ', 0, 0); };
    const QString before = bytesOf(dest);
    // The part of the message both wizards must share word for word; the file's name comes before
    // it and is left out here.
    const QString advice = "è danneggiato: non è possibile importarvi dati, e non è stato modificato.\n"
                           "Eseguire prima \"Ripara Database...\" dal menu Strumenti";

    dialogs.open({txt});
    w->cmdOpenTxt->click();
    w->cmd1Ffw->click();
    w->txtDest->setText(dest);
    dialogs.msgBox(forms::vbOK, advice);
    w->cmd2Fwd->click();
    // The refusal comes on leaving the destination page, before any import can start, and the
    // wizard stays where another file can be given.
    EXPECT_EQ(page(), 1);

    auto *other = forms::Forms::get<frmImport>();
    other->show();
    other->txtOrigin->setText(from);
    other->cmdStep0Fwd->click();
    other->txtDest->setText(dest);
    dialogs.msgBox(forms::vbOK, advice);
    other->cmdStep1Fwd->click();
    EXPECT_TRUE(other->Picture1[1]->isVisible());
    forms::Forms::unload<frmImport>();

    // The list also holds the file dialog used above, which has no message icon to check.
    for (const auto &shown : dialogs.shown())
        if (shown.kind == forms::ScriptedDialogs::Kind::MsgBox)
            EXPECT_EQ(shown.style & 0x70, forms::vbExclamation);
    // Compared after both attempts, so neither wizard may have changed a byte while finding the
    // damage.
    EXPECT_EQ(bytesOf(dest), before);
}

} // namespace

// The settings write that follows a committed import fails (the disk fails
// the new settings file's sync, or the folder's after the rename): the
// results still say what was committed, the climbs are in the database, and
// the user is told which settings file could not be written.
TEST_F(TxtImportTest, ASettingsWriteThatFailsAfterTheCommitLeavesTheResultsAsCommitted)
{
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        // Each round has its own settings file and its own database, so the second does not start
        // from what the first left behind.
        bikeroutine::IniFile = folder.file(QString("veloxia-%1.ini").arg(failing));
        const QString to = makeDb(QString("destinazione-%1.mdb").arg(failing));
        ready({write("salita.txt", Txt::climb("Mortirolo")),
               write("giro.txt", Txt::climb("Giro").set("Tab", "Name", "Dati Percorsi"))},
              to);
        // The state of this box is among the settings the wizard remembers, so ticking it gives
        // the exit something to save.
        w->Check1->setChecked(true);
        dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
        QTest::mouseClick(w->cmd3Import, Qt::LeftButton);
        ASSERT_EQ(page(), 3);
        EXPECT_EQ(w->Label2->text(), "Salite importate: 1");
        EXPECT_EQ(w->Label3->text(), "Percorsi importati: 1");
        // Set up after the import has finished, so the syncs counted are those of the settings
        // write on exit: the first is the new file's, the second the folder's. It lasts until the
        // end of the round.
        testenv::FailingSync sync(failing);
        dialogs.msgBox(forms::vbOK, QDir::toNativeSeparators(bikeroutine::IniFile));
        QTest::mouseClick(w->cmd4Exit, Qt::LeftButton);
        // The count stops at the failing sync: nothing more is synced once the error has been met.
        EXPECT_EQ(sync.count(), failing);
        EXPECT_FALSE(forms::Forms::isLoaded<frmTxtImport>());
        EXPECT_EQ(samplesOf(to, "CampioniSalite", "Mortirolo"), 3);
        EXPECT_EQ(samplesOf(to, "CampioniPercorsi", "Giro"), 3);
        w = forms::Forms::get<frmTxtImport>();
        w->show();
    }
}

// The disk fails one of SQLite's syncs while the import commits. Before
// SQLite's commit point (the journal's first sync, the database file's) the
// job fails and the file holds nothing of it. After it (the journal's sync
// once the database file is synced, when the kept journal's header has been
// zeroed) the rows are in the file: the results say what was committed, and
// the user is told of the disk error, with the file named.
TEST_F(TxtImportTest, ADiskErrorWhileCommittingReportsWhatTheFileHolds)
{
    using Rule = testenv::FailingSqliteSync::Rule;
    struct Case
    {
        const char *name;
        bool committed;
        // Given the database's path, returns the test for a sync to fail. That test sees the path
        // being synced and the paths synced before it, which is how "dopo" tells the journal's
        // later sync from its first one. SQLite names the journal after the database, with
        // "-journal" added.
        std::function<Rule(const QString &db)> rule;
    };
    const Case cases[] = {
        {"giornale", false, [](const QString &) { return Rule([](const QString &p, const QStringList &) {
             return p.endsWith("-journal"); }); }},
        {"database", false, [](const QString &db) { return Rule([db](const QString &p, const QStringList &) {
             return p == db; }); }},
        {"dopo", true, [](const QString &db) { return Rule([db](const QString &p, const QStringList &before) {
             return p.endsWith("-journal") && before.contains(db); }); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!forms::Forms::isLoaded<frmTxtImport>()) {
            QApplication::processEvents();
            w = forms::Forms::get<frmTxtImport>();
            w->show();
        }
        const QString to = makeDb(QString("destinazione-%1.mdb").arg(c.name));
        const QStringList before = dump(to);
        // In place before the wizard opens the database, but given its rule only once the import
        // page is reached, so that the steps leading there go through undisturbed.
        testenv::FailingSqliteSync disk;
        ready({write("salita.txt", Txt::climb("Mortirolo")),
               write("giro.txt", Txt::climb("Giro").set("Tab", "Name", "Dati Percorsi"))},
              to);
        // The rules compare whole paths, so they need the real one: a temporary folder reached
        // through a link would otherwise never match.
        disk.failWhen(c.rule(QFileInfo(to).canonicalFilePath()));
        dialogs.msgBox(forms::vbOK);
        QTest::mouseClick(w->cmd3Import, Qt::LeftButton);
        // Exactly one sync must have failed. With none, the case would have tested an ordinary
        // import; the list of synced paths is printed to show what happened instead.
        EXPECT_EQ(disk.failed(), 1) << disk.synced().join(", ").toStdString();
        ASSERT_FALSE(dialogs.shown().isEmpty());
        const auto &told = dialogs.shown().last();
        EXPECT_EQ(told.style & 0x70, forms::vbExclamation);
        if (c.committed) {
            EXPECT_EQ(told.prompt, "Il disco ha segnalato un errore alla fine della scrittura del file '"
                                       + QDir::toNativeSeparators(QFileInfo(to).absoluteFilePath())
                                       + "'.\nI dati risultano comunque salvati nel file: è bene controllarlo.");
            ASSERT_EQ(page(), 3);
            EXPECT_EQ(items(w->List2[0]), QStringList({"Mortirolo"}));
            EXPECT_EQ(items(w->List2[1]), QStringList({"Giro"}));
            EXPECT_EQ(w->Label2->text(), "Salite importate: 1");
            EXPECT_EQ(w->Label3->text(), "Percorsi importati: 1");
            QTest::mouseClick(w->cmd4Exit, Qt::LeftButton);
        } else {
            // Before the commit point the user gets the database's own error for the file, and the
            // wizard stays on the import page with an empty list of results.
            EXPECT_EQ(told.prompt, dao::ErrorText(3043, QFileInfo(to).absoluteFilePath()));
            EXPECT_EQ(page(), 2);
            EXPECT_EQ(w->Label1->text(), "Attenzione. Operazione fallita!!!");
            EXPECT_EQ(w->List2[0]->count(), 0);
            QTest::mouseClick(w->cmd3Exit, Qt::LeftButton);
        }
        EXPECT_FALSE(forms::Forms::isLoaded<frmTxtImport>());
        // A committed job adds two header rows and three samples for each of them, 8 rows in all;
        // a failed one adds none. The rows are read back from the file after the wizard has
        // closed, so they do not depend on what it reported.
        EXPECT_EQ(dump(to).size(), before.size() + (c.committed ? 2 + 3 + 3 : 0));
        EXPECT_EQ(samplesOf(to, "CampioniSalite", "Mortirolo"), c.committed ? 3 : 0);
        EXPECT_EQ(samplesOf(to, "CampioniPercorsi", "Giro"), c.committed ? 3 : 0);
    }
}
