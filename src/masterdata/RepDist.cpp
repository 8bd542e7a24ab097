/*
 * Prints the bill of materials from the rows loaded in the open form's Table2 and registers it as
 * report 49. The constructor hands that table to the base class, sets the columns, and then places
 * the amount and the total by the column positions. The registered opener builds the form, copies
 * the context's header and footer texts into it and returns its job.
 */
#include "masterdata/RepDist.h"

#include "app/ReportRegistry.h"
#include "masterdata/DistintaCalcolo.h"
#include "platform/db/Dataset.h"
#include "platform/report/Report.h"

namespace masterdata {

namespace {

constexpr double kLine = 4.5;
// Used by both the detail line and the summary's SUM, so the two follow one formula: 3 pieces at
// 2.50 print 7.50 and add 7.50 to the total.
const QString kImporto = QStringLiteral("PEZZI * COSTO");

// Called in the constructor's initializer list, so a form that is missing or has its table closed
// throws before the base class is built.
db::Dataset &Componenti()
{
    if (DistintaAperta == nullptr || !DistintaAperta->Table2->Active())
        throw db::Error(QStringLiteral("Aprire \"Distinta Base\" per stamparne l'elenco."));
    return *DistintaAperta->Table2;
}

} // namespace

TRepDist::TRepDist(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Distinta Base Articoli"), Componenti(), true)
{
    // The amount column has no field, only a caption; the expression placed at ColumnLeft(5) fills
    // it, which is why SetColumns must come first.
    SetColumns({{QStringLiteral("Codice Prodotto"), QStringLiteral("CODICE"), 30},
                {QStringLiteral("Codice Articolo"), QStringLiteral("ID_ART"), 28},
                {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZIONE"), 58},
                {QStringLiteral("Quantità"), QStringLiteral("PEZZI"), 18, true},
                {QStringLiteral("Costo"), QStringLiteral("COSTO"), 22, true},
                {QStringLiteral("Importo"), QString(), 24, true}});
    rep::Band &detail = *QuickRep1.Detail();
    auto &importo =
        detail.Add<rep::Expression>(QStringLiteral("Importo"), ColumnLeft(5), 0.5, 24, kLine, kImporto);
    importo.SetMask(QStringLiteral("###,###,##0.00"));
    importo.SetAlignment(rep::Align::Right);

    // The group breaks on the kit's code, while its heading prints the KIT field.
    rep::Group &kit = QuickRep1.AddGroup(QStringLiteral("COD_ART"), 7);
    auto &heading =
        kit.Header().Add<rep::DataField>(QStringLiteral("Kit"), 0, 1, 150, kLine, QStringLiteral("KIT"));
    heading.GetFont().bold = true;

    rep::Band &summary = QuickRep1.AddBand(rep::BandKind::Summary, 8);
    auto &caption = summary.Add<rep::Label>(QStringLiteral("TotaleCaption"), ColumnLeft(2), 2, 80, kLine,
                                            QStringLiteral("Totale Costo Distinta"));
    caption.GetFont().bold = true;
    auto &totale = summary.Add<rep::Expression>(QStringLiteral("Totale"), ColumnLeft(5), 2, 24, kLine,
                                                QStringLiteral("SUM(") + kImporto + QLatin1Char(')'));
    totale.SetMask(QStringLiteral("###,###,##0.00"));
    totale.SetAlignment(rep::Align::Right);
    totale.GetFont().bold = true;
    DataInPiede();
}

TRepDist::~TRepDist() = default;

void RegisterDistintaReport()
{
    app::RegisterReport(49, [](const app::ReportContext &context) {
        auto *form = new TRepDist(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace masterdata
