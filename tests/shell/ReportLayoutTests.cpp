// Every report the program registers, made on a new company as its opener makes it: no caption
// touches another, no box covers part of another and nothing leaves the printable width.

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/DisplayFormats.h"
#include "app/Session.h"
#include "bookkeeping/PartitariForm.h"
#include "bookkeeping/PresentazioniForm.h"
#include "bookkeeping/Prospetto.h"
#include "bookkeeping/RPrima.h"
#include "bookkeeping/RProvvigioni.h"
#include "bookkeeping/RScadenze.h"
#include "bookkeeping/RVettori.h"
#include "bookkeeping/Scadenze.h"
#include "bookkeeping/StatFatt.h"
#include "bookkeeping/StatVend.h"
#include "datamodel/SchemaScripts.h"
#include "documents/Documenti.h"
#include "documents/Tabelle.h"
#include "masterdata/Classe.h"
#include "masterdata/RArticoliRicerca.h"
#include "masterdata/RClienti.h"
#include "masterdata/Vuq.h"
#include "orders/Carrello.h"
#include "orders/RicDocFat.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Rapporto.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/PrintBuffer.h"
#include "printing/RDialog.h"
#include "service/FSchede.h"
#include "service/RPresenze.h"
#include "service/RSchede.h"
#include "shell/Subsystems.h"
#include "shell/Verifica.h"
#include "support/ActiveWindow.h"
#include "support/Archivio.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/LayoutCheck.h"
#include "support/Registrations.h"
#include "support/TestDatabases.h"
#include "warehouse/ApriDocumento.h"
#include "warehouse/GiacenzeForm.h"
#include "warehouse/Magazzino.h"
#include "warehouse/Ordifor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace test {
namespace {

// Lists whose page footer prints the day, before the page number.
const QList<int> kDataInPiede = {14,  15, 26, 49,  52,  65,  68,  69,  74,  86,  88,
                                 117, 91, 92, 101, 102, 103, 107, 115, 123, 129, 143};

// Only the elements placed directly in the page footer are looked at, and a report with no page
// footer counts as having no day. The callers ask only for codes in kDataInPiede, so a listed
// report that loses its footer band is found as surely as one that loses the date.
bool DataInPiede(const rep::Report &report)
{
    const rep::Band *piede = report.GetBand(rep::BandKind::PageFooter);
    if (piede == nullptr) return false;
    // The cast gives null for labels and fields, which are passed over. A system element of
    // another kind fails the second condition, so a footer that prints just a page number still
    // returns false.
    for (const auto &element : piede->Elements())
        if (auto *dato = dynamic_cast<const rep::SystemData *>(element.get());
            dato != nullptr && dato->Kind() == rep::SystemKind::Date)
            return true;
    return false;
}

// A company as the program creates it, with its starting set, and the data module connected.
class ReportLayoutTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        // The scripts run in the order they are joined: the schema comes first because the
        // starting set fills the tables it creates. The company has to exist before the data
        // module connects to it.
        MakeCompany(CompanySchemaScripts() + CompanyStartingSet());
        m_dati = std::make_unique<TDati>();
        // The global is a plain pointer to the module m_dati owns. Each test builds its own module
        // and has to point the global at it again, since the windows and reports made later share
        // the program's one data module.
        Dati = m_dati.get();
        m_dati->Connect(TDati::CompanyAliases{});
        OpenSettingsAndLists(*m_dati);
        // The company's amount formats, as the log-in sets them: an amount printed without a mask
        // takes its field's.
        app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
    }
    void TearDown() override { m_dati.reset(); }

    // Runs once for the whole suite, so the subsystems are registered a single time however many
    // tests follow. The registrations are captured before RegisterSubsystems adds to them; the
    // other way round, Restore would put back the very set it is meant to remove.
    static void SetUpTestSuite()
    {
        s_before = std::make_unique<Registrations>();
        shell::RegisterSubsystems();
    }
    static void TearDownTestSuite()
    {
        s_before->Restore();
        s_before.reset();
    }
    // Static because the suite's set-up and tear-down are static and have no fixture object to
    // keep it in. It lives from before the first test of the suite until after the last one.
    static inline std::unique_ptr<Registrations> s_before;
    std::unique_ptr<TDati> m_dati;
};

// The windows the reports print from, made as the main window's commands make them, owned by
// `main`; what failed to be made, or spoke while it was made.
QStringList MakeCommandWindows(QWidget &main)
{
    // Made ahead of the registered commands and given `main` as its parent, so Qt deletes it with
    // `main`. No pointer to it is kept here.
    new TFImposta(&main);
    QStringList failed;
    const app::CommandRegistry &registry = app::CommandRegistry::Instance();
    // Walks the command numbers from 0 up to, but not including, Count. A number with no
    // registered command, or whose command has no create function, is passed over and is not a
    // failure.
    for (int i = 0; i < int(app::Command::Count); ++i) {
        const app::FormCommand *command = registry.Find(app::Command(i));
        if (command == nullptr || !command->create) continue;
        try {
            // A new script for each command, alive only while that window is being made, so a
            // message is charged to the command that caused it. A question with no answer queued
            // throws ScriptError, which ends up below as an unexpected question.
            ui::DialogScript quiet;
            command->create(&main);
            if (!quiet.Shown().empty())
                failed << QStringLiteral("%1: %2").arg(i).arg(quiet.Texts().join(u'|'));
        } catch (const db::Error &error) {
            // A failure is noted and the loop goes on, so one run names every command that fails.
            // The entry starts with the command's number, for instance "12: " and then the
            // database's message.
            failed << QStringLiteral("%1: %2").arg(i).arg(error.Message());
        } catch (const ui::ScriptError &) {
            failed << QStringLiteral("%1: an unexpected question").arg(i);
        }
    }
    // An empty list means that each window was made without a word. The callers compare it with an
    // empty QStringList, so a failed comparison prints the entries themselves.
    return failed;
}

// The windows' buttons that show a sign instead of a caption: a sign no installed font has
// draws an empty box, so such a button shows a picture instead.
TEST_F(ReportLayoutTest, EveryButtonOfACommandWindowDrawsItsSign)
{
    QWidget main;
    // An expectation and not an assertion: when one window fails to be made, the buttons of the
    // others are still examined.
    EXPECT_EQ(MakeCommandWindows(main), QStringList());
    QStringList boxes;
    // The search goes down through all descendants, so it reaches the buttons of each window
    // parented to `main`, whatever panel they stand on. A button without text gives the inner loop
    // nothing to do and passes.
    for (const QAbstractButton *button : main.findChildren<QAbstractButton *>()) {
        // Measured with the button's own font, as a window or a style may give one button a
        // different font from the next.
        const QFontMetrics metrics(button->font());
        // The text is taken as whole code points, not as UTF-16 units. A sign beyond U+FFFF, such
        // as U+1F4C4, is two units in a QString, and neither half could be looked up in a font;
        // here it is one value, printed in hexadecimal if the font lacks it.
        for (const char32_t sign : button->text().toUcs4())
            if (!metrics.inFontUcs4(sign))
                boxes << QStringLiteral("%1 in %2 (%3)")
                             .arg(QString::number(sign, 16), button->window()->metaObject()->className(),
                                  button->toolTip());
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// Inserts one row. Table and column names become part of the statement while the values are bound,
// so dates, numbers and texts need no quoting. With the keys Cod_Iva and Imponibile the statement
// reads INSERT INTO t (Cod_Iva,Imponibile) VALUES (?,?).
void Inserisci(db::Database &database, const QString &tabella, const QVariantMap &valori)
{
    QStringList marks;
    for (int i = 0; i < valori.size(); ++i)
        marks << QStringLiteral("?");
    // The map keeps its entries sorted by key, and keys() and values() both follow that order.
    // This is what pairs each bound value with its column, whatever order the caller wrote them
    // in.
    database.ExecSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(tabella, valori.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     valori.values());
}

// A document as the document form hands it to the print manager: an invoice on the starting
// set's model FT with two lines, its VAT row and a due date, in the six working tables; the
// print manager's buffer points at them.
std::unique_ptr<TQRDialog> DocumentoInStampa(TDati &dati, documents::TabelleDocumento &tabelle)
{
    using documents::Copia;
    // The tables have to exist before the rows below are inserted. They belong to `tabelle`, which
    // the caller owns and must keep alive as long as the dialog returned here, because the
    // dialog's buffer reads from them.
    tabelle.CreaTabelle(7);
    QStringList copie;
    // The order of this list matters twice: the inserts below pick their table by position (0 the
    // head, 1 the lines, 2 the VAT row, 3 the due date), and the buffer receives the same list.
    // Positions 4 and 5 get no row from this function.
    for (Copia copia : {Copia::Int, Copia::Mov, Copia::Iva, Copia::Scad, Copia::Tot, Copia::Det})
        copie << tabelle.NomeCopia(copia);
    // The lowest VAT code of the starting set, used by both lines and by the VAT row alike, so
    // that the rows of the document refer to the same code and to one that exists.
    QSqlQuery iva = dati.Database2->Run(QStringLiteral("SELECT MIN(COD_IVA) FROM IVA"));
    const int codIva = iva.next() ? iva.value(0).toInt() : 1;
    db::Database &local = *dati.Database3;
    // The amounts agree with each other: 102.60 taxable and 22.57 tax make the total of 125.17,
    // which is also the amount of the single due date inserted further down.
    Inserisci(local, copie.at(0),
              {{"Documento", "FT"},
               {"Tipo", "Fattura"},
               {"Numero", 15},
               {"Data", QDate(2026, 3, 2)},
               {"Codice", 1},
               {"Indirizzo", "Via Po 3"},
               {"Cap", "10100"},
               {"Citta", "Torino"},
               {"Prov", "TO"},
               {"Imponibile", 102.6},
               {"Imposta", 22.57},
               {"Totale", 125.17},
               {"Lordo", 120.0},
               {"Divisa", "EUR"}});
    // Two lines, numbered 1 and 2 in Rigo, that differ only in description and article code:
    // "Articolo 1" with "ART1", then "Articolo 2" with "ART2".
    for (int i = 1; i <= 2; ++i)
        Inserisci(local, copie.at(1),
                  {{"Descrizione", QStringLiteral("Articolo %1").arg(i)},
                   {"Interno", QStringLiteral("ART%1").arg(i)},
                   {"Colli", 2},
                   {"Confezione", 6},
                   {"UnitarioIE", 10.0},
                   {"UnitarioIC", 12.2},
                   {"Sc1", 10},
                   {"Cod_Iva", codIva},
                   {"Rigo", i},
                   {"Visualizza", true}});
    Inserisci(local, copie.at(2), {{"Cod_Iva", codIva}, {"Imponibile", 102.6}});
    Inserisci(local, copie.at(3), {{"Scadenza", QDate(2026, 4, 30)}, {"Importo", 125.17}});
    // Made without a parent, so the unique_ptr is its only owner. It is never shown: the tests
    // need it for the buffer and the fields that the document layouts read from their owner.
    auto dialogo = std::make_unique<TQRDialog>(nullptr);
    dialogo->IntestatarioDocumento = QStringLiteral("Rossi Mario");
    dialogo->SoggettoDocumento = QStringLiteral("Clienti");
    dialogo->DescrizioneDivisa = QStringLiteral("Euro");
    dialogo->Spesa1Visibile = dialogo->Spesa2Visibile = dialogo->Spesa3Visibile = true;
    printing::BufferDocumento &buffer = dialogo->Buffer();
    // The buffer is told its tables before it opens them, and it opens them after the rows are in,
    // so that the first read already finds the whole document.
    buffer.Punta(copie);
    buffer.Apri();
    return dialogo;
}

// Reports that print what a search, a document or a chosen record holds refuse to be made
// without it (their openers say so); they are made again with a document in the print manager's
// buffer. Every other one is made with its window open and checked.
TEST_F(ReportLayoutTest, EveryRegisteredReportKeepsItsTextsApartAndOnThePage)
{
    QWidget main;
    // The windows stay open for the rest of the test, since some openers look for the window they
    // print from. A window that fails is reported here and the reports are still tried.
    EXPECT_EQ(MakeCommandWindows(main), QStringList());
    // The searches of the windows whose lists the reports print, run on the new company: their
    // lists are empty, their reports are made all the same.
    {
        ui::DialogScript quiet;
        // Each of these globals is null unless its window was made above, in which case the search
        // is simply left out. The failure has then already been reported by the comparison of the
        // made windows.
        if (RScadenze) {
            // The first group of accounts in the starting set. Group and final date are put in the
            // window before its search button is clicked, because the search reads them from
            // there.
            QSqlQuery mastro = m_dati->Database2->Run(QStringLiteral("SELECT MIN(COD_MAS) FROM MASTRI"));
            if (mastro.next()) RScadenze->DBLookupComboBox3->SetKeyValue(mastro.value(0));
            RScadenze->MaskEdit2->setText(QStringLiteral("31/12/2026"));
            RScadenze->Trova->click();
        }
        if (FProspetto) FProspetto->Query2->Open();
    }
    // Declared before the dialog that reads these tables, so it is destroyed after it. Swapping
    // the two declarations would take the tables away while the dialog still holds them open.
    documents::TabelleDocumento tabelle(m_dati->Database3);
    const std::unique_ptr<TQRDialog> documento = DocumentoInStampa(*m_dati, tabelle);
    int made = 0;
    QStringList faults, refused;
    for (int code = 1; code <= 162; ++code) {
        if (!app::IsRegistered(code)) continue;
        // A bare object, new for each code. It holds no window, document or record, so a report
        // made with it as owner takes what it prints from elsewhere, such as the open windows or
        // the database. What the opener parents to it goes away at the end of the round.
        QObject owner;
        app::ReportContext context;
        context.owner = &owner;
        context.codiceReport = code;
        app::ReportJob job;
        QString refusal;
        // Two attempts at most: first with the bare owner, then with the print manager that holds
        // a document. The first success clears the refusal and leaves the loop, so context.owner
        // afterwards tells which attempt worked. If both fail, the text kept is that of the
        // second.
        for (QObject *proprietario :
             {static_cast<QObject *>(&owner), static_cast<QObject *>(documento.get())}) {
            context.owner = proprietario;
            try {
                job = app::OpenReport(code, context);
                refusal.clear();
                break;
            } catch (const db::Error &error) {
                // Only database and report errors count as a refusal. Any other exception is not
                // caught here and makes the test fail.
                refusal = error.Message();
            } catch (const rep::Error &error) {
                refusal = error.Message();
            }
        }
        if (!refusal.isEmpty()) {
            // A refusal is not a fault yet. It is collected with its code in front, and the whole
            // set is compared with the expected one at the end of the test.
            refused << QStringLiteral("%1: %2").arg(code).arg(refusal);
            continue;
        }
        ++made;
        std::vector<rep::Report *> reports;
        if (job.report) reports.push_back(job.report);
        // An opener gives either one report or a composite of several. For a composite, its list
        // replaces whatever was collected, and each part is checked as a report of its own.
        if (job.composite) reports = job.composite->reports;
        for (rep::Report *report : reports) {
            QStringList found;
            // The run comes before the check of the report itself, which follows just below.
            // Preparing changes which parts are visible, so the later check sees the state the run
            // has left and not the one the layout was built with.
            if (context.owner == documento.get()) {
                // A document layout shows and hides its parts while it prints: it is checked as the
                // run leaves it, and on its pages.
                found = LayoutFaults(rep::Prepare(*report));
            }
            found += LayoutFaults(*report);
            // Applied to each report of the job, so for a composite whose code is listed every
            // part needs the day in its page footer.
            if (kDataInPiede.contains(code) && !DataInPiede(*report))
                found << QStringLiteral("no day in the page footer");
            for (const QString &fault : found)
                faults << QStringLiteral("%1 %2 %3").arg(code).arg(report->Title(), fault);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // Guards against a test that passes because it checked nothing: if the registrations were
    // missing, the loop would skip the codes and find no fault. Adding reports does not break the
    // bound, losing some does.
    EXPECT_GE(made, 118);
    // Made only from their window's search or chosen record: the tests below make them, those of
    // the search windows with their search run, the rest on a chosen document or record.
    const QList<int> daFinestra = {16, 17, 19, 25, 26, 36, 38, 42, 53, 55, 59,  60,  65,  68,  70,  71,  73,
                                   74, 77, 83, 86, 87, 90, 94, 96, 97, 99, 100, 108, 113, 114, 115, 137, 147};
    QList<int> rifiutati;
    // Takes the code back out of the entry: "16: some message" cut at the first colon gives "16",
    // then 16. Colons inside the message do no harm, as only the first section is read.
    for (const QString &refusal : refused)
        rifiutati << refusal.section(QLatin1Char(':'), 0, 0).toInt();
    // The lists must be equal, order included, and the codes arrive in rising order because the
    // loop counts upwards. So the expected list has to stay sorted, and it must change both when a
    // report starts to refuse and when one no longer does.
    EXPECT_EQ(rifiutati, daFinestra) << refused.join(u'\n').toStdString();
}

// A list's values against the captions of its column header (or page header): a value under no
// caption, or an amount that ends in the next column, reads as another column's; designed
// groupings pass.
TEST(LayoutCheckTest, ValuesOfAListStandInTheColumnsTheirCaptionsHead)
{
    // One layout to try. `aggiungi` is called on a report that already has its captions and an
    // empty detail band, so a case states only what is special about it.
    struct Caso {
        const char *nome;
        bool intestazione;                           // the captions in the page header
        std::function<void(rep::Report &)> aggiungi; // the values, and what else the case needs
        const char *atteso;                          // a part of the one fault found; empty: none
    };
    // Adds a value whose element name and column name are the same text, which is how a fault
    // message can be matched by that name. It returns the field so that a case can move it or give
    // it a mask. Without `destra` the alignment is left at its default.
    const auto campo = [](rep::Band &band, const char *nome, double left, double width,
                          bool destra = false) -> rep::DataField & {
        auto &valore =
            band.Add<rep::DataField>(QLatin1String(nome), left, 0.5, width, 4.5, QLatin1String(nome));
        if (destra) valore.SetAlignment(rep::Align::Right);
        return valore;
    };
    // The three values that fit: 0 to 20, 22 to 80 and 82 to 110, exactly the spans of the
    // captions built in the loop below. Most cases start from these and add one thing, so a fault
    // can only come from the addition.
    const auto righe = [&](rep::Report &report) {
        campo(*report.Detail(), "CODICE", 0, 20);
        campo(*report.Detail(), "DESCRIZIONE", 22, 58);
        campo(*report.Detail(), "IMPORTO", 82, 28, true);
    };
    const QList<Caso> casi = {
        {"values in their columns", false, righe, ""},
        {"captions in the page header", true, righe, ""},
        {"a value under no caption", false,
         [&](rep::Report &r) {
             righe(r);
             // Spans 120 to 140, while the last caption ends at 110: no caption stands above any
             // part of it.
             campo(*r.Detail(), "NOTE", 120, 20);
         },
         "NOTE stands under no column caption"},
        {"the same with the captions in the page header", true,
         [&](rep::Report &r) {
             righe(r);
             campo(*r.Detail(), "NOTE", 120, 20);
         },
         "NOTE stands under no column caption"},
        {"an amount that ends past its column", false,
         [&](rep::Report &r) {
             campo(*r.Detail(), "CODICE", 0, 20);
             // Starts with its caption at 82 but is 34 wide, so it ends at 116, past the 110 where
             // "Importo" ends. For an amount set to the right, that edge is where its digits
             // stand.
             campo(*r.Detail(), "IMPORTO", 82, 34, true);
         },
         "IMPORTO ends outside its column \"Importo\""},
        {"a total that ends past its column", false,
         [&](rep::Report &r) {
             righe(r);
             // The same rule in another band: the total runs from 90 to 118 in the summary,
             // against a column that ends at 110.
             campo(r.AddBand(rep::BandKind::Summary, 6), "TOTALE", 90, 28, true);
         },
         "TOTALE ends outside its column \"Importo\""},
        {"an amount set to the left under a caption set to the right", false,
         [&](rep::Report &r) {
             campo(*r.Detail(), "CODICE", 0, 20);
             // The box matches the caption's exactly, 82 to 110. The fault is in the alignment
             // alone, since `destra` is left out here and the caption is set to the right.
             campo(*r.Detail(), "IMPORTO", 82, 28);
         },
         "IMPORTO is set to the left under \"Importo\""},
        {"a second line that runs on under several columns", false,
         [&](rep::Report &r) {
             righe(r);
             // Runs from 22 to 110, under both "Descrizione" and "Importo". Moved to 5 it begins
             // where the first line ends (0.5 plus 4.5), so it is a second line and not a value
             // that overlaps the first.
             auto &nota = campo(*r.Detail(), "NOTA", 22, 88);
             nota.SetTop(5);
         },
         ""},
        {"an untitled column right after a caption", false,
         [&](rep::Report &r) {
             righe(r);
             // A caption without text, from 112 to 122, with the value UNITA exactly below it. The
             // column header can be fetched here because the captions are built before `aggiungi`
             // is called and this case does not put them in the page header.
             auto &senza = r.GetBand(rep::BandKind::ColumnHeader)
                               ->Add<rep::Label>(QStringLiteral("Vuota"), 112, 1.5, 10, 4.5);
             senza.GetFont().bold = true;
             campo(*r.Detail(), "UNITA", 112, 10);
         },
         ""},
        {"a value its own band titles", false,
         [&](rep::Report &r) {
             righe(r);
             // The title stands in the detail band itself, at 140 to 170, and its value has the
             // same span on the line below, from 5.5. No column caption reaches that far, so only
             // the band's own title can excuse the value.
             auto &titolo = r.Detail()->Add<rep::Label>(QStringLiteral("Titolo"), 140, 0.5, 30, 4.5,
                                                        QStringLiteral("Scadenza"));
             titolo.GetFont().bold = true;
             auto &data = campo(*r.Detail(), "SCADENZA", 140, 30);
             data.SetTop(5.5);
         },
         ""},
        {"a date and an amount filled while printing, their boxes touching", false,
         [&](rep::Report &r) {
             righe(r);
             // Labels without text, as a layout uses for values set during the run. Scad1 ends at
             // 112 plus 13, which is 125, and R1 starts at 125: the gap is nil. The next case
             // moves R1 to 126, and that single unit is enough to pass.
             r.Detail()->Add<rep::Label>(QStringLiteral("Scad1"), 112, 0.5, 13, 4.5);
             r.Detail()
                 ->Add<rep::Label>(QStringLiteral("R1"), 125, 0.5, 14, 4.5)
                 .SetAlignment(rep::Align::Right);
         },
         "values Scad1 and R1 print without a gap"},
        {"the same a blank apart", false,
         [&](rep::Report &r) {
             righe(r);
             r.Detail()->Add<rep::Label>(QStringLiteral("Scad1"), 112, 0.5, 13, 4.5);
             r.Detail()
                 ->Add<rep::Label>(QStringLiteral("R1"), 126, 0.5, 14, 4.5)
                 .SetAlignment(rep::Align::Right);
         },
         ""},
        {"a price under a row, in a column of texts", false,
         [&](rep::Report &r) {
             righe(r);
             // Static because the report is given only its address and is still checked after this
             // function has returned; a local source would be gone by then.
             static rep::TableSource codici;
             // The box, 40 to 64, lies well within "Descrizione", 22 to 80, so its position is
             // right. The numeric mask is what makes it an amount among texts.
             campo(r.AddSubDetail(&codici, 5), "PREZZO", 40, 24).SetMask(QStringLiteral("###,##0.00"));
         },
         "amount PREZZO stands under \"Descrizione\", a column of texts"},
    };
    for (const Caso &caso : casi) {
        rep::Report report;
        rep::Band &testa = report.AddBand(rep::BandKind::PageHeader, 20);
        // The company's name is bold like the captions and stands in the page header in every
        // case. It takes the heights from 1 to 7, and the captions that share the band start at
        // 12, so the check has to tell a heading from a row of captions.
        testa.Add<rep::Label>(QStringLiteral("Ditta"), 0, 1, 100, 6, QStringLiteral("Ditta di prova"))
            .GetFont()
            .bold = true;
        // Binds to one of two bands: the page header already made, or a new column header. The
        // column header is created only when it is needed, so the cases with captions in the page
        // header have none at all.
        rep::Band &didascalie = caso.intestazione ? testa : report.AddBand(rep::BandKind::ColumnHeader, 7);
        const double riga = caso.intestazione ? 12 : 1.5;
        for (const auto &[nome, left, width, destra] :
             {std::tuple{"Codice", 0.0, 20.0, false}, std::tuple{"Descrizione", 22.0, 58.0, false},
              std::tuple{"Importo", 82.0, 28.0, true}}) {
            auto &titolo =
                didascalie.Add<rep::Label>(QLatin1String(nome), left, riga, width, 4.5, QLatin1String(nome));
            titolo.GetFont().bold = true;
            if (destra) titolo.SetAlignment(rep::Align::Right);
        }
        // Needed before the case runs, since the cases put their values in report.Detail(). There
        // is no data source because only the layout is examined, and the height of 11 leaves room
        // for a second line that ends at 10.
        report.SetDetail(nullptr, 11);
        caso.aggiungi(report);
        const QStringList faults = LayoutFaults(report);
        if (QLatin1String(caso.atteso).isEmpty()) {
            EXPECT_EQ(faults, QStringList()) << caso.nome;
        } else {
            // Exactly one fault is asked for, so a case also fails when the check finds its fault
            // and another beside it. It has to be an assertion: the next statement reads the first
            // element, which an empty list does not have.
            ASSERT_EQ(faults.size(), 1) << caso.nome << ": " << faults.join(u'\n').toStdString();
            EXPECT_TRUE(faults.front().contains(QLatin1String(caso.atteso)))
                << caso.nome << ": " << faults.front().toStdString();
        }
    }
}

// Lists of a search window whose numbers set to the right are all amounts: each prints with a mask.
const QList<int> kSoloImporti = {16, 17, 19, 25, 26, 36, 38, 42, 53, 55, 59, 60, 65, 73};

// Reports that print the list a search window holds, made with that window open and its search
// run on the new company, as its "Stampa" makes them: the window is the report's owner.
TEST_F(ReportLayoutTest, ReportsOfASearchWindowKeepTheirTextsApartAndOnThePage)
{
    // The codes of one case share a single window and a single search, and are opened one after
    // the other on it.
    struct Caso {
        QList<int> codici;
        std::function<QObject *(QWidget &)> apri; // opens the window, runs its search
    };
    // Returns a function and not a window, so the window is made only when its case runs, under
    // that case's own parent. The three name lists differ just in the archive set before the
    // window is shown.
    const auto nominativi = [](const char *archivio) {
        return [archivio](QWidget &main) -> QObject * {
            auto *ricerca = new TRClienti(&main);
            ricerca->Archivio = QLatin1String(archivio);
            ricerca->show(); // its first showing opens the whole list
            return ricerca;
        };
    };
    // The ledger of the first group for this year.
    const auto apriPartitari = [this](QWidget &main) {
        // The group and the dates are entered before the query runs, because it reads them from
        // the window. The sales, invoice and open item reports start from this same ledger window,
        // each adding its own step.
        auto *finestra = new TFPartitari(&main);
        QSqlQuery mastro = m_dati->Database2->Run(QStringLiteral("SELECT MIN(COD_MAS) FROM MASTRI"));
        if (mastro.next()) finestra->DBLookupComboBox3->SetKeyValue(mastro.value(0));
        finestra->Aggiorna();
        finestra->MaskEdit1->setText(QStringLiteral("01/01/2026"));
        finestra->MaskEdit2->setText(QStringLiteral("31/12/2026"));
        finestra->EseguiQuery();
        return finestra;
    };
    // The stock movements found, listed in full (77) or summed per article (87).
    const auto movimenti = [](bool analitica) {
        return [analitica](QWidget &main) -> QObject * {
            auto *ricerca = new TRMagazzino(&main);
            (analitica ? ricerca->Analitica : ricerca->Sintetica)->setChecked(true);
            // The answer is queued before the click because the question is asked while the click
            // is being handled. Without it the question would throw ScriptError and the case would
            // be counted as a search that asked something.
            ui::DialogScript tutti; // every movement: "Sì" to a search without a selection
            tutti.Answer(ui::mrYes);
            ricerca->Button1Click();
            return ricerca;
        };
    };
    const QList<Caso> casi = {
        {{16}, nominativi("Clienti")},
        {{17}, nominativi("Fornitori")},
        {{36}, nominativi("Personale")},
        {{53},
         [](QWidget &main) -> QObject * {
             auto *ricerca = new TRVettori(&main);
             bookkeeping::CriteriVettori criteri;
             criteri.vettore = 1;
             ricerca->Elenco->Cerca(criteri);
             return ricerca;
         }},
        {{83},
         [](QWidget &main) -> QObject * {
             auto *lista = new TFVuq(&main);
             lista->ApriLista();
             return lista;
         }},
        {{113, 137},
         [](QWidget &main) -> QObject * {
             auto *classe = new TFClasse(&main);
             // The class is typed first and Aggiorna called next; only then are the institute and
             // the class read back from the window for the query's parameters. The query is opened
             // last, with both parameters set.
             classe->Edit1->setText(QStringLiteral("1A"));
             classe->Aggiorna();
             classe->Query3->ParamByName(QStringLiteral("IST")).SetValue(classe->CodIstituto);
             classe->Query3->ParamByName(QStringLiteral("CLA")).SetValue(classe->Classe());
             classe->Query3->Open();
             return classe;
         }},
        {{55},
         [](QWidget &main) -> QObject * {
             auto *ricerca = new TRPrima(&main);
             ricerca->IniziaRicerca();
             return ricerca;
         }},
        {{25}, [&](QWidget &main) -> QObject * { return apriPartitari(main); }},
        {{42},
         [&](QWidget &main) -> QObject * {
             TFPartitari *partitari = apriPartitari(main);
             partitari->Sospesi(); // its open items
             return partitari;
         }},
        {{59}, [&](QWidget &main) -> QObject * { return new TStatVend(*apriPartitari(main)); }},
        {{60}, [&](QWidget &main) -> QObject * { return new TStatFatt(*apriPartitari(main)); }},
        {{26},
         [](QWidget &main) -> QObject * {
             auto *ricerca = new TRProvvigioni(&main);
             ricerca->MaskEdit1->setText(QStringLiteral("01/01/2026"));
             ricerca->MaskEdit2->setText(QStringLiteral("31/12/2026"));
             ricerca->EseguiQuery();
             return ricerca;
         }},
        {{77}, movimenti(true)},
        {{87}, movimenti(false)},
        {{86},
         [](QWidget &main) -> QObject * {
             auto *giacenze = new TFGiacenze(&main);
             // Set before the window is shown, because the showing is what reads the article and
             // fills the lists.
             giacenze->CodArt = 1;
             giacenze->show(); // its showing lists the article's stock and movements
             return giacenze;
         }},
        {{65},
         [](QWidget &main) -> QObject * {
             auto *ricerca = new masterdata::RicercaArticoli(&main);
             masterdata::Criteri catalogo;
             catalogo.testo = QStringLiteral("A");
             catalogo.campo = masterdata::CampoRicerca::CodiceSupporto;
             ricerca->Ricerca(catalogo);
             // The owner handed back is the parent and not the search window, unlike the other
             // cases. The search window is a child of `main` and stays alive with it while the
             // report is made.
             return &main;
         }},
        {{108},
         [](QWidget &main) -> QObject * {
             auto *verifica = new TFVerifica(&main);
             verifica->Query5->Open();
             return verifica;
         }},
        {{19},
         [](QWidget &main) -> QObject * {
             auto *ricerca = new TRicDoc(&main);
             ricerca->show();
             ricerca->BitBtn1Click();
             return ricerca;
         }},
        {{38},
         [](QWidget &main) -> QObject * {
             auto *riepilogo = new TRPresenze(&main);
             riepilogo->MaskEdit1->setText(QStringLiteral("01/01/2026"));
             riepilogo->MaskEdit2->setText(QStringLiteral("31/12/2026"));
             riepilogo->PreparaQuery();
             return riepilogo;
         }},
        {{96, 114}, [](QWidget &main) -> QObject * { return new TRicSche(&main); }},
        {{94}, [](QWidget &main) -> QObject * { return new TFSchede(&main); }},
        {{73},
         [](QWidget &main) -> QObject * {
             auto *carrello = new orders::TFCarrello(&main, nullptr);
             carrello->Mostra();
             return carrello;
         }},
    };
    QStringList faults;
    for (const Caso &caso : casi) {
        // One parent for each case, destroyed at the end of the round with the windows made under
        // it, so no case finds the window of an earlier one. `quiet` is declared after it and
        // therefore ends first.
        QWidget main;
        ui::DialogScript quiet;
        QObject *finestra = nullptr;
        try {
            finestra = caso.apri(main);
        } catch (const ui::ScriptError &) {
            // The search stopped halfway, so there is no window to print from and the case ends
            // here. It is named by its first code. A message without a question, handled just
            // below, is a fault as well, but the reports are still made.
            faults << QStringLiteral("%1 search asked a question").arg(caso.codici.front());
            continue;
        }
        if (!quiet.Shown().empty())
            faults << QStringLiteral("%1 search said: %2")
                          .arg(caso.codici.front())
                          .arg(quiet.Texts().join(u'|'));
        for (int code : caso.codici) {
            app::ReportContext context;
            context.owner = finestra;
            context.codiceReport = code;
            app::ReportJob job;
            try {
                job = app::OpenReport(code, context);
            } catch (const db::Error &error) {
                // Here a refusal is a fault, unlike in the test that goes through all the codes:
                // the window is open and its search has run, so the report has what it needs.
                faults << QStringLiteral("%1 not made: %2").arg(code).arg(error.Message());
                continue;
            } catch (const rep::Error &error) {
                faults << QStringLiteral("%1 not made: %2").arg(code).arg(error.Message());
                continue;
            }
            std::vector<rep::Report *> reports;
            if (job.report) reports.push_back(job.report);
            if (job.composite) reports = job.composite->reports;
            for (rep::Report *report : reports) {
                // Checked twice, as designed and as printed on its pages. The first sees each
                // element in its place, the second what the run makes of it.
                QStringList found = LayoutFaults(*report) + LayoutFaults(rep::Prepare(*report));
                // Only for the listed codes, since in other lists a number set to the right may be
                // a quantity or a document number, which rightly has no amount mask.
                if (kSoloImporti.contains(code)) found += UnmaskedNumbers(*report);
                for (const QString &fault : found)
                    faults << QStringLiteral("%1 %2 %3").arg(code).arg(report->Title(), fault);
                if (kDataInPiede.contains(code) && !DataInPiede(*report))
                    faults << QStringLiteral("%1 no day in the page footer").arg(code);
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// A run whose totals add a band it printed none of: totals that add nothing, with each way of
// leaving the rows out.
TEST(LayoutCheckTest, TotalsOverABandThatPrintedNoneOfItsRowsAreFound)
{
    // `righe` changes the detail band before the run and `atteso` tells whether the fault must
    // appear. Two cases that print no visible row differ on purpose: rows kept back are a fault,
    // rows printed with nothing in them are not.
    const struct {
        const char *nome;
        std::function<void(rep::Band &)> righe;
        bool atteso;
    } casi[] = {
        {"rows printed", [](rep::Band &) {}, false},
        {"every row kept back",
         [](rep::Band &b) { b.BeforePrint = [](rep::PrintContext &c) { c.printBand = false; }; }, true},
        {"some rows kept back (a filter)",
         [](rep::Band &b) {
             b.BeforePrint = [](rep::PrintContext &c) {
                 // The source holds the amounts 1 and 2, so the first row is kept back and the
                 // second printed. One printed row is enough for the total to stand for something.
                 c.printBand = c.rows->Value(QStringLiteral("IMPORTO")).toInt() > 1;
             };
         },
         false},
        {"rows that draw nothing",
         [](rep::Band &b) {
             // The rows still pass through the run, since printBand is never set to false; they
             // just have no height and no visible element. This is how a report that shows only
             // totals is laid out.
             for (const auto &element : b.Elements())
                 element->SetVisible(false);
             b.SetHeight(0);
         },
         false},
    };
    for (const auto &caso : casi) {
        // Two rows, made before the report that reads them so that they outlive it. The sum in the
        // summary band refers to their one column, IMPORTO.
        rep::TableSource righe({{{QStringLiteral("IMPORTO"), 1}}, {{QStringLiteral("IMPORTO"), 2}}});
        rep::Report report;
        rep::Band &dettaglio = report.SetDetail(&righe, 5);
        dettaglio.Add<rep::DataField>(QStringLiteral("Importo"), 0, 0, 30, 4.5, QStringLiteral("IMPORTO"));
        report.AddBand(rep::BandKind::Summary, 6)
            .Add<rep::Expression>(QStringLiteral("Totale"), 0, 0, 30, 4.5, QStringLiteral("SUM(IMPORTO)"));
        // Applied once the field is in the band, because one case goes through the band's elements
        // to hide them and would find none if it ran earlier.
        caso.righe(dettaglio);
        // The rows are kept back by handlers that act only during a run, so the fault can be seen
        // only on the prepared pages and not on the design.
        const QStringList faults = LayoutFaults(rep::Prepare(report));
        // Looks for this one fault among those found and compares its presence with what is
        // expected. Other layout faults do not decide the result, though they are printed when it
        // fails.
        EXPECT_EQ(faults.join(u'|').contains(QStringLiteral("which printed none of its rows")), caso.atteso)
            << caso.nome << ": " << faults.join(u'\n').toStdString();
    }
}

// A small archive with two registered documents, an order and a job-site invoice, and the
// reports that print the document chosen in "Ricerca Documenti", made as its menu entries make
// them: the print manager the entry opens is the report's owner.
class ReportLayoutDocumentTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        // The base archive comes first: the statements and records below go into its tables and
        // use its data module.
        ArchivioTest::SetUp();
        // The models are added before the settings that name them by code. The order registered
        // below uses the model OR.
        Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE) VALUES ('OR', 'Ordine')"));
        Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE) VALUES ('IM', 'Impegno')"));
        Setting(QStringLiteral("MODELLOORD"), QStringLiteral("OR"));
        Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IM"));
        Setting(QStringLiteral("MODELLOCOMMESSA"), QStringLiteral("FT"));
        Setting(QStringLiteral("GESTIONEPERSONALE"), QStringLiteral("S"));
        app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
        // The order has the serial 11 and the invoice 12. The article lines below are tied to them
        // by `serieprima`, one to the order and two to the invoice, and the tests choose a
        // document by the same number.
        Registra(Doc{.protocollo = 1, .serieprima = 11, .documento = QStringLiteral("OR"), .numDoc = 1});
        Registra(
            Doc{.protocollo = 2, .serieprima = 12, .codSub = 11, .numDoc = 2, .data = QDate(2026, 3, 4)});
        Registra(Mov{.seriemag = 1, .serieprima = 11, .colli = 2, .confezione = 3, .unitario = 50});
        Registra(Mov{.seriemag = 2, .serieprima = 12, .colli = 1, .confezione = 4, .unitario = 40});
        Registra(Mov{.seriemag = 3, .serieprima = 12, .codArt = 101, .colli = 5, .unitario = 2});
        Exec(QStringLiteral("UPDATE FATTURE SET MEMO = 'Consegna al mattino' WHERE SERIEPRIMA = 12"));
        // A customer's name as long as the archive holds, so that a box that cuts it shows.
        Exec(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = 'Bianchi Mario Impianti Elettrici Civili e "
                            "Industriali Società a responsabilità l' WHERE COD_CLI = 10"));
        // The models were inserted by direct statements, which a dataset already open does not
        // notice. Refreshing it makes OR and IM known to the windows that look models up there.
        m_dati->Modelli->Refresh();
    }

    // The same arrangement as in the other fixture: capture first, register after, restore at the
    // end. This suite has its own copy, so each of the two can run alone or after the other.
    static void SetUpTestSuite()
    {
        s_before = std::make_unique<Registrations>();
        shell::RegisterSubsystems();
    }
    static void TearDownTestSuite()
    {
        s_before->Restore();
        s_before.reset();
    }
    static inline std::unique_ptr<Registrations> s_before;
};

// Searches depth first, in the order the menu shows its entries, and compares the whole text. An
// entry that opens a submenu is compared itself before its submenu is entered. Returns null when
// nothing matches.
QAction *VoceMenu(QMenu *menu, const QString &testo)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == testo) return a;
        if (a->menu() != nullptr)
            if (QAction *trovata = VoceMenu(a->menu(), testo)) return trovata;
    }
    return nullptr;
}

TEST_F(ReportLayoutDocumentTest, ReportsOfTheChosenDocumentKeepTheirTextsApartAndOnThePage)
{
    struct Caso {
        int codice;
        const char *voce;
        int serieprima; // the document chosen in the list
    };
    // The goods check is tried on the order, serial 11; the others on the invoice, serial 12,
    // which carries the annotation written in the set-up.
    const QList<Caso> casi = {
        {68, "Stampa Annotazioni", 12},
        {70, "Modulo Inventario", 12},
        {71, "Articoli Disponibili", 12},
        {74, "Controllo Merce in Arrivo", 11},
        {147, "Stampa Estratto Conto Cantiere", 12},
    };
    QStringList faults;
    for (const Caso &caso : casi) {
        auto ricerca = std::make_unique<TRicDoc>(nullptr);
        ricerca->show();
        // The click that follows is sent as a real mouse event, so the window has to be up and
        // active first. If it never becomes active, the test stops here instead of failing later
        // for an unclear reason.
        ASSERT_TRUE(test::Activated(ricerca.get()));
        QTest::mouseClick(ricerca->BitBtn1, Qt::LeftButton);
        // Moves the list to the wanted document, as a user would by selecting it, since the menu
        // entry acts on the current row. The test for the end keeps the loop finite if the
        // document is not listed.
        ricerca->Query1->First();
        while (!ricerca->Query1->Eof() &&
               ricerca->Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger() != caso.serieprima)
            ricerca->Query1->Next();
        QAction *voce = VoceMenu(ricerca->PopupMenu1, QString::fromUtf8(caso.voce));
        ASSERT_NE(voce, nullptr) << caso.voce;
        // Opening the menu by hand would send this signal, and the entries are enabled or disabled
        // in answer to it. The test triggers the entry without opening the menu, so it sends the
        // signal itself, before asking whether the entry is enabled.
        emit ricerca->PopupMenu1->aboutToShow();
        // Triggering a disabled action does nothing, so no dialog would open. The case is reported
        // as not offered and the next one goes on.
        if (!voce->isEnabled()) {
            faults << QStringLiteral("%1 not offered").arg(caso.codice);
            continue;
        }
        bool fatto = false;
        ui::ModalDriver driver;
        // Registered before the entry is triggered: the dialog is modal, so trigger() returns only
        // once it has closed, and the checks must run from inside while it is open. The context is
        // taken from the dialog itself, with the document it was opened on.
        driver.Expect<TQRDialog>([&](TQRDialog &dialogo) {
            app::ReportContext contesto = dialogo.Contesto();
            contesto.owner = &dialogo;
            contesto.codiceReport = caso.codice;
            try {
                const app::ReportJob job = app::OpenReport(caso.codice, contesto);
                std::vector<rep::Report *> reports;
                if (job.report) reports.push_back(job.report);
                if (job.composite) reports = job.composite->reports;
                for (rep::Report *report : reports)
                    for (const QString &fault : LayoutFaults(*report) + LayoutFaults(rep::Prepare(*report)))
                        faults << QStringLiteral("%1 %2 %3").arg(caso.codice).arg(report->Title(), fault);
                fatto = !reports.empty();
            } catch (const db::Error &error) {
                faults << QStringLiteral("%1 not made: %2").arg(caso.codice).arg(error.Message());
            } catch (const rep::Error &error) {
                faults << QStringLiteral("%1 not made: %2").arg(caso.codice).arg(error.Message());
            }
            // Placed after the handlers, so the dialog closes whether the report was made or
            // refused. Left open, it would keep trigger() from returning.
            dialogo.reject();
        });
        voce->trigger();
        // Also catches a dialog that never appeared, in which case the function above did not run
        // and `fatto` kept its first value. A report that was refused adds this line to its own
        // message.
        if (!fatto) faults << QStringLiteral("%1 not made").arg(caso.codice);
        if (!driver.Errors().isEmpty())
            faults << QStringLiteral("%1 %2").arg(caso.codice).arg(driver.Errors().join(u'|'));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Reports printed from a window that holds one record or run: the document form on a registered
// document, the sales report of the tills, the supplier's purchase statistics. The window is the
// report's owner, as when its "Stampa" opens the print manager.
TEST_F(ReportLayoutDocumentTest, ReportsOfAnOpenRecordKeepTheirTextsApartAndOnThePage)
{
    struct Caso {
        int codice;
        std::function<QObject *(QWidget &)> apri;
    };
    const QList<Caso> casi = {
        {115,
         [this](QWidget &main) -> QObject * {
             ui::DialogScript quiet;
             warehouse::ApriDocumento(&main, *m_dati, 11, 1); // the order: the invoice is a job site's
             // The call above returns nothing used here, so the form is looked for among the
             // children of `main`. Null tells the loop that no form was opened.
             const auto forms = main.findChildren<TFDocumenti *>();
             return forms.isEmpty() ? nullptr : forms.first();
         }},
        {97,
         [this](QWidget &main) -> QObject * {
             // A repair card of a service centre that asks for a report, back from outside.
             Exec(QStringLiteral("INSERT INTO PRODFINITI (MODELLO, MARCA) VALUES ('TV100', 'Sony')"));
             Exec(QStringLiteral("INSERT INTO ASSISTENZE (CODICE, NOME, CODICELAB, CREAREFERTO, TIPOREFERTO) "
                                 "VALUES ('SONY', 'Centro Sony', 'L01', 'S', 'Sony')"));
             Exec(QStringLiteral(
                 "INSERT INTO SCHEDE (SERIEPRIMA, SERIESCARICO, NUMERO, ANNO, COD_ART, COD_CLI, COD_ASS, "
                 "STATO_LAV, TIPO_INT, ENTRATA, USCITA, FUORISEDE, MATRICOLA) VALUES (101, 0, 1, 2026, "
                 "'TV100', 10, 'SONY', 'AC', 'G', '2026-03-01', '2026-03-20', 'S', 'M1')"));
             auto *ricerca = new TRicSche(&main);
             // A click and not setChecked(), so that the handlers of the box run as they do for a
             // user. The card has to be in the table by then, because it is what the filter should
             // find.
             ricerca->CheckBox2->click(); // "Schede da refertare"
             return ricerca;
         }},
        {99,
         [this](QWidget &main) -> QObject * {
             // The order's due date, presented to the bank in batch 5.
             Exec(QStringLiteral(
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (7, 'Portafoglio', "
                 "'Sottoconti', 'Patrimoniale')"));
             Exec(QStringLiteral(
                 "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (701, 7, 'Banca Uno Sbf')"));
             // The rows refer to one another: group 7 holds the account 701, the setting names
             // group 7, and the due date names 701 as its bank and 5 as its batch. All are written
             // before the window opens, so its first reading finds them.
             Setting(QStringLiteral("MASTROEFFETTI"), 7);
             Exec(QStringLiteral(
                 "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, IMPORTO, "
                 "TIPOSCADENZA, DISTINTA, BANCA, DATAPRESENTAZIONE) VALUES (900100, 1, 11, '2026-04-01', "
                 "100, 0, 'Riba', 5, 701, '2026-03-10')"));
             auto *presentazioni = new TFPresentazioni(&main);
             presentazioni->show();
             presentazioni->RadioButton2->setChecked(true); // the batches presented
             return presentazioni;
         }},
        {90, [](QWidget &main) -> QObject * { return new pos::TFRapporto(&main, pos::Periferica::Casse); }},
        {100,
         [](QWidget &main) -> QObject * {
             auto *statistica = new TFOrdiFor(&main);
             statistica->show();    // empties the local statistics table
             FOrdiFor = statistica; // as its "Conferma" leaves it while the print manager is open
             return statistica;
         }},
    };
    QStringList faults;
    for (const Caso &caso : casi) {
        auto *main = new QWidget; // closed with the other windows
        QObject *finestra = caso.apri(*main);
        // A null window cannot own a report, so the case is noted and left. The others still run.
        if (finestra == nullptr) {
            faults << QStringLiteral("%1: its window did not open").arg(caso.codice);
            continue;
        }
        app::ReportContext context;
        context.owner = finestra;
        context.codiceReport = caso.codice;
        try {
            const app::ReportJob job = app::OpenReport(caso.codice, context);
            std::vector<rep::Report *> reports;
            if (job.report) reports.push_back(job.report);
            if (job.composite) reports = job.composite->reports;
            // An opener that returns without an error but also without a report would leave the
            // loop below with nothing to check, and the case would pass unseen. This makes it a
            // fault.
            if (reports.empty()) faults << QStringLiteral("%1 not made").arg(caso.codice);
            for (rep::Report *report : reports)
                for (const QString &fault : LayoutFaults(*report) + LayoutFaults(rep::Prepare(*report)))
                    faults << QStringLiteral("%1 %2 %3").arg(caso.codice).arg(report->Title(), fault);
        } catch (const db::Error &error) {
            faults << QStringLiteral("%1 not made: %2").arg(caso.codice).arg(error.Message());
        } catch (const rep::Error &error) {
            faults << QStringLiteral("%1 not made: %2").arg(caso.codice).arg(error.Message());
        }
    }
    // The global was set by hand for the purchase statistics. It is cleared so that a later test
    // does not take that window for an open one.
    FOrdiFor = nullptr;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
} // namespace test
