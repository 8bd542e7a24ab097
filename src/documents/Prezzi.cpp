/*
 * Fills the lines of a document (the Mov table) with costs, VAT codes, prices and discounts read
 * from the main database. LavorazioneArticolo is the full path for one article: it copies the
 * article's data, picks the VAT code, runs the price rules and ends in Distinta, which posts the
 * line. The Regola methods write to the current line, which must be in edit state, and a later
 * rule overrides an earlier one, so their order decides the price. They share the documento
 * settings, the loaded m_eccezioni rows and listinoInUso, which RegolaEccezioni reads after the
 * other rules. The Ricalcola methods rerun part of the rules over the existing lines.
 */
#include "documents/Prezzi.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Promozioni.h"
#include "app/Settings.h"
#include "documents/Letture.h"
#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace documents {

namespace {

QString Testo(const QVariantHash &row, const char *column)
{
    // A missing or null column reads as empty text, so callers can compare a flag without testing
    // first that the row has it. LavorazioneArticolo relies on this when the article row is
    // absent.
    return row.value(QLatin1String(column)).toString().trimmed();
}

double Numero(const QVariantHash &row, const char *column)
{
    // A missing, null or non-numeric column counts as 0; callers that must tell null from 0 test
    // isNull themselves.
    return row.value(QLatin1String(column)).toDouble();
}

int Intero(const QVariant &value)
{
    bool ok = false;
    // Parsed as text, so a blank, a word or a decimal such as "3.5" gives 0, which the callers
    // take as "none".
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Hides the detail rows of a line (same Rigo, or Seriemag equal to |SerieMag| when above 0).
void NascondiDettagliCopia(TabelleDocumento &tabelle, int rigo, int serieMag)
{
    db::Table *det = tabelle.Det;
    if (!det->Active()) return;
    // The sign of the series number does not matter for the match. The test for above 0 below
    // keeps a line without a series from hiding the details of other lines that have 0 there too.
    serieMag = std::abs(serieMag);
    db::DisabledControls quiet(*det);
    for (det->First(); !det->Eof(); det->Next()) {
        if (det->FieldByName(QStringLiteral("Rigo")).AsInteger() == rigo ||
            (serieMag > 0 && det->FieldByName(QStringLiteral("Seriemag")).AsInteger() == serieMag)) {
            det->Edit();
            det->FieldByName(QStringLiteral("Visualizza")).SetAsBoolean(false);
            det->Post();
        }
    }
    det->Refresh();
}

double Quattro(double value)
{
    return RoundHalfEven(value, 4);
}

} // namespace

// --- Pure rules -----------------------------------------------------------------------------------

QList<int> PercorriListini(const QList<RigaListino> &righe, int listinoCorrente, int codiceProdotto,
                           bool gestioneAvanzata, const QDate &data)
{
    // Returns the indexes of the rows to apply in sequence, the last one winning; the rows must
    // come sorted by listino. Lower lists are applied first as a base. With current list 2 and
    // undated lists 1, 2, 3 the result is the rows of 1 and 2; with lists 1 and 3 it is both,
    // because list 3 stands in for the absent 2.
    QList<int> applicate;
    bool raggiunto = false;
    for (int i = 0; i < righe.size(); ++i) {
        const RigaListino &r = righe.at(i);
        // With the advanced management a row counts only for its own product code; skipped rows do
        // not mark the current list as reached.
        if (gestioneAvanzata && r.codAlt != codiceProdotto) continue;
        // Stops at a higher list only once the current one, or a substitute above it, has given a
        // row. A list skipped because its period is not running leaves this open, so the next
        // higher list can still be used.
        if (r.listino > listinoCorrente && raggiunto) break;
        if (r.periodo && !app::PromozioneInCorso(r.inizio, r.fine, data)) continue;
        applicate << i;
        raggiunto = r.listino >= listinoCorrente;
        // A running period at or above the current list is final: a row after it would overwrite
        // the promotional price.
        if (raggiunto && r.periodo) break;
    }
    return applicate;
}

// Chooses within each list separately: if a list has rows of the code, its other rows are dropped,
// otherwise they stay as the fallback. The pairs (1, true), (1, false), (2, false) give the
// indexes 0 and 2. The order of the input is kept, which PercorriListini needs.
QList<int> RigheDelCodice(const QList<std::pair<int, bool>> &righe)
{
    QSet<int> listiDelCodice;
    for (const auto &[listino, delCodice] : righe)
        if (delCodice) listiDelCodice.insert(listino);
    QList<int> lette;
    for (int i = 0; i < righe.size(); ++i)
        if (righe.at(i).second || !listiDelCodice.contains(righe.at(i).first)) lette << i;
    return lette;
}

// Reads the sales lists of an article, reduces them with RigheDelCodice and returns them twice:
// complete in rows and as typed values in righe. The two lists run in parallel, so an index from
// PercorriListini is valid in both.
ListiniLetti LeggiListiniVendita(db::Database &main, int codiceArticolo, int codiceProdotto,
                                 int listinoCorrente)
{
    QString sql = QStringLiteral(
        "select l.*, c.cod_per as periodo, c.inizio, c.fine, case when l.id_for='' or l.id_for=(select "
        "id_for from listfor where cod_alt=?) then 1 else 0 end as del_codice from listcli l left join "
        "calendari c on c.cod_per=l.cod_per where l.cod_art=?");
    // The product code comes first because its placeholder sits in the select part, ahead of the
    // article's in the where clause.
    QVariantList params{codiceProdotto, codiceArticolo};
    // With this setting the lower lists are not read, so they cannot serve as a base and no higher
    // list can stand in for a missing one.
    if (app::SettingYes(QStringLiteral("BLOCCALISTINO"))) {
        sql += QStringLiteral(" and l.listino=?");
        params << listinoCorrente;
    }
    // PercorriListini stops by comparing list numbers, so it depends on this ascending order.
    sql += QStringLiteral(" order by l.listino, l.id_for, l.cod_per");
    const QList<QVariantHash> tutte = LeggiRighe(main, sql, params);
    QList<std::pair<int, bool>> codici;
    for (const QVariantHash &row : tutte)
        codici.append({row.value(QStringLiteral("LISTINO")).toInt(),
                       row.value(QStringLiteral("DEL_CODICE")).toInt() == 1});
    ListiniLetti listini;
    for (int i : RigheDelCodice(codici))
        listini.rows << tutte.at(i);
    for (const QVariantHash &row : listini.rows) {
        RigaListino r;
        r.listino = row.value(QStringLiteral("LISTINO")).toInt();
        r.codAlt = row.value(QStringLiteral("COD_ALT")).toInt();
        // The period comes from the joined calendar row, so a price whose cod_per has no calendar
        // counts as undated and applies on any date.
        r.periodo = !row.value(QStringLiteral("PERIODO")).isNull();
        r.inizio = row.value(QStringLiteral("INIZIO")).toDate();
        r.fine = row.value(QStringLiteral("FINE")).toDate();
        listini.righe << r;
    }
    return listini;
}

// Number of article packages needed to hold colli × confezione, rounded up for a positive
// quantity: 2 × 5 with packages of 4 is 10, 10 / 4 gives 2, which covers 8, so the result is 3. A
// package size of 0 gives none instead of a division by zero.
std::optional<int> ColliInteri(double colli, double confezione, double confezioneArticolo)
{
    const Money q = Money::FromDouble(colli) * confezione;
    const Money p = Money::FromDouble(confezioneArticolo);
    if (p.IsZero()) return std::nullopt;
    qint64 n = q.Units() / p.Units();
    // The remainder is tested on Money units rather than on doubles, so an exact multiple does not
    // gain a package through floating-point noise. A negative quantity is not raised here.
    if (q > Money::FromUnits(0) && q.Units() > n * p.Units()) ++n;
    return int(n);
}

// --- Pricing --------------------------------------------------------------------------------------

Prezzi::Prezzi(TabelleDocumento &tabelle, db::Database &main) : m_tabelle(tabelle), m_main(main) {}

Prezzi::~Prezzi() = default;

namespace {

db::Field &F(db::Table &mov, const char *name)
{
    return mov.FieldByName(QLatin1String(name));
}

} // namespace

namespace {

bool DivisaNota(const QString &divisa)
{
    // The currency table is opened on demand, since the lookup below needs it open.
    TDati::OpenShared(Dati->Divise);
    return !Dati->Divise->Lookup(QStringLiteral("DIV"), divisa, QStringLiteral("DIV")).isNull();
}

} // namespace

// Converts a price to the document's currency and rounds it to the document's price format. Use
// Converti for amounts that must not take that rounding.
double Prezzi::Converti2(const QVariant &importo, const QVariant &divisa)
{
    QString da = divisa.toString().trimmed();
    // A price row written without a currency is in the company's.
    if (da.isEmpty()) da = app::Setting(QStringLiteral("DIVISA")).trimmed();
    // A price already in the document currency needs no rate, only the price format's rounding:
    // a firm that keeps one currency need not list it among the currencies.
    if (da == documento.divisa && !DivisaNota(da)) {
        const app::Divisa stessa{da, 1, 0};
        return app::Cambia2(importo.toDouble(), stessa, stessa, documento.formatoPrezzo);
    }
    // A currency that is listed comes this way even when it equals the document's, so its own
    // listed data are used.
    return Dati->Cambia2(da, documento.divisa, importo.toDouble(), documento.formatoPrezzo);
}

// Same choice of currency as Converti2 but without the price format; the rules use it for amounts
// beside the unit price, such as VALOREOMAGGIOIE and PREMIO.
double Prezzi::Converti(const QVariant &importo, const QVariant &divisa)
{
    QString da = divisa.toString().trimmed();
    if (da.isEmpty()) da = app::Setting(QStringLiteral("DIVISA")).trimmed();
    if (da == documento.divisa && !DivisaNota(da)) return importo.toDouble();
    return Dati->Cambia(da, documento.divisa, importo.toDouble());
}

int Prezzi::Aliquota(int codIva)
{
    return m_main.SelectValue(QStringLiteral("select ali_iva from iva where cod_iva=?"), {codIva}).toInt();
}

// Writes the code and its rate together, because FallBackPrezzoZero and the official price compute
// the VAT-included price from Aliquota. Setting Cod_Iva alone would leave them with the rate of
// the previous code.
void Prezzi::ImpostaIva(int codIva)
{
    db::Table &mov = *m_tabelle.Mov;
    F(mov, "Cod_Iva").SetAsInteger(codIva);
    F(mov, "Aliquota").SetAsInteger(Aliquota(codIva));
}

// Last purchase cost up to today, in the document's currency. The sign is dropped and the value
// goes to four decimals before the conversion. Without a row it returns 0 and leaves `data`
// untouched, so the caller must pass in a date that already means "none".
double Prezzi::UltimoCostoAcquisti(int codiceArticolo, QDate *data)
{
    const auto row = LeggiRiga(m_main, QStringLiteral("execute procedure acquisti(?, 1, ?)"),
                               {codiceArticolo, QDate::currentDate()});
    if (!row) return 0;
    if (data) *data = row->value(QStringLiteral("GIO")).toDate();
    return Converti2(Quattro(std::fabs(Numero(*row, "ULT"))), app::Setting(QStringLiteral("DIVISA")));
}

// Latest price in force on the date, from the second database. The result 0 stands for "no
// official price": no positive article code, no connection, no group code or no price yet. The
// caller therefore overrides the line only for a value above 0.
double Prezzi::Ufficiale(int codiceArticolo, const QDate &data)
{
    if (codiceArticolo <= 0 || !Dati->Database4 || !Dati->Database4->Connected()) return 0;
    const QString gruppo = Dati->CodiceGruppo(codiceArticolo, QStringLiteral("Gruppo"));
    if (gruppo.isEmpty()) return 0;
    // The limit is the last millisecond of the day: for 10 March it is 10 March 23:59:59.999, so a
    // change that takes effect during that day is included.
    return Dati->Database4
        ->SelectValue(QStringLiteral("select first 1 acquisto from variazioni where codice=? and "
                                     "datavalidita<=? order by datavalidita desc"),
                      {gruppo, QDateTime(data.addDays(1), QTime(0, 0)).addMSecs(-1)})
        .toDouble();
}

// Writes just the column the document works from, with or without VAT, and leaves the other as it
// was. ApplicaListino writes both instead.
void Prezzi::Prezzo(const QVariant &ie, const QVariant &ic, const QVariant &divisa)
{
    db::Table &mov = *m_tabelle.Mov;
    if (documento.ivaCompresa)
        F(mov, "UnitarioIC").SetAsFloat(Converti2(ic, divisa));
    else
        F(mov, "UnitarioIE").SetAsFloat(Converti2(ie, divisa));
}

void Prezzi::ApplicaListino(const QVariant &prezzoIE, const QVariant &prezzoIC, const QVariant &divisa,
                            const QVariant &sconto1, const QVariant &sconto2)
{
    db::Table &mov = *m_tabelle.Mov;
    // Edit is called only from the browse state, so a line already being inserted or edited keeps
    // its pending values. The line is not posted here; that stays with the caller.
    if (mov.State() == db::DataSetState::Browse) mov.Edit();
    F(mov, "UnitarioIE").SetAsFloat(Converti2(prezzoIE, divisa));
    F(mov, "UnitarioIC").SetAsFloat(Converti2(prezzoIC, divisa));
    F(mov, "Sc1").SetAsFloat(sconto1.toDouble());
    F(mov, "Sc2").SetAsFloat(sconto2.toDouble());
}

// Takes the price from the subject's last sale of the article. The result false means that nothing
// was written and the caller must go on to the price lists; a row with COLLI 0 counts as no sale.
bool Prezzi::RegolaVendiUltimo(bool conProvv)
{
    if (documento.senzaVendiUltimo) return false;
    db::Table &mov = *m_tabelle.Mov;
    const auto u = LeggiRiga(m_main, QStringLiteral("execute procedure vendiultimo(?, ?)"),
                             {F(mov, "CodiceArticolo").AsInteger(), documento.soggetto});
    if (!u || Intero(u->value(QStringLiteral("COLLI"))) == 0) return false;
    const QVariant divisa = u->value(QStringLiteral("DIVISA"));
    F(mov, "UnitarioIE").SetAsFloat(Converti2(u->value(QStringLiteral("UNITARIOIE")), divisa));
    F(mov, "UnitarioIC").SetAsFloat(Converti2(u->value(QStringLiteral("UNITARIOIC")), divisa));
    // The fields of the line have mixed-case names and the row upper-case ones. The upper-cased
    // temporary lives until the end of the statement, so its pointer is valid during the call.
    for (const char *sc : {"Sc1", "Sc2", "Sc3", "Sc4"})
        F(mov, sc).SetAsFloat(Numero(*u, QByteArray(sc).toUpper().constData()));
    F(mov, "ValoreOmaggioIE").SetAsFloat(Converti(u->value(QStringLiteral("VALOREOMAGGIOIE")), divisa));
    F(mov, "ValoreOmaggioIC").SetAsFloat(Converti(u->value(QStringLiteral("VALOREOMAGGIOIC")), divisa));
    // RicalcolaPrezziCliente passes false, so there a last sale leaves the line's Provv alone.
    if (conProvv && !u->value(QStringLiteral("PROVV")).isNull())
        F(mov, "Provv").SetAsFloat(Numero(*u, "PROVV"));
    return true;
}

// Applies the rows chosen by PercorriListini one over the other. When none applies, the prices
// already on the line stay and listinoInUso keeps the value set by the caller.
void Prezzi::RegolaListiniVendita()
{
    db::Table &mov = *m_tabelle.Mov;
    const int listinoCorrente = documento.listinoCorrente;
    const int codiceProdotto = F(mov, "CodiceProdotto").AsInteger();
    const ListiniLetti listini =
        LeggiListiniVendita(m_main, F(mov, "CodiceArticolo").AsInteger(), codiceProdotto, listinoCorrente);
    const QList<QVariantHash> &rows = listini.rows;
    const QList<RigaListino> &righe = listini.righe;
    const QList<int> applicate =
        PercorriListini(righe, listinoCorrente, codiceProdotto,
                        app::SettingYes(QStringLiteral("GESTIONEAVANZATALISTINI")), documento.data);
    for (int i : applicate) {
        const QVariantHash &row = rows.at(i);
        const QVariant divisa = row.value(QStringLiteral("DIVISA"));
        // After the loop this is the list of the last row applied, which may differ from the
        // current list; RegolaEccezioni compares its LISTINO with it.
        listinoInUso = righe.at(i).listino;
        Prezzo(row.value(QStringLiteral("PREZZOIE")), row.value(QStringLiteral("PREZZOIC")), divisa);
        F(mov, "Sc1").SetAsFloat(Numero(row, "SCONTO1"));
        F(mov, "Sc2").SetAsFloat(Numero(row, "SCONTO2"));
        // PREMIO and PROVV are inherited when null: if list 1 has PROVV 5 and list 2 has none, the
        // line keeps 5. The two discounts are not inherited, a null there becomes 0.
        if (!row.value(QStringLiteral("PREMIO")).isNull())
            F(mov, "Extra").SetAsFloat(Converti(row.value(QStringLiteral("PREMIO")), divisa));
        if (!row.value(QStringLiteral("PROVV")).isNull()) F(mov, "Provv").SetAsFloat(Numero(row, "PROVV"));
    }
}

void Prezzi::RegolaCodiceFornitore(bool trovato, const QVariantHash &codice)
{
    if (!trovato) return;
    const QVariant dataVal = codice.value(QStringLiteral("DATAVAL"));
    // The price needs a document dated before DATAVAL: with 10 March a document of 9 March takes
    // it and one of 10 March does not. Without a date it applies on any day.
    if (!dataVal.isNull() && !(documento.data < dataVal.toDate())) return;
    db::Table &mov = *m_tabelle.Mov;
    Prezzo(codice.value(QStringLiteral("PREZZOIE")), codice.value(QStringLiteral("PREZZOIC")),
           codice.value(QStringLiteral("DIVISA")));
    F(mov, "Sc1").SetAsFloat(Numero(codice, "SCONTO1"));
    F(mov, "Sc2").SetAsFloat(Numero(codice, "SCONTO2"));
}

// Applies the supplier's own prices still valid on the document's date. Returns true when there
// was a row, even with a price of 0, so that LavorazioneArticolo does not replace it outright with
// the last cost.
bool Prezzi::RegolaListiniFornitore(bool conScontoSoldi)
{
    if (documento.soggetto <= 0) return false;
    db::Table &mov = *m_tabelle.Mov;
    const QList<QVariantHash> rows = LeggiRighe(
        m_main,
        QStringLiteral("select * from listfor where cod_art=? and cod_for=? and ((dataval is null) or "
                       "(dataval>=?)) order by dataval"),
        {F(mov, "CodiceArticolo").AsInteger(), documento.soggetto, QDateTime(documento.data, QTime(0, 0))});
    for (const QVariantHash &row : rows) {
        const QVariant divisa = row.value(QStringLiteral("DIVISA"));
        Prezzo(row.value(QStringLiteral("PREZZOIE")), row.value(QStringLiteral("PREZZOIC")), divisa);
        F(mov, "Sc1").SetAsFloat(Numero(row, "SCONTO1"));
        F(mov, "Sc2").SetAsFloat(Numero(row, "SCONTO2"));
        if (conScontoSoldi) {
            if (documento.ivaCompresa)
                F(mov, "ValoreOmaggioIC")
                    .SetAsFloat(Converti2(row.value(QStringLiteral("SCONTOSOLDIIC")), divisa));
            else
                F(mov, "ValoreOmaggioIE")
                    .SetAsFloat(Converti2(row.value(QStringLiteral("SCONTOSOLDIIE")), divisa));
        }
        // The earliest dated row ends the loop and so decides the price; an undated one remains
        // only when no dated row is valid. For a document of 1 March, with rows undated, 31 March
        // and 30 June, the price of 31 March stays.
        if (!row.value(QStringLiteral("DATAVAL")).isNull()) break;
    }
    return !rows.isEmpty();
}

// Last resort of the purchase rules, to run after them and after ImpostaIva. A zero price becomes
// the last cost; UltimoPrezzo is without VAT, so at rate 22 a cost of 10 gives 10 × 122 / 100 =
// 12.20 in a VAT-included document.
void Prezzi::FallBackPrezzoZero()
{
    db::Table &mov = *m_tabelle.Mov;
    const double ultimo = F(mov, "UltimoPrezzo").AsFloat();
    if (documento.ivaCompresa) {
        if (F(mov, "UnitarioIC").AsFloat() == 0)
            F(mov, "UnitarioIC").SetAsFloat(ultimo * (F(mov, "Aliquota").AsFloat() + 100) / 100);
    } else if (F(mov, "UnitarioIE").AsFloat() == 0) {
        F(mov, "UnitarioIE").SetAsFloat(ultimo);
    }
}

// Replaces m_eccezioni with the rows of the subject for this reference and for reference 0. Call
// it before RegolaEccezioni with the same reference; the order by cod_rif and cod_rep matters
// there, since its searches take the first match.
bool Prezzi::EccezioniAperte(int riferimento)
{
    m_eccezioni =
        LeggiRighe(m_main,
                   QStringLiteral("select * from eccezioni where soggetto=? and cod_cli=? and (cod_rif=? or "
                                  "cod_rif=0) order by cod_rif, cod_rep"),
                   {documento.arkRif, documento.soggetto, riferimento});
    return !m_eccezioni.isEmpty();
}

// Lets an exception of the subject override the discounts of the line, after the price rules have
// run. It looks for a row of the line's department first, then for a general one (department 0),
// and applies at most one.
void Prezzi::RegolaEccezioni(int riferimento)
{
    if (m_eccezioni.isEmpty()) return;
    db::Table &mov = *m_tabelle.Mov;
    const int reparto = F(mov, "Cod_Rep").AsInteger();
    const auto valida = [this](const QVariantHash &e) {
        const QVariant validita = e.value(QStringLiteral("VALIDITA"));
        // The last day of validity is included; a null date has no end.
        return validita.isNull() || !(validita.toDate() < documento.data);
    };
    const auto listinoAmmesso = [this](const QVariantHash &e) {
        const int listino = Intero(e.value(QStringLiteral("LISTINO")));
        return listino == 0 || listino == listinoInUso;
    };
    // The four discounts are replaced even by 0, while Provv changes only for a value above 0.
    const auto applica = [&mov](const QVariantHash &e) {
        for (const char *sc : {"Sc1", "Sc2", "Sc3", "Sc4"})
            F(mov, sc).SetAsFloat(Numero(e, QByteArray(sc).toUpper().constData()));
        if (Numero(e, "PROVV") > 0) F(mov, "Provv").SetAsFloat(Numero(e, "PROVV"));
    };
    const auto trova =
        [this](const std::function<bool(const QVariantHash &)> &condizione) -> const QVariantHash * {
        // The result points into m_eccezioni, so the list must not be reloaded while it is in use.
        for (const QVariantHash &e : m_eccezioni)
            if (condizione(e)) return &e;
        return nullptr;
    };
    const auto rif = [](const QVariantHash &e) { return e.value(QStringLiteral("COD_RIF")).toInt(); };
    const auto rep = [](const QVariantHash &e) { return e.value(QStringLiteral("COD_REP")).toInt(); };

    const QVariantHash *e =
        trova([&](const QVariantHash &x) { return rif(x) == riferimento && rep(x) == reparto; });
    // Without a row for both reference and department, the department alone is enough.
    if (!e) e = trova([&](const QVariantHash &x) { return rep(x) == reparto; });
    if (e && valida(*e)) {
        // A valid department row closes the search even when its list is not the one in use: with
        // LISTINO 3 and listinoInUso 2 nothing is applied and the general row is not tried. An
        // expired one falls through to the general search.
        if (listinoAmmesso(*e)) applica(*e);
        return;
    }
    e = trova([&](const QVariantHash &x) { return rif(x) == riferimento; });
    // The fallback is the first row in query order. The department test on the next line is what
    // keeps a row meant for another department from being applied.
    if (!e) e = &m_eccezioni.first();
    if (rep(*e) == 0 && valida(*e) && listinoAmmesso(*e)) applica(*e);
}

// Code 0 leaves the line untouched. An article missing from the table still gets a line: `art` is
// then empty, its flags read as unset, and the description stays what it was.
void Prezzi::LavorazioneArticolo(int codiceArticolo, int codiceProdotto, bool emulazioneTastiera)
{
    if (codiceArticolo == 0) return;
    db::Table &mov = *m_tabelle.Mov;
    const auto articolo =
        LeggiRiga(m_main, QStringLiteral("select * from articoli where cod_art=?"), {codiceArticolo});
    // From the browse state the current line is overwritten; a new one is appended only in an
    // empty table. A caller that wants a further line must append it first.
    if (mov.State() == db::DataSetState::Browse) {
        if (mov.IsEmpty())
            mov.Append();
        else
            mov.Edit();
    }
    F(mov, "CodiceArticolo").SetAsInteger(codiceArticolo);
    F(mov, "CodiceProdotto").SetAsInteger(codiceProdotto);
    const auto codice =
        LeggiRiga(m_main, QStringLiteral("select * from listfor where cod_alt=?"), {codiceProdotto});
    // Without a code row the last cost always comes from the purchases.
    const bool costoDaAcquisti = documento.costoDaAcquisti || !codice;
    if (codiceArticolo > 0 && costoDaAcquisti) {
        QDate data;
        F(mov, "UltimoPrezzo").SetAsFloat(UltimoCostoAcquisti(codiceArticolo, &data));
        // An invalid date clears the field, so the date of the article that stood on the line
        // before does not remain.
        F(mov, "UltimaData").SetValue(data.isValid() ? QVariant(data) : QVariant());
    }
    if (articolo) {
        F(mov, "Interno").SetAsString(Testo(*articolo, "ID_ART"));
        F(mov, "Descrizione").SetAsString(Testo(*articolo, "DESCRIZ"));
        F(mov, "Info").SetAsBoolean(!Testo(*articolo, "NOTE").isEmpty());
    }
    const QVariantHash art = articolo.value_or(QVariantHash());
    if (Testo(art, "DETTAGLI") != QLatin1String("S")) {
        F(mov, "Colli").SetAsInteger(1);
        const QVariant subImballo = art.value(QStringLiteral("SUBIMBALLO"));
        double confezione = Numero(art, "CONFEZIONE");
        // With keyboard emulation the package is 1, whatever the article says. Otherwise the
        // sub-package replaces the normal package when the setting is on and its value is above 0.
        if (emulazioneTastiera)
            confezione = 1;
        else if (!subImballo.isNull() && app::SettingYes(QStringLiteral("SUBIMBALLO")) &&
                 subImballo.toDouble() > 0)
            confezione = subImballo.toDouble();
        F(mov, "Confezione").SetAsFloat(confezione);
        // The line may have held an article with details before; its detail rows would otherwise
        // stay visible under the new one.
        NascondiDettagliCopia(m_tabelle, F(mov, "Rigo").AsInteger(), F(mov, "SerieMag").AsInteger());
    } else if (ApriDettagli) {
        ApriDettagli();
    }
    const auto raee =
        LeggiRiga(m_main, QStringLiteral("select * from raee where cod_ecr=?"), {Testo(art, "COD_ECR")});
    // Written even when no row matches, so that changing the article on a line resets the old
    // amounts to 0. The deposit fields below are reset for the same reason.
    F(mov, "RaeeIE")
        .SetAsFloat(
            raee ? Converti2(raee->value(QStringLiteral("IMPORTOIE")), raee->value(QStringLiteral("DIVISA")))
                 : 0);
    F(mov, "RaeeIC")
        .SetAsFloat(
            raee ? Converti2(raee->value(QStringLiteral("IMPORTOIC")), raee->value(QStringLiteral("DIVISA")))
                 : 0);
    if (articolo) {
        F(mov, "Cod_Rep").SetValue(art.value(QStringLiteral("COD_REP")));
        F(mov, "Cod_Mis").SetValue(art.value(QStringLiteral("COD_MIS")));
        F(mov, "Cod_Imb").SetValue(art.value(QStringLiteral("COD_IMB")));
    }
    if (Testo(art, "FLAGCAUZIONE") == QLatin1String("S")) {
        F(mov, "Cauzione").SetAsFloat(Numero(art, "CAUZIONE"));
        F(mov, "FlagCauzione").SetAsString(QStringLiteral("S"));
    } else {
        F(mov, "FlagCauzione").SetAsString(QStringLiteral("N"));
        F(mov, "Cauzione").SetAsFloat(0);
    }
    if (codice) {
        // When the document takes costs from purchases, UltimoPrezzo was already written above and
        // must not be overwritten by the code's price.
        if (codiceArticolo > 0 && !documento.costoDaAcquisti) {
            F(mov, "UltimoPrezzo")
                .SetAsFloat(Converti2(Quattro(std::fabs(Numero(*codice, "PREZZOIE"))),
                                      app::Setting(QStringLiteral("DIVISA"))));
            F(mov, "UltimaData").SetValue(codice->value(QStringLiteral("ULTVAR")).toDate());
        }
        F(mov, "Prodotto").SetAsString(Testo(*codice, "ID_FOR"));
    }
    // VAT code: department, exempt document, the customer's own code while valid.
    if (const auto reparto =
            LeggiRiga(m_main, QStringLiteral("select cod_iva, escludi from reparti where cod_rep=?"),
                      {F(mov, "Cod_Rep").AsInteger()})) {
        ImpostaIva(reparto->value(QStringLiteral("COD_IVA")).toInt());
        F(mov, "Escludi").SetValue(reparto->value(QStringLiteral("ESCLUDI")));
    }
    // Each later step overrides the one before: the exempt code replaces the department's, and a
    // customer's valid code replaces both. Cod_Rep must already be on the line, because the
    // department is read from it.
    if (documento.documentoEsente) ImpostaIva(app::SettingInteger(QStringLiteral("COD_AGE")));
    if (documento.Vendita() && documento.soggetto > 0) {
        if (const auto cliente =
                LeggiRiga(m_main, QStringLiteral("select cod_iva, validita from clienti where cod_cli=?"),
                          {documento.soggetto})) {
            // The customer's code is checked against today's date, not the document's, and is
            // still good on its last day.
            const QVariant validita = cliente->value(QStringLiteral("VALIDITA"));
            if (cliente->value(QStringLiteral("COD_IVA")).toInt() > 0 &&
                (validita.isNull() || !(QDate::currentDate() > validita.toDate())))
                ImpostaIva(cliente->value(QStringLiteral("COD_IVA")).toInt());
        }
    }
    // The exceptions of the subject, for the supplier code the line was found by (0: none).
    const int riferimento = codice ? Intero(codice->value(QStringLiteral("COD_FOR"))) : 0;
    if (documento.soggetto > 0)
        EccezioniAperte(riferimento);
    else
        m_eccezioni.clear();
    // Reset before the rules, since a price from the last sale does not touch it and
    // RegolaEccezioni would otherwise compare with the list of the previous line.
    listinoInUso = documento.listinoCorrente;
    if (!documento.Acquisto()) {
        if (!RegolaVendiUltimo(true)) RegolaListiniVendita();
    } else {
        // For purchases the supplier's lists override the price of the code row, and the last cost
        // comes after both.
        RegolaCodiceFornitore(codice.has_value(), codice.value_or(QVariantHash()));
        const bool righe = RegolaListiniFornitore(false);
        // Without supplier lists the last purchase cost replaces even a non-zero price of the code
        // row. In a VAT-included document the cost enters only through FallBackPrezzoZero, when
        // the price is 0.
        if (costoDaAcquisti && !righe && !documento.ivaCompresa)
            F(mov, "UnitarioIE").SetAsFloat(F(mov, "UltimoPrezzo").AsFloat());
        FallBackPrezzoZero();
    }
    RegolaEccezioni(riferimento);
    // The official price comes last and so wins over the rules above, but the discounts they wrote
    // stay. The test for above 0 keeps an unset GRUPPO from matching a document without a subject.
    if (documento.Acquisto() && documento.soggetto == app::SettingInteger(QStringLiteral("GRUPPO")) &&
        documento.soggetto > 0) {
        const double ufficiale = Ufficiale(codiceArticolo, documento.data);
        if (ufficiale > 0) {
            if (documento.ivaCompresa)
                F(mov, "UnitarioIC").SetAsFloat(ufficiale * (F(mov, "Aliquota").AsFloat() + 100) / 100);
            else
                F(mov, "UnitarioIE").SetAsFloat(ufficiale);
        }
    }
    Distinta(codiceArticolo, art);
}

// Finishes the line in edit state: an ordinary article is just posted, a kit is posted and
// followed by a heading, one line per component and a closing text. Components are written
// directly and not through LavorazioneArticolo, so a component that is itself a kit stays a single
// line.
void Prezzi::Distinta(int codiceArticolo, const QVariantHash &articolo)
{
    db::Table &mov = *m_tabelle.Mov;
    const QString modello = documento.modello.trimmed();
    const bool kit = Testo(articolo, "DISTINTA") == QLatin1String("Si") &&
                     Testo(articolo, "ELABORA") == QLatin1String("S") &&
                     modello != app::Setting(QStringLiteral("MODELLOIMP")).trimmed() &&
                     modello != app::Setting(QStringLiteral("MODELLOORD")).trimmed();
    if (!kit) {
        mov.Post();
        return;
    }
    const bool prezzoBase = app::SettingYes(QStringLiteral("PREZZOBASE"));
    const bool movimenta = Testo(articolo, "MOVIMENTADETTAGLI") == QLatin1String("S");
    const int rigo = F(mov, "Rigo").AsInteger();
    // Here the components carry the article codes, so the kit's line gives up its own and is
    // marked with Base -1. Its prices are cleared because the components are priced instead,
    // unless PREZZOBASE keeps the price on the kit.
    if (movimenta) {
        F(mov, "Base").SetAsInteger(-1);
        F(mov, "CodiceArticolo").SetAsInteger(0);
        F(mov, "CodiceProdotto").SetAsInteger(0);
        if (!prezzoBase)
            for (const char *name : {"UnitarioIE", "UnitarioIC", "Sc1", "Sc2", "Sc3", "Sc4",
                                     "ValoreOmaggioIE", "ValoreOmaggioIC"})
                F(mov, name).SetAsFloat(0);
    }
    mov.Post();
    // Kits on the line, free ones included: 2 × 3 plus 1 × 1 free makes 7, and a component with 2
    // pieces per kit gets 14.
    const double quantita = F(mov, "Colli").AsFloat() * F(mov, "Confezione").AsFloat() +
                            F(mov, "ColliOmaggio").AsFloat() * F(mov, "ConfezioneOmaggio").AsFloat();
    db::DisabledControls quiet(mov);
    const auto testo = [&mov](const QString &descrizione) {
        mov.Append();
        F(mov, "CodiceArticolo").SetAsInteger(0);
        F(mov, "CodiceProdotto").SetAsInteger(0);
        F(mov, "Descrizione").SetAsString(descrizione);
        F(mov, "Colli").SetAsInteger(0);
        F(mov, "Confezione").SetAsFloat(0);
        mov.Post();
    };
    testo(QStringLiteral("Contenente i seguenti prodotti:"));
    const QList<QVariantHash> componenti = LeggiRighe(
        m_main,
        QStringLiteral("select d.componente, d.cod_alt, d.pezzi, a.id_art, a.cod_rep, a.cod_mis, a.descriz "
                       "from distinta d join articoli a on a.cod_art=d.componente where d.cod_art=? "
                       "order by d.cod_art, d.componente, d.cod_alt"),
        {codiceArticolo});
    for (const QVariantHash &c : componenti) {
        mov.Append();
        if (movimenta) {
            F(mov, "CodiceArticolo").SetAsInteger(c.value(QStringLiteral("COMPONENTE")).toInt());
            F(mov, "CodiceProdotto").SetAsInteger(c.value(QStringLiteral("COD_ALT")).toInt());
        } else {
            // The component is then purely descriptive: without codes the price rules below are
            // skipped and the price stays with the kit's line.
            F(mov, "CodiceArticolo").SetAsInteger(0);
            F(mov, "CodiceProdotto").SetAsInteger(0);
        }
        F(mov, "Interno").SetAsString(Testo(c, "ID_ART"));
        F(mov, "Cod_Rep").SetValue(c.value(QStringLiteral("COD_REP")));
        F(mov, "Cod_Mis").SetValue(c.value(QStringLiteral("COD_MIS")));
        F(mov, "Descrizione").SetAsString(Testo(c, "DESCRIZ"));
        F(mov, "Colli").SetAsInteger(1);
        F(mov, "Confezione").SetAsFloat(quantita * Numero(c, "PEZZI"));
        // The pieces per kit are kept beside the multiplied quantity.
        F(mov, "Qntbase").SetAsFloat(Numero(c, "PEZZI"));
        if (const auto reparto =
                LeggiRiga(m_main, QStringLiteral("select cod_iva, escludi from reparti where cod_rep=?"),
                          {c.value(QStringLiteral("COD_REP")).toInt()})) {
            ImpostaIva(reparto->value(QStringLiteral("COD_IVA")).toInt());
            F(mov, "Escludi").SetValue(reparto->value(QStringLiteral("ESCLUDI")));
        }
        if (movimenta && !prezzoBase) {
            // The rules read the article code from the current line, so they must follow the
            // assignments above. A document that is neither purchase nor sale gets no price from
            // them.
            if (documento.Acquisto())
                RegolaListiniFornitore(false);
            else if (documento.Vendita() && !RegolaVendiUltimo(true))
                RegolaListiniVendita();
        }
        // Works on the exceptions loaded for the kit's own line, as nothing reloads them between
        // components.
        if (!prezzoBase) RegolaEccezioni(0);
        // Ties the component to the kit through the kit's Rigo, which was read before the first
        // append moved the current line.
        F(mov, "Base").SetAsInteger(rigo);
        mov.Post();
    }
    // The current line is now this text; nothing here goes back to the kit's line.
    testo(QStringLiteral("* * * fine composizione * * *"));
}

// --- Commands over every line ---------------------------------------------------------------------

void Prezzi::RicalcolaPrezziCliente()
{
    // Reprices the lines for the document's customer. Lines without an article code, such as texts
    // and descriptive components, are left alone; the unit price is not cleared, so a line for
    // which no rule finds a price keeps its own.
    db::Table &mov = *m_tabelle.Mov;
    db::DisabledControls quiet(mov);
    const int totale = mov.RecordCount();
    int fatte = 0;
    for (mov.First(); !mov.Eof(); mov.Next()) {
        if (Avanzamento) Avanzamento(++fatte, totale);
        const int codiceArticolo = F(mov, "CodiceArticolo").AsInteger();
        if (codiceArticolo == 0) continue;
        const auto codice = LeggiRiga(m_main, QStringLiteral("select cod_for from listfor where cod_alt=?"),
                                      {F(mov, "CodiceProdotto").AsInteger()});
        const int riferimento = codice ? Intero(codice->value(QStringLiteral("COD_FOR"))) : 0;
        mov.Edit();
        if (documento.soggetto > 0) EccezioniAperte(riferimento);
        // Cleared first because the list rule writes just Sc1 and Sc2: discounts 3 and 4 and the
        // ValoreOmaggio amounts of the previous customer would survive.
        for (const char *name : {"Sc1", "Sc2", "Sc3", "Sc4", "ValoreOmaggioIC", "ValoreOmaggioIE"})
            F(mov, name).SetAsFloat(0);
        listinoInUso = documento.listinoCorrente;
        if (!RegolaVendiUltimo(false)) RegolaListiniVendita();
        RegolaEccezioni(riferimento);
        mov.Post();
    }
}

void Prezzi::RicalcolaPrezziFornitore()
{
    // Runs the purchase rules in the same order as LavorazioneArticolo, here with the money
    // discounts of the supplier's lists. Exceptions, the official price and a fresh last cost are
    // not part of it: FallBackPrezzoZero uses the UltimoPrezzo already on the line.
    db::Table &mov = *m_tabelle.Mov;
    db::DisabledControls quiet(mov);
    const int totale = mov.RecordCount();
    int fatte = 0;
    for (mov.First(); !mov.Eof(); mov.Next()) {
        if (Avanzamento) Avanzamento(++fatte, totale);
        mov.Edit();
        const auto codice = LeggiRiga(m_main, QStringLiteral("select * from listfor where cod_alt=?"),
                                      {F(mov, "CodiceProdotto").AsInteger()});
        RegolaCodiceFornitore(codice.has_value(), codice.value_or(QVariantHash()));
        RegolaListiniFornitore(true);
        FallBackPrezzoZero();
        mov.Post();
    }
}

// Restates the lines in whole packages of the article's current size, rounding up: 2 × 5 with a
// package of 4 becomes 3 × 4, so the total goes from 10 to 12. Prices are not recalculated.
void Prezzi::AdeguaQuantitaConfezione()
{
    db::Table &mov = *m_tabelle.Mov;
    db::DisabledControls quiet(mov);
    for (mov.First(); !mov.Eof(); mov.Next()) {
        const int codiceArticolo = F(mov, "CodiceArticolo").AsInteger();
        if (codiceArticolo <= 0) continue;
        const QVariant confezione = m_main.SelectValue(
            QStringLiteral("select confezione from articoli where cod_art=?"), {codiceArticolo});
        // An article no longer in the table has no package size, and its line stays as it is.
        if (!confezione.isValid()) continue;
        // Rounded before the count, so that Colli is computed with the same package size that is
        // then written to the line.
        const double p = RoundHalfEven(confezione.toDouble(), 4);
        const std::optional<int> colli =
            ColliInteri(F(mov, "Colli").AsFloat(), F(mov, "Confezione").AsFloat(), p);
        // A package size of 0 cannot be rounded up to: the line stays as it is.
        if (!colli) continue;
        mov.Edit();
        F(mov, "Colli").SetAsInteger(*colli);
        F(mov, "Confezione").SetAsFloat(p);
        mov.Post();
    }
}

} // namespace documents
