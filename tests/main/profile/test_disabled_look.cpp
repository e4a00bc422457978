// A colour swatch that its check box switches off must look switched off.
#include "main/profile/frmGraphSettings.h"
#include "platform/gdi/Surface.h"

#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(GraphSettingsSwatch, ADisabledSwatchLooksOffAndAnEnabledOneShowsItsColour)
{
    QPushButton b;
    b.resize(60, 24);
    frmGraphSettings::SetButtonColor(&b, gdi::RGB(200, 0, 0));
    b.ensurePolished();
    const QImage on = b.grab().toImage();
    const QPoint mid(30, 12);
    EXPECT_EQ(QColor(200, 0, 0), on.pixelColor(mid));
    b.setEnabled(false);
    const QImage off = b.grab().toImage();
    EXPECT_NE(on.pixelColor(mid), off.pixelColor(mid));
    // Washed out, not another colour: lighter, still reddish.
    EXPECT_GT(off.pixelColor(mid).lightness(), on.pixelColor(mid).lightness());
    EXPECT_GT(off.pixelColor(mid).red(), off.pixelColor(mid).green());
    // The colour it stands for is kept.
    EXPECT_EQ(gdi::RGB(200, 0, 0), frmGraphSettings::ButtonColor(&b));
}
