#pragma once
// The data windows as the main window reaches them: the openers behind the big
// buttons, the print and export dispatch, the toolbar and "Record" commands and
// the two chart pop-up items. The main window only calls these; the data
// windows call EnableCommands from their load and unload.
#include <QString>
#include <functional>

class QWidget;

namespace datawindows {

// Opens the data window of that name ("frmDatiPers", "frmDatiSal", "frmDatiPerc",
// "frmTempiSal", "frmTempiAll", "frmAngolo", "frmPrestAll", "frmHitGrimpeur",
// "frmRiepilogo") with its emptiness checks; failures end in the error box.
void OpenDataWindow(const QString &formName);

// Unloads every data window, in the order the main window closes them; a
// window that is not loaded is skipped.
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

// Enables (load) or disables (unload) the main window's toolbar buttons and
// menu items that the window of that name supports.
void EnableCommands(const QString &formName, bool enabled);

// How the opener of a window loads it (the window's registry entry); a window
// is opened by its big button only once its loader is known. The record cards
// of athletes, climbs, routes and times are known from the start. An empty
// loader forgets one.
using Loader = std::function<QWidget *()>;
void RegisterLoader(const QString &formName, Loader loader);

// The commands that the record tools of a window reach by name on the active
// child: sort, selection filter, date filter, remove filter, find. The record
// tools register themselves; a key with nothing registered does nothing.
using Command = std::function<void()>;
void RegisterCommand(const QString &key, Command command);

} // namespace datawindows
