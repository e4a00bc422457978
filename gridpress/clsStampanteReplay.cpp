// The two replays of a recorded job: one page onto the preview sheet, the
// whole list onto the printer.
#include "gridpress/clsStampante.h"

#include "gridpress/Globale.h"
#include "platform/vb/vb.h"

#include <cmath>
#include <exception>

namespace gridpress {

// What a page's replay must remember between commands. Small sizes are shown in a substitute face
// without bold or italic, so the job's own wishes are kept here to be restored when the size grows
// again.
struct StatoAnteprima
{
    float s = 1.0f;       // shown sheet / real page
    float f = 0.97f;      // font factor
    QString fontName;     // the face the job asked for last
    std::int16_t bold = 0;
    std::int16_t italic = 0;
    bool trappa = false;  // from the first font name on, failing steps are skipped
};

void clsStampante::MostraComandoSconosciuto() const
{
    Globale::MsgBoxOk(QStringLiteral("Errore, Comando Prt sconosciuto!"));
}

void clsStampante::DebugAttuaStampaStampante()
{
    // The flag is set by AddCmd, so a job with known codes costs no walk; otherwise a message
    // appears for each unknown command.
    if (!CodiciIgnoti)
        return;
    ComandoPrt c;
    for (std::int32_t i = 0; GetCmd(i, c); ++i) {
        if (!CodiceNoto(c.Codice))
            MostraComandoSconosciuto();
    }
}

namespace {
void RegolaNome(Superficie &pic, StatoAnteprima &st, const QString &nome)
{
    st.fontName = nome;
    // Set before the font is touched, but the caller has already chosen its path, so an error in
    // this first step still reaches it.
    st.trappa = true;
    // A refused face is replaced according to the size now on the sheet, while st.fontName keeps
    // the one asked for, so RegolaDimensione can try it again.
    if (!pic.SetFontName(nome))
        pic.SetFontName(pic.FontSize() < 7 ? QStringLiteral("Small Fonts") : QStringLiteral("Arial"));
}

void RegolaDimensione(Superficie &pic, StatoAnteprima &st, float sz)
{
    // With the sheet at half size f is 0.485: 12 pt becomes 5.82 and goes to Small Fonts, while 20
    // pt becomes 9.7 and keeps its face.
    const float scalata = sz * st.f;
    if (scalata < 7.0f) {
        pic.SetFontName(QStringLiteral("Small Fonts"));
        pic.SetFontBold(false);
        pic.SetFontItalic(false);
    } else if (pic.FontName() != st.fontName) {
        pic.SetFontName(st.fontName);
        // Bold and italic were switched off with the small face, so they come back together with
        // the name.
        pic.SetFontBold(st.bold != 0);
        pic.SetFontItalic(st.italic != 0);
    }
    pic.SetFontSize(scalata);
    // The 0.01 is added to the size the sheet reports, as the recorder does on the printer.
    pic.SetFontSize(std::nearbyint((pic.FontSize() + 0.01) * 10000.0) / 10000.0);
}

void RegolaAttributi(Superficie &pic, StatoAnteprima &st, std::int32_t b, std::int32_t i)
{
    // Stored even when the size is too small to show them, so a later larger size can bring them
    // back.
    st.bold = static_cast<std::int16_t>(b);
    st.italic = static_cast<std::int16_t>(i);
    if (pic.FontSize() >= 8) {
        pic.SetFontBold(b != 0);
        pic.SetFontItalic(i != 0);
    } else {
        pic.SetFontBold(false);
        pic.SetFontItalic(false);
    }
}

void RegolaNuovaLinea(Superficie &s, const DatiFoglio &copia)
{
    const double h = s.TextHeight(QStringLiteral("Mg"));
    const double fondo = static_cast<double>(copia.AltezzaUtile) + copia.MargineAlto;
    // A line that would pass the bottom is pulled up to end on it: with the bottom at 15000 and a
    // height of 240, a cursor at 14900 goes to 14760.
    if (s.CurrentY() + h > fondo)
        s.SetCurrentY(fondo - h);
    else
        s.SetCurrentY(s.CurrentY() + h);
    s.SetCurrentX(copia.MargineSx);
}
} // namespace

// Carries out one command on either surface. Positions already include the margins from recording;
// anteprima selects scaled pens and adjusted fonts for the sheet, or the recorded values for the
// printer.
void clsStampante::EseguiComando(Superficie &s, const ComandoPrt &c, DatiFoglio &copia, bool anteprima,
                                 StatoAnteprima &st)
{
    const auto &P = c.Par;
    switch (c.Codice) {
    case PT_BOX:
        s.Riquadro(P[0], P[1], P[2], P[3]);
        break;
    case PT_BOXFILL:
        if (anteprima)
            s.Box(P[0], P[1], P[2], P[3], c.Valore);
        else
            s.BoxFilled(P[0], P[1], P[2], P[3], c.Valore);
        break;
    case PT_CIRCLE:
        s.Circle(P[0], P[1], P[2]);
        break;
    case PT_DRAWSTYLE:
        s.SetDrawStyle(anteprima ? P[0] : Int16(P[0]));
        break;
    case PT_DRAWWIDTH:
        if (anteprima) {
            // Scales the pen with the sheet and keeps at least 1: width 1 at scale 0.3 rounds to 0
            // and is drawn as 1.
            std::int32_t w = Intero(P[0] * static_cast<double>(st.s));
            s.SetDrawWidth(w <= 0 ? 1 : w);
        } else {
            s.SetDrawWidth(Int16(P[0]));
        }
        break;
    case PT_FONTATTR:
        if (anteprima) {
            RegolaAttributi(s, st, P[0], P[1]);
        } else {
            s.SetFontBold(P[0] != 0);
            s.SetFontItalic(P[1] != 0);
        }
        break;
    case PT_LINE:
        s.Line(P[0], P[1], P[2], P[3]);
        break;
    case PT_MARGINI:
        // Margins change in the copy, not in Foglio, so another replay of the job starts from the
        // same values.
        copia.MargineSx = P[0];
        copia.MargineDx = P[1];
        copia.MargineAlto = P[2];
        copia.MargineBasso = P[3];
        copia.AltezzaUtile = copia.AltezzaReale - P[2] - Foglio.MargineBasso;
        break;
    case PT_SET_X:
        s.SetCurrentX(P[0]);
        break;
    case PT_SET_Y:
        s.SetCurrentY(P[0]);
        break;
    case PT_NEWPAGE:
        // Only the printer replay gets here; a failing page feed is passed over.
        try {
            s.NewPage();
        } catch (const std::exception &) {
        }
        break;
    case PT_NEWLINE:
        RegolaNuovaLinea(s, copia);
        break;
    case PT_FONTNAME:
        if (anteprima)
            RegolaNome(s, st, c.Testo);
        else
            s.SetFontName(c.Testo);
        break;
    case PT_FONTSIZE:
        if (anteprima)
            RegolaDimensione(s, st, static_cast<float>(P[0] / 100.0));
        else
            ImpostaDimensioneSu(s, P[0] / 100.0);
        break;
    case PT_PRINT:
        s.Print(c.Testo);
        break;
    case PT_PRINT_ATTR:
        if (anteprima) {
            if (c.Valore > 0)
                RegolaDimensione(s, st, static_cast<float>(c.Valore / 100.0));
            // Must follow the size, because RegolaAttributi looks at the sheet's current size to
            // decide whether bold and italic are shown.
            RegolaAttributi(s, st, P[2], P[3]);
        } else {
            if (c.Valore > 0)
                ImpostaDimensioneSu(s, c.Valore / 100.0);
            s.SetFontBold(P[2] != 0);
            s.SetFontItalic(P[3] != 0);
        }
        // The cursor is placed outright, so the text does not depend on where earlier commands
        // left it.
        s.SetCurrentX(P[0]);
        s.SetCurrentY(P[1]);
        s.Print(c.Testo);
        break;
    default:
        // Code 1 passes silently in the preview; on the printer it is reported like any unknown
        // code.
        if (!(anteprima && c.Codice == 1))
            MostraComandoSconosciuto();
        break;
    }
}

// Draws from PosPagina, a position as given by GetNrPagine, up to the next new-page command or the
// end of the list. A negative or too large position draws nothing.
bool clsStampante::AttuaStampaPicture(Superficie &pic, std::int32_t PosPagina)
{
    DatiFoglio copia = Foglio;
    Globale::IniziaAttesa();
    // Ends the wait on the way out even when a command throws.
    struct Chiudi {
        ~Chiudi() { Globale::FineAttesa(); }
    } chiudi;
    StatoAnteprima st;
    // Averages the width and height ratios: a sheet half as wide and half as high gives 0.5, and
    // then a font factor of 0.485.
    st.s = static_cast<float>((pic.Width() / copia.LarghezzaReale + pic.Height() / copia.AltezzaReale) / 2.0);
    st.f = st.s * 0.97f;
    ComandoPrt c;
    for (std::int32_t i = PosPagina; GetCmd(i, c); ++i) {
        if (c.Codice == PT_NEWPAGE)
            break;
        // Before the first font name an error leaves the method and reaches the caller; after it,
        // the failing command is dropped.
        if (st.trappa) {
            try {
                EseguiComando(pic, c, copia, true, st);
            } catch (const std::exception &) {
                // A step the sheet cannot carry out is skipped; the page goes on.
            }
        } else {
            EseguiComando(pic, c, copia, true, st);
        }
    }
    return true;
}

bool clsStampante::AttuaStampaStampante()
{
    // Unknown codes are announced before anything is sent to the printer.
    DebugAttuaStampaStampante();
    bool risultato = false;
    DatiFoglio copia = Foglio;
    StatoAnteprima st;
    Globale::IniziaAttesa();
    try {
        dev.Print(QString());
        dev.PreparaStampa();
        ComandoPrt c;
        for (std::int32_t i = 0; GetCmd(i, c); ++i)
            EseguiComando(dev, c, copia, false, st);
    } catch (...) {
        // A printer that fails mid-document: the document is abandoned, not
        // half-sent, and the caller reports the failure.
        try {
            // Guarded separately so that a failure while abandoning the document cannot replace
            // the original error, which is thrown again below.
            dev.KillDoc();
        } catch (...) {
        }
        Globale::FineAttesa();
        throw;
    }
    MotivoFine.clear();
    try {
        // A plain false from the printer leaves the reason empty; text is stored only when ending
        // the document throws.
        risultato = dev.EndDoc();
    } catch (const std::exception &e) {
        risultato = false;
        // The runtime's own error carries its description as a QString; other exceptions have
        // their text converted from the local encoding.
        const auto *ve = dynamic_cast<const vb::Error *>(&e);
        MotivoFine = ve ? ve->Description() : QString::fromLocal8Bit(e.what());
    }
    Globale::FineAttesa();
    return risultato;
}

} // namespace gridpress
