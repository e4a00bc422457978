/*
 * Runs hand-overs of stored climbs from a scratch database and checks the shared state and the
 * profile window they leave behind. The fixture fills one table with three climbs; panel() opens
 * one of them, and AltiHandOver takes that recordset with the table name, the climb name and the
 * legend texts. Results come back through globals, so the checks after a call read what the latest
 * hand-over left, and later calls in a test start from the state of the one before.
 */
#include "main/profile/AltiHandOver.h"
#include "main/profile/frmAltimetria.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/dao/dao.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

using namespace bikeroutine;

namespace {

struct Row
{
    const char *name;
    double dist;
    int height;
    const char *note;   // nullptr: Null
};

} // namespace

class HandOver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IniFile = dir.file("veloxia.ini");
        DbBike = dao::DBEngine::Workspaces().CreateDatabase(dir.file("prova.mdb"));
        DbBike->Execute("CREATE TABLE [CampioniSalite] ([IDPercorso] TEXT(250), [DistParz] SINGLE, "
                        "[Altezza] SHORT, [Note] TEXT(255))");
        // One climb that rises, drops and rises again, one that is flat, and one with a single
        // sample, too few for a profile.
        const Row rows[] = {
            {"Colle \"del\" Nivolet", 0, 500, nullptr}, {"Colle \"del\" Nivolet", 1, 600, "Ponte"},
            {"Colle \"del\" Nivolet", 2, 550, nullptr}, {"Colle \"del\" Nivolet", 3, 700, "Cima"},
            {"Alto", 0, 1234, nullptr},                  {"Alto", 1.5, 1234, "Lago"},
            {"Uno", 0, 300, nullptr},
        };
        for (const Row &r : rows)
            DbBike->Execute("INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza], [Note]) "
                            "VALUES (?, ?, ?, ?)",
                            {QString::fromUtf8(r.name), r.dist, r.height,
                             r.note ? QVariant(QString::fromUtf8(r.note)) : QVariant()});
        dialogs.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    }
    void TearDown() override
    {
        // The window goes first, then the recordset, and last the database it was opened from.
        UnloadAltimetria();
        samples.reset();
        DbBike->Close();
        DbBike.reset();
    }

    // The samples panel of a card: the stored samples of one name in ascending DistParz.
    dao::Recordset &panel(const QString &name)
    {
        // Replaces the recordset the fixture holds, so a reference from an earlier call is dead
        // after the next one.
        samples = DbBike->OpenRecordset("SELECT * FROM [CampioniSalite] WHERE [IDPercorso] = ? ORDER BY [DistParz]",
                                        dao::dbOpenDynaset, {name});
        return *samples;
    }

    vb::LocaleScope italian{vb::Locale::italian()};
    testenv::Scratch dir;
    forms::ScriptedDialogs dialogs;
    std::unique_ptr<dao::Recordset> samples;
    const AltiLegendTexts texts{"00:31:10", "12,50", "3", "1200", "4,8%"};
};

TEST_F(HandOver, FillsTheValuesOfTheWorkedExampleAndShowsTheProfile)
{
    const QString name = QString::fromUtf8("Colle \"del\" Nivolet");   // quotes cannot reach the SQL
    // Nine stale entries: any that survived would show in the size or the notes checked below.
    AltiSamples.assign(9, AltiSample{9.0f, 1, QStringLiteral("vecchia")});
    AltiHandOver("CampioniSalite", name, panel(name), texts);
    EXPECT_EQ(GraphCount, 4);
    EXPECT_FLOAT_EQ(DistArrivo, 3);
    // 475 is 95 % of the lowest height, 500; the range of 225 reaches from there to the highest,
    // 700.
    EXPECT_EQ(HBase, 475);
    EXPECT_EQ(HRange, 225);
    // Only rises count: 100 m in the first km and 150 m in the third. The 50 m drop between them
    // is not subtracted.
    EXPECT_EQ(DislEffettivo, 250);
    EXPECT_FLOAT_EQ(KmSalita, 2);
    EXPECT_EQ(AltiTitle, name);
    EXPECT_EQ(AltiVelMedia, "12,50");
    EXPECT_EQ(AltiPendMedia, "4,8%");
    // Samples are stored from index 1, so four of them need five entries.
    ASSERT_EQ(AltiSamples.size(), 5u);
    EXPECT_EQ(AltiSamples[2].Note, "Ponte");
    EXPECT_EQ(AltiSamples[3].Note, "");   // no note left from a previous climb
    EXPECT_EQ(AltiSamples[4].Altezza, 700);
    EXPECT_TRUE(AltimetriaOpen);
    auto *f = forms::Forms::find<frmAltimetria>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), name);

    // A second hand-over redraws the same window under the new name.
    AltiHandOver("CampioniSalite", "Alto", panel("Alto"), texts);
    EXPECT_EQ(forms::Forms::find<frmAltimetria>(), f);
    EXPECT_EQ(f->Caption(), "Alto");
    EXPECT_EQ(HBase, 1172);   // 1172.3
    EXPECT_EQ(HRange, 62);
    EXPECT_EQ(DislEffettivo, 0);
    EXPECT_FLOAT_EQ(KmSalita, 0);
    // 1.5 km is the length of this climb, so the scale was worked out afresh.
    EXPECT_FLOAT_EQ(f->G.PixPerKm, float(f->Picture1->PixelWidth()) / (f->PercX * 1.5f));

    // Fewer than two stored samples: the count changes, the profile stays.
    AltiHandOver("CampioniSalite", "Uno", panel("Uno"), texts);
    EXPECT_EQ(GraphCount, 1);
    EXPECT_EQ(f->Caption(), "Alto");
    EXPECT_EQ(AltiTitle, "Alto");
}

TEST_F(HandOver, RefusesATableThatIsNotASamplesTable)
{
    EXPECT_THROW(AltiHandOver("[CampioniSalite]; DROP TABLE x", "Alto", panel("Alto"), texts), vb::Error);
    EXPECT_FALSE(AltimetriaOpen);
}
