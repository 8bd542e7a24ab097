/*
 * Builds a small company for each test, fills it with accounts, currencies and parties, and opens
 * a data module on it. The fixture keeps its own observer connections beside those of the data
 * module: it writes test data and reads results through them, so what a test checks does not come
 * from the module's own datasets. The database is local, or on a server when a server name was set
 * beforehand. Free functions add rows to a journal entry, read them back and collect its
 * registration errors.
 */
#include "PrimanotaFixture.h"

#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "support/DataModule.h"
#include "support/Workstations.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace test {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Linea. A
// failed comparison then prints a line such as D 150 1/10 "Fattura nr. 7" instead of raw bytes.
void PrintTo(const Linea &l, std::ostream *os)
{
    *os << l.segno.toStdString() << ' ' << l.importo << " " << l.codMas << '/' << l.codSub << " \""
        << l.descrizione.toStdString() << '"';
}

// The order matters: clean session, database, base rows, data module, and only then the settings.
// m_nomeSulServer is read here, so a test class that wants the server must have set it before this
// runs.
void PrimanotaTest::SetUp()
{
    app::CurrentSession().Reset();
    if (m_nomeSulServer.isEmpty()) {
        m_observer = MakeCompany(CompanySchemaScripts());
    } else {
        const db::Alias alias = MakeServerDatabase(m_nomeSulServer, CompanySchemaScripts());
        // Keeps what follows the first colon, so "host:/a/b" gives "/a/b". With no colon indexOf
        // returns -1, the start becomes 0 and the whole text is kept.
        m_fileSulServer = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
        // Both observer connections open the same alias and differ only in name. The pairs hold
        // pointers to the members, so the assignment in the loop fills m_observer itself.
        for (auto [connessione, nome] : {std::pair{&m_observer.varnetica, QStringLiteral("Varnetica")},
                                         std::pair{&m_observer.system, QStringLiteral("System")}}) {
            *connessione = std::make_unique<db::Database>(nome);
            (*connessione)->SetAlias(alias);
            (*connessione)->Open();
        }
    }
    // Subaccount keys begin with the number of their ledger: 301 belongs to ledger 3, 402 to
    // ledger 4. Ledgers 1 and 2 have no SOTTOCONTI rows, as their FONTE names customers and
    // suppliers; an entry on 1/10 is customer 10. Invoices built later rely on these keys, so
    // changing one here means changing it there.
    for (const char *sql : {
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('USD', 'Dollaro', 0.8, 2)",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (1, 'Crediti v/clienti', 'Clienti', "
             "'Patrimoniale')",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (2, 'Debiti v/fornitori', "
             "'Fornitori', "
             "'Patrimoniale')",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (3, 'Ricavi', 'Sottoconti', "
             "'Economico')",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (4, 'Erario', 'Sottoconti', "
             "'Patrimoniale')",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (5, 'Banche', 'Sottoconti', "
             "'Patrimoniale')",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (6, 'Cassa', 'Sottoconti', "
             "'Patrimoniale')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (301, 3, 'Merci c/vendite')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (303, 3, 'Vendite esenti')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (401, 4, 'Iva c/vendite')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (402, 4, 'Iva in sospensione')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (501, 5, 'Banca Rossi')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (601, 6, 'Cassa contanti')",
             "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (10, 'Bianchi Mario')",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (20, 'F20', 'Verdi Srl')",
             "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (30, 'A30', 'Neri Luca')",
             "INSERT INTO MODREG (FONTE, DOCUMENTO, SEGNO, SOTTOCONTOVOCE1, SOTTOCONTOVOCE2, "
             "SOTTOCONTOVOCE3) "
             "VALUES ('Clienti', 'Fattura', 'D', 301, 401, 303)",
         })
        m_observer.varnetica->ExecSQL(QString::fromUtf8(sql));

    // Dati is the global pointer to the data module; it is set before the module is connected and
    // stays valid until TearDown.
    m_dati = std::make_unique<TDati>();
    Dati = m_dati.get();
    if (m_nomeSulServer.isEmpty())
        test::ConnectDataModule(*m_dati);
    else
        test::ApriPostazioneSuServer(*m_dati, m_fileSulServer);
    // Must come before the UPDATE: on a table still without its row, the UPDATE would change
    // nothing and report no error.
    m_dati->OpenPreferiti();
    // The settings row exists once the data module opened it.
    Exec(QStringLiteral(
        "UPDATE PUNTATORI SET DIVISA = 'EUR', CONTO_DEFAULT = 6, SOTTO_DISP = 601, CONTO_CORRENTE = 5, "
        "MASTROIVASOSPENSIONE = 4, SOTTOCONTOIVASOSPENSIONE = 402"));
    // The row was changed through the observer connection, so the data module has to read it again
    // to see the new values.
    m_dati->Puntatori->Refresh();
}

// Windows are closed first because they may still use the data module, which is destroyed next.
// The global pointer is then cleared so that it does not dangle between tests.
void PrimanotaTest::TearDown()
{
    test::CloseTopLevelWindows();
    m_dati.reset();
    Dati = nullptr;
    app::CurrentSession().Reset();
}

// The caller owns the entry. It works on the fixture's data module, so it should be gone before
// TearDown destroys that; a local variable in the test does this by itself.
std::unique_ptr<bookkeeping::Primanota> PrimanotaTest::Apri()
{
    auto p = std::make_unique<bookkeeping::Primanota>(*m_dati);
    p->Crea();
    return p;
}

// Runs on the observer connection, so datasets already open in the data module do not show the
// change until they are refreshed.
void PrimanotaTest::Exec(const QString &sql, const QVariantList &params)
{
    m_observer.varnetica->ExecSQL(sql, params);
}

void PrimanotaTest::Setting(const QString &column, const QVariant &value)
{
    // A column name cannot be bound as a parameter, so it is placed in the text while the value is
    // bound. There is no WHERE, because the settings are held in a single row.
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET %1 = ?").arg(column), {value});
    m_dati->Puntatori->Refresh();
}

// Reads on the observer connection, apart from the data module's, so changes the module has not
// yet committed are not taken for saved ones.
QVariant PrimanotaTest::Committed(const QString &sql, const QVariantList &params)
{
    return m_observer.varnetica->SelectValue(sql, params);
}

int PrimanotaTest::Count(const QString &table, const QString &where, const QVariantList &params)
{
    // Both texts are passed to one arg call, which replaces them in a single pass: a condition
    // containing something like '%1' is left as written. An empty condition drops the WHERE and
    // counts the whole table.
    return Committed(QStringLiteral("SELECT COUNT(*) FROM %1 %2")
                         .arg(table, where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where),
                     params)
        .toInt();
}

// Writes a complete customer invoice directly in SQL, without going through the journal entry. It
// uses the keys serieprima and serieprima + 1, and one seriescad for each instalment, so calls in
// the same test need keys far enough apart. Nothing checks that the instalments add up to totale.
int PrimanotaTest::FatturaCliente(int protocollo, int serieprima, double totale, const QList<double> &rate,
                                  int seriescad, const QString &divisa)
{
    Exec(QStringLiteral(
             "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG) VALUES (?, ?, 'Documento', "
             "'2026-03-01')"),
         {protocollo, divisa});
    // The two journal rows balance: totale is debited to customer 10 on ledger 1 and credited to
    // subaccount 301. It is bound twice in each, once as the amount and once in DARE or AVERE.
    Exec(QStringLiteral(
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DESCRIZIONE, "
             "DARE, AVERE) VALUES (?, ?, 1, 10, 'D', ?, 'Fattura nr. 7', ?, 0)"),
         {serieprima, protocollo, totale, totale});
    Exec(QStringLiteral(
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DESCRIZIONE, "
             "DARE, AVERE) VALUES (?, ?, 3, 301, 'A', ?, 'Fattura nr. 7', 0, ?)"),
         {serieprima + 1, protocollo, totale, totale});
    Exec(QStringLiteral(
             "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, IMPONIBILE, "
             "IMPOSTA, ESENTI, BASEPROVV) VALUES (?, ?, 'FT', 'Fattura', 7, '2026-03-01', ?, 0, 0, ?)"),
         {serieprima, protocollo, totale, totale});
    // The commission goes to agent 30 at 10 per cent, so a total of 150 gives 15.
    Exec(QStringLiteral(
             "INSERT INTO PROVVIGIONI (SERIEPROVV, PROTOCOLLO, SERIEPRIMA, COD_SUB, BASE_PROVV, PERC_PROVV, "
             "PROVVIG, EXTRA) VALUES (?, ?, ?, 30, ?, 10, ?, 0)"),
         {serieprima, protocollo, serieprima, totale, totale / 10});
    // Instalments fall a month apart from 1 April 2026. With {100, 50} and seriescad 900100, key
    // 900100 is due on 1 April for 100 and 900101 on 1 May for 50. The amount goes into RATA,
    // while IMPORTO starts at 0.
    for (int i = 0; i < rate.size(); ++i)
        Exec(QStringLiteral(
                 "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, IMPORTO) "
                 "VALUES (?, ?, ?, ?, ?, 0)"),
             {seriescad + i, protocollo, serieprima, QDate(2026, 4, 1).addMonths(i), rate.at(i)});
    // GENERALE is not among the columns inserted above, so the value the database gave it is read
    // back for the caller.
    return Committed(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo})
        .toInt();
}

// Adds a row field by field, as an operator would. A 0 account or an empty description means the
// field is not touched, so the test sees what the entry itself put there. The balance is
// recomputed after Post, when the row is part of the table.
void Riga(bookkeeping::Primanota &p, const QString &segno, double importo, int codMas, int codSub,
          const QString &descrizione)
{
    p.Table2->Append();
    p.Table2->FieldByName(QStringLiteral("SEGNO")).SetAsString(segno);
    p.Table2->FieldByName(QStringLiteral("Importo")).SetAsFloat(importo);
    if (codMas != 0) p.Table2->FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(codMas);
    if (codSub != 0) p.Table2->FieldByName(QStringLiteral("COD_SUB")).SetAsInteger(codSub);
    if (!descrizione.isEmpty()) p.Table2->FieldByName(QStringLiteral("Descrizione")).SetAsString(descrizione);
    p.Table2->Post();
    p.CalcolaSaldo();
}

// Returns only rows whose Visualizza is 1, in table order; a null there converts to 0 and is
// skipped too. Values are read by row index, so the function makes no call that moves the current
// row.
QList<Linea> Linee(bookkeeping::Primanota &p)
{
    QList<Linea> lines;
    db::Table &t = *p.Table2;
    const int count = t.RecordCount();
    for (int row = 0; row < count; ++row) {
        auto v = [&](const char *name) { return t.ValueAt(row, t.FieldByName(QLatin1String(name)).Index()); };
        if (v("Visualizza").toInt() != 1) continue;
        lines << Linea{v("SEGNO").toString(), v("Importo").toDouble(), v("COD_MAS").toInt(),
                       v("COD_SUB").toInt(), v("Descrizione").toString()};
    }
    return lines;
}

// Tries to register and returns the messages of the refusal; an empty list means registration went
// through. Only PrimanotaError is caught, so a database error still reaches the test and fails it.
QStringList Errore(bookkeeping::Primanota &p)
{
    try {
        p.Registra();
    } catch (const bookkeeping::PrimanotaError &error) {
        return error.Messages();
    }
    return {};
}

} // namespace test
