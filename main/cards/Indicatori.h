#pragma once
// The three ratings of a climb: height gain, mean slope and difficulty, each
// with the class colour of its value. Pure arithmetic; the climb card turns the
// results into label texts. Every function raises vb::Error where the card
// shows the red "- - -" (empty or bad numbers, a length of 0, an overflow).
#include <QString>
#include <cstdint>

namespace cards {

// Class colours (text colour of an indicator), as platform colour numbers.
enum ClasseColore : std::int32_t {
    ColVerde = 0x008000,
    ColBlu = 0xFF0000,
    ColArancio = 0x0080FF,
    ColRosso = 0x0000FF,
};

namespace indicatori {

// End height minus start height, 16-bit.
std::int16_t Dislivello(std::int16_t quotaIniziale, std::int16_t quotaFinale);
std::int32_t ClasseDislivello(std::int16_t g);

// Gain over length (km) as a fraction, in single precision.
float Pendenza(std::int16_t g, float lunghezza);
std::int32_t ClassePendenza(float s);

// (G x 4) / L / 10 in single plus G^2 / L / 1000 in double, kept as a single.
float Difficolta(std::int16_t g, float lunghezza);
std::int32_t ClasseDifficolta(float d);

// Captions: the slope as "0.0%", the difficulty as "0.#0", in the user's locale.
QString TestoPendenza(float s);
QString TestoDifficolta(float d);

} // namespace indicatori
} // namespace cards
