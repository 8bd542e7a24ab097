// Inventory documents: the record set of one posting, the numbers it takes, and what a failure
// leaves behind.

#include "warehouse/InventarioFixture.h"

#include "platform/db/Database.h"
#include "warehouse/RegistraInventario.h"

#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

namespace test {
namespace {

using warehouse::DocumentoInventario;
using warehouse::ErroreInventario;
using warehouse::RigaInventario;

// Posts inventory documents through warehouse::RegistraInventario on a small company and reads the
// tables back with Value and Count. The same posting is followed along three paths: it succeeds
// and the next document numbers on, it stops before a number is taken, or it fails on a stock line
// after the number is taken. Between them the cases fix which data come and go with the
// transaction and which numbers stay used.
class RegistraInventarioTest : public InventarioTest {};

// Each Count below packs the expected row into its condition, so 1 means a single row matched on
// every column named, and 0 means at least one column differs.
TEST_F(RegistraInventarioTest, PostsHeaderJournalLineAndOneStockLinePerArticleWithACode)
{
    // A row reads article, deposit, quantity, causale: the first one ends up in MAGAZZINO as
    // article 100, deposit 1, quantity 3, 'INC'.
    DocumentoInventario documento;
    documento.data = QDate(2026, 3, 15);
    documento.righe = {{100, 1, 3, QStringLiteral("INC")},
                       {101, 2, 2, QStringLiteral("INS")},
                       {102, 1, 5, QStringLiteral("INC")},  // no code row: left out
                       {100, 2, 0, QStringLiteral("INC")}}; // nothing to move
    // Four rows go in and two are posted. Article 102 counts as skipped, while the row of quantity
    // 0 appears in neither count, so righe plus saltate gives 3 and not 4.
    const warehouse::EsitoInventario esito = warehouse::RegistraInventario(*m_dati, documento);
    EXPECT_EQ(esito.numero, 1);
    EXPECT_EQ(esito.righe, 2);
    EXPECT_EQ(esito.saltate, 1);
    EXPECT_GT(esito.generale, 0);

    // SERIEA holds the last number used, not the next one: it reads 1 once document 1 exists.
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'Inventari'")).toInt(), 1);
    EXPECT_EQ(
        Count(QStringLiteral("REGISTRO"),
              QStringLiteral("PROTOCOLLO = %1 AND TIPOREG = 'Documento' AND DIVISA = 'EUR' AND "
                             "CAST(DATAREG AS DATE) = '2026-03-15' AND CAST(DATARIF AS DATE) = '2026-03-15'")
                  .arg(esito.protocollo)),
        1);
    // The result must carry the GENERALE stored on the register row, since callers see only the
    // returned value.
    EXPECT_EQ(Value(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"), {esito.protocollo})
                  .toInt(),
              esito.generale);
    EXPECT_EQ(
        Count(QStringLiteral("FATTURE"),
              QStringLiteral("SERIEPRIMA = %1 AND PROTOCOLLO = %2 AND DOCUMENTO = 'IN' AND NUMDOC = 1 AND "
                             "SERIE = 'A' AND TIPODOC = 'Inventario' AND SOGGETTO = 'Fornitori' AND "
                             "PRESTAZIONE = 'N' AND IVASOSPESA = 'N' AND INOLTRATO = '' AND IMPONIBILE = 0")
                  .arg(esito.serieprima)
                  .arg(esito.protocollo)),
        1);
    // The journal line carries no amount; its sign follows the model's causale (a load).
    EXPECT_EQ(
        Count(QStringLiteral("PRIMANOTA"),
              QStringLiteral("SERIEPRIMA = %1 AND COD_MAS = 2 AND COD_SUB = 0 AND SEGNO = 'A' AND "
                             "DARE = 0 AND AVERE = 0 AND DESCRIZIONE = 'Inventario nr. 1 del 15/03/2026'")
                  .arg(esito.serieprima)),
        1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = %1").arg(esito.serieprima)), 2);
    // The quantity sits in CONFEZIONE with COLLI fixed at 1, so the pieces moved are 1 x 3.
    EXPECT_EQ(
        Count(QStringLiteral("MAGAZZINO"),
              QStringLiteral("SERIEPRIMA = %1 AND CODICEARTICOLO = 100 AND CODICEPRODOTTO = 500 AND "
                             "ID_MAG = 'INC' AND MAGAZZINO = 1 AND COLLI = 1 AND CONFEZIONE = 3 AND "
                             "COD_REP = 1 AND COD_IVA = 4 AND RIGOLIBERO = 'Vite' AND CALCOLA = 'S' AND "
                             "CORRISPONDENTE = 0 AND DIVISA = 'EUR'")
                  .arg(esito.serieprima)),
        1);
    // 'INS' unloads: 2 pieces leave deposit 2, which had none, and the stock goes to -2 instead of
    // the posting being refused.
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT GIACENZA FROM GIACENZE WHERE CODICEARTICOLO = 101 AND DEPOSITO = 2"))
            .toDouble(),
        -2);
    // The number trace of the take went with the registration.
    EXPECT_EQ(Count(QStringLiteral("NUMERIPRESI")), 0);

    // The next document numbers on; Calcola may come from the model.
    Exec(QStringLiteral("UPDATE MODELLI SET REGISTRAMAGAZZINO = 'N' WHERE CODICE = 'IN'"));
    // An empty calcola leaves the choice to the model, whose REGISTRAMAGAZZINO has just become
    // 'N'; the first posting wrote 'S'.
    documento.calcola.clear();
    // A row without a causale takes 'INC', as the check on ID_MAG below shows.
    documento.righe = {{100, 1, 1, QString()}};
    const warehouse::EsitoInventario secondo = warehouse::RegistraInventario(*m_dati, documento);
    EXPECT_EQ(secondo.numero, 2);
    EXPECT_EQ(
        Count(QStringLiteral("MAGAZZINO"),
              QStringLiteral("SERIEPRIMA = %1 AND ID_MAG = 'INC' AND CALCOLA = 'N'").arg(secondo.serieprima)),
        1);
}

// Both cases fail while the number is being looked for, so no counter may move and no register row
// may appear.
TEST_F(RegistraInventarioTest, MissingModelOrNumberingRowTakesNothing)
{
    DocumentoInventario documento;
    documento.data = QDate(2026, 3, 15);
    documento.righe = {{100, 1, 3, QString()}};
    // Read before the loop and compared after it, so a protocol taken by either case would show.
    const int protocollo = Value(QStringLiteral("SELECT PROTOCOLLO FROM PUNTATORI")).toInt();

    // The first case changes only CAUSALE and leaves the row 'IN' in place: the model is found by
    // its causale, not by its code.
    struct Caso {
        const char *sql;
        QString messaggio;
    } casi[] = {
        // The message names the model that is missing.
        {"UPDATE MODELLI SET CAUSALE = 'ACQ' WHERE CODICE = 'IN'",
         warehouse::ProgressivoNonAggiornato + QStringLiteral("\nManca il modello documento dell'inventario: "
                                                              "nessun modello ha la causale di magazzino "
                                                              "'INC' (causale inventario carico).")},
        {"UPDATE MODELLI SET PUNTATORE = 'Nessuno' WHERE CODICE = 'IN'", warehouse::ProgressivoNonTrovato},
    };
    for (const Caso &caso : casi) {
        Exec(QString::fromUtf8(caso.sql));
        try {
            warehouse::RegistraInventario(*m_dati, documento);
            ADD_FAILURE() << caso.sql;
        } catch (const ErroreInventario &errore) {
            // Numero() is true for failures in taking the number and false when the rows
            // themselves are refused, as in the next test.
            EXPECT_TRUE(errore.Numero());
            EXPECT_EQ(errore.Message(), caso.messaggio);
        }
        // Puts back both columns whichever one the case changed, so the second case fails only for
        // its own reason.
        Exec(QStringLiteral(
            "UPDATE MODELLI SET CAUSALE = 'INC', PUNTATORE = 'Inventari' WHERE CODICE = 'IN'"));
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT PROTOCOLLO FROM PUNTATORI")).toInt(), protocollo);
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'Inventari'")).toInt(), 0);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 0);
}

TEST_F(RegistraInventarioTest, FailedPostingRollsBackEveryRowAndKeepsTheNumbersTaken)
{
    Exec(QStringLiteral("CREATE EXCEPTION T_RIFIUTO 'riga rifiutata'"));
    // The trigger refuses article 101 alone. Article 100 is listed before it, so the posting fails
    // with work already done that has to be undone.
    Exec(QStringLiteral("CREATE TRIGGER T_RIFIUTA FOR MAGAZZINO BEFORE INSERT AS BEGIN "
                        "IF (NEW.CODICEARTICOLO = 101) THEN EXCEPTION T_RIFIUTO; END"));
    // Work an editing window posted and has not confirmed is neither committed with it nor dropped.
    db::EditingTransaction editors(*m_dati->Database2);
    // The editing transaction is open before the posting starts, so both are at work on Database2
    // at once.
    editors.Begin();
    m_dati->Database2->ExecSQL(
        QStringLiteral("UPDATE ARTICOLI SET DESCRIZ = 'Cambiata' WHERE COD_ART = 103"));

    DocumentoInventario documento;
    documento.data = QDate(2026, 3, 15);
    documento.righe = {{100, 1, 3, QStringLiteral("INC")}, {101, 1, 2, QStringLiteral("INC")}};
    try {
        warehouse::RegistraInventario(*m_dati, documento);
        ADD_FAILURE();
    } catch (const ErroreInventario &errore) {
        EXPECT_FALSE(errore.Numero());
        EXPECT_EQ(errore.Message(), warehouse::RegistrazioneAnnullata);
        // Message() is the fixed text for the user; the database's own words are kept apart in
        // Dettaglio().
        EXPECT_TRUE(errore.Dettaglio().contains(QStringLiteral("riga rifiutata")));
    }
    EXPECT_TRUE(editors.Active());
    // Only a change still pending can be discarded: the description returning to 'Trasporto' below
    // proves the failed posting had not committed it.
    editors.Discard();
    for (const char *tabella : {"REGISTRO", "FATTURE", "PRIMANOTA", "MAGAZZINO", "GIACENZE"})
        EXPECT_EQ(Count(QString::fromUtf8(tabella)), 0) << tabella;
    EXPECT_EQ(Value(QStringLiteral("SELECT DESCRIZ FROM ARTICOLI WHERE COD_ART = 103")).toString(),
              QStringLiteral("Trasporto"));
    // The number stays used although its document was rolled back, so the next inventory will be
    // number 2 and leave a gap.
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'Inventari'")).toInt(), 1);
    EXPECT_GT(Value(QStringLiteral("SELECT PROTOCOLLO FROM PUNTATORI")).toInt(), 0);
}

} // namespace
} // namespace test
