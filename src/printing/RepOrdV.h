#pragma once

#include "printing/ReportForm.h"

#include <QPointer>

class TQRDialog;
namespace rep {
class DatasetSource;
struct PrintContext;
} // namespace rep
namespace printing {
class BufferDocumento;
}

// "Ordine", report code 50: an order on A4 portrait, one row per document line with the columns
// the model's switches show, "di " and the page count beside the page number, and "** Segue **"
// in place of the totals on every page but the last.
class TRepOrdV : public printing::ReportForm {
public:
    TRepOrdV(QObject *owner, const app::ReportContext &context);

    // The model's switches, read once at creation for the band handlers.
    bool StampaConteggi = false;
    bool StampaPrezzi = false;
    bool TotaliQuantita = false;
    bool PrezziNetti = false;
    bool StampaTrasporto = false;

private:
    void BuildBands();
    void Colonne();
    void Riga();
    void PiedePagina();
    void FormCreate();
    void DetailBand1BeforePrint(rep::PrintContext &context);
    void PageFooterBand1BeforePrint(rep::PrintContext &context);

    TQRDialog &m_dialogo;
    printing::BufferDocumento &m_buffer;
    rep::DatasetSource *m_righe = nullptr;
    rep::DatasetSource *m_testata = nullptr;
    bool m_divisa2 = false; // the workstation prints the countervalue
};

extern QPointer<TRepOrdV> RepOrdV;

namespace printing {
// The opener of code 50: the layout with the document line.
app::ReportJob ReportOrdiniV(const app::ReportContext &context);
} // namespace printing
