// Reload of a registered document into the working tables and its registration again: lines and
// details with their keys, deleted lines, stored due dates kept or replaced, credits given back
// and taken again, the forwarding state and the number kept.

#include "MagazzinoFixture.h"

#include "documents/Riprendi.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <QSqlQuery>

namespace {

// Tests follow one cycle: register a document, reload it with Ricarica, change something, register
// it again, then compare the stored rows. Most checks look at keys and row counts, since rows
// deleted and written afresh could carry the same figures and still have lost their identity.
class RiprendiTest : public test::StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // Payment 1 splits the total into two halves at 30 and 60 days, so an invoice on these
        // terms has two due dates. The open credits are eight items with keys 900000 to 900007 on
        // consecutive days, 80 in all, matching the 80 on the PRIMANOTA row they hang from.
        for (const char *sql : {
                 "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (30, 'Conti', 'Sottoconti')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (100, 30, 'Ricavi')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (101, 30, 'Iva')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (102, 30, 'Cassa')",
                 "INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa) VALUES (2, 'Verdi', 'EUR')",
                 "INSERT INTO PAGAMENTI (Cod_Pag, Pagamento, Immediato, Scad1, Scad2, Perc1, Perc2) VALUES "
                 "(1, "
                 "'30/60', 'N', 30, 60, 50, 50)",
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB) VALUES ('FATTURE', 100, 40)",
                 // Open credits of customer 1: eight items of 10 on an earlier registration.
                 "INSERT INTO REGISTRO (protocollo, Divisa) VALUES (900000, 'EUR')",
                 "INSERT INTO PRIMANOTA (serieprima, Protocollo, Cod_Mas, Cod_Sub, Segno, Importo) VALUES "
                 "(900000, "
                 "900000, 10, 1, 'A', 80)",
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 8) DO BEGIN INSERT INTO SCADENZE "
                 "(Seriescad, serieprima, protocollo, scadenza, Rata) VALUES (900000 + :I, 900000, 900000, "
                 "DATEADD(:I DAY TO DATE '2023-01-01'), 10); I = I + 1; END END",
             })
            Exec(QLatin1String(sql));
        // Both settings point at accounts inserted above: subaccount 102 and its master 30.
        Setting(QStringLiteral("SOTTO_DISP"), 102);
        Setting(QStringLiteral("CONTO_DEFAULT"), 30);
        // The model asks for numbering, accounting, due dates and stock movements together, so one
        // registration writes to all the tables the tests count. FATTURE matches the counter row
        // above, and 100 and 101 the revenue and VAT subaccounts.
        Model(QStringLiteral("FAT"), QStringLiteral("Fattura"),
              {{QStringLiteral("NUMERAZIONE"), {}},
               {QStringLiteral("PUNTATORE"), QStringLiteral("FATTURE")},
               {QStringLiteral("REGISTRACONTABILI"), {}},
               {QStringLiteral("SCADENZE"), {}},
               {QStringLiteral("REGISTRAMAGAZZINO"), {}},
               {QStringLiteral("IMPONIBILE"), 100},
               {QStringLiteral("IMPOSTA"), 101}});
    }

    // A posting invoice to customer 1 with deferred terms and two lines.
    void Fattura()
    {
        Testata(QStringLiteral("FAT"), QStringLiteral("Clienti"), 1);
        Set("Tipo", QStringLiteral("Fattura"));
        Set("Pagamento", 1);
        // One past the 100 stored in the counter of series A.
        Set("Numero", 101);
        Set("Serie", QStringLiteral("A"));
        // These flags stand in for the state of the form, which the registration reads alongside
        // the header and the lines.
        m_stato.pannelloPagamento = true;
        m_stato.ivaSospesaVisibile = true;
        m_stato.serieVisibile = true;
        Riga(1, 2, 1, 50);
        Riga(3, 1, 1, 30);
    }

    // The form opened on a registered document: empty copies, a header row, the reload.
    documents::DocumentoRipreso Ricarica(int serieprima)
    {
        // Riavvia empties the working copies, so whatever they hold afterwards came from the
        // reload. The header row must be in place before RiprendiDocumento fills it.
        m_tabelle->Riavvia();
        m_tabelle->Int->Append();
        m_tabelle->Int->Post();
        documents::OpzioniRipresa opzioni;
        opzioni.formatoPrezzo = QStringLiteral("########0.00");
        const documents::DocumentoRipreso ripreso =
            documents::RiprendiDocumento(*m_tabelle, *m_dati->Database2, serieprima, opzioni);
        // The reload is done by a separate function, so both datasets are read again before a test
        // moves through their rows.
        m_tabelle->Mov->Refresh();
        m_tabelle->Det->Refresh();
        return ripreso;
    }

    QList<int> Scadenze(int protocollo)
    {
        // Keys are returned instead of dates or amounts because only they tell a kept due date
        // from an identical one written anew.
        QList<int> chiavi;
        QSqlQuery q = m_observer.varnetica->Run(
            QStringLiteral("SELECT Seriescad FROM SCADENZE WHERE protocollo = ? ORDER BY Seriescad"),
            {protocollo});
        while (q.next())
            chiavi << q.value(0).toInt();
        return chiavi;
    }
    double Crediti(int cliente)
    {
        // Credits are the items hanging from 'A' rows of master 10, with the customer code as
        // subaccount. COALESCE turns the null sum of a customer without items into 0; with the
        // fixture's data customer 1 starts at 80.
        return Value(QStringLiteral("SELECT COALESCE(SUM(S.Rata), 0) FROM SCADENZE S JOIN PRIMANOTA P ON "
                                    "P.serieprima = S.serieprima WHERE P.Cod_Mas = 10 AND P.Cod_Sub = ? AND "
                                    "P.Segno = 'A'"),
                     {cliente})
            .toDouble();
    }
};

TEST_F(RiprendiTest, LinesComeBackInMovementOrderAndADeletedLineLosesItsMovementAndDetails)
{
    // The document has two keys that must not be confused: protocollo 50 for the registration and
    // serieprima 60 for the document, its movements and its details.
    Exec(QStringLiteral(
        "INSERT INTO REGISTRO (protocollo, datareg, DataRif, Divisa) VALUES (50, '2024-03-16', "
        "'2024-03-15', 'EUR')"));
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (serieprima, Protocollo, Documento, tipodoc, NumDoc, Serie, DataDoc, "
        "soggetto, codice, IvaCompresa, Inoltrato, UtilizzoCrediti, Memo) VALUES (60, 50, 'DDT', "
        "'Bolla', 7, 'A', '2024-03-15', 'Clienti', 1, 'S', 'R', 0, 'Consegna al mattino')"));
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (serieprima, NumDoc, DataDoc, tipodoc, RiferimentoFattura) VALUES (70, 3, "
        "'2024-02-01', 'Bolla', 60)"));
    // The keys are inserted out of order on purpose, so lines sorted by key cannot be mistaken for
    // lines in order of insertion. Movement 102 is the odd one: article 2, product 25, and a
    // package of 102 − 100 = 2 pieces, the quantity that returns to stock later.
    for (const int seriemag : {105, 101, 102})
        Exec(QStringLiteral(
                 "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, CodiceProdotto, id_mag, "
                 "Magazzino, colli, confezione, UnitarioIE, Cod_Iva, RigoLibero, Calcola) VALUES (?, 60, ?, "
                 "?, 'VEN', 1, 1, ?, 10, 1, ?, 'S')"),
             {seriemag, seriemag == 102 ? 2 : 1, seriemag == 102 ? 25 : 15, seriemag - 100,
              QStringLiteral("Riga %1").arg(seriemag)});
    Exec(QStringLiteral(
        "INSERT INTO DETTAGLI (seriemag, serieprima, Cod_Alt, Dettaglio, collin, quantita, SSCC) "
        "VALUES (102, 60, 25, 'LOTTO-A', 1, 2, 3)"));
    // Taken with movement 102 already in place, so it is the stock after those 2 pieces went out.
    const double stock = Giacenza(2, 1);

    const documents::DocumentoRipreso ripreso = Ricarica(60);
    // The registration takes its date from the form state, not from the copies; the reloaded one
    // is carried over so that 16 March is still there at the end.
    m_stato.dataRegistrazione = ripreso.dataRegistrazione;
    EXPECT_TRUE(ripreso.ivaCompresa);
    EXPECT_EQ(ripreso.dataRegistrazione, QDate(2024, 3, 16));
    // Document 70 is listed because its RiferimentoFattura holds 60, the key of the document being
    // reloaded.
    EXPECT_EQ(ripreso.documentiInDistinta, QStringList{QStringLiteral("Bolla nr.3 del 01/02/2024")});
    db::Table &testa = *m_tabelle->Int;
    EXPECT_EQ(testa.FieldByName(QStringLiteral("Numero")).AsInteger(), 7);
    EXPECT_EQ(testa.FieldByName(QStringLiteral("OldRif")).AsInteger(), 1);
    EXPECT_EQ(testa.FieldByName(QStringLiteral("Memo")).AsString(), QStringLiteral("Consegna al mattino"));
    // Read from the copy itself in row order, so the check does not depend on where the dataset's
    // cursor is.
    QSqlQuery righe = m_dati->Database3->Run(
        QStringLiteral(
            "SELECT Rigo, SerieMag, Interno, Prodotto, Descrizione, Aliquota FROM \"%1\" ORDER BY IdRiga")
            .arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
    QStringList lette;
    while (righe.next())
        lette << QStringLiteral("%1:%2:%3:%4:%5:%6")
                     .arg(righe.value(0).toInt())
                     .arg(righe.value(1).toInt())
                     .arg(righe.value(2).toString(), righe.value(3).toString(), righe.value(4).toString())
                     .arg(righe.value(5).toInt());
    // Lines are numbered afresh from 1 while each keeps its stored movement key. The description
    // comes from RigoLibero, and the 22 is looked up from VAT code 1, as the movement stores no
    // rate.
    EXPECT_EQ(lette, (QStringList{QStringLiteral("1:101:A1:F5-1:Riga 101:22"),
                                  QStringLiteral("2:102:A2:F5-2:Riga 102:22"),
                                  QStringLiteral("3:105:A1:F5-1:Riga 105:22")}));
    // The detail comes back with Rigo 0: what ties it to its line is the movement key 102.
    EXPECT_EQ(Local(QStringLiteral("SELECT Rigo || ':' || Seriemag || ':' || Dettaglio FROM \"%1\"")
                        .arg(m_tabelle->NomeCopia(documents::Copia::Det)))
                  .toString(),
              QStringLiteral("0:102:LOTTO-A"));

    // The second line is deleted and the document registered again.
    m_tabelle->Mov->First();
    // The second line, movement 102, has to be current, because NascondiRigo hides the line under
    // the cursor.
    m_tabelle->Mov->Next();
    m_tabelle->NascondiRigo();
    // These two keys make the registration replace document 60 instead of creating a new one.
    m_stato.serieprimaDocumento = 60;
    m_stato.protocolloDocumento = 50;
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_serieprima, 60);
    EXPECT_EQ(m_protocollo, 50);
    QSqlQuery movimenti =
        m_observer.varnetica->Run(QStringLiteral("SELECT Seriemag FROM MAGAZZINO ORDER BY Seriemag"));
    QVariantList chiavi;
    while (movimenti.next())
        chiavi << movimenti.value(0).toInt();
    // The surviving movements keep their keys 101 and 105; fresh keys would break whatever refers
    // to them.
    EXPECT_EQ(chiavi, (QVariantList{101, 105}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI")), 0);
    // Removing movement 102 gives back its 1 × 2 pieces of article 2.
    EXPECT_EQ(Giacenza(2, 1), stock + 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE serieprima = 60")), 1);
    // The forwarding state has to survive a registration, as do the number and the registration
    // date checked next.
    EXPECT_EQ(Value(QStringLiteral("SELECT Inoltrato FROM FATTURE WHERE serieprima = 60")).toString(), "R");
    EXPECT_EQ(Value(QStringLiteral("SELECT NumDoc FROM FATTURE WHERE serieprima = 60")).toInt(), 7);
    EXPECT_EQ(Value(QStringLiteral("SELECT datareg FROM REGISTRO WHERE protocollo = 50")).toDate(),
              QDate(2024, 3, 16));
}

TEST_F(RiprendiTest, AKeyWithoutItsDocumentLoadsNothing)
{
    // This line is there to be cleared by Riavvia; the zero total below then shows that the failed
    // reload brought nothing in either.
    Riga(1, 1, 1, 1);
    m_tabelle->Riavvia();
    m_tabelle->Int->Append();
    m_tabelle->Int->Post();
    try {
        documents::RiprendiDocumento(*m_tabelle, *m_dati->Database2, 4242, {});
        FAIL() << "no header row";
    } catch (const db::Error &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), documents::kDocumentoNonTrovato);
    }
    EXPECT_EQ(m_tabelle->RigheTotali(), 0);

    // A re-registration whose stored rows are gone fails and writes nothing.
    Testata(QStringLiteral("DDT"), QStringLiteral("Clienti"), 1);
    Riga(1, 1, 1, 1);
    m_stato.serieprimaDocumento = 4242;
    m_stato.protocolloDocumento = 4243;
    // The failure is reported under the accounting phase, and the two counts show that no movement
    // or document row was left behind.
    EXPECT_FALSE(Registra());
    EXPECT_EQ(m_mostrati.last(), documents::MessaggioFase(documents::kFaseContabile));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), 0);
}

TEST_F(RiprendiTest, StoredDueDatesAreKeptOrReplacedAsTheUserSays)
{
    Fattura();
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    const int protocollo = m_protocollo, serieprima = m_serieprima;
    const QList<int> prima = Scadenze(protocollo);
    ASSERT_EQ(prima.size(), 2);
    const int movimenti = Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO"));
    const int giornale =
        Count(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE Protocollo = ?"), {protocollo});
    struct Caso {
        bool conserva;
    };
    // The first pass keeps the due dates and the second replaces them, each starting from what the
    // previous one left.
    for (const Caso &c : {Caso{true}, Caso{false}}) {
        SCOPED_TRACE(c.conserva);
        const QList<int> stored = Scadenze(protocollo);
        Ricarica(serieprima);
        // Messages are cleared so that the question found below belongs to this registration.
        m_mostrati.clear();
        // Answers are used in the order the questions come; the second one decides about the due
        // dates.
        m_risposte = {true, c.conserva};
        ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(m_mostrati.contains(QStringLiteral("Vuoi conservare le scadenze già memorizzate?")));
        const QList<int> dopo = Scadenze(protocollo);
        EXPECT_EQ(dopo.size(), 2);
        // Both passes end with two due dates, so only the keys differ: the same ones when kept,
        // new ones when replaced.
        if (c.conserva)
            EXPECT_EQ(dopo, stored);
        else
            EXPECT_NE(dopo, stored);
        // Movement, journal and document counts must not grow: registering again replaces the
        // rows, it does not add to them.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")), movimenti);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE Protocollo = ?"), {protocollo}),
                  giornale);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), 1);
        EXPECT_EQ(Value(QStringLiteral("SELECT NumDoc FROM FATTURE")).toInt(), 101);
    }

    // Another series is a new number only when the user wants one.
    struct Serie {
        const char *serie;
        bool nuovo;
        int numero;
    };
    // The first pass leaves the document in series B with number 101, so going back to A is again
    // a change of series. Refusing keeps 101; accepting takes the next number of series A, 102.
    for (const Serie &c : {Serie{"B", false, 101}, Serie{"A", true, 102}}) {
        SCOPED_TRACE(c.serie);
        const bool nuovo = c.nuovo;
        Ricarica(serieprima);
        Set("Serie", QString::fromLatin1(c.serie));
        m_mostrati.clear();
        // The third answer is the one about the new number; the first two are as in the loop
        // above, with the due dates kept.
        m_risposte = {true, true, nuovo};
        ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(m_mostrati.contains(
            QStringLiteral("Vuoi attribuire un nuovo numero progressivo a questo documento?")));
        EXPECT_EQ(Value(QStringLiteral("SELECT NumDoc FROM FATTURE")).toInt(), c.numero);
    }
}

TEST_F(RiprendiTest, CreditsAreGivenBackBeforeTheyAreTakenAgain)
{
    Fattura();
    Set("Crediti", 15);
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    // Of 80, 15 are used: one item of 10 disappears and another drops to 5, leaving 65.
    EXPECT_DOUBLE_EQ(Crediti(1), 65);
    const int serieprima = m_serieprima;

    // Unchanged: the same credits are used, not twice.
    Ricarica(serieprima);
    EXPECT_DOUBLE_EQ(m_tabelle->Int->FieldByName(QStringLiteral("Crediti")).AsFloat(), 15);
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    // The stored 15 are returned before 15 are taken again, 65 + 15 − 15 = 65; taking them without
    // the return would leave 50.
    EXPECT_DOUBLE_EQ(Crediti(1), 65);
    // Two usage rows, one for the item used whole and one for the item used in part. Seven of the
    // eight open items remain: 5 + 6 × 10 = 65.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CREDITIUSATI")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE protocollo = 900000")), 7);

    // Another subject: the first one's credits come back whole, with their keys. The form reads the
    // new subject's credits as the subject is left: it has none.
    Ricarica(serieprima);
    Set("Codice", 2);
    Set("Crediti", 0);
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(Crediti(1), 80);
    // The item that had been used up is back under its original key, and the partly used one is
    // whole again, so all eight keys are present.
    EXPECT_EQ(Scadenze(900000), (QList<int>{900000, 900001, 900002, 900003, 900004, 900005, 900006, 900007}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CREDITIUSATI")), 0);
}

} // namespace
