// The contact links of the climb and route cards: what a double click hands
// to the desktop for each kind of text, the red box on success, the messages
// on failure, the blue again on the next record, and Enter in a link box.
#include "card_fixture.h"

#include "platform/desktop/desktop.h"

#include <QUrl>

using namespace bikeroutine;

namespace {

struct Opener
{
    explicit Opener(bool result = true)
    {
        desktop::setOpener([this, result](const QUrl &url) {
            opened << url.toString();
            return result;
        });
    }
    ~Opener() { desktop::setOpener({}); }
    QStringList opened;
};

QColor textColour(QLineEdit *e) { return e->palette().color(QPalette::Text); }

const QColor blue(0, 0, 255);
const QColor red(255, 0, 0);

} // namespace

class Links : public CardTest
{
protected:
    void dblClick(QWidget *card, int index) { QTest::mouseDClick(box(card, QStringLiteral("txtLink(%1)").arg(index)), Qt::LeftButton); }
};

TEST_F(Links, DoubleClickOpensMailOrWebAndTurnsTheBoxRed)
{
    useDatabase();
    auto *card = open<frmDatiSal>(QStringLiteral("frmDatiSal"));
    click(card, "cmdDesc");
    const struct { int box; const char *text; const char *opened; } cases[] = {
        {1, "www.stelvio.it", "http://www.stelvio.it"},
        {1, "http://www.stelvio.it/salita", "http://www.stelvio.it/salita"},
        {1, "https://www.stelvio.it", "https://www.stelvio.it"},
        {0, "info@stelvio.it", "mailto:info@stelvio.it"},
        {1, "  info@stelvio.it ", "mailto:info@stelvio.it"},   // "@" means mail in either box
        {1, "file:///etc/passwd", "http://file///etc/passwd"},  // only web and mail ever reach the desktop
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Opener opener;
        QLineEdit *e = box(card, QStringLiteral("txtLink(%1)").arg(c.box));
        auto rs = card->Navigator()->Recordset();
        rs->setBookmark(rs->Bookmark());   // the record shown again: both links blue
        e->setText(QString::fromLatin1(c.text));
        ASSERT_EQ(textColour(e), blue);
        dblClick(card, c.box);
        ASSERT_EQ(opener.opened.size(), 1);
        const QUrl url(opener.opened[0]);
        EXPECT_TRUE(url.scheme() == "http" || url.scheme() == "https" || url.scheme() == "mailto");
        EXPECT_EQ(opener.opened[0], QString::fromLatin1(c.opened));
        EXPECT_EQ(textColour(e), red);
    }

    // The next record shows both links blue again.
    card->Navigator()->MoveNext();
    EXPECT_EQ(textColour(box(card, "txtLink(0)")), blue);
    EXPECT_EQ(textColour(box(card, "txtLink(1)")), blue);

    // An empty box, or one of blanks, does nothing.
    Opener none;
    box(card, "txtLink(0)")->setText("   ");
    dblClick(card, 0);
    EXPECT_TRUE(none.opened.isEmpty());
    EXPECT_EQ(textColour(box(card, "txtLink(0)")), blue);
}

TEST_F(Links, FailuresAreToldAndTheBoxStaysBlue)
{
    useDatabase();
    auto *route = open<frmDatiPerc>(QStringLiteral("frmDatiPerc"));
    route->cmdDesc_Click();
    {
        Opener refusing(false);
        box(route, "txtLink(1)")->setText("www.lago.it");
        dialogs->msgBox(forms::vbOK, "Non esiste alcuna associazione!");
        dblClick(route, 1);
        EXPECT_EQ(dialogs->shown().last().style, forms::vbCritical);
        EXPECT_EQ(textColour(box(route, "txtLink(1)")), blue);
    }
    {
        Opener opener;
        box(route, "txtLink(1)")->setText("http://");   // no address in it
        dialogs->msgBox(forms::vbOK, "Errore. Impossibile eseguire l'applicazione!");
        dblClick(route, 1);
        EXPECT_TRUE(opener.opened.isEmpty());
        EXPECT_EQ(textColour(box(route, "txtLink(1)")), blue);
    }
    // Enter in a link box moves on and types nothing.
    route->show();
    box(route, "txtLink(0)")->setFocus();
    box(route, "txtLink(0)")->setText("a@b.it");
    QTest::keyClick(box(route, "txtLink(0)"), Qt::Key_Return);
    EXPECT_EQ(text(route, "txtLink(0)"), "a@b.it");
    EXPECT_NE(QApplication::focusWidget(), box(route, "txtLink(0)"));
}
