#pragma once
// The analyses' test ground: a database filled with the chart samples as the
// open database, a settings file in a scratch folder, the Italian locale and
// scripted dialogs that fail the test on any question nobody expected.
#include "main/shell/bikeroutine.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "support/ChartSampleDb.h"
#include "support/SampleDb.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace analysis_test {

struct Ground
{
    explicit Ground(bool filled = true)
    {
        bikeroutine::IniFile = scratch.file(QStringLiteral("veloxia.ini"));
        if (filled)
            chartsample::Fill(db.db());
        bikeroutine::DbBike = db.shared();
        dialogs.setOnUnexpected([](const QString &d) { ADD_FAILURE() << "unexpected dialog: " << d.toStdString(); });
    }
    ~Ground()
    {
        for (QWidget *w : forms::Forms::loaded())
            forms::Forms::unload(w);
        bikeroutine::DbBike.reset();
    }
    vb::LocaleScope italian{vb::Locale::italian()};
    testenv::Scratch scratch;
    testenv::SampleDb db{testenv::SampleDb::Empty};
    forms::ScriptedDialogs dialogs;
};

} // namespace analysis_test
