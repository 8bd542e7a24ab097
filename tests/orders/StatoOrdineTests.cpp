// Orders and commitments through their states from the document search, the order letter,
// deposits and refunds of a customer's credit.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "app/Contesa.h"
#include "app/Esportazioni.h"
#include "orders/Acconti.h"
#include "orders/LetteraOrdine.h"
#include "orders/Ordinativi.h"
#include "orders/RicDocFat.h"
#include "orders/RicercaDocumenti.h"
#include "orders/Rimborso.h"
#include "orders/StatoOrdine.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace test {
namespace {

using orders::TipoOrdine;

// The label functions, the kind and the menu rules work on plain values, so this test needs
// neither the archive nor a form. The menu tests further down rely on the same rules through the
// search form.
TEST(StatoOrdine, LabelsAndMenuRulesByKindStateAndAvailability)
{
    // The same code can read differently by function: "T" has no label as a state, while the
    // history calls it PROVVISORIO. The message label turns a null state into INOLTRATO, so these
    // functions cannot replace one another.
    EXPECT_EQ(orders::EtichettaStato(QStringLiteral("C")), QStringLiteral("PARZIALMENTE CONSEGNATO"));
    EXPECT_EQ(orders::EtichettaStato(QStringLiteral("T")), QString());
    EXPECT_EQ(orders::EtichettaStoria(QStringLiteral("T")), QStringLiteral("PROVVISORIO"));
    EXPECT_EQ(orders::EtichettaMessaggio(QString()), QStringLiteral("INOLTRATO"));
    EXPECT_EQ(orders::EtichettaMessaggio(QStringLiteral("D")), QStringLiteral("DISDETTATO"));
    EXPECT_EQ(orders::EtichettaDisponibile(QStringLiteral("N")), QStringLiteral("NON DISPONIBILE"));
    EXPECT_EQ(orders::Tipo(QStringLiteral("OR"), QStringLiteral("OR"), QStringLiteral("IM")),
              TipoOrdine::Ordine);
    // Three null strings equal one another, yet the kind must be Altro. A bare comparison of the
    // codes would take a document without a model for an order as soon as the models are not
    // configured.
    EXPECT_EQ(orders::Tipo(QString(), QString(), QString()), TipoOrdine::Altro);

    // Columns: taglia/storia, inoltra, merce, riproponi, disdetta, messaggio; then the caption.
    const struct {
        TipoOrdine tipo;
        const char *stato, *disponibile;
        // One digit per menu entry, 1 for enabled. For an order in state "S", "111011" reads: cut
        // and history, forward, goods check, no propose again, cancel, message. With availability
        // "N" the same order becomes "111111", because an unavailable line may be proposed again.
        const char *voci;
        const char *testo; // nullptr: keeps its last caption
    } casi[] = {
        {TipoOrdine::Ordine, "", "", "111010", "Inoltra a Verdi Srl"},
        {TipoOrdine::Ordine, "S", "", "111011", "Ripristina"},
        {TipoOrdine::Ordine, "R", "", "101010", "Ripristina"},
        {TipoOrdine::Ordine, "D", "", "111101", "Ripristina"},
        {TipoOrdine::Ordine, "N", "", "111110", "Ripristina"},
        {TipoOrdine::Ordine, "S", "N", "111111", "Ripristina"},
        {TipoOrdine::Impegnativo, "", "", "110000", "Inoltra a Sede"},
        {TipoOrdine::Impegnativo, "", "N", "110100", "Inoltra a Sede"},
        {TipoOrdine::Impegnativo, "D", "", "110000", "Ripristina"},
        {TipoOrdine::Altro, "", "N", "000100", nullptr},
        {TipoOrdine::Altro, "S", "", "000000", nullptr},
    };
    for (const auto &c : casi) {
        const orders::VociStato v =
            orders::Abilitazioni(c.tipo, QString::fromUtf8(c.stato), QString::fromUtf8(c.disponibile),
                                 QStringLiteral("Verdi Srl"));
        QString voci;
        // The first digit joins two flags, so a 1 proves that cut and history are both enabled,
        // while a 0 says that at least one of them is not. The order of this list must match the
        // digits in the table.
        for (bool b :
             {v.taglia && v.storia, v.inoltra, v.controlloMerce, v.riproponi, v.disdetta, v.creaMessaggio})
            voci += b ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(voci, QString::fromUtf8(c.voci)) << int(c.tipo) << ' ' << c.stato << ' ' << c.disponibile;
        // The caption is optional: no value tells the menu to keep the text it has, which differs
        // from setting an empty one. The nullptr rows are turned into nullopt here because a
        // QString could not express that difference.
        EXPECT_EQ(v.testoInoltra, c.testo ? std::optional<QString>(QString::fromUtf8(c.testo)) : std::nullopt)
            << int(c.tipo) << ' ' << c.stato;
    }
}

// The letter is compared as one whole string, so column widths, blank lines, CRLF endings and the
// closing signature are all part of what must stay the same.
TEST(StatoOrdine, LetterLinesAndWidths)
{
    orders::DatiLettera d;
    d.userName = QStringLiteral("Ditta Spa");
    d.userInd = QStringLiteral("Via Roma 1");
    d.userCitta = QStringLiteral("Milano");
    d.fornitore = QStringLiteral("Verdi Srl");
    d.stato = QStringLiteral("INOLTRATO");
    d.tipoDoc = QStringLiteral("Ordine");
    d.numDoc = 7;
    d.dataDoc = QDate(2026, 3, 2);
    // The three lines cover the layout cases: one with a second row of details, one whose false
    // flag leaves that row out and whose quantity has seven digits, and one with a decimal
    // quantity and a description one character wider than its column.
    d.righe = {{2, QStringLiteral("Vite"), QStringLiteral("A100"), true, QStringLiteral("Zincata"),
                QStringLiteral("Ed. Nord")},
               {1234567, QStringLiteral("Dado"), QStringLiteral("A101"), false, {}, {}},
               {1.5, QString(41, QLatin1Char('x')), QStringLiteral("C"), false, {}, {}}};
    // The quantity takes at least two characters ("2 "), the description 40 and the code 20, three
    // spaces apart. A longer value is not cut: 1234567 and the 41 letters stay whole and push the
    // rest of their row to the right. The quantity 1.5 is written with a decimal comma.
    const QString atteso =
        QStringLiteral("DA:\r\nDitta Spa\r\nVia Roma 1\r\nMilano\r\n\r\nA:\r\nVerdi Srl\r\n\r\nOGGETTO:\r\n"
                       "Conferma ns. Ordine nr. 7 del 02/03/2026\r\n\r\n") +
        QStringLiteral("Nr. 2 ") + QStringLiteral("   ") + QStringLiteral("Vite").leftJustified(40) +
        QStringLiteral("   ") + QStringLiteral("A100").leftJustified(20) + QStringLiteral("\r\n") +
        QString(13, QLatin1Char(' ')) + QStringLiteral("Zincata").leftJustified(40) +
        QStringLiteral("   Ed. Nord\r\n") + QStringLiteral("Nr. 1234567   ") +
        QStringLiteral("Dado").leftJustified(40) + QStringLiteral("   ") +
        QStringLiteral("A101").leftJustified(20) + QStringLiteral("\r\n") + QStringLiteral("Nr. 1,5   ") +
        QString(41, QLatin1Char('x')) + QStringLiteral("   ") + QStringLiteral("C").leftJustified(20) +
        QStringLiteral("\r\n\r\n    Cordiali saluti.\r\n\r\n\r\n") + QString(43, QLatin1Char(' ')) +
        QStringLiteral("Ditta Spa\r\n");
    EXPECT_EQ(orders::LetteraOrdine(d), atteso);
    // The subject's first word follows the state label: INOLTRATO gives "Conferma", DISDETTATO
    // gives "Disdetta". The state must therefore be set to its new value before the letter is
    // built.
    d.stato = QStringLiteral("DISDETTATO");
    EXPECT_TRUE(orders::LetteraOrdine(d).contains(QStringLiteral("Disdetta ns. Ordine nr. 7")));
}

TEST(StatoOrdine, LetterFileNamesStayInTheFolderAndMailIsEncoded)
{
    EXPECT_EQ(orders::FileLettera(QStringLiteral("/tmp/c"), QStringLiteral("Verdi Srl"), 7),
              QStringLiteral("/tmp/c/Verdi Srl Ord.7.doc"));
    // Dots that lead upwards, both slashes, the colon and the line feed each become an underscore:
    // "../" turns into "___" and "a/b\c:d" into "a_b_c_d". A supplier's name can then neither
    // leave the folder nor form an invalid file name.
    EXPECT_EQ(orders::FileLettera(QStringLiteral("/tmp/c"), QStringLiteral("../a/b\\c:d\n"), 7),
              QStringLiteral("/tmp/c/___a_b_c_d_ Ord.7.doc"));
    // The ampersand and the equals sign of the text must become %26 and %3D, otherwise the mail
    // program would read " y" as a further field of the address. Spaces are written %20, since a
    // plus sign would show up as a plus in the message.
    const QString url = orders::IndirizzoMail(QStringLiteral("a@b.it"), QStringLiteral("Conferma Ordine"),
                                              QStringLiteral("x & y=1\r\n"));
    EXPECT_EQ(url, QStringLiteral("mailto:a@b.it?Subject=Conferma%20Ordine&Body=x%20%26%20y%3D1%0D%0A"));
}

// Fixture with one purchase order (SERIEPRIMA 11, protocol 1, supplier 20) and one commitment
// (SERIEPRIMA 12, protocol 2, customer 10). The tests drive them through the search form or the
// functions in orders, then check the tables by SQL.
class OrdiniTest : public ArchivioTest {
protected:
    // The two ways of cutting line `seriemag` of commitment 12 (nr. 9 of 05/03/2026): from the
    // document search and from the requirement details.
    QList<std::pair<const char *, std::function<int()>>> TagliDellaRiga(int seriemag)
    {
        // Each pair holds a name for the failure trace and a function that cuts when called and
        // returns the number of lines left. The functions capture the fixture, so they must not
        // outlive the test, and the commitment has to be rebuilt before the next way is tried.
        return {
            {"search",
             [this, seriemag] {
                 return orders::TagliaRiga(*m_dati, orders::Taglio{.seriemag = seriemag,
                                                                   .serieprima = 12,
                                                                   .protocollo = 2,
                                                                   .impegnativo = true,
                                                                   .codSub = 10,
                                                                   .dataDocumento = QDate(2026, 3, 5),
                                                                   .oggi = QDate::currentDate()});
             }},
            {"details",
             [this, seriemag] {
                 // This way identifies the customer as "segnalante" and passes no protocol, unlike
                 // the search. Both requests carry the same line, document and date, so the two
                 // can be held to the same result.
                 orders::TaglioSegnalazione t;
                 t.seriemag = seriemag;
                 t.serieprima = 12;
                 t.segnalante = 10;
                 t.dataDocumento = QDate(2026, 3, 5);
                 t.oggi = QDate::currentDate();
                 return orders::TagliaSegnalazione(*m_dati, t);
             }},
        };
    }

    // Commitment 12 written anew with its two lines, 2 (article 101, 3 packages) and 3 (article 100).
    void ImpegnativoDiDueRighe()
    {
        // SetUp has already written commitment 12, and the tests call this once for each way of
        // cutting. The old rows are removed first, by SERIEPRIMA for the lines and by protocol for
        // the header and its registration, so that repeated calls start from the same two lines.
        Exec(QStringLiteral("DELETE FROM MAGAZZINO WHERE SERIEPRIMA = 12"));
        for (const char *tabella : {"FATTURE", "PRIMANOTA", "REGISTRO"})
            Exec(QStringLiteral("DELETE FROM %1 WHERE PROTOCOLLO = 2").arg(QLatin1String(tabella)));
        Registra(Doc{.protocollo = 2,
                     .serieprima = 12,
                     .tipoDoc = QStringLiteral("Impegnativo"),
                     .documento = QStringLiteral("IM"),
                     .numDoc = 9,
                     .data = QDate(2026, 3, 5),
                     .totale = 30});
        Registra(Mov{.seriemag = 2, .serieprima = 12, .codArt = 101, .colli = 3});
        Registra(Mov{.seriemag = 3, .serieprima = 12, .codArt = 100});
    }

    // The base class prepares the archive first, since the statements below write into it.
    // Whatever a test needs beyond these rows and settings it adds itself before opening a form.
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE, CAUSALE, GESTIONECASSA) VALUES ('OR', "
                            "'Ordine', 'ACQ', 'N')"));
        // The commitment's model has the till flag "S" and the order's model "N". A deposit on the
        // commitment therefore writes an "Acconto" header and one on the order does not, as
        // DepositRowsAndSigns checks.
        Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE, CAUSALE, GESTIONECASSA) VALUES ('IM', "
                            "'Impegnativo', 'VEN', 'S')"));
        // Marking the purchase movement as "Carico" is what turns the signs of a deposit on the
        // order. The commitment's model uses VEN and keeps the signs of a sale.
        Exec(QStringLiteral("UPDATE CODMAG SET TIPO_MOV = 'Carico' WHERE ID_MAG = 'ACQ'"));
        Setting(QStringLiteral("MODELLOORD"), QStringLiteral("OR"));
        Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IM"));
        Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
        // Master account 5 with sub-account 6 is the cash account. The deposit and refund tests
        // look for these two numbers in COD_MAS and COD_SUB.
        Setting(QStringLiteral("CONTO_DEFAULT"), 5);
        Setting(QStringLiteral("SOTTO_DISP"), 6);
        Setting(QStringLiteral("EseguiDecisione"), QStringLiteral("S"));
        // The counters start at 1000, well above the numbers written by hand in these tests (1 to
        // 12 here, 500 to 502 for the credits), so that a number taken by the code does not meet
        // an existing row.
        for (const char *contatore : {"PROTOCOLLO", "SERIEPRIMA", "SERIESCAD"})
            Setting(QLatin1String(contatore), 1000);
        Registra(Doc{.protocollo = 1,
                     .serieprima = 11,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .tipoDoc = QStringLiteral("Ordine"),
                     .documento = QStringLiteral("OR"),
                     .numDoc = 4,
                     .totale = 20});
        // Two packages at 10 make the 20 of the order's total. The minimum-order question quotes
        // that amount, so line and header have to agree.
        Registra(
            Mov{.seriemag = 1, .serieprima = 11, .idMag = QStringLiteral("ACQ"), .colli = 2, .unitario = 10});
        Registra(Doc{.protocollo = 2,
                     .serieprima = 12,
                     .tipoDoc = QStringLiteral("Impegnativo"),
                     .documento = QStringLiteral("IM"),
                     .numDoc = 9,
                     .data = QDate(2026, 3, 5),
                     .totale = 30});
        Registra(Mov{.seriemag = 2, .serieprima = 12, .codArt = 101, .colli = 3});
        // The models were inserted by direct SQL, behind the dataset's back. Refreshing it makes
        // the two new rows visible to the code that looks them up there.
        m_dati->Modelli->Refresh();
    }
    void TearDown() override
    {
        // The hook is shared by the whole program and may hold a lambda that refers to a local
        // variable of the finished test. It is cleared here, so this also happens when an ASSERT
        // leaves the test early.
        app::Esportazioni::CreaOrdineSuFile = {};
        ArchivioTest::TearDown();
    }
    // Opens the document search, runs it for the given kind of party and returns the form with the
    // keyboard on its grid. The form has no parent, so the calling test must delete it.
    TRicDoc *Ricerca(const QString &soggetto)
    {
        auto *form = new TRicDoc(nullptr);
        form->show();
        // Key presses and focus checks need an active window. An EXPECT is used because an ASSERT
        // can only return from a function without a result, and this one returns the form.
        EXPECT_TRUE(test::Activated(form));
        form->ComboBox1->setCurrentText(soggetto);
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        form->DBGrid1->setFocus();
        return form;
    }
    // Reads the state from the table and not from the form's list. A provisional document may hold
    // NULL or an empty text: both compare equal to QString(), so the tests do not tell them apart.
    QString Stato(int serieprima)
    {
        return Value(QStringLiteral("SELECT INOLTRATO FROM FATTURE WHERE SERIEPRIMA = ?"), {serieprima})
            .toString();
    }
};

// Below the supplier's minimum (50 USD = 40 EUR against an order of 20) the question comes both
// ways; No leaves the state, Yes forwards with today's date and hands the order file over.
TEST_F(OrdiniTest, ForwardAsksTheMinimumBothWaysAndWritesTheOrderFile)
{
    Exec(QStringLiteral(
        "UPDATE FORNITORI SET ORDINEMINIMO = 50, DIVISA = 'USD', CREAORDINE = 'S' WHERE COD_CLI = 20"));
    // Collects the documents handed over instead of setting a flag. That way the last check, still
    // {11} after the order is restored, also proves that no second file was requested.
    QList<int> file;
    app::Esportazioni::CreaOrdineSuFile = [&file](QWidget *, const QString &, int serieprima) {
        file << serieprima;
        return true;
    };
    TRicDoc *form = Ricerca(QStringLiteral("Fornitori"));
    ASSERT_EQ(form->Query1->RecordCount(), 1);
    // Calls the handler that runs when the menu opens, without showing a menu that would wait for
    // the user. It brings the captions and enabled states up to date for the selected row.
    form->PopupMenu1Popup();
    EXPECT_EQ(form->Inoltra1->text(), QStringLiteral("Inoltra a Verdi Srl"));
    {
        // The script lives in its own block, so the count of dialogs covers this key press alone
        // and the next block starts again with its own answer.
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        QTest::keyClick(form->DBGrid1, Qt::Key_I, Qt::ControlModifier);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Last().text,
                  QStringLiteral("Importo ordine (EUR 20,00) inferiore al minimo previsto da "
                                 "Verdi Srl (EUR 40,00). Sei sicuro di voler continuare ?"));
    }
    EXPECT_EQ(Stato(11), QString());
    EXPECT_TRUE(file.isEmpty());
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::keyClick(form->DBGrid1, Qt::Key_I, Qt::ControlModifier);
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    EXPECT_EQ(Stato(11), QStringLiteral("S"));
    // Forwarding replaces the order's own date, 02/03/2026, with today's. A forwarded order is
    // thus dated by the day it left.
    EXPECT_EQ(Value(QStringLiteral("SELECT DATADOC FROM FATTURE WHERE SERIEPRIMA = 11")).toDate(),
              QDate::currentDate());
    EXPECT_EQ(file, QList<int>{11});
    // The list searched again keeps the keyboard, so the next key acts on the order again.
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid1);
    // Restoring asks again and goes back to provisional; the order file is not written again.
    form->PopupMenu1Popup();
    EXPECT_EQ(form->Inoltra1->text(), QStringLiteral("Ripristina"));
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::keyClick(form->DBGrid1, Qt::Key_I, Qt::ControlModifier);
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    EXPECT_EQ(Stato(11), QString());
    EXPECT_EQ(file, QList<int>{11});
    delete form;
}

// A refused order file leaves the order provisional.
TEST_F(OrdiniTest, RefusedOrderFileLeavesTheState)
{
    app::Esportazioni::CreaOrdineSuFile = [](QWidget *, const QString &, int) { return false; };
    TRicDoc *form = Ricerca(QStringLiteral("Fornitori"));
    // The script has no answers prepared: the refusal must end the operation without a further
    // question. The state is then read from the table, because the hook's false result has to stop
    // the change before it is stored.
    ui::DialogScript script;
    form->Inoltra1Click();
    EXPECT_EQ(Stato(11), QString());
    delete form;
}

// Cancelling writes the letter into the default folder; proposing again sets "R".
TEST_F(OrdiniTest, CancelWritesTheLetterAndProposeAgainSetsUndelivered)
{
    QTemporaryDir cartella;
    // The default folder is written with a trailing slash, and the message type below selects a
    // file as the form of the letter. The temporary folder removes itself and the letter at the
    // end of the test.
    Profile(QStringLiteral("CartellaPredefinita"), QString(cartella.path() + QLatin1Char('/')));
    Setting(QStringLiteral("TipoMessaggio"), QStringLiteral("Documento Word"));
    Setting(QStringLiteral("User_Name"), QStringLiteral("Ditta Spa"));
    TRicDoc *form = Ricerca(QStringLiteral("Fornitori"));
    ui::DialogScript script;
    QTest::keyClick(form->DBGrid1, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(Stato(11), QStringLiteral("D"));
    // The name is built from the supplier and the document number, 4, as in the FileLettera test.
    // Opening it is an ASSERT, because the checks on its text mean nothing without the file.
    QFile lettera(cartella.filePath(QStringLiteral("Verdi Srl Ord.4.doc")));
    ASSERT_TRUE(lettera.open(QIODevice::ReadOnly));
    const QByteArray testo = lettera.readAll();
    // "Disdetta" shows that the letter was made with the new state, while the date is still the
    // order's own: cancelling does not move it to today as forwarding does.
    EXPECT_TRUE(testo.contains("Disdetta ns. Ordine nr. 4 del 02/03/2026\r\n")) << testo.constData();
    EXPECT_TRUE(testo.contains("Nr. 2 ")) << testo.constData();
    EXPECT_TRUE(testo.endsWith("Ditta Spa\r\n"));
    form->PopupMenu1Popup();
    // State "D" corresponds to "111101" in the table of menu rules: cancel is off and propose
    // again is on. The latter is required before the shortcut is pressed, since a disabled action
    // would ignore the key.
    EXPECT_FALSE(form->Disdetta1->isEnabled());
    ASSERT_TRUE(form->Respinto1->isEnabled());
    QTest::keyClick(form->DBGrid1, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(Stato(11), QStringLiteral("R"));
    delete form;
}

// On a commitment, proposing again concerns the line's availability and not the document's state.
// The "N" written first is what enables the entry ("110100" in the menu rules); afterwards the
// column is NULL again and the document is still provisional.
TEST_F(OrdiniTest, ProposeAgainOnACommitmentLineClearsItsAvailability)
{
    Exec(QStringLiteral("UPDATE MAGAZZINO SET DISPONIBILE = 'N' WHERE SERIEMAG = 2"));
    TRicDoc *form = Ricerca(QStringLiteral("Clienti"));
    ASSERT_TRUE(form->Query1->Locate(QStringLiteral("SERIEPRIMA"), 12));
    form->PopupMenu1Popup();
    ASSERT_TRUE(form->Respinto1->isEnabled());
    form->Respinto1->trigger();
    EXPECT_TRUE(Value(QStringLiteral("SELECT DISPONIBILE FROM MAGAZZINO WHERE SERIEMAG = 2")).isNull());
    EXPECT_EQ(Stato(12), QString());
    // A document that no longer exists, as a stale list might still show it. Both functions must
    // report ItemTaken: an UPDATE that finds no row is no error for the database, so without this
    // the user would believe the change was made.
    const orders::DocumentoElencato mancante{999, 999, QStringLiteral("0"), QStringLiteral("Ordine nr. 9")};
    EXPECT_THROW(orders::RiproponiRiga(*m_dati, mancante, 999, QStringLiteral("N")), db::ItemTaken);
    EXPECT_THROW(
        orders::ImpostaStato(*m_dati, mancante, QString(), QStringLiteral("S"), QDate::currentDate()),
        db::ItemTaken);
}

// Cutting the last line of a commitment with a deposit on it: the line goes to the bin, the
// document and its registration go, and the refund of the credit is offered and posted.
TEST_F(OrdiniTest, CuttingTheLastLineDeletesTheCommitmentAndRefundsTheCredit)
{
    // The first setting keeps cut lines in SEGNALAZIONI, the second looks for the customer's
    // credit after the cut. CutLeavesTheDocumentWhileLinesRemain leaves the bin setting out and
    // finds that table empty.
    Setting(QStringLiteral("ConservaSegnalazioni"), QStringLiteral("S"));
    Setting(QStringLiteral("ControllaAcconti"), QStringLiteral("S"));
    orders::Acconto acconto{.serieprima = 12,
                            .impegnativo = true,
                            .codSub = 10,
                            .importo = Money::FromDouble(50),
                            .oggi = QDate::currentDate()};
    orders::RegistraAcconto(*m_dati, acconto);
    TRicDoc *form = Ricerca(QStringLiteral("Clienti"));
    ASSERT_TRUE(form->Query1->Locate(QStringLiteral("SERIEPRIMA"), 12));
    // The deposit must show as a positive balance on the selected row before the cut. Without a
    // credit there would be no second question and no refund form, and the failure would appear
    // far from its cause.
    ASSERT_GT(form->Query1->FieldByName(QStringLiteral("Saldo")).AsFloat(), 0);
    ui::DialogScript script;
    // The answers are used in the order of the questions: first the confirmation of the cut, then
    // the offer of the refund.
    script.Answer(ui::mrYes).Answer(ui::mrYes);
    ui::ModalDriver driver;
    QString nome, importo;
    int larghezza = 0, titolo = 0;
    // The refund form is modal, so the key press below does not return until it closes. This
    // function runs while the form is open: it copies what the later checks need, because the form
    // may be gone by then, and ends by pressing the button that posts the refund.
    driver.Expect<orders::TFRimborso>([&](orders::TFRimborso &r) {
        nome = r.Label3->text();
        importo = r.MaskEdit2->text();
        larghezza = r.width();
        // The title is measured in bold, the wider face a title bar may use, so the width check
        // holds for a normal face as well.
        QFont grassetto = r.font();
        grassetto.setBold(true);
        titolo = QFontMetrics(grassetto).horizontalAdvance(r.windowTitle());
        QTest::mouseClick(r.Conteggia, Qt::LeftButton);
    });
    QTest::keyClick(form->DBGrid1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(script.Texts(),
              (QStringList{QStringLiteral("Sei sicuro di voler tagliare questa segnalazione ?"),
                           QStringLiteral("Sono presenti dei crediti a nome del cliente. Vuoi "
                                          "procedere al rimborso?")}));
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("orders::TFRimborso")});
    EXPECT_EQ(nome, QStringLiteral("Bianchi Mario"));
    EXPECT_EQ(importo, QStringLiteral("50,00"));
    // The title bar shows "Rimborso Crediti" whole beside the frame's icon and buttons (up to
    // 120 px in the window manager's theme).
    EXPECT_GE(larghezza, titolo + 120);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = 12")), 0);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 12")), 0);
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = 2")), 0);
    // The bin keeps the line under its old SERIEMAG together with the customer it was for, here
    // 10, although the commitment itself has been deleted.
    EXPECT_EQ(Value(QStringLiteral("SELECT SEGNALANTE FROM SEGNALAZIONI WHERE SERIEMAG = 2")).toInt(), 10);
    // The refund consumed the deposit's instalment and paid out of the cash account.
    EXPECT_EQ(Count(QStringLiteral("SCADENZE")), 0);
    EXPECT_EQ(
        Count(QStringLiteral("PRIMANOTA"), QStringLiteral("DESCRIZIONE = 'Rimborso' AND SEGNO = 'A' AND "
                                                          "COD_MAS = 5 AND COD_SUB = 6 AND IMPORTO = 50")),
        1);
    // The refund's lines carry their side: the customer in "Dare", the cash account in "Avere".
    EXPECT_EQ(
        Count(QStringLiteral("PRIMANOTA"),
              QStringLiteral("DESCRIZIONE = 'Rimborso' AND ((SEGNO = 'A' AND AVERE = 50 AND DARE = 0) OR "
                             "(SEGNO = 'D' AND DARE = 50 AND AVERE = 0))")),
        2);
    delete form;
}

// With a second line on the commitment, cutting the first returns 1, the number of lines left, and
// the header stays. The cut line's rows in DETTAGLI must go with it, or they would refer to a line
// that does not exist.
TEST_F(OrdiniTest, CutLeavesTheDocumentWhileLinesRemain)
{
    Registra(Mov{.seriemag = 3, .serieprima = 12, .codArt = 100});
    Dettaglio(2, QStringLiteral("L1"), QString(), 1);
    orders::Taglio t{.seriemag = 2,
                     .serieprima = 12,
                     .protocollo = 2,
                     .impegnativo = true,
                     .codSub = 10,
                     .dataDocumento = QDate(2026, 3, 5),
                     .oggi = QDate::currentDate()};
    EXPECT_EQ(orders::TagliaRiga(*m_dati, t), 1);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 12")), 1);
    EXPECT_EQ(Count(QStringLiteral("DETTAGLI"), QStringLiteral("SERIEMAG = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("SEGNALAZIONI")), 0); // the bin is off
    t.seriemag = 99;
    EXPECT_THROW(orders::TagliaRiga(*m_dati, t), std::runtime_error);
}

// Two workstations cut the two lines of one commitment at the same moment, from the document
// search ("Taglia") or from the requirement details: whichever commits last must find no line
// left and remove the document, so that no header stays behind without lines. The other
// workstation's cut is open (not committed) when this one cuts.
TEST_F(OrdiniTest, TwoCutsOfOneDocumentAtOnceLeaveNoDocumentWithoutLines)
{
    const auto tagli = TagliDellaRiga(2);
    // The other workstation is played by this same thread, which cannot commit until the cut below
    // has returned. Waiting for its lock can therefore not succeed, and a short limit makes the
    // refusal come after a tenth of a second.
    app::Contesa::ImpostaLimite(std::chrono::milliseconds(100));
    db::Database altra(QStringLiteral("AltraPostazione"));
    // A second connection with its own name but the same alias: it opens the same archive and has
    // transactions independent of those of m_dati.
    altra.SetAlias(m_dati->Database2->GetAlias());
    altra.Open();
    for (const auto &[dove, taglia] : tagli) {
        SCOPED_TRACE(dove);
        ImpegnativoDiDueRighe();
        altra.StartTransaction();
        EXPECT_EQ(orders::RimuoviRigaOrdine(altra, 3, 12, 2).rimaste, 1);
        // Two outcomes are accepted, a refusal or a cut that goes through. If it is refused, the
        // same cut is repeated after the other's commit and must find 0 lines left. In both cases
        // the checks below require that neither lines nor header remain.
        bool rifiutato = false;
        try {
            taglia();
        } catch (const std::exception &) {
            rifiutato = true; // the document is being changed: the user cuts again afterwards
        }
        altra.Commit();
        if (rifiutato) {
            EXPECT_EQ(taglia(), 0);
        }
        EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = 12")), 0);
        EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 12")), 0);
    }
    // The limit is shared by the whole program, so the default is put back for the tests that
    // follow.
    app::Contesa::ImpostaLimite(std::nullopt);
}

// Another workstation cut the line first and committed: cutting it again from the stale list, from
// the document search or the requirement details, is refused naming the line's document, and the
// other line stays.
TEST_F(OrdiniTest, ALineAnotherWorkstationCutIsRefusedByItsDocument)
{
    const auto tagli = TagliDellaRiga(3);
    for (const auto &[dove, taglia] : tagli) {
        SCOPED_TRACE(dove);
        ImpegnativoDiDueRighe();
        m_observer.varnetica->StartTransaction();
        EXPECT_EQ(orders::RimuoviRigaOrdine(*m_observer.varnetica, 3, 12, 2).rimaste, 1);
        m_observer.varnetica->Commit();
        try {
            taglia();
            // Reached only if the second cut raised nothing. An exception of another type is not
            // caught here and fails the test as well, so the refusal has to be an ItemTaken.
            ADD_FAILURE() << "cut twice";
        } catch (const db::ItemTaken &presa) {
            EXPECT_EQ(presa.Message(), QStringLiteral("La riga dell'impegnativo del 05/03/2026 è già stata "
                                                      "tagliata o evasa da un'altra postazione: aggiornare "
                                                      "l'elenco."));
        }
        EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = 12")), 1);
        EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 12")), 1);
    }
}

// A refund meets the customer's credit being consumed by another workstation's refund not yet
// committed: it is refused naming the credit's due date, writes nothing and takes no number.
TEST_F(OrdiniTest, ARefundOfACreditAnotherWorkstationIsConsumingIsRefused)
{
    // The deposit creates one instalment of 50 due on its own date, 01/06/2026. That is the date
    // the refusal quotes to tell the user which credit was taken.
    orders::RegistraAcconto(*m_dati, {.serieprima = 12,
                                      .impegnativo = true,
                                      .codSub = 10,
                                      .importo = Money::FromDouble(50),
                                      .oggi = QDate(2026, 6, 1)});
    db::Database altra(QStringLiteral("AltraPostazione"));
    altra.SetAlias(m_dati->Database2->GetAlias());
    altra.Open();
    // The number of ledger rows and the highest protocol, joined in one text, are compared after
    // the refusal. Together with the counter read below they show that nothing was posted and that
    // a number taken on the way was given back.
    const QString prima =
        Value(QStringLiteral("SELECT COUNT(*) || '|' || MAX(PROTOCOLLO) FROM PRIMANOTA")).toString();
    const int protocollo = Value(QStringLiteral("SELECT PROTOCOLLO FROM PUNTATORI")).toInt();
    for (const bool parziale : {false, true}) {
        SCOPED_TRACE(parziale ? "in parte" : "tutto");
        altra.StartTransaction();
        // The deposit's instalment is the only row in SCADENZE, so no condition is needed. In the
        // partial case the other refund leaves 20 of the 50 while this one asks for 30; in the
        // full case it removes the row and this one asks for all 50.
        altra.ExecSQL(parziale ? QStringLiteral("UPDATE SCADENZE SET RATA = 20")
                               : QStringLiteral("DELETE FROM SCADENZE"));
        try {
            orders::RegistraRimborso(*m_dati, 1, 10, Money::FromDouble(parziale ? 30 : 50), QDate(2026, 6, 2),
                                     false);
            ADD_FAILURE() << "refunded a credit being consumed";
        } catch (const db::ItemTaken &presa) {
            EXPECT_EQ(presa.Message(),
                      QStringLiteral("Il credito in scadenza il 01/06/2026 è già stato rimborsato o "
                                     "usato da un'altra postazione: aprire di nuovo il rimborso "
                                     "per leggere il credito rimasto."));
        }
        // Undoing the other refund brings the instalment back to 50. The second pass thus starts
        // from the same credit, and any change made by the refused refund would show in the amount
        // read below.
        altra.Rollback();
        EXPECT_EQ(
            Value(QStringLiteral("SELECT COUNT(*) || '|' || MAX(PROTOCOLLO) FROM PRIMANOTA")).toString(),
            prima);
        EXPECT_EQ(Value(QStringLiteral("SELECT RATA FROM SCADENZE")).toDouble(), 50);
        EXPECT_EQ(Value(QStringLiteral("SELECT PROTOCOLLO FROM PUNTATORI")).toInt(), protocollo);
    }
}

// A deposit on a sale credits the customer and debits the cash; on a purchase ("Carico") the
// signs turn. The "Acconto" header follows the model's till flag.
TEST_F(OrdiniTest, DepositRowsAndSigns)
{
    // One row per direction: "segno" is the side of the customer's or supplier's line, "cassa" the
    // opposite side on the cash account, and "fatture" the number of "Acconto" headers expected
    // from the model's till flag.
    const struct {
        bool impegnativo;
        int serieprima, codSub, mastro;
        const char *segno, *cassa;
        int fatture;
    } casi[] = {{true, 12, 10, 1, "A", "D", 1}, {false, 11, 20, 2, "D", "A", 0}};
    for (const auto &c : casi) {
        // The amount is passed as -50 but every row is expected to hold 50. The side of a line is
        // carried by SEGNO alone, so a minus sign typed by the user must not turn the posting
        // round.
        const orders::EsitoAcconto e = orders::RegistraAcconto(*m_dati, {.serieprima = c.serieprima,
                                                                         .impegnativo = c.impegnativo,
                                                                         .codSub = c.codSub,
                                                                         .importo = Money::FromDouble(-50),
                                                                         .oggi = QDate(2026, 6, 1)});
        const QString descrizione = c.impegnativo ? QStringLiteral("Acc. s/Impegnativo n.9 del 05/03/2026")
                                                  : QStringLiteral("Acc. s/Ordine n.4 del 02/03/2026");
        EXPECT_EQ(e.descrizione, descrizione);
        // The fields are joined in SQL so that one comparison covers the whole line. The cast to
        // INTEGER keeps the expected text free of the way the database prints decimals.
        EXPECT_EQ(Value(QStringLiteral("SELECT SEGNO || '|' || COD_MAS || '|' || COD_SUB || '|' || "
                                       "CAST(IMPORTO AS INTEGER) FROM "
                                       "PRIMANOTA WHERE SERIEPRIMA = ?"),
                        {e.serieprima})
                      .toString(),
                  QStringLiteral("%1|%2|%3|50").arg(QString::fromUtf8(c.segno)).arg(c.mastro).arg(c.codSub));
        EXPECT_EQ(
            Value(QStringLiteral("SELECT SEGNO || '|' || COD_MAS || '|' || COD_SUB FROM PRIMANOTA WHERE "
                                 "SERIEPRIMA = ?"),
                  {e.cassa})
                .toString(),
            QStringLiteral("%1|5|6").arg(QString::fromUtf8(c.cassa)));
        EXPECT_EQ(Value(QStringLiteral(
                            "SELECT RATA FROM SCADENZE WHERE SERIEPRIMA = ? AND SCADENZA = '2026-06-01'"),
                        {e.serieprima})
                      .toDouble(),
                  50.0);
        EXPECT_EQ(
            Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = %1 AND TIPODOC = 'Acconto' AND "
                                                            "CONTANTI = 50")
                                                 .arg(e.serieprima)),
            c.fatture);
        EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = %1").arg(e.protocollo)), 1);
    }
}

// Refunds consume the credit instalments oldest first; what finds no credit becomes a new
// instalment; an instalment in dollars is reduced by the converted amount.
TEST_F(OrdiniTest, RefundsConsumeCreditInstalments)
{
    // Writes a credit by hand: the registration gives the currency, the ledger line the customer
    // (1/11) on side "A", and the instalment the open amount. One number serves as protocol, line
    // and instalment, which lets a later check find a credit by it.
    auto credito = [this](int serieprima, double rata, const QString &divisa, const QDate &scadenza) {
        Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG) VALUES (?, ?, 'Documento')"),
             {serieprima, divisa});
        Exec(QStringLiteral(
                 "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES "
                 "(?, ?, 1, 11, 'A', ?)"),
             {serieprima, serieprima, rata});
        Exec(QStringLiteral(
                 "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA) VALUES (?, ?, ?, "
                 "?, ?)"),
             {serieprima, serieprima, serieprima, QDateTime(scadenza, QTime(0, 0)), rata});
    };
    // Lists the open credits of customer 11 by due date. The condition on side "A" leaves out
    // instalments created by refunds, which hang on "D" lines.
    auto rate = [this] {
        QStringList r;
        QSqlQuery q = m_dati->Database2->Run(QStringLiteral(
            "SELECT s.RATA FROM SCADENZE s JOIN PRIMANOTA p ON p.SERIEPRIMA = s.SERIEPRIMA WHERE "
            "p.COD_SUB = 11 AND p.SEGNO = 'A' ORDER BY s.SCADENZA, s.SERIESCAD"));
        while (q.next())
            r << QString::number(q.value(0).toDouble());
        return r;
    };
    const QDate oggi(2026, 6, 1);
    // The credit with the higher number falls due first, so an order by number would give a
    // different result from an order by date. The refund of 80 uses up the 50 due in February and
    // takes 30 from March's, leaving 20 on number 500.
    credito(501, 50, QStringLiteral("EUR"), QDate(2026, 2, 1));
    credito(500, 50, QStringLiteral("EUR"), QDate(2026, 3, 1));
    orders::RegistraRimborso(*m_dati, 1, 11, Money::FromDouble(80), oggi, false);
    EXPECT_EQ(rate(), QStringList{QStringLiteral("20")});
    EXPECT_EQ(Value(QStringLiteral("SELECT RATA FROM SCADENZE WHERE SERIESCAD = 500")).toDouble(), 20.0);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("TIPODOC = 'Rimborso'")), 0);

    // 30 against the 20 left: 10 found no credit and is due to the customer's refund line.
    orders::RegistraRimborso(*m_dati, 1, 11, Money::FromDouble(30), oggi, true);
    EXPECT_EQ(rate(), QStringList{});
    // The leftover 10 is attached to the refund's own line on side "D", whose amount is the full
    // 30. The instalment therefore holds what is still open and the line what was paid.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT s.RATA FROM SCADENZE s JOIN PRIMANOTA p ON p.SERIEPRIMA = s.SERIEPRIMA "
                             "WHERE p.DESCRIZIONE = 'Rimborso' AND p.SEGNO = 'D' AND p.IMPORTO = 30"))
            .toDouble(),
        10.0);
    // The last argument was true this time, so a "Rimborso" header is written, with the cash as a
    // negative amount because the money goes out. The first refund passed false and left no
    // header.
    EXPECT_EQ(Value(QStringLiteral("SELECT CONTANTI FROM FATTURE WHERE TIPODOC = 'Rimborso'")).toDouble(),
              -30.0);

    // 100 USD = 80 EUR: a refund of 40 EUR takes 50 USD off.
    credito(502, 100, QStringLiteral("USD"), QDate(2026, 4, 1));
    orders::RegistraRimborso(*m_dati, 1, 11, Money::FromDouble(40), oggi, false);
    EXPECT_EQ(rate(), QStringList{QStringLiteral("50")});
    // 60 EUR against the 50 USD (40 EUR) left: 20 EUR left over.
    orders::RegistraRimborso(*m_dati, 1, 11, Money::FromDouble(60), oggi, false);
    // No credit is left on side "A", although SCADENZE still holds the leftovers of 10 and 20. The
    // next check searches for the amount 20 for that reason, instead of counting the whole table.
    EXPECT_EQ(rate(), QStringList{});
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("RATA = 20")), 1);

    // A zero refund is refused by the function itself, so callers other than the form cannot post
    // an empty one.
    EXPECT_THROW(orders::RegistraRimborso(*m_dati, 1, 11, Money(), oggi, false), std::invalid_argument);
}

// The refund form opens on its date ready to be typed over, refuses a zero amount and stays open;
// a typed amount is posted as typed.
TEST_F(OrdiniTest, RefundFormKeepsAZeroAmountOpen)
{
    orders::TFRimborso form(nullptr);
    form.CodMas = 1;
    form.CodSub = 11;
    form.show();
    ASSERT_TRUE(test::Activated(&form));
    // The form opens on its date, selected whole: the date typed replaces today's.
    ASSERT_TRUE(form.MaskEdit1->hasFocus());
    // Yesterday is typed because today's date is already in the field: typing today's would pass
    // even if the keys had no effect. The digits go in without slashes, which the mask supplies.
    const QDate ieri = QDate::currentDate().addDays(-1);
    QTest::keyClicks(form.MaskEdit1, ieri.toString(QStringLiteral("ddMMyyyy")));
    EXPECT_EQ(form.MaskEdit1->text(), ieri.toString(QStringLiteral("dd/MM/yyyy")));
    form.MaskEdit2->setFocus();
    QTest::keyClicks(form.MaskEdit2, QStringLiteral("0"));
    {
        ui::DialogScript script;
        QTest::mouseClick(form.Conteggia, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Importo non valido!")});
    }
    EXPECT_TRUE(form.isVisible());
    // The click and Ctrl+A select the earlier zero so that the new amount replaces it and is not
    // added to it.
    QTest::mouseClick(form.MaskEdit2, Qt::LeftButton);
    QTest::keyClick(form.MaskEdit2, Qt::Key_A, Qt::ControlModifier);
    // The minus sign is dropped, the dot is read as the thousands separator and the comma as the
    // decimal one. Leaving the field with Tab rewrites the amount as 1.234,50.
    QTest::keyClicks(form.MaskEdit2, QStringLiteral("-1.234,5"));
    QTest::keyClick(form.MaskEdit2, Qt::Key_Tab);
    EXPECT_EQ(form.MaskEdit2->text(), QStringLiteral("1.234,50"));
    form.Conteggia->setFocus();
    ui::DialogScript nessuno; // any message here fails the test
    QTest::keyClick(form.Conteggia, Qt::Key_Space);
    EXPECT_TRUE(nessuno.Shown().empty());
    EXPECT_FALSE(form.isVisible());
    // Customer 11 has no credit here, so the whole 1234.5 is left over and becomes the single
    // instalment in the table.
    EXPECT_EQ(Value(QStringLiteral("SELECT RATA FROM SCADENZE")).toDouble(), 1234.5);
}

// The window showed a credit of 100; another workstation then refunded 80 of it. Refunding 80
// from the stale window is refused by the customer's name: nothing paid, no debt written.
TEST_F(OrdiniTest, RefundFromAWindowShowingACreditChangedElsewhereIsRefused)
{
    Exec(QStringLiteral(
        "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG) VALUES (500, 'EUR', 'Documento')"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (500, 500, 1, 11, 'A', 100)"));
    Exec(QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA) VALUES "
                        "(500, 500, 500, '2026-03-01', 100)"));
    orders::TFRimborso form(nullptr);
    form.Label3->setText(QStringLiteral("Rossi"));
    form.MaskEdit2->setText(QStringLiteral("100,00"));
    // The credit the window showed when it was opened. On confirming, it is compared with what the
    // archive holds at that moment, which is how the form notices a change made elsewhere.
    form.Credito = 100;
    form.CodMas = 1;
    form.CodSub = 11;
    form.show();
    ASSERT_TRUE(test::Activated(&form));
    // The change comes through another connection after the form is open, so the form still shows
    // 100 while the archive holds 20.
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE SCADENZE SET RATA = 20 WHERE SERIESCAD = 500"));
    // A refund adds rows to the ledger and the register, and a leftover would add an instalment.
    // An unchanged total over the three tables shows that nothing was posted.
    const auto righe = [this] {
        return Count(QStringLiteral("PRIMANOTA")) + Count(QStringLiteral("SCADENZE")) +
               Count(QStringLiteral("REGISTRO"));
    };
    const int prima = righe();
    QTest::mouseClick(form.MaskEdit2, Qt::LeftButton);
    QTest::keyClick(form.MaskEdit2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.MaskEdit2, QStringLiteral("80"));
    // The script must exist before the key is pressed, because Return in the amount field confirms
    // the refund and the message appears during that call.
    ui::DialogScript script;
    QTest::keyClick(form.MaskEdit2, Qt::Key_Return);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral(
                                  "Il credito del cliente Rossi è stato cambiato da un'altra postazione: "
                                  "ora è di 20,00, non di 100,00. Il rimborso non è stato registrato: "
                                  "aprirlo di nuovo.")});
    EXPECT_EQ(righe(), prima);
    // Without the comparison, the refund of 80 would use up the 20 left and turn the other 60 into
    // a new instalment owed by the customer. The amount still being 20 shows that the other
    // workstation's result was left alone.
    EXPECT_EQ(Value(QStringLiteral("SELECT RATA FROM SCADENZE")).toDouble(), 20.0);
}

} // namespace
} // namespace test
