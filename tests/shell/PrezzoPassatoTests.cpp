// A sale price typed in the article's "Imposta Listino Vendita" (F6) and accepted with Alt+A is
// stored as typed, whether the clerk leaves its cell by Return or by Tab, which passes into the
// markup's cell without typing there: on a new company, whose article has no last cost (the markup
// cell is empty), and on the company in use, whose markup shows rounded to two decimals.

#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/Aziende.h"
#include "support/Registrations.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "masterdata/Aggiorna.h"
#include "masterdata/Articoli.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "shell/Main.h"
#include "shell/Subsystems.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using test::StartupTest;

namespace {

constexpr int kColonnaPrezzoIvaC = 5; // "Prezzo Iva C."
constexpr int kColonnaRicarico = 6;   // the "Ricar.%" after it

// A price typed, how the clerk leaves its cell, and (left by Tab) what the markup's cell then shows.
struct Caso {
    const char *prezzo;
    Qt::Key uscita;
    const char *ricarico;
};

// The article's sale price of the list, VAT excluded and included, as stored.
std::pair<double, double> Prezzi(int codArt, int listino)
{
    db::Database &database = *Dati->Database1;
    const QString sql =
        QStringLiteral("SELECT %1 FROM LISTCLI WHERE COD_ART = ? AND LISTINO = ? AND COD_PER = 0");
    return {database.SelectValue(sql.arg(QStringLiteral("PREZZOIE")), {codArt, listino}).toDouble(),
            database.SelectValue(sql.arg(QStringLiteral("PREZZOIC")), {codArt, listino}).toDouble()};
}

// Opens "Anagrafica Articoli" on the article, presses F6 and, in the window it opens, types the
// price into the list's "Prezzo Iva C.", leaves the cell by `uscita` and accepts by Alt+A.
// Returns the text of the cell the keys are in after leaving, and whether it was the markup's.
QString ImpostaPrezzo(int codArt, int listino, const QString &prezzo, Qt::Key uscita, bool &nelRicarico)
{
    Main->Execute(app::Command::Articoli);
    QApplication::processEvents();
    auto *articoli = qobject_cast<TFArticoli *>(QApplication::activeWindow());
    if (articoli == nullptr) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFArticoli *>(w); f != nullptr && f->isVisible()) articoli = f;
    }
    EXPECT_NE(articoli, nullptr);
    if (articoli == nullptr) return {};
    articoli->Posiziona(codArt);
    EXPECT_TRUE(test::Activated(articoli));
    QString lasciato;
    ui::ModalDriver driver;
    driver.Expect<TFAggiorna>([&](TFAggiorna &form) {
        ASSERT_TRUE(test::Activated(&form));
        ui::DBGrid *grid = form.DBGrid1;
        int riga = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->ValueAt(r, QStringLiteral("Listino")).toInt() == listino) riga = r;
        ASSERT_GE(riga, 0);
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentIndex(grid->model()->index(riga, kColonnaPrezzoIvaC));
        // The first key opens the cell's editor, which takes the rest.
        QTest::keyClick(grid, prezzo.at(0).toLatin1());
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), prezzo.mid(1));
        QTest::keyClick(QApplication::focusWidget(), uscita);
        QApplication::processEvents();
        nelRicarico = grid->currentIndex().column() == kColonnaRicarico;
        if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget())) lasciato = editor->text();
        ui::DialogScript script;
        // "&Accetta", pressed as a button's mnemonic presses it: a moment later.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }));
        EXPECT_EQ(script.Texts(), QStringList());
    });
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : articoli,
                    Qt::Key_F6);
    QApplication::processEvents();
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(u'\n').toStdString();
    ui::DialogScript chiusura;
    articoli->close();
    QApplication::processEvents();
    return lasciato;
}

void PrezzoComeDigitato(int codArt, int listino, double aliquota, std::initializer_list<Caso> casi)
{
    for (const Caso &caso : casi) {
        const QString prezzo = QString::fromLatin1(caso.prezzo);
        SCOPED_TRACE(prezzo.toStdString() + (caso.uscita == Qt::Key_Tab ? " Tab" : " Return"));
        const double digitato = QLocale(QLocale::Italian).toDouble(prezzo);
        bool nelRicarico = false;
        const QString lasciato = ImpostaPrezzo(codArt, listino, prezzo, caso.uscita, nelRicarico);
        if (caso.uscita == Qt::Key_Tab) {
            EXPECT_TRUE(nelRicarico);
            EXPECT_EQ(lasciato, QString::fromLatin1(caso.ricarico));
        }
        const auto [ivaEsclusa, ivaInclusa] = Prezzi(codArt, listino);
        EXPECT_DOUBLE_EQ(ivaInclusa, digitato);
        EXPECT_NEAR(ivaEsclusa, digitato / (1 + aliquota / 100), 0.00005);
    }
}

} // namespace

TEST_F(StartupTest, APriceTypedAndPassedOverByTabIsStoredAsTypedOnANewCompany)
{
    {
        test::Company azienda = test::PreparaAzienda(test::TipoAzienda::Nuova);
        db::Database &db = *azienda.varnetica;
        db.ExecSQL(QStringLiteral(
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (1, 'ART1', 'Articolo uno', "
            "(SELECT MIN(COD_REP) FROM REPARTI))"));
        db.ExecSQL(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, "
            "PREZZOIC) VALUES (1, 1, '', 0, (SELECT COALESCE(MAX(DIVISA), 'EUR') FROM PUNTATORI), 10, 10)"));
    }
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    const double aliquota =
        Dati->Database1
            ->SelectValue(QStringLiteral("SELECT I.ALI_IVA FROM ARTICOLI A JOIN REPARTI R ON R.COD_REP = "
                                         "A.COD_REP JOIN IVA I ON I.COD_IVA = R.COD_IVA WHERE A.COD_ART = 1"))
            .toDouble();
    // No last cost: the markup's cell is empty.
    PrezzoComeDigitato(1, 1, aliquota, {{"15,5", Qt::Key_Tab, ""}, {"16,25", Qt::Key_Return, ""}});
}

TEST_F(StartupTest, APriceTypedAndPassedOverByTabIsStoredAsTypedOnTheCompanyInUse)
{
    PrepareCompanyInUse();
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    const int caffe =
        Dati->Database1->SelectValue(QStringLiteral("SELECT COD_ART FROM ARTICOLI WHERE ID_ART = 'CAF250'"))
            .toInt();
    ASSERT_GT(caffe, 0);
    // Cost 2,30 and VAT 10%: 4,10 shows the markup (4,10 / 1,10 / 2,30 - 1) rounded to 62,06.
    PrezzoComeDigitato(caffe, 2, 10, {{"4,10", Qt::Key_Tab, "62,06"}, {"4,20", Qt::Key_Return, ""}});
}
