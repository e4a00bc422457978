/*
 * Checks the fast text measurer against Qt's own metrics for the same font on a 600 dpi PDF
 * printer. Each test builds the font, Qt's metrics from it and then the measurer from both, so the
 * two sides start from one size. The first test tries many fonts and strings with no memory of
 * order in mind, while the second depends on the order of its strings. Widths are compared as
 * exact doubles, with no tolerance.
 */
#include "platform/gdi/FastText.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <gtest/gtest.h>

using gdi::FastText;

// On the printer (600 dpi, no hinting) plain texts measure as the text
// layout measures them, to the last 64th of a pixel; anything else is refused.
TEST(FastText, PlainTextsMeasureAsTheLayoutDoesOthersAreRefused)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    const QStringList testi = {
        QStringLiteral("AVATAR"), QStringLiteral("Tempi di salita"), QStringLiteral("WAVE To Te Ty Yo"),
        QStringLiteral("12/03/2024 10:45:07"), QStringLiteral("1.234.567,89"), QStringLiteral("Città è però già"),
        QStringLiteral("Ufficio affinità fluido"), QStringLiteral("L'Aquila \"Gran Sasso\" (AQ)"),
        QStringLiteral("  due  spazi  "), QStringLiteral("€ 12,50 – 30°"), QStringLiteral("Ωμέγα Москва"),
        QStringLiteral("x"), QString()};
    for (const char *famiglia : {"Liberation Serif", "Liberation Sans", "Liberation Mono"})
        for (int pixel : {65, 82, 83, 165})
            for (bool grassetto : {false, true}) {
                QFont f(QString::fromLatin1(famiglia));
                // Points are 1/72 inch, so at 600 dpi 82 pixels become 82 * 72 / 600 = 9.84
                // points; the metrics and the pixel size handed to the measurer then agree.
                f.setPointSizeF(pixel * 72.0 / 600.0);
                f.setBold(grassetto);
                const QFontMetricsF fm(f, &printer);
                const FastText ft(f, pixel, fm);
                ASSERT_TRUE(ft.usable()) << famiglia << " " << pixel;
                for (const QString &t : testi) {
                    // No text is -1 wide, so a call that succeeds without setting the width fails
                    // the comparison, even for the null string, whose width is 0.
                    double w = -1;
                    ASSERT_TRUE(ft.width(t, w)) << qPrintable(t);
                    EXPECT_EQ(fm.horizontalAdvance(t), w) << famiglia << " " << pixel << " " << qPrintable(t);
                }
                for (const QString &t : {QStringLiteral("a\tb"), QStringLiteral("riga\nriga"),
                                         QStringLiteral("e\u0301"), QStringLiteral("\U0001F6B2 bici"),
                                         QStringLiteral("東京"), QStringLiteral("\u0627\u0644")}) {
                    double w = -1;
                    EXPECT_FALSE(ft.width(t, w)) << qPrintable(t);
                }
            }
}

// A text measured again is answered from the last shaping only when it is the
// very same string: literals, copies with other characters, a part of a
// string and a string refused in between each get their own width.
TEST(FastText, OnlyTheVerySameStringReusesTheLastWidth)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPointSizeF(82 * 72.0 / 600.0);
    const QFontMetricsF fm(f, &printer);
    const FastText ft(f, 82, fm);
    ASSERT_TRUE(ft.usable());
    QString base = QStringLiteral("ATLETA %1").arg(42);
    QString copia = base;
    // Writing a character detaches the copy: same length as base, but its own buffer and other
    // content.
    copia[0] = QLatin1Char('W');
    // The order matters: base comes twice running, then after a copy of equal length, and last
    // after a refused string.
    const QStringList testi = {QStringLiteral("Si"), QStringLiteral("No"), base, base, copia, base,
                               QStringView(base).left(3).toString(), QStringLiteral("riga\nriga"), base};
    for (const QString &t : testi) {
        double w = -1;
        const bool ok = ft.width(t, w);
        EXPECT_EQ(ok, !t.contains(QLatin1Char('\n'))) << qPrintable(t);
        if (ok)
            EXPECT_EQ(fm.horizontalAdvance(t), w) << qPrintable(t);
        const quint32 *glifi = nullptr;
        const double *avanzi = nullptr;
        int n = 0;
        EXPECT_EQ(ok, ft.shaped(t, glifi, avanzi, n)) << qPrintable(t);
        if (ok) {
            double somma = 0;
            for (int i = 0; i < n; ++i)
                somma += avanzi[i];
            // One glyph for each UTF-16 unit: "ATLETA 42" must give 9.
            EXPECT_EQ(int(t.size()), n);
            EXPECT_EQ(w, somma) << qPrintable(t);
        }
    }
}
