// The samples panel of the climb and route cards: the grid on Data2, the
// rules every cell and row pass before they are stored, the count and keys.
#include "main/cards/SchedaPercorso.h"

#include "main/shell/bikeroutine.h"
#include "platform/forms/BoundGrid.h"
#include "platform/forms/Dialogs.h"

#include <QLabel>

using namespace bikeroutine;

void SchedaPercorso::buildGrid()
{
    DBGrid1 = new forms::BoundGrid(Picture1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->addColumn(QStringLiteral("DistParz"), QStringLiteral("Distanza"))
        ->setNumberFormat(QStringLiteral("General Number"));
    DBGrid1->addColumn(QStringLiteral("Altezza"), QStringLiteral("Altezza"))
        ->setNumberFormat(QStringLiteral("General Number"));
    DBGrid1->addColumn(QStringLiteral("Note"), QStringLiteral("Note"));
    DBGrid1->setAllowAddNew(true);
    DBGrid1->setAllowDelete(true);
    DBGrid1->setAllowUpdate(true);
    DBGrid1->setRecordSelectors(true);
    DBGrid1->setCaption(QStringLiteral("#"));
    DBGrid1->setDataSource(Data2);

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
    connect(DBGrid1, &forms::BoundGrid::Error, this, [](int DataError, int *Response) {
        // A refused write is reported like any failed save, never dropped unseen.
        if (std::current_exception())
            ShowError();
        else
            forms::MsgBox(dao::ErrorText(DataError), forms::vbExclamation);
        *Response = forms::vbDataErrContinue;
    });
    forms::ControlEvents *keys = forms::ControlEvents::of(DBGrid1);
    connect(keys, &forms::ControlEvents::KeyDown, this, [](int16_t *KeyCode, int16_t) { LastKeyCode = *KeyCode; });
    connect(keys, &forms::ControlEvents::KeyPress, this, [this](int16_t *KeyAscii) {
        if (DBGrid1->Col() == 2)
            return;
        if (LastKeyCode == 110)
            *KeyAscii = 110;
        KeyPressDecimal(*KeyAscii);
    });
}

QWidget *SchedaPercorso::DBGrid1ForLayout()
{
    return DBGrid1;
}

void SchedaPercorso::LoadSamples(const QString &name)
{
    // The name goes in as a value: quotes in it cannot change the statement.
    std::shared_ptr<dao::Recordset> rs(DbBike->OpenRecordset(
        QStringLiteral("SELECT * FROM [%1] WHERE [IDPercorso] = ? ORDER BY [DistParz]").arg(extra_.samplesTable),
        dao::dbOpenDynaset, {name}));
    Data2->setRecordset(rs);
    SampleCount = GetRecordCount(*Data2->Recordset());
    Label9->setText(QString::number(SampleCount));
    DBGrid1->setCaption(StoredKey());
}

namespace {

bool isEmptyValue(const QVariant &v)
{
    return vb::IsNull(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool sameValue(const QVariant &now, const QVariant &before)
{
    if (vb::IsNull(before))
        return false;
    try {
        return vb::CDbl(now) == vb::CDbl(before);
    } catch (...) {
        return vb::CStr(now) == vb::CStr(before);
    }
}

} // namespace

void SchedaPercorso::DBGrid1_BeforeColUpdate(int ColIndex, const QVariant &OldValue, bool &Cancel)
{
    if (ColIndex == 2)
        return;
    forms::GridColumn *col = DBGrid1->Columns(ColIndex);
    const QVariant value = col->Value();
    // A cancelled change gives the cell its previous value back.
    auto refuse = [&] { Cancel = true; };
    if (isEmptyValue(value) || !vb::IsNumeric(value) || sameValue(value, OldValue)) {
        refuse();
        return;
    }
    try {
        if (ColIndex == 0) {
            const float dist = vb::CSng(value);
            col->setValue(QVariant(dist));
            // Another sample at that distance: the row being edited still
            // holds its previous distance, so only another one can match.
            auto clone = Data2->Recordset()->Clone();
            if (FindNumber(*clone, QStringLiteral("DistParz"), vb::CStr(dist))) {
                Cancel = true;
                forms::MsgBox(QStringLiteral("Attenzione! Non è possibile immettere valori duplicati."),
                              forms::vbExclamation | forms::vbOKOnly);
            }
        } else if (ColIndex == 1) {
            col->setValue(QVariant(vb::CInt(value)));
        }
    } catch (...) {
        // Beyond a single or a 16-bit height: refused like a text.
        refuse();
    }
}

void SchedaPercorso::DBGrid1_BeforeUpdate(bool &Cancel)
{
    if (isEmptyValue(DBGrid1->Columns(0)->Value())) {
        forms::MsgBox(QStringLiteral("Il campo 'Distanza' non può essere vuoto."), forms::vbExclamation | forms::vbOKOnly);
        Cancel = true;
        return;
    }
    if (isEmptyValue(DBGrid1->Columns(1)->Value())) {
        forms::MsgBox(QStringLiteral("Il campo 'Altezza' non può essere vuoto."), forms::vbExclamation | forms::vbOKOnly);
        Cancel = true;
        return;
    }
    try {
        Data2->Recordset()->Fields(QStringLiteral("IDPercorso")).setValue(StoredKey());
    } catch (...) {
        ShowError();
        Cancel = true;
    }
}
