#include "shell/MaintenanceForms.h"

#include "app/Aperture.h"
#include "app/Assistenza.h"
#include "app/Commands.h"
#include "app/CopieInUso.h"
#include "app/Dati.h"
#include "app/Verifiche.h"
#include "masterdata/RArticoli.h"
#include "shell/CMagazzino.h"
#include "shell/Configurazione.h"
#include "shell/LinkCheck.h"
#include "shell/LocalCleanup.h"
#include "shell/Pulizia.h"
#include "shell/Puntatori.h"
#include "shell/VerMag.h"
#include "shell/Verifica.h"
#include "warehouse/ApriDocumento.h"

namespace shell {

namespace {

template <class Form> void RegisterForm(app::Command command)
{
    app::FormCommand form;
    form.create = [](QWidget *owner) -> QWidget * { return new Form(owner); };
    app::CommandRegistry::Instance().Register(command, std::move(form));
}

} // namespace

void RegisterMaintenanceForms()
{
    // The clean-up leaves alone the working copies that open forms hold.
    SetLocalTableInUse(app::CopiaInUso);
    // "Trova Articolo" of the stock-line check: the article search by extended description.
    TVMovimenti::CercaArticolo = [](QWidget *owner, const QString &text) {
        const auto [codArt, codAlt] = masterdata::CercaDescrizioneEstesa(owner, text);
        return TVMovimenti::ArticleChoice{codArt, codAlt};
    };
    // "Visualizza Documento" of the stock-line check opens the document as every list does.
    TVMovimenti::ApriDocumento = [](QWidget *owner, int serieprima, int protocollo) {
        warehouse::ApriDocumento(owner, *Dati, serieprima, protocollo);
    };
    TVMovimenti::ApriScheda = [](QWidget *owner, int scheda) {
        if (app::Assistenza::ApriScheda) app::Assistenza::ApriScheda(owner, scheda);
    };
    // "Effettua verifica collegamenti" of the update packets: the check with its correction.
    app::Verifiche::ControlloCollegamenti = [](QWidget *) { VerificaCollegamenti(*Dati, true); };
    RegisterForm<TConfigura>(app::Command::Configurazione);
    RegisterForm<TFVerifica>(app::Command::VerificaCollegamenti);
    RegisterForm<TVPuntatori>(app::Command::VerificaPuntatori);
    RegisterForm<TVMagazzino>(app::Command::VerificaGiacenze);
    RegisterForm<TVMovimenti>(app::Command::VerificaMovimentiMagazzino);
    RegisterForm<TFPulizia>(app::Command::PuliziaFiles);
}

} // namespace shell
