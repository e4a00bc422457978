// A sample job on the fixed-metric printer, kept as it was printed before the
// recorder, the replays and the drawing were made faster: the recorded
// commands, every mark the printer replay makes and every mark of one preview
// page must stay what they were. On a difference the test writes the new
// listing beside the build (GRIDPRESS_SAME_PAGES_OUT or the working folder)
// for a diff.
#include "Fixture.h"
#include "gridpress/clsSQLTab.h"
#include "platform/forms/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace gridpress;
using fixture::Banco;

namespace {

// Rows of every kind the builder prints differently, enough for four pages
// of a short sheet: texts of one and two lines, Nulls, Booleans, money,
// single and double numbers (with zeros), dates and whole numbers.
void Riempi(fixture::Db &db)
{
    db.Exec(QStringLiteral("CREATE TABLE [Tempi] ([Atleta] TEXT(50), [Salita lunga] TEXT(100), [Data] DATETIME, "
                           "[Tempo] LONG, [Lunghezza] DOUBLE, [Pendenza] SINGLE, [Premio] CURRENCY, "
                           "[Fatta] BIT, [Note] MEMO)"));
    auto &ws = dao::DBEngine::Workspaces(0);
    ws.BeginTrans();
    for (int i = 0; i < 70; ++i)
        db.Exec(QStringLiteral("INSERT INTO [Tempi] VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("ATLETA%1").arg(i % 7), QStringLiteral("Salita %1").arg(i * 37),
                 QVariant::fromValue(vb::Date(40000.0 + i * 11)), 1800 + i * 61,
                 i % 9 == 0 ? QVariant(0.0) : QVariant(3.5 + i * 12.25), i % 5 == 0 ? QVariant() : QVariant(4.0f + i * 0.1f),
                 i % 4 == 0 ? QVariant() : QVariant(1500000.5 + i), i % 3 == 0,
                 i % 6 == 0 ? QVariant(QStringLiteral("con vento\r\nforte")) : QVariant(QStringLiteral("ok"))});
    ws.CommitTrans();
}

QString Numero(double v)
{
    return QString::number(v, 'g', 10);
}

// The marks on a surface, whatever calls made them: a box outline is its four
// sides in the order the replays draw them, with the pen and font in force.
QStringList Segni(const gdi::RecordingSurface &s)
{
    QStringList out;
    for (const gdi::SurfaceCall &c : s.calls()) {
        const gdi::SurfaceState &st = c.state;
        const QString penna = QStringLiteral("w%1 s%2 c%3").arg(st.drawWidth).arg(st.drawStyle);
        auto linea = [&](double x1, double y1, double x2, double y2, double colore) {
            out << QStringLiteral("L %1 %2 %3 %4 %5")
                       .arg(Numero(x1), Numero(y1), Numero(x2), Numero(y2), penna.arg(Numero(colore)));
        };
        const auto &a = c.args;
        if (c.op == QLatin1String("Line")) {
            linea(a[0], a[1], a[2], a[3], a.size() > 4 ? a[4] : st.foreColor);
        } else if (c.op == QLatin1String("Lines")) {
            for (qsizetype i = 0; i + 3 < a.size(); i += 4)
                linea(a[i], a[i + 1], a[i + 2], a[i + 3], st.foreColor);
        } else if (c.op == QLatin1String("LineB")) {
            out << QStringLiteral("B %1 %2 %3 %4 %5 f%6")
                       .arg(Numero(a[0]), Numero(a[1]), Numero(a[2]), Numero(a[3]), penna.arg(Numero(a[4])))
                       .arg(st.fillStyle);
        } else if (c.op == QLatin1String("LineBF")) {
            out << QStringLiteral("F %1 %2 %3 %4 %5")
                       .arg(Numero(a[0]), Numero(a[1]), Numero(a[2]), Numero(a[3]), penna.arg(Numero(a[4])));
        } else if (c.op == QLatin1String("Print")) {
            out << QStringLiteral("T %1 %2 %3 %4 b%5 i%6 c%7 |%8|")
                       .arg(Numero(st.currentX), Numero(st.currentY), st.fontName, Numero(st.fontSize))
                       .arg(st.fontBold)
                       .arg(st.fontItalic)
                       .arg(st.foreColor)
                       .arg(fixture::SenzaOra(c.text));
        } else if (c.op == QLatin1String("Circle")) {
            out << QStringLiteral("C %1 %2 %3").arg(Numero(a[0]), Numero(a[1]), Numero(a[2]));
        } else if (c.op == QLatin1String("NewPage")) {
            out << QStringLiteral("P");
        }
    }
    return out;
}

// The fixtures sit in the source tree, beside this file.
QDir CartellaDati()
{
    return QDir(testenv::sourceDir() + QStringLiteral("/tests/gridpress/data"));
}

// Compares a listing with its fixture; on a difference names the first line
// that differs and leaves the new listing for a diff.
void Confronta(const QString &nome, const QStringList &righe)
{
    QFile f(CartellaDati().filePath(nome));
    QStringList attese;
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        attese = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (attese == righe)
        return;
    const QString cartella = qEnvironmentVariable("GRIDPRESS_SAME_PAGES_OUT", QDir::currentPath());
    QFile nuovo(QDir(cartella).filePath(nome));
    if (nuovo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        nuovo.write((righe.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    qsizetype i = 0;
    while (i < attese.size() && i < righe.size() && attese[i] == righe[i])
        ++i;
    ADD_FAILURE() << nome.toStdString() << ": " << righe.size() << " lines against " << attese.size()
                  << "; first difference at line " << i + 1 << ": expected \""
                  << (i < attese.size() ? attese[i] : QString()).toStdString() << "\", got \""
                  << (i < righe.size() ? righe[i] : QString()).toStdString() << "\"; new listing in "
                  << nuovo.fileName().toStdString();
}

} // namespace

TEST(SamePages, SampleJobRecordsPrintsAndPreviewsAsBefore)
{
    forms::ScriptedDialogs dialogs;
    Banco b(1070, 900);
    fixture::Db db;
    Riempi(db);
    auto rs = db.Open(QStringLiteral("SELECT * FROM [Tempi]"));
    auto ip = fixture::Layouter(b);
    clsSQLTab tab;
    ASSERT_TRUE(tab.AttuatoreStampa_SQL(*ip, *rs, QString(), QStringLiteral("Tempi di salita|Tutti"), 0));

    clsStampante &st = *ip->Stampante;
    std::vector<std::int32_t> pagine;
    ASSERT_EQ(4, st.GetNrPagine(pagine));
    QStringList comandi;
    ComandoPrt c;
    for (std::int32_t i = 0; st.GetCmd(i, c); ++i)
        comandi << fixture::Comando(c);
    Confronta(QStringLiteral("lavoro_comandi.txt"), comandi);

    b.surface.clear();
    st.AttuaStampaStampante();
    Confronta(QStringLiteral("lavoro_stampa.txt"), Segni(b.surface));

    // The second page on a sheet at 0.6 of the page's size.
    gdi::RecordingSurface sheet(int(1070 * 10 / 15.0 * 0.6), int(900 * 10 / 15.0 * 0.6), 15.0);
    sheet.Scale(0, 0, st.RealWidth(), st.RealHeight());
    SuperficieGdi foglio(sheet);
    st.AttuaStampaPicture(foglio, pagine[1]);
    Confronta(QStringLiteral("lavoro_anteprima.txt"), Segni(sheet));
}
