#pragma once
// What the two import wizards share: the main window's file dialog and mouse
// pointer, the check of a typed database path, the open routine with its
// messages, the sample count of a name, and the building blocks of their pages.
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace forms { class CommonDialog; class ProgressBar; }

namespace tools {

// The main window's shared file dialog (CancelError on); one of our own when a
// wizard runs without the main window.
forms::CommonDialog &cmDlg1();
// The main window's mouse pointer (0 default, 13 arrow and hourglass).
void SetMainPointer(int pointer);

// Whether two paths name the same file (also through a link or another spelling).
bool SameFile(const QString &a, const QString &b);

enum class DbRole { Origin, Destination };

// Opens the database at path in ws exclusively with the database password and
// checks that it is a database of the current format holding the tables and
// fields an import reads and writes. Null when no file is there (no message)
// or after telling the user why it cannot be used; nothing is left open then.
std::shared_ptr<dao::Database> OpenImportDb(dao::Workspace &ws, const QString &path, DbRole role);

// "&Avanti >>" on a page with a database path: an empty box does nothing, a
// path not ending in "mdb" or naming no file is refused with a warning,
// otherwise open(path) decides. The main window shows the busy pointer
// meanwhile. A run-time error ends in the error box.
bool StepCheck(const QString &path, const std::function<bool(const QString &)> &open);

// Number of samples of a climb or route in a sample table, as a 16-bit count
// (more than 32,767 is an overflow error).
int16_t SampleCount(dao::Database &db, const QString &sampleTable, const QString &name);

// What an import changes in its destination, read through the destination's
// own connection: for each table of climbs and routes, its rows, the sum of
// their row ids and, for samples, the sums of distances and heights. An
// import that added, removed or replaced rows leaves another value.
QVariant ImportedState(dao::Database &db);

// Rethrows the error being handled with the place it came from added to its
// text on a line of its own ("File: ..., riga 3"), so that the user of a job
// over many files or rows can tell which one failed; the error number stays.
// Call it only inside a catch block.
[[noreturn]] void RethrowAt(const QString &place);
// The place of a row or line in a file: "File: <path>" and what follows it.
QString PlaceInFile(const QString &path, const QString &where = QString());

// ---- Pages --------------------------------------------------------------------------
// Geometry of the wizards' pages is laid out in twips.
int tw(int twips);
// A page of a wizard: hidden, filling the client area.
QWidget *MakePage(QWidget *owner, const QString &name, int widthTwips, int heightTwips);
// The page's decorative picture at its left.
QLabel *MakePicture(QWidget *page, const QString &resource);
// A read-only text of several lines.
QLabel *MakeText(QWidget *page, const QStringList &lines, int x, int y, int w, int h, const QString &name);
// A button with its caption, named and reachable by its access key and by Tab.
QPushButton *MakeButton(QWidget *page, const QString &name, const QString &caption, int x, int y, int w = 1215,
                        int h = 375);
// A path box with its "..." button.
QLineEdit *MakePathBox(QWidget *page, const QString &name, int x, int y, int w);
// The accessible name of a control: its caption without "&", else its name.
void Name(QWidget *control, const QString &name, const QString &accessible = QString());

// The wizards' workspace "ImportSpace", in which their databases are opened.
std::shared_ptr<dao::Workspace> CreateImportSpace();
// The destination page's text, path box "txtDest" and its "..." button "cmdDest".
void MakeDestinationPage(QWidget *page, QLineEdit *&txtDest, QPushButton *&cmdDest);
// The job page's text, status label "Label1" (below y) and hidden bar "ProgressBar1".
void MakeJobPage(QWidget *page, int statusY, QLabel *&Label1, forms::ProgressBar *&ProgressBar1);
// The result page: "Label2" over the climbs list and "Label3" over the routes
// list, the lists named listName(0) and listName(1).
void MakeResultsPage(QWidget *page, const QString &listName, QLabel *&Label2, QLabel *&Label3,
                     std::array<QListWidget *, 2> &lists);
// The result page's counters: "Salite importate: " and "Percorsi importati: "
// followed by the counts, in the labels and in what a screen reader hears.
void ShowResults(QLabel *Label2, QLabel *Label3, int16_t climbs, int16_t routes);

} // namespace tools
