#pragma once
// The pattern every record card follows: a bound navigator over one table, a
// footer with the record position and the count, the record buttons with
// their browsing and adding states, the completeness check before every save,
// the duplicate-key test of a new (or renamed) record and the confirmed
// delete. Each card gives its fields, messages and extra panels through the
// Setup and the hooks below.
#include "platform/dao/dao.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Keys.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The text a combo shows while nothing is chosen; a combo showing it is empty.
inline const QString kSelezionare = QStringLiteral("(Selezionare dalla lista)");

class RecordCard : public forms::Form
{
    Q_OBJECT
public:
    struct Setup
    {
        QString name;                // the window's Name ("frmDatiSal")
        QString caption;
        QString navigator;           // "Data1", "DataDPers", ...
        QString footer;              // "Scheda Salita numero:"
        QString addCaption;
        QString deleteCaption;
        bool hasModify = true;
        QString incompleteMessage;
        // Duplicate-key test of txtFields(0); empty warning: no test.
        QString duplicateWarning;
        QString keyTable;            // table holding the key
        QString keyColumn;
        // The shared recordset the card binds and tests keys against.
        std::shared_ptr<dao::Recordset> *shared = nullptr;
        bool lockKeyField = false;   // athletes: the code is typed only while adding
    };

    ~RecordCard() override;

    // ---- State other windows read or drive ------------------------------------------
    bool AddMode = false;
    std::int32_t RecCount = 0;

    forms::DataControl *Navigator() const { return nav_; }

    // ---- Controls --------------------------------------------------------------------
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdModify = nullptr;   // nullptr on the time cards
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *lblFooter = nullptr;
    QLabel *lblDi = nullptr;
    QLabel *lblNumero = nullptr;
    forms::ControlArray<QLineEdit> txtFields{QStringLiteral("txtFields")};

    // ---- Procedures ------------------------------------------------------------------
    void Form_Load();
    void Form_Unload(bool &cancel);

    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdRefresh_Click();
    void cmdClose_Click();

protected:
    explicit RecordCard(const Setup &setup, QWidget *parent = nullptr);

    // The navigator's events (the cards name them after their navigator).
    void Navigator_Reposition();
    void Navigator_Validate(int *Action, int *Save);
    void Navigator_Error(int DataErr, int *Response);
    // Leaving the key field: the duplicate test.
    void KeyField_LostFocus();

    // ---- Hooks of the cards ----------------------------------------------------------
    // Load step 2 (before the navigator is bound) and the last load step.
    virtual void LoadPrepare() {}
    virtual void LoadFinish() {}
    // The card's own per-record refresh, after the buttons and the footer.
    virtual void RepositionExtras() {}
    // Before a new row is started (hide panels) and after it (focus).
    virtual void BeforeAdd() {}
    virtual void AfterAdd();
    // The required controls in check order.
    virtual QList<QWidget *> RequiredControls() const = 0;
    virtual QString DeletePrompt() const = 0;
    // Number boxes holding what their column takes. With `refuse` a refused
    // box is emptied and focused (the same refusal as on leaving it). False
    // stops a save.
    virtual bool ValuesAccepted(bool refuse) { return true; }
    // First unload step (profile window, print dialog) and the last (settings).
    virtual void UnloadWindows() {}
    virtual void UnloadFinish() {}
    // The time cards mark their combos unchanged before a navigator action.
    virtual void BeforeNavigatorAction() {}
    // The shared recordsets the card closes at unload.
    virtual QList<std::shared_ptr<dao::Recordset> *> OwnedRecordsets() const;

    // The lost-focus checks of number, date and time boxes, run again before a
    // write on texts that slipped past them (pasted, or the box never left).
    // With `refuse` a refused box is emptied and focused by its check, so the
    // completeness check then stops the save with the card's message; without
    // it nothing changes and false tells that a box would be refused.
    enum class Check { Integer, Single, Date, Time };
    struct CheckedBox
    {
        QLineEdit *box;
        Check kind;
        std::int16_t maxLen = 0;   // Integer only
    };
    static bool ChecksPass(const QList<CheckedBox> &boxes, bool refuse);

    // Completeness check: the card's message at the first empty field.
    bool Complete() const;
    // True when `name` is the key of a record other than the current one.
    bool KeyTaken(const QString &name, bool adding);
    // Everything a write must pass: values, completeness, the key test.
    bool SaveAllowed(bool adding);
    void refuseKey();
    // The stored key of the navigator's current row (empty with none).
    QString StoredKey() const;
    bool AtEnd() const;
    // The footer's count as shown in lblNumero.
    int ShownCount() const;
    void ShowFooter();

    // A panel was shown: the window grows to show it whole (never shrinks).
    void GrowToFit();

    // Creates the navigator under this name once the card's layout wants it.
    forms::DataControl *makeNavigator(QWidget *parent);

    const Setup setup_;

private:
    void setButtonsBrowsing();
    forms::DataControl *nav_ = nullptr;
    bool startingAdd_ = false;
    QString leavingKey_;     // the key of the row shown when an addition starts
};
