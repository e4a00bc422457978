/*
 * Computes a climb's height gain, then from that gain and the length its mean slope and a
 * difficulty score, and sorts each result into one of four colours. Nothing is kept between calls:
 * the caller passes each result on to the next function.
 */
#include "main/cards/Indicatori.h"

#include "main/cards/Aritmetica.h"

namespace cards::indicatori {

using namespace cards::arit;

std::int16_t Dislivello(std::int16_t quotaIniziale, std::int16_t quotaFinale)
{
    return Sub16(quotaFinale, quotaIniziale);
}

std::int32_t ClasseDislivello(std::int16_t g)
{
    if (g <= 500)
        return ColVerde;
    if (g <= 1000)
        return ColBlu;
    // Red is tested before orange, so orange is what remains: 1001 to 1500.
    if (g > 1500)
        return ColRosso;
    return ColArancio;
}

float Pendenza(std::int16_t g, float lunghezza)
{
    return DivS(DivS(static_cast<float>(g), lunghezza), 1000.0f);
}

std::int32_t ClassePendenza(float s)
{
    // Single constants: a slope of exactly 4 % must stay green.
    if (s <= 0.04f)
        return ColVerde;
    if (s <= 0.07f)
        return ColBlu;
    if (s <= 0.1f)
        return ColArancio;
    return ColRosso;
}

float Difficolta(std::int16_t g, float lunghezza)
{
    // 800 m over 10 km: 3200 / 10 / 10 = 32 here, plus 640000 / 10 / 1000 = 64 below, gives 96,
    // which is orange.
    const float primo = DivS(DivS(static_cast<float>(Mul16(g, 4)), lunghezza), 10.0f);
    // Squared in double, since a gain of 200 already gives 40000, beyond a signed 16-bit number.
    const double quadrato = static_cast<double>(g) * static_cast<double>(g);
    const double secondo = Div(Div(quadrato, static_cast<double>(lunghezza)), 1000.0);
    return Sng(static_cast<double>(primo) + secondo);
}

std::int32_t ClasseDifficolta(float d)
{
    if (d <= 40.0f)
        return ColVerde;
    if (d <= 70.0f)
        return ColBlu;
    if (d > 100.0f)
        return ColRosso;
    return ColArancio;
}

QString TestoPendenza(float s)
{
    return vb::Format(s, QStringLiteral("0.0%"));
}

QString TestoDifficolta(float d)
{
    return vb::Format(d, QStringLiteral("0.#0"));
}

} // namespace cards::indicatori
