/*
 * Stores one recorded ride in an existing database and reports how the storing ended.
 * OpenVeloxDbFile comes first and leaves a workspace and database open; SetTables then sets the
 * three table names that FindDbCode, WrittenState and Import put into their statements. Import
 * turns the reader's samples into a filtered altitude profile inside one transaction, and uses
 * table states taken before and after its changes to judge a commit that failed late. A committed
 * import closes the workspace, while a cancelled or failed one leaves it open for another attempt.
 */
#include "pulsefetch/HrmWriter.h"
#include "platform/dao/commit_check.h"

#include "platform/dao/password.h"

#include <QDir>
#include <QFileInfo>

namespace pulsefetch {

namespace {

// The recording date, day first, as the date it names.
vb::Date dayFirstDate(const QString &text)
{
    // "25/12/2003" gives d = 25, m = 12 and y = 2003. With fewer or more than three parts no flag
    // is set, so such text ends in the type mismatch just as letters or an empty part do.
    const QStringList p = text.split('/');
    bool okD = false, okM = false, okY = false;
    const int d = p.size() == 3 ? p[0].toInt(&okD) : 0;
    const int m = p.size() == 3 ? p[1].toInt(&okM) : 0;
    const int y = p.size() == 3 ? p[2].toInt(&okY) : 0;
    if (!okD || !okM || !okY)
        vb::Raise(vb::errTypeMismatch);
    return vb::Date::fromYmd(y, m, d);
}

} // namespace

double HrmWriter::RoundThousandths(float v)
{
    // The float widens to double on the way: 0.1f arrives as about 0.1000000015, and rounding to
    // three places brings back 0.1.
    return vb::FormatRound(v, 3);
}

HrmWriter::~HrmWriter()
{
    CloseWorkspace();
}

// Distance in kilometres between stored samples, by position in the filter list: index 3, shown as
// 250 m, gives 0.25. An index out of range gives 0, the same as no filter.
float HrmWriter::FilterStep(int index)
{
    static const float steps[] = {0.0f, 0.1f, 0.2f, 0.25f, 0.5f, 1.0f};
    return index >= 0 && index < 6 ? steps[index] : 0.0f;
}

void HrmWriter::CloseDatabase()
{
    if (DestDb)
        DestDb->Close();
    DestDb.reset();
}

void HrmWriter::CloseWorkspace()
{
    // The database goes before the workspace that opened it. Both pointers are tested and then
    // reset, so a second call, such as the destructor's after an import, does nothing.
    CloseDatabase();
    if (DestSpace)
        DestSpace->Close();
    DestSpace.reset();
}

bool HrmWriter::OpenVeloxDbFile(const QString &file, const QString &password, Message *msg)
{
    *msg = Message();
    if (!QFileInfo(file).isFile())
        return false;
    // A database that is already open is given up only once the new file is known to exist; a
    // wrong name leaves it open.
    CloseWorkspace();
    try {
        DestSpace = dao::DBEngine::CreateWorkspace(QStringLiteral("ImportSpace"), QStringLiteral("admin"),
                                                   QString());
        DestDb = DestSpace->OpenDatabase(file, true, false, dao::PasswordConnect(password));
        // The format probe: a file without this table raises errTableNotFound, answered below with
        // the advice to update it. The name is fixed, so SetTables need not have run yet.
        DestDb->OpenRecordset(QStringLiteral("CampioniSalite"), dao::dbOpenTable)->Close();
        // Rows written into a damaged file may be lost with it while the import says it succeeded.
        if (!dao::DBEngine::IsSound(*DestDb))
            throw dao::Error(dao::errCorrupt, file);
        return true;
    } catch (const vb::Error &e) {
        // After a refused open no database stays open, whatever the reason.
        CloseWorkspace();
        switch (e.Number()) {
        case dao::errWrongPassword:
            *msg = {QStringLiteral("Database non supportato !!!"), QStringLiteral("Password Error."),
                    Message::Critical, false};
            break;
        case dao::errTableNotFound:
            *msg = {QStringLiteral("Si è tentato di aprire un database\n"
                                   "non supportato dal programma. Il database\n"
                                   "potrebbe essere stato creato con la precedente\n"
                                   "versione: utilizzare l'apposita utility all'interno\n"
                                   "del programma principale per eseguire l'aggiornamento."),
                    QStringLiteral("Open File Error..."), Message::Critical, false};
            break;
        case dao::errNotADatabase:
            *msg = {QStringLiteral("Formato file non valido!"), QStringLiteral("Open File Error..."),
                    Message::Critical, false};
            break;
        case dao::errCorrupt:
            *msg = {QStringLiteral("Il file '%1' è danneggiato: non è possibile importarvi dati, e non è stato "
                                   "modificato.\nRipararlo con \"Ripara Database...\" del menu Strumenti di Veloxia, "
                                   "poi ripetere l'importazione.")
                        .arg(QDir::toNativeSeparators(file)),
                    QString(), Message::Exclamation, false};
            break;
        default:
            *msg = {e.Description(), QString(), Message::Exclamation, true};
            break;
        }
        return false;
    }
}

void HrmWriter::SetTables(RouteType type)
{
    if (type == Climb) {
        HeaderTable = QStringLiteral("Dati Salite");
        SamplesTable = QStringLiteral("CampioniSalite");
        TimesTable = QStringLiteral("Tempi Salita");
    } else {
        HeaderTable = QStringLiteral("Dati Percorsi");
        SamplesTable = QStringLiteral("CampioniPercorsi");
        TimesTable = QStringLiteral("Tempi Allenamento");
    }
}

qint32 HrmWriter::FindDbCode(const QString &name)
{
    // The table name has to stand in the text, while the ride's name travels as a parameter, so
    // quotes in it cannot break the statement. Count(*) returns a row even when nothing matches,
    // hence no EOF test.
    auto rs = DestDb->OpenRecordset(
        "SELECT Count(*) AS [Totale] FROM [" + HeaderTable + "] WHERE [IDPercorso] = ?",
        dao::dbOpenSnapshot, {name});
    const qint32 n = vb::CLng(rs->Fields(QStringLiteral("Totale")).Value());
    rs->Close();
    return n;
}

QStringList HrmWriter::AthleteCodes()
{
    QStringList codes;
    auto rs = DestDb->OpenRecordset(QStringLiteral("Dati Personali"), dao::dbOpenDynaset);
    while (!rs->EOF()) {
        const QVariant v = rs->Fields(QStringLiteral("IDPersonale")).Value();
        // A null code becomes an empty string instead of being skipped, so the list keeps one
        // entry for each row.
        codes << (v.isNull() ? QString() : vb::CStr(v));
        rs->MoveNext();
    }
    rs->Close();
    return codes;
}

QVariant HrmWriter::WrittenState()
{
    return dao::TablesState(*DestDb, {{HeaderTable, {}},
                                      {TimesTable, {}},
                                      {SamplesTable, {QStringLiteral("DistParz"), QStringLiteral("Altezza")}}});
}

HrmWriter::ImportResult HrmWriter::Import(const HrmReader &reader, const ImportInput &in,
                                          const std::function<void(qint32)> &progress)
{
    CancelImport = false;
    bool inTransaction = false;
    try {
        const qint32 count = reader.HrmSampleCount;
        // Guarantees that s[0] and every index up to count - 1 exist. It fails before the
        // transaction starts, so there is nothing to roll back.
        if (count < 1 || static_cast<qint64>(reader.samples.size()) < count)
            vb::Raise(vb::errSubscriptOutOfRange);
        const auto &s = reader.samples;

        auto header = DestDb->OpenRecordset(HeaderTable, dao::dbOpenDynaset);
        DestSpace->BeginTrans();
        inTransaction = true;
        // Taken inside the transaction but before the first change, so it describes the tables
        // without this import.
        const QVariant began = WrittenState();
        // Overwriting replaces the samples only: the header row stays as it is, and the block that
        // adds one is skipped further down.
        if (OverwriteData)
            DestDb->Execute("DELETE FROM [" + SamplesTable + "] WHERE [IDPercorso] = ?", {in.TripName},
                            dao::dbFailOnError);
        auto samples = DestDb->OpenRecordset(SamplesTable, dao::dbOpenDynaset);
        // Moves the whole profile so that it starts at the chosen altitude: caption 250 with a
        // first sample of 230 gives 20, and a sample of 300 is stored as 320.
        const qint16 shift = vb::SubI(vb::CInt(QVariant(in.startAltitudeCaption)), s[0].Altitude);

        if (!OverwriteData) {
            header->AddNew();
            header->Fields(QStringLiteral("IDPercorso")) = in.TripName;
            header->Fields(QStringLiteral("Lunghezza")) = vb::Format(reader.TripLength, QStringLiteral("0.#0"));
            if (in.type == Climb) {
                header->Fields(QStringLiteral("Quotainiziale")) = vb::AddI(reader.StartAltitude, shift);
                header->Fields(QStringLiteral("Quotafinale")) = vb::AddI(reader.EndAltitude, shift);
            }
            header->Update();
        }

        // The recording must hold a valid time as well; without one the ride is stored with no
        // time row and no error. Gears are written for climbs only.
        if (in.withTime && reader.TripTimeValid) {
            auto times = DestDb->OpenRecordset(TimesTable, dao::dbOpenDynaset);
            times->AddNew();
            times->Fields(QStringLiteral("IDPersonale")) = in.athleteCode;
            times->Fields(QStringLiteral("IDPercorso")) = in.TripName;
            times->Fields(QStringLiteral("Data")) = QVariant::fromValue(dayFirstDate(reader.TripDate));
            times->Fields(QStringLiteral("Tempo")) = QVariant::fromValue(reader.TripDuration);
            if (in.type == Climb) {
                times->Fields(QStringLiteral("Anteriore")) = in.FrontGear;
                times->Fields(QStringLiteral("Posteriore")) = in.RearGear;
            }
            times->Update();
            times->Close();
        }

        const float filterStep = FilterStep(in.filterIndex);
        // The last moving sample ends the profile even when the ride ends standing
        // still, so it is kept like the last sample.
        qint32 lastMoving = -1;
        for (qint32 i = count - 1; i >= 0; --i)
            if (s[i].Speed > 0) {
                lastMoving = i;
                break;
            }

        auto &fId = samples->Fields(QStringLiteral("IDPercorso"));
        auto &fDist = samples->Fields(QStringLiteral("DistParz"));
        auto &fAlt = samples->Fields(QStringLiteral("Altezza"));
        const QVariant name(in.TripName);
        float cumDistance = 0;
        float stepDistance = 0;
        for (qint32 i = 0; i <= count - 1 && !CancelImport; ++i) {
            if (s[i].Speed > 0) {
                const double d = SampleDistance(s[i].Speed, reader.SampleInterval);
                // Grows for every moving sample before the filter decides, so a stored row's
                // distance includes the samples left out before it.
                cumDistance = static_cast<float>(cumDistance + d);
                bool store = false;
                // Keeping the first and last samples here also guarantees that s[i - 1] and s[i +
                // 1] exist in the test that follows.
                if (i == 0 || i == count - 1 || i == lastMoving) {
                    store = true;
                } else if (s[i + 1].Speed != 0 && s[i].Altitude == s[i - 1].Altitude
                           && s[i].Altitude == s[i + 1].Altitude) {
                    store = false;   // a level stretch while moving adds nothing to the profile
                } else {
                    stepDistance = static_cast<float>(stepDistance + d);
                    // With a step of 0.25 and 0.1 per sample the sum runs 0.1, 0.2, 0.3: the third
                    // is stored and the sum restarts from 0, not from the surplus 0.05. A step of
                    // 0 stores each sample that gets here.
                    if (stepDistance >= filterStep) {
                        stepDistance = 0;
                        store = true;
                    }
                }
                if (store) {
                    samples->AddNew();
                    fId = name;
                    fDist = RoundThousandths(cumDistance);
                    fAlt = vb::AddI(s[i].Altitude, shift);
                    samples->Update();
                }
            }
            if (progress)
                progress(i);
        }
        samples->Close();
        header->Close();

        // Tested after the loop, so a cancel set during the last progress call still counts. The
        // workspace stays open.
        if (CancelImport) {
            DestSpace->Rollback();
            return ImportResult::Cancelled;
        }
        const QVariant reached = WrittenState();
        try {
            DestSpace->CommitTrans();
        } catch (...) {
            // A disk error after SQLite's commit point: the rows are in the file
            // when, out of any transaction, the tables hold what the import left.
            const std::exception_ptr failure = std::current_exception();
            // Cleared first, because the rethrow below passes through the outer handler, which
            // would otherwise roll back a second time.
            inTransaction = false;
            bool inFile = false;
            try {
                DestSpace->Rollback();
                inFile = dao::CommittedAfterAll(*DestSpace, began, reached, [this] { return WrittenState(); });
            } catch (...) {
                // Nothing can be read back: the import stays failed.
            }
            if (!inFile)
                std::rethrow_exception(failure);
            CloseWorkspace();
            return ImportResult::CommittedDespiteDiskError;
        }
        inTransaction = false;
        CloseWorkspace();
        return ImportResult::Committed;
    } catch (...) {
        if (inTransaction && DestSpace) {
            try {
                DestSpace->Rollback();
            } catch (...) {
                // The engine drops an unfinished transaction with the file anyway.
            }
        }
        throw;
    }
}

} // namespace pulsefetch
