#pragma once
// The table builder: turns one recordset into a paginated table on the pages
// of a print job (column sizing, a header row on every page, one row per record,
// page breaks, the host's chance to cancel).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace dao { class Recordset; }

namespace gridpress {

class clsImpaginatore;

class clsSQLTab
{
public:
    // True when the whole recordset was laid out and nobody cancelled.
    bool AttuatoreStampa_SQL(clsImpaginatore &layouter, dao::Recordset &locdsItems,
                             const QString &PRTElencoCampiOFF, const QString &Titolo,
                             std::int32_t AllineamentoStringhe);

    // What the sizing decided, for a look after the job.
    const QStringList &Intestazioni() const { return Intestazioni_; }

private:
    bool PreparaColonne(const QString &PRTElencoCampiOFF, const QString &Titolo);
    void DimensionaColonne();
    QString TestoNumero(double valore);

    clsImpaginatore *Impaginatore = nullptr;
    dao::Recordset *RsDati = nullptr;
    int NrCampi = 0;
    std::int32_t NrRighe = 0;
    float UltimaFontSize = -16385;
    QString UltimaFontName = QStringLiteral("-");
    QStringList Intestazioni_;
    std::vector<bool> CampoVisibile;
    bool AnnullaStampa = false;
    int UltimoEsponente = 0;
    bool HaEsponente = false;
};

} // namespace gridpress
