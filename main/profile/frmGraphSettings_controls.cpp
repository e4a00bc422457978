/*
 * Keeps the controls of the settings dialog consistent while the user edits, and runs the pickers
 * behind them. Check box and option handlers only enable or disable the controls that depend on
 * them, so a disabled control keeps its value. The colour and font handlers go through pickColor
 * or pickFont, which load a shared dialog from the button or sample label, show it and store the
 * result back there. The profile window is only read here, for some starting colours; nothing in
 * these methods writes to it.
 */
#include "main/profile/frmGraphSettings.h"
#include "platform/forms/Accessible.h"

#include "main/profile/frmAltimetria.h"
#include "platform/forms/Keys.h"
#include "platform/forms/CommonDialog.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

using namespace profile_alti;

namespace {

// Looks for the dialog by object name among the children of the top-level windows. If none has it,
// a single static dialog, built on first use, serves instead, so callers get a valid reference
// either way.
forms::CommonDialog &cmDlg1()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = w->findChild<forms::CommonDialog *>(QStringLiteral("cmDlg1")))
            return *d;
    }
    static forms::CommonDialog own;
    return own;
}

// Index 1 and anything outside 0 to 7, such as the -1 of a combo box without a selection, give no
// brush, so the sample shows its outline alone.
Qt::BrushStyle brushOf(int fillStyle)
{
    switch (fillStyle) {
    case 0: return Qt::SolidPattern;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::BDiagPattern;
    case 5: return Qt::FDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
    }
}

} // namespace

void frmGraphSettings::chkAlt_Click() { cmdRifAlt->setEnabled(chkAlt->isChecked()); }
// Qt disables the contents of a group box along with it. On enabling, children that were disabled
// explicitly stay disabled, so a choice made inside the group is not undone.
void frmGraphSettings::chkBmp_Click() { frmWall->setEnabled(chkBmp->isChecked()); }
void frmGraphSettings::chkLegend_Click() { lblLegend->setEnabled(chkLegend->isChecked()); }

void frmGraphSettings::chkMarkLine_Click()
{
    const bool on = chkMarkLine->isChecked();
    cmdMarkLineColor->setEnabled(on);
    optMarkLineWidth[0]->setEnabled(on);
    optMarkLineWidth[1]->setEnabled(on);
}

void frmGraphSettings::chkNote_Click() { frameNote->setEnabled(chkNote->isChecked()); }
void frmGraphSettings::chkPend_Click() { lblPend->setEnabled(chkPend->isChecked()); }

void frmGraphSettings::chkQRif_Click()
{
    const bool on = chkQRif->isChecked();
    cmdQRifColor->setEnabled(on);
    optGlines[0]->setEnabled(on);
    optGlines[1]->setEnabled(on);
}

void frmGraphSettings::chkTitle_Click() { lblName->setEnabled(chkTitle->isChecked()); }

void frmGraphSettings::cmbFillmode_Click()
{
    // The red square shows the chosen pattern.
    QPixmap pm(shpFillStyle->size());
    pm.fill(Qt::white);
    {
        // The inner block ends the painter before the label takes the pixmap, which must not be
        // copied while it is being painted on.
        QPainter p(&pm);
        p.setPen(Qt::black);
        p.setBrush(QBrush(Qt::red, brushOf(cmbFillmode->currentIndex())));
        // The outline falls one pixel beyond the rectangle at the right and bottom, so a 40 by 20
        // pixmap needs a 39 by 19 rectangle to show its whole border.
        p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    }
    shpFillStyle->setPixmap(pm);
    // The pattern number cannot be read back from the pixmap, so it is kept beside it as a
    // property.
    shpFillStyle->setProperty("FillStyle", cmbFillmode->currentIndex());
}

void frmGraphSettings::optGraph_Click(int Index) { frmAdvance->setEnabled(Index == 1); }

// The two styles exclude each other: index 0 leaves the colour button usable, index 1 the font
// sample.
void frmGraphSettings::optNote_Click(int Index)
{
    cmdFlagColor->setEnabled(Index == 0);
    lblNote->setEnabled(Index == 1);
}

void frmGraphSettings::optWall_Click(int Index)
{
    cmdGColor1[0]->setEnabled(Index == 0);
    cmdGColor1[1]->setEnabled(Index == 0);
    lblBmp->setEnabled(Index == 1);
    cmdbackPic->setEnabled(Index == 1);
}

// The button is both input and output: its colour preloads the dialog and the chosen one goes back
// to it. With CancelError set, a cancel leaves ShowColor by an exception, which skips
// SetButtonColor.
void frmGraphSettings::pickColor(QPushButton *b)
{
    try {
        forms::CommonDialog &dlg = cmDlg1();
        // The dialog is shared: no title left from a file dialog.
        forms::DialogUse use(dlg);
        dlg.DialogTitle.clear();
        dlg.CancelError = true;
        dlg.Color = ButtonColor(b);
        dlg.Flags = 0;
        dlg.ShowColor();
        SetButtonColor(b, dlg.Color);
    } catch (...) {
        // A cancelled dialog leaves the button as it is.
    }
}

void frmGraphSettings::cmdBkgColor_Click() { pickColor(cmdBkgColor); }
void frmGraphSettings::cmdFlagColor_Click() { pickColor(cmdFlagColor); }
void frmGraphSettings::cmdMarkLineColor_Click() { pickColor(cmdMarkLineColor); }
void frmGraphSettings::cmdQRifColor_Click() { pickColor(cmdQRifColor); }
void frmGraphSettings::cmdRifAlt_Click() { pickColor(cmdRifAlt); }
void frmGraphSettings::cmdYColor_Click() { pickColor(cmdYColor); }

// The button first takes the profile window's current colour, so the dialog starts from that one
// and a cancel leaves it on the button. Without a profile window the button's own colour is the
// start.
void frmGraphSettings::cmdGColor1_Click(int Index)
{
    if (frmAltimetria *f = profile())
        SetButtonColor(cmdGColor1[size_t(Index)], Index == 0 ? f->GradColor1 : f->GradColor2);
    pickColor(cmdGColor1[size_t(Index)]);
}

void frmGraphSettings::cmdGraphColor_Click(int Index)
{
    if (frmAltimetria *f = profile()) {
        // The order ties each button index to its field: index 2 reads Pend10_Color. Reordering
        // the buttons means reordering this list.
        const gdi::Color stored[4] = {f->Pend4_Color, f->Pend7_Color, f->Pend10_Color, f->PendH_Color};
        SetButtonColor(cmdGraphColor[size_t(Index)], stored[Index]);
    }
    pickColor(cmdGraphColor[size_t(Index)]);
}

void frmGraphSettings::cmdTacColor_Click(int Index)
{
    if (frmAltimetria *f = profile())
        SetButtonColor(cmdTacColor[size_t(Index)], Index == 0 ? f->TacColor1 : f->TacColor2);
    pickColor(cmdTacColor[size_t(Index)]);
}

// Edits a copy of the sample's font group and stores it through SetSampleFont at the end. A label
// with no entry in samples_ starts from a default FontGroup.
void frmGraphSettings::pickFont(QLabel *sample, int flags)
{
    forms::CommonDialog &dlg = cmDlg1();
    // The dialog is shared: no title left from a file dialog.
    forms::DialogUse use(dlg);
    dlg.DialogTitle.clear();
    FontGroup g = samples_.value(sample);
    // Each step stands alone: a failure moves on to the next one.
    try {
        dlg.FontBold = g.FontBold != 0;
        dlg.FontItalic = g.FontItalic != 0;
        dlg.FontName = g.FontName;
        dlg.FontSize = g.FontSize;
        dlg.FontStrikethru = g.FontStrikethru != 0;
        dlg.FontUnderline = g.FontUnderline != 0;
        dlg.Color = g.Color;
    } catch (...) {
    }
    dlg.Flags = flags;
    // The dialog is the main window's, shared: its cancel setting goes back as
    // it was, or a later cancelled file choice would go on as if confirmed.
    const bool cancelError = dlg.CancelError;
    try {
        dlg.CancelError = false;
        dlg.ShowFont();
    } catch (...) {
    }
    // The catch above swallows exceptions, so this restore and the copying below run after a
    // failed ShowFont too, with whatever the dialog's fields then hold.
    dlg.CancelError = cancelError;
    // The group keeps its switches as numbers, -1 for on and 0 for off, while the loading above
    // accepts any non-zero value as on.
    g.FontBold = dlg.FontBold ? -1 : 0;
    g.FontItalic = dlg.FontItalic ? -1 : 0;
    g.FontName = dlg.FontName;
    g.FontSize = float(dlg.FontSize);
    g.FontStrikethru = dlg.FontStrikethru ? -1 : 0;
    g.FontUnderline = dlg.FontUnderline ? -1 : 0;
    g.Color = dlg.Color;
    SetSampleFont(sample, g);
}

void frmGraphSettings::lblAx_DblClick() { pickFont(lblAx, 257); }
void frmGraphSettings::lblAy_DblClick() { pickFont(lblAy, 257); }
void frmGraphSettings::lblLegend_DblClick() { pickFont(lblLegend, 257); }
void frmGraphSettings::lblName_DblClick() { pickFont(lblName, 257); }
void frmGraphSettings::lblNote_DblClick() { pickFont(lblNote, 262401); }
void frmGraphSettings::lblPend_DblClick() { pickFont(lblPend, 257); }

void frmGraphSettings::cmdbackPic_Click()
{
    try {
        forms::CommonDialog &dlg = cmDlg1();
        forms::DialogUse use(dlg);
        dlg.CancelError = true;
        // This title would stay on the shared dialog, which is why the colour and font pickers
        // clear it first.
        dlg.DialogTitle = QStringLiteral("Immagine...");
        dlg.Flags = forms::cdlOFNFileMustExist | forms::cdlOFNHideReadOnly;
        // Labels and patterns alternate between the bars, so each new entry needs both parts.
        // FilterIndex counts these pairs from 1.
        dlg.Filter = QStringLiteral("Tutti i file immagine (*.*)|*.bmp;*.dib;*.gif;*.jpg;*.wmf;*.emf;*.ico;*.cur|") +
                     QStringLiteral("Bitmap (*.bmp;*.dib)|*.bmp;*.dib|") +
                     QStringLiteral("Immagini GIF (*.gif)|*.gif|") +
                     QStringLiteral("Immagini JPEG (*.jpg)|*.jpg|") +
                     QStringLiteral("Metafile (*.wmf;*.emf)|*.wmf;*.emf|") +
                     QStringLiteral("Icone (*.ico;*.cur)|*.ico;*.cur|") +
                     QStringLiteral("Tutti i file (*.*)|*.*|");
        dlg.FilterIndex = 1;
        dlg.ShowOpen();
        setPathLabel(dlg.FileName);
    } catch (...) {
        // Cancelled: nothing changes.
    }
}
