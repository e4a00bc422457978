#pragma once
// The altimetry profile drawn on a surface: background, reference heights,
// slope-coloured segments, scale bar, Y axis, title, notes and legend, each
// layer over the ones before. The profile window runs it on its picture box;
// layout tests run it on a RecordingSurface.
//
// User coordinates: X in km (0 at the left edge, PercX x DistArrivo at the
// right one), Y in m growing upward (0 at the bottom, PercY x HRange at the
// top). A sample (d, h) sits at (d + OrigX, h - HBase + OrigY).
#include "main/profile/AltiSettings.h"
#include "platform/gdi/Surface.h"

#include <QPoint>
#include <QString>
#include <QVector>
#include <cstdint>
#include <vector>

namespace profile_alti {

// Recomputed at every drawing; the cursor readout and measuring tool read it.
struct AltiGeometry
{
    float OrigX = 0;
    float OrigY = 0;
    int32_t ClientRect[4] = {0, 0, 0, 0};   // left, top, right (= width), bottom (= height), pixels
    float PixPerKm = 0;
    float PixPerM = 0;
};

// What the drawing needs of its picture beyond the Surface members.
class AltiCanvas
{
public:
    virtual ~AltiCanvas() = default;
    // Retained image on or off.
    virtual void setAutoRedraw(bool on) = 0;
    // Background picture from a file, drawn at its own size from the top-left
    // corner; an empty path removes it. Errors as gdi::LoadPicture (52, 53, 481).
    virtual void setBackgroundPicture(const QString &path) = 0;
    // Text of the status panel "Size".
    virtual void setSizeText(const QString &text) = 0;
};

// Slope class 1..4 of a slope given as a fraction (0.04 = 4 %); the bounds
// compare as single-precision values, so exactly 4 % and exactly 10 % stay in
// the lower class. Inline, as both are asked for every sample of a profile.
inline int SlopeClass(float s)
{
    if (s <= 0.04f)
        return 1;
    if (s <= 0.07f)
        return 2;
    if (s <= 0.1f)
        return 3;
    return 4;
}

// The colour of a slope's class in the settings.
inline gdi::Color SlopeColor(const AltiSettings &st, float slope)
{
    switch (SlopeClass(slope)) {
    case 1: return st.Pend4_Color;
    case 2: return st.Pend7_Color;
    case 3: return st.Pend10_Color;
    default: return st.PendH_Color;
    }
}

// A number as the picture prints it: one blank, the locale's decimal text, one blank.
QString NumberText(float v);

class AltiDrawer
{
public:
    AltiDrawer(gdi::Surface &pic, AltiCanvas &canvas, AltiSettings &settings, AltiGeometry &geometry);

    // The whole drawing (the profile from the hand-over in bikeroutine). Any
    // failure raises a vb::Error and leaves what was drawn so far.
    void Draw();

    // Primitives (coordinates in the user scale, lengths in pixels where named).
    void Tachimetro(float CurX, float CurY, float dim_X, float dim_Y, float int_X, gdi::Color Color1,
                    gdi::Color Color2);
    void Draw_Flag(float Ini_X, float Ini_Y);
    void Draw_Poly(float Ini_X, float Ini_Y, float Fin_X, float Fin_Y, float Y_Orig);
    void Draw_TacY(float Ini_X, float Ini_Y);

    // Top of the Y axis found by the reference heights of the last drawing.
    float YTop = 0;
    // Off: the segments go through the surface call by call even where they
    // could go to its pixels directly (the picture is the same either way).
    bool PiecesInPixels = true;

private:
    void referenceHeights();
    void segments();
    bool plainSegments();
    int32_t areaX(float X) const;
    int32_t areaY(float Y) const;
    void notes();
    void legend();
    float lineHeight() const;
    float lineWidthKm() const;

    gdi::Surface &pic_;
    AltiCanvas &canvas_;
    AltiSettings &S;
    AltiGeometry &G;
    QVector<QPoint> poly_;
};

// Prints Text rotated by Angle degrees (counter-clockwise) with its start at
// (X, Y), in the target's current font and colour; the target's font settings
// stay as they were.
void PrintAngleText(int16_t Angle, gdi::Surface &Target, float X, float Y, const QString &Text);
// Fills Colors(0..n), n = Colors.size() - 1, with a ramp from Color1 to Color2:
// entry i is Color1 + (i + 1) x step, each component clamped to 0..255.
void MakeGradient(std::vector<gdi::Color> &Colors, gdi::Color Color1, gdi::Color Color2);
// A vertical ramp over Width x Height pixels from (Offset, Offset), one solid
// fill per pixel row, Color1 at the top; Height 0 paints nothing.
void DrawGradient(gdi::Surface &dc, int32_t Offset, int32_t Width, int32_t Height, gdi::Color Color1,
                  gdi::Color Color2);

} // namespace profile_alti
