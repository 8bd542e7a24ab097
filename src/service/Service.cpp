/*
 * Connects the service forms and reports to the application's command registry and to static hooks
 * that other code calls. Registration hands over factories and lambdas, and a card or product form
 * is constructed when one of them runs. The card-opening hook and direct callers share one
 * function, so a card opens the same way from either side.
 */
#include "service/Service.h"

#include "app/Assistenza.h"
#include "app/Commands.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBNavigator.h"
#include "service/Assistenze.h"
#include "service/Commesse.h"
#include "service/FSchede.h"
#include "service/Prodotti.h"
#include "service/RProdotti.h"
#include "service/RSchede.h"
#include "service/RepSchede.h"
#include "service/Staff.h"

namespace service {

void ApriScheda(int serieprima, QWidget *owner)
{
    auto *form = new TFSchede(owner);
    // Set after construction and before show(), so the form's constructor cannot rely on it.
    form->Serieprima = serieprima;
    form->show();
}

namespace {

void RegisterSchedeForms()
{
    app::FormCommand gestione;
    gestione.create = [](QWidget *owner) -> QWidget * {
        auto *form = new TFSchede(owner);
        // Marks the form opened by the menu command; the one ApriScheda opens keeps the default.
        form->DalMenu = true;
        return form;
    };
    app::CommandRegistry::Instance().Register(app::Command::GestioneSchede, std::move(gestione));
    app::CommandRegistry::Instance().Register(app::Command::RicercaSchede, app::Opens<TRicSche>());
    app::Assistenza::ApriScheda = [](QWidget *owner, int scheda) { ApriScheda(scheda, owner); };
}

} // namespace

void RegisterServiceForms()
{
    RegisterStaffForms();
    RegisterCommesseForms();
    RegisterSchedeForms();
    app::CommandRegistry::Instance().Register(app::Command::Assistenze, app::Opens<TFAssistenze>());
    app::CommandRegistry::Instance().Register(app::Command::ProdottiFiniti, app::Opens<TFProdotti>());
    TRicProd::NuovoProdotto = [](TRicProd &picker) {
        auto *form = new TFProdotti(&picker);
        form->show();
        // Pressed once the form is shown, which puts it on a new record.
        form->DBNavigator1->BtnClick(ui::NavButton::Insert);
    };
}

void RegisterServiceReports()
{
    RegisterStaffReports();
    RegisterSchedeReports();
}

} // namespace service
