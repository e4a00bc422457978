// The openers of the big buttons: emptiness checks with their two-line
// messages, the recordsets kept or closed, the status text and the panel.
// Windows not built here are stood in for by a plain registered widget.
#include "card_fixture.h"

using namespace bikeroutine;

namespace {

class Stand : public forms::Form
{
public:
    explicit Stand(const QString &name) { setObjectName(name); }
};

} // namespace

class Openers : public CardTest
{
protected:
    // Registers a loader that counts its calls and notes which data form was active when it ran.
    // The loader holds a pointer to this fixture, so TearDown has to replace it with null.
    void standIn(const QString &name)
    {
        names << name;
        datawindows::RegisterLoader(name, [this, name]() -> QWidget * {
            ++loads;
            activeDuringLoad = ActiveDataForm;
            stand = new Stand(name);
            return stand;
        });
    }
    void TearDown() override
    {
        delete stand;
        for (const QString &name : names)
            datawindows::RegisterLoader(name, nullptr);
        // These recordsets are globals that would outlive the test, so they are closed before the
        // base fixture is torn down.
        for (auto *rs : {&rsAtleti, &rsSalite, &rsPercorsi, &rsTempiAll, &rsTempiSalita})
            CloseRecordset(*rs);
        CardTest::TearDown();
    }
    QStringList names;
    int loads = 0;
    QString activeDuringLoad;
    QWidget *stand = nullptr;
};

TEST_F(Openers, WithNoDatabaseTheOpenerReportsAndOpensNothing)
{
    dialogs->msgBox(forms::vbOK);
    datawindows::OpenDataWindow("frmDatiSal");
    EXPECT_FALSE(forms::Forms::isLoaded<frmDatiSal>());
    EXPECT_EQ(w->Panel(1)->text(), " Pronto");
}

TEST_F(Openers, AnEmptyTableStopsTheOpenerWithItsMessage)
{
    useDatabase();
    // Only the routes are emptied: one empty table out of those needed is enough to stop the
    // opener.
    db->db().Execute("DELETE FROM [Dati Percorsi]");
    standIn("frmTempiAll");
    dialogs->msgBox(forms::vbOK, "Non sono ancora stati inseriti dati \nrelativi all'Atleta o al Percorso!");
    datawindows::OpenDataWindow("frmTempiAll");
    EXPECT_EQ(dialogs->shown().last().style, forms::vbExclamation);
    EXPECT_EQ(loads, 0);
    // The recordsets must all be unset after the refusal, also the one for the athletes, whose
    // table was not emptied.
    EXPECT_FALSE(rsAtleti);
    EXPECT_FALSE(rsPercorsi);
    EXPECT_FALSE(rsTempiAll);
    EXPECT_EQ(w->Panel(1)->text(), " Pronto");
    EXPECT_TRUE(w->pctMain->isVisible());
}

TEST_F(Openers, RecordsetsAreKeptForTheWindowOrClosedAfterAProbe)
{
    useDatabase();
    // A different name is set first, so the test can tell that ActiveDataForm still holds the old
    // window during the load and the new one afterwards.
    ActiveDataForm = "frmDatiPerc";
    standIn("frmTempiSal");
    datawindows::OpenDataWindow("frmTempiSal");
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(activeDuringLoad, "frmDatiPerc");
    EXPECT_EQ(ActiveDataForm, "frmTempiSal");
    ASSERT_TRUE(rsSalite);
    EXPECT_EQ(rsSalite->Fields("IDPercorso").Value().toString(), "Salita Test");
    EXPECT_TRUE(rsAtleti && rsTempiSalita);
    EXPECT_FALSE(w->pctMain->isVisible());
    EXPECT_EQ(w->Panel(1)->text(), " Pronto");

    // The climb analysis only probes its table, and leaves panel 1 to the window.
    delete stand;
    // TearDown deletes stand again, so the pointer must not keep the old address if no new window
    // is loaded.
    stand = nullptr;
    standIn("frmAngolo");
    datawindows::OpenDataWindow("frmAngolo");
    EXPECT_EQ(loads, 2);
    // The first window left this recordset open, so finding it unset shows that the second opener
    // closed it after its check.
    EXPECT_FALSE(rsTempiSalita);
    EXPECT_EQ(w->Panel(1)->text(), "Apertura tabella Prestazioni in Salita. Attendere...");
}
