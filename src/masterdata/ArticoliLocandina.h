#pragma once

#include "printing/ReportForm.h"

#include <QString>

namespace masterdata {

// What the information poster of an article prints, with the poster format (a FORMATI row).
struct Locandina {
    // Page and label layout in millimetres.
    double larghezzaPagina = 210, altezzaPagina = 297;
    double margineAlto = 10, margineBasso = 10, margineSinistro = 10, margineDestro = 10;
    double altezzaEtichette = 277;
    // The poster takes one column of the format's page.
    int numeroColonne = 1;
    double spazioColonne = 0;
    QString marca, idArt, descrizione, note;
    double prezzo = 0;
    bool mostraPrezzo = true;
};

// Reads the poster format `tipo` of FORMATI into `locandina` (its page, margins, label height
// and columns).
void LeggiFormato(const QString &tipo, Locandina &locandina);

// "Stampa Locandine Informazioni": one poster of an article over the settings record's one row:
// a frame in the logo colour, the company logo, "SCHEDA TECNICA", the brand and code (or the
// description), the notes and, when asked, the sale price.
class TRepInf2 : public printing::ReportForm {
public:
    TRepInf2(QObject *owner, const Locandina &locandina);
    ~TRepInf2();

private:
    std::unique_ptr<rep::DataSource> m_rows;
};

} // namespace masterdata
