// The loading lists: the cartons and pieces of a quantity, the raw list's layout and pages, the
// page reports, and the raw list on the test print scheduler.

#include "support/Archivio.h"
#include "support/Pdf.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "platform/db/Database.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "warehouse/ListaCarico.h"
#include "warehouse/Warehouse.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <gtest/gtest.h>

namespace test {
namespace {

using warehouse::RigaCarico;

// Works without an archive: both functions take the ordered quantity and the pieces per carton and
// return ready text, in which a zero comes out as an empty string rather than "0".
TEST(ListaCarico, CartonsAndPiecesOfAQuantity)
{
    struct Caso {
        double ordinato, confezione;
        const char *cartoni, *pezzi;
    };
    // 25 pieces at 12 a carton give 2 cartons and 1 loose piece; 24 leave no remainder, so the
    // pieces stay blank, and 5 do not fill a carton, so the cartons stay blank. With a carton size
    // of 0 there is no division: the whole part of 3.5 goes under cartons and the fraction under
    // pieces as ",5", with a comma and no leading zero.
    for (const Caso &c : {Caso{25, 12, "2", "1"}, Caso{24, 12, "2", ""}, Caso{3.5, 0, "3", ",5"},
                          Caso{5, 12, "", "5"}, Caso{0, 6, "", ""}}) {
        EXPECT_EQ(warehouse::CartoniCarico(c.ordinato, c.confezione), QString::fromLatin1(c.cartoni))
            << c.ordinato;
        EXPECT_EQ(warehouse::PezziCarico(c.ordinato, c.confezione), QString::fromLatin1(c.pezzi))
            << c.ordinato;
    }
}

RigaCarico Riga(const QString &idArt, const QStringList &ean = {})
{
    RigaCarico r;
    r.idArt = idArt;
    r.descrizione = QStringLiteral("Vite a testa piana");
    r.idImb = QStringLiteral("CT");
    r.idMis = QStringLiteral("PZ");
    r.formato = 1;
    r.ordinato = 25;
    r.confezione = 12;
    r.unitario = 1.5;
    r.giacenza = 100;
    r.impegnato = 7;
    r.ean = ean;
    return r;
}

// Splitting on the line feed alone leaves the carriage return at the end of each piece, which is
// why the expected lines end in "\r".
QList<QByteArray> Righe(const QByteArray &testo)
{
    return testo.split('\n');
}

TEST(ListaCarico, RawLineLayoutAndExtraEanLines)
{
    warehouse::TestataCarico testata;
    testata.note = QStringLiteral("Fattura nr. 7 del 02/03/2026 - Bianchi Mario");
    testata.consegna = QStringLiteral("Siena");
    testata.localita = QStringLiteral("Poggibonsi");
    testata.indirizzo = QStringLiteral("Via Roma 1");
    // The first code has 16 digits on purpose: its column holds 13, so the article line shows
    // 8001234567890 and drops the final 123. The other two codes do not fit on that line and
    // follow below it.
    const QList<RigaCarico> righe{
        Riga(QStringLiteral("A100"),
             {QStringLiteral("8001234567890123"), QStringLiteral("8001"), QStringLiteral("8002")})};
    // With false the list is laid out in its wide form, ruled at 132 characters; with true,
    // further down, in the narrow one.
    const QList<QByteArray> largo = Righe(warehouse::TestoListaCarico(righe, testata, false));
    EXPECT_EQ(largo[0], " \r");
    // Column positions are checked by padding: 125 characters before the page number, 80 before
    // the delivery place, 90 before the address. A shifted column breaks the comparison even when
    // the words are right.
    EXPECT_EQ(largo[1], QByteArray("Lista di Carico Magazzino").leftJustified(125, ' ') + "Pag. 1\r");
    EXPECT_EQ(largo[2], QByteArray("Fattura nr. 7 del 02/03/2026 - Bianchi Mario").leftJustified(80, ' ') +
                            "Consegna: Siena\r");
    EXPECT_EQ(largo[3], QByteArray("Poggibonsi").leftJustified(90, ' ') + "Via Roma 1\r");
    EXPECT_EQ(largo[5], QByteArray(132, '-') + "\r");
    EXPECT_TRUE(largo[6].endsWith("IMBALLO    ORDINATO  PREZZO\r"));
    // The figures after the code are 25 ordered, 2 cartons, 1 piece and 100 in stock; after the
    // description, padded to 40, come carton type, unit, format, 7 committed and the unit price.
    EXPECT_EQ(largo[9], "8001234567890   A100           25,00       2      1    100,00   " +
                            QByteArray("Vite a testa piana").leftJustified(40, ' ') +
                            " CT PZ 1        7,00    1,50  \r");
    // The further codes on lines of their own, then the closing empty line.
    EXPECT_EQ(largo[10], "8001\r");
    EXPECT_EQ(largo[11], "8002\r");
    EXPECT_EQ(largo[12], "\r");
    EXPECT_EQ(largo[13], QByteArray(132, '-') + "\r");
    EXPECT_EQ(largo[14], "FINE LISTA Fattura nr. 7 del 02/03/2026 - Bianchi Mario\r");
    // The total is quantity by unit price, 25 x 1.5 = 37.50.
    EXPECT_EQ(largo[15], "TOTALE VALORE ORDINE:  37,50\r");
    // The list closes with a form feed, so the count of form feeds in a text equals its number of
    // pages. The page test below relies on this.
    EXPECT_EQ(largo[16], "\f \r");

    // The narrow form ends at the description, which is padded to 38 instead of 40: carton type,
    // unit, format, committed quantity and price are left out. An empty heading is accepted too.
    const QList<QByteArray> stretto = Righe(warehouse::TestoListaCarico(righe, {}, true));
    EXPECT_EQ(stretto[1], QByteArray("Lista di Carico Magazzino").leftJustified(95, ' ') + "Pag. 1\r");
    EXPECT_TRUE(stretto[6].endsWith("DESCRIZIONE MERCE\r"));
    EXPECT_EQ(stretto[9], "8001234567890   A100           25,00       2      1    100,00   " +
                              QByteArray("Vite a testa piana").leftJustified(38, ' ') + "\r");
}

TEST(ListaCarico, ANewPageStartsOnlyPastFortyEightBodyLines)
{
    // 24 articles of two lines each fill 48 lines: the 25th still goes on the first page.
    QList<RigaCarico> righe;
    // Each of these articles has no code, so it takes its own line and the empty line that closes
    // it.
    for (int i = 0; i < 25; ++i)
        righe << Riga(QStringLiteral("A%1").arg(i));
    EXPECT_EQ(warehouse::TestoListaCarico(righe, {}, false).count('\f'), 1);
    // One more line before it (an extra code) makes 49: the 25th opens page 2.
    righe[0].ean = QStringList{QStringLiteral("1"), QStringLiteral("2")};
    const QByteArray testo = warehouse::TestoListaCarico(righe, {}, false);
    // One form feed is the page break, the other the end of the list.
    EXPECT_EQ(testo.count('\f'), 2);
    const QList<QByteArray> righeTesto = Righe(testo);
    // Finds the first line that starts with a form feed. That is the break between the pages,
    // since the closing form feed comes after it.
    const int salto = static_cast<int>(std::find_if(righeTesto.begin(), righeTesto.end(),
                                                    [](const QByteArray &r) { return r.startsWith('\f'); }) -
                                       righeTesto.begin());
    // The form feed shares a line with the title, so the padding is 126 here for the same 125
    // visible columns. The page number is written "Pag.2" without the space that "Pag. 1" has.
    EXPECT_EQ(righeTesto[salto],
              QByteArray("\fLista di Carico Magazzino").leftJustified(126, ' ') + "Pag.2\r");
    EXPECT_TRUE(righeTesto[salto + 7].contains("A24"));
}

// Fixture for the lists that read the loading table Bordero: one article line, with the stock,
// committed quantity, EAN code and publisher that the reports look up elsewhere.
class ListaCaricoTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
        Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
        Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (9, 100, "
                            "'8001234567890', 'EAN')"));
        Exec(QStringLiteral("INSERT INTO EDITORI (COD_EDI, EDITORE) VALUES ('ZAN', 'Zanichelli')"));
        // 4 committed to a customer, 10 in stock.
        Registra(
            Doc{.protocollo = 1, .serieprima = 1, .soggetto = QStringLiteral("Fornitori"), .codSub = 20});
        Registra(Mov{.seriemag = 1, .serieprima = 1, .idMag = QStringLiteral("ACQ"), .colli = 10});
        Registra(
            Doc{.protocollo = 2, .serieprima = 2, .tipoDoc = QStringLiteral("Impegnativo"), .numDoc = 2});
        Registra(Mov{.seriemag = 2, .serieprima = 2, .colli = 4});
        // With CALCOLA set to 'N' the 4 committed pieces are expected to leave the stock at 10 and
        // to show only as committed.
        Exec(QStringLiteral("UPDATE MAGAZZINO SET CALCOLA = 'N' WHERE SERIEMAG = 2"));
        // Bordero is emptied first because the tests count on exactly one row in it.
        m_dati->Database3->ExecSQL(QStringLiteral("DELETE FROM Bordero"));
        // Posizione holds 'ZAN', the key of the EDITORI row above; the schoolbook list prints it
        // as the publisher's name, Zanichelli.
        m_dati->Database3->ExecSQL(QStringLiteral(
            "INSERT INTO Bordero (Id_Art, Cod_Art, Descriz, Descriz2, Id_Mis, Ordinato, Confezione, "
            "Cod_Rep, Id_Imb, Formato, Posizione, UnitarioIE) VALUES ('A100', 100, 'Vite', "
            "'Rossi', 'PZ', 25, 12, 1, 'CT', 1, 'ZAN', 1.5)"));
        warehouse::RegisterWarehouseReports();
    }

    // Gives the text of a page report with line breaks and runs of spaces folded into single
    // spaces, so an expected text may run across columns and lines. A code that yields no report
    // gives an empty text, on which the callers' searches fail.
    QString Stampato(int codice)
    {
        QObject owner;
        app::ReportContext context;
        context.owner = &owner;
        context.riferimento = QStringLiteral("Fattura nr. 7 del 02/03/2026 - Bianchi Mario");
        const app::ReportJob job = app::OpenReport(codice, context);
        if (job.report == nullptr) return {};
        return TestoStampato(rep::Prepare(*job.report)).simplified();
    }
};

TEST_F(ListaCaricoTest, BorderoRowsCarryStockCommittedQuantityAndEanCodes)
{
    // The sort order is handed over as a piece of SQL, to be written with the column names of
    // Bordero.
    const QList<RigaCarico> righe =
        warehouse::LeggiBordero(*m_dati, QStringLiteral("order by cod_rep,descriz"));
    ASSERT_EQ(righe.size(), 1);
    EXPECT_DOUBLE_EQ(righe[0].giacenza, 10);
    EXPECT_DOUBLE_EQ(righe[0].impegnato, 4);
    EXPECT_EQ(righe[0].ean, QStringList{QStringLiteral("8001234567890")});
}

TEST_F(ListaCaricoTest, PageListsPrintTheirRowsAndReference)
{
    // In the article row, 12,00 is the carton size, 4,00 the committed quantity and 25,00 the
    // order, split into 2 cartons and 1 piece; 10,00 1,50 are stock and unit price.
    const QString carico = Stampato(117);
    for (const char *atteso :
         {"Lista Carico", "Fattura nr. 7 del 02/03/2026 - Bianchi Mario", "Impegnati", "A100", "Vite",
          "12,00 4,00 25,00 2 1", "10,00 1,50", "8001234567890", "Fine Lista", "Valore Ordine", "37,50"})
        EXPECT_TRUE(carico.contains(QString::fromUtf8(atteso))) << atteso << "\n" << carico.toStdString();

    const QString libri = Stampato(132);
    for (const char *atteso : {"Libri di Testo", "Zanichelli", "Ean/Isbn", "A100 Vite Rossi 25",
                               "8001234567890", "1,50", "Fine Lista"})
        EXPECT_TRUE(libri.contains(QString::fromUtf8(atteso))) << atteso << "\n" << libri.toStdString();

    m_dati->Database3->ExecSQL(QStringLiteral("INSERT INTO txcli (Id_Cli, Nominativo, Validita, Estremi, "
                                              "Indirizzo) VALUES ('C10', 'Bianchi Mario', "
                                              "'2026-03-02', 'Fattura nr. 7', 'Via Roma 1')"));
    const QString clienti = Stampato(119);
    for (const char *atteso :
         {"Elenco Clienti Carico Magazzino", "C10 Bianchi Mario 02/03/2026 Fattura nr. 7"})
        EXPECT_TRUE(clienti.contains(QString::fromUtf8(atteso))) << atteso << "\n" << clienti.toStdString();
}

// The raw list as the print manager's "OK" sends it: one raw job on the default printer, and a
// printer that cannot be reached reported.
// What the test print scheduler received for the job, once its end has arrived; empty when there
// is no scheduler.
QByteArray StampaGrezza(const app::ReportJob &job, const QByteArray &fine)
{
    const QByteArray server = qgetenv("V2K_CUPS_SERVER");
    const QString cattura = QString::fromLocal8Bit(qgetenv("V2K_CUPS_CAPTURE"));
    // Without both variables nothing is sent, and the callers take the empty result as a reason to
    // skip.
    if (server.isEmpty() || cattura.isEmpty()) return {};
    cupsSetServer(server.constData());
    // Remembers the captures already present, so that the output of an earlier job with the same
    // title is not taken for this one.
    const QStringList prima = QDir(cattura).entryList(QDir::Files);
    job.direct();
    // A null name puts CUPS back on its default server, since the setting would otherwise last
    // beyond this call.
    cupsSetServer(nullptr);
    // The scheduler's backend writes the job a little later: read it once it is complete.
    QByteArray stampato;
    // Looks every 20 ms, for at most 20 seconds, and stops when the captured text ends with the
    // expected end. A file still being written is simply read again at the next turn. After the
    // time limit the partial text is returned and the caller's checks judge it.
    for (QDeadlineTimer limite(20000); !stampato.endsWith(fine) && !limite.hasExpired(); QThread::msleep(20))
        for (const QString &file : QDir(cattura).entryList({QStringLiteral("*-Lista Carico")}, QDir::Files))
            if (!prima.contains(file)) {
                QFile f(QDir(cattura).filePath(file));
                if (f.open(QIODevice::ReadOnly)) stampato = f.readAll();
            }
    return stampato;
}

// Articles come by department code, not by the department's internal key.
TEST_F(ListaCaricoTest, RawListOrdersByDepartmentCode)
{
    // The two rows pull in opposite directions: Bullone has Cod_Rep 1 but Id_Rep 'Z', Vite has
    // Cod_Rep 2 but Id_Rep 'A'. Sorting by Cod_Rep or by description would put Bullone first; only
    // Id_Rep puts Vite first.
    m_dati->Database3->ExecSQL(QStringLiteral("DELETE FROM Bordero"));
    m_dati->Database3->ExecSQL(QStringLiteral(
        "INSERT INTO Bordero (Id_Art, Cod_Art, Descriz, Ordinato, Confezione, Cod_Rep, Id_Rep, UnitarioIE) "
        "VALUES ('A100', 100, 'Bullone', 1, 1, 1, 'Z', 1)"));
    m_dati->Database3->ExecSQL(QStringLiteral(
        "INSERT INTO Bordero (Id_Art, Cod_Art, Descriz, Ordinato, Confezione, Cod_Rep, Id_Rep, UnitarioIE) "
        "VALUES ('A101', 101, 'Vite', 1, 1, 2, 'A', 1)"));
    QObject owner;
    app::ReportContext context;
    context.owner = &owner;
    const app::ReportJob job = app::OpenReport(162, context);
    ASSERT_TRUE(job.direct);
    const QByteArray stampato = StampaGrezza(job, "\f \r\n"); // one page: its end
    if (stampato.isEmpty()) GTEST_SKIP() << "no test print scheduler (V2K_CUPS_SERVER)";
    const qsizetype vite = stampato.indexOf("Vite"), bullone = stampato.indexOf("Bullone");
    // A missing word gives -1, which would count as coming before the other one, so both must be
    // found before their order is compared.
    ASSERT_GE(vite, 0);
    ASSERT_GE(bullone, 0);
    EXPECT_LT(vite, bullone) << stampato.toStdString();
}

TEST_F(ListaCaricoTest, RawListGoesToTheDefaultPrinterOrSaysWhyNot)
{
    QObject owner;
    app::ReportContext context;
    context.owner = &owner;
    context.riferimento = QStringLiteral("Nr.4 Documenti");
    const app::ReportJob job = app::OpenReport(162, context);
    // This report comes as a function that prints directly.
    ASSERT_TRUE(job.direct);
    EXPECT_EQ(job.description,
              QStringList({QStringLiteral("Lista di Carico Magazzino"), QStringLiteral("Nr.4 Documenti")}));

    // This part needs no scheduler, so it stands before the possible skip: an unreachable server
    // must surface as rep::Error.
    cupsSetServer("127.0.0.1:1"); // nothing listens there
    EXPECT_THROW(job.direct(), rep::Error);
    cupsSetServer(nullptr);

    // The end waited for includes the total, 25 x 1.5 = 37.50, as well as the last form feed, so a
    // half-written capture does not pass for a complete one.
    const QByteArray fine = "TOTALE VALORE ORDINE:  37,50\r\n\f \r\n";
    const QByteArray stampato = StampaGrezza(job, fine);
    if (stampato.isEmpty()) GTEST_SKIP() << "no test print scheduler (V2K_CUPS_SERVER)";
    const QList<QByteArray> righe = Righe(stampato);
    ASSERT_GT(righe.size(), 12);
    EXPECT_EQ(righe[2], "Nr.4 Documenti\r");
    // The job uses the narrow form, with the description padded to 38, and the stock is the 10
    // pieces bought in SetUp.
    EXPECT_EQ(righe[9], "8001234567890   A100           25,00       2      1     10,00   " +
                            QByteArray("Vite").leftJustified(38, ' ') + "\r");
    EXPECT_TRUE(stampato.endsWith(fine));
}

} // namespace
} // namespace test
