/*
 * These tests drive the altitude profile window and its settings dialog by calling their handlers
 * directly and reading back labels, fields, images and files. Each test starts with a small route
 * handed over to the window and a private settings file; loading the window reads that file and
 * draws, unloading writes it back. Answers to dialogs are queued before the handler that will ask
 * for them, and a dialog nobody queued is a test failure. Since settings travel through the file
 * only at load and unload, values are stored before opening and checked after unloading.
 */
#include "main/profile/frmAltimetria.h"
#include "main/profile/frmGraphSettings.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/gdi/Printer.h"
#include "platform/profile/profile.h"
#include "platform/vb/Files.h"
#include "platform/vb/vb.h"
#include "tests/main/profile/profile_fixture.h"
#include "tests/support/DamagedDb.h"
#include "tests/support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QFocusEvent>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <gtest/gtest.h>

using namespace profile_test;
using bikeroutine::IniFile;

namespace {

QString stored(const QString &key)
{
    return profile::GetPrivateProfileString("Altimetria", key, "<none>", IniFile);
}

void store(const QString &key, const QString &value)
{
    profile::WritePrivateProfileString("Altimetria", key, value, IniFile);
}

} // namespace

// Fixture that gives every test its own settings folder, route, locale and dialog script.
class ProfileWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // IniFile is a global that the window reads while loading, so it must point into the
        // scratch folder before the first open().
        IniFile = dir.file("veloxia.ini");
        // The two middle points lie 0.25 km and 20 m apart around kilometre 5, so the cursor there
        // is halfway between them: 610 m on an 8 % slope, with both notes equally near. The
        // distances are exact in binary, which keeps these results free of rounding noise.
        setHandOver({{0, 500, {}}, {4.875f, 600, "A"}, {5.125f, 620, "B"}, {10, 700, {}}});
        dialogs.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    }
    // Runs before the members are destroyed, so the settings written by this unload still land in
    // the scratch folder. It also covers tests that stop early at a failed ASSERT.
    void TearDown() override { forms::Forms::unload<frmAltimetria>(); }

    // After an unload the next call loads a new window from the settings file; the round trip
    // tests rely on this, and pointers taken before the unload must not be used again.
    frmAltimetria *open() { return forms::Forms::get<frmAltimetria>(); }

    // Numbers in the settings, the labels and the input boxes are expected with a decimal comma,
    // so the locale has to be in force before any window is opened.
    vb::LocaleScope italian{vb::Locale::italian()};
    testenv::Scratch dir;
    forms::ScriptedDialogs dialogs;
};

// Nothing is in the settings file here, so each value seen comes from the window's own defaults.
TEST_F(ProfileWindow, FirstStartUsesTheDefaultsAndUnloadWritesThem)
{
    frmAltimetria *f = open();
    EXPECT_TRUE(bikeroutine::AltimetriaOpen);
    EXPECT_EQ(f->Caption(), "Colle");
    // Sizes are in twips; 15 of them make one pixel at 96 dpi, which is the rounding allowed here.
    EXPECT_NEAR(f->Width(), 11500, 15);
    // The default height is too low for the labels under the X axis: the
    // window grows until the drawing shows them.
    EXPECT_GT(f->Height(), 5000);
    const QFontMetricsF axis(QFont("Arial", 8));
    // Y0Perc / PercY is the share of the surface below the X axis, by default 0.12 / 1.60 = 7.5 %.
    // That strip has to hold a gap of 5 pixels plus one and a half lines of the axis font.
    EXPECT_GE(f->Picture1->height() * f->Y0Perc / f->PercY, 5 + 1.5 * axis.height());
    const double opened = f->Height();
    EXPECT_EQ(f->Graph_Type, 1);
    EXPECT_EQ(f->GuideLinesStyle, 2);
    EXPECT_EQ(f->DrawLegend, 1);
    EXPECT_EQ(f->DrawFlag, 1);
    EXPECT_FLOAT_EQ(f->PercX, 1.38f);
    EXPECT_EQ(f->Picture1->BackColor(), gdi::vbWhite);
    // The profile was drawn while loading.
    EXPECT_GT(f->G.PixPerKm, 0);
    EXPECT_TRUE(f->Panel("Size")->text().startsWith("Size: "));

    forms::Forms::unload<frmAltimetria>();
    EXPECT_FALSE(bikeroutine::AltimetriaOpen);
    // The scale factors are stored as whole percentages: 1.38 becomes 138 and 0.06 becomes 6.
    // Colours are stored as decimal numbers, white being 16777215.
    struct Key
    {
        const char *key, *value;
    } keys[] = {{"PercX", "138"},        {"PercY", "160"},     {"X0Perc", "6"},        {"Y0Perc", "12"},
                {"TacInt", "1"},         {"Q_Int", "100"},     {"BkgColor", "16777215"}, {"Pend10_Color", "44782"},
                {"AX_FontSize", "8"},    {"T_FontName", "Arial"}, {"BackBmp", ""},     {"GuideLinesStyle", "2"}};
    for (const Key &k : keys)
        EXPECT_EQ(stored(k.key), k.value) << k.key;
    // The height that is saved is the grown one, not the default the window started from.
    EXPECT_NEAR(stored("frmAltimetriaheight").toDouble(), opened, 15);
}

// A fresh settings file lists the keys in the order they are written, which
// is not the order they are read in: the slope texts' group comes before the
// notes' group here.
TEST_F(ProfileWindow, UnloadWritesTheSettingsInTheirOrder)
{
    open();
    forms::Forms::unload<frmAltimetria>();
    QStringList keys;
    for (const QString &line : profile::GetPrivateProfileSection("Altimetria", IniFile)) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        // The window's own position and size keys are left out; only the order of the drawing
        // settings is compared.
        if (!key.startsWith(QLatin1String("frmAltimetria")))
            keys << key;
    }
    QStringList expected = {
        "DrawWall",   "BackBmp",         "DrawMarkLine", "MarkLineWidth", "MarkLineColor", "TacColor1",
        "TacColor2",  "GradColor1",      "GradColor2",   "PaintBackBmp",  "PercX",         "PercY",
        "X0Perc",     "Y0Perc",          "GuideLines",   "GuideLinesStyle", "DrawLegend",  "DrawTitle",
        "DrawPend",   "DrawNote",        "DrawFlag",     "DrawQRif",      "Flag_Color",    "Graph_FillStyle",
        "Graph_Type", "TacInt",          "Q_Int",        "YColor",        "QRifColor",     "AltRifColor",
        "BkgColor",   "Pend4_Color",     "Pend7_Color",  "Pend10_Color",  "PendH_Color"};
    // Six text groups of seven members each add 42 keys, group by group, with the members in the
    // same order in each.
    for (const char *prefix : {"AX_", "AY_", "P_", "N_", "L_", "T_"})
        for (const char *member :
             {"FontBold", "FontItalic", "FontName", "FontSize", "FontStrikethru", "FontUnderline", "Color"})
            expected << QLatin1String(prefix) + QLatin1String(member);
    EXPECT_EQ(keys, expected);
}

TEST_F(ProfileWindow, SettingsRoundTripWithLocaleNumbersAndRoundedFontSizes)
{
    // Written with a comma, this must be read as one half and go back to the file in the same
    // form.
    store("TacInt", "0,5");
    store("PercX", "abc");          // refused: the default stays
    store("Graph_Type", "0");
    store("DrawQRif", "-1");
    store("L_Color", "255");
    frmAltimetria *f = open();
    EXPECT_FLOAT_EQ(f->TacInt, 0.5f);
    EXPECT_FLOAT_EQ(f->PercX, 1.38f);
    EXPECT_EQ(f->Graph_Type, 0);
    EXPECT_EQ(f->DrawQRif, -1);
    EXPECT_EQ(f->L_.Color, 255);
    // Font sizes are stored as whole numbers, with halves going to the even neighbour: 8.25 gives
    // 8, 10.5 gives 10 and 11.5 gives 12. Plain rounding up would give 11 for the second.
    f->AX_.FontSize = 8.25f;
    f->AY_.FontSize = 10.5f;
    f->N_.FontSize = 11.5f;
    f->PercY = 1.99f;
    forms::Forms::unload<frmAltimetria>();
    EXPECT_EQ(stored("TacInt"), "0,5");
    EXPECT_EQ(stored("AX_FontSize"), "8");
    EXPECT_EQ(stored("AY_FontSize"), "10");
    EXPECT_EQ(stored("N_FontSize"), "12");
    EXPECT_EQ(stored("PercY"), "199");
    EXPECT_EQ(stored("DrawQRif"), "-1");
    f = open();
    EXPECT_FLOAT_EQ(f->TacInt, 0.5f);
    EXPECT_FLOAT_EQ(f->PercY, 1.99f);
    // The fraction is lost for good: 8.25 was stored as 8 and comes back as 8.
    EXPECT_FLOAT_EQ(f->AX_.FontSize, 8);
}

TEST_F(ProfileWindow, BackgroundPictureCheckedAtLoad)
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The load check goes by existence and extension, not by content: a one-byte file named a.jpg
    // stays, while a missing d.bmp and an existing e.txt are both dropped.
    struct Case
    {
        QString file;
        bool create;
        bool stays;
    } cases[] = {
        {"a.jpg", true, true},  {"b.BMP", true, true},   // any case
        {"c.png", true, true},                            // Qt reads it
        {"d.bmp", false, false}, {"e.txt", true, false},
    };
    for (const Case &c : cases) {
        const QString path = dir.file(c.file);
        if (c.create) {
            // The file object ends with this block, so the file is closed before the window looks
            // for it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        store("BackBmp", path);
        frmAltimetria *f = open();
        EXPECT_EQ(f->BackBmp.isEmpty(), !c.stays) << c.file.toStdString();
        forms::Forms::unload<frmAltimetria>();
    }
}

TEST_F(ProfileWindow, ADrawingThatFailsShowsOneMessageAndKeepsTheSurfaceVisible)
{
    frmAltimetria *f = open();
    // With a route length of zero the drawing cannot be completed; the resize handler redraws and
    // so runs into the failure.
    bikeroutine::DistArrivo = 0;
    dialogs.msgBox(forms::vbOK);
    f->Picture1_Resize();
    // Exactly one box for the whole redraw, not one for each step that fails.
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_FALSE(f->Picture1->isHidden());

    // A path that cannot name a file: the background settings are dropped.
    setHandOver({{0, 500, {}}, {10, 700, {}}});
    // Both settings are switched on so that the redraw really tries to load the background
    // picture.
    f->DrawWall = 1;
    f->PaintBackBmp = 1;
    f->BackBmp = "a|b.bmp";
    dialogs.msgBox(forms::vbOK, "Percorso non valido. Impossibile caricare l'immagine di sfondo.");
    f->Picture1_Resize();
    // The mask 0x70 picks the icon out of the message box style and leaves the button bits aside.
    EXPECT_EQ(dialogs.shown().last().style & 0x70, forms::vbCritical);
    EXPECT_EQ(f->DrawWall, 0);
    EXPECT_EQ(f->PaintBackBmp, 0);
    EXPECT_TRUE(f->BackBmp.isEmpty());

    // A file that is not a picture: the error box, settings kept.
    const QString bad = dir.file("bad.jpg");
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("no picture");
    // Closed before the redraw, so that the bytes are on disk when the picture is loaded.
    b.close();
    f->DrawWall = 1;
    f->PaintBackBmp = 1;
    f->BackBmp = bad;
    dialogs.msgBox(forms::vbOK);
    f->Picture1_Resize();
    EXPECT_EQ(f->BackBmp, bad);
    EXPECT_FALSE(f->Picture1->isHidden());
    // A queued answer left over would mean that an expected box never appeared.
    EXPECT_EQ(dialogs.remaining(), 0);
}

TEST_F(ProfileWindow, ZoomWidensTheDrawingAndAResizeReturnsToOne)
{
    frmAltimetria *f = open();
    forms::Show(f);   // a hidden window gets its resize only when shown
    // The viewport width is the unit of the zoom: factor 3 makes the drawing three viewports wide,
    // and the scale's client rectangle has to follow or the mouse positions would no longer match
    // the picture.
    const int viewport = f->Picture2->PixelWidth();
    f->HScroll2->setValue(3);
    EXPECT_EQ(f->Picture1->width(), 3 * viewport);
    EXPECT_EQ(f->G.ClientRect[2], 3 * viewport);
    EXPECT_FALSE(f->HScroll1->isHidden());
    f->HScroll1->setValue(100);
    // At 100 the drawing has moved left by 3 - 1 = 2 viewports, so its right edge meets the
    // viewport's. The frame's border is subtracted because the drawing starts inside it.
    EXPECT_EQ(f->Picture1->x() - f->Picture2->contentsRect().left(), -2 * viewport);
    // A real size change of the window resets the zoom, the scroll offset and the scroll bar's
    // visibility together; keeping any one of them would leave the drawing shifted or the bar
    // without use.
    f->resize(f->width() + 40, f->height() + 20);
    EXPECT_EQ(f->HScroll2->value(), 1);
    EXPECT_EQ(f->Picture1->width(), f->Picture2->PixelWidth());
    EXPECT_EQ(f->Picture1->x(), f->Picture2->contentsRect().left());
    EXPECT_TRUE(f->HScroll1->isHidden());
}

TEST_F(ProfileWindow, CursorReadoutShowsDistanceHeightSlopeTimeAndNote)
{
    frmAltimetria *f = open();
    f->X0Perc = 0;   // distances along X then read exactly
    f->Picture1_Resize();
    const float X = 5, Y = f->G.OrigY + 50;
    // Halfway between the two middle points the height is 600 + 20 / 2 = 610 and the slope 20 m
    // over 250 m, or 8 %. The half hour for 5 km corresponds to an average speed of 10 km/h.
    f->Picture1_MouseDown(gdi::vbLeftButton, 0, X, Y);
    EXPECT_EQ(f->Panel("Distanza")->text(), "Distanza: 5,00");
    EXPECT_EQ(f->Panel("Altezza")->text(), "Altezza: 610");
    EXPECT_EQ(f->Panel("Pendenza")->text(), "Pendenza: 8,0 %");
    EXPECT_EQ(f->Panel("Tempo")->text(), "Tempo: 00:30:00");
    EXPECT_EQ(f->Panel(QString::fromUtf8("Località"))->text(), QString::fromUtf8("Località: B"));   // the one beyond wins
    // The red line is drawn over the profile, not into it.
    const QPointF p = f->Picture1->toPixels(X, Y);
    EXPECT_EQ(f->Picture1->Image().pixel(int(std::nearbyint(p.x())), int(std::nearbyint(p.y()))), qRgb(255, 255, 255));
    EXPECT_EQ(QColor(f->Picture1->ScreenImage().pixel(int(std::nearbyint(p.x())), int(std::nearbyint(p.y())))).red(), 255);
    f->Picture1_MouseUp(gdi::vbLeftButton, 0, X, Y);
    // Releasing the button has to leave the copy pen set, or later drawing would be combined with
    // the pixels already there.
    EXPECT_EQ(f->Picture1->DrawMode(), gdi::vbCopyPen);

    // Outside the band nothing changes.
    f->Picture1_MouseMove(gdi::vbLeftButton, 0, -1, Y);
    // A move to the left of distance 0 is ignored, so the last valid reading stays on the panel
    // instead of being cleared.
    EXPECT_EQ(f->Panel("Distanza")->text(), "Distanza: 5,00");
    // A speed that is not a number leaves the time empty.
    bikeroutine::AltiVelMedia = " --- ";
    f->Picture1_MouseMove(gdi::vbLeftButton, 0, 2, Y);
    EXPECT_EQ(f->Panel("Tempo")->text(), "Tempo: ");
}

TEST_F(ProfileWindow, MeasuringToolFollowsTheDrag)
{
    frmAltimetria *f = open();
    // The drag starts one kilometre right of the axis origin and 20 m above it, so that drags in
    // the table stay measurable in each direction.
    const float X0 = f->G.OrigX + 1, Y0 = f->G.OrigY + 20;
    auto drag = [&](float dx, float dy) {
        f->Picture1_MouseDown(gdi::vbRightButton, 0, X0, Y0);
        f->Picture1_MouseMove(gdi::vbRightButton, 0, X0 + dx, Y0 + dy);
        f->Picture1_MouseUp(gdi::vbRightButton, 0, X0 + dx, Y0 + dy);
    };
    // Distances are in km and heights in m. For 5 km and 100 m in half an hour: 100 / 5000 = 2 %,
    // 5 / 0.5 = 10 km/h and 100 / 0.5 = 200 m of climb per hour. The downhill row pins the
    // rounding: 12.3 m shows as 13, the next whole metre, while its hourly 24.6 loses the fraction
    // and shows as 24. The sign is dropped in both.
    struct Case
    {
        float dx, dy;
        QString time, weight;
        QString dist, disl, pend, vel, vam, power;
    } cases[] = {
        // 5 km and 100 m in half an hour; no weight: the power keeps its text.
        {5, 100, "0:30:00", "", "5,00", "100", "2,0%", "10,00", "200", "--"},
        {5, 100, "0:30:00", "80", "5,00", "100", "2,0%", "10,00", "200", "70"},
        {-5, 100, "0:30:00", "80", "5,00", "100", "2,0%", "10,00", "200", "--"},   // right to left
        {5, -12.3f, "0:30:00", "80", "5,00", "13", "0,2%", "10,00", "24", "--"},   // downhill
        {0, 50, "0:30:00", "80", "0,00", "50", "0%", "0,00", "100", "--"},         // vertical
        {5, 100, "0:00:00", "80", "5,00", "100", "2,0%", "--", "--", "--"},
        {5, 100, "abc", "80", "5,00", "100", "2,0%", "--", "--", "--"},
    };
    // The order of the rows matters: the row without a weight leaves the power label untouched, so
    // it must run before the row that puts 70 there. The row after that shows that a drag to the
    // left sets it back to dashes.
    for (const Case &c : cases) {
        f->txtTime->setText(c.time);
        f->txtPeso->setText(c.weight);
        drag(c.dx, c.dy);
        EXPECT_EQ(f->lblDist->text(), c.dist) << c.dx << "," << c.dy;
        EXPECT_EQ(f->lblDisl->text(), c.disl) << c.dx << "," << c.dy;
        EXPECT_EQ(f->lblPend->text(), c.pend) << c.dx << "," << c.dy;
        EXPECT_EQ(f->lblVel->text(), c.vel) << c.dx << "," << c.dy;
        EXPECT_EQ(f->lblVam->text(), c.vam) << c.dx << "," << c.dy;
        EXPECT_EQ(f->lblPotenza->text(), c.power) << c.time.toStdString() << " " << c.weight.toStdString();
    }
    // The marks are magenta over the screen only: the end point of the last drag.
    const QPoint end = f->Picture1->toPixels(X0 + 5, Y0 + 100).toPoint();
    EXPECT_EQ(f->Picture1->ScreenImage().pixel(end), qRgb(255, 0, 255));
    EXPECT_NE(f->Picture1->Image().pixel(end), qRgb(255, 0, 255));
    f->Picture1_Resize();   // a new drawing clears the marks, not the texts
    EXPECT_EQ(f->lblDist->text(), "5,00");
}

TEST_F(ProfileWindow, SaveAsBmpOrJpegBesideTheOldFile)
{
    frmAltimetria *f = open();
    // The title is the proposed file name. Its slash would otherwise split it into a folder and a
    // file, so it has to come out as an underscore.
    bikeroutine::AltiTitle = "Val/Passo";
    const QString bmp = dir.file("Colle.BMP");
    {
        QFile old(bmp);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The old file is no picture: replaced on the user's Yes.
    dialogs.save(bmp, 1).msgBox(forms::vbYes, vb::ReplaceQuestion(bmp, vb::FileKind::Bmp));
    f->mnuSaveBmp_Click();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().first().fileName, "Val_Passo");   // never a path from the name
    EXPECT_EQ(dialogs.shown().first().filter, "Immagini (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg");
    // The typed extension counts in any case: "Colle.BMP" is used as it is and gets no second
    // ".bmp".
    EXPECT_FALSE(QFile::exists(bmp + ".bmp"));
    EXPECT_EQ(QImage(bmp, "BMP").size(), f->Picture1->size());

    // A bare name takes its extension from the chosen filter. Colle.jpg does not exist yet, so no
    // question is queued.
    dialogs.save(dir.file("Colle"), 2);
    f->mnuSaveBmp_Click();
    const QImage jpg(dir.file("Colle.jpg"), "JPG");
    EXPECT_EQ(jpg.size(), f->Picture1->size());

    // A failed write says so and leaves the old file.
    const QString blocked = dir.file("Colle.BMP/x");
    dialogs.save(blocked, 1);
    dialogs.msgBox(forms::vbOK, "Failed to save the picture to the file: '" + blocked + ".bmp'");
    f->mnuSaveBmp_Click();
    EXPECT_EQ(QImage(bmp, "BMP").size(), f->Picture1->size());

    // Cancelling saves nothing and says nothing.
    dialogs.cancel(forms::ScriptedDialogs::Kind::Save);
    f->mnuSaveBmp_Click();
    EXPECT_EQ(dialogs.remaining(), 0);
}

TEST_F(ProfileWindow, PrintingStretchesTheDrawingOverOnePage)
{
    frmAltimetria *f = open();
    gdi::Printer &p = gdi::CurrentPrinter();
    // Only the PDF printer can be sent to a file and examined; with a real one this would put out
    // paper.
    if (!p.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    const QString out = dir.file("profilo.pdf");
    p.SetOutputFileName(out);
    f->MyPrint();
    // The printer object is shared across tests, so the output name must not stay behind.
    p.SetOutputFileName(QString());
    QFile pdf(out);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    // The document has to be finished by the time the print command returns.
    EXPECT_FALSE(p.HasDocument());
}

// The profile saved as a JPEG, or printed, over a database whose header was
// damaged: No to the question that names it leaves the file byte for byte.
TEST_F(ProfileWindow, APictureOrPrintOverAFileOfAnotherKindAsksFirst)
{
    frmAltimetria *f = open();
    const QString damaged = dir.file("Colle.jpg");
    // Creates the damaged database under the name the save will end up with, and keeps its bytes
    // for the comparison.
    const QByteArray before = testenv::HeaderDamagedDb(damaged);
    // The choice is "Colle" without extension, yet the question names Colle.jpg: the check is made
    // on the completed path, after the filter has added its extension.
    dialogs.save(dir.file("Colle"), 2).msgBox(forms::vbNo, vb::ReplaceQuestion(damaged, vb::FileKind::Jpeg));
    f->mnuSaveBmp_Click();
    EXPECT_EQ(testenv::FileBytes(damaged), before);
    gdi::Printer &p = gdi::CurrentPrinter();
    if (p.IsPdf()) {
        p.SetOutputFileName(damaged);
        // Refusing ends the print with a notice of its own, so two boxes are queued: the question,
        // then the message that nothing was printed.
        dialogs.msgBox(forms::vbNo, vb::ReplaceQuestion(damaged, vb::FileKind::Pdf))
            .msgBox(forms::vbOK, "Stampa non eseguita");
        f->MyPrint();
        p.SetOutputFileName(QString());
        EXPECT_EQ(testenv::FileBytes(damaged), before);
        // A refused print must not leave a document open, or the next print would run into it.
        EXPECT_FALSE(p.HasDocument());
    }
    EXPECT_EQ(dialogs.remaining(), 0);
    // Hidden files are listed too, so a temporary or half-written file left beside the original
    // would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("Colle"), QStringList{"Colle.jpg"});
}

// The dialog takes its controls from the open profile window when it loads and writes them back on
// Apply, so the window's fields are set before the dialog is fetched.
TEST_F(ProfileWindow, GraphSettingsLoadAndApply)
{
    frmAltimetria *f = open();
    // 0.3 matches no entry of the tick list, so the list opens with nothing selected.
    f->TacInt = 0.3f;
    f->MarkLineWidth = 3;
    f->GuideLinesStyle = 1;
    f->DrawWall = 1;
    // Flags may hold 1 or -1 for yes, depending on the kind of control that set them; here -1 must
    // count as on.
    f->PaintBackBmp = -1;
    auto *g = forms::Forms::get<frmGraphSettings>();
    // The horizontal scale is its percentage less 100: 138 - 100 = 38. The vertical bars run the
    // other way, because their zero is at the top: 199 - 160 = 39 and 120 - 12 = 108.
    EXPECT_EQ(g->scrollX->value(), 38);
    EXPECT_EQ(g->scrollY->value(), 39);
    EXPECT_EQ(g->scrollCX->value(), 6);
    EXPECT_EQ(g->scrollCY->value(), 108);
    EXPECT_EQ(g->cmbTacInt->currentIndex(), -1);
    EXPECT_TRUE(g->optMarkLineWidth[1]->isChecked());
    EXPECT_TRUE(g->optGlines[1]->isChecked());
    // Picture background: the gradient buttons off, the path on.
    EXPECT_FALSE(g->cmdGColor1[0]->isEnabled());
    EXPECT_TRUE(g->cmdbackPic->isEnabled());
    // The dialog is not shown, so plain visibility would be false for both frames; visibility
    // relative to the dialog tells which one would appear.
    EXPECT_TRUE(g->Frame1[0]->isVisibleTo(g));
    EXPECT_FALSE(g->Frame1[1]->isVisibleTo(g));

    g->chkLegend->setChecked(true);
    g->optNote[0]->setChecked(true);
    g->cmdApply_Click();
    EXPECT_FLOAT_EQ(f->PercX, 1.38f);
    EXPECT_FLOAT_EQ(f->PercY, 1.60f);
    EXPECT_FLOAT_EQ(f->X0Perc, 0.06f);
    EXPECT_FLOAT_EQ(f->Y0Perc, 0.12f);
    EXPECT_FLOAT_EQ(f->TacInt, 0.3f);      // no entry chosen: kept
    // Each option stands for one fixed value on Apply: the second one gives 2 here and for the
    // guide lines, although 3 and 1 were loaded.
    EXPECT_EQ(f->MarkLineWidth, 2);
    EXPECT_EQ(f->GuideLinesStyle, 2);
    EXPECT_EQ(f->DrawLegend, 1);           // a check box gives 1
    EXPECT_EQ(f->DrawFlag, -1);            // an option gives -1

    g->cmbTacInt->setCurrentIndex(4);
    // Zero on the reversed bar is the largest scale: 199 - 0 gives 1.99.
    g->scrollY->setValue(0);               // thumb at the top
    g->cmdApply_Click();
    EXPECT_FLOAT_EQ(f->TacInt, 0.25f);
    EXPECT_FLOAT_EQ(f->PercY, 1.99f);

    // A colour picked for an array button and not applied is dropped at the next press.
    dialogs.color(gdi::RGB(1, 2, 3)).cancel(forms::ScriptedDialogs::Kind::Color);
    g->cmdGColor1_Click(1);
    EXPECT_EQ(frmGraphSettings::ButtonColor(g->cmdGColor1[1]), gdi::RGB(1, 2, 3));
    g->cmdGColor1_Click(1);
    EXPECT_EQ(frmGraphSettings::ButtonColor(g->cmdGColor1[1]), f->GradColor2);

    // The background picture dialog sets the label.
    const QString pic = dir.file("sfondo.png");
    QImage(2, 2, QImage::Format_RGB32).save(pic);
    dialogs.open(pic);
    g->cmdbackPic_Click();
    EXPECT_EQ(g->lblBmp->text(), pic);
    EXPECT_EQ(dialogs.shown().last().title, "Immagine...");
    // The settings go first because they work on the profile window, which TearDown unloads
    // afterwards.
    forms::Forms::unload<frmGraphSettings>();
}

// The font dialog is the main window's shared one: cancelling it leaves its
// cancel setting on, so a later cancelled file choice still ends its command.
TEST_F(ProfileWindow, ACancelledFontDialogLeavesTheSharedDialogAsItWas)
{
    QWidget owner;
    auto *shared = new forms::CommonDialog(&owner);
    // The dialog is found by this object name; the test hands no pointer to the settings form.
    shared->setObjectName("cmDlg1");
    shared->CancelError = true;
    open();
    auto *g = forms::Forms::get<frmGraphSettings>();
    dialogs.cancel(forms::ScriptedDialogs::Kind::Font);
    g->lblAx_DblClick();
    EXPECT_TRUE(shared->CancelError);
    forms::Forms::unload<frmGraphSettings>();
}

// The shared dialog keeps what its last user set: the font and colour
// dialogs of the settings must not show a file dialog's title or take its
// flags, and give the dialog back as they found it.
TEST_F(ProfileWindow, FontAndColourDialogsTakeNoTitleLeftByAFileDialog)
{
    QWidget owner;
    auto *shared = new forms::CommonDialog(&owner);
    shared->setObjectName("cmDlg1");
    shared->CancelError = true;
    // Title, flags and filter are what a file command would leave behind. All of them must be
    // neither used by the next two dialogs nor lost.
    shared->DialogTitle = "Nome della nuova tabella...";
    shared->Flags = forms::cdlOFNOverwritePrompt | forms::cdlOFNHideReadOnly;
    shared->Filter = "Veloxdb file (*.mdb)|*.mdb|";
    open();
    auto *g = forms::Forms::get<frmGraphSettings>();
    dialogs.font("Arial", 12);
    g->lblAx_DblClick();
    dialogs.color(gdi::RGB(1, 2, 3));
    g->cmdBkgColor_Click();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().at(0).kind, forms::ScriptedDialogs::Kind::Font);
    EXPECT_EQ(dialogs.shown().at(0).title, "");
    // The exact value shows that the font dialog ran with its own flags and that none of the file
    // dialog's were mixed in.
    EXPECT_EQ(dialogs.shown().at(0).style, 257);
    EXPECT_EQ(dialogs.shown().at(1).title, "");
    EXPECT_EQ(shared->DialogTitle, "Nome della nuova tabella...");
    EXPECT_EQ(shared->Flags, forms::cdlOFNOverwritePrompt | forms::cdlOFNHideReadOnly);
    EXPECT_EQ(shared->Filter, "Veloxdb file (*.mdb)|*.mdb|");
    forms::Forms::unload<frmGraphSettings>();
}

TEST_F(ProfileWindow, ALowWindowKeepsTheViewportAndAMinimizedCloseKeepsThePosition)
{
    store("frmAltimetriatop", "999");
    frmAltimetria *f = open();
    forms::Show(f);
    const QSize viewport = f->Picture2->size();
    // 1800 twips is 120 pixels at 96 dpi, too low for the viewport and the controls around it, so
    // the viewport keeps its last size instead of shrinking to nothing.
    f->resize(f->width(), forms::TwipsToPixelsY(1800));
    EXPECT_EQ(f->Picture2->size(), viewport);
    f->setWindowState(1);
    ASSERT_EQ(f->WindowState(), 1);
    f->PercX = 1.5f;
    forms::Forms::unload<frmAltimetria>();
    // 999 twips is no whole number of pixels at 96 dpi, so finding it unchanged shows that the key
    // was not rewritten from the window's position.
    EXPECT_EQ(stored("frmAltimetriatop"), "999");
    EXPECT_EQ(stored("PercX"), "150");   // the drawing settings are written all the same
}

TEST_F(ProfileWindow, WeightAndTimeBoxesFilterKeysAndRewriteOnLeaving)
{
    frmAltimetria *f = open();
    // The focus event is sent straight to the box, because the window is not shown and need not
    // hold the real focus.
    auto leave = [](QWidget *w) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(w, &out);
    };
    QTest::keyClicks(f->txtPeso, "7");
    QTest::keyClick(f->txtPeso, Qt::Key_Period, Qt::KeypadModifier);   // the keypad's decimal key
    QTest::keyClicks(f->txtPeso, "5x");
    // The keypad's period arrives as the locale's decimal comma, while the x is refused and beeps.
    EXPECT_EQ(f->txtPeso->text(), "7,5");
    EXPECT_EQ(dialogs.beeps(), 1);                                        // the x
    leave(f->txtPeso);
    EXPECT_EQ(f->txtPeso->text(), "7,5");

    f->txtTime->setText("1:5:3");
    leave(f->txtTime);
    EXPECT_EQ(f->txtTime->text(), "01:05:03");
    // Not a valid time, so the box is emptied with a beep, the second after that for the x. The
    // short form before it was only padded to two digits, without one.
    f->txtTime->setText("99:99");
    leave(f->txtTime);
    EXPECT_EQ(f->txtTime->text(), "");
    EXPECT_EQ(dialogs.beeps(), 2);
}

TEST_F(ProfileWindow, NotesShowAsPlainText)
{
    setHandOver({{0, 500, {}}, {1, 550, "<b>Ponte</b>"}, {2, 600, {}}});
    frmAltimetria *f = open();
    f->X0Perc = 0;
    f->Picture1_Resize();
    // The cursor is 0.05 km past the note at kilometre 1, near enough for it to be shown.
    f->Picture1_MouseDown(gdi::vbLeftButton, 0, 1.05f, f->G.OrigY + 10);
    QLabel *place = f->Panel(QString::fromUtf8("Località"));
    EXPECT_EQ(place->text(), QString::fromUtf8("Località: <b>Ponte</b>"));
    // A label left to detect the format itself would take the tags for markup and show only a bold
    // word.
    EXPECT_EQ(place->textFormat(), Qt::PlainText);
}

// The captions of the measuring fields ("Pendenza:" the longest) are never cut.
TEST_F(ProfileWindow, MeasuringCaptionsAreShownWhole)
{
    frmAltimetria *f = open();
    int seen = 0;
    for (QLabel *l : f->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!l->property("measureCaption").toBool())
            continue;
        ++seen;
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
    }
    // The count makes sure that the loop met the captions at all; without the marking property it
    // would pass with nothing checked.
    EXPECT_EQ(seen, 8);
}

// Positions far outside the screen (a damaged or hand-edited settings file) are
// brought back onto it; an ordinary position stays as stored.
TEST_F(ProfileWindow, StoredPositionsFarOffTheScreenAreBroughtBack)
{
    // Both directions are tried; the second round overwrites the corrected position that the first
    // unload stored.
    for (const char *far : {"99999999", "-99999999"}) {
        store("frmAltimetrialeft", far);
        store("frmAltimetriatop", far);
        frmAltimetria *f = open();
        QWidget *outer = forms::frameOf(f);
        const QRect screen = outer->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(outer->pos())) << far << " " << outer->pos().x() << "," << outer->pos().y();
        const QRect g(outer->pos(), outer->frameGeometry().size());
        // A window wider than the screen cannot fit, so the right edge is checked only when it
        // can.
        if (g.width() <= screen.width())
            EXPECT_LE(g.right(), screen.right()) << far;
        forms::Forms::unload<frmAltimetria>();
        // The corrected position is what gets saved, so the bad value does not survive into the
        // next start.
        EXPECT_LT(std::abs(stored("frmAltimetrialeft").toDouble()), 99999999.0) << far;
    }
    store("frmAltimetrialeft", "300");
    store("frmAltimetriatop", "450");
    frmAltimetria *f = open();
    // Twips are snapped to whole pixels when the window is placed, hence the tolerance.
    EXPECT_NEAR(f->Left(), 300, 15);
    EXPECT_NEAR(f->Top(), 450, 15);
}
