#pragma once
// The main window: an MDI frame with the menus, the toolbar, the big-button
// panel, the status bar, the shared file dialog and the image list. Every data
// window is a child of its MDI area. Controls are public members named as the
// controls (objectName too); arrays are indexed as in the menus' design.
#include <QIcon>
#include <QMainWindow>
#include <QMap>
#include <QString>
#include <array>
#include <cstdint>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace forms { class CommonDialog; }

class MDIfrmBike : public QMainWindow
{
    Q_OBJECT
public:
    explicit MDIfrmBike(QWidget *parent = nullptr);
    ~MDIfrmBike() override;

    // The one main window of the run (nullptr before it exists and after it is gone).
    static MDIfrmBike *instance();

    // Start-up: every step skipped when it fails. `commandLine` is the whole
    // command line after the program name, opened when it names a file.
    void MDIForm_Load(const QString &commandLine = QString());
    // Shutdown: never cancels. Also run by closing the window.
    void MDIForm_Unload();

    // The caption tells whether a database is open: "Veloxia " alone means none.
    QString Caption() const;
    void setCaption(const QString &caption);
    bool DatabaseOpen() const;

    // The program's mouse pointer for the main window (0 default, 11 hourglass,
    // 13 arrow and hourglass).
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);

    // ---- Controls ----------------------------------------------------------------
    QMdiArea *mdiArea = nullptr;

    QToolBar *Toolbar1 = nullptr;
    // A toolbar button by key ("New", "Open", "Print", "Find", "SortAsc",
    // "SortDes", "Filter", "DataFilter", "RemoveFilter"); nullptr for another key.
    // Enabled is the action's enabled state; "RemoveFilter" is checkable and its
    // checked state is the button's value (1 down, 0 up).
    QAction *Button(const QString &key) const;
    // Value of a two-state button: 1 down, 0 up.
    int ButtonValue(const QString &key) const;
    void setButtonValue(const QString &key, int value);
    void setButtonEnabled(const QString &key, bool enabled);

    QWidget *pctMain = nullptr;   // the big-button panel
    std::array<QToolButton *, 3> btnDatiGenerali{};
    QToolButton *btnTempiSalita = nullptr;
    QToolButton *btnTempiAll = nullptr;
    QToolButton *btnScalatore = nullptr;
    QToolButton *cmdPrestAll = nullptr;
    QToolButton *cmdGrimpeur = nullptr;
    QToolButton *cmdRiepilogo = nullptr;
    QToolButton *cmdExit = nullptr;

    QStatusBar *StatusBar1 = nullptr;
    // Status panel by number, 1 to 5 (panel 1 is the activity text).
    QLabel *Panel(int index) const;
    void setPanelVisible(int index, bool visible);

    // The one common dialog of the program (CancelError on, help file "Veloxia.hlp").
    forms::CommonDialog *cmDlg1 = nullptr;

    // ImageList1: the 16 x 16 pictures by key (toolbar images and the
    // animation frames "n_vimo", "l_vimo", "b_vimo").
    QIcon ImageList1(const QString &key) const { return images_.value(key); }
    QPixmap ImageList1Picture(const QString &key, int size = 16) const;
    QStringList ImageList1Keys() const { return images_.keys(); }

    // Menus
    QMenu *mnuFile = nullptr;
    QMenu *mnuStrums = nullptr;
    QMenu *mnuRecord = nullptr;
    QMenu *mnuHelpMenu = nullptr;
    QMenu *mnuPopUp = nullptr;             // "Grafico", hidden pop-up
    QMenu *mnuGraficoVelocita = nullptr;   // "GraficoVelocita", hidden pop-up
    std::array<QAction *, 4> mnuFileItem{};
    QAction *mnuSetPrint = nullptr;
    QAction *mnuPrint = nullptr;
    std::array<QAction *, 5> mnuRecent{};  // 0 the separator, 1..4 the paths
    std::array<QAction *, 2> mnuExit{};
    QAction *mnuRipara = nullptr;
    QAction *mnuCompatta = nullptr;
    QAction *mnuConverti = nullptr;
    QAction *mnuImportDB = nullptr;
    QAction *mnuImport = nullptr;
    QAction *mnuTxtImport = nullptr;
    QAction *mnuExportTxt = nullptr;
    std::array<QAction *, 2> mnuBar{};
    std::array<QAction *, 8> mnuTool{};
    std::array<QAction *, 3> mnuGuida{};
    QAction *mnuMail = nullptr;
    QAction *mnuHomePage = nullptr;
    std::array<QAction *, 2> mnuHelp{};
    QAction *mnuVAM = nullptr;
    QAction *mnuVelocita = nullptr;        // "mnuVelocità"

    // The full path of the font file written or found at start-up.
    QString FontFile;

    // ---- Handlers ------------------------------------------------------------------
    void mnuFileItem_Click(int16_t Index);
    void mnuRecent_Click(int16_t Index);
    void mnuBar_Click(int16_t Index);
    void mnuExit_Click(int16_t Index);
    void mnuSetPrint_Click();
    void mnuRipara_Click();
    void mnuCompatta_Click();
    void mnuConverti_Click();
    void mnuImportDB_Click();
    void mnuImport_Click();
    void mnuTxtImport_Click();
    void mnuGuida_Click(int16_t Index);
    void mnuMail_Click();
    void mnuHomePage_Click();
    void mnuHelp_Click(int16_t Index);
    void Toolbar1_ButtonClick(const QString &key);

    // Closes the open database before an open, a new database or "Chiudi tabella":
    // data windows first, then the database, the panel and the caption.
    void CloseDatabase();

    // Recent-file items: rebuilt from the per-user list.
    void RefreshRecentMenu(const QStringList &paths);

protected:
    void closeEvent(QCloseEvent *e) override;
    QMenu *createPopupMenu() override;

private:
    void buildImages();
    void buildMenus();
    void buildToolbar();
    void buildPanel();
    void buildStatusBar();
    void chooseToolFile(const QString &title, bool setDefaultExt);

    QMap<QString, QIcon> images_;
    QMap<QString, QAction *> buttons_;
    std::array<QLabel *, 5> panels_{};
    int mousePointer_ = 0;
    bool unloaded_ = false;
    bool fontWritten_ = false;
};
