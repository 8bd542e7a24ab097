#include "exchange/Exchange.h"

#include "app/Commands.h"
#include "exchange/CircolariForm.h"
#include "exchange/InviaForm.h"
#include "exchange/ModemForm.h"
#include "exchange/PostaForm.h"
#include "exchange/ScaricaForm.h"
#include "platform/ui/Dialogs.h"

#include <QPushButton>

namespace exchange {

void RegisterExchangeForms()
{
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    registry.Register(app::Command::Invia, app::Opens<TFInvia>());
    app::FormCommand ricevi = app::Opens<TFScarica>();
    ricevi.canShow = [](QWidget &form) {
        if (static_cast<TFScarica &>(form).Button1->isEnabled()) return true;
        ui::MessageDlg(QStringLiteral("Nessun aggiornamento trovato"), ui::DialogType::Information, ui::mbOk);
        return false;
    };
    registry.Register(app::Command::Ricevi, ricevi);
    registry.Register(app::Command::CollegamentoModem, app::Opens<TFModem>());
    app::FormCommand posta = app::Opens<TFPosta>();
    posta.canShow = [](QWidget &form) {
        if (static_cast<TFPosta &>(form).Button2->isEnabled()) return true;
        ui::MessageDlg(QStringLiteral("Nessuna comunicazione trovata"), ui::DialogType::Information,
                       ui::mbOk);
        return false;
    };
    registry.Register(app::Command::ComunicazioniAziendali, posta);
    registry.Register(app::Command::GestioneCircolari, app::Opens<TFCircolari>());
}

void RegisterExchangeReports() {}

} // namespace exchange
