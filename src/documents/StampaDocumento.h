#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace db {
class Database;
class Dataset;
} // namespace db

// What the document form's printing decides and writes without widgets: the report code and the
// copies of a model's layout, the package labels and the loading list of the local store.
namespace documents {

extern const QString kStampaProForma;      // an unregistered document prints pro forma
extern const QString kRicevutaTroppoLunga; // the receipt layout allows at most 10 lines
extern const QString kErroreListaCarico;   // the loading list could not be written or printed

// The report code of a model's layout (Modulo and Orientamento) and the copies (Copie, 1 when it
// is not a number above 0). A receipt of more than 10 lines prints on the standard layout in two
// copies (ricevutaTroppoLunga tells the caller to warn).
struct SceltaStampa {
    int codice = 63;
    int copie = 1;
    bool ricevutaTroppoLunga = false;
};
SceltaStampa ScegliStampa(const QString &modulo, const QString &orientamento, const QVariant &copie,
                          int righeVisibili);

// The layout a report code prints, as the warning names it while its report form is missing.
QString NomeStampa(int codice);
// "... non è ancora disponibile" for a code that has no report form yet.
QString StampaNonDisponibile(int codice);

// The name a printed document goes by, as the PDF file target proposes it: its kind, number and
// date ("Fattura 8 del 15-01-2024"), without characters a file name cannot hold.
QString TitoloStampaDocumento(const QString &tipo, const QVariant &numero, const QDate &data);

// Colli (package labels): emptied, then one row per package of the header (Collo 1..Colli), in
// one transaction. `nominativo` and `agente` are the names the form shows.
void ScriviColli(db::Database &local, const db::Dataset &testata, const QString &nominativo,
                 const QString &agente);

// Bordero (loading list): Bordero and txcli emptied, then one row per line of `righe` from its
// current position to its end, each written as it is read, so that a failure leaves the rows
// written so far. Article data come from the company database.
void ScriviBordero(db::Database &local, db::Database &main, db::Dataset &righe, bool vendita,
                   bool gestioneLibri);

// The loading list's report code: 120 in text mode (ListaTesto), 132 with school books
// (GestioneLibri), otherwise 117.
int CodiceListaCarico(bool listaTesto, bool gestioneLibri);

} // namespace documents
