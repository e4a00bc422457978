#pragma once
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// A main window on a private program folder with a sample database open as
// DbBike, scripted dialogs, and helpers for the performance grids.
#include "../cards/card_fixture.h"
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

// The main window and the sample database of the cards' tests.
class GridTest : public CardTest
{
protected:
    // Opens an analysis from its big button, as the user does.
    template <class F>
    F *openGrid(const QString &name)
    {
        F *f = open<F>(name);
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
};
