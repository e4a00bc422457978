#pragma once
// Table printing of the record cards: a card hands the print dialog a caption,
// a query and a title, and shows it; the dialog's print button does the rest.
// The cards' MyPrint and MyPrint2 call these.
#include <QString>

namespace TablePrint {

// Fills the one print dialog (loading it on first use) and shows it modeless.
void ShowPrintDialog(const QString &caption, const QString &printSQL, const QString &titolo);

// Closes the print dialog when it is open (a card that printed through it unloads).
void UnloadPrintDialog();

// MyPrint: the whole table of a card; `cardCaption` is the card's own caption
// ("  Dati Personali", "  Dati Salite", " Dati Percorsi").
void MyPrintAtleti(const QString &cardCaption);
void MyPrintSalite(const QString &cardCaption);
void MyPrintPercorsi(const QString &cardCaption);

// MyPrint2: the altimetry samples of the climb or route whose stored name is `N`.
void MyPrint2Salita(const QString &N);
void MyPrint2Percorso(const QString &N);

// The samples query of a climb (samplesTable "CampioniSalite") or route
// ("CampioniPercorsi"); the name goes in as a text literal, quotes doubled.
QString SamplesSQL(const QString &samplesTable, const QString &N);

} // namespace TablePrint
