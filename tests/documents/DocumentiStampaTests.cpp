// The document form's printing: layout and copies from the model, package labels, the e-mail
// path without the print manager, layouts not yet available, the loading list.

#include "DocumentFixture.h"

#include "app/ReportRegistry.h"
#include "documents/Documenti.h"
#include "documents/StampaDocumento.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"

#include <QApplication>
#include <QDir>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

using documents::ScegliStampa;

TEST(ScegliStampa, CodeAndCopiesFromTheModel)
{
    struct Caso {
        const char *modulo, *orientamento;
        QVariant copie;
        int righe;
        int codice, numeroCopie;
        bool avviso;
    } casi[] = {
        {"Ricevuta", "Verticale", 1, 10, 150, 1, false},
        {"Ricevuta", "Verticale", 1, 11, 63, 2, true},
        {"Standard", "Verticale", 3, 5, 63, 3, false},
        {"Standard", "Orizzontale", 1, 5, 64, 1, false},
        {"Modello1", "Orizzontale", 1, 5, 104, 1, false},
        {"Ordine", "", 1, 5, 50, 1, false},
        {"RCH KP3002", "", 1, 5, 159, 1, false},
        {"Standard", "Verticale", QVariant(), 5, 63, 1, false},
        {"Standard", "Verticale", QStringLiteral("due"), 5, 63, 1, false},
    };
    for (const Caso &caso : casi) {
        const documents::SceltaStampa scelta = ScegliStampa(
            QLatin1String(caso.modulo), QLatin1String(caso.orientamento), caso.copie, caso.righe);
        EXPECT_EQ(scelta.codice, caso.codice) << caso.modulo << " " << caso.righe;
        EXPECT_EQ(scelta.copie, caso.numeroCopie) << caso.modulo << " " << caso.righe;
        EXPECT_EQ(scelta.ricevutaTroppoLunga, caso.avviso) << caso.modulo << " " << caso.righe;
    }
}

class DocumentiStampaTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        if (!app::IsRegistered(63)) printing::RegisterReports();
        Exec(QStringLiteral(
            "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'C1', 'Rossi Mario')"));
        m_dati->Clienti->Refresh();
        ASSERT_TRUE(m_outbox.isValid());
        Setting(QStringLiteral("PathSMTP"), QString(m_outbox.path() + QLatin1Char('/')));
        Setting(QStringLiteral("TipoMessaggio"), QStringLiteral("Acrobat (PDF)"));
        m_main = new test::TMain;
    }
    void TearDown() override
    {
        delete m_main.data();
        DocumentTest::TearDown();
    }

    // A form on a sales model with the given printing columns and `righe` lines of 1 x 2 at
    // 10.00 (12.20 with VAT 22 %) for the customer Rossi Mario.
    TFDocumenti *Documento(const QVariantHash &stampa, int righe)
    {
        QVariantHash colonne = {
            {"TIPO", "Fattura"}, {"CAUSALE", "VEN"}, {"INTESTAZIONE", {}}, {"TOTALI", {}}};
        for (auto it = stampa.begin(); it != stampa.end(); ++it)
            colonne.insert(it.key(), it.value());
        Exec(QStringLiteral("DELETE FROM MODELLI WHERE CODICE = 'STP'"));
        Model(QStringLiteral("STP"), QStringLiteral("Stampa"), colonne);
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("STP"));
        auto *form = new TFDocumenti(m_main);
        form->show();
        QApplication::processEvents();
        db::Table *t = form->Intestazione();
        t->Edit();
        t->FieldByName(QStringLiteral("Codice")).SetAsInteger(1);
        t->Post();
        db::Table *mov = form->Righe();
        for (int i = 1; i <= righe; ++i) {
            mov->Append();
            mov->FieldByName(QStringLiteral("Descrizione")).SetAsString(QStringLiteral("Riga %1").arg(i));
            mov->FieldByName(QStringLiteral("Id_Mag")).SetAsString(QStringLiteral("VEN"));
            mov->FieldByName(QStringLiteral("Colli")).SetAsInteger(1);
            mov->FieldByName(QStringLiteral("Confezione")).SetAsFloat(2);
            mov->FieldByName(QStringLiteral("UnitarioIE")).SetAsFloat(10);
            mov->FieldByName(QStringLiteral("UnitarioIC")).SetAsFloat(12.2);
            mov->FieldByName(QStringLiteral("Cod_Iva")).SetAsInteger(1);
            mov->FieldByName(QStringLiteral("Aliquota")).SetAsInteger(22);
            mov->Post();
        }
        return form;
    }

    // "&Stampa" with the print managers it shows recorded (code, copies) and closed unprinted.
    QList<QPair<int, int>> Stampa(TFDocumenti &form, ui::DialogScript &script, bool *stampato = nullptr)
    {
        QList<QPair<int, int>> mostrati;
        ui::ModalDriver driver;
        for (int i = 0; i < 4; ++i)
            driver.Expect<TQRDialog>([&mostrati](TQRDialog &dialogo) {
                mostrati << qMakePair(dialogo.CodiceReport, dialogo.SpinEdit1->value());
                dialogo.reject();
            });
        const bool risultato = form.Button8Click();
        if (stampato != nullptr) *stampato = risultato;
        (void)script;
        return mostrati;
    }

    QTemporaryDir m_outbox;
    QPointer<QWidget> m_main;
};

TEST_F(DocumentiStampaTest, TheModelChoosesLayoutAndCopies)
{
    struct Caso {
        const char *nome;
        QVariantHash modello;
        int righe;
        QList<QPair<int, int>> mostrati;
        QStringList avvisi;
    } casi[] = {
        {"standard", {{"MODULO", "Standard"}, {"COPIE", 3}}, 2, {{63, 3}}, {}},
        {"landscape", {{"MODULO", "Standard"}, {"ORIENTAMENTO", "Orizzontale"}}, 2, {{64, 1}}, {}},
        {"long receipt", {{"MODULO", "Ricevuta"}}, 11, {{63, 2}}, {documents::kRicevutaTroppoLunga}},
        {"receipt", {{"MODULO", "Ricevuta"}}, 10, {{150, 1}}, {}},
        {"attachments not yet available",
         {{"MODULO", "Standard"}, {"ALLEGATI", "S"}},
         1,
         {{63, 1}},
         {documents::StampaNonDisponibile(76)}},
    };
    for (const Caso &caso : casi) {
        TFDocumenti *form = Documento(caso.modello, caso.righe);
        ui::DialogScript script;
        bool stampato = false;
        EXPECT_EQ(Stampa(*form, script, &stampato), caso.mostrati) << caso.nome;
        EXPECT_EQ(stampato, !caso.mostrati.isEmpty()) << caso.nome;
        QStringList attesi{documents::kStampaProForma};
        attesi << caso.avvisi;
        EXPECT_EQ(script.Texts(), attesi) << caso.nome;
        // The working tables are open again, the lines as they were.
        EXPECT_TRUE(form->Righe()->Active()) << caso.nome;
        EXPECT_EQ(form->Righe()->RecordCount(), caso.righe) << caso.nome;
        delete form;
    }
}

TEST_F(DocumentiStampaTest, TheEmailPathLeavesTheFileInTheOutbox)
{
    TFDocumenti *form = Documento({{"MODULO", "Standard"}, {"ALLEGATI", "S"}, {"CMR", "S"}}, 2);
    form->DestinatarioPosta = QStringLiteral("mario@rossi.it#C#");
    ui::DialogScript script;
    ui::ModalDriver nessunaFinestra; // a manager shown would fail the test
    EXPECT_TRUE(form->Button8Click());
    EXPECT_EQ(script.Texts(), (QStringList{documents::kStampaProForma,
                                           QStringLiteral("Messaggio nella cartella Posta in uscita.")}));
    const QStringList files = QDir(m_outbox.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("mario@rossi.it#C#"))) << files.first().toStdString();
    EXPECT_TRUE(files.first().endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(form->Intestazione()->Active());
    EXPECT_EQ(form->Righe()->RecordCount(), 2);
}

TEST_F(DocumentiStampaTest, AnAddressThatNamesAPathIsRefusedAndNothingIsWritten)
{
    TFDocumenti *form = Documento({{"MODULO", "Standard"}}, 1);
    form->DestinatarioPosta = QStringLiteral("../altrove/mario@rossi.it#C#");
    ui::DialogScript script;
    ui::ModalDriver nessunaFinestra;
    try {
        form->Button8Click();
        ADD_FAILURE() << "the print went through";
    } catch (const std::exception &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Indirizzo di posta non valido!"));
    }
    EXPECT_TRUE(QDir(m_outbox.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(form->Righe()->Active());
    EXPECT_EQ(form->Righe()->RecordCount(), 1);
}

TEST_F(DocumentiStampaTest, PackageLabelsOneRowPerPackage)
{
    for (int colli : {3, 0}) {
        TFDocumenti *form = Documento({{"MODULO", "Standard"}}, 1);
        db::Table *t = form->Intestazione();
        t->Edit();
        t->FieldByName(QStringLiteral("Bordero")).SetAsBoolean(true);
        t->FieldByName(QStringLiteral("Colli")).SetAsInteger(colli);
        t->Post();
        ui::DialogScript script;
        Stampa(*form, script);
        // The labels' report is not there yet: its warning, after the document.
        EXPECT_EQ(script.Texts().last(), documents::StampaNonDisponibile(144));
        EXPECT_EQ(Local(QStringLiteral("SELECT COUNT(*) FROM Colli")).toInt(), colli);
        if (colli == 3) {
            EXPECT_EQ(Local(QStringLiteral("SELECT GROUP_CONCAT(Collo) FROM Colli")).toString(),
                      QStringLiteral("1,2,3"));
            EXPECT_EQ(Local(QStringLiteral("SELECT MIN(Colli) || MAX(Colli) FROM Colli")).toString(),
                      QStringLiteral("33"));
            EXPECT_EQ(Local(QStringLiteral("SELECT Nominativo FROM Colli WHERE Collo = 1")).toString(),
                      QStringLiteral("Rossi Mario"));
        }
        delete form;
    }
}

TEST_F(DocumentiStampaTest, LoadingListTakesThePriceOfTheDocumentKind)
{
    TFDocumenti *form = Documento({{"MODULO", "Standard"}}, 2);
    ui::DialogScript script;
    form->StampaListadiCarico1Click();
    EXPECT_EQ(script.Texts(), QStringList{documents::StampaNonDisponibile(117)});
    EXPECT_EQ(Local(QStringLiteral("SELECT COUNT(*) FROM Bordero")).toInt(), 2);
    // A sales document lists the VAT-included price.
    db::Table *mov = form->Righe();
    mov->First();
    EXPECT_DOUBLE_EQ(
        Local(QStringLiteral("SELECT UnitarioIE FROM Bordero WHERE Descriz = 'Riga 1'")).toDouble(),
        mov->FieldByName(QStringLiteral("UnitarioIC")).AsFloat());
    EXPECT_NE(mov->FieldByName(QStringLiteral("UnitarioIC")).AsFloat(),
              mov->FieldByName(QStringLiteral("UnitarioIE")).AsFloat());
    EXPECT_EQ(Local(QStringLiteral("SELECT GROUP_CONCAT(Descriz) FROM Bordero")).toString(),
              QStringLiteral("Riga 1,Riga 2"));
    EXPECT_TRUE(form->Righe()->Active());
}

TEST(CodiceListaCarico, TextModeThenSchoolBooks)
{
    EXPECT_EQ(documents::CodiceListaCarico(true, true), 120);
    EXPECT_EQ(documents::CodiceListaCarico(false, true), 132);
    EXPECT_EQ(documents::CodiceListaCarico(false, false), 117);
}

} // namespace
