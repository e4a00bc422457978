#pragma once
// The active MDI child's own shortcuts win over the main window's: a child's
// menu shortcut (the profile window's Ctrl+P, Ctrl+S) runs the child's command
// instead of clashing with the main menu's key, as a child's menu replaces the
// main one. Access keys need no such rule: no child's control shares a letter
// with a title of the main menu bar. Ctrl+F4 closes the active child.
#include <QObject>

class QMdiArea;

class ChildKeys : public QObject
{
public:
    explicit ChildKeys(QMdiArea *area);

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    QMdiArea *area_;
    int swallowKey_ = 0;
};
