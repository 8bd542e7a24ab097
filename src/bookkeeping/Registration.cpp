#include "bookkeeping/Registration.h"

#include "app/Aperture.h"
#include "app/Commands.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RProvvigioniRegistra.h"
#include "bookkeeping/RScadenze.h"
#include "bookkeeping/RVettori.h"

namespace bookkeeping {

void RegisterBookkeepingForms()
{
    app::FormCommand movimenti;
    // A new registration: the window opens on an empty entry (MovimentoCorrente 0).
    movimenti.create = [](QWidget *owner) -> QWidget * { return new TFPrimanota(owner); };
    app::CommandRegistry::Instance().Register(app::Command::MovimentiPrimanota, movimenti);
    RegisterProvvigioniForms();

    // "&Scadenzario": the due-date enquiry (also from a customer or supplier) and the carrier
    // collections.
    app::FormCommand ricerca;
    ricerca.create = [](QWidget *owner) -> QWidget * { return new TRScadenze(owner); };
    app::CommandRegistry::Instance().Register(app::Command::RicercaScadenze, ricerca);
    app::FormCommand vettori;
    vettori.create = [](QWidget *owner) -> QWidget * { return new TRVettori(owner); };
    app::CommandRegistry::Instance().Register(app::Command::EvidenzaVettori, vettori);
    app::Aperture::ScadenzeSoggetto = [](QWidget *owner, const QString &fonte, int codice) {
        TRScadenze::ApriPerSoggetto(owner, fonte, codice);
    };
}

} // namespace bookkeeping
