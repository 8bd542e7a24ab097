/*
 * Lays out the carrier collections list from the open window: rows from its query, headings and
 * total from its controls. The constructor fixes the page and then calls BuildBands, which places
 * the bands using the page width. The print manager reaches it through the function registered
 * under code 53, which checks the window, builds the form, copies the page texts and returns the
 * job.
 */
#include "bookkeeping/RepVet.h"

#include "app/ReportRegistry.h"
#include "bookkeeping/RVettori.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "printing/CodeBox.h"
#include "printing/Intestazione.h"
#include "printing/LookupBox.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"

#include <QLabel>
#include <QLineEdit>

// A QPointer turns null by itself when the form is destroyed, so it can't be left pointing at a
// deleted report.
QPointer<TRepVet> RepVet;

namespace {

constexpr double kRiga = 4.5;

// One column of the list: its heading, the query field it prints, its width in mm and whether it
// is right-aligned.
struct Colonna {
    const char *titolo, *campo;
    double width;
    bool destra;
};

// The order here is the printed order. The widths add up to 272 mm and nothing scales them to the
// page, so widening one column means checking the total against the body width or narrowing
// another.
const Colonna kColonne[] = {
    {"Scadenza", "scadenza", 22, false},
    {"Importo", "NContra", 26, true},
    {"Tipo Documento", "tipodoc", 34, false},
    {"Numero", "Numero", 18, true},
    {"Data", "datadoc", 22, false},
    {"Cliente", "NOMINATIVO", 62, false},
    {"Lettera Vett.", "LETTERAVETTURA", 30, false},
    {"Annotazioni", "note", 58, false},
};

} // namespace

TRepVet::TRepVet(QObject *owner, TRVettori &finestra) : ReportForm(owner)
{
    QuickRep1.SetTitle(QStringLiteral("Incassi Vettore"));
    QuickRep1.Description() =
        QStringList{QStringLiteral("Incassi a mezzo Vettore"), QStringLiteral("(Scadenzario)")};
    QuickRep1.Page().SetA4(rep::Orientation::Landscape);
    QuickRep1.Page().SetMargins(10, 10, 15, 15);
    QuickRep1.SetPrintIfEmpty(false);
    // Comes after the page setup because BuildBands reads the body width once and sizes everything
    // from it.
    BuildBands(finestra);
}

void TRepVet::BuildBands(TRVettori &finestra)
{
    const double larghezza = QuickRep1.Page().BodyWidth();
    rep::Band &testa = QuickRep1.AddBand(rep::BandKind::PageHeader, 16);
    testa.SetName(QStringLiteral("PageHeaderBand1"));
    printing::TestataCarta(testa, larghezza, true);

    rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 18);
    titolo.SetName(QStringLiteral("TitleBand1"));
    // Adds a centred line across the whole width and returns it, so that the caller can still
    // change its font.
    auto riga = [&](const QString &name, double top, const QString &text) -> rep::Label & {
        auto &label = titolo.Add<rep::Label>(name, 0, top, larghezza, kRiga, text);
        label.SetAlignment(rep::Align::Center);
        return label;
    };
    auto &testo = riga(QStringLiteral("Titolo"), 0, QStringLiteral("Scadenze Incassi mezzo Vettore"));
    testo.GetFont().bold = true;
    testo.GetFont().size = 11;
    // The control texts are read while the form is being built, so a later choice in the window
    // doesn't change this report.
    riga(QStringLiteral("Pagamento"), 6, finestra.DBLookupComboBox3->Text());
    riga(QStringLiteral("Vettore"), 10, finestra.DBLookupComboBox1->Text()).GetFont().bold = true;
    riga(QStringLiteral("Periodo"), 14,
         QStringLiteral(" Dal ") + printing::DataStampata(*finestra.MaskEdit1) + QStringLiteral(" al ") +
             printing::DataStampata(*finestra.MaskEdit2) + QStringLiteral(" - Divisa ") +
             finestra.DBLookupComboBox2->Text());

    // The form owns the source through Adopt, while the detail band works with the returned
    // pointer.
    auto *righe = Adopt(std::make_unique<rep::DatasetSource>(*finestra.Query1));
    rep::Band &colonne = QuickRep1.AddBand(rep::BandKind::ColumnHeader, 6);
    colonne.SetName(QStringLiteral("ColumnHeaderBand1"));
    colonne.SetFrame(rep::Frame::Bottom());
    rep::Band &dettaglio = QuickRep1.SetDetail(righe, kRiga);
    dettaglio.SetName(QStringLiteral("DetailBand1"));
    // Caption and field share `left`, which keeps them aligned. Importo starts at 22 and is 26 - 3
    // = 23 wide, so it ends at 45, clear of Tipo Documento at 48.
    double left = 0;
    for (const Colonna &c : kColonne) {
        // A right-aligned column ends well clear of the next one's text, which starts at its left.
        const double width = c.width - (c.destra ? 3 : 1);
        auto &caption = colonne.Add<rep::Label>(QStringLiteral("Titolo_%1").arg(QLatin1String(c.campo)), left,
                                                1, width, kRiga, QString::fromUtf8(c.titolo));
        caption.GetFont().bold = true;
        auto &campo = dettaglio.Add<rep::DataField>(QLatin1String(c.campo), left, 0.3, width, kRiga,
                                                    QLatin1String(c.campo));
        if (c.destra) {
            caption.SetAlignment(rep::Align::Right);
            campo.SetAlignment(rep::Align::Right);
        } else {
            // A customer's name or a note wider than its column takes a smaller type before it
            // loses its end and runs into the next column.
            campo.SetShrinkTo(6);
        }
        // Moves on by the full column width, not the reduced one, or the gaps would close up.
        left += c.width;
    }

    // The window's total, with its text and colour.
    rep::Band &totale = QuickRep1.AddBand(rep::BandKind::Summary, 8);
    totale.SetName(QStringLiteral("SummaryBand1"));
    rep::Frame sopra;
    sopra.top = true;
    totale.SetFrame(sopra);
    totale.Add<rep::Label>(QStringLiteral("CaptionTotale"), 0, 1.5, 22, kRiga, QStringLiteral("Totale"))
        .GetFont()
        .bold = true;
    // Stands under the Importo column, which also starts at 22. The text is the window's own and
    // is not summed again from the rows.
    auto &valore =
        totale.Add<rep::Label>(QStringLiteral("Totale"), 22, 1.5, 26, kRiga, finestra.Totale->text());
    valore.SetAlignment(rep::Align::Right);
    valore.GetFont().bold = true;
    const QString stile = finestra.Totale->styleSheet();
    // "color: " is seven characters long, so "color: red" leaves "red". The rest must be a bare
    // colour, and a style that begins otherwise leaves the label's default colour.
    if (stile.startsWith(QLatin1String("color: "))) valore.GetFont().color = QColor(stile.mid(7));

    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::PageFooter, 10);
    piede.SetName(QStringLiteral("PageFooterBand1"));
    printing::PiedeCarta(piede, larghezza);
    piede.Add<rep::SystemData>(QStringLiteral("Data"), 0, 5.5, 60, 4, rep::SystemKind::Date,
                               QStringLiteral("Data "));
    auto &pagina = piede.Add<rep::SystemData>(QStringLiteral("Pagina"), larghezza - 30, 5.5, 30, 4,
                                              rep::SystemKind::PageNumber, QStringLiteral("Pag."));
    pagina.SetAlignment(rep::Align::Right);
}

namespace bookkeeping {

void RegisterVettoriReports()
{
    printing::RegisterReport(53, [](const app::ReportContext &context) {
        // Runs before *RVettori is used below, and the conditional keeps a closed window from
        // being dereferenced just to fetch its query.
        printing::RigheDaStampare(RVettori != nullptr, RVettori ? RVettori->Query1 : nullptr,
                                  QStringLiteral("Evidenze Incassi Vettore"));
        auto *form = new TRepVet(context.owner, *RVettori);
        RepVet = form;
        // Done once the constructor has built the bands, so the report is complete before its job
        // is handed back.
        printing::CopiaTestiPagina(form->QuickRep1, context);
        return form->Job();
    });
}

} // namespace bookkeeping
