/*
 * Lays out the fax cover sheet in one pass, inside the constructor: page setup, company heading,
 * one body band of labels at fixed positions, then the company footer. No dataset is involved: the
 * date and a map of recipient columns come in as arguments and are turned into plain text at once.
 * One option decides whether the recipient's rows and fax number show.
 */
#include "printing/RepFax.h"

#include "platform/core/Italian.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"

// A QPointer goes back to null by itself when the form is deleted, so test it before use.
QPointer<TRepFax> RepFax;

namespace {

// The label's height follows from the type size, at half a unit per point: 11 points give 5.5, and
// the 48-point title gives 24, so from top 5 it ends at 29, above the date row at 35. The
// reference returned lets the caller chain SetVisible.
rep::Label &Scritta(rep::Band &band, const QString &nome, double left, double top, double width,
                    const QString &testo, double punti = 11, bool grassetto = false)
{
    auto &label = band.Add<rep::Label>(nome, left, top, width, punti * 0.5, testo);
    label.GetFont().size = punti;
    label.GetFont().bold = grassetto;
    return label;
}

} // namespace

TRepFax::TRepFax(QObject *owner, const printing::OpzioniModulo &opzioni, const QDate &oggi)
    : ReportForm(owner)
{
    QuickRep1.SetTitle(QStringLiteral("Copertina Fax"));
    QuickRep1.Description() = QStringList{QStringLiteral("Stampa"), QStringLiteral("Frontespizio Fax")};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 10, 10, 15);
    const double larghezza = QuickRep1.Page().BodyWidth();
    rep::Band &testa = QuickRep1.AddBand(rep::BandKind::PageHeader, 30);
    testa.SetName(QStringLiteral("PageHeaderBand1"));
    printing::TestataCarta(testa, larghezza);

    rep::Band &corpo = QuickRep1.AddBand(rep::BandKind::Title, 150);
    corpo.SetName(QStringLiteral("TitleBand1"));
    Scritta(corpo, QStringLiteral("Titolo"), 0, 5, 100, QStringLiteral("FAX"), 48, true);
    Scritta(corpo, QStringLiteral("CaptionData"), 0, 35, 40, QStringLiteral("DATA"), 11, true);
    Scritta(corpo, QStringLiteral("Data"), 45, 35, 60, FormatDate(oggi));
    Scritta(corpo, QStringLiteral("CaptionDestinatario"), 0, 45, 40, QStringLiteral("DESTINATARIO"), 11,
            true);
    const QVariantMap &d = opzioni.destinatario;
    // A column absent from the map yields an invalid QVariant, hence an empty string: the label is
    // still created, with nothing to show.
    auto v = [&d](const char *colonna) { return d.value(QLatin1String(colonna)).toString(); };
    const QStringList righe = {v("Nominativo"), v("Aggiuntiva"), v("Indirizzo"),
                               v("Cap") + QLatin1Char(' ') + v("Citta") + QLatin1Char(' ') + v("Prov")};
    // Rows are 6 apart and 5.5 high: tops at 45, 51, 57 and 63, the last ending at 68.5, clear of
    // the fax row at 72. Hidden rows keep their place, so nothing below moves up.
    for (int i = 0; i < righe.size(); ++i)
        Scritta(corpo, QStringLiteral("Destinatario%1").arg(i + 1), 45, 45 + 6 * i, 145, righe.at(i))
            .SetVisible(opzioni.stampaIndirizzo);
    Scritta(corpo, QStringLiteral("CaptionFax"), 0, 72, 40, QStringLiteral("Fax"), 11, true)
        .SetVisible(opzioni.stampaIndirizzo);
    Scritta(corpo, QStringLiteral("Fax"), 45, 72, 60, v("Fax")).SetVisible(opzioni.stampaIndirizzo);
    Scritta(corpo, QStringLiteral("CaptionPagine"), 0, 82, 40, QStringLiteral("PAGINE"), 11, true);
    // Starts at 65 although the caption ends at 40: the gap between them stays blank on the sheet.
    Scritta(corpo, QStringLiteral("Compresa"), 65, 82, 60, QStringLiteral("compresa la presente"));
    Scritta(corpo, QStringLiteral("Attenzione"), 0, 95, 100, QStringLiteral("Alla cortese attenzione"), 11,
            true);
    Scritta(corpo, QStringLiteral("Oggetto"), 0, 110, 40, QStringLiteral("OGGETTO:"), 11, true);

    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::PageFooter, 6);
    piede.SetName(QStringLiteral("PageFooterBand1"));
    printing::PiedeCarta(piede, larghezza);
}
