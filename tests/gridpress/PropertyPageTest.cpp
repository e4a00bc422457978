/*
 * Drives the property page against live controls through its named child widgets, the way a user
 * would. Selecting controls loads the first one's properties into the boxes without marking the
 * page changed; a keystroke marks it. Applying parses the boxes under the Italian locale, writes
 * to the first control and shows refused entries at their stored value again.
 */
#include "gridpress/ppMain.h"
#include "gridpress/tykTPrt.h"
#include "platform/vb/vb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QLineEdit *Box(ppMain &p, const char *n) { return p.findChild<QLineEdit *>(QString::fromLatin1(n)); }
}

TEST(PropertyPage, FillsWithoutChangingAndMarksOnEdit)
{
    tykTPrt c;
    ppMain p;
    p.setSelectedControls({&c});
    EXPECT_FALSE(p.Changed());
    EXPECT_EQ(QStringLiteral("15"), Box(p, "txtMarginTop")->text());
    EXPECT_EQ(QStringLiteral("Pag. "), Box(p, "txtPageNumberText")->text());
    EXPECT_TRUE(p.findChild<QCheckBox *>(QStringLiteral("chkDateOnFoot"))->isChecked());
    QTest::keyClick(Box(p, "txtFootText"), Qt::Key_A);
    EXPECT_TRUE(p.Changed());
}

TEST(PropertyPage, ApplyWritesEveryPropertyAndRefusesBadNumbers)
{
    vb::LocaleScope italiano(vb::Locale::italian());
    // "3x" yields its leading digits, 3, and "x3" has none, so 0. 99999 exceeds the qint16 maximum
    // of 32767, so the 7 stored below stays.
    struct { const char *inizio; int atteso; } casi[] = {{"3x", 3}, {"x3", 0}, {"99999", 7}};
    for (const auto &caso : casi) {
        tykTPrt c, altro;
        c.setProperty("PageNumberStart", QVariant::fromValue<qint16>(7));
        ppMain p;
        p.setSelectedControls({&c, &altro});
        QStringList notificate;
        // Connected after the starting value is set and the page filled, so the list holds just
        // what applying the page notifies.
        QObject::connect(&c, &tykTPrt::PropertyChanged, [&](const QString &n) { notificate << n; });
        Box(p, "txtMarginTop")->setText(QStringLiteral("abc"));
        Box(p, "txtFontSize")->setText(QStringLiteral("12,5"));
        Box(p, "txtPageNumberStart")->setText(QString::fromLatin1(caso.inizio));
        p.findChild<QCheckBox *>(QStringLiteral("chkBigCells"))->setCheckState(Qt::PartiallyChecked);
        p.PropertyPage_ApplyChanges();
        EXPECT_FLOAT_EQ(15.0f, c.property("MarginTop").toFloat());
        EXPECT_EQ(QStringLiteral("15"), Box(p, "txtMarginTop")->text());   // the stored value again
        EXPECT_FLOAT_EQ(12.5f, c.property("FontSize").toFloat());
        EXPECT_EQ(caso.atteso, c.property("PageNumberStart").toInt()) << caso.inizio;
        EXPECT_FALSE(c.property("BigCells").toBool());
        EXPECT_EQ(QStringLiteral("BigCells"), notificate.value(0));
        EXPECT_EQ(QStringLiteral("DateOnFoot"), notificate.value(15));
        EXPECT_EQ(16, notificate.size());
        // Only the first of the selected controls is written.
        EXPECT_FLOAT_EQ(10.0f, altro.property("FontSize").toFloat());
    }
}
