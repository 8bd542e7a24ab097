/*
 * Decides which special condition applies to a sale, reads or opens a subject's rows, and moves
 * rows between subjects. ScegliEccezione works on a plain list, such as the one LeggiEccezioni
 * returns, and touches no database. Copied rows wait in the Carrello table of Database3, marked
 * with NumDoc -1, and VociMenuAppunti reads that mark to choose between copy and paste. A 0 in
 * COD_RIF or COD_REP and an empty LISTINO mean no restriction.
 */
#include "masterdata/EccezioniRegole.h"

#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>

namespace masterdata {

namespace {

// The expiry day itself still counts: with validita 31 May, 31 May passes and 1 June does not. An
// invalid date means no expiry. A null listino fits every list, while a stored 0 fits only list 0.
bool Vale(const Eccezione &riga, int listino, const QDate &data)
{
    if (riga.validita.isValid() && data > riga.validita) return false;
    return riga.listino.isNull() || riga.listino.toInt() == listino;
}

const Eccezione *Prima(const QList<const Eccezione *> &righe,
                       const std::function<bool(const Eccezione &)> &test)
{
    for (const Eccezione *riga : righe)
        if (test(*riga)) return riga;
    return nullptr;
}

} // namespace

// Tries four matches in turn: supplier and department, department alone, supplier alone, then the
// general row. For supplier 7 and department 3, a row with codes 0 and 3 therefore wins over one
// with 7 and 0. Within one step the earliest row in the list wins.
std::optional<Eccezione> ScegliEccezione(const QList<Eccezione> &righe, int fornitore, int reparto,
                                         int listino, const QDate &data)
{
    QList<const Eccezione *> valide;
    for (const Eccezione &riga : righe)
        if ((riga.codRif == fornitore || riga.codRif == 0) && Vale(riga, listino, data)) valide << &riga;
    const Eccezione *scelta =
        Prima(valide, [&](const Eccezione &r) { return r.codRif == fornitore && r.codRep == reparto; });
    // No supplier test is needed: valide holds only this supplier or 0, and the step above has
    // already looked for the former.
    if (!scelta) scelta = Prima(valide, [&](const Eccezione &r) { return r.codRep == reparto; });
    if (!scelta)
        scelta = Prima(valide, [&](const Eccezione &r) { return r.codRif == fornitore && r.codRep == 0; });
    if (!scelta) scelta = Prima(valide, [](const Eccezione &r) { return r.codRep == 0; });
    if (!scelta) return std::nullopt;
    return *scelta;
}

QList<Eccezione> LeggiEccezioni(const QString &archivio, int codCli, int fornitore)
{
    QSqlQuery query = Dati->Database2->Run(
        QStringLiteral(
            "select cod_rif, cod_rep, listino, sc1, sc2, sc3, sc4, provv, validita from eccezioni "
            "where soggetto=? and cod_cli=? and (cod_rif=? or cod_rif=0) order by cod_rif, cod_rep"),
        {archivio, codCli, fornitore});
    QList<Eccezione> righe;
    while (db::Avanti(query)) {
        Eccezione e;
        e.codRif = query.value(0).toInt();
        e.codRep = query.value(1).toInt();
        // Null has to stay null; turned into an int it would become list 0 and stop matching the
        // others.
        e.listino = query.value(2).isNull() ? QVariant() : QVariant(query.value(2).toInt());
        for (int i = 0; i < 4; ++i)
            e.sconti[i] = query.value(3 + i).toDouble();
        e.provv = query.value(7).toDouble();
        if (!query.value(8).isNull()) e.validita = query.value(8).toDate();
        righe << e;
    }
    return righe;
}

db::Query *ApriEccezioni(const QString &archivio, int codCli, QObject *parent)
{
    auto *query = new db::Query(Dati->Database2, parent);
    query->SetSQL(QStringList{QStringLiteral("select * from eccezioni"),
                              QStringLiteral("where soggetto=:soggetto and cod_cli=:cod_cli"),
                              QStringLiteral("order by cod_rif, cod_rep")});
    query->SetRequestLive(true);
    query->ParamByName(QStringLiteral("soggetto")).SetAsString(archivio);
    query->ParamByName(QStringLiteral("cod_cli")).SetAsInteger(codCli);
    // Empty: any list.
    app::RegolaListino(query->AddField(QStringLiteral("LISTINO")).SetDisplayLabel(QStringLiteral("List.")));
    for (int i = 1; i <= 4; ++i)
        query->AddField(QStringLiteral("SC%1").arg(i))
            .SetDisplayLabel(QStringLiteral("Sc.%1%").arg(i))
            .SetDisplayFormat(QStringLiteral("###0.00"));
    query->AddField(QStringLiteral("PROVV"))
        .SetDisplayLabel(QStringLiteral("% Prov."))
        .SetDisplayFormat(QStringLiteral("###0.00"));
    query->AddField(QStringLiteral("VALIDITA"))
        .SetDisplayLabel(QStringLiteral("sino al"))
        .SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    // Both lists are opened before the lookups that draw on them. COD_RIF is matched against
    // COD_CLI in the supplier list, so the two key names differ.
    TDati::OpenShared(Dati->Fornitori);
    TDati::OpenShared(Dati->Reparti);
    query->AddLookupField(QStringLiteral("FORNITORE"), db::FieldType::String, 40, Dati->Fornitori,
                          QStringLiteral("COD_RIF"), QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    query->AddLookupField(QStringLiteral("REPARTO"), db::FieldType::String, 30, Dati->Reparti,
                          QStringLiteral("COD_REP"), QStringLiteral("COD_REP"), QStringLiteral("DES_REP"));
    // The values are captured by copy because the handler runs after this function has returned.
    // The codes start at 0 since LeggiEccezioni searches for cod_rif=0, which a null would not
    // match.
    query->OnNewRecord = [archivio, codCli](db::Dataset &ds) {
        ds[QStringLiteral("SOGGETTO")].SetAsString(archivio);
        ds[QStringLiteral("COD_CLI")].SetAsInteger(codCli);
        for (const char *name : {"COD_REP", "COD_RIF"})
            ds[QLatin1String(name)].SetAsInteger(0);
        for (const char *name : {"SC1", "SC2", "SC3", "SC4", "PROVV"})
            ds[QLatin1String(name)].SetAsFloat(0);
    };
    query->Open();
    return query;
}

// The two flags are exact opposites. A first NumDoc of -1 with one row selected offers paste, -1
// with three rows offers copy, and null or 15 offers copy whatever the selection.
VociAppunti VociMenuAppunti(const QVariant &primoNumDoc, int righeSelezionate)
{
    const bool vuoto = primoNumDoc.isNull();
    const int numDoc = primoNumDoc.toInt();
    VociAppunti voci;
    voci.incolla = !vuoto && numDoc <= 0 && righeSelezionate < 2;
    voci.copia = vuoto || numDoc > 0 || righeSelezionate >= 2;
    return voci;
}

QVariant PrimoNumDocCarrello()
{
    return Dati->Database3->SelectValue(QStringLiteral("select NumDoc from Carrello order by Riga limit 1"));
}

void CopiaEccezioni(db::Dataset &eccezioni, const QList<int> &righe)
{
    db::Database &local = *Dati->Database3;
    // The delete and the inserts share one transaction, so an exception midway leaves before
    // Commit and no half-filled clipboard is committed.
    db::Transaction transaction(local);
    local.ExecSQL(QStringLiteral("delete from Carrello"));
    db::DisabledControls quiet(eccezioni);
    for (const int riga : righe) {
        eccezioni.SetCurrentRow(riga);
        // The columns are borrowed: CodiceArticolo carries COD_RIF, CodiceProdotto COD_REP and
        // Cod_Iva LISTINO. IncollaEccezioni reads them back by position, so the two statements
        // must change together.
        local.ExecSQL(
            QStringLiteral("insert into Carrello (NumDoc, CodiceArticolo, CodiceProdotto, Sc1, Sc2, Sc3, "
                           "Sc4, Cod_Iva) values (-1, ?, ?, ?, ?, ?, ?, ?)"),
            {eccezioni[QStringLiteral("COD_RIF")].Value(), eccezioni[QStringLiteral("COD_REP")].Value(),
             eccezioni[QStringLiteral("SC1")].Value(), eccezioni[QStringLiteral("SC2")].Value(),
             eccezioni[QStringLiteral("SC3")].Value(), eccezioni[QStringLiteral("SC4")].Value(),
             eccezioni[QStringLiteral("LISTINO")].Value()});
    }
    transaction.Commit();
}

int IncollaEccezioni(db::Dataset &eccezioni)
{
    QSqlQuery appunti = Dati->Database3->Run(QStringLiteral(
        "select CodiceArticolo, CodiceProdotto, Sc1, Sc2, Sc3, Sc4, Cod_Iva from Carrello order by Riga"));
    QList<QVariantList> righe;
    while (db::Avanti(appunti)) {
        QVariantList valori;
        for (int i = 0; i < 7; ++i)
            valori << appunti.value(i);
        righe << valori;
    }
    // The rows are already in memory, so the local query is released before the appending starts.
    appunti.finish();
    db::DisabledControls quiet(eccezioni);
    for (const QVariantList &v : righe) {
        // Append brings in OnNewRecord, which fills in the subject now open, and the copied values
        // are set after it so that they replace its zeros. A row copied from customer 12 and
        // pasted under customer 30 is stored with COD_CLI 30.
        eccezioni.Append();
        eccezioni[QStringLiteral("COD_RIF")].SetValue(v.at(0).isNull() ? QVariant(0) : v.at(0));
        eccezioni[QStringLiteral("COD_REP")].SetValue(v.at(1).isNull() ? QVariant(0) : v.at(1));
        for (int i = 0; i < 4; ++i)
            eccezioni[QStringLiteral("SC%1").arg(i + 1)].SetValue(v.at(2 + i));
        eccezioni[QStringLiteral("LISTINO")].SetValue(v.at(6));
        eccezioni.Post();
    }
    return int(righe.size());
}

} // namespace masterdata
