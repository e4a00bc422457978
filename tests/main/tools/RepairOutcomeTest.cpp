// What the repair and the compaction tell the user of the files the repair
// can rebuild: a file whose saved query's text is damaged comes back whole on
// the program's own layout, the compaction of any such file sends to the
// repair, and a repair whose folder cannot be synced after its rename says
// that the file was replaced.
#include "maint_fixture.h"

#include "main/tools/frmCompact.h"
#include "main/tools/frmRepair.h"
#include "platform/dao/native.h"
#include "support/DamagedDb.h"
#include "support/FailingSync.h"

#include <QPushButton>
#include <QTest>

using forms::ScriptedDialogs;
using testenv::SampleDb;

// Runs the repair and the compaction from the main window's menu on real files, then compares what
// the user was told with what is on disk: the bytes, the names in the folder and the rows of each
// table.
class RepairOutcomeTest : public MaintTest
{
protected:
    // The sample database with a climb of 3,000 samples more, in one save.
    static void addSamples(SampleDb &s)
    {
        // Opens a connection of its own; the callers close the sample's first.
        auto db = dao::OpenDatabase(s.path(), true, false, SampleDb::connect());
        // The 3,000 samples fit the climb they belong to: the last lies at 3000 * 0.004 = 12 km of
        // 12.4, and the heights run from 550 to 550 + 1299 = 1849, below the summit at 1852.
        dao::native::ExecuteScript(*db, QStringLiteral(
            "INSERT INTO [Dati Salite] (IDPercorso, Lunghezza, Quotainiziale, Quotafinale) VALUES ('Mortirolo', 12.4, 550, 1852); "
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
            "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza, Note) "
            "SELECT 'Mortirolo', x * 0.004, 550 + x % 1300, printf('M%04d', x) FROM c"));
        db->Close();
    }

    // Runs a tool from its menu item, as the user does: the file chosen in
    // the dialog (answered first in the script), the start button pressed
    // with the mouse.
    void runFromMenu(QAction *item)
    {
        // Set up before the trigger, which does not return until the modal form has closed.
        onModal([](QWidget *m) {
            auto *start = m->findChild<QPushButton *>("Command1");
            ASSERT_TRUE(start);
            QTest::mouseClick(start, Qt::LeftButton);
        });
        item->trigger();
        // The tool must have closed its form by itself once its box was answered.
        EXPECT_EQ(forms::Forms::names(), QStringList());
    }

};

TEST_F(RepairOutcomeTest, ADamagedSavedQueryIsRebuiltFromTheTemplateWithEverySample)
{
    SampleDb s;
    s.close();
    addSamples(s);
    // Counted before the damage, since afterwards the file no longer opens. The bytes are taken
    // after it, because the damaged state is what the repair has to preserve under the other name.
    const auto counts = tableCounts(s.path());
    testenv::GarbleSchemaText(s.path(), {"Riepilogo Salite"});
    const QByteArray damaged = bytes(s.path());
    // Makes sure the damage is of the kind that keeps the program from opening the file; otherwise
    // the repair would prove nothing.
    EXPECT_EQ(testenv::errorOf([&] { bikeroutine::OpenDbFileData(s.path()); }), dao::errNotADatabase);

    QString told;
    // Answers are used in the order they are scripted: first the file dialog, then the closing
    // box.
    dialogs.open(s.path());
    dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
        EXPECT_EQ(b.title, "Riparazione eseguita.");
        told = b.prompt;
        return int(forms::vbOK);
    });
    runFromMenu(w->mnuRipara);

    EXPECT_FALSE(told.contains(".vxtmp")) << told.toStdString();
    // The 3,000 samples added above and the 6 the sample database already holds.
    EXPECT_TRUE(told.contains("  CampioniSalite: 3006 su 3006\n")) << told.toStdString();
    EXPECT_TRUE(told.contains("\nNessuna riga è andata persa.\n")) << told.toStdString();
    EXPECT_EQ(bytes(s.file("Veloxdb1 (danneggiato).mdb")), damaged);
    EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
    EXPECT_EQ(tableCounts(s.path()), counts);
    // The garbled text cannot be read back from the file, so the template is the measure. The two
    // queries left undamaged must match it as well.
    for (const char *q : {"Riepilogo Salite", "Riepilogo Tempi Allenamento", "Riepilogo per Atleta"})
        EXPECT_EQ(testenv::SchemaText(s.path(), q), testenv::SchemaText(SampleDb::templatePath(), q)) << q;
    // The file opens again, and the analyses read their query.
    auto db = bikeroutine::OpenDbFileData(s.path());
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Riepilogo Salite]"), 3);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Riepilogo Salite] WHERE [IDPersonale] = \"ROSSI\" AND [VAM] > 0"), 2);
    db->Close();
}

TEST_F(RepairOutcomeTest, CompactionOfEveryFileTheRepairRebuildsSendsToTheRepair)
{
    // Each case pairs a label for the trace with the function that does the damage to a closed
    // file.
    const std::vector<std::pair<const char *, std::function<void(const QString &)>>> cases = {
        {"a copy cut to 60%", [](const QString &p) {
             // CutTail is given the bytes to remove, not those to keep. A file of 1001 bytes keeps
             // 1001 * 6 / 10 = 600 and loses 401.
             const qint64 size = QFileInfo(p).size();
             testenv::CutTail(p, size - size * 6 / 10);
         }},
        {"a saved query's text damaged", [](const QString &p) { testenv::GarbleSchemaText(p, {"Riepilogo per Atleta"}); }},
    };
    for (const auto &[what, damage] : cases) {
        SCOPED_TRACE(what);
        SampleDb s;
        s.close();
        addSamples(s);
        damage(s.path());
        const QByteArray damaged = bytes(s.path());

        dialogs.open(s.path());
        QString told;
        dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
            EXPECT_EQ(b.style, forms::vbExclamation);
            told = b.prompt;
            return int(forms::vbOK);
        });
        runFromMenu(w->mnuCompatta);
        EXPECT_TRUE(told.startsWith(QStringLiteral("Il file '%1' è danneggiato e non può essere compattato;").arg(s.path())))
            << told.toStdString();
        EXPECT_TRUE(told.contains("Eseguire prima \"Ripara Database...\" dal menu Strumenti")) << told.toStdString();
        // A refused compaction changes nothing: same bytes, and the next check finds neither a
        // backup nor a temporary file beside them.
        EXPECT_EQ(bytes(s.path()), damaged);
        EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));

        // The advice holds: the repair rebuilds that very file, and it compacts then.
        dialogs.open(s.path()).msgBox(forms::vbOK, "Il file era danneggiato ed è stato ricostruito");
        runFromMenu(w->mnuRipara);
        EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
        // With the answer No the compaction leaves no .bak, so the folder ends with just the
        // rebuilt file and the damaged one the repair set aside.
        dialogs.open(s.path()).msgBox(forms::vbNo, "Desideri mantenere una copia di backup del file?");
        runFromMenu(w->mnuCompatta);
        EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1 (danneggiato).mdb", "Veloxdb1.mdb"}));
    }
}

TEST_F(RepairOutcomeTest, AFolderThatCannotBeSyncedAfterTheRenameIsToldWithTheFileReplaced)
{
    // Both kinds are run because the message and the folder differ: a damaged original is kept
    // under another name, a sound one is not.
    for (bool damagedFile : {true, false}) {
        SCOPED_TRACE(damagedFile ? "a damaged file" : "a sound file");
        // The sample database, damaged or not; its row counts.
        const auto make = [&](SampleDb &s) {
            s.close();
            addSamples(s);
            // Taken before the damage, so that the repaired file can be held against the whole
            // data.
            const auto counts = tableCounts(s.path());
            if (damagedFile)
                testenv::GarbleSchemaText(s.path(), {"Riepilogo Salite"});
            return counts;
        };
        // The syncs of a whole repair: the last is the folder's, after the rename.
        int syncs = 0;
        {
            SampleDb s;
            make(s);
            // Created without arguments it fails no sync and just counts them. It comes after
            // make, so the writes that build the sample are not counted.
            testenv::FailingSync none;
            dialogs.open(s.path()).msgBox(forms::vbOK);
            runFromMenu(w->mnuRipara);
            syncs = none.count();
            ASSERT_GT(syncs, 0);
            // The number is of use only if the last sync is the folder's: failing sync number
            // `syncs` below then hits the step after the rename.
            EXPECT_EQ(none.synced().last(), QFileInfo(s.path()).absolutePath());
        }
        // The counting run had no sync after the last one, but handling the failure may ask for
        // more; the second pass makes those fail too.
        for (bool onward : {false, true}) {
            SCOPED_TRACE(onward ? "every sync from then on fails" : "that sync fails");
            SampleDb s;
            const auto counts = make(s);
            const QByteArray before = bytes(s.path());
            QString told;
            dialogs.open(s.path());
            dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
                EXPECT_EQ(b.title, "Riparazione eseguita.");
                EXPECT_EQ(b.style, forms::vbExclamation);
                told = b.prompt;
                return int(forms::vbOK);
            });
            {
                // Lives just for the repair, so the checks that follow run with working syncs.
                testenv::FailingSync failing(syncs, onward);
                runFromMenu(w->mnuRipara);
            }
            const QString head = QStringLiteral("Il file è stato ricostruito e ha già preso il posto di %1,\n"
                                                "ma non è stato possibile registrare sul disco la cartella che lo contiene:\n"
                                                "Impossibile scrivere il file '%2' su disco: "
                                                "errore di lettura o scrittura del disco.")
                                     .arg(damagedFile ? "quello danneggiato" : "quello di prima", s.path());
            EXPECT_TRUE(told.startsWith(head)) << told.toStdString();
            EXPECT_FALSE(told.contains(".vxtmp")) << told.toStdString();
            EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
            if (damagedFile) {
                // The message for a damaged file closes with the name its original was kept under;
                // for a sound file it ends with the head.
                EXPECT_TRUE(told.endsWith("Il file danneggiato è stato conservato con il nome:\n"
                                          "  Veloxdb1 (danneggiato).mdb")) << told.toStdString();
                EXPECT_EQ(bytes(s.file("Veloxdb1 (danneggiato).mdb")), before);
                EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1 (danneggiato).mdb", "Veloxdb1.mdb"}));
            } else {
                EXPECT_EQ(told, head);
                EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));
            }
            // The failed sync costs no rows: the rebuilt file already has the name and holds them
            // all.
            EXPECT_EQ(tableCounts(s.path()), counts);
        }
    }
}
