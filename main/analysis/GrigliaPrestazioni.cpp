#include "main/analysis/GrigliaPrestazioni.h"
#include "platform/forms/Accessible.h"

#include "main/analysis/frmPrint.h"
#include "main/shell/DataWindows.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/BoundGrid.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Dialogs.h"

#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <functional>

using namespace bikeroutine;

namespace {

void unloadChart()
{
    if (QWidget *chart = forms::Forms::byName(QStringLiteral("frmGrafico")))
        forms::Forms::unload(chart);
}

const double kGridLeft = 120;
const double kGridTop = 540;
const double kNavHeight = 360;

} // namespace

GrigliaPrestazioni::GrigliaPrestazioni(const Setup &setup, QWidget *parent)
    : forms::Form(parent), txtfields(setup.textBoxes), setup_(setup)
{
    setObjectName(setup.name);
    setCaption(setup.caption);
    forms::setMDIChild(this);
    setAutoFillBackground(true);

    const char *labels[] = {"Codice Personale:", "Cognome:", "Nome:"};
    const char *labelNames[] = {"lblCodice", "lblCognome", "lblNome"};
    const char *fields[] = {"IDPersonale", "Cognome", "Nome"};
    const double boxWidth[] = {1680, 1980, 1680};
    double left = 120;
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(QString::fromUtf8(labels[i]), this);
        l->setObjectName(QLatin1String(labelNames[i]));
        l->setAccessibleName(l->text());
        // Each label takes the width its text needs in the font that draws it.
        const double labelWidth = forms::PixelsToTwipsX(l->fontMetrics().horizontalAdvance(l->text()) + 4);
        forms::MoveTwips(l, left, 150, labelWidth, 285);
        left += labelWidth + 60;
        auto *t = txtfields.add(i, new QLineEdit(this));
        t->setReadOnly(true);   // locked: the athlete changes only through the navigator
        t->setAccessibleName(QString::fromUtf8(labels[i]).chopped(1));
        forms::MoveTwips(t, left, 120, boxWidth[i], 315);
        left += boxWidth[i] + 240;
        l->setBuddy(t);
        fieldLabels_ << l;
    }

    data2 = new forms::DataControl(this);
    data2->setObjectName(QStringLiteral("data2"));
    data2->setAccessibleName(QStringLiteral("Prestazioni"));
    data2->setReadOnly(true);
    data2->hide();   // the grid's source only: never offered for navigation

    Grid = new forms::BoundGrid(this);
    Grid->setObjectName(setup.grid);
    Grid->setAccessibleName(setup.caption.trimmed());
    // Each column at least as wide as its heading, in the bold face the header
    // uses for the current column, so no heading is cut on either side.
    QFont headFont = Grid->horizontalHeader()->font();
    headFont.setBold(true);
    const QFontMetrics head(headFont);
    for (const QString &c : setup.columns) {
        const QStringList hf = c.split(QLatin1Char('|'));
        forms::GridColumn *col = Grid->addColumn(hf.at(1), hf.at(0));
        const double need = forms::PixelsToTwipsX(head.horizontalAdvance(col->Caption()) + 16);
        if (col->Width() < need)
            col->setWidth(need);
        // The speeds are numbers written as text: they line up as numbers do.
        if (hf.at(1) == QString::fromUtf8("Velocità") || hf.at(1) == QString::fromUtf8("Velocità media"))
            col->setAlignment(forms::dbgRight);
    }
    Grid->setAllowAddNew(false);
    Grid->setAllowDelete(false);
    Grid->setAllowUpdate(false);
    Grid->setDataSource(data2);
    forms::MoveTwips(Grid, kGridLeft, kGridTop, setup.width - 3 * kGridLeft, setup.height - 1800);

    Label1 = new QLabel(setup.navigatorLabel, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(setup.navigatorLabel.simplified());
    dataAtleta = new forms::DataControl(this);
    dataAtleta->setObjectName(QStringLiteral("dataAtleta"));
    dataAtleta->setAccessibleName(QStringLiteral("Atleta"));
    dataAtleta->setReadOnly(true);
    dataAtleta->setExclusive(false);
    lblNumero = new QLabel(this);
    lblNumero->setObjectName(QStringLiteral("lblNumero"));
    forms::NameReadout(lblNumero, QStringLiteral("Numero atleti"));
    for (int i = 0; i < 3; ++i)
        dataAtleta->bind(txtfields(i), QLatin1String(fields[i]));
    const double label1Width = forms::PixelsToTwipsX(Label1->fontMetrics().horizontalAdvance(Label1->text()) + 4);
    forms::MoveTwips(Label1, kGridLeft, 0, label1Width, 285);
    forms::MoveTwips(dataAtleta, kGridLeft + label1Width + 60, 0, 3000, kNavHeight);
    forms::MoveTwips(lblNumero, kGridLeft + label1Width + 3120, 0, 1500, 285);

    connect(dataAtleta, &forms::DataControl::Reposition, this, [this] { dataAtleta_Reposition(); });
    connect(dataAtleta, &forms::DataControl::Error, this,
            [this](int DataErr, int *Response) { dataAtleta_Error(DataErr, Response); });
    connect(data2, &forms::DataControl::Reposition, this, [this] { data2_Reposition(); });
    connect(data2, &forms::DataControl::Error, this, [this](int DataErr, int *Response) {
        dataAtleta_Error(DataErr, Response);
    });
    connect(Grid, &forms::BoundGrid::HeadClick, this, [this](int ColIndex) { Grid_HeadClick(ColIndex); });
    connect(Grid, &forms::BoundGrid::MouseDown, this,
            [this](int Button, int Shift, float X, float Y) { Grid_MouseDown(Button, Shift, X, Y); });
    connect(Grid, &forms::BoundGrid::MouseUp, this,
            [this](int Button, int Shift, float X, float Y) { Grid_MouseUp(Button, Shift, X, Y); });

    // The athlete moves from the keyboard without leaving the grid.
    const std::pair<QKeySequence, void (forms::DataControl::*)()> moves[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Home), &forms::DataControl::MoveFirst},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), &forms::DataControl::MovePrevious},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), &forms::DataControl::MoveNext},
        {QKeySequence(Qt::CTRL | Qt::Key_End), &forms::DataControl::MoveLast},
    };
    for (const auto &m : moves) {
        auto *sc = new QShortcut(m.first, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, dataAtleta, m.second);
    }

    // The menu key and Shift+F10 open the grid's chart menu over the current
    // cell, from any control of the window: the athlete's boxes have no menu
    // of their own worth more than the chart.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto *sc = new QShortcut(key, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, this, [this] {
            QMenu *menu = popupMenu();
            if (!menu)
                return;
            const QRect cell = Grid->visualRect(Grid->currentIndex());
            menu->popup(Grid->viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(0, 0)));
            // Opened from the keyboard, Enter must choose at once: the first item is lit.
            menu->setActiveAction(menu->actions().value(0));
        });
    }

    setTabOrder(txtfields(0), txtfields(1));
    setTabOrder(txtfields(1), txtfields(2));
    setTabOrder(txtfields(2), Grid);
    setTabOrder(Grid, dataAtleta);
    resize(forms::TwipsToPixelsX(setup.width), forms::TwipsToPixelsY(setup.height));
}

GrigliaPrestazioni::~GrigliaPrestazioni() = default;

QString GrigliaPrestazioni::AthleteSQL(const QString &code) const
{
    return QStringLiteral("SELECT * FROM [") + setup_.query + QStringLiteral("] WHERE [IDPersonale] = ")
           + TextLiteral(code);
}

// ---- Load and unload ----------------------------------------------------------------------

void GrigliaPrestazioni::Form_Load()
{
    // The select list first: the navigator's first move already computes statistics.
    StatSelect = setup_.statSelect;
    try {
        rsAtleti = DbBike->OpenRecordset(QStringLiteral("Dati Personali"), dao::dbOpenTable);
        dataAtleta->setDatabase(DbBike);
        data2->setDatabase(DbBike);
        dataAtleta->setRecordSource(rsAtleti->Name());
        dataAtleta->Refresh();
        lblNumero->setText(QStringLiteral(" di ") + QString::number(GetRecordCount(*dataAtleta->Recordset())));
    } catch (...) {
        // A window that cannot show its athletes does not stay half-open
        // behind a hidden big-button panel.
        restoreMainWindow();
        throw;
    }
    if (MDIfrmBike *mdi = MDIfrmBike::instance())
        for (int i = 2; i <= (setup_.climbs ? 5 : 4); ++i)
            mdi->setPanelVisible(i, true);
    datawindows::EnableCommands(setup_.name, true);
    // The window opens on its rows, where sorting, filtering and the chart work.
    Grid->setFocus(Qt::OtherFocusReason);
}

void GrigliaPrestazioni::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    step([] {
        unloadChart();
        forms::Forms::unload<frmPrint>();
    });
    restoreMainWindow();
}

void GrigliaPrestazioni::restoreMainWindow()
{
    step([] { CloseRecordset(rsAtleti); });
    MDIfrmBike *mdi = MDIfrmBike::instance();
    step([&] {
        if (mdi)
            for (int i = 2; i <= (setup_.climbs ? 5 : 4); ++i)
                mdi->setPanelVisible(i, false);
        SetStatus(QString());
    });
    step([&] {
        if (mdi)
            mdi->setButtonValue(QStringLiteral("RemoveFilter"), 0);
        datawindows::EnableCommands(setup_.name, false);
    });
    step([&] {
        if (mdi)
            mdi->pctMain->show();
    });
}

// ---- Athlete and grid ----------------------------------------------------------------------

void GrigliaPrestazioni::dataAtleta_Reposition()
{
    step([&] { CurrentSQL = AthleteSQL(txtfields(0)->text()); });
    try {
        data2->setRecordSource(CurrentSQL);
        data2->Refresh();
    } catch (...) {
        // The rows of the athlete shown before must not stay under the new
        // athlete's name: the grid empties and says why.
        step([&] { data2->setRecordset(nullptr); });
        ShowError();
    }
    step([&] { showStats(CurrentSQL); });
    step([] {
        if (MDIfrmBike *mdi = MDIfrmBike::instance())
            mdi->setButtonValue(QStringLiteral("RemoveFilter"), 0);
    });
    step([&] { dataAtleta->setCaption(QString::number(dataAtleta->Recordset()->AbsolutePosition() + 1)); });
}

void GrigliaPrestazioni::dataAtleta_Error(int DataErr, int *Response)
{
    Q_UNUSED(DataErr);
    if (std::current_exception())
        ShowError();
    else
        forms::MsgBox(dao::ErrorText(DataErr), forms::vbExclamation);
    *Response = forms::vbDataErrContinue;
}

void GrigliaPrestazioni::data2_Reposition()
{
    // A chart drawn from other rows or another order would no longer match the grid.
    step([] { unloadChart(); });
}

void GrigliaPrestazioni::showStats(const QString &sql)
{
    if (setup_.climbs)
        ShowClimbStats(sql);
    else
        ShowTrainingStats(sql);
}

void GrigliaPrestazioni::Grid_HeadClick(int ColIndex)
try {
    forms::GridColumn *col = Grid->Columns(ColIndex);
    if (!col)
        return;
    QString clause = QStringLiteral(" ORDER BY [") + col->DataField() + QStringLiteral("]");
    if (ShiftMask != 0) {
        clause += QStringLiteral(" DESC");
        ShiftMask = 0;
    } else {
        clause += QStringLiteral(" ASC");
    }
    const QString before = data2->RecordSource();
    data2->setRecordSource(CurrentSQL + clause);
    try {
        data2->Refresh();
    } catch (...) {
        // The grid keeps its rows; its source keeps naming them.
        data2->setRecordSource(before);
        throw;
    }
} catch (...) {
    ShowError();
}

void GrigliaPrestazioni::Grid_MouseUp(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    ShiftMask = int16_t(Shift);
}

void GrigliaPrestazioni::Grid_MouseDown(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    if (Button != forms::vbRightButton)
        return;
    if (QMenu *menu = popupMenu())
        menu->popup(QCursor::pos());
}

QMenu *GrigliaPrestazioni::popupMenu() const
{
    MDIfrmBike *mdi = MDIfrmBike::instance();
    if (!mdi)
        return nullptr;
    return setup_.climbs ? mdi->mnuPopUp : mdi->mnuGraficoVelocita;
}

// ---- Layout ------------------------------------------------------------------------------

void GrigliaPrestazioni::resizeEvent(QResizeEvent *e)
{
    forms::Form::resizeEvent(e);
    step([&] { Form_Resize(); });
}

bool GrigliaPrestazioni::event(QEvent *e)
{
    // Ahead of the MDI frame's own filter, which the frame puts on the window
    // when it takes it in.
    if (e->type() == QEvent::Show)
        installEventFilter(this);
    return forms::Form::event(e);
}

bool GrigliaPrestazioni::eventFilter(QObject *watched, QEvent *e)
{
    // The window places its controls itself, so a control's new size hint (the
    // navigator's record number at every move) changes nothing here: the
    // request is not passed on to the MDI frame, which would otherwise work
    // out its title and size limits again each time.
    if (watched == this && e->type() == QEvent::LayoutRequest && !layout())
        return true;
    return forms::Form::eventFilter(watched, e);
}

void GrigliaPrestazioni::Form_Resize()
{
    if (WindowState() == 1)
        return;
    const double h = Height();
    const double w = Width();
    const double navH = forms::PixelsToTwipsY(dataAtleta->height());
    const double gridH = h - kGridTop - navH - 450;
    const double gridW = w - 3 * kGridLeft;
    if (gridH > 0 && gridW > 0)
        forms::MoveTwips(Grid, kGridLeft, kGridTop, gridW, gridH);
    const double navTop = h - navH - 400;
    forms::MoveTwips(dataAtleta, forms::PixelsToTwipsX(dataAtleta->x()), navTop);
    forms::MoveTwips(Label1, forms::PixelsToTwipsX(Label1->x()),
                     h - forms::PixelsToTwipsY(Label1->height()) - 400);
    forms::MoveTwips(lblNumero, forms::PixelsToTwipsX(lblNumero->x()),
                     h - forms::PixelsToTwipsY(lblNumero->height()) - 400);
}

// ---- Printing ------------------------------------------------------------------------------

void GrigliaPrestazioni::MyPrint()
try {
    frmPrint *dlg = forms::Forms::get<frmPrint>();
    dlg->setCaption(QStringLiteral("Stampa di ") + Caption());
    const QString source = data2->RecordSource();
    dlg->PrintSQL = setup_.printColumns + source.mid(source.indexOf(QLatin1String("FROM")));
    dlg->Titolo = txtfields(1)->text() + QLatin1Char(' ') + txtfields(2)->text() + setup_.printTitle;
    forms::Show(dlg, forms::vbModeless);
} catch (...) {
    ShowError();
}
