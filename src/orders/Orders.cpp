#include "orders/Orders.h"

#include "app/Aperture.h"
#include "app/ApertureArticolo.h"
#include "app/Commands.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "orders/Carrello.h"
#include "orders/Differita.h"
#include "orders/Fabbisogno.h"
#include "orders/GuidaDati.h"
#include "orders/Lista.h"
#include "orders/Look.h"
#include "orders/OfferteA.h"
#include "orders/RepArrivi.h"
#include "orders/RepOrdini.h"
#include "orders/RepRic.h"
#include "orders/RicDocFat.h"
#include "orders/Situazione.h"
#include "orders/Storia.h"
#include "orders/StoriaOrdini.h"
#include "platform/core/Mask.h"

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
    // The orders-in-progress window as the gate in front of the request form.
    VarcoLista::Situazione = [](QWidget *owner, TFLista &, const RichiestaLista &r) {
        return CancelloRichiesta(
            owner, r.codArt, r.codice, r.descrizione, [] {}, r.ivaCompresa, r.ivaCompresa);
    };
    // "&Ordina" of the purchase guide: from a gate the open lines were already shown.
    RichiestaGuida::Apri = [](QWidget *owner, const OrdineGuida &o, bool situazione) {
        RichiestaLista r;
        r.ordine = true;
        r.codArt = o.codArt;
        r.codAlt = o.codAlt;
        r.descrizione = o.descrizione;
        r.soggetto = o.fornitore;
        r.quantitaProposta = o.quantita;
        if (!o.prezzo.isNull()) {
            const QString display = app::CurrentSession().formats.display;
            r.prezzo = FormatFloat(display.isEmpty() ? QStringLiteral("###,###,##0.00") : display,
                                   o.prezzo.toDouble());
        }
        if (situazione)
            ApriLista(owner, r);
        else
            Segnala(owner, r);
    };
    // The history window of the cart and of the requirement windows.
    FinestraStoria::Mostra = MostraStoria;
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
    app::CommandRegistry::Instance().Register(app::Command::OfferteListinoAcquisto, app::Opens<TFOfferteA>());
    // A document line typed on an article that other suppliers have on order: the window as a
    // view, both VAT switches as the document shows its prices.
    documents::Richiami::Situazione = [](TFDocumenti &documento, int codArt, const QString &codice,
                                         const QString &descrizione, bool ivaCompresa) {
        MostraSituazione(&documento, codArt, codice, descrizione, ivaCompresa, ivaCompresa);
    };
    // The price-list update's "Ordini in corso": the orders-in-progress window as a view.
    app::ApertureArticolo::SituazioneOrdini = [](QWidget *owner, int codArt, const QString &codice,
                                                 const QString &descrizione) {
        MostraSituazione(owner, codArt, codice, descrizione);
    };
    // The purchase guide: from the orders-in-progress window (one piece asked for), the article
    // form, the document line and the requirement list.
    GuidaAcquisto::Apri = [](QWidget *owner, int codArt, const QString &codice, const QString &descrizione,
                             double quantita) {
        // Only a gate has a request form behind it: a view's guide does not order.
        const auto *situazione = qobject_cast<TFSituazione *>(owner);
        ApriGuida(owner, codArt, codice, descrizione, quantita, true,
                  situazione != nullptr && situazione->Cancello);
    };
    app::ApertureArticolo::Confronta = [](QWidget *owner, int codArt, const QString &codice,
                                          const QString &descrizione, double quantita) {
        ApriGuida(owner, codArt, codice, descrizione, quantita);
    };
    documents::Richiami::Confronta = [](TFDocumenti &documento, int codArt, const QString &interno,
                                        const QString &descrizione) {
        ApriGuida(&documento, codArt, interno, descrizione, 0);
    };
    // The cart: from the document form it delivers, from a partner form it shows.
    documents::Richiami::Carrello = [](TFDocumenti &documento, const documents::ConsegnaCarrello &carrello) {
        ApriCarrelloDocumento(documento, carrello);
    };
    documents::Richiami::Differita = [](TFDocumenti &documento, const QString &tipoSoggetto) {
        ApriDifferita(documento, tipoSoggetto);
    };
    // "Fabbisogno Magazzino": modeless; the list is computed at once under SottoScorta.
    app::FormCommand fabbisogno;
    fabbisogno.create = [](QWidget *owner) -> QWidget * { return new TFFabbisogno(owner); };
    fabbisogno.afterShow = [](QWidget &form) {
        if (app::SettingYes(QStringLiteral("SottoScorta")))
            if (auto *f = qobject_cast<TFFabbisogno *>(&form)) f->Button1Click();
    };
    app::CommandRegistry::Instance().Register(app::Command::FabbisognoMagazzino, std::move(fabbisogno));
    app::Aperture::CarrelloSoggetto = [](QWidget *owner, const QString &fonte, int codice) {
        ApriCarrelloSoggetto(owner, fonte, codice);
    };
}

void RegisterOrdersReports()
{
    RegisterRicevutaReports();
    RegisterOrdiniReports();
    RegisterArriviReports();
}

} // namespace orders
