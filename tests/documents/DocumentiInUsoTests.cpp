// The document form on the company in use, driven by keys on its shown window as a clerk types a
// document there; what the registration stores is read back from the database.

#include "DocumentFixture.h"

#include "app/Session.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "documents/Riferimenti.h"
#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"
#include "support/ActiveWindow.h"
#include "support/AziendaInUso.h"
#include "support/DataModule.h"
#include "support/Pdf.h"
#include "support/Registrations.h"
#include "warehouse/RepSchedaCliente.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class DocumentiInUsoTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        test::CreaAziendaInUso(db::DataFolder());
        app::CurrentSession().Reset();
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        test::OpenSettingsAndLists(*m_dati);
        for (db::Dataset *shared :
             {static_cast<db::Dataset *>(m_dati->Modelli), static_cast<db::Dataset *>(m_dati->CodMag),
              static_cast<db::Dataset *>(m_dati->Iva), static_cast<db::Dataset *>(m_dati->Depositi),
              static_cast<db::Dataset *>(m_dati->Misure), static_cast<db::Dataset *>(m_dati->Imballi),
              static_cast<db::Dataset *>(m_dati->Reparti), static_cast<db::Dataset *>(m_dati->Divise),
              static_cast<db::Dataset *>(m_dati->Sottoconti), static_cast<db::Dataset *>(m_dati->Clienti),
              static_cast<db::Dataset *>(m_dati->Fornitori), static_cast<db::Dataset *>(m_dati->Agenti),
              static_cast<db::Dataset *>(m_dati->Pagamenti)})
            TDati::OpenShared(shared);
        // The workstation works out the totals as it types, as the program's own profile does.
        m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET CalcoloAutomatico = 1"));
        m_dati->Preferiti->Refresh();
        m_main = new test::TMain;
    }
    void TearDown() override
    {
        delete m_main.data();
        test::CloseTopLevelWindows();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }

    QVariant Value(const QString &sql, const QVariantList &params = {})
    {
        return m_dati->Database2->SelectValue(sql, params);
    }
    void Exec(const QString &sql, const QVariantList &params = {})
    {
        m_dati->Database2->ExecSQL(sql, params);
        m_dati->Puntatori->Refresh();
    }
    int Articolo(const char *codice)
    {
        return Value(QStringLiteral("SELECT Cod_Art FROM ARTICOLI WHERE Id_Art = ?"), {QLatin1String(codice)})
            .toInt();
    }
    int UltimoDocumento() { return Value(QStringLiteral("SELECT MAX(serieprima) FROM FATTURE")).toInt(); }

    // The form opened on a model, shown and active as the main window leaves it.
    TFDocumenti *Open(const QString &modello)
    {
        m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET Mod_Pref = ?"), {modello});
        m_dati->Preferiti->Refresh();
        auto *form = new TFDocumenti(m_main);
        form->show();
        EXPECT_TRUE(test::Activated(form));
        QApplication::processEvents();
        form->PageControl1->setCurrentWidget(form->TabIntestazione);
        return form;
    }
    // The subject typed by its code and left with Enter; then the lines' page and a new line.
    static ui::DBGrid *NewLineFor(TFDocumenti &form, const QString &soggetto)
    {
        QLineEdit *edit = form.ComboSoggetto->CodeEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, soggetto);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        form.PageControl1->setCurrentWidget(form.TabDistinta);
        ui::DBGrid *grid = form.DBGrid1;
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        QApplication::processEvents();
        return grid;
    }
    // Keys typed to whatever has the focus, as the keyboard sends them, then `leave`.
    static void Keys(const QString &text, Qt::Key leave = Qt::Key_Return)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), leave);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    // A code typed on the lines' grid, in the code column of its current line, with Enter.
    static void TypeCode(TFDocumenti &form, const QString &codice)
    {
        ui::DBGrid *grid = form.DBGrid1;
        grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), 0));
        grid->setFocus();
        Keys(codice);
    }
    static int Column(const ui::DBGrid &grid, const QString &campo)
    {
        const auto *model = qobject_cast<const db::DatasetModel *>(grid.model());
        for (int c = 0; model != nullptr && c < model->columnCount(); ++c)
            if (model->FieldNameAt(c).compare(campo, Qt::CaseInsensitive) == 0) return c;
        ADD_FAILURE() << "no column " << campo.toStdString();
        return -1;
    }
    // "&Registra" clicked, its question answered "Sì".
    void Registra(TFDocumenti &form, ui::DialogScript &script)
    {
        const int prima = UltimoDocumento();
        const int mostrati = int(script.Shown().size());
        script.Answer(ui::mrYes);
        ui::ModalDriver nessuna; // a registration here opens no window
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(nessuna.ShownForms().isEmpty())
            << nessuna.ShownForms().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join(QLatin1Char('|')).toStdString();
        EXPECT_GT(UltimoDocumento(), prima)
            << script.Texts().mid(mostrati).join(QLatin1Char('|')).toStdString();
    }

    std::unique_ptr<TDati> m_dati;
    QPointer<QWidget> m_main;
};

// A purchase line typed by the supplier's own code keeps its article: "Verifica Riferimenti" finds
// it again by the article's code, and the registration moves its stock.
TEST_F(DocumentiInUsoTest, APurchaseLineTypedBySupplierCodeKeepsItsArticle)
{
    const QPointer<TFDocumenti> form = Open(QStringLiteral("FAC"));
    ui::DialogScript script;
    // The supplier's own number of the invoice.
    form->EditNumero->setFocus();
    QTest::keyClicks(form->EditNumero, QStringLiteral("9001"));
    QTest::keyClick(form->EditNumero, Qt::Key_Tab);
    ui::DBGrid *grid = NewLineFor(*form, QStringLiteral("F001"));
    TypeCode(*form, QStringLiteral("CL-240"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    TypeCode(*form, QStringLiteral("F-RIS500"));
    form->Righe()->CheckBrowseMode();
    QStringList interni;
    db::Table &mov = *form->Righe();
    for (mov.First(); !mov.Eof(); mov.Next())
        interni << mov.FieldByName(QStringLiteral("Interno")).AsString().trimmed() + QLatin1Char('/') +
                       mov.FieldByName(QStringLiteral("Prodotto")).AsString().trimmed();
    EXPECT_EQ(interni, (QStringList{QStringLiteral("CALC/CL-240"), QStringLiteral("RIS500/F-RIS500")}));
    form->Azione(QStringLiteral("Verifica Riferimenti"))->trigger();
    QApplication::processEvents();
    Registra(*form, script);
    const int documento = UltimoDocumento();
    EXPECT_EQ(
        Value(QStringLiteral("SELECT Documento FROM FATTURE WHERE serieprima = ?"), {documento}).toString(),
        QStringLiteral("FAC"));
    QStringList articoli;
    QSqlQuery righe = m_dati->Database2->Run(
        QStringLiteral(
            "SELECT a.Id_Art FROM MAGAZZINO m LEFT JOIN ARTICOLI a ON a.Cod_Art = m.CodiceArticolo "
            "WHERE m.serieprima = ? ORDER BY m.Seriemag"),
        {documento});
    while (righe.next())
        articoli << righe.value(0).toString().trimmed();
    EXPECT_EQ(articoli, (QStringList{QStringLiteral("CALC"), QStringLiteral("RIS500")}));
    if (form) form->close(); // a model may close it once registered
}

// The lots in stock imported into a line's details leave the keyboard on the first lot's packages:
// the number typed next is how many packages of that lot, never a lot of its own. With lot
// tracing on, Ctrl+L there tells the chosen lot.
TEST_F(DocumentiInUsoTest, AfterImportaDettagliTheKeysGiveTheFirstLotsPackages)
{
    Exec(QStringLiteral("UPDATE PUNTATORI SET TRACCIABILITA = 'S'"));
    QStringList lotti;
    const auto lotto = documents::Richiami::Lotto;
    documents::Richiami::Lotto = [&lotti](QWidget *, int codArt, const QString &numero) {
        lotti << QString::number(codArt) + QLatin1Char(' ') + numero;
    };
    const QPointer<TFDocumenti> form = Open(QStringLiteral("FT"));
    ui::DialogScript script;
    NewLineFor(*form, QStringLiteral("C001"));
    QStringList colonne;
    {
        ui::ModalDriver driver;
        driver.Expect<TFRiferimenti>([&](TFRiferimenti &f) {
            QApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
            QApplication::processEvents();
            const QModelIndex cella = f.DBGrid1->currentIndex();
            colonne << f.DBGrid1->model()->headerData(cella.column(), Qt::Horizontal).toString();
            Keys(QStringLiteral("3"), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
            script.Answer(ui::mrYes);                     // 3 packages where the line had 1
            QTest::mouseClick(f.Button1, Qt::LeftButton); // "&Ritorna"
        });
        TypeCode(*form, QStringLiteral("CAF250"));
        QApplication::processEvents();
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFRiferimenti")});
    }
    documents::Richiami::Lotto = lotto;
    EXPECT_EQ(colonne, QStringList{QStringLiteral("Colli")});
    EXPECT_EQ(lotti, QStringList{QString::number(Articolo("CAF250")) + QStringLiteral(" L2607A")});
    EXPECT_EQ(form->Righe()->FieldByName(QStringLiteral("Colli")).AsInteger(), 3);
    Registra(*form, script);
    QStringList dettagli;
    QSqlQuery righe = m_dati->Database2->Run(
        QStringLiteral(
            "SELECT d.Dettaglio, d.ColliN, d.Quantita FROM DETTAGLI d JOIN MAGAZZINO m ON m.Seriemag "
            "= d.Seriemag WHERE m.serieprima = ? ORDER BY d.Dettaglio"),
        {UltimoDocumento()});
    while (righe.next())
        dettagli << righe.value(0).toString().trimmed() + QLatin1Char(' ') + righe.value(1).toString() +
                        QLatin1Char('x') + QString::number(righe.value(2).toDouble());
    EXPECT_EQ(dettagli, QStringList{QStringLiteral("L2607A 3x1")});
    if (form) form->close(); // a model may close it once registered
}

// The due dates of a document take typing: with "Non modificare le scadenze e gli importi" on, the
// clerk changes an instalment's date and amount and adds one with Ins, and the registration
// stores the due dates as typed.
TEST_F(DocumentiInUsoTest, TheDueDatesOfADocumentAreTypedAndStoredAsTyped)
{
    const QPointer<TFDocumenti> form = Open(QStringLiteral("FT"));
    ui::DialogScript script;
    NewLineFor(*form, QStringLiteral("C005")); // "Tratta 60 gg": one instalment
    TypeCode(*form, QStringLiteral("RIS500"));
    form->Righe()->CheckBrowseMode();
    form->PageControl1->setCurrentWidget(form->TabScadenze);
    QApplication::processEvents();
    ui::DBGrid *grid = form->GridScadenze;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const double daPagare = form->Intestazione()->FieldByName(QStringLiteral("DaPagare")).AsFloat();
    ASSERT_GT(daPagare, 10);
    QTest::mouseClick(form->CheckNonModificareScadenze, Qt::LeftButton, {},
                      QPoint(8, form->CheckNonModificareScadenze->height() / 2));
    ASSERT_TRUE(form->CheckNonModificareScadenze->isChecked());
    const int scadenza = Column(*grid, QStringLiteral("Scadenza"));
    const int importo = Column(*grid, QStringLiteral("Importo"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, scadenza)).center());
    Keys(QStringLiteral("15032027"), Qt::Key_Tab);
    ASSERT_EQ(grid->currentIndex().column(), importo);
    Keys(QStringLiteral("10,00"), Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Insert);
    QApplication::processEvents();
    ASSERT_EQ(grid->currentIndex().row(), 1);
    grid->setCurrentIndex(grid->model()->index(1, scadenza));
    Keys(QStringLiteral("15042027"), Qt::Key_Tab);
    Keys(QString::number(daPagare - 10, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')), Qt::Key_Return);
    Registra(*form, script);
    QStringList rate;
    QSqlQuery righe = m_dati->Database2->Run(
        QStringLiteral("SELECT scadenza, Rata FROM SCADENZE WHERE serieprima = ? ORDER BY scadenza"),
        {UltimoDocumento()});
    while (righe.next())
        rate << righe.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                    QString::number(righe.value(1).toDouble(), 'f', 2);
    EXPECT_EQ(rate, (QStringList{QStringLiteral("15/03/2027 10.00"),
                                 QStringLiteral("15/04/2027 ") + QString::number(daPagare - 10, 'f', 2)}));
    if (form) form->close(); // a model may close it once registered
}

// A VAT id typed in the lines' "Iva" column is one that exists, or it is refused by the column's
// title: "11" is never taken as "10".
TEST_F(DocumentiInUsoTest, AVatIdThatDoesNotExistIsRefusedByTheColumnsTitle)
{
    const QPointer<TFDocumenti> form = Open(QStringLiteral("FT"));
    ui::DialogScript script;
    ui::DBGrid *grid = NewLineFor(*form, QStringLiteral("C001"));
    TypeCode(*form, QStringLiteral("RIS500"));
    db::Table &mov = *form->Righe();
    const int iva = Column(*grid, QStringLiteral("CIva"));
    const QString titolo = grid->model()->headerData(iva, Qt::Horizontal).toString().trimmed();
    EXPECT_EQ(titolo, QStringLiteral("Iva"));
    struct Caso {
        const char *digitato;
        int codIva; // what the line keeps
        bool rifiutato;
    };
    const int prima = mov.FieldByName(QStringLiteral("Cod_Iva")).AsInteger();
    const Caso casi[] = {{"11", prima, true}, {"10", 2, false}, {"4", 4, false}, {"E4", 8, false}};
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.digitato);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), iva));
        const int mostrati = int(script.Shown().size());
        Keys(QString::fromLatin1(caso.digitato), Qt::Key_Tab);
        const QStringList detti = script.Texts().mid(mostrati);
        if (caso.rifiutato) {
            EXPECT_EQ(detti, QStringList{QStringLiteral("'%1' non è un valore valido per il campo 'Iva'")
                                             .arg(QLatin1String(caso.digitato))});
            // The editor stays for the clerk to correct; Esc leaves the line as it was.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QApplication::processEvents();
        } else {
            EXPECT_TRUE(detti.isEmpty()) << detti.join(QLatin1Char('|')).toStdString();
        }
        mov.CheckBrowseMode();
        EXPECT_EQ(mov.FieldByName(QStringLiteral("Cod_Iva")).AsInteger(), caso.codIva);
    }
    if (form) form->close(); // a model may close it once registered
}

// The customer card (report 115) of Rossi, printed from the document form to a PDF file: the
// credit note is a credit and lowers the balance. By hand: invoice 1 is 2 x 39,894 + 3 x 19,8982
// less 10 % = 133,51; invoice 8 is 8 x 2,501 = 20,01; the credit note 1 x 19,8982 = 19,90.
TEST_F(DocumentiInUsoTest, TheCustomerCardPrintsACreditNoteAsACredit)
{
    const test::ScopedRegistrations registrazioni;
    warehouse::RegisterSchedaClienteReports();
    m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET Inizio_Ric = ?"), {QDate(2026, 1, 1)});
    const QPointer<TFDocumenti> form = Open(QStringLiteral("FT"));
    NewLineFor(*form, QStringLiteral("C001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("scheda.pdf"));
    ui::DialogScript script;
    script.Type(pdf);
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>(test::StampaSuPdf);
    form->Azione(QStringLiteral("Stampa Scheda Cliente"))->trigger();
    EXPECT_EQ(driver.Pending(), 0);
    const QString testo = test::TestoPdf(pdf);
    EXPECT_TRUE(testo.contains(QStringLiteral("Totali contabili periodo 153,52 19,90")))
        << testo.toStdString();
    // The last accounted line leaves the balance the customer owes.
    EXPECT_TRUE(testo.contains(QStringLiteral("20,01 133,62"))) << testo.toStdString();
    if (form) form->close(); // a model may close it once registered
}

// An invoice with a free-goods line prints the free-goods VAT row that its tax comes from.
TEST_F(DocumentiInUsoTest, TheInvoicePrintoutAddsUp)
{
    const test::ScopedRegistrations registrazioni;
    printing::RegisterReports();
    Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, OMAGGIO) VALUES "
                        "(11, 'OM', 'Omaggio 22%', 22, 'S')"));
    TDati::RefreshQuery(m_dati->Iva);
    const QPointer<TFDocumenti> form = Open(QStringLiteral("FT"));
    ui::DBGrid *grid = NewLineFor(*form, QStringLiteral("C001"));
    TypeCode(*form, QStringLiteral("RIS500"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    TypeCode(*form, QStringLiteral("PEN01"));
    grid->setCurrentIndex(
        grid->model()->index(grid->currentIndex().row(), Column(*grid, QStringLiteral("CIva"))));
    grid->setFocus();
    Keys(QStringLiteral("OM"), Qt::Key_Tab);
    form->Righe()->CheckBrowseMode();
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("fattura.pdf"));
    ui::DialogScript script;
    script.Type(pdf);
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>(test::StampaSuPdf);
    QTest::mouseClick(form->Button8, Qt::LeftButton); // "&Stampa"
    EXPECT_EQ(driver.Pending(), 0);
    const QString testo = test::TestoPdf(pdf);
    // The free-goods row: no taxable amount, the tax that "Totale Imposta" counts.
    const QRegularExpressionMatch omaggio =
        QRegularExpression(QStringLiteral("OM 0,00 Omaggio 22% (\\d+,\\d\\d)")).match(testo);
    ASSERT_TRUE(omaggio.hasMatch()) << testo.toStdString();
    const double imposta = omaggio.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    EXPECT_GT(imposta, 0);
    EXPECT_TRUE(testo.contains(QStringLiteral("22 28,30 Iva 22% 6,23"))) << testo.toStdString();
    EXPECT_NEAR(form->Intestazione()->FieldByName(QStringLiteral("Imposta")).AsFloat(), 6.23 + imposta,
                0.001);
    if (form) form->close(); // a model may close it once registered
}

// The cash discount follows the terms chosen, and the VAT summary on "Coda" shows what the totals
// left. By hand: 100,00 less 2 % (the terms' cash discount) = 98,00; VAT 22 % = 21,56; total 119,56.
TEST_F(DocumentiInUsoTest, TheTermsChosenBringTheirCashDiscountAndCodaShowsTheVatSummary)
{
    Exec(QStringLiteral("UPDATE PAGAMENTI SET Sconto = 2 WHERE Pagamento = 'Bonifico 30 gg'"));
    TDati::RefreshQuery(m_dati->Pagamenti);
    const QPointer<TFDocumenti> form = Open(QStringLiteral("FT"));
    ui::DialogScript script;
    ui::DBGrid *grid = NewLineFor(*form, QStringLiteral("C001"));
    TypeCode(*form, QStringLiteral("RIS500"));
    const bool ivaCompresa = form->CheckIvaCompresa->isChecked();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(
        grid->currentIndex().row(),
        Column(*grid, ivaCompresa ? QStringLiteral("UnitarioIC") : QStringLiteral("UnitarioIE"))));
    Keys(ivaCompresa ? QStringLiteral("24,40") : QStringLiteral("20"), Qt::Key_Tab); // 5 in a package
    form->Righe()->CheckBrowseMode();

    // The terms chosen from their list by the mouse bring their cash discount.
    form->PageControl1->setCurrentWidget(form->TabIntestazione);
    ui::DBLookupCombo *pagamento = form->ComboPagamento;
    pagamento->setFocus();
    QTest::keyClick(pagamento, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *elenco = pagamento->view();
    const QModelIndex bonifico = elenco->model()
                                     ->match(elenco->model()->index(0, pagamento->modelColumn()),
                                             Qt::DisplayRole, QStringLiteral("Bonifico 30 gg"))
                                     .value(0);
    ASSERT_TRUE(bonifico.isValid());
    QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {}, elenco->visualRect(bonifico).center());
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(form->Intestazione()->FieldByName(QStringLiteral("Sc2")).AsFloat(), 2);

    form->PageControl1->setCurrentWidget(form->TabCoda);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(form->Intestazione()->FieldByName(QStringLiteral("Lordo")).AsFloat(),
                     ivaCompresa ? 122 : 100);
    ASSERT_NE(form->GridIva, nullptr);
    ASSERT_EQ(form->GridIva->model()->rowCount(), 1);
    QStringList iva;
    for (int c = 0; c < form->GridIva->model()->columnCount(); ++c) {
        const QString testo = form->GridIva->model()->index(0, c).data().toString().trimmed();
        bool numero = false;
        const double valore = QLocale(QLocale::Italian).toDouble(testo, &numero);
        iva << (numero && c >= 2 ? QString::number(valore, 'f', 2) : testo);
    }
    EXPECT_EQ(iva, (QStringList{QStringLiteral("22"), QStringLiteral("Iva 22%"), QStringLiteral("98.00"),
                                QStringLiteral("21.56")}));

    EXPECT_DOUBLE_EQ(form->Intestazione()->FieldByName(QStringLiteral("Totale")).AsFloat(), 119.56);
    Registra(*form, script);
    const int documento = UltimoDocumento();
    QStringList piede;
    for (const char *colonna : {"Sc1", "Sc2", "Imponibile", "Totale"})
        piede << QString::number(
            Value(QStringLiteral("SELECT %1 FROM FATTURE WHERE serieprima = ?").arg(QLatin1String(colonna)),
                  {documento})
                .toDouble(),
            'f', 2);
    EXPECT_EQ(piede, (QStringList{"0.00", "2.00", "98.00", "119.56"}));
    if (form) form->close(); // a model may close it once registered
}

} // namespace
