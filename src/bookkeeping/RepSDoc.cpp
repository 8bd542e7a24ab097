/*
 * Prints a summary of documents by type, with a subtotal per partner and a grand total. The
 * constructor reads the print options from the shared FImposta, creates Query1 and lays out the
 * bands over it. It gives the query no SQL and does not open it, so that must happen before
 * printing, with the columns COD_CLI, NOME, TIPO, DOCUMENTI, DARE and AVERE.
 */
#include "bookkeeping/RepSDoc.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"
#include "printing/Imposta.h"
#include "printing/Periodo.h"

#include <QLineEdit>
#include <QRadioButton>

#include <string_view>
#include <tuple>

namespace bookkeeping {

using rapporti::kRiga;

namespace {

// Called while the base class is being initialised, so without the options the error stops the
// construction before any band is added here.
const TFImposta &Impostazioni()
{
    if (FImposta == nullptr) throw db::Error(QStringLiteral("Impostazioni di stampa non disponibili."));
    return *FImposta;
}

QString Sottotitolo(const TFImposta &imposta)
{
    const QString divisa = QStringLiteral(" - Divisa ") + app::Setting(QStringLiteral("DIVISA"));
    // With RadioButton1 checked the two dates are ignored.
    if (imposta.RadioButton1->isChecked()) return QStringLiteral("Tutti i movimenti ") + divisa;
    return QStringLiteral("Dal ") + printing::DataStampata(*imposta.MaskEdit1) + QStringLiteral(" al ") +
           printing::DataStampata(*imposta.MaskEdit2) + divisa;
}

} // namespace

TRepSDoc::TRepSDoc(QObject *owner)
    : TRepRapporto(owner, QStringLiteral("Riepilogo Documenti"), Sottotitolo(Impostazioni()), false)
{
    // Any choice other than RadioButton9 is titled Fornitori.
    Titolo->SetText(QStringLiteral("Riepilogo Documenti ") + (Impostazioni().RadioButton9->isChecked()
                                                                  ? QStringLiteral("Clienti")
                                                                  : QStringLiteral("Fornitori")));
    Query1 = new db::Query(Dati->Database2, this);
    rep::DataSource *righe = Adopt(std::make_unique<rep::DatasetSource>(*Query1));
    QuickRep1.SetSource(righe);
    const QString display = rapporti::FormatoDisplay();

    // Nominativo | Tipo Documento | Docum. | Dare | Avere
    const double lefts[] = {0, 70, 115, 135, 162};
    // Captions, details and totals share the positions in lefts; the last column ends at 162 + 26
    // = 188.
    rep::Band &captions = QuickRep1.AddBand(rep::BandKind::ColumnHeader, 7);
    captions.SetFrame(rep::Frame::Bottom());
    Didascalia(captions, QStringLiteral("LNominativo"), lefts[0], 1.5, 68, QStringLiteral("Nominativo"));
    Didascalia(captions, QStringLiteral("LTipo"), lefts[1], 1.5, 43, QStringLiteral("Tipo Documento"));
    Didascalia(captions, QStringLiteral("LDocumenti"), lefts[2], 1.5, 18, QStringLiteral("Docum."), true);
    Didascalia(captions, QStringLiteral("LDare"), lefts[3], 1.5, 26, QStringLiteral("Dare"), true);
    Didascalia(captions, QStringLiteral("LAvere"), lefts[4], 1.5, 26, QStringLiteral("Avere"), true);

    rep::Band &detail = *QuickRep1.Detail();
    Campo(detail, QStringLiteral("TIPO"), lefts[1], 0.5, 43);
    Campo(detail, QStringLiteral("DOCUMENTI"), lefts[2], 0.5, 18).SetAlignment(rep::Align::Right);
    Campo(detail, QStringLiteral("DARE"), lefts[3], 0.5, 26, display);
    Campo(detail, QStringLiteral("AVERE"), lefts[4], 0.5, 26, display);

    // The group header has no height because the name prints in the footer, beside the subtotal.
    // Rows of one COD_CLI must arrive together, or the partner gets several subtotals.
    rep::Group &partner = QuickRep1.AddGroup(QStringLiteral("COD_CLI"), 0);
    rep::Band &footer = partner.AddFooter(kRiga + 3);
    rep::Frame top;
    top.top = true;
    // With reset true a sum is cleared after each partner; with false it runs on to the end of the
    // report.
    auto totali = [&](rep::Band &band, const QString &prefix, bool reset) {
        for (const auto &[field, left, mask] :
             {std::tuple{"DARE", lefts[3], display}, std::tuple{"AVERE", lefts[4], display},
              std::tuple{"DOCUMENTI", lefts[2], QStringLiteral("0")}}) {
            // The field name is a plain character pointer, so the comparison goes through
            // string_view to test the text and not the address. It gives the count its 18 mm
            // column and the amounts 26.
            Somma(band, prefix + QLatin1String(field), left, 1,
                  field == std::string_view("DOCUMENTI") ? 18 : 26,
                  QStringLiteral("SUM(%1)").arg(QLatin1String(field)), mask)
                .SetResetAfterPrint(reset);
        }
    };
    auto &nome = Campo(footer, QStringLiteral("NOME"), lefts[0], 1, 68);
    nome.GetFont().bold = true;
    nome.SetShrinkTo(6); // a long name in a smaller type before it loses its end
    Didascalia(footer, QStringLiteral("LSubTotale"), lefts[1], 1, 43, QStringLiteral("SubTotale"));
    totali(footer, QStringLiteral("Partner"), true);
    rep::Band &summary = QuickRep1.AddBand(rep::BandKind::Summary, kRiga + 5);
    summary.SetFrame(top);
    Didascalia(summary, QStringLiteral("LTotali"), lefts[0], 1, 68, QStringLiteral("Totali periodo"));
    totali(summary, QStringLiteral("Totale"), false);
}

TRepSDoc::~TRepSDoc() = default;

} // namespace bookkeeping
