// What the analysis windows show on screen: whole values in the summary boxes
// and the chart's readout, a chart tall enough to read its value labels,
// disabled controls that look disabled, speeds aligned as numbers.
#include "analysis_fixture.h"
#include "main/analysis/frmGrafico.h"
#include "main/analysis/frmHitGrimpeur.h"
#include "main/analysis/frmRiepilogo.h"
#include "main/shell/DataWindows.h"
#include "platform/forms/BoundGrid.h"
#include "platform/profile/profile.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

using namespace bikeroutine;

namespace {

// Room a line edit leaves for its text: frame and the edit's own margins.
bool showsWhole(QLineEdit *box, const QString &text)
{
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    return box->fontMetrics().horizontalAdvance(text) + 2 * (frame + 2) + 1 <= box->width();
}

// A framed label indents its text by half an "x".
bool showsWhole(QLabel *l)
{
    const QFontMetrics fm = l->fontMetrics();
    return fm.horizontalAdvance(l->text()) + fm.horizontalAdvance(QLatin1Char('x')) / 2 <= l->contentsRect().width();
}

void handOver(const QString &kind)
{
    GraphTitle = QStringLiteral("Prestazioni in Allenamento di Verdi Anna");
    GraphKind = kind;
    GraphCount = 3;
    GraphData.assign(3, GraphPoint{});
    for (int i = 0; i < 3; ++i) {
        GraphPoint &p = GraphData[size_t(i)];
        p.ID = QStringLiteral("Anello %1").arg(i + 1);
        p.Data = QStringLiteral("02/08/2020");
        p.Lunghezza = vb::CStr(17.53);
        p.Tempo = QStringLiteral("01:40:15");
        p.Velocita = 10.49999f;
        p.Potenza = 234.5678f;
        p.Vam = int16_t(kind == QLatin1String("SALITE") ? 1234 : 0);
    }
}

} // namespace

TEST(SuLoSchermo, SummaryBoxesShowAMeanWithAllItsDigits)
{
    analysis_test::Ground g;
    datawindows::OpenDataWindow(QStringLiteral("frmRiepilogo"));
    auto *f = forms::Forms::find<frmRiepilogo>();
    ASSERT_NE(nullptr, f);
    const QString mean = vb::CStr(QVariant(1244.94023904382));
    for (int i = 3; i < 20; ++i)
        EXPECT_TRUE(showsWhole(f->txtfields[size_t(i)], mean)) << i;
    // Side by side, nothing overlaps and everything stays inside the window.
    for (int i = 3; i < 9; ++i) {
        EXPECT_LE(f->txtfields[size_t(i)]->geometry().right(), f->lblLabels[size_t(i + 6)]->geometry().left()) << i;
        EXPECT_LE(f->txtfields[size_t(i + 6)]->geometry().right(), f->width()) << i;
    }
}

TEST(SuLoSchermo, ChartReadoutShowsWholeValuesAtTheSizeItOpens)
{
    analysis_test::Ground g(false);
    handOver(QStringLiteral("SALITE"));
    auto *f = forms::Forms::get<frmGrafico>();
    forms::Show(f);
    QApplication::processEvents();
    ASSERT_TRUE(f->G.drawn);
    f->Picture1_MouseMove(gdi::vbLeftButton, 0, float(f->G.L + f->G.PW / 2), float(f->G.H - f->G.B - f->G.PH / 2));
    QApplication::processEvents();
    EXPECT_EQ(QStringLiteral("Data: 02/08/2020"), f->Panel(QStringLiteral("Data"))->text());
    // The window opens wider than its default for them, as far as the screen allows.
    EXPECT_GT(f->Width(), 11500);
    for (const char *key : {"Data", "Lunghezza", "Tempo", "Velocità", "power", "Vam", "size"}) {
        QLabel *l = f->Panel(QString::fromUtf8(key));
        EXPECT_TRUE(showsWhole(l)) << key << ": " << l->text().toStdString() << " in " << l->contentsRect().width();
    }
}

TEST(SuLoSchermo, ChartOpensTallEnoughForItsTenValueLabelsAndAStoredSizeWins)
{
    analysis_test::Ground g(false);
    handOver(QStringLiteral("SALITE"));
    auto *f = forms::Forms::get<frmGrafico>();
    forms::Show(f);
    QApplication::processEvents();
    ASSERT_TRUE(f->G.drawn);
    const double line = QFontMetricsF(f->lblAx->font()).height();
    // One label every tenth of the plot: each needs a line of its own.
    EXPECT_GE(f->G.PH / 10.0, line) << f->G.PH;
    EXPECT_GE(f->G.PH, 120);
    forms::Forms::unload<frmGrafico>();

    // A taller window kept in the settings opens as it was left.
    profile::WritePrivateProfileString(QStringLiteral("Grafico"), QStringLiteral("height"), QStringLiteral("8505"),
                                       IniFile);
    f = forms::Forms::get<frmGrafico>();
    const double loaded = f->Height();
    forms::Show(f);
    EXPECT_NEAR(8505, loaded, 15);
    EXPECT_GE(f->Height(), 8505 - 15);
}

TEST(SuLoSchermo, TheDisabledVamButtonLooksDisabled)
{
    analysis_test::Ground g(false);
    handOver(QStringLiteral("ALLENAMENTI"));
    auto *f = forms::Forms::get<frmGrafico>();
    QPushButton *vam = f->Option1[2];
    ASSERT_FALSE(vam->isEnabled());
    const QPalette &p = vam->palette();
    EXPECT_EQ(QApplication::palette(vam).color(QPalette::Disabled, QPalette::ButtonText),
              p.color(QPalette::Disabled, QPalette::ButtonText));
    // Enabled, each measure keeps its own colour.
    EXPECT_EQ(QColor(0, 160, 0), p.color(QPalette::Active, QPalette::ButtonText));
    EXPECT_EQ(QColor(0, 0, 255), f->Option1[0]->palette().color(QPalette::Active, QPalette::ButtonText));
}

TEST(SuLoSchermo, BestGrimpeurAlignsItsSpeedRightLikeTheOtherGrids)
{
    analysis_test::Ground g;
    datawindows::OpenDataWindow(QStringLiteral("frmHitGrimpeur"));
    auto *f = forms::Forms::find<frmHitGrimpeur>();
    ASSERT_NE(nullptr, f);
    ASSERT_GT(f->DBGrid1->RecordRows(), 0);
    forms::GridColumn *speed = f->DBGrid1->Columns(QString::fromUtf8("Velocità"));
    ASSERT_NE(nullptr, speed);
    const int col = speed->ColIndex();
    const int align = f->DBGrid1->model()->data(f->DBGrid1->model()->index(0, col), Qt::TextAlignmentRole).toInt();
    EXPECT_TRUE(align & Qt::AlignRight);
}
