/*
 * Loads the text file of a barcode reader into the lines of a document, and writes lines out as
 * such a file. RecuperaFile reads the whole file, then passes its non-blank rows to Leggi inside
 * one transaction opened by Blocco: the row is cut, its quantity and code are normalized, and the
 * code is looked up in listfor. Aggiungi adds the quantity to the article's existing line or to a
 * new one, while an unknown code becomes a descriptive line. The helpers share the current row of
 * the Mov table, so those that move it post a pending row first. An exception during the reading
 * undoes the whole load.
 */
#include "documents/Penna.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Edi.h"
#include "documents/Letture.h"
#include "documents/Prezzi.h"
#include "documents/RigheDocumento.h"
#include "documents/Tabelle.h"
#include "platform/core/Motivo.h"
#include "platform/core/NumeroEsterno.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/io/ValoreNonValido.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <stdexcept>

namespace documents {

const QString kCodiceNonTrovato = QStringLiteral("Codice non trovato: ");
const QString kQuantitaIlleggibile = QStringLiteral("Quantità illeggibile, letta come 999, nel file");

namespace {

// Refers to the field of the current row, so the value follows the table when it moves.
db::Field &F(db::Table &mov, const char *name)
{
    return mov.FieldByName(QLatin1String(name));
}

// A column that is absent or null gives an empty string, so callers can compare without testing
// first.
QString Testo(const QVariantHash &row, const char *column)
{
    return row.value(QLatin1String(column)).toString().trimmed();
}

// A row already in edit or insert is left alone, with its pending values.
void InModifica(db::Table &mov)
{
    if (mov.State() == db::DataSetState::Browse) mov.Edit();
}

} // namespace

// --- Lines read from files ------------------------------------------------------------------------

RigheDaFile::RigheDaFile(TabelleDocumento &t, RigheDocumento &r, Prezzi &p, db::Database &m)
    : tabelle(t), righe(r), prezzi(p), main(m)
{
}

std::optional<QVariantHash> RigheDaFile::Articolo(int codArt)
{
    // Codes of 0 or less stand for lines without an article and cost no query.
    if (codArt <= 0) return std::nullopt;
    return LeggiRiga(main, QStringLiteral("select * from articoli where cod_art=?"), {codArt});
}

// The column name becomes part of the SQL text, since a parameter cannot stand for a name; it must
// be a fixed name from the code, such as id_for, while the values are bound. When several rows
// match, the one with the lowest cod_alt is taken. An empty type or a missing supplier drops that
// condition.
std::optional<QVariantHash> RigheDaFile::CodiceFornitore(const QString &colonna, const QVariant &valore,
                                                         const QString &tipo, std::optional<int> fornitore)
{
    QString sql = QStringLiteral("select first 1 * from listfor where %1=?").arg(colonna);
    QVariantList params{valore};
    if (!tipo.isEmpty()) {
        sql += QStringLiteral(" and tipocodice=?");
        params << tipo;
    }
    if (fornitore) {
        sql += QStringLiteral(" and cod_for=?");
        params << *fornitore;
    }
    sql += QStringLiteral(" order by cod_alt");
    return LeggiRiga(main, sql, params);
}

// Needs the line to be in edit or insert already, and does not post it. The VAT code of a
// department is read once and kept in m_aliquote, so a long file does not repeat the query for
// lines of the same department.
void RigheDaFile::DatiArticolo(const QVariantHash &articolo)
{
    db::Table &mov = *tabelle.Mov;
    F(mov, "Interno").SetAsString(Testo(articolo, "ID_ART"));
    F(mov, "Descrizione").SetAsString(Testo(articolo, "DESCRIZ"));
    F(mov, "Cod_Mis").SetValue(articolo.value(QStringLiteral("COD_MIS")));
    F(mov, "Cod_Rep").SetValue(articolo.value(QStringLiteral("COD_REP")));
    const int reparto = articolo.value(QStringLiteral("COD_REP")).toInt();
    auto it = m_aliquote.constFind(reparto);
    if (it == m_aliquote.constEnd()) {
        const std::optional<QVariantHash> dati = LeggiRiga(
            main, QStringLiteral("select cod_iva, des_rep from reparti where cod_rep=?"), {reparto});
        // A department that does not exist and one without a VAT code both give 0. With
        // ivaDelReparto that stops the import, and inside Blocco it undoes the lines written so
        // far; otherwise the standard code takes its place. The check precedes the insertion into
        // the cache, so a refused department is never remembered.
        const int iva = dati ? dati->value(QStringLiteral("COD_IVA")).toInt() : 0;
        if (iva == 0 && ivaDelReparto)
            throw std::runtime_error(
                QStringLiteral("Il reparto %1 %2 non ha il codice IVA: l'articolo %3 non "
                               "può essere importato.")
                    .arg(reparto)
                    .arg(dati ? Testo(*dati, "DES_REP") : QString(), Testo(articolo, "ID_ART"))
                    .simplified()
                    .toStdString());
        it = m_aliquote.insert(reparto, iva == 0 ? aliquotaStandard : iva);
    }
    F(mov, "Cod_Iva").SetAsInteger(*it);
    // The rate is taken from the code just chosen, so the two fields of the line agree.
    F(mov, "Aliquota").SetAsInteger(righe.AliquotaDi(*it));
}

void RigheDaFile::RigaTesto(const QString &descrizione)
{
    // Appending while another row is pending would mix the two, so that row is saved first.
    db::Table &mov = *tabelle.Mov;
    if (mov.State() != db::DataSetState::Browse) mov.Post();
    mov.Append();
    // Article 0 marks a line of plain text; with zero packs and zero content it adds no quantity.
    F(mov, "CodiceArticolo").SetAsInteger(0);
    F(mov, "CodiceProdotto").SetAsInteger(0);
    F(mov, "Descrizione").SetAsString(descrizione);
    F(mov, "Colli").SetAsInteger(0);
    F(mov, "Confezione").SetAsFloat(0);
    mov.Post();
}

// Keeps an unknown code visible in the document instead of dropping it, with the quantity read as
// one pack of that content.
void RigheDaFile::RigaNonTrovata(const QString &codice, double quantita)
{
    db::Table &mov = *tabelle.Mov;
    if (mov.State() != db::DataSetState::Browse) mov.Post();
    mov.Append();
    F(mov, "CodiceArticolo").SetAsInteger(0);
    F(mov, "CodiceProdotto").SetAsInteger(0);
    // The fixed wording takes 20 of the 40 places, so a code longer than 20 characters is cut.
    F(mov, "Descrizione").SetAsString(QString(kCodiceNonTrovato + codice).left(40));
    F(mov, "Colli").SetAsInteger(1);
    F(mov, "Confezione").SetAsFloat(quantita);
    mov.Post();
}

// Has a side effect: when the article has a line, that line becomes the current row. The result is
// packs times content, or 0 when there is no such line.
double RigheDaFile::QuantitaArticolo(int codArt)
{
    db::Table &mov = *tabelle.Mov;
    if (mov.State() != db::DataSetState::Browse) mov.Post();
    if (!righe.VaiARigo(righe.RigaArticolo(codArt))) return 0;
    return F(mov, "Colli").AsFloat() * F(mov, "Confezione").AsFloat();
}

// Either way the current row ends up ready to be written, and the caller must post it. True means
// the article's existing line is in edit, false that a new one was appended.
bool RigheDaFile::VaiArticolo(int codArt)
{
    db::Table &mov = *tabelle.Mov;
    if (mov.State() != db::DataSetState::Browse) mov.Post();
    if (righe.VaiARigo(righe.RigaArticolo(codArt))) {
        mov.Edit();
        return true;
    }
    mov.Append();
    return false;
}

// Runs a whole reading as one unit, so callers signal failure by throwing out of lettura;
// returning normally commits whatever was written.
void RigheDaFile::Blocco(const std::function<void()> &lettura)
{
    db::Transaction scrittura(*tabelle.Mov->GetDatabase());
    try {
        lettura();
    } catch (...) {
        // A reading that stops leaves the document as it was: the rows still in edit are let go,
        // and the guard rolls back the header and the lines written so far (the datasets read
        // what the tables hold again when the transaction ends).
        for (db::Table *tabella : {tabelle.Mov, tabelle.Det, tabelle.Int, tabelle.Tot})
            if (tabella && tabella->Active() && tabella->State() != db::DataSetState::Browse)
                tabella->Cancel();
        // The same exception goes on to the caller, which still learns why the reading stopped.
        throw;
    }
    scrittura.Commit();
}

// Tests a value against the field without writing it, and returns it as the field accepts it. A
// refusal becomes an ErroreCaricamento naming the field, the row and the file without its folder,
// so the message leads back to the place in the file.
QVariant RigheDaFile::Controllato(db::Table &tabella, const QString &campo, const QVariant &valore,
                                  const Posizione &dove)
{
    try {
        return tabella.FieldByName(campo).Checked(valore);
    } catch (const db::Error &errore) {
        const QString motivo = io::ValoreNonValido(campo, dove.riga, QFileInfo(dove.file).fileName()) +
                               QLatin1Char(' ') + errore.Message();
        throw ErroreCaricamento(motivo.toStdString());
    }
}

void RigheDaFile::PrezzoIE(double prezzo)
{
    db::Table &mov = *tabelle.Mov;
    F(mov, "UnitarioIE").SetAsFloat(prezzo);
    // The VAT-included price is derived from the line's Aliquota, which must be set before this
    // call: 100 at a rate of 22 gives 122.
    if (righe.opzioni.ivaCompresa)
        F(mov, "UnitarioIC").SetAsFloat(prezzo + prezzo * F(mov, "Aliquota").AsFloat() / 100);
}

// --- The reader file layout -------------------------------------------------------------------

TracciatoPenna TracciatoPenna::Impostazioni()
{
    TracciatoPenna t;
    t.inizioCodice = app::SettingInteger(QStringLiteral("PENNAINIZIOCODICE"));
    t.lunghezzaCodice = app::SettingInteger(QStringLiteral("PENNALUNGHEZZACODICE"));
    t.inizioQuantita = app::SettingInteger(QStringLiteral("PENNAINIZIOQUANTITA"));
    t.lunghezzaQuantita = app::SettingInteger(QStringLiteral("PENNALUNGHEZZAQUANTITA"));
    t.importa = app::SettingYes(QStringLiteral("PENNAIMPORTA"));
    t.ean2 = app::SettingYes(QStringLiteral("PENNAEAN2"));
    t.plu = app::SettingYes(QStringLiteral("PENNAPLU"));
    // The setting reads the other way round: a yes turns pricing off.
    t.valorizza = !app::SettingYes(QStringLiteral("PENNAVALORIZZA"));
    t.tagliaEliminati = app::SettingYes(QStringLiteral("TAGLIAELIMINATI"));
    t.lettore.clear();
    // The reader's name comes from the preferences table. Without the table, a row or the column
    // it stays empty, and the general layout with a semicolon applies.
    if (Dati && Dati->Preferiti && Dati->Preferiti->Active() && !Dati->Preferiti->IsEmpty()) {
        if (const db::Field *f = Dati->Preferiti->FindField(QStringLiteral("LettoreOttico")))
            t.lettore = f->AsString().trimmed();
    }
    return t;
}

// Positions count from 1, and 0 or less is taken as the start. With the code at 1 for 14 places,
// "8001234567890;12" has its separator inside the code field: the code is the 13 digits before it
// and the quantity what follows. The separator is searched for just within the code field, so a
// field of 13 places would not see it and the fixed positions would apply.
LetturaPenna TagliaRigaPenna(const QString &riga, const TracciatoPenna &t)
{
    const bool formula734 = t.lettore == QLatin1String("Formula734");
    const QChar separatore = formula734 ? QLatin1Char('|') : QLatin1Char(';');
    const QString campoCodice = riga.mid(std::max(0, t.inizioCodice - 1), std::max(0, t.lunghezzaCodice));
    LetturaPenna l;
    const int posizione = campoCodice.indexOf(separatore);
    if (posizione >= 0) {
        // The separated form: the quantity starts one place after the separator, its position
        // within the code field counted from the start of the line.
        l.codice = campoCodice.left(posizione);
        l.quantita = riga.mid(posizione + 1, std::max(0, t.lunghezzaQuantita));
    } else {
        l.codice = campoCodice;
        l.quantita = riga.mid(std::max(0, t.inizioQuantita - 1), std::max(0, t.lunghezzaQuantita));
    }
    // In this layout more fields can follow the quantity, so "3|00" is cut to "3".
    if (formula734) {
        const int fine = l.quantita.indexOf(QLatin1Char('|'));
        if (fine >= 0) l.quantita.truncate(fine);
    }
    return l;
}

// A comma is accepted as the decimal sign, so "2,5" gives 2.5. A written zero counts as one piece.
// Unreadable text gives 999 and sets leggibile to false, so the caller can report it and still
// load the row.
double QuantitaPenna(const QString &testo, bool *leggibile)
{
    // The strict reading of outside numbers: an exponent or a value past a double is unreadable,
    // never a quantity no line can hold.
    const std::optional<double> q = LeggiDecimale(
        QString(testo).replace(QLatin1Char(','), QLatin1Char('.')).trimmed(), SeparatoreDecimale::Punto);
    if (leggibile) *leggibile = q.has_value();
    if (!q) return 999;
    return *q == 0 ? 1 : *q;
}

namespace {

// An empty text is refused, since the loop alone would accept it.
bool SoloCifre(const QString &testo)
{
    if (testo.isEmpty()) return false;
    for (QChar c : testo)
        if (!c.isDigit()) return false;
    return true;
}

} // namespace

// The steps build on each other: a 12-character code first gains a leading zero, and the
// 13-character result is then tested for a short code. With importa set, "000012345670" becomes
// "0000012345670" and then "12345670".
CodicePenna NormalizzaCodicePenna(const QString &codice, double quantita, const TracciatoPenna &t)
{
    CodicePenna c;
    c.codice = codice.trimmed();
    c.quantita = quantita;
    bool numero = false;
    const int plu = c.codice.toInt(&numero);
    // Here just the type is set and the code keeps its leading zeros: "0042" stays as read. A
    // value of 0 is no PLU.
    if (c.codice.length() <= 4 && numero && plu >= 1 && t.plu) c.tipo = QStringLiteral("PLU");
    if (c.codice.length() == 12 && t.importa) c.codice.prepend(QLatin1Char('0'));
    // An EAN-8 written in an EAN-13 field.
    if (c.codice.length() == 13 && c.codice.startsWith(QLatin1String("00000"))) c.codice = c.codice.mid(5);
    // The label carries an amount in its digits 8 to 12. "2123456012345" with quantity 1 gives
    // 12.34. The quantity is set to 0 because the weight is not known yet: Aggiungi finds it later
    // by dividing the amount by the price.
    if (c.codice.length() == 13 && c.codice.startsWith(QLatin1Char('2')) && t.ean2 && SoloCifre(c.codice)) {
        c.importo =
            QString(c.codice.mid(7, 3) + QLatin1Char('.') + c.codice.mid(10, 2)).toDouble() * quantita;
        c.quantita = 0;
        c.pesoVariabile = true;
        // The first six digits identify the article. Zeroing the rest and calculating the check
        // digit again gives labels of one article the same code whatever their amount, so that
        // they find the same row in listfor.
        const QString base = c.codice.left(6);
        c.codice = base + QStringLiteral("000000") +
                   QString::number(TDati::EanDigit(base + QStringLiteral("0000000")));
        c.tipo = QStringLiteral("EAN");
    }
    return c;
}

// Returns nothing, with the reason in errore when given, if a value does not fit its field.
// Cutting it instead would produce a different code or quantity that still looks valid.
std::optional<QString> RigaFilePenna(const QString &codice, double totaleQuantita, const TracciatoPenna &t,
                                     QString *errore)
{
    const auto rifiuta = [errore](const QString &motivo) -> std::optional<QString> {
        if (errore) *errore = motivo;
        return std::nullopt;
    };
    const QString codiceRiga = codice.trimmed();
    if (codiceRiga.length() > t.lunghezzaCodice)
        return rifiuta(QStringLiteral("il codice %1 supera le %2 posizioni del campo codice")
                           .arg(codiceRiga)
                           .arg(t.lunghezzaCodice));
    // Whole units, halves away from zero as the program formats numbers.
    const QString quantita = QString::number(static_cast<qint64>(std::round(totaleQuantita)));
    if (quantita.length() > t.lunghezzaQuantita)
        return rifiuta(QStringLiteral("la quantità %1 supera le %2 posizioni del campo quantità")
                           .arg(quantita)
                           .arg(t.lunghezzaQuantita));
    // The padding makes the quantity start at the same position in every row. What follows depends
    // on the reader. For 12 in a field of 5, the first form writes a comma and "12   ", the second
    // "   12" and a closing "@", and the last "12" without padding.
    const QString campoCodice = codiceRiga.leftJustified(t.lunghezzaCodice, QLatin1Char(' '));
    if (t.lettore == QLatin1String("Formula73x"))
        return campoCodice + QLatin1Char(',') + quantita.leftJustified(t.lunghezzaQuantita, QLatin1Char(' '));
    if (t.lettore == QLatin1String("ASAC Tiddy"))
        return campoCodice + quantita.rightJustified(t.lunghezzaQuantita, QLatin1Char(' ')) +
               QLatin1Char('@');
    return campoCodice + quantita;
}

// The text is complete in memory before the file is opened, so a row that is refused leaves an
// existing file untouched. Rows are numbered from 1 in the message.
void ScriviFilePenna(const QString &percorso, const QList<RigaEsportata> &righe, const TracciatoPenna &t)
{
    QByteArray testo;
    for (int i = 0; i < righe.size(); ++i) {
        QString errore;
        const std::optional<QString> riga =
            RigaFilePenna(righe.at(i).codice, righe.at(i).quantita, t, &errore);
        if (!riga)
            throw std::runtime_error(QStringLiteral("Impossibile creare il file %1: al rigo %2 %3.")
                                         .arg(percorso)
                                         .arg(i + 1)
                                         .arg(errore)
                                         .toStdString());
        // The terminals read single-byte text.
        testo += riga->toLatin1();
        testo += "\r\n";
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // keeps the previous content.
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) || file.write(testo) != testo.size() || !file.commit())
        throw std::runtime_error(
            io::ConMotivo(QStringLiteral("Impossibile scrivere il file %1").arg(percorso), file.errorString())
                .toStdString());
}

// --- Reading a reader file ---------------------------------------------------------------------

LettorePenna::LettorePenna(RigheDaFile &righe, const TracciatoPenna &tracciato)
    : m_righe(righe), m_tracciato(tracciato)
{
}

QStringList LettorePenna::RecuperaFile(const QString &percorso)
{
    // The whole file is read before any line is written, so that a file that cannot be read
    // adds nothing.
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            io::ConMotivo(QStringLiteral("Impossibile aprire il file %1").arg(percorso), file.errorString())
                .toStdString());
    const QByteArray dati = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(
            io::ConMotivo(QStringLiteral("Errore di lettura del file %1").arg(percorso), file.errorString())
                .toStdString());
    QStringList avvisi;
    m_percorso = percorso;
    // Leggi collects the unreadable quantities here; what an earlier file left must not appear
    // among this file's warnings.
    m_illeggibili.clear();
    int letti = 0;
    const QList<QByteArray> righe = dati.split('\n');
    m_righe.Blocco([&] {
        for (int i = 0; i < righe.size(); ++i) {
            QByteArray riga = righe.at(i);
            // Files with Windows line ends leave a carriage return after the split at the newline,
            // and it would end up in the code or the quantity.
            while (riga.endsWith('\r'))
                riga.chop(1);
            const QString testo = QString::fromLatin1(riga);
            if (testo.trimmed().isEmpty()) continue;
            // Blank rows are skipped but still counted, so the number matches the row in the file.
            // The progress count below leaves them out.
            m_rigo = i + 1;
            Leggi(testo, avvisi);
            if (Avanzamento) Avanzamento(++letti, testo);
        }
    });
    // Zero means that no file row is being read, and Leggi then reports just the code.
    m_rigo = 0;
    // Unreadable quantities are gathered into a single warning for the file, with entries such as
    // "rigo 3 (8001234567890)".
    if (!m_illeggibili.isEmpty())
        avvisi << QStringLiteral("%1 %2: %3.")
                      .arg(kQuantitaIlleggibile, QFileInfo(percorso).fileName(),
                           m_illeggibili.join(QStringLiteral(", ")));
    return avvisi;
}

// Takes one row from text to document line. Problems that should not stop the load go into avvisi
// or m_illeggibili, and serious ones are thrown.
void LettorePenna::Leggi(const QString &riga, QStringList &avvisi)
{
    const LetturaPenna letto = TagliaRigaPenna(riga, m_tracciato);
    bool leggibile = true;
    const double quantita = QuantitaPenna(letto.quantita, &leggibile);
    const CodicePenna codice = NormalizzaCodicePenna(letto.codice, quantita, m_tracciato);
    if (!leggibile)
        m_illeggibili << (m_rigo > 0 ? QStringLiteral("rigo %1 (%2)").arg(m_rigo).arg(codice.codice)
                                     : codice.codice);
    std::optional<QVariantHash> fornitore;
    // A code with a known type is first looked up with that type, so that the same digits under
    // another type do not win. When that finds nothing, any type is accepted.
    if (!codice.tipo.isEmpty())
        fornitore = m_righe.CodiceFornitore(QStringLiteral("id_for"), codice.codice, codice.tipo);
    if (!fornitore) fornitore = m_righe.CodiceFornitore(QStringLiteral("id_for"), codice.codice);
    if (!fornitore) {
        m_righe.RigaNonTrovata(codice.codice, codice.quantita);
        return;
    }
    const QString modelloDocumento = modello.trimmed();
    // An article marked as eliminated is skipped without a warning, and just when the document's
    // model is one of these two; elsewhere it is loaded as usual.
    if (m_tracciato.tagliaEliminati && Testo(*fornitore, "ELIMINATO") == QLatin1String("S") &&
        !modelloDocumento.isEmpty() &&
        (modelloDocumento == app::Setting(QStringLiteral("MODELLOIMP")).trimmed() ||
         modelloDocumento == app::Setting(QStringLiteral("MODELLOORD")).trimmed()))
        return;
    Aggiungi(codice, *fornitore, avvisi);
}

// Splits the line's new total into packs and content, and tests the values without writing them.
// With packs of 6 and 12 already there, reading 6 more gives 3 x 6, while reading 5 gives 1 x 17.
// The pack size must be above zero, which Aggiungi ensures.
LettorePenna::QuantitaLetta LettorePenna::NuovaQuantita(const CodicePenna &codice, double confezione,
                                                        double precedente) const
{
    db::Table &mov = *m_righe.tabelle.Mov;
    const double totale = precedente + codice.quantita;
    const double pezzi = totale / confezione;
    QuantitaLetta q{1.0, totale};
    // The small margin absorbs binary rounding: 0.3 / 0.1 comes out slightly below 3 and still has
    // to count as three packs. Goods sold by weight stay at one pack holding the whole weight.
    if (!codice.pesoVariabile && std::abs(pezzi - std::round(pezzi)) < 1e-9)
        q = {std::round(pezzi), confezione};
    // When the document keeps just total quantities, 3 x 6 becomes 1 x 18.
    if (m_righe.righe.opzioni.soloTotaleQuantita) q = {1.0, q.colli.toDouble() * q.confezione};
    const RigheDaFile::Posizione dove{m_percorso, m_rigo};
    // The packs are stored as the field returns them; the other two checks serve to stop the load
    // early if a value does not fit.
    q.colli = RigheDaFile::Controllato(mov, QStringLiteral("Colli"), q.colli, dove);
    RigheDaFile::Controllato(mov, QStringLiteral("Confezione"), q.confezione, dove);
    RigheDaFile::Controllato(mov, QStringLiteral("Prodotto"), codice.codice, dove);
    return q;
}

// Adds to the article's line if the document has one, so reading the same article twice gives one
// line with the sum.
void LettorePenna::Aggiungi(const CodicePenna &codice, const QVariantHash &fornitore, QStringList &avvisi)
{
    db::Table &mov = *m_righe.tabelle.Mov;
    const int codArt = fornitore.value(QStringLiteral("COD_ART")).toInt();
    const int codAlt = fornitore.value(QStringLiteral("COD_ALT")).toInt();
    const std::optional<QVariantHash> articolo = m_righe.Articolo(codArt);
    double p = articolo ? articolo->value(QStringLiteral("CONFEZIONE")).toDouble() : 0;
    // A missing article or an empty pack size counts as single pieces; NuovaQuantita divides by
    // this value.
    if (p <= 0) p = 1;
    // The new quantity is made and checked before the line is touched, so that a quantity the
    // line cannot hold leaves a line that was there before the read as it was.
    const QuantitaLetta nuova = NuovaQuantita(codice, p, m_righe.QuantitaArticolo(codArt));
    m_righe.VaiArticolo(codArt);
    // Pricing posts the line and can append others after it, so the row number is kept to come
    // back to the right line.
    const int rigo = F(mov, "Rigo").AsInteger();
    if (m_tracciato.valorizza && articolo) {
        // The pricing of a typed code; it posts the line (a kit appends its components).
        m_righe.prezzi.LavorazioneArticolo(codArt, codAlt, false);
        m_righe.righe.VaiARigo(rigo);
        InModifica(mov);
    } else {
        // Without pricing the line gets its codes and, if the article exists, its description and
        // VAT data; no price is set here.
        F(mov, "CodiceArticolo").SetAsInteger(codArt);
        F(mov, "CodiceProdotto").SetAsInteger(codAlt);
        if (articolo) m_righe.DatiArticolo(*articolo);
    }
    // Code and quantity are written after the pricing, so that the values read from the file are
    // the ones that remain.
    F(mov, "Prodotto").SetAsString(codice.codice);
    F(mov, "Confezione").SetAsFloat(nuova.confezione);
    F(mov, "Colli").SetValue(nuova.colli);
    if (codice.pesoVariabile) {
        // The VAT-included price is made when the line is saved.
        mov.Post();
        mov.Edit();
        F(mov, "Colli").SetAsInteger(1);
        const double prezzo = F(mov, "UnitarioIC").AsFloat();
        // Without a price the weight cannot be worked out: the line stays with the weight it had,
        // and the warning names the code to complete by hand.
        if (prezzo == 0) {
            avvisi << QStringLiteral("%1 (%2)").arg(kPesoVariabileSenzaPrezzo, codice.codice);
        } else {
            // The label's amount over the VAT-included price gives the weight, to two decimals,
            // added to what the line already held. An amount of 12.34 at a price of 10 gives 1.23;
            // on a line with 0.5 the total is 1.73.
            F(mov, "Confezione")
                .SetAsFloat(app::RoundHalfAwayFromZero(codice.importo / prezzo, 2) +
                            F(mov, "Confezione").AsFloat());
        }
    }
    mov.Post();
}

} // namespace documents
