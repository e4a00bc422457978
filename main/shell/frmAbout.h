#pragma once
// The about box: version, company, user and computer, the home-page and mail
// links, and the dedication that a double-click on the box shows.
#include <QDialog>
#include <QPoint>
#include <QLabel>
#include <array>
#include <cstdint>

class QGroupBox;
class QPushButton;

// A label that reports a click, for the two link labels.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
};

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    void Form_Load();
    void Form_DblClick();
    void Label2_Click(int16_t Index);
    void Command1_Click();

    // The two dedication texts (first: every double-click but the fifth).
    static QString Dedication(int which);

    QGroupBox *fraInfo = nullptr;
    std::array<ClickLabel *, 7> Label2{};   // 0..3 information, 5 home page, 6 mail (4 unused)
    QLabel *Label1 = nullptr;
    QPushButton *Command1 = nullptr;

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void moveEvent(QMoveEvent *e) override;

private:
    int16_t dblClicks_ = 0;
    QPoint pinned_;
    bool pinnedSet_ = false;
};
