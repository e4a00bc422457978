#pragma once
// Small forms for the registry tests (moc needs them in a header).
#include "platform/forms/DataControl.h"
#include "platform/forms/Forms.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include <QDialog>

class frmProva : public forms::Form
{
    Q_OBJECT
public:
    static int loads;
    static int unloads;
    static bool refuseUnload;
    void Form_Load() { ++loads; setCaption("Prova"); }
    void Form_Unload(bool &cancel)
    {
        ++unloads;
        // Still loaded while its unload runs: this is the same form.
        sameDuringUnload = forms::Forms::get<frmProva>() == this;
        cancel = refuseUnload;
    }
    bool sameDuringUnload = false;
public slots:
    void MyPrint() { ++prints; }
    int Somma(int a, int b) { return a + b; }

public:
    int prints = 0;
};

// A form that places itself while it loads, as the profile window does.
class frmMisure : public forms::Form
{
    Q_OBJECT
public:
    void Form_Load() { Move(300, 450, 6000, 4500); }
};

// A form with no load or unload procedure and a failing one.
class frmVuoto : public QDialog
{
    Q_OBJECT
};

class frmRotto : public QWidget
{
    Q_OBJECT
public:
    void Form_Load() { throw std::runtime_error("load failed"); }
};

// A card with a navigator, for unloading with pending changes.
class frmScheda : public QWidget
{
    Q_OBJECT
public:
    forms::DataControl *Data1 = new forms::DataControl(this);
    QComboBox *cmbName = new QComboBox(this);
    QPlainTextEdit *txtDesc = new QPlainTextEdit(this);
    QList<int> actions;
    bool unloaded = false;
    void Form_Unload(bool &) { unloaded = true; }
};
