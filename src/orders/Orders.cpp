#include "orders/Orders.h"

#include "app/Aperture.h"
#include "app/ApertureArticolo.h"
#include "app/Commands.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "orders/Lista.h"
#include "orders/RepRic.h"
#include "orders/RicDocFat.h"
#include "orders/Storia.h"

namespace orders {

void RegisterOrdersForms()
{
    // The partner forms' "&Documenti": the search on that partner.
    app::Aperture::DocumentiSoggetto = [](QWidget *owner, const QString &fonte, int codice) {
        TRicDoc::ApriPerSoggetto(owner, fonte, codice);
    };
    // "Segnala..." of the article form, the catalogue explorer and the supplier price list.
    app::ApertureArticolo::Segnala = [](QWidget *owner, const app::RichiestaArticolo &a) {
        RichiestaLista r;
        r.ordine = a.ordine;
        r.codArt = a.codArt;
        r.codAlt = a.codAlt;
        r.descrizione = a.descrizione;
        r.soggetto = a.soggetto;
        r.quantitaProposta = a.quantitaProposta;
        Segnala(owner, r,
                a.avviso == app::RichiestaArticolo::Avviso::Domanda ? AvvisoLista::Domanda
                                                                    : AvvisoLista::Situazione);
    };
    // "Segnala..." of a document line.
    documents::Richiami::Segnala = [](TFDocumenti &documento, const documents::Segnalazione &s) {
        RichiestaLista r;
        r.ordine = s.ordine;
        r.codArt = s.codiceArticolo;
        r.codAlt = s.codiceProdotto;
        r.codice = s.interno;
        r.descrizione = s.descrizione;
        r.soggetto = s.soggetto;
        r.quantitaProposta = s.quantitaProposta;
        r.ivaCompresa = s.ivaCompresa;
        Segnala(&documento, r);
    };
    // The article picker's information boxes.
    app::ApertureArticolo::OrdiniInCorso = [](QWidget *owner, int codArt, const QString &descrizione) {
        MostraOrdiniInCorso(owner, codArt, descrizione);
    };
    app::ApertureArticolo::InformazioniInterne = [](QWidget *owner, int codArt, const QString &codice,
                                                    const QString &descrizione, const QString &fornitore) {
        MostraInformazioniInterne(owner, codArt, codice, descrizione, fornitore);
    };
    app::FormCommand ricerca;
    ricerca.create = [](QWidget *owner) -> QWidget * { return new TRicDoc(owner); };
    app::CommandRegistry::Instance().Register(app::Command::RicercaDocumenti, std::move(ricerca));
}

void RegisterOrdersReports()
{
    RegisterRicevutaReports();
}

} // namespace orders
