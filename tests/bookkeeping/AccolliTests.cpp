/*
 * Tests the financing of an agent's open documents, from the calculation up to the windows. The
 * fixture seeds invoices around one period, lists those that can be financed and turns them into a
 * request; RegistraFinanziamento then replaces their due dates and commissions with those of a new
 * financing document. Some tests call these functions directly, others drive TFAccolli with keys
 * and clicks while a DialogScript collects the messages. The last three delete the financing in
 * the journal window and compare the due dates and commissions with an earlier snapshot.
 */
#include "RibaFixture.h"

#include "bookkeeping/Accolli.h"
#include "bookkeeping/AccolliForm.h"
#include "bookkeeping/PrimanotaForm.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "printing/CodeBox.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bookkeeping;

namespace test {
namespace {

// Shared ground of the tests: agent 30, customer 10, financing party 11 and the period from 1 to
// 28 February 2026. Six invoices are seeded, and just two of them, 9002 and 9004, can be financed.
class AccolliTest : public RibaTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the inserts below go through the database it
        // prepares.
        RibaTest::SetUp();
        Documento(9001, QDate(2026, 2, 1), {500});          // on the start date: out
        Documento(9002, QDate(2026, 2, 10), {600, 400});    // two due dates
        Documento(9003, QDate(2026, 2, 15), {300}, "Riba"); // already collected through the bank
        Documento(9004, QDate(2026, 2, 28), {100});         // on the end date, a credit note
        // Moves the posting of 9004 to the credit side, which is what makes it a credit note: the
        // list then shows its 100 as -100. The key 90040 is the protocol times ten, as Documento
        // assigns it.
        Exec(QStringLiteral(
            "UPDATE PRIMANOTA SET SEGNO = 'A', DARE = 0, AVERE = IMPORTO WHERE SERIEPRIMA = 90040"));
        Documento(9005, QDate(2026, 3, 1), {200});               // after the end date
        Documento(9006, QDate(2026, 2, 12), {250}, nullptr, 31); // another agent's
        Exec(QStringLiteral("INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (31, 'A31', 'Gialli')"));
    }
    // Derives the keys from the protocol, so the tests can name rows without looking them up.
    // Protocol 9002 gets posting 90020, due dates 900200 and 900201 for its two instalments, and
    // document number 2.
    void Documento(int protocollo, const QDate &data, const QList<double> &rate, const char *tipo = nullptr,
                   int agente = 30)
    {
        Fattura(protocollo, protocollo * 10, rate, protocollo * 100,
                tipo ? QString::fromUtf8(tipo) : QString());
        // The fields that the document list filters on or shows are set afterwards, on the invoice
        // row that Fattura has just written.
        Exec(QStringLiteral(
                 "UPDATE FATTURE SET SOGGETTO = 'Clienti', AGENTE = ?, CODICE = 10, DATADOC = ?, NUMDOC = ? "
                 "WHERE PROTOCOLLO = ?"),
             {agente, QDateTime(data, QTime(0, 0)), protocollo - 9000, protocollo});
    }
    // Runs the real query for agent 30 and the fixed period, and copies the rows into values that
    // outlive the query. The initialisers follow the member order of DocumentoFinanziato, so a
    // field added to that structure must be added here in the same position.
    QList<DocumentoFinanziato> Lista()
    {
        db::Query query(m_dati->Database2);
        ApriDocumentiAgente(query, 30, QDate(2026, 2, 1), QDate(2026, 2, 28));
        QList<DocumentoFinanziato> rows;
        for (query.First(); !query.Eof(); query.Next()) {
            auto f = [&](const char *name) -> db::Field & { return query.FieldByName(QLatin1String(name)); };
            rows << DocumentoFinanziato{f("CODICE").AsInteger(),
                                        f("TIPODOC").AsString(),
                                        f("NUMDOC").AsString(),
                                        f("DATADOC").AsDate(),
                                        Money::FromDouble(f("TOTALE").AsFloat()),
                                        f("SERIESCAD").AsInteger(),
                                        f("PROTOCOLLO").AsInteger(),
                                        f("SERIEPRIMA").AsInteger(),
                                        f("RATA").AsFloat()};
        }
        return rows;
    }
    // Builds the request the window would make, with three monthly payments counted from 31
    // January 2026 and a 2% commission. With the three seeded rows the selection is 600 + 400 -
    // 100 = 900, which at 1.05 becomes 945 financed.
    RichiestaFinanziamento Richiesta(const QList<DocumentoFinanziato> &documenti, double coefficente = 1.05)
    {
        RichiestaFinanziamento r;
        r.agente = 30;
        r.intestazione = 11;
        r.tipoScadenza = QStringLiteral("Rid");
        r.dal = QStringLiteral("01/02/2026");
        r.al = QStringLiteral("28/02/2026");
        r.documenti = documenti;
        // Totals are added with their sign, so a credit note lowers the amount to finance.
        for (const DocumentoFinanziato &d : documenti)
            r.parametri.selezione += d.totale;
        r.parametri.coefficente = coefficente;
        r.parametri.pagamenti = 3;
        r.parametri.data = QDate(2026, 1, 31);
        r.parametri.provvigione = 2;
        return r;
    }
    // The first row's columns as texts, dates as dd/MM/yyyy.
    QString Riga(const QString &sql, int protocollo)
    {
        QSqlQuery q = m_observer.varnetica->Run(sql, {protocollo});
        QStringList texts;
        // No row gives an empty text, so a missing record shows up as a failed comparison.
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                texts << (v.typeId() == QMetaType::QDateTime
                              ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                              : v.toString());
            }
        return texts.join(QLatin1Char(' '));
    }
    // One text per due date in date order, made of date, amount, note, type and slip number, as in
    // "28/02/2026 315 rata n.1/3 Rid 0".
    QStringList Rate(int protocollo)
    {
        QStringList rows;
        QSqlQuery q = m_observer.varnetica->Run(
            QStringLiteral(
                "SELECT SCADENZA, RATA, NOTE, TIPOSCADENZA, DISTINTA FROM SCADENZE WHERE PROTOCOLLO = ? "
                "ORDER BY SCADENZA"),
            {protocollo});
        while (q.next())
            rows << q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                        q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString() + QLatin1Char(' ') +
                        q.value(3).toString() + QLatin1Char(' ') + q.value(4).toString();
        return rows;
    }
    // Every due date and commission of the company, one text per row in key order.
    QStringList ScadenzeEProvvigioni()
    {
        QStringList rows;
        // Due dates come first and commissions second, each sorted by its key, so two snapshots
        // can be compared as plain lists. Both queries put SERIEPRIMA and PROTOCOLLO side by side
        // in second and third place, and a later test filters rows by that pair.
        for (const char *sql : {"SELECT SERIESCAD, SERIEPRIMA, PROTOCOLLO, SCADENZA, RATA, TIPOSCADENZA, "
                                "DISTINTA, NOTE, BANCA, "
                                "CONTO FROM SCADENZE ORDER BY SERIESCAD",
                                "SELECT SERIEPROVV, SERIEPRIMA, PROTOCOLLO, COD_SUB, BASE_PROVV, EXTRA, "
                                "PERC_PROVV, PROVVIG FROM "
                                "PROVVIGIONI ORDER BY SERIEPROVV"}) {
            QSqlQuery q = m_observer.varnetica->Run(QLatin1String(sql));
            while (q.next()) {
                QStringList texts;
                for (int i = 0; i < q.record().count(); ++i)
                    texts << q.value(i).toString();
                rows << texts.join(QLatin1Char(' '));
            }
        }
        return rows;
    }
    // The documents 9001, 9002 and 9004 carry the agent's commission.
    void Provvigioni()
    {
        // One commission per document, even for 9002 with its two due dates. Its key is the
        // posting key plus 7, so 9002 gets 90027 on posting 90020.
        for (int protocollo : {9001, 9002, 9004})
            Exec(QStringLiteral(
                     "INSERT INTO PROVVIGIONI (SERIEPROVV, SERIEPRIMA, PROTOCOLLO, COD_SUB, "
                     "BASE_PROVV, EXTRA, PERC_PROVV, PROVVIG) VALUES (?, ?, ?, 30, 100, 1.5, 3, 4.5)"),
                 {protocollo * 10 + 7, protocollo * 10, protocollo});
    }
    // The financing's registration deleted in the shown journal window, by its bin, confirmed with
    // OK. Returns what the window showed.
    QStringList EliminaNellaPrimanota(int protocollo)
    {
        // The script must exist before the click on the bin, since it supplies the OK to the
        // confirmation and keeps the texts returned at the end.
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
        form->show();
        EXPECT_TRUE(test::Activated(form));
        // The window works on the registration's GENERALE value, not on its protocol, so that
        // value is read first and the movement loaded from it.
        form->Movimento->MovimentoCorrente =
            Committed(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo})
                .toInt();
        form->Movimento->RiprendiMovimento();
        // The bin is recognised by its tooltip, so changing that text breaks this helper. If it is
        // not found, the expectation fails and the click is skipped instead of using a null
        // pointer.
        QToolButton *elimina = nullptr;
        for (QToolButton *button : form->findChildren<QToolButton *>())
            if (button->toolTip() == QStringLiteral("Elimina")) elimina = button;
        EXPECT_NE(elimina, nullptr);
        if (elimina) QTest::mouseClick(elimina, Qt::LeftButton);
        delete form.data();
        return script.Texts();
    }
};

// A month is added to the starting date and the day is cut to the length of the target month. Each
// instalment counts from the original date, not from the previous one: 31 January plus two months
// is 31 March, although the first instalment fell on 28 February. With the month-end flag, 15
// January plus one month becomes 28 February.
TEST_F(AccolliTest, InstalmentDatesAndAmounts)
{
    struct Date {
        QDate data;
        int n;
        bool fineMese;
        QDate attesa;
    } dates[] = {
        {{2026, 1, 31}, 1, false, {2026, 2, 28}},  {{2028, 1, 31}, 1, false, {2028, 2, 29}},
        {{2026, 1, 31}, 2, false, {2026, 3, 31}},  {{2026, 1, 31}, 3, false, {2026, 4, 30}},
        {{2026, 1, 15}, 1, true, {2026, 2, 28}},   {{2026, 1, 15}, 3, true, {2026, 4, 30}},
        {{2026, 11, 30}, 3, false, {2027, 2, 28}},
    };
    for (const Date &d : dates)
        EXPECT_EQ(ScadenzaRata(d.data, d.n, d.fineMese), d.attesa)
            << d.data.toString().toStdString() << " " << d.n;

    // The last instalment absorbs the rounding. 1000 at 1.1 gives 1100, a third of it rounds to
    // 366.67, and 1100 - 2 × 366.67 leaves 366.66 for the last. The interest is the financed
    // amount less the selection, taken after rounding: 1296.30 - 1234.57 = 61.73.
    struct Amount {
        double selezione, coefficente;
        double finanziamento, interessi, prima, ultima;
    } amounts[] = {{1000, 1.05, 1050, 50, 350, 350},
                   {1000, 1.1, 1100, 100, 366.67, 366.66},
                   // 1.296,2985 financed: posted and split in cents, as the bills print it.
                   {1234.57, 1.05, 1296.30, 61.73, 432.10, 432.10}};
    for (const Amount &a : amounts) {
        ParametriFinanziamento p;
        p.selezione = Money::FromDouble(a.selezione);
        p.coefficente = a.coefficente;
        p.pagamenti = 3;
        p.data = QDate(2026, 1, 31);
        const Finanziamento f = CalcolaFinanziamento(*m_dati, p);
        EXPECT_EQ(f.finanziamento, Money::FromDouble(a.finanziamento));
        EXPECT_EQ(f.interessi, Money::FromDouble(a.interessi));
        EXPECT_EQ(f.prima, Money::FromDouble(a.prima));
        EXPECT_EQ(f.ultima, Money::FromDouble(a.ultima));
        // With three payments from 31 January the plan starts one month later and ends three
        // months later, each date cut to the end of its month.
        EXPECT_EQ(f.inizio, QDate(2026, 2, 28));
        EXPECT_EQ(f.fine, QDate(2026, 4, 30));
    }
}

// The list has one row per due date, so 9002 appears twice. The start date is excluded and the end
// date included: 9001 of 1 February is out, 9004 of 28 February is in. The bank-collected 9003,
// the later 9005 and the other agent's 9006 are left out as well.
TEST_F(AccolliTest, DocumentListOfThePeriod)
{
    const QList<DocumentoFinanziato> lista = Lista();
    QStringList rows;
    for (const DocumentoFinanziato &d : lista)
        rows << QString::number(d.seriescad) + QLatin1Char(' ') + d.totale.ToString(2, false);
    EXPECT_EQ(rows, (QStringList{"900200 600,00", "900201 400,00", "900400 -100,00"}));
}

// Follows one financing through the tables it writes. The selection of 900 at 1.05 gives 945, so
// 45 is income and each of the three instalments is 315.
TEST_F(AccolliTest, RegistrationBalancesAndReplacesTheDueDates)
{
    QList<DocumentoFinanziato> lista = Lista();
    const int protocollo = RegistraFinanziamento(*m_dati, Richiesta(lista));
    // Debit 945 = credits 600 + 400 - 100 + income 45.
    EXPECT_EQ(Committed(QStringLiteral("SELECT SUM(DARE) - SUM(AVERE) FROM PRIMANOTA WHERE PROTOCOLLO = ?"),
                        {protocollo})
                  .toDouble(),
              0);
    // The postings are read in key order, which fixes their sequence too: the debit to the
    // financing party, the income, then one credit per financed due date. The credit note stays on
    // the credit side with a negative amount instead of becoming a debit.
    QStringList linee;
    QSqlQuery q = m_observer.varnetica->Run(
        QStringLiteral(
            "SELECT COD_MAS, COD_SUB, SEGNO, IMPORTO, DESCRIZIONE FROM PRIMANOTA WHERE PROTOCOLLO = ? "
            "ORDER BY SERIEPRIMA"),
        {protocollo});
    while (q.next())
        linee << QStringLiteral("%1/%2 %3 %4 %5")
                     .arg(q.value(0).toInt())
                     .arg(q.value(1).toInt())
                     .arg(q.value(2).toString())
                     .arg(q.value(3).toDouble())
                     .arg(q.value(4).toString());
    EXPECT_EQ(
        linee,
        (QStringList{"1/11 D 945 Documenti dal 01/02/2026 al 28/02/2026",
                     "3/305 A 45 Ricavi diversi su finanziamento", "1/10 A 600 Fattura n.2 del 10/02/2026",
                     "1/10 A 400 Fattura n.2 del 10/02/2026", "1/10 A -100 Fattura n.4 del 28/02/2026"}));
    EXPECT_EQ(Riga(QStringLiteral("SELECT TIPOREG, DIVISA, DATAREG FROM REGISTRO WHERE PROTOCOLLO = ?"),
                   protocollo),
              QStringLiteral("Documento EUR 31/01/2026"));
    // The invoice row splits the total: 900 financed as taxable, 45 of interest as exempt, 945 as
    // both total and commission base.
    EXPECT_EQ(
        Riga(QStringLiteral("SELECT TIPODOC, NUMDOC, DOCUMENTO, CODICE, AGENTE, IMPONIBILE, ESENTI, TOTALE, "
                            "BASEPROVV, SOGGETTO FROM FATTURE WHERE PROTOCOLLO = ?"),
             protocollo),
        QStringLiteral("Finanziamento 1 FIN 11 30 900 45 945 945 Clienti"));
    // The agent's new commission is computed on the full financed amount: 2% of 945 is 18.9.
    EXPECT_EQ(
        Riga(QStringLiteral("SELECT COD_SUB, BASE_PROVV, PERC_PROVV, PROVVIG, EXTRA FROM PROVVIGIONI WHERE "
                            "PROTOCOLLO = ?"),
             protocollo),
        QStringLiteral("30 945 2 18.9 0"));
    EXPECT_EQ(Rate(protocollo),
              (QStringList{"28/02/2026 315 rata n.1/3 Rid 0", "31/03/2026 315 rata n.2/3 Rid 0",
                           "30/04/2026 315 rata n.3/3 Rid 0"}));
    // The financed due dates and the documents' commissions are gone; the others stay.
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD IN (900200, 900201, 900400)")), 0);
    EXPECT_EQ(Count(QStringLiteral("PROVVIGIONI"), QStringLiteral("PROTOCOLLO IN (9002, 9004)")), 0);
    // These four documents have one instalment each, so four rows must be left.
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("PROTOCOLLO IN (9001, 9003, 9005, 9006)")), 4);
    // With their due dates gone, the financed documents can't be listed, and so can't be financed
    // twice.
    EXPECT_TRUE(Lista().isEmpty());

    // Month ends.
    Documento(9007, QDate(2026, 2, 20), {1000});
    // The list was empty just before 9007 was added, so this request holds that document alone:
    // 1000 at 1.05 is 1050, or 350 for each instalment.
    RichiestaFinanziamento r = Richiesta(Lista());
    r.parametri.fineMese = true;
    // A date in mid-month makes the flag visible: without it the instalments would fall on the
    // 15th.
    r.parametri.data = QDate(2026, 1, 15);
    const int secondo = RegistraFinanziamento(*m_dati, r);
    EXPECT_EQ(Rate(secondo),
              (QStringList{"28/02/2026 350 rata n.1/3 Rid 0", "31/03/2026 350 rata n.2/3 Rid 0",
                           "30/04/2026 350 rata n.3/3 Rid 0"}));
}

// Makes the write fail on each of the five tables in turn. Wherever the failure strikes, the rows
// already written to the other tables must be undone.
TEST_F(AccolliTest, AFailureOnAnyTableWritesNothing)
{
    const QList<DocumentoFinanziato> lista = Lista();
    const QStringList tables = {"REGISTRO", "PRIMANOTA", "FATTURE", "PROVVIGIONI", "SCADENZE"};
    auto counts = [&] {
        QList<int> n;
        for (const QString &table : tables)
            n << Count(table);
        return n;
    };
    // Counted once and compared after each round, so a row left behind by one failure would also
    // show in the rounds that follow.
    const QList<int> before = counts();
    for (const QString &table : tables) {
        FailOn(table);
        EXPECT_THROW(RegistraFinanziamento(*m_dati, Richiesta(lista)), db::Error) << table.toStdString();
        // The failure is removed before the next table gets its own; otherwise the next round
        // could stop at the earlier table.
        DropFailure();
        EXPECT_EQ(counts(), before) << table.toStdString();
        // The error must not leave the transaction open, or the next registration would start
        // inside it.
        EXPECT_FALSE(m_dati->Database2->InTransaction());
    }
}

// Walks through the window as a user would, including the mistakes: registering with no financing
// party, then with no selection, then correctly, then a second time. The texts compared at the end
// must match these four attempts in order.
TEST_F(AccolliTest, WindowPostsTheRowAsTypedAndOnlyOnce)
{
    ui::DialogScript script;
    auto *form = new TFAccolli(nullptr);
    form->show();
    // The agent by code and the financing party by name, typed in the shown window.
    QTest::keyClicks(form->Agente->CodeEdit(), QStringLiteral("30"));
    QTest::keyClick(form->Agente->CodeEdit(), Qt::Key_Return);
    form->Dal->setText(QStringLiteral("01/02/2026"));
    form->Al->setText(QStringLiteral("28/02/2026"));
    QTest::mouseClick(form->Trova, Qt::LeftButton);
    ASSERT_EQ(form->Documenti->RecordCount(), 3);
    form->Button3Click(); // no financing party
    // Part of a name is enough in the code field: Return resolves "Finanz" to the full name
    // checked below.
    QTest::keyClicks(form->Intestazione->CodeEdit(), QStringLiteral("Finanz"));
    QTest::keyClick(form->Intestazione->CodeEdit(), Qt::Key_Return);
    EXPECT_EQ(form->Intestazione->Text(), QStringLiteral("Finanziaria Spa"));
    form->Button3Click(); // nothing selected
    auto *selection = form->DBGrid1->selectionModel();
    // Rows 0 and 1 are the two due dates of 9002, 600 and 400, hence the selection of 1000 checked
    // after the calculation. The credit note in row 2 is left unselected.
    for (int row : {0, 1})
        selection->select(form->DBGrid1->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->CalcolaClick();
    EXPECT_EQ(form->Accolli->FieldByName(QStringLiteral("Selezione")).AsFloat(), 1000);
    EXPECT_EQ(form->Accolli->FieldByName(QStringLiteral("Coefficente")).AsFloat(), 1.05);
    // What the user types after "Calcola" is what gets posted.
    form->Accolli->Edit();
    // The new coefficient is typed with no second calculation. A total of 1100 therefore proves
    // that registering recalculates from the row, as the earlier figures would give 1050.
    form->Accolli->FieldByName(QStringLiteral("Coefficente")).SetAsFloat(1.1);
    form->Accolli->FieldByName(QStringLiteral("Data")).SetValue(QDate(2026, 1, 31));
    form->Accolli->Post();
    form->Intestazione->SetKeyValue(11);
    form->Button3Click();
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT TOTALE FROM FATTURE WHERE TIPODOC = 'Finanziamento'")).toDouble(),
        1100);
    EXPECT_EQ(Committed(QStringLiteral("SELECT CODICE FROM FATTURE WHERE TIPODOC = 'Finanziamento'")).toInt(),
              11);
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("NOTE STARTING WITH 'rata n.'")), 3);
    // The list is searched again: the financed rows are gone, a second "&Registra" posts nothing.
    EXPECT_EQ(form->Documenti->RecordCount(), 1);
    form->Intestazione->SetKeyValue(11);
    form->Button3Click();
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("TIPODOC = 'Finanziamento'")), 1);
    EXPECT_EQ(script.Texts(), (QStringList{QStringLiteral("Indicare il soggetto del finanziamento."),
                                           QStringLiteral("Non è stato selezionato nessun documento."),
                                           QStringLiteral("Registrazione completata con successo."),
                                           QStringLiteral("Non è stato selezionato nessun documento.")}));
    form->close();
}

// A shop whose financings fall due at the end of the month opens the window without an error,
// with "F.M." ticked and the instalment dates at month ends.
TEST_F(AccolliTest, EndOfMonthShopOpensTheWindowWithoutAnError)
{
    // The setting is written before the window is built, because the test looks at the values the
    // window opens with.
    Setting(QStringLiteral("FineMese"), QStringLiteral("S"));
    ui::DialogScript script;
    QPointer<TFAccolli> form = new TFAccolli(nullptr);
    form->show();
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(form->FineMese->isChecked());
    // The expected first date is the last day of the month after today's. Opened on 15 January
    // 2026, the window would show 28 February 2026.
    const QDate mese = QDate::currentDate().addMonths(1);
    EXPECT_EQ(form->Accolli->FieldByName(QStringLiteral("Inizio")).AsDate(),
              QDate(mese.year(), mese.month(), mese.daysInMonth()));
    delete form.data();
}

// "&Trova" and "&Registra" pressed by their keys (Qt clicks them and leaves the focus in the field
// where a code is still being typed) read the agent and the financing party typed. Before, the
// search listed nothing and the registration said "Indicare il soggetto del finanziamento.".
TEST_F(AccolliTest, CodesTypedThenTheButtonsByTheirKeysAreRead)
{
    ui::DialogScript script;
    QPointer<TFAccolli> form = new TFAccolli(nullptr);
    form->show();
    form->Dal->setText(QStringLiteral("01/02/2026"));
    form->Al->setText(QStringLiteral("28/02/2026"));
    // No Return follows the typed code, so it is still unconfirmed text when the search runs. A
    // call to click() doesn't move the focus, so leaving the field can't be what confirms it.
    form->Agente->CodeEdit()->setFocus();
    QTest::keyClicks(form->Agente->CodeEdit(), QStringLiteral("30"));
    form->Trova->click();
    ASSERT_TRUE(form->Documenti->Active());
    // Three rows mean that the typed agent reached the query.
    ASSERT_EQ(form->Documenti->RecordCount(), 3);
    form->DBGrid1->selectionModel()->select(form->DBGrid1->model()->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->Intestazione->CodeEdit()->setFocus();
    QTest::keyClicks(form->Intestazione->CodeEdit(), QStringLiteral("11"));
    form->Registra->click();
    // A single message means the registration found both the financing party and the selection at
    // the first attempt.
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Registrazione completata con successo.")});
    EXPECT_EQ(Committed(QStringLiteral("SELECT CODICE FROM FATTURE WHERE TIPODOC = 'Finanziamento'")).toInt(),
              11);
    delete form.data();
}

// Tab in the list of documents goes on to the window's next field: it neither walks the cells of
// the list nor changes which documents are selected.
TEST_F(AccolliTest, TabLeavesTheDocumentListWithItsSelection)
{
    QPointer<TFAccolli> form = new TFAccolli(nullptr);
    form->show();
    // Qt reports a focus widget only for the active window, so without this the focus check after
    // Tab would say nothing about the list.
    QApplication::setActiveWindow(form);
    form->Dal->setText(QStringLiteral("01/02/2026"));
    form->Al->setText(QStringLiteral("28/02/2026"));
    form->Agente->SetKeyValue(30);
    form->Trova->click();
    ASSERT_EQ(form->Documenti->RecordCount(), 3);
    form->DBGrid1->setFocus();
    form->DBGrid1->setCurrentIndex(form->DBGrid1->model()->index(0, 0));
    QTest::keyClick(form->DBGrid1, Qt::Key_Space);
    // Exactly one row must be selected before Tab is pressed, or the comparison afterwards would
    // prove nothing.
    ASSERT_EQ(form->DBGrid1->selectionModel()->selectedRows().size(), 1);
    QTest::keyClick(form->DBGrid1, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), form->DBGrid1);
    const QModelIndexList selected = form->DBGrid1->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // Both the number of selected rows and the row itself are checked: a selection that had moved
    // down with Tab would still count one.
    EXPECT_EQ(selected.first().row(), 0);
    delete form.data();
}

// Deleting a financing in the journal gives the customer back the due dates it financed and the
// documents their commissions, as they were; a document financed on two due dates gets its
// commission back once.
TEST_F(AccolliTest, DeletingTheFinancingInTheJournalGivesBackDueDatesAndCommissions)
{
    Provvigioni();
    // Taken after the commissions are added and before the financing, so it is the exact state
    // that the deletion has to bring back.
    const QStringList prima = ScadenzeEProvvigioni();
    // Declared outside the block below, which ends the first dialog script before
    // EliminaNellaPrimanota starts its own. Each script then holds just the messages of its own
    // window.
    int protocollo = 0;
    {
        ui::DialogScript script;
        QPointer<TFAccolli> form = new TFAccolli(nullptr);
        form->show();
        ASSERT_TRUE(test::Activated(form));
        form->Dal->setText(QStringLiteral("01/02/2026"));
        form->Al->setText(QStringLiteral("28/02/2026"));
        QTest::keyClicks(form->Agente->CodeEdit(), QStringLiteral("30"));
        QTest::keyClick(form->Agente->CodeEdit(), Qt::Key_Return);
        QTest::mouseClick(form->Trova, Qt::LeftButton);
        ASSERT_EQ(form->Documenti->RecordCount(), 3);
        // The whole list is financed, credit note included, so the deletion has to give back
        // negative amounts as well as positive ones.
        for (int row : {0, 1, 2})
            form->DBGrid1->selectionModel()->select(form->DBGrid1->model()->index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(form->Calcola, Qt::LeftButton);
        QTest::keyClicks(form->Intestazione->CodeEdit(), QStringLiteral("11"));
        QTest::keyClick(form->Intestazione->CodeEdit(), Qt::Key_Return);
        // Alt+R clicks it only after its press is shown (a timer): the mouse does the same at once.
        QTest::mouseClick(form->Registra, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Registrazione completata con successo.")});
        delete form.data();
        protocollo =
            Committed(QStringLiteral("SELECT PROTOCOLLO FROM FATTURE WHERE TIPODOC = 'Finanziamento'"))
                .toInt();
    }
    ASSERT_GT(protocollo, 0);
    // Confirms that the financing really took the rows away; otherwise finding them again after
    // the deletion would mean nothing.
    ASSERT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD IN (900200, 900201, 900400)")), 0);
    ASSERT_EQ(Count(QStringLiteral("PROVVIGIONI"), QStringLiteral("PROTOCOLLO IN (9002, 9004)")), 0);

    EXPECT_EQ(EliminaNellaPrimanota(protocollo), QStringList{QStringLiteral("Eliminare il record?")});
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = ?"), {protocollo}), 0);
    // Whole rows are compared, keys included: the due dates must return under their old
    // identifiers, and those of the financing must be gone.
    EXPECT_EQ(ScadenzeEProvvigioni(), prima);
    // The two tables that record what a financing took must be emptied too, so that no record of
    // the deleted financing stays behind.
    EXPECT_EQ(Count(QStringLiteral("CREDITIUSATI")), 0);
    EXPECT_EQ(Count(QStringLiteral("PROVVIGIONITOLTE")), 0);
    // The documents can be financed again.
    EXPECT_EQ(Lista().size(), 3);
}

// A document whose own registration was deleted after it was financed gets nothing back: its
// debt and commission went with it. The other document gets its due dates and commission back.
TEST_F(AccolliTest, ADocumentDeletedMeanwhileGetsNothingBack)
{
    Provvigioni();
    const QStringList prima = ScadenzeEProvvigioni();
    const int protocollo = RegistraFinanziamento(*m_dati, Richiesta(Lista()));
    // Stands in for deleting the credit note's own registration. The financing has already taken
    // its due date and commission, so these two deletes find nothing; what counts is the missing
    // REGISTRO row.
    Exec(QStringLiteral("DELETE FROM SCADENZE WHERE PROTOCOLLO = 9004"));
    Exec(QStringLiteral("DELETE FROM PROVVIGIONI WHERE PROTOCOLLO = 9004"));
    Exec(QStringLiteral("DELETE FROM REGISTRO WHERE PROTOCOLLO = 9004"));
    QStringList attese;
    for (const QString &riga : prima)
        if (!riga.contains(QStringLiteral(" 90040 9004 "))) attese << riga;
    EXPECT_EQ(EliminaNellaPrimanota(protocollo), QStringList{QStringLiteral("Eliminare il record?")});
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = ?"), {protocollo}), 0);
    EXPECT_EQ(ScadenzeEProvvigioni(), attese);
}

// A financing registered without the log of what it took (a company whose financings were
// registered before the log was kept): deleting it would leave the customer owing the financed
// amounts with no due date, so the deletion is refused naming the financed documents, and
// nothing is deleted.
TEST_F(AccolliTest, AFinancingWithoutTheLogOfWhatItTookIsNotDeleted)
{
    Provvigioni();
    const int protocollo = RegistraFinanziamento(*m_dati, Richiesta(Lista()));
    // Emptying both tables reproduces a financing that has no record of what it replaced.
    Exec(QStringLiteral("DELETE FROM CREDITIUSATI"));
    Exec(QStringLiteral("DELETE FROM PROVVIGIONITOLTE"));
    // The snapshot is taken after the financing, since a refused deletion must leave its
    // instalments and commission in place.
    const QStringList dopo = ScadenzeEProvvigioni();
    const QStringList testi = EliminaNellaPrimanota(protocollo);
    // Asserted before the texts are read by index: the question comes first, then the general
    // error, then the reason. Invoice 2 is named once although two of its due dates were financed.
    ASSERT_EQ(testi.size(), 3) << testi.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(testi[0], QStringLiteral("Eliminare il record?"));
    EXPECT_EQ(testi[1], QStringLiteral("Errore nella cancellazione del movimento"));
    EXPECT_TRUE(testi[2].contains(
        QStringLiteral("Il finanziamento non conserva le scadenze e le provvigioni che ha sostituito "
                       "(Fattura n.2 del 10/02/2026, Fattura n.4 del 28/02/2026)")))
        << testi[2].toStdString();
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = ?"), {protocollo}), 1);
    // The five postings are the debit, the income and one credit for each of the three due dates.
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = ?"), {protocollo}), 5);
    EXPECT_EQ(ScadenzeEProvvigioni(), dopo);
}

} // namespace
} // namespace test
