// The sample lines of a text altimetry file, read whatever the user's locale.
#include "main/tools/AltimetryTxt.h"
#include "platform/vb/vb.h"
#include "support/testenv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each call truncates and rewrites the same profilo.txt in the scratch folder. The QFile closes,
// and so flushes, as the function returns, before the caller's reader opens the path.
QString write(const testenv::Scratch &dir, const QByteArray &bytes)
{
    QFile f(dir.file("profilo.txt"));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

TEST(AltimetryTxtReader, ReadsEachLineAsTheCardsWriteIt)
{
    vb::LocaleScope italian{vb::Locale::italian()};   // "," is the user's decimal separator
    struct Case { QByteArray line; float dist; int height; QString note; };
    // A comma inside the quotes belongs to the note, while blanks around a field are dropped. The
    // byte E0 is the single-byte code for "à", not UTF-8. A fractional height is rounded rather
    // than cut: 820.6 gives 821.
    const Case cases[] = {
        {"2.5,820,\"\"", 2.5f, 820, ""},
        {".5,100,\"\"", 0.5f, 100, ""},
        {"0.5,-12,\"Galleria\"", 0.5f, -12, "Galleria"},
        {"12,1500,\"Bivio, a destra\"", 12.0f, 1500, "Bivio, a destra"},
        {"3.25,900,\"Localit\xe0\"", 3.25f, 900, QString::fromUtf8("Località")},
        {" 1.5 , 700 , \"spazi\" ", 1.5f, 700, "spazi"},
        {"4,820.6,\"\"", 4.0f, 821, ""},
    };
    testenv::Scratch dir;
    for (const Case &c : cases) {
        // The section after the sample must not disturb the one read made here.
        tools::AltimetryTxtReader r(write(dir, c.line + "\r\n[Prog]\r\nName=Veloxia\r\n"));
        const auto s = r.Next();
        EXPECT_FLOAT_EQ(s.DistParz, c.dist) << c.line.constData();
        EXPECT_EQ(s.Altezza, c.height) << c.line.constData();
        EXPECT_EQ(s.Note, c.note) << c.line.constData();
    }
}

TEST(AltimetryTxtReader, ALineThatIsNotASampleOrAMissingLineIsAnError)
{
    struct Case { QByteArray text; int reads; int error; };
    // 40000 is a number but exceeds 32767, the top of a 16-bit Integer, so it overflows instead of
    // being a type mismatch.
    const Case cases[] = {
        {"1,100,\"\"\r\n2,110,\"\"\r\n", 3, 62},   // fewer lines than asked for
        {"abc,100,\"\"\r\n", 1, vb::errTypeMismatch},
        {"1,alto,\"\"\r\n", 1, vb::errTypeMismatch},
        {"1,100\r\n", 1, vb::errTypeMismatch},
        {"1,40000,\"\"\r\n", 1, vb::errOverflow},
        {"nan,100,\"\"\r\n", 1, vb::errTypeMismatch},   // not a number, whatever strtod says
        {"1,-inf,\"\"\r\n", 1, vb::errTypeMismatch},
        {"[Prog]\r\nName=Veloxia\r\n", 1, vb::errTypeMismatch},   // the sections are never samples
    };
    testenv::Scratch dir;
    for (const Case &c : cases) {
        // Built outside errorOf, so the expected error can come only from Next().
        tools::AltimetryTxtReader r(write(dir, c.text));
        const int error = testenv::errorOf([&] {
            for (int i = 0; i < c.reads; ++i)
                r.Next();
        });
        EXPECT_EQ(error, c.error) << c.text.constData();
    }
    // Here the constructor itself must raise the error, with no read made.
    EXPECT_EQ(testenv::errorOf([&] { tools::AltimetryTxtReader(dir.file("manca.txt")); }), vb::errFileNotFound);
}

TEST(AltimetryTxtReader, LinesEndedByLineFeedAloneAndBlankLinesAreRead)
{
    testenv::Scratch dir;
    tools::AltimetryTxtReader r(write(dir, "1,100,\"a\"\n\n2,200,\"b\"\n"));
    EXPECT_EQ(r.Next().Note, "a");
    EXPECT_EQ(r.Line(), 1);
    EXPECT_EQ(r.Next().Altezza, 200);
    EXPECT_EQ(r.Line(), 3);   // the blank line counts
}

} // namespace
