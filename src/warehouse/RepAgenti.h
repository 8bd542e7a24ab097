#pragma once

#include "printing/ReportForm.h"

#include <memory>

namespace rep {
class Label;
class TableSource;
} // namespace rep

// "Riepilogo Sospesi" (135): month by month, an agent's open items, the sales his commissions
// are based on, the commissions and what is left to settle, in the currency of the commissions
// window.
class TRepSos : public printing::ReportForm {
public:
    explicit TRepSos(QObject *owner);
    ~TRepSos() override;

    rep::Label *TestaPagina = nullptr;
    rep::Label *PiediPagina = nullptr;

private:
    std::unique_ptr<rep::TableSource> m_mesi;
};

namespace warehouse {
// The Italian name of a month (1 to 12).
QString NomeMese(int mese);
// Registers 135 with the print manager.
void RegisterAgentiReports();
} // namespace warehouse
