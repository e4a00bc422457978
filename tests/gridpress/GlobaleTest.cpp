/*
 * Checks the nesting busy count with its wait cursor, and the helpers that cut tokens and replace
 * text, mainly at their edge cases.
 */
#include "gridpress/Globale.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(Globale, BusySectionsNestAndNeverGoNegative)
{
    Globale::Main();
    Globale::IniziaAttesa();
    Globale::IniziaAttesa();
    EXPECT_EQ(Qt::WaitCursor, QApplication::overrideCursor()->shape());
    Globale::FineAttesa();
    EXPECT_EQ(1, Globale::NrAttese());
    // One section is still open, so ending the inner one must not remove the wait cursor.
    ASSERT_NE(nullptr, QApplication::overrideCursor());
    Globale::FineAttesa();
    EXPECT_EQ(0, Globale::NrAttese());
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    // An end without a matching start is ignored; a count of -1 would make the next section start
    // at 0.
    Globale::FineAttesa();
    EXPECT_EQ(0, Globale::NrAttese());
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
}

TEST(Globale, EstraiTokenCutsOneTokenAtATime)
{
    QString testo = QStringLiteral("Salite|Percorsi");
    EXPECT_EQ(QStringLiteral("Salite"), Globale::EstraiToken(testo, QStringLiteral("|")));
    EXPECT_EQ(QStringLiteral("Percorsi"), testo);
    // With no separator left, the whole rest is returned and testo is emptied, so a caller can
    // loop until it is empty.
    EXPECT_EQ(QStringLiteral("Percorsi"), Globale::EstraiToken(testo, QStringLiteral("|")));
    EXPECT_TRUE(testo.isEmpty());
    EXPECT_TRUE(Globale::EstraiToken(testo, QStringLiteral("|")).isEmpty());
    // The separator is compared case-sensitively.
    QString misto = QStringLiteral("aXbxc");
    // The capital X at index 1 is passed over and the cut falls at index 3.
    EXPECT_EQ(QStringLiteral("aXb"), Globale::EstraiToken(misto, QStringLiteral("x")));
}

TEST(Globale, SostituisciTuttoRemovesEveryOccurrence)
{
    EXPECT_EQ(QStringLiteral("unodue"),
              Globale::SostituisciTutto(QStringLiteral("uno\ndue\n"), QStringLiteral("\n"), QString()));
    // A replacement holding the search text, or an empty search text, still ends.
    EXPECT_EQ(QStringLiteral("aab"), Globale::SostituisciTutto(QStringLiteral("ab"), QStringLiteral("a"),
                                                               QStringLiteral("aa")));
    EXPECT_EQ(QStringLiteral("ab"), Globale::SostituisciTutto(QStringLiteral("ab"), QString(), QStringLiteral("x")));
}
