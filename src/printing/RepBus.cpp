/*
 * Builds the envelope in the constructor alone; no handler changes it at print time. The heading
 * takes the left half of the sheet and the addressee, whose data come with the options, the right
 * half. Two options switch these parts on or off separately.
 */
#include "printing/RepBus.h"

#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"

QPointer<TRepBus> RepBus;

TRepBus::TRepBus(QObject *owner, const printing::OpzioniModulo &opzioni) : ReportForm(owner)
{
    QuickRep1.SetTitle(QStringLiteral("Busta"));
    QuickRep1.Description() = QStringList{QStringLiteral("Stampa"), QStringLiteral("Busta Intestata")};
    QuickRep1.Page().SetA4(rep::Orientation::Landscape);
    QuickRep1.Page().SetMargins(5, 5, 5, 5);
    const double larghezza = QuickRep1.Page().BodyWidth();
    rep::Band &testa = QuickRep1.AddBand(rep::BandKind::PageHeader, 30);
    testa.SetName(QStringLiteral("PageHeaderBand1"));
    printing::TestataCarta(testa, larghezza / 2);
    testa.SetEnabled(opzioni.intestazione);

    rep::Band &corpo = QuickRep1.AddBand(rep::BandKind::Title, 120);
    corpo.SetName(QStringLiteral("TitleBand1"));
    const QVariantMap &d = opzioni.destinatario;
    // A key missing from the map gives an empty text, and its row still takes up its place.
    auto v = [&d](const char *colonna) { return d.value(QLatin1String(colonna)).toString(); };
    const double sinistra = larghezza / 2;
    const struct {
        const char *nome;
        QString testo;
    } righe[] = {{"Spett", QStringLiteral("Spett.le")},
                 {"Nominativo", v("Nominativo")},
                 {"Aggiuntiva", v("Aggiuntiva")},
                 {"Indirizzo", v("Indirizzo")},
                 {"Citta", v("Cap") + QLatin1Char(' ') + v("Citta") + QLatin1Char(' ') + v("Prov")}};
    // Five rows in steps of 7 stand at 70, 77, 84, 91 and 98; the last ends at 104, inside the
    // band's 120.
    double top = 70;
    for (const auto &riga : righe) {
        auto &label = corpo.Add<rep::Label>(QLatin1String(riga.nome), sinistra, top, larghezza - sinistra, 6,
                                            riga.testo);
        label.GetFont().size = 12;
        // The names are C strings, so qstrcmp compares their text where == would compare
        // addresses.
        label.GetFont().bold = qstrcmp(riga.nome, "Nominativo") == 0;
        label.GetFont().underline = qstrcmp(riga.nome, "Citta") == 0;
        label.SetVisible(opzioni.stampaIndirizzo);
        top += 7;
    }
}
