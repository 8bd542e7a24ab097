// METEL price lists, versions 1 and 2, written by hand from their column tables.

#include "ImportaFixture.h"

#include "outside/Aggiornamento.h"
#include "outside/LettoreMetel.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalResult.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using outside::Esito;

// A line with the given texts placed at their first column (counted from 1).
QByteArray Linea(std::initializer_list<std::pair<int, const char *>> campi)
{
    // Each text is preceded by enough spaces to start at its column: after ABB and CODE1, eight
    // characters, an EAN at column 20 needs eleven. A text that runs into the next field is
    // overwritten from there on.
    QByteArray linea;
    for (const auto &[colonna, testo] : campi) {
        if (linea.size() < colonna - 1) linea.append(QByteArray(colonna - 1 - linea.size(), ' '));
        linea.replace(colonna - 1, int(qstrlen(testo)), testo);
    }
    return linea;
}

// Version 2: maker and code, EAN, description, minimum quantity, purchase and public prices
// (nine digits and two decimals each) and the divisor.
QByteArray Versione2(const char *codice, const char *ean, const char *quantita, const char *acquisto,
                     const char *pubblico, const char *divisore = "     ")
{
    // Five blanks as the divisor mean none, so the prices stay undivided unless a row passes one.
    return Linea({{1, "ABB"},
                  {4, codice},
                  {20, ean},
                  {33, "Interruttore"},
                  {86, quantita},
                  {98, acquisto},
                  {109, pubblico},
                  {121, divisore}});
}

// The title tells version 2, with the supplier's identifier at column 21; a version 1 header
// starts with TESTATA and has it at column 17.
const QByteArray kTestata2 = Linea({{1, "LISTINO METEL"}, {21, "ABB"}, {24, "20260601"}});

// Adds a supplier whose identifier is the ABB of the file headers and one code it already has,
// CODE1 of article 1. A test writes its file with Testo, runs it through Importa, and then reads
// both databases: the company's articles and lists, where just the known code has something to
// update, and the catalogue, which receives the products of the file.
class MetelTest : public test::ImportaTest {
protected:
    void SetUp() override
    {
        ImportaTest::SetUp();
        Exec(QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, LISTINO) VALUES (3, 'ABB', "
                            "'Elettrica Abb', 5)"));
        // Given a value so that the import can be seen to empty it.
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_EDI = 'ED1' WHERE COD_ART = 1"));
        // The old purchase price of 10 is the base for the price change measured in the first
        // test.
        Exec(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE, DIVISA) "
            "VALUES (50, 1, 3, 'CODE1', '<Standard>', 10, 'EUR')"));
        // The member is read when the import asks, not when the function is set, so a test can
        // change the choice before each run. 0 means that no supplier was chosen.
        m_interazione.scegliFornitore = [this] { return m_scelto; };
    }
    Esito Importa(int versione, const QString &percorso, bool ultimaVariazione = true)
    {
        // The version sets how the lines are cut, while the track's name is what ends up as the
        // stored default, so the two have to agree.
        outside::OpzioniImporta o =
            Opzioni(percorso, versione == 1 ? QStringLiteral("Metel 1.0") : QStringLiteral("Metel 2.0"));
        o.ultimaVariazione = ultimaVariazione;
        return outside::FormatoMetel(versione, o, m_interazione);
    }
    QVariant Prodotto(const char *colonne, const char *codice)
    {
        // The column list goes into the SQL text because it cannot be a parameter; the code is
        // bound.
        return Catalogo(
            QStringLiteral("SELECT %1 FROM PRODOTTI WHERE CODICE = ?").arg(QLatin1String(colonne)),
            {QLatin1String(codice)});
    }
    int m_scelto = 0;
};

TEST_F(MetelTest, Version2IntoCatalogueCodesAndPublicList)
{
    // CODE2 carries ten times the prices of CODE1 and the divisor 10, so both must end at 12.34
    // and 20. CODE3 has a blank quantity where CODE1 has zeros.
    const QByteArray file =
        kTestata2 + "\r\n" + Versione2("CODE1", "0000000000000", "00000", "00000001234", "00000002000") +
        "\r\n" + Versione2("CODE2", "8001234567893", "00005", "00000012340", "00000020000", "00010") +
        "\r\n" + Versione2("CODE3", "8001234567894", "     ", "00000000100", "00000000200") + "\r\n\r\n";
    ui::DialogScript script;
    ASSERT_EQ(Importa(2, Testo(file)), Esito::Completato);
    EXPECT_TRUE(script.Shown().empty());
    // The three products are new to the catalogue, but just CODE1 matches a code the company has,
    // hence one reference. The header and the blank line are not counted.
    EXPECT_EQ(m_ultimo.nuovi, 3);
    EXPECT_EQ(m_ultimo.referenze, 1);
    EXPECT_EQ(m_ultimo.analizzati, 3);
    EXPECT_EQ(m_ultimo.massimo, 3);
    EXPECT_EQ(m_ultimo.fornitore, QStringLiteral("Elettrica Abb"));
    // From the old 10 to 12.34 is 2.34 on 10, or 23.4%.
    EXPECT_NEAR(m_ultimo.variazione, 23.4, 1e-9);

    // Thirteen zeros are no EAN; quantity 0 stays 0 in the catalogue; the divisor 10 divides.
    EXPECT_EQ(
        Prodotto("COALESCE(EAN, '') || '|' || DESC_INTERNA || '|' || IDVENDOR || '|' || FORNITORE || '|' || "
                 "LIBRO || '|' || COALESCE(EDITORE, '')",
                 "CODE1")
            .toString(),
        QStringLiteral("|ABBCODE1|ABB|3|N|"));
    EXPECT_DOUBLE_EQ(Prodotto("LISTINO", "CODE1").toDouble(), 12.34);
    EXPECT_DOUBLE_EQ(Prodotto("PUBBLICO", "CODE1").toDouble(), 20);
    EXPECT_DOUBLE_EQ(Prodotto("LOTTOMIN", "CODE1").toDouble(), 0);
    EXPECT_DOUBLE_EQ(Prodotto("CONFEZIONE", "CODE1").toDouble(), 0);
    EXPECT_EQ(Prodotto("EAN", "CODE2").toString(), QStringLiteral("8001234567893"));
    EXPECT_DOUBLE_EQ(Prodotto("LISTINO", "CODE2").toDouble(), 12.34);
    EXPECT_DOUBLE_EQ(Prodotto("PUBBLICO", "CODE2").toDouble(), 20);
    EXPECT_DOUBLE_EQ(Prodotto("CONFEZIONE", "CODE2").toDouble(), 5);
    // A blank quantity ends as 0, the same as one written with zeros.
    EXPECT_DOUBLE_EQ(Prodotto("LOTTOMIN", "CODE3").toDouble(), 0);
    // One row of price history for each product, filed under the supplier's identifier.
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM VARIAZIONI WHERE NOMEFILE = 'ABB'")).toInt(), 3);

    // The known code: pack and minimum 1, the publisher emptied, the public list from q, and
    // no technical or supplier list.
    EXPECT_EQ(
        Committed(
            QStringLiteral(
                "SELECT CONFEZIONE || '|' || COALESCE(COD_EDI, '') || '|' || DESCRIZ FROM ARTICOLI WHERE "
                "COD_ART = 1"))
            .toString(),
        QStringLiteral("1.000000000000000||Interruttore"));
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 50")).toDouble(),
                     12.34);
    // The file says 0 and the catalogue keeps 0, but the supplier's code row gets at least 1.
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT LOTTOMIN FROM LISTFOR WHERE COD_ALT = 50")).toDouble(),
                     1);
    // There is no condition on the list or the article, so a row written to another list, such as
    // the technical one, would show up in this text.
    EXPECT_EQ(Committed(QStringLiteral("SELECT LIST(LISTINO || ':' || PREZZOIE) FROM LISTCLI")).toString(),
              QStringLiteral("1:20.00000000000000"));
    EXPECT_EQ(Committed(QStringLiteral("SELECT IMPORTADEFAULT FROM PUNTATORI")).toString(),
              QStringLiteral("Metel 2.0"));
}

TEST_F(MetelTest, Version1ReadsOnePriceForPurchaseAndPublic)
{
    const QByteArray testata = Linea({{1, "TESTATA"}, {17, "ABB"}});
    // Nine whole digits and the decimal digit at column 114: 000001234 and 5 make 1234.5, with no
    // divisor in this version.
    const QByteArray riga = Linea(
        {{1, "CODE1"}, {17, "8001234567893"}, {30, "Presa"}, {73, "00010"}, {105, "000001234"}, {114, "5"}});
    ASSERT_EQ(Importa(1, Testo(testata + "\n" + riga + "\n")), Esito::Completato);
    EXPECT_DOUBLE_EQ(Prodotto("LISTINO", "CODE1").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(Prodotto("PUBBLICO", "CODE1").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(Prodotto("CONFEZIONE", "CODE1").toDouble(), 10);
    // The public list takes the file's price as it is, with no markup added.
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE LISTINO = 1")).toDouble(),
                     1234.5);
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 50")).toDouble(),
                     1234.5);
}

TEST_F(MetelTest, HeadersLinesAndPricesThatDoNotRead)
{
    // Each of the two files is right for its own version; the cases below hand them to the other
    // one. The third case has the right title but nothing at the identifier's column.
    const QByteArray v1 = Linea({{1, "TESTATA"}, {17, "ABB"}}) + "\r\n" +
                          Linea({{1, "CODE1"}, {105, "000001234"}, {114, "5"}}) + "\r\n";
    const QByteArray v2 = kTestata2 + "\r\n" +
                          Versione2("CODE1", "0000000000000", "00001", "00000001234", "00000002000") + "\r\n";
    struct Caso {
        int versione;
        QByteArray file;
        QString messaggio;
    } const casi[] = {
        {1, v2, outside::kMetelNonValido},
        {2, v1, outside::kMetelNonValido},
        {2, Linea({{1, "LISTINO METEL"}}) + "\r\n", outside::kIdentificativoNonTrovato},
    };
    for (const Caso &c : casi) {
        ui::DialogScript script;
        // A header that does not fit ends with a message and a result, whereas a bad line further
        // down throws.
        EXPECT_EQ(Importa(c.versione, Testo(c.file)), Esito::Interrotto);
        EXPECT_EQ(script.Texts(), QStringList{c.messaggio});
        EXPECT_FALSE(Dati->Database2->InTransaction());
    }
    // The header is checked before the rows, so none of the three files left a product.
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM PRODOTTI")).toInt(), 0);

    // A short line after a good one: its price columns are empty and stop the track; the first
    // product stays in the catalogue, the articles are as they were.
    const QString prima =
        Committed(QStringLiteral("SELECT PREZZOIE || DESCRIZ FROM LISTFOR, ARTICOLI WHERE COD_ALT = 50 "
                                 "AND ARTICOLI.COD_ART = 1"))
            .toString();
    try {
        Importa(2, Testo(v2 + Linea({{1, "ABBCODE9"}}) + "\r\n"));
        ADD_FAILURE() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Valore non valido nel campo Prezzo Rivenditore alla riga 3. Operazione interrotta."));
    }
    EXPECT_FALSE(Dati->Database2->InTransaction());
    // CODE1 came before the bad line and its new price was readable, yet the company's row must
    // not show it: its articles change for the whole file or not at all.
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT PREZZOIE || DESCRIZ FROM LISTFOR, ARTICOLI WHERE COD_ALT = 50 AND "
                                 "ARTICOLI.COD_ART = 1"))
            .toString(),
        prima);
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM PRODOTTI")).toInt(), 1);

    // Cut by hand: a public price of letters does not read either.
    EXPECT_THROW(outside::LettoreMetel::Taglia(
                     QString::fromLatin1(Versione2("X", "", "", "00000000100", "0000000ab00")), 2, 7),
                 db::Error);
}

TEST_F(MetelTest, AnUnknownIdentifierIsAssociatedWithASupplier)
{
    // The header says XYZ while the row still begins with ABB. The products end under XYZ, so the
    // supplier is taken from the header and not from the row.
    const QByteArray file = Linea({{1, "LISTINO METEL"}, {21, "XYZ"}}) + "\r\n" +
                            Versione2("CODE1", "0000000000000", "00001", "00000001234", "00000002000") +
                            "\r\n";
    const QString percorso = Testo(file);
    const QString domanda = outside::AssociaFornitore(QStringLiteral("XYZ"));
    // F002's products pass to XYZ, except one XYZ already holds.
    Dati->Database4->ExecSQL(QStringLiteral("INSERT INTO PRODOTTI (CODICE, IDVENDOR) VALUES ('K1', 'F002')"));
    // K2 exists for F002 alone and can pass to XYZ, while K1 is already there under both.
    Dati->Database4->ExecSQL(QStringLiteral("INSERT INTO PRODOTTI (CODICE, IDVENDOR) VALUES ('K2', 'F002')"));
    Dati->Database4->ExecSQL(QStringLiteral("INSERT INTO PRODOTTI (CODICE, IDVENDOR) VALUES ('K1', 'XYZ')"));

    // The cases share one database and their order matters: the last one gives F002 the identifier
    // XYZ, after which the question would not come again.
    struct Caso {
        int risposta;
        int scelto;
        // When false, the import still completes but F002 keeps its identifier, so the next case
        // is asked the same question.
        bool ultimaVariazione;
        QStringList mostrati;
        Esito esito;
        const char *idCli; // F002's identifier afterwards
    } const casi[] = {
        {ui::mrNo, 0, true, {domanda}, Esito::Interrotto, "F002"},
        {ui::mrYes, 0, true, {domanda, outside::kNessunFornitore}, Esito::Interrotto, "F002"},
        {ui::mrYes, 2, false, {domanda}, Esito::Completato, "F002"},
        {ui::mrYes, 2, true, {domanda}, Esito::Completato, "XYZ"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.idCli);
        m_scelto = c.scelto;
        ui::DialogScript script;
        // The answer is queued before the import starts, as the question is raised inside it.
        script.Answer(c.risposta);
        EXPECT_EQ(Importa(2, percorso, c.ultimaVariazione), c.esito);
        EXPECT_EQ(script.Texts(), c.mostrati);
        EXPECT_EQ(Committed(QStringLiteral("SELECT ID_CLI FROM FORNITORI WHERE COD_CLI = 2")).toString(),
                  QLatin1String(c.idCli));
    }
    // K1 stays with F002 because XYZ had one already, and K2 has moved. LIST promises no order, so
    // the inner query sorts the rows to keep the text stable.
    EXPECT_EQ(Catalogo(QStringLiteral(
                           "SELECT LIST(CODICE || ':' || IDVENDOR, ' ') FROM (SELECT * FROM PRODOTTI ORDER "
                           "BY CODICE, IDVENDOR)"))
                  .toString(),
              QStringLiteral("CODE1:XYZ K1:F002 K1:XYZ K2:XYZ"));
    // Now the identifier is known: no question.
    ui::DialogScript script;
    // No answer is queued this time: XYZ now leads straight to F002.
    EXPECT_EQ(Importa(2, percorso), Esito::Completato);
    EXPECT_TRUE(script.Shown().empty());
}

} // namespace
