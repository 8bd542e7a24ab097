// A deposit followed through the till (payment dialog and till receipt) and its paper receipt.

#include "support/Archivio.h"
#include "support/Pdf.h"

#include "app/Cassa.h"
#include "app/ReportRegistry.h"
#include "orders/Acconti.h"
#include "orders/Orders.h"
#include "orders/RepRic.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Elements.h"
#include "platform/report/Engine.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalResult.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace test {
namespace {

// Books a deposit through orders::VersaAcconto and follows it to the till and the paper receipt,
// with the till dialogs and the printer replaced by recorders. SetUp seeds a supplier order and a
// customer commitment, then installs static hooks that store what the booking sends them. A test
// sets the answers the hooks should give, runs the booking with a ui::DialogScript alive to answer
// the questions, and compares the recorded payments, till slips, receipt text and database rows.
// The hooks point into the running fixture, so they have to be emptied when each test ends.
const orders::DatiRicevuta kRicevuta{.nominativo = QStringLiteral("Bianchi Mario"),
                                     .quantita = QStringLiteral("2"),
                                     .articolo = QStringLiteral("Dado M6"),
                                     .idFor = QStringLiteral("D-06"),
                                     .annotazioni = QStringLiteral("ritiro sabato")};

class AccontoTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, because the statements below write to the archive and use
        // m_dati.
        ArchivioTest::SetUp();
        // The two models take opposite routes: OR keeps no till but prints a till slip by itself,
        // while IM keeps the till and leaves the slip to the payment dialog's answer.
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, CAUSALE, GESTIONECASSA, STAMPASCONTRINO) "
            "VALUES ('OR', 'Ordine', 'ACQ', 'N', 'S')"));
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, CAUSALE, GESTIONECASSA, STAMPASCONTRINO) "
            "VALUES ('IM', 'Impegnativo', 'VEN', 'S', 'N')"));
        Exec(QStringLiteral("UPDATE CODMAG SET TIPO_MOV = 'Carico' WHERE ID_MAG = 'ACQ'"));
        Setting(QStringLiteral("MODELLOORD"), QStringLiteral("OR"));
        Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IM"));
        Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
        // The last test looks for this same 5 as COD_MAS in PRIMANOTA, so the two numbers must
        // change together.
        Setting(QStringLiteral("CONTO_DEFAULT"), 5);
        Setting(QStringLiteral("SOTTO_DISP"), 6);
        Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Bianchi"));
        // Starting the counters at 1000 keeps booked rows apart from the seeded protocols 1 and 2,
        // so a search for PROTOCOLLO >= 1000 finds only what a booking wrote.
        for (const char *contatore : {"PROTOCOLLO", "SERIEPRIMA", "SERIESCAD"})
            Setting(QLatin1String(contatore), 1000);
        Registra(Doc{.protocollo = 1,
                     .serieprima = 11,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .tipoDoc = QStringLiteral("Ordine"),
                     .documento = QStringLiteral("OR"),
                     .numDoc = 4,
                     .totale = 20});
        // Number 9 and 5 March 2026 come back on the receipt as "Impegnativo nr.9 del 05/03/2026".
        Registra(Doc{.protocollo = 2,
                     .serieprima = 12,
                     .tipoDoc = QStringLiteral("Impegnativo"),
                     .documento = QStringLiteral("IM"),
                     .numDoc = 9,
                     .data = QDate(2026, 3, 5),
                     .totale = 30});
        // The models were inserted by plain SQL, so the shared dataset has to be read again before
        // it can show OR and IM.
        m_dati->Modelli->Refresh();
        app::Cassa::Pagamento = [this](QWidget *, const app::DatiPagamento &d) {
            m_pagamenti.push_back(d);
            return m_esitoPagamento;
        };
        // The call is recorded before the failure is thrown, so a broken till still leaves its
        // attempt in the list. A confirmed, non-analytic slip for 50 is stored as "1|0|50".
        app::Cassa::ScontrinoAcconto = [this](QWidget *, bool conferma, bool analitico,
                                              const Money &importo) {
            m_scontrini << QStringLiteral("%1|%2|%3").arg(conferma).arg(analitico).arg(importo.ToDouble());
            if (m_cassaGuasta) throw std::runtime_error("Stampante fiscale non pronta");
        };
        // The receipt is laid out and read back as text instead of being sent out. Collapsing the
        // white space lets a sentence that wraps over several lines be matched as one string.
        orders::Ricevute::Uscita = [this](TRepRic &ricevuta, bool anteprima) {
            m_anteprima = anteprima;
            m_testo = TestoStampato(rep::Prepare(ricevuta.QuickRep1)).simplified();
        };
    }
    void TearDown() override
    {
        // The hooks are static and hold this fixture's address, so one left set would call into a
        // destroyed object from a later test.
        app::Cassa::Pagamento = {};
        app::Cassa::ScontrinoAcconto = {};
        orders::Ricevute::Uscita = {};
        ArchivioTest::TearDown();
    }
    // Books a deposit of -50 on a fixed day. The tests expect a positive 50 in the payment dialog,
    // on the till slip and in the database, so they also cover the dropping of the sign.
    bool Versa(int serieprima, bool impegnativo, int codSub)
    {
        return orders::VersaAcconto(*m_dati, nullptr,
                                    {.serieprima = serieprima,
                                     .impegnativo = impegnativo,
                                     .codSub = codSub,
                                     .importo = Money::FromDouble(-50),
                                     .oggi = QDate(2026, 6, 1)},
                                    kRicevuta);
    }

    std::vector<app::DatiPagamento> m_pagamenti;
    // What the fake payment dialog answers. A test sets it before booking, since the hook returns
    // it as it stands at that moment.
    app::EsitoPagamento m_esitoPagamento;
    QStringList m_scontrini;
    bool m_cassaGuasta = false;
    bool m_anteprima = false;
    QString m_testo;
};

// Two copies of the same receipt on one page, the cut line between them.
TEST_F(AccontoTest, ReceiptPrintsTwoCopiesAroundTheCutLine)
{
    // The report has to be registered before OpenReport can find it by its code, 89.
    orders::RegisterOrdersReports();
    app::ReportContext contesto;
    QObject proprietario;
    contesto.owner = &proprietario;
    contesto.codiceReport = 89;
    const app::ReportJob job = app::OpenReport(89, contesto);
    ASSERT_NE(job.report, nullptr);
    ASSERT_EQ(proprietario.children().size(), 1);
    // The receipt form is created as a child of the owner handed over in the context, so it is
    // found there and is destroyed with it. The job's report pointer leads inside that form and is
    // valid only as long as the owner lives.
    auto *ricevuta = dynamic_cast<TRepRic *>(proprietario.children().front());
    ASSERT_NE(ricevuta, nullptr);
    ASSERT_EQ(job.report, &ricevuta->QuickRep1);
    TRepRic &r = *ricevuta;
    orders::EsitoAcconto e;
    e.tipoDoc = QStringLiteral("Impegnativo");
    e.numDoc = 9;
    e.dataDoc = QStringLiteral("05/03/2026");
    // The amount -1234.5 must print as "1.234,50": no sign, a point for thousands and a comma for
    // decimals.
    r.Compila(orders::RigheRicevuta(e, Money::FromDouble(-1234.5), kRicevuta),
              QStringLiteral("ritiro sabato"), QDate(2026, 6, 1));
    const rep::PreparedReport pagine = rep::Prepare(r.QuickRep1);
    ASSERT_EQ(pagine.pages.size(), 1u);
    // Lines the memo wraps read as one.
    const QString testo = TestoStampato(pagine).simplified();
    const auto volte = [&](const QString &parte) { return int(testo.count(parte)); };
    // A count of 2 means once per copy. Only the cut line is expected once, because the copies
    // share it.
    EXPECT_EQ(volte(QStringLiteral("Ferramenta Bianchi")), 2) << testo.toStdString();
    EXPECT_EQ(volte(QStringLiteral("Ricevuta di Pagamento")), 2);
    EXPECT_EQ(volte(QStringLiteral("Si riceve la somma di EUR 1.234,50 dal Sig. Bianchi Mario")), 2)
        << testo.toStdString();
    EXPECT_EQ(volte(QStringLiteral("(Codice Prodotto: D-06).")), 2);
    EXPECT_EQ(volte(QStringLiteral("Ns. riferimento Impegnativo nr.9 del 05/03/2026")), 2);
    EXPECT_EQ(volte(QStringLiteral("Annotazioni: ritiro sabato")), 2);
    EXPECT_EQ(volte(QStringLiteral("01/06/2026")), 2);
    EXPECT_EQ(volte(QStringLiteral("Timbro e firma azienda")), 2);
    EXPECT_EQ(volte(QStringLiteral("Tagliare lungo la linea tratteggiata")), 1);
    // The cut line comes between the copies.
    const qsizetype taglio = testo.indexOf(QStringLiteral("Tagliare"));
    // The first "Timbro" closes the upper copy and the last heading opens the lower one, so these
    // two positions prove that the line divides them.
    EXPECT_LT(testo.indexOf(QStringLiteral("Timbro")), taglio);
    EXPECT_GT(testo.lastIndexOf(QStringLiteral("Ricevuta di Pagamento")), taglio);
}

// The logo shows only when StampaLogo is "S" and its file reads; the name takes ColoreLogo.
TEST_F(AccontoTest, ReceiptLogoFollowsTheSettings)
{
    const QString logo = m_dataFolder.Path() + QStringLiteral("/logo.png");
    QImage immagine(40, 20, QImage::Format_RGB32);
    immagine.fill(Qt::red);
    ASSERT_TRUE(immagine.save(logo));
    Setting(QStringLiteral("LOGO"), logo);
    Setting(QStringLiteral("LOGOLARGHEZZA"), 96);
    Setting(QStringLiteral("LOGOALTEZZA"), 48);
    // Red sits in the low byte of this number, so 255 is pure red, where an RGB value of 255 would
    // be blue.
    Setting(QStringLiteral("COLORELOGO"), QStringLiteral("255")); // red, as the colour picker stores it
    for (const char *stampa : {"S", "N"}) {
        Setting(QStringLiteral("STAMPALOGO"), QString::fromLatin1(stampa));
        // A new form is built for each setting, and its state is checked straight after
        // construction, with no call to Compila.
        TRepRic r(nullptr);
        const bool visibile = QLatin1String(stampa) == QLatin1String("S");
        EXPECT_EQ(r.QRImage1->Visible(), visibile) << stampa;
        EXPECT_EQ(r.QRImage2->Visible(), visibile) << stampa;
        EXPECT_EQ(r.NomeAzienda1->GetFont().color, QColor(Qt::red));
        EXPECT_EQ(r.NomeAzienda2->GetFont().color, QColor(Qt::red));
    }
}

// After the booking: the payment dialog when the model keeps the till (its answer decides the
// till receipt), else the model's StampaScontrino; then the receipt question.
TEST_F(AccontoTest, TillAndReceiptFollowTheModel)
{
    // In the first case the confirmed dialog passes its analytic choice on, giving "1|1|50". In
    // the second the refusal suppresses the slip. In the third the dialog is never opened, so the
    // prepared analytic answer has no effect and the slip is "1|0|50".
    const struct {
        bool impegnativo;
        int serieprima, codSub;
        bool confermato, analitico;
        int pagamenti;
        const char *scontrino; // empty: none
    } casi[] = {
        {true, 12, 10, true, true, 1, "1|1|50"},
        {true, 12, 10, false, true, 1, ""},
        {false, 11, 20, true, true, 0, "1|0|50"},
    };
    for (const auto &c : casi) {
        m_pagamenti.clear();
        m_scontrini.clear();
        m_testo.clear();
        m_esitoPagamento = {.confermato = c.confermato, .analitico = c.analitico};
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        // The result tells whether the deposit was booked, so it is true even where the payment
        // dialog is refused.
        EXPECT_TRUE(Versa(c.serieprima, c.impegnativo, c.codSub));
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Vuoi stampare la ricevuta per l'acconto versato ?")});
        // This has to stop the test on a mismatch, because front() on an empty vector is
        // undefined.
        ASSERT_EQ(int(m_pagamenti.size()), c.pagamenti);
        if (c.pagamenti) {
            const app::DatiPagamento &p = m_pagamenti.front();
            EXPECT_TRUE(p.mostraPagamenti);
            EXPECT_FALSE(p.abilitaSospeso);
            EXPECT_EQ(p.modello, QStringLiteral("IM"));
            EXPECT_EQ(p.segno, QStringLiteral("A"));
            EXPECT_EQ(p.codMastro, 1);
            EXPECT_EQ(p.totale, Money::FromDouble(50));
            // The dialog splits the payment on the deposit's own "Acconto" header.
            EXPECT_EQ(Count(QStringLiteral("FATTURE"),
                            QStringLiteral("SERIEPRIMA = %1 AND TIPODOC = 'Acconto'").arg(p.serieprima)),
                      1);
        }
        // Dereferencing the pointer reads the first character, which is zero for "", so that case
        // expects an empty list.
        EXPECT_EQ(m_scontrini, *c.scontrino ? QStringList{QString::fromLatin1(c.scontrino)} : QStringList{});
        EXPECT_TRUE(m_testo.isEmpty());
    }
    // One row per case: the refused payment leaves its deposit booked too.
    EXPECT_EQ(Count(QStringLiteral("SCADENZE")), 3);
}

// Yes prints the filled receipt, or previews it with AnteprimaAcconti, the request form
// minimised meanwhile and back as it was after.
TEST_F(AccontoTest, YesPrintsOrPreviewsTheReceipt)
{
    QWidget richiesta;
    richiesta.showMaximized();
    bool minimizzata = false;
    orders::Ricevute::Uscita = [&](TRepRic &ricevuta, bool anteprima) {
        // The window state has to be sampled inside the hook, because the form is already restored
        // when VersaAcconto returns.
        minimizzata = richiesta.isMinimized();
        m_anteprima = anteprima;
        m_testo = TestoStampato(rep::Prepare(ricevuta.QuickRep1)).simplified();
    };
    for (const char *anteprima : {"S", "N"}) {
        Setting(QStringLiteral("ANTEPRIMAACCONTI"), QString::fromLatin1(anteprima));
        // Emptied so that the second pass cannot succeed on the text left by the first.
        m_testo.clear();
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        EXPECT_TRUE(orders::VersaAcconto(*m_dati, &richiesta,
                                         {.serieprima = 12,
                                          .impegnativo = true,
                                          .codSub = 10,
                                          .importo = Money::FromDouble(50),
                                          .oggi = QDate(2026, 6, 1)},
                                         kRicevuta));
        EXPECT_TRUE(minimizzata);
        EXPECT_TRUE(richiesta.isMaximized());
        EXPECT_EQ(m_anteprima, QLatin1String(anteprima) == QLatin1String("S"));
        EXPECT_EQ(m_testo.count(QStringLiteral("Si riceve la somma di EUR 50,00 dal Sig. Bianchi Mario per "
                                               "l'acquisto di nr. 2 Dado M6 (Codice Prodotto: D-06).")),
                  2)
            << m_testo.toStdString();
        EXPECT_EQ(m_testo.count(QStringLiteral("Ns. riferimento Impegnativo nr.9 del 05/03/2026")), 2);
        EXPECT_EQ(m_testo.count(QStringLiteral("01/06/2026")), 2);
    }
}

// A booking that fails warns and writes nothing, with no till; a failure after the commit is a
// print failure and the deposit stays.
TEST_F(AccontoTest, FailuresBeforeAndAfterTheCommit)
{
    {
        ui::DialogScript script;
        // No document has serieprima 99, so the booking itself fails.
        EXPECT_FALSE(Versa(99, true, 10));
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Errore durante la registrazione dell'acconto. "
                                                             "Operazione contabile annullata")});
        EXPECT_TRUE(m_pagamenti.empty());
        EXPECT_TRUE(m_scontrini.isEmpty());
        EXPECT_EQ(Count(QStringLiteral("SCADENZE")), 0);
        EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO >= 1000")), 0);
    }
    m_esitoPagamento = {.confermato = true, .analitico = false};
    m_cassaGuasta = true;
    ui::DialogScript script;
    // The slip throws before the receipt question is reached, so the script needs no answer and
    // records just the warning. The result stays true because the deposit is already committed.
    EXPECT_TRUE(Versa(12, true, 10));
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Errore durante la stampa della ricevuta. Stampa Annullata!")});
    EXPECT_EQ(m_scontrini, QStringList{QStringLiteral("1|0|50")});
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("RATA = 50")), 1);
    EXPECT_EQ(
        Count(QStringLiteral("PRIMANOTA"), QStringLiteral("COD_MAS = 5 AND SEGNO = 'D' AND IMPORTO = 50")),
        1);
}

} // namespace
} // namespace test
