/*
 * Ties report codes to the openers that make their reports, by filling the report registry.
 * Openers that already exist as functions are handed over directly, while the stationery forms are
 * registered by class, each with the pointer that tracks its current instance. Registering the fax
 * cover or the envelope creates no form; that happens when the stored opener runs.
 */
#include "printing/ReportCodes.h"

#include "printing/Openers.h"
#include "printing/RepBor.h"
#include "printing/RepBus.h"
#include "printing/RepCart.h"
#include "printing/RepCmr2.h"
#include "printing/RepDoc.h"
#include "printing/RepDocFat.h"
#include "printing/RepDop.h"
#include "printing/RepFax.h"
#include "printing/RepOrdV.h"
#include "printing/RepPers1.h"
#include "printing/RepPrest.h"
#include "printing/RepVert.h"
#include "printing/TextJobs.h"

namespace printing {

namespace {

// The fax cover and the envelope read the parameter dialog when they are created.
template <class Form> void RegisterModulo(int code, QPointer<Form> *istanza)
{
    // Captures the address of the form pointer by value, because the lambda outlives this call.
    // The settings are read inside it, so they are taken afresh at each opening.
    RegisterReport(code, [istanza](const app::ReportContext &context) {
        auto *form = new Form(context.owner, OpzioniModulo::DaImpostazioni());
        *istanza = form;
        CopiaTestiPagina(form->QuickRep1, context);
        return form->Job();
    });
}

} // namespace

void RegisterReports()
{
    printing::RegisterReport(63, ReportVerticale);
    printing::RegisterReport(64, ReportOrizzontale);
    // Codes 118, 133, 140 and 159 are Diretta rows in the catalogue, with no preview.
    printing::RegisterReport(118, ReportModello2);
    printing::RegisterReport(133, ReportModello3);
    printing::RegisterReport(140, ReportModello4);
    printing::RegisterReport(159, ReportKP3002);
    // Stationery.
    RegisterForm<TRepDoc>(51, &RepDoc);
    RegisterForm<TRepCart>(56, &RepCart);
    RegisterModulo<TRepFax>(57, &RepFax);
    RegisterModulo<TRepBus>(58, &RepBus);
    // Document layouts of their own models.
    printing::RegisterReport(62, ReportPrestazione);
    printing::RegisterReport(150, ReportDoppia);
    printing::RegisterReport(50, ReportOrdiniV);
    printing::RegisterReport(104, ReportModello1);
    // Lists of other windows.
    printing::RegisterReport(19, ReportRicDocFat);
    // Transport papers.
    printing::RegisterReport(66, ReportBordero);
    printing::RegisterReport(78, ReportCmr);
}

} // namespace printing
