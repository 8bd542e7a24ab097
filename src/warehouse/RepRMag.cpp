/*
 * Prints the result of the stock movement search, either movement by movement or as one line per
 * article. Both reports run directly on the search window's own queries, so they show the rows the
 * user has already found and run no search of their own. Each constructor sets its columns and
 * then calls Completa, which adds the period line and the totals and finds the column captions by
 * index; it must therefore come after SetColumns. The analytic report can also fetch batch rows
 * for each movement while printing. The registered functions find the window by climbing from the
 * context's owner.
 */
#include "warehouse/RepRMag.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"
#include "warehouse/Magazzino.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

#include <tuple>

namespace {

constexpr double kLine = 4.5;

// Amounts follow the display format of the current session; an empty one falls back to two
// decimals with thousands separators.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

// The searched period under the heading, the period totals, each under
// its column (a field and the column's index); nothing is printed for an empty list.
void Completa(rep::Report &report, TRMagazzino &finestra, const QString &titolo, const QString &totali,
              const QList<QPair<QString, int>> &somme)
{
    report.SetPrintIfEmpty(false);
    // The period label takes the full body width, so that centring it centres it on the page.
    const double larghezza = report.Page().BodyWidth();
    rep::Band &titoloBand = report.AddBand(rep::BandKind::Title, 7);
    // The dates are read from the window's two edit boxes when the report is built, not from the
    // rows, so they are the limits typed and not the first and last movement found.
    auto &periodo =
        titoloBand.Add<rep::Label>(QStringLiteral("Periodo"), 0, 1, larghezza, kLine,
                                   QStringLiteral("Dal ") + printing::DataStampata(*finestra.MaskEdit1) +
                                       QStringLiteral(" al ") + printing::DataStampata(*finestra.MaskEdit2));
    periodo.SetAlignment(rep::Align::Center);
    report.Get<rep::Label>(QStringLiteral("Titolo")).SetText(titolo);

    rep::Band &sommario = report.AddBand(rep::BandKind::Summary, 8);
    sommario.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    sommario.Add<rep::Label>(QStringLiteral("TitoloTotali"), 0, 2, 40, kLine, totali).GetFont().bold = true;
    // The number in each pair is a zero-based column index, and Col5 is the caption of the sixth
    // column. The total copies that caption's left edge and width, so it stays aligned if column
    // widths change; if columns are added or reordered, the indexes passed in must change too.
    for (const auto &[campo, colonna] : somme) {
        const auto &titoloColonna = report.Get<rep::Label>(QStringLiteral("Col%1").arg(colonna));
        auto &somma =
            sommario.Add<rep::Expression>(QStringLiteral("Somma") + campo, titoloColonna.Left(), 2,
                                          titoloColonna.Width(), kLine, QStringLiteral("SUM(%1)").arg(campo));
        somma.SetAlignment(rep::Align::Right);
        // The comparison ignores case because field names reach this list in mixed spellings. Only
        // the amount takes the session's format; quantities keep a fixed two-decimal mask.
        somma.SetMask(campo.compare(QLatin1String("IMPORTO"), Qt::CaseInsensitive) == 0
                          ? FormatoDisplay()
                          : QStringLiteral("#####0.00"));
        somma.GetFont().bold = true;
    }
}

} // namespace

// Works on the window's Query1 and does not take it over: unlike a query made for a report, it
// stays the property of the search.
TRepRMag::TRepRMag(QObject *owner, TRMagazzino &finestra)
    : TRepElenco(owner, QStringLiteral("Elenco Articoli"), *finestra.Query1, true)
{
    QuickRep1.Description() =
        QStringList{QStringLiteral("Movimenti Magazzino"), QStringLiteral("Prospetto Analitico ")};
    // The date printed is the one the search's first column shows.
    const QString data =
        finestra.DataFattura->isChecked() ? QStringLiteral("DATADOC") : QStringLiteral("DATAREG");
    SetColumns({{QStringLiteral("Data"), data, 20},
                // A 13-digit EAN fits on one line at the smallest type.
                {QStringLiteral("Codice"), QStringLiteral("ID_FOR"), 20},
                {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZIONE"), 30},
                {QStringLiteral("Causale"), QStringLiteral("DES_MAG"), 20},
                {QStringLiteral("Nominativo"), QStringLiteral("Nominativo"), 30},
                {QStringLiteral("Carico"), QStringLiteral("Car"), 16, true},
                {QStringLiteral("Scarico"), QStringLiteral("Sca"), 16, true},
                {QStringLiteral("Valore"), QStringLiteral("IMPORTO"), 22, true},
                {QStringLiteral("Mag."), QStringLiteral("MAGAZZINO"), 16}});
    // Under the movement, when the line has them: the line's own text (the article as the document
    // wrote it) under code and description, the partner's second name under the partner's.
    rep::Band &riga = QuickRep1.Detail()->AddChild(kLine + 0.5);
    // The font of the description column, the third one, serves as the model for the extra rows
    // below, so that they look like the movement they belong to.
    const rep::Font &carattere = QuickRep1.Get<rep::DataField>(QStringLiteral("Val2")).GetFont();
    for (const auto &[campo, da, a] :
         {std::tuple{QStringLiteral("RIGOLIBERO"), 1, 3}, std::tuple{QStringLiteral("Aggiuntiva"), 4, 5}}) {
        // Each text runs from column da up to 2 units before column a: RIGOLIBERO covers columns 1
        // and 2, Aggiuntiva column 4 alone. Long text may shrink to size 6 and then stretch the
        // band.
        auto &valore = riga.Add<rep::DataField>(campo, ColumnLeft(da), 0, ColumnLeft(a) - 2 - ColumnLeft(da),
                                                kLine, campo);
        valore.GetFont() = carattere;
        valore.SetShrinkTo(6);
        valore.SetAutoStretch(true);
    }
    // Decided again for each movement: the band is skipped when both texts are empty or hold only
    // blanks, so no gap is left under the line.
    riga.BeforePrint = [](rep::PrintContext &context) {
        context.printBand =
            !context.rows->Value(QStringLiteral("RIGOLIBERO")).toString().trimmed().isEmpty() ||
            !context.rows->Value(QStringLiteral("Aggiuntiva")).toString().trimmed().isEmpty();
    };
    // Asks whether the box was itself hidden. isVisible would also be false whenever the window
    // around it is not on screen, and the batch rows would then be lost.
    if (!finestra.Edit2->isHidden()) {
        // Under each movement its batch rows: batch, reference and quantity.
        // The caption on two lines, within its column.
        rep::Band &titoli = *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
        // The header grows by one line to make room for the caption that now has two.
        titoli.SetHeight(titoli.Height() + kLine);
        auto &titolo = QuickRep1.Get<rep::Label>(QStringLiteral("Col2"));
        titolo.SetText(QStringLiteral("Descrizione\n/ Dettaglio"));
        titolo.SetHeight(2 * kLine);
        // The sub-detail receives only a plain pointer, so the form keeps the source alive in a
        // member. It starts empty and is filled anew for each movement.
        m_dettagli = std::make_unique<rep::TableSource>();
        rep::SubDetail &dettagli = QuickRep1.AddSubDetail(m_dettagli.get(), kLine);
        dettagli
            .Add<rep::DataField>(QStringLiteral("Dettaglio"), ColumnLeft(2), 0,
                                 ColumnLeft(3) - 2 - ColumnLeft(2), kLine, QStringLiteral("DETTAGLIO"))
            .SetShrinkTo(6);
        dettagli.Add<rep::DataField>(QStringLiteral("Riferimenti"), ColumnLeft(3), 0, 50, kLine,
                                     QStringLiteral("RIFERIMENTI"));
        auto &quantita = dettagli.Add<rep::DataField>(QStringLiteral("QuantitaDettaglio"), ColumnLeft(6), 0,
                                                      ColumnLeft(7) - 2 - ColumnLeft(6), kLine,
                                                      QStringLiteral("QUANTITA"));
        quantita.SetAlignment(rep::Align::Right);
        quantita.SetMask(QStringLiteral("#####0.00"));
        // In the movements' type, so that the batch rows read as theirs.
        for (const auto &elemento : dettagli.Elements())
            if (auto *testo = dynamic_cast<rep::TextElement *>(elemento.get())) testo->GetFont() = carattere;
        db::Database *main = finestra.Query1->GetDatabase();
        // A batch row's quantity stands under its movement's: "Carico" for a load.
        const double sottoCarico = ColumnLeft(5), sottoScarico = ColumnLeft(6);
        // Runs for each movement before its batch rows print. The lambda outlives the constructor,
        // so it holds the address of the field, which belongs to the band, and copies of the two
        // positions.
        dettagli.OnMasterRecord = [this, main, quantita = &quantita, sottoCarico,
                                   sottoScarico](rep::DataSource &movimento) {
            // A movement with a non-zero Car puts its batch quantities under the load column; any
            // other, even one with both figures at zero, puts them under the unload column.
            quantita->SetLeft(movimento.Value(QStringLiteral("Car")).toDouble() != 0 ? sottoCarico
                                                                                     : sottoScarico);
            QList<QVariantMap> righe;
            // The quantity adds two products: quantita 3 with collin 12 and omaggio 1 with collio
            // 12 give 36 + 12 = 48. A null in any of the four makes the whole sum null.
            QSqlQuery q =
                main->Run(QStringLiteral("select dettaglio,riferimenti,(quantita*collin)+(omaggio*collio) "
                                         "from dettagli where seriemag=? order by seriedet"),
                          {movimento.Value(QStringLiteral("SERIEMAG"))});
            while (db::Avanti(q))
                righe << QVariantMap{{QStringLiteral("DETTAGLIO"), q.value(0)},
                                     {QStringLiteral("RIFERIMENTI"), q.value(1)},
                                     {QStringLiteral("QUANTITA"), q.value(2)}};
            // Replaces the previous movement's rows. The call is needed for an empty list too, or
            // the last batches would print again under a movement that has none.
            m_dettagli->SetRows(righe);
        };
    }
    DataInPiede();
    // 5, 6 and 7 are the positions of Carico, Scarico and Valore in the SetColumns call above.
    Completa(QuickRep1, finestra, QStringLiteral("Movimentazione Magazzino Analitica"),
             QStringLiteral("Totali periodo"),
             {{QStringLiteral("Car"), 5}, {QStringLiteral("Sca"), 6}, {QStringLiteral("IMPORTO"), 7}});
}

// Defined here and not in the header, where TableSource is only declared: the unique_ptr needs the
// full type to delete it.
TRepRMag::~TRepRMag() = default;

// The one-line-per-article version works on the window's Query2 and needs no batch rows, so it has
// no members of its own.
TRepSMag::TRepSMag(QObject *owner, TRMagazzino &finestra)
    : TRepElenco(owner, QStringLiteral("Elenco Articoli"), *finestra.Query2, true)
{
    QuickRep1.Description() =
        QStringList{QStringLiteral("Movimenti Magazzino"), QStringLiteral("Prospetto Sintetico ")};
    SetColumns({{QStringLiteral("Codice Articolo"), QStringLiteral("ID_ART"), 30},
                {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZ"), 70},
                {QStringLiteral("Nr.Mov."), QStringLiteral("COUNT"), 16, true},
                {QStringLiteral("Carico"), QStringLiteral("Car"), 20, true},
                {QStringLiteral("Scarico"), QStringLiteral("Sca"), 20, true},
                {QStringLiteral("Valore"), QStringLiteral("IMPORTO"), 30, true}});
    DataInPiede();
    Completa(QuickRep1, finestra, QStringLiteral("Movimentazione Magazzino Sintetica"),
             QStringLiteral("Totale periodo"),
             {{QStringLiteral("IMPORTO"), 5}, {QStringLiteral("scarico"), 4}, {QStringLiteral("carico"), 3}});
}

namespace warehouse {

void RegisterMovimentiReports()
{
    // 77 and 87 are registered in the same call, so the first stands for both.
    if (app::IsRegistered(77)) return;
    // The reports print the search window that owns the print manager.
    auto finestra = [](const app::ReportContext &context) -> TRMagazzino * {
        // The owner may be a child of the search window, so the search climbs through the parents,
        // starting with the owner itself, and takes the nearest TRMagazzino. Without one the
        // result is null.
        for (QObject *o = context.owner; o != nullptr; o = o->parent())
            if (auto *f = qobject_cast<TRMagazzino *>(o)) return f;
        return nullptr;
    };
    app::RegisterReport(77, [finestra](const app::ReportContext &context) {
        TRMagazzino *f = finestra(context);
        // Passes on whether a window was found, and its list, before the next line dereferences f.
        // The conditional only keeps Query1 from being read through a null pointer.
        printing::RigheDaStampare(f != nullptr, f ? f->Query1 : nullptr, QStringLiteral("Ricerca Magazzino"));
        auto *form = new TRepRMag(context.owner, *f);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    // Follows the same path as 77, but checks and prints the summary list.
    app::RegisterReport(87, [finestra](const app::ReportContext &context) {
        TRMagazzino *f = finestra(context);
        printing::RigheDaStampare(f != nullptr, f ? f->Query2 : nullptr, QStringLiteral("Ricerca Magazzino"));
        auto *form = new TRepSMag(context.owner, *f);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace warehouse
