/*
 * Merges the numbered packet files of another installation into the company database, and takes
 * the code-table rows and counters it needs from the settings connection. RiceviPacchetti holds an
 * exclusive slot while it hands the waiting packets one by one to RiceviPacchetto, which drives a
 * Scarico. Carica first reads and checks the tables into a cache; suppliers, articles and
 * customers are merged from it next, then registrations, closings and deletions when the packet
 * has movements. That order matters, because later tables look up keys that earlier ones wrote.
 * Rows are matched by codes, since the sender's numeric keys serve just to group rows inside the
 * packet. The files are removed after the whole merge has succeeded, so a packet that fails stays
 * where it is.
 */
#include "exchange/Scarica.h"

#include "exchange/Cartelle.h"
#include "exchange/Invia.h"
#include "exchange/Preparate.h"
#include "platform/core/LimiteImporti.h"
#include "platform/core/NumeroEsterno.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/io/TabellaFile.h"
#include "platform/io/ValoreNonValido.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace exchange {

namespace {

// The names come in the order of the table's layout. LeggiTabellaFile is given this same list, and
// LeggiNumeri and Riga rely on position c in a row being field c here.
QStringList Nomi(const TracciatoTabella &t)
{
    QStringList nomi;
    for (const io::CampoTabella &c : t.campi)
        nomi << c.nome;
    return nomi;
}

// nomi.at(i) names value i of each row in righe. The row indexes that PerCampo hands out point
// into righe, so its order must not change once the groups are built.
struct TabellaLetta {
    QStringList nomi;
    QList<QVariantList> righe;
};

// The packet file of a table whatever the case the transfer gave its name.
QString Percorso(const QString &cartella, const QString &nome, int numero)
{
    // The name found is joined to cartella as it stands, so cartella has to end with its
    // separator. When nothing matches, the regular path is returned instead of an empty one:
    // callers test it with QFileInfo::exists or pass it on to the reader.
    const QStringList trovati =
        FileCartella(cartella, nome + QString::number(numero) + QStringLiteral(".db"));
    return trovati.isEmpty() ? FilePacchetto(cartella, nome, numero) : cartella + trovati.first();
}

// The rows of a table by the whole number of one of its fields, each list in table order.
QHash<qlonglong, QList<int>> PerCampo(const TabellaLetta &t, const QString &campo)
{
    // Rows whose field holds 7, 9 and 7 give 7 -> {0, 2} and 9 -> {1}. A name missing from the
    // table gives column -1, for which value() returns an empty variant, so such rows would all
    // gather under 0.
    QHash<qlonglong, QList<int>> gruppi;
    const int colonna = int(t.nomi.indexOf(campo));
    for (int i = 0; i < t.righe.size(); ++i)
        gruppi[t.righe.at(i).value(colonna).toLongLong()].append(i);
    return gruppi;
}

// Whether a received number fits where the merge puts it: a whole number within its INTEGER or
// SMALLINT column, any other number within what an amount holds (its columns are DOUBLE
// PRECISION, read back as Money), so that nothing is stored that the program cannot read again.
bool InteroAmmesso(qint64 n, bool piccolo)
{
    // Both ends of the range are included: 32767 fits a small column and 32768 does not.
    if (piccolo) return n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max();
    return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
}

// The whole-number fields the merge finds rows by (an article's codes and prices, a price list,
// a registration's lines): a blank one would gather its rows under 0, so it is refused.
bool Chiave(const QString &tabella, const QString &campo)
{
    // The entries are compared with their exact case, so they must be spelled as the table layouts
    // spell table and field. A new field used with PerCampo belongs in this set too, or its blank
    // values would be grouped together under 0.
    static const QSet<QString> chiavi{QStringLiteral("TxArt.Cod_Art"),    QStringLiteral("TxAcq.Cod_Art"),
                                      QStringLiteral("TxVen.Cod_Art"),    QStringLiteral("TxVen.Listino"),
                                      QStringLiteral("TxReg.Protocollo"), QStringLiteral("TxPri.Protocollo"),
                                      QStringLiteral("TxPri.Serieprima"), QStringLiteral("TxPro.Serieprima"),
                                      QStringLiteral("TxFat.Serieprima"), QStringLiteral("TxSca.Serieprima"),
                                      QStringLiteral("TxMag.Serieprima")};
    return chiavi.contains(tabella + QLatin1Char('.') + campo);
}

// Every number of a packet table is read here once, and the row keeps the value read: the merge
// takes it as it stands, so the number that is checked is the number that is merged. A number
// travels as a number; one written as text reads strictly, with a point as its decimal separator
// (no exponent, no fraction in a whole number, not even ".0"). Text that is no number, a value
// beyond its column and a blank key refuse the table naming field, row and file, before anything
// is merged. A blank value of any other field is no value, as a null one.
void LeggiNumeri(const QString &percorso, const TracciatoTabella &tracciato, QList<QVariantList> &righe)
{
    // The walk goes by column and then by row, so that the type, the small-integer flag and the
    // key flag are worked out once for a whole column. With several bad values the one in the
    // leftmost field is therefore reported first, even if another field fails on an earlier row.
    for (int c = 0; c < tracciato.campi.size(); ++c) {
        const io::CampoTabella &campo = tracciato.campi.at(c);
        if (campo.tipo != io::TipoCampo::Numero && campo.tipo != io::TipoCampo::Intero) continue;
        const bool piccolo = tracciato.piccoli.contains(campo.nome);
        const bool chiave = Chiave(tracciato.nome, campo.nome);
        for (int r = 0; r < righe.size(); ++r) {
            // A row shorter than the layout has no cell to check here; Riga later reads the absent
            // value as null.
            if (c >= righe.at(r).size()) continue;
            // The reference points into the caller's row, which is how the converted value
            // replaces the received one.
            QVariant &valore = righe[r][c];
            // Always throws, which is what allows the lines after its calls to dereference n
            // without another test. The row is counted from 1 in the message.
            const auto rifiuta = [&] {
                throw std::runtime_error(io::ValoreNonValido(campo.nome, r + 1, percorso).toStdString());
            };
            // A blank cell becomes a null variant so that it is later bound as NULL and not as
            // empty text. For a key field it refuses the table instead.
            if (CellaVuota(valore)) {
                if (chiave) rifiuta();
                valore = QVariant();
                continue;
            }
            if (campo.tipo == io::TipoCampo::Intero) {
                // With a small column, 40000 parses as a whole number but is still refused by
                // InteroAmmesso, before the database could see it.
                const std::optional<qint64> n = InteroDaCella(valore);
                if (!n || !InteroAmmesso(*n, piccolo)) rifiuta();
                valore = qlonglong(*n);
            } else {
                // The separator is fixed to the point whatever the local settings, so "12.5" is
                // read as twelve and a half on any machine. EntroImporti then bounds the size of
                // the value.
                const std::optional<double> n = DecimaleDaCella(valore, SeparatoreDecimale::Punto);
                if (!n || !EntroImporti(*n)) rifiuta();
                valore = *n;
            }
        }
    }
}

// Reads one table and checks its numbers in one go, so no caller gets rows that LeggiNumeri has
// not converted. Whatever fails on the way comes out as a runtime_error that names packet and
// table.
QList<QVariantList> LeggiTabella(const QString &cartella, const QString &nome, int numero)
{
    try {
        const QString percorso = Percorso(cartella, nome, numero);
        const TracciatoTabella &tracciato = Tracciato(nome);
        QList<QVariantList> righe = io::LeggiTabellaFile(percorso, Nomi(tracciato));
        LeggiNumeri(percorso, tracciato, righe);
        return righe;
    } catch (const std::exception &e) {
        // Packet number goes in first, then the two-text form of arg fills %2 and %3 in one pass,
        // so a percent sign inside the error text is not taken for a placeholder.
        throw std::runtime_error(QStringLiteral("Aggiornamento nr. %1, tabella %2: %3")
                                     .arg(numero)
                                     .arg(nome, QString::fromUtf8(e.what()))
                                     .toStdString());
    }
}

// Takes the rows through Righe, hence from the cache when Carica has filled it. The result is a
// value of its own, and the lists share their data until one of them is changed.
TabellaLetta Letta(Scarico &scarico, const QString &nome)
{
    return {Nomi(Tracciato(nome)), scarico.Righe(nome)};
}

// The tables every packet carries; the others come with its movements.
bool Sempre(const QString &nome)
{
    // The choice rests on position: the first five entries of TracciatoTx() are the tables that
    // must be there. Reordering that list, or inserting a table near its start, changes which
    // packets are accepted.
    const QList<TracciatoTabella> &tutte = TracciatoTx();
    for (int i = 0; i < 5 && i < tutte.size(); ++i)
        if (tutte.at(i).nome == nome) return true;
    return false;
}

// One received row by field name.
class Riga {
public:
    // Both lists are kept by reference and nothing is copied, so they must outlive the Riga. A
    // temporary list must not be passed in.
    Riga(const QStringList &nomi, const QVariantList &valori) : m_nomi(nomi), m_valori(valori) {}
    // A name that the table does not have gives index -1 and thus a null variant, not an error. A
    // misspelt field name therefore shows up as a value that is always missing.
    QVariant operator[](const char *nome) const
    {
        return m_valori.value(m_nomi.indexOf(QLatin1String(nome)));
    }
    // Never null, so that an empty code is written as empty text.
    QString Testo(const char *nome) const
    {
        // A null value turns into a null QString, and trimming keeps it null. Qt binds such a text
        // as NULL, so it is replaced by an empty one; " A12 " becomes "A12".
        const QString t = (*this)[nome].toString().trimmed();
        return t.isNull() ? QStringLiteral("") : t;
    }

private:
    const QStringList &m_nomi;
    const QVariantList &m_valori;
};

// The packet's spelling of a column name, for messages.
QString NomeCampo(const QString &colonna)
{
    // Compares without regard to case and takes the first layout that has the field, so "part_iva"
    // is reported as "Part_Iva". Columns with no packet field of that name, such as data_var, come
    // back unchanged.
    for (const TracciatoTabella &t : TracciatoTx())
        for (const io::CampoTabella &c : t.campi)
            if (c.nome.compare(colonna, Qt::CaseInsensitive) == 0) return c.nome;
    return colonna;
}

// The text columns of a company table with their widths in characters, read once per connection.
const QHash<QString, int> &Larghezze(db::Database &database, const QString &tabella)
{
    // The cache lives as long as the program and is keyed by connection name and table, so two
    // databases opened under different names keep separate widths. A column altered meanwhile is
    // not seen again under the same connection name.
    static QHash<QString, QHash<QString, int>> lette;
    const QString chiave = database.ConnectionName() + QLatin1Char('.') + tabella.toUpper();
    auto letta = lette.find(chiave);
    if (letta == lette.end()) {
        QHash<QString, int> larghezze;
        // The server keeps unquoted names in upper case and pads them with blanks, hence the
        // upper-case parameter and the trim. Columns that are not text have no character length
        // and are left out, which is how they escape the check.
        QSqlQuery q = database.Run(
            QStringLiteral("select trim(rf.rdb$field_name), f.rdb$character_length from rdb$relation_fields "
                           "rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source where "
                           "rf.rdb$relation_name = ? and f.rdb$character_length is not null"),
            {tabella.toUpper()});
        while (db::Avanti(q))
            larghezze.insert(q.value(0).toString(), q.value(1).toInt());
        // The result is stored even when no column was found, so a table without text columns is
        // not queried again for each row.
        letta = lette.insert(chiave, larghezze);
    }
    return letta.value();
}

// A received text wider than the column it is written to or looked up in is refused naming the
// packet's field, before the server cuts it short or fails without saying which one.
void ControllaCampo(db::Database &database, const char *tabella, const char *colonna, const QString &campo,
                    const QString &testo)
{
    // -1 stands for a column without a known width, and such a text passes unchecked. With a width
    // of 13, a text of 13 characters is accepted and one of 14 is refused.
    const int massimo =
        Larghezze(database, QLatin1String(tabella)).value(QString::fromLatin1(colonna).toUpper(), -1);
    if (massimo >= 0 && testo.size() > massimo)
        throw std::runtime_error(
            QStringLiteral("campo %1: il valore '%2' è troppo lungo (al massimo %3 caratteri)")
                .arg(campo, testo)
                .arg(massimo)
                .toStdString());
}

// Looks just at values that are held as text. Numbers, dates and null variants have no width to
// exceed, and the numbers were already checked when the table was read.
void ControllaLarghezze(db::Database &database, const char *tabella,
                        const QList<std::pair<const char *, QVariant>> &valori)
{
    for (const auto &[colonna, valore] : valori)
        if (valore.typeId() == QMetaType::QString)
            ControllaCampo(database, tabella, colonna, NomeCampo(QLatin1String(colonna)), valore.toString());
}

// The same for a statement whose columns are listed as text ("a, b, c") with their values.
void ControllaLarghezze(db::Database &database, const char *tabella, const QString &colonne,
                        const QVariantList &valori)
{
    // Names and values are paired by position, so the list must use exactly a comma and one blank
    // between names, and follow the order of the values.
    const QStringList nomi = colonne.split(QStringLiteral(", "));
    // Owns the bytes of the names while coppie holds raw pointers into them. It is filled
    // completely before the first pointer is taken and must stay untouched until the check has
    // returned.
    QList<QByteArray> chiavi;
    for (const QString &n : nomi)
        chiavi << n.toLatin1();
    QList<std::pair<const char *, QVariant>> coppie;
    // Stops at the shorter of the two lists, so trailing values without a listed column go
    // unchecked. Fornitori uses this: its last value is the change date, which its list of names
    // leaves out.
    for (int i = 0; i < nomi.size() && i < valori.size(); ++i)
        coppie.append({chiavi.at(i).constData(), valori.at(i)});
    ControllaLarghezze(database, tabella, coppie);
}

// Names the row of a table that hangs on the row being merged (an article's codes and prices, a
// registration's lines) when it fails.
template <class Function> void InRiga(const char *tabella, int riga, Function f)
{
    // Used inside PerRiga, so the two messages nest: "Aggiornamento nr. 12, tabella TxArt, riga 3:
    // tabella TxAcq, riga 5: ...". riga is the index in the whole child table, not among the rows
    // of this article or registration.
    try {
        f();
    } catch (const std::exception &e) {
        throw std::runtime_error(QStringLiteral("tabella %1, riga %2: %3")
                                     .arg(QLatin1String(tabella))
                                     .arg(riga + 1)
                                     .arg(QString::fromUtf8(e.what()))
                                     .toStdString());
    }
}

// Runs the merge of one row, naming packet, table and row when it fails.
template <class Function> void PerRiga(const QString &tabella, int numero, int riga, Function f)
{
    // Any transaction opened inside f has already been destroyed, and so rolled back if it was not
    // committed, when the catch runs. The error leaves as a plain runtime_error, so callers
    // further up see its text but no longer its original type.
    try {
        f();
    } catch (const std::exception &e) {
        throw std::runtime_error(QStringLiteral("Aggiornamento nr. %1, tabella %2, riga %3: %4")
                                     .arg(numero)
                                     .arg(tabella)
                                     .arg(riga + 1)
                                     .arg(QString::fromUtf8(e.what()))
                                     .toStdString());
    }
}

} // namespace

// Does no reading. Carica has to be called before the merge methods for the packet to be checked
// as a whole first.
Scarico::Scarico(db::Database &main, const QString &cartella, int numero, const QDate &oggi)
    : m_main(main), m_cartella(cartella), m_numero(numero), m_oggi(oggi)
{
}

// Answers from the cache and falls back on the file for a table that Carica did not load. The
// fallback result is not stored, so repeated calls would read the file again.
QList<QVariantList> Scarico::Righe(const QString &nome)
{
    const auto letta = m_lette.constFind(nome);
    if (letta != m_lette.constEnd()) return letta.value();
    return LeggiTabella(m_cartella, nome, m_numero);
}

// Fills the cache that all merge methods draw on. Since a bad number or an unreadable table throws
// here, the database is still untouched at that point.
void Scarico::Carica()
{
    // With movements the deletions and closings are always read, the registrations' own tables
    // when there is a registration to import.
    const QString reg = QStringLiteral("TxReg");
    // The presence of the TxReg file is the sign that the packet carries movements, even if the
    // table has no rows. It is read ahead of the others because whether it has rows decides which
    // of them are needed.
    const bool movimenti = QFileInfo::exists(Percorso(m_cartella, reg, m_numero));
    if (movimenti) m_lette.insert(reg, LeggiTabella(m_cartella, reg, m_numero));
    // Without movements the cache has no TxReg entry and value() gives an empty list, so this is
    // false in that case as well.
    const bool registrazioni = !m_lette.value(reg).isEmpty();
    for (const TracciatoTabella &t : TracciatoTx()) {
        if (t.nome == reg) continue;
        // True for the five basic tables too, which does no harm because Sempre already makes them
        // needed.
        const bool diRegistrazione = t.nome != QLatin1String("TxDel") && t.nome != QLatin1String("TxChi");
        const bool serve = Sempre(t.nome) || (movimenti && (!diRegistrazione || registrazioni));
        // A needed table is read without asking whether its file exists. One that is not needed is
        // read if it is present, so its errors also stop the packet: for instance TxPri next to a
        // TxReg without rows.
        if (serve || QFileInfo::exists(Percorso(m_cartella, t.nome, m_numero)))
            m_lette.insert(t.nome, LeggiTabella(m_cartella, t.nome, m_numero));
    }
}

// Starts a new count and reports it at once. RiceviPacchetto calls it twice for a packet with
// movements, once for the basic tables and once for the movements.
void Scarico::Conta(int totale)
{
    m_fatte = 0;
    m_totale = totale;
    if (m_avanzamento.righe) m_avanzamento.righe(m_fatte, m_totale);
}

void Scarico::Passo(const QString &testo)
{
    if (m_avanzamento.passo) m_avanzamento.passo(testo);
}

// The count never passes the total: with 38 of 40 rows done, adding 5 reports 40. The callback is
// optional, while the count is kept in either case.
void Scarico::Avanza(int righe)
{
    m_fatte = qMin(m_totale, m_fatte + righe);
    if (m_avanzamento.righe) m_avanzamento.righe(m_fatte, m_totale);
}

// The whole table is one transaction: a row that fails leaves through PerRiga before the commit,
// and none of the suppliers is changed. Articoli and Registrazioni instead commit after each
// article or registration.
void Scarico::Fornitori()
{
    const TracciatoTabella &t = Tracciato(QStringLiteral("TxFor"));
    const QStringList nomi = Nomi(t);
    const QList<QVariantList> righe = Righe(t.nome);
    db::Transaction transazione(m_main, db::Transaction::Pending::Discard);
    Preparate q(m_main);
    for (int i = 0; i < righe.size(); ++i) {
        PerRiga(t.nome, m_numero, i, [&] {
            const Riga r(nomi, righe.at(i));
            QVariant chiave;
            // The VAT number has priority over the code, so a supplier already known locally under
            // another code is updated and takes the sender's. The lowest cod_cli wins when several
            // rows match.
            if (!r.Testo("Part_Iva").isEmpty())
                chiave = q.Valore(QStringLiteral("select first 1 cod_cli from fornitori where part_iva = ? "
                                                 "order by cod_cli"),
                                  {r.Testo("Part_Iva")});
            // Reached both when the packet gives no VAT number and when no local supplier has it.
            if (chiave.isNull())
                chiave = q.Valore(
                    QStringLiteral("select first 1 cod_cli from fornitori where id_cli = ? order by cod_cli"),
                    {r.Testo("Id_Cli")});
            // The order is shared with the insert and the update below, which bind these values by
            // position. A new column has to go in at the same place in all of them and in the
            // width check.
            const QVariantList valori{r["Id_Cli"],
                                      r["Nominativo"],
                                      r["Aggiuntiva"],
                                      r["Indirizzo"],
                                      r["Cap"],
                                      r["Citta"],
                                      r["Prov"],
                                      r["Cod_Fisc"],
                                      r["Part_Iva"],
                                      r["Estremi"],
                                      r["Telefono"],
                                      r["Fax"],
                                      r["Cellulare"],
                                      r["Divisa"],
                                      r["Listino"],
                                      r["Dare"],
                                      r["Avere"],
                                      r["OrdineMinimo"],
                                      r["MantieniOrdine"],
                                      r["PostaElettronica"],
                                      r["Informazioni"],
                                      QDateTime(m_oggi, QTime(0, 0))};
            ControllaLarghezze(
                m_main, "fornitori",
                QStringLiteral("id_cli, nominativo, aggiuntiva, indirizzo, cap, citta, prov, "
                               "cod_fisc, part_iva, estremi, telefono, fax, cellulare, divisa, "
                               "listino, dare, avere, ordineminimo, mantieniordine, "
                               "postaelettronica, informazioni"),
                valori);
            // The insert adds one more date for data_ins at the end. The update leaves data_ins
            // alone, so the day the supplier first arrived is kept, and ends with the key for its
            // where clause.
            if (chiave.isNull()) {
                q.Esegui(
                    QStringLiteral("insert into fornitori (id_cli, nominativo, aggiuntiva, indirizzo, cap, "
                                   "citta, prov, cod_fisc, part_iva, estremi, telefono, fax, cellulare, "
                                   "divisa, listino, dare, avere, ordineminimo, mantieniordine, "
                                   "postaelettronica, informazioni, data_var, data_ins) values (?, ?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    QVariantList(valori) << QDateTime(m_oggi, QTime(0, 0)));
            } else {
                q.Esegui(
                    QStringLiteral("update fornitori set id_cli = ?, nominativo = ?, aggiuntiva = ?, "
                                   "indirizzo = ?, cap = ?, citta = ?, prov = ?, cod_fisc = ?, part_iva = "
                                   "?, estremi = ?, telefono = ?, fax = ?, cellulare = ?, divisa = ?, "
                                   "listino = ?, dare = ?, avere = ?, ordineminimo = ?, mantieniordine = "
                                   "?, postaelettronica = ?, informazioni = ?, data_var = ? where "
                                   "cod_cli = ?"),
                    QVariantList(valori) << chiave);
            }
        });
        Avanza();
    }
    transazione.Commit();
}

// One transaction covers all customers and the references saved with them, so both are kept or
// neither. It runs after the suppliers, because the carrier of a customer is looked up among them.
void Scarico::Clienti()
{
    const TracciatoTabella &t = Tracciato(QStringLiteral("TxCli"));
    const QStringList nomi = Nomi(t);
    const QList<QVariantList> righe = Righe(t.nome);
    db::Transaction transazione(m_main, db::Transaction::Pending::Discard);
    Preparate q(m_main);
    for (int i = 0; i < righe.size(); ++i) {
        PerRiga(t.nome, m_numero, i, [&] {
            const Riga r(nomi, righe.at(i));
            // Holds either a real customer code or a sender's reference, told apart by
            // ERiferimentoCliente. A reference is never stored in clienti.id_cli; it goes to
            // clienti_ricevuti instead.
            const QString codice = r.Testo("Id_Cli");
            // A customer without a code: the one the sender's reference found before, else the
            // one with its VAT number or tax code; a new one otherwise, keeping no code.
            const bool senzaCodice = codice.isEmpty() || ERiferimentoCliente(codice);
            // ClienteRicevuto answers 0 when it finds nothing. That is turned into a null here,
            // because the tests below ask isNull to choose between update and insert.
            QVariant chiave = ClienteRicevuto(q, codice);
            if (chiave.toInt() == 0) chiave = QVariant();
            // Tries the VAT number first and the tax code next, stopping at the first match. A
            // customer with a real code that is not found locally skips this and is created, even
            // if its VAT number is already present.
            if (senzaCodice && chiave.isNull()) {
                for (const auto &[colonna, campo] :
                     {std::pair{"part_iva", "Part_Iva"}, std::pair{"cod_fisc", "Cod_Fisc"}})
                    if (chiave.isNull() && !r.Testo(campo).isEmpty())
                        chiave = q.Valore(QStringLiteral("select first 1 cod_cli from clienti where %1 = ? "
                                                         "order by cod_cli")
                                              .arg(QLatin1String(colonna)),
                                          {r.Testo(campo)});
            }
            // The carrier is a supplier, known in the packet by its code. Where the code is
            // unknown, 0 is stored further down, and the VAT rate is treated the same way.
            const QVariant vettore = q.Valore(
                QStringLiteral("select first 1 cod_cli from fornitori where id_cli = ? order by cod_cli"),
                {r.Testo("Vettore")});
            const QVariant iva =
                q.Valore(QStringLiteral("select first 1 cod_iva from iva where id_iva = ? order by cod_iva"),
                         {r.Testo("Cod_Iva")});
            const QVariant validita = r["Validita"];
            // Follows the order of colonne below value for value, 28 in all. Both the insert and
            // the update are built from that list, so the two have to be changed together.
            const QVariantList valori{r["Nominativo"],
                                      r["Aggiuntiva"],
                                      r["Indirizzo"],
                                      r["Cap"],
                                      r["Citta"],
                                      r["Prov"],
                                      r["Cod_Fisc"],
                                      r["Part_Iva"],
                                      r["Estremi"],
                                      r["Telefono"],
                                      r["Fax"],
                                      r["Cellulare"],
                                      r["Divisa"],
                                      r["Listino"],
                                      r["Dare"],
                                      r["Avere"],
                                      r["Interno"],
                                      r["MantieniOrdine"],
                                      r["PortoFranco"],
                                      r["Intento"],
                                      r["AggiornaPrezzi"],
                                      r["VendiUltimo"],
                                      r["StampaPrezzi"],
                                      r["Banca"],
                                      vettore.isNull() ? QVariant(0) : vettore,
                                      iva.isNull() ? QVariant(0) : iva,
                                      r["Informazioni"],
                                      QDateTime(m_oggi, QTime(0, 0))};
            // Validita is kept when the packet carries none.
            const QString colonne = QStringLiteral(
                "nominativo, aggiuntiva, indirizzo, cap, citta, prov, cod_fisc, part_iva, estremi, "
                "telefono, fax, cellulare, divisa, listino, dare, avere, interno, mantieniordine, "
                "portofranco, intento, aggiornaprezzi, vendiultimo, stampaprezzi, banca, vettore, "
                "cod_iva, informazioni, data_var");
            ControllaLarghezze(m_main, "clienti", colonne, valori);
            // A customer without a code of its own gets NULL here. This value enters the insert
            // alone: the update never touches id_cli, so a local customer matched by VAT number or
            // tax code keeps its code.
            const QVariant idCli = senzaCodice ? QVariant() : QVariant(codice);
            if (!senzaCodice) ControllaLarghezze(m_main, "clienti", {{"id_cli", codice}});
            const bool conValidita = !validita.isNull() && !validita.toString().trimmed().isEmpty();
            QVariantList parametri = valori;
            if (conValidita) parametri << QDate::fromString(validita.toString(), Qt::ISODate);
            if (chiave.isNull()) {
                QStringList segni;
                // The two extra marks are for data_ins and id_cli: 28 values need 30 marks, or 31
                // when validita is present. The marks must equal the columns listed in the
                // statement.
                for (int k = 0; k < parametri.size() + 2; ++k)
                    segni << QStringLiteral("?");
                // The parameters follow the statement: common columns, then validita if there is
                // one, then data_ins and id_cli. The returned key is needed right after, to record
                // the sender's reference.
                chiave = q.Valore(QStringLiteral("insert into clienti (%1%2, data_ins, id_cli) values (%3) "
                                                 "returning cod_cli")
                                      .arg(colonne, conValidita ? QStringLiteral(", validita") : QString(),
                                           segni.join(QStringLiteral(", "))),
                                  parametri << QDateTime(m_oggi, QTime(0, 0)) << idCli);
            } else {
                QString sets = colonne;
                // Turns the column list into assignments: "cap, citta" becomes "cap = ?, citta",
                // and the next line adds the mark for the last name. validita then follows, and
                // the key is bound last.
                sets.replace(QStringLiteral(", "), QStringLiteral(" = ?, "));
                sets += QStringLiteral(" = ?");
                if (conValidita) sets += QStringLiteral(", validita = ?");
                q.Esegui(QStringLiteral("update clienti set %1 where cod_cli = ?").arg(sets),
                         parametri << chiave);
            }
            // Remembers which local customer the reference stands for, so that the next packet and
            // this packet's registrations find the same one. It comes after the insert because a
            // new customer has no key before that.
            if (ERiferimentoCliente(codice))
                q.Esegui(QStringLiteral("update or insert into clienti_ricevuti (riferimento, cod_cli) "
                                        "values (?, ?) matching (riferimento)"),
                         {codice, chiave});
        });
        Avanza();
    }
    transazione.Commit();
}

// There is one closing per day and the date decides between update and insert. Each row has its
// own transaction, so closings already written stay if a later one fails.
void Scarico::Chiusure()
{
    const TracciatoTabella &t = Tracciato(QStringLiteral("TxChi"));
    const QStringList nomi = Nomi(t);
    const QList<QVariantList> righe = Righe(t.nome);
    for (int i = 0; i < righe.size(); ++i) {
        PerRiga(t.nome, m_numero, i, [&] {
            const Riga r(nomi, righe.at(i));
            // The day identifies the closing, so a date that cannot be read refuses the row.
            // DataTx is just information, and an unreadable one is stored as NULL.
            const QDate data = QDate::fromString(r.Testo("Data"), Qt::ISODate);
            if (!data.isValid()) throw std::runtime_error("campo Data: data non valida");
            const QDate dataTx = QDate::fromString(r.Testo("DataTx"), Qt::ISODate);
            const QVariant giorno = QDateTime(data, QTime(0, 0));
            db::Transaction transazione(m_main, db::Transaction::Pending::Discard);
            // The day stands last because both statements need it there: as the where value of the
            // update and as the last column of the insert.
            const QVariantList valori{r["Prec_Contanti"],
                                      r["Prec_Assegni"],
                                      r["Resta_Contanti"],
                                      r["Resta_Assegni"],
                                      r["Prelevamento"],
                                      dataTx.isValid() ? QVariant(dataTx) : QVariant(),
                                      giorno};
            const bool esiste =
                !m_main.SelectValue(QStringLiteral("select data from chiusure where data = ?"), {giorno})
                     .isNull();
            m_main.ExecSQL(
                esiste ? QStringLiteral("update chiusure set prec_contanti = ?, prec_assegni = ?, "
                                        "resta_contanti = ?, resta_assegni = ?, prelevamento = ?, datatx = "
                                        "? where data = ?")
                       : QStringLiteral("insert into chiusure (prec_contanti, prec_assegni, resta_contanti, "
                                        "resta_assegni, prelevamento, datatx, data) values (?, ?, ?, ?, ?, "
                                        "?, ?)"),
                valori);
            transazione.Commit();
        });
        Avanza();
    }
}

// Opens no transaction of its own: it works inside the one of its caller, so that a registration
// being received again is removed and rewritten as one step. An identifier found nowhere changes
// nothing.
void Scarico::RimuoviRegistrazione(const QString &idTx)
{
    // An empty identifier would match local registrations whose idtx is empty, and delete them.
    if (idTx.trimmed().isEmpty()) return;
    // The numbers are collected first, and the query goes out of scope before anything is deleted,
    // so that no open cursor reads the table being changed. More than one registration may carry
    // the same idtx; all of them are removed.
    QList<QVariant> protocolli;
    {
        QSqlQuery q =
            m_main.Run(QStringLiteral("select protocollo from registro where idtx = ?"), {idTx.trimmed()});
        while (db::Avanti(q))
            protocolli << q.value(0);
    }
    for (const QVariant &protocollo : protocolli) {
        m_main.ExecSQL(QStringLiteral("execute procedure eliminaprotocollo(?)"), {protocollo});
        m_main.ExecSQL(QStringLiteral("delete from registro where protocollo = ?"), {protocollo});
    }
    // The cestino rows of this identifier go only if a registration was really removed, so an
    // unknown identifier leaves them in place.
    if (!protocolli.isEmpty())
        m_main.ExecSQL(QStringLiteral("delete from cestino where idtx = ?"), {idTx.trimmed()});
}

// Each deletion is committed separately. It runs after the registrations in RiceviPacchetto, so an
// identifier that the same packet both brings and deletes ends up deleted.
void Scarico::Cancellazioni()
{
    const TracciatoTabella &t = Tracciato(QStringLiteral("TxDel"));
    const QStringList nomi = Nomi(t);
    const QList<QVariantList> righe = Righe(t.nome);
    for (int i = 0; i < righe.size(); ++i) {
        PerRiga(t.nome, m_numero, i, [&] {
            const Riga r(nomi, righe.at(i));
            db::Transaction transazione(m_main, db::Transaction::Pending::Discard);
            RimuoviRegistrazione(r.Testo("IdTx"));
            transazione.Commit();
        });
        Avanza();
    }
}

namespace {

// The counter is advanced and committed on the settings connection, apart from the merge. A number
// therefore stays used when the row it was taken for is rolled back, which leaves gaps but keeps
// other stations from getting the same one.
int Prendi(db::Database &system, const char *contatore)
{
    db::Transaction t(system);
    const int valore =
        system.SelectValue(QStringLiteral("execute procedure puntatore(?)"), {QLatin1String(contatore)})
            .toInt();
    t.Commit();
    return valore;
}

// Appends a row; the column names come from this unit, never from the packet.
void Inserisci(Preparate &main, const char *tabella, const QList<std::pair<const char *, QVariant>> &valori)
{
    // Done here so that callers which append rows need no check of their own. Those that build an
    // update by hand must call ControllaLarghezze themselves.
    ControllaLarghezze(main.Database(), tabella, valori);
    QStringList colonne;
    QStringList segni;
    QVariantList parametri;
    // Columns, marks and values grow together in one loop, so they match by position whatever list
    // the caller passes.
    for (const auto &[colonna, valore] : valori) {
        colonne << QLatin1String(colonna);
        segni << QStringLiteral("?");
        parametri << valore;
    }
    main.Esegui(QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(QLatin1String(tabella), colonne.join(QStringLiteral(", ")),
                         segni.join(QStringLiteral(", "))),
                parametri);
}

// Text in ISO form gives that day at midnight. Missing or unreadable text gives a null variant,
// stored as NULL, so a bad date here does not stop the row.
QVariant Data(const QVariant &testo)
{
    const QDate d = QDate::fromString(testo.toString().trimmed(), Qt::ISODate);
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

} // namespace

// The rows of one merge and their indexes. Articoli fills the second half and Registrazioni the
// first, each leaving the other empty. The numbers in the hashes are positions in the row list of
// the same table, so list and index must stay together unchanged.
struct Scarico::Tabelle {
    TabellaLetta reg, pri, pro, fat, sca, mag;
    // Journal lines by registration, the rest by journal line.
    QHash<qlonglong, QList<int>> priDi, proDi, fatDi, scaDi, magDi;
    TabellaLetta art, acq, ven;
    // Code rows and prices by the sender's article key.
    QHash<qlonglong, QList<int>> acqDi, venDi;
};

// Gives 0 for an empty code and for a customer that is not found, never null. References are
// resolved through clienti_ricevuti, which Clienti fills, so customers have to be merged before
// the registrations that name them.
QVariant Scarico::ClienteRicevuto(Preparate &q, const QString &codice)
{
    if (codice.isEmpty()) return 0;
    if (ERiferimentoCliente(codice))
        return Chiave(q, QStringLiteral("select cod_cli from clienti_ricevuti where riferimento = ?"),
                      codice);
    return Chiave(q, QStringLiteral("select first 1 cod_cli from clienti where id_cli = ? order by cod_cli"),
                  codice);
}

// For columns that hold a key of another table, where 0 is written when the code is unknown. The
// statement must take the code as its one parameter and return the key in its first column.
QVariant Scarico::Chiave(Preparate &q, const QString &sql, const QString &codice)
{
    const QVariant v = q.Valore(sql, {codice});
    return v.isNull() ? QVariant(0) : v;
}

// An account found by its code is used as it is, without updating its description or type. A new
// one is committed on the settings connection, so the open merge transaction can see it, and it
// remains even if the registration then fails.
int Scarico::Mastro(db::Database &system, Preparate &q, const QString &codice, const QString &descrizione,
                    const QString &tipo, const QString &fonte)
{
    const QVariant trovato = q.Valore(
        QStringLiteral("select first 1 cod_mas from mastri where id_mas = ? order by cod_mas"), {codice});
    if (!trovato.isNull()) return trovato.toInt();
    db::Transaction t(system);
    const int nuovo =
        system
            .SelectValue(QStringLiteral("insert into mastri (id_mas, des_mas, tipo, fonte) values (?, ?, "
                                        "?, ?) returning cod_mas"),
                         {codice, descrizione, tipo, fonte})
            .toInt();
    t.Commit();
    return nuovo;
}

// Finds an agent by code or creates one with the name given. An existing agent keeps its name.
// Both commission rows and journal lines whose source is "Agenti" come through here.
int Scarico::Agente(db::Database &system, Preparate &q, const QString &codice, const QString &nome)
{
    const QVariant trovato = q.Valore(
        QStringLiteral("select first 1 cod_cli from agenti where id_cli = ? order by cod_cli"), {codice});
    if (!trovato.isNull()) return trovato.toInt();
    db::Transaction t(system);
    const int nuovo =
        system
            .SelectValue(
                QStringLiteral("insert into agenti (id_cli, nominativo) values (?, ?) returning cod_cli"),
                {codice, nome})
            .toInt();
    t.Commit();
    return nuovo;
}

// The source of the ledger account says which table the code belongs to. Customers and suppliers
// are just looked up and give 0 when unknown; agents and sub-accounts are created. Any other
// source gives 0.
int Scarico::Sottoconto(db::Database &system, Preparate &q, int mastro, const QString &codice,
                        const QString &fonte, const QString &nome)
{
    if (fonte == QLatin1String("Clienti")) return ClienteRicevuto(q, codice).toInt();
    if (fonte == QLatin1String("Fornitori"))
        return Chiave(
                   q,
                   QStringLiteral("select first 1 cod_cli from fornitori where id_cli = ? order by cod_cli"),
                   codice)
            .toInt();
    if (fonte == QLatin1String("Agenti")) return Agente(system, q, codice, nome);
    if (fonte != QLatin1String("Sottoconti")) return 0;
    const QVariant trovato = q.Valore(
        QStringLiteral("select first 1 cod_sub from sottoconti where id_sub = ? order by cod_sub"), {codice});
    if (!trovato.isNull()) return trovato.toInt();
    db::Transaction t(system);
    const int nuovo =
        system
            .SelectValue(
                QStringLiteral("insert into sottoconti (cod_mas, sottoconto, divisa, id_sub, dare, avere) "
                               "values (?, ?, (select first 1 divisa from puntatori order by id), ?, 0, 0) "
                               "returning cod_sub"),
                {mastro, nome, codice})
            .toInt();
    t.Commit();
    return nuovo;
}

// A code-table row found by its code, or created and committed at once on the settings
// connection; the statements are this unit's own.
int Scarico::Codice(db::Database &system, Preparate &q, const QString &cerca, const QString &crea,
                    const QVariant &codice, const QVariantList &valori)
{
    // Articles of one packet share few units, packages, rates and departments.
    const QString chiave = cerca + QLatin1Char('\n') + codice.toString();
    const auto letto = m_codici.constFind(chiave);
    if (letto != m_codici.constEnd()) return letto.value();
    const QVariant trovato = q.Valore(cerca, {codice});
    int valore = trovato.toInt();
    if (trovato.isNull()) {
        // Committing here is also what keeps the cache right: if the article is rolled back
        // afterwards, the row behind the remembered key still exists for the next article. valori
        // must follow the order of the marks in crea.
        db::Transaction t(system);
        valore = system.SelectValue(crea, valori).toInt();
        t.Commit();
    }
    m_codici.insert(chiave, valore);
    return valore;
}

// Groups code rows and prices by the sender's article number once, so that Articolo does not have
// to search the whole tables for each article.
void Scarico::Articoli(db::Database &system, const OpzioniArticoli &o)
{
    Tabelle t;
    t.art = Letta(*this, QStringLiteral("TxArt"));
    t.acq = Letta(*this, QStringLiteral("TxAcq"));
    t.ven = Letta(*this, QStringLiteral("TxVen"));
    t.acqDi = PerCampo(t.acq, QStringLiteral("Cod_Art"));
    t.venDi = PerCampo(t.ven, QStringLiteral("Cod_Art"));
    Passo(QStringLiteral("Aggiornamento prodotti......."));
    const int quanti = int(t.art.righe.size());
    for (int i = 0; i < quanti; ++i) {
        // Articolo commits by itself, so if the fifth article fails the first four stay merged.
        // Receiving the same packet again finds them by their codes and updates them.
        PerRiga(QStringLiteral("TxArt"), m_numero, i, [&] { Articolo(system, o, t, i); });
        Avanza();
        Passo(QStringLiteral("Aggiornamento prodotti.......%1 di %2").arg(i + 1).arg(quanti));
    }
    // An empty description tells the listener that there is no current article any more.
    if (m_avanzamento.articolo) m_avanzamento.articolo(QString());
}

// Merges one article with its codes and price lists in a single transaction. It finds the local
// article, resolves the code tables, writes the article, then the codes, and replaces the prices
// last, because price rows need the keys of the article and of a code.
void Scarico::Articolo(db::Database &system, const OpzioniArticoli &o, const Tabelle &t, int riga)
{
    const Riga a(t.art.nomi, t.art.righe.at(riga));
    const QString idArt = a.Testo("Id_Art");
    // In a partial reception just the articles whose code starts with the prefix are taken. The
    // skipped ones return before any transaction is opened, and Articoli still counts them as
    // done.
    if (!o.completo && !idArt.startsWith(o.prefissoCodice)) return;
    // The codes the article and its code tables are looked up by.
    for (const auto &[tabella, colonna, campo] :
         {std::tuple{"articoli", "id_art", "Id_Art"}, std::tuple{"misure", "id_mis", "Cod_Mis"},
          std::tuple{"imballi", "id_imb", "Cod_Imb"}, std::tuple{"reparti", "id_rep", "Cod_Rep"},
          std::tuple{"reparti", "des_rep", "Reparto"}})
        ControllaCampo(m_main, tabella, colonna, QLatin1String(campo), a.Testo(campo));
    // The look-ups read inside the article's transaction; new code-table rows are
    // committed on the settings connection, which this read committed transaction sees.
    db::Transaction transazione(m_main, db::Transaction::Pending::Discard);
    Preparate q(m_main);
    const QVariant oggi = QDateTime(m_oggi, QTime(0, 0));
    // The sender's own article number, used just to gather the packet's code and price rows. It is
    // never written to the local database.
    const qlonglong mittente = a["Cod_Art"].toLongLong();
    // Pointers into t.acq.righe, which stays unchanged during the merge. Entry n here belongs to
    // entry n of t.acqDi.value(mittente), which supplies the row number for messages.
    QList<const QVariantList *> codici;
    for (int k : t.acqDi.value(mittente))
        codici << &t.acq.righe.at(k);
    // Each supplier and each code is looked up once per article; a code is looked up again only
    // after an earlier row of the article wrote the same one.
    QHash<QString, QVariant> fornitori;
    // Returns the local key, or null both for an empty code and for a supplier not known here.
    // Unknown suppliers are remembered too, so they cost one query per article.
    const auto fornitore = [&](const Riga &r) {
        const QString id = r.Testo("Id_Cli");
        // A code row without a supplier carries an empty code, which names no local supplier.
        if (id.isEmpty()) return QVariant();
        auto trovato = fornitori.find(id);
        if (trovato == fornitori.end())
            trovato = fornitori.insert(
                id, q.Valore(QStringLiteral("select first 1 cod_cli from fornitori where id_cli = ? order by "
                                            "cod_cli"),
                             {id}));
        return trovato.value();
    };
    // Leaves the supplier out for EAN and PLU codes, as the search below does, so the same barcode
    // from two suppliers is one code. The separator keeps the parts apart: "AB" with "C" must not
    // equal "A" with "BC".
    const auto chiaveCodice = [&](const Riga &r) {
        const QString tipo = r.Testo("TipoCodice");
        const bool eanPlu = tipo == QLatin1String("EAN") || tipo == QLatin1String("PLU");
        return QStringList{tipo, r.Testo("Id_For"), eanPlu ? QString() : fornitore(r).toString()}.join(
            QChar(0x1f));
    };
    QHash<QString, std::pair<QVariant, QVariant>> codiciLetti;
    // Returns cod_alt and cod_art of the stored code, or two nulls. A miss is remembered as well,
    // which is why the entry has to be dropped once the code has been written.
    const auto cercaCodice = [&](const Riga &r) -> std::pair<QVariant, QVariant> {
        const QString chiave = chiaveCodice(r);
        const auto letto = codiciLetti.constFind(chiave);
        if (letto != codiciLetti.constEnd()) return letto.value();
        const QString tipo = r.Testo("TipoCodice");
        // A code wider than the column would stop the look-up itself, without naming the field.
        ControllaCampo(m_main, "listfor", "id_for", QStringLiteral("Id_For"), r.Testo("Id_For"));
        // The reference belongs to a query kept by q. The supplier is resolved while the arguments
        // are being built, so its own query is over before this one runs.
        QSqlQuery &trovato =
            (tipo == QLatin1String("EAN") || tipo == QLatin1String("PLU"))
                ? q.Esegui(QStringLiteral("select first 1 cod_alt, cod_art from listfor where "
                                          "id_for = ? and tipocodice = ? order by cod_alt"),
                           {r.Testo("Id_For"), tipo})
            : fornitore(r).isNull()
                ? // Stored without a supplier: no key, or 0 as older rows and the windows have it.
                q.Esegui(QStringLiteral("select first 1 cod_alt, cod_art from listfor where "
                                        "id_for = ? and (cod_for is null or cod_for = 0) and "
                                        "tipocodice = ? order by cod_alt"),
                         {r.Testo("Id_For"), tipo})
                : q.Esegui(QStringLiteral("select first 1 cod_alt, cod_art from listfor where "
                                          "id_for = ? and cod_for = ? and tipocodice = ? order by "
                                          "cod_alt"),
                           {r.Testo("Id_For"), fornitore(r).toInt(), tipo});
        std::pair<QVariant, QVariant> chiavi;
        if (db::Avanti(trovato)) chiavi = {trovato.value(0), trovato.value(1)};
        // Ends the result set after the one row needed, so the statement holds no open cursor when
        // it is executed again.
        trovato.finish();
        codiciLetti.insert(chiave, chiavi);
        return chiavi;
    };

    // The local article: the one holding one of the packet's codes.
    QVariant h;
    // Takes the codes in packet order and stops at the first one known here; that code's article
    // is the one to update. If none is known, h stays null and a new article is created.
    for (int n = 0; n < codici.size() && h.isNull(); ++n)
        InRiga("TxAcq", t.acqDi.value(mittente).at(n), [&] {
            const auto trovato = cercaCodice(Riga(t.acq.nomi, *codici.at(n)));
            if (!trovato.first.isNull()) h = trovato.second;
        });
    // An article that comes without code rows (an EAN-only one sent without its EAN) has only its
    // own code to be found again by: without this look-up every receipt would create it anew.
    if (h.isNull() && codici.isEmpty() && !idArt.isEmpty())
        h = q.Valore(QStringLiteral("select first 1 cod_art from articoli where id_art = ? order by cod_art"),
                     {idArt});
    // Code tables first: they are committed on their own connection.
    const int mis = Codice(
        system, q, QStringLiteral("select first 1 cod_mis from misure where id_mis = ? order by cod_mis"),
        QStringLiteral("insert into misure (id_mis, des_mis, rif_mis, rap_mis) values (?, ?, ?, 1) returning "
                       "cod_mis"),
        a.Testo("Cod_Mis"), {a.Testo("Cod_Mis"), a.Testo("Cod_Mis"), a.Testo("Cod_Mis")});
    const int imb = Codice(
        system, q, QStringLiteral("select first 1 cod_imb from imballi where id_imb = ? order by cod_imb"),
        QStringLiteral("insert into imballi (id_imb, des_imb) values (?, ?) returning cod_imb"),
        a.Testo("Cod_Imb"), {a.Testo("Cod_Imb"), a.Testo("Cod_Imb")});
    // The rate itself is the search key. The name is used just when the rate has to be created and
    // is cut to two characters: 4 gives "I4" and 22 gives "I2".
    const int aliquota = a["Iva"].toInt();
    const QString nomeIva = QString(QStringLiteral("I") + QString::number(aliquota)).left(2);
    const int iva = Codice(
        system, q, QStringLiteral("select first 1 cod_iva from iva where ali_iva = ? order by cod_iva"),
        QStringLiteral("insert into iva (id_iva, des_iva, ali_iva, reparto) values (?, ?, ?, ?) returning "
                       "cod_iva"),
        aliquota, {nomeIva, QStringLiteral("Aliquota %1%").arg(aliquota), aliquota, a["Rep"].toInt()});
    // Comes after the VAT rate because a new department stores the key found or created there. A
    // department that already exists keeps its own rate and description.
    const int rep = Codice(
        system, q, QStringLiteral("select first 1 cod_rep from reparti where id_rep = ? order by cod_rep"),
        QStringLiteral("insert into reparti (id_rep, des_rep, cod_iva, cespiti) values (?, ?, ?, 'N') "
                       "returning cod_rep"),
        a.Testo("Cod_Rep"), {a.Testo("Cod_Rep"), a.Testo("Reparto"), iva});

    // True when no local article has the received code. It is also false when the matched article
    // itself holds the code; the update then just leaves id_art as it is.
    const bool codiceLibero =
        q.Valore(QStringLiteral("select first 1 cod_art from articoli where id_art = ?"), {idArt}).isNull();
    // A format that is missing or not a whole number is stored as 1.
    bool formatoOk = false;
    const int formato = a["Formato"].toString().trimmed().toInt(&formatoOk);
    // A blank value is stored as NULL, not as empty text.
    const QVariant subImballo = a.Testo("SubImballo").isEmpty() ? QVariant() : a["SubImballo"];
    // Columns shared by insert and update. The key, the code and the deposit are added later,
    // because they depend on which of the two is made.
    QList<std::pair<const char *, QVariant>> campi{{"descriz", a["Descriz"]},
                                                   {"confezione", a["Confezione"]},
                                                   {"posizione", a["Posizione"]},
                                                   {"scortamin", a["ScortaMin"]},
                                                   {"distinta", a["Distinta"]},
                                                   {"elabora", a["Elabora"]},
                                                   {"descriz2", a["Descriz2"]},
                                                   {"dettagli", a["Dettagli"]},
                                                   {"blindato", a["Blindato"]},
                                                   {"foto", a["Foto"]},
                                                   {"note", a["Note"]},
                                                   {"marca", a["Marca"]},
                                                   {"spese", a["Spese"]},
                                                   {"internet", a["Internet"]},
                                                   {"estesa", a["Estesa"]},
                                                   {"id_web", a["Id_Web"]},
                                                   {"dataman", Data(a["DataMan"])},
                                                   {"formato", formatoOk ? formato : 1},
                                                   {"subimballo", subImballo},
                                                   {"cod_mis", mis},
                                                   {"cod_imb", imb},
                                                   {"cod_rep", rep},
                                                   {"ult_var", oggi},
                                                   {"ult_tx", oggi}};
    if (h.isNull()) {
        // The number comes from the shared counter and not from the packet, so it cannot clash
        // with articles created locally.
        const int nuovo = Prendi(system, "articoli");
        h = nuovo;
        QString codice = idArt;
        // The received code is kept if it is free. Otherwise the new number becomes the code,
        // since the article with the same code was not recognised as this one.
        if (!codiceLibero) {
            const QString cifre = QString::number(nuovo);
            // With prefix "P", six digits and number 123 the result is "P000123". At most nine
            // zeros are added, and a number longer than the digits asked for is used whole.
            codice = o.creaCodice
                         ? o.prefissoCodice +
                               QStringLiteral("000000000").left(qMax(0, o.cifreCodice - int(cifre.size()))) +
                               cifre
                         : cifre;
        }
        campi.append({"cod_art", nuovo});
        campi.append({"id_art", codice});
        campi.append({"cauzione", 0});
        Inserisci(q, "articoli", campi);
    } else {
        // The matched article takes the sender's code just when no other article has it, so an
        // update never creates a second article with the same code.
        if (codiceLibero) campi.append({"id_art", idArt});
        ControllaLarghezze(m_main, "articoli", campi);
        QStringList sets;
        QVariantList parametri;
        for (const auto &[c, v] : campi) {
            sets << QLatin1String(c) + QStringLiteral(" = ?");
            parametri << v;
        }
        q.Esegui(
            QStringLiteral("update articoli set %1 where cod_art = ?").arg(sets.join(QStringLiteral(", "))),
            parametri << h);
    }
    // Announced after the article row is written and before its codes and prices. Skipped articles
    // are not announced.
    if (m_avanzamento.articolo) m_avanzamento.articolo(a.Testo("Descriz"));

    // Key of the last code row written. The price rows below all refer to it; it stays null when
    // the article came without codes.
    QVariant ultimoCodice;
    const QList<int> righeCodici = t.acqDi.value(mittente);
    for (int n = 0; n < codici.size(); ++n) {
        const QVariantList *v = codici.at(n);
        InRiga("TxAcq", righeCodici.at(n), [&] {
            const Riga r(t.acq.nomi, *v);
            const QString tipo = r.Testo("TipoCodice");
            // The four types are those the searches and the stored rows tell apart. Any other one
            // throws, and since the error passes out of Articolo, the article and the codes
            // already written for it are rolled back.
            if (tipo != QLatin1String("<Standard>") && tipo != QLatin1String("Gruppo") &&
                tipo != QLatin1String("EAN") && tipo != QLatin1String("PLU"))
                throw std::runtime_error(QStringLiteral("campo TipoCodice: tipo di codice sconosciuto '%1'")
                                             .arg(tipo)
                                             .toStdString());
            const QVariant s = fornitore(r);
            // Usually answered from the cache that identifying the article has filled, unless an
            // earlier row wrote the same code.
            QVariant codAlt = cercaCodice(r).first;
            // cod_art is set in updates as well, so a code found under another local article moves
            // to this one. If the first code leads to article 5 and the second belongs to article
            // 8, the second ends up under article 5.
            QList<std::pair<const char *, QVariant>> c{{"cod_art", h},
                                                       {"id_for", r.Testo("Id_For")},
                                                       {"cod_for", s.isNull() ? QVariant() : s},
                                                       {"tipocodice", tipo},
                                                       {"prezzoic", r["PrezzoIC"]},
                                                       {"prezzoie", r["PrezzoIE"]},
                                                       {"divisa", r["Divisa"]},
                                                       {"lottomin", r["LottoMin"]},
                                                       {"sconto1", r["Sconto1"]},
                                                       {"sconto2", r["Sconto2"]},
                                                       {"scontosoldiic", r["ScontoSoldiIC"]},
                                                       {"scontosoldiie", r["ScontoSoldiIE"]},
                                                       {"qntomaggio", r["QntOmaggio"]},
                                                       {"periferica", r["Periferica"]},
                                                       {"manutenzione", r["Manutenzione"]},
                                                       {"flagpresente", r["FlagPresente"]},
                                                       {"spese", r["Spese"]},
                                                       {"etichetta", r["Etichetta"]},
                                                       {"eliminato", r["Eliminato"]},
                                                       {"unitapresa", r["UnitaPresa"]},
                                                       {"ricmin", r["RicMin"]},
                                                       {"peso", r["Peso"]},
                                                       {"ultvar", oggi}};
            // Written just when the packet has it, so an update keeps the date already stored.
            if (!r.Testo("DataVal").isEmpty()) c.append({"dataval", Data(r["DataVal"])});
            // A null key means that the code is new here and takes a number from the counter;
            // otherwise the row found is updated in place.
            if (codAlt.isNull()) {
                codAlt = Prendi(system, "alternativi");
                c.append({"cod_alt", codAlt});
                Inserisci(q, "listfor", c);
            } else {
                ControllaLarghezze(m_main, "listfor", c);
                QStringList sets;
                QVariantList parametri;
                for (const auto &[col, v] : c) {
                    sets << QLatin1String(col) + QStringLiteral(" = ?");
                    parametri << v;
                }
                q.Esegui(QStringLiteral("update listfor set %1 where cod_alt = ?")
                             .arg(sets.join(QStringLiteral(", "))),
                         parametri << codAlt);
            }
            // The remembered answer is out of date after the write. If a later row of the article
            // repeats the code, it must find the row just written and update it instead of
            // inserting a second one.
            codiciLetti.remove(chiaveCodice(r));
            ultimoCodice = codAlt;
        });
    }

    // The packet's price lists replace the article's, in the same transaction.
    q.Esegui(QStringLiteral("delete from listcli where cod_art = ?"), {h});
    for (int k : t.venDi.value(mittente)) {
        InRiga("TxVen", k, [&] {
            const Riga r(t.ven.nomi, t.ven.righe.at(k));
            // 0 means a price outside any promotion.
            QVariant periodo = 0;
            ControllaCampo(m_main, "calendari", "promozione", QStringLiteral("Promozione"),
                           r.Testo("Promozione"));
            // Promotions are found by name. A known one takes the period given by this row, so
            // with several rows for the same promotion the last one decides. It is committed on
            // the settings connection, and inside this block t is that transaction and not the
            // tables.
            if (!r.Testo("Promozione").isEmpty()) {
                db::Transaction t(system);
                periodo = system.SelectValue(
                    QStringLiteral(
                        "select first 1 cod_per from calendari where promozione = ? order by cod_per"),
                    {r.Testo("Promozione")});
                if (periodo.isNull())
                    periodo = system.SelectValue(
                        QStringLiteral("insert into calendari (promozione, inizio, fine) "
                                       "values (?, ?, ?) returning cod_per"),
                        {r.Testo("Promozione"), Data(r["Inizio_Off"]), Data(r["Fine_Off"])});
                else
                    system.ExecSQL(
                        QStringLiteral("update calendari set inizio = ?, fine = ? where cod_per = ?"),
                        {Data(r["Inizio_Off"]), Data(r["Fine_Off"]), periodo});
                t.Commit();
            }
            Inserisci(q, "listcli",
                      {{"cod_art", h},
                       {"cod_alt", ultimoCodice},
                       {"listino", r["Listino"]},
                       {"id_for", r.Testo("Id_For")},
                       {"cod_per", periodo},
                       {"divisa", r["Divisa"]},
                       {"prezzoie", r["PrezzoIE"]},
                       {"prezzoic", r["PrezzoIC"]},
                       {"sconto1", r["Sconto1"]},
                       {"sconto2", r["Sconto2"]},
                       {"valoreic", r["ValoreIC"]},
                       {"valoreie", r["ValoreIE"]},
                       {"tabella", r["Tabella"]},
                       {"nxm", r["NxM"]},
                       {"qntomaggio", r["QntOmaggio"]},
                       {"premio", r["Premio"]},
                       {"note", r["Note"]},
                       {"ultvar", oggi}});
        });
    }
    // Reached after the article, its codes and its prices have all been written. Code-table rows,
    // promotions and counters were committed before and do not depend on it.
    transazione.Commit();
}

// Indexes journal lines by registration and the detail tables by journal line, then merges the
// registrations one at a time. Each is committed on its own, so those before a failing one stay.
void Scarico::Registrazioni(db::Database &system)
{
    Tabelle t;
    t.reg = Letta(*this, QStringLiteral("TxReg"));
    // The detail tables are not required in a packet without registrations, so Letta could be
    // asked for a file that is not there.
    if (t.reg.righe.isEmpty()) return;
    t.pri = Letta(*this, QStringLiteral("TxPri"));
    t.pro = Letta(*this, QStringLiteral("TxPro"));
    t.fat = Letta(*this, QStringLiteral("TxFat"));
    t.sca = Letta(*this, QStringLiteral("TxSca"));
    t.mag = Letta(*this, QStringLiteral("TxMag"));
    t.priDi = PerCampo(t.pri, QStringLiteral("Protocollo"));
    t.proDi = PerCampo(t.pro, QStringLiteral("Serieprima"));
    t.fatDi = PerCampo(t.fat, QStringLiteral("Serieprima"));
    t.scaDi = PerCampo(t.sca, QStringLiteral("Serieprima"));
    t.magDi = PerCampo(t.mag, QStringLiteral("Serieprima"));
    for (int i = 0; i < t.reg.righe.size(); ++i) {
        PerRiga(QStringLiteral("TxReg"), m_numero, i, [&] { Registrazione(system, t, i); });
        Avanza();
    }
}

// Replaces a registration and all that hangs on it in one transaction. The sender's numbers serve
// to find the child rows, while the stored rows get new local numbers: p for the registration and
// s for each journal line.
void Scarico::Registrazione(db::Database &system, const Tabelle &t, int riga)
{
    const Riga reg(t.reg.nomi, t.reg.righe.at(riga));
    db::Transaction transazione(m_main, db::Transaction::Pending::Discard);
    Preparate q(m_main);
    // A registration received before is removed first, within this transaction. If the new version
    // fails to merge, the rollback keeps the old one.
    RimuoviRegistrazione(reg.Testo("IdTx"));
    const int p = Prendi(system, "protocollo");
    // From here on riga is the index of the journal line and hides the registration's own index.
    for (int riga : t.priDi.value(reg["Protocollo"].toLongLong())) {
        const Riga pri(t.pri.nomi, t.pri.righe.at(riga));
        const int s = Prendi(system, "serieprima");
        // Ledger account first, because a new sub-account stores its key.
        const int mastro = Mastro(system, q, pri.Testo("Id_Mas"), pri.Testo("Des_Mas"), pri.Testo("Tipo"),
                                  pri.Testo("Fonte"));
        const int sub =
            Sottoconto(system, q, mastro, pri.Testo("Id_Sub"), pri.Testo("Fonte"), pri.Testo("Sottoconto"));
        const double importo = pri["Importo"].toDouble();
        // The amount goes to one side only: 100 with sign "A" is written as dare 0 and avere 100,
        // and any other sign puts it under dare.
        const bool avere = pri.Testo("Segno") == QLatin1String("A");
        InRiga("TxPri", riga, [&] {
            Inserisci(q, "primanota",
                      {{"serieprima", s},
                       {"protocollo", p},
                       {"cod_mas", mastro},
                       {"cod_sub", sub},
                       {"descrizione", pri["Descrizione"]},
                       {"importo", importo},
                       {"segno", pri["Segno"]},
                       {"dare", avere ? 0.0 : importo},
                       {"avere", avere ? importo : 0.0}});
        });
        // The sender's number of this line. The detail rows refer to it, so it is needed for the
        // search, whereas s is the number stored.
        const qlonglong serieTx = pri["Serieprima"].toLongLong();
        // Calls f for each row of a detail table that belongs to this journal line, in table
        // order, and names the row if f fails. A line without such rows does nothing.
        const auto diRiga = [&](const TabellaLetta &tab, const QHash<qlonglong, QList<int>> &di,
                                const char *nome, auto f) {
            for (int k : di.value(serieTx))
                InRiga(nome, k, [&] { f(Riga(tab.nomi, tab.righe.at(k))); });
        };
        diRiga(t.pro, t.proDi, "TxPro", [&](const Riga &r) {
            // The number and the agent are obtained while the row is being put together, each in
            // its own transaction on the settings connection, so they survive a rollback of the
            // registration.
            Inserisci(q, "provvigioni",
                      {{"serieprovv", Prendi(system, "serieprovv")},
                       {"protocollo", p},
                       {"serieprima", s},
                       {"base_provv", r["Base_Provv"]},
                       {"perc_provv", r["Perc_Provv"]},
                       {"provvig", r["Provvig"]},
                       {"extra", r["Extra"]},
                       {"cod_sub", Agente(system, q, r.Testo("Id_Sub"), r.Testo("Agente"))}});
        });
        diRiga(t.fat, t.fatDi, "TxFat", [&](const Riga &r) {
            const auto chiave = [&](const char *sql, const char *campo) {
                return Chiave(q, QLatin1String(sql), r.Testo(campo));
            };
            // Codes are turned into local keys here, with 0 for one that is unknown. codice is the
            // sub-account just resolved for the journal line, not something read from the invoice
            // row.
            QList<std::pair<const char *, QVariant>> v{
                {"protocollo", p},
                {"serieprima", s},
                {"vettore", chiave("select first 1 cod_cli from fornitori where id_cli = ? order by cod_cli",
                                   "Vettore")},
                {"mastroivadestinazione",
                 chiave("select first 1 cod_mas from mastri where id_mas = ? order by cod_mas",
                        "MastroIvaDestinazione")},
                {"sottocontoivadestinazione",
                 chiave("select first 1 cod_sub from sottoconti where id_sub = ? order by "
                        "cod_sub",
                        "SottocontoIvaDestinazione")},
                {"pagamento", 0},
                {"agente",
                 chiave("select first 1 cod_cli from agenti where id_cli = ? order by cod_cli", "Id_Age")},
                {"codice", sub},
                {"ivaspesa1",
                 chiave("select first 1 cod_iva from iva where id_iva = ? order by cod_iva", "IvaSpesa1")},
                {"ivaspesa2",
                 chiave("select first 1 cod_iva from iva where id_iva = ? order by cod_iva", "IvaSpesa2")},
                {"ivaspesa3",
                 chiave("select first 1 cod_iva from iva where id_iva = ? order by cod_iva", "IvaSpesa3")},
                {"depositario", ClienteRicevuto(q, r.Testo("Depositario"))},
                {"sospeso", 0.0}};
            // Dates travel as text and have to be converted, so they are kept out of the plain
            // copy below.
            for (const char *c : {"DataDoc", "DataRit", "DataCons"})
                v.append({c, Data(r[c])});
            // The packet's field name also serves as the column name, which works because the
            // server ignores the case of unquoted names. A field goes in this list only if its
            // value needs no conversion.
            for (const char *c : {"NumDoc",
                                  "TipoDoc",
                                  "Prestazione",
                                  "Imponibile",
                                  "BaseProvv",
                                  "Imposta",
                                  "Esenti",
                                  "Contrassegno",
                                  "Colli",
                                  "NumReg",
                                  "IvaSospesa",
                                  "Documento",
                                  "Serie",
                                  "Soggetto",
                                  "Prov1",
                                  "Prov2",
                                  "ProvExtra",
                                  "CausaleTrasporto",
                                  "TrasportoMezzo",
                                  "Note",
                                  "DestinazioneMerce",
                                  "DestinazioneIndirizzo",
                                  "DestinazioneCap",
                                  "DestinazioneCitta",
                                  "DestinazioneProv",
                                  "Spesa1",
                                  "Spesa2",
                                  "Spesa3",
                                  "Sc1",
                                  "Sc2",
                                  "Acconto",
                                  "ImportoAssicurato",
                                  "Inoltrato",
                                  "LetteraVettura",
                                  "Assicurato",
                                  "DestinazioneDiversa",
                                  "PortoFranco",
                                  "Differita",
                                  "PagamentoContrassegno",
                                  "OraTrasporto",
                                  "BloccaColli",
                                  "Bordero",
                                  "PuntoVendita",
                                  "Peso",
                                  "Arrotondamento",
                                  "Bonifico",
                                  "Totale",
                                  "NumeroCMR",
                                  "BloccaPeso",
                                  "Internet",
                                  "Scheda",
                                  "IvaCompresa",
                                  "OraVendita",
                                  "Operatore"})
                v.append({c, r[c]});
            // A payment part missing from the packet is stored as zero instead of NULL, unlike the
            // fields copied above.
            for (const char *c : {"Contanti", "Assegni", "Bancomat", "CarteCredito", "Finanziamenti",
                                  "UtilizzoCrediti", "UtilizzoBuoni"})
                v.append({c, r[c].isNull() ? QVariant(0.0) : r[c]});
            Inserisci(q, "fatture", v);
        });
        diRiga(t.sca, t.scaDi, "TxSca", [&](const Riga &r) {
            Inserisci(q, "scadenze",
                      {{"seriescad", Prendi(system, "seriescad")},
                       {"protocollo", p},
                       {"serieprima", s},
                       {"scadenza", Data(r["Scadenza"])},
                       {"rata", r["Rata"]}});
        });
        // Warehouse rows name their article by code, so the articles of the packet must be merged
        // before. When the code is not found, both keys are stored as 0 and the row is kept.
        diRiga(t.mag, t.magDi, "TxMag", [&](const Riga &r) {
            QVariant articolo = 0;
            QVariant prodotto = 0;
            // A row with this marker as supplier is not searched at all and keeps 0 for both keys.
            if (r.Testo("Id_For") != QLatin1String(">.<")) {
                const QString tipo = r.Testo("TipoCodice");
                // EAN and PLU codes are searched without the supplier, as in Articolo. Other codes
                // must match the supplier too, and the join means that a code stored without one
                // is not found.
                QSqlQuery &codice =
                    (tipo == QLatin1String("EAN") || tipo == QLatin1String("PLU"))
                        ? q.Esegui(QStringLiteral(
                                       "select first 1 cod_art, cod_alt from listfor where id_for = ? and "
                                       "tipocodice = ? order by cod_alt"),
                                   {r.Testo("Id_Pro"), tipo})
                        : q.Esegui(QStringLiteral(
                                       "select first 1 l.cod_art, l.cod_alt from listfor l join fornitori "
                                       "f on f.cod_cli = l.cod_for where l.id_for = ? and f.id_cli = ? "
                                       "and l.tipocodice = ? order by l.cod_alt"),
                                   {r.Testo("Id_Pro"), r.Testo("Id_For"), tipo});
                if (db::Avanti(codice)) {
                    articolo = codice.value(0);
                    prodotto = codice.value(1);
                }
                // Closes the cursor whether or not a row was found, so the statement can run again
                // for the next line.
                codice.finish();
            }
            QList<std::pair<const char *, QVariant>> v{
                {"seriemag", Prendi(system, "seriemag")},
                {"serieprima", s},
                {"cod_rep",
                 Chiave(
                     q,
                     QStringLiteral("select first 1 cod_rep from reparti where id_rep = ? order by cod_rep"),
                     r.Testo("Id_Rep"))},
                {"cod_iva",
                 Chiave(q,
                        QStringLiteral("select first 1 cod_iva from iva where id_iva = ? order by cod_iva"),
                        r.Testo("Id_Iva"))},
                {"codicearticolo", articolo},
                {"codiceprodotto", prodotto}};
            for (const char *c : {"Colli",
                                  "Confezione",
                                  "ColliOmaggio",
                                  "ConfezioneOmaggio",
                                  "UnitarioIE",
                                  "UnitarioIC",
                                  "Sc1",
                                  "Sc2",
                                  "Sc3",
                                  "Sc4",
                                  "ValoreOmaggioIE",
                                  "ValoreOmaggioIC",
                                  "Provv",
                                  "Extra",
                                  "Id_Mag",
                                  "Magazzino",
                                  "Corrispondente",
                                  "Calcola",
                                  "Divisa",
                                  "Note",
                                  "RigoLibero",
                                  "Evaso",
                                  "Disponibile",
                                  "Cauzione",
                                  "FlagCauzione",
                                  "Incassi"})
                v.append({c, r[c]});
            Inserisci(q, "magazzino", v);
        });
    }
    // Written last, with the sender's identifier in idtx: that is what RimuoviRegistrazione
    // searches for when the registration is received again or deleted. The row has no link to the
    // sender's own protocol number.
    Inserisci(q, "registro",
              {{"protocollo", p},
               {"datareg", Data(reg["DataReg"])},
               {"datarif", Data(reg["DataRif"])},
               {"divisa", reg["Divisa"]},
               {"tiporeg", reg["TipoReg"]},
               {"datatx", QDateTime(m_oggi, QTime(0, 0))},
               {"idtx", reg.Testo("IdTx")}});
    transazione.Commit();
}

// Lists the files that really exist, in the order of the table layouts and spelled as they are in
// the folder. Files whose names differ just in case are all included, so deleting the list leaves
// none behind.
QStringList FilePacchetto(const QString &cartella, int numero)
{
    QStringList presenti;
    for (const TracciatoTabella &t : TracciatoTx()) {
        const QString nome = t.nome + QString::number(numero) + QStringLiteral(".db");
        for (const QString &f : FileCartella(cartella, nome))
            presenti << cartella + f;
    }
    return presenti;
}

// Merges one packet from reading to the removal of its files. Any failure leaves by exception
// before the removal, so the packet can be received again; the parts already committed are then
// found by their codes and updated.
void RiceviPacchetto(db::Database &main, db::Database &system, const QString &cartella, int numero,
                     const Scarico::OpzioniArticoli &opzioni, const QDate &oggi,
                     const Avanzamento &avanzamento)
{
    Scarico scarico(main, cartella, numero, oggi);
    scarico.Segui(avanzamento);
    scarico.Passo(QStringLiteral("Inizializzazione archivi in corso......."));
    // Nothing is merged from a packet that cannot be read whole.
    scarico.Carica();
    const auto conta = [&](const char *tabella) { return int(scarico.Righe(QLatin1String(tabella)).size()); };
    const int fornitori = conta("TxFor");
    // The suppliers count towards the total even when they are not merged, which is why the branch
    // below advances by their number.
    scarico.Conta(conta("TxArt") + fornitori + conta("TxCli"));
    scarico.Passo(QStringLiteral("Aggiornamento fornitori......."));
    // A partial reception leaves the local suppliers alone. Code rows of the articles then refer
    // just to suppliers that are already known.
    if (opzioni.completo)
        scarico.Fornitori();
    else
        scarico.Avanza(fornitori);
    // Articles follow the suppliers, whose keys their code rows need, and precede the
    // registrations, whose warehouse rows look the articles up.
    scarico.Articoli(system, opzioni);
    scarico.Passo(QStringLiteral("Aggiornamento clienti......."));
    scarico.Clienti();
    // The same test as in Carica, so the three movement steps find their tables already read.
    if (QFileInfo::exists(Percorso(cartella, QStringLiteral("TxReg"), numero))) {
        scarico.Conta(conta("TxReg") + conta("TxDel") + conta("TxChi"));
        scarico.Passo(QStringLiteral("Aggiornamento primanota......."));
        // Registrations come before deletions, so a deletion in the packet also reaches a
        // registration that came with it.
        scarico.Registrazioni(system);
        scarico.Passo(QStringLiteral("Aggiornamento dati chiusure ......."));
        scarico.Chiusure();
        scarico.Passo(QStringLiteral("Controllo cestino movimenti......."));
        scarico.Cancellazioni();
    }
    // Fills the progress whatever the count has reached, since Avanza stops at the total. Half of
    // the largest int leaves room for the sum, which would overflow if the maximum itself were
    // added to rows already done.
    scarico.Avanza(std::numeric_limits<int>::max() / 2);
    scarico.Passo(QStringLiteral("Fatto."));
    // The article table goes last: it is what marks a packet as waiting.
    QStringList file = FilePacchetto(cartella, numero);
    // Files for which the test is true move to the front and keep their order; those of TxArt end
    // up last. If the removal is interrupted, the article table is still there and the packet
    // still counts as waiting.
    std::stable_partition(file.begin(), file.end(), [](const QString &f) {
        return !QFileInfo(f).fileName().startsWith(QStringLiteral("TxArt"), Qt::CaseInsensitive);
    });
    for (const QString &f : file)
        QFile::remove(f);
}

const QString kRicezioneInCorso =
    QStringLiteral("Un'altra postazione sta ricevendo gli aggiornamenti: riprovare al termine della sua "
                   "ricezione.");

// A type of its own lets a caller tell a busy reception from a real failure. The text is ready to
// be shown to the user.
RicezioneInCorso::RicezioneInCorso() : std::runtime_error(kRicezioneInCorso.toStdString()) {}

// Takes the slot by changing one fixed row and leaving the transaction open. It needs its own
// connection, because the merge commits many times on the main one and the lock has to outlast
// those commits.
RicezioneEsclusiva::RicezioneEsclusiva(db::Database &main)
    : m_connessione(std::make_unique<db::Database>(QStringLiteral("Ricezione")))
{
    m_connessione->SetAlias(main.GetAlias());
    m_connessione->Open();
    m_transazione = std::make_unique<db::Transaction>(*m_connessione);
    try {
        // Transactions do not wait: a row another receiver holds is a conflict at once.
        m_connessione->ExecSQL(QStringLiteral("update or insert into ricezione (id, inizio) values (1, "
                                              "current_timestamp) matching (id)"));
    } catch (const db::Error &e) {
        // A conflict means that another station holds the row; a duplicate means that two stations
        // tried to create it at the same moment. Both are reported as a reception in progress, and
        // other errors go on unchanged.
        if (e.Fault() == db::ServerFault::Conflict || e.Fault() == db::ServerFault::Duplicate)
            throw RicezioneInCorso();
        throw;
    }
}

RicezioneEsclusiva::~RicezioneEsclusiva()
{
    // Nothing is kept of the lock row: rolling back releases it.
    m_transazione.reset();
    m_connessione->Close();
}

// Receives all waiting packets in the order PacchettiInAttesa gives them. A failing packet ends
// the run by exception, so no list is returned; the packets before it are already merged and
// removed, and the rest keep waiting.
QList<int> RiceviPacchetti(db::Database &main, db::Database &system, const QString &cartella,
                           const Scarico::OpzioniArticoli &opzioni, const QDate &oggi,
                           const Avanzamento &avanzamento,
                           const std::function<void(int posizione, int numero)> &pacchetto)
{
    // Taken before the folder is read, so that the list cannot contain packets another station is
    // just finishing. It is released when the function ends, by return or by exception.
    const RicezioneEsclusiva slot(main);
    QList<int> ricevuti;
    const QList<int> inAttesa = PacchettiInAttesa(cartella);
    for (int i = 0; i < inAttesa.size(); ++i) {
        // Called before the packet is touched, with its position from 0 and its number, so a
        // caller can show which one is about to start.
        if (pacchetto) pacchetto(i, inAttesa.at(i));
        RiceviPacchetto(main, system, cartella, inAttesa.at(i), opzioni, oggi, avanzamento);
        ricevuti << inAttesa.at(i);
    }
    return ricevuti;
}

} // namespace exchange
