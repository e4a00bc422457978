#pragma once
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// A main window on a private program folder, with scripted dialogs and a clean
// recent-file list, for the tests of the shell.
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/registry/registry.h"
#include "platform/vb/vb.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

// The File menu's commands close windows and rebuild the menu: they run once
// the menu's own event has returned.
inline void fire(QAction *item)
{
    item->trigger();
    QCoreApplication::processEvents();
}

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bikeroutine::setProgramFolder(folder.path());
        // The program folder holds the template, as the real one does.
        QFile::copy(QDir(testenv::binDir()).filePath("DataBike.dat"), folder.file("DataBike.dat"));
        try {
            registry::DeleteSetting(App::EXEName(), QStringLiteral("Recent"));
        } catch (...) {
        }
        dialogs = std::make_unique<forms::ScriptedDialogs>();
        dialogs->setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    }

    void TearDown() override
    {
        if (w)
            unloadWindow();
        EXPECT_EQ(dialogs->remaining(), 0) << "dialogs left unanswered";
        dialogs.reset();
        bikeroutine::setProgramFolder(QString());
    }

    MDIfrmBike *loadWindow(const QString &commandLine = QString())
    {
        w = std::make_unique<MDIfrmBike>();
        w->MDIForm_Load(commandLine);
        return w.get();
    }

    void unloadWindow()
    {
        w->MDIForm_Unload();
        w.reset();
    }

    template <class T>
    T *control(const QString &name) const
    {
        return w->findChild<T *>(name);
    }

    // A menu item or toolbar button by its name; the test fails when there is none.
    QAction *action(const QString &name) const
    {
        QAction *a = w->findChild<QAction *>(name);
        EXPECT_TRUE(a) << name.toStdString();
        return a;
    }

    QString status() const { return w->Panel(1)->text(); }
    QString ini() const { return bikeroutine::IniFile; }

    // A database made from the template at a scratch path (closed again).
    QString makeDatabase(const QString &name)
    {
        const QString path = folder.file(name);
        bikeroutine::OpenDbFileData(path)->Close();
        return path;
    }

    testenv::Scratch folder;
    std::unique_ptr<forms::ScriptedDialogs> dialogs;
    std::unique_ptr<MDIfrmBike> w;
    vb::LocaleScope italian{vb::Locale::italian()};
};
