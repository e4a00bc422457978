#pragma once
// The find window: searches the records of the data window named by
// ActiveDataForm, by one field and a text, on a clone of that window's
// navigator recordset, and moves the window only to a record found. A window
// takes part by having a navigator (a forms::DataControl) of the name that
// SourceOf gives for it; nothing else of it is needed.
#include "platform/dao/dao.h"
#include "platform/forms/Forms.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace forms { class DataControl; }

class frmFind : public forms::Form
{
    Q_OBJECT
public:
    explicit frmFind(QWidget *parent = nullptr);
    ~frmFind() override;

    // ---- Controls ----------------------------------------------------------------
    QLabel *Label1 = nullptr;        // "Campo:"
    QLabel *Label2 = nullptr;        // "Confronta:"
    QLabel *Label3 = nullptr;        // "Trova:"
    QComboBox *Combo1 = nullptr;     // the fields
    QComboBox *Combo2 = nullptr;     // the compare modes
    QLineEdit *Text1 = nullptr;      // the text searched
    QPushButton *Command1 = nullptr; // find first
    QPushButton *Command2 = nullptr; // find next
    QPushButton *Command3 = nullptr; // close

    // The search copy: a clone of the data window's recordset.
    std::unique_ptr<dao::Recordset> TmpObj;

    // ---- Procedures --------------------------------------------------------------
    void Form_Load();
    void Form_Unload(bool &cancel);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void text1_KeyPress(int16_t &KeyAscii);
    // The LIKE pattern of the compare mode chosen in Combo2 for an already
    // quoted text; empty with no mode chosen.
    QString MakeLikePattern(const QString &text) const;
    // Moves the data window named by ActiveDataForm to the record.
    void GotoBookmark(const dao::Bookmark &bookmark);

    // The main window's "Find" command: loads the window and shows it modally.
    static void ShowFind();

    // Which navigator of a data window is searched, and the fields offered.
    struct Source
    {
        QString navigator;
        QStringList fields;
    };
    // Empty navigator for a window that offers no search.
    static Source SourceOf(const QString &formName);
    // The navigator of the data window named by ActiveDataForm, or nullptr.
    static forms::DataControl *SourceNavigator();

protected:
    // Enter presses the button that has the focus, so a second Enter after a
    // find finds the next record.
    void keyPressEvent(QKeyEvent *e) override;

private:
    // Find first (from the first record) or find next (after the current one).
    void Search(bool first);
};
