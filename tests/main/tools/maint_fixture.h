#pragma once
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// The main window on a private program folder with scripted dialogs, for the
// tests of compaction, repair and conversion; and the small checks they share.
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/dao/dao.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "support/SampleDb.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

class MaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bikeroutine::setProgramFolder(program.path());
        QFile::copy(QDir(testenv::binDir()).filePath("DataBike.dat"), program.file("DataBike.dat"));
        dialogs = std::make_unique<forms::ScriptedDialogs>();
        dialogs->setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
        w = std::make_unique<MDIfrmBike>();
        w->MDIForm_Load();
    }

    void TearDown() override
    {
        w->MDIForm_Unload();
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialogs->remaining(), 0) << "dialogs left unanswered";
        dialogs.reset();
        bikeroutine::setProgramFolder(QString());
    }

    // The file as the main window's dialog hands it to the tools.
    void choose(const QString &path) { w->cmDlg1->FileName = path; }

    // Runs `act` on the next modal window once it is up (the password prompt,
    // a tool shown by the menu), so no test waits on a window.
    static void onModal(std::function<void(QWidget *)> act)
    {
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                timer->stop();
                timer->deleteLater();
                act(m);
            }
        });
        timer->start();
    }

    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every file of a folder, hidden ones too.
    static QStringList filesIn(const QString &folder)
    {
        QStringList l = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        return l;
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

    testenv::Scratch program;
    std::unique_ptr<forms::ScriptedDialogs> dialogs;
    std::unique_ptr<MDIfrmBike> w;
    vb::LocaleScope italian{vb::Locale::italian()};
};
