/*
 * Turns a fixed-width text file or a TxDoc.db table into lines of the open document, through
 * RigheDaFile. Both readers go over their input twice: the first pass parses and checks the
 * values, the second writes lines inside Blocco. The text reader appends one line per record, even
 * for a code it cannot find, and leaves pricing for later. The table reader goes to the article's
 * line and adds to the quantity already there, so repeated rows of an article add up; it can also
 * price the line and skip rows the depositary's stock does not cover.
 */
#include "documents/Scambio.h"

#include "app/Settings.h"
#include "documents/Edi.h"
#include "documents/Letture.h"
#include "documents/Penna.h"
#include "documents/Prezzi.h"
#include "documents/RigheDocumento.h"
#include "documents/Tabelle.h"
#include "platform/core/LimiteImporti.h"
#include "platform/core/NumeroEsterno.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/TabellaFile.h"
#include "platform/io/ValoreNonValido.h"

#include <QDir>

#include <limits>

namespace documents {

namespace {

db::Field &F(db::Table &table, const char *name)
{
    return table.FieldByName(QLatin1String(name));
}

} // namespace

// --- Exchange files -------------------------------------------------------------------------------

RigaScambio LeggiRigaScambio(const QString &riga, int numeroRiga, const QString &file)
{
    RigaScambio r;
    r.codice = riga.left(20).trimmed();
    // The whole qint64 range is let through, negatives included; whether the quantity fits its
    // column is checked later, by Controllato in Importa. A field of "0000001250" is 1250
    // hundredths, which the division below turns into 12.5.
    const qint64 centesimi =
        InteroDelCampo(riga.mid(20, 10), std::numeric_limits<qint64>::min(),
                       std::numeric_limits<qint64>::max(), QStringLiteral("Quantità"), numeroRiga, file);
    r.quantita = double(centesimi) / 100.0;
    return r;
}

// Holds a reference, so the RigheDaFile must outlive the reader.
LettoreScambio::LettoreScambio(RigheDaFile &righe) : m_righe(righe) {}

void LettoreScambio::Importa(const QString &percorso)
{
    const FileTesto file = LeggiFileTesto(percorso);
    const bool soloTotale = m_righe.righe.opzioni.soloTotaleQuantita;
    db::Table &mov = *m_righe.tabelle.Mov;
    // Counts posted lines, so blank records do not advance the progress.
    int letti = 0;
    // A cut last record refuses the file before its first line is written.
    if (!file.righe.isEmpty() && !file.righe.last().trimmed().isEmpty()) file.ControllaUltima(30, percorso);
    // Every line is read before the first is written: a refused file adds no line.
    QList<RigaScambio> lette;
    // The index runs over blank records too, so the line number i + 1 in a message matches the
    // position in the file.
    for (int i = 0; i < file.righe.size(); ++i) {
        if (file.righe.at(i).trimmed().isEmpty()) continue;
        const RigaScambio r = LeggiRigaScambio(file.righe.at(i), i + 1, percorso);
        const RigheDaFile::Posizione dove{percorso, i + 1};
        // Both checks are made for their refusal alone; the value they return is not used here.
        RigheDaFile::Controllato(mov, QStringLiteral("Prodotto"), r.codice, dove);
        RigheDaFile::Controllato(mov, QStringLiteral("Confezione"), r.quantita, dove);
        lette << r;
    }
    m_righe.Blocco([&] {
        for (const RigaScambio &r : lette) {
            const auto codArt = m_righe.main.SelectValue(
                QStringLiteral("select first 1 cod_art from articoli where id_art=?"), {r.codice});
            std::optional<QVariantHash> articolo, codice;
            if (!codArt.isNull()) {
                articolo = m_righe.Articolo(codArt.toInt());
                codice = m_righe.CodiceFornitore(QStringLiteral("cod_art"), codArt.toInt());
            }
            // A line still being edited is stored before the new one is appended.
            if (mov.State() != db::DataSetState::Browse) mov.Post();
            mov.Append();
            // An article without a supplier code counts as not found, even though its row exists.
            const bool trovato = articolo && codice;
            if (trovato) {
                F(mov, "Prodotto").SetAsString(r.codice);
                F(mov, "CodiceArticolo").SetAsInteger(codArt.toInt());
                F(mov, "CodiceProdotto").SetAsInteger(codice->value(QStringLiteral("COD_ALT")).toInt());
                m_righe.DatiArticolo(*articolo);
            } else {
                F(mov, "CodiceArticolo").SetAsInteger(0);
                F(mov, "CodiceProdotto").SetAsInteger(0);
                // The description keeps the unknown code in view. It also lets the line be stored:
                // the BeforePost of the lines copy refuses one that has neither article nor
                // description.
                F(mov, "Descrizione").SetAsString(QString(kCodiceNonTrovato + r.codice).left(40));
            }
            if (soloTotale) {
                // With one package, the line's total quantity equals whatever is then entered in
                // Confezione.
                F(mov, "Colli").SetAsInteger(1);
                F(mov, "ColliOmaggio").SetAsInteger(1);
                F(mov, "Confezione").SetAsFloat(0);
                F(mov, "ConfezioneOmaggio").SetAsFloat(0);
            } else {
                // A quantity of 0 or less falls back to the article's own package: a blank field
                // and a CONFEZIONE of 12 give 12, or 0 when the article was not found.
                const double confezione =
                    r.quantita > 0 ? r.quantita
                                   : (trovato ? articolo->value(QStringLiteral("CONFEZIONE")).toDouble() : 0);
                F(mov, "Colli").SetAsInteger(0);
                F(mov, "ColliOmaggio").SetAsInteger(0);
                F(mov, "Confezione").SetAsFloat(confezione);
                F(mov, "ConfezioneOmaggio").SetAsFloat(confezione);
            }
            m_righe.PrezzoIE(0);
            mov.Post();
            if (Avanzamento) Avanzamento(++letti);
        }
    });
}

// --- Update-packet documents --------------------------------------------------------------------

QString CartellaDownload()
{
    return app::SettingYes(QStringLiteral("MODEMGESTIONEREMOTA"))
               ? app::Setting(QStringLiteral("GRUPPODOWNLOAD"))
               : app::Setting(QStringLiteral("MODEMDOWNLOAD"));
}

// The sum is turned round by -1, so goods sent out count as stock: 2 packages of 6 with a
// multiplier of -1 give +12. Keys are trimmed to match the trimmed codes Importa looks up, and an
// article that never moved has no entry at all.
QHash<QString, double> GiacenzeDepositario(RigheDaFile &righe, int depositario)
{
    QHash<QString, double> giacenze;
    const QList<QVariantHash> rows = LeggiRighe(
        righe.main,
        QStringLiteral(
            "select a.id_art, sum(m.colli*m.confezione*c.moltiplicatore*-1) as giacenza from articoli "
            "a, magazzino m, fatture f, codmag c where f.depositario=? and f.serieprima=m.serieprima "
            "and m.codicearticolo=a.cod_art and m.id_mag=c.id_mag group by a.id_art"),
        {depositario});
    for (const QVariantHash &row : rows)
        giacenze.insert(row.value(QStringLiteral("ID_ART")).toString().trimmed(),
                        row.value(QStringLiteral("GIACENZA")).toDouble());
    return giacenze;
}

double QuantitaTxDoc(const QVariant &cella, int riga)
{
    const std::optional<double> n =
        CellaVuota(cella) ? 0.0 : DecimaleDaCella(cella, SeparatoreDecimale::Punto);
    // An empty optional means the text did not parse, so it is tested before the value is read for
    // the range check.
    if (!n || !EntroImporti(*n))
        throw std::runtime_error(
            io::ValoreNonValido(QStringLiteral("Quantita"), riga, QStringLiteral("TxDoc.db")).toStdString());
    return *n;
}

LettoreTxDoc::LettoreTxDoc(RigheDaFile &righe) : m_righe(righe) {}

void LettoreTxDoc::Importa(const QString &cartella)
{
    const QString percorso = QDir(cartella).filePath(QStringLiteral("TxDoc.db"));
    // The cells come in the order asked for here: 0 is Id_Art, 1 is Quantita.
    const QList<QVariantList> righe =
        io::LeggiTabellaFile(percorso, {QStringLiteral("Id_Art"), QStringLiteral("Quantita")});
    // Every quantity is read before the first line is written: a refused table adds no line.
    QList<double> quantitaLette;
    db::Table &mov = *m_righe.tabelle.Mov;
    for (int r = 0; r < righe.size(); ++r) {
        quantitaLette << QuantitaTxDoc(righe.at(r).value(1), r + 1);
        const RigheDaFile::Posizione dove{percorso, r + 1};
        RigheDaFile::Controllato(mov, QStringLiteral("Prodotto"), righe.at(r).value(0).toString().trimmed(),
                                 dove);
        RigheDaFile::Controllato(mov, QStringLiteral("Confezione"), quantitaLette.last(), dove);
    }
    QHash<QString, double> giacenze;
    // The stock is read once, before any line is written, with the document's subject as the
    // depositary.
    if (contoDeposito) giacenze = GiacenzeDepositario(m_righe, m_righe.prezzi.documento.soggetto);
    int fatte = 0;
    m_righe.Blocco([&] {
        for (int r = 0; r < righe.size(); ++r) {
            const QString codice = righe.at(r).value(0).toString().trimmed();
            const double quantita = quantitaLette.at(r);
            // The contains test matters for a quantity of 0: an article missing from the map would
            // otherwise pass as 0 >= 0. A row asking for exactly the stock is taken.
            const bool presa =
                !contoDeposito || (giacenze.contains(codice) && giacenze.value(codice) >= quantita);
            if (presa) {
                const QVariant codArt = m_righe.main.SelectValue(
                    QStringLiteral("select first 1 cod_art from articoli where id_art=?"), {codice});
                if (codArt.isNull()) {
                    m_righe.RigaNonTrovata(codice, quantita);
                } else {
                    const int articoloCodice = codArt.toInt();
                    const auto articolo = m_righe.Articolo(articoloCodice);
                    const auto fornitore = m_righe.CodiceFornitore(QStringLiteral("cod_art"), articoloCodice);
                    // Unlike in the exchange reader, an article without a supplier code still gets
                    // its line, with CodiceProdotto 0.
                    const int codAlt = fornitore ? fornitore->value(QStringLiteral("COD_ALT")).toInt() : 0;
                    m_righe.VaiArticolo(articoloCodice);
                    // The line number and quantity are noted before pricing, which works on the
                    // same table; VaiARigo then brings the cursor back to this line.
                    const int rigo = F(mov, "Rigo").AsInteger();
                    const double precedente = F(mov, "Confezione").AsFloat();
                    if (valorizza) {
                        m_righe.prezzi.LavorazioneArticolo(articoloCodice, codAlt, false);
                        m_righe.righe.VaiARigo(rigo);
                        if (mov.State() == db::DataSetState::Browse) mov.Edit();
                    } else {
                        F(mov, "CodiceArticolo").SetAsInteger(articoloCodice);
                        F(mov, "CodiceProdotto").SetAsInteger(codAlt);
                        if (articolo) m_righe.DatiArticolo(*articolo);
                    }
                    F(mov, "Prodotto").SetAsString(codice);
                    F(mov, "Colli").SetAsInteger(1);
                    // The first pass checked each row alone, but a sum can outgrow the column, so
                    // it is checked again. Rows of 5 and 3 for one article leave Colli 1 and
                    // Confezione 8.
                    F(mov, "Confezione")
                        .SetValue(RigheDaFile::Controllato(mov, QStringLiteral("Confezione"),
                                                           precedente + quantita, {percorso, r + 1}));
                    mov.Post();
                }
            }
            // Skipped rows count as well, so the progress ends at the table's size.
            if (Avanzamento) Avanzamento(++fatte, int(righe.size()));
        }
    });
}

} // namespace documents
