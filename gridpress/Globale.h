#pragma once
// Routines every object of the library shares: the nested busy pointer and the
// two text helpers used to split "|" lists and strip characters.
#include <QString>

namespace Globale {

// Library start: no busy section is open in this thread.
void Main();

// Busy sections nest; the hourglass shows while at least one is open.
void IniziaAttesa();
void FineAttesa();
int NrAttese();

// Cuts the first token off `testo` (up to the first `separatore`, case-sensitive)
// and returns it; `testo` keeps what follows the separator, or becomes empty.
QString EstraiToken(QString &testo, const QString &separatore);

// `testo` with every occurrence of `cerca` replaced by `sostituto`.
QString SostituisciTutto(const QString &testo, const QString &cerca, const QString &sostituto);

// The library's own message box: OK button, no icon, the library's name as title.
void MsgBoxOk(const QString &testo);

// The library's name, the title of its own message boxes.
inline QString AppTitle() { return QStringLiteral("Gridpress"); }

} // namespace Globale
