// Posting preparation and registration of a document on a real company: the rows written, their
// keys, the balance of the journal, the checks, the numbering and the failure of each stage.

#include "DocumentFixture.h"
#include "support/LimiteContesa.h"

#include "documents/Contropartite.h"
#include "documents/Registrazione.h"
#include "documents/Tabelle.h"
#include "documents/Totali.h"
#include "platform/db/Dataset.h"

#include <QRandomGenerator>
#include <QSqlQuery>

using documents::Contropartite;
using documents::Registrazione;
using documents::StatoRegistrazione;
using documents::TabelleDocumento;

namespace {

// Each test runs a real registration against a seeded company. The header is one row of
// m_tabelle->Int, written by Set; the document lines go into the Mov copy through Riga; and Nuova
// builds a Registrazione on both, with scripted answers in place of dialogs. Results are then read
// back from the company tables with Value, Count, Sbilancio and RigheDocumento. Header and lines
// stay after a registration, so a test that registers twice carries on from the same document.
class RegistraTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the seed rows, settings, models and working tables
        // below all go through members and helpers this class inherits.
        DocumentTest::SetUp();
        // VAT codes 2, 3 and 4 are added here, while the tests use code 1 at 22% without inserting
        // it, so it has to exist already. Code 9 must stay absent, because several refusals below
        // rely on it being unknown. The FATTURE counter starts at 100, which makes 101 the first
        // number given, and CMR starts at 5, which makes 6 the first.
        for (const char *sql : {
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (2, '10', 'Iva 10%', 10)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, OMAGGIO) VALUES (3, 'OM', 'Omaggio', "
                 "22, 'S')",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (4, 'E', 'Esente', 0)",
                 "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (10, 'Clienti', 'Clienti')",
                 "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (20, 'Fornitori', 'Fornitori')",
                 "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (30, 'Conti', 'Sottoconti')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (100, 30, 'Ricavi')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (101, 30, 'Iva vendite')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (102, 30, 'Cassa')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (103, 30, 'Arr. attivi')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (104, 30, 'Arr. passivi')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (105, 30, 'Cauzioni')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (106, 30, 'Abbuoni')",
                 "INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa) VALUES (1, 'Rossi', 'EUR')",
                 "INSERT INTO AGENTI (Cod_Cli, Id_Cli, Nominativo) VALUES (7, 'AG', 'Bianchi')",
                 "INSERT INTO PAGAMENTI (Cod_Pag, Pagamento, Immediato, Scad1, Scad2, Perc1, Perc2, "
                 "Fine_Mese, "
                 "TipoScadenza) VALUES (1, '30/60 fm', 'N', 30, 60, 50, 50, 'S', 'RB')",
                 "INSERT INTO PAGAMENTI (Cod_Pag, Pagamento, Immediato) VALUES (2, 'Contanti', 'S')",
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('FATTURE', 100)",
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('CMR', 5)",
             })
            Exec(QLatin1String(sql));
        // These settings point to the sub-accounts inserted above. 102 is where payment lines are
        // looked for, and 104 is the debit row expected for a negative rounding amount. Changing a
        // number here means changing the expected rows in the tests as well.
        Setting(QStringLiteral("SOTTO_DISP"), 102);
        Setting(QStringLiteral("CONTO_DEFAULT"), 30);
        Setting(QStringLiteral("ARROTONDAMENTOATTIVO"), 103);
        Setting(QStringLiteral("ARROTONDAMENTOPASSIVO"), 104);
        Setting(QStringLiteral("SOTTOCONTOCAUZIONI"), 105);
        Setting(QStringLiteral("ALIQUOTACAUZIONI"), 4);
        Setting(QStringLiteral("PROGRESSIVOCMR"), QStringLiteral("CMR"));
        // FAT is the posting model: it numbers from the FATTURE counter, writes journal and due
        // dates, and computes commissions. Amounts go to sub-account 100, VAT to 101 and the
        // deduction to 106, the three accounts named in the expected counter rows of
        // PostingRowsOfTheUsualCases.
        Model(QStringLiteral("FAT"), QStringLiteral("Fattura"),
              {{QStringLiteral("NUMERAZIONE"), {}},
               {QStringLiteral("PUNTATORE"), QStringLiteral("FATTURE")},
               {QStringLiteral("REGISTRACONTABILI"), {}},
               {QStringLiteral("SCADENZE"), {}},
               {QStringLiteral("CALCOLAPROVVIGIONI"), {}},
               {QStringLiteral("IMPONIBILE"), 100},
               {QStringLiteral("IMPOSTA"), 101},
               {QStringLiteral("IMPONIBILEBONIFICO1"), 106},
               {QStringLiteral("STOPCONFERMA"), {}}});
        // DDT has neither REGISTRACONTABILI nor SCADENZE, so it serves as the document that posts
        // nothing: its registration leaves a journal line without an amount and no VAT or due date
        // rows.
        Model(QStringLiteral("DDT"), QStringLiteral("Bolla"),
              {{QStringLiteral("NUMERAZIONE"), QStringLiteral("N")}});
        m_tabelle = std::make_unique<TabelleDocumento>(m_dati->Database3);
        m_tabelle->CreaTabelle(3);
        m_tabelle->ApriDocumento(false);
        // Append leaves the new row in insert state, so the first Set below writes straight into
        // it and posts it. The Set calls after that find the table in browse state and edit the
        // same row, which is why there is a single header throughout a test.
        m_tabelle->Int->Append();
        Set("Documento", QStringLiteral("FAT"));
        Set("Tipo", QStringLiteral("Fattura"));
        Set("Data", QDate(2024, 1, 15));
        Set("DataRiferimento", QDate(2024, 1, 15));
        Set("Numero", 101);
        Set("Serie", QStringLiteral("A"));
        Set("Divisa", QStringLiteral("EUR"));
        Set("Codice", 1);
        Set("Pagamento", 1);
        m_tabelle->Int->Post();
        // The state has to agree with the header: Codice 1 is looked up among the customers, and
        // Scarico makes the document a sale. Tests of documents that post nothing switch the
        // payment panel and the suspended VAT flag off again.
        m_stato.arkRif = QStringLiteral("Clienti");
        m_stato.tipoMov = QStringLiteral("Scarico");
        m_stato.causaleMag = QStringLiteral("Vendita");
        m_stato.pannelloPagamento = true;
        m_stato.pannelloAgente = true;
        m_stato.ivaSospesaVisibile = true;
        m_stato.opzioni.decimali = 2;
    }
    void TearDown() override
    {
        // The working tables were built on m_dati->Database3, so they are released before the base
        // class tears down what they depend on.
        m_tabelle.reset();
        DocumentTest::TearDown();
    }
    // Writes one header field and posts at once, so that whatever reads the header next finds the
    // value stored and not pending in an open edit.
    void Set(const char *campo, const QVariant &valore)
    {
        db::Table &t = *m_tabelle->Int;
        // Edit is called only from browse state. If the row is already being inserted or edited,
        // the value joins that pending change and the Post below closes it.
        if (t.State() == db::DataSetState::Browse) t.Edit();
        t.FieldByName(QLatin1String(campo)).SetValue(valore);
        t.Post();
    }
    // Adds a visible line directly by SQL, with one package and the same price and totals in the
    // columns for VAT excluded and VAT included. The ivaCompresa option alone therefore decides
    // how the price is read: 122 at 22% is a net 122 or a net 100. The code and the rate are
    // passed separately, so the caller must keep them consistent.
    void Riga(double colli, double prezzo, int codIva, int aliquota, double sc1 = 0)
    {
        // The net total is kept unrounded so that both stored forms start from the same value: 2
        // pieces at 50 with a 7.5% discount give 2 * 50 * 0.925 = 92.50.
        const double totale = colli * prezzo * (1 - sc1 / 100);
        m_dati->Database3->ExecSQL(
            QStringLiteral(
                "INSERT INTO \"%1\" (CodiceArticolo, Colli, Confezione, UnitarioIE, UnitarioIC, Sc1, "
                "Cod_Iva, Aliquota, Visualizza, TotaleFIE, TotaleAIE, TotaleFIC, TotaleAIC, Rigo) "
                "VALUES (1, ?, 1, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)")
                .arg(m_tabelle->NomeCopia(documents::Copia::Mov)),
            {colli, prezzo, prezzo, sc1, codIva, aliquota, documents::ArrotondaImporto(totale, 2),
             documents::ArrotondaUnita(totale), documents::ArrotondaImporto(totale, 2),
             documents::ArrotondaUnita(totale), ++m_rigo});
    }
    // Builds a registration whose dialogs never wait for a person. Questions, information and
    // warnings are all appended to m_mostrati in the order shown, so a test can check both the
    // text and the sequence. The callbacks hold this, so the object must not outlive the test.
    Registrazione Nuova()
    {
        documents::DialoghiRegistrazione d;
        d.domanda = [this](const QString &testo) {
            m_mostrati << testo;
            // Answers are used up from the front, one for each question, and an exhausted list
            // means yes. A test that says nothing about answers therefore confirms everything, and
            // one that wants a no must place it at the right position.
            return m_risposte.isEmpty() ? true : m_risposte.takeFirst();
        };
        d.informazione = [this](const QString &testo) { m_mostrati << testo; };
        d.avviso = [this](const QString &testo) { m_mostrati << testo; };
        return Registrazione(*m_tabelle, m_stato, d);
    }
    // The customer's open credit of one due date (key 901) from a payment registered under 900.
    void CreditoAperto(int importo)
    {
        // The rows go from the registration to its journal line to the due date, each naming the
        // one before. The line is a credit ('A') on master 10, sub-account 1, which is the
        // customer of the document. These are three rows in the tables RigheDocumento counts, so
        // tests that use this helper compare with an earlier count and not with zero.
        Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo, Divisa) VALUES (900, 'EUR')"));
        Exec(
            QStringLiteral("INSERT INTO PRIMANOTA (serieprima, Protocollo, Cod_Mas, Cod_Sub, Segno, Importo) "
                           "VALUES (900, 900, 10, 1, 'A', ?)"),
            {importo});
        Exec(QStringLiteral("INSERT INTO SCADENZE (Seriescad, serieprima, protocollo, scadenza, Rata) VALUES "
                            "(901, 900, 900, '2023-01-01', ?)"),
             {importo});
    }
    // Converts a single value to an integer, so it also serves to read one column such as NumDoc
    // or a key counter, not just a COUNT.
    int Count(const QString &sql, const QVariantList &params = {}) { return Value(sql, params).toInt(); }
    // Debit minus credit of the journal lines of one registration.
    double Sbilancio(int protocollo)
    {
        // A sign other than 'D' counts as credit, and lines without an amount drop out of the SUM.
        // The first test gives 155 - 100 - 30 - 22 - 3 = 0. The amounts come back as double, hence
        // the small tolerance in the callers.
        return Value(QStringLiteral(
                         "SELECT SUM(CASE Segno WHEN 'D' THEN Importo ELSE -Importo END) FROM PRIMANOTA "
                         "WHERE Protocollo = ?"),
                     {protocollo})
            .toDouble();
    }
    // Adds up the rows of the seven tables a registration writes to. Equal totals before and after
    // a refused or failed attempt show that nothing was left behind. The counters in PROGRESSIVI
    // and PUNTATORI are not part of it, so tests that care about numbers or keys read those on
    // their own.
    int RigheDocumento()
    {
        int n = 0;
        for (const char *t :
             {"REGISTRO", "FATTURE", "PRIMANOTA", "PROVVIGIONI", "ERARIO", "SCADENZE", "CREDITIUSATI"})
            n += Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
        return n;
    }

    std::unique_ptr<TabelleDocumento> m_tabelle;
    StatoRegistrazione m_stato;
    // Collects texts over all registrations of a test. Tests that check a position or the size
    // with more than one attempt clear it before each attempt.
    QStringList m_mostrati;
    QList<bool> m_risposte;
    // Last line number given by Riga. Deleting the lines does not reset it, so a test that expects
    // a given Rigo in a message has to set it back to zero.
    int m_rigo = 0;
};

// The full path of a posting invoice. Net amounts 100 and 30 carry VAT of 22 and 3, so the total
// is 155. Protocollo ties the rows of the registration together, while Serieprima is the key of
// the customer's journal line, and FATTURE, ERARIO and SCADENZE repeat it to point at that line.
TEST_F(RegistraTest, DeferredInvoiceWithAgentWritesOneRegistrationWithSharedKeys)
{
    Riga(2, 50.00, 1, 22);
    Riga(1, 30.00, 2, 10);
    Set("Agente", 7);
    Set("Prov1", 3);
    Set("Prov2", 2);
    Registrazione r = Nuova();
    ASSERT_TRUE(r.Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    // The whole list is compared, so an extra question or a warning about the number would fail
    // here. The typed 101 is exactly the next number after 100, hence there is nothing else to
    // tell.
    EXPECT_EQ(m_mostrati, QStringList{QStringLiteral("Confermi la registrazione del documento?")});
    const int p = r.Protocollo(), s = r.Serieprima();
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE protocollo = ? AND TipoReg = 'Documento'"),
              {p}),
        1);
    EXPECT_EQ(
        Count(QStringLiteral("SELECT NumDoc FROM FATTURE WHERE serieprima = ? AND Protocollo = ?"), {s, p}),
        101);
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt(), 101);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT Totale FROM FATTURE WHERE serieprima = ?"), {s}).toDouble(),
                     155.00);
    // Partner, two amount rows, two VAT rows; the first carries the document's key.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE Protocollo = ?"), {p}), 5);
    EXPECT_EQ(Value(QStringLiteral("SELECT Importo FROM PRIMANOTA WHERE serieprima = ?"), {s}).toDouble(),
              155.00);
    EXPECT_EQ(Value(QStringLiteral("SELECT Segno FROM PRIMANOTA WHERE serieprima = ?"), {s}).toString(), "D");
    EXPECT_NEAR(Sbilancio(p), 0, 1e-9);
    // One VAT row for each code used: code 1 at 22% and code 2 at 10%.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ERARIO WHERE serieprima = ?"), {s}), 2);
    // Ordering by due date makes the sequence of notes meaningful: the 30 day instalment is
    // labelled as on account and the 60 day one as the balance. The type RB comes from the payment
    // terms.
    QSqlQuery scadenze =
        m_observer.varnetica->Run(QStringLiteral("SELECT Rata, Note, tiposcadenza, serieprima FROM SCADENZE "
                                                 "WHERE protocollo = ? ORDER BY scadenza"),
                                  {p});
    QStringList note;
    double somma = 0;
    while (scadenze.next()) {
        note << scadenze.value(1).toString();
        somma += scadenze.value(0).toDouble();
        EXPECT_EQ(scadenze.value(2).toString(), "RB");
        EXPECT_EQ(scadenze.value(3).toInt(), s);
    }
    EXPECT_EQ(note, (QStringList{QStringLiteral("Acc.Doc.101"), QStringLiteral("Saldo.Doc.101")}));
    EXPECT_DOUBLE_EQ(somma, 155.00);
    // The commission is taken on the net amount and not on the total with VAT: 130 at 3% plus 2%
    // is 3.90 + 2.60 = 6.50, whereas 155 would give 7.75.
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT Provvig FROM PROVVIGIONI WHERE Protocollo = ? AND Cod_Sub = 7"), {p})
            .toDouble(),
        6.50);
}

// Works below Registra: it computes the totals, derives the counter rows and compares debit with
// credit in Money, without writing to the journal.
TEST_F(RegistraTest, PostingLinesBalanceOverGeneratedDocuments)
{
    // Codes, discounts, VAT included, rounding to units, the VAT law, deductions, rounding
    // amounts, expenses and deposits: every journal balances.
    QRandomGenerator random(20240115);
    // The fixed seed repeats the same 40 cases in each run of a build, so the case number in a
    // failure message is enough to find it again. Adding or moving a draw changes the cases that
    // follow.
    for (int caso = 0; caso < 40; ++caso) {
        m_dati->Database3->ExecSQL(
            QStringLiteral("DELETE FROM \"%1\"").arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
        const int righe = 1 + random.bounded(5);
        for (int i = 0; i < righe; ++i) {
            // The code runs from 1 to 4 and is also the index into the rates, so entry 0 is only a
            // placeholder. Keeping the rate tied to its code avoids lines that contradict the VAT
            // table.
            const int cod = 1 + random.bounded(4);
            const int ali[] = {0, 22, 10, 22, 0};
            // Prices have three decimals, up to 99.999, and discounts are 0, 7.5 or 15%, so line
            // totals often need rounding. That is where a cent of difference between VAT summary
            // and counter rows would come from.
            Riga(1 + random.bounded(7), random.bounded(100000) / 1000.0, cod, ali[cod],
                 random.bounded(3) * 7.5);
        }
        // The header draws reach the less usual branches: a negative expense of -3.33 in about one
        // case out of three, a deduction of 0 or 1.11, and a rounding amount between -0.02 and
        // 0.02 that changes sign and therefore side.
        Set("Sc1", random.bounded(3) * 3.3);
        Set("Sc2", random.bounded(2) * 2);
        Set("Spesa1", random.bounded(3) == 0 ? -3.33 : random.bounded(1000) / 100.0);
        Set("IvaSpesa1", 1 + random.bounded(2));
        Set("Bonifico", random.bounded(2) * 1.11);
        Set("Arrotondamento", (random.bounded(5) - 2) / 100.0);
        Set("Cauzione", 0);
        m_stato.opzioni.ivaCompresa = random.bounded(2) == 1;
        m_stato.opzioni.arrotonda = random.bounded(4) == 0;
        const QString leggi[] = {QStringLiteral("S"), QStringLiteral("N"), QString()};
        m_stato.opzioni.leggeIva = leggi[random.bounded(3)];

        documents::Totali totali(*m_tabelle, *m_dati->Database3, *m_dati->Database2);
        documents::StatoTotali st;
        st.opzioni = m_stato.opzioni;
        // The totals come first because the counter rows must agree with the header and VAT
        // summary they produce. The header is then posted before Contropartite reads from the same
        // tables.
        totali.CalcDoc(st);
        m_tabelle->Int->Post();
        Contropartite c(*m_tabelle, *m_dati->Database3, *m_dati->Database2);
        documents::ContestoContropartite contesto;
        contesto.modello = QStringLiteral("FAT");
        contesto.tipoMov = QStringLiteral("Scarico");
        contesto.arkRif = QStringLiteral("Clienti");
        contesto.opzioni = m_stato.opzioni;
        // DeterminaImponibile has to run before Righe: it prepares the amounts by account in the
        // Tot copy, and Righe builds the journal rows from them together with the VAT summary.
        c.DeterminaImponibile(contesto);
        Money dare, avere;
        for (const documents::RigaContropartita &r :
             c.Righe(m_stato.opzioni, totali.RigheIva(m_stato.opzioni))) {
            // A negative amount counts on the opposite side: 'D' with -3.33 is a credit of 3.33
            // and 'A' with -3.33 a debit of 3.33. Adding absolute values as Money allows an exact
            // comparison, with no tolerance.
            const bool d = (r.segno == QLatin1String("D")) == (r.movimento >= 0);
            (d ? dare : avere) += Money::FromDouble(std::abs(r.movimento));
        }
        EXPECT_EQ(dare, avere) << "case " << caso << " Totale "
                               << m_tabelle->Int->FieldByName("Totale").AsFloat();
    }
}

// Checks the exact rows, in order, for one line of one piece in each case. The partner's row comes
// first and the counter rows follow: amount, VAT, then any deduction or rounding row.
TEST_F(RegistraTest, PostingRowsOfTheUsualCases)
{
    struct Caso {
        const char *nome;
        QString tipoMov;
        bool ivaCompresa;
        double prezzo, bonifico, arrotondamento;
        // partner row, then the expected (sub-account, sign, amount) of the counter rows
        QString segnoPartner;
        QList<std::tuple<int, QString, double>> righe;
    };
    // The extra row makes up for what the partner does not owe. With a deduction of 5 the partner
    // owes 117, and 117 + 5 equals 100 + 22. With a rounding of -0.02 the partner owes 121.98 and
    // 0.02 goes to the debit of 104. In the VAT included case 122 is split back into 100 and 22.
    const Caso casi[] = {
        {"sale", "Scarico", false, 100, 0, 0, "D", {{100, "A", 100.00}, {101, "A", 22.00}}},
        {"purchase", "Carico", false, 100, 0, 0, "A", {{100, "D", 100.00}, {101, "D", 22.00}}},
        {"VAT included", "Scarico", true, 122, 0, 0, "D", {{100, "A", 100.00}, {101, "A", 22.00}}},
        {"deduction",
         "Scarico",
         false,
         100,
         5,
         0,
         "D",
         {{100, "A", 100.00}, {101, "A", 22.00}, {106, "D", 5.00}}},
        {"rounding",
         "Scarico",
         false,
         100,
         0,
         -0.02,
         "D",
         {{100, "A", 100.00}, {101, "A", 22.00}, {104, "D", 0.02}}},
    };
    for (const Caso &c : casi) {
        m_dati->Database3->ExecSQL(
            QStringLiteral("DELETE FROM \"%1\"").arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
        Riga(1, c.prezzo, 1, 22);
        Set("Bonifico", c.bonifico);
        Set("Arrotondamento", c.arrotondamento);
        // Local options replace those of the shared state, and the same object goes to the totals,
        // the context and Righe. If they differed, the rows would be built on a different reading
        // of the price than the totals.
        documents::OpzioniTotali o;
        o.ivaCompresa = c.ivaCompresa;
        documents::Totali totali(*m_tabelle, *m_dati->Database3, *m_dati->Database2);
        documents::StatoTotali st;
        st.opzioni = o;
        totali.CalcDoc(st);
        m_tabelle->Int->Post();
        Contropartite cp(*m_tabelle, *m_dati->Database3, *m_dati->Database2);
        documents::ContestoContropartite contesto;
        contesto.modello = QStringLiteral("FAT");
        contesto.tipoMov = c.tipoMov;
        // The archive follows the direction of the movement: a purchase looks for a supplier and
        // must land on master 20, a sale for a customer on master 10.
        contesto.arkRif = c.tipoMov == "Carico" ? QStringLiteral("Fornitori") : QStringLiteral("Clienti");
        contesto.opzioni = o;
        cp.DeterminaImponibile(contesto);
        const auto righe = cp.Righe(o, totali.RigheIva(o));
        // The size is asserted and not just expected, because the loop below indexes the rows by
        // position and would run past the end if one were missing.
        ASSERT_EQ(righe.size(), c.righe.size() + 1) << c.nome;
        EXPECT_EQ(righe[0].segno, c.segnoPartner) << c.nome;
        EXPECT_EQ(righe[0].codMas, c.tipoMov == "Carico" ? 20 : 10) << c.nome;
        for (int i = 0; i < c.righe.size(); ++i) {
            EXPECT_EQ(righe[i + 1].codSub, std::get<0>(c.righe[i])) << c.nome << " row " << i;
            EXPECT_EQ(righe[i + 1].segno, std::get<1>(c.righe[i])) << c.nome << " row " << i;
            EXPECT_DOUBLE_EQ(righe[i + 1].movimento, std::get<2>(c.righe[i])) << c.nome << " row " << i;
        }
    }
}

// These checks throw db::Error out of Registra, unlike a failure while writing, which is reported
// through a dialog and returns false. The message is compared in full, so it also shows that the
// intended check refused the document and not an earlier one.
TEST_F(RegistraTest, RefusedChecksWriteNothing)
{
    Riga(1, 100, 1, 22);
    struct Caso {
        const char *messaggio;
        std::function<void()> prepara;
    };
    // Each case spoils one thing in an otherwise valid document with a total of 122. That is why a
    // down payment of 500 is too large and -5 is refused for its sign.
    const Caso casi[] = {
        {"Numero documento mancante!", [&] { Set("Numero", QVariant()); }},
        {"Il vettore del documento non è stato inserito!",
         [&] { Set("TrasportoMezzo", QStringLiteral("Vettore")); }},
        {"L'importo dell'acconto è maggiore del totale documento!", [&] { Set("Acconto", 500); }},
        {"L'importo dell'acconto non può essere negativo!", [&] { Set("Acconto", -5); }},
        // A delivery time that is no time of the day: the carrier's list would never show it.
        {"L'ora del trasporto 9 non è un'ora del giorno (hh.mm)!",
         [&] { Set("OraTrasporto", QStringLiteral("9")); }},
        {"L'ora del trasporto 76.14 non è un'ora del giorno (hh.mm)!",
         [&] { Set("OraTrasporto", QStringLiteral("76.14")); }},
        {"L'ora del trasporto 25.61 non è un'ora del giorno (hh.mm)!",
         [&] { Set("OraTrasporto", QStringLiteral("25.61")); }},
        {"Il sottoconto pagamenti default non è stato definito!",
         [&] {
             // The down payment is part of the case: the default payment sub-account is needed
             // only when there is money to post to it, so clearing the setting alone would not be
             // enough to show the check.
             Set("Acconto", 10);
             Setting(QStringLiteral("SOTTO_DISP"), QVariant());
         }},
        {"Il soggetto del documento non è stato definito!", [&] { Set("Codice", 0); }},
        {"Il consenso al trattamento dei dati del cliente non è stato registrato!",
         [&] { Setting(QStringLiteral("PRIVACY"), QStringLiteral("S")); }},
        {"Presenza di prezzi nulli nella distinta!",
         [&] {
             // The zero price line is refused only when the PREZZINULLI setting is on. The line
             // stays in the working table after this case, and the clean-up at the end of the loop
             // hides it.
             Setting(QStringLiteral("PREZZINULLI"), QStringLiteral("S"));
             Riga(1, 0, 1, 22);
         }},
        {"Il \"Progressivo Mod. CMR\" non è stato indicato nella configurazione: il numero del CMR non può "
         "essere assegnato!",
         [&] {
             // The CMR setting matters only for a model that asks for a CMR number, so the model
             // is switched on first. This case leaves the key undefined, and the next one names a
             // key with no row in PROGRESSIVI.
             Exec(QStringLiteral("UPDATE MODELLI SET CMR = 'S' WHERE CODICE = 'FAT'"));
             Setting(QStringLiteral("PROGRESSIVOCMR"), QVariant());
         }},
        {"Il \"Progressivo Mod. CMR\" MANCA non esiste nella tabella dei progressivi: il numero del CMR non "
         "può essere assegnato!",
         [&] {
             Exec(QStringLiteral("UPDATE MODELLI SET CMR = 'S' WHERE CODICE = 'FAT'"));
             Setting(QStringLiteral("PROGRESSIVOCMR"), QStringLiteral("MANCA"));
         }},
        {"Nessun rigo inserito in distinta!",
         [&] {
             m_dati->Database3->ExecSQL(QStringLiteral("UPDATE \"%1\" SET Visualizza = 0")
                                            .arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
         }},
    };
    for (const Caso &c : casi) {
        const int prima = RigheDocumento();
        c.prepara();
        Registrazione r = Nuova();
        try {
            r.Registra();
            ADD_FAILURE() << "no refusal: " << c.messaggio;
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.messaggio));
        }
        EXPECT_EQ(RigheDocumento(), prima) << c.messaggio;
        // Back to a valid document.
        Set("Numero", 101);
        Set("TrasportoMezzo", QVariant());
        Set("Acconto", 0);
        Set("OraTrasporto", QVariant());
        Set("Codice", 1);
        Setting(QStringLiteral("SOTTO_DISP"), 102);
        Setting(QStringLiteral("PRIVACY"), QStringLiteral("N"));
        Setting(QStringLiteral("PREZZINULLI"), QStringLiteral("N"));
        Exec(QStringLiteral("UPDATE MODELLI SET CMR = 'N' WHERE CODICE = 'FAT'"));
        Setting(QStringLiteral("PROGRESSIVOCMR"), QStringLiteral("CMR"));
        // Lines with a price become visible again and the zero price line is hidden. This undoes
        // the case that hides all lines, while keeping the line left by the null price case out of
        // the document.
        m_dati->Database3->ExecSQL(QStringLiteral("UPDATE \"%1\" SET Visualizza = 1 WHERE UnitarioIE <> 0")
                                       .arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
        m_dati->Database3->ExecSQL(QStringLiteral("UPDATE \"%1\" SET Visualizza = 0 WHERE UnitarioIE = 0")
                                       .arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
    }
    // Answering no to the confirmation is not an error: Registra returns false without throwing,
    // and the tables are still empty after the whole series of refusals.
    m_risposte = {false};
    EXPECT_FALSE(Nuova().Registra());
    EXPECT_EQ(RigheDocumento(), 0);
}

// A typed number ahead of the counter is kept only when SPOSTAPUNTATORE allows it and the user
// agrees. Otherwise the document takes the next number of the counter, whatever was typed.
TEST_F(RegistraTest, NumberingTypedBeyondTheNextNumber)
{
    Riga(1, 100, 1, 22);
    struct Caso {
        const char *nome;
        QString sposta;
        QList<bool> risposte;
        int atteso, progressivo;
    };
    // The last number given is 100 before the first case, and each case starts 100 further on,
    // so that no case takes a number a document of the case before holds; the number typed is 20
    // past it.
    const Caso casi[] = {
        {"no forward move", "N", {true}, 101, 101},
        {"Yes moves forward", "S", {true, true}, 220, 220},
        {"No takes the next", "S", {true, false}, 301, 301},
    };
    int ultimo = 100;
    for (const Caso &c : casi) {
        Exec(QStringLiteral("UPDATE PROGRESSIVI SET SERIEA = %1 WHERE TIPO = 'FATTURE'").arg(ultimo));
        Setting(QStringLiteral("SPOSTAPUNTATORE"), c.sposta);
        Set("Numero", ultimo + 20);
        ultimo += 100;
        m_risposte = c.risposte;
        Registrazione r = Nuova();
        ASSERT_TRUE(r.Registra()) << c.nome;
        EXPECT_EQ(Value(QStringLiteral("SELECT NumDoc FROM FATTURE WHERE serieprima = ?"), {r.Serieprima()})
                      .toInt(),
                  c.atteso)
            << c.nome;
        EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt(),
                  c.progressivo)
            << c.nome;
    }
}

// The header still says 101 but the counter has already reached 101, as if another document had
// taken it. The registration takes 102, tells the user and writes the new number back to the
// header, so that form and table agree.
TEST_F(RegistraTest, NumberTakenMeanwhileGivesTheNextAndTellsIt)
{
    Riga(1, 100, 1, 22);
    Exec(QStringLiteral("UPDATE PROGRESSIVI SET SERIEA = 101 WHERE TIPO = 'FATTURE'"));
    m_stato.cambioProgressivo = true;
    Registrazione r = Nuova();
    ASSERT_TRUE(r.Registra());
    EXPECT_TRUE(m_mostrati.contains(
        QStringLiteral("Il numero del documento è cambiato. Il numero assegnato ora è il 102.")));
    EXPECT_EQ(m_tabelle->Int->FieldByName(QStringLiteral("Numero")).AsInteger(), 102);
}

// The CMR number comes from its own counter, named by PROGRESSIVOCMR, and not from that of the
// invoices. The seeded 5 becomes 6, stored both in FATTURE and in the header.
TEST_F(RegistraTest, CmrNumberFromItsKey)
{
    Exec(QStringLiteral("UPDATE MODELLI SET CMR = 'S' WHERE CODICE = 'FAT'"));
    Riga(1, 100, 1, 22);
    Registrazione r = Nuova();
    ASSERT_TRUE(r.Registra());
    EXPECT_EQ(
        Value(QStringLiteral("SELECT NumeroCmr FROM FATTURE WHERE serieprima = ?"), {r.Serieprima()}).toInt(),
        6);
    EXPECT_EQ(m_tabelle->Int->FieldByName(QStringLiteral("Cmr")).AsInteger(), 6);
}

// Covers the two ways of receiving money with the document, on a line with 0% VAT so that the
// total is a plain 100. The second registration reuses the header of the first, whose credit of 20
// has been used up in the meantime.
TEST_F(RegistraTest, ImmediatePaymentAndDownPayment)
{
    Riga(1, 100, 4, 0);
    // Immediate terms: payment of Totale - Crediti, no due dates; the customer's open credit.
    CreditoAperto(20);
    Set("Pagamento", 2);
    Set("Crediti", 20);
    Registrazione immediata = Nuova();
    ASSERT_TRUE(immediata.Registra());
    const int p = immediata.Protocollo();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE protocollo = ?"), {p}), 0);
    // The payment line on the till account is what the credit does not cover: 100 - 20 = 80.
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT Importo FROM PRIMANOTA WHERE Protocollo = ? AND Cod_Sub = 102"), {p})
            .toDouble(),
        80.00);
    EXPECT_TRUE(
        Value(QStringLiteral("SELECT Descrizione FROM PRIMANOTA WHERE Protocollo = ? AND Cod_Sub = 102"), {p})
            .toString()
            .startsWith(QStringLiteral("Incasso Fattura nr. ")));

    // Deferred terms with a down payment: payment lines of 30, then due dates for the rest.
    Set("Pagamento", 1);
    Set("Crediti", 0);
    Set("Acconto", 30);
    // With an agent at 10%, the commission follows the money: the part on the down payment of 30
    // is 3.00. MIN picks that row, the smaller of the shares when 70 is still to be collected.
    Set("Agente", 7);
    Set("Prov1", 10);
    Registrazione acconto = Nuova();
    ASSERT_TRUE(acconto.Registra());
    const int q = acconto.Protocollo();
    EXPECT_TRUE(
        Value(QStringLiteral("SELECT Descrizione FROM PRIMANOTA WHERE Protocollo = ? AND Cod_Sub = 102"), {q})
            .toString()
            .startsWith(QStringLiteral("Acconto ")));
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT SUM(Rata) FROM SCADENZE WHERE protocollo = ?"), {q}).toDouble(), 70.00);
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT MIN(Provvig) FROM PROVVIGIONI WHERE Protocollo = ?"), {q}).toDouble(),
        3.00);
    EXPECT_NEAR(Sbilancio(q), 0, 1e-9);
}

// Deferred terms and more credit than the document's total: the document uses its total, the rest
// of the credit stays open, and no due date is left below zero.
TEST_F(RegistraTest, MoreCreditThanTheTotalLeavesTheRestOpenAndNoDueDateBelowZero)
{
    // With 0% VAT the total is 100, so of the 150 of credit only 100 is used and item 901 keeps
    // 50. Nothing is left to fall due. COALESCE is there because SUM over no rows gives NULL.
    Riga(1, 100, 4, 0);
    CreditoAperto(150);
    Set("Pagamento", 1);
    Set("Crediti", 150);
    Registrazione r = Nuova();
    ASSERT_TRUE(r.Registra());
    const int p = r.Protocollo();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE protocollo = ? AND Rata < 0"), {p}),
              0);
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT COALESCE(SUM(Rata), 0) FROM SCADENZE WHERE protocollo = ?"), {p})
            .toDouble(),
        0);
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT UtilizzoCrediti FROM FATTURE WHERE protocollo = ?"), {p}).toDouble(),
        100);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT Rata FROM SCADENZE WHERE Seriescad = 901")).toDouble(), 50);
    EXPECT_NEAR(Sbilancio(p), 0, 1e-9);
}

// Deferred terms with a down payment: the credits count up to what the down payment leaves of the
// total, the rest of the credit stays open, and what is used adds up with the payment to the total.
TEST_F(RegistraTest, CreditsCountUpToWhatTheDownPaymentLeaves)
{
    Riga(1, 100, 4, 0);
    CreditoAperto(150);
    const auto aperto = [this] {
        return Value(QStringLiteral("SELECT COALESCE(SUM(Rata), 0) FROM SCADENZE WHERE serieprima = 900"))
            .toDouble();
    };
    Set("Pagamento", 1);
    // The cases share one credit and depend on their order. 150 drops by 20 to 130, then by 70 to
    // 60, and the last case leaves 60 untouched. The credit shown in each row is what is open at
    // that point. Each time down payment, credit used and instalments add up to 100, for example
    // 30 + 70 + 0.
    const struct {
        double acconto, crediti, usati, rate;
    } casi[] = {
        {0, 20, 20, 80},  // less credit than the total: due dates for the rest
        {30, 130, 70, 0}, // more credit than the down payment leaves
        {100, 60, 0, 0},  // the whole total paid at once: no credit is taken
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.acconto);
        Set("Acconto", c.acconto);
        Set("Crediti", c.crediti);
        const double prima = aperto();
        Registrazione r = Nuova();
        ASSERT_TRUE(r.Registra());
        const int p = r.Protocollo();
        EXPECT_DOUBLE_EQ(prima - aperto(), c.usati);
        EXPECT_DOUBLE_EQ(
            Value(QStringLiteral("SELECT UtilizzoCrediti FROM FATTURE WHERE protocollo = ?"), {p}).toDouble(),
            c.usati);
        EXPECT_DOUBLE_EQ(
            Value(QStringLiteral("SELECT COALESCE(SUM(Rata), 0) FROM SCADENZE WHERE protocollo = ?"), {p})
                .toDouble(),
            c.rate);
        EXPECT_EQ(
            Count(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE protocollo = ? AND Rata < 0"), {p}), 0);
        EXPECT_NEAR(Sbilancio(p), 0, 1e-9);
    }
}

// A sale paid at once under a model that inverts the usual signs (a credit note): the payment
// lines close the customer's row, whichever side it is on, so the customer's balance is nil and
// the till pays out what it would otherwise take in.
TEST_F(RegistraTest, APaymentClosesTheSubjectRowItPaysAlsoWithInvertedSigns)
{
    // NC uses the same accounts and the same counter as FAT, so INVERTISEGNO is what turns the
    // sides round in this test.
    Model(QStringLiteral("NC"), QStringLiteral("Nota di Credito"),
          {{QStringLiteral("NUMERAZIONE"), {}},
           {QStringLiteral("PUNTATORE"), QStringLiteral("FATTURE")},
           {QStringLiteral("REGISTRACONTABILI"), {}},
           {QStringLiteral("SCADENZE"), {}},
           {QStringLiteral("IMPONIBILE"), 100},
           {QStringLiteral("IMPOSTA"), 101},
           {QStringLiteral("INVERTISEGNO"), QStringLiteral("S")}});
    struct Caso {
        const char *modello;
        const char *cassa; // the till's side
    };
    Riga(1, 105, 1, 22);
    Set("Pagamento", 2);
    // The line of 105 at 22% totals 128.10 in both cases. For the invoice the customer is debited
    // and then credited by the payment while the till is debited. For the credit note each side is
    // reversed, so the customer's sum is zero both times and only the till's sign differs.
    for (const Caso &c : {Caso{"FAT", "D"}, Caso{"NC", "A"}}) {
        SCOPED_TRACE(c.modello);
        Set("Documento", QString::fromLatin1(c.modello));
        // Number 0 means no number was typed, so each document takes the next one from the shared
        // counter. A missing value would be refused instead.
        Set("Numero", 0);
        Registrazione r = Nuova();
        ASSERT_TRUE(r.Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
        const int p = r.Protocollo();
        EXPECT_NEAR(
            Value(QStringLiteral("SELECT SUM(CASE Segno WHEN 'D' THEN Importo ELSE -Importo END) FROM "
                                 "PRIMANOTA WHERE Protocollo = ? AND Cod_Mas = 10 AND Cod_Sub = 1"),
                  {p})
                .toDouble(),
            0, 1e-9);
        EXPECT_EQ(
            Value(QStringLiteral("SELECT Segno FROM PRIMANOTA WHERE Protocollo = ? AND Cod_Sub = 102"), {p})
                .toString(),
            QLatin1String(c.cassa));
        EXPECT_DOUBLE_EQ(
            Value(QStringLiteral("SELECT Importo FROM PRIMANOTA WHERE Protocollo = ? AND Cod_Sub = 102"), {p})
                .toDouble(),
            128.10);
        EXPECT_NEAR(Sbilancio(p), 0, 1e-9);
    }
}

TEST_F(RegistraTest, TheKeysOfARegistrationComeAsOneBlockWithoutWaste)
{
    // Deferred terms (two due dates) and immediate terms (two payment lines), each with an agent:
    // every value taken is used, except the journal key taken after the last line by account.
    struct Case {
        int pagamento;
        int provvigioni;
    };
    Riga(2, 50.00, 1, 22);
    Riga(1, 30.00, 2, 10);
    Set("Agente", 7);
    Set("Prov1", 3);
    for (const Case &c : {Case{1, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.pagamento);
        // Key counters start from zero so that the first key taken is 1 and the counter afterwards
        // equals the amount of keys taken. This works only because the rows of the case before
        // have been removed, otherwise the keys would meet existing ones.
        Exec(QStringLiteral(
            "UPDATE PUNTATORI SET PROTOCOLLO = 0, SERIEPRIMA = 0, SERIESCAD = 0, SERIEPROVV = 0"));
        Exec(QStringLiteral("DELETE FROM SCADENZE"));
        Exec(QStringLiteral("DELETE FROM PROVVIGIONI"));
        Set("Pagamento", c.pagamento);
        Set("Numero", 0);
        Registrazione r = Nuova();
        ASSERT_TRUE(r.Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
        const int p = r.Protocollo();
        EXPECT_EQ(p, 1);
        EXPECT_EQ(r.Serieprima(), 1);
        const int righe = Count(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE Protocollo = ?"), {p});
        // With deferred terms there are 5 lines, keys 1 to 5, and the counter ends at 6. With
        // immediate terms there are 7 lines: keys 1 to 5 by account, 6 unused, then 7 and 8 for
        // the payment, with the counter at 8.
        EXPECT_EQ(Count(QStringLiteral("SELECT SERIEPRIMA FROM PUNTATORI")), righe + 1);
        // This tells where the unused key lies. With deferred terms the highest key equals the
        // number of lines, so the gap is after the last one. With payment lines the highest key is
        // one more, so the gap is before them.
        EXPECT_EQ(Count(QStringLiteral("SELECT MAX(serieprima) FROM PRIMANOTA WHERE Protocollo = ?"), {p}),
                  c.pagamento == 1 ? righe : righe + 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT SERIESCAD FROM PUNTATORI")),
                  Count(QStringLiteral("SELECT COUNT(*) FROM SCADENZE")));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SCADENZE")), c.pagamento == 1 ? 2 : 0);
        EXPECT_EQ(Count(QStringLiteral("SELECT SERIEPROVV FROM PUNTATORI")), c.provvigioni);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PROVVIGIONI")), c.provvigioni);
        EXPECT_NEAR(Sbilancio(p), 0, 1e-9);
        Exec(QStringLiteral("DELETE FROM PRIMANOTA"));
        Exec(QStringLiteral("DELETE FROM ERARIO"));
        Exec(QStringLiteral("DELETE FROM FATTURE"));
        Exec(QStringLiteral("DELETE FROM REGISTRO"));
    }
}

// The earlier due date is used first. Of the 50 requested, 30 closes item 901, whose row is
// deleted, and the other 20 lowers item 902 from 40 to 20.
TEST_F(RegistraTest, CreditsAreUsedInDueDateOrderAndLogged)
{
    // Two open credits of the customer (journal line "A" with due dates): 30 then 40.
    Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo, Divisa) VALUES (900, 'EUR')"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (serieprima, Protocollo, Cod_Mas, Cod_Sub, Segno, Importo) "
                        "VALUES (900, 900, 10, 1, 'A', 70)"));
    Exec(QStringLiteral("INSERT INTO SCADENZE (Seriescad, serieprima, protocollo, scadenza, Rata) VALUES "
                        "(901, 900, 900, '2023-01-01', 30)"));
    Exec(QStringLiteral("INSERT INTO SCADENZE (Seriescad, serieprima, protocollo, scadenza, Rata) VALUES "
                        "(902, 900, 900, '2023-02-01', 40)"));
    Riga(1, 100, 4, 0);
    Set("Crediti", 50);
    Registrazione r = Nuova();
    ASSERT_TRUE(r.Registra());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE Seriescad = 901")), 0);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT Rata FROM SCADENZE WHERE Seriescad = 902")).toDouble(),
                     20.0);
    // Both items touched are logged, the closed one and the reduced one. The closed one is marked
    // as deleted and keeps its amount of 30, since its row in SCADENZE is gone.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM CREDITIUSATI WHERE Protocollo = ?"), {r.Protocollo()}), 2);
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT Rata FROM CREDITIUSATI WHERE Seriescad = 901 AND Eliminata = 'S'"))
            .toDouble(),
        30.0);
}

// A document that posts nothing still gets one journal line, with a NULL amount, so that it shows
// up there without affecting any balance.
TEST_F(RegistraTest, NonPostingDocumentWritesAMemoLine)
{
    Set("Documento", QStringLiteral("DDT"));
    Set("Tipo", QStringLiteral("Bolla"));
    m_stato.ivaSospesaVisibile = false;
    m_stato.pannelloPagamento = false;
    Riga(1, 100, 1, 22);
    Registrazione r = Nuova();
    ASSERT_TRUE(r.Registra());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE Protocollo = ? AND Importo IS NULL"),
                    {r.Protocollo()}),
              1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ERARIO")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SCADENZE")), 0);
}

// The journal's description holds 40 characters: a delivery note's long type gives up its end,
// its number and date stay whole, so the journal never adds the date a second time.
TEST_F(RegistraTest, ALongDescriptionKeepsTheDocumentsNumberAndDateWhole)
{
    Set("Documento", QStringLiteral("DDT"));
    Set("Data", QDate(2026, 12, 17));
    m_stato.ivaSospesaVisibile = false;
    m_stato.pannelloPagamento = false;
    Riga(1, 100, 1, 22);
    // The fixed part, number and date, decides how much of the type survives. " nr. 9 del
    // 17/12/2026" takes 21 characters, which leaves exactly the 19 of "Documento Trasporto".
    // Number 118 leaves 17 and number 1234567 leaves 13, so the type is cut there without a mark.
    const struct {
        const char *tipo;
        int numero;
        const char *atteso;
    } casi[] = {
        {"Bolla", 118, "Bolla nr. 118 del 17/12/2026"},
        {"Documento Trasporto", 9, "Documento Trasporto nr. 9 del 17/12/2026"},
        {"Documento Trasporto", 118, "Documento Traspor nr. 118 del 17/12/2026"},
        {"Documento Trasporto", 1234567, "Documento Tra nr. 1234567 del 17/12/2026"},
    };
    for (const auto &caso : casi) {
        Set("Tipo", QString::fromUtf8(caso.tipo));
        Set("Numero", caso.numero);
        Registrazione r = Nuova();
        ASSERT_TRUE(r.Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
        const QString descrizione =
            Value(
                QStringLiteral("SELECT Descrizione FROM PRIMANOTA WHERE Protocollo = ? AND Importo IS NULL"),
                {r.Protocollo()})
                .toString();
        EXPECT_EQ(descrizione, QString::fromUtf8(caso.atteso));
    }
}

// A document that posts nothing still leaves a service amount without a VAT code out of its
// total: it is refused by name, as a posting document refuses it, and nothing is written.
TEST_F(RegistraTest, NonPostingDocumentRefusesAServiceAmountItsTotalWouldDrop)
{
    Set("Documento", QStringLiteral("DDT"));
    Set("Tipo", QStringLiteral("Bolla"));
    m_stato.ivaSospesaVisibile = false;
    m_stato.pannelloPagamento = false;
    Riga(1, 100, 1, 22);
    Set("ImponibilePrestazione", 50);
    const int prima = RigheDocumento();
    // A missing code and an unknown code give different messages, so the user can tell a forgotten
    // entry from one that refers to a deleted row.
    for (const QVariant &codice : {QVariant(), QVariant(9)}) {
        Set("AliquotaPrestazione", codice);
        try {
            Nuova().Registra();
            ADD_FAILURE() << "registered with service code " << codice.toInt();
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message(),
                      codice.isNull() ? QStringLiteral("Imponibile prestazione di 50,00: il codice IVA non è "
                                                       "stato indicato!")
                                      : QStringLiteral("Imponibile prestazione di 50,00: il codice IVA 9 non "
                                                       "esiste nella tabella IVA!"));
        }
        EXPECT_EQ(RigheDocumento(), prima);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), 0);
        // The refusal must leave the amount in the header, so that the user can add the code
        // without typing it again. The valid registration below depends on it too, since only the
        // code is changed.
        EXPECT_DOUBLE_EQ(m_tabelle->Int->FieldByName(QStringLiteral("ImponibilePrestazione")).AsFloat(), 50);
    }
    // On a known code the service amount is part of the total.
    Set("AliquotaPrestazione", 1);
    Registrazione r = Nuova();
    ASSERT_TRUE(r.Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    // The net amount is 100 of the line plus 50 of the service, which shows that the service
    // amount entered the document's total.
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT Imponibile FROM FATTURE WHERE serieprima = ?"), {r.Serieprima()})
            .toDouble(),
        150);
}

// A trigger makes one table fail at a time, so the registration breaks at a different point in
// each round. Whatever was written before that point has to be rolled back, including the use of
// the credit.
TEST_F(RegistraTest, AFailureAtEachStageLeavesNoRowAndNamesTheStage)
{
    // A credit item of another registration, used by every attempt.
    CreditoAperto(70);
    Exec(QStringLiteral("CREATE EXCEPTION V2K_TEST_GUASTO 'guasto'"));
    Riga(1, 100, 1, 22);
    // The document has to reach all the tables listed, or a trigger would never fire: the agent
    // brings a PROVVIGIONI row, the deferred terms bring due dates, and using 10 of 70 lowers the
    // credit item, which is the UPDATE on SCADENZE.
    Set("Agente", 7);
    Set("Prov1", 5);
    Set("Crediti", 10);
    const int righePrima = RigheDocumento();
    struct Caso {
        const char *tabella;
        const char *evento;
        QString fase;
    };
    const Caso casi[] = {
        {"REGISTRO", "INSERT", documents::kFaseContabile},
        {"FATTURE", "INSERT", documents::kFaseContabile},
        {"PROVVIGIONI", "INSERT", documents::kFaseContabile},
        {"PRIMANOTA", "INSERT", documents::kFaseContabile},
        {"ERARIO", "INSERT", documents::kFaseContabile},
        {"SCADENZE", "INSERT", documents::kFaseContabile},
        {"SCADENZE", "UPDATE", documents::kFaseContabile},
        {"CREDITIUSATI", "INSERT", documents::kFaseContabile},
    };
    for (const Caso &c : casi) {
        Exec(QStringLiteral(
                 "CREATE TRIGGER V2K_TEST_T FOR %1 BEFORE %2 AS BEGIN EXCEPTION V2K_TEST_GUASTO; END")
                 .arg(QLatin1String(c.tabella), QLatin1String(c.evento)));
        m_mostrati.clear();
        Registrazione r = Nuova();
        EXPECT_FALSE(r.Registra()) << c.tabella;
        // Position 0 holds the confirmation and position 1 the failure message. value() gives an
        // empty text when there is no second message, so the test reports a mismatch instead of
        // stopping.
        EXPECT_EQ(m_mostrati.value(1), documents::MessaggioFase(c.fase)) << c.tabella << " " << c.evento;
        EXPECT_EQ(RigheDocumento(), righePrima) << c.tabella;
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT Rata FROM SCADENZE WHERE Seriescad = 901")).toDouble(),
                         70.0);
        // The trigger name is reused by each round, and a trigger left in place would make the
        // later ones fail at the wrong table.
        Exec(QStringLiteral("DROP TRIGGER V2K_TEST_T"));
    }
    // A missing numbering row and an unknown model.
    Exec(QStringLiteral("DELETE FROM PROGRESSIVI WHERE TIPO = 'FATTURE'"));
    m_mostrati.clear();
    EXPECT_FALSE(Nuova().Registra());
    EXPECT_EQ(m_mostrati.value(1), documents::MessaggioFase(documents::kFaseProgressivo));
    EXPECT_EQ(RigheDocumento(), righePrima);

    // The stock part failing after the postings.
    Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('FATTURE', 100)"));
    m_mostrati.clear();
    Registrazione magazzino = Nuova();
    // The stock part runs after the postings have been written. Its error must undo them as well,
    // so the journal never holds a document whose stock movement is missing.
    magazzino.ParteMagazzino = [] { throw db::Error(QStringLiteral("giacenza")); };
    EXPECT_FALSE(magazzino.Registra());
    EXPECT_EQ(m_mostrati.value(1), documents::MessaggioFase(documents::kFaseMagazzino));
    EXPECT_EQ(RigheDocumento(), righePrima);
}

TEST_F(RegistraTest, AConflictOnACreditItemRunsTheTransactionAgainBeforeTakingANumber)
{
    CreditoAperto(70);
    Riga(1, 100, 1, 22);
    Set("Crediti", 10);
    // Another workstation holds the credit item during the first attempt.
    m_observer.varnetica->StartTransaction();
    // Setting the amount to itself leaves the data unchanged but holds the row until the
    // observer's transaction ends, so the first attempt runs into a conflict.
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE SCADENZE SET Rata = Rata WHERE Seriescad = 901"));
    Registrazione r = Nuova();
    int annullati = 0, numeri = 0;
    // Called after a rollback. The first one makes the observer let go of the row, so the second
    // attempt can succeed; without this the conflict would simply repeat.
    r.DopoAnnullamento = [&] {
        if (++annullati == 1) m_observer.varnetica->Rollback();
    };
    r.DopoFase = [&](documents::Fase fase) {
        if (fase == documents::Fase::Numero) ++numeri;
    };
    ASSERT_TRUE(r.Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(annullati, 1);
    // The number is taken once although there were two attempts. The credit items are dealt with
    // first, so the attempt that fails has not consumed a number.
    EXPECT_EQ(numeri, 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt(), 101);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), 1);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT Rata FROM SCADENZE WHERE Seriescad = 901")).toDouble(),
                     60.0);
}

// The form showed credits of 30 and 40; another workstation then used or lowered them. A
// registration that can still use the whole amount does; one that cannot is refused, naming the
// customer, before any number or key is taken, and writes nothing.
TEST_F(RegistraTest, CreditsUsedElsewhereSinceTheFormReadThemRefuseTheRegistration)
{
    struct Caso {
        const char *altrove; // what the other workstation did
        double crediti;      // the use the form showed
        bool registra;
        const char *restano;
    };
    // The items start at 30 and 40. Removing the second leaves 30 and lowering it to 15 leaves 45,
    // both short of 50, while a use of 45 is still covered exactly. In the last case 30 + 70 = 100
    // is enough, because 120 is capped at the total of the document.
    const Caso casi[] = {
        {"DELETE FROM SCADENZE WHERE Seriescad = 902", 50, false, "30,00"},
        {"UPDATE SCADENZE SET Rata = 15 WHERE Seriescad = 902", 50, false, "45,00"},
        {"DELETE FROM SCADENZE", 20, false, "0,00"},
        {"UPDATE SCADENZE SET Rata = 15 WHERE Seriescad = 902", 45, true, nullptr},
        // The total caps the use: 120 of credits shown for a document of 100.
        {"UPDATE SCADENZE SET Rata = 70 WHERE Seriescad = 902", 120, true, nullptr},
    };
    Riga(1, 100, 4, 0);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.altrove);
        // Each case rebuilds the same starting point, because a registration that succeeds uses up
        // credits and leaves rows of its own. The number counter goes back to 100 for the check
        // after a refusal.
        Exec(QStringLiteral("DELETE FROM CREDITIUSATI"));
        Exec(QStringLiteral("DELETE FROM SCADENZE"));
        Exec(QStringLiteral("DELETE FROM PRIMANOTA"));
        Exec(QStringLiteral("DELETE FROM ERARIO"));
        Exec(QStringLiteral("DELETE FROM FATTURE"));
        Exec(QStringLiteral("DELETE FROM REGISTRO"));
        Exec(QStringLiteral("UPDATE PROGRESSIVI SET SERIEA = 100 WHERE TIPO = 'FATTURE'"));
        Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo, Divisa) VALUES (900, 'EUR')"));
        Exec(QStringLiteral("INSERT INTO PRIMANOTA (serieprima, Protocollo, Cod_Mas, Cod_Sub, Segno, "
                            "Importo) VALUES (900, 900, 10, 1, 'A', 70)"));
        Exec(QStringLiteral("INSERT INTO SCADENZE (Seriescad, serieprima, protocollo, scadenza, Rata) "
                            "VALUES (901, 900, 900, '2023-01-01', 30)"));
        Exec(QStringLiteral("INSERT INTO SCADENZE (Seriescad, serieprima, protocollo, scadenza, Rata) "
                            "VALUES (902, 900, 900, '2023-02-01', 40)"));
        Set("Crediti", c.crediti);
        // The change comes after the header has its credit amount and before Registra runs, the
        // same order as a form left open while someone else registers.
        m_observer.varnetica->ExecSQL(QString::fromLatin1(c.altrove));
        const int prima = RigheDocumento();
        // The three key counters are read as one text, so a single comparison after the refusal
        // shows that none of them moved.
        const QString puntatori = Value(QStringLiteral("SELECT PROTOCOLLO || ' ' || SERIEPRIMA || ' ' || "
                                                       "SERIESCAD FROM PUNTATORI"))
                                      .toString();
        m_mostrati.clear();
        Registrazione r = Nuova();
        EXPECT_EQ(r.Registra(), c.registra) << m_mostrati.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(r.CreditiCambiati(), !c.registra);
        if (c.registra) continue;
        // The confirmation comes first and the refusal second, so credits are verified after the
        // user has agreed, when the registration itself is under way.
        ASSERT_EQ(m_mostrati.size(), 2) << m_mostrati.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m_mostrati[1],
                  QStringLiteral("Il credito di %1 del cliente Rossi è già stato usato da un'altra "
                                 "postazione: ne restano %2. Il documento non è stato registrato: "
                                 "l'utilizzo dei crediti è stato ricalcolato.")
                      .arg(Money::FromDouble(std::min(c.crediti, 100.0)).ToString(),
                           QString::fromLatin1(c.restano)));
        EXPECT_EQ(RigheDocumento(), prima);
        EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt(),
                  100);
        EXPECT_EQ(Value(QStringLiteral("SELECT PROTOCOLLO || ' ' || SERIEPRIMA || ' ' || SERIESCAD FROM "
                                       "PUNTATORI"))
                      .toString(),
                  puntatori);
    }
}

TEST_F(RegistraTest, AForwardMoveNeverLowersANumberTakenMeanwhile)
{
    Riga(1, 100, 1, 22);
    Setting(QStringLiteral("SPOSTAPUNTATORE"), QStringLiteral("S"));
    Set("Numero", 120);
    documents::DialoghiRegistrazione d;
    // This test needs its own dialogs because the counter has to move exactly while the question
    // is open, between reading the number and using it.
    d.domanda = [this](const QString &testo) {
        // While the question is open another workstation takes numbers up to 125.
        if (testo.startsWith(QStringLiteral("Vuoi realmente")))
            Exec(QStringLiteral("UPDATE PROGRESSIVI SET SERIEA = 125 WHERE TIPO = 'FATTURE'"));
        return true;
    };
    d.informazione = d.avviso = [](const QString &) {};
    Registrazione r(*m_tabelle, m_stato, d);
    ASSERT_TRUE(r.Registra());
    // 120 was among the numbers taken: the document gets the next one instead.
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt(), 126);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT NumDoc FROM FATTURE WHERE serieprima = ?"), {r.Serieprima()}).toInt(),
        126);
}

TEST_F(RegistraTest, ACmrTakeOnTheNumberingRowThisTransactionHoldsFailsItsStage)
{
    // The CMR numbering key is the model's own: after a forward move the registration holds that
    // row, and the CMR take on the settings connection gives up at the bound instead of waiting
    // for ever, saying why.
    const std::chrono::milliseconds limite(500);
    // A named object, so the short limit holds until the end of the test and covers the
    // registration below.
    const test::LimiteContesa breve(limite);
    Exec(QStringLiteral("UPDATE MODELLI SET CMR = 'S' WHERE CODICE = 'FAT'"));
    Setting(QStringLiteral("PROGRESSIVOCMR"), QStringLiteral("FATTURE"));
    Setting(QStringLiteral("SPOSTAPUNTATORE"), QStringLiteral("S"));
    Riga(1, 100, 1, 22);
    // With the counter at 100 and moves allowed, the typed 120 causes a forward move. That move is
    // what makes the registration hold the FATTURE row when the CMR number is requested from the
    // same row.
    Set("Numero", 120);
    Registrazione r = Nuova();
    EXPECT_FALSE(r.Registra());
    EXPECT_EQ(m_mostrati.last(),
              documents::MessaggioFase(documents::kFaseContabile) + QLatin1Char('\n') +
                  app::Contesa::Messaggio(QStringLiteral("il progressivo 'FATTURE'"), limite));
    EXPECT_EQ(RigheDocumento(), 0);
    // The counter is back at 100: the forward move belonged to the failed registration and was
    // undone with it.
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt(), 100);
}

TEST_F(RegistraTest, ACreditLimitExceededAsksBeforeTheConfirmation)
{
    // Limit 1000, a debit balance of 600 before the document's date, a document of 500.
    Exec(QStringLiteral("UPDATE CLIENTI SET Dare = 1000 WHERE Cod_Cli = 1"));
    Exec(QStringLiteral("UPDATE MODELLI SET AVVISOECCEDENZA = 'S' WHERE CODICE = 'FAT'"));
    Exec(QStringLiteral(
        "INSERT INTO REGISTRO (protocollo, datareg, Divisa) VALUES (900, '2024-01-02', 'EUR')"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (serieprima, Protocollo, Cod_Mas, Cod_Sub, Segno, Importo) "
                        "VALUES (900, 900, 10, 1, 'D', 600)"));
    Riga(1, 500, 4, 0);
    // A single no is enough, since the credit limit question comes before the confirmation. 600 +
    // 500 is 1100, which exceeds the limit by 100, and the confirmation is never shown.
    m_risposte = {false};
    EXPECT_FALSE(Nuova().Registra());
    EXPECT_EQ(m_mostrati,
              QStringList{QStringLiteral(
                  "Con questo documento si eccede di EUR 100,00 il fido accordato. Sei sicuro di voler "
                  "procedere?")});
    // The two rows are those inserted above, one in REGISTRO and one in PRIMANOTA.
    EXPECT_EQ(RigheDocumento(), 2);
    // One yes for the limit and one for the confirmation: going over the limit is a warning that
    // the user may accept.
    m_risposte = {true, true};
    EXPECT_TRUE(Nuova().Registra());
}

} // namespace

namespace {

TEST_F(RegistraTest, AnAmountWhoseVatCodeCannotBeResolvedIsRefusedByName)
{
    // The totals and the postings take the same amounts: what one of them would leave out is
    // refused, naming the amount, and nothing is written.
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        const char *messaggio; // empty: registered, with the total below and a balanced journal
        double totale;
    };
    const Caso casi[] = {
        {"service amount without a code on a fresh profile", [&] { Set("ImponibilePrestazione", 100); },
         "Imponibile prestazione di 100,00: il codice IVA non è stato indicato!", 0},
        {"service amount with a deleted code",
         [&] {
             Set("ImponibilePrestazione", 100);
             Set("AliquotaPrestazione", 9);
         },
         "Imponibile prestazione di 100,00: il codice IVA 9 non esiste nella tabella IVA!", 0},
        {"line with a code missing from IVA", [&] { Riga(2, 10, 9, 22); },
         "Rigo 2 (articolo 1): il codice IVA 9 non esiste nella tabella IVA!", 0},
        {"expense without a code", [&] { Set("Spesa1", 5); },
         "Spesa 1 di 5,00: il codice IVA non è stato indicato!", 0},
        {"service amount on the profile's standard code",
         [&] {
             // With no code on the service amount, the profile's standard code steps in. Code 2 is
             // 10%, so the total is 100 + 22 for the line and 100 + 10 for the service, 232 in
             // all.
             m_stato.aliquotaIvaStandard = 2;
             Set("ImponibilePrestazione", 100);
         },
         "", 232.00},
    };
    for (const Caso &c : casi) {
        m_dati->Database3->ExecSQL(
            QStringLiteral("DELETE FROM \"%1\"").arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
        // Line numbers start again so that the line added by the case with code 9 is number 2, as
        // its message says.
        m_rigo = 0;
        Riga(1, 100, 1, 22);
        // The reset runs before the case prepares its data. A value left over from the case before
        // could otherwise trigger a refusal that names the wrong amount.
        Set("ImponibilePrestazione", 0);
        Set("AliquotaPrestazione", QVariant());
        Set("Spesa1", 0);
        Set("IvaSpesa1", QVariant());
        m_stato.aliquotaIvaStandard = 0;
        c.prepara();
        const int prima = RigheDocumento();
        Registrazione r = Nuova();
        // A message that is not empty marks a case to be refused; an empty one goes on to the
        // registration and the check of the total.
        if (*c.messaggio) {
            try {
                r.Registra();
                ADD_FAILURE() << "no refusal: " << c.nome;
            } catch (const db::Error &e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.messaggio)) << c.nome;
            }
            EXPECT_EQ(RigheDocumento(), prima) << c.nome;
            continue;
        }
        ASSERT_TRUE(r.Registra()) << c.nome << m_mostrati.join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(
            Value(QStringLiteral("SELECT Totale FROM FATTURE WHERE serieprima = ?"), {r.Serieprima()})
                .toDouble(),
            c.totale)
            << c.nome;
        EXPECT_NEAR(Sbilancio(r.Protocollo()), 0, 1e-9) << c.nome;
    }
}

// Righe compares the counter rows of each VAT code with the VAT summary. A difference of a cent is
// corrected on the amount row, and a larger one stops the registration, since it means an amount
// is missing or counted twice.
TEST_F(RegistraTest, APostingDifferenceBeyondRoundingIsRefusedNotMoved)
{
    Riga(3, 33.33, 1, 22);
    documents::Totali totali(*m_tabelle, *m_dati->Database3, *m_dati->Database2);
    documents::StatoTotali st;
    st.opzioni = m_stato.opzioni;
    totali.CalcDoc(st);
    m_tabelle->Int->Post();
    Contropartite cp(*m_tabelle, *m_dati->Database3, *m_dati->Database2);
    documents::ContestoContropartite contesto;
    contesto.modello = QStringLiteral("FAT");
    contesto.tipoMov = QStringLiteral("Scarico");
    contesto.arkRif = QStringLiteral("Clienti");
    contesto.opzioni = m_stato.opzioni;
    cp.DeterminaImponibile(contesto);
    const QString tot = m_tabelle->NomeCopia(documents::Copia::Tot);
    // A cent off on the amount row is the rounding the correction exists for.
    m_dati->Database3->ExecSQL(
        QStringLiteral("UPDATE \"%1\" SET Importo = Importo + 0.01 WHERE Perc = 100 AND Cod_Sub = 100")
            .arg(tot));
    const auto righe = cp.Righe(m_stato.opzioni, totali.RigheIva(m_stato.opzioni));
    EXPECT_DOUBLE_EQ(righe[1].movimento, 99.99);
    // Five euros off is not rounding.
    m_dati->Database3->ExecSQL(
        QStringLiteral("UPDATE \"%1\" SET Importo = Importo + 5 WHERE Perc = 100 AND Cod_Sub = 100")
            .arg(tot));
    try {
        cp.Righe(m_stato.opzioni, totali.RigheIva(m_stato.opzioni));
        ADD_FAILURE() << "a difference of 5,00 was moved";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le contropartite del codice IVA 1 differiscono di -5,01 dal "
                                              "riepilogo IVA (imponibile): registrazione annullata!"));
    }
}

} // namespace

namespace {

// The number is taken before the registration row is written, so a failure on REGISTRO comes when
// 101 has already been drawn. What happens to that number depends on whether the counter has moved
// on since.
TEST_F(RegistraTest, AFailedRegistrationGivesItsNumberBackOrLeavesItListed)
{
    Riga(1, 100, 1, 22);
    Exec(QStringLiteral("CREATE EXCEPTION V2K_TEST_GUASTO 'guasto'"));
    Exec(QStringLiteral("CREATE TRIGGER V2K_TEST_T FOR REGISTRO BEFORE INSERT AS BEGIN EXCEPTION "
                        "V2K_TEST_GUASTO; END"));
    const auto serie = [this] {
        return Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt();
    };
    // Reads the list through the observer's connection, so the test sees what another workstation
    // would. Each entry is put as counter, series and number.
    const auto nonUsati = [this] {
        QStringList righe;
        for (const documents::NumeroNonUsato &n : documents::NumeriNonUsati(*m_observer.varnetica))
            righe << QStringLiteral("%1 %2 %3").arg(n.tipo, n.serie).arg(n.numero);
        return righe;
    };

    // Nothing taken since: 101 goes back to the counter, and no trace stays.
    EXPECT_FALSE(Nuova().Registra());
    EXPECT_EQ(serie(), 100);
    EXPECT_EQ(nonUsati(), QStringList{});

    // Another workstation takes 102 while this one holds 101: 101 cannot go back and is listed.
    Registrazione r = Nuova();
    // The hook runs right after the number has been taken. Moving the counter to 102 at that
    // moment means that lowering it would hand out 102 again, so 101 goes to the list of unused
    // numbers.
    r.DopoFase = [this](documents::Fase fase) {
        if (fase == documents::Fase::Numero)
            Exec(QStringLiteral("UPDATE PROGRESSIVI SET SERIEA = SERIEA + 1 WHERE TIPO = 'FATTURE'"));
    };
    EXPECT_FALSE(r.Registra());
    EXPECT_EQ(serie(), 102);
    EXPECT_EQ(nonUsati(), QStringList{QStringLiteral("FATTURE SERIEA 101")});

    // A registration that commits leaves no trace of its number.
    Exec(QStringLiteral("DROP TRIGGER V2K_TEST_T"));
    // The next number follows the counter and does not go back to fill the gap: the document gets
    // 103, while 101 remains the only one listed.
    Registrazione buona = Nuova();
    ASSERT_TRUE(buona.Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT NumDoc FROM FATTURE WHERE serieprima = ?"), {buona.Serieprima()})
                  .toInt(),
              103);
    EXPECT_EQ(nonUsati(), QStringList{QStringLiteral("FATTURE SERIEA 101")});
}

} // namespace
