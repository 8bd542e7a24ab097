#pragma once

#include "app/Dati.h"
#include "platform/db/Dataset.h"
#include "platform/report/Elements.h"
#include "platform/ui/DBCodeField.h"
#include "printing/Consegna.h"
#include "printing/Documenti.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"
#include "printing/Openers.h"

#include <memory>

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

// The reorder-signal history of one article (code 72). Form: a report form whose Query1 takes the
// parameter Articolo; it is set to the article of the context and opened.
template <class Form>
app::ReportJob ReportSegnalazioni(const app::ReportContext &context, QPointer<Form> *istanza = nullptr)
{
    Form *form = CreaReport<Form>(context, istanza);
    form->Query1->ParamByName(QStringLiteral("Articolo")).SetAsInteger(context.codiceArticoloSegnalazioni);
    form->Query1->Open();
    return form->Job();
}

// Stock value (code 82): the second description line followed by a blank and the valuation date
// typed in the stock-value form.
template <class Form>
app::ReportJob ReportValore(const app::ReportContext &context, const QString &dataValutazione,
                            QPointer<Form> *istanza = nullptr)
{
    Form *form = CreaReport<Form>(context, istanza);
    app::ReportJob job = form->Job();
    const QStringList &righe = form->QuickRep1.Description();
    job.description = QStringList{righe.value(0), righe.value(1) + QLatin1Char(' ') + dataValutazione};
    return job;
}

// Deposit stock and deposits by customer (codes 101 and 102). Form: a report form with the query
// Query1 and the label QRLabel1. The query is opened; when a depositary or customer is chosen in
// the parameter dialog's DBLookupComboBox2 (key above 0), its name goes to QRLabel1 and to the
// second description line.
template <class Form>
app::ReportJob ReportDepositari(const app::ReportContext &context, const TFImposta *imposta,
                                QPointer<Form> *istanza = nullptr)
{
    if (imposta == nullptr) throw db::Error(QStringLiteral("Aprire \"Impostazioni\" per stampare."));
    Form *form = CreaReport<Form>(context, istanza);
    form->Query1->Open();
    app::ReportJob job = form->Job();
    if (imposta->DBLookupComboBox2->Value().toInt() > 0) {
        const QString nome = imposta->DBLookupComboBox2->currentText();
        form->QuickRep1.template Get<rep::Label>(QStringLiteral("QRLabel1")).SetText(nome);
        job.description = QStringList{form->QuickRep1.Description().value(0), nome};
    }
    return job;
}

// The deposits of one article (code 103). Form: a report form with the query Query1, opened here;
// the second description line is the description of the current article of the article form
// (`articoli`, its table), which must be open.
template <class Form>
app::ReportJob ReportCauzione(const app::ReportContext &context, db::Dataset *articoli,
                              QPointer<Form> *istanza = nullptr)
{
    const QString descrizione = FinestraAperta(articoli, QStringLiteral("Articoli"))
                                    .FieldByName(QStringLiteral("Descriz"))
                                    .AsString();
    Form *form = CreaReport<Form>(context, istanza);
    form->Query1->Open();
    app::ReportJob job = form->Job();
    job.description = QStringList{form->QuickRep1.Description().value(0), descrizione};
    return job;
}

// The loading list of committed orders and the school-book order (codes 117 and 132). Form: a
// report form with the label QRLabel8, which takes the subtitle (SottotitoloListaCarico or
// RigaDocumentoCercato from the document search, SottotitoloDocumento from the document form);
// the subtitle is also the second description line.
template <class Form>
app::ReportJob ReportConSottotitolo(const app::ReportContext &context, const QString &sottotitolo,
                                    QPointer<Form> *istanza = nullptr)
{
    Form *form = CreaReport<Form>(context, istanza);
    form->QuickRep1.template Get<rep::Label>(QStringLiteral("QRLabel8")).SetText(sottotitolo);
    app::ReportJob job = form->Job();
    job.description = QStringList{form->QuickRep1.Description().value(0), sottotitolo};
    return job;
}

// Whether a document has logistic details to print (checked before code 76). Form: the details
// report form, whose Query1 takes the parameter Punt (the document's FATTURE.Serieprima) and has
// the column CodiceArticolo. The form is created for the check and freed after it. The caller
// prints code 76 only when this is true (the print manager's CodiceReport becomes 0 otherwise).
template <class Form> bool ControlloAllegati(QObject *owner, int seriePrimaDocumento)
{
    std::unique_ptr<Form> form(new Form(owner));
    form->Query1->Close();
    form->Query1->ParamByName(QStringLiteral("Punt")).SetAsInteger(seriePrimaDocumento);
    form->Query1->Open();
    return !form->Query1->FieldByName(QStringLiteral("CodiceArticolo")).IsNull();
}

// A composite report of several report forms (codes 90 and 95): the members are created in the
// order given, each owned by context.owner, and printed as one job named `nome`; the description
// lines are those of the first member. With `anteprimaSingola` (95) the preview takes the
// settings of a single report's preview.
template <class... Members>
app::ReportJob ReportComposito(const app::ReportContext &context, const QString &nome,
                               bool anteprimaSingola = false)
{
    struct Composito : QObject {
        using QObject::QObject;
        rep::CompositeReport report;
    };
    auto *composito = new Composito(context.owner);
    composito->report.title = nome;
    QStringList descrizione;
    (
        [&] {
            Members *membro = CreaReport<Members>(context);
            if (descrizione.isEmpty()) descrizione = membro->QuickRep1.Description();
            composito->report.Add(membro->QuickRep1);
        }(),
        ...);
    app::ReportJob job;
    job.composite = &composito->report;
    job.previewAsSingle = anteprimaSingola;
    job.description = descrizione;
    return job;
}

} // namespace printing
