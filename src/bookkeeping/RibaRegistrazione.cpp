/*
 * Ties the bank windows to their menu commands and two bank reports to their numbers. Registering
 * only stores factories: a window or report form is built when it is asked for, with the owner
 * handed over at that moment.
 */
#include "bookkeeping/RibaRegistrazione.h"

#include "app/Commands.h"
#include "bookkeeping/AccolliForm.h"
#include "bookkeeping/PresentazioniForm.h"
#include "bookkeeping/RepRPres.h"
#include "bookkeeping/RepRiba.h"
#include "bookkeeping/RibaForm.h"
#include "printing/Imposta.h"
#include "printing/Openers.h"

#include <QRadioButton>

namespace bookkeeping {

void RegisterRibaForms()
{
    auto &registry = app::CommandRegistry::Instance();
    app::FormCommand appunti;
    appunti.create = [](QWidget *owner) -> QWidget * {
        auto *form = new TFRiba(owner);
        // Replaces the title "Gestione Appunti" that the form's constructor has set.
        form->setWindowTitle(QStringLiteral("Gestione Riba"));
        return form;
    };
    registry.Register(app::Command::GestioneAppunti, appunti);
    app::FormCommand presentazioni;
    presentazioni.create = [](QWidget *owner) -> QWidget * { return new TFPresentazioni(owner); };
    registry.Register(app::Command::GestionePresentazioni, presentazioni);
    app::FormCommand finanziamenti;
    finanziamenti.create = [](QWidget *owner) -> QWidget * { return new TFAccolli(owner); };
    registry.Register(app::Command::GestioneFinanziamenti, finanziamenti);
}

void RegisterRibaReports()
{
    printing::RegisterReport(99, [](const app::ReportContext &context) {
        // The batch is read when the report runs, not at registration, so it is the one current at
        // that moment.
        const Distinta distinta = DistintaCorrente();
        auto *form = new TRepRiba(context.owner, distinta);
        printing::CopiaTestiPagina(form->QuickRep1, context);
        return form->Job();
    });
    printing::RegisterReport(141, [](const app::ReportContext &context) {
        // Without the settings window, or with its second button unchecked, both dates stay null
        // and reach the report that way.
        QDate dal, al;
        if (FImposta != nullptr && FImposta->RadioButton2->isChecked()) {
            dal = FImposta->DataInizio.date();
            al = FImposta->DataFine.date();
        }
        auto *form = new TRepRPres(context.owner, dal, al);
        printing::CopiaTestiPagina(form->QuickRep1, context);
        return form->Job();
    });
}

} // namespace bookkeeping
