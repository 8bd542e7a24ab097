// The stock part of a registration on a real company: movements and details with their keys,
// deleted and transferred lines, purchase conditions, sale price lists, orders fulfilled and
// their differences, stock adjustments, and what a failed or stopped attempt leaves behind.

#include "MagazzinoFixture.h"

#include "masterdata/AggiornaListino.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>

using documents::EsitoListinoVendita;
using documents::MovimentiMagazzino;

namespace {

// Adds nothing to StockTest; it gives these tests their own suite name and OrdineTest a base to
// extend. The tests fill a form with Testata, Set, Riga and Dettaglio, call Registra, then compare
// the messages gathered in m_mostrati and the rows left in the database. Riga takes article,
// packages (Colli), pack size (Confezione) and unit price, then extra columns by name; the
// quantity moved is packages times pack size.
class MagazzinoTest : public test::StockTest {};

TEST_F(MagazzinoTest, MovementsAndDetailsAreWrittenOnceAndTheirKeysComeBackAfterTheCommit)
{
    // Two lines with different quantities: 3 x 1 = 3 pieces of article 1 and 2 x 6 = 12 of article
    // 2. The number Riga returns ties the two details to the second line, and their 6 + 6 pieces
    // add up to its 12.
    Riga(1, 3, 1, 10);
    const int rigo = Riga(2, 2, 6, 4);
    Dettaglio(rigo, QStringLiteral("L1"), 1, 6);
    Dettaglio(rigo, QStringLiteral("L2"), 1, 6, {{QStringLiteral("SSCC"), 4}});
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE serieprima = ? AND Calcola = 'S'"),
                    {m_serieprima}),
              2);
    EXPECT_EQ(Giacenza(1, 1), -3);
    EXPECT_EQ(Giacenza(2, 1), -12);
    // The keys come back in line order, so index 1 further down is the line of article 2. They are
    // kept to be compared with the keys after the second registration.
    const QVariantList righe = ChiaviRighe();
    ASSERT_EQ(righe.size(), 2);
    for (const QVariant &chiave : righe) {
        EXPECT_LT(chiave.toInt(), 0) << "a registered line holds the negative of its movement key";
        EXPECT_EQ(
            Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE Seriemag = ?"), {-chiave.toInt()}), 1);
    }
    // The sign is turned back to reach the movement: DETTAGLI stores the positive key, while the
    // registered line holds its negative.
    const int movimento = -righe.at(1).toInt();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI WHERE seriemag = ? AND serieprima = ?"),
                    {movimento, m_serieprima}),
              2);
    // Count returns the first value of the query whatever it selects, so here it reads the SSCC
    // given to L2 rather than a number of rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT SSCC FROM DETTAGLI WHERE Dettaglio = 'L2'")), 4);
    const QVariantList dettagli = ChiaviDettagli();
    for (const QVariant &chiave : dettagli)
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI WHERE Seriedet = ?"), {chiave}), 1);

    // The same form registered again updates the same rows.
    m_tabelle->Mov->First();
    // Article 1 goes from 3 packages to 5. The stock must end at -5: a second movement beside the
    // first would give -8, and a row left as it was would stay at -3.
    m_tabelle->Mov->Edit();
    m_tabelle->Mov->FieldByName(QStringLiteral("Colli")).SetAsInteger(5);
    m_tabelle->Mov->Post();
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ChiaviRighe(), righe);
    EXPECT_EQ(ChiaviDettagli(), dettagli);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI")), 2);
    EXPECT_EQ(Giacenza(1, 1), -5);
    EXPECT_EQ(Giacenza(2, 1), -12);
}

TEST_F(MagazzinoTest, EachMovementKeepsTheValuesOfItsOwnLineWhateverTheOthersLeaveEmpty)
{
    // A movement is written with only the columns its line fills: lines that fill different
    // columns, and two that fill the same ones, each keep exactly their own values.
    const QString sc1 = QStringLiteral("Sc1"), sc2 = QStringLiteral("Sc2"), raee = QStringLiteral("RaeeIE"),
                  web = QStringLiteral("SerieWeb"), descrizione = QStringLiteral("Descrizione");
    Exec(QStringLiteral("INSERT INTO ARTICOLI (Cod_Art, Id_Art, Descriz, Confezione) VALUES (4, 'A4', "
                        "'Stucco', 1)"));
    Riga(1, 1, 1, 10, {{sc1, 10}, {raee, 1.5}});
    // The description is set to null on purpose: RigoLibero must then be null too, and not take
    // the description of the line before.
    Riga(2, 1, 2, 10, {{descrizione, QVariant()}});
    Riga(3, 1, 3, 10, {{sc2, 5}, {web, 7}});
    Riga(4, 1, 4, 10, {{sc1, 20}, {raee, 2.5}});
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();

    // A default QVariant is null, and stands in the table below for a column that must be NULL in
    // the database, as distinct from zero or an empty string.
    const QVariant vuoto;
    const struct {
        int articolo;
        QVariant sc1, sc2, raee, web, rigoLibero;
    } attesi[] = {
        {1, 10.0, vuoto, 1.5, vuoto, QStringLiteral("Articolo 1")},
        {2, vuoto, vuoto, vuoto, vuoto, vuoto},
        {3, vuoto, 5.0, vuoto, 7, QStringLiteral("Articolo 3")},
        {4, 20.0, vuoto, 2.5, vuoto, QStringLiteral("Articolo 4")},
    };
    // The rows are looked up by document and article, not by position, so the test does not depend
    // on the order in which the movements were written.
    for (const auto &atteso : attesi) {
        QSqlQuery riga = m_observer.varnetica->Run(
            QStringLiteral("SELECT Sc1, Sc2, RaeeIE, SerieWeb, TRIM(RigoLibero), Confezione FROM MAGAZZINO "
                           "WHERE serieprima = ? AND CodiceArticolo = ?"),
            {m_serieprima, atteso.articolo});
        ASSERT_TRUE(riga.next()) << atteso.articolo;
        const QVariant voluti[] = {atteso.sc1, atteso.sc2, atteso.raee, atteso.web, atteso.rigoLibero};
        const char *const nomi[] = {"Sc1", "Sc2", "RaeeIE", "SerieWeb", "RigoLibero"};
        // NULL is tested apart because a null value would turn into an empty string, just like an
        // empty text. The other values are compared as strings, so the numeric type the driver
        // returns for a column does not matter: 10.0 and 10 both read "10".
        for (int i = 0; i < 5; ++i) {
            const QVariant letto = riga.value(i);
            if (voluti[i].isNull())
                EXPECT_TRUE(letto.isNull()) << atteso.articolo << ' ' << nomi[i];
            else
                EXPECT_EQ(letto.toString(), voluti[i].toString()) << atteso.articolo << ' ' << nomi[i];
        }
        EXPECT_EQ(riga.value(5).toDouble(), atteso.articolo) << "Confezione";
    }
    // A column left out of the statement is null only while MAGAZZINO gives no column a default.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON "
                                   "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = "
                                   "'MAGAZZINO' AND (rf.RDB$DEFAULT_SOURCE IS NOT NULL OR "
                                   "f.RDB$DEFAULT_SOURCE IS NOT NULL)")),
              0);
}

TEST_F(MagazzinoTest, DetailsFollowTheirArticlesSwitchOverManyArticles)
{
    // Articles 10..69: those with an even code keep details. More articles than one read of the
    // switches takes, and a detail found by its stored movement.
    for (int articolo = 10; articolo < 70; ++articolo)
        Exec(QStringLiteral("INSERT INTO ARTICOLI (Cod_Art, Id_Art, Descriz, Confezione, Dettagli) "
                            "VALUES (?, ?, 'Articolo', 1, ?)"),
             {articolo, QStringLiteral("B%1").arg(articolo),
              articolo % 2 ? QStringLiteral("N") : QStringLiteral("S")});
    // Each of the 60 lines is given a detail, also those of the odd articles, whose switch is N.
    // What is tested is that the registration itself leaves those details out, so 30 must remain.
    for (int articolo = 10; articolo < 70; ++articolo)
        Dettaglio(Riga(articolo, 1, 1, 1), QStringLiteral("L%1").arg(articolo), 1, 1);
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI")), 30);
    // The count alone would not notice details hung on the wrong movement. Each detail is named
    // after its article, so the join accepts L12 only under a movement of article 12.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI D JOIN MAGAZZINO M ON M.Seriemag = "
                                   "D.seriemag WHERE D.Dettaglio = 'L' || M.CodiceArticolo")),
              30);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI WHERE Dettaglio = 'L11'")), 0);
}

// A line whose article another workstation deleted meanwhile is refused, and the clerk reads which
// field and which value; nothing of the document is written.
TEST_F(MagazzinoTest, ALineWhoseArticleIsGoneIsRefusedNamingIt)
{
    // An acceptable line comes before the refused one, so the zero counts at the end also prove
    // that the first line's movement does not survive.
    Riga(1, 1, 1, 10);
    Dettaglio(Riga(999, 1, 1, 1), QStringLiteral("Senza articolo"), 1, 1);
    EXPECT_FALSE(Registra());
    EXPECT_EQ(m_mostrati.last(),
              QStringLiteral("Errore durante la registrazione dei movimenti di magazzino. "
                             "Operazione Annullata!\nIl campo 'Articolo' indica un codice che "
                             "non esiste: 999."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), 0);
}

TEST_F(MagazzinoTest, HiddenAndVanishedLines)
{
    // Movement 57 of a reloaded line that the user deleted, with its detail; movement 58 of a
    // reloaded line is gone from the server.
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, id_mag, Magazzino, colli, "
        "confezione, Calcola) VALUES (57, 1, 1, 'VEN', 1, 2, 1, 'S')"));
    Exec(QStringLiteral("INSERT INTO DETTAGLI (seriemag, serieprima, Dettaglio) VALUES (57, 1, 'VECCHIO')"));
    // The inserted movement has already taken 2 pieces from the stock. Registering must give those
    // 2 back when movement 57 goes and take 4 for the third line: -2 + 2 - 4 = -4, the figure
    // checked at the end.
    EXPECT_EQ(Giacenza(1, 1), -2);
    // Three cases by key and visibility: a hidden line with a stored movement deletes it, a hidden
    // line with key 0 has nothing to delete, and a visible line whose key 58 matches no row must
    // be inserted.
    Riga(1, 2, 1, 10, {{QStringLiteral("SerieMag"), 57}, {QStringLiteral("Visualizza"), false}});
    Riga(3, 1, 1, 10, {{QStringLiteral("SerieMag"), 0}, {QStringLiteral("Visualizza"), false}});
    Riga(1, 4, 1, 10, {{QStringLiteral("SerieMag"), 58}});
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE Seriemag = 57")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI")), 0)
        << "the details go with their movement";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE CodiceArticolo = 3")), 0);
    const QVariantList righe = ChiaviRighe();
    EXPECT_EQ(righe.at(1).toInt(), 0) << "a line deleted before its first registration writes nothing";
    EXPECT_LT(righe.at(2).toInt(), 0) << "a vanished movement is written anew under a new key";
    // The old number must not be taken up again: a line still holding -58 would pass the sign
    // check above without showing that a new key was assigned.
    EXPECT_NE(righe.at(2).toInt(), -58);
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE Seriemag = ?"), {-righe.at(2).toInt()}),
        1);
    EXPECT_EQ(Giacenza(1, 1), -4);
}

TEST_F(MagazzinoTest, ReceivingDepositOnlyForATransfer)
{
    // One kind of document with its expected results: the Corrispondente written on the movements,
    // then the stock of article 1 in deposits 1 and 3.
    struct Caso {
        const char *causale;
        int corrispondente;
        double deposito1, deposito3;
    };
    // Both cases carry deposit 3 in the header and move 2 pieces out of deposit 1. With the
    // transfer, deposit 3 receives them (-2 and +2); with the sale, Corrispondente must be 0 and
    // deposit 3 stays at 0 although the header names it.
    for (const Caso &c : {Caso{"Trasferimento", 3, -2, 2}, Caso{"Vendita", 0, -2, 0}}) {
        SCOPED_TRACE(c.causale);
        Exec(QStringLiteral("DELETE FROM MAGAZZINO"));
        Exec(QStringLiteral("DELETE FROM GIACENZE"));
        // The lines and the state of the previous case are dropped before the header is filled
        // again, otherwise the second case would add its lines to the first and carry on with the
        // first document's keys.
        m_tabelle->Riavvia();
        m_stato = {};
        Testata(QStringLiteral("DDT"), QStringLiteral("Clienti"), 1);
        // The reason is set in both the state and the context, and after m_stato has been cleared,
        // which would wipe it.
        m_stato.causaleMag = m_contesto.causaleMag = QLatin1String(c.causale);
        Set("CodMag", 3);
        Riga(1, 2, 1, 10,
             {{QStringLiteral("Id_Mag"), c.corrispondente ? QStringLiteral("TRA") : QStringLiteral("VEN")}});
        Riga(3, 1, 1, 10);
        ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
        QSqlQuery q = m_observer.varnetica->Run(QStringLiteral("SELECT Corrispondente FROM MAGAZZINO"));
        // Without counting the rows, a registration that wrote no movement would pass the loop
        // with nothing checked.
        int n = 0;
        while (q.next()) {
            EXPECT_EQ(q.value(0).toInt(), c.corrispondente);
            ++n;
        }
        EXPECT_EQ(n, 2);
        EXPECT_EQ(Giacenza(1, 1), c.deposito1);
        EXPECT_EQ(Giacenza(1, 3), c.deposito3);
    }
}

TEST_F(MagazzinoTest, AnAdministrativeDepositStopsTheRegistration)
{
    Riga(1, 2, 1, 10);
    // Deposit 9 is the administrative one, and it is on the second line: the refusal comes when an
    // ordinary line has gone before, and that line must not be left behind either.
    Riga(3, 1, 1, 10, {{QStringLiteral("Magazzino"), 9}});
    EXPECT_FALSE(Registra());
    // The last two messages are compared in order: first the specific reason, then the general
    // message of the stock stage that closes a failed registration.
    EXPECT_EQ(m_mostrati.mid(m_mostrati.size() - 2),
              (QStringList{QStringLiteral("Non è possibile movimentare un magazzino di tipo amministrativo!"),
                           documents::MessaggioFase(documents::kFaseMagazzino)}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), 0);
}

TEST_F(MagazzinoTest, PurchasePricesAreAskedOnceAtTheFirstLineWithANewerCost)
{
    Testata(QStringLiteral("BFO"), QStringLiteral("Fornitori"), 5);
    m_contesto.modoAggiornaListini = QStringLiteral("Ignora");
    // The three dates decide when the question appears. The first line is updated without asking,
    // the second has a later date and raises it, and the third has an old date but comes after the
    // answer, so the "No" holds for it as well.
    Riga(1, 1, 1, 20, {{QStringLiteral("UltimaData"), QDate(2024, 1, 1)}});
    Riga(2, 1, 1, 30, {{QStringLiteral("UltimaData"), QDate(2024, 3, 15)}});
    Riga(3, 1, 1, 40, {{QStringLiteral("UltimaData"), QDate(2023, 1, 1)}});
    // The answers are given in the order the questions are asked, so the confirmation of the
    // document has to come first.
    m_risposte = {true, false}; // the confirmation, then "No" to the purchase prices
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        m_mostrati.count(QStringLiteral(
            "Vuoi aggiornare i prezzi del listino acquisto degli articoli presenti in questo documento?")),
        1);
    // Reads the price in the supplier's row of an article. Cod_Alt 15, 25 and 35 are the rows of
    // articles 1, 2 and 3 for supplier 5, and 16 is article 1 for supplier 6. An untouched row has
    // price 1.
    const auto prezzo = [this](int codAlt) {
        return Value(QStringLiteral("SELECT PrezzoIE FROM LISTFOR WHERE Cod_Alt = ?"), {codAlt}).toDouble();
    };
    EXPECT_EQ(prezzo(15), 20) << "the first line was updated before the question";
    EXPECT_EQ(prezzo(25), 1);
    EXPECT_EQ(prezzo(35), 1) << "No stops the following lines too";

    // A supplier that keeps its prices is never asked and never updated.
    Exec(QStringLiteral("DELETE FROM MAGAZZINO"));
    m_tabelle->Riavvia();
    m_stato = {};
    // The messages of the first part are cleared so that the whole list can be compared below: the
    // confirmation must be the sole message, which proves that no price question was asked.
    m_mostrati.clear();
    Testata(QStringLiteral("BFO"), QStringLiteral("Fornitori"), 6);
    Riga(1, 1, 1, 50,
         {{QStringLiteral("CodiceProdotto"), 16}, {QStringLiteral("UltimaData"), QDate(2024, 6, 1)}});
    ASSERT_TRUE(Registra());
    EXPECT_EQ(m_mostrati, QStringList{QStringLiteral("Confermi la registrazione del documento?")});
    EXPECT_EQ(prezzo(16), 1);
}

TEST_F(MagazzinoTest, PurchaseConditionsFoldFourDiscountsIntoTwoAndTakeTheExpenses)
{
    // The third and fourth discount passed in, then the price and the two discounts that must come
    // out. The first two discounts, 10 and 5, are the same in all three cases.
    struct Caso {
        double sc3, sc4, pie, s1, s2;
    };
    // Two discounts fit the supplier's row, so the leading ones are folded into the price until
    // two are left. With 10 and 5 the price stays 100; with 10, 5 and 2 it becomes 100 x 0.90 = 90
    // and leaves 5 and 2; with 10, 5, 2 and 1 it becomes 90 x 0.95 = 85.5 and leaves 2 and 1.
    for (const Caso &c : {Caso{0, 0, 100, 10, 5}, Caso{2, 0, 90, 5, 2}, Caso{2, 1, 85.5, 2, 1}}) {
        const MovimentiMagazzino::Piegatura p =
            MovimentiMagazzino::PiegaSconti(100, 122, 10, 5, c.sc3, c.sc4);
        EXPECT_DOUBLE_EQ(p.pie, c.pie) << c.sc3 << c.sc4;
        EXPECT_DOUBLE_EQ(p.s1, c.s1);
        EXPECT_DOUBLE_EQ(p.s2, c.s2);
    }
    // The expenses are a percentage of the net goods: 620 less the two discounts of 10 is 600, and
    // 30 on 600 is 5 %. A percentage already on the line is taken as it is, and net goods of zero
    // (20 - 10 - 10) give 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(MovimentiMagazzino::PercentualeSpese(0, 30, 620, 10, 10), 5);
    EXPECT_DOUBLE_EQ(MovimentiMagazzino::PercentualeSpese(3, 30, 620, 10, 10), 3) << "the line's own wins";
    EXPECT_DOUBLE_EQ(MovimentiMagazzino::PercentualeSpese(0, 30, 20, 10, 10), 0) << "no net goods";

    // Through the registration: the supplier's row gets the folded conditions.
    Testata(QStringLiteral("BFO"), QStringLiteral("Fornitori"), 5);
    m_contesto.modoAggiornaListini = QStringLiteral("Ignora");
    Set("Spesa1", 30);
    Set("Lordo", 620);
    Set("ScMerce", 10);
    Set("ScCassa", 10);
    // The same price and discounts as the third direct case, so the supplier's row must hold 85.5,
    // 2 and 1.
    Riga(1, 1, 1, 100,
         {{QStringLiteral("Sc1"), 10},
          {QStringLiteral("Sc2"), 5},
          {QStringLiteral("Sc3"), 2},
          {QStringLiteral("Sc4"), 1}});
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    QSqlQuery q = m_observer.varnetica->Run(
        QStringLiteral("SELECT PrezzoIE, Sconto1, Sconto2, Spese FROM LISTFOR WHERE Cod_Alt = 15"));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 85.5);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 1);
    // The registration recomputes the header's totals from the lines: Lordo becomes the line's.
    EXPECT_GT(q.value(3).toDouble(), 0);
}

TEST_F(MagazzinoTest, SalePriceListFormFollowsTheUsersChoice)
{
    Testata(QStringLiteral("BFO"), QStringLiteral("Fornitori"), 5);
    // The answers given to the form one after the other, how many times the form must appear, and
    // the mode that must be in force at the end.
    struct Caso {
        const char *nome;
        QList<EsitoListinoVendita> risposte;
        int mostrati;
        QString modo;
    };
    const QList<Caso> casi{
        {"Ignora Tutti at the first line", {{QStringLiteral("Ignora"), false}}, 1, QStringLiteral("Ignora")},
        {"Accetta Tutti at the first line", {{QStringLiteral("Tutti"), false}}, 1, QStringLiteral("Tutti")},
        {"Accept each",
         {{QStringLiteral("Aggiorna"), false},
          {QStringLiteral("Aggiorna"), false},
          {QStringLiteral("Aggiorna"), false}},
         3,
         QStringLiteral("Aggiorna")},
        {"Back once from the second line",
         {{QStringLiteral("Aggiorna"), false},
          {QStringLiteral("Aggiorna"), true},
          {QStringLiteral("Aggiorna"), false},
          {QStringLiteral("Aggiorna"), false},
          {QStringLiteral("Aggiorna"), false}},
         5,
         QStringLiteral("Aggiorna")},
    };
    Riga(1, 1, 1, 20);
    Riga(2, 1, 1, 30);
    Riga(3, 1, 1, 40, {{QStringLiteral("UltimoPrezzo"), 40}}); // same cost: no form unless forced
    Riga(3, 2, 1, 45);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // With its keys at zero the same form registers as a new document in each case, while its
        // lines stay filled in.
        m_stato.serieprimaDocumento = m_stato.protocolloDocumento = 0;
        m_contesto.modoAggiornaListini = QStringLiteral("Aggiorna");
        m_listini = c.risposte;
        m_listiniMostrati.clear();
        ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m_listiniMostrati.size(), c.mostrati);
        EXPECT_EQ(m_modoFinale, c.modo);
        // Together with the number of forms shown, an empty queue proves that each prepared answer
        // was used and none was left over.
        EXPECT_TRUE(m_listini.isEmpty());
        // The movements are deleted on the server and their keys are cleared in the local copy
        // too. Lines that kept the key of a registered movement would not enter the next case as
        // new lines.
        Exec(QStringLiteral("DELETE FROM MAGAZZINO"));
        m_dati->Database3->ExecSQL(QStringLiteral("UPDATE \"%1\" SET SerieMag = 0")
                                       .arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
    }
    // The list is cleared at the start of each case, so what is examined here belongs to the last
    // one, "Back once from the second line". The assertion stops the test before at(4) could go
    // past the end of a shorter list.
    ASSERT_GE(m_listiniMostrati.size(), 5);
    EXPECT_EQ(m_listiniMostrati.at(2).ingressi.codArt, 1) << "the first line again after Precedente";
    EXPECT_EQ(m_listiniMostrati.at(4).ingressi.codArt, 3);
    EXPECT_EQ(m_listiniMostrati.at(4).codice, QStringLiteral("A3")) << "the article's own code, not F5-3";
    // The purchase value is that of the whole line, 2 pieces at 45 = 90, not the unit price.
    EXPECT_EQ(m_listiniMostrati.at(4).ingressi.valoreAcquisto.ToDouble(), 90);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")), 0);
}

// Going back to a line whose prices were accepted offers them as they stand: the markup is not
// applied to the new cost a second time; and "Accetta Tutti" there still updates the lines after it.
TEST_F(MagazzinoTest, GoingBackToAnAcceptedLineMarksUpOnceAndLeavesNoLaterLineOut)
{
    Exec(QStringLiteral("UPDATE CODMAG SET AGGIORNA2 = 'S' WHERE ID_MAG = 'ACQ'"));
    Testata(QStringLiteral("BFO"), QStringLiteral("Fornitori"), 5);
    Riga(1, 1, 1, 9, {{QStringLiteral("UltimoPrezzo"), 8}});   // 12,50 on a cost of 8: 56,25 %
    Riga(2, 1, 1, 30, {{QStringLiteral("UltimoPrezzo"), 25}}); // 40 on a cost of 25: 60 %
    // Runs the real price list code on the inputs the registration prepared, in the order it
    // needs: inputs, article, preparation, variation. LISTCLI therefore really changes between one
    // showing of a line and the next, and without that a second markup could not be noticed.
    m_scriviListino = [](const documents::RigaListinoVendita &riga) {
        masterdata::AggiornaListino form;
        form.ingressi = riga.ingressi;
        form.FiltraArticolo();
        form.Prepara();
        form.EseguiVariazione();
    };
    const documents::EsitoListinoVendita accetta{QStringLiteral("Aggiorna"), false, true};
    const documents::EsitoListinoVendita indietro{QStringLiteral("Aggiorna"), true, false};
    const documents::EsitoListinoVendita tutti{QStringLiteral("Tutti"), false, true};
    struct Caso {
        const char *nome;
        QList<documents::EsitoListinoVendita> risposte;
        int mostrati;
    };
    const QList<Caso> casi{
        {"accepted again", {accetta, indietro, accetta, accetta}, 4},
        {"Accetta Tutti on the line gone back to", {accetta, indietro, tutti}, 3},
    };
    const auto prezzo = [this](int articolo) {
        return Value(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_ART = ? AND LISTINO = 1"),
                     {articolo})
            .toDouble();
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The previous case has left the marked up prices in LISTCLI. The starting prices are put
        // back, since the expected markups of 56.25 % and 60 % hold only against 12.50 and 40.
        Exec(QStringLiteral("DELETE FROM LISTCLI"));
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) "
            "VALUES (1, 1, '', 0, 12.5, 15.25, 'EUR')"));
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) "
            "VALUES (2, 1, '', 0, 40, 48.8, 'EUR')"));
        m_stato.serieprimaDocumento = m_stato.protocolloDocumento = 0;
        m_contesto.modoAggiornaListini = QStringLiteral("Aggiorna");
        m_listini = c.risposte;
        m_listiniMostrati.clear();
        ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m_listiniMostrati.size(), c.mostrati);
        // 12.50 / 8 x 9 = 14.0625. Applying the change of cost to the result again would give
        // about 15.82. The tolerance of half a cent admits a price rounded to two decimals, such
        // as 14.06.
        EXPECT_NEAR(prezzo(1), 14.0625, 0.005) << "9 marked up by 56,25 % once";
        EXPECT_NEAR(prezzo(2), 48, 0.005) << "30 marked up by 60 %";
        Exec(QStringLiteral("DELETE FROM MAGAZZINO"));
        m_dati->Database3->ExecSQL(QStringLiteral("UPDATE \"%1\" SET SerieMag = 0")
                                       .arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
    }
}

TEST_F(MagazzinoTest, StopInTheSalePriceListFormRollsBackSilently)
{
    Testata(QStringLiteral("BFO"), QStringLiteral("Fornitori"), 5);
    Riga(1, 1, 1, 20, {{QStringLiteral("Nuovo"), QStringLiteral("NUOVO-1")}});
    Riga(2, 1, 1, 30);
    // The first line is accepted and the stop comes at the second, so there is work of the first
    // line to undo when the registration ends.
    m_listini = {{QStringLiteral("Aggiorna"), false}, {QStringLiteral("Stop"), false}};
    EXPECT_FALSE(Registra());
    // Stopping is the user's own choice, not an error: after the confirmation no further message
    // may appear.
    EXPECT_EQ(m_mostrati, QStringList{QStringLiteral("Confermi la registrazione del documento?")});
    for (const char *tabella : {"MAGAZZINO", "FATTURE", "REGISTRO", "PRIMANOTA"})
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabella))), 0) << tabella;
    // The first line had a cost of 20 to write to the supplier's row; the old price of 1 shows
    // that this update was undone with the rest.
    EXPECT_EQ(Value(QStringLiteral("SELECT PrezzoIE FROM LISTFOR WHERE Cod_Alt = 15")).toDouble(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE Id_For = 'NUOVO-1' AND Cod_For = 5")),
              1)
        << "a new supplier code is recorded at once and stays";
    // The lines must be without keys again. A line that kept the number of a movement rolled back
    // would point to a row that does not exist.
    EXPECT_EQ(ChiaviRighe(), (QVariantList{0, 0}));
}

// An order of 10 pieces at 5.00 registered as order 500 (number 3 of 1 February), line 501.
class OrdineTest : public MagazzinoTest {
protected:
    // The base set-up runs first, because the inserts need the database it prepares. The order
    // line has Calcola = 'N', so the 10 pieces ordered do not count as stock moved.
    void SetUp() override
    {
        MagazzinoTest::SetUp();
        Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo) VALUES (900)"));
        Exec(QStringLiteral(
            "INSERT INTO FATTURE (serieprima, Protocollo, NumDoc, DataDoc, Inoltrato, tipodoc) VALUES "
            "(500, 900, 3, '2024-02-01', 'S', 'Ordine')"));
        Exec(QStringLiteral(
            "INSERT INTO PRIMANOTA (serieprima, Protocollo, Cod_Mas, Cod_Sub, Segno) VALUES (500, "
            "900, 10, 1, 'D')"));
        Exec(QStringLiteral(
            "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, id_mag, Magazzino, colli, "
            "confezione, colliomaggio, confezioneomaggio, UnitarioIE, Calcola) VALUES (501, 500, 1, "
            "'ORD', 1, 1, 10, 0, 0, 5, 'N')"));
        Setting(QStringLiteral("DIFFERENZEORDINE"), QStringLiteral("S"));
    }
    // Reads the memo of a document as text. The value can arrive as raw bytes or as a string
    // according to how the driver returns the column, and bytes are decoded as UTF-8.
    QString Memo(int serieprima)
    {
        const QVariant v =
            Value(QStringLiteral("SELECT Memo FROM FATTURE WHERE serieprima = ?"), {serieprima});
        return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    }
};

TEST_F(OrdineTest, APartOfTheOrderKeepsTheRestAndMarksTheOrder)
{
    // SerieOrd links the line to the order line it fulfils. Here 4 of the 10 pieces are delivered,
    // so the order line stays with 1 x 6 and records 4 as Evaso.
    Riga(1, 1, 4, 5, {{QStringLiteral("SerieOrd"), 501}});
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    QSqlQuery q = m_observer.varnetica->Run(
        QStringLiteral("SELECT colli, confezione, Evaso, RifDoc FROM MAGAZZINO WHERE Seriemag = 501"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toDouble(), 6);
    EXPECT_EQ(q.value(2).toDouble(), 4);
    EXPECT_EQ(q.value(3).toInt(), m_serieprima);
    // The order was stored with 'S'; a part delivered turns it to 'R', and RiferimentoBolle holds
    // the key of the document that took the goods.
    EXPECT_EQ(Value(QStringLiteral("SELECT Inoltrato FROM FATTURE WHERE serieprima = 500")).toString(), "R");
    EXPECT_EQ(Value(QStringLiteral("SELECT RiferimentoBolle FROM FATTURE WHERE serieprima = 500")).toString(),
              QString::number(m_serieprima));
    EXPECT_TRUE(Memo(500).startsWith(QLatin1String("Lavorato il "))) << Memo(500).toStdString();
    EXPECT_TRUE(Memo(m_serieprima).isEmpty()) << "same price: no differences";
    // In the local table Ordifor the column Cod_Art holds the key of the order, 500, and not an
    // article code.
    EXPECT_EQ(Local(QStringLiteral("SELECT Cod_Art FROM Ordifor")).toInt(), 500);
}

TEST_F(OrdineTest, TheWholeOrderRemovesItsLineAndItsRegistration)
{
    // All 10 pieces are taken at the ordered price. Nothing is left of the only line of the order,
    // so its header, its accounting entry and its register number 900 must go with it.
    Riga(1, 1, 10, 5, {{QStringLiteral("SerieOrd"), 501}});
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE Seriemag = 501")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE serieprima = 500")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE serieprima = 500")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE protocollo = 900")), 0);
}

TEST_F(OrdineTest, ALowerPriceOnASaleWritesTheDifferencesAndTheImpactToTheMemo)
{
    // 4 pieces at 4.50 instead of the 5.00 ordered: 4 x (4.50 - 5.00) = -2.00, the amount written
    // both under the article and in the final impact.
    Riga(1, 1, 4, 4.5, {{QStringLiteral("SerieOrd"), 501}});
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    const QString memo = Memo(m_serieprima);
    // The memo is compared whole, so the CRLF line ends, the spacing and the decimal commas are
    // part of what is fixed here. A change of layout must be made in this text as well.
    const QString attesa = QStringLiteral(
        "Codice      F5-1\r\n"
        "Descrizione Articolo 1\r\n"
        "------------------------------------\r\n"
        "Condizioni previste: Prezzo Netto in EUR 5,00    applicato: EUR 4,50      Quantità Evasa: 4,00\r\n"
        "Differenza in EUR: -2,00\r\n"
        "\r\n"
        "Rif. Ordine nr. 3 del 01/02/2024\r\n"
        "\r\n"
        "\r\n\r\n"
        "IMPATTO ECONOMICO\r\n"
        "------------------------------------\r\n"
        "EUR -2,00\r\n");
    EXPECT_EQ(memo, attesa);
}

TEST_F(MagazzinoTest, StockAdjustmentBringsTheStockToTheCountedQuantity)
{
    // 10 pieces of article 1 in deposit 1 before the adjustment's date.
    Exec(QStringLiteral("INSERT INTO FATTURE (serieprima, DataDoc) VALUES (400, '2024-01-10')"));
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, id_mag, Magazzino, colli, "
        "confezione, Calcola) VALUES (401, 400, 1, 'ACQ', 1, 10, 1, 'S')"));
    Setting(QStringLiteral("CAUSALEINV"), QStringLiteral("INP"));
    Setting(QStringLiteral("CAUSALEINV2"), QStringLiteral("INM"));
    // The quantity counted, then how many movements of article 1 must result, with which reason
    // and which pack size.
    struct Caso {
        double contato;
        int righe;
        QString causale;
        double confezione;
    };
    // The stock before each case is 10. Counting 8 writes 1 x 2 with INM, counting 12 writes 1 x 2
    // with INP, and counting 10 writes no movement for the article.
    for (const Caso &c : {Caso{8, 1, QStringLiteral("INM"), 2}, Caso{12, 1, QStringLiteral("INP"), 2},
                          Caso{10, 0, QString(), 0}}) {
        SCOPED_TRACE(c.contato);
        // Document 400 is spared because it holds the 10 starting pieces. GIACENZE is not emptied:
        // deleting the adjustment of the previous case has to bring the stock back to 10 by
        // itself, or the next difference would be wrong.
        Exec(QStringLiteral("DELETE FROM MAGAZZINO WHERE serieprima <> 400"));
        m_tabelle->Riavvia();
        m_stato = {};
        Testata(QStringLiteral("DDT"), QStringLiteral("Clienti"), 0);
        Set("Tipo", QStringLiteral("Rettifica"));
        // The line carries the counted quantity, not the difference, and INP whatever the outcome.
        // The registration must work out the difference and change the reason to INM when pieces
        // are missing.
        Riga(1, 1, c.contato, 0, {{QStringLiteral("Id_Mag"), QStringLiteral("INP")}});
        Riga(3, 1, 1, 0,
             {{QStringLiteral("Id_Mag"), QStringLiteral("INP")}}); // keeps the document from being empty
        ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
        QSqlQuery q = m_observer.varnetica->Run(
            QStringLiteral("SELECT id_mag, colli, confezione FROM MAGAZZINO WHERE serieprima = ? AND "
                           "CodiceArticolo = 1"),
            {m_serieprima});
        int n = 0;
        while (q.next()) {
            ++n;
            EXPECT_EQ(q.value(0).toString(), c.causale);
            EXPECT_EQ(q.value(1).toInt(), 1);
            EXPECT_EQ(q.value(2).toDouble(), c.confezione);
        }
        EXPECT_EQ(n, c.righe);
        // Whichever movement was written, and also when none was, the stock must end at the
        // quantity counted.
        EXPECT_EQ(Giacenza(1, 1), c.contato);
    }
}

// Faults raised by the database at each kind of write of the stage: the registration names the
// stage and nothing of the document stays; the lines keep no key; a second registration after the
// fault is gone writes every row once.
TEST_F(MagazzinoTest, AFaultAnywhereInTheStageLeavesNothingAndARetryWritesEachRowOnce)
{
    Exec(QStringLiteral("CREATE EXCEPTION GUASTO 'guasto di prova'"));
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (Cod_Art, Listino, Id_For, Cod_Per, PrezzoIE) VALUES (1, 1, '', 0, 9)"));
    Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo) VALUES (900)"));
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (serieprima, Protocollo, NumDoc, DataDoc, Inoltrato) VALUES (500, 900, 3, "
        "'2024-02-01', 'S')"));
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, id_mag, Magazzino, colli, "
        "confezione, UnitarioIE, Calcola) VALUES (501, 500, 3, 'ORD', 1, 1, 10, 5, 'N')"));
    Setting(QStringLiteral("DIFFERENZEORDINE"), QStringLiteral("S"));
    // A kind of write to make fail and the trigger that does it. The triggers share one name, so a
    // single DROP serves them all, and each must be dropped before the next is created.
    struct Guasto {
        const char *nome;
        const char *trigger;
    };
    // The faults strike at successive kinds of write, and where possible not at the first row:
    // article 2 rather than 1, detail L2 rather than L1. Rows already written are thus there to be
    // rolled back.
    const QList<Guasto> guasti{
        {"movement",
         "CREATE TRIGGER T_GUASTO FOR MAGAZZINO BEFORE INSERT AS BEGIN IF (NEW.CodiceArticolo = 2) THEN "
         "EXCEPTION GUASTO; END"},
        {"detail",
         "CREATE TRIGGER T_GUASTO FOR DETTAGLI BEFORE INSERT AS BEGIN IF (NEW.Dettaglio = 'L2') THEN "
         "EXCEPTION GUASTO; END"},
        {"purchase conditions",
         "CREATE TRIGGER T_GUASTO FOR LISTFOR BEFORE UPDATE AS BEGIN IF (NEW.Cod_Art = 2) "
         "THEN EXCEPTION GUASTO; END"},
        {"order", "CREATE TRIGGER T_GUASTO FOR MAGAZZINO BEFORE UPDATE AS BEGIN IF (NEW.Seriemag = 501) THEN "
                  "EXCEPTION GUASTO; END"},
        {"memo",
         "CREATE TRIGGER T_GUASTO FOR FATTURE BEFORE UPDATE AS BEGIN IF (NEW.Memo CONTAINING 'IMPATTO') "
         "THEN EXCEPTION GUASTO; END"},
    };
    Testata(QStringLiteral("BFO"), QStringLiteral("Fornitori"), 5);
    m_contesto.modoAggiornaListini = QStringLiteral("Tutti");
    Riga(1, 2, 1, 20, {{QStringLiteral("Nuovo"), QStringLiteral("NUOVO-1")}});
    const int rigo = Riga(2, 2, 6, 4);
    Dettaglio(rigo, QStringLiteral("L1"), 1, 6);
    Dettaglio(rigo, QStringLiteral("L2"), 1, 6);
    Riga(3, 1, 4, 6, {{QStringLiteral("SerieOrd"), 501}});
    const auto listcli = [this] {
        return Value(QStringLiteral("SELECT PrezzoIE FROM LISTCLI WHERE Cod_Art = 1")).toDouble();
    };
    const double prezzoListino = listcli();
    for (const Guasto &g : guasti) {
        SCOPED_TRACE(g.nome);
        Exec(QLatin1String(g.trigger));
        m_mostrati.clear();
        EXPECT_FALSE(Registra());
        EXPECT_EQ(m_mostrati.last(), documents::MessaggioFase(documents::kFaseMagazzino));
        // The order in the set-up accounts for the exceptions: register number 900 is left out,
        // and GIACENZE can be empty although movement 501 exists because that movement has Calcola
        // = 'N'.
        for (const char *tabella : {"DETTAGLI", "REGISTRO WHERE protocollo <> 900", "GIACENZE"})
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabella))), 0)
                << tabella;
        // The one movement left is the order line, still at 10 pieces. Finding 6 would mean that
        // the order had been fulfilled by a document that does not exist.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT colli * confezione FROM MAGAZZINO WHERE Seriemag = 501")), 10);
        EXPECT_EQ(Value(QStringLiteral("SELECT PrezzoIE FROM LISTFOR WHERE Cod_Alt = 15")).toDouble(), 1);
        EXPECT_EQ(listcli(), prezzoListino);
        EXPECT_EQ(Value(QStringLiteral("SELECT Inoltrato FROM FATTURE WHERE serieprima = 500")).toString(),
                  "S");
        EXPECT_EQ(ChiaviRighe(), (QVariantList{0, 0, 0}));
        EXPECT_EQ(ChiaviDettagli(), (QVariantList{0, 0}));
        Exec(QStringLiteral("DROP TRIGGER T_GUASTO"));
    }
    // The new supplier code was recorded during a failed attempt and survived it. The later
    // attempts must find it there and not add it again, so after five failures there is still one
    // row.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE Id_For = 'NUOVO-1'")), 1);

    // The same form is registered with no trigger in the way. Its lines have key 0 after the
    // failures, so its three movements and two details are inserted as new.
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE serieprima = ?"), {m_serieprima}),
              3);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI")), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT PrezzoIE FROM LISTFOR WHERE Cod_Alt = 15")).toDouble(), 20);
    // For this order the mark goes from 'S' to 'N' after a part delivery, while the sale in
    // OrdineTest leaves 'R'.
    EXPECT_EQ(Value(QStringLiteral("SELECT Inoltrato FROM FATTURE WHERE serieprima = 500")).toString(), "N");
    // A further registration of the same form (after a failed print, say) writes nothing twice,
    // and fulfils no order again.
    ASSERT_TRUE(Registra()) << m_mostrati.join(QLatin1Char('|')).toStdString();
    // The order keeps 10 - 4 = 6 pieces. Fulfilling it a second time would leave 2.
    EXPECT_EQ(Count(QStringLiteral("SELECT colli * confezione FROM MAGAZZINO WHERE Seriemag = 501")), 6);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE serieprima = ?"), {m_serieprima}),
              3);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI")), 2);
    // The goods come in, so the stock is positive: 2 x 1 pieces of article 1 and 2 x 6 of article
    // 2, counted once although the document was registered twice.
    EXPECT_EQ(Giacenza(1, 1), 2);
    EXPECT_EQ(Giacenza(2, 1), 12);
}

} // namespace
