/*
 * Runs the main window as a user would: a test queues the answers of the coming dialogs, loads the
 * window, triggers a menu item or button and then reads the caption, the status panel, DbBike and
 * the stored settings. The answer must be queued before the action, since the dialog is asked for
 * while the action runs. dialogs->shown() keeps every dialog in order, so tests look at its last
 * entry or count from a noted size. Several tests unload and load the window again in the same
 * program folder to act out a restart; the fixture unloads whatever window is left at the end.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

// The main window driven through its controls: start-up and shutdown, the
// toolbar setting, new/open/close, the open errors, the recent-file list, the
// font file, the importer launch and the links.
#include "shell_fixture.h"

#include "platform/desktop/desktop.h"
#include "platform/forms/Forms.h"
#include "platform/profile/profile.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

using namespace bikeroutine;
using Kind = forms::ScriptedDialogs::Kind;

namespace {
// The caption with no database open: the program name and its blank stay, the database title after
// them is empty.
const QString kNoDb = QStringLiteral("Veloxia ");

// Paths of the visible recent items, top to bottom. The full path is read from the item's data.
// Item 0 is left out because it holds no path: it is shown or hidden together with the list.
QStringList visibleRecent(MDIfrmBike *w)
{
    QStringList out;
    for (int i = 1; i <= 4; ++i) {
        if (w->mnuRecent[i]->isVisible())
            out << w->mnuRecent[i]->data().toString();
    }
    return out;
}

// The stored order of the recent list: each digit names the setting that holds a path, newest
// first. "21" means the path under "2" was added last. Empty when nothing has been stored.
QString mru()
{
    return registry::GetSetting(App::EXEName(), QStringLiteral("Recent"), QStringLiteral("MRUList"));
}
} // namespace


TEST_F(ShellTest, FirstStartShowsAnEmptyMaximisedWindowWithOnlyNewAndOpen)
{
    // Without a settings file the window must fall back on its defaults, here a visible toolbar.
    QFile::remove(folder.file(App::EXEName().toLower() + ".ini"));
    loadWindow();
    EXPECT_EQ(w->Caption(), kNoDb);
    EXPECT_EQ(status(), " Pronto");
    EXPECT_TRUE(w->mnuBar[1]->isChecked());
    EXPECT_FALSE(w->Toolbar1->isHidden());
    EXPECT_TRUE(w->pctMain->isHidden());
    EXPECT_FALSE(w->mnuRecent[0]->isVisible());
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    // Loading makes the program folder the current one. The canonical form is compared because the
    // scratch folder may lie behind a symbolic link.
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());

    // The nine buttons in order, with their captions and tooltips; only New and Open enabled.
    const QStringList keys = {"New", "Open", "Print", "Find", "SortAsc", "SortDes", "Filter", "DataFilter", "RemoveFilter"};
    QStringList seen;
    // Separators are actions of the toolbar too, and are left out so that the order of the real
    // buttons can be compared.
    for (QAction *a : w->Toolbar1->actions())
        if (!a->isSeparator())
            seen << a->objectName();
    EXPECT_EQ(seen, keys);
    for (const QString &k : keys) {
        ASSERT_TRUE(control<QToolButton>(k)) << k.toStdString();
        EXPECT_EQ(w->Button(k)->isEnabled(), k == "New" || k == "Open") << k.toStdString();
    }
    EXPECT_EQ(w->Button("Find")->toolTip(), "Ricerca dati.");
    EXPECT_EQ(w->Button("New")->toolTip(), "Crea una nuova tabella Veloxia");
    EXPECT_TRUE(w->Button("RemoveFilter")->isCheckable());
    for (int i : {0, 2, 3, 5, 6, 7})
        EXPECT_FALSE(w->mnuTool[i]->isEnabled());
    EXPECT_FALSE(w->mnuPrint->isEnabled());
    EXPECT_FALSE(w->mnuExportTxt->isEnabled());
    EXPECT_EQ(w->cmdGrimpeur->toolTip(), "Best Grimpeur");
    // Asks whether the panel is hidden in its own right, whatever the state of the window around
    // it.
    EXPECT_FALSE(w->Panel(2)->isVisibleTo(w.get()));
    for (const char *k : {"n_vimo", "l_vimo", "b_vimo", "Find1", "SortDesc"})
        EXPECT_FALSE(w->ImageList1Picture(k).isNull()) << k;
}

TEST_F(ShellTest, ToolbarSettingSurvivesRestartAndNonsenseMeansShown)
{
    loadWindow();
    // Turns the toolbar off; the new state is looked up in the settings file after the unload.
    w->mnuBar_Click(1);
    EXPECT_TRUE(w->Toolbar1->isHidden());
    unloadWindow();
    // Hidden is stored as "0" and shown as "-1".
    EXPECT_EQ(profile::GetIniString(ini(), "Settings", "MDIfrmBikeToolbarvis", "?"), "0");

    loadWindow();
    EXPECT_FALSE(w->mnuBar[1]->isChecked());
    EXPECT_TRUE(w->Toolbar1->isHidden());
    action("mnuBar(1)")->trigger();
    EXPECT_FALSE(w->Toolbar1->isHidden());
    unloadWindow();
    EXPECT_EQ(profile::GetIniString(ini(), "Settings", "MDIfrmBikeToolbarvis", "?"), "-1");

    profile::WriteIniString(ini(), "Settings", "MDIfrmBikeToolbarvis", "banana");
    loadWindow();
    // A value that is not a number must not hide the toolbar, or a damaged file would leave the
    // user without it.
    EXPECT_TRUE(w->mnuBar[1]->isChecked());
    EXPECT_FALSE(w->Toolbar1->isHidden());
}

TEST_F(ShellTest, NewProposesAFreeNameAndOpensTheTemplateCopy)
{
    loadWindow();
    const QString path = folder.file("Veloxdb1.mdb");
    dialogs->save(path);
    // Noted before the click, because the window sets its own title, filter and flags on this
    // dialog, which other commands use as well.
    const QString title = w->cmDlg1->DialogTitle, filter = w->cmDlg1->Filter;
    const int flags = w->cmDlg1->Flags;
    QTest::mouseClick(control<QToolButton>("New"), Qt::LeftButton);
    // The shared dialog is given back as found: a later font dialog has no
    // "Nome della nuova tabella..." for a title.
    EXPECT_EQ(w->cmDlg1->DialogTitle, title);
    EXPECT_EQ(w->cmDlg1->Filter, filter);
    EXPECT_EQ(w->cmDlg1->Flags, flags);

    const auto &shown = dialogs->shown().at(0);
    EXPECT_EQ(shown.kind, Kind::Save);
    EXPECT_EQ(shown.title, "Nome della nuova tabella...");
    // The proposed name carries no extension; the default extension "mdb" is given separately.
    EXPECT_EQ(shown.fileName, "Veloxdb1");
    EXPECT_EQ(shown.style, 6);
    EXPECT_EQ(shown.filter, "Veloxdb file (*.mdb)|*.mdb|");
    EXPECT_EQ(shown.defaultExt, "mdb");
    EXPECT_EQ(w->Caption(), "Veloxia Veloxdb1");
    EXPECT_FALSE(w->pctMain->isHidden());
    EXPECT_EQ(status(), " Pronto");
    ASSERT_TRUE(DbBike);
    // The table comes from the template copy, so the new file was not just created empty.
    EXPECT_TRUE(DbBike->HasTable("CampioniSalite"));
    EXPECT_EQ(visibleRecent(w.get()), QStringList{path});

    // "Chiudi tabella" brings the empty state back.
    fire(w->mnuFileItem[2]);
    EXPECT_EQ(w->Caption(), kNoDb);
    EXPECT_TRUE(w->pctMain->isHidden());
}

TEST_F(ShellTest, NewOverAnExistingFileReplacesItOnlyWhenTheCopyStands)
{
    loadWindow();
    const QString path = folder.file("Veloxdb3.mdb");
    {
        // The inner block closes the file, so its bytes are on disk and the handle is gone before
        // the window replaces it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vecchio contenuto");
    }
    dialogs->save(path);
    fire(action("mnuFileItem(0)"));
    EXPECT_EQ(w->Caption(), "Veloxia Veloxdb3");
    ASSERT_TRUE(DbBike);
    EXPECT_TRUE(DbBike->HasTable("Dati Salite"));
    // Exactly one file with this name in it may remain: neither a working copy nor a saved old
    // version is left beside the new database.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).filter("Veloxdb3").size(), 1) << QDir(folder.path()).entryList(QDir::Files).join(" ").toStdString();
}

TEST_F(ShellTest, OpenReportsEachBadFileAndChangesNothing)
{
    // Wrong password, a database without the current tables, and text named .mdb.
    const QString wrongPwd = folder.file("altro.mdb");
    // The password differs from the one in DatabaseConnect(), so the open fails before any table
    // is looked at.
    dao::DBEngine::Workspaces(0).CreateDatabase(wrongPwd, ";PWD=un'altra")->Close();
    const QString oldLayout = folder.file("vecchio.mdb");
    {
        // Here the password is the program's own and one table exists, so the file opens and is
        // then refused for its layout.
        auto db = dao::DBEngine::Workspaces(0).CreateDatabase(oldLayout, DatabaseConnect());
        db->Execute("CREATE TABLE [Dati Salite] ([IDPercorso] TEXT(250))");
        db->Close();
    }
    const QString text = folder.file("testo.mdb");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Questo non e' un database.\n");
    }
    // An empty title means that the title of the box is not checked for that case.
    struct Case { QString path, message, title; };
    const Case cases[] = {
        {wrongPwd, "Database non supportato !!!", "Password Error."},
        {oldLayout, QString::fromUtf8("Si è tentato di aprire un database non supportato dal programma!!!\n"
                                      "Se il database è stato creato con la precedente versione di Veloxia\n"
                                      "utilizzare l'utility nel menu strumenti per la conversione."),
         QString()},
        {text, "Formato file non valido!", "Open File Error..."},
    };
    loadWindow();
    for (const Case &c : cases) {
        dialogs->open(c.path).msgBox(forms::vbOK);
        // Each round must add two entries, the file dialog at index before and the message box at
        // before + 1.
        const int before = dialogs->shown().size();
        fire(action("mnuFileItem(1)"));
        ASSERT_EQ(dialogs->shown().size(), before + 2) << c.path.toStdString();
        const auto &box = dialogs->shown().at(before + 1);
        EXPECT_EQ(box.prompt, c.message);
        if (!c.title.isEmpty())
            EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(forms::MsgBoxIcon(box.style), forms::vbCritical);
        EXPECT_EQ(w->Caption(), kNoDb);
        EXPECT_TRUE(w->pctMain->isHidden());
        EXPECT_EQ(status(), " Pronto");
        // A file that failed to open must not enter the recent list.
        EXPECT_TRUE(mru().isEmpty());
    }
    // A file held by someone else: the error box with the engine's own text.
    const QString held = makeDatabase("occupato.mdb");
    // Opened for exclusive use, so the window's own attempt must fail while holder lives. This
    // gives the general error box with an exclamation mark, not one of the three special messages
    // above.
    auto holder = dao::DBEngine::Workspaces(0).OpenDatabase(held, true, false, DatabaseConnect());
    dialogs->open(held).msgBox(forms::vbOK);
    fire(action("mnuFileItem(1)"));
    EXPECT_EQ(forms::MsgBoxIcon(dialogs->shown().last().style), forms::vbExclamation);
    EXPECT_FALSE(dialogs->shown().last().prompt.isEmpty());
    EXPECT_EQ(w->Caption(), kNoDb);
    EXPECT_TRUE(mru().isEmpty());
    holder->Close();

    // The file of the previous version is not left open: it can be opened again at once.
    EXPECT_NO_THROW(dao::DBEngine::Workspaces(0).OpenDatabase(oldLayout, true, false, DatabaseConnect())->Close());
}

TEST_F(ShellTest, OpenOfANewNameCreatesItAndAMissingTemplateCreatesNothing)
{
    loadWindow();
    const QString fresh = folder.file("nuova.mdb");
    dialogs->open(fresh);
    fire(action("mnuFileItem(1)"));
    // The last entry is the file dialog itself: creating a database under a new name asks nothing
    // more.
    EXPECT_EQ(dialogs->shown().last().style, 8196);
    EXPECT_EQ(w->Caption(), "Veloxia nuova");
    EXPECT_TRUE(QFileInfo(fresh).isFile());

    QFile::remove(folder.file("DataBike.dat"));
    const QString other = folder.file("altra.mdb");
    dialogs->save(other).msgBox(forms::vbOK);
    fire(action("mnuFileItem(0)"));
    const auto &box = dialogs->shown().last();
    EXPECT_EQ(forms::MsgBoxIcon(box.style), forms::vbExclamation);
    EXPECT_TRUE(box.prompt.contains("DataBike.dat"));
    EXPECT_FALSE(QFileInfo::exists(other));
    // The database opened before is gone from the caption: it is closed even though the new one
    // could not be made.
    EXPECT_EQ(w->Caption(), kNoDb);
    // Still the single entry of the first database; the failed one added nothing.
    EXPECT_EQ(mru(), "1");

    // Agreeing to overwrite a database when the template is gone leaves the old file as it was.
    dialogs->save(fresh).msgBox(forms::vbOK);
    fire(action("mnuFileItem(0)"));
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    EXPECT_NO_THROW(dao::DBEngine::Workspaces(0).OpenDatabase(fresh, true, false, DatabaseConnect())->Close());
    // The pattern ends in a star so that a leftover with something added after ".mdb" would be
    // found too.
    EXPECT_EQ(QDir(folder.path()).entryList({"*.mdb*"}, QDir::Files), QStringList{"nuova.mdb"});
}

TEST_F(ShellTest, CancelledOpenLeavesNoDatabaseOpen)
{
    const QString db = makeDatabase("uno.mdb");
    // The database comes in through the command line, which uses up no dialog answer.
    loadWindow(db);
    EXPECT_EQ(w->Caption(), "Veloxia uno");
    dialogs->cancel(Kind::Open);
    fire(action("mnuFileItem(1)"));
    EXPECT_EQ(w->Caption(), kNoDb);
    // Choosing to open another database gives up the current one even if the choice is then
    // cancelled. DbBike may be empty or closed; both mean that nothing is open.
    EXPECT_FALSE(DbBike && DbBike->IsOpen());
}

// Even after another window left the shared dialog's cancel setting off, a
// cancelled "Nuova tabella..." or "Apri..." creates and opens nothing.
TEST_F(ShellTest, ACancelledFileChoiceNeverCreatesOrOpensAnything)
{
    loadWindow();
    for (const char *item : {"mnuFileItem(0)", "mnuFileItem(1)"}) {
        // With this off, a cancelled dialog returns normally instead of raising an error, so the
        // window cannot rely on the error to notice it. It is set again in each round because a
        // command may change it.
        w->cmDlg1->CancelError = false;
        dialogs->cancel(QLatin1String(item) == QLatin1String("mnuFileItem(0)") ? Kind::Save : Kind::Open);
        fire(action(item));
        EXPECT_EQ(w->Caption(), kNoDb) << item;
        // Shows that the dialog really came up and was cancelled; an item that did nothing would
        // leave the answer in the queue.
        EXPECT_EQ(dialogs->remaining(), 0) << item;
    }
    // Proposed names start with "Veloxdb", so a file made from the proposal in spite of the cancel
    // would show here.
    EXPECT_TRUE(QDir(folder.path()).entryList({"Veloxdb*"}, QDir::Files).isEmpty());
}

TEST_F(ShellTest, CommandLineOpensAnExistingFileOnly)
{
    // Unlike a new name in the open dialog, a missing file on the command line is neither created
    // nor reported.
    loadWindow(folder.file("manca.mdb"));
    EXPECT_EQ(w->Caption(), kNoDb);
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.file("manca.mdb")));
}

TEST_F(ShellTest, RecentListFillsAndReordersAcrossFiveDatabases)
{
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths << makeDatabase(QStringLiteral("db%1.mdb").arg(i));
    loadWindow();
    // The list holds four paths. The fifth database takes over the setting of the oldest, "1", and
    // that digit moves to the front: "4321" becomes "1432".
    const QStringList expected = {"1", "21", "321", "4321", "1432"};
    for (int i = 0; i < 5; ++i) {
        dialogs->open(paths[i]);
        fire(action("mnuFileItem(1)"));
        EXPECT_EQ(mru(), expected[i]);
    }
    EXPECT_EQ(registry::GetSetting(App::EXEName(), "Recent", "1"), paths[4]);
    // Read through "1432" the paths are db5, db4, db3, db2; db1 has been overwritten.
    EXPECT_EQ(visibleRecent(w.get()), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
    EXPECT_TRUE(w->mnuRecent[0]->isVisible());

    // Reopening a held path through its item moves nothing.
    fire(action("mnuRecent(3)"));
    EXPECT_EQ(w->Caption(), "Veloxia db3");
    // Item 3 is db3, stored under "3". It opens, but the order stays "1432" and does not become
    // "3142".
    EXPECT_EQ(mru(), "1432");

    // The list is read back at the next start.
    unloadWindow();
    loadWindow();
    EXPECT_EQ(visibleRecent(w.get()), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
}

TEST_F(ShellTest, RecentPathDifferingInCaseIsANewEntry)
{
    const QString lower = makeDatabase("prova.mdb");
    // The two names differ in the first letter alone and must be two files, so the test needs a
    // file system that tells case apart.
    const QString upper = makeDatabase("Prova.mdb");
    loadWindow(lower);
    dialogs->open(upper);
    fire(action("mnuFileItem(1)"));
    // The path from the command line was stored first, under "1"; a comparison ignoring case would
    // have left the list at "1".
    EXPECT_EQ(mru(), "21");
    EXPECT_EQ(visibleRecent(w.get()), (QStringList{upper, lower}));
}

TEST_F(ShellTest, RecentItemWhoseFileIsGoneKeepsTheOpenDatabase)
{
    const QString gone = makeDatabase("sparito.mdb");
    const QString kept = makeDatabase("resta.mdb");
    loadWindow(gone);
    dialogs->open(kept);
    fire(action("mnuFileItem(1)"));
    // Removed after both paths were stored, so the item is still in the menu while its file is
    // missing.
    QFile::remove(gone);

    dialogs->msgBox(forms::vbOK);
    fire(action("mnuRecent(2)"));
    const auto &box = dialogs->shown().last();
    EXPECT_EQ(box.prompt, QString::fromUtf8("La tabella selezionata è inesistente."));
    EXPECT_EQ(forms::MsgBoxIcon(box.style), forms::vbExclamation);
    // The missing file is noticed before the open database is given up, unlike a cancelled open
    // dialog, which leaves none open.
    EXPECT_EQ(w->Caption(), "Veloxia resta");
    EXPECT_TRUE(DbBike && DbBike->IsOpen());
    // The entry of the missing file stays where it was.
    EXPECT_EQ(visibleRecent(w.get()), (QStringList{kept, gone}));
}

TEST_F(ShellTest, NonsenseRecentListReadsAsEmpty)
{
    // Setting "1" does hold a path, but "9x1" is not a valid order. The list is dropped as a whole
    // and the readable "1" is not picked out of it.
    registry::SaveSetting(App::EXEName(), "Recent", "MRUList", "9x1");
    registry::SaveSetting(App::EXEName(), "Recent", "1", "/non/esiste.mdb");
    loadWindow();
    EXPECT_FALSE(w->mnuRecent[0]->isVisible());
    const QString db = makeDatabase("nuovo.mdb");
    dialogs->open(db);
    fire(action("mnuFileItem(1)"));
    // The new database starts the list over at "1" and replaces the old path stored there.
    EXPECT_EQ(mru(), "1");
    EXPECT_EQ(visibleRecent(w.get()), QStringList{db});
}

TEST_F(ShellTest, FontFileIsWrittenWhenAbsentAndRemovedOnlyWhenThisRunWroteIt)
{
    const QString font = folder.file("Liqucry4.ttf");
    loadWindow();
    if (!QFileInfo::exists(font))
        GTEST_SKIP() << "built without the display font";
    EXPECT_EQ(w->FontFile, font);
    // The cards ask for the face by its role name.
    EXPECT_FALSE(QFont::substitutes("LiquidCrystal").isEmpty());
    unloadWindow();
    EXPECT_FALSE(QFileInfo::exists(font));
    // The substitute name is registered for the whole application, so the unload has to take it
    // back along with the file.
    EXPECT_TRUE(QFont::substitutes("LiquidCrystal").isEmpty());

    // A copy left by a run that was killed is the program's own: removed at the end.
    loadWindow();
    // The window is dropped without MDIForm_Unload(), so the font file stays behind.
    w.reset();   // no shutdown, as when the process is killed
    ASSERT_TRUE(QFileInfo::exists(font));
    loadWindow();
    unloadWindow();
    EXPECT_FALSE(QFileInfo::exists(font));

    // A file of that name that was already there is left alone.
    {
        QFile f(font);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Same name, other contents: the next run must not take this file for a copy of its own.
        f.write("font dell'utente");
    }
    loadWindow();
    unloadWindow();
    ASSERT_TRUE(QFileInfo::exists(font));
    QFile f(font);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The contents are compared too, since a file overwritten with the program's font would pass
    // the test for existence.
    EXPECT_EQ(f.readAll(), QByteArray("font dell'utente"));
}

TEST_F(ShellTest, ShutdownClosesTheDatabaseAndShowsTheBusyText)
{
    const QString db = makeDatabase("chiusura.mdb");
    loadWindow(db);
    ASSERT_TRUE(DbBike);
    // Keeps a handle of its own, so the state of the database can be asked for after the window
    // has let go of it.
    auto held = DbBike;
    // Goes through the window's close event, as the user's close button does, and not through the
    // fixture's direct call of MDIForm_Unload().
    w->close();
    EXPECT_FALSE(held->IsOpen());
    EXPECT_EQ(status(), "Chiusura programma. Attendere...");
    // With w empty the fixture does not unload a window that has already shut down.
    w.reset();
    // The file is free again.
    EXPECT_NO_THROW(dao::DBEngine::Workspaces(0).OpenDatabase(db, true, false, DatabaseConnect())->Close());
}

TEST_F(ShellTest, ExitWithADataWindowOpenUnloadsItFirst)
{
    const QString db = makeDatabase("uscita.mdb");
    loadWindow(db);
    // Changes a setting first, so that the value read at the end shows that the settings were
    // saved on this way out too.
    w->mnuBar_Click(1);
    QTest::mouseClick(control<QToolButton>("btnDatiGenerali(1)"), Qt::LeftButton);
    ASSERT_TRUE(forms::Forms::isLoaded("frmDatiSal"));
    // The big buttons give way to the data window while it is open.
    EXPECT_TRUE(w->pctMain->isHidden());
    auto held = DbBike;
    QTest::mouseClick(control<QToolButton>("cmdExit"), Qt::LeftButton);
    // The data window works on the open database, so it must be gone once the database has been
    // closed.
    EXPECT_FALSE(forms::Forms::isLoaded("frmDatiSal"));
    EXPECT_FALSE(held->IsOpen());
    EXPECT_EQ(profile::GetIniString(ini(), "Settings", "MDIfrmBikeToolbarvis", "?"), "0");
    w.reset();
}

TEST_F(ShellTest, ImporterMissingGivesItsMessage)
{
    loadWindow();
    dialogs->msgBox(forms::vbOK);
    action("mnuImport")->trigger();
    const auto &box = dialogs->shown().last();
    // The fixture's program folder holds no importer. The message names the folder where the
    // program looked for it.
    EXPECT_EQ(box.prompt, "Il programma per l'importazione dei dati deve trovarsi in:\n" + folder.path()
                              + ". Impossibile eseguire l'utility.");
    EXPECT_EQ(forms::MsgBoxIcon(box.style), forms::vbCritical);
}

TEST_F(ShellTest, ImporterStartsWithoutArgumentsAndWithoutWaiting)
{
    // A stand-in importer that records its arguments and folder.
    const QString marker = folder.file("avviato.txt");
    {
        QFile f(folder.file("pulsefetch"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes the number of its arguments and its current folder, for example
        // "0:/tmp/x", to the marker file.
        f.write(QStringLiteral("#!/bin/sh\necho \"$#:$(pwd)\" > '%1'\n").arg(marker).toUtf8());
        // A file written this way has no execute permission, and without it the importer could not
        // be started.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    loadWindow();
    action("mnuImport")->trigger();
    EXPECT_TRUE(dialogs->shown().isEmpty());
    // The importer runs on its own: wait for the line it writes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testenv::FileBytes(marker).endsWith('\n'); }, 30000));
    QFile m(marker);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    // Zero arguments, and the program folder as the current one.
    EXPECT_EQ(QString::fromUtf8(m.readAll()).trimmed(), "0:" + QDir(folder.path()).canonicalPath());
}

TEST_F(ShellTest, ToolItemsAskForTheFileAndStopOnCancel)
{
    loadWindow();
    struct Case { QAction *item; QString title; QString tool; };
    const Case cases[] = {{w->mnuRipara, "Nome del Database da Riparare...", "frmRepair"},
                          {w->mnuCompatta, "Nome del Database da Compattare...", "frmCompact"},
                          {w->mnuConverti, "Nome del Database da Convertire...", "frmConvert"}};
    const QString db = makeDatabase("strumento.mdb");
    for (const Case &c : cases) {
        dialogs->open(db);
        // The tool comes up modally on the chosen file; it is closed at once.
        QString tool;
        // trigger() does not return while the tool is open, because the tool runs its own event
        // loop. The timer fires inside that loop and closes the tool from there.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                // Stopped first, so that it cannot fire again while the tool is being unloaded.
                poll.stop();
                tool = m->objectName();
                forms::Forms::unload(m);
            }
        });
        poll.start(5);
        c.item->trigger();
        EXPECT_EQ(tool, c.tool);
        const auto &d = dialogs->shown().last();
        EXPECT_EQ(d.title, c.title);
        EXPECT_EQ(d.style, 4100);
        EXPECT_EQ(d.initDir, folder.path());
        // The chosen path stays in the shared dialog's FileName.
        EXPECT_EQ(w->cmDlg1->FileName, db);
        dialogs->cancel(Kind::Open);
        // After the cancel no tool may open: the timer is already stopped, so nothing would close
        // it and this call would not return.
        c.item->trigger();
    }
    // Three tools with two file dialogs each, one answered and one cancelled.
    EXPECT_EQ(dialogs->shown().size(), 6);
}

TEST_F(ShellTest, LinksOpenTheConfiguredTargetsAndReportAFailure)
{
    QList<QUrl> opened;
    // The opener reads this by reference, so changing it later makes the next link fail.
    bool ok = true;
    desktop::setOpener([&](const QUrl &u) {
        opened << u;
        return ok;
    });
    loadWindow();
    // Written after the window was loaded, so the address must be read when the item is chosen and
    // not at start-up.
    profile::WriteIniString(ini(), "Settings", "HomePageUrl", "https://esempio.it/veloxia");
    action("mnuHomePage")->trigger();
    action("mnuMail")->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), "https://esempio.it/veloxia");
    EXPECT_EQ(opened[1].scheme(), "mailto");
    EXPECT_TRUE(opened[1].toString().contains("subject=Veloxia"));

    // From here on the opener reports failure, and the window must say so with a critical box.
    ok = false;
    dialogs->msgBox(forms::vbOK);
    action("mnuHomePage")->trigger();
    EXPECT_EQ(forms::MsgBoxIcon(dialogs->shown().last().style), forms::vbCritical);
    desktop::setOpener({});
}

TEST_F(ShellTest, HelpOpensContentsAndSearch)
{
    loadWindow();
    // Two answers, one for each of the two menu items below.
    dialogs->help().help();
    action("mnuGuida(0)")->trigger();
    action("mnuGuida(1)")->trigger();
    ASSERT_EQ(dialogs->shown().size(), 2);
    EXPECT_EQ(dialogs->shown()[0].helpCommand, 3);
    EXPECT_EQ(dialogs->shown()[1].helpCommand, 261);
    EXPECT_EQ(dialogs->shown()[1].helpFile, "Veloxia.hlp");
}

TEST_F(ShellTest, PrinterSetupUsesTheSharedDialog)
{
    loadWindow();
    dialogs->printer();
    action("mnuSetPrint")->trigger();
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->shown()[0].kind, Kind::Printer);
    EXPECT_EQ(dialogs->shown()[0].style, 64);
    EXPECT_TRUE(w->cmDlg1->PrinterDefault);
}

// A screen reader hears each big button by its own name, the exit button too.
TEST_F(ShellTest, EveryBigButtonHasAnAccessibleNameOfItsOwn)
{
    loadWindow();
    QStringList names;
    for (QToolButton *b : w->pctMain->findChildren<QToolButton *>()) {
        // The name read aloud is the tooltip, so changing one means changing both.
        EXPECT_EQ(b->accessibleName(), b->toolTip()) << b->objectName().toStdString();
        names << b->accessibleName();
    }
    EXPECT_EQ(names.size(), 10);
    EXPECT_TRUE(names.contains("Uscita"));
    names.removeDuplicates();
    // Ten names before and after removing duplicates, so no two buttons share one.
    EXPECT_EQ(names.size(), 10);
}

TEST_F(ShellTest, FileMenuListsTheOpenChildWindows)
{
    loadWindow();
    auto *child = new QWidget;
    child->setWindowTitle(" Prestazioni in Salita");
    // The area wraps the widget in a subwindow and takes ownership, so the test does not delete
    // it.
    w->mdiArea->addSubWindow(child)->show();
    // The window list is made when the menu is about to open. The signal is sent by hand, so no
    // popup has to be shown.
    emit w->mnuFile->aboutToShow();
    QStringList items;
    for (QAction *a : w->mnuFile->actions())
        items << a->text();
    // The '&' makes the digit the shortcut key. The title itself starts with a blank, and the item
    // has just one between number and text.
    EXPECT_EQ(items.last(), "&1 Prestazioni in Salita");
    // Shown again, the list is rebuilt, not repeated.
    emit w->mnuFile->aboutToShow();
    int count = 0;
    for (QAction *a : w->mnuFile->actions())
        count += a->text().contains("Prestazioni") ? 1 : 0;
    EXPECT_EQ(count, 1);
}
