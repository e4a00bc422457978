#pragma once
// The climbing simulator's arithmetic: for a climb (length, start and end
// height) and the three sliders, the time, speed, power, energy, power per kg,
// the ascent-rate colour and the suggested gears. Each function mirrors one
// slider handler and raises vb::Error where the card shows its dash texts.
#include <QString>
#include <array>
#include <cstdint>

namespace cards {

// A slider's range and position; quantities run upside down (top = high).
struct SliderPos {
    int min = 0;
    int max = 0;
    int value = 0;
    int quantita() const { return max + min - value; }
};

struct BikeModel {
    std::array<std::int16_t, 3> corone;   // chainrings, smallest first
    float circRuota;                      // wheel circumference, m
};

inline constexpr BikeModel kStrada{{30, 39, 53}, 2.12f};
inline constexpr BikeModel kMountainBike{{28, 38, 48}, 1.98f};

struct Rapporti {
    std::int16_t corona = 0;
    std::int16_t pignone = 0;
};

// Time split as the card shows it: whole seconds rounded half to even.
struct Durata {
    std::int32_t ore = 0;
    std::int32_t minuti = 0;
    std::int32_t secondi = 0;
};

struct SalitaCompleta {
    double t = 0;                // seconds
    Durata durata;
    float v = 0;                 // m/s
    double velocitaKmh = 0;      // v x 3.6, the speed label's value
    int vam = 0;                 // 2100 - Slider1.Value
    std::int16_t potenza = 0;
    std::int16_t kcal = 0;
    double wkg = 0;
    std::int32_t coloreVam = 0;
};

struct SalitaPeso {
    int peso = 0;
    std::int16_t potenza = 0;
    std::int16_t kcal = 0;
    double wkg = 0;
};

namespace salita {

Durata Dividi(std::int32_t T);

// Slider1: everything but the gears. gain = quotaFinale - quotaIniziale.
SalitaCompleta Completa(float lunghezza, std::int16_t quotaIniziale, std::int16_t quotaFinale,
                        const SliderPos &vam, const SliderPos &peso);

// Slider1's last step: the gears for the climb ridden in t seconds.
Rapporti Marce(float lunghezza, double t, const SliderPos &cadenza, const BikeModel &bici);

// Slider2: the gears only.
Rapporti Cadenza(float lunghezza, std::int16_t quotaIniziale, std::int16_t quotaFinale,
                 const SliderPos &vam, const SliderPos &cadenza, const BikeModel &bici);

// Slider3: power, energy and ratio for the weight.
SalitaPeso Peso(float lunghezza, std::int16_t quotaIniziale, std::int16_t quotaFinale,
                const SliderPos &vam, const SliderPos &peso);

// Colour ramp of the ascent rate (J from 0 to 382).
std::int32_t ColoreRampa(int j);

// The time label: two digits per part, the locale's time separator between.
QString TestoTempo(const Durata &d);
// The speed label ("0#.#0") and the power-per-kg label ("0.#0").
QString TestoVelocita(double kmh);
QString TestoRapporto(double wkg);

} // namespace salita
} // namespace cards
