/*
 * Puts databases of the old 1.0 layout through the conversion wizard and checks the result on disk
 * as well as on the form. The tests build a file in a scratch folder, script the answers to the
 * boxes, then click through the three pages: start, conversion, end. Scripting comes first because
 * the click that converts returns only after the job and its questions are over. On success the
 * new file has the old name and the original survives as a .bak if the user wants it; after a
 * refusal, a failure or a cancel the original must be unchanged byte for byte.
 */
#include "maint_fixture.h"

#include "main/tools/frmConvert.h"
#include "platform/forms/Controls.h"
#include "support/DamagedDb.h"
#include "support/OtherProcess.h"
#include "support/V10Db.h"

#include <QLabel>
#include <QPushButton>

using forms::ScriptedDialogs;
using testenv::SampleDb;

namespace {

// The first column of the first row, or an invalid QVariant when the query finds none. Converted
// to a number that gives 0, so a missing row fails the comparisons below instead of crashing them.
QVariant value(dao::Database &db, const QString &sql)
{
    auto rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    return rs->EOF() ? QVariant() : rs->Fields(0).Value();
}

} // namespace

// Shares the way into the wizard; the first test goes through the menu instead, to cover the file
// dialog and the modal form too.
class ConvertTest : public MaintTest
{
protected:
    // The wizard on `path`, moved on to its conversion page.
    frmConvert *ready(const QString &path)
    {
        choose(path);
        auto *f = forms::Forms::get<frmConvert>();
        f->cmd1Ffw->click();
        // isVisibleTo asks whether the page would show if the form did, so the check does not
        // depend on the form being on screen.
        EXPECT_TRUE(f->Picture1[1]->isVisibleTo(f));
        return f;
    }
};

TEST_F(ConvertTest, AVersion10DatabaseBecomesOneOfTheCurrentLayoutWithItsBackup)
{
    testenv::Scratch d;
    const QString path = d.file("Vecchio.mdb");
    testenv::MakeV10Database(path, testenv::V10Rows());
    const QByteArray old = bytes(path);

    dialogs.open(path);
    dialogs.msgBox([](const ScriptedDialogs::Shown &b) {
        EXPECT_EQ(b.title, "Compattazione eseguita.");
        EXPECT_EQ(b.prompt, "Operazione terminata con successo.\nDesideri mantenere una copia di backup del file?");
        return int(forms::vbYes);
    });
    // The whole wizard runs in here, because the menu item opens it modally and the trigger below
    // returns only once it is closed.
    onModal([&](QWidget *m) {
        auto *f = qobject_cast<frmConvert *>(m);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "Conversione del file Vecchio...");
        EXPECT_TRUE(f->Picture1[0]->isVisible());
        f->cmd1Ffw->click();
        EXPECT_EQ(f->Label1->text(), "Pronto");
        // There is nothing to cancel until the job runs.
        EXPECT_FALSE(f->cmd2Annulla->isEnabled());
        // The new file is made beside the old one, hidden, never at a fixed name.
        EXPECT_EQ(QFileInfo(f->TmpDbPath).absolutePath(), QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFileInfo(f->TmpDbPath).fileName().startsWith(".Vecchio.mdb."));
        // Returns when the job is done and the backup question is answered, so the last page is
        // already up on the next line.
        f->cmd2Converti->click();
        EXPECT_TRUE(f->Picture1[2]->isVisible());
        EXPECT_FALSE(f->ProgressBar1->isVisible());
        f->cmd3Exit->click();
    });
    w->mnuConverti->trigger();
    EXPECT_EQ(dialogs.shown().at(0).title, "Nome del Database da Convertire...");
    EXPECT_FALSE(forms::Forms::isLoaded<frmConvert>());
    // The exact list also shows that the hidden temporary file is gone.
    EXPECT_EQ(filesIn(d.path()), QStringList({"Vecchio.bak", "Vecchio.mdb"}));
    EXPECT_EQ(bytes(d.file("Vecchio.bak")), old);

    // The main program's own open, probe included, takes the new file.
    auto db = bikeroutine::OpenDbFileData(path);
    EXPECT_EQ(db->SchemaVersion(), dao::kSchemaVersion);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Personali]"), 2);
    EXPECT_EQ(value(*db, "SELECT [Peso] FROM [Dati Personali] WHERE [IDPersonale] = \"ROSSI\"").toDouble(), 60.0);
    EXPECT_EQ(value(*db, "SELECT [Datanascita] FROM [Dati Personali] WHERE [IDPersonale] = \"ROSSI\"").value<vb::Date>(),
              vb::Date::fromYmd(1980, 3, 15));
    // "STELVIO" is the same climb as "Stelvio": the first one stays.
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Salite]"), 2);
    // 24.3 has no exact binary form and is compared in single precision; against the double 24.3
    // the value could differ in its last digits.
    EXPECT_FLOAT_EQ(value(*db, "SELECT [Lunghezza] FROM [Dati Salite] WHERE [IDPercorso] = \"Stelvio\"").toFloat(), 24.3f);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Salita]"), 2);
    // Two rides of 20 and 30 km on one route: one route of 25 km with both times.
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Percorsi]"), 2);
    // The mean of the two rides: (20 + 30) / 2 = 25.
    EXPECT_EQ(value(*db, "SELECT [Lunghezza] FROM [Dati Percorsi] WHERE [IDPercorso] = \"Giro del lago\"").toDouble(), 25.0);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Allenamento] WHERE [IDPercorso] = \"Giro del lago\""), 2);
    // Two times on "Giro del lago" and one on the other route. Merging the routes must not lose a
    // ride, and the summary query below has a row for each of the three.
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Allenamento]"), 3);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [CampioniSalite]"), 0);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Riepilogo Tempi Allenamento]"), 3);
    db->Close();
}

TEST_F(ConvertTest, AthletesOnlyConvertAndNoKeepsNoBackup)
{
    testenv::Scratch d;
    const QString path = d.file("Atleti.mdb");
    // With athletes alone, the later phases find empty tables; they must pass without an error.
    testenv::MakeV10Database(path, "INSERT INTO \"Dati Personali\" (IDPersonale, Cognome) VALUES ('ROSSI', 'Rossi');");
    auto *f = ready(path);
    dialogs.msgBox(forms::vbNo, "Desideri mantenere una copia di backup del file?");
    f->cmd2Converti->click();
    f->cmd3Exit->click();
    EXPECT_EQ(filesIn(d.path()), QStringList({"Atleti.mdb"}));
    auto db = dao::OpenDatabase(path, true, false, SampleDb::connect());
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Personali]"), 1);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Percorsi]"), 0);
}

TEST_F(ConvertTest, AnotherProgramsLogIsConvertedAndKeptInTheBackupAndNotLeftBesideTheNewFile)
{
    testenv::Scratch d;
    const QString path = d.file("Atleti.mdb");
    testenv::MakeV10Database(path, "INSERT INTO \"Dati Personali\" (IDPersonale, Cognome) VALUES ('ROSSI', 'Rossi');");
    // One statement adds an athlete and the other changes one. A job that read the main file
    // without its log would find 1 athlete, still named "Rossi".
    ASSERT_TRUE(testenv::LeaveInLog(path, "INSERT INTO \"Dati Personali\" (IDPersonale, Cognome) VALUES ('VERDI', 'Verdi');"
                                          "UPDATE \"Dati Personali\" SET Cognome = 'Rossini' WHERE IDPersonale = 'ROSSI';"));
    auto *f = ready(path);
    dialogs.msgBox(forms::vbYes, "Desideri mantenere una copia di backup del file?");
    f->cmd2Converti->click();
    f->cmd3Exit->click();
    // No log may stay beside the new file: it belongs to the old content, and its name would match
    // the new file's.
    EXPECT_EQ(filesIn(d.path()), QStringList({"Atleti.bak", "Atleti.mdb"}));
    EXPECT_EQ(testenv::IntegrityCheck(path), "ok");
    // The log's records must be in both files, so the backup is no poorer than what was converted.
    for (const QString &file : {path, d.file("Atleti.bak")}) {
        SCOPED_TRACE(file.toStdString());
        auto db = dao::OpenDatabase(file, true, false, SampleDb::connect());
        EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Personali]"), 2);
        EXPECT_EQ(value(*db, "SELECT [Cognome] FROM [Dati Personali] WHERE [IDPersonale] = \"ROSSI\"").toString(), "Rossini");
        db->Close();
    }
}

TEST_F(ConvertTest, ADatabaseAlreadyConvertedIsLeftAsItWas)
{
    SampleDb s;
    s.close();
    const QByteArray before = bytes(s.path());
    // A current file gets as far as the conversion page; the layout is refused when the conversion
    // is started.
    auto *f = ready(s.path());
    dialogs.msgBox([](const ScriptedDialogs::Shown &b) {
        EXPECT_EQ(b.prompt, "Il database è già  nel nuovo formato.");
        EXPECT_EQ(b.style, forms::vbExclamation);
        return int(forms::vbOK);
    });
    f->cmd2Converti->click();
    EXPECT_EQ(f->Label1->text(), "Attenzione. Operazione fallita!!!");
    // After a failure the wizard stays on this page, ready to be tried again or left.
    EXPECT_TRUE(f->cmd2Converti->isEnabled());
    EXPECT_TRUE(f->cmd2Exit->isEnabled());
    EXPECT_FALSE(f->cmd2Annulla->isEnabled());
    f->cmd2Exit->click();
    EXPECT_FALSE(forms::Forms::isLoaded<frmConvert>());
    EXPECT_EQ(bytes(s.path()), before);
    EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));
}

TEST_F(ConvertTest, ACancelledJobRollsBackAndCanRunAgain)
{
    testenv::Scratch d;
    const QString path = d.file("Vecchio.mdb");
    // 300 athletes make the first phase long enough for a click to arrive in the middle of it.
    testenv::MakeV10Database(path, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
                                   "INSERT INTO \"Dati Personali\" (IDPersonale) SELECT 'A' || x FROM c;");
    const QByteArray before = bytes(path);
    auto *f = ready(path);
    // The click comes while the first phase runs, as the user's would.
    int seen = -1;
    // Fires when the job started further down first turns the event loop, so all of this runs
    // inside the click on cmd2Converti.
    QTimer::singleShot(0, f, [&] {
        seen = f->ProgressBar1->Value();
        EXPECT_EQ(f->Label1->text(), "...elaborazione Dati Personali");
        EXPECT_EQ(f->ProgressBar1->Max(), 300);
        EXPECT_TRUE(f->ProgressBar1->isVisibleTo(f));
        EXPECT_FALSE(f->cmd2Converti->isEnabled());
        EXPECT_FALSE(f->cmd2Exit->isEnabled());
        // Closing the window while the job runs is refused with a beep.
        const int beeps = dialogs.beeps();
        f->close();
        EXPECT_EQ(dialogs.beeps(), beeps + 1);
        EXPECT_TRUE(forms::Forms::isLoaded<frmConvert>());
        // Comes after the state checks, as the cancel ends the state they look at.
        f->cmd2Annulla->click();
    });
    dialogs.msgBox(forms::vbOK, "Operazione annullata dall'utente.");
    f->cmd2Converti->click();
    // The bar had moved and was not yet full. If the timer had never fired, seen would still be -1
    // and fail here.
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 300);
    EXPECT_TRUE(f->Picture1[1]->isVisibleTo(f));
    EXPECT_FALSE(f->ProgressBar1->isVisibleTo(f));
    EXPECT_EQ(bytes(path), before);

    // Started again, it converts every row: nothing of the cancelled run remains.
    dialogs.msgBox(forms::vbNo, "Desideri mantenere");
    f->cmd2Converti->click();
    f->cmd3Exit->click();
    auto db = dao::OpenDatabase(path, true, false, SampleDb::connect());
    // Exactly 300: rows left from the cancelled run would show as a higher count or as duplicate
    // keys.
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Personali]"), 300);
}

TEST_F(ConvertTest, AFailureMidJobRollsBackAndLeavesTheOldFileByteForByte)
{
    // In the first case good rows come before the bad one, so there is work to roll back when the
    // NULL key turns up. In the second, 32768 climbs are one more than the 32767 a signed 16-bit
    // count can hold.
    const struct
    {
        const char *what;
        const char *rows;
        const char *message;
    } cases[] = {
        {"a climb without a name",
         "INSERT INTO \"Dati Personali\" (IDPersonale) VALUES ('ROSSI');"
         "INSERT INTO \"Dati Salite\" VALUES ('Stelvio', 24.3, 1205, 2758);"
         "INSERT INTO \"Dati Salite\" VALUES (NULL, 1, 1, 1);",
         "Null"},
        {"more climbs than a 16-bit count holds",
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 32768) "
         "INSERT INTO \"Dati Salite\" (IDPercorso) SELECT 'S' || x FROM c;",
         "Overflow"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testenv::Scratch d;
        const QString path = d.file("Vecchio.mdb");
        testenv::MakeV10Database(path, QString::fromUtf8(c.rows));
        const QByteArray before = bytes(path);
        auto *f = ready(path);
        dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
            EXPECT_TRUE(b.prompt.contains(QString::fromUtf8(c.message))) << b.prompt.toStdString();
            return int(forms::vbOK);
        });
        f->cmd2Converti->click();
        EXPECT_EQ(f->Label1->text(), "Attenzione. Operazione fallita!!!");
        EXPECT_TRUE(f->cmd2Converti->isEnabled());
        f->cmd2Exit->click();
        // The old file is untouched, and the list below shows that the unfinished new one has been
        // removed.
        EXPECT_EQ(bytes(path), before);
        EXPECT_EQ(filesIn(d.path()), QStringList({"Vecchio.mdb"}));
    }
}

TEST_F(ConvertTest, TimesOfAnAthleteOrAClimbThatIsNotThereAreLeftOutAndNamed)
{
    testenv::Scratch d;
    const QString path = d.file("Vecchio.mdb");
    // After the fixture's rows: twelve climb times of an athlete never entered,
    // one on a climb never entered, one training of an unknown athlete.
    testenv::MakeV10Database(
        path, testenv::V10Rows()
                  + "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 12) "
                    "INSERT INTO \"Tempi Salita\" SELECT 'GIALLI', 'Stelvio', 44100 + x, 0.06, 39, 25 FROM c;"
                    "INSERT INTO \"Tempi Salita\" VALUES ('ROSSI', 'Gavia', 44200, 0.07, 39, 25);"
                    "INSERT INTO \"Tempi Allenamento\" VALUES ('NESSUNO', 'Collina', 43990, 0.01, 10);");
    const QByteArray old = bytes(path);
    auto *f = ready(path);
    QStringList told;
    dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
        EXPECT_EQ(b.style, forms::vbExclamation);
        told = b.prompt.split('\n');
        return int(forms::vbOK);
    });
    // This box must come second: the user first learns which rows were left out, then decides
    // about the backup that still holds them.
    dialogs.msgBox(forms::vbYes, "Desideri mantenere una copia di backup del file?");
    f->cmd2Converti->click();
    EXPECT_TRUE(f->Picture1[2]->isVisibleTo(f));
    f->cmd3Exit->click();

    // The headline, ten rows named in full, the line that counts the rest (14 - 10 = 4), and two
    // more that end with the advice on the backup.
    ASSERT_EQ(told.size(), 1 + 10 + 1 + 2);
    EXPECT_EQ(told.at(0), "14 righe non sono state convertite perché fanno riferimento a dati che il file non contiene:");
    const QString date = vb::CStr(QVariant::fromValue(vb::Date(44101)));
    // Rows are numbered within their table. The fixture has two climb times, so the first one left
    // out is row 3 and the tenth is row 12.
    EXPECT_EQ(told.at(1), "Tempi Salita, riga 3 (atleta \"GIALLI\", salita \"Stelvio\", " + date + "): atleta sconosciuto");
    EXPECT_TRUE(told.at(10).startsWith("Tempi Salita, riga 12 (atleta \"GIALLI\"")) << told.at(10).toStdString();
    EXPECT_EQ(told.at(11), "... e altre 4.");
    EXPECT_EQ(told.at(13), "Il file originale le contiene ancora: per conservarle, mantenere la copia di backup.");

    // Everything else is in the new file; the old one is kept whole as its backup.
    auto db = dao::OpenDatabase(path, true, false, SampleDb::connect());
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Personali]"), 2);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Salite]"), 2);
    // The two climb times of the fixture, with none of the 13 added; the trainings likewise stay
    // at 3.
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Salita]"), 2);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Allenamento]"), 3);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Percorsi]"), 2);
    db->Close();
    EXPECT_EQ(bytes(d.file("Vecchio.bak")), old);
}

TEST_F(ConvertTest, TheLeftOutRowsAreListedOneByOneWhenFew)
{
    testenv::Scratch d;
    const QString path = d.file("Vecchio.mdb");
    // Both dates are NULL, so the message must name these rows without the date that the previous
    // test finds after the climb.
    testenv::MakeV10Database(path, testenv::V10Rows()
                                       + "INSERT INTO \"Tempi Salita\" VALUES ('ROSSI', 'Gavia', NULL, 0.07, 39, 25);"
                                         "INSERT INTO \"Tempi Allenamento\" VALUES ('NESSUNO', 'Collina', NULL, 0.01, 10);");
    auto *f = ready(path);
    // Two rows fit in the list, so no line counts the rest. They are row 3 and row 4 because the
    // fixture has two climb times and three trainings before them.
    dialogs.msgBox(forms::vbOK, "2 righe non sono state convertite perché fanno riferimento a dati che il file non "
                                "contiene:\n"
                                "Tempi Salita, riga 3 (atleta \"ROSSI\", salita \"Gavia\"): salita sconosciuta\n"
                                "Tempi Allenamento, riga 4 (atleta \"NESSUNO\", percorso \"Collina\"): atleta "
                                "sconosciuto\n\n");
    dialogs.msgBox(forms::vbNo, "Desideri mantenere una copia di backup del file?");
    f->cmd2Converti->click();
    f->cmd3Exit->click();
    auto db = dao::OpenDatabase(path, true, false, SampleDb::connect());
    // The counts are the fixture's own: the two rows named in the box are missing and nothing else
    // is.
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Salita]"), 2);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Allenamento]"), 3);
}
