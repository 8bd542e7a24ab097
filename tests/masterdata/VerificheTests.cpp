// The supplier and article checks and the list of received updates.

#include "CatalogoFixture.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "masterdata/Aggiorna.h"
#include "masterdata/VerArt.h"
#include "masterdata/VerArtRegole.h"
#include "masterdata/VerFor.h"
#include "masterdata/VerForRegole.h"
#include "masterdata/VuqRegole.h"
#include "platform/db/Alias.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/CodeBox.h"
#include "support/ActiveWindow.h"
#include "support/DataFolder.h"
#include "support/LimiteContesa.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <QSqlQuery>
#include <QTest>

namespace {

using test::CatalogoTest;

// Adds nothing to the catalogue fixture; it gives the supplier tests a suite of their own.
class VerForTest : public CatalogoTest {};

// Two queries are checked in turn on the same three articles: first which articles the list takes,
// then which suppliers purchases propose for one of them.
TEST_F(VerForTest, ListsArticlesWithoutARealStandardSupplierAndProposesTheirSuppliers)
{
    // The three articles differ in their code row alone: the first has a standard code with
    // supplier 1, the second a standard code with supplier 0, the third a supplier but on an EAN
    // code. The last two must be listed, so both the code type and a supplier other than 0 count.
    Articolo(1, QStringLiteral("A1"), QStringLiteral("Con fornitore"), 1);
    Articolo(2, QStringLiteral("A2"), QStringLiteral("Fornitore zero"), 1);
    Articolo(3, QStringLiteral("A3"), QStringLiteral("Solo EAN"), 1);
    Codice(10, 1, QStringLiteral("X1"), QStringLiteral("<Standard>"), 1);
    Codice(11, 2, QStringLiteral("X2"), QStringLiteral("<Standard>"), 0);
    Codice(12, 3, QStringLiteral("8001234567895"), QStringLiteral("EAN"), 2);
    QStringList codici;
    // The SQL comes without an order, so the test appends one to compare a fixed sequence. "order
    // by 1" counts columns from 1 while value(1) counts from 0, so the rows are sorted on the
    // first column and the article code is read from the second.
    QSqlQuery lista =
        Dati->Database2->Run(masterdata::SqlArticoliSenzaFornitore() + QStringLiteral(" order by 1"));
    while (lista.next())
        codici << lista.value(1).toString();
    EXPECT_EQ(codici, (QStringList{QStringLiteral("A2"), QStringLiteral("A3")}));

    // Bought from two suppliers; another article's purchase does not count.
    Movimento(20, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 2, QDate(2026, 1, 5), 3, 1, 5.0);
    // Movement 21 is a purchase of article 3 from supplier 1, and movement 22 has the same
    // supplier and date but article 1. Article 3 must therefore get two suppliers, not three
    // entries.
    Movimento(21, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 1, QDate(2026, 2, 5), 3, 1, 5.0);
    Movimento(22, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 1, QDate(2026, 2, 5), 1, 1, 5.0);
    const auto fornitori = masterdata::FornitoriAcquisto(*Dati->Database2, 3);
    // Asserted rather than expected, because at(0) below needs a filled list.
    ASSERT_EQ(fornitori.size(), 2);
    EXPECT_EQ(fornitori.at(0).nominativo, QStringLiteral("Bianchi Forniture")); // the first the server gives
    // Article 2 has a code row but no purchase, so the proposal is empty: suppliers come from the
    // movements, not from the code rows.
    EXPECT_TRUE(masterdata::FornitoriAcquisto(*Dati->Database2, 2).isEmpty());
}

// Covers both ways RegistraFornitore stores a supplier. Article 2 has a standard row with supplier
// 0, which is filled in place; article 3 has no code row, so one is added.
TEST_F(VerForTest, ASupplierLessCodeRowIsReusedElseANewRowTakesTheCounter)
{
    Articolo(2, QStringLiteral("A2"), QStringLiteral("Fornitore zero"), 1);
    Articolo(3, QStringLiteral("A3"), QStringLiteral("Nuovo"), 1);
    Codice(11, 2, QStringLiteral("X2"), QStringLiteral("<Standard>"), 0);
    const QDate oggi(2026, 6, 1);
    masterdata::RegistraFornitore(*Dati->Database2, {2, QStringLiteral("A2")}, QStringLiteral("X2"), 1,
                                  QStringLiteral("EUR"), oggi);
    masterdata::RegistraFornitore(*Dati->Database2, {3, QStringLiteral("A3")}, QStringLiteral("N3"), 2,
                                  QStringLiteral("EUR"), oggi);
    // Joins the columns into one string, so a single comparison checks the whole row. In SQL a
    // null operand makes the whole concatenation null, so a column left unset also fails the
    // comparison.
    auto riga = [this](const QString &idFor) {
        return Committed(QStringLiteral(
                             "select cod_alt || '/' || cod_art || '/' || cod_for || '/' || tipocodice || "
                             "'/' || periferica || '/' || lottomin || '/' || flagpresente from listfor "
                             "where id_for=?"),
                         {idFor})
            .toString();
    };
    // The reused row keeps its number 11 and its code X2, and its supplier goes from 0 to 1.
    EXPECT_EQ(riga(QStringLiteral("X2")), QStringLiteral("11/2/1/<Standard>/Manuale/1.000000000000000/N"));
    // The new row is numbered 1001 rather than following on from row 11, and carries the same
    // fixed values as the reused one: Manuale, a minimum lot of 1 and N.
    EXPECT_EQ(riga(QStringLiteral("N3")), QStringLiteral("1001/3/2/<Standard>/Manuale/1.000000000000000/N"));
    // One row existed and one was added. A count of 3 would mean that article 2 got a second row
    // instead of having its own filled in.
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from listfor")).toInt(), 2);
}

// The caller may already have a transaction open. RegistraFornitore must then join it and leave
// the commit to the caller, so that its row stands or falls with the caller's other writes.
TEST_F(VerForTest, WritesIntoTheTransactionOpenOnTheMainConnection)
{
    Articolo(3, QStringLiteral("A3"), QStringLiteral("Nuovo"), 1);
    Dati->Database2->StartTransaction();
    masterdata::RegistraFornitore(*Dati->Database2, {3, QStringLiteral("A3")}, QStringLiteral("N3"), 2,
                                  QStringLiteral("EUR"), QDate(2026, 6, 1));
    // Read after the registration and before the rollback: a count of 1 here would mean the call
    // had committed the caller's transaction.
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from listfor")).toInt(), 0);
    Dati->Database2->Rollback();
    // The rollback takes the new row with it, so nothing of the registration outlives the caller's
    // decision.
    EXPECT_EQ(Pending(QStringLiteral("select count(*) from listfor")).toInt(), 0);
}

// Drives the form through its handlers: the proposal that follows the current row, the menu item
// that opens the choice to every supplier, a refused confirmation and an accepted one.
TEST_F(VerForTest, TheFormProposesTheFirstSupplierAndRegistersOnConfirmation)
{
    Articolo(2, QStringLiteral("A2"), QStringLiteral("Mai comprato"), 1);
    Articolo(3, QStringLiteral("A3"), QStringLiteral("Comprato"), 1);
    Movimento(20, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 2, QDate(2026, 1, 5), 3, 1, 5.0);
    TVerFor form(nullptr);
    form.show();
    // The number in the title is the count of articles still listed. It starts at 2, as neither
    // article has a code row, and falls to 1 at the end of the test.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Verifica Fornitori (2)"));
    // Moving to the row is what fills the edit and the look-up: the article's code goes into Edit1
    // and supplier 2, from its one purchase, becomes the key.
    ASSERT_TRUE(form.Query1->Locate(QStringLiteral("COD_ART"), 3));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("A3"));
    EXPECT_EQ(form.DBLookupComboBox1->KeyValue().toInt(), 2);
    form.TuttiFornitori1->trigger(); // every supplier, none chosen
    EXPECT_TRUE(form.DBLookupComboBox1->KeyValue().isNull());
    // Supplier 1 did not sell this article, so this choice is possible only after the menu item
    // above has widened the list.
    form.DBLookupComboBox1->SetKeyValue(1);
    {
        // The answer must be queued before the click, because the question is asked and answered
        // inside Button1Click. The block ends this script before the next one is made.
        ui::DialogScript script;
        script.Answer(ui::mrNo); // the choice is dropped, nothing written
        form.Button1Click();
        EXPECT_EQ(script.Last().text, QStringLiteral("Confermi variazione per il record corrente?"));
    }
    EXPECT_EQ(Pending(QStringLiteral("select count(*) from listfor")).toInt(), 0);
    // The row is located again so that the second confirmation concerns article 3, whatever row
    // the refusal left current.
    ASSERT_TRUE(form.Query1->Locate(QStringLiteral("COD_ART"), 3));
    form.DBLookupComboBox1->SetKeyValue(2);
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        form.Button1Click();
    }
    // The row is looked up by the code A3 as well: no supplier code was typed, so the article's
    // own code, shown in Edit1, is what gets stored.
    EXPECT_EQ(
        Committed(QStringLiteral("select cod_for from listfor where cod_art=3 and id_for='A3'")).toInt(), 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Verifica Fornitori (1)"));
}

// In the shown window the supplier is typed: an article bought before takes only the suppliers it
// was bought from (a name's start, or F4 for the list); one never bought takes any. Enter
// registers the supplier typed, after the confirmation.
TEST_F(VerForTest, SupplierIsTypedAmongThoseBoughtFromAndEnterRegistersIt)
{
    Articolo(2, QStringLiteral("A2"), QStringLiteral("Mai comprato"), 1);
    Articolo(3, QStringLiteral("A3"), QStringLiteral("Comprato"), 1);
    Movimento(20, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 2, QDate(2026, 1, 5), 3, 1, 5.0);
    TVerFor form(nullptr);
    form.show();
    // Focus and key events need a window that is really on screen, so the test waits for it before
    // it types.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.Query1->Locate(QStringLiteral("COD_ART"), 3));
    // The text is the name of supplier 2, the one article 3 was bought from.
    EXPECT_EQ(form.DBLookupComboBox1->Text(), QStringLiteral("Verdi Utensili"));
    QLineEdit *fornitore = form.DBLookupComboBox1->CodeEdit();
    fornitore->setFocus();
    {
        ui::DialogScript script;
        fornitore->selectAll();
        // "Bia" starts the name of Bianchi Forniture, which exists as supplier 1 but did not sell
        // article 3. It must be refused just like an unknown name.
        QTest::keyClicks(fornitore, QStringLiteral("Bia"));
        QTest::keyClick(fornitore, Qt::Key_Return);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: Bia")});
    }
    // A refused entry leaves the earlier choice in place, so the key is still 2 and not empty.
    EXPECT_EQ(form.DBLookupComboBox1->KeyValue().toInt(), 2);
    fornitore->selectAll();
    QTest::keyClicks(fornitore, QStringLiteral("V"));
    QTest::keyClick(fornitore, Qt::Key_F4);
    // The list exists after F4 has opened it, hence the check for null before its count is read.
    // It holds one entry, the one supplier article 3 was bought from.
    QListWidget *lista = form.DBLookupComboBox1->List();
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->count(), 1);
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_EQ(form.DBLookupComboBox1->KeyValue().toInt(), 2);
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }
    EXPECT_EQ(Committed(QStringLiteral("select cod_for from listfor where cod_art=3")).toInt(), 2);
    // Once registered, article 3 leaves the list and article 2 becomes current. It was not bought
    // before, so the look-up is empty and proposes nothing.
    ASSERT_EQ(form.Edit1->text(), QStringLiteral("A2"));
    EXPECT_TRUE(form.DBLookupComboBox1->KeyValue().isNull());
    // The button was clicked in between, so the focus is put back on the edit before typing goes
    // on.
    fornitore->setFocus();
    {
        ui::DialogScript script;
        // The answer is queued before the keys, because Return both takes the supplier and asks
        // for the confirmation within the same key event.
        script.Answer(ui::mrYes);
        QTest::keyClicks(fornitore, QStringLiteral("Bia"));
        QTest::keyClick(fornitore, Qt::Key_Return);
        // The confirmation is the one dialog shown. The same "Bia" that was refused for article 3
        // is accepted here, because an article without purchases takes any supplier.
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Confermi variazione per il record corrente?")});
    }
    EXPECT_EQ(Committed(QStringLiteral("select cod_for from listfor where cod_art=2")).toInt(), 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Verifica Fornitori (0)"));
}

// Five articles that differ in what the review list filters on: code prefix, lock and review date.
// The tests below count on this exact mix, so a change here moves their expected lists and title
// counts.
class VerArtTest : public CatalogoTest {
protected:
    void SetUp() override
    {
        CatalogoTest::SetUp();
        Articolo(1, QStringLiteral("ANAG001"), QStringLiteral("Provvisorio"), 1);
        Articolo(2, QStringLiteral("ANAG002"), QStringLiteral("Bloccato"), 1);
        Articolo(3, QStringLiteral("VITE"), QStringLiteral("Non provvisorio"), 2);
        Articolo(4, QStringLiteral("ANAG004"), QStringLiteral("Rivisto"), 1);
        Articolo(5, QStringLiteral("O'BRIEN"), QStringLiteral("Con apice"), 1);
        Exec(QStringLiteral("UPDATE ARTICOLI SET BLINDATO = 'S' WHERE COD_ART = 2"));
        // Article 4 has a real review date and so is missing from every list the tests expect.
        Exec(QStringLiteral("UPDATE ARTICOLI SET DATAMAN = '2026-01-01' WHERE COD_ART = 4"));
        // The date 1899-12-30 counts as no review at all: article 3 carries it and is still listed
        // among those to review.
        Exec(QStringLiteral("UPDATE ARTICOLI SET DATAMAN = '1899-12-30' WHERE COD_ART = 3"));
        // Gives the articles the code rows 11 to 15 with the codes P1 to P5, all from supplier 1.
        // Article 1 therefore has row 11 and code P1, which later tests expect by value.
        for (int art = 1; art <= 5; ++art)
            Codice(10 + art, art, QStringLiteral("P%1").arg(art), QStringLiteral("<Standard>"), 1);
    }
    // Runs the list query as the form would and returns the article codes in the order received.
    // The text must be set before PreparaVerificaArticoli binds the search and the lock filter to
    // it, and both come before Open.
    QStringList Lista(bool nascondi, const QString &ricerca, bool nonBloccati)
    {
        db::Query lista(Dati->Database2);
        lista.SetSQL(masterdata::SqlVerificaArticoli(nascondi));
        masterdata::PreparaVerificaArticoli(lista, ricerca, nonBloccati);
        lista.Open();
        QStringList codici;
        for (; !lista.Eof(); lista.Next())
            codici << lista.FieldByName(QStringLiteral("ID_ART")).AsString();
        return codici;
    }
};

TEST_F(VerArtTest, SearchListsUnreviewedArticlesByBoundPrefix)
{
    struct Case {
        const char *name;
        bool nascondi;
        QString ricerca;
        bool nonBloccati;
        QStringList codici;
    };
    // The expected lists are in code order. ANAG002 is locked and shows up when nonBloccati is
    // false; ANAG004 is already reviewed and is in none of them. With the prefix ANAG and unlocked
    // articles wanted, ANAG001 alone is left.
    const QList<Case> cases{
        {"provisional, unlocked", false, QStringLiteral("ANAG"), true, {QStringLiteral("ANAG001")}},
        {"provisional, locked too",
         false,
         QStringLiteral("ANAG"),
         false,
         {QStringLiteral("ANAG001"), QStringLiteral("ANAG002")}},
        {"empty: every unreviewed article",
         false,
         QString(),
         true,
         {QStringLiteral("ANAG001"), QStringLiteral("O'BRIEN"), QStringLiteral("VITE")}},
        {"with departments",
         true,
         QString(),
         false,
         {QStringLiteral("ANAG001"), QStringLiteral("ANAG002"), QStringLiteral("O'BRIEN"),
          QStringLiteral("VITE")}},
        {"a quote is data", false, QStringLiteral("O'B"), true, {QStringLiteral("O'BRIEN")}},
        {"an underscore is still a wildcard", false, QStringLiteral("V_TE"), true, {QStringLiteral("VITE")}},
    };
    for (const Case &c : cases) {
        // Names the failing case in the output, since every case fails on the same line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lista(c.nascondi, c.ricerca, c.nonBloccati), c.codici);
    }
}

// A code that is missing or in use comes back as a result value, while an article changed since it
// was read raises ItemTaken. Callers have to handle both.
TEST_F(VerArtTest, ReviewWritesCodeDatesAndDepartmentOrRefuses)
{
    using masterdata::EsitoRevisione;
    const QDate oggi(2026, 6, 1);
    db::Database &main = *Dati->Database2;
    struct Case {
        const char *name;
        int codArt;
        QString letto; // the code the list showed
        QString codice;
        EsitoRevisione esito;
    };
    // The cases run in this order on one database. The two refusals must leave article 1 as
    // ANAG001, because the third case passes that as the code the list showed. The last case shows
    // that an article's own code does not count as taken.
    const QList<Case> cases{
        {"another article's code", 1, QStringLiteral("ANAG001"), QStringLiteral("VITE"),
         EsitoRevisione::CodiceEsistente},
        {"empty code", 1, QStringLiteral("ANAG001"), QStringLiteral("  "), EsitoRevisione::CodiceMancante},
        {"new code", 1, QStringLiteral("ANAG001"), QStringLiteral("MART-1"), EsitoRevisione::Registrata},
        {"its own code", 3, QStringLiteral("VITE"), QStringLiteral("VITE"), EsitoRevisione::Registrata},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fifth argument is the department: 2 moves article 1 out of department 1, which the
        // joined row further down confirms.
        EXPECT_EQ(masterdata::RegistraRevisione(main, c.codArt, c.letto, c.codice, 2, oggi), c.esito);
    }
    // A list read before the review: the article reviewed since keeps its review.
    try {
        // Article 1 is MART-1 by now, so the code ANAG001 passed as read no longer matches the
        // stored one and the review must be refused.
        masterdata::RegistraRevisione(main, 1, QStringLiteral("ANAG001"), QStringLiteral("ALTRO"), 1, oggi);
        // Reached when no exception is raised. The try block stands in for EXPECT_THROW because
        // the message is checked as well.
        ADD_FAILURE() << "an article reviewed since the list was read was reviewed again";
    } catch (const db::ItemTaken &presa) {
        EXPECT_EQ(presa.Message(),
                  QStringLiteral("L'articolo ANAG001 è stato verificato o cambiato da un'altra "
                                 "postazione: aggiornare la lista."));
    }
    // The row still holds the first review: code MART-1 and department 2, not the ALTRO and 1 of
    // the refused attempt, with both dates set to the review day.
    EXPECT_EQ(
        Committed(QStringLiteral("select id_art || '/' || cod_rep || '/' || cast(dataman as date) || '/' || "
                                 "cast(ult_var as date) from articoli where cod_art=1"))
            .toString(),
        QStringLiteral("MART-1/2/2026-06-01/2026-06-01"));
    EXPECT_EQ(
        Committed(QStringLiteral("select cast(dataman as date) from articoli where cod_art=3")).toDate(),
        oggi);
    // Articles 1 and 3 have just been reviewed, 4 was before, and 2 is locked, which leaves
    // article 5.
    EXPECT_EQ(Lista(false, QString(), true), (QStringList{QStringLiteral("O'BRIEN")}));
}

// Follows one article through two stock levels to show which purchases the costs are taken from,
// then checks the VAT rate of another department and the profile switch.
TEST_F(VerArtTest, PriceProposalsUseDepartmentVatStockAndPurchaseCosts)
{
    const QDate oggi(2026, 6, 1);
    // No stock: priced on 1; the last purchase costs 6, the one before 4.
    Movimento(30, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 1, QDate(2026, 1, 5), 1, 2, 4.0);
    // With this purchase 2 + 3 pieces have come in, and the sale below takes 5 out, so the stock
    // is 0.
    Movimento(31, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 1, QDate(2026, 2, 5), 1, 3, 6.0);
    Movimento(32, QStringLiteral("VEN"), QStringLiteral("Clienti"), 1, QDate(2026, 3, 5), 1, 5, 9.0);
    auto p = masterdata::PreparaProposte(1, oggi);
    EXPECT_EQ(p.aliquotaIva, 22);
    EXPECT_DOUBLE_EQ(p.quantita, 1);
    // The latest purchase by date gives the last cost: 6 of February, not 4 of January. With a
    // quantity of 1 the stock cost and the purchase value are 6 too.
    EXPECT_EQ(p.ultimoCosto, Money::FromDouble(6));
    EXPECT_EQ(p.costoScorte, Money::FromDouble(6));
    EXPECT_EQ(p.valoreAcquisto, Money::FromDouble(6));
    // The number of the article's code row, 10 + 1 from SetUp.
    EXPECT_EQ(p.codAlt, 11);

    // Stock of 4 spread over both purchases: (3 x 6 + 1 x 4) / 4 = 5.5 a unit.
    Movimento(34, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 1, QDate(2026, 1, 1), 1, 4, 4.0);
    p = masterdata::PreparaProposte(1, oggi);
    EXPECT_DOUBLE_EQ(p.quantita, 4);
    EXPECT_EQ(p.costoScorte, Money::FromDouble(5.5));
    // The value of the whole stock, 4 x 5.5 = 22, not the cost of one unit.
    EXPECT_EQ(p.valoreAcquisto, Money::FromDouble(22));
    EXPECT_EQ(masterdata::PreparaProposte(3, oggi).aliquotaIva, 4); // department "Sementi"

    // A profile that may not change sale prices does not start the walk.
    EXPECT_TRUE(masterdata::ListiniModificabili());
    // Set after the proposals, so that those are computed under a profile that may change prices.
    app::CurrentSession().flags.bloccoListiniArticoli = true;
    EXPECT_FALSE(masterdata::ListiniModificabili());
}

// Takes one article through a refused code and then an accepted one on the same open form, to show
// that a refusal loses neither the row nor the chance to correct the code.
TEST_F(VerArtTest, TheFormRefusesAnotherArticlesCodeAndReviewsTheCurrentOne)
{
    TVerArt form(nullptr);
    form.show();
    form.Edit1->setText(QStringLiteral("ANAG"));
    // Unchecked, the box lets locked articles in, so ANAG finds ANAG001 and the locked ANAG002,
    // hence the 2 in the title.
    form.CheckBox1->setChecked(false);
    form.Cerca();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Verifica Articoli (2)"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("ANAG001"));
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("P1")); // the supplier's product code
    // VITE is the code of article 3, so confirming it for article 1 must be refused with a
    // message.
    form.Edit3->setText(QStringLiteral("VITE"));
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        form.Button2Click();
        EXPECT_EQ(script.Last().text, QStringLiteral("Codice articolo già esistente."));
    }
    EXPECT_EQ(Committed(QStringLiteral("select id_art from articoli where cod_art=1")).toString(),
              QStringLiteral("ANAG001"));
    form.Edit3->setText(QStringLiteral("MART-1"));
    form.Button2Click();
    EXPECT_EQ(Committed(QStringLiteral("select id_art from articoli where cod_art=1")).toString(),
              QStringLiteral("MART-1"));
    // The reviewed article leaves the list, whose count goes from 2 to 1, and the next one becomes
    // current without another search.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Verifica Articoli (1)"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("ANAG002"));
}

// The walk opens one price form per article. Accepting locks the article and goes on to the next;
// the stop button ends the walk and leaves the current article unlocked.
TEST_F(VerArtTest, TheWalkLocksAcceptedPricesAndEndsOnStop)
{
    TVerArt form(nullptr);
    form.show();
    form.Cerca(); // empty "Ricerca", unlocked only: ANAG001, O'BRIEN, VITE
    // The expected forms are queued before the walk starts, because ImpostaListino1Click returns
    // after the last modal form has closed. They are met in the order given.
    ui::ModalDriver driver;
    driver.Expect<TFAggiorna>([](TFAggiorna &aggiorna) {
        EXPECT_EQ(aggiorna.Label5->text(), QStringLiteral("ANAG001"));
        EXPECT_TRUE(aggiorna.Label2->text().startsWith(QStringLiteral("Costo Scorte")));
        EXPECT_TRUE(aggiorna.Button3->isHidden());
        aggiorna.Button1->click(); // "&Accetta"
    });
    driver.Expect<TFAggiorna>([](TFAggiorna &aggiorna) {
        EXPECT_EQ(aggiorna.Label5->text(), QStringLiteral("O'BRIEN"));
        aggiorna.Button5->click(); // "Interro&mpi"
    });
    form.ImpostaListino1Click();
    // Zero means both queued handlers were used, so the walk did reach the second article.
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(driver.ShownForms().size(), 2); // VITE is not reached
    EXPECT_EQ(Committed(QStringLiteral("select blindato from articoli where cod_art=1")).toString(),
              QStringLiteral("S"));
    // The lock is still null, not 'S': showing an article in the walk does not lock it, accepting
    // its price does.
    EXPECT_TRUE(Committed(QStringLiteral("select blindato from articoli where cod_art=5")).isNull());
    EXPECT_EQ(form.windowTitle(),
              QStringLiteral("Verifica Articoli (2)")); // the locked article left the list
    // Stopping half-way must not leave a transaction open on the main connection, where later
    // writes would join it.
    EXPECT_FALSE(Dati->Database2->InTransaction());
}

// The list shows an article once per supplier code; the walk still proposes it once.
TEST_F(VerArtTest, TheWalkProposesAnArticleListedTwiceOnce)
{
    // A second standard code for article 1. The list has a row per code, so ANAG001 now fills two
    // rows.
    Codice(21, 1, QStringLiteral("P1B"), QStringLiteral("<Standard>"), 1);
    TVerArt form(nullptr);
    form.show();
    ASSERT_TRUE(test::Activated(&form));
    QTest::keyClicks(form.Edit1, QStringLiteral("ANAG"));
    QTest::mouseClick(form.Button1, Qt::LeftButton); // "&Trova"
    // Two rows of one article: ANAG002 is locked and ANAG004 reviewed, so neither adds to the
    // count.
    ASSERT_EQ(form.windowTitle(), QStringLiteral("Verifica Articoli (2)"));
    ui::ModalDriver driver;
    driver.Expect<TFAggiorna>([](TFAggiorna &aggiorna) {
        EXPECT_EQ(aggiorna.Label5->text(), QStringLiteral("ANAG001"));
        aggiorna.Button1->click(); // "&Accetta"
    });
    form.DBGrid1->setFocus();
    // F6 pressed in the grid starts the walk, which is why the grid takes the focus first.
    QTest::keyClick(form.DBGrid1, Qt::Key_F6);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(driver.ShownForms().size(), 1);
    // One acceptance locks the article and removes both of its rows, so the count goes from 2
    // straight to 0.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Verifica Articoli (0)"));
}

TEST_F(VerArtTest, AProfileThatMayNotChangePricesDoesNotStartTheWalk)
{
    // The flag is set before the form is built, so the form has it from the start.
    app::CurrentSession().flags.bloccoListiniArticoli = true;
    TVerArt form(nullptr);
    form.show();
    form.Cerca();
    ui::ModalDriver driver; // no form expected
    form.ImpostaListino1Click();
    // An empty list shows that the click opened no price form, and the empty error list below that
    // the driver met nothing unexpected.
    EXPECT_TRUE(driver.ShownForms().isEmpty());
    EXPECT_TRUE(driver.Errors().isEmpty());
}

class VuqTest : public CatalogoTest {};

// The received updates are read from the local database. The three rows are chosen so that each
// percentage has a base of 0 in at least one of them, and so that the filters pick different
// pairs.
TEST_F(VuqTest, PercentagesOfAZeroOldPriceAreEmptyAndFiltersSelectRows)
{
    db::Database &local = *Dati->Database3;
    // C1 has old and new values throughout, C2 has no old prices, and C3 has sale prices without
    // purchase prices and an article code of 0.
    for (const QVariantList &row : QList<QVariantList>{
             {1, QStringLiteral("C1"), QStringLiteral("Uno"), 1, 10.0, 11.0, 20.0, 22.0, 25.0,
              QStringLiteral("Variato")},
             {2, QStringLiteral("C2"), QStringLiteral("Due"), 2, 0.0, 5.0, 0.0, 0.0, 8.0,
              QStringLiteral("Nuovo")},
             {0, QStringLiteral("C3"), QStringLiteral("Tre"), 1, 0.0, 0.0, 4.0, 5.0, 5.0,
              QStringLiteral("Variato")},
         })
        local.Run(QStringLiteral(
                      "insert into Variazioni (Cod_Art, Id_For, Descrizione, Reparto, OAcquisto, NAcquisto, "
                      "OVendita, NVendita, IVendita, Flag, Divisa) values (?,?,?,?,?,?,?,?,?,?,'EUR')"),
                  row);
    using masterdata::FiltroVuq;
    using masterdata::OrdineVuq;
    // Opens the list for one filter and order and turns each row into text. CampiAggiornamenti
    // prepares the query before its SQL is set, and the loop then reads the percentages by field
    // name.
    auto lista = [&](FiltroVuq filtro, OrdineVuq ordine, bool disc) {
        db::Query query(&local);
        masterdata::CampiAggiornamenti(query);
        query.SetSQL(masterdata::SqlAggiornamenti(filtro, ordine, disc));
        query.Open();
        QStringList righe;
        // Null is tested before the value is read, so a percentage that cannot be computed prints
        // as "-" and is not mistaken for 0.00, a price that did not change.
        for (; !query.Eof(); query.Next())
            righe << QStringLiteral("%1 %2 %3 %4")
                         .arg(query.FieldByName(QStringLiteral("ID_FOR")).AsString(),
                              query.FieldByName(QStringLiteral("DACQ")).IsNull()
                                  ? QStringLiteral("-")
                                  : QString::number(query.FieldByName(QStringLiteral("DACQ")).AsFloat(), 'f',
                                                    2),
                              query.FieldByName(QStringLiteral("DVEND")).IsNull()
                                  ? QStringLiteral("-")
                                  : QString::number(query.FieldByName(QStringLiteral("DVEND")).AsFloat(), 'f',
                                                    2),
                              query.FieldByName(QStringLiteral("DRIC")).IsNull()
                                  ? QStringLiteral("-")
                                  : QString::number(query.FieldByName(QStringLiteral("DRIC")).AsFloat(), 'f',
                                                    2));
        return righe;
    };
    // For C1 the purchase goes from 10 to 11 and the sale from 20 to 22, both 10%; the last figure
    // is (25 - 11) / 11 = 127.27%. C2 has no old prices, but (8 - 5) / 5 still gives 60%. C3 is
    // not among the rows of this filter.
    EXPECT_EQ(lista(FiltroVuq::Tutti, OrdineVuq::Codice, false),
              (QStringList{QStringLiteral("C1 10.00 10.00 127.27"), QStringLiteral("C2 - - 60.00")}));
    // Both rows have a changed purchase price; the last argument turns the code order round.
    EXPECT_EQ(lista(FiltroVuq::Acquisto, OrdineVuq::Codice, true),
              (QStringList{QStringLiteral("C2 - - 60.00"), QStringLiteral("C1 10.00 10.00 127.27")}));
    // C3 goes from 4 to 5, which is 25%, and comes before the 10% of C1. Its new purchase price is
    // 0, so the last figure is empty. C2 has no sale price change and drops out.
    EXPECT_EQ(lista(FiltroVuq::Vendita, OrdineVuq::VarVendita, true),
              (QStringList{QStringLiteral("C3 - 25.00 -"), QStringLiteral("C1 10.00 10.00 127.27")}));
}

// Two workstations on the server with the article checks' lists read: a supplier given or a review
// made on one is not given or made again from the other's stale list, and two reviews giving one
// new code at the same moment store it on one article only.
class VerifichePostazioni : public ::testing::Test {
protected:
    // Workstation A is the plain connection m_altra, B is a full TDati opened on the same server
    // database. A creates the rows before B is opened, so B starts from committed data.
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp at once but TearDown still runs, so TearDown has to cope with
        // members that were not created.
        if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
        m_cartella = std::make_unique<test::TempDataFolder>();
        const db::Alias alias =
            test::MakeServerDatabase(QStringLiteral("verifiche.fdb"), CompanySchemaScripts());
        m_altra = std::make_unique<db::Database>(QStringLiteral("PostazioneA"));
        m_altra->SetAlias(alias);
        m_altra->Open();
        // The PUNTATORI row is added when the table is empty, so it is not doubled. The articles
        // get no review date and, apart from the first, no code row.
        for (const char *sql : {
                 "INSERT INTO PUNTATORI (DIVISA) SELECT 'EUR' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 "
                 "FROM "
                 "PUNTATORI)",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'F1', 'Calce Srl')",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (3, 'F3', 'Edil Spa')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'ANAG001', 'CONS')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (2, 'ANAG002', 'KIT01')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (3, 'ANAG003', 'Terzo')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (4, 'ANAG004', 'Quarto')",
                 // CONS's code row without a supplier.
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE) VALUES (50, 1, 'CONS', "
                 "0, "
                 "'<Standard>')",
             })
            m_altra->ExecSQL(QString::fromUtf8(sql));
        // The session is shared by the whole process, so what an earlier test set in it is cleared
        // before B is built.
        app::CurrentSession().Reset();
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        // Drops the part of the alias up to the first colon and passes on what follows. Without a
        // colon indexOf gives -1, so mid starts at 0 and the whole text is passed.
        test::ApriPostazioneSuServer(*m_dati,
                                     alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1));
    }
    void TearDown() override
    {
        // The global pointer is cleared before the object goes, so that it does not point at a
        // destroyed TDati.
        Dati = nullptr;
        m_dati.reset();
    }
    // Reads through A how many standard rows with a supplier the article has and the lowest
    // supplier number among them: "1/1" is one row with supplier 1. With no such row MIN is null,
    // and so is the joined text.
    QString Standard(int codArt)
    {
        return m_altra
            ->SelectValue(
                QStringLiteral("SELECT COUNT(*) || '/' || MIN(COD_FOR) FROM LISTFOR WHERE COD_ART = ? "
                               "AND TIPOCODICE = '<Standard>' AND COD_FOR <> 0"),
                {codArt})
            .toString();
    }
    QString Codice(int codArt)
    {
        return m_altra->SelectValue(QStringLiteral("SELECT ID_ART FROM ARTICOLI WHERE COD_ART = ?"), {codArt})
            .toString();
    }

    // Declared first and so destroyed last, after both workstations have let go of their
    // connections.
    std::unique_ptr<test::TempDataFolder> m_cartella;
    std::unique_ptr<db::Database> m_altra;
    std::unique_ptr<TDati> m_dati;
    const QDate m_oggi{2026, 6, 1};
};

TEST_F(VerifichePostazioni, ASupplierGivenElsewhereIsNotGivenAgainFromAStaleList)
{
    db::Database &b = *m_dati->Database2;
    // CONS: A gives supplier 1 to the row without a supplier; B's list still shows the article.
    masterdata::RegistraFornitore(*m_altra, {1, QStringLiteral("ANAG001")}, QStringLiteral("CONS"), 1,
                                  QStringLiteral("EUR"), m_oggi);
    // B tries supplier 3 on the row A has just filled. Nothing told B of the change, so the check
    // has to be made against the stored row at the time of writing.
    EXPECT_THROW(masterdata::RegistraFornitore(b, {1, QStringLiteral("ANAG001")}, QStringLiteral("CONS"), 3,
                                               QStringLiteral("EUR"), m_oggi),
                 db::ItemTaken);
    // Still one row and still supplier 1: the refused call neither replaced the supplier nor added
    // a row.
    EXPECT_EQ(Standard(1), QStringLiteral("1/1"));
    // KIT01: A appended its standard row; B's stale list does not append a second one.
    m_altra->ExecSQL(
        QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE) VALUES "
                       "(60, 2, 'K1', 1, '<Standard>')"));
    try {
        masterdata::RegistraFornitore(b, {2, QStringLiteral("ANAG002")}, QStringLiteral("K3"), 3,
                                      QStringLiteral("EUR"), m_oggi);
        ADD_FAILURE() << "a second standard supplier was stored";
    } catch (const db::ItemTaken &presa) {
        EXPECT_EQ(presa.Message(), QStringLiteral("L'articolo ANAG002 ha già un fornitore standard o è stato "
                                                  "cambiato da un'altra postazione: aggiornare la lista."));
    }
    EXPECT_EQ(Standard(2), QStringLiteral("1/1"));
    // At the same moment: while A's posting is under way, B's is refused and writes nothing.
    {
        // Keeps A's registration uncommitted, as RegistraFornitore joins the open transaction,
        // while B tries the same article from its own connection.
        db::Transaction sospesa(*m_altra);
        masterdata::RegistraFornitore(*m_altra, {3, QStringLiteral("ANAG003")}, QStringLiteral("T1"), 1,
                                      QStringLiteral("EUR"), m_oggi);
        EXPECT_THROW(masterdata::RegistraFornitore(b, {3, QStringLiteral("ANAG003")}, QStringLiteral("T3"), 3,
                                                   QStringLiteral("EUR"), m_oggi),
                     db::Error);
        // After the refusal B must have closed the transaction it began, or its next write would
        // run inside it.
        EXPECT_FALSE(b.InTransaction());
        sospesa.Commit();
    }
    EXPECT_EQ(Standard(3), QStringLiteral("1/1"));
}

TEST_F(VerifichePostazioni, AReviewIsMadeOnceAndANewCodeNamesOneArticle)
{
    using masterdata::EsitoRevisione;
    db::Database &b = *m_dati->Database2;
    // A renames article 1 to NUOVO1, which sets up two separate conflicts for B: the code is now
    // in use, and article 1 is no longer as B read it.
    EXPECT_EQ(masterdata::RegistraRevisione(*m_altra, 1, QStringLiteral("ANAG001"), QStringLiteral("NUOVO1"),
                                            0, m_oggi),
              EsitoRevisione::Registrata);
    // B's list read before: the same code on another article, and another review of the same one.
    EXPECT_EQ(
        masterdata::RegistraRevisione(b, 2, QStringLiteral("ANAG002"), QStringLiteral("NUOVO1"), 0, m_oggi),
        EsitoRevisione::CodiceEsistente);
    EXPECT_THROW(
        masterdata::RegistraRevisione(b, 1, QStringLiteral("ANAG001"), QStringLiteral("ALTRO"), 0, m_oggi),
        db::ItemTaken);
    EXPECT_EQ(Codice(1), QStringLiteral("NUOVO1"));
    EXPECT_EQ(Codice(2), QStringLiteral("ANAG002"));
    // A's review of NUOVO2 under way (its code held, article 3 written): B's NUOVO2 on article 4
    // waits for it and is refused past the bound, writing nothing.
    {
        // Holds the code's row in REVISIONECODICI as well as the article's, uncommitted until the
        // end of the block. B works on article 4, so the code's row is what the two have in
        // common.
        const test::RigheTenute tenute(
            *m_altra, QStringLiteral("EXECUTE BLOCK AS BEGIN UPDATE OR INSERT INTO REVISIONECODICI (ID_ART, "
                                     "COD_ART) VALUES ('NUOVO2', 3) MATCHING (ID_ART); UPDATE ARTICOLI SET "
                                     "ID_ART = 'NUOVO2', DATAMAN = CURRENT_DATE WHERE COD_ART = 3; END"));
        // Article 4 is unchanged since B read it, so the refusal comes from waiting for the held
        // code, not from an outdated list.
        EXPECT_THROW(masterdata::RegistraRevisione(b, 4, QStringLiteral("ANAG004"), QStringLiteral("NUOVO2"),
                                                   0, m_oggi),
                     app::ContesaScaduta);
    }
    EXPECT_EQ(Codice(4), QStringLiteral("ANAG004"));
    // Counted in the table itself: after B's refused attempt the code NUOVO1 belongs to one
    // article.
    EXPECT_EQ(
        m_altra->SelectValue(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI WHERE ID_ART = 'NUOVO1'")).toInt(),
        1);
}

} // namespace
