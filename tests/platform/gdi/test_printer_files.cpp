// A printed document's file: written beside its target and put in its place
// only when complete, never a database, and a document that fails or is
// dropped leaves the old file as it was. Both ways a PDF document is made:
// drawn through the printer's painter, and written by the own PDF writer.
#include "platform/gdi/PdfPrint.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/Files.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "tests/support/DamagedDb.h"
#include "tests/support/testenv.h"

#ifdef EOF
#undef EOF
#endif
#include "platform/dao/dao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace gdi;

namespace {

// What is in a folder, hidden files included.
QStringList names(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// One document of some text, drawn the painter's way or the own writer's.
void draw(PdfPrint &print, int lines = 3)
{
    Surface &s = print.surface();
    s.FontName(QStringLiteral("Times New Roman"));
    s.FontSize(12);
    for (int i = 0; i < lines; ++i) {
        s.CurrentX(1440);
        s.CurrentY(1440 + 300 * (i % 40));
        print.Print(QStringLiteral("Passo dello Stelvio, riga %1").arg(i));
        if (i % 40 == 39)
            print.NewPage();
    }
    print.Line(0, 0, 2880, 2880);
}

// The vb::Error a call raises (number and text), or 0 and nothing.
std::pair<int, QString> failure(const std::function<void()> &f)
{
    try {
        f();
    } catch (const vb::Error &e) {
        return {e.Number(), e.Description()};
    }
    return {0, QString()};
}

class PrinterFiles : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (!CurrentPrinter().IsPdf())
            GTEST_SKIP() << "a real printer is installed";
        PdfPrint::OwnWriter(GetParam());
    }
    void TearDown() override
    {
        PdfPrint::OwnWriter(true);
        CurrentPrinter().SetOutputFileName(QString());
    }
    testenv::Scratch dir;
};

} // namespace

// A database, open here or closed, is refused as the document's file with the
// message that says so, before anything is written: the database is as it
// was and still works, and nothing is left beside it.
TEST_P(PrinterFiles, ADatabaseIsNeverTheDocumentsFile)
{
    Printer &p = CurrentPrinter();
    const QString open = dir.file(QStringLiteral("aperto.mdb"));
    const QString closed = dir.file(QStringLiteral("chiuso.mdb"));
    auto &ws = dao::DBEngine::Workspaces(0);
    auto db = ws.CreateDatabase(open);
    db->Execute(QStringLiteral("CREATE TABLE [T] ([A] LONG)"));
    db->Execute(QStringLiteral("INSERT INTO [T] VALUES (7)"));
    ws.CreateDatabase(closed)->Close();
    const QByteArray closedBefore = testenv::FileBytes(closed);
    const QStringList before = names(dir.path());

    for (const QString &target : {open, closed}) {
        SCOPED_TRACE(target.toStdString());
        p.SetOutputFileName(target);
        PdfPrint print(p);
        const auto [number, text] = failure([&] { draw(print); });
        EXPECT_EQ(number, vb::errPathFileAccess);
        EXPECT_EQ(text, vb::DatabaseTargetRefusal(target));
        EXPECT_FALSE(p.HasDocument());
        EXPECT_EQ(names(dir.path()), before);
        // The next document to a good name goes through.
        p.SetOutputFileName(dir.file(QStringLiteral("buono.pdf")));
        draw(print);
        print.EndDoc();
        EXPECT_TRUE(testenv::FileBytes(dir.file(QStringLiteral("buono.pdf"))).startsWith("%PDF"));
        QFile::remove(dir.file(QStringLiteral("buono.pdf")));
    }
    auto rs = db->OpenRecordset(QStringLiteral("SELECT [A] FROM [T]"), dao::dbOpenSnapshot);
    EXPECT_EQ(rs->Fields()(0).Value().toInt(), 7);
    rs->Close();
    db->Close();
    EXPECT_EQ(testenv::FileBytes(closed), closedBefore);
}

// A document that cannot be written in full (the disk takes no more), or
// whose file cannot take the target's place, or that is dropped midway:
// the old file stays byte for byte, the user is told why, and no new file
// is left beside it.
TEST_P(PrinterFiles, AFailedOrDroppedDocumentLeavesTheOldFile)
{
    Printer &p = CurrentPrinter();
    const QString old = dir.file(QStringLiteral("vecchio.pdf"));
    testenv::PutFile(old, "%PDF-1.4 il documento di prima\n");
    const QString folder = dir.file(QStringLiteral("cartella.pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    testenv::PutFile(folder + QStringLiteral("/dentro.txt"), "resta");
    const QStringList before = names(dir.path());
    p.SetOutputFileName(old);
    PdfPrint print(p);

    // Files of this process may grow to 4 KB only: the write fails midway.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto full = failure([&] {
        draw(print, 400);
        print.EndDoc();
    });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(full.first, vb::errPathFileAccess);
    EXPECT_TRUE(full.second.contains(QStringLiteral("Il file precedente non è stato modificato")))
        << full.second.toStdString();
    EXPECT_FALSE(p.HasDocument());
    EXPECT_EQ(testenv::FileBytes(old), "%PDF-1.4 il documento di prima\n");
    EXPECT_EQ(names(dir.path()), before);

    // Dropped midway.
    draw(print);
    print.KillDoc();
    EXPECT_EQ(testenv::FileBytes(old), "%PDF-1.4 il documento di prima\n");
    EXPECT_EQ(names(dir.path()), before);

    // A target the finished file cannot be renamed over: a folder of that name.
    p.SetOutputFileName(folder);
    const auto renamed = failure([&] {
        draw(print);
        print.EndDoc();
    });
    EXPECT_EQ(renamed.first, vb::errPathFileAccess);
    EXPECT_TRUE(renamed.second.contains(QStringLiteral("Il file precedente non è stato modificato")))
        << renamed.second.toStdString();
    EXPECT_EQ(testenv::FileBytes(folder + QStringLiteral("/dentro.txt")), "resta");
    EXPECT_EQ(names(dir.path()), before);

    // A whole document takes the old file's place.
    p.SetOutputFileName(old);
    draw(print);
    print.EndDoc();
    EXPECT_EQ(p.LastOutputFile(), old);
    EXPECT_TRUE(testenv::FileBytes(old).endsWith("%%EOF\n"));
    EXPECT_EQ(names(dir.path()), before);
}

// A named file that is not a PDF (a database whose header was damaged, a
// picture, a text) is replaced only after a Yes to the question that names
// it; No leaves it byte for byte with nothing beside it. A PDF, an empty
// file and a new name are written without a question.
TEST_P(PrinterFiles, AFileThatIsNoPdfIsReplacedOnlyWhenTheUserSaysSo)
{
    Printer &p = CurrentPrinter();
    forms::ScriptedDialogs dialogs;
    dialogs.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    const QString damaged = dir.file(QStringLiteral("Bici.mdb"));
    testenv::HeaderDamagedDb(damaged);
    ASSERT_FALSE(vb::IsDatabaseFile(damaged));
    const QString picture = dir.file(QStringLiteral("foto.pdf"));
    testenv::PutFile(picture, QByteArray("\xFF\xD8\xFF\xE0 JFIF", 9));
    const QString text = dir.file(QStringLiteral("note.txt"));
    testenv::PutFile(text, "appunti\r\n");
    PdfPrint print(p);
    for (const QString &target : {damaged, picture, text}) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray before = testenv::FileBytes(target);
        const QStringList files = names(dir.path());
        p.SetOutputFileName(target);
        dialogs.msgBox(forms::vbNo, vb::ReplaceQuestion(target, vb::FileKind::Pdf));
        const auto [number, why] = failure([&] { draw(print); });
        EXPECT_EQ(number, vb::errPathFileAccess);
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(target))) << why.toStdString();
        EXPECT_EQ(dialogs.shown().last().style, forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2);
        EXPECT_FALSE(p.HasDocument());
        EXPECT_EQ(testenv::FileBytes(target), before);
        EXPECT_EQ(names(dir.path()), files);
    }
    // Yes: the document takes the damaged file's place.
    p.SetOutputFileName(damaged);
    dialogs.msgBox(forms::vbYes, QDir::toNativeSeparators(damaged));
    draw(print);
    print.EndDoc();
    EXPECT_TRUE(testenv::FileBytes(damaged).startsWith("%PDF-"));
    // No question for a PDF or an empty file.
    const QString empty = dir.file(QStringLiteral("vuoto.pdf"));
    testenv::PutFile(empty, QByteArray());
    for (const QString &target : {damaged, empty}) {
        p.SetOutputFileName(target);
        draw(print);
        print.EndDoc();
        EXPECT_TRUE(testenv::FileBytes(target).startsWith("%PDF-"));
    }
    EXPECT_EQ(dialogs.remaining(), 0);
    EXPECT_EQ(dialogs.shown().size(), 4);
}

INSTANTIATE_TEST_SUITE_P(PainterAndOwnWriter, PrinterFiles, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "OwnWriter" : "Painter");
                         });
