#include "orders/Orders.h"

#include "app/Aperture.h"
#include "app/Commands.h"
#include "orders/OfferteA.h"
#include "orders/RepArrivi.h"
#include "orders/RepRic.h"
#include "orders/RicDocFat.h"

namespace orders {

void RegisterOrdersForms()
{
    // The partner forms' "&Documenti": the search on that partner.
    app::Aperture::DocumentiSoggetto = [](QWidget *owner, const QString &fonte, int codice) {
        TRicDoc::ApriPerSoggetto(owner, fonte, codice);
    };
    app::FormCommand ricerca;
    ricerca.create = [](QWidget *owner) -> QWidget * { return new TRicDoc(owner); };
    app::CommandRegistry::Instance().Register(app::Command::RicercaDocumenti, std::move(ricerca));
    app::CommandRegistry::Instance().Register(app::Command::OfferteListinoAcquisto, app::Opens<TFOfferteA>());
}

void RegisterOrdersReports()
{
    RegisterRicevutaReports();
    RegisterArriviReports();
}

} // namespace orders
