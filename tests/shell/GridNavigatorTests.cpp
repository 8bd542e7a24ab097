// The record buttons over an editing grid, in the forms that show one: a new row is typed from
// its first cell, wherever the focus was when "+" was clicked.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "app/Session.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "service/Assistenze.h"
#include "service/Prodotti.h"
#include "shell/Configurazione.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test {
namespace {

// Keys as the user types them: each to the widget that has the focus at that moment.
void Type(const QString &keys)
{
    for (const QChar c : keys) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        if (c == QLatin1Char('\t'))
            QTest::keyClick(target, Qt::Key_Tab);
        else
            QTest::keyClicks(target, QString(c));
        QApplication::processEvents();
    }
}

// What one form needs for the case: the window shown, the focus where the user left it, the
// navigator clicked, and how the typed row is stored.
struct Caso {
    const char *form;
    // Shows the form, puts the focus where the user had it; returns the navigator to click.
    std::function<ui::DBNavigator *(std::unique_ptr<QWidget> &)> apri;
    QString tasti;
    std::function<void(QWidget &)> conferma;
    QString verifica; // a count of 1 when the row was stored as typed
    QString righe;    // the count of the grid's table
};

class GridNavigatorTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        app::CurrentSession().Reset();
        m_dati->OpenPuntatori();
        m_dati->OpenPreferiti();
    }
    // The forms with an editing grid under record buttons: the first case has the focus off the
    // grid, the second in the grid on another column of another row.
    QList<Caso> Casi()
    {
        Exec(QStringLiteral("INSERT INTO PRODFINITI (MODELLO, MARCA) VALUES ('TV100', 'Sony')"));
        Exec(QStringLiteral("INSERT INTO DETTPROD (MODELLO, TIPO, DIVISA, COMPENSO) VALUES ('TV100', 'G', "
                            "'EUR', 30)"));
        return {
            {"Configurazione, Divise",
             [](std::unique_ptr<QWidget> &finestra) -> ui::DBNavigator * {
                 auto *form = new TConfigura(nullptr);
                 finestra.reset(form);
                 form->show();
                 if (!test::Activated(form)) return nullptr;
                 QTabWidget *pagine = form->PageControl1;
                 for (int i = 0; i < pagine->count(); ++i)
                     if (pagine->tabText(i).trimmed() == QStringLiteral("Divise")) pagine->setCurrentIndex(i);
                 // The user has just picked the page.
                 pagine->tabBar()->setFocus();
                 return form->Pagina(QStringLiteral("Divise"))->findChild<ui::DBNavigator *>();
             },
             QStringLiteral("GBP\tS\tSterlina\t1,2"),
             [](QWidget &finestra) {
                 QTest::mouseClick(static_cast<TConfigura &>(finestra).BitBtn1, Qt::LeftButton);
             },
             QStringLiteral("SELECT COUNT(*) FROM DIVISE WHERE DIV = 'GBP' AND SIMBOLO = 'S' AND "
                            "DESCRIZIONE = 'Sterlina' AND CAMBIO = 1.2"),
             QStringLiteral("SELECT COUNT(*) FROM DIVISE")},
            {"Prodotti Finiti, the intervention types",
             [](std::unique_ptr<QWidget> &finestra) -> ui::DBNavigator * {
                 auto *form = new TFProdotti(nullptr);
                 finestra.reset(form);
                 form->show();
                 if (!test::Activated(form)) return nullptr;
                 // The user was on the fee of the model's first type.
                 form->DBGrid2->setFocus();
                 form->DBGrid2->setCurrentIndex(form->DBGrid2->model()->index(0, 2));
                 return form->Editor()->Navigator();
             },
             QStringLiteral("R\t\t25"),
             [](QWidget &finestra) {
                 QTest::mouseClick(static_cast<TFProdotti &>(finestra).Button2, Qt::LeftButton);
             },
             QStringLiteral("SELECT COUNT(*) FROM DETTPROD WHERE MODELLO = 'TV100' AND TIPO = 'R' AND "
                            "COMPENSO = 25"),
             QStringLiteral("SELECT COUNT(*) FROM DETTPROD")},
        };
    }
};

TEST_F(GridNavigatorTest, PlusStartsTheNewRowOnItsFirstCell)
{
    ui::DialogScript avvisi; // no code tables in this installation
    for (const Caso &caso : Casi()) {
        SCOPED_TRACE(caso.form);
        std::unique_ptr<QWidget> finestra;
        ui::DBNavigator *navigatore = caso.apri(finestra);
        ASSERT_NE(navigatore, nullptr);
        QTest::mouseClick(navigatore->Button(ui::NavButton::Insert), Qt::LeftButton);
        Type(caso.tasti);
        caso.conferma(*finestra);
        EXPECT_EQ(Value(caso.verifica).toInt(), 1);
        finestra.reset();
    }
    for (const QString &testo : avvisi.Texts())
        EXPECT_FALSE(testo.contains(QStringLiteral("valore"))) << testo.toStdString();
}

// Esc on the new row before anything is typed takes it away; the window stays, and confirming
// stores no row.
TEST_F(GridNavigatorTest, EscOnAnEmptyNewRowTakesItAway)
{
    ui::DialogScript avvisi; // no code tables in this installation
    for (const Caso &caso : Casi()) {
        SCOPED_TRACE(caso.form);
        const int prima = Value(caso.righe).toInt();
        std::unique_ptr<QWidget> finestra;
        ui::DBNavigator *navigatore = caso.apri(finestra);
        ASSERT_NE(navigatore, nullptr);
        db::Dataset *righe = navigatore->DataSet();
        const int mostrate = righe->FetchedCount();
        QTest::mouseClick(navigatore->Button(ui::NavButton::Insert), Qt::LeftButton);
        ASSERT_EQ(righe->State(), db::DataSetState::Insert);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(righe->State(), db::DataSetState::Browse);
        EXPECT_EQ(righe->FetchedCount(), mostrate);
        ASSERT_TRUE(finestra->isVisible());
        caso.conferma(*finestra);
        EXPECT_EQ(Value(caso.righe).toInt(), prima);
        finestra.reset();
    }
    EXPECT_TRUE(avvisi.Texts().filter(QStringLiteral("valore")).isEmpty())
        << avvisi.Texts().join(QLatin1Char('|')).toStdString();
}

// A key on a detail row that is not in edit yet, in the editors whose detail grids edit as they
// are typed: the first key starts the edit and lands in the cell, F2 opens the cell, Alt+Down
// drops its list; on a model with no fees yet the first key starts the first row.
TEST_F(GridNavigatorTest, KeysOnARowNotInEditStartTheEdit)
{
    ui::DialogScript avvisi; // no code tables in this installation
    Exec(QStringLiteral("INSERT INTO PRODFINITI (MODELLO, MARCA) VALUES ('TV100', 'Sony')"));
    Exec(QStringLiteral("INSERT INTO PRODFINITI (MODELLO, MARCA) VALUES ('XR1', 'Philips')"));
    Exec(QStringLiteral("INSERT INTO DETTPROD (MODELLO, TIPO, DIVISA, COMPENSO) VALUES ('TV100', 'G', "
                        "'EUR', 30)"));
    Exec(QStringLiteral("INSERT INTO ASSISTENZE (CODICE, NOME) VALUES ('SONY', 'Centro Sony')"));
    Exec(QStringLiteral("INSERT INTO DETTASS (CODICE, TIPO, PREZZO, VARPERC, MAGAZZINO) VALUES ('SONY', "
                        "'G', 'Acquisto', 10, 1)"));
    const auto tasto = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QApplication::processEvents();
    };
    // The second entry of the cell's drop-down, chosen with keys.
    const auto secondaVoce = [tasto](ui::DBGrid &griglia) {
        auto *lista = qobject_cast<QComboBox *>(griglia.indexWidget(griglia.currentIndex()));
        ASSERT_NE(lista, nullptr) << "the cell opened no drop-down";
        ASSERT_TRUE(lista->view()->isVisible()) << "the list is not down";
        lista->view()->setCurrentIndex(lista->model()->index(1, 0));
        QTest::keyClick(lista->view(), Qt::Key_Return);
        tasto(Qt::Key_Return);
    };
    const struct {
        const char *caso;
        bool centri; // "Assistenze" rather than "Prodotti Finiti"
        QString riga;
        int colonna;
        std::function<void(ui::DBGrid &)> tasti;
        QString verifica;
    } casi[] = {
        {"a fee typed on a model's row", false, QStringLiteral("TV100"), 2,
         [](ui::DBGrid &) { Type(QStringLiteral("45")); },
         QStringLiteral(
             "SELECT COUNT(*) FROM DETTPROD WHERE MODELLO = 'TV100' AND TIPO = 'G' AND COMPENSO = 45")},
        {"a variation typed on a centre's row", true, QStringLiteral("SONY"), 2,
         [](ui::DBGrid &) { Type(QStringLiteral("15")); },
         QStringLiteral("SELECT COUNT(*) FROM DETTASS WHERE CODICE = 'SONY' AND VARPERC = 15")},
        {"a price basis typed over its list", true, QStringLiteral("SONY"), 1,
         [](ui::DBGrid &) { Type(QStringLiteral("Rimborso")); },
         QStringLiteral("SELECT COUNT(*) FROM DETTASS WHERE CODICE = 'SONY' AND PREZZO = 'Rimborso'")},
        {"F2 on a variation", true, QStringLiteral("SONY"), 2,
         [tasto](ui::DBGrid &griglia) {
             tasto(Qt::Key_F2);
             ASSERT_NE(griglia.indexWidget(griglia.currentIndex()), nullptr) << "F2 opened no cell";
             Type(QStringLiteral("7"));
         },
         QStringLiteral("SELECT COUNT(*) FROM DETTASS WHERE CODICE = 'SONY' AND VARPERC = 7")},
        {"Alt+Down on a price basis", true, QStringLiteral("SONY"), 1,
         [tasto, secondaVoce](ui::DBGrid &griglia) {
             tasto(Qt::Key_Down, Qt::AltModifier);
             secondaVoce(griglia);
         },
         QStringLiteral("SELECT COUNT(*) FROM DETTASS WHERE CODICE = 'SONY' AND PREZZO = 'Vendita'")},
        {"Alt+Down on a currency", false, QStringLiteral("TV100"), 1,
         [tasto, secondaVoce](ui::DBGrid &griglia) {
             tasto(Qt::Key_Down, Qt::AltModifier);
             secondaVoce(griglia);
         },
         QStringLiteral("SELECT COUNT(*) FROM DETTPROD WHERE MODELLO = 'TV100' AND DIVISA = 'USD'")},
        {"the first fee of a model", false, QStringLiteral("XR1"), 0,
         [](ui::DBGrid &) { Type(QStringLiteral("R\t\t25")); },
         QStringLiteral(
             "SELECT COUNT(*) FROM DETTPROD WHERE MODELLO = 'XR1' AND TIPO = 'R' AND COMPENSO = 25")},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.caso);
        std::unique_ptr<masterdata::TFCodeTable> form;
        ui::DBGrid *griglia = nullptr;
        if (caso.centri) {
            auto *centri = new TFAssistenze(nullptr);
            form.reset(centri);
            ASSERT_TRUE(centri->Assistenze->Locate(QStringLiteral("CODICE"), caso.riga));
            griglia = centri->DBGrid2;
        } else {
            auto *modelli = new TFProdotti(nullptr);
            form.reset(modelli);
            ASSERT_TRUE(modelli->ProdFiniti->Locate(QStringLiteral("MODELLO"), caso.riga));
            griglia = modelli->DBGrid2;
        }
        form->show();
        ASSERT_TRUE(test::Activated(form.get()));
        griglia->setFocus();
        if (griglia->model()->rowCount() > 0)
            griglia->setCurrentIndex(griglia->model()->index(0, caso.colonna));
        ASSERT_EQ(griglia->DataSet()->State(), db::DataSetState::Browse);
        caso.tasti(*griglia);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        EXPECT_EQ(Value(caso.verifica).toInt(), 1);
        form.reset();
    }
    EXPECT_TRUE(avvisi.Texts().filter(QStringLiteral("valore")).isEmpty())
        << avvisi.Texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace test
