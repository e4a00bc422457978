/*
 * Opens and checks the databases of an import, reports in message boxes why one cannot be used,
 * and builds the widgets of the wizard pages. A typed path goes through StepCheck, which tests its
 * form and hands it to a callback while the busy pointer shows; OpenImportDb then opens a file,
 * probes its tables and closes it again on any failure. SampleCount and ImportedState read an open
 * database, and RethrowAt adds a place to an error on its way up. The page builders place widgets
 * in twips, name them through Name() and leave them to their Qt parent, so the pointers they give
 * back are not to be deleted by the caller.
 */
#include "main/tools/ImportCommon.h"
#include "platform/dao/commit_check.h"

#include "main/shell/DbFile.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine_routines.h"
#include "main/tools/ImportKind.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <system_error>

namespace tools {

// The main window is looked up on each call, so its dialog is used as soon as there is one. The
// reference should be fetched again when needed rather than kept, since it may belong to that
// window.
forms::CommonDialog &cmDlg1()
{
    if (MDIfrmBike *w = MDIfrmBike::instance())
        if (w->cmDlg1)
            return *w->cmDlg1;
    // Made once, at the first call that finds no main window dialog, and kept until the program
    // ends. CancelError is set here so that callers can treat both dialogs alike.
    static forms::CommonDialog *own = [] {
        auto *d = new forms::CommonDialog;
        d->setObjectName(QStringLiteral("cmDlg1"));
        d->CancelError = true;
        return d;
    }();
    return *own;
}

// Does nothing when there is no main window, so callers need not test for one.
void SetMainPointer(int pointer)
{
    if (MDIfrmBike *w = MDIfrmBike::instance())
        w->setMousePointer(pointer);
}

bool SameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    // Asks the file system, which sees through links and other spellings. The error code overload
    // is used so that a file that cannot be examined does not throw.
    const bool same = std::filesystem::equivalent(std::filesystem::path(a.toStdString()),
                                                  std::filesystem::path(b.toStdString()), ec);
    if (!ec)
        return same;
    // Reached when the file system gave no answer, for example because a file does not exist yet.
    // The comparison is then only of the absolute paths as text: links are not followed, and a
    // difference in case counts as another file.
    const QString ca = QFileInfo(a).absoluteFilePath(), cb = QFileInfo(b).absoluteFilePath();
    return ca == cb;
}

namespace {

// Every table and field the imports read or write must be there: a file of
// ours with other tables is refused before anything is read or written.
void probe(dao::Database &db)
{
    auto first = db.OpenRecordset(QStringLiteral("CampioniSalite"), dao::dbOpenTable);
    first->Close();
    for (const ImportKind *k : {&ImportKind::Climbs(), &ImportKind::Routes()}) {
        const std::pair<QString, QStringList> tables[] = {{k->header, k->headerFields},
                                                          {k->samples, ImportKind::SampleFields()}};
        for (const auto &[table, fields] : tables) {
            auto rs = db.OpenRecordset(table, dao::dbOpenTable);
            // A missing field is raised with the same number as a missing table, so OpenImportDb
            // answers both with its message about an unsupported database.
            for (const QString &f : fields)
                if (!rs->Fields().contains(f))
                    throw dao::Error(dao::errTableNotFound, table);
            rs->Close();
        }
    }
}

QString lines(const QStringList &l) { return l.join(QLatin1Char('\n')); }

} // namespace

// Everything that can go wrong after the first test is thrown, also by the checks made here, and
// lands in one of the two handlers below. They close the database, tell the user, and let control
// run on to the final null. The role changes two things: only a destination is tested for damage,
// and the messages for missing tables and for damage differ.
std::shared_ptr<dao::Database> OpenImportDb(dao::Workspace &ws, const QString &path, DbRole role)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    // Declared outside the try block so that the handlers can close a database that opened but
    // then failed a check.
    std::shared_ptr<dao::Database> db;
    try {
        db = ws.OpenDatabase(path, true, false, bikeroutine::DatabaseConnect());
        probe(*db);
        // Rows written into a damaged file may be lost with it while the job says it succeeded.
        if (role == DbRole::Destination && !dao::DBEngine::IsSound(*db))
            throw dao::Error(dao::errCorrupt, path);
        return db;
    } catch (const dao::Error &e) {
        // A file that cannot be used is not held: the user may fix it and try again.
        if (db)
            db->Close();
        switch (e.Number()) {
        case dao::errWrongPassword:
            forms::MsgBox(QStringLiteral("Database non supportato !!!"), forms::vbCritical,
                          QStringLiteral("Password Error."));
            break;
        case dao::errTableNotFound:
            // An origin in another format is simply refused, while for a destination the user is
            // pointed to the update utility of the main program.
            if (role == DbRole::Origin)
                forms::MsgBox(lines({QStringLiteral("Si è tentato di aprire un database"),
                                     QStringLiteral("non supportato dal programma. Se il database"),
                                     QStringLiteral("è stato creato con la precedente versione"),
                                     QStringLiteral("non è possibile utilizzarlo per importare nuovi dati.")}),
                              forms::vbCritical, QStringLiteral("Open File Error..."));
            else
                forms::MsgBox(lines({QStringLiteral("Si è tentato di aprire un database"),
                                     QStringLiteral("non supportato dal programma. Il database"),
                                     QStringLiteral("potrebbe essere stato creato con la precedente"),
                                     QStringLiteral("versione: utilizzare l'apposita utility all'interno"),
                                     QStringLiteral("del programma principale per eseguire l'aggiornamento.")}),
                              forms::vbCritical, QStringLiteral("Open File Error..."));
            break;
        case dao::errNotADatabase:
            forms::MsgBox(QStringLiteral("Formato file non valido!"), forms::vbCritical,
                          QStringLiteral("Open File Error..."));
            break;
        case dao::errCorrupt:
            if (role == DbRole::Destination) {
                forms::MsgBox(QStringLiteral("Il file '%1' è danneggiato: non è possibile importarvi dati, e non è stato "
                                             "modificato.\nEseguire prima \"Ripara Database...\" dal menu Strumenti, "
                                             "poi ripetere l'importazione nel file riparato.")
                                  .arg(QDir::toNativeSeparators(path)),
                              forms::vbExclamation);
                break;
            }
            // A damaged origin gets the general error box: the advice to repair the file and
            // repeat the import concerns only the file to be written.
            [[fallthrough]];
        default:
            bikeroutine::ShowError(e);
            break;
        }
    } catch (const std::exception &e) {
        // The same clean-up for errors that are not dao::Error; without it the file would stay
        // open exclusively after a failed check.
        if (db)
            db->Close();
        bikeroutine::ShowError(e);
    }
    return nullptr;
}

// Returns true only when open() was reached and returned true; each refusal and each error gives
// false, so the caller can stay on the page.
bool StepCheck(const QString &path, const std::function<bool(const QString &)> &open)
{
    SetMainPointer(forms::vbArrowHourglass);
    bool ok = false;
    try {
        // The empty branch is deliberate: ok stays false and no message appears. The tests run
        // from cheap to costly, so a missing "dati.txt" is refused for its format, not for its
        // absence.
        if (path.isEmpty()) {
        } else if (path.right(3) != QLatin1String("mdb")) {
            forms::MsgBox(QStringLiteral("Formato del file errato."), forms::vbExclamation);
        } else if (!QFileInfo(path).isFile()) {
            forms::MsgBox(QStringLiteral("Il file non esiste!"), forms::vbExclamation);
        } else {
            ok = open(path);
        }
    } catch (const std::exception &e) {
        // The pointer goes back to normal before the error box opens, so the box is not shown
        // under the hourglass. This path returns by itself and needs its own reset.
        SetMainPointer(forms::vbDefault);
        bikeroutine::ShowError(e);
        return false;
    }
    SetMainPointer(forms::vbDefault);
    return ok;
}

int16_t SampleCount(dao::Database &db, const QString &sampleTable, const QString &name)
{
    // The table name becomes part of the SQL text, since a parameter can stand only for a value;
    // it must therefore be a name from the program, not typed text. The climb or route name is
    // passed as a parameter, so an apostrophe in it needs no escaping.
    auto rs = db.OpenRecordset(QStringLiteral("SELECT Count(*) AS [NumCamp] FROM [") + sampleTable
                                   + QStringLiteral("] WHERE [IDPercorso] = ?"),
                               dao::dbOpenSnapshot, {name});
    // Count(*) without grouping gives one row even when nothing matches, so the field can be read
    // without testing for EOF; an unknown name counts 0.
    const int16_t n = vb::CInt(rs->Fields(QStringLiteral("NumCamp")).Value());
    rs->Close();
    return n;
}

// Meant to be called twice, before and after a job, and the two values compared. The two kinds
// give four entries in a fixed order: header tables with no fields to sum, sample tables with
// DistParz and Altezza.
QVariant ImportedState(dao::Database &db)
{
    QList<std::pair<QString, QStringList>> tables;
    for (const ImportKind *kind : {&ImportKind::Climbs(), &ImportKind::Routes()})
        tables << std::pair{kind->header, QStringList()}
               << std::pair{kind->samples, QStringList{QStringLiteral("DistParz"), QStringLiteral("Altezza")}};
    return dao::TablesState(db, tables);
}

void RethrowAt(const QString &place)
{
    try {
        // The bare throw raises the current error again so that the handlers below can sort it by
        // its real type. With no error being handled it would end the program.
        throw;
    } catch (const dao::Error &e) {
        // A new error of the same class with the same number and source is thrown, so callers that
        // choose by type or number, as OpenImportDb does, still work.
        throw dao::Error(e.Number(), e.Description() + QStringLiteral("\n\n") + place, e.Source());
    } catch (const vb::Error &e) {
        throw vb::Error(e.Number(), e.Description() + QStringLiteral("\n\n") + place, e.Source());
    } catch (const std::exception &e) {
        // Other exceptions do not keep their type: they go on as vb::Error with number 0. This
        // handler must stay last, so that it takes only what the two above do not.
        throw vb::Error(0, QString::fromLocal8Bit(e.what()) + QStringLiteral("\n\n") + place);
    }
}

// With "riga 3" the result reads "File: <path>, riga 3"; with nothing to add, the comma is left
// out too.
QString PlaceInFile(const QString &path, const QString &where)
{
    QString place = QStringLiteral("File: ") + QDir::toNativeSeparators(path);
    if (!where.isEmpty())
        place += QStringLiteral(", ") + where;
    return place;
}

// ---- Pages ----------------------------------------------------------------------------

int tw(int twips) { return forms::TwipsToPixelsX(twips); }

// "&Avanti >>" is announced as "Avanti >>". The test for empty comes after the "&" is removed, so
// a caption of "&" alone also falls back to the object name.
void Name(QWidget *control, const QString &name, const QString &accessible)
{
    control->setObjectName(name);
    QString a = accessible;
    a.remove(QLatin1Char('&'));
    control->setAccessibleName(a.isEmpty() ? name : a);
}

QWidget *MakePage(QWidget *owner, const QString &name, int widthTwips, int heightTwips)
{
    auto *page = new QWidget(owner);
    Name(page, name);
    page->setGeometry(0, 0, tw(widthTwips), tw(heightTwips));
    // Hidden explicitly, so that showing the owner does not show its pages as well; the wizard
    // must show the one it wants.
    page->hide();
    return page;
}

QLabel *MakePicture(QWidget *page, const QString &resource)
{
    auto *pic = new QLabel(page);
    // The name is built from the page's own, so the page must be named first, as MakePage does.
    Name(pic, page->objectName() + QStringLiteral("_Image"), QStringLiteral("Immagine"));
    pic->setPixmap(QIcon(resource).pixmap(tw(1200), tw(1200)));
    // The picture spans 240 to 1440 twips, which leaves a gap of 240 before the column at 1680
    // where the builders below put their texts and boxes.
    pic->setGeometry(tw(240), tw(240), tw(1200), tw(1200));
    pic->setAlignment(Qt::AlignCenter);
    return pic;
}

QLabel *MakeText(QWidget *page, const QStringList &lines, int x, int y, int w, int h, const QString &name)
{
    auto *l = new QLabel(lines.join(QLatin1Char('\n')), page);
    // The line breaks serve only the layout, so the accessible name joins the lines with spaces
    // and reads as one sentence.
    Name(l, name, lines.join(QLatin1Char(' ')));
    l->setGeometry(tw(x), tw(y), tw(w), tw(h));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QPushButton *MakeButton(QWidget *page, const QString &name, const QString &caption, int x, int y, int w, int h)
{
    auto *b = new QPushButton(caption, page);
    Name(b, name, caption);
    b->setGeometry(tw(x), tw(y), tw(w), tw(h));
    // In a dialog, an auto-default button would be pressed by Enter while it has the focus or
    // stands next in line.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *MakePathBox(QWidget *page, const QString &name, int x, int y, int w)
{
    auto *box = new QLineEdit(page);
    Name(box, name, QStringLiteral("Nome del file"));
    box->setGeometry(tw(x), tw(y), tw(w), tw(315));
    return box;
}

std::shared_ptr<dao::Workspace> CreateImportSpace()
{
    return dao::DBEngine::CreateWorkspace(QStringLiteral("ImportSpace"), QStringLiteral("admin"), QString());
}

void MakeDestinationPage(QWidget *page, QLineEdit *&txtDest, QPushButton *&cmdDest)
{
    MakePicture(page, QStringLiteral(":/shell/pictures/climb.svg"));
    MakeText(page,
             {QStringLiteral("Digitare il nome del file di destinazione,"),
              QStringLiteral("oppure effetuare la scelta aprendo la"), QStringLiteral("finestra di dialogo.")},
             1680, 360, 4200, 780, QStringLiteral("Text2"));
    // The box ends at 1680 + 3720 = 5400 twips, 60 short of the button at 5460. Both are 315 high,
    // so a change to one place or size needs the other to follow.
    txtDest = MakePathBox(page, QStringLiteral("txtDest"), 1680, 1380, 3720);
    txtDest->setAccessibleName(QStringLiteral("Nome del file di destinazione"));   // its page is "File di destinazione"
    cmdDest = MakeButton(page, QStringLiteral("cmdDest"), QStringLiteral("..."), 5460, 1380, 435, 315);
    // MakeButton has just set the accessible name to the caption "...", which tells a listener
    // nothing, so it is replaced afterwards.
    cmdDest->setAccessibleName(QStringLiteral("Scegli il file di destinazione"));
}

void MakeJobPage(QWidget *page, int statusY, QLabel *&Label1, forms::ProgressBar *&ProgressBar1)
{
    MakeText(page, {QStringLiteral("L'importazione potrebbe"), QStringLiteral("richiedere alcuni istanti.")}, 1680,
             240, 4200, 540, QStringLiteral("Text3"));
    Label1 = new QLabel(page);
    Name(Label1, QStringLiteral("Label1"), QStringLiteral("Stato"));
    Label1->setGeometry(tw(1680), tw(statusY), tw(4200), tw(285));
    ProgressBar1 = new forms::ProgressBar(page);
    Name(ProgressBar1, QStringLiteral("ProgressBar1"), QStringLiteral("Avanzamento"));
    // With statusY at 1200 the label covers 1200 to 1485 and the bar 1620 to 1875, so the page
    // needs at least 675 twips below statusY.
    ProgressBar1->setGeometry(tw(1680), tw(statusY + 420), tw(4200), tw(255));
    ProgressBar1->setTextVisible(false);
    // The bar stays hidden until the job shows it.
    ProgressBar1->hide();
}

void MakeResultsPage(QWidget *page, const QString &listName, QLabel *&Label2, QLabel *&Label3,
                     std::array<QListWidget *, 2> &lists)
{
    MakePicture(page, QStringLiteral(":/shell/pictures/summary.svg"));
    const QString captions[] = {QStringLiteral("Salite importate"), QStringLiteral("Percorsi importati")};
    // Holds the addresses of the caller's two pointers, so that the loop can fill them by index.
    QLabel **labels[] = {&Label2, &Label3};
    for (int i = 0; i < 2; ++i) {
        // The columns start at 1680 and 3840; each is 2040 wide, which leaves 120 twips between
        // them.
        const int x = 1680 + i * 2160;
        auto *l = new QLabel(page);
        // Index 0 becomes "Label2" and index 1 "Label3", matching the parameters. The labels have
        // no visible text until ShowResults sets it.
        Name(l, QStringLiteral("Label%1").arg(i + 2), captions[i]);
        l->setGeometry(tw(x), tw(240), tw(2040), tw(285));
        *labels[i] = l;
        lists[i] = new QListWidget(page);
        Name(lists[i], listName + QStringLiteral("(%1)").arg(i), captions[i]);
        lists[i]->setGeometry(tw(x), tw(540), tw(2040), tw(1980));
    }
}

// Takes the two labels made by MakeResultsPage, and replaces their whole text, so it can be called
// again after another import.
void ShowResults(QLabel *Label2, QLabel *Label3, int16_t climbs, int16_t routes)
{
    const std::pair<QLabel *, QString> shown[] = {
        {Label2, QStringLiteral("Salite importate: ") + QString::number(climbs)},
        {Label3, QStringLiteral("Percorsi importati: ") + QString::number(routes)}};
    for (const auto &[label, text] : shown) {
        label->setText(text);
        // The caption alone named it: the count must be heard as well.
        label->setAccessibleName(text);
    }
}

} // namespace tools
