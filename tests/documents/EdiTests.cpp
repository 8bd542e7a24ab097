// EDI orders and text documents read into a document: EURITMO records at their positions with
// the header they set, CO.CE.DI. orders and the text documents of another installation.

#include "PennaFixture.h"

#include "documents/Edi.h"
#include "support/ValoriLimite.h"

#include <cmath>
#include <functional>

using documents::ErroreCaricamento;

namespace {

// A record of `lunghezza` blanks with the record kind and the fields at their 1-based positions.
QString Record(const QString &tipo, int lunghezza, const QList<std::pair<int, QString>> &campi)
{
    // Padding with blanks comes first, so that each field can overwrite blanks at its place and
    // the columns after it keep their positions. leftJustified only pads: a kind longer than the
    // width would stay whole.
    QString r = tipo.leftJustified(lunghezza, QLatin1Char(' '));
    // Positions count from 1 as in the record layout, hence the minus one: a ten-character number
    // at 116 takes indexes 115 to 124. A field must end within the width, or the record grows.
    for (const auto &[posizione, testo] : campi)
        r.replace(posizione - 1, testo.length(), testo);
    return r;
}

// The date fills the last eight columns, 151 to 158, so 158 is the shortest record that holds it
// whole. The kind at 110 may take six characters before it meets the number at 116.
QString Bgm(const QString &tipo, const QString &numero, const QString &data)
{
    return Record(QStringLiteral("BGM"), 158, {{110, tipo}, {116, numero}, {151, data}});
}

// Packages take twelve digits, 191 to 202, and the price fifteen, 209 to 223, the end of the
// record. The price's last three digits are decimals, so 000000000012000 means 12.000.
QString Lin(const QString &ean, const QString &colli, const QString &prezzo)
{
    return Record(QStringLiteral("LIN"), 223, {{48, ean}, {191, colli}, {209, prezzo}});
}

// The widths add up to the offsets other tests write at: 8 + 15 + 34 puts the six-digit quantity
// at index 57, and three blanks then put the eight-digit price at 66. The whole line is 74
// characters. The price is in hundredths: 1250 becomes 00001250, read back as 12.50.
QString RigaTesto(const QString &codice, const QString &ean, int quantita, int centesimi)
{
    return QStringLiteral("B       ") + codice.leftJustified(15, QLatin1Char(' ')) +
           ean.leftJustified(34, QLatin1Char(' ')) +
           QStringLiteral("%1").arg(quantita, 6, 10, QLatin1Char('0')) + QStringLiteral("   ") +
           QStringLiteral("%1").arg(centesimi, 8, 10, QLatin1Char('0'));
}

// The last line gets its CRLF too, so a file built here is complete. Tests that need a cut file
// join the bytes themselves and leave the end open.
QByteArray Contenuto(const QStringList &righe)
{
    return (righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

TEST(Euritmo, CutsRecordsAtTheirPositionsAndReadsDatesAsDayMonthYear)
{
    const documents::RecordEuritmo bgm = documents::LeggiRecordEuritmo(
        Bgm(QStringLiteral("ORDERS"), QStringLiteral("AB00012345"), QStringLiteral("20261214")));
    // The long number keeps its letters, while the numeric one comes from the last six of its ten
    // characters, columns 120 to 125: AB00012345 gives 012345, that is 12345.
    EXPECT_EQ(bgm.tipoMessaggio, QStringLiteral("ORDERS"));
    EXPECT_EQ(bgm.numeroLungo, QStringLiteral("AB00012345"));
    EXPECT_EQ(bgm.numero, 12345);
    EXPECT_EQ(documents::DataEuritmo(bgm.anno, bgm.mese, bgm.giorno), QDate(2026, 12, 14));
    EXPECT_FALSE(
        documents::DataEuritmo(QStringLiteral("2026"), QStringLiteral("13"), QStringLiteral("01")).isValid());
    // A letter among the digits has to give an invalid date just as month 13 does, rather than a
    // year made of the digits that can be read.
    EXPECT_FALSE(
        documents::DataEuritmo(QStringLiteral("20a6"), QStringLiteral("12"), QStringLiteral("01")).isValid());

    const documents::RecordEuritmo lin =
        documents::LeggiRecordEuritmo(Lin(QStringLiteral("8001234567890  "), QStringLiteral("000000000002"),
                                          QStringLiteral("000000000012345")));
    // The two blanks after the thirteen digits have to go, because the code is compared whole.
    EXPECT_EQ(lin.ean, QStringLiteral("8001234567890"));
    EXPECT_EQ(lin.colli, 2);
    EXPECT_DOUBLE_EQ(lin.prezzoCollo, 12.345);
    // The record ends at column 10, well before the widths other kinds have, so cutting fields
    // must cope with a line shorter than the layout.
    const documents::RecordEuritmo corto = documents::LeggiRecordEuritmo(QStringLiteral("NAD  CONS1"));
    EXPECT_EQ(corto.codice, QStringLiteral("CONS1")) << "a short line gives what exists";
}

// Every number of an EDI order, a CO.CE.DI. order or a text document is read strictly over the
// edge values, in a field as wide as the layout's: a blank is 0, a whole number within the
// field's bound is itself, anything else refuses the file naming the field, the line and the file.
// Packages of 004294967298 were stored as 2, wrapped to 32 bits.
TEST(Euritmo, EveryNumberIsReadStrictlyOverTheEdgeValues)
{
    using documents::RigaDocumentoTesto;
    const QString kCodice = QStringLiteral("8001234567890");
    // Each row places a text in one field of an otherwise valid record and gives the number read
    // as an integer, so that one loop can check fields of different layouts and scales. The width
    // is the field's own, and the name is the one the refusal must show.
    const struct {
        const char *campo;
        int larghezza;
        std::function<qint64(const QString &)> leggi;
    } campi[] = {
        {"Colli", 12,
         [](const QString &t) {
             return documents::LeggiRecordEuritmo(Lin(QStringLiteral("8001234567890"), t, QString()), 5,
                                                  QStringLiteral("/in/ordine.txt"))
                 .colli;
         }},
        {"Prezzo", 15,
         [](const QString &t) {
             // The price comes back divided by 1000, so it is multiplied again to compare with the
             // digits written. Rounding matters: a product that lands just under the whole number
             // would lose one if it were truncated.
             return std::llround(
                 documents::LeggiRecordEuritmo(Lin(QStringLiteral("8001234567890"), QString(), t), 5,
                                               QStringLiteral("/in/ordine.txt"))
                     .prezzoCollo *
                 1000);
         }},
        {"Numero", 6,
         [](const QString &t) {
             // The record is built without Bgm because only columns 120 to 125, the numeric tail
             // of the order number, are under test. The date stays valid so that it can't be the
             // cause of a refusal.
             return documents::LeggiRecordEuritmo(
                        Record(QStringLiteral("BGM"), 158, {{120, t}, {151, QStringLiteral("20261214")}}), 5,
                        QStringLiteral("/in/ordine.txt"))
                 .numero;
         }},
        {"Quantità", 4,
         [kCodice](const QString &t) {
             // This layout is 5 characters, the 13 of the code and 4 of quantity, 22 in all, so
             // the text under test goes at the end.
             return documents::LeggiRigaCocedi(QStringLiteral("00001") + kCodice + t, 5,
                                               QStringLiteral("/in/ordine.txt"))
                 .quantita;
         }},
        {"Quantità", 6,
         [kCodice](const QString &t) {
             QString riga = RigaTesto(QStringLiteral("X"), kCodice, 0, 0);
             // Index 57 is where RigaTesto puts the quantity. Replacing exactly six characters
             // leaves the price at 66.
             riga.replace(57, 6, t);
             return documents::LeggiRigaDocumento(riga, 5, QStringLiteral("/in/ordine.txt")).quantita;
         }},
        {"Prezzo", 8,
         [kCodice](const QString &t) {
             QString riga = RigaTesto(QStringLiteral("X"), kCodice, 0, 0);
             // Eight characters from index 66 reach the end of the line. The price is in
             // hundredths, so the result is multiplied by 100 where the EURITMO price needs 1000.
             riga.replace(66, 8, t);
             return std::llround(
                 documents::LeggiRigaDocumento(riga, 5, QStringLiteral("/in/ordine.txt")).prezzo * 100);
         }},
    };
    for (const auto &campo : campi)
        for (const test::ValoreLimite &v : test::ValoriLimite()) {
            // A longer text would run over into the columns that follow and test something else,
            // so each field takes only the values that fit it.
            if (v.testo.size() > campo.larghezza) continue;
            SCOPED_TRACE(std::string(campo.campo) + " " + v.testo.toStdString());
            // The one rule for all the fields: blank or a whole number from zero up is read, and
            // anything else, negatives included, must throw. Both branches below check against it,
            // so a wrong acceptance and a wrong refusal each fail.
            const bool letto = v.vuoto || (v.intero && *v.intero >= 0);
            try {
                // Padding to the full width keeps the later columns in place and makes a blank
                // value a field full of blanks.
                const qint64 n = campo.leggi(v.testo.leftJustified(campo.larghezza));
                EXPECT_TRUE(letto);
                EXPECT_EQ(n, v.vuoto ? 0 : qint64(*v.intero));
            } catch (const ErroreCaricamento &e) {
                EXPECT_FALSE(letto);
                // The whole message is compared. The line is the 5 passed to the reader, and the
                // path /in/ordine.txt must be cut down to the file name.
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          QStringLiteral("Valore non valido nel campo %1, riga 5, del file ordine.txt.")
                              .arg(QString::fromUtf8(campo.campo)));
            }
        }
    // The bound of a line's packages.
    EXPECT_THROW(documents::LeggiRecordEuritmo(Lin(kCodice, QStringLiteral("004294967298"), QString())),
                 ErroreCaricamento);
    // 2147483648 is one past the largest signed 32-bit number, and the next check takes that
    // largest number itself. This is the bound of the record reader alone: an import also refuses
    // smaller counts, such as 40000, that a document line can't hold.
    EXPECT_THROW(documents::LeggiRecordEuritmo(Lin(kCodice, QStringLiteral("002147483648"), QString())),
                 ErroreCaricamento);
    EXPECT_EQ(documents::LeggiRecordEuritmo(Lin(kCodice, QStringLiteral("002147483647"), QString())).colli,
              2147483647);
}

TEST(DocumentiTesto, TellsTheLayoutByTheLastThreeCharactersOfTheName)
{
    // The name is compared without regard to case and without asking for a dot, so FreDOC is a
    // text document. The last case has doc in its folder only, which must not count.
    const QList<std::pair<QString, bool>> cases = {
        {QStringLiteral("/tmp/ORD.doc"), true},    {QStringLiteral("/tmp/x.DOC"), true},
        {QStringLiteral("/tmp/FreDOC"), true},     {QStringLiteral("/tmp/Fre001.txt"), false},
        {QStringLiteral("/tmp/doc/Fre01"), false},
    };
    for (const auto &[nome, testo] : cases)
        EXPECT_EQ(documents::DocumentoTesto(nome), testo) << nome.toStdString();
}

// Tests start from a header row of model FAT with customer 0, so they can tell what an import
// changed from what it left. Customer 10 has one destination, known by the EURITMO pair CONS1 and
// FATT1, and the model for imported orders is IMP.
class EdiTest : public test::RigheDaFileTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the settings, the database and the document tables used below
        // come from it.
        RigheDaFileTest::SetUp();
        Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IMP"));
        Exec(QStringLiteral("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (10, 'Rossi')"));
        // The two EURITMO codes are what the NAD and NAI records of an order are matched with.
        // Agent 7 and the address are there to be found again in the header.
        Exec(QStringLiteral(
            "INSERT INTO DESTINAZIONI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CAP, CITTA, PROV, "
            "EURITMO_CONS, EURITMO_FATT, COD_AGE) VALUES (10, 'PV1', 'Punto vendita', 'Via Roma 1', "
            "'20100', 'Milano', 'MI', 'CONS1', 'FATT1', 7)"));
        db::Table &testata = *m_tabelle->Int;
        testata.Append();
        testata.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("FAT"));
        testata.FieldByName(QStringLiteral("Codice")).SetAsInteger(0);
        testata.Post();
    }
    QVariant Testata(const char *campo) { return m_tabelle->Int->FieldByName(QLatin1String(campo)).Value(); }
    void Euritmo(const QStringList &righe)
    {
        // The callback collects the models the reader announces, so a test can check both that IMP
        // was chosen and that nothing was chosen.
        documents::LettoreEuritmo lettore(*m_file);
        lettore.ModelloScelto = [this](const QString &modello) { m_modelli << modello; };
        lettore.Importa(File(QStringLiteral("ordine.edi"), Contenuto(righe)));
    }
    QStringList m_modelli;
};

TEST_F(EdiTest, AnOrdersMessageFillsTheHeaderTheDestinationAndTheLines)
{
    // The records cover each path: heading, delivery and invoicing codes, delivery date, a kind
    // the reader doesn't know, a known article and an unknown one. The unknown kind must not stop
    // the lines after it.
    Euritmo({Bgm(QStringLiteral("ORDERS"), QStringLiteral("0000012345"), QStringLiteral("20261214")),
             Record(QStringLiteral("NAD"), 20, {{4, QStringLiteral("CONS1")}}),
             Record(QStringLiteral("NAI"), 20, {{4, QStringLiteral("FATT1")}}),
             Record(QStringLiteral("DTM"), 11, {{4, QStringLiteral("20261220")}}),
             Record(QStringLiteral("XYZ"), 30, {}),
             Lin(QStringLiteral("8001234567890"), QStringLiteral("000000000002"),
                 QStringLiteral("000000000012000")),
             Lin(QStringLiteral("9999999999999"), QStringLiteral("000000000001"),
                 QStringLiteral("000000000001000"))});
    EXPECT_EQ(m_modelli, QStringList{QStringLiteral("IMP")});
    EXPECT_EQ(Testata("Documento").toString(), QStringLiteral("IMP"));
    EXPECT_EQ(Testata("Numero").toInt(), 12345);
    EXPECT_EQ(Testata("Data").toDate(), QDate(2026, 12, 14));
    // The customer was 0 and becomes 10 through the destination that carries both codes, which
    // also gives the sales point, the address and the agent.
    EXPECT_EQ(Testata("Codice").toInt(), 10);
    EXPECT_TRUE(Testata("DestinazioneDiversa").toBool());
    EXPECT_EQ(Testata("DestinazioneMerce").toString(), QStringLiteral("Punto vendita"));
    EXPECT_EQ(Testata("DestinazioneCitta").toString(), QStringLiteral("Milano"));
    EXPECT_EQ(Testata("PuntoVendita").toString(), QStringLiteral("PV1"));
    EXPECT_EQ(Testata("Agente").toInt(), 7);
    const QList<QVariantHash> righe = RigheDaFileTest::Righe();
    // The three lines are one of text from the order heading, one of text from the delivery date
    // and the one article that was found.
    ASSERT_EQ(righe.size(), 3) << "the unknown EAN is passed over";
    // The description shows the number with its leading zeros, as sent, while the header's Numero
    // holds 12345.
    EXPECT_EQ(righe[0].value("Descrizione").toString(),
              QStringLiteral("Ordine n. 0000012345 del 14/12/2026"));
    EXPECT_EQ(righe[0].value("Colli").toInt(), 0);
    EXPECT_EQ(righe[1].value("Descrizione").toString(),
              QStringLiteral("Consegna tassativa entro il 20/12/2026"));
    EXPECT_EQ(righe[2].value("CodiceArticolo").toInt(), 1);
    EXPECT_EQ(righe[2].value("Prodotto").toString(), QStringLiteral("PEN"));
    EXPECT_EQ(righe[2].value("Colli").toInt(), 2);
    EXPECT_DOUBLE_EQ(righe[2].value("Confezione").toDouble(), 6);
    // The order gives the price of a package and the line holds the price of a piece: 12.000
    // divided by the package of 6 gives 2.
    EXPECT_DOUBLE_EQ(righe[2].value("UnitarioIE").toDouble(), 2) << "12.000 a package of 6";
}

TEST_F(EdiTest, AnotherMessageKeepsTheModelAndAnUnmatchedDestinationKeepsTheCustomer)
{
    // The apostrophe would end a quoted string if the code were pasted into a query, so the lookup
    // must take it as plain text. The invoicing code FATT1 does exist, but it must not be enough
    // to match the destination by itself.
    Euritmo({Bgm(QStringLiteral("ORDCHG"), QStringLiteral("0000000077"), QStringLiteral("20260301")),
             Record(QStringLiteral("NAD"), 20, {{4, QStringLiteral("O'BRIEN")}}),
             Record(QStringLiteral("NAI"), 20, {{4, QStringLiteral("FATT1")}})});
    EXPECT_TRUE(m_modelli.isEmpty());
    EXPECT_EQ(Testata("Documento").toString(), QStringLiteral("FAT"));
    EXPECT_EQ(Testata("Numero").toInt(), 77);
    EXPECT_EQ(Testata("Data").toDate(), QDate(2026, 3, 1));
    EXPECT_EQ(Testata("Codice").toInt(), 0);
    // The one line is the order heading's text, as the message has neither a delivery date nor
    // articles.
    EXPECT_EQ(RigheDaFileTest::Righe().size(), 1);
}

TEST_F(EdiTest, ARefusedOrderAddsNoLineAndLeavesTheHeader)
{
    // Most cases put this valid record first. It would give a text line of its own, so finding no
    // lines afterwards shows that what was read before the error was not kept.
    const QString dtm = Record(QStringLiteral("DTM"), 11, {{4, QStringLiteral("20261220")}});
    struct Case {
        const char *name;
        QByteArray contenuto;
        const char *motivo;
    };
    const QString lin = Lin(QStringLiteral("8001234567890"), QStringLiteral("000000000002"),
                            QStringLiteral("000000000012000"));
    // The faults sit at different stages: 20261332 has month 13 and day 32, the package size
    // belongs to the article and not to the file, the cut is in the file's form, and the last two
    // are counts too large for different limits.
    const QList<Case> cases = {
        {"a bad order date",
         Contenuto({dtm, Bgm(QStringLiteral("ORDERS"), QStringLiteral("1"), QStringLiteral("20261332"))}),
         "Data dell'ordine non valida"},
        {"a package size of 0",
         Contenuto({dtm, Lin(QStringLiteral("8000000000004"), QStringLiteral("000000000001"),
                             QStringLiteral("1"))}),
         "Confezione"},
        {"a file cut in the middle of a line", (dtm + QStringLiteral("\r\n") + lin.left(120)).toLatin1(),
         "interrotto"},
        // Once stored as Colli 2, wrapped to 32 bits.
        {"packages beyond a line's",
         Contenuto({dtm, Lin(QStringLiteral("8001234567890"), QStringLiteral("004294967298"),
                             QStringLiteral("000000000012000"))}),
         "Valore non valido nel campo Colli, riga 2, del file rotto.edi."},
        // Within 32 bits, past a line's packages: once the header took the number and the date.
        {"packages past a line's column after the heading",
         Contenuto({Bgm(QStringLiteral("ORDERS"), QStringLiteral("0000000462"), QStringLiteral("20261214")),
                    Lin(QStringLiteral("8001234567890"), QStringLiteral("000000040000"),
                        QStringLiteral("000000000012000"))}),
         "Valore non valido nel campo Colli, riga 2, del file rotto.edi."},
    };
    for (const Case &c : cases) {
        // Each case starts again from fresh tables, because the checks for no lines and number 0
        // would otherwise depend on the case before.
        m_tabelle->Riavvia();
        documents::LettoreEuritmo lettore(*m_file);
        try {
            lettore.Importa(File(QStringLiteral("rotto.edi"), c.contenuto));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ErroreCaricamento &e) {
            // Some reasons are a whole message and others a single word of it, so the text is
            // searched and not compared.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.motivo)))
                << c.name << ": " << e.what();
        }
        EXPECT_EQ(RigheDaFileTest::Righe().size(), 0) << c.name;
        EXPECT_EQ(Testata("Numero").toInt(), 0) << c.name;
    }
}

// --- CO.CE.DI. and text documents ---------------------------------------------------------------

TEST_F(EdiTest, CocediOrdersMultiplyByThePackage)
{
    // The quantity 0003 counts packages: with 6 pieces to a package the line gets one Colli of 18.
    // A code that isn't found still gives a line, with the code in its description and the bare
    // quantity 2, whereas an EURITMO order passes over it.
    documents::LettoreDocumenti lettore(*m_file);
    lettore.Importa(File(
        QStringLiteral("Fre001.txt"),
        Contenuto({QStringLiteral("00001") + QStringLiteral("8001234567890") + QStringLiteral("0003"),
                   QStringLiteral("00001") + QStringLiteral("9999999999999") + QStringLiteral("0002")})));
    const QList<QVariantHash> righe = RigheDaFileTest::Righe();
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].value("CodiceArticolo").toInt(), 1);
    EXPECT_EQ(righe[0].value("Colli").toInt(), 1);
    EXPECT_DOUBLE_EQ(righe[0].value("Confezione").toDouble(), 18);
    EXPECT_EQ(righe[1].value("Descrizione").toString(), QStringLiteral("Codice non trovato: 9999999999999"));
    EXPECT_DOUBLE_EQ(righe[1].value("Confezione").toDouble(), 2);
}

TEST_F(EdiTest, ACutOrderOrTextDocumentAddsNoLine)
{
    // A full line has 22 characters, and the first 20 leave 00 of the quantity 0003. What is left
    // still reads as a number, so only the line's length can show that it was cut.
    const QString cocedi = QStringLiteral("00001") + QStringLiteral("8001234567890") + QStringLiteral("0003");
    // Cutting this line at 60 keeps three of the six quantity digits, again a readable number, and
    // no price at all.
    const QString testo = RigaTesto(QStringLiteral("F-QUA"), QString(), 5, 1250);
    struct Case {
        const char *nome;
        QByteArray contenuto;
    };
    const Case cases[] = {
        {"Fre001.txt", (cocedi + QStringLiteral("\r\n") + cocedi.left(20)).toLatin1()},
        {"ORD.doc", (testo + QStringLiteral("\r\n") + testo.left(60)).toLatin1()},
    };
    for (const Case &c : cases) {
        m_tabelle->Riavvia();
        documents::LettoreDocumenti lettore(*m_file);
        try {
            lettore.Importa(File(QString::fromLatin1(c.nome), c.contenuto));
            ADD_FAILURE() << c.nome << ": no error";
        } catch (const ErroreCaricamento &e) {
            // The message must give the second line, though the first is complete and must be
            // dropped along with it.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("rigo 2 è interrotto")))
                << c.nome << ": " << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.nome))) << e.what();
        }
        EXPECT_EQ(RigheDaFileTest::Righe().size(), 0) << c.nome;
    }
}

TEST_F(EdiTest, AMissingFileIsNamedWithTheReasonInItalian)
{
    documents::LettoreDocumenti lettore(*m_file);
    try {
        lettore.Importa(QStringLiteral("/nessuna/cartella/Fre001.txt"));
        FAIL() << "no error";
    } catch (const ErroreCaricamento &e) {
        // The message carries the full path here, unlike the refusals of a value, which give the
        // file name alone.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Impossibile aprire il file /nessuna/cartella/Fre001.txt: il file o il "
                                 "dispositivo non esiste."));
    }
}

TEST_F(EdiTest, TextDocumentsTakeTheirPriceOrTheLastCostOnAPurchase)
{
    // The document has to be a purchase before the import, because the last cost is looked up only
    // for that kind.
    Acquisto();
    Exec(QStringLiteral("UPDATE CODMAG SET MOLTIPLICATORE = 1 WHERE ID_MAG = 'ACQ'"));
    Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (1, 'EUR')"));
    Exec(QStringLiteral(
             "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, SOGGETTO, DATADOC, DOCUMENTO) VALUES "
             "(1, 1, 20, 'Fornitori', ?, 'ACQ')"),
         {QDateTime(QDate::currentDate().addDays(-2), QTime(0, 0))});
    // This earlier purchase of article 1 at 1.75 is the cost the second line should pick up. Its
    // invoice, dated two days ago, and the register row above complete the movement.
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, COLLI, CONFEZIONE, "
        "UNITARIOIE, DIVISA, CALCOLA) VALUES (1, 1, 1, 'ACQ', 1, 4, 1.75, 'EUR', 'S')"));
    documents::LettoreDocumenti lettore(*m_file);
    // Read as a text document by its name, whatever filter chose it.
    lettore.Importa(
        File(QStringLiteral("ORD.doc"),
             Contenuto({RigaTesto(QStringLiteral("F-QUA"), QString(), 5, 1250),
                        RigaTesto(QStringLiteral("X1"), QStringLiteral("8001234567890"), 3, 0)})));
    const QList<QVariantHash> righe = RigheDaFileTest::Righe();
    ASSERT_EQ(righe.size(), 2);
    // The first line has no EAN, so the article is found by the code F-QUA, and its own price of
    // 1250 hundredths is used as 12.50.
    EXPECT_EQ(righe[0].value("CodiceArticolo").toInt(), 2) << "the subject's own code";
    EXPECT_EQ(righe[0].value("Prodotto").toString(), QStringLiteral("F-QUA"));
    EXPECT_DOUBLE_EQ(righe[0].value("Confezione").toDouble(), 5);
    EXPECT_DOUBLE_EQ(righe[0].value("UnitarioIE").toDouble(), 12.50);
    EXPECT_EQ(righe[1].value("CodiceArticolo").toInt(), 1) << "the EAN first";
    // The quantity 3 is kept as it is. In a CO.CE.DI. order the same article would be multiplied
    // by its package of 6 and give 18.
    EXPECT_DOUBLE_EQ(righe[1].value("Confezione").toDouble(), 3) << "no package for text documents";
    // A price of 0 in the file means no price, so the cost of the earlier purchase takes its
    // place.
    EXPECT_DOUBLE_EQ(righe[1].value("UnitarioIE").toDouble(), 1.75);
}

} // namespace
