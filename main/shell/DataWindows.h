#pragma once
// The data windows as the main window reaches them: the openers behind the big
// buttons, the print and export dispatch, the toolbar and "Record" commands and
// the two chart pop-up items. The main window only calls these.
// Owned by the record-cards developer, who fills in the declarations below
// (and may add to them); the main window relies on exactly these names.
#include <QString>

namespace datawindows {

// Opens the data window of that name ("frmDatiPers", "frmDatiSal", "frmDatiPerc",
// "frmTempiSal", "frmTempiAll", "frmAngolo", "frmPrestAll", "frmHitGrimpeur",
// "frmRiepilogo") with its emptiness checks; failures end in the error box.
void OpenDataWindow(const QString &formName);

// Unloads every data window, in the order frmDatiPers, frmDatiPerc, frmAltimetria,
// frmDatiSal, frmPrestAll, frmRiepilogo, frmAngolo, frmTempiAll, frmTempiSal,
// frmHitGrimpeur; windows not loaded are skipped. Before an open, a new
// database, "Chiudi tabella" and at exit.
void UnloadDataForms();

// File menu "&Stampa..." and the toolbar key "Print".
void mnuPrint_Click();
// Strumenti menu "Salva in &formato TXT".
void mnuExportTxt_Click();
// "Record" menu item by index (0 find, 2/3 sort, 5 selection filter, 6 date filter, 7 remove filter).
void mnuTool_Click(int index);
// Toolbar keys other than "New" and "Open" ("Print", "Find", "SortAsc", "SortDes",
// "Filter", "DataFilter", "RemoveFilter"); failures end silently.
void ToolbarCommand(const QString &key);
// The hidden pop-up items "Grafico Salite" and "Grafico Allenamenti".
void mnuVAM_Click();
void mnuVelocita_Click();

} // namespace datawindows
