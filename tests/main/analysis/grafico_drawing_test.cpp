// The performance chart's geometry on a recording surface: 640 x 480 pixels,
// texts 80 twips (5.33 px) wide per character and 160 twips (10.67 px) high
// at 8 points, so L = whole(2 x 21.33) = 43 and B = whole(2 x 10.67) = 21.
#include "main/analysis/GraficoDrawing.h"
#include "platform/gdi/RecordingSurface.h"

#include <gtest/gtest.h>

using namespace grafico;

namespace {

Measure measure(std::vector<float> values, float FS = 50)
{
    Measure m;
    m.values = std::move(values);
    m.FS = FS;
    m.title = QStringLiteral("Titolo");
    return m;
}

QVector<gdi::SurfaceCall> polygons(const gdi::RecordingSurface &s) { return s.calls(QStringLiteral("PolygonPx")); }

QVector<QPoint> points(const gdi::SurfaceCall &c)
{
    QVector<QPoint> out;
    for (int i = 0; i + 1 < c.args.size(); i += 2)
        out << QPoint(int(c.args[i]), int(c.args[i + 1]));
    return out;
}

QStringList printed(const gdi::RecordingSurface &s)
{
    QStringList out;
    for (const auto &c : s.calls(QStringLiteral("Print")))
        out << c.text;
    return out;
}

} // namespace

TEST(GraficoDisegno, MarginsAndPlotFromTheAxisFont)
{
    gdi::RecordingSurface s(640, 480);
    const Geometry g = Margins(s, 640, 480, AxisFont());
    EXPECT_EQ(43, g.L);
    EXPECT_EQ(21, g.B);
    EXPECT_EQ(640 - 173 - 43, g.PW);   // whole(4 dx) = whole(173.2)
    EXPECT_EQ(480 - 100 - 21, g.PH);   // whole(4 dy) = 100
    EXPECT_NEAR(43.30f, Depth().dx(), 0.01f);
    EXPECT_NEAR(25.0f, Depth().dy(), 0.0001f);
}

TEST(GraficoDisegno, TwoEffortsOneSegmentWithFrontEdgeAndEndCap)
{
    gdi::RecordingSurface s(640, 480);
    const Geometry g = Draw(s, 640, 480, measure({10, 20}), AxisFont());
    ASSERT_TRUE(g.drawn);
    const int L = 43, base = 480 - 21, PW = 424, PH = 359;
    const auto p = polygons(s);
    // Left wall, floor, back wall, the segment's top face, its front edge, the end cap.
    ASSERT_EQ(6, p.size());
    EXPECT_EQ((QVector<QPoint>{{L, base}, {L, base - PH}, {L + 87, base - PH - 50}, {L + 87, base - 50}}),
              points(p[0]));
    EXPECT_EQ(gdi::RGB(255, 255, 150), p[0].state.fillColor);
    EXPECT_EQ(gdi::RGB(255, 255, 200), p[2].state.fillColor);
    const QPoint P0(L, grafico::whole(480 - 10.0 * PH / 50 - 21));
    const QPoint P3(L + PW, 480 - grafico::whole(20.0 * PH / 50) - 21);
    EXPECT_EQ((QVector<QPoint>{P0, P0 + QPoint(43, -25), P3 + QPoint(43, -25), P3}), points(p[3]));
    EXPECT_EQ(gdi::RGB(0, 0, 255), p[3].state.fillColor);
    EXPECT_EQ((QVector<QPoint>{P0, P3, P3 + QPoint(0, 5), P0 + QPoint(0, 5)}), points(p[4]));
    EXPECT_EQ((QVector<QPoint>{P3, P3 + QPoint(43, -25), P3 + QPoint(43, -20), P3 + QPoint(0, 5)}), points(p[5]));
    for (const auto &c : p) {
        EXPECT_EQ(gdi::vbBlack, c.state.foreColor);
        EXPECT_EQ(gdi::vbFSSolid, c.state.fillStyle);
    }
    // The floor numbers the two efforts at its two ends; the wall counts to FS.
    const QStringList texts = printed(s);
    EXPECT_EQ(QStringLiteral("Titolo"), texts.value(0));
    EXPECT_TRUE(texts.contains(QStringLiteral(" 1 ")));
    EXPECT_TRUE(texts.contains(QStringLiteral(" 2 ")));
    EXPECT_TRUE(texts.contains(QStringLiteral(" 5 ")));
    EXPECT_TRUE(texts.contains(QStringLiteral(" 50 ")));
    EXPECT_FALSE(texts.contains(QStringLiteral(" 3 ")));
    // Dotted lines: 10 on the wall, 2 on the floor, 9 + 0 on the back wall.
    int dotted = 0;
    for (const auto &c : s.calls(QStringLiteral("Line")))
        dotted += c.state.drawStyle == gdi::vbDot;
    EXPECT_EQ(21, dotted);
}

TEST(GraficoDisegno, SteepRiseShowsTheUndersideUntilZoomFlattensIt)
{
    Measure m = measure({0, 40, 5});
    m.dark = gdi::RGB(0, 0, 100);
    gdi::RecordingSurface narrow(640, 480);
    Draw(narrow, 640, 480, m, AxisFont());
    auto p = polygons(narrow);
    // Segment 0 rises 40/50 of PH over PW/2 on screen: steeper than 30 degrees.
    EXPECT_EQ(gdi::RGB(0, 0, 100), p[3].state.fillColor);
    EXPECT_EQ(gdi::RGB(0, 0, 255), p[5].state.fillColor);   // segment 1 falls: its top face
    gdi::RecordingSurface wide(6400, 480);
    Draw(wide, 6400, 480, m, AxisFont());
    p = polygons(wide);
    EXPECT_EQ(gdi::RGB(0, 0, 255), p[3].state.fillColor);
}

TEST(GraficoDisegno, ValuesAboveFullScaleRiseAboveTheBox)
{
    gdi::RecordingSurface s(640, 480);
    const Geometry g = Draw(s, 640, 480, measure({60, -5}), AxisFont());
    const auto face = points(polygons(s)[3]);
    EXPECT_LT(face[0].y(), g.H - g.B - g.PH);   // 60 km/h over a 50 km/h box
    EXPECT_GT(face[3].y(), g.H - g.B);          // a negative value under the floor
}

TEST(GraficoDisegno, NoRoomDrawsNothing)
{
    gdi::RecordingSurface s(200, 120);
    const Geometry g = Draw(s, 200, 120, measure({1, 2}), AxisFont());
    EXPECT_FALSE(g.drawn);
    EXPECT_LE(g.PH, 0);
    EXPECT_TRUE(s.calls(QStringLiteral("Cls")).isEmpty());
    EXPECT_TRUE(polygons(s).isEmpty());
}

TEST(GraficoDisegno, ReadoutOnlyInsideThePlotAndHalvesGoToTheEvenEffort)
{
    Geometry g;
    g.W = 640, g.H = 480, g.L = 43, g.B = 21, g.PW = 424, g.PH = 359;
    // Two segments (n = 2): the middle of the first is 106 px right of L.
    EXPECT_EQ(0, EffortAt(g, 2, 43 + 106));
    EXPECT_EQ(2, EffortAt(g, 2, 43 + 318));
    EXPECT_EQ(1, EffortAt(g, 2, 43 + 200));
    const struct { double x, y; bool in; } cases[] = {
        {100, 300, true},  {43, 300, false},  {43 + 424, 300, false}, {100, 459, false},
        {100, 101, true},  {100, 100, false}, {30, 300, false},   {100, 470, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.in, InPlot(g, c.x, c.y)) << c.x << "," << c.y;
}

TEST(GraficoDisegno, MeasuresOfTheHandOver)
{
    const Measure speed = MeasureOf(0, QStringLiteral("T"));
    const Measure power = MeasureOf(1, QStringLiteral("T"));
    const Measure vam = MeasureOf(2, QStringLiteral("T"));
    EXPECT_EQ(50, speed.FS);
    EXPECT_EQ(500, power.FS);
    EXPECT_EQ(2000, vam.FS);
    EXPECT_EQ(QString::fromUtf8("T - Grafico velocità [km/h]"), speed.title);
    EXPECT_EQ(QStringLiteral("T - Grafico potenza [watt]"), power.title);
    EXPECT_EQ(QStringLiteral("T - Grafico vam [m/h]"), vam.title);
    EXPECT_EQ(gdi::RGB(255, 0, 0), power.main);
    EXPECT_EQ(gdi::RGB(0, 100, 0), vam.dark);
}
