// The company in use that the sweeps and the drives start on: its headline figures, so that a
// change of the registration paths that breaks it is seen here first.

#include "app/Cassa.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "bookkeeping/AccolliForm.h"
#include "bookkeeping/Presentazioni.h"
#include "bookkeeping/PrimanotaForm.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "orders/CarrelloDati.h"
#include "outside/Posta.h"
#include "platform/core/Money.h"
#include "platform/db/Alias.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Chiusura.h"
#include "pos/Monitor.h"
#include "pos/Programmi.h"
#include "printing/CodeBox.h"
#include "service/CodiciAssistenza.h"
#include "service/FSchede.h"
#include "support/ActiveWindow.h"
#include "support/AziendaInUso.h"
#include "support/AziendaInUsoParti.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/Registrations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class AziendaInUsoTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        test::CreaAziendaInUso(db::DataFolder());
        app::CurrentSession().Reset();
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
    }
    void TearDown() override
    {
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    QVariant Value(const QString &sql, const QVariantList &params = {})
    {
        return m_dati->Database2->SelectValue(sql, params);
    }
    int Cliente(const QString &nome)
    {
        return Value(QStringLiteral("SELECT Cod_Cli FROM CLIENTI WHERE nominativo = ?"), {nome}).toInt();
    }
    int Mastro(const QString &fonte)
    {
        return Value(QStringLiteral("SELECT FIRST 1 Cod_Mas FROM MASTRI WHERE Fonte = ? ORDER BY Cod_Mas"),
                     {fonte})
            .toInt();
    }

    std::unique_ptr<TDati> m_dati;
};

TEST_F(AziendaInUsoTest, TheCustomerWithCreditsHasTheCreditNoteOpen)
{
    // The credit note: one calculator at 16,31 + 22% VAT.
    EXPECT_EQ(m_dati->Credito(Mastro(QStringLiteral("Clienti")), Cliente(test::in_uso::kClienteConCrediti),
                              QStringLiteral("A")),
              Money::FromDouble(19.90));
    EXPECT_EQ(m_dati->Credito(Mastro(QStringLiteral("Clienti")), Cliente(test::in_uso::kClienteNomeLungo),
                              QStringLiteral("A")),
              Money());
}

TEST_F(AziendaInUsoTest, TheOrderDeliveredInPartKeepsItsOpenQuantity)
{
    const QString ordine = QStringLiteral(
        "SELECT %1 FROM MAGAZZINO m JOIN FATTURE f ON f.serieprima = m.serieprima JOIN ARTICOLI a ON "
        "a.Cod_Art = m.CodiceArticolo WHERE f.Documento = 'OC' AND a.Descriz = ?");
    EXPECT_DOUBLE_EQ(
        Value(ordine.arg(QStringLiteral("m.Colli * m.Confezione")), {test::in_uso::kArticoloOrdinato})
            .toDouble(),
        test::in_uso::kOrdinato - test::in_uso::kConsegnato);
    EXPECT_DOUBLE_EQ(
        Value(ordine.arg(QStringLiteral("m.Evaso")), {test::in_uso::kArticoloOrdinato}).toDouble(),
        test::in_uso::kConsegnato);
}

TEST_F(AziendaInUsoTest, TheDeferredInvoiceBillsTwoOfTheThreeDeliveryNotes)
{
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE Documento = 'DDT' AND "
                                   "COALESCE(RiferimentoFattura, 0) > 0"))
                  .toInt(),
              2);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE Documento = 'DDT'")).toInt(), 3);
}

TEST_F(AziendaInUsoTest, EveryRegistrationBalancesAndTheStockFollowsTheMovements)
{
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM (SELECT Protocollo FROM PRIMANOTA WHERE Importo IS NOT "
                             "NULL GROUP BY Protocollo HAVING ABS(SUM(CASE Segno WHEN 'D' THEN Importo "
                             "ELSE -Importo END)) > 0.005)"))
            .toInt(),
        0);
    // Exercise books: 200 bought; 30 invoiced, 40 delivered (their deferred invoice moves nothing), 8
    // of the order delivered and 4 at the till (the order itself moves nothing).
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT SUM(g.Giacenza) FROM GIACENZE g JOIN ARTICOLI a ON a.Cod_Art = "
                             "g.CodiceArticolo WHERE a.Descriz = ?"),
              {test::in_uso::kArticoloOrdinato})
            .toDouble(),
        200 - 30 - 40 - 8 - 4);
}

TEST_F(AziendaInUsoTest, TheClosedDayKeepsItsTakingsByPaymentKind)
{
    const QDate chiuso = test::GiornoAziendaInUso().addDays(-1);
    const pos::Incassi incassi = pos::IncassiGiornata(*m_dati->Database2, chiuso);
    EXPECT_EQ(incassi.scontrini, 8);
    EXPECT_EQ(incassi.Giornata(), Money::FromDouble(211.88));
    EXPECT_EQ(incassi.contanti, Money::FromDouble(12.39 + 15 + 10));
    EXPECT_EQ(incassi.sospeso, Money::FromDouble(24.89));
    const std::optional<pos::Chiusura> chiusura = pos::ChiusuraDel(*m_dati->Database2, chiuso);
    ASSERT_TRUE(chiusura.has_value());
    EXPECT_EQ(chiusura->restaContanti, Money::FromDouble(100));
    EXPECT_EQ(chiusura->prelevamento, Money::FromDouble(76.99));
    EXPECT_EQ(pos::LeggiUltimaChiusura(*m_dati->Database2).data, chiuso);
}

TEST_F(AziendaInUsoTest, TheOutboxHoldsACustomersInvoiceAndASuppliersOrder)
{
    const QString cartella = Value(QStringLiteral("SELECT PathSMTP FROM PUNTATORI")).toString();
    ASSERT_TRUE(cartella.startsWith(db::DataFolder())) << cartella.toStdString();
    QStringList files;
    for (const outside::FilePosta &f : outside::FilePostaInUscita(cartella))
        files << f.email + u' ' + f.tipo + u' ' + f.allegato;
    EXPECT_EQ(
        files,
        (QStringList{test::in_uso::kPostaFornitore + QStringLiteral(" F Ordine nr_ 1 del 28_11_2026.pdf"),
                     test::in_uso::kPostaCliente + QStringLiteral(" C Fattura nr_ 1 del 31_10_2026.pdf")}));
}

// Its settings are those of a working shop: the till asks how a receipt is paid, invoices use the
// customer's credits, the cash ledger's bank presents bills, printouts carry a heading, every
// private customer has a VAT number or a tax code, the supplier's order was sent and the repair
// card's type is one the workstation knows.
TEST_F(AziendaInUsoTest, ItsSettingsAreThoseOfAWorkingShop)
{
    EXPECT_EQ(Value(QStringLiteral("SELECT STAMPASCONTRINO || GESTIONECASSA || CONTROLLOIVA FROM MODELLI "
                                   "WHERE CODICE = 'RIC'"))
                  .toString(),
              QStringLiteral("SSN"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COMPENSACREDITI FROM MODELLI WHERE CODICE = 'FT'")).toString(),
              QStringLiteral("S"));
    EXPECT_FALSE(Value(QStringLiteral("SELECT User_Logo FROM PUNTATORI")).toString().isEmpty());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE COALESCE(Part_Iva, '') = '' AND "
                                   "COALESCE(Cod_Fisc, '') = ''"))
                  .toInt(),
              0);
    EXPECT_EQ(Value(QStringLiteral("SELECT Inoltrato FROM FATTURE WHERE Documento = 'OF'")).toString(),
              QStringLiteral("S"));
    EXPECT_EQ(Value(QStringLiteral("SELECT DataDoc FROM FATTURE WHERE Documento = 'OF'")).toDate(),
              test::GiornoAziendaInUso().addDays(-2));
    QStringList tipi;
    for (const service::Codice &c :
         service::LeggiCodici(service::CartellaCodici(*m_dati), QStringLiteral("TIPOINT")))
        tipi << c.cod;
    EXPECT_TRUE(tipi.contains(Value(QStringLiteral("SELECT TIPO_INT FROM SCHEDE")).toString().trimmed()))
        << tipi.join(u',').toStdString();
    // A new company's starting set gives deposits their VAT code and account, and the CMR its counter.
    EXPECT_GT(Value(QStringLiteral("SELECT ALIQUOTACAUZIONI FROM PUNTATORI")).toInt(), 0);
    EXPECT_GT(Value(QStringLiteral("SELECT SOTTOCONTOCAUZIONI FROM PUNTATORI")).toInt(), 0);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM PROGRESSIVI p JOIN PUNTATORI s ON s.PROGRESSIVOCMR = "
                             "p.TIPO"))
            .toInt(),
        1);
}

// On the starting set a document registers with a deposit on returnable containers (under the
// deposits' VAT code and account) and on a model with a CMR (numbered by its counter).
TEST_F(AziendaInUsoTest, ADepositAndACmrRegisterOnTheStartingSet)
{
    test::OpenSettingsAndLists(*m_dati);
    m_dati->Database2->ExecSQL(QStringLiteral("UPDATE MODELLI SET CMR = 'S' WHERE CODICE = 'FT'"));
    test::in_uso::Costruzione c(*m_dati);
    c.Dai(QStringLiteral("cliente Rossi"), Cliente(test::in_uso::kClienteConCrediti));
    const int articolo = Value(QStringLiteral("SELECT Cod_Art FROM ARTICOLI WHERE Id_Art = 'CALC'")).toInt();
    c.Dai(QStringLiteral("articolo CALC"), articolo);
    c.Dai(
        QStringLiteral("codice CALC"),
        Value(QStringLiteral("SELECT Cod_Alt FROM LISTFOR WHERE Cod_Art = ? AND Id_For = 'CALC'"), {articolo})
            .toInt());
    c.Dai(QStringLiteral("pagamento Rimessa diretta"),
          Value(QStringLiteral("SELECT Cod_Pag FROM PAGAMENTI WHERE Pagamento = 'Rimessa diretta'")).toInt());
    test::in_uso::Documento d(QStringLiteral("con cauzione"), QStringLiteral("FT"),
                              QStringLiteral("cliente Rossi"), test::GiornoAziendaInUso(),
                              QStringLiteral("Rimessa diretta"), {{QStringLiteral("CALC"), 1, 16.31}});
    d.cauzione = 0.5;
    ASSERT_NO_THROW(test::in_uso::RegistraDocumento(c, d));
    const int serieprima = c.Chiave(QStringLiteral("con cauzione"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT NumeroCmr FROM FATTURE WHERE serieprima = ?"), {serieprima}).toInt(), 1);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT p.Importo FROM PRIMANOTA p JOIN PUNTATORI s ON p.Cod_Sub = "
                                          "s.SOTTOCONTOCAUZIONI WHERE p.Protocollo = (SELECT Protocollo FROM "
                                          "FATTURE WHERE serieprima = ?)"),
                           {serieprima})
                         .toDouble(),
                     0.5);
}

// An invoice typed for a customer with credits takes them, and one for a private customer carries
// the tax code its registration asks for: the subject is typed by its own code and left by Tab.
TEST_F(AziendaInUsoTest, AnInvoiceTakesTheCreditsAndThePrivateCustomersTaxCode)
{
    test::OpenSettingsAndLists(*m_dati);
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(m_dati->Modelli), static_cast<db::Dataset *>(m_dati->CodMag),
          static_cast<db::Dataset *>(m_dati->Iva), static_cast<db::Dataset *>(m_dati->Pagamenti)})
        TDati::OpenShared(shared);
    m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET Mod_Pref = 'FT'"));
    m_dati->Preferiti->Refresh();
    struct Case {
        const char *codice;
        double crediti;
        const char *partitaIva, *codiceFiscale;
    };
    const Case cases[] = {
        {"C001", 19.90, "01234567897", ""},
        {"C003", 0, "", "DLLNCL80A01C933X"},
        {"C006", 0, "", "94012340264"},
    };
    for (const Case &c : cases) {
        QWidget main;
        auto *form = new TFDocumenti(&main);
        form->show();
        ASSERT_TRUE(test::Activated(form));
        QLineEdit *soggetto = form->ComboSoggetto->CodeEdit();
        soggetto->setFocus();
        QTest::keyClicks(soggetto, QLatin1String(c.codice));
        QTest::keyClick(soggetto, Qt::Key_Tab);
        QApplication::processEvents();
        db::Table &t = *form->Intestazione();
        EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("Crediti")).AsFloat(), c.crediti) << c.codice;
        EXPECT_EQ(t.FieldByName(QStringLiteral("PartitaIva")).AsString().trimmed(),
                  QLatin1String(c.partitaIva))
            << c.codice;
        EXPECT_EQ(t.FieldByName(QStringLiteral("CodiceFiscale")).AsString().trimmed(),
                  QLatin1String(c.codiceFiscale))
            << c.codice;
        delete form;
    }
}

// A delivery from the paper mill recalls the order sent to it: the supplier's cart lists the lines
// of the orders already sent only.
TEST_F(AziendaInUsoTest, ADeliveryRecallsTheOrderSentToTheSupplier)
{
    test::OpenSettingsAndLists(*m_dati);
    const QVariant fornitore = Value(QStringLiteral("SELECT Cod_Cli FROM FORNITORI WHERE Id_Cli = 'F001'"));
    const documents::ConsegnaCarrello carrello = documents::PreparaCarrello(
        QStringLiteral("Fornitori"), fornitore.toInt(), QStringLiteral("Cartiera Lombarda S.p.A."),
        QStringLiteral("OC"), QStringLiteral("OF"), QStringLiteral("PRE"));
    EXPECT_EQ(orders::RiempiCarrello(*m_dati, carrello), 1);
}

// The till's payment dialog opens with its payment panel on a receipt, and the split is stored.
TEST_F(AziendaInUsoTest, TheTillAsksHowAReceiptIsPaid)
{
    test::OpenSettingsAndLists(*m_dati);
    // The suites after this one in the program meet the registries as they found them.
    const test::ScopedRegistrations registrazioni;
    pos::RegisterPosForms();
    const int serieprima =
        Value(QStringLiteral("SELECT MAX(serieprima) FROM FATTURE WHERE Documento = 'RIC'")).toInt();
    app::DatiPagamento d;
    d.modello = QStringLiteral("RIC");
    d.serieprima = serieprima;
    d.codMastro = Mastro(QStringLiteral("Clienti"));
    d.segno = QStringLiteral("A");
    d.totale = Money::FromDouble(
        Value(QStringLiteral("SELECT Totale FROM FATTURE WHERE serieprima = ?"), {serieprima}).toDouble());
    ui::DialogScript script;
    ui::ModalDriver driver;
    bool pannello = false;
    driver.Expect<pos::TFMonitor>([&](pos::TFMonitor &f) {
        ASSERT_TRUE(test::BecameActive(&f));
        pannello = f.height() == 410;
        f.Importi[pos::Bancomat]->setFocus();
        QTest::mouseClick(f.Didascalie[pos::Bancomat], Qt::LeftButton);
        QTest::keyClick(f.Importi[pos::Bancomat], Qt::Key_Return);
    });
    EXPECT_TRUE(app::Cassa::Pagamento(nullptr, d).confermato);
    EXPECT_TRUE(pannello);
    EXPECT_EQ(Money::FromDouble(
                  Value(QStringLiteral("SELECT BANCOMAT FROM FATTURE WHERE serieprima = ?"), {serieprima})
                      .toDouble()),
              d.totale);
}

// The bills waiting for presentation go to the bank of the portfolio ledger in a batch.
TEST_F(AziendaInUsoTest, ABankBatchPresentsTheBillsWaiting)
{
    db::Query portafoglio(m_dati->Database2);
    portafoglio.SetSQL(QStringLiteral("select * from sottoconti where cod_mas=:Mastro order by sottoconto"));
    portafoglio.ParamByName(QStringLiteral("Mastro"))
        .SetAsInteger(Value(QStringLiteral("SELECT MASTROEFFETTI FROM PUNTATORI")).toInt());
    portafoglio.Open();
    ASSERT_TRUE(portafoglio.Locate(QStringLiteral("SOTTOCONTO"), QVariantList{QStringLiteral("Banca c/c")}));
    const int banca = portafoglio.FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    portafoglio.Close();
    db::Query appunti(m_dati->Database2);
    bookkeeping::ApriAppunti(appunti, Mastro(QStringLiteral("Clienti")), QStringLiteral("Tratta"));
    QList<bookkeeping::Appunto> scadenze;
    for (int riga = 0; riga < appunti.RecordCount(); ++riga)
        scadenze << bookkeeping::AppuntoInLista(appunti, riga, QStringLiteral("Tratta"));
    appunti.Close();
    ASSERT_FALSE(scadenze.isEmpty());
    EXPECT_EQ(bookkeeping::ControllaDistinta(2, banca, int(scadenze.size())), QString());
    EXPECT_EQ(
        bookkeeping::RegistraDistinta(*m_dati->Database2, {2, banca, test::GiornoAziendaInUso()}, scadenze),
        scadenze.size());
}

// The repair card is confirmed as it stands: its type is one the workstation's table holds.
TEST_F(AziendaInUsoTest, TheRepairCardIsConfirmedAsItStands)
{
    m_dati->OpenPreferiti();
    QWidget owner;
    auto *form = new TFSchede(&owner);
    form->Serieprima = Value(QStringLiteral("SELECT SERIEPRIMA FROM SCHEDE")).toInt();
    form->show();
    ASSERT_TRUE(test::Activated(form));
    ui::DialogScript script;
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_FALSE(script.Texts().contains(QStringLiteral("Inserire il tipo di intervento.")))
        << script.Texts().join(u'|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT TRIM(TIPO_INT) FROM SCHEDE")).toString(), QStringLiteral("R"));
}

// The company's due dates and commissions, one text per row in key order.
QStringList ScadenzeEProvvigioni(db::Database &main)
{
    QStringList rows;
    for (const char *sql :
         {"SELECT SERIESCAD, SERIEPRIMA, PROTOCOLLO, SCADENZA, RATA, TIPOSCADENZA, DISTINTA, NOTE, BANCA, "
          "CONTO FROM SCADENZE ORDER BY SERIESCAD",
          "SELECT SERIEPROVV, SERIEPRIMA, PROTOCOLLO, COD_SUB, BASE_PROVV, EXTRA, PERC_PROVV, PROVVIG FROM "
          "PROVVIGIONI ORDER BY SERIEPROVV"}) {
        QSqlQuery q = main.Run(QLatin1String(sql));
        while (db::Avanti(q)) {
            QStringList texts;
            for (int i = 0; i < q.record().count(); ++i)
                texts << q.value(i).toString();
            rows << texts.join(QLatin1Char(' '));
        }
    }
    return rows;
}

// Registration `protocollo` deleted in the shown journal window by its bin, confirmed with OK;
// returns the texts the window showed.
QStringList EliminaNellaPrimanota(db::Database &main, int protocollo)
{
    ui::DialogScript script;
    script.Answer(ui::mrOk);
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    EXPECT_TRUE(test::Activated(form));
    form->Movimento->MovimentoCorrente =
        main.SelectValue(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo})
            .toInt();
    form->Movimento->RiprendiMovimento();
    QToolButton *elimina = nullptr;
    for (QToolButton *button : form->findChildren<QToolButton *>())
        if (button->toolTip() == QStringLiteral("Elimina")) elimina = button;
    EXPECT_NE(elimina, nullptr);
    if (elimina) QTest::mouseClick(elimina, Qt::LeftButton);
    delete form.data();
    return script.Texts();
}

// Agent 2's invoice 7 financed in the shown window, then the financing deleted in the journal: the
// customer's due date and the agent's commission on the invoice are back as they were. The
// company's own financing gives back its documents' too.
TEST_F(AziendaInUsoTest, AFinancingDeletedInTheJournalGivesBackItsDueDatesAndCommissions)
{
    db::Database &main = *m_dati->Database2;
    const QStringList prima = ScadenzeEProvvigioni(main);
    const int agente = Value(QStringLiteral("SELECT COD_CLI FROM AGENTI WHERE ID_CLI = 'AG2'")).toInt();
    const QVariant fattura = Value(QStringLiteral("SELECT PROTOCOLLO FROM FATTURE WHERE TIPODOC = 'Fattura' "
                                                  "AND NUMDOC = '7' AND SOGGETTO = 'Clienti'"));
    ASSERT_FALSE(fattura.isNull());
    ASSERT_GT(
        Value(QStringLiteral("SELECT COUNT(*) FROM PROVVIGIONI WHERE PROTOCOLLO = ?"), {fattura}).toInt(), 0);
    {
        ui::DialogScript script;
        QPointer<TFAccolli> form = new TFAccolli(nullptr);
        form->show();
        ASSERT_TRUE(test::Activated(form));
        form->Dal->setText(QStringLiteral("01/11/2026"));
        form->Al->setText(QStringLiteral("30/11/2026"));
        QTest::keyClicks(form->Agente->CodeEdit(), QString::number(agente));
        QTest::keyClick(form->Agente->CodeEdit(), Qt::Key_Return);
        QTest::mouseClick(form->Trova, Qt::LeftButton);
        db::Query &documenti = *form->Documenti;
        int riga = -1;
        int n = 0;
        for (documenti.First(); !documenti.Eof(); documenti.Next(), ++n)
            if (documenti.FieldByName(QStringLiteral("PROTOCOLLO")).AsInteger() == fattura.toInt()) riga = n;
        ASSERT_GE(riga, 0);
        form->DBGrid1->selectionModel()->select(form->DBGrid1->model()->index(riga, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(form->Calcola, Qt::LeftButton);
        QTest::keyClicks(form->Intestazione->CodeEdit(),
                         QString::number(Cliente(QStringLiteral("Credito al Consumo Veneto S.p.A."))));
        QTest::keyClick(form->Intestazione->CodeEdit(), Qt::Key_Return);
        // Alt+R clicks it only after its press is shown (a timer): the mouse does the same at once.
        QTest::mouseClick(form->Registra, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Registrazione completata con successo.")});
        delete form.data();
    }
    const int nuovo =
        Value(QStringLiteral("SELECT MAX(PROTOCOLLO) FROM FATTURE WHERE TIPODOC = 'Finanziamento'")).toInt();
    ASSERT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM PROVVIGIONI WHERE PROTOCOLLO = ?"), {fattura}).toInt(), 0);
    ASSERT_NE(ScadenzeEProvvigioni(main), prima);

    EXPECT_EQ(EliminaNellaPrimanota(main, nuovo), QStringList{QStringLiteral("Eliminare il record?")});
    EXPECT_TRUE(Value(QStringLiteral("SELECT 1 FROM REGISTRO WHERE PROTOCOLLO = ?"), {nuovo}).isNull());
    EXPECT_EQ(ScadenzeEProvvigioni(main), prima);

    // The company's own financing: its documents' due dates and commissions come back, and its
    // instalments and commission go.
    const int proprio =
        Value(QStringLiteral("SELECT PROTOCOLLO FROM FATTURE WHERE TIPODOC = 'Finanziamento'")).toInt();
    const int tolte =
        Value(QStringLiteral("SELECT COUNT(*) FROM CREDITIUSATI WHERE PROTOCOLLO = ?"), {proprio}).toInt();
    ASSERT_GT(tolte, 0);
    const int rate =
        Value(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE PROTOCOLLO = ?"), {proprio}).toInt();
    const int scadenze = Value(QStringLiteral("SELECT COUNT(*) FROM SCADENZE")).toInt();
    EXPECT_EQ(EliminaNellaPrimanota(main, proprio), QStringList{QStringLiteral("Eliminare il record?")});
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM SCADENZE")).toInt(), scadenze - rate + tolte);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM CREDITIUSATI WHERE PROTOCOLLO = ?"), {proprio}).toInt(),
        0);
}

// A company whose financing was registered without the log of what it took (as every financing
// registered before the log was kept): its deletion is refused naming the financed documents, and
// nothing is deleted.
TEST_F(AziendaInUsoTest, AFinancingWithoutTheLogOfWhatItTookIsNotDeleted)
{
    db::Database &main = *m_dati->Database2;
    const int proprio =
        Value(QStringLiteral("SELECT PROTOCOLLO FROM FATTURE WHERE TIPODOC = 'Finanziamento'")).toInt();
    main.ExecSQL(QStringLiteral("DELETE FROM CREDITIUSATI WHERE PROTOCOLLO = ?"), {proprio});
    main.ExecSQL(QStringLiteral("DELETE FROM PROVVIGIONITOLTE WHERE PROTOCOLLO = ?"), {proprio});
    const QStringList prima = ScadenzeEProvvigioni(main);
    const QStringList testi = EliminaNellaPrimanota(main, proprio);
    ASSERT_EQ(testi.size(), 3) << testi.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(testi[1], QStringLiteral("Errore nella cancellazione del movimento"));
    EXPECT_EQ(testi[2], QStringLiteral("Il finanziamento non conserva le scadenze e le provvigioni che ha "
                                       "sostituito (Fattura n.5 del 16/11/2026): eliminandolo non "
                                       "tornerebbero al cliente."));
    EXPECT_FALSE(Value(QStringLiteral("SELECT 1 FROM REGISTRO WHERE PROTOCOLLO = ?"), {proprio}).isNull());
    EXPECT_EQ(ScadenzeEProvvigioni(main), prima);
}

} // namespace
