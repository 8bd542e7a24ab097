// "Ricerca Schede": the filters with typed quotes and wildcards, the period and the report
// status, and the window driven by a user who finds a card, opens it, moves to the next one
// and deletes one.

#include "SchedeFixture.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalResult.h"
#include "service/FSchede.h"
#include "service/RSchede.h"
#include "service/RicercaSchede.h"
#include "service/Service.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Looks for repair cards in two ways, by calling CercaSchede with a set of filters and by typing
// into the TRicSche window, and then follows what is done with the result: opening, moving,
// deleting, the claim file and the reports. SetUp adds four cards whose dates, models and report
// numbers decide the expected results, so a change to one of them touches many tests. A report
// takes its cards from the search window given as the context's owner, which is why the tests
// search first, then open the report, and close the window last.
class RicercaSchedeTest : public SchedeTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: the statements below need its database and its customers.
        SchedeTest::SetUp();
        // One customer gets a phone and the other a mobile number, so a search for 555 finds card
        // 2 only if the mobile column is searched too.
        Exec(QStringLiteral("UPDATE CLIENTI SET TELEFONO = '333' WHERE COD_CLI = 10"));
        Exec(QStringLiteral("UPDATE CLIENTI SET CELLULARE = '0555123' WHERE COD_CLI = 11"));
        // By entry date the cards run 104, 103, 101, 102, which is not the order they are inserted
        // in, so an unsorted result would be noticed. Card 101 is out and not reported, 102 is
        // still in, and 103 is out and reported. The model AB_X and the serial number X'1 contain
        // a wildcard and a quote.
        Scheda(101, 1, QStringLiteral("TV100"), 10, QDate(2026, 3, 1), QDate(2026, 3, 20),
               QStringLiteral("S"), QString(), QStringLiteral("M1"));
        Scheda(102, 2, QStringLiteral("AB200"), 11, QDate(2026, 3, 2), QDate(), QStringLiteral("S"),
               QString(), QStringLiteral("M2"));
        Scheda(103, 3, QStringLiteral("AB_X"), 10, QDate(2026, 2, 1), QDate(2026, 4, 5), QStringLiteral("N"),
               QStringLiteral("3"), QStringLiteral("X'1"));
        // Number 0 keeps this card out of the results, although its model, customer and centre
        // would match several searches.
        Scheda(104, 0, QStringLiteral("AB200"), 10, QDate(2026, 1, 1), QDate(), QStringLiteral("N"),
               QString(), QString());
    }
    void Scheda(int serieprima, int numero, const QString &modello, int cliente, const QDate &entrata,
                const QDate &uscita, const QString &fuoriSede, const QString &referto,
                const QString &matricola)
    {
        // Values are bound, not pasted into the text, so the quote in X'1 needs no escaping. An
        // invalid exit date and a null report number are stored as NULL, the state of a card still
        // in the workshop or not yet reported.
        Exec(QStringLiteral(
                 "INSERT INTO SCHEDE (SERIEPRIMA, SERIESCARICO, NUMERO, ANNO, COD_ART, COD_CLI, COD_ASS, "
                 "STATO_LAV, TIPO_INT, ENTRATA, USCITA, FUORISEDE, RIF_SCHEDA, MATRICOLA) "
                 "VALUES (?, 0, ?, 2026, ?, ?, 'SONY', 'AC', 'G', ?, ?, ?, ?, ?)"),
             {serieprima, numero, modello, cliente, entrata, uscita.isValid() ? QVariant(uscita) : QVariant(),
              fuoriSede, referto.isNull() ? QVariant() : QVariant(referto), matricola});
    }
    QList<int> Numeri(const service::FiltriSchede &filtri)
    {
        // Kept in the order the search returned them, so comparing the lists checks the sorting as
        // well.
        QList<int> numeri;
        for (const QVariantMap &riga : service::CercaSchede(*m_dati, filtri))
            numeri << riga.value(QStringLiteral("NUMERO")).toInt();
        return numeri;
    }
};

TEST_F(RicercaSchedeTest, FiltersFindTheirCardsInOrder)
{
    using F = service::FiltriSchede;
    // Starts from the default filters and lets the case change a few, so that whatever a case does
    // not mention stays at its default.
    auto con = [](auto set) {
        F f;
        set(f);
        return f;
    };
    // The numbers are NUMERO in result order. The pattern %2% finds AB200 but neither TV100 nor
    // AB_X. A lone quote finds nothing because no serial number begins with one. Of the two cards
    // without a report number, only card 1 has left, so it alone is to be reported.
    const struct {
        const char *caso;
        F filtri;
        QList<int> numeri;
    } casi[] = {
        {"nothing: numbered cards by entry date", F{}, {3, 1, 2}},
        {"model prefix", con([](F &f) { f.modello = QStringLiteral("AB"); }), {3, 2}},
        {"phone or mobile containing", con([](F &f) { f.telefono = QStringLiteral("555"); }), {2}},
        {"exit period out of the workshop",
         con([](F &f) {
             // Cards 1 and 3 left on 20 March and 5 April, both within the period; only card 1 is
             // marked S in FUORISEDE.
             f.periodo = true;
             f.dataRiferimento = 2;
             f.dal = QDate(2026, 3, 1);
             f.al = QDate(2026, 4, 30);
             f.fuoriSede = true;
         }),
         {1}},
        {"exit period, ordered by exit",
         con([](F &f) {
             // Sorted by exit date, card 1 comes before card 3, the reverse of their entry order.
             // Card 2 has no exit date and falls out.
             f.periodo = true;
             f.dataRiferimento = 2;
             f.dal = QDate(2026, 1, 1);
             f.al = QDate(2026, 12, 31);
         }),
         {1, 3}},
        {"a quote is text", con([](F &f) { f.matricola = QStringLiteral("X'"); }), {3}},
        {"a lone quote finds nothing", con([](F &f) { f.matricola = QStringLiteral("'"); }), {}},
        {"percent is a pattern", con([](F &f) { f.modello = QStringLiteral("%2%"); }), {2}},
        {"underscore is a pattern", con([](F &f) { f.modello = QStringLiteral("AB_X"); }), {3}},
        {"a year that is no number", con([](F &f) { f.anno = QStringLiteral("20x6"); }), {}},
        {"year and number",
         con([](F &f) {
             // Year and number are texts as typed, which is why 20x6 in the case above is a search
             // without results and not an error.
             f.anno = QStringLiteral("2026");
             f.numero = QStringLiteral("2");
         }),
         {2}},
        {"customer", con([](F &f) { f.codiceCliente = 11; }), {2}},
        {"to report: out, no report number", con([](F &f) { f.referto = F::Referto::DaRefertare; }), {1}},
        {"reported", con([](F &f) { f.referto = F::Referto::Refertate; }), {3}},
    };
    for (const auto &caso : casi)
        EXPECT_EQ(Numeri(caso.filtri), caso.numeri) << caso.caso;
}

TEST_F(RicercaSchedeTest, UserFindsOpensMovesAndDeletesACard)
{
    // Card 2 gets registered parts and documents, so that deleting it removes them.
    service::Schede schede(*m_dati);
    service::Scheda s;
    ASSERT_TRUE(schede.Riprendi(102, s));
    QList<service::Ricambio> righe{Riga(100, service::kInOrdine), Riga(101, service::kSostituito)};
    s.Imposta(QStringLiteral("SERIESCARICO"), 0);
    schede.Registra(s, righe);
    // Registra puts the value it assigned into s, so it is read after the call. With 102 it
    // identifies the two documents expected in FATTURE.
    const int scarico = s.Intero(QStringLiteral("SERIESCARICO"));
    ASSERT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA IN (102, %1)").arg(scarico)), 2);

    // The parent of the form: declared before it, and a QWidget deletes its children when it goes
    // out of scope.
    QWidget owner;
    ui::DialogScript avvisi; // this installation has no code tables yet: it gets the starting set
    auto *form = new TRicSche(&owner);
    EXPECT_TRUE(avvisi.Shown().empty()) << avvisi.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->DBLookupComboBox2->count(), 2) << "the out-of-warranty type after the empty choice";
    form->show();
    ASSERT_TRUE(test::Activated(form));
    // AB matches cards 3 and 2, in that order by entry date, so the last row is card 2 and one
    // step up is card 3.
    QTest::keyClicks(form->Edit3, QStringLiteral("AB"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(form->DBGrid1->rowCount(), 2);
    EXPECT_EQ(form->DBGrid1->currentRow(), 1) << "on the last row";

    // Enter opens the card; "Successiva" and "Precedente" move through the result.
    QTest::keyClick(form->DBGrid1, Qt::Key_Up);
    QTest::keyClick(form->DBGrid1, Qt::Key_Return);
    // A QPointer turns null if the window is destroyed, so the assertion below cannot pass on a
    // dangling pointer.
    QPointer<TFSchede> scheda = FSchede;
    ASSERT_TRUE(scheda);
    EXPECT_EQ(scheda->DBEditNumero->text(), QStringLiteral("3"));
    EXPECT_TRUE(scheda->SpeedButton3->isVisible());
    QTest::mouseClick(scheda->SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(scheda->DBEditNumero->text(), QStringLiteral("2"));
    // The two parts registered above, shown once the window has moved on to card 2.
    ASSERT_EQ(scheda->DBGrid1->rowCount(), 2);
    scheda->close();

    // Deleting asks first; "No" keeps the card.
    ASSERT_TRUE(test::Activated(form));
    // Moving to the next card also moved the search result: the grid was left on card 3, but the
    // row now current, and deleted below, is card 2.
    form->DBGrid1->setFocus();
    {
        // Each attempt has a script of its own, destroyed before the next one starts. The answer
        // is queued beforehand because the question is asked while the key is being handled.
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        QTest::keyClick(form->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral(
                      "Sei sicuro di voler cancellare questa scheda e tutti i suoi collegamenti?")});
    }
    EXPECT_EQ(Count(QStringLiteral("SCHEDE"), QStringLiteral("SERIEPRIMA = 102")), 1);
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::keyClick(form->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    // The card goes together with its parts and both documents, the one keyed by 102 and the one
    // keyed by the value Registra assigned.
    EXPECT_EQ(Count(QStringLiteral("SCHEDE"), QStringLiteral("SERIEPRIMA = 102")), 0);
    EXPECT_EQ(Count(QStringLiteral("DETTSCHEDE")), 0);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA IN (102, %1)").arg(scarico)), 0);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 1) << "only the supplier's registration stays";
    // The search for AB is repeated after the deletion and leaves card 3.
    EXPECT_EQ(form->DBGrid1->rowCount(), 1) << "searched again";
    form->close();
}

TEST_F(RicercaSchedeTest, CentreClaimFileOfTheMarkedCards)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString path = QDir(cartella.path()).filePath(QStringLiteral("sony.txt"));
    // The claim file is written to the path stored with the centre, so the path is set before the
    // window is used.
    Exec(QStringLiteral("UPDATE ASSISTENZE SET PATHREFERTO = ? WHERE CODICE = 'SONY'"), {path});
    QWidget owner;
    ui::DialogScript avvisi;
    auto *form = new TRicSche(&owner);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    EXPECT_FALSE(form->CreaFile->isEnabled()) << "no centre chosen";
    form->DBLookupComboBox1->setFocus();
    // One step down from the empty choice reaches the centre SONY, and choosing it is what enables
    // the button.
    QTest::keyClick(form->DBLookupComboBox1, Qt::Key_Down);
    ASSERT_EQ(form->DBLookupComboBox1->currentData().toString(), QStringLiteral("SONY"));
    EXPECT_TRUE(form->CreaFile->isEnabled());
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(form->DBGrid1->rowCount(), 3);
    // Marks the rows found; F8 then writes the marked cards to the file.
    QTest::keyClick(form->DBGrid1, Qt::Key_A, Qt::ControlModifier);
    // Created this late so that it records only what F8 shows.
    ui::DialogScript script;
    QTest::keyClick(form->DBGrid1, Qt::Key_F8);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Creazione file ") + path +
                                          QStringLiteral(" completata con successo.")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A record is 512 columns plus carriage return and newline, 514 bytes, so three cards give
    // 1542.
    EXPECT_EQ(file.size(), 3 * 514) << "one record per card without parts";
    form->close();
}

TEST_F(RicercaSchedeTest, WorkPlanPrintsTheResultOfTheSearchThatAsked)
{
    service::RegisterServiceReports();
    QWidget owner;
    ui::DialogScript avvisi;
    // Two search windows are open together, and both have searched before the first report is
    // made. A report that used the latest search, and not its owner's, would print TV100 for both.
    auto *modelli = new TRicSche(&owner);
    auto *numero = new TRicSche(&owner);
    QTest::keyClicks(modelli->Edit3, QStringLiteral("AB"));
    QTest::mouseClick(modelli->Button1, Qt::LeftButton);
    QTest::keyClicks(numero->Edit1, QStringLiteral("1"));
    QTest::mouseClick(numero->Button1, Qt::LeftButton);
    ASSERT_EQ(modelli->DBGrid1->rowCount(), 2);
    ASSERT_EQ(numero->DBGrid1->rowCount(), 1);

    auto testo = [](QObject *form) {
        app::ReportContext context;
        context.owner = form;
        const app::ReportJob job = app::OpenReport(96, context);
        // An empty text when no report is made lets the checks below fail with a message, where
        // going on would dereference null.
        if (!job.report) return QString();
        const rep::PreparedReport pagine = rep::Prepare(*job.report);
        QString tutto;
        for (const auto &pagina : pagine.pages)
            tutto += rep::PageText(pagina);
        return tutto;
    };
    const QString primo = testo(modelli);
    EXPECT_TRUE(primo.contains(QStringLiteral("Piano di Lavoro Schede Riparazione"))) << primo.toStdString();
    EXPECT_TRUE(primo.contains(QStringLiteral("AB_X")) && primo.contains(QStringLiteral("AB200")))
        << primo.toStdString();
    EXPECT_FALSE(primo.contains(QStringLiteral("TV100"))) << primo.toStdString();
    const QString secondo = testo(numero);
    EXPECT_TRUE(secondo.contains(QStringLiteral("TV100"))) << secondo.toStdString();
    EXPECT_FALSE(secondo.contains(QStringLiteral("AB200"))) << secondo.toStdString();
    // A plain widget as owner holds no search result, and the report is refused instead of printed
    // empty.
    EXPECT_THROW(testo(&owner), db::Error) << "not from a card search";
}

TEST_F(RicercaSchedeTest, InterventionSummaryListsFittedPartsAndTotals)
{
    service::RegisterServiceReports();
    service::Schede schede(*m_dati);
    service::Scheda s;
    ASSERT_TRUE(schede.Riprendi(102, s));
    s.Imposta(QStringLiteral("COMPENSO"), 30.0);
    // The fitted part gives 2 x 12.50 = 25.00. The part on order has a price of 99, which would
    // show in the total if it were counted.
    QList<service::Ricambio> righe{Riga(100, service::kSostituito, 12.5), Riga(101, service::kInOrdine, 99)};
    righe[0].quantita = 2;
    schede.Registra(s, righe);

    QWidget owner;
    ui::DialogScript avvisi;
    auto *form = new TRicSche(&owner);
    QTest::keyClicks(form->Edit3, QStringLiteral("AB"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(form->DBGrid1->rowCount(), 2);
    app::ReportContext context;
    context.owner = form;
    const app::ReportJob job = app::OpenReport(114, context);
    ASSERT_NE(job.report, nullptr);
    QString testo;
    // The same report object is prepared twice. Totals not reset between the passes would show
    // 50,00 for the parts the second time.
    for (int volta = 0; volta < 2; ++volta) { // a preview, then the print
        // Emptied so that the second pass is checked on its own text and cannot pass on the first
        // one's.
        testo.clear();
        for (const auto &pagina : rep::Prepare(*job.report).pages)
            testo += rep::PageText(pagina);
        // Under each card its town, serial number and delivery document.
        for (const char *atteso : {"Riepilogo Dettaglio Interventi", "Componente sostituito", "Vite", "25,00",
                                   "Ricambi 25,00", "Manodopera 30,00", "AB_X",
                                   "Città\tSiena\tMatricola\tX'1\tDoc.Uscita\t05/04/2026", "Matricola\tM2"})
            EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
        EXPECT_FALSE(testo.contains(QStringLiteral("Dado"))) << "a part on order is not fitted";
    }
    form->close();
}

TEST_F(RicercaSchedeTest, RepairReportMarksTheCardReportedAndTotalsItsFittedParts)
{
    service::RegisterServiceReports();
    Profile(QStringLiteral("AliquotaIvaStandard"), 1);
    service::Schede schede(*m_dati);
    service::Scheda s;
    ASSERT_TRUE(schede.Riprendi(101, s));
    s.Imposta(QStringLiteral("COMPENSO"), 30.0);
    s.Imposta(QStringLiteral("SPESE_VAL"), 5.0);
    s.Imposta(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
    s.Imposta(QStringLiteral("NUM_DOC"), QStringLiteral("7"));
    // The customer's name at the 80 characters the archive holds.
    const QString nome =
        QStringLiteral("Bianchi Mario Impianti Elettrici Civili e Industriali Società a responsabilità l");
    Exec(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = ? WHERE COD_CLI = 10"), {nome});
    // A part at 12,45: the material total is the line's 24,90, not its whole units.
    QList<service::Ricambio> righe{Riga(100, service::kSostituito, 12.45)};
    righe[0].quantita = 2;
    schede.Registra(s, righe);

    QWidget owner;
    ui::DialogScript avvisi;
    auto *form = new TRicSche(&owner);
    // The click starts the search by itself, without Button1. Card 101 is the one that has left
    // and has no report number yet.
    form->CheckBox2->click(); // "Schede da refertare"
    ASSERT_EQ(form->DBGrid1->rowCount(), 1);
    app::ReportContext context;
    context.owner = form;
    const app::ReportJob job = app::OpenReport(97, context);
    ASSERT_NE(job.report, nullptr);
    // Reported once printed, not when the report is made (a preview, a manager left unprinted).
    EXPECT_TRUE(Value(QStringLiteral("SELECT RIF_SCHEDA FROM SCHEDE WHERE SERIEPRIMA = 101")).isNull());
    // Checked before the call below, which does what happens after a real print: only then is
    // RIF_SCHEDA written.
    ASSERT_TRUE(job.printed);
    job.printed();
    EXPECT_EQ(Value(QStringLiteral("SELECT RIF_SCHEDA FROM SCHEDE WHERE SERIEPRIMA = 101")).toString(),
              QStringLiteral("1"));
    for (int volta = 0; volta < 2; ++volta) { // a preview, then the print: the same totals
        const rep::PreparedReport pagine = rep::Prepare(*job.report);
        ASSERT_EQ(pagine.PageCount(), 1);
        const QString testo = rep::PageText(pagine.pages[0]);
        // The amounts add up as 2 x 12.45 = 24.90 for the part, 30.00 for labour and 5.00 for
        // expenses, 59.90 in all. The tax at 20% is 11.98 and the total 71.88.
        for (const char *atteso :
             {"SCHEDA DI RIPARAZIONE n.",
              "SPETT.\tBianchi Mario Impianti Elettrici Civili e Industriali "
              "Società a responsabilità l\n",
              "V-100", "12,45", "Totale Materiale\t24,90", "Iva al 20%\t11,98", "TOTALE GENERALE EUR\t71,88",
              "GARANZIA: SI X", "Fattura/Ric.Fiscale\t7\tdel\t20/03/2026"})
            EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    }
    // The card just marked now joins card 103, which had its report number from the start.
    form->CheckBox3->click(); // "Schede refertate"
    ASSERT_EQ(form->DBGrid1->rowCount(), 2);
    form->close();
}

TEST_F(RicercaSchedeTest, RepairReportPrintsTheCompanyAndCentreLogos)
{
    service::RegisterServiceReports();
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    // Each logo is filled with a single colour, so one pixel is enough to tell which one was
    // drawn. PNG is lossless and keeps the colour exact.
    auto immagine = [&cartella](const char *nome, Qt::GlobalColor colore) {
        QImage i(40, 20, QImage::Format_RGB32);
        i.fill(colore);
        const QString path = cartella.filePath(QLatin1String(nome));
        EXPECT_TRUE(i.save(path));
        return path;
    };
    const QString azienda = immagine("azienda.png", Qt::red);
    const QString centro = immagine("centro.png", Qt::blue);
    const struct {
        QString azienda, centro;
        QList<QColor> attesi;
    } casi[] = {{azienda, centro, {Qt::red, Qt::blue}},
                {QString(), centro, {Qt::blue}},
                {azienda, QString(), {Qt::red}},
                {QString(), QString(), {}}};
    for (const auto &caso : casi) {
        // Both paths are set before the window and the report of this case are made. For the
        // centre, an empty path is stored as NULL.
        Setting(QStringLiteral("LOGO"), caso.azienda);
        Exec(QStringLiteral("UPDATE ASSISTENZE SET LOGO = ? WHERE CODICE = 'SONY'"),
             {caso.centro.isEmpty() ? QVariant() : QVariant(caso.centro)});
        // Belongs to one pass of the loop, so the window of one case is gone before the next case
        // begins.
        QWidget owner;
        ui::DialogScript avvisi;
        auto *form = new TRicSche(&owner);
        QTest::keyClicks(form->Edit1, QStringLiteral("1"));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        ASSERT_EQ(form->DBGrid1->rowCount(), 1);
        app::ReportContext context;
        context.owner = form;
        const app::ReportJob job = app::OpenReport(97, context);
        ASSERT_NE(job.report, nullptr);
        const rep::PreparedReport pagine = rep::Prepare(*job.report);
        ASSERT_EQ(pagine.PageCount(), 1);
        QList<QColor> disegnati;
        // The drawing operations are walked in their order. For an image, op.style is the index
        // into the images of the report, so the kind must be tested before it is used that way.
        for (const rep::DrawOp &op : pagine.pages[0].ops)
            if (op.kind == rep::OpKind::Image)
                disegnati << pagine.images.at(size_t(op.style)).pixelColor(0, 0);
        // The lists are compared in order: the company's logo has to be drawn before the centre's,
        // and a missing logo must leave no image operation behind.
        EXPECT_EQ(disegnati, caso.attesi) << caso.azienda.toStdString() << " / " << caso.centro.toStdString();
        form->close();
    }
}

TEST_F(RicercaSchedeTest, RepairReportsOfTheMarkedCardsPrintDirectlyInTheirCopies)
{
    service::RegisterServiceReports();
    // Clears the report numbers, so the two counted at the end can only come from this print.
    Exec(QStringLiteral("UPDATE SCHEDE SET USCITA = NULL, RIF_SCHEDA = NULL"));
    Setting(QStringLiteral("COPIEREFERTI"), QString()); // not a number: two copies
    QPrinter &stampante = app::CurrentSession().Printer();
    // The printer belongs to the session, not to this test, so its format is kept here and put
    // back after printing.
    const QPrinter::OutputFormat formato = stampante.outputFormat();
    stampante.setOutputFormat(QPrinter::PdfFormat); // the print manager's target: a PDF file
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    QWidget owner;
    ui::DialogScript avvisi;
    auto *form = new TRicSche(&owner);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    QTest::keyClicks(form->Edit3, QStringLiteral("AB"));
    // F10 pressed in the model field runs the search, as the button does.
    QTest::keyClick(form->Edit3, Qt::Key_F10);
    ASSERT_EQ(form->DBGrid1->rowCount(), 2);
    QTest::keyClick(form->DBGrid1, Qt::Key_A, Qt::ControlModifier);
    const QStringList pdf = {cartella.filePath(QStringLiteral("primo.pdf")),
                             cartella.filePath(QStringLiteral("secondo.pdf"))};
    {
        ui::DialogScript script;
        // Two marked cards make two reports, each asking for a file name. The answers are queued
        // in advance, and Pending() being 0 shows that both were asked for.
        script.Type(pdf[0]).Type(pdf[1]); // each report's file name
        QTest::keyClick(form->DBGrid1, Qt::Key_F12);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join(u'\n').toStdString();
    }
    stampante.setOutputFormat(formato);
    // Runs the external pdftotext program, which must be installed, and reads the text from its
    // standard output. It puts a form feed after every page, which is what the page count below
    // relies on.
    auto testo = [](const QString &file) {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    };
    QStringList stampati;
    // Nothing is assumed about which card went to which file: the model found in the text decides
    // which card number to expect.
    for (const QString &file : pdf) {
        const QString pagine = testo(file);
        EXPECT_EQ(pagine.count(u'\f'), 2) << "two copies of one page\n" << pagine.toStdString();
        for (const char *modello : {"AB200", "AB_X"})
            if (pagine.contains(QLatin1String(modello))) {
                stampati << QLatin1String(modello);
                const QString numero =
                    modello == QLatin1String("AB200") ? QStringLiteral("2") : QStringLiteral("3");
                // The layout option keeps wide runs of spaces; simplified() reduces them to one,
                // so that title and number can be matched together.
                EXPECT_TRUE(
                    pagine.simplified().contains(QStringLiteral("SCHEDA DI RIPARAZIONE n. ") + numero))
                    << pagine.toStdString();
            }
    }
    // Sorted so that the order of printing does not matter, while a card printed twice or not at
    // all still shows.
    stampati.sort();
    EXPECT_EQ(stampati, (QStringList{QStringLiteral("AB200"), QStringLiteral("AB_X")}));
    // The cards searched for are the two marked as reported after printing.
    EXPECT_EQ(Count(QStringLiteral("SCHEDE"), QStringLiteral("RIF_SCHEDA IS NOT NULL")), 2);
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(form->DBGrid1->rowCount(), 2) << "searched again";
    form->close();
}

TEST_F(RicercaSchedeTest, BadPeriodDateIsReportedAndLeavesTheResultClosed)
{
    QWidget owner;
    ui::DialogScript avvisi;
    auto *form = new TRicSche(&owner);
    form->show();
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
    // The text has the shape of a date, but February has no 31st, so the error appears only when
    // the search reads it.
    form->MaskEdit1->setText(QStringLiteral("31/02/2026"));
    // Created just before the click, so the message it records comes from the search and not from
    // setting the text.
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("'31/02/2026' non è una data valida")});
    // The failed search leaves no rows; the grid does not fall back to a search without the
    // period.
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);
    form->close();
}

} // namespace
} // namespace test
