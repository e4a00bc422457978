#pragma once
// The table-print control: a host sets its properties, calls StartPreviewSQL
// or StartPreviewRecordset, and answers its events. It is invisible at run
// time; a host reaches it by name through the meta-object system (properties,
// invokable methods, signals with pointer arguments for the answers, to be
// connected directly).
#include "platform/com/dispatch.h"

#include <QString>
#include "gridpress/Istanze.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace com { class PropertyBag; }
namespace forms { class CommonDialog; }
namespace gridpress { class clsImpaginatore; class Superficie; class frmPreView; }

class tykTPrt : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ProgID", "Gridpress.tykTPrt")
    Q_CLASSINFO("CLSID", "{70DA4F60-C741-46A3-9C8A-3CFC80B797D3}")
    Q_PROPERTY(bool DateOnFoot MEMBER m_DateOnFoot)
    Q_PROPERTY(QString DateText MEMBER m_DateText)
    Q_PROPERTY(QString DateFormat MEMBER m_DateFormat)
    Q_PROPERTY(bool PageNumber MEMBER m_PageNumber)
    Q_PROPERTY(QString PageNumberText MEMBER m_PageNumberText)
    Q_PROPERTY(qint16 PageNumberStart MEMBER m_PageNumberStart)
    Q_PROPERTY(QString FootText MEMBER m_FootText)
    Q_PROPERTY(float MarginTop MEMBER m_MarginTop)
    Q_PROPERTY(float MarginLeft MEMBER m_MarginLeft)
    Q_PROPERTY(float MarginRight MEMBER m_MarginRight)
    Q_PROPERTY(float MarginBottom MEMBER m_MarginBottom)
    Q_PROPERTY(QString FontName MEMBER m_FontName)
    Q_PROPERTY(float FontSize MEMBER m_FontSize)
    Q_PROPERTY(bool FontBold MEMBER m_FontBold)
    Q_PROPERTY(bool FontItalic MEMBER m_FontItalic)
    Q_PROPERTY(bool BigCells MEMBER m_BigCells)

public:
    explicit tykTPrt(QWidget *parent = nullptr);
    ~tykTPrt() override;

    // Property readers for the library's own objects.
    bool DateOnFoot() const { return m_DateOnFoot; }
    QString DateText() const { return m_DateText; }
    QString DateFormat() const { return m_DateFormat; }
    bool PageNumber() const { return m_PageNumber; }
    QString PageNumberText() const { return m_PageNumberText; }
    qint16 PageNumberStart() const { return m_PageNumberStart; }
    QString FootText() const { return m_FootText; }

    Q_INVOKABLE void ViewAboutBox();
    // `db` is the host's database, left as it is; the job opens its own snapshot.
    Q_INVOKABLE void StartPreviewSQL(dao::Database *db, const QString &SQL, const QString &Titolo);
    Q_INVOKABLE void StartPreviewRecordset(dao::Recordset *rs, const QString &Titolo);
    Q_INVOKABLE void DialogPrtFont();
    Q_INVOKABLE void DialogSetPrinter();
    Q_INVOKABLE void MyPropertyChanged(const QString &Nome);

    // Whether a job is running (layout or preview) inside a call of this control.
    Q_INVOKABLE bool IsBusy() const { return m_busy; }
    // Asks a running job to stop: the layout at its next step, or the preview
    // is closed. The call that started the job then returns as usual.
    Q_INVOKABLE void CancelJob();

    // Property bag of a designer host: defaults for a new instance, load and save.
    void InitProperties();
    void ReadProperties(com::PropertyBag &bag);
    void WriteProperties(com::PropertyBag &bag) const;

    // Design-time face (a designer host); invisible otherwise.
    void setDesignMode(bool on);
    bool designMode() const { return m_design; }

    // Raising operations for the layouter, the table builder and the preview.
    // A cancel asked through CancelJob answers Cancel as the host would.
    void RaiseNewPageStart(int NrPagina, bool *Cancel);
    void RaiseNewPageEnd(int NrPagina, bool *Cancel);
    void RaisePrintRequest(bool *Cancel) { emit PrintRequest(Cancel); }
    void RaiseEndPrint(bool *ClosePreview) { emit EndPrint(ClosePreview); }
    void RaiseCancelWork(bool *Cancel);

    bool StampaAnnullata() const { return m_StampaAnnullata; }

    // The measuring and printing device of the next jobs (the current printer
    // unless set); it must outlive the jobs.
    void setDispositivo(gridpress::Superficie *d) { m_dispositivo = d; }

signals:
    void NewPageStart(int NrPagina, bool *Cancel);
    void NewPageEnd(int NrPagina, bool *Cancel);
    void PrintRequest(bool *Cancel);
    void CancelWork(bool *Cancel);
    void EndPrint(bool *ClosePreview);
    // A designer host counts the named property as changed and saves it.
    void PropertyChanged(const QString &Nome);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void Job(dao::Recordset &rs, const QString &Titolo, const std::function<void()> &chiudiDati);
    void FaceSize();

    bool m_DateOnFoot = true;
    QString m_DateText = QStringLiteral("Stampa del ");
    QString m_DateFormat = QStringLiteral("dd/mm/yy hh:nn");
    bool m_PageNumber = true;
    QString m_PageNumberText = QStringLiteral("Pag. ");
    qint16 m_PageNumberStart = 1;
    QString m_FootText;
    float m_MarginTop = 15;
    float m_MarginLeft = 15;
    float m_MarginRight = 15;
    float m_MarginBottom = 15;
    QString m_FontName = QStringLiteral("Times New Roman");
    float m_FontSize = 10;
    bool m_FontBold = false;
    bool m_FontItalic = false;
    bool m_BigCells = false;

    bool m_StampaAnnullata = false;
    bool m_resizing = false;
    bool m_design = false;
    bool m_busy = false;
    bool m_cancelRequested = false;
    gridpress::Superficie *m_dispositivo = nullptr;
    forms::CommonDialog *m_Dialog = nullptr;          // the font and printer dialogs
    gridpress::clsImpaginatore *m_job = nullptr;     // the running job's layouter
    gridpress::frmPreView *m_preview = nullptr;      // the running job's preview
    gridpress::IstanzaViva m_viva;   // keeps the library loaded while the control lives
};
