// The two journal checks: unbalanced registrations, and ledgers against due dates (with
// report 128).

#include "PrimanotaFixture.h"

#include "app/ReportRegistry.h"
#include "bookkeeping/AllineaDati.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RProvvigioniRegistra.h"
#include "bookkeeping/VerPrima.h"
#include "bookkeeping/VerPrimaDati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Writes small journals straight into the database and checks what the two verifications make of
// them, first as plain classes, then through the TVerPrima window and printed report 128.
// Registrazione adds the header of a registration and Linea its debit and credit lines, so a test
// decides to the thousandth how far a registration is out of balance. The ledger check is run with
// its status callback, its working table is read back in insertion order, and the report is
// prepared from the same rows. The last test needs no database, since it calls the comparison of
// two balances directly.
class VerificheTest : public test::PrimanotaTest {
protected:
    // Next SERIEPRIMA to hand out. It runs on across the registrations of one test, so a line
    // number is never reused, and starts again at 1 because each test gets a new fixture object.
    int m_serie = 1;

    void Registrazione(int protocollo, QDate data = QDate(2026, 1, 10))
    {
        // The same number goes into PROTOCOLLO and GENERALE, which is why a test can recognise
        // registration 2 by its generale field.
        Exec(QStringLiteral(
                 "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DIVISA, TIPOREG, DATAREG) VALUES (?, ?, "
                 "'EUR', 'Generico', ?)"),
             {protocollo, protocollo, QDateTime(data, QTime(0, 0))});
    }
    int Linea(int protocollo, int codMas, int codSub, const QString &segno, double importo)
    {
        const int serie = m_serie++;
        // The amount is stored twice, as IMPORTO with its SEGNO and in the DARE or AVERE column,
        // with 0 in the other. An "A" line of 10.5 gets DARE 0 and AVERE 10.5, so a test that
        // corrects a line has to change both places.
        Exec(QStringLiteral(
                 "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DARE, "
                 "AVERE, DESCRIZIONE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Prova')"),
             {serie, protocollo, codMas, codSub, segno, importo, segno == QLatin1String("D") ? importo : 0.0,
              segno == QLatin1String("A") ? importo : 0.0});
        return serie;
    }
};

TEST_F(VerificheTest, UnbalancedRegistrationsWithAndWithoutPrecision)
{
    Registrazione(1); // off by 0.004
    Linea(1, 1, 10, QStringLiteral("D"), 100.004);
    Linea(1, 3, 301, QStringLiteral("A"), 100);
    Registrazione(2); // off by 0.50
    Linea(2, 1, 10, QStringLiteral("D"), 10);
    Linea(2, 3, 301, QStringLiteral("A"), 10.5);
    Registrazione(3); // balanced
    Linea(3, 1, 10, QStringLiteral("D"), 20);
    Linea(3, 3, 301, QStringLiteral("A"), 20);

    bookkeeping::VerificaPrimanota verifica(*m_dati->Database2);
    EXPECT_EQ(verifica.RefreshQuery(), 1) << "to the cent, 0.004 is no imbalance";
    EXPECT_EQ(verifica.Query1->FieldByName(QStringLiteral("generale")).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(verifica.Query1->FieldByName(QStringLiteral("saldo")).AsFloat(), 0.5);
    // Clearing the flag lets the 0.004 of registration 1 into the list beside registration 2.
    // Registration 3 balances exactly and stays out either way.
    verifica.MassimaPrecisione = false;
    EXPECT_EQ(verifica.RefreshQuery(), 2);
}

TEST_F(VerificheTest, ClosingAJournalOpenedFromTheListRefreshesIt)
{
    Registrazione(2);
    Linea(2, 1, 10, QStringLiteral("D"), 10);
    const int avere = Linea(2, 3, 301, QStringLiteral("A"), 10.5);
    auto *window = new TVerPrima(nullptr);
    EXPECT_EQ(window->Label2->text(), QStringLiteral("1"));
    // An imbalance of 0.50 shows at either precision, so the count must not move with the check
    // box.
    window->CheckBox1->setChecked(false);
    EXPECT_EQ(window->Label2->text(), QStringLiteral("1"));

    ui::DialogScript script;
    window->ApriDettagli();
    auto journals = window->findChildren<TFPrimanota *>();
    ASSERT_EQ(journals.size(), 1);
    // The line is corrected by SQL, behind the back of both windows, so the count can drop to 0
    // only if the list queries again once the journal closes.
    Exec(QStringLiteral("UPDATE PRIMANOTA SET IMPORTO = 10, AVERE = 10 WHERE SERIEPRIMA = ?"), {avere});
    journals.first()->close();
    // A deferred delete normally waits for the event loop, which is not running here. Delivering
    // it by hand lets the journal's destruction finish before the label is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->Label2->text(), QStringLiteral("0"));
}

TEST_F(VerificheTest, MisalignedAccountsAreListedOnceBySource)
{
    Exec(QStringLiteral(
        "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, AGGIUNTIVA) VALUES (11, 'Gialli Anna', 'Srl')"));
    // A sub-account that is also customer 11's account.
    Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (11, 1, 'Gialli')"));
    Registrazione(1);
    Linea(1, 1, 10, QStringLiteral("A"), 0.004); // formats as 0,00 like its missing due dates
    Linea(1, 1, 11, QStringLiteral("A"), 10);    // no due dates
    Linea(1, 5, 501, QStringLiteral("D"), 30);   // a bank with no due dates
    // A supplier whose due dates match its ledger.
    const int fornitore = Linea(1, 2, 20, QStringLiteral("A"), 100);
    Exec(QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, SERIEPRIMA, SCADENZA, RATA, IMPORTO) VALUES (1, ?, "
                        "'2026-02-10', 100, 100)"),
         {fornitore});

    bookkeeping::Allineamento allineamento(*m_dati);
    QStringList stati;
    allineamento.OnStato = [&](const QString &s) { stati << s; };
    EXPECT_EQ(allineamento.Avvia(), 2);
    EXPECT_EQ(stati, (QStringList{QStringLiteral("Controllo Clienti"), QStringLiteral("Controllo Fornitori"),
                                  QStringLiteral("Controllo Sottoconti"), QStringLiteral("Fatto.")}));
    // Reading by rowid shows the order in which the checks wrote their rows. Account 1/11 is found
    // as a customer and not repeated as a sub-account. A credit balance comes out positive and a
    // debit one negative, hence 10 and -30.
    QSqlQuery rows = m_dati->Database3->Run(
        QStringLiteral("SELECT COD_ART, COD_ALT, PREZZOIE, PREZZOIC, FONTE FROM Carico ORDER BY rowid"));
    QStringList found;
    while (rows.next())
        found << QStringLiteral("%1/%2 %3 %4 %5")
                     .arg(rows.value(0).toInt())
                     .arg(rows.value(1).toInt())
                     .arg(rows.value(2).toDouble())
                     .arg(rows.value(3).toDouble())
                     .arg(rows.value(4).toString());
    EXPECT_EQ(found,
              (QStringList{QStringLiteral("1/11 10 0 Clienti"), QStringLiteral("5/501 -30 0 Sottoconti")}));

    // The registry outlives a single test, so the forms are registered only if nothing in this
    // process has done it yet.
    if (!app::IsRegistered(128)) bookkeeping::RegisterProvvigioniForms();
    QObject owner;
    app::ReportContext context;
    context.owner = &owner;
    const app::ReportJob job = app::OpenReport(128, context);
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport pages = rep::Prepare(*job.report);
    ASSERT_EQ(pages.PageCount(), 1);
    const QString text = rep::PageText(pages.pages[0]);
    for (const char *expected :
         {"Disallineamento Partitari", "Saldo Primanota", "Saldo Scadenzario", "Clienti", "Gialli Anna Srl",
          "10,00", "Sottoconti", "Banca Rossi", "-30,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST(AllineamentoConfronto, BalancesAreComparedAsCentsAfterFourDecimals)
{
    struct Case {
        double conto, scadenze;
        bool diversi;
    };
    // 12.3449 becomes 12.34 and equals the due dates, while 0.0051 becomes 0.01 and differs from
    // 0. The last pair shows that the sign counts, not just the size.
    const Case cases[] = {
        {0.004, 0, false}, {10, 0, true}, {12.3449, 12.34, false}, {0.0051, 0, true}, {-5.5, 5.5, true}};
    for (const Case &c : cases)
        EXPECT_EQ(bookkeeping::Allineamento::Diversi(c.conto, c.scadenze), c.diversi)
            << c.conto << " " << c.scadenze;
}

} // namespace
