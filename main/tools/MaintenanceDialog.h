#pragma once
// The body that the compaction and the repair dialog share: the animated
// picture, the status label, the start and cancel buttons, the timer, and the
// busy state around the engine's call. Each dialog does one job and unloads
// itself at its end whatever the outcome; there is no other way out.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;

class MaintenanceDialog : public QDialog
{
    Q_OBJECT
public:
    void Form_Load();
    void Command2_Click();
    void Timer1_Timer();

    QLabel *Picture1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    // designCaption: the caption until Form_Load; captionLead: the text before
    // the file title; secondFrame: the picture key shown on every other tick.
    MaintenanceDialog(const QString &designCaption, const QString &command1Caption,
                      const QString &captionLead, const QString &secondFrame, QWidget *parent);
    virtual void Command1_Click() = 0;
    // " Operazione in corso, attendere..." with a border and the hourglass, or " Pronto.".
    void SetBusy(bool busy);
    void Unload();
    void reject() override;

private:
    QString captionLead_;
    QString secondFrame_;
    bool AnimFlag = true;
    bool started_ = false;   // the job has begun: "Annulla" no longer applies
};
