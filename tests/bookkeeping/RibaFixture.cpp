/*
 * Sets up the accounts, customers and settings for the bank window tests, and gives them invoices
 * with classified due dates, forced write failures and direct reads of a due date. The base
 * fixture's data comes first, since SetUp partly updates rows it created. Reads go through
 * Committed, so they show what reached the database, not what a window holds.
 */
#include "RibaFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

namespace test {

void RibaTest::SetUp()
{
    PrimanotaTest::SetUp();
    for (const char *sql : {
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (7, 'Portafoglio', 'Sottoconti', "
             "'Patrimoniale')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (701, 7, 'Banca Uno Sbf')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (702, 7, 'Banca Due Sbf')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (305, 3, 'Ricavi diversi')",
             "UPDATE CLIENTI SET PART_IVA = '01234567890', ID_CLI = 'C10', AGGIUNTIVA = 'Ferramenta', "
             "INDIRIZZO = 'Via Roma 1', CAP = '20100', CITTA = 'Milano', PROV = 'MI', BANCA = 'Banca "
             "Popolare' "
             "WHERE COD_CLI = 10",
             "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, PART_IVA) VALUES (11, 'Finanziaria Spa', "
             "'09876543210')",
             "INSERT INTO DESTINAZIONI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (10, 'PV1', 'Bianchi Negozio "
             "Centro')",
             "UPDATE PUNTATORI SET MASTROEFFETTI = 7, ARROTONDAMENTOATTIVO = 305, USER_NAME = 'Ditta Prova "
             "Srl', "
             "USER_IND = 'Corso Italia 5', USER_CITTA = 'Torino', USER_IVA = '11122233344', "
             "APPOGGIO = 'Banca Uno Torino', AVVISI = 'N', SALTOSCADENZE = 'S', USER_CCIAA = '123456', "
             "USER_TELEFONO = '011 1234', USER_FAX = '011 5678', MODFINANZIAMENTO = 'FIN', "
             "PAGAMENTI = 3, COEFFICENTE = 1.05, PROVVSUVEND = 2, FINEMESE = 'N', TIPOSCADENZA = 'Riba'",
         })
        Exec(QString::fromUtf8(sql));
    // The settings were changed by SQL behind the open dataset, which would otherwise go on
    // showing the old values.
    m_dati->Puntatori->Refresh();
}

void RibaTest::Fattura(int protocollo, int serieprima, const QList<double> &rate, int seriescad,
                       const QString &tipo, int distinta, const QString &divisa)
{
    // The invoice total is the sum of its due dates: {100, 50} makes an invoice of 150.
    double totale = 0;
    for (double rata : rate)
        totale += rata;
    FatturaCliente(protocollo, serieprima, totale, rate, seriescad, divisa);
    // Matches by SERIEPRIMA, so reusing that key would reclassify another invoice's due dates too.
    // A batch of 0 is stored as 0; only a negative one becomes null.
    Exec(QStringLiteral("UPDATE SCADENZE SET TIPOSCADENZA = ?, DISTINTA = ? WHERE SERIEPRIMA = ?"),
         {tipo.isEmpty() ? QVariant() : QVariant(tipo), distinta < 0 ? QVariant() : QVariant(distinta),
          serieprima});
}

void RibaTest::FailOn(const QString &table)
{
    // The exception must exist before the trigger that names it. Both names are fixed, so a second
    // call needs DropFailure first.
    Exec(QStringLiteral("CREATE EXCEPTION E_PROVA 'prova'"));
    Exec(QStringLiteral("CREATE TRIGGER T_PROVA FOR %1 BEFORE INSERT OR UPDATE OR DELETE AS BEGIN EXCEPTION "
                        "E_PROVA; END")
             .arg(table));
}

void RibaTest::DropFailure()
{
    // The trigger goes first because it depends on the exception.
    Exec(QStringLiteral("DROP TRIGGER T_PROVA"));
    Exec(QStringLiteral("DROP EXCEPTION E_PROVA"));
}

double RibaTest::Rata(int seriescad)
{
    // A missing row also reads as 0; use Count to tell it from a zero amount.
    return Scad(QStringLiteral("RATA"), seriescad).toDouble();
}

QVariant RibaTest::Scad(const QString &column, int seriescad)
{
    return Committed(QStringLiteral("SELECT %1 FROM SCADENZE WHERE SERIESCAD = ?").arg(column), {seriescad});
}

} // namespace test
