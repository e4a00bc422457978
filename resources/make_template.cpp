// Builds the template database DataBike.dat from the schema text: an empty
// database of ours with every table, index and view, protected by the default
// database password. Run by the build; usage: make_template schema.sql out.dat
#include "platform/dao/dao.h"
#include "platform/dao/native.h"
#include "platform/dao/password.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_template schema.sql out.dat\n");
        return 2;
    }
    const QString schemaPath = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QFile schema(schemaPath);
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_template: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString sql = QString::fromUtf8(schema.readAll());
    const QString tmp = out + QStringLiteral(".building");
    QFile::remove(tmp);
    try {
        dao::Workspace ws(QStringLiteral("Template"));
        auto db = ws.CreateDatabase(tmp, dao::PasswordConnect(dao::DefaultDatabasePassword()));
        dao::native::ExecuteScript(*db, sql);
        if (db->SchemaVersion() != dao::kSchemaVersion)
            throw dao::Error(dao::errNotADatabase, schemaPath);
        db->Close();
    } catch (const vb::Error &e) {
        QFile::remove(tmp);
        std::fprintf(stderr, "make_template: %s\n", qPrintable(e.Description()));
        return 1;
    }
    QFile::remove(out);
    if (!QFile::rename(tmp, out)) {
        QFile::remove(tmp);
        std::fprintf(stderr, "make_template: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
