/*
 * Defines a list report over the lost links found by the link check and registers it under its
 * code. The constructor hands the base list the check's query, a title and the columns; the
 * registered function builds the form, copies the header and footer texts into it and returns its
 * job.
 */
#include "shell/QRConcatena.h"

#include "app/ReportRegistry.h"
#include "platform/db/Dataset.h"
#include "platform/report/Report.h"
#include "shell/Verifica.h"

// The report reads the open check form's own Query5; with no such form TabellaEditor gets a null
// query.
TRepCon::TRepCon(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Concatenamenti Persi"),
                 masterdata::TabellaEditor(FVerifica ? FVerifica->Query5 : nullptr,
                                           QStringLiteral("Verifica collegamenti archivi")),
                 true)
{
    QuickRep1.Description() =
        QStringList{QStringLiteral("Concatenamenti Persi"), QStringLiteral("(Magazzino)")};
    // The kind takes the room of its longest names ("Fattura Promozionale", "Documento
    // Trasporto"); the model's code beside it is at most four letters.
    SetColumns({{QStringLiteral("Soggetto"), QStringLiteral("SOGGETTO"), 20},
                {QStringLiteral("Documento"), QStringLiteral("DOCUMENTO"), 10},
                {QString(), QStringLiteral("TIPODOC"), 36},
                {QStringLiteral("Data"), QStringLiteral("DATADOC"), 19},
                {QStringLiteral("Numero"), QStringLiteral("NUMDOC"), 14, true},
                {QStringLiteral("Serie"), QStringLiteral("SERIE"), 10},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("RIGOLIBERO"), 69}});
}

namespace shell {

void RegisterMaintenanceReports()
{
    app::RegisterReport(108, [](const app::ReportContext &context) {
        // Given to the context's owner and not deleted here, since the returned job comes from it.
        auto *form = new TRepCon(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace shell
