#pragma once

#include "printing/ReportForm.h"

#include <QPointer>
#include <QString>

namespace db {
class Dataset;
}

namespace printing {

// What the document search hands the document register: the list it shows (columns
// Descrizione, numdoc, datadoc, Nominativo and the amounts NDare, NAvere, NImponibile, NImposta,
// NEsenti in the search's currency) and the texts of its filters.
struct RegistroDocumenti {
    db::Dataset *documenti = nullptr;
    QString soggetto;      // "Clienti" or "Fornitori"
    QString tipoDocumento; // the kind searched for; empty for every kind
    QString dal, al;       // the period as the search shows it
    QString divisa;        // name of the currency of the amounts
};

// The document search's list while the search is open: the search fills it when it opens and
// clears `documenti` when it closes. The register prints only while it is set.
RegistroDocumenti &RicercaDocumenti();

} // namespace printing

// "Registro Documenti", report code 19: the documents listed by the document search, with their
// debit, credit, taxable, tax and other amounts and the period's totals, in A4 landscape.
class TRepDocFat : public printing::ReportForm {
public:
    TRepDocFat(QObject *owner, const printing::RegistroDocumenti &registro);
};

extern QPointer<TRepDocFat> RepDocFat;

namespace printing {
// The opener of code 19: the register over the open search's list.
app::ReportJob ReportRicDocFat(const app::ReportContext &context);
} // namespace printing
