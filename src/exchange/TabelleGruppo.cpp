/*
 * Collects articles, EAN codes and stock from the main database as rows of flat exchange tables,
 * and writes such rows to a local database. The TabelleGruppo constructor reads the shared
 * settings once; its methods then append to the row lists articoli, ean and giacenze, which grow
 * with each call. Rows are matched to columns by position alone, so the field lists here fix the
 * order that both the row builders and SalvaLocale follow. The writer chosen in the options
 * decides which columns are filled and where the purchase cost comes from.
 */
#include "exchange/TabelleGruppo.h"

#include "exchange/Preparate.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace exchange {

namespace {

// Splits the list at blanks and each entry at its colon: "Giacenza:N" gives a numeric field
// Giacenza, while "Plu" has no second part and stays text, as does an entry with an unknown
// letter.
QList<io::CampoTabella> Campi(const char *elenco)
{
    // "Name" is text, "Name:N" a number, "Name:M" a memo.
    QList<io::CampoTabella> campi;
    for (const QString &c : QString::fromLatin1(elenco).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parti = c.split(QLatin1Char(':'));
        io::TipoCampo tipo = io::TipoCampo::Testo;
        if (parti.value(1) == QLatin1String("N")) tipo = io::TipoCampo::Numero;
        // "Name:I" is an integer, as for Deposito in the stock table.
        if (parti.value(1) == QLatin1String("I")) tipo = io::TipoCampo::Intero;
        if (parti.value(1) == QLatin1String("M")) tipo = io::TipoCampo::Memo;
        campi.append({parti.first(), tipo});
    }
    return campi;
}

// A null gives an invalid date, which TestoData writes as a blank date; a timestamp loses its time
// of day.
QDate Giorno(const QVariant &v)
{
    if (v.isNull()) return {};
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

// Trimming matters for comparisons such as == "S" or == "POS", because fixed-length database
// columns come back padded with blanks.
QString Testo(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

// An invalid date becomes blanks between slashes, never an empty string.
QString TestoData(const QDate &data)
{
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("  /  /  ");
}

QString TestoImporto(double valore)
{
    return FormatFloat(QStringLiteral("########0.00"), valore);
}

// Built once, at the first call, and shared by reference afterwards. A name added here without a
// matching insert in Articolo simply travels empty.
const QList<io::CampoTabella> &TracciatoArticoliGruppo()
{
    static const QList<io::CampoTabella> campi = Campi(
        "Codice Descrizion Scontrino Validita File Fornitore Confezione Formato Reparto Des_Rep Id_Sub "
        "SubFamiglia Iva Imballo Misura Riordino Sfido Locandina Forza Obsoleto Giacenza:N Notazioni:M Plu "
        "Pos "
        "Transfer Eliminato Prod_for Acquisto Cod_For Nome_For Rag2_For Ind_For Cap_For Citta_For Prov_For "
        "Classe_For Iva_For Email_For Vendita Vendita2 Note Offerta Promozione Motto Inizio Fine Inizio_Sel "
        "Fine_Sel Prendi Gratis Sconto Tabella Agente1:N Agente2:N Agente3:N Provv1:N Provv2:N Provv3:N");
    return campi;
}

// Replaces the whole content of the table: the delete and the inserts share one transaction, and a
// failed insert throws before Commit is reached. With no rows the table is left empty. The table
// and column names become part of the SQL text, since identifiers cannot be bound as parameters;
// only the values are.
void SalvaLocale(db::Database &locale, const QString &tabella, const QList<io::CampoTabella> &campi,
                 const QList<QVariantList> &righe)
{
    QStringList colonne, segni;
    for (const io::CampoTabella &c : campi) {
        colonne << c.nome;
        segni << QStringLiteral("?");
    }
    db::Transaction t(locale, db::Transaction::Pending::Join);
    locale.ExecSQL(QStringLiteral("delete from %1").arg(tabella));
    QSqlQuery inserisci = locale.Prepare(
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(tabella, colonne.join(QStringLiteral(", ")), segni.join(QStringLiteral(", "))));
    for (const QVariantList &riga : righe) {
        // A row shorter than the field list binds null for the missing columns, because value(i)
        // out of range gives an invalid QVariant; surplus values are ignored.
        for (int i = 0; i < campi.size(); ++i)
            inserisci.bindValue(i, riga.value(i));
        if (!inserisci.exec()) throw db::ServerError(inserisci.lastError());
    }
    inserisci.finish();
    t.Commit();
}

// The rows must be in the order of TracciatoArticoliGruppo, as Riga produces them.
void SalvaDocArt(db::Database &locale, const QList<QVariantList> &articoli)
{
    SalvaLocale(locale, QStringLiteral("DocArt"), TracciatoArticoliGruppo(), articoli);
}

// The five positions are those of the rows that Ean appends; change both together.
const QList<io::CampoTabella> &TracciatoEanGruppo()
{
    static const QList<io::CampoTabella> campi = Campi("Codice Fornitore Ean Eliminato Pos");
    return campi;
}

const QList<io::CampoTabella> &TracciatoGiacenzeGruppo()
{
    static const QList<io::CampoTabella> campi = Campi("Id_Art Deposito:I Giacenza:N");
    return campi;
}

// What lasts as long as the TabelleGruppo object: the prepared queries, the code values already
// read and the settings taken from PUNTATORI.
struct TabelleGruppo::Dati {
    explicit Dati(db::Database &main) : q(main) {}
    // A code-table value, read once per send: articles share few departments, units and packages.
    QVariant Codice(const QString &sql, const QVariantList &valori)
    {
        // The key is the SQL text followed by each value behind a separator character, so that the
        // values 1, 23 and 12, 3 do not fall on the same entry.
        QString chiave = sql;
        for (const QVariant &v : valori)
            chiave += QChar(0x1f) + v.toString();
        auto letto = letti.constFind(chiave);
        // Whatever the query gives is kept, an empty result included, so a code table changed
        // later is not seen by this object.
        if (letto == letti.constEnd()) letto = letti.insert(chiave, q.Valore(sql, valori));
        return letto.value();
    }
    Preparate q;
    QHash<QString, QVariant> letti;
    QString gruppo;
    bool inviaNote = false, inviaPrezzo = false;
    int agenti[3] = {0, 0, 0};
};

// Only the first row of PUNTATORI by id counts. Without one the defaults stand: no group code,
// notes and cost not sent, and price list 0 for all three agents. The group's customer code is
// turned into the id_cli of the matching supplier row, empty when there is none.
TabelleGruppo::TabelleGruppo(db::Database &main, const OpzioniGruppo &opzioni)
    : m_main(main), m_opzioni(opzioni), m_dati(std::make_unique<Dati>(main))
{
    QSqlQuery p = m_main.Run(QStringLiteral(
        "select first 1 (select first 1 f.id_cli from fornitori f where f.cod_cli = p.gruppo), "
        "p.invianote, p.inviaprezzo, p.listinoagente1, p.listinoagente2, p.listinoagente3 "
        "from puntatori p order by p.id"));
    if (db::Avanti(p)) {
        m_dati->gruppo = Testo(p.value(0));
        m_dati->inviaNote = Testo(p.value(1)) == QLatin1String("S");
        m_dati->inviaPrezzo = Testo(p.value(2)) == QLatin1String("S");
        // Columns 3 to 5 of the select go into agenti[0] to agenti[2].
        for (int i = 0; i < 3; ++i)
            m_dati->agenti[i] = p.value(3 + i).toInt();
    }
}

// Defined here, where Dati is a complete type, as the unique_ptr needs in order to delete it.
TabelleGruppo::~TabelleGruppo() = default;

// Puts named values into column order. A name missing from the hash leaves an invalid value in its
// place, and a key that is not a field name is dropped silently, so a misspelt key loses its value
// without an error.
QVariantList TabelleGruppo::Riga(const QHash<QString, QVariant> &valori) const
{
    QVariantList riga;
    for (const io::CampoTabella &c : TracciatoArticoliGruppo())
        riga << valori.value(c.nome);
    return riga;
}

// Promotion periods travel in the article table itself, as rows whose Codice is the word
// "Calendario" and whose other article columns stay empty. Each call appends all the periods
// again.
void TabelleGruppo::Calendario()
{
    QSqlQuery c = m_main.Run(QStringLiteral(
        "select promozione, inizio, fine, sellinizio, sellfine, motto from calendari order by cod_per"));
    while (db::Avanti(c))
        articoli << Riga({{QStringLiteral("Codice"), QStringLiteral("Calendario")},
                          {QStringLiteral("Promozione"), Testo(c.value(0))},
                          {QStringLiteral("Inizio"), TestoData(Giorno(c.value(1)))},
                          {QStringLiteral("Fine"), TestoData(Giorno(c.value(2)))},
                          {QStringLiteral("Inizio_Sel"), TestoData(Giorno(c.value(3)))},
                          {QStringLiteral("Fine_Sel"), TestoData(Giorno(c.value(4)))},
                          {QStringLiteral("Motto"), Testo(c.value(5))}});
}

bool TabelleGruppo::DaInviare(int codArt, bool inviaTutto)
{
    // An EAN code, else the first PLU code, in one reading.
    QSqlQuery &c = m_dati->q.Esegui(
        QStringLiteral(
            "select (select first 1 id_for from listfor where tipocodice = 'EAN' and cod_art = ?), "
            "(select first 1 id_for from listfor where tipocodice = 'PLU' and cod_art = ?) from "
            "rdb$database"),
        {codArt, codArt});
    // The outcome needs no check: rdb$database holds exactly one row, so the two sub-selects
    // return one row even when both find nothing.
    db::Avanti(c);
    const bool ean = !c.value(0).isNull();
    // A PLU counts only as a number above zero: "0", an empty code and text that is not a number
    // all convert to 0. For an EAN it is enough that a code exists.
    const bool plu = Testo(c.value(1)).toLongLong() > 0;
    c.finish();
    return ean || plu || inviaTutto;
}

// Looks up the article's own code first; the other overload spares that query when the caller
// already has it.
void TabelleGruppo::Ean(int codArt)
{
    Ean(codArt,
        Testo(m_dati->q.Valore(QStringLiteral("select id_art from articoli where cod_art = ?"), {codArt})));
}

// Appends one row per EAN code, and none for an article without any. Only the Pacchetto writer
// fixes the order, highest cod_alt first. Pos is "S" just for a periferica of "POS"; a null or
// another text gives "N".
void TabelleGruppo::Ean(int codArt, const QString &idArt)
{
    QSqlQuery &e = m_dati->q.Esegui(
        m_opzioni.scrittore == ScrittoreGruppo::Pacchetto
            ? QStringLiteral("select id_for, eliminato, periferica from listfor where tipocodice = 'EAN' and "
                             "cod_art = ? order by cod_alt desc")
            : QStringLiteral("select id_for, eliminato, periferica from listfor where tipocodice = 'EAN' and "
                             "cod_art = ?"),
        {codArt});
    while (db::Avanti(e))
        ean << QVariantList{idArt, m_dati->gruppo, Testo(e.value(0)), Testo(e.value(1)),
                            Testo(e.value(2)) == QLatin1String("POS") ? QStringLiteral("S")
                                                                      : QStringLiteral("N")};
    e.finish();
}

void TabelleGruppo::Giacenze(int codArt)
{
    const QString idArt =
        Testo(m_dati->q.Valore(QStringLiteral("select id_art from articoli where cod_art = ?"), {codArt}));
    // An article that is not found or has no code of its own is left out, as its rows could not be
    // tied to an article.
    if (idArt.isEmpty()) return;
    // The join with DEPOSITI keeps only the quantities whose warehouse exists there, in warehouse
    // order.
    QSqlQuery &g =
        m_dati->q.Esegui(QStringLiteral("select distinct d.num_mag, g.gia from gialis(?) g, depositi d "
                                        "where d.num_mag = g.rif order by num_mag"),
                         {codArt});
    while (db::Avanti(g))
        giacenze << QVariantList{idArt, g.value(0).toInt(), g.value(1).toDouble()};
    g.finish();
}

// Builds one article row by column name, in a hash where a later insert replaces an earlier one,
// and appends it at the end. An unknown codArt returns false and appends nothing. acquistoRiga is
// used by the Pacchetto writer alone.
bool TabelleGruppo::Articolo(int codArt, double acquistoRiga)
{
    Preparate &q = m_dati->q;
    QSqlQuery &a = q.Esegui(
        QStringLiteral(
            "select a.id_art, a.descriz, a.descriz2, a.confezione, a.formato, a.cod_rep, a.id_sub, "
            "a.cod_imb, a.cod_mis, a.subimballo, a.sfido, a.tipolocandina, a.forzastampa, a.obsoleto, "
            "a.note from articoli a where a.cod_art = ?"),
        {codArt});
    if (!db::Avanti(a)) {
        a.finish();
        return false;
    }
    // The record is a copy, so the query can be finished before the others run. The numbers used
    // with art follow the select list above, from 0 for id_art to 14 for note.
    const QSqlRecord art = a.record();
    a.finish();
    const bool aggiornamenti = m_opzioni.scrittore == ScrittoreGruppo::Aggiornamenti;
    const bool pacchetto = m_opzioni.scrittore == ScrittoreGruppo::Pacchetto;
    const QVariant codRep = art.value(5);
    // The VAT rate comes from the article's department, not from the article. A null Riordino or
    // Sfido stays empty, whereas a null Confezione is written as a zero amount.
    QHash<QString, QVariant> v{
        {QStringLiteral("Codice"), Testo(art.value(0))},
        {QStringLiteral("Descrizion"), Testo(art.value(1))},
        {QStringLiteral("Scontrino"), Testo(art.value(2))},
        {QStringLiteral("Validita"), TestoData(m_opzioni.oggi)},
        {QStringLiteral("File"), m_opzioni.file},
        {QStringLiteral("Fornitore"), m_dati->gruppo},
        {QStringLiteral("Confezione"), TestoImporto(art.value(3).toDouble())},
        {QStringLiteral("Formato"), Testo(art.value(4))},
        {QStringLiteral("Reparto"),
         Testo(m_dati->Codice(QStringLiteral("select id_rep from reparti where cod_rep = ?"), {codRep}))},
        {QStringLiteral("Iva"),
         Testo(m_dati->Codice(
             QStringLiteral("select i.ali_iva from reparti r join iva i on i.cod_iva = r.cod_iva where "
                            "r.cod_rep = ?"),
             {codRep}))},
        {QStringLiteral("Imballo"),
         Testo(
             m_dati->Codice(QStringLiteral("select id_imb from imballi where cod_imb = ?"), {art.value(7)}))},
        {QStringLiteral("Misura"),
         Testo(
             m_dati->Codice(QStringLiteral("select id_mis from misure where cod_mis = ?"), {art.value(8)}))},
        {QStringLiteral("Riordino"),
         art.value(9).isNull() ? QString() : TestoImporto(art.value(9).toDouble())},
        {QStringLiteral("Sfido"),
         art.value(10).isNull() ? QString() : TestoImporto(art.value(10).toDouble())},
        {QStringLiteral("Locandina"), Testo(art.value(11))},
    };
    // Columns that only the Aggiornamenti writer fills; for the others they stay empty.
    if (aggiornamenti) {
        v.insert(
            QStringLiteral("Des_Rep"),
            Testo(m_dati->Codice(QStringLiteral("select des_rep from reparti where cod_rep = ?"), {codRep})));
        v.insert(QStringLiteral("Id_Sub"), Testo(art.value(6)));
        // The subfamily is looked up by department and id_sub together, as the query does not take
        // id_sub alone to identify one.
        v.insert(QStringLiteral("SubFamiglia"),
                 Testo(m_dati->Codice(
                     QStringLiteral("select first 1 subfamiglia from subfamiglie where cod_rep = ? and "
                                    "id_sub = ?"),
                     {codRep, Testo(art.value(6))})));
        v.insert(QStringLiteral("Forza"), Testo(art.value(12)));
        v.insert(QStringLiteral("Obsoleto"), Testo(art.value(13)));
        // The stock comes from a function supplied in the options; calling an empty std::function
        // would throw, so without one the stock is 0.
        v.insert(QStringLiteral("Giacenza"), m_opzioni.giacenza ? m_opzioni.giacenza(codArt) : 0.0);
        if (m_dati->inviaNote) v.insert(QStringLiteral("Notazioni"), art.value(14).toString());
    }
    // PLU: the last row read stays.
    {
        QSqlQuery &plu = q.Esegui(
            QStringLiteral("select id_for, periferica from listfor where tipocodice = 'PLU' and cod_art = ?"),
            {codArt});
        // An article without a PLU leaves both Plu and Pos empty, so Pos is not "N" in that case.
        while (db::Avanti(plu)) {
            v.insert(QStringLiteral("Plu"), Testo(plu.value(0)));
            v.insert(QStringLiteral("Pos"),
                     Testo(plu.value(1)) == QLatin1String("POS") ? QStringLiteral("S") : QStringLiteral("N"));
        }
        plu.finish();
    }
    {
        QSqlQuery &f =
            q.Esegui(QStringLiteral("select first 1 id_for, transfer, eliminato, cod_for from listfor where "
                                    "tipocodice = '<Standard>' and cod_art = ? order by ultvar desc"),
                     {codArt});
        // Uses the most recently changed standard code, and only if it belongs to a supplier: a
        // null or zero cod_for leaves the three columns empty.
        if (db::Avanti(f) && f.value(3).toInt() > 0) {
            v.insert(QStringLiteral("Transfer"), Testo(f.value(1)));
            v.insert(QStringLiteral("Eliminato"), Testo(f.value(2)));
            v.insert(QStringLiteral("Prod_for"), Testo(f.value(0)));
        }
        f.finish();
    }
    // The last purchase: its cost and its supplier; the package carries the line's price instead.
    if (pacchetto) {
        // In this branch the supplier columns, from Cod_For onwards, are not filled.
        v.insert(QStringLiteral("Acquisto"), FormatFloat(QStringLiteral("#######0.00"), acquistoRiga));
    } else {
        // LIFO, ULT, GIO, FORN, ...
        QSqlQuery &acq = q.Esegui(QStringLiteral("execute procedure acquisti(?, 1, ?)"),
                                  {codArt, QDate(m_opzioni.fineAcquisti)});
        double costo = 0;
        QVariant fornitore;
        if (db::Avanti(acq)) {
            // Column 1 is the last cost, taken without its sign, and column 3 the supplier's key.
            costo = std::fabs(acq.value(1).toDouble());
            fornitore = acq.value(3);
        }
        acq.finish();
        // The Aggiornamenti writer sends the cost only when the settings allow it and the send is
        // not direct; otherwise the column carries a zero amount, while the supplier's details are
        // still sent.
        const bool conCosto = !aggiornamenti || (m_dati->inviaPrezzo && !m_opzioni.diretto);
        v.insert(QStringLiteral("Acquisto"), TestoImporto(conCosto ? costo : 0.0));
        // Without a purchase the supplier key is null, which equals no cod_cli, so the supplier
        // columns stay empty.
        QSqlQuery &f =
            q.Esegui(QStringLiteral(
                         "select f.id_cli, f.nominativo, f.aggiuntiva, f.indirizzo, f.cap, f.citta, f.prov, "
                         "(select p.posizione from posizioni p where p.cod_pos = f.cod_pos), f.part_iva, "
                         "f.postaelettronica from fornitori f where f.cod_cli = ?"),
                     {fornitore});
        if (db::Avanti(f)) {
            // The names are in the order of the select list, Cod_For at 0 to Iva_For at 8; the
            // e-mail address follows at 9.
            int i = 0;
            for (const char *c : {"Cod_For", "Nome_For", "Rag2_For", "Ind_For", "Cap_For", "Citta_For",
                                  "Prov_For", "Classe_For", "Iva_For"})
                v.insert(QLatin1String(c), Testo(f.value(i++)));
            if (aggiornamenti) v.insert(QStringLiteral("Email_For"), Testo(f.value(9)));
        }
        f.finish();
    }
    // The price in use, then the promotion that starts first among those not yet ended.
    const QString prezzo =
        QStringLiteral("select first 1 (l.prezzoic * d.cambio), l.note, l.provv from listcli l, "
                       "divise d where l.listino = ? and l.cod_art = ? and l.cod_per = 0 and "
                       "l.divisa = d.div");
    {
        QSqlQuery &p = q.Esegui(prezzo, {m_opzioni.listino, codArt});
        double vendita = 0;
        if (db::Avanti(p)) {
            vendita = p.value(0).toDouble();
            if (aggiornamenti || pacchetto) v.insert(QStringLiteral("Note"), Testo(p.value(1)));
        }
        p.finish();
        v.insert(QStringLiteral("Vendita"), TestoImporto(vendita));
    }
    {
        // The end date is compared with today's midnight, so a promotion ending today still
        // counts, and one without an end date does too. The start is not compared with today: a
        // promotion still to begin is sent when it is the earliest.
        QSqlQuery &o = q.Esegui(
            QStringLiteral(
                "select first 1 (l.prezzoic * d.cambio), c.inizio, c.fine, c.promozione, c.motto, "
                "c.sellinizio, c.sellfine, l.cod_per, l.nxm, l.qntomaggio, l.valoreic, l.tabella, "
                "l.note from listcli l, divise d, calendari c where l.listino = ? and l.cod_art = ? and "
                "l.divisa = d.div and c.cod_per = l.cod_per and (c.fine >= ? or c.fine is null) "
                "order by c.inizio"),
            {m_opzioni.listino, codArt, QDateTime(m_opzioni.oggi, QTime(0, 0))});
        if (db::Avanti(o) && o.value(7).toInt() > 0) {
            v.insert(QStringLiteral("Offerta"), TestoImporto(o.value(0).toDouble()));
            v.insert(QStringLiteral("Inizio"), TestoData(Giorno(o.value(1))));
            v.insert(QStringLiteral("Fine"), TestoData(Giorno(o.value(2))));
            v.insert(QStringLiteral("Promozione"), Testo(o.value(3)));
            v.insert(QStringLiteral("Motto"), Testo(o.value(4)));
            v.insert(QStringLiteral("Inizio_Sel"), TestoData(Giorno(o.value(5))));
            v.insert(QStringLiteral("Fine_Sel"), TestoData(Giorno(o.value(6))));
            v.insert(QStringLiteral("Prendi"), Testo(o.value(8)));
            v.insert(QStringLiteral("Gratis"), TestoImporto(o.value(9).toDouble()));
            v.insert(QStringLiteral("Sconto"), TestoImporto(o.value(10).toDouble()));
            v.insert(QStringLiteral("Tabella"),
                     FormatFloat(QStringLiteral("########0"), o.value(11).toDouble()));
            // Replaces the note of the base price, even when the promotion's own note is empty.
            if (aggiornamenti || pacchetto) v.insert(QStringLiteral("Note"), Testo(o.value(12)));
        }
        o.finish();
    }
    if (aggiornamenti || pacchetto) {
        for (int i = 0; i < 3; ++i) {
            // Reads the base price and commission in each agent's list; an article missing from a
            // list sends 0 for both, as numbers and not as formatted text.
            QSqlQuery &p = q.Esegui(prezzo, {m_dati->agenti[i], codArt});
            double agente = 0, provv = 0;
            if (db::Avanti(p)) {
                agente = p.value(0).toDouble();
                provv = p.value(2).toDouble();
            }
            p.finish();
            v.insert(QStringLiteral("Agente%1").arg(i + 1), agente);
            v.insert(QStringLiteral("Provv%1").arg(i + 1), provv);
        }
    }
    // The row is added only once complete, so a query that throws earlier leaves no partial
    // article in the list.
    articoli << Riga(v);
    return true;
}

} // namespace exchange
