/*
 * Prepares the printed list of misaligned accounts from the rows already waiting in the local
 * table Carico. The rows are read from the local database, while two calculated fields add what
 * the table lacks: the difference of the balances and the account's name, looked up in the main
 * database. The report constructor hands the opened query to the base list, becomes its owner, and
 * then lays out columns, number masks, the grouping by source and the page footer.
 */
#include "bookkeeping/AllineaReport.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"

#include <QSqlQuery>

namespace bookkeeping {

namespace {

// Customers and suppliers are found by codSub alone, matched against COD_CLI; a sub-account also
// needs codMas, appended second to fit the order of the placeholders. An unknown source or an
// account with no row gives an empty name.
QString Nominativo(const QString &fonte, int codMas, int codSub)
{
    QString sql;
    QVariantList params{codSub};
    if (fonte == QLatin1String("Clienti"))
        sql = QStringLiteral("SELECT NOMINATIVO, AGGIUNTIVA FROM CLIENTI WHERE COD_CLI = ?");
    else if (fonte == QLatin1String("Fornitori"))
        sql = QStringLiteral("SELECT NOMINATIVO, AGGIUNTIVA FROM FORNITORI WHERE COD_CLI = ?");
    else if (fonte == QLatin1String("Sottoconti")) {
        sql = QStringLiteral("SELECT SOTTOCONTO FROM SOTTOCONTI WHERE COD_SUB = ? AND COD_MAS = ?");
        params << codMas;
    } else
        return QString();
    QSqlQuery row = Dati->Database2->Run(sql, params);
    if (!db::Avanti(row)) return QString();
    if (fonte == QLatin1String("Sottoconti")) return row.value(0).toString();
    return row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString();
}

db::Query *CaricoOrdinato()
{
    // The query is created without a parent, so it belongs to no one until the TRepAll constructor
    // adopts it.
    auto *query = new db::Query(
        Dati->Database3,
        QStringLiteral("SELECT COD_ART, COD_ALT, PREZZOIE, PREZZOIC, FONTE FROM Carico ORDER BY rowid"));
    query->AddCalcField(QStringLiteral("Differenza"), db::FieldType::Float);
    query->AddCalcField(QStringLiteral("Nominativo"), db::FieldType::String, 80);
    // PREZZOIE holds the ledger balance and PREZZOIC the due-date balance, so 120.50 against
    // 100.00 gives 20.50. COD_ART and COD_ALT carry the group and sub-account codes. The name
    // costs one query on the main database for each row calculated.
    query->OnCalcFields = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Differenza"))
            .SetAsFloat(ds.FieldByName(QStringLiteral("PREZZOIE")).AsFloat() -
                        ds.FieldByName(QStringLiteral("PREZZOIC")).AsFloat());
        ds.FieldByName(QStringLiteral("Nominativo"))
            .SetAsString(Nominativo(ds.FieldByName(QStringLiteral("FONTE")).AsString(),
                                    ds.FieldByName(QStringLiteral("COD_ART")).AsInteger(),
                                    ds.FieldByName(QStringLiteral("COD_ALT")).AsInteger()));
    };
    query->Open();
    return query;
}

} // namespace

TRepAll::TRepAll(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Disallineamento Partitari"), *CaricoOrdinato(), true)
{
    // The base class was given the query from CaricoOrdinato as its dataset, which is what makes
    // this downcast valid.
    Carico = static_cast<db::Query *>(&m_rows->Dataset());
    Carico->setParent(this);
    QuickRep1.SetPrintIfEmpty(false);
    const QString mask = QStringLiteral("###,###,##0.00");
    SetColumns({{QStringLiteral("Nominativo"), QStringLiteral("Nominativo"), 84},
                {QStringLiteral("Saldo Primanota"), QStringLiteral("PREZZOIE"), 33, true},
                {QStringLiteral("Saldo Scadenzario"), QStringLiteral("PREZZOIC"), 34, true},
                {QStringLiteral("Differenza"), QStringLiteral("Differenza"), 33, true}});
    // Apart from the name, the detail fields are amounts and share the two-decimal mask.
    for (const auto &element : QuickRep1.Detail()->Elements())
        if (auto *field = dynamic_cast<rep::DataField *>(element.get());
            field && field->Field() != QLatin1String("Nominativo"))
            field->SetMask(mask);
    // Rows arrive by rowid and are not sorted by FONTE, so a source forms a single group as long
    // as Carico was filled one source at a time.
    rep::Group &fonte = QuickRep1.AddGroup(QStringLiteral("FONTE"), 6);
    fonte.Header()
        .Add<rep::DataField>(QStringLiteral("Fonte"), 0, 1, 60, 4.5, QStringLiteral("FONTE"))
        .GetFont()
        .bold = true;
    rep::Band &footer = *QuickRep1.GetBand(rep::BandKind::PageFooter);
    QuickRep1.Get<rep::SystemData>(QStringLiteral("Pagina")).SetPrefix(QStringLiteral("Pag. "));
    footer
        .Add<rep::SystemData>(QStringLiteral("Data"), QuickRep1.Page().BodyWidth() - 90, 2, 50, 4.5,
                              rep::SystemKind::Date, QStringLiteral("Data "))
        .GetFont()
        .size = 8;
}

TRepAll::~TRepAll() = default;

} // namespace bookkeeping
