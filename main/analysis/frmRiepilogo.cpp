/*
 * Shows one athlete's summary record in twenty read-only boxes and prints the same texts as a
 * single page. The position of an entry in kBoxes is the key that ties things together: the
 * constructor binds the boxes in that order, MyPrint collects their texts in it, and DrawPage
 * picks from them by number. The constructor builds and lays out the controls without touching the
 * database; Form_Load then opens the records, and moving among them updates the position shown.
 * DrawPage works from a surface and strings alone, while MyPrint handles the printer, its font and
 * failures.
 */
#include "main/analysis/frmRiepilogo.h"
#include "platform/forms/Accessible.h"

#include "main/shell/DataWindows.h"
#include "main/shell/MDIfrmBike.h"
#include "main/analysis/FormSteps.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Dialogs.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/vb.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStyle>
#include <exception>

using namespace bikeroutine;
using namespace analysisforms;

namespace {

// Sets the pointer on the main window, and does nothing when there is no main window.
void setPointer(int pointer)
{
    if (MDIfrmBike *mdi = MDIfrmBike::instance())
        mdi->setMousePointer(pointer);
}

struct Box
{
    const char *label;
    const char *field;
};

// The order is a contract: the Row tables below and the page title use these positions as plain
// numbers, so an entry inserted in the middle shifts what is printed. A label must end in its
// colon, because the constructor cuts the last character off to make the accessible name.
const Box kBoxes[20] = {
    {"Codice Personale:", "IDPersonale"},
    {"Cognome:", "Cognome"},
    {"Nome:", "Nome"},
    {"Numero Salite:", "ConteggioDiIDPercorso"},
    {"km totali salita:", "SommaDiLunghezzau"},
    {"Dislivello totale:", "SommaDiDislivello"},
    {"Massima V.A.M.:", "MaxDiVAMA"},
    {"Minima V.A.M.:", "MinDiVAMA"},
    {"V.A.M. media:", "MediaDiVAMA"},
    {"Salita più lunga:", "MaxDiLunghezzau"},
    {"Salita più breve:", "MinDiLunghezzau"},
    {"Salita media:", "MediaDiLunghezzau"},
    {"Dislivello massimo:", "MaxDiDislivello"},
    {"Dislivello minimo:", "MinDiDislivello"},
    {"Dislivello medio:", "MediaDiDislivello"},
    {"Numero di allenamenti:", "ConteggioDiPercorso"},
    {"km. totali percorsi:", "SommaDiDist2"},
    {"Distanza massima:", "MaxDiDist2"},
    {"Distanza minima:", "MinDiDist2"},
    {"Distanza media:", "MediaDiDist2"},
};

// Rows of the printed page: label, box index, unit.
struct Row
{
    const char *label;
    int box;
    const char *unit;
};

// The number is a position in kBoxes: "Max VAM:" has 6, the box bound to MaxDiVAMA. DrawPage
// appends the unit directly to the value, so a unit brings its own leading blank and a plain count
// has an empty one.
const Row kClimbsLeft[6] = {{"N° Salite:", 3, ""},          {"km. in salita:", 4, " km."},
                            {"Dislivello totale:", 5, " m."}, {"Max VAM:", 6, " m/h"},
                            {"Min VAM:", 7, " m/h"},          {"media VAM:", 8, " m/h"}};
const Row kClimbsRight[6] = {{"Salita più lunga:", 9, " km."}, {"Salita più breve:", 10, " km."},
                             {"Salita media:", 11, " km."},    {"Dislivello max.:", 12, " m"},
                             {"Dislivello min.:", 13, " m"},   {"Dislivello medio:", 14, " m"}};
const Row kTrainings[5] = {{"N° Allenamenti:", 15, ""},
                           {"km. totali:", 16, " km."},
                           {"Dist. Max:", 17, " km."},
                           {"Dist. Min:", 18, " km."},
                           {"Dist. media:", 19, " km."}};

} // namespace

// The controls are children of the form, so Qt deletes them with it and the destructor has nothing
// to do.
frmRiepilogo::frmRiepilogo(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("frmRiepilogo"));
    setCaption(QStringLiteral("Riepilogo per atleta"));
    forms::setMDIChild(this, true);

    const char *headings[3] = {"Dati Personali", "Dati Salite", "Dati Allenamenti"};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(QString::fromUtf8(headings[i]), this);
        l->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        QFont f = l->font();
        f.setBold(true);
        f.setUnderline(true);
        l->setFont(f);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, i == 0 ? Qt::red : Qt::blue);
        l->setPalette(pal);
        Label1[size_t(i)] = l;
    }

    dataAtleta = new forms::DataControl(this);
    dataAtleta->setObjectName(QStringLiteral("dataAtleta"));
    dataAtleta->setAccessibleName(QStringLiteral("Atleta"));
    dataAtleta->setReadOnly(true);
    // Connected before Form_Load refreshes the control, so that a signal raised during that
    // refresh already finds its handler.
    connect(dataAtleta, &forms::DataControl::Reposition, this, [this] { dataAtleta_Reposition(); });
    connect(dataAtleta, &forms::DataControl::Error, this,
            [this](int DataErr, int *Response) { dataAtleta_Error(DataErr, Response); });

    for (int i = 0; i < 20; ++i) {
        auto *label = new QLabel(QString::fromUtf8(kBoxes[i].label), this);
        label->setObjectName(QStringLiteral("lblLabels(%1)").arg(i));
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtfields(%1)").arg(i));
        // Without the closing colon: "Cognome:" is announced as "Cognome".
        box->setAccessibleName(QString::fromUtf8(kBoxes[i].label).chopped(1));
        box->setReadOnly(true);
        label->setBuddy(box);
        dataAtleta->bind(box, QString::fromUtf8(kBoxes[i].field));
        lblLabels[size_t(i)] = label;
        txtfields[size_t(i)] = box;
    }

    Label2 = new QLabel(QStringLiteral("  Atleta numero:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(dataAtleta);
    Label3 = new QLabel(QStringLiteral("di"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    lblNumero = new QLabel(this);
    lblNumero->setObjectName(QStringLiteral("lblNumero"));
    forms::NameReadout(lblNumero, QStringLiteral("Numero di atleti"));
    // A QLabel otherwise guesses whether its text is rich text. The loop must come after the last
    // label is created, since it reaches only those that exist by then.
    for (QLabel *l : findChildren<QLabel *>())
        l->setTextFormat(Qt::PlainText);

    // Headings, then one column of personal data, two of climbs, one of
    // trainings; each column of labels as wide as its longest label.
    const int gap = px(60), rowH = py(285), step = py(330);
    // The values come unformatted, as the data control converts them: a mean
    // shows its fifteen digits, so a value box is at least as wide as such a
    // value in the boxes' own font.
    const QFontMetrics valueFont(txtfields[0]->font());
    const int frame = txtfields[0]->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, txtfields[0]);
    // The sample number has the full fifteen digits. The added pixels leave room for the frame and
    // the inner margin on both sides: with a frame of 1 that is 2 * (1 + 2) + 2 = 8.
    const int valueW = valueFont.horizontalAdvance(vb::CStr(QVariant(1244.94023904382))) + 2 * (frame + 2) + 2;
    const int boxW = std::max(px(1020), valueW);
    auto labelWidth = [this](int from, int to) {
        int w = 0;
        for (int i = from; i <= to; ++i)
            w = std::max(w, lblLabels[size_t(i)]->sizeHint().width());
        return w + px(60);
    };
    // Places boxes from..to below one another with their labels on the left, and returns the right
    // edge of the column. The caller uses that edge to start the next column or to find the width
    // of the window.
    auto column = [&](int from, int to, int x, int y, int wideBox) {
        const int lw = labelWidth(from, to);
        for (int i = from; i <= to; ++i, y += step) {
            lblLabels[size_t(i)]->setGeometry(x, y, lw, rowH);
            txtfields[size_t(i)]->setGeometry(x + lw, y, wideBox, rowH);
        }
        return x + lw + wideBox;
    };
    const int left = px(120);
    Label1[0]->setGeometry(left, py(90), px(3000), py(255));
    int right = column(0, 2, left, py(390), px(2400));
    Label1[1]->setGeometry(left, py(1440), px(3000), py(255));
    // The right edge of the first climb column. The second column starts two gaps after it, so it
    // moves along when labels or values need more room.
    const int middle = column(3, 8, left, py(1740), boxW);
    right = std::max(right, column(9, 14, middle + gap * 2, py(1740), boxW));
    Label1[2]->setGeometry(left, py(3810), px(3000), py(255));
    right = std::max(right, column(15, 19, left, py(4110), std::max(px(1500), valueW)));
    const int navY = py(5940);
    Label2->setGeometry(px(60), navY, Label2->sizeHint().width(), rowH);
    // The row is chained from left to right, as the label widths depend on the font. The control
    // is 60 units taller than the labels (345 against 285) and starts 30 higher, which centres it
    // on them.
    dataAtleta->setGeometry(Label2->geometry().right() + gap, navY - py(30), px(2400), py(345));
    Label3->setGeometry(dataAtleta->geometry().right() + gap, navY, Label3->sizeHint().width(), rowH);
    lblNumero->setGeometry(Label3->geometry().right() + gap, navY, px(600), rowH);
    // The navigation row may be the widest part of the window, so it counts too before the size is
    // fixed. The left margin is added once more on the right.
    right = std::max(right, lblNumero->geometry().right());
    // The fixed size of the design, wider where our font needs it.
    setFixedSize(std::max(px(5265), right + left), py(6420));
}

// The frame belongs to the QMdiSubWindow around the form, which does not exist yet in the
// constructor; the first show is where it can be reached.
void frmRiepilogo::showEvent(QShowEvent *e)
{
    forms::Form::showEvent(e);
    // A fixed window: no minimize or maximize button on its frame.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !fixedFrame_) {
        // Set before the flags change: hiding and showing the subwindow brings another show event
        // here, which would otherwise repeat the work without end.
        fixedFrame_ = true;
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // Changing the window flags hides a window, so it has to be shown again.
        sub->show();
    }
}

frmRiepilogo::~frmRiepilogo() = default;

// The source must be set before Refresh, and the count is read after it from the recordset the
// control then holds. The commands are enabled last, so an error thrown on the way leaves them as
// they were.
void frmRiepilogo::Form_Load()
{
    CenterForm(this);
    dataAtleta->setDatabase(DbBike);
    // Uses the name of the recordset already opened for the summary, or the stored query when
    // there is none.
    dataAtleta->setRecordSource(rsRiepilogo ? rsRiepilogo->Name() : QStringLiteral("Riepilogo per Atleta"));
    dataAtleta->Refresh();
    lblNumero->setText(QString::number(GetRecordCount(*dataAtleta->Recordset())));
    datawindows::EnableCommands(objectName(), true);
}

// Never refuses to close. It releases the shared summary recordset, takes back the commands
// Form_Load enabled and shows the main picture again.
void frmRiepilogo::Form_Unload(bool &cancel)
{
    cancel = false;
    setPointer(forms::vbHourglass);
    step([] { CloseRecordset(rsRiepilogo); });
    step([this] { datawindows::EnableCommands(objectName(), false); });
    step([] {
        if (MDIfrmBike *mdi = MDIfrmBike::instance())
            mdi->pctMain->show();
    });
    setPointer(forms::vbDefault);
}

// The position counts from 0 and the caption from 1: at position 2 of 12 records the row reads
// "Atleta numero: 3 di 12".
void frmRiepilogo::dataAtleta_Reposition()
{
    step([this] { dataAtleta->setCaption(QString::number(dataAtleta->Recordset()->AbsolutePosition() + 1)); });
}

// An exception is current only if the control raised this signal from inside a catch block;
// ShowError can then report that one. Otherwise the number is all there is, and its standard text
// is shown. Either way the response tells the control that the error has been reported.
void frmRiepilogo::dataAtleta_Error(int DataErr, int *Response)
{
    if (std::current_exception())
        ShowError();
    else
        forms::MsgBox(vb::ErrorText(DataErr), forms::vbExclamation | forms::vbOKOnly);
    *Response = forms::vbDataErrContinue;
}

// Positions come from text measured in the font in force, so size and weight must be set before a
// height or width is taken. A list with fewer than twenty texts prints blanks, as value() gives an
// empty string beyond the end. Font and scale stay changed on return; MyPrint puts them back.
void frmRiepilogo::DrawPage(gdi::Surface &p, double pageWidth, double pageHeight, const QStringList &boxes,
                            const PageTexts &texts)
{
    p.Scale(0, 0, pageWidth, pageHeight);
    p.FontName(QStringLiteral("Times New Roman"));
    // A margin of 5% on all sides: a page 11900 wide has its text area from 595, 10710 wide.
    const double ML = 0.05 * p.ScaleWidth();
    const double MT = 0.05 * p.ScaleHeight();
    const double AW = 0.9 * p.ScaleWidth();
    const double AH = 0.9 * p.ScaleHeight();
    auto at = [&p](double x, double y, const QString &text) {
        p.CurrentX(x);
        p.CurrentY(y);
        p.Print(text);
    };

    p.FontBold(false);
    p.FontSize(8);
    const double T8 = p.TextHeight(QStringLiteral("Z"));
    at(ML, MT, QStringLiteral(" Data: ") + texts.date);
    // Right-aligned by subtracting its own width; the trailing blank keeps it off the margin.
    const QString ore = QStringLiteral("Ore: ") + texts.time + QStringLiteral(" ");
    at(ML + AW - p.TextWidth(ore), MT, ore);
    at(ML, MT + AH - T8, QStringLiteral(" ") + texts.program);
    const QString company = texts.company + QStringLiteral(" ");
    at(ML + AW - p.TextWidth(company), MT + AH - T8, company);

    p.FontSize(18);
    p.FontBold(true);
    const double T18 = p.TextHeight(QStringLiteral("Z"));
    // Boxes 1 and 2 are surname and first name. The blanks around them are measured too and become
    // the space inside the frame.
    const QString title = QStringLiteral("  ") + boxes.value(1) + QStringLiteral(" ") + boxes.value(2)
                          + QStringLiteral("  ");
    const double tw = p.TextWidth(title);
    const double x = ML + AW / 2 - tw / 2;
    const double y = MT + T18;
    at(x, y, title);
    p.Line(x, y, x + tw, y);
    p.Line(x + tw, y, x + tw, y + T18);
    p.Line(x + tw, y + T18, x, y + T18);
    p.Line(x, y + T18, x, y);

    p.FontSize(13);
    const double S = 1.5 * p.TextHeight(QStringLiteral("Z"));
    // One of the longest labels plus three blanks as the gap before the value. Bold is still on
    // from the title, so the width is that of a bold label, as row prints it.
    const QString widest = QStringLiteral("Dislivello totale:   ");
    const double leftLabel = ML + p.TextWidth(QStringLiteral("ZZZZZ"));
    const double leftValue = leftLabel + p.TextWidth(widest);
    // The left values start five Z and one label width in, this column 21 Z and one label width
    // in, which leaves the left values 16 Z of room.
    const double rightLabel = ML + p.TextWidth(QString(21, QLatin1Char('Z'))) + p.TextWidth(widest);
    const double rightValue = rightLabel + p.TextWidth(widest);
    // The title fills the second line height below the margin; the third stays empty.
    const double y0 = MT + 3 * T18;
    auto row = [&](const Row &r, double labelX, double valueX, double rowY) {
        p.FontBold(true);
        at(labelX, rowY, QString::fromUtf8(r.label));
        p.FontBold(false);
        at(valueX, rowY, boxes.value(r.box) + QString::fromUtf8(r.unit));
    };
    double ry = y0;
    for (const Row &r : kClimbsLeft) {
        row(r, leftLabel, leftValue, ry);
        ry += S;
    }
    ry = y0;
    double lastRight = y0;
    for (const Row &r : kClimbsRight) {
        row(r, rightLabel, rightValue, ry);
        lastRight = ry;
        ry += S;
    }
    // Placed from the right column alone. Its six rows end at y0 + 5 S, so the trainings begin at
    // y0 + 8 S, clear of the left column as long as that has no more than eight rows.
    ry = lastRight + 3 * S;
    for (const Row &r : kTrainings) {
        row(r, leftLabel, leftValue, ry);
        ry += S;
    }
}

// Prints what the boxes show at this moment, without querying again. The printer is shared, so its
// font is saved first and put back on success and on failure alike, and the page scale is reset.
void frmRiepilogo::MyPrint()
{
    setPointer(forms::vbHourglass);
    gdi::Printer &printer = gdi::CurrentPrinter();
    const QString fontName = printer.FontName();
    const double fontSize = printer.FontSize();
    try {
        QStringList boxes;
        for (QLineEdit *b : txtfields)
            boxes << b->text();
        PageTexts texts;
        texts.date = vb::CStr(vb::Today());
        texts.time = vb::CStr(vb::Time());
        texts.program = App::EXEName() + QStringLiteral(" %1.%2").arg(App::Major()).arg(App::Minor());
        texts.company = App::CompanyName();
        DrawPage(printer, printer.Width(), printer.Height(), boxes, texts);
        printer.FontSize(fontSize);
        printer.TrySetFontName(fontName);
        printer.EndDoc();
        printer.Scale();
        setPointer(forms::vbDefault);
    } catch (const std::exception &e) {
        // Drops the unfinished document before restoring the printer. The pointer goes back to
        // normal before ShowError, so that the hourglass does not stay over the message.
        step([&] {
            printer.KillDoc();
            printer.Scale();
            printer.FontSize(fontSize);
            printer.TrySetFontName(fontName);
        });
        setPointer(forms::vbDefault);
        ShowError(e);
    }
}
