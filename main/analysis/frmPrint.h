#pragma once
// The print dialog: hosts the table-print control of the Gridpress library,
// lets the user set margins, font and printer, and runs the preview of the
// query a caller handed it. One instance serves every caller.
#include "platform/forms/Forms.h"

#include <QString>

class QLabel;
class QLineEdit;
class QMenuBar;
class QMenu;
class QAction;
class QPushButton;
class QScrollBar;
class QWidget;

class frmPrint : public forms::Form
{
    Q_OBJECT
    Q_PROPERTY(QString PrintSQL MEMBER PrintSQL)
    Q_PROPERTY(QString Titolo MEMBER Titolo)
public:
    explicit frmPrint(QWidget *parent = nullptr);
    ~frmPrint() override;

    QString PrintSQL;
    QString Titolo;

    void Form_Load();
    void Form_Unload(bool &cancel);

    // The control instance (reached by name through its meta-object).
    QObject *tykTPrt1 = nullptr;
    QString Tag;                 // "LOADING" while loading

    // Whether a print job is running inside the print button.
    bool JobInCorso() const { return m_inJob; }

protected:
    void changeEvent(QEvent *e) override;

private slots:
    void tykTPrt1_NewPageStart(int NrPagina, bool *Cancel);
    void tykTPrt1_CancelWork(bool *Cancel);
    void tykTPrt1_PrintRequest(bool *Cancel);
    void tykTPrt1_EndPrint(bool *ClosePreview);

private:
    void cmdPrint_Click();
    void cmdCancel_Click();
    void Command1_Click();
    void mnuMargini_Click();
    void mnuFont_Click();
    void mnuPrint_Click();
    void VScroll1_Change(int index);
    void Text1_Change(int index);
    float Margine(int index) const;
    void setMargine(int index, float mm);

    int designWidth_ = 0;
    QMenuBar *menuBar;
    QMenu *mnuImpostazioni;
    QAction *mnuPrint;
    QAction *mnuMargini;
    QAction *mnuFont;
    QPushButton *cmdPrint;
    QPushButton *cmdCancel;
    QString cmdCancelTag;
    QLabel *Label1;
    QLabel *lblNrPage;
    QWidget *Picture1;
    QLabel *Label2[4];
    QLineEdit *Text1[4];
    QScrollBar *VScroll1[4];
    QPushButton *Command1;

    bool m_inJob = false;
    bool m_unloadPending = false;
};
