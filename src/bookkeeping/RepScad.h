#pragma once

#include "bookkeeping/RepScadComune.h"

#include <QDate>

// The due-date lists of customers (31) and suppliers (32) in due-date order, and the rows that
// every due-date report reads.
namespace bookkeeping {

// The choices of the parameter dialog the due-date reports read.
struct SceltaScadenze {
    QDate inizio, fine;
    // "Escludi scadenze Riba, Rid etc. e partite regolate": leaves out due dates with a kind
    // (bank receipts, bills) and those whose recorded amount equals the open one to the cent.
    bool escludi = false;
    bool soloDebito = false; // "Visualizza solamente partite a debito": journal lines in Dare
};

// From the parameter dialog (FImposta), which must be open: the period, CheckBox3, CheckBox4.
SceltaScadenze SceltaDaImposta();

// The due dates of the customers' (or suppliers') ledger group in the period, with their row
// values: amounts in the settings' currency (NDARE or NAVERE by the line's side, NVERSA the
// recorded amount), the document (TIPODOC, NUMDOC, DATADOC), the sub-account of the recorded
// amount (PARTITA), the partner (SCADNOME, SCADID, SCADTEL, SCADCITTA; NFIDO its credit line in
// the settings' currency), ANNOTAZIONI (the Post-it, else the note) and SCADUTA (due `oggi` or
// earlier). In due-date order, or by partner name with `perNominativo` (only due dates whose
// partner exists).
QList<QVariantMap> RigheScadenzario(bool clienti, bool perNominativo, const SceltaScadenze &scelta,
                                    const QDate &oggi);

// The conditions of SceltaScadenze on the due dates `s` and the journal lines `p`.
QString CondizioniScelta(const SceltaScadenze &scelta);
// NDARE / NAVERE from `amountColumn` by the line's side, NVERSA from IMPORTO (unless
// `senzaVersato`), all converted from the row's DIVISA into `divisa`, SCADUTA, ANNOTAZIONI and
// the dates as text.
void ValoriScadenza(QVariantMap &row, const QString &divisa, const QDate &oggi,
                    const QString &amountColumn = QStringLiteral("RATA"), bool senzaVersato = false);

// 31 "Scadenzario Clienti" and 32 "Scadenzario Fornitori".
class TRepScad : public rapporti::TRepRapporto {
    Q_OBJECT
public:
    TRepScad(QObject *owner, int codice, const SceltaScadenze &scelta, const QDate &oggi);
};

// Registers the due-date reports 31, 32, 80, 81, 43, 44 and 85 with the print manager.
void RegisterScadenzarioReports();

} // namespace bookkeeping
