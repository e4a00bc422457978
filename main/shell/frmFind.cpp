/*
 * Searches the records of the data window opened last, named by ActiveDataForm, and moves that
 * window to the record found. Loading the form finds that window's navigator and clones its
 * recordset into TmpObj; the searches run on the clone, and only a hit is passed on, as a
 * bookmark, to the navigator's own recordset. The window therefore stays where it is while nothing
 * matches. Unloading stores the form's position and closes the clone.
 */
#include "main/shell/frmFind.h"
#include "platform/forms/Accessible.h"

#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Keys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

using namespace bikeroutine;

namespace {

const QString kSettings = QStringLiteral("Settings");

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption, const QString &accessible)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    return b;
}

// The windows whose cmdAdd button Form_Load inspects for a record still being added.
bool isCard(const QString &formName)
{
    return formName == QLatin1String("frmDatiPers") || formName == QLatin1String("frmDatiSal")
           || formName == QLatin1String("frmDatiPerc");
}

} // namespace

frmFind::frmFind(QWidget *parent) : forms::Form(parent ? parent : MDIfrmBike::instance())
{
    // The name is also part of the settings keys: the position is stored under "frmFindleft" and
    // "frmFindtop", so renaming the form would lose it.
    setObjectName(QStringLiteral("frmFind"));
    forms::AnnounceAsDialog(this);
    // Over the main window, which takes no input while the search is open.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral(" Ricerca Dati"));
    setAccessibleName(QStringLiteral("Ricerca Dati"));

    Label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Campo:"));
    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Confronta:"));
    Label3 = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("Trova:"));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setToolTip(QStringLiteral("Seleziona il campo su cui effettuare la ricerca"));
    Combo1->setAccessibleName(QStringLiteral("Campo"));
    Combo1->setMinimumContentsLength(14);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setToolTip(QStringLiteral("Impostare il metodo di confronto"));
    Combo2->setAccessibleName(QStringLiteral("Confronta"));
    Combo2->addItems({QStringLiteral("Campo intero"), QStringLiteral("Parte del campo"),
                      QStringLiteral("Inizio campo")});
    // Nothing is selected until Form_Load picks an entry; in between, MakeLikePattern gives an
    // empty pattern.
    Combo2->setCurrentIndex(-1);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setToolTip(QStringLiteral("Digitare il testo da ricercare"));
    Text1->setAccessibleName(QStringLiteral("Trova"));
    Label1->setBuddy(Combo1);
    Label2->setBuddy(Combo2);
    Label3->setBuddy(Text1);

    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("Trova &primo"),
                          QStringLiteral("Trova primo"));
    Command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("Tro&va successivo"),
                          QStringLiteral("Trova successivo"));
    Command3 = makeButton(this, QStringLiteral("Command3"), QStringLiteral("&Chiudi"), QStringLiteral("Chiudi"));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    forms::setCancel(this, Command3);
    // The handler receives the key code by reference, so setting it to 0 there reaches the sender
    // of the event.
    connect(forms::ControlEvents::of(Text1), &forms::ControlEvents::KeyPress, this,
            [this](int16_t *KeyAscii) { text1_KeyPress(*KeyAscii); });

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Combo2, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Text1, 2, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    buttons->addStretch(1);
    // The button column spans four rows, one more than the fields fill, so its height does not
    // force the three field rows apart.
    grid->addLayout(buttons, 0, 2, 4, 1);
    grid->setColumnStretch(1, 1);
    setTabOrder(Combo1, Combo2);
    setTabOrder(Combo2, Text1);
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    // At least 420 wide; the height is what the layout asks for.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

frmFind::~frmFind() = default;

// ---- Sources ---------------------------------------------------------------------------

frmFind::Source frmFind::SourceOf(const QString &formName)
{
    // Pairs each window with the object name of its navigator and the fields offered for
    // searching. The field names go into the criterion as they are, so they must match the
    // recordset's fields to the letter.
    const QStringList athletes{QStringLiteral("IDPersonale"), QStringLiteral("Cognome"), QStringLiteral("Nome")};
    if (formName == QLatin1String("frmDatiPers"))
        return {QStringLiteral("DataDPers"), athletes};
    if (formName == QLatin1String("frmDatiSal"))
        return {QStringLiteral("Data1"),
                {QStringLiteral("IDPercorso"), QStringLiteral("Regione"), QStringLiteral("Località"),
                 QStringLiteral("Provincia"), QStringLiteral("E-mail"), QStringLiteral("Url"),
                 QStringLiteral("Telefono"), QStringLiteral("Fax"), QStringLiteral("Descrizione")}};
    // Same list as for frmDatiSal, with Periodo added.
    if (formName == QLatin1String("frmDatiPerc"))
        return {QStringLiteral("Data1"),
                {QStringLiteral("IDPercorso"), QStringLiteral("Regione"), QStringLiteral("Località"),
                 QStringLiteral("Provincia"), QStringLiteral("Periodo"), QStringLiteral("E-mail"),
                 QStringLiteral("Url"), QStringLiteral("Telefono"), QStringLiteral("Fax"),
                 QStringLiteral("Descrizione")}};
    if (formName == QLatin1String("frmHitGrimpeur"))
        return {QStringLiteral("Data1"), {QStringLiteral("IDPercorso")}};
    if (formName == QLatin1String("frmPrestAll") || formName == QLatin1String("frmAngolo")
        || formName == QLatin1String("frmRiepilogo"))
        return {QStringLiteral("dataAtleta"), athletes};
    // An unknown window gives an empty source: no navigator, so no clone, and an empty field list.
    // Search then returns without doing anything.
    return {};
}

// Looks the navigator up afresh on each call and keeps no pointer to it. Returns null when the
// window has no source, is not found by name, or holds no DataControl of that name, so callers
// must test the result.
forms::DataControl *frmFind::SourceNavigator()
{
    const Source source = SourceOf(ActiveDataForm);
    if (source.navigator.isEmpty())
        return nullptr;
    QWidget *window = forms::Forms::byName(ActiveDataForm);
    return window ? window->findChild<forms::DataControl *>(source.navigator) : nullptr;
}

// ---- Load and unload -------------------------------------------------------------------

void frmFind::Form_Load()
{
    // Each step stands alone: a failing one is skipped.
    try {
        // Left and top are read in separate steps, so a failure with one still lets the other be
        // restored.
        setLeft(vb::CDbl(QVariant(
            GetIniString(IniFile, kSettings, objectName() + QStringLiteral("left"), QStringLiteral("225")))));
    } catch (...) {
    }
    try {
        setTop(vb::CDbl(QVariant(
            GetIniString(IniFile, kSettings, objectName() + QStringLiteral("top"), QStringLiteral("2025")))));
    } catch (...) {
    }
    try {
        // A card that is adding a record gives it up: the search moves the navigator.
        if (isCard(ActiveDataForm)) {
            QWidget *card = forms::Forms::byName(ActiveDataForm);
            auto *add = card ? card->findChild<QPushButton *>(QStringLiteral("cmdAdd")) : nullptr;
            // A disabled cmdAdd is the sign that the card is adding a record. The navigator is
            // enabled and refreshed here, before the next step, so that the clone is taken from
            // the refreshed recordset.
            if (add && !add->isEnabled()) {
                if (forms::DataControl *nav = SourceNavigator()) {
                    nav->setEnabled(true);
                    nav->Refresh();
                }
            }
        }
    } catch (...) {
    }
    try {
        forms::DataControl *nav = SourceNavigator();
        // A clone has its own current record but shares its bookmarks with the original. That lets
        // the search move about freely and still hand over a place the navigator's recordset
        // understands.
        if (nav && nav->Recordset())
            TmpObj = nav->Recordset()->Clone();
    } catch (...) {
    }
    try {
        Combo1->addItems(SourceOf(ActiveDataForm).fields);
        if (Combo1->count() > 0)
            Combo1->setCurrentIndex(0);
    } catch (...) {
    }
    // Starts on "Parte del campo", the widest of the three comparisons.
    Combo2->setCurrentIndex(1);
}

void frmFind::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    try {
        WriteIniString(IniFile, kSettings, objectName() + QStringLiteral("left"), vb::CStr(Left()));
        WriteIniString(IniFile, kSettings, objectName() + QStringLiteral("top"), vb::CStr(Top()));
    } catch (...) {
    }
    try {
        if (TmpObj)
            TmpObj->Close();
    } catch (...) {
    }
    // Outside the try block, so the pointer is emptied even when Close fails.
    TmpObj.reset();
}

void frmFind::ShowFind()
{
    frmFind *f = forms::Forms::get<frmFind>();
    // Shown modally, so the user cannot move or change the data window while the clone is in use.
    forms::Show(f, forms::vbModal);
}

// ---- Search ----------------------------------------------------------------------------

QString frmFind::MakeLikePattern(const QString &text) const
{
    // For "rossi" the three choices give "rossi", "*rossi*" and "rossi*". An empty text gives "**"
    // for the second choice.
    switch (Combo2->currentIndex()) {
    case 0: return text;
    case 1: return QLatin1Char('*') + text + QLatin1Char('*');
    case 2: return text + QLatin1Char('*');
    default: return QString();
    }
}

// The bookmark must come from TmpObj or from another recordset that shares bookmarks with the
// navigator's; one from an unrelated recordset would mean nothing here.
void frmFind::GotoBookmark(const dao::Bookmark &bookmark)
{
    // Moving the navigator runs the window's own reposition.
    if (forms::DataControl *nav = SourceNavigator())
        if (auto rs = nav->Recordset())
            rs->setBookmark(bookmark);
}

// Shared by both search buttons. A hit moves the data window and leaves this form open for the
// next search; a miss puts the clone back and asks whether to go on. The try block covers the
// whole body, so an error at any stage ends in the error box with the form still usable.
void frmFind::Search(bool first)
try {
    if (Combo1->currentIndex() < 0 || Combo1->currentText().isEmpty() || !TmpObj)
        return;
    // At the end of the records there is nothing to look through, so the focus goes back to the
    // field list and no question is asked.
    if (TmpObj->EOF()) {
        Combo1->setFocus();
        return;
    }
    // Remembers the clone's place, because a search without a match does not leave it on a
    // dependable record.
    std::optional<dao::Bookmark> here;
    if (!TmpObj->BOF()) {
        try {
            here = TmpObj->Bookmark();
        } catch (const dao::Error &) {
            // No current record yet (a fresh copy): nothing to return to.
        }
    }
    // The text reaches the criterion only as a quoted literal: its apostrophes
    // doubled, between apostrophes. Pattern characters keep the engine's meaning.
    const QString pattern = MakeLikePattern(vb::Trim(SqlQuote(Text1->text())));
    // With field Cognome, text D'Angelo and the second comparison this gives [Cognome] LIKE
    // '*D''Angelo*'. The brackets are needed for names such as E-mail, which would otherwise read
    // as a subtraction.
    const QString criteria =
        QLatin1Char('[') + Combo1->currentText() + QStringLiteral("] LIKE '") + pattern + QLatin1Char('\'');
    // FindFirst starts from the top. FindNext goes on from the clone's current record, which after
    // a hit is the record just shown, so repeated searches step through the matches.
    if (first)
        TmpObj->FindFirst(criteria);
    else
        TmpObj->FindNext(criteria);
    if (!TmpObj->NoMatch()) {
        GotoBookmark(TmpObj->Bookmark());
        return;
    }
    // Back on the last hit, a further "Trova successivo" continues from there. With no earlier
    // place there is nothing to restore.
    if (here)
        TmpObj->setBookmark(*here);
    const int answer = forms::MsgBox(QStringLiteral("E' terminata la ricerca del testo digitato.\n"
                                                    "Desideri effettuare una nuova ricerca?"),
                                     forms::vbYesNo | forms::vbInformation, QStringLiteral("Ricerca Dati"));
    // Yes keeps the text and puts the cursor in it for editing. No closes the form, and this comes
    // last because Form_Unload drops TmpObj, which the lines above still use.
    if (answer == forms::vbYes)
        Text1->setFocus();
    else
        forms::Forms::unload(this);
} catch (...) {
    ShowError();
}

void frmFind::Command1_Click() { Search(true); }

void frmFind::Command2_Click() { Search(false); }

void frmFind::Command3_Click()
{
    try {
        forms::Forms::unload(this);
    } catch (...) {
        ShowError();
    }
}

void frmFind::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter presses whichever button has the focus. The return keeps the base class from
        // handling the same key a second time.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            button->click();
            return;
        }
    }
    forms::Form::keyPressEvent(e);
}

void frmFind::text1_KeyPress(int16_t &KeyAscii)
{
    if (KeyAscii == 13) {
        // Enter is swallowed and starts a search from the first record. The focus moves to "Trova
        // successivo" beforehand, so pressing Enter again finds the next match through
        // keyPressEvent. Done after the search, it would take the focus away from the text box
        // that a Yes to the question has just given it.
        KeyAscii = 0;
        Command2->setFocus();
        Command1_Click();
    } else if (KeyAscii == 34) {
        // Code 34 is the double quote, which is refused with a beep. The filter sees typed
        // characters only.
        forms::Beep();
        KeyAscii = 0;
    }
}
