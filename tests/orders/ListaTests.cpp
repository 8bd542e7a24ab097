// The order and commitment requests: prices, postings, failures, and the request window driven
// from "Segnala..." as a user drives it.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"
#include "support/Mouse.h"

#include "app/ApertureArticolo.h"
#include "app/Cassa.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "masterdata/Clienti.h"
#include "orders/Acconti.h"
#include "orders/GuidaDati.h"
#include "orders/Lista.h"
#include "orders/Look.h"
#include "orders/Orders.h"
#include "orders/RepRic.h"
#include "orders/Richieste.h"
#include "orders/Situazione.h"
#include "orders/Storia.h"
#include "orders/StoriaOrdini.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/LookupBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

class ListaTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral(
            "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, DES_IVA) VALUES (1, '22', 22, 'Ordinaria')"));
        Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 1"));
        Exec(QStringLiteral("UPDATE CODMAG SET TIPO_MOV = 'Carico' WHERE ID_MAG = 'ACQ'"));
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, LISTINO) "
            "VALUES ('OR', 'Ordine', 'Ordine', 'ACQ', 'ORDINI', 'B', 1)"));
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, LISTINO) "
            "VALUES ('IM', 'Impegnativo', 'Impegnativo', 'VEN', 'IMPEGNI', '', 1)"));
        Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB) VALUES ('ORDINI', 0, 40)"));
        Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB) VALUES ('IMPEGNI', 7, 0)"));
        Exec(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, DIVISA, PREZZOIE, PREZZOIC, "
            "SCONTO1, SCONTO2, QNTOMAGGIO, LOTTOMIN) VALUES (500, 100, 20, 'V-100', 'USD', 5, "
            "6.1, 10, 0, 0, 6)"));
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE, "
            "PREZZOIC, SCONTO1, SCONTO2) VALUES (100, 1, '', 0, 500, 'EUR', 8, 9.76, 5, 0)"));
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE, "
            "PREZZOIC, SCONTO1, SCONTO2) VALUES (100, 3, '', 0, 500, 'EUR', 6, 7.32, 0, 0)"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET SCORTAMIN = 4 WHERE COD_ART = 100"));
        Setting(QStringLiteral("MODELLOORD"), QStringLiteral("OR"));
        Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IM"));
        Setting(QStringLiteral("MAGRIF"), 1);
        for (const char *contatore : {"PROTOCOLLO", "SERIEPRIMA", "SERIEMAG", "SERIESCAD"})
            Setting(QLatin1String(contatore), 1000);
        m_dati->Modelli->Refresh();
        orders::RegisterOrdersForms();
    }
    void TearDown() override
    {
        // What the registration set for the request and history windows, so that later suites
        // find their hooks as they left them.
        app::ApertureArticolo::Segnala = {};
        app::ApertureArticolo::OrdiniInCorso = {};
        app::ApertureArticolo::InformazioniInterne = {};
        documents::Richiami::Segnala = {};
        orders::VarcoLista::Situazione = {};
        orders::RichiestaGuida::Apri = {};
        orders::FinestraStoria::Mostra = {};
        ArchivioTest::TearDown();
    }

    // The screws' commitment asked for customer 10 from the article form.
    static app::RichiestaArticolo SegnalazioneVite()
    {
        app::RichiestaArticolo richiesta;
        richiesta.ordine = false;
        richiesta.codArt = 100;
        richiesta.codAlt = 500;
        richiesta.descrizione = QStringLiteral("Vite");
        richiesta.soggetto = 10;
        return richiesta;
    }

    orders::Richiesta Impegno(int cliente = 11) const
    {
        orders::Richiesta r;
        r.ordine = false;
        r.codAlt = 500;
        r.soggetto = cliente;
        r.quantita = 2;
        r.scortaMinLetta = r.scortaMin = 4;
        r.oggi = QDate(2026, 6, 1);
        return r;
    }
    orders::Richiesta Ordine() const
    {
        orders::Richiesta r = Impegno(20);
        r.ordine = true;
        return r;
    }
    QVariantList Riga(int seriemag)
    {
        QVariantList v;
        for (const char *c : {"CONFEZIONE", "CONFEZIONEOMAGGIO", "UNITARIOIE", "UNITARIOIC", "SC1", "CALCOLA",
                              "COLLI", "ID_MAG", "COD_IVA", "RIGOLIBERO", "DIVISA"})
            v << Value(QStringLiteral("SELECT %1 FROM MAGAZZINO WHERE SERIEMAG = ?").arg(QLatin1String(c)),
                       {seriemag});
        return v;
    }
};

// The three price rules, each applied to the same article and code row.
TEST_F(ListaTest, PriceRules)
{
    Exec(QStringLiteral(
        "INSERT INTO CALENDARI (COD_PER, INIZIO, FINE) VALUES (1, '2026-01-01', '2026-03-31')"));
    Exec(QStringLiteral("INSERT INTO CALENDARI (COD_PER, INIZIO) VALUES (2, '2026-05-01')"));
    struct Caso {
        const char *nome;
        orders::Richiesta r;
        int listino;
        const char *sql; // run first, undone by nothing: the cases are in the order they build on
        double ie, ic, sc1, omaggio;
    };
    orders::Richiesta tipizzato = Ordine();
    tipizzato.prezzo = 10;
    orders::Richiesta conIva = Impegno();
    conIva.prezzo = 12.2;
    conIva.prezzoConIva = true;
    const Caso casi[] = {
        {"typed without VAT", tipizzato, 1, "", 10, 12.2, 0, 3},
        {"typed with VAT", conIva, 1, "", 10, 12.2, 0, 3},
        // Lists 1 and 3 for a customer on list 2: the list-3 row is the last one that applies.
        {"list 3 for list 2", Impegno(), 2, "", 6, 7.32, 0, 3},
        {"own list stops the scan", Impegno(), 1, "", 8, 9.76, 5, 3},
        {"expired period skipped", Impegno(), 3, "UPDATE LISTCLI SET COD_PER = 1 WHERE LISTINO = 3", 8, 9.76,
         5, 3},
        {"open-ended period runs", Impegno(), 3, "UPDATE LISTCLI SET COD_PER = 2 WHERE LISTINO = 3", 6, 7.32,
         0, 3},
        // The supplier row, in dollars (1 USD = 0.8 EUR); no free goods leaves the typed ones.
        {"supplier row converted", Ordine(), 1, "", 4, 4.88, 10, 3},
        {"supplier free goods replace", Ordine(), 1, "UPDATE LISTFOR SET QNTOMAGGIO = 2", 4, 4.88, 10, 2},
        {"fractional free goods ignored", Ordine(), 1, "UPDATE LISTFOR SET QNTOMAGGIO = 2.5", 4, 4.88, 10, 3},
    };
    for (const Caso &c : casi) {
        if (*c.sql) Exec(QString::fromLatin1(c.sql));
        orders::PrezziRiga iniziali;
        iniziali.confezioneOmaggio = 3;
        const orders::PrezziRiga p =
            orders::PrezziRichiesta(*m_dati, c.r, c.listino, 22, QStringLiteral("EUR"), iniziali);
        EXPECT_NEAR(p.unitarioIE, c.ie, 1e-6) << c.nome;
        EXPECT_NEAR(p.unitarioIC, c.ic, 1e-6) << c.nome;
        EXPECT_NEAR(p.sc1, c.sc1, 1e-6) << c.nome;
        EXPECT_NEAR(p.confezioneOmaggio, c.omaggio, 1e-6) << c.nome;
    }
    // Advanced lists only with "S": another code row's prices are then passed over.
    Exec(QStringLiteral("UPDATE LISTCLI SET COD_ALT = 999, COD_PER = 0"));
    for (const char *avanzati : {"", "S"}) {
        Setting(QStringLiteral("GESTIONEAVANZATALISTINI"), QString::fromLatin1(avanzati));
        const orders::PrezziRiga p =
            orders::PrezziRichiesta(*m_dati, Impegno(), 1, 22, QStringLiteral("EUR"), orders::PrezziRiga{});
        EXPECT_NEAR(p.unitarioIE, *avanzati ? 0 : 8, 1e-6) << avanzati;
    }
}

// A sale row linked to another code of the article never prices the request over its list's row
// for every code; one linked to the request's own code does. A list with nothing but a row linked
// to another code still prices it.
TEST_F(ListaTest, ARowLinkedToAnotherCodeNeverPricesTheRequestOverTheListsOwnRow)
{
    const struct {
        int listino;
        const char *codice;
        double prezzo, atteso;
    } casi[] = {{1, "ALTRO", 99, 8}, {1, "V-100", 7, 7}, {4, "ALTRO", 3, 3}};
    for (const auto &c : casi) {
        Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, "
                            "PREZZOIE, PREZZOIC) VALUES (100, ?, ?, 0, 500, 'EUR', ?, ?)"),
             {c.listino, QLatin1String(c.codice), c.prezzo, c.prezzo * 1.22});
        const orders::PrezziRiga p = orders::PrezziRichiesta(*m_dati, Impegno(), c.listino, 22,
                                                             QStringLiteral("EUR"), orders::PrezziRiga{});
        EXPECT_NEAR(p.unitarioIE, c.atteso, 1e-6) << c.listino << " " << c.codice;
    }
}

TEST_F(ListaTest, ProposalAndPriceFormat)
{
    const QDate oggi(2026, 6, 1);
    struct Caso {
        bool ordine, vuoto;
        QDate data;
        const char *proponiGiorno;
        bool aggiungi;
    } casi[] = {
        {true, true, oggi, "", false},
        {true, false, oggi.addDays(-9), "", true},
        {false, false, oggi, "", true},
        {false, false, oggi.addDays(-1), "", false},
        {false, false, oggi.addDays(-1), "S", false},
        {false, false, oggi.addDays(-1), "N", true},
        {false, true, oggi, "N", false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(orders::ProponiAggiunta(c.ordine, c.vuoto, c.data, oggi, QLatin1String(c.proponiGiorno)),
                  c.aggiungi)
            << c.ordine << c.vuoto << c.proponiGiorno;
    EXPECT_EQ(orders::FormatoPrezzoRichiesta(QStringLiteral("3"), 2), QStringLiteral("###,###,##0.000"));
    EXPECT_EQ(orders::FormatoPrezzoRichiesta(QString(), 2), QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(orders::FormatoPrezzoRichiesta(QStringLiteral("x"), 0), QStringLiteral("###,###,##0"));
    EXPECT_EQ(orders::FormatoPrezzoRichiesta(QStringLiteral("12"), 2),
              QStringLiteral("###,###,##0.000000000"));
    EXPECT_EQ(orders::LeggiNumero(QStringLiteral("1.234,5")), 1234.5);
    EXPECT_FALSE(orders::LeggiNumero(QStringLiteral("2,5x")));
}

// A new commitment: its number from the empty series' SerieA, the counters, the four rows, the
// price from the lists, and the reorder level only when it changed.
TEST_F(ListaTest, NewDocumentWritesItsFourRows)
{
    orders::Richiesta r = Impegno();
    r.note = QStringLiteral("ritira sabato");
    const orders::EsitoRichiesta e = orders::CreaDocumento(*m_dati, r);
    EXPECT_EQ(e.numero, 8);
    EXPECT_EQ(e.protocollo, 1001);
    EXPECT_EQ(e.serieprima, 1001);
    EXPECT_EQ(e.seriemag, 1001);
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'IMPEGNI'")).toInt(), 8);
    EXPECT_EQ(
        Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = 1001 AND TIPOREG = 'Documento'")), 1);
    EXPECT_EQ(
        Value(QStringLiteral(
                  "SELECT DOCUMENTO || '|' || TIPODOC || '|' || NUMDOC || '|' || SERIE || '|' || "
                  "CODICE || '|' || SOGGETTO || '|' || INOLTRATO || '|' || CAST(IMPONIBILE AS INTEGER) FROM "
                  "FATTURE WHERE SERIEPRIMA = 1001"))
            .toString(),
        QStringLiteral("IM|Impegnativo|8|A|11|Clienti||0"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT DESCRIZIONE || '|' || SEGNO || '|' || COD_MAS || '|' || COD_SUB FROM "
                             "PRIMANOTA WHERE SERIEPRIMA = 1001"))
            .toString(),
        QStringLiteral("Impegnativo nr. 8 del 01/06/2026|D|1|11"));
    EXPECT_EQ(Riga(1001),
              (QVariantList{2.0, 0.0, 8.0, 9.76, 5.0, QStringLiteral("N"), 1, QStringLiteral("VEN"), 1,
                            QStringLiteral("Vite"), QStringLiteral("EUR")}));
    EXPECT_EQ(Value(QStringLiteral("SELECT NOTE FROM MAGAZZINO WHERE SERIEMAG = 1001")).toString(), r.note);
    EXPECT_TRUE(Value(QStringLiteral("SELECT ULT_VAR FROM ARTICOLI WHERE COD_ART = 100")).isNull());

    // An order: series B, sign "A" by the Carico causale, the supplier's ledger, a new level.
    orders::Richiesta o = Ordine();
    o.scortaMin = 9;
    const orders::EsitoRichiesta eo = orders::CreaDocumento(*m_dati, o);
    EXPECT_EQ(eo.numero, 41);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT SEGNO || COD_MAS FROM PRIMANOTA WHERE SERIEPRIMA = ?"), {eo.serieprima})
            .toString(),
        QStringLiteral("A2"));
    EXPECT_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 100")).toDouble(), 9);
    EXPECT_EQ(Value(QStringLiteral("SELECT ULT_VAR FROM ARTICOLI WHERE COD_ART = 100")).toDate(), o.oggi);
}

// Adding to an open document: with SommaOrdine "S" the article's line grows and is priced again;
// otherwise a second line comes. Header, journal and registration stay as they were.
TEST_F(ListaTest, AddingGrowsTheLineOnlyWithSommaOrdine)
{
    const orders::EsitoRichiesta e = orders::CreaDocumento(*m_dati, Ordine());
    orders::Richiesta altra = Ordine();
    altra.quantita = 3;
    altra.omaggio = 1;
    altra.prezzo = 7;
    Setting(QStringLiteral("SOMMAORDINE"), QStringLiteral("S"));
    const orders::EsitoRichiesta somma =
        orders::AggiungiDocumento(*m_dati, altra, {e.serieprima, QString(), QString()});
    EXPECT_EQ(somma.seriemag, e.seriemag);
    EXPECT_EQ(Riga(e.seriemag).mid(0, 4), (QVariantList{5.0, 1.0, 7.0, 8.54}));
    Setting(QStringLiteral("SOMMAORDINE"), QStringLiteral("N"));
    const orders::EsitoRichiesta seconda =
        orders::AggiungiDocumento(*m_dati, altra, {e.serieprima, QString(), QString()});
    EXPECT_NE(seconda.seriemag, e.seriemag);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = %1").arg(e.serieprima)), 2);
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 1);
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA")), 1);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 1);
}

// A write refused by the server leaves no row of the posting, whichever table refused it; the
// number and the counters taken stay consumed.
TEST_F(ListaTest, AFailedWriteLeavesNoRow)
{
    Exec(QStringLiteral("CREATE TABLE GUASTO (TABELLA VARCHAR(31))"));
    Exec(QStringLiteral("CREATE EXCEPTION V2K_GUASTO 'scrittura rifiutata'"));
    const char *tabelle[] = {"REGISTRO", "FATTURE", "PRIMANOTA", "MAGAZZINO", "ARTICOLI"};
    for (const char *t : tabelle)
        Exec(QStringLiteral(
                 "CREATE TRIGGER GUASTO_%1 FOR %1 BEFORE INSERT OR UPDATE AS BEGIN IF (EXISTS(SELECT 1 "
                 "FROM GUASTO WHERE TABELLA = '%1')) THEN EXCEPTION V2K_GUASTO; END")
                 .arg(QLatin1String(t)));
    int numero = 40;
    for (const char *t : tabelle) {
        Exec(QStringLiteral("DELETE FROM GUASTO"));
        Exec(QStringLiteral("INSERT INTO GUASTO VALUES (?)"), {QLatin1String(t)});
        orders::Richiesta r = Ordine();
        r.scortaMin = 12;
        EXPECT_ANY_THROW(orders::CreaDocumento(*m_dati, r)) << t;
        ++numero;
        EXPECT_EQ(Value(QStringLiteral("SELECT SERIEB FROM PROGRESSIVI WHERE TIPO = 'ORDINI'")).toInt(),
                  numero)
            << t;
        for (const char *vuota : {"REGISTRO", "FATTURE", "PRIMANOTA", "MAGAZZINO"})
            EXPECT_EQ(Count(QLatin1String(vuota)), 0) << t << " " << vuota;
        EXPECT_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 100")).toDouble(), 4)
            << t;
    }
    Exec(QStringLiteral("DELETE FROM GUASTO"));
    EXPECT_EQ(orders::CreaDocumento(*m_dati, Ordine()).numero, numero + 1);
}

// "Segnala..." > "Impegnativi" from the article form's hook: the window shows at the right edge,
// the customer is picked by typing in its list, "2,5" typed in the quantity, "&Segnala" clicked.
TEST_F(ListaTest, ACommitmentTypedInTheShownWindowIsPosted)
{
    ASSERT_TRUE(app::ApertureArticolo::Segnala);
    int giacenza = -1;
    ui::ModalDriver driver;
    driver.Expect<orders::TFLista>([&](orders::TFLista &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Segnalazione articoli da ordinare"));
        EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
        // No commitment of the internal customer yet: only a new one.
        EXPECT_TRUE(f.RadioButton1->isChecked());
        EXPECT_FALSE(f.RadioButton2->isEnabled());
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("1,00"));
        EXPECT_EQ(f.Edit4->text(), QStringLiteral("4,00"));
        giacenza = f.Edit5->text() == QStringLiteral("0,00");
        f.DBLookupComboBox1->setFocus();
        QTest::keyClicks(f.DBLookupComboBox1, QStringLiteral("Ross"));
        EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 11);
        f.Edit2->setFocus();
        QTest::keyClick(f.Edit2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.Edit2, QStringLiteral("2,5"));
        QTest::keyClicks(f.Edit1, QStringLiteral("per lunedi"));
        QTest::keyClick(f.Edit1, Qt::Key_Tab);
        QTest::mouseClick(f.Button1, Qt::LeftButton);
    });
    app::RichiestaArticolo richiesta = SegnalazioneVite();
    app::ApertureArticolo::Segnala(nullptr, richiesta);
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("orders::TFLista")});
    EXPECT_EQ(giacenza, 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT CODICE || '|' || NUMDOC FROM FATTURE")).toString(),
              QStringLiteral("11|8"));
    EXPECT_EQ(Value(QStringLiteral("SELECT CONFEZIONE FROM MAGAZZINO")).toDouble(), 2.5);
    EXPECT_EQ(Value(QStringLiteral("SELECT NOTE FROM MAGAZZINO")).toString(), QStringLiteral("per lunedi"));

    // The same customer again today: the orders in progress first, then "add" is proposed on
    // that commitment.
    driver.Expect<orders::TFSituazione>(
        [](orders::TFSituazione &s) { QTest::mouseClick(s.Continua, Qt::LeftButton); });
    driver.Expect<orders::TFLista>([&](orders::TFLista &f) {
        EXPECT_TRUE(f.RadioButton2->isChecked());
        QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    });
    richiesta.soggetto = 11;
    app::ApertureArticolo::Segnala(nullptr, richiesta);
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 2);
}

// A customer's name typed into the closed list, space included, is chosen, and its Alt+letter
// leaves for "&Quantità"; the wheel over the list then changes the customer no more.
TEST_F(ListaTest, ANameTypedWithItsSpaceIsChosenAndKeptFromTheWheel)
{
    Exec(QStringLiteral(
        "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (12, 'C12', 'Rossi Bruno')"));
    m_dati->Clienti->Refresh();
    ui::ModalDriver driver;
    driver.Expect<orders::TFLista>([&](orders::TFLista &f) {
        ASSERT_TRUE(test::Activated(&f));
        f.DBLookupComboBox1->setFocus();
        // Each key to whatever has the keyboard, as the user's keys go.
        for (const QChar c : QStringLiteral("Rossi B"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
        if (QApplication::focusWidget() != f.Edit2) {
            ADD_FAILURE() << "the keys stayed in the list";
            f.DBLookupComboBox1->hidePopup();
            return;
        }
        EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 12);
        QTest::keyClick(f.Edit2, Qt::Key_3);
        test::Wheel(f.DBLookupComboBox1, -1);
        EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 12);
        EXPECT_TRUE(f.Edit2->hasFocus());
        QTest::keyClick(f.Edit2, Qt::Key_Return);
    });
    app::RichiestaArticolo richiesta = SegnalazioneVite();
    app::ApertureArticolo::Segnala(nullptr, richiesta);
    EXPECT_EQ(Value(QStringLiteral("SELECT CODICE FROM FATTURE")).toInt(), 12);
    EXPECT_EQ(Value(QStringLiteral("SELECT CONFEZIONE FROM MAGAZZINO")).toDouble(), 3);
}

// A shown document form for customer 10 with one line of the article given.
TFDocumenti *DocumentoConRiga(QWidget &owner, int codArt, int codAlt, const QString &interno,
                              const QString &descrizione)
{
    auto *documento = new TFDocumenti(&owner);
    documento->show();
    db::Table *testata = documento->Intestazione();
    testata->Edit();
    testata->FieldByName(QStringLiteral("Codice")).SetAsInteger(10);
    testata->Post();
    db::Table *righe = documento->Righe();
    righe->Append();
    righe->FieldByName(QStringLiteral("CodiceArticolo")).SetAsInteger(codArt);
    righe->FieldByName(QStringLiteral("CodiceProdotto")).SetAsInteger(codAlt);
    righe->FieldByName(QStringLiteral("Interno")).SetAsString(interno);
    righe->FieldByName(QStringLiteral("Descrizione")).SetAsString(descrizione);
    righe->Post();
    return documento;
}

// F8 and F9 on a line of the document form: the request window as a supplier order, then as a
// commitment, for the line's article; the order typed there is posted.
TEST_F(ListaTest, F8AndF9OnADocumentLineOpenTheRequestWindow)
{
    ui::DialogScript script;
    QWidget owner;
    auto *documento = DocumentoConRiga(owner, 100, 500, QStringLiteral("A100"), QStringLiteral("Vite"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(documento));
    ASSERT_TRUE(test::Activated(documento));

    bool ordine = false, impegno = true;
    ui::ModalDriver driver;
    driver.Expect<orders::TFLista>([&](orders::TFLista &f) {
        ordine = f.Ordine();
        f.DBLookupComboBox1->setFocus();
        QTest::keyClicks(f.DBLookupComboBox1, QStringLiteral("Verd"));
        EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 20);
        QTest::mouseClick(f.Button1, Qt::LeftButton);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ordine);
    EXPECT_EQ(Value(QStringLiteral("SELECT DOCUMENTO || '|' || CODICE FROM FATTURE")).toString(),
              QStringLiteral("OR|20"));
    EXPECT_EQ(Value(QStringLiteral("SELECT CODICEARTICOLO FROM MAGAZZINO")).toInt(), 100);

    // Now that the article is on order, its orders in progress come first, as the gate.
    driver.Expect<orders::TFSituazione>(
        [](orders::TFSituazione &s) { QTest::mouseClick(s.Continua, Qt::LeftButton); });
    driver.Expect<orders::TFLista>([&](orders::TFLista &f) {
        impegno = !f.Ordine();
        f.reject();
    });
    ASSERT_TRUE(test::Activated(documento));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(impegno);
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 1);
    documento->close();
}

// F8 and F9 on a line whose article has no supplier code are refused at once, naming why: the
// request window never opens, and no document number or counter is taken.
TEST_F(ListaTest, AnArticleWithoutASupplierCodeIsRefusedBeforeAnyNumberIsTaken)
{
    ui::DialogScript script;
    QWidget owner;
    auto *documento = DocumentoConRiga(owner, 101, 0, QStringLiteral("A101"), QStringLiteral("Dado"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(documento));
    const auto contatori = [this]() -> QString {
        return Value(QStringLiteral("SELECT SERIEB FROM PROGRESSIVI WHERE TIPO = 'ORDINI'")).toString() +
               QLatin1Char('/') +
               Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'IMPEGNI'")).toString() +
               QLatin1Char('/') +
               Value(QStringLiteral("SELECT PROTOCOLLO || '/' || SERIEPRIMA || '/' || SERIEMAG FROM "
                                    "PUNTATORI"))
                   .toString();
    };
    const QString prima = contatori();
    ui::ModalDriver driver;
    for (const Qt::Key tasto : {Qt::Key_F8, Qt::Key_F9}) {
        ASSERT_TRUE(test::Activated(documento));
        QTest::keyClick(QApplication::focusWidget(), tasto);
    }
    EXPECT_EQ(script.Texts(), QStringList(2, orders::kSenzaCodiceFornitore));
    EXPECT_TRUE(driver.ShownForms().isEmpty()) << driver.ShownForms().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(contatori(), prima);
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 0);

    // The posting itself refuses such a request before it takes a number.
    orders::Richiesta r = Ordine();
    r.codAlt = 0;
    EXPECT_THROW(orders::CreaDocumento(*m_dati, r), db::Error);
    EXPECT_EQ(contatori(), prima);
    documento->close();
}

// What stops "&Segnala" keeps the window open and posts nothing: a field that is not a number,
// "No" to the stock question, a deposit for the internal customer, a posting the server refuses.
TEST_F(ListaTest, RefusalsKeepTheWindowOpen)
{
    Exec(QStringLiteral("UPDATE CLIENTI SET INTERNO = 'S' WHERE COD_CLI = 10"));
    Exec(QStringLiteral("CREATE EXCEPTION V2K_GUASTO 'scrittura rifiutata'"));
    Exec(QStringLiteral(
        "CREATE TRIGGER GUASTO_MAG FOR MAGAZZINO BEFORE INSERT AS BEGIN IF (NEW.NOTE = 'guasto') THEN "
        "EXCEPTION V2K_GUASTO; END"));
    auto digita = [](QLineEdit *campo, const QString &testo) {
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, testo);
    };
    ui::DialogScript script;
    script.Answer(ui::mrNo);
    ui::ModalDriver driver;
    driver.Expect<orders::TFLista>([&](orders::TFLista &f) {
        ASSERT_TRUE(test::Activated(&f));
        digita(f.Edit3, QStringLiteral("due"));
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        digita(f.Edit3, QStringLiteral("1.000,5"));
        // A dot that groups no thousands is refused, never dropped (it was read as 25).
        digita(f.Edit2, QStringLiteral("2.5"));
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), f.Edit2);
        digita(f.Edit2, QStringLiteral("0"));
        QTest::mouseClick(f.Button1, Qt::LeftButton); // stock 0 is not below 0: "No"
        EXPECT_EQ(QApplication::focusWidget(), f.Edit2);
        digita(f.Edit2, QStringLiteral("3"));
        digita(f.MaskEdit1, QStringLiteral("50"));
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        digita(f.MaskEdit1, QStringLiteral("0"));
        digita(f.Edit1, QStringLiteral("guasto"));
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("guasto"));
        EXPECT_EQ(orders::LeggiNumero(f.Edit3->text()), 1000.5);
        f.reject();
    });
    app::RichiestaArticolo richiesta;
    richiesta.ordine = false;
    richiesta.codArt = 100;
    richiesta.codAlt = 500;
    richiesta.soggetto = 10;
    app::ApertureArticolo::Segnala(nullptr, richiesta);
    QStringList texts = script.Texts();
    ASSERT_EQ(texts.size(), 5);
    // The failed posting's message carries the server's refusal under it.
    EXPECT_TRUE(texts.takeLast().startsWith(
        QStringLiteral("Errore durante la registrazione del documento. Operazione Annullata")));
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("'due' non è un valore numerico valido per il campo 'Omaggio'"),
                           QStringLiteral("'2.5' non è un valore numerico valido per il campo 'Quantità'"),
                           QStringLiteral("La quantità segnalata non è superiore alla giacenza esistente. "
                                          "Vuoi continuare comunque ?"),
                           QStringLiteral("Non è possibile inserire acconti su segnalazione interna. "
                                          "Indicare il nominativo richiedente.")}));
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 0);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 0);
}

// A commitment with no customer chosen, or a deposit with no subject, is refused before anything
// is posted (it went to customer 0 and sub-account 0).
TEST_F(ListaTest, NoSubjectChosenIsRefusedForACommitmentOrADeposit)
{
    for (const bool ordine : {false, true}) {
        SCOPED_TRACE(ordine ? "order with a deposit" : "commitment");
        ui::DialogScript script;
        ui::ModalDriver driver;
        driver.Expect<orders::TFLista>([&](orders::TFLista &f) {
            ASSERT_TRUE(test::Activated(&f));
            ASSERT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 0);
            f.Edit2->setFocus();
            QTest::keyClick(f.Edit2, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f.Edit2, QStringLiteral("3"));
            f.MaskEdit1->setFocus();
            QTest::keyClick(f.MaskEdit1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f.MaskEdit1, QStringLiteral("5"));
            QTest::mouseClick(f.Button1, Qt::LeftButton);
            EXPECT_TRUE(f.isVisible());
            f.reject();
        });
        app::RichiestaArticolo richiesta;
        richiesta.ordine = ordine;
        richiesta.codArt = 100;
        richiesta.codAlt = 500;
        app::ApertureArticolo::Segnala(nullptr, richiesta);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Il nominativo della segnalazione non è stato "
                                             "indicato. Indicare il nominativo richiedente.")});
        EXPECT_EQ(Count(QStringLiteral("FATTURE")), 0);
        EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 0);
        EXPECT_EQ(Count(QStringLiteral("PRIMANOTA")), 0);
    }
}

// A deposit typed with an order request is booked on the new order once it is posted.
TEST_F(ListaTest, ADepositFollowsThePosting)
{
    ui::DialogScript script;
    script.Answer(ui::mrNo); // no paper receipt
    ui::ModalDriver driver;
    driver.Expect<orders::TFLista>([&](orders::TFLista &f) {
        EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 20);
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("6,00")); // the supplier's minimum lot
        // The deposit by its own key: "&Omaggio" has Alt+O.
        ASSERT_TRUE(test::Activated(&f));
        f.Edit2->setFocus();
        QTest::keyClick(f.Edit2, Qt::Key_T, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), f.MaskEdit1);
        QTest::keyClick(f.MaskEdit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.MaskEdit1, QStringLiteral("50,00"));
        QTest::keyClick(f.MaskEdit1, Qt::Key_Return);
    });
    app::RichiestaArticolo richiesta;
    richiesta.codArt = 100;
    richiesta.codAlt = 500;
    richiesta.soggetto = 20;
    richiesta.quantitaProposta = 6;
    app::ApertureArticolo::Segnala(nullptr, richiesta);
    const int ordine =
        Value(QStringLiteral("SELECT SERIEPRIMA FROM FATTURE WHERE TIPODOC = 'Ordine'")).toInt();
    EXPECT_GT(ordine, 0);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT CONFEZIONE FROM MAGAZZINO WHERE SERIEPRIMA = ?"), {ordine}).toDouble(),
        6);
    EXPECT_EQ(Value(QStringLiteral("SELECT RATA FROM SCADENZE")).toDouble(), 50);
    // Both journal lines carry their side, so the ledgers and balances count the deposit.
    for (const char *lato : {"DARE", "AVERE"})
        EXPECT_EQ(Value(QStringLiteral("SELECT SUM(%1) FROM PRIMANOTA WHERE DESCRIZIONE STARTING WITH "
                                       "'Acc. s/'")
                            .arg(QLatin1String(lato)))
                      .toDouble(),
                  50)
            << lato;
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Vuoi stampare la ricevuta per l'acconto versato ?")});
}

// The article already sits in a document of the kind: the orders-in-progress window comes first
// and "&Rinuncia" opens nothing; the supplier price list asks instead, as does any opener while
// the gate is not there.
TEST_F(ListaTest, AnArticleAlreadyRequestedAsksFirst)
{
    orders::CreaDocumento(*m_dati, Ordine());
    app::RichiestaArticolo richiesta;
    richiesta.codArt = 100;
    richiesta.codAlt = 500;
    richiesta.soggetto = 20;
    {
        ui::ModalDriver driver;
        driver.Expect<orders::TFSituazione>([](orders::TFSituazione &s) {
            EXPECT_EQ(s.Label1->text(), QStringLiteral("A100"));
            QTest::mouseClick(s.Rinuncia, Qt::LeftButton);
        });
        app::ApertureArticolo::Segnala(nullptr, richiesta);
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("orders::TFSituazione")});
    }
    for (bool varco : {true, false}) {
        richiesta.avviso =
            varco ? app::RichiestaArticolo::Avviso::Domanda : app::RichiestaArticolo::Avviso::Situazione;
        if (!varco) orders::VarcoLista::Situazione = {};
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        ui::ModalDriver driver;
        app::ApertureArticolo::Segnala(nullptr, richiesta);
        EXPECT_TRUE(driver.ShownForms().isEmpty());
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral(
                                      "Articolo già presente in Ordine nr. 41 del 01/06/2026 di Verdi Srl. "
                                      "Vuoi continuare ?")});
    }
    // The purchase guide opens the form at once: its opener already showed what is open.
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<orders::TFLista>([](orders::TFLista &f) {
        EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 20);
        EXPECT_EQ(f.MaskEdit2->text(), QStringLiteral("3,50"));
    });
    orders::RichiestaLista r;
    r.codArt = 100;
    r.codAlt = 500;
    r.soggetto = 20;
    r.quantitaProposta = 2;
    r.prezzo = QStringLiteral("3,50");
    orders::ApriLista(nullptr, r);
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("orders::TFLista")});
}

// F8 lists the supplier orders of the article with their state, F2 its sales prices.
TEST_F(ListaTest, OrdersInProgressBox)
{
    const orders::EsitoRichiesta e = orders::CreaDocumento(*m_dati, Ordine());
    Exec(QStringLiteral("UPDATE FATTURE SET INOLTRATO = 'S', DATADOC = '2026-06-01' WHERE SERIEPRIMA = ?"),
         {e.serieprima});
    QString testo;
    ui::ModalDriver driver;
    driver.Expect<orders::TFLista>([&](orders::TFLista &f) {
        ASSERT_TRUE(test::Activated(&f));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    });
    driver.Expect<orders::TFStoria>([&](orders::TFStoria &s) { testo = s.Memo1->toPlainText(); });
    QString listino;
    driver.Expect<orders::TFStoria>([&](orders::TFStoria &s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Informazioni"));
        listino = s.Memo1->toPlainText();
    });
    app::RichiestaArticolo richiesta;
    richiesta.codArt = 100;
    richiesta.codAlt = 500;
    richiesta.avviso = app::RichiestaArticolo::Avviso::Situazione;
    orders::VarcoLista::Situazione = [](QWidget *, orders::TFLista &, const orders::RichiestaLista &) {
        return true;
    };
    app::ApertureArticolo::Segnala(nullptr, richiesta);
    EXPECT_EQ(testo,
              QStringLiteral("Prodotto      V-100\n\nOrdini in corso:\nVerdi Srl nr. 41 del 01/06/2026 in "
                             "stato INOLTRATO"));
    // F2: the article's sales lists, each in its own currency.
    EXPECT_EQ(listino,
              QStringLiteral("Prodotto      V-100\n\nLISTINO VENDITA\n\nListino 1        8,00 EUR  \n"
                             "Listino 3        6,00 EUR  "));
}

} // namespace
} // namespace test

namespace test {
namespace {

// F5 opens the customer form on the chosen subject; leaving it with "&Esci" hands the customer
// back to the request, whose list of open commitments follows it.
TEST_F(ListaTest, TheCustomerFormHandsItsCustomerBack)
{
    orders::Richiesta aperto = Impegno(10);
    aperto.oggi = QDate::currentDate();
    orders::CreaDocumento(*m_dati, aperto);
    Exec(QStringLiteral("DELETE FROM MAGAZZINO"));
    ui::ModalDriver driver;
    driver.Expect<orders::TFLista>([&](orders::TFLista &f) {
        ASSERT_TRUE(test::Activated(&f));
        EXPECT_FALSE(f.RadioButton2->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        auto *clienti = f.findChild<TFClienti *>();
        ASSERT_NE(clienti, nullptr);
        EXPECT_TRUE(clienti->isVisible());
        EXPECT_EQ(clienti->CodCliIniziale, 0);
        QTest::mouseClick(clienti->Esci, Qt::LeftButton);
        EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 10);
        EXPECT_EQ(f.DBLookupComboBox1->Text(), QStringLiteral("Bianchi Mario"));
        EXPECT_TRUE(f.RadioButton2->isEnabled());
        EXPECT_TRUE(f.RadioButton2->isChecked());
        f.reject();
    });
    app::RichiestaArticolo richiesta;
    richiesta.ordine = false;
    richiesta.codArt = 100;
    richiesta.codAlt = 500;
    app::ApertureArticolo::Segnala(nullptr, richiesta);
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("orders::TFLista")});
}

} // namespace
} // namespace test

namespace test {
namespace {

// "&Ordina" in the purchase guide opened on its own: the request form for the supplier row, with
// its supplier and minimum lot; "&Segnala" posts the order.
TEST_F(ListaTest, ThePurchaseGuideOrdersThroughTheRequestForm)
{
    ui::ModalDriver driver;
    driver.Expect<orders::TFLook>([](orders::TFLook &guida) {
        ASSERT_TRUE(guida.Query1->Active());
        ASSERT_TRUE(guida.Query1->Locate(QStringLiteral("COD_ALT"), 500));
        guida.DBGrid1->setFocus();
        guida.GrigliaAttiva = 1;
        QTest::mouseClick(guida.Ordina, Qt::LeftButton);
    });
    driver.Expect<orders::TFLista>([](orders::TFLista &f) {
        EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 20);
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("6,00"));
        QTest::mouseClick(f.Button1, Qt::LeftButton);
    });
    orders::ApriGuida(nullptr, 100, QStringLiteral("A100"), QStringLiteral("Vite"), 3);
    EXPECT_EQ(driver.ShownForms(),
              (QStringList{QStringLiteral("orders::TFLook"), QStringLiteral("orders::TFLista")}));
    EXPECT_EQ(Value(QStringLiteral("SELECT TIPODOC || '|' || CODICE FROM FATTURE")).toString(),
              QStringLiteral("Ordine|20"));
    EXPECT_EQ(Value(QStringLiteral("SELECT CONFEZIONE FROM MAGAZZINO")).toDouble(), 6);
}

} // namespace
} // namespace test
