// The chart window: measures, zoom and pan, the readout, its settings and the
// picture files it saves.
#include "analysis_fixture.h"
#include "main/analysis/frmGrafico.h"
#include "platform/profile/profile.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/Files.h"
#include "support/DamagedDb.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFocusFrame>
#include <QImage>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>

using namespace bikeroutine;

namespace {

// Fills the globals that frmGrafico loads from, so it has to run before the form is fetched.
// Effort i gets numbers that give it away: i = 1 is "Colle 2", 02/07/2020, 00:51:00, speed 11,
// power 201 and, for a climb, VAM 601, the figures the readout tests look for. The day and the
// minutes have room for one digit of the index, so keep count at 9 or less.
void handOver(const QString &kind, int count)
{
    GraphTitle = QStringLiteral("Prestazioni in Salita di Verdi Anna");
    GraphKind = kind;
    GraphCount = count;
    // Assigning, rather than appending, drops whatever an earlier test handed over.
    GraphData.assign(size_t(count), GraphPoint{});
    for (int i = 0; i < count; ++i) {
        GraphPoint &p = GraphData[size_t(i)];
        p.ID = QStringLiteral("Colle %1").arg(i + 1);
        p.Data = QStringLiteral("0%1/07/2020").arg(i + 1);
        p.Lunghezza = vb::CStr(10.5);
        p.Tempo = QStringLiteral("00:5%1:00").arg(i);
        p.Velocita = 10.0f + float(i);
        p.Potenza = 200.0f + float(i);
        // Climbs alone carry a VAM here; for another kind the field stays 0, and the tests expect
        // that the third measure may then be disabled.
        p.Vam = int16_t(kind == QLatin1String("SALITE") ? 600 + i : 0);
    }
}

// Hands the data over, then loads and shows the chart. There is no destructor, so the form stays
// loaded when a Window goes out of scope; a test that wants the settings written or read again
// unloads the form itself.
struct Window
{
    explicit Window(const QString &kind = QStringLiteral("SALITE"), int count = 3)
    {
        handOver(kind, count);
        f = forms::Forms::get<frmGrafico>();
        forms::Show(f);
        // The size is set after Show. The tests read widths back from the window instead of
        // counting on 900, because frames and bars take their share.
        f->resize(900, 500);
    }
    // Borrowed from Forms, not owned: once the form is unloaded, take a new Window rather than
    // this pointer.
    frmGrafico *f = nullptr;
};

// Status panels are found by key, not by position or label: the key "power" belongs to the panel
// that reads "Potenza: ...". Keys go through UTF-8 because one of them is "Velocità".
QString panel(frmGrafico *f, const char *key) { return f->Panel(QString::fromUtf8(key))->text(); }

} // namespace

TEST(GraficoFinestra, LoadsSpeedFirstAndSwitchesMeasure)
{
    // Declared before the Window in each test, so it is destroyed after it; it also holds the
    // scripted dialogs and the scratch folder the tests use.
    analysis_test::Ground g(false);
    Window w;
    frmGrafico *f = w.f;
    EXPECT_EQ(GraphTitle, f->Caption());
    EXPECT_TRUE(f->Option1[0]->isChecked());
    EXPECT_TRUE(f->Option1[2]->isEnabled());
    // n is the index of the last effort, which is also the number of segments: three efforts give
    // 2.
    EXPECT_EQ(2, f->n);
    EXPECT_EQ(50, f->Misura.FS);
    // The size and width checks below mean little if the plot had no room and nothing was drawn,
    // so the test stops here in that case.
    ASSERT_TRUE(f->G.drawn);
    EXPECT_EQ(QStringLiteral("Size: %1 x %2").arg(f->Picture1->PixelWidth()).arg(f->Picture1->PixelHeight()),
              panel(f, "size"));
    // At zoom 1 the drawing is exactly as wide as the viewport around it, which leaves nothing to
    // pan.
    EXPECT_EQ(f->Picture2->PixelWidth(), f->Picture1->PixelWidth());
    f->Option1[1]->click();
    EXPECT_EQ(500, f->Misura.FS);
    EXPECT_EQ(GraphTitle + QStringLiteral(" - Grafico potenza [watt]"), f->Misura.title);
    // The values are replaced along with the scale: index 1 was 11 as a speed and is 200 + 1 as a
    // power.
    EXPECT_FLOAT_EQ(201.0f, f->Misura.values[1]);
    f->Option1[2]->click();
    EXPECT_EQ(2000, f->Misura.FS);
    EXPECT_FLOAT_EQ(602.0f, f->Misura.values[2]);
}

TEST(GraficoFinestra, ZoomShowsThePanBarAndPanReachesTheRightEnd)
{
    analysis_test::Ground g(false);
    Window w;
    frmGrafico *f = w.f;
    const int view = f->Picture2->PixelWidth();
    // isVisibleTo asks whether the bar would show inside f, so the answer does not depend on the
    // window itself being on screen.
    EXPECT_FALSE(f->HScroll1->isVisibleTo(f));
    // The value of HScroll2 is the zoom factor itself: 10 makes the drawing ten viewports wide.
    f->HScroll2->setValue(10);
    EXPECT_EQ(10 * view, f->Picture1->width());
    EXPECT_TRUE(f->HScroll1->isVisibleTo(f));
    // The geometry has the new width too, so the chart was laid out again and not merely
    // stretched.
    EXPECT_EQ(10 * view, f->G.W);
    f->HScroll1->setValue(100);
    // Pan 100 is the far right: the drawing moves left by its width less one viewport. With a view
    // of 800 that is -(8000 - 800) = -7200, plus the left edge of the viewport's frame.
    EXPECT_EQ(-(10 * view - view) + f->Picture2->contentsRect().left(), f->Picture1->x());
    f->HScroll2->setValue(1);
    EXPECT_EQ(view, f->Picture1->width());
    // Going back to zoom 1 must also reset the pan; a value left at 100 would keep the drawing
    // shifted with the bar hidden.
    EXPECT_EQ(0, f->HScroll1->value());
    EXPECT_FALSE(f->HScroll1->isVisibleTo(f));
    EXPECT_EQ(f->Picture2->contentsRect().left(), f->Picture1->x());
}

TEST(GraficoFinestra, ReadoutUnderTheMouseInsideThePlotOnly)
{
    analysis_test::Ground g(false);
    Window w;
    frmGrafico *f = w.f;
    const grafico::Geometry G = f->G;
    const QImage before = f->Picture1->Image();
    // On the left wall: nothing.
    f->Picture1_MouseDown(gdi::vbLeftButton, 0, float(G.L - 5), float(G.H - G.B - 10));
    // The bare label means no effort was read: G.L - 5 lies left of the plot, although the height
    // is inside it.
    EXPECT_EQ(QStringLiteral("Nome:"), panel(f, "Nome"));
    // Near the second effort.
    const float x = float(G.L + G.PW / 2 + 3);
    // Three efforts make two segments, each PW / 2 wide, so the second effort stands at L + PW /
    // 2. The click lands 3 px to its right and must still go to the nearest effort, index 1.
    f->Picture1_MouseDown(gdi::vbLeftButton, 0, x, float(G.H - G.B - 10));
    EXPECT_EQ(QStringLiteral("Nome: Colle 2"), panel(f, "Nome"));
    EXPECT_EQ(QStringLiteral("Data: 02/07/2020"), panel(f, "Data"));
    // The expected text is made with vb::Format and not written out, so the test does not depend
    // on the decimal separator in use.
    EXPECT_EQ(QStringLiteral("Lunghezza: ") + vb::Format(10.5, QStringLiteral("0.#0")), panel(f, "Lunghezza"));
    EXPECT_EQ(QStringLiteral("Tempo: 00:51:00"), panel(f, "Tempo"));
    EXPECT_EQ(QString::fromUtf8("Velocità: 11"), panel(f, "Velocità"));
    EXPECT_EQ(QStringLiteral("Potenza: 201"), panel(f, "power"));
    EXPECT_EQ(QStringLiteral("Vam: 601"), panel(f, "Vam"));
    EXPECT_EQ(forms::vbCrosshair, f->Picture1->MousePointer());
    // The line is on the screen only: the chart kept for print and save is untouched.
    EXPECT_EQ(before, f->Picture1->Image());
    // The red line stands where the mouse is, 3 px off the effort's own place, and is sampled at
    // half the height of the plot.
    EXPECT_EQ(qRgb(255, 0, 0), f->Picture1->ScreenImage().pixel(int(x), G.H - G.B - G.PH / 2));
    // The release comes at y = 0, outside the plot; the pointer must go back to the default there
    // as well.
    f->Picture1_MouseUp(gdi::vbLeftButton, 0, x, 0);
    EXPECT_EQ(forms::vbDefault, f->Picture1->MousePointer());
}

TEST(GraficoFinestra, AxisFontAndPlaceKeptInTheSettings)
{
    analysis_test::Ground g(false);
    {
        Window w;
        // 11.6 is chosen to show the rounding: the settings must hold 12, where cutting the
        // fraction off would give 11.
        g.dialogs.font(QStringLiteral("Arial"), 11.6, true, false, false, false, gdi::RGB(0, 0, 128));
        w.f->lblAx_DblClick();
        EXPECT_TRUE(w.f->AxFont.Bold);
        EXPECT_EQ(gdi::RGB(0, 0, 128), w.f->AxFont.Color);
        // A cancelled dialog changes nothing.
        g.dialogs.cancel(forms::ScriptedDialogs::Kind::Font);
        w.f->lblAx_DblClick();
        EXPECT_TRUE(w.f->AxFont.Bold);
        // Unloading is what writes the settings, so it has to come before the file is read below.
        ASSERT_TRUE(forms::Forms::unload<frmGrafico>());
    }
    // "?" stands for a key that is missing, which keeps it apart from one stored as "0".
    auto ini = [&](const char *key) { return profile::GetIniString(IniFile, "Grafico", key, "?"); };
    // Booleans are stored the Visual Basic way, -1 for true and 0 for false.
    EXPECT_EQ(QStringLiteral("-1"), ini("AX_FontBold"));
    EXPECT_EQ(QStringLiteral("0"), ini("AX_FontItalic"));
    EXPECT_EQ(QStringLiteral("12"), ini("AX_FontSize"));
    EXPECT_EQ(QString::number(gdi::RGB(0, 0, 128)), ini("AX_Color"));
    EXPECT_NE(QStringLiteral("?"), ini("height"));

    // A second load has only the settings file to take the font from, so the size comes back as 12
    // and no longer as 11.6.
    Window again;
    EXPECT_TRUE(again.f->AxFont.Bold);
    EXPECT_FLOAT_EQ(12.0f, again.f->AxFont.Size);
    EXPECT_TRUE(again.f->lblAx->font().bold());
}

TEST(GraficoFinestra, MinimizedWindowKeepsThePreviousSettings)
{
    analysis_test::Ground g(false);
    // A known value is planted first, so that an overwritten position would show.
    profile::WritePrivateProfileString(QStringLiteral("Grafico"), QStringLiteral("left"), QStringLiteral("300"), IniFile);
    Window w;
    // State 1 is minimized. It must be set before the unload, which is when the form decides
    // whether to save.
    w.f->setWindowState(1);
    ASSERT_TRUE(forms::Forms::unload<frmGrafico>());
    EXPECT_EQ(QStringLiteral("300"), profile::GetIniString(IniFile, "Grafico", "left", "?"));
    // The font was not written either: a minimized window skips the whole save, not just its
    // position.
    EXPECT_EQ(QStringLiteral("?"), profile::GetIniString(IniFile, "Grafico", "AX_FontName", "?"));
}

TEST(GraficoFinestra, SavesBmpAndJpegPictures)
{
    analysis_test::Ground g(false);
    Window w;
    // The filter decides the format and the name follows it. "grafico" gains .bmp; "grafico.BMP"
    // does too, because the ending is compared with its case; "foto.bmp" under the JPEG filter has
    // its ending swapped for .jpg; "foto2.jpg" already fits and stays. The first bytes prove the
    // format, since a name alone could lie.
    const struct { const char *typed; int filter; const char *written; const char *magic; } cases[] = {
        {"grafico", 1, "grafico.bmp", "BM"},
        {"grafico.BMP", 1, "grafico.BMP.bmp", "BM"},
        {"foto.bmp", 2, "foto.jpg", "\xFF\xD8"},
        {"foto2.jpg", 2, "foto2.jpg", "\xFF\xD8"},
    };
    for (const auto &c : cases) {
        g.dialogs.save(g.scratch.file(QString::fromUtf8(c.typed)), c.filter);
        w.f->mnuSaveBmp_Click();
        QFile file(g.scratch.file(QString::fromUtf8(c.written)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written;
        EXPECT_TRUE(file.readAll().startsWith(c.magic)) << c.written;
    }
    // Entry 0 is the dialog of the first case; the name it proposes is the chart's title.
    const auto &shown = g.dialogs.shown().at(0);
    EXPECT_EQ(QStringLiteral("Salva file con nome..."), shown.title);
    EXPECT_EQ(QStringLiteral("Immagini (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg"), shown.filter);
    EXPECT_EQ(GraphTitle, shown.fileName);
    // A folder that does not exist: the picture cannot be written, and the user is told.
    g.dialogs.save(g.scratch.file(QStringLiteral("manca/foto")), 2);
    // The queued text stops at the opening quote, so the check does not pin down the path.
    g.dialogs.msgBox(forms::vbOK, QStringLiteral("Failed to save the picture to the file: '"));
    w.f->mnuSaveBmp_Click();
    // Zero answers left proves that the message was really shown, and not merely allowed.
    EXPECT_EQ(0, g.dialogs.remaining());
    // A cancelled dialog: nothing at all.
    g.dialogs.cancel(forms::ScriptedDialogs::Kind::Save);
    w.f->mnuSaveBmp_Click();
}

TEST(GraficoFinestra, NeverSavesAPictureOverADatabase)
{
    analysis_test::Ground g(false);
    Window w;
    // The open database under a picture's name, and a closed one named like a JPEG.
    const QString open = g.scratch.file(QStringLiteral("grafico.bmp"));
    // The link bears a picture's name but leads to the open database, so looking at the name alone
    // would not be enough to refuse it.
    ASSERT_TRUE(QFile::link(g.db.path(), open));
    const QString closed = g.scratch.file(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(QFile::copy(testenv::SampleDb::templatePath(), closed));
    const auto bytes = [](const QString &p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The open database is looked at without a descriptor of ours: closing one would drop its lock.
    const auto stamp = [](const QString &p) {
        // A new QFileInfo for each call, because one object keeps the size and time it has already
        // read.
        const QFileInfo fi(p);
        return QString::number(fi.size()) + fi.lastModified().toString(Qt::ISODateWithMs);
    };
    const QString openBefore = stamp(g.db.path());
    const QByteArray closedBefore = bytes(closed);
    // In the second case "foto" is typed and foto.jpg is the database: the check has to look at
    // the finished name, after the ending is added.
    const struct { QString typed; int filter; QString target; } cases[] = {
        {open, 1, open},
        {g.scratch.file(QStringLiteral("foto")), 2, closed},
    };
    for (const auto &c : cases) {
        g.dialogs.save(c.typed, c.filter);
        // A database is refused with a plain OK message; there is no question the user could
        // answer Yes to.
        g.dialogs.msgBox(forms::vbOK, vb::DatabaseTargetRefusal(c.target));
        w.f->mnuSaveBmp_Click();
    }
    EXPECT_EQ(0, g.dialogs.remaining());
    EXPECT_EQ(openBefore, stamp(g.db.path()));
    EXPECT_EQ(closedBefore, bytes(closed));
    // The link must still be a link: a save that replaced it with a new file would leave the
    // database whole and yet go unnoticed above.
    EXPECT_TRUE(QFileInfo(open).isSymLink());
}

// A picture saved, or the chart printed, over a file that is not a picture
// of that format (or not a PDF): a database whose header was damaged, a text.
// No to the question that names it leaves the file byte for byte; Yes
// writes the picture; a picture of the same format is replaced unasked.
TEST(GraficoFinestra, AFileOfAnotherKindIsReplacedOnlyWhenTheUserSaysSo)
{
    analysis_test::Ground g(false);
    Window w;
    const QString damaged = g.scratch.file(QStringLiteral("Bici.bmp"));
    testenv::HeaderDamagedDb(damaged);
    const QString text = g.scratch.file(QStringLiteral("note.bmp"));
    testenv::PutFile(text, "appunti, non un'immagine\n");
    const QString jpg = g.scratch.file(QStringLiteral("grafico.jpg"));
    // The text starts with "BM" on purpose: it looks like a bitmap under a JPEG's name, so a check
    // that accepts the start of just any picture would not ask.
    testenv::PutFile(jpg, "BM, una bitmap e non un JPEG");
    const struct { QString typed; int filter; QString target; vb::FileKind kind; } cases[] = {
        {damaged, 1, damaged, vb::FileKind::Bmp},
        {text, 1, text, vb::FileKind::Bmp},
        {g.scratch.file(QStringLiteral("grafico")), 2, jpg, vb::FileKind::Jpeg},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const QByteArray before = testenv::FileBytes(c.target);
        // Answers are used up in the order they are queued: first the file dialog, then No to the
        // question.
        g.dialogs.save(c.typed, c.filter).msgBox(forms::vbNo, vb::ReplaceQuestion(c.target, c.kind));
        w.f->mnuSaveBmp_Click();
        EXPECT_EQ(before, testenv::FileBytes(c.target));
        g.dialogs.save(c.typed, c.filter).msgBox(forms::vbYes, vb::ReplaceQuestion(c.target, c.kind));
        w.f->mnuSaveBmp_Click();
        // The file loads as an image, so the Yes wrote a whole picture over the old content.
        EXPECT_FALSE(QImage(c.target).isNull());
        // Now a picture of its format: replaced without a question.
        g.dialogs.save(c.typed, c.filter);
        w.f->mnuSaveBmp_Click();
    }

    gdi::Printer &printer = gdi::CurrentPrinter();
    // Only the PDF printer writes to a file that could be replaced, so this part is passed over
    // when a real printer is current.
    if (printer.IsPdf()) {
        const QString again = g.scratch.file(QStringLiteral("Corsa.mdb"));
        const QByteArray bytes = testenv::HeaderDamagedDb(again);
        printer.SetOutputFileName(again);
        // No brings a second box saying that nothing was printed; both must be queued.
        g.dialogs.msgBox(forms::vbNo, vb::ReplaceQuestion(again, vb::FileKind::Pdf))
            .msgBox(forms::vbOK, QStringLiteral("Stampa non eseguita"));
        w.f->MyPrint();
        // The printer is shared by the whole program: a name left here would send a later print to
        // this file.
        printer.SetOutputFileName(QString());
        EXPECT_EQ(bytes, testenv::FileBytes(again));
        EXPECT_FALSE(printer.HasDocument());
    }
    EXPECT_EQ(0, g.dialogs.remaining());
}

// From the keyboard: each measure button, the zoom and the axis font are Tab
// stops, each shown by a frame while it has the focus, and their keys do what
// the mouse does.
TEST(GraficoFinestra, EveryControlIsATabStopWithItsFocusShown)
{
    analysis_test::Ground g(false);
    for (const char *kind : {"SALITE", "ALLENAMENTI"}) {
        Window w{QString::fromLatin1(kind)};
        frmGrafico *f = w.f;
        // Keyboard focus goes to the active window only; without this wait focusWidget could be
        // null or belong elsewhere.
        f->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f->window()));
        auto *frame = f->findChild<QFocusFrame *>(QStringLiteral("focusFrame"));
        ASSERT_NE(frame, nullptr);
        f->Option1[0]->setFocus(Qt::TabFocusReason);
        // The list is the expected Tab order, starting after the first measure button, which gets
        // the focus by hand.
        QList<QWidget *> stops{f->Option1[1], f->Option1[2], f->HScroll2, f->lblAx, f->Picture1};
        if (!f->Option1[2]->isEnabled())
            stops.removeOne(f->Option1[2]);   // a training chart has no VAM
        for (QWidget *stop : stops) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // ASSERT, because each Tab starts from the widget reached before it: after one wrong
            // stop the rest would fail too.
            ASSERT_EQ(QApplication::focusWidget(), stop) << kind << " " << stop->objectName().toStdString();
            // The font sample draws its own; the drawing's frame goes round the viewport.
            EXPECT_EQ(frame->isVisible(), stop != f->lblAx);
            if (stop != f->lblAx)
                EXPECT_EQ(frame->widget(), stop == f->Picture1 ? f->Picture2 : stop);
        }
    }
    Window w;
    frmGrafico *f = w.f;
    f->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f->window()));
    f->Option1[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->Option1[1], Qt::Key_Space);
    EXPECT_EQ(500, f->Misura.FS);
    EXPECT_FALSE(f->Option1[0]->isChecked());
    EXPECT_TRUE(f->Option1[1]->isChecked());
    QTest::keyClick(f->Option1[1], Qt::Key_Space);   // pressed again it stays pressed
    EXPECT_TRUE(f->Option1[1]->isChecked());
    f->HScroll2->setFocus(Qt::TabFocusReason);
    // One arrow step is one whole zoom factor, 1 to 2, and the drawing becomes two viewports wide.
    QTest::keyClick(f->HScroll2, Qt::Key_Right);
    EXPECT_EQ(2, f->HScroll2->value());
    EXPECT_EQ(2 * f->Picture2->PixelWidth(), f->Picture1->PixelWidth());
    QTest::keyClick(f->HScroll2, Qt::Key_Left);
    EXPECT_EQ(1, f->HScroll2->value());
    // Queued before Return is pressed, since that key opens the font dialog at once.
    g.dialogs.font(QStringLiteral("Arial"), 10, true, false, false, false, gdi::RGB(0, 0, 128));
    f->lblAx->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->lblAx, Qt::Key_Return);
    EXPECT_TRUE(f->AxFont.Bold);
}

// The drawing's keys read the efforts as the mouse does, the chart kept for
// print and save untouched; at a zoom the pan follows.
TEST(GraficoFinestra, TheKeysOfTheDrawingReadEffortByEffort)
{
    analysis_test::Ground g(false);
    Window w;
    frmGrafico *f = w.f;
    const QImage chart = f->Picture1->Image();
    f->Picture1->setFocus(Qt::TabFocusReason);
    const struct
    {
        Qt::Key key;
        // Reading starts at the first effort, so the first Right gives the second. The repeated
        // names are the ends: Right on "Colle 3" and Left on "Colle 1" stay put instead of
        // wrapping round.
        const char *name;
    } steps[] = {{Qt::Key_Right, "Nome: Colle 2"}, {Qt::Key_Right, "Nome: Colle 3"}, {Qt::Key_Right, "Nome: Colle 3"},
                 {Qt::Key_Home, "Nome: Colle 1"},  {Qt::Key_Left, "Nome: Colle 1"},  {Qt::Key_End, "Nome: Colle 3"},
                 {Qt::Key_Left, "Nome: Colle 2"}};
    for (const auto &s : steps) {
        QTest::keyClick(f->Picture1, s.key);
        EXPECT_EQ(panel(f, "Nome"), QString::fromUtf8(s.name)) << s.key;
    }
    EXPECT_EQ(panel(f, "Data"), QStringLiteral("Data: 02/07/2020"));
    // Compared before the zoom below, which lays the chart out again and would change the image
    // anyway.
    EXPECT_EQ(chart, f->Picture1->Image());
    f->HScroll2->setValue(10);
    QTest::keyClick(f->Picture1, Qt::Key_End);
    // At zoom 10 the last effort lies outside the first viewport, so End has to move the pan bar
    // as well as the readout.
    EXPECT_GT(f->HScroll1->value(), 0);
    EXPECT_EQ(panel(f, "Nome"), QStringLiteral("Nome: Colle 3"));
}
