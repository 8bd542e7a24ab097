// The purchase requirement: its computation, the supplier test, the clean-up after an order
// and the generation of book orders.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "app/Contesa.h"

#include "masterdata/Clienti.h"
#include "orders/Dettagli.h"
#include "orders/Fabbisogno.h"
#include "orders/FabbisognoDati.h"
#include "orders/Icone.h"
#include "orders/Look.h"
#include "orders/StatoOrdine.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/CodeBox.h"
#include "printing/Periodo.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace test {
namespace {

using orders::OpzioniFabbisogno;

// Article 100: committed 10 (customer 10), stock 4, 3 on a sent order of today, reorder level 5.
// Article 101: committed 2, stock 6, no reorder level. Article 102: only on an unavailable
// order (5). Article 103: committed 1 by employee 11, with an adoption forecast of 4.
class FabbisognoTest : public ArchivioTest {
protected:
    // The list shown, with the screws' supplier code on the given stock movements.
    orders::TFFabbisogno *MostraConCodiceFornitore(const QList<int> &movimenti)
    {
        // Code row 500 ties article 100 to supplier 20. Every movement passed in is then pointed
        // at that row, so callers may name only lines that carry article 100, such as 1 or 4.
        Exec(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (500, 100, "
            "20, 'V-100', '<Standard>')"));
        for (int movimento : movimenti)
            Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 500 WHERE SERIEMAG = ?"), {movimento});
        // The form has no parent, so the caller owns it and ends its test with delete. The rows
        // above are written first, so the window finds them already there when it opens.
        auto *form = new orders::TFFabbisogno(nullptr);
        form->show();
        return form;
    }
    void SetUp() override
    {
        // The base set-up must run first: the updates below change customer 11 and articles 100 to
        // 103, and an UPDATE on rows that do not exist yet would pass silently and change nothing.
        ArchivioTest::SetUp();
        // INTERNO 'S' makes customer 11 count as an employee. The subject filter and the clean-up
        // tests both rely on this difference from customer 10.
        Exec(QStringLiteral("UPDATE CLIENTI SET INTERNO = 'S' WHERE COD_CLI = 11"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET SCORTAMIN = 5 WHERE COD_ART = 100"));
        // The NULL is deliberate and not the same as zero. With the reorder level option on, the
        // expected requirement of 103 goes from 1 to 2, so an article without a level still gains
        // one piece.
        Exec(QStringLiteral("UPDATE ARTICOLI SET SCORTAMIN = NULL WHERE COD_ART IN (101, 102, 103)"));
        Registra(
            Doc{.protocollo = 1, .serieprima = 1, .tipoDoc = QStringLiteral("Impegnativo"), .numDoc = 1});
        // Fields left out of a Mov or Doc take the defaults of those structs. Here that means
        // article 100 for the line and customer 10 for the document, which the expected lists
        // depend on.
        Registra(Mov{.seriemag = 1, .serieprima = 1, .colli = 10});
        Registra(Mov{.seriemag = 2, .serieprima = 1, .codArt = 101, .colli = 2});
        Registra(Doc{.protocollo = 2,
                     .serieprima = 2,
                     .codSub = 11,
                     .tipoDoc = QStringLiteral("Impegnativo"),
                     .numDoc = 2});
        // No quantity is given, so the line counts one piece: the "1" in "103 1/0/0/1/0". It is
        // also the only line of document 2, so cutting it empties the document.
        Registra(Mov{.seriemag = 3, .serieprima = 2, .codArt = 103});
        // A forwarded order ('S') dated today lies inside the 30 day limit, so its 3 pieces land
        // in Ordinato and lower the requirement of 100 from 6 to 3.
        Registra(Doc{.protocollo = 3,
                     .serieprima = 3,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .tipoDoc = QStringLiteral("Ordine"),
                     .numDoc = 3,
                     .data = QDate::currentDate(),
                     .inoltrato = QStringLiteral("S")});
        Registra(Mov{.seriemag = 4, .serieprima = 3, .idMag = QStringLiteral("ACQ"), .colli = 3});
        // The same kind of order with INOLTRATO 'N': its 5 pieces go to the Ritardo column instead
        // of Ordinato, which is why 102 is listed as "0/0/0/0/5" with nothing to order.
        Registra(Doc{.protocollo = 4,
                     .serieprima = 4,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .tipoDoc = QStringLiteral("Ordine"),
                     .numDoc = 4,
                     .data = QDate::currentDate(),
                     .inoltrato = QStringLiteral("N")});
        Registra(
            Mov{.seriemag = 5, .serieprima = 4, .codArt = 102, .idMag = QStringLiteral("ACQ"), .colli = 5});
        Exec(QStringLiteral("INSERT INTO ISTITUTI (COD_IST, ISTITUTO) VALUES ('LIC', 'Liceo')"));
        Exec(QStringLiteral(
            "INSERT INTO ADOZIONI (COD_IST, COD_ART, CLASSE, PREVISIONE) VALUES ('LIC', 103, '1A', 4)"));
        // Stock is written after the lines because registering a line moves the stock too; a later
        // line of 5 pieces on article 100 turns 4 into -1 in the customer and supplier test.
        // Clearing the table here gives each test the exact figures 4 and 6.
        Exec(QStringLiteral("DELETE FROM GIACENZE"));
        Exec(QStringLiteral("INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (100, 1, 4)"));
        Exec(QStringLiteral("INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (101, 1, 6)"));
        // The windows opened by the tests take their limit for late orders from the settings.
        // Tests that call Ricerca directly put the same 30 into the options themselves.
        Setting(QStringLiteral("OrdineScaduto"), 30);
    }

    // "Codice Richiesta/Giacenza/Ordinato/Fabbisogno/Ritardo" per listed article.
    QStringList Lista()
    {
        // The computed list lives in Database3, apart from the documents in Database2. Sorting by
        // Codice makes the comparison independent of the order in which rows were inserted, and
        // whole doubles print without decimals, so 10.0 reads "10".
        QStringList righe;
        QSqlQuery q =
            m_dati->Database3->Run(QStringLiteral("SELECT Codice, Richiesta, Giacenza, Ordinato, Fabbisogno, "
                                                  "Ritardo FROM Fabbisogno ORDER BY Codice"));
        while (q.next())
            righe << QStringLiteral("%1 %2/%3/%4/%5/%6")
                         .arg(q.value(0).toInt())
                         .arg(q.value(1).toDouble())
                         .arg(q.value(2).toDouble())
                         .arg(q.value(3).toDouble())
                         .arg(q.value(4).toDouble())
                         .arg(q.value(5).toDouble());
        return righe;
    }
};

// Each case runs on the same documents and changes one or two options. The basic sum is commitment
// less stock less orders: for 100, 10 - 4 - 3 = 3. Article 101 gives 2 - 6 = -4, so it is left out
// unless covered articles are asked for, and is then shown with 0 and not with -4.
TEST_F(FabbisognoTest, RequirementByOptions)
{
    // Builds the options of one case: the defaults, the 30 day limit shared by all cases, then the
    // change the case makes. The change comes last, so a case could override the limit as well.
    const auto con = [](auto modifica) {
        OpzioniFabbisogno o;
        o.ordineScaduto = 30;
        modifica(o);
        return o;
    };
    // Two sums to follow here: the reorder level of 5 lifts article 100 from 3 to 8, and the
    // forecast of 4 is added to the commitment of 103, giving 1 + 4 = 5 both as Richiesta and as
    // Fabbisogno.
    const struct {
        const char *caso;
        OpzioniFabbisogno opzioni;
        QStringList attese;
    } casi[] = {
        {"defaults",
         con([](OpzioniFabbisogno &) {}),
         {QStringLiteral("100 10/4/3/3/0"), QStringLiteral("102 0/0/0/0/5"),
          QStringLiteral("103 1/0/0/1/0")}},
        {"reorder level added",
         con([](OpzioniFabbisogno &o) { o.sottoscorta = true; }),
         {QStringLiteral("100 10/4/3/8/0"), QStringLiteral("102 0/0/0/0/5"),
          QStringLiteral("103 1/0/0/2/0")}},
        {"covered articles kept at 0",
         con([](OpzioniFabbisogno &o) { o.disponibili = true; }),
         {QStringLiteral("100 10/4/3/3/0"), QStringLiteral("101 2/6/0/0/0"), QStringLiteral("102 0/0/0/0/5"),
          QStringLiteral("103 1/0/0/1/0")}},
        {"adoptions summed",
         con([](OpzioniFabbisogno &o) { o.adozioni = true; }),
         {QStringLiteral("100 10/4/3/3/0"), QStringLiteral("102 0/0/0/0/5"),
          QStringLiteral("103 5/0/0/5/0")}},
        {"customers only, no undelivered",
         con([](OpzioniFabbisogno &o) {
             // The customer filter drops 103, whose commitment is the employee's, and switching
             // inevasi off drops 102, which is listed only for its unavailable order. The employee
             // case below keeps 102, because a supplier order does not depend on who reports.
             o.soggetto = OpzioniFabbisogno::Soggetto::Clienti;
             o.inevasi = false;
         }),
         {QStringLiteral("100 10/4/3/3/0")}},
        {"employees only",
         con([](OpzioniFabbisogno &o) { o.soggetto = OpzioniFabbisogno::Soggetto::Dipendenti; }),
         {QStringLiteral("102 0/0/0/0/5"), QStringLiteral("103 1/0/0/1/0")}},
    };
    for (const auto &c : casi) {
        // Ricerca replaces the former list instead of adding to it. The cases rely on this: the
        // customers case expects one row right after a case that left three.
        orders::Ricerca(*m_dati, c.opzioni);
        EXPECT_EQ(Lista(), c.attese) << c.caso << ": " << Lista().join(QLatin1Char('|')).toStdString();
    }
}

// Supplier 20 is linked to 100 by a code row and to 101 only through publisher ED1. The two
// articles are thus opposites, and the last argument of Fornito chooses which of the two links is
// looked at.
TEST_F(FabbisognoTest, SupplierTestByCodeRowOrDistributor)
{
    Exec(
        QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (500, 100, 20, 'V')"));
    Exec(QStringLiteral("INSERT INTO EDITORI (COD_EDI, COD_FOR) VALUES ('ED1', 20)"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET COD_EDI = 'ED1' WHERE COD_ART = 101"));
    db::Database &main = *m_dati->Database2;
    // Supplier 0 means no supplier filter, so the answer is true although 101 has no code row at
    // all.
    EXPECT_TRUE(orders::Fornito(main, 101, 0, false));
    EXPECT_TRUE(orders::Fornito(main, 100, 20, false));
    // The two links do not back each other up: 101 fails by code row and passes by distributor,
    // while 100 does the reverse.
    EXPECT_FALSE(orders::Fornito(main, 101, 20, false));
    EXPECT_TRUE(orders::Fornito(main, 101, 20, true));
    EXPECT_FALSE(orders::Fornito(main, 100, 20, true));
    OpzioniFabbisogno o;
    o.fornitore = 20;
    o.ordineScaduto = 30;
    // With the remaining options at their defaults the supplier is matched by code row, since 100
    // is kept and it would fail the distributor test. Articles 102 and 103 have no row for
    // supplier 20 and drop out.
    orders::Ricerca(*m_dati, o);
    EXPECT_EQ(Lista(), QStringList{QStringLiteral("100 10/4/3/3/0")});
}

// Runs the clean-up for one article at a time and checks what disappears with the line. Articles
// 103 and 102 each sit on a document with a single line, so the whole document must go; article
// 100 belongs to an ordinary customer and must survive.
TEST_F(FabbisognoTest, CleanUpRemovesInternalRequestsAndCancelledOrdersLineByLine)
{
    Setting(QStringLiteral("ConservaSegnalazioni"), QStringLiteral("S"));
    Exec(
        QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (503, 103, 20, 'L')"));
    Exec(
        QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (502, 102, 20, 'D')"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 503 WHERE SERIEMAG = 3"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 502 WHERE SERIEMAG = 5"));
    QStringList errori;
    // Problems are reported through this callback, not by a return value. Collecting the texts
    // lets the final comparison with an empty list print whatever was reported.
    const auto errore = [&](const QString &m) { errori << m; };
    orders::PulisciSegnalazioni(*m_dati, 103, orders::CondizioneDettagli(OpzioniFabbisogno::Soggetto::Tutti),
                                QDate::currentDate(), errore);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEMAG = 3")), 0);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SERIEMAG = 3 AND SEGNALANTE = 11")), 1);
    orders::PulisciSegnalazioni(*m_dati, 102, orders::CondizioneDettagli(OpzioniFabbisogno::Soggetto::Tutti),
                                QDate::currentDate(), errore);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 4")), 0);
    EXPECT_EQ(errori, QStringList());
    // A customer commitment (not internal) stays.
    orders::PulisciSegnalazioni(*m_dati, 100, orders::CondizioneDettagli(OpzioniFabbisogno::Soggetto::Tutti),
                                QDate::currentDate(), errore);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEMAG = 1")), 1);
}

// Two workstations at once: one cuts a line of an internal request from the document search,
// the other's clean-up after "Confronta" removes the request's other line. Whichever commits
// last finds no line left and removes the document; no header stays behind without lines.
TEST_F(FabbisognoTest, CleanUpBesideACutOfTheSameDocumentLeavesNoDocumentWithoutLines)
{
    Exec(
        QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (503, 103, 20, 'L')"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 503 WHERE SERIEMAG = 3"));
    // Gives document 2 a second line. Each side then removes one, 6 for the other workstation and
    // 3 for the clean-up, and neither sees the document as empty before the other has finished.
    Registra(Mov{.seriemag = 6, .serieprima = 2, .codArt = 101});
    // Both connections are driven from one thread, and the other one commits only after the first
    // clean-up returns. Without a short limit a clean-up waiting for the locked document could
    // wait for a commit that cannot come.
    app::Contesa::ImpostaLimite(std::chrono::milliseconds(100));
    // A second connection with its own name on the same alias as Database2 plays the other
    // workstation: its transaction is separate, so what it cuts stays uncommitted until Commit.
    db::Database altra(QStringLiteral("AltraPostazione"));
    altra.SetAlias(m_dati->Database2->GetAlias());
    altra.Open();
    altra.StartTransaction();
    EXPECT_EQ(orders::RimuoviRigaOrdine(altra, 6, 2, 2).rimaste, 1);
    QStringList errori;
    // Wrapped in a lambda because the clean-up may run twice. A refusal arrives as a text in
    // errori, and that is what decides on the second run.
    const auto pulisci = [&] {
        orders::PulisciSegnalazioni(*m_dati, 103,
                                    orders::CondizioneDettagli(OpzioniFabbisogno::Soggetto::Tutti),
                                    QDate::currentDate(), [&](const QString &m) { errori << m; });
    };
    pulisci();
    altra.Commit();
    if (!errori.isEmpty()) pulisci(); // refused while the other held the document: done again
    // Checked only after both sides are done. Either order of events is accepted, as long as
    // neither lines nor a header of document 2 remain.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 2")), 0);
    // The limit is global to the program and would carry over into later tests, so the default is
    // put back here.
    app::Contesa::ImpostaLimite(std::nullopt);
}

// Books 100 and 101 of publishers distributed by 20, book 102 of a publisher without one.
class GenerazioneTest : public FabbisognoTest {
protected:
    // Adds to the purchase scenario what generating an order needs: a document model, its
    // numbering, key counters and the publishers' distributors. Calcola comes last, so that the
    // list is computed on the finished data.
    void SetUp() override
    {
        FabbisognoTest::SetUp();
        // The model's PUNTATORE 'ORD' is the key of the PROGRESSIVI row inserted below. That row
        // stands at 40, so the first order generated gets number 41.
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE) VALUES "
            "('OR', 'Ordine', 'Ordine', 'ACQ', 'ORD', '')"));
        Exec(QStringLiteral("UPDATE CODMAG SET TIPO_MOV = 'Carico' WHERE ID_MAG = 'ACQ'"));
        Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('ORD', 40)"));
        // Names 'OR' as the model for supplier orders. The chain is setting, model, numbering row,
        // and the number test breaks its last link in two ways.
        Setting(QStringLiteral("MODELLOORD"), QStringLiteral("OR"));
        Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
        // Counters at 1000 keep the keys taken by a generation clear of the small fixed keys used
        // in the set-up. The failure test sets one of them back to 0 to force a collision.
        for (const char *contatore : {"PROTOCOLLO", "SERIEPRIMA", "SERIEMAG"})
            Setting(QLatin1String(contatore), 1000);
        Exec(QStringLiteral("INSERT INTO EDITORI (COD_EDI, COD_FOR) VALUES ('ED1', 20)"));
        Exec(QStringLiteral("INSERT INTO EDITORI (COD_EDI, COD_FOR) VALUES ('ED2', 20)"));
        // Distributor 0 stands for none. Article 102 is in the list but has nobody to order from,
        // so it must not reach an order.
        Exec(QStringLiteral("INSERT INTO EDITORI (COD_EDI, COD_FOR) VALUES ('ED3', 0)"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_EDI = 'ED1' WHERE COD_ART = 100"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_EDI = 'ED2' WHERE COD_ART = 101"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_EDI = 'ED3' WHERE COD_ART = 102"));
        // Only 100 gets a code row of supplier 20. Article 101 has the same distributor but no
        // code, so the one order holds both kinds of line.
        Exec(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (600, 100, 20, "
            "'978', 'EAN')"));
        Calcola();
    }
    // The list computed again, as "&Aggiorna" does: the generations counted first.
    void Calcola()
    {
        // The count must be read before the list. If another generation slips in between, the
        // count kept here is already out of date and the order is refused. Read afterwards, it
        // would look current for a list computed without those orders.
        m_lista = orders::GenerazioniLibri(*m_dati->Database2);
        OpzioniFabbisogno o;
        o.disponibili = true; // 101 with requirement 0
        o.ordineScaduto = 30;
        orders::Ricerca(*m_dati, o);
    }
    // "Ordini Fornitori" series A and the numbers taken and never used.
    QString Numerazione()
    {
        // Gives for example "41 0": the last number used and how many rows are left in
        // NUMERIPRESI. One comparison thus shows both that a number was used and that none is left
        // hanging.
        return QStringLiteral("%1 %2")
            .arg(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'ORD'")).toInt())
            .arg(Count(QStringLiteral("NUMERIPRESI")));
    }
    int m_lista = 0;
};

// Publishers ED1 and ED2 share distributor 20, so articles 100 and 101 end up on one order, and
// 102 on none. The test follows that order through its header, its lines, its ledger entry and the
// list itself.
TEST_F(GenerazioneTest, OneOrderPerDistributorWithALinePerRow)
{
    EXPECT_EQ(orders::GeneraOrdiniLibri(*m_dati, QDate(2026, 3, 9), m_lista), 1);
    // Number 41 is the 40 of the set-up plus one. The key found here leads to all the other rows
    // of the order, so the test stops if there is none.
    const QVariant serieprima = Value(QStringLiteral("SELECT SERIEPRIMA FROM FATTURE WHERE NUMDOC = 41"));
    ASSERT_FALSE(serieprima.isNull());
    // COALESCE would put a dash at the end for a NULL. The expected text ends with "OR", so
    // INOLTRATO must be an empty string: neither NULL nor already marked as forwarded.
    EXPECT_EQ(Value(QStringLiteral(
                        "SELECT CODICE || SOGGETTO || DOCUMENTO || COALESCE(INOLTRATO, '-') FROM FATTURE "
                        "WHERE SERIEPRIMA = ?"),
                    {serieprima})
                  .toString(),
              QStringLiteral("20FornitoriOR"));
    QStringList righe;
    QSqlQuery q =
        m_observer.varnetica->Run(QStringLiteral("SELECT CODICEARTICOLO, CODICEPRODOTTO, CONFEZIONE, "
                                                 "RIGOLIBERO, ID_MAG FROM MAGAZZINO WHERE SERIEPRIMA = ? "
                                                 "ORDER BY SERIEMAG"),
                                  {serieprima});
    while (q.next())
        righe << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(q.value(0).toInt())
                     .arg(q.value(1).toInt())
                     .arg(q.value(2).toDouble())
                     .arg(q.value(3).toString(), q.value(4).toString());
    // Article 100 is ordered with its code 600 and its requirement of 3. Article 101, which has no
    // code row and a requirement of 0, becomes a line with its description only: article, code and
    // quantity are all 0.
    EXPECT_EQ(righe, (QStringList{QStringLiteral("100 600 3 Vite ACQ"), QStringLiteral("0 0 0 Dado ACQ")}))
        << righe.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        Value(QStringLiteral("SELECT SEGNO || COD_SUB FROM PRIMANOTA WHERE SERIEPRIMA = ?"), {serieprima})
            .toString(),
        QStringLiteral("A20"));
    // The generation also writes the supplier into the list rows it has ordered. There are two of
    // them, 100 and 101; 102 stays without.
    EXPECT_EQ(
        m_dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Fabbisogno WHERE Fornitore = 20"))
            .toInt(),
        2);
}

// Lets a generation fail halfway and checks that everything written up to then is undone: header,
// register entry, lines, order number and the count of generations.
TEST_F(GenerazioneTest, AFailureLeavesNoRow)
{
    const int fatture = Count(QStringLiteral("FATTURE"));
    const int registro = Count(QStringLiteral("REGISTRO"));
    // The line keys taken collide with lines already there: the header rows are written, then
    // the first line is refused.
    Setting(QStringLiteral("SERIEMAG"), 0);
    // The kind of exception does not matter here, only that the failure reaches the caller instead
    // of being swallowed. The checks below then look at what was left behind.
    EXPECT_THROW(orders::GeneraOrdiniLibri(*m_dati, QDate(2026, 3, 9), m_lista), std::exception);
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), fatture);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), registro);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEMAG > 5")), 0);
    // The order's number went back, and no trace of it is left.
    EXPECT_EQ(Numerazione(), QStringLiteral("40 0"));
    // The count has not moved on, so m_lista is still the current one. Had it been raised, the
    // buyer would be told that the orders exist although none was written.
    EXPECT_EQ(Value(QStringLiteral("SELECT NUMERO FROM GENERAZIONI_LIBRI")).toInt(), m_lista)
        << "the list may be ordered once it is mended";
}

// A requirement list is ordered once, from whichever workstation: a second run, a list of
// another workstation computed before a generation, a list this window did not compute, and a
// run while another workstation's generation is not yet committed are each refused by name,
// write nothing and take no number. Computed again, the list orders what is still missing.
TEST_F(GenerazioneTest, AListIsOrderedOnceFromAnyWorkstation)
{
    // Read before the first generation, so it holds the same count as m_lista and plays a list
    // that was open on another workstation at that time.
    const int listaAltra = orders::GenerazioniLibri(*m_dati->Database2);
    EXPECT_EQ(orders::GeneraOrdiniLibri(*m_dati, QDate(2026, 3, 9), m_lista), 1);
    // The refusals below are compared with this state, so the test stops here if the first
    // generation did not use exactly number 41.
    ASSERT_EQ(Numerazione(), QStringLiteral("41 0"));
    const int fatture = Count(QStringLiteral("FATTURE"));
    const int righe = Count(QStringLiteral("MAGAZZINO"));
    // Tries a generation that must be refused and checks that documents, lines and numbering are
    // as they were. Only ListaGenerata is caught: a failure for some other reason leaves the
    // lambda and fails the test.
    const auto rifiutata = [&](const char *caso, std::optional<int> lista) {
        try {
            orders::GeneraOrdiniLibri(*m_dati, QDate(2026, 3, 9), lista);
            ADD_FAILURE() << caso << ": ordered again";
        } catch (const orders::ListaGenerata &e) {
            EXPECT_EQ(
                QString::fromUtf8(e.what()),
                QStringLiteral("Gli ordini di questa lista sono già stati generati: aggiornare la lista."))
                << caso;
        }
        EXPECT_EQ(Count(QStringLiteral("FATTURE")), fatture) << caso;
        EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), righe) << caso;
        EXPECT_EQ(Numerazione(), QStringLiteral("41 0")) << caso;
    };
    rifiutata("the same list again", m_lista);
    rifiutata("another workstation's list of before", listaAltra);
    // No count at all, as opposed to an old one: the window did not compute the list, so it cannot
    // show that the list is current, and that is enough for a refusal.
    rifiutata("a list kept from an earlier session", std::nullopt);

    // Another workstation's generation claimed the count and has not committed yet.
    Calcola();
    // Calcola has just taken the current count, so the list would be accepted by itself. Only the
    // open transaction on this second connection stands in the way.
    db::Database altra(QStringLiteral("AltraPostazione"));
    altra.SetAlias(m_dati->Database2->GetAlias());
    altra.Open();
    altra.StartTransaction();
    // One row changed proves that the count is a single row. Left uncommitted, it blocks the
    // generation under test, which has to give the same refusal text as for an outdated list.
    ASSERT_EQ(altra.ExecSQL(QStringLiteral("UPDATE GENERAZIONI_LIBRI SET NUMERO = NUMERO + 1")), 1);
    rifiutata("at the same moment as another generation", m_lista);
    // The other generation is given up, so its raised count never takes effect and the next run is
    // free to go ahead.
    altra.Rollback();

    // Computed again: the book ordered already is covered now, so its requirement of 3 is
    // ordered once over both generations.
    Calcola();
    EXPECT_EQ(orders::GeneraOrdiniLibri(*m_dati, QDate(2026, 3, 9), m_lista), 1);
    EXPECT_EQ(Numerazione(), QStringLiteral("42 0"));
    // Order 41 brought 3 pieces of article 100 and order 42 must add none. A sum of 6 would mean
    // that the second list did not see the first order.
    EXPECT_EQ(Value(QStringLiteral("SELECT SUM(m.CONFEZIONE) FROM MAGAZZINO m JOIN FATTURE f ON "
                                   "f.SERIEPRIMA = m.SERIEPRIMA WHERE f.NUMDOC IN (41, 42) AND "
                                   "m.CODICEARTICOLO = 100"))
                  .toDouble(),
              3);
}

// The order number: a model whose numbering key has no row, or whose series cannot be taken,
// is refused by the numbering's own message before anything is written or any key is taken.
TEST_F(GenerazioneTest, ANumberThatCannotBeTakenStopsBeforeAnyRow)
{
    // Each case prepares the data with one statement, and both run on the same database. The
    // second therefore puts PUNTATORE back to 'ORD' before it asks for series 'Q'; otherwise it
    // would fail for the first case's reason.
    const struct {
        const char *prepara;
        const char *messaggio;
    } casi[] = {
        {"UPDATE MODELLI SET PUNTATORE = 'NESSUNO' WHERE CODICE = 'OR'",
         "Il progressivo documento non è stato trovato!"},
        {"UPDATE MODELLI SET PUNTATORE = 'ORD', SERIE = 'Q' WHERE CODICE = 'OR'",
         "Il progressivo documento non è stato aggiornato!"},
    };
    const int fatture = Count(QStringLiteral("FATTURE"));
    for (const auto &c : casi) {
        Exec(QLatin1String(c.prepara));
        try {
            orders::GeneraOrdiniLibri(*m_dati, QDate(2026, 3, 9), m_lista);
            ADD_FAILURE() << "generated with " << c.prepara;
        } catch (const std::exception &e) {
            // The exact text matters: it shows that the numbering itself refused, and not some
            // later step that stumbled over an order without a number.
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.messaggio)) << c.prepara;
        }
        EXPECT_EQ(Count(QStringLiteral("FATTURE")), fatture) << c.prepara;
        EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'ORD'")).toInt(), 40);
        // PROTOCOLLO still at 1000 shows that no key was drawn. Together with SERIEA at 40, this
        // places the refusal before the first change to the data.
        EXPECT_EQ(Value(QStringLiteral("SELECT PROTOCOLLO FROM PUNTATORI")).toInt(), 1000) << c.prepara;
    }
}

// The reporting customer and the supplier are codes typed in the shown window: a name's start, or
// F4 for the list; an unknown code is refused. Both narrow "&Aggiorna"; emptying one clears both.
TEST_F(FabbisognoTest, CustomerAndSupplierAreTypedAndNarrowTheRequirement)
{
    Exec(
        QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (500, 100, 20, 'V')"));
    // Another customer's commitment on 100, whose request is left out once customer 10 is chosen.
    Exec(
        QStringLiteral("INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (12, 'C12', 'Gialli Spa')"));
    Registra(Doc{.protocollo = 5,
                 .serieprima = 5,
                 .codSub = 12,
                 .tipoDoc = QStringLiteral("Impegnativo"),
                 .numDoc = 5});
    // Five pieces of article 100 for customer 12. They lower the stock when registered, whoever is
    // chosen later as the reporting customer.
    Registra(Mov{.seriemag = 6, .serieprima = 5, .colli = 5});
    auto *form = new orders::TFFabbisogno(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    // The period and the subject each start with their own default.
    EXPECT_TRUE(form->TuttiMovimenti->isChecked());
    EXPECT_TRUE(form->Tutti->isChecked());
    // A radio button reacts only on its mark and its text. Clicking 8 pixels from the left edge
    // hits the mark even if the layout makes the widget wider than its label.
    QTest::mouseClick(form->Clienti, Qt::LeftButton, {}, QPoint(8, form->Clienti->height() / 2));
    QLineEdit *cliente = form->Cliente->CodeEdit();
    QLineEdit *fornitore = form->Fornitore->CodeEdit();
    ASSERT_TRUE(cliente->isEnabled());
    cliente->setFocus();
    {
        ui::DialogScript script;
        // Code 99 belongs to no customer. The refusal has to leave the key value at 0, so that a
        // text which was turned down cannot narrow the list.
        QTest::keyClicks(cliente, QStringLiteral("99"));
        QTest::keyClick(cliente, Qt::Key_Return);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: 99")});
        EXPECT_EQ(form->Cliente->KeyValue().toInt(), 0);
    }
    // The refused 99 may still be in the field; selecting it makes the next keys replace it
    // instead of adding to it.
    cliente->selectAll();
    QTest::keyClicks(cliente, QStringLiteral("Bia"));
    QTest::keyClick(cliente, Qt::Key_Return);
    EXPECT_EQ(form->Cliente->Text(), QStringLiteral("Bianchi Mario"));
    fornitore->setFocus();
    QTest::keyClicks(fornitore, QStringLiteral("V"));
    // "V" is the start of the supplier's name. F4 opens the list of matches instead of taking the
    // code directly, and the single entry is then accepted with Return.
    QTest::keyClick(fornitore, Qt::Key_F4);
    QListWidget *lista = form->Fornitore->List();
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->count(), 1);
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_EQ(form->Fornitore->KeyValue().toInt(), 20);
    // The sum behind the expected row is 10 - (-1) - 3 = 8. Only 100 is listed, because it alone
    // has a code row of supplier 20.
    QTest::mouseClick(form->Aggiorna, Qt::LeftButton);
    // Customer 10's 10 requested; the other customer's line still moved the stock (4 - 5).
    EXPECT_EQ(Lista(), QStringList{QStringLiteral("100 10/-1/3/8/0")});
    // "&Aggiorna" has moved to the list's page, so the settings page must be shown again before
    // its fields can take the focus.
    form->PageControl1->setCurrentIndex(0);
    fornitore->setFocus();
    fornitore->selectAll();
    // Delete only empties the text; Return confirms the change. After that the customer is gone
    // too, although only the supplier was touched.
    QTest::keyClick(fornitore, Qt::Key_Delete);
    QTest::keyClick(fornitore, Qt::Key_Return);
    EXPECT_EQ(form->Fornitore->KeyValue().toInt(), 0);
    EXPECT_EQ(form->Cliente->KeyValue().toInt(), 0);
    EXPECT_TRUE(cliente->text().isEmpty());
    delete form;
}

// The options of the settings page as the buyer ticks them, on a company with books and e-commerce:
// "&Aggiorna" shows the list's page first, and each option still changes the list.
TEST_F(FabbisognoTest, EveryOptionTickedInTheWindowChangesTheList)
{
    Setting(QStringLiteral("GestioneLibri"), QStringLiteral("S"));
    Setting(QStringLiteral("GestioneCommercio"), QStringLiteral("S"));
    Exec(
        QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (500, 100, 20, 'V')"));
    Exec(QStringLiteral("INSERT INTO EDITORI (COD_EDI, COD_FOR) VALUES ('ED1', 20)"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET COD_EDI = 'ED1' WHERE COD_ART = 101"));
    // Marks document 1 as an internet order, while the employee's document 2 stays traditional.
    // The channel then separates 100 from 103. Article 102 appears under both, since it is listed
    // for a supplier order.
    Exec(QStringLiteral("UPDATE FATTURE SET INTERNET = 'S' WHERE SERIEPRIMA = 1"));
    // Space toggles the box, so it is pressed only if the box is not yet in the wanted state.
    // Cases can then ask for a state without knowing how the window starts.
    const auto spunta = [](QCheckBox *casella, bool acceso) {
        if (casella->isChecked() == acceso) return;
        casella->setFocus();
        QTest::keyClick(casella, Qt::Key_Space);
    };
    const auto fornitore = [](orders::TFFabbisogno &f) {
        QLineEdit *codice = f.Fornitore->CodeEdit();
        codice->setFocus();
        QTest::keyClicks(codice, QStringLiteral("V"));
        QTest::keyClick(codice, Qt::Key_F4);
        // A failed ASSERT inside a lambda leaves only the lambda. It keeps Return from being sent
        // to a null list, and the case then goes on to fail on its expected rows.
        ASSERT_NE(f.Fornitore->List(), nullptr);
        QTest::keyClick(f.Fornitore->List(), Qt::Key_Return);
    };
    // Starts from the first entry and steps down until the wanted text shows. The second condition
    // ends the loop on the last entry, so a choice that is not offered gives a failed list and not
    // an endless loop.
    const auto canale = [](orders::TFFabbisogno &f, const QString &scelta) {
        f.Canale->setFocus();
        QTest::keyClick(f.Canale, Qt::Key_Home);
        while (f.Canale->currentText() != scelta && f.Canale->currentIndex() < f.Canale->count() - 1)
            QTest::keyClick(f.Canale, Qt::Key_Down);
    };
    const struct {
        const char *caso;
        std::function<void(orders::TFFabbisogno &)> imposta;
        QStringList attese;
    } casi[] = {
        {"adoption forecast added to the commitment",
         [&](orders::TFFabbisogno &f) { spunta(f.Adozioni, true); },
         {QStringLiteral("100 10/4/3/3/0"), QStringLiteral("102 0/0/0/0/5"),
          QStringLiteral("103 5/0/0/5/0")}},
        {"supplier by its code rows",
         [&](orders::TFFabbisogno &f) {
             spunta(f.Distributore, false);
             fornitore(f);
         },
         {QStringLiteral("100 10/4/3/3/0")}},
        {"supplier as the publisher's distributor",
         [&](orders::TFFabbisogno &f) {
             // Article 101 is the one distributed by 20, but its stock of 6 covers the 2
             // committed. Without covered articles ticked the list would be empty and the case
             // would prove nothing about the distributor.
             spunta(f.Distributore, true);
             spunta(f.Disponibili, true);
             fornitore(f);
         },
         {QStringLiteral("101 2/6/0/0/0")}},
        {"traditional channel",
         [&](orders::TFFabbisogno &f) { canale(f, QStringLiteral("Tradizionale")); },
         {QStringLiteral("102 0/0/0/0/5"), QStringLiteral("103 1/0/0/1/0")}},
        {"internet channel",
         [&](orders::TFFabbisogno &f) { canale(f, QStringLiteral("Internet")); },
         {QStringLiteral("100 10/4/3/3/0"), QStringLiteral("102 0/0/0/0/5")}},
    };
    for (const auto &c : casi) {
        // A new window for each case, deleted at its end, so that the options of one case are not
        // carried into the next.
        auto *form = new orders::TFFabbisogno(nullptr);
        form->show();
        ASSERT_TRUE(test::Activated(form)) << c.caso;
        c.imposta(*form);
        QTest::mouseClick(form->Aggiorna, Qt::LeftButton);
        EXPECT_EQ(form->PageControl1->currentIndex(), 1) << c.caso;
        EXPECT_EQ(Lista(), c.attese) << c.caso << ": " << Lista().join(QLatin1Char('|')).toStdString();
        delete form;
    }
}

// "Solo periodo" with dates that do not read or run backwards is refused by "&Aggiorna" before the
// list is computed again: the list kept stays as it was, the focus in the date at fault.
TEST_F(FabbisognoTest, APeriodThatDoesNotReadOrRunsBackwardsIsRefusedBeforeTheList)
{
    // Fills the list without the window, so there is something to lose: the three rows 100, 102
    // and 103 must still be there after each refusal.
    orders::Ricerca(*m_dati, [] {
        OpzioniFabbisogno o;
        o.ordineScaduto = 30;
        return o;
    }());
    const QStringList prima = Lista();
    ASSERT_EQ(prima.size(), 3);
    auto *form = new orders::TFFabbisogno(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    QTest::mouseClick(form->SoloPeriodo, Qt::LeftButton, {}, QPoint(8, form->SoloPeriodo->height() / 2));
    ASSERT_TRUE(form->Dal->isEnabled());
    // The mask explains the expected messages. It lets no letters in, so typing "abc" leaves just
    // the separators "//", and "3112" stops at "31/12/".
    EXPECT_FALSE(form->Dal->inputMask().isEmpty()) << "the shared date field";
    EXPECT_NE(form->Dal->findChild<QObject *>(QLatin1String(printing::kControlloPeriodo)), nullptr)
        << "the shared check on leaving";
    // The member pointer names the field that must have the focus after the refusal. For dates
    // that are valid but run backwards this is the start date, not the end date.
    const struct {
        const char *dal, *al, *messaggio;
        QLineEdit *orders::TFFabbisogno::*campo;
    } casi[] = {
        {"31122026", "01122026", "Data maggiore di fine periodo.", &orders::TFFabbisogno::Dal},
        {"abc", "31122026", "'//' non è una data valida", &orders::TFFabbisogno::Dal},
        {"01122026", "3112", "'31/12/' non è una data valida", &orders::TFFabbisogno::Al},
    };
    for (const auto &c : casi) {
        for (auto [campo, testo] : {std::pair{form->Dal, c.dal}, std::pair{form->Al, c.al}}) {
            campo->setFocus();
            campo->selectAll();
            QTest::keyClick(campo, Qt::Key_Delete);
            // With an input mask the typed digits go in at the cursor, so it has to be at the
            // first position after the field has been emptied.
            campo->home(false);
            QTest::keyClicks(campo, QLatin1String(testo));
        }
        // The script begins only after both dates have been typed, so its single text is the one
        // raised by "&Aggiorna".
        ui::DialogScript script;
        QTest::mouseClick(form->Aggiorna, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QString::fromUtf8(c.messaggio)}) << c.dal << " " << c.al;
        EXPECT_EQ(form->PageControl1->currentIndex(), 0) << c.dal;
        EXPECT_EQ(QApplication::focusWidget(), form->*c.campo) << c.dal;
        // Comparing the whole list, and not just its size, also rules out a fresh computation that
        // happens to return as many rows.
        EXPECT_EQ(Lista(), prima) << c.dal;
    }
    delete form;
}

// The window as the buyer uses it: "Includi articoli disponibili" ticked, "&Aggiorna", the
// negative stock of 102 zeroed with F10, a commitment line cut from the details (Ctrl+D).
TEST_F(FabbisognoTest, WindowComputesZeroesAndCutsFromTheDetails)
{
    for (
        const char *sql :
        {"INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, MOLTIPLICATORE) VALUES ('INC', "
         "'Inventario carico', 'Carico', 'Fornitori', 'Altro', 1)",
         "INSERT INTO MODELLI (CODICE, DESCRIZIONE, PUNTATORE, CAUSALE, TIPO, REGISTRAMAGAZZINO) VALUES "
         "('IN', "
         "'Inventario', 'Inventari', 'INC', 'Inventario', 'S')",
         "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('Inventari', 0)",
         "UPDATE PUNTATORI SET PROTOCOLLO = 1000, SERIEPRIMA = 1000, SERIEMAG = 1000, CAUSALEINV = 'INC'",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE) VALUES (502, 102, 'E-102', 20, "
         "'<Standard>')",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE) VALUES (501, 101, 'D-101', 20, "
         "'<Standard>')",
         "UPDATE MAGAZZINO SET CODICEPRODOTTO = 501 WHERE SERIEMAG = 2",
         "INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (102, 1, -3)"})
        Exec(QString::fromUtf8(sql));
    // The rows above were written by plain SQL, past these datasets. Without a refresh they would
    // go on showing the counters and models they had read before.
    m_dati->Puntatori->Refresh();
    m_dati->Modelli->Refresh();
    auto *form = new orders::TFFabbisogno(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    form->Disponibili->setFocus();
    QTest::keyClick(form->Disponibili, Qt::Key_Space);
    QTest::mouseClick(form->Aggiorna, Qt::LeftButton);
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    EXPECT_EQ(form->Table1->RecordCount(), 4);
    // All four articles are listed because covered ones are included. The negative stock of 102
    // does not raise its requirement, which stays at 0 beside the 5 late pieces.
    EXPECT_EQ(Lista(), (QStringList{QStringLiteral("100 10/4/3/3/0"), QStringLiteral("101 2/6/0/0/0"),
                                    QStringLiteral("102 0/-3/0/0/5"), QStringLiteral("103 1/0/0/1/0")}));
    // Every quantity column shows two decimals.
    QAbstractItemModel *griglia = form->DBGrid1->model();
    // Columns are picked by title, so the check holds if their order changes. The pattern wants a
    // comma and exactly two decimals, and allows a minus sign for the -3,00 of article 102.
    for (int colonna = 0; colonna < griglia->columnCount(); ++colonna) {
        const QString titolo = griglia->headerData(colonna, Qt::Horizontal).toString();
        if (!QStringList{"Giacenza", "s/Scorta", "Richiesta", "Ordinato", "Rit./N.D.", "Esigenza"}.contains(
                titolo))
            continue;
        for (int riga = 0; riga < griglia->rowCount(); ++riga)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+,\\d\\d$"))
                            .match(griglia->index(riga, colonna).data().toString())
                            .hasMatch())
                << titolo.toStdString() << " "
                << griglia->index(riga, colonna).data().toString().toStdString();
    }

    ui::DialogScript script;
    // The answer is set before the key is pressed, because the question opens and has to be
    // answered while the key press is still being handled.
    script.Answer(ui::mrYes);
    ASSERT_TRUE(form->Table1->Locate(QStringLiteral("Codice"), 102));
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_F10);
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Vuoi realmente azzerare la giacenza di questo articolo?")});
    // Zeroing does not overwrite the stock. It registers a load with cause INC for what is short:
    // 3 pieces bring -3 to 0.
    EXPECT_EQ(Value(QStringLiteral(
                        "SELECT CONFEZIONE FROM MAGAZZINO WHERE CODICEARTICOLO = 102 AND ID_MAG = 'INC'"))
                  .toDouble(),
              3);
    // The row in the list follows at once, without "&Aggiorna". With the stock at 0 there is
    // nothing left to zero, so the action is switched off.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Giacenza")).AsFloat(), 0);
    EXPECT_FALSE(form->Azzera1->isEnabled());

    ui::ModalDriver driver;
    int righe = -1;
    // Registered before the key that opens the details, since that call returns only when the
    // window closes; what is done inside has to be set up in advance.
    driver.Expect<orders::TFDettagli>([&](orders::TFDettagli &d) {
        ASSERT_TRUE(test::Activated(&d));
        righe = d.Query1->RecordCount();
        d.DBGrid1->setFocus();
        // In the details Ctrl+T cuts the current line. Article 101 has one line there, so the
        // query must be empty afterwards.
        QTest::keyClick(d.DBGrid1, Qt::Key_T, Qt::ControlModifier);
        EXPECT_EQ(d.Query1->RecordCount(), 0);
        QTest::mouseClick(d.Chiudi, Qt::LeftButton);
    });
    ASSERT_TRUE(form->Table1->Locate(QStringLiteral("Codice"), 101));
    ASSERT_TRUE(test::Activated(form));
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(driver.Errors(), QStringList());
    // The variable starts at -1, so 1 proves both that the details were opened and that they
    // showed exactly the one line.
    EXPECT_EQ(righe, 1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEMAG = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 1")), 1) << "line 1 is left";

    // The grid's pop-up menu by keys: it opens on "Confronta", which Return runs.
    bool guida = false;
    // Closing the guide with reject is enough: the test only wants to know that Return on the
    // first menu entry led there.
    driver.Expect<orders::TFLook>([&](orders::TFLook &look) {
        guida = true;
        look.reject();
    });
    ASSERT_TRUE(test::Activated(form));
    form->DBGrid1->setFocus();
    // Shift+F10 is the key for the context menu, while F10 alone zeroes the stock. The modifier
    // decides which of the two happens in this grid.
    QTest::keyClick(form->DBGrid1, Qt::Key_F10, Qt::ShiftModifier);
    QWidget *menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(driver.Errors(), QStringList());
    EXPECT_TRUE(guida);
    delete form;
}

// The list's marks, in their first column: nothing to order (also with stock covering the
// commitment), late or unavailable supplier orders, and a row the buyer has worked (a commitment
// line of it marked not available in the details).
TEST_F(FabbisognoTest, ListMarksShowAvailableLateAndWorkedRows)
{
    // Only the customer line of article 100 gets the supplier code, since this is the line marked
    // in the details further down.
    orders::TFFabbisogno *form = MostraConCodiceFornitore({1});
    ASSERT_TRUE(test::Activated(form));
    form->Disponibili->setFocus();
    QTest::keyClick(form->Disponibili, Qt::Key_Space);
    QTest::mouseClick(form->Aggiorna, Qt::LeftButton);
    // Moves the table to the article and then reads the first column of the grid's current row.
    // This works because the grid follows the table's position, so no row number has to be known.
    const auto segni = [form](int codice) {
        EXPECT_TRUE(form->Table1->Locate(QStringLiteral("Codice"), codice));
        return form->DBGrid1->model()->index(form->DBGrid1->currentIndex().row(), 0).data().toString();
    };
    using orders::Icona;
    // Article 100 still needs 3 pieces, so it has no mark at all. The later check on the same row
    // shows that the mark comes from the work in the details.
    EXPECT_EQ(segni(100), QString());
    EXPECT_EQ(segni(101), orders::CodiceIcone({Icona::Disponibile}));
    // The marks add up: 102 has nothing to order and also an order that is not available, so it
    // carries both, in this order.
    EXPECT_EQ(segni(102), orders::CodiceIcone({Icona::Disponibile, Icona::InRitardo}));

    ui::ModalDriver driver;
    driver.Expect<orders::TFDettagli>([&](orders::TFDettagli &d) {
        ASSERT_TRUE(test::Activated(&d));
        d.DBGrid1->setFocus();
        // The same keys mean different things in the two windows: Ctrl+D marks the line as not
        // available here, but opens the details from the list.
        QTest::keyClick(d.DBGrid1, Qt::Key_D, Qt::ControlModifier); // "Non Disponibile"
    });
    ASSERT_TRUE(form->Table1->Locate(QStringLiteral("Codice"), 100));
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(driver.Errors(), QStringList());
    // Read without pressing "&Aggiorna" again, so the mark must reach the list as soon as the
    // details are closed.
    EXPECT_EQ(segni(100), orders::CodiceIcone({Icona::Disponibile}));
    delete form;
}

// "Anagrafica Cliente" (Ctrl+C) from the details opens the customer modeless: closing the
// details leaves it open with what the user typed in it, to be confirmed there.
TEST_F(FabbisognoTest, TheCustomerOpenedFromTheDetailsOutlivesThem)
{
    orders::TFFabbisogno *form = MostraConCodiceFornitore({1});
    ASSERT_TRUE(test::Activated(form));
    QTest::mouseClick(form->Aggiorna, Qt::LeftButton);
    ASSERT_TRUE(form->Table1->Locate(QStringLiteral("Codice"), 100));
    // QPointer turns null by itself when the form is destroyed. A plain pointer would dangle after
    // the details close, and the check below could not tell the difference.
    QPointer<TFClienti> cliente;
    ui::ModalDriver driver;
    driver.Expect<orders::TFDettagli>([&](orders::TFDettagli &d) {
        ASSERT_TRUE(test::Activated(&d));
        d.DBGrid1->setFocus();
        QTest::keyClick(d.DBGrid1, Qt::Key_C, Qt::ControlModifier);
        // The details do not hand out the form they open, so it is looked up among the visible
        // top-level windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<TFClienti *>(w); c != nullptr && c->isVisible()) cliente = c;
        ASSERT_FALSE(cliente.isNull());
        ASSERT_TRUE(test::Activated(cliente.data()));
        // The change is begun and typed but not confirmed before the details close. That is the
        // state that must survive, not just the open window.
        QTest::mouseClick(cliente->DBNavigator1->Button(ui::NavButton::Edit), Qt::LeftButton);
        cliente->DBEdit2->setFocus();
        cliente->DBEdit2->selectAll();
        QTest::keyClicks(cliente->DBEdit2, QStringLiteral("Bianchi Mario srl"));
        QTest::mouseClick(d.Chiudi, Qt::LeftButton);
    });
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(driver.Errors(), QStringList());
    ASSERT_FALSE(cliente.isNull()) << "the customer form was closed with the details";
    EXPECT_TRUE(cliente->isVisible());
    EXPECT_EQ(cliente->DBEdit2->text(), QStringLiteral("Bianchi Mario srl"));
    // Confirming in the form that was left open must still write to the database, which shows that
    // its data did not depend on the closed details.
    QTest::mouseClick(cliente->Conferma, Qt::LeftButton);
    EXPECT_EQ(Value(QStringLiteral("SELECT NOMINATIVO FROM CLIENTI WHERE COD_CLI = 10")).toString(),
              QStringLiteral("Bianchi Mario srl"));
    delete form;
}

// What the buyer reads and where the keyboard goes: the requirement list and the orders in
// progress show their quantities with two decimals; after a quantity correction is accepted by
// its key, the keyboard is back in the lines (not on "&Chiudi", where Return would close).
TEST_F(FabbisognoTest, QuantitiesShowTwoDecimalsAndACorrectionGivesTheKeyboardBackToTheLines)
{
    // Both lines of article 100 get the supplier code: 1 is the customer's commitment for the
    // correction, 4 the supplier order for the orders in progress.
    orders::TFFabbisogno *form = MostraConCodiceFornitore({1, 4});
    ASSERT_TRUE(test::Activated(form));
    QTest::mouseClick(form->Aggiorna, Qt::LeftButton);
    ASSERT_TRUE(form->Table1->Locate(QStringLiteral("Codice"), 100));
    QAbstractItemModel *lista = form->DBGrid1->model();
    const int riga = form->DBGrid1->currentIndex().row();
    QStringList mostrati;
    // Columns 3 to 8 are the six quantities. Title and value are joined, so a swapped column fails
    // as clearly as a wrong format.
    for (int c = 3; c < 9; ++c)
        mostrati << lista->headerData(c, Qt::Horizontal).toString() + QLatin1Char(' ') +
                        lista->index(riga, c).data().toString();
    EXPECT_EQ(mostrati, (QStringList{QStringLiteral("Giacenza 4,00"), QStringLiteral("s/Scorta 5,00"),
                                     QStringLiteral("Richiesta 10,00"), QStringLiteral("Ordinato 3,00"),
                                     QStringLiteral("Rit./N.D. 0,00"), QStringLiteral("Esigenza 3,00")}));

    ui::ModalDriver driver;
    QString ordinata;
    // Two expectations for the same window class are used up in turn: this one for the orders in
    // progress opened with F8, the next for the commitments opened with Ctrl+D. The keys below
    // must be pressed in that order.
    driver.Expect<orders::TFDettagli>([&](orders::TFDettagli &d) {
        ASSERT_TRUE(test::Activated(&d));
        ordinata = d.DBGrid1->model()->index(0, 2).data().toString();
        QTest::mouseClick(d.Chiudi, Qt::LeftButton);
    });
    QString tornato;
    driver.Expect<orders::TFDettagli>([&](orders::TFDettagli &d) {
        ASSERT_TRUE(test::Activated(&d));
        d.DBGrid1->setFocus();
        d.Rettifica1->trigger();
        QTest::keyClicks(d.Edit1, QStringLiteral("12"));
        // Alt+A presses the accept button by its shortcut, and the click follows a moment later.
        // Reading the focus or the quantity straight away would still find the old state.
        QTest::keyClick(d.Edit1, Qt::Key_A, Qt::AltModifier);
        // A button pressed by its key shows itself down, and clicks as it comes up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.Accetta->isDown(); }));
        // The name is stored and compared after the window has closed. If nothing in the window
        // has the focus, the text stays empty and the comparison fails.
        if (QWidget *w = d.focusWidget()) tornato = w->objectName();
        EXPECT_EQ(d.Query1->FieldByName(QStringLiteral("PEZZI")).AsFloat(), 12);
        QTest::mouseClick(d.Chiudi, Qt::LeftButton);
    });
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_F8);
    // The details took the activation from the list. It must be active again before the next key,
    // otherwise Ctrl+D would not reach the grid.
    ASSERT_TRUE(test::Activated(form));
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(driver.Errors(), QStringList());
    EXPECT_EQ(ordinata, QStringLiteral("3,00"));
    EXPECT_EQ(tornato, QStringLiteral("DBGrid1"));
    // The corrected 12 must be in the movement itself, not only in the query shown by the details,
    // which is checked before the window closes.
    EXPECT_EQ(Value(QStringLiteral("SELECT CONFEZIONE FROM MAGAZZINO WHERE SERIEMAG = 1")).toDouble(), 12);
    delete form;
}

} // namespace
} // namespace test
