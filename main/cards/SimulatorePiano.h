#pragma once
// The flat-riding simulator's arithmetic: for a route length and the speed and
// weight sliders, the time, power, energy, power per kg and the speed colour.
// Raises vb::Error where the route card shows its dash texts.
#include "main/cards/SimulatoreSalita.h"

#include <cstdint>

namespace cards {

struct PianoCompleta {
    double t = 0;
    Durata durata;
    float v = 0;                // m/s
    double velocitaKmh = 0;     // S / 100
    std::int32_t potenza = 0;
    std::int32_t kcal = 0;
    double wkg = 0;
    std::int32_t coloreVelocita = 0;
};

struct PianoPeso {
    int peso = 0;
    std::int32_t potenza = 0;
    std::int32_t kcal = 0;
    double wkg = 0;
};

namespace piano {

PianoCompleta Completa(float lunghezza, const SliderPos &velocita, const SliderPos &peso);
PianoPeso Peso(float lunghezza, const SliderPos &velocita, const SliderPos &peso);

} // namespace piano
} // namespace cards
