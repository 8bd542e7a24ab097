// The map of deletions against the company's schema, and what each deletion leaves: nothing that
// names the deleted row, or the deletion refused naming what holds it.

#include "SubjectFixture.h"

#include "app/Cancellazioni.h"
#include "masterdata/Agenti.h"
#include "masterdata/CodeTableForm.h"
#include "masterdata/Fornitori.h"
#include "masterdata/Iva.h"
#include "masterdata/Mastri.h"
#include "masterdata/Pagamenti.h"
#include "masterdata/Sottoconti.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <type_traits>

namespace {

using app::cancellazioni::Azione;
using app::cancellazioni::Cancellabile;
using app::cancellazioni::Mappa;
using app::cancellazioni::Riferimento;
using test::SubjectTest;

// Holds what the tests on the deletion map share: the list of the columns the schema really has, a
// count of the rows that name a key, and a deletion carried out through a window. The first two
// check the map against the database, the last checks what the user is told.
class CancellazioniTest : public SubjectTest {
protected:
    // Every column of the company's tables (views left out), as TABLE.COLUMN.
    std::set<QString> Colonne()
    {
        std::set<QString> colonne;
        // Firebird pads the names in its system tables with blanks, hence the TRIM; untrimmed, no
        // name would match the map. A null system flag is read as 0, meaning a user's table, and a
        // relation with a view definition is a view and is left out.
        QSqlQuery righe = m_dati->Database2->Run(QStringLiteral(
            "SELECT TRIM(F.RDB$RELATION_NAME), TRIM(F.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS F "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME "
            "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"));
        while (righe.next())
            colonne.insert(righe.value(0).toString().toUpper() + QLatin1Char('.') +
                           righe.value(1).toString().toUpper());
        return colonne;
    }
    // Counts the committed rows in which one reference of the map names the key. Table and column
    // names cannot be bound as parameters and are written into the text, so they must come from
    // the map; the key itself is bound.
    int Righe(const Riferimento &riferimento, const QVariant &chiave)
    {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                          .arg(riferimento.tabella, riferimento.colonna);
        // Some references hold only for part of a table's rows, and the map gives that part as an
        // extra condition. It applies to the count before a deletion and to the one after, so both
        // look at the same rows.
        if (!riferimento.condizione.isEmpty()) sql += QStringLiteral(" AND ") + riferimento.condizione;
        return Committed(sql, {chiave}).toInt();
    }
    // Presses "−" in the window on its row `chiave`, answers the question and confirms: the
    // refusal shown, if any.
    template <class Form> static QString EliminaDallaFinestra(int chiave)
    {
        // The form is built at each call, after the test has inserted its rows. The key column is
        // not passed in but taken from the map by the name of the form's table, so a table the map
        // does not know ends here too.
        Form form(nullptr);
        const app::cancellazioni::Cancellabile *voce = app::cancellazioni::Trova(form.Tabella()->TableName());
        // This text equals none of the expected refusals, so a missing row fails the comparison
        // with a readable reason instead of deleting whichever row the window stands on.
        if (voce == nullptr || !form.Tabella()->Locate(voce->chiave, chiave))
            return QStringLiteral("riga non trovata");
        ui::DialogScript script;
        // The answer has to be lined up before the button is pressed, because the question is
        // asked inside that call.
        script.Answer(ui::mrOk); // "Eliminare il record?"
        form.DBNavigator1->BtnClick(ui::NavButton::Delete);
        // Code-table windows and subject windows confirm through different methods. The choice is
        // made while compiling, so each form needs to have only the method its own branch names.
        if constexpr (std::is_base_of_v<masterdata::TFCodeTable, Form>)
            form.Button2Click(); // "&Conferma"
        else
            form.ConfermaClick();
        // The question itself is always the first dialog, so one dialog means the deletion went
        // through and gives an empty text. A second one is the refusal, whether it came at the
        // delete or at the confirm.
        return script.Shown().size() > 1 ? script.Last().text : QString();
    }
};

// Each column whose name is one of the names a deletable key goes by is in a row of the map (a
// column added to the schema with such a name fails here until the map says what a deletion does
// with it), and each row of the map names a column there is.
TEST_F(CancellazioniTest, EveryColumnNamingADeletableKeyIsInTheMap)
{
    const std::set<QString> colonne = Colonne();
    // Guards against a schema query that gives back little or nothing: the search for columns
    // missing from the map would then pass without having looked at anything.
    ASSERT_GT(colonne.size(), 500u);
    for (const Cancellabile &voce : Mappa()) {
        SCOPED_TRACE(voce.tabella.toStdString());
        std::set<QString> nellaMappa;
        // First direction: each reference of the map must be a column that exists. A misspelt or
        // dropped column fails here, and the names are gathered for the opposite check below.
        for (const Riferimento &riferimento : voce.riferimenti) {
            const QString colonna = riferimento.tabella + QLatin1Char('.') + riferimento.colonna;
            EXPECT_TRUE(colonne.count(colonna)) << "in the map, not in the schema: " << colonna.toStdString();
            nellaMappa.insert(colonna);
        }
        EXPECT_TRUE(colonne.count(voce.tabella + QLatin1Char('.') + voce.chiave));
        for (const QString &colonna : colonne) {
            // Splits at the first dot: "CLIENTI.COD_AGE" gives the table CLIENTI and the column
            // COD_AGE.
            const QString tabella = colonna.section(QLatin1Char('.'), 0, 0);
            const QString nome = colonna.section(QLatin1Char('.'), 1);
            // A table's own key is the thing deleted and not a reference to it, so it needs no row
            // in the map.
            if (tabella == voce.tabella && nome == voce.chiave) continue;
            // Second direction, by name only: a column is required in the map when it bears one of
            // the names listed for this key. A column that names the key under some other name is
            // not found this way; that name has to be added to the list first.
            if (voce.nomi.contains(nome)) {
                EXPECT_TRUE(nellaMappa.count(colonna))
                    << "names the key, in no row of the map: " << colonna.toStdString();
            }
        }
    }
}

// One row of each kind the map knows, with a row of every table the map takes along or clears
// naming it, deleted as its window deletes it: afterwards nothing in the map's tables names it.
TEST_F(CancellazioniTest, EachDeletionLeavesNothingNamingItsRow)
{
    // The key as the map's column holds it, a number or a text, and the statements that create the
    // row and what names it. They run in the order given, the row itself first.
    struct Esempio {
        QVariant chiave;
        QStringList sql;
    };
    // The numeric kinds can all use 900 because each kind is created and deleted before the next
    // one is begun. The kinds with a text key use values such as 'Z9' in the same way.
    const QVariant k = 900;
    // Keyed by table name, as in the map. The UPDATE statements need rows that the fixture already
    // holds, such as customers 1 and 2 or suppliers 1 and 3. A new reference that takes rows along
    // or clears them needs a statement here that fills it.
    const std::map<QString, Esempio> righe = {
        {QStringLiteral("CLIENTI"),
         {k,
          {"INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (900, 'C900', 'Neri')",
           "INSERT INTO DESTINAZIONI (ID_CLI, COD_CLI, NOMINATIVO) VALUES ('D900', 900, 'Neri')",
           "INSERT INTO CODITTE (COD_CLI, ID_CLI, FORNITORE, COD_DITTA) VALUES (900, 'D900', 1, 'X')",
           "INSERT INTO ECCEZIONI (SOGGETTO, COD_CLI, COD_RIF, COD_REP) VALUES ('Clienti', 900, 0, 0)",
           "INSERT INTO CLIENTI_RICEVUTI (RIFERIMENTO, COD_CLI) VALUES ('#900', 900)",
           "UPDATE FORNITORI SET CIRCOLARITA = 900 WHERE COD_CLI = 1"}}},
        {QStringLiteral("FORNITORI"),
         {k,
          {"INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, PART_IVA) VALUES (900, 'F900', 'Neri', "
           "'01234567897')",
           "INSERT INTO ECCEZIONI (SOGGETTO, COD_CLI, COD_RIF, COD_REP) VALUES ('Fornitori', 900, 0, 0)",
           "INSERT INTO CODITTE (COD_CLI, ID_CLI, FORNITORE, COD_DITTA) VALUES (1, 'D1', 900, 'Y')",
           "INSERT INTO EDITORI (COD_EDI, COD_FOR, EDITORE) VALUES (900, 900, 'Edizioni Neri')",
           "UPDATE CLIENTI SET VETTORE = 900, CIRCOLARITA = 900 WHERE COD_CLI = 1",
           "UPDATE FORNITORI SET VETTORE = 900 WHERE COD_CLI = 1"}}},
        {QStringLiteral("AGENTI"),
         {k,
          {"INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (900, 'A900', 'Neri')",
           "UPDATE CLIENTI SET COD_AGE = 900 WHERE COD_CLI = 2",
           "UPDATE FORNITORI SET COD_AGE = 900 WHERE COD_CLI = 3",
           "INSERT INTO DESTINAZIONI (ID_CLI, COD_CLI, NOMINATIVO, COD_AGE) VALUES ('D2', 2, 'Sede', 900)",
           "UPDATE AGENTI SET COD_AREA = 900 WHERE COD_CLI = 2"}}},
        {QStringLiteral("MASTRI"),
         {k,
          {"INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (900, 'Vuoto', 'Sottoconti', "
           "'Economico')"}}},
        {QStringLiteral("SOTTOCONTI"),
         {k, {"INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (900, 10, 'Vuoto')"}}},
        {QStringLiteral("IVA"),
         {k, {"INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (900, 'Z', 'Zero', 0)"}}},
        {QStringLiteral("PAGAMENTI"),
         {k, {"INSERT INTO PAGAMENTI (COD_PAG, PAGAMENTO) VALUES (900, 'Mai usato')"}}},
        {QStringLiteral("MODPRIMA"),
         {k,
          {"INSERT INTO MODPRIMA (COD_SCHEMA, DES_SCHEMA) VALUES (900, 'Incasso')",
           "INSERT INTO DETTPRIMA (COD_SCHEMA, COD_MAS, COD_SUB, SEGNO) VALUES (900, 10, 1, 'D')"}}},
        {QStringLiteral("MODELLI"),
         {QStringLiteral("Z9"), {"INSERT INTO MODELLI (CODICE, DESCRIZIONE) VALUES ('Z9', 'Mai usato')"}}},
        {QStringLiteral("MISURE"),
         {k, {"INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS) VALUES (900, 'ZZ', 'Zeta')"}}},
        {QStringLiteral("IMBALLI"),
         {k, {"INSERT INTO IMBALLI (COD_IMB, ID_IMB, DES_IMB) VALUES (900, 'ZZ', 'Zeta')"}}},
        {QStringLiteral("POSIZIONI"),
         {k, {"INSERT INTO POSIZIONI (COD_POS, ID_POS, POSIZIONE) VALUES (900, 'Z', 'Zeta')"}}},
        {QStringLiteral("RAEE"), {QStringLiteral("Z9"), {"INSERT INTO RAEE (COD_ECR) VALUES ('Z9')"}}},
        {QStringLiteral("CALENDARI"), {k, {"INSERT INTO CALENDARI (COD_PER) VALUES (900)"}}},
        {QStringLiteral("TARIFFE"), {QStringLiteral("Z9"), {"INSERT INTO TARIFFE (COD_TAR) VALUES ('Z9')"}}},
        {QStringLiteral("LAVORI"), {QStringLiteral("Z9"), {"INSERT INTO LAVORI (ID_LAV) VALUES ('Z9')"}}},
        {QStringLiteral("PERSONALE"),
         {k, {"INSERT INTO PERSONALE (COD_CLI, ID_CLI, NOMINATIVO) VALUES (900, 'P900', 'Neri')"}}},
        {QStringLiteral("REPARTI"),
         {k,
          {"INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (900, 'ZZ', 'Zeta')",
           "INSERT INTO SUBFAMIGLIE (COD_REP, ID_SUB) VALUES (900, 'Z1')",
           "INSERT INTO ECCEZIONI (SOGGETTO, COD_CLI, COD_RIF, COD_REP) VALUES ('Clienti', 1, 0, 900)"}}},
        {QStringLiteral("DEPOSITI"), {k, {"INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (900, 'Z900')"}}},
        {QStringLiteral("CODMAG"), {QStringLiteral("Z9"), {"INSERT INTO CODMAG (ID_MAG) VALUES ('Z9')"}}},
        {QStringLiteral("CONDIZIONI"),
         {QStringLiteral("Z9"),
          {"INSERT INTO CONDIZIONI (CONVENZIONE) VALUES ('Z9')",
           "INSERT INTO MULTILIVELLO (CONVENZIONE, LIVELLO) VALUES ('Z9', 1)"}}},
        {QStringLiteral("PRODFINITI"),
         {QStringLiteral("Z9"),
          {"INSERT INTO PRODFINITI (MODELLO) VALUES ('Z9')",
           "INSERT INTO DETTPROD (MODELLO, TIPO) VALUES ('Z9', 'Scheda')"}}},
        {QStringLiteral("ASSISTENZE"),
         {QStringLiteral("Z9"),
          {"INSERT INTO ASSISTENZE (CODICE) VALUES ('Z9')",
           "INSERT INTO DETTASS (CODICE, TIPO) VALUES ('Z9', 'Garanzia')"}}},
        {QStringLiteral("ARTICOLI"),
         {k,
          {"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (900, 'Z900', 'Zeta')",
           "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR) VALUES (900, 900, 'Z900')",
           "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER) VALUES (900, 1, 'Z900', 0)",
           "INSERT INTO DISTINTA (COD_ART, COMPONENTE, COD_ALT) VALUES (900, 1, 1)",
           "INSERT INTO ADOZIONI (COD_ART, COD_IST) VALUES (900, 'I1')",
           "INSERT INTO PROMOTER (COD_PER, COD_ART, NUM_MAG) VALUES (1, 900, 1)",
           "INSERT INTO LISTAPLU (COD_ART, PLU) VALUES (900, '900')",
           "INSERT INTO REVISIONECODICI (ID_ART, COD_ART) VALUES ('Z900', 900)",
           "INSERT INTO EQUIVALENTI (COD_ART, COD_EQU) VALUES (900, 1)",
           "INSERT INTO EQUIVALENTI (COD_ART, COD_EQU) VALUES (1, 900)",
           "INSERT INTO BOARD (COD_ART, MODELLO, PCBOARD) VALUES (900, 'M', 'P')"}}},
        {QStringLiteral("LISTFOR"),
         {k,
          {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR) VALUES (900, 1, 'Z900')",
           "INSERT INTO LISTCLI (COD_ART, COD_ALT, LISTINO, ID_FOR, COD_PER) VALUES (1, 900, 1, 'Z900', "
           "0)"}}},
        {QStringLiteral("PROGRESSIVI"),
         {QStringLiteral("Zeta"), {"INSERT INTO PROGRESSIVI (TIPO) VALUES ('Zeta')"}}},
        {QStringLiteral("DIVISE"),
         {QStringLiteral("ZZZ"), {"INSERT INTO DIVISE (DIV, DESCRIZIONE) VALUES ('ZZZ', 'Zeta')"}}},
    };
    for (const Cancellabile &voce : Mappa()) {
        SCOPED_TRACE(voce.tabella.toStdString());
        // The loop follows the map and not the examples, so a kind added to the map stops the test
        // here until an example is written for it. It also keeps the lookups below from throwing
        // on a missing name.
        ASSERT_TRUE(righe.count(voce.tabella)) << "no rows of this kind in the test";
        const QVariant chiave = righe.at(voce.tabella).chiave;
        for (const QString &sql : righe.at(voce.tabella).sql)
            Exec(sql);
        // Before deleting, each reference that is taken along (Porta) or cleared (Azzera) must
        // have at least one row naming the key; otherwise finding none afterwards would prove
        // nothing. References of the other kinds are not required to have one.
        for (const Riferimento &riferimento : voce.riferimenti)
            if (riferimento.azione == Azione::Porta || riferimento.azione == Azione::Azzera) {
                EXPECT_GT(Righe(riferimento, chiave), 0)
                    << "no row naming it in " << riferimento.tabella.toStdString() << "."
                    << riferimento.colonna.toStdString();
            }
        {
            // The rows as the window's table holds them, with the rule the window installs.
            db::Table tabella(m_dati->Database2, voce.tabella);
            // Puts the map's rule on this table before anything is deleted. A bare table without
            // it would not be testing what the windows do to the rows that name the key.
            app::cancellazioni::InstallaControllo(tabella, voce.tabella);
            tabella.Open();
            ASSERT_TRUE(tabella.Locate(voce.chiave, chiave));
            // The row and whatever goes or is cleared with it are committed together. The block
            // then closes the transaction and the table before the counts, which look at committed
            // rows.
            db::Transaction transazione(*m_dati->Database2);
            tabella.Delete();
            transazione.Commit();
        }
        // The row itself has to be gone first; a deletion that did nothing would otherwise be
        // noticed only for the kinds that have references to fill.
        EXPECT_EQ(
            Committed(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(voce.tabella, voce.chiave),
                      {chiave})
                .toInt(),
            0);
        // This time the blocking references are counted too. Only those marked AltraChiave are
        // passed over: an equal value in such a column is not held to be a reference to the
        // deleted row.
        for (const Riferimento &riferimento : voce.riferimenti)
            if (riferimento.azione != Azione::AltraChiave) {
                EXPECT_EQ(Righe(riferimento, chiave), 0)
                    << "left naming it: " << riferimento.tabella.toStdString() << "."
                    << riferimento.colonna.toStdString();
            }
    }
}

// "−" in the windows on a row in use: refused, naming what uses it, and nothing deleted (before,
// an agent with commissions, a supplier with article codes and a used sub-account, ledger, VAT
// code or payment term went without a word).
TEST_F(CancellazioniTest, ARowInUseIsRefusedNamingWhatUsesIt)
{
    Exec(QStringLiteral(
        "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)"));
    Exec(
        QStringLiteral("INSERT INTO PAGAMENTI (COD_PAG, PAGAMENTO, IMMEDIATO, FINE_MESE) VALUES (1, 'Rimessa "
                       "diretta', 'N', 'N')"));
    // This department is one of the two users of VAT code 1 and accounts for "reparti" in the
    // expected refusal; the customer updated further down is the other.
    Exec(QStringLiteral(
        "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 1)"));
    // The source of ledger 12 is the agents, so the sub-account number in its journal lines is an
    // agent's code and not a row of SOTTOCONTI.
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (12, 'Agenti', 'Agenti', "
                        "'Patrimoniale')"));
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (13, 'Spese', "
                        "'Sottoconti', 'Economico')"));
    Exec(QStringLiteral(
        "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (130, 13, 'Trasporti')"));
    // Ledger 14 gets a sub-account but no journal lines, so its refusal names the sub-accounts
    // alone. Ledger 13, which has lines, would not isolate that.
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (14, 'Usato', "
                        "'Sottoconti', 'Economico')"));
    // The journal line that holds sub-account 130. With the registration template below it gives
    // the two uses, in this order, that the refusal must list.
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (1, 1, 13, 130, 'D', 10)"));
    // Agent 2 is held only by this journal line under the agents' ledger, while agent 1 is held by
    // the commission below. The two cases expect the same words but reach them from different
    // tables.
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (2, 1, 12, 2, 'A', 10)"));
    // The template names the sub-account in a column whose name is unlike COD_SUB, so the case
    // also shows that such a column is looked at.
    Exec(QStringLiteral("INSERT INTO MODREG (FONTE, DOCUMENTO, SEGNO, SOTTOCONTOVOCE3) VALUES ('Clienti', "
                        "'Fattura', 'A', 130)"));
    Exec(QStringLiteral("INSERT INTO PROVVIGIONI (SERIEPROVV, SERIEPRIMA, PROTOCOLLO, COD_SUB, PROVVIG) "
                        "VALUES (1, 1, 1, 1, 5)"));
    // The article code belongs to article 1 but names supplier 2, and that is what keeps the
    // supplier from being deleted.
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (1, 1, 2, 'X1')"));
    Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (140, 14, 'Uno')"));
    const int iva = 1, pagamento = 1; // the first department's VAT code, and "Rimessa diretta"
    Exec(QStringLiteral("UPDATE CLIENTI SET COD_IVA = ?, COD_PAG = ? WHERE COD_CLI = 1"), {iva, pagamento});
    // With no WHERE, the settings point to this payment term in whichever rows they have. That
    // gives the second use, "impostazioni", after the customer's.
    Exec(QStringLiteral("UPDATE PUNTATORI SET PAGAMENTO = ?"), {pagamento});

    // The deletion is kept as a function because each case opens a different window type. It runs
    // only in the loop below, within the life of the local values it refers to.
    struct Caso {
        const char *riga;
        std::function<QString()> elimina;
        QString rifiuto;
        QString resta; // a query counting the row, 1 afterwards
    };
    const Caso casi[] = {
        {"agent with commissions", [&] { return EliminaDallaFinestra<TFAgenti>(1); },
         QStringLiteral("Impossibile cancellare l'agente. Esistono movimenti collegati."),
         QStringLiteral("SELECT COUNT(*) FROM AGENTI WHERE COD_CLI = 1")},
        {"agent with journal lines", [&] { return EliminaDallaFinestra<TFAgenti>(2); },
         QStringLiteral("Impossibile cancellare l'agente. Esistono movimenti collegati."),
         QStringLiteral("SELECT COUNT(*) FROM AGENTI WHERE COD_CLI = 2")},
        {"supplier with article codes", [&] { return EliminaDallaFinestra<TFFornitori>(2); },
         QStringLiteral("Impossibile cancellare il fornitore. È usato da: codici articolo."),
         QStringLiteral("SELECT COUNT(*) FROM FORNITORI WHERE COD_CLI = 2")},
        {"sub-account with journal lines and a registration template",
         [&] { return EliminaDallaFinestra<TFSottoconti>(130); },
         QStringLiteral(
             "Impossibile cancellare il sottoconto. È usato da: movimenti di primanota, modelli di "
             "registrazione."),
         QStringLiteral("SELECT COUNT(*) FROM SOTTOCONTI WHERE COD_SUB = 130")},
        {"ledger with a sub-account", [&] { return EliminaDallaFinestra<TFMastri>(14); },
         QStringLiteral("Impossibile cancellare il mastro. È usato da: sottoconti."),
         QStringLiteral("SELECT COUNT(*) FROM MASTRI WHERE COD_MAS = 14")},
        {"VAT code of a customer", [&] { return EliminaDallaFinestra<TFIva>(iva); },
         QStringLiteral("Impossibile cancellare il codice Iva. È usato da: clienti, reparti."),
         QStringLiteral("SELECT COUNT(*) FROM IVA WHERE COD_IVA = %1").arg(iva)},
        {"payment term of a customer and of the settings",
         [&] { return EliminaDallaFinestra<TFPagamenti>(pagamento); },
         QStringLiteral("Impossibile cancellare la causale di pagamento. È usato da: clienti, impostazioni."),
         QStringLiteral("SELECT COUNT(*) FROM PAGAMENTI WHERE COD_PAG = %1").arg(pagamento)},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.riga);
        // An empty text here would mean that the window deleted the row without a word. The whole
        // message is compared, so a missing use, an extra one or a changed order fails as well.
        EXPECT_EQ(caso.elimina(), caso.rifiuto);
        // The refusal must also leave the row in place: it is counted among the committed rows,
        // after the window has been closed.
        EXPECT_EQ(Committed(caso.resta).toInt(), 1);
    }
}

} // namespace

namespace {

// Every window that can delete a row, found in the sources by what deletes (a navigator's delete,
// an editor's navigator, Ctrl+Del, an "Elimina" or "Cancella" command, a dataset's Delete()), with
// the company tables whose rows it deletes. Each of those is in the deletion map, or among the
// tables no row names; what else a window deletes (a posting with what it carries, a working list
// of the workstation, a file) is said in words.
struct FinestraCheCancella {
    // Path under the source folder with forward slashes, exactly as the search below builds it;
    // the two are compared as text.
    const char *sorgente;
    // Company tables whose rows the source deletes. Each one is looked up in the map or among the
    // tables no row names, so a name put here without a rule fails the last test. Left empty, it
    // is not checked there.
    QStringList tabelle;
    // A description for the reader; neither test reads it.
    const char *altro;
};

// An entry ties one source to its tables, and a source that deletes from several lists them all,
// as the customers' window does with CLIENTI and DESTINAZIONI. The first test checks the paths
// against the code and the second the tables against the map; whether the tables match what the
// source really deletes is up to whoever edits the list.
const FinestraCheCancella kFinestre[] = {
    // Code tables and subjects: the editor's navigator, "−" and Ctrl+Del.
    {"masterdata/CodeTableForm.cpp", {}, "the rows of the table each code-table window names"},
    {"masterdata/Mastri.cpp", {"MASTRI"}, ""},
    {"masterdata/Sottoconti.cpp", {"SOTTOCONTI"}, ""},
    {"masterdata/Iva.cpp", {"IVA"}, ""},
    {"masterdata/Pagamenti.cpp", {"PAGAMENTI"}, ""},
    {"masterdata/Misure.cpp", {"MISURE"}, ""},
    {"masterdata/Imballi.cpp", {"IMBALLI"}, ""},
    {"masterdata/Posizioni.cpp", {"POSIZIONI"}, ""},
    {"masterdata/CodMag.cpp", {"CODMAG"}, ""},
    {"masterdata/Depositi.cpp", {"DEPOSITI"}, ""},
    {"masterdata/Reparti.cpp", {"REPARTI"}, ""},
    {"masterdata/Raee.cpp", {"RAEE"}, ""},
    {"masterdata/Calendario.cpp", {"CALENDARI"}, ""},
    {"masterdata/Condizioni.cpp", {"CONDIZIONI"}, ""},
    {"service/Lavori.cpp", {"LAVORI"}, ""},
    {"service/Personale.cpp", {"PERSONALE"}, ""},
    {"service/Tariffe.cpp", {"TARIFFE"}, ""},
    {"service/Prodotti.cpp", {"PRODFINITI", "DETTPROD"}, ""},
    {"service/Assistenze.cpp", {"ASSISTENZE"}, ""},
    {"masterdata/Soggetto.cpp", {}, "the rows of the subject window's registry"},
    {"masterdata/Soggetti.cpp", {}, "a subject merged into another (its rows move first)"},
    {"masterdata/Agenti.cpp", {"AGENTI"}, ""},
    {"masterdata/Fornitori.cpp", {"FORNITORI"}, ""},
    {"masterdata/Clienti.cpp", {"CLIENTI", "DESTINAZIONI"}, ""},
    {"masterdata/RecordEditor.cpp", {}, "the editor's navigator of the windows above and below"},
    {"masterdata/Articoli.cpp", {"ARTICOLI", "LISTFOR", "LISTCLI"}, ""},
    {"masterdata/Distinta.cpp", {"DISTINTA"}, ""},
    {"documents/Modelli.cpp", {"MODELLI"}, ""},
    {"bookkeeping/ModPrima.cpp", {"MODPRIMA", "DETTPRIMA"}, ""},
    {"warehouse/LottiForm.cpp", {"LOTTI"}, ""},
    {"shell/Configurazione.cpp", {"PROGRESSIVI", "DIVISE", "PREFERITI"}, ""},
    {"service/Presenze.cpp", {"PRESENZE"}, ""},
    // Postings, working lists and files.
    {"bookkeeping/PrimanotaForm.cpp", {}, "a registration with what it carries; its working lines"},
    {"bookkeeping/PrimanotaCollegamenti.cpp", {}, "a working line of the registration being typed"},
    {"bookkeeping/PresentazioniForm.cpp", {}, "the marks of a bank presentation"},
    {"bookkeeping/Riba.cpp", {}, "a working line of the bill selection"},
    {"bookkeeping/RibaForm.cpp", {}, "a working note of the bill selection"},
    {"masterdata/Aggiorna.cpp", {}, "a row of the price update being prepared"},
    {"masterdata/AggiornaListino.cpp", {}, "a row of the supplier catalogue of the support database"},
    {"masterdata/RepCodici.cpp", {}, "nothing: a column titled \"Elimina\""},
    {"orders/Differita.cpp", {}, "a document from the list of the deferred invoicing"},
    {"orders/OfferteA.cpp", {}, "an offer or a list of offers, with their lines"},
    {"exchange/GruppoForm.cpp", {}, "a received document of the group"},
    {"exchange/ModemForm.cpp", {}, "a file already sent"},
    {"exchange/PostaForm.cpp", {}, "a message of the mail box"},
    {"outside/Email.cpp", {}, "a message of the outbox"},
    {"pos/Battenti.cpp", {}, "a row of the workstation's list of goods to ring up"},
    {"pos/Trasmetti.cpp", {}, "a row of the workstation's list to send to the tills"},
    {"service/Commesse.cpp", {}, "a working line of the job-site document"},
    {"service/FSchede.cpp", {}, "a line of the service card being typed"},
    {"service/RSchede.cpp", {}, "a service card with its lines"},
};

// The program's sources are found relative to the tests' own folder, so the source tree must be
// present where the tests run. The path comes back absolute and without "..", which suits it as
// the base for the relative names.
QString Sorgenti()
{
    return QDir(test::SourceDir() + QStringLiteral("/../src")).absolutePath();
}

} // namespace

// The list above is the code's: a source that gains a way to delete a row fails here until it is
// listed with its tables, and a listed one that lost it fails too.
TEST(FinestreCheCancellano, EveryDeletingWindowIsListedWithItsTables)
{
    // Signs of a deletion, looked for in the plain text of a source, so a match inside a comment
    // or a string counts too. The dot does not cross a line end, so Ctrl and Delete must stand on
    // the same line. After "Elimina" or "Cancella" no small letter may follow: a caption "Elimina
    // riga" matches, the question "Eliminare il record?" does not.
    static const QRegularExpression segno(
        QStringLiteral("NavButton::Delete|RecordEditor\\(this|TFCodeTable\\(owner|TFSoggetto\\(owner|"
                       "ControlModifier.*Key_Delete|Key_Delete.*ControlModifier|\"Ctrl\\+Del\"|"
                       "QStringLiteral\\(\"&?(Elimina|Cancella)[^a-z]|\"&?(Elimina|Cancella)\"|"
                       "(->|\\.)Delete\\(\\)"));
    std::set<QString> trovate;
    const QString radice = Sorgenti();
    // Goes through the subfolders but reads only .cpp files; a deletion written in a header is not
    // seen by this search.
    QDirIterator it(radice, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString percorso = it.next();
        const QString relativo = QDir(radice).relativeFilePath(percorso);
        // The layers every window builds on, and the map itself.
        if (relativo.startsWith(QLatin1String("platform/")) ||
            relativo == QLatin1String("app/Cancellazioni.cpp"))
            continue;
        QFile file(percorso);
        // A source that cannot be read stops the test, since skipping it would make it look like
        // one that deletes nothing.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << percorso.toStdString();
        if (QString::fromUtf8(file.readAll()).contains(segno)) trovate.insert(relativo);
    }
    // If the folder were wrong the search would simply find no files. This stops with the path
    // that was searched, ahead of a long row of failures about listed sources that delete nothing.
    ASSERT_GT(trovate.size(), 30u) << "sources not found under " << radice.toStdString();
    std::set<QString> elencate;
    for (const FinestraCheCancella &finestra : kFinestre)
        elencate.insert(QString::fromLatin1(finestra.sorgente));
    // The two sets are compared in both directions with checks that do not stop, so one run names
    // all the sources to add and all those to take off.
    for (const QString &sorgente : trovate)
        EXPECT_TRUE(elencate.count(sorgente)) << "deletes rows, not listed: " << sorgente.toStdString();
    for (const QString &sorgente : elencate)
        EXPECT_TRUE(trovate.count(sorgente)) << "listed, deletes nothing: " << sorgente.toStdString();
}

// Each table a window deletes from is in the deletion map with its rule, or among the tables no
// row names.
TEST(FinestreCheCancellano, EachTableAWindowDeletesFromHasItsRule)
{
    for (const FinestraCheCancella &finestra : kFinestre)
        for (const QString &tabella : finestra.tabelle) {
            // The beginning and the end come from two separate calls, so Foglie() has to give the
            // same container each time; returned by value, the two iterators would belong to
            // different lists.
            const bool foglia =
                std::any_of(app::cancellazioni::Foglie().begin(), app::cancellazioni::Foglie().end(),
                            [&](const app::cancellazioni::Foglia &f) { return f.tabella == tabella; });
            // Either is enough: a rule in the map, or a place among the tables no row names.
            // PRODFINITI and DETTPROD are looked up separately, though one window deletes from
            // both, and a failure names both the source and the table.
            EXPECT_TRUE(app::cancellazioni::Trova(tabella) != nullptr || foglia)
                << finestra.sorgente << ": " << tabella.toStdString() << " has no rule";
        }
}
