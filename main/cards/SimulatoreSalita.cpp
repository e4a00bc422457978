#include "main/cards/SimulatoreSalita.h"

#include "main/cards/Aritmetica.h"

#include <cmath>

namespace cards::salita {

using namespace cards::arit;

namespace {

// A climb that loses height has no climbing time: it gets the dash texts
// instead of negative times, speeds and powers.
std::int16_t Guadagno(std::int16_t quotaIniziale, std::int16_t quotaFinale)
{
    const std::int16_t gain = Sub16(quotaFinale, quotaIniziale);
    if (gain < 0)
        vb::Raise(vb::errInvalidProcedureCall);
    return gain;
}

// Seconds to ride the gain at the ascent rate (m/h).
double Tempo(std::int16_t gain, int vam)
{
    return Div(static_cast<double>(gain), Div(static_cast<double>(vam), 3600.0));
}

// Sprocket giving speed s (km/h) on a ring of k teeth at the cadence.
std::int16_t Pignone(const BikeModel &bici, std::int16_t k, int cadenza, double s)
{
    const float ck = MulS(bici.circRuota, static_cast<float>(k));
    const double x = Div(Div(Dbl(static_cast<double>(ck) * cadenza * 6), 100.0), s);
    return Fit16(std::floor(x));
}

Rapporti Scegli(const BikeModel &bici, int cadenza, double s)
{
    // 22 teeth is the limit on the largest ring, 28 on the middle one; the
    // smallest ring is shown whatever its sprocket.
    Rapporti r;
    r.corona = bici.corone[2];
    r.pignone = Pignone(bici, r.corona, cadenza, s);
    if (r.pignone > 22) {
        r.corona = bici.corone[1];
        r.pignone = Pignone(bici, r.corona, cadenza, s);
        if (r.pignone > 28) {
            r.corona = bici.corone[0];
            r.pignone = Pignone(bici, r.corona, cadenza, s);
        }
    }
    return r;
}

// Climbing speed in km/h for the gear rule.
double VelocitaKmh(float lunghezza, double t)
{
    const float metri = MulS(lunghezza, 1000.0f);
    return Dbl(Div(static_cast<double>(metri), t) * 3.6);
}

float PendenzaSingola(std::int16_t gain, float lunghezza)
{
    return DivS(static_cast<float>(gain), MulS(lunghezza, 1000.0f));
}

} // namespace

Durata Dividi(std::int32_t T)
{
    return Durata{T / 3600, (T % 3600) / 60, (T % 3600) % 60};
}

std::int32_t ColoreRampa(int j)
{
    if (j > 127)
        return RGB(255, 382 - j, 0);
    return RGB(j + 128, 255, 0);
}

QString TestoTempo(const Durata &d)
{
    // Hours are not wrapped at a day: a 26-hour ride reads 26, not 02.
    const QString sep = vb::currentLocale().timeSep;
    auto two = [](std::int32_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(d.ore) + sep + two(d.minuti) + sep + two(d.secondi);
}

QString TestoVelocita(double kmh)
{
    return vb::Format(kmh, QStringLiteral("0#.#0"));
}

QString TestoRapporto(double wkg)
{
    return vb::Format(wkg, QStringLiteral("0.#0"));
}

SalitaCompleta Completa(float lunghezza, std::int16_t quotaIniziale, std::int16_t quotaFinale,
                        const SliderPos &vam, const SliderPos &peso)
{
    SalitaCompleta r;
    const std::int16_t gain = Guadagno(quotaIniziale, quotaFinale);
    const int quantitaVam = vam.quantita();
    r.t = Tempo(gain, quantitaVam);
    r.durata = Dividi(Whole32(r.t));
    r.v = Sng(Div(static_cast<double>(MulS(lunghezza, 1000.0f)), r.t));
    const int W = peso.quantita();
    const double vd = r.v;
    const double slope = PendenzaSingola(gain, lunghezza);
    r.potenza = Whole16(Dbl((0.021 * (vd * vd) + (slope + 0.01) * W) * vd * 9.81));
    r.velocitaKmh = vd * 3.6;
    r.vam = 2100 - vam.value;
    r.kcal = Whole16(Div(r.potenza * r.t, 1116.31));
    r.wkg = Div(r.potenza, peso.quantita());
    const std::int16_t j = Whole16(Div(static_cast<double>((vam.max - vam.value) * 382), vam.max));
    r.coloreVam = ColoreRampa(j);
    return r;
}

Rapporti Marce(float lunghezza, double t, const SliderPos &cadenza, const BikeModel &bici)
{
    return Scegli(bici, 140 - cadenza.value, VelocitaKmh(lunghezza, t));
}

Rapporti Cadenza(float lunghezza, std::int16_t quotaIniziale, std::int16_t quotaFinale,
                 const SliderPos &vam, const SliderPos &cadenza, const BikeModel &bici)
{
    const std::int16_t gain = Guadagno(quotaIniziale, quotaFinale);
    return Marce(lunghezza, Tempo(gain, 2100 - vam.value), cadenza, bici);
}

SalitaPeso Peso(float lunghezza, std::int16_t quotaIniziale, std::int16_t quotaFinale,
                const SliderPos &vam, const SliderPos &peso)
{
    SalitaPeso r;
    r.peso = peso.quantita();
    const std::int16_t gain = Guadagno(quotaIniziale, quotaFinale);
    const std::int16_t quantitaVam = Fit16(vam.quantita());
    const float lv = MulS(lunghezza, static_cast<float>(quantitaVam));
    const float v = Sng(Div(Div(static_cast<double>(lv), 3.6), gain));
    const double vd = v;
    const double slope = PendenzaSingola(gain, lunghezza);
    r.potenza = Whole16(Dbl(vd * (0.021 * (vd * vd) + (slope + 0.01) * r.peso) * 9.81));
    // Single precision throughout, so this energy matches the full computation's.
    const float perVam = DivS(static_cast<float>(r.potenza), static_cast<float>(quantitaVam));
    const float energia = MulS(MulS(perVam, static_cast<float>(gain)), 3.22491f);
    r.kcal = Whole16(energia);
    r.wkg = Div(r.potenza, r.peso);
    return r;
}

} // namespace cards::salita
