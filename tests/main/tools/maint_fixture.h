#pragma once
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// The tools' fixture with the main window loaded on its program folder, for
// the tests of compaction, repair and conversion (which take their file from
// the main window's dialog); and the small checks they share.
#include "ToolsFixture.h"
#include "main/shell/MDIfrmBike.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QWidget>
#include <memory>

class MaintTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        // The program folder holds the template, as the real one does.
        QFile::copy(testenv::SampleDb::templatePath(), folder.file("DataBike.dat"));
        w = std::make_unique<MDIfrmBike>();
        w->MDIForm_Load();
    }

    void TearDown() override
    {
        w->MDIForm_Unload();
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ToolsTest::TearDown();
    }

    // The file as the main window's dialog hands it to the tools.
    void choose(const QString &path) { w->cmDlg1->FileName = path; }

    // Runs `act` on the next modal window once it is up (the password prompt,
    // a tool shown by the menu), so no test waits on a window.
    static void onModal(std::function<void(QWidget *)> act)
    {
        whenever(qApp, [] { return QApplication::activeModalWidget() != nullptr; },
                 [act] { act(QApplication::activeModalWidget()); });
    }

    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every file of a folder, hidden ones too.
    static QStringList filesIn(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    static int count(dao::Database &db, const QString &sql)
    {
        auto rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->Fields(0).Value().toInt();
    }

    // Row counts of the seven tables, in a fixed order.
    static QList<int> tableCounts(const QString &path)
    {
        auto db = dao::OpenDatabase(path, true, false, testenv::SampleDb::connect());
        QList<int> out;
        for (const char *t : {"Dati Personali", "Dati Salite", "Dati Percorsi", "CampioniSalite", "CampioniPercorsi",
                              "Tempi Salita", "Tempi Allenamento"})
            out << count(*db, QStringLiteral("SELECT count(*) FROM [%1]").arg(QLatin1String(t)));
        db->Close();
        return out;
    }

    std::unique_ptr<MDIfrmBike> w;
    vb::LocaleScope italian{vb::Locale::italian()};
};
