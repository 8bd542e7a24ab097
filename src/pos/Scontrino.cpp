/*
 * Turns a document already held in memory into the command lines of four till models, and a
 * deposit into those of two. The builders share one pattern: an analytic receipt walks the
 * document rows, a summary one walks the VAT rows, zero quantities or totals are passed over, and
 * the trailing lines follow the sales. Amounts go through Scalato, which makes them whole numbers
 * before they become text, and each model then adds its own separators, widths and sign marks.
 * There is no shared state, so the result depends on the arguments alone.
 */
#include "pos/Scontrino.h"

#include "app/Calcoli.h"
#include "platform/core/Mask.h"
#include "platform/core/Money.h"
#include "platform/io/FixedWidth.h"

#include <cmath>

namespace pos {

namespace {

// A whole number scaled by 10^decimals, rounded halves away from zero as every currency amount.
qint64 Scalato(double valore, int decimali)
{
    // Rounding comes first, at the currency's decimals; llround then removes the binary residue of
    // the multiplication, as 0.07 * 100 gives slightly more than 7.
    const double arrotondato = app::RoundHalfAwayFromZero(valore, decimali);
    return std::llround(arrotondato * std::pow(10.0, decimali));
}

QString Testo(const RigaDocumento &riga, const OpzioniScontrino &opzioni)
{
    // The text is returned whole; the callers cut it to their own width, 10 characters in RigheIbm
    // and 15 in RigheSid and RigheHost.
    return opzioni.testoCodice ? riga.interno : riga.descrizione;
}

// A department "as stored": empty when the VAT code gives none.
QString RepartoMemorizzato(const QVariant &reparto)
{
    // Unlike Reparto, this does not fall back to department 1. A stored "03" becomes "3", and a
    // text that is no number passes unchanged.
    if (reparto.isNull()) return {};
    bool numero = false;
    const int valore = reparto.toInt(&numero);
    return numero ? QString::number(valore) : reparto.toString();
}

// Pads to two digits but does not cut: 7 gives "07", 120 gives "120".
QString DueCifre(int numero)
{
    return QStringLiteral("%1").arg(numero, 2, 10, QLatin1Char('0'));
}

// Commas separate the fields of the command lines, so one inside a description would shift the
// fields after it.
QString SenzaVirgole(QString testo)
{
    return testo.remove(QLatin1Char(','));
}

QByteArray Byte(const QString &testo)
{
    return io::ToWindows1252(testo);
}

// The sign of the rounding is carried by the key, 8M for positive and 4M for negative, so the
// digits are written without it. With two decimals, -0.05 gives "=5H4M=" followed by the byte
// 0x17; a rounding of 0 leaves just "=" and that byte.
QByteArray Chiusura(double arrotondamento, int decimali)
{
    QString riga;
    if (arrotondamento != 0)
        riga = QStringLiteral("=") + ImportoCifre(std::fabs(arrotondamento), decimali) + QStringLiteral("H") +
               (arrotondamento > 0 ? QStringLiteral("8M") : QStringLiteral("4M"));
    return Byte(riga + QStringLiteral("=")) + QByteArray(1, '\x17');
}

} // namespace

// ---- Field encodings ---------------------------------------------------------------------------

QString ImportoCifre(double valore, int decimali)
{
    // Negative decimals count as none. Leading zeros are not kept, so 0.05 with two decimals gives
    // "5".
    return QString::number(Scalato(valore, std::max(decimali, 0)));
}

QString ImportoPunto(double valore, int decimali)
{
    decimali = std::max(decimali, 0);
    const qint64 scalato = Scalato(valore, decimali);
    if (decimali == 0) return QString::number(scalato);
    // The sign is taken from the scaled number, because the whole part loses it below one: -0.05
    // scales to -5 and gives "-0.05". A value that rounds to zero, such as -0.001, gets no minus.
    const qint64 assoluto = scalato < 0 ? -scalato : scalato;
    qint64 unita = 1;
    for (int i = 0; i < decimali; ++i)
        unita *= 10;
    return (scalato < 0 ? QStringLiteral("-") : QString()) + QString::number(assoluto / unita) +
           QLatin1Char('.') + QStringLiteral("%1").arg(assoluto % unita, decimali, 10, QLatin1Char('0'));
}

// The minus sign comes on top of the requested digits: -1.5 in 10 digits gives "-0000000150",
// eleven characters. A number with more digits than requested is not cut.
QString Centesimi(double valore, int cifre)
{
    const qint64 centesimi = Scalato(valore, 2);
    const QString testo =
        QStringLiteral("%1").arg(centesimi < 0 ? -centesimi : centesimi, cifre, 10, QLatin1Char('0'));
    return centesimi < 0 ? QStringLiteral("-") + testo : testo;
}

QString CentesimiLiberi(double valore)
{
    return Centesimi(valore, 2);
}

// A decimal comma would act as a field separator in the lines of RigheSid, so it becomes a point.
QString NumeroBreve(double valore)
{
    return FormatFloat(QStringLiteral("#####0.##"), valore).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString Sconto(double valore)
{
    return FormatFloat(QStringLiteral("######.##"), valore).replace(QLatin1Char(','), QLatin1Char('.'));
}

// The builders compare this result with 0 and with its whole part, which works because the
// rounding removes binary residue: 100 * 1.1 is slightly above 110 and becomes 110. A product
// smaller than 0.00005 counts as zero, and its row is passed over.
double Quantita(const RigaDocumento &riga)
{
    return RoundHalfEven(riga.colli * riga.confezione, 4);
}

// The value is read through its text, so " 3 " gives 3 while "2.5" falls back to 1. Zero and
// negative numbers are returned as they are.
int Reparto(const QVariant &reparto)
{
    if (reparto.isNull()) return 1;
    bool numero = false;
    const int valore = reparto.toString().trimmed().toInt(&numero);
    return numero ? valore : 1;
}

// Rounding lets net and tax that cancel out compare equal to 0 in the builders, which then leave
// the row out.
double TotaleReparto(const RigaIva &riga)
{
    return RoundHalfEven(riga.imponibileNetto + riga.imposta, 4);
}

// ---- Receipts of a document --------------------------------------------------------------------

QList<QByteArray> RigheIbm(const DocumentoScontrino &doc, const OpzioniScontrino &opzioni, bool confermato,
                           bool analitico)
{
    if (!confermato) return {};
    const int d = opzioni.decimali;
    QList<QByteArray> righe;
    if (analitico) {
        for (const RigaDocumento &riga : doc.righe) {
            const double q = Quantita(riga);
            // Rows without a positive unit price are left out too, which RigheSid, RigheHost and
            // RigheDitron do not do.
            if (q == 0 || riga.unitarioIC <= 0) continue;
            // A negative quantity is marked by the 9M prefix and then written without its sign.
            // Quantity -2 of "Pane" at 1.50, department 1, discount 10, gives
            // 9M"PANE"2*150H1R10*1M.
            QString s = q < 0 ? QStringLiteral("9M") : QString();
            s += QLatin1Char('"') + Testo(riga, opzioni).left(10).toUpper() + QLatin1Char('"');
            s += NumeroBreve(std::fabs(q)) + QLatin1Char('*');
            s += ImportoCifre(riga.unitarioIC, d) + QLatin1Char('H');
            s += QString::number(Reparto(riga.reparto)) + QLatin1Char('R');
            if (riga.sc1 > 0) s += Sconto(riga.sc1) + QStringLiteral("*1M");
            righe << Byte(s);
        }
    } else {
        for (const RigaIva &iva : doc.iva) {
            const double totale = TotaleReparto(iva);
            if (totale == 0) continue;
            // The department is written as stored, so a VAT row without one ends in a bare R. A
            // total of 12.50 for department 2 gives 1250H2R.
            righe << Byte((totale < 0 ? QStringLiteral("9M") : QString()) +
                          ImportoCifre(std::fabs(totale), d) + QLatin1Char('H') +
                          RepartoMemorizzato(iva.repIva) + QLatin1Char('R'));
        }
    }
    // A receipt without a sale is never opened on the till.
    if (righe.isEmpty()) return {};
    // The deposit already paid takes the same 9M prefix as a negative sale, and its text is padded
    // to ten characters, the width at which item texts are cut.
    if (doc.crediti > 0)
        righe << Byte(QStringLiteral("9M\"ACCONTO   \"") + ImportoCifre(doc.crediti, d) + QLatin1Char('H') +
                      QString::number(Reparto(opzioni.repartoStandard)) + QLatin1Char('R'));
    if (opzioni.idScontrino)
        righe << Byte(QLatin1Char('"') + doc.documento.toUpper() + QString::number(doc.numero) +
                      QStringLiteral("\"@"));
    // The closing has to be the last entry, since it ends the receipt with the rounding and the
    // final byte.
    righe << Chiusura(doc.arrotondamento, d);
    return righe;
}

QStringList RigheSid(const DocumentoScontrino &doc, const OpzioniScontrino &opzioni, bool confermato,
                     bool analitico)
{
    if (!confermato) return {};
    const int d = opzioni.decimali;
    QStringList righe;
    if (analitico) {
        for (const RigaDocumento &riga : doc.righe) {
            const double q = Quantita(riga);
            if (q == 0) continue;
            // Here the sign stays on the quantity: -2 of "Pane" at 1.50, department 1, gives
            // PLU,PANE,1.50,1,-2.
            righe << QStringLiteral("PLU,") + SenzaVirgole(Testo(riga, opzioni).left(15).toUpper()) +
                         QLatin1Char(',') + ImportoPunto(riga.unitarioIC, d) + QLatin1Char(',') +
                         QString::number(Reparto(riga.reparto)) + QLatin1Char(',') + NumeroBreve(q);
        }
    } else {
        for (const RigaIva &iva : doc.iva) {
            const double totale = TotaleReparto(iva);
            if (totale == 0) continue;
            // The quantity is fixed at 1, so a negative total keeps its sign in the amount:
            // REP,2,-12.50,1.
            righe << QStringLiteral("REP,") + RepartoMemorizzato(iva.repIva) + QLatin1Char(',') +
                         ImportoPunto(totale, d) + QStringLiteral(",1");
        }
    }
    if (opzioni.idScontrino)
        righe << QStringLiteral("TXT1,") + doc.documento.toUpper() + QString::number(doc.numero);
    if (doc.arrotondamento != 0) righe << QStringLiteral("SCV,") + ImportoPunto(doc.arrotondamento, d);
    // A confirmed receipt ends with this line even when no sale line was collected.
    righe << QStringLiteral("SBT");
    return righe;
}

QStringList RigheHost(const DocumentoScontrino &doc, const OpzioniScontrino &opzioni, bool confermato,
                      bool analitico)
{
    if (!confermato) return {};
    const QString inizio = QStringLiteral("PLUD,C[]:");
    QStringList righe;
    if (analitico) {
        for (const RigaDocumento &riga : doc.righe) {
            const double q = Quantita(riga);
            if (q == 0) continue;
            // Short texts are filled with spaces before the cut.
            const QString testo = SenzaVirgole(
                QString(Testo(riga, opzioni) + QString(15, QLatin1Char(' '))).left(15).toUpper());
            const qint64 pezzi = std::llround(app::RoundHalfAwayFromZero(std::fabs(q), 0));
            righe << inizio + testo + QStringLiteral(",Q") +
                         QStringLiteral("%1").arg(pezzi, 6, 10, QLatin1Char('0')) + QStringLiteral(",P") +
                         Centesimi(q > 0 ? riga.unitarioIC : std::fabs(riga.importoIC), 10) +
                         QStringLiteral(",N") + DueCifre(Reparto(riga.reparto)) +
                         (q > 0 ? QStringLiteral("    ") : QStringLiteral(",R   "));
        }
    } else {
        for (const RigaIva &iva : doc.iva) {
            const double totale = TotaleReparto(iva);
            if (totale == 0) continue;
            const QString reparto = DueCifre(Reparto(iva.repIva));
            // A department total has no Q field. Its sign is dropped from the price and shown by
            // ",R" at the end of the line.
            righe << inizio +
                         QString(QStringLiteral("REPARTO ") + reparto).leftJustified(15, QLatin1Char(' ')) +
                         QStringLiteral(",P") + Centesimi(std::fabs(totale), 10) + QStringLiteral(",N") +
                         reparto + (totale > 0 ? QStringLiteral("    ") : QStringLiteral(",R   "));
        }
    }
    // The credit goes out as one piece in the fixed department 01, told apart from a sale by the
    // ",S" ending.
    if (doc.crediti > 0)
        righe << inizio + QStringLiteral("ACCONTO        ,Q000001,P") + Centesimi(doc.crediti, 10) +
                     QStringLiteral(",N01,S   ");
    return righe;
}

QStringList RigheDitron(const DocumentoScontrino &doc, const OpzioniScontrino &opzioni, bool confermato,
                        bool analitico)
{
    // These two commands are returned even for an unconfirmed receipt, so the list is not empty in
    // that case, unlike in the other builders.
    QStringList righe{QStringLiteral("CLEAR"), QStringLiteral("CHIAVE REG")};
    if (!confermato) return righe;
    if (analitico) {
        for (const RigaDocumento &riga : doc.righe) {
            const double q = Quantita(riga);
            if (q == 0) continue;
            // A whole quantity goes out with the unit price, any other as the amount of the row
            // without QTY. So 2 at 1.50 gives ",QTY=2,PREZZO=150", while 0.35 with a row amount of
            // 3.50 gives ",PREZZO=350".
            const bool intera = q == std::trunc(q);
            QString s = QStringLiteral("VEND REP=") + QString::number(Reparto(riga.reparto));
            if (intera) s += QStringLiteral(",QTY=") + QString::number(std::llround(std::fabs(q)));
            s += QStringLiteral(",PREZZO=") +
                 CentesimiLiberi(intera ? std::fabs(riga.unitarioIC) : std::fabs(riga.importoIC));
            s += QStringLiteral(",DES='") + SenzaVirgole(Testo(riga, opzioni).toUpper()) + QLatin1Char('\'');
            // Quantity and price are written without a sign, so this word alone marks a return.
            if (q < 0) s += QStringLiteral(",RESO");
            righe << s;
        }
    } else {
        for (const RigaIva &iva : doc.iva) {
            const double totale = TotaleReparto(iva);
            if (totale == 0) continue;
            righe << QStringLiteral("VEND REP=") + QString::number(Reparto(iva.repIva)) +
                         QStringLiteral(",PREZZO=") + CentesimiLiberi(std::fabs(totale)) +
                         (totale < 0 ? QStringLiteral(",RESO") : QString());
        }
    }
    // The credit is written as a discount on the subtotal, so it follows the sales: 5.00 gives
    // SCONTO VALORE=500,SUBT.
    if (doc.crediti > 0)
        righe << QStringLiteral("SCONTO VALORE=") + CentesimiLiberi(doc.crediti) + QStringLiteral(",SUBT");
    if (opzioni.idScontrino)
        righe << QStringLiteral("CORT R1='") + doc.documento.toUpper() + QString::number(doc.numero) +
                     QLatin1Char('\'');
    righe << QStringLiteral("CHIUS T=1");
    return righe;
}

// ---- Receipts of a deposit ---------------------------------------------------------------------

QList<QByteArray> RigheAccontoIbm(double importo, const QVariant &repartoStandard)
{
    // The amount in cents as the till reads it; a fraction of a cent keeps its digits.
    const QString cifre = FormatFloat(QString(), RoundHalfEven(importo * 100, 4)).remove(QLatin1Char(','));
    // The second entry equals what Chiusura gives for a rounding of 0. A deposit of 50.00 in
    // department 1 gives "ACCONTO   "5000H1R as the first.
    return {Byte(QStringLiteral("\"ACCONTO   \"") + cifre + QLatin1Char('H') +
                 QString::number(Reparto(repartoStandard)) + QLatin1Char('R')),
            Byte(QStringLiteral("=")) + QByteArray(1, '\x17')};
}

// The same layout as the credit line of RigheHost without the ",S" mark, because here the deposit
// is taken in, not deducted. 50.00 is written as P0000005000.
QString RigaAccontoHost(double importo)
{
    return QStringLiteral("PLUD,C[]:ACCONTO        ,Q000001,P") + Centesimi(importo, 10) +
           QStringLiteral(",N01    ");
}

// The last line gets its line end too; an empty list gives empty content, not a blank line.
QByteArray FileComandi(const QStringList &righe)
{
    QByteArray file;
    for (const QString &riga : righe)
        file += io::ToWindows1252(riga) + "\r\n";
    return file;
}

} // namespace pos
