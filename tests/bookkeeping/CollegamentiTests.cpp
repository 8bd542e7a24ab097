// The journal window's links: "Rubrica" and "&Dettagli ..." of the document page, on the
// commissions page the double-click to the agent's commissions and Enter on "Agente" to the name
// search, and the buttons of the grids' cells.
#include "PrimanotaFixture.h"

#include "app/Assistenza.h"
#include "app/Session.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RProvvigioni.h"
#include "bookkeeping/RicSot.h"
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
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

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

// The document form opened from "&Dettagli ..." and left with "&Esci" registered nothing: the
// description typed on a line of the journal stays, to be registered.
TEST_F(CollegamentiTest, ADocumentFormClosedWithoutRegisteringKeepsWhatTheJournalHolds)
{
    db::Table &lines = *m_form->Movimento->Table2;
    lines.Edit();
    lines.FieldByName(QStringLiteral("Descrizione")).SetAsString(QStringLiteral("Corretta"));
    lines.Post();
    m_form->PageControl1->setCurrentWidget(m_form->TabDocumento);
    ui::DialogScript script;
    QTest::mouseClick(Pulsante(QStringLiteral("&Dettagli ...")), Qt::LeftButton);
    QPointer<TFDocumenti> documento = Aperta<TFDocumenti>();
    ASSERT_NE(documento, nullptr);
    const qsizetype primaDellaChiusura = script.Texts().size();
    QTest::mouseClick(documento->Button4, Qt::LeftButton); // "&Esci"
    QApplication::processEvents();
    EXPECT_EQ(script.Texts().mid(primaDellaChiusura), QStringList());
    ASSERT_TRUE(lines.Locate(QStringLiteral("SERIEPRIMA"), 50000));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("Descrizione")).AsString(), QStringLiteral("Corretta"));
    EXPECT_TRUE(m_form->Movimento->ModifichePendenti());
    delete documento.data();
}

// In the commissions grid F2 edits the cell and Ins appends a commission: neither opens "Modelli"
// nor starts a new registration, as they do elsewhere in the window.
TEST_F(CollegamentiTest, InsAndF2InTheCommissionsGridBelongToTheGrid)
{
    m_form->PageControl1->setCurrentWidget(m_form->TabProvvigioni);
    ui::DBGrid *grid = m_form->DBGrid2;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    ui::ModalDriver driver;
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget())) << "no cell editor";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(driver.ShownForms(), QStringList());
    EXPECT_EQ(m_form->Movimento->MovimentoCorrente, m_generale);
    EXPECT_EQ(m_form->Movimento->Table4->State(), db::DataSetState::Insert);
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
    // A double click on "Agente" presses its button: the enquiry opens from the other columns.
    const QModelIndex base = agente.siblingAtColumn(1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(base).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(base).center());
    auto *provvigioni = Aperta<TRProvvigioni>();
    ASSERT_NE(provvigioni, nullptr);
    EXPECT_EQ(provvigioni->DBLookupComboBox1->currentData().toInt(), 30);
    delete provvigioni;

    ASSERT_TRUE(test::Activated(m_form));
    grid->setFocus();
    grid->setCurrentIndex(agente);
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

// The buttons of the grids' cells: "Conto" of a line, its sign, the "Agente" of a commission and
// the "Partita" of a due date. Each is pressed by a click on the current cell's button, by a double
// click on the cell and by Enter; each opens its choice, and what is picked is registered.
TEST_F(CollegamentiTest, GridButtonsOpenTheirChoiceAndWhatIsPickedIsRegistered)
{
    Exec(QStringLiteral(
        "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (502, 5, 'Banca Verdi')"));
    TDati::RefreshQuery(m_dati->Sottoconti);
    TFPrimanota &form = *m_form;
    // The sub-account search: the ledger shown (and whether it can change), then the `riga`-th
    // sub-account of the list taken with Enter.
    const auto sottoconto = [](ui::ModalDriver &driver, const QString &mastro, bool mastroLibero, int riga) {
        driver.Expect<TRSot>([=](TRSot &ricerca) {
            if (mastroLibero) {
                ricerca.Mastro->setFocus();
                ricerca.Mastro->setCurrentIndex(ricerca.Mastro->findText(mastro));
                ricerca.AggWindSott();
            }
            EXPECT_EQ(ricerca.Mastro->currentText(), mastro);
            EXPECT_EQ(ricerca.Mastro->isEnabled(), mastroLibero);
            ricerca.Sottoconto->setFocus();
            ricerca.Sottoconto->setCurrentRow(riga);
            QTest::keyClick(ricerca.Sottoconto, Qt::Key_Return);
        });
    };
    struct Caso {
        const char *nome;
        QWidget *pagina;
        ui::DBGrid *griglia;
        int colonna;
        int riga; // the journal line (SERIEPRIMA) made current
        // The choice expected for the `volta`-th press, and what the registration stores after it.
        std::function<void(ui::ModalDriver &, int volta)> scelta;
        std::function<void(int volta)> registrato;
    };
    const Caso casi[] = {
        {"Conto", form.TabMovimenti, form.DBGrid1, 0, 50001,
         [&](ui::ModalDriver &driver, int volta) {
             sottoconto(driver, QStringLiteral("Ricavi"), true, volta % 2 == 0 ? 1 : 0);
         },
         [&](int volta) {
             EXPECT_EQ(Committed(QStringLiteral("SELECT COD_MAS * 1000 + COD_SUB FROM PRIMANOTA "
                                                "WHERE SERIEPRIMA = 50001"))
                           .toInt(),
                       volta % 2 == 0 ? 3303 : 3301);
         }},
        // A document's sign opens its document page.
        {"AD", form.TabMovimenti, form.DBGrid1, 4, 50000, [](ui::ModalDriver &, int) {},
         [&](int) { EXPECT_EQ(form.PageControl1->currentWidget(), form.TabDocumento); }},
        {"Agente", form.TabProvvigioni, form.DBGrid2, 0, 50000,
         [](ui::ModalDriver &driver, int volta) {
             driver.Expect<TRClienti>([volta](TRClienti &ricerca) {
                 EXPECT_EQ(ricerca.Archivio, QStringLiteral("Agenti"));
                 ricerca.Edit1->setFocus();
                 QTest::keyClicks(ricerca.Edit1,
                                  volta % 2 == 0 ? QStringLiteral("Bianchi") : QStringLiteral("Neri"));
                 QTest::keyClick(ricerca.Edit1, Qt::Key_Return); // "&Inizia Ricerca"
                 ASSERT_TRUE(ricerca.Espansa());
                 QTest::keyClick(ricerca.DBGrid1, Qt::Key_Return); // the agent found
             });
         },
         [&](int volta) {
             EXPECT_EQ(Committed(QStringLiteral("SELECT COD_SUB FROM PROVVIGIONI WHERE SERIEPRIMA = 50000"))
                           .toInt(),
                       volta % 2 == 0 ? 31 : 30);
         }},
        {"Partita", form.TabScadenze, form.DBGrid3, 2, 50000,
         [&](ui::ModalDriver &driver, int volta) {
             sottoconto(driver, QStringLiteral("Banche"), false, volta % 2);
         },
         [&](int volta) {
             EXPECT_EQ(
                 Committed(QStringLiteral("SELECT CONTO FROM SCADENZE WHERE SERIESCAD = 500000")).toInt(),
                 volta % 2 == 0 ? 501 : 502);
         }},
    };
    enum class Modo { Pulsante, DoppioClic, Invio };
    const std::pair<Modo, const char *> modi[] = {
        {Modo::Pulsante, "button"}, {Modo::DoppioClic, "double click"}, {Modo::Invio, "Enter"}};
    for (const Caso &caso : casi) {
        for (int volta = 0; volta < 3; ++volta) {
            const auto [modo, nomeModo] = modi[volta];
            SCOPED_TRACE(std::string(caso.nome) + ", " + nomeModo);
            form.Movimento->MovimentoCorrente = m_generale;
            form.Button2Click();
            ASSERT_TRUE(test::Activated(m_form));
            ASSERT_TRUE(form.Movimento->Table2->Locate(QStringLiteral("SERIEPRIMA"), caso.riga));
            form.PageControl1->setCurrentWidget(caso.pagina);
            ui::DBGrid *grid = caso.griglia;
            grid->setFocus();
            const int row = caso.griglia == form.DBGrid1 ? form.Movimento->Table2->CurrentRow() : 0;
            const QModelIndex cell = grid->model()->index(row, caso.colonna);
            const QRect rect = grid->visualRect(cell);
            ASSERT_FALSE(rect.isEmpty());
            const QPoint inside(rect.left() + 4, rect.center().y());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, inside);
            ASSERT_EQ(grid->currentIndex(), cell);
            ui::DialogScript script;
            {
                ui::ModalDriver driver;
                caso.scelta(driver, volta);
                switch (modo) {
                case Modo::Pulsante:
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      QPoint(rect.right() - 4, rect.center().y()));
                    break;
                case Modo::DoppioClic:
                    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, inside);
                    break;
                case Modo::Invio:
                    QTest::keyClick(grid, Qt::Key_Return);
                    break;
                }
                QApplication::processEvents();
                EXPECT_EQ(driver.Pending(), 0);
                EXPECT_TRUE(driver.Errors().isEmpty())
                    << driver.Errors().join(QLatin1Char('|')).toStdString();
            }
            EXPECT_EQ(grid->indexWidget(cell), nullptr) << "no cell editor opened";
            if (caso.griglia != form.DBGrid1 || caso.colonna != 4) {
                ASSERT_TRUE(form.Button1Click()) << script.Texts().join(QLatin1Char('|')).toStdString();
            }
            caso.registrato(volta);
            EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        }
    }
}

// The sign has its button only while the document page is there, and the agent of a payment's
// commission (read-only) has none: a click where the button would be, or Enter on the agent,
// opens nothing and changes nothing.
TEST_F(CollegamentiTest, NoButtonWhereThereIsNothingToPick)
{
    TFPrimanota &form = *m_form;
    ASSERT_TRUE(form.Movimento->Table2->Locate(QStringLiteral("SERIEPRIMA"), 50000));
    db::Table &testata = *form.Movimento->Table1;
    testata.Edit();
    testata.FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Pagamento"));
    testata.Post();
    QApplication::processEvents();
    ASSERT_EQ(form.Movimento->Posizione(), bookkeeping::Pagamento);
    const auto clickOnTheButton = [](ui::DBGrid *grid, const QModelIndex &cell) {
        const QRect rect = grid->visualRect(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
        QApplication::processEvents();
    };
    ui::DialogScript script;
    ui::ModalDriver nothing;
    form.DBGrid1->setFocus();
    clickOnTheButton(form.DBGrid1, form.DBGrid1->model()->index(form.Movimento->Table2->CurrentRow(), 4));
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabMovimenti);

    form.PageControl1->setCurrentWidget(form.TabProvvigioni);
    ui::DBGrid *grid = form.DBGrid2;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    grid->setFocus();
    clickOnTheButton(grid, grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(nothing.ShownForms().isEmpty()) << nothing.ShownForms().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.Movimento->Table4->FieldByName(QStringLiteral("Cod_Sub")).AsInteger(), 30);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
}

// "% Provvig." shows its percentage with two decimals, its cell editor the same way, and takes
// a percentage typed.
TEST_F(CollegamentiTest, TheCommissionPercentShowsTwoDecimalsAlsoWhileTyped)
{
    m_form->PageControl1->setCurrentWidget(m_form->TabProvvigioni);
    ui::DBGrid *grid = m_form->DBGrid2;
    ui::DialogScript script;
    ui::ModalDriver nothing;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    ASSERT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("% Provvig."));
    db::Table &provvigioni = *m_form->Movimento->Table4;
    provvigioni.Edit();
    provvigioni.FieldByName(QStringLiteral("Perc_Provv")).SetAsFloat(0);
    provvigioni.Post();
    const QModelIndex percentuale = grid->model()->index(0, 2);
    EXPECT_EQ(percentuale.data().toString(), QStringLiteral("0,00"));
    // What the cell's editor opens with.
    EXPECT_EQ(percentuale.data(Qt::EditRole).toString(), QStringLiteral("0,00"));
    grid->setFocus();
    grid->setCurrentIndex(percentuale);
    QTest::keyClick(grid, '3');
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid) << "typing opened the cell";
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(provvigioni.FieldByName(QStringLiteral("Perc_Provv")).AsFloat(), 3);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("3,00"));
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(nothing.ShownForms().isEmpty()) << nothing.ShownForms().join(QLatin1Char('|')).toStdString();
}

// A row appended in the commissions or due-dates grid and left without typing is not a row: going
// on to "&Registra" with the mouse stores none (an empty due date would list an open item of no
// amount and no date).
TEST_F(CollegamentiTest, ARowAppendedAndLeftUntypedInTheCommissionsOrDueDatesIsNotStored)
{
    struct Caso {
        QWidget *page;
        ui::DBGrid *grid;
        db::Table *table;
        QString server;
    };
    const Caso casi[] = {
        {m_form->TabProvvigioni, m_form->DBGrid2, m_form->Movimento->Table4, QStringLiteral("PROVVIGIONI")},
        {m_form->TabScadenze, m_form->DBGrid3, m_form->Movimento->Table5, QStringLiteral("SCADENZE")},
    };
    QPushButton *registra = Pulsante(QStringLiteral("&Registra"));
    ASSERT_NE(registra, nullptr);
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.server.toStdString());
        const int before = Count(caso.server);
        m_form->PageControl1->setCurrentWidget(caso.page);
        caso.grid->setFocus();
        QTest::keyClick(caso.grid, Qt::Key_Insert);
        ASSERT_EQ(caso.table->State(), db::DataSetState::Insert);
        ui::DialogScript script;
        QTest::mouseClick(registra, Qt::LeftButton);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Count(caso.server), before);
        EXPECT_EQ(Count(caso.server, QStringLiteral("PROTOCOLLO IS NULL OR SERIEPRIMA IS NULL")), 0);
    }
}

// The bank of a due date ("Partita") is chosen through its search, which lists the bank ledger
// only: a letter typed on the cell picks nothing of another ledger (it beeps), and Down goes on to
// the next due date leaving the bank as it was.
TEST_F(CollegamentiTest, ADueDatesBankIsOnlyChosenThroughItsSearchAndDownMovesOn)
{
    m_generale = FatturaCliente(5001, 50010, 30, {10, 20}, 500010);
    m_form->Movimento->MovimentoCorrente = m_generale;
    m_form->Button2Click();
    ASSERT_TRUE(test::Activated(m_form));
    ASSERT_TRUE(m_form->Movimento->Table2->Locate(QStringLiteral("SERIEPRIMA"), 50010));
    m_form->PageControl1->setCurrentWidget(m_form->TabScadenze);
    ui::DBGrid *grid = m_form->DBGrid3;
    ASSERT_EQ(grid->model()->rowCount(), 2);
    grid->setFocus();
    const QModelIndex partita = grid->model()->index(0, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(partita).topLeft() + QPoint(4, 4));
    ASSERT_EQ(grid->currentIndex(), partita);
    QTest::keyClick(grid, Qt::Key_M);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 2));
    ui::DialogScript script;
    EXPECT_TRUE(m_form->Button1Click()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE SERIEPRIMA = 50010 AND "
                                       "COALESCE(CONTO, 0) <> 0"))
                  .toInt(),
              0);
}

} // namespace
} // namespace test
