#pragma once

#include "printing/ReportForm.h"

#include <memory>

namespace rep {
class TableSource;
}

// "Stampa Segnacolli Borderò" (144): one label per row of the local table Colli, on the page of
// the "Segnacolli" layout: sender, package number of the shipment, document, addressee, goods
// destination, agent and carrier.
class TRepCol : public printing::ReportForm {
public:
    TRepCol(QObject *owner, const app::ReportContext &context);
    ~TRepCol() override;

private:
    std::unique_ptr<rep::TableSource> m_colli;
};

namespace warehouse {
// Registers 144 with the print manager.
void RegisterColliReports();
} // namespace warehouse
