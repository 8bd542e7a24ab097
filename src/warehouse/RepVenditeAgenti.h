#pragma once

#include "printing/ReportForm.h"

#include <QDate>

#include <memory>

namespace rep {
class TableSource;
}

namespace warehouse {

// What "Vendite Agenti" asks for.
struct SceltaVenditeAgenti {
    int agente = 0;           // 0: every agent
    int reparto = 0;          // 0: every department
    bool documenti = true;    // "Visualizza riepilogo documenti"
    bool sintetico = false;   // "Riepilogo venduto sintetico": departments instead of articles
    bool soloPeriodo = false; // "Solo periodo"
    QDate inizio, fine;       // the typed dates
};

// The lines of the agents' sales report, one a row: TIPO ("M" a customer or agent, "D" a kind of
// document, "A" an article, "R" a department, "T" a block's total), the texts A and B, the
// numbers C, D, E, and the totals of the document values and of the quantities.
struct VenditeAgenti {
    std::unique_ptr<rep::TableSource> righe;
    double totaleValore = 0, totaleQuantita = 0;
};
VenditeAgenti LeggiVenditeAgenti(const SceltaVenditeAgenti &scelta);

// Registers 136 with the print manager.
void RegisterVenditeAgentiReports();

} // namespace warehouse

// "Riepilogo Vendite Agenti" (136): for each customer of the agent chosen (or each agent), its
// documents by kind, and the quantities sold by article or by department.
class TRepVAge : public printing::ReportForm {
public:
    TRepVAge(QObject *owner, const warehouse::SceltaVenditeAgenti &scelta, const QString &agente,
             const QString &dal, const QString &al);
    ~TRepVAge() override;

private:
    warehouse::VenditeAgenti m_vendite;
};
