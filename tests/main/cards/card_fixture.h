#pragma once
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// A main window on a private program folder with the sample database open as
// DbBike, scripted dialogs, and helpers to reach a card's controls by name.
#include "main/cards/frmDatiPerc.h"
#include "main/cards/frmDatiSal.h"
#include "main/shell/DataWindows.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "main/shell/bikeroutine_files.h"
#include "platform/forms/Controls.h"
#include "platform/gdi/Printer.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "support/SampleDb.h"
#include "support/testenv.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class CardTest : public ::testing::Test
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
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    void TearDown() override
    {
        datawindows::UnloadDataForms();
        bikeroutine::DbBike.reset();
        w->MDIForm_Unload();
        w.reset();
        db.reset();
        EXPECT_EQ(dialogs->remaining(), 0) << "dialogs left unanswered";
        dialogs.reset();
        bikeroutine::setProgramFolder(QString());
    }

    // Answers No to the print question of the active card and checks that the
    // card alone went to a PDF file, the document closed.
    void expectNoPrintsTheCardToPdf(const char *question, const QString &fileName)
    {
        gdi::Printer &printer = gdi::CurrentPrinter();
        const QString pdf = folder.file(fileName);
        printer.SetOutputFileName(pdf);
        dialogs->msgBox(forms::vbNo, question);
        datawindows::mnuPrint_Click();
        printer.SetOutputFileName(QString());
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith("%PDF"));
        EXPECT_FALSE(printer.HasDocument());
    }

    // Opens the sample database (filled or empty) as the program's database.
    void useDatabase(testenv::SampleDb::Content content = testenv::SampleDb::Filled)
    {
        db = std::make_unique<testenv::SampleDb>(content);
        bikeroutine::DbBike = db->shared();
        w->pctMain->show();
    }

    template <class F>
    F *open(const QString &name)
    {
        datawindows::OpenDataWindow(name);
        F *f = forms::Forms::find<F>();
        EXPECT_NE(f, nullptr);
        return f;
    }

    template <class T = QWidget>
    static T *ctl(QWidget *form, const QString &name)
    {
        T *c = form->findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static QLineEdit *box(QWidget *form, const QString &name) { return ctl<QLineEdit>(form, name); }
    static QString text(QWidget *form, const QString &name)
    {
        if (auto *l = form->findChild<QLabel *>(name))
            return l->text();
        if (auto *e = form->findChild<QLineEdit *>(name))
            return e->text();
        ADD_FAILURE() << "no control " << name.toStdString();
        return QString();
    }
    static void click(QWidget *form, const QString &name) { ctl<QPushButton>(form, name)->click(); }
    static QColor fore(QWidget *form, const QString &name)
    {
        return ctl<QLabel>(form, name)->palette().color(QPalette::WindowText);
    }

    // Types into a box as the user would (key filters apply), after clearing it.
    static void type(QLineEdit *e, const QString &keys)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, keys);
    }
    // Moves the focus away from a box, so its lost-focus check runs.
    // What its checks report is shown once the focus change has returned.
    static void leave(QWidget *e)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
        QCoreApplication::processEvents();
    }

    // A value read straight from the file.
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        auto rs = db->db().OpenRecordset(sql, dao::dbOpenSnapshot, params);
        return rs->EOF() ? QVariant() : rs->Fields(0).Value();
    }

    testenv::Scratch folder;
    std::unique_ptr<forms::ScriptedDialogs> dialogs;
    std::unique_ptr<MDIfrmBike> w;
    std::unique_ptr<testenv::SampleDb> db;
    vb::LocaleScope italian{vb::Locale::italian()};
};
