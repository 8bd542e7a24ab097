/*
 * Turns sales documents into fixed-width records for one of three accounting formats. The free
 * functions supply the SQL and load a document, its tax lines and its due-date flag; an
 * EsportaRegistro then lays each document out in the format chosen at construction. Records
 * collect in memory, one buffer per output file, and reach the disk together through Scrivi after
 * the documents have been added. Each record passes through Accoda, which refuses a value too wide
 * for its field. Amounts are written without a sign, so the layouts express it through separate
 * letters or the document type.
 */
#include "bookkeeping/EsportaRegistro.h"

#include "app/Calcoli.h"
#include "bookkeeping/RegistriIva.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <cmath>

namespace bookkeeping {

namespace {

using io::FixedRecord;

// Appended after each record as bytes, so it does not count in the field widths.
const char *const kCrLf = "\r\n";

QString Campo(const db::Dataset &rows, const char *name)
{
    return rows.FieldByName(QLatin1String(name)).AsString();
}

// Amounts stay doubles as the query computed them; rounding to cents is left to Centesimi.
double Importo(const db::Dataset &rows, const char *name)
{
    return rows.FieldByName(QLatin1String(name)).AsFloat();
}

// The VAT number taken as a number; one that is not a number gives 0 (eleven zeros).
qint64 PartitaIvaNumerica(const QString &partIva)
{
    bool number = false;
    // Leading zeros vanish in the number and come back when Digits pads to the field width:
    // "01234567890" becomes 1234567890 and is written with eleven digits again. A number with a
    // country prefix does not parse and gives 0.
    const qint64 value = partIva.trimmed().toLongLong(&number);
    return number && value >= 0 ? value : 0;
}

// Same rule as for the VAT number: "00184" becomes 184 and is padded back to five digits, while an
// empty code or one with letters gives 0.
qint64 CapNumerico(const QString &cap)
{
    bool number = false;
    const qint64 value = cap.trimmed().toLongLong(&number);
    return number && value >= 0 ? value : 0;
}

// A fiscal code starting with a letter (or anything at or above "A") is a person's.
bool CodiceFiscalePersona(const QString &codFisc)
{
    return !codFisc.isEmpty() && codFisc.at(0) >= QLatin1Char('A');
}

QString Nome50(const DocumentoEsportato &d)
{
    return d.nominativo.trimmed() + QLatin1Char(' ') + d.aggiuntiva;
}

// The date parts the formats take from the document date.
QString Ggmmaaaa(const QDate &date)
{
    // 5 March 2024 gives 05032024 here, 240305 from Aammgg and 24 from Aa.
    return date.toString(QStringLiteral("ddMMyyyy"));
}
QString Aammgg(const QDate &date)
{
    return date.toString(QStringLiteral("yyMMdd"));
}
QString Aa(const QDate &date)
{
    return date.toString(QStringLiteral("yy"));
}

// Writes the amount in cents and drops the sign, so a caller that needs the sign must write it
// separately: -12.30 in nine places gives 000001230. Returning the record keeps the call
// chainable.
FixedRecord &Cents(FixedRecord &record, double amount, int width, const QString &field)
{
    return record.Digits(Centesimi(amount), width, field);
}

// These names end up in the message that Accoda builds when a value does not fit, so they are
// texts for the user.
const QString kProgressivo = QStringLiteral("progressivo documento");
const QString kRiga = QStringLiteral("progressivo riga Iva");
const QString kCodiceCliente = QStringLiteral("Codice Cliente");
const QString kCodiceFiscale = QStringLiteral("Codice Fiscale");
const QString kPartitaIva = QStringLiteral("Partita Iva");
const QString kCap = QStringLiteral("Cap");
const QString kData = QStringLiteral("Data Documento");

// The customer's fiscal code, VAT number and name that open the records of the tax lines and movements.
FixedRecord &Soggetto(FixedRecord &record, const DocumentoEsportato &d)
{
    // The three fields take 16 + 11 + 50 = 77 characters.
    return record.Code(d.codFisc, 16, kCodiceFiscale).Code(d.partIva, 11, kPartitaIva).Text(Nome50(d), 50);
}

} // namespace

std::optional<FormatoEsportazione> FormatoDaTipo(const QString &esportaTipo)
{
    // The comparison is exact, case included: "sispac" matches nothing and gives no format.
    if (esportaTipo == QLatin1String("Sispac")) return FormatoEsportazione::Sispac;
    if (esportaTipo == QLatin1String("Global")) return FormatoEsportazione::Global;
    if (esportaTipo == QLatin1String("TeamSystem")) return FormatoEsportazione::TeamSystem;
    return std::nullopt;
}

QStringList SqlDocumentiEsportati()
{
    // The pieces form one statement, and DocumentoCorrente reads its columns by these names, so an
    // alias cannot change alone. Amounts are multiplied by the currency rate and by the reversed
    // sign value: 100 at rate 1 with valore -1 comes out as +100. The period filters on the
    // registration date with both ends included, while the order follows the document date, so a
    // document dated before the period can appear.
    return {
        QStringLiteral(
            "select f.datadoc,f.numdoc,p.descrizione,(f.imponibile*d.cambio*s.valore*-1) as "
            "imponibile,(f.imposta*d.cambio*s.valore*-1) as imposta,(f.esenti*d.cambio*s.valore*-1) as "
            "esenti,(f.totale*d.cambio*s.valore*-1) as "
            "totale,c.nominativo,f.serieprima,c.cod_fisc,c.part_iva,c.indirizzo,c.cap,c.aggiuntiva,c.citta,"
            "c.id_cli,f.tipodoc,c.cod_cli,f.serie,c.prov"),
        QStringLiteral("from fatture f,primanota p,divise d,registro r,clienti c,segni s"),
        QStringLiteral("where (f.tipodoc='Fattura' or f.tipodoc='Nota di Credito') and f.soggetto='Clienti' "
                       "and f.serieprima=p.serieprima and r.protocollo=p.protocollo and r.divisa=d.div and "
                       "c.cod_cli=p.cod_sub and p.segno=s.segno"),
        QStringLiteral("and r.datareg>=:Inizio and r.datareg<=:fine"),
        QStringLiteral("order by datadoc,numdoc")};
}

// The stored tax lines, signed as the document stands in the sales register: a credit note's
// lines are negative.
QStringList SqlRigheIva()
{
    // An SQL expression spliced in as text; arg() replaces both %1 markers with it. It may use
    // only the table aliases that this statement declares.
    const QString segno = SegnoRegistro();
    return {
        QStringLiteral(
            "select (e.imponibile*%1) as imponibile,(e.imposta*%1) as imposta,i.contabile,i.ali_iva")
            .arg(segno),
        QStringLiteral("from erario e,iva i,fatture f,primanota p,segni s"),
        QStringLiteral("where e.cod_iva=i.cod_iva and e.serieprima=:Rif and f.serieprima=e.serieprima and "
                       "p.serieprima=f.serieprima and p.segno=s.segno")};
}

// Reads the row the dataset stands on without moving it. The tax lines and the due-date flag are
// not filled here: they come from RigheIva and ConScadenze and must be set before the document is
// passed to Aggiungi.
DocumentoEsportato DocumentoCorrente(const db::Dataset &q)
{
    DocumentoEsportato d;
    d.dataDoc = q.FieldByName(QStringLiteral("DATADOC")).AsDateTime().date();
    d.numDoc = q.FieldByName(QStringLiteral("NUMDOC")).AsLargeInt();
    d.tipoDoc = Campo(q, "TIPODOC");
    d.serie = Campo(q, "SERIE");
    d.serieprima = q.FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    d.imponibile = Importo(q, "IMPONIBILE");
    d.imposta = Importo(q, "IMPOSTA");
    d.esenti = Importo(q, "ESENTI");
    d.totale = Importo(q, "TOTALE");
    d.codCli = q.FieldByName(QStringLiteral("COD_CLI")).AsInteger();
    d.idCli = Campo(q, "ID_CLI");
    d.nominativo = Campo(q, "NOMINATIVO");
    d.aggiuntiva = Campo(q, "AGGIUNTIVA");
    d.codFisc = Campo(q, "COD_FISC");
    d.partIva = Campo(q, "PART_IVA");
    d.indirizzo = Campo(q, "INDIRIZZO");
    d.cap = Campo(q, "CAP");
    d.citta = Campo(q, "CITTA");
    d.prov = Campo(q, "PROV");
    return d;
}

QList<RigaIvaEsportata> RigheIva(db::Query &righeIva, int serieprima)
{
    // The query is reused from document to document, so it is closed before the parameter changes
    // and again after reading. A document without tax lines gives an empty list.
    righeIva.Close();
    righeIva.ParamByName(QStringLiteral("Rif")).SetValue(serieprima);
    righeIva.Open();
    QList<RigaIvaEsportata> righe;
    // The values are positional: taxable amount, tax, accounting code, rate. They must follow the
    // order of the fields in RigaIvaEsportata.
    for (righeIva.First(); !righeIva.Eof(); righeIva.Next())
        righe << RigaIvaEsportata{Importo(righeIva, "IMPONIBILE"), Importo(righeIva, "IMPOSTA"),
                                  Campo(righeIva, "CONTABILE"), Importo(righeIva, "ALI_IVA")};
    righeIva.Close();
    return righe;
}

bool ConScadenze(db::Database &database, int serieprima)
{
    // One row is enough to answer, hence "first 1"; without a row the value is null and the result
    // false.
    return !database
                .SelectValue(QStringLiteral("select first 1 seriescad from scadenze where serieprima = ?"),
                             {serieprima})
                .isNull();
}

qint64 Centesimi(double amount)
{
    // The last step rounds instead of casting because the product can fall just short of the
    // integer: 1.15 * 100 is 114.99999999999999 in a double, which a cast would cut to 114. Both
    // 1.15 and -1.15 give 115.
    return std::llround(app::RoundHalfAwayFromZero(std::fabs(amount), 2) * 100);
}

// --- EsportaRegistro --------------------------------------------------------------------------------

EsportaRegistro::EsportaRegistro(FormatoEsportazione formato, const QString &esportaPath)
    : m_formato(formato), m_path(esportaPath)
{
}

void EsportaRegistro::Accoda(QByteArray &file, const FixedRecord &record, const DocumentoEsportato &d) const
{
    // Checked before appending, so a record that does not fit never enters a buffer. Records of
    // the same document added earlier stay there, so after this exception the object holds a
    // partial document and the export has to start again with a new one.
    if (!record.Overflow().isEmpty())
        throw EsportazioneRifiutata(io::FieldTooWide(
            record.Overflow(), QStringLiteral("del documento %1 n.%2 del %3")
                                   .arg(d.tipoDoc, QString::number(d.numDoc), FormatDate(d.dataDoc))));
    file.append(record.Bytes());
    file.append(kCrLf);
}

void EsportaRegistro::Aggiungi(const DocumentoEsportato &documento)
{
    // Counted before the dispatch, because the Sispac layout writes this number as the progressive
    // of the current document.
    ++m_documenti;
    switch (m_formato) {
    case FormatoEsportazione::Sispac:
        AggiungiSispac(documento);
        break;
    case FormatoEsportazione::Global:
        AggiungiGlobal(documento);
        break;
    case FormatoEsportazione::TeamSystem:
        AggiungiTeamSystem(documento);
        break;
    }
}

// Spreads a document over three buffers: one customer record, one record for each tax line and
// three movements, so a document with two tax lines adds 1 + 2 + 3 records. The document
// progressive links the tax lines to the movements. The customer record is repeated for each
// document of the same customer.
void EsportaRegistro::AggiungiSispac(const DocumentoEsportato &d)
{
    FixedRecord cliente;
    cliente.Code(d.idCli, 6, kCodiceCliente)
        .Code(d.codFisc, 16, kCodiceFiscale)
        .Code(d.partIva, 11, kPartitaIva)
        .Literal("D")
        .Text(Nome50(d), 50)
        .Text(d.indirizzo, 35)
        .Text(d.citta, 35)
        .Code(d.cap, 5, kCap)
        .Fill(' ', 143);
    Accoda(m_clisisp, cliente, d);

    // Restarts at each document; the first tax line is number 1.
    int riga = 0;
    for (const RigaIvaEsportata &iva : d.righe) {
        // Cents loses the sign, so this letter carries it, once before each of the two amounts. A
        // line of -100.00 with tax -22.00 is written as N 10000 and N 2200, each padded to 13
        // digits. Zero counts as P.
        const char *segno = iva.imponibile >= 0 ? "P" : "N";
        FixedRecord record;
        Soggetto(record, d);
        record.Digits(m_documenti, 5, kProgressivo).Digits(++riga, 2, kRiga).Literal(segno);
        Cents(record, iva.imponibile, 13, QStringLiteral("Imponibile")).Literal(segno);
        Cents(record, iva.imposta, 13, QStringLiteral("Imposta"))
            .Literal("00200")
            .Code(iva.contabile, 3, QStringLiteral("Codice Iva"))
            .Literal("00")
            .Literal("SS")
            .Fill(' ', 7)
            .Literal("10000")
            .Fill(' ', 11);
        Accoda(m_ivamov, record, d);
    }

    struct Linea {
        const char *codice;
        const char *conto;
        double importo;
        bool dare; // the side on an invoice
    };
    // The first movement is the sum of the other two, so the entry balances: with taxable 100, tax
    // 22 and exempt 10 it is 132 against 110 and 22. It is built from the parts, not from the
    // stored total, to hold that equality.
    const Linea linee[] = {{"001", "204001", d.imponibile + d.imposta + d.esenti, true},
                           {"002", "901001", d.imponibile + d.esenti, false},
                           {"003", "216002", d.imposta, false}};
    // The field wants six characters and gets the two-digit year three times: 2024 gives 242424.
    const QString yy = Aa(d.dataDoc);
    for (const Linea &linea : linee) {
        FixedRecord record;
        Soggetto(record, d);
        record.Code(yy + yy + yy, 6, kData)
            .Literal("VN")
            .Digits(m_documenti, 5, kProgressivo)
            .Literal(linea.codice);
        record.Code(Aammgg(d.dataDoc), 6, kData)
            .Literal(linea.conto)
            .Code(d.idCli, 6, kCodiceCliente)
            .Literal("0301");
        record.Digits(d.numDoc, 7, QStringLiteral("Numero"))
            .Literal("1R000002000")
            .Literal(d.Fattura() ? "P" : "N");
        Cents(record, linea.importo, 13, QStringLiteral("Importo"));
        // The side flips on a credit note. On an invoice the first movement compares true with
        // true and gives D, the others A; on a credit note the first gives A and the others D.
        record.Literal(linea.dare == d.Fattura() ? "D" : "A").Fill(' ', 30).Code(Aammgg(d.dataDoc), 6, kData);
        record.Digits(d.numDoc, 7, QStringLiteral("Numero")).Literal("N");
        Accoda(m_movim, record, d);
    }
}

// Writes a single record per document: 138 characters of customer and document data, the tax
// slots, then the total and a closing flag. The first character tells an invoice from any other
// document, since the amounts carry no sign.
void EsportaRegistro::AggiungiGlobal(const DocumentoEsportato &d)
{
    FixedRecord record;
    record.Literal(d.Fattura() ? "1" : "2")
        .Digits(d.codCli, 5, kCodiceCliente)
        .Text(d.nominativo.trimmed(), 32)
        .Text(d.indirizzo.trimmed(), 30)
        .Digits(CapNumerico(d.cap), 5, kCap)
        .Text(d.citta.trimmed(), 20)
        .Literal(CodiceFiscalePersona(d.codFisc) ? "SI" : "NO")
        .Code(d.codFisc, 16, kCodiceFiscale)
        .Digits(PartitaIvaNumerica(d.partIva), 11, kPartitaIva)
        .Literal(d.serie == QLatin1String("A") ? "01" : "02")
        .Digits(d.numDoc, 6, QStringLiteral("Numero"))
        .Code(Ggmmaaaa(d.dataDoc), 8, kData);
    for (const RigaIvaEsportata &iva : d.righe) {
        Cents(record, iva.imponibile, 9, QStringLiteral("Imponibile"));
        // The rate becomes a whole number of three digits: 22 is written as 022.
        record.Digits(std::llround(iva.aliquota), 3, QStringLiteral("Aliquota Iva"));
        Cents(record, iva.imposta, 9, QStringLiteral("Imposta"));
    }
    // Fills the unused slots up to five with zeros so that the total keeps its position. A slot is
    // 9 + 3 + 9 = 21 digits; with two tax lines, three fillers are added.
    for (qsizetype i = d.righe.size(); i < 5; ++i)
        record.Fill('0', 21);
    // The flag is the reverse of the field: a document with due dates gets N, one without gets S.
    Cents(record, d.totale, 9, QStringLiteral("Totale")).Literal(d.conScadenze ? "N" : "S");
    Accoda(m_movim, record, d);
}

// Lays the whole document out in one long record. Positions follow from the widths written before
// them, so changing one width shifts everything after it, fillers included.
void EsportaRegistro::AggiungiTeamSystem(const DocumentoEsportato &d)
{
    FixedRecord record;
    record.Literal("002503000000")
        .Text(d.nominativo.trimmed(), 32)
        .Text(d.indirizzo.trimmed(), 30)
        .Digits(CapNumerico(d.cap), 5, kCap)
        .Text(d.citta.trimmed(), 25)
        .Code(d.prov.trimmed(), 2, QStringLiteral("Provincia"))
        .Code(d.codFisc, 16, kCodiceFiscale)
        .Digits(PartitaIvaNumerica(d.partIva), 11, kPartitaIva)
        .Literal(CodiceFiscalePersona(d.codFisc) ? "S" : "N")
        .Literal("000000")
        .Fill(' ', 127)
        .Literal(d.Fattura() ? "001" : "002")
        .Code(d.tipoDoc, 15, QStringLiteral("Tipo Documento"))
        .Fill(' ', 86)
        .Code(Ggmmaaaa(d.dataDoc), 8, kData)
        .Code(Ggmmaaaa(d.dataDoc), 8, kData)
        .Literal("00000000")
        .Digits(d.numDoc, 5, QStringLiteral("Numero"))
        .Fill('0', 74);
    for (const RigaIvaEsportata &iva : d.righe) {
        Cents(record, iva.imponibile, 11, QStringLiteral("Imponibile")).Literal(" ");
        record.Digits(std::llround(iva.aliquota), 3, QStringLiteral("Aliquota Iva"))
            .Literal("000")
            .Literal("00");
        Cents(record, iva.imposta, 10, QStringLiteral("Imposta")).Literal(" ");
    }
    // A tax slot is 11 + 1 + 3 + 3 + 2 + 10 + 1 = 31 characters, and the slots up to eight are
    // filled with zeros. The width here must change together with the loop above.
    for (qsizetype i = d.righe.size(); i < 8; ++i)
        record.Fill('0', 31);
    Cents(record, d.totale, 11, QStringLiteral("Totale")).Literal(" ").Literal("300001 ");
    // The document's amount before tax: taxable 100 and exempt 10 give 00000011000.
    Cents(record, d.imponibile + d.esenti, 11, QStringLiteral("Imponibile")).Literal(" ");
    record.Fill('0', 133).Literal("000").Fill(' ', 83);
    // Eighty empty blocks of 7 + 1 + 12 + 18 + 26 = 64 characters, then ten of 19. The mix of
    // zeros and blanks inside each block is part of the layout.
    for (int i = 0; i < 80; ++i)
        record.Fill('0', 7).Literal(" ").Fill('0', 12).Fill(' ', 18).Fill('0', 26);
    for (int i = 0; i < 10; ++i)
        record.Literal(" ").Fill('0', 18);
    record.Fill('0', 6).Literal(" 0").Fill('0', 491).Fill(' ', 2).Fill('0', 8).Fill(' ', 208);
    Accoda(m_traf, record, d);
}

// Pairs each buffer of the chosen format with its file name. The name is joined straight to the
// path, so the path must already end with its separator. A format lists its files even when no
// document was added.
QList<io::OutputFile> EsportaRegistro::File() const
{
    switch (m_formato) {
    case FormatoEsportazione::Sispac:
        return {{m_path + QStringLiteral("MOVIM"), m_movim},
                {m_path + QStringLiteral("IVAMOV"), m_ivamov},
                {m_path + QStringLiteral("CLISISP"), m_clisisp}};
    case FormatoEsportazione::Global:
        return {{m_path + QStringLiteral("MOVIM"), m_movim}};
    case FormatoEsportazione::TeamSystem:
        return {{m_path + QStringLiteral("TRAF2000.DAT"), m_traf}};
    }
    // Reached only with a value outside the enumeration; it gives no files.
    return {};
}

void EsportaRegistro::Scrivi() const
{
    // Nothing is written before this call, so a document refused by Aggiungi stops the export
    // before any output file is touched.
    io::WriteFilesTogether(File());
}

} // namespace bookkeeping
