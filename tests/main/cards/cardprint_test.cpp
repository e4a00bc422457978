// The card printed on one framed page: the whole layout of a climb card on a
// recording surface, the description's wrap and its continuation on a new
// page, the athlete card by its controls' names, the gate, the error path, a
// real PDF through the print command, and the two token routines.
#include "card_fixture.h"

#include "main/cards/CardPrint.h"
#include "platform/gdi/PdfPrint.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/RecordingSurface.h"
#include "platform/vb/Files.h"
#include "support/DamagedDb.h"
#include "support/PdfReadBack.h"

#include <QFile>
#include <QPlainTextEdit>

using namespace bikeroutine;

namespace {

// A sheet of 12000 x 16800 twips whose user scale is twips: the recording
// surface's text is 10 twips wide per point and character, 20 high per point.
class RecordingTarget : public cards::PrintTarget
{
public:
    gdi::RecordingSurface surface{800, 1120, 15.0};
    int newPages = 0;
    int ended = 0;
    int killed = 0;
    bool failAtEnd = false;
    gdi::Surface &Surface() override { return surface; }
    double Width() const override { return 12000; }
    double Height() const override { return 16800; }
    void NewPage() override
    {
        ++newPages;
        pageStarts << surface.calls().size();
    }
    void EndDoc() override
    {
        if (failAtEnd)
            vb::Raise(482, QStringLiteral("Errore della stampante"));
        ++ended;
    }
    void KillDoc() override { ++killed; }
    QList<qsizetype> pageStarts;
};

// "text @x,y size b" for every Print, in order.
QStringList prints(const gdi::RecordingSurface &s, qsizetype from = 0, qsizetype to = -1)
{
    QStringList out;
    const auto &calls = s.calls();
    for (qsizetype i = from; i < (to < 0 ? calls.size() : to); ++i) {
        const auto &c = calls[i];
        if (c.op != QLatin1String("Print"))
            continue;
        out << QStringLiteral("%1 @%2,%3 %4%5")
                   .arg(c.text)
                   .arg(c.state.currentX)
                   .arg(c.state.currentY)
                   .arg(c.state.fontSize)
                   .arg(c.state.fontBold ? QStringLiteral(" b") : QString());
    }
    return out;
}

QString P(const QString &text, double x, double y, double size, bool bold = false)
{
    return QStringLiteral("%1 @%2,%3 %4%5").arg(text).arg(x).arg(y).arg(size).arg(bold ? QStringLiteral(" b") : QString());
}

} // namespace

class CardPrint : public CardTest
{
protected:
    frmDatiSal *openClimbs(testenv::SampleDb::Content content = testenv::SampleDb::Filled)
    {
        useDatabase(content);
        return open<frmDatiSal>(QStringLiteral("frmDatiSal"));
    }
    static void describe(QWidget *card, const QString &text)
    {
        card->findChild<QPlainTextEdit *>(QStringLiteral("txtDesc"))->setPlainText(text);
    }
    RecordingTarget target;
};

TEST_F(CardPrint, ClimbCardPageLayout)
{
    auto *card = openClimbs();
    box(card, "txtLink(0)")->setText("info@stelvio.it");
    box(card, "Text1(0)")->setText("02 555");   // shown, not yet saved
    describe(card, "Strada  stretta\nfinale duro");
    cards::PrintCard(card, target);

    const QStringList got = prints(target.surface);
    ASSERT_EQ(got.size(), 4 + 1 + 16 + 1 + 9 + 4);
    // Header and footer at 8 points; the right-hand texts end on the right margin.
    EXPECT_TRUE(got[0].startsWith(" Data: ")) << got[0].toStdString();
    EXPECT_TRUE(got[0].endsWith(" @600,840 8")) << got[0].toStdString();
    const auto time = target.surface.calls("Print")[1];
    EXPECT_TRUE(time.text.startsWith("Ore: ") && time.text.endsWith(" "));
    EXPECT_EQ(time.state.currentX, 11400 - 80 * time.text.size());
    const QString program = " " + App::EXEName() + " 2.0";
    EXPECT_EQ(got[2], P(program, 600, 15800, 8));
    EXPECT_EQ(got[3], P("Veloxia ", 11400 - 640, 15800, 8));

    const QStringList page = got.mid(4);
    const QStringList expected = {
        P("  Dati Generali  ", 4470, 1200, 18, true),
        P("Nome Salita:", 1250, 1920, 13, true), P("Salita Test", 3590, 1920, 13),
        P("Lunghezza:", 1250, 2310, 13, true), P("10 km.", 3590, 2310, 13),
        P("Pendenza media:   ", 7180, 2310, 13, true), P("6,0%", 9520, 2310, 13),
        P("Quota Iniziale:", 1250, 2700, 13, true), P("200 m.", 3590, 2700, 13),
        P("Quota Finale:", 1250, 3090, 13, true), P("800 m.", 3590, 3090, 13),
        P("Regione:", 1250, 3480, 13, true), P("Lombardia", 3590, 3480, 13),
        P(QString::fromUtf8("Località:"), 1250, 3870, 13, true), P("", 3590, 3870, 13),
        P("Provincia:", 1250, 4260, 13, true), P("", 3590, 4260, 13),
        // The second title stands at a fixed place, whatever the rows above.
        P("  Informazioni  ", 4560, 4800, 18, true),
        P("E-mail:", 1250, 5520, 13, true), P("info@stelvio.it", 3590, 5520, 13),
        P("Url:", 1250, 5910, 13, true), P("", 3590, 5910, 13),
        P("Telefono:", 1250, 6300, 13, true), P("02 555", 3590, 6300, 13),
        P("Fax:", 1250, 6690, 13, true), P("", 3590, 6690, 13),
        P("Descrizione:", 1250, 7080, 13, true),
        // Every piece starts with a blank; two blanks are one; the line break
        // starts the next line one regular line height lower.
        P(" Strada", 3590, 7080, 13), P(" stretta", 3590 + 910, 7080, 13),
        P(" finale", 3590, 7340, 13), P(" duro", 3590 + 910, 7340, 13),
    };
    EXPECT_EQ(page, expected);

    // Each title framed by four joined lines, as wide as the text with its blanks.
    const auto lines = target.surface.calls("Line");
    ASSERT_EQ(lines.size(), 8);
    const QVector<double> frame[] = {{4470, 1200, 7530, 1200}, {7530, 1200, 7530, 1560},
                                     {7530, 1560, 4470, 1560}, {4470, 1560, 4470, 1200}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].args, frame[i]) << i;
    EXPECT_EQ(lines[4].args, (QVector<double>{4560, 4800, 7440, 4800}));

    // The printer's font comes back; one page, ended.
    const auto sizes = target.surface.calls("FontSize");
    EXPECT_EQ(sizes.last().args.first(), 8);
    EXPECT_FALSE(target.surface.FontBold());
    EXPECT_EQ(target.surface.calls("FontName").first().text, "Times New Roman");
    EXPECT_EQ(target.ended, 1);
    EXPECT_EQ(target.newPages, 0);
    EXPECT_EQ(w->MousePointer(), forms::vbDefault);
}

TEST_F(CardPrint, RouteSecondSectionStartsWhereTheClimbsDoes)
{
    useDatabase();
    auto *route = open<frmDatiPerc>(QStringLiteral("frmDatiPerc"));
    cards::PrintCard(route, target);
    const QStringList got = prints(target.surface).mid(4);
    EXPECT_EQ(got[0], P("  Dati Generali  ", 4470, 1200, 18, true));
    // The value column by "Nome Percorso:   ".
    EXPECT_EQ(got[1], P("Nome Percorso:", 1250, 1920, 13, true));
    EXPECT_EQ(got[2], P("Giro del lago", 3460, 1920, 13));
    EXPECT_EQ(got[5], P("Periodo:", 1250, 2700, 13, true));
    EXPECT_EQ(got[6], P("Estate", 3460, 2700, 13));
    EXPECT_TRUE(got.contains(P("  Informazioni  ", 4560, 4800, 18, true)));
    EXPECT_EQ(got.last(), P("Descrizione:", 1250, 7080, 13, true));   // an empty description prints nothing
}

TEST_F(CardPrint, DescriptionWrapsAtTheLimitAndGoesOnToANewPage)
{
    auto *card = openClimbs();
    // The limit is 10800 - 3590 - 130 = 7080 twips: 54 characters of 130.
    const QString long50 = QString(49, QLatin1Char('x'));     // " " + 49: 6500
    const QString word5 = QStringLiteral("abcd");              // " abcd": 650, 7150 in all: over
    const QString huge = QString(70, QLatin1Char('w'));       // wider than the limit alone
    describe(card, long50 + " " + word5 + " " + huge + "\r\n\n" + "fine");
    cards::PrintCard(card, target);
    QStringList got = prints(target.surface);
    const int at = int(got.indexOf(P("Descrizione:", 1250, 7080, 13, true)));
    ASSERT_GE(at, 0);
    got = got.mid(at + 1);
    const QStringList expected = {
        P(" " + long50, 3590, 7080, 13),
        P(" " + word5, 3590, 7340, 13),     // past the limit: the next line
        P(" " + huge, 3590, 7600, 13),      // never split, on a line of its own
        P(" fine", 3590, 8120, 13),         // CR LF and LF: one empty line between
    };
    EXPECT_EQ(got, expected);

    // A description longer than the page: the lines stop above the footer and
    // go on at the top of a new page under its own header and footer.
    RecordingTarget pages;
    QStringList many;
    for (int i = 1; i <= 60; ++i)
        many << QStringLiteral("riga%1").arg(i);
    describe(card, many.join(QLatin1Char('\n')));
    cards::PrintCard(card, pages);
    ASSERT_EQ(pages.newPages, 1);
    EXPECT_EQ(pages.ended, 1);
    const auto all = pages.surface.calls();
    const qsizetype second = pages.pageStarts.first();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].op == QLatin1String("Print") && all[i].state.fontSize == 13)
            EXPECT_LE(all[i].state.currentY + 260, 15800) << all[i].text.toStdString();
    const QStringList first = prints(pages.surface, 0, second);
    const QStringList next = prints(pages.surface, second);
    EXPECT_TRUE(first.last().startsWith(" riga")) << first.last().toStdString();
    EXPECT_TRUE(next[0].startsWith(" Data: "));
    EXPECT_TRUE(next[3].startsWith("Veloxia "));
    const QString lastOnFirst = first.last().section(QLatin1Char(' '), 1, 1);
    const int n = lastOnFirst.mid(4).toInt();
    EXPECT_EQ(next[4], P(QStringLiteral(" riga%1").arg(n + 1), 3590, 1200, 13));
    EXPECT_TRUE(next.last().startsWith(" riga60 "));
}

TEST_F(CardPrint, AthleteCardByTheNamesOfItsControls)
{
    // The athlete card as the printout sees it: a window of that name with
    // its ten boxes, the count and the add-confirm button.
    QWidget card;
    card.setObjectName(QStringLiteral("frmDatiPers"));
    const char *values[] = {"ROSSI", "Rossi", "Mario", "01/02/1970", "60", "70", "180", "10", "2,12", "1500"};
    for (int i = 0; i < 10; ++i) {
        auto *e = new QLineEdit(QString::fromLatin1(values[i]), &card);
        e->setObjectName(QStringLiteral("txtFields(%1)").arg(i));
    }
    (new QLabel(QStringLiteral("4"), &card))->setObjectName(QStringLiteral("lblNumero"));
    auto *update = new QPushButton(&card);
    update->setObjectName(QStringLiteral("cmdUpdate"));
    update->setEnabled(false);

    cards::PrintCard(&card, target);
    const QStringList got = prints(target.surface).mid(4);
    // Value column: 1250 + "Frequenza di pedalata:   " (25 x 130).
    const double v = 1250 + 25 * 130;
    const QStringList expected = {
        P("  Dati Personali  ", 6000 - 1620, 1200, 18, true),
        P("Codice Personale:", 1250, 1920, 13, true), P("ROSSI", v, 1920, 13),
        P("Cognome:", 1250, 2310, 13, true), P("Rossi", v, 2310, 13),
        P("Nome:   ", 1250, 2700, 13, true), P("Mario", v, 2700, 13),
        P("Data di nascita:", 1250, 3090, 13, true), P("01/02/1970", v, 3090, 13),
        P("Peso corporeo:", 1250, 3480, 13, true), P("60 kg.", v, 3480, 13),
        P("Frequenza di pedalata:", 1250, 3870, 13, true), P("70 rpm.", v, 3870, 13),
        P("Freq. Cardiaca Max.:", 1250, 4260, 13, true), P("180 bpm.", v, 4260, 13),
        P("Peso bici + accessori:", 1250, 4650, 13, true), P("10 kg.", v, 4650, 13),
        P("Circonferenza ruota:", 1250, 5040, 13, true), P("2,12 m.", v, 5040, 13),
        P("km. parziali percorsi:", 1250, 5430, 13, true), P("1500 km.", v, 5430, 13),
    };
    EXPECT_EQ(got, expected);

    // An empty field prints its unit alone.
    card.findChild<QLineEdit *>(QStringLiteral("txtFields(4)"))->clear();
    RecordingTarget again;
    cards::PrintCard(&card, again);
    EXPECT_TRUE(prints(again.surface).contains(P(" kg.", v, 3480, 13)));
}

TEST_F(CardPrint, NothingOnAnEmptyTableOrWhileAddingAndTheErrorPath)
{
    auto *card = openClimbs();
    click(card, "cmdAdd");
    cards::PrintCard(card, target);
    EXPECT_TRUE(target.surface.calls().isEmpty());
    EXPECT_EQ(w->MousePointer(), forms::vbDefault);
    click(card, "cmdRefresh");

    // A printer that fails: the document is dropped and the error shown.
    target.failAtEnd = true;
    dialogs->msgBox(forms::vbOK, "Errore della stampante");
    cards::PrintCard(card, target);
    EXPECT_EQ(target.killed, 1);
    EXPECT_EQ(dialogs->shown().last().style & 0x70, forms::vbExclamation);
    EXPECT_EQ(w->MousePointer(), forms::vbDefault);

    click(card, "cmdClose");
    db.reset();
    DbBike.reset();
    auto *empty = openClimbs(testenv::SampleDb::Empty);
    RecordingTarget none;
    cards::PrintCard(empty, none);
    EXPECT_TRUE(none.surface.calls().isEmpty());
    EXPECT_EQ(none.ended, 0);
}

TEST_F(CardPrint, NoToThePrintQuestionPrintsTheCardToPdf)
{
    gdi::Printer &printer = gdi::CurrentPrinter();
    if (!printer.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    openClimbs();
    expectNoPrintsTheCardToPdf("Desideri la stampa di tutte le Salite?", "scheda.pdf");
}

// A card printed to a PDF file looks as the printer's painter draws it, and
// reads back what it shows whatever the script, as a table does: fonts
// embedded as subsets that map their glyphs to text.
TEST_F(CardPrint, APdfCardLooksAsThePaintersPageAndReadsBackAsShown)
{
    gdi::Printer &printer = gdi::CurrentPrinter();
    if (!printer.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    if (const QString missing = pdfread::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing) << " missing (scripts/setup installs it)";
    auto *card = openClimbs();
    describe(card, QStringLiteral("Strada stretta, tornanti\nfinale duro: 12% negli ultimi 800 m."));
    auto print = [&](bool ownWriter, const QString &name) {
        gdi::PdfPrint::OwnWriter(ownWriter);
        const QString pdf = folder.file(name);
        printer.SetOutputFileName(pdf);
        cards::PrintCard(card);
        printer.SetOutputFileName(QString());
        gdi::PdfPrint::OwnWriter(true);
        return pdf;
    };
    const QList<QImage> a = pdfread::Pages(print(true, QStringLiteral("scheda.pdf")), folder.file(QStringLiteral("a")), 100);
    const QList<QImage> b = pdfread::Pages(print(false, QStringLiteral("pittore.pdf")), folder.file(QStringLiteral("b")), 100);
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    ASSERT_EQ(a[0].size(), b[0].size());
    // The header's time may have turned a second between the two.
    EXPECT_LE(pdfread::Differing(a[0], b[0]), qint64(a[0].width()) * a[0].height() / 2000);

    const QStringList &hostile = pdfread::Hostile();
    const char *boxes[] = {"txtFields(0)", "Text2(0)", "Text2(2)", "Text2(1)",
                           "txtLink(0)",   "txtLink(1)", "Text1(0)", "Text1(1)"};
    for (int i = 0; i < 8; ++i) {
        box(card, boxes[i])->setText(hostile[i]);
        ASSERT_EQ(text(card, boxes[i]), hostile[i]) << boxes[i];
    }
    describe(card, hostile[8]);
    const QString ours = print(true, QStringLiteral("ostile.pdf"));
    pdfread::ExpectWellFormed(ours);
    const QString raw = pdfread::Lines(ours, true).join(QLatin1Char('\n'));
    const QString read = pdfread::Lines(ours, false).join(QLatin1Char('\n'));
    for (const QString &h : hostile) {
        const QString t = pdfread::AsRead(h);
        EXPECT_TRUE((pdfread::RightToLeft(t) ? read : raw).contains(t))
            << qPrintable(t) << "\n in:\n" << qPrintable(pdfread::RightToLeft(t) ? read : raw);
    }
    for (const pdfread::Font &f : pdfread::Fonts(ours)) {
        EXPECT_TRUE(f.embedded && f.subset && f.unicode) << qPrintable(f.name);
        EXPECT_TRUE(f.name.contains(QLatin1Char('+'))) << qPrintable(f.name);
    }
}

TEST(Tokens, NextTokenAndNextLineToken)
{
    const struct { const char *text; const char *piece; const char *rest; } blanks[] = {
        {"uno due", "uno", "due"}, {" due", "", "due"}, {"uno", "uno", ""}, {"", "", ""}, {"a  b", "a", " b"},
    };
    for (const auto &c : blanks) {
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(NextToken(text, " "), QString::fromLatin1(c.piece)) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.text;
    }
    // A word with a break in it: the part, the break, the other part.
    QString word = QStringLiteral("ab\r\ncd\r\n");
    QStringList pieces;
    while (!word.isEmpty())
        pieces << NextLineToken(word, "\r\n");
    EXPECT_EQ(pieces, (QStringList{"ab", "\r\n", "cd", "\r\n"}));
    word = QStringLiteral("a\rb\nc");   // a lone CR or LF is part of the word
    EXPECT_EQ(NextLineToken(word, "\r\n"), "a\rb\nc");
    EXPECT_TRUE(word.isEmpty());
    // Positions beyond 16 bits are no limit.
    QString big = QString(40000, QLatin1Char('x')) + QStringLiteral(" y");
    EXPECT_EQ(NextToken(big, " ").size(), 40000);
    EXPECT_EQ(big, "y");
}

// A card printed to a file that is not a PDF, a database whose header was
// damaged: No to the question that names it leaves it byte for byte, Yes
// prints over it.
TEST_F(CardPrint, PrintingOverAFileThatIsNoPdfAsksFirst)
{
    gdi::Printer &printer = gdi::CurrentPrinter();
    if (!printer.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    openClimbs();
    const QString damaged = folder.file(QStringLiteral("Bici.mdb"));
    const QByteArray before = testenv::HeaderDamagedDb(damaged);
    printer.SetOutputFileName(damaged);
    dialogs->msgBox(forms::vbNo, QStringLiteral("Desideri la stampa di tutte le Salite?"))
        .msgBox(forms::vbNo, vb::ReplaceQuestion(damaged, vb::FileKind::Pdf))
        .msgBox(forms::vbOK, QStringLiteral("Stampa non eseguita"));
    datawindows::mnuPrint_Click();
    EXPECT_EQ(testenv::FileBytes(damaged), before);
    EXPECT_FALSE(printer.HasDocument());
    dialogs->msgBox(forms::vbNo, QStringLiteral("Desideri la stampa di tutte le Salite?"))
        .msgBox(forms::vbYes, vb::ReplaceQuestion(damaged, vb::FileKind::Pdf));
    datawindows::mnuPrint_Click();
    printer.SetOutputFileName(QString());
    EXPECT_TRUE(testenv::FileBytes(damaged).startsWith("%PDF-"));
    EXPECT_EQ(dialogs->remaining(), 0);
}
