#include "masterdata/EsploraCatalogo.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/SearchText.h"

#include <QDate>
#include <QSqlQuery>

namespace masterdata {

QList<NodoCatalogo> CostruisciNodi(db::Dataset &reparti, db::Database &main, db::Database &local)
{
    QList<NodoCatalogo> nodi;
    db::Transaction guard(local);
    local.Run(QStringLiteral("delete from RepSub"));
    auto aggiungi = [&](const NodoCatalogo &nodo) {
        nodi << nodo;
        local.Run(QStringLiteral("insert into RepSub (Ref, Cod_Rep, Id_Sub) values (?, ?, ?)"),
                  {nodo.ref, nodo.codRep, nodo.idSub});
    };
    const db::Bookmark position = reparti.GetBookmark();
    reparti.DisableControls();
    try {
        int i = 0;
        for (reparti.First(); !reparti.Eof(); reparti.Next()) {
            const int codRep = reparti.FieldByName(QStringLiteral("COD_REP")).AsInteger();
            aggiungi({i++, codRep, QString(), reparti.FieldByName(QStringLiteral("DES_REP")).AsString()});
            QSqlQuery sub = main.Run(
                QStringLiteral("select id_sub, subfamiglia from subfamiglie where cod_rep=? order by id_sub"),
                {codRep});
            while (db::Avanti(sub))
                aggiungi({i++, codRep, sub.value(0).toString(), sub.value(1).toString()});
        }
    } catch (...) {
        reparti.EnableControls();
        throw;
    }
    if (position.IsValid()) reparti.GotoBookmark(position);
    reparti.EnableControls();
    guard.Commit();
    return nodi;
}

QStringList SqlCatalogo()
{
    // The card's standard code is read with the article rather than by a query per card.
    return {
        QStringLiteral("select a.id_art,a.cod_art,a.descriz,a.marca,a.descriz2,a.cod_rep,a.cod_mis,r.cod_iva,"
                       "coalesce((select first 1 l.id_for from listfor l where l.cod_art=a.cod_art and "
                       "l.tipocodice='<Standard>' order by l.cod_alt),'') as id_for,"
                       "coalesce((select first 1 l.cod_alt from listfor l where l.cod_art=a.cod_art and "
                       "l.tipocodice='<Standard>' order by l.cod_alt),0) as cod_alt"),
        QStringLiteral("from articoli a,reparti r"), QString(), QString()};
}

EsitoRicerca PreparaRicerca(db::Query &articoli, db::Database &local, const RicercaCatalogo &ricerca)
{
    db::Database &main = *articoli.GetDatabase();
    EsitoRicerca esito;
    articoli.Close();
    QStringList sql = articoli.SQL();
    if (sql.size() < 2) sql = SqlCatalogo();
    while (sql.size() < 4)
        sql << QString();
    QString where =
        QStringLiteral("where a.cod_rep=r.cod_rep and ((a.obsoleto<>'S') or (a.obsoleto is null))");
    QVariant rep, sub;
    if (ricerca.nodoScelto) {
        QSqlQuery nodo = local.Run(QStringLiteral("select r.Cod_Rep, r.Id_Sub from RepSub r where r.Ref=?"),
                                   {ricerca.ref});
        if (db::Avanti(nodo)) {
            rep = nodo.value(0);
            const QString idSub = nodo.value(1).toString();
            if (idSub.isEmpty()) {
                where += QStringLiteral(" and a.cod_rep=:Rep");
                esito.cambiaReparto = true;
                QSqlQuery nome =
                    main.Run(QStringLiteral("select des_rep from reparti where cod_rep=?"), {rep});
                if (db::Avanti(nome)) esito.reparto = nome.value(0).toString();
            } else {
                where += QStringLiteral(" and a.cod_rep=:Rep and a.id_sub=:Sub");
                sub = idSub;
                QSqlQuery nome = main.Run(
                    QStringLiteral("select subfamiglia from subfamiglie where cod_rep=? and id_sub=?"),
                    {rep, sub});
                if (db::Avanti(nome)) esito.subFamiglia = nome.value(0).toString();
            }
        }
    }
    const QString testo = ricerca.testo.trimmed();
    if (!testo.isEmpty())
        where += QStringLiteral(" and a.descriz like ") + db::SearchParam(QStringLiteral("Testo"));
    sql[2] = where;
    sql[3] = ricerca.perCodice ? QStringLiteral("order by id_art") : QStringLiteral("order by descriz");
    articoli.SetSQL(sql);
    if (!rep.isNull()) articoli.ParamByName(QStringLiteral("Rep")).SetValue(rep);
    if (!sub.isNull()) articoli.ParamByName(QStringLiteral("Sub")).SetValue(sub);
    if (!testo.isEmpty())
        articoli.ParamByName(QStringLiteral("Testo"))
            .SetValue(QString(QLatin1Char('%') + testo + QLatin1Char('%')));
    return esito;
}

int ContaArticoli(db::Query &articoli)
{
    const QStringList sql = articoli.SQL();
    db::Query conta(articoli.GetDatabase());
    conta.SetSQL(QStringList{QStringLiteral("select count(*)"), sql.value(1), sql.value(2)});
    for (db::Param &param : conta.Params())
        param.SetValue(articoli.ParamByName(param.Name()).Value());
    conta.Open();
    const int numero = conta.FieldAt(0).AsInteger();
    conta.Close();
    return numero;
}

void AggiungiCampiScheda(db::Query &articoli, std::function<int()> listino)
{
    articoli.AddCalcField(QStringLiteral("PREZZO"), db::FieldType::Currency)
        .SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    articoli.AddCalcField(QStringLiteral("PREZZO2"), db::FieldType::Currency)
        .SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    articoli.AddCalcField(QStringLiteral("GIACENZA"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("#####0.00"));
    db::Database *main = articoli.GetDatabase();
    articoli.OnCalcFields = [main, listino = std::move(listino)](db::Dataset &ds) {
        const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        QSqlQuery prezzo = main->Run(
            QStringLiteral("select first 1 pre1, pre2 from trovalistino(?, ?, ?) where pre1 is not null"),
            {codArt, listino(), QDate::currentDate()});
        const bool trovato = db::Avanti(prezzo);
        ds.FieldByName(QStringLiteral("PREZZO")).SetAsFloat(trovato ? prezzo.value(0).toDouble() : 0.0);
        ds.FieldByName(QStringLiteral("PREZZO2")).SetAsFloat(trovato ? prezzo.value(1).toDouble() : 0.0);
        ds.FieldByName(QStringLiteral("GIACENZA")).SetAsFloat(Dati->Giacenza(codArt));
    };
}

} // namespace masterdata
