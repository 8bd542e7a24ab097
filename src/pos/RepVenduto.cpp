#include "pos/RepVenduto.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/DataOpeners.h"
#include "warehouse/Selezione.h"

#include <QLabel>

namespace pos {

namespace {

constexpr double kLine = 4.5;

QString Display()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

TFSelezione &Selezione()
{
    if (FSelezione == nullptr)
        throw db::Error(QStringLiteral("Aprire \"Selezione Movimenti Vendita\" per stampare."));
    return *FSelezione;
}

// A query of the local tables that the form keeps for its life.
db::Query *Locale(const QString &sql)
{
    return new db::Query(Dati->Database3, sql);
}

// Percentages over a total that may be 0: the share is 0 then.
QString Quota(const QString &valore, double totale)
{
    return totale == 0 ? QStringLiteral("0")
                       : QStringLiteral("%1*100.0/%2").arg(valore, QString::number(totale, 'g', 17));
}

} // namespace

FonteVenduto Fonte(int codiceReport)
{
    if (codiceReport == 90) {
        if (!FontiVenduto::Rapporto)
            throw db::Error(QStringLiteral("Aprire \"Rapporto del Venduto \" per stampare."));
        return FontiVenduto::Rapporto();
    }
    TFSelezione &selezione = Selezione();
    FonteVenduto fonte;
    fonte.totaleImponibile = FiguraEtichetta(selezione.Label10->text());
    fonte.limiteReferenze = selezione.Articoli() + 1;
    return fonte;
}

double FiguraEtichetta(const QString &testo)
{
    QString cifra = testo.trimmed();
    cifra.remove(QLatin1Char('.'));
    return ParseFloat(cifra).value_or(0);
}

} // namespace pos

namespace {

using pos::kLine;

// The columns of the two department summaries: sales, share, margin, markup, references.
QString SqlRiepilogo(const QString &gruppo, double totale)
{
    return QStringLiteral("select %1 as descrizione,venduto,%2 as quota,vendite-costo as ricavi,"
                          "case when costo=0 then 0 else (vendite-costo)*100.0/costo end as ricarica,"
                          "referenze from (select %1,sum(venduto) as venduto,sum(costo) as costo,"
                          "sum(referenze) as referenze,sum(vendutoc) as vendite from cassa group by %1) "
                          "order by venduto desc")
        .arg(gruppo, pos::Quota(QStringLiteral("venduto"), totale));
}

// The columns of the two article lists.
QString SqlArticoli(const QString &condizione, double totale, int limite)
{
    QString sql =
        QStringLiteral("select codice,descrizione,quantita,venduto,%1 as quota,vendutoc-costo as ricavi,"
                       "case when costo=0 then 0 else (vendutoc-costo)*100.0/costo end as ricarica "
                       "from plu %2 order by venduto desc")
            .arg(pos::Quota(QStringLiteral("venduto"), totale), condizione);
    // A row prints while its number is below the limit.
    if (limite > 0) sql += QStringLiteral(" limit %1").arg(std::max(0, limite - 1));
    return sql;
}

void Maschere(rep::Band &dettaglio, const QStringList &importi, const QStringList &percentuali,
              const QString &mascheraPercentuali)
{
    for (const QString &campo : importi)
        dettaglio.SetFieldMask(campo, pos::Display());
    for (const QString &campo : percentuali)
        dettaglio.SetFieldMask(campo, mascheraPercentuali);
}

db::Query *Aperta(db::Query *query)
{
    query->Open();
    return query;
}

} // namespace

// ---- TRepSGen ------------------------------------------------------------------------------

TRepSGen::TRepSGen(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Rapporto Periodico"),
                 *Aperta(new db::Query(Dati->Database1, QStringLiteral("select divisa from puntatori"))),
                 true)
{
    auto *puntatori = static_cast<db::Query *>(&m_rows->Dataset());
    puntatori->setParent(this);
    TFSelezione &selezione = pos::Selezione();
    const QString dal = FormatDate(selezione.Inizio()), al = FormatDate(selezione.Fine());
    const bool periodo = selezione.SoloPeriodo();
    QuickRep1.Description() = QStringList{QStringLiteral("Rapporto Periodico Vendite"),
                                          periodo ? QStringLiteral("Dal ") + dal + QStringLiteral(" al ") + al
                                                  : QStringLiteral("Tutti i movimenti")};

    const double larghezza = QuickRep1.Page().BodyWidth();
    rep::Band &dettaglio = *QuickRep1.Detail();
    dettaglio.SetHeight(110);
    double riga = 2;
    const auto testo = [&](const QString &nome, const QString &valore, bool grassetto = false) {
        auto &etichetta = dettaglio.Add<rep::Label>(nome, 0, riga, larghezza, kLine + 1, valore);
        etichetta.GetFont().bold = grassetto;
        riga += kLine + 3;
        return &etichetta;
    };
    auto *titolo =
        testo(QStringLiteral("Titolo"),
              periodo ? QStringLiteral("Rapporto Periodico Vendite dal ") + dal + QStringLiteral(" al ") + al
                      : QStringLiteral("Rapporto Periodico Vendite"),
              true);
    titolo->SetAlignment(rep::Align::Center);
    titolo->GetFont().size = 12;
    riga += 4;
    dettaglio.Add<rep::Label>(QStringLiteral("Divisa"), 0, riga, 20, kLine, QStringLiteral("Divisa: "));
    dettaglio.Add<rep::DataField>(QStringLiteral("DIVISA"), 20, riga, 40, kLine, QStringLiteral("DIVISA"));
    riga += kLine + 3;
    const QString causale = selezione.Causale();
    testo(QStringLiteral("Causale"), causale.isEmpty() ? QStringLiteral("Causale di Magazzino : Tutte")
                                                       : QStringLiteral("Causale di Magazzino: ") + causale);
    testo(QStringLiteral("Pdv"), selezione.Deposito() > 0
                                     ? QStringLiteral("P.d.V.: ") + selezione.NomeDeposito()
                                     : QStringLiteral("P.d.V.: Tutti"));
    testo(QStringLiteral("Periodo"), periodo
                                         ? QStringLiteral("Periodo: Dal ") + dal + QStringLiteral(" al ") + al
                                         : QStringLiteral("Periodo: Tutti i movimenti"));
    riga += 4;
    const auto figura = [&](const QString &nome, const QString &didascalia, const QString &valore) {
        dettaglio.Add<rep::Label>(nome, 0, riga, 80, kLine, didascalia);
        dettaglio.Add<rep::Label>(nome + QStringLiteral("Valore"), 80, riga, 50, kLine, valore)
            .SetAlignment(rep::Align::Right);
        riga += kLine + 3;
    };
    figura(QStringLiteral("Importo"), QStringLiteral("Importo venduto"), selezione.Label10->text());
    figura(QStringLiteral("Ricavi"), QStringLiteral("Totale ricavi"), selezione.Label20->text());
    figura(QStringLiteral("Vendute"), QStringLiteral("Referenze vendute"), selezione.Label8->text());
    figura(QStringLiteral("NonTrovate"), QStringLiteral("Referenze non trovate"), selezione.Label9->text());
    figura(QStringLiteral("Costate"), QStringLiteral("Referenze con costo registrato"),
           selezione.Label11->text());
    figura(QStringLiteral("Ricarica"), QStringLiteral("% Ricarica"), selezione.Label22->text());
}

TRepSGen::~TRepSGen() = default;

// ---- The shared forms ----------------------------------------------------------------------

namespace {

const QString kPercentuali = QStringLiteral("#####0.00");

} // namespace

TRepVRep::TRepVRep(QObject *owner, const app::ReportContext &context)
    : TRepElenco(owner, QStringLiteral("Riepilogo Reparti"),
                 *Aperta(pos::Locale(SqlRiepilogo(QStringLiteral("reparto"),
                                                  pos::Fonte(context.codiceReport).totaleImponibile))),
                 true),
      TotaleImponibile(pos::Fonte(context.codiceReport).totaleImponibile)
{
    m_rows->Dataset().setParent(this);
    SetColumns({{QStringLiteral("Descrizione Reparto"), QStringLiteral("DESCRIZIONE"), 60},
                {QStringLiteral("% su Tot."), QStringLiteral("QUOTA"), 20, true},
                {QStringLiteral("Imponibile Vendite"), QStringLiteral("VENDUTO"), 32, true},
                {QStringLiteral("Ricavi"), QStringLiteral("RICAVI"), 28, true},
                {QStringLiteral("% Ric."), QStringLiteral("RICARICA"), 20, true},
                {QStringLiteral("Referenze"), QStringLiteral("REFERENZE"), 20, true}});
    Maschere(*QuickRep1.Detail(), {QStringLiteral("VENDUTO"), QStringLiteral("RICAVI")},
             {QStringLiteral("QUOTA"), QStringLiteral("RICARICA")}, kPercentuali);
}

TRepVRep::~TRepVRep() = default;

TRepVFam::TRepVFam(QObject *owner, const app::ReportContext &context)
    : TRepElenco(owner, QStringLiteral("Riepilogo Famiglie"),
                 *Aperta(pos::Locale(SqlRiepilogo(QStringLiteral("famiglia"),
                                                  pos::Fonte(context.codiceReport).totaleImponibile))),
                 true),
      TotaleImponibile(pos::Fonte(context.codiceReport).totaleImponibile)
{
    m_rows->Dataset().setParent(this);
    SetColumns({{QStringLiteral("Descrizione Famiglia"), QStringLiteral("DESCRIZIONE"), 60},
                {QStringLiteral("% su Tot."), QStringLiteral("QUOTA"), 20, true},
                {QStringLiteral("Imponibile Vendite"), QStringLiteral("VENDUTO"), 32, true},
                {QStringLiteral("Ricavi"), QStringLiteral("RICAVI"), 28, true},
                {QStringLiteral("% Ric."), QStringLiteral("RICARICA"), 20, true},
                {QStringLiteral("Referenze"), QStringLiteral("REFERENZE"), 20, true}});
    // Here the percentages take the amounts' format too.
    Maschere(*QuickRep1.Detail(), {QStringLiteral("VENDUTO"), QStringLiteral("RICAVI")},
             {QStringLiteral("QUOTA"), QStringLiteral("RICARICA")}, pos::Display());
}

TRepVFam::~TRepVFam() = default;

TRepVArt::TRepVArt(QObject *owner, const app::ReportContext &context)
    : TRepElenco(owner, QStringLiteral("Referenze più vendute"),
                 *Aperta(pos::Locale(SqlArticoli(QString(), pos::Fonte(context.codiceReport).totaleImponibile,
                                                 pos::Fonte(context.codiceReport).limiteReferenze))),
                 true)
{
    m_rows->Dataset().setParent(this);
    const pos::FonteVenduto fonte = pos::Fonte(context.codiceReport);
    TotaleImponibile = fonte.totaleImponibile;
    LimiteReferenze = fonte.limiteReferenze;
    SetColumns({{QStringLiteral("Pos"), QString(), 10, true},
                {QStringLiteral("Codice"), QStringLiteral("CODICE"), 25},
                {QString::fromUtf8("Quantità"), QStringLiteral("QUANTITA"), 18, true},
                {QStringLiteral("Imponibile"), QStringLiteral("VENDUTO"), 25, true},
                {QStringLiteral("% su Tot."), QStringLiteral("QUOTA"), 16, true},
                {QStringLiteral("Ricavi"), QStringLiteral("RICAVI"), 25, true},
                {QStringLiteral("% Ric."), QStringLiteral("RICARICA"), 16, true},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZIONE"), 55}});
    QuickRep1.Detail()
        ->Add<rep::SystemData>(QStringLiteral("Pos"), ColumnLeft(0), 0.5, 9, kLine,
                               rep::SystemKind::DetailNumber)
        .SetAlignment(rep::Align::Right);
    Maschere(*QuickRep1.Detail(), {QStringLiteral("VENDUTO"), QStringLiteral("RICAVI")},
             {QStringLiteral("QUOTA"), QStringLiteral("RICARICA")}, kPercentuali);
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("QUANTITA"), pos::Display());
}

TRepVArt::~TRepVArt() = default;

TRepVCos::TRepVCos(QObject *owner, const app::ReportContext &context)
    : TRepElenco(owner, QStringLiteral("Referenze sotto costo"),
                 *Aperta(pos::Locale(SqlArticoli(QStringLiteral("where vendutoc<costo or costo<=0"),
                                                 pos::Fonte(context.codiceReport).totaleImponibile, 0))),
                 true),
      TotaleImponibile(pos::Fonte(context.codiceReport).totaleImponibile)
{
    m_rows->Dataset().setParent(this);
    SetColumns({{QStringLiteral("Num."), QString(), 10, true},
                {QStringLiteral("Codice"), QStringLiteral("CODICE"), 25},
                {QString::fromUtf8("Quantità"), QStringLiteral("QUANTITA"), 18, true},
                {QStringLiteral("Imponibile"), QStringLiteral("VENDUTO"), 25, true},
                {QStringLiteral("% su Tot."), QStringLiteral("QUOTA"), 16, true},
                {QStringLiteral("Ricavi"), QStringLiteral("RICAVI"), 25, true},
                {QStringLiteral("% Ric."), QStringLiteral("RICARICA"), 16, true},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZIONE"), 55}});
    QuickRep1.Detail()
        ->Add<rep::SystemData>(QStringLiteral("Num"), ColumnLeft(0), 0.5, 9, kLine,
                               rep::SystemKind::DetailNumber)
        .SetAlignment(rep::Align::Right);
    Maschere(*QuickRep1.Detail(), {QStringLiteral("VENDUTO"), QStringLiteral("RICAVI")},
             {QStringLiteral("QUOTA"), QStringLiteral("RICARICA")}, kPercentuali);
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("QUANTITA"), pos::Display());
}

TRepVCos::~TRepVCos() = default;

namespace pos {

void RegisterVendutoReports()
{
    if (app::IsRegistered(95)) return;
    app::RegisterReport(95, [](const app::ReportContext &context) {
        return printing::ReportComposito<TRepSGen, TRepVRep, TRepVFam, TRepVArt, TRepVCos>(
            context, QStringLiteral("Selezione"), true);
    });
}

} // namespace pos
