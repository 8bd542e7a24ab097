/*
 * Checks what deleting a registration from the journal removes, keeps and refuses, once through
 * bookkeeping::Primanota directly and once through the clicks of a TFPrimanota window. The tests
 * share one stored document, protocol 7000 with SERIEPRIMA 70000, so its rows can be counted by
 * either key. The direct tests set MovimentoCorrente, load the registration with RiprendiMovimento
 * and only then call EliminaMovimento; the window tests put a DialogScript in place before the
 * form opens. Outcomes are read back from the database, with the stock balance as a cross-check:
 * -2 while the document stands, 0 once it is gone.
 */
#include "PrimanotaFixture.h"

#include "app/Session.h"
#include "bookkeeping/PrimanotaForm.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace testi = bookkeeping::testi;

namespace test {
namespace {

class EliminaTest : public PrimanotaTest {
protected:
    // A stored invoice of model "FT" dated 01/03/2026 with its tax line, its stock line (2 pieces
    // of article 5 sold from deposit 1) and a logistic detail.
    int DocumentoConMagazzino()
    {
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, GESTIONECASSA) VALUES ('FT', 'Fattura', 'S')"));
        // The multiplier -1 makes the stock line below an outgoing one: 2 COLLI of 1 CONFEZIONE
        // times -1 is the -2 the tests expect from Giacenza.
        Exec(QStringLiteral(
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', -1)"));
        const int generale = FatturaCliente(7000, 70000, 100, {50, 50}, 700000);
        // Taxable 82 plus tax 18 adds up to the invoice's total of 100.
        Exec(QStringLiteral(
            "INSERT INTO ERARIO (SERIEPRIMA, COD_IVA, IMPONIBILE, IMPOSTA) VALUES (70000, 1, 82, 18)"));
        // The detail hangs on the stock line through SERIEMAG 70001 and on the document through
        // SERIEPRIMA 70000, the key the tests count it by.
        Exec(QStringLiteral(
            "INSERT INTO DETTAGLI (SERIEPRIMA, SERIEMAG, DETTAGLIO) VALUES (70000, 70001, 'L1')"));
        Exec(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
            "CONFEZIONE, CALCOLA) VALUES (70001, 70000, 5, 'VEN', 1, 2, 1, 'S')"));
        return generale;
    }
    double Giacenza()
    {
        // The sum runs over every GIACENZE row of article 5, so a test that adds stock of that
        // article changes the expected figures. COALESCE turns "no rows" into 0: a balance row
        // that was removed and one brought back to zero read the same.
        return Committed(
                   QStringLiteral("SELECT COALESCE(SUM(GIACENZA), 0) FROM GIACENZE WHERE CODICEARTICOLO = 5"))
            .toDouble();
    }
};

TEST_F(EliminaTest, DeletingARegisteredDocumentLeavesNothingBehind)
{
    const int generale = DocumentoConMagazzino();
    // A second registration with keys of its own shows that the deletion is limited to the first,
    // and gives the window one to move to.
    const int altro = FatturaCliente(7100, 71000, 10, {10}, 710000);
    // Without this check the final balance of 0 would also pass if the stock line had never
    // counted.
    ASSERT_DOUBLE_EQ(Giacenza(), -2);
    auto p = Apri();
    p->MovimentoCorrente = generale;
    p->RiprendiMovimento();
    p->EliminaMovimento(true);
    for (const char *table : {"PRIMANOTA", "FATTURE", "SCADENZE", "PROVVIGIONI", "REGISTRO"})
        EXPECT_EQ(Count(QLatin1String(table), QStringLiteral("PROTOCOLLO = 7000")), 0) << table;
    for (const char *table : {"ERARIO", "DETTAGLI", "MAGAZZINO"})
        EXPECT_EQ(Count(QLatin1String(table), QStringLiteral("SERIEPRIMA = 70000")), 0) << table;
    EXPECT_DOUBLE_EQ(Giacenza(), 0);
    // The other registration is untouched, and the window shows it: it followed the deleted one.
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = 7100")), 2);
    EXPECT_EQ(p->MovimentoCorrente, altro);
    EXPECT_EQ(p->Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger(), 7100);
}

// "&Cancella" on "Estremi Documento" takes the document out of a registration that stays: once
// registered, the delivery notes it invoiced wait for an invoice again and its VAT summary, its
// stock line and the line's details are gone with it.
TEST_F(EliminaTest, CancellaOfTheDocumentDataGivesBackItsNotesAndTakesItsLines)
{
    DocumentoConMagazzino();
    // RIFERIMENTOFATTURA holds the invoice's SERIEPRIMA, which is what marks this delivery note as
    // invoiced by document 70000.
    Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, "
                        "RIFERIMENTOFATTURA) VALUES (72000, 7200, 'DDT', 'Documento Trasporto', 11, 70000)"));
    ASSERT_DOUBLE_EQ(Giacenza(), -2);
    // No answer is queued, because neither click should raise a dialog; Shown() is expected to be
    // empty further down.
    ui::DialogScript script;
    // QPointer turns null if the form is destroyed on its own, so the delete at the end can't free
    // it twice.
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    QTest::mouseClick(form->Button2, Qt::LeftButton); // "&Annulla": the latest registration
    bookkeeping::Primanota &p = *form->Movimento;
    ASSERT_EQ(p.Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger(), 7000);
    ASSERT_TRUE(p.Table2->Locate(QStringLiteral("SERIEPRIMA"), 70000));
    form->PageControl1->setCurrentWidget(form->TabDocumento);
    QPushButton *cancella = nullptr;
    // The button is found by its caption, ampersand included, and only within this tab, so the
    // same caption elsewhere in the form can't be picked up.
    for (QPushButton *button : form->TabDocumento->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("&Cancella")) cancella = button;
    ASSERT_NE(cancella, nullptr);
    QTest::mouseClick(cancella, Qt::LeftButton);
    QTest::mouseClick(form->Button1, Qt::LeftButton); // "&Registra"
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 70000")), 0);
    // toInt() gives 0 for NULL as well, so a cleared reference and a zero one both count as given
    // back.
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT RIFERIMENTOFATTURA FROM FATTURE WHERE SERIEPRIMA = 72000")).toInt(),
        0);
    for (const char *table : {"ERARIO", "DETTAGLI", "MAGAZZINO"})
        EXPECT_EQ(Count(QLatin1String(table), QStringLiteral("SERIEPRIMA = 70000")), 0) << table;
    EXPECT_DOUBLE_EQ(Giacenza(), 0);
    // The registration and its lines stay.
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = 7000")), 2);
    delete form.data();
}

// "Elimina" in "Movimenti" deletes a registration as a master row: the document of a repair card
// refuses it (the card is deleted from its own list, with its documents), and the attendance of
// the job-site report it registers goes with it.
TEST_F(EliminaTest, TheJournalsEliminaKeepsACardsDocumentAndTakesAReportsAttendance)
{
    struct Case {
        const char *name;
        const char *owner;   // the row naming the document
        const char *refusal; // none: deleted
    };
    // The order matters: the document is stored once, before the loop, so the refused case has to
    // come first and leave it intact for the case that deletes it.
    const Case cases[] = {
        {"repair card",
         "INSERT INTO SCHEDE (SERIEPRIMA, NUMERO, ANNO, COD_ART, COD_CLI, STATO_LAV, TIPO_INT) VALUES "
         "(70000, "
         "1, 2026, 'TV42', 1, 'A', 'G')",
         "Impossibile cancellare la registrazione. È usato da: schede di assistenza."},
        {"job-site report", "INSERT INTO PRESENZE (SERIE, SERIEPRIMA, COD_CLI) VALUES (1, 70000, 1)",
         nullptr},
    };
    DocumentoConMagazzino();
    // Another report's attendance stays.
    Exec(QStringLiteral("INSERT INTO PRESENZE (SERIE, SERIEPRIMA, COD_CLI) VALUES (2, 0, 1)"));
    Exec(QStringLiteral("INSERT INTO PRODFINITI (MODELLO) VALUES ('TV42')"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the previous case's repair card, which would otherwise still block the
        // deletion in the job-site case.
        Exec(QStringLiteral("DELETE FROM SCHEDE"));
        Exec(QString::fromUtf8(c.owner));
        ui::DialogScript script;
        script.Answer(ui::mrOk); // "Eliminare il record?"
        QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
        form->show();
        ASSERT_TRUE(test::Activated(form));
        QTest::mouseClick(form->Button2, Qt::LeftButton); // "&Annulla": the latest registration
        ASSERT_EQ(form->Movimento->Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger(), 7000);
        QToolButton *elimina = nullptr;
        // This button is recognised by its tool tip; the assertion below stops the test before a
        // click on a null pointer if the tip changes.
        for (QToolButton *button : form->findChildren<QToolButton *>())
            if (button->toolTip() == QStringLiteral("Elimina")) elimina = button;
        ASSERT_NE(elimina, nullptr);
        QTest::mouseClick(elimina, Qt::LeftButton);
        delete form.data();
        const QString shown = script.Texts().join(QLatin1Char('|'));
        if (c.refusal != nullptr) {
            // The joined text can hold the confirmation question too, so the refusal is searched
            // for rather than compared whole.
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.refusal))) << shown.toStdString();
            EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = 7000")), 1);
            EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = 70000")), 1);
            EXPECT_DOUBLE_EQ(Giacenza(), -2);
            continue;
        }
        // Exactly one dialog, the confirmation: a refusal would have added a second.
        EXPECT_EQ(script.Shown().size(), 1u) << shown.toStdString();
        EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = 7000")), 0);
        EXPECT_EQ(Count(QStringLiteral("PRESENZE"), QStringLiteral("SERIEPRIMA = 70000")), 0);
        // The row left is the other report's, with SERIE 2 and SERIEPRIMA 0.
        EXPECT_EQ(Count(QStringLiteral("PRESENZE")), 1);
    }
}

TEST_F(EliminaTest, ProfileRefusesDeletion)
{
    struct Case {
        const char *name;
        bool bloccoTx, bloccoChiusura;
        QDate dataChiusura;
        bool refused;
    };
    // The two dates fix the boundary for a document of 01/03/2026: a closing date equal to it
    // refuses, 28/02/2026 lets the deletion through. The accepted case stays last because it
    // consumes the only document.
    const Case cases[] = {
        {"operator without transmissions", true, false, QDate(), true},
        {"till closed on the document date", false, true, QDate(2026, 3, 1), true},
        {"till closed before the document", false, true, QDate(2026, 2, 28), false},
    };
    const int generale = DocumentoConMagazzino();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are set on each pass, so a block from the previous case can't cause the next
        // refusal.
        app::CurrentSession().flags.bloccoTx = c.bloccoTx;
        app::CurrentSession().flags.bloccoChiusura = c.bloccoChiusura;
        // An invalid QDate is stored as a null value, meaning no closing date in the first case.
        Setting(QStringLiteral("DataChiusura"),
                c.dataChiusura.isValid() ? QVariant(c.dataChiusura) : QVariant());
        auto p = Apri();
        p->MovimentoCorrente = generale;
        p->RiprendiMovimento();
        QStringList messages;
        bool warning = false;
        // A refusal arrives as an exception; if nothing is thrown, messages stays empty, which is
        // what the accepted case checks.
        try {
            p->EliminaMovimento(false);
        } catch (const bookkeeping::PrimanotaError &error) {
            messages = error.Messages();
            warning = error.Warning();
        }
        if (c.refused) {
            EXPECT_EQ(messages, QStringList{testi::NonAutorizzato});
            EXPECT_TRUE(warning);
            EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = 7000")), 2);
            EXPECT_EQ(p->MovimentoCorrente, generale);
        } else {
            EXPECT_EQ(messages, QStringList());
            EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = 7000")), 0);
            return; // deleted: the last case
        }
    }
}

TEST_F(EliminaTest, FailedDeletionRollsBackAndShowsTheRegistrationAgain)
{
    const int generale = DocumentoConMagazzino();
    Exec(QStringLiteral("CREATE EXCEPTION V2K_TEST_GUASTO 'Guasto di prova'"));
    // The trigger makes the server fail when the deletion reaches the REGISTRO row, so whatever
    // was deleted before it must come back with the rollback. It names the exception, which
    // therefore has to be created first.
    Exec(QStringLiteral("CREATE TRIGGER V2K_TEST_NO_DELETE FOR REGISTRO BEFORE DELETE AS BEGIN EXCEPTION "
                        "V2K_TEST_GUASTO; END"));
    auto p = Apri();
    p->MovimentoCorrente = generale;
    p->RiprendiMovimento();
    QStringList messages;
    try {
        p->EliminaMovimento(true);
    } catch (const bookkeeping::PrimanotaError &error) {
        messages = error.Messages();
    }
    // Stops here if nothing was thrown or a message is lacking, since the at() calls below need
    // two entries.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0), testi::ErroreCancellazione);
    EXPECT_TRUE(messages.at(1).contains(QStringLiteral("Guasto di prova"))) << messages.at(1).toStdString();
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = 7000")), 2);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = 70000")), 1);
    EXPECT_DOUBLE_EQ(Giacenza(), -2);
    EXPECT_EQ(p->MovimentoCorrente, generale);
    // The window holds the registration's two lines again, not a half-emptied dataset.
    EXPECT_EQ(Linee(*p).size(), 2);
}

} // namespace
} // namespace test
