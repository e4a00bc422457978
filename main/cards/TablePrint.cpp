/*
 * Composes the SQL and the titles for printing a card's whole table or the samples of one climb or
 * route. The MyPrint functions and the MyPrint2 pair end in ShowPrintDialog, which fills the
 * dialog before showing it, and the pair takes its query from SamplesSQL.
 */
#include "main/cards/TablePrint.h"

#include "main/analysis/frmPrint.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/Forms.h"

namespace TablePrint {

void ShowPrintDialog(const QString &caption, const QString &printSQL, const QString &titolo)
{
    // There is one dialog instance, so a second print request while it is open overwrites the
    // caption, query and title of the first.
    frmPrint *dlg = forms::Forms::get<frmPrint>();
    dlg->setCaption(caption);
    dlg->PrintSQL = printSQL;
    dlg->Titolo = titolo;
    forms::Show(dlg, forms::vbModeless);
}

void UnloadPrintDialog()
{
    // The lookup by name gives null when the dialog is not open; asking with get would load one
    // merely to close it.
    if (QWidget *print = forms::Forms::byName(QStringLiteral("frmPrint")))
        forms::Forms::unload(print);
}

void MyPrintAtleti(const QString &cardCaption)
{
    ShowPrintDialog(QStringLiteral("Stampa di ") + cardCaption,
                    QStringLiteral("SELECT [IDPersonale] AS [Codice],[Cognome],[Nome],")
                        + QStringLiteral("[Datanascita] AS [Data nascita],[Peso],[Fqped] AS ")
                        + QStringLiteral("[Frequenza Pedalata],[Fcmax],[Pesobici] AS [Peso Bici],")
                        + QStringLiteral("[Circonfruota] AS [Circonferenza ruota],[Kmparziali] AS ")
                        + QStringLiteral("[km parziali] FROM [Dati Personali]"),
                    QStringLiteral("Dati Personali"));
}

void MyPrintSalite(const QString &cardCaption)
{
    ShowPrintDialog(QStringLiteral("Stampa di ") + cardCaption,
                    QStringLiteral("SELECT [IDPercorso] AS [Nome Salita],[Lunghezza],")
                        + QString::fromUtf8("[Quotainiziale] AS [Quota Iniziale],[Quotafinale] AS [Quota Finale],"
                                            "[Regione],[Località],[Provincia] ")
                        + QStringLiteral("FROM [Dati Salite]"),
                    QStringLiteral("Dati delle Salite"));
}

void MyPrintPercorsi(const QString &cardCaption)
{
    ShowPrintDialog(QStringLiteral("Stampa di ") + cardCaption,
                    QStringLiteral("SELECT [IDPercorso] AS [Nome Percorso],[Lunghezza],[Regione], ")
                        + QString::fromUtf8("[Località],[Provincia] FROM [Dati Percorsi]"),
                    QStringLiteral("Dati dei Percorsi"));
}

// For the table CampioniSalite the text reads FROM [CampioniSalite] WHERE [IDPercorso]= and then
// the quoted name. The table name goes between the brackets as given, so callers pass a fixed one.
// The arg call binds to its own literal before the name is appended, so a %1 inside a name stays
// plain text. The rows come out by rising distance.
QString SamplesSQL(const QString &samplesTable, const QString &N)
{
    return QStringLiteral("SELECT [DistParz] AS [Distanza],[Altezza],")
           + QStringLiteral("[Note] FROM [%1] WHERE [IDPercorso]= ").arg(samplesTable) + bikeroutine::TextLiteral(N)
           + QStringLiteral(" ORDER BY [DistParz] ASC");
}

void MyPrint2Salita(const QString &N)
{
    ShowPrintDialog(QStringLiteral("Stampa Altimetria ") + N, SamplesSQL(QStringLiteral("CampioniSalite"), N),
                    N + QStringLiteral("|Altimetria "));
}

void MyPrint2Percorso(const QString &N)
{
    ShowPrintDialog(QStringLiteral("Stampa Altimetria ") + N, SamplesSQL(QStringLiteral("CampioniPercorsi"), N),
                    N + QStringLiteral("|Altimetria "));
}

} // namespace TablePrint
