// The report-parameter dialog: defaults, the period on confirming, the date checks, the
// reactions of its slots and lookups that callers re-point.

#include "PrintFixture.h"
#include "support/ActiveWindow.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/Intestazione.h"
#include "printing/LookupBox.h"
#include "printing/Stampa.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

class ImpostaTest : public PrintTest {
protected:
    // Shows the dialog as a caller does, with `user` acting on it; returns it when confirmed.
    std::unique_ptr<TFImposta> Run(const std::function<void(TFImposta &)> &user,
                                   const std::function<void(TFImposta &)> &prepara = {})
    {
        ui::ModalDriver driver;
        driver.Expect<TFImposta>(user);
        auto dialog = printing::MostraImpostazioni(nullptr, prepara);
        EXPECT_TRUE(driver.Errors().isEmpty());
        return dialog;
    }
};

TEST_F(ImpostaTest, OpensWithTheProfilePeriodAndTheSettingsCurrency)
{
    Exec("INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)");
    Exec("INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('USD', 'Dollaro', 2, 1.1)");
    m_dati->Divise->Refresh();
    SetSetting("Divisa", "USD");
    SetProfile("Inizio_Ric", QDate(2024, 1, 1));
    SetProfile("Fine_Ric", QDate(2024, 12, 31));
    TFImposta dialog(nullptr);
    EXPECT_EQ(FImposta, &dialog);
    EXPECT_EQ(dialog.windowTitle(), "Impostazioni ");
    EXPECT_EQ(dialog.MaskEdit1->text(), "01/01/2024");
    EXPECT_EQ(dialog.MaskEdit2->text(), "31/12/2024");
    EXPECT_FALSE(dialog.MaskEdit1->isEnabled());
    EXPECT_EQ(dialog.MaskEdit5->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(dialog.TabVisible(dialog.TabSheet1));
    for (QWidget *hidden : {dialog.TabSheet2, dialog.TabSheet3, dialog.TabSheet4})
        EXPECT_FALSE(dialog.TabVisible(hidden));
    EXPECT_EQ(dialog.DBLookupComboBox3->Text(), "Dollaro");
    EXPECT_EQ(dialog.DBLookupComboBox1->KeyValue(), 0);
    EXPECT_FALSE(dialog.Confermato);
}

TEST_F(ImpostaTest, ConfirmedPeriods)
{
    auto tutti = Run([](TFImposta &d) { d.Button1->click(); });
    ASSERT_TRUE(tutti);
    EXPECT_EQ(tutti->DataInizio, QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_EQ(tutti->DataFine, QDateTime(QDate(9999, 12, 31), QTime(0, 0)));

    auto periodo = Run([](TFImposta &d) {
        d.RadioButton2->click();
        EXPECT_TRUE(d.MaskEdit1->isEnabled() && d.Label1->isEnabled());
        d.MaskEdit1->setText("01/03/2024");
        d.MaskEdit2->setText("31/03/2024");
        d.Button1->click();
    });
    ASSERT_TRUE(periodo);
    EXPECT_EQ(periodo->DataInizio.date(), QDate(2024, 3, 1));
    EXPECT_EQ(periodo->DataFine.date(), QDate(2024, 3, 31));

    // "Solo periodo" on but hidden by the caller: every movement, whatever the fields hold.
    auto nascosto = Run([](TFImposta &d) { d.Button1->click(); },
                        [](TFImposta &d) {
                            d.RadioButton2->setChecked(true);
                            d.RadioButton2->hide();
                            d.MaskEdit1->setText("01/03/2024");
                            d.MaskEdit2->clear();
                        });
    ASSERT_TRUE(nascosto);
    EXPECT_EQ(nascosto->DataFine.date(), QDate(9999, 12, 31));

    EXPECT_FALSE(Run([](TFImposta &d) { d.Button2->click(); }));
    EXPECT_FALSE(Run([](TFImposta &d) { d.reject(); }));
    EXPECT_EQ(FImposta, nullptr);
}

TEST_F(ImpostaTest, AnUnreadableDateKeepsTheDialogOpenAndUnconfirmed)
{
    ui::DialogScript script;
    auto dialog = Run([&](TFImposta &d) {
        d.RadioButton2->click();
        d.MaskEdit1->setText("31/02/2024");
        d.Button1->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.Confermato);
        EXPECT_EQ(script.Last().text, "'31/02/2024' non è una data valida");
        d.Button2->click();
    });
    EXPECT_FALSE(dialog);
}

// "Solo periodo" chosen with the arrow keys, as with the mouse, leaves the user in the start date
// with its text selected: the keys typed next give the period.
TEST_F(ImpostaTest, SoloPeriodoChosenByKeysLeavesTheUserInTheStartDate)
{
    SetProfile("Inizio_Ric", QDate(2026, 1, 1));
    SetProfile("Fine_Ric", QDate(2026, 12, 31));
    auto confermato = Run([](TFImposta &d) {
        ASSERT_TRUE(test::Activated(&d));
        d.RadioButton1->setFocus();
        QTest::keyClick(d.RadioButton1, Qt::Key_Down);
        QApplication::processEvents();
        ASSERT_TRUE(d.RadioButton2->isChecked());
        ASSERT_TRUE(d.MaskEdit1->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "01/02/2024");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "29/02/2024");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ASSERT_TRUE(confermato);
    EXPECT_EQ(confermato->DataInizio.date(), QDate(2024, 2, 1));
    EXPECT_EQ(confermato->DataFine.date(), QDate(2024, 2, 29));
}

// A new workstation's empty search period: "Solo periodo" by the mouse, a date typed and Tab to
// the other date, "&Annulla" by the mouse, none held by a message while a date is not whole. The
// dates are checked on "&Conferma", which keeps the dialog open on the date at fault until the
// period reads.
TEST_F(ImpostaTest, DatesNotWholeAreCheckedOnConfirming)
{
    SetProfile("Inizio_Ric", QVariant());
    SetProfile("Fine_Ric", QVariant());
    auto soloPeriodo = [](TFImposta &d) {
        ASSERT_TRUE(test::Activated(&d));
        QTest::mouseClick(d.RadioButton2, Qt::LeftButton, {}, QPoint(6, d.RadioButton2->height() / 2));
        EXPECT_TRUE(d.MaskEdit1->hasFocus());
    };
    ui::DialogScript script;
    auto annullato = Run([&](TFImposta &d) {
        soloPeriodo(d);
        QTest::keyClicks(QApplication::focusWidget(), "01/03/2024");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(d.MaskEdit2->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_TRUE(d.MaskEdit1->hasFocus());
        QTest::mouseClick(d.Button2, Qt::LeftButton);
    });
    EXPECT_FALSE(annullato);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join('|').toStdString();

    auto confermato = Run([&](TFImposta &d) {
        soloPeriodo(d);
        QTest::keyClicks(QApplication::focusWidget(), "01/03/2024");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        ASSERT_TRUE(d.isVisible());
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Last().text, "'//' non è una data valida");
        // The dialog's focus (the window itself gives the focus back to the message box's owner).
        EXPECT_EQ(d.focusWidget(), d.MaskEdit2);
        QTest::keyClicks(d.MaskEdit2, "29/02/2024");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        ASSERT_TRUE(d.isVisible());
        ASSERT_EQ(script.Shown().size(), 2u);
        EXPECT_EQ(script.Last().text, "Data maggiore di fine periodo.");
        EXPECT_EQ(script.Last().type, ui::DialogType::Warning);
        EXPECT_EQ(d.focusWidget(), d.MaskEdit1);
        d.MaskEdit1->selectAll();
        QTest::keyClicks(d.MaskEdit1, "01/02/2024");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    ASSERT_TRUE(confermato);
    EXPECT_EQ(confermato->DataInizio.date(), QDate(2024, 2, 1));
    EXPECT_EQ(confermato->DataFine.date(), QDate(2024, 2, 29));
    EXPECT_EQ(script.Shown().size(), 2u);
}

// A whole date out of order with the other is refused on leaving it, by Tab, Backtab or a click
// on the other date: the warning names it and the user is back in the date with its text
// selected, so that the keys typed next replace it. A click on "&Annulla" and Esc cancel without
// a message, whatever the dates hold.
TEST_F(ImpostaTest, AWholeDateOutOfOrderIsRefusedOnLeavingIt)
{
    SetProfile("Inizio_Ric", QDate(2024, 1, 1));
    SetProfile("Fine_Ric", QDate(2024, 12, 31));
    ui::DialogScript script;
    // `tasto` leaves the date the user is in; returns the warning shown, if any.
    const auto lascia = [&](const std::function<void()> &tasto) {
        const size_t prima = script.Shown().size();
        tasto();
        QApplication::processEvents();
        return script.Shown().size() > prima ? script.Last().text : QString();
    };
    auto confermato = Run([&](TFImposta &d) {
        ASSERT_TRUE(test::Activated(&d));
        d.RadioButton1->setFocus();
        QTest::keyClick(d.RadioButton1, Qt::Key_Down);
        QApplication::processEvents();
        ASSERT_TRUE(d.MaskEdit1->hasFocus());
        QTest::keyClicks(d.MaskEdit1, "01/02/2025");
        EXPECT_EQ(lascia([&] { QTest::keyClick(d.MaskEdit1, Qt::Key_Tab); }),
                  "Data maggiore di fine periodo.");
        EXPECT_EQ(script.Last().type, ui::DialogType::Warning);
        ASSERT_TRUE(d.MaskEdit1->hasFocus());
        EXPECT_EQ(d.MaskEdit1->selectedText(), "01/02/2025");
        // The same by a click on the other date.
        EXPECT_EQ(lascia([&] { QTest::mouseClick(d.MaskEdit2, Qt::LeftButton); }),
                  "Data maggiore di fine periodo.");
        ASSERT_TRUE(d.MaskEdit1->hasFocus());
        EXPECT_EQ(d.MaskEdit1->selectedText(), "01/02/2025");
        QTest::keyClicks(d.MaskEdit1, "01/02/2024");
        EXPECT_EQ(lascia([&] { QTest::keyClick(d.MaskEdit1, Qt::Key_Tab); }), QString());
        ASSERT_TRUE(d.MaskEdit2->hasFocus());
        QTest::keyClicks(d.MaskEdit2, "31/01/2024");
        EXPECT_EQ(lascia([&] { QTest::keyClick(d.MaskEdit2, Qt::Key_Backtab); }),
                  "Data minore di inizio periodo.");
        ASSERT_TRUE(d.MaskEdit2->hasFocus());
        EXPECT_EQ(d.MaskEdit2->selectedText(), "31/01/2024");
        QTest::keyClicks(d.MaskEdit2, "29/02/2024");
        EXPECT_EQ(lascia([&] { QTest::keyClick(d.MaskEdit2, Qt::Key_Backtab); }), QString());
        EXPECT_TRUE(d.MaskEdit1->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ASSERT_TRUE(confermato);
    EXPECT_EQ(confermato->DataInizio.date(), QDate(2024, 2, 1));
    EXPECT_EQ(confermato->DataFine.date(), QDate(2024, 2, 29));
    EXPECT_EQ(script.Shown().size(), 3u) << script.Texts().join('|').toStdString();

    // Ways that pass without a message; the dialog is then left by Esc. A half-typed end whose
    // two year digits would read as 2020 is not yet a date.
    const struct {
        const char *nome;
        bool fine; // typed in the end date, reached by Tab
        const char *digitato;
        Qt::Key tasto; // 0: a click on "&Annulla"
    } uscite[] = {{"a click on Annulla", false, "01/02/2025", Qt::Key(0)},
                  {"Esc", false, "01/02/2025", Qt::Key_Escape},
                  {"Backtab from a date half typed", true, "31/01/20", Qt::Key_Backtab}};
    for (const auto &uscita : uscite) {
        ui::DialogScript nessuno;
        auto annullato = Run([&](TFImposta &d) {
            ASSERT_TRUE(test::Activated(&d));
            QTest::mouseClick(d.RadioButton2, Qt::LeftButton, {}, QPoint(6, d.RadioButton2->height() / 2));
            QApplication::processEvents();
            ASSERT_TRUE(d.MaskEdit1->hasFocus());
            if (uscita.fine) QTest::keyClick(d.MaskEdit1, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QLatin1String(uscita.digitato));
            if (uscita.tasto == Qt::Key(0))
                QTest::mouseClick(d.Button2, Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget(), uscita.tasto);
            QApplication::processEvents();
            if (d.isVisible()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        EXPECT_FALSE(annullato) << uscita.nome;
        EXPECT_TRUE(nessuno.Shown().empty())
            << uscita.nome << ": " << nessuno.Texts().join('|').toStdString();
    }
}

// The addressee is typed by name in the shown dialog: a prefix and Enter choose the customer or
// supplier, and the printed address is the chosen one's.
TEST_F(ImpostaTest, AddresseeIsTypedByName)
{
    Exec("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, CITTA) VALUES (7, 'Bianchi Mario', 'Siena')");
    Exec("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, CITTA) VALUES (8, 'Rossi Anna', 'Prato')");
    Exec("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, CITTA) VALUES (9, 'F9', 'Ferro Spa', 'Pisa')");
    TFImposta dialog(nullptr);
    dialog.show();
    dialog.RadioButton4->click();
    const struct {
        QRadioButton *registro;
        const char *typed;
        int code;
        const char *name, *city;
    } cases[] = {{dialog.RadioButton5, "Ross", 8, "Rossi Anna", "Prato"},
                 {dialog.RadioButton6, "Fer", 9, "Ferro Spa", "Pisa"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        c.registro->click();
        ui::DialogScript script;
        QLineEdit *edit = dialog.DBLookupComboBox2->CodeEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(script.Shown().empty());
        EXPECT_EQ(dialog.DBLookupComboBox2->Value().toInt(), c.code);
        EXPECT_EQ(dialog.DBLookupComboBox2->currentText(), QLatin1String(c.name));
        const printing::OpzioniModulo opzioni = printing::OpzioniModulo::DaImpostazioni();
        EXPECT_TRUE(opzioni.stampaIndirizzo);
        EXPECT_EQ(opzioni.destinatario.value(QStringLiteral("Nominativo")).toString(), QLatin1String(c.name));
        EXPECT_EQ(opzioni.destinatario.value(QStringLiteral("Citta")).toString(), QLatin1String(c.city));
    }
}

TEST_F(ImpostaTest, SlotReactions)
{
    Exec("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (7, 'Bianchi Mario')");
    Exec("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (9, 'F9', 'Ferro Spa')");
    TFImposta dialog(nullptr);

    dialog.RadioButton8->click();
    EXPECT_TRUE(dialog.MaskEdit3->isEnabled());
    dialog.RadioButton7->click();
    EXPECT_FALSE(dialog.MaskEdit3->isEnabled() || dialog.Label4->isEnabled());
    EXPECT_EQ(dialog.MaskEdit3->text(), "00.00");
    EXPECT_EQ(dialog.MaskEdit4->text(), "24.00");

    // The partner: the current row of the shared customers or suppliers, 0 when no address.
    EXPECT_FALSE(dialog.GroupBox3->isEnabled());
    dialog.RadioButton4->click();
    EXPECT_TRUE(dialog.GroupBox3->isEnabled());
    EXPECT_EQ(dialog.DBLookupComboBox2->Value().toInt(), 7);
    EXPECT_EQ(dialog.DBLookupComboBox2->currentText(), "Bianchi Mario");
    dialog.RadioButton6->click();
    EXPECT_EQ(dialog.DBLookupComboBox2->ListSource(), m_dati->Fornitori);
    EXPECT_EQ(dialog.DBLookupComboBox2->currentText(), "Ferro Spa");
    dialog.RadioButton3->click();
    EXPECT_FALSE(dialog.GroupBox3->isEnabled());
    EXPECT_EQ(dialog.DBLookupComboBox2->Value().toInt(), 0);

    // The text-file option only under its own caption.
    dialog.CheckBox3->setChecked(true);
    EXPECT_FALSE(dialog.Edit1->isHidden());
    EXPECT_EQ(dialog.Edit1->text(), "c:\\meseout.txt");
    dialog.CheckBox3->setChecked(false);
    EXPECT_TRUE(dialog.Edit1->isHidden());
    dialog.CheckBox3->setText("Stampa rapporto statistico presenze");
    dialog.CheckBox3->setChecked(true);
    EXPECT_TRUE(dialog.Edit1->isHidden());
}

TEST_F(ImpostaTest, LookupsRepointedByCallers)
{
    Exec("INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (4, 'A4', 'Verdi Luca')");
    Exec("INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (3, 'A3', 'Neri Anna')");
    Exec("INSERT INTO EDITORI (COD_EDI, EDITORE) VALUES ('ZAN', 'Zanichelli')");
    Exec("INSERT INTO MASTRI (COD_MAS, DES_MAS) VALUES (10, 'Banche')");
    Exec("INSERT INTO MASTRI (COD_MAS, DES_MAS) VALUES (20, 'Cassa')");
    Exec("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (101, 10, 'Banca Popolare')");
    Exec("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (102, 10, 'Cassa Rurale')");
    Exec("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (201, 20, 'Cassa contanti')");

    // Agents, as the "Scadenze Agenti" command sets it up: F4 lists them by name.
    auto agenti = Run(
        [](TFImposta &d) {
            EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheet3);
            EXPECT_EQ(d.DBLookupComboBox1->Text(), "");
            QTest::keyClick(d.DBLookupComboBox1->CodeEdit(), Qt::Key_F4);
            QListWidget *list = d.DBLookupComboBox1->List();
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->item(0)->text(), "Neri Anna  (3)");
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            d.Button1->click();
        },
        [](TFImposta &d) {
            d.SetTabVisible(d.TabSheet3, true);
            d.PageControl1->setCurrentWidget(d.TabSheet3);
            d.GroupBox2->setTitle(" Agente ");
            d.Query1->SetSQL(QStringList{"select cod_cli,nominativo from agenti", "order by nominativo"});
            d.Query1->Open();
            d.DBLookupComboBox1->SetKeyField(QString());
            d.DBLookupComboBox1->SetListField(QString());
            d.DBLookupComboBox1->SetListSource(d.Query1);
            d.DBLookupComboBox1->SetListField("Nominativo");
            d.DBLookupComboBox1->SetKeyField("Cod_Cli");
            d.DBLookupComboBox1->SetKeyValue(0);
        });
    ASSERT_TRUE(agenti);
    EXPECT_EQ(agenti->DBLookupComboBox1->KeyValue().toInt(), 4);
    EXPECT_EQ(agenti->DBLookupComboBox1->Text(), "Verdi Luca");
    EXPECT_EQ(agenti->Query1->FieldByName("Nominativo").AsString(), "Verdi Luca");
    // Emptying the code chooses nothing again: the key preset for that. The dialog is shown
    // again, as the clerk types into it (keys reaching a closed dialog go to its owner).
    agenti->show();
    QLineEdit *codice = agenti->DBLookupComboBox1->CodeEdit();
    codice->selectAll();
    QTest::keyClick(codice, Qt::Key_Delete);
    QTest::keyClick(codice, Qt::Key_Return);
    EXPECT_EQ(agenti->DBLookupComboBox1->KeyValue(), 0);
    EXPECT_EQ(agenti->DBLookupComboBox1->Text(), "");
    agenti.reset();

    // Sub-accounts of the group the caller placed Table1 on, whichever group that is when the
    // user types: another group's sub-account is not found.
    TFImposta conti(nullptr);
    conti.Table1->Open();
    ASSERT_TRUE(conti.Table1->Locate("Cod_Mas", 10));
    conti.Table2->Open();
    conti.DBLookupComboBox1->SetList(conti.Table2, "Cod_Sub", "Sottoconto");
    conti.DBLookupComboBox1->SetKeyValue(0);
    conti.show();
    QLineEdit *sottoconto = conti.DBLookupComboBox1->CodeEdit();
    QTest::keyClick(sottoconto, Qt::Key_F4);
    ASSERT_NE(conti.DBLookupComboBox1->List(), nullptr);
    EXPECT_EQ(conti.DBLookupComboBox1->List()->count(), 2);
    QTest::keyClick(conti.DBLookupComboBox1->List(), Qt::Key_Escape);
    {
        ui::DialogScript script;
        QTest::keyClicks(sottoconto, "201");
        QTest::keyClick(sottoconto, Qt::Key_Return);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown().front().text, "Codice non trovato: 201");
        EXPECT_EQ(conti.DBLookupComboBox1->KeyValue(), 0);
    }
    conti.Table1->Locate("Cod_Mas", 20);
    sottoconto->clear();
    QTest::keyClicks(sottoconto, "201");
    QTest::keyClick(sottoconto, Qt::Key_Return);
    EXPECT_EQ(conti.DBLookupComboBox1->KeyValue().toInt(), 201);
    EXPECT_EQ(conti.DBLookupComboBox1->Text(), "Cassa contanti");

    // Publishers: Delete clears to the empty key, on either of the two lookups.
    TFImposta editori(nullptr);
    editori.Query1->Open();
    editori.DBLookupComboBox1->SetList(editori.Query1, "Cod_Edi", "Editore");
    editori.DBLookupComboBox1->SetKeyValue("ZAN");
    EXPECT_EQ(editori.DBLookupComboBox1->Text(), "Zanichelli");
    QTest::keyClick(editori.DBLookupComboBox3, Qt::Key_Delete);
    EXPECT_EQ(editori.DBLookupComboBox1->KeyValue(), QString());
    EXPECT_EQ(editori.DBLookupComboBox1->Text(), "");
    editori.DBLookupComboBox4->SetKeyValue(3);
    QTest::keyClick(editori.DBLookupComboBox4, Qt::Key_Delete);
    EXPECT_EQ(editori.DBLookupComboBox4->KeyValue(), 0);
}

} // namespace

// The pick-up date and times of the carrier's delivery list, as its command shows them: the dialog
// opens in the date with its text selected, and a date or time that is none keeps the dialog open
// in that field, text selected, so that the keys typed next replace it.
TEST_F(ImpostaTest, APickUpDateOrTimeThatIsNoneKeepsTheDialogOpenInItsField)
{
    ui::DialogScript script;
    auto confermato = Run(
        [&](TFImposta &d) {
            ASSERT_TRUE(test::Activated(&d));
            ASSERT_TRUE(d.MaskEdit5->hasFocus());
            EXPECT_EQ(d.MaskEdit5->selectedText(), d.MaskEdit5->text());
            QTest::keyClicks(d.MaskEdit5, "32132026");
            QTest::keyClick(d.MaskEdit5, Qt::Key_Return);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(script.Last().text, "'32/13/2026' non è una data valida");
            EXPECT_TRUE(d.MaskEdit5->hasFocus());
            EXPECT_EQ(d.MaskEdit5->selectedText(), d.MaskEdit5->text());
            QTest::keyClicks(d.MaskEdit5, "17122026");
            d.RadioButton8->click();
            d.MaskEdit3->setText("20.00");
            d.MaskEdit4->setText("25.00");
            d.Button1->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(script.Last().text, "'25.00' non è un orario valido");
            EXPECT_TRUE(d.MaskEdit4->hasFocus());
            EXPECT_EQ(d.MaskEdit4->selectedText(), d.MaskEdit4->text());
            QTest::keyClicks(d.MaskEdit4, "2230");
            QTest::keyClick(d.MaskEdit4, Qt::Key_Return);
        },
        [](TFImposta &d) {
            d.SetTabVisible(d.TabSheet1, false);
            d.SetTabVisible(d.TabSheet3, true);
            d.SetTabVisible(d.TabSheet4, true);
            d.PageControl1->setCurrentWidget(d.TabSheet4);
        });
    ASSERT_TRUE(confermato);
    EXPECT_EQ(confermato->MaskEdit5->text(), "17/12/2026");
    EXPECT_EQ(confermato->MaskEdit4->text(), "22.30");
}
