// Customers without a code (web-shop buyers) sent by packet: each travels under its sender's key,
// and the receiver finds it again by that, or by its VAT number or tax code; an empty code
// names nobody, so such customers are never merged into one.

#include "datamodel/SchemaScripts.h"
#include "exchange/Invia.h"
#include "exchange/Scarica.h"
#include "platform/db/Database.h"
#include "platform/io/TabellaFile.h"
#include "platform/io/TabellaFileScrittura.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

// A fixed day passed to both the send and the receipt, so the results do not depend on the clock.
const QDate Oggi(2024, 3, 20);

// Gives each record as one string, its values joined by "|". NULL is written as "<null>" to keep
// it apart from an empty string, which matters here because a missing code can be stored either
// way.
QStringList Righe(db::Database &db, const QString &sql)
{
    QSqlQuery q = db.Run(sql);
    QStringList out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

class ClientiSenzaCodiceTest : public test::DataFolderTest {
protected:
    // Ends with the separator and is used for writing and reading alike, so both sides build the
    // same packet paths.
    QString Cartella() const { return m_cartella.path() + QLatin1Char('/'); }
    QTemporaryDir m_cartella;
};

// The sender writes each customer without a code once, under its own key.
TEST_F(ClientiSenzaCodiceTest, TheSenderWritesEachUnderItsKey)
{
    // The three customers cover a NULL code, an empty one and a real one. Their change date,
    // 2024-03-10, falls after the 2024-03-01 from which the send starts, so all of them are due.
    test::Company a = test::MakeCompany(CompanySchemaScripts());
    for (const char *sql :
         {"INSERT INTO PUNTATORI (DIVISA, MODEMID) VALUES ('EUR', '00')",
          "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, COD_FISC, DATA_VAR) VALUES (7, NULL, 'Bianchi "
          "Luca', 'BNCLCU80A01F205X', '2024-03-10')",
          "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, COD_FISC, DATA_VAR) VALUES (8, '', 'Verdi "
          "Sara', 'VRDSRA82B41F205Y', '2024-03-10')",
          "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, PART_IVA, DATA_VAR) VALUES (9, 'C9', 'Ditta "
          "Nove', '01234567890', '2024-03-10')"})
        a.varnetica->ExecSQL(QString::fromUtf8(sql));
    exchange::OpzioniInvio o;
    // The packet number becomes part of the file name; the check below looks for TxCli with the
    // same 3.
    o.numero = 3;
    o.cartella = Cartella();
    o.dallaData = QDate(2024, 3, 1);
    o.oggi = Oggi;
    o.prefissoIdTx = QStringLiteral("00");
    // Customers travel with the movements.
    o.movimenti = true;
    exchange::Invia(*a.varnetica, o);
    QStringList scritti;
    for (const QVariantList &r :
         io::LeggiTabellaFile(exchange::FilePacchetto(Cartella(), QStringLiteral("TxCli"), 3),
                              {QStringLiteral("Id_Cli"), QStringLiteral("Nominativo")}))
        scritti << r.at(0).toString() + QLatin1Char('|') + r.at(1).toString();
    // A customer without a code travels as "#" followed by its COD_CLI, so 7 becomes "#7", whether
    // the code was NULL or empty. One that has a code keeps it: "C9", not "#9".
    EXPECT_EQ(scritti, (QStringList{"#7|Bianchi Luca", "#8|Verdi Sara", "C9|Ditta Nove"}));
}

// Received twice: a buyer found again by its sender's key, one by its VAT number, one by its tax
// code; none merged with another, and a code already taken stays its own customer's.
TEST_F(ClientiSenzaCodiceTest, TheReceiverFindsThemAgainAndMergesNone)
{
    // Two customers are already here: one with an empty code, which must stay untouched, and one
    // with no code but with the VAT number that a received customer also carries.
    test::Company b = test::MakeCompany(CompanySchemaScripts());
    for (const char *sql :
         {"INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')",
          "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (901, '', 'Senza codice qui')",
          "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, PART_IVA) VALUES (902, NULL, 'Ditta locale', "
          "'01234567890')"})
        b.varnetica->ExecSQL(QString::fromUtf8(sql));
    // Builds a row in the column order of the TxCli layout from values given by name; columns not
    // named become null. The names must match the layout exactly, case included, because one that
    // does not is never looked up and its value is lost without an error.
    const auto riga = [](const QHash<QString, QVariant> &valori) {
        QVariantList v;
        for (const io::CampoTabella &c : exchange::Tracciato(QStringLiteral("TxCli")).campi)
            v << valori.value(c.nome);
        return v;
    };
    // "#7" and "#8" have nothing but the sender's key to be known by. "#9" shares its VAT number
    // with local customer 902. The last has no key at all and can be found again only by its tax
    // code.
    const QList<QVariantList> clienti{
        riga({{"Id_Cli", QStringLiteral("#7")}, {"Nominativo", QStringLiteral("Bianchi Luca")}}),
        riga({{"Id_Cli", QStringLiteral("#8")}, {"Nominativo", QStringLiteral("Verdi Sara")}}),
        riga({{"Id_Cli", QStringLiteral("#9")},
              {"Nominativo", QStringLiteral("Ditta con partita iva")},
              {"Part_Iva", QStringLiteral("01234567890")}}),
        riga({{"Id_Cli", QStringLiteral("")},
              {"Nominativo", QStringLiteral("Rossi Anna")},
              {"Cod_Fisc", QStringLiteral("RSSNNA70A41F205Z")}}),
    };
    // The second round receives the same packet again and must find each customer instead of
    // adding it once more, so the expected rows are the same both times.
    for (int volta = 0; volta < 2; ++volta) {
        // The packet is written as a full set of five tables, with rows in TxCli alone. The files
        // are written anew each round, so that both receipts start from the same folder.
        for (const char *nome : {"TxArt", "TxAcq", "TxVen", "TxFor", "TxCli"})
            io::ScriviTabellaFile(exchange::FilePacchetto(Cartella(), QLatin1String(nome), 4),
                                  QLatin1String(nome), exchange::Tracciato(QLatin1String(nome)).campi,
                                  QLatin1String(nome) == QLatin1String("TxCli") ? clienti
                                                                                : QList<QVariantList>{});
        exchange::RiceviPacchetto(*b.varnetica, *b.system, Cartella(), 4, {}, Oggi);
        // Two local customers plus four received make five, because "#9" was matched to 902 and
        // gave it the received name. COALESCE shows a NULL code as "<null>", while "|Senza codice
        // qui" begins with the empty code that was kept.
        EXPECT_EQ(
            Righe(*b.varnetica, QStringLiteral("SELECT COALESCE(ID_CLI, '<null>'), NOMINATIVO FROM CLIENTI "
                                               "ORDER BY NOMINATIVO")),
            (QStringList{"<null>|Bianchi Luca", "<null>|Ditta con partita iva", "<null>|Rossi Anna",
                         "|Senza codice qui", "<null>|Verdi Sara"}))
            << volta;
    }
    // The sender's keys are kept in a table of their own, tied to the local customer, and not in
    // ID_CLI. Each appears once after two rounds. The customer that came without a key has no row
    // here.
    EXPECT_EQ(
        Righe(*b.varnetica, QStringLiteral("SELECT R.RIFERIMENTO, C.NOMINATIVO FROM CLIENTI_RICEVUTI R JOIN "
                                           "CLIENTI C ON C.COD_CLI = R.COD_CLI ORDER BY 1")),
        (QStringList{"#7|Bianchi Luca", "#8|Verdi Sara", "#9|Ditta con partita iva"}));
}

// An empty code names no subject: a customer received without a carrier gets none, not the
// local supplier that has no code either.
TEST_F(ClientiSenzaCodiceTest, AnEmptyCarrierNamesNoSupplier)
{
    // The supplier's code is empty, just like the carrier in the received row, so a plain
    // comparison of the two would match.
    test::Company b = test::MakeCompany(CompanySchemaScripts());
    for (const char *sql :
         {"INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')",
          "INSERT INTO FORNITORI (ID_CLI, NOMINATIVO) VALUES ('', 'Fornitore senza codice')"})
        b.varnetica->ExecSQL(QString::fromUtf8(sql));
    QVariantList cliente;
    // Fills the row in layout order. The carrier is an empty string and not null, which is the
    // case under test; the remaining columns are null.
    for (const io::CampoTabella &c : exchange::Tracciato(QStringLiteral("TxCli")).campi)
        cliente << (c.nome == QLatin1String("Id_Cli")       ? QVariant(QStringLiteral("C1"))
                    : c.nome == QLatin1String("Nominativo") ? QVariant(QStringLiteral("Neri Ugo"))
                    : c.nome == QLatin1String("Vettore")    ? QVariant(QStringLiteral(""))
                                                            : QVariant());
    // The four other tables are written empty, so the customer is the only record the packet
    // brings.
    for (const char *nome : {"TxArt", "TxAcq", "TxVen", "TxFor", "TxCli"})
        io::ScriviTabellaFile(exchange::FilePacchetto(Cartella(), QLatin1String(nome), 5),
                              QLatin1String(nome), exchange::Tracciato(QLatin1String(nome)).campi,
                              QLatin1String(nome) == QLatin1String("TxCli") ? QList<QVariantList>{cliente}
                                                                            : QList<QVariantList>{});
    exchange::RiceviPacchetto(*b.varnetica, *b.system, Cartella(), 5, {}, Oggi);
    // VETTORE is 0 for a customer with no carrier. A link to the local supplier would show up here
    // as another value.
    EXPECT_EQ(Righe(*b.varnetica, QStringLiteral("SELECT ID_CLI, VETTORE FROM CLIENTI")),
              QStringList{"C1|0"});
}

} // namespace
