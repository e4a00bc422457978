/*
 * Lays out a data card for one timed ride and steers what may be typed and stored in it. The
 * constructor binds each input to a column through the navigator and joins key and focus events to
 * the handlers, which filter keys and then correct or reset a field when it is left. LoadFinish
 * fills the two combos from recordsets that must be open by then. The overrides tell the base
 * class which fields are required, whether the values pass, and what to do around adding and
 * moving. extra_ is fixed at construction and decides the gear boxes, the list order and the
 * sorting.
 */
#include "main/cards/SchedaTempi.h"

#include "main/shell/bikeroutine.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Keys.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace bikeroutine;

namespace {

QComboBox *makeCombo(QWidget *parent, const QString &name, const QString &accessible)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setAccessibleName(accessible);
    c->setEditable(true);
    // The combo's edit field is a control of its own on the accessibility bus.
    c->lineEdit()->setAccessibleName(accessible);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(20);
    // The width follows the 24 characters set below, not the longest code, so filling the lists
    // does not widen the card.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(24);
    // A code that differs from a listed one only by letter case is no listed
    // code: the completer must not turn it into one.
    if (c->completer())
        c->completer()->setCaseSensitivity(Qt::CaseSensitive);
    return c;
}

void selectPrompt(QComboBox *c)
{
    if (c->lineEdit() && c->currentText() == kSelezionare)
        c->lineEdit()->selectAll();
}

// The box shows the list prompt or a code the navigator wrote there, neither
// of which moves the list's own place: Up and Down must step from what is
// shown, so from the prompt Down reaches the first entry.
void placeOnShown(QComboBox *c)
{
    const QString shown = c->currentText();
    const int at = c->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at == c->currentIndex())
        return;
    // The shown text ends as it began, so neither the combo nor its edit field may report a change
    // on the way.
    const QSignalBlocker quietCombo(c);
    const QSignalBlocker quietEdit(c->lineEdit());
    // Setting the index overwrites the edit field, emptying it when the text is not listed and at
    // is -1, so setEditText puts the shown text back. With the prompt up and the index left at 3,
    // the index becomes -1 and Down goes to 0.
    c->setCurrentIndex(at);
    c->setEditText(shown);
}

} // namespace

RecordCard::Setup SchedaTempi::TimeSetup(const QString &name, const QString &caption, const QString &navigator,
                                         const QString &footer, std::shared_ptr<dao::Recordset> *shared)
{
    Setup s;
    s.name = name;
    s.caption = caption;
    s.navigator = navigator;
    s.footer = footer;
    s.addCaption = QStringLiteral("&Nuovo Tempo");
    s.deleteCaption = QStringLiteral("C&ancella Tempo");
    s.hasModify = false;
    s.incompleteMessage = QStringLiteral("La scheda non è stata completata\nin tutte le sue voci !");
    // The address of the caller's pointer is kept, not the recordset, so that pointer has to
    // outlive the card.
    s.shared = shared;
    return s;
}

SchedaTempi::SchedaTempi(const Setup &setup, const Extra &extra, QWidget *parent)
    : RecordCard(setup, parent), extra_(extra)
{
    auto *nav = makeNavigator(this);

    auto *frame = new QGroupBox(QStringLiteral("Dati del Tempo"), this);
    frame->setObjectName(QStringLiteral("FrameTempo"));
    auto *grid = new QGridLayout(frame);
    int row = 0;
    // row is captured by reference, so each call takes the next grid line. After the last call it
    // is the first free line, 4 without gears and 6 with them, where the notes button goes.
    auto addRow = [&](const QString &caption, QWidget *w, const QString &column) {
        auto *label = new QLabel(caption, frame);
        label->setBuddy(w);
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
        nav->bind(w, column);
        ++row;
    };
    cmbIDPers = makeCombo(frame, QStringLiteral("cmbIDPers"), QStringLiteral("Codice Personale"));
    cmbIDPercorso = makeCombo(frame, QStringLiteral("cmbIDPercorso"), QStringLiteral("Codice Percorso"));
    addRow(QStringLiteral("Codice Personale:"), cmbIDPers, QStringLiteral("IDPersonale"));
    addRow(QStringLiteral("Codice Percorso:"), cmbIDPercorso, QStringLiteral("IDPercorso"));

    struct Box { int index; const char *caption; const char *column; const char *accessible; };
    // The same numbers pick the case in txtFields_KeyPress and txtFields_LostFocus. Boxes 4 and 5
    // do not exist unless gears is set, so code that uses them by number must test it first.
    QList<Box> boxes{{2, "Data:", "Data", "Data"}, {3, "Tempo:", "Tempo", "Tempo"}};
    if (extra_.gears) {
        boxes.append({4, "Rapporto Anteriore:", "Anteriore", "Rapporto Anteriore"});
        boxes.append({5, "Rapporto Posteriore:", "Posteriore", "Rapporto Posteriore"});
    }
    for (const Box &b : boxes) {
        auto *box = txtFields.add(b.index, new QLineEdit(frame));
        box->setAccessibleName(QLatin1String(b.accessible));
        addRow(QLatin1String(b.caption), box, QLatin1String(b.column));
        forms::ControlEvents *ev = forms::ControlEvents::of(box);
        const int i = b.index;
        connect(ev, &forms::ControlEvents::KeyPress, this,
                [this, i](int16_t *KeyAscii) { txtFields_KeyPress(i, *KeyAscii); });
        connect(ev, &forms::ControlEvents::LostFocus, this, [this, i] { txtFields_LostFocus(i); });
    }
    txtFields(2)->setToolTip(QStringLiteral("Data della prova"));
    txtFields(3)->setToolTip(QStringLiteral("Tempo impiegato (ore:minuti:secondi)"));
    connect(forms::ControlEvents::of(cmbIDPers), &forms::ControlEvents::LostFocus, this,
            [this] { cmbIDPers_LostFocus(); });
    connect(forms::ControlEvents::of(cmbIDPercorso), &forms::ControlEvents::LostFocus, this,
            [this] { cmbIDPercorso_LostFocus(); });
    for (QComboBox *c : {cmbIDPers, cmbIDPercorso}) {
        forms::ControlEvents *ev = forms::ControlEvents::of(c);
        // The list prompt is there to be typed over, and Enter moves on as in
        // the boxes.
        connect(ev, &forms::ControlEvents::GotFocus, c, [c] { selectPrompt(c); });
        // The index has to be right before the combo steps from it, hence the work on KeyDown;
        // with a modifier held it is left alone.
        connect(ev, &forms::ControlEvents::KeyDown, c, [c](int16_t *KeyCode, int16_t Shift) {
            if (Shift == 0
                && (*KeyCode == forms::vbKeyUp || *KeyCode == forms::vbKeyDown || *KeyCode == forms::vbKeyPageUp
                    || *KeyCode == forms::vbKeyPageDown))
                placeOnShown(c);
        });
        connect(ev, &forms::ControlEvents::KeyPress, this, [](int16_t *KeyAscii) {
            // Zeroing the character uses up the Enter, and the Tab sent in its place moves the
            // focus, which also brings on the LostFocus list test.
            if (*KeyAscii == forms::vbKeyReturn) {
                *KeyAscii = 0;
                forms::SendTab();
            }
        });
    }

    cmdDesc = new QPushButton(QStringLiteral("No&te >>"), frame);
    cmdDesc->setObjectName(QStringLiteral("cmdDesc"));
    cmdDesc->setAccessibleName(QStringLiteral("Note"));
    connect(cmdDesc, &QPushButton::clicked, this, [this] { cmdDesc_Click(); });
    grid->addWidget(cmdDesc, row, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setAccessibleName(QStringLiteral("Note"));
    txtDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the notes instead of typing a tab character, so the keyboard order set below does
    // not stop here.
    txtDesc->setTabChangesFocus(true);
    QPalette pal = txtDesc->palette();
    pal.setColor(QPalette::Base, extra_.gears ? QColor(Qt::white) : pal.color(QPalette::Window));
    txtDesc->setPalette(pal);
    txtDesc->setFixedHeight(extra_.gears ? 120 : 80);
    nav->bind(txtDesc, QStringLiteral("Note"));
    txtDesc->hide();

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdAdd, cmdUpdate, cmdDelete, cmdRefresh, cmdClose})
        buttons->addWidget(b);

    auto *footer = new QHBoxLayout;
    footer->addWidget(lblFooter);
    footer->addWidget(nav, 1);
    footer->addWidget(lblDi);
    footer->addWidget(lblNumero);

    auto *main = new QVBoxLayout(this);
    main->addWidget(frame);
    main->addWidget(txtDesc);
    main->addLayout(buttons);
    main->addLayout(footer);
    main->addStretch(1);

    // Keyboard order: the combos, the boxes, the notes, the record buttons.
    QList<QWidget *> order{cmbIDPers, cmbIDPercorso};
    for (int i : txtFields.indexes())
        order << txtFields(i);
    order << cmdDesc << txtDesc << cmdAdd << cmdUpdate << cmdDelete << cmdRefresh << cmdClose;
    // Each call places one control after the one before it, so the pairs are linked from first to
    // last.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// ---- Lists -------------------------------------------------------------------------------------

void SchedaTempi::FillList(QComboBox *combo, dao::Recordset &rs, bool sorted)
{
    // From the row the opener left it on (its first) to the end.
    while (!rs.EOF()) {
        const QVariant v = rs.Fields(0).Value();
        // A Null code still becomes an entry, an empty one, so the list gets one entry per row
        // read.
        combo->addItem(v.isNull() ? QString() : vb::CStr(v));
        rs.MoveNext();
    }
    if (sorted)
        combo->model()->sort(0);
}

// A second run would double the entries, as FillList appends without clearing; it also leaves each
// recordset past its last row. extra_.percorsi and the pointer it leads to must both be set, as
// neither is tested here.
void SchedaTempi::LoadFinish()
{
    if (extra_.percorsiFirst) {
        FillList(cmbIDPercorso, **extra_.percorsi, extra_.sortedPercorsi);
        FillList(cmbIDPers, *rsAtleti, true);
    } else {
        FillList(cmbIDPers, *rsAtleti, true);
        FillList(cmbIDPercorso, **extra_.percorsi, extra_.sortedPercorsi);
    }
}

void SchedaTempi::ListTest(QComboBox *combo, dao::Recordset *rs, const QString &column)
{
    // A missing recordset counts as a code not found, so the combo falls back to the prompt; a
    // code that is found stays as typed.
    if (!rs || !FieldValueExists(*rs, column, combo->currentText()))
        combo->setEditText(kSelezionare);
}

void SchedaTempi::cmbIDPers_LostFocus()
try {
    ListTest(cmbIDPers, rsAtleti.get(), QStringLiteral("IDPersonale"));
} catch (...) {
    ShowError();
}

void SchedaTempi::cmbIDPercorso_LostFocus()
try {
    ListTest(cmbIDPercorso, extra_.percorsi->get(), QStringLiteral("IDPercorso"));
} catch (...) {
    ShowError();
}

// ---- Boxes ---------------------------------------------------------------------------------------

void SchedaTempi::txtFields_KeyPress(int Index, std::int16_t &KeyAscii)
{
    const QString text = txtFields(Index)->text();
    switch (Index) {
    case 2: KeyPressDate(KeyAscii, text); break;
    case 3: KeyPressTime(KeyAscii, text); break;
    case 4:
    // The limit of 2 stands here, in txtFields_LostFocus and in ValuesAccepted; the three have to
    // change together.
    case 5: KeyPressInteger(KeyAscii, text, 2); break;
    default: break;
    }
}

void SchedaTempi::txtFields_LostFocus(int Index)
{
    // Needed besides the key filter, because pasted text does not come through it character by
    // character.
    QLineEdit *box = txtFields(Index);
    switch (Index) {
    case 2: ValidateDate(box); break;
    case 3: ValidateTime(box); break;
    case 4:
    case 5: ValidateInteger(box, 2); break;
    default: break;
    }
}

bool SchedaTempi::ValuesAccepted(bool refuse)
{
    // The combos are not checked here; for a new time RequiredControls lists them.
    QList<CheckedBox> boxes{{txtFields(2), Check::Date}, {txtFields(3), Check::Time}};
    if (extra_.gears)
        boxes << CheckedBox{txtFields(4), Check::Integer, 2} << CheckedBox{txtFields(5), Check::Integer, 2};
    return ChecksPass(boxes, refuse);
}

// ---- Record buttons and navigator --------------------------------------------------------------

void SchedaTempi::AfterAdd()
{
    cmbIDPers->setEditText(kSelezionare);
    cmbIDPers->setFocus();
    cmbIDPercorso->setEditText(kSelezionare);
    // If the combo already had the focus, setFocus brings no GotFocus, so the prompt is selected
    // here too.
    selectPrompt(cmbIDPers);
}

QList<QWidget *> SchedaTempi::RequiredControls() const
{
    // The combos count only for a new time: on an existing one they are never
    // written, so a combo left on the list prompt must not stop a move.
    QList<QWidget *> list;
    if (AddMode)
        list << cmbIDPers << cmbIDPercorso;
    // The notes box is left out, so an empty note does not make the card incomplete.
    for (int i : txtFields.indexes())
        list << txtFields(i);
    return list;
}

QString SchedaTempi::DeletePrompt() const
{
    return QStringLiteral("La corrente scheda verrà eliminata!");
}

void SchedaTempi::BeforeNavigatorAction()
{
    // Just the combos lose their changed mark; this leaves the marks of the boxes and the notes as
    // they are.
    forms::DataControl::setDataChanged(cmbIDPers, false);
    forms::DataControl::setDataChanged(cmbIDPercorso, false);
}

QList<std::shared_ptr<dao::Recordset> *> SchedaTempi::OwnedRecordsets() const
{
    // Gives the addresses of the shared pointers, as copies would add owners; the two lists come
    // in the order LoadFinish fills them.
    if (extra_.percorsiFirst)
        return {extra_.percorsi, &rsAtleti, setup_.shared};
    return {&rsAtleti, extra_.percorsi, setup_.shared};
}

// ---- Notes -----------------------------------------------------------------------------------------

void SchedaTempi::cmdDesc_Click()
{
    // isHidden reads the panel's own state, whereas isVisible would also be false while the card
    // itself is not shown.
    const bool show = txtDesc->isHidden();
    txtDesc->setVisible(show);
    cmdDesc->setText(show ? QStringLiteral("Nascondi No&te <<") : QStringLiteral("No&te >>"));
    GrowToFit();
}
