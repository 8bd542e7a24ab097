#include "service/RepSchede.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"
#include "service/RSchede.h"

#include <QWidget>

namespace {

// The search's statement with its bound values, as a query of the data layer.
db::Query *RigheRicerca(const service::FiltriSchede &filtri)
{
    const service::ComandoSchede comando = service::ComponiSchede(filtri);
    QString sql;
    int n = 0;
    for (const QChar c : comando.sql) {
        if (c == QLatin1Char('?'))
            sql += QStringLiteral(":P%1").arg(n++);
        else
            sql += c;
    }
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(sql.split(QLatin1Char('\n')));
    for (int i = 0; i < comando.valori.size(); ++i)
        query->ParamByName(QStringLiteral("P%1").arg(i)).SetValue(comando.valori.at(i));
    return query;
}

} // namespace

TRepSLav::TRepSLav(QObject *owner, TRicSche &ricerca)
    : TRepElenco(owner, QStringLiteral("Piano di Lavoro Schede Riparazione"),
                 *RigheRicerca(ricerca.UltimaRicerca), true, true)
{
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Schede Riparazioni"), QStringLiteral("Piano di Lavoro")};
    QuickRep1.SetPrintIfEmpty(false);
    Query1->Open();
    SetColumns({{QStringLiteral("Entrata"), QStringLiteral("ENTRATA"), 22},
                {QStringLiteral("Numero"), QStringLiteral("NUMERO"), 16, true},
                {QStringLiteral("Assistenza"), QStringLiteral("NOME"), 40},
                {QStringLiteral("Tipo Int."), QStringLiteral("TIPO_INT"), 14},
                {QStringLiteral("Modello"), QStringLiteral("COD_ART"), 28},
                {QStringLiteral("Matricola"), QStringLiteral("MATRICOLA"), 34},
                {QStringLiteral("Nominativo Cliente"), QStringLiteral("NOMINATIVO"), 50},
                {QStringLiteral("Intervento"), QStringLiteral("INTERVENTO"), 22},
                {QStringLiteral("Stato"), QStringLiteral("STATO_LAV"), 12},
                {QStringLiteral("Città"), QStringLiteral("CITTA"), 36}});
}

TRepSLav::~TRepSLav() = default;

namespace service {

TRicSche *RicercaRichiedente(QObject *owner)
{
    for (QObject *o = owner; o; o = o->parent())
        if (auto *ricerca = qobject_cast<TRicSche *>(o)) return ricerca;
    return nullptr;
}

void RegisterSchedeReports()
{
    if (app::IsRegistered(96)) return;
    app::RegisterReport(96, [](const app::ReportContext &context) {
        TRicSche *ricerca = RicercaRichiedente(context.owner);
        // Printed only from a card search, and only while it exists.
        if (!ricerca) throw db::Error(QStringLiteral("Nessuna ricerca di schede da stampare."));
        auto *form = new TRepSLav(context.owner, *ricerca);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace service
