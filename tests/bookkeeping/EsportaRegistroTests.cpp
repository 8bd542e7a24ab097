// The sales-register export files of the three outside programs, compared byte for byte with
// records put together here from the programs' position tables; the refusals; the window.

#include "IvaFixture.h"

#include "bookkeeping/EsportaRegistro.h"
#include "bookkeeping/Sispac.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "printing/Imposta.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using bookkeeping::FormatoEsportazione;

// --- Field pieces, as the position tables describe them ----------------------------------------------

QByteArray B(int n)
{
    return QByteArray(n, ' ');
}
QByteArray Z(int n)
{
    return QByteArray(n, '0');
}
// text(n): Latin-1 bytes (the accented letters are the same in Windows-1252) cut or padded.
QByteArray T(const QByteArray &text, int n)
{
    // Cuts on the right or fills with blanks, counting bytes. qMax keeps the padding at 0 when the
    // text is longer than the field.
    return text.left(n) + B(qMax(0, n - int(text.size())));
}
// digits(n)
QByteArray N(qint64 value, int n)
{
    // Pads with zeros on the left but does not cut, so a number with too many digits would
    // lengthen the record and shift what follows.
    return QByteArray::number(value).rightJustified(n, '0');
}

// What the export reads of a document, written out by hand for the fixture's March.
struct Atteso {
    // The customer functions fill these members by position, so their order, with codCli straight
    // after `prov`, must not change. The later members have defaults and are filled by Documento.
    QByteArray idCli, codFisc, partIva, nominativo, aggiuntiva, indirizzo, cap, citta, prov;
    int codCli = 0;
    bool fattura = true;
    QByteArray serie = {};
    qint64 numDoc = 0;
    QByteArray ggmmaaaa = {}, aammgg = {}, aa = {};
    // Amounts carry no sign: a credit note is told by `fattura` being false and by `negativa` on
    // its tax lines.
    qint64 imponibile = 0, imposta = 0, esenti = 0, totale = 0; // cents, converted, unsigned
    // Not each format uses every member: Sispac writes `contabile` and the sign, while Global and
    // TeamSystem write `aliquota`.
    struct Riga {
        qint64 imponibile, imposta;
        bool negativa;
        QByteArray contabile;
        int aliquota;
    };
    QList<Riga> righe = {};
    bool scadenze = false;
};

// Exactly the 32 characters of the shortest name field, two of them accented.
const QByteArray kSocieta = "Societ\xE0 Agricola \xC0lto Adige Coop";

Atteso Cliente10()
{
    // A tax code that starts with a letter, and an additional name, which only the Sispac layout
    // writes.
    return {"C10",         "BNCMRA70A01H501Z",
            "01234567890", "Bianchi Mario",
            "Ufficio",     "Via Roma 1",
            "00100",       "Roma",
            "RM",          10};
}
Atteso Cliente11()
{
    // A tax code made of digits, which marks a company, and a VAT number whose leading zeros have
    // to survive the passage through a number.
    return {"C11",   "01234567890", "00012345678", kSocieta, "", "Piazza Walther 2",
            "39100", "Bolzano",     "BZ",          11};
}
Atteso Cliente12()
{
    // Values that are not numbers where some layouts want digits: "IT12" and "ABCDE" are written
    // as zeros there and as text in Sispac. The address literal is split after \xF3 because the
    // following 'd' would be read as one more hexadecimal digit.
    return {"C12",
            "RSSNNA80A41F205X",
            "IT12",
            "Rossi Anna",
            "",
            "Via ?\xF3"
            "d? 3",
            "ABCDE",
            "Milano",
            "MI",
            12};
}

Atteso Documento(Atteso a, bool fattura, const QByteArray &serie, qint64 numDoc, const QByteArray &ggmmaaaa,
                 qint64 imponibile, qint64 imposta, qint64 esenti, qint64 totale, QList<Atteso::Riga> righe,
                 bool scadenze = false)
{
    a.fattura = fattura;
    a.serie = serie;
    a.numDoc = numDoc;
    a.ggmmaaaa = ggmmaaaa;
    // Turns 05032026 into 260305: year from position 6, month from position 2, day from the start.
    a.aammgg = ggmmaaaa.mid(6, 2) + ggmmaaaa.mid(2, 2) + ggmmaaaa.left(2);
    a.aa = ggmmaaaa.mid(6, 2);
    a.imponibile = imponibile, a.imposta = imposta, a.esenti = esenti, a.totale = totale;
    a.righe = righe;
    a.scadenze = scadenze;
    return a;
}

// The customer documents registered in March, in date and number order.
QList<Atteso> Marzo()
{
    // Nine lines of 10.00 each, more than the five slots of Global and the eight of TeamSystem.
    // The rates add up to 71, so the tax is 7.10, the 710 cents of the last document.
    QList<Atteso::Riga> nove;
    const int aliquote[] = {22, 10, 4, 5, 0, 6, 7, 8, 9};
    const char *contabili[] = {"V22", "V10", "V04", "V05", "E10", "X06", "X07", "X08", "X09"};
    for (int i = 0; i < 9; ++i)
        nove << Atteso::Riga{1000, aliquote[i] * 10, false, contabili[i], aliquote[i]};
    // The first document is dated 28 February, so the period goes by registration date and not by
    // document date. The order matters, because the files are compared whole and Sispac numbers
    // the documents as they come.
    return {
        Documento(Cliente11(), true, "A", 6, "28022026", 1000, 220, 0, 1220, {{1000, 220, false, "V22", 22}}),
        Documento(Cliente10(), true, "A", 1, "05032026", 15000, 2700, 0, 17700,
                  {{10000, 2200, false, "V22", 22}, {5000, 500, false, "V10", 10}}, true),
        Documento(Cliente10(), false, "B", 2, "10032026", 4000, 880, 0, 4880, {{4000, 880, true, "V22", 22}}),
        // 100 dollars at 0.8: converted totals, stored tax lines.
        Documento(Cliente11(), true, "A", 3, "12032026", 8000, 1760, 0, 9760,
                  {{10000, 2200, false, "V22", 22}}),
        Documento(Cliente10(), true, "A", 4, "15032026", 5000, 0, 0, 5000, {}),
        Documento(Cliente12(), true, "A", 5, "20032026", 9000, 710, 0, 9710, nove),
    };
}

QByteArray Nome50(const Atteso &a)
{
    // Name and additional name are joined before cutting, so a long name leaves less room, or
    // none, for the second part.
    return T(a.nominativo + ' ' + a.aggiuntiva, 50);
}

QByteArray Linee(const QList<QByteArray> &records)
{
    QByteArray file;
    // The last record gets its line end too.
    for (const QByteArray &record : records)
        file += record + "\r\n";
    return file;
}

// Returns the MOVIM records and appends those of the other two files to the lists passed in, so it
// has to run before they are used. One pass builds the three files because they share the document
// counter.
QList<QByteArray> Sispac(const QList<Atteso> &documenti, QList<QByteArray> &ivamov,
                         QList<QByteArray> &clisisp)
{
    QList<QByteArray> movim;
    int ndoc = 0;
    for (const Atteso &a : documenti) {
        ++ndoc;
        // Written for each document without looking for repeats. The widths are 6 + 16 + 11 + 1 +
        // 50 + 35 + 35 + 5 + 143 = 302.
        clisisp << T(a.idCli, 6) + T(a.codFisc, 16) + T(a.partIva, 11) + "D" + Nome50(a) +
                       T(a.indirizzo, 35) + T(a.citta, 35) + T(a.cap, 5) + B(143);
        // Line numbers restart at 1 in each document, while `ndoc` runs on through the file and
        // ties the tax lines to the movements.
        int nline = 0;
        for (const Atteso::Riga &r : a.righe) {
            const QByteArray pn = r.negativa ? "N" : "P";
            ivamov << T(a.codFisc, 16) + T(a.partIva, 11) + Nome50(a) + N(ndoc, 5) + N(++nline, 2) + pn +
                          N(r.imponibile, 13) + pn + N(r.imposta, 13) + "00200" + T(r.contabile, 3) + "00" +
                          "SS" + B(7) + "10000" + B(11);
        }
        const QByteArray codici[] = {"001", "002", "003"};
        const QByteArray conti[] = {"204001", "901001", "216002"};
        // The first movement is the total and the other two are its parts: 17700 = 15000 + 2700
        // for invoice 1. A document without tax lines still gets its three movements, the third
        // with amount 0.
        const qint64 importi[] = {a.imponibile + a.imposta + a.esenti, a.imponibile + a.esenti, a.imposta};
        for (int l = 0; l < 3; ++l) {
            // For an invoice the total is in debit and the other two in credit. For a credit note
            // the comparison flips, giving A, D, D.
            const QByteArray lato = (l == 0) == a.fattura ? "D" : "A";
            movim << T(a.codFisc, 16) + T(a.partIva, 11) + Nome50(a) + a.aa + a.aa + a.aa + "VN" +
                         N(ndoc, 5) + codici[l] + a.aammgg + conti[l] + T(a.idCli, 6) + "0301" +
                         N(a.numDoc, 7) + "1R000002000" + (a.fattura ? "P" : "N") + N(importi[l], 13) + lato +
                         B(30) + a.aammgg + N(a.numDoc, 7) + "N";
        }
    }
    return movim;
}

bool Persona(const QByteArray &codFisc)
{
    // Digits come before 'A' in the character set, so a code that begins with a digit belongs to a
    // company. An empty code counts as a company as well.
    return !codFisc.isEmpty() && codFisc[0] >= 'A';
}

qint64 Numero(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Text that is not wholly a number gives 0, which N then writes as a field of zeros.
    return ok ? value : 0;
}

QByteArray Global(const Atteso &a)
{
    // The part before the tax lines is 138 bytes. Five slots of 21 and the closing 10 bytes bring
    // the record to 253.
    QByteArray record = QByteArray(a.fattura ? "1" : "2") + N(a.codCli, 5) + T(a.nominativo, 32) +
                        T(a.indirizzo, 30) + N(Numero(a.cap), 5) + T(a.citta, 20) +
                        (Persona(a.codFisc) ? "SI" : "NO") + T(a.codFisc, 16) + N(Numero(a.partIva), 11) +
                        (a.serie == "A" ? "01" : "02") + N(a.numDoc, 6) + a.ggmmaaaa;
    for (const Atteso::Riga &r : a.righe)
        record += N(r.imponibile, 9) + N(r.aliquota, 3) + N(r.imposta, 9);
    // Fills up to five slots and does nothing when there are more lines: the record then grows by
    // 21 bytes for each extra one and the total moves to the right.
    for (qsizetype i = a.righe.size(); i < 5; ++i)
        record += Z(9) + Z(3) + Z(9);
    // The final flag is "N" for a document with payment deadlines and "S" for one without.
    return record + N(a.totale, 9) + (a.scadenze ? "N" : "S");
}

QByteArray TeamSystem(const Atteso &a)
{
    // The document date appears twice in a row, and the kind appears both as a code and as a text
    // cut or filled to 15 bytes.
    QByteArray record = "002503000000" + T(a.nominativo, 32) + T(a.indirizzo, 30) + N(Numero(a.cap), 5) +
                        T(a.citta, 25) + T(a.prov, 2) + T(a.codFisc, 16) + N(Numero(a.partIva), 11) +
                        (Persona(a.codFisc) ? "S" : "N") + "000000" + B(127) + (a.fattura ? "001" : "002") +
                        T(a.fattura ? "Fattura" : "Nota di Credito", 15) + B(86) + a.ggmmaaaa + a.ggmmaaaa +
                        "00000000" + N(a.numDoc, 5) + Z(74);
    for (const Atteso::Riga &r : a.righe)
        record += N(r.imponibile, 11) + " " + N(r.aliquota, 3) + "000" + "00" + N(r.imposta, 10) + " ";
    // An unused slot is 31 zeros, even in the two positions where a used one has a blank.
    for (qsizetype i = a.righe.size(); i < 8; ++i)
        record += Z(31);
    record +=
        N(a.totale, 11) + " " + "300001 " + N(a.imponibile + a.esenti, 11) + " " + Z(133) + "000" + B(83);
    // Eighty empty groups of 64 bytes, followed by ten of 19: together 5310 of the record's 6999
    // bytes.
    for (int i = 0; i < 80; ++i)
        record += Z(7) + " " + Z(12) + B(18) + Z(26);
    for (int i = 0; i < 10; ++i)
        record += " " + Z(18);
    return record + Z(6) + " 0" + Z(491) + B(2) + Z(8) + B(208);
}

QByteArray Leggi(const QString &path)
{
    QFile file(path);
    // A text that no export writes, so an absent file cannot be mistaken for an empty one. Reading
    // without text mode keeps the CR LF pairs as they are on disk.
    if (!file.open(QIODevice::ReadOnly)) return "<manca>";
    return file.readAll();
}

class EsportaRegistroTest : public test::IvaTest {
protected:
    void SetUp() override
    {
        test::IvaTest::SetUp();
        // A name that fits every format's field.
        Exec(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = ? WHERE COD_CLI = 11"),
             {QString::fromLatin1(kSocieta)});
    }
    // The run of the export on the fixture's March, as the window does it, into m_dir.
    void Esporta(FormatoEsportazione formato)
    {
        db::Query documenti(m_dati->Database2);
        documenti.SetSQL(bookkeeping::SqlDocumentiEsportati());
        documenti.ParamByName(QStringLiteral("Inizio"))
            .SetAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        documenti.ParamByName(QStringLiteral("fine"))
            .SetAsDateTime(QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
        documenti.Open();
        // One query serves all the documents; RigheIva is given it together with the key of the
        // current one.
        db::Query righe(m_dati->Database2);
        righe.SetSQL(bookkeeping::SqlRigheIva());
        bookkeeping::EsportaRegistro esporta(formato, Cartella());
        for (documenti.First(); !documenti.Eof(); documenti.Next()) {
            // The cursor row yields the document itself; its tax lines and the deadline flag are
            // then added by key, and the record must be complete before it is passed to Aggiungi.
            bookkeeping::DocumentoEsportato d = bookkeeping::DocumentoCorrente(documenti);
            d.righe = bookkeeping::RigheIva(righe, d.serieprima);
            d.conScadenze = bookkeeping::ConScadenze(*m_dati->Database2, d.serieprima);
            esporta.Aggiungi(d);
        }
        // The files are produced here, after the last document, so a refusal in between cannot
        // leave half an export.
        esporta.Scrivi();
    }
    // Ends with a slash because file names are appended to it directly.
    QString Cartella() const { return m_dir.path() + QLatin1Char('/'); }

    QTemporaryDir m_dir;
};

TEST_F(EsportaRegistroTest, SispacWritesCustomersVatLinesAndThreeMovementsPerDocument)
{
    Esporta(FormatoEsportazione::Sispac);
    QList<QByteArray> ivamov, clisisp;
    const QList<QByteArray> movim = Sispac(Marzo(), ivamov, clisisp);
    EXPECT_EQ(clisisp.size(), 6); // the customer with three documents is written three times
    // One line for each tax rate: 1 + 2 + 1 + 1 + 0 + 9 over the six documents.
    EXPECT_EQ(ivamov.size(), 14);
    EXPECT_EQ(Leggi(Cartella() + QStringLiteral("CLISISP")), Linee(clisisp));
    EXPECT_EQ(Leggi(Cartella() + QStringLiteral("IVAMOV")), Linee(ivamov));
    EXPECT_EQ(Leggi(Cartella() + QStringLiteral("MOVIM")), Linee(movim));
    for (const QByteArray &r : clisisp)
        EXPECT_EQ(r.size(), 302);
    for (const QByteArray &r : ivamov)
        EXPECT_EQ(r.size(), 147);
    for (const QByteArray &r : movim)
        EXPECT_EQ(r.size(), 192);
    // The credit note: "N" at 134 on its three movements, sides A, D, D.
    const QByteArray nota = Leggi(Cartella() + QStringLiteral("MOVIM")).split('\n').at(6);
    EXPECT_EQ(nota.mid(133, 1), "N");
    EXPECT_EQ(nota.mid(147, 1), "A");
}

TEST_F(EsportaRegistroTest, GlobalWritesOneRecordPerDocumentGrowingPastFiveTaxLines)
{
    Esporta(FormatoEsportazione::Global);
    QList<QByteArray> records;
    for (const Atteso &a : Marzo())
        records << Global(a);
    EXPECT_EQ(records.at(0).size(), 253);
    // Five of the nine tax lines fit the fixed slots and the other four add 21 bytes each, giving
    // 337.
    EXPECT_EQ(records.last().size(), 253 + 4 * 21); // nine tax lines
    EXPECT_EQ(Leggi(Cartella() + QStringLiteral("MOVIM")), Linee(records));
    EXPECT_FALSE(QFile::exists(Cartella() + QStringLiteral("IVAMOV")));
}

TEST_F(EsportaRegistroTest, TeamSystemWritesOneLongRecordPerDocument)
{
    Esporta(FormatoEsportazione::TeamSystem);
    QList<QByteArray> records;
    for (const Atteso &a : Marzo())
        records << TeamSystem(a);
    EXPECT_EQ(records.at(0).size(), 6999);
    // Nine tax lines against eight slots: one more group of 31 bytes.
    EXPECT_EQ(records.last().size(), 7030);
    EXPECT_EQ(Leggi(Cartella() + QStringLiteral("TRAF2000.DAT")), Linee(records));
}

TEST_F(EsportaRegistroTest, ANumberWiderThanItsFieldRefusesTheWholeExportAndLeavesTheFilesAsTheyWere)
{
    // Six digits where TeamSystem has five. The document is the last of the month, so the refusal
    // comes after five acceptable ones, and still none of them may reach the disk.
    Exec(QStringLiteral("UPDATE FATTURE SET NUMDOC = 100000 WHERE NUMDOC = 5"));
    {
        // The inner block closes the file before the export starts, so its content is on disk and
        // the handle is gone.
        QFile old(Cartella() + QStringLiteral("TRAF2000.DAT"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("precedente");
    }
    try {
        Esporta(FormatoEsportazione::TeamSystem);
        FAIL() << "export not refused";
    } catch (const bookkeeping::EsportazioneRifiutata &refused) {
        EXPECT_EQ(refused.Message(),
                  QStringLiteral("Impossibile creare il file: il campo Numero del documento Fattura "
                                 "n.100000 del 20/03/2026 supera la lunghezza prevista."));
    }
    EXPECT_EQ(Leggi(Cartella() + QStringLiteral("TRAF2000.DAT")), "precedente");
    // The earlier file is also alone in the folder: no partial or temporary file stays next to it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("TRAF2000.DAT")});
    // The same number fits Global's six digits.
    EXPECT_NO_THROW(Esporta(FormatoEsportazione::Global));
}

// A customer's name, address or city longer than its field is cut at the field's width, counted in
// the file's bytes, and the next field stands where it did; a code one character wider than its
// field refuses the export by the field and the document, and no file is written.
TEST_F(EsportaRegistroTest, ATextIsCutToItsFieldAndAWiderCodeRefusesTheExport)
{
    const QString trentatre = QString::fromLatin1(kSocieta) + QStringLiteral("p");
    const QString lungo =
        QStringLiteral("Società Cooperativa Caffè & Ferramenta Hôtel Bellevue di Müller Jürgen");
    // An empty `campo` means that the value is accepted, cut if needed, and `scritto` must be in
    // the file; otherwise the export must name that field. Forty-eight accented letters, a blank
    // and "x" fill exactly 50 bytes, so the "y" is lost; a width counted in UTF-8 bytes would cut
    // much earlier.
    const struct {
        FormatoEsportazione formato;
        const char *assegna; // to the fixture's customer 11
        QString valore;
        const char *file;
        QString scritto;   // what the file holds, the next field's start included where it is known
        const char *campo; // a refusal
    } casi[] = {
        {FormatoEsportazione::Global, "NOMINATIVO = ?", trentatre, "MOVIM",
         QString::fromLatin1(kSocieta) + QStringLiteral("Piazza Walther 2"), ""},
        {FormatoEsportazione::TeamSystem, "NOMINATIVO = ?", lungo, "TRAF2000.DAT",
         lungo.left(32) + QStringLiteral("Piazza Walther 2"), ""},
        {FormatoEsportazione::Global, "CITTA = ?", QStringLiteral("Sant'Antonino di Susà"), "MOVIM",
         QStringLiteral("Sant'Antonino di Sus"), ""},
        {FormatoEsportazione::TeamSystem, "CITTA = ?", QStringLiteral("Sant'Antonino di Susà 1234"),
         "TRAF2000.DAT", QStringLiteral("Sant'Antonino di Susà 123"), ""},
        // Sispac joins name and additional name in 50.
        {FormatoEsportazione::Sispac, "AGGIUNTIVA = 'xy', NOMINATIVO = ?", QStringLiteral("È").repeated(48),
         "CLISISP", QStringLiteral("È").repeated(48) + QStringLiteral(" xPiazza Walther 2"), ""},
        {FormatoEsportazione::Sispac, "NOMINATIVO = ?", lungo, "MOVIM",
         lungo.left(50) + QStringLiteral("262626"), ""},
        {FormatoEsportazione::Sispac, "INDIRIZZO = ?", QStringLiteral("P").repeated(36), "CLISISP",
         QStringLiteral("P").repeated(35) + QStringLiteral("Bolzano"), ""},
        {FormatoEsportazione::Sispac, "ID_CLI = ?", QStringLiteral("C11234"), "CLISISP",
         QStringLiteral("C11234"), ""},
        {FormatoEsportazione::Sispac, "ID_CLI = ?", QStringLiteral("C112345"), "", {}, "Codice Cliente"},
    };
    for (const auto &caso : casi) {
        const QString traccia = QString::fromLatin1(caso.assegna) + QLatin1Char(' ') + caso.valore;
        // Restores the columns that the cases change, so that a value from the previous case does
        // not affect this one.
        Exec(QStringLiteral(
                 "UPDATE CLIENTI SET ID_CLI = 'C11', NOMINATIVO = ?, AGGIUNTIVA = NULL, INDIRIZZO = "
                 "'Piazza Walther 2', CITTA = 'Bolzano' WHERE COD_CLI = 11"),
             {QString::fromLatin1(kSocieta)});
        Exec(QStringLiteral("UPDATE CLIENTI SET %1 WHERE COD_CLI = 11").arg(QLatin1String(caso.assegna)),
             {caso.valore});
        // The folder is emptied because Global and Sispac both write a MOVIM, and a file left by
        // an earlier case could satisfy the check. It is made again since the export is given an
        // existing folder.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        QString rifiuto;
        try {
            Esporta(caso.formato);
        } catch (const bookkeeping::EsportazioneRifiutata &refused) {
            rifiuto = refused.Message();
        }
        if (*caso.campo == 0) {
            EXPECT_TRUE(rifiuto.isEmpty()) << qPrintable(traccia) << ": " << qPrintable(rifiuto);
            const QByteArray file = Leggi(Cartella() + QLatin1String(caso.file));
            // The expected text runs into the start of the following field in most cases, so a cut
            // at the wrong width breaks the match.
            EXPECT_TRUE(file.contains(io::ToWindows1252(caso.scritto))) << qPrintable(traccia);
            // Cut: the whole value is nowhere in the file.
            EXPECT_TRUE(caso.scritto.contains(caso.valore) || !file.contains(io::ToWindows1252(caso.valore)))
                << qPrintable(traccia);
        } else {
            // The document named is n.6 of 28 February, the first in export order that belongs to
            // customer 11.
            EXPECT_EQ(rifiuto,
                      QStringLiteral("Impossibile creare il file: il campo %1 del documento Fattura n.6 "
                                     "del 28/02/2026 supera la lunghezza prevista.")
                          .arg(QString::fromUtf8(caso.campo)))
                << qPrintable(traccia);
            EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty()) << qPrintable(traccia);
        }
    }
}

TEST_F(EsportaRegistroTest, AMissingFolderIsReportedWithThePath)
{
    const QString folder = m_dir.path() + QStringLiteral("/manca/");
    bookkeeping::EsportaRegistro esporta(FormatoEsportazione::Sispac, folder);
    bookkeeping::DocumentoEsportato d;
    d.tipoDoc = QStringLiteral("Fattura");
    d.dataDoc = QDate(2026, 3, 5);
    // Adding a document does not touch the folder, so the error is expected from Scrivi, and it
    // names MOVIM with the full path.
    esporta.Aggiungi(d);
    try {
        esporta.Scrivi();
        FAIL() << "no error";
    } catch (const io::WriteError &error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Errore durante la creazione del file %1MOVIM.").arg(folder));
    }
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

// --- The window ------------------------------------------------------------------------------------

class SispacFormTest : public EsportaRegistroTest {
protected:
    void SetUp() override
    {
        EsportaRegistroTest::SetUp();
        // The export window is not handed a period: it takes the two dates from this window, which
        // therefore has to exist before a TFSispac is created.
        m_imposta = std::make_unique<TFImposta>(nullptr);
        m_imposta->MaskEdit1->setText(QStringLiteral("01/03/2026"));
        m_imposta->MaskEdit2->setText(QStringLiteral("31/03/2026"));
        Setting(QStringLiteral("ESPORTAPATH"), Cartella());
    }
    void TearDown() override
    {
        // Destroyed before the base class takes down what it set up.
        m_imposta.reset();
        EsportaRegistroTest::TearDown();
    }
    std::unique_ptr<TFImposta> m_imposta;
};

TEST_F(SispacFormTest, AvviaRunsOnceAndEndsWithCompleto)
{
    Setting(QStringLiteral("ESPORTATIPO"), QStringLiteral("Global"));
    TFSispac form(nullptr);
    // The title follows the ESPORTATIPO setting, so that has to be stored before the window is
    // constructed.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Creazione File Global"));
    ui::DialogScript script;
    form.Button1Click();
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Completo"));
    // The button stays disabled after a run, so the same window cannot export twice.
    EXPECT_FALSE(form.Button1->isEnabled());
    QList<QByteArray> records;
    for (const Atteso &a : Marzo())
        records << Global(a);
    EXPECT_EQ(Leggi(Cartella() + QStringLiteral("MOVIM")), Linee(records));
}

TEST_F(SispacFormTest, AnUnknownKindDoesNothingAndARefusalIsShown)
{
    // Differs from the accepted "Sispac" in its first letter alone, so the kind is compared with
    // regard to case.
    Setting(QStringLiteral("ESPORTATIPO"), QStringLiteral("sispac"));
    {
        TFSispac form(nullptr);
        form.Button1Click();
        EXPECT_TRUE(form.Button1->isEnabled());
        // The window is not shown in this test. isHidden still tells whether the label itself was
        // hidden, whereas isVisible would be false in either case.
        EXPECT_TRUE(form.Label1->isHidden());
    }
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());

    Setting(QStringLiteral("ESPORTATIPO"), QStringLiteral("TeamSystem"));
    Exec(QStringLiteral("UPDATE FATTURE SET NUMDOC = 100000 WHERE NUMDOC = 5"));
    TFSispac form(nullptr);
    ui::DialogScript script;
    form.Button1Click();
    // Stops the test if no message came, because Last() below needs one.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Last().text.startsWith(
        QStringLiteral("Impossibile creare il file: il campo Numero del documento")));
    // A refusal ends the run as well: the button is disabled although no file was written.
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SispacFormTest, ADateThatIsNotADateRefusesTheWindow)
{
    // The text has the form of a date but names a day that February lacks. It is checked while the
    // export window is being constructed, so the exception leaves no window behind.
    m_imposta->MaskEdit2->setText(QStringLiteral("31/02/2026"));
    try {
        TFSispac form(nullptr);
        FAIL() << "window created";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("'31/02/2026' non è una data valida"));
    }
}

} // namespace
