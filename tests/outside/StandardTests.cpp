// The "Standard" track: a supplier's dBase catalogue into the catalogue, the code rows, the
// articles and the sales lists, on a real company.

#include "ImportaFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "support/Istantanea.h"

#include <QSqlQuery>

#include <tuple>

#include <gtest/gtest.h>

namespace {

using outside::Esito;

class StandardTest : public test::ImportaTest {
protected:
    // P1 (article 1), P2 (article 2, Blindato), P3 (missing article) and P9 (no code row).
    QList<QVariantHash> Catalogo4()
    {
        const QVariantHash prezzi{{QStringLiteral("PREZZO"), 20},
                                  {QStringLiteral("SC1LIST"), 5},
                                  {QStringLiteral("SC2LIST"), 2},
                                  {QStringLiteral("ACQ"), 12},
                                  {QStringLiteral("SC1ACQ"), 10},
                                  {QStringLiteral("PUB"), 30},
                                  {QStringLiteral("TEC"), 25},
                                  {QStringLiteral("MINIMO_ACQ"), QStringLiteral("3")},
                                  {QStringLiteral("MINIMO_VEN"), QStringLiteral("2.5")},
                                  {QStringLiteral("COD_EDI"), QStringLiteral("ED1")},
                                  {QStringLiteral("EDITORE"), QStringLiteral("Editrice Uno")}};
        QVariantHash p2 = prezzi;
        p2.insert(QStringLiteral("MINIMO_VEN"), QStringLiteral("4"));
        return {Riga(QStringLiteral("P1"), prezzi), Riga(QStringLiteral("P2"), p2),
                Riga(QStringLiteral("P3"), prezzi), Riga(QStringLiteral("P9"), prezzi)};
    }
    Esito Importa(const QString &percorso, const outside::OpzioniImporta *opzioni = nullptr)
    {
        return outside::FormatoGbc(opzioni ? *opzioni : Opzioni(percorso), m_interazione);
    }
    double Prezzo(int codArt, int listino)
    {
        return Committed(
                   QStringLiteral(
                       "SELECT PREZZOIE FROM LISTCLI WHERE COD_ART = ? AND LISTINO = ? AND COD_PER = 0"),
                   {codArt, listino})
            .toDouble();
    }
    // Everything of the main connection a stopped track must leave as it was.
    QString Principale()
    {
        QStringList parti;
        for (const char *sql : {"SELECT COUNT(*) FROM LISTCLI", "SELECT COUNT(*) FROM LISTFOR",
                                "SELECT SUM(PREZZOIE) FROM LISTFOR", "SELECT COUNT(*) FROM EDITORI",
                                "SELECT LIST(DESCRIZ) FROM ARTICOLI", "SELECT LIST(ULT_LIST) FROM FORNITORI"})
            parti << Committed(QLatin1String(sql)).toString();
        return parti.join(QLatin1Char('|'));
    }
};

TEST_F(StandardTest, CatalogueCodesArticlesAndListsOfOneFile)
{
    ui::DialogScript script;
    ASSERT_EQ(Importa(Standard(Catalogo4())), Esito::Completato);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_FALSE(Dati->Database2->InTransaction());

    // Counters: four rows, four new products, three known codes; P1 went from 10 to 12 (+20%),
    // P3 from 5 to 12 (+140%).
    EXPECT_EQ(m_ultimo.analizzati, 4);
    EXPECT_EQ(m_ultimo.nuovi, 4);
    EXPECT_EQ(m_ultimo.referenze, 3);
    EXPECT_DOUBLE_EQ(m_ultimo.variazione, 80);
    EXPECT_EQ(m_ultimo.fornitore, QStringLiteral("Bianchi Forniture"));

    // The catalogue takes every row, the product values as the file has them.
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM PRODOTTI WHERE IDVENDOR = 'F001'")).toInt(), 4);
    QSqlQuery p = Dati->Database4->Run(QStringLiteral(
        "SELECT PREZZO, SC1LIST, LISTINO, SC1ACQ, PUBBLICO, TECNICO, LOTTOMIN, CONFEZIONE, EDITORE, DIVISA, "
        "FORNITORE FROM PRODOTTI WHERE CODICE = 'P1'"));
    ASSERT_TRUE(p.next());
    const QVariantList atteso{
        20.0, 5.0, 12.0, 10.0, 30.0, 25.0, 3.0, 2.5, QStringLiteral("ED1"), QStringLiteral("EUR"), 0};
    for (int i = 0; i < atteso.size(); ++i)
        EXPECT_EQ(p.value(i).toString(), atteso.at(i).toString()) << i;
    EXPECT_EQ(
        Catalogo(QStringLiteral("SELECT COUNT(*) FROM VARIAZIONI WHERE NOMEFILE = 'Gbc' AND ACQUISTO = 12"))
            .toInt(),
        4);
    EXPECT_EQ(Committed(QStringLiteral("SELECT EDITORE FROM EDITORI WHERE COD_EDI = 'ED1'")).toString(),
              QStringLiteral("Editrice Uno"));

    // Article 1: description, pack 1 (2.5 is no whole number), publisher; purchase conditions.
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT DESCRIZ || '/' || CONFEZIONE || '/' || COD_EDI FROM ARTICOLI WHERE "
                                 "COD_ART = 1"))
            .toString(),
        QStringLiteral("Prodotto P1/1.000000000000000/ED1"));
    QSqlQuery f = m_observer.varnetica->Run(QStringLiteral(
        "SELECT PREZZOIE, PREZZOIC, SCONTO1, LOTTOMIN, DIVISA FROM LISTFOR WHERE COD_ALT = 10"));
    ASSERT_TRUE(f.next());
    EXPECT_DOUBLE_EQ(f.value(0).toDouble(), 12);
    EXPECT_DOUBLE_EQ(f.value(1).toDouble(), 14.64);
    EXPECT_DOUBLE_EQ(f.value(2).toDouble(), 10);
    EXPECT_DOUBLE_EQ(f.value(3).toDouble(), 3);
    // Public, technical and the supplier's own list (linked to its code).
    EXPECT_DOUBLE_EQ(Prezzo(1, 1), 30);
    EXPECT_DOUBLE_EQ(Prezzo(1, 2), 25);
    EXPECT_DOUBLE_EQ(Prezzo(1, 5), 20);
    EXPECT_DOUBLE_EQ(
        Committed(QStringLiteral("SELECT PREZZOIC FROM LISTCLI WHERE COD_ART = 1 AND LISTINO = 1"))
            .toDouble(),
        36.6);
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT ID_FOR FROM LISTCLI WHERE COD_ART = 1 AND LISTINO = 5")).toString(),
        QStringLiteral("P1"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_ART = 1 AND COD_ALT = 10")), 3);

    // Blindato keeps the public and technical lists, not the rest.
    EXPECT_EQ(Committed(QStringLiteral("SELECT CONFEZIONE FROM ARTICOLI WHERE COD_ART = 2")).toInt(), 4);
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 20")).toDouble(),
                     12);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_ART = 2 AND LISTINO IN (1, 2)")),
              0);
    EXPECT_DOUBLE_EQ(Prezzo(2, 5), 20);
    // The code of a missing article changes nothing.
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 30")).toDouble(),
                     5);

    EXPECT_EQ(
        Committed(QStringLiteral("SELECT CAST(ULT_LIST AS DATE) FROM FORNITORI WHERE COD_CLI = 1")).toDate(),
        QDate(2026, 6, 15));
    EXPECT_EQ(Committed(QStringLiteral("SELECT IMPORTADEFAULT FROM PUNTATORI")).toString(),
              QStringLiteral("Standard"));

    // Again: the catalogue rows are edited, not added.
    ASSERT_EQ(Importa(Standard(Catalogo4())), Esito::Completato);
    EXPECT_EQ(m_ultimo.nuovi, 0);
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM PRODOTTI")).toInt(), 4);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI")), 4);
}

// The same catalogue imported twice: the company after the second import equals the company
// after the first, table by table.
TEST_F(StandardTest, TheSameCatalogueTwiceChangesNothing)
{
    test::Istantanea dopo[2];
    for (int volta = 0; volta < 2; ++volta) {
        ui::DialogScript script;
        ASSERT_EQ(Importa(Standard(Catalogo4())), Esito::Completato) << volta;
        // The import dates the supplier's last list each time, and the count of changes to
        // suppliers (what workstations read to know their list is stale) follows that write.
        dopo[volta] = test::Fotografa(*Dati->Database2,
                                      {{QStringLiteral("VERSIONEFORNITORI"), {QStringLiteral("MODIFICHE")}}});
    }
    EXPECT_EQ(test::TabelleDiverse(dopo[0], dopo[1]).join(QStringLiteral("; ")).toStdString(), "");
}

// The supplier's own list row, by the list rule and CollegaListini, next to an unlinked base
// row and a promotion row of the same list.
TEST_F(StandardTest, SupplierListRowByListRuleAndLink)
{
    struct Caso {
        const char *avanzata;
        const char *collega;
        int righe;             // rows of list 5 afterwards (the promotion included)
        const char *idForBase; // Id_For of the base row afterwards, "-" when it was left alone
        double prezzoBase;
    } const casi[] = {
        {"N", "S", 2, "P1", 20}, {"N", "N", 2, "P1", 20}, {"N", "X", 3, "-", 1},
        {"S", "S", 3, "-", 1},   {"S", "N", 2, "", 20},   {"S", "X", 2, "P1", 20},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.avanzata) + "/" + c.collega);
        Exec(QStringLiteral("DELETE FROM LISTCLI"));
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, PREZZOIE, CATALOGO) "
            "VALUES (1, 5, '', 0, 10, 1, 900001)"));
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, PREZZOIE, CATALOGO) "
            "VALUES (1, 5, '', 7, 10, 2, 900002)"));
        Setting(QStringLiteral("GESTIONEAVANZATALISTINI"), QLatin1String(c.avanzata));
        Setting(QStringLiteral("COLLEGALISTINI"), QLatin1String(c.collega));
        ASSERT_EQ(Importa(Standard({Riga(QStringLiteral("P1"), {{QStringLiteral("PREZZO"), 20}})})),
                  Esito::Completato);
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE LISTINO = 5")), c.righe);
        EXPECT_DOUBLE_EQ(
            Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE CATALOGO = 900002")).toDouble(), 2);
        EXPECT_DOUBLE_EQ(
            Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE CATALOGO = 900001")).toDouble(),
            c.prezzoBase);
        if (std::string(c.idForBase) != "-") {
            EXPECT_EQ(
                Committed(QStringLiteral("SELECT ID_FOR FROM LISTCLI WHERE CATALOGO = 900001")).toString(),
                QLatin1String(c.idForBase));
        }
        // Whatever row carries it, the supplier's price is there once, at 20.
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE LISTINO = 5 AND PREZZOIE = 20")),
                  1);
    }
}

TEST_F(StandardTest, PublicListBesidePromotionsAndAnotherCodesRow)
{
    // A promotion row only: a base row is added beside it. Then with advanced lists a row of
    // another code row holds the key a new row would take: it is edited.
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, PREZZOIE) VALUES (1, 1, '', 7, "
        "10, 2)"));
    ASSERT_EQ(Importa(Standard({Riga(QStringLiteral("P1"), {{QStringLiteral("PUB"), 30}})})),
              Esito::Completato);
    EXPECT_DOUBLE_EQ(Prezzo(1, 1), 30);
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_PER = 7")).toDouble(),
                     2);

    Setting(QStringLiteral("GESTIONEAVANZATALISTINI"), QStringLiteral("S"));
    Exec(QStringLiteral("UPDATE LISTCLI SET COD_ALT = 555"));
    ASSERT_EQ(Importa(Standard({Riga(QStringLiteral("P1"), {{QStringLiteral("PUB"), 31}})})),
              Esito::Completato);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE LISTINO = 1")), 2);
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_PER = 7")).toDouble(),
                     2);
    EXPECT_DOUBLE_EQ(Prezzo(1, 1), 31);
}

TEST_F(StandardTest, OfferMarkupsPacksAndCurrencies)
{
    // An offer: a second code row with the end date carries the price, the lists follow it.
    outside::OpzioniImporta offerta = Opzioni(
        Standard({Riga(QStringLiteral("P1"), {{QStringLiteral("ACQ"), 12},
                                              {QStringLiteral("PUB"), 30},
                                              {QStringLiteral("MINIMO_ACQ"), QStringLiteral("0")}})}));
    offerta.offerta = true;
    offerta.fineOfferta = QDate(2026, 7, 31);
    offerta.ricaricaPubblico = 50;
    offerta.ricaricaTecnico = 10;
    ASSERT_EQ(Importa(offerta.percorso, &offerta), Esito::Completato);
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 10")).toDouble(),
                     10);
    QSqlQuery nuova =
        m_observer.varnetica->Run(QStringLiteral("SELECT COD_ALT, PREZZOIE, CAST(DATAVAL AS DATE), LOTTOMIN, "
                                                 "ID_FOR, COD_ART FROM LISTFOR WHERE COD_ALT > 1000"));
    ASSERT_TRUE(nuova.next());
    EXPECT_EQ(nuova.value(0).toInt(), 1001);
    EXPECT_DOUBLE_EQ(nuova.value(1).toDouble(), 12);
    EXPECT_EQ(nuova.value(2).toDate(), QDate(2026, 7, 31));
    EXPECT_DOUBLE_EQ(nuova.value(3).toDouble(), 1);
    EXPECT_EQ(nuova.value(4).toString(), QStringLiteral("P1"));
    EXPECT_EQ(nuova.value(5).toInt(), 1);
    // Markups on the purchase price: 12 + 50% and 12 + 10%, on the offer's code row.
    EXPECT_DOUBLE_EQ(Prezzo(1, 1), 18);
    EXPECT_DOUBLE_EQ(Prezzo(1, 2), 13.2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_ALT = 1001")), 2);
    EXPECT_DOUBLE_EQ(Catalogo(QStringLiteral("SELECT OFFERTA FROM PRODOTTI WHERE CODICE = 'P1'")).toDouble(),
                     12);
    EXPECT_TRUE(Catalogo(QStringLiteral("SELECT LISTINO FROM PRODOTTI WHERE CODICE = 'P1'")).isNull());
    EXPECT_DOUBLE_EQ(Catalogo(QStringLiteral("SELECT PUBBLICO FROM PRODOTTI WHERE CODICE = 'P1'")).toDouble(),
                     18);

    // Packs: a whole number other than 0 is taken, anything else is 1; the catalogue keeps the file's.
    struct Pacco {
        QVariant minimo;
        double articolo;
        QVariant catalogo;
    } const pacchi[] = {{QStringLiteral("2.5"), 1, 2.5},
                        {QStringLiteral("0"), 1, 0.0},
                        {QString(), 1, QVariant()},
                        {QStringLiteral("12"), 12, 12.0}};
    for (const Pacco &pacco : pacchi) {
        SCOPED_TRACE(pacco.minimo.toString().toStdString());
        ASSERT_EQ(Importa(Standard({Riga(QStringLiteral("P1"), {{QStringLiteral("MINIMO_VEN"), pacco.minimo},
                                                                {QStringLiteral("MINIMO_ACQ"), pacco.minimo},
                                                                {QStringLiteral("ACQ"), 12}})})),
                  Esito::Completato);
        EXPECT_DOUBLE_EQ(
            Committed(QStringLiteral("SELECT CONFEZIONE FROM ARTICOLI WHERE COD_ART = 1")).toDouble(),
            pacco.articolo);
        EXPECT_DOUBLE_EQ(
            Committed(QStringLiteral("SELECT LOTTOMIN FROM LISTFOR WHERE COD_ALT = 10")).toDouble(),
            pacco.articolo);
        const QVariant catalogo =
            Catalogo(QStringLiteral("SELECT CONFEZIONE FROM PRODOTTI WHERE CODICE = 'P1'"));
        EXPECT_EQ(catalogo.isNull(), pacco.catalogo.isNull());
        EXPECT_DOUBLE_EQ(catalogo.toDouble(), pacco.catalogo.toDouble());
    }

    // A file in dollars (0.8 EUR): converted with the order model's decimals, else the price
    // decimals; the variation compares the code's price in dollars (12.50) with the file's.
    Exec(QStringLiteral(
        "INSERT INTO MODELLI (CODICE, DESCRIZIONE, CIFREDECIMALI) VALUES ('ORD', 'Ordine', 3)"));
    struct Cambio {
        const char *modello;
        double prezzo;
    } const cambi[] = {{"ORD", 9.876}, {"", 9.88}};
    for (const Cambio &c : cambi) {
        SCOPED_TRACE(c.modello);
        Exec(QStringLiteral("UPDATE LISTFOR SET PREZZOIE = 10 WHERE COD_ALT = 10"));
        Setting(QStringLiteral("MODELLOORD"), QLatin1String(c.modello));
        outside::OpzioniImporta dollari =
            Opzioni(Standard({Riga(QStringLiteral("P1"), {{QStringLiteral("ACQ"), 12.345}})}));
        dollari.divisa = QStringLiteral("USD");
        ASSERT_EQ(Importa(dollari.percorso, &dollari), Esito::Completato);
        EXPECT_DOUBLE_EQ(
            Committed(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 10")).toDouble(),
            c.prezzo);
        EXPECT_NEAR(m_ultimo.variazione, -1.24, 1e-9);
    }
}

TEST_F(StandardTest, StopsLeaveTheMainDatabaseAndKeepTheCatalogue)
{
    const QString prima = Principale();
    // An unknown supplier: its warning, nothing written anywhere.
    {
        ui::DialogScript script;
        EXPECT_EQ(Importa(Standard(
                      {Riga(QStringLiteral("P1"), {{QStringLiteral("FORNIT"), QStringLiteral("F999")}})})),
                  Esito::Interrotto);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral(
                                      "Fornitore F999 non presente in archivio. Operazione interrotta.")});
    }
    EXPECT_EQ(Principale(), prima);
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM PRODOTTI")).toInt(), 0);
    EXPECT_FALSE(Dati->Database2->InTransaction());
    // An empty file stops without a word.
    {
        ui::DialogScript script;
        EXPECT_EQ(Importa(Standard({})), Esito::Interrotto);
        EXPECT_TRUE(script.Shown().empty());
    }

    // A value that does not read on row 2: the error names it, the main connection is rolled
    // back, the catalogue row of row 1 stays.
    QList<QVariantHash> righe{
        Riga(QStringLiteral("P1"), {{QStringLiteral("ACQ"), 12}}),
        Riga(QStringLiteral("P2"), {{QStringLiteral("MINIMO_VEN"), QStringLiteral("2,x")}})};
    try {
        Importa(Standard(righe));
        ADD_FAILURE() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Valore non valido nel campo MINIMO_VEN alla riga 2. Operazione interrotta."));
    }
    EXPECT_EQ(Principale(), prima);
    EXPECT_FALSE(Dati->Database2->InTransaction());
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM PRODOTTI")).toInt(), 1);

    // A missing column and an unknown currency stop before anything.
    struct Errore {
        QString percorso;
        QString divisa;
        QString messaggio;
    } const errori[] = {
        {Ean({{QStringLiteral("F001"), QStringLiteral("P1"), QStringLiteral("8001234567893")}}),
         QStringLiteral("EUR"), QStringLiteral("Il file non contiene la colonna FORNIT.")},
        {Standard(righe), QStringLiteral("XYZ"),
         QStringLiteral("La divisa \"XYZ\" non esiste nella tabella delle divise.")},
    };
    for (const Errore &errore : errori) {
        outside::OpzioniImporta o = Opzioni(errore.percorso);
        o.divisa = errore.divisa;
        try {
            Importa(o.percorso, &o);
            ADD_FAILURE() << "no error";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message(), errore.messaggio);
        }
        EXPECT_EQ(Principale(), prima);
    }

    // A second supplier half way: the rows before it are committed, the rest is not read.
    {
        ui::DialogScript script;
        EXPECT_EQ(
            Importa(Standard({Riga(QStringLiteral("P1"), {{QStringLiteral("ACQ"), 12}}),
                              Riga(QStringLiteral("P2"), {{QStringLiteral("FORNIT"), QStringLiteral("F002")},
                                                          {QStringLiteral("ACQ"), 13}}),
                              Riga(QStringLiteral("P3"), {{QStringLiteral("ACQ"), 14}})})),
            Esito::Completato);
        EXPECT_EQ(script.Texts(), QStringList{outside::kFornitoreDiverso});
    }
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 10")).toDouble(),
                     12);
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 20")).toDouble(),
                     0);
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM PRODOTTI")).toInt(), 1);
}

// A code longer than the column it keys (a product, a publisher, an EAN) is never cut into another
// code: the track stops naming field and row, and the main connection is as it was; a code that
// fills its column is taken whole.
TEST_F(StandardTest, ACodeLongerThanItsColumnStopsTheTrackNamingFieldAndRow)
{
    const QString prima = Principale();
    const QString venti = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    const struct {
        const char *campo;
        QString valore;
    } casi[] = {{"CODICE", venti + QStringLiteral("-2")},
                {"COD_EDI", QStringLiteral("EDITORE-11C")},
                {"INTERNO", QStringLiteral("800123456789012345")}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.campo);
        QVariantHash riga{{QStringLiteral("ACQ"), 13}};
        riga.insert(QLatin1String(c.campo), c.valore);
        const QString codice = qstrcmp(c.campo, "CODICE") == 0 ? c.valore : QStringLiteral("P1");
        try {
            Importa(Standard({Riga(QStringLiteral("P2"), {{QStringLiteral("ACQ"), 12}}), Riga(codice, riga)},
                             QStringLiteral("listino.dbf"), true));
            ADD_FAILURE() << "no error";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Valore non valido nel campo %1 alla riga 2. Operazione "
                                                  "interrotta.")
                                       .arg(QLatin1String(c.campo)));
        }
        EXPECT_EQ(Principale(), prima);
        EXPECT_FALSE(Dati->Database2->InTransaction());
        EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM PRODOTTI WHERE CODICE STARTING WITH 'ABC'"))
                      .toInt(),
                  0);
    }
    ui::DialogScript script;
    EXPECT_EQ(Importa(Standard({Riga(venti, {{QStringLiteral("INTERNO"), QStringLiteral("80012345678901234")},
                                             {QStringLiteral("COD_EDI"), QStringLiteral("EDITORE-10")}})},
                               QStringLiteral("listino.dbf"), true)),
              Esito::Completato);
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT EAN || '/' || EDITORE FROM PRODOTTI WHERE CODICE = ?"), {venti})
                  .toString(),
              QStringLiteral("80012345678901234/EDITORE-10"));
}

// An amount the track computes from the file (a price at the bound with a 50 % markup, a price
// with its VAT) that no amount holds stops the track naming field and row, before anything of
// that row is written: it once stopped with a message naming nothing, after the row's catalogue
// product was committed.
TEST_F(StandardTest, AComputedAmountBeyondTheBoundStopsTheTrackBeforeItsRowIsWritten)
{
    const QString prima = Principale();
    for (const auto &[campo, valori, ricarica] :
         {std::tuple{"ACQ", QVariantHash{{QStringLiteral("ACQ"), 922337203685477.0}}, 50.0},
          std::tuple{"PREZZO", QVariantHash{{QStringLiteral("PREZZO"), 922337203685477.0}}, 0.0}}) {
        SCOPED_TRACE(campo);
        outside::OpzioniImporta opzioni = Opzioni(Standard(
            {Riga(QStringLiteral("P2"), {{QStringLiteral("ACQ"), 12}}), Riga(QStringLiteral("P1"), valori)},
            QStringLiteral("listino.dbf"), true));
        opzioni.ricaricaPubblico = ricarica;
        try {
            Importa(opzioni.percorso, &opzioni);
            ADD_FAILURE() << "no error";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Valore non valido nel campo %1 alla riga 2. Operazione "
                                                  "interrotta.")
                                       .arg(QLatin1String(campo)));
        }
        EXPECT_EQ(Principale(), prima);
        EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM PRODOTTI WHERE CODICE = 'P1'")).toInt(), 0);
    }
}

} // namespace
