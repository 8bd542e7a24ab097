#pragma once

#include <QString>

namespace db {
class Dataset;
}

// The page header and footer lines that the print manager hands to every report form.
namespace printing {

// The company columns of the settings record that header and footer lines can show.
struct CompanyHeading {
    QString name, address, city, vat, cciaa, phone, fax, mail, web;
};
CompanyHeading HeadingOf(const db::Dataset &puntatori);

// One line built from a keyword text (one keyword per line: "Ragione Sociale", "Indirizzo",
// "Citta", "Partita Iva", "CCIAA", "Telefono", "Fax", "Email", "Internet"). Each line matching a
// keyword exactly appends its piece, which begins with a blank; other lines add nothing.
QString ImpostaPagina(const QString &keywords, const CompanyHeading &company);

struct PageTexts {
    QString testata, coda;
};
// Header and footer from the settings columns Testata and Coda; both empty unless StampaLogo
// is "S".
PageTexts PageTextsOf(const db::Dataset &puntatori);

} // namespace printing
