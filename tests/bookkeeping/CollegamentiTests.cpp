// The journal window's links: "Rubrica" and "&Dettagli ..." of the document page, and on the
// commissions page the double-click to the agent's commissions and Enter on "Agente" to the
// name search.
#include "PrimanotaFixture.h"

#include "app/Assistenza.h"
#include "app/Session.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RProvvigioni.h"
#include "documents/Documenti.h"
#include "masterdata/Clienti.h"
#include "masterdata/RClienti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

class CollegamentiTest : public PrimanotaTest {
protected:
    void SetUp() override
    {
        PrimanotaTest::SetUp();
        TDati::OpenShared(m_dati->Depositi);
        Setting(QStringLiteral("GestioneProvvigioni"), QStringLiteral("S"));
        Exec(
            QStringLiteral("INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (31, 'A31', 'Bianchi')"));
        TDati::RefreshQuery(m_dati->Agenti);
        m_generale = FatturaCliente(5000, 50000, 10, {10}, 500000);
        m_form = new TFPrimanota(nullptr);
        m_form->Movimento->MovimentoCorrente = m_generale;
        m_form->RiprendiMovimento();
        m_form->show();
        EXPECT_TRUE(test::Activated(m_form));
        db::Table &lines = *m_form->Movimento->Table2;
        EXPECT_TRUE(lines.Locate(QStringLiteral("SERIEPRIMA"), 50000));
    }
    void TearDown() override
    {
        app::Assistenza::ApriScheda = {};
        delete m_form.data();
        PrimanotaTest::TearDown();
    }
    QPushButton *Pulsante(const QString &caption)
    {
        for (QPushButton *button : m_form->findChildren<QPushButton *>())
            if (button->text() == caption) return button;
        return nullptr;
    }
    template <class Form> Form *Aperta()
    {
        const QList<Form *> forms = m_form->findChildren<Form *>();
        return forms.isEmpty() ? nullptr : forms.last();
    }

    int m_generale = 0;
    QPointer<TFPrimanota> m_form;
};

TEST_F(CollegamentiTest, DocumentPageOpensTheSubjectTheDocumentAndTheServiceCard)
{
    m_form->PageControl1->setCurrentWidget(m_form->TabDocumento);
    QTest::mouseClick(Pulsante(QStringLiteral("Rubrica")), Qt::LeftButton);
    auto *cliente = Aperta<TFClienti>();
    ASSERT_NE(cliente, nullptr);
    EXPECT_EQ(cliente->CodCliIniziale, 10);
    delete cliente;

    // A service card's data open the card through the service folder's window.
    QList<int> schede;
    app::Assistenza::ApriScheda = [&](QWidget *owner, int serieprima) {
        EXPECT_EQ(owner, m_form.data());
        schede << serieprima;
    };
    db::Table &doc = *m_form->Movimento->Table3;
    doc.Edit();
    doc.FieldByName(QStringLiteral("Scheda")).SetAsString(QStringLiteral("S"));
    doc.FieldByName(QStringLiteral("RiferimentoFattura")).SetAsInteger(321);
    doc.Post();
    QTest::mouseClick(Pulsante(QStringLiteral("&Dettagli ...")), Qt::LeftButton);
    EXPECT_EQ(schede, QList<int>{321});

    // A document's data open the document form on it.
    doc.Edit();
    doc.FieldByName(QStringLiteral("Scheda")).SetAsString(QStringLiteral("N"));
    doc.Post();
    {
        ui::DialogScript script;
        QTest::mouseClick(Pulsante(QStringLiteral("&Dettagli ...")), Qt::LeftButton);
    }
    auto *documento = Aperta<TFDocumenti>();
    ASSERT_NE(documento, nullptr);
    EXPECT_EQ(documento->SerieprimaDocumento, 50000);
    EXPECT_EQ(documento->ProtocolloDocumento, 5000);
    EXPECT_EQ(schede.size(), 1);
    {
        // The document of this bare company cannot be read back: whatever it says is scripted away.
        ui::DialogScript script;
        delete documento;
    }

    // The operator without the right to transmit is refused, before anything opens.
    {
        ui::DialogScript script;
        app::CurrentSession().flags.bloccoTx = true;
        QTest::mouseClick(Pulsante(QStringLiteral("&Dettagli ...")), Qt::LeftButton);
        app::CurrentSession().flags.bloccoTx = false;
        EXPECT_EQ(script.Texts(), QStringList{bookkeeping::testi::NonAutorizzato});
    }
    EXPECT_EQ(Aperta<TFDocumenti>(), nullptr);
}

TEST_F(CollegamentiTest, CommissionsOpenTheAgentsEnquiryAndPickTheAgentByName)
{
    m_form->PageControl1->setCurrentWidget(m_form->TabProvvigioni);
    ui::DBGrid *grid = m_form->DBGrid2;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const QModelIndex agente = grid->model()->index(0, 0);
    grid->setCurrentIndex(agente);
    ASSERT_TRUE(grid->isVisible());
    ASSERT_FALSE(grid->visualRect(agente).isEmpty());
    // A double click is a press, a release and the double-click event of the second press.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(agente).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(agente).center());
    auto *provvigioni = Aperta<TRProvvigioni>();
    ASSERT_NE(provvigioni, nullptr);
    EXPECT_EQ(provvigioni->DBLookupComboBox1->currentData().toInt(), 30);
    delete provvigioni;

    ASSERT_TRUE(test::Activated(m_form));
    grid->setFocus();
    ui::ModalDriver driver;
    driver.Expect<TRClienti>([](TRClienti &ricerca) {
        EXPECT_EQ(ricerca.Archivio, QStringLiteral("Agenti"));
        ricerca.CodCliScelto = 31;
        ricerca.accept();
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(m_form->Movimento->Table4->FieldByName(QStringLiteral("Cod_Sub")).AsInteger(), 31);
    EXPECT_EQ(m_form->Movimento->Table4->State(), db::DataSetState::Browse);
    EXPECT_EQ(grid->currentIndex().column(), 1); // "Base Provvigionale"
}

// Delete in a due date's "Partita" gives up its bank sub-account, and the registration stores it so.
TEST_F(CollegamentiTest, DeleteInTheDueDatesPartitaClearsTheBank)
{
    Exec(QStringLiteral("UPDATE SCADENZE SET CONTO = 1 WHERE SERIESCAD = 500000"));
    m_form->Button2Click();
    ASSERT_TRUE(m_form->Movimento->Table2->Locate(QStringLiteral("SERIEPRIMA"), 50000));
    m_form->PageControl1->setCurrentWidget(m_form->TabScadenze);
    ui::DBGrid *grid = m_form->DBGrid3;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    ASSERT_EQ(m_form->Movimento->Table5->FieldByName(QStringLiteral("Conto")).AsInteger(), 1);
    const QModelIndex partita = grid->model()->index(0, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(partita).center());
    ASSERT_EQ(grid->currentIndex().column(), 2);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(m_form->Movimento->Table5->FieldByName(QStringLiteral("Conto")).AsInteger(), 0);
    ui::DialogScript script;
    EXPECT_TRUE(m_form->Button1Click()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT COALESCE(CONTO, 0) FROM SCADENZE WHERE SERIESCAD = 500000")).toInt(),
        0);
}

} // namespace
} // namespace test
