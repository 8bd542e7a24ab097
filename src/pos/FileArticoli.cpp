/*
 * Turns a list of article changes into the bytes of the import files that tills and scales read.
 * The article builders share one path: they format the fields of each article with the width
 * helpers, collect the records and pass them to Righe, which adds the line ends and converts the
 * text. Codes, prices and departments that do not fit are refused by an exception, while
 * descriptions are cut. One refused article therefore stops the whole file, and the caller gets no
 * partial content. Nothing here touches the disk; the small functions at the end supply companion
 * files, paths and parameters.
 */
#include "pos/FileArticoli.h"

#include "platform/core/Money.h"
#include "platform/db/Error.h"
#include "platform/io/FixedWidth.h"

#include <QFileInfo>
#include <cmath>

namespace pos {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Negative prices and counts are refused through here as well, because a minus sign has no place
// in a field of digits.
[[noreturn]] void Troppo(const QString &codice, const QString &campo, int larghezza)
{
    throw db::Error(QStringLiteral("Il campo %1 dell'articolo %2 supera i %3 caratteri del file.")
                        .arg(campo, codice)
                        .arg(larghezza));
}

// Zeros in front up to `n`; a longer value refuses the file.
QString Zeri(const QString &valore, int n, const QString &codice, const QString &campo)
{
    // With 13 characters "80012345" becomes "0000080012345". The check comes first because
    // rightJustified leaves a longer value uncut, and that would shift every field after it.
    if (valore.size() > n) Troppo(codice, campo, n);
    return valore.rightJustified(n, QLatin1Char('0'));
}

// Blanks in front up to `n`.
QString Spazi(const QString &valore, int n, const QString &codice, const QString &campo)
{
    if (valore.size() > n) Troppo(codice, campo, n);
    return valore.rightJustified(n, QLatin1Char(' '));
}

// The text followed by `blank` blanks and cut to `n`: a short text stays short, as the drivers
// that read separated fields expect.
QString Taglia(const QString &testo, int blank, int n)
{
    // "PANE" with 13 blanks is 17 characters long: cut to 10 it fills the field, while with a
    // limit of 20 it stays at 17.
    return QString(testo + QString(blank, QLatin1Char(' '))).left(n);
}

// A field padded on the right with blanks to exactly `n`.
QString Colonna(const QString &testo, int n)
{
    // The last argument makes leftJustified cut longer text too. The loss is silent, so fields
    // that must stay whole are measured before they get here.
    return testo.leftJustified(n, QLatin1Char(' '), true);
}

QString Codice(const RigaVariazione &r)
{
    return r.codice.trimmed();
}

QString TestoArticolo(const RigaVariazione &r)
{
    // Only a truly empty receipt text falls back to the description; one made of blanks counts as
    // present.
    return r.scontrino.isEmpty() ? r.descrizione : r.scontrino;
}

// 2.50 with two decimals in 8 characters is "00000250". The sign is tested before the padding,
// which would otherwise bury it among the zeros, as in "0000-250".
QString Prezzo(const RigaVariazione &r, int decimali, int n, const QString &campo)
{
    if (r.prezzo < 0) Troppo(Codice(r), campo, n);
    return Zeri(CifrePrezzo(r.prezzo, decimali), n, Codice(r), campo);
}

QString RepartoCassa(const RigaVariazione &r)
{
    // "3" becomes "03" and an empty department "00"; three characters refuse the file.
    return Zeri(r.repartoCassa, 2, Codice(r), QStringLiteral("reparto"));
}

QString DueCifre(int valore, const QString &codice, const QString &campo)
{
    if (valore < 0) Troppo(codice, campo, 2);
    return Zeri(QString::number(valore), 2, codice, campo);
}

// The code without its check digit.
QString SenzaControllo(const QString &codice)
{
    // "8001234567890" gives "800123456789", and an empty code stays empty.
    return codice.left(qMax(0, codice.size() - 1));
}

bool PesoVariabile(const RigaVariazione &r)
{
    return Codice(r).startsWith(QLatin1Char('2'));
}

// Every record ends with CR LF, the last one included, and an empty list gives no bytes.
// Windows-1252 uses one byte per character, so widths counted in characters above are also the
// byte columns of the file.
QByteArray Righe(const QStringList &righe)
{
    QString testo;
    for (const QString &riga : righe)
        testo += riga + kCrLf;
    return io::ToWindows1252(testo);
}

} // namespace

// Gives the price in the smallest unit, without point or leading zeros: 2.675 with two decimals is
// "268". The result can carry a minus sign, so callers that fill a field test the sign themselves.
QString CifrePrezzo(double prezzo, int decimali)
{
    const std::optional<qint64> cifre = RoundedToUnits(prezzo, decimali);
    // Beyond 64 bits no field holds it: more digits than any field refuses the file by name.
    return cifre ? QString::number(*cifre) : QString(20, QLatin1Char('9'));
}

namespace {

// The price digits with a point before the decimals: 2,675 with two decimals is "2.68".
QString PrezzoConPunto(double prezzo, int decimali)
{
    QString cifre = CifrePrezzo(prezzo, decimali);
    // Without decimals the digits go out bare. Otherwise they are first filled to one more than
    // the decimals, so a digit always stands before the point: 0.05 gives "5", then "005", then
    // "0.05".
    if (decimali <= 0) return cifre;
    cifre = cifre.rightJustified(decimali + 1, QLatin1Char('0'));
    return cifre.insert(cifre.size() - decimali, QLatin1Char('.'));
}

} // namespace

// The opening and closing commands are written even for an empty list. Each article gives an @B
// record with text, price and department, followed by an @E record for its offer table unless the
// article is being deleted.
QByteArray FileMonitorXT(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni)
{
    QStringList linee{QStringLiteral("DISP,:- LOAD -;")};
    for (const RigaVariazione &r : righe) {
        QString codice = Codice(r);
        // A weight code carries the weight or price in its last digits: the till wants them zero.
        if (codice.startsWith(QLatin1Char('2'))) codice = codice.left(12) + QLatin1Char('0');
        const QString c13 = Zeri(codice, 13, codice, QStringLiteral("codice"));
        // Commas separate the fields of this format, so one inside the description would split it;
        // it becomes a point, which leaves the length unchanged.
        QString testo = opzioni.soloCodice
                            ? Taglia(codice, 13, 14)
                            : Taglia(TestoArticolo(r), 13, 10).replace(QLatin1Char(','), QLatin1Char('.'));
        const bool cancella = r.azione == QLatin1String("C");
        linee << QStringLiteral("LOAD,@B,N1,C") + c13 + QStringLiteral(",:") + testo + QStringLiteral(",P") +
                     Prezzo(r, opzioni.decimaliDivisa, 8, QStringLiteral("prezzo")) + QStringLiteral(",R") +
                     RepartoCassa(r) + (cancella ? QStringLiteral(",K1") : QString()) + QLatin1Char(';');
        // A deletion is complete with the K1 added to its @B record, so no @E record follows.
        if (cancella) continue;
        // Without a table the @E record carries K1. With one it carries the pair nxm and nxm - 1:
        // nxm 3 and table 12 give X03, Y02 and P012. An nxm of 0 makes the second number -1, which
        // DueCifre refuses.
        if (r.tabella < 1)
            linee << QStringLiteral("LOAD,@E,N1,C") + c13 + QStringLiteral(",K1;");
        else
            linee << QStringLiteral("LOAD,@E,N1,M1,X") + DueCifre(r.nxm, codice, QStringLiteral("nxm")) +
                         QStringLiteral(",Y") + DueCifre(r.nxm - 1, codice, QStringLiteral("nxm")) +
                         QStringLiteral(",P") +
                         Zeri(QString::number(r.tabella), 3, codice, QStringLiteral("tabella")) +
                         QStringLiteral(",C") + c13 + QLatin1Char(';');
    }
    linee << QStringLiteral("CLEA;");
    return Righe(linee);
}

QByteArray FileSwedaBrainPos(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni)
{
    QStringList linee;
    for (const RigaVariazione &r : righe) {
        QString codice = Codice(r);
        // Unless the option keeps them, leading zeros are dropped, but never the last character:
        // "0080012345" becomes "80012345" and "000" becomes "0". An empty code does not enter the
        // loop.
        if (!opzioni.pennaImporta) {
            qsizetype zeri = 0;
            while (zeri < codice.size() - 1 && codice.at(zeri) == QLatin1Char('0'))
                ++zeri;
            codice = codice.mid(zeri);
        }
        const QString testo = opzioni.soloCodice ? Taglia(codice, 13, 14) : Taglia(TestoArticolo(r), 13, 14);
        // The test sees the code after the zeros are gone, so "0212345" counts as starting with 2
        // when they are stripped. Here the mark "S" gives "00", whereas in FileRchServer it is "S"
        // that sets the flag.
        const QString peso = codice.startsWith(QLatin1Char('2')) && r.peso != QLatin1String("S")
                                 ? QStringLiteral("01")
                                 : QStringLiteral("00");
        linee << QLatin1Char('"') + Spazi(codice, 13, codice, QStringLiteral("codice")) +
                     QStringLiteral("\",\"") + testo + QStringLiteral("\",") +
                     Prezzo(r, opzioni.decimaliDivisa, 8, QStringLiteral("prezzo")) + QLatin1Char(',') +
                     DueCifre(r.tabella, codice, QStringLiteral("tabella")) + QLatin1Char(',') + peso +
                     QStringLiteral(",7,") + RepartoCassa(r) + QStringLiteral(", 000000000, 0000000");
    }
    return Righe(linee);
}

QByteArray FileSwedaPos50(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni)
{
    QStringList linee;
    for (const RigaVariazione &r : righe) {
        const QString codice = Codice(r);
        // The text may be shorter than 20 characters because "!" closes each field: a name of 4
        // letters takes 17. The position of the fields in the record, not their column, is what
        // must be kept.
        const QString testo = opzioni.soloCodice ? Taglia(codice, 13, 14) : Taglia(TestoArticolo(r), 13, 20);
        // The VAT number is written with fixed decimals after it, so 22 goes out as "22.00".
        linee << QStringLiteral("I!") + Spazi(codice, 16, codice, QStringLiteral("codice")) +
                     QStringLiteral("!1!") + testo + QLatin1Char('!') +
                     Prezzo(r, opzioni.decimaliDivisa, 9, QStringLiteral("prezzo")) + QLatin1Char('!') +
                     QString::number(r.iva) +
                     QStringLiteral(".00!99999999900!0!0!0!0!0!3!2!3!2!1!1!1!1!1!2!") +
                     QString(16, QLatin1Char(' ')) +
                     QStringLiteral("!0!0!0!0!0!0!0!0!0!0!0!0!0!0!1!PEZ.!0002!") +
                     QString(12, QLatin1Char(' ')) + QStringLiteral("0000!") + QString(40, QLatin1Char(' ')) +
                     QLatin1Char('!') + QString(16, QLatin1Char(' ')) + QStringLiteral("!626525!090202");
    }
    return Righe(linee);
}

QByteArray FileRch2000(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni)
{
    QStringList linee;
    for (const RigaVariazione &r : righe) {
        const QString codice = Codice(r);
        const QString testo = opzioni.soloCodice ? Taglia(codice, 14, 14) : Taglia(TestoArticolo(r), 20, 20);
        const QString reparto = RepartoCassa(r);
        // The code goes without its check digit, so a 13-digit code fills the 12 characters
        // exactly and a longer one refuses the file. The department is written twice in a row.
        linee << QStringLiteral("11") + Zeri(SenzaControllo(codice), 12, codice, QStringLiteral("codice")) +
                     testo + Prezzo(r, opzioni.decimaliDivisa, 8, QStringLiteral("prezzo")) + reparto +
                     reparto + QStringLiteral("0000");
    }
    return Righe(linee);
}

QByteArray FileRchGlobe(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni)
{
    QStringList linee;
    for (const RigaVariazione &r : righe) {
        const QString codice = Codice(r);
        const QString testo = opzioni.soloCodice ? Taglia(codice, 20, 20) : Taglia(TestoArticolo(r), 20, 20);
        // An empty department counts as 1. It is then written twice, first as it is and then with
        // two digits: 3 gives "3" and "03". Unlike in FileRch2000 the code keeps its check digit,
        // hence 13 characters.
        const int reparto = r.repartoCassa.isEmpty() ? 1 : r.repartoCassa.toInt();
        linee << QStringLiteral(">>/?P/(11") + Zeri(codice, 13, codice, QStringLiteral("codice")) + testo +
                     Prezzo(r, opzioni.decimaliDivisa, 8, QStringLiteral("prezzo")) +
                     QString::number(reparto) + DueCifre(reparto, codice, QStringLiteral("reparto")) +
                     QLatin1Char(')');
    }
    return Righe(linee);
}

QByteArray FileRchServer(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni)
{
    QStringList linee;
    for (const RigaVariazione &r : righe) {
        const QString codice = Codice(r);
        // An in-store weight code without a price (zeros in 7 to 12) is known to the till by its
        // first six characters.
        QString campoCodice = SenzaControllo(codice);
        if (codice.startsWith(QLatin1Char('2')) && codice.mid(6, 6) == QLatin1String("000000"))
            campoCodice = QStringLiteral("000000") + codice.left(6);
        const QString reparto = RepartoCassa(r);
        // Upper case comes before the padding because it can lengthen a text ("ß" becomes "SS"),
        // and the column must end up at exactly 20.
        const QString testo = Colonna(opzioni.soloCodice ? codice : TestoArticolo(r).toUpper(), 20);
        const QString peso =
            PesoVariabile(r) && r.peso == QLatin1String("S") ? QStringLiteral("8") : QStringLiteral("0");
        // A fixed record of 226 characters before the line end. The department appears in three
        // places, and the zero runs hold the columns between them, so a change to one width moves
        // all that follows.
        linee << QStringLiteral("0000") + Zeri(campoCodice, 12, codice, QStringLiteral("codice")) + reparto +
                     testo + QString(28, QLatin1Char('0')) + peso + QString(43, QLatin1Char('0')) +
                     Prezzo(r, opzioni.decimaliDivisa, 9, QStringLiteral("prezzo")) +
                     QString(72, QLatin1Char('0')) + reparto + QString(18, QLatin1Char('0')) + reparto +
                     QString(13, QLatin1Char('0'));
    }
    return Righe(linee);
}

QByteArray FileFasyMistral(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni)
{
    QStringList linee;
    for (const RigaVariazione &r : righe) {
        const QString codice = Codice(r);
        // Price, department and code are measured here because Colonna would cut them without a
        // word and send a wrong value. The point counts among the 10 characters: with two decimals
        // the highest price is 9999999.99.
        if (r.prezzo < 0) Troppo(codice, QStringLiteral("prezzo"), 10);
        const QString prezzo = PrezzoConPunto(r.prezzo, opzioni.decimaliDivisa);
        if (prezzo.size() > 10) Troppo(codice, QStringLiteral("prezzo"), 10);
        if (r.reparto.size() > 3) Troppo(codice, QStringLiteral("reparto"), 3);
        const QString campoCodice = SenzaControllo(codice);
        if (campoCodice.size() > 13) Troppo(codice, QStringLiteral("codice"), 13);
        // The department is `reparto`, left-aligned in 3 characters, not the two-digit
        // `repartoCassa` of the other tills. The record is 60 characters long before the line end.
        linee << QStringLiteral("54") + Colonna(campoCodice, 13) + Colonna(TestoArticolo(r).toUpper(), 21) +
                     QString(9, QLatin1Char(' ')) + Colonna(prezzo, 10) + Colonna(r.reparto, 3) +
                     QStringLiteral("9 ");
    }
    return Righe(linee);
}

QByteArray FileMettler(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni)
{
    QStringList linee;
    for (const RigaVariazione &r : righe) {
        const QString codice = Codice(r);
        // The six-digit code is split into two groups that open both records: "1234" becomes
        // "001234", then "0001" and "000234".
        const QString c = Zeri(codice, 6, codice, QStringLiteral("codice"));
        const QString a = QLatin1Char('0') + c.left(3);
        const QString b = QStringLiteral("000") + c.right(3);
        const QString testo = opzioni.soloCodice ? Taglia(codice, 14, 14) : Colonna(TestoArticolo(r), 30);
        const QString prezzo = Prezzo(r, opzioni.decimaliDivisa, 7, QStringLiteral("prezzo"));
        linee << a + b + QStringLiteral("01") + testo + QString(70, QLatin1Char(' ')) + a +
                     QStringLiteral("000F") + QString(8, QLatin1Char(' '));
        // The second record belongs to the first through the same opening groups and differs by
        // its "02". It carries the price twice, in 7 digits each time.
        linee << a + b + QStringLiteral("02") + QString(13, QLatin1Char(' ')) + QStringLiteral("00+") +
                     prezzo + QLatin1Char('+') + prezzo + QStringLiteral("+0000000+") +
                     QString(34, QLatin1Char('0')) + QLatin1Char('+') + QString(27, QLatin1Char('0')) +
                     QString(14, QLatin1Char(' '));
    }
    return Righe(linee);
}

QByteArray FileBerkelCX(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni)
{
    QStringList linee;
    for (const RigaVariazione &r : righe) {
        const QString codice = Codice(r);
        // Always the article's description: neither the receipt text nor the code-only option has
        // a say in this file.
        const QString descrizione = Colonna(r.descrizione, 26);
        const QString idArt = r.idArt.trimmed();
        // leftJustified below does not cut, so a longer value would shift the rest of the record.
        // Shorter ones are filled with zeros on the right: "123" becomes "123000000".
        if (idArt.size() > 9) Troppo(codice, QStringLiteral("codice articolo"), 9);
        // The pieces add up to 798 characters, 800 bytes with the line end. The character 0xB0 is
        // a single byte in Windows-1252, so its run keeps that length. The price uses the decimals
        // of the amounts, not those of the currency.
        linee << Zeri(codice, 6, codice, QStringLiteral("codice")) + QStringLiteral("0000") +
                     DueCifre(r.iva, codice, QStringLiteral("iva")) + QStringLiteral("0001") +
                     QString(33, QLatin1Char('0')) +
                     Prezzo(r, opzioni.decimaliImporti, 6, QStringLiteral("prezzo")) +
                     QString(14, QLatin1Char('0')) + descrizione + idArt.leftJustified(9, QLatin1Char('0')) +
                     QString(22, QLatin1Char('0')) + descrizione + QString(358, QChar(0xB0)) +
                     QString(288, QLatin1Char('0'));
    }
    return Righe(linee);
}

// Numbers the records from 1, one per line: 3 gives "0001", "0002" and "0003". Zero gives an empty
// file, and from 10000 on the number takes five digits.
QByteArray FileAggBerkelCX(int record)
{
    QStringList linee;
    for (int i = 1; i <= record; ++i)
        linee << QString::number(i).rightJustified(4, QLatin1Char('0'));
    return Righe(linee);
}

QString PercorsoAggBerkelCX(const QString &percorsoPlu)
{
    const QFileInfo info(percorsoPlu);
    // The name is put in upper case so that "arti" matches as well, and the result keeps it so:
    // "plu/arti01.dat" gives "plu/AGG01.DAT", with the folder unchanged.
    const QString nome = info.fileName().toUpper();
    if (!nome.contains(QLatin1String("ARTI")))
        throw db::Error(QStringLiteral("Il nome del file delle variazioni della bilancia (%1) deve contenere "
                                       "\"ARTI\".")
                            .arg(percorsoPlu));
    QString agg = nome;
    agg.replace(QLatin1String("ARTI"), QLatin1String("AGG"));
    const QString cartella = info.path();
    // QFileInfo::path() returns "." for a bare name, so without a slash only the new name is
    // returned.
    return percorsoPlu.contains(QLatin1Char('/')) ? cartella + QLatin1Char('/') + agg : agg;
}

QByteArray FileBerkelMX(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni,
                        VarianteBerkelMX variante)
{
    const QString esc(QChar(0x1B));
    // The file opens with this header even when there are no articles.
    QStringList linee{QStringLiteral("|01|")};
    for (const RigaVariazione &r : righe) {
        const QString codice = Codice(r);
        // Bars delimit the fields, so the description needs no padding: it is cut to 26 characters
        // and loses its outer blanks.
        const QString descrizione = r.descrizione.left(26).trimmed();
        QString linea =
            QLatin1Char('|') + Zeri(codice, 6, codice, QStringLiteral("codice")) +
            QStringLiteral("|,|00|,|00|,|00|,|00|,|00|,|0|,|") +
            Prezzo(r, opzioni.decimaliImporti, 6, QStringLiteral("prezzo")) + QStringLiteral("|,") +
            QStringLiteral(
                "|0|,|0|,|0|,|01|,|0|,|0|,|000000|,|000000|,|000|,|000|,|00|,|0|,|000000|,|000000|,|00|,"
                "|00|,|000000|,|000000|,|00|,|0000000000000|,|1|,|00|,|00|,|00|,|000|,|3|,|000|,|3|,|00|,|") +
            esc + QStringLiteral("<L>") + esc + QStringLiteral("<V>") + esc + QStringLiteral("<FA>") +
            descrizione + QStringLiteral("|,|1|");
        // The variants share the record up to this point and differ only in the tail: A adds two
        // fields, C a longer series that repeats the description, and any other variant ends here.
        if (variante == VarianteBerkelMX::A)
            linea += QStringLiteral(",|0|,|00|");
        else if (variante == VarianteBerkelMX::C)
            linea +=
                QStringLiteral(
                    ",|0|,|00|,||,||,|000000|,|0|,|0|,||,||,|0|,|0|,|0|,||,|0000|,|0000|,|0000|,|000|,"
                    "|0000|,|000|,|0000|,|000|,|0000|,|000|,|0000|,|000|,|0000|,|000|,|0000|,|0000|,|000|,"
                    "|000|,|000|,|000|,||,|") +
                descrizione + QStringLiteral("|,|0|,|0|,|000|,||,||");
        linee << linea;
    }
    return Righe(linee);
}

// Fixed content that names Command.001, the counterpart of the "|01|" header with which
// FileBerkelMX begins.
QByteArray ControlloBerkelMX()
{
    return Righe({QStringLiteral("Com-File\\Command.001"), QStringLiteral("CSV LEADING CMDinHEADER 1")});
}

// The header "|12|" matches the .012 names in ControlloTotaliBerkelMX, so the two contents have to
// change together.
QByteArray RichiestaTotaliBerkelMX()
{
    return Righe({QStringLiteral("|12|"), QStringLiteral("|1|,|1|,|999999|")});
}

QByteArray ControlloTotaliBerkelMX()
{
    // The blanks at the end of both lines are part of the content and are written out with it.
    return Righe({QStringLiteral("Com-File\\Totalcom.012 Rec-File\\Total.012 CLEAR "),
                  QStringLiteral("CSV LEADING CMDinHEADER 1 ")});
}

// One mark per till, with a blank in front and one after each: 4 tills with the range 2 to 3 give
// " 0 1 1 0 ". A reversed range marks none, and without tills only the first blank remains.
QString MascheraCasse(int casse, int dalla, int alla)
{
    QString maschera(QLatin1Char(' '));
    for (int cassa = 1; cassa <= casse; ++cassa)
        maschera += cassa >= dalla && cassa <= alla ? QStringLiteral("1 ") : QStringLiteral("0 ");
    return maschera;
}

QString ParametriDatati(const QString &parametri, const QString &data)
{
    // replace() changes the string it is called on, hence the copy. Every "%d" is replaced, and
    // parameters without one come back unchanged.
    QString riga = parametri;
    return riga.replace(QLatin1String("%d"), data);
}

} // namespace pos
