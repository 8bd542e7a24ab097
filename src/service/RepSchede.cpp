#include "service/RepSchede.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "service/RSchede.h"

#include <QSqlQuery>
#include <QSqlRecord>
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

db::Query *Elenco(const QString &sql)
{
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(QStringList{sql});
    return query;
}

constexpr double kRiga = 4.5;

// The rows of a centre's or model's intervention types, with their captions, under the master row.
void Dettagli(rep::Report &report, rep::TableSource *righe, const QString &sql, const QString &chiave,
              const QList<std::pair<QString, QString>> &colonne, const QString &maschera)
{
    rep::SubDetail &dettagli = report.AddSubDetail(righe, kRiga + 0.5);
    rep::Band &testa = dettagli.AddHeader(kRiga + 0.5);
    double left = 20;
    for (const auto &[titolo, campo] : colonne) {
        auto &label = testa.Add<rep::Label>(QStringLiteral("Testa") + campo, left, 0.5, 40, kRiga, titolo);
        label.GetFont().bold = true;
        auto &field = dettagli.Add<rep::DataField>(campo, left, 0.5, 40, kRiga, campo);
        if (campo == QLatin1String("VARPERC") || campo == QLatin1String("COMPENSO")) field.SetMask(maschera);
        left += 42;
    }
    dettagli.OnMasterRecord = [righe, sql, chiave](rep::DataSource &master) {
        QList<QVariantMap> elenco;
        QSqlQuery q = Dati->Database2->Run(sql, {master.Value(chiave)});
        while (q.next()) {
            QVariantMap riga;
            for (int i = 0; i < q.record().count(); ++i)
                riga.insert(q.record().fieldName(i).toUpper(), q.value(i));
            elenco << riga;
        }
        righe->SetRows(elenco);
    };
}

} // namespace

TRepAss::TRepAss(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Assistenze"),
                 *Elenco(QStringLiteral("select codice, nome from assistenze order by nome")), true),
      m_dettagli(std::make_unique<rep::TableSource>())
{
    m_rows->Dataset().setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Elenco Assistenze"), QString()};
    m_rows->Dataset().Open();
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("CODICE"), 30},
                {QStringLiteral("Nome Assistenza"), QStringLiteral("NOME"), 80}});
    Dettagli(QuickRep1, m_dettagli.get(),
             QStringLiteral("select tipo, prezzo, varperc from dettass where codice = ? order by tipo"),
             QStringLiteral("CODICE"),
             {{QStringLiteral("Tipo Intervento"), QStringLiteral("TIPO")},
              {QStringLiteral("Prezzo Base"), QStringLiteral("PREZZO")},
              {QStringLiteral("% Variaz."), QStringLiteral("VARPERC")}},
             QStringLiteral("###0.00"));
}

TRepAss::~TRepAss() = default;

TRepFin::TRepFin(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Prodotti Finiti"),
                 *Elenco(QStringLiteral("select p.modello, p.marca, r.des_rep as reparto from prodfiniti p "
                                        "left join reparti r on r.cod_rep = p.categoria order by p.modello")),
                 true),
      m_dettagli(std::make_unique<rep::TableSource>())
{
    m_rows->Dataset().setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Elenco Prodotti Finiti"), QString()};
    m_rows->Dataset().Open();
    SetColumns({{QStringLiteral("Modello"), QStringLiteral("MODELLO"), 40},
                {QStringLiteral("Marca"), QStringLiteral("MARCA"), 50},
                {QStringLiteral("Categoria"), QStringLiteral("REPARTO"), 60}});
    Dettagli(QuickRep1, m_dettagli.get(),
             QStringLiteral("select tipo, divisa, compenso from dettprod where modello = ? order by tipo"),
             QStringLiteral("MODELLO"),
             {{QStringLiteral("Tipo Intervento"), QStringLiteral("TIPO")},
              {QStringLiteral("Divisa"), QStringLiteral("DIVISA")},
              {QStringLiteral("Compenso"), QStringLiteral("COMPENSO")}},
             QStringLiteral("###,###,##0.00"));
}

TRepFin::~TRepFin() = default;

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
    app::RegisterReport(91, [](const app::ReportContext &context) {
        auto *form = new TRepAss(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    app::RegisterReport(92, [](const app::ReportContext &context) {
        auto *form = new TRepFin(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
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
