#include "documents/BolleFatturate.h"

#include "app/Cancellazioni.h"
#include "documents/Riprendi.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QSqlQuery>
#include <QStringList>

namespace documents {

void RestituisciBolle(db::Database &main, int protocollo)
{
    main.ExecSQL(QStringLiteral("UPDATE FATTURE SET RiferimentoFattura = 0 WHERE RiferimentoFattura IN "
                                "(SELECT serieprima FROM FATTURE WHERE Protocollo = ?) AND Protocollo <> ?"),
                 {protocollo, protocollo});
}

namespace {

// A group package stays recorded as received, so that its files left in the folder never bring
// back a document the user deleted; only its link to the document goes.
void SganciaPacchetti(db::Database &main, const QString &documenti, const QVariantList &chiavi)
{
    main.ExecSQL(QStringLiteral("UPDATE PACCHETTI_RICEVUTI SET SERIEPRIMA = NULL WHERE SERIEPRIMA IN (%1)")
                     .arg(documenti),
                 chiavi);
}

// A financing registered without the log of the due dates and commissions it took over cannot
// give them back: deleting it would leave the customer owing the financed amounts with no due
// date and no commission, so it is refused naming the financed documents (its credit lines on
// the ledger of its debit line).
void ControllaFinanziamentoRegistrato(db::Database &main, int protocollo)
{
    if (main.SelectValue(
                QStringLiteral("SELECT 1 FROM FATTURE WHERE Protocollo = ? AND TipoDoc = 'Finanziamento'"),
                {protocollo})
            .isNull() ||
        !main.SelectValue(QStringLiteral("SELECT FIRST 1 1 FROM CREDITIUSATI WHERE Protocollo = ?"),
                          {protocollo})
             .isNull())
        return;
    QStringList documenti;
    QSqlQuery righe = main.Run(
        QStringLiteral(
            "SELECT Descrizione FROM PRIMANOTA WHERE Protocollo = ? AND Segno = 'A' AND Cod_Mas IN "
            "(SELECT Cod_Mas FROM PRIMANOTA WHERE Protocollo = ? AND Segno = 'D') ORDER BY Serieprima"),
        {protocollo, protocollo});
    while (db::Avanti(righe))
        documenti << righe.value(0).toString().trimmed();
    documenti.removeDuplicates();
    throw db::Error(QStringLiteral("Il finanziamento non conserva le scadenze e le provvigioni che ha "
                                   "sostituito (%1): eliminandolo non tornerebbero al cliente.")
                        .arg(documenti.join(QStringLiteral(", "))));
}

} // namespace

void EliminaRigheRegistrazione(db::Database &main, int protocollo)
{
    ControllaFinanziamentoRegistrato(main, protocollo);
    RestituisciBolle(main, protocollo);
    RestituisciCrediti(main, protocollo);
    RestituisciProvvigioni(main, protocollo);
    SganciaPacchetti(main, QStringLiteral("SELECT serieprima FROM FATTURE WHERE Protocollo = ?"),
                     {protocollo});
    // What names one of its documents refuses the deletion or goes with it, as the deletion map
    // says; the procedure then takes whatever of its own rows is left.
    app::cancellazioni::PrimaDiEliminare(main, QStringLiteral("REGISTRO"), protocollo);
    main.ExecSQL(QStringLiteral("EXECUTE PROCEDURE ELIMINAPROTOCOLLO(?)"), {protocollo});
}

void EliminaDocumentoRegistrazione(db::Database &main, int serieprima, int protocollo)
{
    app::cancellazioni::PrimaDiEliminare(main, QStringLiteral("FATTURE"), serieprima);
    main.ExecSQL(QStringLiteral("UPDATE FATTURE SET RiferimentoFattura = 0 WHERE RiferimentoFattura = ?"),
                 {serieprima});
    SganciaPacchetti(main, QStringLiteral("?"), {serieprima});
    for (const char *righe : {"ERARIO", "DETTAGLI", "MAGAZZINO"})
        main.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE serieprima = ?").arg(QLatin1String(righe)),
                     {serieprima});
    main.ExecSQL(QStringLiteral("DELETE FROM FATTURE WHERE serieprima = ? AND Protocollo = ?"),
                 {serieprima, protocollo});
}

} // namespace documents
