/*
 * Connects the staff forms and reports to the main window's commands. Each command gets a factory
 * that receives the owner and builds its form when called, so what a factory reads, such as the
 * current attendance row, is the state at that moment and not at start-up. Two commands share the
 * monthly form and differ in title and mode, and a hook lets the name search create a worker and
 * get its code back.
 */
#include "service/Staff.h"

#include "app/Assistenza.h"
#include "app/Commands.h"
#include "app/Dati.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBNavigator.h"
#include "service/Griglie.h"
#include "service/Lavori.h"
#include "service/Personale.h"
#include "service/Presenze.h"
#include "service/RPresenze.h"
#include "service/RepCommesse.h"
#include "service/RepPersonale.h"
#include "service/Tariffe.h"

namespace service {

namespace {

// Wraps a factory in a FormCommand with only `create` set. The lambdas may return their own form
// type, since std::function converts the pointer to QWidget *.
void Registra(app::Command comando, std::function<QWidget *(QWidget *)> crea)
{
    app::FormCommand form;
    form.create = std::move(crea);
    app::CommandRegistry::Instance().Register(comando, std::move(form));
}

// The worker of the current attendance row, for "Personale".
int LavoratoreCorrente()
{
    db::Table *presenze = Dati->Presenze;
    // The order matters: the pointer is tested before it is used, and the field is read only with
    // a row to read from. 0 stands for no worker.
    if (presenze == nullptr || !presenze->Active() || presenze->IsEmpty()) return 0;
    return presenze->FieldByName(QStringLiteral("COD_CLI")).AsInteger();
}

TRMensile *Mensile(QWidget *owner, const QString &caption, const QString &modalita)
{
    auto *form = new TRMensile(owner);
    form->setWindowTitle(caption);
    // Assigned after construction, so the constructor sees the default mode.
    form->Modalita = modalita;
    return form;
}

} // namespace

void RegisterStaffForms()
{
    using C = app::Command;
    Registra(C::AnagraficaPersonale, [](QWidget *owner) { return new TFPersonale(owner); });
    Registra(C::TariffePaga, [](QWidget *owner) { return new TFTariffe(owner); });
    Registra(C::TabellaLavori, [](QWidget *owner) { return new TFLavori(owner); });
    Registra(C::GestionePresenze, [](QWidget *owner) { return new TFPresenze(owner); });
    Registra(C::PresenzeAziendale, [](QWidget *owner) { return new TRPresenze(owner); });
    Registra(C::PresenzePersonale, [](QWidget *owner) {
        auto *form = new TRPresenze(owner);
        // Evaluated each time the command runs, so the form starts from the worker of the
        // attendance row current then, or from 0.
        form->SetDipendente(LavoratoreCorrente());
        return form;
    });
    Registra(C::PresenzeMensile, [](QWidget *owner) {
        return Mensile(owner, QStringLiteral("Presenze Mensili"), QStringLiteral("Presenze"));
    });
    Registra(C::AttivitaMensile, [](QWidget *owner) {
        return Mensile(owner, QStringLiteral("Attività Mensili"), QStringLiteral("Attività"));
    });
    Registra(C::AttivitaSettimanale, [](QWidget *owner) { return new TRSettimanale(owner); });
    // "Nuovo" of the name search over staff: the staff form on a new worker, handed back by
    // "&Esci".
    app::Assistenza::NuovoPersonale = [](QWidget *owner, std::function<void(int)> scelto) {
        auto *form = new TFPersonale(owner);
        // The callback is in place before the form is shown and Insert is pressed, so it is there
        // whatever the user does next.
        form->Scelto = std::move(scelto);
        form->show();
        form->Editor()->Navigator()->BtnClick(ui::NavButton::Insert);
    };
}

void RegisterStaffReports()
{
    RegisterStaffListReports();
    RegisterFoglioReports();
    RegisterRiepilogoReports();
    RegisterGriglieReports();
    RegisterEstrattoReports();
}

} // namespace service
