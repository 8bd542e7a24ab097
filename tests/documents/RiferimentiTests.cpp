// Line details: the packages they give back to the line, the window's checks on a detail row,
// the lots proposed for goods out, compositions following their head, "Verifica Riferimenti",
// and the form's own registration with the stock part and the steps after the commit.

#include "MagazzinoFixture.h"

#include "app/ReportRegistry.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "documents/Riferimenti.h"
#include "documents/RiferimentiCalcoli.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using documents::PezziDettaglio;

namespace {

// Table test of the totals that a line takes from its details. A common package size keeps the
// package count, while sizes that differ collapse into one package holding the whole quantity. The
// paid and the free pair are judged apart.
TEST(CalcPezzi, DetailsGiveTheirPackagesBackToTheLine)
{
    // Each detail is written as packages, package size, free packages, free package size, so {1,
    // 6, 2, 3} means 1 x 6 paid and 2 x 3 free.
    struct Caso {
        const char *nome;
        QList<PezziDettaglio> dettagli;
        int colli;
        double confezione;
        int colliOmaggio;
        double confezioneOmaggio;
        // Paid pieces only. In the free goods case 2 x 6 gives 12, and the 8 free pieces are left
        // out.
        double totale;
    };
    // The third case puts size 6 back after a 4: 12 + 4 + 6 = 22, so the result must stay 1 x 22.
    // Once two sizes have differed, a later match with the first must not restart the package
    // count. With free goods, 1 x 2 and 2 x 3 collapse into 1 x 8 while the paid side remains 2 x
    // 6.
    const QList<Caso> casi{
        {"three details of 2 x 6", {{2, 6, 0, 0}, {2, 6, 0, 0}, {2, 6, 0, 0}}, 6, 6, 0, 0, 36},
        {"2 x 6 and 1 x 4", {{2, 6, 0, 0}, {1, 4, 0, 0}}, 1, 16, 0, 0, 16},
        {"mixed, then a third of the first size",
         {{2, 6, 0, 0}, {1, 4, 0, 0}, {1, 6, 0, 0}},
         1,
         22,
         0,
         0,
         22},
        {"free goods follow their own rule", {{1, 6, 1, 2}, {1, 6, 2, 3}}, 2, 6, 1, 8, 12},
        {"one detail", {{3, 2.5, 0, 0}}, 3, 2.5, 0, 0, 7.5},
        {"no detail", {}, 0, 0, 0, 0, 0},
    };
    for (const Caso &c : casi) {
        const documents::PezziRiga r = documents::CalcPezzi(c.dettagli);
        EXPECT_EQ(r.colli, c.colli) << c.nome;
        EXPECT_DOUBLE_EQ(r.confezione, c.confezione) << c.nome;
        EXPECT_EQ(r.colliOmaggio, c.colliOmaggio) << c.nome;
        EXPECT_DOUBLE_EQ(r.confezioneOmaggio, c.confezioneOmaggio) << c.nome;
        EXPECT_DOUBLE_EQ(r.totaleQuantita, c.totale) << c.nome;
    }
    // Zero packages make a detail empty even when both sizes are filled in, as they are on a row
    // that only carries its defaults.
    EXPECT_TRUE(documents::DettaglioVuoto({0, 6, 0, 6}));
    // The quantity counts as well as the packages: one package of 0.00001 pieces is treated as
    // nothing.
    EXPECT_TRUE(documents::DettaglioVuoto({1, 0.00001, 0, 0}));
    // Free goods alone are enough to keep a detail.
    EXPECT_FALSE(documents::DettaglioVuoto({0, 6, 1, 1}));
}

class RiferimentiTest : public test::StockTest {
protected:
    // Builds the line data handed to the window. The package size of 6 is what the window later
    // offers as the quantity of a proposed or new row.
    documents::RigaDettagli RigaDi(int rigo, int articolo)
    {
        documents::RigaDettagli r;
        r.rigo = rigo;
        r.codiceArticolo = articolo;
        // Article 2 gives product 25, the same pair that the reference check below expects to find
        // for A2.
        r.codiceProdotto = articolo * 10 + 5;
        r.confezione = 6;
        return r;
    }
    // Counts the visible details of the whole working copy, not just those of the line open in the
    // window, so details of other lines are included.
    int Visibili()
    {
        return Local(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE Visualizza")
                         .arg(m_tabelle->NomeCopia(documents::Copia::Det)))
            .toInt();
    }
};

// Follows one window from opening to closing: lots proposed, rows checked at Post, then the totals
// returned and the empty rows hidden. The numbers build on each other, so changing a quantity
// early on shifts the totals asserted at the end.
TEST_F(RiferimentiTest, TheWindowChecksRowsProposesLotsAndHidesEmptyRowsAtClose)
{
    // Two lots of article 2 in stock, one sold out.
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, id_mag, Magazzino, colli, "
        "confezione, Calcola) VALUES (1, 1, 2, 'ACQ', 1, 3, 6, 'S')"));
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, id_mag, Magazzino, colli, "
        "confezione, Calcola) VALUES (2, 2, 2, 'VEN', 1, 1, 6, 'S')"));
    // Movement 1 brings in 2 x 6 of L-B and 1 x 6 of L-A; movement 2 takes the 1 x 6 of L-A out
    // again. That leaves 12 pieces of L-B and none of L-A.
    for (const char *row : {"(1, 'L-B', 2, 6)", "(1, 'L-A', 1, 6)", "(2, 'L-A', 1, 6)"})
        Exec(QStringLiteral("INSERT INTO DETTAGLI (seriemag, Dettaglio, collin, quantita) VALUES ") +
             QLatin1String(row));
    // A lot whose movements add up to zero is dropped from the list, not returned with a quantity
    // of 0.
    EXPECT_EQ(documents::LottiInGiacenza(*m_dati->Database2, 2),
              (QList<QPair<QString, double>>{{QStringLiteral("L-B"), 12}}));
    Setting(QStringLiteral("PROPONIESISTENZA"), QStringLiteral("S"));
    Setting(QStringLiteral("PROPONIGIACENZA"), QStringLiteral("S"));
    // 2 packages of 6 make the 12 pieces that the window is told to expect.
    const int rigo = Riga(2, 2, 6, 4);
    Riga(1, 1, 1, 1); // another line's detail is not this line's
    Dettaglio(rigo + 1, QStringLiteral("ALTRO"), 1, 1);

    TFRiferimenti form(nullptr, m_tabelle.get(), RigaDi(rigo, 2), QStringLiteral("Vernice"));
    // The closing check compares the details with this quantity and asks for confirmation when
    // they differ.
    form.QuantitaPrevista = 12;
    form.TipoMovimento = QStringLiteral("Scarico");
    form.SenzaOmaggio = true;
    {
        ui::ModalDriver driver;
        // The body runs while ShowModal below is waiting, so it has to be registered first and
        // must end by closing the window.
        driver.Expect<TFRiferimenti>([&](TFRiferimenti &f) {
            db::Table &det = *m_tabelle->Det;
            // Goods out with no details: the lots in stock were proposed, with their stock.
            ASSERT_EQ(det.RecordCount(), 1);
            EXPECT_EQ(det.FieldByName(QStringLiteral("Dettaglio")).AsString(), QStringLiteral("L-B"));
            // A proposed lot starts with no packages: the user decides how much to take, and 12 is
            // shown only as the stock available.
            EXPECT_EQ(det.FieldByName(QStringLiteral("ColliN")).AsInteger(), 0);
            EXPECT_EQ(det.FieldByName(QStringLiteral("Quantita")).AsFloat(), 6);
            EXPECT_EQ(det.FieldByName(QStringLiteral("Esistenza")).AsFloat(), 12);
            det.Edit();
            // 2 x 6 covers the expected 12 pieces by itself, so the row added next is what causes
            // the difference.
            det.FieldByName(QStringLiteral("ColliN")).SetAsInteger(2);
            det.Post();
            // A new row takes the line's defaults; a pallet of 0 is refused and the row stays in edit.
            det.Append();
            EXPECT_EQ(det.FieldByName(QStringLiteral("Rigo")).AsInteger(), rigo);
            EXPECT_EQ(det.FieldByName(QStringLiteral("Quantita")).AsFloat(), 6);
            EXPECT_EQ(det.FieldByName(QStringLiteral("SSCC")).AsInteger(), 1);
            det.FieldByName(QStringLiteral("Dettaglio")).SetAsString(QStringLiteral("L-C"));
            det.FieldByName(QStringLiteral("SSCC")).SetAsInteger(0);
            try {
                det.Post();
                ADD_FAILURE() << "a pallet of 0 was accepted";
            } catch (const db::Error &error) {
                EXPECT_EQ(QString::fromUtf8(error.what()),
                          QStringLiteral("Identificativo pallet non valido!"));
            }
            // The refused row is still being edited, which lets the following steps correct the
            // same row instead of appending another.
            EXPECT_NE(det.State(), db::DataSetState::Browse);
            // The pallet's code holds two digits: 100 is refused by the column's caption.
            det.FieldByName(QStringLiteral("SSCC")).SetAsInteger(100);
            try {
                det.Post();
                ADD_FAILURE() << "a pallet of 100 was accepted";
            } catch (const db::Error &error) {
                EXPECT_EQ(
                    QString::fromUtf8(error.what()),
                    QStringLiteral("Identificativo pallet non valido! Il campo 'SSCC' ammette da 1 a 99."));
            }
            EXPECT_NE(det.State(), db::DataSetState::Browse);
            // Left at zero packages: saved as one package of one piece.
            det.FieldByName(QStringLiteral("SSCC")).SetAsInteger(7);
            det.Post();
            // The size of 6 offered by default is replaced too: with no packages entered the row
            // becomes 1 x 1, not 1 x 6.
            EXPECT_EQ(det.FieldByName(QStringLiteral("ColliN")).AsInteger(), 1);
            EXPECT_EQ(det.FieldByName(QStringLiteral("Quantita")).AsFloat(), 1);
            // An empty row of an import stays until the window closes.
            f.ImportaDettagli1Click();
            // The lot L-B, the new L-C and the empty imported row. The detail named ALTRO belongs
            // to another line and is not counted here.
            EXPECT_EQ(det.RecordCount(), 3);
            f.Button1->click();
        });
        ui::DialogScript dialogs;
        // Accepts the question about the differing quantity, after which the window can close with
        // mrOk.
        dialogs.Answer(ui::mrYes);
        EXPECT_EQ(ui::ShowModal(&form), ui::mrOk);
        EXPECT_EQ(dialogs.Texts().size(), 1) << "13 pieces instead of 12";
    }
    EXPECT_TRUE(form.Calcolato);
    // 2 x 6 and 1 x 1 have different sizes, so the line receives one package of 12 + 1 = 13
    // pieces.
    EXPECT_EQ(form.Colli, 1);
    EXPECT_DOUBLE_EQ(form.Confezione, 13);
    EXPECT_EQ(Visibili(), 3) << "the empty imported row is hidden, the other line's detail stays";
    EXPECT_EQ(
        Local(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(m_tabelle->NomeCopia(documents::Copia::Det)))
            .toInt(),
        4)
        << "hidden, not deleted";
    // The table is shared with the document and outlives the window, so its filter must still be
    // on after the window has closed.
    EXPECT_TRUE(m_tabelle->Det->Filtered());
}

TEST_F(RiferimentiTest, CompositionsFollowTheirHeadAndReferencesAreResolvedAgain)
{
    // A Base of -1 marks the head of a composition; the components carry the value returned for
    // the head in their own Base.
    const int testa = Riga(1, 1, 1, 10, {{QStringLiteral("Base"), -1}});
    Riga(2, 1, 1, 0, {{QStringLiteral("Base"), testa}, {QStringLiteral("Qntbase"), 2}});
    Riga(3, 1, 1, 0, {{QStringLiteral("Base"), testa}, {QStringLiteral("Qntbase"), 0.5}});
    // The head's new quantity is 3 x 1.5 = 4.5. The return value counts the two components that
    // were rescaled, without the head.
    EXPECT_EQ(documents::RiscalaComposizione(*m_tabelle, testa, 3, 1.5), 2);
    QSqlQuery q =
        m_dati->Database3->Run(QStringLiteral("SELECT Colli, Confezione FROM \"%1\" ORDER BY IdRiga")
                                   .arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
    QList<double> confezioni;
    // Packages times size is compared, so the test does not depend on how a component's quantity
    // is split between the two columns.
    while (q.next())
        confezioni << q.value(0).toInt() * q.value(1).toDouble();
    // The components become 2 x 4.5 = 9 and 0.5 x 4.5 = 2.25. The head keeps its 1 because only
    // the rows below it are rewritten.
    EXPECT_EQ(confezioni, (QList<double>{1, 9, 2.25}));

    // "Verifica Riferimenti": a free-text first line, an article found again, one gone.
    m_tabelle->Riavvia();
    Testata(QStringLiteral("DDT"), QStringLiteral("Clienti"), 1);
    Riga(0, 0, 0, 0,
         {{QStringLiteral("CodiceProdotto"), 0}, {QStringLiteral("Descrizione"), QStringLiteral("Nota")}});
    // The stored article code 77 is deliberately wrong: the row has to be found through Interno,
    // which leads to article 2 and product 25.
    Riga(1, 1, 1, 1,
         {{QStringLiteral("CodiceArticolo"), 77}, {QStringLiteral("Interno"), QStringLiteral("A2")}});
    Riga(1, 1, 1, 1, {{QStringLiteral("Interno"), QStringLiteral("SPARITO")}});
    QList<int> progresso;
    documents::VerificaRiferimenti(*m_tabelle, *m_dati->Database2,
                                   [&](int fatte, int) { progresso << fatte; });
    // Progress is reported once per row, including the free-text row and the one whose article is
    // gone.
    EXPECT_EQ(progresso, (QList<int>{1, 2, 3}));
    QSqlQuery r = m_dati->Database3->Run(
        QStringLiteral("SELECT CodiceArticolo, CodiceProdotto FROM \"%1\" ORDER BY IdRiga")
            .arg(m_tabelle->NomeCopia(documents::Copia::Mov)));
    QStringList chiavi;
    while (r.next())
        chiavi << r.value(0).toString() + QLatin1Char('/') + r.value(1).toString();
    // A row whose article can't be found has both keys set to 0, like free text, so it no longer
    // points to an article.
    EXPECT_EQ(chiavi, (QStringList{QStringLiteral("0/0"), QStringLiteral("2/25"), QStringLiteral("0/0")}));
}

// Registration and printing are separate steps: a print that fails after the commit must leave the
// registered document in place, and pressing the button again must update it instead of adding a
// second one.
TEST_F(RiferimentiTest, TheFormRegistersItsStockAndAFailedPrintKeepsTheDocumentToRegisterAgain)
{
    Model(QStringLiteral("DDS"), QStringLiteral("Bolla stampata"),
          {{QStringLiteral("NUMERAZIONE"), QStringLiteral("N")},
           {QStringLiteral("REGISTRAMAGAZZINO"), {}},
           {QStringLiteral("STAMPADOC"), {}},
           {QStringLiteral("AVVIANUOVO"), {}}});
    Profile(QStringLiteral("Mod_Pref"), QStringLiteral("DDS"));
    test::TMain main;
    auto *form = new TFDocumenti(&main);
    form->show();
    QApplication::processEvents();
    db::Table &testa = *form->Intestazione();
    testa.Edit();
    testa.FieldByName(QStringLiteral("Codice")).SetAsInteger(1);
    testa.FieldByName(QStringLiteral("Numero")).SetAsInteger(9);
    testa.Post();
    // The row is written straight into the working copy, with its totals already worked out: 2 x 1
    // x 10 = 20 net, and 24.4 with 22% tax.
    m_dati->Database3->ExecSQL(
        QStringLiteral(
            "INSERT INTO \"%1\" (CodiceArticolo, CodiceProdotto, Colli, Confezione, UnitarioIE, Cod_Iva, "
            "Aliquota, Visualizza, TotaleFIE, TotaleAIE, TotaleFIC, TotaleAIC, Rigo, Id_Mag, Magazzino) "
            "VALUES (1, 15, 2, 1, 10, 1, 22, 1, 20, 20, 24.4, 24.4, 1, 'VEN', 1)")
            .arg(form->Tabelle()->NomeCopia(documents::Copia::Mov)));
    // The insert bypassed the form's dataset, which has to read the rows again before the
    // registration uses them.
    form->Righe()->Refresh();

    // The print fails because the document's report (63) is not available, whichever test of
    // this program registered the reports before.
    struct SenzaReport {
        // Takes the factory out of the registry for as long as this object lives. The destructor
        // puts it back even when the ASSERT below leaves the test early, so later tests find the
        // registry as it was.
        app::ReportFactory tolta = app::TakeReport(63);
        ~SenzaReport()
        {
            // An empty factory means that nothing was registered under 63, so there is nothing to
            // restore.
            if (tolta) app::RegisterReport(63, std::move(tolta));
        }
    } senzaReport;
    ui::DialogScript dialogs;
    dialogs.Answer(ui::mrYes); // confirm
    form->Button1Click();
    const QStringList mostrati = dialogs.Texts();
    ASSERT_GE(mostrati.size(), 3) << mostrati.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(mostrati.last(), QStringLiteral("Errore durante la stampa del documento. Stampa Annullata!"));
    // The form holds the number of the registered document despite the failed print; the second
    // attempt relies on it.
    EXPECT_GT(form->SerieprimaDocumento, 0);
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")), 1);
    // Two pieces went out of a stock that started at zero.
    EXPECT_EQ(Giacenza(1, 1), -2);

    // "&Registra" again: the same registration, the same movement.
    dialogs.Answer(ui::mrYes);
    form->Button1Click();
    // A second insert would give 2 rows here and a stock of -4 below.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRO")), 1);
    EXPECT_EQ(Giacenza(1, 1), -2);
    form->close();
}

// Runs the lot command in three setups: hook without tracing, tracing without hook, and both. Only
// the last may show the action and call the hook.
TEST_F(RiferimentiTest, CtrlLOpensTheLotOfTheRowOnlyWithLotTracingAndItsHookSet)
{
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, id_mag, Magazzino, colli, "
        "confezione, Calcola) VALUES (7, 7, 2, 'ACQ', 1, 3, 6, 'S')"));
    Exec(QStringLiteral(
        "INSERT INTO DETTAGLI (seriemag, Dettaglio, collin, quantita) VALUES (7, 'L-9', 3, 6)"));
    QStringList chiamate;
    struct Caso {
        bool tracciabilita, hook;
    } const casi[] = {{false, true}, {true, false}, {true, true}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tracciabilita);
        SCOPED_TRACE(c.hook);
        Setting(QStringLiteral("TRACCIABILITA"), c.tracciabilita ? QStringLiteral("S") : QStringLiteral("N"));
        // The hook is shared by the whole program, so each case clears what the previous one set.
        documents::Richiami::Lotto = {};
        if (c.hook)
            documents::Richiami::Lotto = [&](QWidget *owner, int codArt, const QString &lotto) {
                // Records the window's class, the article and the lot, so a single string
                // comparison checks all three arguments.
                chiamate << QStringLiteral("%1 %2 %3")
                                .arg(QLatin1String(owner->metaObject()->className()))
                                .arg(codArt)
                                .arg(lotto);
            };
        chiamate.clear();
        // The registered details of a movement, read-only.
        QPointer<TFRiferimenti> form = new TFRiferimenti(nullptr, 7, QStringLiteral("Vernice"));
        form->show();
        QApplication::processEvents();
        const bool attiva = c.tracciabilita && c.hook;
        EXPECT_EQ(form->InformazioniLotto1->isVisible(), attiva);
        form->DBGrid1->setFocus();
        QTest::keyClick(form->DBGrid1, Qt::Key_L, Qt::ControlModifier);
        // The window was given only movement 7 and a description, so article 2 has to come from
        // the stock movement and L-9 from its detail row.
        EXPECT_EQ(chiamate, attiva ? QStringList{QStringLiteral("TFRiferimenti 2 L-9")} : QStringList{});
        // Closed, the window calls nothing.
        form->hide();
        // Triggers the action directly, without the key. The count must stay at the one call made
        // by Ctrl+L, or at none.
        form->InformazioniLotto1->trigger();
        EXPECT_EQ(chiamate.size(), attiva ? 1 : 0);
        // The QPointer becomes null if the form has already been destroyed, and deleting a null
        // pointer does nothing.
        delete form.data();
    }
    // The lambda captures the local list by reference, so it must not stay installed once the test
    // returns.
    documents::Richiami::Lotto = {};
}

} // namespace
