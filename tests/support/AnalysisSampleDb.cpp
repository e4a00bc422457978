/*
 * Fills a database with a generated data set whose size the caller chooses, going table by table
 * inside one savepoint. Athletes, climbs and routes go in first, because the later rows refer to
 * them by code or name. Those references are text rebuilt from a number, so prefix and zero
 * padding must be the same wherever a name is formed. Nothing is random: equal sizes give equal
 * rows.
 */
#include "AnalysisSampleDb.h"

#include "platform/vb/vb.h"

namespace testenv {

QString AnalysisSampleDb::athlete(int number)
{
    // Four digits is a minimum width: 7 gives "ATL0007", 10000 gives "ATL10000".
    return QStringLiteral("ATL%1").arg(number, 4, 10, QLatin1Char('0'));
}

void AnalysisSampleDb::fill(dao::Database &db, const Size &size)
{
    // One transaction: one write to the disk instead of one per row.
    db.Execute("SAVEPOINT analysis_fill");
    const QString person = QStringLiteral(
        "INSERT INTO [Dati Personali] ([IDPersonale],[Cognome],[Nome],[Peso],[Fqped],[Pesobici],[Circonfruota]) "
        "VALUES (?,?,?,?,?,?,?)");
    for (int a = 1; a <= size.athletes; ++a)
        db.Execute(person, {athlete(a), QStringLiteral("Cognome%1").arg(a), QStringLiteral("Nome%1").arg(a),
                            55 + a % 30, 70 + a % 20, 8 + a % 4, 2.1});
    const QString climb = QStringLiteral(
        "INSERT INTO [Dati Salite] ([IDPercorso],[Lunghezza],[Quotainiziale],[Quotafinale]) VALUES (?,?,?,?)");
    const QString where = QString::fromUtf8("UPDATE [Dati Salite] SET [Regione]=?,[Località]=?,[Provincia]=? "
                                            "WHERE [IDPercorso]=?");
    for (int c = 1; c <= size.climbs; ++c) {
        const QString name = QStringLiteral("Salita %1").arg(c, 4, 10, QLatin1Char('0'));
        // Start and end both contain c % 500, so it cancels out of the gain. Climb 600 goes from
        // 300 to 1200 m, a gain of 300 + 600.
        db.Execute(climb, {name, 3 + c % 20, 200 + c % 500, 500 + c % 500 + c % 1200});
        if (size.places)
            db.Execute(where, {QStringLiteral("Regione %1").arg(c % 20), QStringLiteral("Paese %1").arg(c % 150),
                               QStringLiteral("P%1").arg(c % 90), name});
    }
    const QString sample = QStringLiteral(
        "INSERT INTO [CampioniSalite] ([IDPercorso],[DistParz],[Altezza]) VALUES (?,?,?)");
    // Samples are dealt out in turn, and the integer division counts the finished rounds. With 3
    // climbs, k = 7 lands on climb 2 at 0.2 km. The test on climbs keeps the modulo from dividing
    // by zero.
    for (int k = 0; k < size.climbSamples && size.climbs > 0; ++k)
        db.Execute(sample, {QStringLiteral("Salita %1").arg(k % size.climbs + 1, 4, 10, QLatin1Char('0')),
                            (k / size.climbs) * 0.1, 200 + (13 * k) % 900});
    const QString route = QStringLiteral("INSERT INTO [Dati Percorsi] ([IDPercorso],[Lunghezza]) VALUES (?,?)");
    for (int r = 1; r <= size.routes; ++r)
        db.Execute(route, {QStringLiteral("Percorso %1").arg(r, 3, 10, QLatin1Char('0')), 20 + r % 80});

    const vb::Date first = vb::Date::fromYmd(2020, 1, 1);
    auto day = [&](int t) { return QVariant::fromValue(vb::Date(first.serial() + t % 1000)); };
    // A duration is stored as a fraction of a day, so 1800 s becomes about 0.0208. The divisor
    // must stay floating point, or every time under a day would become zero.
    auto duration = [](int seconds) { return QVariant::fromValue(vb::Date(seconds / 86400.0)); };
    const QString ct = QStringLiteral("INSERT INTO [Tempi Salita] ([IDPersonale],[IDPercorso],[Data],[Tempo],"
                                      "[Anteriore],[Posteriore]) VALUES (?,?,?,?,?,?)");
    // Needs at least one athlete and one climb unless climbTimes is 0. With the default sizes the
    // 12 rows pair each of the 4 athletes with each of the 3 climbs exactly once.
    for (int t = 0; t < size.climbTimes; ++t)
        db.Execute(ct, {athlete(t % size.athletes + 1),
                        QStringLiteral("Salita %1").arg((7 * t) % size.climbs + 1, 4, 10, QLatin1Char('0')), day(t),
                        duration(1800 + (37 * t) % 7200), t % 2 ? 53 : 39, 21 + t % 5});
    const QString tr = QStringLiteral(
        "INSERT INTO [Tempi Allenamento] ([IDPersonale],[IDPercorso],[Data],[Tempo]) VALUES (?,?,?,?)");
    // With the default 4 athletes and 2 routes, athletes 1 and 3 train only on route 1, athletes 2
    // and 4 only on route 2.
    for (int t = 0; t < size.trainings; ++t)
        db.Execute(tr, {athlete(t % size.athletes + 1),
                        QStringLiteral("Percorso %1").arg((3 * t) % size.routes + 1, 3, 10, QLatin1Char('0')), day(t),
                        duration(2400 + (41 * t) % 9000)});
    db.Execute("RELEASE analysis_fill");
}

} // namespace testenv
