// "Commercio Elettronico" and "Gestione Ordini Internet" used as a user does: the order file
// read from HostDownload, one order accepted with the space bar, one rejected with Delete,
// "&Lavorazione" clicked; the document and the answer file checked.

#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "outside/Commerce.h"
#include "outside/Commercio.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/io/FixedWidth.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Writes order files in the web shop's format and takes them through the two windows as a user
// would. LeggiFile on the commerce window loads the file named in the settings and opens the order
// window modally, so each test hands its clicks and checks to a handler beforehand; a file that
// does not read opens no such window. Results are then checked in the message texts, the company
// database and the answer file. The fixture's SetUp writes a default file with orders 71 and 72,
// which some tests overwrite before reading.
QByteArray Riga(const QString &testo)
{
    QString riga = testo;
    riga.replace(u'|', QChar(0x00A6));
    return io::ToWindows1252(riga) + "\r\n";
}

// One order line: order, buyer and items, joined by [#]. The id also ends the VAT number, so order
// 71 shows 123456789071 and the buyer on screen can be told apart from that of 72. An empty lav
// leaves the order undecided; "1" delivers it already accepted.
QByteArray Ordine(int id, const char *lav)
{
    return Riga(
        QStringLiteral("%1|05/03/2024|3|Bonifico|Corriere|||0||10,00|0|0|0|0|%2[#]").arg(id).arg(lav) +
        QStringLiteral("Rossi|Mario||Via Roma 1|20100|Milano|MI|1234567890%1|||m@x.it||||||[#]").arg(id) +
        QStringLiteral("1|A1|Vite|2|0|0|0|12,20|||3|||"));
}

class CommerceFormTest : public test::DataFolderTest {
protected:
    // The order matters: the company database exists before the data module is connected to it,
    // and the settings row is changed before the dataset is refreshed.
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        // The forms reach the data module through this global, so it has to be set before one is
        // created.
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        // The least an order needs to be registered: the currency, the article A1 named in the
        // order lines and the document model that MODELLOIMP points to.
        for (const char *sql : {
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Vite')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (11, 1, 1, "
                 "'F1', 'FOR')",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('IMP', 'Impegno', "
                 "'Impegnativo', "
                 "'IMP')",
             })
            m_company.varnetica->ExecSQL(QLatin1String(sql));
        m_ordini = QDir(m_dataFolder.Path()).filePath(QStringLiteral("ordini.nvq"));
        m_risposta = QDir(m_dataFolder.Path()).filePath(QStringLiteral("risposta.nvq"));
        // HOSTIMPORTA = 'N' leaves the processing to the button; the tests that switch it to 'S'
        // have it run on opening. The two paths go in as parameters, so no quoting in them can
        // upset the statement.
        m_company.varnetica->ExecSQL(
            QStringLiteral(
                "UPDATE PUNTATORI SET MODELLOIMP = 'IMP', HOSTDIVISA = 'EUR', "
                "DIVISA = 'EUR', HOSTIVA = 'N', HOSTIMPORTA = 'N', HOSTDOWNLOAD = ?, HOSTUPLOAD = ?"),
            {m_ordini, m_risposta});
        // The update went round the dataset, which would otherwise still hold the old paths and
        // flags.
        m_dati->Puntatori->Refresh();
        QFile file(m_ordini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Riga(QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#")) + Ordine(71, "") +
                   Ordine(72, ""));
    }
    // Takes things down in reverse: windows first, since they still use the data module, then the
    // module, and the global pointer last so that it does not dangle into the next test.
    void TearDown() override
    {
        test::CloseTopLevelWindows();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }

    // Declared before the data module and so destroyed after it.
    test::Company m_company;
    std::unique_ptr<TDati> m_dati;
    QString m_ordini, m_risposta;
};

TEST_F(CommerceFormTest, AcceptWithSpaceRejectWithDeleteThenProcess)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    // LeggiFile returns only when this window closes, so everything done in it has to be queued
    // here, ending with the click on Button1.
    driver.Expect<TFInternet>([&](TFInternet &form) {
        ASSERT_EQ(form.Ordini->rowCount(), 2);
        form.Ordini->setFocus();
        // The click is sent to the viewport because item rectangles are in its coordinates, not in
        // those of the whole table.
        QTest::mouseClick(form.Ordini->viewport(), Qt::LeftButton, {},
                          form.Ordini->visualItemRect(form.Ordini->item(0, 0)).center());
        // The current order's buyer and terms beside its items.
        EXPECT_EQ(form.Campi.value(QStringLiteral("Cognome"))->text(), QStringLiteral("Rossi"));
        EXPECT_EQ(form.Campi.value(QStringLiteral("Partita Iva"))->text(), QStringLiteral("123456789071"));
        EXPECT_EQ(form.Campi.value(QStringLiteral("Modalità di Pagamento"))->text(),
                  QStringLiteral("Bonifico"));
        EXPECT_EQ(form.Campi.value(QStringLiteral("Importo Ordine"))->text(), QStringLiteral("10,00"));
        // Ordine(71, "") left the processing field empty, which shows as Inevaso.
        EXPECT_EQ(form.Campi.value(QStringLiteral("Stato Ordine"))->text(), QStringLiteral("Inevaso"));
        ASSERT_EQ(form.Articoli->rowCount(), 1);
        // The file says "2"; the grid shows quantities with two decimals.
        EXPECT_EQ(form.Articoli->item(0, 2)->text(), QStringLiteral("2,00"));
        // Space accepts the current order and moves on to the next row, so the buyer fields must
        // now be those of order 72 without another click.
        QTest::keyClick(form.Ordini, Qt::Key_Space);
        EXPECT_EQ(form.Ordini->currentRow(), 1);
        EXPECT_EQ(form.Campi.value(QStringLiteral("Partita Iva"))->text(), QStringLiteral("123456789072"));
        QTest::keyClick(form.Ordini, Qt::Key_Delete);
        EXPECT_EQ(form.Ordini->item(1, 2)->text(), QStringLiteral("×"));
        // The state column is in view without scrolling the grid sideways.
        EXPECT_TRUE(
            form.Ordini->viewport()->rect().contains(form.Ordini->visualItemRect(form.Ordini->item(1, 2))))
            << form.Ordini->viewport()->width();
        // Processes both decisions at once; the button then goes off, so the same run cannot be
        // started twice from this window.
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_FALSE(form.Button2->isEnabled());
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    auto *commercio = new TFCommerce;
    commercio->show();
    ASSERT_TRUE(commercio->LeggiFile(m_ordini)) << script.Texts().join(u'/').toStdString();
    EXPECT_EQ(driver.ShownForms(), QStringList({QStringLiteral("TFInternet")}));
    // One message for the whole run. The request to update the site is there because an order was
    // rejected; the next test, with none rejected, gets the first sentence alone.
    EXPECT_EQ(script.Texts(),
              QStringList({QStringLiteral("Operazione terminata correttamente. Aggiornare il database "
                                          "del sito per gli ordini respinti.")}));
    // The web order's id becomes the document number, so "71" shows both that the accepted order
    // was registered and that the rejected 72 was not.
    EXPECT_EQ(m_company.varnetica
                  ->SelectValue(QStringLiteral("SELECT LIST(NUMDOC) FROM FATTURE WHERE INTERNET = 'S'"))
                  .toString(),
              QStringLiteral("71"));
    QFile risposta(m_risposta);
    ASSERT_TRUE(risposta.open(QIODevice::ReadOnly));
    const QList<QByteArray> righe = risposta.readAll().split('\n');
    // Header, the rejected order and the empty piece after the last line break: three parts for
    // two written lines.
    ASSERT_EQ(righe.size(), 3);
    // The literal is split because a hex escape takes in every hex digit that follows: joined, the
    // 4 would be read as part of \xA6.
    EXPECT_TRUE(righe.at(1).startsWith("72\xA6\xA6"
                                       "4"));
}

TEST_F(CommerceFormTest, ARunRefusedWhileAnotherWorkstationProcessesCanBeRepeatedAndCloseEnds)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFInternet>([&](TFInternet &form) {
        {
            // Another workstation's run holds the company's web-processing row.
            db::Transaction altra(*m_company.varnetica);
            m_company.varnetica->ExecSQL(
                QStringLiteral("UPDATE LAVORAZIONEWEB SET INIZIO = CURRENT_TIMESTAMP"));
            form.Ordini->setFocus();
            QTest::keyClick(form.Ordini, Qt::Key_Space);
            QTest::mouseClick(form.Button2, Qt::LeftButton);
            EXPECT_EQ(
                script.Last().text,
                QStringLiteral("Gli ordini web sono in lavorazione su un'altra postazione. Nessun ordine è "
                               "stato registrato: ripetere la lavorazione quando l'altra postazione avrà "
                               "terminato."));
            // A refused run must leave the button usable, as the user is told to repeat the
            // processing.
            EXPECT_TRUE(form.Button2->isEnabled());
            EXPECT_EQ(form.Ordini->item(0, 2)->text(), QString()) << "still accepted, not yet registered";
        }
        // Nothing is accepted again before this click: the decision taken with the space bar has
        // to survive the refusal.
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_EQ(script.Last().text, QStringLiteral("Operazione terminata correttamente."));
        // The bar runs over every order, the rejected or untouched ones too.
        EXPECT_EQ(form.ProgressBar1->maximum(), 2);
        // Order 72 was never touched, yet the bar reaches 2 of 2: it counts the orders looked at,
        // not those registered.
        EXPECT_EQ(form.ProgressBar1->value(), 2);
        // The mark appears only now that the order is registered; after the refusal the same cell
        // was still empty.
        EXPECT_EQ(form.Ordini->item(0, 2)->text(), QStringLiteral("•"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    });
    auto *commercio = new TFCommerce;
    commercio->show();
    ASSERT_TRUE(commercio->LeggiFile(m_ordini)) << script.Texts().join(u'/').toStdString();
    EXPECT_EQ(driver.ShownForms(), QStringList({QStringLiteral("TFInternet")}));
    EXPECT_EQ(m_company.varnetica
                  ->SelectValue(QStringLiteral("SELECT LIST(NUMDOC) FROM FATTURE WHERE INTERNET = 'S'"))
                  .toString(),
              QStringLiteral("71"));
}

TEST_F(CommerceFormTest, AFileThatDoesNotReadIsNamedWithItsLineAndField)
{
    QFile file(m_ordini);
    // WriteOnly empties the file written by SetUp, so what follows replaces it and does not add to
    // it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Riga(QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#")) + Ordine(71, "") +
               Riga(QStringLiteral("72|05/03/2024|3|Bonifico|Corriere|||0||dieci|0|0|0|0|[#]") +
                    QStringLiteral("Rossi|Mario||Via Roma 1|20100|Milano|MI||||m@x.it||||||[#]") +
                    QStringLiteral("1|A1|Vite|2|0|0|0|12,20|||3|||")));
    // Closed explicitly, because the bytes may still be in the buffer and LeggiFile opens the file
    // by its path.
    file.close();
    ui::DialogScript script;
    auto *commercio = new TFCommerce;
    commercio->show();
    // No modal window is expected here: the read fails before the order window would open.
    EXPECT_FALSE(commercio->LeggiFile(m_ordini));
    EXPECT_EQ(script.Texts(),
              QStringList({QStringLiteral("File ") + m_ordini +
                           QStringLiteral(" non letto. Riga 3 del file ordini: totale dell'ordine (Totale) "
                                          "\"dieci\" non valido.")}));
    EXPECT_FALSE(commercio->Button3->isEnabled());
    // Order 71 was valid and came first, yet it is not kept either: a file is taken whole or not
    // at all.
    EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM EComOrd")).toInt(), 0);
}

TEST_F(CommerceFormTest, ProcessingOnOpeningNamesTheOrdersItCouldNotRegister)
{
    m_company.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET HOSTIMPORTA = 'S'"));
    m_dati->Puntatori->Refresh();
    QFile file(m_ordini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both orders arrive accepted. The quantity 1,5 of order 73 passes the reading of the file,
    // which allows decimals, and fails only at registration, which wants a whole number.
    file.write(Riga(QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#")) + Ordine(71, "1") +
               Riga(QStringLiteral("73|05/03/2024|3|Bonifico|Corriere|||0||10,00|0|0|0|0|1[#]") +
                    QStringLiteral("Bianchi|Anna||Via Roma 1|20100|Milano|MI||||a@x.it||||||[#]") +
                    QStringLiteral("1|A1|Vite|1,5|0|0|0|12,20|||3|||")));
    file.close();
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFInternet>([&](TFInternet &form) {
        // Lets the events left by the opening run, and with them the automatic processing, before
        // the button is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.Button2->isEnabled()) << "processed as it opened";
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    // The processing starts once the window is on screen: started while it was being shown, its
    // message boxes left it at a size that cut every field.
    struct SuSchermo : QObject {
        // Stays empty if the bar never moves, so the comparison below tells "processed too early"
        // from "not processed at all".
        std::optional<bool> mostrata;
        // Installed on the application, it sees the Show event before the form does, so the
        // connection is in place before the form can react to being shown. Returning false lets
        // every event go on to its receiver.
        bool eventFilter(QObject *oggetto, QEvent *evento) override
        {
            auto *form = qobject_cast<TFInternet *>(oggetto);
            if (form != nullptr && evento->type() == QEvent::Show)
                connect(form->ProgressBar1, &QProgressBar::valueChanged, this, [this, form] {
                    // Just the first change counts, as it marks the start of the processing. The
                    // window handle is null until the native window has been created, hence the
                    // check before asking whether it is visible.
                    if (!mostrata)
                        mostrata = form->windowHandle() != nullptr && form->windowHandle()->isVisible();
                });
            return false;
        }
    } suSchermo;
    qApp->installEventFilter(&suSchermo);
    auto *commercio = new TFCommerce;
    commercio->show();
    ASSERT_TRUE(commercio->LeggiFile(m_ordini));
    qApp->removeEventFilter(&suSchermo);
    EXPECT_EQ(suSchermo.mostrata, std::optional<bool>(true));
    EXPECT_EQ(script.Texts(), QStringList({QStringLiteral(
                                  "Operazione terminata con errori.\nOrdini non registrati per errore: "
                                  "1.\nOrdine web 73: il campo Qtaord dell'articolo 1 (\"1,5\") non è "
                                  "un numero intero.")}));
    // Without the INTERNET filter, so that a half-written document of order 73 would show up under
    // whatever flag.
    EXPECT_EQ(m_company.varnetica->SelectValue(QStringLiteral("SELECT LIST(NUMDOC) FROM FATTURE")).toString(),
              QStringLiteral("71"));
    // The buyer of the failed order must not stay behind as a customer: the failure undoes all
    // that the order had written.
    EXPECT_EQ(m_company.varnetica
                  ->SelectValue(
                      QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE NOMINATIVO STARTING WITH 'Bianchi'"))
                  .toInt(),
              0);
}

// An order whose date does not read fails alone: the others in the file are registered, the
// summary says the run ended with errors, names the order, and on a second run counts the orders
// it skipped as registered before.
TEST_F(CommerceFormTest, AnOrderWithABadDateFailsAloneAndTheSummarySaysSo)
{
    m_company.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET HOSTIMPORTA = 'S'"));
    m_dati->Puntatori->Refresh();
    QFile file(m_ordini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bad order sits between two good ones, so order 72 proves that the run goes on after a
    // failure. The date 31/02/2024 is taken as text when the file is read and refused only at
    // registration.
    file.write(Riga(QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#")) + Ordine(71, "1") +
               Riga(QStringLiteral("74|31/02/2024|3|Bonifico|Corriere|||0||10,00|0|0|0|0|1[#]") +
                    QStringLiteral("Bianchi|Anna||Via Roma 1|20100|Milano|MI||||a@x.it||||||[#]") +
                    QStringLiteral("1|A1|Vite|1|0|0|0|12,20|||3|||")) +
               Ordine(72, "1"));
    file.close();
    const QString fallito = QStringLiteral(
        "\nOrdini non registrati per errore: 1.\nOrdine web 74: il campo Data (\"31/02/2024\") non è una "
        "data valida.");
    // Two passes over the same file and database. The first registers 71 and 72; the second finds
    // both there, hence "2", and fails on 74 again because a failed order is not counted as
    // registered.
    for (const QString &atteso : QStringList{
             QStringLiteral("Operazione terminata con errori.") + fallito,
             QStringLiteral("Operazione terminata con errori.\nOrdini già registrati in precedenza, non "
                            "registrati di nuovo: 2.") +
                 fallito}) {
        ui::DialogScript script;
        ui::ModalDriver driver;
        driver.Expect<TFInternet>([&](TFInternet &form) {
            QCoreApplication::processEvents();
            EXPECT_EQ(form.Ordini->rowCount(), 3);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
        auto *commercio = new TFCommerce;
        commercio->show();
        ASSERT_TRUE(commercio->LeggiFile(m_ordini)) << script.Texts().join(u'/').toStdString();
        EXPECT_EQ(script.Texts(), QStringList{atteso});
        // The inner query fixes the order of the numbers for LIST. The result is the same after
        // both passes, so the second adds no duplicates.
        EXPECT_EQ(m_company.varnetica
                      ->SelectValue(QStringLiteral("SELECT LIST(NUMDOC) FROM (SELECT NUMDOC FROM FATTURE "
                                                   "ORDER BY NUMDOC)"))
                      .toString(),
                  QStringLiteral("71,72"));
    }
}

} // namespace
