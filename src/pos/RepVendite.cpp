/*
 * Builds the five parts of the day-closing report: a page of totals, then summaries by department,
 * by family, of the best-selling articles and of those sold below cost. The totals page reads its
 * figures straight from the open sales window. The four summaries share a base that first asks for
 * the source matching the report code, which gives the grand total, the footer text and the row
 * limit. Each summary then hands over its SQL, lays out its columns, sets the number masks on them
 * and last of all binds the parameters and opens the query. Amounts use the session's display
 * format.
 */
#include "pos/RepVendite.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Elements.h"
#include "pos/Rapporto.h"
#include "printing/DataOpeners.h"
#include "printing/Intestazione.h"

namespace pos {

namespace {

constexpr double kRiga = 5;

// Falls back to a grouped two-decimal mask when the session has no display format, so an amount
// field is not given an empty mask.
QString FormatoImporti()
{
    const QString formato = app::CurrentSession().formats.display;
    return formato.isEmpty() ? QStringLiteral("###,###,##0.00") : formato;
}

// The footer of the page: the source's text, set when the report runs, since the print
// manager's own text is copied in after the form is made.
void PiedeAllaStampa(rep::Report &report, rep::Label *piede, const QString &testo)
{
    // With no text or no footer label the report keeps the hook it had, so the footer stays as the
    // form or the print manager left it.
    if (testo.isEmpty() || piede == nullptr) return;
    // The earlier hook is copied before being replaced and runs first in the new one. Without that
    // copy its work would be lost, and with the reverse order it could overwrite this footer text.
    // The label is captured as a bare pointer, so it must still exist when the report runs.
    rep::Hook prima = report.BeforePrint;
    report.BeforePrint = [prima, piede, testo](rep::PrintContext &contesto) {
        if (prima) prima(contesto);
        piede->SetText(testo);
    };
}

} // namespace

// Code 90 reads the window that is open at this moment; other codes go through the function held
// in FontiRiepilogo::Selezione. Either way a missing source ends in a db::Error whose message
// tells the user which window to open, so callers always get a filled result.
FonteRiepilogo FonteDelCodice(int codiceReport)
{
    if (codiceReport == 90) {
        TFRapporto *rapporto = RapportoAperto();
        if (rapporto == nullptr)
            throw db::Error(QStringLiteral("Aprire \"Rapporto del Venduto\" per stampare."));
        // The 21 is an exclusive limit: Apri subtracts one, so the best-seller list stops at 20
        // rows.
        return FonteRiepilogo{rapporto->Monitor().imponibile, rapporto->TestoChiusura(), 21};
    }
    if (!FontiRiepilogo::Selezione)
        throw db::Error(QStringLiteral("Aprire \"Selezione Movimenti Vendita\" per stampare."));
    return FontiRiepilogo::Selezione();
}

void RegisterSalesReports()
{
    // Makes a repeated call harmless: once code 90 is taken, nothing is registered again.
    if (app::IsRegistered(90)) return;
    app::RegisterReport(90, [](const app::ReportContext &context) {
        return printing::ReportComposito<TRepVGen, TRepVRep, TRepVFam, TRepVArt, TRepVCos>(
            context, QStringLiteral("Chiusura Giornata"));
    });
}

} // namespace pos

// Takes its figures from the open window whatever the report code is, unlike the summaries, which
// choose their source by code. It throws before building anything when that window is closed.
TRepVGen::TRepVGen(QObject *owner, const app::ReportContext &context) : printing::ReportForm(owner)
{
    pos::TFRapporto *rapporto = pos::RapportoAperto();
    if (rapporto == nullptr) throw db::Error(QStringLiteral("Aprire \"Rapporto del Venduto\" per stampare."));
    const QString chiusura = rapporto->TestoChiusura();
    QuickRep1.SetTitle(QStringLiteral("Chiusura Giornata"));
    QuickRep1.Description() = QStringList{QStringLiteral("Chiusura Giornata"), chiusura};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 10, 10, 10);
    // The page has only header, title and footer bands and no rows of data, so it must be allowed
    // to print when empty.
    QuickRep1.SetPrintIfEmpty(true);
    // Read after the paper size and margins are set, because the width of the bands' contents
    // depends on both.
    const double larghezza = QuickRep1.Page().BodyWidth();

    rep::Band &testata = QuickRep1.AddBand(rep::BandKind::PageHeader, 30);
    printing::TestataCarta(testata, larghezza);
    // The label is looked up by name after the header is drawn, and Find is tried before Get so
    // that a header without it leaves the pointer null.
    TestaPagina = QuickRep1.Find(QStringLiteral("TestaPagina"))
                      ? &QuickRep1.Get<rep::Label>(QStringLiteral("TestaPagina"))
                      : nullptr;
    if (TestaPagina) TestaPagina->SetText(context.headerText);

    // Room for the heading (14) and twelve lines of 5, 74 in all. The eleven captions run from 14
    // to 69, so one more line would still fit; beyond that the height must grow.
    rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 14 + 12 * pos::kRiga);
    auto &intestazione = titolo.Add<rep::Label>(QStringLiteral("Titolo"), 0, 0, larghezza, 8, chiusura);
    intestazione.GetFont().size = 12;
    intestazione.GetFont().bold = true;
    intestazione.SetAlignment(rep::Align::Center);
    const QStringList didascalie{QStringLiteral("Divisa"),
                                 QStringLiteral("Importo venduto"),
                                 QStringLiteral("Imponibile articoli"),
                                 QStringLiteral("Venduto a reparto"),
                                 QStringLiteral("Totale ricavi"),
                                 QStringLiteral("Referenze vendute"),
                                 QStringLiteral("Referenze non trovate"),
                                 QStringLiteral("% Articoli in offerta (valore)"),
                                 QStringLiteral("% Articoli in offerta (referenze)"),
                                 QStringLiteral("% Ricarica"),
                                 QStringLiteral("% Aliquota Media")};
    // Values pair with captions by position: the currency setting comes first, then the window's
    // figures, which must keep the order of the captions from "Importo venduto" on. A missing
    // figure prints blank, since value(i) gives an empty string past the end of the list.
    const QStringList valori =
        QStringList{app::Setting(QStringLiteral("Divisa"))} + rapporto->FigureMonitor();
    for (int i = 0; i < didascalie.size(); ++i) {
        const double alto = 14 + i * pos::kRiga;
        titolo.Add<rep::Label>(QStringLiteral("Didascalia%1").arg(i), 20, alto, 90, pos::kRiga,
                               didascalie.at(i));
        titolo.Add<rep::Label>(QStringLiteral("Valore%1").arg(i), 110, alto, 50, pos::kRiga, valori.value(i))
            .SetAlignment(rep::Align::Right);
    }

    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::PageFooter, 8);
    printing::PiedeCarta(piede, larghezza);
    PiediPagina = QuickRep1.Find(QStringLiteral("PiediPagina"))
                      ? &QuickRep1.Get<rep::Label>(QStringLiteral("PiediPagina"))
                      : nullptr;
    pos::PiedeAllaStampa(QuickRep1, PiediPagina, chiusura);
}

namespace {

// The query is created with the form's owner as its own and returned by reference, so the caller
// must not delete it.
db::Query &NuovaQuery(QObject *owner, const QString &sql)
{
    auto *query = new db::Query(Dati->Database3, owner);
    query->SetSQL(sql);
    return *query;
}

} // namespace

// The base form needs a query when it is constructed, so the query is made here, in the argument
// list, and passed on to the other constructor.
TRepVRiepilogo::TRepVRiepilogo(QObject *owner, const app::ReportContext &context, const QString &titolo,
                               const QString &sql, bool formatoImporti)
    : TRepVRiepilogo(owner, context, titolo, NuovaQuery(owner, sql), formatoImporti)
{
}

TRepVRiepilogo::TRepVRiepilogo(QObject *owner, const app::ReportContext &context, const QString &titolo,
                               db::Query &righe, bool formatoImporti)
    : TRepElenco(owner, titolo, righe, true), Query1(&righe), m_formatoImporti(formatoImporti)
{
    // Read once per form and kept, so the total, the limit and the footer all come from the same
    // reading. Apri relies on it, and an exception here stops the form from being built.
    Fonte = pos::FonteDelCodice(context.codiceReport);
    pos::PiedeAllaStampa(QuickRep1, PiediPagina, Fonte.piede);
}

// `limita` must be true exactly when the SQL was built with a limit, because only then does it
// contain the :lim parameter. Both parameters are bound before the query opens. A limit of 21
// binds 20, while 0 or less binds -1 and lists all rows.
void TRepVRiepilogo::Apri(bool limita)
{
    Query1->ParamByName(QStringLiteral("tot")).SetAsMoney(Fonte.totaleImponibile);
    // SQLite reads a negative limit as none.
    if (limita)
        Query1->ParamByName(QStringLiteral("lim"))
            .SetAsInteger(Fonte.limiteReferenze > 0 ? Fonte.limiteReferenze - 1 : -1);
    Query1->Open();
}

// The numbers are column positions counted from 0 in the SetColumns list, matching fields named
// Val0, Val1 and so on. SetColumns must therefore come first, and moving a column means changing
// these lists too. Percentages use the amount mask or a plain two-decimal one, as the form's flag
// says.
void TRepVRiepilogo::Maschere(const QList<int> &importi, const QList<int> &percentuali)
{
    for (int colonna : importi)
        QuickRep1.Get<rep::DataField>(QStringLiteral("Val%1").arg(colonna)).SetMask(pos::FormatoImporti());
    for (int colonna : percentuali)
        QuickRep1.Get<rep::DataField>(QStringLiteral("Val%1").arg(colonna))
            .SetMask(m_formatoImporti ? pos::FormatoImporti() : QStringLiteral("#####0.00"));
}

namespace {

// One row per value of the given column of cassa, largest sales first. The name is spliced into
// the text in two places, as a column cannot be a bound parameter, so pass only fixed names. With
// a total of 2000, a group of 500 gets perc 25; a zero total turns into null and then 0. Sales of
// 150 in vendutoc against a cost of 100 give ricavi 50 and percric 50, and a zero cost gives 0
// instead of a division by zero.
QString Raggruppati(const char *colonna)
{
    return QStringLiteral(
               "select %1, sum(venduto) as venduto, sum(costo) as costo, sum(referenze) as referenze, "
               "sum(vendutoc) as vendite, coalesce(sum(venduto) * 100.0 / nullif(:tot, 0), 0) as perc, "
               "sum(vendutoc) - sum(costo) as ricavi, case when sum(costo) = 0 then 0 else "
               "(sum(vendutoc) - sum(costo)) * 100.0 / sum(costo) end as percric from cassa "
               "group by %1 order by venduto desc")
        .arg(QString::fromLatin1(colonna));
}

// `dove` is a whole where clause or an empty string, placed in the SQL as it is. Positions are
// numbered after that filter and before the limit, in the same order as the output, so a filtered
// list still starts at 1 and a limited one shows the top places.
QString Articoli(const char *dove, bool limite)
{
    return QStringLiteral(
               "select row_number() over (order by venduto desc) as pos, codice, quantita, venduto, "
               "coalesce(venduto * 100.0 / nullif(:tot, 0), 0) as perc, vendutoc - costo as ricavi, "
               "case when costo = 0 then 0 else (vendutoc - costo) * 100.0 / costo end as percric, "
               "descrizione from plu %1 order by venduto desc%2")
        .arg(QString::fromLatin1(dove), limite ? QStringLiteral(" limit :lim") : QString());
}

} // namespace

TRepVRep::TRepVRep(QObject *owner, const app::ReportContext &context)
    : TRepVRiepilogo(owner, context, QStringLiteral("Riepilogo Reparti"), Raggruppati("reparto"), false)
{
    SetColumns({{QStringLiteral("Descrizione Reparto"), QStringLiteral("reparto"), 60},
                {QStringLiteral("% su Tot."), QStringLiteral("perc"), 16, true},
                {QStringLiteral("Imponibile Vendite"), QStringLiteral("venduto"), 34, true},
                {QStringLiteral("Ricavi"), QStringLiteral("ricavi"), 30, true},
                {QStringLiteral("% Ric."), QStringLiteral("percric"), 20, true},
                {QStringLiteral("Referenze"), QStringLiteral("referenze"), 20, true}});
    // Columns 2 and 3 are the sales and profit amounts, 1 and 4 the two percentages.
    Maschere({2, 3}, {1, 4});
    Apri();
}

// Same layout as the department summary, but grouped by family and with the percentages in the
// amount format.
TRepVFam::TRepVFam(QObject *owner, const app::ReportContext &context)
    : TRepVRiepilogo(owner, context, QStringLiteral("Riepilogo Famiglie"), Raggruppati("famiglia"), true)
{
    SetColumns({{QStringLiteral("Descrizione Famiglia"), QStringLiteral("famiglia"), 60},
                {QStringLiteral("% su Tot."), QStringLiteral("perc"), 16, true},
                {QStringLiteral("Imponibile Vendite"), QStringLiteral("venduto"), 34, true},
                {QStringLiteral("Ricavi"), QStringLiteral("ricavi"), 30, true},
                {QStringLiteral("% Ric."), QStringLiteral("percric"), 20, true},
                {QStringLiteral("Referenze"), QStringLiteral("referenze"), 20, true}});
    Maschere({2, 3}, {1, 4});
    Apri();
}

TRepVArt::TRepVArt(QObject *owner, const app::ReportContext &context)
    : TRepVRiepilogo(owner, context, QStringLiteral("Referenze più vendute"), Articoli("", true), false)
{
    SetColumns({{QStringLiteral("Pos"), QStringLiteral("pos"), 10, true},
                {QStringLiteral("Codice"), QStringLiteral("codice"), 25},
                {QStringLiteral("Quantità"), QStringLiteral("quantita"), 18, true},
                {QStringLiteral("Imponibile"), QStringLiteral("venduto"), 25, true},
                {QStringLiteral("% su Tot."), QStringLiteral("perc"), 16, true},
                {QStringLiteral("Ricavi"), QStringLiteral("ricavi"), 25, true},
                {QStringLiteral("% Ric."), QStringLiteral("percric"), 16, true},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("descrizione"), 41}});
    Maschere({3, 5}, {4, 6});
    // This SQL carries :lim, so the row limit has to be bound as well.
    Apri(true);
}

// Lists articles whose vendutoc is below cost, and also those with a cost of zero or less, which
// show 0 as percric when the cost is exactly zero. There is no row limit, so Apri is called
// without one.
TRepVCos::TRepVCos(QObject *owner, const app::ReportContext &context)
    : TRepVRiepilogo(owner, context, QStringLiteral("Referenze sotto costo"),
                     Articoli("where vendutoc < costo or costo <= 0", false), false)
{
    SetColumns({{QStringLiteral("Num."), QStringLiteral("pos"), 10, true},
                {QStringLiteral("Codice"), QStringLiteral("codice"), 25},
                {QStringLiteral("Quantità"), QStringLiteral("quantita"), 18, true},
                {QStringLiteral("Imponibile"), QStringLiteral("venduto"), 25, true},
                {QStringLiteral("% su Tot."), QStringLiteral("perc"), 16, true},
                {QStringLiteral("Ricavi"), QStringLiteral("ricavi"), 25, true},
                {QStringLiteral("% Ric."), QStringLiteral("percric"), 16, true},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("descrizione"), 41}});
    Maschere({3, 5}, {4, 6});
    Apri();
}
