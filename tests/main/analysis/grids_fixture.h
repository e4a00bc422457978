#pragma once
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// A main window on a private program folder with a sample database open as
// DbBike, scripted dialogs, and helpers for the performance grids.
#include "main/analysis/frmAngolo.h"
#include "main/analysis/frmPrestAll.h"
#include "main/shell/DataWindows.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/BoundGrid.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "support/SampleDb.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '{' << l.join(QStringLiteral(" | ")).toStdString() << '}'; }

class GridTest : public ::testing::Test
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

    void useDatabase(testenv::SampleDb::Content content = testenv::SampleDb::Filled)
    {
        db = std::make_unique<testenv::SampleDb>(content);
        bikeroutine::DbBike = db->shared();
        w->pctMain->show();
    }

    // Opens an analysis from its big button, as the user does.
    template <class F>
    F *open(const QString &name)
    {
        datawindows::OpenDataWindow(name);
        F *f = forms::Forms::find<F>();
        EXPECT_NE(f, nullptr);
        if (f)
            QApplication::processEvents();
        return f;
    }

    QStringList panels(int upTo = 5) const
    {
        QStringList p;
        for (int i = 1; i <= upTo; ++i)
            p << w->Panel(i)->text();
        return p;
    }

    // Moves the navigator from the first athlete to the one with that code.
    static void gotoAthlete(GrigliaPrestazioni *f, const QString &code)
    {
        f->dataAtleta->MoveFirst();
        while (f->txtfields(0)->text() != code && !f->dataAtleta->Recordset()->EOF())
            f->dataAtleta->MoveNext();
        ASSERT_EQ(f->txtfields(0)->text(), code);
    }

    // The athlete codes of the rows the grid shows, in grid order.
    static QStringList rowCodes(GrigliaPrestazioni *f, const QString &field = QStringLiteral("IDPersonale"))
    {
        QStringList codes;
        auto rs = f->data2->Recordset();
        if (!rs)
            return codes;
        auto c = rs->Clone();
        if (c->EOF() && c->BOF())
            return codes;
        for (c->MoveFirst(); !c->EOF(); c->MoveNext())
            codes << vb::CStr(c->Fields(field).Value());
        return codes;
    }

    // Puts the focus on the grid's cell, as a click would.
    static void focusCell(GrigliaPrestazioni *f, int row, int col)
    {
        f->Grid->setFocus();
        f->Grid->setCurrentIndex(f->Grid->model()->index(row, col));
        QApplication::processEvents();
    }

    int removeFilter() const { return w->ButtonValue(QStringLiteral("RemoveFilter")); }
    void clickToolbar(const QString &key) { w->Button(key)->trigger(); }

    testenv::Scratch folder;
    std::unique_ptr<forms::ScriptedDialogs> dialogs;
    std::unique_ptr<MDIfrmBike> w;
    std::unique_ptr<testenv::SampleDb> db;
    vb::LocaleScope italian{vb::Locale::italian()};
};
