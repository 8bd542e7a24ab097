// The document header on a real company: the subject and what it brings, destinations, the
// duplicate check, agents, currencies, the registration date, credits and a pupil's balance.

#include "DocumentFixture.h"

#include "documents/Tabelle.h"
#include "documents/Testata.h"
#include "platform/db/Dataset.h"

#include <QDateTime>

using documents::TestataDocumento;

namespace {

// The day is read once, so the invoice stored by the duplicate test and the dates it sets in the
// header are built from the same value.
const QDate kOggi = QDate::currentDate();

TEST(LeggiDataRegistrazione, RefusesImpossibleDates)
{
    // There are three outcomes: a date, no date at all, which is still valid, and an error. The
    // untouched input mask counts as no date, just like empty text. 31/02 has the right form but
    // is not in the calendar, while 29/02 is accepted because 2024 is a leap year.
    struct Case {
        const char *testo;
        bool valida;
        QDate data;
    };
    const Case cases[] = {
        {"31/02/2024", false, {}}, {"29/02/2024", true, QDate(2024, 2, 29)},
        {"__/__/____", true, {}},  {"", true, {}},
        {"12/1x/2024", false, {}},
    };
    for (const Case &c : cases) {
        const documents::DataRegistrazione d = documents::LeggiDataRegistrazione(QLatin1String(c.testo));
        EXPECT_EQ(d.valida, c.valida) << c.testo;
        // An absent date becomes a null QDate, the same value the cases without a date hold, so
        // one comparison serves them all.
        EXPECT_EQ(d.data.value_or(QDate()), c.data) << c.testo;
    }
}

// Each test starts with a small company in the database and one new header row already posted in
// the working table Int. Writing a field of that row, as Soggetto does with Codice, sets off the
// rules of TestataDocumento, and Campo reads what they put into the other fields. Rules that do
// not hang on a field, such as LasciaSoggetto, are called by the tests directly.
class TestataTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Customer 10 has a payment, an agent and a price list of its own; customer 11 has none of
        // these but has exactly one destination, with agent 4. That agent has no second
        // commission, which AgentsCopyOnlyTheCommissionsTheyHave relies on.
        for (const char *sql : {
                 "INSERT INTO PAGAMENTI (COD_PAG, PAGAMENTO, SCONTO) VALUES (3, 'Rimessa diretta', 2)",
                 "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO, PROV1, PROV2) VALUES (4, 'AG', 'Bianchi', "
                 "5, NULL)",
                 "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CITTA, PART_IVA, COD_PAG, "
                 "COD_AGE, "
                 "LISTINO, VENDIULTIMO) VALUES (10, 'C10', 'Rossi', 'Via Roma 1', 'Torino', '01234567890', "
                 "3, 4, '3', "
                 "'S')",
                 "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (11, 'C11', 'Verdi')",
                 "INSERT INTO DESTINAZIONI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CITTA, COD_AGE) VALUES "
                 "(11, 'D1', "
                 "'Magazzino Verdi', 'Via Po 2', 'Asti', 4)",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('USD', 'Dollaro', 2, 0.8)",
             })
            Exec(QLatin1String(sql));
        // The rows above were inserted by plain SQL, so the customers and currencies are read
        // again here for the header's rules to find them.
        TDati::RefreshQuery(m_dati->Clienti);
        m_dati->Divise->Refresh();
        m_tabelle = std::make_unique<documents::TabelleDocumento>(m_dati->Database3);
        m_tabelle->CreaTabelle(1);
        m_tabelle->ApriDocumento(false);
        // The header object is built on the Int table, so the working tables must be made and
        // opened first.
        m_testata = std::make_unique<TestataDocumento>(*m_tabelle->Int, *m_dati->Database2);
        m_testata->arkRif = QStringLiteral("Clienti");
        m_testata->listinoModello = 1;
        m_testata->modelloPreferito = QStringLiteral("FAT");
        Int().Append();
        // The defaults are written into the row being inserted, so this call has to stand between
        // Append and Post.
        m_testata->NuovaRiga(Int());
        Int().Post();
    }
    void TearDown() override
    {
        // The header object was built on a table owned by m_tabelle and therefore goes first; both
        // go before the base fixture is taken down.
        m_testata.reset();
        m_tabelle.reset();
        DocumentTest::TearDown();
    }
    db::Table &Int() { return *m_tabelle->Int; }
    QVariant Campo(const char *name) { return Int().FieldByName(QLatin1String(name)).Value(); }
    void Soggetto(int codice)
    {
        // Edit is called only from browsing, so a second subject can be set while the first is
        // still unposted. The row is left in editing, and a test that needs it stored posts it
        // itself.
        if (Int().State() == db::DataSetState::Browse) Int().Edit();
        Int().FieldByName(QStringLiteral("Codice")).SetAsInteger(codice);
    }

    std::unique_ptr<documents::TabelleDocumento> m_tabelle;
    std::unique_ptr<TestataDocumento> m_testata;
};

TEST_F(TestataTest, NewHeaderDefaults)
{
    // The model comes from modelloPreferito, set in SetUp before the row was appended.
    EXPECT_EQ(Campo("Documento").toString(), QStringLiteral("FAT"));
    EXPECT_EQ(Campo("Data").toDate(), kOggi);
    EXPECT_EQ(Campo("Divisa").toString(), QStringLiteral("EUR"));
    EXPECT_EQ(Campo("DestinazioneMerce").toString(), QStringLiteral("Lo stesso"));
    EXPECT_EQ(Campo("Totale").toDouble(), 0);
    EXPECT_FALSE(Campo("Assicurato").toBool());
}

TEST_F(TestataTest, SubjectFoundFillsTheHeaderAndAnUnknownOneClearsIt)
{
    Soggetto(10);
    EXPECT_EQ(Campo("Indirizzo").toString(), QStringLiteral("Via Roma 1"));
    EXPECT_EQ(Campo("Citta").toString(), QStringLiteral("Torino"));
    EXPECT_EQ(Campo("PartitaIva").toString(), QStringLiteral("01234567890"));
    EXPECT_EQ(Campo("Pagamento").toInt(), 3);
    // This discount is not the customer's: it is the SCONTO of payment 3, which the customer
    // brings along.
    EXPECT_DOUBLE_EQ(Campo("Sc2").toDouble(), 2);
    EXPECT_EQ(Campo("Agente").toInt(), 4);
    EXPECT_EQ(Campo("IdNome").toString(), QStringLiteral("C10"));
    // The customer's list is stored as the text '3' and is used as a number.
    EXPECT_EQ(m_testata->listinoCorrente, 3);
    EXPECT_FALSE(m_testata->senzaVendiUltimo);
    EXPECT_EQ(m_testata->SoggettoScelto(), QStringLiteral("Rossi"));

    // No customer has this code. What the previous one brought must not stay behind: the address
    // is emptied, the agent becomes null rather than 0, and the price list returns to the model's
    // 1.
    Soggetto(999);
    EXPECT_EQ(Campo("Indirizzo").toString(), QString());
    EXPECT_TRUE(Campo("Agente").isNull());
    EXPECT_EQ(m_testata->listinoCorrente, 1);
    EXPECT_EQ(m_testata->SoggettoScelto(), QString());
}

// A customer whose list is empty prices from the model's list, not from a list 0 that would take
// the first row of list 1 and stop before its promotions.
TEST_F(TestataTest, ACustomerWithoutAListTakesTheModelsList)
{
    // The value differs from the 1 set in SetUp, so a result of 2 can only have come from the
    // model.
    m_testata->listinoModello = 2;
    Soggetto(11);
    EXPECT_EQ(m_testata->listinoCorrente, 2);
    Soggetto(10);
    EXPECT_EQ(m_testata->listinoCorrente, 3);
}

TEST_F(TestataTest, TheOnlyDestinationIsTakenOnANewDocumentOnly)
{
    Setting(QStringLiteral("DESTINAZIONE"), QStringLiteral("S"));
    Soggetto(11);
    // The same call is made twice with the setting on, and only this flag differs: a document
    // already registered keeps the destination it was saved with.
    m_testata->nuovoDocumento = false;
    m_testata->SoggettoScelto();
    EXPECT_EQ(Campo("DestinazioneMerce").toString(), QStringLiteral("Lo stesso"));

    m_testata->nuovoDocumento = true;
    m_testata->SoggettoScelto();
    EXPECT_EQ(Campo("DestinazioneMerce").toString(), QStringLiteral("Magazzino Verdi"));
    EXPECT_EQ(Campo("DestinazioneCitta").toString(), QStringLiteral("Asti"));
    // The point of sale receives the destination's own code, not the customer's C11.
    EXPECT_EQ(Campo("PuntoVendita").toString(), QStringLiteral("D1"));
    EXPECT_TRUE(Campo("DestinazioneDiversa").toBool());
    EXPECT_DOUBLE_EQ(Campo("Prov1").toDouble(), 5) << "the destination's agent brings its commission";
}

TEST_F(TestataTest, DestinationSearchChangesTheSubject)
{
    Soggetto(10);
    // The header is on customer 10 while the destination belongs to 11, so the choice changes the
    // subject as well as the address.
    ASSERT_TRUE(m_testata->DestinazioneScelta(11, QStringLiteral("D1")));
    EXPECT_EQ(Campo("Codice").toInt(), 11);
    EXPECT_EQ(Campo("IdNome").toString(), QStringLiteral("C11"));
    EXPECT_EQ(Campo("DestinazioneIndirizzo").toString(), QStringLiteral("Via Po 2"));
    // The quote and the percent sign are part of the code looked for, so it matches no
    // destination. The answer is false, and the different destination chosen before is switched
    // off again.
    EXPECT_FALSE(m_testata->DestinazioneScelta(11, QStringLiteral("X'%")));
    EXPECT_FALSE(Campo("DestinazioneDiversa").toBool());
}

// Texts as wide as their columns at the source: the subject's e-mail (40) goes into Zona (15),
// a destination's and a carrier's address and town (50) into fields of 30 and 40. The header
// takes what fits, fills the fields that follow, and posts.
TEST_F(TestataTest, SourceTextsWiderThanTheHeaderFieldsAreCutToThem)
{
    // The text is filled up with x to the exact column width. The readable beginning must not be
    // longer than the width asked for.
    const auto pieno = [](const QString &inizio, int larghezza) {
        return inizio + QString(larghezza - inizio.size(), QLatin1Char('x'));
    };
    const QString email = pieno(QStringLiteral("mario.rossi.fornitore@"), 40);
    const QString indirizzo = pieno(QStringLiteral("Via "), 50), citta = pieno(QStringLiteral("San "), 50);
    const QString nome = pieno(QStringLiteral("Deposito "), 50);
    // Supplier 30 serves twice: as the carrier of customer 20, through VETTORE, and later as the
    // subject of a purchase.
    Exec(QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CITTA, ESTREMI) "
                        "VALUES (30, 'V30', 'Vettore', ?, ?, ?)"),
         {indirizzo, citta, email.left(20)});
    Exec(QStringLiteral("INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, ESTREMI, INDIRIZZO, CITTA, "
                        "CELLULARE, VENDIULTIMO, VETTORE) VALUES (20, 'C20', 'Largo', ?, ?, ?, '3331234567', "
                        "'S', 30)"),
         {email, indirizzo, citta});
    Exec(
        QStringLiteral("INSERT INTO DESTINAZIONI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CITTA) VALUES (20, "
                       "'D20', ?, ?, ?)"),
        {nome, indirizzo, citta});
    Setting(QStringLiteral("DESTINAZIONE"), QStringLiteral("S"));

    Soggetto(20);
    EXPECT_EQ(Campo("Zona").toString(), email.left(15));
    EXPECT_EQ(Campo("Indirizzo").toString(), indirizzo);
    EXPECT_EQ(Campo("Cellulare").toString(), QStringLiteral("3331234567")) << "the fields after Zona";
    EXPECT_FALSE(m_testata->senzaVendiUltimo);
    // The carrier's address is cut to 30 characters, while the subject's own address above keeps
    // its full 50.
    EXPECT_EQ(Campo("IndirizzoVettore").toString(), indirizzo.left(30));
    EXPECT_EQ(Campo("CittaVettore").toString(), citta.left(30));
    EXPECT_EQ(m_testata->SoggettoScelto(), QStringLiteral("Largo"));
    EXPECT_EQ(Campo("DestinazioneMerce").toString(), nome.left(40));
    EXPECT_EQ(Campo("DestinazioneIndirizzo").toString(), indirizzo.left(40));
    EXPECT_EQ(Campo("DestinazioneCitta").toString(), citta.left(30));
    // The post shows that the cut values are accepted by the table and not merely held in the
    // record being edited.
    Int().Post();

    // A supplier's particulars (20) in a purchase.
    m_testata->arkRif = QStringLiteral("Fornitori");
    // The code is now looked up among the suppliers, because arkRif was changed first.
    Soggetto(30);
    EXPECT_EQ(Campo("Zona").toString(), email.left(15));
    Int().Post();
    EXPECT_EQ(Campo("Zona").toString(), email.left(15));
}

TEST_F(TestataTest, ADuplicateIsRefusedOnDateNumberAndModel)
{
    // The registered invoice has model FAT, today's date and number 5, for customer 10. The header
    // already agrees with it on model, date and subject, so number 4 is still free and 5 would
    // complete the match.
    Exec(QStringLiteral(
             "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, DATADOC, NUMDOC, CODICE) VALUES (1, 7, "
             "'FAT', ?, 5, 10)"),
         {QDateTime(kOggi, QTime(0, 0))});
    Soggetto(10);
    Int().FieldByName(QStringLiteral("Numero")).SetAsInteger(4);
    EXPECT_EQ(m_testata->LasciaSoggetto(), QString());
    const auto set = [this](const char *campo, const QVariant &valore) {
        Int().FieldByName(QLatin1String(campo)).SetValue(valore);
    };
    try {
        set("Numero", 5);
        ADD_FAILURE() << "a duplicate number was accepted";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(), documents::kDocumentoInArchivio);
    }
    EXPECT_EQ(Campo("Numero").toInt(), 4) << "the old value stays";

    set("Documento", QStringLiteral("BOL"));
    set("Numero", 5);
    // The match may be completed by whichever field comes last. With number 5 and today's date in
    // place, going back from BOL to FAT is refused and BOL stays; below, the date is refused in
    // the same way.
    EXPECT_THROW(set("Documento", QStringLiteral("FAT")), db::Error);
    EXPECT_EQ(Campo("Documento").toString(), QStringLiteral("BOL"));
    set("Data", kOggi.addDays(-1));
    set("Documento", QStringLiteral("FAT"));
    EXPECT_THROW(set("Data", kOggi), db::Error);
    EXPECT_EQ(Campo("Data").toDate(), kOggi.addDays(-1));

    // The subject rule reports a duplicate reached another way as a warning only.
    Int().FieldByName(QStringLiteral("Codice")).SetAsInteger(0);
    set("Data", kOggi);
    // With code 0 the date could be set to today although number and model already matched, so the
    // subject takes part in the check. Putting 10 back completes the duplicate; the field accepts
    // it, and the message comes from LasciaSoggetto instead.
    Int().FieldByName(QStringLiteral("Codice")).SetAsInteger(10);
    EXPECT_EQ(m_testata->LasciaSoggetto(), documents::kDocumentoInArchivio);
    m_testata->nuovoDocumento = false;
    EXPECT_FALSE(m_testata->DocumentoEsiste()) << "a registered document being edited is no duplicate";
}

TEST_F(TestataTest, AgentsCopyOnlyTheCommissionsTheyHave)
{
    Int().Edit();
    // The second commission is typed by hand before the agent is chosen. Agent 4 has 5 for the
    // first and null for the second, so the first is copied and the 3 survives.
    Int().FieldByName(QStringLiteral("Prov2")).SetAsFloat(3);
    Int().FieldByName(QStringLiteral("Agente")).SetAsInteger(4);
    m_testata->AgenteCambiato();
    EXPECT_DOUBLE_EQ(Campo("Prov1").toDouble(), 5);
    EXPECT_DOUBLE_EQ(Campo("Prov2").toDouble(), 3);
    // Agent 99 does not exist, and here both commissions are set to zero instead of being left as
    // they were.
    Int().FieldByName(QStringLiteral("Agente")).SetAsInteger(99);
    m_testata->AgenteCambiato();
    EXPECT_DOUBLE_EQ(Campo("Prov1").toDouble(), 0);
    EXPECT_DOUBLE_EQ(Campo("Prov2").toDouble(), 0);
}

TEST_F(TestataTest, CurrencyTitlesAndRates)
{
    Setting(QStringLiteral("DIVISA2"), QStringLiteral("USD"));
    EXPECT_EQ(m_testata->DivisaScelta(), QStringLiteral("Prezzo USD"));
    // The title and the rate refer to the other currency: from a document in EUR into USD the rate
    // is 1 / 0.8 = 1.25, and from one in USD back into EUR it is 0.8.
    EXPECT_DOUBLE_EQ(m_testata->cambioDocumento, 1 / 0.8);
    Int().Edit();
    Int().FieldByName(QStringLiteral("Divisa")).SetAsString(QStringLiteral("USD"));
    EXPECT_EQ(m_testata->DivisaScelta(), QStringLiteral("Prezzo EUR"));
    EXPECT_DOUBLE_EQ(m_testata->cambioDocumento, 0.8);

    // A firm without a second currency converts into an empty code at rate 1.
    Setting(QStringLiteral("DIVISA2"), QString());
    Int().FieldByName(QStringLiteral("Divisa")).SetAsString(QStringLiteral("EUR"));
    EXPECT_EQ(m_testata->DivisaScelta(), QStringLiteral("Prezzo "));
    EXPECT_DOUBLE_EQ(m_testata->cambioDocumento, 1);
    // A currency that is not in the table leaves the amount as it is: 7 stays 7.
    EXPECT_DOUBLE_EQ(
        documents::CambiaDivise(*m_dati->Divise, QStringLiteral("XXX"), QStringLiteral("EUR"), 7), 7);
}

TEST_F(TestataTest, AReloadedSubjectKeepsTheCreditsItUsed)
{
    m_testata->compensaCrediti = true;
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (1, 'Clienti', 'Clienti')"));
    Soggetto(10);
    // OldRif and OldCred hold the subject and the credits of the document as it was reloaded.
    // Because OldRif equals the current code, the 25 is taken over instead of being looked up.
    Int().FieldByName(QStringLiteral("OldRif")).SetAsInteger(10);
    Int().FieldByName(QStringLiteral("OldCred")).SetAsFloat(25);
    bool attivi = false;
    m_testata->LasciaSoggetto(&attivi);
    EXPECT_DOUBLE_EQ(Campo("Crediti").toDouble(), 25);
    EXPECT_TRUE(attivi);

    // OldRif still says 10, so the old 25 no longer applies. Customer 11 has no credits, which
    // also turns the flag off.
    Soggetto(11);
    m_testata->LasciaSoggetto(&attivi);
    EXPECT_DOUBLE_EQ(Campo("Crediti").toDouble(), 0) << "another subject's credits are read afresh";
    EXPECT_FALSE(attivi);
}

TEST_F(TestataTest, APupilShowsSchoolClassAndBookBalance)
{
    Setting(QStringLiteral("GESTIONELIBRI"), QStringLiteral("S"));
    // Movements 1 to 3 are on ledger 1, whose source is the customers, the third through a
    // registration in CHF. Movement 4 has the same sub-account 11 but on the cash ledger, so only
    // the ledger's source keeps its 500 out of the pupil's balance.
    for (const char *sql : {
             "INSERT INTO ISTITUTI (COD_IST, ISTITUTO) VALUES ('LS', 'Liceo Galilei')",
             "UPDATE CLIENTI SET CLASSE = '3A', COD_IST = 'LS' WHERE COD_CLI = 11",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (1, 'Clienti', 'Clienti')",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (2, 'Cassa', 'Sottoconti')",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('CHF', 'Franco', 2, 0.5)",
             "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (1, 'EUR')",
             "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (2, 'CHF')",
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES (1, 1, "
             "1, 11, "
             "'D', 100)",
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES (2, 1, "
             "1, 11, "
             "'A', 30)",
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES (3, 2, "
             "1, 11, "
             "'D', 20)",
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES (4, 1, "
             "2, 11, "
             "'D', 500)",
         })
        Exec(QLatin1String(sql));
    Soggetto(11);
    EXPECT_TRUE(m_testata->soggetto.saldoVisibile);
    EXPECT_EQ(Campo("Aggiuntiva").toString(), QStringLiteral("Liceo Galilei Classe: 3A"));
    // The francs count as 20 x 0.5 = 10, so the balance is 100 - 30 + 10 = 80. A debit entry
    // raises it and a credit entry lowers it.
    EXPECT_DOUBLE_EQ(Campo("SaldoLibri").toDouble(), 80)
        << "100 - 30 + 20 francs at 0.5; the cash line is no ledger of customers";
    // Customer 10 has no movements, so nothing of customer 11's may appear in its balance.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT DEBITO FROM SALDOLIBRI(10)")).toDouble(), 0);
}

} // namespace
