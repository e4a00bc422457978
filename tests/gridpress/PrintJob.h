#pragma once
// A table printed to a PDF file through the current printer, as the control's
// print button runs the job.
#include "Fixture.h"
#include "gridpress/clsSQLTab.h"
#include "gridpress/clsStampante.h"
#include "platform/gdi/Printer.h"

namespace fixture {

inline bool StampaTabella(Db &db, const QString &pdf, const QString &sql, const QString &font,
                          const QString &titolo)
{
    gdi::Printer &printer = gdi::CurrentPrinter();
    printer.SetOutputFileName(pdf);
    auto rs = db.Open(sql);
    gridpress::clsImpaginatore ip(gridpress::StampanteCorrente());
    ip.ImpostaFont(font, 10, false, false, false);
    ip.Stampante->OpenPrintProcedure();
    ip.Stampante->PrintMarginiImposta(15, 15, 15, 15);
    gridpress::clsSQLTab tab;
    bool ok = false;
    try {
        ok = tab.AttuatoreStampa_SQL(ip, *rs, QString(), titolo, 0) && ip.Stampante->AttuaStampaStampante();
    } catch (...) {
        printer.SetOutputFileName(QString());
        throw;
    }
    printer.SetOutputFileName(QString());
    return ok;
}

} // namespace fixture
