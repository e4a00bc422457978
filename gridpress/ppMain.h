#pragma once
// The control's property page for a designer host: the sixteen properties in
// four groups and a footer box, read from and written to the first selected
// control by name.
#include "gridpress/Istanze.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLineEdit;

class ppMain : public QWidget
{
    Q_OBJECT
public:
    explicit ppMain(QWidget *parent = nullptr);

    // The host's selection; the page works on the first control only.
    void setSelectedControls(const QList<QObject *> &controls);
    bool Changed() const { return m_changed; }
    void setChanged(bool on);

    void PropertyPage_Initialize();
    void PropertyPage_SelectionChanged();
    void PropertyPage_ApplyChanges();
    void PropertyPage_EditProperty(const QString &) {}

signals:
    void ChangedChanged(bool changed);

private:
    QObject *Selezionato() const;
    void Modificato();

    QCheckBox *chkDateOnFoot, *chkPageNumber, *chkFontBold, *chkFontItalic, *chkBigCells;
    QLineEdit *txtDateText, *txtDateFormat, *txtPageNumberText, *txtPageNumberStart, *txtFontName,
        *txtFontSize, *txtMarginTop, *txtMarginLeft, *txtMarginRight, *txtMarginBottom, *txtFootText;
    QList<QPointer<QObject>> m_selezione;
    bool Caricamento = false;
    bool m_changed = false;
    gridpress::IstanzaViva m_viva;   // keeps the library loaded while the page lives
};
