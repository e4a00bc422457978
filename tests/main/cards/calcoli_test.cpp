// The simulators' and indicators' arithmetic on the worked examples, to the
// last digit, and the inputs that must end in the dash texts.
#include "main/cards/Indicatori.h"
#include "main/cards/SimulatorePiano.h"
#include "main/cards/SimulatoreSalita.h"
#include "main/cards/Aritmetica.h"

#include <gtest/gtest.h>

using namespace cards;

namespace {

// Each triple is minimum, maximum and position, and the quantity runs against the position:
// minimum + maximum - position. Here 300 + 1800 - 1500 gives 600, so a higher position means a
// smaller value.
const SliderPos kVam{300, 1800, 1500};      // 600 m/h
const SliderPos kCadenza{50, 90, 70};       // 70 rpm
const SliderPos kPeso{30, 130, 90};         // 70 kg
// Counted in hundredths of a km/h: 1 + 8000 - 6000 = 2001, read as 20.01.
const SliderPos kVelocita{1, 8000, 6000};   // 20.01 km/h

std::int32_t rgb(int r, int g, int b) { return arit::RGB(r, g, b); }

} // namespace

TEST(Aritmetica, WholeRoundsHalvesToEvenAndChecksTheRange)
{
    // A half goes to the even neighbour, so 412.5 falls to 412 while 413.5 rises to 414.
    EXPECT_EQ(arit::Whole16(412.5), 412);
    EXPECT_EQ(arit::Whole16(413.5), 414);
    EXPECT_EQ(arit::Whole16(-2.5), -2);
    EXPECT_EQ(arit::Whole16(32767.4), 32767);
    // The range is checked on the rounded value: 32767.4 still fits, but 32767.5 rounds to 32768,
    // one past the 16-bit maximum.
    EXPECT_THROW(arit::Whole16(32767.5), vb::Error);
    EXPECT_THROW(arit::Whole16(-32769), vb::Error);
    EXPECT_EQ(arit::Whole32(70000.5), 70000);
    EXPECT_THROW(arit::Div(1, 0), vb::Error);
    // Floating-point 0/0 would quietly give NaN and 3e38 x 1000 infinity. Both must raise an error
    // instead, so that no such value reaches a label.
    EXPECT_THROW(arit::DivS(0.0f, 0.0f), vb::Error);
    EXPECT_THROW(arit::MulS(3e38f, 1000.0f), vb::Error);
}

// One climb and what is expected of it: start and end heights in metres, length in km, the gain,
// and the colour class of gain, slope and difficulty.
struct IndicatoreCase {
    std::int16_t qi, qf;
    float l;
    std::int16_t gain;
    std::int32_t classeGain;
    std::int32_t classePendenza;
    std::int32_t classeDifficolta;
};

TEST(Indicatori, GainSlopeAndDifficultyClasses)
{
    // A class includes its upper limit: a gain of 1000 is still ColBlu and 1500 still ColArancio,
    // while 1501 turns ColRosso. The rows sit on or just beside the limits, so changing a <= to a
    // < shows up here. A descent falls into the lowest class of all three.
    const IndicatoreCase cases[] = {
        {1200, 1850, 9.2f, 650, ColBlu, ColArancio, ColArancio},
        {0, 100, 1.25f, 100, ColVerde, ColArancio, ColVerde},  // difficulty exactly 40
        {0, 100, 1.0f, 100, ColVerde, ColArancio, ColBlu},     // 50
        {0, 40, 1.0f, 40, ColVerde, ColVerde, ColVerde},       // slope exactly 4 %
        {0, 41, 1.0f, 41, ColVerde, ColBlu, ColVerde},
        {0, 500, 50.0f, 500, ColVerde, ColVerde, ColVerde},
        {0, 1000, 50.0f, 1000, ColBlu, ColVerde, ColVerde},
        {0, 1500, 50.0f, 1500, ColArancio, ColVerde, ColBlu},
        {0, 1501, 50.0f, 1501, ColRosso, ColVerde, ColBlu},
        {900, 400, 5.0f, -500, ColVerde, ColVerde, ColVerde}, // descending
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.qi << "->" << c.qf << " over " << c.l);
        const auto g = indicatori::Dislivello(c.qi, c.qf);
        EXPECT_EQ(g, c.gain);
        EXPECT_EQ(indicatori::ClasseDislivello(g), c.classeGain);
        // The classes are taken from computed values, not typed ones, so float rounding at a limit
        // is tested too: 40 m over 1 km must not land just above 4 %.
        EXPECT_EQ(indicatori::ClassePendenza(indicatori::Pendenza(g, c.l)), c.classePendenza);
        EXPECT_EQ(indicatori::ClasseDifficolta(indicatori::Difficolta(g, c.l)), c.classeDifficolta);
    }
}

TEST(Indicatori, WorkedValues)
{
    // The slope is a fraction, not a percentage: 650 m over 9.2 km gives about 0.0707.
    EXPECT_FLOAT_EQ(indicatori::Pendenza(650, 9.2f), 650.0f / 9.2f / 1000.0f);
    // The figure agrees with four times the slope in percent plus the squared gain over the length
    // in metres: 28.26 + 45.92 = 74.18. For 100 m over 1.25 km the same sum is 32 + 8 = 40.
    EXPECT_NEAR(indicatori::Difficolta(650, 9.2f), 74.18, 0.005);
    EXPECT_EQ(indicatori::Difficolta(100, 1.25f), 40.0f);
    EXPECT_EQ(indicatori::Pendenza(40, 1.0f), 0.04f);
    EXPECT_LT(indicatori::Pendenza(-500, 5.0f), 0.0f);
    // Class limits of the difficulty themselves.
    EXPECT_EQ(indicatori::ClasseDifficolta(70.0f), ColBlu);
    EXPECT_EQ(indicatori::ClasseDifficolta(100.0f), ColArancio);
    EXPECT_EQ(indicatori::ClasseDifficolta(100.01f), ColRosso);
}

TEST(Indicatori, LengthZeroOrHugeGainFails)
{
    EXPECT_THROW(indicatori::Pendenza(100, 0.0f), vb::Error);
    EXPECT_THROW(indicatori::Difficolta(100, 0.0f), vb::Error);
    EXPECT_THROW(indicatori::Pendenza(0, 0.0f), vb::Error);
    // The gain would be 60000, more than a 16-bit integer holds.
    EXPECT_THROW(indicatori::Dislivello(-30000, 30000), vb::Error);
}

TEST(SimulatoreSalita, WorkedExampleRoadAndMountainBike)
{
    // A gain of 600 m at 600 m/h takes 3600 s, and 10 km in that hour is 10 km/h.
    const auto r = salita::Completa(10.0f, 200, 800, kVam, kPeso);
    EXPECT_DOUBLE_EQ(r.t, 3600.0);
    EXPECT_EQ(r.durata.ore, 1);
    EXPECT_EQ(r.durata.minuti, 0);
    EXPECT_EQ(r.durata.secondi, 0);
    EXPECT_NEAR(r.velocitaKmh, 10.0, 1e-5);
    EXPECT_EQ(r.vam, 600);
    EXPECT_EQ(r.coloreVam, rgb(192, 255, 0));
    EXPECT_EQ(r.potenza, 138);
    EXPECT_EQ(r.kcal, 445);
    // The ratio comes from the power already rounded to 138, hence the very tight tolerance.
    EXPECT_NEAR(r.wkg, 138.0 / 70.0, 1e-12);
    // Marce needs the time that Completa worked out. One hour at 70 rpm is 4200 turns, so 10 km
    // asks for about 2.38 m per turn.
    const auto s = salita::Marce(10.0f, r.t, kCadenza, kStrada);
    EXPECT_EQ(s.corona, 30);
    EXPECT_EQ(s.pignone, 26);

    const auto m = salita::Marce(10.0f, r.t, kCadenza, kMountainBike);
    EXPECT_EQ(m.corona, 28);
    EXPECT_EQ(m.pignone, 23);

    // The cadence handler alone gives the same gears.
    const auto g = salita::Cadenza(10.0f, 200, 800, kVam, kCadenza, kMountainBike);
    EXPECT_EQ(g.corona, 28);
    EXPECT_EQ(g.pignone, 23);
}

TEST(SimulatoreSalita, WeightHandlerAgreesWithTheFullComputation)
{
    const auto p = salita::Peso(10.0f, 200, 800, kVam, kPeso);
    EXPECT_EQ(p.peso, 70);
    EXPECT_EQ(p.potenza, 138);
    EXPECT_EQ(p.kcal, 445);

    // Over the sliders' whole range the two handlers give the same power and
    // the same energy up to the last unit.
    for (int vam = 300; vam <= 1800; vam += 25)
        for (int peso = 30; peso <= 130; peso += 10) {
            // Positions are mirrored, so 2100 - vam and 160 - peso make the sliders read exactly
            // vam and peso; 325 m/h, for instance, is position 1775.
            const SliderPos sv{300, 1800, 2100 - vam};
            const SliderPos sp{30, 130, 160 - peso};
            const auto full = salita::Completa(7.3f, 412, 1188, sv, sp);
            const auto weight = salita::Peso(7.3f, 412, 1188, sv, sp);
            SCOPED_TRACE(testing::Message() << vam << " m/h, " << peso << " kg");
            EXPECT_EQ(full.potenza, weight.potenza);
            EXPECT_LE(std::abs(full.kcal - weight.kcal), 1);
        }
}

TEST(SimulatoreSalita, SliderEndsAndRamp)
{
    const SliderPos bottom{300, 1800, 1800};
    const SliderPos top{300, 1800, 300};
    EXPECT_EQ(bottom.quantita(), 300);
    EXPECT_EQ(top.quantita(), 1800);
    const auto slow = salita::Completa(10.0f, 200, 800, bottom, kPeso);
    EXPECT_EQ(slow.vam, 300);
    // Along the ramp red grows first with green full, then green fades with red full.
    EXPECT_EQ(slow.coloreVam, rgb(128, 255, 0));
    const auto fast = salita::Completa(10.0f, 200, 800, top, kPeso);
    EXPECT_EQ(fast.vam, 1800);
    EXPECT_EQ(fast.coloreVam, rgb(255, 64, 0));
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((SliderPos{50, 90, 90}.quantita()), 50);
    EXPECT_EQ((SliderPos{30, 130, 130}.quantita()), 30);
}

TEST(SimulatoreSalita, FlatOrDescendingClimbsFail)
{
    // Equal heights divide by zero; a descent would give negative times.
    EXPECT_THROW(salita::Completa(10.0f, 500, 500, kVam, kPeso), vb::Error);
    // Cadenza and Peso receive no time from Completa, so each has to refuse such a climb on its
    // own.
    EXPECT_THROW(salita::Cadenza(10.0f, 500, 500, kVam, kCadenza, kStrada), vb::Error);
    EXPECT_THROW(salita::Peso(10.0f, 500, 500, kVam, kPeso), vb::Error);
    EXPECT_THROW(salita::Completa(10.0f, 800, 200, kVam, kPeso), vb::Error);
    EXPECT_THROW(salita::Cadenza(10.0f, 800, 200, kVam, kCadenza, kStrada), vb::Error);
    EXPECT_THROW(salita::Peso(10.0f, 800, 200, kVam, kPeso), vb::Error);
    EXPECT_THROW(salita::Completa(0.0f, 200, 800, kVam, kPeso), vb::Error);
}

TEST(SimulatoreSalita, PowerBeyondSixteenBitsFails)
{
    // 100 km for one metre of gain at 1800 m/h: a speed, and so a power, no
    // 16-bit label holds.
    const SliderPos top{300, 1800, 300};
    // The gain is positive, so the climb is not refused as flat. One metre takes 2 s, and 100 km
    // in 2 s is 180000 km/h.
    EXPECT_THROW(salita::Completa(100.0f, 0, 1, top, kPeso), vb::Error);
    EXPECT_THROW(salita::Peso(100.0f, 0, 1, top, kPeso), vb::Error);
}

TEST(SimulatorePiano, WorkedExample)
{
    const auto r = piano::Completa(30.0f, kVelocita, kPeso);
    // 30 km at 20.01 km/h lasts about 5397.3 s, which is 3600 + 29 x 60 + 57 once rounded.
    EXPECT_EQ(arit::Whole32(r.t), 5397);
    EXPECT_EQ(r.durata.ore, 1);
    EXPECT_EQ(r.durata.minuti, 29);
    EXPECT_EQ(r.durata.secondi, 57);
    EXPECT_DOUBLE_EQ(r.velocitaKmh, 20.01);
    EXPECT_EQ(r.coloreVelocita, rgb(224, 255, 0));
    EXPECT_EQ(r.potenza, 74);
    EXPECT_EQ(r.kcal, 358);
    EXPECT_NEAR(r.wkg, 74.0 / 70.0, 1e-12);

    const auto p = piano::Peso(30.0f, kVelocita, kPeso);
    EXPECT_EQ(p.peso, 70);
    EXPECT_EQ(p.potenza, 74);
    EXPECT_EQ(p.kcal, 358);
}

TEST(SimulatorePiano, EdgesOfTheRange)
{
    // Unlike the climb, a flat ride of zero length is valid: time and energy are zero, while power
    // depends on speed and weight and stays at 74.
    const auto zero = piano::Completa(0.0f, kVelocita, kPeso);
    EXPECT_EQ(zero.durata.ore + zero.durata.minuti + zero.durata.secondi, 0);
    EXPECT_EQ(zero.kcal, 0);
    EXPECT_EQ(zero.potenza, 74);

    // The scale starts at 1, not 0, so the speed that divides the distance cannot become zero.
    const auto slowest = piano::Completa(30.0f, SliderPos{1, 8000, 8000}, kPeso);
    EXPECT_DOUBLE_EQ(slowest.velocitaKmh, 0.01);
    EXPECT_EQ(slowest.coloreVelocita, rgb(128, 255, 0));
    const auto fastest = piano::Completa(30.0f, SliderPos{1, 8000, 1}, kPeso);
    EXPECT_DOUBLE_EQ(fastest.velocitaKmh, 80.0);
    EXPECT_EQ(fastest.coloreVelocita, rgb(255, 0, 0));
    const auto forty = piano::Completa(30.0f, SliderPos{1, 8000, 4001}, kPeso);
    EXPECT_EQ(forty.coloreVelocita, rgb(255, 191, 0));
}

TEST(TestiSimulatori, LabelTextsInTheUsersLocale)
{
    vb::LocaleScope italian(vb::Locale::italian());
    EXPECT_EQ(salita::TestoTempo({1, 0, 0}), "01:00:00");
    EXPECT_EQ(salita::TestoTempo({1, 29, 57}), "01:29:57");
    EXPECT_EQ(salita::TestoTempo({0, 5, 3}), "00:05:03");
    // Hours are not wrapped into days: 26 stays 26.
    EXPECT_EQ(salita::TestoTempo({26, 0, 1}), "26:00:01");
    const auto climb = salita::Completa(10.0f, 200, 800, kVam, kPeso);
    EXPECT_EQ(salita::TestoVelocita(climb.velocitaKmh), "10,00");
    EXPECT_EQ(salita::TestoRapporto(climb.wkg), "1,97");
    const auto flat = piano::Completa(30.0f, kVelocita, kPeso);
    EXPECT_EQ(salita::TestoVelocita(flat.velocitaKmh), "20,01");
    EXPECT_EQ(salita::TestoRapporto(flat.wkg), "1,06");
    // The whole part is padded to two digits, so even the slowest speed reads 00,01.
    EXPECT_EQ(salita::TestoVelocita(0.01), "00,01");
    EXPECT_EQ(salita::TestoVelocita(80.0), "80,00");
    EXPECT_EQ(indicatori::TestoPendenza(indicatori::Pendenza(650, 9.2f)), "7,1%");
    EXPECT_EQ(indicatori::TestoDifficolta(indicatori::Difficolta(650, 9.2f)), "74,18");
    EXPECT_EQ(indicatori::TestoDifficolta(indicatori::Difficolta(100, 1.25f)), "40,00");

    vb::Locale dotted = vb::Locale::usEnglish();
    dotted.timeSep = QStringLiteral(".");
    // The inner scope takes over from the Italian one. The same computed values are formatted
    // again, which shows that the locale affects only the texts, and that the time separator is
    // set apart from the decimal one.
    vb::LocaleScope us(dotted);
    EXPECT_EQ(salita::TestoTempo({1, 0, 0}), "01.00.00");
    EXPECT_EQ(salita::TestoVelocita(climb.velocitaKmh), "10.00");
    EXPECT_EQ(indicatori::TestoPendenza(indicatori::Pendenza(650, 9.2f)), "7.1%");
}
