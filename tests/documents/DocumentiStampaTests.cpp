// The document form's printing: layout and copies from the model, package labels, the e-mail
// path without the print manager, layouts not yet available, the loading list.

#include "DocumentFixture.h"
#include "support/CloseBox.h"
#include "support/Pdf.h"

#include "app/ReportRegistry.h"
#include "documents/Documenti.h"
#include "documents/StampaDocumento.h"
#include "platform/db/Dataset.h"
#include "platform/report/Printing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"
#include "warehouse/RepListaCarico.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

namespace {

using documents::ScegliStampa;

// The chooser is called directly, without a form or a database, once for each row of the table.
// The boundary for a receipt is the line count: "Ricevuta" with 10 lines keeps its own layout 150,
// while 11 lines turn to 63, the code "Standard" gets upright. That fallback also overrides the
// model's copies, from 1 to 2, and raises the warning flag.
TEST(ScegliStampa, CodeAndCopiesFromTheModel)
{
    struct Caso {
        const char *modulo, *orientamento;
        // A variant, because the model's column may be null or hold text that is no number: both
        // `QVariant()` and "due" must come out as 1 copy, not 0.
        QVariant copie;
        int righe;
        int codice, numeroCopie;
        bool avviso;
    } casi[] = {
        {"Ricevuta", "Verticale", 1, 10, 150, 1, false},
        {"Ricevuta", "Verticale", 1, 11, 63, 2, true},
        {"Standard", "Verticale", 3, 5, 63, 3, false},
        {"Standard", "Orizzontale", 1, 5, 64, 1, false},
        {"Modello1", "Orizzontale", 1, 5, 104, 1, false},
        {"Ordine", "", 1, 5, 50, 1, false},
        {"RCH KP3002", "", 1, 5, 159, 1, false},
        {"Standard", "Verticale", QVariant(), 5, 63, 1, false},
        {"Standard", "Verticale", QStringLiteral("due"), 5, 63, 1, false},
    };
    for (const Caso &caso : casi) {
        const documents::SceltaStampa scelta = ScegliStampa(
            QLatin1String(caso.modulo), QLatin1String(caso.orientamento), caso.copie, caso.righe);
        // The line count goes into the failure message because the two "Ricevuta" rows differ in
        // nothing else that is passed in.
        EXPECT_EQ(scelta.codice, caso.codice) << caso.modulo << " " << caso.righe;
        EXPECT_EQ(scelta.copie, caso.numeroCopie) << caso.modulo << " " << caso.righe;
        EXPECT_EQ(scelta.ricevutaTroppoLunga, caso.avviso) << caso.modulo << " " << caso.righe;
    }
}

class DocumentiStampaTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The report registry outlives a single test, so the reports are registered only when code
        // 63 is absent; a second test in the same process finds them already there.
        if (!app::IsRegistered(63)) printing::RegisterReports();
        Exec(QStringLiteral(
            "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'C1', 'Rossi Mario')"));
        // The customer was inserted by plain SQL, behind the back of the dataset, which has to be
        // read again to hold the new row.
        m_dati->Clienti->Refresh();
        // An invalid temporary directory has an empty path, and the setting below would then
        // become just "/". The assertion stops the test before that; TearDown still runs, with
        // `m_main` null, which `delete` accepts.
        ASSERT_TRUE(m_outbox.isValid());
        Setting(QStringLiteral("PathSMTP"), QString(m_outbox.path() + QLatin1Char('/')));
        Setting(QStringLiteral("TipoMessaggio"), QStringLiteral("Acrobat (PDF)"));
        m_main = new test::TMain;
    }
    void TearDown() override
    {
        // The main window goes before the base class tears down, and the forms made on it go with
        // it, so a test that returns early or never deletes its form leaves none behind.
        delete m_main.data();
        DocumentTest::TearDown();
    }

    // A form on a sales model with the given printing columns and `righe` lines of 1 x 2 at
    // 10.00 (12.20 with VAT 22 %) for the customer Rossi Mario.
    TFDocumenti *Documento(const QVariantHash &stampa, int righe)
    {
        // Defaults that make a sales invoice. An entry of `stampa` with the same key replaces the
        // default, any other is added: {"MODULO", "COPIE"} gives a model of six columns.
        QVariantHash colonne = {
            {"TIPO", "Fattura"}, {"CAUSALE", "VEN"}, {"INTESTAZIONE", {}}, {"TOTALI", {}}};
        for (auto it = stampa.begin(); it != stampa.end(); ++it)
            colonne.insert(it.key(), it.value());
        // A test may call this several times, and each call reuses the code STP; the previous
        // model has to go before the new one is stored under it.
        Exec(QStringLiteral("DELETE FROM MODELLI WHERE CODICE = 'STP'"));
        Model(QStringLiteral("STP"), QStringLiteral("Stampa"), colonne);
        // The preferred model is set before the form is built, so that the new document starts on
        // STP without anyone choosing it.
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("STP"));
        auto *form = new TFDocumenti(m_main);
        form->show();
        QApplication::processEvents();
        db::Table *t = form->Intestazione();
        // The customer is written straight into the header field, not typed in the form's customer
        // box; code 1 is the row SetUp inserted.
        t->Edit();
        t->FieldByName(QStringLiteral("Codice")).SetAsInteger(1);
        t->Post();
        db::Table *mov = form->Righe();
        // Both prices are written by hand and must agree with the rate: 10.00 x 1.22 = 12.20. They
        // have to differ, since the loading list test tells one from the other. With `righe` at 0
        // no line is added and the caller appends its own.
        for (int i = 1; i <= righe; ++i) {
            mov->Append();
            mov->FieldByName(QStringLiteral("Descrizione")).SetAsString(QStringLiteral("Riga %1").arg(i));
            mov->FieldByName(QStringLiteral("Id_Mag")).SetAsString(QStringLiteral("VEN"));
            mov->FieldByName(QStringLiteral("Colli")).SetAsInteger(1);
            mov->FieldByName(QStringLiteral("Confezione")).SetAsFloat(2);
            mov->FieldByName(QStringLiteral("UnitarioIE")).SetAsFloat(10);
            mov->FieldByName(QStringLiteral("UnitarioIC")).SetAsFloat(12.2);
            mov->FieldByName(QStringLiteral("Cod_Iva")).SetAsInteger(1);
            mov->FieldByName(QStringLiteral("Aliquota")).SetAsInteger(22);
            mov->Post();
        }
        return form;
    }

    // "&Stampa" with the print managers it shows recorded (code, copies) and printed with "&OK"
    // on a printer that keeps nothing, or with `lascia` left unprinted.
    QList<QPair<int, int>> Stampa(TFDocumenti &form, ui::DialogScript &script, bool *stampato = nullptr,
                                  const std::function<void(TQRDialog &)> &lascia = {})
    {
        // `script` is not used here; asking for it obliges the caller to have one in place while
        // the form shows its messages.
        QList<QPair<int, int>> mostrati;
        ui::ModalDriver driver;
        // Four managers can be answered, more than the tests expect. One too many therefore turns
        // up as an extra pair in the returned list, which the callers compare, and the
        // expectations left over are not an error.
        for (int i = 0; i < 4; ++i)
            driver.Expect<TQRDialog>([&mostrati, &lascia](TQRDialog &dialogo) {
                // Recorded before anything is clicked, so a manager that is then left unprinted is
                // listed too.
                mostrati << qMakePair(dialogo.CodiceReport, dialogo.SpinEdit1->value());
                if (lascia) {
                    lascia(dialogo);
                    return;
                }
                dialogo.Stampante = [](const rep::PreparedReport &, const rep::PrintOptions &) {
                    return true;
                };
                QTest::mouseClick(dialogo.BitBtn1, Qt::LeftButton);
            });
        // The call returns only after the managers have been answered, which is why the list can
        // be read right after it.
        const bool risultato = form.Button8Click();
        if (stampato != nullptr) *stampato = risultato;
        (void)script;
        return mostrati;
    }

    // Each test gets its own fixture object and so an empty outbox, removed from disk with the
    // fixture.
    QTemporaryDir m_outbox;
    // A guarded pointer: it turns null if the window is destroyed earlier, and TearDown's `delete`
    // then does nothing.
    QPointer<QWidget> m_main;
};

TEST_F(DocumentiStampaTest, TheModelChoosesLayoutAndCopies)
{
    struct Caso {
        const char *nome;
        QVariantHash modello;
        int righe;
        QList<QPair<int, int>> mostrati;
        // Only the messages that come after the pro forma one, which every case shows first and
        // the loop puts in front.
        QStringList avvisi;
    } casi[] = {
        {"standard", {{"MODULO", "Standard"}, {"COPIE", 3}}, 2, {{63, 3}}, {}},
        {"landscape", {{"MODULO", "Standard"}, {"ORIENTAMENTO", "Orizzontale"}}, 2, {{64, 1}}, {}},
        {"long receipt", {{"MODULO", "Ricevuta"}}, 11, {{63, 2}}, {documents::kRicevutaTroppoLunga}},
        {"receipt", {{"MODULO", "Ricevuta"}}, 10, {{150, 1}}, {}},
        {"attachments not yet available",
         {{"MODULO", "Standard"}, {"ALLEGATI", "S"}},
         1,
         {{63, 1}},
         {documents::StampaNonDisponibile(76)}},
    };
    for (const Caso &caso : casi) {
        TFDocumenti *form = Documento(caso.modello, caso.righe);
        ui::DialogScript script;
        bool stampato = false;
        EXPECT_EQ(Stampa(*form, script, &stampato), caso.mostrati) << caso.nome;
        // Each case shows a manager and prints it, so the form must report success, also when a
        // warning about another paper follows.
        EXPECT_EQ(stampato, !caso.mostrati.isEmpty()) << caso.nome;
        QStringList attesi{documents::kStampaProForma};
        attesi << caso.avvisi;
        EXPECT_EQ(script.Texts(), attesi) << caso.nome;
        // The working tables are open again, the lines as they were.
        EXPECT_TRUE(form->Righe()->Active()) << caso.nome;
        EXPECT_EQ(form->Righe()->RecordCount(), caso.righe) << caso.nome;
        // Deleted before the next round, which replaces the model this form was opened on.
        delete form;
    }
}

// The papers that go with a document (its logistic details, its CMR, its parcel labels) follow its
// print only: a manager left by "&Annulla", Esc or its close box prints nothing after it.
TEST_F(DocumentiStampaTest, ADocumentLeftUnprintedIsFollowedByNothing)
{
    const std::pair<const char *, std::function<void(TQRDialog &)>> uscite[] = {
        {"Annulla", [](TQRDialog &dialogo) { QTest::mouseClick(dialogo.BitBtn3, Qt::LeftButton); }},
        {"Esc", [](TQRDialog &dialogo) { QTest::keyClick(&dialogo, Qt::Key_Escape); }},
        {"close box", [](TQRDialog &dialogo) { test::PressCloseBox(dialogo); }},
    };
    for (const auto &[nome, esci] : uscite) {
        // Attachments and CMR are both switched on so that something would follow a successful
        // print: in the test above "ALLEGATI" alone brings the warning for report 76. Its absence
        // from the messages is what shows that the run stopped.
        TFDocumenti *form = Documento({{"MODULO", "Standard"}, {"ALLEGATI", "S"}, {"CMR", "S"}}, 1);
        ui::DialogScript script;
        // One pair only: the manager of the document itself. A second one, for the CMR, would
        // lengthen the list.
        EXPECT_EQ(Stampa(*form, script, nullptr, esci), (QList<QPair<int, int>>{{63, 1}})) << nome;
        EXPECT_EQ(script.Texts(), QStringList{documents::kStampaProForma}) << nome;
        delete form;
    }
}

TEST_F(DocumentiStampaTest, TheEmailPathLeavesTheFileInTheOutbox)
{
    TFDocumenti *form = Documento({{"MODULO", "Standard"}, {"ALLEGATI", "S"}, {"CMR", "S"}}, 2);
    // A recipient set on the form is what sends the print to the outbox instead of to a manager.
    // The whole string, "#C#" included, becomes the start of the file's name.
    form->DestinatarioPosta = QStringLiteral("mario@rossi.it#C#");
    ui::DialogScript script;
    ui::ModalDriver nessunaFinestra; // a manager shown would fail the test
    EXPECT_TRUE(form->Button8Click());
    EXPECT_EQ(script.Texts(), (QStringList{documents::kStampaProForma,
                                           QStringLiteral("Messaggio nella cartella Posta in uscita.")}));
    const QStringList files = QDir(m_outbox.path()).entryList(QDir::Files);
    // Fatal, because `first()` below must not be called on an empty list. It also shows that the
    // attachments and the CMR asked for by the model add no file of their own.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("mario@rossi.it#C#"))) << files.first().toStdString();
    EXPECT_TRUE(files.first().endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(form->Intestazione()->Active());
    EXPECT_EQ(form->Righe()->RecordCount(), 2);
}

TEST_F(DocumentiStampaTest, AnAddressThatNamesAPathIsRefusedAndNothingIsWritten)
{
    TFDocumenti *form = Documento({{"MODULO", "Standard"}}, 1);
    // The "../altrove/" part would lead out of the outbox if the address were used as the start of
    // a file name.
    form->DestinatarioPosta = QStringLiteral("../altrove/mario@rossi.it#C#");
    ui::DialogScript script;
    ui::ModalDriver nessunaFinestra;
    // The refusal arrives as an exception from the click handler. The failure after the call is
    // reached only when nothing was thrown.
    try {
        form->Button8Click();
        ADD_FAILURE() << "the print went through";
    } catch (const std::exception &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Indirizzo di posta non valido!"));
    }
    // Folders are listed as well, so a directory created on the way would be noticed. Without
    // `NoDotAndDotDot` the entries "." and ".." would keep the list from ever being empty.
    EXPECT_TRUE(QDir(m_outbox.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // The working tables must be open again, with their line, even though the print was left by an
    // exception.
    EXPECT_TRUE(form->Righe()->Active());
    EXPECT_EQ(form->Righe()->RecordCount(), 1);
}

TEST_F(DocumentiStampaTest, PackageLabelsOneRowPerPackage)
{
    // Zero comes second on purpose: the rows the first round put in the label table must not
    // survive into a document without packages.
    for (int colli : {3, 0}) {
        TFDocumenti *form = Documento({{"MODULO", "Standard"}}, 1);
        db::Table *t = form->Intestazione();
        t->Edit();
        // This header flag asks for the labels; the number of packages set next decides how many
        // rows they get.
        t->FieldByName(QStringLiteral("Bordero")).SetAsBoolean(true);
        t->FieldByName(QStringLiteral("Colli")).SetAsInteger(colli);
        t->Post();
        ui::DialogScript script;
        Stampa(*form, script);
        // The labels' report is not there yet: its warning, after the document.
        EXPECT_EQ(script.Texts().last(), documents::StampaNonDisponibile(144));
        // The warning for the labels' report comes in both rounds, but the table is filled
        // regardless of it: 3 rows, then none.
        EXPECT_EQ(Local(QStringLiteral("SELECT COUNT(*) FROM Colli")).toInt(), colli);
        if (colli == 3) {
            EXPECT_EQ(Local(QStringLiteral("SELECT GROUP_CONCAT(Collo) FROM Colli")).toString(),
                      QStringLiteral("1,2,3"));
            // Every row also carries the total number of packages. Lowest and highest are both 3,
            // joined as text to "33", so no row has a different total.
            EXPECT_EQ(Local(QStringLiteral("SELECT MIN(Colli) || MAX(Colli) FROM Colli")).toString(),
                      QStringLiteral("33"));
            EXPECT_EQ(Local(QStringLiteral("SELECT Nominativo FROM Colli WHERE Collo = 1")).toString(),
                      QStringLiteral("Rossi Mario"));
        }
        delete form;
    }
}

TEST_F(DocumentiStampaTest, LoadingListTakesThePriceOfTheDocumentKind)
{
    TFDocumenti *form = Documento({{"MODULO", "Standard"}}, 2);
    ui::DialogScript script;
    form->StampaListadiCarico1Click();
    // Report 117 is not registered here, so the command ends in its warning. The table behind the
    // list is filled all the same, which is what the checks below read.
    EXPECT_EQ(script.Texts(), QStringList{documents::StampaNonDisponibile(117)});
    EXPECT_EQ(Local(QStringLiteral("SELECT COUNT(*) FROM Bordero")).toInt(), 2);
    // A sales document lists the VAT-included price.
    db::Table *mov = form->Righe();
    // The cursor is put on the first line, "Riga 1", so that its price is compared with the row of
    // the same description.
    mov->First();
    EXPECT_DOUBLE_EQ(
        Local(QStringLiteral("SELECT UnitarioIE FROM Bordero WHERE Descriz = 'Riga 1'")).toDouble(),
        mov->FieldByName(QStringLiteral("UnitarioIC")).AsFloat());
    // Guards the check above: with equal prices it would pass whichever of the two had been
    // copied.
    EXPECT_NE(mov->FieldByName(QStringLiteral("UnitarioIC")).AsFloat(),
              mov->FieldByName(QStringLiteral("UnitarioIE")).AsFloat());
    EXPECT_EQ(Local(QStringLiteral("SELECT GROUP_CONCAT(Descriz) FROM Bordero")).toString(),
              QStringLiteral("Riga 1,Riga 2"));
    EXPECT_TRUE(form->Righe()->Active());
}

// The raw loading list lists the lines by department code, not by description alone: the lines
// of department "A" come before those of "B" whatever they are called.
TEST_F(DocumentiStampaTest, TheRawLoadingListOrdersTheLinesByDepartment)
{
    // Codes and letters run against each other: department 71 is "B" and 72 is "A". The letter
    // followed by the article's sub-code gives the keys: 701 is "B", 702 is "A2", 703 is "A1".
    // Sorting by number, by typing order or by key therefore gives different lists.
    for (const char *sql : {
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (71, 'B', 'Bulloneria')",
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (72, 'A', 'Attrezzi')",
             "INSERT INTO IMBALLI (COD_IMB, ID_IMB) VALUES (1, 'CT')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, ID_SUB, COD_IMB) VALUES (701, "
             "'QZ701', 'Bullone QZ', 71, '', 1)",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, ID_SUB, COD_IMB) VALUES (702, "
             "'QZ702', 'Vite QZ', 72, '2', 1)",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, ID_SUB, COD_IMB) VALUES (703, "
             "'QZ703', 'Chiodo QZ', 72, '1', 1)",
         })
        Exec(QString::fromUtf8(sql));
    // Turns on text mode, which makes the list report 120 instead of 117.
    Setting(QStringLiteral("ListaTesto"), QStringLiteral("S"));
    // The loading lists belong to a later folder: registered for this test only.
    struct Registrate {
        // Initialised before the constructor's body runs, so it remembers the state before
        // registering. If 120 was already there, neither the constructor nor the destructor
        // touches the registry.
        const bool nostre = !app::IsRegistered(120);
        Registrate()
        {
            if (nostre) warehouse::RegisterListaCaricoReports();
        }
        // Runs also when a fatal assertion leaves the test early. Reports left registered would
        // break the loading list test above, which counts on 117 being absent.
        ~Registrate()
        {
            if (nostre)
                for (int codice : {117, 119, 120, 132, 162})
                    app::TakeReport(codice);
        }
    } registrate;
    TFDocumenti *form = Documento({{"MODULO", "Standard"}}, 0);
    db::Table *mov = form->Righe();
    for (const auto &[articolo, reparto, descrizione] :
         {std::tuple{701, 71, "Bullone QZ"}, std::tuple{702, 72, "Vite QZ"},
          std::tuple{703, 72, "Chiodo QZ"}}) {
        mov->Append();
        mov->FieldByName(QStringLiteral("CodiceArticolo")).SetAsInteger(articolo);
        mov->FieldByName(QStringLiteral("Interno")).SetAsString(QStringLiteral("QZ%1").arg(articolo));
        mov->FieldByName(QStringLiteral("Descrizione")).SetAsString(QString::fromUtf8(descrizione));
        mov->FieldByName(QStringLiteral("Cod_Rep")).SetAsInteger(reparto);
        mov->FieldByName(QStringLiteral("Id_Mag")).SetAsString(QStringLiteral("VEN"));
        mov->FieldByName(QStringLiteral("Colli")).SetAsInteger(1);
        mov->FieldByName(QStringLiteral("Confezione")).SetAsFloat(2);
        mov->Post();
    }

    // The menu item, as the lines' context menu offers it; OK in the print manager prints the list.
    const QByteArray server = qgetenv("V2K_CUPS_SERVER");
    const QString cattura = QString::fromLocal8Bit(qgetenv("V2K_CUPS_CAPTURE"));
    // Both variables are needed: the scheduler to print to and the folder where its output lands.
    // Without them the manager is cancelled and only the table is checked.
    const bool stampante = !server.isEmpty() && !cattura.isEmpty();
    // Taken before printing, so that a list left by an earlier run is not mistaken for this one.
    const QStringList prima = stampante ? QDir(cattura).entryList(QDir::Files) : QStringList();
    if (stampante) cupsSetServer(server.constData());
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&](TQRDialog &dialogo) {
        EXPECT_EQ(dialogo.CodiceReport, 120);
        QTest::mouseClick(stampante ? dialogo.BitBtn1 : dialogo.BitBtn3, Qt::LeftButton);
    });
    // Emitting the signal runs what is connected to the menu's opening, without showing a pop-up
    // that would wait for the user.
    Q_EMIT form->PopupMenu1->aboutToShow();
    QAction *azione = form->Azione(QStringLiteral("Stampa Lista di Carico"));
    ASSERT_NE(azione, nullptr);
    EXPECT_TRUE(azione->isEnabled());
    {
        ui::DialogScript script;
        azione->trigger();
        EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    // The server name belongs to the CUPS library, not to this test; null puts back its default
    // for whatever prints next.
    if (stampante) cupsSetServer(nullptr);
    // Shows that the manager really opened. Otherwise the check on code 120 inside the callback
    // would never have run and its silence would look like success.
    EXPECT_EQ(driver.Pending(), 0);
    // The table keeps the lines as they were typed, "B,A2,A1"; the order by department appears
    // only in the printed text. The inner query sorts first because GROUP_CONCAT by itself
    // promises no order.
    EXPECT_EQ(Local(QStringLiteral("SELECT GROUP_CONCAT(Id_Rep, ',') FROM (SELECT Id_Rep FROM Bordero "
                                   "ORDER BY Seriemag)"))
                  .toString(),
              QStringLiteral("B,A2,A1"));
    delete form;
    // Skipping comes last, so the checks on the menu, the report code and the table count even
    // without a scheduler.
    if (!stampante) GTEST_SKIP() << "no test print scheduler (V2K_CUPS_SERVER)";

    // The scheduler's backend writes the job a little later; other jobs may land beside it.
    QByteArray stampato;
    // Called again and again until it returns true. A file that cannot be opened yet, or is only
    // half written, is passed over and read again on the next call.
    const auto arrivato = [&] {
        for (const QString &file : QDir(cattura).entryList({QStringLiteral("*-Lista Carico")}, QDir::Files)) {
            if (prima.contains(file)) continue;
            QFile f(QDir(cattura).filePath(file));
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray letto = f.readAll();
            // The article's code picks out this job among others of the same name, and the closing
            // form feed sequence shows that the text is complete.
            if (letto.contains("QZ703") && letto.endsWith("\f \r\n")) stampato = letto;
        }
        return !stampato.isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor(arrivato, 20000));
    const qsizetype chiodo = stampato.indexOf("Chiodo QZ"), vite = stampato.indexOf("Vite QZ"),
                    bullone = stampato.indexOf("Bullone QZ");
    // A text not found has position -1. With the first at 0 or more and each next one strictly
    // greater, the three checks together also prove that all three are there.
    EXPECT_GE(chiodo, 0);
    // Typed last but printed first: "A1" comes before "A2", and "A2" before "B".
    EXPECT_LT(chiodo, vite) << stampato.toStdString();
    EXPECT_LT(vite, bullone) << stampato.toStdString();
}

TEST(CodiceListaCarico, TextModeThenSchoolBooks)
{
    // With both flags set the first one wins. The second decides only when the first is off,
    // between 132 and 117.
    EXPECT_EQ(documents::CodiceListaCarico(true, true), 120);
    EXPECT_EQ(documents::CodiceListaCarico(false, true), 132);
    EXPECT_EQ(documents::CodiceListaCarico(false, false), 117);
}

} // namespace

// Printed to "Stampa su file (PDF)", a document proposes a file named after its kind, number and
// date, so that the second invoice is not offered the first one's file.
TEST_F(DocumentiStampaTest, ThePdfFileIsNamedAfterTheDocument)
{
    // The CMR is included because it opens a manager and a file dialog of its own; its proposed
    // name must carry the same document, with "CMR" in front.
    TFDocumenti *form = Documento({{"MODULO", "Standard"}, {"CMR", "S"}}, 1);
    db::Table *t = form->Intestazione();
    t->Edit();
    t->FieldByName(QStringLiteral("Numero")).SetAsInteger(12);
    // Day and month differ and are both below ten, so the expected "05-03-2024" checks their order
    // as well as the leading zeros.
    t->FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2024, 3, 5));
    t->Post();
    QTemporaryDir cartella;
    ui::DialogScript script;
    // The file dialogs of the document and of its CMR.
    script.Type(cartella.filePath(QStringLiteral("documento.pdf")))
        .Type(cartella.filePath(QStringLiteral("cmr.pdf")));
    ui::ModalDriver driver;
    const auto suPdf = [](TQRDialog &dialogo) {
        dialogo.ComboBox1->setCurrentIndex(dialogo.ComboBox1->findText(rep::PdfTargetName()));
        QTest::mouseClick(dialogo.BitBtn1, Qt::LeftButton);
    };
    // The expectations are met in order: the document's manager first, then that of its CMR.
    driver.Expect<TQRDialog>(suPdf).Expect<TQRDialog>(suPdf);
    form->Button8Click();
    QStringList proposti;
    // The script also records plain messages, so only the save dialogs are kept. `value` is the
    // name the program proposed, not the path typed in reply, and its folder is left out of the
    // comparison.
    for (const ui::ShownDialog &shown : script.Shown())
        if (shown.kind == ui::ShownDialog::Kind::SaveFile) proposti << QFileInfo(shown.value).fileName();
    EXPECT_EQ(proposti, (QStringList{QStringLiteral("Fattura 12 del 05-03-2024.pdf"),
                                     QStringLiteral("CMR Fattura 12 del 05-03-2024.pdf")}));
}

// A service invoice with both header discounts, printed from the form to a PDF file: the totals
// row stands under "Totale", "% Canale", "Valore Sconto", "% Cassa", "Valore Sconto".
TEST_F(DocumentiStampaTest, AServiceInvoicePrintsItsDiscountsUnderTheirCaptions)
{
    // No lines at all: the amount of a service invoice comes from the header fields set below.
    TFDocumenti *form = Documento({{"MODULO", "Prestazione"}, {"PRESTAZIONE", "S"}}, 0);
    // Automatic calculation is switched on before the fields are written, so that the totals
    // follow them.
    form->CheckCalcolo->setChecked(true);
    db::Table *t = form->Intestazione();
    t->Edit();
    t->FieldByName(QStringLiteral("Numero")).SetAsInteger(12);
    t->FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2024, 3, 5));
    t->FieldByName(QStringLiteral("Memo")).SetAsString(QStringLiteral("Manutenzione caldaia"));
    t->FieldByName(QStringLiteral("ImponibilePrestazione")).SetAsFloat(1000);
    t->FieldByName(QStringLiteral("AliquotaPrestazione")).SetAsInteger(1);
    // The discounts apply one after the other: 10 % of 1000 is 100, then 2 % of the remaining 900
    // is 18. Taking both from the full amount would give 20 for the second, so the 18,00 looked
    // for below tells the two apart.
    t->FieldByName(QStringLiteral("Sc1")).SetAsFloat(10);
    t->FieldByName(QStringLiteral("Sc2")).SetAsFloat(2);
    t->Post();
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("prestazione.pdf"));
    ui::DialogScript script;
    script.Type(pdf);
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>(test::StampaSuPdf);
    form->Button8Click();
    const QString testo = test::TestoPdf(pdf);
    // 1.000,00 less 10 % is 900,00; less 2 % of that, 882,00.
    EXPECT_TRUE(testo.contains(QStringLiteral("1.000,00 10,00 100,00 2,00 18,00"))) << testo.toStdString();
    // The captions are matched as one run of text, in the same order as the figures, so a swapped
    // pair of columns would fail even if every number were right.
    EXPECT_TRUE(testo.contains(QStringLiteral("Totale % Canale Valore Sconto % Cassa Valore Sconto")))
        << testo.toStdString();
}
