#pragma once

#include "app/ReportRegistry.h"
#include "printing/ReportForm.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <type_traits>

namespace db {
class Dataset;
}

// The openers of the print manager's report codes: what most of them do (create the form of the
// code and show its description lines), and the pieces that the openers with extra steps share
// (the document line, the subtitle of a document list, a report bound to a calling window).
namespace printing {

// --- Registration ----------------------------------------------------------------------------------

// Registers the opener of a code with the print manager. A code from 1 to 162 must have its row
// in the report catalogue (printing/ReportCatalogue.h): the codes that print nothing are refused
// (std::logic_error), as is a code registered twice. Codes above 162 are free.
void RegisterReport(int code, app::ReportFactory factory);

// The page header and footer lines of the context in the report's labels TestaPagina and
// PiediPagina, where the report has them.
void CopiaTestiPagina(rep::Report &report, const app::ReportContext &context);

// The common opener: creates the report form of the code owned by context.owner (a form whose
// constructor takes the context as well gets it), keeps it in the unit's instance variable when
// one is given, gives it the page header and footer lines, and shows its description lines.
template <class Form> Form *CreaReport(const app::ReportContext &context, QPointer<Form> *istanza = nullptr)
{
    Form *form = nullptr;
    if constexpr (std::is_constructible_v<Form, QObject *, const app::ReportContext &>)
        form = new Form(context.owner, context);
    else
        form = new Form(context.owner);
    if (istanza != nullptr) *istanza = form;
    CopiaTestiPagina(form->QuickRep1, context);
    return form;
}

template <class Form>
app::ReportJob ApriReport(const app::ReportContext &context, QPointer<Form> *istanza = nullptr)
{
    return CreaReport<Form>(context, istanza)->Job();
}

// Registers the common opener of a report form for a code.
template <class Form> void RegisterForm(int code, QPointer<Form> *istanza = nullptr)
{
    RegisterReport(
        code, [istanza](const app::ReportContext &context) { return ApriReport<Form>(context, istanza); });
}

// --- Document layouts ---------------------------------------------------------------------------------

// The line that names a printed document: Tipo + " nr. " + Numero + Serie + " del " + Data, the
// series right after the number. It is the first description line of the document layouts and
// text models, and the job name of an outbox export.
QString RigaDocumento(const QString &tipo, const QString &numero, const QString &serie, const QString &data);
// The same from the columns Tipo, Numero, Serie and Data of a document header buffer, as texts.
QString RigaDocumento(const db::Dataset &testata);

// A caption right above one amount takes the amount's right alignment, so that the amount reads
// under its own caption and not under the next one.
void DidascalieSuiValori(rep::Report &report);

// The job of a document layout: its report with the document line and the holder
// (IntestatarioDocumento) as the two description lines; its captions stand over their amounts
// (DidascalieSuiValori).
app::ReportJob JobDocumento(ReportForm &layout, const db::Dataset &testata, const QString &intestatario);

// --- Calling windows ----------------------------------------------------------------------------------

// The dataset of the window a report prints from. A window that is not open (no dataset, or
// its dataset closed) stops the opener with "Aprire "<finestra>" per stampare.": nothing prints.
db::Dataset &FinestraAperta(db::Dataset *righe, const QString &finestra);

// The rows of a window the user has open. A window not open stops the opener as FinestraAperta
// does; an open window whose list was not searched yet (its dataset closed) stops it with
// kNienteDaStampare, since it shows nothing to print. An empty list prints as its report says.
extern const QString kNienteDaStampare;
db::Dataset &RigheDaStampare(bool finestraAperta, db::Dataset *righe, const QString &finestra);

// Binds the report and the named data fields (elements of the report) to the rows of a calling
// window's dataset, so that the report prints the rows that window shows. A named field whose
// column the rows lack prints empty, never a value of another dataset. Elements not named keep
// the rows they read. The form keeps the binding for its life.
void Rilega(ReportForm &form, db::Dataset &righe, const QStringList &campi);

// --- Document lists -------------------------------------------------------------------------------

// The current row of a document search, as texts.
struct DocumentoCercato {
    QString tipoDoc, numDoc, dataDoc, nominativo, aggiuntiva, descrizione, serieprima;
};
// The current row of the search's document list (columns TipoDoc, NumDoc, DataDoc, Nominativo,
// Aggiuntiva, Descrizione, Serieprima; missing ones stay empty).
DocumentoCercato DocumentoCorrente(const db::Dataset &documenti);

// TipoDoc + " nr. " + NumDoc + " del " + DataDoc + " - " + Nominativo.
QString RigaDocumentoCercato(const DocumentoCercato &documento);
// "Nr." + count + " Documenti".
QString NumeroDocumenti(int selezionati);
// The loading list of committed orders: the current document followed by " " + Aggiuntiva while
// fewer than two documents are selected, else the count of the selected documents.
QString SottotitoloListaCarico(const DocumentoCercato &documento, int selezionati);
// The loading list in text mode: the current document when exactly one is selected, else the
// count of the selected documents.
QString SottotitoloListaTesto(const DocumentoCercato &documento, int selezionati);
// From the document form: its model + " nr. " + number + " del " + date + " - " + partner.
QString SottotitoloDocumento(const QString &modello, const QString &numero, const QString &data,
                             const QString &intestatario);
// The title of the deliverable orders of one document: Descrizione + " nr." + NumDoc + " del " +
// DataDoc + " - " + Nominativo.
QString TitoloConsegnaDocumento(const DocumentoCercato &documento);

} // namespace printing
