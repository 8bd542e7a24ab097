// The article form and the article picker as windows: "&Trova..." settling an edit first, the
// messages of "&Conferma", the picker's calling protocols, and the main-window commands.

#include "ArticoliFixture.h"

#include "app/ApertureArticolo.h"
#include "app/Commands.h"
#include "masterdata/Articoli.h"
#include "masterdata/ArticoliRegole.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RArticoliRicerca.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/Imposta.h"
#include "printing/RDialog.h"
#include "shell/Forms.h"
#include "support/ActiveWindow.h"
#include "support/Mouse.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <tuple>

namespace {

class ArticoliFormTest : public test::ArticoliTest {
protected:
    void SetUp() override
    {
        ArticoliTest::SetUp();
        Articolo(1, QStringLiteral("M100"), QStringLiteral("MARTELLO 500G"), 1);
        Codice(10, 1, QStringLiteral("X-100"), QStringLiteral("<Standard>"), 1);
        Articolo(2, QStringLiteral("C100"), QStringLiteral("CACCIAVITE"), 1);
        Codice(20, 2, QStringLiteral("C-100"), QStringLiteral("<Standard>"), 2);
    }
    QString DescrizioneSalvata(int codArt)
    {
        return Committed(QStringLiteral("SELECT DESCRIZ FROM ARTICOLI WHERE COD_ART = ?"), {codArt})
            .toString();
    }
};

TEST_F(ArticoliFormTest, TrovaSettlesTheEditFirstWithEachAnswer)
{
    struct Case {
        int answer;
        bool pickerShown;
        const char *saved;
    } const cases[] = {
        {ui::mrYes, true, "MARTELLO NUOVO"},
        {ui::mrNo, true, "MARTELLO 500G"},
        {ui::mrCancel, false, "MARTELLO 500G"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        auto *form = new TFArticoli(nullptr);
        form->Posiziona(1);
        ShowActive(form);
        ASSERT_EQ(form->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger(), 1);
        form->Table1->Edit();
        form->Table1->FieldByName(QStringLiteral("DESCRIZ")).SetAsString(QStringLiteral("MARTELLO NUOVO"));

        ui::DialogScript script;
        script.Answer(c.answer);
        ui::ModalDriver driver;
        if (c.pickerShown) {
            // The search chooses the screwdriver.
            driver.Expect<TRArticoli>([](TRArticoli &picker) {
                picker.Edit1->setText(QStringLiteral("C1"));
                picker.ComboBox1->setCurrentIndex(int(masterdata::CampoRicerca::CodiceArticolo));
                picker.IniziaClick();
            });
        }
        form->TrovaClick();
        EXPECT_EQ(script.Last().text, masterdata::kConfermaVariazioni);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(DescrizioneSalvata(1), QLatin1String(c.saved));
        if (c.pickerShown) {
            EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger(), 2);
            EXPECT_EQ(form->Table1->State(), db::DataSetState::Browse);
        } else {
            EXPECT_EQ(form->Table1->State(), db::DataSetState::Edit); // Cancel stays on the edit
            form->AnnullaClick();
        }
        form->EsciClick();
        m_observer.varnetica->ExecSQL(
            QStringLiteral("UPDATE ARTICOLI SET DESCRIZ = 'MARTELLO 500G' WHERE COD_ART = 1"));
    }
}

TEST_F(ArticoliFormTest, ConfermaShowsWhatIsMissingAndKeepsTheEdit)
{
    Setting(QStringLiteral("SEGNALAFORNITORE"), QStringLiteral("S"));
    auto *form = new TFArticoli(nullptr);
    ShowActive(form);
    form->Nuovo();
    ASSERT_EQ(form->Table1->State(), db::DataSetState::Insert);
    ui::DialogScript script;
    EXPECT_FALSE(form->ConfermaClick());
    EXPECT_EQ(script.Last().text, masterdata::kDescrizioneMancante);
    EXPECT_EQ(form->Table1->State(), db::DataSetState::Insert);

    form->Table1->FieldByName(QStringLiteral("DESCRIZ")).SetAsString(QStringLiteral("PINZA"));
    form->Table1->FieldByName(QStringLiteral("ID_ART")).SetAsString(QStringLiteral("P1"));
    EXPECT_FALSE(form->ConfermaClick());
    EXPECT_EQ(script.Last().text, masterdata::kRepartoMancante);

    form->Table1->FieldByName(QStringLiteral("COD_REP")).SetAsInteger(1);
    EXPECT_FALSE(form->ConfermaClick());
    EXPECT_EQ(script.Last().text, masterdata::kFornitoreMancante);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabAcquisto);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI WHERE ID_ART = 'P1'")).toInt(), 1);
}

TEST_F(ArticoliFormTest, ForwardAndBackCycleEveryPage)
{
    auto *form = new TFArticoli(nullptr);
    form->Posiziona(1);
    ShowActive(form);
    QTabWidget &pagine = *form->PageControl1;
    const int count = pagine.count();
    ASSERT_GT(count, 4); // the satellite pages follow "Avanzate"
    pagine.setCurrentIndex(0);
    QStringList avanti;
    for (int i = 0; i < count; ++i) {
        QTest::mouseClick(form->BitBtnAvanti, Qt::LeftButton);
        avanti << pagine.tabText(pagine.currentIndex());
    }
    EXPECT_EQ(avanti.last(), QStringLiteral("Anagrafica")) << avanti.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(avanti.contains(QStringLiteral("Annotazioni")));
    EXPECT_EQ(avanti.size(), QSet<QString>(avanti.begin(), avanti.end()).size()) << "every page once";
    QStringList indietro;
    for (int i = 0; i < count; ++i) {
        QTest::mouseClick(form->BitBtnIndietro, Qt::LeftButton);
        indietro << pagine.tabText(pagine.currentIndex());
    }
    EXPECT_EQ(indietro.first(), QStringLiteral("Annotazioni"));
    EXPECT_EQ(indietro.last(), QStringLiteral("Anagrafica"));
    form->EsciClick();
}

TEST_F(ArticoliFormTest, PackageAndMinimumStockAreRefusedAsTypedAndALongTextIsQuotedShort)
{
    auto *form = new TFArticoli(nullptr);
    form->Posiziona(1);
    ShowActive(form);
    const auto campo = [form](const char *nome) -> ui::DBEdit * {
        for (ui::DBEdit *edit : form->findChildren<ui::DBEdit *>())
            if (edit->GetField() != nullptr && edit->GetField()->DataSet() == form->Table1 &&
                edit->GetField()->FieldName().compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
                return edit;
        return nullptr;
    };
    ui::DBEdit *confezione = campo("CONFEZIONE");
    ui::DBEdit *scorta = campo("SCORTAMIN");
    ASSERT_TRUE(confezione && scorta);
    QTest::keyClick(form, Qt::Key_F3); // "Modifica"
    ASSERT_EQ(form->Table1->State(), db::DataSetState::Edit);

    struct Case {
        ui::DBEdit *edit;
        QString typed;
        QString message;
    } const cases[] = {
        {confezione, QStringLiteral("-5"), masterdata::kConfezioneNonPositiva},
        {confezione, QStringLiteral("0"), masterdata::kConfezioneNonPositiva},
        {confezione, QStringLiteral("100000000000000000000000000"), masterdata::kConfezioneEccessiva}, // 1e26
        {scorta, QStringLiteral("-1"), masterdata::kScortaNegativa},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ui::DialogScript script;
        c.edit->setFocus();
        c.edit->selectAll();
        QTest::keyClicks(c.edit, c.typed);
        QTest::keyClick(c.edit, Qt::Key_Tab);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_TRUE(script.Last().text.endsWith(c.message)) << script.Last().text.toStdString();
        // The refused text stays for the user to correct.
        c.edit->selectAll();
        QTest::keyClicks(c.edit, QStringLiteral("6"));
        QTest::keyClick(c.edit, Qt::Key_Tab);
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    // A text too long for its column (the box stops typing at the width, text set by a program
    // does not) is refused quoting only its start.
    const QString lungo = QStringLiteral("TRAPANO A PERCUSSIONE ").repeated(14);
    try {
        form->Table1->FieldByName(QStringLiteral("DESCRIZ")).SetAsString(lungo);
        ADD_FAILURE() << "a text of 308 characters was taken";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Il testo 'TRAPANO A PERCUSSION…' è troppo lungo per il campo "
                                 "'Descrizione Prodotto': al massimo 40 caratteri."));
    }
    // What an article can have is taken and confirmed.
    confezione->setFocus();
    confezione->selectAll();
    QTest::keyClicks(confezione, QStringLiteral("2,5"));
    scorta->setFocus();
    scorta->selectAll();
    QTest::keyClicks(scorta, QStringLiteral("0"));
    QTest::keyClick(scorta, Qt::Key_Tab);
    QTest::mouseClick(form->BitBtnConferma, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(
        Committed(QStringLiteral("SELECT CONFEZIONE FROM ARTICOLI WHERE COD_ART = 1")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 1")).toDouble(),
                     0);
    form->EsciClick();
}

TEST_F(ArticoliFormTest, PickerProtocolsAndItsMessage)
{
    Preferito(QStringLiteral("CompattaRicerca"), true);
    QWidget caller;
    {
        // Pre-filled: a code that identifies one row is taken without showing anything.
        TRArticoli picker(&caller);
        picker.Edit1->setText(QStringLiteral("C-1"));
        picker.ComboBox1->setCurrentIndex(int(masterdata::CampoRicerca::CodiceProdotto));
        picker.Ricerca();
        ASSERT_FALSE(picker.SceltaManuale());
        ASSERT_EQ(picker.GrigliaRisultato(), 1);
        picker.DBGrid1DblClick();
        EXPECT_EQ(picker.CodArtScelto(), 2);
        EXPECT_EQ(picker.CodAltScelto(), 20);
        EXPECT_FALSE(picker.isVisible());
    }
    {
        // Interactive: nothing typed is refused before any search.
        TRArticoli picker(&caller);
        ui::DialogScript script;
        picker.IniziaClick();
        EXPECT_EQ(script.Last().text, masterdata::kNessunValore);
        EXPECT_EQ(picker.GrigliaRisultato(), 0);
    }
    {
        // A workstation with no search field: a typed text is not searched in a field the user
        // cannot see; the user is told to choose one, and the field chosen by keys is searched.
        Preferito(QStringLiteral("RicercaA"), QString());
        TRArticoli picker(&caller);
        picker.show();
        ASSERT_TRUE(test::Activated(&picker));
        ASSERT_EQ(picker.ComboBox1->currentIndex(), -1);
        ui::DialogScript script;
        QTest::keyClicks(picker.Edit1, QStringLiteral("MART"));
        QTest::mouseClick(picker.BitBtnInizia, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{masterdata::kNessunCampo});
        EXPECT_EQ(QApplication::focusWidget(), picker.ComboBox1);
        EXPECT_EQ(picker.GrigliaRisultato(), 0);
        EXPECT_EQ(picker.Edit1->text(), QStringLiteral("MART"));
        picker.ComboBox1->setCurrentIndex(0);
        QTest::keyClick(picker.ComboBox1, Qt::Key_Down); // "Descrizione"
        ASSERT_EQ(picker.ComboBox1->currentText(), QStringLiteral("Descrizione"));
        QTest::mouseClick(picker.BitBtnInizia, Qt::LeftButton);
        EXPECT_GT(picker.GrigliaRisultato(), 0);
        picker.close();
    }
    {
        // A search that finds nothing says what it looked for and in which field.
        TRArticoli picker(&caller);
        picker.show();
        picker.ComboBox1->setCurrentIndex(int(masterdata::CampoRicerca::Descrizione));
        QTest::keyClicks(picker.Edit1, QStringLiteral("ZZZQ"));
        QTest::mouseClick(picker.BitBtnInizia, Qt::LeftButton);
        EXPECT_TRUE(picker.SceltaManuale());
        QStringList shown;
        for (const QLabel *label : picker.findChildren<QLabel *>())
            if (label->isVisible() && label->text().startsWith(QStringLiteral("Nessun articolo")))
                shown << label->text();
        EXPECT_EQ(shown, QStringList{QStringLiteral(
                             "Nessun articolo trovato cercando \"ZZZQ\" in \"Descrizione\".")});
        picker.close();
    }
    {
        // "Ricerca Articoli" remembers the field used last for the workstation.
        Preferito(QStringLiteral("ProponiUltimo"), true);
        TRArticoli picker(&caller);
        picker.ComboBox1->setCurrentIndex(int(masterdata::CampoRicerca::Descrizione));
        picker.ChiudiClick();
    }
    TRArticoli next(&caller);
    EXPECT_EQ(next.ComboBox1->currentText(), QStringLiteral("Descrizione"));
    EXPECT_EQ(next.CodArtScelto(), 0);
}

TEST_F(ArticoliFormTest, MainWindowCommandsOpenTheFormAndTheListOfChangedArticles)
{
    masterdata::RegisterArticleForms();
    shell::RegisterForms(); // the report commands of the main window
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    ASSERT_TRUE(registry.Available(app::Command::Articoli));
    ASSERT_TRUE(registry.Available(app::Command::ListaArticoliInseriti));
    QWidget main;
    std::unique_ptr<QWidget> form(registry.Find(app::Command::Articoli)->create(&main));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Anagrafica Articoli"));
    form.reset();

    ui::ModalDriver driver;
    driver.Expect<TFImposta>([](TFImposta &dialog) {
        EXPECT_TRUE(dialog.MaskEdit1->isEnabled());
        EXPECT_TRUE(dialog.MaskEdit2->isHidden());
        dialog.MaskEdit1->setText(QStringLiteral("01/02/2026"));
        dialog.Button1Click();
    });
    driver.Expect<TQRDialog>([](TQRDialog &manager) {
        EXPECT_EQ(manager.CodiceReport, 52);
        EXPECT_EQ(manager.Label2->text(), QStringLiteral("Variazioni dal 01/02/2026"));
        manager.reject();
    });
    registry.Find(app::Command::ListaArticoliInseriti)->run(&main);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// A new article with its sale price and no code row: after "&Conferma" the grid of "Listino
// Vendita" shows the price stored.
TEST_F(ArticoliFormTest, ASalePriceConfirmedWithANewArticleStaysOnScreen)
{
    auto *form = new TFArticoli(nullptr);
    ShowActive(form);
    form->Nuovo();
    form->Table1->FieldByName(QStringLiteral("DESCRIZ")).SetAsString(QStringLiteral("PINZA"));
    form->Table1->FieldByName(QStringLiteral("ID_ART")).SetAsString(QStringLiteral("P1"));
    form->Table1->FieldByName(QStringLiteral("COD_REP")).SetAsInteger(1);
    form->PageControl1->setCurrentWidget(form->TabVendita);
    form->Table3->Append();
    form->Table3->FieldByName(QStringLiteral("PREZZOIE")).SetAsFloat(12.5);
    ui::DialogScript script;
    QTest::mouseClick(form->BitBtnConferma, Qt::LeftButton);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM LISTCLI l JOIN ARTICOLI a ON a.COD_ART = "
                                       "l.COD_ART WHERE a.ID_ART = 'P1'"))
                  .toInt(),
              1);
    ASSERT_EQ(form->DBGrid2->model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(form->Table3->FieldByName(QStringLiteral("PREZZOIE")).AsFloat(), 12.5);
    form->EsciClick();
}

// With CreaCodice "N" the article's code is typed. "Duplica" (Ctrl+D) leaves its copy in insert
// with the focus in "Codice Interno"; "&Conferma" without the code is refused naming that field,
// with the focus put back there and nothing stored; typed, the copy is stored under it.
TEST_F(ArticoliFormTest, AnArticleIsNotStoredWithoutItsCode)
{
    auto *form = new TFArticoli(nullptr);
    form->Posiziona(1);
    ShowActive(form);
    QWidget *codice = ui::BoundControl(*form, *form->Table1, QStringLiteral("ID_ART"));
    ASSERT_NE(codice, nullptr);
    auto articoli = [this] { return Committed(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI")).toInt(); };
    const int prima = articoli();

    QTest::keyClick(form, Qt::Key_D, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(form->Table1->State(), db::DataSetState::Insert);
    EXPECT_EQ(QApplication::focusWidget(), codice);
    EXPECT_EQ(articoli(), prima);
    {
        ui::DialogScript script;
        QTest::mouseClick(form->BitBtnConferma, Qt::LeftButton);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Il campo 'Codice Interno' deve avere un valore.")});
    }
    EXPECT_EQ(QApplication::focusWidget(), codice);
    EXPECT_EQ(form->Table1->State(), db::DataSetState::Insert);
    EXPECT_EQ(articoli(), prima);

    QTest::keyClicks(codice, QStringLiteral("M200"));
    {
        ui::DialogScript script;
        QTest::mouseClick(form->BitBtnConferma, Qt::LeftButton);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(Committed(QStringLiteral("SELECT DESCRIZ FROM ARTICOLI WHERE ID_ART = 'M200'")).toString(),
              QStringLiteral("MARTELLO 500G"));
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI WHERE ID_ART IS NULL")).toInt(), 0);
    form->EsciClick();
}

} // namespace

TEST_F(ArticoliFormTest, TabLeavesEachListForTheFieldTypedNext)
{
    auto *form = new TFArticoli(nullptr);
    form->Posiziona(1);
    ShowActive(form);
    struct Case {
        QWidget *page;
        ui::DBGrid *grid;
        QWidget *next;
    } const cases[] = {
        {form->TabAcquisto, form->DBGrid1, form->DBEditIdFor},
        {form->TabVendita, form->DBGrid2, form->DBEditListino},
        {form->TabAvanzate, form->DBGrid3, form->ComboOrdina},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.next->objectName().toStdString());
        form->PageControl1->setCurrentWidget(c.page);
        c.grid->setFocus();
        ASSERT_TRUE(c.grid->hasFocus());
        QTest::keyClick(c.grid, Qt::Key_Tab);
        EXPECT_TRUE(c.next->hasFocus());
    }
    form->EsciClick();
}

// The note of an article shown but not being edited is read-only: Ctrl+A and Ctrl+C there select
// and copy it, while Ctrl+C from the code rows' grid still opens the purchase guide.
TEST_F(ArticoliFormTest, AReadOnlyNoteKeepsItsCopyKeysAndTheGridTheFormsCtrlC)
{
    Exec(QStringLiteral("UPDATE ARTICOLI SET NOTE = 'Fragile' WHERE COD_ART = 1"));
    int guide = 0;
    app::ApertureArticolo::Confronta = [&guide](QWidget *, int, const QString &, const QString &, double) {
        ++guide;
    };
    auto *form = new TFArticoli(nullptr);
    form->Posiziona(1);
    ShowActive(form);
    form->PageControl1->setCurrentWidget(form->TabAnnotazioni);
    auto *note =
        qobject_cast<QPlainTextEdit *>(ui::BoundControl(*form, *form->Table1, QStringLiteral("NOTE")));
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isReadOnly());
    QApplication::clipboard()->clear();
    note->setFocus();
    QTest::keyClick(note, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(note, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Fragile"));
    EXPECT_EQ(guide, 0);

    form->PageControl1->setCurrentWidget(form->TabAcquisto);
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(guide, 1);
    form->EsciClick();
    app::ApertureArticolo::Confronta = {};
}

// The wheel over a drop-down of the article being edited, which the user has not gone into,
// changes neither the article nor the focus; in the box the user clicked into it chooses.
TEST_F(ArticoliFormTest, TheWheelChangesOnlyTheBoxTheUserWentInto)
{
    auto *form = new TFArticoli(nullptr);
    form->Posiziona(1);
    ShowActive(form);
    form->Table1->Edit();
    QWidget *descrizione = ui::BoundControl(*form, *form->Table1, QStringLiteral("DESCRIZ"));
    ASSERT_NE(descrizione, nullptr);
    for (const char *campo : {"COD_IMB", "COD_MIS", "COD_REP"}) {
        SCOPED_TRACE(campo);
        auto *box = qobject_cast<QComboBox *>(ui::BoundControl(*form, *form->Table1, QLatin1String(campo)));
        ASSERT_NE(box, nullptr);
        ASSERT_GE(box->count(), 2);
        descrizione->setFocus();
        const QVariant prima = form->Table1->FieldByName(QLatin1String(campo)).Value();
        // Towards a row the box has.
        test::Wheel(box, box->currentIndex() > 0 ? 1 : -1);
        EXPECT_EQ(form->Table1->FieldByName(QLatin1String(campo)).Value(), prima);
        EXPECT_TRUE(descrizione->hasFocus());
    }
    auto *imballo =
        qobject_cast<QComboBox *>(ui::BoundControl(*form, *form->Table1, QStringLiteral("COD_IMB")));
    QTest::mouseClick(imballo, Qt::LeftButton);
    imballo->hidePopup();
    ASSERT_TRUE(imballo->hasFocus());
    const int scelto = imballo->currentIndex();
    test::Wheel(imballo, scelto == 0 ? -1 : 1);
    EXPECT_NE(imballo->currentIndex(), scelto);
    form->AnnullaClick();
    form->EsciClick();
}

// Delete in the code row's supplier and offer date, and in the sale row's promotion, empties
// those rows' own fields, also while the article itself is being edited.
TEST_F(ArticoliFormTest, DeleteEmptiesTheSupplierOfferDateAndPromotionOfTheirRows)
{
    Exec(QStringLiteral(
        "INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO) VALUES (7, 'Estate', '2026-06-01')"));
    Exec(QStringLiteral("UPDATE LISTFOR SET DATAVAL = '2030-01-31' WHERE COD_ALT = 10"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, COD_ALT, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, "
                        "PREZZOIC) VALUES (1, 10, 1, '', 7, 'EUR', 10, 12.2)"));
    auto *form = new TFArticoli(nullptr);
    form->Posiziona(1);
    ShowActive(form);
    const auto campo = [form](QWidget *w) -> QString {
        if (auto *e = qobject_cast<ui::DBEdit *>(w))
            return e->GetField() ? e->GetField()->FieldName() : QString();
        if (auto *c = qobject_cast<ui::DBComboBox *>(w))
            return c->GetField() ? c->GetField()->FieldName() : QString();
        return {};
    };
    const auto controllo = [&](QWidget *pagina, const char *nome) -> QWidget * {
        for (QWidget *w : pagina->findChildren<QWidget *>())
            if (campo(w).compare(QLatin1String(nome), Qt::CaseInsensitive) == 0) return w;
        return nullptr;
    };
    form->Table1->Edit();
    form->PageControl1->setCurrentWidget(form->TabAcquisto);
    form->Table2->Edit();
    for (const char *nome : {"COD_FOR", "DATAVAL"}) {
        SCOPED_TRACE(nome);
        QWidget *box = controllo(form->TabAcquisto, nome);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_TRUE(form->Table2->FieldByName(QLatin1String(nome)).IsNull());
    }
    form->PageControl1->setCurrentWidget(form->TabVendita);
    form->Table3->Edit();
    QWidget *promozione = controllo(form->TabVendita, "COD_PER");
    ASSERT_NE(promozione, nullptr);
    promozione->setFocus();
    QTest::keyClick(promozione, Qt::Key_Delete);
    EXPECT_EQ(form->Table3->FieldByName(QStringLiteral("COD_PER")).Value(), QVariant(0));
    QTest::mouseClick(form->BitBtnConferma, Qt::LeftButton);
    EXPECT_TRUE(Committed(QStringLiteral("SELECT COD_FOR FROM LISTFOR WHERE COD_ALT = 10")).isNull());
    EXPECT_TRUE(Committed(QStringLiteral("SELECT DATAVAL FROM LISTFOR WHERE COD_ALT = 10")).isNull());
    EXPECT_EQ(Committed(QStringLiteral("SELECT COD_PER FROM LISTCLI WHERE COD_ART = 1")).toInt(), 0);
    form->EsciClick();
}

// Ins on "Listino Vendita" proposes a list number in "Listino", where the keyboard goes: it is
// selected, so that the number typed replaces it.
TEST_F(ArticoliFormTest, TheListNumberTypedAfterInsReplacesTheOneProposed)
{
    auto *form = new TFArticoli(nullptr);
    form->Posiziona(1);
    ShowActive(form);
    form->PageControl1->setCurrentWidget(form->TabVendita);
    form->DBGrid2->setFocus();
    QTest::keyClick(form->DBGrid2, Qt::Key_Insert);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), form->DBEditListino);
    ASSERT_FALSE(form->DBEditListino->text().isEmpty());
    // The list after the last one the company holds: the only new list a sale row may open.
    const int nuovo = Committed(QStringLiteral("SELECT COALESCE(MAX(LISTINO), 0) + 1 FROM LISTCLI")).toInt();
    ui::DialogScript script;
    QTest::keyClicks(form->DBEditListino, QString::number(nuovo));
    QTest::keyClick(form->DBEditListino, Qt::Key_Tab);
    QTest::mouseClick(form->BitBtnConferma, Qt::LeftButton);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Committed(QStringLiteral("SELECT MAX(LISTINO) FROM LISTCLI WHERE COD_ART = 1")).toInt(), nuovo);
    form->EsciClick();
}

// A code row deleted from "Listino Acquisto" (Ctrl+Del, confirmed) takes along, in the transaction
// "&Conferma" commits, the sale rows priced on it; the sale rows of the article's other code row stay.
TEST_F(ArticoliFormTest, ACodeRowDeletedTakesItsSaleRowsAlong)
{
    Codice(11, 1, QStringLiteral("X-101"), QStringLiteral("<Standard>"), 1);
    for (int codAlt : {10, 11})
        Exec(QStringLiteral(
                 "INSERT INTO LISTCLI (COD_ART, COD_ALT, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, "
                 "PREZZOIC) VALUES (1, ?, ?, '', 0, 'EUR', 10, 12.2)"),
             {codAlt, codAlt == 10 ? 1 : 2});
    auto *form = new TFArticoli(nullptr);
    form->Posiziona(1);
    ShowActive(form);
    form->PageControl1->setCurrentWidget(form->TabAcquisto);
    ASSERT_TRUE(form->Table2->Locate(QStringLiteral("COD_ALT"), 10));
    form->DBGrid1->setFocus();
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        QTest::keyClick(form->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Eliminare il record?")});
    }
    QTest::mouseClick(form->BitBtnConferma, Qt::LeftButton);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE COD_ALT = 10")).toInt(), 0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_ALT = 10")).toInt(), 0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_ALT = 11")).toInt(), 1);
    form->EsciClick();
}

// Moving to another article shows the markups of its own sale rows over its own last cost, not
// over the cost of the article shown before (the navigator's arrows, the "% Ultimo" column).
TEST_F(ArticoliFormTest, TheMarkupFollowsTheArticleMovedTo)
{
    Preferito(QStringLiteral("PrezziFiniti"), true);
    Exec(QStringLiteral("UPDATE CODMAG SET MOLTIPLICATORE = 1 WHERE ID_MAG = 'ACQ'"));
    Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DATADOC) "
                        "VALUES (1, 1, 'Fornitori', 1, '2026-01-10')"));
    // Last cost 2 for the hammer (1) and 8 for the screwdriver (2); sale prices 3 and 10.
    for (const auto &[seriemag, codArt, codAlt, costo, prezzo] :
         {std::tuple{1, 1, 10, 2.0, 3.0}, std::tuple{2, 2, 20, 8.0, 10.0}}) {
        Exec(QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, "
                            "ID_MAG, MAGAZZINO, COLLI, CONFEZIONE, UNITARIOIE, CALCOLA, DIVISA) "
                            "VALUES (?, 1, ?, ?, 'ACQ', 1, 1, 1, ?, 'S', 'EUR')"),
             {seriemag, codArt, codAlt, costo});
        Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, "
                            "PREZZOIC) VALUES (?, 1, '', 0, 'EUR', ?, ?)"),
             {codArt, prezzo, prezzo * 1.22});
    }
    auto *form = new TFArticoli(nullptr);
    form->Posiziona(2);
    ShowActive(form);
    form->PageControl1->setCurrentWidget(form->TabVendita);
    // The figure as the grid shows it.
    QAbstractItemModel *righe = form->DBGrid2->model();
    int colonna = -1;
    for (int c = 0; c < righe->columnCount(); ++c)
        if (righe->headerData(c, Qt::Horizontal).toString() == QStringLiteral("% Ultimo")) colonna = c;
    ASSERT_GE(colonna, 0);
    const auto ricarico = [righe, colonna] {
        return QLocale(QLocale::Italian).toDouble(righe->index(0, colonna).data().toString());
    };
    EXPECT_DOUBLE_EQ(ricarico(), 25);
    struct Passo {
        ui::NavButton pulsante;
        int codArt;
        double ricarico;
    } const passi[] = {{ui::NavButton::Next, 1, 50}, {ui::NavButton::Prior, 2, 25}};
    for (const Passo &p : passi) {
        form->PageControl1->setCurrentWidget(form->TabAnagrafica);
        QTest::mouseClick(form->Editor()->Navigator()->Button(p.pulsante), Qt::LeftButton);
        form->PageControl1->setCurrentWidget(form->TabVendita);
        QApplication::processEvents();
        ASSERT_EQ(form->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger(), p.codArt);
        EXPECT_DOUBLE_EQ(ricarico(), p.ricarico) << p.codArt;
    }
    form->EsciClick();
}

namespace {

// A department confirmed at another workstation while this one runs is in the department list
// of the next article form: the shared code tables are read again when a form lists them.
TEST_F(ArticoliFormTest, ADepartmentAddedAtAnotherWorkstationIsInTheNextFormsList)
{
    const auto reparti = [](TFArticoli &form) {
        QStringList voci;
        for (int i = 0; i < form.DBLookupReparto->count(); ++i)
            voci << form.DBLookupReparto->itemText(i);
        return voci;
    };
    auto *prima = new TFArticoli(nullptr);
    ShowActive(prima);
    ASSERT_FALSE(reparti(*prima).contains(QStringLiteral("Reparto Nuovo")));
    prima->EsciClick();
    QApplication::processEvents();

    m_observer.varnetica->ExecSQL(QStringLiteral(
        "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (9, 'RNV', 'Reparto Nuovo', 1)"));
    auto *form = new TFArticoli(nullptr);
    ShowActive(form);
    EXPECT_TRUE(reparti(*form).contains(QStringLiteral("Reparto Nuovo")))
        << reparti(*form).join(QLatin1Char('|')).toStdString();
    form->EsciClick();
}

// Down in a code row's "Tipo", once "Modifica" has put the row into edit (the form's tables enter
// no edit by themselves), shows the kinds one by one: the EAN check runs on the kind chosen, not on
// "EAN" passed over, so "PLU" and "Gruppo" are reached by the arrows; the kind left on is stored.
TEST_F(ArticoliFormTest, DownInTipoPassesEanWithoutItsCheckAndStoresTheKindChosen)
{
    auto *form = new TFArticoli(nullptr);
    form->Posiziona(1);
    ShowActive(form);
    form->PageControl1->setCurrentWidget(form->TabAcquisto);
    auto *tipo =
        qobject_cast<QComboBox *>(ui::BoundControl(*form, *form->Table2, QStringLiteral("TIPOCODICE")));
    ASSERT_NE(tipo, nullptr);
    ASSERT_EQ(tipo->currentText(), QStringLiteral("<Standard>"));
    QTest::keyClick(form, Qt::Key_F3); // "Modifica"
    ASSERT_EQ(form->Table2->State(), db::DataSetState::Edit);
    tipo->setFocus();
    ASSERT_TRUE(tipo->hasFocus());
    ui::DialogScript script;
    for (const char *atteso : {"EAN", "PLU", "Gruppo"}) {
        QTest::keyClick(tipo, Qt::Key_Down);
        EXPECT_EQ(tipo->currentText(), QLatin1String(atteso));
    }
    EXPECT_EQ(script.Texts(), QStringList());
    QTest::keyClick(tipo, Qt::Key_Tab);
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("TIPOCODICE")).AsString(), QStringLiteral("Gruppo"));
    // A kind refused on leaving is named once, the row keeps its kind and the keyboard stays on
    // "Tipo".
    {
        ui::DialogScript refusal;
        tipo->setFocus();
        QTest::keyClick(tipo, Qt::Key_Up);
        QTest::keyClick(tipo, Qt::Key_Up);
        QTest::keyClick(tipo, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(refusal.Texts() + refusal.Errors(),
                  QStringList{QStringLiteral("Check Digit non corretto.")});
        EXPECT_TRUE(tipo->hasFocus());
        EXPECT_EQ(tipo->currentText(), QStringLiteral("Gruppo"));
        EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("TIPOCODICE")).AsString(),
                  QStringLiteral("Gruppo"));
    }
    EXPECT_TRUE(form->ConfermaClick());
    EXPECT_EQ(script.Texts(), QStringList());
    EXPECT_EQ(Committed(QStringLiteral("SELECT TIPOCODICE FROM LISTFOR WHERE COD_ALT = 10")).toString(),
              QStringLiteral("Gruppo"));
    form->EsciClick();
}

} // namespace
