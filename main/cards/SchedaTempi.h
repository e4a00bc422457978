#pragma once
// What the training-time card and the climb-time card share: the athlete and
// route (or climb) combos with their list test, the date and time boxes (and
// the gears of a climb time), the notes panel, and the navigator hook that
// keeps a combo change on an existing time from being written.
#include "main/cards/RecordCard.h"

#include <cstdint>
#include <memory>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class SchedaTempi : public RecordCard
{
    Q_OBJECT
public:
    struct Extra
    {
        // The route or climb list: the shared recordset and whether the combo
        // sorts it (the climb list) or keeps the order of its query.
        std::shared_ptr<dao::Recordset> *percorsi = nullptr;
        bool sortedPercorsi = false;
        // The climb-time card fills the climb list before the athlete list.
        bool percorsiFirst = false;
        // The gear boxes txtFields(4) and (5) of a climb time.
        bool gears = false;
    };

    // ---- Controls ----------------------------------------------------------------
    QComboBox *cmbIDPers = nullptr;
    QComboBox *cmbIDPercorso = nullptr;
    QPlainTextEdit *txtDesc = nullptr;
    QPushButton *cmdDesc = nullptr;

    // ---- Handlers ---------------------------------------------------------------
    void cmbIDPers_LostFocus();
    void cmbIDPercorso_LostFocus();
    void txtFields_KeyPress(int Index, std::int16_t &KeyAscii);
    void txtFields_LostFocus(int Index);
    void cmdDesc_Click();

protected:
    SchedaTempi(const Setup &setup, const Extra &extra, QWidget *parent = nullptr);
    // What the two cards share of the framework's setup.
    static Setup TimeSetup(const QString &name, const QString &caption, const QString &navigator,
                           const QString &footer, std::shared_ptr<dao::Recordset> *shared);

    void LoadFinish() override;
    void AfterAdd() override;
    QList<QWidget *> RequiredControls() const override;
    QString DeletePrompt() const override;
    bool ValuesAccepted(bool refuse) override;
    void BeforeNavigatorAction() override;
    QList<std::shared_ptr<dao::Recordset> *> OwnedRecordsets() const override;

private:
    void FillList(QComboBox *combo, dao::Recordset &rs, bool sorted);
    void ListTest(QComboBox *combo, dao::Recordset *rs, const QString &column);

    const Extra extra_;
};
