/*
 * Converts an old database by filling a copy of the template and then swapping it into the old
 * file's place. Form_Load prepares the workspace and the job, cmd1Ffw_Click opens the old file and
 * the copy, and cmd2Converti_Click runs the copying phases in one transaction. The state shared
 * between these steps is OldDb, NewDb and TmpDbPath; a non-empty TmpDbPath means that a copy
 * exists which has not taken the old file's place and must be deleted on the way out. Rows with
 * unknown references are gathered in LeftOut and told after the swap.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/tools/frmConvert.h"

#include "main/shell/bikeroutine.h"
#include "main/tools/LongJob.h"
#include "main/tools/Maintenance.h"
#include "platform/dao/dao.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/vb/Files.h"
#include "platform/vb/vb.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace bikeroutine;

namespace {

QPushButton *button(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // The accessible name drops the mnemonic mark and the arrows: "&Avanti >>" becomes "Avanti".
    b->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1String(" >>")));
    return b;
}

QLabel *text(QWidget *parent, const QString &lines, const QString &name)
{
    auto *l = new QLabel(lines, parent);
    l->setObjectName(name);
    // Line breaks serve the layout only, so the accessible name joins the lines with spaces.
    l->setAccessibleName(QString(lines).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// A page: its decorative picture on the left, its controls beside it, its
// buttons in a row at the bottom.
QWidget *page(QWidget *parent, int index, const QList<QWidget *> &body, const QList<QWidget *> &buttons)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QStringLiteral("Picture1(%1)").arg(index));
    p->setAccessibleName(QStringLiteral("Pagina %1").arg(index + 1));
    auto *pic = new QLabel(p);
    pic->setObjectName(QStringLiteral("Image1(%1)").arg(index));
    pic->setAccessibleName(QStringLiteral("Immagine della pagina %1").arg(index + 1));
    pic->setPixmap(QIcon(QStringLiteral(":/shell/pictures/veloxia.svg")).pixmap(64, 64));
    pic->setAlignment(Qt::AlignTop);
    auto *v = new QVBoxLayout(p);
    auto *top = new QHBoxLayout;
    top->addWidget(pic);
    auto *col = new QVBoxLayout;
    for (QWidget *w : body)
        col->addWidget(w);
    col->addStretch(1);
    // The controls were created with the dialog as parent. Joining this layout to the page's makes
    // them children of the page, so hiding the page hides them too.
    top->addLayout(col, 1);
    v->addLayout(top, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget *b : buttons)
        row->addWidget(b);
    v->addLayout(row);
    return p;
}

} // namespace

frmConvert::frmConvert(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmConvert"));
    setModal(true);

    cmd1Ffw = button(this, QStringLiteral("&Avanti >>"), QStringLiteral("cmd1Ffw"));
    cmd1Exit = button(this, QStringLiteral("&Esci"), QStringLiteral("cmd1Exit"));
    Picture1[0] = page(this, 0,
                       {text(this, QStringLiteral("Utility per convertire le tabelle\n"
                                                  "utilizzate da Veloxia 1.0  nel\n"
                                                  "nuovo formato."),
                             QStringLiteral("Text1"))},
                       {cmd1Ffw, cmd1Exit});

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(QStringLiteral("Stato della conversione"));
    ProgressBar1 = new forms::ProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Avanzamento"));
    // The bar's room is kept while it is hidden, so the page does not jump.
    QSizePolicy keep = ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keep);
    ProgressBar1->hide();
    cmd2Exit = button(this, QStringLiteral("&Esci"), QStringLiteral("cmd2Exit"));
    cmd2Annulla = button(this, QStringLiteral("&Annulla"), QStringLiteral("cmd2Annulla"));
    cmd2Converti = button(this, QStringLiteral("&Converti"), QStringLiteral("cmd2Converti"));
    Picture1[1] = page(this, 1,
                       {text(this, QStringLiteral("La conversione potrebbe richiedere alcuni istanti."),
                             QStringLiteral("Text2")),
                        Label1, ProgressBar1},
                       {cmd2Exit, cmd2Annulla, cmd2Converti});

    cmd3Exit = button(this, QStringLiteral("&Fine"), QStringLiteral("cmd3Exit"));
    Picture1[2] = page(this, 2,
                       {text(this, QStringLiteral("Conversione correttamente\neseguita!"), QStringLiteral("Text3"))},
                       {cmd3Exit});

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    // Every page starts hidden; ShowPage, first called from Form_Load, reveals one.
    for (QWidget *p : Picture1) {
        v->addWidget(p);
        p->hide();
    }
    setMinimumWidth(440);

    connect(cmd1Ffw, &QPushButton::clicked, this, [this] { cmd1Ffw_Click(); });
    connect(cmd1Exit, &QPushButton::clicked, this, [this] { cmd1Exit_Click(); });
    connect(cmd2Converti, &QPushButton::clicked, this, [this] { cmd2Converti_Click(); });
    connect(cmd2Annulla, &QPushButton::clicked, this, [this] { cmd2Annulla_Click(); });
    connect(cmd2Exit, &QPushButton::clicked, this, [this] { cmd2Exit_Click(); });
    connect(cmd3Exit, &QPushButton::clicked, this, [this] { cmd3Exit_Click(); });
}

frmConvert::~frmConvert()
{
    CloseDatabases();
}

// Has to run before any button is used, since ConvertSpace and Job are null until here.
void frmConvert::Form_Load()
try {
    LoadFailed = false;
    setWindowTitle(QStringLiteral("Conversione del file ") + GetFileTitle(tools::ChosenPath()) + QStringLiteral("..."));
    OldDbPath = tools::ChosenPath();
    ConvertSpace = dao::DBEngine::CreateWorkspace(QStringLiteral("ConvertSpace"), QStringLiteral("admin"), QString());
    // The values follow the member order of LongJob::Page: no result lists, no options action, and
    // this dialog as the window that refuses to close during the run. Job keeps a reference to the
    // workspace, so ConvertSpace must not be replaced or destroyed while Job may still be used.
    Job = std::make_unique<tools::LongJob>(
        *ConvertSpace, tools::LongJob::Page{cmd2Converti, cmd2Exit, cmd2Annulla, Label1, ProgressBar1, {}, nullptr, this});
    ShowPage(0);
    // A fixed single border: the size of the largest page.
    QSize size;
    // expandedTo works on width and height separately: hints of 400x120 and 260x180 give 400x180,
    // which the 8-pixel margins below turn into 416x196.
    for (QWidget *p : Picture1)
        size = size.expandedTo(p->sizeHint());
    setFixedSize(size.grownBy(layout()->contentsMargins()));
    CenterForm(this);
} catch (...) {
    // The registry drops a form whose load fails; the error box comes first.
    LoadFailed = true;
    ShowError();
    throw;
}

void frmConvert::Form_Unload(bool &Cancel)
{
    // Form_Load opens no database and makes no copy, so after a failed load there is nothing to
    // release, and the unload must not be refused.
    if (LoadFailed)
        return;
    // The disabled start button serves as the sign of a running job: LongJob disables it for the
    // length of the run. Unloading then would close the databases under the copying loop.
    if (!cmd2Converti->isEnabled()) {
        Cancel = true;
        forms::Beep();
        return;
    }
    // The databases are closed before the copy is deleted, as NewDb may still have it open.
    CloseDatabases();
    // After a finished conversion the file is already in the old one's place.
    if (!TmpDbPath.isEmpty())
        dao::RemoveTemp(TmpDbPath);
}

// Escape takes the same way out as the exit buttons; QDialog's own reject would merely hide the
// dialog.
void frmConvert::reject()
{
    Unload();
}

void frmConvert::Unload()
{
    forms::Forms::unload(this);
}

// Exactly one page is visible for an index from 0 to 2; any other index hides them all.
void frmConvert::ShowPage(int index)
{
    for (int i = 0; i < int(Picture1.size()); ++i)
        Picture1[size_t(i)]->setVisible(i == index);
}

// The workspace is closed before the two database pointers are dropped. The ConvertSpace object
// itself is kept, because Job refers to it and OpenOldDb uses it again when the user makes another
// attempt.
void frmConvert::CloseDatabases()
{
    if (ConvertSpace)
        ConvertSpace->Close();
    OldDb.reset();
    NewDb.reset();
}

bool frmConvert::OpenOldDb(const QString &path)
{
    try {
        OldDb = ConvertSpace->OpenDatabase(path, true, false, DatabaseConnect());
        // Opening the table is the test: a file without Dati Salite throws here and is turned away
        // before the template is copied. No row is read.
        auto probe = OldDb->OpenRecordset(QStringLiteral("Dati Salite"), dao::dbOpenDynaset);
        probe->Close();
        return true;
    } catch (const std::exception &e) {
        // Whatever the failure, the old file is let go at once.
        if (OldDb)
            OldDb->Close();
        OldDb.reset();
        ShowError(e);
        return false;
    }
}

// On success both databases are open and page 1 is shown. Any failure leaves the wizard on page 0
// with the databases closed, so the user may press the button again.
void frmConvert::cmd1Ffw_Click()
try {
    // The new file is made beside the old one under a name of its own, never in
    // a fixed place where a file of the user's could be; copies that a killed
    // run left there go first.
    tools::ClearLeftovers(OldDbPath);
    const QString tmp = dao::TempPathBeside(vb::FollowLinks(OldDbPath));
    // The template is in the list as well, because it is read while tmp is written: all four names
    // must stand for different files.
    tools::CheckDistinctPaths({OldDbPath, tmp, tools::BackupPath(OldDbPath), TemplatePath()});
    // The old file is checked before anything is written: a file that is not
    // a database of ours leaves no trace.
    if (!OpenOldDb(OldDbPath))
        return;
    try {
        CopyTemplate(tmp);
        TmpDbPath = tmp;
        NewDb = ConvertSpace->OpenDatabase(TmpDbPath, true, false, DatabaseConnect());
    } catch (...) {
        // OldDb is open by now, so a failure must let it go as well as the new database, and
        // before the copy is deleted. The rethrow leaves the error box to the outer handler.
        CloseDatabases();
        if (!TmpDbPath.isEmpty())
            dao::RemoveTemp(TmpDbPath);
        TmpDbPath.clear();
        throw;
    }
    ShowPage(1);
    Label1->setText(QStringLiteral("Pronto"));
    // There is nothing to cancel yet; Run enables the button when the job starts.
    cmd2Annulla->setEnabled(false);
    cmd2Converti->setFocus();
} catch (...) {
    ShowError();
}

// Copies one table, or one query's result, row by row from the old file to the new one. Run's
// transaction covers all the phases, so nothing is committed here, and an exception leaves through
// the body to make the whole job fail. countSql and source must describe the same rows, because
// the loop counts to n and does not test for the end of the source.
void frmConvert::CopyPhase(tools::LongJob &job, const Phase &phase)
{
    // The caller's loop does not stop at a cancel; each remaining phase returns here instead.
    if (job.Cancelled())
        return;
    int16_t n;
    // A plain COUNT(*) answers with one row holding the number. The grouped query answers with a
    // row for each route, so its rows are counted instead: times on routes A, A and B give two
    // rows, and n is 2.
    if (phase.countSql.startsWith(QLatin1String("SELECT COUNT(*)"))) {
        n = vb::CInt(OldDb->OpenRecordset(phase.countSql, dao::dbOpenSnapshot)->Fields(0).Value());
    } else {
        auto rows = OldDb->OpenRecordset(phase.countSql, dao::dbOpenSnapshot);
        n = vb::CInt(GetRecordCount(*rows));
    }
    // An empty table is passed over before the target is opened or the status label and bar are
    // touched.
    if (n == 0)
        return;
    auto from = OldDb->OpenRecordset(phase.source, dao::dbOpenDynaset);
    auto to = NewDb->OpenRecordset(phase.target, dao::dbOpenDynaset);
    job.BeginPhase(phase.target, n);
    for (int done = 1; done <= n && !job.Cancelled(); ++done) {
        // A name twice in the old table is converted once; a missing name fails
        // the conversion, as it cannot be read as text.
        const bool known = !phase.uniqueName.isEmpty()
                           && TextFound(*to->Clone(), QStringLiteral("IDPercorso"),
                                        vb::CStr(from->Fields(phase.uniqueName).Value()));
        // The old format never checked that a time's athlete or climb exists:
        // such a row cannot enter the new file, but it must not stop the rest.
        const QString missing = known ? QString() : MissingReference(*from, phase);
        // Three ways for a row: left out with a note, copied, or dropped silently as a repeated
        // name. A repeated name skips the reference check, so it never appears in LeftOut.
        if (!missing.isEmpty()) {
            LeftOut << QStringLiteral("%1, riga %2 %3").arg(phase.target).arg(done).arg(missing);
        } else if (!known) {
            to->AddNew();
            // Source and target names may differ, as when Percorso is stored as IDPercorso.
            for (const auto &[src, dst] : phase.fields)
                to->Fields(dst) = from->Fields(src).Value();
            to->Update();
        }
        // Moves on for skipped rows too, so that done stays the 1-based number of the current
        // source row, which is the number LeftOut reports.
        from->MoveNext();
        // Events are served in here, so a click on the cancel button is seen by the loop's next
        // test.
        job.Done(done);
    }
    job.EndPhase();
}

// Returns an empty string when every reference of the row is null or found, otherwise the text
// that LeftOut shows. For athlete "A1", present, and climb "X", absent, it gives (atleta "A1",
// salita "X", date): salita sconosciuta. The lookup is made in NewDb, so the phase that fills a
// parent table has to run before the phases that refer to it.
QString frmConvert::MissingReference(dao::Recordset &from, const Phase &phase)
{
    QStringList row;
    QString missing;
    for (const Reference &r : phase.references) {
        const QVariant v = from.Fields(r.field).Value();
        // A null names nothing, so it does not count as missing and is left out of the text.
        if (v.isNull())
            continue;
        const QString name = vb::CStr(v);
        row << QStringLiteral("%1 \"%2\"").arg(r.what, name);
        // After the first missing reference the loop only collects names, so the text identifies
        // the row fully while giving a single reason.
        if (!missing.isEmpty())
            continue;
        // The name is bound as a parameter, so quotes in it cannot break the query. Table and
        // field names cannot be bound; they come from the constants in cmd2Converti_Click.
        auto parent = NewDb->OpenRecordset(QStringLiteral("SELECT [%1] FROM [%2] WHERE [%1] = ?").arg(r.key, r.table),
                                           dao::dbOpenSnapshot, {name});
        if (parent->EOF())
            missing = r.unknown;
        parent->Close();
    }
    if (missing.isEmpty())
        return QString();
    // The date is added only to help the user find the row: a source without a Data field, or with
    // a null in it, goes without.
    if (dao::Field *date = from.Fields().find(QStringLiteral("Data")); date && !date->IsNull())
        row << vb::CStr(date->Value());
    return QStringLiteral("(") + row.join(QStringLiteral(", ")) + QStringLiteral("): ") + missing;
}

void frmConvert::TellLeftOut() const
{
    if (LeftOut.isEmpty())
        return;
    // A long list is cut: the first rows tell the user what to look for.
    constexpr int kShown = 10;
    QStringList text;
    text << (LeftOut.size() == 1
                 ? QStringLiteral("Una riga non è stata convertita perché fa riferimento a dati che il file non "
                                  "contiene:")
                 : QStringLiteral("%1 righe non sono state convertite perché fanno riferimento a dati che il file "
                                  "non contiene:")
                       .arg(LeftOut.size()));
    text << LeftOut.mid(0, kShown);
    // With 13 rows left out, ten are listed and the last line counts the other 3.
    if (LeftOut.size() > kShown)
        text << QStringLiteral("... e altre %1.").arg(LeftOut.size() - kShown);
    text << QString() << QStringLiteral("Il file originale le contiene ancora: per conservarle, mantenere la copia "
                                        "di backup.");
    forms::MsgBox(text.join(QLatin1Char('\n')), forms::vbExclamation);
}

// The order of the phases matters: athletes and climbs come before the climb times, and routes
// before the training times, because MissingReference looks for the parents among the rows already
// converted. After a cancel or a failure the databases stay open on page 1, so the conversion can
// be started again or left with the exit button.
void frmConvert::cmd2Converti_Click()
{
    // Pairs each name with itself, for tables whose fields keep their names in the new layout.
    auto same = [](std::initializer_list<const char *> names) {
        QList<std::pair<QString, QString>> out;
        for (const char *n : names)
            out.append({QLatin1String(n), QLatin1String(n)});
        return out;
    };
    // Shared by both tables of times. The values are the field in the source row, the table and
    // key to search in the new file, the word for the thing, and the reason given when it is
    // absent. The two names can differ: a training time's Percorso is sought in IDPercorso.
    const Reference athlete{QStringLiteral("IDPersonale"), QStringLiteral("Dati Personali"),
                            QStringLiteral("IDPersonale"), QStringLiteral("atleta"), QStringLiteral("atleta sconosciuto")};
    // Routes exist in the old layout only as the names of training times: each
    // becomes a route whose length is the mean distance ridden on it.
    const Phase phases[] = {
        {QStringLiteral("SELECT COUNT(*) AS [NumeroDati] FROM [Dati Personali]"), QStringLiteral("Dati Personali"),
         QStringLiteral("Dati Personali"), QString(),
         same({"IDPersonale", "Cognome", "Nome", "Datanascita", "Peso", "Fqped", "Fcmax", "Pesobici", "Circonfruota",
               "Kmparziali"}),
         {}},
        {QStringLiteral("SELECT COUNT(*) AS [NumeroDati] FROM [Dati Salite]"), QStringLiteral("Dati Salite"),
         QStringLiteral("Dati Salite"), QStringLiteral("IDPercorso"),
         same({"IDPercorso", "Lunghezza", "Quotainiziale", "Quotafinale"}),
         {}},
        {QStringLiteral("SELECT COUNT(*) AS [NumeroDati] FROM [Tempi Salita]"), QStringLiteral("Tempi Salita"),
         QStringLiteral("Tempi Salita"), QString(),
         same({"IDPersonale", "IDPercorso", "Data", "Tempo", "Anteriore", "Posteriore"}),
         {athlete, {QStringLiteral("IDPercorso"), QStringLiteral("Dati Salite"), QStringLiteral("IDPercorso"),
                    QStringLiteral("salita"), QStringLiteral("salita sconosciuta")}}},
        {QStringLiteral("SELECT [Percorso], COUNT([Percorso]) AS [NumeroDati] FROM [Tempi Allenamento] GROUP BY [Percorso]"),
         QStringLiteral("SELECT [Percorso], avg([Distanza]) AS [Lunghezza] FROM [Tempi Allenamento]")
             + QStringLiteral("GROUP BY [Percorso]"),
         QStringLiteral("Dati Percorsi"), QStringLiteral("Percorso"),
         {{QStringLiteral("Percorso"), QStringLiteral("IDPercorso")}, {QStringLiteral("Lunghezza"), QStringLiteral("Lunghezza")}},
         {}},
        {QStringLiteral("SELECT COUNT(*) AS [NumeroDati] FROM [Tempi Allenamento]"),
         QStringLiteral("SELECT [IDPersonale],[Percorso],[Data],[Tempo] FROM [Tempi Allenamento]"),
         QStringLiteral("Tempi Allenamento"), QString(),
         {{QStringLiteral("IDPersonale"), QStringLiteral("IDPersonale")}, {QStringLiteral("Percorso"), QStringLiteral("IDPercorso")},
          {QStringLiteral("Data"), QStringLiteral("Data")}, {QStringLiteral("Tempo"), QStringLiteral("Tempo")}},
         {athlete, {QStringLiteral("Percorso"), QStringLiteral("Dati Percorsi"), QStringLiteral("IDPercorso"),
                    QStringLiteral("percorso"), QStringLiteral("percorso sconosciuto")}}},
    };
    const auto outcome = Job->Run([&](tools::LongJob &job) {
        // Emptied inside the run, so a second attempt after a cancel does not report the first
        // one's rows again.
        LeftOut.clear();
        for (const Phase &phase : phases)
            CopyPhase(job, phase);
    });

    switch (outcome) {
    case tools::LongJob::Outcome::Committed:
        // The run is over, so its catch no longer applies; errors from the swap and the questions
        // are shown by the handler at the end of this case.
        try {
            // The old file stays locked until the new one has taken its place.
            NewDb->Close();
            quint32 copied = 0;
            try {
                // SwapInNew needs the new file closed and the old one still open, which is why
                // only NewDb was closed before it.
                copied = tools::SwapInNew(*OldDb, TmpDbPath);
                // Lets go of the old file, now the backup, before AskKeepBackup may be told to
                // delete it.
                CloseDatabases();
            } catch (...) {
                CloseDatabases();
                // The old file is still in its place, whole; the wizard starts over.
                dao::RemoveTemp(TmpDbPath);
                // Keeps Form_Unload from deleting the copy again, and the next attempt from page 0
                // sets a new name.
                TmpDbPath.clear();
                ShowPage(0);
                throw;
            }
            // The copy now bears the old file's name, so there is no temporary file left for
            // Form_Unload to remove.
            TmpDbPath.clear();
            // The rows left out are told before the question whether to keep
            // the old file, which still holds them.
            TellLeftOut();
            // The backup question is the message of success.
            tools::AskKeepBackup(OldDbPath, copied);
            ShowPage(2);
            cmd3Exit->setFocus();
        } catch (...) {
            ShowError();
        }
        break;
    case tools::LongJob::Outcome::Cancelled:
        break;
    case tools::LongJob::Outcome::Failed:
        // The new Tempi Allenamento has IDPercorso where the old one has Percorso, so a file
        // already converted cannot answer the queries that name Percorso. This error number is
        // taken as the sign of that and gets its own message; other failures get the common error
        // box.
        if (Job->ErrorNumber() == dao::errUnknownName)
            forms::MsgBox(QStringLiteral("Il database è già  nel nuovo formato."), forms::vbExclamation);
        else
            Job->ShowFailure();
        break;
    }
}

void frmConvert::cmd2Annulla_Click()
{
    // Sets a flag and returns at once. The click arrives while Done is serving events inside Run,
    // so the rollback happens later, after CopyPhase has left its loop and the body has returned.
    Job->RequestCancel();
}

void frmConvert::cmd1Exit_Click()
{
    Unload();
}

// Disabled by the job while it runs, so this click comes before a run or after one that was
// cancelled or failed; Form_Unload then deletes the unused copy.
void frmConvert::cmd2Exit_Click()
{
    Unload();
}

void frmConvert::cmd3Exit_Click()
{
    // Reached after a completed swap, when the databases are closed and TmpDbPath is empty.
    Unload();
}
