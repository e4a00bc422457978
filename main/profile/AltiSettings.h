#pragma once
// The drawing settings of the altimetry profile: public variables of the
// profile window (which derives from this), edited by the graph settings
// dialog and kept in section "Altimetria" of the settings file under keys equal
// to their names. Flags are 0 = off, any other value = on.
#include "platform/gdi/Surface.h"

#include <QString>
#include <cstdint>

namespace profile_alti {

// One text group: the keys are the prefix followed by the member's name
// (AX_FontBold ... AX_Color).
struct FontGroup
{
    int16_t FontBold = 0;
    int16_t FontItalic = 0;
    QString FontName = QStringLiteral("Arial");
    float FontSize = 8;
    int16_t FontStrikethru = 0;
    int16_t FontUnderline = 0;
    gdi::Color Color = 0;
};

struct AltiSettings
{
    int16_t DrawWall = 0;
    QString BackBmp;
    int16_t DrawMarkLine = 0;
    int16_t MarkLineWidth = 1;
    gdi::Color MarkLineColor = 0;
    gdi::Color TacColor1 = 0;
    gdi::Color TacColor2 = 16777215;
    gdi::Color GradColor1 = 16777215;
    gdi::Color GradColor2 = 16777215;
    int16_t PaintBackBmp = 0;
    float PercX = 1.38f;
    float PercY = 1.60f;
    float X0Perc = 0.06f;
    float Y0Perc = 0.12f;
    int16_t GuideLines = 1;
    int16_t GuideLinesStyle = 2;
    int16_t DrawLegend = 1;
    int16_t DrawTitle = 1;
    int16_t DrawPend = 0;
    int16_t DrawNote = 1;
    int16_t DrawFlag = 1;
    int16_t DrawQRif = 0;
    gdi::Color Flag_Color = 255;
    int16_t Graph_FillStyle = 0;
    int16_t Graph_Type = 1;
    float TacInt = 1;
    float Q_Int = 100;
    gdi::Color YColor = 0;
    gdi::Color QRifColor = 0;
    gdi::Color AltRifColor = 255;
    gdi::Color Pend4_Color = 65280;
    gdi::Color Pend7_Color = 16711680;
    gdi::Color Pend10_Color = 44782;
    gdi::Color PendH_Color = 255;

    FontGroup AX_;   // distance scale bar labels
    FontGroup AY_;   // reference height labels
    FontGroup N_;    // rotated note texts
    FontGroup P_;    // slope labels
    FontGroup L_;    // legend
    FontGroup T_;    // title
};

// Sets a surface's font from a group (bold, italic, name, size, strike-through, underline).
void ApplyFont(gdi::Surface &s, const FontGroup &g);

} // namespace profile_alti
