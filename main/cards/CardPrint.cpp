/*
 * Prints a card window by reading the texts of its controls and laying them out on a page.
 * PrintCard works in two phases: it first copies everything it needs into a Page, chosen by the
 * card's object name, and only then lets CardLayout draw. A missing control is thus found before
 * anything is drawn. CardLayout measures on the target's surface but sends text, lines and page
 * changes through the PrintTarget, so another target can receive the same layout. Its methods pass
 * on measured heights and columns, which makes their order matter.
 */
#include "main/cards/CardPrint.h"

#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Keys.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/vb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace bikeroutine;

namespace cards {

PrintTarget::~PrintTarget() = default;
// The default sends output straight to the surface. The text does not advance the line, since the
// layout sets the position before each text itself.
void PrintTarget::Print(const QString &text) { Surface().Print(text, gdi::PrintEnd::SameLine); }
void PrintTarget::Line(double x1, double y1, double x2, double y2) { Surface().Line(x1, y1, x2, y2); }

// The job is tied to the printer current now, while Surface, Width and Height ask for the current
// printer at each call. The current printer must therefore stay the same for as long as this
// object prints.
PrinterTarget::PrinterTarget() : print_(gdi::CurrentPrinter()) {}
gdi::Surface &PrinterTarget::Surface() { return gdi::CurrentPrinter(); }
double PrinterTarget::Width() const { return gdi::CurrentPrinter().Width(); }
double PrinterTarget::Height() const { return gdi::CurrentPrinter().Height(); }
void PrinterTarget::Print(const QString &text) { print_.Print(text); }
void PrinterTarget::Line(double x1, double y1, double x2, double y2) { print_.Line(x1, y1, x2, y2); }
void PrinterTarget::NewPage() { print_.NewPage(); }
void PrinterTarget::EndDoc() { print_.EndDoc(); }
void PrinterTarget::KillDoc() { print_.KillDoc(); }

namespace {

struct Row
{
    QString label;
    QString value;
    bool hasValue = true;   // the description row prints its text below, wrapped
};

// What one card puts on its page.
struct Page
{
    QString title;
    QString reference;        // the label whose width places the value column
    // The main block. Its row numbers are what pairRow refers to.
    QList<Row> rows;
    // Climbs: the mean slope beside the length, on the second row.
    int pairRow = -1;
    // Printed only when pairRow names a row; the default of -1 matches none.
    QString pairLabel;
    QString pairValue;
    // Climbs and routes: the contacts and the description.
    bool contacts = false;
    QList<Row> contactRows;
    // Line breaks must be CR LF here, as Description recognises no other.
    QString description;
};

void setPointer(int pointer)
{
    if (MDIfrmBike *mdi = MDIfrmBike::instance())
        mdi->setMousePointer(pointer);
}

// Reads a control by name and raises an error naming it when it is missing or of a kind
// ControlText cannot read. The test is for a null string, not an empty one, so an empty box passes
// and prints as blank.
QString textOf(QWidget *card, const QString &name)
{
    const QString text = ControlText(card->findChild<QWidget *>(name));
    if (text.isNull())
        vb::Raise(vb::errObjectRequired, vb::ErrorText(vb::errObjectRequired) + QStringLiteral(": ") + name);
    return text;
}

QString field(QWidget *card, const char *array, int index)
{
    return textOf(card, forms::IndexedName(QLatin1String(array), index));
}

// The units belong to the value text, so an empty weight box still prints " kg.".
Page athletePage(QWidget *c)
{
    Page p;
    p.title = QStringLiteral("  Dati Personali  ");
    // A long label with three blanks behind it: measured in bold, it puts the values just right of
    // the labels. A longer label added below needs a longer reference.
    p.reference = QStringLiteral("Frequenza di pedalata:   ");
    p.rows = {
        {QStringLiteral("Codice Personale:"), field(c, "txtFields", 0)},
        {QStringLiteral("Cognome:"), field(c, "txtFields", 1)},
        {QStringLiteral("Nome:   "), field(c, "txtFields", 2)},
        {QStringLiteral("Data di nascita:"), field(c, "txtFields", 3)},
        {QStringLiteral("Peso corporeo:"), field(c, "txtFields", 4) + QStringLiteral(" kg.")},
        {QStringLiteral("Frequenza di pedalata:"), field(c, "txtFields", 5) + QStringLiteral(" rpm.")},
        {QStringLiteral("Freq. Cardiaca Max.:"), field(c, "txtFields", 6) + QStringLiteral(" bpm.")},
        {QStringLiteral("Peso bici + accessori:"), field(c, "txtFields", 7) + QStringLiteral(" kg.")},
        {QStringLiteral("Circonferenza ruota:"), field(c, "txtFields", 8) + QStringLiteral(" m.")},
        {QStringLiteral("km. parziali percorsi:"), field(c, "txtFields", 9) + QStringLiteral(" km.")},
    };
    return p;
}

// The Info rows of climbs and routes: the two cards keep phone and fax in
// different control arrays.
void contacts(Page &p, QWidget *c, const char *phoneArray)
{
    p.contacts = true;
    // The description row must stay last: Run finds its line as size() - 1, here four steps below
    // the first row.
    p.contactRows = {
        {QStringLiteral("E-mail:"), field(c, "txtLink", 0)},
        {QStringLiteral("Url:"), field(c, "txtLink", 1)},
        {QStringLiteral("Telefono:"), field(c, phoneArray, 0)},
        {QStringLiteral("Fax:"), field(c, phoneArray, 1)},
        {QStringLiteral("Descrizione:"), QString(), false},
    };
    // The box keeps its line breaks as LF; the wrap counts CR LF as the break.
    QString d = textOf(c, QStringLiteral("txtDesc"));
    // Reduced to LF first, so that a break that is already CR LF does not end up with two CR: "a
    // CR LF b LF c" gets one CR LF at both places.
    d.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    d.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    p.description = d;
}

// In this card Text2 holds the place and Text1 phone and fax, the reverse of the route card.
// Province and locality are also stored in the opposite order to the one printed, hence the
// indexes 0, 2, 1.
Page climbPage(QWidget *c)
{
    Page p;
    p.title = QStringLiteral("  Dati Generali  ");
    p.reference = QStringLiteral("Quota Iniziale:   ");
    p.rows = {
        {QStringLiteral("Nome Salita:"), field(c, "txtFields", 0)},
        {QStringLiteral("Lunghezza:"), field(c, "txtFields", 1) + QStringLiteral(" km.")},
        {QStringLiteral("Quota Iniziale:"), field(c, "txtFields", 2) + QStringLiteral(" m.")},
        {QStringLiteral("Quota Finale:"), field(c, "txtFields", 3) + QStringLiteral(" m.")},
        {QStringLiteral("Regione:"), field(c, "Text2", 0)},
        {QStringLiteral("Località:"), field(c, "Text2", 2)},
        {QStringLiteral("Provincia:"), field(c, "Text2", 1)},
    };
    // Counted from 0, so the slope goes beside "Lunghezza:".
    p.pairRow = 1;
    p.pairLabel = QStringLiteral("Pendenza media:   ");
    p.pairValue = textOf(c, QStringLiteral("Label6"));
    contacts(p, c, "Text1");
    return p;
}

Page routePage(QWidget *c)
{
    Page p;
    p.title = QStringLiteral("  Dati Generali  ");
    p.reference = QStringLiteral("Nome Percorso:   ");
    p.rows = {
        {QStringLiteral("Nome Percorso:"), field(c, "txtFields", 0)},
        {QStringLiteral("Lunghezza:"), field(c, "txtFields", 1) + QStringLiteral(" km.")},
        {QStringLiteral("Periodo:"), field(c, "Text1", 3)},
        {QStringLiteral("Regione:"), field(c, "Text1", 0)},
        {QStringLiteral("Località:"), field(c, "Text1", 1)},
        {QStringLiteral("Provincia:"), field(c, "Text1", 2)},
    };
    contacts(p, c, "Text2");
    return p;
}

// Lays one card out on the target. Positions are singles, as fractions of the
// page and multiples of measured text sizes.
class CardLayout
{
public:
    // Keeps references only: target and page must outlive the layout, and the surface is asked for
    // once.
    CardLayout(PrintTarget &target, const Page &page) : t_(target), s_(target.Surface()), p_(page) {}

    // Meant for one run per object. The header and footer come first because they set footerTop_,
    // which Description needs, and Rows must run before Description because it sets step_ and the
    // font size. The font is put back before the document ends.
    void Run()
    {
        // The page size is rounded to a whole number before it becomes a single: 11905.5 gives
        // 11906.
        const float paperW = float(vb::CLng(t_.Width()));
        const float paperH = float(vb::CLng(t_.Height()));
        s_.Scale(0, 0, paperW, paperH);
        const QString savedName = s_.FontName();
        s_.FontName(QStringLiteral("Times New Roman"));
        X0_ = 0.05f * float(s_.ScaleWidth());
        Y0_ = 0.05f * float(s_.ScaleHeight());
        W_ = 0.9f * float(s_.ScaleWidth());
        H_ = 0.9f * float(s_.ScaleHeight());
        const double savedSize = s_.FontSize();
        HeaderAndFooter();

        float L18 = Title(p_.title, 1);
        // The title takes the line height from 1 to 2 below the margin, so the rows start at 3
        // with one left free.
        float valueX = Rows(p_.rows, Y0_ + 3 * L18);
        if (p_.contacts) {
            // A fixed place, whatever the number of rows above. With heights in proportion to 18
            // and 13 points, a row step is about 1.08 title lines: the seventh row ends near 10.2,
            // but an eighth would end near 11.3 and run into this frame.
            L18 = Title(QStringLiteral("  Informazioni  "), 11);
            const float top = Y0_ + 13 * L18;
            valueX = Rows(p_.contactRows, top);
            Description(valueX, top + float(p_.contactRows.size() - 1) * step_, L18);
        }

        s_.FontSize(savedSize);
        s_.TrySetFontName(savedName);
        t_.EndDoc();
    }

private:
    void Text(float x, float y, const QString &text)
    {
        s_.CurrentX(x);
        s_.CurrentY(y);
        t_.Print(text);
    }

    // 8 points in the weight then in force; keeps the footer's top.
    void HeaderAndFooter()
    {
        s_.FontSize(8);
        const float L8 = float(s_.TextHeight(QStringLiteral("Z")));
        Text(X0_, Y0_, QStringLiteral(" Data: ") + vb::CStr(vb::Today()));
        const QString time = QStringLiteral("Ore: ") + vb::CStr(vb::Time()) + QLatin1Char(' ');
        Text(X0_ + W_ - float(s_.TextWidth(time)), Y0_, time);
        // Both the place of the footer and the lower limit for the description.
        footerTop_ = Y0_ + H_ - L8;
        Text(X0_, footerTop_,
             QLatin1Char(' ') + App::EXEName() + QLatin1Char(' ') + QString::number(App::Major()) + QLatin1Char('.') +
                 QString::number(App::Minor()));
        const QString company = App::CompanyName() + QLatin1Char(' ');
        Text(X0_ + W_ - float(s_.TextWidth(company)), footerTop_, company);
    }

    // A centred bold title framed at its own size, `lines` line heights down;
    // returns the 18-point line height.
    float Title(const QString &title, int lines)
    {
        s_.FontSize(18);
        s_.FontBold(true);
        const float L18 = float(s_.TextHeight(QStringLiteral("Z")));
        const float w = float(s_.TextWidth(title));
        // Centred in the text area: with X0_ 500, W_ 9000 and a title 3000 wide, x is 500 + 4500 -
        // 1500 = 3500.
        const float x = X0_ + W_ / 2 - w / 2;
        const float y = Y0_ + float(lines) * L18;
        Text(x, y, title);
        t_.Line(x, y, x + w, y);
        t_.Line(x + w, y, x + w, y + L18);
        t_.Line(x + w, y + L18, x, y + L18);
        t_.Line(x, y + L18, x, y);
        return L18;
    }

    // Bold labels and their values, 13 points; returns the value column.
    float Rows(const QList<Row> &rows, float top)
    {
        // Size and weight are set before measuring, so that the column fits bold labels.
        s_.FontSize(13);
        s_.FontBold(true);
        const float L13 = float(s_.TextHeight(QStringLiteral("Z")));
        step_ = 1.5f * L13;
        const float labelX = X0_ + float(s_.TextWidth(QStringLiteral("ZZZZZ")));
        // The page's reference serves both blocks, so the contact values line up with those above.
        const float valueX = labelX + float(s_.TextWidth(p_.reference));
        for (int i = 0; i < rows.size(); ++i) {
            const float y = top + float(i) * step_;
            s_.FontBold(true);
            Text(labelX, y, rows[i].label);
            s_.FontBold(false);
            if (rows[i].hasValue)
                Text(valueX, y, rows[i].value);
            // The contact rows have a row 1 as well. Comparing addresses tells the two lists apart
            // and keeps the slope off the "Url:" row; it works because the lists are passed by
            // reference, not copied.
            if (i == p_.pairRow && &rows == &p_.rows) {
                s_.FontBold(true);
                // Twice the distance of the value column from the paper's left edge: a column at
                // 2500 puts the pair at 5000.
                const float pairX = 2 * valueX;
                Text(pairX, y, p_.pairLabel);
                const float pairW = float(s_.TextWidth(p_.pairLabel));
                s_.FontBold(false);
                Text(pairX + pairW, y, p_.pairValue);
            }
        }
        return valueX;
    }

    // The description beside its label, wrapped word by word at the limit and
    // broken at each CR LF. A line that would reach the footer goes on a new
    // page (with its own header and footer) instead of running off the sheet.
    void Description(float x, float line, float L18)
    {
        s_.FontBold(false);
        const float D = float(s_.TextHeight(QStringLiteral("Z")));
        const float Z = float(s_.TextWidth(QStringLiteral("Z")));
        // The width a line may fill, counted from x like used. As x already includes the left
        // margin, lines end that margin and one Z short of the right edge of the text area.
        const float limit = W_ - x - Z;
        float used = 0;
        // Moves one line down. The test is on the bottom of the new line, so text stops above the
        // footer. After a page change the header has left the font at 8 points, so 13 must be set
        // again before more text is measured or printed.
        auto down = [&] {
            line += D;
            if (line + D > footerTop_) {
                t_.NewPage();
                HeaderAndFooter();
                s_.FontSize(13);
                s_.FontBold(false);
                line = Y0_ + L18;
            }
        };
        const QString crlf = QStringLiteral("\r\n");
        // A copy, because the token calls take pieces off the string they are given; both loops
        // end only when it is used up.
        QString text = p_.description;
        while (!text.isEmpty()) {
            QString word = NextToken(text, QStringLiteral(" "));
            while (!word.isEmpty()) {
                // Splitting at blanks can leave breaks inside a word: "uno CR LF due" comes back
                // as "uno", the break itself, then "due". Two breaks in a row give an empty line.
                const QString piece = NextLineToken(word, crlf);
                if (piece == crlf) {
                    down();
                    used = 0;
                    continue;
                }
                // The blank goes in front of the first piece of a line too, so all lines start at
                // the same indent.
                const QString shown = QLatin1Char(' ') + piece;
                const float w = float(s_.TextWidth(shown));
                // With a limit of 1000, 900 used and a piece of 150, the sum of 1050 moves the
                // piece to the next line, where 150 is then used. A piece wider than the limit is
                // not split.
                if (float(used + w) > limit) {
                    down();
                    Text(x, line, shown);
                    used = w;
                } else {
                    Text(x + used, line, shown);
                    used += w;
                }
            }
        }
    }

    PrintTarget &t_;
    gdi::Surface &s_;
    const Page &p_;
    float X0_ = 0, Y0_ = 0, W_ = 0, H_ = 0;
    // Set by HeaderAndFooter, read by Description.
    float footerTop_ = 0;
    // Set by Rows; Run reads it afterwards to place the description.
    float step_ = 0;
};

} // namespace

// Reports its failures to the user itself and resets the pointer on all its exits, before any
// message appears.
void PrintCard(QWidget *card, PrintTarget &target)
{
    setPointer(forms::vbHourglass);
    Page page;
    try {
        // Nothing on an empty table or while a record is being added.
        auto *update = card->findChild<QPushButton *>(QStringLiteral("cmdUpdate"));
        // Returns without a message when the record count is zero or less. An enabled update
        // button means an edit is open; a card without that button is not printed either.
        if (vb::CLng(QVariant(textOf(card, QStringLiteral("lblNumero")))) <= 0 || !update || update->isEnabled()) {
            setPointer(forms::vbDefault);
            return;
        }
        // Any name other than these two is laid out as the athlete card.
        const QString name = card->objectName();
        if (name == QLatin1String("frmDatiSal"))
            page = climbPage(card);
        else if (name == QLatin1String("frmDatiPerc"))
            page = routePage(card);
        else
            page = athletePage(card);
    } catch (...) {
        setPointer(forms::vbDefault);
        ShowError();
        return;
    }
    // A document can be open only from here on, so this is the part that has to discard one on
    // failure.
    try {
        CardLayout(target, page).Run();
    } catch (const std::exception &e) {
        try {
            target.KillDoc();
        } catch (...) {
            // The document is gone either way; the first failure is the one to tell.
        }
        setPointer(forms::vbDefault);
        ShowError(e);
        return;
    }
    setPointer(forms::vbDefault);
}

// Returns the text a user sees in the control. A null string means no control or an unsupported
// kind; textOf relies on that difference, so a new kind of control on a card needs its branch
// here.
QString ControlText(const QWidget *w)
{
    // Never a null text for a control that exists, so that "none" stays apart.
    auto some = [](const QString &t) { return t.isNull() ? QStringLiteral("") : t; };
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return some(e->text());
    if (auto *l = qobject_cast<const QLabel *>(w))
        return some(l->text());
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return some(t->toPlainText());
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return some(t->toPlainText());
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return some(c->currentText());
    return QString();
}

void PrintCard(QWidget *card)
{
    PrinterTarget printer;
    PrintCard(card, printer);
}

// Takes the common path; PrintCard chooses the page from the object name, not from the function
// called.
void PrintAthleteCard(QWidget *card)
{
    PrintCard(card);
}

} // namespace cards
