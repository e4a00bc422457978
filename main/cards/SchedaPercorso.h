#pragma once
// What the climb card and the route card share: the general-data frame with
// the name and length, the Info panel, the samples panel with its grid and
// the profile button, the table prints and the per-record refresh of links,
// Info title and samples. Each card adds its own boxes and its simulator.
#include "main/cards/RecordCard.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace forms { class BoundGrid; }

class SchedaPercorso : public RecordCard
{
    Q_OBJECT
public:
    struct Extra
    {
        QString samplesTable;        // "CampioniSalite"
        QString generalFrame;        // objectName of the general-data frame
        QString infoFrame;           // "FrameInfo" / "Frame5"
        QString infoHide;            // "Command1" / "cmdNoInfo"
        QString infoMessage;         // shown by "&Info..." with no name
        QString linkTip;             // tool tip of txtLink(0)
    };

    // ---- Controls ----------------------------------------------------------------
    QGroupBox *generalFrame = nullptr;
    QPushButton *cmdDesc = nullptr;
    QPushButton *cmdAltim = nullptr;
    QWidget *picInfo = nullptr;
    QGroupBox *infoFrame = nullptr;
    QPushButton *infoHide = nullptr;
    forms::ControlArray<QLineEdit> txtLink{QStringLiteral("txtLink")};
    forms::ControlArray<QLineEdit> Text1{QStringLiteral("Text1")};
    forms::ControlArray<QLineEdit> Text2{QStringLiteral("Text2")};
    QPlainTextEdit *txtDesc = nullptr;

    // Samples panel
    QWidget *Picture1 = nullptr;
    forms::BoundGrid *DBGrid1 = nullptr;
    forms::DataControl *Data2 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QPushButton *cmdShowAlti = nullptr;
    QPushButton *cmdpct1Close = nullptr;
    std::int32_t SampleCount = 0;

    // ---- Public procedures reached by name ------------------------------------
    // The whole table, and the samples of the record shown, through the print dialog.
    Q_INVOKABLE void MyPrint();
    Q_INVOKABLE void MyPrint2();
    // The record shown, on the printer.
    Q_INVOKABLE void MyPrint1();
    // The record shown and its samples as a text altimetry file.
    Q_INVOKABLE void Export();

    // ---- Handlers ---------------------------------------------------------------
    void cmdDesc_Click();
    // The link boxes: a double click opens the address, Enter moves on.
    void txtLink_DblClick(int Index);
    void txtLink_KeyPress(int Index, int16_t &KeyAscii);
    void HideInfo_Click();
    void cmdAltim_Click();
    void cmdpct1Close_Click();
    void cmdShowAlti_Click();
    void DBGrid1_BeforeColUpdate(int ColIndex, const QVariant &OldValue, bool &Cancel);
    void DBGrid1_BeforeUpdate(bool &Cancel);
    void DBGrid1_AfterInsert();
    void DBGrid1_AfterDelete();

    // Hands the samples to the profile window (climb: its simulator texts).
    virtual void HandOverProfile() = 0;

protected:
    SchedaPercorso(const Setup &setup, const Extra &extra, QWidget *parent = nullptr);

    // Builds the frames; the card then fills generalFrame's grid and the
    // simulator column (rightColumn) and calls finishLayout.
    void buildCommon();
    void finishLayout();
    QGridLayout *generalGrid = nullptr;
    QGridLayout *infoGrid = nullptr;
    QWidget *rightColumn = nullptr;

    // A labelled box in a grid row, bound to a column.
    QLineEdit *addBox(QGridLayout *grid, int row, const QString &label, QLineEdit *box,
                      const QString &column, int maxLength, const QString &tip = QString());
    // Enter moves to the next control and is dropped; other keys pass.
    static void enterMovesOn(QLineEdit *box);
    // Runs fn on each double click on the control (the click goes no further).
    static void onDblClick(QWidget *control, std::function<void()> fn);

    // Key filters and checks of txtFields(0) and (1).
    void setupNameAndLength();
    bool LengthAccepted(bool refuse);

    // Per-record refresh steps of both cards: links, Info title, samples.
    void RepositionCommon();
    // Runs the samples query for a name and shows it in the panel.
    void LoadSamples(const QString &name);
    void followScreenInTabOrder();
    void ShowSamplesPanel(bool on);

    void BeforeAdd() override;
    QList<QWidget *> RequiredControls() const override;
    void UnloadWindows() override;

    // The samples grid and its place in the panel.
    void buildGrid();
    QWidget *DBGrid1ForLayout();

    bool isClimb() const;
    // The box bound to a column of the card's table, or nullptr.
    QWidget *BoundTo(const QString &column) const;
    // The text a bound box shows ("" when the card has no such box).
    QString BoundText(const QString &column) const;

    // ---- Boxes both cards lay out the same way --------------------------------------
    // The first rows of the general data: txtFields(0) the name, (1) the length.
    void addNameAndLength();
    // The Info rows: E-mail, telephone, fax, Url.
    void addInfoRows(QLineEdit *phone, QLineEdit *fax);
    // Enter moves on in every box of Text1 and Text2.
    void enterMovesOnTexts();

    const Extra extra_;
    QWidget *covered_ = nullptr;     // what the samples panel covers
};
