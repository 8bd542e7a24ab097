// The openers' shared pieces: the report catalogue against the registered openers, the common
// opener, the document line and the subtitles of document lists, and reports bound to a calling
// window's rows.

#include "PrintFixture.h"

#include "masterdata/Agenti.h"
#include "masterdata/Articoli.h"
#include "masterdata/Calendario.h"
#include "masterdata/Clienti.h"
#include "masterdata/CodMag.h"
#include "masterdata/Condizioni.h"
#include "masterdata/Depositi.h"
#include "masterdata/Fornitori.h"
#include "masterdata/Imballi.h"
#include "masterdata/Iva.h"
#include "masterdata/Mastri.h"
#include "masterdata/Misure.h"
#include "masterdata/Pagamenti.h"
#include "masterdata/Posizioni.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RClienti.h"
#include "masterdata/Raee.h"
#include "masterdata/RepArt.h"
#include "masterdata/RepCodici.h"
#include "masterdata/RepPromozioni.h"
#include "masterdata/RepSoggetti.h"
#include "masterdata/Sottoconti.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Prepared.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/Openers.h"
#include "printing/RDialog.h"
#include "printing/ReportCatalogue.h"
#include "printing/Stampa.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

using namespace printtest;
using printing::Uscita;

namespace {

// Codes that only these tests register.
constexpr int CodiceComune = 170;   // the common opener on a report form of the tests
// Both codes lie above 162, where the catalogue ends, so they cannot collide with a real report
// and the loop over the registered openers does not reach them.
constexpr int CodiceFinestra = 171; // a list printed from a window that is not open

// The class of the first report form an opener created under `owner`, without its namespace.
QString FormaCreata(const QObject &owner)
{
    // Only direct children are searched, because the opener makes its form under the context's
    // owner. The dynamic type is read through typeid, so the name is that of the concrete form and
    // not of ReportForm.
    for (const QObject *child : owner.children()) {
        if (const auto *form = dynamic_cast<const printing::ReportForm *>(child)) {
            int status = 0;
            char *demangled = abi::__cxa_demangle(typeid(*form).name(), nullptr, nullptr, &status);
            const QString name = QString::fromLatin1(status == 0 ? demangled : typeid(*form).name());
            // The demangler allocates its result with malloc, so it is released with free, after
            // the text has been copied. On failure the pointer is null, which free accepts, and
            // the raw type name is used.
            std::free(demangled);
            // Keeps what follows the last colon. A name without a namespace has no colon, so the
            // search gives -1 and the whole name is taken from position 0.
            return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
        }
    }
    // An empty name means that no form was made. It also equals Forma() in the rows that print
    // directly and have no form.
    return {};
}

// A two-line list of customers whose IBAN column is bound, as a form would have it, to the rows
// of another window.
class TRepNomi : public printing::ReportForm {
public:
    explicit TRepNomi(QObject *owner) : ReportForm(owner)
    {
        // These values are a marker: if either shows up in a printed list, a field was still
        // reading the wrong rows.
        altri.SetRows({{{"NOMINATIVO", "Altra finestra"}, {"IBAN", "IT00ALTRA"}}});
        QuickRep1.SetTitle(QStringLiteral("Elenco Nomi"));
        QuickRep1.Description() = QStringList{QStringLiteral("Elenco Nomi"), QStringLiteral("Clienti")};
        QuickRep1.Page().SetSize(150, 100);
        QuickRep1.AddBand(rep::BandKind::PageHeader, 6).Add<rep::Label>("TestaPagina", 0, 0, 100, 5);
        rep::Band &detail = QuickRep1.SetDetail(&altri, 5);
        detail.Add<rep::DataField>("Nome", 0, 0, 60, 4, "NOMINATIVO");
        // This field gets a source of its own, while Nome has none and follows the band. Rebinding
        // therefore has to reach the field as well as the detail band.
        detail.Add<rep::DataField>("Iban", 70, 0, 60, 4, "IBAN").SetSource(&altri);
        QuickRep1.AddBand(rep::BandKind::PageFooter, 6).Add<rep::Label>("PiediPagina", 0, 0, 100, 5);
    }
    rep::TableSource altri;
};

// Becomes null by itself when the form is deleted, which lets a test check that the form went away
// with its dialog.
QPointer<TRepNomi> RepNomi;

QString Testo(rep::Report &report)
{
    const rep::PreparedReport prepared = rep::Prepare(report);
    QString text;
    for (const auto &page : prepared.pages)
        text += rep::PageText(page);
    return text;
}

class OpenersTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // The two test codes are registered together, so checking the first is enough. The
        // registry lasts beyond this test and the next one finds them there.
        if (!app::IsRegistered(CodiceComune)) {
            printing::RegisterForm<TRepNomi>(CodiceComune, &RepNomi);
            // The form is made first and the window is looked up afterwards. Here the lookup is
            // given no window and refuses, so the opener ends with an error and never returns a
            // job.
            printing::RegisterReport(CodiceFinestra, [](const app::ReportContext &context) {
                auto *form = printing::CreaReport<TRepNomi>(context);
                printing::Rilega(*form, printing::FinestraAperta(nullptr, QStringLiteral("Classi")),
                                 {QStringLiteral("Nome")});
                return form->Job();
            });
        }
        // Each group of reports is registered separately, so each is tested by one code of its
        // own.
        if (!app::IsRegistered(1)) masterdata::RegisterCodeTableReports();
        if (!app::IsRegistered(11)) masterdata::RegisterSubjectReports();
        if (!app::IsRegistered(14)) masterdata::RegisterArticleReports();
        if (!app::IsRegistered(20)) masterdata::RegisterPriceReports();
    }
};

TEST(ReportCatalogue, EveryCodeUpTo162HasARowUnlessItPrintsNothing)
{
    // The range goes past 162 on purpose. Codes 163 to 170 must have no row, just like the codes
    // within the range that print nothing.
    for (int code = 0; code <= 170; ++code) {
        const printing::VoceCatalogo *voce = printing::VoceReport(code);
        EXPECT_EQ(voce != nullptr, code <= 162 && !app::IsCodeWithoutReport(code)) << code;
        if (voce) {
            EXPECT_EQ(voce->codice, code);
        }
    }
    const auto noop = [](const app::ReportContext &) { return app::ReportJob{}; };
    // These codes print nothing. Both the printing layer and the registry beneath it must refuse
    // an opener for them, so neither can be used to get round the other.
    for (int code : {0, 21, 24, 28, 33, 34, 142}) {
        EXPECT_THROW(printing::RegisterReport(code, noop), std::logic_error) << code;
        EXPECT_THROW(app::RegisterReport(code, noop), std::logic_error) << code;
    }
}

TEST(ReportCatalogue, RowsCarryFormsRoutesAndDescriptions)
{
    struct Caso {
        int codice;
        QString opener, forma;
        Uscita uscita;
        QStringList descrizione; // empty: not recorded
        QString titolo;
        bool testiPagina, leggeCodice;
    };
    // The sample covers the four kinds of output: an ordinary report, copies, a composite and
    // direct printing. It also has rows with and without a description, page texts and the reading
    // of the code.
    const QList<Caso> casi{
        {7, "ReportReparti", "TRepCat", Uscita::Report, {}, {}, true, false},
        {52,
         "ReportVariazioni",
         "TRepArt",
         Uscita::Report,
         {"Elenco Articoli di Magazzino", " "},
         "Elenco Articoli",
         true,
         false},
        {71,
         "ReportConsegna",
         "TRepCons",
         Uscita::Report,
         {"Articoli disponibili", "da consegnare ai Clienti"},
         "Articoli disponibili da consegnare",
         true,
         true},
        {78, "ReportCmr", "TRepCmr2", Uscita::Copie, {}, {}, true, false},
        {89,
         "ReportRicevuta",
         "TRepRic",
         Uscita::Report,
         {"Attestazione ", "Versamento Acconti"},
         "Ricevuta acconti versati",
         false,
         false},
        {90,
         "ReportRapporto",
         "TRepVGen",
         Uscita::Composito,
         {"Rapporto Venduto", "Casse"},
         "Chiusura Giornata",
         true,
         true},
        {95,
         "ReportSelezione",
         "TRepSGen",
         Uscita::Composito,
         {"Rapporto Periodico", "Venduto"},
         "Rapporto Periodico",
         true,
         true},
        {115,
         "ReportSchedaCliente",
         "TRepSchCli",
         Uscita::Report,
         {"Scheda Cliente", "Nominativo"},
         "",
         true,
         false},
        {118, "ReportModello2Prep", "", Uscita::Diretta, {}, {}, true, false},
        {123,
         "ReportInvio",
         "TRepVar",
         Uscita::Report,
         {"Lista Articoli Trasmessi", "Data Riferimento"},
         "Lista Articoli Inviati",
         true,
         false},
        {144,
         "ReportColli",
         "TRepCol",
         Uscita::Report,
         {"Stampa Segnacolli", "Borderò"},
         "Stampa Segnacolli Borderò",
         false,
         false},
        {148,
         "ReportOpChi",
         "TRepPer",
         Uscita::Report,
         {"Registro Cassa", ""},
         "Registro Cassa Periodo",
         true,
         true},
        {151,
         "ReportCatalogo",
         "TRepCata",
         Uscita::Report,
         {"Catalogo Prodotti", ""},
         "Catalogo Prodotti",
         false,
         false},
        {162, "ReportLisCarPrep", "", Uscita::Diretta, {"Lista di Carico Magazzino", ""}, "", false, false},
    };
    for (const Caso &caso : casi) {
        const printing::VoceCatalogo *voce = printing::VoceReport(caso.codice);
        ASSERT_NE(voce, nullptr) << caso.codice;
        EXPECT_EQ(voce->opener, caso.opener) << caso.codice;
        EXPECT_EQ(voce->Forma(), caso.forma) << caso.codice;
        EXPECT_EQ(voce->uscita, caso.uscita) << caso.codice;
        // What counts is whether the list is empty, not whether its texts are. Code 148 has a
        // blank second line and is still described, while code 78 has no lines at all and is not.
        EXPECT_EQ(voce->descritto, !caso.descrizione.isEmpty()) << caso.codice;
        EXPECT_EQ(voce->descrizione, caso.descrizione) << caso.codice;
        EXPECT_EQ(voce->titolo, caso.titolo) << caso.codice;
        EXPECT_EQ(voce->testiPagina, caso.testiPagina) << caso.codice;
        EXPECT_EQ(voce->leggeCodice, caso.leggeCodice) << caso.codice;
    }
    // The form of row 90 is TRepVGen although Rapportino comes first in this list, so Forma()
    // cannot be replaced by taking the first entry.
    EXPECT_EQ(printing::VoceReport(90)->forme,
              (QStringList{"Rapportino", "TRepVGen", "TRepVRep", "TRepVFam", "TRepVArt", "TRepVCos"}));
}

// Every registered opener makes the form of its row, with the row's description lines and title
// where the catalogue records them. Openers that print a window's rows run with the window open.
TEST_F(OpenersTest, RegisteredOpenersMakeTheFormsOfTheirRows)
{
    // The windows are never shown but have to exist while the openers run, since those that print
    // a window's rows look for it. The vector keeps them until the test ends.
    std::vector<std::unique_ptr<QWidget>> editors;
    editors.emplace_back(new TFPagamenti(nullptr));
    editors.emplace_back(new TFIva(nullptr));
    editors.emplace_back(new TFMisure(nullptr));
    editors.emplace_back(new TFImballi(nullptr));
    editors.emplace_back(new TFPosizioni(nullptr));
    editors.emplace_back(new TFDepositi(nullptr));
    editors.emplace_back(new TFCodMag(nullptr));
    editors.emplace_back(new TFMastri(nullptr));
    editors.emplace_back(new TFSottoconti(nullptr));
    editors.emplace_back(new TFRaee(nullptr));
    editors.emplace_back(new TFClienti(nullptr));
    editors.emplace_back(new TFFornitori(nullptr));
    editors.emplace_back(new TFAgenti(nullptr));
    editors.emplace_back(new TFArticoli(nullptr));
    editors.emplace_back(new TFCondizioni(nullptr));
    editors.emplace_back(new TFCalendario(nullptr));
    editors.emplace_back(new TRClienti(nullptr));
    editors.emplace_back(new TRArticoli(nullptr));
    int checked = 0;
    for (int code = 1; code <= 162; ++code) {
        if (!app::IsRegistered(code)) continue;
        // A new owner for each code means that FormaCreata can find only the form of this round,
        // which is deleted with the owner at the end of it.
        QObject owner;
        app::ReportContext context;
        context.owner = &owner;
        context.codiceReport = code;
        app::ReportJob job;
        try {
            job = app::OpenReport(code, context);
        } catch (const db::Error &error) {
            // Lists of a search's result need the search run first, the transport list its
            // printing date: refused, nothing made.
            EXPECT_FALSE(error.Message().isEmpty()) << code;
            // A refusal has to come before the form is made, otherwise an unused form would be
            // left under the owner.
            EXPECT_EQ(FormaCreata(owner), QString()) << code;
            continue;
        } catch (const rep::Error &error) {
            // Document layouts print from a document's print dialog: refused without one.
            EXPECT_EQ(error.Message(), QStringLiteral("Nessun documento da stampare.")) << code;
            EXPECT_EQ(FormaCreata(owner), QString()) << code;
            continue;
        }
        const printing::VoceCatalogo &voce = *printing::VoceReport(code);
        EXPECT_EQ(FormaCreata(owner), voce.Forma()) << code;
        // The job and the row have to agree in both directions: a direct or composite job where
        // the row says so, and none elsewhere.
        EXPECT_EQ(job.direct != nullptr, voce.uscita == Uscita::Diretta) << code;
        EXPECT_EQ(job.composite != nullptr, voce.uscita == Uscita::Composito) << code;
        if (voce.descritto && job.report) {
            EXPECT_EQ(job.report->Description(), voce.descrizione) << code;
            EXPECT_EQ(job.report->Title(), voce.titolo) << code;
        }
        ++checked;
    }
    // Refused codes skip the checks above. The minimum keeps the test from passing when every
    // opener refuses.
    EXPECT_GE(checked, 11);
}

TEST_F(OpenersTest, CommonOpenerKeepsTheFormAndShowsItsDescription)
{
    // With these three settings the page heading is the company name with a space in front, which
    // is the text expected in the dialog below.
    SetSetting("StampaLogo", "S");
    SetSetting("Testata", "Ragione Sociale");
    SetSetting("User_Name", "Ditta Prova");
    ui::ModalDriver driver;
    // The function runs while the dialog is open inside StampaReport, which is the only time when
    // the form exists and can be examined.
    driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
        EXPECT_EQ(dialog.Label1->text(), "Elenco Nomi");
        EXPECT_EQ(dialog.Label2->text(), "Clienti");
        ASSERT_FALSE(RepNomi.isNull());
        EXPECT_EQ(RepNomi->parent(), &dialog);
        EXPECT_EQ(RepNomi->QuickRep1.Get<rep::Label>("TestaPagina").Text(), " Ditta Prova");
        EXPECT_TRUE(dialog.BitBtn2->isEnabled());
        // Closes the dialog. StampaReport waits for it and would not return otherwise.
        dialog.BitBtn3->click();
    });
    printing::StampaReport(nullptr, CodiceComune);
    EXPECT_TRUE(RepNomi.isNull()); // freed with the dialog
}

// A report that cannot be made is explained with no print manager shown behind the message.
// A window not open is named; an open window whose list was not searched yet has nothing to print.
TEST_F(OpenersTest, WindowNotOpenStopsTheReport)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    printing::StampaReport(nullptr, CodiceFinestra);
    EXPECT_EQ(script.Texts(), QStringList{"Aprire \"Classi\" per stampare."});
    // The error must be raised before the print manager appears, so the message is the only thing
    // shown and nothing reaches the list of prints.
    EXPECT_EQ(driver.ShownForms(), QStringList{});
    EXPECT_TRUE(m_prints.empty());

    // The query has its SQL but is not opened, as in a window where no search has been run.
    db::Query chiusa(m_dati->Database2);
    chiusa.SetSQL(QStringLiteral("select * from clienti"));
    EXPECT_THROW(printing::FinestraAperta(&chiusa, QStringLiteral("Clienti")), db::Error);
    // The query is closed in both cases, so only `aperta` decides the message: a window that is
    // not there is named, one that is there has no data to print.
    const struct {
        bool aperta;
        const char *messaggio;
    } casi[] = {{false, "Aprire \"Clienti\" per stampare."}, {true, "Nessun dato da stampare."}};
    for (const auto &caso : casi) {
        try {
            printing::RigheDaStampare(caso.aperta, &chiusa, QStringLiteral("Clienti"));
            // Reached only when no error was raised. The try block is used in place of
            // EXPECT_THROW because the message has to be compared too.
            ADD_FAILURE() << caso.aperta;
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(caso.messaggio));
        }
    }
    chiusa.Open();
    // The addresses are compared to show that both functions hand back the caller's own query and
    // not another one.
    EXPECT_EQ(&printing::FinestraAperta(&chiusa, QStringLiteral("Clienti")), &chiusa);
    EXPECT_EQ(&printing::RigheDaStampare(true, &chiusa, QStringLiteral("Clienti")), &chiusa);
}

// The list prints each row's own values; a column the window's rows lack prints empty.
TEST_F(OpenersTest, ReboundListPrintsTheWindowsOwnRows)
{
    Exec(
        "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, IBAN) VALUES (1, 'Rossi', 'IT60X0542811101000000123456')");
    // The second customer has no IBAN, so the two rows differ in the column that the form had
    // bound elsewhere.
    Exec("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, IBAN) VALUES (2, 'Bianchi', NULL)");
    QObject owner;

    db::Query conIban(m_dati->Database2);
    conIban.SetSQL(QStringLiteral("select nominativo,iban from clienti order by cod_cli"));
    conIban.Open();
    // The form is owned by `owner` and needs no delete.
    auto *form = new TRepNomi(&owner);
    printing::Rilega(*form, conIban, {QStringLiteral("Nome"), QStringLiteral("Iban")});
    QString text = Testo(form->QuickRep1);
    EXPECT_TRUE(text.contains("Rossi")) << text.toStdString();
    EXPECT_TRUE(text.contains("IT60X0542811101000000123456"));
    EXPECT_FALSE(text.contains("IT00ALTRA"));
    EXPECT_FALSE(text.contains("Altra finestra"));

    db::Query senzaIban(m_dati->Database2);
    senzaIban.SetSQL(QStringLiteral("select nominativo from clienti order by cod_cli"));
    senzaIban.Open();
    // A new form is needed because the first is already bound to the other query. Starting from
    // the marker rows shows whether the IBAN field lets go of them.
    form = new TRepNomi(&owner);
    printing::Rilega(*form, senzaIban, {QStringLiteral("Nome"), QStringLiteral("Iban")});
    text = Testo(form->QuickRep1);
    EXPECT_TRUE(text.contains("Bianchi"));
    // A column missing from the query leaves the field empty. It must neither keep its earlier
    // source nor fail.
    EXPECT_FALSE(text.contains("IT60X0542811101000000123456")) << text.toStdString();
    EXPECT_FALSE(text.contains("IT00ALTRA"));

    // A field name that the form itself does not have is an error, unlike a column that the query
    // lacks.
    EXPECT_THROW(printing::Rilega(*form, senzaIban, {QStringLiteral("Manca")}), rep::Error);
}

TEST(OpenerTexts, DocumentLineAndSubtitles)
{
    // The series follows the number without a space, and an empty series adds nothing: 12 and A
    // give "12A", 12 alone stays "12".
    EXPECT_EQ(printing::RigaDocumento("Fattura", "12", "A", "03/05/2026"), "Fattura nr. 12A del 03/05/2026");
    EXPECT_EQ(printing::RigaDocumento("Fattura", "12", "", "03/05/2026"), "Fattura nr. 12 del 03/05/2026");

    printing::DocumentoCercato doc;
    doc.tipoDoc = "Impegnativo";
    doc.numDoc = "7";
    doc.dataDoc = "02/03/2026";
    doc.nominativo = "Rossi";
    doc.aggiuntiva = "Via Roma";
    doc.descrizione = "Impegnativo - Scheda";
    struct Caso {
        int selezionati;
        QString listaCarico, listaTesto;
    };
    // The two lists differ at 0 and 1. With nothing selected the loading list names the current
    // document, while the text list counts "Nr.0". With one selected both name it, but only the
    // loading list adds `aggiuntiva`. From several on, both give the count.
    const QList<Caso> casi{
        {0, "Impegnativo nr. 7 del 02/03/2026 - Rossi Via Roma", "Nr.0 Documenti"},
        {1, "Impegnativo nr. 7 del 02/03/2026 - Rossi Via Roma", "Impegnativo nr. 7 del 02/03/2026 - Rossi"},
        {3, "Nr.3 Documenti", "Nr.3 Documenti"},
    };
    for (const Caso &caso : casi) {
        EXPECT_EQ(printing::SottotitoloListaCarico(doc, caso.selezionati), caso.listaCarico)
            << caso.selezionati;
        EXPECT_EQ(printing::SottotitoloListaTesto(doc, caso.selezionati), caso.listaTesto)
            << caso.selezionati;
    }
    EXPECT_EQ(printing::RigaDocumentoCercato(doc), "Impegnativo nr. 7 del 02/03/2026 - Rossi");
    // This title starts from `descrizione` and not `tipoDoc`, and writes "nr.7" without the space
    // that the other lines have.
    EXPECT_EQ(printing::TitoloConsegnaDocumento(doc), "Impegnativo - Scheda nr.7 del 02/03/2026 - Rossi");
    EXPECT_EQ(printing::SottotitoloDocumento("Ordine Libri", "4", "01/09/2026", "Scuola Media"),
              "Ordine Libri nr. 4 del 01/09/2026 - Scuola Media");
}

TEST_F(OpenersTest, DocumentLineReadsTheHeaderBufferAsTexts)
{
    db::Query testata(m_dati->Database2);
    // rdb$database is Firebird's one-row system table, so the query yields a single header without
    // any document tables. The casts give a real number and a real date, so the test covers their
    // conversion: 2026-05-03 has to read 03/05/2026.
    testata.SetSQL(QStringLiteral("select cast('Fattura' as varchar(20)) as tipo, 15 as numero, "
                                  "cast('B' as varchar(1)) as serie, cast('2026-05-03' as date) as data "
                                  "from rdb$database"));
    testata.Open();
    EXPECT_EQ(printing::RigaDocumento(testata), "Fattura nr. 15B del 03/05/2026");
    QObject owner;
    auto *layout = new TRepNomi(&owner);
    const app::ReportJob job = printing::JobDocumento(*layout, testata, QStringLiteral("Rossi Mario"));
    // The job points at the layout's own report, so the layout has to live as long as the job is
    // used. Here `owner` takes care of that.
    EXPECT_EQ(job.report, &layout->QuickRep1);
    // The first line comes from the header row and the second is the holder passed in, in the
    // order in which the print dialog shows them.
    EXPECT_EQ(job.description, (QStringList{"Fattura nr. 15B del 03/05/2026", "Rossi Mario"}));
}

} // namespace
