// The web shop's order file read into the local tables, refused whole when a line does not
// read, and the answer file listing the rejected orders, byte for byte.

#include "datamodel/SchemaScripts.h"
#include "outside/Commercio.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/io/FixedWidth.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Builds a line from blocks written with "|" for the field separator.
QByteArray Riga(const QString &testo)
{
    // The broken bar U+00A6 is the single byte 0xA6 in Windows-1252. Test data is written with "|"
    // for legibility and so cannot contain a real one.
    QString riga = testo;
    riga.replace(u'|', QChar(0x00A6));
    return io::ToWindows1252(riga) + "\r\n";
}

// 15 fields, the last being the processing state. The tests make variants by replacing "101|" and
// "1.234,50", so both texts must stay here, once each, or a replacement would change nothing or
// too much.
const QString kOrdine1 =
    QStringLiteral("101|05/03/2024|3|Bonifico|Corriere||||Consegna al mattino|1.234,50|0|0|0|0|1");
// 17 fields, the trailing ones empty; the bars at the end must stay, since they make up the count.
const QString kCliente1 =
    QStringLiteral("Rossi|Mario||Via Roma 1|20100|Milano|MI|12345678901|02 1234||||||||");
// 14 fields, with the item number and code filled in by arg(). The accented letter checks the
// conversion from Windows-1252. One case replaces "|2|0|" to spoil the quantity.
const QString kArticolo = QStringLiteral("%1|%2|Vite città|2|0|0|0|12,20|Nota||3|||1");

class CommercioTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        m_local = test::MakeLocal();
        // Creates the tables in the new local database; without them the first read has nowhere to
        // write.
        db::EnsureDatabase(*m_local, LocalSchemaScripts());
    }
    // Gives every column as text, so rows compare with plain string lists; a null and an empty
    // string both come out as "".
    QList<QStringList> Righe(const QString &sql)
    {
        QList<QStringList> righe;
        QSqlQuery q = m_local->Run(sql);
        while (q.next()) {
            QStringList riga;
            for (int i = 0; i < q.record().count(); ++i)
                riga << q.value(i).toString();
            righe << riga;
        }
        return righe;
    }
    outside::LetturaOrdini Leggi(const QByteArray &contenuto)
    {
        // Doubling stands in for the conversion to the firm's currency, so a total that skipped it
        // would show as half the expected value.
        return outside::LeggiFileOrdini(*m_local, contenuto, [](double totale) { return totale * 2; });
    }
    std::unique_ptr<db::Database> m_local;
};

TEST_F(CommercioTest, OrdersBuyersAndItemsAreReadByPositionWithItalianNumbers)
{
    const QByteArray file =
        Riga(QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#")) +
        Riga(kOrdine1 + "[#]" + kCliente1 + "[#]" + kArticolo.arg(1).arg("A1") + "<#>" +
             kArticolo.arg(2).arg("B2")) +
        Riga(QStringLiteral("102|06/03/2024|3|||||||0,5|0|0|0|0|0[#]") +
             QStringLiteral("Bianchi|Anna||||||RSSMRA80A01F205X|||||||||[#]") + kArticolo.arg(1).arg("C3"));
    const auto lettura = Leggi(file);
    // Each # of the header becomes a space, the last one included, hence the blank at the end.
    EXPECT_EQ(lettura.intestazione, QStringLiteral("Nivora Exchange File 1.0 Ordini Update "));
    EXPECT_EQ(lettura.ordini, 2);
    EXPECT_EQ(lettura.articoli, 3);
    // (1234,50 + 0,5) × 2 = 2470, held as a whole number with four decimals: 24700000.
    EXPECT_EQ(lettura.valore, qint64(2470) * 10000);
    // Totals are stored as they stand in the file, thousands dot and comma included. Prog numbers
    // the orders from 1 by their place in the file, apart from their own id.
    EXPECT_EQ(Righe(QStringLiteral("select Prog, IdOrd, Data, Totale, Lav from EComOrd order by Prog")),
              QList<QStringList>(
                  {{"1", "101", "05/03/2024", "1.234,50", "1"}, {"2", "102", "06/03/2024", "0,5", "0"}}));
    // The eighth buyer field takes a VAT number or a tax code alike, both ending up in Piva.
    EXPECT_EQ(
        Righe(QStringLiteral("select Prog, Cognome, Piva, EMail from EComCli order by Prog")),
        QList<QStringList>({{"1", "Rossi", "12345678901", ""}, {"2", "Bianchi", "RSSMRA80A01F205X", ""}}));
    // "Desc" is quoted because DESC is an SQL keyword. Sorting by rowid gives the order of
    // insertion; Id starts again at 1 in each order, with Prog telling them apart.
    EXPECT_EQ(Righe(QStringLiteral(
                  "select Prog, Id, Codart, \"Desc\", Qtaord, Prezzo from EComDet order by rowid")),
              QList<QStringList>({{"1", "1", "A1", "Vite città", "2", "12,20"},
                                  {"1", "2", "B2", "Vite città", "2", "12,20"},
                                  {"2", "1", "C3", "Vite città", "2", "12,20"}}));
}

TEST_F(CommercioTest, HeaderOnlyReadsNothingAndABadLineRefusesTheWholeFile)
{
    const QByteArray intestazione = Riga(QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#"));
    EXPECT_EQ(Leggi(intestazione).ordini, 0);

    const QByteArray buona = Riga(kOrdine1 + "[#]" + kCliente1 + "[#]" + kArticolo.arg(1).arg("A1"));
    struct Case {
        QByteArray riga;
        const char *messaggio;
    };
    // Each line breaks one rule. In the last case the total doubles to 922.337.203.685.476, which
    // still fits a 64-bit number with four decimals (limit about 922.337.203.685.477,58); added to
    // the 2.469 of the good line it does not. "nan" and "inf" are here because ordinary number
    // parsing takes them as valid.
    const Case cases[] = {
        {Riga(kOrdine1 + "[#]" + kCliente1),
         "Riga 3 del file ordini: la riga non contiene ordine, cliente e articoli."},
        {Riga(QString(kOrdine1).replace(QStringLiteral("1.234,50"), QStringLiteral("12x")) + "[#]" +
              kCliente1 + "[#]" + kArticolo.arg(1).arg("A1")),
         "Riga 3 del file ordini: totale dell'ordine (Totale) \"12x\" non valido."},
        {Riga(QString(kOrdine1).replace(QStringLiteral("1.234,50"), QStringLiteral("nan")) + "[#]" +
              kCliente1 + "[#]" + kArticolo.arg(1).arg("A1")),
         "Riga 3 del file ordini: totale dell'ordine (Totale) \"nan\" non valido."},
        {Riga(QString(kOrdine1).replace(QStringLiteral("1.234,50"), QStringLiteral("inf")) + "[#]" +
              kCliente1 + "[#]" + kArticolo.arg(1).arg("A1")),
         "Riga 3 del file ordini: totale dell'ordine (Totale) \"inf\" non valido."},
        {Riga(
             kOrdine1 + "[#]" + kCliente1 + "[#]" +
             QString(kArticolo).replace(QStringLiteral("|2|0|"), QStringLiteral("|nan|0|")).arg(1).arg("A1")),
         "Riga 3 del file ordini: quantità dell'articolo 1 (Qtaord) \"nan\" non valida."},
        {Riga(kOrdine1 + "[#]" + kCliente1 + "[#]" + kArticolo.arg(1).arg("A1") + "|extra"),
         "Riga 3 del file ordini: l'articolo 1 non ha 14 campi."},
        {"\r\n", "Riga 3 del file ordini: la riga non contiene ordine, cliente e articoli."},
        // Numbers read strictly: an exponent, a no-break space, a point that is no thousands dot.
        {Riga(QString(kOrdine1).replace(QStringLiteral("1.234,50"), QStringLiteral("1e3")) + "[#]" +
              kCliente1 + "[#]" + kArticolo.arg(1).arg("A1")),
         "Riga 3 del file ordini: totale dell'ordine (Totale) \"1e3\" non valido."},
        {Riga(QString(kOrdine1).replace(QStringLiteral("1.234,50"), QStringLiteral("1.5")) + "[#]" +
              kCliente1 + "[#]" + kArticolo.arg(1).arg("A1")),
         "Riga 3 del file ordini: totale dell'ordine (Totale) \"1.5\" non valido."},
        {Riga(QString(kOrdine1).replace(QStringLiteral("101|"), QStringLiteral("101\u00a0|")) + "[#]" +
              kCliente1 + "[#]" + kArticolo.arg(1).arg("A1")),
         "Riga 3 del file ordini: numero d'ordine (IdOrd) \"101\u00a0\" non valido."},
        // Each total within what an amount holds, their running sum (doubled into the firm's
        // currency) not: it once wrapped round to a negative value.
        {Riga(
             QString(kOrdine1).replace(QStringLiteral("1.234,50"), QStringLiteral("461.168.601.842.738,00")) +
             "[#]" + kCliente1 + "[#]" + kArticolo.arg(1).arg("A1")),
         "Riga 3 del file ordini: totale dell'ordine (Totale) \"461.168.601.842.738,00\" fuori dai limiti "
         "consentiti."},
    };
    for (const Case &k : cases) {
        // Fills the tables first. The zero count at the end then shows that a refused file leaves
        // neither its own good line nor the orders of the earlier read.
        Leggi(intestazione + buona);
        try {
            Leggi(intestazione + buona + k.riga);
            // Reached only when the read did not throw, so a case that is wrongly accepted fails
            // under its own message.
            ADD_FAILURE() << k.messaggio << ": read";
        } catch (const outside::FileOrdiniErrato &e) {
            // The expected messages contain accented letters, so they are decoded as UTF-8 before
            // comparing.
            EXPECT_EQ(e.Messaggio(), QString::fromUtf8(k.messaggio));
        }
        EXPECT_EQ(Righe(QStringLiteral("select count(*) from EComOrd")).at(0).at(0), QStringLiteral("0"))
            << k.messaggio;
    }
}

TEST_F(CommercioTest, TheAnswerListsRejectedOrdersWithEveryItemAnnulled)
{
    // The header is a mere "h": the reader skips over it without requiring the usual text. Order
    // 101 has two items, to check that both reach the answer.
    Leggi(Riga(QStringLiteral("h")) +
          Riga(kOrdine1 + "[#]" + kCliente1 + "[#]" + kArticolo.arg(1).arg("A1") + "<#>" +
               kArticolo.arg(2).arg("B2")) +
          Riga(QString(kOrdine1).replace(QStringLiteral("101|"), QStringLiteral("102|")) + "[#]" + kCliente1 +
               "[#]" + kArticolo.arg(1).arg("C3")));
    // 3 marks an order as rejected. Order 102 keeps the 1 it was read with and must not appear in
    // the answer.
    m_local->ExecSQL(QStringLiteral("update EComOrd set Lav = '3' where Prog = 1"));
    const QString percorso = QDir(m_dataFolder.Path()).filePath(QStringLiteral("risposta.nvq"));
    // The time is passed in, so the header can be compared exactly; 9:05:03 also checks the
    // leading zeros.
    const int rifiutati =
        outside::ScriviRispostaRifiutati(*m_local, percorso, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    EXPECT_EQ(rifiutati, 1);
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray s = "\xA6";
    // Field counts match the lines read: 15 for the order, 17 for the buyer, 14 for each item. The
    // third order field and the eleventh item field, 3 when read, come back as 4; the buyer block
    // is all empty, and of the rest only the ids and the order's last field are filled.
    EXPECT_EQ(file.readAll(), "Nivora Exchange File#1.0#Ordini#Update#07/03/2024#09:05:03\r\n"
                              "101" +
                                  s.repeated(2) + "4" + s.repeated(12) + "1[#]" + s.repeated(16) + "[#]" +
                                  "1" + s.repeated(10) + "4" + s.repeated(3) + "<#>" + "2" + s.repeated(10) +
                                  "4" + s.repeated(3) + "\r\n");
}

} // namespace
