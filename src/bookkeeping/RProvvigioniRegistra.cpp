/*
 * Connects the commissions, verification and ledger alignment windows and their three reports to
 * the program's registries. No window is created at registration: each command stores a function
 * that builds its window when called.
 */
#include "bookkeeping/RProvvigioniRegistra.h"

#include "app/Aperture.h"
#include "app/Commands.h"
#include "bookkeeping/Allinea.h"
#include "bookkeeping/AllineaReport.h"
#include "bookkeeping/RPrimaReport.h"
#include "bookkeeping/RProvvigioni.h"
#include "bookkeeping/RepPro.h"
#include "bookkeeping/VerPrima.h"
#include "printing/Openers.h"

namespace bookkeeping {

void RegisterProvvigioniForms()
{
    app::CommandRegistry &commands = app::CommandRegistry::Instance();
    app::FormCommand provvigioni;
    provvigioni.create = [](QWidget *owner) -> QWidget * { return new TRProvvigioni(owner); };
    commands.Register(app::Command::Provvigioni, provvigioni);
    app::FormCommand verifica;
    verifica.create = [](QWidget *owner) -> QWidget * { return new TVerPrima(owner); };
    commands.Register(app::Command::VerificaMovimenti, verifica);
    app::FormCommand allinea;
    allinea.create = [](QWidget *owner) -> QWidget * { return new TFAllinea(owner); };
    commands.Register(app::Command::DisallineamentoPartitari, allinea);

    // The agent is selected before the window appears, so it opens already set. Unlike the command
    // functions, which only return the new window, this one also shows it.
    app::Aperture::ProvvigioniAgente = [](QWidget *owner, int agente) {
        auto *form = new TRProvvigioni(owner);
        form->ImpostaAgente(agente);
        form->show();
    };

    printing::RegisterForm<TRepPro>(26);
    printing::RegisterForm<TRepPri>(55);
    printing::RegisterForm<TRepAll>(128);
}

} // namespace bookkeeping
