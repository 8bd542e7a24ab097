// "Invia a" > "Destinatario di Posta" of the document search: the document printed into the
// e-mail outbox under its subject's address, then marked transmitted.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "app/ReportRegistry.h"
#include "orders/RicDocFat.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/ReportCodes.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Seeds two customer documents and searches for them as the clerk would: 11, whose customer has an
// e-mail address, and 12, whose customer 11 is given none here. Each test puts the search on a row
// and triggers the menu action on it.
class DestinatarioPostaTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // Code 63 answers for the whole set: where it is already registered, the reports are not
        // registered a second time.
        if (!app::IsRegistered(63)) printing::RegisterReports();
        ASSERT_TRUE(m_outbox.isValid());
        // QTemporaryDir::path() ends without a slash, so one is added. The fixture is built anew
        // for each test, so whatever lies in the outbox was written by that test.
        Setting(QStringLiteral("PathSMTP"), QString(m_outbox.path() + QLatin1Char('/')));
        Setting(QStringLiteral("TipoMessaggio"), QStringLiteral("Acrobat (PDF)"));
        Exec(QStringLiteral("UPDATE MODELLI SET TIPO = 'Fattura', CAUSALE = 'VEN', MODULO = 'Standard' WHERE "
                            "CODICE = 'FT'"));
        Exec(QStringLiteral("UPDATE CLIENTI SET ESTREMI = 'mario@bianchi.it' WHERE COD_CLI = 10"));
        Registra(Doc{.protocollo = 1, .serieprima = 11, .numDoc = 5});
        Registra(Mov{.seriemag = 1, .serieprima = 11, .rigoLibero = QStringLiteral("Vite")});
        Registra(Doc{.protocollo = 2, .serieprima = 12, .codSub = 11, .numDoc = 6});
        // The models were changed by SQL, behind the back of this dataset, which has to read them
        // again.
        m_dati->Modelli->Refresh();
    }

    // The form has no parent, so the caller deletes it. Activation is checked with EXPECT because
    // the ASSERT macros cannot be used in a function that returns a value.
    TRicDoc *Ricerca()
    {
        auto *form = new TRicDoc(nullptr);
        form->show();
        EXPECT_TRUE(test::Activated(form));
        form->ComboBox1->setCurrentText(QStringLiteral("Clienti"));
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        return form;
    }

    QTemporaryDir m_outbox;
};

TEST_F(DestinatarioPostaTest, TheDocumentGoesToTheOutboxAndIsMarkedTransmitted)
{
    TRicDoc *form = Ricerca();
    // The action takes the search's current row, so the cursor must stand on the document first.
    ASSERT_TRUE(form->Query1->Locate(QStringLiteral("SERIEPRIMA"), 11));
    {
        ui::DialogScript script;
        ui::ModalDriver nessunaFinestra; // no print manager: the document goes straight out
        form->DestinatariodiPOsta1->trigger();
        EXPECT_TRUE(script.Texts().contains(QStringLiteral("Messaggio nella cartella Posta in uscita.")))
            << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    const QStringList files = QDir(m_outbox.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("mario@bianchi.it#C#")))
        << files.first().toStdString();
    EXPECT_TRUE(files.first().endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(Value(QStringLiteral("SELECT INOLTRATO FROM FATTURE WHERE SERIEPRIMA = 11")).toString(),
              QStringLiteral("T"));
    EXPECT_EQ(Value(QStringLiteral("SELECT DATARIT FROM FATTURE WHERE SERIEPRIMA = 11")).toDate(),
              QDate::currentDate());
    // The search ran again and shows the document transmitted.
    ASSERT_TRUE(form->Query1->Locate(QStringLiteral("SERIEPRIMA"), 11));
    EXPECT_EQ(form->Query1->FieldByName(QStringLiteral("INOLTRATO")).AsString(), QStringLiteral("T"));
    delete form;
}

// A subject without an address, or a row without a subject, stops before anything is printed.
TEST_F(DestinatarioPostaTest, NoAddressNoSubject)
{
    TRicDoc *form = Ricerca();
    ASSERT_TRUE(form->Query1->Locate(QStringLiteral("SERIEPRIMA"), 12));
    {
        ui::DialogScript script;
        form->DestinatariodiPOsta1->trigger();
        // The whole list is compared, so a second message after the refusal would fail too.
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Indirizzo email non trovato sul nominativo selezionato!")});
    }
    // The rows on show were read before this update: the search is run again, and the row located
    // again, to bring the missing subject into the form.
    Exec(QStringLiteral("UPDATE PRIMANOTA SET COD_SUB = 0 WHERE SERIEPRIMA = 12"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(form->Query1->Locate(QStringLiteral("SERIEPRIMA"), 12));
    {
        ui::DialogScript script;
        form->DestinatariodiPOsta1->trigger();
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Nessun nominativo presente in questa posizione!")});
    }
    // Checked once for both refusals: no file was written and neither document was marked.
    EXPECT_TRUE(QDir(m_outbox.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("INOLTRATO = 'T'")), 0);
    delete form;
}

} // namespace
} // namespace test
