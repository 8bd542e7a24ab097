// Document model 1 (code 104) on 210 x 407 mm paper: the partner's container box, the pages'
// footers and counterfoils with the balance where the lines end, and what the model switches
// print of each line.
#include "DocumentFixture.h"

#include "app/ReportRegistry.h"
#include "app/SaldoDocumento.h"
#include "platform/db/Database.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace printtest {
namespace {

// Every switch is on here, so the tests that use this map see amounts, unit prices and the
// transport purpose together. The price test builds its own map instead, because it varies two of
// these values.
const QVariantMap kModello1 = {
    {"DESCRIZIONE", "Modello1"}, {"STAMPACONTEGGI", "S"}, {"STAMPAPREZZI", "S"}, {"CODA", "S"}};

// Cuts one page out of the joined text by its marker line. The " di" after the number matters:
// without it the search for page 1 would also match the marker of page 10.
QString Pagina(const QString &testo, int pagina)
{
    const int da = testo.indexOf(QStringLiteral("--- pagina %1 di").arg(pagina));
    const int a = testo.indexOf(QStringLiteral("--- pagina %1 di").arg(pagina + 1));
    // A missing page gives an empty string. The last page has no following marker, so a length of
    // -1 takes the rest: for page 2 of 2 the search for page 3 fails and the text runs to its end.
    return da < 0 ? QString() : testo.mid(da, a < 0 ? -1 : a - da);
}

// Kept apart from the amount because the sentence also prints when no balance can be read. Tests
// append the tab-separated currency and figure when they expect one.
const QString kSaldo =
    QStringLiteral("Il saldo contabile della ditta, comprensivo della presente fattura, è pari a:");

class Modello1Test : public DocumentoTest {
protected:
    void SetUp() override
    {
        DocumentoTest::SetUp();
        // The report registry outlasts a single test, so registration runs only while code 104 is
        // still absent.
        if (!app::IsRegistered(104)) printing::RegisterReports();
        // The multiplier's sign is the effect on the company's own stock. What the customer holds
        // runs the other way: 5 sold and 1 returned leave 4 with the customer.
        Exec(QStringLiteral(
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', -1)"));
        Exec(
            QStringLiteral("INSERT INTO CODMAG (ID_MAG, DES_MAG, MOLTIPLICATORE) VALUES ('RES', 'Reso', 1)"));
        // The movements that Vuoto writes all carry SERIEPRIMA 1 and reach customer 1 through this
        // row.
        Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, CODICE) VALUES (1, 1)"));
        // The document form that prints is open and answers the balance as its procedure does.
        app::SaldoDocumento::Leggi = [this](int codMas, int codSub,
                                            const QDate &fine) -> std::optional<double> {
            return m_dati->Database2
                ->SelectValue(QStringLiteral("SELECT SALDO FROM SALDOCONTO(?, ?, ?)"),
                              {codMas, codSub, QDateTime(fine, QTime(0, 0))})
                .toDouble();
        };
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, because the function captures this fixture and
        // reads through its database. Left in place, it would outlive both.
        app::SaldoDocumento::Leggi = nullptr;
        DocumentoTest::TearDown();
    }

    // A returnable container article: `consegnati` delivered to customer 1, `resi` returned.
    void Vuoto(int articolo, double consegnati, double resi = 0)
    {
        // The description is the article number less 100, padded to two digits: 101 becomes "Cassa
        // 01" and 110 "Cassa 10". The padding keeps one name from being the start of another.
        Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (?, ?, ?)"),
             {articolo, QString::number(articolo),
              QStringLiteral("Cassa %1").arg(articolo - 100, 2, 10, QLatin1Char('0'))});
        const struct {
            const char *causale;
            double colli;
        } movimenti[] = {{"VEN", consegnati}, {"RES", resi}};
        // Both rows are written even when nothing came back, so a return of 0 is a normal case.
        // CONFEZIONE is 1, which makes the quantity equal to COLLI, and the counter gives each
        // movement its own SERIEMAG.
        for (const auto &m : movimenti)
            Exec(QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, COLLI, "
                                "CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, FLAGCAUZIONE) VALUES "
                                "(?, 1, ?, ?, ?, 1, 0, 0, 'S')"),
                 {++m_movimento, articolo, QLatin1String(m.causale), m.colli});
    }

    // A document of `righe` lines of 2 x 6 at 10.00 (120.00 each) for Rossi Mario.
    void Documento(int righe, const QString &modello = QStringLiteral("M1"))
    {
        // The totals are stored as given, so they have to agree with the lines. With 22 lines the
        // gross is 2,640, the tax at 24 a line is 528 and the total is 3,168.
        Testata({{"Documento", modello},
                 {"Tipo", "Fattura"},
                 {"Numero", 31},
                 {"Data", QDate(2026, 6, 1)},
                 {"Divisa", "EUR"},
                 {"Codice", 1},
                 {"IdNome", "C1"},
                 {"Indirizzo", "Via Po 3"},
                 {"Citta", "Torino"},
                 {"PartitaIva", "11122233344"},
                 {"Aspetto", "Cartoni"},
                 {"CausaleTrasporto", "Vendita"},
                 {"Note", "Scaricare sul retro"},
                 {"Lordo", 120.0 * righe},
                 {"Imponibile", 120.0 * righe},
                 {"Imposta", 24.0 * righe},
                 {"Totale", 144.0 * righe},
                 {"DaPagare", 144.0 * righe}});
        // Rigo runs from 1, so a test that adds a line after Documento(1) continues with Rigo 2.
        for (int i = 1; i <= righe; ++i)
            Riga(RigaArticolo(i));
        RigaIva(1, 120.0 * righe);
    }

    // Prepares the print dialog as a user would have left it and returns the text of the pages.
    // `contesto` runs last, so a test can override the defaults set here, and `pagine` receives
    // the page count when it is given.
    QString Stampa(int *pagine = nullptr, const std::function<void(TQRDialog &)> &contesto = {})
    {
        auto dialogo = Dialogo([&](TQRDialog &d) {
            d.IntestatarioDocumento = QStringLiteral("Rossi Mario");
            d.SoggettoDocumento = QStringLiteral("Clienti");
            d.StampaProspettoCauzioni = true;
            if (contesto) contesto(d);
        });
        return Pagine(*dialogo, 104, pagine);
    }

    // Starts again at 0 with each test, since every test gets a fresh fixture, but keeps counting
    // across the Vuoto calls inside one test.
    int m_movimento = 0;
};

TEST_F(Modello1Test, ContainerBoxShowsTenArticlesAndWarnsOfTheOthers)
{
    Modello(QStringLiteral("M1"), kModello1);
    // Twelve articles have a balance and the box holds ten, so 01 to 10 print while 11 and 12 are
    // what the warning speaks of.
    for (int articolo = 101; articolo <= 112; ++articolo)
        Vuoto(articolo, 5);
    Vuoto(113, 4, 4); // returned in full: not held
    Documento(1);
    const QString testo = Stampa();
    EXPECT_TRUE(testo.contains(QStringLiteral("SITUAZIONE GIACENZA VUOTI"))) << testo.toStdString();
    // The columns are held before, delivered now and balance. The document's only line is not a
    // container, so the middle figure is 0.
    EXPECT_TRUE(testo.contains(QStringLiteral("Cassa 10\t5\t0\t5"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("Cassa 11")));
    EXPECT_FALSE(testo.contains(QStringLiteral("Cassa 13")));
    EXPECT_TRUE(testo.contains(
        QStringLiteral("Attenzione: esistono altri vuoti con giacenza non visualizzati nel prospetto.")));
}

TEST_F(Modello1Test, ContainerBoxSplitsTheBalanceByThisDocument)
{
    Modello(QStringLiteral("M1"), kModello1);
    // 5 delivered less 1 returned leaves a balance of 4. The document's crate line accounts for 2
    // x 1 + 1 x 2 = 4 of it, free packages included, so the part held before is 4 - 4 = 0.
    Vuoto(101, 5, 1);
    Vuoto(102, 3);
    Vuoto(103, 7);
    Documento(1);
    // This document delivers 2 x 1 + 1 x 2 of the first crate.
    Riga({{"Descrizione", "Cassa vuota"},
          {"CodiceArticolo", 101},
          {"Colli", 2},
          {"Confezione", 1},
          {"ColliOmaggio", 1},
          {"ConfezioneOmaggio", 2},
          {"Rigo", 2}});
    const QString testo = Stampa();
    // Article, before this document, delivered now, balance.
    EXPECT_TRUE(testo.contains(QStringLiteral("Cassa 01\t0\t4\t4"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Cassa 02\t3\t0\t3")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Cassa 03\t7\t0\t7")));
    // Three articles fit within the ten rows, so there is nothing to warn about.
    EXPECT_FALSE(testo.contains(QStringLiteral("Attenzione: esistono altri vuoti")));

    // Without the box asked for on the document, or without containers, no box.
    EXPECT_FALSE(Stampa(nullptr, [](TQRDialog &d) {
                     d.StampaProspettoCauzioni = false;
                 }).contains(QStringLiteral("SITUAZIONE GIACENZA VUOTI")));
    // The box is asked for again here and the document still has its crate line. Its absence
    // therefore comes from the missing warehouse movements alone.
    Exec(QStringLiteral("DELETE FROM MAGAZZINO"));
    EXPECT_FALSE(Stampa().contains(QStringLiteral("SITUAZIONE GIACENZA VUOTI")));
}

TEST_F(Modello1Test, TwoPagesWithTheBalanceOnTheCounterfoilWhereTheLinesEnd)
{
    Modello(QStringLiteral("M1"), kModello1);
    // The entry is dated before the document of 1 June, so it falls inside the balance read up to
    // that date. Its debit of 1,000 is the whole account.
    Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) VALUES (1, ?, 'EUR')"),
         {QDateTime(QDate(2026, 1, 10), QTime(0, 0))});
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (1, 1, 10, 1, 'D', 1000)"));
    // 22 lines are enough to overflow the first page without reaching a third.
    Documento(22);
    int pagine = 0;
    const QString testo = Stampa(&pagine);
    // The checks below cut the text by page, so a different page count ends the test here.
    ASSERT_EQ(pagine, 2) << testo.toStdString();
    const QString prima = Pagina(testo, 1), seconda = Pagina(testo, 2);
    EXPECT_TRUE(prima.contains(QStringLiteral("1\tdi 2")));
    EXPECT_TRUE(seconda.contains(QStringLiteral("2\tdi 2")));
    EXPECT_TRUE(prima.contains(QStringLiteral("** Segue **")));
    EXPECT_FALSE(seconda.contains(QStringLiteral("** Segue **")));
    // Totals (gross 2.640,00, total 3.168,00), VAT rows, transport and notes on page 2 only.
    for (const char *ultima : {"2.640,00", "3.168,00", "Cartoni", "Scaricare sul retro", "Iva 20%"}) {
        EXPECT_FALSE(prima.contains(QString::fromUtf8(ultima))) << ultima;
        EXPECT_TRUE(seconda.contains(QString::fromUtf8(ultima))) << ultima;
    }
    // Every counterfoil names the document kind; only the last one the holder and the balance.
    EXPECT_EQ(prima.count(QStringLiteral("Fattura")), 2) << prima.toStdString();
    EXPECT_FALSE(prima.contains(kSaldo));
    // The one occurrence on page 1 is the document's addressee. Page 2 has a second one, from the
    // counterfoil that carries the balance.
    EXPECT_EQ(prima.count(QStringLiteral("Rossi Mario")), 1);
    // The printed figure is the ledger's 1,000 as the function returns it. The document's own
    // 3,168 is not added by the print.
    EXPECT_TRUE(seconda.contains(kSaldo + QStringLiteral("\tEUR\t1.000,00"))) << seconda.toStdString();
    EXPECT_EQ(seconda.count(QStringLiteral("Rossi Mario")), 2);
    // The transport purpose prints on every page with "Coda".
    EXPECT_TRUE(prima.contains(QStringLiteral("Vendita")));

    // No document form open to read the balance through: the sentence without an amount.
    app::SaldoDocumento::Leggi = [](int, int, const QDate &) { return std::optional<double>(); };
    const QString senzaForm = Pagina(Stampa(), 2);
    EXPECT_TRUE(senzaForm.contains(kSaldo)) << senzaForm.toStdString();
    EXPECT_FALSE(senzaForm.contains(QStringLiteral("1.000,00"))) << senzaForm.toStdString();
}

TEST_F(Modello1Test, UnitPricesWithoutCountsAndZeroPriceLines)
{
    // In these cases the amount follows STAMPACONTEGGI alone. The unit price prints when
    // STAMPAPREZZI is "S" or when the dialog's StampaPrezziNominativo is set, as the third case
    // shows.
    const struct {
        const char *conteggi, *prezzi;
        bool nominativo, prezzo, importo;
    } casi[] = {{"S", "S", false, true, true},
                {"N", "N", false, false, false},
                {"N", "N", true, true, false},
                {"S", "N", false, false, true}};
    for (const auto &caso : casi) {
        // All cases share one fixture, so the document and the M1 model of the previous round have
        // to go before the next are written.
        Svuota(0);
        Svuota(1);
        Svuota(2);
        Exec(QStringLiteral("DELETE FROM MODELLI"));
        Modello(QStringLiteral("M1"), {{"STAMPACONTEGGI", caso.conteggi}, {"STAMPAPREZZI", caso.prezzi}});
        Documento(1);
        Riga({{"Descrizione", "Omaggio"}, {"Interno", "OMA"}, {"Colli", 1}, {"Confezione", 3}, {"Rigo", 2}});
        const QString testo =
            Stampa(nullptr, [&](TQRDialog &d) { d.StampaPrezziNominativo = caso.nominativo; });
        const QStringList righe = testo.split(QLatin1Char('\n'));
        // The tab after the code keeps ART1 from matching ART10. value(0) gives an empty string
        // when no line matches, instead of reading past the list.
        const QString prezzata = righe.filter(QStringLiteral("ART1\t")).value(0);
        const QString gratuita = righe.filter(QStringLiteral("OMA\t")).value(0);
        const std::string quale = std::string(caso.conteggi) + caso.prezzi + (caso.nominativo ? "+" : "-");
        // The surrounding tabs make 10,00 a whole column, so a larger figure ending in the same
        // digits does not count.
        EXPECT_EQ(prezzata.contains(QStringLiteral("\t10,00\t")), caso.prezzo)
            << quale << prezzata.toStdString();
        EXPECT_EQ(prezzata.contains(QStringLiteral("120,00")), caso.importo)
            << quale << prezzata.toStdString();
        // The free line: its quantity, no price and no amount.
        EXPECT_EQ(gratuita, QStringLiteral("OMA\tOmaggio\t3,00")) << quale;
    }
}

TEST_F(Modello1Test, ExportedPdfIsOnTheLongPaper)
{
    Modello(QStringLiteral("M1"), kModello1);
    Documento(2);
    auto dialogo = Dialogo([](TQRDialog &d) { d.IntestatarioDocumento = QStringLiteral("Rossi Mario"); });
    // Goes through the dialog's own steps rather than Stampa, because the test needs the job and
    // its report. The code has to be set before Inizializzazione, which makes the job from it.
    dialogo->CodiceReport = 104;
    dialogo->Inizializzazione();
    ASSERT_NE(dialogo->Job().report, nullptr);
    EXPECT_EQ(dialogo->Job().description,
              (QStringList{QStringLiteral("Fattura nr. 31 del 01/06/2026"), QStringLiteral("Rossi Mario")}));
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("modello1.pdf"));
    rep::ExportPdf(rep::Prepare(*dialogo->Job().report), pdf);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The check needs the pdftotext program on the path. If it cannot start, the wait returns
    // false and the test stops here.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString testo = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // 288,00 is the total of two lines at 144 each, and "di 1" shows that they fit on a single
    // page.
    for (const char *atteso : {"Rossi Mario", "Articolo 2", "288,00", "di 1", "Magazzino"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(pdfinfo.waitForFinished(30000));
    // 210 x 407 mm in points.
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    // 210 / 25.4 x 72 is 595.3 and 407 / 25.4 x 72 is 1153.7, so the page size appears in whole
    // points as 595 x 1154.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 1154 pts"))) << info.toStdString();
}

} // namespace
} // namespace printtest
