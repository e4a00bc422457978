/*
 * Builds a form of check boxes and text fields and carries sixteen properties between it and the
 * first selected object. A new selection loads the fields, with Caricamento raised so that loading
 * does not count as an edit. User edits go through Modificato to setChanged, which signals the
 * host. Applying writes the fields back, reloads them to show what the object kept, notifies the
 * object name by name and clears the changed state. Access is by Qt property name, so the page
 * needs no knowledge of the object's class.
 */
#include "gridpress/ppMain.h"

#include "platform/vb/vb.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// The one name serves as visible caption and, with a prefix, as object name: FontBold gives
// chkFontBold.
QCheckBox *Casella(const QString &nome, QWidget *parent)
{
    auto *c = new QCheckBox(nome, parent);
    c->setObjectName(QStringLiteral("chk") + nome);
    return c;
}

// Adds a labelled row to the form: FontSize gives the caption "FontSize:" and the objects
// lblFontSize and txtFontSize. The parent owns both widgets.
QLineEdit *Testo(const QString &nome, QFormLayout *form, QWidget *parent)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(QStringLiteral("txt") + nome);
    auto *l = new QLabel(nome + QStringLiteral(":"), parent);
    l->setObjectName(QStringLiteral("lbl") + nome);
    form->addRow(l, t);
    return t;
}

// Goes through single precision, the type in which these properties are written back. A missing or
// non-numeric value is read as 0.
QString Numero(const QVariant &v)
{
    return vb::CStr(v.toFloat());
}
} // namespace

ppMain::ppMain(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ppMain"));
    setWindowTitle(QStringLiteral("Gridpress Property Page"));
    auto *v = new QVBoxLayout(this);

    auto *Frame1 = new QGroupBox(QStringLiteral("Date on foot"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *f1 = new QFormLayout(Frame1);
    chkDateOnFoot = Casella(QStringLiteral("DateOnFoot"), Frame1);
    f1->addRow(chkDateOnFoot);
    txtDateText = Testo(QStringLiteral("DateText"), f1, Frame1);
    txtDateFormat = Testo(QStringLiteral("DateFormat"), f1, Frame1);

    auto *Frame2 = new QGroupBox(QStringLiteral("Page Number"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *f2 = new QFormLayout(Frame2);
    chkPageNumber = Casella(QStringLiteral("PageNumber"), Frame2);
    f2->addRow(chkPageNumber);
    txtPageNumberText = Testo(QStringLiteral("PageNumberText"), f2, Frame2);
    txtPageNumberStart = Testo(QStringLiteral("PageNumberStart"), f2, Frame2);

    auto *Frame3 = new QGroupBox(QStringLiteral("Font"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto *f3 = new QFormLayout(Frame3);
    txtFontName = Testo(QStringLiteral("FontName"), f3, Frame3);
    txtFontSize = Testo(QStringLiteral("FontSize"), f3, Frame3);
    chkFontBold = Casella(QStringLiteral("FontBold"), Frame3);
    chkFontItalic = Casella(QStringLiteral("FontItalic"), Frame3);
    chkBigCells = Casella(QStringLiteral("BigCells"), Frame3);
    f3->addRow(chkFontBold);
    f3->addRow(chkFontItalic);
    f3->addRow(chkBigCells);

    auto *Frame4 = new QGroupBox(QStringLiteral("Margin [mm]"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto *f4 = new QFormLayout(Frame4);
    txtMarginTop = Testo(QStringLiteral("MarginTop"), f4, Frame4);
    txtMarginLeft = Testo(QStringLiteral("MarginLeft"), f4, Frame4);
    txtMarginRight = Testo(QStringLiteral("MarginRight"), f4, Frame4);
    txtMarginBottom = Testo(QStringLiteral("MarginBottom"), f4, Frame4);

    // The footer row has no group box, so its widgets belong to the page itself and its layout is
    // nested directly in the outer one.
    auto *piede = new QFormLayout;
    txtFootText = Testo(QStringLiteral("FootText"), piede, this);

    v->addWidget(Frame1);
    v->addWidget(Frame2);
    v->addWidget(Frame3);
    v->addWidget(Frame4);
    v->addLayout(piede);

    // clicked comes from the user and not from setCheckState, whereas textChanged below also fires
    // on setText. That is why loading needs the Caricamento guard.
    for (QCheckBox *c : {chkDateOnFoot, chkPageNumber, chkFontBold, chkFontItalic, chkBigCells})
        connect(c, &QCheckBox::clicked, this, [this] { Modificato(); });
    for (QLineEdit *t : {txtDateText, txtDateFormat, txtPageNumberText, txtPageNumberStart, txtFontName, txtFontSize,
                         txtMarginTop, txtMarginLeft, txtMarginRight, txtMarginBottom, txtFootText})
        connect(t, &QLineEdit::textChanged, this, [this] { Modificato(); });
    PropertyPage_Initialize();
}

void ppMain::PropertyPage_Initialize()
{
    Caricamento = false;
}

// Replaces the whole selection and reloads the fields. The entries are guarded pointers, so an
// object deleted later reads as null instead of dangling.
void ppMain::setSelectedControls(const QList<QObject *> &controls)
{
    m_selezione.clear();
    for (QObject *o : controls)
        m_selezione.append(o);
    PropertyPage_SelectionChanged();
}

// Null for an empty selection and also when the first object has been deleted; it does not move on
// to the second.
QObject *ppMain::Selezionato() const
{
    return m_selezione.isEmpty() ? nullptr : m_selezione.first().data();
}

// Signals changes of state only: typing ten characters into a clean page emits ChangedChanged
// once.
void ppMain::setChanged(bool on)
{
    if (m_changed == on)
        return;
    m_changed = on;
    emit ChangedChanged(on);
}

void ppMain::Modificato()
{
    if (!Caricamento)
        setChanged(true);
}

// Copies the object's properties into the fields. Without an object the fields keep their last
// contents. A property the object does not have reads as an invalid variant, which gives an
// unticked box or an empty text.
void ppMain::PropertyPage_SelectionChanged()
{
    QObject *c = Selezionato();
    if (!c)
        return;
    // Each setText below can emit textChanged; while this is set, Modificato ignores it.
    Caricamento = true;
    auto spunta = [c](QCheckBox *b, const char *nome) {
        b->setCheckState(c->property(nome).toBool() ? Qt::Checked : Qt::Unchecked);
    };
    spunta(chkBigCells, "BigCells");
    spunta(chkFontItalic, "FontItalic");
    spunta(chkFontBold, "FontBold");
    txtFontSize->setText(Numero(c->property("FontSize")));
    txtFontName->setText(c->property("FontName").toString());
    txtMarginBottom->setText(Numero(c->property("MarginBottom")));
    txtMarginRight->setText(Numero(c->property("MarginRight")));
    txtMarginLeft->setText(Numero(c->property("MarginLeft")));
    txtMarginTop->setText(Numero(c->property("MarginTop")));
    txtFootText->setText(c->property("FootText").toString());
    txtPageNumberStart->setText(QString::number(c->property("PageNumberStart").toInt()));
    txtPageNumberText->setText(c->property("PageNumberText").toString());
    spunta(chkPageNumber, "PageNumber");
    txtDateFormat->setText(c->property("DateFormat").toString());
    txtDateText->setText(c->property("DateText").toString());
    spunta(chkDateOnFoot, "DateOnFoot");
    Caricamento = false;
}

// Writes the fields to the object, one property at a time. A number that cannot be converted is
// skipped and does not stop the rest.
void ppMain::PropertyPage_ApplyChanges()
{
    QObject *c = Selezionato();
    if (!c)
        return;
    auto spunta = [c](QCheckBox *b, const char *nome) {
        // A greyed box counts as unticked.
        c->setProperty(nome, b->checkState() == Qt::Checked);
    };
    // Text that is not a number leaves the property alone. Conversion can still fail after the
    // test, for a number too large for a float.
    auto numero = [c](QLineEdit *t, const char *nome) {
        try {
            if (vb::IsNumeric(t->text()))
                c->setProperty(nome, vb::CSng(QVariant(t->text())));
        } catch (const vb::Error &) {
            // Beyond single precision: the property keeps its value.
        }
    };
    spunta(chkBigCells, "BigCells");
    spunta(chkFontItalic, "FontItalic");
    spunta(chkFontBold, "FontBold");
    numero(txtFontSize, "FontSize");
    c->setProperty("FontName", txtFontName->text());
    numero(txtMarginBottom, "MarginBottom");
    numero(txtMarginRight, "MarginRight");
    numero(txtMarginLeft, "MarginLeft");
    numero(txtMarginTop, "MarginTop");
    c->setProperty("FootText", txtFootText->text());
    try {
        // Val takes the leading number of the text, so "12abc" gives 12 and text without a number
        // gives 0. CInt then rejects a value such as 40000, which is above 32767.
        c->setProperty("PageNumberStart", QVariant::fromValue<qint16>(vb::CInt(vb::Val(txtPageNumberStart->text()))));
    } catch (const vb::Error &) {
        // Beyond the 16-bit range: unchanged.
    }
    c->setProperty("PageNumberText", txtPageNumberText->text());
    spunta(chkPageNumber, "PageNumber");
    c->setProperty("DateFormat", txtDateFormat->text());
    c->setProperty("DateText", txtDateText->text());
    spunta(chkDateOnFoot, "DateOnFoot");

    // Reads everything back, so that a field whose text was rejected shows the value still in
    // force.
    PropertyPage_SelectionChanged();

    // Announces all sixteen names, whether or not their values changed. The direct connection runs
    // the slot before the loop goes on, so the object has handled them all when the changed state
    // is cleared. An object without this slot makes invokeMethod return false, and nothing else
    // happens.
    for (const char *nome : {"BigCells", "FontItalic", "FontBold", "FontSize", "FontName", "MarginBottom",
                             "MarginRight", "MarginLeft", "MarginTop", "FootText", "PageNumberStart",
                             "PageNumberText", "PageNumber", "DateFormat", "DateText", "DateOnFoot"})
        QMetaObject::invokeMethod(c, "MyPropertyChanged", Qt::DirectConnection,
                                  Q_ARG(QString, QString::fromLatin1(nome)));
    setChanged(false);
}
