// The A4 document layouts (portrait 63, landscape 64): the text of the prepared pages of
// documents printed from the buffer, against expected files and rules.
#include "DocumentFixture.h"

#include "platform/db/Database.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "printing/RDialog.h"
#include "printing/RepVertDati.h"
#include "support/LayoutCheck.h"
#include "support/Pdf.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace printtest {
namespace {

// The switches of a full invoice: prices, amounts, due dates and transport all on. Tests that need
// a variation either write their own map or lay extra columns over this one with Unione, as the
// test that prints every caption does.
const QVariantMap kModelloFattura = {{"DESCRIZIONE", "Fattura"}, {"STAMPACONTEGGI", "S"},
                                     {"STAMPAPREZZI", "S"},      {"CODA", "S"},
                                     {"SCADENZE", "S"},          {"STAMPATRASPORTO", "S"}};

// Fattura fills the working tables through the fixture, DialogoFattura builds a print manager on
// them, and Stampa turns both into the text of the pages. The tables keep their rows between
// prints, so one invoice can be printed in several layouts, but a second call of Fattura adds to
// the first unless Svuota comes before it.
class DocumentLayoutTest : public DocumentoTest {
protected:
    // An invoice of `righe` lines of 2 x 6 at 10.00 with discounts 10 and 5 (102.60 each) for the
    // customer Rossi Mario on model `modello`, with its VAT row, a due date and transport data.
    void Fattura(int righe, const QString &modello = QStringLiteral("FAT"), const QVariantMap &testata = {})
    {
        // Later maps win in Unione: the customer's columns come first, then the totals for `righe`
        // lines, then the invoice's own columns.
        const QVariantMap t =
            Unione(Unione(TestataRossi(), TotaliScontati(righe)), {{"Documento", modello},
                                                                   {"Tipo", "Fattura"},
                                                                   {"Numero", 15},
                                                                   {"Serie", "A"},
                                                                   {"Data", QDate(2026, 3, 2)},
                                                                   {"CausaleTrasporto", "Vendita"},
                                                                   {"TrasportoMezzo", "Mittente"},
                                                                   {"Aspetto", "Scatole"},
                                                                   {"Colli", 3},
                                                                   {"Peso", 12.5},
                                                                   {"InizioTrasporto", QDate(2026, 3, 2)},
                                                                   {"OraTrasporto", "09:30"},
                                                                   {"Note", "Consegna mattino"}});
        // The caller's columns go on last, so they can replace any default above.
        // PortraitOnlyNotices, for instance, turns TrasportoMezzo from "Mittente" into
        // "Destinatario" this way.
        Testata(Unione(t, testata));
        for (int i = 1; i <= righe; ++i)
            Riga(RigaScontata(i));
        // One line is 2 x 6 x 10.00 = 120.00; less 10 % it is 108.00, less 5 % again 102.60. With
        // 20 % VAT it makes 123.12. Three lines therefore give 307.80 taxable and 369.36 in all,
        // and the VAT row has to agree with the totals put in the header.
        RigaIva(1, 102.60 * righe);
        // A single due date carries the whole gross amount, so the same figure prints as total, as
        // net to pay and as instalment. The count of three in the first test rests on this.
        Scadenza(QDate(2026, 4, 30), 123.12 * righe);
    }

    // The print context of the invoice, as the document form sets it, changed by `contesto`.
    std::unique_ptr<TQRDialog> DialogoFattura(const std::function<void(TQRDialog &)> &contesto = {})
    {
        // The lambda captures `contesto` by reference, and the default argument is a temporary, so
        // it may run only while this call lasts: Dialogo has to use it at once and not keep it.
        return Dialogo([&](TQRDialog &d) {
            d.IntestatarioDocumento = QStringLiteral("Rossi Mario");
            d.SoggettoDocumento = QStringLiteral("Clienti");
            d.DescrizionePagamento = QStringLiteral("Rimessa diretta");
            d.DescrizioneDivisa = QStringLiteral("Euro");
            d.NomeVettore = QStringLiteral("Bianchi Forniture");
            d.SerieVisibile = true;
            // The note on the page is taken from this field and not from the header's Note column:
            // the long note test changes only Edit2 and looks for its words on the page. Here both
            // hold the same text.
            d.Edit2->setText(QStringLiteral("Consegna mattino"));
            // Runs after the defaults so that a test can override them. The check is needed
            // because the default is an empty std::function, and calling one throws.
            if (contesto) contesto(d);
        });
    }

    QString Stampa(int codice, int *pagine = nullptr, const std::function<void(TQRDialog &)> &contesto = {})
    {
        // Each call builds a new print manager, so what `contesto` sets for one print does not
        // reach the next. The temporary lives until the end of the full expression, that is, until
        // Pagine has returned its text.
        return Pagine(*DialogoFattura(contesto), codice, pagine);
    }
};

// The last page of a text.
QString Ultima(const QString &testo)
{
    // Cuts from the last page separator to the end. For a text without one, lastIndexOf gives -1
    // and mid returns the whole text.
    return testo.mid(testo.lastIndexOf(QStringLiteral("--- pagina")));
}

// Compares short and long invoices with expected files, then checks by counting what belongs to
// each page and what belongs to the last one only. The counts still hold a rule when the expected
// files are written anew with V2K_WRITE_EXPECTED.
TEST_F(DocumentLayoutTest, OnePageAndThreePagesInBothOrientations)
{
    Modello(QStringLiteral("FAT"), kModelloFattura);
    Fattura(3);
    ConfrontaConFile(Stampa(63), QStringLiteral("verticale_una_pagina.txt"));
    ConfrontaConFile(Stampa(64), QStringLiteral("orizzontale_una_pagina.txt"));

    // Fattura adds rows, so without emptying the header and the lines the next print would mix the
    // three lines already there with the forty new ones. The VAT table is number 2 and is left as
    // it is.
    Svuota(0);
    Svuota(1);
    Fattura(40);
    int pagine = 0;
    const QString verticale = Stampa(63, &pagine);
    // Stops the test here if the page count differs, because the counts below are worked out for
    // exactly three pages: two carry on, three have a heading.
    ASSERT_EQ(pagine, 3);
    ConfrontaConFile(verticale, QStringLiteral("verticale_tre_pagine.txt"));
    // Totals only at the end, "** Segue **" before it.
    EXPECT_EQ(verticale.count(QStringLiteral("** Segue **")), 2);
    EXPECT_FALSE(Ultima(verticale).contains(QStringLiteral("** Segue **")));
    // Total, net to pay and the due date, on page 3 only.
    EXPECT_EQ(verticale.count(QStringLiteral("4.924,80")), 3);
    EXPECT_TRUE(Ultima(verticale).contains(QStringLiteral("4.924,80")));
    // The note belongs to the closing part of the document, so it prints once whatever the number
    // of pages, while the company heading in the next check repeats on each of the three.
    EXPECT_EQ(verticale.count(QStringLiteral("Consegna mattino")), 1);
    EXPECT_EQ(verticale.count(QStringLiteral("Ferramenta Verdi srl - Via Roma 1")), 3);
    const QString orizzontale = Stampa(64, &pagine);
    // The number of landscape pages is not fixed here, so the expected count comes from `pagine`:
    // each page but the last announces another one.
    EXPECT_EQ(orizzontale.count(QStringLiteral("** Segue **")), pagine - 1);
    EXPECT_TRUE(orizzontale.contains(QStringLiteral("di %1").arg(pagine)));
}

// The total printed beside the page number must be the number of pages really prepared. With three
// pages the text has to hold "1", "2" and "3", each followed by a tab and "di 3"; the tab
// separates two items printed on the same row.
TEST_F(DocumentLayoutTest, PageTotalIsTheNumberOfPreparedPages)
{
    Modello(QStringLiteral("FAT"), kModelloFattura);
    for (int righe : {42, 43, 0}) {
        Svuota(0);
        Svuota(1);
        // With 0 lines the loop in Fattura adds nothing and the VAT row and due date are 0.00,
        // which covers a document made of header and footer alone.
        Fattura(righe);
        for (int codice : {63, 64}) {
            int pagine = 0;
            const QString testo = Stampa(codice, &pagine);
            for (int p = 1; p <= pagine; ++p)
                EXPECT_TRUE(testo.contains(QStringLiteral("%1\tdi %2").arg(p).arg(pagine)))
                    << codice << " with " << righe << " lines, page " << p;
        }
    }
}

// Each case is a model, an optional change of the print context and the texts that must or must
// not appear, checked in both layouts on an invoice of one line.
TEST_F(DocumentLayoutTest, ModelSwitchesDecideWhatPrints)
{
    // The amounts come from that one line: list price 10.00, net price 10.00 less 10 % less 5 % =
    // 8.55, taxable 102.60, gross 123.12, due on 30/04/2026. Turning off STAMPACONTEGGI has to
    // remove the last three but leave the price.
    struct Caso {
        const char *nome;
        QVariantMap modello;
        std::function<void(TQRDialog &)> contesto;
        // Both lists are searched as plain substrings of the whole text. An absent text must
        // therefore not occur for another reason, not even inside a longer number: "10,00" is also
        // found in "110,00" or "10,000". The net price case adds a tab to look only for a price
        // followed by another column.
        QStringList presenti, assenti;
    } casi[] = {
        {"no amounts",
         {{"STAMPACONTEGGI", "N"}, {"STAMPAPREZZI", "S"}},
         {},
         {QStringLiteral("10,00")},
         {QStringLiteral("102,60"), QStringLiteral("123,12"), QStringLiteral("30/04/2026")}},
        {"net prices",
         {{"STAMPACONTEGGI", "S"}, {"STAMPAPREZZI", "S"}, {"PREZZINETTI", "S"}},
         {},
         {QStringLiteral("8,55"), QStringLiteral("102,60")},
         {QStringLiteral("10,00\t")}},
        {"prices of the partner's record",
         {{"STAMPACONTEGGI", "S"}, {"STAMPAPREZZI", "N"}},
         [](TQRDialog &d) { d.StampaPrezziNominativo = true; },
         {QStringLiteral("10,00")},
         {}},
        {"no prices",
         {{"STAMPACONTEGGI", "S"}, {"STAMPAPREZZI", "N"}},
         {},
         {QStringLiteral("102,60")},
         {QStringLiteral("10,00")}},
        {"three price decimals",
         {{"STAMPAPREZZI", "S"}, {"CIFREDECIMALI", 3}},
         {},
         {QStringLiteral("10,000")},
         {}},
        {"no company header",
         {{"TESTAMODELLO", "N"}},
         {},
         {},
         {QStringLiteral("Ferramenta Verdi srl - Via Roma 1")}},
        {"pro forma", {}, [](TQRDialog &d) { d.ProForma = true; }, {QStringLiteral("Pro Forma")}, {}},
    };
    int n = 0;
    for (const Caso &caso : casi) {
        // A code of its own for each case, M0 to M6, since the models of earlier cases stay in the
        // store and the header finds its model by this code.
        const QString codice = QStringLiteral("M%1").arg(n++);
        Modello(codice, caso.modello);
        Svuota(0);
        Svuota(1);
        Fattura(1, codice);
        for (int report : {63, 64}) {
            // Cases without a change of context pass an empty function, which DialogoFattura
            // skips.
            const QString testo = Stampa(report, nullptr, caso.contesto);
            for (const QString &atteso : caso.presenti)
                EXPECT_TRUE(testo.contains(atteso))
                    << caso.nome << " " << report << ": " << atteso.toStdString();
            for (const QString &assente : caso.assenti)
                EXPECT_FALSE(testo.contains(assente))
                    << caso.nome << " " << report << ": " << assente.toStdString();
        }
    }
}

// The same document is printed in both layouts to pin down where they differ: the receipt notice
// is portrait only, and only portrait lets the means of transport decide whether weight and start
// of transport print.
TEST_F(DocumentLayoutTest, PortraitOnlyNotices)
{
    Modello(QStringLiteral("FAT"), {{"STAMPA_RIC", "S"}, {"RICHIAMADOCUMENTI", "N"}, {"CODA", "S"}});
    // Replaces two things in the usual invoice: the sender as carrier becomes the recipient, and
    // the holder's block becomes a free text of two rows. The weight 12.5 and the hour 09:30 set
    // by Fattura stay in the header, so their absence from the page is the layout's choice.
    Fattura(1, QStringLiteral("FAT"),
            {{"TrasportoMezzo", "Destinatario"}, {"RagioneSociale", "Rossi & Figli\nCorso Francia 9"}});
    const QString verticale = Stampa(63);
    EXPECT_TRUE(verticale.contains(QStringLiteral("La presente firmata vale come attestazione")));
    EXPECT_TRUE(verticale.contains(QStringLiteral("Firma per Accettazione (1)")));
    EXPECT_TRUE(verticale.contains(QStringLiteral("Rossi & Figli")));
    // The stub names the holder, never the free-text block.
    EXPECT_TRUE(verticale.contains(QStringLiteral("Rossi Mario")));
    // Transport by the recipient: no weight nor start of transport.
    EXPECT_FALSE(verticale.contains(QStringLiteral("12,50")));
    EXPECT_FALSE(verticale.contains(QStringLiteral("09:30")));
    // The appearance of goods still prints, which shows that only weight and start of transport
    // are dropped and not the whole transport section.
    EXPECT_TRUE(verticale.contains(QStringLiteral("Scatole")));
    // Landscape prints them whoever transports.
    const QString orizzontale = Stampa(64);
    EXPECT_TRUE(orizzontale.contains(QStringLiteral("12,50")));
    EXPECT_FALSE(orizzontale.contains(QStringLiteral("La presente firmata")));
}

// Fills the VAT and due date tables beyond what the footer can hold and checks that the first rows
// print and the surplus is left out.
TEST_F(DocumentLayoutTest, OnlyTheFirstFiveVatRowsAndFourDueDatesPrint)
{
    Modello(QStringLiteral("FAT"), kModelloFattura);
    // Codes 1 to 3 belong to the fixture, so the new ones start at 4. Each has its own
    // description, by which the test tells the printed rows apart.
    for (int codice = 4; codice <= 9; ++codice)
        Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (?, ?, ?, 10)"),
             {codice, QStringLiteral("C%1").arg(codice), QStringLiteral("Aliquota %1").arg(codice)});
    Fattura(1);
    // Removes the VAT row that Fattura wrote for code 1; it would take one of the five places and
    // push out code 8.
    Svuota(2);
    // A row without a VAT code must neither print nor use up a place: it comes first, and yet
    // codes 4 to 8 all have to appear.
    RigaIva(0, 99.0);
    for (int codice = 4; codice <= 9; ++codice)
        RigaIva(codice, codice * 10.0);
    // The due date of 30/04 written by Fattura is still there and takes the first of the four
    // places. May, June and July fill the rest, so 15/08 is the fifth and drops out.
    for (int mese = 5; mese <= 8; ++mese)
        Scadenza(QDate(2026, mese, 15), 1.0);
    for (int codice : {63, 64}) {
        const QString testo = Stampa(codice);
        for (int k = 4; k <= 8; ++k)
            EXPECT_TRUE(testo.contains(QStringLiteral("Aliquota %1").arg(k))) << codice << " " << k;
        EXPECT_FALSE(testo.contains(QStringLiteral("Aliquota 9"))) << codice;
        EXPECT_FALSE(testo.contains(QStringLiteral("99,00"))) << codice;
        EXPECT_TRUE(testo.contains(QStringLiteral("15/07/2026"))) << codice;
        EXPECT_FALSE(testo.contains(QStringLiteral("15/08/2026"))) << codice;
    }
}

// Prints the customer's exemption text with a validity that ends today and with one that ended
// yesterday.
TEST_F(DocumentLayoutTest, DeclarationOfIntentPrintsOnlyWhileValid)
{
    Modello(QStringLiteral("FAT"), kModelloFattura);
    Fattura(1);
    // Adds a row under VAT code 3, the code that the update below also gives to the customer.
    RigaIva(3, 50.0);
    // 0 is the last valid day and must still print; -1 is the first day on which it must not.
    for (int giorni : {0, -1}) {
        // The validity is stored as midnight at the start of its day. Compared with the current
        // time, a declaration ending today would already have expired, so the layout has to
        // compare dates.
        Exec(QStringLiteral(
                 "UPDATE CLIENTI SET COD_IVA = 3, INTENTO = '12/A', VALIDITA = ? WHERE COD_CLI = 1"),
             {QDateTime(QDate::currentDate().addDays(giorni), QTime(0, 0))});
        for (int codice : {63, 64}) {
            const QString testo = Stampa(codice, nullptr, [](TQRDialog &d) { d.IvaSospesaVisibile = true; });
            // Comparing the two booleans checks both directions at once: the text is required on
            // the valid day and forbidden on the other.
            EXPECT_EQ(testo.contains(QStringLiteral("Non imponibile art. 8")), giorni == 0)
                << codice << " validity " << giorni;
        }
    }
}

// The balance comes from the ledger and not from the printed document: it stays 150.00 although
// the invoice itself amounts to 123.12. The date in the sentence is the document's, 02/03/2026,
// not that of the entry.
TEST_F(DocumentLayoutTest, CustomerBalanceLine)
{
    Modello(QStringLiteral("FAT"), {{"SOSPESI", "S"}});
    Fattura(1);
    Exec(
        QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) VALUES (1, '2026-02-01', 'EUR')"));
    // The entry is tied to the register row above by protocol 1, and its sub-account 1 is the
    // customer's code. Being the only movement, its 150 on side D is the whole balance.
    Exec(QStringLiteral(
        "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES "
        "(1, 1, 10, 1, 'D', 150)"));
    const QString registrato = Stampa(63);
    EXPECT_TRUE(registrato.contains(QStringLiteral(
        "Il saldo ns. avere alla data del 02/03/2026 è di EUR 150,00 compreso il presente documento.")));
    // A pro forma is not part of the balance, so the sentence has to end without the words that
    // include the present document. Printing this one in landscape covers the line in the second
    // layout too.
    const QString proForma = Stampa(64, nullptr, [](TQRDialog &d) { d.ProForma = true; });
    EXPECT_TRUE(
        proForma.contains(QStringLiteral("Il saldo ns. avere alla data del 02/03/2026 è di EUR 150,00")));
    EXPECT_FALSE(proForma.contains(QStringLiteral("compreso il presente documento")));
}

TEST_F(DocumentLayoutTest, LandscapeQuantitiesOnlyAsTotals)
{
    Modello(QStringLiteral("FAT"), {{"TOTALIQUANTITA", "S"}, {"STAMPACONTEGGI", "S"}});
    // Writes a bare header instead of calling Fattura, so that no other line, VAT row or due date
    // puts figures of its own on the page.
    Testata({{"Documento", "FAT"}, {"Codice", 1}});
    // Goods 2 x 6 = 12 and free goods 1 x 6 = 6, together 18: the three totals expected side by
    // side, in this order, in the check below.
    Riga({{"Descrizione", "Con omaggio"},
          {"Colli", 2},
          {"Confezione", 6},
          {"ColliOmaggio", 1},
          {"ConfezioneOmaggio", 6},
          {"UnitarioIE", 1.0},
          {"Cod_Iva", 1},
          {"Aliquota", 20}});
    const QString testo = Stampa(64);
    EXPECT_TRUE(testo.contains(QStringLiteral("12,00\t6,00\t18,00"))) << testo.toStdString();
}

// Faulty or missing settings must not stop a print: a logo path that does not exist, a document
// whose model has no row, and a model with zero lines per page.
TEST_F(DocumentLayoutTest, MissingModelUnreadableLogoAndZeroLinesPerPageStillPrint)
{
    SetSetting(QStringLiteral("Logo"), QStringLiteral("/nessuna/cartella/logo.bmp"));
    SetSetting(QStringLiteral("LogoLarghezza"), 200);
    SetSetting(QStringLiteral("LogoAltezza"), 400);
    // Only "ZERO" gets a row; "NONE" is named by the header alone, so the layouts have to fall
    // back on values of their own.
    Modello(QStringLiteral("ZERO"), {{"RIGHE", 0}, {"STAMPACONTEGGI", "S"}});
    for (const QString &modello : {QStringLiteral("NONE"), QStringLiteral("ZERO")}) {
        // Only the header is emptied, so the second round prints the two lines of the first as
        // well. Four lines still fit on one page.
        Svuota(0);
        Fattura(2, modello);
        for (int codice : {63, 64}) {
            int pagine = 0;
            const QString testo = Stampa(codice, &pagine);
            // Zero lines per page must not be taken literally: the lines have to print, and
            // without spreading over further pages.
            EXPECT_EQ(pagine, 1) << modello.toStdString() << " " << codice;
            EXPECT_TRUE(testo.contains(QStringLiteral("Articolo 2")))
                << modello.toStdString() << " " << codice;
        }
    }
}

// A short list comes back whole for whichever page is asked, as three lines do for page 2. A
// longer one is shown fifteen lines at a time, with a marker while more follow.
TEST(FinestraRiferimenti, AllLinesOrFifteenAPageWithSegue)
{
    QStringList tre{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(printing::FinestraRiferimenti(tre, 2), tre);
    QStringList venti;
    for (int i = 0; i < 20; ++i)
        venti << QString::number(i);
    const QStringList prima = printing::FinestraRiferimenti(venti, 1);
    EXPECT_EQ(prima.size(), 16);
    EXPECT_EQ(prima.last(), QStringLiteral("(segue)"));
    // Page 2 starts at index 15 and holds the last five lines; nothing follows them, so there is
    // no marker.
    EXPECT_EQ(printing::FinestraRiferimenti(venti, 2), venti.mid(15));
}

// Three references are few enough to be repeated in full on each page, so counting one of them
// must give the number of pages.
TEST_F(DocumentLayoutTest, LinkedDocumentsPrintOnEveryPage)
{
    Modello(QStringLiteral("FAT"), kModelloFattura);
    Fattura(40);
    int pagine = 0;
    const QString testo = Stampa(63, &pagine, [](TQRDialog &d) {
        d.CollegamentiVisibili = true;
        d.ListBox2->addItems({QStringLiteral("DDT nr. 4 del 01/03/2026"),
                              QStringLiteral("DDT nr. 5 del 01/03/2026"),
                              QStringLiteral("DDT nr. 6 del 02/03/2026")});
    });
    EXPECT_EQ(testo.count(QStringLiteral("DDT nr. 5 del 01/03/2026")), pagine);
}

// A company whose heading is not filled in yet, or only in part: the heading prints what is filled
// in, without bare captions or separators, and the privacy notice names no empty holder.
TEST_F(DocumentLayoutTest, HeadingLeavesOutWhatIsNotFilledIn)
{
    // The order matters: the values of each case below are matched to these columns by position.
    const QStringList colonne = {"User_Name", "User_Ind",   "User_Citta",    "User_Iva", "User_CCIAA",
                                 "User_Trib", "User_Capit", "User_Telefono", "User_Fax", "User_Mail"};
    const struct {
        const char *nome;
        QStringList valori; // in the order of the columns
        QStringList verticale, orizzontale;
    } casi[] = {
        {"nothing filled in", {}, {"Luogo di ritiro:"}, {"Luogo di ritiro:"}},
        {"some values",
         {"Ferramenta Verdi", "", "Torino", "", "", "", "", "", "011 222", ""},
         {"Ferramenta Verdi", "Torino", "Fax 011 222", "Luogo di ritiro:"},
         {"Ferramenta Verdi", "Torino", "Fax 011 222", "Luogo di ritiro:"}},
        {"everything",
         {"Verdi srl", "Via Roma 1", "Torino", "0987", "TO-1", "Trib. Torino", "10.000", "011 1", "011 2",
          "a@b.it"},
         {"Verdi srl - Via Roma 1", "Torino - Partita Iva 0987", "Iscrizione C.C.I.A.A. TO-1",
          "Trib. Torino - Capitale Sociale 10.000", "Telefono 011 1 - Fax 011 2 - Email a@b.it",
          "Luogo di ritiro:"},
         {"Verdi srl - Via Roma 1", "Torino - Partita Iva 0987", "Iscrizione C.C.I.A.A. TO-1",
          "Telefono 011 1 - Fax 011 2", "Luogo di ritiro:"}},
    };
    for (const auto &caso : casi) {
        // Writes all ten columns in each round, so nothing is left over from the case before.
        // value(i) gives an empty string past the end of the list, which lets the first case clear
        // everything with an empty list.
        for (int i = 0; i < colonne.size(); ++i)
            SetSetting(colonne[i], caso.valori.value(i));
        EXPECT_EQ(printing::RigheAziendaVerticale({}), caso.verticale) << caso.nome;
        // The landscape heading is the shorter one: in the case with everything filled in, it has
        // neither the court and share capital nor the e-mail address.
        EXPECT_EQ(printing::RigheAziendaOrizzontale({}), caso.orizzontale) << caso.nome;
    }

    // Blanks the company once more, since the last case filled it in, to check the same rule on a
    // whole printed page and not only on the heading's rows.
    for (const QString &colonna : colonne)
        SetSetting(colonna, QString());
    Modello(QStringLiteral("FAT"), kModelloFattura);
    Fattura(1);
    const QString testo = Stampa(63);
    EXPECT_FALSE(testo.contains(QStringLiteral("Partita Iva \n"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral(" - Fax"))) << testo.toStdString();
    // These words would stand side by side if the notice were printed with an empty company name
    // between them.
    EXPECT_FALSE(testo.contains(QStringLiteral("legge, è"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("(1) Con questa firma, si dichiara altresì")))
        << testo.toStdString();
}

// Both layouts with every caption, box and notice they can print, over a first page of lines
// and a last page of totals, transport and due dates: no caption touches another, no box covers
// part of another, nothing leaves the page.
TEST_F(DocumentLayoutTest, CaptionsAndBoxesKeepApartWithEverythingPrinted)
{
    // Adds the optional boxes and notices to the full invoice, because overlaps show up only when
    // neighbouring items print together.
    Modello(QStringLiteral("FAT"), Unione(kModelloFattura, {{"RECAPITO", "S"},
                                                            {"STAMPA_CEE", "S"},
                                                            {"STAMPA_DEP", "S"},
                                                            {"STAMPA_RIC", "S"},
                                                            {"RICHIAMADOCUMENTI", "N"},
                                                            {"SOSPESI", "S"}}));
    // Thirty lines are enough to push the totals onto a later page, so both a page of lines and a
    // closing page are examined; the check on the page count below makes sure of it.
    Fattura(30, QStringLiteral("FAT"),
            {{"Telefono", "011 1234567"}, {"DestinazioneMerce", "Magazzino Rossi"}});
    SetSetting(QStringLiteral("EvidenziaIntestazione"), QStringLiteral("S"));
    SetSetting(QStringLiteral("User_Logo"), QStringLiteral("Ferramenta Verdi"));
    SetProfile(QStringLiteral("PrezzoDivisa2"), true);
    for (int codice : {63, 64}) {
        auto dialogo = DialogoFattura([](TQRDialog &d) {
            d.ProForma = true;
            d.GestioneRaee = true;
            d.IvaSospesa = true;
            d.IvaSospesaVisibile = true;
            d.Spesa1Visibile = d.Spesa2Visibile = d.Spesa3Visibile = true;
            d.DescrizioneSpesa1 = QStringLiteral("Spese trasporto");
            d.DescrizioneSpesa2 = QStringLiteral("Spese incasso");
            d.DescrizioneSpesa3 = QStringLiteral("Spese imballo");
            d.CollegamentiVisibili = true;
            d.ListBox2->addItems({QStringLiteral("DDT nr. 4 del 01/03/2026")});
        });
        // The code selects the layout, so it is set before Inizializzazione, and the job's report
        // is read after it. `dialogo` stays in a variable because the report belongs to its job
        // and is used until the end of the round.
        dialogo->CodiceReport = codice;
        dialogo->Inizializzazione();
        rep::Report &report = *dialogo->Job().report;
        const rep::PreparedReport pagine = rep::Prepare(report);
        ASSERT_GE(pagine.PageCount(), 2) << codice;
        // Looks at the report's own objects as well as at the prepared pages. Comparing the joined
        // lists with an empty one makes a failure show all the faults found.
        EXPECT_EQ(test::LayoutFaults(report) + test::LayoutFaults(pagine), QStringList()) << codice;
    }
}

// Turns the three expenses on without describing them and reads the footer row by row, to see that
// they leave no stray amounts.
TEST_F(DocumentLayoutTest, TotalsRowPrintsEachValueUnderItsCaption)
{
    // As on a new company: the document form shows the three expenses, none described.
    Modello(QStringLiteral("FAT"), kModelloFattura);
    Fattura(1);
    for (int codice : {63, 64}) {
        auto dialogo = DialogoFattura(
            [](TQRDialog &d) { d.Spesa1Visibile = d.Spesa2Visibile = d.Spesa3Visibile = true; });
        dialogo->CodiceReport = codice;
        dialogo->Inizializzazione();
        rep::Report &report = *dialogo->Job().report;
        const rep::PreparedReport pagine = rep::Prepare(report);
        ASSERT_EQ(pagine.PageCount(), 1) << codice;
        // The footer as its last print left it.
        EXPECT_EQ(test::LayoutFaults(report), QStringList()) << codice;
        const QString testo = test::TestoStampato(pagine);
        const QStringList righe = testo.split(QLatin1Char('\n'));
        // Finds the row of captions by its beginning; the values are expected in the row right
        // below.
        const qsizetype didascalie = righe.indexOf(QRegularExpression(QStringLiteral("^Totale % Canale.*")));
        // Without a match the index is -1, and the check below would read the first row of the
        // page instead.
        ASSERT_GE(didascalie, 0) << codice << "\n" << testo.toStdString();
        // The undescribed expenses print no "0,00" beside the gross total.
        EXPECT_EQ(righe.at(didascalie + 1), QStringLiteral("102,60")) << codice << "\n"
                                                                      << testo.toStdString();
    }
}

// An appearance of goods as long as its column (30 characters) prints whole beside "Colli", and
// a long note stays in its box: wrapped there, cut at its end, never over the currency beside it
// or past the page.
TEST_F(DocumentLayoutTest, AppearanceOfGoodsAndALongNoteKeepToTheirBoxes)
{
    const QString aspetto = QStringLiteral("SCATOLE DI CARTONE ONDULATO XL");
    // Guards the premise of the test: a shorter text would no longer fill the column.
    ASSERT_EQ(aspetto.size(), 30);
    const QString nota = QStringLiteral(
        "Consegnare al magazzino sul retro entro le ore dodici, citofonare al campanello della ditta "
        "e lasciare la merce sotto la tettoia coperta se piove, grazie per la collaborazione");
    // Words that the page prints nowhere else.
    const QStringList paroleNota = {QStringLiteral("Consegnare"), QStringLiteral("magazzino"),
                                    QStringLiteral("retro"),      QStringLiteral("dodici,"),
                                    QStringLiteral("citofonare"), QStringLiteral("campanello"),
                                    QStringLiteral("tettoia"),    QStringLiteral("collaborazione")};
    Modello(QStringLiteral("FAT"), kModelloFattura);
    Fattura(1, QStringLiteral("FAT"), {{"Aspetto", aspetto}});
    for (int codice : {63, 64}) {
        SCOPED_TRACE(codice);
        auto dialogo = DialogoFattura([&](TQRDialog &d) { d.Edit2->setText(nota); });
        dialogo->CodiceReport = codice;
        dialogo->Inizializzazione();
        const rep::Report &report = *dialogo->Job().report;
        const rep::PreparedReport pagine = rep::Prepare(*dialogo->Job().report);
        const QString testo = test::TestoStampato(pagine);
        EXPECT_TRUE(testo.contains(aspetto)) << testo.toStdString();

        const QList<test::ParolaPdf> parole = test::ParoleStampate(pagine);
        // Takes the first word "Euro" on the page as the currency, whose box the note must not
        // touch.
        const auto euro = std::find_if(parole.begin(), parole.end(), [](const test::ParolaPdf &p) {
            return p.testo == QLatin1String("Euro");
        });
        // The loop below dereferences `euro`, so the test has to stop here if the word was not
        // printed.
        ASSERT_NE(euro, parole.end());
        // The page measures are in millimetres and the word boxes in points, 72 to the inch of
        // 25.4 mm: an edge at 190 mm lies at about 538.6 points.
        const double margineDestro = (report.Page().marginLeft + report.Page().BodyWidth()) * 72 / 25.4;
        QStringList stampate;
        for (const test::ParolaPdf &parola : parole) {
            // Only words of the note are measured. Not all of them have to be there, since a note
            // too long for its box is cut at the end.
            if (!paroleNota.contains(parola.testo)) continue;
            stampate << parola.testo;
            EXPECT_FALSE(parola.box.intersects(euro->box)) << parola.testo.toStdString();
            EXPECT_LE(parola.box.right(), margineDestro) << parola.testo.toStdString();
        }
        // The note goes on in a second row rather than stop at the first one's end.
        EXPECT_TRUE(stampate.contains(QStringLiteral("Consegnare")) &&
                    stampate.contains(QStringLiteral("dodici,")))
            << stampate.join(QLatin1Char(' ')).toStdString();
    }
}

// A line's description as long as its field, and a long code, print whole in every layout
// that lists the lines (the receipt's copy too): in a smaller type where the column is narrow.
TEST_F(DocumentLayoutTest, LongCodesAndDescriptionsPrintWhole)
{
    // 39 characters, and the code below has 16.
    const QString descrizione = QStringLiteral("Trapano a percussione 750 W e valigetta");
    const QString codice = QStringLiteral("TRP-750-VAL-2026");
    Modello(QStringLiteral("FAT"), kModelloFattura);
    Fattura(1);
    // Changes only description and code of the second line, so quantities and prices remain those
    // of an ordinary line and the long texts are the only thing out of the usual.
    Riga(Unione(RigaScontata(2), {{"Descrizione", descrizione}, {"Interno", codice}}));
    // Besides the two A4 layouts, three others list the lines of the same tables.
    for (int layout : {63, 64, 50, 104, 150}) {
        auto dialogo = DialogoFattura();
        dialogo->CodiceReport = layout;
        dialogo->Inizializzazione();
        const rep::PreparedReport pagine = rep::Prepare(*dialogo->Job().report);
        const QString testo = test::TestoStampato(pagine);
        // The description must be found in one piece: broken over two rows it would not match, so
        // a narrow column has to reduce the type.
        EXPECT_TRUE(testo.contains(descrizione)) << layout << "\n" << testo.toStdString();
        EXPECT_TRUE(testo.contains(codice)) << layout << "\n" << testo.toStdString();
        // A text can be complete and still run over its neighbour, so the positions on the
        // prepared pages are checked too.
        EXPECT_EQ(test::LayoutFaults(pagine), QStringList()) << layout;
    }
}

// Takes the whole way to a file and back: the exported PDF is read by an external program, so its
// text must be extractable and not merely drawn.
TEST_F(DocumentLayoutTest, ExportedPdfReadsBack)
{
    Modello(QStringLiteral("FAT"), kModelloFattura);
    Fattura(2);
    auto dialogo = Dialogo([](TQRDialog &d) { d.IntestatarioDocumento = QStringLiteral("Rossi Mario"); });
    dialogo->CodiceReport = 63;
    dialogo->Inizializzazione();
    // The folder and the PDF in it are deleted when this object goes out of scope, so it has to
    // outlive the reading.
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("fattura.pdf"));
    rep::ExportPdf(rep::Prepare(*dialogo->Job().report), pdf);
    QProcess pdftotext;
    // Needs pdftotext on the search path. The final "-" sends the text to standard output, and
    // "-layout" keeps the arrangement of the page.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also false when the program could not be started or takes more than 30 seconds; the test
    // then stops instead of searching an empty text.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString testo = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // 246,24 is the gross total of two lines, 2 x 123.12.
    for (const char *atteso : {"Rossi Mario", "Articolo 2", "246,24", "Totale Documento", "di 1"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso;
}

} // namespace
} // namespace printtest
