/*
 * Builds the SQL of the received-changes list from a filter and an order, and declares its
 * computed columns on the query. The aliases dacq, dvend and dric tie the two functions together,
 * and the report reads its percentages under the same names.
 */
#include "masterdata/VuqRegole.h"

#include "platform/db/Dataset.h"

namespace masterdata {

QStringList SqlAggiornamenti(FiltroVuq filtro, OrdineVuq ordine, bool discendente)
{
    // An old purchase price of 10 and a new one of 12 give dacq 20; ivendita 15 over that new
    // price gives dric 25.
    QStringList sql{
        QStringLiteral("select id_for,descrizione,reparto,(((nacquisto/oacquisto)-1)*100) as dacq,"
                       "(((nvendita/ovendita)-1)*100) as dvend,(((ivendita/nacquisto)-1)*100) as dric,"
                       "oacquisto,nacquisto,ovendita,nvendita,flag,divisa"),
        QStringLiteral("from variazioni")};
    switch (filtro) {
    case FiltroVuq::Tutti:
        sql << QStringLiteral("where cod_art<>0");
        break;
    case FiltroVuq::Acquisto:
        // One price above 0 is enough: 0 before and 5 now is listed, 0 and 0 is not. A null on
        // either side makes the sum null and drops the row.
        sql << QStringLiteral("where (oacquisto+nacquisto)>0");
        break;
    case FiltroVuq::Vendita:
        sql << QStringLiteral("where (ovendita+nvendita)>0");
        break;
    }
    QString ordina;
    switch (ordine) {
    case OrdineVuq::Codice:
        ordina = QStringLiteral("Order by Id_For");
        break;
    case OrdineVuq::Descrizione:
        ordina = QStringLiteral("Order by Descrizione");
        break;
    case OrdineVuq::Reparto:
        ordina = QStringLiteral("Order by Reparto");
        break;
    case OrdineVuq::VarAcquisto:
        ordina = QStringLiteral("Order by DAcq");
        break;
    case OrdineVuq::VarVendita:
        ordina = QStringLiteral("Order by DVend");
        break;
    }
    if (discendente) ordina += QStringLiteral(" desc");
    sql << ordina;
    return sql;
}

void CampiAggiornamenti(db::Query &lista)
{
    for (const char *campo : {"DACQ", "DVEND", "DRIC"})
        lista.AddField(QLatin1String(campo), db::FieldType::Float)
            .SetDisplayFormat(QStringLiteral("###0.00"));
}

} // namespace masterdata
