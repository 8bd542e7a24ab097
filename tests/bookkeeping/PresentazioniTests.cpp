/*
 * Exercises the presentation of due dates to a bank: waiting items are gathered into numbered
 * batches, listed, taken back or excluded, then shown in a window and in two printed reports. The
 * tests work on one set of invoices. Small helpers open the same queries as the lists and turn
 * their rows into values that can be compared, or into arguments for the functions that write.
 * Batches are registered through Database2, and the outcome is checked by reopening the lists or
 * reading SCADENZE directly. Report tests first register batches and change settings, then compare
 * the text of the prepared pages with expected files.
 */
#include "RibaFixture.h"

#include "bookkeeping/Presentazioni.h"
#include "bookkeeping/PresentazioniForm.h"
#include "bookkeeping/RepRPres.h"
#include "bookkeeping/RepRiba.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Report.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "support/TestPaths.h"
#include <gtest/gtest.h>

using namespace bookkeeping;

namespace test {
namespace {

// Tests name due dates by SERIESCAD key. The helpers reopen their query at each call, so a list
// read after a write shows the current state of the tables, not rows kept from before.
class PresentazioniTest : public RibaTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: the invoices below are written into the database it
        // prepares.
        RibaTest::SetUp();
        // Two receipts waiting, one in dollars; a direct debit; a due date outside the flow.
        Fattura(9001, 90010, {100, 50}, 900100, QStringLiteral("Riba"), 0);
        // In dollars on purpose: at the fixture's rate of 0.8 the 200 becomes 160 euro, so an
        // amount left unconverted would show up in the lists and totals.
        Fattura(9002, 90020, {200}, 900200, QStringLiteral("Riba"), 0, QStringLiteral("USD"));
        Fattura(9003, 90030, {70}, 900300, QStringLiteral("Rid"), 0);
        Fattura(9004, 90040, {80}, 900400);
    }
    // Returns the SERIESCAD keys in the order the query gives them, so comparing the result checks
    // the sorting as well as the filter on the type.
    QList<int> Aperte(const QString &tipo = QStringLiteral("Riba"))
    {
        db::Query query(m_dati->Database2);
        ApriAppunti(query, 1, tipo);
        QList<int> keys;
        for (query.First(); !query.Eof(); query.Next())
            keys << query.FieldByName(QStringLiteral("SERIESCAD")).AsInteger();
        return keys;
    }
    // The due dates as the list of those waiting shows them; a key not listed stands for one
    // removed meanwhile.
    QList<Appunto> InLista(const QList<int> &chiavi, const QString &tipo = QStringLiteral("Riba"))
    {
        // RegistraDistinta and EscludiAppunto take items as the list showed them, so the helper
        // builds them from list rows instead of from bare keys.
        db::Query query(m_dati->Database2);
        ApriAppunti(query, 1, tipo);
        const int colonna = query.FieldByName(QStringLiteral("SERIESCAD")).Index();
        const int righe = query.RecordCount();
        QList<Appunto> scelti;
        // The result follows the order of the requested keys, not that of the list, and has one
        // entry for each key.
        for (int chiave : chiavi) {
            int riga = 0;
            // The row bound is tested first, so ValueAt is not called past the last row; ending
            // with riga equal to righe means the key is not listed.
            while (riga < righe && query.ValueAt(riga, colonna).toInt() != chiave)
                ++riga;
            // The made-up item for an unlisted key carries a label such as "n. 123", which is the
            // text the refusal message is later expected to quote.
            scelti << (riga < righe
                           ? AppuntoInLista(query, riga, tipo)
                           : Appunto{chiave, tipo, m_giorno, 10, QStringLiteral("n. %1").arg(chiave)});
        }
        return scelti;
    }
    // Gives each batch as number, account, amount and count of items, for example {"5", "Banca Uno
    // Sbf", "150", "2"}. The default account 0 lists the batches of all accounts.
    QList<QStringList> Presentate(int banca = 0)
    {
        db::Query query(m_dati->Database2);
        ApriDistinte(query, banca);
        QList<QStringList> rows;
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList row;
            for (const char *f : {"DISTINTA", "RAPPORTO", "IMPORTO", "APPUNTI"})
                row << query.FieldByName(QLatin1String(f)).AsString();
            rows << row;
        }
        return rows;
    }
    // The batch as the list of batches shows it (a batch not listed stands as empty).
    Distinta Elencata(int numero, int banca)
    {
        // The account is filtered by the query and the number by the loop. Both are needed,
        // because two accounts can each have a batch with the same number.
        db::Query query(m_dati->Database2);
        ApriDistinte(query, banca);
        for (query.First(); !query.Eof(); query.Next())
            if (query.FieldByName(QStringLiteral("DISTINTA")).AsInteger() == numero)
                return DistintaInLista(query);
        return {numero, banca, m_giorno, QStringLiteral("Riba"), 0, Money()};
    }
    // Prepares the report and joins the text of its pages, closing each with a form feed and a
    // newline. A change in where pages break therefore makes the comparison with the expected file
    // fail too.
    QString Testo(rep::Report &report)
    {
        const rep::PreparedReport prepared = rep::Prepare(report);
        QString text;
        for (const rep::PreparedPage &page : prepared.pages)
            text += rep::PageText(page) + QStringLiteral("\f\n");
        return text;
    }
    // Reads the expected text as UTF-8 without translating line endings, so a file saved with
    // other line endings would not match.
    QString Atteso(const QString &name)
    {
        QFile file(test::DataDir() + QStringLiteral("/") + name);
        // A file that cannot be opened gives a marker with its name, so the comparison fails and
        // the failure output says which file was wanted.
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<missing ") + name + QLatin1Char('>');
        return QString::fromUtf8(file.readAll());
    }
    // Same day as the "04/05/2026" typed in the window test; the reports look their batch up with
    // it as well.
    const QDate m_giorno{2026, 5, 4};
};

// Several cases break more than one rule, which is how the order is proved: number first, then
// account, then selection. With "" and nothing else set, the message is about the number; with
// "12", account 0 and no selection, it is about the account. Text such as "12a" and the number 0
// count as no number, while the blanks around " 12 " are accepted.
TEST_F(PresentazioniTest, BatchChecksComeInOrder)
{
    struct Case {
        const char *numero;
        int banca;
        int selezionati;
        const char *messaggio;
    } cases[] = {
        {"", 0, 0, "Inserire il numero identificativo della distinta."},
        {"12a", 701, 2, "Inserire il numero identificativo della distinta."},
        {"0", 701, 2, "Inserire il numero identificativo della distinta."},
        {"12", 0, 0, "Indicare il rapporto bancario di presentazione."},
        {"12", 701, 0, "Non è stato selezionato nessun appunto."},
        {" 12 ", 701, 1, ""},
    };
    // The texts go through fromUtf8 because the messages contain accented letters; the number
    // typed is added to the failure output to tell the cases apart.
    for (const Case &c : cases)
        EXPECT_EQ(ControllaDistinta(NumeroDistinta(QString::fromUtf8(c.numero)), c.banca, c.selezionati),
                  QString::fromUtf8(c.messaggio))
            << c.numero;
}

// The steps build on one another: each expectation depends on the batches registered, taken back
// or excluded before it, so moving a step changes what the later lists should hold.
TEST_F(PresentazioniTest, BatchesArePresentedListedAndTakenBackApart)
{
    // Only receipts waiting for presentation, by due date and amount; amounts in euro.
    EXPECT_EQ(Aperte(), (QList<int>{900100, 900200, 900101}));
    EXPECT_EQ(Aperte(QStringLiteral("Rid")), QList<int>{900300});
    {
        db::Query query(m_dati->Database2);
        ApriAppunti(query, 1, QStringLiteral("Riba"));
        // 100 + 50 in euro plus 200 dollars at 0.8, that is 150 + 160 = 310.
        EXPECT_EQ(TotaleLista(query, QStringLiteral("IMPORTO")), Money::FromDouble(310));
    }

    // A transaction another window left open is rolled back, not committed with the batch.
    m_dati->Database2->StartTransaction();
    m_dati->Database2->ExecSQL(
        QStringLiteral("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (99, 'Pendente')"));
    // A due date removed meanwhile refuses the whole batch, by its key.
    try {
        // Two of the three items are still valid; they must stay unpresented too, which the list
        // read after the catch confirms.
        RegistraDistinta(*m_dati->Database2, {5, 701, m_giorno}, InLista({900100, 900101, 123}));
        ADD_FAILURE() << "a batch with a due date removed meanwhile was registered";
    } catch (const db::ItemTaken &presa) {
        EXPECT_EQ(presa.Message(),
                  QStringLiteral("La scadenza n. 123 è già stata presentata, cambiata o tolta dagli "
                                 "appunti da un'altra postazione: aggiornare l'elenco."));
    }
    EXPECT_EQ(Aperte(), (QList<int>{900100, 900200, 900101}));
    // The refused batch has already discarded the pending customer; the same count after the
    // successful batches shows that it was not committed with them either.
    EXPECT_EQ(Count(QStringLiteral("CLIENTI"), QStringLiteral("COD_CLI = 99")), 0);
    // The same number on the same day for two accounts makes two batches.
    EXPECT_EQ(RegistraDistinta(*m_dati->Database2, {5, 701, m_giorno}, InLista({900100, 900101})), 2);
    EXPECT_EQ(RegistraDistinta(*m_dati->Database2, {5, 702, m_giorno}, InLista({900200})), 1);
    EXPECT_EQ(Count(QStringLiteral("CLIENTI"), QStringLiteral("COD_CLI = 99")), 0);
    EXPECT_TRUE(Aperte().isEmpty());
    EXPECT_EQ(Presentate(),
              (QList<QStringList>{{"5", "Banca Uno Sbf", "150", "2"}, {"5", "Banca Due Sbf", "160", "1"}}));
    EXPECT_EQ(Presentate(702), (QList<QStringList>{{"5", "Banca Due Sbf", "160", "1"}}));
    EXPECT_EQ(Scad(QStringLiteral("BANCA"), 900101).toInt(), 701);
    EXPECT_EQ(Scad(QStringLiteral("DATAPRESENTAZIONE"), 900101).toDate(), m_giorno);

    // Taking one batch back leaves the other as it was.
    EXPECT_EQ(CancellaDistinta(*m_dati->Database2, Elencata(5, 701)), 2);
    EXPECT_EQ(Presentate(), (QList<QStringList>{{"5", "Banca Due Sbf", "160", "1"}}));
    // 900200 is missing because it still belongs to the batch of account 702.
    EXPECT_EQ(Aperte(), (QList<int>{900100, 900101}));
    EXPECT_EQ(Scad(QStringLiteral("DISTINTA"), 900100).toInt(), 0);
    EXPECT_TRUE(Scad(QStringLiteral("BANCA"), 900100).isNull());
    EXPECT_TRUE(Scad(QStringLiteral("DATAPRESENTAZIONE"), 900100).isNull());

    // An excluded due date leaves both lists for good.
    EscludiAppunto(*m_dati->Database2, InLista({900100}).first());
    EXPECT_THROW(EscludiAppunto(*m_dati->Database2, InLista({123}).first()), db::ItemTaken);
    EXPECT_EQ(Aperte(), QList<int>{900101});
    EXPECT_TRUE(Scad(QStringLiteral("TIPOSCADENZA"), 900100).isNull());
    EXPECT_TRUE(Scad(QStringLiteral("DISTINTA"), 900100).isNull());
}

// Covers the three operations that write to SCADENZE: registering, taking back and excluding.
TEST_F(PresentazioniTest, AFailedWriteChangesNoDueDate)
{
    // Registered before the failure is set up, because taking a batch back needs one that exists.
    RegistraDistinta(*m_dati->Database2, {3, 701, m_giorno}, InLista({900200}));
    FailOn(QStringLiteral("SCADENZE"));
    EXPECT_THROW(RegistraDistinta(*m_dati->Database2, {5, 701, m_giorno}, InLista({900100, 900101})),
                 db::Error);
    EXPECT_THROW(CancellaDistinta(*m_dati->Database2, Elencata(3, 701)), db::Error);
    EXPECT_THROW(EscludiAppunto(*m_dati->Database2, InLista({900100}).first()), db::Error);
    DropFailure();
    // After three failed writes the connection must not be left inside a transaction, or later
    // work on it would join the abandoned one. The lists that follow must look as they did before
    // the failures.
    EXPECT_FALSE(m_dati->Database2->InTransaction());
    EXPECT_EQ(Aperte(), (QList<int>{900100, 900101}));
    EXPECT_EQ(Presentate(), (QList<QStringList>{{"3", "Banca Uno Sbf", "160", "1"}}));
}

// Drives the window through its controls and collects the messages in the script. Each refused
// click leaves just one more fault to find: first the account, then the selection, then the date.
TEST_F(PresentazioniTest, WindowRegistersTheSelectionAndRefusesBeforeWriting)
{
    ui::DialogScript script;
    auto *form = new TFPresentazioni(nullptr);
    form->show();
    // The two instalments and the dollar invoice; the direct debit and the due date without a type
    // are not in this list.
    ASSERT_EQ(form->Appunti->RecordCount(), 3);
    form->Distinta->setText(QStringLiteral("8"));
    form->Button3Click(); // no account
    form->Portafoglio->SetKeyValue(701);
    form->Button3Click(); // no selection
    form->Data->setText(QStringLiteral("31/02/2026"));
    form->DBGrid1->selectAll();
    form->Button3Click(); // a date that does not exist
    // Checked after the three refused clicks and before the good one, so a write made ahead of a
    // failed check would be noticed.
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("DISTINTA = 8")), 0);
    form->Data->setText(QStringLiteral("04/05/2026"));
    form->DBGrid1->selectAll();
    form->Button3Click();
    EXPECT_EQ(script.Texts(), (QStringList{QStringLiteral("Indicare il rapporto bancario di presentazione."),
                                           QStringLiteral("Non è stato selezionato nessun appunto."),
                                           QStringLiteral("'31/02/2026' non è una data valida"),
                                           QStringLiteral("Registrazione completata con successo.")}));
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("DISTINTA = 8 AND BANCA = 701")), 3);
    // The window must reload its own list after registering; the test does not refresh it.
    EXPECT_EQ(form->Appunti->RecordCount(), 0);
    form->RadioButton2->setChecked(true);
    ASSERT_EQ(form->Distinte->RecordCount(), 1);
    EXPECT_EQ(DistintaCorrente().numero, 8);
    EXPECT_EQ(DistintaCorrente().data, QDate(2026, 5, 4));
    form->close();
}

// "&Stampa" with no batch in the list says so and opens no print manager.
TEST_F(PresentazioniTest, PrintingWithNoBatchSaysSoAndOpensNothing)
{
    // Message boxes and modal windows are recorded separately: the first must hold the one
    // message, the second must stay empty.
    ui::DialogScript script;
    ui::ModalDriver finestre;
    auto *form = new TFPresentazioni(nullptr);
    form->show();
    // The test clicks with the mouse at real positions, so it waits until the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // On its round mark: the button's width runs past its caption.
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton, {}, QPoint(8, form->RadioButton2->height() / 2));
    // Asserted before the click, since a hidden button would make the rest of the test
    // meaningless.
    ASSERT_TRUE(form->Stampa->isVisible());
    ASSERT_EQ(form->Distinte->RecordCount(), 0);
    QTest::mouseClick(form->Stampa, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Nessuna distinta selezionata.")});
    EXPECT_EQ(finestre.ShownForms(), QStringList());
    EXPECT_EQ(finestre.Errors(), QStringList());
    form->close();
}

// Switching to "Distinte presentate" hides the first mode's fields below the "Portafoglio" box:
// the box keeps its place and width.
TEST_F(PresentazioniTest, TheAccountBoxStaysPutWhenTheModeChanges)
{
    ui::DialogScript script;
    auto *form = new TFPresentazioni(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Events are processed first so that pending layout changes take effect before measuring. The
    // position is relative to the form, so a move of the whole window does not count as a change.
    const auto posto = [form] {
        QApplication::processEvents();
        return QRect(form->Portafoglio->mapTo(form, QPoint(0, 0)), form->Portafoglio->size());
    };
    const QRect prima = posto();
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton, {}, QPoint(8, form->RadioButton2->height() / 2));
    // Without a real change of mode the unchanged rectangle would prove nothing, so the test stops
    // here if the click missed.
    ASSERT_TRUE(form->RadioButton2->isChecked());
    EXPECT_EQ(posto(), prima);
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton, {}, QPoint(8, form->RadioButton1->height() / 2));
    EXPECT_EQ(posto(), prima);
    form->close();
}

// Uses one batch with a euro item and a dollar item, only the first of which carries a note.
TEST_F(PresentazioniTest, BatchListForTheBank)
{
    RegistraDistinta(*m_dati->Database2, {5, 701, m_giorno}, InLista({900100, 900200}));
    Exec(QStringLiteral("UPDATE SCADENZE SET NOTE = 'Fattura 7' WHERE SERIESCAD = 900100"));
    struct Case {
        const char *avvisi;
        const char *file;
    } cases[] = {{"N", "riba_99_debitore.txt"}, {"S", "riba_99_avvisi.txt"}};
    for (const Case &c : cases) {
        // Written before the report is constructed. The last value, "S", stays in force after the
        // loop, which is why the PDF further down is compared with the file used for that value.
        Setting(QStringLiteral("AVVISI"), QString::fromUtf8(c.avvisi));
        TRepRiba report(nullptr, {5, 701, m_giorno});
        EXPECT_EQ(Testo(report.QuickRep1), Atteso(QString::fromUtf8(c.file))) << c.avvisi;
    }
    {
        // A debtor's long company name prints whole, in a smaller type.
        const QString nome = QStringLiteral("Bianchi Mario Costruzioni Edili e Stradali Srl Ferramenta");
        Exec(
            QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = 'Bianchi Mario Costruzioni Edili e Stradali Srl' "
                           "WHERE COD_CLI = 10"));
        TRepRiba lungo(nullptr, {5, 701, m_giorno});
        EXPECT_TRUE(Testo(lungo.QuickRep1).contains(nome)) << Testo(lungo.QuickRep1).toStdString();
        // Puts the short name back, because the PDF comparison below expects it.
        Exec(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = 'Bianchi Mario' WHERE COD_CLI = 10"));
    }
    // The exported PDF reads the same.
    TRepRiba report(nullptr, {5, 701, m_giorno});
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("distinta.pdf"));
    rep::ExportPdf(rep::Prepare(report.QuickRep1), pdf);
    QProcess pdftotext;
    // Needs the pdftotext program on the search path; the final "-" sends the text to standard
    // output, where the test reads it.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // Runs of blanks become one and empty lines are dropped, form feeds included, so the
    // comparison covers the words and their order but not the column spacing of the conversion.
    auto righe = [](const QString &text) {
        QStringList lines;
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (!line.simplified().isEmpty()) lines << line.simplified();
        return lines;
    };
    EXPECT_EQ(righe(QString::fromUtf8(pdftotext.readAllStandardOutput())),
              righe(Atteso(QStringLiteral("riba_99_avvisi.txt"))));
}

// Two batches on different accounts let the report be checked for its grouping by bank, first
// without a period and then with one.
TEST_F(PresentazioniTest, SummaryOfPresentations)
{
    RegistraDistinta(*m_dati->Database2, {5, 701, m_giorno}, InLista({900100, 900101}));
    RegistraDistinta(*m_dati->Database2, {6, 702, m_giorno}, InLista({900200}));
    Setting(QStringLiteral("SALTOSCADENZE"), QStringLiteral("N"));
    {
        // Two null dates ask for the summary with no limit on the period.
        TRepRPres report(nullptr, QDate(), QDate());
        EXPECT_EQ(Testo(report.QuickRep1), Atteso(QStringLiteral("rpres_141_tutte.txt")));
    }
    {
        // Only the first due dates of April; each bank on a page of its own.
        Setting(QStringLiteral("SALTOSCADENZE"), QStringLiteral("S"));
        TRepRPres report(nullptr, QDate(2026, 4, 1), QDate(2026, 4, 30));
        EXPECT_EQ(Testo(report.QuickRep1), Atteso(QStringLiteral("rpres_141_periodo.txt")));
    }
}

} // namespace
} // namespace test
