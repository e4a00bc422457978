#pragma once
// Small fixtures for the profile tests: a hand-over filled in code and a
// canvas that only notes what the drawing asks of the picture.
#include "main/profile/AltiDrawing.h"
#include "main/shell/bikeroutine_state.h"

#include <QStringList>
#include <tuple>
#include <vector>

namespace profile_test {

struct Sample
{
    float dist;
    int16_t height;
    QString note;
};

// Fills the altimetry hand-over as the cards do (HBase 95 % of the lowest
// height unless given).
inline void setHandOver(const std::vector<Sample> &samples, int hbase = -1, int hrange = -1,
                        const QString &title = QStringLiteral("Colle"))
{
    using namespace bikeroutine;
    GraphCount = int32_t(samples.size());
    AltiSamples.assign(samples.size() + 1, AltiSample{});
    int16_t lo = 32767, hi = -32768;
    for (size_t i = 0; i < samples.size(); ++i) {
        AltiSamples[i + 1].DistParz = samples[i].dist;
        AltiSamples[i + 1].Altezza = samples[i].height;
        AltiSamples[i + 1].Note = samples[i].note;
        lo = std::min(lo, samples[i].height);
        hi = std::max(hi, samples[i].height);
    }
    DistArrivo = samples.empty() ? 0 : samples.back().dist;
    HBase = int16_t(hbase >= 0 ? hbase : int(std::nearbyint(lo / 100.0 * 95)));
    HRange = int16_t(hrange >= 0 ? hrange : hi - HBase);
    AltiTitle = title;
    AltiTempo = QStringLiteral("00:30:00");
    AltiVelMedia = QStringLiteral("10,00");
    AltiLunghezza = QStringLiteral("5");
    AltiVam = QStringLiteral("1000");
    AltiPendMedia = QStringLiteral("5,0%");
    DislEffettivo = 0;
    KmSalita = 0;
}

class NoteCanvas : public profile_alti::AltiCanvas
{
public:
    void setAutoRedraw(bool on) override { autoRedraw.push_back(on); }
    void setBackgroundPicture(const QString &path) override { backgrounds << path; }
    void setSizeText(const QString &text) override { sizeText = text; }
    std::vector<bool> autoRedraw;
    QStringList backgrounds;
    QString sizeText;
};

} // namespace profile_test
