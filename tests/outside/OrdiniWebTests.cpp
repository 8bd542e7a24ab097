// Web orders registered on a real company: buyers found by VAT number or tax code or created,
// documents with their stock lines and prices by the shop's VAT setting, rejected orders
// answered, a failing order rolled back and counted, and a rerun registering nothing twice.

#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "outside/Commercio.h"
#include "outside/OrdiniWeb.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"
#include "platform/io/FixedWidth.h"
#include "support/DataFolder.h"
#include "support/Istantanea.h"
#include "support/TestDatabases.h"
#include "support/ValoriLimite.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Builds one line of the orders file: "|" becomes the separator, byte A6 in Windows-1252, and CR
// LF ends the line. A "|" can therefore not be part of a value in these tests.
QByteArray Riga(const QString &testo)
{
    QString riga = testo;
    riga.replace(u'|', QChar(0x00A6));
    return io::ToWindows1252(riga) + "\r\n";
}

// An order line: number, Lav, buyer's surname and code, items as "id|code|qty|price".
QByteArray Ordine(int id, const char *lav, const char *cognome, const char *piva, const QStringList &articoli)
{
    QStringList blocchi;
    // An item must have four parts, since p[0] to p[3] are read without a check; an empty part is
    // fine, because split keeps it.
    for (const QString &a : articoli) {
        const QStringList p = a.split(u'|');
        blocchi << QStringLiteral("%1|%2|Descrizione web|%3|0|0|0|%4|Nota||3|||").arg(p[0], p[1], p[2], p[3]);
    }
    // The line has three blocks divided by [#]: order, buyer and items, the items joined by <#>.
    // The buyer's first name is fixed, so "Undici" is expected in the customers as "Undici Mario".
    // The piva argument fills one field that holds either a VAT number or a tax code.
    return Riga(
        QStringLiteral("%1|05/03/2024|3|Bonifico|Corriere|||0||10,00|0|0|0|0|%2[#]").arg(id).arg(lav) +
        QStringLiteral("%1|Mario||Via Roma 1|20100|Milano|MI|%2|021234||m@x.it||||||[#]")
            .arg(QLatin1String(cognome), QLatin1String(piva)) +
        blocchi.join(QStringLiteral("<#>")));
}

// Gives each test a new company with a small catalogue and a local database for the orders as
// read. A test loads order lines with Leggi, runs ElaboraOrdini, which moves them from the local
// database into the company, and then checks the company's rows with Righe and the local marks in
// EComOrd.
class OrdiniWebTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_local = test::MakeLocal();
        db::EnsureDatabase(*m_local, LocalSchemaScripts());
        // The codes cover the ways an item can be found: W1 leads to article 1 and product 11,
        // while A2 is only an article's own code, with two products, 21 and 22, to choose from.
        // Mastro 5 is the account expected on the journal lines, and customer 900 is the buyer who
        // already exists, counted in the customer totals below.
        for (const char *sql : {
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
                 "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 1)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (1, 'A1', 'Vite', 1)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (2, 'A2', 'Dado', 1)",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (11, 1, 1, "
                 "'W1', 'FOR')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (21, 2, 1, "
                 "'X2', 'FOR')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (22, 2, 1, "
                 "'Y2', 'FOR')",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('IMP', 'Impegno', "
                 "'Impegnativo', 'IMP')",
                 "INSERT INTO CODMAG (ID_MAG, CAUSALE, TIPO_MOV) VALUES ('IMP', 'Impegno', 'Scarico')",
                 "INSERT INTO MASTRI (COD_MAS, ID_MAS, DES_MAS, FONTE) VALUES (5, 'CLI', 'Clienti', "
                 "'Clienti')",
                 "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, PART_IVA) VALUES (900, 'Esistente', "
                 "'99999999999')",
             })
            Main().ExecSQL(QLatin1String(sql));
        m_opzioni.modelloImp = QStringLiteral("IMP");
        m_opzioni.hostDivisa = QStringLiteral("EUR");
        m_opzioni.divisa = QStringLiteral("EUR");
        m_opzioni.magRif = 1;
        m_opzioni.hostUpload = QDir(m_dataFolder.Path()).filePath(QStringLiteral("risposta.nvq"));
        m_opzioni.quando = QDateTime(QDate(2024, 3, 7), QTime(9, 0));
        // The name passed in is ignored, so all keys come from one sequence that starts at 1001,
        // clear of the keys inserted above, customer 900 included.
        m_opzioni.contatore = [this](const QString &) { return ++m_contatore; };
    }
    db::Database &Main() { return *m_company.varnetica; }
    // The first line of the file is a header and is not read as an order, so a plain "h" is put
    // before the order lines. The function passed along returns its value unchanged, so prices
    // arrive as written.
    void Leggi(const QByteArray &righe)
    {
        outside::LeggiFileOrdini(*m_local, Riga(QStringLiteral("h")) + righe, [](double v) { return v; });
    }
    // Reads the company database only; the marks in EComOrd are in the local one and need
    // m_local->Run. A NULL and an empty string both come out as "", so a comparison with "" does
    // not tell them apart.
    QList<QStringList> Righe(const QString &sql)
    {
        QList<QStringList> righe;
        QSqlQuery q = Main().Run(sql);
        while (q.next()) {
            QStringList riga;
            for (int i = 0; i < q.record().count(); ++i)
                riga << q.value(i).toString();
            righe << riga;
        }
        return righe;
    }

    test::Company m_company;
    std::unique_ptr<db::Database> m_local;
    outside::OpzioniWeb m_opzioni;
    int m_contatore = 1000;
};

TEST_F(OrdiniWebTest, BuyersAreFoundOrCreatedAndAcceptedOrdersBecomeDocuments)
{
    // Orders 1 and 4 share a VAT number and so one customer. Order 2 gives a tax code and an
    // article's own code, order 3 an existing buyer and the unknown item ZZ. Orders 5 and 6 have
    // nothing to be matched by and create a customer each. Order 7 is rejected by its Lav 3, and
    // order 8 has no Lav and is passed over.
    Leggi(Ordine(1, "1", "Undici", "12345678901", {"1|W1|2|12,20"}) +
          Ordine(2, "0", "Sedici", "RSSMRA80A01F205X", {"1|A2|1|12,20"}) +
          Ordine(3, "1", "Esistente", "99999999999", {"1|ZZ|1|1,00", "2|W1|3|1,00"}) +
          Ordine(4, "1", "Undici", "12345678901", {"1|W1|1|1,00"}) +
          Ordine(5, "1", "Vuoto", "", {"1|W1|1|1,00"}) + Ordine(6, "1", "Vuoto", "", {"1|W1|1|1,00"}) +
          Ordine(7, "3", "Rifiutato", "1", {"1|W1|1|1,00"}) +
          Ordine(8, "", "Ignorato", "2", {"1|W1|1|1,00"}));
    auto esito = outside::ElaboraOrdini(Main(), *m_local, m_opzioni);
    // Orders 1 to 6 are registered; order 3 counts here and again as anomalous, because an unknown
    // item does not stop its order.
    EXPECT_EQ(esito.registrati, 6);
    EXPECT_EQ(esito.rifiutati, 1);
    EXPECT_EQ(esito.anomali, 1);
    EXPECT_EQ(
        outside::MessaggioFine(esito),
        QStringLiteral("Operazione terminata correttamente. Aggiornare il database del sito per gli ordini "
                       "respinti.\nAttenzione: Rilevati ordini con anomalie."));

    // Four new customers for six registered orders. The 11-digit value goes to part_iva and the
    // 16-character one to cod_fisc.
    EXPECT_EQ(Righe(QStringLiteral(
                  "select nominativo, part_iva, cod_fisc, estremi from clienti where cod_cli <> 900 "
                  "order by cod_cli")),
              QList<QStringList>({{"Undici Mario", "12345678901", "", "m@x.it"},
                                  {"Sedici Mario", "", "RSSMRA80A01F205X", "m@x.it"},
                                  {"Vuoto Mario", "", "", "m@x.it"},
                                  {"Vuoto Mario", "", "", "m@x.it"}}));
    EXPECT_EQ(
        Righe(QStringLiteral("select f.numdoc, f.documento, f.serie, f.tipodoc, f.internet, c.nominativo, "
                             "p.descrizione, p.segno, p.cod_mas from fatture f join clienti c on c.cod_cli = "
                             "f.codice join primanota p on p.serieprima = f.serieprima order by f.numdoc"))
            .mid(0, 3),
        QList<QStringList>({{"1", "IMP", "A", "Impegnativo", "S", "Undici Mario",
                             "Ordine Web nr. 1 del 05/03/2024", "D", "5"},
                            {"2", "IMP", "A", "Impegnativo", "S", "Sedici Mario",
                             "Ordine Web nr. 2 del 05/03/2024", "D", "5"},
                            {"3", "IMP", "A", "Impegnativo", "S", "Esistente",
                             "Ordine Web nr. 3 del 05/03/2024", "D", "5"}}));
    // HostIva "N": the web price is without VAT; a code found only as Id_Art takes its first product.
    EXPECT_EQ(
        Righe(QStringLiteral("select m.idweb, m.serieweb, m.codicearticolo, m.codiceprodotto, m.colli, "
                             "m.unitarioie, m.unitarioic, m.rigolibero, m.cod_iva, m.id_mag from magazzino m "
                             "where m.idweb in (1, 2, 3) order by m.idweb, m.serieweb")),
        QList<QStringList>({{"1", "1", "1", "11", "2", "12.2", "14.884", "Vite", "1", "IMP"},
                            {"2", "1", "2", "21", "1", "12.2", "14.884", "Dado", "1", "IMP"},
                            {"3", "1", "0", "0", "1", "1", "1", "Descrizione web", "0", "IMP"},
                            {"3", "2", "1", "11", "3", "1", "1.22", "Descrizione web", "1", "IMP"}}));
    // A document takes the number of its web order, so looking for 7 and 8 shows that neither the
    // rejected nor the passed-over order left one.
    EXPECT_EQ(Righe(QStringLiteral("select count(*) from fatture where numdoc in (7, 8)")).at(0).at(0), "0");
    QSqlQuery lav = m_local->Run(
        QStringLiteral("select group_concat(Lav, '') from (select Lav from EComOrd order by Prog)"));
    ASSERT_TRUE(lav.next());
    // One digit per order in Prog order. Order 2 goes from 0 to 1 once registered, order 3 becomes
    // 2 for its unknown item and order 7 stays 3. Order 8 has an empty mark and adds nothing,
    // hence seven digits for eight orders.
    EXPECT_EQ(lav.value(0).toString(), QStringLiteral("1121113"));

    // A rerun on the same tables registers nothing twice, and creates no buyer again: not even
    // those without a VAT number or tax code, whom nothing else would find.
    esito = outside::ElaboraOrdini(Main(), *m_local, m_opzioni);
    EXPECT_EQ(esito.registrati, 0);
    // Five and not six: order 3 now carries mark 2 and is not taken up again, so it is not counted
    // as already registered.
    EXPECT_EQ(esito.gia, 5);
    EXPECT_EQ(outside::MessaggioFine(esito),
              QStringLiteral("Operazione terminata correttamente. Aggiornare il database del sito per gli "
                             "ordini respinti.\nOrdini già registrati in precedenza, non registrati di "
                             "nuovo: 5."));
    EXPECT_EQ(Righe(QStringLiteral("select count(*) from fatture")).at(0).at(0), "6");
    // Customer 900 plus the four created by the first run.
    EXPECT_EQ(Righe(QStringLiteral("select count(*) from clienti")).at(0).at(0), "5");
}

TEST_F(OrdiniWebTest, PricesIncludeVatWhenTheShopSaysSoAndAFailingOrderIsRolledBackAndCounted)
{
    // With this set, 12,20 is the price including VAT and the net price is worked out from it:
    // 12.20 / 1.22 = 10, the reverse of the test above.
    m_opzioni.hostIva = true;
    // The first item of order 2 is good and only the second fails, so the checks below can show
    // that a line already accepted goes away with its order.
    Leggi(Ordine(1, "1", "Undici", "12345678901", {"1|W1|2|12,20"}) +
          Ordine(2, "1", "Undici", "12345678901", {"1|W1|1|1,00", "2|W1|2,5|1,00"}));
    const auto esito = outside::ElaboraOrdini(Main(), *m_local, m_opzioni);
    EXPECT_EQ(esito.registrati, 1);
    EXPECT_EQ(esito.falliti, 1);
    EXPECT_EQ(outside::MessaggioFine(esito),
              QStringLiteral("Operazione terminata con errori.\nOrdini non registrati per errore: 1.\nOrdine "
                             "web 2: il campo Qtaord dell'articolo 2 (\"2,5\") non è un numero intero."));
    EXPECT_EQ(Righe(QStringLiteral("select idweb, unitarioie, unitarioic from magazzino")),
              QList<QStringList>({{"1", "10", "12.2"}}));
    EXPECT_EQ(Righe(QStringLiteral("select count(*) from fatture where numdoc = 2")).at(0).at(0), "0");
    // Customer 900 and the buyer of order 1, whom the failure of order 2 leaves in place.
    EXPECT_EQ(Righe(QStringLiteral("select count(*) from clienti")).at(0).at(0), "2")
        << "one buyer, found again";
    QFile risposta(m_opzioni.hostUpload);
    ASSERT_TRUE(risposta.open(QIODevice::ReadOnly));
    // The answer file is written even when no order was rejected, and then holds just the header,
    // dated from m_opzioni.quando. Neither the registered nor the failed order has a line in it.
    EXPECT_EQ(risposta.readAll(), "Nivora Exchange File#1.0#Ordini#Update#07/03/2024#09:00:00\r\n");
}

// An item's quantity is a whole number read strictly, never negative: over the edge values (and
// -2147483648, once taken) an order whose quantity does not read is refused whole, the others are
// registered with the quantity read. Digits of other scripts cannot be written in the file's
// code page and are left to the reader's own test.
TEST_F(OrdiniWebTest, ItemQuantitiesAreReadStrictlyOverTheEdgeValues)
{
    QList<std::pair<QString, std::optional<qint64>>> quantita;
    for (const test::ValoreLimite &v : test::ValoriLimite()) {
        // A character from 0x100 up is taken as one the file cannot carry, and its value is
        // skipped.
        bool latino = true;
        for (QChar c : v.testo)
            latino = latino && c.unicode() < 0x100;
        if (!latino) continue;
        // Zero counts as a readable quantity; a negative number is expected to be refused even
        // though it reads as an integer.
        const bool letto = v.intero && *v.intero >= 0;
        quantita.append({v.testo, letto ? std::optional<qint64>(qint64(*v.intero)) : std::nullopt});
    }
    // The edges of a 32-bit integer: the lowest value is refused for its sign and 2147483648 for
    // being one too many, while 2147483647 must be stored as it is.
    quantita.append({QStringLiteral("-2147483648"), std::nullopt});
    quantita.append({QStringLiteral("2147483648"), std::nullopt});
    quantita.append({QStringLiteral("2147483647"), 2147483647});
    // The database is kept for the whole loop, so each value gets its own order number, k + 1, and
    // the query below finds only the document of that value.
    for (int k = 0; k < quantita.size(); ++k) {
        SCOPED_TRACE(quantita[k].first.toStdString());
        // The file's reader refuses what is no number at all; the order, what is no quantity.
        try {
            Leggi(Ordine(k + 1, "1", "Undici", "12345678901",
                         {QStringLiteral("1|W1|%1|1,00").arg(quantita[k].first)}));
            outside::ElaboraOrdini(Main(), *m_local, m_opzioni);
        } catch (const outside::FileOrdiniErrato &) {
            EXPECT_FALSE(quantita[k].second);
        }
        // A quantity refused by ElaboraOrdini throws nothing here; it shows only as an order
        // without stock lines. When the reader has thrown instead, the run was skipped and this
        // query must find nothing either.
        const QList<QStringList> colli =
            Righe(QStringLiteral(
                      "select m.colli from magazzino m join fatture f on f.serieprima = m.serieprima where "
                      "f.numdoc = %1")
                      .arg(k + 1));
        if (quantita[k].second)
            EXPECT_EQ(colli, QList<QStringList>({{QString::number(*quantita[k].second)}}));
        else
            EXPECT_TRUE(colli.isEmpty()) << colli.value(0).value(0).toStdString();
    }
}

// What the stored columns cannot hold is cut: the buyer's data, an item's note (25) and an
// unknown item's own description (40), and the journal line naming an order number written
// with leading zeros.
TEST_F(OrdiniWebTest, BuyerAndItemValuesWiderThanTheirColumnsAreCut)
{
    // These values pass their columns by different amounts, so that a wrong width shows: the
    // company name is cut to 30, the mail address to 40 and the tax code to 16.
    const QString societa = QStringLiteral("Societa' a responsabilita' limitata Lunghissima");
    const QString email = QStringLiteral("un.indirizzo.di.posta.molto.lungo@dominio-esempio.it");
    const QString codice = QStringLiteral("RSSMRA80A01F205XYZ99"); // 20 characters
    QString cliente = QStringLiteral("%1|%2|%3|Via dei Giardini Pubblici Comunali della Citta Vecchia 1|"
                                     "201000|San Giovanni in Persiceto di Sopra e di Sotto Bologna|BOL|%4|"
                                     "0039051123456789012||%5||||||");
    cliente = cliente.arg(QString(60, u'C'), QString(30, u'N'), societa, codice, email);
    const QString nota = QStringLiteral("Consegna al mattino, citofonare Rossi");
    const QString descrizione = QStringLiteral("Cacciavite a stella con impugnatura ergonomica");
    // The number is passed as text so that its leading zeros reach the file. The buyer is the same
    // in both orders.
    const auto ordine = [&](const QString &id, const QString &articolo) {
        return Riga(QStringLiteral("%1|05/03/2024|3|Bonifico|Corriere|||0||10,00|0|0|0|0|1[#]").arg(id) +
                    cliente + QStringLiteral("[#]") + articolo);
    };
    Leggi(ordine(QStringLiteral("31"), QStringLiteral("1|W1|Vite|1|0|0|0|1,00|%1||3|||<#>"
                                                      "2|ZZ|%2|1|0|0|0|1,00|Nota||3|||")
                                           .arg(nota, descrizione)) +
          ordine(QStringLiteral("0000000000032"), QStringLiteral("1|W1|Vite|1|0|0|0|1,00|Nota||3|||")));
    auto esito = outside::ElaboraOrdini(Main(), *m_local, m_opzioni);
    EXPECT_EQ(esito.registrati, 2) << outside::MessaggioFine(esito).toStdString();
    // The name is surname, blank and first name cut to 80 together: 60 + 1 + 19. Address and city
    // stop at 50, the postal code at 5, the province at 2 and the telephone at 15. The second
    // order must search with the code cut to 16 as well, or it would create a second customer.
    EXPECT_EQ(
        Righe(QStringLiteral("select nominativo, aggiuntiva, indirizzo, cap, citta, prov, telefono, "
                             "part_iva, cod_fisc, estremi from clienti where cod_cli <> 900")),
        QList<QStringList>(
            {{QString(60, u'C') + u' ' + QString(19, u'N'), societa.left(30),
              QStringLiteral("Via dei Giardini Pubblici Comunali della Citta Vec"), QStringLiteral("20100"),
              QStringLiteral("San Giovanni in Persiceto di Sopra e di Sotto Bolo"), QStringLiteral("BO"),
              QStringLiteral("003905112345678"), QString(), codice.left(16), email.left(40)}}))
        << "one customer: the second order finds it by the code as stored";
    // The known item takes the article's name, the unknown one keeps the description of the web
    // order, cut to 40. idweb is stored as the number 32, while the journal text keeps the zeros:
    // 43 characters, cut after "05/03/2".
    EXPECT_EQ(
        Righe(QStringLiteral("select m.idweb, m.serieweb, m.note, m.rigolibero, p.descrizione from "
                             "magazzino m join primanota p on p.serieprima = m.serieprima order by "
                             "m.idweb, m.serieweb")),
        QList<QStringList>({{"31", "1", nota.left(25), "Vite", "Ordine Web nr. 31 del 05/03/2024"},
                            {"31", "2", "Nota", descrizione.left(40), "Ordine Web nr. 31 del 05/03/2024"},
                            {"32", "1", "Nota", "Vite",
                             QStringLiteral("Ordine Web nr. 0000000000032 del 05/03/2024").left(40)}}));

    // A rerun finds the order still "to register" registered (the other, with its unknown item, is
    // "2") and creates nobody.
    esito = outside::ElaboraOrdini(Main(), *m_local, m_opzioni);
    EXPECT_EQ(esito.gia, 1);
    // Customer 900 and the one buyer of both orders.
    EXPECT_EQ(Righe(QStringLiteral("select count(*) from clienti")).at(0).at(0), "2");
}

// An item code longer than the codes it is looked up as, or a price beyond what an amount holds,
// as read or with its VAT, leaves its order unregistered, named with the item and the field; the
// other orders register. A price at the bound once registered a VAT-included price past it.
TEST_F(OrdiniWebTest, AnItemCodeOrPriceThatCannotFitNamesItsOrderItemAndField)
{
    const QString lungo = QString(61, u'K');
    // 21 characters, one over the limit of 20 named in the message; order 55 has a code of exactly
    // 20, which is accepted.
    const QString ventuno = QStringLiteral("W1") + QString(19, u'0');
    // Orders 55 and 56 have the same price. The unknown item of 55 has no VAT and fits, while W1
    // in 56 adds 22%, about 1,125,000,000,000,000, and is out of range. In 57, "3e0" would be 3 to
    // a parser that takes exponents, but is no amount here. Order 51 fails for its second item
    // although the first is good.
    Leggi(Ordine(51, "1", "Primo", "", {"1|W1|1|1,00", "2|" + lungo + "|1|1,00"}) +
          Ordine(52, "1", "Secondo", "", {"1|W1|2|1,00"}) +
          Ordine(53, "1", "Terzo", "", {"1|" + ventuno + "|1|1,00"}) +
          Ordine(54, "1", "Quarto", "", {"1|W1|1|1.000.000.000.000.000,00"}) +
          Ordine(55, "1", "Quinto", "", {"1|" + QString(20, u'Z') + "|1|922.337.203.685.477,00"}) +
          Ordine(56, "1", "Sesto", "", {"1|W1|1|922.337.203.685.477,00"}) +
          Ordine(57, "1", "Settimo", "", {"1|W1|1|3e0"}));
    const auto esito = outside::ElaboraOrdini(Main(), *m_local, m_opzioni);
    EXPECT_EQ(esito.registrati, 2);
    EXPECT_EQ(esito.falliti, 5);
    // The anomaly in the message comes from order 55, which is registered with an unknown item.
    // The failed orders are named in file order, each with its first bad item and field.
    EXPECT_EQ(outside::MessaggioFine(esito),
              QStringLiteral(
                  "Operazione terminata con errori.\nAttenzione: Rilevati ordini con anomalie."
                  "\nOrdini non registrati per errore: 5.\nOrdine web 51: il campo Codart "
                  "dell'articolo 2 (\"%1\") è troppo lungo: al massimo 20 caratteri.\nOrdine web 53: "
                  "il campo Codart dell'articolo 1 (\"%2\") è troppo lungo: al massimo 20 "
                  "caratteri.\nOrdine web 54: il campo Prezzo dell'articolo 1 "
                  "(\"1.000.000.000.000.000,00\") non è un importo.\nOrdine web 56: il campo Prezzo "
                  "dell'articolo 1 (\"922.337.203.685.477,00\") dà un prezzo IVA compresa fuori dai limiti "
                  "consentiti.\nOrdine web 57: il campo Prezzo dell'articolo 1 (\"3e0\") non è un importo.")
                  .arg(lungo, ventuno));
    EXPECT_EQ(Righe(QStringLiteral("select numdoc from fatture order by numdoc")),
              QList<QStringList>({{"52"}, {"55"}}));
    // Order 55 keeps its price to the last digit, with article 0 for the unknown code.
    EXPECT_EQ(Righe(QStringLiteral("select idweb, codicearticolo, unitarioie from magazzino order by idweb")),
              QList<QStringList>({{"52", "1", "1"}, {"55", "0", "922337203685477"}}));
}

TEST_F(OrdiniWebTest, AFailedRunLeavesNoRowsAndNoMarksAndTheNextOneNamesWhatItSkipped)
{
    // One order of each kind: a new buyer with an unknown item, a good order, one with a quantity
    // that is not whole, and a rejected one.
    Leggi(Ordine(41, "0", "Nuovo", "11111111111", {"1|ZZ|1|1,00"}) +
          Ordine(42, "1", "Altro", "", {"1|W1|1|1,00"}) + Ordine(43, "1", "Terzo", "", {"1|W1|1,5|1,00"}) +
          Ordine(44, "3", "Rifiutato", "", {"1|W1|1|1,00"}));
    const auto segni = [this] {
        QSqlQuery q = m_local->Run(
            QStringLiteral("select group_concat(Lav, '') from (select Lav from EComOrd order by Prog)"));
        return q.next() ? q.value(0).toString() : QString();
    };
    // The answer file cannot be written: the run is undone whole, and the marks stay as read.
    const QString risposta = m_opzioni.hostUpload;
    // The folder "manca" does not exist, so the answer file cannot be opened for writing.
    m_opzioni.hostUpload = QDir(m_dataFolder.Path()).filePath(QStringLiteral("manca/risposta.nvq"));
    try {
        outside::ElaboraOrdini(Main(), *m_local, m_opzioni);
        ADD_FAILURE() << "the run should fail";
    } catch (const outside::ElaborazioneFallita &e) {
        EXPECT_TRUE(e.Messaggio().startsWith(QStringLiteral("Impossibile scrivere il file di risposta ") +
                                             m_opzioni.hostUpload))
            << e.Messaggio().toStdString();
    }
    EXPECT_EQ(Righe(QStringLiteral("select count(*) from fatture")).at(0).at(0), "0");
    // Only customer 900 is left: buyers created during the run are undone together with their
    // documents.
    EXPECT_EQ(Righe(QStringLiteral("select count(*) from clienti")).at(0).at(0), "1");
    EXPECT_EQ(segni(), QStringLiteral("0113"));

    m_opzioni.hostUpload = risposta;
    // The orders are not read again: the run works on the rows left by the failed one, which is
    // possible only because their marks were restored.
    const auto esito = outside::ElaboraOrdini(Main(), *m_local, m_opzioni);
    EXPECT_EQ(esito.registrati, 2);
    EXPECT_EQ(esito.anomali, 1);
    EXPECT_EQ(esito.rifiutati, 1);
    EXPECT_EQ(
        outside::MessaggioFine(esito),
        QStringLiteral("Operazione terminata con errori. Aggiornare il database del sito per gli "
                       "ordini respinti.\nAttenzione: Rilevati ordini con anomalie.\nOrdini non registrati "
                       "per errore: 1.\nOrdine web 43: il campo Qtaord dell'articolo 1 (\"1,5\") non è "
                       "un numero intero."));
    // The failed order is still to register, and its buyer was not kept.
    EXPECT_EQ(segni(), QStringLiteral("2113"));
    EXPECT_EQ(Righe(QStringLiteral("select count(*) from clienti where nominativo starting with 'Terzo'"))
                  .at(0)
                  .at(0),
              "0");
}

TEST_F(OrdiniWebTest, ARunWhileAnotherHoldsTheLockIsRefusedBeforeItWritesAnything)
{
    Leggi(Ordine(51, "0", "Nuovo", "", {"1|W1|1|1,00"}) + Ordine(52, "3", "Rifiutato", "", {"1|W1|1|1,00"}));
    {
        // Another workstation's run, still open.
        db::Transaction altra(*m_company.system);
        // The update is not committed, so the row stays locked until altra goes out of scope at
        // the closing brace. A run started before then finds it taken.
        m_company.system->ExecSQL(QStringLiteral("update lavorazioneweb set inizio = current_timestamp"));
        EXPECT_THROW(outside::ElaboraOrdini(Main(), *m_local, m_opzioni), outside::OrdiniInLavorazione);
        EXPECT_EQ(Righe(QStringLiteral("select count(*) from clienti")).at(0).at(0), "1");
        EXPECT_FALSE(QFile::exists(m_opzioni.hostUpload));
        // The mark is still the 0 that was read, so the refused run left the local database alone
        // as well and the order can be taken up later.
        QSqlQuery q = m_local->Run(QStringLiteral("select Lav from EComOrd where Prog = 1"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("0"));
    }
    // Once it has ended, the run goes through.
    EXPECT_EQ(outside::ElaboraOrdini(Main(), *m_local, m_opzioni).registrati, 1);
}

// The same orders file read and processed twice, buyers without a VAT number among them: the
// database after the second run equals the database after the first, table by table.
TEST_F(OrdiniWebTest, TheSameOrdersTwiceChangeNothing)
{
    // Orders 52 and 53 have the same name and no code to match them, so they are two customers
    // after the first run and must still be the same two after the second.
    const QByteArray ordini = Ordine(51, "1", "Undici", "12345678901", {"1|W1|2|12,20"}) +
                              Ordine(52, "1", "Vuoto", "", {"1|W1|1|1,00"}) +
                              Ordine(53, "1", "Vuoto", "", {"2|X2|1|1,00"}) +
                              Ordine(54, "3", "Rifiutato", "", {"1|W1|1|1,00"});
    test::Istantanea dopo[2];
    for (int volta = 0; volta < 2; ++volta) {
        // Reading the file again also puts the marks back as the file has them, so the second run
        // cannot rely on marks left by the first and has to recognise the orders from the
        // company's own data.
        Leggi(ordini);
        outside::ElaboraOrdini(Main(), *m_local, m_opzioni);
        dopo[volta] = test::Fotografa(Main());
    }
    // The names of the differing tables are joined into one text, so a failure says which tables
    // changed. Only the company database is compared, not the local one.
    EXPECT_EQ(test::TabelleDiverse(dopo[0], dopo[1]).join(QStringLiteral("; ")).toStdString(), "");
}

} // namespace
