// Ledgers ("Partitari"): the lines and balances of an account in a period, its open due dates,
// the statements of a group, the sales and invoicing statistics and their reports.

#include "PrimanotaFixture.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "bookkeeping/Estratti.h"
#include "bookkeeping/Partitari.h"
#include "bookkeeping/PartitariForm.h"
#include "bookkeeping/PartitariRegistra.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RProvvigioni.h"
#include "bookkeeping/RProvvigioniRegistra.h"
#include "bookkeeping/RScadenze.h"
#include "bookkeeping/RVettori.h"
#include "bookkeeping/RepSca.h"
#include "bookkeeping/RepVet.h"
#include "bookkeeping/StatFatt.h"
#include "bookkeeping/StatVend.h"
#include "bookkeeping/StatVendDati.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Printing.h"
#include "platform/report/Report.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"

#include "support/ActiveWindow.h"
#include "support/LayoutCheck.h"
#include "support/Pdf.h"
#include "support/TestPaths.h"
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "printing/Openers.h"
#include "support/ActiveWindow.h"

namespace test {
namespace {

namespace testi = bookkeeping::testi;
using bookkeeping::StatisticheVenduto;

// Every page's text under a "--- pagina N ---" line, the print date as "<oggi>".
QString DocumentText(const rep::PreparedReport &report)
{
    QString text;
    for (int i = 0; i < report.PageCount(); ++i)
        text += QStringLiteral("--- pagina %1 ---\n").arg(i + 1) + rep::PageText(report.pages[size_t(i)]);
    return text.replace(FormatDate(QDate::currentDate()), QStringLiteral("<oggi>"));
}

// Compares with data/<name>.txt; V2K_UPDATE_EXPECTED=1 writes the file instead (review it).
void ExpectText(const rep::PreparedReport &report, const QString &name)
{
    const QString actual = DocumentText(report);
    QFile file(test::DataDir() + QStringLiteral("/") + name + QStringLiteral(".txt"));
    if (qEnvironmentVariableIntValue("V2K_UPDATE_EXPECTED") == 1) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(file.readAll()).toStdString()) << qPrintable(name);
}

QString PdfText(const QString &pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty()) lines << line.simplified();
    // The PDF's fonts join "fi" and "fl" into one glyph.
    return lines.join(QLatin1Char('\n'))
        .replace(QChar(0xFB01), QStringLiteral("fi"))
        .replace(QChar(0xFB02), QStringLiteral("fl"));
}

struct Linea {
    int codMas, codSub;
    const char *segno;
    double importo;
    const char *descrizione;
};

// The fixture's company plus: customers 11 and 12, deposits 1 and 2 as cost centres, and the
// ledger of customer 10 around March 2026:
//   28/02 D 100 EUR (the day before the period)     01/03 D 50 EUR, centre 1
//   15/03 A 30 EUR, centre 2                        20/03 a line of 0
//   31/03 A 20 USD (16 EUR; the last day)           01/04 D 999 (after the period)
class PartitariTest : public PrimanotaTest {
protected:
    void SetUp() override
    {
        PrimanotaTest::SetUp();
        app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
        if (!app::IsRegistered(25)) bookkeeping::RegisterPartitariForms();
        for (const char *sql : {
                 "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (11, 'Rossi Anna')",
                 "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (12, 'Verdi Carla')",
                 "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (1, 'Sede')",
                 "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (2, 'Filiale')",
                 "UPDATE PUNTATORI SET USER_LOGO = 'Ditta di prova'",
             })
            Exec(QString::fromUtf8(sql));
        m_dati->Puntatori->Refresh();
        Registra(100, "2026-02-28", "EUR", 0,
                 {{1, 10, "D", 100, "Fattura nr. 1"}, {3, 301, "A", 100, "Fattura nr. 1"}});
        Registra(101, "2026-03-01", "EUR", 1,
                 {{1, 10, "D", 50, "Fattura nr. 2"}, {3, 301, "A", 50, "Fattura nr. 2"}});
        Registra(102, "2026-03-15", "EUR", 2, {{1, 10, "A", 30, "Incasso"}, {6, 601, "D", 30, "Incasso"}});
        Registra(103, "2026-03-20", "EUR", 0, {{1, 10, "D", 0, "Nota a zero"}});
        Registra(104, "2026-03-31", "USD", 0,
                 {{1, 10, "A", 20, "Incasso in dollari"}, {5, 501, "D", 20, "Incasso"}});
        Registra(105, "2026-04-01", "EUR", 0, {{1, 10, "D", 999, "Fattura nr. 3"}});
    }

    // A registration dated `data` with its lines (keys from protocollo * 10).
    void Registra(int protocollo, const char *data, const char *divisa, int centro, const QList<Linea> &linee)
    {
        Exec(QStringLiteral(
                 "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG, NUM_MAG) VALUES (?, ?, "
                 "'Generico', ?, ?)"),
             {protocollo, QString::fromUtf8(divisa), QDate::fromString(QString::fromUtf8(data), Qt::ISODate),
              centro == 0 ? QVariant() : QVariant(centro)});
        int serie = protocollo * 10;
        for (const Linea &l : linee) {
            const bool dare = QLatin1String(l.segno) == QLatin1String("D");
            Exec(QStringLiteral(
                     "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                     "DESCRIZIONE, DARE, AVERE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {serie++, protocollo, l.codMas, l.codSub, QString::fromUtf8(l.segno), l.importo,
                  QString::fromUtf8(l.descrizione), dare ? l.importo : 0.0, dare ? 0.0 : l.importo});
        }
    }
    int Generale(int protocollo)
    {
        return Committed(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo})
            .toInt();
    }
    // A due date of the line `serieprima` with its recorded amount and paying account.
    void Scadenza(int seriescad, int protocollo, int serieprima, const char *data, double importo, int conto)
    {
        Exec(QStringLiteral(
                 "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, IMPORTO, "
                 "CONTO, APPUNTO) VALUES (?, ?, ?, ?, ?, ?, ?, 'Rimessa')"),
             {seriescad, protocollo, serieprima, QDate::fromString(QString::fromUtf8(data), Qt::ISODate),
              importo, importo, conto});
    }
    // The ledger window on an account and period, loaded.
    QPointer<TFPartitari> Apri(int codMas, int codSub, const QString &dal = QStringLiteral("01/03/2026"),
                               const QString &al = QStringLiteral("31/03/2026"))
    {
        QPointer<TFPartitari> form = TFPartitari::ApriPerConto(nullptr, codMas, codSub);
        form->MaskEdit1->setText(dal);
        form->MaskEdit2->setText(al);
        form->EseguiQuery();
        return form;
    }
    rep::PreparedReport Stampa(int code, QObject *owner)
    {
        TQRDialog manager(nullptr);
        manager.TestoTestata = QStringLiteral("Intestazione di prova");
        manager.TestoCoda = QStringLiteral("Piede di prova");
        app::ReportContext context = manager.Contesto();
        context.owner = owner;
        const app::ReportJob job = app::OpenReport(code, context);
        if (job.report == nullptr) return {};
        return rep::Prepare(*job.report);
    }
};

// --- Ledger --------------------------------------------------------------------------------------

TEST_F(PartitariTest, LedgerLinesAndBalancesFollowTheCriteria)
{
    struct Caso {
        const char *nome;
        bool soloImporti;
        int centro;
        const char *divisa;
        QStringList descrizioni;
        double inizio, fine;
        double primoDare; // NDare of the first line
    };
    const QStringList tutte = {"Fattura nr. 2", "Incasso", "Nota a zero", "Incasso in dollari"};
    const Caso casi[] = {
        {"tutte le righe", false, 0, "EUR", tutte, -100, -104, 50},
        // Hidden lines and cost centres narrow the lines, never the balances.
        {"senza importi nulli",
         true,
         0,
         "EUR",
         {"Fattura nr. 2", "Incasso", "Incasso in dollari"},
         -100,
         -104,
         50},
        {"centro di costo", false, 1, "EUR", {"Fattura nr. 2"}, -100, -104, 50},
        // Every amount in the chosen currency (1 USD = 0.8 EUR).
        {"in dollari", false, 0, "USD", tutte, -125, -130, 62.5},
    };
    db::Query righe(m_dati->Database2), scadenze(m_dati->Database2);
    bookkeeping::Partitario conto(*m_dati, righe, scadenze);
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        bookkeeping::CriteriPartitario criteri;
        criteri.codMas = 1;
        criteri.codSub = 10;
        criteri.dal = QDate(2026, 3, 1);
        criteri.al = QDate(2026, 3, 31);
        criteri.soloImporti = caso.soloImporti;
        criteri.centro = caso.centro;
        criteri.divisa = QString::fromUtf8(caso.divisa);
        conto.Carica(criteri);
        ASSERT_TRUE(conto.Caricato());
        QStringList descrizioni;
        for (int row = 0; row < righe.RecordCount(); ++row)
            descrizioni
                << righe.ValueAt(row, righe.FieldByName(QStringLiteral("DESCRIZIONE")).Index()).toString();
        EXPECT_EQ(descrizioni, caso.descrizioni);
        EXPECT_DOUBLE_EQ(conto.SaldoInizioPeriodo().ToDouble(), caso.inizio);
        EXPECT_DOUBLE_EQ(conto.SaldoFinePeriodo().ToDouble(), caso.fine);
        righe.First();
        EXPECT_DOUBLE_EQ(righe.FieldByName(QStringLiteral("NDare")).AsFloat(), caso.primoDare);
        EXPECT_DOUBLE_EQ(righe.FieldByName(QStringLiteral("SaldoIniziale")).AsFloat(), caso.inizio);
    }
    // An account without movements keeps 0.
    const bookkeeping::SaldiConto nessuno =
        bookkeeping::SaldiDelConto(*m_dati->Database2, 2, 20, QDate(2026, 1, 1), QDate(2027, 1, 1));
    EXPECT_TRUE(nessuno.inizio.IsZero());
    EXPECT_TRUE(nessuno.fine.IsZero());
}

TEST_F(PartitariTest, WindowShowsSignedBalancesWithTheirLetterAndDates)
{
    QPointer<TFPartitari> form = Apri(1, 10);
    EXPECT_EQ(form->Query1->RecordCount(), 4);
    EXPECT_EQ(form->Label5->text(), QStringLiteral("-100,00 D"));
    EXPECT_EQ(form->Label6->text(), QStringLiteral("-104,00 D"));
    EXPECT_EQ(form->Label10->text(), QStringLiteral("-104,00 D"));
    // Customers are "Patrimoniale": a debit balance is what the group expects (navy).
    EXPECT_EQ(form->Label5->styleSheet(), QStringLiteral("color: #000080"));
    EXPECT_EQ(form->GroupBox1->title(), QStringLiteral(" Saldo al  28/02/2026 "));
    EXPECT_EQ(form->GroupBox3->title(), QStringLiteral(" Saldo al  31/03/2026 "));
    // Before the period there is nothing: 0 shows as credit.
    QPointer<TFPartitari> vuoto = Apri(1, 10, QStringLiteral("01/01/2026"), QStringLiteral("31/01/2026"));
    EXPECT_EQ(vuoto->Label5->text(), testi::SaldoZero);
    EXPECT_EQ(vuoto->Label6->text(), testi::SaldoZero);

    // A date that does not read: the message, nothing loaded, the ledger view back.
    form->Sospesi();
    ASSERT_TRUE(form->VistaSospesi());
    form->MaskEdit2->setText(QStringLiteral("31/02/2026"));
    ui::DialogScript script;
    form->EseguiQuery();
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("'31/02/2026' non è una data valida")});
    EXPECT_FALSE(form->Query1->Active());
    EXPECT_FALSE(form->VistaSospesi());
    EXPECT_EQ(form->ButtonSospesi->text(), QStringLiteral("S&ospesi"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PartitariTest, DueDatesShowOnTheSideThatSettlesThemWithTheirTotals)
{
    // The invoice of 01/03 (line 1010, debit) falls due on 30/04, the one of 28/02 on 15/03;
    // both are to be paid to the bank.
    Scadenza(9001, 101, 1010, "2026-03-30", 50, 501);
    Scadenza(9002, 100, 1000, "2026-03-15", 100, 501);
    Scadenza(9003, 101, 1010, "2026-04-30", 25, 501); // after the period
    QPointer<TFPartitari> form = Apri(1, 10);
    form->Sospesi();
    ASSERT_TRUE(form->VistaSospesi());
    EXPECT_EQ(form->ButtonSospesi->text(), QStringLiteral("P&artitario"));
    db::Query &q = *form->Query2;
    ASSERT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("NDare")).IsNull());
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("NAvere")).AsFloat(), 100);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NomeMov")).AsString(), QStringLiteral("Banca Rossi"));
    EXPECT_EQ(form->GroupBox1->title(), testi::SospesiPeriodo);
    EXPECT_EQ(form->Label5->text(), QStringLiteral("150,00 A"));
    // Once settled: -104 + 150.
    EXPECT_EQ(form->Label6->text(), QStringLiteral("46,00 A"));
    EXPECT_EQ(form->Label10->text(), QStringLiteral("-104,00 D"));

    // The bank (group of the paying accounts) lists the due dates it will collect: the
    // customer's name, a debit line in Dare.
    QPointer<TFPartitari> banca = Apri(5, 501);
    banca->Sospesi();
    db::Query &b = *banca->Query2;
    ASSERT_EQ(b.RecordCount(), 2);
    b.First();
    EXPECT_EQ(b.FieldByName(QStringLiteral("NomeMov")).AsString(), QStringLiteral("Bianchi Mario"));
    EXPECT_DOUBLE_EQ(b.FieldByName(QStringLiteral("NDare")).AsFloat(), 100);
    EXPECT_EQ(banca->Label5->text(), QStringLiteral("-150,00 D"));

    // Back to the ledger: its balances again.
    form->Sospesi();
    EXPECT_FALSE(form->VistaSospesi());
    EXPECT_EQ(form->Label5->text(), QStringLiteral("-100,00 D"));
}

// The account is typed by name in the shown window: a prefix and Enter choose the customer,
// close the lines of the previous one, and "&Trova" loads the chosen one's lines.
TEST_F(PartitariTest, AccountIsTypedByNameAndFound)
{
    QPointer<TFPartitari> form = Apri(1, 11);
    form->show();
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("Rossi Anna"));
    EXPECT_EQ(form->Query1->RecordCount(), 0);
    ui::DialogScript script;
    QLineEdit *edit = form->DBLookupComboBox1->CodeEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Bian"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(form->DBLookupComboBox1->Value().toInt(), 10);
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("Bianchi Mario"));
    EXPECT_EQ(form->Label5->text(), testi::SaldoZero);
    QTest::mouseClick(form->Trova, Qt::LeftButton);
    EXPECT_EQ(form->Query1->RecordCount(), 4);
    EXPECT_EQ(form->Label5->text(), QStringLiteral("-100,00 D"));
    form->close();
}

// "&Trova" pressed by its key (Qt clicks it and leaves the focus in the field) loads the account
// whose code is still being typed, not the one shown before.
TEST_F(PartitariTest, ACodeTypedThenTrovaByItsKeyIsLoaded)
{
    QPointer<TFPartitari> form = Apri(1, 11);
    form->show();
    ui::DialogScript script;
    QLineEdit *edit = form->DBLookupComboBox1->CodeEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("10"));
    form->Trova->click();
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("Bianchi Mario"));
    EXPECT_EQ(form->Query1->RecordCount(), 4);
    EXPECT_EQ(form->Label5->text(), QStringLiteral("-100,00 D"));
    form->close();
}

// Another window taking the keyboard while a group is being typed is not the end of the typing:
// nothing answers the half-typed text, no box takes the keys that follow, and the text is looked
// up once, when the user leaves the field.
TEST_F(PartitariTest, ATypedGroupIsLookedUpOnlyWhenTheFieldIsLeft)
{
    QPointer<TFPartitari> form = Apri(1, 10);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    ui::DialogScript script;
    QLineEdit *gruppo = form->DBLookupComboBox3->CodeEdit();
    gruppo->setFocus();
    gruppo->selectAll();
    QTest::keyClicks(gruppo, QStringLiteral("4"));
    QWidget vicina;
    vicina.show();
    ASSERT_TRUE(test::Activated(&vicina));
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->DBLookupComboBox3->KeyValue().toInt(), 1); // group 4 exists: not taken by a prefix
    ASSERT_TRUE(test::Activated(form));
    ASSERT_EQ(QApplication::focusWidget(), gruppo);
    QTest::keyClicks(gruppo, QStringLiteral("0"));
    EXPECT_EQ(gruppo->text(), QStringLiteral("40"));
    EXPECT_TRUE(script.Shown().empty());
    QTest::keyClick(gruppo, Qt::Key_Tab);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: 40")});
    EXPECT_EQ(form->DBLookupComboBox3->KeyValue().toInt(), 1);

    // Back with nothing more typed, leaving the field looks up what it holds, once.
    QTRY_COMPARE(QApplication::focusWidget(), gruppo);
    gruppo->selectAll();
    QTest::keyClicks(gruppo, QStringLiteral("4"));
    ASSERT_TRUE(test::Activated(&vicina));
    ASSERT_TRUE(test::Activated(form));
    QTest::keyClick(gruppo, Qt::Key_Tab);
    EXPECT_EQ(form->DBLookupComboBox3->KeyValue().toInt(), 4);
    EXPECT_EQ(script.Texts().size(), 1) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

// On a group of sub-accounts the code field finds only that group's sub-accounts: another
// group's code is not found, and the F4 list shows the group's own.
TEST_F(PartitariTest, SubAccountsAreThoseOfTheGroupChosen)
{
    QPointer<TFPartitari> form = Apri(4, 401);
    form->show();
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("Iva c/vendite"));
    QLineEdit *edit = form->DBLookupComboBox1->CodeEdit();
    edit->setFocus();
    {
        ui::DialogScript script;
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("501"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: 501")});
        EXPECT_EQ(form->DBLookupComboBox1->Value().toInt(), 401);
    }
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_F4);
    QListWidget *list = form->DBLookupComboBox1->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox1->Value().toInt(), 402);
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("Iva in sospensione"));
    form->close();
}

// The group is a code field too: F4 lists the groups starting with the typed name, the one taken
// closes the lines, and the account's codes are then the new group's sub-accounts.
// Unknown codes are refused in both fields and the old choice kept.
TEST_F(PartitariTest, GroupIsChosenInItsCodeFieldAndNarrowsTheAccounts)
{
    QPointer<TFPartitari> form = Apri(1, 10);
    form->show();
    ASSERT_EQ(form->Query1->RecordCount(), 4);
    QLineEdit *gruppo = form->DBLookupComboBox3->CodeEdit();
    QLineEdit *conto = form->DBLookupComboBox1->CodeEdit();
    EXPECT_EQ(form->DBLookupComboBox3->Text(), QStringLiteral("Crediti v/clienti"));
    gruppo->setFocus();
    gruppo->selectAll();
    QTest::keyClicks(gruppo, QStringLiteral("Ric"));
    QTest::keyClick(gruppo, Qt::Key_F4);
    QListWidget *lista = form->DBLookupComboBox3->List();
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->count(), 1);
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox3->KeyValue().toInt(), 3);
    EXPECT_EQ(form->DBLookupComboBox3->Text(), QStringLiteral("Ricavi"));
    EXPECT_FALSE(form->Query1->Active());
    // The account's key stays for the user to retype; nothing of the new group is shown for it.
    EXPECT_EQ(form->DBLookupComboBox1->Value().toInt(), 10);
    EXPECT_TRUE(form->DBLookupComboBox1->currentText().isEmpty());
    {
        ui::DialogScript script;
        gruppo->selectAll();
        QTest::keyClicks(gruppo, QStringLiteral("9"));
        QTest::keyClick(gruppo, Qt::Key_Return);
        EXPECT_EQ(form->DBLookupComboBox3->KeyValue().toInt(), 3);
        conto->setFocus();
        conto->selectAll();
        QTest::keyClicks(conto, QStringLiteral("401"));
        QTest::keyClick(conto, Qt::Key_Return);
        EXPECT_EQ(script.Texts(), (QStringList{QStringLiteral("Codice non trovato: 9"),
                                               QStringLiteral("Codice non trovato: 401")}));
        EXPECT_EQ(form->DBLookupComboBox1->Value().toInt(), 10);
    }
    conto->selectAll();
    QTest::keyClicks(conto, QStringLiteral("301"));
    QTest::keyClick(conto, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("Merci c/vendite"));
    QTest::mouseClick(form->Trova, Qt::LeftButton);
    ASSERT_EQ(form->Query1->RecordCount(), 1);
    EXPECT_EQ(form->Query1->FieldByName(QStringLiteral("DESCRIZIONE")).AsString(),
              QStringLiteral("Fattura nr. 2"));
    form->close();
}

TEST_F(PartitariTest, DetailsOpenTheJournalWhoseClosingEmptiesTheView)
{
    QPointer<TFPartitari> form = Apri(1, 10);
    form->Query1->First();
    form->Dettagli();
    ASSERT_NE(form->FPrimanota, nullptr);
    QPointer<TFPrimanota> journal = form->FPrimanota;
    EXPECT_EQ(journal->Movimento->MovimentoCorrente, Generale(101));
    EXPECT_FALSE(form->Query1->Active());
    EXPECT_TRUE(journal->ChiudiDopoRegistrazione);
    // A double-click on a line of the journal opens that line's ledger, owned by the journal.
    ASSERT_FALSE(journal->Movimento->Table2->IsEmpty());
    journal->Movimento->Table2->First();
    const int mastro = journal->Movimento->Table2->FieldByName(QStringLiteral("COD_MAS")).AsInteger();
    const int conto = journal->Movimento->Table2->FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    journal->DBGrid1->doubleClicked(journal->DBGrid1->model()->index(0, 2));
    const auto ledgers = journal->findChildren<TFPartitari *>();
    ASSERT_EQ(ledgers.size(), 1);
    EXPECT_EQ(ledgers.at(0)->DBLookupComboBox3->KeyValue().toInt(), mastro);
    EXPECT_EQ(ledgers.at(0)->DBLookupComboBox1->Value().toInt(), conto);
    form->EseguiQuery();
    ASSERT_TRUE(form->Query1->Active());
    journal->close();
    EXPECT_FALSE(form->Query1->Active());
    EXPECT_EQ(form->Label5->text(), testi::SaldoZero);
    EXPECT_EQ(form->TestoNumReg(), QStringLiteral("N°.Reg. "));
}

TEST_F(PartitariTest, InfoFollowsTheGroupsStatistics)
{
    QPointer<TFPartitari> form = Apri(1, 10);
    Exec(QStringLiteral("UPDATE MASTRI SET STATISTICHE = 'Nessuna' WHERE COD_MAS = 1"));
    TDati::RefreshQuery(m_dati->Mastri);
    {
        ui::DialogScript script;
        form->Info();
        EXPECT_EQ(script.Texts(), QStringList{testi::NessunaInformazione});
    }
    Exec(QStringLiteral("UPDATE MASTRI SET STATISTICHE = 'Altro' WHERE COD_MAS = 1"));
    TDati::RefreshQuery(m_dati->Mastri);
    {
        ui::DialogScript script;
        ui::ModalDriver driver;
        form->Info();
        EXPECT_TRUE(script.Shown().empty());
    }
    Exec(QStringLiteral("UPDATE MASTRI SET STATISTICHE = 'Venduto' WHERE COD_MAS = 1"));
    TDati::RefreshQuery(m_dati->Mastri);
    ui::ModalDriver driver;
    QString titolo;
    driver.Expect<TStatVend>([&titolo](TStatVend &statistiche) {
        titolo = statistiche.windowTitle();
        // The weekday view hides the five month-only rows.
        EXPECT_TRUE(statistiche.Etichetta[8]->isHidden());
        statistiche.RadioButton2->setChecked(true);
        EXPECT_FALSE(statistiche.Etichetta[12]->isHidden());
        EXPECT_EQ(statistiche.Etichetta[12]->text(), QStringLiteral("Dicembre"));
        statistiche.reject();
    });
    form->Info();
    EXPECT_EQ(titolo, QStringLiteral("Venduto dal  01/03/2026  al  31/03/2026"));
}

// --- Statistics ----------------------------------------------------------------------------------

TEST_F(PartitariTest, SalesFiguresByWeekdayAndMonth)
{
    StatisticheVenduto s;
    s.Aggiungi(QDate(2026, 3, 1), 100); // a Sunday
    s.Aggiungi(QDate(2026, 3, 2), 50);
    s.Aggiungi(QDate(2026, 5, 4), -30); // a debit lowers
    EXPECT_DOUBLE_EQ(s.importi[StatisticheVenduto::Giornaliero][7], 100);
    EXPECT_DOUBLE_EQ(s.numeri[StatisticheVenduto::Giornaliero][1], 2);
    EXPECT_DOUBLE_EQ(s.importi[StatisticheVenduto::Giornaliero][0], 120);
    EXPECT_DOUBLE_EQ(s.numeri[StatisticheVenduto::Mensile][3], 2);
    EXPECT_DOUBLE_EQ(s.numeri[StatisticheVenduto::Mensile][5], 1);
    EXPECT_DOUBLE_EQ(s.numeri[StatisticheVenduto::Mensile][0], 2); // months, not lines
    EXPECT_EQ(s.TestoMedia(StatisticheVenduto::Mensile, 0, QStringLiteral("###,###,##0.00")),
              QStringLiteral("60,00"));
    EXPECT_EQ(s.TestoIncidenza(StatisticheVenduto::Mensile, 3), QStringLiteral("125,00"));
    EXPECT_EQ(s.TestoMedia(StatisticheVenduto::Mensile, 4, QStringLiteral("###,###,##0.00")),
              QStringLiteral("0,00"));

    // A month whose lines net to 0 still counts once.
    StatisticheVenduto zero;
    zero.Aggiungi(QDate(2026, 6, 1), 40);
    zero.Aggiungi(QDate(2026, 6, 2), -40);
    zero.Aggiungi(QDate(2026, 6, 3), 10);
    EXPECT_DOUBLE_EQ(zero.numeri[StatisticheVenduto::Mensile][0], 1);
    // A view whose total is 0 shows shares of 0.
    StatisticheVenduto pari;
    pari.Aggiungi(QDate(2026, 6, 1), 40);
    pari.Aggiungi(QDate(2026, 7, 1), -40);
    EXPECT_EQ(pari.TestoIncidenza(StatisticheVenduto::Mensile, 6), QStringLiteral("0,00"));
}

TEST_F(PartitariTest, SalesWindowSumsTheLedgerAndUpdatesTheLocalCopies)
{
    Exec(QStringLiteral("UPDATE MASTRI SET STATISTICHE = 'Venduto' WHERE COD_MAS = 1"));
    m_dati->Database3->ExecSQL(QStringLiteral("DELETE FROM SMese WHERE Item = '03'"));
    QPointer<TFPartitari> form = Apri(1, 10);
    TStatVend statistiche(*form);
    // Lines 01/03 (Sunday) D 50, 15/03 (Sunday) A 30, 20/03 (Friday) 0, 31/03 (Tuesday) A 16.
    EXPECT_DOUBLE_EQ(statistiche.Valori.importi[StatisticheVenduto::Giornaliero][7], -20);
    EXPECT_DOUBLE_EQ(statistiche.Valori.numeri[StatisticheVenduto::Giornaliero][7], 2);
    EXPECT_DOUBLE_EQ(statistiche.Valori.importi[StatisticheVenduto::Mensile][3], -4);
    EXPECT_EQ(statistiche.Importo[7]->text(), QStringLiteral("-20,00"));
    EXPECT_EQ(statistiche.Numero[0]->text(), QStringLiteral("4"));
    QSqlQuery giorno = m_dati->Database3->Run(
        QStringLiteral("SELECT Venduto, Aperture, Media FROM SGiorno WHERE Item = '7'"));
    ASSERT_TRUE(giorno.next());
    EXPECT_DOUBLE_EQ(giorno.value(0).toDouble(), -20);
    EXPECT_DOUBLE_EQ(giorno.value(1).toDouble(), 2);
    EXPECT_DOUBLE_EQ(giorno.value(2).toDouble(), -10);
    // The missing month stays missing.
    EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM SMese")).toInt(), 11);
}

// --- Reports -------------------------------------------------------------------------------------

TEST_F(PartitariTest, ReportsPrintWhatTheWindowsShow)
{
    Scadenza(9001, 101, 1010, "2026-03-30", 50, 501);
    // An invoice of customer 10 in the period, registered on line 1010.
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, "
        "IMPONIBILE, NUMREG, MESEREG) VALUES (1010, 101, 'FT', 'Fattura', 2, '2026-03-01', 41, 12, 3)"));
    QPointer<TFPartitari> form = Apri(1, 10);
    ExpectText(Stampa(25, form), QStringLiteral("partitari_25"));
    form->Query1->First();
    EXPECT_EQ(form->TestoNumReg(), QStringLiteral("N°.Reg. 12"));
    form->Sospesi();
    ExpectText(Stampa(42, form), QStringLiteral("partitari_42"));
    form->Sospesi();

    {
        TStatVend vendite(*form);
        ExpectText(Stampa(59, &vendite), QStringLiteral("partitari_59"));
    }
    {
        TStatFatt fatturato(*form);
        ASSERT_EQ(fatturato.Query1->RecordCount(), 1);
        EXPECT_DOUBLE_EQ(fatturato.TotaleImporti(), 41);
        ExpectText(Stampa(60, &fatturato), QStringLiteral("partitari_60"));
    }
    // Without documents in the period the invoicing list is empty and prints nothing.
    form->MaskEdit1->setText(QStringLiteral("01/01/2026"));
    form->MaskEdit2->setText(QStringLiteral("31/01/2026"));
    TStatFatt vuoto(*form);
    EXPECT_EQ(vuoto.Query1->RecordCount(), 0);
    EXPECT_EQ(Stampa(60, &vuoto).PageCount(), 0);
}

// The reports headed by a period print each date field as it stands when printed, through one
// formatter: a field left empty prints nothing, never the mask's separators ("//").
TEST_F(PartitariTest, PeriodReportsPrintAnEmptyDateAsNothing)
{
    if (!app::IsRegistered(53)) bookkeeping::RegisterVettoriReports();
    if (!app::IsRegistered(27)) bookkeeping::RegisterScadenzeReports();
    if (!app::IsRegistered(26)) bookkeeping::RegisterProvvigioniForms();
    TDati::OpenShared(m_dati->Divise);
    Scadenza(9001, 101, 1010, "2026-03-30", 50, 501);
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, "
        "IMPONIBILE, NUMREG, MESEREG) VALUES (1010, 101, 'FT', 'Fattura', 2, '2026-03-01', 41, 12, 3)"));
    // An invoice of customer 10 with a due date, a commission of agent 30 and carrier 20.
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    Exec(QStringLiteral("UPDATE FATTURE SET CODICE = 10, VETTORE = 20, TRASPORTOMEZZO = 'Vettore', "
                        "CONTRASSEGNO = 100 WHERE PROTOCOLLO = 9000"));
    Exec(QStringLiteral(
        "INSERT INTO MODELLI (CODICE, DESCRIZIONE, REGISTRACONTABILI) VALUES ('FT', 'Fattura', 'S')"));

    QPointer<TFPartitari> form = Apri(1, 10);
    TStatVend vendite(*form);
    TStatFatt fatturato(*form);
    TRVettori vettori(nullptr);
    vettori.show();
    vettori.MaskEdit1->setText(QStringLiteral("01/01/2026"));
    vettori.MaskEdit2->setText(QStringLiteral("31/12/2026"));
    vettori.DBLookupComboBox1->SetKeyValue(20);
    vettori.Cerca();
    QPointer<TRScadenze> scadenze = TRScadenze::ApriPerSoggetto(nullptr, QStringLiteral("Clienti"), 10);
    scadenze->MaskEdit2->setText(QStringLiteral("31/12/2026"));
    scadenze->CheckBox2->setChecked(false);
    scadenze->EseguiQuery();
    TRProvvigioni provvigioni(nullptr);
    provvigioni.ImpostaAgente(30);
    provvigioni.MaskEdit1->setText(QStringLiteral("01/01/2026"));
    provvigioni.MaskEdit2->setText(QStringLiteral("31/12/2026"));
    provvigioni.DBLookupComboBox2->setCurrentIndex(
        provvigioni.DBLookupComboBox2->findData(QStringLiteral("EUR")));
    provvigioni.EseguiQuery();
    for (QLineEdit *data : {form->MaskEdit1, form->MaskEdit2, vettori.MaskEdit1, vettori.MaskEdit2,
                            scadenze->MaskEdit2, provvigioni.MaskEdit1, provvigioni.MaskEdit2})
        data->setText(QString());
    ASSERT_EQ(form->MaskEdit1->text(), QStringLiteral("//"));

    const struct {
        int codice;
        QObject *finestra;
        bool sospesi; // the ledger window's open due dates shown
        const char *periodo;
    } stampe[] = {
        {25, form, false, "Dal Al - Divisa"},         {42, form, true, " Al - Divisa"},
        {59, &vendite, false, "Dal Al - Divisa"},     {60, &fatturato, false, "Dal Al"},
        {53, &vettori, false, "Dal al - Divisa"},     {27, scadenze, false, "Al - Divisa"},
        {26, &provvigioni, false, "Dal Al - Divisa"},
    };
    for (const auto &stampa : stampe) {
        if (stampa.sospesi) form->Sospesi();
        const rep::PreparedReport pagine = Stampa(stampa.codice, stampa.finestra);
        if (stampa.sospesi) form->Sospesi();
        ASSERT_GT(pagine.PageCount(), 0) << stampa.codice;
        const QString testo = test::TestoStampato(pagine);
        EXPECT_FALSE(testo.contains(QLatin1String("//"))) << stampa.codice << "\n" << testo.toStdString();
        EXPECT_TRUE(testo.contains(QLatin1String(stampa.periodo))) << stampa.codice << "\n"
                                                                   << testo.toStdString();
    }
    delete scadenze;
}

// The ledgers' printouts with the longest document kind and six-figure amounts: every text on
// the page, whole and apart from its neighbours.
TEST_F(PartitariTest, LongDocumentKindsAndLargeAmountsPrintWholeInTheirColumns)
{
    Registra(300, "2026-03-10", "EUR", 0, {{1, 10, "D", 123456.78, "Documento di trasporto nr. 123456"}});
    Scadenza(9002, 300, 3000, "2026-03-30", 123456.78, 501);
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, IMPONIBILE) "
        "VALUES (3000, 300, 'DDT', 'Documento Trasporto', 123456, '2026-03-10', 123456.78)"));
    QPointer<TFPartitari> form = Apri(1, 10);
    const rep::PreparedReport partitario = Stampa(25, form);
    ASSERT_GT(partitario.PageCount(), 0);
    EXPECT_EQ(LayoutFaults(partitario), QStringList());
    form->Sospesi();
    const rep::PreparedReport sospesi = Stampa(42, form);
    ASSERT_GT(sospesi.PageCount(), 0);
    EXPECT_TRUE(rep::PageText(sospesi.pages.front()).contains(QStringLiteral("Documento Trasporto")));
    EXPECT_EQ(LayoutFaults(sospesi), QStringList());
}

// --- Statements ----------------------------------------------------------------------------------

TEST_F(PartitariTest, StatementsPrintAccountsWithLinesOrAClosingBalance)
{
    // Customer 11 has only a line before the period; customer 12 none at all.
    Registra(200, "2026-01-10", "EUR", 0, {{1, 11, "D", 70, "Fattura nr. 9"}});
    bookkeeping::Estratti estratti(*m_dati);
    QTemporaryDir cartella;
    QStringList titoli, testi;
    estratti.Stampa = [&](const rep::PreparedReport &report, const QString &titolo) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = cartella.filePath(QStringLiteral("estratto%1.pdf").arg(titoli.size()));
        printer.setOutputFileName(pdf);
        rep::PrintOptions options;
        options.title = titolo;
        rep::PrintReport(report, printer, options);
        titoli << titolo;
        testi << PdfText(pdf);
    };
    QStringList avanzamento;
    estratti.Avanzamento = [&avanzamento](int fatti, int totale, const QString &nome) {
        avanzamento << QStringLiteral("%1/%2 %3").arg(fatti).arg(totale).arg(nome).trimmed();
    };
    bookkeeping::RichiestaEstratti richiesta;
    richiesta.codMas = 1;
    richiesta.mastro = QStringLiteral("Crediti v/clienti");
    richiesta.dal = QDate(2026, 3, 1);
    richiesta.al = QDate(2026, 3, 31);
    richiesta.soloImporti = false;
    EXPECT_EQ(estratti.Esegui(richiesta), 2);
    EXPECT_EQ(titoli, (QStringList{"Bianchi Mario", "Rossi Anna"}));
    EXPECT_EQ(avanzamento, (QStringList{"0/3 Bianchi Mario", "1/3 Rossi Anna", "2/3 Verdi Carla", "3/3"}));
    ASSERT_EQ(testi.size(), 2);
    for (const char *riga :
         {"Scheda Contabile", "Crediti v/clienti", "Bianchi Mario",
          "Dal 01/03/2026 Al 31/03/2026 - Divisa EUR", "01/03/2026 Riporto periodo precedente -100,00 D",
          "Fattura nr. 2", "-150,00 D", "Incasso in dollari", "16,00 -104,00 D"})
        EXPECT_TRUE(testi.at(0).contains(QString::fromUtf8(riga))) << riga << "\n"
                                                                   << testi.at(0).toStdString();
    EXPECT_FALSE(testi.at(0).contains(QStringLiteral("Saldo finale periodo")));
    EXPECT_TRUE(testi.at(1).contains(QStringLiteral("Saldo finale periodo 70,00 D")))
        << testi.at(1).toStdString();
    EXPECT_FALSE(testi.at(1).contains(QStringLiteral("Riporto")));
}

TEST_F(PartitariTest, StatementsFallBackToOnePdfFileWithoutAPrinter)
{
    // The workstation has no printer and "Stampante.." was never used: every statement of the
    // group goes to one PDF file, whose name the user gives once.
    ASSERT_TRUE(rep::IsPdfTarget(rep::DefaultPrinterIndex()));
    Registra(200, "2026-01-10", "EUR", 0, {{1, 11, "D", 70, "Fattura nr. 9"}});
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("partitari.pdf"));
    ui::DialogScript script;
    script.Type(pdf);
    ui::ModalDriver driver;
    driver.Expect<TFImposta>([](TFImposta &d) {
        d.DBLookupComboBox1->SetKeyValue(1);
        d.MaskEdit1->setText(QStringLiteral("01/03/2026"));
        d.MaskEdit2->setText(QStringLiteral("31/03/2026"));
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    bookkeeping::Partitari2Click(nullptr);
    EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(script.Shown().size(), 1u) << script.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(script.Shown().front().caption, rep::PdfTargetName());
    const QString testo = PdfText(pdf);
    for (const char *riga : {"Bianchi Mario", "Fattura nr. 2", "Rossi Anna", "Saldo finale periodo 70,00 D"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(riga))) << riga << "\n" << testo.toStdString();
}

TEST_F(PartitariTest, StatementsNeedAGroup)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFImposta>([](TFImposta &d) {
        EXPECT_TRUE(d.TabVisible(d.TabSheet3));
        EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheet3) << "opens on \"Selezione\"";
        EXPECT_TRUE(d.CheckBox1->isHidden());
        d.MaskEdit1->setText(QStringLiteral("01/03/2026"));
        d.MaskEdit2->setText(QStringLiteral("31/03/2026"));
        d.Button1Click();
    });
    bookkeeping::Partitari2Click(nullptr);
    EXPECT_EQ(script.Texts(), QStringList{bookkeeping::testi::MastroNonSelezionato});
}

// --- Printing from the window -------------------------------------------------------------------

// "&Stampa" pressed while the window lists nothing yet (before "&Trova") says there is nothing
// to print, with no print manager behind the message and the window left where it is; once the
// ledger is found, the same button brings up the manager on the ledger's report.
TEST_F(PartitariTest, StampaBeforeTrovaSaysThereIsNothingToPrint)
{
    QPointer<TFPartitari> form = TFPartitari::ApriPerConto(nullptr, 1, 10);
    form->MaskEdit1->setText(QStringLiteral("01/03/2026"));
    form->MaskEdit2->setText(QStringLiteral("31/03/2026"));
    ASSERT_TRUE(test::Activated(form));
    ASSERT_FALSE(form->Query1->Active());
    {
        ui::DialogScript script;
        ui::ModalDriver driver;
        QTest::mouseClick(form->ButtonStampa, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{printing::kNienteDaStampare});
        EXPECT_EQ(driver.ShownForms(), QStringList{});
        EXPECT_FALSE(form->isMinimized());
    }
    form->EseguiQuery();
    ASSERT_TRUE(test::Activated(form));
    {
        ui::DialogScript script;
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([](TQRDialog &manager) {
            EXPECT_EQ(manager.CodiceReport, 25);
            manager.BitBtn3->click();
        });
        QTest::mouseClick(form->ButtonStampa, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(script.Texts(), QStringList{});
    }
    delete form;
}

} // namespace
} // namespace test
