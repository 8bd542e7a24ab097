#pragma once

#include "printing/ReportForm.h"

#include <QPointer>

class TQRDialog;
namespace db {
class Dataset;
}
namespace rep {
class DatasetSource;
struct PrintContext;
} // namespace rep
namespace printing {
class BufferDocumento;
}

// "Modello1", report code 104: a sales or purchase document on pre-printed continuous paper
// 210 x 407 mm. The paper carries the captions, so the layout prints data only. Below every
// page footer a counterfoil; the one of the page where the lines end also carries the
// partner's balance. After the last line, on request, the partner's returnable containers.
class TRepPers1 : public printing::ReportForm {
public:
    // `vuoti`: the partner's container balances (columns COD_ART, DESCRIZ, RESTA), positioned
    // as the opener left them; null when there are none to show.
    TRepPers1(QObject *owner, const app::ReportContext &context, db::Dataset *vuoti);

    static constexpr int RigheVuoti = 10;

    // The model's switches, read once at creation for the band handlers.
    bool StampaConteggi = false;
    bool StampaPrezzi = false;
    bool PrezziNetti = false;
    bool Coda = false;

private:
    void BuildBands();
    void Testata();
    void Riga();
    void Vuoti();
    void PiedePagina();
    void Matrice();
    void FormCreate(db::Dataset *vuoti);
    void ProspettoVuoti(db::Dataset *vuoti);
    void DetailBand1BeforePrint(rep::PrintContext &context);
    void PageFooterBand1BeforePrint(rep::PrintContext &context);
    void ChildBand1BeforePrint(rep::PrintContext &context);

    TQRDialog &m_dialogo;
    printing::BufferDocumento &m_buffer;
    rep::DatasetSource *m_righe = nullptr;
    rep::DatasetSource *m_testata = nullptr;
    // The footer and counterfoil of the page where the lines end are the closing ones; later
    // pages (a container box that did not fit) print the running ones again.
    bool m_fine = false;
    bool m_chiuso = false;
};

extern QPointer<TRepPers1> RepPers1;

namespace printing {

// The opener of code 104: reads the partner's container balances (kept open with the print
// manager), then creates the layout and gives it the document line.
app::ReportJob ReportModello1(const app::ReportContext &context);

} // namespace printing
