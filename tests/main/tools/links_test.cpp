// Compaction, repair and conversion of a database the user reaches through a
// symbolic link: the file the link names is replaced, the link stays a link,
// and the backup or the damaged copy goes beside the file it was made of.
#include "maint_fixture.h"

#include "main/tools/frmCompact.h"
#include "main/tools/frmConvert.h"
#include "main/tools/frmRepair.h"
#include "support/DamagedDb.h"
#include "support/V10Db.h"

#include <QPushButton>

#include <unistd.h>

using testenv::SampleDb;

namespace {

// A link at `link` whose text is `to`, as `ln -s to link` makes it.
void symlink(const QString &to, const QString &link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(link).constData()), 0);
}

QByteArray linkText(const QString &link)
{
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buf, sizeof buf);
    return n < 0 ? QByteArray() : QByteArray(buf, int(n));
}

} // namespace

TEST_F(MaintTest, EveryJobOnALinkReplacesTheFileItNamesAndKeepsTheLink)
{
    // The folder d holds the link Bici.mdb; the file is d/real/Bici.mdb.
    struct Links
    {
        const char *what;
        std::function<void(const testenv::Scratch &d)> make;
        QStringList links;   // every link on the way, from d
    };
    const Links kinds[] = {
        {"an absolute link", [](const testenv::Scratch &d) { symlink(d.file("real/Bici.mdb"), d.file("Bici.mdb")); },
         {"Bici.mdb"}},
        {"a relative link", [](const testenv::Scratch &d) { symlink("real/Bici.mdb", d.file("Bici.mdb")); },
         {"Bici.mdb"}},
        {"a chain of two links",
         [](const testenv::Scratch &d) {
             ASSERT_TRUE(QDir(d.path()).mkdir("via"));
             symlink("../real/Bici.mdb", d.file("via/Bici.mdb"));
             symlink("via/Bici.mdb", d.file("Bici.mdb"));
         },
         {"Bici.mdb", "via/Bici.mdb"}},
    };
    enum Job { Compaction, Repair, Conversion };
    for (const Links &kind : kinds) {
        for (const Job job : {Compaction, Repair, Conversion}) {
            SCOPED_TRACE(std::string(kind.what) + (job == Compaction ? ", compaction" : job == Repair ? ", repair" : ", conversion"));
            testenv::Scratch d;
            ASSERT_TRUE(QDir(d.path()).mkdir("real"));
            const QString real = d.file("real/Bici.mdb");
            if (job == Conversion) {
                testenv::MakeV10Database(real, testenv::V10Rows());
            } else {
                SampleDb s;
                s.close();
                ASSERT_TRUE(QFile::copy(s.path(), real));
            }
            // The repair has a damaged file to rebuild, so it keeps a copy.
            if (job == Repair)
                testenv::SwapFirstCells(real, testenv::RootPage(real, "Tempi Salita"));
            const QByteArray old = bytes(real);
            kind.make(d);
            std::map<QString, QByteArray> texts;
            for (const QString &l : kind.links)
                texts[l] = linkText(d.file(l));
            const QString link = d.file("Bici.mdb");
            choose(link);

            switch (job) {
            case Compaction:
                dialogs.msgBox(forms::vbYes, "Desideri mantenere una copia di backup del file?");
                forms::Forms::get<frmCompact>()->Command1->click();
                break;
            case Repair:
                dialogs.msgBox(forms::vbOK, "Il file danneggiato è stato conservato con il nome:\n  Bici (danneggiato).mdb");
                forms::Forms::get<frmRepair>()->Command1->click();
                break;
            case Conversion: {
                dialogs.msgBox(forms::vbYes, "Desideri mantenere una copia di backup del file?");
                auto *f = forms::Forms::get<frmConvert>();
                f->cmd1Ffw->click();
                f->cmd2Converti->click();
                f->cmd3Exit->click();
                break;
            }
            }
            EXPECT_EQ(dialogs.remaining(), 0);

            for (const QString &l : kind.links) {
                EXPECT_TRUE(QFileInfo(d.file(l)).isSymLink()) << l.toStdString();
                EXPECT_EQ(linkText(d.file(l)), texts[l]) << l.toStdString();
            }
            EXPECT_EQ(filesIn(d.path()), QStringList({"Bici.mdb"}));
            EXPECT_EQ(testenv::IntegrityCheck(real), "ok");
            // The new file is at the link's end, and the old one beside it.
            const QString kept = job == Repair ? "Bici (danneggiato).mdb" : "Bici.bak";
            EXPECT_EQ(filesIn(d.file("real")), QStringList({kept, "Bici.mdb"}));
            EXPECT_EQ(bytes(d.file("real/" + kept)), old);
            EXPECT_NE(bytes(real), old);
            auto db = dao::OpenDatabase(link, true, false, SampleDb::connect());
            EXPECT_EQ(db->SchemaVersion(), dao::kSchemaVersion);
            EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Salita]"), job == Conversion ? 2 : 3);
            db->Close();
        }
    }
}
