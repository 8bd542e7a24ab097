#pragma once

#include <QString>
#include <QVariantMap>

namespace rep {
class Band;
class Report;
} // namespace rep

// The company's heading on its stationery and on the document layouts that print it.
namespace printing {

class ModelloDocumento;

// What the fax cover and the envelope read from the parameter dialog: "Stampa indirizzo", the
// envelope's "Stampa intestazione e logo azienda" and the partner chosen on "Avanzate".
struct OpzioniModulo {
    bool stampaIndirizzo = false;
    bool intestazione = true;
    // The chosen customer's or supplier's row (Nominativo, Aggiuntiva, Indirizzo, Cap, Citta,
    // Prov, Fax); empty when none.
    QVariantMap destinatario;

    // From the open dialog; without one, no address and the company heading.
    static OpzioniModulo DaImpostazioni();
};

// What the stationery heading shows: the logo box (mm, left at 0) and where the rule under the
// company name starts.
struct LogoCarta {
    bool visibile = false;
    QString file;
    double larghezza = 0, altezza = 0;
    double inizioRegola = 0;
};

// The logo of the stationery from the settings: LogoLarghezza x LogoAltezza pixels (halved and
// rounded with `meta`), the picture of Logo only when StampaLogo is exactly "S". A picture that
// cannot be read leaves the logo off, as StampaLogo off does: the rule then runs across the band.
LogoCarta LogoStampato(bool meta = false);

// The stationery heading in `band`: logo, the company name (USER_LOGO, large, bold, in
// ColoreLogo), the header line TestaPagina under it and the rule. `mezzoLogo`: the logo at half
// its size (the carrier collections list).
void TestataCarta(rep::Band &band, double larghezza, bool mezzoLogo = false);

// The stationery footer: a rule and the footer line PiediPagina under it.
void PiedeCarta(rep::Band &band, double larghezza);
// A page footer band with a rule on top: the footer text PiediPagina, then "Data " and the date,
// and "Pagina " with the page number at the right edge, all in 8 points, on lines of `riga` mm.
void PiedeDataPagina(rep::Report &report, double larghezza, double riga, const QString &testo);

// The heading of the document layouts in their page header: the logo (the model's file first),
// the four company lines and the pick-up place; `fontAzienda` gives every line the settings'
// company font (Carattere, Dimensione, Colore, Stile).
void IntestazioneDocumento(rep::Band &band, const ModelloDocumento &modello, double larghezza,
                           bool fontAzienda);

} // namespace printing
