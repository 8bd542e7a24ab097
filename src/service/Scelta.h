#pragma once

#include <QString>

class QComboBox;
class QDialog;
class QPushButton;
class QWidget;

namespace db {
class Table;
}

namespace service {

// The parts of a picker that offers one list: its combo box, "&OK" (the default, which keeps the
// chosen row's code in `scelta` and accepts) and "&Annulla" (which empties it and rejects).
struct ControlliScelta {
    QComboBox *lista = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *annulla = nullptr;
};
// Lays the picker out on top of its owner: the list under its caption, then the two buttons.
ControlliScelta CostruisciScelta(QDialog &dialogo, const QString &nome, const QString &titolo,
                                 const QString &etichetta, QString &scelta);

// The pickers of the day-sheet grids (attendance and job sites), each writing into the grid's
// current row, which is put in editing first (a new row on an empty grid). False when the user
// chose nothing, and the row is left as it was.
// The staff member (COD_CLI) with his rate (COD_TAR) and department (COD_REP).
bool ScegliPersonaInRiga(QWidget *owner, db::Table &righe);
// The rate (COD_TAR), offered from the row's own.
bool ScegliTariffaInRiga(QWidget *owner, db::Table &righe);
// A row in browsing goes into editing: appended on an empty grid, else the current one.
void ModificaRiga(db::Table &righe);

} // namespace service
