/*
 * Holds the page geometry, the column table and the font settings that a printing routine works
 * with while it fills pages. InitDimensioniStd takes the number of columns first; the caller then
 * sets widths and positions through the CLen and CPos setters, opens the page with
 * PaginaInitDefoult and draws its cells. NuovaLineaCampo moves on by a height in lines, and
 * PaginaPiedeDefault closes the last page. The state is public and changes as pages turn, so
 * clsSQLTab reads ActualNrPagina and UserCancel between calls to notice a new page or a cancelled
 * job.
 */
#pragma once
// The page layouter: divides the usable area into header, body and footer,
// keeps the column table, moves the pen down the page and breaks pages before
// the footer. Every mark goes through its recorder `Stampante`.
#include "gridpress/clsStampante.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

class tykTPrt;

namespace gridpress {

struct DatiRegione
{
    std::int32_t RealX = 0, RealY = 0, RealH = 0, RealL = 0;
    std::int32_t X = 0, Y = 0, H = 0, L = 0;
};

struct DatiCampo
{
    std::int32_t Pos = 0;
    std::int32_t Len = 0;
};

// Text flags of StampaInCampo.
enum FlagTesto : std::int32_t {
    // Each flag is a separate bit, so styles combine with |: ftDestra | ftGrassetto is 1 + 4 = 5.
    ftDestra = 1,
    ftCentro = 2,
    ftGrassetto = 4,
    ftCorsivo = 8,
    ftSottolineato = 16,
    ftSottolineatoTratteggio = 32,
    ftDoppio = 64,
    ftUnoEMezzo = 128,
    ftZeroOtto = 256,
    ftZeroSette = 512,
};

class clsImpaginatore
{
public:
    // The recorder measures on `stampante` (the current printer in a real job).
    explicit clsImpaginatore(Superficie &stampante);
    ~clsImpaginatore();

    float Prt_Last_Y_Testata = 0;
    // A QPointer turns null when the object it watches is destroyed, so test it before use, as
    // clsSQLTab does before it asks about a cancel.
    QPointer<tykTPrt> TPrt;
    std::unique_ptr<clsStampante> Stampante;
    float HFont = 0;
    float LFont = 0;
    float AddCella_H = 0;
    float AddCella_L = 0;
    QString ipFontName = QStringLiteral("Times New Roman");
    std::int32_t ipFontSize = 10;
    bool ipFontBold = false;
    bool ipFontItalic = false;
    bool ipBigCells = false;
    bool ipIncasellato = true;
    bool catStampaDelPiede = false;
    QVariant OraInizioStampa;
    std::int32_t ActualNrPagina = 0;
    bool UserCancel = false;

    bool ImpostaFont(const QString &FontName, float FontSize, bool FontBold, bool FontItalic, bool BigCells);
    bool ReimpostaFont();
    // HCTitolo / HCPiede below 0 stand for "not given".
    bool InitDimensioniStd(int locNrCampi, const QString &Titolo, int HCTitolo = -1, int HCPiede = -1);
    void PaginaInitDefoult();
    void PaginaPiedeDefault();
    // The height is a non-const reference, so pass a variable and expect that it can change.
    // clsSQLTab asks before it draws a row and draws nothing of that row on false.
    bool CiStaCampoHInPagina(std::int32_t &Altezza);
    void NuovaLinea();
    void NuovaLineaCampo(std::int32_t H_Casella);
    void SaltoPagina();
    void SaltoPaginaModoNewPage(bool catInitNewPage);
    void StampaInCampo(const QString &Testo, int ixCampo, std::int32_t CMD);
    // Y counts lines inside the cell from 0: a header of three lines goes out with Y = 0, 1 and 2.
    void StampaCella(std::int32_t Y, const QString &Text, int ixCampo, std::int32_t Flags);
    void ContornaCella(std::int32_t Altezza, int ixCampo);
    void ContornaCellaSpesso(std::int32_t Altezza, int ixCampo);
    void ColoraCella(std::int32_t Altezza, int ixCampo, std::int32_t Colore);

    std::int32_t CLen(int ix) const;
    void CLen(int ix, std::int32_t valore);
    std::int32_t CPos(int ix) const;
    void CPos(int ix, std::int32_t valore);
    void DateStart(const QVariant &valore) { OraInizioStampa = valore; }

    // Index 1 is the body, whose height and width clsSQLTab divides into rows and columns.
    std::int32_t RegioneX(int ix) const { return Regione(ix).X; }
    std::int32_t RegioneY(int ix) const { return Regione(ix).Y; }
    std::int32_t RegioneL(int ix) const { return Regione(ix).L; }
    std::int32_t RegioneH(int ix) const { return Regione(ix).H; }
    std::int32_t RegioneRealX(int ix) const { return Regione(ix).RealX; }
    std::int32_t RegioneRealY(int ix) const { return Regione(ix).RealY; }
    std::int32_t RegioneRealH(int ix) const { return Regione(ix).RealH; }
    std::int32_t RegioneRealL(int ix) const { return Regione(ix).RealL; }

    int NrCampi() const { return NrCampi_; }
    const QStringList &Titoli() const { return Titoli_; }

private:
    const DatiRegione &Regione(int ix) const;
    DatiCampo &Campo(int ix);
    const DatiCampo &Campo(int ix) const;
    void ContornaRegione(const DatiRegione &r);
    void BoxCella(std::int32_t Altezza, int ixCampo, std::int32_t &top, std::int32_t &height) const;

    DatiRegione Regioni[3];
    std::vector<DatiCampo> Campi;   // index 0 is column -1, the whole body
    int NrCampi_ = 0;
    QStringList Titoli_;
    bool inSalto_ = false;
};

} // namespace gridpress
