/*
 * Builds and runs the document search, then deletes or merges documents that the search listed.
 * ComponiRicerca turns the typed filters into a list statement and a total statement that share
 * their conditions and bound values, and ElencoDocumenti::Cerca runs both. Cerca loads the subject
 * maps before opening the list, and ApriRighe loads the article maps before opening the lines,
 * because the calculated-field handlers fill each row from those maps. The lines also depend on
 * the list's current row, which supplies their document, currency and template. A version text
 * read with each listed row lets EliminaDocumento and UnisciDocumenti refuse a document that has
 * changed since.
 */
#include "orders/RicercaDocumenti.h"

#include "app/Cancellazioni.h"
#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/BolleFatturate.h"
#include "orders/Icone.h"
#include "platform/core/Italian.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Posting.h"

#include <QSqlQuery>

namespace orders {

namespace {

// A document's version over the header `f`: every row the server rewrites gets the number of the
// transaction that wrote it, so editing, merging or deleting any of its rows changes this text.
const QString kVersione = QStringLiteral(
    "(f.rdb$record_version||'/'||(SELECT r2.rdb$record_version FROM registro r2 WHERE "
    "r2.protocollo=f.protocollo)||'/'||(SELECT COUNT(*)||'/'||COALESCE(MAX(m2.rdb$record_version),0) "
    "FROM magazzino m2 WHERE m2.serieprima=f.serieprima))");

// The text relies on the aliases r, p and f that ComponiRicerca gives its tables. VERSIONE joins
// four numbers: a header at 120, a registration at 118 and three stock lines whose newest is 125
// give "120/118/3/125". The line count is there because deleting an older line would leave the
// maximum as it was.
const QString kSelectLista =
    QStringLiteral(
        "SELECT r.divisa,r.generale,f.tipodoc,f.imponibile,f.imposta, "
        "f.esenti,p.dare,p.avere,f.prestazione,f.numdoc,f.datadoc,p.importo,p.cod_sub,f.serieprima,f."
        "documento,"
        "f.inoltrato,f.riferimentobolle,p.protocollo,f.serie,p.cod_mas,f.riferimentofattura,f.contrassegno,"
        "f.internet,f.scheda,f.puntovendita,f.datarit,f.tracciabilita,f.destinazionecitta,"
        "f.destinazioneindirizzo,f.spesa1,f.operatore,") +
    kVersione + QStringLiteral(" AS VERSIONE");

QString Testo(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

} // namespace

// A dot is always taken as a thousands separator and a comma as the decimal mark: "1.234,56"
// becomes "1234.56" and reads as 1234.56, while "12.50" becomes "1250". The dots must go before
// the comma is replaced, otherwise the new decimal point would be removed too. Empty text gives
// nothing, not zero.
std::optional<double> LeggiImporto(const QString &testo)
{
    QString pulito = testo.trimmed();
    pulito.remove(QLatin1Char('.'));
    pulito.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double valore = pulito.toDouble(&ok);
    if (!ok) return std::nullopt;
    return valore;
}

// Because bad text gives 0 rather than an error, a filter typed as "abc" still adds its condition
// and searches for the value 0.
int LeggiIntero(const QString &testo)
{
    bool ok = false;
    const int valore = testo.trimmed().toInt(&ok);
    return ok ? valore : 0;
}

// Each filter adds its condition and its bound value in the same branch, so the parameter list
// matches the names in the text. The conditions go into both statements, which keeps the total on
// the same selection as the list; a new filter that needs another table must add it to both FROM
// texts.
ComandiRicerca ComponiRicerca(const FiltriDocumenti &f, int mastro)
{
    ComandiRicerca c;
    QString from = QStringLiteral("FROM registro r,primanota p,fatture f");
    QString fromTotale = QStringLiteral("FROM registro r,primanota p,fatture f,divise d");
    QString where;
    // With a subject, the journal line is matched on its ledger and sub-account; without one, the
    // header is matched on the subject kind. SOGG therefore carries a ledger number in the first
    // case and text such as "Clienti" in the second, and `mastro` is ignored in the second.
    if (f.codice > 0) {
        where = QStringLiteral("WHERE R.protocollo=p.protocollo AND f.serieprima=p.serieprima AND "
                               "p.cod_mas=:SOGG AND p.Cod_Sub=:CODSUB");
        c.parametri << qMakePair(QStringLiteral("SOGG"), QVariant(mastro))
                    << qMakePair(QStringLiteral("CODSUB"), QVariant(f.codice));
    } else {
        where = QStringLiteral(
            "WHERE R.protocollo = p.protocollo AND f.serieprima=p.serieprima AND f.soggetto=:SOGG");
        c.parametri << qMakePair(QStringLiteral("SOGG"), QVariant(f.soggetto));
    }
    if (!f.numero.trimmed().isEmpty()) {
        where += QStringLiteral(" AND f.NumDoc=:NUMDOC");
        c.parametri << qMakePair(QStringLiteral("NUMDOC"), QVariant(LeggiIntero(f.numero)));
    }
    if (!f.serie.isEmpty()) {
        where += QStringLiteral(" AND f.Serie=:SERIE");
        c.parametri << qMakePair(QStringLiteral("SERIE"), QVariant(f.serie));
    }
    // The test is on the trimmed text, so a field holding only spaces does not filter, whereas "0"
    // looks for documents with a total of zero.
    if (!f.importo.trimmed().isEmpty()) {
        // An amount that is not a number matches no document.
        const std::optional<double> importo = LeggiImporto(f.importo);
        where += QStringLiteral(" AND f.totale=:IMPORTO");
        c.parametri << qMakePair(QStringLiteral("IMPORTO"),
                                 importo ? QVariant(*importo) : QVariant(-0.000001));
    }
    // Any other value, such as the default "Qualsiasi", adds no condition.
    if (f.canale == QLatin1String("Tradizionale"))
        // A document that never went through the web shop has no Internet mark at all.
        where += QStringLiteral(" AND COALESCE(f.Internet,'')<>'S'");
    else if (f.canale == QLatin1String("Internet"))
        where += QStringLiteral(" AND f.Internet='S'");
    // Either flag needs the template table, and it is joined once even when both are set. The join
    // alone already narrows the result, since a document whose DOCUMENTO has no row in modelli
    // drops out; that is the whole effect of soloModelli.
    if (f.bloccoMag || f.soloModelli) {
        from += QStringLiteral(",modelli m");
        fromTotale += QStringLiteral(",modelli m");
        where += QStringLiteral(" AND f.documento=m.codice");
        if (f.bloccoMag) where += QStringLiteral(" AND m.riservato<>'S'");
    }
    if (!f.tipoDoc.isEmpty()) {
        where += QStringLiteral(" and f.tipodoc=:TIPODOC");
        c.parametri << qMakePair(QStringLiteral("TIPODOC"), QVariant(f.tipoDoc));
    }
    // Both ends are included, so the same date in `dal` and `al` selects that single day.
    if (f.periodo) {
        where += QStringLiteral(" AND f.datadoc>=:inizio AND f.datadoc<=:fine");
        c.parametri << qMakePair(QStringLiteral("inizio"), QVariant(f.dal))
                    << qMakePair(QStringLiteral("fine"), QVariant(f.al));
    }
    // EXISTS is used instead of a join so that a document with several lines in the warehouse is
    // not repeated in the list or added several times to the total.
    if (!f.magazzino.trimmed().isEmpty()) {
        where += QStringLiteral(" and exists(select u.magazzino from magazzino u where "
                                "u.serieprima=f.serieprima and u.magazzino=:MAG)");
        c.parametri << qMakePair(QStringLiteral("MAG"), QVariant(LeggiIntero(f.magazzino)));
    }
    c.lista = {kSelectLista, from, where, QStringLiteral("ORDER BY datadoc,numdoc")};
    // Each total is multiplied by its currency's rate before summing: 100 at rate 1 and 200 at
    // rate 0.5 give 200.00. With a document kind the statement is grouped, and as the conditions
    // fix that kind it returns one row at most, or none when nothing matches. Ungrouped, the sum
    // always returns one row, which is NULL when nothing matches.
    c.totale = {
        f.tipoDoc.isEmpty()
            ? QStringLiteral("SELECT CAST(SUM((f.totale*d.cambio)) as numeric(14,2)) AS totale")
            : QStringLiteral("SELECT f.tipodoc,CAST(SUM((f.totale*d.cambio)) as numeric(14,2)) AS totale"),
        fromTotale, where + QStringLiteral(" AND d.div=r.divisa"),
        f.tipoDoc.isEmpty() ? QStringLiteral(" ") : QStringLiteral("GROUP BY tipodoc")};
    return c;
}

// The widths of the list's columns that show the subject.
constexpr int kNominativo = 40, kCodice = 10, kLocalita = 80, kAggiuntiva = 40, kDestinazione = 40;

// Sets up the statements, calculated fields and handlers without opening a query. The three
// queries are held by reference and must outlive this object's use of them. The handlers capture
// `this`, so the object must stay alive and in place for as long as the queries can calculate
// rows.
ElencoDocumenti::ElencoDocumenti(TDati &dati, db::Query &lista, db::Query &totale, db::Query &righe)
    : m_dati(dati), m_lista(lista), m_totale(totale), m_righe(righe)
{
    // Code 0 selects the branch without a subject, so the ledger passed here is not used. Cerca
    // replaces this statement and fills in its parameters before opening the list.
    const ComandiRicerca iniziale = ComponiRicerca(FiltriDocumenti{}, 0);
    m_lista.SetSQL(iniziale.lista);
    for (const char *name : {"NDare", "NAvere", "NImponibile", "NImposta", "NEsenti", "NContrassegno"})
        m_dati.Display(m_lista.AddCalcField(QLatin1String(name), db::FieldType::Float));
    m_lista.AddCalcField(QStringLiteral("Descrizione"), db::FieldType::String, 40);
    m_lista.AddCalcField(QStringLiteral("Numero"), db::FieldType::String, 12);
    m_lista.AddCalcField(QStringLiteral("Estremi"), db::FieldType::String, 100);
    m_lista.AddCalcField(QStringLiteral("Nominativo"), db::FieldType::String, kNominativo);
    m_lista.AddCalcField(QStringLiteral("Codice"), db::FieldType::String, kCodice);
    // The width of 3 has no named constant; CaricaSoggetti cuts ESTREMI to the same length, so
    // change the two together.
    m_lista.AddCalcField(QStringLiteral("Posizione"), db::FieldType::String, 3);
    m_lista.AddCalcField(QStringLiteral("Localita"), db::FieldType::String, kLocalita);
    m_lista.AddCalcField(QStringLiteral("Aggiuntiva"), db::FieldType::String, kAggiuntiva);
    m_lista.AddCalcField(QStringLiteral("Affiliato"), db::FieldType::SmallInt);
    m_lista.AddCalcField(QStringLiteral("Destinazione"), db::FieldType::String, kDestinazione);
    m_dati.Display(m_lista.AddCalcField(QStringLiteral("Saldo"), db::FieldType::Float));
    CampoIcone(m_lista, QStringLiteral("Icone0"));
    CampoIcone(m_lista, QStringLiteral("Icone1"));
    m_lista.OnCalcFields = [this](db::Dataset &ds) { CalcolaDocumento(ds); };

    // Discounts apply one after another, each on what the previous one left, and the value of the
    // free goods is subtracted last. For 2 packs of 5 at 10.00 with discounts of 10 and 5 and free
    // goods worth 3, `valore` goes 100, 90, 85.50 and ends at 82.50. Quantity counts paid and free
    // pieces together, while `paga` and `omaggio` keep them apart.
    m_righe.SetSQL(QStringList{
        QStringLiteral(
            "select "
            "codicearticolo,codiceprodotto,rigolibero,(colli*confezione+colliomaggio*confezioneomaggio) as "
            "quantita,serieprima,note,seriemag,rifdoc,evaso,unitarioie,unitarioic,(colli*confezione) as "
            "paga,(colliomaggio*confezioneomaggio) as "
            "omaggio,disponibile,colli,confezione,colliomaggio,confezioneomaggio,(((((((colli*confezione*"
            "unitarioie)*(1-sc1/100))*(1-sc2/100))*(1-sc3/100))*(1-sc4/100))-valoreomaggioie)) as "
            "valore,sc1,sc2,sc3,sc4,provv,extra,magazzino,valoreomaggioie"),
        QStringLiteral("from magazzino"), QStringLiteral("where serieprima=:serieprima"),
        QStringLiteral("order by seriemag")});
    m_righe.AddCalcField(QStringLiteral("Descrizione"), db::FieldType::String, 40);
    m_righe.AddCalcField(QStringLiteral("Codice"), db::FieldType::String, 20);
    m_righe.AddCalcField(QStringLiteral("Prodotto"), db::FieldType::String, 20);
    m_righe.AddCalcField(QStringLiteral("Eliminato"), db::FieldType::String, 1);
    m_righe.AddCalcField(QStringLiteral("Presente"), db::FieldType::String, 1);
    m_righe.AddCalcField(QStringLiteral("Presa"), db::FieldType::Float);
    m_righe.AddCalcField(QStringLiteral("Giacenza"), db::FieldType::Float);
    for (const char *name : {"NUnitarioIE", "NUnitarioIC", "NValore"})
        m_dati.Display(m_righe.AddCalcField(QLatin1String(name), db::FieldType::Float));
    for (const char *name : {"Icone0", "Icone1", "Icone2"})
        CampoIcone(m_righe, QLatin1String(name));
    m_righe.OnCalcFields = [this](db::Dataset &ds) { CalcolaRiga(ds); };
}

// When several ledgers share the same FONTE, the one with the lowest COD_MAS is taken, so the
// answer does not depend on row order.
int ElencoDocumenti::Mastro(const QString &soggetto)
{
    return m_dati.Database2
        ->SelectValue(QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = ? ORDER BY COD_MAS"),
                      {soggetto})
        .toInt();
}

// Reads the whole subject table in one pass and keys it by COD_CLI. It works from m_filtri, so
// Cerca has to store the new filters before calling it. Only fixed table and column names are
// placed into the text.
void ElencoDocumenti::CaricaSoggetti()
{
    m_soggetti.clear();
    m_destinazioni.clear();
    const bool clienti = m_filtri.soggetto == QLatin1String("Clienti");
    const QString tabella = clienti ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITORI");
    // Suppliers get a typed NULL in place of AFFILIATO, so column 7 exists for both tables and the
    // reading loop needs no second form.
    const QString affiliato = clienti ? QStringLiteral("AFFILIATO") : QStringLiteral("CAST(NULL AS INTEGER)");
    QSqlQuery q = m_dati.Database2->Run(
        QStringLiteral(
            "SELECT COD_CLI, NOMINATIVO, ID_CLI, ESTREMI, INDIRIZZO, CITTA, AGGIUNTIVA, %1 FROM %2")
            .arg(affiliato, tabella));
    const QVariant affiliatoVendita = app::SettingValue(QStringLiteral("AffiliatoVendita"));
    while (db::Avanti(q)) {
        Soggetto s;
        // The list's columns are narrower than the subject's own: they show what fits.
        s.nominativo = Testo(q.value(1)).left(kNominativo);
        s.codice = Testo(q.value(2)).left(kCodice);
        s.estremi = Testo(q.value(3)).left(3);
        s.localita = QString(Testo(q.value(4)) + QLatin1Char(' ') + Testo(q.value(5))).left(kLocalita);
        s.aggiuntiva = Testo(q.value(6)).left(kAggiuntiva);
        // A subject without its own value takes the general AffiliatoVendita setting; for
        // suppliers that is every row.
        s.affiliato = q.value(7).isNull() ? affiliatoVendita : q.value(7);
        m_soggetti.insert(q.value(0).toInt(), s);
    }
    q.finish();
    // Only customers have destinations here. For suppliers the map stays empty, having been
    // cleared above, so none survive from an earlier customer search.
    if (!clienti) return;
    QSqlQuery d =
        m_dati.Database2->Run(QStringLiteral("SELECT COD_CLI, ID_CLI, NOMINATIVO FROM DESTINAZIONI"));
    // A destination's code is unique only together with its customer, hence the joined key:
    // customer 12 with destination "3" is stored under "12|3". CalcolaDocumento must build the key
    // in the same way.
    while (db::Avanti(d))
        m_destinazioni.insert(d.value(0).toString() + QLatin1Char('|') + Testo(d.value(1)),
                              Testo(d.value(2)).left(kDestinazione));
}

// Fills two maps: product data by COD_ALT and the article's own code by COD_ART. Both are cleared
// first, so entries deleted from the tables do not linger.
void ElencoDocumenti::CaricaCodici()
{
    m_codici.clear();
    m_articoli.clear();
    QSqlQuery q = m_dati.Database2->Run(
        QStringLiteral("SELECT COD_ALT, ID_FOR, ELIMINATO, FLAGPRESENTE, UNITAPRESA FROM LISTFOR"));
    while (db::Avanti(q))
        m_codici.insert(q.value(0).toInt(),
                        Codice{Testo(q.value(1)), Testo(q.value(2)), Testo(q.value(3)), q.value(4)});
    q.finish();
    QSqlQuery a = m_dati.Database2->Run(QStringLiteral("SELECT COD_ART, ID_ART FROM ARTICOLI"));
    while (db::Avanti(a))
        m_articoli.insert(a.value(0).toInt(), Testo(a.value(1)));
    // Set last, so that if a read throws, the flag stays false and the next ApriRighe loads the
    // maps again.
    m_codiciCaricati = true;
}

// The order matters: the queries are closed before their SQL changes, and the filters and subject
// maps are in place before the list opens and its handler reads them. A second search replaces
// everything the first one left.
void ElencoDocumenti::Cerca(const FiltriDocumenti &filtri)
{
    m_righe.Close();
    m_lista.Close();
    m_totale.Close();
    // A filter set on the previous result would otherwise go on hiding rows of the new one.
    m_lista.Filter = {};
    m_lista.SetFiltered(false);
    m_filtri = filtri;
    const int mastro = filtri.codice > 0 ? Mastro(filtri.soggetto) : 0;
    const ComandiRicerca comandi = ComponiRicerca(filtri, mastro);
    m_lista.SetSQL(comandi.lista);
    m_totale.SetSQL(comandi.totale);
    // Both statements contain every name in this list, so each value is set twice.
    for (const auto &[nome, valore] : comandi.parametri) {
        m_lista.ParamByName(nome).SetValue(valore);
        m_totale.ParamByName(nome).SetValue(valore);
    }
    CaricaSoggetti();
    // Article codes are only marked as out of date here. They are read when lines are first
    // opened, so a search whose lines are never viewed does not pay for them.
    m_codiciCaricati = false;
    m_lista.Open();
    m_totale.Open();
}

QString ElencoDocumenti::TotaleSelezione()
{
    if (!m_totale.Active()) return {};
    // The grouped form of the total has no row when nothing matches, and that case is shown as
    // zero. Before any search the method returns empty text instead.
    const double totale = m_totale.IsEmpty() ? 0.0 : m_totale.FieldByName(QStringLiteral("TOTALE")).AsFloat();
    return m_dati.Cambia3(app::Setting(QStringLiteral("Divisa")), divisa, totale);
}

// Must be called again whenever the list moves to another document, because the lines are bound to
// the SERIEPRIMA of the row that is current now.
void ElencoDocumenti::ApriRighe()
{
    m_righe.Close();
    if (!m_lista.Active() || m_lista.IsEmpty()) return;
    // The maps have to be filled before the lines open, since CalcolaRiga looks codes up in them.
    // Later calls within the same search reuse them.
    if (!m_codiciCaricati) CaricaCodici();
    m_righe.ParamByName(QStringLiteral("serieprima"))
        .SetAsInteger(m_lista.FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger());
    m_righe.Open();
}

// Runs for each list row and reads only that row, the maps, the settings and m_filtri. The order
// inside counts: the order value replaces a converted amount, and the icons use the balance
// calculated before them.
void ElencoDocumenti::CalcolaDocumento(db::Dataset &ds)
{
    auto campo = [&ds](const char *nome) -> db::Field & { return ds.FieldByName(QLatin1String(nome)); };
    // A row without a registration number has no document to describe, so its calculated fields
    // are left unset.
    if (campo("GENERALE").IsNull()) return;
    const QString tipo = campo("TIPODOC").AsString();
    const QString descrizione = campo("SCHEDA").IsYes() ? tipo + QStringLiteral(" - Scheda") : tipo;
    campo("Descrizione").SetAsString(descrizione);
    const QString da = campo("DIVISA").AsString();
    const struct {
        const char *origine, *destinazione;
    } importi[] = {{"DARE", "NDare"},       {"AVERE", "NAvere"},   {"IMPONIBILE", "NImponibile"},
                   {"IMPOSTA", "NImposta"}, {"ESENTI", "NEsenti"}, {"CONTRASSEGNO", "NContrassegno"}};
    for (const auto &importo : importi)
        campo(importo.destinazione).SetAsFloat(m_dati.Cambia(da, divisa, campo(importo.origine).AsFloat()));
    // Number and series are joined without a separator: 12 and "A" give "12A".
    const QString numero = campo("NUMDOC").AsString() + campo("SERIE").AsString();
    campo("Numero").SetAsString(numero);
    campo("Estremi").SetAsString(descrizione + QStringLiteral(" n. ") + numero + QStringLiteral(" del ") +
                                 campo("DATADOC").AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    const int codSub = campo("COD_SUB").AsInteger();
    // Without a sub-account, or when the subject is no longer in its table, the subject columns
    // stay unset and the document is still listed.
    if (codSub > 0) {
        const auto it = m_soggetti.constFind(codSub);
        if (it != m_soggetti.constEnd()) {
            campo("Nominativo").SetAsString(it->nominativo);
            campo("Codice").SetAsString(it->codice);
            campo("Posizione").SetAsString(it->estremi);
            campo("Localita").SetAsString(it->localita);
            campo("Aggiuntiva").SetAsString(it->aggiuntiva);
            // The value may come from the table or from the setting, so it goes through text to a
            // number; empty text gives 0.
            campo("Affiliato").SetValue(it->affiliato.toString().toInt());
        }
    }
    const QString documento = campo("DOCUMENTO").AsString();
    const QString impegno = app::Setting(QStringLiteral("ModelloImp"));
    const QString ordine = app::Setting(QStringLiteral("ModelloOrd"));
    const bool clienti = m_filtri.soggetto == QLatin1String("Clienti");
    // The balance is asked for only on documents of the ModelloImp template, with side "A" for
    // customers and "D" for suppliers. The check for an empty setting stops documents with no
    // template from matching a setting that was never filled in.
    if (!impegno.isEmpty() && documento == impegno)
        campo("Saldo").SetAsFloat(m_dati
                                      .Credito(campo("COD_MAS").AsInteger(), codSub,
                                               clienti ? QStringLiteral("A") : QStringLiteral("D"))
                                      .ToDouble());
    // This has to follow the conversion loop, which has already written NImponibile from the
    // header; for these two templates the value of the order's lines takes its place.
    if ((!impegno.isEmpty() && documento == impegno) || (!ordine.isEmpty() && documento == ordine))
        campo("NImponibile").SetAsFloat(m_dati.ValoreOrdine(campo("SERIEPRIMA").AsInteger()).ToDouble());
    const ModelliOrdine modelli{impegno, ordine};
    for (int colonna : {0, 1})
        campo(colonna == 0 ? "Icone0" : "Icone1")
            .SetAsString(
                CodiceIcone(IconeDocumento(colonna, modelli, documento, campo("INOLTRATO").AsString(),
                                           campo("INTERNET").AsString(), campo("Saldo").AsFloat())));
    const QString puntoVendita = campo("PUNTOVENDITA").AsString();
    if (!puntoVendita.isEmpty() && clienti)
        campo("Destinazione")
            .SetAsString(m_destinazioni.value(QString::number(codSub) + QLatin1Char('|') + puntoVendita));
}

// Depends on the list standing on the document these lines belong to: currency, template and
// article code column are read from the list's current row, not from the line.
void ElencoDocumenti::CalcolaRiga(db::Dataset &ds)
{
    auto campo = [&ds](const char *nome) -> db::Field & { return ds.FieldByName(QLatin1String(nome)); };
    if (campo("CODICEARTICOLO").IsNull()) return;
    const QString da = m_lista.Active() && !m_lista.IsEmpty()
                           ? m_lista.FieldByName(QStringLiteral("DIVISA")).AsString()
                           : QString();
    if (!da.isEmpty()) {
        campo("NUnitarioIE").SetAsFloat(m_dati.Cambia(da, divisa, campo("UNITARIOIE").AsFloat()));
        campo("NUnitarioIC").SetAsFloat(m_dati.Cambia(da, divisa, campo("UNITARIOIC").AsFloat()));
        campo("NValore").SetAsFloat(m_dati.Cambia(da, divisa, campo("VALORE").AsFloat()));
    }
    campo("Descrizione").SetAsString(campo("RIGOLIBERO").AsString());
    // One is the default unit; it is replaced below only when the product is found and has a value
    // of its own.
    campo("Presa").SetAsFloat(1);
    const auto it = m_codici.constFind(campo("CODICEPRODOTTO").AsInteger());
    if (it != m_codici.constEnd()) {
        campo("Prodotto").SetAsString(it->idFor);
        QString colonna;
        if (m_lista.Active() && !m_lista.IsEmpty()) {
            TDati::OpenShared(m_dati.Modelli);
            // The document's template decides which code the clerk sees: the product's when
            // COLONNACODICE is "Codice Prodotto", otherwise the article's.
            colonna = m_dati.Modelli
                          ->Lookup(QStringLiteral("CODICE"),
                                   m_lista.FieldByName(QStringLiteral("DOCUMENTO")).AsString(),
                                   QStringLiteral("COLONNACODICE"))
                          .toString();
        }
        campo("Codice").SetAsString(colonna == QLatin1String("Codice Prodotto")
                                        ? it->idFor
                                        : m_articoli.value(campo("CODICEARTICOLO").AsInteger()));
        campo("Eliminato").SetAsString(it->eliminato);
        campo("Presente").SetAsString(it->presente);
        if (!it->presa.isNull()) campo("Presa").SetAsFloat(it->presa.toDouble());
    }
    const QString impegno = app::Setting(QStringLiteral("ModelloImp"));
    const bool documentoImpegno = !impegno.isEmpty() && m_lista.Active() && !m_lista.IsEmpty() &&
                                  m_lista.FieldByName(QStringLiteral("DOCUMENTO")).AsString() == impegno;
    // Stock on hand is worked out only for lines of a ModelloImp document, and before the icons,
    // which take it as input.
    if (documentoImpegno) campo("Giacenza").SetAsFloat(m_dati.Giacenza(campo("CODICEARTICOLO").AsInteger()));
    const char *colonne[] = {"Icone0", "Icone1", "Icone2"};
    for (int colonna = 0; colonna < 3; ++colonna)
        campo(colonne[colonna])
            .SetAsString(CodiceIcone(IconeRiga(
                colonna, documentoImpegno, campo("Giacenza").AsFloat(), campo("CODICEARTICOLO").AsInteger(),
                campo("DISPONIBILE").AsString(), campo("NOTE").AsString(), campo("Eliminato").AsString())));
}

// Needs an open dataset standing on a row that has these six columns. The search list and
// ElencatoOra both provide them, with the version built by the same expression, so versions from
// either source can be compared.
DocumentoElencato Elencato(db::Dataset &lista)
{
    auto campo = [&lista](const char *nome) -> db::Field & { return lista.FieldByName(QLatin1String(nome)); };
    return {campo("SERIEPRIMA").AsInteger(), campo("PROTOCOLLO").AsInteger(), campo("VERSIONE").AsString(),
            campo("TIPODOC").AsString() + QStringLiteral(" nr. ") + campo("NUMDOC").AsString() +
                QStringLiteral(" del ") + FormatDate(campo("DATADOC").AsDate())};
}

// The version expression refers to the header as f, so the alias in this statement must not
// change. The result is a snapshot; the document can still change before it is claimed.
std::optional<DocumentoElencato> ElencatoOra(db::Database &main, int serieprima)
{
    db::Query riga(&main);
    riga.SetSQL(QStringList{QStringLiteral("SELECT f.SERIEPRIMA, f.PROTOCOLLO, ") + kVersione +
                            QStringLiteral(" AS VERSIONE, f.TIPODOC, f.NUMDOC, f.DATADOC FROM FATTURE f "
                                           "WHERE f.SERIEPRIMA = :serieprima")});
    riga.ParamByName(QStringLiteral("serieprima")).SetAsInteger(serieprima);
    riga.Open();
    if (riga.IsEmpty()) return std::nullopt;
    return Elencato(riga);
}

// The update matches only while both keys and the whole version text are still as listed. It also
// gives the header a new version, so the same listed copy no longer matches after its first claim.
void RivendicaDocumento(db::Database &main, const DocumentoElencato &documento)
{
    // Rewriting the header marks the document as changed for every list read before this
    // transaction commits.
    app::Rivendica(
        main,
        QStringLiteral("UPDATE FATTURE f SET f.SERIEPRIMA = f.SERIEPRIMA WHERE f.SERIEPRIMA = ? AND "
                       "f.PROTOCOLLO = ? AND ") +
            kVersione + QStringLiteral(" = ?"),
        {documento.serieprima, documento.protocollo, documento.versione}, 1,
        QStringLiteral("Il documento %1 è stato modificato o eliminato da un'altra postazione: "
                       "aggiornare la lista.")
            .arg(documento.nome));
}

void EliminaDocumento(TDati &dati, int protocollo, int generale,
                      const std::optional<DocumentoElencato> &elencato)
{
    db::Database &main = *dati.Database2;
    db::OwnTransaction transazione(main);
    // The claim comes before any deletion, because removing lines changes the count inside the
    // version and the document would then look altered. Without `elencato` nothing is compared and
    // the document is deleted as it stands.
    if (elencato) RivendicaDocumento(main, *elencato);
    documents::EliminaRigheRegistrazione(main, protocollo);
    // `protocollo` selects the rows removed above and `generale` the registration removed here, so
    // the caller must take both from the same registration.
    main.ExecSQL(QStringLiteral("DELETE FROM REGISTRO WHERE GENERALE = ?"), {generale});
    transazione.Commit();
}

void UnisciDocumenti(TDati &dati, const QList<DaUnire> &documenti)
{
    // With fewer than two documents there is nothing to merge, and the call returns without
    // claiming the one it may have received.
    if (documenti.size() < 2) return;
    db::Database &main = *dati.Database2;
    db::OwnTransaction transazione(main);
    // Every document is claimed before any line moves: each UNISCI changes the first document's
    // lines and so its version, and a later claim on it would fail. A document given twice is
    // refused for the same reason.
    for (const DaUnire &d : documenti)
        RivendicaDocumento(main, d);
    const int neo = documenti.first().serieprima;
    for (qsizetype i = 1; i < documenti.size(); ++i) {
        const DaUnire &d = documenti.at(i);
        // The lines move out before their old document is deleted further down, so the deletion
        // does not find them there.
        main.ExecSQL(QStringLiteral("EXECUTE PROCEDURE UNISCI ?, ?"), {d.serieprima, neo});
        // The delivery notes it invoiced, and the group package it came from, follow the document
        // that takes its lines.
        main.ExecSQL(QStringLiteral("UPDATE FATTURE SET RiferimentoFattura = ? WHERE RiferimentoFattura = ?"),
                     {neo, d.serieprima});
        main.ExecSQL(QStringLiteral("UPDATE PACCHETTI_RICEVUTI SET SERIEPRIMA = ? WHERE SERIEPRIMA = ?"),
                     {neo, d.serieprima});
        // Called while the registration still exists, ahead of both deletions.
        app::cancellazioni::PrimaDiEliminare(main, QStringLiteral("REGISTRO"), d.protocollo);
        main.ExecSQL(QStringLiteral("EXECUTE PROCEDURE ELIMINAPROTOCOLLO ?"), {d.protocollo});
        main.ExecSQL(QStringLiteral("DELETE FROM REGISTRO WHERE PROTOCOLLO = ?"), {d.protocollo});
    }
    // The single commit covers all the documents, so a failure on the third of three also undoes
    // the merge of the second.
    transazione.Commit();
}

} // namespace orders
