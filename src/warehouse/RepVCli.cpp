/*
 * Prints sales profitability from the local table reddito, either one line per article or
 * sub-families followed by department totals. Each report composes its SQL, opens it through
 * Locale() and passes the query to the TRepElenco base, then adds the heading, the columns and a
 * summary whose figures come from a separate sum query. The running FVClienti form supplies the
 * choices for both, so it must be open, and reddito must already be filled, when a report is
 * constructed. Only the article report can also subtract further charges, read from the main
 * database.
 */
#include "warehouse/RepVCli.h"

#include "app/Dati.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "warehouse/RedditivitaVendite.h"
#include "warehouse/VenCli.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

namespace {

constexpr double kLine = 4.5;
// Shared by amounts, quantities, package counts and percentages, so all of them print with two
// decimals.
const QString kImporti = QStringLiteral("###,###,##0.00");

// Gives the running form or throws. TRepVCli needs it as early as the building of its SQL,
// TRepSCli only when it writes the heading.
TVClienti &Form()
{
    if (FVClienti == nullptr)
        throw db::Error(QString::fromUtf8("Aprire \"Redditività Vendite\" per stampare."));
    return *FVClienti;
}

// The query is returned open and without a parent. Each constructor passes it to its base by
// reference and then calls setParent(this), which makes the form responsible for deleting it.
db::Query *Locale(const QString &sql)
{
    auto *query = new db::Query(Dati->Database3, sql);
    query->Open();
    return query;
}

// The text is used twice: once to read the rows and once, cut down to the part from "from reddito"
// up to " order by", to total them. Both markers must therefore stay spelled exactly so, and each
// branch has to append an order clause.
QString RigheAnalitica()
{
    TVClienti &form = Form();
    // With valore 150, costo 120, quantita 10 and confezione 5 this gives a mean price of 15, a
    // margin of 30, a markup of 25 and 2 packages. Each division is guarded: no quantity gives a
    // mean of 0, no cost a markup of 100, and no package size counts each piece as a package.
    QString sql = QStringLiteral(
        "select id_art,descriz,valore,quantita,case when quantita<>0 then valore/quantita else 0 end as "
        "prmedio,"
        "valore-costo as margine,case when costo<>0 then (valore-costo)*100.0/costo else 100 end as ricarica,"
        "case when confezione<>0 then quantita/confezione else quantita end as colli from reddito ");
    // The below-cost list includes articles sold exactly at cost and leaves out negative
    // quantities. The full list keeps negative quantities and drops only those that come to zero.
    sql += form.CheckBox1->isChecked() ? QStringLiteral("where costo>=valore and quantita>0")
                                       : QStringLiteral("where quantita<>0");
    // Article code is the order used when none of these three buttons is checked.
    if (form.RadioButton4->isChecked())
        sql += QStringLiteral(" order by descriz");
    else if (form.RadioButton5->isChecked())
        sql += QStringLiteral(" order by cod_rep,id_sub,descriz");
    else if (form.RadioButton6->isChecked())
        sql += QStringLiteral(" order by valore desc");
    else
        sql += QStringLiteral(" order by id_art");
    return sql;
}

// Follows the same rule as the SQL of the rows, including 100 for a zero cost, so a total reads
// like a line: 150 against 120 gives 25.
QString Ricarica(double valore, double costo)
{
    return FormatFloat(kImporti, costo != 0 ? (valore - costo) / costo * 100 : 100);
}

// The choices under the title: each filter's shown text and the period.
void Testata(rep::Report &report, const QString &altro)
{
    // The filter texts are only printed here; they do not restrict the rows, which are already in
    // reddito.
    TVClienti &form = Form();
    rep::Band &titolo = report.AddBand(rep::BandKind::Title, 22);
    const QList<std::pair<QString, QString>> voci{
        {QStringLiteral("Cliente"), form.DBLookupComboBox1->Text()},
        {QStringLiteral("Fornitore"), form.DBLookupComboBox2->Text()},
        {QStringLiteral("Agente"), form.DBLookupComboBox4->Text()},
        {QStringLiteral("Reparto"), form.DBLookupComboBox5->Text()},
        {QStringLiteral("Punto Vendita"), form.DBLookupComboBox3->Text()},
        {QStringLiteral("Periodo"), QStringLiteral("Dal ") + printing::DataStampata(*form.MaskEdit1) +
                                        QStringLiteral(" al ") + printing::DataStampata(*form.MaskEdit2)}};
    // The entries fill two columns, and the height advances by 5.5 only after a right-hand entry.
    // Six entries take three rows and leave it at 16.5, where the extra text fits above the band's
    // end at 22. An odd number of entries would put that text on the last row.
    double alto = 0;
    for (int i = 0; i < voci.size(); ++i) {
        const double sinistra = (i % 2) * 95;
        titolo.Add<rep::Label>(voci[i].first, sinistra, alto, 28, kLine, voci[i].first).GetFont().bold = true;
        titolo.Add<rep::Label>(voci[i].first + QStringLiteral("Valore"), sinistra + 28, alto, 65, kLine,
                               voci[i].second);
        if (i % 2 == 1) alto += kLine + 1;
    }
    if (!altro.isEmpty()) titolo.Add<rep::Label>(QStringLiteral("Altro"), 0, alto, 90, kLine, altro);
}

} // namespace

TRepVCli::TRepVCli(QObject *owner)
    : TRepElenco(owner, QString::fromUtf8("Redditività Vendite"), *Locale(RigheAnalitica()), true)
{
    m_rows->Dataset().setParent(this);
    TVClienti &form = Form();
    QuickRep1.Description() =
        QStringList{QString::fromUtf8("Redditività Vendite"), QStringLiteral("Analitica ")};
    // Governs the margin columns and their totals together; the totals below address columns that
    // exist only when this is false.
    const bool nascondi = form.CheckBox5->isChecked();
    Testata(QuickRep1, form.CheckBox1->isChecked() ? QStringLiteral("Articoli sottocosto ") : QString());
    QList<Column> colonne{{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 24},
                          {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZ"), 42},
                          {QStringLiteral("Valore"), QStringLiteral("VALORE"), 22, true},
                          {QString::fromUtf8("Quantità"), QStringLiteral("QUANTITA"), 18, true},
                          {QStringLiteral("Pr. Medio"), QStringLiteral("PRMEDIO"), 18, true}};
    // The optional pair goes in at indices 5 and 6, after the columns that are always there, so
    // VALORE keeps index 2 in both layouts. Colli comes last and moves from 7 to 5 when the pair
    // is left out.
    if (!nascondi)
        colonne << Column{QStringLiteral("Margine"), QStringLiteral("MARGINE"), 20, true}
                << Column{QStringLiteral("% Ric."), QStringLiteral("RICARICA"), 16, true};
    colonne << Column{QStringLiteral("Colli"), QStringLiteral("COLLI"), 16, true};
    SetColumns(colonne);
    for (const char *campo : {"VALORE", "QUANTITA", "PRMEDIO", "MARGINE", "RICARICA", "COLLI"})
        QuickRep1.Detail()->SetFieldMask(QLatin1String(campo), kImporti);

    // Totals over the rows printed.
    QString dove = RigheAnalitica();
    // Keeps only the table and the where clause, for example "from reddito where quantita<>0", so
    // the totals cover the same rows as the list. The select list is cut off because it would not
    // fit the sums.
    dove = dove.mid(dove.indexOf(QStringLiteral("from reddito")));
    dove = dove.left(dove.indexOf(QStringLiteral(" order by")));
    QSqlQuery totali = Dati->Database3->Run(QStringLiteral("select sum(valore),sum(costo) ") + dove);
    // A sum without grouping returns one row even when nothing matches; its null values then read
    // as 0.
    db::Avanti(totali);
    const double valore = totali.value(0).toDouble(), costo = totali.value(1).toDouble();
    totali.finish();
    const warehouse::SceltaRedditivita scelta = form.Scelta();
    // Charges are printed only if asked for and if a customer or a supplier is chosen. They add
    // lines at 7 and 13, the last ending at 17.5, hence a band of 20 instead of 8.
    const bool oneri = form.CheckBox4->isChecked() && (scelta.cliente > 0 || scelta.fornitore > 0);
    rep::Band &sommario = QuickRep1.AddBand(rep::BandKind::Summary, oneri ? 20 : 8);
    sommario.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    // Right-aligns a figure in the column of the given index, ending 1 short of the column's
    // width. The index must exist in colonne, which depends on whether the margins are hidden.
    const auto cifra = [&](const QString &nome, int colonna, double alto, const QString &testo) {
        sommario.Add<rep::Label>(nome, ColumnLeft(colonna), alto, colonne[colonna].width - 1, kLine, testo)
            .SetAlignment(rep::Align::Right);
    };
    sommario.Add<rep::Label>(QStringLiteral("Totali"), 0, 1, 40, kLine, QStringLiteral("Totali"))
        .GetFont()
        .bold = true;
    cifra(QStringLiteral("TotaleValore"), 2, 1, FormatFloat(kImporti, valore));
    if (!nascondi) {
        cifra(QStringLiteral("TotaleMargine"), 5, 1, FormatFloat(kImporti, valore - costo));
        cifra(QStringLiteral("TotaleRicarica"), 6, 1, Ricarica(valore, costo));
    }
    if (oneri) {
        const double spese = warehouse::OneriDiversi(*Dati->Database2, scelta);
        sommario.Add<rep::Label>(QStringLiteral("Oneri"), 0, 7, 40, kLine, QStringLiteral("Oneri diversi"));
        cifra(QStringLiteral("TotaleOneri"), 2, 7, FormatFloat(kImporti, spese));
        if (!nascondi) {
            sommario.Add<rep::Label>(QStringLiteral("Netta"), 0, 13, 40, kLine,
                                     QString::fromUtf8("Redditività Netta"));
            // The charges lower the margin but do not enter the divisor: 150 sold, 120 cost and 12
            // of charges leave 18, a net markup of 18 / 120 * 100 = 15.
            cifra(QStringLiteral("MargineNetto"), 5, 13, FormatFloat(kImporti, valore - costo - spese));
            cifra(QStringLiteral("RicaricaNetta"), 6, 13,
                  FormatFloat(kImporti, costo != 0 ? (valore - costo - spese) / costo * 100 : 100));
        }
    }
}

TRepVCli::~TRepVCli() = default;

namespace {

// Each department's sub-families, then its total line.
QString RigheSintetica(double totale)
{
    // The grand total is written into the SQL as a number. Seventeen significant digits preserve
    // the double exactly, and a zero total is replaced by a constant 0 to avoid dividing by it. A
    // value of 50 out of 200 gives 25.
    const QString incidenza = totale != 0
                                  ? QStringLiteral("valore*100.0/%1").arg(QString::number(totale, 'g', 17))
                                  : QStringLiteral("0");
    const QString colonne =
        QStringLiteral("valore,valore-costo as margine,case when costo<>0 then "
                       "(valore-costo)*100.0/costo else 100 end as ricarica,%1 as incidenza")
            .arg(incidenza);
    // The column tipo exists only for sorting: 0 for sub-families and 1 for the department total,
    // which puts the total last whatever the names are. The coalesce keeps the label from becoming
    // null for a department without a name. Margin and markup are computed outside, on the summed
    // amounts, not averaged over lines.
    return QStringLiteral(
               "select reparto,voce,%1 from ("
               "select reparto,subfamiglia as voce,0 as tipo,sum(valore) as valore,sum(costo) as costo "
               "from reddito group by reparto,subfamiglia "
               "union all select reparto,'Totale '||coalesce(reparto,'') as voce,1 as tipo,"
               "sum(valore) as valore,sum(costo) as costo from reddito group by reparto) "
               "order by reparto,tipo,voce")
        .arg(colonne);
}

// On an empty table the sum is null and converts to 0, which RigheSintetica() handles without
// dividing.
double TotaleReddito()
{
    return Dati->Database3->SelectValue(QStringLiteral("select sum(valore) as valore from reddito"))
        .toDouble();
}

} // namespace

// The grand total is read first, because the share of each line is part of the SQL that the base
// receives as an open query.
TRepSCli::TRepSCli(QObject *owner)
    : TRepElenco(owner, QString::fromUtf8("Redditività Vendite"), *Locale(RigheSintetica(TotaleReddito())),
                 true)
{
    m_rows->Dataset().setParent(this);
    QuickRep1.Description() =
        QStringList{QString::fromUtf8("Redditività Vendite"), QStringLiteral("Sintetica")};
    Testata(QuickRep1, QString());
    SetColumns({{QStringLiteral("Reparto"), QStringLiteral("REPARTO"), 40},
                {QStringLiteral("Sub-Famiglia"), QStringLiteral("VOCE"), 48},
                {QStringLiteral("Valore"), QStringLiteral("VALORE"), 26, true},
                {QStringLiteral("Margine"), QStringLiteral("MARGINE"), 26, true},
                {QStringLiteral("% Ric."), QStringLiteral("RICARICA"), 20, true},
                {QStringLiteral("% Inc."), QStringLiteral("INCIDENZA"), 20, true}});
    for (const char *campo : {"VALORE", "MARGINE", "RICARICA", "INCIDENZA"})
        QuickRep1.Detail()->SetFieldMask(QLatin1String(campo), kImporti);
    // Summed from the table itself, since the printed rows hold both sub-families and department
    // totals and adding them up would count each amount twice.
    QSqlQuery totali = Dati->Database3->Run(QStringLiteral("select sum(valore),sum(costo) from reddito"));
    db::Avanti(totali);
    const double valore = totali.value(0).toDouble(), costo = totali.value(1).toDouble();
    totali.finish();
    rep::Band &sommario = QuickRep1.AddBand(rep::BandKind::Summary, 8);
    sommario.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    sommario.Add<rep::Label>(QStringLiteral("Totali"), 0, 1, 40, kLine, QStringLiteral("Totali"))
        .GetFont()
        .bold = true;
    const QList<std::pair<int, QString>> cifre{{2, FormatFloat(kImporti, valore)},
                                               {3, FormatFloat(kImporti, valore - costo)},
                                               {4, Ricarica(valore, costo)},
                                               // every department together is the whole
                                               {5, FormatFloat(kImporti, 100)}};
    // Each total under its column, right edges together.
    for (const auto &[colonna, testo] : cifre) {
        // A total ends 2 before the next column starts. Column 5 is the last and has no successor,
        // so it ends at the edge of the page body.
        const double fine = colonna < 5 ? ColumnLeft(colonna + 1) - 2 : QuickRep1.Page().BodyWidth();
        sommario
            .Add<rep::Label>(QStringLiteral("Totale%1").arg(colonna), ColumnLeft(colonna), 1,
                             fine - ColumnLeft(colonna), kLine, testo)
            .SetAlignment(rep::Align::Right);
    }
}

TRepSCli::~TRepSCli() = default;
