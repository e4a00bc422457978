// The route card: its own required fields and messages, the flat-riding
// simulator on the worked example, and the route's samples following a rename.
#include "card_fixture.h"

using namespace bikeroutine;

class RouteCard : public CardTest
{
protected:
    frmDatiPerc *openRoutes(testenv::SampleDb::Content content = testenv::SampleDb::Filled)
    {
        useDatabase(content);
        return card = open<frmDatiPerc>(QStringLiteral("frmDatiPerc"));
    }
    frmDatiPerc *card = nullptr;
};

TEST_F(RouteCard, LoadShowsTheWorkedFlatSimulation)
{
    openRoutes();
    EXPECT_EQ(card->windowTitle(), " Dati Percorsi");
    EXPECT_EQ(text(card, "lblFooter"), "Scheda Percorso numero:");
    EXPECT_EQ(text(card, "txtFields(0)"), "Giro del lago");
    EXPECT_EQ(text(card, "Text1(3)"), "Estate");
    EXPECT_EQ(text(card, "Label3(1)"), "01:29:57");
    EXPECT_EQ(text(card, "Label3(3)"), "20,01");
    EXPECT_EQ(fore(card, "Label3(3)"), QColor(224, 255, 0));
    EXPECT_EQ(text(card, "Label3(4)"), "74");
    EXPECT_EQ(text(card, "Label3(6)"), "358");
    EXPECT_EQ(text(card, "Label3(5)"), "1,06");
    EXPECT_EQ(text(card, "Label5(10)"), "70");

    // The weight slider leaves time and speed alone.
    auto *peso = ctl<forms::Slider>(card, "Slider3");
    peso->setValue(30);
    card->Slider3_Scroll();
    EXPECT_EQ(text(card, "Label5(10)"), "130");
    EXPECT_EQ(text(card, "Label3(1)"), "01:29:57");
    EXPECT_NE(text(card, "Label3(4)"), "74");

    // Ends of the speed slider.
    auto *speed = ctl<forms::Slider>(card, "Slider1");
    speed->setValue(1);
    card->Slider1_Scroll();
    EXPECT_EQ(text(card, "Label3(3)"), "80,00");
    EXPECT_EQ(fore(card, "Label3(3)"), QColor(255, 0, 0));
}

TEST_F(RouteCard, RequiredFieldsAndAddingGuard)
{
    openRoutes();
    click(card, "cmdAdd");
    // While adding the simulator keeps its texts.
    card->Slider1_Scroll();
    EXPECT_EQ(text(card, "Label3(1)"), "01:29:57");
    card->Slider3_Scroll();
    EXPECT_EQ(text(card, "Label3(4)"), "74");

    type(box(card, "txtFields(0)"), "Anello");
    dialogs->msgBox(forms::vbOK, "I campi Codice Percorso e Lunghezza\nnon possono essere ommessi!");
    click(card, "cmdUpdate");
    EXPECT_TRUE(card->AddMode);

    type(box(card, "txtFields(0)"), "giro DEL lago");
    dialogs->msgBox(forms::vbOK, "Il percorso immesso è già presente !");
    leave(box(card, "txtFields(0)"));
    EXPECT_EQ(text(card, "txtFields(0)"), "");

    type(box(card, "txtFields(0)"), "Anello");
    type(box(card, "txtFields(1)"), "0");
    click(card, "cmdUpdate");
    EXPECT_FALSE(card->AddMode);
    EXPECT_EQ(text(card, "lblNumero"), "2");
    // A route of length 0: no time, no energy, the power as usual.
    EXPECT_EQ(text(card, "Label3(1)"), "00:00:00");
    EXPECT_EQ(text(card, "Label3(6)"), "0");
    EXPECT_EQ(text(card, "Label3(4)"), "74");
}

TEST_F(RouteCard, BadLengthShowsTheDashes)
{
    openRoutes();
    type(box(card, "txtFields(1)"), "");
    card->Slider1_Scroll();
    EXPECT_EQ(text(card, "Label3(1)"), "--.--.--");
    EXPECT_EQ(text(card, "Label3(3)"), "--,--");
    EXPECT_EQ(text(card, "Label3(4)"), "----");
    dialogs->msgBox(forms::vbOK, "I campi Codice Percorso e Lunghezza");
    click(card, "cmdModify");
    EXPECT_FLOAT_EQ(scalar("SELECT [Lunghezza] FROM [Dati Percorsi]").toFloat(), 30.0f);
}
