#pragma once
// What a screen reader hears of controls whose Qt defaults say too little.
#include <QAccessibleWidget>
#include <QString>
#include <functional>

class QAbstractItemView;
class QLabel;
class QWidget;

namespace forms {

// Names what Qt leaves unnamed (the scroll bars of lists, grids and text boxes,
// a grid's corner button). Call once the application object exists.
void InstallAccessibility();

// A read-only readout (a label that shows a computed value): its caption is
// the name and, always current, the value it shows is the description and value.
void NameReadout(QLabel *label, const QString &caption);

// A window that is a dialog to its user, though not a QDialog (it may live in
// a subwindow of the main window): announced as a dialog rather than a pane.
void AnnounceAsDialog(QWidget *window);

// A label that opens a link on a click: also reached by Tab, shows that it
// holds the focus, opens on Enter or Space, and is read as a link whose press
// action opens it. The label's own click handling stays as it is.
void MakeLink(QLabel *label, std::function<void()> open);

// Tells a screen reader that the focus is on the current cell of the view, as
// the view itself tells only when the cell changes.
void TellCurrentCell(QAbstractItemView *view);

// A label heard as a control of `role` that can be pressed: named by its text
// where it has no accessible name of its own; its press action runs press.
class PressableLabelAccessible : public QAccessibleWidget
{
public:
    PressableLabelAccessible(QLabel *label, QAccessible::Role role, std::function<void()> press);
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString &name) override;

private:
    std::function<void()> press_;
};

} // namespace forms
