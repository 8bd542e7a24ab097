/*
 * Builds reports 101, 102 and 103, which set goods delivered against goods taken back and print
 * the difference. The direction of a line is settled in SQL by kCarico and kScarico, so the bands
 * just add up two columns. The first two reports share Movimenti for the rows and PerArticolo for
 * the layout; the third has a query already summed per customer and its own columns. Choices come
 * from the global forms FImposta and FArticoli, read while the report is constructed. Groups break
 * on ID_ART, so a query has to deliver an article's rows together.
 */
#include "warehouse/RepDepositi.h"

#include "app/Dati.h"
#include "masterdata/Articoli.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "printing/DataOpeners.h"
#include "printing/Imposta.h"

#include <QCheckBox>

namespace {

constexpr double kLine = 4.5;

// The quantity of a line, delivered (multiplier -1) or taken back (+1).
const QString kQuantita = QStringLiteral("((m.colli*m.confezione)+(m.colliomaggio*m.confezioneomaggio))");
// Both formulas presuppose a multiplier of -1 or +1. For 3 packs of 12 plus 1 free pack of 12 the
// quantity is 48: at -1 this gives 48*-1*(-2)/2 = 48 and kScarico 48*0/2 = 0, at +1 the other way
// round. The constants have to stay below kQuantita, as they are initialised in order of
// definition.
const QString kCarico = kQuantita + QStringLiteral("*-1*(c.moltiplicatore-1)/2.0");
const QString kScarico = kQuantita + QStringLiteral("*(c.moltiplicatore+1)/2.0");

// The partner chosen in the parameter dialog (key above 0), else 0.
int Scelto()
{
    return FImposta ? FImposta->DBLookupComboBox2->Value().toInt() : 0;
}

// Without the dialog the reports print totals only.
bool Dettagli()
{
    return FImposta && FImposta->CheckBox2->isChecked();
}

// With cauzioni the rows are the flagged lines of customers' documents, otherwise the lines of
// documents that name a depositary. The query is returned closed and without a parent, for the
// constructor to adopt.
db::Query *Movimenti(bool cauzioni)
{
    auto *query = new db::Query(Dati->Database2);
    // Read once, so that the condition in the text and the binding at the end agree: the parameter
    // Scelto exists only when a partner is chosen.
    const int scelto = Scelto();
    QStringList sql{QStringLiteral("select f.datadoc,f.tipodoc,f.numdoc,a.id_art,a.descriz,") + kCarico +
                    QStringLiteral(" as carico,") + kScarico + QStringLiteral(" as scarico")};
    if (cauzioni) {
        // Nothing is selected from clienti; the join leaves out documents whose customer has no
        // record there.
        sql << QStringLiteral("from articoli a,magazzino m,fatture f,codmag c,clienti n")
            << (scelto > 0 ? QStringLiteral("where f.codice=:Scelto") : QStringLiteral("where f.codice>0"))
            << QStringLiteral("and m.flagcauzione='S' and f.soggetto='Clienti' and n.cod_cli=f.codice")
            << QStringLiteral(
                   "and f.serieprima=m.serieprima and m.codicearticolo=a.cod_art and m.id_mag=c.id_mag")
            << QStringLiteral("order by id_art,datadoc,f.serieprima");
    } else {
        // id_art leads the order because the article group breaks on each change of it; serieprima
        // settles the order of documents with the same date.
        sql << QStringLiteral("from articoli a,magazzino m,fatture f,codmag c")
            << (scelto > 0 ? QStringLiteral("where f.depositario=:Scelto")
                           : QStringLiteral("where f.depositario>0"))
            << QStringLiteral(
                   "and f.serieprima=m.serieprima and m.codicearticolo=a.cod_art and m.id_mag=c.id_mag")
            << QStringLiteral("order by id_art,datadoc,f.serieprima");
    }
    query->SetSQL(sql);
    if (scelto > 0) query->ParamByName(QStringLiteral("Scelto")).SetValue(scelto);
    return query;
}

// One row per customer, for a single article. Grouping by id_cli keeps namesakes apart; the
// article's columns are included because the report groups on ID_ART and prints DESCRIZ in the
// footer.
db::Query *CauzioniArticolo()
{
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(QStringList{
        QStringLiteral("select n.id_cli,n.nominativo,n.citta,a.id_art,a.descriz,sum(") + kCarico +
            QStringLiteral(") as carico,sum(") + kScarico + QStringLiteral(") as scarico"),
        QStringLiteral("from articoli a,magazzino m,fatture f,codmag c,clienti n"),
        QStringLiteral("where m.codicearticolo=:Articolo and m.flagcauzione='S' and f.soggetto='Clienti' and "
                       "n.cod_cli=f.codice and f.serieprima=m.serieprima and m.codicearticolo=a.cod_art and "
                       "m.id_mag=c.id_mag"),
        QStringLiteral("group by n.id_cli,n.nominativo,n.citta,a.id_art,a.descriz"),
        QStringLiteral("order by nominativo")});
    int articolo = 0;
    // The tests run left to right, so the field is read only from an open table that has rows.
    // Otherwise the article stays 0 and the query looks for code 0.
    if (FArticoli && FArticoli->Table1 && FArticoli->Table1->Active() && !FArticoli->Table1->IsEmpty())
        articolo = FArticoli->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    query->ParamByName(QStringLiteral("Articolo")).SetValue(articolo);
    return query;
}

// A number that prints only when above 0.
void SoloPositivo(rep::Band &band, rep::DataField &campo)
{
    // The band has a single hook, so the earlier one is kept and called first; without that, the
    // call made for SCARICO would cancel the one for CARICO.
    const rep::Hook prima = band.BeforePrint;
    band.BeforePrint = [prima, campo = &campo](rep::PrintContext &ctx) {
        if (prima) prima(ctx);
        // Negative and null values are hidden too, null converting to 0. Only the printing of the
        // line is affected, not the sums.
        campo->SetVisible(ctx.rows->Value(campo->Field()).toDouble() > 0);
    };
}

// master is the band whose rows are added up. The reset after printing lets the next article start
// from zero.
rep::Expression &Somma(rep::Band &band, const QString &nome, double left, double width,
                       const QString &espressione, rep::Band *master)
{
    auto &totale = band.Add<rep::Expression>(nome, left, 0.5, width, kLine, espressione);
    totale.SetMask(QStringLiteral("######0.00"));
    totale.SetAlignment(rep::Align::Right);
    totale.SetResetAfterPrint(true);
    totale.GetFont().bold = true;
    totale.SetMaster(master);
    return totale;
}

// One group per article: its lines (date, kind, number, in and out) under a header, unless only the
// totals are asked for, and a footer with the article, its sums and their difference.
void PerArticolo(masterdata::TRepElenco &form, rep::Report &report, const QStringList &titoli, bool dettagli)
{
    rep::Band &detail = *report.Detail();
    rep::Group &gruppo = report.AddGroup(QStringLiteral("ID_ART"), kLine + 1);
    rep::Band &testa = gruppo.Header();
    // Left edges of date, kind, number, in, out and difference. Detail, footer and titles use the
    // same array, which keeps the sums under their values; the last column is 20 wide and ends at
    // 190.
    const double colonne[] = {0, 22, 50, 120, 145, 170};
    for (const auto &[testo, x] : {std::pair{QStringLiteral("Data"), colonne[0]},
                                   std::pair{QStringLiteral("Tipo Documento"), colonne[1]},
                                   std::pair{QStringLiteral("Numero"), colonne[2]}})
        testa.Add<rep::Label>(QStringLiteral("Testa") + testo, x, 0.5, 30, kLine, testo).GetFont().italic =
            true;
    auto &data = detail.Add<rep::DataField>(QStringLiteral("Data"), colonne[0], 0.5, 20, kLine,
                                            QStringLiteral("DATADOC"));
    data.SetMask(QStringLiteral("dd/mm/yyyy"));
    detail.Add<rep::DataField>(QStringLiteral("Tipo"), colonne[1], 0.5, 27, kLine, QStringLiteral("TIPODOC"));
    detail.Add<rep::DataField>(QStringLiteral("Numero"), colonne[2], 0.5, 20, kLine,
                               QStringLiteral("NUMDOC"));
    for (const auto &[campo, x] : {std::pair{QStringLiteral("CARICO"), colonne[3]},
                                   std::pair{QStringLiteral("SCARICO"), colonne[4]}}) {
        auto &valore = detail.Add<rep::DataField>(campo, x, 0.5, 23, kLine, campo);
        valore.SetMask(QStringLiteral("#####0.00"));
        valore.SetAlignment(rep::Align::Right);
        // Each movement fills one side only, and the 0 on the other side stays blank.
        SoloPositivo(detail, valore);
    }
    rep::Band &piede = gruppo.AddFooter(kLine + 2);
    piede.Add<rep::DataField>(QStringLiteral("Codice"), 0, 0.5, 25, kLine, QStringLiteral("ID_ART"))
        .GetFont()
        .bold = true;
    piede.Add<rep::DataField>(QStringLiteral("Descrizione"), 27, 0.5, 90, kLine, QStringLiteral("DESCRIZ"));
    Somma(piede, QStringLiteral("SommaCarico"), colonne[3], 23, QStringLiteral("SUM(CARICO)"), &detail);
    Somma(piede, QStringLiteral("SommaScarico"), colonne[4], 23, QStringLiteral("SUM(SCARICO)"), &detail);
    // With 48 delivered and 12 taken back this prints 36. More returns than deliveries give a
    // negative figure, which is printed, as SoloPositivo isn't applied here.
    Somma(piede, QStringLiteral("Giacenza"), colonne[5], 20, QStringLiteral("SUM(CARICO) - SUM(SCARICO)"),
          &detail);
    rep::Band &didascalie = *report.GetBand(rep::BandKind::ColumnHeader);
    // value() gives an empty string past the end of titoli, so a shorter list leaves a title blank
    // instead of failing.
    const QStringList intestazioni{QStringLiteral("Codice"), QStringLiteral("Descrizione Articolo"),
                                   titoli.value(0), titoli.value(1), titoli.value(2)};
    // Each title over its values, the last one ending at the page's right edge as they do.
    const double posizioni[] = {0, 27, colonne[3], colonne[4], colonne[5]};
    const double larghezze[] = {60, 60, 23, 23, 20};
    for (int i = 0; i < intestazioni.size(); ++i) {
        auto &l = didascalie.Add<rep::Label>(QStringLiteral("Col%1").arg(i), posizioni[i], 1.5, larghezze[i],
                                             kLine, intestazioni[i]);
        l.GetFont().bold = true;
        if (i >= 2) l.SetAlignment(rep::Align::Right);
    }
    // Without the details the lines still count in the totals, printing nothing.
    if (!dettagli) {
        testa.SetEnabled(false);
        detail.SetHeight(0);
        for (const auto &element : detail.Elements())
            element->SetVisible(false);
        // Hiding once isn't enough: the hooks set by SoloPositivo show a positive quantity again
        // on each row. This one runs them first and hides afterwards, so the block has to come
        // after the fields are added.
        const rep::Hook prima = detail.BeforePrint;
        detail.BeforePrint = [prima, &detail](rep::PrintContext &ctx) {
            if (prima) prima(ctx);
            for (const auto &element : detail.Elements())
                element->SetVisible(false);
        };
    }
    Q_UNUSED(form);
}

} // namespace

TRepEst::TRepEst(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Giacenze Conto Deposito"), *Movimenti(false), true)
{
    // The query built in the initialiser, reached through the base and made a child so that it is
    // deleted with the form.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Giacenza Articoli Conto Deposito"), QStringLiteral("Tutti i depositari")};
    QuickRep1.SetPrintIfEmpty(false);
    Titolo->SetText(QStringLiteral("Giacenze Articoli Conto Deposito"));
    QuickRep1.GetBand(rep::BandKind::PageHeader)
        ->Add<rep::Label>(QStringLiteral("QRLabel1"), 0, 16, 60, kLine, QStringLiteral("Tutti i depositari"))
        .GetFont()
        .size = 8;
    PerArticolo(*this, QuickRep1,
                {QStringLiteral("Carico"), QStringLiteral("Scarico"), QStringLiteral("Giacenza")},
                Dettagli());
    DataInPiede();
}

TRepEst::~TRepEst() = default;

// Same build as TRepEst, apart from the texts and the rows asked of Movimenti.
TRepCau::TRepCau(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Situazione Cauzioni"), *Movimenti(true), true)
{
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Situazione Cauzioni Articoli"), QStringLiteral("Tutti i clienti")};
    QuickRep1.SetPrintIfEmpty(false);
    Titolo->SetText(QStringLiteral("Situazione Cauzioni Articoli"));
    QuickRep1.GetBand(rep::BandKind::PageHeader)
        ->Add<rep::Label>(QStringLiteral("QRLabel1"), 0, 16, 60, kLine, QStringLiteral("Tutti i clienti"))
        .GetFont()
        .size = 8;
    PerArticolo(*this, QuickRep1,
                {QStringLiteral("Consegnati"), QStringLiteral("Restituiti"), QStringLiteral("Resta")},
                Dettagli());
    DataInPiede();
}

TRepCau::~TRepCau() = default;

TRepCauz::TRepCauz(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Situazione Cauzione"), *CauzioniArticolo(), true)
{
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Situazione Cauzione Articolo"), QStringLiteral("Tutti gli articoli")};
    QuickRep1.SetPrintIfEmpty(false);
    Titolo->SetText(QStringLiteral("Situazione Cauzione Clienti"));
    // Resta has a title and a width but no field: its value is the expression added further down
    // in the same place.
    SetColumns({{QStringLiteral("Nominativo Cliente"), QStringLiteral("NOMINATIVO"), 70},
                {QStringLiteral("Città"), QStringLiteral("CITTA"), 45},
                {QStringLiteral("Consegnati"), QStringLiteral("CARICO"), 20, true},
                {QStringLiteral("Restituiti"), QStringLiteral("SCARICO"), 20, true},
                {QStringLiteral("Resta"), QString(), 20, true}});
    rep::Band &detail = *QuickRep1.Detail();
    for (const auto &element : detail.Elements())
        if (auto *campo = dynamic_cast<rep::DataField *>(element.get());
            campo &&
            (campo->Field() == QLatin1String("CARICO") || campo->Field() == QLatin1String("SCARICO")))
            campo->SetMask(QStringLiteral("#####0.00"));
    // Worked out on each row from the query's two sums. ColumnLeft(4) is the place of the fifth
    // column, so SetColumns has to come first.
    auto &resta = detail.Add<rep::Expression>(QStringLiteral("Resta"), ColumnLeft(4), 0.5, 20, kLine,
                                              QStringLiteral("CARICO - SCARICO"));
    resta.SetMask(QStringLiteral("#####0.00"));
    resta.SetAlignment(rep::Align::Right);
    // The header has height 0, as the group is there for its footer: the article's totals over the
    // customers listed.
    rep::Group &articolo = QuickRep1.AddGroup(QStringLiteral("ID_ART"), 0);
    rep::Band &piede = articolo.AddFooter(kLine + 2);
    rep::Frame sopra;
    sopra.top = true;
    piede.SetFrame(sopra);
    // At 110 wide the description stays clear of the first sum, since the two columns before it
    // take 70 + 45 = 115.
    piede.Add<rep::DataField>(QStringLiteral("Descrizione"), 0, 0.5, 110, kLine, QStringLiteral("DESCRIZ"))
        .GetFont()
        .bold = true;
    Somma(piede, QStringLiteral("SommaCarico"), ColumnLeft(2), 20, QStringLiteral("SUM(CARICO)"), &detail);
    Somma(piede, QStringLiteral("SommaScarico"), ColumnLeft(3), 20, QStringLiteral("SUM(SCARICO)"), &detail);
    Somma(piede, QStringLiteral("SommaResta"), ColumnLeft(4), 20,
          QStringLiteral("SUM(CARICO) - SUM(SCARICO)"), &detail);
    DataInPiede();
}

TRepCauz::~TRepCauz() = default;

namespace warehouse {

void RegisterDepositiReports()
{
    // Number 101 stands for the three, which are registered together.
    if (app::IsRegistered(101)) return;
    // The lambda captures nothing: FImposta is read when the report is asked for, so the dialog
    // needn't exist at registration.
    printing::RegisterReport(101, [](const app::ReportContext &context) {
        return printing::ReportDepositari<TRepEst>(context, FImposta);
    });
    printing::RegisterReport(102, [](const app::ReportContext &context) {
        return printing::ReportDepositari<TRepCau>(context, FImposta);
    });
    // Passes the same table from which CauzioniArticolo takes the article, or null when the
    // article form doesn't exist.
    printing::RegisterReport(103, [](const app::ReportContext &context) {
        return printing::ReportCauzione<TRepCauz>(context, FArticoli ? FArticoli->Table1 : nullptr);
    });
}

} // namespace warehouse
