#pragma once
// Writing side of the importer: opens the destination database, checks the
// name, and stores one climb or route with its samples and optionally a time,
// all in one transaction.
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
#include "platform/dao/dao.h"
#include "pulsefetch/HrmReader.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace pulsefetch {

class HrmWriter
{
public:
    enum RouteType { Climb = 0, Route = 1 };

    // A message for the user after a refused open.
    struct Message
    {
        enum Icon { None, Critical, Exclamation };
        QString text;
        QString title;          // empty: the box has no title of its own
        Icon icon = None;
        bool errorBox = false;  // the importer's error box (exclamation, the failure's text)
    };

    // What one import needs besides the reader state.
    struct ImportInput
    {
        QString TripName;
        RouteType type = Climb;
        int filterIndex = 0;
        QString startAltitudeCaption;   // the caption of lblAdj
        bool withTime = false;          // "Importa tempo" ticked and an athlete chosen
        QString athleteCode;
        qint16 FrontGear = 0;
        qint16 RearGear = 0;
    };

    // CommittedDespiteDiskError: the commit reported a disk error after
    // SQLite's commit point; the rows are in the file.
    enum class ImportResult { Committed, Cancelled, CommittedDespiteDiskError };

    ~HrmWriter();

    // Opens DestDb exclusively in a new workspace and probes its format. False
    // with msg filled (or left empty when the file is not there).
    bool OpenVeloxDbFile(const QString &file, const QString &password, Message *msg);
    void SetTables(RouteType type);
    // How many header rows carry the name; engine errors pass through.
    qint32 FindDbCode(const QString &name);
    // Athlete codes of "Dati Personali", in the table's order.
    QStringList AthleteCodes();

    // The import. progress(i) runs after each sample (it may run the event loop
    // and set CancelImport). A failure rolls back and is rethrown, unless the
    // commit's failure came after the rows reached the file (read back through
    // the same connection: the tables hold what the import left in them).
    ImportResult Import(const HrmReader &reader, const ImportInput &in,
                        const std::function<void(qint32)> &progress = {});

    void CloseDatabase();    // DestDb only: the workspace stays until the next open
    void CloseWorkspace();   // DestSpace, and with it DestDb
    bool IsOpen() const { return DestDb && DestDb->IsOpen(); }

    // The rows of the tables an import writes, the sums of their row ids and
    // of the samples' distances and heights: another value after any import.
    QVariant WrittenState();

    static float FilterStep(int index);
    // A sample's distance as stored: the number the "0.##0" picture shows for it.
    static double RoundThousandths(float v);

    QString DestDbFile;
    std::shared_ptr<dao::Workspace> DestSpace;
    std::shared_ptr<dao::Database> DestDb;
    QString HeaderTable;
    QString SamplesTable;
    QString TimesTable;
    bool OverwriteData = false;
    bool CancelImport = false;
};

} // namespace pulsefetch
