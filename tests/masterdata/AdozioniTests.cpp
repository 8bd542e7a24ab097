// School-book adoptions: the class book list, the adoptions editor, the book import dialog and
// the printed lists of the module.

#include "CatalogoFixture.h"

#include "app/ReportRegistry.h"
#include "masterdata/Adozioni.h"
#include "masterdata/AdozioniRegole.h"
#include "masterdata/AltreAdo.h"
#include "masterdata/Classe.h"
#include "masterdata/Editori.h"
#include "masterdata/EsploraComandi.h"
#include "masterdata/Istituti.h"
#include "masterdata/RLibri.h"
#include "masterdata/Vuq.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"

#include "support/TestPaths.h"
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

namespace {

using test::CatalogoTest;

// Joins the pages of a prepared report into one string, putting a numbered header before each.
// Numbers start at 1 while the index starts at 0, so the first page is headed "--- pagina 1 ---".
// Because the headers are part of the compared text, a line that moves from one page to the next
// makes ExpectText fail even when the wording is unchanged.
QString DocumentText(const rep::PreparedReport &report)
{
    QString text;
    for (int i = 0; i < report.PageCount(); ++i)
        text += QStringLiteral("--- pagina %1 ---\n").arg(i + 1) + rep::PageText(report.pages[size_t(i)]);
    return text;
}

// Compares with data/<name>.txt; V2K_UPDATE_EXPECTED=1 writes the file instead (review it).
void ExpectText(const rep::PreparedReport &report, const QString &name)
{
    const QString path = test::DataDir() + QStringLiteral("/") + name + QStringLiteral(".txt");
    const QString actual = DocumentText(report);
    // With the variable set to 1 the function returns before any comparison, so such a run
    // replaces the expected text and proves nothing about the report.
    if (qEnvironmentVariableIntValue("V2K_UPDATE_EXPECTED") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        return;
    }
    QFile in(path);
    // A missing expected file fails here, with its path in the message. ASSERT leaves this
    // function alone: the calling test goes on with its next statement.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(path);
    // Both sides are compared as UTF-8 std::string values, which lets GoogleTest print the
    // differing text in readable form.
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(in.readAll()).toStdString()) << qPrintable(name);
}

// Fixture with a small adoption catalogue: three books, two publishers and two schools. LIC adopts
// all three books and ITC adopts book 1 alone, so a query that mixed up the schools would return
// different rows. Expected values in the tests are tied to these rows; changing one here changes
// several tests and the stored report texts.
class AdozioniTest : public CatalogoTest {
protected:
    void SetUp() override
    {
        CatalogoTest::SetUp();
        // The registry outlives a single test, so the reports are registered when code 153 is not
        // there yet. That code stands for the whole group of catalogue reports.
        if (!app::IsRegistered(153)) masterdata::RegisterCatalogueReports();
        // LIC is inserted first although "Istituto Cairoli" sorts before "Liceo Volta". A lookup
        // that followed insertion order instead of the name would therefore select LIC and fail
        // the test of the initial school.
        Exec(QStringLiteral("INSERT INTO ISTITUTI (COD_IST, ISTITUTO) VALUES ('LIC', 'Liceo Volta')"));
        Exec(QStringLiteral("INSERT INTO ISTITUTI (COD_IST, ISTITUTO) VALUES ('ITC', 'Istituto Cairoli')"));
        Exec(QStringLiteral(
            "INSERT INTO EDITORI (COD_EDI, EDITORE, COD_FOR) VALUES ('ZAN', 'Zanichelli', 1)"));
        Exec(
            QStringLiteral("INSERT INTO EDITORI (COD_EDI, EDITORE, COD_FOR) VALUES ('MON', 'Mondadori', 2)"));
        Libro(1, QStringLiteral("L1"), QStringLiteral("Matematica blu"), QStringLiteral("Bergamini"),
              QStringLiteral("ZAN"));
        Libro(2, QStringLiteral("L2"), QStringLiteral("Fisica"), QStringLiteral("Amaldi"),
              QStringLiteral("ZAN"));
        Libro(3, QStringLiteral("L3"), QStringLiteral("Storia"), QStringLiteral("Giardina"),
              QStringLiteral("MON"));
        // The three codes cover three outcomes in the class list: book 1 shows its EAN, book 2
        // shows FIS-2, and book 3 shows an empty code because its code L3 equals the article's
        // own.
        Codice(11, 1, QStringLiteral("9788808000011"), QStringLiteral("EAN"));
        Codice(12, 2, QStringLiteral("FIS-2"), QStringLiteral("<Standard>"), 1);
        Codice(13, 3, QStringLiteral("L3"), QStringLiteral("<Standard>"), 2); // the article's own code
        // Book 1 is priced in list 1 and book 2 in list 2, and book 3 has no price at all. The
        // class list is expected to show 25,50, 30,00 and 0,00 for them.
        Prezzo(1, 1, 25.5, 24.52);
        Prezzo(2, 2, 30.0, 28.85); // only list 2
        Adozione(QStringLiteral("LIC"), 1, QStringLiteral("1A 1B 21C"));
        Adozione(QStringLiteral("LIC"), 2, QStringLiteral("2A"));
        // A null class: the book belongs to the school's full list but to no class, so it appears
        // when the class filter is empty and in none of the filtered cases.
        Adozione(QStringLiteral("LIC"), 3, QVariant());
        Adozione(QStringLiteral("ITC"), 1, QStringLiteral("3B"));
    }

    void TearDown() override
    {
        m_owner.reset(); // the report forms before the data module they read
        CatalogoTest::TearDown();
    }

    // Adds a book in two steps: Articolo creates the article with its title, then the UPDATE
    // stores the author in DESCRIZ2 and links the publisher. The order matters, since an UPDATE
    // run before the article exists would match no row and leave the book without either.
    void Libro(int codArt, const QString &idArt, const QString &titolo, const QString &autore,
               const QString &editore)
    {
        Articolo(codArt, idArt, titolo, 1);
        Exec(QStringLiteral("UPDATE ARTICOLI SET DESCRIZ2 = ?, COD_EDI = ? WHERE COD_ART = ?"),
             {autore, editore, codArt});
    }
    // The class is a QVariant so that a test can store a null, which an empty string would not
    // represent.
    void Adozione(const QString &istituto, int codArt, const QVariant &classe)
    {
        Exec(
            QStringLiteral("INSERT INTO ADOZIONI (COD_IST, COD_ART, CLASSE, PREVISIONE) VALUES (?, ?, ?, 0)"),
            {istituto, codArt, classe});
    }
    // Walks the query from its first row and leaves it at the end, so a caller that needs a
    // current row must position it again. The price is read through DisplayText and the other
    // fields through AsString, which is why expected rows carry a formatted price, as in
    // "L1|Zanichelli|9788808000011|25,50".
    static QStringList Libri(db::Query &libri)
    {
        QStringList righe;
        for (libri.First(); !libri.Eof(); libri.Next())
            righe << QStringLiteral("%1|%2|%3|%4")
                         .arg(libri.FieldByName(QStringLiteral("ID_ART")).AsString(),
                              libri.FieldByName(QStringLiteral("EDITORE")).AsString(),
                              libri.FieldByName(QStringLiteral("CODICE")).AsString(),
                              libri.FieldByName(QStringLiteral("PREZZO")).DisplayText());
        return righe;
    }
    // Opens a report by code, with the heading and footer texts taken from a print dialog that is
    // not shown. That dialog is destroyed when the method returns, so the context gets an owner of
    // its own, a child of m_owner, which keeps what the report needs alive until TearDown.
    app::ReportJob Apri(int codice)
    {
        TQRDialog manager(nullptr);
        manager.TestoTestata = QStringLiteral("Intestazione di prova");
        manager.TestoCoda = QStringLiteral("Piede di prova");
        auto *owner = new QObject(m_owner.get());
        app::ReportContext context = manager.Contesto();
        context.owner = owner;
        return app::OpenReport(codice, context);
    }

    // Created anew with each fixture object. TearDown resets it explicitly because members are
    // destroyed after TearDown has finished, which would be too late for the forms it owns.
    std::unique_ptr<QObject> m_owner = std::make_unique<QObject>();
};

TEST_F(AdozioniTest, AClassSelectsTheBooksWhoseClassesContainIt)
{
    db::Query libri(Dati->Database2);
    // Done once, before the first opening; the loop below then reuses the same query for each
    // case.
    masterdata::AggiungiCampiLibro(libri);
    struct Case {
        const char *name;
        QString classe;
        QStringList righe;
    };
    // The filter looks for the typed text inside the stored class list. "1" is found in "1A 1B
    // 21C" but not in "2A", and a null list matches nothing. In the quote case the whole text is
    // searched for as a class, so no row matches; were it read as SQL, its OR would let rows
    // through.
    const QList<Case> cases{
        {"1 is contained in 1A, 1B and 21C",
         QStringLiteral("1"),
         {QStringLiteral("L1|Zanichelli|9788808000011|25,50")}},
        {"typed in lower case", QStringLiteral("2a"), {QStringLiteral("L2|Zanichelli|FIS-2|30,00")}},
        {"empty: every book of the school",
         QString(),
         {QStringLiteral("L1|Zanichelli|9788808000011|25,50"), QStringLiteral("L2|Zanichelli|FIS-2|30,00"),
          QStringLiteral("L3|Mondadori||0,00")}},
        {"a quote is data", QStringLiteral("1A' OR '1'='1"), {}},
        {"another school's class", QStringLiteral("3B"), {}},
        {"as long as the column", QString(40, QLatin1Char('1')), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The loop does not close the query, so from the second case on it is prepared again after
        // having been opened for the previous one.
        masterdata::PreparaClasse(libri, QStringLiteral("LIC"), c.classe);
        libri.Open();
        EXPECT_EQ(Libri(libri), c.righe);
    }
}

TEST_F(AdozioniTest, NewAdoptionsTakeBooksOnceAndClassesInUpperCase)
{
    TFAdozioni form(nullptr);
    // Schools by name: "Istituto Cairoli" first.
    EXPECT_EQ(form.DBLookupComboBox1->KeyValue().toString(), QStringLiteral("ITC"));
    form.show();
    // ITC has adopted book 1 alone, so book 2 is accepted, book 1 is refused as a duplicate and 0
    // is refused as no book.
    EXPECT_TRUE(form.AggiungiLibro(2));
    EXPECT_FALSE(form.AggiungiLibro(1)); // already adopted by the school
    EXPECT_FALSE(form.AggiungiLibro(0));
    ASSERT_TRUE(form.Adozioni->Locate(QStringLiteral("COD_ART"), 2));
    EXPECT_EQ(form.Adozioni->FieldByName(QStringLiteral("Titolo")).AsString(), QStringLiteral("Fisica"));
    form.Adozioni->Edit();
    // Typed in lower case on purpose: the stored value read back after the confirmation must be
    // "4C 5C".
    form.Adozioni->FieldByName(QStringLiteral("CLASSE")).SetAsString(QStringLiteral("4c 5c"));
    form.Adozioni->Post();
    form.Button1Click(); // "&Conferma"
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT CLASSE FROM ADOZIONI WHERE COD_IST='ITC' AND COD_ART=2")).toString(),
        QStringLiteral("4C 5C"));
    EXPECT_EQ(Committed(QStringLiteral("SELECT PREVISIONE FROM ADOZIONI WHERE COD_IST='ITC' AND COD_ART=2"))
                  .toInt(),
              0);

    // A row without a book is refused with the data layer's message.
    ui::DialogScript script;
    // The answer has to be queued before Post, because the refusal shows a message and then
    // throws.
    script.Answer(ui::mrOk);
    form.Adozioni->Append();
    EXPECT_THROW(form.Adozioni->Post(), db::Error);
    // Takes the dataset out of the insert that was refused, so that the form is not destroyed with
    // a row still being entered.
    form.Adozioni->Cancel();
}

TEST_F(AdozioniTest, LeavingWhileARowIsEditedAsksAndThenDropsWhatWasNotConfirmed)
{
    // Deleted by hand at the end, so leaving through Button3Click must not destroy the form: the
    // test still reads it after the first click.
    auto *form = new TFAdozioni(nullptr);
    form->show();
    form->AggiungiLibro(3); // posted, not confirmed
    form->Adozioni->Edit();
    form->Adozioni->FieldByName(QStringLiteral("CLASSE")).SetAsString(QStringLiteral("1a"));
    {
        ui::DialogScript script;
        script.Answer(ui::mrCancel);
        form->Button3Click();
        EXPECT_EQ(script.Last().text,
                  QStringLiteral("Confermo variazioni effettuate per il record corrente?"));
        EXPECT_TRUE(form->isVisible());
    }
    {
        // Answering No drops both the class being typed and the row of book 3 that was already
        // posted. The transaction is over and the count returns to 1, the ITC row inserted by the
        // fixture.
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        form->Button3Click();
    }
    EXPECT_FALSE(Dati->Database2->InTransaction());
    EXPECT_EQ(Pending(QStringLiteral("SELECT COUNT(*) FROM ADOZIONI WHERE COD_IST='ITC'")).toInt(), 1);
    delete form;
}

TEST_F(AdozioniTest, OtherAdoptionsAndTheClassFormOpenOnTheRowAndTheSchool)
{
    TFAdozioni form(nullptr);
    form.show();
    form.DBLookupComboBox1->SetKeyValue(QStringLiteral("LIC"));
    // The test sets the key in code, so it also emits the signal that tells the form a school was
    // picked.
    emit form.DBLookupComboBox1->Picked();
    ASSERT_TRUE(form.Adozioni->Locate(QStringLiteral("COD_ART"), 1));
    // The expectations are queued before the windows are opened, in the order the two entries are
    // used below: the other adoptions first, then the class form.
    ui::ModalDriver driver;
    driver.Expect<TFAltreAdo>([](TFAltreAdo &altre) {
        EXPECT_EQ(altre.Label1->text(), QStringLiteral("Matematica blu"));
        QStringList righe;
        for (altre.Query1->First(); !altre.Query1->Eof(); altre.Query1->Next())
            righe << altre.Query1->FieldByName(QStringLiteral("ISTITUTO")).AsString() + QLatin1Char('/') +
                         altre.Query1->FieldByName(QStringLiteral("CLASSE")).AsString();
        // The list covers the current school too, and comes sorted by school name rather than in
        // the order of insertion.
        EXPECT_EQ(righe, (QStringList{QStringLiteral("Istituto Cairoli/3B"),
                                      QStringLiteral("Liceo Volta/1A 1B 21C")}));
    });
    driver.Expect<TFClasse>([](TFClasse &classe) {
        EXPECT_EQ(classe.windowTitle(), QStringLiteral("Liceo Volta"));
        EXPECT_EQ(classe.CodIstituto, QStringLiteral("LIC"));
        EXPECT_FALSE(classe.Button2->isVisible()); // a viewer: no "&Importa"
    });
    form.AltreAdozioni1->trigger();
    form.Button4->click(); // "Cla&sse"
    // Zero means that both windows really opened; otherwise the checks inside the lambdas could be
    // skipped without a failure.
    EXPECT_EQ(driver.Pending(), 0);
}

TEST_F(AdozioniTest, BookImportOpensTheClassBooksOnlyAfterImporta)
{
    TRLibri dialog(nullptr);
    EXPECT_FALSE(dialog.Importa);
    dialog.DBLookupComboBox1->SetKeyValue(QStringLiteral("LIC"));
    emit dialog.DBLookupComboBox1->Picked();
    {
        ui::ModalDriver driver;
        // A class is typed before leaving, to show that the text alone imports nothing: the flag
        // stays false, the query closed and the dialog's result 0.
        driver.Expect<TFClasse>([](TFClasse &classe) {
            EXPECT_TRUE(classe.Button2->isVisible()); // "&Importa" for the book import only
            classe.Edit1->setText(QStringLiteral("1"));
            classe.Button3->click(); // "&Esci"
        });
        dialog.Button1Click();
    }
    EXPECT_FALSE(dialog.Importa);
    EXPECT_FALSE(dialog.Query1->Active());
    EXPECT_EQ(dialog.result(), 0);
    {
        ui::ModalDriver driver;
        // The same dialog is used again after the abandoned attempt. "2a" comes back as "2A" and
        // selects L2, the one LIC book whose classes contain it.
        driver.Expect<TFClasse>([](TFClasse &classe) {
            classe.Edit1->setText(QStringLiteral("2a"));
            classe.Button2->click();
        });
        dialog.Button1Click();
    }
    EXPECT_TRUE(dialog.Importa);
    EXPECT_EQ(dialog.IstitutoScelto, QStringLiteral("LIC"));
    EXPECT_EQ(dialog.ClasseScelta, QStringLiteral("2A"));
    ASSERT_TRUE(dialog.Query1->Active());
    EXPECT_EQ(dialog.Query1->FieldByName(QStringLiteral("ID_ART")).AsString(), QStringLiteral("L2"));
    EXPECT_EQ(dialog.Query1->RecordCount(), 1);
}

TEST_F(AdozioniTest, ListsOfSchoolsPublishersAndAClassPrintTheirPages)
{
    Exec(QStringLiteral("INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, COD_IST, CLASSE) VALUES "
                        "(1, 'C1', 'Rossi Anna', 'LIC', '1A')"));
    Exec(QStringLiteral("INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, COD_IST, CLASSE) VALUES "
                        "(2, 'C2', 'Bianchi Luca', 'LIC', '1A')"));
    Exec(QStringLiteral("INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, COD_IST, CLASSE) VALUES "
                        "(3, 'C3', 'Verdi Ugo', 'LIC', '2A')"));
    // Apri receives a report code and no form, so the windows set up here must stay alive until
    // the loop has prepared its reports.
    TFIstituti istituti(nullptr);
    TFEditori editori(nullptr);
    TFClasse classe(nullptr);
    classe.setWindowTitle(QStringLiteral("Liceo Volta"));
    classe.CodIstituto = QStringLiteral("LIC");
    classe.Edit1->setText(QStringLiteral("1a"));
    classe.Aggiorna();
    // The parameters are filled and the query opened by the test itself. The class comes from
    // Classe() rather than from the raw text "1a", while the clients above are stored under "1A".
    classe.Query3->ParamByName(QStringLiteral("IST")).SetValue(QStringLiteral("LIC"));
    classe.Query3->ParamByName(QStringLiteral("CLA")).SetValue(classe.Classe());
    classe.Query3->Open();
    for (int codice : {153, 154, 113, 137}) {
        SCOPED_TRACE(codice);
        const app::ReportJob job = Apri(codice);
        ASSERT_NE(job.report, nullptr);
        ExpectText(rep::Prepare(*job.report), QStringLiteral("report_%1").arg(codice));
    }
}

TEST_F(AdozioniTest, SummaryPerPublisherOrGeneralWithSchoolsAndYears)
{
    // One purchase and two sales of book 1, the sales dated in 2025 and in 2026, so that the
    // summary has two years to tell apart. The book is published by Zanichelli.
    Movimento(10, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 1, QDate(2025, 8, 20), 1, 30, 18.0);
    Movimento(11, QStringLiteral("VEN"), QStringLiteral("Clienti"), 1, QDate(2025, 9, 10), 1, 25, 25.5);
    Movimento(12, QStringLiteral("VEN"), QStringLiteral("Clienti"), 1, QDate(2026, 9, 10), 1, 3, 25.5);
    {
        // No publisher chosen: every publisher with a code.
        const app::ReportJob job = Apri(116);
        ASSERT_NE(job.report, nullptr);
        EXPECT_EQ(job.report->Description().value(1), QStringLiteral("Generale"));
        ExpectText(rep::Prepare(*job.report), QStringLiteral("report_116"));
    }
    // The form is not passed to Apri, yet its presence with a chosen publisher changes the
    // description from "Generale" to "Mondadori". It must therefore exist before the report is
    // opened, and the general case above has to run before it is created.
    TFImposta imposta(nullptr);
    imposta.DBLookupComboBox1->SetList(imposta.Query1, QStringLiteral("Cod_Edi"), QStringLiteral("Editore"));
    imposta.Query1->Open();
    imposta.DBLookupComboBox1->SetKeyValue(QStringLiteral("MON"));
    const app::ReportJob job = Apri(116);
    ASSERT_NE(job.report, nullptr);
    EXPECT_EQ(job.report->Description().value(1), QStringLiteral("Mondadori"));
    ExpectText(rep::Prepare(*job.report), QStringLiteral("report_116_editore"));
}

TEST_F(AdozioniTest, ReceivedUpdatesPrintInTheOrderChosen)
{
    db::Database &local = *Dati->Database3;
    // The first row is a changed article with old and new prices, the second a new one whose old
    // prices are zero. Each list holds ten values, matching the ten placeholders; the currency is
    // fixed in the statement.
    for (const QVariantList &row : QList<QVariantList>{
             {1, QStringLiteral("C1"), QStringLiteral("Uno"), 1, 10.0, 11.0, 20.0, 22.0, 25.0,
              QStringLiteral("Variato")},
             {2, QStringLiteral("C2"), QStringLiteral("Due"), 2, 0.0, 5.0, 0.0, 0.0, 8.0,
              QStringLiteral("Nuovo")},
         })
        local.Run(QStringLiteral(
                      "insert into Variazioni (Cod_Art, Id_For, Descrizione, Reparto, OAcquisto, NAcquisto, "
                      "OVendita, NVendita, IVendita, Flag, Divisa) values (?,?,?,?,?,?,?,?,?,?,'EUR')"),
                  row);
    TFVuq form(nullptr);
    // Set before ApriLista, so that the list is opened in the chosen order.
    form.CheckBox1->setChecked(true); // "Discendente"
    form.ApriLista();
    const app::ReportJob job = Apri(83);
    ASSERT_NE(job.report, nullptr);
    ExpectText(rep::Prepare(*job.report), QStringLiteral("report_83"));
}

// A received update of an EAN-coded article prints its whole code, status and prices.
TEST_F(AdozioniTest, ReceivedUpdatesPrintLongCodesAndStatusWhole)
{
    Dati->Database3->Run(
        QStringLiteral("insert into Variazioni (Cod_Art, Id_For, Descrizione, Reparto, OAcquisto, NAcquisto, "
                       "OVendita, NVendita, IVendita, Flag, Divisa) values (?,?,?,?,?,?,?,?,?,?,'EUR')"),
        {1, QStringLiteral("8007654321019"), QStringLiteral("Livella 60 cm"), 1, 9876.5, 10234.56, 11000.0,
         12345.67, 12345.67, QStringLiteral("Variazione")});
    TFVuq form(nullptr);
    form.ApriLista();
    const app::ReportJob job = Apri(83);
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport pagine = rep::Prepare(*job.report);
    ASSERT_EQ(pagine.PageCount(), 1);
    QStringList testi;
    // Gathers the text operations of the single page. The check below looks for entries equal to
    // the expected string, not for strings containing it, so a code cut to fit its column would
    // fail.
    for (const rep::DrawOp &op : pagine.pages.front().ops)
        if (op.kind == rep::OpKind::Text) testi << op.text;
    for (const char *atteso : {"8007654321019", "Variazione", "9.876,50", "10.234,56", "12.345,67"})
        EXPECT_TRUE(testi.contains(QLatin1String(atteso)))
            << atteso << " in " << testi.join(u'|').toStdString();
}

} // namespace
