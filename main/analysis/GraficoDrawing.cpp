/*
 * Turns the shared list of efforts into one measure and paints it as a ribbon in an open box.
 * MeasureOf reads the bikeroutine globals; Draw works only from the Measure it is given, so a
 * chart takes MeasureOf first and Draw second. Draw has Margins set the scale and font and size
 * the plot, and the Geometry it returns is what EffortAt and InPlot need to map a pixel back to an
 * effort. Later shapes cover earlier ones, so the walls and floor come before the ribbon.
 */
#include "main/analysis/GraficoDrawing.h"

#include "main/shell/bikeroutine_state.h"
#include "platform/vb/vb.h"

#include <QPoint>
#include <QVector>
#include <cmath>

namespace grafico {

using gdi::Surface;

// nearbyint follows the current rounding mode; in the default one whole(2.5) is 2 and whole(3.5)
// is 4.
int whole(double x) { return int(std::nearbyint(x)); }

float Depth::dx() const { return depth * std::cos(angle); }
float Depth::dy() const { return depth * std::sin(angle); }

Measure MeasureOf(int index, const QString &graphTitle)
{
    using namespace bikeroutine;
    Measure m;
    // GraphCount and GraphData are set at different moments of the hand-over, so the smaller one
    // bounds the loop, and a negative count gives no values.
    const int count = std::max<int32_t>(0, std::min<int32_t>(GraphCount, int32_t(GraphData.size())));
    m.values.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const GraphPoint &p = GraphData[size_t(i)];
        m.values[size_t(i)] = index == 0 ? p.Velocita : index == 1 ? p.Potenza : float(p.Vam);
    }
    switch (index) {
    case 0:
        m.FS = 50;
        m.main = gdi::RGB(0, 0, 255);
        m.dark = gdi::RGB(0, 0, 100);
        m.title = graphTitle + QString::fromUtf8(" - Grafico velocità [km/h]");
        break;
    case 1:
        m.FS = 500;
        m.main = gdi::RGB(255, 0, 0);
        m.dark = gdi::RGB(100, 0, 0);
        m.title = graphTitle + QStringLiteral(" - Grafico potenza [watt]");
        break;
    default:
        m.FS = 2000;
        m.main = gdi::RGB(0, 255, 0);
        m.dark = gdi::RGB(0, 100, 0);
        m.title = graphTitle + QStringLiteral(" - Grafico vam [m/h]");
        break;
    }
    return m;
}

Geometry Margins(Surface &s, int W, int H, const AxisFont &font, const Depth &d)
{
    // Scale and font must be set before TextWidth and TextHeight below, since both margins are
    // measured in pixels of this font.
    s.ScaleMode(gdi::vbPixels);
    s.TrySetFontName(font.Name);
    // A size of zero or less leaves the surface's present size in force.
    if (font.Size > 0)
        s.FontSize(font.Size);
    s.FontBold(font.Bold);
    s.FontItalic(font.Italic);
    s.FontStrikethru(font.Strikethru);
    s.FontUnderline(font.Underline);
    s.ForeColor(font.Color);
    Geometry g;
    g.W = W;
    g.H = H;
    g.L = whole(2 * s.TextWidth(QStringLiteral("ZZZZ")));
    g.B = whole(2 * s.TextHeight(QStringLiteral("Z")));
    // Four depths come off the width: two for the receding box, two left free at the right. At the
    // default depth, W = 800 and L = 60 give PW = 800 - 173 - 60 = 567. The height loses 100 the
    // same way, and its free part holds the title.
    g.PW = W - whole(4 * d.dx()) - g.L;
    g.PH = H - whole(4 * d.dy()) - g.B;
    return g;
}

namespace {

// A number as the runtime prints it: a blank for the sign, the digits, a blank.
QString printed(long long n)
{
    return (n < 0 ? QString() : QStringLiteral(" ")) + QString::number(n) + QStringLiteral(" ");
}

} // namespace

Geometry Draw(Surface &s, int W, int H, const Measure &m, const AxisFont &font, const Depth &d)
{
    Geometry g = Margins(s, W, H, font, d);
    // This return comes before Cls, so the picture already shown stays; the scale and font have
    // been set by then.
    if (g.PW <= 0 || g.PH <= 0)
        return g;
    g.drawn = true;
    const int L = g.L, B = g.B, PW = g.PW, PH = g.PH;
    // n counts segments, one fewer than the efforts: 5 values give n = 4. With no values it is -1
    // and the loops over efforts do not run.
    const int n = int(m.values.size()) - 1;
    const float FS = m.FS;
    const double th = s.TextHeight(QStringLiteral("Z"));

    s.Cls();
    s.ForeColor(font.Color);
    s.CurrentX(L);
    // Centres the title in the strip above the back wall: with the default depth the strip is 50
    // pixels high, so a text height of 14 starts at y = 18.
    s.CurrentY(whole((2 * d.dy() - th) / 2));
    s.Print(m.title);

    s.DrawWidth(1);
    s.DrawStyle(gdi::vbSolid);
    s.FillStyle(gdi::vbFSSolid);
    const int Dx = whole(2 * d.dx());
    const int Dy = whole(2 * d.dy());
    const int base = H - B;   // y of the front bottom edge
    // The helpers share the surface's pen, so each sets the style it needs; a polygon after a
    // dotted line would otherwise get a dotted outline.
    auto polygon = [&s](std::initializer_list<QPoint> pts, gdi::Color fill) {
        s.DrawStyle(gdi::vbSolid);
        s.ForeColor(gdi::vbBlack);
        s.FillColor(fill);
        s.PolygonPx(QVector<QPoint>(pts));
    };
    auto dotted = [&s](int x1, int y1, int x2, int y2) {
        s.DrawStyle(gdi::vbDot);
        s.Line(x1, y1, x2, y2, gdi::vbBlack);
    };
    auto label = [&s, &font](double x, double y, const QString &text) {
        s.ForeColor(font.Color);
        s.CurrentX(x);
        s.CurrentY(y);
        s.Print(text);
    };

    // Left wall with the value lines and their labels.
    polygon({{L, base}, {L, base - PH}, {L + Dx, base - PH - Dy}, {L + Dx, base - Dy}}, gdi::RGB(255, 255, 150));
    for (int i = 1; i <= 10; ++i) {
        const int yi = whole(double(i) * PH / 10);
        dotted(L, base - yi, L + Dx, base - Dy - yi);
        const long long v = (long long)vb::Int(double(i) * FS / 10);
        label(L - s.TextWidth(QString::number(v) + QStringLiteral("Z")), base - yi - th / 2, printed(v));
    }

    // Floor with one line per effort, numbered from 1.
    polygon({{L, base}, {L + Dx, base - Dy}, {L + Dx + PW, base - Dy}, {L + PW, base}}, gdi::RGB(255, 255, 150));
    for (int i = 0; i <= n; ++i) {
        // Efforts are spread evenly with the first and last on the plot's edges: n = 4 and PW =
        // 400 give 0, 100, 200, 300 and 400.
        const int xi = whole(double(i) * PW / n);
        dotted(L + xi, base, L + Dx + xi, base - Dy);
        label(L + xi - s.TextWidth(QString::number(i + 1)) / 2, base + whole(th / 2), printed(i + 1));
    }

    // Back wall and its grid.
    polygon({{L + Dx, base - Dy}, {L + Dx, base - Dy - PH}, {L + Dx + PW, base - Dy - PH}, {L + Dx + PW, base - Dy}},
            gdi::RGB(255, 255, 200));
    {
        // Thousands of efforts put many grid lines on one column: the surface
        // writes each pixel once.
        struct Batch
        {
            Surface &s;
            // Tied to the scope so that the batch also ends when a drawing call throws, and before
            // the ribbon is drawn.
            explicit Batch(Surface &s) : s(s) { s.BeginColumnBatch(); }
            ~Batch() { s.EndColumnBatch(); }
        } batch(s);
        for (int i = 1; i <= 9; ++i) {
            const int y = base - Dy - whole(double(i) * PH / 10);
            dotted(L + Dx, y, L + Dx + PW, y);
        }
        // Runs over the inner efforts only; the back wall's outline already marks the first and
        // last.
        for (int i = 1; i <= n - 1; ++i) {
            const int x = L + Dx + whole(double(i) * PW / n);
            dotted(x, base - Dy, x, base - Dy - PH);
        }
    }

    // The ribbon, one depth deep. A segment that rises faster on screen than
    // the depth recedes shows its underside.
    const int rdx = whole(d.dx());
    const int rdy = whole(d.dy());
    const float steep = std::tan(d.angle);
    const auto &v = m.values;
    QPoint P2, P3;
    // Segments go from left to right because each one's receding edge reaches into the next one's
    // columns, where the later segment must cover it.
    for (int i = 0; i < n; ++i) {
        const QPoint P0(L + whole(double(i) * PW / n), whole(H - double(v[size_t(i)]) * PH / FS - B));
        P3 = QPoint(L + whole(double(i + 1) * PW / n), H - whole(double(v[size_t(i) + 1]) * PH / FS) - B);
        const QPoint P1 = P0 + QPoint(rdx, -rdy);
        P2 = P3 + QPoint(rdx, -rdy);
        // The slope in screen pixels, comparable with tan(30°) = 0.577. With FS = 50, PH = 300, PW
        // = 400 and n = 4, a gain of 10 rises 60 pixels over 100, or 0.6, and shows the dark
        // underside; a gain of 9 gives 0.54 and shows the top.
        const float rise = (v[size_t(i) + 1] - v[size_t(i)]) / FS * float(PH) * float(n) / float(PW);
        const QPoint down(0, 5);
        if (rise > steep)
            polygon({P0 + down, P1 + down, P2 + down, P3 + down}, m.dark);
        else
            polygon({P0, P1, P2, P3}, m.main);
        // The front edge, 5 pixels thick, goes over the face just drawn.
        polygon({P0, P3, P3 + down, P0 + down}, m.main);
    }
    // Closes the right end with the last segment's P2 and P3, which hold no position when there
    // was no segment.
    if (n > 0)
        polygon({P3, P2, P2 + QPoint(0, 5), P3 + QPoint(0, 5)}, m.main);
    s.DrawStyle(gdi::vbSolid);
    s.ForeColor(font.Color);
    return g;
}

// Inverts the spacing used in Draw, so n is the number of efforts less one and the result counts
// from 0. With L = 60, PW = 400 and n = 4, x = 170 gives 1.1 and so 1, the effort labelled 2. The
// result is not limited to 0..n; InPlot tells beforehand whether x is in range.
int EffortAt(const Geometry &g, int n, double x)
{
    return whole((x - g.L) * n / g.PW);
}

bool InPlot(const Geometry &g, double x, double y)
{
    // Measured upward from the front bottom edge; points exactly on the border count as outside.
    const double up = (g.H - g.B) - y;
    const double across = x - g.L;
    return up > 0 && up < g.PH && across > 0 && across < g.PW;
}

} // namespace grafico
