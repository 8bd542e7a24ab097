// "Stampa Lista di Carico" of the document search on the company in use, printed to a PDF file as
// a clerk prints it: the subtitle names the documents the list covers.

#include "support/ActiveWindow.h"
#include "support/AziendaInUso.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/Pdf.h"
#include "support/Registrations.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "orders/RicDocFat.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "warehouse/RepListaCarico.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ListaCaricoInUsoTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        // The company is created before anything connects to it, and the session is reset before
        // the data module is built so that no state of an earlier test carries over.
        test::CreaAziendaInUso(db::DataFolder());
        app::CurrentSession().Reset();
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        test::OpenSettingsAndLists(*m_dati);
        for (db::Dataset *shared :
             {static_cast<db::Dataset *>(m_dati->Modelli), static_cast<db::Dataset *>(m_dati->CodMag),
              static_cast<db::Dataset *>(m_dati->Divise), static_cast<db::Dataset *>(m_dati->Depositi)})
            TDati::OpenShared(shared);
        warehouse::RegisterListaCaricoReports();
    }
    void TearDown() override
    {
        // Windows go before the data module whose datasets they use. A failed ASSERT leaves the
        // test before its delete, so a form may still be open here.
        test::CloseTopLevelWindows();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    void Exec(const QString &sql)
    {
        m_dati->Database2->ExecSQL(sql);
        // The SQL writes straight to the table, so the open settings dataset must be read again or
        // it would keep the old GestioneLibri.
        m_dati->Puntatori->Refresh();
    }

    // Built with the fixture, it exists before SetUp registers the reports and outlives TearDown.
    const test::ScopedRegistrations m_registrazioni;
    std::unique_ptr<TDati> m_dati;
};

// With the school-book order (132) the subtitle is the current document, however many are
// selected; the loading list (117) adds the customer's second name line to it, or counts the
// documents when more than one is selected.
TEST_F(ListaCaricoInUsoTest, TheSubtitleNamesTheCurrentDocumentOrCountsTheSelected)
{
    Exec(QStringLiteral("UPDATE CLIENTI SET Aggiuntiva = 'Sede legale' WHERE Id_Cli = 'C001'"));
    const QString ordine = QStringLiteral("Impegnativo nr. 1 del 15/11/2026 - Rossi Anna");
    struct Caso {
        const char *gestioneLibri;
        int selezionati;
        QString atteso;
    };
    // The first and last cases select the same three documents, so only the setting decides
    // between naming one and counting them.
    const Caso casi[] = {
        {"S", 3, ordine},
        {"N", 1, ordine + QStringLiteral(" Sede legale")},
        {"N", 3, QStringLiteral("Nr.3 Documenti")},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(std::string(caso.gestioneLibri) + " " + std::to_string(caso.selezionati));
        Exec(QStringLiteral("UPDATE PUNTATORI SET GestioneLibri = '%1'")
                 .arg(QLatin1String(caso.gestioneLibri)));
        auto *form = new TRicDoc(nullptr);
        form->show();
        ASSERT_TRUE(test::Activated(form));
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(form->Query1->Locate(QStringLiteral("SERIEPRIMA"), 46)); // Rossi's order
        ui::DBGrid *grid = form->DBGrid1;
        const int riga = form->Query1->CurrentRow();
        // The selection runs downwards from Rossi's order, so enough rows must follow it: from row
        // 4, three documents need at least 7 records.
        ASSERT_GE(form->Query1->RecordCount(), riga + caso.selezionati);
        // Selecting through the model leaves the current row on Rossi's order, which the subtitle
        // names. The Rows flag widens the single column given here to whole rows.
        grid->selectionModel()->select(QItemSelection(grid->model()->index(riga, 0),
                                                      grid->model()->index(riga + caso.selezionati - 1, 0)),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->setFocus();
        QTemporaryDir cartella;
        const QString lista = cartella.filePath(QStringLiteral("lista.pdf"));
        // File names and dialog handlers are queued before the key is sent, because the printing
        // runs inside that key press. They are listed in the order of use: the list first, then
        // the customers when several documents are selected.
        ui::DialogScript script;
        script.Type(lista);
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>(test::StampaSuPdf);
        if (caso.selezionati > 1) {
            script.Type(cartella.filePath(QStringLiteral("clienti.pdf")));
            driver.Expect<TQRDialog>(test::StampaSuPdf); // the customers of the list
        }
        QTest::keyClick(grid, Qt::Key_L, Qt::ControlModifier);
        // Zero pending means that every expected print dialog did appear.
        EXPECT_EQ(driver.Pending(), 0);
        const QString testo = test::TestoPdf(lista);
        EXPECT_TRUE(testo.contains(caso.atteso)) << testo.toStdString();
        // Only the first case enters here, since the second expects a longer text: three documents
        // are selected, yet no count may be printed.
        if (caso.atteso == ordine) {
            EXPECT_FALSE(testo.contains(QStringLiteral(" Documenti"))) << testo.toStdString();
        }
        // The form has no parent to delete it, and the next case needs a new one opened under its
        // own setting.
        delete form;
    }
}

} // namespace
