#pragma once
// Walks a window as a screen reader does and lists each visible control a user
// can reach whose accessible name is empty, only glyphs, the title of the frame
// it shares with other controls, or (a list box) just the entry it shows; and
// each readout (a value in a sunken box) heard only as the value it shows.
#include <QStringList>

class QWidget;

namespace testenv {

// One line per fault: "objectName: why".
QStringList UnnamedControls(QWidget *window);

// Turns the platform's accessibility on, as a screen reader on the bus does:
// only then are accessibility events delivered (to an update handler, too).
void ListenAsAScreenReader(bool on = true);

} // namespace testenv
