// The route card: its own required fields and messages, the flat-riding
// simulator on the worked example, and the route's samples following a rename.
#include "card_fixture.h"

#include <QStyle>
#include <QStyleOptionSlider>

using namespace bikeroutine;

// Drives the route card through its named controls over a sample database and compares the texts
// and colours the labels then show. Each test starts with openRoutes, which fills the shared card
// pointer that the rest of the test uses. Answers to message boxes are queued before the action
// that raises them, and scroll handlers are called directly, so the labels are recomputed at a
// known moment.
class RouteCard : public CardTest
{
protected:
    // The database has to be in place before the card opens, because the card loads its first
    // record from it.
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
    // The stored 30 km at 20,01 km/h take about 1.499 hours, that is 1 h 29 min 57 s.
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
    // The scale runs backwards: the low value 1 gives the top speed of 80 km/h.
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

    // The duplicate check ignores case, so this matches "Giro del lago". It runs on leaving the
    // field and empties it, which is why the name is typed again below.
    type(box(card, "txtFields(0)"), "giro DEL lago");
    dialogs->msgBox(forms::vbOK, "Il percorso immesso è già presente !");
    leave(box(card, "txtFields(0)"));
    EXPECT_EQ(text(card, "txtFields(0)"), "");

    type(box(card, "txtFields(0)"), "Anello");
    // Zero counts as a filled-in length; only an empty one is refused.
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
    // The refused change leaves the stored length at 30.
    EXPECT_FLOAT_EQ(scalar("SELECT [Lunghezza] FROM [Dati Percorsi]").toFloat(), 30.0f);
}

// What the simulator shows fits its boxes, and each speed mark stands level
// with the thumb at that speed, "0 km/h" beside the bottom of the slider.
TEST_F(RouteCard, SimulatorReadoutsFitAndTheSpeedMarksMeetTheThumb)
{
    openRoutes();
    if (auto *sub = qobject_cast<QWidget *>(card->parentWidget()))
        sub->resize(sub->sizeHint());
    // Lets the resize and layout finish, since positions are read from here on.
    QApplication::processEvents();
    auto *time = ctl<QLabel>(card, "Label3(1)");
    EXPECT_GE(time->contentsRect().width(), time->fontMetrics().horizontalAdvance("00:00:00"));

    auto *speed = ctl<forms::Slider>(card, "Slider1");
    QLabel *zero = nullptr;
    QLabel *top = nullptr;
    for (QLabel *l : card->findChildren<QLabel *>("SliderMark")) {
        if (l->text() == "0 km/h")
            zero = l;
        if (l->text() == "80")
            top = l;
    }
    ASSERT_TRUE(zero && top);
    // Gives the thumb's centre in screen coordinates, comparable with labels elsewhere on the
    // card. It really moves the slider, so the caller saves and restores the value.
    auto thumbY = [speed](int value) {
        speed->setValue(value);
        QStyleOptionSlider opt;
        opt.initFrom(speed);
        opt.orientation = Qt::Vertical;
        opt.minimum = speed->minimum();
        opt.maximum = speed->maximum();
        opt.sliderPosition = opt.sliderValue = value;
        // Puts the minimum at the top of the vertical slider.
        opt.upsideDown = false;
        const QRect h = speed->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, speed);
        return speed->mapToGlobal(h.center()).y();
    };
    const int keep = speed->value();
    // With the reversed scale, 0 km/h belongs to the maximum and 80 to the minimum; two pixels of
    // rounding are allowed.
    EXPECT_NEAR(zero->mapToGlobal(zero->rect().center()).y(), thumbY(speed->maximum()), 2);
    EXPECT_NEAR(top->mapToGlobal(top->rect().center()).y(), thumbY(speed->minimum()), 2);
    speed->setValue(keep);
}
