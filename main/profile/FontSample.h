#pragma once
// A font sample: a bordered label that shows a text group in its font and
// colour. A double click asks for another font; so do Enter and Space while it
// has the focus, which it takes by Tab and shows by a frame inside its border.
// A screen reader hears it as a button that can be pressed.
#include <QLabel>

class FontSample : public QLabel
{
    Q_OBJECT
public:
    FontSample(const QString &text, QWidget *parent = nullptr);

signals:
    // The double click, or its keys.
    void DblClick();

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};
