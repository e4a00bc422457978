/*
 * Copies the template database into a scratch folder and opens the copy on demand, so what a test
 * changes never reaches the template. Filled content makes the constructor open the copy at once
 * through db() to insert the rows, while an empty one stays unopened until db() or shared() is
 * called. close() drops the handle but keeps the file, and the next db() opens it again with its
 * rows.
 */
#include "SampleDb.h"

#include "platform/dao/password.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace testenv {

QString SampleDb::templatePath()
{
    return QDir(binDir()).filePath(QStringLiteral("DataBike.dat"));
}

QString SampleDb::connect()
{
    return dao::PasswordConnect(dao::DefaultDatabasePassword());
}

SampleDb::SampleDb(Content content, const QString &fileName)
{
    path_ = QDir(dir_.path()).filePath(fileName);
    // QFile::copy reports failure by its result only, so it is turned into an exception here. The
    // destructor does not run after that, but dir_ is already built and removes its folder.
    if (!QFile::copy(templatePath(), path_))
        throw std::runtime_error("SampleDb: the template DataBike.dat is missing from the program folder");
    // The copy takes over the template's permissions. A read-only template would otherwise give a
    // database that cannot be filled.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    if (content == Filled) {
        fill(db());
    }
}

SampleDb::~SampleDb()
{
    close();
}

QString SampleDb::file(const QString &name) const
{
    return QDir(dir_.path()).filePath(name);
}

dao::Database &SampleDb::db()
{
    return *shared();
}

std::shared_ptr<dao::Database> SampleDb::shared()
{
    // Also opens again when a caller closed the database through its own shared pointer.
    if (!db_ || !db_->IsOpen())
        db_ = dao::OpenDatabase(path_, true, false, connect());
    return db_;
}

void SampleDb::close()
{
    // Closed explicitly, because another holder of the shared pointer would keep the object, and
    // with it the file, open after the reset.
    if (db_)
        db_->Close();
    db_.reset();
}

void SampleDb::fill(dao::Database &db)
{
    // One transaction: one write to the disk instead of one per row.
    db.Execute("SAVEPOINT sample_fill");
    const char *athletes =
        "INSERT INTO [Dati Personali] ([IDPersonale],[Cognome],[Nome],[Datanascita],[Peso],[Fqped],[Fcmax],"
        "[Pesobici],[Circonfruota],[Kmparziali]) VALUES (?,?,?,?,?,?,?,?,?,?)";
    const QVariantList a[] = {
        {"ROSSI", "Rossi", "Mario", QVariant::fromValue(vb::Date::fromYmd(1980, 3, 15)), 60, 70, 190, 10, 2.12, 1200},
        {"BIANCHI", "Bianchi", "Luca", QVariant::fromValue(vb::Date::fromYmd(1975, 11, 2)), 65, 80, 185, 9, 2.1, 800},
        {"VERDI", "Verdi", "Anna", QVariant(), 55, 75, 180, 8, 2.1, 0},
        {"NERI", "Neri", "Paolo", QVariant(), 80, 85, 175, 11, 2.12, 300},
    };
    for (const auto &r : a)
        db.Execute(QString::fromLatin1(athletes), r);

    db.Execute("INSERT INTO [Dati Salite] ([IDPercorso],[Lunghezza],[Quotainiziale],[Quotafinale],[Regione]) "
               "VALUES (\"Salita Test\", 10, 200, 800, \"Lombardia\")");
    db.Execute("INSERT INTO [Dati Salite] ([IDPercorso],[Lunghezza],[Quotainiziale],[Quotafinale],[Regione]) "
               "VALUES (\"Stelvio\", 24.3, 1205, 2758, \"Lombardia\")");
    db.Execute("INSERT INTO [Dati Percorsi] ([IDPercorso],[Lunghezza],[Periodo]) VALUES (\"Giro del lago\", 30, \"Estate\")");

    const char *sample = "INSERT INTO [CampioniSalite] ([IDPercorso],[DistParz],[Altezza],[Note]) VALUES (?,?,?,?)";
    // The distances run from 0 to the climb's length and the heights from its start to its end, as
    // in [Dati Salite]: Stelvio ends at 24.3 and 2758 in both. Change them together.
    const QVariantList s[] = {
        {"Salita Test", 0, 200, QVariant()}, {"Salita Test", 5, 450, "Tornante"}, {"Salita Test", 10, 800, QVariant()},
        {"Stelvio", 0, 1205, QVariant()}, {"Stelvio", 12, 1900, QVariant()}, {"Stelvio", 24.3, 2758, "Passo"},
    };
    for (const auto &r : s)
        db.Execute(QString::fromLatin1(sample), r);
    const char *psample = "INSERT INTO [CampioniPercorsi] ([IDPercorso],[DistParz],[Altezza]) VALUES (?,?,?)";
    const QVariantList ps[] = {{"Giro del lago", 0, 100}, {"Giro del lago", 15, 150}, {"Giro del lago", 30, 100}};
    for (const auto &r : ps)
        db.Execute(QString::fromLatin1(psample), r);

    // Dates and times go in as Jet date literals, so no locale is involved.
    db.Execute("INSERT INTO [Tempi Salita] ([IDPersonale],[IDPercorso],[Data],[Tempo],[Anteriore],[Posteriore]) "
               "VALUES (\"ROSSI\", \"Salita Test\", #07/01/2020#, #01:00:00#, 39, 25)");
    // The month comes first in these literals: #07/02/2020# is 2 July.
    db.Execute("INSERT INTO [Tempi Salita] ([IDPersonale],[IDPercorso],[Data],[Tempo],[Anteriore],[Posteriore]) "
               "VALUES (\"ROSSI\", \"Stelvio\", #07/02/2020#, #02:10:00#, 39, 23)");
    db.Execute("INSERT INTO [Tempi Salita] ([IDPersonale],[IDPercorso],[Data],[Tempo],[Anteriore],[Posteriore]) "
               "VALUES (\"BIANCHI\", \"Salita Test\", #07/03/2020#, #00:55:00#, 53, 25)");
    db.Execute("INSERT INTO [Tempi Allenamento] ([IDPersonale],[IDPercorso],[Data],[Tempo]) "
               "VALUES (\"ROSSI\", \"Giro del lago\", #06/05/2020#, #01:29:57#)");
    db.Execute("INSERT INTO [Tempi Allenamento] ([IDPersonale],[IDPercorso],[Data],[Tempo]) "
               "VALUES (\"NERI\", \"Giro del lago\", #06/06/2020#, #01:20:00#)");
    // Releasing the outermost savepoint commits the rows; inside a caller's transaction they wait
    // for that one to commit.
    db.Execute("RELEASE sample_fill");
}

} // namespace testenv
