/*
 * Builds and opens the query that totals document amounts per partner and document kind, from the
 * choices made in the parameter dialog. ScelteDaImposta gives the choices and MastroDiFonte the
 * ledger group; ApriDocumenti takes both and binds them in the text that DocumentiSql writes. The
 * flag soloPeriodo decides both the WHERE line and the parameters bound, so the two places must
 * change together.
 */
#include "printing/Documenti.h"

#include "app/Dati.h"
#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "printing/Imposta.h"

#include <QLineEdit>
#include <QRadioButton>

namespace printing {

ScelteDocumenti ScelteDaImposta(const TFImposta &imposta)
{
    ScelteDocumenti scelte;
    scelte.clienti = imposta.RadioButton9->isChecked();
    scelte.soloPeriodo = imposta.RadioButton2->isChecked();
    // Without a period both dates stay null, and ApriDocumenti does not read them.
    if (scelte.soloPeriodo) {
        scelte.inizio = ParseDate(imposta.MaskEdit1->text());
        scelte.fine = ParseDate(imposta.MaskEdit2->text());
    }
    return scelte;
}

int MastroDiFonte(TDati &dati, bool clienti)
{
    TDati::RefreshQuery(dati.Mastri);
    const QVariant mastro =
        dati.Mastri->Lookup(QStringLiteral("FONTE"),
                            QVariantList{clienti ? QStringLiteral("Clienti") : QStringLiteral("Fornitori")},
                            QStringLiteral("COD_MAS"));
    return mastro.isNull() ? 0 : mastro.toInt();
}

QStringList DocumentiSql(bool clienti, bool soloPeriodo)
{
    // The condition p.importo>0 keeps the divisions of the select list from dividing by zero. With
    // imponibile 1000, cambio 1, avere 610 and importo 1220, the line adds 1000*1*(610/1220) = 500
    // to avere.
    QString dove =
        QStringLiteral("WHERE p.protocollo=r.protocollo and p.serieprima=f.serieprima and "
                       "p.cod_mas=:cod_mas and a.cod_cli=p.cod_sub and d.div=r.divisa and p.importo>0");
    // Both ends are inclusive, so equal dates select a single day.
    if (soloPeriodo) dove += QStringLiteral(" and f.datadoc>=:inizio and f.datadoc<=:fine");
    return {
        QStringLiteral("SELECT a.cod_cli,(a.nominativo) as nome,(f.tipodoc) as tipo,"
                       "SUM(f.imponibile*d.cambio*(p.avere/p.importo)) as avere,"
                       "SUM(f.imponibile*d.cambio*(p.dare/p.importo)) as dare,count(tipodoc) as documenti"),
        clienti ? QStringLiteral("FROM clienti a,registro r,primanota p,fatture f,divise d")
                : QStringLiteral("FROM fornitori a,registro r,primanota p,fatture f,divise d"),
        dove, QStringLiteral("GROUP BY cod_cli,nominativo,tipodoc"),
        QStringLiteral("ORDER BY cod_cli,nominativo")};
}

void ApriDocumenti(db::Query &query, const ScelteDocumenti &scelte, int mastro)
{
    query.Close();
    query.SetSQL(DocumentiSql(scelte.clienti, scelte.soloPeriodo));
    query.ParamByName(QStringLiteral("cod_mas")).SetAsInteger(mastro);
    // These two names exist in the SQL only under the same flag that was passed to DocumentiSql
    // above.
    if (scelte.soloPeriodo) {
        query.ParamByName(QStringLiteral("inizio")).SetAsDate(scelte.inizio);
        query.ParamByName(QStringLiteral("fine")).SetAsDate(scelte.fine);
    }
    query.Open();
}

} // namespace printing
