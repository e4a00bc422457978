/*
 * Works out time, power, energy and colour for riding on the flat from a length and two slider
 * positions. Power comes from speed and weight and feeds the energy and the power per kg. Completa
 * computes everything, while Peso redoes just what weight affects, so their two power formulas
 * must stay alike.
 */
#include "main/cards/SimulatorePiano.h"

#include "main/cards/Aritmetica.h"

namespace cards::piano {

using namespace cards::arit;

namespace {

float Velocita(const SliderPos &velocita)
{
    // The slider counts hundredths of km/h: 2500 is 25 km/h, and 2500 / 360 gives 6.94 m/s.
    return Sng(Div(velocita.quantita(), 360.0));
}

std::int32_t Energia(float lunghezza, std::int32_t potenza, float v)
{
    // Length over speed stands for the riding time, so v must not be zero.
    return Whole32(Dbl(static_cast<double>(lunghezza) * Div(Div(potenza, v), 1.11631)));
}

double Rapporto(std::int32_t potenza, int peso)
{
    return Div(static_cast<double>(static_cast<float>(potenza)), peso);
}

} // namespace

PianoCompleta Completa(float lunghezza, const SliderPos &velocita, const SliderPos &peso)
{
    PianoCompleta r;
    const int S = velocita.quantita();
    r.v = Velocita(velocita);
    const int W = peso.quantita();
    const double vd = r.v;
    r.potenza = Whole32(Dbl((0.021 * (vd * vd) + W * 0.01) * vd * 9.81));
    // 30 km at 2500 gives 30 * 360000 / 2500 = 4320 s, which Dividi splits into 1 h 12 min 0 s.
    r.t = Div(Dbl(static_cast<double>(lunghezza) * 360000.0), S);
    r.durata = salita::Dividi(Whole32(r.t));
    r.velocitaKmh = Div(S, 100.0);
    r.kcal = Energia(lunghezza, r.potenza, r.v);
    r.wkg = Rapporto(r.potenza, W);
    const std::int16_t j = Whole16(Div(static_cast<double>(S) * 382, velocita.max - velocita.min));
    r.coloreVelocita = salita::ColoreRampa(j);
    return r;
}

PianoPeso Peso(float lunghezza, const SliderPos &velocita, const SliderPos &peso)
{
    PianoPeso r;
    r.peso = peso.quantita();
    const float v = Velocita(velocita);
    const double vd = v;
    r.potenza = Whole32(Dbl(vd * (0.021 * (vd * vd) + r.peso * 0.01) * 9.81));
    r.kcal = Energia(lunghezza, r.potenza, v);
    r.wkg = Rapporto(r.potenza, r.peso);
    return r;
}

} // namespace cards::piano
