#pragma once
// Reading a text altimetry file (the export of a climb or route): its profile
// sections and the sample lines at its head. The file is Windows-1252 text.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace tools {

// A value of the file's profile sections, as the settings reader gives it:
// the default when the key is missing or empty.
QString TxtValue(const QString &file, const QString &section, const QString &key, const QString &def);

// The sample lines at the head of the file, one after the other: distance
// (km, "." as decimal point whatever the locale), height (m) and a note in
// double quotes, separated by commas.
class AltimetryTxtReader
{
public:
    struct Sample
    {
        float DistParz = 0;
        int16_t Altezza = 0;
        QString Note;
    };

    // Reads the file; a missing or unreadable file is a run-time error.
    explicit AltimetryTxtReader(const QString &path);
    // The next sample line. Past the last line: error 62; a line that does not
    // hold a number, a whole number and a text (a "nan" or "inf" is no
    // number): error 13; a height out of the 16-bit range: error 6.
    Sample Next();
    // The number of the line Next() read last (1 for the first line of the
    // file, blank lines counted); 0 before the first read.
    int Line() const { return line_; }

private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
    int line_ = 0;
};

} // namespace tools
