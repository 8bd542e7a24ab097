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
class ModelloDocumento;
} // namespace printing

// "Stampa Documento (A4 Orizzontale)", report code 64: the landscape twin of the portrait
// document layout, with more line columns (four discounts, the value discount, free goods, the
// finished price) and fewer notices (no references, privacy notice, EC mark or receipt stub).
class TRepOrizz : public printing::ReportForm {
public:
    TRepOrizz(QObject *owner, const app::ReportContext &context);

    bool StampaConteggi = false;
    bool StampaPrezzi = false;
    bool SoloTotaleQuantita = false;
    bool PrezziNetti = false;
    bool DatiTrasporto = false;
    bool StampaDestinazione = false;
    bool TrasportoFacoltativo = false;
    bool SaldoSospesi = false;
    int Righe = 15; // lines per page of the model

private:
    void PaginaIntestazione();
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
    bool m_finito = false;
    bool m_scadenze = false;
};

extern QPointer<TRepOrizz> RepOrizz;
