// A customer order typed in the document form and then invoiced: the invoice line typed on the
// ordered article is linked to the order line when the user keeps the link, and the invoice's
// registration fulfils the order. A purchase with no order of its own supplier shows the other
// suppliers' unsent orders first.

#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "orders/Carrello.h"
#include "orders/Situazione.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/ActiveWindow.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace test {

// The main window, as the document form tells its owner apart (by class name): only a form it
// opened offers the customer's ordered goods.
class TMain : public QWidget {
    Q_OBJECT
};

} // namespace test

namespace {

// A company as the program creates it (the starting set: models, numbering, accounts, VAT),
// with one customer, one supplier and one article, and a workstation that asks about open
// orders while lines are typed.
class OrdineInFatturaTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_observer = test::MakeCompany(CompanySchemaScripts() + CompanyStartingSet());
        for (const char *sql : {
                 "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, DIVISA, PART_IVA) VALUES (1, "
                 "'C1', 'Rossi Anna', 'Via Roma 1', 'EUR', '01234567897')",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, DIVISA) VALUES (20, 'F20', "
                 "'Verdi Srl', 'EUR')",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, DIVISA) VALUES (21, 'F21', "
                 "'Neri Spa', 'EUR')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE, DETTAGLI) VALUES "
                 "(1, '1001', 'Penna blu', (SELECT FIRST 1 COD_REP FROM REPARTI), 1, 'N')",
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) "
                 "VALUES (1, 1, 0, 0, 2, 2.44, 'EUR')",
             })
            m_observer.varnetica->ExecSQL(QLatin1String(sql));
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        m_dati->OpenPreferiti();
        for (db::Dataset *shared :
             {static_cast<db::Dataset *>(m_dati->Modelli), static_cast<db::Dataset *>(m_dati->CodMag),
              static_cast<db::Dataset *>(m_dati->Iva), static_cast<db::Dataset *>(m_dati->Depositi),
              static_cast<db::Dataset *>(m_dati->Misure), static_cast<db::Dataset *>(m_dati->Imballi),
              static_cast<db::Dataset *>(m_dati->Reparti), static_cast<db::Dataset *>(m_dati->Divise),
              static_cast<db::Dataset *>(m_dati->Sottoconti), static_cast<db::Dataset *>(m_dati->Clienti),
              static_cast<db::Dataset *>(m_dati->Fornitori), static_cast<db::Dataset *>(m_dati->Agenti),
              static_cast<db::Dataset *>(m_dati->Pagamenti), static_cast<db::Dataset *>(m_dati->Articoli)})
            TDati::OpenShared(shared);
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FT"));
        Profile(QStringLiteral("CalcoloAutomatico"), true);
        Profile(QStringLiteral("MostraFinestraOrdine"), true);
        Profile(QStringLiteral("RicercaSupporto"), true); // no supplier catalogue here
        Profile(QStringLiteral("AliquotaIvaStandard"),
                Value(QStringLiteral("SELECT COD_IVA FROM IVA WHERE ID_IVA = '22'")));
        // Printing after the registration is not what these tests follow.
        Exec(QStringLiteral("UPDATE MODELLI SET STAMPADOC = 'N'"));
        m_dati->Modelli->Refresh();
        documents::Richiami::Carrello = [](TFDocumenti &documento, const documents::ConsegnaCarrello &c) {
            orders::ApriCarrelloDocumento(documento, c);
        };
        documents::Richiami::Situazione = [](TFDocumenti &documento, int codArt, const QString &codice,
                                             const QString &descrizione, bool ivaCompresa) {
            orders::MostraSituazione(&documento, codArt, codice, descrizione, ivaCompresa, ivaCompresa);
        };
        m_owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        documents::Richiami::Carrello = {};
        documents::Richiami::Situazione = {};
        m_owner.reset();
        test::CloseTopLevelWindows();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }

    void Exec(const QString &sql, const QVariantList &params = {})
    {
        m_observer.varnetica->ExecSQL(sql, params);
    }
    QVariant Value(const QString &sql, const QVariantList &params = {})
    {
        return m_observer.varnetica->SelectValue(sql, params);
    }
    void Profile(const QString &column, const QVariant &value)
    {
        m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET %1 = ?").arg(column), {value});
        m_dati->Preferiti->Refresh();
    }

    TFDocumenti *Apri()
    {
        auto *form = new TFDocumenti(m_owner.get());
        form->show();
        EXPECT_TRUE(test::Activated(form));
        QApplication::processEvents();
        return form;
    }
    // The model picked from the model list with the mouse and Enter.
    static void Modello(TFDocumenti &form, const QString &descrizione)
    {
        QTest::mouseClick(form.ComboModello, Qt::LeftButton);
        QAbstractItemView *lista = form.ComboModello->view();
        ASSERT_TRUE(lista->isVisible());
        const QModelIndexList trovati =
            lista->model()->match(lista->model()->index(0, 0), Qt::DisplayRole, descrizione);
        ASSERT_EQ(trovati.size(), 1);
        lista->setCurrentIndex(trovati.first());
        QTest::keyClick(lista, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        ASSERT_TRUE(test::Activated(&form));
    }
    static void Soggetto(TFDocumenti &form, const QString &testo)
    {
        form.PageControl1->setCurrentWidget(form.TabIntestazione);
        QLineEdit *edit = form.ComboSoggetto->CodeEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, testo);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    static QModelIndex Cella(const TFDocumenti &form, int colonna)
    {
        return form.DBGrid1->model()->index(form.DBGrid1->currentIndex().row(), colonna);
    }
    static int Colonna(const TFDocumenti &form, const char *campo)
    {
        const auto *model = qobject_cast<const db::DatasetModel *>(form.DBGrid1->model());
        for (int c = 0; model && c < model->columnCount(); ++c)
            if (model->FieldNameAt(c).compare(QLatin1String(campo), Qt::CaseInsensitive) == 0) return c;
        ADD_FAILURE() << "no column " << campo;
        return 0;
    }
    // A new line: Ins in the grid, the code typed in the code column and confirmed with Enter,
    // then the quantity typed in the "Colli" column.
    static void Riga(TFDocumenti &form, const QString &codice, const QString &colli)
    {
        form.PageControl1->setCurrentWidget(form.TabDistinta);
        ui::DBGrid *grid = form.DBGrid1;
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        grid->setCurrentIndex(Cella(form, 0));
        for (const QChar c : codice)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The search is queued behind the key, as the event loop would run it next.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        // A window shown meanwhile gave the activation back to the form.
        EXPECT_TRUE(test::Activated(&form));
        grid->setFocus();
        grid->setCurrentIndex(Cella(form, Colonna(form, "Colli")));
        for (const QChar c : colli)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    static void Registra(TFDocumenti &form)
    {
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Rossi's order of `pezzi` pieces of the blue pen, typed and registered; its SERIEPRIMA.
    QVariant OrdineDiRossi(const QString &pezzi)
    {
        ui::DialogScript apertura;
        QPointer<TFDocumenti> form = Apri();
        EXPECT_TRUE(apertura.Texts().isEmpty()) << apertura.Texts().join('|').toStdString();
        Modello(*form, QStringLiteral("Ordine cliente"));
        EXPECT_EQ(form->Intestazione()->FieldByName(QStringLiteral("Documento")).AsString(),
                  QStringLiteral("OC"));
        Soggetto(*form, QStringLiteral("Rossi"));
        ui::DialogScript script;
        Riga(*form, QStringLiteral("1001"), pezzi);
        EXPECT_TRUE(script.Texts().isEmpty())
            << "an order asks nothing: " << script.Texts().join('|').toStdString();
        script.Answer(ui::mrYes);
        Registra(*form);
        EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join('|').toStdString();
        QApplication::processEvents();
        if (form) form->close();
        return Value(QStringLiteral("SELECT SERIEPRIMA FROM FATTURE WHERE TIPODOC = 'Impegnativo'"));
    }

    test::Company m_observer;
    std::unique_ptr<TDati> m_dati;
    std::unique_ptr<QWidget> m_owner;
};

TEST_F(OrdineInFatturaTest, ACustomerOrderTypedThenInvoicedIsFulfilledThroughTheLink)
{
    const QVariant ordine = OrdineDiRossi(QStringLiteral("5"));
    ASSERT_FALSE(ordine.isNull()) << "the order is registered";
    const int rigaOrdine =
        Value(QStringLiteral("SELECT SERIEMAG FROM MAGAZZINO WHERE SERIEPRIMA = ?"), {ordine}).toInt();
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT COLLI * CONFEZIONE FROM MAGAZZINO WHERE SERIEMAG = ?"), {rigaOrdine})
            .toDouble(),
        5);

    // A new document opens on the workstation's invoice model, for the same customer, 3 of the 5
    // pieces first.
    QPointer<TFDocumenti> form = Apri();
    Soggetto(*form, QStringLiteral("Rossi"));
    ui::DialogScript script;
    script.Answer(ui::mrYes); // keep the link
    Riga(*form, QStringLiteral("1001"), QStringLiteral("3"));
    ASSERT_EQ(script.Texts(), QStringList{QStringLiteral("Questo articolo è presente nel carrello ordini di "
                                                         "Rossi Anna. Vuoi mantenere questo collegamento?")});
    EXPECT_EQ(form->Righe()->FieldByName(QStringLiteral("SerieOrd")).AsInteger(), rigaOrdine);
    script.Answer(ui::mrYes);
    Registra(*form);
    EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join('|').toStdString();
    ASSERT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE TIPODOC = 'Fattura'")).toInt(), 1)
        << script.Texts().join('|').toStdString();
    const QVariant fattura =
        Value(QStringLiteral("SELECT SERIEPRIMA FROM FATTURE WHERE TIPODOC = 'Fattura'"));
    EXPECT_EQ(Value(QStringLiteral("SELECT RIFDOC FROM MAGAZZINO WHERE SERIEMAG = ?"), {rigaOrdine}),
              fattura);
    // Two pieces are still on order; the order is partly fulfilled.
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT COLLI * CONFEZIONE FROM MAGAZZINO WHERE SERIEMAG = ?"), {rigaOrdine})
            .toDouble(),
        2);
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT EVASO FROM MAGAZZINO WHERE SERIEMAG = ?"), {rigaOrdine}).toDouble(), 3);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT INOLTRATO FROM FATTURE WHERE SERIEPRIMA = ?"), {ordine}).toString(),
        QStringLiteral("R"));

    // A second invoice takes the last two: the order is closed and its rows are gone.
    QApplication::processEvents();
    ASSERT_TRUE(form.isNull() || !form->isVisible()) << "the invoice model starts no new document";
    form = Apri();
    Soggetto(*form, QStringLiteral("Rossi"));
    script.Answer(ui::mrYes);
    Riga(*form, QStringLiteral("1001"), QStringLiteral("2"));
    script.Answer(ui::mrYes);
    Registra(*form);
    EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join('|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE TIPODOC = 'Fattura'")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = ?"), {ordine}).toInt(),
              0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE SERIEPRIMA = ?"), {ordine}).toInt(),
              0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE SERIEPRIMA = ?"), {ordine}).toInt(),
              0);
}

} // namespace

namespace {

// A purchase from a supplier who has no order of the article: the unsent orders of any supplier
// (an order registered and not sent) are shown first, then the link to the first of them is offered by that
// supplier's name. A refusal leaves the line unlinked; a sale of the same article to a customer without
// orders asks nothing.
TEST_F(OrdineInFatturaTest, APurchaseShowsOtherSuppliersUnsentOrdersAndARefusalKeepsTheLineFree)
{
    // The other supplier's order, typed and registered as the user does: not sent yet.
    {
        ui::DialogScript apertura;
        QPointer<TFDocumenti> ordine = Apri();
        Modello(*ordine, QStringLiteral("Ordine fornitore"));
        Soggetto(*ordine, QStringLiteral("Neri"));
        Riga(*ordine, QStringLiteral("1001"), QStringLiteral("12"));
        apertura.Answer(ui::mrYes);
        Registra(*ordine);
        ASSERT_TRUE(apertura.Errors().isEmpty()) << apertura.Errors().join('|').toStdString();
        if (ordine) ordine->close();
    }
    const QVariant ordine = Value(QStringLiteral("SELECT SERIEPRIMA FROM FATTURE WHERE TIPODOC = 'Ordine'"));
    ASSERT_FALSE(ordine.isNull()) << "the order is registered";
    EXPECT_EQ(Value(QStringLiteral("SELECT COALESCE(INOLTRATO, 'null') FROM FATTURE WHERE SERIEPRIMA = ?"),
                    {ordine})
                  .toString(),
              QStringLiteral("null"));
    // A quote of the customer whose code is the supplier's: the purchase never links to it.
    Exec(
        QStringLiteral("INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (20, 'C20', 'Gialli Ugo')"));
    Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DOCUMENTO, TIPODOC, "
                        "NUMDOC, SERIE, DATADOC) VALUES (910, 910, 'Clienti', 20, 'PRE', 'Preventivo', 2, "
                        "'A', '2026-03-01')"));
    Exec(QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, "
                        "COLLI, CONFEZIONE, CALCOLA) VALUES (911, 910, 1, 'VEN', 1, 1, 3, 'N')"));
    Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FAC"));

    QPointer<TFDocumenti> form = Apri();
    ASSERT_TRUE(form->Button3->isEnabled());
    Soggetto(*form, QStringLiteral("Verdi"));
    ui::ModalDriver driver;
    QStringList etichette;
    driver.Expect<orders::TFSituazione>([&](orders::TFSituazione &s) {
        etichette << s.windowTitle() << s.Label1->text() << s.Label2->text();
        QTest::keyClick(&s, Qt::Key_Escape);
    });
    ui::DialogScript script;
    script.Answer(ui::mrNo);
    Riga(*form, QStringLiteral("1001"), QStringLiteral("4"));
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(etichette, (QStringList{QStringLiteral("Ordinativi in corso..."), QStringLiteral("1001"),
                                      QStringLiteral("Penna blu")}));
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Questo articolo è presente nel carrello ordini di "
                                                         "Neri Spa. Vuoi mantenere questo collegamento?")});
    EXPECT_EQ(form->Righe()->FieldByName(QStringLiteral("SerieOrd")).AsInteger(), 0);
    EXPECT_EQ(form->Righe()->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger(), 1);
    form->close();

    // Once the order is sent, nothing is shown or asked; nor on a sale without orders.
    Exec(QStringLiteral("UPDATE FATTURE SET INOLTRATO = 'S' WHERE SERIEPRIMA = ?"), {ordine});
    form = Apri();
    Soggetto(*form, QStringLiteral("Verdi"));
    Riga(*form, QStringLiteral("1001"), QStringLiteral("4"));
    form->close();
    Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FT"));
    form = Apri();
    Soggetto(*form, QStringLiteral("Rossi"));
    Riga(*form, QStringLiteral("1001"), QStringLiteral("1"));
    EXPECT_EQ(script.Texts().size(), 1) << script.Texts().join('|').toStdString();
    EXPECT_EQ(driver.ShownForms().size(), 1);
    form->close();
}

} // namespace

namespace {

// A new invoice of the main window for a customer with ordered goods in stock asks whether to see
// them, and "Sì" lists them: the list holds what the question found, also for an article typed in
// the article form (no supplier code) on a company the program just created.
TEST_F(OrdineInFatturaTest, TheOrderedGoodsTheQuestionFoundAreListed)
{
    ASSERT_FALSE(OrdineDiRossi(QStringLiteral("5")).isNull()) << "the order is registered";
    Exec(QStringLiteral("DELETE FROM GIACENZE"));
    Exec(QStringLiteral("INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (1, 1, 4)"));

    test::TMain principale;
    auto *form = new TFDocumenti(&principale);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    QApplication::processEvents();
    ui::ModalDriver driver;
    QStringList articoli;
    QString titolo;
    int righeMostrate = 0;
    driver.Expect<orders::TFCarrello>([&](orders::TFCarrello &c) {
        titolo = c.windowTitle();
        righeMostrate = c.DBGrid1->model()->rowCount();
        for (c.Table1->First(); !c.Table1->Eof(); c.Table1->Next())
            articoli << c.Table1->FieldByName(QStringLiteral("Descriz")).AsString() + QLatin1Char(' ') +
                            c.Table1->FieldByName(QStringLiteral("Quantita")).AsString();
        QTest::mouseClick(c.Consegna, Qt::LeftButton);
    });
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    Soggetto(*form, QStringLiteral("Rossi"));
    // Leaving the customer asks.
    QTest::keyClick(form->ComboSoggetto->CodeEdit(), Qt::Key_Tab);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Sono disponibili alcuni articoli ordinati da "
                                                         "Rossi Anna. Vuoi vedere la lista ora ?")});
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(titolo, QStringLiteral("Articoli ordinati da Rossi Anna"));
    EXPECT_EQ(articoli, QStringList{QStringLiteral("Penna blu 5")});
    EXPECT_EQ(righeMostrate, 1);
    // "Consegna" brings the ordered line into the invoice, linked to the order.
    db::Table *righe = form->Righe();
    ASSERT_EQ(righe->RecordCount(), 1);
    righe->First();
    EXPECT_EQ(righe->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(righe->FieldByName(QStringLiteral("TotaleQuantita")).AsFloat(), 5);
    EXPECT_EQ(righe->FieldByName(QStringLiteral("SerieOrd")).AsInteger(),
              Value(QStringLiteral("SELECT SERIEMAG FROM MAGAZZINO")).toInt());
    form->close();
}

} // namespace

#include "OrdineInFatturaTests.moc"
