// The article form's secondary tabs and commands and the bill-of-materials form as windows:
// the picture, the transfer item, the copy of an article, the price commands under the lock,
// a transfer without target, and the printed bill of materials (49).

#include "ArticoliFixture.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "masterdata/Articoli.h"
#include "masterdata/ArticoliAzioni.h"
#include "masterdata/Distinta.h"
#include "masterdata/DistintaCalcolo.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/Trasferisci.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

class ArticoliSatellitiTest : public test::ArticoliTest {
protected:
    void SetUp() override
    {
        ArticoliTest::SetUp();
        Articolo(1, QStringLiteral("M100"), QStringLiteral("MARTELLO 500G"), 1);
        Codice(10, 1, QStringLiteral("X-100"), QStringLiteral("<Standard>"), 1);
    }
    void TearDown() override
    {
        app::CurrentSession().flags.bloccoListiniArticoli = false;
        ArticoliTest::TearDown();
    }
    TFArticoli *Form()
    {
        auto *form = new TFArticoli(nullptr);
        form->Posiziona(1);
        ShowActive(form);
        return form;
    }
};

TEST_F(ArticoliSatellitiTest, PictureIsScaledAndAFileThatWillNotLoadKeepsItsPath)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("foto.png"));
    QImage(1200, 300, QImage::Format_RGB32).save(png);
    // EMF has no reader here: it fails as any file that is no picture.
    const QString emf = dir.filePath(QStringLiteral("foto.emf"));
    {
        QFile f(emf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }

    TFArticoli *form = Form();
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("FOTO")).SetValue(png);
    ui::DialogScript script;
    form->PageControl1->setCurrentWidget(form->TabImmagine);
    EXPECT_TRUE(form->Immagine->isVisible());
    EXPECT_EQ(form->Immagine->pixmap().size(), QSize(600, 150));
    EXPECT_EQ(int(script.Shown().size()), 0);

    form->Table1->FieldByName(QStringLiteral("FOTO")).SetValue(emf);
    form->VisualizzaFoto();
    EXPECT_EQ(script.Last().text, masterdata::kErroreImmagine);
    EXPECT_FALSE(form->Immagine->isVisible());
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("FOTO")).AsString(), emf);

    form->CancellaFoto();
    EXPECT_TRUE(form->Table1->FieldByName(QStringLiteral("FOTO")).IsNull());
    form->AnnullaClick();
    form->EsciClick();
}

TEST_F(ArticoliSatellitiTest, TransferItemNeedsTheSettingAndACodeRow)
{
    struct Case {
        const char *setting;
        bool lock;
        bool visible;
    } const cases[] = {{"N", false, false}, {"S", false, true}, {"S", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        Setting(QStringLiteral("TRASFERISCI"), QLatin1String(c.setting));
        app::CurrentSession().flags.bloccoListiniArticoli = c.lock;
        TFArticoli *form = Form();
        form->AggiornaMenuAcquisto();
        EXPECT_EQ(form->ActionTrasferisci->isVisible(), c.visible);
        EXPECT_TRUE(form->ActionEliminato->isEnabled());
        EXPECT_FALSE(form->ActionRipristina->isEnabled());
        form->EsciClick();
    }
    // A transfer without a target asks nothing and changes nothing.
    TFTrasferisci trasferisci(nullptr);
    trasferisci.CodArt = 1;
    trasferisci.CodAlt = 10;
    trasferisci.CheckUnifica->setChecked(true);
    ui::DialogScript script;
    trasferisci.ConfermaClick();
    EXPECT_EQ(int(script.Shown().size()), 0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COD_ART FROM LISTFOR WHERE COD_ALT = 10")).toInt(), 1);
}

TEST_F(ArticoliSatellitiTest, DuplicaCopiesTheArticleWithoutItsCodes)
{
    Exec(QStringLiteral(
        "UPDATE ARTICOLI SET DESCRIZ2 = 'INTERNA', FORMATO = 3, POSIZIONE = 'A1', DISTINTA = 'Si', "
        "ELABORA = 'S', DETTAGLI = 'S', SUBIMBALLO = 2, BLINDATO = 'S', SPESE = 5 WHERE COD_ART = 1"));
    TFArticoli *form = Form();
    form->DuplicaClick();
    const int nuovo = form->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    ASSERT_NE(nuovo, 1);
    for (const QString &campo : masterdata::CampiDuplicati()) {
        SCOPED_TRACE(campo.toStdString());
        const QString sql = QStringLiteral("SELECT %1 FROM ARTICOLI WHERE COD_ART = ?").arg(campo);
        EXPECT_EQ(Committed(sql, {nuovo}), Committed(sql, {1}));
    }
    EXPECT_EQ(masterdata::CampiDuplicati().size(), 14);
    EXPECT_NE(Committed(QStringLiteral("SELECT SPESE FROM ARTICOLI WHERE COD_ART = ?"), {nuovo}).toDouble(),
              5.0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE COD_ART = ?"), {nuovo}).toInt(),
              0);
    form->EsciClick();
}

TEST_F(ArticoliSatellitiTest, LockTogglesAndPriceCommandsAskFirstOrStopUnderTheLock)
{
    TFArticoli *form = Form();
    form->BloccaClick();
    EXPECT_TRUE(form->Table1->FieldByName(QStringLiteral("BLINDATO")).IsYes());
    form->BloccaClick();
    EXPECT_TRUE(form->Table1->FieldByName(QStringLiteral("BLINDATO")).AsString().isEmpty());

    // Under the lock nothing is asked and nothing is shown.
    app::CurrentSession().flags.bloccoListiniArticoli = true;
    form->Table1->Edit();
    ui::DialogScript script;
    ui::ModalDriver driver;
    form->ImpostaListinoClick();
    EXPECT_EQ(int(script.Shown().size()), 0);
    EXPECT_EQ(form->Table1->State(), db::DataSetState::Edit);

    // Without it, an edit is settled first: Cancel stays on it.
    app::CurrentSession().flags.bloccoListiniArticoli = false;
    script.Answer(ui::mrCancel);
    form->ImpostaListinoClick();
    EXPECT_EQ(script.Last().text, masterdata::kConfermaVariazioni);
    EXPECT_EQ(form->Table1->State(), db::DataSetState::Edit);
    form->AnnullaClick();
    form->EsciClick();
}

class DistintaFormTest : public test::ArticoliTest {
protected:
    void SetUp() override
    {
        ArticoliTest::SetUp();
        Articolo(1, QStringLiteral("KIT1"), QStringLiteral("KIT ATTREZZI"), 1);
        Exec(QStringLiteral("UPDATE ARTICOLI SET DISTINTA = 'Si' WHERE COD_ART = 1"));
        Articolo(2, QStringLiteral("VITE"), QStringLiteral("VITE 4MM"), 1);
        Codice(20, 2, QStringLiteral("V-4"), QStringLiteral("<Standard>"), 1);
        Articolo(3, QStringLiteral("CHIAVE"), QStringLiteral("CHIAVE 10"), 1);
        Codice(30, 3, QStringLiteral("K-10"), QStringLiteral("<Standard>"), 1);
        Exec(QStringLiteral("UPDATE CODMAG SET MOLTIPLICATORE = 1 WHERE ID_MAG = 'ACQ'"));
        Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DATADOC) "
                            "VALUES (1, 1, 'Fornitori', 1, '2026-01-10')"));
        Exec(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, "
            "MAGAZZINO, COLLI, CONFEZIONE, UNITARIOIE, CALCOLA, DIVISA) "
            "VALUES (1, 1, 2, 20, 'ACQ', 1, 9, 1, 3.5, 'S', 'EUR')"));
        Exec(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, "
            "MAGAZZINO, COLLI, CONFEZIONE, UNITARIOIE, CALCOLA, DIVISA) "
            "VALUES (2, 1, 3, 30, 'ACQ', 1, 4, 1, 10, 'S', 'EUR')"));
        Exec(QStringLiteral(
            "INSERT INTO DISTINTA (COD_ALT, COD_ART, COMPONENTE, PEZZI) VALUES (20, 1, 2, 2)"));
        Exec(QStringLiteral(
            "INSERT INTO DISTINTA (COD_ALT, COD_ART, COMPONENTE, PEZZI) VALUES (30, 1, 3, 1)"));
        if (!app::IsRegistered(49)) masterdata::RegisterDistintaForms();
    }
    void TearDown() override
    {
        app::CurrentSession().flags.bloccoListiniArticoli = false;
        ArticoliTest::TearDown();
    }
};

TEST_F(DistintaFormTest, ShowsTheTotalsPrintsTheBillAndKeepsThePricesUnderTheLock)
{
    auto *form = new TFDistinta(nullptr);
    form->CodArtIniziale = 1;
    ShowActive(form);
    EXPECT_EQ(form->LabelCosto->text(), QStringLiteral("17,00"));
    EXPECT_EQ(form->LabelDisponibilita->text(), QStringLiteral("4"));

    QObject caller;
    app::ReportContext context;
    context.owner = &caller;
    const app::ReportJob job = app::OpenReport(49, context);
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport prepared = rep::Prepare(*job.report);
    ASSERT_EQ(prepared.PageCount(), 1);
    const QString text = rep::PageText(prepared.pages[0]);
    for (const char *expected : {"Distinta Base Articoli", "KIT ATTREZZI", "V-4", "VITE 4MM", "K-10",
                                 "CHIAVE 10", "7,00", "10,00", "Totale Costo Distinta", "17,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    app::CurrentSession().flags.bloccoListiniArticoli = true;
    ui::DialogScript script;
    ui::ModalDriver driver;
    form->ImpostaListinoClick();
    EXPECT_EQ(int(script.Shown().size()), 0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT BLINDATO FROM ARTICOLI WHERE COD_ART = 1")).toString(),
              QString());
    form->EsciClick();
}

} // namespace
