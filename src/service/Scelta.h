#pragma once

#include <QString>

class QComboBox;
class QDialog;
class QPushButton;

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

} // namespace service
