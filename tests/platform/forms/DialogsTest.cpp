/*
 * Exercises message boxes, input boxes and the common dialogs with nobody at the screen. Scripted
 * tests queue their answers first and then call the dialogs, which take the answers in that order
 * and record what they would have shown. Qt tests install a QtDialogs handler, post a zero timer
 * that works the real modal dialog from inside its own event loop, and put the previous handler
 * back before the local one goes out of scope. The timer has to be posted before the dialog call,
 * since that call returns only once the dialog has ended. A few checks call the helper functions
 * directly and open nothing.
 */
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/QtDialogs.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace forms;

namespace {

// Unscripted dialogs become test failures rather than aborts.
struct Script : ScriptedDialogs
{
    Script()
    {
        // ADD_FAILURE marks the test as failed but does not leave it, so the dialog call still
        // returns an answer and the later checks run.
        setOnUnexpected([](const QString &what) { ADD_FAILURE() << qPrintable(what); });
    }
};

using testenv::errorOf;

} // namespace

TEST(MsgBox, AnswersFromTheScriptAndRecordsWhatWasShown)
{
    Script d;
    // Answers are used first in, first out: vbNo goes to the print question, vbOK to the second
    // box.
    d.msgBox(vbNo).msgBox(vbOK);
    EXPECT_EQ(MsgBox("Desideri la stampa?", vbYesNoCancel + vbQuestion), vbNo);
    EXPECT_EQ(MsgBox("Fatto.", vbInformation, "Titolo"), vbOK);
    ASSERT_EQ(d.shown().size(), 2);
    EXPECT_EQ(d.shown()[0].prompt, "Desideri la stampa?");
    // The style is recorded as the plain sum the caller passed: vbYesNoCancel 3 + vbQuestion 32 =
    // 35.
    EXPECT_EQ(d.shown()[0].style, 35);
    EXPECT_EQ(d.shown()[0].title, App::Title());   // no title given: the program's
    EXPECT_EQ(d.shown()[1].title, "Titolo");
    // Zero left over proves that both queued answers were consumed, so no expected box was
    // skipped.
    EXPECT_EQ(d.remaining(), 0);
}

TEST(MsgBox, ButtonsOfEachStyleAndWhatEscapeAnswers)
{
    struct Case { int style; QList<int> results; int escape; int defaultButton; };
    // The style is a sum of independent parts that have to be separated again: 3 + 32 + 512 gives
    // three buttons, an icon that changes none of these results, and the third button as default.
    // Escape answers Cancel where the box has one and OK where OK is the only button; 0 means that
    // Escape has no answer.
    const Case cases[] = {
        {vbOKOnly, {vbOK}, vbOK, 1},
        {vbOKCancel + vbDefaultButton2, {vbOK, vbCancel}, vbCancel, 2},
        {vbAbortRetryIgnore, {vbAbort, vbRetry, vbIgnore}, 0, 1},
        {vbYesNoCancel + vbQuestion + vbDefaultButton3, {vbYes, vbNo, vbCancel}, vbCancel, 3},
        {vbYesNo + vbExclamation, {vbYes, vbNo}, 0, 1},
        {vbRetryCancel + vbCritical, {vbRetry, vbCancel}, vbCancel, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MsgBoxResults(c.style), c.results) << c.style;
        EXPECT_EQ(MsgBoxEscapeResult(c.style), c.escape) << c.style;
        EXPECT_EQ(MsgBoxDefaultButton(c.style), c.defaultButton) << c.style;
    }
}

TEST(MsgBox, UnscriptedOrWrongDialogsAreReportedAndNeverBlock)
{
    // Uses the base class instead of Script because the mismatches are wanted here: Script would
    // turn each one into a test failure, while this handler collects them for checking.
    ScriptedDialogs d;
    QStringList failures;
    d.setOnUnexpected([&](const QString &w) { failures << w; });
    // Nothing scripted: reported, answered as Escape would.
    EXPECT_EQ(MsgBox("Eliminare?", vbOKCancel), vbCancel);
    // An answer of the wrong kind, a prompt that does not match, a button the box lacks.
    d.open("/tmp/x.mdb");
    // The queued ShowOpen answer is the wrong kind and must be discarded as well as reported. If
    // it stayed at the head of the queue, the next box would complain about ShowOpen again instead
    // of about "Salvare".
    EXPECT_EQ(MsgBox("Altro", vbOKOnly), vbOK);
    d.msgBox(vbYes, "Salvare");
    MsgBox("Uscire?", vbYesNo);
    // vbOK is a valid answer in general, but a vbYesNo box has no such button, so the script has
    // to check the answer against the style.
    d.msgBox(vbOK);
    MsgBox("Uscire?", vbYesNo);
    ASSERT_EQ(failures.size(), 4);
    EXPECT_TRUE(failures[0].contains("no answer left"));
    EXPECT_TRUE(failures[1].contains("expected ShowOpen"));
    EXPECT_TRUE(failures[2].contains("Salvare"));
    EXPECT_TRUE(failures[3].contains("not a button"));
}

TEST(MsgBox, QtBoxHasItalianButtonsAndHonoursTheDefaultButton)
{
    QtDialogs qt;
    // The handler is shared by the whole process and qt is a local, so the old pointer is kept and
    // put back before qt is destroyed.
    DialogHandler *old = setDialogHandler(&qt);
    QStringList texts;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    // Runs inside the modal loop that MsgBox starts. Capturing locals by reference works because
    // MsgBox is still on the stack at that moment.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        title = box->windowTitle();
        icon = box->icon();
        // Clicks whatever the box holds as its default instead of a button chosen by name. Getting
        // vbNo back therefore shows that vbDefaultButton2 picked the second of Yes, No, Cancel.
        box->defaultButton()->click();
    });
    const int r = MsgBox("Salita <b>Col</b>: continuare?", vbYesNoCancel + vbQuestion + vbDefaultButton2);
    setDialogHandler(old);
    EXPECT_EQ(r, vbNo);
    EXPECT_EQ(format, Qt::PlainText);   // a name with markup shows as typed
    // Qt lists the buttons in layout order, which differs between platforms. Sorting removes that
    // difference; the ampersand sorts before letters, so "Annulla" comes last.
    texts.sort();
    EXPECT_EQ(texts, QStringList({"&No", "&Sì", "Annulla"}));
    EXPECT_EQ(title, App::Title());
    EXPECT_EQ(icon, QMessageBox::Question);
}

TEST(InputBox, TypedTextOrEmptyOnCancel)
{
    Script d;
    // The second argument is checked against the prompt, and a part of it is enough: "Nome"
    // accepts "Nome della salita:". The cancel that follows must give empty text.
    d.inputBox("Stelvio", "Nome").inputBoxCancel();
    EXPECT_EQ(InputBox("Nome della salita:", "", "x"), "Stelvio");
    EXPECT_EQ(InputBox("Nome della salita:"), "");
    EXPECT_EQ(d.shown()[0].defaultText, "x");
}

TEST(Beep, CountedByTheScript)
{
    Script d;
    Beep();
    Beep();
    EXPECT_EQ(d.beeps(), 2);
}

TEST(CommonDialog, CancelRaisesOnlyWithCancelErrorAndKeepsTheProperties)
{
    Script d;
    CommonDialog dlg;
    dlg.FileName = "prima.mdb";
    dlg.FilterIndex = 2;
    // The two cancels are tied to a dialog kind, so ShowOpen must take the first and ShowColor the
    // second.
    d.cancel(ScriptedDialogs::Kind::Open).cancel(ScriptedDialogs::Kind::Color);
    dlg.ShowOpen();   // CancelError off: just returns
    EXPECT_EQ(dlg.FileName, "prima.mdb");
    dlg.CancelError = true;
    dlg.Color = 0x123456;
    // errorOf turns the raised error into its number. The colour and the filter index are checked
    // afterwards because a cancelled dialog must not write back any property.
    EXPECT_EQ(errorOf([&] { dlg.ShowColor(); }), vb::errUserCancel);
    EXPECT_EQ(dlg.Color, 0x123456);
    EXPECT_EQ(dlg.FilterIndex, 2);
}

TEST(CommonDialog, OpenSetsNameTitleIndexAndTheCurrentFolder)
{
    testenv::Scratch dir;
    const QString path = dir.file("gara.mdb");
    // ShowOpen moves the current folder of the whole process. The starting folder is kept so that
    // it can be restored before the second half, which then has a known folder to find unchanged.
    const QString before = QDir::currentPath();
    Script d;
    CommonDialog dlg;
    dlg.DialogTitle = "Apri...";
    dlg.Filter = "Veloxdb file (*.mdb)|*.mdb|Tutti (*.*)|*.*|";
    dlg.FilterIndex = 1;
    dlg.Flags = cdlOFNFileMustExist + cdlOFNHideReadOnly;
    // Answers with filter 2 while the property holds 1, so the later check can pass only if the
    // chosen index is written back.
    d.open(path, 2);
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName, QDir::toNativeSeparators(path));
    EXPECT_EQ(dlg.FileTitle, "gara.mdb");
    EXPECT_EQ(dlg.FilterIndex, 2);
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(dlg.LastDir(), QDir(dir.path()).absolutePath());
    ASSERT_EQ(d.shown().size(), 1);
    // The flags are recorded as the style: cdlOFNFileMustExist 4096 + cdlOFNHideReadOnly 4 = 4100.
    EXPECT_EQ(d.shown()[0].style, 4100);
    EXPECT_EQ(d.shown()[0].title, "Apri...");
    // With the no-change flag the current folder stays.
    QDir::setCurrent(before);
    dlg.Flags |= cdlOFNNoChangeDir;
    d.open(dir.file("altro.mdb"));
    dlg.ShowOpen();
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(CommonDialog, SaveAddsTheDefaultExtensionOnlyToANameWithout)
{
    testenv::Scratch dir;
    Script d;
    CommonDialog dlg;
    dlg.DefaultExt = "bmp";
    dlg.Flags = cdlOFNNoChangeDir;
    // The first name has no extension and becomes "profilo.bmp"; the second already has one, so
    // DefaultExt must leave "profilo.jpg" alone.
    d.save(dir.file("profilo")).save(dir.file("profilo.jpg"));
    dlg.ShowSave();
    EXPECT_EQ(dlg.FileTitle, "profilo.bmp");
    dlg.ShowSave();
    EXPECT_EQ(dlg.FileTitle, "profilo.jpg");
}

TEST(CommonDialog, MultipleChoiceIsFolderThenNamesAndMustFitMaxFileSize)
{
    testenv::Scratch dir;
    Script d;
    CommonDialog dlg;
    dlg.Flags = cdlOFNAllowMultiselect | cdlOFNNoChangeDir;
    dlg.MaxFileSize = 4096;
    d.open(QStringList{dir.file("a.txt"), dir.file("b.txt")});
    dlg.ShowOpen();
    // Built from a QChar because the literal "\0" would convert to an empty string and the
    // separators would vanish from the expected value.
    const QString nul(QChar(0));
    EXPECT_EQ(dlg.FileName, QDir::toNativeSeparators(QDir(dir.path()).absolutePath()) + nul + "a.txt" + nul + "b.txt");
    // SelectedFiles goes the opposite way: it joins the folder at the front of FileName to each
    // name after it and gives full paths again.
    EXPECT_EQ(dlg.SelectedFiles(), QStringList({dir.file("a.txt"), dir.file("b.txt")}));
    // The names do not fit: an error, and the previous choice stays.
    const QString kept = dlg.FileName;
    // Too small whatever the scratch folder is called: "c.txt", a separator and "d.txt" already
    // take 11 characters. The size has to be checked before FileName is assigned, or the earlier
    // choice would be lost.
    dlg.MaxFileSize = 10;
    d.open(QStringList{dir.file("c.txt"), dir.file("d.txt")});
    EXPECT_EQ(errorOf([&] { dlg.ShowOpen(); }), 20476);
    EXPECT_EQ(dlg.FileName, kept);
}

TEST(CommonDialog, FontAndPrinterAnswers)
{
    Script d;
    CommonDialog dlg;
    dlg.FontName = "Arial";
    dlg.FontUnderline = true;
    dlg.Flags = cdlCFScreenFonts;   // no effects: underline and colour are not offered
    // The answer says underline off and strikethrough on, the opposite of what the dialog object
    // holds. Without cdlCFEffects both must be ignored, while face, size and bold are still taken
    // over.
    d.font("Times New Roman", 12, true, false, false, true, 255);
    dlg.ShowFont();
    EXPECT_EQ(dlg.FontName, "Times New Roman");
    EXPECT_EQ(dlg.FontSize, 12);
    EXPECT_TRUE(dlg.FontBold);
    EXPECT_TRUE(dlg.FontUnderline);
    EXPECT_FALSE(dlg.FontStrikethru);
    // With the effects flag set, the same kind of answer now has to change underline,
    // strikethrough and colour.
    dlg.Flags = cdlCFScreenFonts | cdlCFEffects;
    d.font("Arial", 10, false, true, false, true, 255);
    dlg.ShowFont();
    EXPECT_FALSE(dlg.FontUnderline);
    EXPECT_TRUE(dlg.FontStrikethru);
    EXPECT_EQ(dlg.Color, 255);
    d.printer(2, 1, 3);
    dlg.ShowPrinter();
    EXPECT_EQ(dlg.Copies, 2);
    EXPECT_EQ(dlg.ToPage, 3);
}

TEST(CommonDialog, FilterTextsBecomeQtNameFilters)
{
    // The input is description and pattern pairs split by bars; Qt wants the patterns in
    // parentheses, separated by spaces. A pattern already in the description must not appear
    // twice, semicolons inside it become spaces, a trailing bar adds no entry, and empty text
    // gives an empty list.
    struct Case { QString filter; QStringList expected; };
    const Case cases[] = {
        {"Veloxdb file (*.mdb)|*.mdb|", {"Veloxdb file (*.mdb)"}},
        {"Immagini (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg", {"Immagini (*.bmp)", "Jpeg (*.jpg)"}},
        {"Cardio|*.hrm;*.txt", {"Cardio (*.hrm *.txt)"}},
        {"Immagini (*.bmp;*.gif)|*.bmp;*.gif", {"Immagini (*.bmp *.gif)"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QtDialogs::nameFilters(c.filter), c.expected) << qPrintable(c.filter);
}

TEST(CommonDialog, QtFontDialogAcceptedUnchangedKeepsTheFaceThatDraws)
{
    QtDialogs qt;
    DialogHandler *old = setDialogHandler(&qt);
    CommonDialog dlg;
    dlg.FontName = "Times New Roman";
    dlg.FontSize = 10;
    // Makes a dialog that ends as cancelled raise an error, so it cannot pass for an accepted one
    // that changed nothing.
    dlg.CancelError = true;
    // The requested face may not be installed. QFontInfo reports the family Qt really draws with,
    // which is the one the dialog is expected to return.
    const QString drawn = QFontInfo(QFont("Times New Roman")).family();
    QTimer::singleShot(0, [] { QMetaObject::invokeMethod(QApplication::activeModalWidget(), "accept"); });
    dlg.ShowFont();
    // OK without a change gives back the face the program was drawing with,
    // not the first family of the dialog's list.
    EXPECT_EQ(dlg.FontName, drawn);
    EXPECT_EQ(QFontInfo(QFont(dlg.FontName)).family(), drawn);
    EXPECT_DOUBLE_EQ(dlg.FontSize, 10);
    setDialogHandler(old);
}

// With the Italian dialogs the font dialog used to select the first style of
// the face (Bold, Italic...) whatever the font was, so OK without a change
// made a regular font bold or italic.
TEST(CommonDialog, QtFontDialogAcceptedUnchangedKeepsBoldAndItalic)
{
    QTranslator italian;
    // Loaded and asserted before anything is installed, so leaving the test here changes no
    // process-wide state.
    ASSERT_TRUE(italian.load(QLocale(QLocale::Italian, QLocale::Italy), "qtbase", "_",
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QApplication::installTranslator(&italian);
    QtDialogs qt;
    DialogHandler *old = setDialogHandler(&qt);
    CommonDialog dlg;
    dlg.CancelError = true;
    dlg.Flags = cdlCFScreenFonts | cdlCFEffects;
    for (const char *face : {"Arial", "Times New Roman", "Liberation Sans", "DejaVu Sans"}) {
        // Counts through the four combinations with bit 0 as bold and bit 1 as italic: 0 is
        // regular, 1 bold, 2 italic, 3 both.
        for (int style = 0; style < 4; ++style) {
            dlg.FontName = face;
            dlg.FontSize = 10;
            dlg.FontBold = style & 1;
            dlg.FontItalic = style & 2;
            // Start as the opposite of what is expected, so the checks fail if the timer never
            // reads the dialog.
            bool shownBold = !dlg.FontBold, shownItalic = !dlg.FontItalic;
            QTimer::singleShot(0, [&] {
                auto *fd = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
                ASSERT_NE(fd, nullptr);
                shownBold = fd->currentFont().bold();
                shownItalic = fd->currentFont().italic();
                QMetaObject::invokeMethod(fd, "accept");
            });
            dlg.ShowFont();
            // What the dialog showed is checked apart from what came back, which tells a wrong
            // initial selection from a wrong result.
            EXPECT_EQ(shownBold, bool(style & 1)) << face << " " << style;
            EXPECT_EQ(shownItalic, bool(style & 2)) << face << " " << style;
            EXPECT_EQ(dlg.FontBold, bool(style & 1)) << face << " " << style;
            EXPECT_EQ(dlg.FontItalic, bool(style & 2)) << face << " " << style;
        }
    }
    setDialogHandler(old);
    // An installed translator acts on the whole application, so it is taken out again to keep
    // Italian texts from reaching later tests.
    QApplication::removeTranslator(&italian);
}

TEST(CommonDialog, QtFileDialogTakesTheSetUpAndGivesBackTheChoice)
{
    testenv::Scratch dir;
    // The file has to exist because the dialog runs with cdlOFNFileMustExist. The temporary QFile
    // creates it empty and closes it at the end of the statement.
    QFile(dir.file("uno.mdb")).open(QIODevice::WriteOnly);
    QtDialogs qt;
    DialogHandler *old = setDialogHandler(&qt);
    CommonDialog dlg;
    dlg.DialogTitle = "Apri Tabella Veloxia...";
    dlg.Filter = "Tutti (*.*)|*.*|Veloxdb (*.mdb)|*.mdb";
    dlg.FilterIndex = 2;
    dlg.InitDir = dir.path();
    dlg.Flags = cdlOFNFileMustExist | cdlOFNHideReadOnly | cdlOFNNoChangeDir;
    dlg.CancelError = true;
    QString title, filter;
    QTimer::singleShot(0, [&] {
        auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(fd, nullptr);
        title = fd->windowTitle();
        filter = fd->selectedNameFilter();
        fd->selectFile("uno.mdb");
        // Called by name because accept is protected in QFileDialog; the meta-object call is not
        // bound by C++ access.
        QMetaObject::invokeMethod(fd, "accept");
    });
    dlg.ShowOpen();
    EXPECT_EQ(title, "Apri Tabella Veloxia...");
    EXPECT_EQ(filter, "Veloxdb (*.mdb)");
    // Canonical paths are compared because separators and symbolic links on the way to the scratch
    // folder may make two spellings of the same file differ.
    EXPECT_EQ(QFileInfo(dlg.FileName).canonicalFilePath(), QFileInfo(dir.file("uno.mdb")).canonicalFilePath());
    EXPECT_EQ(dlg.FileTitle, "uno.mdb");
    EXPECT_EQ(dlg.FilterIndex, 2);
    // Cancel with the cancel error on.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(errorOf([&] { dlg.ShowOpen(); }), vb::errUserCancel);
    EXPECT_EQ(dlg.FileTitle, "uno.mdb");
    setDialogHandler(old);
}

TEST(InputBox, QtBoxOffersTheDefaultAndCancelGivesEmptyText)
{
    QtDialogs qt;
    DialogHandler *old = setDialogHandler(&qt);
    QString shownText;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shownText = dlg->textValue();
        EXPECT_EQ(dlg->cancelButtonText(), "Annulla");
        dlg->setTextValue("Mortirolo");
        QMetaObject::invokeMethod(dlg, "accept");
    });
    EXPECT_EQ(InputBox("Nome:", "Nuova salita", "Gavia"), "Mortirolo");
    EXPECT_EQ(shownText, "Gavia");
    // Rejects a box whose default is "Gavia": cancelling has to give empty text, not the default.
    QTimer::singleShot(0, [] { QMetaObject::invokeMethod(QApplication::activeModalWidget(), "reject"); });
    EXPECT_EQ(InputBox("Nome:", "", "Gavia"), "");
    setDialogHandler(old);
}

TEST(CommonDialog, FontFlagsNarrowTheListOfFaces)
{
    // The print dialog asks for printer fonts that write Latin text (0x10402).
    const QString latin = QFontDatabase::writingSystemName(QFontDatabase::Latin);
    // QFontDialog offers no accessor for its writing system list, so the box is found among the
    // child widgets as the first combo box with more than one entry.
    auto writingSystem = [](QFontDialog &fd) {
        for (QComboBox *c : fd.findChildren<QComboBox *>())
            if (c->count() > 1)
                return c;
        // The cast gives both returns the same type; with a bare nullptr the lambda's return type
        // could not be deduced.
        return static_cast<QComboBox *>(nullptr);
    };
    QFontDialog ansi;
    // Works on a dialog that is never shown, so no timer or handler is needed. The three flags add
    // up to 0x10000 + 0x400 + 0x2 = 0x10402.
    forms::QtDialogs::restrictFonts(ansi, forms::cdlCFForceFontExist | forms::cdlCFANSIOnly | forms::cdlCFPrinterFonts);
    QComboBox *c = writingSystem(ansi);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->currentText(), latin);
    EXPECT_FALSE(c->isEnabled());

    QFontDialog any;
    // Fixed pitch is a separate restriction: it sets a Qt option and must leave the writing system
    // free to choose.
    forms::QtDialogs::restrictFonts(any, forms::cdlCFFixedPitchOnly);
    EXPECT_TRUE(any.testOption(QFontDialog::MonospacedFonts));
    ASSERT_NE(writingSystem(any), nullptr);
    EXPECT_TRUE(writingSystem(any)->isEnabled());
}
