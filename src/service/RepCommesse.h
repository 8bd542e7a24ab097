#pragma once

#include "printing/ReportForm.h"

#include <QString>

#include <memory>

class TDati;

namespace rep {
class TableSource;
}

namespace service {

// What the job-site statement prints: the local tables the document search filled (material
// lines with the layout of DocMov, labour spans with the layout of PresMov), the customer and
// the period of the search.
struct DatiEstratto {
    QString materiale;  // local table of material lines
    QString manodopera; // local table of labour spans
    int cliente = 0;
    bool soloPeriodo = false; // "Solo periodo selezionato"
    QString dal, al;          // the search's period, as typed
};

// The names of the two local tables a document search holds for the statement, as dynamic
// properties of the search window: the search that fills them sets these before it prints 147.
inline constexpr const char *kProprietaMateriale = "CopiaEstrattoMateriale";
inline constexpr const char *kProprietaManodopera = "CopiaEstrattoManodopera";

// 147 "Estratto Conto Cantiere": the customer, the material used with its total, the labour
// grouped by job, day and span with its hours, and the totals of material, labour and site
// expenses.
class TRepCom : public printing::ReportForm {
public:
    TRepCom(QObject *owner, TDati &dati, const DatiEstratto &estratto);
    ~TRepCom() override;

    qint64 TotaleImponibile = 0; // ten-thousandths

private:
    std::unique_ptr<rep::TableSource> m_cliente, m_materiale, m_manodopera;
};

// Registers report 147, printed for the document search that owns the print manager.
void RegisterEstrattoReports();

} // namespace service
