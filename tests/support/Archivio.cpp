/*
 * Builds the company each test starts from and gives the tests short ways to add rows to it. SetUp
 * makes the database, fills it through m_observer, then connects m_dati, publishes it as the
 * global Dati and opens the shared lists. The helpers write mostly through the observer, a
 * separate connection from the data module's, and refresh the module's dataset where a test needs
 * the new value at once. TearDown undoes the module and the session.
 */
#include "support/Archivio.h"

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

void ArchivioTest::SetUp()
{
    app::CurrentSession().Reset();
    if (m_nomeSulServer.isEmpty()) {
        m_observer = MakeCompany(CompanySchemaScripts());
    } else {
        const db::Alias alias = MakeServerDatabase(m_nomeSulServer, CompanySchemaScripts());
        // Keeps what follows the first colon, so "host:/dir/x.fdb" gives "/dir/x.fdb". Without a
        // colon indexOf returns -1 and the whole string is kept.
        m_fileSulServer = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
        // On the server both observer connections open the same alias; only their names differ.
        for (auto [connessione, nome] : {std::pair{&m_observer.varnetica, QStringLiteral("Varnetica")},
                                         std::pair{&m_observer.system, QStringLiteral("System")}}) {
            *connessione = std::make_unique<db::Database>(nome);
            (*connessione)->SetAlias(alias);
            (*connessione)->Open();
        }
    }
    // These rows go in before the data module exists, so the lists opened at the end of SetUp find
    // them on their first read. Ledgers 1 and 2 and customer 10 are the ones Registra and the
    // defaults of Doc refer to, and article 100, deposit 1 and "VEN" those of Mov: changing a key
    // here means changing it there.
    for (
        const char *sql : {
            "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
            "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('USD', 'Dollaro', 0.8, 2)",
            "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (1, 'Crediti v/clienti', 'Clienti', "
            "'Patrimoniale')",
            "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (2, 'Debiti v/fornitori', "
            "'Fornitori', "
            "'Patrimoniale')",
            "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, AGGIUNTIVA, INDIRIZZO, CITTA) VALUES (10, "
            "'C10', "
            "'Bianchi Mario', 'Ferramenta', 'Via Roma 1', 'Siena')",
            "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (11, 'C11', 'Rossi Anna')",
            "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (20, 'F20', 'Verdi Srl')",
            "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (1, 'Sede')",
            "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (2, 'Filiale')",
            "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, ESCLUDI, SPESE) VALUES (1, 'FER', 'Ferramenta', "
            "'N', 'N')",
            "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, ESCLUDI, SPESE) VALUES (2, 'ESC', 'Escluso', "
            "'S', "
            "'N')",
            "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, ESCLUDI, SPESE) VALUES (3, 'SPE', 'Spese', 'N', "
            "'S')",
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, DETTAGLI, ID_SUB) VALUES (100, 'A100', "
            "'Vite', 1, 'S', 'VIT')",
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, DETTAGLI, ID_SUB) VALUES (101, 'A101', "
            "'Dado', 1, 'N', 'DAD')",
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (102, 'A102', 'Escluso', 2)",
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (103, 'A103', 'Trasporto', 3)",
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, ARK_RIF, CAUSALE, MOLTIPLICATORE) VALUES ('ACQ', "
            "'Acquisto', "
            "'Fornitori', 'Acquisto', 1)",
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, ARK_RIF, CAUSALE, MOLTIPLICATORE) VALUES ('VEN', "
            "'Vendita', "
            "'Clienti', 'Vendita', -1)",
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, ARK_RIF, CAUSALE, MOLTIPLICATORE) VALUES ('TRA', "
            "'Trasferimento', 'Clienti', 'Trasferimento', -1)",
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE) VALUES ('FT', 'Fattura')",
        })
        Exec(QString::fromUtf8(sql));

    m_dati = std::make_unique<TDati>();
    // The global is set before the module is connected, so code that reads Dati during the
    // connection finds this module.
    Dati = m_dati.get();
    if (m_nomeSulServer.isEmpty())
        test::ConnectDataModule(*m_dati);
    else
        test::ApriPostazioneSuServer(*m_dati, m_fileSulServer);
    m_dati->OpenPreferiti();
    // Setting refreshes m_dati->Puntatori, so it has to come after the connection.
    Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
    // The casts give the braced list a single element type; without them the differing dataset
    // classes would not deduce one.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(m_dati->Modelli), static_cast<db::Dataset *>(m_dati->CodMag),
          static_cast<db::Dataset *>(m_dati->Depositi), static_cast<db::Dataset *>(m_dati->Reparti),
          static_cast<db::Dataset *>(m_dati->Divise), static_cast<db::Dataset *>(m_dati->Clienti),
          static_cast<db::Dataset *>(m_dati->Fornitori), static_cast<db::Dataset *>(m_dati->Articoli)})
        TDati::OpenShared(shared);
}

void ArchivioTest::TearDown()
{
    // Windows go first, while the module they may read is still alive.
    test::CloseTopLevelWindows();
    m_dati.reset();
    Dati = nullptr;
    app::CurrentSession().Reset();
}

void ArchivioTest::Exec(const QString &sql, const QVariantList &params)
{
    m_observer.varnetica->ExecSQL(sql, params);
}

QVariant ArchivioTest::Value(const QString &sql, const QVariantList &params)
{
    return m_observer.varnetica->SelectValue(sql, params);
}

// The condition is passed without the word WHERE; an empty one counts the whole table. Both
// placeholders are filled by a single arg call, so a "%1" inside the condition is left as it is.
int ArchivioTest::Count(const QString &table, const QString &where)
{
    return Value(QStringLiteral("SELECT COUNT(*) FROM %1 %2")
                     .arg(table, where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where))
        .toInt();
}

// A column name cannot be a bound parameter, so it is put into the text, while the value is bound.
// The update has no WHERE and touches every row of PUNTATORI. The refresh makes the module's open
// dataset show what the observer wrote.
void ArchivioTest::Setting(const QString &column, const QVariant &value)
{
    Exec(QStringLiteral("UPDATE PUNTATORI SET %1 = ?").arg(column), {value});
    m_dati->Puntatori->Refresh();
}

// Unlike Setting, this writes through the module's own Database3, since Preferiti is not reached
// through the observer here.
void ArchivioTest::Profile(const QString &column, const QVariant &value)
{
    m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET %1 = ?").arg(column), {value});
    m_dati->Preferiti->Refresh();
}

// Writes one row each in REGISTRO, PRIMANOTA and FATTURE, joined by the caller's protocollo and
// serieprima; both default to 0, so a test with several documents must number them itself.
void ArchivioTest::Registra(const Doc &d)
{
    const bool clienti = d.soggetto == QLatin1String("Clienti");
    Exec(QStringLiteral(
             "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG) VALUES (?, ?, 'Documento', ?)"),
         {d.protocollo, d.divisa, QDateTime(d.data, QTime(0, 0))});
    // The subject chooses ledger and side. A total of 100 for "Clienti" goes to ledger 1 with sign
    // D, DARE 100 and AVERE 0; any other subject goes to ledger 2 with sign A, DARE 0 and AVERE
    // 100.
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                        "DESCRIZIONE, DARE, AVERE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {d.serieprima, d.protocollo, clienti ? 1 : 2, d.codSub,
          clienti ? QStringLiteral("D") : QStringLiteral("A"), d.totale, d.tipoDoc, clienti ? d.totale : 0.0,
          clienti ? 0.0 : d.totale});
    // The taxable amount repeats the total and tax and exempt amounts are 0, so a test that needs
    // VAT on the header has to update the row afterwards.
    Exec(QStringLiteral(
             "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DOCUMENTO, TIPODOC, NUMDOC, "
             "SERIE, DATADOC, TOTALE, IMPONIBILE, IMPOSTA, ESENTI, INOLTRATO, SCHEDA, "
             "RIFERIMENTOFATTURA, INTERNET, PUNTOVENDITA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, "
             "0, ?, ?, ?, ?, ?)"),
         {d.serieprima, d.protocollo, d.soggetto, d.codSub, d.documento, d.tipoDoc, d.numDoc, d.serie, d.data,
          d.totale, d.totale, d.inoltrato, d.scheda, d.riferimentoFattura, d.internet, d.puntoVendita});
}

// Adds the stock row alone: the header's total is not recalculated, so the test keeps the two in
// agreement if it matters. serieprima ties the row to its document.
void ArchivioTest::Registra(const Mov &m)
{
    Exec(QStringLiteral(
             "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
             "CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, DIVISA, UNITARIOIE, UNITARIOIC, SC1, "
             "SC2, SC3, SC4, VALOREOMAGGIOIE, RIGOLIBERO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', ?, ?, ?, "
             "?, 0, 0, 0, ?, ?)"),
         {m.seriemag, m.serieprima, m.codArt, m.idMag, m.magazzino, m.colli, m.confezione, m.colliOmaggio,
          m.confezioneOmaggio, m.divisa, m.unitario, m.unitario * 1.22, m.sc1, m.valoreOmaggio,
          m.rigoLibero});
}

// Hangs a detail on the movement with the same seriemag, as one package and no gifts. The quantity
// is not compared with that of the movement.
void ArchivioTest::Dettaglio(int seriemag, const QString &dettaglio, const QString &riferimenti,
                             double quantita)
{
    Exec(QStringLiteral(
             "INSERT INTO DETTAGLI (SERIEMAG, DETTAGLIO, RIFERIMENTI, QUANTITA, COLLIN, OMAGGIO, COLLIO) "
             "VALUES (?, ?, ?, ?, 1, 0, 0)"),
         {seriemag, dettaglio, riferimenti, quantita});
}

} // namespace test
