#include "gridpress/Globale.h"

#include "platform/forms/Dialogs.h"

#include <QApplication>
#include <QCursor>

namespace Globale {

namespace {
// One count per thread that uses the library.
thread_local int nrAttese = 0;
// Whether this module pushed the override cursor, so it pops only its own.
thread_local bool cursoreImpostato = false;

void setHourglass(bool on)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (on && !cursoreImpostato) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursoreImpostato = true;
    } else if (!on && cursoreImpostato) {
        QApplication::restoreOverrideCursor();
        cursoreImpostato = false;
    }
}
} // namespace

void Main()
{
    nrAttese = 0;
}

void IniziaAttesa()
{
    if (nrAttese == 0)
        setHourglass(true);
    ++nrAttese;
}

void FineAttesa()
{
    --nrAttese;
    if (nrAttese < 1) {
        nrAttese = 0;
        setHourglass(false);
    }
}

int NrAttese()
{
    return nrAttese;
}

void MsgBoxOk(const QString &testo)
{
    forms::MsgBox(testo, forms::vbOKOnly, AppTitle());
}

QString EstraiToken(QString &testo, const QString &separatore)
{
    const qsizetype p = separatore.isEmpty() ? -1 : testo.indexOf(separatore, 0, Qt::CaseSensitive);
    if (p >= 0) {
        QString token = testo.left(p);
        testo = testo.mid(p + separatore.size());
        return token;
    }
    QString token = testo;
    testo.clear();
    return token;
}

QString SostituisciTutto(const QString &testo, const QString &cerca, const QString &sostituto)
{
    // An empty search text, or a replacement holding it, would never end the
    // rescanning loop: such calls get one left-to-right pass instead.
    if (cerca.isEmpty())
        return testo;
    if (sostituto.contains(cerca))
        return QString(testo).replace(cerca, sostituto);
    QString copia = testo;
    while (copia.contains(cerca)) {
        QString prima = EstraiToken(copia, cerca);
        copia = prima + sostituto + copia;
    }
    return copia;
}

} // namespace Globale
