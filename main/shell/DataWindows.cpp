/*
 * Opens, prints, exports and unloads the data windows through tables keyed by name: opener rows,
 * loaders, commands and the buttons each window supports. OpenDataWindow opens a row's recordsets
 * into shared variables, stops if a needed one has no rows, then loads and shows the window and
 * puts its name in ActiveDataForm. Toolbar keys and menu items meet in runCommand, except print
 * and export, which call a method by name on the active child. The tables are built on first use,
 * and RegisterLoader and RegisterCommand can replace entries later.
 */
#include "main/shell/DataWindows.h"

#include "main/analysis/GraphHandOver.h"
#include "main/analysis/frmHitGrimpeur.h"
#include "main/analysis/frmRiepilogo.h"
#include "main/cards/frmDatiPerc.h"
#include "main/cards/frmDatiPers.h"
#include "main/cards/frmDatiSal.h"
#include "main/cards/frmTempiAll.h"
#include "main/cards/frmTempiSal.h"
#include "main/analysis/frmAngolo.h"
#include "main/analysis/frmPrestAll.h"
#include "main/shell/RecordTools.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/frmFind.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"

#include <QAction>
#include <QMap>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <vector>

namespace datawindows {

using namespace bikeroutine;

namespace {

// One row of the openers' table: busy text, the recordsets opened (in order)
// with the emptiness check, and what happens to the status text at the end.
struct OpenRecordset
{
    // Address of a shared variable, through which the opener stores the new recordset.
    std::shared_ptr<dao::Recordset> *rs;
    QString source;
    bool table;        // opened by table name (dbOpenTable) rather than SELECT text
    bool probe;        // closed again in the last step, on both paths
};

struct OpenerRow
{
    QString busy;
    // The order here is the order of opening. mustHaveRows counts positions in it from 0, so
    // moving an entry means changing those indexes too.
    std::vector<OpenRecordset> recordsets;
    // Indexes into recordsets whose emptiness stops the opener.
    std::vector<int> mustHaveRows;
    // Shown as two lines of one message box when the check fails; rows without mustHaveRows leave
    // them empty.
    QString message1, message2;
    // The status goes back to " Pronto" at the end (always), or only when the
    // check failed (the analyses write their own statistics into panel 1).
    bool resetAlways = true;
    // The big buttons of the three base cards hide the panel after showing the window.
    bool hidePanelAfterShow = false;
};

// The rows are filled by position: the last two values of each are resetAlways and
// hidePanelAfterShow.
QMap<QString, OpenerRow> &openerRows()
{
    static QMap<QString, OpenerRow> rows = [] {
        QMap<QString, OpenerRow> m;
        const QString noData = QStringLiteral("Non sono ancora stati inseriti dati ");
        m.insert(QStringLiteral("frmDatiPers"),
                 {QStringLiteral("Apertura tabella Dati Personali"),
                  {{&rsAtleti, QStringLiteral("Dati Personali"), true, false}}, {}, {}, {}, true, true});
        // With no recordsets listed the opener opens and checks nothing itself, yet it still
        // requires an open DbBike.
        m.insert(QStringLiteral("frmDatiSal"),
                 {QStringLiteral("Apertura tabella Dati Salita"), {}, {}, {}, {}, true, true});
        m.insert(QStringLiteral("frmDatiPerc"),
                 {QStringLiteral("Apertura tabella Dati Percorso"), {}, {}, {}, {}, true, true});
        // Athletes (0) and climbs (1) must have rows, while the times (2) may be empty. With 3
        // athletes and no climbs the opener stops with the message.
        m.insert(QStringLiteral("frmTempiSal"),
                 {QStringLiteral("Apertura tabella Tempi di Salita"),
                  {{&rsAtleti, QStringLiteral("SELECT * FROM [Dati Personali] ORDER BY IDPersonale"), false, false},
                   {&rsSalite, QStringLiteral("SELECT * FROM [Dati Salite] ORDER BY IDPercorso"), false, false},
                   {&rsTempiSalita, QStringLiteral("SELECT * FROM [Tempi Salita] ORDER BY Data"), false, false}},
                  {0, 1}, noData, QStringLiteral("relativi all'Atleta o alla Salita!"), true, false});
        m.insert(QStringLiteral("frmTempiAll"),
                 {QStringLiteral("Apertura tabella Tempi Allenamento"),
                  {{&rsAtleti, QStringLiteral("SELECT * FROM [Dati Personali] ORDER BY IDPersonale"), false, false},
                   {&rsPercorsi, QStringLiteral("SELECT * FROM [Dati Percorsi] ORDER BY IDPercorso"), false, false},
                   {&rsTempiAll, QStringLiteral("SELECT * FROM [Tempi Allenamento] ORDER BY Data"), false, false}},
                  {1, 0}, noData, QStringLiteral("relativi all'Atleta o al Percorso!"), true, false});
        // A probe: the opener uses the table just to learn whether it has rows, and closes it once
        // the window is shown.
        m.insert(QStringLiteral("frmAngolo"),
                 {QStringLiteral("Apertura tabella Prestazioni in Salita"),
                  {{&rsTempiSalita, QStringLiteral("Tempi Salita"), true, true}},
                  {0}, noData, QStringLiteral("relativi ai Tempi di Salita!"), false, false});
        m.insert(QStringLiteral("frmPrestAll"),
                 {QStringLiteral("Apetura tabella Prestazioni in Allenamento"),
                  {{&rsTempiAll, QStringLiteral("Tempi Allenamento"), true, true}},
                  {0}, noData, QStringLiteral("relativi agli Allenamenti!"), false, false});
        m.insert(QStringLiteral("frmHitGrimpeur"),
                 {QStringLiteral("Apertura tabella Best Grimpeur..."),
                  {{&rsTempiSalita, QStringLiteral("Tempi Salita"), true, true}},
                  {0}, noData, QStringLiteral("relativi ai Tempi di Salita!"), true, false});
        m.insert(QStringLiteral("frmRiepilogo"),
                 {QStringLiteral("Apertura tabella di Riepilogo"),
                  {{&rsRiepilogo, QStringLiteral("Riepilogo per Atleta"), false, false}},
                  {0}, QStringLiteral("Non sono presenti dati di cui"), QStringLiteral("fare un riepilogo!"),
                  true, false});
        return m;
    }();
    return rows;
}

// Each entry asks Forms for its window when it is run, not when the table is built.
QMap<QString, Loader> &loaders()
{
    static QMap<QString, Loader> m = [] {
        QMap<QString, Loader> l;
        l.insert(QStringLiteral("frmDatiPers"), [] { return static_cast<QWidget *>(forms::Forms::get<frmDatiPers>()); });
        l.insert(QStringLiteral("frmDatiSal"), [] { return static_cast<QWidget *>(forms::Forms::get<frmDatiSal>()); });
        l.insert(QStringLiteral("frmDatiPerc"), [] { return static_cast<QWidget *>(forms::Forms::get<frmDatiPerc>()); });
        l.insert(QStringLiteral("frmTempiSal"), [] { return static_cast<QWidget *>(forms::Forms::get<frmTempiSal>()); });
        l.insert(QStringLiteral("frmTempiAll"), [] { return static_cast<QWidget *>(forms::Forms::get<frmTempiAll>()); });
        l.insert(QStringLiteral("frmAngolo"), [] { return static_cast<QWidget *>(forms::Forms::get<frmAngolo>()); });
        l.insert(QStringLiteral("frmPrestAll"), [] { return static_cast<QWidget *>(forms::Forms::get<frmPrestAll>()); });
        l.insert(QStringLiteral("frmRiepilogo"), [] { return static_cast<QWidget *>(forms::Forms::get<frmRiepilogo>()); });
        l.insert(QStringLiteral("frmHitGrimpeur"),
                 [] { return static_cast<QWidget *>(forms::Forms::get<frmHitGrimpeur>()); });
        return l;
    }();
    return m;
}

// Print has no entry here, because ToolbarCommand sends it to mnuPrint_Click.
QMap<QString, Command> &commands()
{
    static QMap<QString, Command> m = [] {
        QMap<QString, Command> c;
        // The find window serves every data window that has a navigator to search.
        c.insert(QStringLiteral("Find"), [] { frmFind::ShowFind(); });
        c.insert(QStringLiteral("SortAsc"), [] { recordtools::Sort(true); });
        c.insert(QStringLiteral("SortDes"), [] { recordtools::Sort(false); });
        c.insert(QStringLiteral("Filter"), [] { recordtools::Filter(); });
        c.insert(QStringLiteral("DataFilter"), [] { recordtools::ShowDataFilter(); });
        c.insert(QStringLiteral("RemoveFilter"), [] { recordtools::RemoveFilter(); });
        // The chart pop-up items of the performance grids.
        c.insert(QStringLiteral("mnuVAM"), [] { GraphHandOver::mnuVAM_Click(); });
        c.insert(QStringLiteral("mnuVelocita"), [] { GraphHandOver::mnuVelocita_Click(); });
        return c;
    }();
    return m;
}

void setPointer(int pointer)
{
    if (MDIfrmBike *mdi = MDIfrmBike::instance())
        mdi->setMousePointer(pointer);
}

// EOF alone is also true after moving past the last row; both flags together mean that there are
// no rows.
bool isEmpty(dao::Recordset &rs)
{
    return rs.EOF() && rs.BOF();
}

// Commands each window enables at load and disables at unload: toolbar keys and
// the menu items mnuPrint, mnuExportTxt and the "Record" items by index.
struct CommandRow
{
    QStringList keys;
    bool print = false;
    bool exportTxt = false;
    // Indexes into mnuTool, with the meanings they have in mnuTool_Click: {0, 2, 3} is find and
    // the two sorts.
    QList<int> tools;
};

// frmTempiSal and frmTempiAll have no row, so EnableCommands changes nothing for them.
const QMap<QString, CommandRow> &commandRows()
{
    static const QMap<QString, CommandRow> rows = [] {
        QMap<QString, CommandRow> m;
        const QStringList printFind{QStringLiteral("Print"), QStringLiteral("Find")};
        const QStringList analysis{QStringLiteral("Print"),      QStringLiteral("Find"),
                                   QStringLiteral("Filter"),     QStringLiteral("DataFilter"),
                                   QStringLiteral("RemoveFilter"), QStringLiteral("SortAsc"),
                                   QStringLiteral("SortDes")};
        m.insert(QStringLiteral("frmDatiPers"), {printFind, true, false, {0}});
        m.insert(QStringLiteral("frmDatiSal"), {printFind, true, true, {0}});
        m.insert(QStringLiteral("frmDatiPerc"), {printFind, true, true, {0}});
        m.insert(QStringLiteral("frmAngolo"), {analysis, true, false, {0, 2, 3, 5, 6, 7}});
        m.insert(QStringLiteral("frmPrestAll"), {analysis, true, false, {0, 2, 3, 5, 6, 7}});
        m.insert(QStringLiteral("frmRiepilogo"),
                 {{QStringLiteral("Print"), QStringLiteral("Find"), QStringLiteral("SortAsc"),
                   QStringLiteral("SortDes")},
                  true, false, {0, 2, 3}});
        m.insert(QStringLiteral("frmHitGrimpeur"), {printFind, true, false, {0}});
        return m;
    }();
    return rows;
}

// No child gives an empty name, which matches no window, so callers can compare it without a null
// test.
QString activeName(QWidget *child)
{
    return child ? child->objectName() : QString();
}

bool picture1Visible(QWidget *child)
{
    // An invalid answer counts as not visible, which makes mnuPrint_Click ask its question.
    const QVariant v = forms::Forms::property(child, QStringLiteral("Picture1.Visible"));
    return v.isValid() && v.toBool();
}

void runCommand(const QString &key)
{
    // An unknown key and an empty function are both passed over; calling an empty std::function
    // would throw.
    const auto it = commands().constFind(key);
    if (it != commands().constEnd() && *it)
        (*it)();
}

} // namespace

void RegisterLoader(const QString &formName, Loader loader)
{
    // loaders() fills in the built-in entries before this insert, so a registration replaces them
    // however early it comes.
    loaders().insert(formName, std::move(loader));
}

void RegisterCommand(const QString &key, Command command)
{
    commands().insert(key, std::move(command));
}

void OpenDataWindow(const QString &formName)
{
    // Both a row and a usable loader are needed. Leaving before the pointer and the status change
    // means that an unknown name has no effect.
    const auto rowIt = openerRows().constFind(formName);
    const auto loaderIt = loaders().constFind(formName);
    if (rowIt == openerRows().constEnd() || loaderIt == loaders().constEnd() || !*loaderIt)
        return;
    const OpenerRow &row = *rowIt;
    try {
        setPointer(forms::vbHourglass);
        SetStatus(row.busy, true);
        // Raised inside the try, so a closed database ends in the error box with status and
        // pointer put back.
        if (!DbBike || !DbBike->IsOpen())
            vb::Raise(vb::errObjectRequired);
        // The shared variables are filled before the loader runs, so the recordsets are already
        // open while the window loads.
        for (const OpenRecordset &o : row.recordsets)
            *o.rs = std::shared_ptr<dao::Recordset>(
                DbBike->OpenRecordset(o.source, o.table ? dao::dbOpenTable : dao::dbOpenDynaset));
        bool empty = false;
        // One empty recordset is enough to stop, and the remaining ones are then not tested.
        for (int i : row.mustHaveRows)
            empty = empty || isEmpty(**row.recordsets[size_t(i)].rs);
        if (empty) {
            // No window will be loaded, so all the recordsets are closed, not just the probes.
            for (const OpenRecordset &o : row.recordsets)
                CloseRecordset(*o.rs);
            forms::MsgBox(row.message1 + QLatin1Char('\n') + row.message2, forms::vbExclamation);
            SetStatus(QString());
            setPointer(forms::vbDefault);
            return;
        }
        // Where the row has the panel hidden after the show instead, a failed load leaves it on
        // screen.
        MDIfrmBike *mdi = MDIfrmBike::instance();
        if (mdi && !row.hidePanelAfterShow)
            mdi->pctMain->hide();
        // The window loads with ActiveDataForm still naming the previous one.
        QWidget *w = (*loaderIt)();
        ActiveDataForm = formName;
        forms::Show(w, forms::vbModeless);
        if (mdi && row.hidePanelAfterShow)
            mdi->pctMain->hide();
        // The recordsets that are no probes stay open after the window is shown.
        for (const OpenRecordset &o : row.recordsets)
            if (o.probe)
                CloseRecordset(*o.rs);
        if (row.resetAlways)
            SetStatus(QString());
        setPointer(forms::vbDefault);
    } catch (...) {
        // Status and pointer go back first, so the error box does not come up under an hourglass.
        SetStatus(QString());
        setPointer(forms::vbDefault);
        ShowError();
    }
}

void UnloadDataForms()
{
    // The order of the names is the order of closing. frmAltimetria has no opener row but is
    // closed with the rest.
    static const char *const order[] = {"frmDatiPers", "frmDatiPerc", "frmAltimetria", "frmDatiSal",
                                        "frmPrestAll", "frmRiepilogo", "frmAngolo",    "frmTempiAll",
                                        "frmTempiSal", "frmHitGrimpeur"};
    for (const char *name : order) {
        if (QWidget *w = forms::Forms::byName(QLatin1String(name))) {
            try {
                forms::Forms::unload(w);
            } catch (...) {
                // One window that fails to close must not keep the others open.
            }
        }
    }
}

void EnableCommands(const QString &formName, bool enabled)
{
    MDIfrmBike *mdi = MDIfrmBike::instance();
    const auto it = commandRows().constFind(formName);
    if (!mdi || it == commandRows().constEnd())
        return;
    // The same row serves both directions, so an unload switches off what the load of that window
    // switched on.
    for (const QString &key : it->keys)
        mdi->setButtonEnabled(key, enabled);
    if (it->print && mdi->mnuPrint)
        mdi->mnuPrint->setEnabled(enabled);
    if (it->exportTxt && mdi->mnuExportTxt)
        mdi->mnuExportTxt->setEnabled(enabled);
    for (int i : it->tools)
        if (mdi->mnuTool[size_t(i)])
            mdi->mnuTool[size_t(i)]->setEnabled(enabled);
}

// For the three base cards Yes calls MyPrint, No calls MyPrint1 and Cancel prints nothing. Any
// other window goes straight to MyPrint.
void mnuPrint_Click()
{
    QWidget *child = forms::Forms::activeMdiChild();
    if (!child)
        return;
    const QString name = activeName(child);
    QString question;
    if (name == QLatin1String("frmDatiPers")) {
        question = QStringLiteral("Desideri la stampa di tutti gli Atleti?");
    } else if (name == QLatin1String("frmDatiSal") || name == QLatin1String("frmDatiPerc")) {
        // While Picture1 is visible, the climb and route cards go to MyPrint2 at once, without the
        // question.
        if (picture1Visible(child)) {
            forms::Forms::call(child, "MyPrint2");
            return;
        }
        question = name == QLatin1String("frmDatiSal") ? QStringLiteral("Desideri la stampa di tutte le Salite?")
                                                      : QStringLiteral("Desideri la stampa di tutti i Percorsi?");
    } else {
        forms::Forms::call(child, "MyPrint");
        return;
    }
    const int answer = forms::MsgBox(question, forms::vbYesNoCancel | forms::vbQuestion);
    if (answer == forms::vbYes)
        forms::Forms::call(child, "MyPrint");
    else if (answer == forms::vbNo)
        forms::Forms::call(child, "MyPrint1");
}

void mnuExportTxt_Click()
{
    // The child may be null here: its empty name then fails both comparisons, and no call is made.
    QWidget *child = forms::Forms::activeMdiChild();
    const QString name = activeName(child);
    if (name == QLatin1String("frmDatiPerc") || name == QLatin1String("frmDatiSal"))
        forms::Forms::call(child, "Export");
}

void mnuTool_Click(int index)
{
    // 1 and 4 have no command and fall to the default, as does any number outside the list.
    switch (index) {
    case 0: runCommand(QStringLiteral("Find")); break;
    case 2: runCommand(QStringLiteral("SortAsc")); break;
    case 3: runCommand(QStringLiteral("SortDes")); break;
    case 5: runCommand(QStringLiteral("Filter")); break;
    case 6: runCommand(QStringLiteral("DataFilter")); break;
    case 7:
        // The toolbar's button is toggled by its click before the command
        // runs; the menu item toggles it the same way, so one command serves both.
        if (MDIfrmBike *mdi = MDIfrmBike::instance())
            mdi->setButtonValue(QStringLiteral("RemoveFilter"),
                                mdi->ButtonValue(QStringLiteral("RemoveFilter")) ? 0 : 1);
        runCommand(QStringLiteral("RemoveFilter"));
        break;
    default: break;
    }
}

void ToolbarCommand(const QString &key)
{
    // The menu handlers have no such catch: the same command started from the Record menu lets its
    // exception go on to the caller.
    try {
        if (key == QLatin1String("Print"))
            mnuPrint_Click();
        else
            runCommand(key);
    } catch (...) {
        // Toolbar commands end silently on failure.
    }
}

void mnuVAM_Click()
{
    // Looked up by key at each click, so a later RegisterCommand takes effect here too.
    runCommand(QStringLiteral("mnuVAM"));
}

void mnuVelocita_Click()
{
    runCommand(QStringLiteral("mnuVelocita"));
}

} // namespace datawindows
