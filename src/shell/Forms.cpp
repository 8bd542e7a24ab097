#include "shell/Forms.h"

#include "app/Commands.h"
#include "outside/ToWeb.h"
#include "shell/Main.h"
#include "shell/ReportLaunch.h"

namespace shell {

namespace {

// The date the dialogs propose: the main window's today, which tests may set.
QDate Today(QWidget *owner)
{
    auto *main = qobject_cast<TMain *>(owner != nullptr ? owner->window() : nullptr);
    return main != nullptr ? main->Oggi() : QDate::currentDate();
}

void RegisterReportCommands()
{
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    for (const ReportCommand &command : ReportCommands()) {
        app::FormCommand form;
        form.run = [&command](QWidget *owner) { LaunchReport(owner, command, Today(owner)); };
        form.available = [&command] { return CodesRegistered(command); };
        registry.Register(command.command, std::move(form));
    }
}

// "Ordini Evasi": the period asked for, then the shipped-orders file.
void RegisterOrdiniEvasi()
{
    app::FormCommand form;
    form.run = [](QWidget *owner) {
        RunWithParameters(owner, {}, [owner](TFImposta &dialog) { outside::OrdiniEvasi(owner, dialog); });
    };
    app::CommandRegistry::Instance().Register(app::Command::OrdiniEvasi, std::move(form));
}

} // namespace

void RegisterForms()
{
    RegisterReportCommands();
    RegisterOrdiniEvasi();
}

} // namespace shell
