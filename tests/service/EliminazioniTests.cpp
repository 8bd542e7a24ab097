// What each deletion of a parent row does to the rows that point at it: every dependent is given
// back or taken along in the deletion's transaction, and nothing is left pointing at a row that is
// gone. One case a deletion; the deletions of the windows that have a test of their own (a
// document's data in the journal, an agreement, an article's code row) are pinned there.

#include "SchedeFixture.h"

#include "bookkeeping/Presentazioni.h"
#include "bookkeeping/Primanota.h"
#include "documents/BolleFatturate.h"
#include "masterdata/Soggetti.h"
#include "orders/RicercaDocumenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "warehouse/Lotti.h"

#include <gtest/gtest.h>

#include <functional>

namespace test {
namespace {

// Builds parent rows with their dependents, deletes the parent through the program's own code, and
// reads the tables back with SQL. The fixture's helpers come in pairs: RegistrazioneConDipendenti
// inserts what RegistrazioneEliminata later checks, and SoggettoConDipendenti prepares the subject
// that EliminaSoggetto removes. The test holds a table of cases, each with a deletion, the values
// expected afterwards and, where it applies, the refusal message, and one loop runs them all. The
// cases share one database, so they use separate key ranges, except the customer and supplier
// cases, which share code 77 and depend on their order.
class EliminazioniTest : public SchedeTest {
protected:
    // Registration `protocollo` with the invoice `serieprima`, its stock line and VAT summary; the
    // delivery note it invoiced (registration protocollo + 1); and a credit of customer 10 (due
    // date serieprima, 50 left) of which the invoice used 20.
    int RegistrazioneConDipendenti(int protocollo, int serieprima)
    {
        Registra(Doc{.protocollo = protocollo, .serieprima = serieprima});
        Registra(Doc{.protocollo = protocollo + 1,
                     .serieprima = serieprima + 1,
                     .tipoDoc = QStringLiteral("Documento Trasporto"),
                     .documento = QStringLiteral("DDT"),
                     .riferimentoFattura = serieprima});
        Registra(Mov{.seriemag = serieprima, .serieprima = serieprima});
        Exec(QStringLiteral(
                 "INSERT INTO ERARIO (SERIEPRIMA, COD_IVA, IMPONIBILE, IMPOSTA) VALUES (?, 1, 82, 18)"),
             {serieprima});
        // The credit's due date hangs on the delivery note's registration, not on the invoice's,
        // so it outlives the invoice's deletion and its RATA can still be read afterwards.
        Exec(QStringLiteral(
                 "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, IMPORTO) "
                 "VALUES (?, ?, ?, '2026-04-01', 50, 0)"),
             {serieprima, protocollo + 1, serieprima + 1});
        // The 20 used here is already missing from the 50 in RATA. Giving the credit back must
        // therefore bring RATA to 50 + 20 = 70, the figure RegistrazioneEliminata expects.
        Exec(QStringLiteral("INSERT INTO CREDITIUSATI (PROTOCOLLO, SERIESCAD, IMPORTO, ELIMINATA) "
                            "VALUES (?, ?, 20, 'N')"),
             {protocollo, serieprima});
        // Callers delete by this GENERALE value, which is distinct from the PROTOCOLLO they chose,
        // so it has to be read back once the registration exists.
        return Value(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo})
            .toInt();
    }
    // What a registration deleted must leave: nothing of its own, its note waiting for an invoice,
    // its credit given back.
    QList<std::pair<QString, QVariant>> RegistrazioneEliminata(int protocollo, int serieprima)
    {
        // The keys are written into the SQL text because each expectation is only a query and a
        // value, with no place for bound parameters. For (1000, 10000) the note is document 10001,
        // the same serieprima + 1 used when the rows were inserted.
        const QString p = QString::number(protocollo), s = QString::number(serieprima),
                      nota = QString::number(serieprima + 1);
        return {{QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE PROTOCOLLO = ") + p, 0},
                {QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE PROTOCOLLO = ") + p, 0},
                {QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE PROTOCOLLO = ") + p, 0},
                {QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE SERIEPRIMA = ") + s, 0},
                {QStringLiteral("SELECT COUNT(*) FROM ERARIO WHERE SERIEPRIMA = ") + s, 0},
                {QStringLiteral("SELECT COUNT(*) FROM CREDITIUSATI WHERE PROTOCOLLO = ") + p, 0},
                {QStringLiteral("SELECT RIFERIMENTOFATTURA FROM FATTURE WHERE SERIEPRIMA = ") + nota, 0},
                {QStringLiteral("SELECT CAST(RATA AS INTEGER) FROM SCADENZE WHERE SERIESCAD = ") + s, 70}};
    }
    // Customer or supplier 77 with a delivery point, a manufacturer code and special conditions;
    // the other register's subject 77 has conditions of its own.
    void SoggettoConDipendenti(const QString &tabella)
    {
        // A table name cannot be a bound parameter, so it is put into the statement with arg().
        Exec(QStringLiteral("INSERT INTO %1 (COD_CLI, ID_CLI, NOMINATIVO) VALUES (77, 'S77', 'Neri')")
                 .arg(tabella));
        Exec(QStringLiteral(
            "INSERT INTO DESTINAZIONI (ID_CLI, COD_CLI, NOMINATIVO) VALUES ('D77', 77, 'Neri')"));
        Exec(QStringLiteral(
            "INSERT INTO CODITTE (COD_CLI, ID_CLI, FORNITORE, COD_DITTA) VALUES (77, 'D77', 20, "
            "'X')"));
        // The same code 77 is entered under both registers, so a deletion that matched on COD_CLI
        // alone, without SOGGETTO, would also take the other register's row and fail the count.
        for (const char *soggetto : {"Clienti", "Fornitori"})
            Exec(QStringLiteral(
                     "INSERT INTO ECCEZIONI (SOGGETTO, COD_CLI, COD_RIF, COD_REP) VALUES (?, 77, 0, 0)"),
                 {QLatin1String(soggetto)});
    }
    void EliminaSoggetto(const QString &tabella, masterdata::Registro registro)
    {
        // The row is deleted through a table with the register's rules installed, not by a bare
        // DELETE statement, and the rules are installed before the table is opened.
        db::Table soggetti(m_dati->Database2, tabella);
        masterdata::InstallSoggettiRules(soggetti, registro, nullptr);
        soggetti.Open();
        // A failed ASSERT returns from this helper only, before anything is deleted; the calling
        // case goes on to its queries.
        ASSERT_TRUE(soggetti.Locate(QStringLiteral("COD_CLI"), 77));
        // Delete and whatever it does to the dependents share this transaction. If Delete throws,
        // Commit is not reached.
        db::Transaction transazione(*m_dati->Database2);
        soggetti.Delete();
        transazione.Commit();
    }
};

TEST_F(EliminazioniTest, EachDeletionGivesBackOrTakesAlongWhatPointsAtItsRow)
{
    struct Caso {
        const char *deletion;
        std::function<void()> elimina;
        QList<std::pair<QString, QVariant>> attesi; // a query and the value it must read afterwards
        // Left empty by the cases whose deletion must go through; the loop compares it with the
        // message actually caught, so an unexpected refusal fails too.
        QString rifiuto = QString();                // the deletion refused, naming what holds it
    };
    // These registrations are made before the table of cases because their GENERALE numbers are
    // used inside the lambdas. The third result is dropped, as the repair card is deleted by its
    // own numbers.
    const int ricerca = RegistrazioneConDipendenti(1000, 10000);
    const int giornale = RegistrazioneConDipendenti(2000, 20000);
    RegistrazioneConDipendenti(3000, 30000); // the repair card's registration
    // Year 2026, number 5, document 30000 and 0 are the values later handed to Elimina, and
    // SERIEPRIMA 30000 ties the card to the registration just made.
    Exec(QStringLiteral("INSERT INTO SCHEDE (SERIEPRIMA, SERIESCARICO, ANNO, NUMERO, COD_ART, COD_CLI, "
                        "STATO_LAV, TIPO_INT) VALUES "
                        "(30000, 0, 2026, 5, 'TV100', 10, 'AC', 'G')"));
    Exec(QStringLiteral("INSERT INTO DETTSCHEDE (SERIEPRIMA, SERIEMAG) VALUES (30000, 30000)"));
    // A group package's document: registration `protocollo`, document `serieprima`, and the
    // package's record of receipt pointing at it.
    const auto pacchetto = [&](const QString &impronta, int protocollo, int serieprima) {
        Registra(Doc{.protocollo = protocollo, .serieprima = serieprima});
        Exec(QStringLiteral("INSERT INTO PACCHETTI_RICEVUTI (IMPRONTA, SERIEPRIMA) VALUES (?, ?)"),
             {impronta, serieprima});
    };
    // Looked up when called, since registration 5000 comes into being only inside its own case.
    const auto generale = [&](int protocollo) {
        return Value(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo})
            .toInt();
    };
    const Caso casi[] = {
        {"document deleted from the document search",
         [&] { orders::EliminaDocumento(*m_dati, 1000, ricerca); }, RegistrazioneEliminata(1000, 10000)},
        {"registration deleted from the journal",
         [&] {
             // The journal works on a current entry: it is created, pointed at the GENERALE
             // number, made to load that entry, and only then told to delete it.
             bookkeeping::Primanota p(*m_dati);
             p.Crea();
             p.MovimentoCorrente = giornale;
             p.RiprendiMovimento();
             p.EliminaMovimento(false);
         },
         RegistrazioneEliminata(2000, 20000)},
        {"repair card deleted", [&] { service::Schede(*m_dati).Elimina(2026, 5, 30000, 0); },
         RegistrazioneEliminata(3000, 30000) +
             QList<std::pair<QString, QVariant>>{
                 {QStringLiteral("SELECT COUNT(*) FROM SCHEDE WHERE SERIEPRIMA = 30000"), 0},
                 {QStringLiteral("SELECT COUNT(*) FROM DETTSCHEDE WHERE SERIEPRIMA = 30000"), 0}}},
        {"customer deleted",
         [&] {
             SoggettoConDipendenti(QStringLiteral("CLIENTI"));
             EliminaSoggetto(QStringLiteral("CLIENTI"), masterdata::Registro::Clienti);
         },
         {{QStringLiteral("SELECT COUNT(*) FROM DESTINAZIONI WHERE COD_CLI = 77"), 0},
          {QStringLiteral("SELECT COUNT(*) FROM CODITTE WHERE COD_CLI = 77"), 0},
          {QStringLiteral("SELECT COUNT(*) FROM ECCEZIONI WHERE COD_CLI = 77 AND SOGGETTO = 'Clienti'"), 0},
          {QStringLiteral("SELECT COUNT(*) FROM ECCEZIONI WHERE COD_CLI = 77 AND SOGGETTO = 'Fornitori'"),
           1}}},
        {"supplier deleted",
         [&] {
             // Relies on the customer case having run just before. That one removed the 'Clienti'
             // conditions of 77 and left the 'Fornitori' ones, so only the former are inserted
             // again. Both counts start at 1, and the supplier's deletion must bring 'Fornitori'
             // to 0 and leave 'Clienti' at 1.
             Exec(QStringLiteral("INSERT INTO ECCEZIONI (SOGGETTO, COD_CLI, COD_RIF, COD_REP) VALUES "
                                 "('Clienti', 77, 0, 0)"));
             Exec(QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, PART_IVA) VALUES (77, "
                                 "'F77', 'Neri', '01234567897')"));
             EliminaSoggetto(QStringLiteral("FORNITORI"), masterdata::Registro::Fornitori);
         },
         {{QStringLiteral("SELECT COUNT(*) FROM ECCEZIONI WHERE COD_CLI = 77 AND SOGGETTO = 'Fornitori'"), 0},
          {QStringLiteral("SELECT COUNT(*) FROM ECCEZIONI WHERE COD_CLI = 77 AND SOGGETTO = 'Clienti'"), 1}}},
        {"batch named by a stock line's details",
         [&] {
             Exec(QStringLiteral("INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO) VALUES ('L7', 100)"));
             Registra(Mov{.seriemag = 40000, .serieprima = 40000});
             Exec(QStringLiteral(
                 "INSERT INTO DETTAGLI (SERIEPRIMA, SERIEMAG, DETTAGLIO) VALUES (40000, 40000, "
                 "'L7')"));
             // The check is called directly and must throw a db::Error carrying kLottoMovimentato,
             // because the detail row inserted above names L7.
             warehouse::lotti::ControllaEliminazione(*m_dati->Database2, QStringLiteral("L7"), 100);
         },
         {{QStringLiteral("SELECT COUNT(*) FROM LOTTI WHERE NUMEROLOTTO = 'L7'"), 1}},
         warehouse::lotti::kLottoMovimentato},
        {"bank batch deleted (\"Cancella Estremi Distinta\")",
         [&] {
             Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (50000, 'EUR')"));
             // Each text loses its closing bracket and gets the shared columns appended, so the
             // first becomes (50001, 9, 5, '2026-04-20', 50000, 'Riba', 10). The third differs
             // only in key and bank, 6 instead of 5: batch number 9 alone must not be enough to
             // select it.
             for (const char *scadenza : {"(50001, 9, 5, '2026-04-20')", "(50002, 9, 5, '2026-04-20')",
                                          "(50003, 9, 6, '2026-04-20')"})
                 Exec(QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, DISTINTA, BANCA, DATAPRESENTAZIONE, "
                                     "PROTOCOLLO, TIPOSCADENZA, RATA) VALUES ") +
                      QLatin1String(scadenza).chopped(1) + QStringLiteral(", 50000, 'Riba', 10)"));
             // Count and amount agree with the two rows of bank 5: 2 instalments of 10 make 20.
             bookkeeping::CancellaDistinta(*m_dati->Database2,
                                           bookkeeping::Distinta{.numero = 9,
                                                                 .banca = 5,
                                                                 .data = {2026, 4, 20},
                                                                 .tipo = QStringLiteral("Riba"),
                                                                 .appunti = 2,
                                                                 .importo = Money::FromDouble(20)});
         },
         {{QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE SERIESCAD IN (50001, 50002) AND DISTINTA = 0 "
                          "AND BANCA IS NULL AND DATAPRESENTAZIONE IS NULL"),
           2},
          {QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE SERIESCAD = 50003 AND DISTINTA = 9"), 1}}},
        {"document of a group package deleted from the document search",
         [&] {
             pacchetto(QStringLiteral("P5"), 5000, 50000);
             // The record of receipt must survive with its SERIEPRIMA set to NULL, so the query
             // counts the row by its IMPRONTA and finds 1; deleting the record would give 0.
             orders::EliminaDocumento(*m_dati, 5000, generale(5000));
         },
         {{QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = 50000"), 0},
          {QStringLiteral(
               "SELECT COUNT(*) FROM PACCHETTI_RICEVUTI WHERE IMPRONTA = 'P5' AND SERIEPRIMA IS NULL"),
           1}}},
        {"document of a group package taken out of its registration in the journal",
         [&] {
             pacchetto(QStringLiteral("P6"), 6000, 60000);
             // Here the caller opens and commits the transaction around the call, and the
             // document's key comes before the registration's.
             db::Transaction transazione(*m_dati->Database2);
             documents::EliminaDocumentoRegistrazione(*m_dati->Database2, 60000, 6000);
             transazione.Commit();
         },
         {{QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = 60000"), 0},
          {QStringLiteral(
               "SELECT COUNT(*) FROM PACCHETTI_RICEVUTI WHERE IMPRONTA = 'P6' AND SERIEPRIMA IS NULL"),
           1}}},
    };
    // Runs in table order on the same data, without any reset between cases.
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.deletion);
        QString rifiuto;
        // Only db::Error counts as a refusal. Any other exception leaves the loop, and the
        // remaining cases do not run.
        try {
            caso.elimina();
        } catch (const db::Error &error) {
            rifiuto = error.Message();
        }
        EXPECT_EQ(rifiuto, caso.rifiuto);
        // Both sides are compared as integers, and a null QVariant converts to 0, so a delivery
        // note's reference to its invoice may be cleared to either NULL or 0.
        for (const auto &[query, atteso] : caso.attesi)
            EXPECT_EQ(Value(query).toInt(), atteso.toInt()) << query.toStdString();
    }
}

} // namespace
} // namespace test
