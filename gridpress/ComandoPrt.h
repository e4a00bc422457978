#pragma once
// One recorded print command: the single format in which a print job is kept
// between layout and the two replays (preview sheet and printer).
#include <QString>
#include <cstdint>

struct ComandoPrt
{
    std::int16_t Codice = 0;
    std::int32_t Par[4] = {0, 0, 0, 0};
    std::int32_t Valore = 0;
    QString Testo;
};

// Codes 2..9 are shapes, pen and margins; 1001..1008 cursor, page, line, font.
enum CodiceComando : std::int16_t {
    PT_BOX = 2,
    PT_BOXFILL = 3,
    PT_CIRCLE = 4,
    PT_DRAWSTYLE = 5,
    PT_DRAWWIDTH = 6,
    PT_FONTATTR = 7,
    PT_LINE = 8,
    PT_MARGINI = 9,
    PT_SET_X = 1001,
    PT_SET_Y = 1002,
    PT_NEWPAGE = 1003,
    PT_NEWLINE = 1004,
    PT_FONTNAME = 1005,
    PT_FONTSIZE = 1006,
    PT_PRINT = 1007,
    PT_PRINT_ATTR = 1008,
};

// The debug lister's name of a code, or an empty text for a code outside the table.
QString NomeComando(int codice);
// Whether a code is in the table (what an empty NomeComando says, without the text).
constexpr bool CodiceNoto(int codice)
{
    return (codice >= 2 && codice <= 9) || (codice >= 1001 && codice <= 1008);
}

// Flags as recorded: -1 on, 0 off.
constexpr std::int32_t FlagPrt(bool on) { return on ? -1 : 0; }
