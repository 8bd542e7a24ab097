// The data that two openers prepare for their report forms: the deliverable committed orders
// (the local table Consegna) and the document totals per partner and kind.

#include "PrintFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "printing/DataOpeners.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

using namespace printtest;

namespace {

constexpr int Rossi = 1, Bianchi = 2, Verdi = 3; // customers
// The two ledger groups keep partners apart: DocumentiTest uses partner number 1 for both a
// customer (Rossi) and a supplier (Verdi), and only COD_MAS in the journal line tells which one is
// meant.
constexpr int MastroClienti = 10, MastroFornitori = 20;

// A report form that prints the local table Consegna under a title label QRLabel3.
class TRepConsProva : public printing::ReportForm {
public:
    // The table is opened while the form is being built, so an opener has to fill Consegna before
    // it creates this form.
    explicit TRepConsProva(QObject *owner) : ReportForm(owner), consegna(Dati->Database3, "Consegna", this)
    {
        consegna.Open();
        QuickRep1.AddBand(rep::BandKind::PageHeader, 6).Add<rep::Label>("QRLabel3", 0, 0, 150, 5);
        QuickRep1.SetDetail(&righe, 5).Add<rep::DataField>("Nome", 0, 0, 60, 4, "Nominativo");
    }
    db::Table consegna;
    // Bound to consegna on construction, so consegna has to stay declared above it: members are
    // initialised in the order of declaration.
    rep::DatasetSource righe{consegna};
};

// A report form that prints its query Query1.
class TRepSDocProva : public printing::ReportForm {
public:
    // Query1 starts without SQL and closed; ReportDocumenti has to give it a text and open it, and
    // the test then reads the rows through the form pointer.
    explicit TRepSDocProva(QObject *owner) : ReportForm(owner), Query1(new db::Query(Dati->Database2, this))
    {
    }
    db::Query *Query1;
};

// Joins the text of all the pages with nothing between them, which suits searches for a name but
// not checks of page breaks.
QString Testo(rep::Report &report)
{
    QString text;
    for (const auto &page : rep::Prepare(report).pages)
        text += rep::PageText(page);
    return text;
}

// A committed-order book: articles with stock 5 (A1), 0 (A2), -2 (A3) and 3 (A4); customers in
// debit (Rossi, -10), settled (Bianchi, 0) and in credit (Verdi, 25); orders
//   O1 (Rossi):   A1 2x3 + 1x1 free, A2 1x1
//   O2 (Verdi):   A1 4x1, A4 1x2
//   O3 (Bianchi): A1 1x1, with service card 12/2026
//   O4 (Rossi):   A2 1x1, A3 1x1
// and a quote (not an order) of A1.
class ConsegnaTest : public PrintTest {
protected:
    // Ordina derives the number and the day in March from the distance to 500, so O3 = 503 becomes
    // nr.3 of 3 March 2026. A value above 531 would give an invalid date.
    enum Ordine { O1 = 501, O2 = 502, O3 = 503, O4 = 504, Preventivo = 505 };

    void SetUp() override
    {
        PrintTest::SetUp();
        SetSetting("GiacenzaUnita", "N");
        Exec("INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO) VALUES ('EUR', 'Euro', 1)");
        Exec("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (?, 'Clienti', 'Clienti')",
             {MastroClienti});
        for (auto [cod, nome, tel] :
             {std::tuple{Rossi, "Rossi", "0511"}, std::tuple{Bianchi, "Bianchi", "0522"},
              std::tuple{Verdi, "Verdi", "0533"}})
            Exec("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, TELEFONO) VALUES (?, ?, ?)", {cod, nome, tel});
        // Stock above zero (A1, A4), at zero (A2) and below zero (A3): the expected lists hold
        // only articles of the first kind.
        for (auto [art, giacenza] :
             {std::pair{1, 5.0}, std::pair{2, 0.0}, std::pair{3, -2.0}, std::pair{4, 3.0}}) {
            Exec("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (?, ?, ?)",
                 {art, QStringLiteral("A%1").arg(art), QStringLiteral("Articolo %1").arg(art)});
            // Product key 100 + article matches the CODICEPRODOTTO that Ordina writes: A1's lines
            // refer to product 101, whose ID_FOR is F-1, the value expected later in Id_For.
            Exec("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR) VALUES (?, ?, ?)",
                 {100 + art, art, QStringLiteral("F-%1").arg(art)});
            Exec("INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (?, 1, ?)",
                 {art, giacenza});
        }
        // Rossi asks for 2x3 + 1x1 = 7 pieces of A1, free goods included. The line of A2 must drop
        // out, because that article has no stock.
        Ordina(O1, Rossi, "Impegnativo", {{1, 2, 3, 1, 1}, {2, 1, 1, 0, 0}});
        Ordina(O2, Verdi, "Impegnativo", {{1, 4, 1, 0, 0}, {4, 1, 2, 0, 0}});
        Ordina(O3, Bianchi, "Impegnativo", {{1, 1, 1, 0, 0}});
        // Neither article of this order is in stock, so a fill for O4 alone has to come out empty.
        Ordina(O4, Rossi, "Impegnativo", {{2, 1, 1, 0, 0}, {3, 1, 1, 0, 0}});
        // If the quote were counted, its 9 pieces would show up in the expected rows of A1, either
        // as a row of their own or within Rossi's quantity.
        Ordina(Preventivo, Rossi, "Preventivo", {{1, 9, 1, 0, 0}});
        // The card hangs on O3 by SERIEPRIMA and names the article by its printed code A1, not by
        // the numeric key. Number and year come out as 12-2026.
        Exec("INSERT INTO SCHEDE (SERIEPRIMA, NUMERO, ANNO, COD_ART, COD_CLI, STATO_LAV, TIPO_INT) "
             "VALUES (?, 12, 2026, 'A1', ?, 'AP', 'R')",
             {O3, Bianchi});
        // Balances: Rossi 15 credit and 25 debit; Bianchi 10 and 10; Verdi 25 credit.
        Movimento(Rossi, "A", 15);
        Movimento(Rossi, "D", 25);
        Movimento(Bianchi, "D", 10);
        Movimento(Bianchi, "A", 10);
        // A balance is the A amounts less the D amounts, and the expected rows show it only when
        // it is above zero: 25 for Verdi, none for Bianchi (10 - 10 = 0) or Rossi (15 - 25 = -10).
        Movimento(Verdi, "A", 25);
    }

    // The field order is that of the brace lists in SetUp. The quantity is colli x confezione +
    // colliOmaggio x confezioneOmaggio, so {1, 2, 3, 1, 1} means 7 pieces of article 1.
    struct Riga {
        int articolo, colli;
        double confezione;
        int colliOmaggio;
        double confezioneOmaggio;
    };

    // An order with its journal line (no amount: an order moves no balance).
    void Ordina(int serieprima, int cliente, const QString &tipo, const QList<Riga> &righe)
    {
        Exec("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC, NUMDOC, DATADOC, CODICE) VALUES (?, ?, "
             "?, ?, ?, ?)",
             {serieprima, serieprima, tipo, serieprima - 500,
              QDateTime(QDate(2026, 3, serieprima - 500), QTime()), cliente});
        Exec("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES (?, ?, "
             "?, ?, 'D', 0)",
             {serieprima, serieprima, MastroClienti, cliente});
        // The line key comes from a counter of the fixture, not from the position in the order, so
        // it stays unique across all the orders of a test.
        for (const Riga &riga : righe)
            Exec("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, COLLI, "
                 "CONFEZIONE, "
                 "COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'N')",
                 {++m_seriemag, serieprima, riga.articolo, 100 + riga.articolo, riga.colli, riga.confezione,
                  riga.colliOmaggio, riga.confezioneOmaggio});
    }

    void Movimento(int cliente, const QString &segno, double importo)
    {
        // Keys start at 901, clear of the orders' 501 to 505, because both kinds of entry go into
        // PRIMANOTA under SERIEPRIMA and PROTOCOLLO.
        const int chiave = 900 + ++m_movimenti;
        Exec("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) VALUES (?, ?, 'EUR')",
             {chiave, QDateTime(QDate(2026, 1, 10), QTime())});
        Exec("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES (?, ?, "
             "?, ?, ?, ?)",
             {chiave, chiave, MastroClienti, cliente, segno, importo});
    }

    // Consegna's rows as "Id_Art Nominativo Richiesta Giacenza Saldo Scheda", in table order.
    QStringList Consegna()
    {
        QStringList rows;
        QSqlQuery query = m_dati->Database3->Run(QStringLiteral(
            "SELECT Id_Art, Nominativo, Richiesta, Giacenza, Saldo, Scheda FROM Consegna ORDER BY rowid"));
        while (query.next()) {
            QStringList values;
            // NULL is written as "-", so a missing balance or card can be told from a zero or an
            // empty text. The bound 6 has to follow the number of columns selected above.
            for (int i = 0; i < 6; ++i)
                values << (query.value(i).isNull() ? QStringLiteral("-") : query.value(i).toString());
            rows << values.join(QLatin1Char(' '));
        }
        return rows;
    }

    // GoogleTest builds a new fixture object for each test, so both counters start again from
    // zero.
    int m_seriemag = 0, m_movimenti = 0;
};

TEST_F(ConsegnaTest, OrderLinesInStockWithCreditBalancesAndServiceCards)
{
    // A leftover row from an earlier fill. If RiempiConsegna added to the table instead of
    // replacing its content, the first case would find five rows, not four.
    m_dati->Database3->ExecSQL(QStringLiteral("INSERT INTO Consegna (Id_Art) VALUES ('vecchia')"));
    // An empty documento asks for all the orders. The size of righe is also the count that
    // RiempiConsegna has to return.
    struct Caso {
        const char *nome;
        bool assistenza;
        std::optional<int> documento;
        QStringList righe;
    };
    // Stock is not shared out among the orders: A1 has 5 pieces against 7 + 4 + 1 = 12 requested,
    // yet each row shows the full 5, and Rossi's 7 is listed although it exceeds them. With O3 the
    // document selects articles, not orders: it holds only A1, so A4 disappears while Rossi and
    // Verdi stay.
    const QList<Caso> casi{
        {"all orders",
         false,
         std::nullopt,
         {"A1 Rossi 7 5 - -", "A1 Verdi 4 5 25 -", "A1 Bianchi 1 5 - -", "A4 Verdi 2 3 25 -"}},
        {"service management",
         true,
         std::nullopt,
         {"A1 Rossi 7 5 - -", "A1 Verdi 4 5 25 -", "A1 Bianchi 1 5 - 12-2026", "A4 Verdi 2 3 25 -"}},
        {"one document: its articles, every order of them",
         false,
         O3,
         {"A1 Rossi 7 5 - -", "A1 Verdi 4 5 25 -", "A1 Bianchi 1 5 - -"}},
        {"one document without stock", true, O4, {}},
    };
    for (const Caso &caso : casi) {
        // Written on each pass, also when off, because the setting of the previous case would
        // otherwise remain.
        SetSetting("GestioneAssistenza", caso.assistenza ? "S" : "N");
        // The two orders of A1 tie on the article: their order among themselves is the server's.
        QStringList atteso = caso.righe, trovato;
        // The fill has to run before Consegna() is read, and its return value is checked
        // separately from the rows it wrote.
        EXPECT_EQ(printing::RiempiConsegna(*m_dati, caso.documento), atteso.size()) << caso.nome;
        trovato = Consegna();
        atteso.sort();
        trovato.sort();
        EXPECT_EQ(trovato, atteso) << caso.nome;
        // Each override cursor set during the fill has to be taken off again, also when no row was
        // found, as for O4.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << caso.nome;
    }

    // The last case left the table empty, so it is filled again for O3, which gives Bianchi
    // exactly one row to read.
    printing::RiempiConsegna(*m_dati, O3);
    QSqlQuery riga = m_dati->Database3->Run(QStringLiteral(
        "SELECT Descriz, Telefono, DataDoc, Id_For FROM Consegna WHERE Nominativo = 'Bianchi'"));
    // Stops the test here if the row is missing, since the values below could not be read.
    ASSERT_TRUE(riga.next());
    EXPECT_EQ(riga.value(0).toString(), "Articolo 1");
    EXPECT_EQ(riga.value(1).toString(), "0522");
    EXPECT_EQ(riga.value(2).toString(), "2026-03-03");
    EXPECT_EQ(riga.value(3).toString(), "F-1");
}

// Code 71 works on the document search's current row; 67 needs no window.
TEST_F(ConsegnaTest, OpenerFillsThenCreatesTheForm)
{
    // Declared first, so it is destroyed last among the locals, and still before TearDown: the
    // forms it owns go while the database connections exist.
    QObject owner;
    app::ReportContext context;
    context.owner = &owner;
    context.codiceReport = 71;
    // With code 71 a missing search window has to raise db::Error instead of printing all the
    // orders.
    EXPECT_THROW(printing::ReportConsegna<TRepConsProva>(context, nullptr), db::Error);

    db::Query ricerca(m_dati->Database2);
    // These columns supply the parts of the title: descrizione, numdoc, datadoc and nominativo,
    // while serieprima identifies the document to fill for.
    ricerca.SetSQL(QStringLiteral("select f.tipodoc,f.numdoc,cast(f.datadoc as date) as datadoc,c.nominativo,"
                                  "cast('Impegnativo - Scheda' as varchar(30)) as descrizione,f.serieprima "
                                  "from fatture f,clienti c where c.cod_cli=f.codice order by f.serieprima"));
    ricerca.Open();
    // The rows are ordered by serieprima, so the query opens on O1. Moving to O3 proves that the
    // opener takes the current row, not the first.
    ASSERT_TRUE(ricerca.Locate("SERIEPRIMA", QVariantList{int(O3)}));
    // The opener hands the form back through this pointer, while the job carries only the report.
    // A QPointer turns null if the form is deleted, so the assertion below also catches a form
    // freed too early.
    QPointer<TRepConsProva> istanza;
    app::ReportJob job = printing::ReportConsegna<TRepConsProva>(context, &ricerca, &istanza);
    ASSERT_FALSE(istanza.isNull());
    EXPECT_EQ(istanza->QuickRep1.Get<rep::Label>("QRLabel3").Text(),
              "Impegnativo - Scheda nr.3 del 03/03/2026 - Bianchi");
    QString text = Testo(*job.report);
    // The title names only Bianchi's document, but the print lists the three customers who ordered
    // A1.
    EXPECT_TRUE(text.contains("Bianchi") && text.contains("Rossi") && text.contains("Verdi"))
        << text.toStdString();

    context.codiceReport = 67;
    // The pointer now moves to a second form; the first one stays with the owner until the test
    // ends.
    job = printing::ReportConsegna<TRepConsProva>(context, nullptr, &istanza);
    EXPECT_EQ(istanza->QuickRep1.Get<rep::Label>("QRLabel3").Text(), "");
    // Three orders of A1 and one of A4, as in the "all orders" case: without a search row no
    // document limits the fill.
    EXPECT_EQ(istanza->consegna.RecordCount(), 4);
}

// A fill that fails halfway leaves the previous rows, reaches the caller and restores the cursor.
TEST_F(ConsegnaTest, FailedFillLeavesThePreviousRows)
{
    db::Database &locale = *m_dati->Database3;
    locale.ExecSQL(QStringLiteral("DROP TABLE Consegna"));
    // The columns Consegna() reads are kept, so the check on Richiesta is what stops the fill: 4,
    // 1 and 2 pass, 7 does not.
    locale.ExecSQL(QStringLiteral(
        "CREATE TABLE Consegna (Id_Art VARCHAR(20), Descriz VARCHAR(40), Richiesta DOUBLE CHECK (Richiesta < "
        "5), "
        "Nominativo VARCHAR(50), Telefono VARCHAR(15), DataDoc DATE, Id_For VARCHAR(20), Giacenza DOUBLE, "
        "Saldo DOUBLE, Scheda VARCHAR(10))"));
    // Richiesta stays NULL in this row, and SQL does not count a check on NULL as violated, so the
    // row is accepted.
    locale.ExecSQL(QStringLiteral("INSERT INTO Consegna (Id_Art) VALUES ('vecchia')"));
    EXPECT_THROW(printing::RiempiConsegna(*m_dati), db::Error); // Rossi's 7 of A1 is refused
    // Finding exactly the old row shows that both the emptying of the table and any rows already
    // inserted were undone together.
    EXPECT_EQ(Consegna(), QStringList{"vecchia - - - - -"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Document totals: each document's taxable amount in the company currency on its partner line's
// side, per partner and kind, for all documents or for a period.
class DocumentiTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        Exec("INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO) VALUES ('EUR', 'Euro', 1)");
        // A rate other than 1 makes the conversion visible: 50 USD count as 50 x 2 = 100 in the
        // totals.
        Exec("INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO) VALUES ('USD', 'Dollaro', 2)");
        Exec("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (?, 'Clienti', 'Clienti')",
             {MastroClienti});
        Exec("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (?, 'Fornitori', 'Fornitori')",
             {MastroFornitori});
        Exec("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (1, 'Rossi')");
        Exec("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (2, 'Bianchi')");
        Exec("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'F1', 'Verdi')");
        // Taxable amount and journal amount differ on purpose (100 against 122), so a total built
        // from the journal amounts would fail. The dates put one invoice on the first day of the
        // period tested and two documents outside it.
        Documento(MastroClienti, 1, "Fattura", QDate(2026, 2, 1), "EUR", 100, "D", 122);
        Documento(MastroClienti, 1, "Fattura", QDate(2026, 3, 15), "USD", 50, "D", 61);
        Documento(MastroClienti, 1, "Nota di Credito", QDate(2026, 2, 10), "EUR", 20, "A", 24.4);
        Documento(MastroClienti, 2, "Fattura", QDate(2025, 1, 5), "EUR", 10, "D", 12.2);
        Documento(MastroFornitori, 1, "Fattura", QDate(2026, 2, 2), "EUR", 300, "A", 366);
    }

    // Writes one document as three rows, register, invoice and journal line, tied together by the
    // same key. segno puts the amount in DARE for "D" or in AVERE for "A" and leaves the other at
    // zero.
    void Documento(int mastro, int partner, const QString &tipo, const QDate &data, const QString &divisa,
                   double imponibile, const QString &segno, double importo)
    {
        const int chiave = ++m_documenti;
        Exec("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) VALUES (?, ?, ?)",
             {chiave, QDateTime(data, QTime()), divisa});
        Exec("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC, DATADOC, CODICE, IMPONIBILE) VALUES (?, "
             "?, ?, ?, ?, ?)",
             {chiave, chiave, tipo, QDateTime(data, QTime()), partner, imponibile});
        Exec("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DARE, AVERE) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {chiave, chiave, mastro, partner, segno, importo, segno == "D" ? importo : 0.0,
              segno == "A" ? importo : 0.0});
    }

    // "nome tipo dare avere documenti" per row, sorted.
    static QStringList Righe(db::Query &query)
    {
        QStringList rows;
        // Starts from First(), so the result does not depend on where the query's cursor stood.
        for (query.First(); !query.Eof(); query.Next())
            rows << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(query.FieldByName("NOME").AsString(), query.FieldByName("TIPO").AsString())
                        .arg(query.FieldByName("DARE").AsFloat())
                        .arg(query.FieldByName("AVERE").AsFloat())
                        .arg(query.FieldByName("DOCUMENTI").AsInteger());
        rows.sort();
        return rows;
    }

    int m_documenti = 0;
};

TEST_F(DocumentiTest, TotalsPerPartnerAndKindWithAndWithoutPeriod)
{
    EXPECT_EQ(printing::MastroDiFonte(*m_dati, true), MastroClienti);
    EXPECT_EQ(printing::MastroDiFonte(*m_dati, false), MastroFornitori);
    struct Caso {
        const char *nome;
        printing::ScelteDocumenti scelte;
        QStringList parametri, righe;
    };
    // Rossi's invoices give 100 + 50 x 2 = 200 over 2 documents, and his credit note stays on the
    // other side as 20. In February the USD invoice of 15 March drops out, while the one dated 1
    // February stays: the start date belongs to the period.
    const QList<Caso> casi{
        {"customers, every document",
         {true, false, {}, {}},
         {"cod_mas"},
         {"Bianchi Fattura 10 0 1", "Rossi Fattura 200 0 2", "Rossi Nota di Credito 0 20 1"}},
        {"customers, February 2026",
         {true, true, QDate(2026, 2, 1), QDate(2026, 2, 28)},
         {"cod_mas", "inizio", "fine"},
         {"Rossi Fattura 100 0 1", "Rossi Nota di Credito 0 20 1"}},
        {"suppliers", {false, false, {}, {}}, {"cod_mas"}, {"Verdi Fattura 0 300 1"}},
    };
    for (const Caso &caso : casi) {
        db::Query query(m_dati->Database2);
        printing::ApriDocumenti(query, caso.scelte, printing::MastroDiFonte(*m_dati, caso.scelte.clienti));
        QStringList parametri;
        // The parameters must appear in this order, and the two dates only when a period is asked
        // for. Names are lowered so that their case does not matter.
        for (const db::Param &param : query.Params())
            parametri << param.Name().toLower();
        EXPECT_EQ(parametri, caso.parametri) << caso.nome;
        EXPECT_EQ(Righe(query), caso.righe) << caso.nome;
    }
}

TEST_F(DocumentiTest, OpenerReadsTheParameterDialog)
{
    QObject owner;
    app::ReportContext context;
    context.owner = &owner;
    // Without the dialog there are no choices to read, so the opener has to refuse.
    EXPECT_THROW(printing::ReportDocumenti<TRepSDocProva>(context, nullptr), db::Error);

    TFImposta imposta(nullptr);
    // RadioButton9 selects the customers and RadioButton2 the period typed in the two date fields,
    // as the expected rows show.
    imposta.RadioButton9->setChecked(true);
    imposta.RadioButton2->setChecked(true);
    // Dates are typed day first: this is 1 February, not 2 January.
    imposta.MaskEdit1->setText("01/02/2026");
    imposta.MaskEdit2->setText("28/02/2026");
    QPointer<TRepSDocProva> form;
    printing::ReportDocumenti<TRepSDocProva>(context, &imposta, &form);
    EXPECT_EQ(Righe(*form->Query1), (QStringList{"Rossi Fattura 100 0 1", "Rossi Nota di Credito 0 20 1"}));

    imposta.RadioButton10->setChecked(true); // suppliers
    imposta.RadioButton1->setChecked(true);  // every document
    printing::ReportDocumenti<TRepSDocProva>(context, &imposta, &form);
    EXPECT_EQ(Righe(*form->Query1), QStringList{"Verdi Fattura 0 300 1"});
}

TEST_F(DocumentiTest, KindWithoutLedgerGroupFindsNothing)
{
    Exec("DELETE FROM MASTRI WHERE COD_MAS = ?", {MastroFornitori});
    // Zero stands for "no ledger group", not for an error.
    EXPECT_EQ(printing::MastroDiFonte(*m_dati, false), 0);
    db::Query query(m_dati->Database2);
    // The supplier's invoice is still in the database under group 20, but no journal line carries
    // group 0, so the query opens and finds nothing.
    printing::ApriDocumenti(query, {false, false, {}, {}}, 0);
    EXPECT_TRUE(query.IsEmpty());
}

} // namespace
