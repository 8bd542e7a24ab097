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

// "Stampa Documento (A4 Verticale)", report code 63: a sales or purchase document on A4 paper
// in portrait, printed from the print manager's document buffer and context. What prints is
// decided when the layout is created (model switches, settings, context) and again before every
// line and every page footer.
class TRepVert : public printing::ReportForm {
public:
    TRepVert(QObject *owner, const app::ReportContext &context);

    // The layout's switches, from the model's "S"/"N" columns and the context.
    bool StampaConteggi = false;
    bool StampaPrezzi = false;
    bool SoloTotaleQuantita = false;
    bool PrezziNetti = false;
    bool DatiTrasporto = false;
    bool StampaDestinazione = false;
    bool TrasportoNonDestinatario = true;
    bool TrasportoFacoltativo = true;
    bool InfoTransfer = false;
    bool SaldoSospesi = false;
    int UltimoArticolo = 0; // the article of the last printed line that has one
    int Righe = 21;         // lines per page of the model

private:
    void BuildBands();
    void PaginaIntestazione();
    void Colonne();
    void Riga();
    void PiedePagina();
    void Ricevuta();
    void FormCreate();
    void Intestatario(const printing::ModelloDocumento &modello);
    void DetailBand1BeforePrint(rep::PrintContext &context);
    void PageFooterBand1BeforePrint(rep::PrintContext &context);

    TQRDialog &m_dialogo;
    printing::BufferDocumento &m_buffer;
    rep::DatasetSource *m_righe = nullptr;
    rep::DatasetSource *m_testata = nullptr;
    QString m_suffisso = QStringLiteral("IE");
    bool m_scadenze = false;
};

// The layout of the print manager that is printing, while it lives.
extern QPointer<TRepVert> RepVert;

namespace printing {

// The print manager that created a document layout (its owner), with a document in its buffer;
// otherwise the print stops with an error (nothing prints).
TQRDialog &DialogoDocumento(const app::ReportContext &context);

// The openers of codes 63 and 64.
app::ReportJob ReportVerticale(const app::ReportContext &context);
app::ReportJob ReportOrizzontale(const app::ReportContext &context);

} // namespace printing
