#pragma once
// The two kinds of record the imports bring in: climbs and routes, each a
// header table with its fields and a table of altimetry samples.
#include <QString>
#include <QStringList>

namespace tools {

struct ImportKind
{
    QString header;             // "Dati Salite" / "Dati Percorsi"
    QStringList headerFields;   // copied in this order
    QString samples;            // "CampioniSalite" / "CampioniPercorsi"

    static const ImportKind &Climbs();
    static const ImportKind &Routes();
    // IDPercorso, DistParz, Altezza, Note.
    static const QStringList &SampleFields();
};

} // namespace tools
