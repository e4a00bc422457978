// The profile window's drawing settings in section "Altimetria" of the
// settings file: read when the window loads, written when it unloads.
#include "main/profile/frmAltimetria.h"

#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/gdi/Surface.h"
#include "platform/vb/vb.h"

#include <QFileInfo>
#include <functional>
#include <initializer_list>

using namespace bikeroutine;
using namespace profile_alti;

namespace {

const QString kSection = QStringLiteral("Altimetria");

QString ini(const QString &key, const QString &def)
{
    return GetIniString(IniFile, kSection, key, def);
}

void put(const QString &key, const QString &value)
{
    WriteIniString(IniFile, kSection, key, value);
}

} // namespace


namespace {

// What reading and writing do with one kind of setting.
struct SettingsPass
{
    // Serves every int16_t setting, not only on/off ones: MarkLineWidth, GuideLinesStyle and
    // Graph_FillStyle come through here too, so the number has to be kept as it is and not reduced
    // to 0 or 1.
    std::function<void(const QString &, int16_t &)> flag;
    std::function<void(const QString &, gdi::Color &)> color;
    std::function<void(const QString &, float &)> hundredths;
    std::function<void(const QString &, float &)> single;
    std::function<void(const QString &, QString &)> text;
    // Apart from single because the two directions differ: reading accepts a fraction, writing
    // keeps whole numbers.
    std::function<void(const QString &, float &)> fontSize;
};

// The runs of keys that reading and writing share. Each side keeps its own
// order between the runs: the file's readers rely on both.
void marksAndScale(const SettingsPass &v, AltiSettings &s)
{
    v.flag(QStringLiteral("DrawMarkLine"), s.DrawMarkLine);
    v.flag(QStringLiteral("MarkLineWidth"), s.MarkLineWidth);
    v.color(QStringLiteral("MarkLineColor"), s.MarkLineColor);
    v.color(QStringLiteral("TacColor1"), s.TacColor1);
    v.color(QStringLiteral("TacColor2"), s.TacColor2);
    v.color(QStringLiteral("GradColor1"), s.GradColor1);
    v.color(QStringLiteral("GradColor2"), s.GradColor2);
    v.flag(QStringLiteral("PaintBackBmp"), s.PaintBackBmp);
    // readSettings works out the origin from X0Perc and Y0Perc right after this run, so these keys
    // have to stay in it or be read earlier.
    v.hundredths(QStringLiteral("PercX"), s.PercX);
    v.hundredths(QStringLiteral("PercY"), s.PercY);
    v.hundredths(QStringLiteral("X0Perc"), s.X0Perc);
    v.hundredths(QStringLiteral("Y0Perc"), s.Y0Perc);
}

void drawingOptions(const SettingsPass &v, AltiSettings &s)
{
    v.flag(QStringLiteral("GuideLines"), s.GuideLines);
    v.flag(QStringLiteral("GuideLinesStyle"), s.GuideLinesStyle);
    v.flag(QStringLiteral("DrawLegend"), s.DrawLegend);
    v.flag(QStringLiteral("DrawTitle"), s.DrawTitle);
    v.flag(QStringLiteral("DrawPend"), s.DrawPend);
    v.flag(QStringLiteral("DrawNote"), s.DrawNote);
    v.flag(QStringLiteral("DrawFlag"), s.DrawFlag);
    v.flag(QStringLiteral("DrawQRif"), s.DrawQRif);
    v.color(QStringLiteral("Flag_Color"), s.Flag_Color);
    v.flag(QStringLiteral("Graph_FillStyle"), s.Graph_FillStyle);
    v.flag(QStringLiteral("Graph_Type"), s.Graph_Type);
    v.single(QStringLiteral("TacInt"), s.TacInt);
    v.single(QStringLiteral("Q_Int"), s.Q_Int);
    v.color(QStringLiteral("YColor"), s.YColor);
    v.color(QStringLiteral("QRifColor"), s.QRifColor);
    v.color(QStringLiteral("AltRifColor"), s.AltRifColor);
}

void slopeColours(const SettingsPass &v, AltiSettings &s)
{
    v.color(QStringLiteral("Pend4_Color"), s.Pend4_Color);
    v.color(QStringLiteral("Pend7_Color"), s.Pend7_Color);
    v.color(QStringLiteral("Pend10_Color"), s.Pend10_Color);
    v.color(QStringLiteral("PendH_Color"), s.PendH_Color);
}

// Builds each key from the group's prefix and a fixed ending, so "AX_" gives AX_FontBold,
// AX_FontName and so on. The pairs hold pointers to the form's own groups, so a reading pass fills
// them in place; none of the pointers may be null.
void fontGroups(const SettingsPass &v, std::initializer_list<std::pair<const char *, FontGroup *>> groups)
{
    for (const auto &[prefix, g] : groups) {
        const QString p = QString::fromLatin1(prefix);
        v.flag(p + QStringLiteral("FontBold"), g->FontBold);
        v.flag(p + QStringLiteral("FontItalic"), g->FontItalic);
        v.text(p + QStringLiteral("FontName"), g->FontName);
        v.fontSize(p + QStringLiteral("FontSize"), g->FontSize);
        v.flag(p + QStringLiteral("FontStrikethru"), g->FontStrikethru);
        v.flag(p + QStringLiteral("FontUnderline"), g->FontUnderline);
        v.color(p + QStringLiteral("Color"), g->Color);
    }
}

} // namespace

// Fills SettingsPass with functions that read, then runs the shared key lists over the form's
// members. DistArrivo, HRange and Picture1 must be set up before the call, as the origin and
// background steps use them.
void frmAltimetria::readSettings()
{
    SettingsPass v;
    v.flag = [](const QString &key, int16_t &var) {
        step([&] { var = vb::CInt(QVariant(ini(key, QString::number(var)))); });
    };
    v.color = [](const QString &key, gdi::Color &var) {
        step([&] { var = vb::CLng(QVariant(ini(key, QString::number(var)))); });
    };
    v.hundredths = [](const QString &key, float &var) {
        step([&] {
            // The default is scaled the same way as the stored text, so both go through one
            // conversion: 1.25 becomes "125", is parsed back to 125 and divided to 1.25. The
            // int16_t holds at most 32767, a factor of 327.67.
            const int16_t stored = vb::CInt(QVariant(ini(key, QString::number(vb::CInt(double(var * 100.0f))))));
            var = float(stored) / 100.0f;
        });
    };
    v.single = [](const QString &key, float &var) {
        step([&] { var = vb::CSng(QVariant(ini(key, vb::CStr(var)))); });
    };
    v.text = [](const QString &key, QString &var) { step([&] { var = ini(key, var); }); };
    v.fontSize = v.single;

    v.flag(QStringLiteral("DrawWall"), DrawWall);
    v.text(QStringLiteral("BackBmp"), BackBmp);
    step([&] {
        // A picture must exist and have a picture's extension; a path the file
        // system cannot judge is left for the drawing to report.
        static const QString kinds = QStringLiteral("bmp dib gif jpg wmf emf ico cur png");
        // "Monte.PNG" gives "png", which is in the list. The length test on the next line matters
        // because an empty path has an empty extension, and contains() finds an empty string in
        // any text.
        const QString ext = BackBmp.right(3).toLower();
        const bool extOk = BackBmp.size() >= 3 && kinds.contains(ext);
        const bool exists = gdi::IsBadFileName(BackBmp) ? true : QFileInfo(BackBmp).isFile();
        if (!(exists && extOk))
            BackBmp.clear();
    });
    marksAndScale(v, *this);
    // The origin is a share of the profile's length and height range: with DistArrivo 80 and
    // X0Perc 0.05, OrigX is 4. It has to follow marksAndScale, which reads the two shares; earlier
    // it would use the old ones.
    step([&] {
        G.OrigX = DistArrivo * X0Perc;
        G.OrigY = float(HRange) * Y0Perc;
    });
    drawingOptions(v, *this);
    // The background colour lives in the picture box and not in a member, so there is no reference
    // to give to v.color and the key is handled by hand.
    step([&] {
        Picture1->BackColor(vb::CLng(QVariant(ini(QStringLiteral("BkgColor"), QString::number(Picture1->BackColor())))));
    });
    slopeColours(v, *this);
    // N_ comes before P_ here and after it in writeSettings. Each prefix stays paired with its own
    // group, so the different order mixes up no values.
    fontGroups(v, {{"AX_", &AX_}, {"AY_", &AY_}, {"N_", &N_}, {"P_", &P_}, {"L_", &L_}, {"T_", &T_}});
}

// Mirrors readSettings through the same key lists, so a setting added to a shared list is both
// read and saved. The origin in G is not saved, because readSettings derives it again from X0Perc
// and Y0Perc.
void frmAltimetria::writeSettings()
{
    SettingsPass v;
    v.flag = [](const QString &key, int16_t &var) { step([&] { put(key, QString::number(var)); }); };
    v.color = [](const QString &key, gdi::Color &var) { step([&] { put(key, QString::number(var)); }); };
    v.hundredths = [](const QString &key, float &var) {
        step([&] { put(key, QString::number(vb::CInt(double(var * 100.0f)))); });
    };
    v.single = [](const QString &key, float &var) { step([&] { put(key, vb::CStr(var)); }); };
    v.text = [](const QString &key, QString &var) { step([&] { put(key, var); }); };
    // Sizes go back whole.
    v.fontSize = [](const QString &key, float &var) {
        step([&] { put(key, QString::number(vb::CInt(double(var)))); });
    };

    v.flag(QStringLiteral("DrawWall"), DrawWall);
    v.text(QStringLiteral("BackBmp"), BackBmp);
    marksAndScale(v, *this);
    drawingOptions(v, *this);
    step([&] { put(QStringLiteral("BkgColor"), QString::number(Picture1->BackColor())); });
    slopeColours(v, *this);
    fontGroups(v, {{"AX_", &AX_}, {"AY_", &AY_}, {"P_", &P_}, {"N_", &N_}, {"L_", &L_}, {"T_", &T_}});
}
