/*
 * Lays out report 83 over the query that the options form holds open, and registers it with the
 * application. ListaAggiornamenti is the single way to that query: it follows FVuq to Query1 and
 * refuses a missing form or a closed list. The rows and the currency caption therefore come from
 * the same dataset, with the filter and order chosen on the form.
 */
#include "masterdata/VuqReport.h"

#include "app/ReportRegistry.h"
#include "masterdata/Vuq.h"
#include "platform/db/Dataset.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

namespace masterdata {

namespace {

db::Dataset &ListaAggiornamenti()
{
    // The null test comes first, since without a form there is no Query1 to ask. The exception
    // leaves the constructor of TRepVuq while its base arguments are being evaluated, so no
    // half-built report remains.
    if (FVuq == nullptr || !FVuq->Query1->Active())
        throw db::Error(QStringLiteral("Aprire \"Aggiornamenti Ricevuti\" per stamparne l'elenco."));
    return *FVuq->Query1;
}

} // namespace

TRepVuq::TRepVuq(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Aggiornamenti Ricevuti"), ListaAggiornamenti(), true)
{
    QuickRep1.Description() =
        QStringList{QStringLiteral("Aggiornamenti Ricevuti"), QStringLiteral("(Affiliati)")};
    const QString prezzo = QStringLiteral("###,###,##0.00");
    const QString percento = QStringLiteral("###0.00");
    // Codes are often EAN-13 and prices reach tens of thousands: the columns ask for more than a
    // portrait page holds, so the list prints in the narrower type rather than cutting them.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_FOR"), 30},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZIONE"), 40},
                {QStringLiteral("Status"), QStringLiteral("FLAG"), 18},
                {QStringLiteral("Vecchio"), QStringLiteral("OACQUISTO"), 18, true},
                {QStringLiteral("Nuovo"), QStringLiteral("NACQUISTO"), 18, true},
                {QStringLiteral("Var.%"), QStringLiteral("DACQ"), 12, true},
                {QStringLiteral("Vecchio"), QStringLiteral("OVENDITA"), 18, true},
                {QStringLiteral("Nuovo"), QStringLiteral("NVENDITA"), 18, true},
                {QStringLiteral("Var.%"), QStringLiteral("DVEND"), 12, true},
                {QStringLiteral("Ric.%"), QStringLiteral("DRIC"), 12, true}});
    // The number in "Val%1" is the position in SetColumns, counted from 0: 3 is OACQUISTO and 5 is
    // DACQ. Inserting or moving a column means adjusting these two lists and the ColumnLeft calls
    // below.
    for (int i : {3, 4, 6, 7})
        QuickRep1.Get<rep::DataField>(QStringLiteral("Val%1").arg(i)).SetMask(prezzo);
    for (int i : {5, 8, 9})
        QuickRep1.Get<rep::DataField>(QStringLiteral("Val%1").arg(i)).SetMask(percento);
    // The group captions above the price columns.
    rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 6);
    // The caption starts at column 3 and spans the purchase group, whose three columns ask for 18
    // + 18 + 12 = 48; the sale group starts at column 6 and also covers the mark-up.
    titolo
        .Add<rep::Label>(QStringLiteral("Acquisto"), ColumnLeft(3), 0.5, 44, 4.5, QStringLiteral("Acquisto"))
        .SetAlignment(rep::Align::Center);
    titolo.Add<rep::Label>(QStringLiteral("Vendita"), ColumnLeft(6), 0.5, 58, 4.5, QStringLiteral("Vendita"))
        .SetAlignment(rep::Align::Center);
    db::Dataset &righe = ListaAggiornamenti();
    Divisa = &titolo.Add<rep::Label>(QStringLiteral("Divisa"), 0, 0.5, 60, 4.5, QString());
    // The text is set when the band prints, from the row current at that moment. The lambda refers
    // to the form's own query, which must outlive the print job.
    titolo.BeforePrint = [this, &righe](rep::PrintContext &) {
        Divisa->SetText(QStringLiteral("Divisa ") + righe.FieldByName(QStringLiteral("DIVISA")).AsString());
    };
}

void RegisterVuqReport()
{
    app::RegisterReport(83, [](const app::ReportContext &context) {
        // The report is built on request, not at registration, so the list has to be open only
        // when number 83 is asked for.
        auto *form = new TRepVuq(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace masterdata
