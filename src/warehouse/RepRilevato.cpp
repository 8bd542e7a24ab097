/*
 * Prints the supplier statistics held in the table ordifor, as a sales list grouped by supplier or
 * as a wide comparison of purchases, sales and stock. The rows come from Database3, while
 * OnCalcFields completes each one with codes, prices and names read from Database2. Both
 * constructors need the statistics window to be open, since the order, supplier, weeks and options
 * are taken from it while the report is built. Righe adds the calculated fields before it opens
 * the query, so the layout code that follows works on an open dataset. Bands decide line by line
 * what to show through BeforePrint and OnMasterRecord.
 */
#include "warehouse/RepRilevato.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Promozioni.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "warehouse/Rilevato.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QSqlQuery>

#include <array>
#include <functional>

namespace {

constexpr double kLine = 4.5;
const QString kImporti = QStringLiteral("###,###,##0.00");

// Gives the open statistics window or stops with a message to the user. The constructors call it
// while working out the arguments for their base class, so without a window the failure comes
// before a query is created.
TFRilevato &Form()
{
    if (FRilevato == nullptr)
        throw db::Error(QStringLiteral("Aprire le statistiche del fornitore per stampare."));
    return *FRilevato;
}

// Ordifor with the columns the program looks up on the server for each row.
db::Query *Righe(const QString &ordine, const std::function<void(db::Query &)> &calcolati)
{
    // The callback adds fields and sets the handler between creation and Open, the only point
    // where both are possible. The query comes back open and without a parent; each constructor
    // then takes it over with setParent.
    auto *query = new db::Query(Dati->Database3, QStringLiteral("select * from ordifor ") + ordine);
    calcolati(*query);
    query->Open();
    return query;
}

// Turns the index of the window's order box into SQL. Index 2, and also -1 when nothing is
// selected, sorts by department and then description.
QString Ordine131(int scelta)
{
    switch (scelta) {
    case 0:
        return QStringLiteral("order by descriz");
    case 1:
        return QStringLiteral("order by id_art");
    default:
        return QStringLiteral("order by reparto,descriz");
    }
}

// The chosen supplier's own code of the article, else the article's code.
QString CodiceFornitore(int codArt, int fornitore, const QString &idArt)
{
    // With no supplier chosen there is no supplier code to look for, and the query is spared.
    if (fornitore <= 0) return idArt;
    // CachedRead returns a reference to a statement that is kept for reuse, and this runs for each
    // row. The value is therefore copied out first, and finish then releases the result so the
    // statement can run for the next article.
    QSqlQuery &q =
        Dati->Database2->CachedRead(QStringLiteral("select first 1 id_for from listfor where cod_art=? "
                                                   "and cod_for=? and id_for is not null and id_for<>''"));
    db::Exec(q, {codArt, fornitore});
    const QString codice = db::Avanti(q) ? q.value(0).toString() : idArt;
    q.finish();
    return codice;
}

// Gives the first seven characters of the name, short enough for the narrow supplier columns:
// Ferramenta becomes Ferrame. A code of 0 or less, or one that is not found, gives an empty text.
QString NomeFornitore(int codice)
{
    if (codice <= 0) return {};
    QSqlQuery &q =
        Dati->Database2->CachedRead(QStringLiteral("select nominativo from fornitori where cod_cli=?"));
    db::Exec(q, {codice});
    const QString nome = db::Avanti(q) ? q.value(0).toString().left(7) : QString();
    q.finish();
    return nome;
}

// The article's packs, VAT, sale price, running offer and markup over the last purchase cost
// (C): S = the price less its VAT, markup (S - C) / C * 100. A figure that is zero stays empty, so
// that it does not print.
void Listino131(db::Dataset &ds, int codArt, int listino)
{
    // Writes a field only when there is a non-zero number to write; otherwise the calculated field
    // keeps no value and its cell prints blank.
    const auto imposta = [&](const char *campo, const QVariant &valore) {
        if (valore.isValid() && !valore.isNull() && valore.toDouble() != 0)
            ds.FieldByName(QLatin1String(campo)).SetValue(valore);
    };
    // The left joins keep the article even when it has no department or VAT row: the packs are
    // still read, and the VAT rate becomes 0.
    QSqlQuery &articolo = Dati->Database2->CachedRead(
        QStringLiteral("select a.confezione,a.subimballo,i.ali_iva from articoli a left join reparti r on "
                       "r.cod_rep=a.cod_rep left join iva i on i.cod_iva=r.cod_iva where a.cod_art=?"));
    db::Exec(articolo, {codArt});
    double confezione = 0, sub = 0, iva = 0;
    if (db::Avanti(articolo)) {
        confezione = articolo.value(0).toDouble();
        sub = articolo.value(1).toDouble();
        iva = articolo.value(2).toDouble();
    }
    articolo.finish();
    imposta("CONF", confezione);
    // The inner pack is shown only when it differs from the pack, so with 12 and 12 just CONF is
    // filled.
    if (sub != confezione) imposta("SUB", sub);
    imposta("IVA", iva);
    // The ordinary sale price is the row with cod_per 0, as opposed to the promotional ones. It is
    // multiplied by the exchange rate of its currency; an article without a price in this list
    // counts as 0.
    QSqlQuery &prezzo = Dati->Database2->CachedRead(
        QStringLiteral("select (l.prezzoic*d.cambio) as prezzo from listcli l,divise d where l.listino=? and "
                       "l.cod_art=? and l.cod_per=0 and l.divisa=d.div"));
    db::Exec(prezzo, {listino, codArt});
    const double vendita = db::Avanti(prezzo) ? prezzo.value(0).toDouble() : 0;
    prezzo.finish();
    imposta("VEND", vendita);
    // Supplies both the SQL condition for a promotion running today and the values for its
    // placeholders; the two must be used together.
    const app::CondizioneSql inCorso = app::PromozioneInCorso(QStringLiteral("c"), QDate::currentDate());
    QSqlQuery &offerta = Dati->Database2->CachedRead(
        QStringLiteral(
            "select first 1 (l.prezzoic*d.cambio) as prezzo,c.inizio,c.fine,l.cod_per from listcli l,"
            "divise d,calendari c where l.listino=? and l.cod_art=? and l.divisa=d.div and "
            "l.cod_per=c.cod_per and ") +
        inCorso.testo + QStringLiteral(" order by c.inizio"));
    // Placeholders are filled by position: list and article come first because the condition's
    // text is appended after them.
    db::Exec(offerta, QVariantList{listino, codArt} + inCorso.parametri);
    // Of several running offers the query returns the one that began first. It counts only with a
    // cod_per above 0, and only then are its dates filled in.
    if (db::Avanti(offerta) && offerta.value(3).toInt() > 0) {
        imposta("OFFER", offerta.value(0));
        ds.FieldByName(QStringLiteral("INIZ")).SetValue(offerta.value(1).toDate());
        ds.FieldByName(QStringLiteral("FINE")).SetValue(offerta.value(2).toDate());
    }
    offerta.finish();
    // The cost is rounded to four decimals before the test, so a trace smaller than 0.00005 counts
    // as zero and is never used as a divisor.
    const double costo = app::RoundHalfAwayFromZero(ds.FieldByName(QStringLiteral("ULTFVAL")).AsFloat(), 4);
    if (costo != 0) {
        // With a price of 12.20 and VAT at 22 the net is 12.20 / 1.22 = 10.00; against a cost of
        // 8.00 the markup is (10 - 8) / 8 * 100 = 25. It uses the ordinary price, not the offer.
        const double netto = app::RoundHalfAwayFromZero(vendita / ((100 + iva) / 100), 4);
        imposta("RIC", (netto - costo) / costo * 100);
    }
}

// Adds the closing band that both reports use, 8 high with a rule along its top; the callers place
// their own totals in it.
rep::Band &Sommario(rep::Report &report)
{
    rep::Band &sommario = report.AddBand(rep::BandKind::Summary, 8);
    sommario.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    return sommario;
}

} // namespace

namespace warehouse {

// Anything below 2 gives the singular wording, 0 included; 4 gives "Ultime 4 settimane".
QString TestoSettimane(int settimane)
{
    return settimane < 2
               ? QStringLiteral("Ultima settimana")
               : QStringLiteral("Ultime ") + QString::number(settimane) + QStringLiteral(" settimane");
}

} // namespace warehouse

// Lists sales with one line per article under its supplier. The query is built and opened in the
// call to the base class, so the window must exist before the body starts; the body then adds the
// heading, groups, promotion line and total.
TRepRil::TRepRil(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Rilevazione Vendite Fornitori"),
                 *Righe(warehouse::OrdineOrdifor(Form().ComboBox1->currentIndex()),
                        [](db::Query &q) {
                            q.AddCalcField(QStringLiteral("CODICE"), db::FieldType::String, 20);
                            q.AddCalcField(QStringLiteral("EAN"), db::FieldType::String, 20);
                            // Read once, when the report is built: choosing another supplier in
                            // the window later does not change the codes in this report.
                            const int fornitore = Form().DBLookupComboBox1->KeyValue().toInt();
                            q.OnCalcFields = [fornitore](db::Dataset &ds) {
                                const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
                                ds.FieldByName(QStringLiteral("CODICE"))
                                    .SetAsString(
                                        CodiceFornitore(codArt, fornitore,
                                                        ds.FieldByName(QStringLiteral("ID_ART")).AsString()));
                                // The procedure is asked for the EAN type of code for this
                                // article. If it returns no row, the field is set to an empty
                                // text.
                                QSqlQuery &ean = Dati->Database2->CachedRead(
                                    QStringLiteral("execute procedure CODICEBARRE(?, ?)"));
                                db::Exec(ean, {codArt, QStringLiteral("EAN")});
                                ds.FieldByName(QStringLiteral("EAN"))
                                    .SetAsString(db::Avanti(ean) ? ean.value(0).toString() : QString());
                                ean.finish();
                            };
                        }),
                 true)
{
    // Righe left the query without a parent; this ties its life to the form.
    m_rows->Dataset().setParent(this);
    TFRilevato &form = Form();
    QuickRep1.Description() =
        QStringList{QStringLiteral("Rilevazione Venduto "), QStringLiteral("Fornitori")};
    QuickRep1.GetBand(rep::BandKind::PageHeader)
        ->Add<rep::Label>(QStringLiteral("Settimane"), 0, 16, 80, kLine,
                          warehouse::TestoSettimane(form.SpinEdit1->value()));
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("CODICE"), 22},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZ"), 46},
                {QString::fromUtf8("Quantità"), QStringLiteral("VENACQ"), 18, true},
                {QStringLiteral("Valore"), QStringLiteral("VENACV"), 20, true},
                {QStringLiteral("Conf."), QStringLiteral("VENACS"), 12, true},
                {QStringLiteral("S_Imb"), QStringLiteral("VENAPS"), 12, true},
                {QStringLiteral("Reparto"), QStringLiteral("REPARTO"), 18},
                {QStringLiteral("EAN"), QStringLiteral("EAN"), 28}});
    // Only these two columns get the amount format; the pack columns keep their plain numbers.
    for (const char *campo : {"VENACQ", "VENACV"})
        QuickRep1.Detail()->SetFieldMask(QLatin1String(campo), kImporti);
    // The supplier's name heads its articles.
    rep::Band &gruppo = QuickRep1.AddGroup(QStringLiteral("ULTFCOD"), 7).Header();
    gruppo.Add<rep::DataField>(QStringLiteral("Fornitore"), 0, 1, 120, kLine, QStringLiteral("ULTFCOD"))
        .GetFont()
        .bold = true;
    // A promotion under its article.
    rep::Band &promozione = QuickRep1.Detail()->AddChild(kLine + 1);
    // The promotion's name, then its two periods, each date a blank from the next text.
    const double sinistra = ColumnLeft(1);
    promozione.Add<rep::DataField>(QStringLiteral("Promozione"), sinistra, 0, 50, kLine,
                                   QStringLiteral("PROMOZIONE"));
    // Places one date of the promotion line and sets its format. The mask is set by field name, so
    // the field has to be added first.
    const auto data = [&](const QString &nome, double da, const QString &campo) {
        promozione.Add<rep::DataField>(nome, da, 0, 19, kLine, campo);
        promozione.SetFieldMask(campo, QStringLiteral("dd/mm/yyyy"));
    };
    // Measured from the description column, the name ends at 50, this caption runs from 51.5 to
    // 64.5 and its dates from 65.5 to 84.5 and 86 to 105. Sell Out follows at 106.5, with dates
    // from 123 to 142 and 143.5 to 162.5. Moving one piece means shifting those after it.
    promozione.Add<rep::Label>(QStringLiteral("SellIn"), sinistra + 51.5, 0, 13, kLine,
                               QStringLiteral("Sell In:"));
    data(QStringLiteral("SellInizio"), sinistra + 65.5, QStringLiteral("SELLINIZIO"));
    data(QStringLiteral("SellFine"), sinistra + 86, QStringLiteral("SELLFINE"));
    promozione.Add<rep::Label>(QStringLiteral("SellOut"), sinistra + 106.5, 0, 15, kLine,
                               QStringLiteral("Sell Out:"));
    data(QStringLiteral("Inizio"), sinistra + 123, QStringLiteral("INIZIO"));
    data(QStringLiteral("Fine"), sinistra + 143.5, QStringLiteral("FINE"));
    // Gives the promotion line the colour of the logo, to set it apart from the articles. The loop
    // must come after the last element is added, as later ones would keep the default colour.
    for (const auto &element : promozione.Elements())
        if (auto *testo = dynamic_cast<rep::TextElement *>(element.get()))
            testo->GetFont().color = Logo->GetFont().color;
    auto *righe = &m_rows->Dataset();
    // Evaluated on the current row of the dataset: an article whose PROMOZIONE is empty has no
    // second line at all.
    promozione.BeforePrint = [righe](rep::PrintContext &c) {
        c.printBand = !righe->FieldByName(QStringLiteral("PROMOZIONE")).AsString().isEmpty();
    };
    rep::Band &sommario = Sommario(QuickRep1);
    sommario.Add<rep::Label>(QStringLiteral("Totale"), 0, 1, 50, kLine, QStringLiteral("Totale periodo"))
        .GetFont()
        .bold = true;
    // Column 3 is Valore, so the sum stands beneath the figures it adds up.
    auto &somma = sommario.Add<rep::Expression>(QStringLiteral("SommaValore"), ColumnLeft(3), 1, 19, kLine,
                                                QStringLiteral("SUM(VENACV)"));
    somma.SetAlignment(rep::Align::Right);
    somma.SetMask(kImporti);
}

TRepRil::~TRepRil() = default;

// Builds the wide comparison for one supplier or category. The handler passed to Righe computes
// averages, stock and prices for each article; the body then lays out seventeen columns, a line of
// prices beneath each article, optional rows per deposit and the totals.
TRepOrdC::TRepOrdC(QObject *owner)
    : TRepElenco(
          owner, QStringLiteral("Statistiche Fornitore"),
          *Righe(
              Ordine131(Form().ComboBox1->currentIndex()),
              [](db::Query &q) {
                  for (const char *campo : {"CODICE", "FORNIT", "FORNITD"})
                      q.AddCalcField(QLatin1String(campo), db::FieldType::String, 20);
                  // These stay without a value unless the handler sets them, which is how missing
                  // figures remain blank on paper.
                  for (const char *campo : {"COSTOAC", "PREZZOMEDIO", "GIACENZA", "RESI", "CONF", "SUB",
                                            "IVA", "VEND", "OFFER", "RIC"})
                      q.AddCalcField(QLatin1String(campo), db::FieldType::Float);
                  for (const char *campo : {"INIZ", "FINE"})
                      q.AddCalcField(QLatin1String(campo), db::FieldType::Date);
                  // The price list, the supplier and the returns deposit are fixed here and
                  // captured by value, since the handler runs later and must not depend on what
                  // the window then shows.
                  const int listino = app::SettingValue(QStringLiteral("AffiliatoVendita")).toInt();
                  const int fornitore = Form().DBLookupComboBox1->KeyValue().toInt();
                  const int resi = Form().MagazzinoResi;
                  q.OnCalcFields = [fornitore, resi, listino](db::Dataset &ds) {
                      const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
                      const auto valore = [&](const char *c) {
                          return ds.FieldByName(QLatin1String(c)).AsFloat();
                      };
                      ds.FieldByName(QStringLiteral("CODICE"))
                          .SetAsString(CodiceFornitore(codArt, fornitore,
                                                       ds.FieldByName(QStringLiteral("ID_ART")).AsString()));
                      ds.FieldByName(QStringLiteral("FORNIT"))
                          .SetAsString(NomeFornitore(ds.FieldByName(QStringLiteral("ULTFFOR")).AsInteger()));
                      ds.FieldByName(QStringLiteral("FORNITD"))
                          .SetAsString(NomeFornitore(ds.FieldByName(QStringLiteral("ULTDFOR")).AsInteger()));
                      // Average cost is value over quantity: 250.00 for 100 pieces gives 2.50.
                      // With no quantity the field is left unset, which also avoids a division by
                      // zero.
                      if (valore("ACQACQ") != 0)
                          ds.FieldByName(QStringLiteral("COSTOAC"))
                              .SetAsFloat(valore("ACQACV") / valore("ACQACQ"));
                      // The average sale price for the chosen weeks follows the same rule, from
                      // the sales value and quantity.
                      if (valore("VENACQ") != 0)
                          ds.FieldByName(QStringLiteral("PREZZOMEDIO"))
                              .SetAsFloat(valore("VENACV") / valore("VENACQ"));
                      ds.FieldByName(QStringLiteral("GIACENZA")).SetAsFloat(Dati->Giacenza(codArt));
                      // Without a deposit set for returns, a number of 0 or less, the column stays
                      // empty instead of showing some other stock.
                      if (resi > 0)
                          ds.FieldByName(QStringLiteral("RESI")).SetAsFloat(Dati->GiacMagaz(codArt, resi));
                      // Adds packs, VAT, prices, offer and markup to the same row; it reads the
                      // last purchase cost from ULTFVAL.
                      Listino131(ds, codArt, listino);
                  };
              }),
          true, true)
{
    m_rows->Dataset().setParent(this);
    TFRilevato &form = Form();
    QuickRep1.Description() = QStringList{QStringLiteral("Statistiche Fornitore"), QString()};
    // The heading names the supplier if one is chosen, otherwise the category, so it tells which
    // selection the figures belong to.
    const QString chi = form.DBLookupComboBox1->KeyValue().toInt() > 0
                            ? form.DBLookupComboBox1->Text()
                            : QStringLiteral("Categoria: ") + form.DBLookupComboBox2->Text();
    rep::Band &testata = *QuickRep1.GetBand(rep::BandKind::PageHeader);
    testata.Add<rep::Label>(QStringLiteral("Fornitore"), 0, 16, 120, kLine, chi);
    // Starts at 170 and takes what is left of the body width, so the right-aligned text ends at
    // the page margin.
    testata
        .Add<rep::Label>(QStringLiteral("Periodo"), 170, 16, QuickRep1.Page().BodyWidth() - 170, kLine,
                         QStringLiteral("Periodo: Ultime ") + QString::number(form.SpinEdit1->value()) +
                             QStringLiteral(" settimane") +
                             (form.CheckBox2->isChecked() ? QStringLiteral(" (compreso ultima)") : QString()))
        .SetAlignment(rep::Align::Right);
    const QString corrente = QString::number(form.AnnoCorrente),
                  precedente = QString::number(form.AnnoPrecedente);
    // The positions of these columns matter further down: the group captions refer to them by
    // index, from ACQACQ at 2 to FORNITD at 14. A column inserted here shifts those indexes.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("CODICE"), 16},
                {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZ"), 32},
                {corrente + QStringLiteral(" Qnt"), QStringLiteral("ACQACQ"), 12, true},
                {QStringLiteral("Costo"), QStringLiteral("COSTOAC"), 12, true},
                {precedente + QStringLiteral(" Qnt"), QStringLiteral("ACQAPQ"), 15, true},
                {QStringLiteral("Periodo Qnt"), QStringLiteral("VENACQ"), 20, true},
                {QStringLiteral("Prz.M."), QStringLiteral("PREZZOMEDIO"), 12, true},
                {QStringLiteral("Data"), QStringLiteral("ULTFDATA"), 16},
                {QStringLiteral("Qnt"), QStringLiteral("ULTFQNT"), 11, true},
                {QStringLiteral("Costo"), QStringLiteral("ULTFVAL"), 12, true},
                {QStringLiteral("Fornit."), QStringLiteral("FORNIT"), 12},
                {QStringLiteral("Data"), QStringLiteral("ULTDDATA"), 16},
                {QStringLiteral("Qnt"), QStringLiteral("ULTDQNT"), 11, true},
                {QStringLiteral("Costo"), QStringLiteral("ULTDVAL"), 12, true},
                {QStringLiteral("Fornit."), QStringLiteral("FORNITD"), 12},
                {QStringLiteral("Giac."), QStringLiteral("GIACENZA"), 12, true},
                {QStringLiteral("Resi"), QStringLiteral("RESI"), 10, true}});
    rep::Band &dettaglio = *QuickRep1.Detail();
    for (const char *campo : {"ACQACQ", "COSTOAC", "ACQAPQ", "VENACQ", "PREZZOMEDIO", "ULTFQNT", "ULTFVAL",
                              "ULTDQNT", "ULTDVAL", "GIACENZA", "RESI"})
        dettaglio.SetFieldMask(QLatin1String(campo), QStringLiteral("#####0.00"));
    dettaglio.SetFieldMask(QStringLiteral("ULTFDATA"), QStringLiteral("dd/mm/yyyy"));
    dettaglio.SetFieldMask(QStringLiteral("ULTDDATA"), QStringLiteral("dd/mm/yyyy"));
    // A figure that is zero leaves its cells blank, decided anew on every line: the purchases of
    // each year and the sales with their average prices, the returns, and the last and the
    // alternative purchase, whose four cells follow their quantity.
    {
        // Each rule pairs a deciding field with the cells that depend on it. A row with ULTFQNT at
        // 0, for example, loses the date, quantity, cost and supplier of its last purchase
        // together.
        const QList<QPair<QString, QStringList>> regole{
            {QStringLiteral("ACQACQ"), {QStringLiteral("ACQACQ"), QStringLiteral("COSTOAC")}},
            {QStringLiteral("ACQAPQ"), {QStringLiteral("ACQAPQ")}},
            {QStringLiteral("VENACQ"), {QStringLiteral("VENACQ"), QStringLiteral("PREZZOMEDIO")}},
            {QStringLiteral("ULTFQNT"),
             {QStringLiteral("ULTFDATA"), QStringLiteral("ULTFQNT"), QStringLiteral("ULTFVAL"),
              QStringLiteral("FORNIT")}},
            {QStringLiteral("ULTDQNT"),
             {QStringLiteral("ULTDDATA"), QStringLiteral("ULTDQNT"), QStringLiteral("ULTDVAL"),
              QStringLiteral("FORNITD")}},
            {QStringLiteral("RESI"), {QStringLiteral("RESI")}}};
        // The field names are resolved to page elements once, while the report is built, so that
        // printing a line needs no search through the band. The pointers refer to elements owned
        // by the band.
        QList<QPair<QString, QList<rep::Element *>>> celle;
        for (const auto &[chiave, campi] : regole) {
            QList<rep::Element *> elementi;
            for (const auto &element : dettaglio.Elements())
                if (auto *campo = dynamic_cast<rep::DataField *>(element.get());
                    campo && campi.contains(campo->Field()))
                    elementi << campo;
            celle << qMakePair(chiave, elementi);
        }
        auto *righe = &m_rows->Dataset();
        // The same elements serve each line in turn, so visibility is set both ways; only hiding
        // them would leave the cells blank for the articles that follow.
        dettaglio.BeforePrint = [righe, celle](rep::PrintContext &) {
            for (const auto &[chiave, elementi] : celle) {
                const bool stampa = righe->FieldByName(chiave).AsFloat() != 0;
                for (rep::Element *e : elementi)
                    e->SetVisible(stampa);
            }
        };
    }
    // The groups' captions over their columns: the two purchase groups have the same four.
    rep::Band &didascalie = *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
    // The header grows by 4.5 and the existing captions move down by the same amount, which frees
    // a row at the top. The group captions are added after this loop, so they are not moved.
    didascalie.SetHeight(didascalie.Height() + 4.5);
    for (const auto &element : didascalie.Elements())
        element->SetTop(element->Top() + 4.5);
    const struct {
        const char *testo;
        int prima, dopo; // the group's first column and the one after its last
    } gruppi[] = {
        {"Acquisti", 2, 5}, {"Vendite", 5, 7}, {"Ultimo Acquisto", 7, 11}, {"Acquisto Alternativo", 11, 15}};
    for (const auto &g : gruppi) {
        const QString testo = QString::fromUtf8(g.testo);
        // A caption spans from its first column to 1 unit before the next group: Acquisti goes
        // from column 2 to just short of column 5. Spaces are removed from a copy to form the
        // element's name, as in GruppoUltimoAcquisto, while the printed text keeps them.
        auto &gruppo = didascalie.Add<rep::Label>(
            QStringLiteral("Gruppo") + QString(testo).remove(QLatin1Char(' ')), ColumnLeft(g.prima), 0.5,
            ColumnLeft(g.dopo) - ColumnLeft(g.prima) - 1, kLine, testo);
        gruppo.GetFont().bold = true;
        gruppo.SetAlignment(rep::Align::Center);
        gruppo.SetFrame(rep::Frame::Bottom());
    }
    // Small type lets the seventeen columns fit. The loop comes after the group captions, so it
    // covers them too; the bands added below set their own size.
    for (rep::Band *banda : {QuickRep1.GetBand(rep::BandKind::ColumnHeader), QuickRep1.Detail()})
        for (const auto &element : banda->Elements())
            if (auto *testo = dynamic_cast<rep::TextElement *>(element.get())) testo->GetFont().size = 7;
    // Packs, VAT, sale price, offer and markup on a second line under the article.
    rep::Band &prezzi = QuickRep1.Detail()->AddChild(kLine);
    // Moves right with each cell: the lambda holds it by reference, so the order of the calls is
    // the order on paper.
    double sinistra = ColumnLeft(1);
    const auto cella = [&](const QString &didascalia, const QString &campo, double largo,
                           const QString &maschera) {
        auto &label =
            prezzi.Add<rep::Label>(campo + QStringLiteral("Didascalia"), sinistra, 0, 10, kLine, didascalia);
        label.GetFont().size = 7;
        auto &valore = prezzi.Add<rep::DataField>(campo, sinistra + 10, 0, largo, kLine, campo);
        valore.GetFont().size = 7;
        valore.SetAlignment(rep::Align::Right);
        valore.SetMask(maschera);
        // A cell takes 10 for its caption, its own width and a gap of 2. CONF thus starts at 0,
        // SUB at 24, IVA at 48, VEND at 68, OFFER at 96, INIZ at 124, FINE at 152 and RIC at 180,
        // ending at 204 from the description column.
        sinistra += 10 + largo + 2;
    };
    const QString cifre = QStringLiteral("#####0.00");
    cella(QStringLiteral("Conf."), QStringLiteral("CONF"), 12, cifre);
    cella(QStringLiteral("Sub"), QStringLiteral("SUB"), 12, cifre);
    cella(QStringLiteral("Iva"), QStringLiteral("IVA"), 8, QStringLiteral("##0"));
    cella(QStringLiteral("Vend."), QStringLiteral("VEND"), 16, cifre);
    cella(QStringLiteral("Offer."), QStringLiteral("OFFER"), 16, cifre);
    cella(QStringLiteral("Iniz."), QStringLiteral("INIZ"), 16, QStringLiteral("dd/mm/yyyy"));
    cella(QStringLiteral("Fine"), QStringLiteral("FINE"), 16, QStringLiteral("dd/mm/yyyy"));
    cella(QStringLiteral("Ric%"), QStringLiteral("RIC"), 14, cifre);

    // "Stampa dettagli vendite": the window's sales of each article per deposit, with the stock there.
    if (form.CheckBox3->isChecked()) {
        // Kept in a member because the sub-detail holds only a pointer to it while the report
        // prints.
        m_depositi = std::make_unique<rep::TableSource>();
        rep::SubDetail &depositi = QuickRep1.AddSubDetail(m_depositi.get(), kLine);
        // Positions are offsets from the description column: the deposit takes 4 to 44, then the
        // figures 46 to 64, 66 to 84 and 86 to 104.
        const auto colonna = [&](const QString &campo, double sinistra, double largo, bool importo) {
            auto &c = depositi.Add<rep::DataField>(campo, ColumnLeft(1) + sinistra, 0, largo, kLine, campo);
            c.GetFont().size = 7;
            if (importo) {
                c.SetAlignment(rep::Align::Right);
                c.SetMask(QStringLiteral("#####0.00"));
            }
        };
        colonna(QStringLiteral("DEPOSITO"), 4, 40, false);
        colonna(QStringLiteral("QNT"), 46, 18, true);
        colonna(QStringLiteral("PREZZO"), 66, 18, true);
        colonna(QStringLiteral("GIACENZA"), 86, 18, true);
        // A copy of the range of weeks, so that the rows per deposit stay with the period the
        // window had when the report was built.
        const warehouse::FinestraSettimane finestra = form.Finestra;
        depositi.OnMasterRecord = [this, finestra](rep::DataSource &articolo) {
            const int codArt = articolo.Value(QStringLiteral("COD_ART")).toInt();
            // Year and rif are joined into one number, so 2023 with 52 gives 202352, below 202401,
            // and a range can cross the end of a year. The sums are multiplied by -1, so a total
            // of -12 shows as 12. Deposits without movements in the range give no row.
            QSqlQuery q = Dati->Database2->Run(
                QStringLiteral(
                    "select s.magazzino,d.magazzino,(sum(s.quantita)*-1) as qnt,"
                    "cast((sum(s.valore)*-1) as numeric(14,2)) as imp from settmov(?) s,depositi d "
                    "where (s.anno*100+s.rif)>=? and (s.anno*100+s.rif)<=? and s.magazzino=d.num_mag "
                    "group by s.magazzino,d.magazzino"),
                {codArt, finestra.inferiore, finestra.superiore});
            QList<QVariantMap> righe;
            while (db::Avanti(q)) {
                // The price is the average for the deposit: 30.00 over 12 pieces gives 2.50, and a
                // net quantity of 0 gives 0 instead of a division by zero.
                const double qnt = q.value(2).toDouble();
                righe << QVariantMap{
                    {QStringLiteral("DEPOSITO"), q.value(1)},
                    {QStringLiteral("QNT"), qnt},
                    {QStringLiteral("PREZZO"), qnt != 0 ? q.value(3).toDouble() / qnt : 0.0},
                    {QStringLiteral("GIACENZA"), Dati->GiacMagaz(codArt, q.value(0).toInt())}};
            }
            // Takes the place of the previous article's deposits; an empty list clears them.
            m_depositi->SetRows(righe);
        };
    }

    rep::Band &sommario = Sommario(QuickRep1);
    sommario
        .Add<rep::Label>(QStringLiteral("Totali"), 0, 1, 60, kLine,
                         QStringLiteral("Totali in ") + app::Setting(QStringLiteral("Divisa")))
        .GetFont()
        .bold = true;
    // The value fields summed here have no columns of their own, so the totals come from a
    // separate query. It reads the whole of ordifor, as Righe does, and so covers the same
    // articles.
    QSqlQuery totali =
        Dati->Database3->Run(QStringLiteral("select sum(acqacv),sum(acqapv),sum(venacv) from ordifor"));
    db::Avanti(totali);
    // Values, where the columns above hold quantities and prices: each total has its own words.
    const QString titoli[] = {QStringLiteral("Acquisti ") + corrente,
                              QStringLiteral("Acquisti ") + precedente, QStringLiteral("Vendite Periodo")};
    double dove = 62;
    // Index i links titoli with the columns of the query, so the order current year, previous
    // year, sales must be the same in both.
    for (int i = 0; i < 3; ++i) {
        sommario.Add<rep::Label>(QStringLiteral("TitoloTotale%1").arg(i), dove, 1, 26, kLine, titoli[i]);
        sommario
            .Add<rep::Label>(QStringLiteral("Totale%1").arg(i), dove + 27, 1, 24, kLine,
                             FormatFloat(kImporti, totali.value(i).toDouble()))
            .SetAlignment(rep::Align::Right);
        // Each total takes 27 for its caption, 24 for its figure and a gap of 6, so they start at
        // 62, 119 and 176.
        dove += 27 + 24 + 6;
    }
}

TRepOrdC::~TRepOrdC() = default;
