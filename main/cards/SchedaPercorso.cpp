/*
 * Builds the common part of two record cards over a navigator: the name and length, an Info panel
 * with contact links, and a samples panel with an editable grid. The derived card calls
 * buildCommon, adds its own boxes and then calls finishLayout, which places the parts and sets the
 * tab order. When the record changes, RepositionCommon recolours the links, renames the Info panel
 * and, while the samples panel is open, reloads the grid. SampleCount is shared state: LoadSamples
 * sets it, the grid's insert and delete events adjust it, and the profile button reads it.
 * extra_.samplesTable picks both the table of samples and the print routines.
 */
#include "main/cards/SchedaPercorso.h"
#include "platform/forms/Accessible.h"

#include "main/cards/CardPrint.h"
#include "main/cards/SchedaPercorsoCampioni.h"
#include "main/cards/TablePrint.h"
#include "main/profile/AltiHandOver.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/BoundGrid.h"
#include "platform/forms/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace bikeroutine;

// Only stores the settings and creates no widgets. The control pointers stay null until the
// derived card calls buildCommon, so nothing that uses them may run before that.
SchedaPercorso::SchedaPercorso(const Setup &setup, const Extra &extra, QWidget *parent)
    : RecordCard(setup, parent), extra_(extra)
{
}

namespace {

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption, const QString &tip = QString())
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// Does nothing when there is no main window instance, so callers need no check of their own.
void setPointer(int pointer)
{
    if (MDIfrmBike *mdi = MDIfrmBike::instance())
        mdi->setMousePointer(pointer);
}

// Event filter that runs a callback on a double click. Returning true stops the event there, so a
// line edit does not also select the word under the pointer; other events pass through untouched.
class DoubleClick : public QObject
{
public:
    DoubleClick(QObject *parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            fn_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> fn_;
};

void setTextColour(QLineEdit *box, const QColor &colour)
{
    // The palette is a copy, so the changed colour has no effect until it is set back on the box.
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colour);
    box->setPalette(p);
}

const QColor kLinkBlue(0, 0, 255);
// Red marks a link opened while the current record is shown; RepositionCommon turns it blue again
// for the next one.
const QColor kLinkRed(255, 0, 0);

} // namespace

void SchedaPercorso::onDblClick(QWidget *control, std::function<void()> fn)
{
    // The filter is a child of the control it watches, so it is deleted together with it and needs
    // no other owner.
    control->installEventFilter(new DoubleClick(control, std::move(fn)));
}

// The box must already have a parent, because its label is created in the same one, and the
// navigator must exist for the binding. A maxLength of 0 leaves the box's own limit alone. The
// accessible name is the label without its colon: "Lunghezza:" gives "Lunghezza".
QLineEdit *SchedaPercorso::addBox(QGridLayout *grid, int row, const QString &label, QLineEdit *box,
                                  const QString &column, int maxLength, const QString &tip)
{
    auto *l = new QLabel(label, box->parentWidget());
    grid->addWidget(l, row, 0);
    // Without a name of its own the box would be read as its frame's title.
    box->setAccessibleName(QString(label).remove(QLatin1Char(':')).trimmed());
    grid->addWidget(box, row, 1);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    if (!tip.isEmpty())
        box->setToolTip(tip);
    Navigator()->bind(box, column);
    return box;
}

void SchedaPercorso::enterMovesOn(QLineEdit *box)
{
    // The box is also the context object of the connection, so the handler goes away with it and
    // this function can stay static.
    QObject::connect(forms::ControlEvents::of(box), &forms::ControlEvents::KeyPress, box, [](int16_t *KeyAscii) {
        if (*KeyAscii == 13) {
            *KeyAscii = 0;
            SendTab();
        }
    });
}

void SchedaPercorso::buildCommon()
{
    // The navigator comes first because the bind calls below, and later those in addBox, go
    // through it.
    auto *nav = makeNavigator(this);

    // General data, with the Info panel in the same place.
    generalFrame = new QGroupBox(QStringLiteral("Dati Generali"), this);
    generalFrame->setObjectName(extra_.generalFrame);
    generalGrid = new QGridLayout(generalFrame);
    cmdDesc = makeButton(generalFrame, QStringLiteral("cmdDesc"), QStringLiteral("&Info..."),
                         QStringLiteral("Informazioni aggiuntive."));
    cmdAltim = makeButton(generalFrame, QStringLiteral("cmdAltim"), QStringLiteral("Al&timetria"));
    connect(cmdDesc, &QPushButton::clicked, this, [this] { cmdDesc_Click(); });
    connect(cmdAltim, &QPushButton::clicked, this, [this] { cmdAltim_Click(); });

    picInfo = new QWidget(this);
    picInfo->setObjectName(QStringLiteral("picInfo"));
    auto *infoOuter = new QVBoxLayout(picInfo);
    infoOuter->setContentsMargins(0, 0, 0, 0);
    infoFrame = new QGroupBox(QStringLiteral("Info"), picInfo);
    infoFrame->setObjectName(extra_.infoFrame);
    infoOuter->addWidget(infoFrame);
    infoGrid = new QGridLayout(infoFrame);
    infoHide = makeButton(infoFrame, extra_.infoHide, QStringLiteral("No-Info"),
                          QStringLiteral("Nasconde la finestra informazioni."));
    connect(infoHide, &QPushButton::clicked, this, [this] { HideInfo_Click(); });
    // The Info panel starts hidden because finishLayout puts it in the same grid cell as the
    // general frame; cmdDesc_Click and HideInfo_Click then swap the two.
    picInfo->hide();

    // The blue link boxes (E-mail first, Url last) and the description.
    for (int i = 0; i < 2; ++i) {
        // The boxes get a parent here but no place in a layout; addInfoRows puts them in the grid.
        // The lambdas capture i by value, so each box reports its own index after the loop has
        // ended.
        auto *link = txtLink.add(i, new QLineEdit(infoFrame));
        link->setMaxLength(250);
        setTextColour(link, kLinkBlue);
        link->setCursor(Qt::ArrowCursor);
        onDblClick(link, [this, i] { txtLink_DblClick(i); });
        connect(forms::ControlEvents::of(link), &forms::ControlEvents::KeyPress, this,
                [this, i](int16_t *KeyAscii) { txtLink_KeyPress(i, *KeyAscii); });
    }
    txtLink(0)->setToolTip(extra_.linkTip);
    txtLink(1)->setToolTip(QStringLiteral("Inserire l'indirizzo del sito Internet."));
    nav->bind(txtLink(0), QStringLiteral("E-mail"));
    nav->bind(txtLink(1), QStringLiteral("Url"));
    // The link boxes do not go through addBox, so their accessible names are set by hand.
    txtLink(0)->setAccessibleName(QStringLiteral("E-mail"));
    txtLink(1)->setAccessibleName(QStringLiteral("Url"));
    txtDesc = new QPlainTextEdit(infoFrame);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    nav->bind(txtDesc, QStringLiteral("Descrizione"));
    txtDesc->setAccessibleName(QStringLiteral("Descrizione - Note"));

    // Samples panel: the grid on Data2, the count, the profile and close buttons.
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // This second navigator only feeds the samples grid. It stays hidden because the user moves
    // through samples in the grid itself.
    Data2 = new forms::DataControl(Picture1);
    Data2->setObjectName(QStringLiteral("Data2"));
    Data2->hide();
    Label8 = new QLabel(QStringLiteral("Numero di Campionamenti:"), Picture1);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label9 = new QLabel(QStringLiteral("#"), Picture1);
    Label9->setObjectName(QStringLiteral("Label9"));
    forms::NameReadout(Label9, QStringLiteral("Numero di Campionamenti"));
    cmdShowAlti = makeButton(Picture1, QStringLiteral("cmdShowAlti"), QStringLiteral("&Grafico"));
    cmdpct1Close = makeButton(Picture1, QStringLiteral("cmdpct1Close"), QStringLiteral("&Chiudi"));
    connect(cmdShowAlti, &QPushButton::clicked, this, [this] { cmdShowAlti_Click(); });
    connect(cmdpct1Close, &QPushButton::clicked, this, [this] { cmdpct1Close_Click(); });
    // Needs Picture1 and Data2, which the grid is built on, so it must stay after both.
    buildGrid();
    Picture1->hide();

    // Left empty here; the derived card fills it before finishLayout places it beside the left
    // column.
    rightColumn = new QWidget(this);
    rightColumn->setObjectName(QStringLiteral("rightColumn"));
}

// Call this once, after the card has added its rows: the buttons and the description go below
// whatever rows the grids hold by then. Rows added later would land on top of them or below.
void SchedaPercorso::finishLayout()
{
    generalGrid->addWidget(cmdDesc, generalGrid->rowCount(), 0);
    // The line above has just added a row, so the last row is now rowCount() - 1. With fields in
    // rows 0 and 1, cmdDesc goes to row 2, the count becomes 3 and cmdAltim joins it in row 2.
    generalGrid->addWidget(cmdAltim, generalGrid->rowCount() - 1, 1, Qt::AlignRight);

    // The row is read once, before anything is added. After the four rows of addInfoRows it is 4,
    // so the label takes row 4, the description row 5 and the hide button row 6.
    int r = infoGrid->rowCount();
    infoGrid->addWidget(new QLabel(QStringLiteral("Descrizione - Note:"), infoFrame), r, 0, 1, 2);
    infoGrid->addWidget(txtDesc, r + 1, 0, 1, 2);
    infoGrid->addWidget(infoHide, r + 2, 1, Qt::AlignRight);

    // What the samples panel covers: the frames and the record buttons.
    covered_ = new QWidget(this);
    covered_->setObjectName(QStringLiteral("coveredArea"));
    auto *cv = new QVBoxLayout(covered_);
    cv->setContentsMargins(0, 0, 0, 0);
    auto *stack = new QGridLayout;
    stack->addWidget(generalFrame, 0, 0);
    stack->addWidget(picInfo, 0, 0);
    cv->addLayout(stack, 1);
    auto *buttons = new QGridLayout;
    // Two rows of three: index 2, cmdModify, goes to row 0, column 2, and index 3, cmdDelete, to
    // row 1, column 0.
    QList<QPushButton *> list{cmdAdd, cmdUpdate, cmdModify, cmdDelete, cmdRefresh, cmdClose};
    for (int i = 0; i < list.size(); ++i)
        buttons->addWidget(list[i], i / 3, i % 3);
    cv->addLayout(buttons);

    auto *pl = new QVBoxLayout(Picture1);
    pl->addWidget(DBGrid1ForLayout(), 1);
    auto *count = new QHBoxLayout;
    count->addWidget(Label8);
    count->addWidget(Label9);
    count->addStretch(1);
    count->addWidget(cmdShowAlti);
    count->addWidget(cmdpct1Close);
    pl->addLayout(count);

    auto *left = new QGridLayout;
    // Both widgets share cell (0, 0), so ShowSamplesPanel must keep just one of them visible.
    left->addWidget(covered_, 0, 0);
    left->addWidget(Picture1, 0, 0);

    auto *footer = new QHBoxLayout;
    footer->addWidget(lblFooter);
    footer->addWidget(Navigator(), 1);
    footer->addWidget(lblDi);
    footer->addWidget(lblNumero);

    auto *leftColumn = new QVBoxLayout;
    leftColumn->addLayout(left, 1);
    leftColumn->addLayout(footer);

    auto *main = new QHBoxLayout(this);
    main->addLayout(leftColumn, 3);
    main->addWidget(rightColumn, 2);
    // Must come last: the ranking asks which area contains each control, and the layouts above
    // have only now given the widgets their final parents.
    followScreenInTabOrder();
}

void SchedaPercorso::followScreenInTabOrder()
{
    // Controls are made in the order the card is composed, not the order they
    // stand on screen: the left column top to bottom (the frame's buttons
    // below its fields), then the simulator.
    const QList<QWidget *> areas{generalFrame, picInfo, Picture1, covered_, Navigator(), rightColumn};
    // The first matching area wins. generalFrame and picInfo now sit inside covered_, so they must
    // precede it in the list, or their fields would rank with the record buttons. Fields of
    // generalFrame get 0, its two buttons 1, picInfo 2, Picture1 3, covered_ 4, and a control
    // outside the areas 7.
    auto rank = [this, &areas](QWidget *w) {
        if (w == cmdDesc || w == cmdAltim)
            return 1;
        for (int i = 0; i < areas.size(); ++i)
            if (areas[i]->isAncestorOf(w))
                return i == 0 ? 0 : i + 1;
        return int(areas.size()) + 1;
    };
    // The whole chain is collected before it is changed, because setTabOrder rewires the very
    // links this loop follows. Widgets with a focus proxy are left out, as are the inner parts of
    // a combo box, which is ranked as one control.
    QList<QWidget *> chain;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()
            && !qobject_cast<QComboBox *>(w->parentWidget()))
            chain << w;
    // The sort must be stable: controls of equal rank keep the order they had in the chain.
    std::stable_sort(chain.begin(), chain.end(), [&rank](QWidget *a, QWidget *b) { return rank(a) < rank(b); });
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void SchedaPercorso::addNameAndLength()
{
    addBox(generalGrid, 0, QStringLiteral("Codice Percorso:"), txtFields.add(0, new QLineEdit(generalFrame)),
           QStringLiteral("IDPercorso"), 250, QStringLiteral("Nome del Percorso - (richiesto)."));
    addBox(generalGrid, 1, QStringLiteral("Lunghezza:"), txtFields.add(1, new QLineEdit(generalFrame)),
           QStringLiteral("Lunghezza"), 0, QStringLiteral("Lunghezza del Percorso in chilometri - (richiesta)."));
}

void SchedaPercorso::addInfoRows(QLineEdit *phone, QLineEdit *fax)
{
    infoGrid->addWidget(new QLabel(QStringLiteral("E-mail:"), infoFrame), 0, 0);
    infoGrid->addWidget(txtLink(0), 0, 1);
    addBox(infoGrid, 1, QStringLiteral("Telefono:"), phone, QStringLiteral("Telefono"), 250);
    addBox(infoGrid, 2, QStringLiteral("Fax:"), fax, QStringLiteral("Fax"), 250);
    infoGrid->addWidget(new QLabel(QStringLiteral("Url:"), infoFrame), 3, 0);
    infoGrid->addWidget(txtLink(1), 3, 1);
}

void SchedaPercorso::enterMovesOnTexts()
{
    // Only boxes that already exist are connected, so the card must add its Text1 and Text2 boxes
    // before calling this.
    for (int i : Text1.indexes())
        enterMovesOn(Text1(i));
    for (int i : Text2.indexes())
        enterMovesOn(Text2(i));
}

// ---- Name and length boxes ---------------------------------------------------------------------

void SchedaPercorso::setupNameAndLength()
{
    // Needs txtFields(0) and (1) to exist. LastKeyCode is shared by the boxes, and KeyDown arrives
    // before KeyPress, so the length filter below sees the code of the key being typed.
    for (int i : txtFields.indexes()) {
        QLineEdit *box = txtFields(i);
        connect(forms::ControlEvents::of(box), &forms::ControlEvents::KeyDown, this,
                [](int16_t *KeyCode, int16_t) { LastKeyCode = *KeyCode; });
    }
    forms::ControlEvents *name = forms::ControlEvents::of(txtFields(0));
    connect(name, &forms::ControlEvents::KeyPress, this,
            [this](int16_t *KeyAscii) { KeyPressMaxLen(*KeyAscii, txtFields(0)->text(), 250); });
    connect(name, &forms::ControlEvents::LostFocus, this, [this] { KeyField_LostFocus(); });
    forms::ControlEvents *length = forms::ControlEvents::of(txtFields(1));
    // The order matters: when the last key down had code 110, the character is replaced first, and
    // KeyPressDecimal then judges the replacement instead of what was typed.
    connect(length, &forms::ControlEvents::KeyPress, this, [](int16_t *KeyAscii) {
        if (LastKeyCode == 110)
            *KeyAscii = 110;
        KeyPressDecimal(*KeyAscii);
    });
    connect(length, &forms::ControlEvents::LostFocus, this, [this] { ValidateSingle(txtFields(1)); });
}

bool SchedaPercorso::LengthAccepted(bool refuse)
{
    QLineEdit *box = txtFields(1);
    // An empty length passes here because RequiredControls lists this box, so the completeness
    // check is what stops the save.
    if (box->text().isEmpty())
        return true;
    if (refuse)
        return ValidateSingle(box);
    try {
        // The result is dropped; only whether the conversion throws counts. The box keeps its text
        // and the focus does not move.
        vb::CSng(QVariant(box->text()));
        return true;
    } catch (...) {
        return false;
    }
}

QList<QWidget *> SchedaPercorso::RequiredControls() const
{
    QList<QWidget *> list;
    // The order of the indexes is the check order, so an empty name is reported before an empty
    // length.
    for (int i : txtFields.indexes())
        list << txtFields(i);
    return list;
}

// ---- Info panel ------------------------------------------------------------------------------

void SchedaPercorso::cmdDesc_Click()
{
    // Only the name is needed, whatever the message lists.
    if (txtFields(0)->text().isEmpty()) {
        forms::MsgBox(extra_.infoMessage, forms::vbInformation);
        return;
    }
    // The title takes the text in the box, even if it is not saved yet; RepositionCommon later
    // replaces it with the stored key.
    infoFrame->setTitle(txtFields(0)->text());
    picInfo->show();
    generalFrame->hide();
}

void SchedaPercorso::HideInfo_Click()
{
    picInfo->hide();
    generalFrame->show();
}

void SchedaPercorso::BeforeAdd()
{
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // samples panel hides the surrounding area, and the Info panel would then stay open under it.
    if (!picInfo->isHidden())
        HideInfo_Click();
}

// ---- Per-record refresh ----------------------------------------------------------------------

void SchedaPercorso::RepositionCommon()
{
    step([this] {
        for (int i : txtLink.indexes())
            setTextColour(txtLink(i), kLinkBlue);
    });
    step([this] {
        // With no current record the caption keeps what it showed.
        if (!picInfo->isHidden() && !AtEnd())
            infoFrame->setTitle(StoredKey());
    });
    step([this] {
        // With the samples panel closed no query is run while the user moves between records;
        // cmdAltim_Click loads the samples when the panel opens.
        if (Picture1->isHidden())
            return;
        LoadSamples(vb::Trim(txtFields(0)->text()));
        // Comes after LoadSamples so that an open profile window receives the samples of the new
        // record and not those of the previous one.
        if (AltimetriaOpen)
            HandOverProfile();
    });
}

// ---- Contact links ---------------------------------------------------------------------------

void SchedaPercorso::txtLink_DblClick(int Index)
try {
    QLineEdit *box = txtLink(Index);
    const QString text = box->text();
    if (vb::Trim(text).isEmpty())
        return;
    // Anything with an '@' is mail, whichever box holds it; a web address
    // already written with its scheme is opened as written.
    QString link;
    if (text.contains(QLatin1Char('@')))
        link = QStringLiteral("mailto:") + text;
    else if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
        link = text;
    else
        link = QStringLiteral("http://") + text;
    // The box turns red only if OpenShellLink reports success; a link that did not open stays
    // blue.
    if (OpenShellLink(this, link))
        setTextColour(box, kLinkRed);
} catch (...) {
    // The handler runs inside Qt's event delivery, which exceptions must not cross, so errors end
    // here as a message.
    ShowError();
}

void SchedaPercorso::txtLink_KeyPress(int Index, int16_t &KeyAscii)
{
    Q_UNUSED(Index);
    if (KeyAscii == 13) {
        KeyAscii = 0;
        SendTab();
    }
}

// ---- Table prints ------------------------------------------------------------------------------

bool SchedaPercorso::isClimb() const
{
    // The samples table is the only mark of the card's kind; any table name other than this one
    // selects the route prints.
    return extra_.samplesTable == QLatin1String("CampioniSalite");
}

void SchedaPercorso::MyPrint()
{
    if (isClimb())
        TablePrint::MyPrintSalite(Caption());
    else
        TablePrint::MyPrintPercorsi(Caption());
}

void SchedaPercorso::MyPrint1()
{
    cards::PrintCard(this);
}

void SchedaPercorso::MyPrint2()
{
    // The stored name, not an unsaved edit of the name box.
    if (isClimb())
        TablePrint::MyPrint2Salita(StoredKey());
    else
        TablePrint::MyPrint2Percorso(StoredKey());
}

// ---- Unload ------------------------------------------------------------------------------------

void SchedaPercorso::UnloadWindows()
{
    // A sample still being typed meets its rules now, while the card can answer.
    step([this] { DBGrid1->FinishEdit(); });
    step([] { UnloadAltimetria(); });
    TablePrint::UnloadPrintDialog();
}

// ---- Samples panel ----------------------------------------------------------------------------

void SchedaPercorso::ShowSamplesPanel(bool on)
{
    // Hiding the focused button would hand the focus to the next control:
    // typing goes to the samples, and back to "Altimetria" once they close.
    const bool focusInside = on ? isAncestorOf(QApplication::focusWidget())
                                : Picture1->isAncestorOf(QApplication::focusWidget());
    // Focus has to be looked up before this point, because hiding the focused widget moves it.
    // When focus was elsewhere, or nowhere, it is left alone.
    Picture1->setVisible(on);
    covered_->setVisible(!on);
    if (focusInside)
        (on ? static_cast<QWidget *>(DBGrid1) : cmdAltim)->setFocus(Qt::OtherFocusReason);
    // The grid is wider than the frames it covers: let the window grow to fit
    // rather than squeeze the simulator's labels.
    GrowToFit();
}

void SchedaPercorso::cmdAltim_Click()
{
    setPointer(forms::vbHourglass);
    try {
        // The panel opens only over a current row: the click is ignored when the count shown is 0,
        // while cmdUpdate is enabled, or when the navigator is at the end.
        if (ShownCount() > 0 && !cmdUpdate->isEnabled() && !AtEnd()) {
            // Loading comes before showing, so a failed query leaves the panel closed and the
            // record buttons in reach.
            LoadSamples(StoredKey());
            ShowSamplesPanel(true);
        }
    } catch (...) {
        setPointer(forms::vbDefault);
        ShowError();
        return;
    }
    setPointer(forms::vbDefault);
}

void SchedaPercorso::cmdpct1Close_Click()
{
    // The profile window shows the samples of this panel, so it is closed along with it.
    step([] { UnloadAltimetria(); });
    ShowSamplesPanel(false);
}

void SchedaPercorso::cmdShowAlti_Click()
{
    // A profile needs at least two samples; with 0 or 1 the button does nothing.
    if (SampleCount < 2)
        return;
    try {
        HandOverProfile();
    } catch (...) {
        // Resets the pointer before the message, whatever state the failed hand-over left it in.
        setPointer(forms::vbDefault);
        ShowError();
    }
}

void SchedaPercorso::DBGrid1_AfterInsert()
{
    // Counts along with the grid instead of asking the recordset again: 5 samples loaded, one
    // inserted and two deleted gives 4. LoadSamples sets the true count afresh.
    SampleCount += 1;
    Label9->setText(QString::number(SampleCount));
}

void SchedaPercorso::DBGrid1_AfterDelete()
{
    SampleCount -= 1;
    Label9->setText(QString::number(SampleCount));
}

void SchedaPercorso::buildGrid()
{
    DBGrid1 = campioni::BuildGrid(Picture1, Data2);
    DBGrid1->setAccessibleName(QStringLiteral("Campioni altimetrici"));
    // The grid passes an int pointer while the handler uses a bool. Cancel is written only on
    // refusal, so a value already set there is not cleared.
    connect(DBGrid1, &forms::BoundGrid::BeforeColUpdate, this, [this](int ColIndex, QVariant OldValue, int *Cancel) {
        bool cancel = false;
        DBGrid1_BeforeColUpdate(ColIndex, OldValue, cancel);
        if (cancel)
            *Cancel = 1;
    });
    connect(DBGrid1, &forms::BoundGrid::BeforeUpdate, this, [this](int *Cancel) {
        bool cancel = false;
        DBGrid1_BeforeUpdate(cancel);
        if (cancel)
            *Cancel = 1;
    });
    connect(DBGrid1, &forms::BoundGrid::AfterInsert, this, [this] { DBGrid1_AfterInsert(); });
    connect(DBGrid1, &forms::BoundGrid::AfterDelete, this, [this] { DBGrid1_AfterDelete(); });
    // A refused write is reported like any failed save, never dropped unseen.
    connect(DBGrid1, &forms::BoundGrid::Error, this,
            [this](int DataError, int *Response) { Navigator_Error(DataError, Response); });
}

QWidget *SchedaPercorso::DBGrid1ForLayout()
{
    return DBGrid1;
}

void SchedaPercorso::LoadSamples(const QString &name)
{
    // The query runs before the recordset is replaced. If it throws, the grid, the count and the
    // caption keep their previous contents.
    Data2->setRecordset(campioni::OpenSamples(*DbBike, extra_.samplesTable, name));
    // Must follow setRecordset, since it counts the rows of the recordset Data2 now holds.
    SampleCount = GetRecordCount(*Data2->Recordset());
    Label9->setText(QString::number(SampleCount));
    DBGrid1->setCaption(StoredKey());
}

void SchedaPercorso::DBGrid1_BeforeColUpdate(int ColIndex, const QVariant &OldValue, bool &Cancel)
{
    campioni::BeforeColUpdate(*DBGrid1, *Data2, ColIndex, OldValue, Cancel);
}

void SchedaPercorso::DBGrid1_BeforeUpdate(bool &Cancel)
{
    // The key is passed as a function, so it is read from the navigator at the moment the check
    // asks for it.
    campioni::BeforeUpdate(*DBGrid1, *Data2, [this] { return StoredKey(); }, Cancel);
}
