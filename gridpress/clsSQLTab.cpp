/*
 * Prints a recordset as a boxed table, going over the records twice. DimensionaColonne first
 * measures the visible values and turns them into column widths and wrapped headers;
 * AttuatoreStampa_SQL then draws the rows, with the header row again on each page. PreparaColonne
 * joins the two and must succeed before the first page is opened. Both passes move the same
 * recordset cursor, so it is rewound between them, and both keep per-column caches for values that
 * repeat. Either pass can be cancelled through the layouter's TPrt object.
 */
#include "gridpress/clsSQLTab.h"

#include "gridpress/Globale.h"
#include "gridpress/clsImpaginatore.h"
#include "gridpress/tykTPrt.h"
#include "platform/forms/Dialogs.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>

// <cstdio> defines EOF as a macro; the recordset member of that name must win.
#ifdef EOF
#undef EOF
#endif
#include "platform/dao/dao.h"

namespace gridpress {

namespace {
// Joins the lines of a wrapped header inside one string: DimensionaColonne writes it, and the
// header loop of AttuatoreStampa_SQL splits on it.
const QString kA_Capo = QString(QChar(1));

// A busy section that is closed on every way out, failures included.
struct SezioneAttesa
{
    SezioneAttesa() { Globale::IniziaAttesa(); }
    ~SezioneAttesa() { Globale::FineAttesa(); }
};

// Turns a vb::Error from the move into false, so a recordset that cannot be rewound is handled
// like an empty one. Other exceptions pass through.
bool MoveFirstIgnorando(dao::Recordset &rs)
{
    try {
        rs.MoveFirst();
        return true;
    } catch (const vb::Error &) {
        return false;
    }
}

// Null becomes an empty text without reaching CStr, so it prints as an empty cell.
QString TestoPredefinito(const QVariant &v)
{
    if (v.isNull())
        return QString();
    return vb::CStr(v);
}

// Columns of these types are the ones searched for line breaks, so they are read ahead to find a
// row's height.
bool EsteTesto(int tipo)
{
    return tipo == dao::dbText || tipo == dao::dbMemo;
}

// A value that formats the same wherever it stands, as the bits that tell it
// apart: a number, a flag or a date. Texts are not (they are their own text),
// nor is Null.
bool ChiaveValore(const QVariant &v, int &tipo, quint64 &bits)
{
    tipo = v.typeId();
    switch (tipo) {
    case QMetaType::Double:
        // The bits are copied because a conversion to an integer would drop the fraction: 1.2 and
        // 1.7 would share the key 1.
        std::memcpy(&bits, v.constData(), sizeof(double));
        return true;
    case QMetaType::Float: {
        std::uint32_t b;
        std::memcpy(&b, v.constData(), sizeof(float));
        bits = b;
        return true;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        bits = static_cast<quint64>(v.toLongLong());
        return true;
    default:
        if (tipo == qMetaTypeId<vb::Date>()) {
            const double serial = static_cast<const vb::Date *>(v.constData())->serial();
            std::memcpy(&bits, &serial, sizeof(double));
            return true;
        }
        return false;
    }
}

// What a column's values print as (or measure), found by value: a table
// repeats its dates, counts and measures row after row, and formatting a date
// or a number costs more than finding it. Small, and emptied when full, so a
// column whose values never repeat costs little.
template <class T>
class PerValore
{
public:
    // Null when the value is not kept here; `bits` is then what Metti wants.
    const T *Trova(const QVariant &v, quint64 &bits)
    {
        int tipo;
        // A false chiave_ makes the next Metti do nothing, so callers can pair Trova with Metti
        // without asking whether the value can be kept.
        chiave_ = ChiaveValore(v, tipo, bits);
        return chiave_ ? Trova(tipo, bits) : nullptr;
    }
    // The pointer leads into the map, so use it before the next Metti or change of type, which can
    // clear or move the entries.
    const T *Trova(int tipo, quint64 bits)
    {
        chiave_ = true;
        if (tipo_ != tipo) {
            // Another type in the same column (the file's columns are not typed):
            // equal bits would not be equal values.
            mappa_.clear();
            tipo_ = tipo;
        }
        const auto it = mappa_.constFind(bits);
        return it == mappa_.constEnd() ? nullptr : &it.value();
    }
    // Keeps what the value last passed to Trova gave.
    void Metti(quint64 bits, T valore)
    {
        if (!chiave_)
            return;
        // The whole map goes at once: the 4097th distinct value empties it and becomes its only
        // entry.
        if (mappa_.size() >= 4096)
            mappa_.clear();
        mappa_.insert(bits, std::move(valore));
    }

private:
    int tipo_ = QMetaType::UnknownType;
    bool chiave_ = false;
    QHash<quint64, T> mappa_;
};

// The exponent is kept with the text so that a number found in the cache can still set the
// exponent for a later zero.
struct TestoNumerico
{
    QString testo;
    int esponente = 0;
};

const char *kMsgRigaImpossibile =
    "Impossibile impaginare la tabella: una riga non trova posto nella pagina. "
    "Scegliere un font più piccolo o margini più stretti.";
} // namespace

// Picks the decimals from the power of ten d: 3 - d of them while d is below 3, otherwise none.
// For 12.5, d is 1 and the pattern 0.00 gives 12.50; for 0.05, d is -2 and five decimals give
// 0.05000; for 2500, d is 3 and no decimals remain. Zero has no logarithm, so it takes its own
// branch.
QString clsSQLTab::TestoNumero(double valore)
{
    int d;
    if (valore == 0) {
        // The exponent of the last number printed in the job stands in for zero's.
        d = HaEsponente ? UltimoEsponente : 0;
    } else {
        d = static_cast<int>(std::floor(std::log(std::fabs(valore)) / std::log(10.0)));
        UltimoEsponente = d;
        HaEsponente = true;
    }
    const QString modello = d < 3 ? QStringLiteral("0.") + QString(3 - d, QLatin1Char('0')) : QStringLiteral("0");
    return vb::Format(valore, modello);
}

// Returns true only when the table was printed to its end. An empty recordset, a failed
// preparation, a cancel or a row too tall for a page gives false.
bool clsSQLTab::AttuatoreStampa_SQL(clsImpaginatore &layouter, dao::Recordset &locdsItems,
                                    const QString &PRTElencoCampiOFF, const QString &Titolo,
                                    std::int32_t AllineamentoStringhe)
{
    AnnullaStampa = false;
    Impaginatore = &layouter;
    SezioneAttesa attesa;
    // Clears the borrowed pointers on every exit, exceptions included, because the layouter and
    // the recordset belong to the caller and may be gone after the call.
    struct Rilascia {
        clsSQLTab *t;
        ~Rilascia() { t->Impaginatore = nullptr; t->RsDati = nullptr; }
    } rilascia{this};
    // Values that no real font has, so a font remembered from an earlier job cannot hold back the
    // warning in DimensionaColonne.
    UltimaFontName = QStringLiteral("-");
    UltimaFontSize = -16385;
    HaEsponente = false;
    UltimoEsponente = 0;

    RsDati = &locdsItems;
    if (!MoveFirstIgnorando(*RsDati) || RsDati->EOF())
        return false;

    Impaginatore->DateStart(QVariant::fromValue(vb::Now()));

    if (!PreparaColonne(PRTElencoCampiOFF, Titolo))
        return false;

    clsImpaginatore &ip = *Impaginatore;
    ip.PaginaInitDefoult();   // ApriPagina

    std::vector<int> tipi(static_cast<size_t>(NrCampi));
    for (int i = 0; i < NrCampi; ++i)
        tipi[static_cast<size_t>(i)] = RsDati->Fields(i).Type();
    std::vector<PerValore<TestoNumerico>> numeri(static_cast<size_t>(NrCampi));
    // One cache for each column, because a change of type empties a cache: a shared one would be
    // cleared again and again within a row of mixed types.
    std::vector<PerValore<QString>> altri(static_cast<size_t>(NrCampi));
    // The row's texts, read once for its height and for its cells.
    std::vector<QVariant> testi(static_cast<size_t>(NrCampi));

    bool rigaImpossibile = false;
    // Each turn of this loop fills one page: the header row, then records until the page changes,
    // a row does not fit, the data ends or the user cancels.
    for (;;) {
        if (ip.UserCancel)
            break;
        const std::int32_t pagina = ip.ActualNrPagina;
        ip.NuovaLineaCampo(1);

        // Header row, repeated on every page.
        std::int32_t altezzaTestata = 2;
        for (int i = 0; i < NrCampi; ++i) {
            if (!CampoVisibile[static_cast<size_t>(i)])
                continue;
            // Works on a copy, because EstraiToken takes each token off the text and the header is
            // needed again on the next page.
            QString testo = Intestazioni_[i];
            std::int32_t j = 0;
            while (!testo.isEmpty() && j < 17) {
                const QString riga = Globale::EstraiToken(testo, kA_Capo);
                ip.StampaCella(j, riga, i, ftCentro);
                ++j;
            }
            altezzaTestata = std::max(altezzaTestata, j);
        }
        // The boxes wait for all the texts because they share the tallest header's height: headers
        // of 1 and 3 lines both get a box of 3.
        for (int i = 0; i < NrCampi; ++i) {
            if (CampoVisibile[static_cast<size_t>(i)])
                ip.ContornaCella(altezzaTestata, i);
        }
        ip.NuovaLineaCampo(altezzaTestata);

        std::int32_t righe = 0;
        bool primaRiga = true;
        for (;;) {
            std::int32_t altezza = 1;
            for (int i = 0; i < NrCampi; ++i) {
                if (CampoVisibile[static_cast<size_t>(i)] && EsteTesto(tipi[static_cast<size_t>(i)])) {
                    const QVariant &v = testi[static_cast<size_t>(i)] = RsDati->Fields(i).Value();
                    // Breaks add up across the columns: texts with 2 and 1 of them give 1 + 2 + 1
                    // = 4 lines, which is never less than the tallest text needs.
                    if (!v.isNull())
                        altezza = Somma(altezza, static_cast<std::int32_t>(v.toString().count(QChar(13))));
                }
            }
            if (!ip.CiStaCampoHInPagina(altezza)) {
                if (primaRiga) {
                    // Each pass starts on a fresh page: a row that does not fit
                    // under the header row now never will.
                    rigaImpossibile = true;
                    break;
                }
                // The cursor has not moved, so the next turn of the outer loop prints the header
                // and then takes this same record again.
                ip.SaltoPagina();
                break;
            }
            primaRiga = false;
            for (int i = 0; i < NrCampi; ++i) {
                if (!CampoVisibile[static_cast<size_t>(i)])
                    continue;
                ip.ContornaCella(altezza, i);
                const QVariant v = EsteTesto(tipi[static_cast<size_t>(i)]) ? testi[static_cast<size_t>(i)]
                                                                           : RsDati->Fields(i).Value();
                switch (tipi[static_cast<size_t>(i)]) {
                case dao::dbBoolean:
                    // Null prints as No here, while a Null amount or text leaves its cell empty.
                    ip.StampaInCampo(!v.isNull() && v.toBool() ? QStringLiteral("Si") : QStringLiteral("No"), i,
                                     ftCentro);
                    break;
                case dao::dbCurrency:
                    if (!v.isNull())
                        ip.StampaInCampo(QStringLiteral("L.") + vb::Format(v, QStringLiteral("#,###,###,###,##0"))
                                             + QStringLiteral(" "),
                                         i, ftDestra);
                    break;
                case dao::dbSingle:
                case dao::dbDouble:
                    if (!v.isNull()) {
                        const double x = v.toDouble();
                        // Zeros bypass the cache because their text depends on what came before:
                        // after 12.5 a zero prints as 0.00, after 2500 as 0.
                        if (x == 0) {
                            // Zero prints with the exponent of the number before it.
                            ip.StampaInCampo(TestoNumero(x) + QStringLiteral(" "), i, ftDestra);
                            break;
                        }
                        PerValore<TestoNumerico> &gia = numeri[static_cast<size_t>(i)];
                        quint64 bits;
                        std::memcpy(&bits, &x, sizeof x);
                        const TestoNumerico *t = gia.Trova(QMetaType::Double, bits);
                        if (t) {
                            // A hit skips TestoNumero, so its side effect is repeated here;
                            // otherwise a later zero would take the exponent of an older number.
                            UltimoEsponente = t->esponente;
                            HaEsponente = true;
                            ip.StampaInCampo(t->testo, i, ftDestra);
                        } else {
                            TestoNumerico nuovo{TestoNumero(x) + QStringLiteral(" "), 0};
                            // Read only after the text is built, because TestoNumero is what sets
                            // UltimoEsponente.
                            nuovo.esponente = UltimoEsponente;
                            ip.StampaInCampo(nuovo.testo, i, ftDestra);
                            gia.Metti(bits, std::move(nuovo));
                        }
                    }
                    break;
                case dao::dbText:
                case dao::dbMemo: {
                    // Dropping the line feeds makes a CR LF pair count as one break; a line feed
                    // on its own vanishes and joins the text around it.
                    const QString testo = v.isNull() ? QString() : v.toString().remove(QChar(10));
                    if (testo.isEmpty())
                        break;
                    if (!testo.contains(QChar(13))) {
                        if (altezza >= 1)
                            ip.StampaCella(0, QStringLiteral(" ") + testo, i, AllineamentoStringhe);
                        break;
                    }
                    const QStringList parti = testo.split(QChar(13));
                    const std::int32_t n = std::min<std::int32_t>(altezza, static_cast<std::int32_t>(parti.size()));
                    for (std::int32_t k = 0; k < n; ++k)
                        ip.StampaCella(k, QStringLiteral(" ") + parti[k], i, AllineamentoStringhe);
                    break;
                }
                default: {
                    PerValore<QString> &gia = altri[static_cast<size_t>(i)];
                    quint64 bits;
                    if (const QString *t = gia.Trova(v, bits)) {
                        ip.StampaInCampo(*t, i, ftCentro);
                    } else {
                        const QString testo = TestoPredefinito(v);
                        ip.StampaInCampo(testo, i, ftCentro);
                        gia.Metti(bits, testo);
                    }
                    break;
                }
                }
            }
            // The pen moves down only if another record follows, so the last row cannot start a
            // page that would stay empty.
            RsDati->MoveNext();
            if (RsDati->EOF())
                break;
            ++righe;
            ip.NuovaLineaCampo(altezza);
            // NuovaLineaCampo can turn the page by itself; leaving this loop lets the outer one
            // print the header row there.
            if (ip.ActualNrPagina != pagina)
                break;
            // The user is asked after every sixth row. The answer goes into the layouter, where
            // the outer loop and the return value read it.
            if (righe % 6 == 0) {
                bool cancel = false;
                if (ip.TPrt)
                    ip.TPrt->RaiseCancelWork(&cancel);
                if (cancel) {
                    ip.UserCancel = true;
                    break;
                }
            }
        }
        // A cancelled pass ends here before the recordset is asked anything more.
        if (ip.UserCancel || rigaImpossibile || RsDati->EOF())
            break;
    }
    // Also reached after a cancel or an impossible row, so the page that is already open gets its
    // footer.
    ip.PaginaPiedeDefault();   // ChiudiPagina
    if (rigaImpossibile)
        Globale::MsgBoxOk(QString::fromUtf8(kMsgRigaImpossibile));
    return !ip.UserCancel && !rigaImpossibile;
}

// Settles what the printing pass relies on: which columns show, how wide they are and what their
// headers say. It gives false when there are no fields, when InitDimensioniStd refuses or when the
// user cancels the measuring.
bool clsSQLTab::PreparaColonne(const QString &PRTElencoCampiOFF, const QString &Titolo)
{
    clsImpaginatore &ip = *Impaginatore;
    ip.ipIncasellato = true;
    NrCampi = RsDati->FieldCount();
    if (NrCampi == 0)
        return false;
    // One slot more than the fields, because the check below lets an index equal to NrCampi
    // through: with 5 fields, 5 marks the spare slot and 6 raises error 9.
    CampoVisibile.assign(static_cast<size_t>(NrCampi) + 1, false);
    if (!ip.InitDimensioniStd(NrCampi, Titolo))
        return false;

    const std::int32_t corpoH = ip.RegioneH(1);
    // Only a warning: with a body shorter than six text lines the layout still goes on.
    if (6.0 * ip.HFont > corpoH) {
        forms::Beep();
        Globale::MsgBoxOk(QString::fromUtf8("Font troppo grande, scegliere un font più piccolo."));
    }

    const double riga = std::floor(ip.HFont);
    // A few lines are set aside, then the rest is divided by the row height, which doubles with
    // big cells. For a body of 1000 and an HFont of 12.5, plain cells give (1000 - 37) / 12 = 80
    // rows and big ones (1000 - 50) / 25 = 38. The tests against 0 prevent a division by zero.
    if (!ip.ipBigCells && riga > 0)
        NrRighe = static_cast<std::int32_t>(std::floor((corpoH - std::floor(3.0 * ip.HFont)) / riga));
    else if (ip.ipBigCells && ip.HFont > 0)
        NrRighe = static_cast<std::int32_t>(std::floor((corpoH - std::floor(4.0 * ip.HFont)) / (2.0 * ip.HFont)));
    else
        NrRighe = 0;

    for (int i = 0; i < NrCampi; ++i)
        CampoVisibile[static_cast<size_t>(i)] = true;
    QString elenco = PRTElencoCampiOFF;
    // Entries count fields from 0, so 0|2 hides the first and third columns. Entries that are not
    // numeric are skipped without an error.
    while (!elenco.isEmpty()) {
        const QString voce = Globale::EstraiToken(elenco, QStringLiteral("|"));
        if (!vb::IsNumeric(voce))
            continue;
        const double indice = std::nearbyint(vb::CDbl(voce));
        if (indice < 0 || indice > NrCampi)
            vb::Raise(9);
        CampoVisibile[static_cast<size_t>(indice)] = false;
    }

    DimensionaColonne();
    return !AnnullaStampa;
}

// Measures natural widths, scales them to the body, wraps the headers against that first fit, then
// scales again because a long header word may have widened a column. Texts are measured on the
// layouter's recorder, so its font must be set beforehand. After a cancel it returns early with
// the widths unset and the cursor wherever it stood, and PreparaColonne gives up.
void clsSQLTab::DimensionaColonne()
{
    SezioneAttesa attesa;
    clsImpaginatore &ip = *Impaginatore;
    clsStampante &st = *ip.Stampante;
    const auto n = static_cast<size_t>(NrCampi);
    std::vector<std::int32_t> naturale(n);
    Intestazioni_ = QStringList();
    for (size_t i = 0; i < n; ++i)
        Intestazioni_.append(QString());

    // Natural widths start at six digits, so a column of Nulls or single digits still gets some
    // room.
    const std::int32_t minimo = Intero(st.PrintGetLenText(QStringLiteral("123456")));
    std::fill(naturale.begin(), naturale.end(), minimo);

    std::vector<PerValore<std::int32_t>> misurati(n);
    MoveFirstIgnorando(*RsDati);
    int conta = 0;
    while (!RsDati->EOF()) {
        // Polls on every 31st record, since the counter is raised before the test and then starts
        // again from 0.
        if (++conta > 30) {
            conta = 0;
            if (ip.TPrt)
                ip.TPrt->RaiseCancelWork(&AnnullaStampa);
            if (AnnullaStampa)
                return;
        }
        for (size_t i = 0; i < n; ++i) {
            if (!CampoVisibile[i])
                continue;
            const QVariant v = RsDati->Fields(static_cast<int>(i)).Value();
            quint64 bits;
            std::int32_t w;
            if (const std::int32_t *gia = misurati[i].Trova(v, bits)) {
                w = *gia;
            } else {
                // Measures the plain text, not the printed form; the margins added after this loop
                // make room for prefix, separators and spaces.
                w = Intero(st.PrintGetLenText(TestoPredefinito(v)));
                misurati[i].Metti(bits, w);
            }
            naturale[i] = std::max(naturale[i], w);
        }
        RsDati->MoveNext();
    }

    for (size_t i = 0; i < n; ++i) {
        if (!CampoVisibile[i])
            continue;
        QString margine;
        switch (RsDati->Fields(static_cast<int>(i)).Type()) {
        case dao::dbCurrency:
            margine = QStringLiteral("L.,, ");
            break;
        case dao::dbInteger:
        case dao::dbLong:
        case dao::dbSingle:
        case dao::dbDouble:
        case dao::dbText:
            margine = QStringLiteral(" ");
            break;
        default:
            break;
        }
        if (!margine.isEmpty())
            naturale[i] = Intero(naturale[i] + static_cast<double>(st.PrintGetLenText(margine)));
    }

    // Back to the first record for the printing pass, which does not rewind again.
    MoveFirstIgnorando(*RsDati);

    const std::int32_t L = ip.RegioneL(1);
    std::int32_t S = 0;
    for (size_t i = 0; i < n; ++i)
        if (CampoVisibile[i])
            S = Somma(S, naturale[i]);
    // All columns scale alike, by 1.3 at most: a total of 500 in a body of 1000 asks for 2.0 and
    // gets 1.3, and the rest stays blank.
    float fattore = S == 0 ? 0.0f : static_cast<float>(static_cast<double>(L) / S);
    if (fattore > 1.3f)
        fattore = 1.3f;
    for (size_t i = 0; i < n; ++i)
        ip.CLen(static_cast<int>(i), Intero(static_cast<double>(fattore) * naturale[i]));

    // Header lines wrapped against the first-fit widths.
    for (size_t i = 0; i < n; ++i) {
        Intestazioni_[static_cast<int>(i)].clear();
        if (!CampoVisibile[i])
            continue;
        const QString nome = RsDati->Fields(static_cast<int>(i)).Name();
        std::int32_t larghezzaRiga = ip.CLen(static_cast<int>(i));
        QString &testata = Intestazioni_[static_cast<int>(i)];
        auto chiudi = [&testata](const QString &riga) {
            if (!testata.isEmpty())
                testata += kA_Capo;
            testata += riga;
        };
    // Each restart comes with a line width grown to at least the word that did not fit, so the
    // width strictly increases and the restarts come to an end.
    ricomincia:
        testata.clear();
        QString resto = nome;
        QString riga;
        for (;;) {
            if (resto.isEmpty()) {
                chiudi(riga);
                break;
            }
            resto = resto.trimmed();
            const QString parola = Globale::EstraiToken(resto, QStringLiteral(" "));
            const std::int32_t prova = Intero(st.PrintGetLenText(riga + QStringLiteral(" ") + parola));
            if (larghezzaRiga >= prova) {
                riga = riga.isEmpty() ? parola : riga + QStringLiteral(" ") + parola;
            } else if (riga.isEmpty()) {
                // A single word cannot be wrapped, so the column grows instead: with a line width
                // of 50, a natural width of 60 and a word of 70, both widths become 70 and the
                // header is wrapped anew.
                naturale[i] = std::max(naturale[i], prova);
                larghezzaRiga = naturale[i];
                goto ricomincia;
            } else {
                chiudi(riga);
                // The word goes back in front of the rest to open the next line, where it either
                // fits or widens the column.
                resto = parola + QStringLiteral(" ") + resto;
                riga.clear();
            }
        }
    }

    // Final fit.
    std::int32_t W = 0;
    S = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!CampoVisibile[i])
            continue;
        W = std::max(W, naturale[i]);
        S = Somma(S, naturale[i]);
    }
    if (S == 0) {
        fattore = 0.0f;
    } else {
        std::int32_t tutte;
        // The product can exceed 32 bits when widths are huge; the builtin reports that, and an
        // overflow error is raised instead of using a wrapped value.
        if (__builtin_mul_overflow(W, static_cast<std::int32_t>(NrCampi), &tutte))
            vb::Raise(vb::errOverflow);
        fattore = tutte == 0 ? 0.0f : static_cast<float>(static_cast<double>(L) / tutte);
        // Equal columns win when they fit with more than 7% to spare. For natural widths of 100,
        // 200 and 300 in a body of 1000, 1000 / 900 is 1.11, so all take 300. In a body of 950 the
        // ratio is 1.06, so they keep their proportions and scale by 950 / 600 = 1.58, cut to 1.3.
        if (fattore > 1.07f) {
            for (size_t i = 0; i < n; ++i)
                if (CampoVisibile[i])
                    naturale[i] = W;
        } else {
            fattore = static_cast<float>(static_cast<double>(L) / S);
        }
        if (fattore > 1.3f)
            fattore = 1.3f;
    }

    std::int32_t T = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!CampoVisibile[i])
            continue;
        const std::int32_t w = Intero(static_cast<double>(fattore) * naturale[i]);
        ip.CLen(static_cast<int>(i), w);
        T = Somma(T, w);
    }
    // Half of the unused width goes on each side, which centres the table: with a body of 1000 and
    // three columns of 300, M is 50 and the columns start at 50, 350 and 650.
    const std::int32_t M = Intero((static_cast<double>(L) - T) / 2.0);
    std::int32_t x = M;
    for (size_t i = 0; i < n; ++i) {
        if (!CampoVisibile[i])
            continue;
        ip.CPos(static_cast<int>(i), x);
        if (static_cast<int>(i) == NrCampi - 1) {
            // The last field absorbs the rounding of the others.
            ip.CLen(static_cast<int>(i), L - M - x);
        } else {
            x = Somma(x, ip.CLen(static_cast<int>(i)));
        }
    }

    // A factor below 1 means the columns were squeezed under their natural widths, so texts may
    // not fit. The message does not stop the job, and it is held back while the font is the one
    // last warned about.
    if (fattore < 1.0f) {
        const QString nome = st.PrintGetFontName();
        const float dimensione = st.PrintGetFontSize();
        if (nome != UltimaFontName || dimensione != UltimaFontSize) {
            UltimaFontName = nome;
            UltimaFontSize = dimensione;
            Globale::MsgBoxOk(QString::fromUtf8("Attenzione, impaginazione errata, utilizzare un font più piccolo."));
        }
    }
}

} // namespace gridpress
