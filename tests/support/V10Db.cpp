/*
 * Creates a database file with the older tables through the DAO layer, then runs SQL scripts on it
 * natively, first the layout and then the caller's rows. V10Rows() supplies a ready script for the
 * second step.
 */
#include "V10Db.h"

#include "SampleDb.h"
#include "platform/dao/native.h"

namespace testenv {

void MakeV10Database(const QString &path, const QString &rowsSql)
{
    dao::Workspace ws(QStringLiteral("V10"));
    auto db = ws.CreateDatabase(path, SampleDb::connect());
    dao::native::ExecuteScript(*db, QStringLiteral(R"(
        PRAGMA user_version = 1;
        CREATE TABLE "Dati Personali" ("IDPersonale" TEXT(50), "Cognome" TEXT(15), "Nome" TEXT(10),
            "Datanascita" DATETIME, "Peso" SINGLE, "Fqped" SHORT, "Fcmax" SHORT, "Pesobici" SINGLE,
            "Circonfruota" SINGLE, "Kmparziali" SINGLE);
        CREATE TABLE "Dati Salite" ("IDPercorso" TEXT(250), "Lunghezza" SINGLE, "Quotainiziale" SHORT,
            "Quotafinale" SHORT);
        CREATE TABLE "Tempi Salita" ("IDPersonale" TEXT(50), "IDPercorso" TEXT(250), "Data" DATETIME,
            "Tempo" DATETIME, "Anteriore" SHORT, "Posteriore" SHORT);
        CREATE TABLE "Tempi Allenamento" ("IDPersonale" TEXT(50), "Percorso" TEXT(250), "Data" DATETIME,
            "Tempo" DATETIME, "Distanza" SINGLE);
    )"));
    if (!rowsSql.isEmpty())
        dao::native::ExecuteScript(*db, rowsSql);
    // Closed before returning, so the caller can open the file itself.
    db->Close();
}

// Values go in by position, so their order must follow the CREATE TABLE columns. Days count on
// from 29221: 29295 is 74 days later, 15/03/1980, and 44013 is 01/07/2020. Times are fractions of
// a day, so 0.05 is 01:12:00. The two Stelvio rows differ in every figure, which shows which one a
// result came from.
QString V10Rows()
{
    // 29221 is 01/01/1980; 0.0625 is 01:30:00.
    return QStringLiteral(R"(
        INSERT INTO "Dati Personali" VALUES ('ROSSI', 'Rossi', 'Mario', 29295, 60, 70, 190, 10, 2.12, 1200);
        INSERT INTO "Dati Personali" VALUES ('BIANCHI', 'Bianchi', 'Luca', NULL, 65, 80, 185, 9, 2.1, 800);
        INSERT INTO "Dati Salite" VALUES ('Stelvio', 24.3, 1205, 2758);
        INSERT INTO "Dati Salite" VALUES ('Mortirolo', 12.4, 550, 1852);
        INSERT INTO "Dati Salite" VALUES ('STELVIO', 99, 1, 2);
        INSERT INTO "Tempi Salita" VALUES ('ROSSI', 'Stelvio', 44013, 0.0625, 39, 25);
        INSERT INTO "Tempi Salita" VALUES ('BIANCHI', 'Mortirolo', 44014, 0.05, 39, 27);
        INSERT INTO "Tempi Allenamento" VALUES ('ROSSI', 'Giro del lago', 43987, 0.0625, 20);
        INSERT INTO "Tempi Allenamento" VALUES ('BIANCHI', 'Giro del lago', 43988, 0.05, 30);
        INSERT INTO "Tempi Allenamento" VALUES ('ROSSI', 'Collina', 43989, 0.02, 12);
    )");
}

} // namespace testenv
