#pragma once
// Converter of a database of the previous layout (version 1.0) into the
// current one: the old rows go into a fresh copy of the template in one
// transaction, and the new file takes the old one's place, the old one kept as
// a backup on request.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <memory>

class QLabel;
class QPushButton;
class QWidget;
namespace dao { class Database; class Recordset; class Workspace; }
namespace forms { class ProgressBar; }
namespace tools { class LongJob; }

class frmConvert : public QDialog
{
    Q_OBJECT
public:
    explicit frmConvert(QWidget *parent = nullptr);
    ~frmConvert() override;

    void Form_Load();
    void Form_Unload(bool &Cancel);
    void cmd1Ffw_Click();
    void cmd2Converti_Click();
    void cmd2Annulla_Click();
    void cmd1Exit_Click();
    void cmd2Exit_Click();
    void cmd3Exit_Click();

    // Pages 0 (start), 1 (conversion), 2 (done); one visible at a time.
    std::array<QWidget *, 3> Picture1{};
    QPushButton *cmd1Ffw = nullptr;
    QPushButton *cmd1Exit = nullptr;
    QLabel *Label1 = nullptr;
    forms::ProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmd2Exit = nullptr;
    QPushButton *cmd2Annulla = nullptr;
    QPushButton *cmd2Converti = nullptr;
    QPushButton *cmd3Exit = nullptr;

    QString OldDbPath;
    QString TmpDbPath;   // the new file while it is made: beside the old one

protected:
    void reject() override;

private:
    bool OpenOldDb(const QString &path);
    void ShowPage(int index);
    void Unload();
    // One phase of the conversion: the rows of an old table or query copied
    // into a table of the new file, field by field.
    // A row's reference to a row of an earlier table of the new file (a time's
    // athlete, climb or route).
    struct Reference
    {
        QString field;        // the old field holding the name or code
        QString table;        // the new table it names a row of
        QString key;          // that table's key field
        QString what;         // how the user calls it: "atleta", "salita", "percorso"
        QString unknown;      // and one that is not there: "atleta sconosciuto", ...
    };
    struct Phase
    {
        QString countSql;     // its count, read as a 16-bit number: more rows fail the job
        QString source;       // the old rows
        QString target;       // the new table, also the subject of the status text
        QString uniqueName;   // the old name field when a name already converted is skipped
        QList<std::pair<QString, QString>> fields;   // old field, new field
        QList<Reference> references;                 // a row naming what is not there is left out
    };
    void CopyPhase(tools::LongJob &job, const Phase &phase);
    // Why the current old row cannot go into the new file (empty when it can).
    QString MissingReference(dao::Recordset &from, const Phase &phase);
    void TellLeftOut() const;
    void CloseDatabases();

    std::shared_ptr<dao::Workspace> ConvertSpace;
    std::shared_ptr<dao::Database> OldDb;
    std::shared_ptr<dao::Database> NewDb;
    // The running of the conversion: one transaction, the cancel request, the bar.
    std::unique_ptr<tools::LongJob> Job;
    // The old rows the running conversion left out, each with its reason.
    QStringList LeftOut;
    bool LoadFailed = false;
};
