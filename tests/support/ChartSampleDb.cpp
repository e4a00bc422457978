/*
 * Supplies chart data in three forms: a small set picked by hand, a large generated one, and two
 * finished points placed directly in the shared graph state. The two database fills go through the
 * same one-row insert helpers and wrap their work in a savepoint. Athletes, climbs and routes are
 * added before the times that name them. The last form touches no database; it overwrites the
 * globals in bikeroutine, which keep their values until something else sets them.
 */
#include "support/ChartSampleDb.h"

#include "main/shell/bikeroutine_state.h"
#include "platform/vb/vb.h"

namespace chartsample {

// Only the two weights vary between athletes; 70 and 2.1 are the same for everyone, so differences
// in results can't come from those columns.
void AddAthlete(dao::Database &db, const QString &code, const QString &cognome, const QString &nome, double peso,
                double pesobici)
{
    db.Execute(QStringLiteral("INSERT INTO [Dati Personali] ([IDPersonale],[Cognome],[Nome],[Peso],[Fqped],"
                              "[Pesobici],[Circonfruota]) VALUES (?,?,?,?,?,?,?)"),
               {code, cognome, nome, peso, 70, pesobici, 2.1});
}

void AddClimb(dao::Database &db, const QString &name, double km, int from, int to)
{
    db.Execute(QStringLiteral("INSERT INTO [Dati Salite] ([IDPercorso],[Lunghezza],[Quotainiziale],[Quotafinale]) "
                              "VALUES (?,?,?,?)"),
               {name, km, from, to});
}

void AddRoute(dao::Database &db, const QString &name, double km)
{
    db.Execute(QStringLiteral("INSERT INTO [Dati Percorsi] ([IDPercorso],[Lunghezza]) VALUES (?,?)"), {name, km});
}

// Day and duration go into separate columns, each as its own vb::Date. The athlete and climb are
// matched by text, so they must be spelled exactly as they were when added. Callers may leave out
// front and rear.
void AddClimbTime(dao::Database &db, const QString &athlete, const QString &climb, int y, int m, int d, int h,
                  int n, int s, int front, int rear)
{
    db.Execute(QStringLiteral("INSERT INTO [Tempi Salita] ([IDPersonale],[IDPercorso],[Data],[Tempo],[Anteriore],"
                              "[Posteriore]) VALUES (?,?,?,?,?,?)"),
               {athlete, climb, QVariant::fromValue(vb::Date::fromYmd(y, m, d)),
                QVariant::fromValue(vb::Date::fromHms(h, n, s)), front, rear});
}

void AddTraining(dao::Database &db, const QString &athlete, const QString &route, int y, int m, int d, int h,
                 int n, int s)
{
    db.Execute(QStringLiteral("INSERT INTO [Tempi Allenamento] ([IDPersonale],[IDPercorso],[Data],[Tempo]) "
                              "VALUES (?,?,?,?)"),
               {athlete, route, QVariant::fromValue(vb::Date::fromYmd(y, m, d)),
                QVariant::fromValue(vb::Date::fromHms(h, n, s))});
}

void Fill(dao::Database &db)
{
    db.Execute(QStringLiteral("SAVEPOINT chart_fill"));
    AddAthlete(db, QStringLiteral("ANNA"), QStringLiteral("Verdi"), QStringLiteral("Anna"), 60, 10);
    AddAthlete(db, QStringLiteral("BRUNO"), QStringLiteral("Neri"), QStringLiteral("Bruno"), 70, 8);
    AddAthlete(db, QStringLiteral("CARLO"), QStringLiteral("Gialli"), QStringLiteral("Carlo"), 65, 9);
    AddAthlete(db, QStringLiteral("DINO"), QStringLiteral("Rossi"), QStringLiteral("Dino"), 75, 10);
    const QString colle = QStringLiteral("Colle");
    // The two names differ only in the double quotes, so code that drops or mishandles quotes
    // would mix up the two climbs. Binding the name as a parameter stores the quotes unchanged.
    // The gains differ too, 500 m against 400 m.
    const QString quoted = QStringLiteral("Passo \"Alto\"");
    const QString plain = QStringLiteral("Passo Alto");
    AddClimb(db, colle, 10, 200, 800);
    AddClimb(db, quoted, 5, 1000, 1500);
    AddClimb(db, plain, 5, 1000, 1400);
    // No time is ever added for this climb, which gives the case of a climb with nothing to plot.
    AddClimb(db, QStringLiteral("Vuota"), 3, 100, 300);
    AddRoute(db, QStringLiteral("Lago"), 30);
    AddClimbTime(db, QStringLiteral("ANNA"), colle, 2020, 7, 1, 1, 0, 0);
    // This row and the next two tie at 50 minutes: twice the same athlete with different gears,
    // then another athlete. On 10 km that is 12 km/h. Changing one of these times removes the tie
    // for the best after the 40 minutes below.
    AddClimbTime(db, QStringLiteral("ANNA"), colle, 2020, 7, 2, 0, 50, 0, 39, 23);
    AddClimbTime(db, QStringLiteral("ANNA"), colle, 2020, 7, 5, 0, 50, 0, 39, 21);
    AddClimbTime(db, QStringLiteral("BRUNO"), colle, 2020, 7, 3, 0, 50, 0, 53, 25);
    AddClimbTime(db, QStringLiteral("CARLO"), colle, 2020, 7, 4, 0, 40, 0, 53, 21);
    AddClimbTime(db, QStringLiteral("CARLO"), colle, 2020, 7, 6, 1, 20, 0);
    AddClimbTime(db, QStringLiteral("ANNA"), quoted, 2020, 7, 8, 0, 25, 0);
    AddClimbTime(db, QStringLiteral("DINO"), quoted, 2020, 7, 9, 0, 30, 0);
    AddClimbTime(db, QStringLiteral("BRUNO"), plain, 2020, 7, 10, 0, 20, 0);
    // The slower ride comes first, so date order and speed order differ: over 30 km these are 20
    // and then 30 km/h.
    AddTraining(db, QStringLiteral("ANNA"), QStringLiteral("Lago"), 2020, 6, 1, 1, 30, 0);
    AddTraining(db, QStringLiteral("ANNA"), QStringLiteral("Lago"), 2020, 6, 2, 1, 0, 0);
    AddTraining(db, QStringLiteral("BRUNO"), QStringLiteral("Lago"), 2020, 6, 3, 2, 0, 0);
    db.Execute(QStringLiteral("RELEASE chart_fill"));
}

// Athletes must be at least 1 when times is above 0, since rows are shared out by modulo. Codes
// count from 0, so the first athlete is "A000".
void FillMany(dao::Database &db, int times, int athletes)
{
    db.Execute(QStringLiteral("SAVEPOINT chart_many"));
    for (int a = 0; a < athletes; ++a)
        AddAthlete(db, QStringLiteral("A%1").arg(a, 3, 10, QLatin1Char('0')), QStringLiteral("Cognome%1").arg(a),
                   QStringLiteral("Nome"), 60 + a % 20, 8);
    AddClimb(db, QStringLiteral("Grande"), 12, 300, 1500);
    // 7919 shares no factor with 3600, so the first 3600 rows all have different times and row
    // 3600 repeats row 0. A tie therefore needs more than 3600 rows.
    for (int i = 0; i < times; ++i) {
        // Times between 40 and 100 minutes; now and then one repeats, so ties occur.
        const int seconds = 2400 + (i * 7919) % 3600;
        // Days stop at 28 so that every month accepts them. The seconds are split into hours,
        // minutes and seconds: row 1 has 2400 + 719 = 3119 s, stored as 0:51:59.
        AddClimbTime(db, QStringLiteral("A%1").arg(i % athletes, 3, 10, QLatin1Char('0')), QStringLiteral("Grande"),
                     2000 + i % 20, 1 + i % 12, 1 + i % 28, seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
    db.Execute(QStringLiteral("RELEASE chart_many"));
}

void HandOverTwoClimbs()
{
    bikeroutine::GraphKind = QStringLiteral("SALITE");
    bikeroutine::GraphCount = 2;
    // Replaces any points left from before, and the size must agree with GraphCount above.
    bikeroutine::GraphData.assign(2, bikeroutine::GraphPoint{});
    for (int i = 0; i < 2; ++i) {
        bikeroutine::GraphPoint &p = bikeroutine::GraphData[size_t(i)];
        p.ID = QStringLiteral("Colle %1").arg(i + 1);
        p.Data = QStringLiteral("0%1/07/2020").arg(i + 1);
        // Length, date and time are ready-made text, the length with a decimal comma, while speed,
        // power and Vam are numbers. All are fixed values rather than worked out from one another,
        // and only ID and Data tell the two points apart.
        p.Lunghezza = QStringLiteral("10,5");
        p.Tempo = QStringLiteral("00:50:00");
        p.Velocita = 12.0f;
        p.Potenza = 200.0f;
        p.Vam = 600;
    }
}

} // namespace chartsample
