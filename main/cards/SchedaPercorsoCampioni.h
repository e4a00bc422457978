#pragma once
// The samples of a climb or route as their grid shows them: the columns, the
// rules every cell and row pass before they are stored, and the query of one
// name's samples. The climb and route cards' samples panel is built on it.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;
namespace dao { class Database; class Recordset; }
namespace forms { class BoundGrid; class DataControl; }

namespace campioni {

// The grid of distance, height and note on its data control; the decimal key
// of the keypad types the separator in the number columns.
forms::BoundGrid *BuildGrid(QWidget *parent, forms::DataControl *data);

// One name's samples by ascending distance. The name goes in as a value:
// quotes in it cannot change the statement.
std::shared_ptr<dao::Recordset> OpenSamples(dao::Database &db, const QString &table, const QString &name);

// A cell of the number columns: a number, changed, and a distance no other
// sample has; the note column takes anything.
void BeforeColUpdate(forms::BoundGrid &grid, forms::DataControl &data, int ColIndex, const QVariant &OldValue,
                     bool &Cancel);
// A row needs its distance and height; it is stored under the name `key` gives.
void BeforeUpdate(forms::BoundGrid &grid, forms::DataControl &data, const std::function<QString()> &key,
                  bool &Cancel);

} // namespace campioni
