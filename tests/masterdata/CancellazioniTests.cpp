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

#include <QSqlQuery>

#include <gtest/gtest.h>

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

class CancellazioniTest : public SubjectTest {
protected:
    // Every column of the company's tables (views left out), as TABLE.COLUMN.
    std::set<QString> Colonne()
    {
        std::set<QString> colonne;
        QSqlQuery righe = m_dati->Database2->Run(QStringLiteral(
            "SELECT TRIM(F.RDB$RELATION_NAME), TRIM(F.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS F "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME "
            "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"));
        while (righe.next())
            colonne.insert(righe.value(0).toString().toUpper() + QLatin1Char('.') +
                           righe.value(1).toString().toUpper());
        return colonne;
    }
    int Righe(const Riferimento &riferimento, const QVariant &chiave)
    {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                          .arg(riferimento.tabella, riferimento.colonna);
        if (!riferimento.condizione.isEmpty()) sql += QStringLiteral(" AND ") + riferimento.condizione;
        return Committed(sql, {chiave}).toInt();
    }
    // Presses "−" in the window on its row `chiave`, answers the question and confirms: the
    // refusal shown, if any.
    template <class Form> static QString EliminaDallaFinestra(int chiave)
    {
        Form form(nullptr);
        const app::cancellazioni::Cancellabile *voce = app::cancellazioni::Trova(form.Tabella()->TableName());
        if (voce == nullptr || !form.Tabella()->Locate(voce->chiave, chiave))
            return QStringLiteral("riga non trovata");
        ui::DialogScript script;
        script.Answer(ui::mrOk); // "Eliminare il record?"
        form.DBNavigator1->BtnClick(ui::NavButton::Delete);
        if constexpr (std::is_base_of_v<masterdata::TFCodeTable, Form>)
            form.Button2Click(); // "&Conferma"
        else
            form.ConfermaClick();
        return script.Shown().size() > 1 ? script.Last().text : QString();
    }
};

// Each column whose name is one of the names a deletable key goes by is in a row of the map (a
// column added to the schema with such a name fails here until the map says what a deletion does
// with it), and each row of the map names a column there is.
TEST_F(CancellazioniTest, EveryColumnNamingADeletableKeyIsInTheMap)
{
    const std::set<QString> colonne = Colonne();
    ASSERT_GT(colonne.size(), 500u);
    for (const Cancellabile &voce : Mappa()) {
        SCOPED_TRACE(voce.tabella.toStdString());
        std::set<QString> nellaMappa;
        for (const Riferimento &riferimento : voce.riferimenti) {
            const QString colonna = riferimento.tabella + QLatin1Char('.') + riferimento.colonna;
            EXPECT_TRUE(colonne.count(colonna)) << "in the map, not in the schema: " << colonna.toStdString();
            nellaMappa.insert(colonna);
        }
        EXPECT_TRUE(colonne.count(voce.tabella + QLatin1Char('.') + voce.chiave));
        for (const QString &colonna : colonne) {
            const QString tabella = colonna.section(QLatin1Char('.'), 0, 0);
            const QString nome = colonna.section(QLatin1Char('.'), 1);
            if (tabella == voce.tabella && nome == voce.chiave) continue;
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
    constexpr int k = 900;
    const std::map<QString, QStringList> righe = {
        {QStringLiteral("CLIENTI"),
         {"INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (900, 'C900', 'Neri')",
          "INSERT INTO DESTINAZIONI (ID_CLI, COD_CLI, NOMINATIVO) VALUES ('D900', 900, 'Neri')",
          "INSERT INTO CODITTE (COD_CLI, ID_CLI, FORNITORE, COD_DITTA) VALUES (900, 'D900', 1, 'X')",
          "INSERT INTO ECCEZIONI (SOGGETTO, COD_CLI, COD_RIF, COD_REP) VALUES ('Clienti', 900, 0, 0)"}},
        {QStringLiteral("FORNITORI"),
         {"INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, PART_IVA) VALUES (900, 'F900', 'Neri', "
          "'01234567897')",
          "INSERT INTO ECCEZIONI (SOGGETTO, COD_CLI, COD_RIF, COD_REP) VALUES ('Fornitori', 900, 0, 0)",
          "INSERT INTO CODITTE (COD_CLI, ID_CLI, FORNITORE, COD_DITTA) VALUES (1, 'D1', 900, 'Y')",
          "INSERT INTO EDITORI (COD_EDI, COD_FOR, EDITORE) VALUES (900, 900, 'Edizioni Neri')"}},
        {QStringLiteral("AGENTI"),
         {"INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (900, 'A900', 'Neri')",
          "UPDATE CLIENTI SET COD_AGE = 900 WHERE COD_CLI = 2",
          "UPDATE FORNITORI SET COD_AGE = 900 WHERE COD_CLI = 3",
          "INSERT INTO DESTINAZIONI (ID_CLI, COD_CLI, NOMINATIVO, COD_AGE) VALUES ('D2', 2, 'Sede', 900)",
          "UPDATE AGENTI SET COD_AREA = 900 WHERE COD_CLI = 2"}},
        {QStringLiteral("MASTRI"),
         {"INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (900, 'Vuoto', 'Sottoconti', "
          "'Economico')"}},
        {QStringLiteral("SOTTOCONTI"),
         {"INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (900, 10, 'Vuoto')"}},
        {QStringLiteral("IVA"),
         {"INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (900, 'Z', 'Zero', 0)"}},
        {QStringLiteral("PAGAMENTI"),
         {"INSERT INTO PAGAMENTI (COD_PAG, PAGAMENTO) VALUES (900, 'Mai usato')"}},
        {QStringLiteral("MODPRIMA"),
         {"INSERT INTO MODPRIMA (COD_SCHEMA, DES_SCHEMA) VALUES (900, 'Incasso')",
          "INSERT INTO DETTPRIMA (COD_SCHEMA, COD_MAS, COD_SUB, SEGNO) VALUES (900, 10, 1, 'D')"}},
    };
    for (const Cancellabile &voce : Mappa()) {
        SCOPED_TRACE(voce.tabella.toStdString());
        ASSERT_TRUE(righe.count(voce.tabella)) << "no rows of this kind in the test";
        for (const QString &sql : righe.at(voce.tabella))
            Exec(sql);
        for (const Riferimento &riferimento : voce.riferimenti)
            if (riferimento.azione == Azione::Porta || riferimento.azione == Azione::Azzera) {
                EXPECT_GT(Righe(riferimento, k), 0)
                    << "no row naming it in " << riferimento.tabella.toStdString() << "."
                    << riferimento.colonna.toStdString();
            }
        {
            // The rows as the window's table holds them, with the rule the window installs.
            db::Table tabella(m_dati->Database2, voce.tabella);
            app::cancellazioni::InstallaControllo(tabella, voce.tabella);
            tabella.Open();
            ASSERT_TRUE(tabella.Locate(voce.chiave, k));
            db::Transaction transazione(*m_dati->Database2);
            tabella.Delete();
            transazione.Commit();
        }
        EXPECT_EQ(
            Committed(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(voce.tabella, voce.chiave),
                      {k})
                .toInt(),
            0);
        for (const Riferimento &riferimento : voce.riferimenti)
            if (riferimento.azione != Azione::AltraChiave) {
                EXPECT_EQ(Righe(riferimento, k), 0) << "left naming it: " << riferimento.tabella.toStdString()
                                                    << "." << riferimento.colonna.toStdString();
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
    Exec(QStringLiteral(
        "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 1)"));
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (12, 'Agenti', 'Agenti', "
                        "'Patrimoniale')"));
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (13, 'Spese', "
                        "'Sottoconti', 'Economico')"));
    Exec(QStringLiteral(
        "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (130, 13, 'Trasporti')"));
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (14, 'Usato', "
                        "'Sottoconti', 'Economico')"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (1, 1, 13, 130, 'D', 10)"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (2, 1, 12, 2, 'A', 10)"));
    Exec(QStringLiteral("INSERT INTO MODREG (FONTE, DOCUMENTO, SEGNO, SOTTOCONTOVOCE3) VALUES ('Clienti', "
                        "'Fattura', 'A', 130)"));
    Exec(QStringLiteral("INSERT INTO PROVVIGIONI (SERIEPROVV, SERIEPRIMA, PROTOCOLLO, COD_SUB, PROVVIG) "
                        "VALUES (1, 1, 1, 1, 5)"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (1, 1, 2, 'X1')"));
    Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (140, 14, 'Uno')"));
    const int iva = 1, pagamento = 1; // the first department's VAT code, and "Rimessa diretta"
    Exec(QStringLiteral("UPDATE CLIENTI SET COD_IVA = ?, COD_PAG = ? WHERE COD_CLI = 1"), {iva, pagamento});
    Exec(QStringLiteral("UPDATE PUNTATORI SET PAGAMENTO = ?"), {pagamento});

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
        EXPECT_EQ(caso.elimina(), caso.rifiuto);
        EXPECT_EQ(Committed(caso.resta).toInt(), 1);
    }
}

} // namespace
