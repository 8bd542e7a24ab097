#pragma once

#include "printing/ReportForm.h"

#include <QDate>
#include <QString>

#include <memory>

namespace rep {
class TableSource;
}

namespace warehouse {

// A customer's card: the lines of its documents from a start date, the balance carried from before
// it, and the totals.
struct SchedaCliente {
    QString nominativo, indirizzo, citta;
    QDate inizio;                             // the search start date of the workstation
    double riporto = 0;                       // value of the accounted lines before `inizio`
    double dare = 0, avere = 0, ordinato = 0; // totals of the period's lines
    // DATA, QNT, DESCRIZIONE, DEBITO, CREDITO, SALDO, CALCOLA; accounted lines first, then the
    // commitments not yet accounted.
    std::unique_ptr<rep::TableSource> righe;
};

// Reads the card of a customer. Line values are the full line value in the company currency: four
// discounts, value discount, free goods not charged.
SchedaCliente LeggiSchedaCliente(int cliente, const QDate &inizio);

// Registers 115 with the print manager.
void RegisterSchedaClienteReports();

} // namespace warehouse

// "Scheda Cliente" (115): the card of the customer of the document being edited, printed even when
// it has no line.
class TRepSchCli : public printing::ReportForm {
public:
    TRepSchCli(QObject *owner, warehouse::SchedaCliente scheda);
    ~TRepSchCli() override;

private:
    warehouse::SchedaCliente m_scheda;
};
