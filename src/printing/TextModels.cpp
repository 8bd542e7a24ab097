/*
 * Lays out a document as the bytes a text-mode printer receives, in fixed columns and with a
 * counted number of lines per form. For models 2, 3 and 4 one Foglio passes through header, body
 * and totals in print order, collecting the bytes and carrying the page number and the count of
 * body rows, which the body uses to break pages and pad the form. Paper position depends on
 * counting lines, so a line added or dropped in one part shifts what follows it. Buffer tables are
 * first copied into rows: item rows share one index of column names, while header, VAT and
 * due-date rows are separate hashes.
 */
#include "printing/TextModels.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/ValueText.h"
#include "platform/db/Dataset.h"
#include "platform/io/FixedWidth.h"

#include <QDate>

#include <cmath>

namespace printing {

namespace testo {

// Pads but does not cut: text longer than the width comes back whole and pushes the following
// columns to the right. Where a column needs a hard limit, callers apply Primi first.
QString Sinistra(const QString &value, int width)
{
    return value.leftJustified(width, QLatin1Char(' '));
}

QString Destra(const QString &value, int width)
{
    return value.rightJustified(width, QLatin1Char(' '));
}

QString Primi(const QString &value, int count)
{
    return value.left(count);
}

QString Importo(double value)
{
    return FormatFloat(QStringLiteral("###,###,##0.00"), value);
}

// Discounts of 10, 0 and 5 with the sign "%" give "10%+5%". Zero and negative values are skipped,
// so a row without discounts gives empty text and the caller's padding fills the column.
QString Sconti(const QList<double> &sconti, const QString &segno)
{
    QStringList parti;
    for (double sconto : sconti)
        if (sconto > 0) parti << FormatFloat(QStringLiteral("##0"), sconto) + segno;
    return parti.join(QLatin1Char('+'));
}

} // namespace testo

namespace {

using namespace testo;
using namespace Qt::StringLiterals;

// In ESC/P, SI starts condensed print, DC2 ends it and SO starts double width for the rest of the
// line. Each is one character of the string but takes no column on paper, so one placed inside a
// padded text uses up a character of its width.
const QString ESC = QStringLiteral("\x1B");
const QString SI = QStringLiteral("\x0F");
const QString SO = QStringLiteral("\x0E");
const QString DC2 = QStringLiteral("\x12");
const QString GS = QStringLiteral("\x1D");

// A negative count gives empty text, so callers can pass a computed difference, as TotaleLargo and
// Centrato do.
QString Blanks(int count)
{
    return QString(qMax(count, 0), QLatin1Char(' '));
}

// A template because header, VAT and due-date rows are QVariantHash while item rows are RigaTesto;
// both offer value(name).
template <class Riga> QString Campo(const Riga &row, const QString &name)
{
    return DayText(row.value(name));
}

// A missing column or text that is not a number reads as 0, and the layouts rely on this when they
// test a value against 0.
template <class Riga> double Numero(const Riga &row, const QString &name)
{
    return row.value(name).toDouble();
}

// The lines of one print job as the raw printer receives them: LF CR after each line, the page
// counters of the form.
class Foglio {
public:
    void Riga(const QString &text = {})
    {
        Codice(text);
        m_bytes.append("\x0A\x0D", 2);
    }
    // Zero or a negative count writes nothing, so the padding calls can pass "form lines minus
    // used lines" without a check.
    void Righe(int count)
    {
        for (int i = 0; i < count; ++i)
            Riga();
    }
    // Text in code page 1252. Most lines are plain ASCII and are copied byte by byte into the
    // one growing buffer; any other text goes through the code page's table.
    void Codice(const QString &text)
    {
        // The two extra bytes leave room for the line end that Riga appends next. Doubling the
        // capacity keeps the number of reallocations low as the stream grows line by line.
        const qsizetype start = m_bytes.size();
        const qsizetype needed = start + text.size() + 2;
        if (m_bytes.capacity() < needed) m_bytes.reserve(qMax(needed, m_bytes.capacity() * 2));
        m_bytes.resize(start + text.size());
        char *out = m_bytes.data() + start;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                // Drops what was copied so far together with the unwritten tail left by the
                // resize, then converts the whole text again. Without the truncate the line would
                // start with a partial copy of itself.
                m_bytes.truncate(start);
                m_bytes += io::ToWindows1252(text);
                return;
            }
            *out++ = char(c.unicode());
        }
    }
    void SaltoPagina() { m_bytes.append('\x0C'); }
    QByteArray Bytes() const { return m_bytes; }

    // Raised by each header function before it prints, so the first page shows 1.
    int numeroPagina = 0;
    // Items printed on the current page. The header functions set it back to 0, and the body
    // functions compare it with their limit and subtract it when padding.
    int righeCorpo = 0;

private:
    QByteArray m_bytes;
};

// VAT rows that print: taxable not 0 and a VAT code.
QList<QVariantHash> RigheIva(const DocumentoTesto &d)
{
    QList<QVariantHash> righe;
    for (const QVariantHash &row : d.iva) {
        const QVariant codice = row.value(QStringLiteral("Cod_Iva"));
        if (codice.isNull() || !codice.isValid()) continue;
        // The test is for exactly 0, so negative taxable amounts stay in the list. It looks at
        // Imponibile, although the layouts print ImponibileNetto.
        if (Numero(row, u"Imponibile"_s) == 0) continue;
        righe << row;
    }
    return righe;
}

// Colli 3 and Confezione 12 give 36. If either is missing or 0 the product is 0, which models 3
// and 4 take as the sign of a line that prints its code and description alone.
double Quantita(const RigaTesto &riga)
{
    return Numero(riga, u"Colli"_s) * Numero(riga, u"Confezione"_s);
}

// Reads Sc1 up to the given number, zeros included; Sconti drops the zeros later. Model 2 asks for
// two discounts, models 3 and 4 for four.
QList<double> ScontiRiga(const RigaTesto &riga, int quanti)
{
    QList<double> sconti;
    for (int i = 1; i <= quanti; ++i)
        sconti << riga.value(QStringLiteral("Sc%1").arg(i)).toDouble();
    return sconti;
}

// ---- Model 2 --------------------------------------------------------------------------------

void Intestazione2(Foglio &f, const DocumentoTesto &d)
{
    // Writes 17 lines whatever the document holds: absent fields leave their line in place, so the
    // body starts at the same height on each page.
    const QVariantHash &t = d.testata;
    const QVariantHash &u = d.ditta;
    ++f.numeroPagina;
    f.Riga(Blanks(72) + "Tel/Fax " + Campo(u, u"User_Telefono"_s) + "/" + Campo(u, u"User_Fax"_s));
    f.Riga(Blanks(55) + d.intestatario);
    f.Riga(Blanks(55) + Campo(t, u"Aggiuntiva"_s));
    f.Riga(Blanks(55) + Campo(t, u"Indirizzo"_s));
    f.Riga(Blanks(55) + Campo(t, u"Cap"_s) + " " + Campo(t, u"Citta"_s) + " " + Campo(t, u"Prov"_s));
    f.Riga();
    f.Riga(Blanks(55) + Campo(t, u"DestinazioneMerce"_s));
    f.Riga(Blanks(55) + Campo(t, u"DestinazioneIndirizzo"_s));
    // Blanks are appended before the cut, so the field has exactly 30 characters for a short name
    // as well as a long one. The other fields built this way in this header work alike.
    f.Riga(Blanks(3) + Primi(Campo(u, u"User_Name"_s) + Blanks(30), 30) + Blanks(3) +
           Primi("CCIAA " + Campo(u, u"User_CCIAA"_s) + Blanks(19), 19) + Campo(t, u"DestinazioneCap"_s) +
           " " + Campo(t, u"DestinazioneCitta"_s) + " " + Campo(t, u"DestinazioneProv"_s));
    f.Riga(Blanks(3) + Primi(Campo(u, u"User_Ind"_s) + "-" + Campo(u, u"User_Citta"_s) + Blanks(52), 52) +
           Blanks(18) + "Telefono " + Campo(t, u"Telefono"_s));
    f.Riga(Blanks(3) + Primi("Cod.Fisc " + Campo(u, u"User_Trib"_s) + Blanks(25), 26) + " - " +
           Primi("Part.Iva " + Campo(u, u"User_Iva"_s) + Blanks(20), 20));
    f.Riga();
    f.Riga(Sinistra(" " + Primi(Campo(t, u"IdNome"_s), 7), 9) +
           Sinistra(Primi(Campo(t, u"PartitaIva"_s), 16), 30) + Sinistra(Campo(t, u"Zona"_s), 4) +
           Sinistra(Primi(d.nomeAgente, 12), 14) + Sinistra(Primi(Campo(t, u"Tipo"_s), 10), 9) +
           Sinistra("  " + Campo(t, u"Numero"_s) + Campo(t, u"Serie"_s), 16) +
           Sinistra(Campo(t, u"Data"_s), 16) + QString::number(f.numeroPagina));
    f.Riga(Blanks(9) + Primi(Campo(t, u"CodiceFiscale"_s), 16));
    f.Riga(Blanks(65) + "I conteggi sono espressi in " + d.descrizioneDivisa);
    f.Righe(2);
    f.righeCorpo = 0;
}

void Corpo2(Foglio &f, const DocumentoTesto &d)
{
    const int limite = 30;
    for (const RigaTesto &r : d.righe) {
        // Tested before an item is printed, not after, so a document of exactly 30 items gets no
        // empty second page. With 31 items the last one opens page 2, where the new header has put
        // the counter back to 0.
        if (f.righeCorpo >= limite) {
            f.Righe(8);
            f.Riga(Blanks(88) + "**SEGUE**");
            // Model 2 ends its pages with a form feed, here and in Piede2, while models 3 and 4
            // reach the next form by writing blank lines.
            f.SaltoPagina();
            Intestazione2(f, d);
        }
        ++f.righeCorpo;
        f.Riga(" " + Sinistra(Primi(Campo(r, u"Interno"_s), 12), 12) +
               Sinistra(Primi(Campo(r, u"Descrizione"_s), 40), 40) +
               Sinistra(Primi(Campo(r, u"Um"_s), 2), 3) +
               Destra(FormatFloat(QStringLiteral("####0"), Numero(r, u"Colli"_s)), 5) +
               Destra(FormatFloat(QStringLiteral("####0.00"), Quantita(r)), 8) +
               Destra(FormatFloat(d.formatoPrezzo, Numero(r, u"UnitarioIE"_s)), 10) + Blanks(2) +
               Sinistra(Sconti(ScontiRiga(r, 2), QStringLiteral("%")), 7) +
               Destra(Importo(Numero(r, u"ImportoIE"_s)), 10) + Blanks(2) + Campo(r, u"CIva"_s));
    }
    f.Riga(Blanks(13) + "* * * * Contributo CONAI assolto * * * *");
    // Brings the body of the last page to 30 lines plus the notice above: 12 items are followed by
    // 18 blank lines, so the totals start at a fixed height.
    f.Righe(limite - f.righeCorpo);
}

void Totali2(Foglio &f, const DocumentoTesto &d)
{
    const QList<QVariantHash> righe = RigheIva(d);
    for (const QVariantHash &r : righe) {
        QString riga = Destra(Importo(Numero(r, u"ImponibileNetto"_s)), 77);
        // A rate of 0 prints the description of the VAT row in place of the percentage and the
        // tax. Totali3 makes the same choice.
        if (Numero(r, u"Iva"_s) != 0)
            riga += Destra(FormatFloat(QStringLiteral("#0"), Numero(r, u"Iva"_s)) + "%", 7) +
                    Destra(Importo(Numero(r, u"Imposta"_s)), 12);
        else
            riga += Blanks(4) + Campo(r, u"Descrizione"_s);
        f.Riga(riga);
    }
    // The VAT block takes five lines: two printed rows leave three blank ones.
    f.Righe(5 - int(righe.size()));
    const QVariantHash &t = d.testata;
    f.Riga(Destra(Importo(Numero(t, u"Imponibile"_s)), 66) + Destra(Importo(Numero(t, u"Imposta"_s)), 14));
    f.Riga(Destra(Importo(Numero(t, u"Totale"_s)), 97));
    f.Riga();
}

void Piede2(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    f.Riga(" " + FormatFloat(QStringLiteral("000"), Numero(t, u"Pagamento"_s)) + Blanks(6) +
           d.descrizionePagamento);
    f.Riga();
    f.Riga(" " + Sinistra(Campo(t, u"CausaleTrasporto"_s), 27) + Sinistra(Campo(t, u"Aspetto"_s), 35) +
           Sinistra(Campo(t, u"TrasportoMezzo"_s), 21) +
           Destra(FormatFloat(QStringLiteral("####00"), Numero(t, u"Colli"_s)), 8));
    f.Riga();
    QString trasporto =
        " " + Sinistra(Campo(t, u"InizioTrasporto"_s), 13) + Sinistra(Campo(t, u"OraTrasporto"_s), 10);
    // The carrier's data join the line just when a carrier number is set; the line itself is
    // written either way.
    if (Numero(t, u"Vettore"_s) > 0)
        trasporto +=
            d.nomeVettore + " " + Campo(t, u"IndirizzoVettore"_s) + " " + Campo(t, u"CittaVettore"_s);
    f.Riga(trasporto);
    f.Riga();
    f.Riga(Campo(t, u"Note"_s));
    f.SaltoPagina();
}

// ---- Model 3 --------------------------------------------------------------------------------

void Intestazione3(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    ++f.numeroPagina;
    // The header begins in normal pitch. On a continuation page this also ends the condensed print
    // that the body was using.
    f.Riga(DC2);
    f.Righe(3);
    f.Riga(Blanks(2) + d.intestatario);
    f.Riga(Blanks(2) + Sinistra(Campo(t, u"Aggiuntiva"_s), 45) + Blanks(4) +
           Campo(t, u"DestinazioneMerce"_s));
    f.Riga(Blanks(2) + Sinistra(Campo(t, u"Indirizzo"_s), 45) + Blanks(4) +
           Campo(t, u"DestinazioneIndirizzo"_s));
    f.Riga(Blanks(2) +
           Sinistra(Campo(t, u"Cap"_s) + " " + Campo(t, u"Citta"_s) + " " + Campo(t, u"Prov"_s), 45) +
           Blanks(4) + Campo(t, u"DestinazioneCap"_s) + " " + Campo(t, u"DestinazioneCitta"_s) + " " +
           Campo(t, u"DestinazioneProv"_s));
    f.Riga(Blanks(2) + "Telefono " + Campo(t, u"Telefono"_s));
    f.Riga(Blanks(2) + "Cellulare " + Campo(t, u"Cellulare"_s));
    f.Riga();
    QString scadenze = SI + Blanks(2);
    // At most four due dates fit the form; further ones are left out, and a shorter list ends the
    // loop early.
    for (qsizetype i = 0; i < qMin<qsizetype>(4, d.scadenze.size()); ++i) {
        const QVariantHash &s = d.scadenze.at(i);
        scadenze +=
            Sinistra(Campo(s, u"Scadenza"_s) + "   " +
                         FormatFloat(QStringLiteral("###,###,###0.00"), Numero(s, u"Importo"_s)) + ";  ",
                     23);
    }
    // The due dates on the left are condensed; DC2 returns to normal pitch for the date, number
    // and page on the same line.
    f.Riga(Sinistra(scadenze, 74) + DC2 + Blanks(26) + Sinistra(Campo(t, u"Data"_s), 12) + Blanks(4) +
           Sinistra(Campo(t, u"Numero"_s) + Campo(t, u"Serie"_s), 8) + QString::number(f.numeroPagina));
    f.Riga();
    // Without a VAT number the fiscal code takes its place in the same box.
    const QString partitaIva =
        Campo(t, u"PartitaIva"_s).isEmpty() ? Campo(t, u"CodiceFiscale"_s) : Campo(t, u"PartitaIva"_s);
    f.Riga(Sinistra(SI + Blanks(2) + Primi(Campo(t, u"IdNome"_s), 7), 13) + Sinistra(d.nomeAgente, 8) +
           Blanks(24) + DC2 + Blanks(13) + Sinistra(Primi(partitaIva, 16), 16) + Blanks(22) +
           Campo(t, u"CausaleTrasporto"_s));
    f.Riga();
    f.Riga(" " + d.descrizionePagamento);
    f.Riga();
    // Switches to condensed print for the item rows and completes the 18 lines of this header.
    f.Riga(SI);
    f.righeCorpo = 0;
}

void Corpo3(Foglio &f, const DocumentoTesto &d)
{
    const int limite = 28;
    for (const RigaTesto &r : d.righe) {
        if (f.righeCorpo >= limite) {
            // These 38 lines stand in for the closing lines, totals and foot of a last page. With
            // 18 header lines and 28 items the form is 84 lines; a last page reaches the same 84
            // with 18 header, 30 body, 14 totals and 22 foot lines, given up to 27 items and four
            // VAT rows. There is no form feed, so a change in any of these counts must be balanced
            // elsewhere or the next form prints out of place.
            f.Righe(12);
            f.Riga(Blanks(120) + "**SEGUE**");
            f.Righe(25);
            Intestazione3(f, d);
        }
        ++f.righeCorpo;
        const QString codice = d.codiceEan ? Campo(r, u"Ean"_s) : Campo(r, u"Interno"_s);
        QString riga = " " + Sinistra(Primi(codice, 16), 16) +
                       Sinistra(Primi(Campo(r, u"DescrizioneEstesa"_s), 50), 50) + Blanks(9);
        const double quantita = Quantita(r);
        // A row whose quantity is not positive prints as code and description alone, without unit,
        // price or amount. It still counts as a body row.
        if (quantita > 0) {
            riga += Sinistra(d.imballi.value(r.value(QStringLiteral("Cod_Imb")).toInt()), 3) +
                    Destra(FormatFloat(QStringLiteral("###00"), Numero(r, u"Colli"_s)), 6) +
                    Destra(FormatFloat(QStringLiteral("####0.00"), quantita), 12) + "   " +
                    Primi(Campo(r, u"Um"_s), 2) + Blanks(5) +
                    Destra(FormatFloat(QStringLiteral("###,##0.000"), Numero(r, u"UnitarioIE"_s)), 10) +
                    Blanks(5) + Sinistra(Sconti(ScontiRiga(r, 4), QStringLiteral("%")), 16) +
                    Destra(Importo(Numero(r, u"ImportoIE"_s)), 15) + Blanks(3) + Campo(r, u"CIva"_s);
        }
        f.Riga(riga);
    }
    // Items and blanks together make 27 lines, and the notice and two blank lines bring the body
    // to 30: 20 items are followed by 7 blank lines.
    f.Righe(27 - f.righeCorpo);
    f.Riga(Blanks(18) + "* * * * CONTRIBUTO AMBIENTALE CONAI ASSOLTO * * * *");
    f.Righe(2);
}

void Totali3(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    f.Riga(Destra(Importo(Numero(t, u"Lordo"_s)), 25) +
           Destra(FormatFloat(QStringLiteral("##0.00"), Numero(t, u"Sc2"_s)), 17) +
           Destra(Importo(Numero(t, u"ScCassa"_s)), 30) + Destra(Importo(Numero(t, u"Spesa1"_s)), 30) +
           Destra(Importo(Numero(t, u"Spesa2"_s)), 28) + Destra(Importo(Numero(t, u"Spesa3"_s)), 28));
    f.Righe(2);
    const QList<QVariantHash> righe = RigheIva(d);
    for (const QVariantHash &r : righe) {
        QString riga =
            Destra(Campo(r, u"IdIva"_s), 52) + Destra(Importo(Numero(r, u"ImponibileNetto"_s)), 25);
        if (Numero(r, u"Iva"_s) != 0)
            riga += Destra(FormatFloat(QStringLiteral("#0"), Numero(r, u"Iva"_s)) + "%", 7) +
                    Destra(Importo(Numero(r, u"Imposta"_s)), 15);
        else
            riga += Blanks(4) + Campo(r, u"Descrizione"_s);
        f.Riga(riga);
    }
    // Keeps the VAT block at four lines, so that one row is followed by three blank ones.
    f.Righe(4 - int(righe.size()));
    f.Riga(Destra(FormatFloat(QStringLiteral("####00"), Numero(t, u"Colli"_s)), 8) + Blanks(22) +
           Sinistra(Campo(t, u"TrasportoMezzo"_s), 12) + Destra(Importo(Numero(t, u"Imponibile"_s)), 35) +
           Destra(Importo(Numero(t, u"Imposta"_s)), 22));
    f.Riga();
    // Without a carrier the lines below are still written, empty or with the transport data alone,
    // so the count of lines does not change.
    const bool vettore = Numero(t, u"Vettore"_s) >= 1;
    f.Riga(vettore ? " " + d.nomeVettore : QString());
    f.Riga(vettore ? " " + Campo(t, u"IndirizzoVettore"_s) : QString());
    // DC2 stands outside the padded texts, so it takes none of their width; the total after it
    // prints in normal pitch.
    f.Riga(Sinistra(vettore ? " " + Campo(t, u"CittaVettore"_s) : QStringLiteral(" "), 50) +
           Sinistra(Campo(t, u"InizioTrasporto"_s), 16) + Sinistra(Campo(t, u"OraTrasporto"_s), 13) + DC2 +
           Destra(Importo(Numero(t, u"Totale"_s)), 35));
    f.Riga();
    f.Riga(" " + Campo(t, u"Note"_s));
}

void Piede3(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    f.Righe(6);
    // Repeats the customer, date, number and total in the lower part of the form. SI and DC2 are
    // inside the padded text, so they use 2 of the 13 characters and 11 columns show on paper.
    f.Riga(Sinistra(SI + " " + Primi(Campo(t, u"IdNome"_s), 7) + DC2, 13) +
           Sinistra(Primi(d.intestatario, 35), 35) + Blanks(3) + Sinistra(Campo(t, u"Data"_s), 12) +
           Blanks(4) + Sinistra(Campo(t, u"Numero"_s) + Campo(t, u"Serie"_s), 8) +
           Destra(Importo(Numero(t, u"Totale"_s)), 20));
    f.Riga(Blanks(8) + Campo(t, u"Aggiuntiva"_s));
    f.Riga(Blanks(8) + Campo(t, u"Indirizzo"_s));
    f.Riga(Blanks(8) + Campo(t, u"Cap"_s) + " " + Campo(t, u"Citta"_s) + " " + Campo(t, u"Prov"_s));
    f.Riga(Sinistra(SI + " " + Primi(d.nomeAgente, 7) + DC2, 11) + "Telefono " + Campo(t, u"Telefono"_s));
    // Completes the 84 lines of the form, so the next header starts at the top of a new one.
    f.Righe(11);
}

// ---- Model 4 --------------------------------------------------------------------------------

void Intestazione4(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    ++f.numeroPagina;
    // Eight blank lines skip the top of the form. The header takes 18 lines in all, a count the
    // page break in Corpo4 depends on.
    f.Righe(8);
    f.Riga(Sinistra(Blanks(17) + Campo(t, u"IdNome"_s), 30) + Blanks(10) + Sinistra(d.intestatario, 40) +
           Blanks(15) + Sinistra(Campo(t, u"Numero"_s) + "/" + Campo(t, u"Serie"_s), 15) + Blanks(10) +
           Sinistra(Campo(t, u"Data"_s), 12));
    f.Riga(Blanks(40) + Sinistra(Campo(t, u"Aggiuntiva"_s), 40) + Blanks(15) + Campo(t, u"Tipo"_s));
    f.Riga(Blanks(40) + Campo(t, u"Indirizzo"_s));
    f.Riga(Blanks(40) + Campo(t, u"Cap"_s) + " " + Campo(t, u"Citta"_s) + " " + Campo(t, u"Prov"_s));
    f.Righe(3);
    f.Riga(Blanks(4) + Sinistra(Primi(Campo(t, u"PartitaIva"_s), 16), 16) + Blanks(12) +
           Sinistra(Primi(Campo(t, u"CodiceFiscale"_s), 16), 25) + Blanks(15) +
           Sinistra(Primi(d.descrizionePagamento, 25), 25) + Blanks(10) + Primi(d.nomeAgente, 10));
    f.Righe(2);
    f.righeCorpo = 0;
}

void Corpo4(Foglio &f, const DocumentoTesto &d)
{
    const int limite = 16;
    for (const RigaTesto &r : d.righe) {
        if (f.righeCorpo >= limite) {
            // Fills the form to 66 lines: 18 of header, 16 items and these 32. A last page gets
            // there with 18 header, 17 body and 31 totals lines, given up to 14 items and five VAT
            // rows. As in model 3, no form feed corrects a wrong count.
            f.Righe(2);
            f.Riga(Blanks(120) + "**SEGUE**");
            f.Righe(29);
            Intestazione4(f, d);
        }
        ++f.righeCorpo;
        QString riga = Sinistra(Primi(Campo(r, u"Interno"_s), 8), 8) +
                       Sinistra(Primi(Campo(r, u"DescrizioneEstesa"_s), 50), 50);
        const double quantita = Quantita(r);
        // Unlike model 3, a negative quantity prints its figures too; just a quantity of 0 leaves
        // the code and description alone.
        if (quantita != 0) {
            riga += Destra(FormatFloat(QStringLiteral("###00.00"), Numero(r, u"Colli"_s)), 9) +
                    Destra(FormatFloat(QStringLiteral("###00.00"), Numero(r, u"Confezione"_s)), 9) +
                    Destra(FormatFloat(QStringLiteral("####0.00"), quantita), 9) + Blanks(6) +
                    Destra(FormatFloat(QStringLiteral("###,##0.00"), Numero(r, u"UnitarioIE"_s)), 10) +
                    Blanks(3) + Sinistra(Sconti(ScontiRiga(r, 4), QString()), 12) +
                    Destra(Importo(Numero(r, u"ImportoIE"_s)), 18) + Blanks(3) + Campo(r, u"CIva"_s);
        }
        f.Riga(riga);
    }
    const QVariantHash &t = d.testata;
    const double spesa = Numero(t, u"Spesa1"_s);
    // The expense prints like an item: 1 in the Colli, Confezione and quantity columns, with the
    // same amount as unit price and as total. For 15 the row shows 1, 1, 1, 15 and 15. When there
    // is no expense the other branch writes a blank line, so the padding below holds in both
    // cases.
    if (spesa > 0) {
        f.Riga(Blanks(8) + Sinistra(Primi(d.descrizioneSpesa1, 50), 50) +
               Destra(FormatFloat(QStringLiteral("###00.00"), 1), 9).repeated(2) +
               Destra(FormatFloat(QStringLiteral("####0.00"), 1), 9) + Blanks(6) +
               Destra(FormatFloat(QStringLiteral("###,##0.00"), spesa), 10) + Blanks(3) + Blanks(12) +
               Destra(Importo(spesa), 18) + Blanks(3) + Campo(t, u"IvaSpesa1"_s));
    } else {
        f.Riga();
    }
    // Items and blanks make 14 lines; with the expense line, the notice and one blank the body
    // takes 17. Ten items are followed by four blank lines.
    f.Righe(14 - f.righeCorpo);
    f.Riga(Blanks(18) + "* * * * CONTRIBUTO AMBIENTALE CONAI ASSOLTO * * * *");
    f.Riga();
}

// An amount that fills `width` columns with the double-width switch just before it.
QString TotaleLargo(double totale, int width)
{
    // The blanks are counted on the amount's characters: 8 characters in a width of 25 get 17
    // blanks before them. On paper each double-width character takes two columns, so the printed
    // amount reaches further right than the width suggests.
    const QString importo = Importo(totale);
    return Blanks(width - int(importo.size())) + SO + importo + SI;
}

void Totali4(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    const QList<QVariantHash> righe = RigheIva(d);
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const QVariantHash &r = righe.at(i);
        // At a rate of 0 the description, cut to 15 characters, takes the place of the percentage;
        // the tax column is still printed.
        const QString aliquota = Numero(r, u"Iva"_s) != 0
                                     ? FormatFloat(QStringLiteral("#0"), Numero(r, u"Iva"_s))
                                     : Primi(Campo(r, u"Descrizione"_s), 15);
        QString riga = Sinistra(aliquota, 15) + Destra(Importo(Numero(r, u"ImponibileNetto"_s)), 15) +
                       Destra(Importo(Numero(r, u"Imposta"_s)), 30);
        // The document totals sit on the same line as the first VAT row, to its right, so they
        // must not be repeated for the others.
        if (i == 0)
            riga += Destra(Importo(Numero(t, u"Imponibile"_s)), 25) +
                    Destra(Importo(Numero(t, u"Imposta"_s)), 20) + TotaleLargo(Numero(t, u"Totale"_s), 25);
        f.Riga(riga);
    }
    f.Righe(5 - int(righe.size()));
    f.Riga(Campo(t, u"CausaleTrasporto"_s) + Blanks(50) + Campo(t, u"DestinazioneMerce"_s) + " " +
           Campo(t, u"DestinazioneIndirizzo"_s) + " " + Campo(t, u"DestinazioneCap"_s) + " " +
           Campo(t, u"DestinazioneCitta"_s) + " " + Campo(t, u"DestinazioneProv"_s));
    f.Righe(2);
    const QString mezzo = Campo(t, u"TrasportoMezzo"_s);
    // The choice is marked by an X at character 2, 17 or 41 of the line. The comparison is exact,
    // and any other text leaves the line without a mark.
    QString segno;
    if (mezzo == QLatin1String("Mittente"))
        segno = QStringLiteral(" X");
    else if (mezzo == QLatin1String("Destinatario"))
        segno = Blanks(16) + "X";
    else if (mezzo == QLatin1String("Vettore"))
        segno = Blanks(40) + "X";
    f.Riga(Sinistra(segno, 40) + Destra(Campo(t, u"InizioTrasporto"_s), 46) +
           Destra(Campo(t, u"OraTrasporto"_s), 35));
    f.Riga();
    f.Riga(Sinistra(Campo(t, u"Aspetto"_s), 80) +
           FormatFloat(QStringLiteral("#####0"), Numero(t, u"Colli"_s)));
    f.Riga();
    // Here the carrier's lines depend on the transport text, not on the Vettore number that models
    // 2 and 3 test. Both lines are written in either case to keep the count.
    const bool vettore = mezzo == QLatin1String("Vettore");
    f.Riga(vettore ? d.nomeVettore : QString());
    f.Riga(vettore ? Campo(t, u"IndirizzoVettore"_s) + " " + Campo(t, u"CittaVettore"_s) : QString());
    f.Riga();
    f.Riga(Campo(t, u"Note"_s));
    f.Righe(2);
    // The lower part of the form repeats the customer, number, date and total. The blank lines at
    // the end complete the 31 lines of this block and bring the paper to the next form.
    f.Riga(Blanks(13) + Sinistra(d.intestatario, 75) + Campo(t, u"Indirizzo"_s));
    f.Riga();
    f.Riga(Blanks(28) + Sinistra(Campo(t, u"Numero"_s) + "/" + Campo(t, u"Serie"_s), 25) + Blanks(8) +
           Sinistra(Campo(t, u"Data"_s), 12) + TotaleLargo(Numero(t, u"Totale"_s), 35));
    f.Righe(10);
}

// ---- Receipt ------------------------------------------------------------------------------

QString Centrato(const QString &text)
{
    // Half of the free part of a 40-column line. With 15 characters the half is 12.5 and gives 12
    // blanks; with 13 it is 13.5 and gives 14. Text longer than 40 characters gives a negative
    // count, hence no blanks.
    const int blanks = int(std::nearbyint((40.0 - double(text.size())) / 2.0)); // halves to even
    return Blanks(blanks) + text;
}

} // namespace

RigaTesto::RigaTesto(const QVariantHash &valori)
{
    auto colonne = std::make_shared<QHash<QString, int>>();
    for (auto it = valori.cbegin(); it != valori.cend(); ++it) {
        // The position is taken before the value is appended, so the first name maps to 0. A row
        // built this way has an index of its own, while RigheTesto gives one index to all its
        // rows.
        colonne->insert(it.key(), int(m_valori.size()));
        m_valori << it.value();
    }
    m_colonne = std::move(colonne);
}

RigaTesto::RigaTesto(std::shared_ptr<const QHash<QString, int>> colonne, QVariantList valori)
    : m_colonne(std::move(colonne)), m_valori(std::move(valori))
{
}

// An unknown name, or a row without an index, gives an invalid QVariant instead of an error; read
// as a number it is 0. The -1 tells a missing name from the column at position 0.
QVariant RigaTesto::value(const QString &nome) const
{
    if (!m_colonne) return {};
    const int i = m_colonne->value(nome, -1);
    return i < 0 ? QVariant() : m_valori.at(i);
}

QVariant &RigaTesto::operator[](const QString &nome)
{
    const int i = m_colonne ? m_colonne->value(nome, -1) : -1;
    if (i >= 0) return m_valori[i];
    // The index may be shared with other rows, so a new name goes into a copy and the other rows
    // keep theirs unchanged. Adding names costs a copy of the index each time.
    auto colonne = m_colonne ? std::make_shared<QHash<QString, int>>(*m_colonne)
                             : std::make_shared<QHash<QString, int>>();
    colonne->insert(nome, int(m_valori.size()));
    m_colonne = std::move(colonne);
    m_valori << QVariant();
    // The reference points into the row's own list; adding another name can move the list and
    // leave it dangling, so it should be used at once.
    return m_valori.last();
}

QList<RigaTesto> RigheTesto(db::Dataset &table)
{
    auto colonne = std::make_shared<QHash<QString, int>>();
    const int campi = table.FieldCount();
    for (int i = 0; i < campi; ++i)
        colonne->insert(table.FieldAt(i).FieldName(), i);
    // Made const before it is shared, since each row holds the same index. The values of a row
    // must be appended in the same field order, because names are found by position alone.
    const std::shared_ptr<const QHash<QString, int>> indice = std::move(colonne);
    QList<RigaTesto> righe;
    for (table.First(); !table.Eof(); table.Next()) {
        QVariantList valori;
        valori.reserve(campi);
        for (int i = 0; i < campi; ++i)
            valori << table.FieldAt(i).Value();
        righe << RigaTesto(indice, std::move(valori));
    }
    // Back to the first record, so a later reader of the table does not find it at its end. The
    // position the caller had before is not kept.
    table.First();
    return righe;
}

// Each row carries its own column names, which costs more memory than the shared index of
// RigheTesto but gives independent hashes. An empty table gives an empty list.
QList<QVariantHash> RigheBuffer(db::Dataset &table)
{
    QList<QVariantHash> righe;
    const int campi = table.FieldCount();
    for (table.First(); !table.Eof(); table.Next()) {
        QVariantHash riga;
        riga.reserve(campi);
        for (int i = 0; i < campi; ++i) {
            const db::Field &field = table.FieldAt(i);
            riga.insert(field.FieldName(), field.Value());
        }
        righe << riga;
    }
    table.First();
    return righe;
}

QByteArray StreamModello2(const DocumentoTesto &documento)
{
    Foglio f;
    // In ESC/P, ESC M selects 12 characters per inch and ESC @ at the end resets the printer, so
    // the pitch does not carry over to the next job.
    f.Codice(ESC + "M");
    Intestazione2(f, documento);
    Corpo2(f, documento);
    Totali2(f, documento);
    Piede2(f, documento);
    f.Codice(ESC + "@");
    return f.Bytes();
}

QByteArray StreamModello3(const DocumentoTesto &documento)
{
    Foglio f;
    f.Codice(ESC + "M");
    Intestazione3(f, documento);
    Corpo3(f, documento);
    Totali3(f, documento);
    Piede3(f, documento);
    f.Codice(ESC + "@");
    return f.Bytes();
}

QByteArray StreamModello4(const DocumentoTesto &documento)
{
    Foglio f;
    // Model 4 prints condensed from the start, and TotaleLargo sends SI again after its wide
    // amount. There is no separate foot step: Totali4 writes the form to its end.
    f.Codice(SI);
    Intestazione4(f, documento);
    Corpo4(f, documento);
    Totali4(f, documento);
    f.Codice(ESC + "@");
    return f.Bytes();
}

// One continuous strip of 40 columns, without pages or row limits: texts of 30 characters and
// amounts of 10 share a line. Size commands are written outside the padded texts, so they take
// nothing from the column widths.
QByteArray StreamScontrino(const DocumentoTesto &d, const OpzioniScontrino &opzioni)
{
    const QVariantHash &t = d.testata;
    const QString divisa = Campo(t, u"Divisa"_s);
    const QString grande = GS + "!1";
    const QString normale = GS + "!0";
    Foglio f;
    f.Riga();
    f.Riga(grande);
    f.Riga(Centrato(Campo(d.ditta, u"User_Name"_s)));
    f.Riga(normale + Centrato(Campo(d.ditta, u"User_Ind"_s)));
    f.Riga(Centrato(Campo(d.ditta, u"User_Citta"_s)));
    f.Riga();
    f.Riga(QStringLiteral("     * * * SCONTRINO NON FISCALE * * *"));
    f.Riga();
    f.Riga(Destra(divisa, 40));
    for (const RigaTesto &r : d.righe) {
        const double quantita = Numero(r, u"TotaleQuantita"_s);
        // A quantity above 1 gets a line of its own with the unit price, ahead of the item. For 1
        // or less the item line with its amount stands alone.
        if (quantita > 1)
            f.Riga(Blanks(6) + FormatFloat(QStringLiteral("###0.00"), quantita) + " X " +
                   FormatFloat(QStringLiteral("###,##0.000"), Numero(r, u"UnitarioIC"_s)));
        // Trimmed before the cut to 30, so leading blanks do not use up the room for the name or
        // code.
        const QString articolo =
            (opzioni.codice ? Campo(r, u"Interno"_s) : Campo(r, u"Descrizione"_s)).trimmed().toUpper();
        f.Riga(Sinistra(Primi(articolo, 30), 30) +
               Destra(FormatFloat(QStringLiteral("###,###,##0.00"), Numero(r, u"ImportoIC"_s)), 10));
    }
    f.Riga(grande + Sinistra("TOTALE " + divisa, 30) +
           Destra(FormatFloat(QStringLiteral("###,###,##0.00"), Numero(t, u"Totale"_s)), 10));
    f.Riga(normale);
    if (opzioni.idScontrino)
        f.Riga(ValueText(opzioni.adesso, QStringLiteral("dd/mm/yyyy hh:nn:ss")) + Blanks(8) +
               Campo(t, u"Documento"_s).toUpper() + Campo(t, u"Numero"_s));
    f.Riga(grande);
    f.Riga(QStringLiteral("           ARRIVEDERCI E GRAZIE"));
    f.Riga(normale);
    f.Riga(QStringLiteral("                 RIEPILOGO"));
    f.Riga(Destra(divisa, 40));
    for (const QVariantHash &r : RigheIva(d)) {
        // RigheIva drops rows without a code; this also drops codes of 0 or below.
        if (r.value(QStringLiteral("Cod_Iva")).toInt() <= 0) continue;
        // The summary shows taxable and tax in one figure: 100 and 22 print as 122.
        f.Riga(Sinistra(Primi(Campo(r, u"Descrizione"_s), 30), 30) +
               Destra(FormatFloat(QStringLiteral("###,###,##0.00"),
                                  Numero(r, u"ImponibileNetto"_s) + Numero(r, u"Imposta"_s)),
                      10));
    }
    // Feeds the last text clear of the printer head before ESC i, the paper cut in ESC/POS.
    f.Righe(8);
    f.Codice(ESC + "i");
    return f.Bytes();
}

} // namespace printing
