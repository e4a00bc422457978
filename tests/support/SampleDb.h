#pragma once
// A database of the program made from the template in a private scratch
// folder, optionally filled with a small known set of rows:
//   athletes  ROSSI (Rossi Mario, 60 + 10 kg, 70 rpm, wheel 2.12 m),
//             BIANCHI (Bianchi Luca, 65 + 9 kg, 80 rpm, wheel 2.10 m),
//             VERDI (Verdi Anna, no times), NERI (Neri Paolo, trainings only)
//   climbs    "Salita Test" 10 km 200 -> 800 m (3 samples),
//             "Stelvio" 24.3 km 1205 -> 2758 m (3 samples)
//   routes    "Giro del lago" 30 km (3 samples)
//   climb times    ROSSI Salita Test 01/07/2020 01:00:00 39x25,
//                  ROSSI Stelvio 02/07/2020 02:10:00 39x23,
//                  BIANCHI Salita Test 03/07/2020 00:55:00 53x25
//   trainings      ROSSI Giro del lago 05/06/2020 01:29:57,
//                  NERI Giro del lago 06/06/2020 01:20:00
#include "platform/dao/dao.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testenv {

class SampleDb
{
public:
    enum Content { Empty, Filled };
    explicit SampleDb(Content content = Filled, const QString &fileName = QStringLiteral("Veloxdb1.mdb"));
    ~SampleDb();
    SampleDb(const SampleDb &) = delete;
    SampleDb &operator=(const SampleDb &) = delete;

    QString path() const { return path_; }
    QString folder() const { return dir_.path(); }
    QString file(const QString &name) const;   // another path in the same scratch folder

    // The database, opened exclusively with the default password on first use.
    dao::Database &db();
    std::shared_ptr<dao::Database> shared();
    // Closes it, so the code under test can open the file itself.
    void close();

    static QString templatePath();   // DataBike.dat of the built program folder
    static QString connect();        // ";PWD=" and the default password
    static void fill(dao::Database &db);

private:
    QTemporaryDir dir_;
    QString path_;
    std::shared_ptr<dao::Database> db_;
};

} // namespace testenv
