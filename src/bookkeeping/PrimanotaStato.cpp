/*
 * Reduces a stored registration to a sorted list of texts, so that two readings can be compared
 * with a plain list comparison. The REGISTRO row is read first, because it yields the PROTOCOLLO
 * by which the rows of the other tables are found. Accoda then adds one text per row of each table
 * in kRighe.
 */
#include "bookkeeping/PrimanotaStato.h"
#include "bookkeeping/PrimanotaScadenze.h"

#include "platform/db/Database.h"
#include "platform/db/ValoreLetto.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace bookkeeping {

namespace {

// The columns the journal writes back, the row's key first.
struct Tabella {
    const char *nome;
    const char *colonne;
};
// These names are pasted into the SQL text. A column the journal writes back but that is absent
// here would change without the comparison noticing.
constexpr Tabella kRighe[] = {
    {"PRIMANOTA", "SERIEPRIMA, DESCRIZIONE, IMPORTO, COD_MAS, COD_SUB, SEGNO"},
    {"FATTURE", "SERIEPRIMA, NUMDOC, TIPODOC, IMPONIBILE, IMPOSTA, BASEPROVV, ESENTI, CONTRASSEGNO, AGENTE, "
                "COLLI, NUMREG, MESEREG, MASTROIVADESTINAZIONE, SOTTOCONTOIVADESTINAZIONE, PRESTAZIONE, "
                "IVASOSPESA, LETTERAVETTURA, PAGAMENTOCONTRASSEGNO, DATADOC, DATARIT, DATACONS"},
    {"PROVVIGIONI", "SERIEPROVV, SERIEPRIMA, BASE_PROVV, PERC_PROVV, PROVVIG, EXTRA, COD_SUB"},
    {"SCADENZE", "SERIESCAD, SERIEPRIMA, RATA, APPUNTO, IMPORTO, CONTO, RIFPRIMA, RIFSCAD, NOTE, POSTIT, "
                 "SCADENZA"},
};

// Each text starts with the table's name, so rows of different tables with equal values stay
// distinct.
void Accoda(QStringList &stato, const QString &tabella, QSqlQuery &query)
{
    const int colonne = query.record().count();
    while (righe::Next(query)) {
        QStringList riga{tabella};
        for (int i = 0; i < colonne; ++i)
            riga << db::ValoreLetto(query.value(i));
        stato << riga.join(QLatin1Char('|'));
    }
}

} // namespace

QStringList StatoRegistrazione(db::Database &main, int generale, bool blocca)
{
    QStringList stato;
    QSqlQuery testata =
        main.Run(QStringLiteral("SELECT PROTOCOLLO, DIVISA, TIPOREG, DATAREG, DATARIF, NUM_MAG FROM REGISTRO "
                                "WHERE GENERALE = ?") +
                     (blocca ? QStringLiteral(" WITH LOCK") : QString()),
                 {generale});
    if (!righe::Next(testata)) return stato;
    const int protocollo = testata.value(0).toInt();
    QStringList riga{QStringLiteral("REGISTRO")};
    for (int i = 0; i < 6; ++i)
        riga << db::ValoreLetto(testata.value(i));
    stato << riga.join(QLatin1Char('|'));
    testata.finish();
    for (const Tabella &tabella : kRighe) {
        const QString nome = QLatin1String(tabella.nome);
        QSqlQuery righeServer = main.Run(QStringLiteral("SELECT %1 FROM %2 WHERE PROTOCOLLO = ?")
                                             .arg(QLatin1String(tabella.colonne), nome),
                                         {protocollo});
        Accoda(stato, nome, righeServer);
    }
    // The selects have no ORDER BY, so the server may return rows in any order; sorting makes
    // equal contents give equal lists. The REGISTRO text therefore ends up after those of
    // PROVVIGIONI, not first.
    stato.sort();
    return stato;
}

} // namespace bookkeeping
