#pragma once
// Data access in DAO's words over SQLite: Workspace, Database, Recordset,
// Field. The program writes Jet SQL; the layer translates it (dialect.h) before
// SQLite sees it. Files are SQLite databases of ours: an application id marks
// them, a salted PBKDF2 hash in the file checks the password, and an open
// database holds an exclusive lock on its file until it is closed.
//
// Ownership: Database and Recordset objects are handed out by smart pointer.
// Closing a Database (or its last owner letting go) closes every recordset
// opened on it; a closed object raises 3420 when used.
#include "platform/vb/Files.h"
#include "platform/vb/vb.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdio.h>
#include <vector>

// Recordset::EOF keeps DAO's name; the C library's EOF macro (-1) gives way to
// it in every file that includes this header. Code that needs the C value
// compares with std::char_traits<char>::eof().
#undef EOF

namespace dao {

// ---- Constants -----------------------------------------------------------------

enum RecordsetTypeEnum : int {
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
    dbOpenForwardOnly = 8,
};

// Field types, with DAO's codes.
enum DataTypeEnum : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
};

enum EditModeEnum : int {
    dbEditNone = 0,
    dbEditInProgress = 1,
    dbEditAdd = 2,
};

// Options of Execute.
enum RecordsetOptionEnum : int {
    dbFailOnError = 128,
};

// Engine error numbers raised by this layer (the texts are in errors.cpp).
enum ErrorNumber : int {
    errInvalidArgument = 3001,
    errNoCurrentRecord = 3021,            // BOF/EOF or deleted current record
    errUpdateWithoutEdit = 3020,
    errDuplicateKey = 3022,
    errFileNotFound = 3024,
    errWrongPassword = 3031,
    errNoTransaction = 3034,
    errInvalidPath = 3044,
    errFileInUse = 3045,                  // held by another open (this or another process)
    errCorrupt = 3049,
    errTextAfterStatement = 3142,
    errReadOnlyFile = 3051,
    errUnknownName = 3061,                // a column the source lacks ("too few parameters")
    errSyntax = 3075,
    errTableNotFound = 3078,
    errInvalidBookmark = 3159,
    errFieldTooSmall = 3163,
    errFieldNotUpdatable = 3164,
    errRecordDeleted = 3167,
    errRelatedRecordRequired = 3201,
    errNotUpdatable = 3027,
    errInvalidOperation = 3219,
    errNotSupported = 3251,
    errItemNotFound = 3265,
    errRequiredField = 3314,
    errNotADatabase = 3343,               // not a database of ours, garbage, truncated
    errNumericOverflow = 3349,
    errObjectClosed = 3420,
    errConversion = 3421,
    errTypeMismatchInCriteria = 3464,
    errDatabaseExists = 3204,
    errNewerFormat = 3439,                // a file of ours written by a later format version
    errInterruptedSave = 3428,            // a hot journal that a read-only open cannot roll back
};

// A bookmark: opaque bytes, equal for the same record in a recordset and its clones.
using Bookmark = QByteArray;

// ---- Errors --------------------------------------------------------------------

// An engine error: Jet's number with our Italian text.
class Error : public vb::Error
{
public:
    explicit Error(int number, const QString &detail = QString());
    Error(int number, const QString &description, const QString &source);
};

// The Italian text of an engine error number; %1 in it takes `detail`.
QString ErrorText(int number, const QString &detail = QString());

class Database;
class Recordset;
class Workspace;
namespace detail { struct DbCore; struct RsCore; struct Keyset; }

// ---- Field and Fields ----------------------------------------------------------

// One column of a recordset. Value() reads the current record (or the edit
// buffer during AddNew/Edit); setValue() writes the edit buffer, converted to
// the column's type as Jet converts (locale number texts, date texts).
class Field
{
public:
    QString Name() const;
    int Type() const;                 // DataTypeEnum
    int Size() const;                 // text: the declared size; others: bytes as DAO reports
    QVariant Value() const;           // Null = null QVariant; DATETIME as vb::Date
    void setValue(const QVariant &v);
    bool IsNull() const { return Value().isNull(); }
    bool DataUpdatable() const;       // false for computed columns and read-only recordsets
    QString SourceTable() const;      // base table of the column, empty when computed
    QString SourceField() const;      // base column name, empty when computed
    bool Required() const;
    bool AllowZeroLength() const;

    Field &operator=(const QVariant &v) { setValue(v); return *this; }
    operator QVariant() const { return Value(); }

    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

private:
    friend class Recordset;
    friend struct detail::RsCore;
    Field(Recordset *rs, int index) : rs_(rs), index_(index) {}
    Recordset *rs_;
    int index_;
};

// The fields of a recordset, by index (0-based) or by name (case ignored).
class Fields
{
public:
    int Count() const;
    Field &operator[](int index);                 // 3265 when out of range
    Field &operator[](const QString &name);       // 3265 when no such field
    Field &operator()(int index) { return (*this)[index]; }
    Field &operator()(const QString &name) { return (*this)[name]; }
    Field *find(const QString &name);             // nullptr when no such field
    bool contains(const QString &name) const;

private:
    friend class Recordset;
    explicit Fields(Recordset *rs) : rs_(rs) {}
    Recordset *rs_;
};

// ---- Recordset -----------------------------------------------------------------

// Table-type and dynaset recordsets over one table are updatable and keyed by
// the table's rowid: the keyset (row ids only) is read at open, rows are read
// one at a time through prepared statements, and rows added through the
// recordset or its clones join the end of the shared keyset. Recordsets over a
// view, a join or an aggregate, and snapshots, are read-only.
class Recordset
{
public:
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Identity
    QString Name() const;             // the table name, or the SQL text as given
    int Type() const;                 // RecordsetTypeEnum
    bool Updatable() const;
    bool Bookmarkable() const { return true; }

    // Position
    bool EOF() const;
    bool BOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();                  // past the last: EOF; at EOF: 3021
    void MovePrevious();              // before the first: BOF; at BOF: 3021
    void Move(int rows, const dao::Bookmark &start = dao::Bookmark());
    int RecordCount() const;          // keyed: every record; others: records reached so far
    int AbsolutePosition() const;     // 0-based, -1 with no current record
    void setAbsolutePosition(int pos);          // 3001 when out of range
    float PercentPosition() const;    // AbsolutePosition / RecordCount * 100
    void setPercentPosition(float percent);
    dao::Bookmark Bookmark() const;   // 3021 with no current record
    void setBookmark(const dao::Bookmark &bm);  // 3159 for a bookmark not of this recordset
    dao::Bookmark LastModified() const;         // the record last added or changed here

    // Search: criteria in Jet's WHERE syntax ("[IDPercorso]= ""Stelvio""",
    // "[Cognome] LIKE 'ros*'"). NoMatch tells the outcome; with no match the
    // current record stays where it was.
    void FindFirst(const QString &criteria);
    void FindLast(const QString &criteria);
    void FindNext(const QString &criteria);
    void FindPrevious(const QString &criteria);
    bool NoMatch() const;

    // Editing
    void AddNew();
    void Edit();
    void Update();                    // writes the buffer; 3022, 3201, 3163, 3314 on refusal
    void CancelUpdate();
    void Delete();                    // the current record; then no current record until a move
    int EditMode() const;             // EditModeEnum

    // Fields
    dao::Fields &Fields() { return fields_; }
    Field &Fields(int index) { return fields_[index]; }
    Field &Fields(const QString &name) { return fields_[name]; }
    Field &operator[](const QString &name) { return fields_[name]; }
    Field &operator[](int index) { return fields_[index]; }
    int FieldCount() const;

    // Whole recordset
    std::unique_ptr<Recordset> Clone() const;   // shares keyset and bookmarks; starts with no current record
    void Requery();                   // runs the source again; first record current
    void Close();
    bool IsOpen() const;
    Database *Parent() const;         // the database it was opened on (null once that is gone)

    // Notifications for bound controls: every change of the current record
    // (also setting the bookmark to itself), every write, requery and close.
    enum class Event { Reposition, RecordWritten, RecordDeleted, Requeried, Closed };
    using Listener = std::function<void(Event)>;
    int AddListener(Listener l);
    void RemoveListener(int id);

private:
    friend class Database;
    friend class Field;
    friend class dao::Fields;
    friend struct detail::RsCore;
    friend struct detail::DbCore;
    explicit Recordset(std::unique_ptr<detail::RsCore> core);
    std::unique_ptr<detail::RsCore> d;
    dao::Fields fields_{this};
};

// ---- Database ------------------------------------------------------------------

struct FieldDef
{
    QString Name;
    int Type = dbText;
    int Size = 0;
    bool Required = false;
    bool AllowZeroLength = true;
};

struct TableDef
{
    QString Name;
    std::vector<FieldDef> Fields;
};

class Database : public std::enable_shared_from_this<Database>
{
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString Name() const;             // the full path of the file
    QString Connect() const;          // the connect string without the password
    bool Updatable() const;           // false when opened read-only
    bool IsOpen() const;
    int SchemaVersion() const;        // 0: no standard layout; kSchemaVersion: current layout

    // source: a table or view name (brackets optional) or Jet SELECT text.
    // type: dbOpenTable needs a table name. params bind the ? marks in order.
    std::unique_ptr<Recordset> OpenRecordset(const QString &source, int type = dbOpenDynaset,
                                             const QVariantList &params = {});
    // Runs an action query (INSERT, UPDATE, DELETE, CREATE, DROP, ALTER).
    // Parameters bind as given: give numbers as numbers and dates as vb::Date
    // (the conversions of Field::setValue apply to recordset writes only).
    void Execute(const QString &sql, const QVariantList &params = {}, int options = 0);
    void Execute(const QString &sql, int options) { Execute(sql, {}, options); }
    int RecordsAffected() const;

    std::vector<TableDef> TableDefs() const;    // user tables only, in name order
    QStringList QueryDefNames() const;          // the saved queries (views)
    bool HasTable(const QString &name) const;   // table or view, case ignored

    void Close();                     // closes its recordsets and releases the file lock

    // Password of the file (empty: none). Changing it needs the old one.
    void NewPassword(const QString &oldPassword, const QString &newPassword);

    // The connection underneath (for the layer itself).
    const std::shared_ptr<detail::DbCore> &core_() const { return d; }

private:
    friend class Workspace;
    friend class Recordset;
    friend struct detail::RsCore;
    friend struct detail::DbCore;
    explicit Database(std::shared_ptr<detail::DbCore> core);
    std::shared_ptr<detail::DbCore> d;
};

// The layout version the template and new files carry.
inline constexpr int kSchemaVersion = 2;

// ---- Workspace and engine ------------------------------------------------------

class Workspace
{
public:
    explicit Workspace(const QString &name = QStringLiteral("#Default Workspace#"));
    ~Workspace();
    QString Name() const;

    // Opens a database file of ours. exclusive holds the file against every
    // other open (this or another process) until Close; a held file is 3045.
    // connect: ";PWD=password" (other parts are ignored). Errors: 3024 missing,
    // 3044 a directory or bad path, 3051 read-only file opened for writing,
    // 3343 not a database of ours, 3031 wrong password, 3045 in use.
    std::shared_ptr<Database> OpenDatabase(const QString &path, bool exclusive = false,
                                           bool readOnly = false,
                                           const QString &connect = QString());
    // Creates an empty database of ours (no tables) protected by the password
    // of connect; 3204 when the file exists.
    std::shared_ptr<Database> CreateDatabase(const QString &path, const QString &connect = QString());

    // Transactions span every database open in this workspace; they nest.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int TransactionLevel() const;

    void Close();                     // closes every database opened here

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend struct detail::DbCore;
};

namespace DBEngine {
// The default workspace (Workspaces(0)).
Workspace &Workspaces(int index = 0);
std::shared_ptr<Workspace> CreateWorkspace(const QString &name, const QString &user = QString(),
                                           const QString &password = QString());
// Compacts source into a new file dest (which must not exist), keeping the
// source's password. password: ";PWD=..." checked against the source (3031).
// A source that fails SQLite's integrity check is refused (3049) before
// anything is written: a copy would carry its damage on. The result is
// written beside dest, checked the same way, and renamed over it only when
// whole and sound.
void CompactDatabase(const QString &source, const QString &dest, const QString &locale = QString(),
                     int options = 0, const QString &password = QString());

// True when SQLite's integrity check finds nothing wrong in an open database:
// the check a job makes before it writes into a file or copies it.
bool IsSound(Database &db);

// What a repair brought back.
struct RepairReport
{
    struct Table
    {
        QString name;
        long long rows = 0;        // rows in the repaired file
        long long before = -1;     // rows the damaged file counted, -1 when it could not count them
        bool whole = true;         // every row of the table could be read
    };
    // Rows that came back while the row they refer to did not (a climb's
    // samples without the climb): per reference, how many rows and how many
    // distinct missing values (climbs) they name.
    struct Orphans
    {
        QString table;             // the rows' table ("CampioniSalite")
        QString parent;            // the table that lost the rows they refer to ("Dati Salite")
        long long rows = 0;
        long long keys = 0;
    };
    bool damaged = false;          // the file failed a check and was rebuilt from what could be read
    QString damagedCopy;           // where the damaged file was kept (damaged only)
    std::vector<Table> tables;     // the tables of the schema, ours of the layer left out
    std::vector<Orphans> orphans;  // damaged only
    // Why the folder could not be synced after the rebuilt file took the
    // name; empty when it was. The file was replaced all the same.
    QString unsynced;
};

// Repairs path in place: the file is rebuilt into a new file beside it,
// checked, and swapped in when whole. A file that passes SQLite's integrity
// check is rebuilt whole. A damaged one (a failed check, or a file shorter or
// longer than its pages) is rebuilt from its schema and every row that can
// still be read, through SQLite and from the table pages themselves (rows
// under a damaged interior or root page come back; rows on damaged pages are
// lost; indexes are made anew); the same damaged file always gives the same
// rows. The damaged file is kept beside it, byte for byte as it was, under
// DamagedCopyPath's name: a repair never writes into it, and never removes
// the only copy of a file that failed a check. A file whose
// header or schema cannot be read is left as it is (3049, or 3343 for a file
// that is not a database of ours). The password is not needed: the repair
// shows no data. layoutFrom names the template of the current layout: a
// damaged file of that layout gets its indexes and saved queries from it, and
// a table whose stored definition cannot be read gets its columns.
RepairReport RepairDatabase(const QString &path, const QString &password = QString(),
                            const QString &layoutFrom = QString());

// True when RepairDatabase takes path on: a database of ours whose header and
// table list can be read, damaged or not. Reads the file without writing.
bool Repairable(const QString &path);

// A free name beside path for the damaged file a repair keeps:
// "Veloxdb1 (danneggiato).mdb", then "Veloxdb1 (danneggiato 2).mdb", ...
QString DamagedCopyPath(const QString &path);
}

// ---- Temporary files -----------------------------------------------------------------

// The temporaries of the file routines (platform/vb/Files.h), in the layer's words.
inline QString TempPathBeside(const QString &target) { return vb::TempPathBeside(target); }
inline void RemoveStaleTemps(const QString &target) { vb::RemoveStaleTemps(target); }
inline void RemoveTemp(const QString &temp) { vb::RemoveTemp(temp); }

// True when a database of this process has the file open. Such a file is never
// opened through a descriptor of anyone's own: closing one drops every lock the
// process holds on the file, SQLite's included.
bool IsOpenHere(const QString &path);

// Convenience: OpenDatabase in the default workspace.
std::shared_ptr<Database> OpenDatabase(const QString &path, bool exclusive = false, bool readOnly = false,
                                       const QString &connect = QString());

} // namespace dao
