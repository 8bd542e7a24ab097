/*
 * Keeps the rules of the warehouse code tables as plain functions and as handlers placed on
 * datasets. The two Install functions set the handlers that fill defaults, derive the multiplier
 * and stop a deletion, so they must run before the dataset is edited. The remaining functions work
 * on the values they are given, apart from the article count and the VAT lookup, which read the
 * database and a dataset.
 */
#include "masterdata/WarehouseCodes.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

namespace masterdata {

const QString kRepartoConArticoli =
    QStringLiteral("Esistono articoli collegati a questo reparto. Operazione annullata");

int Moltiplicatore(const QString &tipoMov)
{
    // Surrounding blanks are ignored but case counts: " Carico " gives 1, "carico" gives -1.
    return tipoMov.trimmed() == QLatin1String("Carico") ? 1 : -1;
}

bool CausaleAggiornaListini(const QString &causale)
{
    return causale.trimmed() == QLatin1String("Acquisto");
}

void InstallCodMagRules(db::Dataset &codMag)
{
    codMag.OnNewRecord = [](db::Dataset &ds) { ds.FieldByName(QStringLiteral("STATISTICHE")).SetYes(false); };
    // Runs at every post, so a multiplier typed by hand is overwritten by the one the type gives.
    codMag.BeforePost = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("MOLTIPLICATORE"))
            .SetAsInteger(Moltiplicatore(ds.FieldByName(QStringLiteral("TIPO_MOV")).AsString()));
    };
}

int ArticoliDelReparto(db::Database &database, int codRep)
{
    return database
        .SelectValue(QStringLiteral("select count(*) as trovati from articoli where cod_rep = ?"), {codRep})
        .toInt();
}

void InstallRepartiRules(db::Dataset &reparti, db::Dataset *iva)
{
    // The handler keeps the pointer `iva`, so that dataset must live as long as the handler is in
    // use. With a null, closed or empty `iva`, COD_IVA is left alone.
    reparti.OnNewRecord = [iva](db::Dataset &ds) {
        if (iva != nullptr && iva->Active() && !iva->IsEmpty())
            ds.FieldByName(QStringLiteral("COD_IVA"))
                .SetValue(iva->FieldByName(QStringLiteral("COD_IVA")).Value());
        for (const char *flag : {"CESPITI", "SPESE", "ESCLUDI"})
            ds.FieldByName(QLatin1String(flag)).SetYes(false);
    };
    reparti.BeforeDelete = [](db::Dataset &ds) {
        const int codRep = ds.FieldByName(QStringLiteral("COD_REP")).AsInteger();
        // Throwing from BeforeDelete stops the deletion before the row is touched.
        if (ArticoliDelReparto(*ds.GetDatabase(), codRep) > 0) throw db::Error(kRepartoConArticoli);
    };
}

double AliquotaRaee(db::Dataset &iva, const QVariant &codIva)
{
    // A closed VAT list also gives 0, so the amounts are then computed as if there were no VAT.
    if (!iva.Active() || codIva.isNull()) return 0;
    const QVariant rate = iva.Lookup(QStringLiteral("COD_IVA"), codIva, QStringLiteral("ALI_IVA"));
    return rate.isNull() ? 0 : rate.toDouble();
}

Money ImportoIvaEsclusa(Money ivaCompresa, double aliquota)
{
    // At a rate of 22 the divisor is 1.22, so 122 becomes 100; ImportoIvaCompresa takes 100 back
    // to 122.
    return ivaCompresa / ((aliquota + 100) / 100);
}

Money ImportoIvaCompresa(Money ivaEsclusa, double aliquota)
{
    return ivaEsclusa * ((aliquota + 100) / 100);
}

} // namespace masterdata
