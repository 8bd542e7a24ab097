/*
 * Connects the windows and the balance report to the program by registering factories with the
 * command registry and the print manager. Nothing is created at registration: each lambda builds a
 * new object when its command or report is called for.
 */
#include "bookkeeping/SospesiRegistrazione.h"

#include "app/Commands.h"
#include "bookkeeping/BilancioForm.h"
#include "bookkeeping/EsercizioForm.h"
#include "bookkeeping/RepBil.h"
#include "bookkeeping/SospesiForm.h"
#include "platform/core/Italian.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"

#include <QLineEdit>

namespace bookkeeping {

void RegisterSospesiForms()
{
    auto &registry = app::CommandRegistry::Instance();
    app::FormCommand sospesi;
    sospesi.create = [](QWidget *owner) -> QWidget * { return new TFSospesi(owner); };
    registry.Register(app::Command::SospesiCassa, sospesi);
    app::FormCommand esercizio;
    esercizio.create = [](QWidget *owner) -> QWidget * { return new TFEsercizio(owner); };
    registry.Register(app::Command::ChiusuraEsercizio, esercizio);
    app::FormCommand bilancio;
    bilancio.create = [](QWidget *owner) -> QWidget * { return new TFBilancio(owner); };
    registry.Register(app::Command::BilancioEsercizio, bilancio);
}

void RegisterSospesiReports()
{
    printing::RegisterReport(46, [](const app::ReportContext &context) {
        // Takes the date from the balance window while FBilancio points to one, so the print
        // matches what was entered there, and otherwise uses today's date.
        const QString data = FBilancio != nullptr ? printing::DataStampata(*FBilancio->MaskEdit1)
                                                  : FormatDate(QDate::currentDate());
        auto *form = new TRepBil(context.owner, data);
        // The page texts are copied into the report before its job is handed out.
        printing::CopiaTestiPagina(form->QuickRep1, context);
        return form->Job();
    });
}

} // namespace bookkeeping
