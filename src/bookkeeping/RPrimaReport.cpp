/*
 * Prints the rows of the open journal search as a list. The report has no query of its own: it
 * takes Query1 from the window that RPrima points to, calculated names included, so the search has
 * to be open when the report is constructed.
 */
#include "bookkeeping/RPrimaReport.h"

#include "bookkeeping/RPrima.h"
#include "platform/db/Dataset.h"
#include "platform/report/Report.h"
#include "printing/Openers.h"

namespace bookkeeping {

namespace {

// With no search window the arguments are false and null, so RPrima is not dereferenced.
db::Dataset &Ricerca()
{
    return printing::RigheDaStampare(RPrima != nullptr, RPrima ? RPrima->Query1 : nullptr,
                                     QStringLiteral("Ricerca Primanota"));
}

} // namespace

// Ricerca() runs while the base class is being built, before anything in the body.
TRepPri::TRepPri(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Movimenti di Primanota"), Ricerca(), true, true)
{
    rep::Report &report = QuickRep1;
    report.SetPrintIfEmpty(false);
    Titolo->SetText(QStringLiteral("Estratto Movimenti Primanota"));
    // The field names must exist in the search's Query1; Conto and Partita are its calculated
    // fields.
    SetColumns({{QStringLiteral("Data"), QStringLiteral("datareg"), 20},
                {QStringLiteral("Tipo"), QStringLiteral("tiporeg"), 20},
                {QStringLiteral("Div"), QStringLiteral("divisa"), 10},
                {QStringLiteral("Importo"), QStringLiteral("importo"), 26, true},
                {QStringLiteral("AD"), QStringLiteral("segno"), 8},
                {QStringLiteral("Conto"), QStringLiteral("Conto"), 45},
                {QStringLiteral("Partita"), QStringLiteral("Partita"), 50},
                {QStringLiteral("Descrizione"), QStringLiteral("descrizione"), 60},
                {QStringLiteral("Prot."), QStringLiteral("generale"), 15, true}});
    rep::Band &footer = *report.GetBand(rep::BandKind::PageFooter);
    // Placed from the right edge: a body width of 277 would put the date at 187.
    footer
        .Add<rep::SystemData>(QStringLiteral("DataStampa"), report.Page().BodyWidth() - 90, 2, 50, 4.5,
                              rep::SystemKind::Date, QStringLiteral("Data Stampa "))
        .GetFont()
        .size = 8;
}

} // namespace bookkeeping
