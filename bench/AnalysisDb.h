#pragma once
// The analysis benchmarks' program folder: the template beside a database
// filled by the analysis fixture, and the main window, shown, over it.
#include "main/shell/DbFile.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "support/AnalysisSampleDb.h"
#include "support/SampleDb.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace bench {

// Makes `folder` the program folder, fills its database "Veloxdb1.mdb" and
// returns that file's path; `mainWindow` is loaded and shown.
inline QString AnalysisProgramFolder(const QString &folder, const testenv::AnalysisSampleDb::Size &size,
                                     MDIfrmBike *&mainWindow)
{
    // The main window keeps its settings and font file in a program folder of its own.
    QFile::copy(testenv::SampleDb::templatePath(), QDir(folder).filePath(QStringLiteral("DataBike.dat")));
    bikeroutine::setProgramFolder(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("Veloxdb1.mdb"));
    auto db = bikeroutine::OpenDbFileData(path);
    testenv::AnalysisSampleDb::fill(*db, size);
    db->Close();
    mainWindow = new MDIfrmBike;
    mainWindow->MDIForm_Load();
    mainWindow->show();
    return path;
}

} // namespace bench
