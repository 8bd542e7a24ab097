#include "exchange/Exchange.h"

#include "app/Commands.h"
#include "app/Esportazioni.h"
#include "exchange/Cartelle.h"
#include "exchange/InviaForm.h"
#include "exchange/ListaArticoli.h"
#include "exchange/ScaricaForm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QPushButton>
#include <QtDebug>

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

    app::Esportazioni::EsportaListaArticoli = [](QWidget *, const QList<app::RigaListaArticoli> &righe) {
        try {
            ui::BusyCursor attesa;
            ScriviListaArticoli(CartellaUpload(), righe);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Esporta lista articoli:" << e.what();
            ui::MessageDlg(QStringLiteral("Errore durante la creazione dei files."), ui::DialogType::Warning,
                           ui::mbOk);
            return;
        }
        ui::MessageDlg(QStringLiteral("Esportazione completata correttamente."), ui::DialogType::Information,
                       ui::mbOk);
    };
}

void RegisterExchangeReports() {}

} // namespace exchange
