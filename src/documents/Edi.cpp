/*
 * Turns order files and fixed-width text documents into the header and lines of a document. Free
 * functions split a file into lines and cut each line into a plain record by position, while the
 * two reader classes look up articles and write through the shared RigheDaFile. Each import makes
 * two passes: the first parses and checks the whole file and throws ErroreCaricamento on a bad
 * value, the second writes inside Blocco. Checks that can refuse a file therefore belong in the
 * first pass. In the EURITMO reader, record order matters too, because codes kept from one record
 * are used by a later one.
 */
#include "documents/Edi.h"

#include "app/Settings.h"
#include "documents/Letture.h"
#include "documents/Penna.h"
#include "documents/Prezzi.h"
#include "documents/Tabelle.h"
#include "platform/core/Motivo.h"
#include "platform/core/NumeroEsterno.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/ValoreNonValido.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace documents {

const QString kErroreCaricamento = QStringLiteral("Errore durante il caricamento. Procedura interrotta.");

namespace {

db::Field &F(db::Table &table, const char *name)
{
    return table.FieldByName(QLatin1String(name));
}

// Positions a to b, 1-based and both included; what exists of them on a short line.
QString Campo(const QString &riga, int a, int b)
{
    // Positions 110 to 115 become mid(109, 6). When the line ends before position a, mid gives an
    // empty text instead of failing, and a numeric field cut from there then reads as 0.
    return riga.mid(a - 1, b - a + 1);
}

QString Nome(const QString &percorso)
{
    // Messages about a line's content show the bare name; those about opening, reading or a cut
    // file show the full path.
    return QFileInfo(percorso).fileName();
}

// What a line's packages and quantities hold (the lines table's whole-number columns).
constexpr qint64 kMassimoIntero = std::numeric_limits<qint32>::max();

} // namespace

qint64 InteroDelCampo(const QString &testo, qint64 minimo, qint64 massimo, const QString &campo, int riga,
                      const QString &file)
{
    // A blank returns before the range test, so it gives 0 even if minimo were above 0.
    if (TestoVuoto(testo)) return 0;
    const std::optional<qint64> n = LeggiIntero(testo);
    if (!n || *n < minimo || *n > massimo)
        throw ErroreCaricamento(io::ValoreNonValido(campo, riga, Nome(file)).toStdString());
    return *n;
}

// --- Text files -----------------------------------------------------------------------------------

FileTesto LeggiFileTesto(const QString &percorso)
{
    // Opened without the Text flag, so the bytes arrive as they are on disk and the carriage
    // returns are removed by hand below.
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        throw ErroreCaricamento(
            io::ConMotivo(QStringLiteral("Impossibile aprire il file %1").arg(percorso), file.errorString())
                .toStdString());
    const QByteArray dati = file.readAll();
    // readAll has no failure result of its own: without this test a read broken halfway would pass
    // for a shorter file.
    if (file.error() != QFileDevice::NoError)
        throw ErroreCaricamento(
            io::ConMotivo(QStringLiteral("Errore di lettura del file %1").arg(percorso), file.errorString())
                .toStdString());
    FileTesto testo;
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped, and ultimaIntera stays
    // true. "a\nb" has no empty piece, so ultimaIntera becomes false. An empty file gives one
    // empty piece, so it ends with no lines and ultimaIntera true.
    QList<QByteArray> righe = dati.split('\n');
    // A final line end leaves one empty piece behind it.
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    else
        testo.ultimaIntera = righe.isEmpty();
    for (QByteArray &riga : righe) {
        if (riga.endsWith('\r')) riga.chop(1);
        // Latin-1 gives one character for each byte, so character positions match the record's
        // byte positions. A multi-byte decoding would shift the fields that follow an accented
        // letter.
        testo.righe << QString::fromLatin1(riga);
    }
    return testo;
}

void FileTesto::ControllaUltima(int lunghezza, const QString &percorso) const
{
    // An empty file passes, having no last line to measure.
    if (!righe.isEmpty()) ControllaTroncata(int(righe.size()) - 1, lunghezza, percorso);
}

void FileTesto::ControllaTroncata(int i, int lunghezza, const QString &percorso) const
{
    // Short lines are accepted when they have their line end, since only a missing end points to a
    // cut. A final LIN of 200 characters without an end is refused against 223; the same line with
    // its end passes. A lunghezza of 0 refuses nothing.
    if (i == righe.size() - 1 && !ultimaIntera && righe.at(i).length() < lunghezza)
        throw ErroreCaricamento(QStringLiteral("Il file %1 è incompleto: il rigo %2 è interrotto.")
                                    .arg(percorso)
                                    .arg(i + 1)
                                    .toStdString());
}

// --- EURITMO orders -------------------------------------------------------------------------------

RecordEuritmo LeggiRecordEuritmo(const QString &riga, int numeroRiga, const QString &file)
{
    // The minimum is 0 for every number read here, so a negative one is refused as not valid.
    const auto intero = [&](int a, int b, qint64 massimo, const char *campo) {
        return InteroDelCampo(Campo(riga, a, b), 0, massimo, QLatin1String(campo), numeroRiga, file);
    };
    RecordEuritmo r;
    // The kind decides which positions are cut; a kind not listed below keeps the default values
    // in its other fields.
    r.tipo = riga.left(3);
    if (r.tipo == QLatin1String("BGM")) {
        r.tipoMessaggio = Campo(riga, 110, 115).trimmed();
        r.numeroLungo = Campo(riga, 116, 125);
        // The last six of the ten positions held in numeroLungo: "0000123456" gives 123456. The
        // header takes this number, while the order's text line shows the full ten characters.
        r.numero = int(intero(120, 125, kMassimoIntero, "Numero"));
        r.anno = Campo(riga, 151, 154);
        r.mese = Campo(riga, 155, 156);
        r.giorno = Campo(riga, 157, 158);
    } else if (r.tipo == QLatin1String("NAD") || r.tipo == QLatin1String("NAI")) {
        r.codice = Campo(riga, 4, 20).trimmed();
    } else if (r.tipo == QLatin1String("DTM")) {
        r.anno = Campo(riga, 4, 7);
        r.mese = Campo(riga, 8, 9);
        r.giorno = Campo(riga, 10, 11);
    } else if (r.tipo == QLatin1String("LIN")) {
        r.ean = Campo(riga, 48, 62).trimmed();
        // Twelve positions can hold more than an int, so the bound must be applied before the
        // cast.
        r.colli = int(intero(191, 202, kMassimoIntero, "Colli"));
        // "000000000012500" is read as 12500 and becomes 12.5. Fifteen digits fit in a qint64, so
        // its maximum serves as the bound here.
        r.prezzoCollo = double(intero(209, 223, std::numeric_limits<qint64>::max(), "Prezzo")) / 1000.0;
    }
    return r;
}

QDate DataEuritmo(const QString &anno, const QString &mese, const QString &giorno)
{
    // toInt gives 0 for text that is not a number, so the three flags are needed to tell a failed
    // conversion from a real value. Numbers that form no date, such as 30 February, already give
    // an invalid QDate.
    bool a = false, m = false, g = false;
    const QDate data(anno.toInt(&a), mese.toInt(&m), giorno.toInt(&g));
    return a && m && g ? data : QDate();
}

LettoreEuritmo::LettoreEuritmo(RigheDaFile &righe) : m_righe(righe) {}

void LettoreEuritmo::Importa(const QString &percorso)
{
    // Set before any record is read, because DataOrdine and ArticoloLin name the file in their
    // messages.
    m_percorso = percorso;
    // The same reader can import several files; codes left from an earlier one would otherwise be
    // paired with this file's first NAI.
    m_consegna.clear();
    m_fatturazione.clear();
    m_articoli.clear();
    const FileTesto file = LeggiFileTesto(percorso);
    // The last position read from each kind, for example 223, where the LIN price ends. Other
    // kinds get 0 from value() below and so are not refused as cut.
    static const QHash<QString, int> lunghezze{{QStringLiteral("BGM"), 158},
                                               {QStringLiteral("NAD"), 20},
                                               {QStringLiteral("NAI"), 20},
                                               {QStringLiteral("DTM"), 11},
                                               {QStringLiteral("LIN"), 223}};
    // Every reason to refuse the file is looked for before the header or a line is written: a
    // refused order leaves the document as it was.
    QList<RecordEuritmo> records;
    for (int i = 0; i < file.righe.size(); ++i) {
        // Parsing comes before the truncation test because that test needs the kind. A cut field
        // that no longer reads as a number is therefore reported as a bad value first.
        const RecordEuritmo r = LeggiRecordEuritmo(file.righe.at(i), i + 1, percorso);
        file.ControllaTroncata(i, lunghezze.value(r.tipo, 0), percorso);
        const RigheDaFile::Posizione dove{percorso, i + 1};
        if (r.tipo == QLatin1String("BGM")) {
            // The header's own columns, not only the record's fields, bound what it takes.
            RigheDaFile::Controllato(*m_righe.tabelle.Int, QStringLiteral("Numero"), r.numero, dove);
            // DataOrdine throws here on a bad date, so the second call made by Bgm works on a date
            // already accepted.
            RigheDaFile::Controllato(*m_righe.tabelle.Int, QStringLiteral("Data"), DataOrdine(r, i + 1),
                                     dove);
        }
        if (r.tipo == QLatin1String("LIN")) {
            // The lookup is done in this pass so that a package size of 0 refuses the file before
            // writing; the rows found are kept for Lin.
            const ArticoloEuritmo trovato = ArticoloLin(r, i + 1);
            if (!trovato.articolo.isEmpty()) {
                db::Table &mov = *m_righe.tabelle.Mov;
                const double confezione = trovato.articolo.value(QStringLiteral("CONFEZIONE")).toDouble();
                RigheDaFile::Controllato(mov, QStringLiteral("Colli"), r.colli, dove);
                RigheDaFile::Controllato(mov, QStringLiteral("Confezione"), confezione, dove);
                // The divisor cannot be 0, as ArticoloLin has thrown in that case. A package price
                // of 12.5 with 5 pieces gives 2.5, the same quotient that Lin writes.
                RigheDaFile::Controllato(mov, QStringLiteral("UnitarioIE"), r.prezzoCollo / confezione, dove);
            }
            m_articoli.insert(i, trovato);
        }
        // Ignored kinds are added too, so an index in records equals the line index used as the
        // key in m_articoli.
        records << r;
    }
    m_righe.Blocco([&] {
        for (int i = 0; i < records.size(); ++i) {
            const RecordEuritmo &r = records.at(i);
            if (r.tipo == QLatin1String("BGM")) {
                Bgm(r, i + 1);
            } else if (r.tipo == QLatin1String("NAD")) {
                // A NAD only stores its code. The lookup happens at the NAI, so the NAD must come
                // before the NAI it belongs to; the code stays in force until another NAD replaces
                // it.
                m_consegna = r.codice;
            } else if (r.tipo == QLatin1String("NAI")) {
                m_fatturazione = r.codice;
                Nai();
            } else if (r.tipo == QLatin1String("DTM")) {
                m_righe.RigaTesto(
                    QStringLiteral("Consegna tassativa entro il %1/%2/%3").arg(r.giorno, r.mese, r.anno));
            } else if (r.tipo == QLatin1String("LIN")) {
                Lin(r, m_articoli.value(i));
            }
        }
    });
}

QDate LettoreEuritmo::DataOrdine(const RecordEuritmo &r, int numeroRiga) const
{
    const QDate data = DataEuritmo(r.anno, r.mese, r.giorno);
    // The text parts go into one arg call, which fills their places together, so a percent sign in
    // the file name is not taken for a placeholder.
    if (!data.isValid())
        throw ErroreCaricamento(QStringLiteral("Data dell'ordine non valida al rigo %1 del file %2: %3/%4/%5")
                                    .arg(numeroRiga)
                                    .arg(Nome(m_percorso), r.giorno, r.mese, r.anno)
                                    .toStdString());
    return data;
}

LettoreEuritmo::ArticoloEuritmo LettoreEuritmo::ArticoloLin(const RecordEuritmo &r, int numeroRiga)
{
    ArticoloEuritmo trovato;
    // Two steps lead to the article: the EAN finds a supplier-code row, and that row's COD_ART
    // finds the article.
    const auto codice = m_righe.CodiceFornitore(QStringLiteral("id_for"), r.ean, QStringLiteral("EAN"));
    if (!codice) return trovato;
    const auto articolo = m_righe.Articolo(codice->value(QStringLiteral("COD_ART")).toInt());
    if (!articolo) return trovato;
    // A missing or null CONFEZIONE also converts to 0 and is refused, since the package price is
    // later divided by it.
    if (articolo->value(QStringLiteral("CONFEZIONE")).toDouble() == 0)
        throw ErroreCaricamento(
            QStringLiteral("Confezione dell'articolo %1 uguale a zero al rigo %2 del file %3")
                .arg(articolo->value(QStringLiteral("ID_ART")).toString().trimmed())
                .arg(numeroRiga)
                .arg(Nome(m_percorso))
                .toStdString());
    // Both rows are set together at the end, so a code whose article is missing also returns an
    // empty result, which Lin skips.
    trovato.codice = *codice;
    trovato.articolo = *articolo;
    return trovato;
}

void LettoreEuritmo::Bgm(const RecordEuritmo &r, int numeroRiga)
{
    const QDate data = DataOrdine(r, numeroRiga);
    db::Table &testata = *m_righe.tabelle.Int;
    // Only this message type changes the model. The model is posted before the callback runs, and
    // other types go straight to the number and date.
    if (r.tipoMessaggio == QLatin1String("ORDERS")) {
        testata.CheckBrowseMode();
        if (testata.IsEmpty())
            testata.Append();
        else
            testata.Edit();
        F(testata, "Documento").SetAsString(app::Setting(QStringLiteral("MODELLOIMP")).trimmed());
        testata.Post();
        if (ModelloScelto) ModelloScelto(app::Setting(QStringLiteral("MODELLOIMP")).trimmed());
    }
    // The header was posted above and the callback has run since, so the table is brought back to
    // browsing and opened again before the next fields are set.
    testata.CheckBrowseMode();
    if (testata.IsEmpty())
        testata.Append();
    else
        testata.Edit();
    F(testata, "Numero").SetAsInteger(r.numero);
    F(testata, "Data").SetValue(data);
    testata.Post();
    m_righe.RigaTesto(
        QStringLiteral("Ordine n. %1 del %2/%3/%4").arg(r.numeroLungo, r.giorno, r.mese, r.anno));
}

void LettoreEuritmo::Nai()
{
    // The parameters follow the order of the placeholders: consignee from the NAD, then invoicee
    // from the NAI. Without a matching destination, or with a COD_CLI that is not positive, the
    // header stays as it was.
    const auto destinazione = LeggiRiga(
        m_righe.main, QStringLiteral("select * from destinazioni where euritmo_cons=? and euritmo_fatt=?"),
        {m_consegna, m_fatturazione});
    if (!destinazione || destinazione->value(QStringLiteral("COD_CLI")).toInt() <= 0) return;
    const auto valore = [&](const char *colonna) { return destinazione->value(QLatin1String(colonna)); };
    db::Table &testata = *m_righe.tabelle.Int;
    testata.CheckBrowseMode();
    if (testata.IsEmpty())
        testata.Append();
    else
        testata.Edit();
    // The header's destination fields are narrower than the destination's own: they take what fits.
    const auto copia = [&](const char *campo, const char *colonna) {
        db::Field &field = F(testata, campo);
        const QString testo = valore(colonna).toString();
        // A Size of 0 is taken as no limit. With a size of 30, a name of 42 characters keeps its
        // first 30.
        field.SetAsString(field.Size() > 0 ? testo.left(field.Size()) : testo);
    };
    F(testata, "DestinazioneDiversa").SetAsBoolean(true);
    F(testata, "Codice").SetAsInteger(valore("COD_CLI").toInt());
    copia("DestinazioneMerce", "NOMINATIVO");
    copia("DestinazioneIndirizzo", "INDIRIZZO");
    copia("DestinazioneCap", "CAP");
    copia("DestinazioneCitta", "CITTA");
    copia("DestinazioneProv", "PROV");
    copia("PuntoVendita", "ID_CLI");
    // A destination without an agent leaves the header's current agent in place.
    if (valore("COD_AGE").toInt() > 0) F(testata, "Agente").SetAsInteger(valore("COD_AGE").toInt());
    testata.Post();
}

void LettoreEuritmo::Lin(const RecordEuritmo &r, const ArticoloEuritmo &trovato)
{
    if (trovato.articolo.isEmpty()) return;
    const QVariantHash &articolo = trovato.articolo;
    const int codArt = trovato.codice.value(QStringLiteral("COD_ART")).toInt();
    const double confezione = articolo.value(QStringLiteral("CONFEZIONE")).toDouble();
    db::Table &mov = *m_righe.tabelle.Mov;
    // A row still being inserted or edited is posted first, so that Append starts from a closed
    // row.
    if (mov.State() != db::DataSetState::Browse) mov.Post();
    mov.Append();
    F(mov, "Prodotto").SetAsString(articolo.value(QStringLiteral("ID_ART")).toString().trimmed());
    F(mov, "CodiceArticolo").SetAsInteger(codArt);
    F(mov, "CodiceProdotto").SetAsInteger(trovato.codice.value(QStringLiteral("COD_ALT")).toInt());
    F(mov, "Colli").SetAsInteger(r.colli);
    F(mov, "Confezione").SetAsFloat(confezione);
    m_righe.DatiArticolo(articolo);
    // The file gives the price of a package, while the line takes the price of one piece, hence
    // the division.
    m_righe.PrezzoIE(r.prezzoCollo / confezione);
    mov.Post();
}

// --- CO.CE.DI. orders and text documents ----------------------------------------------------

bool DocumentoTesto(const QString &nomeFile)
{
    // The dot is not required: "x.doc" and "ORDDOC" both match, while "x.docx" ends in "ocx" and
    // is read as a CO.CE.DI. order.
    return QFileInfo(nomeFile).fileName().right(3).compare(QLatin1String("DOC"), Qt::CaseInsensitive) == 0;
}

RigaDocumentoTesto LeggiRigaCocedi(const QString &riga, int numeroRiga, const QString &file)
{
    RigaDocumentoTesto r;
    r.codice = Campo(riga, 6, 18).trimmed();
    // This layout has a single code, used both as EAN and as sender's code, so Importa can try it
    // in both lookups. It has no price, which stays 0.
    r.ean = r.codice;
    r.quantita = int(
        InteroDelCampo(Campo(riga, 19, 22), 0, kMassimoIntero, QStringLiteral("Quantità"), numeroRiga, file));
    return r;
}

// Here the two codes have separate positions, and the price has two implied decimals: "00001250"
// becomes 12.5.
RigaDocumentoTesto LeggiRigaDocumento(const QString &riga, int numeroRiga, const QString &file)
{
    RigaDocumentoTesto r;
    r.codice = Campo(riga, 9, 23).trimmed();
    r.ean = Campo(riga, 24, 36).trimmed();
    r.quantita = int(
        InteroDelCampo(Campo(riga, 58, 63), 0, kMassimoIntero, QStringLiteral("Quantità"), numeroRiga, file));
    r.prezzo = double(InteroDelCampo(Campo(riga, 67, 74), 0, std::numeric_limits<qint64>::max(),
                                     QStringLiteral("Prezzo"), numeroRiga, file)) /
               100.0;
    return r;
}

LettoreDocumenti::LettoreDocumenti(RigheDaFile &righe) : m_righe(righe) {}

void LettoreDocumenti::Importa(const QString &percorso)
{
    // Selects the layout, the meaning of the quantity and the length a last line without its end
    // must reach: 74 is where the text document's price ends, 22 where the CO.CE.DI. quantity
    // ends. A last line of blanks is not measured.
    const bool testo = DocumentoTesto(percorso);
    const FileTesto file = LeggiFileTesto(percorso);
    const DocumentoPrezzi &documento = m_righe.prezzi.documento;
    db::Table &mov = *m_righe.tabelle.Mov;
    int letti = 0;
    // A cut last record refuses the file before its first line is written.
    if (!file.righe.isEmpty() && !file.righe.last().trimmed().isEmpty())
        file.ControllaUltima(testo ? 74 : 22, percorso);
    // Every line is read before the first is written: a refused file adds no line.
    QList<RigaDocumentoTesto> lette;
    for (int i = 0; i < file.righe.size(); ++i) {
        const QString &riga = file.righe.at(i);
        // Blank lines are skipped but still counted by i, so the line numbers in messages match
        // the file.
        if (riga.trimmed().isEmpty()) continue;
        const RigaDocumentoTesto r =
            testo ? LeggiRigaDocumento(riga, i + 1, percorso) : LeggiRigaCocedi(riga, i + 1, percorso);
        const RigheDaFile::Posizione dove{percorso, i + 1};
        RigheDaFile::Controllato(mov, QStringLiteral("Prodotto"), r.codice, dove);
        RigheDaFile::Controllato(mov, QStringLiteral("Confezione"), r.quantita, dove);
        RigheDaFile::Controllato(mov, QStringLiteral("UnitarioIE"), r.prezzo, dove);
        lette << r;
    }
    m_righe.Blocco([&] {
        for (const RigaDocumentoTesto &r : lette) {
            // The EAN is tried first; the sender's code, searched together with the document's
            // subject, is used only when the EAN is empty or finds nothing.
            std::optional<QVariantHash> codice;
            if (!r.ean.isEmpty())
                codice = m_righe.CodiceFornitore(QStringLiteral("id_for"), r.ean, QStringLiteral("EAN"));
            if (!codice && !r.codice.isEmpty())
                codice = m_righe.CodiceFornitore(QStringLiteral("id_for"), r.codice, QString(),
                                                 documento.soggetto);
            if (mov.State() != db::DataSetState::Browse) mov.Post();
            mov.Append();
            F(mov, "Prodotto").SetAsString(r.codice);
            std::optional<QVariantHash> articolo;
            if (codice) {
                const int codArt = codice->value(QStringLiteral("COD_ART")).toInt();
                F(mov, "CodiceArticolo").SetAsInteger(codArt);
                F(mov, "CodiceProdotto").SetAsInteger(codice->value(QStringLiteral("COD_ALT")).toInt());
                // The article can be missing even when its code was found. The line is then still
                // written with its codes and quantity, but without article data or the purchase
                // cost fallback.
                articolo = m_righe.Articolo(codArt);
                F(mov, "Colli").SetAsInteger(1);
                F(mov, "Confezione").SetAsFloat(r.quantita);
                if (articolo) {
                    m_righe.DatiArticolo(*articolo);
                    // A CO.CE.DI. quantity counts packages, so it is turned into pieces and
                    // replaces the value set above: 3 packages of 12 give a Confezione of 36, with
                    // Colli still 1. A text document's quantity is kept as read.
                    if (!testo)
                        F(mov, "Confezione")
                            .SetAsFloat(r.quantita *
                                        articolo->value(QStringLiteral("CONFEZIONE")).toDouble());
                }
            } else {
                F(mov, "CodiceArticolo").SetAsInteger(0);
                F(mov, "CodiceProdotto").SetAsInteger(0);
                // Unlike the EURITMO reader, an unknown article still gets a line, with both codes
                // at 0. The text is cut to 40 characters, so a long code loses its end, not the
                // notice before it.
                F(mov, "Descrizione").SetAsString(QString(kCodiceNonTrovato + r.codice).left(40));
                F(mov, "Colli").SetAsInteger(1);
                F(mov, "Confezione").SetAsFloat(r.quantita);
            }
            double prezzo = r.prezzo;
            // A price of 0 on a purchase document is replaced by the article's last purchase cost.
            // CO.CE.DI. lines carry no price, so on such documents they take this path whenever
            // the article is known.
            if (articolo && documento.Acquisto() && prezzo == 0)
                prezzo = m_righe.prezzi.UltimoCostoAcquisti(F(mov, "CodiceArticolo").AsInteger());
            m_righe.PrezzoIE(prezzo);
            mov.Post();
            // Called after the post, with a count that starts at 1 and leaves out blank lines.
            if (Avanzamento) Avanzamento(++letti);
        }
    });
}

} // namespace documents
