// "Schede Assistenza" driven as a user would: a new card with its model, customer, warranty
// code and a part typed by its code, registered; a failed registration keeping the card; a
// registered card opened through the hook other folders use.

#include "SchedeFixture.h"

#include "app/Assistenza.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RClienti.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/io/DbfWriter.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "service/CodiciAssistenza.h"
#include "service/FSchede.h"
#include "service/RProdotti.h"
#include "service/Service.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <QPointer>

namespace test {
namespace {

class FSchedeTest : public SchedeTest {
protected:
    void SetUp() override
    {
        SchedeTest::SetUp();
        const QString cartella = service::CartellaCodici(*m_dati);
        auto tabella = [&cartella](const char *nome, const QList<QStringList> &righe, bool garanzia = false) {
            QList<io::DbfCampo> campi = {{QStringLiteral("COD"), 'C', 2}, {QStringLiteral("TIPO"), 'C', 30}};
            if (garanzia) campi << io::DbfCampo{QStringLiteral("GARANZIA"), 'C', 1};
            auto dbf = io::DbfWriter::Create(QDir(cartella).filePath(QString::fromLatin1(nome)), campi);
            for (const QStringList &r : righe) {
                QVariantHash valori{{QStringLiteral("COD"), r[0]}, {QStringLiteral("TIPO"), r[1]}};
                if (garanzia) valori.insert(QStringLiteral("GARANZIA"), r[2]);
                dbf->Append(valori);
            }
            dbf->Commit();
        };
        tabella("TIPOINT.DBF",
                {{QStringLiteral("G"), QStringLiteral("Garanzia"), QStringLiteral("S")},
                 {QStringLiteral("H"), QStringLiteral("Fuori Garanzia"), QStringLiteral("N")}},
                true);
        tabella("statolav.dbf", {{QStringLiteral("AC"), QStringLiteral("Accettato")},
                                 {QStringLiteral("US"), QStringLiteral("Uscito")}});
        tabella("CODGAR.DBF", {{QStringLiteral("01"), QStringLiteral("Standard")}});
        for (const char *nome : {"TIPOGAR.DBF", "TIPOCLI.DBF", "CODINT.DBF", "CODSPESA.DBF"})
            tabella(nome, {});
        Profile(QStringLiteral("RicercaA"), QStringLiteral("Codice Prodotto"));
        Exec(QStringLiteral(
            "INSERT INTO BOARD (COD_ART, MODELLO, POSIZIONE, PCBOARD) VALUES (100, 'TV100', 'IC1', 'MAIN')"));
        m_owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        m_owner.reset();
        SchedeTest::TearDown();
    }

    TFSchede *Apri(int serieprima = 0)
    {
        auto *form = new TFSchede(m_owner.get());
        form->Serieprima = serieprima;
        form->show();
        EXPECT_TRUE(test::Activated(form));
        return form;
    }
    static void Scegli(QComboBox *box, const QString &codice)
    {
        box->setFocus();
        const int meta = box->findData(codice);
        ASSERT_GE(meta, 0) << codice.toStdString();
        while (box->currentIndex() < meta)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > meta)
            QTest::keyClick(box, Qt::Key_Up);
    }
    // Model TV100 through the picker, type "G", customer 10.
    void CompilaScheda(TFSchede *form)
    {
        ui::ModalDriver driver;
        driver.Expect<TRicProd>([](TRicProd &picker) {
            QTest::keyClicks(picker.Edit1, QStringLiteral("tv"));
            EXPECT_EQ(picker.Edit1->text(), QStringLiteral("TV"));
            QTest::mouseClick(picker.Trova, Qt::LeftButton);
            ASSERT_EQ(picker.DBGrid1->rowCount(), 1);
            QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
        });
        driver.Expect<TRClienti>([](TRClienti &ricerca) {
            EXPECT_EQ(ricerca.Archivio, QStringLiteral("Clienti"));
            ricerca.CodCliScelto = 10;
            ricerca.accept();
        });
        QTest::mouseClick(form->SpeedButton5, Qt::LeftButton);
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
        Scegli(form->DBLookupComboBox5, QStringLiteral("G"));
    }
    // A part typed by its supplier code in a new line of the grid.
    void AggiungiRicambio(TFSchede *form, const QString &codice)
    {
        form->PageControl1->setCurrentIndex(1);
        form->DBGrid1->setFocus();
        QTest::keyClick(form->DBGrid1, Qt::Key_Insert);
        QTest::keyClick(form->DBGrid1, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, form->DBGrid1);
        ASSERT_TRUE(form->DBGrid1->isAncestorOf(editor)) << editor->metaObject()->className();
        ui::ModalDriver driver; // the search shows itself only when the code is not unique
        driver.Expect<TRArticoli>([](TRArticoli &ricerca) {
            ricerca.SetCodArtScelto(100);
            ricerca.SetCodAltScelto(500);
            ricerca.accept();
        });
        ui::DialogScript script;
        QTest::keyClicks(editor, codice);
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid commits the cell in a call it posts, and the search of the typed code follows
        // in one posted by the commit.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(driver.ShownForms(), QStringList())
            << driver.ShownForms().join(QLatin1Char('|')).toStdString();
    }

    std::unique_ptr<QWidget> m_owner;
};

TEST_F(FSchedeTest, UserRegistersANewCardWithAPart)
{
    TFSchede *form = Apri();
    EXPECT_EQ(form->DBEditNumero->text(), QStringLiteral("42"));
    EXPECT_EQ(form->DBLookupComboBox3->currentData().toString(), QStringLiteral("AC"));
    // A number its column cannot hold is refused by the field's caption, never cut to fit.
    QLineEdit *numero = form->DBEditNumero;
    numero->setFocus();
    numero->selectAll();
    QTest::keyClicks(numero, QStringLiteral("2147483648"));
    {
        ui::DialogScript script;
        QTest::keyClick(numero, Qt::Key_Tab);
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
                  QStringLiteral("Il valore 2147483648 non è valido per il campo 'Numero'. L'intervallo "
                                 "consentito va da -2147483648 a 2147483647"));
    }
    QApplication::processEvents();
    EXPECT_TRUE(numero->hasFocus());
    EXPECT_EQ(numero->selectedText(), QStringLiteral("2147483648"));
    QTest::keyClicks(numero, QStringLiteral("42"));
    QTest::keyClick(numero, Qt::Key_Tab);
    CompilaScheda(form);
    EXPECT_EQ(form->DBEditModello->text(), QStringLiteral("TV100"));
    EXPECT_EQ(form->DBEditMarca->text(), QStringLiteral("Sony"));
    EXPECT_EQ(form->DBEditNominativo->text(), QStringLiteral("Bianchi Mario"));
    QTest::keyClicks(form->Campo(QStringLiteral("MATRICOLA")), QStringLiteral("SN-1"));

    {
        ui::DialogScript script;
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Inserire il codice garanzia.")});
        EXPECT_EQ(Count(QStringLiteral("SCHEDE")), 0);
    }
    Scegli(form->DBLookupComboBox6, QStringLiteral("01"));
    AggiungiRicambio(form, QStringLiteral("V-100"));
    ASSERT_EQ(form->DBGrid1->rowCount(), 1);
    EXPECT_EQ(form->DBGrid1->item(0, 0)->text(), QStringLiteral("V-100"));
    EXPECT_EQ(form->DBGrid1->item(0, 2)->text(), QStringLiteral("Sostituito"));
    EXPECT_EQ(form->DBGrid1->item(0, 11)->text(), QStringLiteral("110,00"));
    EXPECT_EQ(form->DBGrid1->item(0, 13)->text(), QStringLiteral("2")) << "the centre's deposit";
    EXPECT_EQ(form->DBGrid1->item(0, 5)->text(), QStringLiteral("IC1")) << "the part's place on the model";
    // A fitted part goes on to its condition code; this installation has no codes to choose from,
    // so no empty list takes the keys.
    EXPECT_EQ(form->DBGrid1->currentColumn(), 3) << "\"Cn.\"";
    EXPECT_FALSE(form->PanelCodici->isVisible());

    {
        ui::DialogScript script;
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("SCHEDE"),
                    QStringLiteral("NUMERO = 42 AND ANNO = %1 AND COD_ART = 'TV100' AND "
                                   "COD_CLI = 10 AND GAR_COD = '01' AND MATRICOLA = 'SN-1' "
                                   "AND TIPO_INT = 'G' AND STATO_LAV = 'AC'")
                        .arg(QDate::currentDate().year())),
              1);
    const int scarico = Value(QStringLiteral("SELECT SERIESCARICO FROM SCHEDE")).toInt();
    EXPECT_EQ(
        Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = %1 AND CODICEARTICOLO = 100 AND "
                                                          "UNITARIOIE = 110 AND MAGAZZINO = 2")
                                               .arg(scarico)),
        1);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SCHEDA = 'S'")), 1);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT COMPENSO FROM SCHEDE")).toDouble(), 30.0)
        << "the model's labour for the type";
    EXPECT_EQ(form->DBEditNumero->text(), QStringLiteral("43")) << "a new card follows";
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);
    form->close();
}

// The acceptance page as the user sees it: every field in the page's layout (one left out sits
// at the page's corner, over "Modello"), the caption "Modello" and both "Rubrica" buttons where
// the mouse finds them, and the chosen customer's address in its boxes.
TEST_F(FSchedeTest, AcceptancePageShowsEveryFieldWhereItIsLaidOut)
{
    TFSchede *form = Apri();
    QWidget *pagina = form->PageControl1->widget(0);
    ASSERT_EQ(form->PageControl1->currentWidget(), pagina);
    for (QWidget *w : pagina->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_GE(pagina->layout()->indexOf(w), 0)
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    QLabel *modello = nullptr;
    for (QLabel *label : pagina->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Modello")) modello = label;
    ASSERT_NE(modello, nullptr);
    for (QWidget *w :
         {static_cast<QWidget *>(modello), static_cast<QWidget *>(form->SpeedButton5),
          static_cast<QWidget *>(form->SpeedButton1), static_cast<QWidget *>(form->DBEditModello)}) {
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(pagina->childAt(w->geometry().center()), w) << w->metaObject()->className();
    }
    CompilaScheda(form);
    EXPECT_EQ(form->Campo(QStringLiteral("CITTA"))->text(),
              Value(QStringLiteral("SELECT CITTA FROM CLIENTI WHERE COD_CLI = 10")).toString());
    EXPECT_EQ(form->Campo(QStringLiteral("PROV"))->text(),
              Value(QStringLiteral("SELECT PROV FROM CLIENTI WHERE COD_CLI = 10")).toString());
}

// The way a user fills the card by keys alone: the type taken by typing the start of its name in
// "Tipo Intervento", the part typed by its article code in a new line and Enter, so that the search
// of the code takes the only article found with no window of its own.
TEST_F(FSchedeTest, TypeChosenByKeysAndArticleCodeTypedInTheGridAreRegistered)
{
    Profile(QStringLiteral("RicercaA"), QStringLiteral("Codice Articolo"));
    TFSchede *form = Apri();
    {
        ui::ModalDriver driver;
        driver.Expect<TRicProd>([](TRicProd &picker) {
            QTest::keyClicks(picker.Edit1, QStringLiteral("tv"));
            QTest::mouseClick(picker.Trova, Qt::LeftButton);
            ASSERT_EQ(picker.DBGrid1->rowCount(), 1);
            QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
        });
        driver.Expect<TRClienti>([](TRClienti &ricerca) {
            ricerca.CodCliScelto = 10;
            ricerca.accept();
        });
        QTest::mouseClick(form->SpeedButton5, Qt::LeftButton);
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
    }
    form->DBLookupComboBox5->setFocus();
    QTest::keyClicks(form->DBLookupComboBox5, QStringLiteral("F")); // "Fuori Garanzia"
    EXPECT_EQ(form->DBLookupComboBox5->currentData().toString(), QStringLiteral("H"));

    form->PageControl1->setCurrentIndex(1);
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Insert);
    ASSERT_EQ(form->DBGrid1->rowCount(), 1);
    {
        ui::ModalDriver driver; // nothing expected: the code is unique
        ui::DialogScript script;
        // Each key to the widget that has the focus: the first opens the cell's editor.
        for (const QChar c : QStringLiteral("A100"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(driver.ShownForms(), QStringList());
        // The model has no place recorded for this part on this type's centre: only that warning.
        EXPECT_TRUE(script.Shown().size() <= 1) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(form->DBGrid1->item(0, 1)->text(), QStringLiteral("Vite"));
    EXPECT_EQ(form->DBGrid1->item(0, 2)->text(), QStringLiteral("Sostituito"));
    // The fitted part goes on to its condition code, and this installation has none: no empty
    // list takes the keys, which stay on the line at the code.
    EXPECT_FALSE(form->PanelCodici->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid1);
    EXPECT_EQ(form->DBGrid1->currentColumn(), 3) << "\"Cn.\"";
    {
        ui::DialogScript script;
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("SCHEDE"),
                    QStringLiteral("COD_ART = 'TV100' AND COD_CLI = 10 AND TIPO_INT = 'H'")),
              1);
    const int scarico = Value(QStringLiteral("SELECT SERIESCARICO FROM SCHEDE")).toInt();
    EXPECT_EQ(
        Count(QStringLiteral("MAGAZZINO"),
              QStringLiteral("SERIEPRIMA = %1 AND CODICEARTICOLO = 100 AND CALCOLA = 'S'").arg(scarico)),
        1);
    form->close();
}

// Leaving the condition code list without Enter (a click on another field) also closes it: its
// current code goes into the line, which moves one column right, and the focus stays where the
// user took it.
TEST_F(FSchedeTest, LeavingTheCodeListTakesItsCodeAndClosesIt)
{
    auto dbf =
        io::DbfWriter::Create(QDir(service::CartellaCodici(*m_dati)).filePath(QStringLiteral("CONDIZ.DBF")),
                              {{QStringLiteral("COD"), 'C', 2}, {QStringLiteral("TIPO"), 'C', 30}});
    dbf->Append(
        {{QStringLiteral("COD"), QStringLiteral("C1")}, {QStringLiteral("TIPO"), QStringLiteral("Rotto")}});
    dbf->Append(
        {{QStringLiteral("COD"), QStringLiteral("C2")}, {QStringLiteral("TIPO"), QStringLiteral("Usurato")}});
    dbf->Commit();
    TFSchede *form = Apri();
    ASSERT_TRUE(test::Activated(form));
    CompilaScheda(form);
    AggiungiRicambio(form, QStringLiteral("V-100"));
    ASSERT_TRUE(form->PanelCodici->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), form->DBGrid2);
    QTest::keyClick(form->DBGrid2, Qt::Key_Down);
    QTest::mouseClick(form->DBEdit23, Qt::LeftButton); // "Manodopera"
    EXPECT_FALSE(form->PanelCodici->isVisible());
    EXPECT_EQ(form->DBGrid1->item(0, 3)->text(), QStringLiteral("C2"));
    EXPECT_EQ(form->DBGrid1->currentColumn(), 4) << "\"Sint.\"";
    EXPECT_EQ(QApplication::focusWidget(), form->DBEdit23);
    form->close();
}

// The symptom of a fitted part is asked as the line enters "Sint." after its condition; a deposit
// of 0 is refused and the keys stay on the refused cell.
TEST_F(FSchedeTest, TheSymptomListOpensOnItsColumnAndARefusedDepositKeepsTheKeys)
{
    for (const char *tabella : {"CONDIZ.DBF", "SYMPTOM.DBF"}) {
        auto dbf =
            io::DbfWriter::Create(QDir(service::CartellaCodici(*m_dati)).filePath(QLatin1String(tabella)),
                                  {{QStringLiteral("COD"), 'C', 3}, {QStringLiteral("TIPO"), 'C', 30}});
        dbf->Append({{QStringLiteral("COD"), QLatin1String(tabella[0] == 'C' ? "C" : "S01")},
                     {QStringLiteral("TIPO"), QStringLiteral("Uno")}});
        dbf->Commit();
    }
    TFSchede *form = Apri();
    ASSERT_TRUE(test::Activated(form));
    CompilaScheda(form);
    AggiungiRicambio(form, QStringLiteral("V-100"));
    ASSERT_TRUE(form->PanelCodici->isVisible());
    QTest::keyClick(form->DBGrid2, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form->DBGrid1->item(0, 3)->text(), QStringLiteral("C"));
    EXPECT_EQ(form->DBGrid1->currentColumn(), 4) << "\"Sint.\"";
    EXPECT_TRUE(form->PanelCodici->isVisible());
    EXPECT_EQ(form->TitoloCodici->text(), QStringLiteral("Codice Sintomo"));
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid2);
    QTest::keyClick(form->DBGrid2, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form->DBGrid1->item(0, 4)->text(), QStringLiteral("S01"));
    EXPECT_FALSE(form->PanelCodici->isVisible());

    // 0, a deposit the company does not have, and one past the column (once stored as -31073).
    for (const char *scritto : {"0", "9", "99999"}) {
        SCOPED_TRACE(scritto);
        ui::DialogScript script;
        form->DBGrid1->setCurrentCell(0, 13);
        form->DBGrid1->setFocus();
        for (const char *c = scritto; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice magazzino non valido")});
        EXPECT_EQ(form->Righe.at(0).magazzino, 2) << "the refused deposit is not taken";
        EXPECT_EQ(QApplication::focusWidget(), form->DBGrid1);
        EXPECT_EQ(form->DBGrid1->currentColumn(), 13);
    }
    form->close();
}

// Without a manufacturer's code table there is nothing to choose: entering "Cn." and "Sint." of a
// fitted part opens no empty list, and the arrows cross both columns either way.
TEST_F(FSchedeTest, ArrowsCrossTheCodeColumnsWhenThereAreNoCodes)
{
    TFSchede *form = Apri();
    ASSERT_TRUE(test::Activated(form));
    CompilaScheda(form);
    AggiungiRicambio(form, QStringLiteral("V-100"));
    ASSERT_EQ(form->Righe.value(0).tipoRec, QStringLiteral("Sostituito"));
    form->PanelCodici->setVisible(false);
    QApplication::processEvents();
    ASSERT_TRUE(test::Activated(form));
    QTableWidget *grid = form->DBGrid1;
    grid->setFocus();
    grid->setCurrentCell(0, 2); // "Stato"
    ASSERT_EQ(QApplication::focusWidget(), grid);
    for (const auto &[tasto, colonna] :
         {std::pair{Qt::Key_Right, 3}, std::pair{Qt::Key_Right, 4}, std::pair{Qt::Key_Right, 5},
          std::pair{Qt::Key_Left, 4}, std::pair{Qt::Key_Left, 3}, std::pair{Qt::Key_Left, 2}}) {
        ui::DialogScript script;
        QTest::keyClick(QApplication::focusWidget(), tasto);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(u'|').toStdString();
        EXPECT_EQ(grid->currentColumn(), colonna);
        EXPECT_EQ(QApplication::focusWidget(), grid) << "at column " << colonna;
        EXPECT_FALSE(form->PanelCodici->isVisible()) << "at column " << colonna;
    }
    form->close();
}

// A part's "Stato" and "Fg." are typed over their lists: a partial word becomes the text it
// starts, and Alt+Down drops the list down. Each cell is typed before the line shown again after
// the cell before it (type-ahead): what the user typed is what the line takes.
TEST_F(FSchedeTest, PartsCellsTakeWhatIsTypedOverTheirLists)
{
    TFSchede *form = Apri();
    ASSERT_TRUE(test::Activated(form));
    CompilaScheda(form);
    AggiungiRicambio(form, QStringLiteral("V-100"));
    ASSERT_EQ(form->Righe.value(0).tipoRec, QStringLiteral("Sostituito"));
    const struct {
        int colonna;
        QString tipo, scritto;
        QStringList lista; // none: a plain text cell
    } casi[] = {{2, QStringLiteral("in"), QStringLiteral("In Ordine"), {"Sostituito", "In Ordine"}},
                {12, QStringLiteral("y"), QStringLiteral("Y"), {"Y", "N"}},
                {5, QStringLiteral("IC9"), QStringLiteral("IC9"), {}}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.scritto.toStdString());
        form->DBGrid1->setFocus();
        form->DBGrid1->setCurrentCell(0, caso.colonna);
        QTest::keyClick(form->DBGrid1, Qt::Key_F2);
        QWidget *editore = form->DBGrid1->indexWidget(form->DBGrid1->currentIndex());
        ASSERT_NE(editore, nullptr) << "the cell opens no editor";
        auto *lista = qobject_cast<QComboBox *>(editore);
        if (!caso.lista.isEmpty()) {
            ASSERT_NE(lista, nullptr) << "the cell offers no list";
            QStringList voci;
            for (int i = 0; i < lista->count(); ++i)
                voci << lista->itemText(i);
            EXPECT_EQ(voci, caso.lista);
        }
        QTest::keyClicks(QApplication::focusWidget(), caso.tipo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(form->DBGrid1->item(0, caso.colonna)->text(), caso.scritto);
        if (caso.lista.isEmpty()) continue;
        form->DBGrid1->setFocus();
        QTest::keyClick(form->DBGrid1, Qt::Key_F2);
        lista = qobject_cast<QComboBox *>(form->DBGrid1->indexWidget(form->DBGrid1->currentIndex()));
        ASSERT_NE(lista, nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(lista->view()->isVisible()) << "Alt+Down drops no list";
        QTest::keyClick(lista->view(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    EXPECT_EQ(form->Righe.value(0).tipoRec, QStringLiteral("In Ordine"));
    EXPECT_EQ(form->Righe.value(0).posizione, QStringLiteral("IC9"));
    EXPECT_EQ(form->Righe.value(0).flagGuasto, QStringLiteral("Y"));
    form->close();
}

// "Stato" and "Fg." take only their texts: a key that starts none of them, typed on the cell not
// in edit or after a word, is refused as it is typed (never taken into the cell and then turned
// into "N" unseen), and the line keeps, and registers, what it held.
TEST_F(FSchedeTest, AKeyThatStartsNoTextOfAClosedListIsRefused)
{
    TFSchede *form = Apri();
    ASSERT_TRUE(test::Activated(form));
    CompilaScheda(form);
    Scegli(form->DBLookupComboBox6, QStringLiteral("01"));
    AggiungiRicambio(form, QStringLiteral("V-100"));
    form->PanelCodici->setVisible(false);
    QTableWidget *grid = form->DBGrid1;
    const struct {
        int colonna;
        QString tipo, nellEditore, scritto;
    } casi[] = {{12, QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("Y")},
                {12, QStringLiteral("3"), QStringLiteral("Y"), QStringLiteral("Y")},
                {12, QStringLiteral("n3"), QStringLiteral("n"), QStringLiteral("N")},
                {2, QStringLiteral("x"), QStringLiteral("Sostituito"), QStringLiteral("Sostituito")},
                {2, QStringLiteral("Inx"), QStringLiteral("In Ordine"), QStringLiteral("In Ordine")}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.tipo.toStdString());
        grid->setFocus();
        grid->setCurrentCell(0, caso.colonna);
        for (const QChar c : caso.tipo)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        auto *lista = qobject_cast<QComboBox *>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(lista, nullptr) << "the key opens no editor";
        EXPECT_EQ(lista->currentText(), caso.nellEditore);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(grid->item(0, caso.colonna)->text(), caso.scritto);
    }
    ASSERT_EQ(form->Righe.value(0).flagGuasto, QStringLiteral("N"));
    grid->setCurrentCell(0, 12);
    QTest::keyClicks(grid, QStringLiteral("y"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    {
        ui::DialogScript script;
        script.Answer(ui::mrNo).Answer(ui::mrNo).Answer(ui::mrNo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(script.Errors().isEmpty()) << script.Texts().join(u'|').toStdString();
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT FLAGCAUSA FROM DETTSCHEDE")).toString(), QStringLiteral("Y"));
    form->close();
}

// A registration refused (the card changed elsewhere since it was read, or the server refused it)
// gives the keys back to the page and the field or grid cell the clerk pressed F10 in, not to the
// first page the checks turn to.
TEST_F(FSchedeTest, ARefusedRegistrationGivesTheKeysBackWhereTheClerkWas)
{
    service::Schede schede(*m_dati);
    service::Scheda s = NuovaScheda();
    s.Imposta(QStringLiteral("GAR_COD"), QStringLiteral("01"));
    schede.Posta(s);
    QList<service::Ricambio> righe{Riga(101, service::kInOrdine, 4)};
    schede.Registra(s, righe);
    const int serie = s.Intero(QStringLiteral("SERIEPRIMA"));
    TFSchede *form = Apri(serie);
    ASSERT_TRUE(test::Activated(form));
    Exec(QStringLiteral("UPDATE SCHEDE SET NOTE = 'altrove' WHERE SERIEPRIMA = ?"), {serie});
    QTableWidget *grid = form->DBGrid1;
    QLineEdit *referto = form->Campo(QStringLiteral("RIF_SCHEDA"));
    ASSERT_NE(referto, nullptr);
    const struct {
        const char *dove;
        int pagina;
        QWidget *campo;
        QString tipo;
    } casi[] = {{"grid cell", 1, grid, QStringLiteral("7")}, {"field", 2, referto, QStringLiteral("R1")}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.dove);
        form->PageControl1->setCurrentIndex(caso.pagina);
        caso.campo->setFocus();
        if (caso.campo == grid) grid->setCurrentCell(0, 10); // "Qt."
        QTest::keyClicks(QApplication::focusWidget(), caso.tipo);
        if (caso.campo == grid) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::sendPostedEvents();
        }
        {
            ui::DialogScript script;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
            QCoreApplication::sendPostedEvents();
            ASSERT_EQ(script.Shown().size(), 1u);
            EXPECT_TRUE(script.Last().text.startsWith(
                QStringLiteral("Errore durante la registrazione della scheda. Operazione Annullata")))
                << script.Last().text.toStdString();
        }
        QApplication::processEvents();
        EXPECT_EQ(form->PageControl1->currentIndex(), caso.pagina);
        EXPECT_EQ(QApplication::focusWidget(), caso.campo);
        if (caso.campo == grid) {
            EXPECT_EQ(grid->currentColumn(), 10);
        }
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT CONFEZIONE FROM MAGAZZINO WHERE CODICEARTICOLO = 101")).toInt(),
              1);
    form->close();
}

// The "..." of "Ricambio" runs the article search: beside the open cell with the code typed there,
// and on the line's cell with none typed, where the search shows its list to choose from.
TEST_F(FSchedeTest, ThePartsButtonSearchesTheArticleOfTheTypedOrShownCode)
{
    TFSchede *form = Apri();
    ASSERT_TRUE(test::Activated(form));
    CompilaScheda(form);
    form->PageControl1->setCurrentIndex(1);
    QTableWidget *grid = form->DBGrid1;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editore = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editore, nullptr);
    QTest::keyClicks(editore, QStringLiteral("V-100"));
    auto *bottone = editore->findChild<QToolButton *>();
    ASSERT_NE(bottone, nullptr) << "the open cell shows no \"...\"";
    {
        ui::ModalDriver driver; // a unique code is taken without the list
        ui::DialogScript script;
        QTest::mouseClick(bottone, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(driver.ShownForms().isEmpty()) << driver.ShownForms().join(u'|').toStdString();
    }
    EXPECT_EQ(form->Righe.value(0).codiceArticolo, 100);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("V-100"));

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(grid->currentRow(), 1);
    const QRect cella = grid->visualRect(grid->model()->index(1, 0));
    {
        ui::ModalDriver driver;
        driver.Expect<TRArticoli>([](TRArticoli &ricerca) {
            ricerca.SetCodArtScelto(100);
            ricerca.SetCodAltScelto(500);
            ricerca.accept();
        });
        ui::DialogScript script;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          QPoint(cella.right() - 2, cella.center().y()));
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TRArticoli")});
    }
    EXPECT_EQ(form->Righe.value(1).codiceArticolo, 100);
    form->close();
}

// A line added to the parts grid and left as it was (Ins, or Down past the last line) is not
// registered; one typed in without its part is refused by the column's title, with nothing stored
// and the keys in its "Ricambio" cell.
TEST_F(FSchedeTest, LinesWithoutTheirPartAreDroppedWhenEmptyAndRefusedWhenTypedIn)
{
    TFSchede *form = Apri();
    CompilaScheda(form);
    Scegli(form->DBLookupComboBox6, QStringLiteral("01"));
    AggiungiRicambio(form, QStringLiteral("V-100"));
    form->PanelCodici->setVisible(false);
    QTableWidget *grid = form->DBGrid1;
    grid->setFocus();
    grid->setCurrentCell(0, 1);
    QTest::keyClick(grid, Qt::Key_Down); // past the last line: a new one
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(grid->rowCount(), 3);
    grid->setCurrentCell(2, 10); // "Qt." of the last line
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    {
        ui::DialogScript script;
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Il campo 'Ricambio' deve avere un valore.")});
    }
    const QString dellaScheda = QStringLiteral("SERIEPRIMA <> 9000"); // not the fixture's purchase
    EXPECT_EQ(Count(QStringLiteral("SCHEDE")), 0);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), dellaScheda), 0);
    EXPECT_EQ(grid->rowCount(), 2) << "the line left empty is gone";
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 0);
    EXPECT_TRUE(grid->hasFocus());

    {
        ui::DialogScript script;
        script.Answer(ui::mrYes); // "Confermi cancellazione rigo?"
        QTest::keyClick(grid, Qt::Key_Delete);
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_Down); // and one more past it
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Confermi cancellazione rigo?")});
    }
    EXPECT_EQ(Count(QStringLiteral("SCHEDE")), 1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), dellaScheda), 1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), dellaScheda + QStringLiteral(" AND CODICEARTICOLO = 100")),
              1);
    EXPECT_EQ(Count(QStringLiteral("DETTSCHEDE")), 1);
    form->close();
}

// "Qt." reached by arrows and typed into as a clerk types, one key after another: a fraction is
// refused naming the column, the line keeps its quantity and the card stays; "25" is stored whole.
TEST_F(FSchedeTest, AQuantityTypedOnACellNotInEditKeepsEveryKey)
{
    TFSchede *form = Apri();
    CompilaScheda(form);
    Scegli(form->DBLookupComboBox6, QStringLiteral("01"));
    AggiungiRicambio(form, QStringLiteral("V-100"));
    form->PanelCodici->setVisible(false);
    QTableWidget *grid = form->DBGrid1;
    const auto digita = [](const QString &tasti) {
        for (const QChar tasto : tasti) {
            QTest::keyClicks(QApplication::focusWidget(), QString(tasto));
            QApplication::processEvents();
        }
    };
    QApplication::processEvents(); // the part's search has closed: the card takes the keys again
    ASSERT_TRUE(test::Activated(form));
    grid->setFocus();
    grid->setCurrentCell(0, 9);
    QTest::keyClick(grid, Qt::Key_Right);
    ASSERT_EQ(grid->currentColumn(), 10);
    ASSERT_EQ(grid->item(0, 10)->text(), QStringLiteral("1"));
    digita(QStringLiteral("2,5"));
    {
        auto *editore = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editore, nullptr);
        EXPECT_EQ(editore->text(), QStringLiteral("2,5"));
        ui::DialogScript script;
        QTest::keyClick(editore, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_TRUE(script.Last().text.contains(QStringLiteral("'Qt.'"))) << script.Last().text.toStdString();
        QTest::keyClick(editore, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Righe.value(0).quantita, 1);
    EXPECT_EQ(grid->item(0, 10)->text(), QStringLiteral("1"));

    grid->setFocus();
    digita(QStringLiteral("25"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form->Righe.value(0).quantita, 25);
    {
        ui::DialogScript script;
        QTest::keyClick(form, Qt::Key_F10);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(u'|').toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA <> 9000 AND CONFEZIONE = 25")),
              1);
    form->close();
}

// A quantity the cell refuses, then at once a key or button that registers: the refusal comes
// once, nothing is registered, and the keys are back in the cell, which still holds what was typed.
TEST_F(FSchedeTest, ARefusedQuantityStopsEveryKeyThatRegisters)
{
    TFSchede *form = Apri();
    CompilaScheda(form);
    Scegli(form->DBLookupComboBox6, QStringLiteral("01"));
    AggiungiRicambio(form, QStringLiteral("V-100"));
    form->PanelCodici->setVisible(false);
    QApplication::processEvents();
    ASSERT_TRUE(test::Activated(form));
    QTableWidget *grid = form->DBGrid1;
    enum class Tasto { F10, Click };
    for (const Tasto tasto : {Tasto::F10, Tasto::Click}) {
        SCOPED_TRACE(int(tasto));
        grid->setFocus();
        grid->setCurrentCell(0, 10); // "Qt.", not in edit
        for (const QChar c : QStringLiteral("2,5")) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            QApplication::processEvents();
        }
        auto *editore = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editore, nullptr);
        ASSERT_TRUE(grid->isAncestorOf(editore));
        {
            ui::DialogScript script;
            if (tasto == Tasto::F10)
                QTest::keyClick(editore, Qt::Key_F10);
            else
                QTest::mouseClick(form->Button2, Qt::LeftButton);
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            ASSERT_EQ(script.Shown().size(), 1u) << script.Texts().join(u'|').toStdString();
            EXPECT_TRUE(script.Last().text.contains(QStringLiteral("'Qt.'")))
                << script.Last().text.toStdString();
        }
        EXPECT_EQ(Count(QStringLiteral("SCHEDE")), 0);
        EXPECT_TRUE(grid->isVisible()) << "the parts page stays in front";
        EXPECT_EQ(QApplication::focusWidget(), editore);
        EXPECT_EQ(editore->text(), QStringLiteral("2,5"));
        QTest::keyClick(editore, Qt::Key_Escape);
        QApplication::processEvents();
    }
    EXPECT_EQ(form->Righe.value(0).quantita, 1);
    form->close();
}

// A quantity the cell refuses, then another page (its tab clicked, or Ctrl+Tab): the page stays,
// the keys are back in the cell, and F10 then registers nothing with the quantity before it.
TEST_F(FSchedeTest, ARefusedQuantityKeepsItsPage)
{
    TFSchede *form = Apri();
    CompilaScheda(form);
    Scegli(form->DBLookupComboBox6, QStringLiteral("01"));
    AggiungiRicambio(form, QStringLiteral("V-100"));
    form->PanelCodici->setVisible(false);
    QApplication::processEvents();
    ASSERT_TRUE(test::Activated(form));
    QTableWidget *grid = form->DBGrid1;
    QWidget *pagina = form->PageControl1->currentWidget();
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click ? "click on the tab" : "Ctrl+Tab");
        grid->setFocus();
        grid->setCurrentCell(0, 10); // "Qt."
        for (const QChar c : QStringLiteral("2,5")) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            QApplication::processEvents();
        }
        auto *editore = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editore, nullptr);
        {
            ui::DialogScript script;
            if (click) {
                QTabBar *bar = form->PageControl1->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
            } else {
                QTest::keyClick(editore, Qt::Key_Tab, Qt::ControlModifier);
            }
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            ASSERT_EQ(script.Shown().size(), 1u) << script.Texts().join(u'|').toStdString();
            EXPECT_TRUE(script.Last().text.contains(QStringLiteral("'Qt.'")));
        }
        EXPECT_EQ(form->PageControl1->currentWidget(), pagina);
        EXPECT_EQ(QApplication::focusWidget(), editore);
        {
            ui::DialogScript script;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            EXPECT_EQ(script.Shown().size(), 1u) << script.Texts().join(u'|').toStdString();
        }
        EXPECT_EQ(Count(QStringLiteral("SCHEDE")), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
    }
    EXPECT_EQ(form->Righe.value(0).quantita, 1);
    form->close();
}

// An empty date clicked in its right half, as the mouse finds it, takes the digits typed from its
// first position: "Data Uscita" and "Data Intervento" are registered with the day typed.
TEST_F(FSchedeTest, ADateClickedInItsRightHalfTakesTheDigitsTypedFromItsStart)
{
    TFSchede *form = Apri();
    CompilaScheda(form);
    Scegli(form->DBLookupComboBox6, QStringLiteral("01"));
    for (const char *colonna : {"USCITA", "INTERVENTO"}) {
        QLineEdit *data = form->Campo(QLatin1String(colonna));
        ASSERT_NE(data, nullptr) << colonna;
        for (int i = 0; i < form->PageControl1->count(); ++i)
            if (form->PageControl1->widget(i)->isAncestorOf(data)) form->PageControl1->setCurrentIndex(i);
        QApplication::processEvents();
        ASSERT_TRUE(data->isVisible()) << colonna;
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(data->width() * 3 / 4, data->height() / 2));
        QTest::keyClicks(data, QStringLiteral("18122026"));
        EXPECT_EQ(data->text(), QStringLiteral("18/12/2026")) << colonna;
    }
    {
        ui::DialogScript script;
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("SCHEDE"),
                    QStringLiteral("USCITA = '2026-12-18' AND INTERVENTO = '2026-12-18'")),
              1);
    form->close();
}

TEST_F(FSchedeTest, FailedRegistrationKeepsTheCardOnTheForm)
{
    TFSchede *form = Apri();
    CompilaScheda(form);
    Scegli(form->DBLookupComboBox6, QStringLiteral("01"));
    Exec(QStringLiteral("CREATE EXCEPTION GUASTO 'guasto'"));
    Exec(QStringLiteral("CREATE TRIGGER GUASTO FOR SCHEDE BEFORE INSERT AS BEGIN EXCEPTION GUASTO; END"));
    {
        ui::DialogScript script;
        QTest::keyClick(form, Qt::Key_F10);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral(
                                      "Errore durante la registrazione della scheda. Operazione Annullata")});
    }
    EXPECT_EQ(Count(QStringLiteral("SCHEDE")), 0);
    EXPECT_EQ(form->DBEditModello->text(), QStringLiteral("TV100"));
    EXPECT_EQ(form->DBEditNumero->text(), QStringLiteral("42"));
    EXPECT_EQ(form->Buffer.Intero(QStringLiteral("SERIEPRIMA")), 0);

    Exec(QStringLiteral("DROP TRIGGER GUASTO"));
    {
        ui::DialogScript script;
        QTest::keyClick(form, Qt::Key_F10);
        EXPECT_TRUE(script.Shown().empty());
    }
    EXPECT_EQ(Count(QStringLiteral("SCHEDE"), QStringLiteral("NUMERO = 42")), 1) << "the number taken once";
    form->close();
}

TEST_F(FSchedeTest, RegisteredCardOpensThroughTheHookAndAMissingOneLeavesAnEmptyCard)
{
    service::RegisterServiceForms();
    ASSERT_TRUE(app::Assistenza::ApriScheda);
    service::Schede schede(*m_dati);
    service::Scheda s = NuovaScheda();
    schede.Posta(s);
    QList<service::Ricambio> righe{Riga(101, service::kInOrdine, 4)};
    schede.Registra(s, righe);

    app::Assistenza::ApriScheda(m_owner.get(), s.Intero(QStringLiteral("SERIEPRIMA")));
    QPointer<TFSchede> form = FSchede;
    ASSERT_TRUE(form);
    EXPECT_EQ(form->DBEditNumero->text(), QStringLiteral("42"));
    EXPECT_EQ(form->DBEditNominativo->text(), QStringLiteral("Bianchi Mario"));
    ASSERT_EQ(form->DBGrid1->rowCount(), 1);
    EXPECT_EQ(form->DBGrid1->item(0, 2)->text(), QStringLiteral("In Ordine"));
    EXPECT_FALSE(form->SpeedButton2->isVisible()) << "navigation only from the card search";
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);

    ui::DialogScript script;
    TFSchede *vuota = Apri(777);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Riferimento scheda non presente.")});
    EXPECT_TRUE(vuota->DBEditNumero->text().isEmpty()) << "no defaults";
    QTest::mouseClick(vuota->Button3, Qt::LeftButton);
    EXPECT_EQ(vuota->DBEditNumero->text(), QStringLiteral("43")) << "\"&Annulla\" starts a proper new card";
    vuota->close();
}

} // namespace
} // namespace test

namespace test {
namespace {

QString Ricevuta(QObject *form)
{
    app::ReportContext context;
    context.owner = form;
    const app::ReportJob job = app::OpenReport(94, context);
    if (!job.report) return QString();
    QString testo;
    for (const auto &pagina : rep::Prepare(*job.report).pages)
        testo += rep::PageText(pagina);
    return testo;
}

TEST_F(FSchedeTest, EachCardFormPrintsItsOwnReceipt)
{
    service::RegisterServiceReports();
    service::Schede schede(*m_dati);
    service::Scheda s = NuovaScheda();
    s.Imposta(QStringLiteral("DIF_DICH"), QStringLiteral("Non si accende"));
    schede.Posta(s);
    QList<service::Ricambio> righe;
    schede.Registra(s, righe);

    TFSchede *registrata = Apri(s.Intero(QStringLiteral("SERIEPRIMA")));
    TFSchede *nuova = Apri();
    EXPECT_EQ(nuova->DBEditNumero->text(), QStringLiteral("43"));
    const QString prima = Ricevuta(registrata);
    for (const char *atteso : {"Numero Scheda", "42", "Bianchi Mario", "TV100", "Non si accende",
                               "AVVERTENZE", "CLAUSOLE CONTRATTUALI"})
        EXPECT_TRUE(prima.contains(QString::fromUtf8(atteso))) << atteso << "\n" << prima.toStdString();
    // The counterfoil at the foot of the page repeats them under their captions.
    for (const char *didascalia : {"DATA INIZIO GARANZIA", "Difetto segnalato dal cliente"})
        EXPECT_EQ(prima.count(QString::fromUtf8(didascalia)), 2) << didascalia << "\n" << prima.toStdString();
    // The model's category stands under the brand's value, not in the captions' column.
    {
        app::ReportContext context;
        context.owner = registrata;
        const app::ReportJob job = app::OpenReport(94, context);
        ASSERT_NE(job.report, nullptr);
        const rep::PreparedReport pagine = rep::Prepare(*job.report);
        QHash<QString, double> x;
        for (const rep::DrawOp &op : pagine.pages.at(0).ops)
            if (op.kind == rep::OpKind::Text && !x.contains(op.text)) x.insert(op.text, op.x);
        ASSERT_TRUE(x.contains(QStringLiteral("Sony")) && x.contains(QStringLiteral("Ferramenta")));
        EXPECT_DOUBLE_EQ(x.value(QStringLiteral("Ferramenta")), x.value(QStringLiteral("Sony")));
    }
    const QString seconda = Ricevuta(nuova);
    EXPECT_FALSE(seconda.contains(QStringLiteral("Bianchi Mario"))) << seconda.toStdString();
    EXPECT_TRUE(seconda.contains(QStringLiteral("43"))) << seconda.toStdString();
    registrata->close();
    nuova->close();
}

// The model's picture on the card's picture page: fitted to 600 x 230, or the loading error when
// it cannot be read.
TEST_F(FSchedeTest, CardPictureIsFittedOrItsLoadingErrorShown)
{
    service::Schede schede(*m_dati);
    service::Scheda s = NuovaScheda();
    schede.Posta(s);
    QList<service::Ricambio> righe;
    schede.Registra(s, righe);
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString buona = cartella.filePath(QStringLiteral("buona.png"));
    ASSERT_TRUE(QImage(1200, 230, QImage::Format_RGB32).save(buona));
    const QString rovinata = cartella.filePath(QStringLiteral("rovinata.png"));
    {
        QFile f(rovinata);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG non un png");
    }
    const struct {
        QString file;
        bool leggibile;
    } casi[] = {{buona, true}, {rovinata, false}};
    for (const auto &caso : casi) {
        Exec(QStringLiteral("UPDATE PRODFINITI SET IMMAGINE = ? WHERE MODELLO = 'TV100'"), {caso.file});
        ui::DialogScript script;
        TFSchede *form = Apri(s.Intero(QStringLiteral("SERIEPRIMA")));
        QTabBar *schede = form->PageControl1->tabBar();
        const int pagina = form->PageControl1->indexOf(form->PaginaImmagine);
        ASSERT_GE(pagina, 0);
        QTest::mouseClick(schede, Qt::LeftButton, {}, schede->tabRect(pagina).center());
        ASSERT_EQ(form->PageControl1->currentWidget(), form->PaginaImmagine);
        EXPECT_EQ(form->Immagine->isVisible(), caso.leggibile) << caso.file.toStdString();
        if (caso.leggibile)
            EXPECT_EQ(form->Immagine->size(), QSize(600, 115));
        else
            EXPECT_EQ(script.Texts(),
                      QStringList{QStringLiteral("Errore durante il caricamento dell'immagine.")});
        form->close();
    }
}

} // namespace
} // namespace test
