/*
 * Lays out a blank A4 portrait document form: a heading band, framed caption boxes above an empty
 * body and more boxes at the foot. The constructor does all the work and takes no data: it sets no
 * detail band or data source, so the form is complete once it returns. The boxes come from tables
 * of text and position that Didascalie turns into numbered elements, band by band.
 */
#include "printing/RepDoc.h"

#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/Intestazione.h"
#include "printing/RepVertDati.h"

QPointer<TRepDoc> RepDoc;

namespace {

// One caption box: its text, then left, top and width in the order the tables below write them.
// The text is decoded as UTF-8, since captions such as "Modalità di pagamento" carry accents.
struct Posto {
    const char *testo;
    double left, top, width;
};

// Names each caption from the prefix and a count starting at 1, so "Testata" gives Testata1,
// Testata2 and so on. The count keeps names apart where texts repeat: "Valore Sconto" stands twice
// at the foot, as Piede3 and Piede5. Inserting an entry renumbers those after it.
void Didascalie(rep::Band &band, const QString &prefisso, std::initializer_list<Posto> posti)
{
    int n = 0;
    for (const Posto &posto : posti)
        printing::Didascalia(band, prefisso + QString::number(++n), posto.left, posto.top, posto.width,
                             QString::fromUtf8(posto.testo))
            .SetFrame(rep::Frame::All());
}

} // namespace

TRepDoc::TRepDoc(QObject *owner) : ReportForm(owner)
{
    QuickRep1.SetTitle(QStringLiteral("Stampa Documento"));
    QuickRep1.Description() =
        QStringList{QStringLiteral("Stampa Documento "), QStringLiteral("(A4 Verticale)")};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 15, 10, 15);
    // Read only after the paper and margins are set, because the body width follows from both.
    const double larghezza = QuickRep1.Page().BodyWidth();

    // No model: the settings' logo, the design margins and the heading always.
    rep::Band &testa = QuickRep1.AddBand(rep::BandKind::PageHeader, 28);
    testa.SetName(QStringLiteral("PageHeaderBand1"));
    printing::IntestazioneDocumento(testa, printing::ModelloDocumento(), larghezza, true);

    rep::Band &colonne = QuickRep1.AddBand(rep::BandKind::ColumnHeader, 60);
    colonne.SetName(QStringLiteral("TitleBand1"));
    Didascalie(colonne, QStringLiteral("Testata"),
               {{"Intestazione Documento", 0, 0, 94},
                {"Destinazione Merce", 96, 0, 94},
                {"Tipo Documento", 0, 30, 30},
                {"Data", 31, 30, 20},
                {"Numero", 52, 30, 20},
                {"Pag.", 73, 30, 12},
                {"Codice Nominativo", 86, 30, 30},
                {"Causale del trasporto", 117, 30, 35},
                {"Vs. Ordine", 153, 30, 37},
                {"Modalità di pagamento", 0, 40, 94},
                {"Agente", 96, 40, 47},
                {"Partita Iva", 144, 40, 46}});
    // These stand 55 down in a band 60 high, directly above the empty body. Each left is the
    // previous left plus its width plus 1: 0 + 20 + 1 = 21, then 21 + 48 + 1 = 70.
    Didascalie(colonne, QStringLiteral("Colonna"),
               {{"Codice Articolo", 0, 55, 20},
                {"Descrizione Prodotto", 21, 55, 48},
                {"U.M.", 70, 55, 8},
                {"Colli", 79, 55, 9},
                {"Confezione", 89, 55, 14},
                {"Quantità Totale", 104, 55, 19},
                {"Prezzo Unitario", 124, 55, 19},
                {"Sc.1%", 144, 55, 8},
                {"Sc.2%", 153, 55, 8},
                {"Importo Totale", 162, 55, 19},
                {"C.Iva", 182, 55, 8}});

    // At 70 high the band leaves 8 for its lowest row of boxes, which starts at 62.
    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::PageFooter, 70);
    piede.SetName(QStringLiteral("PageFooterBand1"));
    Didascalie(piede, QStringLiteral("Piede"),
               {{"Totale", 0, 0, 30},
                {"% Canale", 31, 0, 15},
                {"Valore Sconto", 47, 0, 25},
                {"% Cassa", 73, 0, 15},
                {"Valore Sconto", 89, 0, 25},
                {"Trasporto", 115, 0, 24},
                {"Imballo", 140, 0, 24},
                {"Spese", 165, 0, 25},
                {"Imponibile", 0, 10, 30},
                {"Aliquota Iva", 31, 10, 30},
                {"Imposta", 62, 10, 30},
                {"Riferimenti", 93, 10, 97},
                {"Totale Imponibile", 0, 30, 45},
                {"Totale Imposta", 46, 30, 46},
                {"(Iva ad esigibilità differita)", 93, 30, 50},
                {"Trasporto a cura", 0, 38, 45},
                {"Aspetto esteriore dei beni", 46, 38, 46},
                {"Colli", 93, 38, 20},
                {"Divisa", 114, 38, 30},
                {"Controvalore in", 145, 38, 45},
                {"Totale Documento", 145, 46, 45},
                {"Vettore", 0, 46, 60},
                {"Ora inizio trasporto", 61, 46, 40},
                {"Data inizio trasporto", 102, 46, 42},
                {"Acconto", 145, 54, 45},
                {"Scadenze", 0, 54, 60},
                {"Firma Conducente", 61, 54, 83},
                {"Netto a pagare", 145, 62, 45},
                {"Annotazioni - Variazioni", 0, 62, 100},
                {"Firma per Accettazione", 101, 62, 43}});
}
