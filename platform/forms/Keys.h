#pragma once
// Key and focus events of a control in the program's own terms.
//
// ControlEvents attached to a control gives it:
//  - KeyDown(KeyCode, Shift) with the key codes of the program (Enter 13,
//    Backspace 8, Tab 9, letters 'A'..'Z', the keypad decimal key 110...);
//    setting KeyCode to 0 drops the key.
//  - KeyPress(KeyAscii) for every key that types a character (also Enter 13,
//    Backspace 8, Escape 27); KeyAscii may be changed (the control then gets
//    that character instead) or set to 0 (the key is dropped).
//  - KeyUp(KeyCode, Shift).
//  - Validate(cancel) when the focus leaves for another control of the
//    program (cancel keeps the focus here), then LostFocus; GotFocus.
// The events are signals; by-reference arguments are pointers the handler may
// write through:
//   connect(ControlEvents::of(txtFields(2)), &ControlEvents::KeyPress, this,
//           [this](int16_t *KeyAscii) { txtFields_KeyPress(2, *KeyAscii); });
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

class QAbstractButton;
class QAction;
class QKeyEvent;

namespace forms {

// Key codes.
enum KeyCodeConstants : int {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18,
    vbKeyPause = 19,
    vbKeyCapital = 20,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKey0 = 48,
    vbKeyA = 65,
    vbKeyNumpad0 = 96,
    vbKeyMultiply = 106,
    vbKeyAdd = 107,
    vbKeySeparator = 108,
    vbKeySubtract = 109,
    vbKeyDecimal = 110,
    vbKeyDivide = 111,
    vbKeyF1 = 112,
};

// Shift argument bits.
enum ShiftConstants : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// Mouse button bits.
enum MouseButtonConstants : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

// The key code of a key event (0 for keys without one).
int16_t KeyCodeOf(const QKeyEvent *e);
// The Shift argument of a key event's modifiers.
int16_t ShiftOf(Qt::KeyboardModifiers modifiers);
int16_t ButtonOf(Qt::MouseButtons buttons);
// The character code a key types, 0 when it types none.
int16_t KeyAsciiOf(const QKeyEvent *e);

// Moves the focus on as a Tab keystroke would (to the next control, or the next
// cell in a grid), from the control that has the focus.
void SendTab();

// An action's shortcut triggers it once the key event has returned, never
// from inside Qt's shortcut dispatch: a box or a window closed by its handler
// would otherwise run or vanish while Qt still works on that key. The key also
// wins over a text box of the action's window that would take it for editing.
void DeferShortcuts(QAction *action);

// Enter (or the keypad's Enter) on a focused push or tool button clicks it,
// as Space does, also on a window that is not a dialog. Installed once for the
// whole program; the click runs once the key event has returned.
void EnterClicksButtons();

// A key that an accessibility bridge held while it asked a screen reader
// about it comes back to the window as a copy, and Qt would then run the
// shortcut phase a second time for it: a command on the key would act again on
// whatever window has come to the front meanwhile, and the menu bar would take
// a handed-back Alt for a new one. That phase already ran for the key as it
// came in, so the copy goes straight to the control. Installed once for the
// whole program.
void KeysActOnce();

// The window's cancel button: Esc anywhere in the window clicks it while it
// is visible and enabled. With no button, Esc closes the window as its close
// box does.
void setCancel(QWidget *window, QAbstractButton *button);

// Where the focus went after the menu bar took it from a control: back to the
// control, still in the menus or another window, or on to another control of
// its window (only then is the control left).
enum class FocusAfterMenu { Back, InMenu, OnToAnother };
FocusAfterMenu focusAfterMenu(QWidget *control, QWidget *now);

class ControlEvents : public QObject
{
    Q_OBJECT
public:
    // The events of a control, attached on first use and living as long as it.
    // Connect handlers directly; answers go back through the pointers.
    static ControlEvents *of(QWidget *control);

    QWidget *control() const { return control_; }

    bool eventFilter(QObject *obj, QEvent *ev) override;

    // Also routes the key events of another widget (an editor inside the
    // control, such as a grid's cell editor) to these handlers.
    void addSource(QWidget *w);

signals:
    void KeyDown(int16_t *KeyCode, int16_t Shift);
    void KeyPress(int16_t *KeyAscii);
    void KeyUp(int16_t *KeyCode, int16_t Shift);
    void GotFocus();
    void Validate(bool *Cancel);
    void LostFocus();

private:
    explicit ControlEvents(QWidget *control);
    bool keyPress(QWidget *target, QKeyEvent *e);
    bool focusOut(QWidget *target, QFocusEvent *e);
    // Validate, then LostFocus unless cancelled.
    void leave();
    void watchMenuBar();
    QWidget *control_;
    bool reinjecting_ = false;
    bool validating_ = false;
    bool menuBarHolds_ = false;   // the focus went to the menu bar from here
    QMetaObject::Connection menuWatch_;
};

// ---- Control arrays -----------------------------------------------------------------------

// "txtFields(3)"
QString IndexedName(const QString &name, int index);
// The index of a control of an array ("txtFields(3)" -> 3), or -1.
int IndexOf(const QObject *control);
// The array name of a control ("txtFields(3)" -> "txtFields").
QString ArrayNameOf(const QObject *control);

// Controls of one array by index: objectName "name(index)" set on add.
template <class W>
class ControlArray
{
public:
    explicit ControlArray(const QString &name = QString()) : name_(name) {}
    void setName(const QString &name) { name_ = name; }
    QString name() const { return name_; }
    W *add(int index, W *control)
    {
        control->setObjectName(IndexedName(name_, index));
        items_[index] = control;
        return control;
    }
    W *operator()(int index) const { return items_.value(index); }
    W *operator[](int index) const { return items_.value(index); }
    bool contains(int index) const { return items_.contains(index) && items_.value(index); }
    int LBound() const { return items_.isEmpty() ? 0 : items_.firstKey(); }
    int UBound() const { return items_.isEmpty() ? -1 : items_.lastKey(); }
    int Count() const { return int(items_.size()); }
    QList<int> indexes() const { return items_.keys(); }
    // The index of one of the controls, -1 when it is not in the array.
    int indexOf(const QObject *control) const
    {
        for (auto it = items_.cbegin(); it != items_.cend(); ++it)
            if (it.value() == control)
                return it.key();
        return -1;
    }

private:
    QString name_;
    QMap<int, QPointer<W>> items_;
};

} // namespace forms
