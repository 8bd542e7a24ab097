#pragma once

#include <QString>

namespace db {
class Database;
}

namespace warehouse {

// A label layout (a FORMATI row): the family chooses the report, the rest gives its geometry in
// millimetres, the logo (in screen pixels) and the codes and prices of the labels.
struct FormatoEtichetta {
    QString tipo, famiglia;
    double larghezzaPagina = 210, altezzaPagina = 297, altezzaEtichette = 0;
    double margineAlto = 0, margineBasso = 0, margineSinistro = 0, margineDestro = 0, spazioColonne = 0;
    int numeroColonne = 1;
    QString logo;
    int logoLarghezza = 0, logoAltezza = 0;
    bool variaColore = false;
    QString carattere;
    int dimensione = 0;

    // The width of one label: the page between the margins, less the gaps, by the columns.
    double LarghezzaEtichetta() const;
};

// The layout named `tipo`; throws db::Error when there is none.
FormatoEtichetta LeggiFormatoEtichetta(db::Database &main, const QString &tipo);
// The first layout of a family (the catalogue takes its margins from it); none when missing.
bool PrimoFormatoFamiglia(db::Database &main, const QString &famiglia, FormatoEtichetta &formato);
// Throws db::Error naming the layout when it cannot hold one label.
void ControllaFormato(const FormatoEtichetta &formato);

} // namespace warehouse
