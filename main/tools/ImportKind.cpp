/*
 * Each description is a function-local static, built on the first call and then handed out by
 * const reference, so callers share one object and may keep the reference until the program's
 * statics are destroyed.
 */
#include "main/tools/ImportKind.h"

namespace tools {

const ImportKind &ImportKind::Climbs()
{
    static const ImportKind k{QStringLiteral("Dati Salite"),
                              {QStringLiteral("IDPercorso"), QStringLiteral("Lunghezza"),
                               QStringLiteral("Quotainiziale"), QStringLiteral("Quotafinale"),
                               QStringLiteral("Regione"), QStringLiteral("Località"), QStringLiteral("Provincia"),
                               QStringLiteral("E-mail"), QStringLiteral("Url"), QStringLiteral("Telefono"),
                               QStringLiteral("Fax"), QStringLiteral("Descrizione")},
                              QStringLiteral("CampioniSalite")};
    return k;
}

// Differs from Climbs in its fields as well as its tables: Periodo is listed here, while
// Quotainiziale and Quotafinale belong to climbs alone.
const ImportKind &ImportKind::Routes()
{
    static const ImportKind k{QStringLiteral("Dati Percorsi"),
                              {QStringLiteral("IDPercorso"), QStringLiteral("Lunghezza"), QStringLiteral("Periodo"),
                               QStringLiteral("Regione"), QStringLiteral("Località"), QStringLiteral("Provincia"),
                               QStringLiteral("E-mail"), QStringLiteral("Url"), QStringLiteral("Telefono"),
                               QStringLiteral("Fax"), QStringLiteral("Descrizione")},
                              QStringLiteral("CampioniPercorsi")};
    return k;
}

const QStringList &ImportKind::SampleFields()
{
    // One list serves both kinds, since their sample tables differ in name and not in the fields
    // named here.
    static const QStringList f{QStringLiteral("IDPercorso"), QStringLiteral("DistParz"), QStringLiteral("Altezza"),
                               QStringLiteral("Note")};
    return f;
}

} // namespace tools
