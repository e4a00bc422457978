#pragma once
// The text altimetry file of one climb or route: the sample lines first
// (distance in km with '.', height in m, the note in double quotes), then the
// profile sections Author, Prog, Tab, Data and SampleData. Windows-1252, CR LF.
// The text import reads exactly SampleData/Number sample lines from its head.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <utility>

namespace dao { class Recordset; }

namespace cards {

struct AltimetryTxtFile
{
    // "Dati Salite" or "Dati Percorsi".
    QString Tab;
    // The keys of section Data in file order, with their values.
    QList<std::pair<QString, QString>> Data;
    // The sample lines, each without its line end.
    QStringList Samples;

    // Adds the rows of a recordset with the fields DistParz, Altezza and Note,
    // in the recordset's order.
    void AddSamples(dao::Recordset &rs);

    // The whole file as its bytes.
    QByteArray Bytes() const;
};

// One sample line: 2.5,820,"" (distance as the single it is, '.' whatever the
// locale; the note without its double quotes; Null as an empty note).
QString AltimetrySampleLine(float DistParz, int16_t Altezza, const QVariant &Note);

// A value on one line of the file: CR and LF become blanks, so that no value
// can end its line and start another.
QString SingleLine(const QString &value);

// Writes the bytes beside path and renames them over it only when complete: a
// failure leaves any file of that name as it was and raises vb::Error 75 with
// the reason.
void SaveTextFile(const QString &path, const QByteArray &bytes);

} // namespace cards
