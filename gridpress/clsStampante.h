#pragma once
// The library's virtual printer: every drawing, positioning and font operation
// of a print job is appended to an in-memory command list (and applied to the
// measuring printer at once, so measurements during layout match the print).
// The list is later replayed one page at a time onto the preview sheet and as
// a whole onto the printer.
#include "gridpress/ComandoPrt.h"
#include "gridpress/Superficie.h"

#include <QVariant>
#include <array>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

namespace gridpress {

struct StatoAnteprima;

struct DatiFoglio
{
    std::int32_t TwipsPerPixelX = 0;
    std::int32_t TwipsPerPixelY = 0;
    std::int32_t AltezzaUtile = 0;
    std::int32_t LarghezzaUtile = 0;
    std::int32_t AltezzaReale = 0;
    std::int32_t LarghezzaReale = 0;
    float TwipsPerMm = 0.0f;
    std::int32_t MargineSx = 0;
    std::int32_t MargineDx = 0;
    std::int32_t MargineAlto = 0;
    std::int32_t MargineBasso = 0;
};

class clsStampante
{
public:
    static constexpr std::int32_t Blocco = 2000;

    // `stampante` is the measuring printer, also the target of the printer
    // replay; it must outlive the recorder.
    explicit clsStampante(Superficie &stampante);
    ~clsStampante();
    clsStampante(const clsStampante &) = delete;
    clsStampante &operator=(const clsStampante &) = delete;

    std::int32_t GetNrCmds() const { return NrComandi; }
    std::int32_t GetDimComandi() const { return DimComandi; }
    bool Aperta() const { return Aperta_; }

    // Replays (preview sheet: one page; printer: the whole list).
    bool AttuaStampaPicture(Superficie &pic, std::int32_t PosPagina);
    bool AttuaStampaStampante();
    void DebugAttuaStampaStampante();
    // Why the last printer replay's document could not be ended, when its
    // printer said so; empty otherwise.
    QString MotivoFineMancata() const { return MotivoFine; }

    bool ClosePrintProcedure();
    std::int16_t EliminaStampa();
    int GetNrPagine(std::vector<std::int32_t> &Posizioni) const;
    bool OpenPrintProcedure();

    // Writers: positions are relative to the usable area; the margins are added.
    void PrintBox(std::int32_t bLeft, std::int32_t bTop, std::int32_t bWidth, std::int32_t bHeight);
    void PrintBoxFilled(std::int32_t bLeft, std::int32_t bTop, std::int32_t bWidth, std::int32_t bHeight,
                        std::int32_t color);
    void PrintCircle(std::int32_t bLeft, std::int32_t bTop, std::int32_t bRadius);
    void PrintCurrentX(std::int32_t XVal);
    void PrintCurrentY(std::int32_t YVal);
    void PrintDrawStyle(std::int16_t Stile);
    void PrintDrawWidth(std::int16_t H);
    void PrintDrawWidthTwips(std::int32_t H);
    void PrintFontAttr(std::int16_t FontBold, std::int16_t FontItalic);
    std::int16_t PrintFontName(const QString &pFontName);
    void PrintFontSize(float pSize);
    void PrintLine(std::int32_t bLeft0, std::int32_t bTop0, std::int32_t bLeft1, std::int32_t bTop1);
    void PrintLineaDiMezzo();
    void PrintMarginiImposta(float Sx, float Dx, float Alto, float Basso);
    void PrintMarginiRicava(float &, float &, float &, float &, QString &) {}
    void PrintNewPage();
    bool PrintNuovaLinea();
    void PrintPrint(const QVariant &PrintVar);
    void PrintPrintAttr(std::int32_t XVal, std::int32_t YVal, float FNewSize, std::int16_t Italico,
                        std::int16_t Grassetto, const QVariant &Testo);

    // Getters (record nothing).
    std::int32_t PrintGetCurrentX();
    // 32-bit, so sheets taller than 32767 twips lay out.
    std::int32_t PrintGetCurrentY();
    void PrintGetDimFoglio(std::int32_t &L, std::int32_t &H) const;
    QString PrintGetFontName();
    float PrintGetFontSize();
    float PrintGetHText(const QString &s);
    float PrintGetLenText(const QString &s);
    float PrintMillimetriToX(float Millimetri);
    float PrintMillimetriToY(float Millimetri);

    std::int32_t RealWidth() const { return Foglio.LarghezzaReale; }
    std::int32_t RealHeight() const { return Foglio.AltezzaReale; }
    const DatiFoglio &Dati() const { return Foglio; }
    Superficie &Stampante() { return dev; }

    // Walks the list: false past the end, leaving `cmd` untouched.
    bool GetCmd(std::int32_t index, ComandoPrt &cmd) const;
    ComandoPrt Cmd(std::int32_t index) const;

    // Appends a command record as the writers do (also used to load a list).
    void AddCmd(const ComandoPrt &cmd);

private:
    void Svuota();
    void ImpostaDimensione(double punti);
    std::int32_t AddX(std::int32_t x) const;
    std::int32_t AddY(std::int32_t y) const;
    void MostraComandoSconosciuto() const;
    void EseguiComando(Superficie &s, const ComandoPrt &c, DatiFoglio &copia, bool anteprima,
                       StatoAnteprima &st);

    // Commands are kept packed, a big job records millions of them: a code
    // byte, a byte saying which numbers differ from the last command of that
    // code, those differences in as few bytes as they need, and the text (in
    // one byte a character when it can). A command without text equal to the
    // last or the last but one of its code (the pen widths and cursor moves a
    // table repeats for every cell) is its code byte alone. Chunks of a fixed
    // size never move; an index of every 256th command's place (where the
    // differences start again from zero), and the place of the last command
    // read, give GetCmd its command without decoding from the start.
    static constexpr size_t Pezzo = 2 << 20;
    static constexpr std::int32_t Passo = 256;
    // The last two commands of each code since the last indexed one.
    struct Precedenti
    {
        std::int32_t n[19][2][5];
        void Azzera() { std::memset(n, 0, sizeof n); }
    };
    void Decodifica(std::uint64_t &pos, ComandoPrt &cmd, Precedenti &prec) const;
    Precedenti Scritti{};
    mutable Precedenti Letti{};
    struct Libera
    {
        void operator()(std::uint8_t *p) const;
    };
    static std::unique_ptr<std::uint8_t[], Libera> NuovoPezzo(size_t dim);
    std::vector<std::unique_ptr<std::uint8_t[], Libera>> Pezzi;
    size_t Usato = Pezzo;   // bytes used in the last chunk
    std::vector<std::uint64_t> Indice;
    std::vector<std::int32_t> Pagine;   // index of each new-page command
    bool CodiciIgnoti = false;
    mutable std::int32_t UltimoLetto = -1;
    mutable std::uint64_t DopoUltimo = 0;

    Superficie &dev;
    std::int32_t NrComandi = 0;
    std::int32_t DimComandi = 0;
    bool Aperta_ = false;
    DatiFoglio Foglio;
    QString MotivoFine;
};

void ImpostaDimensioneSu(Superficie &s, double punti);
std::int16_t Int16(std::int32_t v);

// Whole number, halves to the even neighbour; out of 32-bit range is overflow.
std::int32_t Intero(double x);
// 32-bit sum with the overflow error of the runtime.
std::int32_t Somma(std::int32_t a, std::int32_t b);

} // namespace gridpress
