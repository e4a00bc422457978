/*
 * Imports heart-rate recordings through HrmWriter into a scratch copy of the template database and
 * checks, with plain SQL, which rows end up there. A fixture test writes an .hrm file, loads it
 * with the reader, opens the destination with the writer, adjusts the import input and calls
 * Import, then compares the tables. The SQL helpers open the same database exclusively, so they
 * run while the writer has it closed: before prepare(), after a commit or after CloseWorkspace().
 * The two rounding tests need no database and compare RoundThousandths with the text of
 * vb::Format.
 */
#include "HrmFixture.h"
#include "pulsefetch/HrmWriter.h"
#include "support/DamagedDb.h"
#include "support/FailingSync.h"
#include "support/testenv.h"

#include "platform/dao/password.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using hrmfixture::Hrm;
using pulsefetch::HrmReader;
using pulsefetch::HrmWriter;

namespace {

QString connect() { return dao::PasswordConnect(dao::DefaultDatabasePassword()); }

// A fresh database from the template, in a scratch folder.
class WriterTest : public ::testing::Test
{
protected:
    // QFile::copy does not overwrite, so a test that calls this again for a second fresh database
    // must remove the old file first. The copy takes over the template's permissions; they are set
    // anew so that a read-only template still gives a writable database.
    void SetUp() override
    {
        db = scratch.file("dest.mdb");
        ASSERT_TRUE(QFile::copy(QDir(testenv::binDir()).filePath("DataBike.dat"), db));
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Runs one statement and closes the database before returning, so that the writer can open it
    // next. Values go in through the ? marks, which lets names with quotes pass without escaping,
    // and dbFailOnError makes a failed statement raise an error.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        dao::Workspace ws("setup");
        auto d = ws.OpenDatabase(db, true, false, connect());
        d->Execute(sql, params, dao::dbFailOnError);
        d->Close();
    }

    // Copies the whole result into memory, one list per row with the columns in SELECT order, so
    // that recordset and database are closed before the caller looks at the values. No match gives
    // an empty list, so check the size before indexing a result that may be empty.
    QList<QVariantList> rows(const QString &sql, const QVariantList &params = {})
    {
        dao::Workspace ws("check");
        auto d = ws.OpenDatabase(db, true, false, connect());
        auto rs = d->OpenRecordset(sql, dao::dbOpenSnapshot, params);
        QList<QVariantList> out;
        while (!rs->EOF()) {
            QVariantList r;
            for (int i = 0; i < rs->FieldCount(); ++i)
                r << rs->Fields(i).Value();
            out << r;
            rs->MoveNext();
        }
        rs->Close();
        d->Close();
        return out;
    }

    // Count(*) gives one row even for an empty table, so both at(0) calls have something to read.
    // The brackets are needed for table names with a space.
    int count(const QString &table)
    {
        return rows("SELECT Count(*) FROM [" + table + "]").at(0).at(0).toInt();
    }

    // Loads the file and opens the destination, as steps 2 and 4 do.
    void prepare(const Hrm &h, HrmWriter::RouteType type = HrmWriter::Climb)
    {
        // A failed ASSERT in this helper leaves only the helper; the calling test still goes on.
        h.write(scratch.file("ride.hrm"));
        ASSERT_TRUE(reader.Load(scratch.file("ride.hrm")).ok());
        HrmWriter::Message msg;
        ASSERT_TRUE(writer.OpenVeloxDbFile(db, dao::DefaultDatabasePassword(), &msg)) << msg.text.toStdString();
        writer.SetTables(type);
        in = {};
        // The input has just been reset, so options such as withTime, athleteCode or filterIndex
        // must be set after prepare(), and set again after each further call.
        in.TripName = reader.TripName;
        in.type = type;
        // Import moves the heights by the difference between this caption and the first recorded
        // height, so passing that same height means a shift of 0.
        in.startAltitudeCaption = QString::number(reader.samples[0].Altitude);
    }

    // A null name stands for the ride just imported; an empty but non-null one is looked up as it
    // is. Sorting by distance gives the order of the ride, because the running distance never
    // falls.
    QList<QPair<float, int>> samples(const QString &table = "CampioniSalite", const QString &name = QString())
    {
        QList<QPair<float, int>> out;
        for (const auto &r : rows("SELECT [DistParz], [Altezza] FROM [" + table + "] WHERE [IDPercorso] = ? "
                                  "ORDER BY [DistParz]",
                                  {name.isNull() ? in.TripName : name}))
            out << qMakePair(r[0].toFloat(), r[1].toInt());
        return out;
    }

    // Members are destroyed in reverse order: declared first, the folder outlives the writer that
    // may still hold a database in it.
    testenv::Scratch scratch;
    QString db;
    HrmReader reader;
    HrmWriter writer;
    HrmWriter::ImportInput in;
};

} // namespace

TEST_F(WriterTest, FilterOf500mKeepsEveryFifthSampleAndTheLast)
{
    // The 23 samples lie 0.1 km apart and climb 1 m each, from 100 to 122. With 500 m between
    // stored samples, numbers 1, 6, 11, 16 and 21 stay, and number 23 is added as the end of the
    // ride, only 0.2 km after the one before.
    prepare(hrmfixture::climb(23));
    in.filterIndex = 4;
    ASSERT_EQ(writer.Import(reader, in), HrmWriter::ImportResult::Committed);
    EXPECT_FALSE(writer.IsOpen());
    const auto s = samples();
    const QList<QPair<float, int>> expected = {{0.1f, 100}, {0.6f, 105}, {1.1f, 110}, {1.6f, 115},
                                               {2.1f, 120}, {2.3f, 122}};
    EXPECT_EQ(s, expected);
    const auto header = rows("SELECT [Lunghezza], [Quotainiziale], [Quotafinale] FROM [Dati Salite] "
                             "WHERE [IDPercorso] = ?", {in.TripName});
    ASSERT_EQ(header.size(), 1);
    EXPECT_FLOAT_EQ(header[0][0].toFloat(), 2.3f);
    EXPECT_EQ(header[0][1].toInt(), 100);
    EXPECT_EQ(header[0][2].toInt(), 122);
    // withTime was left off, so the ride is stored without a time row.
    EXPECT_EQ(count("Tempi Salita"), 0);
}

TEST_F(WriterTest, SampleRuleOnStandingStillAndLevelStretches)
{
    struct Case
    {
        const char *what;
        QList<std::array<int, 3>> rows;   // heart rate, speed, altitude
        QList<QPair<float, int>> stored;
    };
    // A speed of 360 is 36.0 km/h, which over 10 s makes 0.1 km per row; a speed of 0 adds no
    // distance and stores no sample. A moving sample is dropped when the heights before and after
    // it equal its own. In the second case the sample at 0.3 km lies between two others at 60 m
    // and goes, while 0.4 km stays because the next height is 61.
    const QList<Case> cases = {
        {"first sample standing still", {{1, 0, 50}, {1, 360, 51}, {1, 360, 52}}, {{0.1f, 51}, {0.2f, 52}}},
        {"level stretch while moving is skipped, its distance still counts",
         {{1, 360, 50}, {1, 360, 60}, {1, 360, 60}, {1, 360, 60}, {1, 360, 61}},
         {{0.1f, 50}, {0.2f, 60}, {0.4f, 60}, {0.5f, 61}}},
        {"level before a stop is kept", {{1, 360, 50}, {1, 360, 50}, {1, 360, 50}, {1, 0, 50}, {1, 360, 50}},
         {{0.1f, 50}, {0.3f, 50}, {0.4f, 50}}},
        {"ride ending standing still keeps its last moving sample",
         {{1, 360, 50}, {1, 360, 51}, {1, 360, 52}, {1, 0, 52}, {1, 0, 52}}, {{0.1f, 50}, {0.2f, 51}, {0.3f, 52}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(db);
        SetUp();   // a fresh database for each case
        prepare(Hrm::withRows(c.rows), HrmWriter::Route);
        ASSERT_EQ(writer.Import(reader, in), HrmWriter::ImportResult::Committed);
        // A route keeps its samples in CampioniPercorsi, a climb in CampioniSalite; the type given
        // to prepare() picks the table.
        EXPECT_EQ(samples("CampioniPercorsi"), c.stored);
        EXPECT_EQ(count("CampioniSalite"), 0);
    }
}

TEST_F(WriterTest, LastMovingSampleIsKeptWithAFilter)
{
    // 1000 m filter: only the first and the end would survive; the ride ends
    // standing still, and its last moving sample must still close the profile.
    QList<std::array<int, 3>> r;
    // Each height differs from the last, so the rule for level stretches drops nothing here and
    // the filter alone decides. The seventh sample ends at 0.7 km and 106 m, short of the next
    // 1000 m step.
    for (int i = 0; i < 7; ++i)
        r.append({1, 360, 100 + i});
    r.append({1, 0, 106});
    prepare(Hrm::withRows(r));
    in.filterIndex = 5;
    ASSERT_EQ(writer.Import(reader, in), HrmWriter::ImportResult::Committed);
    const QList<QPair<float, int>> expected = {{0.1f, 100}, {0.7f, 106}};
    EXPECT_EQ(samples(), expected);
}

TEST_F(WriterTest, StartAltitudeShiftMovesEveryHeight)
{
    // The recorded heights are 200, 201 and 202; a start of 205 adds 5 to each of them, and to
    // both heights in the header.
    prepare(hrmfixture::climb(3, 200));
    in.startAltitudeCaption = "205";
    ASSERT_EQ(writer.Import(reader, in), HrmWriter::ImportResult::Committed);
    const QList<QPair<float, int>> expected = {{0.1f, 205}, {0.2f, 206}, {0.3f, 207}};
    EXPECT_EQ(samples(), expected);
    const auto header = rows("SELECT [Quotainiziale], [Quotafinale] FROM [Dati Salite]");
    EXPECT_EQ(header.at(0).at(0).toInt(), 205);
    EXPECT_EQ(header.at(0).at(1).toInt(), 207);
}

TEST_F(WriterTest, ExistingNameWithQuotesIsCountedAndItsSamplesReplaced)
{
    const QString name = "Passo \"dell'Erbe\"";
    exec("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza], [Quotainiziale], [Quotafinale]) VALUES (?, 9, 1, 2)",
         {name});
    exec("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES ('Altro', 1)");
    // The odd pair of 5 km and 7 m cannot come from the new ride, so it would stand out if the old
    // samples were left behind. The 'Altro' rows show that the replacement touches one name only.
    exec("INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza]) VALUES (?, 5, 7)", {name});
    exec("INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza]) VALUES ('Altro', 5, 7)");
    exec("INSERT INTO [Dati Personali] ([IDPersonale]) VALUES ('O''Brien')");

    Hrm h = hrmfixture::climb(3);
    // The reader takes the ride's name from the note, so this import meets the header stored
    // above.
    h.note = {name};
    prepare(h);
    // The name is matched whole: the first word alone counts as 0.
    EXPECT_EQ(writer.FindDbCode(name), 1);
    EXPECT_EQ(writer.FindDbCode("Passo"), 0);
    EXPECT_EQ(writer.AthleteCodes(), QStringList{"O'Brien"});
    writer.OverwriteData = true;
    in.withTime = true;
    in.athleteCode = "O'Brien";
    in.FrontGear = 39;
    in.RearGear = 25;
    ASSERT_EQ(writer.Import(reader, in), HrmWriter::ImportResult::Committed);

    const QList<QPair<float, int>> expected = {{0.1f, 100}, {0.2f, 101}, {0.3f, 102}};
    EXPECT_EQ(samples("CampioniSalite", name), expected);
    EXPECT_EQ(samples("CampioniSalite", "Altro").size(), 1);
    // The header stays as it was.
    const auto header = rows("SELECT [Lunghezza], [Quotainiziale] FROM [Dati Salite] WHERE [IDPercorso] = ?", {name});
    // Still one row: overwriting replaces the samples but adds no second header. The length stays
    // 9 although the new ride is 0.3 km long.
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(header[0][0].toFloat(), 9.0f);
    EXPECT_EQ(header[0][1].toInt(), 1);
    const auto t = rows("SELECT [IDPersonale], [IDPercorso], [Data], [Tempo], [Anteriore], [Posteriore] "
                        "FROM [Tempi Salita]");
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0][0].toString(), "O'Brien");
    EXPECT_EQ(t[0][1].toString(), name);
    // Date and duration are stored as two separate values, the second a time of day with no date
    // in it.
    EXPECT_EQ(t[0][2].value<vb::Date>(), vb::Date::fromYmd(2000, 1, 31));
    EXPECT_EQ(t[0][3].value<vb::Date>(), vb::Date::fromHms(1, 23, 45));
    EXPECT_EQ(t[0][4].toInt(), 39);
    EXPECT_EQ(t[0][5].toInt(), 25);
}

TEST_F(WriterTest, RouteTimeRowHasNoGearsAndAnUnreadableDurationStoresNoTime)
{
    exec("INSERT INTO [Dati Personali] ([IDPersonale]) VALUES ('A1')");
    Hrm h = hrmfixture::climb(3);
    prepare(h, HrmWriter::Route);
    in.withTime = true;
    in.athleteCode = "A1";
    ASSERT_EQ(writer.Import(reader, in), HrmWriter::ImportResult::Committed);
    EXPECT_EQ(count("Tempi Allenamento"), 1);
    EXPECT_EQ(count("Dati Percorsi"), 1);

    // 25 hours do not fit a time of day. The ride itself is still imported, but without a time
    // row: the count of times stays at 1 while the routes go to 2.
    h.length = "25:00:00.0";
    // A new name, so that the second ride gets a header of its own instead of meeting the first.
    h.note = {"Seconda"};
    prepare(h, HrmWriter::Route);
    in.withTime = true;
    in.athleteCode = "A1";
    ASSERT_EQ(writer.Import(reader, in), HrmWriter::ImportResult::Committed);
    EXPECT_EQ(count("Tempi Allenamento"), 1);
    EXPECT_EQ(count("Dati Percorsi"), 2);
}

TEST_F(WriterTest, CancelAndFailureRollBackEverything)
{
    exec("INSERT INTO [Dati Personali] ([IDPersonale]) VALUES ('A1')");
    prepare(hrmfixture::climb(50));
    in.withTime = true;
    in.athleteCode = "A1";
    // The callback runs during the import and assigns the flag at each call, so it is true only
    // when i is 10, well before the 50 samples are through.
    EXPECT_EQ(writer.Import(reader, in, [&](qint32 i) { writer.CancelImport = i == 10; }),
              HrmWriter::ImportResult::Cancelled);
    // A cancelled import undoes its rows but keeps the database open for another try. It must be
    // closed here, or count() could not open it exclusively.
    EXPECT_TRUE(writer.IsOpen());
    writer.CloseWorkspace();
    EXPECT_EQ(count("Dati Salite"), 0);
    EXPECT_EQ(count("CampioniSalite"), 0);
    EXPECT_EQ(count("Tempi Salita"), 0);

    // A shifted altitude beyond 16 bits fails half-way: nothing stays.
    prepare(hrmfixture::climb(50));
    in.withTime = true;
    in.athleteCode = "A1";
    // The shift is 32740 - 100 = 32640. The 28th sample, at 127 m, becomes 32767 and still fits;
    // the 29th becomes 32768 and fails, when earlier rows have already been written.
    in.startAltitudeCaption = "32740";
    EXPECT_THROW(writer.Import(reader, in), vb::Error);
    EXPECT_TRUE(writer.IsOpen());
    // Started again after the failure, it goes through.
    in.startAltitudeCaption = "100";
    EXPECT_EQ(writer.Import(reader, in), HrmWriter::ImportResult::Committed);
    EXPECT_EQ(count("Dati Salite"), 1);
    // Exactly 50, not more: the samples written before the failure were rolled back.
    EXPECT_EQ(count("CampioniSalite"), 50);
    EXPECT_EQ(count("Tempi Salita"), 1);
}

TEST_F(WriterTest, RefusedDestinationsLeaveNothingOpen)
{
    // One message object serves all the attempts. The missing file comes first, while the text is
    // still empty, so the check below shows that nothing was written to it.
    HrmWriter::Message msg;
    // Not there: no message.
    EXPECT_FALSE(writer.OpenVeloxDbFile(scratch.file("none.mdb"), dao::DefaultDatabasePassword(), &msg));
    EXPECT_TRUE(msg.text.isEmpty());

    EXPECT_FALSE(writer.OpenVeloxDbFile(db, "wrong", &msg));
    EXPECT_EQ(msg.text, "Database non supportato !!!");
    EXPECT_EQ(msg.title, "Password Error.");
    EXPECT_EQ(msg.icon, HrmWriter::Message::Critical);
    EXPECT_FALSE(writer.IsOpen());

    QFile text(scratch.file("text.mdb"));
    text.open(QIODevice::WriteOnly);
    text.write("not a database\r\n");
    text.close();
    EXPECT_FALSE(writer.OpenVeloxDbFile(scratch.file("text.mdb"), dao::DefaultDatabasePassword(), &msg));
    EXPECT_EQ(msg.text, "Formato file non valido!");
    EXPECT_EQ(msg.title, "Open File Error...");

    {
        // This database has the right password, so only its tables can be the reason for the
        // refusal. The block ends the workspace before the writer tries the file.
        dao::Workspace ws("old");
        auto old = ws.CreateDatabase(scratch.file("old.mdb"), connect());
        old->Execute("CREATE TABLE [Dati Salite] ([IDPercorso] TEXT(250))");
        old->Close();
    }
    EXPECT_FALSE(writer.OpenVeloxDbFile(scratch.file("old.mdb"), dao::DefaultDatabasePassword(), &msg));
    EXPECT_TRUE(msg.text.startsWith("Si è tentato di aprire un database\nnon supportato dal programma."));
    EXPECT_EQ(msg.text.count('\n'), 4);
    EXPECT_EQ(msg.title, "Open File Error...");
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.DestSpace);

    // Held open by someone else: the error box, and the file is untouched.
    dao::Workspace other("other");
    auto held = other.OpenDatabase(db, true, false, connect());
    // Reads the file afresh at each call, so two equal digests mean that the bytes on disk did not
    // change.
    const auto digest = [&] {
        QFile f(db);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    EXPECT_FALSE(writer.OpenVeloxDbFile(db, dao::DefaultDatabasePassword(), &msg));
    EXPECT_EQ(digest(), before);
    EXPECT_TRUE(msg.errorBox);
    EXPECT_FALSE(msg.text.isEmpty());
    EXPECT_FALSE(writer.IsOpen());
    held->Close();
    // The same writer opens the file once the other holder lets go: a refusal leaves nothing
    // behind that blocks a later attempt.
    EXPECT_TRUE(writer.OpenVeloxDbFile(db, dao::DefaultDatabasePassword(), &msg));
}

TEST_F(WriterTest, ADamagedDestinationIsRefusedWithTheRepairAdvice)
{
    // Two rows are needed, because the damage is done by swapping the first two cells of the
    // table's root page.
    exec("INSERT INTO [Dati Salite] ([IDPercorso]) VALUES ('Prima')");
    exec("INSERT INTO [Dati Salite] ([IDPercorso]) VALUES ('Seconda')");
    testenv::SwapFirstCells(db, testenv::RootPage(db, "Dati Salite"));
    const QString before = testenv::IntegrityCheck(db);
    // Makes sure that the swap is damage SQLite can detect; otherwise the refusal below would
    // prove nothing.
    ASSERT_NE(before, "ok");
    HrmWriter::Message msg;
    EXPECT_FALSE(writer.OpenVeloxDbFile(db, dao::DefaultDatabasePassword(), &msg));
    EXPECT_TRUE(msg.text.contains("è danneggiato")) << msg.text.toStdString();
    EXPECT_TRUE(msg.text.contains("\"Ripara Database...\"")) << msg.text.toStdString();
    EXPECT_EQ(msg.icon, HrmWriter::Message::Exclamation);
    EXPECT_FALSE(msg.errorBox);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.DestSpace);
}

TEST(HrmWriterRounding, DistancesRoundLikeTheThreeDecimalPicture)
{
    // The stored distance must be the number the "0.##0" picture shows.
    vb::LocaleScope scope(vb::Locale::usEnglish());
    std::vector<float> values = {0.0005f, 0.0015f, 0.0025f, 0.1005f, 1.2345f, 2.3f, 999.9995f, 12345.678f,
                                 0.0004999f, 3.0f, 1.0e10f, 6.4e13f, 1.0e20f, 3.0e38f};
    // Steps of 0.00005 up to about 10, with many values near a rounding border: i = 50 gives
    // 0.0025.
    for (int i = 1; i < 200000; i += 7)
        values.push_back(static_cast<float>(i) * 0.00005f);
    float cum = 0;
    // A running total in Single precision, as distances build up along a ride, with the rounding
    // error of each addition carried into the next.
    for (int i = 0; i < 40000; ++i)
        values.push_back(cum = static_cast<float>(cum + pulsefetch::SampleDistance(250 + i % 100, 1)));
    for (float v : values) {
        const double expected = vb::Format(v, QStringLiteral("0.##0")).toDouble();
        ASSERT_EQ(HrmWriter::RoundThousandths(v), expected) << v;
    }
}

TEST(HrmWriterRounding, ExactHalvesRoundAwayFromZeroAtAnyLength)
{
    // Singles whose seven significant digits end on an exact half beyond them:
    // the picture, and so the stored distance, rounds them up at every size.
    struct Case
    {
        float value;
        double stored;
    };
    // Two limits apply: three decimals and seven significant digits. 1165.5625 goes up to
    // 1165.563, where rounding halves to even would give 1165.562; 12345.125 has room for two
    // decimals only and becomes 12345.13.
    const Case cases[] = {
        {0.0625f, 0.063},     {1.0625f, 1.063},       {1165.5625f, 1165.563}, {2048.0625f, 2048.063},
        {9999.9375f, 9999.938}, {12345.125f, 12345.13}, {1234566.5f, 1234567.0},  {1165.5f, 1165.5},
    };
    // Italian writes a decimal comma, so the text is read back with vb::CDbl, which follows the
    // locale.
    vb::LocaleScope scope(vb::Locale::italian());
    for (const Case &c : cases) {
        EXPECT_EQ(HrmWriter::RoundThousandths(c.value), c.stored) << c.value;
        EXPECT_EQ(HrmWriter::RoundThousandths(c.value), vb::CDbl(vb::Format(c.value, QStringLiteral("0.##0"))))
            << c.value;
    }
}

TEST_F(WriterTest, LongRidesStoreTheDistancesThePictureShows)
{
    // A period of 2,250 s makes a sample speed / 16 km: 1,165.5625 km for the
    // first, then 1 km each, every stored distance an exact half.
    Hrm h = Hrm::withRows({{{1, 18649, 100}}, {{1, 16, 101}}, {{1, 16, 102}}});
    // Speeds are in tenths of km/h: 18649 x 2250 / 36000 = 1165.5625 km, and 16 gives exactly 1
    // km.
    h.interval = "2250";
    prepare(h, HrmWriter::Route);
    ASSERT_EQ(writer.Import(reader, in), HrmWriter::ImportResult::Committed);
    QList<float> stored;
    for (const auto &r : rows("SELECT [DistParz] FROM [CampioniPercorsi] ORDER BY [DistParz]"))
        stored << r[0].toFloat();
    EXPECT_EQ(stored, (QList<float>{1165.563f, 1166.563f, 1167.563f}));
}

// The disk fails one of SQLite's syncs while the import commits: before
// SQLite's commit point (the journal's first sync, the database file's) the
// import fails and nothing stays; after it (the journal's sync once the
// database file is synced) the rows are in the file and the import says so.
TEST_F(WriterTest, ADiskErrorWhileCommittingTellsWhetherTheRowsReachedTheFile)
{
    using Rule = testenv::FailingSqliteSync::Rule;
    // The rules compare whole paths, so links in the scratch folder's path are resolved first.
    const QString file = QFileInfo(db).canonicalFilePath();
    const struct
    {
        const char *name;
        // Gets the path about to be synced and the paths synced before it; true makes that sync
        // fail.
        Rule rule;
        bool committed;
    } cases[] = {
        {"giornale", [](const QString &p, const QStringList &) { return p.endsWith("-journal"); }, false},
        {"database", [file](const QString &p, const QStringList &) { return p == file; }, false},
        {"dopo", [file](const QString &p, const QStringList &before) {
             return p.endsWith("-journal") && before.contains(file); }, true},
    };
    int imported = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testenv::FailingSqliteSync disk;
        prepare(hrmfixture::climb(20));
        in.TripName = QString("Salita %1").arg(c.name);
        // Armed only after prepare(), so that opening the destination is not disturbed.
        disk.failWhen(c.rule);
        if (c.committed) {
            EXPECT_EQ(writer.Import(reader, in), HrmWriter::ImportResult::CommittedDespiteDiskError);
            EXPECT_FALSE(writer.IsOpen());
            ++imported;
        } else {
            EXPECT_THROW(writer.Import(reader, in), vb::Error);
            // A failed commit leaves the writer open, and count() below needs the file to itself.
            writer.CloseWorkspace();
        }
        EXPECT_EQ(disk.failed(), 1);
        // The name differs for each case, so samples() sees this ride alone, while the headers add
        // up over the loop: 0, 0 and then 1.
        EXPECT_EQ(count("Dati Salite"), imported);
        EXPECT_EQ(samples().size(), c.committed ? 20 : 0);
    }
}
