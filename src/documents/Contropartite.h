#pragma once

#include "documents/Totali.h"
#include "platform/core/Money.h"

#include <QList>
#include <QString>

namespace db {
class Database;
}

namespace documents {

class Modello;
class TabelleDocumento;

// One posting line of DocTot: the account, its base amount, the side and what VAT it carries.
struct RigaContropartita {
    int codMas = 0;
    int codSub = 0;
    Money importo;
    QString segno;
    int perc = 0;     // 100 for an amount row, the VAT rate for a VAT row
    int aliquota = 0; // VAT rate of the row, 0 when it carries none
    int codIva = 0;
    double movimento = 0; // the amount to post, signed on the row's side
};

// The posted amount of one row taken alone: an amount row net of VAT, a VAT row's tax, a row
// without rate as it stands.
double MovimentoRiga(const RigaContropartita &riga, const OpzioniTotali &opzioni);

// Posting preparation of the document held in a form's working tables.
struct ContestoContropartite {
    QString modello;             // DocInt.Documento
    QString tipoMov;             // "Carico" or "Scarico"
    QString arkRif;              // "Clienti" or "Fornitori"
    int aliquotaIvaStandard = 0; // the workstation's default VAT code
    bool gestioneRaee = false;   // the eco-contribution is posted on its VAT code
    OpzioniTotali opzioni;
    const Modello *letto = nullptr;                   // the model already read by the caller, else read here
    const QHash<int, CodiceIva> *codiciIva = nullptr; // the VAT codes already read, else read here
};

class Contropartite {
public:
    Contropartite(TabelleDocumento &tabelle, db::Database &local, db::Database &main);

    // Rebuilds DocTot: the partner row carrying the total, then the amount and VAT rows of the
    // service amount, the lines, the expenses, the deduction, the rounding, the deposits and the
    // eco-contribution, merged by account, percentage, rate and code. Throws
    // "Il modello del documento non è valido!" for an unknown model.
    void DeterminaImponibile(const ContestoContropartite &contesto);

    // DocTot's rows with the amounts to post. Per VAT code the amount rows add up to the VAT
    // summary's net amount and the VAT rows to its tax, so that the journal balances: a cent
    // that per-row rounding leaves goes on that code's largest row of the kind. A difference
    // beyond that rounding (a unit of the last decimal per row, and one for the summary) is a
    // fault of the document, not rounding: db::Error, nothing is moved.
    QList<RigaContropartita> Righe(const OpzioniTotali &opzioni, const QList<RigaIva> &righeIva);

private:
    TabelleDocumento &m_tabelle;
    db::Database &m_local;
    db::Database &m_main;
};

// Refuses (db::Error naming it) a document amount whose VAT code is not in IVA: a line, the
// service amount, an expense, the deposits or the eco-contribution. Totals leave such an amount
// out while the postings would carry it, so the invoice would register with a wrong total and
// an unbalanced journal. Amounts of zero are not checked.
void ControllaCodiciIva(TabelleDocumento &tabelle, db::Database &local, const QHash<int, CodiceIva> &codici,
                        int aliquotaIvaStandard, bool gestioneRaee, int decimali);
// The same refusal for the service amount alone: a document that posts nothing still leaves it
// out of its total.
void ControllaPrestazione(TabelleDocumento &tabelle, const QHash<int, CodiceIva> &codici,
                          int aliquotaIvaStandard, int decimali);

// The header check of "Iva sospesa": refused without the suspended-VAT sub-account.
void ControllaSospensione(bool sospensione);
// The header check of "Acconto": refused without the default payments sub-account.
void ControllaAcconto(double acconto);

} // namespace documents
