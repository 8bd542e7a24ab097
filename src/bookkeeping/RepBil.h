#pragma once

#include "printing/ReportForm.h"

#include <QMap>

namespace rep {
class TableSource;
}

namespace bookkeeping {

// "Bilancio di Esercizio" (46, portrait): the local table Bilancio, a page per section with
// the debit groups on the left and the credit groups on the right, each group followed by its
// sub-accounts, and the section's sums and difference at its foot.
class TRepBil : public printing::ReportForm {
public:
    // `data` is the date as the window shows it.
    TRepBil(QObject *owner, const QString &data);

    rep::TableSource *Righe = nullptr;

private:
    void Carica();
    void BuildReport();

    struct Somme {
        double attivita = 0, passivita = 0;
    };
    QString m_data;
    QMap<int, Somme> m_somme; // by section
    int m_settore = 0;        // the section printing
};

} // namespace bookkeeping
