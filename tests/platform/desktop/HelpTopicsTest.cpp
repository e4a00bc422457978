// The help window's topic list shows every title whole.
#include "platform/desktop/HelpWindow.h"

#include "support/testenv.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QStyle>
#include <gtest/gtest.h>

// Writes three pages with titles of growing length, opens the help window on their folder and
// measures each entry of its topic list against the width left for it. The events are processed
// before measuring, so the layout has its final widths.
TEST(HelpTopics, EveryTitleFitsTheListAsTheWindowOpens)
{
    testenv::Scratch dir;
    const QStringList titles{QStringLiteral("Indice"), QStringLiteral("Creare, aprire e chiudere una tabella"),
                             QStringLiteral("Le schede: atleti, salite e percorsi, con i loro campioni")};
    for (int i = 0; i < titles.size(); ++i) {
        QFile f(dir.file(QStringLiteral("p%1.html").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><head><title>%1</title></head><body>x</body></html>").arg(titles[i]).toUtf8());
    }
    desktop::HelpWindow w(dir.path());
    w.show();
    QApplication::processEvents();
    QListWidget *list = w.findChild<QListWidget *>(QStringLiteral("lstTopics"));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(titles.size(), list->count());
    // Qt's common style leaves this margin on both sides of an item's text, hence twice below. The
    // viewport's width already excludes frame and scroll bar.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int i = 0; i < list->count(); ++i) {
        const QString text = list->item(i)->text();
        EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + 2 * margin, list->viewport()->width())
            << text.toStdString();
    }
}
