/*
 * Finds the registrations whose balance is not 0, through a query whose text depends on the
 * precision and a filter applied to its rows.
 */
#include "bookkeeping/VerPrimaDati.h"

#include "platform/db/Dataset.h"

namespace bookkeeping {

// With massimaPrecisione a saldo of 0.004 becomes 0.4, then 0 as an integer, and the filter hides
// the row; without it the row stays, displayed as 0.00.
QStringList SqlVerificaPrimanota(bool massimaPrecisione)
{
    // Firebird divides integers as integers: 100.0 keeps the cents.
    return {massimaPrecisione
                ? QStringLiteral("select r.datareg,r.generale,cast(saldo*100 as integer)/100.0 as saldo")
                : QStringLiteral("select r.datareg,r.generale,saldo"),
            QStringLiteral("from verificaprimanota p,registro r"),
            QStringLiteral("where r.generale=p.generale"), QStringLiteral("order by datareg")};
}

VerificaPrimanota::VerificaPrimanota(db::Database &database, QObject *parent) : QObject(parent)
{
    Query1 = new db::Query(&database, this);
    Query1->AddField(QStringLiteral("datareg")).SetDisplayLabel(QStringLiteral("Data"));
    Query1->AddField(QStringLiteral("generale")).SetDisplayLabel(QStringLiteral("Protocollo"));
    Query1->AddField(QStringLiteral("saldo"))
        .SetDisplayLabel(QStringLiteral("Sbilancio"))
        .SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    Query1->Filter = [](db::Dataset &ds) { return ds.FieldByName(QStringLiteral("saldo")).AsFloat() != 0; };
}

int VerificaPrimanota::RefreshQuery()
{
    // Closed first, since the SQL may differ from the last run.
    Query1->Close();
    Query1->SetSQL(SqlVerificaPrimanota(MassimaPrecisione));
    Query1->SetFiltered(true);
    Query1->Open();
    return Query1->RecordCount();
}

} // namespace bookkeeping
