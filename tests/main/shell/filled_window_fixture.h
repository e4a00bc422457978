#pragma once
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// The main window on a private program folder with the filled sample database
// open as DbBike, the Italian locale and every dialog scripted: what the tests that walk each
// window inside the main window start from.
#include "main/shell/DataWindows.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "support/SampleDb.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

class FilledMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bikeroutine::setProgramFolder(folder.path());
        dialogs = std::make_unique<forms::ScriptedDialogs>();
        dialogs->setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
        w = std::make_unique<MDIfrmBike>();
        w->MDIForm_Load();
        w->show();
        db = std::make_unique<testenv::SampleDb>(testenv::SampleDb::Filled);
        bikeroutine::DbBike = db->shared();
    }

    void TearDown() override
    {
        datawindows::UnloadDataForms();
        bikeroutine::DbBike.reset();
        w->MDIForm_Unload();
        w.reset();
        db.reset();
        dialogs.reset();
        bikeroutine::setProgramFolder(QString());
    }

    // Opens a data window by its form name; the window inside the frame it got.
    QWidget *openData(const QString &name)
    {
        datawindows::OpenDataWindow(name);
        QCoreApplication::processEvents();
        QMdiSubWindow *sw = w->mdiArea->activeSubWindow();
        return sw ? sw->widget() : nullptr;
    }

    testenv::Scratch folder;
    std::unique_ptr<forms::ScriptedDialogs> dialogs;
    std::unique_ptr<MDIfrmBike> w;
    std::unique_ptr<testenv::SampleDb> db;
    vb::LocaleScope italian{vb::Locale::italian()};
};
