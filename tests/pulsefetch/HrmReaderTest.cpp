/*
 * Writes small recordings to scratch files, loads them through HrmReader and compares the
 * outcome's kind and message, or the fields the reader holds afterwards. The fixture's Hrm gives a
 * sound file, and a test changes the one part it is about before writing. load writes that text as
 * the fixture lays it out; loadBytes takes finished bytes, which relaid builds with other
 * separators and line ends. Rows are bounded twice, by the count the header announces plus a
 * margin and by what sixteen bits can hold, and several tests sit exactly on those limits.
 */
#include "HrmFixture.h"
#include "pulsefetch/HrmReader.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using hrmfixture::Hrm;
using pulsefetch::HrmReader;
using pulsefetch::HrmSample;

namespace {

// The one message for trouble met in the rows: a bad value, too many rows, a section after them,
// or no [HRData] at all.
const QString kDamaged = "Il File è stato danneggiato.\nImpossibile estrarre i dati.";

// Writes h under the given name, which matters because the extension is checked, and loads it. A
// second call with the same name overwrites the first file.
HrmReader::Outcome load(HrmReader &r, const Hrm &h, const QString &name = "ride.hrm")
{
    // Static, so the file outlives the call: one test reads it again through r.HrmFileName after
    // loading.
    static testenv::Scratch scratch;
    const QString path = scratch.file(name);
    h.write(path);
    return r.Load(path);
}

// A sound file announcing 2, the last row's index. All nine values differ, so a swapped row or
// column would show.
Hrm threeRows()
{
    return Hrm::withRows({{{100, 200, 300}}, {{110, 210, 310}}, {{120, 220, 320}}});
}

// One bad file: the trace text, the content, the name to save it under and the exact message
// expected.
struct Refusal
{
    const char *what;
    Hrm file;
    QString name;
    QString message;
};

// Takes h by value, so the change stays in the returned copy and cases can be written inline.
Hrm with(Hrm h, const std::function<void(Hrm &)> &change)
{
    change(h);
    return h;
}

} // namespace

// The order of the checks shows in the case without [Params]: it lacks version, mode and interval
// alike, yet the version message is the one given, so the version is checked first.
TEST(HrmReader, RefusesEachBadFileWithItsMessage)
{
    // A missing key fills %1 with nothing, which leaves two blanks in a row in the expected text.
    const QString version = "Formato del file errato. La versione %1 del file \n"
                            "non è supportata dal programma.\nPer maggiori informazioni contattare l'autore.";
    // The numbers sit just past a limit. With V = 1, up to 12 rows pass and 13 do not. Version 102
    // multiplies altitudes by 10, so 3277 becomes 32770, above 32767. A summary of 2147483647 has
    // no 32-bit successor, and the row count is V + 1.
    const QList<Refusal> cases = {
        {"upper-case extension", threeRows(), "ride.HRM", "Formato del file errato."},
        {"no Version key", with(threeRows(), [](Hrm &h) { h.version = QString(); }), "ride.hrm", version.arg("")},
        {"version 09", with(threeRows(), [](Hrm &h) { h.version = "09"; }), "ride.hrm", version.arg("09")},
        {"no [Params] at all", with(threeRows(), [](Hrm &h) { h.withParams = false; }), "ride.hrm", version.arg("")},
        {"mode 111", with(threeRows(), [](Hrm &h) { h.mode = "111"; }), "ride.hrm", "Il file non contiene dati altimetrici."},
        {"no Mode key", with(threeRows(), [](Hrm &h) { h.mode = QString(); }), "ride.hrm", "Il file non contiene dati altimetrici."},
        {"interval 0", with(threeRows(), [](Hrm &h) { h.interval = "0"; }), "ride.hrm", "Il periodo di campionamento\nnon può essere nullo!"},
        {"no Interval", with(threeRows(), [](Hrm &h) { h.interval = QString(); }), "ride.hrm", "Il periodo di campionamento\nnon può essere nullo!"},
        {"negative interval", with(threeRows(), [](Hrm &h) { h.interval = "-5"; }), "ride.hrm", "Il periodo di campionamento\nnon può essere nullo!"},
        {"no summary sections", with(threeRows(), [](Hrm &h) { h.summaryTH.clear(); }), "ride.hrm", "Numero di campioni insufficiente."},
        {"summary not a number", with(threeRows(), [](Hrm &h) { h.summaryTH = "12x"; }), "ride.hrm", "Numero di campioni insufficiente."},
        {"summary at the 32-bit limit", with(threeRows(), [](Hrm &h) { h.summaryTH = "2147483647"; }), "ride.hrm", "Numero di campioni insufficiente."},
        {"negative summary", with(threeRows(), [](Hrm &h) { h.summaryTH = "-7"; }), "ride.hrm", "Numero di campioni insufficiente."},
        {"V + 12 rows", with(Hrm::withRows(QList<std::array<int, 3>>(13, {{1, 2, 3}})), [](Hrm &h) { h.summaryTH = "1"; }), "ride.hrm", kDamaged},
        {"version 102, altitude 3277", with(threeRows(), [](Hrm &h) { h.version = "102"; h.rows[1] = "1 2 3277"; }), "ride.hrm", kDamaged},
        {"value beyond 16 bits", with(threeRows(), [](Hrm &h) { h.rows[0] = "100 32768 300"; }), "ride.hrm", kDamaged},
        {"non-numeric value", with(threeRows(), [](Hrm &h) { h.rows[1] = "110 abc 310"; }), "ride.hrm", kDamaged},
        {"another section after the rows", with(threeRows(), [](Hrm &h) { h.rows << "[Extra]"; }), "ride.hrm", kDamaged},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.what);
        // A new reader for each case, so nothing left by an earlier file can decide the result.
        HrmReader r;
        Hrm file = c.file;
        const auto out = load(r, file, c.name);
        EXPECT_EQ(out.kind, HrmReader::Outcome::Refused);
        EXPECT_EQ(out.message, c.message);
    }
}

TEST(HrmReader, EmptyPathDoesNothingAndMissingOrDirectoryIsNotAFile)
{
    HrmReader r;
    EXPECT_EQ(r.Load("").kind, HrmReader::Outcome::Nothing);
    testenv::Scratch s;
    EXPECT_EQ(r.Load(s.file("absent.hrm")).message, "Il file non esiste!");
    // The folder's name ends in .hrm, so its refusal cannot come from the extension.
    QDir(s.path()).mkdir("folder.hrm");
    EXPECT_EQ(r.Load(s.file("folder.hrm")).message, "Il file non esiste!");
}

TEST(HrmReader, EmptyBinaryAndTruncatedFilesAreRefused)
{
    testenv::Scratch s;
    HrmReader r;
    const QString version = "Formato del file errato. La versione  del file \n"
                            "non è supportata dal programma.\nPer maggiori informazioni contattare l'autore.";
    QFile empty(s.file("empty.hrm"));
    empty.open(QIODevice::WriteOnly);
    empty.close();
    EXPECT_EQ(r.Load(s.file("empty.hrm")).message, version);

    QFile bin(s.file("bin.hrm"));
    bin.open(QIODevice::WriteOnly);
    QByteArray junk(4096, '\0');
    // 131 is odd, so every 256 bytes hold each byte value once, zeros and line ends included, and
    // the same junk is made on every run.
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 131) & 0xff);
    bin.write(junk);
    bin.close();
    EXPECT_EQ(r.Load(s.file("bin.hrm")).message, version);

    // Cut inside the header: the mode is gone with the rest.
    QByteArray full = threeRows().text();
    QFile cut(s.file("cut.hrm"));
    cut.open(QIODevice::WriteOnly);
    // Leaves "Mod" as the last line. The Version line comes earlier and passes, so the mode is the
    // first thing missed.
    cut.write(full.left(full.indexOf("Mode=") + 3));
    cut.close();
    EXPECT_EQ(r.Load(s.file("cut.hrm")).message, "Il file non contiene dati altimetrici.");

    // No rows section at all.
    QByteArray noRows = threeRows().text();
    // The header and summary stay sound, so the load gets as far as looking for the rows.
    noRows.replace("[HRData]", "[Other]");
    QFile other(s.file("norows.hrm"));
    other.open(QIODevice::WriteOnly);
    other.write(noRows);
    other.close();
    EXPECT_EQ(r.Load(s.file("norows.hrm")).message, kDamaged);

    // Cut inside the rows: only complete rows before the cut count, and the
    // file with no complete row at all ends in the error box.
    Hrm oneHalf = threeRows();
    // Two values of the three a row needs. With a sound header this ends as Failed, a kind apart
    // from Refused, and the message is only required not to be empty.
    oneHalf.rows = {"100 200"};
    const auto out = load(r, oneHalf);
    EXPECT_EQ(out.kind, HrmReader::Outcome::Failed);
    EXPECT_FALSE(out.message.isEmpty());
}

TEST(HrmReader, HugeFileIsStreamedAndRefused)
{
    testenv::Scratch s;
    HrmReader r;
    // 100 MB of rows after a header that announces 1000: refused once the
    // rows overflow, long before the end of the file.
    Hrm h = threeRows();
    // Sets the limit at 1011 rows, the announced value plus 11.
    h.summaryTH = "1000";
    h.rows.clear();
    QFile f(s.file("huge.hrm"));
    f.open(QIODevice::WriteOnly);
    f.write(h.text());
    const QByteArray block = QByteArray("120\t300\t250\r\n").repeated(80000);
    while (f.size() < 100 * 1024 * 1024)
        f.write(block);
    f.close();
    const auto out = r.Load(s.file("huge.hrm"));
    EXPECT_EQ(out.message, kDamaged);
    // Some slack over the 1011 rows allowed; a reader that stored rows before counting them would
    // hold millions.
    EXPECT_LE(r.samples.capacity(), 2000u);

    // 100 MB on one line without any line end.
    QFile g(s.file("line.hrm"));
    g.open(QIODevice::WriteOnly);
    g.write(QByteArray(100 * 1024 * 1024, 'x'));
    g.close();
    EXPECT_EQ(r.Load(s.file("line.hrm")).kind, HrmReader::Outcome::Refused);
}

TEST(HrmReader, AltitudeFactorFollowsTheVersion)
{
    struct Case { QString version; int factor; };
    // The factor follows the order of the versions as text, not as numbers: "2" sorts after "105"
    // and gets 1, while "1" sorts before "102" and gets 10.
    for (const Case &c : {Case{"106", 1}, Case{"105", 1}, Case{"2", 1}, Case{"102", 10}, Case{"104", 10}, Case{"1", 10}}) {
        SCOPED_TRACE(c.version.toStdString());
        HrmReader r;
        ASSERT_TRUE(load(r, with(threeRows(), [&](Hrm &h) { h.version = c.version; })).ok());
        EXPECT_EQ(r.AltFactor, c.factor);
        // The first row's altitude times the factor: 300 stays 300, or becomes 3000 for the older
        // versions.
        EXPECT_EQ(r.StartAltitude, 300 * c.factor);
        EXPECT_EQ(r.EndAltitude, 320 * c.factor);
        EXPECT_EQ(r.samples[1].Altitude, 310 * c.factor);
    }
}

TEST(HrmReader, ReadsTheRowsWithinTheAnnouncedCount)
{
    HrmReader r;
    // V + 11 rows are accepted: the count becomes the rows read.
    Hrm h = Hrm::withRows(QList<std::array<int, 3>>(12, {{1, 2, 3}}));
    h.summaryTH = "1";
    ASSERT_TRUE(load(r, h).ok());
    EXPECT_EQ(r.HrmSampleCount, 12);

    // Fewer rows than announced load as they are.
    h.summaryTH = "500";
    // 501 rows are announced and 12 are there; the count follows the rows.
    ASSERT_TRUE(load(r, h).ok());
    EXPECT_EQ(r.HrmSampleCount, 12);

    // An incomplete last row is dropped; blank lines, commas and several rows on
    // one line change nothing.
    Hrm t = threeRows();
    // Eleven values in all: three whole rows, then 130 and 230, which lack an altitude.
    // EndAltitude must therefore be 320, from the last whole row.
    t.rows = {"100,200,300", "", "110 210 310 120 220 320", "130 230"};
    ASSERT_TRUE(load(r, t).ok());
    ASSERT_EQ(r.HrmSampleCount, 3);
    EXPECT_EQ(r.samples[0].HeartRate, 100);
    EXPECT_EQ(r.samples[2].Speed, 220.0f);
    EXPECT_EQ(r.EndAltitude, 320);

    // "Summary-123" is read when "Summary-TH" is missing: its seventh line.
    Hrm old = threeRows();
    // An empty value makes the fixture leave the section out, so the reader has to fall back on
    // the other one.
    old.summaryTH.clear();
    old.summary123 = "0";
    ASSERT_TRUE(load(r, old).ok());
    EXPECT_EQ(r.HrmSampleCount, 3);
    // The section gives the last index, 0, so the number of samples is 1. The three rows still
    // load, being within the margin of V + 11.
    EXPECT_EQ(HrmReader::GetSampleNumber("Summary-123", r.HrmFileName), 1);
}

TEST(HrmReader, RowsAreCountedInSixteenBits)
{
    // 32,767 rows load; one more is a damaged recording, refused early even
    // when the header announces that many.
    HrmReader r;
    Hrm h = threeRows();
    h.rows = QStringList(32767, "120\t300\t250");
    h.summaryTH = "40000";
    ASSERT_TRUE(load(r, h).ok());
    EXPECT_EQ(r.HrmSampleCount, 32767);

    h.rows.append("120\t300\t250");
    EXPECT_EQ(load(r, h).message, kDamaged);

    // Memory must not follow the header: room for two billion samples would take gigabytes. The
    // 40,000 rows pass the sixteen-bit limit long before the announced count.
    h.summaryTH = "2000000000";
    h.rows = QStringList(40000, "120\t300\t250");
    EXPECT_EQ(load(r, h).message, kDamaged);
    EXPECT_LE(r.samples.capacity(), size_t(1 << 17));
}

TEST(HrmReader, ValuesRunWhateverTheLineStructure)
{
    // One value a line, as some monitors write them, and rows split anywhere.
    HrmReader r;
    Hrm h = threeRows();
    // Ten values, grouped by threes in the order they come; the last, 130, starts a row that never
    // completes and is dropped.
    h.rows = {"100", "200", "300", "110 210", "310", "120", "220 320 130"};
    ASSERT_TRUE(load(r, h).ok());
    ASSERT_EQ(r.HrmSampleCount, 3);
    EXPECT_EQ(r.samples[1].HeartRate, 110);
    EXPECT_EQ(r.samples[1].Altitude, 310);
    EXPECT_EQ(r.samples[2].Speed, 220.0f);

    // Decimal values become whole numbers, a half to the even neighbour.
    h.rows = {"100.4 200.5 300.6", "110.5,211.5,-0.5", "120 220 320"};
    ASSERT_TRUE(load(r, h).ok());
    ASSERT_EQ(r.HrmSampleCount, 3);
    // The ties 200.5 and 110.5 go down to 200 and 110, 211.5 goes up to 212, and -0.5 becomes 0.
    // 300.6 is no tie and gives 301.
    EXPECT_EQ(r.samples[0].HeartRate, 100);
    EXPECT_EQ(r.samples[0].Speed, 200.0f);
    EXPECT_EQ(r.samples[0].Altitude, 301);
    EXPECT_EQ(r.samples[1].HeartRate, 110);
    EXPECT_EQ(r.samples[1].Speed, 212.0f);
    EXPECT_EQ(r.samples[1].Altitude, 0);

    // A value that is not a number, or beyond 16 bits once rounded, is damage.
    for (const char *bad : {"100 2x0 300", "100 200 32767.5", "100 . 300", "100 200 1e3"}) {
        SCOPED_TRACE(bad);
        // The second row is sound, so the first alone causes the refusal. 32767.5 rounds to 32768,
        // one too many, and 1e3 fails because exponents are not read.
        h.rows = {bad, "120 220 320"};
        EXPECT_EQ(load(r, h).message, kDamaged);
    }
}

TEST(HrmReader, DerivesLengthDateTimeAndName)
{
    HrmReader r;
    Hrm h = hrmfixture::climb(10);
    // Written in the Windows Western code page, as the monitor's software does.
    h.note = {"Passo " + QString(QChar(0x93)) + "Ventasso" + QChar(0x94), "seconda riga"};
    ASSERT_TRUE(load(r, h).ok());
    EXPECT_EQ(r.TripDate, "31/01/2000");
    EXPECT_TRUE(r.TripTimeValid);
    // A null character parts the note's lines inside TripName, so section() splits them again.
    EXPECT_EQ(r.TripName.section(QChar(0), 0, 0), QString::fromUtf8("Passo “Ventasso”"));
    EXPECT_EQ(r.TripName.section(QChar(0), 1, 1), "seconda riga");
    // Ten rows of 0.1 km added into a single.
    float expected = 0;
    for (int i = 0; i < 10; ++i)
        expected = float(expected + 360.0 / 36000 * 10);
    // Equality is exact because the expected sum is also cut to single precision after every
    // addition. Summing in double and narrowing once could differ in the last bits.
    EXPECT_EQ(r.TripLength, expected);
    EXPECT_NEAR(r.TripLength, 1.0, 1e-5);
    EXPECT_EQ(r.SampleInterval, 10);
    EXPECT_EQ(r.StartAltitude, 100);
    EXPECT_EQ(r.EndAltitude, 109);

    // The text is cut by position without checking it: 2000, 01, then whatever is left as the day.
    // An empty text leaves just the slashes.
    EXPECT_EQ(HrmReader::StrToDate("2000013"), "3/01/2000");
    EXPECT_EQ(HrmReader::StrToDate(""), "//");

    bool ok = true;
    {
        vb::Locale dotted = vb::Locale::italian();
        dotted.longTimeFormat = "H.mm.ss";
        vb::LocaleScope scope(dotted);
        // The tenths are dropped and the hour loses its zero, as the locale's H asks.
        EXPECT_EQ(HrmReader::StrToTime("01:23:45.6", &ok), "1.23.45");
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(HrmReader::StrToTime("01:23:45.6", &ok), "01:23:45");
    // Text that is no time of day gives this fixed value, with dots even where the locale writes
    // colons; ok is what tells it from a real time.
    EXPECT_EQ(HrmReader::StrToTime("25:00:00.0", &ok), "1.00.00");
    EXPECT_FALSE(ok);
    EXPECT_EQ(HrmReader::StrToTime("", &ok), "1.00.00");
    EXPECT_FALSE(ok);
    EXPECT_EQ(HrmReader::StrToTime("abc", &ok), "1.00.00");
    // ok is still false from the call before, so this also shows that a good time sets it to true.
    HrmReader::StrToTime("1:13:15.0", &ok);
    EXPECT_TRUE(ok);

    // A long note is cut where its buffer ends.
    h.note = {QString(300, 'a')};
    ASSERT_TRUE(load(r, h).ok());
    EXPECT_EQ(r.TripName.size(), 248);
}

TEST(HrmReader, AllSpeedsZeroStillLoadsWithLengthZero)
{
    HrmReader r;
    // Standing still is a valid ride: a length of zero must not be taken for a failed load.
    ASSERT_TRUE(load(r, Hrm::withRows({{{100, 0, 300}}, {{100, 0, 320}}})).ok());
    EXPECT_EQ(r.TripLength, 0.0f);
}

namespace {

// Writes the bytes as they stand and loads them.
HrmReader::Outcome loadBytes(HrmReader &r, const QByteArray &bytes)
{
    static testenv::Scratch scratch;
    const QString path = scratch.file("raw.hrm");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Closing flushes the bytes to disk before the reader opens the file by its path.
    f.close();
    return r.Load(path);
}

// The rows of h laid out otherwise: values joined by `sep`, rows ended by `end`,
// everything after the [HRData] header line replaced.
QByteArray relaid(const Hrm &h, const QByteArray &sep, const QByteArray &end, const QByteArray &headerEnd = "\r\n")
{
    QByteArray text = h.text();
    // Finds the header by the CR LF that text() writes after it. The sections before it keep their
    // CR LF whatever headerEnd is.
    text.truncate(text.indexOf("[HRData]\r\n"));
    text += "[HRData]" + headerEnd;
    // Rows must be joined by tabs, as withRows makes them, for sep to take effect. With a blank,
    // tab or comma as end, all rows fall on one line.
    for (const QString &row : h.rows)
        text += row.toLatin1().split('\t').join(sep) + end;
    return text;
}

} // namespace

TEST(HrmReader, RowsReadAlikeOnLinesOfAnyLengthAndWithAnyLineEnd)
{
    // 6,003 rows ending at 1,234 m, one row a line as monitors write them, then
    // the same values on one line far longer than any buffer, and with each row
    // ended by a CR alone.
    QList<std::array<int, 3>> values;
    // Heart rate, speed and altitude repeat after 80, 97 and 900 rows, with a zero speed every
    // fiftieth, so a lost or shifted value shows. 1234 lies above the other altitudes, which stop
    // at 1099, and so proves that the last row was read.
    for (int i = 0; i < 6003; ++i)
        values.append({100 + i % 80, i % 50 == 0 ? 0 : 300 + i % 97, i == 6002 ? 1234 : 200 + i % 900});
    Hrm h = Hrm::withRows(values);
    float length = 0;
    for (const auto &v : values)
        length = float(length + v[1] / 36000.0 * 10);

    struct Layout
    {
        const char *what;
        QByteArray bytes;
    };
    // The blank and comma layouts end without any line end, so the last value must count at the
    // end of the file too.
    const QList<Layout> layouts = {
        {"one row a line", h.text()},
        {"one line, blanks", relaid(h, " ", " ")},
        {"one line, tabs and commas", relaid(h, "\t", ",")},
        {"one line, tabs only, then a line end", relaid(h, "\t", "\t") + "\r\n"},
        {"rows ending in a CR alone", relaid(h, "\t", "\r")},
        {"header and rows ending in a CR alone", relaid(h, "\t", "\r", "\r")},
        {"rows ending in a LF alone", relaid(h, "\t", "\n")},
        {"every line, the header sections' too, ending in a CR alone", QByteArray(h.text()).replace("\r\n", "\r")},
        {"every line ending in a LF alone", QByteArray(h.text()).replace("\r\n", "\n")},
    };
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.what);
        HrmReader r;
        const auto out = loadBytes(r, l.bytes);
        EXPECT_TRUE(out.ok()) << out.message.toStdString();
        EXPECT_EQ(r.HrmSampleCount, values.size());
        // EXPECT does not stop the test, so this keeps the comparison below from indexing past the
        // samples and still lets the next layout run.
        if (!out.ok() || r.HrmSampleCount != values.size())
            continue;
        // Remembers the first differing row alone, so a shift gives one failure and not thousands;
        // -1 means none.
        int firstDifferent = -1;
        for (int i = 0; i < values.size() && firstDifferent < 0; ++i) {
            const HrmSample &s = r.samples[i];
            if (s.HeartRate != values[i][0] || s.Speed != float(values[i][1]) || s.Altitude != values[i][2])
                firstDifferent = i;
        }
        EXPECT_EQ(firstDifferent, -1);
        EXPECT_EQ(r.EndAltitude, 1234);
        EXPECT_EQ(r.TripLength, length);
        EXPECT_EQ(r.TripName, "Passo del Ventasso");
        EXPECT_EQ(r.SampleInterval, 10);
    }
    // Guards the test's own premise: about 12 bytes a row make some 72,000 bytes on one line. With
    // far fewer rows the long line would no longer be long.
    EXPECT_GT(relaid(h, " ", " ").size(), 64 * 1024);
}

TEST(HrmReader, CountLimitsHoldOnOneLongLine)
{
    struct Case
    {
        const char *what;
        int rows;
        QString announced;   // the last index the summary gives
        bool loads;
    };
    // An announced 40,000,000 puts the header's limit out of reach, so sixteen bits decide between
    // 32,767 and 32,768. With 6000 announced, the limit is 6000 + 11 = 6011 rows.
    const QList<Case> cases = {
        {"32,767 rows", 32767, "40000000", true},
        {"32,768 rows", 32768, "40000000", false},
        {"V + 11 rows", 6011, "6000", true},
        {"V + 12 rows", 6012, "6000", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Hrm h = Hrm::withRows(QList<std::array<int, 3>>(c.rows, {{120, 300, 250}}));
        h.summaryTH = c.announced;
        HrmReader r;
        const auto out = loadBytes(r, relaid(h, "\t", "\t"));
        if (c.loads) {
            ASSERT_TRUE(out.ok()) << out.message.toStdString();
            EXPECT_EQ(r.HrmSampleCount, c.rows);
        } else {
            EXPECT_EQ(out.message.toStdString(), kDamaged.toStdString());
        }
        // Holds for loads and refusals alike: 131,072 samples at most, though two cases announce
        // forty million.
        EXPECT_LE(r.samples.capacity(), size_t(1 << 17));
    }

    // A run of a million digits is no row value.
    HrmReader r;
    Hrm h = threeRows();
    // Placed before the sound rows, so the run of digits is the first value the reader meets.
    h.rows.prepend(QString(1000000, '7'));
    EXPECT_EQ(load(r, h).message, kDamaged);
}
