#pragma once

#include "bookkeeping/Primanota.h"

#include <QDialog>

class QTableWidget;

// "Scadenze di ....": the open due dates of one account, several of which are chosen to be
// settled.
class TScadView : public QDialog {
    Q_OBJECT
public:
    TScadView(const QList<bookkeeping::ScadenzaAperta> &scadenze, QWidget *owner);

    int ScadenzeScelte = 0;         // rows chosen at "&Conferma"; 0 after "&Annulla"
    bool BilancioAutomatico = true; // false when the user refused the automatic balancing
    QList<bookkeeping::ScadenzaAperta> Scelte;

    QTableWidget *DBGrid1 = nullptr;

    void Conferma();

private:
    void BuildUi();
    QList<bookkeeping::ScadenzaAperta> m_scadenze;
};
