/*
 * Builds the main window and handles its start-up and shutdown. The constructor makes the icons,
 * menus, toolbar, button panel, status bar and the area for child windows, in that order, since
 * later parts use earlier ones. A click on a menu item, toolbar button or panel button goes to a
 * handler of this class or to a function of datawindows. MDIForm_Load then reads the settings,
 * installs the font and may open the database named on the command line; MDIForm_Unload undoes
 * this once, when the window closes. The window title is also state: DatabaseOpen() compares it
 * with kNoDb.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/shell/MDIfrmBike.h"
#include "main/shell/MDIfrmBike_internal.h"
#include "platform/forms/Accessible.h"

#include "main/shell/ChildKeys.h"
#include "main/shell/DataWindows.h"
#include "main/shell/DbFile.h"
#include "main/shell/FocusHome.h"
#include "main/shell/bikeroutine_files.h"
#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "main/shell/frmAbout.h"
#include "main/tools/frmCompact.h"
#include "main/tools/frmConvert.h"
#include "main/tools/frmImport.h"
#include "main/tools/frmRepair.h"
#include "main/tools/frmTxtImport.h"
#include "platform/desktop/HelpWindow.h"
#include "platform/desktop/desktop.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Keys.h"
#include "platform/vb/vb.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QRandomGenerator>
#include <QWhatsThis>

#include <functional>

// Stands outside any namespace because Q_INIT_RESOURCE declares a function of the global
// namespace; inside a namespace the program would not link. The explicit call also keeps the
// resources registered when this code is linked from a static library, where the linker may drop
// an initializer nobody refers to.
static void initShellResources()
{
    Q_INIT_RESOURCE(shell);
#ifdef VX_HAVE_FONT_RESOURCE
    // Compiled in only when the build defines the macro; naming a resource that was not built
    // would leave an unresolved symbol at link time.
    Q_INIT_RESOURCE(shell_font);
#endif
}

using namespace mdifrmbike_internal;
using namespace bikeroutine;

namespace {
// The window made last, or null. The constructor sets it and the destructor clears it; it does not
// own the window.
MDIfrmBike *g_instance = nullptr;

// MDIForm_Load reads the toolbar's visibility under this key of "Settings" and MDIForm_Unload
// writes it back, so both must go on sharing it.
const QString kToolbarKey = QStringLiteral("MDIfrmBikeToolbarvis");

// Gives a member of a control array its object name: "mnuRecent" with 2 becomes "mnuRecent(2)".
// The name is read as Latin-1, so plain ASCII is expected here.
QString indexedName(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}
} // namespace

// The order of the build calls matters: buildMenus() and buildToolbar() copy icons that
// buildImages() has stored, and the layout below takes pctMain from buildPanel(). Nothing here
// reads the settings or opens a file; that waits for MDIForm_Load().
MDIfrmBike::MDIfrmBike(QWidget *parent) : QMainWindow(parent)
{
    // Must come before the first ":/shell/..." path is used, which is the window icon a few lines
    // below.
    initShellResources();
    g_instance = this;
    setObjectName(QStringLiteral("MDIfrmBike"));
    forms::InstallAccessibility();
    setWindowTitle(kNoDb);
    setWindowIcon(QIcon(QStringLiteral(":/shell/pictures/veloxia.svg")));
    resize(1024, 700);

    cmDlg1 = new forms::CommonDialog(this);
    cmDlg1->setObjectName(QStringLiteral("cmDlg1"));
    cmDlg1->CancelError = true;
    cmDlg1->HelpFile = QStringLiteral("Veloxia.hlp");

    buildImages();
    buildMenus();
    buildToolbar();
    buildPanel();
    buildStatusBar();

    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Made after the menus although the File menu lists its windows: that code runs when the menu
    // is about to show, and by then mdiArea is set.
    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(QColor(0xdf, 0xe4, 0xea));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    v->addWidget(pctMain);
    // The stretch of 1 gives the child windows all the height the panel does not need, so hiding
    // pctMain hands its space to them.
    v->addWidget(mdiArea, 1);
    setCentralWidget(central);
    forms::Forms::setMdiArea(mdiArea);
    new ChildKeys(mdiArea);
    // Must follow buildMenus(): the FocusHome constructor hooks the menus the menu bar holds at
    // that moment, and one added later would not be watched. The window is its parent and deletes
    // it.
    new FocusHome(this);
    forms::EnterClicksButtons();
    forms::KeysActOnce();
}

MDIfrmBike::~MDIfrmBike()
{
    // The test keeps a newer window's pointer intact when an older window is destroyed after the
    // newer one was made.
    if (g_instance == this)
        g_instance = nullptr;
}

// Null before the window is constructed and after it is destroyed, so callers that may run at
// those times must check.
MDIfrmBike *MDIfrmBike::instance()
{
    return g_instance;
}

// ---- Composition ----------------------------------------------------------------------

void MDIfrmBike::buildImages()
{
    // Each key is both the file name of the icon and the name by which menus, toolbar and
    // ImageList1Picture() find it. Case counts, and a key missing here gives an empty icon there,
    // with no error.
    for (const char *key : {"New", "Open", "Find1", "Print", "SortAsc", "SortDesc", "Filter",
                            "DataFilter", "RemoveFilter", "n_vimo", "l_vimo", "b_vimo"}) {
        const QString k = QLatin1String(key);
        images_.insert(k, QIcon(QStringLiteral(":/shell/icons/%1.svg").arg(k)));
    }
}

// An unknown key yields a null pixmap, because value() falls back to an empty QIcon.
QPixmap MDIfrmBike::ImageList1Picture(const QString &key, int size) const
{
    return images_.value(key).pixmap(size, size);
}

// Creates the menu bar and the two chart pop-ups. Separators take a slot in the action arrays too,
// so an array index equals the number in the object name and the number passed to the click
// handler; inserting an item shifts both.
void MDIfrmBike::buildMenus()
{
    QMenuBar *bar = menuBar();
    // Names the action and hands it back, so that creating, naming and storing it fit in one
    // expression.
    auto named = [](QAction *a, const QString &name) {
        a->setObjectName(name);
        return a;
    };

    // File
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // Runs parallel to fileKeys: the same index gives caption and shortcut, and an empty key means
    // no shortcut. Item 1 is thus "&Apri..." with Ctrl+A.
    const char *fileCaptions[] = {"&Nuova tabella...", "&Apri...", "Chi&udi tabella"};
    const char *fileKeys[] = {"", "Ctrl+A", "Ctrl+U"};
    for (int i = 0; i < 3; ++i) {
        mnuFileItem[i] = named(mnuFile->addAction(QString::fromUtf8(fileCaptions[i])),
                               indexedName("mnuFileItem", i));
        if (*fileKeys[i])
            mnuFileItem[i]->setShortcut(QKeySequence(QLatin1String(fileKeys[i])));
        // These close windows and rebuild this menu: they run once the menu's
        // own event has returned, never inside it.
        connect(mnuFileItem[i], &QAction::triggered, this, [this, i] { mnuFileItem_Click(int16_t(i)); },
                Qt::QueuedConnection);
    }
    mnuFileItem[3] = named(mnuFile->addSeparator(), indexedName("mnuFileItem", 3));
    mnuSetPrint = named(mnuFile->addAction(QStringLiteral("&Imposta Stampante...")), QStringLiteral("mnuSetPrint"));
    mnuSetPrint->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    connect(mnuSetPrint, &QAction::triggered, this, [this] { mnuSetPrint_Click(); });
    mnuPrint = named(mnuFile->addAction(QIcon(images_.value(QStringLiteral("Print"))), QStringLiteral("&Stampa...")),
                     QStringLiteral("mnuPrint"));
    mnuPrint->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    // Starts disabled, like the toolbar's Print button, as there is nothing to print before a data
    // window is open.
    mnuPrint->setEnabled(false);
    connect(mnuPrint, &QAction::triggered, this, [] {
        // An exception must not leave a slot, since Qt's event loop does not support one passing
        // through it. Here it ends without a message.
        try {
            datawindows::mnuPrint_Click();
        } catch (...) {
        }
    });
    // Slot 0 is the separator above the recent files and slots 1 to 4 are the files. All five
    // start hidden, so that no empty lines show while the list has no entries.
    mnuRecent[0] = named(mnuFile->addSeparator(), indexedName("mnuRecent", 0));
    mnuRecent[0]->setVisible(false);
    for (int i = 1; i <= 4; ++i) {
        mnuRecent[i] = named(mnuFile->addAction(QString()), indexedName("mnuRecent", i));
        mnuRecent[i]->setVisible(false);
        connect(mnuRecent[i], &QAction::triggered, this, [this, i] { mnuRecent_Click(int16_t(i)); },
                Qt::QueuedConnection);
    }
    // Slot 0 is again a separator, which is why the command "&Esci" and the panel's exit button
    // both pass 1 to mnuExit_Click().
    mnuExit[0] = named(mnuFile->addSeparator(), indexedName("mnuExit", 0));
    mnuExit[1] = named(mnuFile->addAction(QStringLiteral("&Esci")), indexedName("mnuExit", 1));
    mnuExit[1]->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    connect(mnuExit[1], &QAction::triggered, this, [this] { mnuExit_Click(1); }, Qt::QueuedConnection);
    // The open child windows are listed at the end of the menu.
    connect(mnuFile, &QMenu::aboutToShow, this, [this] {
        // Drops the window entries of the previous opening, known by the property "vxWindowItem";
        // on the fixed items the property is unset and reads as false. actions() returns a copy of
        // the list, so removing actions inside the loop does not disturb it.
        for (QAction *a : mnuFile->actions()) {
            if (a->property("vxWindowItem").toBool()) {
                mnuFile->removeAction(a);
                a->deleteLater();
            }
        }
        const auto subs = mdiArea->subWindowList();
        // With no child window the menu ends after "&Esci", without a dangling separator.
        if (subs.isEmpty())
            return;
        QAction *sep = mnuFile->addSeparator();
        // The separator carries the mark too; without it one more line would stay in the menu at
        // each opening.
        sep->setProperty("vxWindowItem", true);
        int n = 1;
        for (QMdiSubWindow *sw : subs) {
            // The second window, titled " Dati Salite ", is listed as "&2 Dati Salite": trimmed()
            // takes the outer spaces away and the digit becomes the key that picks the entry.
            QAction *a = mnuFile->addAction(QStringLiteral("&%1 %2").arg(n++).arg(sw->windowTitle().trimmed()));
            a->setProperty("vxWindowItem", true);
            a->setCheckable(true);
            a->setChecked(sw == mdiArea->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, sw] { mdiArea->setActiveSubWindow(sw); });
        }
    });

    // Strumenti
    mnuStrums = bar->addMenu(QStringLiteral("&Strumenti"));
    mnuStrums->setObjectName(QStringLiteral("mnuStrums"));
    mnuRipara = named(mnuStrums->addAction(QStringLiteral("&Ripara Database...")), QStringLiteral("mnuRipara"));
    connect(mnuRipara, &QAction::triggered, this, [this] { mnuRipara_Click(); });
    mnuCompatta = named(mnuStrums->addAction(QStringLiteral("&Compatta Database...")), QStringLiteral("mnuCompatta"));
    connect(mnuCompatta, &QAction::triggered, this, [this] { mnuCompatta_Click(); });
    mnuStrums->addSeparator();
    mnuConverti = named(mnuStrums->addAction(QStringLiteral("Con&verti Tabella Veloxia (Ver 1.0)")),
                        QStringLiteral("mnuConverti"));
    connect(mnuConverti, &QAction::triggered, this, [this] { mnuConverti_Click(); });
    mnuStrums->addSeparator();
    mnuImportDB = named(mnuStrums->addAction(QStringLiteral("Importa da &Database...")), QStringLiteral("mnuImportDB"));
    connect(mnuImportDB, &QAction::triggered, this, [this] { mnuImportDB_Click(); });
    mnuImport = named(mnuStrums->addAction(QStringLiteral("Importa da file &HRM")), QStringLiteral("mnuImport"));
    connect(mnuImport, &QAction::triggered, this, [this] { mnuImport_Click(); });
    mnuTxtImport = named(mnuStrums->addAction(QStringLiteral("Importa da file T&XT")), QStringLiteral("mnuTxtImport"));
    connect(mnuTxtImport, &QAction::triggered, this, [this] { mnuTxtImport_Click(); });
    mnuExportTxt = named(mnuStrums->addAction(QStringLiteral("Salva in &formato TXT")), QStringLiteral("mnuExportTxt"));
    mnuExportTxt->setEnabled(false);
    connect(mnuExportTxt, &QAction::triggered, this, [] {
        try {
            datawindows::mnuExportTxt_Click();
        } catch (...) {
        }
    });
    mnuBar[0] = named(mnuStrums->addSeparator(), indexedName("mnuBar", 0));
    mnuBar[1] = named(mnuStrums->addAction(QStringLiteral("&Barra Strumenti")), indexedName("mnuBar", 1));
    mnuBar[1]->setCheckable(true);
    mnuBar[1]->setChecked(true);
    // Uses triggered, which fires for the user's click but not for setChecked(). MDIForm_Load()
    // therefore has to set the toolbar's visibility itself after restoring the check mark.
    connect(mnuBar[1], &QAction::triggered, this, [this] { Toolbar1->setVisible(mnuBar[1]->isChecked()); });

    // Record
    mnuRecord = bar->addMenu(QStringLiteral("&Record"));
    mnuRecord->setObjectName(QStringLiteral("mnuRecord"));
    // Runs parallel to toolIcons. A nullptr caption, at 1 and 4, makes a separator that still uses
    // up its index, so "&Filtro in base a Selezione" is item 5 and mnuTool_Click() receives 5.
    const char *toolCaptions[] = {"&Trova", nullptr, "Ordinamento &Ascendente", "Ordinamento &Discendente",
                                  nullptr, "&Filtro in base a Selezione", "Filtro in &base alla Data",
                                  "&Rimuovi Filtro"};
    const char *toolIcons[] = {"Find1", nullptr, "SortAsc", "SortDesc", nullptr, "Filter", "DataFilter", "RemoveFilter"};
    for (int i = 0; i < 8; ++i) {
        if (!toolCaptions[i]) {
            mnuTool[i] = named(mnuRecord->addSeparator(), indexedName("mnuTool", i));
            continue;
        }
        mnuTool[i] = named(mnuRecord->addAction(images_.value(QLatin1String(toolIcons[i])),
                                                QString::fromUtf8(toolCaptions[i])),
                           indexedName("mnuTool", i));
        mnuTool[i]->setEnabled(false);
        connect(mnuTool[i], &QAction::triggered, this, [i] {
            try {
                datawindows::mnuTool_Click(i);
            } catch (...) {
            }
        });
    }

    // ?
    mnuHelpMenu = bar->addMenu(QStringLiteral("&?"));
    mnuHelpMenu->setObjectName(QStringLiteral("mnuHelpMenu"));
    const char *guida[] = {"&Guida Veloxia", "&Cerca...", "Guida &rapida"};
    for (int i = 0; i < 3; ++i) {
        mnuGuida[i] = named(mnuHelpMenu->addAction(QString::fromUtf8(guida[i])), indexedName("mnuGuida", i));
        connect(mnuGuida[i], &QAction::triggered, this, [this, i] { mnuGuida_Click(int16_t(i)); });
    }
    // The platform's standard help key, F1 on Windows, rather than a fixed one.
    mnuGuida[0]->setShortcut(QKeySequence::HelpContents);
    mnuHelpMenu->addSeparator();
    mnuMail = named(mnuHelpMenu->addAction(QStringLiteral("Con&tatta l'Autore...")), QStringLiteral("mnuMail"));
    connect(mnuMail, &QAction::triggered, this, [this] { mnuMail_Click(); });
    mnuHomePage = named(mnuHelpMenu->addAction(QStringLiteral("&Home Page...")), QStringLiteral("mnuHomePage"));
    connect(mnuHomePage, &QAction::triggered, this, [this] { mnuHomePage_Click(); });
    mnuHelp[0] = named(mnuHelpMenu->addSeparator(), indexedName("mnuHelp", 0));
    mnuHelp[1] = named(mnuHelpMenu->addAction(QStringLiteral("&About...")), indexedName("mnuHelp", 1));
    connect(mnuHelp[1], &QAction::triggered, this, [this] { mnuHelp_Click(1); });

    for (QMenu *menu : {mnuFile, mnuStrums, mnuRecord, mnuHelpMenu})
        for (QAction *a : menu->actions())
            if (!a->shortcuts().isEmpty())
                forms::DeferShortcuts(a);

    // The two chart pop-ups, never on the menu bar.
    mnuPopUp = new QMenu(QStringLiteral("Grafico"), this);
    // The window is the parent of both pop-ups, so they are deleted with it although no menu bar
    // holds them.
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    mnuVAM = named(mnuPopUp->addAction(QStringLiteral("Grafico Salite")), QStringLiteral("mnuVAM"));
    connect(mnuVAM, &QAction::triggered, this, [] {
        try {
            datawindows::mnuVAM_Click();
        } catch (...) {
        }
    });
    mnuGraficoVelocita = new QMenu(QStringLiteral("GraficoVelocita"), this);
    mnuGraficoVelocita->setObjectName(QStringLiteral("mnuGraficoVelocita"));
    // The object name ends in an accented letter and is therefore read as UTF-8; read as Latin-1,
    // its two bytes would become two characters and a lookup by name would fail.
    mnuVelocita = named(mnuGraficoVelocita->addAction(QStringLiteral("Grafico Allenamenti")),
                        QString::fromUtf8("mnuVelocità"));
    connect(mnuVelocita, &QAction::triggered, this, [] {
        try {
            datawindows::mnuVelocita_Click();
        } catch (...) {
        }
    });
}

// Fills the toolbar from a table and stores each action in buttons_ under its key, which is how
// Button() and the setters below reach it.
void MDIfrmBike::buildToolbar()
{
    Toolbar1 = new QToolBar(QStringLiteral("Barra Strumenti"), this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, Toolbar1);

    // The key identifies the button to the code, while image names an entry of images_. They may
    // differ: "Find" uses the image "Find1" and "SortDes" uses "SortDesc".
    struct B { const char *caption, *key, *image, *tip; };
    const B buttons[] = {
        {"Nuovo", "New", "New", "Crea una nuova tabella Veloxia"},
        {"Apri", "Open", "Open", "Apre una tabella esistente."},
        {"Stampa", "Print", "Print", "Stampa i dati correnti."},
        {"Trova", "Find", "Find1", "Ricerca dati."},
        {"Asc", "SortAsc", "SortAsc", "Ordinamento ascendente."},
        {"Disc", "SortDes", "SortDesc", "Ordinamento discendente."},
        {"Filtro", "Filter", "Filter", "Filtraggio dati."},
        {"Filtro2", "DataFilter", "DataFilter", "Filtraggio in base ad una data."},
        {"Rimuovi", "RemoveFilter", "RemoveFilter", "Rimuove i filtri."},
    };
    for (const B &b : buttons) {
        const QString key = QLatin1String(b.key);
        QAction *a = Toolbar1->addAction(images_.value(QLatin1String(b.image)), QLatin1String(b.caption));
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.tip));
        // New and Open work without a database, so they alone start enabled; the others wait for
        // setButtonEnabled().
        a->setEnabled(key == QLatin1String("New") || key == QLatin1String("Open"));
        // Being checkable, this button flips its state at a click before the handler runs;
        // setButtonValue() brings it back in line with the filter.
        if (key == QLatin1String("RemoveFilter"))
            a->setCheckable(true);
        if (QWidget *w = Toolbar1->widgetForAction(a))
            w->setObjectName(key);
        buttons_.insert(key, a);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        // A separator follows these four keys, which gives the groups New Open, Print, Find
        // SortAsc SortDes, Filter DataFilter, and RemoveFilter. The test is on the key, hence
        // "SortDes" and not the image name.
        if (key == QLatin1String("Open") || key == QLatin1String("Print") || key == QLatin1String("SortDes")
            || key == QLatin1String("DataFilter"))
            Toolbar1->addSeparator();
    }
    // What "Guida rapida" tells about each button.
    const QList<QPair<const char *, const char *>> help = {
        {"New", "Crea una nuova tabella Veloxia partendo da una tabella vuota."},
        {"Open", "Apre una tabella Veloxia esistente (file .mdb)."},
        {"Print", "Stampa i dati della finestra attiva, con anteprima per gli elenchi."},
        {"Find", "Cerca un dato nella finestra aperta."},
        {"SortAsc", "Ordina dal valore più piccolo al più grande la colonna o il campo selezionato."},
        {"SortDes", "Ordina dal valore più grande al più piccolo la colonna o il campo selezionato."},
        {"Filter", "Mostra solo le righe che hanno il valore della cella selezionata."},
        {"DataFilter", "Mostra solo le uscite prima o dopo una data."},
        {"RemoveFilter", "Rimuove i filtri e torna all'elenco completo: resta premuto finché un filtro è attivo."},
    };
    for (const auto &[key, text] : help) {
        // Each key in the help table must also be in the button table above: a misspelt one would
        // give a null action, which the next line dereferences.
        QAction *a = buttons_.value(QLatin1String(key));
        a->setWhatsThis(QStringLiteral("<b>%1</b><br>%2").arg(a->text(), QString::fromUtf8(text)));
    }
}

// Returns null for an unknown key; the three methods below rely on that and then do nothing or
// return 0.
QAction *MDIfrmBike::Button(const QString &key) const
{
    return buttons_.value(key, nullptr);
}

// 1 when the button is checked, otherwise 0, which also covers an unknown key and a button that
// cannot be checked.
int MDIfrmBike::ButtonValue(const QString &key) const
{
    QAction *a = Button(key);
    return a && a->isChecked() ? 1 : 0;
}

// Any value other than 0 checks the button. setChecked() does not emit triggered, so calling this
// from a click handler does not start Toolbar1_ButtonClick() again.
void MDIfrmBike::setButtonValue(const QString &key, int value)
{
    if (QAction *a = Button(key); a && a->isCheckable())
        a->setChecked(value != 0);
}

void MDIfrmBike::setButtonEnabled(const QString &key, bool enabled)
{
    if (QAction *a = Button(key))
        a->setEnabled(enabled);
}

// Makes the ten picture buttons, sorts them into three titled groups with the exit button at the
// far right, and connects them. The panel starts out visible; MDIForm_Load() hides it.
void MDIfrmBike::buildPanel()
{
    pctMain = new QWidget(this);
    pctMain->setObjectName(QStringLiteral("pctMain"));
    pctMain->setAttribute(Qt::WA_StyledBackground);
    // The rules hang on the object name "pctMain", so renaming the widget loses the look, and the
    // toolbar's buttons stay untouched. Border plus padding is 3 px both normally (1 + 2) and with
    // the focus (2 + 1), so a button does not move when the focus reaches it.
    pctMain->setStyleSheet(QStringLiteral(
        "#pctMain { background: #f7f9fb; border-bottom: 1px solid #c9d1da; }"
        "#pctMain QGroupBox { font-weight: bold; color: #3d4a57; border: 1px solid #d5dce4;"
        " border-radius: 6px; margin-top: 14px; padding: 4px; background: #ffffff; }"
        "#pctMain QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
        "#pctMain QToolButton { border: 1px solid transparent; border-radius: 8px; padding: 2px; }"
        "#pctMain QToolButton:hover { background: #e8f0fa; border-color: #b7cde6; }"
        "#pctMain QToolButton:pressed { background: #d3e3f5; }"
        // The keyboard's place must show: a thicker frame in the same box.
        "#pctMain QToolButton:focus { border: 2px solid #2f6fc0; padding: 1px; background: #e8f0fa; }"));
    auto *h = new QHBoxLayout(pctMain);
    h->setContentsMargins(10, 4, 10, 8);
    h->setSpacing(12);

    // The tip serves as tooltip, accessible name and heading of the "What's this" text, so
    // changing it changes all three.
    auto makeButton = [this](const QString &name, const char *picture, const QString &tip,
                             const QString &help) {
        auto *b = new QToolButton(pctMain);
        b->setObjectName(name);
        b->setIcon(QIcon(QStringLiteral(":/shell/pictures/%1.svg").arg(QLatin1String(picture))));
        b->setIconSize(QSize(52, 52));
        b->setToolTip(tip);
        // A picture button has no text: a screen reader would hear the group's title.
        b->setAccessibleName(tip);
        b->setWhatsThis(QStringLiteral("<b>%1</b><br>%2").arg(tip, help));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        // Tab reaches the button but a mouse click leaves the focus where it was. FocusHome looks
        // for the first control with this policy when the focus is lost.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    // Moves buttons already made into a titled box, left to right in the order of the list. The
    // box becomes their parent and so their owner.
    auto frame = [this, h](const QString &caption, const QList<QToolButton *> &list) {
        auto *g = new QGroupBox(caption, pctMain);
        auto *l = new QHBoxLayout(g);
        l->setContentsMargins(6, 8, 6, 4);
        l->setSpacing(6);
        for (QToolButton *b : list) {
            b->setParent(g);
            l->addWidget(b);
        }
        h->addWidget(g);
    };

    btnDatiGenerali[0] = makeButton(indexedName("btnDatiGenerali", 0), "athlete", QStringLiteral("Dati Atleta e Bici"),
                                    QStringLiteral("Apre la scheda degli atleti con i dati della bici."));
    btnDatiGenerali[1] = makeButton(indexedName("btnDatiGenerali", 1), "climb", QStringLiteral("Dati Salite"),
                                    QStringLiteral("Apre la scheda delle salite con il profilo altimetrico."));
    btnDatiGenerali[2] = makeButton(indexedName("btnDatiGenerali", 2), "route", QStringLiteral("Dati Percorsi"),
                                    QStringLiteral("Apre la scheda dei percorsi di allenamento."));
    btnTempiSalita = makeButton(QStringLiteral("btnTempiSalita"), "climbtime", QStringLiteral("Tempi di Salita"),
                                QStringLiteral("Registra i tempi degli atleti sulle salite."));
    btnTempiAll = makeButton(QStringLiteral("btnTempiAll"), "traintime", QStringLiteral("Tempi di Allenamento"),
                             QStringLiteral("Registra i tempi degli atleti sui percorsi."));
    btnScalatore = makeButton(QStringLiteral("btnScalatore"), "climbperf", QStringLiteral("Prestazioni in Salita"),
                              QStringLiteral("Analizza le prestazioni in salita di ogni atleta."));
    cmdPrestAll = makeButton(QStringLiteral("cmdPrestAll"), "trainperf", QStringLiteral("Prestazioni in Allenamento"),
                             QStringLiteral("Analizza le prestazioni in allenamento di ogni atleta."));
    cmdGrimpeur = makeButton(QStringLiteral("cmdGrimpeur"), "grimpeur", QStringLiteral("Best Grimpeur"),
                             QStringLiteral("La classifica dei migliori scalatori di ogni salita."));
    cmdRiepilogo = makeButton(QStringLiteral("cmdRiepilogo"), "summary", QStringLiteral("Riepilogo"),
                              QStringLiteral("Il riepilogo di salite e allenamenti per atleta."));
    cmdExit = makeButton(QStringLiteral("cmdExit"), "exit", QStringLiteral("Uscita"),
                         QStringLiteral("Chiude il programma."));

    frame(QStringLiteral("Dati Generali"), {btnDatiGenerali[0], btnDatiGenerali[1], btnDatiGenerali[2]});
    frame(QStringLiteral("Tempi"), {btnTempiSalita, btnTempiAll});
    frame(QStringLiteral("Analisi e Classifiche"), {btnScalatore, cmdPrestAll, cmdGrimpeur, cmdRiepilogo});
    h->addStretch(1);
    auto *exitBox = new QWidget(pctMain);
    auto *el = new QVBoxLayout(exitBox);
    // The top margin of 14 equals the margin-top of the group boxes in the style sheet; change the
    // two together to keep the exit button level with the others.
    el->setContentsMargins(0, 14, 0, 0);
    cmdExit->setParent(exitBox);
    el->addWidget(cmdExit);
    h->addWidget(exitBox);

    // Ties each button to the name of the window it opens. cmdExit is left out because it opens
    // none and is connected on its own below.
    const QList<QPair<QToolButton *, QString>> openers = {
        {btnDatiGenerali[0], QStringLiteral("frmDatiPers")}, {btnDatiGenerali[1], QStringLiteral("frmDatiSal")},
        {btnDatiGenerali[2], QStringLiteral("frmDatiPerc")}, {btnTempiSalita, QStringLiteral("frmTempiSal")},
        {btnTempiAll, QStringLiteral("frmTempiAll")},        {btnScalatore, QStringLiteral("frmAngolo")},
        {cmdPrestAll, QStringLiteral("frmPrestAll")},        {cmdGrimpeur, QStringLiteral("frmHitGrimpeur")},
        {cmdRiepilogo, QStringLiteral("frmRiepilogo")},
    };
    for (const auto &[button, form] : openers) {
        // A named copy, because a lambda cannot capture a structured binding before C++20. The
        // lambda then holds its own copy, which it needs since the openers list is gone when the
        // click comes.
        const QString name = form;
        connect(button, &QToolButton::clicked, this, [name] {
            try {
                datawindows::OpenDataWindow(name);
            } catch (...) {
                // The exception stops here as in the menu commands, but this time the user is told
                // why the window did not open.
                ShowError();
            }
        });
    }
    connect(cmdExit, &QToolButton::clicked, this, [this] { mnuExit_Click(1); });
}

// Makes five panels, named "Panel(1)" to "Panel(5)" but kept in panels_[0] to panels_[4]. The
// first is the wide one: at least 260 pixels and twice the stretch of the others.
void MDIfrmBike::buildStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(StatusBar1);
        l->setObjectName(QStringLiteral("Panel(%1)").arg(i + 1));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
        l->setMinimumWidth(i == 0 ? 260 : 150);
        // The statistics rewrite the panels at every athlete move; a slot keeps a
        // text of the same size from laying out the whole window again.
        StatusBar1->addWidget(new forms::PanelSlot(l, StatusBar1), i == 0 ? 2 : 1);
        // Panels 2 to 5 stay hidden until setPanelVisible() shows them.
        l->setVisible(i == 0);
        panels_[i] = l;
        if (i == 0)
            forms::NameReadout(l, QStringLiteral("Stato"));   // " Pronto" alone says not what it is
    }
}

// Takes the number from 1, so Panel(1) is panels_[0]. Anything outside 1 to 5, including 0, gives
// null.
QLabel *MDIfrmBike::Panel(int index) const
{
    return index >= 1 && index <= 5 ? panels_[index - 1] : nullptr;
}

void MDIfrmBike::setPanelVisible(int index, bool visible)
{
    if (QLabel *p = Panel(index))
        p->setVisible(visible);
}

QMenu *MDIfrmBike::createPopupMenu()
{
    // The toolbar is shown or hidden only through "Barra Strumenti".
    return nullptr;
}

// ---- Caption and pointer --------------------------------------------------------------

QString MDIfrmBike::Caption() const
{
    return windowTitle();
}

// Not just a display change: setting kNoDb makes DatabaseOpen() false and any other text makes it
// true.
void MDIfrmBike::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

// The caption is the record of whether a database is open, so code that opens or closes one must
// keep the title in step with DbBike.
bool MDIfrmBike::DatabaseOpen() const
{
    return Caption() != kNoDb;
}

// 11 gives the wait cursor and 13 the busy cursor; every other number removes the window's own
// cursor. The number is kept as passed, even when it has no cursor here.
void MDIfrmBike::setMousePointer(int pointer)
{
    mousePointer_ = pointer;
    switch (pointer) {
    case 11: setCursor(Qt::WaitCursor); break;
    case 13: setCursor(Qt::BusyCursor); break;
    default: unsetCursor(); break;
    }
}

// ---- Start-up and shutdown --------------------------------------------------------------

void MDIfrmBike::MDIForm_Load(const QString &commandLine)
{
    // Lets MDIForm_Unload() do its work again, as it does nothing while this flag is true.
    unloaded_ = false;
    // Comes first because the toolbar setting below is read from IniFile, as is the password when
    // a database is opened.
    step([] { IniFile = SettingsFilePath(); });
    // The path is set first, then the font is written there, then installed from there; the three
    // steps depend on this order. fontWritten_ remembers for MDIForm_Unload() whether this run
    // wrote the file.
    step([this] { FontFile = ProgramFile(QStringLiteral("Liqucry4.ttf")); });
    step([this] { ExtractFontResource(2, FontFile, &fontWritten_); });
    step([this] { InstallFont(FontFile); });
    step([this] { setCaption(kNoDb); });
    step([this] { SetFlatToolbar(Toolbar1); });
    step([this] {
        // With no entry in the file the default "1" counts as true, so the toolbar shows on the
        // first run.
        const QString v = GetIniString(IniFile, QStringLiteral("Settings"), kToolbarKey, QStringLiteral("1"));
        // A value that is not a Boolean leaves the item as designed, checked.
        mnuBar[1]->setChecked(vb::CBool(QVariant(v)));
    });
    // Needed because setChecked() above does not fire the menu item's triggered signal, which is
    // what normally shows or hides the toolbar.
    step([this] { Toolbar1->setVisible(mnuBar[1]->isChecked()); });
    step([] { QDir::setCurrent(ProgramFolder()); });
    step([] { LoadRecentFiles(); });
    // No database is open yet, so the buttons for its data stay out of sight.
    step([this] { pctMain->hide(); });
    step([this] { setWindowState(windowState() | Qt::WindowMaximized); });
    step([] { SetStatus(QString()); });
    // Last, because opening needs the settings file and the recent list to be ready. The file must
    // already exist: opening a path with no file creates a database from the template, so a
    // mistyped argument would otherwise leave a new one on disk.
    step([&commandLine] {
        if (!commandLine.isEmpty() && DbPathIsText(commandLine) && QFileInfo(commandLine).isFile())
            OpenDbFile(commandLine);
    });
}

void MDIfrmBike::MDIForm_Unload()
{
    // Runs its steps once per load. The flag is set before the first step, so a call that arrives
    // while the windows are being closed returns at once.
    if (unloaded_)
        return;
    unloaded_ = true;
    step([] { SetStatus(QStringLiteral("Chiusura programma"), true); });
    // The data windows go before the database is closed further down, since they work on its data.
    step([] { datawindows::UnloadDataForms(); });
    step([this] {
        // Writes "-1" or "0", which CBool reads back as true or false. The check mark is saved and
        // not the toolbar's isVisible(), which is also false whenever the main window itself is
        // hidden.
        WriteIniString(IniFile, QStringLiteral("Settings"), kToolbarKey,
                       mnuBar[1]->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
    });
    step([this] {
        // Both are checked, the caption and the pointer, so Close() is never called through a null
        // DbBike.
        if (DatabaseOpen() && DbBike) {
            DbBike->Close();
            DbBike.reset();
        }
    });
    // Closing the help window asks nothing, so it goes to the help viewer directly.
    step([this] { desktop::ShowHelp(cmDlg1->HelpFile, desktop::HelpQuit); });
    // Taken out of use before the next step deletes the file, as a system may refuse to delete a
    // font file that is still loaded.
    step([this] { UninstallFont(FontFile); });
    // Only a font file this run wrote is removed: one that was there before stays.
    step([this] {
        if (fontWritten_ && QFileInfo::exists(FontFile))
            QFile::remove(FontFile);
        // Cleared even when nothing was removed, so that a later load starts without a claim on
        // the file.
        fontWritten_ = false;
    });
}

void MDIfrmBike::closeEvent(QCloseEvent *e)
{
    // Done while the window still exists, because the steps read its menu and dialog. If the
    // unload has already run, the call does nothing and the close goes on.
    MDIForm_Unload();
    e->accept();
    // Unloading the main window ends the program, whatever other window is still open.
    QCoreApplication::quit();
}
