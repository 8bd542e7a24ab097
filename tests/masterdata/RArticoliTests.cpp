// The article picker's search over articles, code rows and the supplier catalogue, its choice,
// and the article lists 14, 15, 52 and 65 against expected page texts.

#include "ArticoliFixture.h"

#include "app/ReportRegistry.h"
#include "masterdata/ArticoliRegole.h"
#include "masterdata/Icone.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RArticoliRicerca.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include "support/LayoutCheck.h"
#include "support/TestPaths.h"
#include <memory>

namespace {

using masterdata::CampoRicerca;
using masterdata::Criteri;
using masterdata::RicercaArticoli;

// Searches a small seeded article database and checks which result grid was filled, which rows it
// holds and which article and code a choice yields. RicercaTest builds the rows and the
// RicercaArticoli object anew for each test; the tests write settings and preferences before the
// search that must obey them, so the order of those calls matters. Printed lists go from
// app::OpenReport through rep::Prepare to ExpectText, which compares the flattened pages with a
// stored text. Later tests put a TRArticoli form over the same rows and read its grids, partly by
// sending key presses.
QString DocumentText(const rep::PreparedReport &report)
{
    QString text;
    // Page marks count from 1 and are part of the compared text, so a row that slips to another
    // page is a difference even when the rows are the same.
    for (int i = 0; i < report.PageCount(); ++i)
        text += QStringLiteral("--- pagina %1 ---\n").arg(i + 1) + rep::PageText(report.pages[size_t(i)]);
    return text;
}

// Compares with data/<name>.txt; V2K_UPDATE_EXPECTED=1 writes the file instead (review it).
void ExpectText(const rep::PreparedReport &report, const QString &name)
{
    // Only today's date right after "Data " is masked. The same date printed anywhere else stays
    // in the text and must not appear in a stored file.
    const QString path = test::DataDir() + QStringLiteral("/") + name + QStringLiteral(".txt");
    // The footer's day is the day of the run.
    const QString actual = DocumentText(report).replace(
        QStringLiteral("Data ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
        QStringLiteral("Data <oggi>"));
    // An unset or non-numeric variable reads as 0, so nothing but the exact value 1 rewrites the
    // stored text.
    if (qEnvironmentVariableIntValue("V2K_UPDATE_EXPECTED") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        // Writing skips the comparison, so such a run says nothing about whether the pages were
        // right.
        return;
    }
    QFile in(path);
    // An ASSERT leaves only this function. The calling test goes on with its next list, so one
    // missing file does not hide differences in the others.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(in.readAll()).toStdString()) << qPrintable(name);
}

// The searches run on four articles. Code rows are numbered after their article: 10, 11 and 12
// belong to article 1, 20 to article 2, 30 to article 3 and 40 to article 4. The expected results
// below depend on these rows, so a new row whose code or description starts like a tested text
// changes them.
class RicercaTest : public test::ArticoliTest {
protected:
    void SetUp() override
    {
        ArticoliTest::SetUp();
        Articolo(1, QStringLiteral("M100"), QStringLiteral("MARTELLO 500G"), 1);
        Codice(10, 1, QStringLiteral("X-100"), QStringLiteral("<Standard>"), 1);
        Codice(11, 1, QStringLiteral("4006381333931"), QStringLiteral("EAN"));
        Codice(12, 1, QStringLiteral("123"), QStringLiteral("PLU"));
        // The final "S" makes article 2 obsolete: a search for "M" gives M100 alone, and M100 M200
        // once criteri.obsoleti is set. It is also the one article in department 2, which the
        // department cases rely on.
        Articolo(2, QStringLiteral("M200"), QStringLiteral("MARTELLO 1KG"), 2, QStringLiteral("S"));
        Codice(20, 2, QStringLiteral("X-200"), QStringLiteral("<Standard>"), 1);
        Articolo(3, QStringLiteral("C100"), QStringLiteral("CACCIAVITE"), 1);
        // The code holds a literal percent sign, and Q_1 below a literal underscore, both
        // wildcards in SQL LIKE. They let the table cover typed text that contains these
        // characters.
        Codice(30, 3, QStringLiteral("Y%1"), QStringLiteral("<Standard>"), 2);
        // The apostrophes in code and description would end an SQL literal early if the typed text
        // were pasted into the statement.
        Articolo(4, QStringLiteral("A'B"), QStringLiteral("CHIAVE D'ARRESTO"), 1);
        Codice(40, 4, QStringLiteral("Q_1"), QStringLiteral("<Standard>"), 2);
        Exec(QStringLiteral("UPDATE ARTICOLI SET MARCA = 'STANLEY' WHERE COD_ART = 1"));
        // No other text of article 3 starts with "W-7", so finding C100 by it proves that the web
        // code was searched.
        Exec(QStringLiteral("UPDATE ARTICOLI SET ID_WEB = 'W-77' WHERE COD_ART = 3"));
        // This product has the same code as code row 10, which is how a catalogue row leads to
        // article 1. Z-900 and Z-901 match no code row and so stand for products not in the master
        // data.
        Prodotto(QStringLiteral("X-100"), QStringLiteral("MARTELLO CATALOGO"), QStringLiteral("F001"));
        Prodotto(QStringLiteral("Z-900"), QStringLiteral("TRAPANO"), QStringLiteral("F002"));
        Prodotto(QStringLiteral("Z-901"), QStringLiteral("TRAPANO GRANDE"), QStringLiteral("F002"),
                 QStringLiteral("2025-06-01"));
        m_ricerca = std::make_unique<RicercaArticoli>();
    }
    void TearDown() override
    {
        // gtest destroys the fixture's members only after TearDown has ended, so without this
        // reset the search and its queries would outlive whatever the base fixture closes.
        m_ricerca.reset();
        ArticoliTest::TearDown();
    }
    // The distinct codes of the list the search filled, in its order (articles by Id_Art,
    // catalogue rows by Codice).
    QString Trovati()
    {
        db::Query *lista = m_ricerca->Risultato();
        // The dash tells "no list at all" from an open list without rows, which gives an empty
        // text. Cases that expect "" therefore still demand a list.
        if (lista == nullptr) return QStringLiteral("-");
        // Grid 2 holds catalogue rows, which are known by CODICE; grids 1 and 3 hold articles,
        // known by ID_ART.
        const QString campo =
            m_ricerca->GrigliaRisultato == 2 ? QStringLiteral("CODICE") : QStringLiteral("ID_ART");
        QStringList codici;
        // The loop leaves the list at its end, so a test that reads fields after Trovati must
        // first move to a row.
        for (lista->First(); !lista->Eof(); lista->Next()) {
            const QString codice = lista->FieldByName(campo).AsString();
            // Grid 1 has one line per code row. The prefix "M" can bring article 1 three times,
            // for codes 10, 11 and 12, and it still counts as a single M100.
            if (!codici.contains(codice)) codici << codice;
        }
        // The catalogue searched has no order of its own.
        if (m_ricerca->GrigliaRisultato == 2) codici.sort();
        return codici.join(QLatin1Char(' '));
    }
    std::unique_ptr<RicercaArticoli> m_ricerca;
};

// Each row of the table sets its own preferences, runs one search and states the grid and the
// codes expected. Several rows test the fall-backs: an article code that finds nothing is retried
// as a supplier code, then as a web code if those are in use, and last in the catalogue. "Y" thus
// ends at C100 through code row 30, while "Z-9" ends in grid 2.
TEST_F(RicercaTest, SearchesByFieldStrategyAndSettings)
{
    struct Case {
        const char *nome;
        CampoRicerca campo;
        const char *testo;
        // On, article searches fill grid 1, articles with their code rows. Off, they fill grid 3,
        // articles alone, except that the retry by supplier code still ends in grid 1, as "X-1"
        // shows.
        bool compatta;
        bool commercio = false;
        // On, a search without results stays in grid 1 with no rows instead of passing to the
        // catalogue; compare the two "Z-9" rows.
        bool supporto = false;
        // Set for the row that finds "1KG" in the middle of MARTELLO 1KG; the other plain
        // descriptions in the table match from the start.
        bool avanzata = false;
        bool obsoleti = false; // opened by the article form
        // Department 2 with the text "X-" leaves only M200, although X-100 of article 1 matches
        // too. In grid 3 the department has no effect, so "M" gives both articles.
        int reparto = 0;       // extraction mode
        // This member and the next have no default and come last, so a table row must spell out
        // the flags before them.
        int griglia;
        const char *trovati;
    } const cases[] = {
        {"code prefix", CampoRicerca::CodiceArticolo, "M", true, false, false, false, false, 0, 1, "M100"},
        {"obsolete from the form", CampoRicerca::CodiceArticolo, "M", true, false, false, false, true, 0, 1,
         "M100 M200"},
        {"supplier code retry", CampoRicerca::CodiceArticolo, "Y", true, false, false, false, false, 0, 1,
         "C100"},
        {"web code retry", CampoRicerca::CodiceArticolo, "W-7", true, true, false, false, false, 0, 1,
         "C100"},
        {"no web codes: catalogue", CampoRicerca::CodiceArticolo, "W-7", true, false, false, false, false, 0,
         2, ""},
        {"catalogue by code", CampoRicerca::CodiceArticolo, "Z-9", true, false, false, false, false, 0, 2,
         "Z-900 Z-901"},
        {"no catalogue fall-back", CampoRicerca::CodiceArticolo, "Z-9", true, false, true, false, false, 0, 1,
         ""},
        {"plain description prefix", CampoRicerca::Descrizione, "MART", false, false, false, false, false, 0,
         3, "M100"},
        {"plain description anywhere", CampoRicerca::Descrizione, "1KG", false, false, false, true, true, 0,
         3, "M200"},
        {"plain code retries supplier codes", CampoRicerca::CodiceArticolo, "X-1", false, false, false, false,
         false, 0, 1, "M100"},
        {"plain falls back to catalogue", CampoRicerca::Descrizione, "TRAP", false, false, false, false,
         false, 0, 2, "Z-900 Z-901"},
        {"quote is data", CampoRicerca::Descrizione, "CHIAVE D'", true, false, false, false, false, 0, 1,
         "A'B"},
        {"typed underscore is a wildcard", CampoRicerca::CodiceProdotto, "Q_", true, false, false, false,
         false, 0, 1, "A'B"},
        {"typed percent is a wildcard", CampoRicerca::CodiceProdotto, "%100", true, false, false, false,
         false, 0, 1, "M100"},
        {"plain percent", CampoRicerca::CodiceProdotto, "Y%", true, false, false, false, false, 0, 1, "C100"},
        {"PLU code", CampoRicerca::DescrizioneEstesa, "plu123", true, false, false, false, false, 0, 1,
         "M100"},
        {"extended anywhere", CampoRicerca::DescrizioneEstesa, "ARTELLO", true, false, false, false, false, 0,
         1, "M100"},
        {"extended text longer than a code", CampoRicerca::DescrizioneEstesa, "MARTELLO DA CARPENTIERE", true,
         false, false, false, false, 0, 2, ""},
        {"brand by equality", CampoRicerca::Marca, "STANLEY", true, false, false, false, false, 0, 1, "M100"},
        {"brand prefix finds nothing", CampoRicerca::Marca, "STAN", true, false, true, false, false, 0, 1,
         ""},
        {"catalogue code field", CampoRicerca::CodiceSupporto, "Z-90", false, false, false, false, false, 0,
         2, "Z-900 Z-901"},
        {"catalogue description", CampoRicerca::DescrizioneSupporto, "GRANDE", false, false, false, false,
         false, 0, 2, "Z-901"},
        {"catalogue anywhere", CampoRicerca::RicercaEstesa, "900TRAPANO", false, false, false, false, false,
         0, 2, "Z-900"},
        {"department kept in the retry", CampoRicerca::CodiceArticolo, "X-", true, false, false, false, true,
         2, 1, "M200"},
        {"plain: articles not by department", CampoRicerca::CodiceArticolo, "M", false, false, false, false,
         true, 2, 3, "M100 M200"},
    };
    // One RicercaArticoli serves the whole table, so a filter left over from one search would show
    // up as a wrong result in a later row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        // The settings are written for each row, the switched-off ones too, because they stay in
        // force until changed and would otherwise carry over to the next row.
        Preferito(QStringLiteral("CompattaRicerca"), c.compatta);
        Preferito(QStringLiteral("RicercaSupporto"), c.supporto);
        Preferito(QStringLiteral("DescrizioneAvanzata"), c.avanzata);
        Setting(QStringLiteral("GestioneCommercio"), c.commercio ? QStringLiteral("S") : QStringLiteral("N"));
        Criteri criteri;
        criteri.testo = QString::fromUtf8(c.testo);
        criteri.campo = c.campo;
        criteri.obsoleti = c.obsoleti;
        // Extraction and department go together here: 0 means no extraction, and a positive number
        // turns it on.
        criteri.estrazione = c.reparto > 0;
        criteri.reparto = c.reparto;
        m_ricerca->Ricerca(criteri);
        EXPECT_EQ(m_ricerca->GrigliaRisultato, c.griglia);
        EXPECT_EQ(Trovati(), QString::fromUtf8(c.trovati));
    }
}

TEST_F(RicercaTest, TheSharedSuppliersAreReadAgainOnlyWhenTheyChanged)
{
    Exec(QStringLiteral(
        "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (901, 'F901', 'Alfa Srl')"));
    Exec(QStringLiteral(
        "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (902, 'F902', 'Beta Spa')"));
    Criteri criteri;
    criteri.campo = CampoRicerca::Descrizione;
    criteri.testo = QStringLiteral("MART");
    // This is the supplier list shared through Dati, not a copy, so its current row and contents
    // show whether a search has read it again.
    db::Query &fornitori = *Dati->Fornitori;
    // A supplier that is not found gives an empty text, which is what the deletion case expects.
    const auto nome = [&](int codice) {
        return fornitori.Lookup(QStringLiteral("COD_CLI"), QVariant(codice), QStringLiteral("NOMINATIVO"))
            .toString();
    };
    m_ricerca->Ricerca(criteri);
    // Parking the list on 902 serves as the probe. Supplier 901 precedes it both by code and by
    // name, so a list read again and set back to its first row would not stand on 902.
    ASSERT_TRUE(fornitori.Locate(QStringLiteral("COD_CLI"), QVariant(902)));
    // Unchanged: not read again, the list stays on its row.
    m_ricerca->Ricerca(criteri);
    EXPECT_EQ(fornitori.FieldByName(QStringLiteral("COD_CLI")).AsInteger(), 902);
    // Any change of the rows, as another workstation makes it, is read by the next search.
    const struct {
        const char *modifica;
        int codice;
        const char *atteso;
    } casi[] = {
        {"UPDATE FORNITORI SET NOMINATIVO = 'Beta Nuova' WHERE COD_CLI = 902", 902, "Beta Nuova"},
        {"INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (903, 'F903', 'Gamma')", 903, "Gamma"},
        {"DELETE FROM FORNITORI WHERE COD_CLI = 901", 901, ""},
        {"UPDATE FORNITORI SET CITTA = 'Roma' WHERE COD_CLI = 903", 903, "Gamma"},
    };
    // The changes build on one another: supplier 903 must be inserted before the last entry can
    // update it, so the entries cannot be reordered freely.
    for (const auto &caso : casi) {
        Exec(QString::fromUtf8(caso.modifica));
        m_ricerca->Ricerca(criteri);
        EXPECT_EQ(nome(caso.codice), QString::fromUtf8(caso.atteso)) << caso.modifica;
    }
    // The last change leaves the name "Gamma" as it was, so the check in the loop cannot tell
    // whether the list was read again; the new city can.
    EXPECT_EQ(fornitori.Lookup(QStringLiteral("COD_CLI"), QVariant(903), QStringLiteral("CITTA")).toString(),
              QStringLiteral("Roma"));
}

TEST_F(RicercaTest, ASingleRowIsTakenUnlessTheWorkstationAlwaysShowsTheList)
{
    Preferito(QStringLiteral("CompattaRicerca"), true);
    Criteri plu;
    plu.testo = QStringLiteral("PLU123");
    plu.campo = CampoRicerca::DescrizioneEstesa;
    // Article 1 has three code rows, but "PLU123" matches only code row 12. With one row found,
    // SceltaManuale stays false and the row can be taken without asking.
    m_ricerca->Ricerca(plu);
    EXPECT_FALSE(m_ricerca->SceltaManuale);
    m_ricerca->Scegli1();
    EXPECT_EQ(m_ricerca->CodArtScelto, 1);
    // The choice keeps the code row that matched, 12, and not the article's first one, 10.
    EXPECT_EQ(m_ricerca->CodAltScelto, 12);

    RicercaArticoli veloce;
    Preferito(QStringLiteral("RicercaVeloce"), true);
    // The same single row now asks for a choice by hand, because RicercaVeloce is on. The object
    // has run no search under the earlier preference.
    veloce.Ricerca(plu);
    EXPECT_TRUE(veloce.SceltaManuale);

    // An article row gives its first code row.
    Preferito(QStringLiteral("CompattaRicerca"), false);
    Criteri cacciavite;
    cacciavite.testo = QStringLiteral("CACC");
    cacciavite.campo = CampoRicerca::Descrizione;
    veloce.Ricerca(cacciavite);
    // Scegli3 takes its row from grid 3, so the test stops here if the search ended in another
    // grid.
    ASSERT_EQ(veloce.GrigliaRisultato, 3);
    veloce.Scegli3();
    EXPECT_EQ(veloce.CodArtScelto, 3);
    EXPECT_EQ(veloce.CodAltScelto, 30);
}

TEST_F(RicercaTest, CatalogueRowsAreChosenOnlyWhenInTheMasterDataAndFilteredByTheObsoleteDate)
{
    Criteri codice;
    codice.testo = QStringLiteral("X-100");
    codice.campo = CampoRicerca::CodiceSupporto;
    m_ricerca->Ricerca(codice);
    EXPECT_FALSE(m_ricerca->SceltaManuale);
    // Scegli2 goes from product X-100 to the code row with the same code, number 10, and from
    // there to article 1. Its result tells whether there was such a code row.
    EXPECT_TRUE(m_ricerca->Scegli2());
    EXPECT_EQ(m_ricerca->CodArtScelto, 1);
    EXPECT_EQ(m_ricerca->CodAltScelto, 10);

    // The 1 from the earlier choice is cleared by hand, so the 0 expected below shows that a
    // refused choice wrote nothing.
    m_ricerca->CodArtScelto = 0;
    codice.testo = QStringLiteral("Z-900");
    m_ricerca->Ricerca(codice);
    EXPECT_FALSE(m_ricerca->Scegli2()); // not imported: nothing chosen
    EXPECT_EQ(m_ricerca->CodArtScelto, 0);

    // The obsolete date is a date setting; text that is no date sets no filter.
    codice.testo = QStringLiteral("Z-90");
    Setting(QStringLiteral("VISUALIZZAOBSOLETI"), QStringLiteral("S"));
    Setting(QStringLiteral("DataObsoleti"), QStringLiteral("01/01/2026"));
    m_ricerca->Ricerca(codice);
    // Z-901 is dated 1 June 2025, before the setting's 1 January 2026, and drops out; Z-900 was
    // added without a date and stays.
    EXPECT_EQ(Trovati(), QStringLiteral("Z-900"));
    RicercaArticoli altra;
    Setting(QStringLiteral("DataObsoleti"), QStringLiteral("2026' or ''='"));
    altra.Ricerca(codice);
    ASSERT_EQ(altra.GrigliaRisultato, 2);
    // The rows are counted directly on altra, since Trovati reads only m_ricerca. Both Z-900 and
    // Z-901 must be there, as no filter applies.
    int righe = 0;
    for (altra.Query2->First(); !altra.Query2->Eof(); altra.Query2->Next())
        ++righe;
    EXPECT_EQ(righe, 2);
}

TEST_F(RicercaTest, ListsPrintTheArticlesShownChangedAndTheCatalogue)
{
    // Declared before context and job, the owner is destroyed after them, so the pointer in the
    // context stays valid as long as they exist.
    QObject caller;
    app::ReportContext context;
    context.owner = &caller;
    context.headerText = QStringLiteral("Intestazione di prova");
    context.footerText = QStringLiteral("Piede di prova");

    // 15: the rows the picker shows, in its order (articles with code rows: one line per code).
    Preferito(QStringLiteral("CompattaRicerca"), true);
    Criteri martelli;
    martelli.testo = QStringLiteral("MARTELLO");
    martelli.campo = CampoRicerca::Descrizione;
    martelli.obsoleti = true;
    m_ricerca->Ricerca(martelli);
    // OpenReport is not handed the search, yet prints its rows, so lists 15 and 65 must be opened
    // right after the search they are meant to show.
    app::ReportJob job = app::OpenReport(15, context);
    ASSERT_NE(job.report, nullptr);
    ExpectText(rep::Prepare(*job.report), QStringLiteral("report_15"));

    // 65: the catalogue rows shown, landscape.
    Criteri catalogo;
    // "Z" takes in Z-900 and Z-901 and leaves out X-100.
    catalogo.testo = QStringLiteral("Z");
    catalogo.campo = CampoRicerca::CodiceSupporto;
    m_ricerca->Ricerca(catalogo);
    job = app::OpenReport(65, context);
    ASSERT_NE(job.report, nullptr);
    EXPECT_EQ(job.report->Description(),
              (QStringList{QStringLiteral("Elenco Articoli "), QStringLiteral("Database Supporto ")}));
    ExpectText(rep::Prepare(*job.report), QStringLiteral("report_65"));
    // A supplier's name as long as the registry holds prints whole, in its column.
    Exec(QStringLiteral("UPDATE FORNITORI SET NOMINATIVO = ? WHERE COD_CLI = 2"),
         {QStringLiteral("Grossisti Associati Lombardia Utensili Ferramenta")});
    m_dati->Fornitori->Refresh();
    m_ricerca->Ricerca(catalogo);
    job = app::OpenReport(65, context);
    ASSERT_NE(job.report, nullptr);
    // Only the layout is checked here, so the long name needs no stored page text of its own.
    EXPECT_EQ(test::LayoutFaults(rep::Prepare(*job.report)), QStringList());

    // 52: the articles changed since the date.
    Exec(QStringLiteral("UPDATE ARTICOLI SET ULT_VAR = '2026-01-15' WHERE COD_ART IN (2, 4)"));
    // Articles 2 and 4 were just dated 15 January, before this start of 1 February, and so count
    // as not changed.
    context.from = QDate(2026, 2, 1);
    job = app::OpenReport(52, context);
    ASSERT_NE(job.report, nullptr);
    // value(1) gives an empty text when the list is too short, so a missing line fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(job.description.value(1), QStringLiteral("Variazioni dal 01/02/2026"));
    ExpectText(rep::Prepare(*job.report), QStringLiteral("report_52"));

    // 14: the article form's articles.
    masterdata::ArchivioArticoli archivio;
    // The archive is opened before list 14 and stays in scope to the end of the test, because the
    // loop below opens that list again.
    archivio.Apri();
    // A null date removes the start left by list 52, which shares this context.
    context.from = QDate();
    job = app::OpenReport(14, context);
    ASSERT_NE(job.report, nullptr);
    ExpectText(rep::Prepare(*job.report), QStringLiteral("report_14"));
    // The packing's unit and format print under "Imballo Articolo", not under no caption.
    for (const int code : {14, 52}) {
        context.from = code == 52 ? QDate(2026, 2, 1) : QDate();
        job = app::OpenReport(code, context);
        ASSERT_NE(job.report, nullptr);
        // The caption is borrowed from the report and valid only while job keeps it, so it is
        // looked up afresh for each list.
        const rep::Element *titolo = nullptr;
        for (const auto &element : job.report->GetBand(rep::BandKind::ColumnHeader)->Elements())
            if (const auto *label = dynamic_cast<const rep::Label *>(element.get());
                label != nullptr && label->Text() == QLatin1String("Imballo Articolo"))
                titolo = label;
        ASSERT_NE(titolo, nullptr) << code;
        for (const auto &element : job.report->Detail()->Elements())
            if (const auto *campo = dynamic_cast<const rep::DataField *>(element.get());
                campo != nullptr &&
                (campo->Field() == QLatin1String("UNITA") || campo->Field() == QLatin1String("FORMATO"))) {
                // The field's right edge may pass the caption's by at most 0.05, which absorbs
                // rounding: under a caption from 100 to 120, a field ending at 120.04 passes and
                // one ending at 121 does not.
                EXPECT_LE(campo->Left() + campo->Width(), titolo->Left() + titolo->Width() + 0.05)
                    << code << " " << campo->Field().toStdString();
            }
    }
}

} // namespace

namespace {

TEST_F(RicercaTest, RowsShowTheStockOverAllDepositsOrTheReferenceOne)
{
    Exec(QStringLiteral("INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (1, 1, 5)"));
    Exec(QStringLiteral("INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (1, 2, 7)"));
    Criteri criteri;
    criteri.testo = QStringLiteral("M1");
    // Both forms of the article list are tried, since the stock has to come out the same in grid 1
    // and in grid 3.
    for (const bool compatta : {true, false}) {
        SCOPED_TRACE(compatta);
        Preferito(QStringLiteral("CompattaRicerca"), compatta);
        // The first pass leaves this setting at "S", so it is put back here. MagRif is still 2 in
        // the second pass, and the total of 12 shows that it counts only together with
        // GiacenzaUnita.
        Setting(QStringLiteral("GiacenzaUnita"), QStringLiteral("N"));
        m_ricerca->Ricerca(criteri);
        ASSERT_NE(m_ricerca->Risultato(), nullptr);
        // Deposits 1 and 2 hold 5 and 7, together 12. With the reference deposit set to 2 below,
        // only its 7 remain.
        EXPECT_DOUBLE_EQ(m_ricerca->Risultato()->FieldByName(QStringLiteral("GIACENZA")).AsFloat(), 12);
        Setting(QStringLiteral("GiacenzaUnita"), QStringLiteral("S"));
        Setting(QStringLiteral("MagRif"), 2);
        m_ricerca->Ricerca(criteri);
        EXPECT_DOUBLE_EQ(m_ricerca->Risultato()->FieldByName(QStringLiteral("GIACENZA")).AsFloat(), 7);
    }
}

// The article grid of the picker draws its marks: an eliminated code in the first column,
// locked prices in the second, an offer still valid in the sixth; other cells draw nothing.
TEST_F(RicercaTest, ArticleRowsDrawEliminatedLockedAndOfferMarks)
{
    // Article 1 has its prices locked, its EAN code eliminated and an offer on its standard code.
    Exec(QStringLiteral("UPDATE ARTICOLI SET BLINDATO = 'S' WHERE COD_ART = 1"));
    Exec(QStringLiteral("UPDATE LISTFOR SET ELIMINATO = 'S' WHERE COD_ALT = 11"));
    // The dates are reckoned from today, so one offer is still open and the other ended yesterday
    // on whatever day the test runs.
    Exec(QStringLiteral("UPDATE LISTFOR SET DATAVAL = ? WHERE COD_ALT = 10"),
         {QDate::currentDate().addDays(5)});
    Exec(QStringLiteral("UPDATE LISTFOR SET DATAVAL = ? WHERE COD_ALT = 12"),
         {QDate::currentDate().addDays(-1)});
    Preferito(QStringLiteral("CompattaRicerca"), true);
    TRArticoli form(nullptr);
    Criteri martelli;
    martelli.testo = QStringLiteral("MARTELLO");
    martelli.campo = CampoRicerca::DescrizioneEstesa;
    form.Logica->Ricerca(martelli);
    ASSERT_EQ(form.Logica->GrigliaRisultato, 1);
    QAbstractItemModel *righe = form.DBGrid1->model();
    // Finds the line by its code, not by position, and gives the icon's key, 0 for a cell without
    // an icon and -1 for a missing line. The stated return type is needed because the returns mix
    // int and qint64.
    const auto figura = [&](int codAlt, int colonna) -> qint64 {
        for (int r = 0; r < righe->rowCount(); ++r)
            if (form.DBGrid1->ValueAt(r, QStringLiteral("COD_ALT")).toInt() == codAlt) {
                const QVariant v = righe->index(r, colonna).data(Qt::DecorationRole);
                // Copies of one QIcon share their cache key, so equal keys mean the same picture.
                // This works only as long as Icona hands out the same stored icon on repeated
                // calls.
                return v.isValid() ? v.value<QIcon>().cacheKey() : 0;
            }
        ADD_FAILURE() << "no row for code " << codAlt;
        return -1;
    };
    using masterdata::Figura;
    using masterdata::Icona;
    // Columns count from 0 here: the first, second and sixth columns are 0, 1 and 5.
    EXPECT_EQ(figura(11, 0), Icona(Figura::Eliminato).cacheKey());
    EXPECT_EQ(figura(12, 1), Icona(Figura::Bloccato).cacheKey());
    EXPECT_EQ(figura(10, 5), Icona(Figura::Offerta).cacheKey());
    // A code in use, an offer ended yesterday, a column without a mark.
    for (const auto &[codAlt, colonna] :
         {std::pair{10, 0}, std::pair{12, 5}, std::pair{11, 5}, std::pair{10, 2}})
        EXPECT_EQ(figura(codAlt, colonna), 0) << codAlt << " " << colonna;
}

// The shown picker lists the catalogue with the prices worked out for the workstation, titled
// with or without VAT and left blank for a product whose article has locked prices; Tab leaves
// each list for the criterion in view.
// A description longer than its column, searched by Return after a search that listed rows: the
// picker says how long the text may be, once, chooses nothing and stays for the next search.
TEST_F(RicercaTest, ADescriptionLongerThanItsColumnIsRefusedAndThePickerStays)
{
    TRArticoli form(nullptr);
    ShowActive(&form);
    // The field is chosen by its enum value, so the entries of the combo must keep the order of
    // CampoRicerca.
    form.ComboBox1->setCurrentIndex(int(CampoRicerca::DescrizioneSupporto));
    QTest::keyClicks(form.Edit1, QStringLiteral("R"));
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    ASSERT_EQ(form.GrigliaRisultato(), 2);
    form.ComboBox1->setCurrentIndex(int(CampoRicerca::Descrizione));
    // 41 characters is one more than the 40 the message allows, the shortest text that must be
    // refused.
    const QString lungo(41, QLatin1Char('C'));
    form.Edit1->setFocus();
    // The "R" of the first search is still in the box; selecting it lets the typed text replace
    // it, so the length stays exactly 41.
    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1, lungo);
    // The second Return proves that a refusal leaves the picker usable and that the message comes
    // back once per attempt.
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        // A new script for each pass starts with no texts, so the comparison below counts only
        // this pass's messages. It must exist before Return is pressed.
        ui::DialogScript script;
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        // Work queued by the key press runs before the checks, so a second message that arrives
        // late would be caught too.
        QApplication::processEvents();
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral(
                                      "Un testo è troppo lungo per il suo campo: al massimo 40 caratteri.")});
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.CodArtScelto(), 0);
        EXPECT_EQ(form.Edit1->text(), lungo);
    }
}

TEST_F(RicercaTest, ShownPickerListsTheWorkedOutCataloguePricesAndTabsToTheCriterion)
{
    Exec(QStringLiteral("UPDATE ARTICOLI SET BLINDATO = 'S' WHERE COD_ART = 1"));
    // The two VAT preferences are set to opposite values, so a column title that followed the
    // wrong one would show. They are written before the form is built.
    Preferito(QStringLiteral("VendConIva"), false);
    Preferito(QStringLiteral("AcqConIva"), true);
    TRArticoli form(nullptr);
    ShowActive(&form);
    form.ComboBox1->setCurrentIndex(int(CampoRicerca::DescrizioneSupporto));
    QTest::keyClicks(form.Edit1, QStringLiteral("R"));
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    ASSERT_EQ(form.GrigliaRisultato(), 2);
    QAbstractItemModel *righe = form.DBGrid2->model();
    QStringList titoli;
    for (int c = 0; c < righe->columnCount(); ++c)
        titoli << righe->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titoli.mid(2, 2),
              (QStringList{QStringLiteral("Pubblico I.E."), QStringLiteral("Tecnico I.E.")}));
    EXPECT_EQ(titoli.value(7), QStringLiteral("Acquisto I.C."));
    EXPECT_EQ(titoli.value(11), QStringLiteral("Listino I.E."));
    // Prices are kept by product code because the order of the catalogue rows is not fixed.
    QMap<QString, QString> pubblico;
    for (int r = 0; r < righe->rowCount(); ++r)
        pubblico[form.DBGrid2->ValueAt(r, QStringLiteral("CODICE")).toString()] =
            righe->index(r, 2).data().toString();
    // A missing product would read as empty too; the check on bloccato further down confirms that
    // the X-100 row is really listed.
    EXPECT_EQ(pubblico.value(QStringLiteral("X-100")), QString()) << "locked prices stay hidden";
    EXPECT_FALSE(pubblico.value(QStringLiteral("Z-900")).isEmpty());
    // The hidden "Visualizza Prezzi" shows them on the row where it is pressed.
    int bloccato = -1;
    for (int r = 0; r < righe->rowCount(); ++r)
        if (form.DBGrid2->ValueAt(r, QStringLiteral("CODICE")).toString() == QLatin1String("X-100"))
            bloccato = r;
    ASSERT_GE(bloccato, 0);
    form.DBGrid2->setFocus();
    // The key acts on the current row, so the locked product is made current first. The check on
    // Query2 afterwards confirms that the query stands on the same product.
    form.DBGrid2->setCurrentIndex(righe->index(bloccato, 0));
    QTest::keyClick(form.DBGrid2, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(form.Query2->FieldByName(QStringLiteral("CODICE")).AsString(), QStringLiteral("X-100"));
    // RecNo counts from 1 and model rows from 0, hence the minus one.
    EXPECT_FALSE(righe->index(form.Query2->RecNo() - 1, 2).data().toString().isEmpty());

    // Each call starts from the catalogue grid again, as the previous Tab moved the focus away. On
    // failure the class of the widget that has the focus is printed.
    const auto tab = [&](QWidget *atteso) {
        form.DBGrid2->setFocus();
        QTest::keyClick(form.DBGrid2, Qt::Key_Tab);
        EXPECT_TRUE(atteso->hasFocus()) << qPrintable(
            QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    };
    tab(form.Edit1);
    form.PageControl1->setCurrentIndex(1);
    tab(form.ComboTipo);
    form.ComboTipo->setCurrentIndex(1);
    // The handler is called directly, so the switch of criterion takes place whichever signal the
    // combo is connected to. After it, Tab on the first page must lead to ComboReparto instead of
    // Edit1.
    form.TipoRicercaChange();
    form.PageControl1->setCurrentIndex(0);
    tab(form.ComboReparto);
}

} // namespace
