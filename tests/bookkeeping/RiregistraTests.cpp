// The journal and the registrations that change underneath it: a document registered again from
// the journal's "&Dettagli ..." is shown anew once its form closes, and a journal that still holds
// lines read before another form or workstation changed its registration refuses to store them.
#include "PrimanotaFixture.h"

#include "bookkeeping/PrimanotaForm.h"
#include "documents/Documenti.h"
#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace testi = bookkeeping::testi;

namespace test {
namespace {

// The caption is compared whole, ampersand included, so "&Dettagli ..." has to be passed exactly
// as the button holds it. findChildren looks through nested pages too, and the first match wins;
// nullptr when no button has that caption.
QPushButton *Pulsante(QWidget *form, const QString &caption)
{
    for (QPushButton *button : form->findChildren<QPushButton *>())
        if (button->text() == caption) return button;
    return nullptr;
}

// F10 as the user presses it in the journal, wherever its keyboard is.
void F10(QWidget *journal)
{
    // Without an active window QApplication::focusWidget() can be null and the key would have
    // nowhere to go. A failed ASSERT leaves this helper only: the calling test goes on with its
    // next line.
    ASSERT_TRUE(test::Activated(journal));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
}

// Turns to the page by a real click in the middle of its tab, so the change goes through the same
// signals as for a user. tabRect is in the tab bar's own coordinates, which is why the bar and not
// the tab widget is clicked.
void MostraPagina(QTabWidget *pages, QWidget *page)
{
    QTabBar *bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
    ASSERT_EQ(pages->currentWidget(), page);
}

// Adds to the journal's fixture what an invoice needs to be registered through its own form.
// Fattura makes one and returns its GENERALE, Giornale opens the journal on that number, and Righe
// and Saldo read back what the server holds for it.
class RiregistraTest : public PrimanotaTest {
protected:
    void SetUp() override
    {
        // The base goes first: everything below works through the inherited m_dati and Exec.
        PrimanotaTest::SetUp();
        // The rows hang together by code: template 'FAT' names the movement 'VEN' and the counter
        // 'Fattura', and its 301 and 401 come back as the accounts 3/301 and 4/401 of the
        // registered lines. VAT code 1 at 22 is what makes 2.00 into 2.44.
        for (const char *sql : {
                 "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA) VALUES ('VEN', "
                 "'Vendita', 'Scarico', 'Clienti', 'Vendita', 'N')",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('Fattura', 7)",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, NUMERAZIONE, "
                 "INTESTAZIONE, TOTALI, REGISTRACONTABILI, IMPONIBILE, IMPOSTA) VALUES ('FAT', 'Fattura', "
                 "'Fattura', 'VEN', 'Fattura', 'S', 'S', 'S', 'S', 301, 401)",
             })
            Exec(QLatin1String(sql));
        m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET Mod_Pref = 'FAT'"));
        // The preferred template was changed by SQL, past this dataset, so it has to be read again
        // before a form asks for it.
        m_dati->Preferiti->Refresh();
        // Opened after the inserts, so that the template, movement and VAT rows added above are
        // among the ones read.
        for (db::Dataset *shared :
             {static_cast<db::Dataset *>(m_dati->Modelli), static_cast<db::Dataset *>(m_dati->CodMag),
              static_cast<db::Dataset *>(m_dati->Iva), static_cast<db::Dataset *>(m_dati->Depositi),
              static_cast<db::Dataset *>(m_dati->Misure), static_cast<db::Dataset *>(m_dati->Imballi),
              static_cast<db::Dataset *>(m_dati->Reparti), static_cast<db::Dataset *>(m_dati->Pagamenti)})
            TDati::OpenShared(shared);
    }

    // An invoice to customer 10 of one line of `colli` packages at 2,00 plus VAT, registered
    // through its form; returns its registration's GENERALE.
    int Fattura(int colli)
    {
        // The form deletes itself after registering, so it is held by a QPointer, which then turns
        // null instead of dangling.
        QPointer<TFDocumenti> form = new TFDocumenti(nullptr);
        form->show();
        QApplication::processEvents();
        db::Table *t = form->Intestazione();
        // The heading may already be in an editing state when the form opens; Edit is called just
        // from Browse.
        if (t->State() == db::DataSetState::Browse) t->Edit();
        t->FieldByName(QStringLiteral("Codice")).SetAsInteger(10);
        t->Post();
        // Net amount of the line: 1 package gives 2.00 and, times 1.22, 2.44 with VAT; 3 packages
        // would give 6.00 and 7.32.
        const double importo = 2.0 * colli;
        // The line is written straight into the form's working copy of the lines, so the totals
        // are supplied here and not worked out by the form's fields. The table name comes from
        // NomeCopia and is put in by arg, as a table name cannot be a bound parameter.
        m_dati->Database3->ExecSQL(
            QStringLiteral(
                "INSERT INTO \"%1\" (CodiceArticolo, Colli, Confezione, UnitarioIE, Cod_Iva, Aliquota, "
                "Visualizza, TotaleFIE, TotaleAIE, TotaleFIC, TotaleAIC, Rigo, Id_Mag) "
                "VALUES (1, ?, 1, 2, 1, 22, 1, ?, ?, ?, ?, 1, 'VEN')")
                .arg(form->Tabelle()->NomeCopia(documents::Copia::Mov)),
            {colli, importo, importo, importo * 1.22, importo * 1.22});
        // Makes the form's dataset see the row that SQL inserted behind it; registering comes
        // after.
        form->Righe()->Refresh();
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(script.Errors().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(form.isNull()) << "a form of another owner closes once registered";
        // Does nothing when the form has closed, since deleting null is harmless; after a failed
        // expectation it removes the form left open.
        delete form.data();
        // The highest GENERALE is taken to be the invoice just stored, so nothing else may be
        // registered between the click and this query.
        return Committed(QStringLiteral("SELECT MAX(GENERALE) FROM REGISTRO")).toInt();
    }

    // The journal shown on a registration, on its line that carries the document.
    QPointer<TFPrimanota> Giornale(int generale)
    {
        QPointer<TFPrimanota> journal = bookkeeping::ApriRegistrazione(nullptr, generale);
        EXPECT_TRUE(test::Activated(journal));
        db::Table &lines = *journal->Movimento->Table2;
        // Leaves the cursor on the customer's line, the one stored as 1/10; the tests go on from
        // that position.
        EXPECT_TRUE(lines.Locate(QStringLiteral("COD_MAS"), 1));
        return journal;
    }

    // The stored lines of a registration: sign, amount and account, in key order.
    QStringList Righe(int generale)
    {
        QStringList righe;
        // PRIMANOTA is keyed by PROTOCOLLO, not by GENERALE, hence the first query. When a
        // registration's rows have been deleted the list comes back empty, and the last test
        // relies on that to know there is nothing to read again.
        const int protocollo =
            Committed(QStringLiteral("SELECT PROTOCOLLO FROM REGISTRO WHERE GENERALE = ?"), {generale})
                .toInt();
        QSqlQuery q = m_observer.varnetica->Run(
            QStringLiteral("SELECT SEGNO, IMPORTO, COD_MAS, COD_SUB FROM PRIMANOTA WHERE PROTOCOLLO = ? "
                           "ORDER BY SERIEPRIMA"),
            {protocollo});
        while (q.next())
            righe << QStringLiteral("%1 %2 %3/%4")
                         .arg(q.value(0).toString(), QString::number(q.value(1).toDouble(), 'f', 2),
                              q.value(2).toString(), q.value(3).toString());
        return righe;
    }
    // Debit minus credit from the stored DARE and AVERE columns, while Righe reads SEGNO and
    // IMPORTO; the two together notice a line whose columns disagree. For three packages: 7.32 -
    // 6.00 - 1.32 = 0.
    double Saldo(int generale)
    {
        return Committed(QStringLiteral("SELECT SUM(P.DARE) - SUM(P.AVERE) FROM PRIMANOTA P JOIN REGISTRO R "
                                        "ON R.PROTOCOLLO = P.PROTOCOLLO WHERE R.GENERALE = ?"),
                         {generale})
            .toDouble();
    }
};

// "&Dettagli ..." opens the document; registered again with three packages instead of one, its
// form closes and the journal shows the new lines; F10 in the journal then stores them as they
// are, balanced, never the lines it had read before.
TEST_F(RiregistraTest, ADocumentRegisteredAgainFromTheJournalIsWhatTheJournalStores)
{
    const int generale = Fattura(1);
    // One package: 2.00 net and 0.44 VAT to credit, 2.44 on the customer to debit.
    ASSERT_EQ(Righe(generale), (QStringList{QStringLiteral("D 2.44 1/10"), QStringLiteral("A 2.00 3/301"),
                                            QStringLiteral("A 0.44 4/401")}));
    QPointer<TFPrimanota> journal = Giornale(generale);
    MostraPagina(journal->PageControl1, journal->TabDocumento);
    QPointer<TFDocumenti> documento;
    {
        ui::DialogScript script;
        QTest::mouseClick(Pulsante(journal, QStringLiteral("&Dettagli ...")), Qt::LeftButton);
        QApplication::processEvents();
        // The document opened from the journal is the journal's child, which is how it is found;
        // exactly one is expected, and any dialog shown instead is printed with the failure.
        const QList<TFDocumenti *> forms = journal->findChildren<TFDocumenti *>();
        ASSERT_EQ(forms.size(), 1) << script.Texts().join(QLatin1Char('|')).toStdString();
        documento = forms.first();
    }
    db::Table *mov = documento->Righe();
    ASSERT_EQ(mov->RecordCount(), 1);
    mov->Edit();
    // Just the quantity is changed, through the field. No amount is set here, so the 7.32 expected
    // further down shows that the form recomputed the line: 3 x 2.00 = 6.00, plus 1.32 of VAT.
    mov->FieldByName(QStringLiteral("Colli")).SetAsInteger(3);
    mov->Post();
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes).Answer(ui::mrNo); // registered, its due dates computed again
        QTest::mouseClick(documento->Button1, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(script.Errors().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    ASSERT_TRUE(documento.isNull()) << "the journal's document closes once registered";
    // Kept as the reference: after F10 the server must still hold these same lines.
    const QStringList riregistrata = Righe(generale);
    ASSERT_EQ(riregistrata.size(), 3);
    ASSERT_EQ(riregistrata.first(), QStringLiteral("D 7.32 1/10"));

    // The journal shows the registration as it is now.
    ASSERT_FALSE(journal.isNull());
    QList<double> importi;
    for (const Linea &linea : Linee(*journal->Movimento))
        importi << linea.importo;
    EXPECT_EQ(importi, (QList<double>{7.32, 6.00, 1.32}));

    // No answer is prepared, because storing an up-to-date journal is expected to ask and report
    // nothing.
    ui::DialogScript script;
    F10(journal);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Righe(generale), riregistrata);
    EXPECT_DOUBLE_EQ(Saldo(generale), 0);
}

// A journal whose registration another connection changed, replaced or deleted since it read it
// refuses F10 and leaves the server as the other left it; read again ("&Annulla") it stores, and
// stores again after its own registration.
TEST_F(RiregistraTest, AJournalReadBeforeAnotherChangeRefusesToStore)
{
    struct Case {
        const char *name;
        QStringList sql;
        QString message;
    };
    // The first two cases leave debit equal to credit, so the refusal cannot come from an
    // unbalanced entry. The third touches a due date alone and no line of PRIMANOTA. The last
    // removes the registration itself and is answered with a message of its own.
    const Case cases[] = {
        {"amount changed",
         {QStringLiteral("UPDATE PRIMANOTA SET IMPORTO = 3, DARE = 3 WHERE SERIEPRIMA = :s"),
          QStringLiteral("UPDATE PRIMANOTA SET IMPORTO = 3, AVERE = 3 WHERE SERIEPRIMA = :s + 1")},
         db::ChangedByOther},
        {"lines written anew",
         {QStringLiteral("DELETE FROM PRIMANOTA WHERE SERIEPRIMA = :s + 1"),
          QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                         "DARE, AVERE) VALUES (:s + 7, :p, 3, 301, 'A', 10, 0, 10)")},
         db::ChangedByOther},
        {"due date settled",
         {QStringLiteral("UPDATE SCADENZE SET RATA = 4 WHERE SERIEPRIMA = :s")},
         db::ChangedByOther},
        {"registration deleted",
         {QStringLiteral("DELETE FROM PRIMANOTA WHERE PROTOCOLLO = :p"),
          QStringLiteral("DELETE FROM REGISTRO WHERE PROTOCOLLO = :p")},
         db::DeletedByOther},
    };
    // Each case works on its own invoice: 6000 with lines from 60000 and due date 600000, then
    // 6010, 60100 and 601000. The step of 100 leaves room for the line added at :s + 7.
    int protocollo = 6000, serieprima = 60000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int generale = FatturaCliente(protocollo, serieprima, 10, {10}, serieprima * 10);
        // The journal has to read the registration before the statements below change it; that
        // order is the whole point of the case.
        QPointer<TFPrimanota> journal = Giornale(generale);
        const QVariantList keys = {serieprima, protocollo};
        // sql is a copy because replace works in place and the cases are const. The placeholders
        // are swapped as text, so ":s + 1" reaches the server as "60000 + 1" and is added up
        // there.
        for (QString sql : c.sql)
            Exec(sql.replace(QStringLiteral(":s"), QString::number(serieprima))
                     .replace(QStringLiteral(":p"), QString::number(protocollo)));
        // Taken after the other's change and before F10: it is the state that the refusal must
        // leave alone.
        const QStringList prima = Righe(generale);
        const int registrazioni = Count(QStringLiteral("REGISTRO"));
        {
            ui::DialogScript script;
            F10(journal);
            EXPECT_EQ(script.Texts(),
                      (QStringList{testi::ErroreRegistrazione,
                                   QStringLiteral("Movimento protocollo %1: ").arg(protocollo) + c.message}));
        }
        EXPECT_EQ(Righe(generale), prima);
        EXPECT_EQ(Count(QStringLiteral("REGISTRO")), registrazioni);
        // The deleted registration has no lines left to read again, so it stops at the refusal.
        if (!prima.isEmpty()) {
            ui::DialogScript script;
            QTest::mouseClick(journal->Button2, Qt::LeftButton); // "&Annulla"
            // A new description gives F10 something to store while leaving sign, amount and
            // account alone, so Righe can still be compared with prima.
            journal->Movimento->Table2->First();
            journal->Movimento->Table2->Edit();
            journal->Movimento->Table2->FieldByName(QStringLiteral("Descrizione"))
                .SetAsString(QStringLiteral("Riletta"));
            journal->Movimento->Table2->Post();
            F10(journal);
            // The second F10 meets rows that the first one has just written; they must not be
            // mistaken for another's change.
            F10(journal);
            EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
            // One row exactly: the new description was stored, and storing twice did not add a
            // second copy of the line.
            EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"),
                            QStringLiteral("PROTOCOLLO = ? AND DESCRIZIONE = 'Riletta'"), {protocollo}),
                      1);
            EXPECT_EQ(Righe(generale), prima);
        }
        delete journal.data();
        protocollo += 10;
        serieprima += 100;
    }
}

} // namespace
} // namespace test
