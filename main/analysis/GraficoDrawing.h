#pragma once
// The performance chart as drawn on a surface: one measure of a list of
// efforts as a ribbon standing in an open box (left wall, floor, back wall),
// seen from the front-left. All positions are pixels of the surface, y growing
// downward; the drawing sets the surface's scale to pixels.
#include "platform/gdi/Surface.h"

#include <QString>
#include <vector>

namespace grafico {

// The whole number nearest to x, a half going to the even neighbour.
int whole(double x);

// The depth of the box and the angle it recedes at (single precision, as the
// chart's geometry was tuned with).
struct Depth
{
    float depth = 50.0f;
    float angle = 30.0f * 3.1415927f / 180.0f;
    float dx() const;     // about 43.30
    float dy() const;     // 25
};

// The font and colour of the axis texts.
struct AxisFont
{
    bool Bold = false;
    bool Italic = false;
    QString Name = QStringLiteral("Arial");
    float Size = 8;
    bool Strikethru = false;
    bool Underline = false;
    gdi::Color Color = 0;
};

// One measure: its values (one per effort), full scale, colours and title.
struct Measure
{
    std::vector<float> values;
    float FS = 50;
    gdi::Color main = gdi::RGB(0, 0, 255);
    gdi::Color dark = gdi::RGB(0, 0, 100);
    QString title;
};

// The measure of index 0 (speed), 1 (power) or 2 (VAM) of the chart hand-over.
Measure MeasureOf(int index, const QString &graphTitle);

// What a drawing computed: the surface size, the label margins L (left) and B
// (bottom), and the plot width and height.
struct Geometry
{
    int W = 0, H = 0, L = 0, B = 0, PW = 0, PH = 0;
    bool drawn = false;   // false when PW or PH left no room (nothing was drawn)
};

// Sets the pixel scale and the axis font on the surface and measures the margins.
Geometry Margins(gdi::Surface &s, int W, int H, const AxisFont &font, const Depth &d = Depth());

// Draws the whole chart into what the surface shows now (the caller turns
// retained drawing on and off around it). With no room for the plot, draws
// nothing and leaves the surface as it was.
Geometry Draw(gdi::Surface &s, int W, int H, const Measure &m, const AxisFont &font,
              const Depth &d = Depth());

// The effort under x (pixels) of a drawing: whole((x - L) * n / PW).
int EffortAt(const Geometry &g, int n, double x);
// Whether (x, y) lies inside the front plot rectangle of a drawing.
bool InPlot(const Geometry &g, double x, double y);

} // namespace grafico
