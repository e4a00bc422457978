#pragma once
#include <QtGlobal>

namespace pulsefetch {

// One row of a heart-rate-monitor recording.
struct HrmSample
{
    qint16 HeartRate = 0;   // kept for completeness, never written to a database
    float Speed = 0.0f;     // tenths of km/h
    qint16 Altitude = 0;    // metres, already multiplied by AltFactor
};

// Distance covered during one sample, in km: tenths of km/h over the period in
// seconds, worked out in double precision before it is added to a single.
inline double SampleDistance(float speed, qint32 sampleInterval)
{
    return static_cast<double>(speed) / 36000 * sampleInterval;
}

} // namespace pulsefetch
