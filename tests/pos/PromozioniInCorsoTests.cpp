// One article, a standing price of 2,50 and a promotion price of 1,90 in the affiliates' list:
// every place that prices the article today takes the promotion exactly while it runs, so an
// open-ended promotion, one that ended yesterday and one that starts tomorrow give the same
// answer in the documents, the server look-ups, the tills, the label search and the reports.

#include "support/Archivio.h"
#include "support/Pdf.h"

#include "documents/Prezzi.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "pos/ListaEtichette.h"
#include "printing/Imposta.h"
#include "warehouse/RepArrivi.h"
#include "warehouse/RepRilevato.h"
#include "warehouse/RepStatistiche.h"
#include "warehouse/Rilevato.h"
#include "warehouse/StatistichePeriodo.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <functional>

namespace test {
namespace {

// The affiliates' list has to be the same number in the AFFILIATOVENDITA setting, in both LISTCLI
// rows and in the look-up arguments. With two different numbers a caller would find neither price.
constexpr int kListino = 3;
// Callers compare this with ==, so they must hand back the stored price itself and not a figure
// worked out again near 1,90. The last caller looks for the printed text "1,90", which has to
// change together with this value.
constexpr double kOfferta = 1.9;

// Prepares article 100 with two rows in list 3: the standing one with COD_PER 0 and the promotion
// with COD_PER 7. SetUp leaves period 7 without dates, so a test calls Periodo before it asks any
// caller for a price.
class PromozioniInCorsoTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: the statements below update departments and articles and
        // price article 100, none of which is inserted here.
        ArchivioTest::SetUp();
        Setting(QStringLiteral("MAGRIF"), 1);
        Setting(QStringLiteral("AFFILIATOVENDITA"), kListino);
        Exec(QStringLiteral(
            "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, DES_IVA) VALUES (1, '22', 22, 'Iva')"));
        Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (1, 'PZ')"));
        Exec(QStringLiteral("INSERT INTO IMBALLI (COD_IMB, ID_IMB) VALUES (1, 'CT')"));
        Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 1"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 1, COD_IMB = 1, FORMATO = 1, CONFEZIONE = 1"));
        Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA) VALUES "
                            "(1, 100, '8001234567890', 'EAN', 'POS')"));
        // The standing price: COD_PER 0 joins no calendar row. The two amounts agree at the 22%
        // rate set above: 2,50 / 1,22 = 2,049, stored as 2,05.
        Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, COD_PER, ID_FOR, PREZZOIC, PREZZOIE, "
                            "DIVISA, TABELLA) VALUES (100, ?, 0, '', 2.5, 2.05, 'EUR', 0)"),
             {kListino});
        // The promotion row differs in TABELLA too, 5 against 0, and TRASMETTI is checked by that
        // number. Its second amount is 1,90 / 1,22 = 1,557, stored as 1,56.
        Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, COD_PER, ID_FOR, PREZZOIC, PREZZOIE, "
                            "DIVISA, TABELLA) VALUES (100, ?, 7, '', ?, 1.56, 'EUR', 5)"),
             {kListino, kOfferta});
        // A purchase of the article this month, for the arrivals and the price variations.
        Registra(Doc{.protocollo = 1,
                     .serieprima = 11,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .data = m_oggi});
        // DATAREG is written apart from the document's own date, so both are today whichever of
        // the two a report selects by.
        Exec(QStringLiteral("UPDATE REGISTRO SET DATAREG = ? WHERE PROTOCOLLO = 1"), {m_oggi});
        Registra(Mov{.seriemag = 1, .serieprima = 11, .idMag = QStringLiteral("ACQ"), .colli = 10});
    }

    // Makes period 7 the only calendar row. The bounds are variants because a case may pass a
    // plain date, a date with a time, or a null date for a promotion without an end.
    void Periodo(const QVariant &inizio, const QVariant &fine)
    {
        // Without this the second case would add another row for period 7 beside the first, and
        // the answers would mix two periods.
        Exec(QStringLiteral("DELETE FROM CALENDARI"));
        Exec(QStringLiteral(
                 "INSERT INTO CALENDARI (COD_PER, INIZIO, FINE, PROMOZIONE) VALUES (7, ?, ?, 'Prova')"),
             {inizio, fine});
    }

    // Read once per test, so rows, periods and questions agree on the day. It has to be the real
    // date, because some callers, TRASMETTI among them, are given none.
    const QDate m_oggi = QDate::currentDate();
};

// Each caller answers whether it takes the promotion of the article today.
TEST_F(PromozioniInCorsoTest, EveryCallerTakesThePromotionExactlyWhileItRuns)
{
    db::Database &main = *m_dati->Database2;
    // Each lambda runs once per period against the same databases, so it builds its lists, forms
    // and reports anew and answers only for the period in force at that moment.
    const std::map<QString, std::function<bool()>> chiamanti{
        {QStringLiteral("prezzo del documento"),
         [&] {
             QList<documents::RigaListino> righe;
             // The left join keeps the standing price, which has no calendar row, and the order
             // puts it before the promotion.
             QSqlQuery q = main.Run(QStringLiteral(
                 "select l.cod_per, l.prezzoic, c.cod_per as periodo, c.inizio, c.fine from listcli l left "
                 "join calendari c on c.cod_per=l.cod_per where l.cod_art=100 order by l.cod_per"));
             while (q.next()) {
                 documents::RigaListino r;
                 r.listino = kListino;
                 // A null joined key marks a row that belongs to no period. A null FINE becomes an
                 // invalid date below, and toDate drops the time of a bound that carries one.
                 r.periodo = !q.value(2).isNull();
                 r.inizio = q.value(3).toDate();
                 r.fine = q.value(4).toDate();
                 r.prezzoIC = q.value(1);
                 righe << r;
             }
             // The result holds indexes into righe, and the last one gives the price that counts.
             // An empty result means that no row applied, so it answers false.
             const QList<int> applicate = documents::PercorriListini(righe, kListino, 0, false, m_oggi);
             return !applicate.isEmpty() && righe.at(applicate.last()).prezzoIC.toDouble() == kOfferta;
         }},
        {QStringLiteral("TROVALISTINO"),
         [&] {
             QSqlQuery q =
                 main.Run(QStringLiteral("select note from trovalistino(100, ?, ?)"), {kListino, m_oggi});
             return q.next() && q.value(0).toString() == QLatin1String("P");
         }},
        {QStringLiteral("TROVAPREZZO"),
         [&] {
             QSqlQuery q = main.Run(QStringLiteral("select pre, per from trovaprezzo(100, ?, ?, ?)"),
                                    {kListino, kListino, m_oggi});
             return q.next() && q.value(1).toString() == QLatin1String("SI") &&
                    q.value(0).toDouble() == kOfferta;
         }},
        {QStringLiteral("TRASMETTI"),
         [&] {
             // TAB tells the two prices apart: 5 is the TABELLA of the promotion row, 0 that of
             // the standing one.
             QSqlQuery q = main.Run(QStringLiteral("select tab from trasmetti(100, ?)"), {kListino});
             return q.next() && q.value(0).toInt() == 5;
         }},
        {QStringLiteral("ricerca delle etichette"),
         [&] {
             pos::ListaEtichette lista(*m_dati, m_oggi);
             pos::RicercaPos r;
             r.tipo = pos::RicercaPos::Tipo::Offerta;
             // Article 100 is the only one given a promotion here, so a search for offers finds
             // one row while it runs and none otherwise.
             return lista.Cerca(r) == 1;
         }},
        {QStringLiteral("Lista Arrivi di Magazzino"),
         [&] {
             // From yesterday to tomorrow, so that the purchase registered today lies inside the
             // range.
             TRepArm report(nullptr, m_oggi.addDays(-1), m_oggi.addDays(1));
             // The emptiness test comes first, so a report without rows answers false and fails
             // the cases where the promotion runs.
             return !report.Query1->IsEmpty() &&
                    report.Query1->FieldByName(QStringLiteral("OFFERTA")).AsFloat() == kOfferta;
         }},
        {QStringLiteral("Variazioni Prezzi Acquisto"),
         [&] {
             // The cart is written before the report that reads it is built. The purchase price of
             // 1 differs from both 2,50 and 1,90, so it cannot pass for either.
             warehouse::ScriviCarrelloVariazioni(
                 *m_dati->Database3, {warehouse::AcquistoVariato{.codiceArticolo = 100,
                                                                 .aliquota = 22,
                                                                 .idArt = QStringLiteral("A100"),
                                                                 .descrizione = QStringLiteral("Vite"),
                                                                 .tipoDoc = QStringLiteral("Fattura"),
                                                                 .numDoc = QStringLiteral("1"),
                                                                 .fornitore = QStringLiteral("Verdi Srl"),
                                                                 .divisa = QStringLiteral("EUR"),
                                                                 .dataDoc = m_oggi,
                                                                 .prezzo = 1,
                                                                 .quantita = 1}});
             // Declared before the report, so it exists when the report is built and is destroyed
             // after it.
             TFImposta imposta(nullptr);
             TRepVPre report(nullptr);
             return !report.Carrello->IsEmpty() &&
                    report.Carrello->FieldByName(QStringLiteral("OFFERTA")).AsFloat() == kOfferta;
         }},
        {QStringLiteral("Statistiche Fornitore"),
         [&] {
             // The lambda runs once per period; emptying the table first leaves one row each time
             // instead of a growing list.
             m_dati->Database3->ExecSQL(QStringLiteral("DELETE FROM Ordifor"));
             m_dati->Database3->ExecSQL(QStringLiteral(
                 "INSERT INTO Ordifor (Cod_Art, Id_Art, Descriz, UltFVal) VALUES (100, 'A100', 'Vite', 1)"));
             TFRilevato form(nullptr);
             form.PreparaOrdini();
             TRepOrdC report(nullptr);
             // This caller is judged by the printed text, with its decimal comma.
             return TestoStampato(rep::Prepare(report.QuickRep1)).contains(QStringLiteral("1,90"));
         }},
    };
    // The cases sit at the edges of the period: both end days count as running, the days just
    // outside do not.
    const struct {
        const char *nome;
        // A null QDate variant stands for a missing end. Times of day must not matter: an end at
        // 8:00 today still counts in the evening, and a start at 9:00 today already counts in the
        // early morning.
        QVariant inizio, fine;
        bool inCorso;
    } periodi[] = {
        {"senza fine, iniziata due giorni fa", m_oggi.addDays(-2), QVariant(QMetaType(QMetaType::QDate)),
         true},
        {"finisce oggi", QDateTime(m_oggi.addDays(-3), QTime(9, 30)), QDateTime(m_oggi, QTime(8, 0)), true},
        {"inizia oggi alle nove", QDateTime(m_oggi, QTime(9, 0)), m_oggi.addDays(3), true},
        {"finita ieri", m_oggi.addDays(-10), m_oggi.addDays(-1), false},
        {"inizia domani", m_oggi.addDays(1), m_oggi.addDays(10), false},
        {"inizia domani, senza fine", m_oggi.addDays(1), QVariant(QMetaType(QMetaType::QDate)), false},
    };
    // The period is replaced before the callers are asked, which gives 6 × 8 = 48 answers. In the
    // inner loop inCorso is the caller's function, while periodo.inCorso is the expected answer.
    for (const auto &periodo : periodi) {
        Periodo(periodo.inizio, periodo.fine);
        for (const auto &[nome, inCorso] : chiamanti)
            EXPECT_EQ(inCorso(), periodo.inCorso) << nome.toStdString() << ": " << periodo.nome;
    }
}

} // namespace
} // namespace test
