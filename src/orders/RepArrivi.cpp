/*
 * Lays out the check list of incoming goods as a master list with a nested one, and registers it
 * as report 74. The master rows come straight from the document search's line query. For each of
 * them a handler reruns the search's request query on that line's article and copies the result
 * into a table held by the report, which the nested band prints. Both queries belong to the search
 * window, so it must have them open before the report is built.
 */
#include "orders/RepArrivi.h"

#include "app/ReportRegistry.h"
#include "orders/RicDocFat.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"

namespace {

// Height of one text line; the nested band and its elements all use it.
constexpr double kLine = 4.5;

} // namespace

TRepArr::TRepArr(QObject *owner, db::Dataset &righe, db::Query &richieste, const QString &riferimento)
    : TRepElenco(owner, QStringLiteral("Controllo Merce in Arrivo"), righe, true, true),
      m_richieste(std::make_unique<rep::TableSource>())
{
    QuickRep1.Description() =
        QStringList{QStringLiteral("Modulo Controllo "), QStringLiteral("Merce in Arrivo")};
    // The page header grows to 29 to hold the reference line, which starts at 23 and ends at 27.5.
    rep::Band &testa = *QuickRep1.GetBand(rep::BandKind::PageHeader);
    testa.SetHeight(29);
    testa
        .Add<rep::Label>(QStringLiteral("Riferimento"), 0, 23, QuickRep1.Page().BodyWidth(), kLine,
                         riferimento)
        .SetAlignment(rep::Align::Center);
    // "Consegna" has no field behind it, so the column gets its caption but no value from the
    // query.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("Codice"), 40},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("RIGOLIBERO"), 110},
                {QStringLiteral("Ordine"), QStringLiteral("QUANTITA"), 30, true},
                {QStringLiteral("Consegna"), QString(), 30, true}});
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("QUANTITA"), QStringLiteral("###,##0.##"));

    // These names must match the keys of the rows filled in below and the fields of the nested
    // band.
    m_richieste->SetColumns(
        {QStringLiteral("NOMINATIVO"), QStringLiteral("TELEFONO"), QStringLiteral("RICHIESTA")});
    rep::SubDetail &clienti = QuickRep1.AddSubDetail(m_richieste.get(), kLine);
    // Starts the customer lines under the second column, leaving the article code's column free.
    // Every offset below counts from here.
    const double sinistra = ColumnLeft(1);
    clienti.Add<rep::Label>(QStringLiteral("Cliente"), sinistra, 0, 16, kLine, QStringLiteral("Cliente"));
    // A company's long name takes a smaller type, then a second line, rather than losing its end.
    auto &nominativo = clienti.Add<rep::DataField>(QStringLiteral("Nominativo"), sinistra + 16, 0, 80, kLine,
                                                   QStringLiteral("NOMINATIVO"));
    nominativo.SetShrinkTo(6);
    nominativo.SetAutoStretch(true);
    clienti.Add<rep::Label>(QStringLiteral("Telefono"), sinistra + 100, 0, 18, kLine,
                            QStringLiteral("Telefono"));
    clienti.Add<rep::DataField>(QStringLiteral("NumeroTelefono"), sinistra + 118, 0, 40, kLine,
                                QStringLiteral("TELEFONO"));
    clienti.Add<rep::Label>(QStringLiteral("Richiesta"), sinistra + 160, 0, 20, kLine,
                            QStringLiteral("Richiesta"));
    auto &quantita = clienti.Add<rep::DataField>(QStringLiteral("Quantita"), sinistra + 180, 0, 24, kLine,
                                                 QStringLiteral("RICHIESTA"));
    quantita.SetAlignment(rep::Align::Right);
    quantita.SetMask(QStringLiteral("###,##0.##"));
    // The handler keeps plain pointers: the table lives as long as this report, but the query is
    // the search's and must outlive the printing.
    rep::TableSource *rows = m_richieste.get();
    db::Query *query = &richieste;
    clienti.OnMasterRecord = [rows, query](rep::DataSource &riga) {
        // The query is closed before the parameter changes, so that opening it fetches the
        // customers of this line's article. It is left open on the last article printed.
        query->Close();
        query->ParamByName(QStringLiteral("CODICEARTICOLO"))
            .SetValue(riga.Value(QStringLiteral("CODICEARTICOLO")));
        query->Open();
        QList<QVariantMap> righe;
        for (query->First(); !query->Eof(); query->Next())
            righe << QVariantMap{
                {QStringLiteral("NOMINATIVO"), query->FieldByName(QStringLiteral("NOMINATIVO")).AsString()},
                {QStringLiteral("TELEFONO"), query->FieldByName(QStringLiteral("TELEFONO")).AsString()},
                {QStringLiteral("RICHIESTA"), query->FieldByName(QStringLiteral("RICHIESTA")).AsFloat()}};
        // Replaces the previous line's customers; an article nobody asked for gets an empty list,
        // so none carry over.
        rows->SetRows(righe);
    };
    DataInPiede();
}

TRepArr::~TRepArr() = default;

namespace orders {

void RegisterArriviReports()
{
    // A second call returns here, leaving the first registration in place.
    if (app::IsRegistered(74)) return;
    app::RegisterReport(74, [](const app::ReportContext &context) {
        TRicDoc *ricerca = nullptr;
        // Climbs from the print manager's owner through its parents to the nearest document
        // search, so the report follows the window it was asked from.
        for (QObject *o = context.owner; o != nullptr && ricerca == nullptr; o = o->parent())
            ricerca = qobject_cast<TRicDoc *>(o);
        if (ricerca == nullptr || !ricerca->Query2->Active() || ricerca->Query3 == nullptr ||
            !ricerca->Query3->Active())
            throw db::Error(QStringLiteral("Aprire \"Ricerca Documenti\" per stampare."));
        auto *form =
            new TRepArr(context.owner, *ricerca->Query2, *ricerca->Query3, ricerca->RiferimentoArrivi());
        // The header and footer texts go in before the job is handed over.
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace orders
