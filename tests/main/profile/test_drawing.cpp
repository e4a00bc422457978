#include "main/profile/AltiDrawing.h"
#include "platform/gdi/PictureBox.h"
#include "platform/gdi/RecordingSurface.h"
#include "platform/vb/vb.h"
#include "tests/main/profile/profile_fixture.h"
#include "support/testenv.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace profile_alti;
using namespace profile_test;
using gdi::RecordingSurface;
using gdi::SurfaceCall;

namespace {

struct Drawing
{
    RecordingSurface pic{1000, 500};
    NoteCanvas canvas;
    AltiSettings settings;
    AltiGeometry geo;
    float yTop = 0;

    void draw()
    {
        AltiDrawer d(pic, canvas, settings, geo);
        d.Draw();
        yTop = d.YTop;
    }
    // Calls of one member drawn while the font had this size (groups are told
    // apart by giving them different sizes).
    QVector<SurfaceCall> withSize(const QString &op, double size) const
    {
        QVector<SurfaceCall> out;
        for (const SurfaceCall &c : pic.calls(op))
            if (c.state.fontSize == size)
                out << c;
        return out;
    }
    static QStringList texts(const QVector<SurfaceCall> &calls)
    {
        QStringList out;
        for (const SurfaceCall &c : calls)
            out << c.text;
        return out;
    }
};

using testenv::errorOf;

} // namespace

class ProfileDrawing : public ::testing::Test
{
protected:
    vb::LocaleScope italian{vb::Locale::italian()};
};

TEST_F(ProfileDrawing, ReferenceHeightsRunToTheFirstMultipleAtOrAboveTheTop)
{
    struct Case
    {
        int hbase, hrange;
        QStringList labels;
        float yTop;
    } cases[] = {
        {950, 300, {" 1000 ", " 1100 ", " 1200 ", " 1300 "}, 1300},
        {1000, 250, {" 1100 ", " 1200 ", " 1300 "}, 1300},
    };
    for (const Case &c : cases) {
        setHandOver({{0, int16_t(c.hbase + 10), {}}, {2, int16_t(c.hbase + c.hrange), {}}}, c.hbase, c.hrange);
        Drawing d;
        d.settings.AY_.FontSize = 9;   // tells the height labels apart
        d.draw();
        EXPECT_EQ(Drawing::texts(d.withSize("Print", 9)), c.labels) << c.hbase;
        EXPECT_FLOAT_EQ(d.yTop, c.yTop);
        // Ticks on the axis (no reference lines): one red stroke per height.
        int ticks = 0;
        for (const SurfaceCall &l : d.pic.calls("Line"))
            ticks += l.args.size() == 5 && l.args[4] == gdi::vbRed;
        EXPECT_EQ(ticks, c.labels.size());
        // The Y axis rises from the baseline to the last height.
        bool axis = false;
        for (const SurfaceCall &l : d.pic.calls("Line"))
            if (l.args.size() == 5 && l.args[0] == d.geo.OrigX && l.args[2] == d.geo.OrigX &&
                l.args[1] == d.geo.OrigY)
                axis = std::abs(l.args[3] - (d.geo.OrigY + c.yTop - c.hbase)) < 1e-3;
        EXPECT_TRUE(axis) << c.hbase;
    }
}

TEST_F(ProfileDrawing, SlopeClassesCompareAsSingles)
{
    struct Case
    {
        int dh;
        float dd;
        int cls;
    } cases[] = {
        {0, 1, 1},      {40, 1, 1},  {401, 10, 2}, {70, 1, 2},  {71, 1, 3},
        {100, 1, 3},    {101, 1, 4}, {-100, 1, 3}, {10, 0.1f, 3},  // 10 m in 100 m is exactly 10 %
        {4, 0.1f, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SlopeClass(std::abs(float(c.dh) / c.dd / 1000.0f)), c.cls) << c.dh << " m over " << c.dd;
}

TEST_F(ProfileDrawing, SegmentsTakeTheirClassColourAndSkipAZeroStep)
{
    // 4 %, a repeated distance, 4.01 %, 10 %.
    setHandOver({{0, 500, {}}, {1, 540, {}}, {1, 600, {}}, {11, 1001, {}}, {12, 1101, {}}});
    Drawing d;
    d.draw();
    QVector<gdi::Color> colours;
    for (const SurfaceCall &l : d.pic.calls("Line"))
        if (l.args.size() == 4)   // a segment line takes the foreground colour
            colours << l.state.foreColor;
    const AltiSettings &s = d.settings;
    EXPECT_EQ(colours, (QVector<gdi::Color>{s.Pend4_Color, s.Pend7_Color, s.Pend10_Color}));
    // Guide lines only for the three drawn pairs, up to their end points.
    int guides = 0;
    for (const SurfaceCall &l : d.pic.calls("Line"))
        guides += l.args.size() == 5 && l.args[4] == s.QRifColor && l.state.drawStyle == gdi::vbDot;
    EXPECT_EQ(guides, 3);
}

TEST_F(ProfileDrawing, FilledModeDrawsOnePolygonPerPairInPixels)
{
    setHandOver({{0, 500, {}}, {1, 540, {}}, {1, 600, {}}, {2, 640, {}}});
    Drawing d;
    d.settings.Graph_Type = 0;
    d.settings.Graph_FillStyle = 4;
    d.settings.DrawMarkLine = 1;
    d.settings.MarkLineWidth = 2;
    d.draw();
    const auto polys = d.pic.calls("PolygonPx");
    ASSERT_EQ(polys.size(), 2);
    EXPECT_EQ(polys[0].state.fillStyle, 4);
    EXPECT_EQ(polys[0].state.fillColor, d.settings.Pend4_Color);
    EXPECT_EQ(polys[0].state.drawWidth, 1);
    // Five points: baseline, start, end, baseline, back to the start.
    ASSERT_EQ(polys[0].args.size(), 10);
    const double base = polys[0].args[1];
    EXPECT_EQ(polys[0].args[0], 0 + std::nearbyint(d.geo.OrigX * d.geo.PixPerKm));
    EXPECT_EQ(polys[0].args[7], base);
    EXPECT_EQ(polys[0].args[9], base);
    EXPECT_EQ(base, std::nearbyint(500 - d.geo.OrigY * d.geo.PixPerM));
    int marks = 0;
    for (const SurfaceCall &l : d.pic.calls("Line"))
        marks += l.args.size() == 5 && l.args[4] == d.settings.MarkLineColor && l.state.drawWidth == 2;
    EXPECT_EQ(marks, 2);
}

TEST_F(ProfileDrawing, SlopeLabelOnlyWhereTheSegmentIsWiderThanItsText)
{
    // 0.2 km at 4 % is narrower than 1.05 x the width of "4,0"; 9.8 km is not.
    setHandOver({{0, 500, {}}, {0.2f, 508, {}}, {10, 900, {}}});
    Drawing d;
    d.settings.DrawPend = 1;
    d.settings.P_.FontSize = 7;
    d.draw();
    const auto labels = d.withSize("Print", 7);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].text, "4,0");
    // Centred on the segment, standing on the baseline.
    // In the 7-point slope font "4,0" is 3 x 70 twips wide and 140 twips high.
    const double tw = 210.0 / 15 / d.geo.PixPerKm;
    const double th = 140.0 / 15 / d.geo.PixPerM;
    EXPECT_NEAR(labels[0].state.currentX, (0.2 + 10) / 2 + d.geo.OrigX - tw / 2, 1e-4);
    EXPECT_NEAR(labels[0].state.currentY, d.geo.OrigY + th, 1e-3);
}

TEST_F(ProfileDrawing, NotesAsRotatedHeightsSkipCrowdedSamplesButNotTheLast)
{
    setHandOver({{0, 500, {}}, {0.01f, 501, "A"}, {5, 600, "B"}, {5.02f, 601, {}}});
    Drawing d;
    d.settings.DrawFlag = 0;
    d.draw();
    const auto rotated = d.pic.calls("PrintRotated");
    EXPECT_EQ(Drawing::texts(rotated), (QStringList{"501 - A", "601"}));
    ASSERT_FALSE(rotated.isEmpty());
    EXPECT_EQ(rotated[0].args[0], 90);
    EXPECT_TRUE(d.pic.calls("PolygonPx").isEmpty());

    // As flags: one pennant for each sample with a note, pole on the point.
    Drawing f;
    f.draw();
    const auto flags = f.pic.calls("PolygonPx");
    ASSERT_EQ(flags.size(), 2);
    EXPECT_EQ(flags[0].state.foreColor, f.settings.Flag_Color);
    EXPECT_EQ(flags[0].args[3] - flags[0].args[1], -26);   // pole 26 px high
    EXPECT_EQ(flags[0].args[4] - flags[0].args[0], 8);     // pennant 8 px wide
    EXPECT_EQ(f.pic.FillStyle(), gdi::vbFSTransparent);    // restored after each flag
}

TEST_F(ProfileDrawing, ScaleBarBlocksAndLabels)
{
    struct Case
    {
        float length, block;
        int blocks;
        QString endLabel;
    } cases[] = {
        {7.3f, 1, 8, " 8 "},
        {3, 0.1f, 31, " 3,1 "},   // thirty single steps stay just below 3
    };
    for (const Case &c : cases) {
        setHandOver({{0, 500, {}}, {c.length, 600, {}}});
        Drawing d;
        d.settings.TacInt = c.block;
        d.settings.AX_.FontSize = 6;
        d.draw();
        const auto boxes = d.pic.calls("LineB");
        ASSERT_EQ(boxes.size(), c.blocks) << c.length;
        EXPECT_EQ(boxes[0].state.fillColor, d.settings.TacColor1);
        EXPECT_EQ(boxes[1].state.fillColor, d.settings.TacColor2);
        EXPECT_EQ(boxes[0].args[4], gdi::vbBlack);
        const QStringList labels = Drawing::texts(d.withSize("Print", 6));
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.back(), c.endLabel);
        EXPECT_EQ(labels.first(), " 0 ");
        EXPECT_EQ(labels.size(), c.blocks + 1);   // every block start, then the end
    }
}

TEST_F(ProfileDrawing, LegendTitleAndOrderOfLayers)
{
    setHandOver({{0, 500, {}}, {2, 600, "Cima"}});
    bikeroutine::DislEffettivo = 100;
    bikeroutine::KmSalita = 2;
    Drawing d;
    d.settings.L_.FontSize = 5;
    d.settings.T_.FontSize = 14;
    d.draw();
    const QStringList legend = Drawing::texts(d.withSize("Print", 5));
    ASSERT_EQ(legend.size(), 8);
    EXPECT_EQ(legend[0], "Data: " + vb::Format(vb::Today(), "Short Date"));
    EXPECT_EQ(legend[2], QString::fromUtf8("Velocità media: 10,00 km/h"));
    EXPECT_EQ(legend[6], "Dislivello effettivo: 100 m");
    EXPECT_EQ(legend[7], "km in salita: 2,00");
    const auto title = d.withSize("Print", 14);
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title[0].text, "Colle");
    EXPECT_FLOAT_EQ(float(title[0].state.currentY), 0.95f * (d.settings.PercY * float(bikeroutine::HRange)));
    // Retained image on for the drawing, off at the end; the size panel names the pixels.
    EXPECT_EQ(d.canvas.autoRedraw, (std::vector<bool>{true, false}));
    EXPECT_EQ(d.canvas.sizeText, "Size: 1000 x 500");
    const QStringList ops = d.pic.ops();
    EXPECT_LT(ops.indexOf("Cls"), ops.indexOf("LineB"));
    EXPECT_LT(ops.lastIndexOf("LineB"), ops.indexOf("PolygonPx"));
}

TEST_F(ProfileDrawing, ProfilesThatCannotBeDrawnRaiseInsteadOfLooping)
{
    struct Case
    {
        const char *what;
        std::vector<Sample> samples;
        int hbase, hrange;
        float qInt, tacInt;
        int error;
    } cases[] = {
        {"zero length", {{0, 500, {}}, {0, 600, {}}}, -1, -1, 100, 1, vb::errInvalidProcedureCall},
        {"zero height range", {{0, 500, {}}, {1, 500, {}}}, 500, 0, 100, 1, vb::errInvalidProcedureCall},
        {"height interval below 1", {{0, 500, {}}, {1, 600, {}}}, -1, -1, 0.4f, 1, vb::errInvalidProcedureCall},
        {"negative height interval", {{0, 500, {}}, {1, 600, {}}}, -1, -1, -50, 1, vb::errInvalidProcedureCall},
        {"zero block", {{0, 500, {}}, {1, 600, {}}}, -1, -1, 100, 0, vb::errInvalidProcedureCall},
        {"top above 32767", {{0, 32000, {}}, {1, 32700, {}}}, 32000, 1000, 100, 1, vb::errOverflow},
        {"tiny block", {{0, 500, {}}, {100, 600, {}}}, -1, -1, 100, 0.0001f, vb::errOverflow},
    };
    for (const Case &c : cases) {
        setHandOver(c.samples, c.hbase, c.hrange);
        Drawing d;
        d.settings.Q_Int = c.qInt;
        d.settings.TacInt = c.tacInt;
        EXPECT_EQ(errorOf([&] { d.draw(); }), c.error) << c.what;
    }
}

TEST_F(ProfileDrawing, GradientRowsRunOneStepPastTheTopColourToTheBottomOne)
{
    RecordingSurface pic(10, 255);
    DrawGradient(pic, 0, 10, 255, gdi::vbBlack, gdi::vbWhite);
    const auto rows = pic.calls("FillRectPx");
    ASSERT_EQ(rows.size(), 255);
    EXPECT_EQ(rows.front().args[4], gdi::RGB(1, 1, 1));
    EXPECT_EQ(rows.back().args[4], gdi::RGB(255, 255, 255));
    EXPECT_EQ(rows.back().args[1] + rows.back().args[3], 255);   // ends at the bottom edge
    EXPECT_EQ(rows[100].args[1], 100);

    pic.clear();
    DrawGradient(pic, 0, 10, 20, gdi::RGB(9, 8, 7), gdi::RGB(9, 8, 7));
    for (const SurfaceCall &c : pic.calls("FillRectPx"))
        EXPECT_EQ(c.args[4], gdi::RGB(9, 8, 7));
    pic.clear();
    DrawGradient(pic, 0, 10, 0, gdi::vbBlack, gdi::vbWhite);
    EXPECT_TRUE(pic.calls().isEmpty());

    std::vector<gdi::Color> ramp(3);
    MakeGradient(ramp, gdi::RGB(0, 0, 0), gdi::RGB(200, 100, 0));
    // One step past Color1, Color2 at n - 1, and one (clamped) step past it.
    EXPECT_EQ(ramp, (std::vector<gdi::Color>{gdi::RGB(100, 50, 0), gdi::RGB(200, 100, 0), gdi::RGB(255, 150, 0)}));
}

// Rows of one colour are filled together: the picture is the one that one
// fill per row makes, for a ramp, for one colour, and for a ramp that stops
// changing once it is clamped.
TEST_F(ProfileDrawing, GradientPaintsWhatOneFillPerRowPaints)
{
    const struct
    {
        gdi::Color from, to;
        int height;
    } cases[] = {{gdi::vbBlack, gdi::vbWhite, 60}, {gdi::vbWhite, gdi::vbWhite, 60},
                 {gdi::RGB(0, 0, 0), gdi::RGB(250, 40, 0), 3}, {gdi::RGB(9, 8, 7), gdi::RGB(20, 8, 7), 200}};
    for (const auto &c : cases) {
        gdi::PictureBox got, want;
        for (gdi::PictureBox *pb : {&got, &want}) {
            pb->SetSize(30, 210);
            pb->AutoRedraw(true);
            pb->BackColor(gdi::RGB(1, 2, 3));
        }
        DrawGradient(got, 2, 25, c.height, c.from, c.to);
        std::vector<gdi::Color> colors(size_t(c.height) + 1);
        MakeGradient(colors, c.from, c.to);
        for (int i = 0; i < c.height; ++i)
            want.FillRectPx(QRect(2, 2 + i, 25, 1), colors[size_t(i)]);
        EXPECT_EQ(got.Image(), want.Image()) << c.height;
    }
}

TEST_F(ProfileDrawing, PrintAngleTextKeepsTheFont)
{
    RecordingSurface pic;
    pic.FontName("Arial");
    pic.FontSize(12);
    pic.FontBold(true);
    PrintAngleText(90, pic, 100, 200, "Passo");
    const auto r = pic.calls("PrintRotated");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].state.currentX, 100);
    EXPECT_EQ(r[0].state.currentY, 200);
    EXPECT_EQ(pic.FontSize(), 12);
    EXPECT_TRUE(pic.FontBold());
    // The position moved up by the text's width (twips grow downward).
    EXPECT_NEAR(pic.CurrentY(), 200 - pic.TextWidth("Passo"), 1e-6);
}

namespace {
// A canvas that turns the picture box's retained image on and off as the window does.
struct BoxCanvas : NoteCanvas
{
    gdi::PictureBox &box;
    explicit BoxCanvas(gdi::PictureBox &b) : box(b) {}
    void setAutoRedraw(bool on) override { box.AutoRedraw(on); }
};
} // namespace

// The segments written straight into the picture's pixels paint what the
// calls one by one paint: filled and line profiles, with and without the mark
// line, guide lines in each style, steep runs within one column, samples a
// fraction of a pixel apart, a profile zoomed past the right edge, a repeated
// distance, one that goes back, slopes on the class bounds, and drawings
// with no room.
TEST_F(ProfileDrawing, SegmentsInPixelsPaintWhatTheCallsPaint)
{
    std::vector<Sample> dense;
    for (int i = 0; i < 3000; ++i)
        dense.push_back({float(i) * 0.003f, int16_t(600 + 300 * std::sin(i / 90.0) + 25 * std::sin(i / 3.0)), {}});
    const std::vector<Sample> steep = {{0, 500, {}}, {0.5f, 900, {}}, {0.5f, 950, {}}, {0.501f, 420, {}},
                                       {1.2f, 430, {}}, {2, 1100, {}}, {2.0001f, 400, {}}, {3, 800, {}}};
    // Slopes on and about the class bounds (4, 7 and 10 %), up and down,
    // with steps of several lengths and zero steps among them.
    std::vector<Sample> bounds;
    {
        const float steps[] = {0.1f, 0.025f, 0.05f, 0.0f, 0.2f};
        const int rises[] = {4, 7, 10, -4, -7, -10, 1, 0, 3, 25, -2, 14, 20, 5};
        float d = 0;
        int16_t h = 700;
        for (int i = 0; i < 160; ++i) {
            bounds.push_back({d, h, {}});
            d += steps[i % 5];
            h = int16_t(h + rises[i % 14] * (i % 3 == 0 ? 1 : 2) / (steps[i % 5] == 0.025f ? 4 : 1));
        }
    }
    const std::vector<Sample> back = {{0, 500, {}}, {0.8f, 900, {}}, {0.5f, 700, {}}, {0.9f, 650, {}}, {2, 800, {}}};
    struct Case
    {
        const std::vector<Sample> *samples;
        int16_t type, mark, guides, guideStyle;
        float percX, x0;
        QSize size;
    } cases[] = {
        {&dense, 0, 1, 1, gdi::vbDot, 1.38f, 0.06f, {640, 300}},
        {&dense, 0, 0, 0, gdi::vbDot, 1.38f, 0.06f, {640, 300}},
        {&dense, 1, 0, 1, gdi::vbDash, 1.38f, 0.06f, {640, 300}},
        {&dense, 1, 0, 0, gdi::vbSolid, 0.4f, 0.06f, {500, 260}},     // zoomed: runs past the right edge
        {&dense, 0, 1, 1, gdi::vbDashDotDot, 0.3f, -0.2f, {500, 260}}, // and starts left of the picture
        {&steep, 0, 1, 1, gdi::vbDashDot, 1.38f, 0.06f, {300, 200}},
        {&steep, 1, 0, 1, gdi::vbInvisible, 1.38f, 0.06f, {300, 200}},
        {&steep, 0, 1, 0, gdi::vbDot, 1.1f, 0.0f, {37, 400}},
        {&steep, 0, 1, 1, gdi::vbDot, 1.38f, 0.06f, {0, 0}},
        {&bounds, 0, 1, 1, gdi::vbDot, 1.38f, 0.06f, {900, 300}},
        {&bounds, 1, 0, 0, gdi::vbSolid, 1.38f, 0.06f, {900, 300}},
        {&back, 0, 1, 1, gdi::vbDot, 1.38f, 0.06f, {300, 200}},        // a distance that goes back
        {&back, 1, 0, 1, gdi::vbDash, 1.38f, 0.06f, {300, 200}},
    };
    int k = 0;
    for (const Case &c : cases) {
        setHandOver(*c.samples);
        QImage images[2];
        for (int direct = 0; direct < 2; ++direct) {
            gdi::PictureBox box;
            box.SetSize(c.size.width(), c.size.height());
            BoxCanvas canvas(box);
            AltiSettings s;
            s.Graph_Type = c.type;
            s.Graph_FillStyle = gdi::vbFSSolid;
            s.DrawMarkLine = c.mark;
            s.GuideLines = c.guides;
            s.GuideLinesStyle = c.guideStyle;
            s.PercX = c.percX;
            s.X0Perc = c.x0;
            s.DrawNote = 0;
            s.DrawLegend = 0;
            AltiGeometry g;
            AltiDrawer d(box, canvas, s, g);
            d.PiecesInPixels = direct != 0;
            d.Draw();
            images[direct] = box.Image();
        }
        EXPECT_EQ(images[1], images[0]) << "case " << k;
        ++k;
    }
}
