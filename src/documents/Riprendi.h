#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace documents {

class TabelleDocumento;

// What the reload reads of the form besides the document key.
struct OpzioniRipresa {
    bool costoDaAcquisti = true; // last cost from the purchases, else from the code row
    int aliquotaIvaStandard = 0; // VAT code of a line stored without one
    QString formatoPrezzo;       // edit format of the lines' UnitarioIE
    int decimali = 2;            // the company's amount decimals: the lines' stored totals
};

// What the form shows of a reloaded document beyond its working tables.
struct DocumentoRipreso {
    QDate dataRegistrazione; // the "Registrazione" field
    bool ivaCompresa = false;
    QString arkRif; // "Clienti" or "Fornitori", as registered
    // "Documenti in distinta": the documents invoiced into this one, oldest first.
    QStringList documentiInDistinta;
    int righe = 0;
    int dettagli = 0;
};

// Shown when the document to reload has no header row.
extern const QString kDocumentoNonTrovato;

// Fills the working tables of a form from a registered document (FATTURE row `serieprima` with
// its REGISTRO row, its MAGAZZINO rows as lines Rigo 1..n in Seriemag order with positive
// SerieMag, its DETTAGLI rows with Rigo 0 tied to their line by Seriemag). The header row must
// be the current row of the header copy and the lines and details copies empty; the totals are
// left to the caller, which computes them again. The lines and details are written in one
// transaction of the local store: a failure leaves both copies empty and throws db::Error.
DocumentoRipreso RiprendiDocumento(TabelleDocumento &tabelle, db::Database &main, int serieprima,
                                   const OpzioniRipresa &opzioni);

// Before a re-registration writes its rows again, inside its transaction: the journal lines,
// commissions and tax lines of the registration are deleted, and its due dates unless they are
// kept.
void EliminaRiferimentiPrecedenti(db::Database &main, int protocollo, int serieprima, bool conservaScadenze);

// Gives back what registration `protocollo` took of its subject's credits and due dates (the
// credit-use log): reduced items get their amount back, consumed items are written again with
// their keys, and the log of that registration is emptied. An item whose own registration was
// deleted meanwhile has nothing to come back to and is passed over; one that another
// registration consumed since refuses it (db::Error naming its due date). Inside the caller's
// transaction.
void RestituisciCrediti(db::Database &main, int protocollo);

// Logs, before the write, that registration `protocollo` takes `preso` (in the item's own
// amounts) of due date `seriescad`, or the whole of it when `consumata` (the caller then deletes
// it), so that deleting or registering it again gives it back. Inside the caller's transaction.
void RegistraScadenzaUsata(db::Database &main, int protocollo, int seriescad, double preso, bool consumata);

} // namespace documents
