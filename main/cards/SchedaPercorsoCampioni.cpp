/*
 * Supplies the pieces of an editable table of distances, heights and notes: the grid, the query
 * behind it, and the checks run on a cell and on a row before storing. Column numbers tie them
 * together, since the checks address distance as 0, height as 1 and the note as 2, in the order
 * BuildGrid adds them. BuildGrid hooks up just the key events; connecting the two checks and
 * acting on Cancel is left to the caller.
 */
#include "main/cards/SchedaPercorsoCampioni.h"

#include "main/shell/bikeroutine.h"
#include "platform/forms/BoundGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Keys.h"

using namespace bikeroutine;

namespace campioni {

forms::BoundGrid *BuildGrid(QWidget *parent, forms::DataControl *data)
{
    auto *grid = new forms::BoundGrid(parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->addColumn(QStringLiteral("DistParz"), QStringLiteral("Distanza"))
        ->setNumberFormat(QStringLiteral("General Number"));
    grid->addColumn(QStringLiteral("Altezza"), QStringLiteral("Altezza"))
        ->setNumberFormat(QStringLiteral("General Number"));
    grid->addColumn(QStringLiteral("Note"), QStringLiteral("Note"));
    grid->setAllowAddNew(true);
    grid->setAllowDelete(true);
    grid->setAllowUpdate(true);
    grid->setRecordSelectors(true);
    grid->setCaption(QStringLiteral("#"));
    grid->setDataSource(data);

    forms::ControlEvents *keys = forms::ControlEvents::of(grid);
    QObject::connect(keys, &forms::ControlEvents::KeyDown, grid,
                     [](int16_t *KeyCode, int16_t) { LastKeyCode = *KeyCode; });
    QObject::connect(keys, &forms::ControlEvents::KeyPress, grid, [grid](int16_t *KeyAscii) {
        if (grid->Col() == 2)
            return;
        // The keypad's decimal key has key code 110 whatever character it types, so KeyDown keeps
        // the code in LastKeyCode and KeyPress, which follows it, hands that code to
        // KeyPressDecimal.
        if (LastKeyCode == 110)
            *KeyAscii = 110;
        KeyPressDecimal(*KeyAscii);
    });
    return grid;
}

std::shared_ptr<dao::Recordset> OpenSamples(dao::Database &db, const QString &table, const QString &name)
{
    return std::shared_ptr<dao::Recordset>(
        db.OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [IDPercorso] = ? ORDER BY [DistParz]").arg(table),
                         dao::dbOpenDynaset, {name}));
}

namespace {

bool isEmptyValue(const QVariant &v)
{
    return vb::IsNull(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool sameValue(const QVariant &now, const QVariant &before)
{
    // A cell that held Null has no earlier number to repeat, so a first entry is never taken as
    // unchanged.
    if (vb::IsNull(before))
        return false;
    try {
        return vb::CDbl(now) == vb::CDbl(before);
    } catch (...) {
        return vb::CStr(now) == vb::CStr(before);
    }
}

} // namespace

void BeforeColUpdate(forms::BoundGrid &grid, forms::DataControl &data, int ColIndex, const QVariant &OldValue,
                     bool &Cancel)
{
    if (ColIndex == 2)
        return;
    forms::GridColumn *col = grid.Columns(ColIndex);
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
            // Written back as a single before the search, so the duplicate test looks for the
            // number that would be stored, not the text typed.
            col->setValue(QVariant(dist));
            // Another sample at that distance: the row being edited still
            // holds its previous distance, so only another one can match.
            auto clone = data.Recordset()->Clone();
            // The search moves the clone's current record and leaves the grid on the row being
            // edited.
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

void BeforeUpdate(forms::BoundGrid &grid, forms::DataControl &data, const std::function<QString()> &key,
                  bool &Cancel)
{
    // Cells the user never entered do not pass through BeforeColUpdate, so a gap in a row is
    // caught here.
    if (isEmptyValue(grid.Columns(0)->Value())) {
        forms::MsgBox(QStringLiteral("Il campo 'Distanza' non può essere vuoto."), forms::vbExclamation | forms::vbOKOnly);
        Cancel = true;
        return;
    }
    if (isEmptyValue(grid.Columns(1)->Value())) {
        forms::MsgBox(QStringLiteral("Il campo 'Altezza' non può essere vuoto."), forms::vbExclamation | forms::vbOKOnly);
        Cancel = true;
        return;
    }
    try {
        // IDPercorso is no grid column, so it is filled here; without it the row would not match
        // the WHERE of OpenSamples. key() is called at this moment, so the row takes the name
        // current when it is stored.
        data.Recordset()->Fields(QStringLiteral("IDPercorso")).setValue(key());
    } catch (...) {
        ShowError();
        Cancel = true;
    }
}

} // namespace campioni
