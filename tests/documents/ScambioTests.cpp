// Exchange files and the shop network's packet table read into a document.

#include "PennaFixture.h"

#include "documents/Edi.h"
#include "documents/Scambio.h"
#include "support/ValoriLimite.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <cmath>

namespace {

// Builds one record of fixed width: the code padded with blanks to 20 characters, then the
// quantity padded with zeros to 10. Neither call cuts, so a longer value would push the fields out
// of place.
QString RigaScambio(const QString &codice, const QString &quantita)
{
    return codice.leftJustified(20, QLatin1Char(' ')) + quantita.rightJustified(10, QLatin1Char('0'));
}

TEST(Scambio, ReadsTheCodeAndAQuantityWithTwoImpliedDecimals)
{
    const documents::RigaScambio r =
        documents::LeggiRigaScambio(RigaScambio(QStringLiteral("PEN"), QStringLiteral("250")));
    // The padding is stripped from the code, and 0000000250 hundredths read as 2.5.
    EXPECT_EQ(r.codice, QStringLiteral("PEN"));
    EXPECT_DOUBLE_EQ(r.quantita, 2.5);
}

// The quantity is a whole number of hundredths read strictly: what is no whole number (a
// fraction, text, an exponent, a NUL, other digits) refuses the line by field, line and file,
// where it was once read as 0; blank is 0.
TEST(Scambio, QuantityIsReadStrictlyOverTheEdgeValues)
{
    for (const test::ValoreLimite &v : test::ValoriLimite()) {
        // The quantity field is ten characters wide; a longer value would not fit in it and would
        // test something else.
        if (v.testo.size() > 10) continue;
        SCOPED_TRACE(v.testo.toStdString());
        const QString riga = QStringLiteral("PEN").leftJustified(20) + v.testo.leftJustified(10);
        try {
            const documents::RigaScambio r =
                documents::LeggiRigaScambio(riga, 4, QStringLiteral("/in/s.doc"));
            // Reaching this point means the line was accepted, which only a blank or a whole
            // number may be. The catch below checks the opposite, so a value wrongly refused fails
            // as well.
            ASSERT_TRUE(v.vuoto || v.intero);
            EXPECT_DOUBLE_EQ(r.quantita, v.vuoto ? 0 : *v.intero / 100);
        } catch (const documents::ErroreCaricamento &e) {
            EXPECT_FALSE(v.vuoto || v.intero);
            // The message carries the line number that was passed in and the bare file name,
            // without its folder.
            EXPECT_STREQ(e.what(), "Valore non valido nel campo Quantità, riga 4, del file s.doc.");
        }
    }
    EXPECT_THROW(documents::LeggiRigaScambio(QStringLiteral("PEN                 abc")),
                 documents::ErroreCaricamento);
    // The largest quantity ten digits can hold, 99999999.99; its hundredths exceed a 32-bit
    // integer.
    EXPECT_DOUBLE_EQ(documents::LeggiRigaScambio(QStringLiteral("PEN                 9999999999")).quantita,
                     99999999.99);
}

// TxDoc.db's quantity, a number or a text with a point: "2,5" was stored as 0 pieces; now every
// value that is no number, or beyond an amount, refuses the table naming the row and the field.
TEST(Scambio, PacketQuantityIsReadStrictlyOverTheEdgeValues)
{
    for (const test::ValoreLimite &v : test::ValoriLimite()) {
        SCOPED_TRACE(v.testo.toStdString());
        try {
            const double q = documents::QuantitaTxDoc(v.testo, 3);
            // Here a decimal point is allowed, unlike in the exchange file, and the value is taken
            // as it is, without implied decimals.
            ASSERT_TRUE(v.vuoto || v.punto);
            EXPECT_DOUBLE_EQ(q, v.vuoto ? 0 : *v.punto);
        } catch (const std::runtime_error &e) {
            EXPECT_FALSE(v.vuoto || v.punto);
            EXPECT_STREQ(e.what(), "Valore non valido nel campo Quantita, riga 3, del file TxDoc.db.");
        }
    }
    // Typed cells, as a database driver may return them. Null counts as 0, while not-a-number and
    // values too large in either direction are refused. 922337203685477 still fits an amount, and
    // a byte array is refused even if it spells a digit.
    const std::pair<QVariant, std::optional<double>> celle[] = {
        {QVariant(2.5), 2.5},
        {QVariant(3), 3.0},
        {QVariant(), 0.0},
        {QVariant(std::nan("")), {}},
        {QVariant(1e300), {}},
        {QVariant(-1e15), {}},
        {QVariant(922337203685477.0), 922337203685477.0},
        {QVariant(QByteArray("2")), {}},
    };
    for (const auto &[cella, atteso] : celle) {
        SCOPED_TRACE(cella.toString().toStdString());
        // An empty optional marks a cell that must be refused.
        if (atteso)
            EXPECT_DOUBLE_EQ(documents::QuantitaTxDoc(cella, 1), *atteso);
        else
            EXPECT_THROW(documents::QuantitaTxDoc(cella, 1), std::runtime_error);
    }
}

class ScambioTest : public test::RigheDaFileTest {
protected:
    void SetUp() override
    {
        RigheDaFileTest::SetUp();
        // Article 5 exists but has no supplier code row, which is enough for NOC to count as not
        // found when a file names it.
        Exec(QStringLiteral(
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (5, 'NOC', "
            "'Senza codici', 1, 1)"));
    }
    // A packet table in its own folder, one row per (code, quantity).
    QString Pacchetto(const QList<std::pair<QString, QVariant>> &righe)
    {
        // What is returned is the folder, because the reader is given a folder and looks for
        // TxDoc.db inside it.
        const QString cartella = QDir(m_dataFolder.Path()).filePath(QStringLiteral("download"));
        QDir().mkpath(cartella);
        {
            // The connection and the query live in an inner block: Qt wants every object using a
            // connection gone before removeDatabase is called on its name.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pacchetto"));
            db.setDatabaseName(QDir(cartella).filePath(QStringLiteral("TxDoc.db")));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral(
                "CREATE TABLE TxDoc (Id_Art VARCHAR(20), Descriz VARCHAR(40), Quantita DOUBLE)")));
            for (const auto &[codice, quantita] : righe) {
                q.prepare(QStringLiteral("INSERT INTO TxDoc VALUES (?, '', ?)"));
                q.addBindValue(codice);
                // Bound with the type it has. SQLite turns text that looks like a number into a
                // real in this column but keeps "2,5" as text, so the reader meets it exactly as
                // written.
                q.addBindValue(quantita);
                EXPECT_TRUE(q.exec());
            }
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pacchetto"));
        return cartella;
    }
};

TEST_F(ScambioTest, ExchangeFilesGiveUnpricedLinesWithoutPackages)
{
    const QString percorso =
        File(QStringLiteral("scambio.doc"),
             (RigaScambio(QStringLiteral("QUA"), QStringLiteral("250")) + QStringLiteral("\r\n") +
              RigaScambio(QStringLiteral("FOR"), QStringLiteral("0")) + QStringLiteral("\r\n") +
              RigaScambio(QStringLiteral("NOC"), QStringLiteral("100")) + QStringLiteral("\r\n"))
                 .toLatin1());
    // Three records for three cases: a plain quantity, a quantity of zero and an article without
    // supplier codes.
    documents::LettoreScambio(*m_file).Importa(percorso);
    QList<QVariantHash> righe = Righe();
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(righe[0].value("CodiceArticolo").toInt(), 2);
    EXPECT_EQ(righe[0].value("CodiceProdotto").toInt(), 2) << "the first code row";
    // The quantity goes into Confezione with Colli at 0, and the free goods pair receives the same
    // values.
    EXPECT_EQ(righe[0].value("Colli").toInt(), 0);
    EXPECT_EQ(righe[0].value("ColliOmaggio").toInt(), 0);
    EXPECT_DOUBLE_EQ(righe[0].value("Confezione").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(righe[0].value("ConfezioneOmaggio").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(righe[0].value("UnitarioIE").toDouble(), 0);
    EXPECT_DOUBLE_EQ(righe[1].value("Confezione").toDouble(), 1) << "no quantity: the article's package";
    // An unknown code still produces a line, with the message as its description, so the user sees
    // what could not be matched.
    EXPECT_EQ(righe[2].value("Descrizione").toString(), QStringLiteral("Codice non trovato: NOC"))
        << "an article without supplier codes is not found";

    // The copies are emptied first; otherwise the second import would add its three lines to the
    // earlier ones.
    m_tabelle->Riavvia();
    m_righe->opzioni.soloTotaleQuantita = true;
    documents::LettoreScambio(*m_file).Importa(percorso);
    righe = Righe();
    ASSERT_EQ(righe.size(), 3);
    // With soloTotaleQuantita the pair is turned round: Colli goes from 0 to 1 and Confezione from
    // 2.5 to 0.
    EXPECT_EQ(righe[0].value("Colli").toInt(), 1);
    EXPECT_EQ(righe[0].value("ColliOmaggio").toInt(), 1);
    EXPECT_DOUBLE_EQ(righe[0].value("Confezione").toDouble(), 0);
}

TEST_F(ScambioTest, ACutExchangeFileAddsNoLine)
{
    const QString percorso =
        File(QStringLiteral("scambio.doc"), (RigaScambio(QStringLiteral("QUA"), QStringLiteral("250")) +
                                             QStringLiteral("\r\n") + QStringLiteral("FOR        "))
                                                .toLatin1());
    // The second record stops before its quantity field. The first one is complete, yet no line is
    // added: the file is accepted whole or not at all.
    EXPECT_THROW(documents::LettoreScambio(*m_file).Importa(percorso), documents::ErroreCaricamento);
    EXPECT_EQ(Righe().size(), 0);
}

TEST_F(ScambioTest, APacketQuantityWithACommaRefusesTheTableAndAddsNoLine)
{
    const QString cartella =
        Pacchetto({{QStringLiteral("PEN"), 2}, {QStringLiteral("QUA"), QStringLiteral("2,5")}});
    documents::LettoreTxDoc lettore(*m_file);
    // Pricing is switched off, so the test depends only on codes and quantities.
    lettore.valorizza = false;
    try {
        lettore.Importa(cartella);
        ADD_FAILURE() << "2,5 was read";
    } catch (const std::runtime_error &e) {
        // Rows are counted from 1, so the bad one is row 2. Row 1 is valid and still leaves no
        // line behind.
        EXPECT_STREQ(e.what(), "Valore non valido nel campo Quantita, riga 2, del file TxDoc.db.");
    }
    EXPECT_EQ(Righe().size(), 0);
}

TEST_F(ScambioTest, AnExchangeFileWithAQuantityOfTextAddsNoLine)
{
    const QString percorso =
        File(QStringLiteral("scambio.doc"),
             (RigaScambio(QStringLiteral("QUA"), QStringLiteral("250")) + QStringLiteral("\r\n") +
              QStringLiteral("FOR").leftJustified(20) + QStringLiteral("     2,50") + QStringLiteral("\r\n"))
                 .toLatin1());
    try {
        documents::LettoreScambio(*m_file).Importa(percorso);
        ADD_FAILURE() << "2,50 was read";
    } catch (const documents::ErroreCaricamento &e) {
        EXPECT_STREQ(e.what(), "Valore non valido nel campo Quantità, riga 2, del file scambio.doc.");
    }
    EXPECT_EQ(Righe().size(), 0);
}

TEST_F(ScambioTest, PacketRowsOfOneArticleAddUpOnOneLine)
{
    const QString cartella = Pacchetto({{QStringLiteral("PEN"), 2},
                                        {QStringLiteral("XXX"), 1},
                                        {QStringLiteral("PEN"), 3},
                                        {QStringLiteral("QUA"), 4}});
    documents::LettoreTxDoc lettore(*m_file);
    lettore.valorizza = false;
    lettore.Importa(cartella);
    const QList<QVariantHash> righe = Righe();
    // Four rows give three lines: the PEN rows add up to 2 + 3 = 5 on the line of the first, even
    // with XXX between them, and the other codes follow in the order they appear.
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(righe[0].value("CodiceArticolo").toInt(), 1);
    EXPECT_EQ(righe[0].value("CodiceProdotto").toInt(), 1);
    EXPECT_EQ(righe[0].value("Colli").toInt(), 1);
    EXPECT_DOUBLE_EQ(righe[0].value("Confezione").toDouble(), 5);
    EXPECT_EQ(righe[1].value("Descrizione").toString(), QStringLiteral("Codice non trovato: XXX"));
    EXPECT_DOUBLE_EQ(righe[2].value("Confezione").toDouble(), 4);
}

TEST_F(ScambioTest, OnDepositOnlyRowsTheDepositaryHoldsAreTaken)
{
    Exec(QStringLiteral(
        "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA, MOLTIPLICATORE) "
        "VALUES ('DEP', 'Conto deposito', 'Scarico', 'Clienti', 'Vendita', 'S', -1)"));
    Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (5, 'EUR')"));
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, SOGGETTO, DOCUMENTO, DEPOSITARIO) "
        "VALUES (5, 5, 10, 'Clienti', 'DEP', 10)"));
    // The depositary, customer 10, holds 1 × 3 = 3 pieces of article 1 and nothing of QUA.
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, COLLI, CONFEZIONE, "
        "CALCOLA) VALUES (5, 5, 1, 'DEP', 1, 3, 'S')"));
    // Matches the DEPOSITARIO of the row above, so the stock on deposit with this customer is the
    // one looked at.
    m_prezzi->documento.soggetto = 10;
    const QString cartella =
        Pacchetto({{QStringLiteral("PEN"), 2}, {QStringLiteral("QUA"), 4}, {QStringLiteral("PEN"), 5}});
    documents::LettoreTxDoc lettore(*m_file);
    lettore.valorizza = false;
    lettore.contoDeposito = true;
    lettore.Importa(cartella);
    const QList<QVariantHash> righe = Righe();
    // PEN 2 is within the 3 held. QUA 4 has no stock there, and PEN 5 exceeds what is held, so it
    // is dropped whole instead of being cut down: the line stays at 2.
    ASSERT_EQ(righe.size(), 1);
    EXPECT_DOUBLE_EQ(righe[0].value("Confezione").toDouble(), 2);
}

TEST_F(ScambioTest, AMissingPacketIsNamed)
{
    documents::LettoreTxDoc lettore(*m_file);
    try {
        lettore.Importa(QDir(m_dataFolder.Path()).filePath(QStringLiteral("vuota")));
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("TxDoc.db"))) << e.what();
    }
    // SQLite creates a missing database file when it opens one, so the check makes sure that a
    // failed import leaves no empty TxDoc.db behind.
    EXPECT_FALSE(QFile::exists(QDir(m_dataFolder.Path()).filePath(QStringLiteral("vuota/TxDoc.db"))));
}

} // namespace
