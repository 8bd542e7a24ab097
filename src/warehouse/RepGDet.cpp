/*
 * Prints the stock details that an open stock window is showing, with a total under them. The
 * registered opener finds the window by climbing from the caller, and the form then reads the
 * window's own Query3 and Query1 instead of running queries of its own.
 */
#include "warehouse/RepGDet.h"

#include "app/ReportRegistry.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "printing/Openers.h"
#include "warehouse/GiacenzeForm.h"

namespace {
constexpr double kLine = 4.5;
}

// The rows come straight from finestra.Query3, so the window has to outlive the report.
TRepGDet::TRepGDet(QObject *owner, TFGiacenze &finestra)
    : TRepElenco(owner, QStringLiteral("Dettaglio Giacenze"), *finestra.Query3, true)
{
    QuickRep1.SetTitle(QStringLiteral("Anomalie Documento"));
    QuickRep1.Description() =
        QStringList{QStringLiteral("Stampa Giacenze Articolo"), QStringLiteral("(Dettaglio)")};
    QuickRep1.SetPrintIfEmpty(false);
    // The stock row the details belong to: its article code, or its supplier code.
    QStringList codici;
    // A field the query lacks is skipped, and an empty stock query leaves the label blank.
    if (!finestra.Query1->IsEmpty())
        for (const char *campo : {"ID_ART", "ID_FOR"})
            if (db::Field *f = finestra.Query1->FindField(QLatin1String(campo))) codici << f->AsString();
    rep::Band &testa = *QuickRep1.GetBand(rep::BandKind::PageHeader);
    testa.Add<rep::Label>(QStringLiteral("Articolo"), 0, 16, 60, kLine, codici.join(QStringLiteral("  ")));
    SetColumns({{QStringLiteral("Dettaglio"), QStringLiteral("DETTAGLIO"), 60},
                {QStringLiteral("Giacenza"), QStringLiteral("GIACENZA"), 30, true}});
    rep::Band &sommario = QuickRep1.AddBand(rep::BandKind::Summary, 8);
    sommario.Add<rep::Label>(QStringLiteral("Totale"), 0, 2, 40, kLine, QStringLiteral("Totale"))
        .GetFont()
        .bold = true;
    // ColumnLeft(1) puts the sum under the second column, Giacenza.
    auto &somma = sommario.Add<rep::Expression>(QStringLiteral("SommaGiacenza"), ColumnLeft(1), 2, 30, kLine,
                                                QStringLiteral("SUM(GIACENZA)"));
    somma.SetAlignment(rep::Align::Right);
    somma.SetMask(QStringLiteral("####0.00"));
    somma.GetFont().bold = true;
    DataInPiede();
}

namespace warehouse {

void RegisterGiacenzeReport()
{
    // A second call returns here and leaves the first registration of 86 in place.
    if (app::IsRegistered(86)) return;
    app::RegisterReport(86, [](const app::ReportContext &context) {
        TFGiacenze *finestra = nullptr;
        // Climbs from the caller through its parents and stops at the first stock window; finestra
        // stays null if there is none.
        for (QObject *o = context.owner; o != nullptr && !finestra; o = o->parent())
            finestra = qobject_cast<TFGiacenze *>(o);
        // Receives the result of the search, and has to come before finestra is dereferenced
        // below.
        printing::RigheDaStampare(finestra != nullptr, finestra ? finestra->Query3 : nullptr,
                                  QStringLiteral("Giacenza Articolo"));
        auto *form = new TRepGDet(context.owner, *finestra);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace warehouse
