#pragma once
// The modal print preview of one job: one page at a time at five zoom levels,
// page bar, panning by scroll bars or by dragging the sheet, and the print
// button. Every page is replayed from the job's recorded commands.
#include <QDialog>
#include <cstdint>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class QWidget;

namespace gdi { class PictureBox; }

namespace gridpress {

class clsImpaginatore;

class frmPreView : public QDialog
{
    Q_OBJECT
public:
    explicit frmPreView(QWidget *parent = nullptr);
    ~frmPreView() override;

    // Shows the completed job modally; returns when the window has closed.
    void Apri(clsImpaginatore &locIp);
    // Closes the window as "&Chiudi" does (also used to cancel a running job).
    void Chiudi();

    static constexpr float Zoom[5] = {0.965f, 1.5f, 2.0f, 3.5f, 4.0f};

    int NrPagine() const { return static_cast<int>(InizioPagine.size()); }
    bool LayoutPendente() const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void Form_Load();
    void Form_Unload();
    void cboZoom_Click();
    void TimerResize_Timer();
    void scrPagina_Change();
    void picFoglio_Paint();
    void cmdStampa_Click();
    void cmdChiudi_Click();
    void scrOriz_Change();
    void scrVert_Change();
    void lblDrag_MouseDown(QPointF p);
    void lblDrag_MouseMove(QPointF p);
    void lblDrag_MouseUp();
    void MostraPagina();

    QFrame *panTool;
    QLabel *lblZoom;
    QComboBox *cboZoom;
    QScrollBar *scrPagina;
    QLabel *panPagina;
    QPushButton *cmdStampa;
    QPushButton *cmdChiudi;
    QWidget *panMain;
    QWidget *panFoglio;
    gdi::PictureBox *picFoglio;
    QLabel *lblDrag;
    QScrollBar *scrOriz;
    QScrollBar *scrVert;
    QTimer *TimerResize;

    clsImpaginatore *Impaginatore = nullptr;
    std::vector<std::int32_t> InizioPagine;
    bool PrimoLayout = false;
    bool Trascinamento = false;
    std::int32_t DragX = 0;
    std::int32_t DragY = 0;
    bool chiusuraConsentita = false;
    bool scaricata = false;
};

} // namespace gridpress
