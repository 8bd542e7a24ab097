/*
 * Prints the articles held in docart as a column report and registers it under number 123. The
 * registered function opens the query and hands it to TRepVar, which takes the date from the first
 * row and sets up titles and columns; the function then adds the header and footer texts and
 * returns the job.
 */
#include "exchange/RepVar.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "platform/db/Dataset.h"
#include "platform/report/Report.h"

TRepVar::TRepVar(QObject *owner, db::Query &articoli)
    : TRepElenco(owner, QStringLiteral("Lista Articoli Inviati"), articoli, true, true)
{
    // The first row's date stands for the whole list; with no rows it stays blank and the report
    // is still built.
    articoli.First();
    const QString validita =
        articoli.IsEmpty() ? QString() : articoli.FieldByName(QStringLiteral("VALIDITA")).AsString();
    QuickRep1.Description() = QStringList{QStringLiteral("Lista Articoli Trasmessi"),
                                          QStringLiteral("Data Trasmissione ") + validita};
    // The day sent is read on the page as well as in the print manager: beside the title.
    if (rep::Band *testata = QuickRep1.GetBand(rep::BandKind::PageHeader)) {
        // Starting 70 before the end of the body and 70 wide, the right-aligned text finishes at
        // the right margin.
        const double larghezza = QuickRep1.Page().BodyWidth();
        auto &data = testata->Add<rep::Label>(QStringLiteral("DataTrasmissione"), larghezza - 70, 17, 70, 4.5,
                                              QStringLiteral("Data Trasmissione ") + validita);
        data.SetAlignment(rep::Align::Right);
        data.GetFont().size = 9;
    }
    // The widths add up to 253, a sum to compare with the body width when a column is added or
    // widened.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("CODICE"), 26},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZION"), 52},
                {QStringLiteral("Imballo"), QStringLiteral("IMBALLO"), 14},
                {QStringLiteral("Misura"), QStringLiteral("MISURA"), 13},
                {QStringLiteral("Formato"), QStringLiteral("FORMATO"), 16, true},
                {QStringLiteral("Conf."), QStringLiteral("CONFEZIONE"), 16, true},
                {QStringLiteral("Vendita"), QStringLiteral("VENDITA"), 20, true},
                {QStringLiteral("Offerta"), QStringLiteral("OFFERTA"), 20, true},
                {QStringLiteral("Inizio"), QStringLiteral("INIZIO"), 20},
                {QStringLiteral("Fine"), QStringLiteral("FINE"), 20},
                {QStringLiteral("PLU"), QStringLiteral("PLU"), 12},
                {QStringLiteral("Iva"), QStringLiteral("IVA"), 8, true},
                {QStringLiteral("Note"), QStringLiteral("NOTE"), 16}});
    DataInPiede();
}

namespace exchange {

void RegisterRepVar()
{
    // A second call changes nothing.
    if (app::IsRegistered(123)) return;
    app::RegisterReport(123, [](const app::ReportContext &context) {
        // Owned by the report's owner, because the form keeps using the query after this function
        // returns.
        auto *query = new db::Query(Dati->Database3, context.owner);
        // Leaving out the Calendario row keeps it from being printed and from supplying the date.
        query->SetSQL(QStringLiteral("select * from docart where codice<>'Calendario' order by descrizion"));
        query->Open();
        auto *form = new TRepVar(context.owner, *query);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace exchange
