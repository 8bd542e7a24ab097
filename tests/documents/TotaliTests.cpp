// The footer of a document: VAT rows, instalments, and CalcDoc over the working tables of a real
// local store and company.

#include "DocumentFixture.h"

#include "documents/Tabelle.h"
#include "documents/Totali.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>

using documents::OpzioniTotali;
using documents::StatoTotali;
using documents::TabelleDocumento;
using documents::Totali;

namespace {

// The first two arguments are both flags and easily swapped: VAT included in the prices comes
// first, rounding to whole units second. Options not named here keep their defaults.
OpzioniTotali Opzioni(bool ivaCompresa, bool arrotonda, const QString &leggeIva, int decimali = 2)
{
    OpzioniTotali o;
    o.ivaCompresa = ivaCompresa;
    o.arrotonda = arrotonda;
    o.leggeIva = leggeIva;
    o.decimali = decimali;
    return o;
}

TEST(CalcolaIva, RowsFollowPricesRoundingAndTheVatLaw)
{
    struct Caso {
        const char *nome;
        double imponibile, aliquota;
        bool omaggio;
        OpzioniTotali opzioni;
        double netto, imposta;
    };
    // The tax on 10.01 at 22 % is 2.2022: with the law set to S it goes up to 2.21, with N to the
    // nearest cent, 2.20. In whole units S gives 10 and 3, the tax again rounded up, while 10.51
    // under N gives 11 and 2. With VAT included, 122 / 1.22 gives 100. Free goods lose their
    // taxable amount but keep the 11.00 of tax, and 0.025 becomes 0.03.
    const Caso casi[] = {
        {"without VAT", 100.00, 22, false, Opzioni(false, false, ""), 100.00, 22.00},
        {"VAT included", 122.00, 22, false, Opzioni(true, false, ""), 100.00, 22.00},
        {"never rounded down", 10.01, 22, false, Opzioni(false, false, "S"), 10.01, 2.21},
        {"rounded normally", 10.01, 22, false, Opzioni(false, false, "N"), 10.01, 2.20},
        {"whole units, tax up", 10.01, 22, false, Opzioni(false, true, "S"), 10, 3},
        {"whole units, both rounded", 10.51, 22, false, Opzioni(false, true, "N"), 11, 2},
        {"free goods keep the tax", 50.00, 22, true, Opzioni(false, false, ""), 0, 11.00},
        {"half cent away from zero", 0.25, 10, false, Opzioni(false, false, ""), 0.25, 0.03},
    };
    for (const Caso &c : casi) {
        const documents::ImpostaIva r = documents::CalcolaIva(c.imponibile, c.aliquota, c.omaggio, c.opzioni);
        EXPECT_DOUBLE_EQ(r.imponibileNetto, c.netto) << c.nome;
        EXPECT_DOUBLE_EQ(r.imposta, c.imposta) << c.nome;
    }
}

TEST(CalcolaRate, InstalmentsByTermsShareAndEndOfMonth)
{
    documents::TerminiPagamento fineMese;
    fineMese.giorni[0] = 30;
    fineMese.giorni[1] = 60;
    fineMese.perc[0] = 50;
    fineMese.perc[1] = 50;
    fineMese.fineMese = true;
    auto rate = documents::CalcolaRate(fineMese, QDate(2024, 1, 15), 100.01, false);
    ASSERT_EQ(rate.size(), 2);
    // Thirty days from 15 January fall in the middle of February and are moved to the end of that
    // month, the 29th in a leap year; the second date becomes 31 March in the same way.
    EXPECT_EQ(rate[0].scadenza, QDate(2024, 2, 29));
    EXPECT_EQ(rate[1].scadenza, QDate(2024, 3, 31));
    // Half of 100.01 is 50.005, rounded to 50.01. The last instalment takes what is left, 50.00,
    // so the two add up to the total again.
    EXPECT_DOUBLE_EQ(rate[0].importo, 50.01);
    EXPECT_DOUBLE_EQ(rate[1].importo, 50.00);

    // Without percentages the amount is split evenly: 33.33 twice, and 33.34 for the last one,
    // which carries the odd cent. The dates run on into the next year.
    documents::TerminiPagamento tre;
    tre.giorni[0] = 30;
    tre.giorni[1] = 60;
    tre.giorni[2] = 90;
    rate = documents::CalcolaRate(tre, QDate(2024, 12, 15), 100.00, false);
    ASSERT_EQ(rate.size(), 3);
    EXPECT_DOUBLE_EQ(rate[0].importo, 33.33);
    EXPECT_DOUBLE_EQ(rate[1].importo, 33.33);
    EXPECT_DOUBLE_EQ(rate[2].importo, 33.34);
    EXPECT_EQ(rate[2].scadenza, QDate(2025, 3, 15));

    documents::TerminiPagamento nessuna; // deferred terms without days: one instalment on the date
    rate = documents::CalcolaRate(nessuna, QDate(2024, 5, 2), 80, false);
    ASSERT_EQ(rate.size(), 1);
    EXPECT_EQ(rate[0].scadenza, QDate(2024, 5, 2));
    EXPECT_DOUBLE_EQ(rate[0].importo, 80);
}

class CalcDocTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // VAT code 3 has the same 22 % as code 1 but is marked as free goods, so that a test can
        // combine the two kinds of VAT row.
        Exec(QStringLiteral(
            "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, OMAGGIO) VALUES (3, 'OM', 'Omaggio', "
            "22, 'S')"));
        Exec(QStringLiteral(
            "INSERT INTO PAGAMENTI (Cod_Pag, Pagamento, Immediato, Scad1, Scad2, Perc1, Perc2, "
            "Fine_Mese) VALUES (1, '30/60 fm', 'N', 30, 60, 50, 50, 'S')"));
        m_tabelle = std::make_unique<TabelleDocumento>(m_dati->Database3);
        m_tabelle->CreaTabelle(7);
        m_tabelle->ApriDocumento(false);
        // CalcDoc writes its results into the current header row, so one has to exist. Its date,
        // 15 January 2024, is the one the due dates are counted from.
        m_tabelle->Int->Append();
        m_tabelle->Int->FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2024, 1, 15));
        m_tabelle->Int->Post();
    }
    void TearDown() override
    {
        m_tabelle.reset();
        DocumentTest::TearDown();
    }
    // A shown line of article 1, one parcel of one, worth `importo`; `colonne` sets others.
    void Riga(double importo, int codIva, int magazzino = 0, const QVariantHash &colonne = {})
    {
        // The four line totals get the same amount, so the line is worth `importo` whether the
        // document's prices include VAT or not.
        QVariantHash c{{QStringLiteral("CodiceArticolo"), 1},
                       {QStringLiteral("Colli"), 1},
                       {QStringLiteral("Confezione"), 1},
                       {QStringLiteral("Cod_Iva"), codIva},
                       {QStringLiteral("Visualizza"), 1},
                       {QStringLiteral("Magazzino"), magazzino},
                       {QStringLiteral("TotaleFIE"), importo},
                       {QStringLiteral("TotaleAIE"), importo},
                       {QStringLiteral("TotaleFIC"), importo},
                       {QStringLiteral("TotaleAIC"), importo},
                       {QStringLiteral("Rigo"), 1}};
        // Columns given by the caller replace the defaults of the same name, and others are added.
        c.insert(colonne);
        QStringList nomi;
        QVariantList valori;
        // Names and values are gathered in the same pass because a hash has no fixed order: the
        // nth value has to meet the nth column of the statement.
        for (auto it = c.cbegin(); it != c.cend(); ++it) {
            nomi << it.key();
            valori << it.value();
        }
        // The line goes into the copy by SQL and not through the Mov dataset, so a test can also
        // store a line that is already hidden.
        m_dati->Database3->ExecSQL(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                       .arg(m_tabelle->NomeCopia(documents::Copia::Mov), nomi.join(u','),
                                            QStringList(nomi.size(), QStringLiteral("?")).join(u',')),
                                   valori);
    }
    void Testa(const char *campo, const QVariant &valore)
    {
        m_tabelle->Int->Edit();
        m_tabelle->Int->FieldByName(QLatin1String(campo)).SetValue(valore);
        m_tabelle->Int->Post();
    }
    double H(const char *campo) { return m_tabelle->Int->FieldByName(QLatin1String(campo)).AsFloat(); }
    StatoTotali Calcola(bool ivaCompresa = false)
    {
        StatoTotali stato;
        stato.opzioni = Opzioni(ivaCompresa, false, QString());
        Totali(*m_tabelle, *m_dati->Database3, *m_dati->Database2).CalcDoc(stato);
        // CalcDoc leaves its results in the header row being edited; they are posted here, before
        // the tests read them or change the header again.
        m_tabelle->Int->Post();
        return stato;
    }
    QList<QPair<QDate, double>> Scadenze()
    {
        // The instalments are read from the store in the order of their rows, so the tests see
        // what was written there and can compare by position.
        QList<QPair<QDate, double>> rate;
        QSqlQuery q =
            m_dati->Database3->Run(QStringLiteral("SELECT Scadenza, Importo FROM \"%1\" ORDER BY IdRiga")
                                       .arg(m_tabelle->NomeCopia(documents::Copia::Scad)));
        while (q.next())
            rate.append({q.value(0).toDate(), q.value(1).toDouble()});
        return rate;
    }
    std::unique_ptr<TabelleDocumento> m_tabelle;
};

TEST_F(CalcDocTest, OneLineGivesTheVatSummaryTotalAndDueDates)
{
    Riga(100.00, 1, 2);
    Testa("Pagamento", 1);
    const StatoTotali stato = Calcola();
    EXPECT_DOUBLE_EQ(H("Lordo"), 100.00);
    EXPECT_DOUBLE_EQ(H("Imponibile"), 100.00);
    EXPECT_DOUBLE_EQ(H("Imposta"), 22.00);
    EXPECT_DOUBLE_EQ(H("Totale"), 122.00);
    EXPECT_DOUBLE_EQ(H("DaPagare"), 122.00);
    EXPECT_EQ(stato.referenze, 1);
    // The reference warehouse comes from the line, which was entered with warehouse 2.
    EXPECT_EQ(stato.magazzinoRiferimento, 2);
    const auto rate = Scadenze();
    ASSERT_EQ(rate.size(), 2);
    EXPECT_EQ(rate[0], qMakePair(QDate(2024, 2, 29), 61.0));
    EXPECT_EQ(rate[1], qMakePair(QDate(2024, 3, 31), 61.0));
}

TEST_F(CalcDocTest, DiscountsOnTheTotalReduceEachVatRow)
{
    Riga(200.00, 1);
    Testa("Sc1", 10);
    Testa("Sc2", 5);
    Calcola();
    // The discounts work one after the other: 10 % of 200 is 20, then 5 % of the remaining 180 is
    // 9. That leaves 171 taxable, and 22 % of it is 37.62.
    EXPECT_DOUBLE_EQ(H("ScMerce"), 20.00);
    EXPECT_DOUBLE_EQ(H("ScCassa"), 9.00);
    EXPECT_DOUBLE_EQ(H("Imponibile"), 171.00);
    EXPECT_DOUBLE_EQ(H("Imposta"), 37.62);
}

TEST_F(CalcDocTest, IncludedVatFreeGoodsServiceAndExpenses)
{
    Riga(122.00, 1);
    Riga(50.00, 3); // free goods: only their tax counts
    // A service with a VAT code but no amount must add nothing to the totals.
    Testa("AliquotaPrestazione", 1);
    Testa("ImponibilePrestazione", 0);
    Testa("Spesa1", 12.20);
    Testa("IvaSpesa1", 1);
    Calcola(true);
    // 122 + 12.20 at 22 % included: 110 + 24.20; free goods: 0 + 9.02.
    EXPECT_DOUBLE_EQ(H("Imponibile"), 110.00);
    EXPECT_DOUBLE_EQ(H("Imposta"), 33.22);
    // The free goods add to the total through their tax alone: 110.00 + 24.20 + 9.02 = 143.22.
    EXPECT_DOUBLE_EQ(H("Totale"), 143.22);
    // The expense has VAT code 1 like the first line and is added to that row, so there are two
    // rows and not three.
    EXPECT_EQ(
        Local(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(m_tabelle->NomeCopia(documents::Copia::Iva)))
            .toInt(),
        2);
}

TEST_F(CalcDocTest, ParcelsCountTheLinesNotLeftOutOverEveryVatCode)
{
    // Parcels count where a pack is given, gift parcels too, on every VAT code; a line left out
    // of the count, a hidden line and a parcel without a pack do not count.
    const struct {
        int colli;
        double confezione;
        int colliOmaggio;
        double confezioneOmaggio;
        int codIva;
        const char *escludi;
        int visualizza;
    } righe[] = {
        {3, 1, 0, 0, 1, "N", 1}, {2, 6, 1, 6, 2, nullptr, 1}, {5, 1, 0, 0, 1, "S", 1},
        {4, 0, 2, 0, 2, "N", 1}, {7, 1, 0, 0, 1, "N", 0},
    };
    for (const auto &r : righe)
        Riga(10, r.codIva, 0,
             {{QStringLiteral("Colli"), r.colli},
              {QStringLiteral("Confezione"), r.confezione},
              {QStringLiteral("ColliOmaggio"), r.colliOmaggio},
              {QStringLiteral("ConfezioneOmaggio"), r.confezioneOmaggio},
              {QStringLiteral("Escludi"), r.escludi ? QVariant(QString::fromLatin1(r.escludi)) : QVariant()},
              {QStringLiteral("Visualizza"), r.visualizza}});
    const StatoTotali stato = Calcola();
    EXPECT_EQ(stato.colli, 3 + 2 + 1);
    // The count is written to the header as well as returned in the state.
    EXPECT_EQ(m_tabelle->Int->FieldByName(QStringLiteral("Colli")).AsInteger(), 6);
}

TEST_F(CalcDocTest, FrozenDueDatesStayWhenLinesChange)
{
    Riga(100.00, 1);
    Testa("Pagamento", 1);
    Calcola();
    const auto prima = Scadenze();
    Riga(50.00, 1);
    // A state of its own is needed here because Calcola makes a new one without the flag.
    StatoTotali stato;
    stato.nonModificareScadenze = true;
    Totali(*m_tabelle, *m_dati->Database3, *m_dati->Database2).CalcDoc(stato);
    m_tabelle->Int->Post();
    EXPECT_DOUBLE_EQ(H("Totale"), 183.00);
    // The total grows to 150 + 33 = 183 while the two instalments stay at 61 each, as calculated
    // for the first line alone.
    EXPECT_EQ(Scadenze(), prima);
}

} // namespace
