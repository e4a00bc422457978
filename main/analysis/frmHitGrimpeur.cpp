#include "main/analysis/frmHitGrimpeur.h"
#include "platform/forms/Accessible.h"

#include "main/analysis/frmPrint.h"
#include "main/cards/TablePrint.h"
#include "main/shell/DataWindows.h"
#include "main/shell/MDIfrmBike.h"
#include "main/analysis/FormSteps.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/BoundGrid.h"
#include "platform/forms/DataControl.h"
#include "platform/vb/vb.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <functional>

using namespace bikeroutine;
using namespace analysisforms;

frmHitGrimpeur::frmHitGrimpeur(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("frmHitGrimpeur"));
    setCaption(QStringLiteral("Best Grimpeur"));
    forms::setMDIChild(this, true);

    Data2 = new forms::DataControl(this);
    Data2->setObjectName(QStringLiteral("Data2"));
    Data2->setReadOnly(true);
    Data2->hide();

    DBGrid1 = new forms::BoundGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Classifica"));
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowDelete(false);
    DBGrid1->setAllowUpdate(false);
    const char *columns[][2] = {{"IDPersonale", "Codice Personale"},
                                {"Data", "Data"},
                                {"Tempo", "Miglior Tempo"},
                                {"VAM", "VAM"},
                                {"Velocità", "Velocità"},
                                {"Anteriore", "Rapporto anteriore usato"},
                                {"Posteriore", "Rapporto posteriore usato"},
                                {"Potenza", "Potenza"},
                                {"PotenzaPeso", "Potenza/Peso"}};
    // Each column as wide as its heading at least.
    QFont headFont = DBGrid1->horizontalHeader()->font();
    headFont.setBold(true);
    const QFontMetrics head(headFont);
    for (const auto &c : columns) {
        forms::GridColumn *col = DBGrid1->addColumn(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]));
        const double need = forms::PixelsToTwipsX(head.horizontalAdvance(col->Caption()) + 16);
        if (col->Width() < need)
            col->setWidth(need);
        // The speed is a number stored as text: it lines up as numbers do, as in
        // the performance grids.
        if (col->DataField() == QString::fromUtf8("Velocità"))
            col->setAlignment(forms::dbgRight);
    }
    DBGrid1->setDataSource(Data2);

    Label1 = new QLabel(QStringLiteral("Scheda Salita Numero:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Data1 = new forms::DataControl(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data1->setAccessibleName(QStringLiteral("Scheda Salita"));
    Data1->setReadOnly(true);
    lblNumero = new QLabel(this);
    lblNumero->setObjectName(QStringLiteral("lblNumero"));
    forms::NameReadout(lblNumero, QStringLiteral("Numero di salite"));
    txtFields = new QLineEdit(this);
    txtFields->setObjectName(QStringLiteral("txtFields"));
    txtFields->setAccessibleName(QStringLiteral("Nome Salita"));
    txtFields->setReadOnly(true);
    txtFields->hide();
    Data1->bind(txtFields, QStringLiteral("IDPercorso"));
    Label1->setBuddy(Data1);
    connect(Data1, &forms::DataControl::Reposition, this, [this] { Data1_Reposition(); });

    resize(px(10260), py(6030));
}

frmHitGrimpeur::~frmHitGrimpeur() = default;

QString frmHitGrimpeur::RankingSQL(const QString &climb, bool printed)
{
    // The rows of the climb whose time equals their athlete's best on it: two
    // equal best times of one athlete give two rows. The best times come from
    // one grouped pass joined back to the rows, not from a subquery run again
    // for every row, which takes seconds on a climb of some thousand times.
    const QString name = TextLiteral(climb);
    const QString select = printed ? QString::fromUtf8("SELECT R2.[IDPersonale] AS [Codice Personale], R2.[Data], "
                                                       "R2.[Tempo] AS [Miglior Tempo], R2.[Vam], R2.[Velocità], "
                                                       "R2.[Anteriore], R2.[Posteriore] ")
                                   : QStringLiteral("SELECT R2.* ");
    return select
           + QStringLiteral("FROM [Riepilogo Salite] AS R2 INNER JOIN (SELECT R1.[IDPercorso], R1.[IDPersonale], "
                            "Min(R1.[Tempo]) AS MinTime FROM [Riepilogo Salite] AS R1 WHERE R1.[IDPercorso] = ")
           + name
           + QStringLiteral(" GROUP BY R1.[IDPercorso], R1.[IDPersonale]) AS R3 ON (R2.[IDPersonale] = R3.[IDPersonale] "
                            "AND R2.[Tempo] = R3.MinTime) WHERE R2.[IDPercorso] = ")
           + name + QStringLiteral(" ORDER BY R2.[Tempo];");
}

void frmHitGrimpeur::Form_Load()
{
    try {
        rsSalite = std::shared_ptr<dao::Recordset>(DbBike->OpenRecordset(QStringLiteral("Dati Salite"), dao::dbOpenTable));
        Data1->setDatabase(DbBike);
        Data1->setRecordSource(rsSalite->Name());
        Data1->Refresh();
        lblNumero->setText(QStringLiteral(" di ") + QString::number(GetRecordCount(*Data1->Recordset())));
    } catch (...) {
        // A ranking that cannot show its climbs is not opened; nothing stays open.
        CloseRecordset(rsSalite);
        throw;
    }
    datawindows::EnableCommands(objectName(), true);
    // The window opens on its ranking, even an empty one: left to itself the
    // frame would give the keyboard to the hidden navigator of the grid.
    DBGrid1->setFocus(Qt::OtherFocusReason);
    loaded_ = true;
    Form_Resize();
}

void frmHitGrimpeur::Form_Unload(bool &cancel)
{
    cancel = false;
    loaded_ = false;
    step([] { CloseRecordset(rsSalite); });
    step([] { forms::Forms::unload<frmPrint>(); });
    step([this] { datawindows::EnableCommands(objectName(), false); });
    step([] {
        if (MDIfrmBike *mdi = MDIfrmBike::instance())
            mdi->pctMain->show();
    });
}

void frmHitGrimpeur::Data1_Reposition()
{
    // Each step stands alone: a ranking that fails keeps the previous rows,
    // and the captions still follow the climb.
    const QString climb = txtFields->text();
    step([&] { CurrentSQL = RankingSQL(climb); });
    step([&] {
        std::shared_ptr<dao::Recordset> rs(DbBike->OpenRecordset(CurrentSQL, dao::dbOpenSnapshot));
        Data2->setRecordset(rs);
    });
    step([&] { DBGrid1->setCaption(climb); });
    step([&] { Data1->setCaption(QString::number(Data1->Recordset()->AbsolutePosition() + 1)); });
}

void frmHitGrimpeur::MyPrint()
{
    const QString climb = txtFields->text();
    TablePrint::ShowPrintDialog(QStringLiteral("Stampa di ") + Caption(), RankingSQL(climb, true),
                                climb + QStringLiteral("| Best Grimpeur"));
}

void frmHitGrimpeur::resizeEvent(QResizeEvent *e)
{
    forms::Form::resizeEvent(e);
    step([this] { Form_Resize(); });
}

void frmHitGrimpeur::Form_Resize()
{
    if (WindowState() == 1)
        return;
    const double h = forms::PixelsToTwipsY(height());
    const int navH = Data1->sizeHint().height();
    const double navHt = forms::PixelsToTwipsY(navH);
    DBGrid1->setGeometry(0, 0, width(), std::max(0, py(h - navHt - 450)));
    const int navTop = py(h - navHt - 400);
    Label1->adjustSize();
    lblNumero->adjustSize();
    Label1->move(px(120), py(h - forms::PixelsToTwipsY(Label1->height()) - 400));
    Data1->setGeometry(Label1->geometry().right() + px(120), navTop, px(3000), navH);
    lblNumero->move(Data1->geometry().right() + px(120), py(h - forms::PixelsToTwipsY(lblNumero->height()) - 400));
}
