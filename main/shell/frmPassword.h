#pragma once
// The password prompt: the caller sets the caption and the prompt Label1,
// shows it modally and reads the answer from UserPassword (empty: given up).
#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class frmPassword : public QDialog
{
    Q_OBJECT
public:
    explicit frmPassword(QWidget *parent = nullptr);

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void text1_KeyPress(int16_t &KeyAscii);

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QLabel *Picture1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *o, QEvent *e) override;
};
