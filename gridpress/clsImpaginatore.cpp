/*
 * Lays out a report page by page as print commands sent to a clsStampante. InitDimensioniStd comes
 * first: it splits the titles, measures the font and divides the sheet into header, body and
 * footer, which are Regioni 0, 1 and 2. Text is then placed by column number, with -1 for the
 * full-width field, and NuovaLinea moves down and closes the page when the footer is near. The
 * cell methods work from the current line and put the cursor back on it, so fill, frame and text
 * can share one place.
 */
#include "gridpress/clsImpaginatore.h"

#include "gridpress/Globale.h"
#include "gridpress/tykTPrt.h"
#include "platform/vb/vb.h"

#include <cmath>

namespace gridpress {

namespace {
constexpr int errSubscript = 9;
}

clsImpaginatore::clsImpaginatore(Superficie &stampante) : Stampante(std::make_unique<clsStampante>(stampante)) {}

clsImpaginatore::~clsImpaginatore()
{
    TPrt = nullptr;
    Stampante.reset();
    Campi.clear();
    NrCampi_ = 0;
}

// Only stores the choice; ReimpostaFont sends it to the printer. The result is always false and
// says nothing about the font.
bool clsImpaginatore::ImpostaFont(const QString &FontName, float FontSize, bool FontBold, bool FontItalic,
                                  bool BigCells)
{
    ipFontName = FontName;
    ipFontSize = Intero(FontSize);
    ipFontBold = FontBold;
    ipFontItalic = FontItalic;
    ipBigCells = BigCells;
    // Choosing a font also turns frames on; while this flag is off, the cell frames and fills and
    // the header outline are not drawn.
    ipIncasellato = true;
    return false;
}

bool clsImpaginatore::ReimpostaFont()
{
    bool risultato = true;
    // An empty name or a zero size means no font was chosen: nothing is sent and the result stays
    // true. Size and attributes follow only if the face is accepted.
    if (!ipFontName.isEmpty() && ipFontSize != 0) {
        if (Stampante->PrintFontName(ipFontName)) {
            Stampante->PrintFontSize(static_cast<float>(ipFontSize));
            Stampante->PrintFontAttr(FlagPrt(ipFontBold), FlagPrt(ipFontItalic));
        } else {
            risultato = false;
        }
    }
    return risultato;
}

bool clsImpaginatore::InitDimensioniStd(int locNrCampi, const QString &Titolo, int HCTitolo, int HCPiede)
{
    UserCancel = false;
    // One slot more than the columns: slot 0 is field -1, so column 0 sits in slot 1 and three
    // columns need four slots.
    Campi.assign(static_cast<size_t>(std::max(locNrCampi, 0)) + 1, DatiCampo{});
    NrCampi_ = locNrCampi;

    Titoli_.clear();
    QString resto = Titolo;
    // The first empty piece ends the list, be it the end of the text or a doubled separator:
    // "A|B||C" gives only A and B.
    while (Titoli_.size() < 1000) {
        const QString riga = Globale::EstraiToken(resto, QStringLiteral("|"));
        if (riga.isEmpty())
            break;
        Titoli_.append(riga);
    }
    const int NrTitoli = static_cast<int>(Titoli_.size());
    // A negative height asks for the default: a line per title, one more because the first title
    // takes two, and one spare. Three titles give 5 lines.
    if (HCTitolo < 0)
        HCTitolo = NrTitoli + 2;
    if (HCPiede < 0)
        HCPiede = 2;

    // The font must be set before measuring, since the line height and all region heights follow
    // from it.
    ReimpostaFont();

    HFont = Stampante->PrintGetHText(QStringLiteral("Tykg"));
    // Average width of a character, taken over four letters.
    LFont = Stampante->PrintGetLenText(QStringLiteral("Wieg")) / 4;
    AddCella_H = HFont / 2;
    AddCella_L = LFont / 2;

    std::int32_t W = 0, Hs = 0;
    Stampante->PrintGetDimFoglio(W, Hs);

    // The Real values are the region as it is framed; X and Y are where printing starts. They are
    // set apart only in the body with big cells.
    DatiRegione &testata = Regioni[0];
    DatiRegione &corpo = Regioni[1];
    DatiRegione &piede = Regioni[2];
    testata = DatiRegione{};
    testata.RealL = W;
    testata.RealH = Intero(static_cast<double>(HCTitolo) * HFont);
    testata.X = testata.RealX;
    testata.Y = testata.RealY;
    testata.H = testata.RealH;
    testata.L = testata.RealL;

    piede = DatiRegione{};
    piede.RealH = Intero(static_cast<double>(HCPiede) * HFont);

    corpo = DatiRegione{};
    corpo.RealY = Somma(testata.RealY, testata.RealH);
    corpo.RealL = W;
    // The body gets what header and footer leave: on a sheet 16000 high with lines of 240, 5
    // header lines and 2 footer lines leave 14320.
    corpo.RealH = Hs - testata.RealH - piede.RealH;
    corpo.X = corpo.RealX;
    corpo.Y = corpo.RealY;
    corpo.H = corpo.RealH;
    corpo.L = corpo.RealL;
    if (ipBigCells) {
        // BoxCella lifts a big cell's frame by half a line, so the body starts half a line lower
        // to keep the first frame off the header. The height shrinks by as much, so the bottom
        // edge stays put.
        corpo.Y = Intero(corpo.RealY + HFont / 2.0);
        corpo.H = Intero(corpo.RealH - HFont / 2.0);
    }

    piede.RealY = Somma(corpo.RealY, corpo.RealH);
    piede.RealL = W;
    piede.X = piede.RealX;
    piede.Y = piede.RealY;
    piede.H = piede.RealH;
    piede.L = piede.RealL;

    Campi[0].Pos = corpo.X;
    Campi[0].Len = corpo.L;

    ActualNrPagina = TPrt ? TPrt->PageNumberStart() : 1;
    if (TPrt)
        TPrt->RaiseNewPageStart(ActualNrPagina, &UserCancel);
    // The event handler can cancel the job through UserCancel. The first page's header is not
    // printed here; that is left to PaginaInitDefoult.
    return !UserCancel;
}

void clsImpaginatore::PaginaInitDefoult()
{
    catStampaDelPiede = false;
    Stampante->PrintCurrentX(Regioni[0].X);
    Stampante->PrintCurrentY(Regioni[0].Y);
    for (int i = 0; i < Titoli_.size(); ++i) {
        if (i == 0) {
            StampaInCampo(Titoli_[i], -1, ftCentro | ftGrassetto | ftDoppio);
            // The first title is printed at double size and so moves down two lines, the others
            // one.
            NuovaLinea();
        } else {
            StampaInCampo(Titoli_[i], -1, ftCentro);
        }
        NuovaLinea();
    }
    if (ipIncasellato)
        ContornaRegione(Regioni[0]);
    Prt_Last_Y_Testata = static_cast<float>(Stampante->PrintGetCurrentY());
    // The body starts at its fixed place, however many lines the titles took.
    Stampante->PrintCurrentY(Regioni[1].Y);
}

void clsImpaginatore::PaginaPiedeDefault()
{
    // Set before the event, so that neither the handler's lines nor the footer's own make
    // NuovaLinea start another page break.
    catStampaDelPiede = true;
    if (TPrt)
        TPrt->RaiseNewPageEnd(ActualNrPagina, &UserCancel);
    // Placed after the event, because a handler that prints may have moved the cursor.
    Stampante->PrintCurrentY(Regioni[2].Y);
    // Footer properties are read now, so a handler's change applies from this page on.
    const tykTPrt *c = TPrt.data();
    StampaInCampo(c ? c->FootText() : QString(), -1, 0);
    if (c ? c->DateOnFoot() : true) {
        // A start time that was not set leaves the label without a date.
        const QString data = OraInizioStampa.isNull()
            ? QString()
            : vb::Format(OraInizioStampa, c ? c->DateFormat() : QStringLiteral("dd/mm/yy hh:nn"));
        StampaInCampo((c ? c->DateText() : QStringLiteral("Stampa del ")) + data, -1, ftDestra | ftZeroOtto);
    }
    NuovaLinea();
    if (c ? c->PageNumber() : true)
        StampaInCampo((c ? c->PageNumberText() : QStringLiteral("Pag. ")) + QString::number(ActualNrPagina), -1,
                      ftDestra);
    catStampaDelPiede = false;
}

// Altezza is a number of lines and may be changed: a cell as tall as the body or taller is
// shortened and accepted, a smaller one is only tested against the room under the cursor.
bool clsImpaginatore::CiStaCampoHInPagina(std::int32_t &Altezza)
{
    const DatiRegione &corpo = Regioni[1];
    const double alta = static_cast<double>(HFont) * Altezza;
    if (alta < corpo.H) {
        const std::int32_t y = Stampante->PrintGetCurrentY();
        return alta + y < static_cast<double>(corpo.Y) + corpo.H;
    }
    // A cell taller than the whole body is clipped to the lines below the cursor.
    const std::int32_t y = Stampante->PrintGetCurrentY();
    const std::int32_t riga = Intero(HFont);
    // Raises the Basic error by hand, since an integer division by zero is undefined in C++.
    if (riga == 0)
        vb::Raise(vb::errDivisionByZero);
    // Summed in 64 bits so that it cannot overflow. With 5000 twips left and lines of 240, 20
    // lines fit and Altezza becomes 19.
    const std::int64_t spazio = static_cast<std::int64_t>(corpo.RealY) + corpo.H - y;
    Altezza = static_cast<std::int32_t>(spazio / riga) - 1;
    return true;
}

void clsImpaginatore::NuovaLinea()
{
    if (Stampante->PrintNuovaLinea()) {
        if (!catStampaDelPiede)
            SaltoPagina();
        return;
    }
    const std::int32_t y = Stampante->PrintGetCurrentY();
    // Breaks when one more line would reach the footer: with the footer at 15520 and lines of 240,
    // from 15280 on.
    if (static_cast<double>(y) + HFont >= Regioni[2].RealY && !catStampaDelPiede)
        SaltoPagina();
}

void clsImpaginatore::NuovaLineaCampo(std::int32_t H_Casella)
{
    // A big cell is framed one line taller than its text, so a cell of 2 lines moves down 3. Each
    // step can break the page.
    const std::int32_t n = ipBigCells ? H_Casella + 1 : H_Casella;
    for (std::int32_t i = 0; i < n; ++i)
        NuovaLinea();
}

void clsImpaginatore::SaltoPagina()
{
    SaltoPaginaModoNewPage(true);
}

void clsImpaginatore::SaltoPaginaModoNewPage(bool catInitNewPage)
{
    // A break asked while the next page's header is being printed is not
    // taken: it could only open page after page.
    if (!(HFont < Regioni[1].H) || inSalto_)
        return;
    // Clears the flag on every way out, so an exception during the break does not block all later
    // ones.
    struct Guardia {
        bool &b;
        explicit Guardia(bool &x) : b(x) { b = true; }
        ~Guardia() { b = false; }
    } guardia(inSalto_);
    // The order matters: the footer goes on the page still open, with the old number. The number
    // rises after the new page, and the start event gets the new one.
    PaginaPiedeDefault();
    Stampante->PrintNewPage();
    ActualNrPagina = Somma(ActualNrPagina, 1);
    if (TPrt)
        TPrt->RaiseNewPageStart(ActualNrPagina, &UserCancel);
    if (catInitNewPage)
        PaginaInitDefoult();
}

void clsImpaginatore::StampaInCampo(const QString &Testo, int ixCampo, std::int32_t CMD)
{
    const DatiCampo campo = Campo(ixCampo);
    float fattore = 0;
    // If several size flags are set, the first match wins, so 0.7 goes before double size.
    if (CMD & ftZeroSette)
        fattore = 0.7f;
    else if (CMD & ftZeroOtto)
        fattore = 0.8f;
    else if (CMD & ftUnoEMezzo)
        fattore = 1.5f;
    else if (CMD & ftDoppio)
        fattore = 2.0f;
    float base = 0;
    // Stays -1 when no size flag is given, and is passed on like that in place of a size.
    float nuova = -1;
    if (fattore != 0) {
        base = Stampante->PrintGetFontSize();
        nuova = base * fattore;
    }

    std::int32_t x = campo.Pos;
    if (CMD & (ftCentro | ftDestra)) {
        // The new size has to be in force before the text is measured, or the text would be placed
        // by its width at normal size.
        if (fattore != 0)
            Stampante->PrintFontSize(nuova);
        const double w = Stampante->PrintGetLenText(Testo);
        // In a field at 1000 and 4000 wide, a text of 1500 starts at 2250 when centred and at 3500
        // when set right. With both flags, centring wins.
        if (CMD & ftCentro)
            x = Intero(campo.Pos + (campo.Len - w) / 2.0);
        else
            x = Intero(campo.Len - w + campo.Pos);
    }
    const std::int32_t y = Stampante->PrintGetCurrentY();
    Stampante->PrintPrintAttr(x, y, nuova, FlagPrt(CMD & ftCorsivo), FlagPrt(CMD & ftGrassetto), Testo);
    if (CMD & (ftGrassetto | ftCorsivo))
        Stampante->PrintFontAttr(0, 0);
    if (fattore != 0) {
        // Returns to the earlier size and to the line the text started on, so the next NuovaLinea
        // starts from there.
        Stampante->PrintFontSize(base);
        Stampante->PrintCurrentY(y);
    }
    // Underlines lie one normal line height below the start of the text, whatever size it was
    // printed in.
    const std::int32_t sotto = Intero(y + static_cast<double>(HFont));
    if (CMD & ftSottolineatoTratteggio) {
        Stampante->PrintDrawStyle(1);
        Stampante->PrintLine(campo.Pos, sotto, Somma(campo.Pos, campo.Len), sotto);
        Stampante->PrintCurrentY(y);
    }
    if (CMD & ftSottolineato) {
        Stampante->PrintDrawStyle(0);
        Stampante->PrintLine(campo.Pos, sotto, Somma(campo.Pos, campo.Len), sotto);
        Stampante->PrintCurrentY(y);
    }
}

void clsImpaginatore::StampaCella(std::int32_t Y, const QString &Text, int ixCampo, std::int32_t Flags)
{
    const std::int32_t y0 = Stampante->PrintGetCurrentY();
    // Y counts lines down from the cursor and is not a position in twips. The steps can break the
    // page, so the caller should first make sure the row fits.
    for (std::int32_t i = 0; i < Y; ++i)
        NuovaLinea();
    StampaInCampo(Text, ixCampo, Flags);
    // Back to the top of the row, so the next cell starts at the same height.
    Stampante->PrintCurrentY(y0);
}

void clsImpaginatore::BoxCella(std::int32_t Altezza, int ixCampo, std::int32_t &top, std::int32_t &height) const
{
    const std::int32_t y = const_cast<clsStampante &>(*Stampante).PrintGetCurrentY();
    if (ipBigCells) {
        // For a cell of 2 lines at 3000 with lines of 240, the plain frame starts at 3000 and is
        // 480 high. The big one starts at 2880 and is 720 high, half a line of air above and
        // below.
        top = Intero(y - static_cast<double>(AddCella_H));
        height = Intero((static_cast<double>(Altezza) + 1) * HFont);
    } else {
        top = y;
        height = Intero(static_cast<double>(Altezza) * HFont);
    }
    (void)ixCampo;
}

void clsImpaginatore::ContornaCella(std::int32_t Altezza, int ixCampo)
{
    if (!ipIncasellato)
        return;
    const DatiCampo campo = Campo(ixCampo);
    const std::int32_t y = Stampante->PrintGetCurrentY();
    std::int32_t top = 0, height = 0;
    BoxCella(Altezza, ixCampo, top, height);
    Stampante->PrintDrawWidth(2);
    Stampante->PrintBox(campo.Pos, top, campo.Len, height);
    // Back to the thin pen; left at 2, it would thicken the underlines drawn later.
    Stampante->PrintDrawWidth(1);
    Stampante->PrintCurrentY(y);
}

void clsImpaginatore::ContornaCellaSpesso(std::int32_t Altezza, int ixCampo)
{
    if (!ipIncasellato)
        return;
    const DatiCampo campo = Campo(ixCampo);
    const std::int32_t y = Stampante->PrintGetCurrentY();
    std::int32_t top = 0, height = 0;
    BoxCella(Altezza, ixCampo, top, height);
    // The thick border grows with the font, a ninth of a line: a line height of 270 gives 30
    // twips.
    Stampante->PrintDrawWidthTwips(Intero(HFont / 9.0));
    Stampante->PrintBox(campo.Pos, top, campo.Len, height);
    Stampante->PrintDrawWidth(1);
    Stampante->PrintCurrentY(y);
}

void clsImpaginatore::ColoraCella(std::int32_t Altezza, int ixCampo, std::int32_t Colore)
{
    if (!ipIncasellato)
        return;
    const DatiCampo campo = Campo(ixCampo);
    const std::int32_t y = Stampante->PrintGetCurrentY();
    std::int32_t top = 0, height = 0;
    BoxCella(Altezza, ixCampo, top, height);
    Stampante->PrintDrawWidth(2);
    // Colour a cell before printing its text, as a fill drawn afterwards would cover it.
    Stampante->PrintBoxFilled(campo.Pos, top, campo.Len, height, Colore);
    Stampante->PrintDrawWidth(1);
    Stampante->PrintCurrentY(y);
}

void clsImpaginatore::ContornaRegione(const DatiRegione &r)
{
    const std::int32_t y = Stampante->PrintGetCurrentY();
    Stampante->PrintDrawWidth(2);
    // Frames the Real area, which big cells do not shrink.
    Stampante->PrintBox(r.RealX, r.RealY, r.RealL, r.RealH);
    Stampante->PrintDrawWidth(1);
    Stampante->PrintCurrentY(y);
}

const DatiRegione &clsImpaginatore::Regione(int ix) const
{
    if (ix < 0 || ix > 2)
        vb::Raise(errSubscript);
    return Regioni[ix];
}

DatiCampo &clsImpaginatore::Campo(int ix)
{
    // Field -1 is valid and reads slot 0; column 2 reads slot 3. With an empty table every index
    // raises the error.
    if (ix < -1 || ix >= NrCampi_ || Campi.empty())
        vb::Raise(errSubscript);
    return Campi[static_cast<size_t>(ix + 1)];
}

const DatiCampo &clsImpaginatore::Campo(int ix) const
{
    // Shares the checked lookup; nothing is written through the cast.
    return const_cast<clsImpaginatore *>(this)->Campo(ix);
}

std::int32_t clsImpaginatore::CLen(int ix) const { return Campo(ix).Len; }
// InitDimensioniStd fills in only field -1, so the caller sets each column's width and position
// through these setters before printing in it.
void clsImpaginatore::CLen(int ix, std::int32_t valore) { Campo(ix).Len = valore; }
std::int32_t clsImpaginatore::CPos(int ix) const { return Campo(ix).Pos; }
void clsImpaginatore::CPos(int ix, std::int32_t valore) { Campo(ix).Pos = valore; }

} // namespace gridpress
