/*
 * Keeps the label work list in the local table Lista and derives from each row the codes, prices
 * and offer texts of its labels. Searches and reader files yield article codes, which Elabora
 * looks up in ARTICOLI on Database2 and appends to Lista on Database3. RigheLista reads the rows
 * back in the chosen order, Calcola works out their columns under a layout, and InviaAFile writes
 * the result to Label. Currency symbols, decimals and the second rate are loaded once by the
 * constructor and shared by these steps. Cerca replaces the list, while LeggiFile and Elabora add
 * to it.
 */
#include "pos/ListaEtichette.h"

#include "app/Dati.h"
#include "app/Promozioni.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

// A whole positive number as it stands, else 1: the unit-price ratio and the article's size
// divide and multiply the price, where a fraction or zero would give nonsense.
double Intero(const QVariant &valore)
{
    if (valore.isNull()) return 1;
    const double v = valore.toDouble();
    // 1000 passes unchanged, while 0 and 2.5 both become 1.
    if (v == 0 || v != std::floor(v)) return 1;
    return v;
}

QString Simbolo(db::Database &db, const QString &divisa)
{
    if (divisa.trimmed().isEmpty()) return QString();
    return db.SelectValue(QStringLiteral("SELECT SIMBOLO FROM DIVISE WHERE div = ?"), {divisa}).toString();
}

} // namespace

// The currency settings are read only here, so a change to them shows in a new object, not in this
// one. Decimals stay at 2 when the currency has no row or a null value, and m_cambio2 stays at 0,
// which Calcola takes as no second price.
ListaEtichette::ListaEtichette(TDati &dati, QDate oggi) : m_dati(dati), m_oggi(oggi)
{
    m_simbolo = Simbolo(*m_dati.Database2, app::Setting(QStringLiteral("Divisa")));
    m_simbolo2 = Simbolo(*m_dati.Database2, app::Setting(QStringLiteral("Divisa2")));
    QSqlQuery d = m_dati.Database2->Run(QStringLiteral("SELECT DECIMALI FROM DIVISE WHERE div = ?"),
                                        {app::Setting(QStringLiteral("Divisa"))});
    if (db::Avanti(d) && !d.value(0).isNull()) m_decimali = d.value(0).toInt();
    const QString divisa2 = app::Setting(QStringLiteral("Divisa2"));
    if (!divisa2.trimmed().isEmpty()) {
        QSqlQuery d2 = m_dati.Database2->Run(
            QStringLiteral("SELECT DECIMALI, cambio FROM DIVISE WHERE div = ?"), {divisa2});
        if (db::Avanti(d2)) {
            if (!d2.value(0).isNull()) m_decimali2 = d2.value(0).toInt();
            m_cambio2 = d2.value(1).toDouble();
        }
    }
}

// Two decimals give "###,###,##0.00"; with none the decimal point goes too.
QString ListaEtichette::MascheraPrezzo() const
{
    return m_decimali > 0 ? QStringLiteral("###,###,##0.") + QString(m_decimali, QLatin1Char('0'))
                          : QStringLiteral("###,###,##0");
}

QList<RigaLista> ListaEtichette::RigheLista(const VistaLista &vista) const
{
    // Indexed by VistaLista::ordine. Each order but the first adds Riga, so rows with the same
    // code or department keep a fixed sequence from one read to the next.
    static const char *ordini[] = {"Riga", "Interno, Riga", "Reparto, Riga", "Prodotto, Riga"};
    // The values are read below by position, so a column added or moved here must be moved in the
    // loop too. "WHERE 1 = 1" lets each optional filter start with AND.
    QString sql =
        QStringLiteral("SELECT Codice, Interno, Prodotto, Rapporto, Formato, Divisa1, Cod_Ecr, Riga, "
                       "Quantita, Descrizione, Lotto, Confezione, Imballo, Misura1, Misura2, Week, "
                       "Reparto FROM Lista WHERE 1 = 1");
    QVariantList params;
    if (vista.reparto != 0) {
        sql += QStringLiteral(" AND Reparto = ?");
        params << vista.reparto;
    }
    if (vista.giacenza) sql += QStringLiteral(" AND Giacenza <> 0");
    // The clamp keeps an out-of-range order inside the array: -1 sorts as 0 and 7 as 3.
    sql += QStringLiteral(" ORDER BY ") + QString::fromLatin1(ordini[std::clamp(vista.ordine, 0, 3)]);
    QList<RigaLista> righe;
    QSqlQuery q = m_dati.Database3->Run(sql, params);
    while (db::Avanti(q)) {
        RigaLista r;
        r.codice = q.value(0).toInt();
        r.interno = q.value(1).toString();
        r.prodotto = q.value(2).toString();
        r.rapporto = q.value(3).toDouble();
        r.formato = q.value(4).toDouble();
        r.divisa1 = q.value(5).toString();
        r.codEcr = q.value(6).toString();
        r.riga = q.value(7).toInt();
        r.quantita = q.value(8).toInt();
        r.descrizione = q.value(9).toString();
        r.lotto = q.value(10).toString();
        r.confezione = q.value(11).toDouble();
        r.imballo = q.value(12).toString();
        r.misura1 = q.value(13).toString();
        r.misura2 = q.value(14).toString();
        r.week = q.value(15).toString();
        r.reparto = q.value(16).toInt();
        righe << r;
    }
    return righe;
}

// Calcola and the article lookup run once per row, and the same values are then inserted for each
// of its labels. Rows of 2, 0 and 3 labels write 5 records, and the row with 0 leaves none. With
// prezzoCodice off the calculated values are the defaults: empty codes, price 0 and a null
// Prezzo2.
int ListaEtichette::InviaAFile(const LayoutEtichetta &layout, bool prezzoCodice, const VistaLista &vista)
{
    const QList<RigaLista> righe = RigheLista(vista);
    db::Transaction transazione(*m_dati.Database3);
    m_dati.Database3->ExecSQL(QStringLiteral("DELETE FROM Label"));
    int etichette = 0;
    for (const RigaLista &r : righe) {
        const ColonneEtichetta c = Calcola(r, layout, prezzoCodice);
        QSqlQuery a = m_dati.Database2->Run(
            QStringLiteral("SELECT MARCA, Note FROM ARTICOLI WHERE Cod_Art = ?"), {r.codice});
        const bool trovato = db::Avanti(a);
        // The values follow the column order of the INSERT below. An article no longer in ARTICOLI
        // still gets its labels, with Marca and Note empty.
        const QVariantList valori{c.anagrafica,
                                  r.descrizione,
                                  c.barcode,
                                  c.stile,
                                  r.lotto,
                                  c.prezzo1,
                                  c.prezzo2 ? QVariant(*c.prezzo2) : QVariant(),
                                  r.confezione,
                                  r.interno,
                                  trovato ? a.value(0).toString() : QString(),
                                  trovato ? a.value(1).toString() : QString()};
        for (int i = 0; i < r.quantita; ++i) {
            m_dati.Database3->ExecSQL(
                QStringLiteral(
                    "INSERT INTO Label (Articolo, Descrizione, Barcode, Stile, Lotto, Prezzo1, Prezzo2, "
                    "Confezione, Interno, Marca, Note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                valori);
            ++etichette;
        }
    }
    transazione.Commit();
    return etichette;
}

// The list must outlive this object, which keeps a reference to it. Hold one at a time: a second
// replaces the statements of the first, and whichever is destroyed first ends the reuse for both.
ListaEtichette::Preparate::Preparate(const ListaEtichette &lista) : m_lista(lista)
{
    m_lista.m_preparate = std::make_unique<std::map<QString, QSqlQuery>>();
}

ListaEtichette::Preparate::~Preparate()
{
    m_lista.m_preparate.reset();
}

// Callers tell a missing row by isEmpty() on the record. The cache key is the SQL text itself, so
// values must go in as parameters: text built with the values inside would prepare a new statement
// at each call.
QSqlRecord ListaEtichette::Leggi(const QString &sql, const QVariantList &params) const
{
    if (!m_preparate) {
        QSqlQuery q = m_dati.Database2->Run(sql, params);
        return db::Avanti(q) ? q.record() : QSqlRecord();
    }
    auto trovata = m_preparate->find(sql);
    if (trovata == m_preparate->end())
        trovata = m_preparate->emplace(sql, m_dati.Database2->Prepare(sql)).first;
    QSqlQuery &q = trovata->second;
    // The statement is shared by successive calls, so it is reset before new values are bound.
    q.finish();
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec()) throw db::ServerError(q.lastError());
    QSqlRecord riga = db::Avanti(q) ? q.record() : QSqlRecord();
    // The record holds its own copy of the values, so the cursor can be closed before returning
    // and is not left open between rows.
    q.finish();
    return riga;
}

QString ListaEtichette::CodiceBarre(int codArt, const QString &tipo) const
{
    const QSqlRecord r = Leggi(QStringLiteral("EXECUTE PROCEDURE CODICEBARRE(?, ?)"), {codArt, tipo});
    return r.isEmpty() ? QString() : r.value(0).toString();
}

// A blank or unknown code counts as not eliminated; only the mark "S" gives true.
bool ListaEtichette::EanEliminato(const QString &barcode) const
{
    if (barcode.trimmed().isEmpty()) return false;
    const QSqlRecord r =
        Leggi(QStringLiteral("SELECT FIRST 1 Eliminato FROM LISTFOR WHERE Id_For = ? AND TipoCodice = 'EAN'"),
              {barcode});
    return !r.isEmpty() && r.value(0).toString() == QLatin1String("S");
}

// Works in stages and returns at the first one that has no more data, leaving the later columns at
// their defaults. Codes and bar style come first, then the price with its unit reference, PLU and
// RAEE amount, and last the offer texts, which need an offer price, a calendar row and a
// price-list row.
ColonneEtichetta ListaEtichette::Calcola(const RigaLista &riga, const LayoutEtichetta &layout,
                                         bool prezzoCodice) const
{
    ColonneEtichetta c;
    if (!prezzoCodice) return c;
    const QString vuq = QStringLiteral("VUQ");
    // A VUQ layout falls back to the article's EAN when the internal code cannot form a VUQ code,
    // for example because it is too short or has a letter.
    if (layout.tipoBarre == vuq) c.barcode = VuqCode(riga.interno);
    if (c.barcode.isEmpty())
        c.barcode =
            CodiceBarre(riga.codice, layout.tipoBarre == vuq ? QStringLiteral("EAN") : layout.tipoBarre);

    // Unlike the barcode, a VUQ code that cannot be formed leaves this column empty. In the last
    // case the product code stored on the row wins over the one looked up for the article.
    if (layout.tipoCodice == QLatin1String("INTERNO"))
        c.anagrafica = riga.interno;
    else if (layout.tipoCodice == vuq)
        c.anagrafica = VuqCode(riga.interno);
    else if (layout.tipoCodice == QLatin1String("Gruppo"))
        c.anagrafica = m_dati.CodiceGruppo(riga.codice, QStringLiteral("Gruppo"));
    else
        c.anagrafica = riga.prodotto.isEmpty() ? CodiceBarre(riga.codice, layout.tipoCodice) : riga.prodotto;

    // Only EAN and VUQ layouts pick the style by length, with spaces not counted: 8 characters
    // give EAN8, 13 give EAN13, and any other length, an empty code included, gives "<None>".
    c.stile = QStringLiteral("CODE39");
    if (layout.tipoBarre == QLatin1String("EAN") || layout.tipoBarre == vuq) {
        const int n = QString(c.barcode).remove(QLatin1Char(' ')).size();
        c.stile = n == 8    ? QStringLiteral("EAN8")
                  : n == 13 ? QStringLiteral("EAN13")
                            : QStringLiteral("<None>");
    }

    // The procedure can return several prices and the first non-null one is used. Its record is
    // kept because the offer part below reads FIN and PROMO from it.
    const QSqlRecord p =
        Leggi(QStringLiteral("select * from trovaprezzo( ? , ? , ? , ? ) where pre is not null"),
              {riga.codice, layout.listino1, layout.listino2, m_oggi});
    const bool trovato = !p.isEmpty();
    const QString mascheraPrezzo = MascheraPrezzo();
    if (trovato) {
        c.prezzo1 = p.value(QStringLiteral("PRE")).toDouble();
        // The third price equals the first until an offer replaces it.
        c.prezzo3 = c.prezzo1;
        c.offerta = p.value(QStringLiteral("PER")).toString();
        c.listino = p.value(QStringLiteral("LIS")).toInt();
        c.tipoLis = QStringLiteral("L") + QString::number(c.listino);
    }
    // Without a second currency, or with no rate, there is no second price to show. The price is
    // divided as an amount (1.234,50 / 0,8 is 1.543,125, not the double just below it) and shown
    // to the currency's decimals, halves away from zero.
    std::optional<double> quoziente2;
    if (m_cambio2 != 0) {
        quoziente2 = (Money::FromDouble(c.prezzo1) / m_cambio2).ToDouble();
        // The quotient is kept unrounded beside the rounded price, because the reference price
        // below multiplies it and would multiply the rounding error too. At two decimals 1.543,125
        // is stored as 1.543,13.
        c.prezzo2 = RoundHalfAwayFromZero(*quoziente2, m_decimali2);
    }
    // The reference is the price scaled to the unit of measure: a ratio of 1000, a price of 1,50
    // and a size of 500 give 3,00. A size of 0 counts as 1 to avoid dividing by zero.
    const double formato = riga.formato != 0 ? riga.formato : 1;
    c.riferimento =
        m_simbolo + QStringLiteral(" ") + FormatFloat(mascheraPrezzo, riga.rapporto * c.prezzo1 / formato);
    // The second currency joins the reference only when it has a rate, the workstation profile is
    // open and its PrezzoDivisa2 is on.
    if (c.prezzo2 && m_dati.Preferiti && m_dati.Preferiti->Active() &&
        m_dati.Preferiti->FieldByName(QStringLiteral("PrezzoDivisa2")).AsBoolean()) {
        const QString maschera2 =
            m_decimali2 > 0 ? QStringLiteral("###,###,##0.") + QString(m_decimali2, QLatin1Char('0'))
                            : QStringLiteral("###,###,##0");
        c.riferimento += QStringLiteral(" / ") + m_simbolo2 + QStringLiteral(" ") +
                         FormatFloat(maschera2, riga.rapporto * *quoziente2 / formato);
    }
    c.plu = CodiceBarre(riga.codice, QStringLiteral("PLU"));
    if (!riga.codEcr.isEmpty()) {
        const QSqlRecord raee =
            Leggi(QStringLiteral("SELECT ImportoIC FROM RAEE WHERE COD_ECR = ?"), {riga.codEcr});
        if (!raee.isEmpty()) c.raee = raee.value(0).toDouble();
    }
    // From here on only articles on offer continue; for the others the offer texts stay empty.
    if (!trovato || c.offerta != QLatin1String("SI")) return c;

    const auto data = [](const QVariant &v) { return v.toDate().toString(QStringLiteral("dd/MM/yyyy")); };
    // A promotion without an end date runs on: no end to announce.
    const bool senzaFine = p.value(QStringLiteral("FIN")).isNull();
    if (!senzaFine) c.limite = QStringLiteral("Valido fino al ") + data(p.value(QStringLiteral("FIN")));
    // The offer is reached in two steps: the promotion named by the price gives its calendar row,
    // and that row's Cod_Per gives the terms in LISTCLI. If the first is missing, only the
    // end-date text has been set; if the second is, the promotion title remains as well.
    QSqlQuery cal = m_dati.Database2->Run(
        QStringLiteral("SELECT FIRST 1 Cod_Per, Inizio, Fine, Motto FROM CALENDARI WHERE Promozione = ?"),
        {p.value(QStringLiteral("PROMO"))});
    if (!db::Avanti(cal)) return c;
    const QString motto = cal.value(3).toString();
    c.promozione = motto.trimmed().isEmpty() ? QStringLiteral("Offerta Speciale") : motto;
    QSqlQuery l = m_dati.Database2->Run(
        QStringLiteral("SELECT NxM, QntOmaggio, ValoreIC FROM LISTCLI WHERE Cod_Art = ? AND Listino = ? "
                       "AND Id_For = '' AND Cod_Per = ?"),
        {riga.codice, c.listino, cal.value(0)});
    if (!db::Avanti(l)) return c;
    c.periodo = QStringLiteral("Dal ") + data(cal.value(1));
    if (!senzaFine) c.periodo += QStringLiteral(" al ") + data(cal.value(2));
    const double nxm = l.value(0).toDouble();
    const double omaggio = l.value(1).toDouble();
    const double valore = l.value(2).toDouble();
    // Free pieces or an amount off make this a quantity offer, where prezzo3 is the total for nxm
    // pieces. Three pieces at 2,00 with one free cost 2 * (3 - 1) = 4 against 6 in full, a saving
    // of 33 percent after rounding.
    if (omaggio != 0 || valore != 0) {
        c.messaggio2 = FormatFloat(QString(), nxm) + QStringLiteral(" Pezzi ") + riga.divisa1;
        c.messaggio = QStringLiteral("1 Pezzo ") + riga.divisa1;
        c.prezzo3 = c.prezzo1 * (nxm - omaggio) - valore;
        // The saving on the pieces bought against their full price, whatever the free pieces.
        const double pieno = c.prezzo1 * nxm;
        if (c.prezzo1 != 0 && pieno != 0) c.risparmio = int(std::lround((pieno - c.prezzo3) / pieno * 100));
        return c;
    }
    // For a plain price cut prezzo3 changes meaning: it holds the normal price, from the row with
    // Cod_Per 0, to be shown after "Invece di". Without such a row prezzo3 stays equal to the
    // offer price and no comparison text is set.
    const QVariant normale = m_dati.Database2->SelectValue(
        QStringLiteral("SELECT PrezzoIC FROM LISTCLI WHERE Cod_Art = ? AND Listino = ? AND Id_For = '' "
                       "AND Cod_Per = 0"),
        {riga.codice, c.listino});
    if (normale.isNull()) return c;
    c.messaggio2 = QStringLiteral(" ");
    c.messaggio = QStringLiteral("Invece di ") + riga.divisa1;
    c.prezzo3 = normale.toDouble();
    if (c.prezzo3 != 0) c.risparmio = int(std::lround((c.prezzo1 - c.prezzo3) / c.prezzo3 * 100));
    return c;
}

void ListaEtichette::Svuota()
{
    m_dati.Database3->ExecSQL(QStringLiteral("DELETE FROM Lista"));
}

int ListaEtichette::Righe() const
{
    return m_dati.Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Lista")).toInt();
}

// The row is a snapshot: description, sizes, stock and currency symbols are copied now, and later
// changes to the article do not reach it. The left joins keep articles that have no packaging or
// unit of measure. The same article can be added more than once, as nothing here looks for an
// existing row.
bool ListaEtichette::Elabora(int codArt, int etichette, const QString &lotto, const QString &prodotto)
{
    QSqlQuery a = m_dati.Database2->Run(
        QStringLiteral("SELECT a.Cod_Rep, a.Id_Art, a.Descriz, a.SubImballo, a.Confezione, i.Id_Imb, "
                       "m.ID_MIS, a.Formato, m.Rif_Mis, m.Rap_Mis, m.cod_mis, a.Cod_Ecr "
                       "FROM ARTICOLI a LEFT JOIN IMBALLI i ON i.Cod_Imb = a.Cod_Imb "
                       "LEFT JOIN MISURE m ON m.cod_mis = a.Cod_Mis WHERE a.Cod_Art = ?"),
        {codArt});
    if (!db::Avanti(a)) return false;
    const double subImballo = a.value(3).toDouble();
    // The inner pack size wins when it is set; zero or null falls back to Confezione.
    const double confezione = subImballo != 0 ? subImballo : a.value(4).toDouble();
    // Rapporto starts at 1 and takes the ratio only when the unit of measure exists.
    const double rapporto = a.value(10).isNull() ? 1 : Intero(a.value(9));
    m_dati.Database3->ExecSQL(
        QStringLiteral("INSERT INTO Lista (Codice, Reparto, Interno, Descrizione, Confezione, Imballo, "
                       "Misura1, Formato, Misura2, Rapporto, Divisa1, Divisa2, Week, Giacenza, "
                       "Quantita, Lotto, Prodotto, Cod_Ecr) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {codArt, a.value(0), a.value(1).toString(), a.value(2).toString(), confezione, a.value(5).toString(),
         a.value(6).toString(), Intero(a.value(7)), a.value(8).toString(), rapporto, m_simbolo, m_simbolo2,
         WeekOfYear(m_oggi), m_dati.Giacenza(codArt), etichette, lotto, prodotto, a.value(11).toString()});
    return true;
}

// Builds the SQL without running it. Each branch must give the article code as its first column,
// the only one Cerca reads, and must add its parameters in the order their placeholders appear in
// the text.
QueryRicerca ListaEtichette::QueryCerca(const RicercaPos &r, QDate oggi)
{
    QueryRicerca q;
    QStringList l;
    switch (r.tipo) {
    case RicercaPos::Tipo::Manutenzione:
        if (r.perData) {
            l << (r.soloEanPlu ? QStringLiteral("select distinct art from manutenzione(:d1) a")
                               : QStringLiteral("select distinct art from modificart(:d1) a"));
            // The date is bound with a time of midnight, the start of the chosen day.
            q.params << QDateTime(r.dallaData, QTime(0, 0));
        } else if (r.soloEanPlu) {
            l << QStringLiteral("select distinct (cod_art) as art,(prezzopos) as pre")
              << QStringLiteral("from listfor a")
              << QStringLiteral("where (tipocodice='EAN' or tipocodice='PLU') and periferica='POS'")
              // The price search gives an article's prices in the order they apply: the first.
              << QStringLiteral("and (select first 1 p.pre from trovaprezzo(a.cod_art,:l1,:l2,:d2) p")
              << QStringLiteral("where p.pre is not null)<>a.prezzopos");
            q.params << r.listino1 << r.listino2 << oggi;
        } else {
            // In SQL a comparison with null is not true, so articles with no prezzopos need the
            // separate "is null" test to be found.
            l << QStringLiteral("select (cod_art) as art,(prezzopos) as pre")
              << QStringLiteral("from articoli a")
              << QStringLiteral("where ((select first 1 p.pre from trovaprezzo(a.cod_art,:l1,:l2,:d2) p")
              << QStringLiteral("where p.pre is not null)<>a.prezzopos) or (a.prezzopos is null)");
            q.params << r.listino1 << r.listino2 << oggi;
        }
        break;
    case RicercaPos::Tipo::ArchivioCompleto:
        l << QStringLiteral("select distinct (cod_art) as art,(prezzopos) as pre")
          << QStringLiteral("from listfor a")
          << (r.archivio == QStringLiteral("PLU")
                  ? QStringLiteral("where tipocodice='PLU' and periferica='POS'")
                  : QStringLiteral("where tipocodice='EAN' and periferica='POS'"));
        break;
    case RicercaPos::Tipo::Offerta:
        l << QStringLiteral("select a.cod_art as Art from calendari c,listcli l,articoli a");
        // With soloInizio only promotions that begin on the day count; otherwise those in progress
        // on it do, by the shared condition. Neither query uses distinct, so an article with two
        // matching price-list rows is returned, and then listed, twice.
        if (r.soloInizio) {
            // A promotion starting on Sunday is labelled on Monday, the first working day.
            if (oggi.dayOfWeek() == 1) {
                l << QStringLiteral("where (c.inizio=:Giorno or c.inizio=:GiornoPrima) and "
                                    "l.cod_art=a.cod_art and l.cod_per=c.cod_per");
                q.params << oggi << oggi.addDays(-1);
            } else {
                l << QStringLiteral("where c.inizio=:Giorno and l.cod_art=a.cod_art and "
                                    "l.cod_per=c.cod_per");
                q.params << oggi;
            }
        } else {
            const app::CondizioneSql inCorso = app::PromozioneInCorso(QStringLiteral("c"), oggi);
            l << QStringLiteral("where ") + inCorso.testo +
                     QStringLiteral(" and l.cod_art=a.cod_art and l.cod_per=c.cod_per");
            q.params << inCorso.parametri;
        }
        if (r.promozione != 0) {
            // This condition ends the text, so its parameter must follow the dates added above.
            l << QStringLiteral("and l.cod_per=:l1");
            q.params << r.promozione;
        }
        break;
    }
    q.sql = l.join(QLatin1Char('\n'));
    return q;
}

// The result can be lower than the total given to progresso, which also counts articles that
// Elabora did not find.
int ListaEtichette::Cerca(const RicercaPos &ricerca, const std::function<void(int, int)> &progresso)
{
    const QueryRicerca q = QueryCerca(ricerca, m_oggi);
    QSqlQuery righe = m_dati.Database2->Run(q.sql, q.params, false);
    QList<int> articoli;
    while (db::Avanti(righe))
        articoli << righe.value(0).toInt();
    // The list stays as it was when the search cannot be read whole.
    Svuota();
    int aggiunti = 0;
    for (int i = 0; i < articoli.size(); ++i) {
        if (Elabora(articoli[i], 1)) ++aggiunti;
        if (progresso) progresso(i + 1, int(articoli.size()));
    }
    return aggiunti;
}

// Each line ends in one of three ways: too short, unknown or added, so aggiunti plus the sizes of
// the two lists equals righe. The callback runs in all three cases and gets the whole line when it
// is too short to cut a code from.
ListaEtichette::Lettura
ListaEtichette::LeggiFile(const QString &percorso, int inizio, int lunghezza, bool importaZero,
                          const std::function<void(const QString &, int)> &avanzamento)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw db::Error(QStringLiteral("Impossibile aprire il file \"%1\".").arg(percorso));
    Lettura esito;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString riga = in.readLine();
        ++esito.righe;
        // With inizio 3 and lunghezza 13 a line needs at least 2 + 13 = 15 characters.
        if (riga.size() < inizio - 1 + lunghezza) {
            esito.corte << riga;
            if (avanzamento) avanzamento(riga, esito.aggiunti);
            continue;
        }
        QString codice = riga.mid(inizio - 1, lunghezza);
        // A 12-character code gets a leading zero to reach the 13 of an EAN-13. Otherwise the code
        // is looked up exactly as cut, spaces included.
        if (importaZero && codice.trimmed().size() == 12) codice = QStringLiteral("0") + codice.trimmed();
        const QVariant art = m_dati.Database2->SelectValue(
            QStringLiteral("SELECT FIRST 1 Cod_Art FROM LISTFOR WHERE Id_For = ?"), {codice});
        // A code found in LISTFOR is still reported as unknown when its article is not in
        // ARTICOLI.
        if (art.isNull() || !Elabora(art.toInt(), 1))
            esito.sconosciuti << codice;
        else
            ++esito.aggiunti;
        if (avanzamento) avanzamento(codice, esito.aggiunti);
    }
    return esito;
}

// The prefix takes three places, so an internal code under nine characters gives an empty result.
// For 123456789 the digits of 200123456789 at even indexes add up to 22 and the others to 25, so
// 22 + 3 * 25 = 97, the check digit is 3 and the code is 2001234567893.
QString ListaEtichette::VuqCode(const QString &interno)
{
    const QString testo = QStringLiteral("200") + interno;
    if (testo.size() < 12) return QString();
    int somma = 0;
    for (int i = 0; i < 12; ++i) {
        if (!testo[i].isDigit()) return QString();
        const int cifra = testo[i].digitValue();
        somma += (i % 2 == 0) ? cifra : 3 * cifra;
    }
    // The outer remainder turns a 10 into 0 when the sum is already a multiple of ten.
    return testo + QString::number((10 - somma % 10) % 10);
}

// The day is not padded with zeros: 1 February gives "G32".
QString ListaEtichette::WeekOfYear(QDate data)
{
    return QStringLiteral("G") + QString::number(data.dayOfYear());
}

} // namespace pos
