/*
 * Prints the agents' commissions from the query of the search window RProvvigioni, with period
 * totals and the share to be paid. The rows, agent, mode, period and currency come from that
 * window, so the print shows what was last searched there. Provvigioni() is evaluated as an
 * argument of the base constructor, before the body reads the window. The base class sets up the
 * page, SetColumns fixes the column positions, and the summary is then aligned to them through
 * ColumnLeft.
 */
#include "bookkeeping/RepPro.h"

#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/RProvvigioni.h"
#include "platform/core/Mask.h"
#include "platform/db/Dataset.h"
#include "platform/report/Report.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"

#include <QLineEdit>

namespace bookkeeping {

namespace {

constexpr double kLine = 4.5;

// The conditional keeps Query1 from being read through a null window pointer; RigheDaStampare is
// told separately whether the window exists.
db::Dataset &Provvigioni()
{
    return printing::RigheDaStampare(RProvvigioni != nullptr, RProvvigioni ? RProvvigioni->Query1 : nullptr,
                                     QStringLiteral("Ricerca Provvigioni"));
}

} // namespace

TRepPro::TRepPro(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Provvigioni Agenti"), Provvigioni(), true, true)
{
    rep::Report &report = QuickRep1;
    report.SetPrintIfEmpty(false);
    const double width = report.Page().BodyWidth();
    const QString modo = RProvvigioni->Modalita();
    report.Description() = QStringList{QStringLiteral("Provvigioni Agenti"), modo};
    Titolo->SetText(QStringLiteral("Provvigioni Agente"));

    rep::Band &header = *report.GetBand(rep::BandKind::PageHeader);
    // The added lines stand at 24, 29 and 34 and are 4.5 high, so they end at 38.5, inside the 40.
    header.SetHeight(40);
    auto line = [&](const QString &name, double top, const QString &text) {
        auto &label = header.Add<rep::Label>(name, 0, top, width, kLine, text);
        label.SetAlignment(rep::Align::Center);
        return &label;
    };
    Modalita = line(QStringLiteral("Modalita"), 24, modo);
    Agente = line(QStringLiteral("Agente"), 29, RProvvigioni->NomeAgente());
    Periodo = line(QStringLiteral("Periodo"), 34,
                   QStringLiteral("Dal ") + printing::DataStampata(*RProvvigioni->MaskEdit1) +
                       QStringLiteral(" Al ") + printing::DataStampata(*RProvvigioni->MaskEdit2) +
                       QStringLiteral(" - Divisa ") + RProvvigioni->DescrizioneDivisa());

    // The positions in this list count from 0 and are used below in ColumnLeft and in the name
    // Col6: a column inserted or moved here shifts the totals and the shared heading.
    SetColumns({{QStringLiteral("Data"), QStringLiteral("datareg"), 20},
                {QStringLiteral("Causale Movimento"), QStringLiteral("descrizione"), 55},
                {QString(), QStringLiteral("RagioneSociale"), 55},
                {QStringLiteral("Importo"), QStringLiteral("Nimporto"), 26, true},
                {QStringLiteral("Base Provv.le"), QStringLiteral("NBase"), 26, true},
                {QStringLiteral("% Pr."), QStringLiteral("perc_provv"), 12, true},
                {QStringLiteral("Provvigioni e competenze"), QStringLiteral("NProvv"), 26, true},
                {QString(), QStringLiteral("NExtra"), 26, true}});
    // The last heading stands over both the commission and the extra.
    auto &competenze = report.Get<rep::Label>(QStringLiteral("Col6"));
    // From the left edge of column 6 to the right edge of column 7, whose width is 26: two columns
    // plus the gap between them.
    competenze.SetWidth(ColumnLeft(7) + 26 - ColumnLeft(6));
    competenze.SetAlignment(rep::Align::Center);

    const QString formato = app::CurrentSession().formats.display;
    rep::Band &summary = report.AddBand(rep::BandKind::Summary, 14);
    summary
        .Add<rep::Label>(QStringLiteral("TotaliPeriodo"), ColumnLeft(1), 1, 55, kLine,
                         QStringLiteral("Totali Periodo"))
        .GetFont()
        .bold = true;
    // The default width is that of the amount columns, so a sum lines up with the figures above
    // it; the percentage passes 12.
    auto total = [&](const QString &name, int column, const QString &expression, const QString &mask,
                     double width = 26) {
        auto &value = summary.Add<rep::Expression>(name, ColumnLeft(column), 1, width, kLine, expression);
        value.SetMask(mask);
        value.SetAlignment(rep::Align::Right);
        return &value;
    };
    total(QStringLiteral("SommaImporto"), 3, QStringLiteral("sum(nimporto)"), formato);
    total(QStringLiteral("SommaBase"), 4, QStringLiteral("sum(nbase)"), formato);
    // A base of 0 gives an average of 0: the expression's division by zero is 0.
    total(QStringLiteral("Media"), 5, QStringLiteral("(sum(nprovv+nextra)/sum(nbase))*100"),
          QStringLiteral("###0.00"), 12);
    total(QStringLiteral("SommaProvvigioni"), 6, QStringLiteral("sum(nprovv)"), formato);
    total(QStringLiteral("SommaExtra"), 7, QStringLiteral("sum(nextra)"), formato);
    // A setting that is missing or not a number becomes 0, and the amount to be paid is then 0.
    const double provvSuVend = app::SettingValue(QStringLiteral("ProvvSuVend")).toDouble();
    summary.Add<rep::Label>(QStringLiteral("DaLiquidare"), ColumnLeft(1), 7, 110, kLine,
                            QStringLiteral("Provvigioni da liquidare sul venduto (") +
                                FormatFloat(QStringLiteral("##0"), provvSuVend) + QStringLiteral("%)"));
    // The percentage goes into the expression as text with up to 15 digits and a decimal point
    // whatever the locale, while the label shows it without decimals. At 40 percent, commissions
    // of 80 and extras of 20 give 40.00. SetTop moves the value down beside its label.
    total(QStringLiteral("Liquidare"), 6,
          QStringLiteral("(%1*(sum(nprovv)+sum(nextra))/100)").arg(QString::number(provvSuVend, 'g', 15)),
          QStringLiteral("###,###,##0.00"))
        ->SetTop(7);
    DataInPiede();
}

} // namespace bookkeeping
