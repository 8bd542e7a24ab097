#include "PrimanotaFixture.h"

#include "app/CopieInUso.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RicSot.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/ActiveWindow.h"
#include "support/Mouse.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace testi = bookkeeping::testi;

namespace test {
namespace {

class FormTest : public PrimanotaTest {
protected:
    void SetUp() override
    {
        PrimanotaTest::SetUp();
        TDati::OpenShared(m_dati->Depositi);
    }
    static bool PageShown(TFPrimanota &form, QWidget *page)
    {
        return form.PageControl1->isTabVisible(form.PageControl1->indexOf(page));
    }
    // The journal shown, with "Fattura" chosen by keys in its registration type.
    static QPointer<TFPrimanota> ShowInvoiceForm()
    {
        QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
        form->show();
        QApplication::processEvents();
        form->TipoReg->setFocus();
        for (int i = 0; i < bookkeeping::Fattura; ++i)
            QTest::keyClick(form->TipoReg, Qt::Key_Down);
        QApplication::processEvents();
        return form;
    }
};

// A new registration starts in its date, selected so that the date typed replaces it.
TEST_F(FormTest, TheJournalOpensInItsRegistrationDateSelected)
{
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), form->DataReg);
    EXPECT_FALSE(form->DataReg->text().isEmpty());
    EXPECT_EQ(form->DataReg->selectedText(), form->DataReg->text());
    delete form.data();
}

// A payment handed over by the due-date window: the window closes once it is stored, and stays
// with what was typed when registering fails.
TEST_F(FormTest, HandedOverPaymentClosesOnlyWhenStored)
{
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    for (bool balanced : {false, true}) {
        SCOPED_TRACE(balanced ? "stored" : "refused");
        QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
        form->ChiudiDopoRegistrazione = true;
        bookkeeping::Primanota &p = *form->Movimento;
        p.Table1->FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Pagamento"));
        p.Table1->Post();
        Riga(p, QStringLiteral("A"), 0, 1, 10);
        p.SaldaScadenze(p.ScadenzeConto(1, 10), balanced);
        form->show();
        ui::DialogScript script;
        EXPECT_EQ(form->Button1Click(), balanced);
        QApplication::processEvents();
        if (balanced) {
            EXPECT_TRUE(script.Shown().empty());
            EXPECT_TRUE(form.isNull());
            EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD = 900000")), 0);
        } else {
            EXPECT_EQ(script.Texts(), (QStringList{testi::ErroreRegistrazione, testi::SaldoNonBilanciato}));
            ASSERT_FALSE(form.isNull());
            EXPECT_EQ(Linee(*form->Movimento).size(), 1);
            delete form.data();
        }
    }
}

TEST_F(FormTest, LayoutFollowsTheKind)
{
    struct Case {
        const char *name;
        const char *tipo;
        bool provvigioniGestite;
        bool movimenti, documento, provvigioni, scadenze;
    };
    const Case cases[] = {
        {"generic entry", "Generico", true, true, false, false, false},
        {"document with commissions", "Documento", true, true, true, true, true},
        {"document without commissions", "Documento", false, true, true, false, true},
        {"payment", "Pagamento", true, true, false, true, false},
        {"new invoice", "Fattura", true, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Setting(QStringLiteral("GestioneProvvigioni"),
                c.provvigioniGestite ? QStringLiteral("S") : QStringLiteral("N"));
        auto form = std::make_unique<TFPrimanota>(nullptr);
        form->Movimento->Table1->FieldByName(QStringLiteral("TipoReg")).SetAsString(QLatin1String(c.tipo));
        form->Movimento->Table1->Post();
        form->ApplicaLayout();
        EXPECT_EQ(PageShown(*form, form->TabMovimenti), c.movimenti);
        EXPECT_EQ(PageShown(*form, form->TabDocumento), c.documento);
        EXPECT_EQ(PageShown(*form, form->TabProvvigioni), c.provvigioni);
        EXPECT_EQ(PageShown(*form, form->TabScadenze), c.scadenze);
        // A new invoice has neither commission base nor cash on delivery of its own.
        const bool nuovaFattura = !c.movimenti;
        EXPECT_EQ(form->BaseProvvigionale->isHidden(), nuovaFattura);
        EXPECT_EQ(form->Contrassegno->isHidden(), nuovaFattura);
    }
}

// From "Centro di Costo", a header field above the pages, Ctrl+Tab and Ctrl+PgDn turn the pages
// of a registration that has more than one.
TEST_F(FormTest, CtrlTabAndCtrlPgDnTurnThePagesFromTheHeaderAboveThem)
{
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    form->TipoReg->setFocus();
    for (int i = 0; i < bookkeeping::Documento; ++i)
        QTest::keyClick(form->TipoReg, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_TRUE(PageShown(*form, form->TabDocumento));
    for (const Qt::Key tasto : {Qt::Key_Tab, Qt::Key_PageDown}) {
        SCOPED_TRACE(tasto);
        form->CentroCosto->setFocus();
        QApplication::processEvents();
        QWidget *campo = QApplication::focusWidget();
        ASSERT_TRUE(campo == form->CentroCosto || form->CentroCosto->isAncestorOf(campo));
        const int pagina = form->PageControl1->currentIndex();
        QTest::keyClick(campo, tasto, Qt::ControlModifier);
        EXPECT_NE(form->PageControl1->currentIndex(), pagina);
    }
    delete form.data();
}

// Ctrl+Del on a line asks first; confirmed, the line goes and the rest is registered without it.
TEST_F(FormTest, CtrlDelDeletesALineOnceConfirmed)
{
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    bookkeeping::Primanota &p = *form->Movimento;
    Riga(p, QStringLiteral("D"), 100, 1, 10, QStringLiteral("Incasso"));
    Riga(p, QStringLiteral("A"), 100, 6, 601, QStringLiteral("Cassa"));
    Riga(p, QStringLiteral("A"), 30, 6, 601, QStringLiteral("Sbagliata"));
    form->show();
    ASSERT_TRUE(test::Activated(form));
    ui::DBGrid *grid = form->DBGrid1;
    ASSERT_EQ(grid->model()->rowCount(), 3);
    const QModelIndex sbagliata = grid->model()->index(2, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(sbagliata).center());
    ASSERT_EQ(p.Table2->FieldByName(QStringLiteral("Descrizione")).AsString(), QStringLiteral("Sbagliata"));
    {
        ui::DialogScript script;
        script.Answer(ui::mrCancel);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Eliminare il record?")});
        EXPECT_EQ(Linee(p).size(), 3);
    }
    ui::DialogScript script;
    script.Answer(ui::mrOk);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Linee(p).size(), 2);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_TRUE(p.SaldoMovimento.IsZero());
    EXPECT_TRUE(form->Button1Click()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA")), 2);
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("DESCRIZIONE = 'Sbagliata'")), 0);
    delete form.data();
}

// The sub-account search closed with its close box is a cancel: the line keeps its account, and
// never takes the sub-account chosen for another line before.
TEST_F(FormTest, ClosingTheSubAccountSearchLeavesTheLine)
{
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    bookkeeping::Primanota &p = *form->Movimento;
    Riga(p, QStringLiteral("D"), 100, 1, 10, QStringLiteral("Incasso"));
    Riga(p, QStringLiteral("A"), 100, 6, 601, QStringLiteral("Ricavo"));
    form->show();
    ASSERT_TRUE(test::Activated(form));
    ui::DBGrid *grid = form->DBGrid1;
    auto conto = [&](int row) {
        ASSERT_TRUE(test::Activated(form));
        const QModelIndex cell = grid->model()->index(row, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        ASSERT_EQ(grid->currentIndex(), cell);
    };
    conto(1);
    {
        ui::ModalDriver driver;
        driver.Expect<TRSot>([](TRSot &ricerca) {
            QTest::keyClick(ricerca.Mastro, Qt::Key_End); // "Ricavi"
            ricerca.Sottoconto->setFocus();
            QTest::keyClick(ricerca.Sottoconto, Qt::Key_Return);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(driver.Pending(), 0);
    }
    ASSERT_EQ(p.Table2->FieldByName(QStringLiteral("COD_MAS")).AsInteger(), 3);
    const int ricavo = p.Table2->FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    ASSERT_NE(ricavo, 10);

    conto(0);
    {
        ui::ModalDriver driver;
        driver.Expect<TRSot>([](TRSot &ricerca) { ricerca.close(); });
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(driver.Pending(), 0);
    }
    EXPECT_EQ(p.Table2->FieldByName(QStringLiteral("COD_MAS")).AsInteger(), 1);
    EXPECT_EQ(p.Table2->FieldByName(QStringLiteral("COD_SUB")).AsInteger(), 10);
    delete form.data();
}

// Leaving the lines for another field posts the line typed and shows the balance with it.
TEST_F(FormTest, LeavingTheLinesPostsTheTypedLine)
{
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    bookkeeping::Primanota &p = *form->Movimento;
    Riga(p, QStringLiteral("D"), 100, 1, 10, QStringLiteral("Incasso"));
    form->show();
    ASSERT_TRUE(test::Activated(form));
    form->DBGrid1->setFocus();
    p.Table2->Append();
    p.Table2->FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(6);
    p.Table2->FieldByName(QStringLiteral("COD_SUB")).SetAsInteger(601);
    p.Table2->FieldByName(QStringLiteral("Importo")).SetAsFloat(100);
    p.Table2->FieldByName(QStringLiteral("SEGNO")).SetAsString(QStringLiteral("A"));
    ASSERT_FALSE(p.SaldoMovimento.IsZero());
    QTest::mouseClick(form->DataRif, Qt::LeftButton);
    ASSERT_TRUE(form->DataRif->hasFocus());
    EXPECT_EQ(p.Table2->State(), db::DataSetState::Browse);
    EXPECT_EQ(Linee(p).size(), 2);
    EXPECT_TRUE(p.SaldoMovimento.IsZero());
    delete form.data();
}

TEST_F(FormTest, PendingLineAsksBeforeMoving)
{
    const int generale = FatturaCliente(5000, 50000, 10, {10}, 500000);
    auto form = std::make_unique<TFPrimanota>(nullptr);
    bookkeeping::Primanota &p = *form->Movimento;
    p.Table2->Append();
    p.Table2->FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(6);
    {
        ui::DialogScript script;
        script.Answer(ui::mrCancel);
        form->Naviga(bookkeeping::Primanota::Verso::Ultimo);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Confermo variazioni effettuate per il protocollo corrente?")});
        EXPECT_EQ(p.Table2->State(), db::DataSetState::Insert);
        EXPECT_EQ(p.MovimentoCorrente, 0);
    }
    {
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        form->Naviga(bookkeeping::Primanota::Verso::Ultimo);
        EXPECT_EQ(p.MovimentoCorrente, generale);
        EXPECT_EQ(Linee(p).size(), 2);
        EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 1);
    }
}

// "Precedente" (Ctrl+P or the navigator's button) from a new registration goes to the last one,
// also when the lines typed in it are discarded on the way; "Successivo" finds none after it.
TEST_F(FormTest, PreviousFromANewRegistrationGoesToTheLastOne)
{
    FatturaCliente(5000, 50000, 10, {10}, 500000);
    const int b = FatturaCliente(5100, 51000, 20, {20}, 510000);
    const int c = FatturaCliente(5200, 52000, 30, {30}, 520000);
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    bookkeeping::Primanota &p = *form->Movimento;
    form->show();
    ASSERT_TRUE(test::Activated(form));
    auto navigatore = [&form](const QString &hint) {
        for (QToolButton *button : form->findChildren<QToolButton *>())
            if (button->toolTip() == hint) return button;
        return static_cast<QToolButton *>(nullptr);
    };
    auto tasto = [](int key) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::ControlModifier);
    };
    tasto(Qt::Key_P);
    EXPECT_EQ(p.MovimentoCorrente, c);
    QTest::mouseClick(navigatore(QStringLiteral("Precedente")), Qt::LeftButton);
    EXPECT_EQ(p.MovimentoCorrente, b);

    QTest::mouseClick(navigatore(QStringLiteral("Inserisci")), Qt::LeftButton);
    ASSERT_EQ(p.MovimentoCorrente, 0);
    p.Table2->Append();
    p.Table2->FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(6);
    {
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        tasto(Qt::Key_P);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Confermo variazioni effettuate per il protocollo corrente?")});
    }
    EXPECT_EQ(p.MovimentoCorrente, c);

    QTest::mouseClick(navigatore(QStringLiteral("Inserisci")), Qt::LeftButton);
    tasto(Qt::Key_S);
    EXPECT_EQ(p.MovimentoCorrente, 0);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 3);
    delete form.data();
}

// A new invoice typed in the window: the template generates the counter-lines, and the entry
// is stored only when the subject's line still balances them.
TEST_F(FormTest, GeneratedInvoiceIsStoredOnlyWhenBalanced)
{
    struct Case {
        const char *name;
        const char *altri; // "Altri Importi": a negative amount gets no counter-line
        bool stored;
    };
    const Case cases[] = {{"balanced", "0", true}, {"customer line off by 2", "-2", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<TFPrimanota> form = ShowInvoiceForm();
        ASSERT_EQ(form->TipoReg->currentText(), QStringLiteral("Fattura"));
        ASSERT_TRUE(form->Movimento->NuovoDocumento());
        // A new invoice's document type is "Fattura" already.
        ASSERT_EQ(form->TipoDoc->currentText(), QStringLiteral("Fattura"));
        form->RagioneSociale->setFocus();
        QTest::keyClick(form->RagioneSociale, Qt::Key_Down);
        QTest::keyClick(form->RagioneSociale, Qt::Key_Up);
        auto *imponibile = qobject_cast<QLineEdit *>(form->LabelImponibile->buddy());
        auto *iva = qobject_cast<QLineEdit *>(form->LabelIva->buddy());
        auto *altri = qobject_cast<QLineEdit *>(form->LabelAltri->buddy());
        ASSERT_TRUE(imponibile && iva && altri);
        for (const auto &[edit, text] :
             {std::pair{imponibile, QStringLiteral("100")}, std::pair{iva, QStringLiteral("22")},
              std::pair{altri, QString::fromLatin1(c.altri)}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Tab);
        }
        ui::DialogScript script;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QApplication::processEvents();
        if (c.stored) {
            EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("TIPOREG = 'Fattura'")), 1);
            EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT SUM(CASE SEGNO WHEN 'D' THEN IMPORTO ELSE "
                                                      "-IMPORTO END) FROM PRIMANOTA"))
                                 .toDouble(),
                             0.0);
            EXPECT_DOUBLE_EQ(
                Committed(QStringLiteral("SELECT IMPORTO FROM PRIMANOTA WHERE SEGNO = 'D'")).toDouble(),
                122.0);
        } else {
            EXPECT_EQ(script.Texts(), (QStringList{testi::ErroreRegistrazione, testi::SaldoNonBilanciato}));
            EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("TIPOREG = 'Fattura'")), 1);
        }
        delete form.data();
    }
}

// The agent of a new invoice is typed by code or name (an unknown one refused), cleared with
// Delete, picked from the list with Alt+Down, and registered with the document.
TEST_F(FormTest, AgentOfANewInvoiceIsTypedOrPickedAndRegistered)
{
    Exec(QStringLiteral("INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (31, 'A31', 'Neri Paola')"));
    TDati::RefreshQuery(m_dati->Agenti);
    QPointer<TFPrimanota> form = ShowInvoiceForm();
    ASSERT_TRUE(form->Movimento->NuovoDocumento());
    auto *imponibile = qobject_cast<QLineEdit *>(form->LabelImponibile->buddy());
    auto *iva = qobject_cast<QLineEdit *>(form->LabelIva->buddy());
    ASSERT_TRUE(imponibile && iva);
    for (const auto &[edit, text] :
         {std::pair{imponibile, QStringLiteral("100")}, std::pair{iva, QStringLiteral("22")}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    db::Field &vettore = form->Movimento->Table3->FieldByName(QStringLiteral("Vettore"));
    QLineEdit *agente = form->Agente->CodeEdit();
    const auto type = [agente](const QString &text) {
        agente->setFocus();
        agente->selectAll();
        QTest::keyClicks(agente, text);
        QTest::keyClick(agente, Qt::Key_Return);
        QApplication::processEvents();
    };
    {
        ui::DialogScript script;
        type(QStringLiteral("99"));
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: 99")});
        EXPECT_TRUE(vettore.IsNull());
        type(QStringLiteral("30"));
        EXPECT_EQ(vettore.AsInteger(), 30);
        EXPECT_EQ(form->Agente->currentText(), QStringLiteral("Neri Luca"));
        QTest::keyClick(agente, Qt::Key_Delete);
        EXPECT_TRUE(vettore.IsNull());
        // Alt+Down lists the agents by name (F4 is a command of the window).
        QTest::keyClick(agente, Qt::Key_Down, Qt::AltModifier);
        QListWidget *list = form->Agente->List();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(vettore.AsInteger(), 31);
        EXPECT_EQ(script.Texts().size(), 1);
    }
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton); // "&Registra"
    QApplication::processEvents();
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Committed(QStringLiteral("SELECT AGENTE FROM FATTURE WHERE TIPODOC = 'Fattura'")).toInt(), 31);
    delete form.data();
}

// The subject of a document line is typed by name: a prefix and Enter store its code on the
// line, for customers and, once the register says so, for suppliers.
TEST_F(FormTest, SubjectOfTheDocumentIsTypedByName)
{
    auto form = std::make_unique<TFPrimanota>(nullptr);
    bookkeeping::Primanota &p = *form->Movimento;
    p.Table2->Append();
    p.Table2->FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(1);
    p.Table2->Post();
    form->show();
    form->RagioneSociale->setEnabled(true);
    const struct {
        const char *registro, *typed;
        int code;
        const char *shown;
    } cases[] = {{"Clienti", "Bian", 10, "Bianchi Mario"}, {"Fornitori", "Verdi", 20, "Verdi Srl"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.registro);
        form->Registro->setCurrentText(QLatin1String(c.registro));
        p.Table2->Edit();
        ui::DialogScript script;
        QLineEdit *edit = form->RagioneSociale->CodeEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(script.Shown().empty());
        EXPECT_EQ(p.Table2->FieldByName(QStringLiteral("COD_SUB")).AsInteger(), c.code);
        EXPECT_EQ(form->RagioneSociale->currentText(), QLatin1String(c.shown));
        p.Table2->Cancel();
    }
}

} // namespace
} // namespace test

namespace test {
namespace {

void TypeAtFocus(const QString &text)
{
    for (QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, c.toLatin1());
        QApplication::processEvents(); // as the event loop runs between the user's keys
    }
}

void Tab(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    QApplication::processEvents();
}

// Enter on the current line's "Conto": in the search, the ledger at `mastro` in "Mastro" (by name:
// Banche, Cassa, Crediti, Debiti, Erario, Ricavi) and its first sub-account, taken with Enter.
void ScegliConto(TFPrimanota &form, int mastro)
{
    ui::ModalDriver driver;
    driver.Expect<TRSot>([mastro](TRSot &ricerca) {
        QTest::keyClick(ricerca.Mastro, Qt::Key_Home);
        for (int i = 0; i < mastro; ++i)
            QTest::keyClick(ricerca.Mastro, Qt::Key_Down);
        ricerca.Sottoconto->setFocus();
        QTest::keyClick(ricerca.Sottoconto, Qt::Key_Return);
    });
    QTest::keyClick(form.DBGrid1, Qt::Key_Return);
    ASSERT_EQ(driver.Pending(), 0);
}

// The journal lines stored, in their order.
QList<Linea> Registrate(db::Database &db)
{
    QSqlQuery q = db.Run(QStringLiteral(
        "SELECT SEGNO, IMPORTO, COD_MAS, COD_SUB, DESCRIZIONE FROM PRIMANOTA ORDER BY SERIEPRIMA"));
    QList<Linea> scritte;
    while (q.next())
        scritte << Linea{q.value(0).toString(), q.value(1).toDouble(), q.value(2).toInt(), q.value(3).toInt(),
                         q.value(4).toString()};
    return scritte;
}

// The cash sale the typing tests register: cash in, goods and VAT out.
QList<Linea> VenditaAlBanco()
{
    return {{QStringLiteral("D"), 122, 6, 601, QStringLiteral("Vendita al banco")},
            {QStringLiteral("A"), 100, 3, 301, QStringLiteral("Merci")},
            {QStringLiteral("A"), 22, 4, 401, QStringLiteral("Iva")}};
}

// A cash sale typed into the shown window with Enter on "Conto" and Tab alone: each Tab out of
// the sign column posts the line and starts the next one on its "Conto", and the progress bar
// counts the lines as they are written.
TEST_F(FormTest, LinesTypedWithTabAreRegistered)
{
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    int barraMassima = 0;
    QObject::connect(form->ProgressBar1, &QProgressBar::valueChanged,
                     [&barraMassima](int value) { barraMassima = std::max(barraMassima, value); });
    ui::DialogScript nessunMessaggio;
    const struct {
        int mastro; // position in "Mastro", by name: Banche, Cassa, Crediti, Debiti, Erario, Ricavi
        const char *descrizione, *importo, *segno;
    } righe[] = {
        {1, "Vendita al banco", "122", "D"},
        {5, "Merci", "100", "A"},
        {4, "Iva", "22", "A"},
    };
    QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton);
    for (const auto &riga : righe) {
        SCOPED_TRACE(riga.descrizione);
        ASSERT_TRUE(form->DBGrid1->hasFocus());
        ASSERT_NO_FATAL_FAILURE(ScegliConto(*form, riga.mastro));
        // The search closed: the window system hands the journal its focus back.
        ASSERT_TRUE(test::Activated(form));
        QApplication::processEvents();
        EXPECT_EQ(form->DBGrid1->currentIndex().column(), 2);
        TypeAtFocus(QString::fromLatin1(riga.descrizione));
        Tab();
        EXPECT_EQ(form->DBGrid1->currentIndex().column(), 3);
        TypeAtFocus(QString::fromLatin1(riga.importo));
        Tab();
        TypeAtFocus(QString::fromLatin1(riga.segno));
        Tab();
        EXPECT_EQ(form->DBGrid1->currentIndex().column(), 0);
        EXPECT_EQ(form->Movimento->Table2->State(), db::DataSetState::Insert);
    }
    EXPECT_EQ(form->Movimento->SaldoMovimento.ToDouble(), 0);
    // Leaving the lines drops the new line nobody typed into; coming back with Tab starts on "Conto".
    form->DBGrid1->setCurrentIndex(form->DBGrid1->currentIndex().siblingAtColumn(3));
    form->Button2->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form->Movimento->Table2->State(), db::DataSetState::Browse);
    EXPECT_EQ(Linee(*form->Movimento).size(), 3);
    form->DBGrid1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), 0);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(nessunMessaggio.Shown().empty())
        << nessunMessaggio.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 1);
    EXPECT_EQ(Registrate(*m_observer.varnetica), VenditaAlBanco());
    EXPECT_EQ(barraMassima, 3);
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    delete form.data();

    // Loading the registration counts its lines too.
    QPointer<TFPrimanota> ripresa = new TFPrimanota(nullptr);
    ripresa->Movimento->MovimentoCorrente =
        Committed(QStringLiteral("SELECT MAX(GENERALE) FROM REGISTRO")).toInt();
    int lette = 0;
    QObject::connect(ripresa->ProgressBar1, &QProgressBar::valueChanged,
                     [&lette](int value) { lette = std::max(lette, value); });
    ripresa->show();
    QApplication::processEvents();
    EXPECT_EQ(Linee(*ripresa->Movimento).size(), 3);
    EXPECT_EQ(lette, 3);
    EXPECT_EQ(ripresa->ProgressBar1->value(), 0);
    delete ripresa.data();
}

} // namespace
} // namespace test

namespace test {
namespace {

// The small due-date grid of a new invoice sits between "Altri Importi" and "Agente": Tab out of
// a typed instalment writes it and goes on to the agent, Shift+Tab goes back to the amounts.
TEST_F(FormTest, TabLeavesTheInvoiceDueDatesForTheAgent)
{
    QPointer<TFPrimanota> form = FormTest::ShowInvoiceForm();
    ASSERT_TRUE(form->Movimento->NuovoDocumento());
    ASSERT_TRUE(test::Activated(form));
    ui::DialogScript nessunMessaggio;
    auto *imponibile = qobject_cast<QLineEdit *>(form->LabelImponibile->buddy());
    auto *altri = qobject_cast<QLineEdit *>(form->LabelAltri->buddy());
    ASSERT_TRUE(imponibile && altri);
    imponibile->setFocus();
    imponibile->selectAll();
    QTest::keyClicks(imponibile, QStringLiteral("122"));
    QTest::mouseClick(form->DBGrid4->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), form->DBGrid4);
    // Down in the empty grid proposes the first instalment; its amount is typed over.
    QTest::keyClick(form->DBGrid4, Qt::Key_Down);
    QApplication::processEvents();
    form->DBGrid4->setCurrentIndex(form->DBGrid4->model()->index(form->DBGrid4->currentIndex().row(), 1));
    TypeAtFocus(QStringLiteral("100"));
    Tab();
    EXPECT_EQ(QApplication::focusWidget(), form->Agente->CodeEdit());
    EXPECT_DOUBLE_EQ(form->Movimento->Table5->FieldByName(QStringLiteral("Rata")).AsFloat(), 100);
    form->DBGrid4->setFocus();
    Tab(Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), altri);
    EXPECT_TRUE(nessunMessaggio.Shown().empty())
        << nessunMessaggio.Texts().join(QLatin1Char('|')).toStdString();
    delete form.data();
}

} // namespace
} // namespace test

namespace test {
namespace {

// One journal line as the user types it: the ledger by its position in the search's "Mastro"
// (Banche, Cassa, Crediti, Debiti, Erario, Ricavi; -1 leaves "Conto" alone), then description,
// amount and sign, each followed by Tab.
struct Battuta {
    int mastro;
    const char *descrizione, *importo, *segno;
};

void ScriviRiga(TFPrimanota &form, const Battuta &riga)
{
    SCOPED_TRACE(riga.descrizione);
    ASSERT_TRUE(form.DBGrid1->hasFocus());
    ASSERT_LE(form.DBGrid1->currentIndex().column(), 0); // none yet in an empty grid
    if (riga.mastro >= 0) {
        ASSERT_NO_FATAL_FAILURE(ScegliConto(form, riga.mastro));
        ASSERT_TRUE(test::Activated(&form));
        QApplication::processEvents();
    } else {
        for (int i = 0; i < 2; ++i)
            Tab();
    }
    ASSERT_EQ(form.DBGrid1->currentIndex().column(), 2);
    for (const char *text : {riga.descrizione, riga.importo, riga.segno}) {
        TypeAtFocus(QString::fromLatin1(text));
        Tab();
    }
    ASSERT_EQ(form.DBGrid1->currentIndex().column(), 0);
}

// Tab out of the last line starts a new one; F10 then stores the lines typed and never that empty
// line, also when F10 is pressed again.
TEST_F(FormTest, TheEmptyLineAfterTheLastIsNeverStored)
{
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton);
    for (const Battuta &riga : {Battuta{1, "Vendita al banco", "122", "D"}, Battuta{5, "Merci", "100", "A"},
                                Battuta{4, "Iva", "22", "A"}})
        ASSERT_NO_FATAL_FAILURE(ScriviRiga(*form, riga));
    ASSERT_EQ(form->Movimento->Table2->State(), db::DataSetState::Insert);
    ASSERT_TRUE(form->Movimento->SaldoMovimento.IsZero());
    const QList<Linea> attese = VenditaAlBanco();
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        ui::DialogScript script;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QApplication::processEvents();
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 1);
        EXPECT_EQ(Registrate(*m_observer.varnetica), attese);
        EXPECT_EQ(Linee(*form->Movimento), attese);
    }
    delete form.data();
}

// A line typed without its ledger is refused by name, nothing is stored, and the journal keeps
// the keyboard on that line's "Conto"; once the ledger is chosen the entry is stored.
TEST_F(FormTest, ALineWithoutLedgerIsRefusedByNameAndTheCursorGoesToIt)
{
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton);
    for (const Battuta &riga : {Battuta{1, "Vendita al banco", "122", "D"}, Battuta{-1, "Merci", "100", "A"},
                                Battuta{4, "Iva", "22", "A"}})
        ASSERT_NO_FATAL_FAILURE(ScriviRiga(*form, riga));
    {
        ui::DialogScript script;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QApplication::processEvents();
        EXPECT_EQ(script.Texts(), (QStringList{testi::ErroreRegistrazione,
                                               testi::RigaSenzaConto.arg(2).arg(QStringLiteral("Merci"))}));
    }
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 0);
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA")), 0);
    EXPECT_EQ(Linee(*form->Movimento).size(), 3);
    EXPECT_EQ(QApplication::activeWindow(), form.data());
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid1);
    EXPECT_EQ(form->DBGrid1->currentIndex(), form->DBGrid1->model()->index(1, 0));
    EXPECT_EQ(form->Movimento->Table2->FieldByName(QStringLiteral("Descrizione")).AsString(),
              QStringLiteral("Merci"));

    // Enter on "Conto" gives the line its ledger; F10 stores the three lines.
    {
        ui::ModalDriver driver;
        driver.Expect<TRSot>([](TRSot &ricerca) {
            QTest::keyClick(ricerca.Mastro, Qt::Key_End); // "Ricavi"
            ricerca.Sottoconto->setFocus();
            QTest::keyClick(ricerca.Sottoconto, Qt::Key_Return);
        });
        QTest::keyClick(form->DBGrid1, Qt::Key_Return);
        EXPECT_EQ(driver.Pending(), 0);
    }
    ASSERT_TRUE(test::Activated(form));
    ui::DialogScript script;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    QApplication::processEvents();
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Registrate(*m_observer.varnetica), VenditaAlBanco());
    delete form.data();
}

// The sign is proposed in a drop-down ("A", "D") and typed through its mask: a sign picked with
// the mouse from the list is the one stored, and a lower-case letter lands in upper case.
TEST_F(FormTest, TheSignIsPickedFromItsListOrTypedInLowerCase)
{
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(ScegliConto(*form, 1));
    ASSERT_TRUE(test::Activated(form));
    QApplication::processEvents();
    for (const char *text : {"Vendita al banco", "122"}) {
        TypeAtFocus(QString::fromLatin1(text));
        Tab();
    }
    // The first line proposes "A"; a double click on its sign opens the list, where "D" is chosen.
    const QModelIndex segno = form->DBGrid1->currentIndex();
    ASSERT_EQ(segno.column(), 4);
    test::DoubleClick(form->DBGrid1->viewport(), form->DBGrid1->visualRect(segno).center());
    QApplication::processEvents();
    auto *lista = qobject_cast<QComboBox *>(QApplication::focusWidget());
    ASSERT_NE(lista, nullptr) << "the sign opens no drop-down";
    EXPECT_EQ(lista->currentText(), QStringLiteral("A"));
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->itemText(0), QStringLiteral("A"));
    EXPECT_EQ(lista->itemText(1), QStringLiteral("D"));
    QTest::mouseClick(lista, Qt::LeftButton, {}, QPoint(lista->width() - 4, lista->height() / 2));
    QApplication::processEvents();
    QAbstractItemView *proposte = lista->view();
    ASSERT_TRUE(proposte->isVisible());
    // The pointer travels to the item, as a hand does: a release at once where the list opened
    // is taken for the end of the click that opened it.
    const QPoint voceD = proposte->visualRect(proposte->model()->index(1, 0)).center();
    QTest::mouseMove(proposte->viewport(), voceD);
    QTest::mouseClick(proposte->viewport(), Qt::LeftButton, {}, voceD);
    QApplication::processEvents();
    EXPECT_FALSE(proposte->isVisible());
    Tab();
    for (const Battuta &riga : {Battuta{5, "Merci", "100", "a"}, Battuta{4, "Iva", "22", "a"}})
        ASSERT_NO_FATAL_FAILURE(ScriviRiga(*form, riga));

    ui::DialogScript script;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    QApplication::processEvents();
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Registrate(*m_observer.varnetica), VenditaAlBanco());
    delete form.data();
}

// A sign typed in "AD" stays the line's when the cell's button is pressed next: in a document
// entry the button shows the document page, and the line goes on with the "D" typed, not the "A"
// it proposed.
TEST_F(FormTest, ASignTypedBeforeItsButtonIsKept)
{
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    form->TipoReg->setFocus();
    QTest::keyClick(form->TipoReg, Qt::Key_Down); // "Documento"
    QApplication::processEvents();
    ASSERT_EQ(form->Movimento->Posizione(), bookkeeping::Documento);
    ui::DBGrid *grid = form->DBGrid1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(ScegliConto(*form, 1));
    ASSERT_TRUE(test::Activated(form));
    QApplication::processEvents();
    for (const char *text : {"Incasso", "122"}) {
        TypeAtFocus(QString::fromLatin1(text));
        Tab();
    }
    const QModelIndex segno = grid->currentIndex();
    ASSERT_EQ(segno.column(), 4);
    ASSERT_EQ(form->Movimento->Table2->FieldByName(QStringLiteral("SEGNO")).AsString(), QStringLiteral("A"));
    TypeAtFocus(QStringLiteral("d"));
    // The click lands on what is there: the button of the cell's open editor.
    const QRect cella = grid->visualRect(segno);
    const QPoint punto(cella.right() - 2, cella.center().y());
    QWidget *bersaglio = grid->viewport()->childAt(punto);
    ASSERT_NE(bersaglio, nullptr) << "no editor open on the sign";
    QTest::mouseClick(bersaglio, Qt::LeftButton, {}, bersaglio->mapFrom(grid->viewport(), punto));
    QApplication::processEvents();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabDocumento);
    EXPECT_EQ(form->Movimento->Table2->FieldByName(QStringLiteral("SEGNO")).AsString(), QStringLiteral("D"));

    // Back on the lines, the entry is balanced by the goods and stored with the sign typed.
    QTabBar *pagine = form->PageControl1->tabBar();
    QTest::mouseClick(pagine, Qt::LeftButton, {},
                      pagine->tabRect(form->PageControl1->indexOf(form->TabMovimenti)).center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::keyClick(grid, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(grid->currentIndex().row(), 1);
    grid->setCurrentIndex(grid->model()->index(1, 0));
    ASSERT_NO_FATAL_FAILURE(ScriviRiga(*form, Battuta{5, "Merci", "122", "a"}));
    ui::DialogScript script;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    QApplication::processEvents();
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Registrate(*m_observer.varnetica),
              (QList<Linea>{{QStringLiteral("D"), 122, 6, 601, QStringLiteral("Incasso")},
                            {QStringLiteral("A"), 122, 3, 301, QStringLiteral("Merci")}}));
    delete form.data();
}

// "Esci" at once on a journal nobody typed in closes it without a word and takes its work tables
// with it, also while another window of the workstation is half way through reading the local
// store (the main window's lists do so).
// A loaded registration is corrected in the window: "Nr.Reg./Mese" of its document data typed on
// "Estremi Documento", then its kind changed in "Tipo Movimento" with the keys.
TEST_F(FormTest, ALoadedRegistrationIsCorrectedByTypingItsHeaderAndDocumentData)
{
    FatturaCliente(8300, 83000, 122, {122}, 830000);
    ui::DialogScript script;
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    QTest::mouseClick(form->Button2, Qt::LeftButton); // "&Annulla": the latest registration
    bookkeeping::Primanota &p = *form->Movimento;
    ASSERT_EQ(p.Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger(), 8300);
    ASSERT_TRUE(p.Table2->Locate(QStringLiteral("SERIEPRIMA"), 83000)); // the customer's line
    form->PageControl1->setCurrentWidget(form->TabDocumento);
    for (const auto &[campo, testo] : {std::pair{"NumReg", "15"}, std::pair{"MeseReg", "3"}}) {
        auto *edit = qobject_cast<QLineEdit *>(
            ui::BoundControl(*form->TabDocumento, *p.Table3, QString::fromLatin1(campo)));
        ASSERT_NE(edit, nullptr) << campo;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(testo));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    QTest::mouseClick(form->Button1, Qt::LeftButton); // "&Registra"
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT NUMREG || '/' || MESEREG FROM FATTURE WHERE PROTOCOLLO = 8300"))
            .toString(),
        QStringLiteral("15/3"));

    // "Documento" becomes "Generico": the document's data go with it.
    form->TipoReg->setFocus();
    QTest::keyClick(form->TipoReg, Qt::Key_Up);
    EXPECT_EQ(form->TipoReg->currentText(), QStringLiteral("Generico"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Committed(QStringLiteral("SELECT TIPOREG FROM REGISTRO WHERE PROTOCOLLO = 8300")).toString(),
              QStringLiteral("Generico"));
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("PROTOCOLLO = 8300")), 0);
    delete form.data();
}

// Ctrl+Tab from the lines to "Estremi Documento" puts the keyboard in its first field, "Data":
// a date typed at once is the document's date, never a code looked up among the agents.
TEST_F(FormTest, CtrlTabToTheDocumentDataPutsTheKeyboardInItsDate)
{
    FatturaCliente(8300, 83000, 122, {122}, 830000);
    ui::DialogScript script;
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    QTest::mouseClick(form->Button2, Qt::LeftButton); // "&Annulla": the latest registration
    bookkeeping::Primanota &p = *form->Movimento;
    ASSERT_TRUE(p.Table2->Locate(QStringLiteral("SERIEPRIMA"), 83000));
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(form->PageControl1->currentWidget(), form->TabDocumento);
    QWidget *data = ui::BoundControl(*form->TabDocumento, *p.Table3, QStringLiteral("DataDoc"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), data)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("18122026"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(p.Table3->FieldByName(QStringLiteral("DataDoc")).AsDate(), QDate(2026, 12, 18));
    delete form.data();
}

TEST_F(FormTest, EsciAtOnceLeavesNoWorkTables)
{
    const auto copie = [this] {
        return m_dati->Database3
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                         "(name GLOB 'Reg[0-9]*' OR name GLOB 'Pri[0-9]*' OR name GLOB "
                                         "'Fat[0-9]*' OR name GLOB 'Pro[0-9]*' OR name GLOB 'Sca[0-9]*')"))
            .toInt();
    };
    for (int i = 0; i < 3; ++i)
        m_dati->Database3->ExecSQL(QStringLiteral("INSERT INTO COMUNI (CITTA) VALUES (?)"),
                                   {QStringLiteral("Comune %1").arg(i)});
    db::Table comuni(m_dati->Database3, QStringLiteral("COMUNI"));
    comuni.Open();
    ASSERT_FALSE(comuni.IsEmpty());
    for (bool tipoFattura : {false, true}) {
        SCOPED_TRACE(tipoFattura ? "new invoice" : "generic entry");
        ui::DialogScript script;
        QPointer<TFPrimanota> form =
            tipoFattura ? ShowInvoiceForm() : QPointer<TFPrimanota>(new TFPrimanota(nullptr));
        form->show();
        ASSERT_TRUE(test::Activated(form));
        EXPECT_EQ(copie(), 5);
        QTest::mouseClick(form->Button5, Qt::LeftButton); // "&Esci"
        QApplication::processEvents();
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(form.isNull() || !form->isVisible());
        EXPECT_EQ(copie(), 0);
        delete form.data();
    }
    EXPECT_EQ(comuni.FieldByName(QStringLiteral("CITTA")).AsString(), QStringLiteral("Comune 0"));
    comuni.Next();
    EXPECT_EQ(comuni.FieldByName(QStringLiteral("CITTA")).AsString(), QStringLiteral("Comune 1"));

    // A copy that cannot be dropped now (a result of the store still being read) is left, without
    // a word, to the clean-up of the next start, which may take it.
    QSqlQuery lettura = m_dati->Database3->Run(QStringLiteral("SELECT CITTA FROM COMUNI"));
    ASSERT_TRUE(lettura.next());
    ui::DialogScript script;
    QPointer<TFPrimanota> form = new TFPrimanota(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    const QString copia = form->Movimento->Table2->TableName();
    QTest::mouseClick(form->Button5, Qt::LeftButton); // "&Esci"
    QApplication::processEvents();
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(copie(), 5);
    EXPECT_FALSE(app::CopiaInUso(copia));
    delete form.data();
}

} // namespace
} // namespace test
