// The windows of this folder that the catalogue explorer opens on a card: the profitability of
// its article and a new document starting with it.
#include "documents/ApertureEsplora.h"

#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "documents/Documenti.h"
#include "documents/Pannello.h"
#include "documents/RedMov.h"
#include "platform/ui/Modal.h"

#include <QLabel>

namespace documents {

namespace {

void ApriRedditivita(QWidget *owner, const app::ArticoloEsplorato &articolo)
{
    TRedMov form(owner);
    if (!articolo.formatoPrezzo.isEmpty()) form.FormatoPrezzo = articolo.formatoPrezzo;
    form.LabelCodice->setText(articolo.idArt);
    form.LabelDescrizione->setText(articolo.descrizione);
    form.CodArt = articolo.codArt;
    form.PrezzoVendita = Scala(articolo.prezzoIE);
    // The costs of one piece, up to today.
    documents::Redditivita costi;
    CostiAcquisto(*Dati->Database2, articolo.codArt, 1, costi);
    form.CostoUltimo = costi.costoUltimo;
    form.CostoScorte = costi.costoScorte;
    ui::ShowModal(&form);
}

void ApriNuovoDocumento(QWidget *owner, const app::ArticoloEsplorato &articolo)
{
    auto *form = new TFDocumenti(owner);
    auto iniziale = std::make_unique<TFDocumenti::ArticoloIniziale>();
    iniziale->codArt = articolo.codArt;
    iniziale->codAlt = articolo.codAlt;
    iniziale->codMis = articolo.codMis;
    iniziale->codIva = articolo.codIva;
    iniziale->codRep = articolo.codRep;
    iniziale->idArt = articolo.idArt;
    iniziale->idFor = articolo.idFor;
    iniziale->descrizione = articolo.descrizione;
    iniziale->prezzo = articolo.prezzoIC;
    iniziale->prezzo2 = articolo.prezzoIE;
    form->articoloIniziale = std::move(iniziale);
    form->show();
}

} // namespace

void RegistraApertureEsplora()
{
    app::ApertureArticolo::Redditivita = ApriRedditivita;
    app::ApertureArticolo::NuovoDocumento = ApriNuovoDocumento;
}

} // namespace documents
