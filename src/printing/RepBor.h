#pragma once

#include "printing/RepBorDati.h"
#include "printing/ReportForm.h"

#include <QPointer>

#include <memory>

namespace db {
class Query;
}
namespace rep {
class DatasetSource;
struct PrintContext;
} // namespace rep

// "Borderò Vettore", report code 66: the deliveries one carrier picks up on one day within a time
// range, with cash on delivery, insured value, parcels and weight, the destination when it
// differs and the waybill as a barcode. Creating it rewrites the parcel labels of the local store
// (Colli) for the label report that follows, whether the list is then printed or only previewed.
class TRepBor : public printing::ReportForm {
public:
    // Throws db::Error "'<text>' non è una data valida" for a pick-up date that does not read:
    // nothing is then read or written.
    TRepBor(QObject *owner, const printing::ParametriBordero &parametri);
    ~TRepBor() override;

    db::Query *Query1 = nullptr;
    int ColliScritti = 0; // parcel rows written to Colli

private:
    void BuildBands(const printing::ParametriBordero &parametri);
    void DetailBand1BeforePrint(rep::PrintContext &context);

    std::unique_ptr<printing::CampiConsegne> m_campi;
    rep::DatasetSource *m_righe = nullptr;
};

extern QPointer<TRepBor> RepBor;

namespace printing {
// The opener of code 66: the list of the carrier, day and hours chosen in the parameter dialog.
app::ReportJob ReportBordero(const app::ReportContext &context);
} // namespace printing
