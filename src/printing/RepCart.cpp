/*
 * Sets up a portrait page that holds only the shared heading and the shared footer line, with no
 * detail rows between them.
 */
#include "printing/RepCart.h"

#include "platform/report/Band.h"
#include "printing/Intestazione.h"

QPointer<TRepCart> RepCart;

TRepCart::TRepCart(QObject *owner) : ReportForm(owner)
{
    QuickRep1.SetTitle(QStringLiteral("Carta Intestata"));
    QuickRep1.Description() = QStringList{QStringLiteral("Stampa"), QStringLiteral("Carta Intestata")};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 10, 10, 15);
    // Read after size and margins are set: 210 - 10 - 10 = 190 mm.
    const double larghezza = QuickRep1.Page().BodyWidth();
    rep::Band &testa = QuickRep1.AddBand(rep::BandKind::PageHeader, 30);
    testa.SetName(QStringLiteral("PageHeaderBand1"));
    printing::TestataCarta(testa, larghezza);
    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::PageFooter, 6);
    piede.SetName(QStringLiteral("PageFooterBand1"));
    printing::PiedeCarta(piede, larghezza);
}
