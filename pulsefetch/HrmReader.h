#pragma once
// Reading side of the importer: checks that a file is a heart-rate-monitor
// recording with altitude data and reads its header and rows. Every routine
// opens the file, streams it from the start and closes it again.
#include "platform/vb/vb.h"
#include "pulsefetch/HrmSample.h"

#include <QString>
#include <vector>

namespace pulsefetch {

class HrmReader
{
public:
    // What a load ended in. Refused: one of the file's refusal messages; Failed:
    // any other failure, for the error box. Both leave the wizard on step 2.
    struct Outcome
    {
        enum Kind { Ok, Nothing, Refused, Failed };
        Kind kind = Nothing;
        QString message;
        bool ok() const { return kind == Ok; }
    };

    Outcome Load(const QString &path);

    // Reader state, valid from a successful load until the next one.
    QString HrmFileName;
    QString HrmVersion;
    QString HrmMode;
    qint32 SampleInterval = 0;
    qint16 AltFactor = 1;
    qint32 HrmSampleCount = 0;
    std::vector<HrmSample> samples;
    QString TripName;
    QString TripDate;
    QString TripTime;
    bool TripTimeValid = false;   // false when "Length" gave no readable duration
    vb::Date TripDuration;        // the duration of TripTime, when valid
    qint16 StartAltitude = 0;
    qint16 EndAltitude = 0;
    float TripLength = 0.0f;

    void GetStatData();

    static QString GetPolarStringKey(const QString &section, const QString &key, const QString &file);
    static qint32 GetPolarIntKey(const QString &section, const QString &key, qint32 def, const QString &file);
    static QString GetTripName(const QString &section, const QString &file);
    static qint32 GetSampleNumber(const QString &section, const QString &file);
    static bool GetHRData(const QString &section, std::vector<HrmSample> &samples, qint32 &count,
                          qint16 altFactor, const QString &file);
    static QString StrToDate(const QString &text);
    // ok (optional) tells whether the text held a readable duration.
    static QString StrToTime(const QString &text, bool *ok = nullptr);
    static QString StrToTime(const QString &text, bool *ok, vb::Date *duration);
};

} // namespace pulsefetch
