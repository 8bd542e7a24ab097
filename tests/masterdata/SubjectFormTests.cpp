// The partner forms driven through their shown windows: a choice from a look-up list that reads
// its rows while open, where the focus goes for a new record, and how a missing required field and
// an over-long typed text are met.

#include "SubjectFixture.h"

#include "app/DisplayFormats.h"
#include "app/Session.h"
#include "masterdata/Clienti.h"
#include "masterdata/Condizioni.h"
#include "masterdata/Fornitori.h"
#include "masterdata/Soggetto.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

using test::SubjectTest;
using ui::NavButton;

// More payment terms than the first screen of a list: scrolling the open list reads further rows.
class PagamentiTest : public SubjectTest {
protected:
    void SetUp() override
    {
        SubjectTest::SetUp();
        for (int i = 1; i <= 150; ++i)
            Exec(QStringLiteral("INSERT INTO PAGAMENTI (COD_PAG, PAGAMENTO) VALUES (?, ?)"),
                 {i, i == 140 ? QStringLiteral("Rimessa diretta")
                              : QStringLiteral("Bonifico %1 gg").arg(i, 3, 10, QLatin1Char('0'))});
        TDati::RefreshQuery(Dati->Pagamenti);
    }

    // A new customer named `nome`, its payment term chosen by `scegli` on the shown form, then
    // "&Conferma"; returns the stored COD_PAG.
    QVariant NuovoCliente(const QString &nome, const std::function<void(ui::DBLookupCombo &)> &scegli)
    {
        auto *form = new TFClienti(nullptr);
        ShowActive(form);
        QTest::mouseClick(form->DBNavigator1->Button(NavButton::Insert), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), nome);
        form->Pagamento->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        scegli(*form->Pagamento);
        QApplication::processEvents();
        EXPECT_EQ(form->Pagamento->currentText(), QStringLiteral("Rimessa diretta"));
        {
            ui::DialogScript script;
            QTest::mouseClick(form->Conferma, Qt::LeftButton);
            EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        }
        delete form;
        return Committed(QStringLiteral("SELECT COD_PAG FROM CLIENTI WHERE NOMINATIVO = ?"), {nome});
    }
};

// The list is read again when the box takes the focus back from its closing list; the row chosen
// is stored all the same, by keys and by mouse.
TEST_F(PagamentiTest, APaymentTermChosenFromTheOpenListIsStored)
{
    EXPECT_EQ(NuovoCliente(QStringLiteral("Con i tasti"),
                           [](ui::DBLookupCombo &box) {
                               QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
                               QAbstractItemView *list = box.view();
                               ASSERT_TRUE(list->isVisible());
                               // Down to the 140th row: the rows past the first screen arrive
                               // while the list is open.
                               for (int i = 0; i < 200 && list->currentIndex().data().toString() !=
                                                              QStringLiteral("Rimessa diretta");
                                    ++i)
                                   QTest::keyClick(list, Qt::Key_Down);
                               ASSERT_EQ(list->currentIndex().data().toString(),
                                         QStringLiteral("Rimessa diretta"));
                               QTest::keyClick(list, Qt::Key_Return);
                           })
                  .toInt(),
              140);
    EXPECT_EQ(NuovoCliente(QStringLiteral("Con il mouse"),
                           [](ui::DBLookupCombo &box) {
                               QTest::mouseClick(&box, Qt::LeftButton);
                               QAbstractItemView *list = box.view();
                               ASSERT_TRUE(list->isVisible());
                               list->scrollToBottom();
                               QApplication::processEvents();
                               list->scrollToBottom();
                               QApplication::processEvents();
                               const QModelIndex row = list->model()->index(139, box.modelColumn());
                               ASSERT_EQ(row.data().toString(), QStringLiteral("Rimessa diretta"));
                               list->scrollTo(row);
                               const QPoint at = list->visualRect(row).center();
                               QTest::mouseMove(list->viewport(), at);
                               QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                           })
                  .toInt(),
              140);
}

// "+" on the navigator starts the new record in the form's first field whatever had the focus:
// "Codice" for a supplier, "Nominativo" for a customer; what is typed next lands there.
TEST_F(SubjectTest, TheNavigatorsInsertPutsTheFocusInTheFirstFieldOfTheNewRecord)
{
    for (bool fornitore : {false, true}) {
        SCOPED_TRACE(fornitore);
        masterdata::TFSoggetto *form = fornitore
                                           ? static_cast<masterdata::TFSoggetto *>(new TFFornitori(nullptr))
                                           : new TFClienti(nullptr);
        ShowActive(form);
        ui::DBEdit *primo =
            fornitore ? static_cast<TFFornitori *>(form)->DBEdit1 : static_cast<TFClienti *>(form)->DBEdit2;
        ui::DBEdit *altrove =
            fornitore ? static_cast<TFFornitori *>(form)->Citta : static_cast<TFClienti *>(form)->Citta;
        altrove->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(form->DBNavigator1->Button(NavButton::Insert), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), primo);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Z9"));
        EXPECT_EQ(primo->text(), QStringLiteral("Z9"));
        EXPECT_TRUE(altrove->text().isEmpty());
        form->Tabella()->Cancel();
        delete form;
    }
}

// A supplier confirmed without "Partita Iva" is refused naming the field as the form shows it, with
// the focus put there; the typed limits of "Nominativo" (30) and "Estremi" (15) hold, while a longer
// name already stored is shown whole.
TEST_F(SubjectTest, ARequiredFieldIsNamedByItsCaptionAndTypedLimitsHold)
{
    auto *form = new TFFornitori(nullptr);
    ShowActive(form);
    QTest::mouseClick(form->DBNavigator1->Button(NavButton::Insert), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("F77"));
    form->DBEdit2->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form->DBEdit2, QString(48, QLatin1Char('N')));
    auto *estremi =
        qobject_cast<QLineEdit *>(ui::BoundControl(*form, *form->Fornitori, QStringLiteral("ESTREMI")));
    ASSERT_NE(estremi, nullptr);
    estremi->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(estremi, QString(20, QLatin1Char('E')));
    EXPECT_EQ(form->DBEdit2->text(), QString(30, QLatin1Char('N')));
    EXPECT_EQ(estremi->text(), QString(15, QLatin1Char('E')));
    {
        ui::DialogScript script;
        QTest::mouseClick(form->Conferma, Qt::LeftButton);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Il campo 'Partita Iva' deve avere un valore.")});
    }
    EXPECT_EQ(QApplication::focusWidget(), form->PartitaIva);
    QTest::keyClicks(form->PartitaIva, QStringLiteral("01234567897"));
    {
        ui::DialogScript script;
        QTest::mouseClick(form->Conferma, Qt::LeftButton);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT NOMINATIVO || '/' || ESTREMI FROM FORNITORI WHERE ID_CLI = 'F77'"))
            .toString(),
        QString(30, QLatin1Char('N')) + QLatin1Char('/') + QString(15, QLatin1Char('E')));
    delete form;

    const QString lungo = QStringLiteral("Forniture Industriali Riunite del Nord Italia Spa");
    Exec(QStringLiteral("UPDATE FORNITORI SET NOMINATIVO = ? WHERE ID_CLI = 'F01'"), {lungo});
    form = new TFFornitori(nullptr);
    ShowActive(form);
    ASSERT_TRUE(form->Fornitori->Locate(QStringLiteral("ID_CLI"), QStringLiteral("F01")));
    EXPECT_EQ(form->DBEdit2->text(), lungo);
    delete form;
}

// A town typed in "Città" fills "Cap" and "Prov" only when the workstation's towns know it: an
// unknown one (COMUNI is empty on a new workstation), left with Tab, keeps the Cap and Prov typed
// before it; a known one, picked from the town list, fills both. The customer is stored so.
TEST_F(SubjectTest, ATownLookUpFillsCapAndProvOnlyFromAKnownTown)
{
    Dati->Database3->Run(QStringLiteral("INSERT INTO COMUNI (CITTA, CAP, PROVINCIA) VALUES (?, ?, ?)"),
                         {QStringLiteral("Pavia"), QStringLiteral("27100"), QStringLiteral("PV")});
    struct Caso {
        const char *nome;
        const char *citta;
        bool dallaLista;
        const char *cap;
        const char *prov;
    };
    for (const Caso &caso : {Caso{"Sconosciuta Srl", "Milano", false, "20121", "MI"},
                             Caso{"Nota Srl", "Pavia", true, "27100", "PV"}}) {
        SCOPED_TRACE(caso.citta);
        auto *form = new TFClienti(nullptr);
        ShowActive(form);
        QTest::mouseClick(form->DBNavigator1->Button(NavButton::Insert), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(caso.nome));
        form->Cap->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form->Cap, QStringLiteral("20121"));
        form->Prov->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form->Prov, QStringLiteral("MI"));
        form->Citta->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form->Citta, QLatin1String(caso.citta));
        if (caso.dallaLista) {
            QAbstractItemView *lista = form->Citta->completer()->popup();
            ASSERT_TRUE(lista->isVisible());
            QTest::keyClick(lista, Qt::Key_Down);
            QTest::keyClick(lista, Qt::Key_Return);
        } else {
            QTest::keyClick(form->Citta, Qt::Key_Tab);
        }
        QApplication::processEvents();
        EXPECT_EQ(form->Cap->text(), QLatin1String(caso.cap));
        EXPECT_EQ(form->Prov->text(), QLatin1String(caso.prov));
        {
            ui::DialogScript script;
            QTest::mouseClick(form->Conferma, Qt::LeftButton);
            EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        }
        delete form;
        EXPECT_EQ(Committed(QStringLiteral("SELECT CAP || '/' || CITTA || '/' || PROV FROM CLIENTI WHERE "
                                           "NOMINATIVO = ?"),
                            {QLatin1String(caso.nome)})
                      .toString(),
                  QLatin1String(caso.cap) + QLatin1Char('/') + QLatin1String(caso.citta) + QLatin1Char('/') +
                      QLatin1String(caso.prov));
    }
}

// A delivery address confirmed from its page leaves the keyboard on that page: the first field of
// the record, on the page behind, would take the next keys unseen.
TEST_F(SubjectTest, ConfirmingFromTheDestinationsPageKeepsTheKeyboardThere)
{
    auto *form = new TFClienti(nullptr);
    ShowActive(form);
    QTest::mouseClick(form->DBNavigator1->Button(NavButton::Insert), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Rossi Srl"));
    {
        ui::DialogScript script;
        QTest::mouseClick(form->Conferma, Qt::LeftButton);
        ASSERT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    form->PageControl1->setCurrentWidget(form->PaginaDestinazioni);
    form->DBGrid2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->DBGrid2, Qt::Key_D); // the first key opens the new row's cell
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
    QApplication::processEvents();
    {
        ui::DialogScript script;
        QTest::mouseClick(form->Conferma, Qt::LeftButton);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    QApplication::processEvents();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->isVisible()) << focus->metaObject()->className();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->PaginaDestinazioni);
    delete form;
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM DESTINAZIONI WHERE ID_CLI = ?"),
                        {QStringLiteral("d1")})
                  .toInt(),
              1);
}

// The credit line keeps the company's fixed decimals on the customer the form opens on, not only
// on the rows shown after it.
TEST_F(SubjectTest, TheCreditLineOfTheFirstCustomerShownKeepsItsDecimals)
{
    Exec(QStringLiteral("UPDATE CLIENTI SET DARE = 1500"));
    const app::DisplayFormats prima = app::CurrentSession().formats;
    app::CurrentSession().formats = app::BuildDisplayFormats(3, 2);
    auto *form = new TFClienti(nullptr);
    ShowActive(form);
    ui::DBEdit *fido = nullptr;
    for (ui::DBEdit *edit : form->findChildren<ui::DBEdit *>())
        if (edit->GetField() != nullptr &&
            edit->GetField()->FieldName().compare(QLatin1String("DARE"), Qt::CaseInsensitive) == 0)
            fido = edit;
    ASSERT_NE(fido, nullptr);
    EXPECT_EQ(fido->text(), QStringLiteral("1.500,000"));
    delete form;
    app::CurrentSession().formats = prima;
}

} // namespace

// A list panel shown over the record has "&Ritorna" as its default: Return in one of the panel's
// own fields goes back to the record and confirms nothing; back on the record, "&Conferma" is the
// default again. The agreements' search panel and the customers' advanced panel.
TEST_F(SubjectTest, ReturnInAListPanelsFieldPressesItsRitornaNotConferma)
{
    struct Case {
        const char *name;
        std::function<QDialog *()> open;
        std::function<void(QDialog *)> showPanel;
        std::function<QWidget *(QDialog *)> field; // a field of the panel that is not its grid
        std::function<bool(QDialog *)> panelShown;
        std::function<QPushButton *(QDialog *)> ritorna, conferma;
    };
    const auto condizioni = [](QDialog *d) { return static_cast<TFCondizioni *>(d); };
    const auto cliente = [](QDialog *d) { return static_cast<masterdata::TFSoggetto *>(d); };
    const Case cases[] = {
        {"Condizioni di Vendita", [] { return new TFCondizioni(nullptr); },
         [&](QDialog *d) { QTest::mouseClick(condizioni(d)->Button4, Qt::LeftButton); },
         [&](QDialog *d) -> QWidget * { return condizioni(d)->ComboSoggetto; },
         [&](QDialog *d) { return condizioni(d)->Panel3->isVisible(); },
         [&](QDialog *d) { return condizioni(d)->Button1; },
         [&](QDialog *d) { return condizioni(d)->Button2; }},
        {"Anagrafica Clienti", [] { return new TFClienti(nullptr); },
         [&](QDialog *d) { QTest::mouseClick(cliente(d)->Avanzate, Qt::LeftButton); },
         [&](QDialog *d) -> QWidget * { return cliente(d)->Nominativo; },
         [&](QDialog *d) { return cliente(d)->Panel3->isVisible(); },
         [&](QDialog *d) { return cliente(d)->Ritorna; }, [&](QDialog *d) { return cliente(d)->Conferma; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDialog *form = c.open();
        ShowActive(form);
        int conferme = 0;
        QObject::connect(c.conferma(form), &QPushButton::clicked, [&] { ++conferme; });
        c.showPanel(form);
        ASSERT_TRUE(c.panelShown(form));
        EXPECT_TRUE(c.ritorna(form)->isDefault());
        QWidget *field = c.field(form);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(c.panelShown(form));
        EXPECT_EQ(conferme, 0);
        EXPECT_TRUE(c.conferma(form)->isDefault());
        delete form;
    }
}

// A customer's "Listino" names one of the lists the company holds (here 1 and 2): list 3, typed
// and confirmed at once, is refused by the field's caption and nothing is stored; list 2 is stored.
TEST_F(SubjectTest, ACustomerTakesOnlyAListTheCompanyHolds)
{
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIE) VALUES (1, 1, 10)"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIE) VALUES (1, 2, 9)"));
    Exec(QStringLiteral("UPDATE CLIENTI SET LISTINO = 1 WHERE ID_CLI = 'C01'"));
    auto *form = new TFClienti(nullptr);
    ShowActive(form);
    ASSERT_TRUE(form->Clienti->Locate(QStringLiteral("ID_CLI"), QStringLiteral("C01")));
    auto *listino =
        qobject_cast<QLineEdit *>(ui::BoundControl(*form, *form->Clienti, QStringLiteral("LISTINO")));
    ASSERT_NE(listino, nullptr);
    const auto digita = [&](const QString &numero) {
        if (form->Clienti->State() == db::DataSetState::Browse)
            QTest::mouseClick(form->DBNavigator1->Button(NavButton::Edit), Qt::LeftButton);
        listino->setFocus(Qt::TabFocusReason);
        listino->selectAll();
        QTest::keyClicks(listino, numero);
        ui::DialogScript script;
        QTest::mouseClick(form->Conferma, Qt::LeftButton);
        return script.Texts();
    };
    EXPECT_EQ(digita(QStringLiteral("3")),
              QStringList{QStringLiteral("Il valore 3 non è valido per il campo 'Listino'. L'intervallo "
                                         "consentito va da 1 a 2")});
    EXPECT_EQ(Committed(QStringLiteral("SELECT LISTINO FROM CLIENTI WHERE ID_CLI = 'C01'")).toInt(), 1);
    EXPECT_EQ(digita(QStringLiteral("2")), QStringList());
    EXPECT_EQ(Committed(QStringLiteral("SELECT LISTINO FROM CLIENTI WHERE ID_CLI = 'C01'")).toInt(), 2);
    delete form;
}
