#pragma once
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// Scratch databases made from the template, a private settings file and program
// folder, and scripted dialogs, for the tests of the import wizards.
#include "main/shell/bikeroutine.h"
#include "platform/dao/dao.h"
#include "platform/forms/ScriptedDialogs.h"
#include "support/SampleDb.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

class ToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bikeroutine::setProgramFolder(folder.path());
        bikeroutine::IniFile = folder.file("veloxia.ini");
        dialogs.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
        savedDir = QDir::currentPath();
    }

    void TearDown() override
    {
        EXPECT_EQ(dialogs.remaining(), 0) << "dialogs left unanswered";
        QDir::setCurrent(savedDir);
        bikeroutine::setProgramFolder(QString());
        bikeroutine::IniFile.clear();
    }

    // A database of ours made from the template (closed again).
    QString makeDb(const QString &name, const std::function<void(dao::Database &)> &fill = {})
    {
        const QString path = folder.file(name);
        QFile::copy(testenv::SampleDb::templatePath(), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (fill) {
            auto db = dao::OpenDatabase(path, true, false, testenv::SampleDb::connect());
            fill(*db);
            db->Close();
        }
        return path;
    }

    static void addClimb(dao::Database &db, const QString &name, int samples, double km = 10,
                         const QString &regione = QString())
    {
        db.Execute("INSERT INTO [Dati Salite] ([IDPercorso],[Lunghezza],[Quotainiziale],[Quotafinale],[Regione]) "
                   "VALUES (?,?,?,?,?)",
                   {name, km, 100, 900, regione.isNull() ? QVariant() : QVariant(regione)});
        for (int i = 0; i < samples; ++i)
            db.Execute("INSERT INTO [CampioniSalite] ([IDPercorso],[DistParz],[Altezza],[Note]) VALUES (?,?,?,?)",
                       {name, i * 0.5, 100 + i * 10, i == 1 ? QVariant("Nota") : QVariant()});
    }

    static void addRoute(dao::Database &db, const QString &name, int samples, double km = 30)
    {
        db.Execute("INSERT INTO [Dati Percorsi] ([IDPercorso],[Lunghezza],[Periodo]) VALUES (?,?,?)",
                   {name, km, "Estate"});
        for (int i = 0; i < samples; ++i)
            db.Execute("INSERT INTO [CampioniPercorsi] ([IDPercorso],[DistParz],[Altezza]) VALUES (?,?,?)",
                       {name, i * 1.0, 50 + i});
    }

    // Every row of the four tables the imports touch, as text, in a fixed order.
    static QStringList dump(const QString &path)
    {
        QStringList out;
        auto db = dao::OpenDatabase(path, true, false, testenv::SampleDb::connect());
        for (const char *t : {"Dati Salite", "CampioniSalite", "Dati Percorsi", "CampioniPercorsi"}) {
            const QString order = QString(t).startsWith("Campioni") ? "[IDPercorso], [DistParz]" : "[IDPercorso]";
            auto rs = db->OpenRecordset(QString("SELECT * FROM [%1] ORDER BY %2").arg(t, order), dao::dbOpenSnapshot);
            while (!rs->EOF()) {
                QStringList row{t};
                for (int i = 0; i < rs->FieldCount(); ++i)
                    row << rs->Fields(i).Value().toString();
                out << row.join('|');
                rs->MoveNext();
            }
        }
        db->Close();
        return out;
    }

    static int samplesOf(const QString &path, const QString &table, const QString &name)
    {
        auto db = dao::OpenDatabase(path, true, false, testenv::SampleDb::connect());
        auto rs = db->OpenRecordset(QString("SELECT Count(*) AS [N] FROM [%1] WHERE [IDPercorso] = ?").arg(table),
                                    dao::dbOpenSnapshot, {name});
        const int n = rs->Fields("N").Value().toInt();
        db->Close();
        return n;
    }

    // The bytes of a file and the names in its folder: what "nothing written" compares.
    QString fingerprint(const QString &path) const
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex() + " "
               + QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(',');
    }

    // Runs f while the event loop turns, as soon as test(...) holds.
    static void whenever(QObject *context, const std::function<bool()> &test, const std::function<void()> &f)
    {
        auto *t = new QTimer(context);
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, context, [t, test, f] {
            if (test()) {
                t->stop();
                t->deleteLater();
                f();
            }
        });
        t->start();
    }

    // What a screen reader says of a control: its accessible name, and its value when it has one.
    static QString heard(QWidget *control)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        if (!iface)
            return QString();
        const QString value = iface->text(QAccessible::Value);
        return iface->text(QAccessible::Name) + (value.isEmpty() ? QString() : " " + value);
    }

    // The controls of a form that a screen reader could not tell apart (no
    // accessible name), as "objectName/class"; Qt's own inner parts are Qt's to name.
    static QStringList unnamedControls(QWidget *form)
    {
        QStringList missing;
        for (QWidget *c : form->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c)
                                 || qobject_cast<QListWidget *>(c) || qobject_cast<QProgressBar *>(c)
                                 || qobject_cast<QLabel *>(c);
            if (control && c->accessibleName().isEmpty() && !c->objectName().startsWith("qt_"))
                missing << c->objectName() + "/" + c->metaObject()->className();
        }
        return missing;
    }

    testenv::Scratch folder;
    forms::ScriptedDialogs dialogs;
    QString savedDir;
};
