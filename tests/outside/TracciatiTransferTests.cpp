// The manufacturers' transfer-order files, byte for byte on one fixture: a fraction, a free-goods
// line, a line of quantity 0, a blank invoicing code, the second files' names; and a value wider
// than its field refusing the file.

#include "outside/FileEsterni.h"
#include "outside/TracciatiTransfer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds the expected bytes of twelve order layouts and compares them with what TracciatoTransfer
// returns. S and R assemble expected records from field-sized pieces, while Mandante and Documenti
// build a new manufacturer and document list on each call, so a test can alter its copy without
// touching another's. The layout name in tipoOrdine picks the format. The later tests widen single
// values of this fixture and read the message of the FileEsternoRifiutato exception, taking an
// empty message to mean that the file was accepted.
QByteArray S(int n)
{
    return QByteArray(n, ' ');
}

// One record: its parts joined, CR LF at the end.
QByteArray R(std::initializer_list<QByteArray> parti)
{
    QByteArray riga;
    for (const QByteArray &p : parti)
        riga += p;
    // The line end is added here, so the field lists below hold data alone and adding two R
    // results gives a file of two lines.
    return riga + "\r\n";
}

outside::Mandante Mandante(const char *tipo)
{
    outside::Mandante m;
    m.codCli = 1;
    m.idCli = QStringLiteral("M01");
    m.tipoOrdine = QLatin1String(tipo);
    // The second file's name is derived from this one: Valsoia turns the extension TXT into TXD,
    // Milkon turns ORDABC1234 into ORDDET1234. The letters ABC are there to show which part is
    // replaced.
    m.pathOrdine = QStringLiteral("/ordini/ORDABC1234.TXT");
    // Of the expected files, Gis alone carries this number; the other layouts identify the
    // manufacturer by idCli or not at all.
    m.partitaIva = QStringLiteral("01234567890");
    return m;
}

// Document 12 of 05/03/2024: 2.5 units in one package of ART1, nothing of ART2. Document 13 of
// 06/03/2024: 3 free units in three packages of ART3, without an invoicing code.
QList<outside::DocumentoTransfer> Documenti()
{
    outside::DocumentoTransfer d1;
    d1.numDoc = 12;
    d1.dataDoc = QDate(2024, 3, 5);
    d1.negozio = QStringLiteral("N1");
    d1.consegna = QStringLiteral("C1");
    d1.fatturazione = QStringLiteral("F1");
    // The values of a line are quantity, packages, free flag, article code, description, unit and
    // one last text. That last text is filled on ART1 alone, and in Valsoia's second file ART1 is
    // the line whose two one-character places are swapped compared with the others.
    d1.righe = {
        {2.5, 1, false, QStringLiteral("ART1"), QStringLiteral("Vite"), QStringLiteral("PZ"),
         QStringLiteral("Esente")},
        {0, 0, false, QStringLiteral("ART2"), QStringLiteral("Dado"), QStringLiteral("PZ"), QString()}};
    outside::DocumentoTransfer d2;
    d2.numDoc = 13;
    d2.dataDoc = QDate(2024, 3, 6);
    d2.negozio = QStringLiteral("N2");
    d2.consegna = QStringLiteral("C2");
    // A blank, not an empty string. Valsoia, Regnoli, Gelma and Stuffer leave the field blank for
    // it, Unilever writes the delivery code C2 in its place, and Fini writes the store N2.
    d2.fatturazione = QStringLiteral(" ");
    // Quantity and packages are both 3 here, so this line cannot tell which of the two a layout
    // writes; the 2.5 units in one package of ART1 do that. The free flag shows as S in Plada, *
    // in Gis, OM in Agritech, 2 in Milkon, 4 in Regnoli, O in Stuffer and Z in Fini.
    d2.righe = {
        {3, 3, true, QStringLiteral("ART3"), QStringLiteral("Bullone"), QStringLiteral("KG"), QString()}};
    return {d1, d2};
}

// One layout with the complete content expected of its files. An empty secondoPath also sets the
// expected number of files to one.
struct Atteso {
    const char *tipo;
    QByteArray primo;
    QString secondoPath; // empty: one file
    QByteArray secondo;
};

TEST(TracciatiTransferTest, EveryLayoutOnOneFixture)
{
    // The same 2.5 units appear as 000002500 in Plada (thousandths), 0000250 in Emmi (hundredths)
    // and 00000003 in Bonduell (rounded to whole units), while Agritech writes the single package
    // as 000001. The line of quantity 0 is kept by Valsoia, Emmi and Stuffer and dropped by the
    // other nine. Pieces are split by field where possible, so a changed width shows up in one
    // piece.
    const Atteso casi[] = {
        {"Plada",
         R({S(3), "00012", "M01   ", "C1    ", "V", "ART1", S(9), S(2), "000002500", "20240305", S(19)}) +
             R({S(3), "00013", "M01   ", "C2    ", "S", "ART3", S(9), S(2), "000003000", "20240306", S(19)}),
         {},
         {}},
        {"Bonduell",
         R({"1", "M01     ", "C1      ", "000012", "240305", S(11)}) +
             R({"2", "000012", "ART1", S(16), "00000003", "PZ", S(3)}) +
             R({"1", "M01     ", "C2      ", "000013", "240306", S(11)}) +
             R({"2", "000013", "ART3", S(16), "00000003", "PZ", S(3)}),
         {},
         {}},
        {"Gis",
         R({"02", "01234567890", "*", S(9), "*", S(10), "C1", S(8), "B", "00012", "05032024", "ART1", S(9),
            "000000003", S(4), "UV", " "}) +
             R({"02", "01234567890", "*", S(9), "*", S(10), "C2", S(8), "B", "00013", "06032024", "ART3",
                S(9), "000000003", S(4), "UV", "*"}),
         {},
         {}},
        {"Agritech",
         R({"0000000012", "240305", "240305", "C1", S(8), "ART1  ", "000001", "  "}) +
             R({"0000000013", "240306", "240306", "C2", S(8), "ART3  ", "000003", "OM"}),
         {},
         {}},
        {"Valsoia",
         R({"01", "M01   ", "240305", "000012", "001E", "C1    ", "C1    ", "F1    ", "240305", "000012",
            S(46)}) +
             R({"01", "M01   ", "240306", "000013", "001E", "C2    ", "C2    ", S(6), "240306", "000013",
                S(46)}),
         QStringLiteral("/ordini/ORDABC1234.TXD"),
         R({"02", "M01   ", "240305", "000012", "001", " ", "C1    ", "ART1 ", "00003", "0000000", "E",
            S(7)}) +
             R({"02", "M01   ", "240305", "000012", "002", "E", "C1    ", "ART2 ", "00000", "0000000", " ",
                S(7)}) +
             R({"02", "M01   ", "240306", "000013", "001", "E", "C2    ", "ART3 ", "00003", "0000000", " ",
                S(7)})},
        {"Milkon",
         R({"M01", "000012", "20240305", "C1    ", "0 ", "01", S(13), "20240305"}) +
             R({"M01", "000013", "20240306", "C2    ", "0 ", "01", S(13), "20240306"}),
         QStringLiteral("/ordini/ORDDET1234.TXT"),
         R({"M01", "000012", "0", "ART1  ", "0000002.50", "0000000"}) +
             R({"M01", "000013", "2", "ART3  ", "0000003.00", "0000000"})},
        {"Regnoli",
         R({"1", "C1    ", "C1    ", "F1    ", "ART1", S(11), "Vite", S(26), "00000000002,500", "2024", S(2),
            "0000012", "05032024", S(60), "05032024"}) +
             R({"4", "C2    ", "C2    ", S(6), "ART3", S(11), "Bullone", S(23), "00000000003,000", "2024",
                S(2), "0000013", "06032024", S(60), "06032024"}),
         {},
         {}},
        {"Gelma",
         R({"DDT", "M01", S(12), "000000002", "20240305", "20240306"}) +
             R({"000012", S(2), "20240305", "F1", S(13), "C1   ", "ART1", S(16), S(20), "000000001000",
                "00001"}) +
             R({"000013", S(2), "20240306", S(15), "C2   ", "ART3", S(16), S(20), "000000003000", "00003"}),
         {},
         {}},
        {"Unilever",
         R({"M01", S(7), "00130001", "12", S(14), "20240305", "C1", S(8), "F1", S(8), S(43), "ART1", S(14),
            "00000003"}) +
             R({"M01", S(7), "00130001", "13", S(14), "20240306", "C2", S(8), "C2", S(8), S(43), "ART3",
                S(14), "00000003"}),
         {},
         {}},
        {"Emmi",
         R({"01", S(17), "000012", "240305", "M01", S(12), " ", "C1", S(13), S(31), "BE", S(28), "00001"}) +
             R({"02", S(5), "ART1", S(8), S(3), "Vite", S(26), "PZ", "0000250", S(26), "1", S(35), "00001"}) +
             R({"02", S(5), "ART2", S(8), S(3), "Dado", S(26), "PZ", "0000000", S(26), "1", S(35), "00001"}) +
             R({"01", S(17), "000013", "240306", "M01", S(12), " ", "C2", S(13), S(31), "BE", S(28),
                "00002"}) +
             R({"02", S(5), "ART3", S(8), S(3), "Bullone", S(23), "KG", "0000300", S(26), "1", S(35),
                "00002"}),
         {},
         {}},
        {"Stuffer",
         R({"C1   ", "F1   ", S(2), "12", S(6), S(8), "240305", "0000", S(3), "ART1  ", "000000250",
            "000000000", "0000", "0000", "V"}) +
             R({"C1   ", "F1   ", S(2), "12", S(6), S(8), "240305", "0000", S(3), "ART2  ", "000000000",
                "000000000", "0000", "0000", "V"}) +
             R({"C2   ", S(5), S(2), "13", S(6), S(8), "240306", "0000", S(3), "ART3  ", "000000300",
                "000000000", "0000", "0000", "O"}),
         {},
         {}},
        {"Fini",
         R({"00000012", "240305", "F1", S(8), "V", "ART1 ", "000000250", S(11)}) +
             R({"00000013", "240306", "N2", S(8), "Z", "ART3 ", "000000300", S(11)}),
         {},
         {}},
    };
    // A layout added to TipiTransfer without a case here fails at this line instead of going
    // untested.
    EXPECT_EQ(std::size(casi), size_t(outside::TipiTransfer().size()));
    for (const Atteso &caso : casi) {
        const QList<io::OutputFile> files = outside::TracciatoTransfer(Mandante(caso.tipo), Documenti());
        // Fatal on purpose: the lines below index the list, and at() on a missing element would
        // abort the whole program.
        ASSERT_EQ(files.size(), caso.secondoPath.isEmpty() ? 1 : 2) << caso.tipo;
        EXPECT_EQ(files.at(0).path, QStringLiteral("/ordini/ORDABC1234.TXT")) << caso.tipo;
        EXPECT_EQ(files.at(0).content, caso.primo) << caso.tipo;
        if (files.size() < 2) continue;
        EXPECT_EQ(files.at(1).path, caso.secondoPath) << caso.tipo;
        EXPECT_EQ(files.at(1).content, caso.secondo) << caso.tipo;
    }
}

// A code or a number wider than its field refuses the file naming the document (and the article of
// a line) and the field; an unknown layout is told.
TEST(TracciatiTransferTest, OverflowRefusesTheFile)
{
    // Turns the outcome into text: the message if the file is refused, an empty string if it is
    // created. An exception of another type is not caught and fails the test.
    const auto rifiuto = [](outside::Mandante m, QList<outside::DocumentoTransfer> documenti) -> QString {
        try {
            outside::TracciatoTransfer(m, documenti);
        } catch (const outside::FileEsternoRifiutato &e) {
            return e.Messaggio();
        }
        return {};
    };
    outside::Mandante lungo = Mandante("Plada");
    // Seven characters, one more than the six places Plada gives the manufacturer's code.
    lungo.idCli = QStringLiteral("M012345");
    EXPECT_EQ(rifiuto(lungo, Documenti()),
              QStringLiteral(
                  "Impossibile creare il file: il campo codice ditta dell'articolo ART1 del documento n.12 "
                  "del 05/03/2024 supera la lunghezza prevista."));
    QList<outside::DocumentoTransfer> grandi = Documenti();
    // Six digits against Plada's five. The first document still fits, so this also shows that one
    // bad document refuses the whole file.
    grandi[1].numDoc = 123456;
    EXPECT_EQ(rifiuto(Mandante("Plada"), grandi),
              QStringLiteral(
                  "Impossibile creare il file: il campo numero documento dell'articolo ART3 del documento "
                  "n.123456 del 06/03/2024 supera la lunghezza prevista."));
    QList<outside::DocumentoTransfer> molti = Documenti();
    // Milkon has ten places with two decimals, and 10000000.00 needs eleven. Regnoli has fifteen
    // with three decimals, and 10000000,000 needs twelve, so the same documents pass there.
    molti[0].righe[0].qnt = 1e7;
    EXPECT_TRUE(rifiuto(Mandante("Milkon"), molti).contains(QStringLiteral("quantità")));
    EXPECT_TRUE(rifiuto(Mandante("Regnoli"), molti).isEmpty());

    // The manufacturer's code was cut to the header's 15 places.
    lungo.tipoOrdine = QStringLiteral("Gelma");
    // Seventeen characters. The field belongs to Gelma's header record, which is why the message
    // names the document but no article, unlike the same field in Plada, whose records are article
    // lines.
    lungo.idCli = QStringLiteral("M0123456789012345");
    EXPECT_EQ(
        rifiuto(lungo, Documenti()),
        QStringLiteral("Impossibile creare il file: il campo codice ditta del documento n.12 del 05/03/2024 "
                       "supera la lunghezza prevista."));

    // The unknown layout arrives through the same exception type, since the lambda catches no
    // other.
    EXPECT_EQ(rifiuto(Mandante("Standard"), Documenti()), QStringLiteral("Tracciato Standard non gestito."));
}

// Codes were cut to their field and the file reported as created: "PLADALATTE12345" became
// "PLADALATTE123", another article of the manufacturer's. Every layout refuses a code wider than
// its field by the article and the field; blanks after a code are padding, never cut. An
// article's description is cut to its field and never stops a file.
TEST(TracciatiTransferTest, EveryLayoutRefusesACodeWiderThanItsFieldAndCutsADescription)
{
    const auto rifiuto = [](const outside::Mandante &m, const QList<outside::DocumentoTransfer> &d) {
        try {
            outside::TracciatoTransfer(m, d);
        } catch (const outside::FileEsternoRifiutato &e) {
            return e.Messaggio();
        }
        return QString();
    };
    // Twenty-one characters, one more than the twenty places of the widest article field above,
    // Bonduell's. A layout with a wider field would need a longer code here.
    const QString kArticolo = QStringLiteral("PLADALATTE12345678901");
    const struct {
        // The field's name as the message spells it; it is compared with the start of the text.
        const char *campo;
        // Widens one value in the list it is given, which is why the loop builds a new list for
        // each pair of layout and case.
        std::function<void(QList<outside::DocumentoTransfer> &)> allunga;
        QString articolo;  // what the message names, nothing for a header record
        QStringList senza; // the layouts that do not write the field
    } casi[] = {
        {"codice articolo", [&](auto &d) { d[0].righe[0].idFor = kArticolo; }, kArticolo, {}},
        {"codice consegna",
         [](auto &d) { d[0].consegna = QStringLiteral("CONSEGNA12345678"); },
         {},
         {QStringLiteral("Fini")}},
    };
    for (const QString &tipo : outside::TipiTransfer())
        for (const auto &caso : casi) {
            SCOPED_TRACE(tipo.toStdString() + " " + caso.campo);
            QList<outside::DocumentoTransfer> documenti = Documenti();
            caso.allunga(documenti);
            // The temporary Latin-1 bytes live until the end of this statement, and Mandante has
            // copied them into a QString by then.
            const QString messaggio = rifiuto(Mandante(tipo.toLatin1().constData()), documenti);
            // A layout that does not write the field must accept the long value, so an empty
            // message is the expected result and the checks on the text are skipped.
            if (caso.senza.contains(tipo)) {
                EXPECT_TRUE(messaggio.isEmpty()) << messaggio.toStdString();
                continue;
            }
            EXPECT_TRUE(messaggio.startsWith(QStringLiteral("Impossibile creare il file: il campo ") +
                                             QString::fromUtf8(caso.campo)))
                << messaggio.toStdString();
            // For the delivery code no article is required, but none is forbidden either: Plada
            // names one, because it repeats that code on its article lines.
            if (!caso.articolo.isEmpty()) {
                EXPECT_TRUE(messaggio.contains(QStringLiteral("dell'articolo ") + caso.articolo))
                    << messaggio.toStdString();
            }
            EXPECT_TRUE(messaggio.endsWith(QStringLiteral("supera la lunghezza prevista.")));
        }

    for (const QString &tipo : outside::TipiTransfer()) {
        QList<outside::DocumentoTransfer> documenti = Documenti();
        // Thirty-seven characters, against the thirty that Regnoli and Emmi give the description.
        // The check is that no layout refuses the file; the cut text itself is not compared.
        documenti[0].righe[0].descriz = QStringLiteral("Zaino scuola ergonomico con schienale");
        EXPECT_TRUE(rifiuto(Mandante(tipo.toLatin1().constData()), documenti).isEmpty())
            << tipo.toStdString();
    }

    // The cases of the drive, in "Plada": a 15-character article code, an 8-character delivery code.
    QList<outside::DocumentoTransfer> plada = Documenti();
    // Fifteen characters against the thirteen of Plada's article field.
    plada[0].righe[0].idFor = QStringLiteral("PLADALATTE12345");
    EXPECT_EQ(
        rifiuto(Mandante("Plada"), plada),
        QStringLiteral("Impossibile creare il file: il campo codice articolo dell'articolo PLADALATTE12345 "
                       "del documento n.12 del 05/03/2024 supera la lunghezza prevista."));
    plada = Documenti();
    // Eight characters against six, and in the second document, so the message must name document
    // 13 and its article ART3.
    plada[1].consegna = QStringLiteral("CONS1234");
    EXPECT_EQ(rifiuto(Mandante("Plada"), plada),
              QStringLiteral(
                  "Impossibile creare il file: il campo codice consegna dell'articolo ART3 del documento "
                  "n.13 del 06/03/2024 supera la lunghezza prevista."));
    plada = Documenti();
    plada[0].righe[0].idFor = QStringLiteral("ART1         ");
    EXPECT_TRUE(rifiuto(Mandante("Plada"), plada).isEmpty());
}

} // namespace
