#pragma once
// Keeps the keyboard inside the main window. When a window closes, a database
// is opened or closed, or a dialog returns, and then nothing holds the focus
// (or only the menu bar, which no longer shows it once its menus are left, or
// a control since hidden or disabled), the focus goes to the window now on
// top, else to the main window's first button, else, with no database open,
// to the toolbar; with none, it stays where it is.
#include <QObject>
#include <QPointer>

class QMainWindow;
class QMenuBar;

class FocusHome : public QObject
{
public:
    explicit FocusHome(QMainWindow *window);

    // Puts the focus home now if it is lost; true when it moved.
    bool settle();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void later();
    // Sets whether the toolbar's buttons are Tab stops; true when one holds the focus.
    bool toolbarTakesTab(bool bare);
    QMainWindow *window_;
    QPointer<QMenuBar> bar_;
    bool pending_ = false;
};
