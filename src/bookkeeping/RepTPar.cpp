/*
 * Prints a sub-account's statement by passing heading, lines and opening balance to
 * SchedaContabile, whose constructor runs first. Only when there are no lines does this class
 * change the header itself.
 */
#include "bookkeeping/RepTPar.h"

#include "platform/core/Mask.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"

#include <cmath>

namespace {

bookkeeping::SchedaReport::Intestazione IntestazioneDi(const bookkeeping::TestiEstratto &testi)
{
    return {QStringLiteral("Partitari"),
            QStringLiteral("Scheda Contabile"),
            {testi.mastro, testi.conto,
             QStringLiteral("Dal ") + testi.dal + QStringLiteral(" Al ") + testi.al +
                 QStringLiteral(" - Divisa ") + testi.divisa},
            false};
}

} // namespace

TRepTPar::TRepTPar(QObject *owner, db::Dataset &righe, Money iniziale, Money finale,
                   const bookkeeping::TestiEstratto &testi)
    : SchedaContabile(owner, IntestazioneDi(testi), righe, testi.dal, iniziale.ToDouble())
{
    // An empty period must still give a page, since it carries the closing balance.
    QuickRep1.SetPrintIfEmpty(true);
    if (!righe.IsEmpty()) return;
    // Without lines the header tells the closing balance, and nothing is carried forward.
    SenzaRiporto();
    rep::Band &testa = Testa();
    // Starting at the band's present height puts the balance below what the header already holds;
    // the band then grows by 6 to contain it.
    const double top = testa.Height();
    auto &didascalia = testa.Add<rep::Label>(QStringLiteral("SaldoFinale"), 0, top, 60, 4.5,
                                             QStringLiteral("Saldo finale periodo"));
    didascalia.GetFont().bold = true;
    // The sign becomes a letter: -12.5 prints as 12.5 with D, while zero and positive balances get
    // A.
    auto &valore = testa.Add<rep::Label>(
        QStringLiteral("ValoreFinale"), 62, top, 40, 4.5,
        FormatFloat(QStringLiteral("###,###,##0.00"), std::abs(finale.ToDouble())) + QLatin1Char(' ') +
            (finale >= Money() ? QStringLiteral("A") : QStringLiteral("D")));
    valore.GetFont().bold = true;
    testa.SetHeight(top + 6);
}
