#pragma once

#include "app/Dati.h"
#include "platform/db/Dataset.h"
#include "platform/report/Elements.h"
#include "printing/Consegna.h"
#include "printing/Documenti.h"
#include "printing/Imposta.h"
#include "printing/Openers.h"

// The openers that prepare data before their report form prints it. They are templates over the
// report form, which the folder that builds the form registers:
//     printing::RegisterReport(67, [](const app::ReportContext &c) {
//         return printing::ReportConsegna<TRepCons>(c, RicDoc ? RicDoc->Query1 : nullptr, &RepCons); });
namespace printing {

// Deliverable committed orders (codes 67 and 71). Form: a report form that prints the local
// table Consegna and has the label QRLabel3. Consegna is filled first (RiempiConsegna) and the
// form is created afterwards, so that it reads the new rows. Code 71 works on the current row of
// the document search's list (`ricerca`): only the articles of that document count and QRLabel3
// names the document; a search that is not open stops the report.
template <class Form>
app::ReportJob ReportConsegna(const app::ReportContext &context, db::Dataset *ricerca,
                              QPointer<Form> *istanza = nullptr)
{
    const bool unDocumento = context.codiceReport == 71;
    DocumentoCercato cercato;
    std::optional<int> documento;
    if (unDocumento) {
        cercato = DocumentoCorrente(FinestraAperta(ricerca, QStringLiteral("Ricerca Documenti")));
        documento = cercato.serieprima.toInt();
    }
    RiempiConsegna(*Dati, documento);
    Form *form = CreaReport<Form>(context, istanza);
    if (unDocumento)
        form->QuickRep1.template Get<rep::Label>(QStringLiteral("QRLabel3"))
            .SetText(TitoloConsegnaDocumento(cercato));
    return form->Job();
}

// Document totals (code 84). Form: a report form with the query Query1 (db::Query *) that its
// report prints. The choices come from the report-parameter dialog (`imposta`, normally
// FImposta), which must be open.
template <class Form>
app::ReportJob ReportDocumenti(const app::ReportContext &context, const TFImposta *imposta,
                               QPointer<Form> *istanza = nullptr)
{
    if (imposta == nullptr) throw db::Error(QStringLiteral("Aprire \"Impostazioni\" per stampare."));
    const ScelteDocumenti scelte = ScelteDaImposta(*imposta);
    const int mastro = MastroDiFonte(*Dati, scelte.clienti);
    Form *form = CreaReport<Form>(context, istanza);
    ApriDocumenti(*form->Query1, scelte, mastro);
    return form->Job();
}

} // namespace printing
