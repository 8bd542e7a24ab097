/*
 * Lists one agent's commissions for a period and sums them. EseguiQuery takes the SQL of the
 * current Modo from SqlProvvigioni, binds agent and period and opens Query1; CalcFields then gives
 * each row its converted, signed amounts and the partner's name, and CalcScad adds up those
 * calculated amounts, not the stored ones. Modo and Divisa are read whenever rows are calculated,
 * so a new Modo needs EseguiQuery, while a new Divisa needs only Riconverti. CalcScad has to be
 * called again after either.
 */
#include "bookkeeping/RProvvigioniDati.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDateTime>
#include <QSqlQuery>

namespace bookkeeping {

namespace {

// A share of the line scaled by the open instalment; a line of amount 0 has no share to scale.
QString Quota(const QString &campo)
{
    // With importo 1000, provvig 50 and rata 250 the row gets 50*(250/1000) = 12.5. The alias
    // keeps the stored column's name, so CalcFields reads it alike in each mode.
    return QStringLiteral("(case when p.importo=0 then 0 else a.%1*(s.rata/p.importo) end) as %1").arg(campo);
}

} // namespace

// The three modes return the same column names, because CalcFields finds its fields by name
// whatever the mode. The nonContabili choice changes only the Venduto condition; the other two
// ignore it.
QStringList SqlProvvigioni(ModoProvvigioni modo, bool nonContabili)
{
    switch (modo) {
    case ModoProvvigioni::Venduto:
        return {QStringLiteral(
                    "SELECT r.datareg,r.tiporeg,r.divisa,r.generale,a.base_provv,a.provvig,a.perc_provv,"
                    "a.extra,p.segno,p.descrizione,p.importo,p.cod_mas,f.codice as codice"),
                QStringLiteral("FROM registro r,primanota p,provvigioni a,fatture f,modelli m"),
                QStringLiteral("WHERE r.protocollo=p.protocollo and f.serieprima=p.serieprima and "
                               "a.serieprima=p.serieprima and a.cod_sub=:agente and m.codice=f.documento") +
                    (nonContabili ? QStringLiteral(" and m.registracontabili<>'S'")
                                  : QStringLiteral(" and m.registracontabili='S'")),
                QStringLiteral("and r.datareg>=:dal and r.datareg<:al"), QStringLiteral("ORDER BY datareg")};
    // The counterpart of Venduto: only lines with no invoice under their serieprima. The partner
    // therefore comes from the journal line's cod_sub instead of the invoice's codice.
    case ModoProvvigioni::Maturato:
        return {QStringLiteral(
                    "SELECT r.datareg,r.tiporeg,r.divisa,r.generale,a.base_provv,a.provvig,a.perc_provv,"
                    "a.extra,p.segno,p.descrizione,p.importo,p.cod_mas,p.cod_sub as codice"),
                QStringLiteral("FROM registro r,primanota p,provvigioni a"),
                QStringLiteral("WHERE r.protocollo=p.protocollo and a.serieprima=p.serieprima and "
                               "a.cod_sub=:agente and not exists(select serieprima from fatture where "
                               "serieprima=p.serieprima)"),
                QStringLiteral("and r.datareg>=:dal and r.datareg<:al"), QStringLiteral("ORDER BY datareg")};
    case ModoProvvigioni::Sospeso:
        break;
    }
    // Sospeso leaves the switch and ends here. The due date takes the name datareg and the
    // instalment the name importo, so sorting and CalcFields work unchanged; a line with three
    // open instalments in the period gives three rows.
    return {
        QStringLiteral("SELECT (s.scadenza) as datareg,r.tiporeg,r.divisa,r.generale,") +
            Quota(QStringLiteral("base_provv")) + QLatin1Char(',') + Quota(QStringLiteral("provvig")) +
            QStringLiteral(",a.perc_provv,") + Quota(QStringLiteral("extra")) +
            QStringLiteral(",p.segno,p.descrizione,(s.rata) as importo,p.cod_mas,f.codice as codice"),
        QStringLiteral("FROM registro r,primanota p,provvigioni a,fatture f,modelli m,scadenze s"),
        QStringLiteral("WHERE r.protocollo=p.protocollo and f.serieprima=p.serieprima and "
                       "s.serieprima=p.serieprima and a.serieprima=p.serieprima and a.cod_sub=:agente and "
                       "m.codice=f.documento and s.importo>0"),
        QStringLiteral("and s.scadenza>=:dal and s.scadenza<:al"), QStringLiteral("ORDER BY datareg")};
}

double TotaliProvvigioni::Media() const
{
    // The base is tested first because it is the divisor. With base 2000, commissions 90 and extra
    // 10 the result is 100/2000*100 = 5.
    if (base.IsZero()) return 0;
    return Totale().ToDouble() / base.ToDouble() * 100;
}

RicercaProvvigioni::RicercaProvvigioni(TDati &dati, QObject *parent) : QObject(parent), m_dati(dati)
{
    Query1 = new db::Query(dati.Database2, this);
    for (const char *name : {"Nimporto", "NBase", "NProvv", "NExtra", "ProvvsuVend"})
        Query1->AddCalcField(QLatin1String(name), db::FieldType::Float);
    Query1->AddCalcField(QStringLiteral("RagioneSociale"), db::FieldType::String, 40);
    for (const char *name : {"Nimporto", "NBase", "NProvv", "NExtra"})
        m_dati.Display(Query1->FieldByName(QLatin1String(name)));
    Query1->AddField(QStringLiteral("perc_provv")).SetDisplayFormat(QStringLiteral("##0.00"));
    Query1->OnCalcFields = [this](db::Dataset &ds) { CalcFields(ds); };
}

int RicercaProvvigioni::Fattore(ModoProvvigioni modo, const QString &segno)
{
    if (modo == ModoProvvigioni::Venduto && segno == QLatin1String("A")) return -1;
    if (modo == ModoProvvigioni::Maturato && segno == QLatin1String("D")) return -1;
    return 1;
}

void RicercaProvvigioni::EseguiQuery()
{
    Query1->Close();
    Query1->SetSQL(SqlProvvigioni(Modo, NonContabili));
    Query1->ParamByName(QStringLiteral("agente")).SetAsInteger(Agente);
    // Dates compared as dates: the whole last day is in the period.
    Query1->ParamByName(QStringLiteral("dal")).SetAsDateTime(QDateTime(Dal, QTime(0, 0)));
    // The upper bound is exclusive: with Al on the 31st it is midnight at the start of the 1st, so
    // a row of the 31st at 18:30 still qualifies.
    Query1->ParamByName(QStringLiteral("al")).SetAsDateTime(QDateTime(Al.addDays(1), QTime(0, 0)));
    // Emptied before Open, since CalcFields fills it as rows are calculated.
    m_nomi.clear();
    Query1->Open();
}

void RicercaProvvigioni::Chiudi()
{
    Query1->Close();
}

// Reuses the SQL and parameters of the last EseguiQuery and keeps the cached names. Modo must
// still be the one searched for, because CalcFields takes the sign from it.
void RicercaProvvigioni::Riconverti()
{
    if (!Query1->Active()) return;
    Query1->Close();
    Query1->Open();
}

TotaliProvvigioni RicercaProvvigioni::CalcScad()
{
    TotaliProvvigioni totali;
    if (!Query1->Active()) return totali;
    db::DisabledControls quiet(*Query1);
    const int count = Query1->RecordCount();
    const int base = Query1->FieldByName(QStringLiteral("NBase")).Index();
    const int provv = Query1->FieldByName(QStringLiteral("NProvv")).Index();
    const int extra = Query1->FieldByName(QStringLiteral("NExtra")).Index();
    auto add = [this](Money &sum, int row, int field) {
        const QVariant value = Query1->ValueAt(row, field);
        // Nulls are skipped: CalcFields leaves the amounts unset on a row without generale.
        if (!value.isNull()) sum += Money::FromDouble(value.toDouble());
    };
    for (int row = 0; row < count; ++row) {
        add(totali.base, row, base);
        add(totali.provvigioni, row, provv);
        add(totali.extra, row, extra);
    }
    return totali;
}

void RicercaProvvigioni::CalcFields(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("ProvvsuVend"))
        .SetAsFloat(app::SettingValue(QStringLiteral("ProvvSuVend")).toDouble());
    if (ds.FieldByName(QStringLiteral("generale")).IsNull()) return;
    const int fattore = Fattore(Modo, ds.FieldByName(QStringLiteral("segno")).AsString());
    const QString da = ds.FieldByName(QStringLiteral("divisa")).AsString();
    const auto converti = [&](const char *from, const char *to) {
        const double value = ds.FieldByName(QLatin1String(from)).AsFloat();
        // The sign is applied after the conversion: a credit line of 100 in Venduto that converts
        // to 110 becomes -110.
        ds.FieldByName(QLatin1String(to)).SetAsFloat(m_dati.Cambia(da, Divisa, value) * fattore);
    };
    converti("importo", "Nimporto");
    converti("base_provv", "NBase");
    converti("provvig", "NProvv");
    converti("extra", "NExtra");
    const int codice = ds.FieldByName(QStringLiteral("codice")).AsInteger();
    auto nome = m_nomi.constFind(codice);
    if (nome == m_nomi.constEnd()) {
        QSqlQuery row = m_dati.Database2->Run(
            QStringLiteral("SELECT NOMINATIVO FROM CLIENTI WHERE COD_CLI = ?"), {codice});
        // A code without a partner is cached too, as an empty name, so its other rows do not query
        // again.
        nome = m_nomi.insert(codice, db::Avanti(row) ? row.value(0).toString() : QString());
    }
    ds.FieldByName(QStringLiteral("RagioneSociale")).SetAsString(*nome);
}

} // namespace bookkeeping
