// "Riepilogo Transfer Delivery" used as a user does on a real company: the manufacturer and the
// model picked from their lists, the period typed, "&Trova" with its two refusals, the totals,
// "Crea &File" writing the manufacturer's file with the customers' codes; the summary 152 with
// and without details.

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "outside/RepTra.h"
#include "outside/Transfer.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/ui/Dialogs.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/ReportPreview.h"
#include "support/TestDatabases.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Document 5 of Bianchi (no codes at the manufacturer): 3 units of the manufacturer's article,
// one of another manufacturer's, one free. Document 6 of Rossi, without store, whose first code
// row is store S1: half a unit, transmitted. A document of another model, one out of the period, a line whose
// VAT code is not summarised.
const char *const kArchivio[] = {
    "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
    "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, TIPOORDINE) VALUES (1, 'PL1', 'Plada Spa', 'Plada')",
    "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (2, 'AL', 'Altro Srl')",
    "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (10, 'B10', 'Bianchi Mario')",
    "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (11, 'R11', 'Rossi Anna')",
    "INSERT INTO CODITTE (COD_CLI, ID_CLI, FORNITORE, COD_DITTA, COD_FATT) VALUES (11, 'S2', 1, 'D2', 'F2')",
    "INSERT INTO CODITTE (COD_CLI, ID_CLI, FORNITORE, COD_DITTA, COD_FATT) VALUES (11, 'S1', 1, 'D1', 'F1')",
    "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, RIEPILOGO, OMAGGIO) VALUES (1, '22', 'Iva', 22, "
    "'S', "
    "'N')",
    "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, RIEPILOGO, OMAGGIO) VALUES (2, 'OM', 'Omaggio', 22, "
    "'S', 'S')",
    "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, RIEPILOGO, OMAGGIO) VALUES (3, 'NR', 'Altro', 22, "
    "'N', 'N')",
    "INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (1, 'PZ')",
    "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_MIS) VALUES (100, 'A100', 'Vite', 1)",
    "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_MIS) VALUES (101, 'A101', 'Dado', 1)",
    "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (1000, 100, 1, 'PL-100')",
    "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (1010, 101, 2, 'XX-101')",
    "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TRANSFER) VALUES ('TR', 'Consegna Transfer', 'S')",
    "INSERT INTO MODELLI (CODICE, DESCRIZIONE) VALUES ('FT', 'Fattura')",
    "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DOCUMENTO, DATADOC, NUMDOC, INOLTRATO) "
    "VALUES (1, 1, 'Clienti', 10, 'TR', '2024-03-05', 5, '')",
    "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DOCUMENTO, DATADOC, NUMDOC, INOLTRATO) "
    "VALUES (2, 2, 'Clienti', 11, 'TR', '2024-03-06', 6, 'T')",
    "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DOCUMENTO, DATADOC, NUMDOC, INOLTRATO) "
    "VALUES (3, 3, 'Clienti', 10, 'FT', '2024-03-06', 7, '')",
    "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DOCUMENTO, DATADOC, NUMDOC, INOLTRATO) "
    "VALUES (4, 4, 'Clienti', 10, 'TR', '2024-04-06', 8, '')",
};

// serieprima, seriemag, article, product, VAT, packages, pack, unit price, free value
const struct {
    // serieprima ties a line to its document in FATTURE, alt to the product row in LISTFOR, and
    // iva selects one of the three VAT codes: 1 normal, 2 free goods, 3 left out of the summary.
    int serieprima, seriemag, art, alt, iva;
    // The quantity is colli times confezione: 2 packages of 1.5 make the 3 units of the first
    // line, and 1 of 0.5 makes the half unit of document 6.
    double colli, confezione, prezzo, omaggio;
} kRighe[] = {
    {1, 1, 100, 1000, 1, 2, 1.5, 10, 0}, {1, 2, 101, 1010, 1, 1, 1, 5, 0},
    {1, 3, 100, 1000, 2, 1, 1, 10, 10},  {1, 4, 100, 1000, 3, 9, 1, 1, 0},
    {2, 5, 100, 1000, 1, 1, 0.5, 4, 0},  {3, 6, 100, 1000, 1, 1, 1, 1, 0},
    {4, 7, 100, 1000, 1, 1, 1, 1, 0},
};

// Prepares a company, the data module and the session before each test, and gives manufacturer 1
// an order path inside the test's data folder. The helpers drive the form through keys and focus,
// as a user would, so the form's own event handling is exercised too.
class TransferTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        // The session is shared by the whole process, so flags set by an earlier test must not
        // reach this one.
        app::CurrentSession().Reset();
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        // The application code reaches the data module through this global pointer, while m_dati
        // keeps the ownership. It must be set before a form is built.
        Dati = m_dati.get();
        // The module is connected to the test databases before OpenPreferiti opens a dataset on
        // them.
        test::ConnectDataModule(*m_dati);
        m_dati->OpenPreferiti();
        db::Database &main = *m_company.varnetica;
        for (const char *sql : kArchivio)
            main.ExecSQL(QLatin1String(sql));
        // The placeholders follow the order of the columns. SC1 to SC4 are 0 for all lines, so a
        // line's value is quantity times unit price, less the free value.
        for (const auto &r : kRighe)
            main.ExecSQL(
                QStringLiteral("INSERT INTO MAGAZZINO (SERIEPRIMA, SERIEMAG, CODICEARTICOLO, "
                               "CODICEPRODOTTO, COD_IVA, COLLI, CONFEZIONE, UNITARIOIE, SC1, SC2, SC3, "
                               "SC4, VALOREOMAGGIOIE, DIVISA, CALCOLA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                               "0, 0, 0, 0, ?, 'EUR', 'S')"),
                {r.serieprima, r.seriemag, r.art, r.alt, r.iva, r.colli, r.confezione, r.prezzo, r.omaggio});
        m_file = QDir(m_dataFolder.Path()).filePath(QStringLiteral("PLADA.TXT"));
        // The path is known only at run time, so it is written here and not in kArchivio.
        main.ExecSQL(QStringLiteral("UPDATE FORNITORI SET PATHORDINE = ? WHERE COD_CLI = 1"), {m_file});
        // Registration comes before the tests, which open report 152 by its number.
        outside::RegistraRepTra();
    }
    void TearDown() override
    {
        // Windows go first, while the data module they use still exists. The global pointer is
        // cleared after the module is destroyed, so nothing later finds a dangling address.
        test::CloseTopLevelWindows();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }

    // Alt+Down opens the list, the row is chosen with Enter.
    static void Scegli(printing::LookupBox *box, const QString &testo)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *lista = box->view();
        // A failed ASSERT returns from this helper alone; the calling test goes on, and fails at
        // its next check on the form.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lista->window()));
        // The text must be in the list: findText gives -1 otherwise, which makes an invalid index
        // and leaves no row current.
        lista->setCurrentIndex(lista->model()->index(box->findText(testo), 0));
        QTest::keyClick(lista, Qt::Key_Return);
        // Lets events queued by the choice run before the test takes its next step.
        QApplication::processEvents();
    }
    static void Digita(QLineEdit *campo, const QString &testo)
    {
        campo->setFocus();
        // The field may already hold a proposed date; with everything selected, the typed digits
        // replace it instead of being added to it.
        campo->selectAll();
        QTest::keyClicks(campo, testo);
    }
    // The workstation's default search period, which the form proposes.
    void Profile(const QDate &inizio, const QDate &fine)
    {
        // Call this before building the form, which takes its proposal from these values. The
        // statement has no condition and changes all rows of Preferiti.
        m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET Inizio_Ric = ?, Fine_Ric = ?"),
                                   {inizio, fine});
        // The dataset is already open since SetUp and would go on showing the old dates without
        // being read again.
        m_dati->Preferiti->Refresh();
    }
    static QString Testo(app::ReportJob job)
    {
        // Lays the report out without a window or printer and joins the text of its pages, so that
        // a test can search for cells separated by tabs.
        const rep::PreparedReport pagine = rep::Prepare(*job.report);
        QString testo;
        for (const rep::PreparedPage &pagina : pagine.pages)
            testo += rep::PageText(pagina) + u'\n';
        return testo;
    }

    test::Company m_company;
    std::unique_ptr<TDati> m_dati;
    // Where the form is expected to write. Nothing in the fixture creates the file, so its
    // existence shows what the form did.
    QString m_file;
};

// The record expected from the Plada layout for manufacturer PL1, 72 characters and a line end.
// The number, quantity and date must come already padded with zeros; the two codes are padded here
// with blanks to 6 and 13 places. leftJustified does not cut, so a longer code would lengthen the
// record.
QByteArray Plada(const char *numero, const char *consegna, const char *tipo, const char *articolo,
                 const char *quantita, const char *data)
{
    return QByteArray("   ") + numero + "PL1   " + QByteArray(consegna).leftJustified(6, ' ') + tipo +
           QByteArray(articolo).leftJustified(13, ' ') + "  " + quantita + data + QByteArray(19, ' ') +
           "\r\n";
}

TEST_F(TransferTest, SearchByManufacturerAndModelThenWriteItsFileAndPrintTheSummary)
{
    // Collects the texts of the dialogs. Being declared before the window, it is destroyed after
    // it.
    ui::DialogScript script;
    QWidget finestra;
    // The parent window owns the form and deletes it at the end of the test.
    auto *form = new TFTransfer(&finestra);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

    // With nothing chosen yet, this click gives the first refusal. The next one, with manufacturer
    // and period but no model, gives the second.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    Scegli(form->DBLookupComboBox1, QStringLiteral("Plada Spa"));
    Digita(form->MaskEdit1, QStringLiteral("01032024"));
    Digita(form->MaskEdit2, QStringLiteral("31032024"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList({QStringLiteral("Non è stato selezionato il Cessionario!"),
                                           QStringLiteral("Non è stato selezionato il tipo di documento!")}));
    EXPECT_FALSE(form->Button3->isEnabled());

    Scegli(form->DBLookupComboBox2, QStringLiteral("Consegna Transfer"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // Documents 5 and 6. Number 7 has the model FT and number 8 is dated in April, after the
    // period. The check is fatal because the cells are read next.
    ASSERT_EQ(form->DBGrid1->rowCount(), 2);
    EXPECT_EQ(form->DBGrid1->item(0, 2)->text(), QStringLiteral("Bianchi Mario"));
    EXPECT_EQ(form->DBGrid1->item(0, 3)->text(), QStringLiteral("2"));
    EXPECT_EQ(form->DBGrid1->item(1, 1)->text(), QStringLiteral("6"));
    EXPECT_EQ(form->Documenti->text(), QStringLiteral("2"));
    EXPECT_EQ(form->Vendite->text(), QStringLiteral("3"));
    // 3 units at 10 plus half a unit at 4. The free line is worth 10 less 10, and neither the
    // other manufacturer's line of 5 nor the 9 under the VAT code left out of the summary is
    // counted.
    EXPECT_EQ(form->Valore->text(), QStringLiteral("32,00"));
    ASSERT_TRUE(form->Button3->isEnabled());

    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(script.Last().text,
              QStringLiteral("Il file ") + m_file + QStringLiteral(" è stato creato con succcesso."));
    QFile file(m_file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Bianchi has no code at the manufacturer and appears with his own, B10; Rossi gets D1, from
    // store S1, although S2 was inserted first. Article A101 is listed under another manufacturer,
    // so its own code is written and not XX-101. The free line has type S, and the line left out
    // of the summary is missing.
    EXPECT_EQ(file.readAll(), Plada("00005", "B10", "V", "PL-100", "000003000", "20240305") +
                                  Plada("00005", "B10", "V", "A101", "000001000", "20240305") +
                                  Plada("00005", "B10", "S", "PL-100", "000001000", "20240305") +
                                  Plada("00006", "D1", "V", "PL-100", "000000500", "20240306"));

    // The summary, first without the lines, then with them.
    for (bool dettagli : {false, true}) {
        // The box is set before the manager is built, and a new manager is used for each pass, so
        // the report's context is taken from the form in its current state.
        form->CheckBox1->setChecked(dettagli);
        TQRDialog manager(form);
        manager.CodiceReport = 152;
        const QString testo = Testo(app::OpenReport(152, manager.Contesto()));
        EXPECT_TRUE(testo.contains(QStringLiteral("Plada Spa - Dal 01/03/2024 al 31/03/2024")))
            << testo.toStdString();
        EXPECT_TRUE(testo.contains(QStringLiteral("05/03/2024\t5\tBianchi Mario\t2"))) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QStringLiteral("06/03/2024\t6\tRossi Anna\t1"))) << testo.toStdString();
        // Comparing with dettagli checks both directions: the article lines must appear with the
        // box on and be absent with it off.
        EXPECT_EQ(testo.contains(QStringLiteral("PL-100  Vite\t3,000")), dettagli) << testo.toStdString();
        EXPECT_EQ(testo.contains(QStringLiteral("A101  Dado\t1,000")), dettagli) << testo.toStdString();
        EXPECT_EQ(testo.contains(QStringLiteral("Qnt.Venduta")), dettagli) << testo.toStdString();
    }

    // A transmitted document is not opened for a profile that locks them: Enter on its row.
    app::CurrentSession().flags.bloccoTx = true;
    // Row 1 is document 6, whose INOLTRATO is T; document 5 in row 0 has it empty and would not
    // show the lock. The rectangle is in the viewport's coordinates, so the click goes to the
    // viewport and not to the table.
    QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {},
                      form->DBGrid1->visualItemRect(form->DBGrid1->item(1, 0)).center());
    QTest::keyClick(form->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(
        script.Last().text,
        QStringLiteral("Non si dispone delle necessarie autorizzazioni per effettuare questa operazione."));

    // The summary previewed from the window's print manager ("&Stampa" is enabled).
    ASSERT_TRUE(form->Button4->isEnabled());
    const test::Previewed anteprima = test::PreviewThroughManager(form, 152);
    EXPECT_EQ(anteprima.forms, QStringList{QStringLiteral("TRepTra")});
    EXPECT_GE(anteprima.pages, 1);

    // Entering a filter drops the result.
    form->DBLookupComboBox2->setFocus();
    // The focus change is enough; no value has to be chosen or altered for the list and totals to
    // be emptied.
    QApplication::processEvents();
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);
    EXPECT_EQ(form->Valore->text(), QStringLiteral("0,00"));
    EXPECT_FALSE(form->Button3->isEnabled());
}

// The window keeps the size it opened with when a search fills its list and totals: it never
// grows by itself under the user's pointer.
TEST_F(TransferTest, ASearchLeavesTheWindowItsSize)
{
    Profile(QDate(2024, 3, 1), QDate(2024, 3, 31));
    QWidget finestra;
    auto *form = new TFTransfer(&finestra);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The first layout must be finished before the size is taken, or a late adjustment would look
    // like growth caused by the search.
    QApplication::processEvents();
    const QSize aperta = form->size();
    Scegli(form->DBLookupComboBox1, QStringLiteral("Plada Spa"));
    Scegli(form->DBLookupComboBox2, QStringLiteral("Consegna Transfer"));
    // Enter in the second list starts the search, with the period proposed from the profile and no
    // click on the button.
    QTest::keyClick(form->DBLookupComboBox2, Qt::Key_Return);
    ASSERT_EQ(form->DBGrid1->rowCount(), 2);
    // A resize requested by the search would be carried out only when events are processed, so
    // this comes before the comparison.
    QApplication::processEvents();
    EXPECT_EQ(form->size(), aperta);
    // Each total stands whole beside its whole caption.
    for (QLabel *totale : {form->Documenti, form->Vendite, form->Valore}) {
        const auto didascalie = form->findChildren<QLabel *>();
        // The caption is found through its buddy link, not by its text, so rewording it does not
        // break the test but losing the link does.
        const auto didascalia = std::find_if(didascalie.begin(), didascalie.end(),
                                             [&](QLabel *l) { return l->buddy() == totale; });
        // Fatal, because the iterator is dereferenced on the next line.
        ASSERT_NE(didascalia, didascalie.end()) << totale->text().toStdString();
        const QLabel &d = **didascalia;
        EXPECT_TRUE(d.isVisible()) << d.text().toStdString();
        // A label narrower than its size hint would show its text clipped.
        EXPECT_GE(d.width(), d.sizeHint().width()) << d.text().toStdString();
        EXPECT_GE(totale->width(), totale->sizeHint().width()) << d.text().toStdString();
        // Both positions are relative to the parent widget, so the comparison holds for labels
        // with the same parent. It catches a total drawn over its caption.
        EXPECT_GE(totale->x(), d.geometry().right()) << d.text().toStdString();
        EXPECT_LE(totale->geometry().right(), form->width()) << d.text().toStdString();
    }
}

// What "Crea &File" refuses, with nothing written: a manufacturer without layout, a code wider
// than its field, a layout the system does not know.
TEST_F(TransferTest, FilesThatCannotBeWrittenAreRefusedWithNothingLeft)
{
    const struct {
        const char *idCli;
        // A null pointer stands for a manufacturer whose layout is left NULL in the database.
        const char *tipo;
        // The one dialog expected; a second message, such as the one for a file created, would
        // fail the comparison too.
        QString messaggio;
        const char *codice = "PL-100"; // the manufacturer's code of the first article
    } casi[] = {
        {"PL1", nullptr, QStringLiteral("Informazioni tipo tracciato incomplete!")},
        {"PL12345", "Plada",
         QStringLiteral(
             "Impossibile creare il file: il campo codice ditta dell'articolo PL-100 del documento "
             "n.5 del 05/03/2024 supera la lunghezza prevista.")},
        {"PL1", "Standard", QStringLiteral("Tracciato Standard non gestito.")},
        // Once written as its first 13 characters, another article's code, and "file creato".
        {"PL1", "Plada",
         QStringLiteral(
             "Impossibile creare il file: il campo codice articolo dell'articolo PLADALATTE12345 del "
             "documento n.5 del 05/03/2024 supera la lunghezza prevista."),
         "PLADALATTE12345"},
    };
    // Set once, because the period is the same for all cases and each form reads it when it is
    // built.
    Profile(QDate(2024, 3, 1), QDate(2024, 3, 31));
    for (const auto &caso : casi) {
        // Both columns are written in each round, so no case depends on what the one before it
        // left. PL12345 has seven characters against the six of Plada's field.
        m_company.varnetica->ExecSQL(
            QStringLiteral("UPDATE FORNITORI SET ID_CLI = ?, TIPOORDINE = ? WHERE COD_CLI = 1"),
            {QLatin1String(caso.idCli), caso.tipo ? QVariant(QLatin1String(caso.tipo)) : QVariant()});
        // The prefix matches both PL-100 and PLADALATTE12345, so the row is found again whatever
        // code the previous case wrote. XX-101, of the other manufacturer, is not touched.
        m_company.varnetica->ExecSQL(
            QStringLiteral("UPDATE LISTFOR SET ID_FOR = ? WHERE ID_FOR STARTING WITH 'PL'"),
            {QLatin1String(caso.codice)});
        // A new script and window for each case, so Texts holds the messages of this case alone.
        ui::DialogScript script;
        QWidget finestra;
        auto *form = new TFTransfer(&finestra);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        Scegli(form->DBLookupComboBox1, QStringLiteral("Plada Spa"));
        Scegli(form->DBLookupComboBox2, QStringLiteral("Consegna Transfer"));
        QTest::keyClick(form->DBLookupComboBox2, Qt::Key_Return);
        // The search succeeds and the button is enabled even for a layout that cannot be written;
        // the refusal comes when the file is asked for.
        ASSERT_TRUE(form->Button3->isEnabled()) << caso.tipo;
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{caso.messaggio});
        // Neither the file nor a temporary one may remain. The path is the same in all cases, so a
        // file left by one would also fail those after it.
        EXPECT_FALSE(QFile::exists(m_file));
        EXPECT_TRUE(QDir(m_dataFolder.Path()).entryList({QStringLiteral("*.tmp*")}).isEmpty());
    }
}

} // namespace
