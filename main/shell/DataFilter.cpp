/*
 * Lets the user narrow the grid of climbs or of training sessions by date: a comparison and a date
 * become a condition appended to the shared CurrentSQL. The date box is checked key by key and
 * again when it loses the focus. Ok adds the condition, hands the query to the data2 control of
 * the grid's form, renews the statistics and sets the RemoveFilter button before the dialog
 * unloads. Annulla, Esc and the close box just unload it.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/shell/DataFilter.h"

#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Keys.h"
#include "platform/vb/vb.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

using namespace bikeroutine;

DataFilter::DataFilter(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DataFilter"));
    setWindowTitle(QStringLiteral("Filtro in base alla data..."));
    setModal(true);

    lblCriterio = new QLabel(QStringLiteral("&Criterio:"), this);
    lblCriterio->setObjectName(QStringLiteral("lblCriterio"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setToolTip(QStringLiteral("Impostare il criterio per il filtro"));
    Combo1->setAccessibleName(QStringLiteral("Criterio"));
    lblCriterio->setBuddy(Combo1);
    lblData = new QLabel(QStringLiteral("&Data:"), this);
    lblData->setObjectName(QStringLiteral("lblData"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setToolTip(QStringLiteral("Digitare la data"));
    Text1->setAccessibleName(QStringLiteral("Data"));
    lblData->setBuddy(Text1);
    cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setAccessibleName(QStringLiteral("Ok"));
    cmdAnn = new QPushButton(QStringLiteral("&Annulla"), this);
    cmdAnn->setObjectName(QStringLiteral("cmdAnn"));
    cmdAnn->setAccessibleName(QStringLiteral("Annulla"));
    // Enter in the date box moves on (the key filter); no button is the default.
    cmdOk->setAutoDefault(false);
    cmdAnn->setAutoDefault(false);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdAnn, &QPushButton::clicked, this, [this] { cmdAnn_Click(); });
    forms::ControlEvents *keys = forms::ControlEvents::of(Text1);
    // The character goes on by reference, so a change made in the handler gets back to the key
    // event.
    connect(keys, &forms::ControlEvents::KeyPress, this, [this](int16_t *KeyAscii) { text1_KeyPress(*KeyAscii); });
    connect(keys, &forms::ControlEvents::LostFocus, this, [this] { Text1_LostFocus(); });
    // Esc from the date box too, whose key filter would refuse it as a character.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { cmdAnn_Click(); });

    auto *g = new QGridLayout(this);
    g->addWidget(lblCriterio, 0, 0);
    g->addWidget(Combo1, 0, 1);
    g->addWidget(lblData, 1, 0);
    g->addWidget(Text1, 1, 1);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(cmdOk);
    h->addWidget(cmdAnn);
    g->addLayout(h, 2, 0, 1, 2);
    // Wide enough for the caption to be read whole.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
    setTabOrder(Combo1, Text1);
    setTabOrder(Text1, cmdOk);
    setTabOrder(cmdOk, cmdAnn);
}

void DataFilter::Form_Load()
{
    // These texts go into the SQL as they stand, so an item must be a valid comparison operator.
    Combo1->addItem(QStringLiteral(">="));
    Combo1->addItem(QStringLiteral("<="));
    Combo1->setCurrentIndex(0);
}

// The parts are padded with zeros: 5 March 2001 with <= gives " AND ([Data] <=#03/05/2001# ) ". As
// it begins with AND, it can only follow a query that already ends in a condition.
QString DataFilter::Clause(const QString &op, int year, int month, int day)
{
    // The literal is month/day/year with "/" whatever the locale's date separator.
    return QStringLiteral(" AND ([Data] ") + op + QStringLiteral("#%1/%2/%3# ) ")
                                                      .arg(month, 2, 10, QLatin1Char('0'))
                                                      .arg(day, 2, 10, QLatin1Char('0'))
                                                      .arg(year, 4, 10, QLatin1Char('0'));
}

void DataFilter::cmdOk_Click()
try {
    // An empty box is no error: the dialog stays open and the query is left alone.
    if (Text1->text().isEmpty())
        return;
    vb::Date date;
    try {
        date = vb::CDate(QVariant(Text1->text()));
    } catch (const vb::Error &) {
        // Ok reached without the box losing its focus (its access key): the
        // date is refused as the box refuses it, and nothing is filtered.
        ValidateDate(Text1);
        return;
    }
    // Conditions add up while CurrentSQL is not reset: >= 1 March and then <= 31 March leave the
    // dates between the two.
    CurrentSQL += Clause(Combo1->currentText(), date.Year(), date.Month(), date.Day());
    // This one test picks both the form and the statistics; any name other than frmAngolo is taken
    // for the training grid.
    const bool climbs = ActiveDataForm == QLatin1String("frmAngolo");
    QWidget *form = forms::Forms::byName(climbs ? QStringLiteral("frmAngolo") : QStringLiteral("frmPrestAll"));
    auto *data2 = form ? form->findChild<forms::DataControl *>(QStringLiteral("data2")) : nullptr;
    if (!data2)
        vb::Raise(vb::errObjectRequired);
    // The new source goes in before Refresh, so that the refresh works on the extended query.
    data2->setRecordSource(CurrentSQL);
    data2->Refresh();
    if (climbs)
        ShowClimbStats(CurrentSQL);
    else
        ShowTrainingStats(CurrentSQL);
    if (MDIfrmBike *mdi = MDIfrmBike::instance())
        mdi->setButtonValue(QStringLiteral("RemoveFilter"), 1);
    forms::Forms::unload(this);
} catch (...) {
    // A failure before the unload skips it, so the dialog stays open.
    ShowError();
}

void DataFilter::cmdAnn_Click()
{
    forms::Forms::unload(this);
}

void DataFilter::reject()
{
    // QDialog's own reject is not called, so these exits take the same unload as the button.
    cmdAnn_Click();
}

void DataFilter::text1_KeyPress(int16_t &KeyAscii)
{
    KeyPressDate(KeyAscii, Text1->text());
}

void DataFilter::Text1_LostFocus()
{
    // The same check that cmdOk_Click falls back on when the text is not a date.
    ValidateDate(Text1);
}
