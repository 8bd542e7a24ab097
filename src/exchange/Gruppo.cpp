/*
 * Applies the packets received from the group to the shop's archive: articles with their prices
 * and promotions, EAN codes and deposit stocks. File cells go through LeggiTabella into a Riga,
 * whose readers refuse codes and numbers that do not fit by throwing ValoreRifiutato. Article and
 * EAN rows are each applied in a transaction of their own, the stocks in a single one. Counters,
 * promotions, suppliers and new departments are committed apart on the system connection, so they
 * remain even if the row that needed them is undone. The local store keeps the Variazioni log of
 * what changed. The update methods turn exceptions into a message and false.
 */
#include "exchange/Gruppo.h"

#include "app/Calcoli.h"
#include "exchange/Cartelle.h"
#include "exchange/GruppoComune.h"
#include "exchange/Preparate.h"
#include "exchange/TabelleGruppo.h"
#include "platform/core/LimiteImporti.h"
#include "platform/core/NumeroEsterno.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "platform/io/TabellaFile.h"
#include "platform/io/ValoreNonValido.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlQuery>

#include <cmath>
#include <functional>

namespace exchange {

Q_LOGGING_CATEGORY(lcGruppo, "v2k.exchange.gruppo")

const QString kGruppoNonPresente = QStringLiteral("Gruppo non presente in archivio. Operazione interrotta.");
const QString kErroreArticoli =
    QStringLiteral("Errore durante l'aggiornamento anagrafica articoli. Operazione annullata.");
const QString kErroreEan =
    QStringLiteral("Errore durante l'aggiornamento dei codici ean. Operazione annullata.");
const QString kErroreGiacenze = QStringLiteral("Errore durante la registrazione. Operazione Annullata");
const QString kErroreDocumento =
    QStringLiteral("Errore durante la registrazione del documento. Operazione Annullata");
const QString kErrorePacchetto =
    QStringLiteral("Il pacchetto ricevuto non è leggibile: non è stato registrato e resta in attesa.");
const QString kErroreOrdinamento =
    QStringLiteral("Errore durante la fase di ordinamento della lista. Operazione Annullata");

namespace gruppo {

// The widths of the codes the received tables key rows by: an article or product code (ID_ART,
// ID_FOR), a supplier (ID_CLI), a department (ID_REP), a sub-family (ID_SUB), a unit or a
// packaging (ID_MIS, ID_IMB) and a promotion, found by its name (PROMOZIONE).
constexpr int kCodice = 20, kFornitore = 10, kReparto = 8, kSubFamiglia = 8, kMisura = 2, kImballo = 2,
              kPromozione = 30;

// Gives midnight of the day, or a null value for an invalid date; callers pass QDate() to write
// "no date" to a column.
QVariant Istante(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// The writers format numbers written as text with the workstation's separator, the Italian
// comma; a number may travel as a number too.
std::optional<double> LeggiNumero(const QVariant &v)
{
    return DecimaleDaCella(v, SeparatoreDecimale::Virgola);
}

// Does not report errors: blank and unreadable text both give 0. Where a wrong number must be
// refused, NumeroValido has to be asked first, as NumeroCampo does.
double Numero(const QVariant &v)
{
    if (CellaVuota(v)) return 0;
    return LeggiNumero(v).value_or(0);
}

// A blank cell is valid and stands for "not given"; text that does not read as a number, or a
// number too large for an amount, is not.
bool NumeroValido(const QVariant &v)
{
    if (CellaVuota(v)) return true;
    const std::optional<double> n = LeggiNumero(v);
    return n && EntroImporti(*n);
}

// Meant for values where a default will do: " 12 " gives 12, while blank, "12.5" and "abc" all
// give 0.
int Intero(const QVariant &v)
{
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Row indexes count from 0, the messages from 1: a bad value at index 0 is reported as row 1.
double NumeroCampo(const QVariant &v, const QString &campo, const Tabella &tabella, int riga)
{
    if (!NumeroValido(v)) throw ValoreRifiutato(io::ValoreNonValido(campo, riga + 1, tabella.percorso));
    return Numero(v);
}

// A blank cell gives 0 before the limits are looked at, even if they exclude 0. The value is
// compared as a 64-bit number and narrowed only afterwards, so 40000 against a limit of 32767 is
// refused instead of wrapping round to a negative number.
int InteroCampo(const QVariant &v, const QString &campo, const Tabella &tabella, int riga, int minimo,
                int massimo)
{
    if (CellaVuota(v)) return 0;
    const std::optional<qint64> n = InteroDaCella(v);
    if (!n || *n < minimo || *n > massimo)
        throw ValoreRifiutato(io::ValoreNonValido(campo, riga + 1, tabella.percorso));
    return int(*n);
}

// Blank text and the empty date mask mean "no date" and give nullopt. Text that is there but is no
// date throws a plain runtime_error, whose detail MessaggioErrore leaves out of what the user
// sees.
std::optional<QDate> Data(const QString &testo, const QString &campo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty() || t == QLatin1String("/  /") || t == QLatin1String("  /  /")) return std::nullopt;
    // Catches the empty mask whatever the number of blanks between its slashes.
    if (QString(t).remove(QLatin1Char(' ')) == QLatin1String("//")) return std::nullopt;
    // Day first: "5/3/2024" is the fifth of March.
    QDate d = QDate::fromString(testo.trimmed(), QStringLiteral("d/M/yyyy"));
    // Second try for ISO text. Only the first ten characters are read, so "2024-03-05T00:00:00"
    // gives its day and the time is dropped.
    if (!d.isValid()) d = QDate::fromString(testo.trimmed().left(10), Qt::ISODate);
    if (!d.isValid())
        throw std::runtime_error(
            QStringLiteral("'%1' non è una data valida (%2)").arg(testo.trimmed(), campo).toStdString());
    return d;
}

// For descriptive texts only, where losing the tail does no harm; keys go through Codice, which
// refuses instead of cutting.
QString Taglia(const QString &testo, int lunghezza)
{
    return testo.left(lunghezza);
}

// A code too long is refused and not cut: two codes of 21 characters that differ in the last one
// would otherwise become the same key and fall on one article.
QString Codice(const QString &testo, int larghezza, const QString &campo, const Tabella &tabella, int riga)
{
    if (testo.size() > larghezza)
        throw ValoreRifiutato(io::ValoreNonValido(campo, riga + 1, tabella.percorso));
    return testo;
}

// Only a refused value adds its own text, which tells the user the field, row and file to correct.
// Other exceptions show the general message alone.
QString MessaggioErrore(const QString &messaggio, const std::exception &e)
{
    if (dynamic_cast<const ValoreRifiutato *>(&e) == nullptr) return messaggio;
    return messaggio + QLatin1Char('\n') + QString::fromUtf8(e.what());
}

// Values are bound as parameters, but table and column names go into the SQL text as they are, so
// they must be constants of the program. The pairs {"a", 1} and {"b", 2} give "insert into t (a,
// b) values (?, ?)". A column must appear once in the list.
void Inserisci(Preparate &q, const char *tabella, const QList<std::pair<const char *, QVariant>> &valori)
{
    QStringList colonne, segni;
    QVariantList parametri;
    for (const auto &[colonna, valore] : valori) {
        colonne << QLatin1String(colonna);
        segni << QStringLiteral("?");
        parametri << valore;
    }
    q.Esegui(QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(QLatin1String(tabella), colonne.join(QStringLiteral(", ")),
                      segni.join(QStringLiteral(", "))),
             parametri);
}

// The condition carries its own placeholders and comes last in the statement, so the key values
// are appended after the column values in the same order. An empty list does nothing, since "set"
// without columns would not be valid SQL.
void Aggiorna(Preparate &q, const char *tabella, const QList<std::pair<const char *, QVariant>> &valori,
              const QString &dove, const QVariantList &chiave)
{
    if (valori.isEmpty()) return;
    QStringList sets;
    QVariantList parametri;
    for (const auto &[colonna, valore] : valori) {
        sets << QLatin1String(colonna) + QStringLiteral(" = ?");
        parametri << valore;
    }
    q.Esegui(QStringLiteral("update %1 set %2 where %3")
                 .arg(QLatin1String(tabella), sets.join(QStringLiteral(", ")), dove),
             parametri + chiave);
}

// Column names are compared without regard to case. A missing mandatory column throws before any
// row is read; a missing optional one is left out, and Riga then reads it as not given.
Tabella LeggiTabella(const QString &percorso, const QStringList &obbligatorie, const QStringList &facoltative)
{
    const QStringList presenti = io::ColonneTabellaFile(percorso);
    QStringList lette;
    for (const QString &c : obbligatorie + facoltative) {
        bool c_presente = false;
        for (const QString &p : presenti)
            c_presente = c_presente || p.compare(c, Qt::CaseInsensitive) == 0;
        if (c_presente)
            lette << c;
        else if (obbligatorie.contains(c))
            throw std::runtime_error(
                QStringLiteral("Il file %1 non contiene la colonna %2.").arg(percorso, c).toStdString());
    }
    Tabella t;
    t.percorso = percorso;
    // The names keep the order in which the columns are requested from the file, because Riga
    // pairs names and values by position. Lower case is what its look-ups expect.
    for (const QString &c : lette)
        t.nomi << c.toLower();
    t.righe = io::LeggiTabellaFile(percorso, lette);
    return t;
}

// Keeps one log row for each article and code pair: the first call inserts it and later ones fill
// or overwrite their columns, so a purchase price and a sale price logged apart end up side by
// side. With nuovo true the look-up is skipped and a row is inserted in any case.
void ScriviLog(db::Database &l, int codArt, int codAlt,
               const QList<std::pair<const char *, QVariant>> &valori, bool nuovo)
{
    QList<std::pair<const char *, QVariant>> tutti{{"Cod_Art", codArt}, {"Cod_Alt", codAlt}};
    tutti += valori;
    const bool esiste =
        !nuovo &&
        !l.SelectValue(QStringLiteral("select 1 from Variazioni where Cod_Art = ? and Cod_Alt = ? limit 1"),
                       {codArt, codAlt})
             .isNull();
    QStringList colonne, segni;
    QVariantList parametri;
    for (const auto &[c, v] : tutti) {
        colonne << (esiste ? QString(QLatin1String(c) + QStringLiteral(" = ?")) : QString(QLatin1String(c)));
        segni << QStringLiteral("?");
        parametri << v;
    }
    // The lowest rowid limits the update to a single row even if several share the key. The key
    // values are appended last, to match the placeholders of the inner select.
    if (esiste)
        l.ExecSQL(QStringLiteral("update Variazioni set %1 where rowid = (select min(rowid) from Variazioni "
                                 "where Cod_Art = ? and Cod_Alt = ?)")
                      .arg(colonne.join(QStringLiteral(", "))),
                  parametri << codArt << codAlt);
    else
        l.ExecSQL(QStringLiteral("insert into Variazioni (%1) values (%2)")
                      .arg(colonne.join(QStringLiteral(", ")), segni.join(QStringLiteral(", "))),
                  parametri);
}

// One row of a received table in its own transaction on `main`. The log rows it writes on the
// local store meanwhile stay with what the row committed elsewhere, whatever becomes of the row.
void RigaRegistrata(db::Database &main, db::Database &locale, const std::function<void(Preparate &)> &applica)
{
    // The log transaction is opened outside the row's and closed after it, so that it outlives a
    // row that fails.
    db::Transaction log(locale);
    try {
        db::OwnTransaction riga(main);
        Preparate q(main);
        applica(q);
        // Reached only if the whole row was applied; an exception from applica leaves the row's
        // transaction uncommitted.
        riga.Commit();
    } catch (...) {
        // By now unwinding has destroyed the row's transaction, and only the log is left to
        // commit. The rethrow then stops the caller's loop at this row.
        log.Commit();
        throw;
    }
    log.Commit();
}

} // namespace gruppo

using namespace gruppo;

// A received row by column name; a column the file does not carry reads as not given.
struct Gruppo::Riga {
    // Copies the cells but keeps a pointer to the table for its messages, so the table must
    // outlive the row. A row shorter than the header gives null for the missing cells.
    Riga(const Tabella &t, int i) : tabella(&t), indice(i)
    {
        for (int k = 0; k < t.nomi.size(); ++k)
            valori.insert(t.nomi.at(k), t.righe.at(i).value(k));
    }
    // Looks the name up in lower case, the form in which LeggiTabella stores it, so callers may
    // write "Codice" or "codice".
    QVariant operator[](const char *c) const { return valori.value(QString::fromLatin1(c).toLower()); }
    QString Testo(const char *c) const
    {
        const QVariant v = (*this)[c];
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    // The text itself, blanks kept: only the description is compared as it stands.
    QString Grezzo(const char *c) const
    {
        const QVariant v = (*this)[c];
        return v.isNull() ? QString() : v.toString();
    }
    // Null, empty and all-blank cells count as not given, but "0" counts as given: a price of 0 is
    // written, whereas a blank one leaves the stored price alone.
    bool Dato(const char *c) const { return !Testo(c).isEmpty(); }
    // A number of the row, read once; one that does not read or is beyond an amount is refused
    // naming field, row and file. Not given reads as 0.
    double Num(const char *c) const { return NumeroCampo((*this)[c], QLatin1String(c), *tabella, indice); }
    // A whole number within [minimo, massimo], refused likewise; not given reads as 0.
    int Int(const char *c, int minimo, int massimo) const
    {
        return InteroCampo((*this)[c], QLatin1String(c), *tabella, indice, minimo, massimo);
    }
    // A VAT rate: a whole per cent.
    int Aliquota() const { return Int("Iva", 0, 100); }
    // The amount with VAT of a received amount without: refused naming the received field when
    // an amount cannot hold it.
    double ConIva(const char *c, double coeff) const
    {
        const double valore = Num(c) * coeff;
        if (!EntroImporti(valore))
            throw ValoreRifiutato(io::ValoreNonValido(QLatin1String(c), indice + 1, tabella->percorso));
        return valore;
    }
    // Gives nullopt for a blank date but throws on a malformed one, so even a plain test such as
    // "is Inizio given" can end the row.
    std::optional<QDate> Giorno(const char *c) const { return Data(Testo(c), QLatin1String(c)); }
    // A code of the row, whole, or refused naming field, row and file.
    QString Codice(const char *c, int larghezza) const
    {
        return gruppo::Codice(Testo(c), larghezza, QLatin1String(c), *tabella, indice);
    }
    // The codes and numbers of an article row, before anything of it is applied: a code that does
    // not fit its column, a number that does not read or is beyond an amount refuse the row.
    void ControllaArticolo() const
    {
        static const std::pair<const char *, int> codici[] = {
            {"Codice", kCodice},   {"Reparto", kReparto}, {"Id_Sub", kSubFamiglia},
            {"Misura", kMisura},   {"Imballo", kImballo}, {"Cod_For", kFornitore},
            {"Prod_For", kCodice}, {"Plu", kCodice},      {"Promozione", kPromozione}};
        // The results are discarded: the calls are made for the exception they throw when a value
        // does not fit.
        for (const auto &[c, larghezza] : codici)
            Codice(c, larghezza);
        static const char *const numeri[] = {"Confezione", "Riordino", "Sfido",   "Giacenza", "Acquisto",
                                             "Vendita",    "Vendita2", "Offerta", "Prendi",   "Gratis",
                                             "Sconto",     "Agente1",  "Agente2", "Agente3",  "Provv1",
                                             "Provv2",     "Provv3"};
        for (const char *c : numeri)
            Num(c);
        // A blank code would make an article of no code, and gather every later blank row on it.
        if (Testo("Codice").isEmpty())
            throw ValoreRifiutato(
                io::ValoreNonValido(QStringLiteral("Codice"), indice + 1, tabella->percorso));
        Aliquota();
        // The limits are those of a signed 16-bit integer.
        Int("Formato", -32768, 32767);
        Int("Tabella", -32768, 32767);
    }
    // Not const: AggiornaArticoli blanks the purchase price here before applying a row. Keys must
    // be in lower case, or the readers will not find them.
    QHash<QString, QVariant> valori;
    const Tabella *tabella;
    int indice;
};

// Reads the settings, currencies and models once. Changes made to them later are not seen by this
// object, so a new one is needed to pick them up.
Gruppo::Gruppo(const ConnessioniGruppo &connessioni, const QDate &oggi)
    : m_c(connessioni), m_oggi(oggi), m_imp(std::make_unique<Impostazioni>())
{
    QSqlQuery p = m_c.main->Run(QStringLiteral(
        "select first 1 gruppo, divisa, pulisciVendita, pulisci, registroAcquisto, taglioPrezzo, "
        "nonDuplicare, "
        "inoltroAutomatico, cancellaPdv, listinoAgente1, listinoAgente2, listinoAgente3, magRif, modelloOrd, "
        "modelloImp, gruppoDocumento from puntatori order by id"));
    if (db::Avanti(p)) {
        // Only "S" switches an option on; null, blank or any other letter leaves it off.
        const auto si = [&](int i) { return p.value(i).toString().trimmed() == QLatin1String("S"); };
        Impostazioni &i = *m_imp;
        i.gruppo = Intero(p.value(0));
        i.divisa = p.value(1).toString().trimmed();
        i.pulisciVendita = si(2);
        i.pulisci = si(3);
        i.registroAcquisto = si(4);
        i.taglioPrezzo = si(5);
        i.nonDuplicare = si(6);
        i.inoltroAutomatico = si(7);
        i.cancellaPdv = si(8);
        // Columns 9 to 11 of the select are the three agents' price lists. The numbers here follow
        // the order of the select, so a column added in the middle shifts all those after it.
        for (int k = 0; k < 3; ++k)
            i.agenti[k] = Intero(p.value(9 + k));
        i.magRif = Intero(p.value(12));
        i.modelloOrd = p.value(13).toString().trimmed();
        i.modelloImp = p.value(14).toString().trimmed();
        i.gruppoDocumento = p.value(15).toString().trimmed();
    }
    p.finish();
    QSqlQuery d = m_c.main->Run(QStringLiteral("select div, cambio, decimali from divise"));
    // Keyed by the trimmed code, because Converti trims the code it looks for.
    while (db::Avanti(d))
        m_imp->divise.insert(
            d.value(0).toString().trimmed(),
            app::Divisa{d.value(0).toString().trimmed(), d.value(1).toDouble(), d.value(2).toInt()});
    d.finish();
    // The local store and its table may both be absent here, and the two models then stay empty.
    // The article and EAN updates, instead, need the local store for their log.
    if (m_c.locale && m_c.locale->TableExists(QStringLiteral("Preferiti"))) {
        QSqlQuery f = m_c.locale->Run(
            QStringLiteral("select ModelloVendite, ModelloVenditeBil from Preferiti limit 1"));
        if (db::Avanti(f)) {
            m_imp->modelloVendite = f.value(0).toString().trimmed();
            m_imp->modelloVenditeBil = f.value(1).toString().trimmed();
        }
    }
    // Must come after the settings have been read, since it looks for the order model found there;
    // an unknown model leaves the reason empty.
    CausaleOrdine =
        m_c.main
            ->SelectValue(QStringLiteral("select causale from modelli where codice = ?"), {m_imp->modelloOrd})
            .toString()
            .trimmed();
}

Gruppo::~Gruppo() = default;

// Both callbacks are optional. With the total the text reads "3 di 120", without it "Record letti
// 3".
void Gruppo::Avanza(int posizione, int massimo, bool conTotale)
{
    if (m_segui.righe) m_segui.righe(posizione, massimo);
    if (m_segui.conteggio)
        m_segui.conteggio(conTotale ? QStringLiteral("%1 di %2").arg(posizione).arg(massimo)
                                    : QStringLiteral("Record letti %1").arg(posizione));
}

// Needs the local store. The update methods do not call this: without it, their log rows join
// those left by earlier packets.
void Gruppo::SvuotaVariazioni()
{
    m_c.locale->ExecSQL(QStringLiteral("delete from Variazioni"));
}

// Takes the next value of a counter and commits at once on the system connection. If the row that
// asked for it is then undone, the number is not given back and a gap remains.
int Gruppo::Prendi(const char *contatore)
{
    db::Transaction t(*m_c.system);
    const int valore =
        m_c.system->SelectValue(QStringLiteral("execute procedure puntatore(?)"), {QLatin1String(contatore)})
            .toInt();
    t.Commit();
    return valore;
}

// Converts into the house currency. A blank currency is taken as the house one; a code missing
// from the currency table is given a rate of 1 and no decimals.
double Gruppo::Converti(double importo, const QString &da)
{
    const QString a = m_imp->divisa;
    const app::Divisa origine =
        m_imp->divise.value(da.trimmed().isEmpty() ? a : da.trimmed(), app::Divisa{da, 1, 0});
    const app::Divisa destinazione = m_imp->divise.value(a, app::Divisa{a, 1, 0});
    return app::Cambia(importo, origine, destinazione);
}

// Finds the group among the suppliers and the price list its prices go to. When it returns false
// capo is not filled in, and callers must stop, because every sale price is written under that
// list.
bool Gruppo::TrovaCapo(Capo &capo)
{
    QSqlQuery f = m_c.system->Run(
        QStringLiteral("select first 1 id_cli, listino from fornitori where cod_cli = ?"), {m_imp->gruppo});
    const bool trovato = db::Avanti(f);
    if (trovato) {
        capo.idCli = f.value(0).toString().trimmed();
        bool ok = false;
        capo.listino = f.value(1).isNull() ? 0 : f.value(1).toString().trimmed().toInt(&ok);
        // The flag is set only by a successful reading, so a null price list gives 99 just as text
        // that is no number does; "3" gives 3.
        if (!ok) capo.listino = 99;
    }
    f.finish();
    return trovato;
}

// Finds the promotion by name or creates it, then overwrites its dates and motto. It commits on
// its own, so the period exists before any price row refers to it and stays even if the article
// row fails. The column names must come in lower case, as in Riga.
int Gruppo::Promozione(const QString &nome, const QHash<QString, QVariant> &colonne)
{
    const auto testo = [&](const char *c) {
        return colonne.value(QString::fromLatin1(c).toLower()).toString();
    };
    // All four dates are read before the transaction opens, so a malformed one throws with nothing
    // written.
    const auto inizio = Data(testo("Inizio"), QStringLiteral("Inizio"));
    const auto fine = Data(testo("Fine"), QStringLiteral("Fine"));
    const auto sellInizio = Data(testo("Inizio_Sel"), QStringLiteral("Inizio_Sel"));
    const auto sellFine = Data(testo("Fine_Sel"), QStringLiteral("Fine_Sel"));
    db::Database &s = *m_c.system;
    db::Transaction t(s);
    // If several periods bear the same name, the lowest code is taken, so repeated packets keep
    // updating the same one.
    QVariant periodo = s.SelectValue(
        QStringLiteral("select first 1 cod_per from calendari where promozione = ? order by cod_per"),
        {nome});
    if (periodo.isNull())
        periodo = s.SelectValue(
            QStringLiteral("insert into calendari (promozione) values (?) returning cod_per"), {nome});
    s.ExecSQL(QStringLiteral("update calendari set inizio = ?, fine = ?, motto = ? where cod_per = ?"),
              {Istante(inizio.value_or(QDate())), Istante(fine.value_or(QDate())),
               Taglia(testo("Motto").trimmed(), 20), periodo});
    // The sell-in and sell-out dates are written only when received; blank ones leave the stored
    // dates alone, unlike the start and end above.
    if (sellInizio)
        s.ExecSQL(QStringLiteral("update calendari set sellinizio = ? where cod_per = ?"),
                  {Istante(*sellInizio), periodo});
    if (sellFine)
        s.ExecSQL(QStringLiteral("update calendari set sellfine = ? where cod_per = ?"),
                  {Istante(*sellFine), periodo});
    t.Commit();
    return periodo.toInt();
}

// Runs in its own transaction on the system connection, so its effect stays even if the row being
// applied is undone.
void Gruppo::AzzeraPos(int codArt)
{
    db::Transaction t(*m_c.system);
    m_c.system->ExecSQL(QStringLiteral("execute procedure azzerapos(?, ?)"), {codArt, Istante(m_oggi)});
    t.Commit();
}

// Adds the house currency to each log row, so amounts passed here must already be in it; callers
// convert old prices first.
void Gruppo::Log(int codArt, int codAlt, const QList<std::pair<const char *, QVariant>> &valori, bool nuovo)
{
    ScriviLog(*m_c.locale, codArt, codAlt,
              valori + QList<std::pair<const char *, QVariant>>{{"Divisa", m_imp->divisa}}, nuovo);
}

// Handles two tables: "misure", and imballi for any other name. Returns the number of the code,
// creating the record when crea is true.
int Gruppo::CodiceTabella(Preparate &q, const char *tabella, const QString &id, bool crea)
{
    const bool misure = qstrcmp(tabella, "misure") == 0;
    const QString &codice = id;
    const QVariant trovato =
        misure
            ? q.Valore(QStringLiteral("select first 1 cod_mis from misure where id_mis = ? order by cod_mis"),
                       {codice})
            : q.Valore(
                  QStringLiteral("select first 1 cod_imb from imballi where id_imb = ? order by cod_imb"),
                  {codice});
    if (!trovato.isNull()) return trovato.toInt();
    // An unknown code that may not be created falls back on record 1, so the article still gets a
    // valid number instead of a refusal.
    if (!crea) return 1;
    db::Database &s = *m_c.system;
    db::Transaction t(s);
    const int nuovo =
        misure
            ? s.SelectValue(QStringLiteral(
                                "insert into misure (id_mis, des_mis, rif_mis, rap_mis) values (?, ?, ?, 1) "
                                "returning cod_mis"),
                            {codice, id, codice})
                  .toInt()
            : s.SelectValue(
                   QStringLiteral("insert into imballi (id_imb, des_imb) values (?, ?) returning cod_imb"),
                   {codice, id})
                  .toInt();
    // Committed before the article row that uses the number is written; it remains if that row is
    // then undone.
    t.Commit();
    return nuovo;
}

// Returns the department's number, creating it if its code is unknown. A new one is committed at
// once on the system connection, whereas a change to an existing one goes through q and is undone
// with the row. A VAT rate not found in the iva table is stored as 0.
int Gruppo::Reparto(Preparate &q, const QString &chiave, const QString &descrizione, int aliquota,
                    bool modifica)
{
    const QVariant codIva = q.Valore(
        QStringLiteral("select first 1 cod_iva from iva where ali_iva = ? order by cod_iva"), {aliquota});
    const QVariant trovato = q.Valore(
        QStringLiteral("select first 1 cod_rep from reparti where id_rep = ? order by cod_rep"), {chiave});
    if (trovato.isNull()) {
        db::Database &s = *m_c.system;
        db::Transaction t(s);
        const int codice = s.SelectValue(QStringLiteral("execute procedure nuovoreparto(?, ?, ?, ?, ?)"),
                                         {chiave, Taglia(descrizione, 25),
                                          Taglia(QStringLiteral("Aliquota %1%").arg(aliquota), 25), QString(),
                                          codIva.isNull() ? 0 : codIva.toInt()})
                               .toInt();
        t.Commit();
        return codice;
    }
    if (modifica)
        q.Esegui(QStringLiteral("update reparti set des_rep = ?, cod_iva = ? where cod_rep = ?"),
                 {Taglia(descrizione, 25), codIva.isNull() ? 0 : codIva.toInt(), trovato});
    return trovato.toInt();
}

// Records the purchase price with the day it takes effect, if the option is on, a price was
// received and the support archive is connected. Code, group and day form the key: the same price
// sent twice for one day updates its row, while a new day adds one. Without a validity date,
// today's is used.
void Gruppo::RegistroAcquisto(const Riga &r, const QString &idGruppo)
{
    if (!m_imp->registroAcquisto || !r.Dato("Acquisto") || !m_c.supporto) return;
    const auto validita = r.Giorno("Validita");
    db::Database &c = *m_c.supporto;
    db::Transaction t(c);
    const QVariantList chiave{r.Codice("Codice", kCodice), Taglia(idGruppo, 20),
                              Istante(validita.value_or(m_oggi))};
    const QVariantList valori{0, Converti(r.Num("Acquisto"), m_imp->divisa), m_imp->divisa,
                              Taglia(r.Testo("File"), 12)};
    // Tries the update first and inserts when no row was touched. Both statements name their
    // columns in the same order, values and then key, so one parameter list serves both.
    if (c.ExecSQL(
            QStringLiteral("update variazioni set fornitore = ?, acquisto = ?, divisa = ?, nomefile = ? "
                           "where codice = ? and idvendor = ? and datavalidita = ?"),
            valori + chiave) == 0)
        c.ExecSQL(
            QStringLiteral("insert into variazioni (fornitore, acquisto, divisa, nomefile, codice, idvendor, "
                           "datavalidita) values (?, ?, ?, ?, ?, ?, ?)"),
            valori + chiave);
    t.Commit();
}

// Writes one price-list row, keyed by article, list and period with a blank id_for; period 0 is
// the ordinary price, any other a promotion. Before overwriting it hands back the old price and
// currency, where asked, so callers can log them. A null old price means the row did not exist.
void Gruppo::Prezzi(Preparate &q, int codArt, int codAlt, int listino, int codPer,
                    const QList<std::pair<const char *, QVariant>> &valori, QVariant *prezzoPrima,
                    QString *divisaPrima)
{
    QSqlQuery &l =
        q.Esegui(QStringLiteral("select prezzoic, divisa from listcli where cod_art = ? and listino = ? and "
                                "id_for = '' and cod_per = ?"),
                 {codArt, listino, codPer});
    const bool esiste = db::Avanti(l);
    if (prezzoPrima) *prezzoPrima = esiste ? l.value(0) : QVariant();
    if (divisaPrima) *divisaPrima = esiste ? l.value(1).toString().trimmed() : QString();
    // The old values have been copied out by now; the query is closed before the same row is
    // written.
    l.finish();
    QList<std::pair<const char *, QVariant>> tutti{{"cod_alt", codAlt}, {"ultvar", Istante(m_oggi)}};
    tutti += valori;
    if (esiste) {
        Aggiorna(q, "listcli", tutti,
                 QStringLiteral("cod_art = ? and listino = ? and id_for = '' and cod_per = ?"),
                 {codArt, listino, codPer});
    } else {
        // The defaults of a new price-list row, then what the caller sets.
        QList<std::pair<const char *, QVariant>> nuovo{
            {"cod_art", codArt}, {"listino", listino}, {"id_for", QString()}, {"cod_per", codPer},
            {"nxm", 1},          {"sconto1", 0},       {"sconto2", 0},        {"qntomaggio", 0},
            {"valoreic", 0},     {"valoreie", 0},      {"tabella", 0}};
        // The caller's value replaces a default of the same name, or is appended if there is none:
        // {"nxm", 3} takes the place of 1, prezzoic is added. A column therefore appears once, as
        // an insert requires.
        for (const auto &v : tutti) {
            bool sostituito = false;
            for (auto &n : nuovo)
                if (qstrcmp(n.first, v.first) == 0) {
                    n.second = v.second;
                    sostituito = true;
                }
            if (!sostituito) nuovo.append(v);
        }
        Inserisci(q, "listcli", nuovo);
    }
}

// Applies the leading calendar rows first, then the articles one at a time. When a row fails the
// method stops and returns false, but the rows before it stay committed. With conDocumento false
// the purchase prices are ignored.
bool Gruppo::AggiornaArticoli(const QString &percorso, bool conDocumento)
{
    db::Database &main = *m_c.main;
    try {
        QStringList colonne;
        for (const io::CampoTabella &c : TracciatoArticoliGruppo())
            colonne << c.nome;
        const Tabella t = LeggiTabella(percorso, colonne, {});
        const int massimo = int(t.righe.size());
        int i = 0;
        Avanza(0, massimo, true);
        // Calendar rows stand at the head of the file. The loop ends at the first other row, and i
        // is kept so that the articles start from there.
        for (; i < massimo; ++i) {
            const Riga r(t, i);
            if (r.Testo("Codice") != QLatin1String("Calendario")) break;
            // A calendar row without a name or without both dates is passed over, not refused.
            if (r.Dato("Promozione") && r.Giorno("Inizio") && r.Giorno("Fine"))
                Promozione(r.Codice("Promozione", kPromozione), r.valori);
            Avanza(i + 1, massimo, true);
        }
        Capo capo;
        // Without the group's record there is no price list to write to, so no article is applied.
        // The exception goes to the handler below, which logs it and returns false.
        if (!TrovaCapo(capo)) {
            ui::MessageDlg(kGruppoNonPresente, ui::DialogType::Warning, ui::mbOk);
            throw std::runtime_error(kGruppoNonPresente.toStdString());
        }
        for (; i < massimo; ++i) {
            Riga r(t, i);
            // Done before the row's transaction opens, so a refused row has changed nothing.
            r.ControllaArticolo();
            // Blanked after the check, so a wrong purchase price is refused even where it would
            // not be used. From here on Dato("Acquisto") is false and the branches that write
            // purchase prices are skipped.
            if (!conDocumento) r.valori.insert(QStringLiteral("acquisto"), QVariant());
            RigaRegistrata(main, *m_c.locale, [&](Preparate &q) { Articolo(q, r, capo); });
            Avanza(i + 1, massimo, true);
        }
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcGruppo) << percorso << e.what();
        ui::MessageDlg(MessaggioErrore(kErroreArticoli, e), ui::DialogType::Warning, ui::mbOk);
        return false;
    }
}

// Looks for the article by its "Gruppo" code row in listfor, then by its own code, adding the
// missing code row in the second case. An unknown article is created with all its records; a known
// one is updated. The lambdas share codArt, codAlt and the old price by reference, so both numbers
// must be set before a lambda that writes prices is called.
void Gruppo::Articolo(Preparate &q, const Riga &r, const Capo &capo)
{
    const Impostazioni &imp = *m_imp;
    const QVariant oggi = Istante(m_oggi);
    const QString codice = r.Codice("Codice", kCodice);
    const int aliquota = r.Aliquota();
    // With VAT at 22 this is 1.22: a sale price of 12.20 is divided by it to give 10.00 without
    // VAT, and a purchase price of 10.00 is multiplied to give 12.20.
    const double coeff = (aliquota + 100) / 100.0;
    const bool acquisto = r.Dato("Acquisto");
    // With the price-cut option on, a received Vendita2 takes the place of Vendita. If neither is
    // given the price reads as 0, and vendita being false keeps that 0 from being written.
    const bool vendita2 = imp.taglioPrezzo && r.Dato("Vendita2");
    const bool vendita = vendita2 || r.Dato("Vendita");
    const double prezzo = vendita2 ? r.Num("Vendita2") : r.Num("Vendita");

    int codArt = 0, codAlt = 0;
    double prezzoCodice = 0;
    QString divisaCodice, idForCodice;
    {
        QSqlQuery &g =
            q.Esegui(QStringLiteral("select first 1 cod_alt, cod_art, prezzoie, divisa, id_for from listfor "
                                    "where id_for = ? and cod_for = ? and tipocodice = 'Gruppo' order by "
                                    "cod_alt"),
                     {codice, imp.gruppo});
        if (db::Avanti(g)) {
            codAlt = g.value(0).toInt();
            codArt = g.value(1).toInt();
            prezzoCodice = g.value(2).toDouble();
            divisaCodice = g.value(3).toString().trimmed();
            idForCodice = g.value(4).toString().trimmed();
        }
        g.finish();
    }
    // Adds the code row that ties the article to the group, and updates the outer variables as if
    // it had been read from the archive. An article found only by its own code, received at 10.00,
    // is therefore logged with both old and new purchase price 10.00.
    const auto rigaGruppo = [&](int articolo) {
        codAlt = Prendi("alternativi");
        QList<std::pair<const char *, QVariant>> v{{"cod_alt", codAlt},
                                                   {"id_for", codice},
                                                   {"cod_for", imp.gruppo},
                                                   {"cod_art", articolo},
                                                   {"divisa", imp.divisa},
                                                   {"ultvar", oggi},
                                                   {"tipocodice", "Gruppo"},
                                                   {"periferica", "Manuale"},
                                                   {"manutenzione", QString()},
                                                   {"flagpresente", "N"},
                                                   {"eliminato", Taglia(r.Testo("Eliminato"), 1)}};
        if (r.Dato("Confezione")) v.append({"lottomin", r.Num("Confezione")});
        if (acquisto)
            v += {{"prezzoie", r.Num("Acquisto")},
                  {"prezzoic", r.ConIva("Acquisto", coeff)},
                  {"sconto1", 0},
                  {"sconto2", 0}};
        Inserisci(q, "listfor", v);
        idForCodice = codice;
        divisaCodice = imp.divisa;
        prezzoCodice = acquisto ? r.Num("Acquisto") : 0;
    };
    // codAlt is still 0 when no group row was found, so 0 must not be the number of a real code
    // row.
    bool esistente = codAlt != 0;
    if (!esistente) {
        const QVariant trovato =
            q.Valore(QStringLiteral("select first 1 cod_art from articoli where id_art = ? order by cod_art"),
                     {codice});
        if (!trovato.isNull()) {
            codArt = trovato.toInt();
            rigaGruppo(codArt);
            esistente = true;
        }
    }

    // Writes the promotional price and returns its period and the earlier price in house currency.
    // It returns nullopt if the name or either date is missing. Offers are received with VAT and
    // divided by coeff for the price without.
    const auto promozione = [&](bool nuovo) -> std::optional<std::pair<int, QVariant>> {
        if (!r.Dato("Promozione") || !r.Giorno("Inizio") || !r.Giorno("Fine")) return std::nullopt;
        const int codPer = Promozione(r.Codice("Promozione", kPromozione), r.valori);
        QList<std::pair<const char *, QVariant>> v{{"divisa", imp.divisa},
                                                   {"prezzoie", r.Num("Offerta") / coeff},
                                                   {"prezzoic", r.Num("Offerta")},
                                                   {"sconto1", 0},
                                                   {"sconto2", 0},
                                                   {"premio", 0},
                                                   {"note", Taglia(r.Testo("Note"), 10)}};
        // For a known article, blank discount, table and quantity cells leave the stored values
        // alone; for a new one they are written as 0.
        if (nuovo || r.Dato("Sconto"))
            v += {{"valoreic", r.Num("Sconto")}, {"valoreie", r.Num("Sconto") / coeff}};
        if (nuovo || r.Dato("Tabella")) v.append({"tabella", r.Int("Tabella", -32768, 32767)});
        if (nuovo || r.Dato("Prendi")) v.append({"nxm", r.Num("Prendi")});
        if (nuovo || r.Dato("Gratis")) v.append({"qntomaggio", r.Num("Gratis")});
        QVariant prima;
        QString divisaPrima;
        Prezzi(q, codArt, codAlt, capo.listino, codPer, v, &prima, &divisaPrima);
        return std::pair{codPer,
                         prima.isNull() ? QVariant() : QVariant(Converti(prima.toDouble(), divisaPrima))};
    };
    const auto agenti = [&] {
        static const char *const prezzi[] = {"Agente1", "Agente2", "Agente3"};
        static const char *const provv[] = {"Provv1", "Provv2", "Provv3"};
        // Position k ties the list in the settings to the received price and commission: Agente2
        // and Provv2 go to the second list. An agent without a list number, or a price of 0 or
        // less, is skipped.
        for (int k = 0; k < 3; ++k) {
            const double agente = r.Num(prezzi[k]);
            if (imp.agenti[k] <= 0 || agente <= 0) continue;
            Prezzi(q, codArt, codAlt, imp.agenti[k], 0,
                   {{"prezzoie", agente / coeff},
                    {"prezzoic", agente},
                    {"divisa", imp.divisa},
                    {"nxm", 1},
                    {"sconto1", 0},
                    {"sconto2", 0},
                    {"qntomaggio", 0},
                    {"valoreic", 0},
                    {"valoreie", 0},
                    {"tabella", 0},
                    {"provv", r.Num(provv[k])}},
                   nullptr, nullptr);
        }
    };
    // A sub-family is known by department and code together, so codRep must already be the
    // article's final department. The row is inserted bare if missing and then named, so new and
    // known ones share the same update.
    const auto famiglie = [&](int codRep) {
        const QString idSub = r.Codice("Id_Sub", kSubFamiglia);
        if (q.Valore(QStringLiteral("select 1 from subfamiglie where cod_rep = ? and id_sub = ?"),
                     {codRep, idSub})
                .isNull())
            q.Esegui(QStringLiteral("insert into subfamiglie (cod_rep, id_sub) values (?, ?)"),
                     {codRep, idSub});
        q.Esegui(QStringLiteral("update subfamiglie set subfamiglia = ? where cod_rep = ? and id_sub = ?"),
                 {Taglia(r.Testo("SubFamiglia"), 30), codRep, idSub});
    };
    // The plain price-list row, with discounts and free quantities reset. Without a received sale
    // price the price columns are left out, so a new article still gets its row.
    const auto base = [&] {
        QList<std::pair<const char *, QVariant>> v{{"divisa", imp.divisa}, {"nxm", 1},        {"sconto1", 0},
                                                   {"sconto2", 0},         {"qntomaggio", 0}, {"valoreic", 0},
                                                   {"valoreie", 0},        {"tabella", 0}};
        if (vendita) v += {{"prezzoie", prezzo / coeff}, {"prezzoic", prezzo}};
        return v;
    };
    // The columns both kinds of article take as received.
    const auto comuni = [&] {
        // These columns are written on updates too, so a blank cell resets them: Confezione goes
        // back to 1, Riordino and Giacenza to null, Sfido to 0. Obsoleto becomes "N" for anything
        // but "S".
        return QList<std::pair<const char *, QVariant>>{
            {"confezione", r.Dato("Confezione") ? r.Num("Confezione") : 1.0},
            {"subimballo", r.Dato("Riordino") ? QVariant(r.Num("Riordino")) : QVariant()},
            {"sfido", r.Dato("Sfido") ? r.Num("Sfido") : 0.0},
            {"tipolocandina", Taglia(r.Testo("Locandina"), 20)},
            {"note", r.Grezzo("Notazioni")},
            {"obsoleto", r.Testo("Obsoleto") == QLatin1String("S") ? "S" : "N"},
            // The head office's stock, which the article information window shows.
            {"giacenza", r.Dato("Giacenza") ? QVariant(r.Num("Giacenza")) : QVariant()},
            {"ult_var", oggi}};
    };

    if (!esistente) {
        // An unknown article without a VAT rate is passed over without a message: the file goes on
        // with the next row.
        if (!r.Dato("Iva")) return;
        // Without a department the article goes to one made from its VAT rate: 22 gives "999.22".
        // Even a rate of 100 gives seven characters, within the eight allowed.
        const QString chiave = r.Dato("Reparto")
                                   ? r.Codice("Reparto", kReparto)
                                   : Codice(QStringLiteral("999.%1").arg(r.Aliquota()), kReparto,
                                            QStringLiteral("Iva"), *r.tabella, r.indice);
        const int codRep = Reparto(q, chiave, r.Testo("Des_Rep"), r.Aliquota(), true);
        const int codMis = CodiceTabella(q, "misure", r.Codice("Misura", kMisura), true);
        const int codImb = CodiceTabella(q, "imballi", r.Codice("Imballo", kImballo), true);
        codArt = Prendi("articoli");
        QList<std::pair<const char *, QVariant>> a{{"cod_art", codArt},
                                                   {"id_art", codice},
                                                   {"descriz", Taglia(r.Testo("Descrizion"), 40)},
                                                   {"descriz2", Taglia(r.Testo("Scontrino"), 30)},
                                                   {"formato", r.Int("Formato", -32768, 32767)},
                                                   {"cod_rep", codRep},
                                                   {"id_sub", r.Codice("Id_Sub", kSubFamiglia)},
                                                   {"cod_mis", codMis},
                                                   {"cod_imb", codImb},
                                                   {"elabora", "N"},
                                                   {"dettagli", "N"},
                                                   {"internet", "N"},
                                                   {"estesa", "N"},
                                                   {"flagcauzione", "N"},
                                                   {"distinta", "No"},
                                                   {"cauzione", 0},
                                                   {"scortamin", 1}};
        a += comuni();
        // The article goes in before the rows that carry its number. The group code row must then
        // precede the prices and the log, because it sets the codAlt they store.
        Inserisci(q, "articoli", a);
        famiglie(codRep);
        rigaGruppo(codArt);
        RegistroAcquisto(r, capo.idCli);
        Prezzi(q, codArt, codAlt, capo.listino, 0, base(), nullptr, nullptr);
        promozione(true);
        agenti();
        QList<std::pair<const char *, QVariant>> log{{"Descrizione", Taglia(r.Testo("Descrizion"), 40)},
                                                     {"Reparto", codRep},
                                                     {"Id_For", codice},
                                                     {"Flag", "Nuovo"}};
        if (acquisto) log.append({"NAcquisto", r.Num("Acquisto")});
        if (vendita) log.append({"NVendita", prezzo});
        // The article number has just been taken from the counter, so the log inserts without
        // looking for an earlier row.
        Log(codArt, codAlt, log, true);
        CodiciFornitore(q, r, codArt);
        return;
    }

    // The deletion flag is copied as received, blank included, which brings back an article
    // deleted earlier.
    q.Esegui(QStringLiteral("update listfor set eliminato = ?, ultvar = ? where cod_alt = ?"),
             {Taglia(r.Testo("Eliminato"), 1), oggi, codAlt});
    // A deletion is logged but does not end the row: the rest of the article is still updated
    // below.
    if (r.Testo("Eliminato") == QLatin1String("S"))
        Log(codArt, codAlt,
            {{"Id_For", idForCodice},
             {"OAcquisto", Converti(prezzoCodice, divisaCodice)},
             {"Flag", "Eliminato"}},
            false);
    QString descriz;
    int codRep = 0;
    {
        // A code row may point to an article that is not in the archive. In that case only the
        // supplier and PLU codes are written.
        QSqlQuery &a =
            q.Esegui(QStringLiteral("select descriz, cod_rep from articoli where cod_art = ?"), {codArt});
        const bool trovato = db::Avanti(a);
        if (trovato) {
            descriz = a.value(0).toString();
            codRep = a.value(1).toInt();
        }
        a.finish();
        if (!trovato) {
            CodiciFornitore(q, r, codArt);
            return;
        }
    }
    QList<std::pair<const char *, QVariant>> a;
    if (r.Dato("Reparto")) {
        codRep = Reparto(q, r.Codice("Reparto", kReparto), r.Testo("Des_Rep"), r.Aliquota(), true);
        a.append({"cod_rep", codRep});
    }
    // Must run while descriz still holds the stored text, which the next step replaces. "Forza"
    // set to "S" has the same effect with an unchanged description.
    if (descriz != r.Grezzo("Descrizion") || r.Testo("Forza") == QLatin1String("S")) AzzeraPos(codArt);
    if (r.Dato("Descrizion")) {
        descriz = Taglia(r.Testo("Descrizion"), 40);
        a.append({"descriz", descriz});
    }
    if (r.Dato("Scontrino")) a.append({"descriz2", Taglia(r.Testo("Scontrino"), 30)});
    if (r.Dato("Formato")) a.append({"formato", r.Int("Formato", -32768, 32767)});
    if (r.Dato("Id_Sub")) a.append({"id_sub", r.Codice("Id_Sub", kSubFamiglia)});
    // For a known article an unknown unit or packaging is not created but becomes record 1; only
    // new articles add to those tables.
    if (r.Dato("Misura"))
        a.append({"cod_mis", CodiceTabella(q, "misure", r.Codice("Misura", kMisura), false)});
    if (r.Dato("Imballo"))
        a.append({"cod_imb", CodiceTabella(q, "imballi", r.Codice("Imballo", kImballo), false)});
    a += comuni();
    Aggiorna(q, "articoli", a, QStringLiteral("cod_art = ?"), {codArt});
    // Comes after the department has been settled: the sub-family is filed under the new one if it
    // was received, otherwise under the stored one.
    if (r.Dato("Id_Sub")) famiglie(codRep);
    // Built here because the description and department now have their final values; the log calls
    // below all start from these columns.
    const QList<std::pair<const char *, QVariant>> articolo{
        {"Descrizione", descriz.trimmed()}, {"Reparto", codRep}, {"Id_For", idForCodice}};
    if (acquisto) {
        // The old price was read at the start of the row, before the update of listfor that
        // follows.
        Log(codArt, codAlt,
            articolo +
                QList<std::pair<const char *, QVariant>>{{"OAcquisto", Converti(prezzoCodice, divisaCodice)},
                                                         {"NAcquisto", r.Num("Acquisto")}},
            false);
        QList<std::pair<const char *, QVariant>> v{{"ultvar", oggi},
                                                   {"prezzoie", r.Num("Acquisto")},
                                                   {"prezzoic", r.ConIva("Acquisto", coeff)},
                                                   {"sconto1", 0},
                                                   {"sconto2", 0},
                                                   {"divisa", imp.divisa},
                                                   {"eliminato", Taglia(r.Testo("Eliminato"), 1)}};
        if (r.Dato("Confezione")) v.append({"lottomin", r.Num("Confezione")});
        Aggiorna(q, "listfor", v, QStringLiteral("cod_alt = ?"), {codAlt});
        RegistroAcquisto(r, capo.idCli);
    }
    // Has to run before the prices below are written, so that it cannot touch the new ones.
    if (imp.pulisciVendita) q.Esegui(QStringLiteral("execute procedure eliminalistini(?)"), {codArt});
    if (vendita) {
        QVariant prima;
        QString divisaPrima;
        Prezzi(q, codArt, codAlt, capo.listino, 0, base(), &prima, &divisaPrima);
        QList<std::pair<const char *, QVariant>> v = articolo;
        // The old price is logged only if a row existed. With 12.20 received and VAT at 22,
        // NVendita is 12.20 and IVendita 10.00.
        if (!prima.isNull()) v.append({"OVendita", Converti(prima.toDouble(), divisaPrima)});
        v += {{"NVendita", prezzo}, {"IVendita", prezzo / coeff}};
        Log(codArt, codAlt, v, false);
    }
    // Clears the article's promotional rows from the group's list; period 0, the ordinary price,
    // stays. It must come before the new promotion is written, or it would delete that too.
    if (imp.pulisci)
        q.Esegui(QStringLiteral("delete from listcli where cod_art = ? and listino = ? and cod_per <> 0"),
                 {codArt, capo.listino});
    // The log has one row per article and code, so a promotion overwrites the sale price logged
    // above: after 12.20 and an offer of 9.90, NVendita holds 9.90. Without an earlier promotional
    // price, OVendita keeps what was there.
    if (const auto promo = promozione(false)) {
        QList<std::pair<const char *, QVariant>> v = articolo;
        if (!promo->second.isNull()) v.append({"OVendita", promo->second});
        v += {{"NVendita", r.Num("Offerta")}, {"IVendita", r.Num("Offerta") / coeff}};
        Log(codArt, codAlt, v, false);
    }
    agenti();
    CodiciFornitore(q, r, codArt);
}

// Handles two separate parts of the row: the supplier with its product code, and the PLU. Either
// may be missing. The article must exist by now, since the code rows carry its number.
void Gruppo::CodiciFornitore(Preparate &q, const Riga &r, int codArt)
{
    const Impostazioni &imp = *m_imp;
    const QVariant oggi = Istante(m_oggi);
    const QString codice = r.Testo("Codice");
    const double coeff = (r.Aliquota() + 100) / 100.0;
    if (r.Dato("Cod_For")) {
        db::Database &s = *m_c.system;
        int fornitore = 0;
        {
            // The supplier is saved and committed on the system connection before the code row
            // refers to it, and it stays even if the article row is then undone.
            db::Transaction t(s);
            const QString id = r.Codice("Cod_For", kFornitore);
            QVariant codCli = s.SelectValue(
                QStringLiteral("select first 1 cod_cli from fornitori where id_cli = ? order by cod_cli"),
                {id});
            // A supplier class that is not found is stored as position 0.
            const QVariant posizione =
                s.SelectValue(QStringLiteral("select first 1 cod_pos from posizioni where posizione = ?"),
                              {r.Testo("Classe_For")});
            // These eleven values open the parameter list of both the insert and the update, so
            // their order must follow the columns of the two statements. Blank cells are written
            // as well and overwrite what the archive held.
            const QVariantList valori{Taglia(r.Testo("Nome_For"), 50),
                                      Taglia(r.Testo("Rag2_For"), 30),
                                      Taglia(r.Testo("Ind_For"), 50),
                                      Taglia(r.Testo("Cap_For"), 5),
                                      Taglia(r.Testo("Citta_For"), 50),
                                      Taglia(r.Testo("Prov_For"), 2),
                                      Taglia(r.Testo("Iva_For"), 11),
                                      Taglia(r.Testo("Email_For"), 40),
                                      posizione.isNull() ? 0 : posizione.toInt(),
                                      oggi,
                                      imp.divisa};
            if (codCli.isNull())
                codCli = s.SelectValue(
                    QStringLiteral(
                        "insert into fornitori (nominativo, aggiuntiva, indirizzo, cap, citta, prov, "
                        "part_iva, "
                        "postaelettronica, cod_pos, data_var, divisa, dare, avere, ordineminimo, id_cli, "
                        "data_ins) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?) returning "
                        "cod_cli"),
                    valori + QVariantList{id, oggi});
            else
                s.ExecSQL(QStringLiteral(
                              "update fornitori set nominativo = ?, aggiuntiva = ?, indirizzo = ?, cap = ?, "
                              "citta = ?, prov = ?, part_iva = ?, postaelettronica = ?, cod_pos = ?, "
                              "data_var = ?, divisa = ?, dare = 0, avere = 0, ordineminimo = 0 where "
                              "cod_cli = ?"),
                          valori + QVariantList{codCli});
            t.Commit();
            fornitore = codCli.toInt();
        }
        // Without a supplier's product code, the article's own code stands in for it.
        const QString prodotto =
            r.Dato("Prod_For") ? r.Codice("Prod_For", kCodice) : r.Codice("Codice", kCodice);
        // With nonDuplicare the row must match article, product and supplier, so a new supplier
        // gets a row of its own. Without it the article's first "<Standard>" row is taken and
        // overwritten, even when it belonged to another supplier.
        const QVariant trovato =
            imp.nonDuplicare
                ? q.Valore(QStringLiteral(
                               "select first 1 cod_alt from listfor where cod_art = ? and id_for = ? and "
                               "cod_for = ? order by cod_alt"),
                           {codArt, prodotto, fornitore})
                : q.Valore(
                      QStringLiteral("select first 1 cod_alt from listfor where cod_art = ? and tipocodice = "
                                     "'<Standard>' order by cod_alt"),
                      {codArt});
        QList<std::pair<const char *, QVariant>> v{{"id_for", prodotto},
                                                   {"cod_for", fornitore},
                                                   {"divisa", imp.divisa},
                                                   {"ultvar", oggi},
                                                   {"periferica", "Manuale"},
                                                   {"manutenzione", QString()},
                                                   {"flagpresente", "N"},
                                                   {"eliminato", Taglia(r.Testo("Eliminato"), 1)},
                                                   {"transfer", Taglia(r.Testo("Transfer"), 1)}};
        if (r.Dato("Confezione")) v.append({"lottomin", r.Num("Confezione")});
        if (r.Dato("Acquisto"))
            v += {{"prezzoie", r.Num("Acquisto")},
                  {"prezzoic", r.ConIva("Acquisto", coeff)},
                  {"sconto1", 0},
                  {"sconto2", 0}};
        // The kind of code is set only on insertion; an existing row keeps its own.
        if (trovato.isNull())
            Inserisci(q, "listfor",
                      v + QList<std::pair<const char *, QVariant>>{{"cod_alt", Prendi("alternativi")},
                                                                   {"cod_art", codArt},
                                                                   {"tipocodice", "<Standard>"}});
        else
            Aggiorna(q, "listfor", v, QStringLiteral("cod_alt = ?"), {trovato});
    }
    // A PLU belongs to one article at a time: a row already on this article is updated, one on
    // another article has to give the code up first.
    if (r.Dato("Plu")) {
        const QString plu = r.Codice("Plu", kCodice);
        QVariant trovato;
        {
            QSqlQuery &p = q.Esegui(
                QStringLiteral("select first 1 l.cod_alt, a.id_art from listfor l left join articoli "
                               "a on a.cod_art = l.cod_art where l.id_for = ? and l.tipocodice = "
                               "'PLU' order by l.cod_alt"),
                {plu});
            QString idArt;
            if (db::Avanti(p)) {
                trovato = p.value(0);
                idArt = p.value(1).toString().trimmed();
            }
            p.finish();
            // An article missing from the archive gives an empty code through the left join, and
            // so counts as another article. Code "1234" is renamed "1234E" and turned into a
            // "<Standard>" row.
            if (!trovato.isNull() && idArt != codice) {
                // Another article gives the code up.
                q.Esegui(QStringLiteral(
                             "update listfor set id_for = ?, tipocodice = '<Standard>' where cod_alt = ?"),
                         {Taglia(plu + QLatin1Char('E'), 20), trovato});
                // Cleared so that the code is inserted below as a new row for this article.
                trovato = QVariant();
            }
        }
        // A PLU row carries no purchase price or supplier of its own. It goes to the tills unless
        // "Pos" is "N"; a blank cell counts as yes.
        QList<std::pair<const char *, QVariant>> v{
            {"cod_for", 0},
            {"prezzoie", 0},
            {"prezzoic", 0},
            {"sconto1", 0},
            {"sconto2", 0},
            {"divisa", imp.divisa},
            {"ultvar", oggi},
            {"periferica", r.Testo("Pos") == QLatin1String("N") ? "Manuale" : "POS"},
            {"manutenzione", QString()},
            {"flagpresente", "N"},
            {"eliminato", Taglia(r.Testo("Eliminato"), 1)}};
        if (r.Dato("Confezione")) v.append({"lottomin", r.Num("Confezione")});
        if (trovato.isNull())
            Inserisci(q, "listfor",
                      v + QList<std::pair<const char *, QVariant>>{{"cod_alt", Prendi("alternativi")},
                                                                   {"cod_art", codArt},
                                                                   {"id_for", plu},
                                                                   {"tipocodice", "PLU"}});
        else
            Aggiorna(q, "listfor", v, QStringLiteral("cod_alt = ?"), {trovato});
    }
}

// Applies the EAN file row by row; as with the articles, a failure stops it and the rows already
// done stay committed. The price column is optional, so files without it only change codes and
// flags.
bool Gruppo::AggiornaEan(const QString &percorso)
{
    db::Database &main = *m_c.main;
    try {
        const Tabella t = LeggiTabella(percorso,
                                       {QStringLiteral("Codice"), QStringLiteral("Ean"),
                                        QStringLiteral("Pos"), QStringLiteral("Eliminato")},
                                       {QStringLiteral("Vendita")});
        const int massimo = int(t.righe.size());
        Avanza(0, massimo, true);
        Capo capo;
        if (!TrovaCapo(capo)) {
            ui::MessageDlg(kGruppoNonPresente, ui::DialogType::Warning, ui::mbOk);
            throw std::runtime_error(kGruppoNonPresente.toStdString());
        }
        for (int i = 0; i < massimo; ++i) {
            const Riga r(t, i);
            RigaRegistrata(main, *m_c.locale, [&](Preparate &q) { RigaEan(q, r, capo); });
            Avanza(i + 1, massimo, true);
        }
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcGruppo) << percorso << e.what();
        ui::MessageDlg(MessaggioErrore(kErroreEan, e), ui::DialogType::Warning, ui::mbOk);
        return false;
    }
}

// A row with an article code ties the EAN to that article. A row without one starts from the EAN,
// which must already be known, and updates its flags and possibly its sale price.
void Gruppo::RigaEan(Preparate &q, const Riga &r, const Capo &capo)
{
    const Impostazioni &imp = *m_imp;
    const QVariant oggi = Istante(m_oggi);
    const QString ean = r.Codice("Ean", kCodice);
    const QString eliminato = Taglia(r.Testo("Eliminato"), 1);
    // Only "N" keeps the code off the tills; blank or any other value sends it there.
    const bool pos = r.Testo("Pos") != QLatin1String("N");
    const QString periferica = pos ? QStringLiteral("POS") : QStringLiteral("Manuale");
    // The flags of a code row: a change of the deletion or till flag sends the price again.
    const auto flags = [&](const QVariant &codAlt, const QString &eliminatoPrima,
                           const QString &perifericaPrima) {
        // A row stored as "POS" and received with "N" has changed, and so has "Manuale" received
        // without it. Any other stored text does not count as a change.
        const bool cambiaTill = (!pos && perifericaPrima == QLatin1String("POS")) ||
                                (pos && perifericaPrima == QLatin1String("Manuale"));
        QList<std::pair<const char *, QVariant>> v{{"eliminato", eliminato}, {"periferica", periferica}};
        if (eliminatoPrima != eliminato || cambiaTill) v.append({"prezzopos", 0});
        Aggiorna(q, "listfor", v, QStringLiteral("cod_alt = ?"), {codAlt});
    };
    // Inside this method the name hides the Codice function of the namespace; the one of Riga is
    // still reached through r. A null codAlt means the code was not found.
    struct Codice {
        QVariant codAlt;
        int codArt = 0;
        QString eliminato, periferica, inPos;
    };
    // Searches all kinds of code, not just EAN ones, and takes the lowest number. The values are
    // copied out before the query is closed, so the result can be used after other statements.
    const auto cerca = [&](const QString &idFor) {
        Codice c;
        QSqlQuery &e =
            q.Esegui(QStringLiteral("select first 1 cod_alt, cod_art, eliminato, periferica, inpos from "
                                    "listfor where id_for = ? order by cod_alt"),
                     {idFor});
        if (db::Avanti(e))
            c = {e.value(0), e.value(1).toInt(), e.value(2).toString().trimmed(),
                 e.value(3).toString().trimmed(), e.value(4).toString().trimmed()};
        e.finish();
        return c;
    };
    // A valid inPos means the code is taken over from another article: the till state is carried
    // along and the till price is set to 0. An invalid QVariant leaves both columns out.
    const auto nuova = [&](int codArt, const QVariant &inPos) {
        QList<std::pair<const char *, QVariant>> v{{"cod_alt", Prendi("alternativi")},
                                                   {"id_for", ean},
                                                   {"cod_art", codArt},
                                                   {"lottomin", 1},
                                                   {"prezzoie", 0},
                                                   {"prezzoic", 0},
                                                   {"sconto1", 0},
                                                   {"sconto2", 0},
                                                   {"divisa", imp.divisa},
                                                   {"ultvar", oggi},
                                                   {"tipocodice", "EAN"},
                                                   {"periferica", periferica},
                                                   {"manutenzione", QString()},
                                                   {"flagpresente", "N"},
                                                   {"eliminato", eliminato}};
        if (inPos.isValid()) v += {{"inpos", inPos}, {"prezzopos", 0}};
        Inserisci(q, "listfor", v);
    };

    if (r.Dato("Codice")) {
        const QString codice = r.Codice("Codice", kCodice);
        // Read before anything is written: the test on the support archive further down needs to
        // know whether the code existed at the start of the row.
        const Codice esistente = cerca(ean);
        const QVariant gruppo = q.Valore(
            QStringLiteral("select first 1 cod_art from listfor where id_for = ? and cod_for = ? and "
                           "tipocodice = 'Gruppo' order by cod_alt"),
            {codice, imp.gruppo});
        // There are three cases for a known group article: a new EAN is inserted, one on another
        // article is moved, one already on it has its flags updated. If the article is unknown, no
        // code row is written.
        if (!gruppo.isNull()) {
            const int articolo = gruppo.toInt();
            if (esistente.codAlt.isNull()) {
                nuova(articolo, QVariant());
            } else if (esistente.codArt != articolo) {
                // The old row is retired under the code with its suffix: a code that cannot take
                // it would leave two rows of one code, and a look-up could find the retired one.
                if (ean.size() + 1 > kCodice)
                    throw ValoreRifiutato(
                        io::ValoreNonValido(QStringLiteral("Ean"), r.indice + 1, r.tabella->percorso));
                AzzeraPos(articolo);
                // The retired row keeps its number and article but loses the code: one of 13
                // characters becomes 14, with an "E" at the end. It is marked deleted and taken
                // off the tills, which leaves the plain code free for the new row.
                Aggiorna(q, "listfor",
                         {{"id_for", Taglia(ean + QLatin1Char('E'), 20)},
                          {"tipocodice", "Gruppo"},
                          {"manutenzione", QString()},
                          {"flagpresente", "N"},
                          {"periferica", "Manuale"},
                          {"inpos", "N"},
                          {"prezzopos", 0},
                          {"eliminato", "S"},
                          {"ultvar", oggi}},
                         QStringLiteral("cod_alt = ?"), {esistente.codAlt});
                nuova(articolo, esistente.inPos);
            } else {
                flags(esistente.codAlt, esistente.eliminato, esistente.periferica);
            }
        }
        // Records the pairing in the support archive for codes that had no row at the start, even
        // when the article itself is unknown here.
        if (esistente.codAlt.isNull() && m_c.supporto) {
            db::Database &c = *m_c.supporto;
            db::Transaction t(c);
            // Inserts only if no row was updated. The two statements list their parameters in
            // different orders, so a change to one must not be copied blindly to the other.
            if (c.ExecSQL(QStringLiteral("update eancode set codice = ?, idvendor = ? where ean = ?"),
                          {codice, Taglia(capo.idCli, 20), ean}) == 0)
                c.ExecSQL(QStringLiteral("insert into eancode (ean, codice, idvendor) values (?, ?, ?)"),
                          {ean, codice, Taglia(capo.idCli, 20)});
            t.Commit();
        }
        return;
    }

    const Codice esistente = cerca(ean);
    // Without an article code there is nothing to tie an unknown EAN to, so the row is passed
    // over.
    if (esistente.codAlt.isNull()) return;
    // The left joins keep the article even without a department or VAT record; the rate then reads
    // as 0 and the price with and without VAT are the same.
    QSqlQuery &a = q.Esegui(
        QStringLiteral("select a.descriz, a.cod_rep, i.ali_iva from articoli a left join reparti r on "
                       "r.cod_rep = a.cod_rep left join iva i on i.cod_iva = r.cod_iva where "
                       "a.cod_art = ?"),
        {esistente.codArt});
    if (!db::Avanti(a)) {
        a.finish();
        return;
    }
    // Copied out before the query is closed, since flags runs another statement through q.
    const QString descriz = a.value(0).toString().trimmed();
    const int codRep = a.value(1).toInt();
    const double aliquota = a.value(2).toDouble();
    a.finish();
    // The flags are updated before the price is looked at, so a row without one still changes
    // them.
    flags(esistente.codAlt, esistente.eliminato, esistente.periferica);
    if (!r.Dato("Vendita")) return;
    const double vendita = r.Num("Vendita");
    const double coeff = (aliquota + 100) / 100.0;
    QVariant prima;
    QString divisaPrima;
    Prezzi(q, esistente.codArt, esistente.codAlt.toInt(), capo.listino, 0,
           {{"prezzoie", vendita / coeff},
            {"prezzoic", vendita},
            {"divisa", imp.divisa},
            {"nxm", 1},
            {"sconto1", 0},
            {"sconto2", 0},
            {"qntomaggio", 0},
            {"valoreic", 0},
            {"valoreie", 0},
            {"tabella", 0}},
           &prima, &divisaPrima);
    // The old price is rounded to four decimals before conversion: 1.23456 becomes 1.2346. Unlike
    // in the article update, a missing old price is logged as 0.
    Log(esistente.codArt, esistente.codAlt.toInt(),
        {{"Descrizione", descriz},
         {"Reparto", codRep},
         {"Id_For", ean},
         {"OVendita",
          prima.isNull() ? 0.0 : Converti(std::round(prima.toDouble() * 10000) / 10000, divisaPrima)},
         {"NVendita", vendita},
         {"IVendita", vendita / coeff}},
        false);
}

// Applies the stocks as a whole: a refused row or a database error undoes every row already
// written, so the file can be sent through again from the start.
bool Gruppo::AggiornaGiacenze(const QString &percorso)
{
    db::Database &main = *m_c.main;
    try {
        const Tabella t = LeggiTabella(
            percorso, {QStringLiteral("Id_Art"), QStringLiteral("Deposito"), QStringLiteral("Giacenza")}, {});
        const int massimo = int(t.righe.size());
        Avanza(0, massimo, false);
        db::OwnTransaction tutto(main);
        Preparate q(main);
        for (int i = 0; i < massimo; ++i) {
            const Riga r(t, i);
            // Checked before the deposit is compared, so a bad row stops the file even when its
            // deposit would be skipped.
            const int deposito = ControllaGiacenza(r);
            // Stocks for the deposit named in the settings are not written. A deposit not set
            // there reads as 0.
            if (deposito != m_imp->magRif) {
                const QVariant articolo = q.Valore(
                    QStringLiteral("select first 1 cod_art from articoli where id_art = ? order by cod_art"),
                    {r.Codice("Id_Art", kCodice)});
                // An article not in the archive is skipped without a message. Quantities are
                // rounded to four decimals: 2.34567 is passed on as 2.3457.
                if (!articolo.isNull())
                    q.Esegui(QStringLiteral("execute procedure magagg(?, ?, ?)"),
                             {articolo, deposito, std::round(r.Num("Giacenza") * 10000) / 10000});
            }
            Avanza(i + 1, massimo, true);
        }
        // Until this point nothing on the main connection is final; an exception earlier in the
        // loop leaves without committing.
        tutto.Commit();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcGruppo) << percorso << e.what();
        ui::MessageDlg(MessaggioErrore(kErroreGiacenze, e), ui::DialogType::Warning, ui::mbOk);
        return false;
    }
}

// Refuses a row with blank keys, a code too long or a number that does not fit, and returns the
// deposit. AggiornaGiacenze and ControllaPacchetto both use it, so they accept the same rows.
int Gruppo::ControllaGiacenza(const Riga &r)
{
    // The deposit and the article are the row's keys: neither may be blank.
    for (const char *chiave : {"Id_Art", "Deposito"})
        if (!r.Dato(chiave))
            throw ValoreRifiutato(
                io::ValoreNonValido(QLatin1String(chiave), r.indice + 1, r.tabella->percorso));
    // Called for the refusal alone; the values are read again when the row is applied.
    r.Codice("Id_Art", kCodice);
    r.Num("Giacenza");
    return r.Int("Deposito", -32768, 32767);
}

// Reads the article and stock files and runs the row checks without writing to the archive. A file
// that does not exist is passed over. Exceptions are not caught here: the caller gets the
// ValoreRifiutato, or the error of a missing column, and shows the message.
void Gruppo::ControllaPacchetto(const QString &articoli, const QString &giacenze)
{
    if (QFileInfo::exists(articoli)) {
        QStringList colonne;
        for (const io::CampoTabella &c : TracciatoArticoliGruppo())
            colonne << c.nome;
        const Tabella t = LeggiTabella(articoli, colonne, {});
        // Skips the leading calendar rows just as AggiornaArticoli does, since they are not
        // articles; the two loops must agree on where the articles begin.
        int i = 0;
        while (i < t.righe.size() && Riga(t, i).Testo("Codice") == QLatin1String("Calendario"))
            ++i;
        for (; i < t.righe.size(); ++i)
            Riga(t, i).ControllaArticolo();
    }
    if (QFileInfo::exists(giacenze)) {
        const Tabella t = LeggiTabella(
            giacenze, {QStringLiteral("Id_Art"), QStringLiteral("Deposito"), QStringLiteral("Giacenza")}, {});
        for (int i = 0; i < t.righe.size(); ++i)
            ControllaGiacenza(Riga(t, i));
    }
}

// Derives the path of another file of the packet from that of the article file: with prefix "EAN",
// "in/ART0012" becomes "in/EAN0012". Each "ART" in the name is replaced, in upper or lower case,
// while the folder is left alone.
QString FileFratello(const QString &percorsoArticoli, const QString &prefisso)
{
    const QFileInfo info(percorsoArticoli);
    QString nome = info.fileName();
    nome.replace(QStringLiteral("ART"), prefisso, Qt::CaseInsensitive);
    // Cut by length rather than rebuilt from the file info, so the folder keeps its separators
    // exactly as given.
    const QString cartella = percorsoArticoli.left(percorsoArticoli.size() - info.fileName().size());
    // Transfers change the case of names: the sibling is whichever file bears the name.
    if (!cartella.isEmpty())
        for (const QString &f : FileCartella(cartella, nome))
            return cartella + f;
    // If the folder holds no such file the expected path is returned all the same, so the caller
    // has to check that it exists.
    return cartella + nome;
}

} // namespace exchange
