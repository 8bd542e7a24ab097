// The label work list: the row an article gives, the in-store EAN code, the four searches of
// " POS " on a fixed clock and the barcode-reader file.

#include "support/Archivio.h"

#include "app/ApertureArticolo.h"
#include "app/Commands.h"
#include "masterdata/Articoli.h"
#include "masterdata/RArticoli.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Battenti.h"
#include "pos/ListaEtichette.h"
#include "pos/Programmi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test {
namespace {

// Monday 14 December 2026.
const QDate kLunedi(2026, 12, 14);

// Fixture for the label work list. ListaEtichette leaves its rows in the table Lista of Database3,
// and Lista() and Codici() read them back from there, so a test can check a row whichever way it
// was added: by Elabora, a search, a reader file or the window. Articles 104 and 105 are inserted
// here, while 100 to 103 come with the base fixture. An article added to SetUp would also turn up
// in the tests that search the whole archive.
class ListaEtichetteTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // The symbols end up in the columns Divisa1 and Divisa2 and in texts such as "E 5,00 / $
        // 6,25".
        Exec(QStringLiteral("UPDATE DIVISE SET SIMBOLO = 'E' WHERE DIV = 'EUR'"));
        Exec(QStringLiteral("UPDATE DIVISE SET SIMBOLO = '$' WHERE DIV = 'USD'"));
        Setting(QStringLiteral("DIVISA2"), QStringLiteral("USD"));
        // The ratio 1000 is whole and reaches the row unchanged; the 1.5 of the next measure is
        // there to be replaced by 1.
        Exec(QStringLiteral(
            "INSERT INTO MISURE (cod_mis, ID_MIS, Rap_Mis, Rif_Mis) VALUES (1, 'GR', 1000, 'KG')"));
        Exec(QStringLiteral(
            "INSERT INTO MISURE (cod_mis, ID_MIS, Rap_Mis, Rif_Mis) VALUES (2, 'PZ', 1.5, 'PZ')"));
        Exec(QStringLiteral("INSERT INTO IMBALLI (Cod_Imb, Id_Imb) VALUES (1, 'CT')"));
        // Article 104 has every field filled. Its nine-digit code is long enough for a whole
        // in-store EAN, its subpackage of 6 is taken before the package of 12, and 'R1' links it
        // to an eco-contribution.
        Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, COD_MIS, COD_IMB, "
                            "FORMATO, CONFEZIONE, SUBIMBALLO, COD_ECR) VALUES (104, '123456789', "
                            "'Caffe', 1, 1, 1, 400, 12, 6, 'R1')"));
        // Article 105 takes the fallbacks: no packing, no subpackage, size 0 and a code that is
        // not made of digits only.
        Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, COD_MIS, FORMATO, "
                            "CONFEZIONE) VALUES (105, 'B105', 'Sfuso', 1, 2, 0, 3)"));
    }

    struct Riga {
        int codice;
        QString interno;
        int quantita;
    };
    QList<Riga> Lista()
    {
        QList<Riga> righe;
        // Ordered by Riga, so the rows come back in list order and a test can tell what was added
        // last.
        QSqlQuery q = m_dati->Database3->Run(
            QStringLiteral("SELECT Codice, Interno, Quantita FROM Lista ORDER BY Riga"));
        while (q.next())
            righe << Riga{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
        return righe;
    }
    // Duplicates are kept: an article that a search finds through two price lists appears twice.
    QList<int> Codici()
    {
        QList<int> codici;
        for (const Riga &r : Lista())
            codici << r.codice;
        return codici;
    }
    // The number alt identifies the code's row in LISTFOR, and some tests update a code by it, so
    // it differs from call to call within a test. The default date, 1 January 2026, lies before
    // the days the searches start from: a code counts as changed only when a test gives a later
    // date.
    void Codice(int alt, int art, const QString &id, const QString &tipo, const QString &periferica,
                const QDateTime &ultVar = QDateTime(QDate(2026, 1, 1), QTime(0, 0)))
    {
        Exec(QStringLiteral("INSERT INTO LISTFOR (Cod_Alt, Cod_Art, Id_For, TipoCodice, Periferica, UltVar) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {alt, art, id, tipo, periferica, ultVar});
    }
};

TEST_F(ListaEtichetteTest, ElaboraFillsTheRowByTheColumnRules)
{
    // The day is handed in, so the expected texts do not depend on when the test runs: 14 December
    // 2026 is day 334 + 14 = 348 of the year, hence "G348" in the column Week.
    pos::ListaEtichette lista(*m_dati, kLunedi);
    lista.Svuota();
    EXPECT_TRUE(lista.Elabora(104, 3, QStringLiteral("7/FT del 01/12/2026"), QStringLiteral("P-9")));
    EXPECT_TRUE(lista.Elabora(105, 1));
    EXPECT_FALSE(lista.Elabora(999, 1)); // no longer in ARTICOLI: nothing added
    QSqlQuery q = m_dati->Database3->Run(QStringLiteral(
        "SELECT Codice, Reparto, Interno, Descrizione, Confezione, Imballo, Misura1, Formato, Misura2, "
        "Rapporto, Divisa1, Divisa2, Week, Quantita, Lotto, Prodotto, Cod_Ecr FROM Lista ORDER BY Riga"));
    ASSERT_TRUE(q.next());
    const QVariantList primo{
        104,    1, "123456789",           "Caffe", 6.0, "CT", "GR", 400.0, "KG", 1000.0, "E", "$",
        "G348", 3, "7/FT del 01/12/2026", "P-9",   "R1"};
    // Values are compared as texts, so the number type the database returns does not matter: 6 and
    // 6.0 both read "6", and a null reads like an empty text.
    for (int i = 0; i < primo.size(); ++i)
        EXPECT_EQ(q.value(i).toString(), primo[i].toString()) << i;
    ASSERT_TRUE(q.next());
    // No subpackage: the package; size 0 and a ratio that is not whole count as 1; no packing.
    const QVariantList secondo{105, 1,   "B105", "Sfuso", 3.0, "", "PZ", 1.0, "PZ",
                               1.0, "E", "$",    "G348",  1,   "", "",   ""};
    for (int i = 0; i < secondo.size(); ++i)
        EXPECT_EQ(q.value(i).toString(), secondo[i].toString()) << i;
    // A third row would mean that the refused article 999 had left something behind.
    EXPECT_FALSE(q.next());
}

TEST_F(ListaEtichetteTest, CalculatedColumns)
{
    // 104: nine-digit code, 400 g at 2,00 the kilo ratio 1000; 106: eight digits and an EAN-8;
    // 107: a 12-character EAN; 105: 3 for 2 at 10,00; 101: 4,00 instead of 5,00.
    Exec(QStringLiteral(
        "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (106, '12345678', 'Otto', 1)"));
    Exec(QStringLiteral(
        "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (107, 'X107', 'Dodici', 1)"));
    Codice(1, 106, QStringLiteral("80012345"), QStringLiteral("EAN"), QStringLiteral("POS"));
    Codice(2, 107, QStringLiteral("800123456789"), QStringLiteral("EAN"), QStringLiteral("POS"));
    Codice(3, 104, QStringLiteral("25"), QStringLiteral("PLU"), QStringLiteral("POS"));
    // Cod_Per 0 marks a standing price; another value names the promotion in CALENDARI that the
    // price belongs to.
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (104, 1, 0, 2)"));
    // Both promotions run on the test's Monday. This one has no motto and its label says "Offerta
    // Speciale"; the next one's label carries its motto, "Sottocosto". The promotion's own name is
    // not what the label shows.
    Exec(QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione, Motto) VALUES "
                        "(5, '2026-12-01', '2026-12-31', 'Natale', '')"));
    Exec(QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione, Motto) VALUES "
                        "(6, '2026-12-10', '2026-12-20', 'Sconti', 'Sottocosto')"));
    // Three pieces of which one is free, at 10 each: two are paid, so the three cost 20.
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC, NxM, QntOmaggio) VALUES "
                        "(105, 1, 5, 10, 3, 1)"));
    // Article 101 gets prices in list 2 only, a standing 5 and a promotional 4, so its label has
    // to fall back on the layout's second list.
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (101, 2, 0, 5)"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (101, 2, 6, 4)"));
    Profile(QStringLiteral("PrezzoDivisa2"), true);

    pos::ListaEtichette lista(*m_dati, kLunedi);
    lista.Svuota();
    // The order here fixes the indexes used below: righe[0] is 104, righe[1] is 106, righe[2] is
    // 107, righe[3] is 105 and righe[4] is 101.
    for (int art : {104, 106, 107, 105, 101})
        lista.Elabora(art, 1);
    const QList<pos::RigaLista> righe = lista.RigheLista();
    ASSERT_EQ(righe.size(), 5);
    // The first text chooses what goes into the barcode, the second what goes into anagrafica; the
    // two numbers are the price lists in the order they are tried.
    const pos::LayoutEtichetta vuq{QStringLiteral("VUQ"), QStringLiteral("INTERNO"), 1, 2};
    const pos::LayoutEtichetta ean{QStringLiteral("EAN"), QStringLiteral("VUQ"), 1, 2};

    auto c = lista.Calcola(righe[0], vuq);
    // "200" and the nine digits make the twelve characters 200123456789. Their weighted sum is 22
    // + 3 * 25 = 97, so the check digit is 3.
    EXPECT_EQ(c.barcode, QStringLiteral("2001234567893"));
    EXPECT_EQ(c.stile, QStringLiteral("EAN13"));
    EXPECT_EQ(c.anagrafica, QStringLiteral("123456789"));
    EXPECT_DOUBLE_EQ(c.prezzo1, 2);
    // Price per reference unit: 2,00 for 400 g with a ratio of 1000 is 2 / 400 * 1000 = 5,00 a
    // kilo. The second currency is worth 1.25, which gives 6,25 here and 2.5 for the price itself.
    EXPECT_EQ(c.riferimento, QStringLiteral("E 5,00 / $ 6,25"));
    EXPECT_DOUBLE_EQ(c.prezzo2.value_or(0), 2.5);
    EXPECT_EQ(c.offerta, QStringLiteral("NO"));
    EXPECT_EQ(c.tipoLis, QStringLiteral("L1"));
    EXPECT_EQ(c.plu, QStringLiteral("25"));

    c = lista.Calcola(righe[1], vuq); // eight digits: the EAN code instead
    // No in-store EAN can be built from eight digits, so Calcola takes the article's own EAN code,
    // and its length of eight makes the style EAN8.
    EXPECT_EQ(c.barcode, QStringLiteral("80012345"));
    EXPECT_EQ(c.stile, QStringLiteral("EAN8"));
    c = lista.Calcola(righe[1], ean);
    EXPECT_EQ(c.anagrafica, QString()); // no in-store code for eight digits
    c = lista.Calcola(righe[2], ean);
    // Twelve characters are neither an EAN-8 nor an EAN-13, so no barcode style is given.
    EXPECT_EQ(c.stile, QStringLiteral("<None>"));
    c = lista.Calcola(righe[2], {QStringLiteral("<Standard>"), QStringLiteral("<Standard>"), 1, 2});
    // The same article under "<Standard>" does get a style: the layout's choice counts, not just
    // the length of the code.
    EXPECT_EQ(c.stile, QStringLiteral("CODE39"));

    c = lista.Calcola(righe[3], ean); // quantity offer
    EXPECT_EQ(c.offerta, QStringLiteral("SI"));
    EXPECT_DOUBLE_EQ(c.prezzo1, 10);
    // In a quantity offer prezzo1 is the price of one piece and prezzo3 that of the whole group:
    // (3 - 1) * 10 = 20.
    EXPECT_DOUBLE_EQ(c.prezzo3, 20);
    EXPECT_EQ(c.messaggio2, QStringLiteral("3 Pezzi E"));
    EXPECT_EQ(c.messaggio, QStringLiteral("1 Pezzo E"));
    // One free piece in three is a saving of 33 per cent, kept as a whole number.
    EXPECT_EQ(c.risparmio, 33);
    EXPECT_EQ(c.promozione, QStringLiteral("Offerta Speciale"));
    EXPECT_EQ(c.limite, QStringLiteral("Valido fino al 31/12/2026"));
    EXPECT_EQ(c.periodo, QStringLiteral("Dal 01/12/2026 al 31/12/2026"));

    c = lista.Calcola(righe[4], ean); // price offer, from the second list
    EXPECT_DOUBLE_EQ(c.prezzo1, 4);
    // In a price offer prezzo3 has another meaning: it is the standing price that the label quotes
    // after "Invece di".
    EXPECT_DOUBLE_EQ(c.prezzo3, 5);
    EXPECT_EQ(c.messaggio, QStringLiteral("Invece di E"));
    // From 5 down to 4 is (4 - 5) / 5 = -20 per cent. The sign is negative here, while a quantity
    // offer gives its saving as a positive number.
    EXPECT_EQ(c.risparmio, -20);
    EXPECT_EQ(c.promozione, QStringLiteral("Sottocosto"));
    EXPECT_EQ(c.listino, 2);
    EXPECT_EQ(c.limite, QStringLiteral("Valido fino al 20/12/2026"));
    // The same promotion without an end date runs on, and its label announces no end.
    Exec(QStringLiteral("UPDATE CALENDARI SET FINE = NULL WHERE COD_PER = 6"));
    // The row was read before the update, yet the new result shows the missing end date: Calcola
    // takes the promotion's dates from the archive, not from the row.
    c = lista.Calcola(righe[4], ean);
    EXPECT_EQ(c.promozione, QStringLiteral("Sottocosto"));
    EXPECT_EQ(c.limite, QString());
    EXPECT_EQ(c.periodo, QStringLiteral("Dal 10/12/2026"));

    // The box unticked: nothing calculated.
    c = lista.Calcola(righe[0], vuq, false);
    EXPECT_TRUE(c.barcode.isEmpty() && c.riferimento.isEmpty() && c.prezzo1 == 0);

    // A second currency with no rate gives no second price.
    Exec(QStringLiteral("UPDATE DIVISE SET CAMBIO = 0 WHERE DIV = 'USD'"));
    pos::ListaEtichette senzaCambio(*m_dati, kLunedi);
    // The row comes from the first list object. Calcola works on the row it is handed, so a second
    // object can price it.
    c = senzaCambio.Calcola(righe[0], vuq);
    EXPECT_FALSE(c.prezzo2.has_value());
    // Without a rate the separator goes together with the second amount; no " / $ 0,00" is left.
    EXPECT_EQ(c.riferimento, QStringLiteral("E 5,00"));
}

TEST_F(ListaEtichetteTest, InviaAFileWritesOneLabelPerCopyOfTheRowsShown)
{
    Exec(QStringLiteral("UPDATE ARTICOLI SET MARCA = 'Acme' WHERE Cod_Art = 104"));
    // Article 105 moves to a department of its own, so that the filter on department 1 below
    // leaves only 104.
    Exec(QStringLiteral("INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (4, 'ALT', 'Altro')"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET COD_REP = 4 WHERE Cod_Art = 105"));
    pos::ListaEtichette lista(*m_dati, kLunedi);
    lista.Svuota();
    // 105 goes in first on purpose: the order by internal code checked at the end then differs
    // from the order of entry.
    lista.Elabora(105, 2);
    lista.Elabora(104, 3, QStringLiteral("L1"));
    const pos::LayoutEtichetta layout{QStringLiteral("VUQ"), QStringLiteral("INTERNO"), 1, 2};
    // Two copies of 105 and three of 104 make five labels.
    EXPECT_EQ(lista.InviaAFile(layout, true), 5);
    EXPECT_EQ(lista.InviaAFile(layout, true, {.reparto = 1}), 3); // the file is emptied first
    QSqlQuery q = m_dati->Database3->Run(
        QStringLiteral("SELECT Articolo, Barcode, Stile, Lotto, Marca, Confezione FROM Label ORDER BY Riga"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("123456789"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("2001234567893"));
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("EAN13"));
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("L1"));
        EXPECT_EQ(q.value(4).toString(), QStringLiteral("Acme"));
        EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 6);
    }
    // Nothing follows the three copies of 104: neither the labels of the first call nor those of
    // the filtered article.
    EXPECT_FALSE(q.next());
    // By internal code: 105 ("B105") after 104 ("123456789").
    const auto righe = lista.RigheLista({.ordine = 1});
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].codice, 104);
}

TEST_F(ListaEtichetteTest, ReaderUnloadedByItsProgramFromThePopup)
{
    pos::RegisterPosForms();
    // The archive holds thirteen digits with a leading zero, while the reader's file has the
    // twelve without it. That article 100 is found below shows that the two are matched.
    Codice(1, 100, QStringLiteral("0800123456789"), QStringLiteral("EAN"), QStringLiteral("POS"));
    QTemporaryDir cartella;
    const QString lettore = cartella.filePath(QStringLiteral("lettore.txt"));
    const QString scarico = cartella.filePath(QStringLiteral("scarico.txt"));
    QFile file(lettore);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The second line has three characters where the settings ask for twelve; it is there to be
    // refused with a message.
    file.write("800123456789\n123\n");
    file.close();
    // The unload program stands for the reader's: it leaves the codes in the file the settings name.
    Setting(QStringLiteral("PENNAESEGUI"), QStringLiteral("S"));
    // The file named in PENNAFILE does not exist until this command has run, so there is nothing
    // to import unless the unload really took place.
    Setting(QStringLiteral("PENNAPROCEDURA"), QStringLiteral("cp \"%1\" \"%2\"").arg(lettore, scarico));
    Setting(QStringLiteral("PENNAFILE"), scarico);
    // Columns count from 1: the code starts at the beginning of the line and is twelve characters
    // long.
    Setting(QStringLiteral("PENNAINIZIOCODICE"), 1);
    Setting(QStringLiteral("PENNALUNGHEZZACODICE"), 12);
    Setting(QStringLiteral("PENNAIMPORTA"), QStringLiteral("S"));

    auto *form = new pos::TFBattenti(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ui::DialogScript script;
    ui::ModalDriver driver;
    // The expectation is set before the menu is used, because the modal window opens inside that
    // click and the test gets control back only after it is closed.
    driver.Expect<pos::TFProgrammi>([](pos::TFProgrammi &programma) {
        EXPECT_EQ(programma.windowTitle(), QStringLiteral("Scarico Lettore Ottico"));
        // The copy runs as a separate program, so the test waits up to ten seconds for the button
        // instead of pressing it at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return programma.Button1->isEnabled(); }, 10000));
        QTest::mouseClick(programma.Button1, Qt::LeftButton);
    });
    QWidget *viewport = form->DBGrid1->viewport();
    // The menu is requested from the viewport, the part of the grid that holds the rows, with the
    // position given both inside it and on the screen.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PopupMenu1->isVisible(); }));
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {},
                      form->PopupMenu1->actionGeometry(form->LettoreOttico1).center());
    EXPECT_EQ(Codici(), (QList<int>{100}));
    // One message for the short line and none for the good one; the bad line does not stop the
    // import of the other.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Last().text, QStringLiteral("Riga troppo corta: 123"));
    // The waiting panel showed the last line read and the records added, and is gone.
    EXPECT_FALSE(form->PannelloAttesa->isVisible());
    // The panel's text is the last line read, even though that line was refused, while the counter
    // beside it counts only what was added.
    EXPECT_EQ(form->CodiceLetto->text(), QStringLiteral("123"));
    EXPECT_EQ(form->RecordAnalizzati->text(), QStringLiteral("1"));
    form->close();
}

// The window's own list carries every column the label reports read: the offer texts, the
// list the price came from and the eco-contribution, prices in their currency's decimals.
TEST_F(ListaEtichetteTest, TheShownListCarriesTheOfferColumns)
{
    // The window works on today's date, not on kLunedi, so the promotion is placed around today
    // and the expected texts are built from the same date.
    const QDate oggi = QDate::currentDate();
    // The layout gives the lists 1 and 2 and the EAN barcode; the setting that follows makes the
    // window start with it.
    Exec(QStringLiteral("INSERT INTO FORMATI (Tipo, FAMIGLIA, Listino1, LISTINO2, TIPOBARRE) VALUES "
                        "('Scaffale', 'Battente', 1, 2, 'EAN')"));
    Setting(QStringLiteral("ETICHETTA"), QStringLiteral("Scaffale"));
    Exec(QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione, Motto) VALUES "
                        "(7, ?, ?, 'Tre per due', '')"),
         {oggi.addDays(-1), oggi.addDays(10)});
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC, NxM, QntOmaggio) VALUES "
                        "(105, 1, 7, 10, 3, 1)"));
    // Reached through the article: 104 carries COD_ECR 'R1', so the contribution shows on its row.
    Exec(QStringLiteral("INSERT INTO RAEE (COD_ECR, IMPORTOIC) VALUES ('R1', 0.5)"));
    // Article 104 is priced in list 2 only, which is what makes its TipoLis "L2" below.
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (104, 2, 0, 2)"));

    QPointer<pos::TFBattenti> form = new pos::TFBattenti(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    for (int art : {105, 104}) {
        // A new driver for each round, as every click on Button11 opens the article search once
        // more.
        ui::ModalDriver driver;
        driver.Expect<TRArticoli>([art](TRArticoli &picker) {
            // The article is set before accept(), since accepting ends the dialog and the window
            // then takes the choice from it.
            picker.SetCodArtScelto(art);
            picker.accept();
        });
        QTest::mouseClick(form->Button11, Qt::LeftButton);
    }
    db::Dataset &lista = *form->Lista;
    ASSERT_EQ(lista.RecordCount(), 2);
    lista.First();
    // Reads the current row of the dataset, so what it returns changes with First() and Next().
    const auto testo = [&lista](const char *campo) {
        return lista.FieldByName(QLatin1String(campo)).AsString();
    };
    EXPECT_EQ(testo("Messaggio2"), QStringLiteral("3 Pezzi E"));
    EXPECT_EQ(testo("Messaggio"), QStringLiteral("1 Pezzo E"));
    EXPECT_EQ(testo("TipoLis"), QStringLiteral("L1"));
    EXPECT_EQ(testo("Promozione"), QStringLiteral("Offerta Speciale"));
    EXPECT_EQ(testo("Limite"), QStringLiteral("Valido fino al ") + FormatDate(oggi.addDays(10)));
    EXPECT_EQ(testo("Periodo"), QStringLiteral("Dal ") + FormatDate(oggi.addDays(-1)) +
                                    QStringLiteral(" al ") + FormatDate(oggi.addDays(10)));
    // DisplayText gives the price with the currency's decimals, "10,00"; AsFloat in the next check
    // gives the plain number.
    EXPECT_EQ(lista.FieldByName(QStringLiteral("Prezzo1")).DisplayText(), QStringLiteral("10,00"));
    EXPECT_EQ(lista.FieldByName(QStringLiteral("Prezzo3")).AsFloat(), 20);
    lista.Next();
    EXPECT_EQ(testo("TipoLis"), QStringLiteral("L2"));
    // An article without a quantity offer has no text for the group of pieces.
    EXPECT_TRUE(testo("Messaggio2").isEmpty());
    EXPECT_DOUBLE_EQ(lista.FieldByName(QStringLiteral("Raee")).AsFloat(), 0.5);

    // "Pulisci quelle vecchie" belongs to the offers' search.
    QTabBar *pagine = form->PageControl1->tabBar();
    QTest::mouseClick(pagine, Qt::LeftButton, {}, pagine->tabRect(1).center());
    EXPECT_FALSE(form->CheckPulisci->isEnabled());
    QTest::mouseClick(form->RadioOfferta, Qt::LeftButton, {}, QPoint(5, form->RadioOfferta->height() / 2));
    EXPECT_TRUE(form->CheckPulisci->isEnabled());
    form->close();
}

TEST_F(ListaEtichetteTest, PromotionReminderListsThePromotionsStartingToday)
{
    // Registration comes before the lookup: the command is found in the registry only once the
    // forms of this module are in it.
    pos::RegisterPosForms();
    const QDate oggi = QDate::currentDate();
    Exec(QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione) VALUES (1, ?, ?, 'Oggi')"),
         {oggi, oggi.addDays(7)});
    // Running today but already started, so it must stay out. It starts three days back, not one,
    // because on a Monday the search takes Sunday's promotions too: three days before a Monday is
    // a Friday.
    Exec(
        QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione) VALUES (2, ?, ?, 'Prima')"),
        {oggi.addDays(-3), oggi.addDays(7)});
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (101, 1, 1, 1)"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (104, 1, 2, 1)"));
    const app::FormCommand *comando =
        app::CommandRegistry::Instance().Find(app::Command::EtichettePromozione);
    ASSERT_NE(comando, nullptr);
    QPointer<QWidget> form = comando->create(nullptr);
    form->show();
    // Run after show(), and the list is checked only when both steps are done.
    comando->afterShow(*form);
    EXPECT_EQ(Codici(), (QList<int>{101}));
    form->close();
}

// A plain TEST without the fixture: both functions are static and need neither an archive nor a
// window.
TEST(ListaEtichette, VuqCodeAndWeekOfYear)
{
    // The code is put after "200" and the check digit, worked out on the first twelve characters,
    // goes at the end. For nine zeros the sum is 2, so the digit is 8. For ten digits the thirteen
    // characters 2001234567890 are followed by 3, the same digit as for 123456789.
    const struct {
        const char *interno;
        const char *atteso;
    } casi[] = {
        {"123456789", "2001234567893"}, // nine digits: a whole EAN-13
        {"000000000", "2000000000008"},
        {"12345678", ""},                 // eight digits: twelve characters missing
        {"1234567X9", ""},                // a letter among the first twelve
        {"1234567890", "20012345678903"}, // past nine digits the check digit still follows twelve
    };
    for (const auto &c : casi)
        EXPECT_EQ(pos::ListaEtichette::VuqCode(QString::fromLatin1(c.interno)), QString::fromLatin1(c.atteso))
            << c.interno;
    // Despite the function's name the number is the day of the year: 5 January is 5, and 13
    // December 2026 is 334 + 13 = 347.
    EXPECT_EQ(pos::ListaEtichette::WeekOfYear(QDate(2026, 1, 5)), QStringLiteral("G5"));
    EXPECT_EQ(pos::ListaEtichette::WeekOfYear(QDate(2026, 12, 13)), QStringLiteral("G347"));
}

TEST_F(ListaEtichetteTest, TheFourSearches)
{
    // Codes: 100 EAN and PLU on the till, 101 EAN on the till changed in December, 104 EAN not on
    // the till.
    Codice(1, 100, QStringLiteral("8001234567890"), QStringLiteral("EAN"), QStringLiteral("POS"));
    // A second code on the same article: the search of the complete archive must still list 100
    // once, and the search for PLU codes must find it alone.
    Codice(2, 100, QStringLiteral("25"), QStringLiteral("PLU"), QStringLiteral("POS"));
    // Changed on the very day the dated search starts from, which shows that the first day is
    // included.
    Codice(3, 101, QStringLiteral("8001234567891"), QStringLiteral("EAN"), QStringLiteral("POS"),
           QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
    // Its device is 'Manuale' and not 'POS', so 104 stays out of the complete archive although it
    // has an EAN code.
    Codice(4, 104, QStringLiteral("8001234567892"), QStringLiteral("EAN"), QStringLiteral("Manuale"));
    // Promotions starting Saturday, Sunday and Monday; 100 is in two lists of Sunday's.
    Exec(QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione) VALUES "
                        "(1, '2026-12-12', '2026-12-20', 'Sabato')"));
    Exec(QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione) VALUES "
                        "(2, '2026-12-13', '2026-12-20', 'Domenica')"));
    Exec(QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione) VALUES "
                        "(3, '2026-12-14', '2026-12-20', 'Lunedi')"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (105, 1, 1, 1)"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (100, 1, 2, 1)"));
    // The second list for the same promotion is what brings 100 in twice in the offers' search.
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (100, 2, 2, 1)"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (104, 1, 3, 1)"));
    // A price changed on the 11th.
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC, UltVar) VALUES "
                        "(102, 1, 0, 4, '2026-12-11 10:00')"));
    // Only the article itself changes here, not a code or a price, so 103 turns up only when the
    // limit to EAN and PLU is lifted.
    Exec(QStringLiteral("UPDATE ARTICOLI SET Ult_Var = '2026-12-12' WHERE Cod_Art = 103"));

    using T = pos::RicercaPos::Tipo;
    // Each call builds a new list on the chosen day. The codes are sorted because these checks are
    // about which articles are found, not about their order.
    const auto cerca = [&](pos::RicercaPos r, QDate oggi = kLunedi) {
        pos::ListaEtichette lista(*m_dati, oggi);
        // 105 is put in beforehand as a marker: if Cerca kept old rows, it would show up in
        // results where it does not belong.
        lista.Elabora(105, 1); // the list is emptied first
        lista.Cerca(r);
        QList<int> codici = Codici();
        std::sort(codici.begin(), codici.end());
        return codici;
    };
    pos::RicercaPos r;
    r.tipo = T::ArchivioCompleto;
    EXPECT_EQ(cerca(r), (QList<int>{100, 101}));
    r.archivio = QStringLiteral("PLU");
    EXPECT_EQ(cerca(r), (QList<int>{100}));

    r = {};
    r.tipo = T::Manutenzione;
    r.perData = true;
    r.dallaData = QDate(2026, 12, 10);
    // 101 comes in through its code, changed on the 10th, and 102 through its price, changed on
    // the 11th. Codes left at the default January date stay out.
    EXPECT_EQ(cerca(r), (QList<int>{101, 102}));
    r.soloEanPlu = false; // also the articles changed themselves
    EXPECT_EQ(cerca(r), (QList<int>{101, 102, 103}));

    r = {};
    r.tipo = T::Offerta;
    r.soloInizio = true;
    EXPECT_EQ(cerca(r), (QList<int>{100, 100, 104})) << "Monday takes Sunday's too";
    // On the Sunday itself only that day's promotion counts: Saturday's is not carried over and
    // Monday's has not begun.
    EXPECT_EQ(cerca(r, kLunedi.addDays(-1)), (QList<int>{100, 100}));
    r.soloInizio = false;
    // Without the limit to the starting day every promotion running on Monday counts, so 105 joins
    // from Saturday's.
    EXPECT_EQ(cerca(r), (QList<int>{100, 100, 104, 105}));
    // A promotion number narrows the search to that one promotion, here the one starting on
    // Monday.
    r.promozione = 3;
    EXPECT_EQ(cerca(r), (QList<int>{104}));
}

// The maintenance search compares the till's price with the one the price search gives first: an
// article priced in both lists of the layout, or on a promotion, has several prices, and the
// search once stopped there ("multiple rows in singleton select").
TEST_F(ListaEtichetteTest, TheMaintenanceSearchTakesTheFirstPriceOfAnArticleWithSeveral)
{
    // 100 on the till at 3, now 2 on a promotion of its first list; 101 on the till at 5, its
    // first list's price, with a second list of 4.
    Codice(1, 100, QStringLiteral("8001234567890"), QStringLiteral("EAN"), QStringLiteral("POS"));
    Codice(2, 101, QStringLiteral("8001234567891"), QStringLiteral("EAN"), QStringLiteral("POS"));
    // The till's price is set on the codes here and on the articles just below, because the search
    // runs both with and without the limit to EAN and PLU.
    Exec(QStringLiteral("UPDATE LISTFOR SET PrezzoPos = 3 WHERE Cod_Alt = 1"));
    Exec(QStringLiteral("UPDATE LISTFOR SET PrezzoPos = 5 WHERE Cod_Alt = 2"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET PrezzoPos = 3 WHERE Cod_Art = 100"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET PrezzoPos = 5 WHERE Cod_Art = 101"));
    Exec(QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione) VALUES "
                        "(1, '2026-12-01', '2026-12-31', 'Dicembre')"));
    // Each text is article, list, promotion and price. Article 100 thus has three prices, 3, 2.5
    // and 2, and the one that counts is 2, from the promotion of its first list.
    for (const char *prezzo :
         {"(100, 1, 0, 3)", "(100, 2, 0, 2.5)", "(100, 1, 1, 2)", "(101, 1, 0, 5)", "(101, 2, 0, 4)"})
        Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES ") +
             QLatin1String(prezzo));
    // No date is set, so the maintenance search compares prices and does not look for recent
    // changes.
    pos::RicercaPos r;
    r.tipo = pos::RicercaPos::Tipo::Manutenzione;
    r.listino1 = 1;
    r.listino2 = 2;
    // 101 is expected in neither round: the till's 5 equals its first list's price, and the 4 of
    // the second list does not count as a difference.
    for (const bool soloEanPlu : {true, false}) {
        r.soloEanPlu = soloEanPlu;
        pos::ListaEtichette lista(*m_dati, kLunedi);
        ASSERT_NO_THROW(lista.Cerca(r)) << soloEanPlu;
        QList<int> codici = Codici();
        std::sort(codici.begin(), codici.end());
        // Every article of the archive: also those the till has no price for.
        EXPECT_EQ(codici, soloEanPlu ? QList<int>{100} : (QList<int>{100, 102, 103, 104, 105}));
    }
}

TEST_F(ListaEtichetteTest, PriceDifferencesCompareTheFirstPriceOfTheDayAsTheLabelDoes)
{
    // 100: list 1 at 5 under a running promotion at 4, list 2 at 6. 101: two rows of list 1, the
    // one without a supplier code first (7), and list 2 at 9. Both on the till.
    Codice(1, 100, QStringLiteral("8001234567890"), QStringLiteral("EAN"), QStringLiteral("POS"));
    Codice(2, 101, QStringLiteral("8001234567891"), QStringLiteral("EAN"), QStringLiteral("POS"));
    Exec(QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione) VALUES "
                        "(1, '2026-12-10', '2026-12-20', 'Natale')"));
    // The row of 101 with supplier code 'X1' goes in before the one without, so the 7 cannot come
    // first merely by order of insertion.
    for (const char *sql :
         {"INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, Id_For, PrezzoIC) VALUES (100, 1, 0, '', 5)",
          "INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, Id_For, PrezzoIC) VALUES (100, 1, 1, '', 4)",
          "INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, Id_For, PrezzoIC) VALUES (100, 2, 0, '', 6)",
          "INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, Id_For, PrezzoIC) VALUES (101, 1, 0, 'X1', 8)",
          "INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, Id_For, PrezzoIC) VALUES (101, 1, 0, '', 7)",
          "INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, Id_For, PrezzoIC) VALUES (101, 2, 0, '', 9)"})
        Exec(QLatin1String(sql));
    // The searches differ only in the limit to EAN and PLU; both must give the same articles for
    // the same till prices.
    const auto cerca = [&](bool soloEanPlu) {
        pos::RicercaPos r;
        r.tipo = pos::RicercaPos::Tipo::Manutenzione;
        r.soloEanPlu = soloEanPlu;
        r.listino1 = 1;
        r.listino2 = 2;
        pos::ListaEtichette lista(*m_dati, kLunedi);
        lista.Cerca(r);
        QList<int> codici = Codici();
        std::sort(codici.begin(), codici.end());
        return codici;
    };
    // The prices the till holds for 100 and 101, and the articles expected for new labels. With 4
    // and 7 both match. With 5 and 8 both differ, as 5 is the price outside the promotion and 8
    // that of the row with a supplier code. With 6 and 7 only 100 differs, because 6 is found in
    // its second list alone.
    struct Caso {
        double pos100, pos101;
        QList<int> attesi;
    };
    // The till holds the promotion's price and list 1's first row: nothing to label; it holds
    // the standing price and the other row of list 1: both are.
    for (const Caso &c : {Caso{4, 7, {}}, Caso{5, 8, {100, 101}}, Caso{6, 7, {100}}}) {
        // The till's price is kept on the article and on each of its codes.
        for (const QString &tabella : {QStringLiteral("ARTICOLI"), QStringLiteral("LISTFOR")}) {
            // Everything goes back to 0 first, so no price stays from the case before. It also
            // matters for the other articles: those whose till price was never set are listed when
            // the limit is off, as the previous test shows, and would join every result here.
            Exec(QStringLiteral("UPDATE %1 SET PREZZOPOS = 0").arg(tabella));
            Exec(QStringLiteral("UPDATE %1 SET PREZZOPOS = ? WHERE COD_ART = 100").arg(tabella), {c.pos100});
            Exec(QStringLiteral("UPDATE %1 SET PREZZOPOS = ? WHERE COD_ART = 101").arg(tabella), {c.pos101});
        }
        EXPECT_EQ(cerca(true), c.attesi) << c.pos100 << " " << c.pos101;
        EXPECT_EQ(cerca(false), c.attesi) << "without the EAN/PLU limit " << c.pos100 << " " << c.pos101;
    }
}

TEST_F(ListaEtichetteTest, ASearchThatCannotBeReadWholeLeavesTheListAsItWas)
{
    Exec(QStringLiteral("CREATE EXCEPTION RICERCA_ROTTA 'variazioni illeggibili'"));
    // The replaced procedure hands out one good row, 104, and fails only when the next is fetched:
    // the error comes when part of the result has already been read.
    Exec(QStringLiteral("CREATE OR ALTER PROCEDURE MANUTENZIONE (D1 TIMESTAMP) RETURNS (ART INTEGER) AS "
                        "BEGIN ART = 104; SUSPEND; EXCEPTION RICERCA_ROTTA; END"));
    pos::ListaEtichette lista(*m_dati, kLunedi);
    // This is the content that has to survive the failed search.
    lista.Elabora(105, 1);
    pos::RicercaPos r;
    r.tipo = pos::RicercaPos::Tipo::Manutenzione;
    // The dated search is the one that runs MANUTENZIONE; the server's message caught below
    // confirms that it got there.
    r.perData = true;
    r.dallaData = QDate(2026, 12, 1);
    try {
        lista.Cerca(r);
        FAIL() << "a search read in part was taken as complete";
    } catch (const db::Error &e) {
        // The server's own text has to come through in db::Error, so the user can be told what
        // went wrong.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("variazioni illeggibili"))) << e.what();
    }
    // Neither 104, read before the error, nor an empty list: the old rows give way only to a
    // search read to its end.
    EXPECT_EQ(Codici(), QList<int>{105});
}

TEST_F(ListaEtichetteTest, ReaderFileAddsTheKnownCodes)
{
    // Thirteen digits with a leading zero; the file below has the same code without the zero and
    // with a blank after it.
    Codice(1, 100, QStringLiteral("0800123456789"), QStringLiteral("EAN"), QStringLiteral("POS"));
    Codice(2, 101, QStringLiteral("25"), QStringLiteral("PLU"), QStringLiteral("POS"));
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("penna.txt"));
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Code in columns 3-15, quantities after it are not read.
    file.write("01800123456789 005\n"
               "0125           001\n"
               "019999999999999002\n"
               "01\n");
    // Closed before reading, so the text has left QFile's buffer when LeggiFile opens the path
    // itself.
    file.close();
    pos::ListaEtichette lista(*m_dati, kLunedi);
    lista.Svuota();
    // Start column 3, counted from 1, and thirteen characters: the first line gives "800123456789
    // ", which is twelve digits and a blank, and still finds article 100.
    const auto esito = lista.LeggiFile(percorso, 3, 13, true);
    // The PLU with trailing blanks is found (the server compares texts without them).
    EXPECT_EQ(esito.aggiunti, 2);
    // Every line counts, whatever became of it: two added, one unknown and one too short make
    // four.
    EXPECT_EQ(esito.righe, 4);
    EXPECT_EQ(esito.sconosciuti, (QStringList{"9999999999999"}));
    // The line "01" ends before column 3, so there is no code to look up; it is reported apart
    // from the unknown ones.
    EXPECT_EQ(esito.corte.size(), 1);
    EXPECT_EQ(Codici(), (QList<int>{100, 101}));

    // A file that cannot be opened raises an error, so it is not mistaken for a file without
    // codes.
    EXPECT_THROW(lista.LeggiFile(cartella.filePath(QStringLiteral("manca.txt")), 1, 13, true), db::Error);
    EXPECT_EQ(Codici(), (QList<int>{100, 101})); // rows added before the failure stay
}

TEST_F(ListaEtichetteTest, TheWindowDrivenAsAUserDoes)
{
    pos::RegisterPosForms();
    Codice(1, 100, QStringLiteral("8001234567890"), QStringLiteral("EAN"), QStringLiteral("POS"));
    Codice(2, 101, QStringLiteral("8001234567891"), QStringLiteral("EAN"), QStringLiteral("POS"));
    // The two layouts belong to different families, 'Battente' and 'Offerta', so the window's
    // title shows at once which of them is in use.
    Exec(QStringLiteral(
        "INSERT INTO FORMATI (Tipo, FAMIGLIA, Listino1, LISTINO2, TIPOBARRE) VALUES ('Scaffale', "
        "'Battente', 1, 2, 'EAN')"));
    Exec(
        QStringLiteral("INSERT INTO FORMATI (Tipo, FAMIGLIA, Listino1, LISTINO2, TIPOBARRE) VALUES ('Banco', "
                       "'Offerta', 1, 2, 'EAN')"));
    Setting(QStringLiteral("ETICHETTA"), QStringLiteral("Scaffale"));
    const app::FormCommand *comando =
        app::CommandRegistry::Instance().Find(app::Command::FrontaliniEtichette);
    ASSERT_NE(comando, nullptr);
    // create() returns the general widget type; the cast relies on this command building a
    // TFBattenti.
    QPointer<pos::TFBattenti> form = static_cast<pos::TFBattenti *>(comando->create(nullptr));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Stampa Battente Scaffale (Predefinito)"));

    // "Archivio Completo" of the EAN codes on the page "Avanzate", then "&Cerca...".
    QTabBar *tabs = form->PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(form->PageControl1->currentIndex(), 1);
    QTest::mouseClick(form->RadioArchivio, Qt::LeftButton, {}, QPoint(5, form->RadioArchivio->height() / 2));
    ASSERT_TRUE(form->RadioArchivio->isChecked());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    // The button is on the first page but searches with the option ticked on the second, so the
    // choice has to outlast the change of page.
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_EQ(Codici(), (QList<int>{100, 101}));

    // A department filters the rows shown; Delete in its box clears it.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    form->ComboReparto->setFocus();
    QTest::keyClick(form->ComboReparto, Qt::Key_Down); // "Escluso": none of the two
    EXPECT_EQ(form->Referenze->text(), QStringLiteral("0"));
    QTest::keyClick(form->ComboReparto, Qt::Key_Delete);
    EXPECT_EQ(form->ComboReparto->currentIndex(), 0);
    // Both rows are back, so the filter had only hidden them and taken nothing out of the list.
    EXPECT_EQ(form->Referenze->text(), QStringLiteral("2"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());

    // The second row, deleted through the popup's "Cancella".
    QWidget *viewport = form->DBGrid1->viewport();
    // The row's position is worked out once and used again for the later menus, when the list has
    // two rows once more.
    const QPoint riga2 = form->DBGrid1->visualRect(form->DBGrid1->model()->index(1, 0)).center();
    // The click makes the second row the current one before the menu opens, so "Cancella" acts on
    // 101 and 100 stays.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, riga2);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, riga2, viewport->mapToGlobal(riga2));
    QApplication::sendEvent(viewport, &menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PopupMenu1->isVisible(); }));
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {},
                      form->PopupMenu1->actionGeometry(form->Cancella1).center());
    EXPECT_EQ(Codici(), (QList<int>{100}));

    // "&Aggiungi" through the article search.
    {
        ui::ModalDriver driver;
        driver.Expect<TRArticoli>([](TRArticoli &picker) {
            picker.SetCodArtScelto(104);
            picker.accept();
        });
        QTest::mouseClick(form->Button11, Qt::LeftButton);
    }
    // The new article goes to the end of the list, after the row that was left.
    EXPECT_EQ(Codici(), (QList<int>{100, 104}));
    // The grid shows the barcode the layout asks for.
    EXPECT_EQ(form->DBGrid1->model()->index(0, 3).data().toString(), QStringLiteral("8001234567890"));

    // "Invia a File" from the popup: one label per row, and the count said.
    {
        ui::DialogScript script;
        QContextMenuEvent altro(QContextMenuEvent::Mouse, riga2, viewport->mapToGlobal(riga2));
        QApplication::sendEvent(viewport, &altro);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PopupMenu1->isVisible(); }));
        QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {},
                          form->PopupMenu1->actionGeometry(form->CreasuFile1).center());
        ASSERT_EQ(script.Shown().size(), 1u);
        // Two rows with one copy each, 100 and 104, make the two labels of the message.
        EXPECT_EQ(script.Last().text,
                  QStringLiteral("Le informazioni sono state salvate per un totale di 2 etichette."));
        EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT Barcode FROM Label ORDER BY Riga")),
                  QStringLiteral("8001234567890"));
    }

    // "Anagrafica Articolo" opens the article form, modeless.
    {
        QContextMenuEvent altro(QContextMenuEvent::Mouse, riga2, viewport->mapToGlobal(riga2));
        QApplication::sendEvent(viewport, &altro);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PopupMenu1->isVisible(); }));
        QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {},
                          form->PopupMenu1->actionGeometry(form->Anagrafica1).center());
        // Looked up among the window's children: the article form belongs to the window that
        // opened it. That it is there right after the click shows it is not modal, as a modal one
        // would have kept the test waiting.
        TFArticoli *articoli = form->findChild<TFArticoli *>();
        ASSERT_NE(articoli, nullptr);
        EXPECT_TRUE(articoli->isVisible());
        articoli->close();
    }

    // "Prede&finito" on another layout chosen in the list of "Layout Disponibili".
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QListWidget *layout = form->ListaLayout;
    // The first entry is 'Banco', although it was inserted after 'Scaffale'.
    QTest::mouseClick(layout->viewport(), Qt::LeftButton, {},
                      layout->visualItemRect(layout->item(0)).center());
    EXPECT_EQ(form->ComboTipo->currentText(), QStringLiteral("Banco"));
    QTest::mouseClick(form->ButtonPredefinito, Qt::LeftButton);
    // The choice is stored at once, without a further confirmation, and the selector and the title
    // follow it.
    EXPECT_EQ(Value(QStringLiteral("SELECT Etichetta FROM PUNTATORI")).toString(), QStringLiteral("Banco"));
    EXPECT_EQ(form->ComboTipo->currentText(), QStringLiteral("Banco (Predefinito)"));
    // The title is put together from the layout's family, its name and the mark of the default
    // one.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Stampa Offerta Banco (Predefinito)"));

    QTest::mouseClick(form->ButtonEsci, Qt::LeftButton);
    // The window is deleted when it closes, but not necessarily within the click, so the test
    // waits until the QPointer turns null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));

    // Another form hands its articles over: a new list with their label counts.
    app::ApertureArticolo::Etichette(nullptr,
                                     {app::Etichetta{101, 3, {}, {}}, app::Etichetta{999, 1, {}, {}}});
    const auto righe = Lista();
    // One row only: 999 is not in ARTICOLI and is dropped, and the rows 100 and 104 of the closed
    // window have been replaced.
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0].codice, 101);
    // The quantity is the number of labels asked for by the other form, not the usual single copy.
    EXPECT_EQ(righe[0].quantita, 3);
}

} // namespace
} // namespace test
