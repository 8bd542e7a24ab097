/*
 * Takes a copy of every hook listed here and can write those copies back later. Each Keep call
 * stores a closure holding a reference to the hook and its value at that moment, and Restore runs
 * the closures. The object must therefore be made before the registration functions run, and
 * Restore must be called explicitly, since destroying the object puts nothing back.
 */
#include "support/Hooks.h"

#include "app/Aperture.h"
#include "app/ApertureArticolo.h"
#include "app/Assistenza.h"
#include "app/Cassa.h"
#include "app/Esportazioni.h"
#include "app/ProcedureEsterne.h"
#include "app/SaldoDocumento.h"
#include "app/Verifiche.h"
#include "documents/Richiamo.h"
#include "orders/GuidaDati.h"
#include "orders/Lista.h"
#include "orders/Situazione.h"
#include "orders/StoriaOrdini.h"
#include "pos/RepVendite.h"
#include "service/RProdotti.h"
#include "shell/LocalCleanup.h"
#include "shell/VerMag.h"

namespace test {

// A hook missing from this list keeps whatever a fixture assigned to it, so a new hook that
// registration fills needs its own Keep line here.
Hooks::Hooks()
{
    // Keep binds the hook by reference, so each argument must be a variable that outlives this
    // object. A hook that is empty now is saved as empty: if registration fills it later, Restore
    // empties it again.
    Keep(app::Aperture::ScadenzeSoggetto);
    Keep(app::Aperture::PartitarioSoggetto);
    Keep(app::Aperture::DocumentiSoggetto);
    Keep(app::Aperture::CarrelloSoggetto);
    Keep(app::Aperture::ImportaCatalogo);
    Keep(app::Aperture::ProvvigioniAgente);

    Keep(app::ApertureArticolo::InfoArticolo);
    Keep(app::ApertureArticolo::Confronta);
    Keep(app::ApertureArticolo::Segnala);
    Keep(app::ApertureArticolo::InformazioniInterne);
    Keep(app::ApertureArticolo::OrdiniInCorso);
    Keep(app::ApertureArticolo::SituazioneOrdini);
    Keep(app::ApertureArticolo::Etichette);
    Keep(app::ApertureArticolo::Redditivita);
    Keep(app::ApertureArticolo::NuovoDocumento);

    Keep(app::Assistenza::ApriScheda);
    Keep(app::Assistenza::ApriCantiere);
    Keep(app::Assistenza::NuovoPersonale);

    Keep(app::Cassa::Pagamento);
    Keep(app::Cassa::ScontrinoDocumento);
    Keep(app::Cassa::ScontrinoAcconto);

    Keep(app::Esportazioni::EsportaAnagrafica);
    Keep(app::Esportazioni::CreaOrdineSuFile);
    Keep(app::Esportazioni::EsportaDocumento);
    Keep(app::Esportazioni::EsportaListaArticoli);

    Keep(app::ProcedureEsterne::Esegui);
    Keep(app::SaldoDocumento::Leggi);
    Keep(app::Verifiche::ControlloCollegamenti);

    Keep(documents::Richiami::Segnala);
    Keep(documents::Richiami::Carrello);
    Keep(documents::Richiami::Differita);
    Keep(documents::Richiami::Inventario);
    Keep(documents::Richiami::Info);
    Keep(documents::Richiami::Confronta);
    Keep(documents::Richiami::Lotto);
    Keep(documents::Richiami::RichiamaScontrino);
    Keep(documents::Richiami::Situazione);

    Keep(orders::RichiestaGuida::Apri);
    Keep(orders::FinestraStoria::Mostra);
    Keep(orders::VarcoLista::Situazione);
    Keep(orders::GuidaAcquisto::Apri);

    Keep(pos::FontiRiepilogo::Selezione);
    Keep(TRicProd::NuovoProdotto);

    Keep(TVMovimenti::CercaArticolo);
    Keep(TVMovimenti::ApriDocumento);
    Keep(TVMovimenti::ApriScheda);
    // The local table in use is reached through a getter and a setter, not a variable Keep could
    // bind, so its closure is written by hand.
    m_restore.push_back([saved = shell::LocalTableInUse()] { shell::SetLocalTableInUse(saved); });
}

void Hooks::Restore()
{
    // Order does not matter, as each closure writes a different target. The saved values are
    // copied out and not consumed, so Restore may run more than once.
    for (const std::function<void()> &restore : m_restore)
        restore();
}

} // namespace test
