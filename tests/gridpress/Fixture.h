#pragma once
// Shared pieces of the library's tests: a fixed-metric printer (a recording
// surface: a character is FontSize x 10 twips wide, a line FontSize x 20
// twips high), a control wired to it, and small SQLite tables.
#include "gridpress/Superficie.h"
#include "gridpress/clsImpaginatore.h"
#include "gridpress/tykTPrt.h"
#include "platform/gdi/RecordingSurface.h"
#include "support/testenv.h"

#ifdef EOF
#undef EOF
#endif
#include "platform/dao/dao.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace fixture {

// A fixed-metric printer that, like a real device, renders sizes on a grid
// (tenths of a point here), so the 0.01 pt the recorder adds does not show in
// the measurements.
class StampanteFissa : public gdi::RecordingSurface
{
public:
    using gdi::RecordingSurface::RecordingSurface;

protected:
    double realizedSize(double points) const override { return std::nearbyint(points * 10.0) / 10.0; }
};

// A printer of widthPx x heightPx pixels of tpp twips each.
struct Banco
{
    explicit Banco(int widthPx = 1070, int heightPx = 1500, double tpp = 10.0)
        : surface(widthPx, heightPx, tpp), printer(surface)
    {
        surface.FontName(QStringLiteral("Times New Roman"));
        surface.FontSize(10);
        control.setDispositivo(&printer);
    }
    StampanteFissa surface;
    gridpress::SuperficieGdi printer;
    tykTPrt control;
};

// A layouter on the bench's printer with its recording open and margins of 15 mm.
inline std::unique_ptr<gridpress::clsImpaginatore> Layouter(Banco &b, float fontSize = 10)
{
    auto ip = std::make_unique<gridpress::clsImpaginatore>(b.printer);
    ip->TPrt = &b.control;
    ip->ImpostaFont(QStringLiteral("Times New Roman"), fontSize, false, false, false);
    ip->Stampante->OpenPrintProcedure();
    ip->Stampante->PrintMarginiImposta(15, 15, 15, 15);
    return ip;
}

// A fresh database in a scratch folder.
struct Db
{
    Db()
    {
        db = dao::DBEngine::Workspaces(0).CreateDatabase(scratch.file(QStringLiteral("prova.mdb")));
    }
    ~Db()
    {
        if (db)
            db->Close();
    }
    void Exec(const QString &sql, const QVariantList &params = {}) { db->Execute(sql, params); }
    std::unique_ptr<dao::Recordset> Open(const QString &sql)
    {
        return db->OpenRecordset(sql, dao::dbOpenSnapshot);
    }
    testenv::Scratch scratch;
    std::shared_ptr<dao::Database> db;
};

// Commands of a recorder by code, in order.
inline std::vector<ComandoPrt> Comandi(const gridpress::clsStampante &st, int codice = 0)
{
    std::vector<ComandoPrt> out;
    for (std::int32_t i = 0; i < st.GetNrCmds(); ++i)
        if (codice == 0 || st.Cmd(i).Codice == codice)
            out.push_back(st.Cmd(i));
    return out;
}

// The footer's date is the time the job started: the same width every time.
inline QString SenzaOra(QString testo)
{
    static const QRegularExpression ora(QStringLiteral("\\d\\d\\D\\d\\d\\D\\d\\d \\d\\d\\D\\d\\d"));
    return testo.replace(ora, QStringLiteral("gg/mm/aa oo:mm"));
}

// A recorded command as one line, the footer's time of day left out.
inline QString Comando(const ComandoPrt &c)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 |%7|")
        .arg(c.Codice)
        .arg(c.Par[0])
        .arg(c.Par[1])
        .arg(c.Par[2])
        .arg(c.Par[3])
        .arg(c.Valore)
        .arg(SenzaOra(c.Testo));
}

// Texts printed with PT_PRINT_ATTR, in order.
inline QStringList Testi(const gridpress::clsStampante &st)
{
    QStringList out;
    for (const ComandoPrt &c : Comandi(st, PT_PRINT_ATTR))
        out << c.Testo;
    return out;
}

} // namespace fixture
